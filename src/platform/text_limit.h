#pragma once
// A length limit on a multi-line text control, as the window toolkit's memo has one.

class QPlainTextEdit;

namespace talvane {

// From now on `edit` holds at most `maxLength` characters (a line break counts as one): of a
// text typed or pasted in that would pass the limit, only the part that fits is kept.
void LimitTextLength(QPlainTextEdit& edit, int maxLength);

}  // namespace talvane
