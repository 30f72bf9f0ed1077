#include <iostream>
#include <string>
#include <vector>

#include "cli/cli_run.h"

int main(int argc, char** argv) {
    return talvane::cli::Run(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
