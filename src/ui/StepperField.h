#pragma once

#include <QAbstractButton>
#include <QWidget>

#include "ui/StepperFieldModel.h"

class QLineEdit;

namespace orvane {

// A number field with small up and down arrows at its trailing edge, over a StepperFieldModel.
// While the user types, each text that reads as a number is written (clamped) at once and the
// text is left alone; when editing ends, and whenever the value changes otherwise, the field shows
// the value with one fraction digit at most. 28 pixels high, ideally 70 wide. Main thread only.
class StepperField : public QWidget {
    Q_OBJECT

public:
    // The model is shared, not owned: a slider may drive the same one.
    explicit StepperField(StepperFieldModel& model, QWidget* parent = nullptr);

    StepperFieldModel& model() const { return m_model; }
    QLineEdit& editor() const { return *m_editor; }
    QAbstractButton& upButton() const { return *m_up; }
    QAbstractButton& downButton() const { return *m_down; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showValue();

    StepperFieldModel& m_model;
    QLineEdit* m_editor;
    QAbstractButton* m_up;
    QAbstractButton* m_down;
    bool m_typing = false;
};

}  // namespace orvane
