/*
 * Prints plain text on a paged device through one painter that spans the whole job. The text is
 * split at '\n', each line has its tabs expanded, and it is laid out in rows of as many characters
 * as fit the device width; a new page starts when the next row would pass the bottom.
 */
#include "platform/text_printer.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QStringList>
#include <stdexcept>

namespace talvane {
namespace {

constexpr int TabColumns = 8;

QString ExpandTabs(const QString& line) {
    if (!line.contains(QLatin1Char('\t')))
        return line;
    QString expanded;
    for (const QChar c : line) {
        if (c == QLatin1Char('\t')) {
            // Pads to the next multiple of eight columns of the text built so far: a tab at column
            // 5 adds 3 spaces, one at column 8 adds 8.
            expanded.append(QString(TabColumns - expanded.size() % TabColumns, QLatin1Char(' ')));
        } else {
            expanded.append(c);
        }
    }
    return expanded;
}

// How many characters from the start of `text` fit in `width`: at least one character when
// `text` is not empty, so that every row makes progress. A surrogate pair stays whole.
qsizetype FittingCount(const QString& text, const QFontMetricsF& metrics, qreal width) {
    qreal used = 0;
    qsizetype count = 0;
    while (count < text.size()) {
        const qsizetype length =
            text.at(count).isHighSurrogate() && count + 1 < text.size() ? 2 : 1;
        const qreal advance = metrics.horizontalAdvance(text.mid(count, length));
        if (count > 0 && used + advance > width)
            break;
        used += advance;
        count += length;
    }
    return count;
}

}  // namespace

void PrintText(QPagedPaintDevice& device, const QFont& font, const QString& text) {
    QStringList lines = text.split(QLatin1Char('\n'));
    // A text ending in '\n' splits into a trailing empty entry; dropping it keeps a blank row from
    // being printed after the last line.
    if (lines.back().isEmpty())
        lines.removeLast();

    QPainter painter;
    if (!painter.begin(&device))
        throw std::runtime_error("The print job could not be started");
    painter.setFont(font);
    painter.setPen(Qt::black);

    const QFontMetricsF metrics(painter.font(), &device);
    const qreal width = device.width();
    const qreal height = device.height();
    const qreal lineHeight = metrics.lineSpacing();
    qreal top = 0;

    for (const QString& line : lines) {
        QString rest = ExpandTabs(line);
        do {
            // The top > 0 test puts a row on a fresh page even when the row is taller than the
            // page, so every page gets at least one row.
            if (top > 0 && top + lineHeight > height) {
                device.newPage();
                top = 0;
            }
            const qsizetype count = FittingCount(rest, metrics, width);
            // An empty line gives count 0: nothing is drawn, but top still moves down one blank
            // row and the loop ends.
            if (count > 0)
                painter.drawText(QPointF(0, top + metrics.ascent()), rest.left(count));
            top += lineHeight;
            rest = rest.mid(count);
        } while (!rest.isEmpty());
    }
    painter.end();
}

}  // namespace talvane
