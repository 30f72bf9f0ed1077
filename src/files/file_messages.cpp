/*
 * Builds the parts of the messages that refuse a file: a location prefix, an excerpt of the file's
 * text that lets no stray byte or control character into a message, and a count with its singular
 * or plural noun. QuotedText walks whole characters through Utf8Length.
 */
#include "files/file_messages.h"

namespace talvane {

namespace {

// A quoted text shows at most this many characters, then "...".
constexpr std::size_t kQuotedCharacters = 32;

// The length of the UTF-8 character that starts at text[i], or 0 when no character does.
std::size_t Utf8Length(std::string_view text, std::size_t i) {
    const auto byte = [&text](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    unsigned char low = 0x80;  // the range of the second byte; later ones take 80 to BF
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;   // no overlong forms
        high = lead == 0xED ? 0x9F : 0xBF;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;  // nothing beyond U+10FFFF
    } else {
        return 0;
    }
    // A sequence cut short by the end of the text is no character: with lead E2 and only two bytes
    // left, 3 > 2 and the result is 0.
    if (length > text.size() - i)
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const unsigned char c = byte(i + k);
        // Only the second byte has the narrowed range; after lead F4 it must lie in 80 to 8F, and
        // the third and fourth bytes in 80 to BF.
        if (c < (k == 1 ? low : 0x80) || c > (k == 1 ? high : 0xBF))
            return 0;
    }
    return length;
}

}  // namespace

std::string LocatedMessage(std::string_view file, std::size_t line, std::size_t column,
                           std::string_view text) {
    std::string message(file);
    if (line != 0)
        message += ", line " + std::to_string(line);
    if (column != 0)
        message += ", column " + std::to_string(column);
    message += ": ";
    message += text;
    return message;
}

std::string QuotedText(std::string_view text) {
    std::string shown = "\"";
    std::size_t characters = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        // The count is in characters, not bytes, and the cut comes only when text is left after
        // the 32nd, so a text of exactly 32 characters shows no "...".
        if (characters == kQuotedCharacters) {
            shown += "...";
            break;
        }
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const std::size_t length = Utf8Length(text, i);
        if (c == '\t') {
            shown += ' ';
        } else if (c < 0x20 || c == 0x7F || length == 0) {
            shown += '?';
        } else {
            shown.append(text.substr(i, length));
        }
        // A byte that starts no character counts as one character and is passed over alone, so the
        // scan goes on at the next byte.
        i += length == 0 ? 1 : length;
        ++characters;
    }
    return shown + "\"";
}

std::string CountedText(std::size_t count, std::string_view one, std::string_view many) {
    return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

}  // namespace talvane
