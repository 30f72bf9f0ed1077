/*
 * Holds a QPlainTextEdit to a character limit by cutting the overflow out of each insertion as
 * soon as the document reports the change.
 */
#include "platform/text_limit.h"

#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

namespace talvane {

void LimitTextLength(QPlainTextEdit& edit, int maxLength) {
    QTextDocument* document = edit.document();
    QObject::connect(document, &QTextDocument::contentsChange, &edit,
                     [document, maxLength](int position, int, int added) {
                         // characterCount() includes the document's closing paragraph mark.
                         const int excess = document->characterCount() - 1 - maxLength;
                         // Deletions pass untouched, as does the removal made here, which
                         // re-enters this handler with nothing added.
                         if (added <= 0 || excess <= 0)
                             return;
                         // The cut is the tail of the inserted text: limit 10, 8 held, 5 pasted at
                         // position 3 gives 13 held and excess 3; end is 8, so characters 5 to 8
                         // go and the first two pasted stay.
                         const int end = std::min(position + added, maxLength + excess);
                         QTextCursor cursor(document);
                         cursor.setPosition(end - std::min(excess, added));
                         cursor.setPosition(end, QTextCursor::KeepAnchor);
                         cursor.removeSelectedText();
                     });
}

}  // namespace talvane
