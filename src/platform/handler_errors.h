#pragma once
// Runs one window command. An error raised inside it ends the command and is shown in the
// standard error box; the program then goes on with its event loop.

#include <exception>
#include <utility>

#include "platform/platform.h"

namespace talvane {

template <typename Command>
void RunCommand(Platform& platform, Command&& command) {
    try {
        std::forward<Command>(command)();
    } catch (const std::exception& error) {
        ShowErrorBox(platform, error.what());
    }
}

}  // namespace talvane
