#pragma once
// What every fuzz target shares: a property check that stops the run with its reason, the
// input split into texts, and a scratch folder for the targets that touch files.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace talvane::fuzz {

// A broken property: printed with the texts that show it, then abort(), which libFuzzer
// reports as a crash and saves the input for.
[[noreturn]] inline void Fail(const std::string& what) {
    std::fprintf(stderr, "\nPROPERTY BROKEN: %s\n", what.c_str());
    std::fflush(stderr);
    std::abort();
}

inline void Check(bool holds, const std::string& what) {
    if (!holds)
        Fail(what);
}

// A text shown in a message, bytes outside printable ASCII as \xNN.
inline std::string Shown(std::string_view text) {
    std::string shown = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 32 && byte < 127 && c != '"' && c != '\\') {
            shown += c;
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            shown += escaped;
        }
    }
    return shown + "\"";
}

inline std::string_view Bytes(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// The input split at every NUL and every LF (one text more than there are splits).
inline std::vector<std::string> SplitTexts(std::string_view input) {
    std::vector<std::string> texts(1);
    for (const char c : input) {
        if (c == '\0' || c == '\n')
            texts.emplace_back();
        else
            texts.back() += c;
    }
    return texts;
}

// A fresh folder for the files of one fuzzing process: under $TALVANE_FUZZ_TMPDIR when set,
// else /dev/shm when it can be written (no disk behind the files written at every run), else
// the system's temporary folder. Removed when the process ends normally.
class ScratchFolder {
  public:
    ScratchFolder() {
        std::filesystem::path base;
        if (const char* chosen = std::getenv("TALVANE_FUZZ_TMPDIR"))
            base = chosen;
        else if (::access("/dev/shm", W_OK | X_OK) == 0)
            base = "/dev/shm";
        else
            base = std::filesystem::temp_directory_path();
        std::string pattern = (base / "talvane-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            Fail("cannot make a scratch folder under " + base.string());
        path_ = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

}  // namespace talvane::fuzz
