#pragma once
// Whether a call raises a given exception type with exactly the given message.

#include <gtest/gtest.h>

#include <string>

namespace talvane::testing {

template <typename Exception, typename Call>
::testing::AssertionResult ThrowsWithMessage(Call call, const std::string& message) {
    try {
        call();
    } catch (const Exception& e) {
        if (e.what() == message)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "message \"" << e.what() << "\", expected \"" << message << "\"";
    }
    return ::testing::AssertionFailure() << "nothing raised, expected \"" << message << "\"";
}

}  // namespace talvane::testing
