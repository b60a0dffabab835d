/*
 * Builds the join tool's bound controls. Each BoundSlider or BoundStepper owns a StepperFieldModel
 * and loads it from its reader, both at construction and on sync(). It passes the model's
 * valueChanged to its writer unless the change came from sync() itself. The free helpers make
 * localised labels, checkable toggles whose clicks call a given function, and the chevron image of
 * a popover button.
 */
#include "imagetools/JoinControls.h"

#include <QHBoxLayout>
#include <QLabel>

#include "platform/LocalizedText.h"
#include "ui/Palette.h"
#include "ui/SliderWithStepperField.h"
#include "ui/StepperField.h"
#include "ui/StyledButton.h"
#include "ui/StyledToggle.h"

namespace orvane {

BoundSlider::BoundSlider(StepperBounds bounds, double step, bool integer, int stepperFieldWidth,
                         std::function<double()> read, std::function<void(double)> write,
                         QWidget* parent)
    : QWidget(parent),
      m_model(integer ? StepperFieldModel::integer(static_cast<std::int64_t>(bounds.lower),
                                                   static_cast<std::int64_t>(bounds.upper),
                                                   static_cast<std::int64_t>(step), this)
                      : new StepperFieldModel(bounds, step, this)),
      m_read(std::move(read)),
      m_write(std::move(write)) {
    // The model is loaded before the valueChanged connection exists, so this first value never
    // reaches the writer.
    m_model->setBoundValue(m_read());
    m_control = new SliderWithStepperField(*m_model, stepperFieldWidth, this);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_control);
    connect(m_model, &StepperFieldModel::valueChanged, this, [this](double value) {
        if (!m_syncing) {
            m_write(value);
        }
    });
}

// m_syncing brackets the load, so any valueChanged it emits is not written back through m_write.
// The flag is cleared afterwards, so later user edits do go through.
void BoundSlider::sync() {
    m_syncing = true;
    m_model->setBoundValue(m_read());
    m_syncing = false;
}

BoundStepper::BoundStepper(int lower, int upper, int step, std::function<int()> read,
                           std::function<void(int)> write, QWidget* parent)
    : QWidget(parent),
      m_model(StepperFieldModel::integer(lower, upper, step, this)),
      m_read(std::move(read)),
      m_write(std::move(write)) {
    // As in BoundSlider, the first value is loaded before the connection is made.
    m_model->setBoundValue(m_read());
    m_field = new StepperField(*m_model, this);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_field);
    connect(m_model, &StepperFieldModel::valueChanged, this, [this](double value) {
        if (!m_syncing) {
            // The model works in doubles; the value is truncated toward zero to the int the writer
            // takes.
            m_write(static_cast<int>(value));
        }
    });
}

void BoundStepper::sync() {
    m_syncing = true;
    m_model->setBoundValue(m_read());
    m_syncing = false;
}

QString localizedText(const char* key) {
    return platform::localizedText(key);
}

QLabel* localizedLabel(const char* key, QWidget* parent) {
    auto* label = new QLabel(localizedText(key), parent);
    label->setWordWrap(false);
    return label;
}

StyledToggle* boundToggle(ToggleStyle style, const QString& text, std::function<void()> clicked,
                          QWidget* parent) {
    auto* toggle = new StyledToggle(style, text, parent);
    toggle->setCheckable(true);
    // The lambda ignores the clicked(bool) argument, so the callback works out from its own state
    // what a click means.
    QObject::connect(toggle, &QAbstractButton::clicked, toggle,
                     [clicked = std::move(clicked)] { clicked(); });
    return toggle;
}

void showChevron(StyledButton& button, bool open) {
    button.setImageLabel(open ? QStringLiteral("ChevronUp") : QStringLiteral("ChevronDown"),
                         QSize(7, 4), &palette::ForegroundColor);
}

}  // namespace orvane
