/*
 * The widget-free number behind steppers. setValue clamps into the bounds and hands on to
 * setBoundValue, the one place that stores the value and emits valueChanged. setBoundValue
 * truncates for integer models and ignores writes equal to the current value; increment and
 * decrement step through setValue.
 */
#include "ui/StepperFieldModel.h"

#include <cmath>
#include <utility>

namespace orvane {

StepperFieldModel::StepperFieldModel(StepperBounds bounds, double step, QObject* parent,
                                     DecimalFormatter formatter)
    : QObject(parent), m_bounds(bounds), m_step(step), m_formatter(std::move(formatter)) {}

StepperFieldModel* StepperFieldModel::integer(std::int64_t lower, std::int64_t upper,
                                              std::int64_t step, QObject* parent,
                                              DecimalFormatter formatter) {
    auto* model = new StepperFieldModel({static_cast<double>(lower), static_cast<double>(upper)},
                                        static_cast<double>(step), parent, std::move(formatter));
    // Set after construction; the constructor alone always makes a non-integer model.
    model->m_integer = true;
    return model;
}

void StepperFieldModel::setBoundValue(double value) {
    // Infinities and NaN skip the truncation and are stored as they are.
    if (m_integer && std::isfinite(value)) {
        value = std::trunc(value);
    }
    // NaN never compares equal, so writing NaN always emits.
    if (value == m_value) {
        return;
    }
    m_value = value;
    emit valueChanged(value);
}

void StepperFieldModel::setValue(double value) {
    if (value == m_value) {
        return;
    }
    // Example with bounds 0–10: 12 becomes 10 and −3 becomes 0; in an integer model 9.7 then
    // becomes 9 in setBoundValue.
    double clamped = value <= m_bounds.lower ? m_bounds.lower : value;
    clamped = clamped < m_bounds.upper ? clamped : m_bounds.upper;
    setBoundValue(clamped);
}

void StepperFieldModel::increment() {
    // Stepping from an out-of-range value clamps: at 15 with bounds 0–10 and step 1, increment
    // gives 10.
    setValue(m_value + m_step);
}

void StepperFieldModel::decrement() {
    setValue(m_value - m_step);
}

QString StepperFieldModel::displayedText() const {
    return m_formatter.string(m_value > m_bounds.upper ? m_bounds.upper : m_value);
}

void StepperFieldModel::textWritten(const QString& text) {
    if (const auto number = m_formatter.number(text)) {
        setValue(*number);
    }
}

}  // namespace orvane
