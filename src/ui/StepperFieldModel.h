#pragma once

#include <QObject>
#include <QString>
#include <cstdint>

#include "ui/DecimalFormatter.h"

namespace orvane {

// The lowest and highest value a stepper writes.
struct StepperBounds {
    double lower = 0;
    double upper = 0;
};

// The number behind a stepper field and its slider, free of widgets. `value` is the binding the
// owner connects to its own model; the stepper writes it only inside the bounds, while a value set
// from outside is kept as given. An integer stepper truncates every value written toward zero.
// Main thread only.
class StepperFieldModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(double value READ value WRITE setBoundValue NOTIFY valueChanged)

public:
    StepperFieldModel(StepperBounds bounds, double step, QObject* parent = nullptr,
                      DecimalFormatter formatter = DecimalFormatter());
    // For a whole-number binding: bounds and step as integers, values truncated when written.
    static StepperFieldModel* integer(std::int64_t lower, std::int64_t upper, std::int64_t step,
                                      QObject* parent = nullptr,
                                      DecimalFormatter formatter = DecimalFormatter());

    double value() const { return m_value; }
    // The binding's own write: from the owner, or from the slider. No clamping.
    void setBoundValue(double value);

    StepperBounds bounds() const { return m_bounds; }
    double step() const { return m_step; }
    bool isInteger() const { return m_integer; }

    // Writes the number clamped into the bounds, unless it equals the value already held (a value
    // outside the bounds included). Not-a-number is never equal and clamps to the upper bound.
    void setValue(double value);
    void increment();
    void decrement();

    // The value as shown: above the upper bound shows the upper bound; below the lower bound shows
    // as it is.
    QString displayedText() const;
    // Text the user typed: a number goes through setValue; anything else is ignored.
    void textWritten(const QString& text);

signals:
    void valueChanged(double value);

private:
    StepperBounds m_bounds;
    double m_step;
    bool m_integer = false;
    DecimalFormatter m_formatter;
    double m_value = 0;
};

}  // namespace orvane
