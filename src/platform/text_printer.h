#pragma once
// The printer as a text device: plain text put on the page line by line, as a line printer
// prints a text file.

#include <QFont>
#include <QString>

class QPagedPaintDevice;

namespace talvane {

// Prints `text` on `device` in `font`, black, from the top of the printable area. Lines end
// at '\n'; what follows the last '\n' is printed only when it is not empty. A line wider than
// the printable width goes on over the next lines, broken between characters, and a new page
// starts when the next line would not fit on the page. A tab advances to the next multiple of
// eight columns. The print job begins and ends within the call, so an empty text still makes
// a job with one blank page. Raises std::runtime_error when the device cannot start the job.
void PrintText(QPagedPaintDevice& device, const QFont& font, const QString& text);

}  // namespace talvane
