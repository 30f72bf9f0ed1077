/*
 * Small helpers for the pixel-placed windows: framed panels at fixed geometry, centring a window,
 * and selection colours that do not change with focus.
 */
#include "platform/window_placement.h"

#include <QPalette>
#include <QScreen>
#include <QWidget>

namespace talvane {

QFrame* MakePanel(QWidget* parent, const QString& name, const QRect& geometry,
                  QFrame::Shadow bevel) {
    // The parent owns the panel, which is placed by absolute geometry rather than by a layout.
    auto* panel = new QFrame(parent);
    panel->setObjectName(name);
    panel->setFrameStyle(QFrame::Panel | bevel);
    panel->setLineWidth(1);
    panel->setGeometry(geometry);
    return panel;
}

void CentreOnScreen(QWidget& window) {
    const QScreen* screen = window.screen();
    if (screen == nullptr)
        return;
    QRect frame = window.frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window.move(frame.topLeft());
}

void KeepSelectionVisible(QWidget& textControl) {
    QPalette palette = textControl.palette();
    for (const QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText}) {
        // Copying the Active group's highlight colours into the Inactive group makes the selection
        // look the same with or without the focus.
        palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
    }
    textControl.setPalette(palette);
}

}  // namespace talvane
