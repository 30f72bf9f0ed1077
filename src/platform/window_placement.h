#pragma once
// Helpers the windows share for building their fixed, pixel-placed layouts.

#include <QFrame>
#include <QRect>
#include <QString>

class QWidget;

namespace talvane {

// A panel in the window toolkit's sense: a framed rectangle, raised or lowered.
QFrame* MakePanel(QWidget* parent, const QString& name, const QRect& geometry,
                  QFrame::Shadow bevel);

// Places `window` in the middle of its screen's available area.
void CentreOnScreen(QWidget& window);

// Lets the selection of a text control stay visible, unchanged, while another control has
// the focus.
void KeepSelectionVisible(QWidget& textControl);

}  // namespace talvane
