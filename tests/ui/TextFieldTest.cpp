/*
 * Tests the focusable text field, the style that draws no focus ring and the flat text field
 * style, using real windows, simulated keys and rendered panels. TwoWindows sets up the focus
 * case: the main window is active with its own field focused, and a tool window holds the field
 * under test. Auto-focus must move the focus only within the tool window. The bound string and the
 * shown text must stay equal through focusing, release and typing. The style tests compare pixel
 * images of focused and unfocused line-edit panels and check that installing the style twice keeps
 * a single style.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QSignalSpy>
#include <QStyleFactory>
#include <QStyleOptionFrame>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>

#include "ui/FocusRingFreeStyle.h"
#include "ui/FocusableTextField.h"
#include "ui/MetroTextFieldStyle.h"
#include "ui/Palette.h"
#include "ui/ThemeSwitch.h"

namespace orvane {
namespace {

// A main window whose own field has the focus, and a tool window holding the field under test.
struct TwoWindows {
    QWidget main;
    // Each window is declared before the fields made with it as parent, since members are built in
    // declaration order; the windows then delete their children.
    QLineEdit* mainField = new QLineEdit(&main);
    QWidget tool;
    FocusableTextField* field = new FocusableTextField(&tool);
    QLineEdit* otherToolField = new QLineEdit(&tool);

    TwoWindows() {
        auto* layout = new QVBoxLayout(&tool);
        layout->addWidget(field);
        layout->addWidget(otherToolField);
        main.show();
        tool.show();
        mainField->setFocus();
        // The main window is made active after both are shown, so the field under test starts in
        // an inactive window.
        QApplication::setActiveWindow(&main);
    }
};

// Polls up to 50 times, 10 ms apart, letting events run between checks, then tests once more,
// about half a second in all.
bool waitUntil(const std::function<bool()>& condition) {
    for (int i = 0; i < 50 && !condition(); ++i) {
        QTest::qWait(10);
    }
    return condition();
}

TEST(FocusableTextField, TakesTheFocusInItsOwnWindow_NotTheMainWindow) {
    TwoWindows windows;
    windows.field->setStringValue("bound");
    QSignalSpy focused(windows.field, &FocusableTextField::didFocusChanged);

    windows.field->setShouldFocus(true);
    windows.field->setAutoFocus(true);
    // Focusing completes through the event loop, so the test waits up to a second for the signal.
    ASSERT_TRUE(focused.wait(1000));

    EXPECT_TRUE(windows.field->didFocus());
    EXPECT_EQ(windows.tool.focusWidget(), windows.field);
    // The main window keeps its own focus widget while the tool window's focus moves.
    EXPECT_EQ(windows.main.focusWidget(), windows.mainField);
    EXPECT_EQ(windows.field->text(), "bound");

    // Already focused: asking again does nothing.
    windows.field->setAutoFocus(true);
    // Lets any queued focus request run before counting; a second request must not emit again.
    QCoreApplication::processEvents();
    EXPECT_EQ(focused.count(), 1);
}

TEST(FocusableTextField, ReleasingKeepsShowingTheBoundText) {
    TwoWindows windows;
    windows.field->setStringValue("kept");
    windows.field->setShouldFocus(true);
    windows.field->setAutoFocus(true);
    ASSERT_TRUE(waitUntil([&] { return windows.field->didFocus(); }));

    // The owner's one state turns false: both inputs follow it.
    windows.field->setAutoFocus(false);
    windows.field->setShouldFocus(false);
    ASSERT_TRUE(waitUntil([&] { return !windows.field->didFocus(); }));
    // Releasing clears the tool window's focus widget entirely rather than passing the focus on to
    // the other tool field.
    EXPECT_EQ(windows.tool.focusWidget(), nullptr);
    EXPECT_EQ(windows.field->text(), "kept");
    EXPECT_EQ(windows.field->stringValue(), "kept");
    EXPECT_EQ(windows.main.focusWidget(), windows.mainField);

    // Typing into the released field edits what it shows, so nothing hidden is replaced.
    QTest::keyClick(windows.field, Qt::Key_End);
    QTest::keyClicks(windows.field, "!");
    EXPECT_EQ(windows.field->stringValue(), "kept!");
}

TEST(FocusableTextField, ShowsTheBoundTextWhateverSetsIt) {
    QWidget window;
    auto* field = new FocusableTextField(&window);
    field->setStringValue("before showing");
    // The bound text shows even before the window is shown.
    EXPECT_EQ(field->text(), "before showing");
    window.show();
    field->setStringValue("from the owner");
    EXPECT_EQ(field->text(), "from the owner");
    QTest::keyClicks(field, "!");
    EXPECT_EQ(field->text(), "from the owner!");
    EXPECT_EQ(field->stringValue(), "from the owner!");
}

TEST(FocusableTextField, TypingWritesTheBindingBeforeReportingTheChange) {
    FocusableTextField field;
    std::vector<std::string> events;
    QObject::connect(&field, &FocusableTextField::stringValueChanged,
                     [&](const QString& v) { events.push_back("bound " + v.toStdString()); });
    QObject::connect(&field, &FocusableTextField::changed, [&](const QString& t) {
        events.push_back("changed " + t.toStdString() + " with bound " +
                         field.stringValue().toStdString());
    });
    QTest::keyClicks(&field, "ab");
    // For each keystroke the binding is written first, so a changed handler already reads the new
    // value.
    EXPECT_EQ(events, (std::vector<std::string>{"bound a", "changed a with bound a", "bound ab",
                                                "changed ab with bound ab"}));
}

TEST(FocusableTextField, ReturnCommitsAndIsConsumed_OtherKeysKeepTheirDefault) {
    QWidget window;
    auto* field = new FocusableTextField(&window);
    QSignalSpy commits(field, &FocusableTextField::committed);
    QSignalSpy returnPressed(field, &QLineEdit::returnPressed);
    QTest::keyClicks(field, "abc");
    QTest::keyClick(field, Qt::Key_Return);
    // The keypad Enter commits too, giving 2 commits for the two keys.
    QTest::keyClick(field, Qt::Key_Enter);
    EXPECT_EQ(commits.count(), 2);
    // returnPressed never fires, so the field does not pass these keys on to QLineEdit.
    EXPECT_EQ(returnPressed.count(), 0);
    QTest::keyClick(field, Qt::Key_Left);
    QTest::keyClick(field, Qt::Key_Backspace);
    // Left then Backspace removes the b, so abc becomes ac and ordinary editing keys still work.
    EXPECT_EQ(field->text(), "ac");
}

// Draws a focused line-edit panel as the style would.
QImage focusedPanel(QStyle& style) {
    QLineEdit edit;
    edit.resize(80, 24);
    QStyleOptionFrame option;
    option.initFrom(&edit);
    option.rect = QRect(0, 0, 80, 24);
    option.lineWidth = style.pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &edit);
    // Focus is set in the option directly, since the edit is never shown or focused.
    option.state |= QStyle::State_HasFocus | QStyle::State_Enabled | QStyle::State_Active;
    QImage image(80, 24, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    style.drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, &edit);
    return image;
}

QImage unfocusedPanel(QStyle& style) {
    QLineEdit edit;
    QStyleOptionFrame option;
    option.initFrom(&edit);
    option.rect = QRect(0, 0, 80, 24);
    option.lineWidth = style.pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &edit);
    // Clears any focus flag that initFrom copied, so only the state set below applies.
    option.state &= ~QStyle::State_HasFocus;
    option.state |= QStyle::State_Enabled | QStyle::State_Active;
    QImage image(80, 24, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    style.drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, &edit);
    return image;
}

TEST(FocusRingFreeStyle, TextFieldsDrawNoFocusRing) {
    FocusRingFreeStyle style(QStringLiteral("Fusion"));
    auto plain = std::unique_ptr<QStyle>(QStyleFactory::create(QStringLiteral("Fusion")));
    ASSERT_TRUE(plain);
    // The plain style does draw a ring; ours draws the field as if it had no focus.
    ASSERT_NE(focusedPanel(*plain), unfocusedPanel(*plain));
    EXPECT_EQ(focusedPanel(style), unfocusedPanel(style));
}

TEST(FocusRingFreeStyle, InstallsOnceOverTheApplicationStyle) {
    FocusRingFreeStyle::install();
    QStyle* installed = QApplication::style();
    EXPECT_TRUE(qobject_cast<FocusRingFreeStyle*>(installed));
    FocusRingFreeStyle::install();
    // A second install leaves the application style object unchanged.
    EXPECT_EQ(QApplication::style(), installed);
}

TEST(MetroTextFieldStyle, DrawsBackgroundAndOutline) {
    ThemeSwitch::instance().setAppearance(Appearance::light);
    QLineEdit field;
    MetroTextFieldStyle::apply(field);
    field.resize(100, 28);
    // Text margins of 8 across and 4 down; the frame is off because the style draws its own
    // outline.
    EXPECT_EQ(field.textMargins(), QMargins(8, 4, 8, 4));
    EXPECT_FALSE(field.hasFrame());
    QImage image(100, 28, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    field.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    // The middle of the top row is the outline, a point well inside is the background, and the
    // corner pixel stays transparent.
    EXPECT_EQ(image.pixelColor(50, 0), palette::StrokeColor.resolve(Appearance::light));
    EXPECT_EQ(image.pixelColor(90, 14), palette::BackgroundColor.resolve(Appearance::light));
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0) << "rounded corner";
}

}  // namespace
}  // namespace orvane
