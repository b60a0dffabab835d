/*
 * A number-entry widget made of a frameless QLineEdit and two arrow buttons, placed by
 * resizeEvent, over a shared StepperFieldModel. Each edit is passed to the model as typed text,
 * and a flag stops the resulting valueChanged from rewriting the text mid-typing. editingFinished
 * then shows the model's formatted value. Arrow clicks call the model's increment and decrement,
 * and any other value change refreshes the text through showValue.
 */
#include "ui/StepperField.h"

#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "platform/Localization.h"
#include "ui/ImageAsset.h"
#include "ui/MetroTextFieldStyle.h"
#include "ui/Palette.h"

namespace orvane {

namespace {

constexpr int fieldHeight = 28;
constexpr int idealWidth = 70;
constexpr int arrowButtonSize = 12;
constexpr int arrowTrailingPadding = 4;
constexpr double cornerRadius = 6;

// One arrow: a 12 × 12 button drawing a 7 × 4 triangle in ForegroundColor on BackgroundColor;
// pressing does not change its look.
class StepperArrowButton : public QAbstractButton {
public:
    StepperArrowButton(QString imageName, QWidget* parent)
        : QAbstractButton(parent), m_imageName(std::move(imageName)) {
        // With no focus policy, clicking an arrow does not take keyboard focus away from where it
        // was.
        setFocusPolicy(Qt::NoFocus);
        setFixedSize(arrowButtonSize, arrowButtonSize);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), palette::BackgroundColor.resolve());
        const QSize arrow(7, 4);
        // Rendered for the widget's device pixel ratio, in ForegroundColor.
        const QImage image = ImageAsset::render(m_imageName, arrow, devicePixelRatioF(),
                                                palette::ForegroundColor.resolve());
        // Centred: in a 12 × 12 button the 7 × 4 image is drawn at (2.5, 4).
        painter.drawImage(
            QPointF((width() - arrow.width()) / 2.0, (height() - arrow.height()) / 2.0), image);
    }

private:
    QString m_imageName;
};

}  // namespace

StepperField::StepperField(StepperFieldModel& model, QWidget* parent)
    : QWidget(parent),
      m_model(model),
      m_editor(new QLineEdit(this)),
      m_up(new StepperArrowButton(QStringLiteral("ArrowTriangleUp"), this)),
      m_down(new StepperArrowButton(QStringLiteral("ArrowTriangleDown"), this)) {
    setFixedHeight(fieldHeight);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    MetroTextFieldStyle::removePanel(*m_editor);
    m_editor->setTextMargins(8 - 2, 0, 0, 0);  // the editor keeps 2 pixels of its own

    connect(m_editor, &QLineEdit::textEdited, this, [this](const QString& text) {
        // m_typing keeps the model's valueChanged from replacing partial text the user is still
        // typing with the formatted value.
        m_typing = true;
        m_model.textWritten(text);
        m_typing = false;
    });
    // When editing ends, the text becomes the model's formatted value, dropping text that did not
    // read as a number or was clamped.
    connect(m_editor, &QLineEdit::editingFinished, this, &StepperField::showValue);
    connect(&m_model, &StepperFieldModel::valueChanged, this, [this] {
        if (!m_typing) {
            showValue();
        }
    });
    // The arrows draw no text; they are named for screen readers.
    m_up->setAccessibleName(QString::fromStdString(platform::localized("Stepper.Increment")));
    m_down->setAccessibleName(QString::fromStdString(platform::localized("Stepper.Decrement")));
    connect(m_up, &QAbstractButton::clicked, &m_model, &StepperFieldModel::increment);
    connect(m_down, &QAbstractButton::clicked, &m_model, &StepperFieldModel::decrement);
    showValue();
}

void StepperField::showValue() {
    const QString text = m_model.displayedText();
    // Text is set only when it differs, because setText would otherwise reset the cursor and
    // selection for no change.
    if (m_editor->text() != text) {
        m_editor->setText(text);
    }
}

QSize StepperField::sizeHint() const {
    return QSize(idealWidth, fieldHeight);
}

void StepperField::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // At the ideal 70 × 28 the arrows sit at x = 54, the up arrow at y = 2 and the down arrow at y
    // = 14. The editor is then 54 wide and 20 high from y = 4.
    const int arrowsLeft = width() - arrowTrailingPadding - arrowButtonSize;
    const int arrowsTop = (height() - 2 * arrowButtonSize) / 2;
    m_up->move(arrowsLeft, arrowsTop);
    m_down->move(arrowsLeft, arrowsTop + arrowButtonSize);
    // max keeps the editor's width from going negative when the field is narrower than the arrows
    // and their padding.
    m_editor->setGeometry(0, 4, std::max(0, arrowsLeft), height() - 8);
}

void StepperField::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The outline lies inside the edge: half its width in from every side.
    const QRectF outline = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(palette::StrokeColor.resolve(), 1));
    // Filled with BackgroundColor, the same colour the arrow buttons fill themselves with, so they
    // blend into the field.
    painter.setBrush(palette::BackgroundColor.resolve());
    painter.drawRoundedRect(outline, cornerRadius, cornerRadius);
}

}  // namespace orvane
