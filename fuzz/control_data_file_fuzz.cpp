// The control data file's reader, fed the input as the file's bytes.
//
// Properties:
// - The reader hands the values over in order and either reads all eight or stops with
//   FileError 106 ("Invalid numeric input") at a token that is not a number; nothing else
//   escapes it.
// - Whatever it reads round-trips through the writer: the eight texts it hands over, saved and
//   read again, give texts of the same values, and those texts, saved and read once more,
//   come back unchanged.

#include <array>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>

#include "files/control_data_file.h"
#include "files/control_token_reader.h"
#include "files/control_value_text.h"
#include "files/file_error.h"
#include "fuzz_support.h"

namespace {

using namespace talvane;
using fuzz::Check;
using fuzz::Shown;

const fuzz::ScratchFolder& Folder() {
    static const fuzz::ScratchFolder folder;
    return folder;
}

struct Loaded {
    std::array<std::string, 8> texts;
    int count = 0;
    std::optional<int> error;
};

Loaded Load() {
    Loaded loaded;
    try {
        LoadPreviousData(Folder().path(), 8, [&loaded](int k, const std::string& text) {
            Check(k == loaded.count + 1, "value " + std::to_string(k) + " handed over out of order");
            loaded.texts[static_cast<std::size_t>(k - 1)] = text;
            ++loaded.count;
        });
    } catch (const FileError& e) {
        loaded.error = e.code();
    }
    return loaded;
}

// The value a handed-over text stands for when it is saved.
double SavedValue(const std::string& text) {
    const std::optional<double> value = ConvertControlToken(ControlValueFileText(text));
    Check(value.has_value(), "the shown text " + Shown(text) + " is saved as no number");
    return *value;
}

bool SameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    {
        std::ofstream file(ControlDataPath(Folder().path()), std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const Loaded first = Load();
    if (first.error) {
        Check(*first.error == 106,
              "the reader stops with file error " + std::to_string(*first.error));
        Check(first.count < 8, "the reader stops after handing over all eight values");
        return 0;
    }
    Check(first.count == 8, "the reader hands over " + std::to_string(first.count) + " values");

    SaveCurrentData(Folder().path(), first.texts);
    const Loaded second = Load();
    Check(!second.error && second.count == 8, "the saved texts do not read back");
    for (std::size_t i = 0; i < 8; ++i) {
        Check(SameBits(SavedValue(second.texts[i]), SavedValue(first.texts[i])),
              "value " + std::to_string(i + 1) + " shown as " + Shown(first.texts[i]) +
                  " comes back as " + Shown(second.texts[i]) + ", another value");
    }

    SaveCurrentData(Folder().path(), second.texts);
    const Loaded third = Load();
    Check(!third.error && third.count == 8, "the saved texts do not read back a second time");
    for (std::size_t i = 0; i < 8; ++i) {
        Check(third.texts[i] == second.texts[i],
              "value " + std::to_string(i + 1) + " shown as " + Shown(second.texts[i]) +
                  " comes back as " + Shown(third.texts[i]));
    }
    return 0;
}
