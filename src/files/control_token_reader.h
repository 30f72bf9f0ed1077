#pragma once
// The values of the control data file, read one token at a time.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace talvane {

// A token ends at the first character with a code of 32 or less, or after this many
// characters; the next token then starts with the character that did not fit.
inline constexpr std::size_t MaxControlTokenLength = 64;

// The character with this code ends the file, whatever follows it.
inline constexpr int ControlEndOfFileCode = 26;

// The value of one token: an optional "+" or "-", digits, optionally a point and digits,
// optionally "E" or "e", an optional sign and at least one digit. Either run of digits
// around the point may be missing, and so may both once the point is there: "." and "+." are
// 0 and "-." is -0, while a sign alone ("-", "+") is refused. A value too small for a double
// reads as 0; one too large is refused. Empty when the token is not a number.
std::optional<double> ConvertControlToken(std::string_view token);

class ControlTokenReader {
  public:
    // `nextByte` hands the file's bytes over one at a time (0 to 255), and -1 at its end.
    explicit ControlTokenReader(std::function<int()> nextByte);

    // The next value. When only blanks and line ends remain before the end of the file it
    // is 0, with no error. Raises FileError 106 ("Invalid numeric input") for a token that
    // is not a number.
    double ReadValue();

    // The next token as it stands in the file; empty at the end of the file.
    std::string ReadToken();

  private:
    int Peek();
    void Take() { pending_ = kNone; }

    static constexpr int kNone = -2;
    std::function<int()> nextByte_;
    int pending_ = kNone;
    bool ended_ = false;
};

}  // namespace talvane
