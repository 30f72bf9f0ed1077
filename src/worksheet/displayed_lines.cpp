#include "worksheet/displayed_lines.h"

#include <QAbstractTextDocumentLayout>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

namespace talvane {

QStringList DisplayedLines(const QPlainTextEdit& edit) {
    QStringList lines;
    const QTextDocument* document = edit.document();
    QAbstractTextDocumentLayout* layout = document->documentLayout();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        // Asking for the block's rectangle lays the block out when its layout is out of date.
        layout->blockBoundingRect(block);
        const QTextLayout* blockLayout = block.layout();
        const QString text = block.text();
        if (blockLayout == nullptr || blockLayout->lineCount() == 0) {
            lines.append(text);
            continue;
        }
        for (int i = 0; i < blockLayout->lineCount(); ++i) {
            const QTextLine line = blockLayout->lineAt(i);
            QString shown = text.mid(line.textStart(), line.textLength());
            // A line separator inside a paragraph ends its line; it is not part of the text.
            shown.remove(QChar::LineSeparator);
            lines.append(shown);
        }
    }
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

int DisplayedLineCount(const QPlainTextEdit& edit) {
    return static_cast<int>(DisplayedLines(edit).size());
}

}  // namespace talvane
