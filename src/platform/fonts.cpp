#include "platform/fonts.h"

#include <QStringList>

namespace talvane {
namespace {

QFont Monospace() {
    QFont font;
    // Each family in turn, so that Liberation Mono is taken when "Courier New" is missing
    // instead of whatever the font configuration would pick for an unknown name.
    font.setFamilies({QStringLiteral("Courier New"), QStringLiteral("Liberation Mono")});
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    return font;
}

}  // namespace

QFont CourierNewPixels(int pixelSize) {
    QFont font = Monospace();
    font.setPixelSize(pixelSize);
    // Whole-pixel advances, as on the screens the windows were drawn for: a 12-pixel character
    // is 7 pixels wide, so that the widest report line (103 characters) fits the results text
    // area.
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

QFont CourierNewPoints(qreal pointSize) {
    QFont font = Monospace();
    font.setPointSizeF(pointSize);
    return font;
}

QFont SansPixels(int pixelSize, bool bold) {
    QFont font;
    font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

}  // namespace talvane
