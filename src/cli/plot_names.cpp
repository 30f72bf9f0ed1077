/*
 * Turns row ids into file names: a check of the whole id as UTF-8 decides whether bytes past ASCII
 * survive, then each byte or character is kept or made '_' under a 100-byte cap. PlotFileNamer
 * then compares each result, case-folded, with every name it has already handed out, and falls
 * back to a line-numbered name.
 */
#include "cli/plot_names.h"

namespace talvane::cli {

namespace {

constexpr std::size_t kMaxNameBytes = 100;

bool IsPlainNameByte(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           c == '-' || c == '_' || c == '.';
}

// The length of the UTF-8 character starting at `at`, or 0 when the bytes there are not one
// (overlong forms, surrogates and values past U+10FFFF included).
std::size_t Utf8CharLength(const std::string& text, std::size_t at) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[at + k]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    char32_t value = 0;
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
    } else {
        return 0;
    }
    // Refuses a character cut off by the end of the string before any continuation byte past the
    // end is read.
    if (at + length > text.size())
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(k) & 0xC0) != 0x80)
            return 0;
        value = (value << 6) | (byte(k) & 0x3F);
    }
    // The 0xC2 lower bound on two-byte leads already rules out their overlong forms; here three-
    // and four-byte ones are refused by value, e.g. E0 80 80 decodes to 0, below 0x800.
    if ((length == 3 && value < 0x800) || (length == 4 && value < 0x10000) ||
        (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF)
        return 0;
    return length;
}

bool IsValidUtf8(const std::string& text) {
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = Utf8CharLength(text, at);
        if (length == 0)
            return false;
        at += length;
    }
    return true;
}

std::string Folded(std::string name) {
    for (char& c : name) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return name;
}

}  // namespace

std::string SanitizedFileName(const std::string& id) {
    // One invalid byte anywhere in the id makes every byte above 0x7F, even those of valid
    // characters, become '_'.
    const bool keepWide = IsValidUtf8(id);
    std::string name;
    for (std::size_t at = 0; at < id.size();) {
        const auto c = static_cast<unsigned char>(id[at]);
        std::string piece;
        std::size_t length = 1;
        if (c >= 0x80 && keepWide) {
            length = Utf8CharLength(id, at);
            piece = id.substr(at, length);
        } else if (IsPlainNameByte(c) && !(c == '.' && name.empty())) {
            piece = std::string(1, static_cast<char>(c));
        } else {
            piece = "_";
        }
        // Stops at the first piece that would pass the cap, so a character is never split; the
        // rest of the id is dropped.
        if (name.size() + piece.size() > kMaxNameBytes)
            break;
        name += piece;
        at += length;
    }
    // Some file systems drop a name's trailing dots.
    for (auto dot = name.rbegin(); dot != name.rend() && *dot == '.'; ++dot)
        *dot = '_';
    return name;
}

std::string PlotFileNamer::Next(const std::string& id, std::size_t line,
                                const std::string& extension) {
    std::string name = SanitizedFileName(id);
    if (name.empty() || taken_.count(Folded(name)) != 0) {
        // An id may itself read "row-N"; then the fallback takes a counter too.
        const std::string fallback = "row-" + std::to_string(line);
        name = fallback;
        // When an earlier id already took "row-7", this tries "row-7-2", then "row-7-3", until one
        // is free.
        for (int k = 2; taken_.count(Folded(name)) != 0; ++k)
            name = fallback + "-" + std::to_string(k);
    }
    taken_.insert(Folded(name));
    return name + extension;
}

}  // namespace talvane::cli
