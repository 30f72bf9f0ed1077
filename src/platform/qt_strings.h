#pragma once
// Conversions between the program's UTF-8 strings and paths and Qt's strings.

#include <QString>
#include <filesystem>
#include <string>
#include <string_view>

namespace talvane {

inline QString ToQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline QString PathToQString(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

inline std::string ToStdString(const QString& text) {
    return text.toUtf8().toStdString();
}

inline std::filesystem::path ToPath(const QString& text) {
    return std::filesystem::path(text.toStdString());
}

// A message as a box shows it: each '\r' breaks the line.
inline QString MessageBoxText(std::string_view text) {
    QString shown = ToQString(text);
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

}  // namespace talvane
