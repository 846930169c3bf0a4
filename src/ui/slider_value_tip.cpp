/*
 * Keeps a slider's tool tip equal to its value plus the unit suffix, and shows that tip at the
 * pointer while the thumb is held or a tip is already up.
 */
#include "ui/slider_value_tip.h"

#include <QCursor>
#include <QSlider>
#include <QToolTip>

namespace nimbrel {

void AddValueTip(QSlider& slider, const char* unit) {
    const QString suffix = QString::fromUtf8(unit);
    const auto update = [&slider, suffix](int value) {
        const QString text = QString::number(value) + suffix;
        slider.setToolTip(text);
        // A tip already showing follows the value, as does one while dragging.
        if (slider.isSliderDown() || (QToolTip::isVisible() && slider.underMouse())) {
            QToolTip::showText(QCursor::pos(), text, &slider);
        }
    };
    // Set once now so the tip is right before any change; sliderPressed shows it before the value
    // moves.
    update(slider.value());
    QObject::connect(&slider, &QSlider::valueChanged, &slider, update);
    QObject::connect(&slider, &QSlider::sliderPressed, &slider,
                     [&slider, update] { update(slider.value()); });
}

}  // namespace nimbrel
