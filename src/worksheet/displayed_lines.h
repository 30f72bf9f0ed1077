#pragma once
// The lines of a multi-line text control as it shows them, after word wrap.

#include <QString>
#include <QStringList>

class QPlainTextEdit;

namespace talvane {

// The text of each line as `edit` displays it at its current width: every paragraph split
// where word wrap breaks it (a line keeps the blanks at which it was broken). A last line
// that is empty is not counted, so an empty control has no lines and a single line followed
// by a line break has one.
QStringList DisplayedLines(const QPlainTextEdit& edit);

// The number of those lines.
int DisplayedLineCount(const QPlainTextEdit& edit);

}  // namespace talvane
