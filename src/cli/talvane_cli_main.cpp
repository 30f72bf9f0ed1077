#include <iostream>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#endif

#include "cli/cli_run.h"
#include "distrib/float_environment.h"

int main(int argc, char** argv) {
    // The main thread computes: it gets the floating-point control the analysis is defined in.
    talvane::SetComputingFloatEnvironment();
#if defined(_WIN32)
    // Standard output in binary mode, so that "\n" stays one byte: the report, the JSON and
    // the batch's CSV are the same bytes as on every other system.
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    return talvane::cli::Run(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
