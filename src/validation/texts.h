#pragma once
// Texts of the program that more than one module shows. They stand exactly as the program
// has always shown them, odd spacing and typos included.

#include <array>
#include <string_view>

namespace talvane {

inline constexpr std::string_view ProgramTitle =
    "TALVANE.EXE: Bayesian inferential methods for the difference between a patient's scores "
    "on two tasks";

inline constexpr std::string_view DataFileName = "talvanectl.txt";

// The captions of the labels beside the eight inputs, in input order.
inline constexpr std::array<std::string_view, 8> InputLabels = {
    "Mean of the control or normative sample on Test X:",
    "Standard deviation for the normative sample on Test X:",
    "Mean of the control or normative sample on Test Y:",
    "Standard deviation for the normative sample on Test Y:",
    "Correlation between Tests X and Y in normative sample:",
    "Sample size of the normative sample:",
    "Individual's test score on Test X:",
    "Individual's test score on Test Y:",
};

// talvane-cli's options of the eight inputs, in input order, which the core's messages name too.
inline constexpr std::array<const char*, 8> InputOptions = {
    "--mean-x", "--sd-x", "--mean-y", "--sd-y", "--correlation", "--n", "--case-x", "--case-y",
};

inline constexpr std::string_view NotesCaption = "User's Notes:";

// The most characters the notes may hold, line breaks counted as one each: what the
// worksheet's notes box takes, and so what the command line's --note lines may hold together.
inline constexpr int NotesMaxCharacters = 250;

inline constexpr std::string_view ResultsCaptionPrefix = "Results viewer: ";

}  // namespace talvane
