#pragma once

#include <functional>

#include <QString>
#include <QWidget>

#include "ui/StepperFieldModel.h"
#include "ui/StyledToggle.h"

class QLabel;

namespace orvane {

class SliderWithStepperField;
class StepperField;
class StyledButton;

// Small pieces shared by the join tool's pages: controls bound to a value through a reader and a
// writer. A control shows the value its reader gives whenever it is synchronised, and every edit
// of the user goes through its writer (never the value it was synchronised to). Main thread only.

// A slider with a number field over a value read and written through functions.
class BoundSlider : public QWidget {
    Q_OBJECT

public:
    BoundSlider(StepperBounds bounds, double step, bool integer, int stepperFieldWidth,
                std::function<double()> read, std::function<void(double)> write,
                QWidget* parent = nullptr);

    void sync();
    StepperFieldModel& model() const { return *m_model; }
    SliderWithStepperField& control() const { return *m_control; }

private:
    StepperFieldModel* m_model;
    SliderWithStepperField* m_control;
    std::function<double()> m_read;
    std::function<void(double)> m_write;
    bool m_syncing = false;
};

// A number field with arrows over a whole number read and written through functions.
class BoundStepper : public QWidget {
    Q_OBJECT

public:
    BoundStepper(int lower, int upper, int step, std::function<int()> read,
                 std::function<void(int)> write, QWidget* parent = nullptr);

    void sync();
    StepperFieldModel& model() const { return *m_model; }
    StepperField& field() const { return *m_field; }

private:
    StepperFieldModel* m_model;
    StepperField* m_field;
    std::function<int()> m_read;
    std::function<void(int)> m_write;
    bool m_syncing = false;
};

// A text of a localisation key.
QLabel* localizedLabel(const char* key, QWidget* parent = nullptr);
QString localizedText(const char* key);

// A check box (or radio button) whose clicks go through `clicked` and whose state is set by sync
// alone.
StyledToggle* boundToggle(ToggleStyle style, const QString& text, std::function<void()> clicked,
                          QWidget* parent = nullptr);

// The 7 by 4 chevron of a popover button: up while open.
void showChevron(StyledButton& button, bool open);

}  // namespace orvane
