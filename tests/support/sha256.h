#pragma once
// SHA-256 (FIPS 180-4) of a byte string, as 64 lower-case hex digits: enough to pin a large
// output such as a draws file in a test without keeping the file itself.

#include <string>
#include <string_view>

namespace talvane::testing {

std::string Sha256Hex(std::string_view bytes);

}  // namespace talvane::testing
