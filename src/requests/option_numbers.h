#pragma once
// The whole numbers of a request's option texts (--seed, --iterations, --studies, ...).

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>

namespace talvane {

// The text as a whole number, or nothing when it is not one from end to end.
inline std::optional<std::int64_t> WholeNumber(const std::string& text) {
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

}  // namespace talvane
