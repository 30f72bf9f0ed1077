#include "validation/version_text.h"

namespace talvane {

std::string_view ProgramVersion() {
    // The build must define TALVANE_VERSION as something convertible to std::string_view.
    return TALVANE_VERSION;
}

std::string VersionText(std::string_view program) {
    // Example: VersionText("talvane-cli") begins with "talvane-cli", a space and then the version.
    std::string text(program);
    text += " ";
    text += ProgramVersion();
    text += "\n";
    text += CopyrightLine;
    text += "\nLicence: ";
    text += LicenceName;
    text += " (the file LICENSE). The code of other projects that it carries is under\n"
            "their own licences: see THIRD-PARTY.md.\n"
            "This is free software: you are free to change and redistribute it.\n"
            "There is NO WARRANTY, to the extent permitted by law.\n";
    return text;
}

}  // namespace talvane
