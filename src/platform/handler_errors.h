#pragma once
// Runs one window command. An error raised inside it ends the command and is shown in the
// standard error box; the program then goes on with its event loop.

#include <exception>
#include <utility>

#include "validation/platform.h"

namespace talvane {

template <typename Command>
void RunCommand(Command&& command) {
    try {
        std::forward<Command>(command)();
    } catch (const std::exception& error) {
        ShowErrorBox(error.what());
    }
}

}  // namespace talvane
