/*
 * Pairs a slider with a StepperField over one StepperFieldModel. Moving the slider maps its
 * 0–10000 position into the model's bounds and writes it through setBoundValue, while a flag keeps
 * the resulting valueChanged from moving the slider back. Any other value change maps the value to
 * a position and sets it with the slider's signals blocked, so it never writes back into the
 * model. The slider's highlight colours follow AccentColor and are refreshed on each appearance
 * change.
 */
#include "ui/SliderWithStepperField.h"

#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyleOptionSlider>
#include <QStylePainter>
#include <algorithm>
#include <cmath>

#include "ui/Metrics.h"
#include "ui/Palette.h"
#include "ui/StepperField.h"
#include "ui/ThemeSwitch.h"

namespace orvane {

namespace {

// A horizontal slider whose filled groove shows the accent gradient of the other accent-filled
// controls. The style fills the groove with a shade of its own, lightened from the highlight, so
// the groove is drawn empty by the style and filled here; the style then draws the handle.
class AccentSlider : public QSlider {
public:
    AccentSlider(Qt::Orientation orientation, QWidget* parent) : QSlider(orientation, parent) {}

protected:
    void paintEvent(QPaintEvent* event) override {
        // Only the horizontal groove is custom-drawn; a vertical slider is left entirely to the
        // style.
        if (orientation() != Qt::Horizontal) {
            QSlider::paintEvent(event);
            return;
        }
        QStylePainter painter(this);
        QStyleOptionSlider option;
        initStyleOption(&option);

        // At its minimum the style's groove shows no fill.
        QStyleOptionSlider empty = option;
        empty.subControls = QStyle::SC_SliderGroove;
        // Drawing the groove alone with the value at minimum makes the style draw it empty and
        // without the handle.
        empty.sliderPosition = minimum();
        empty.sliderValue = minimum();
        painter.drawComplexControl(QStyle::CC_Slider, empty);

        const QRect groove =
            style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
        const QRect handle =
            style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
        // The fill runs on under the handle, which is drawn over it.
        QRectF filled = QRectF(groove).adjusted(1, 1, -1, -1);
        // Upside down, the fill runs from the handle to the right end; otherwise it runs from the
        // left end to the handle.
        if (option.upsideDown) {
            filled.setLeft(handle.center().x());
        } else {
            filled.setRight(handle.center().x());
        }
        // A fill of zero or negative width, as when the handle's centre is at or before the fill's
        // start, is skipped.
        if (filled.width() > 0) {
            painter.save();
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(palette::accentGradient.resolve(filled, layoutDirection()));
            painter.drawRoundedRect(filled, 1, 1);
            painter.restore();
        }

        // The handle, and the tick marks when set, are drawn last so they sit over the fill.
        QStyleOptionSlider rest = option;
        rest.subControls = QStyle::SC_SliderHandle;
        if (tickPosition() != NoTicks) {
            rest.subControls |= QStyle::SC_SliderTickmarks;
        }
        painter.drawComplexControl(QStyle::CC_Slider, rest);
    }
};

}  // namespace

SliderWithStepperField::SliderWithStepperField(StepperFieldModel& model, int stepperFieldWidth,
                                               QWidget* parent)
    : QWidget(parent),
      m_model(model),
      m_slider(new AccentSlider(Qt::Horizontal, this)),
      m_field(new StepperField(model, this)) {
    m_slider->setRange(0, sliderResolution);
    // With tracking, valueChanged fires while dragging rather than only on release, so the model
    // is written continuously.
    m_slider->setTracking(true);
    m_field->setMaximumWidth(stepperFieldWidth);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    const int small = static_cast<int>(metrics::smallPadding);
    auto* sliderBox = new QHBoxLayout;
    // Small padding all round, plus largePadding on the right between the slider and the field.
    sliderBox->setContentsMargins(small, small, small + static_cast<int>(metrics::largePadding),
                                  small);
    sliderBox->addWidget(m_slider);
    row->addLayout(sliderBox, 1);
    row->addWidget(m_field, 0, Qt::AlignVCenter);

    connect(m_slider, &QSlider::valueChanged, this, [this](int position) {
        // m_sliding marks the model's valueChanged as caused by the slider. The handler below then
        // leaves the slider where it was dragged, even when an integer model truncates the value.
        m_sliding = true;
        m_model.setBoundValue(valueAt(m_model.bounds(), position));
        m_sliding = false;
    });
    connect(&m_model, &StepperFieldModel::valueChanged, this, [this] {
        if (!m_sliding) {
            showValue();
        }
    });
    connect(&ThemeSwitch::instance(), &ThemeSwitch::appearanceChanged, this,
            &SliderWithStepperField::applyAccent);
    // Sets the initial accent, and positions the slider for whatever value the model already
    // holds.
    applyAccent();
    showValue();
}

double SliderWithStepperField::valueAt(StepperBounds bounds, int position) {
    // Example: with bounds 0–200, position 2500 gives 0.25 × 200 = 50.
    const double fraction = static_cast<double>(position) / sliderResolution;
    return bounds.lower + fraction * (bounds.upper - bounds.lower);
}

int SliderWithStepperField::positionOf(StepperBounds bounds, double value) {
    const double span = bounds.upper - bounds.lower;
    // An empty, inverted or NaN span, or a non-finite value, maps to position 0.
    if (!(span > 0) || !std::isfinite(value)) {
        return 0;
    }
    // Out-of-range values pin the slider to an end. With bounds 10–20 and value 12.34567 the
    // fraction is 0.234567, so the position is 2346 after rounding.
    const double fraction = std::clamp((value - bounds.lower) / span, 0.0, 1.0);
    return static_cast<int>(std::lround(fraction * sliderResolution));
}

void SliderWithStepperField::showValue() {
    // Blocking the slider's signals keeps setValue from reaching the valueChanged handler, which
    // would write the mapped value back into the model.
    const QSignalBlocker blocker(m_slider);
    m_slider->setValue(positionOf(m_model.bounds(), m_model.value()));
}

void SliderWithStepperField::applyAccent() {
    // Starts from the slider's current palette, so only these two roles change.
    QPalette accent = m_slider->palette();
    accent.setColor(QPalette::Highlight, palette::AccentColor.resolve());
    accent.setColor(QPalette::WindowText, palette::AccentColor.resolve());
    m_slider->setPalette(accent);
}

}  // namespace orvane
