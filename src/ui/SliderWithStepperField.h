#pragma once

#include <QWidget>

#include "ui/StepperFieldModel.h"

class QSlider;

namespace orvane {

class StepperField;

// A slider in AccentColor beside a StepperField, both over one StepperFieldModel: moving the
// slider writes the value continuously (truncated for a whole-number model), typing or stepping
// moves the slider. Main thread only.
class SliderWithStepperField : public QWidget {
    Q_OBJECT

public:
    SliderWithStepperField(StepperFieldModel& model, int stepperFieldWidth,
                           QWidget* parent = nullptr);

    QSlider& slider() const { return *m_slider; }
    StepperField& stepperField() const { return *m_field; }

    // The slider's positions run over this many steps between the bounds.
    static constexpr int sliderResolution = 10000;
    // The value at a slider position, and the position nearest a value.
    static double valueAt(StepperBounds bounds, int position);
    static int positionOf(StepperBounds bounds, double value);

private:
    void showValue();
    void applyAccent();

    StepperFieldModel& m_model;
    QSlider* m_slider;
    StepperField* m_field;
    bool m_sliding = false;
};

}  // namespace orvane
