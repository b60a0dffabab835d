/*
 * Drives the Qt implementation of the program's dialogs against a live application, inspecting the
 * message boxes and file panels it puts up. Window placement and key-window level are checked
 * first. The tests then cover alert answers, icons, keyboard use, text selection and outline
 * contrast, and which window an alert or panel is transient for. Last come the alert queue: one
 * box at a time, duplicates merged, and a size limit. It also covers alerts dropped when their
 * windows close, the save panel's starting folder, and quitting with alerts and a panel still
 * queued. Each test closes whatever it opened and calls settleAlerts, so no modal widget is left
 * over for the next one.
 */
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QProxyStyle>
#include <QRadioButton>
#include <QScreen>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include "support/Contrast.h"
#include "support/FocusRingPixels.h"
#include "support/ScopedEnvironment.h"
#include "ui/FocusRingFreeStyle.h"
#include "ui/Palette.h"
#include "ui/QtDialogs.h"
#include "ui/ThemeSwitch.h"
#include "ui/WindowStacking.h"

namespace orvane {
namespace {

using platform::WindowLevel;

// Runs the event loop until the condition holds. The bound only keeps a broken test from hanging.
bool waitFor(const std::function<bool()>& condition) {
    // qWaitFor returns false once the bound passes, and the callers turn that into a failed
    // assertion.
    return QTest::qWaitFor(condition, 20000);
}

// The available area leaves out the desktop's own panels, and all expected placements are measured
// against it.
QRect available() {
    return QGuiApplication::primaryScreen()->availableGeometry();
}

TEST(QtDialogs, PlacesTheWindowAtTheRightEdgeOfThePrimaryScreen) {
    ASSERT_NE(QGuiApplication::primaryScreen(), nullptr);
    QWindow window;
    window.resize(400, 300);
    window.show();
    // The frame size is read only once the window is exposed, so the decorations are counted in
    // frameWidth.
    ASSERT_TRUE(waitFor([&] { return window.isExposed(); }));
    const int frameWidth = window.frameGeometry().width();

    QtDialogs dialogs;
    // With 0 and true, the frame is expected at the available area's top. The later call with 40
    // and false expects the frame's y to be 40. The expected left is the area's width minus the
    // frame width: 1920 wide and a 410 frame give 1510.
    const auto placement = dialogs.placeWindowAtRightEdge(&window, 0, true);
    EXPECT_EQ(placement.screenWidth, available().width());
    EXPECT_EQ(placement.screenHeight, available().height());
    EXPECT_EQ(placement.left, available().width() - frameWidth);
    // The move goes through the window system, so the position is polled rather than read once.
    EXPECT_TRUE(waitFor([&] {
        return window.framePosition() ==
               QPoint(available().width() - frameWidth, available().top());
    }));

    dialogs.placeWindowAtRightEdge(&window, 40, false);
    EXPECT_TRUE(waitFor([&] { return window.framePosition().y() == 40; }));
}

// With no window there is no frame to subtract, so left equals the full available width.
TEST(QtDialogs, WithoutAWindowAnswersTheScreenAndMovesNothing) {
    QtDialogs dialogs;
    const auto placement = dialogs.placeWindowAtRightEdge(nullptr, 0, true);
    EXPECT_EQ(placement.screenWidth, available().width());
    EXPECT_EQ(placement.left, available().width());
}

TEST(QtDialogs, KeyWindowLevelFollowsTheFocusedWindow) {
    QtDialogs dialogs;
    QWindow window;
    // The stays-on-top hint is what keyWindowLevel is expected to report as floating once this
    // window has the focus.
    window.setFlag(Qt::WindowStaysOnTopHint, true);
    window.resize(200, 100);
    window.show();
    window.requestActivate();
    // A second tells whether the display platform gives windows the focus at all.
    if (!QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == &window; }, 1000)) {
        GTEST_SKIP() << "this display platform gives no window the focus";
    }
    EXPECT_EQ(dialogs.keyWindowLevel(), WindowLevel::floating);
    dialogs.setKeyWindowLevel(WindowLevel::normal);
    EXPECT_EQ(dialogs.keyWindowLevel(), WindowLevel::normal);
    dialogs.setKeyWindowLevel(WindowLevel::floating);
    // Placing the window through this call must leave the floating level set just before.
    dialogs.placeWindowKeepingKeyLevel(&window, 0, true);
    EXPECT_EQ(dialogs.keyWindowLevel(), WindowLevel::floating);
}

// The alert under test is found as the active modal widget. The result is null when no modal is up
// or when the modal is not a message box.
QMessageBox* shownAlert() {
    return qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
}

// Counts visible message boxes among the top-level widgets, to prove that only one alert is up at
// a time.
int visibleAlerts() {
    int count = 0;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMessageBox*>(widget) != nullptr && widget->isVisible()) {
            ++count;
        }
    }
    return count;
}

// Lets the alert that is closing hand over to the next one.
void settleAlerts() {
    QCoreApplication::processEvents();
    // Deletions asked for with deleteLater are sent explicitly, so the closed box is gone before
    // the next check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The cancel index is zero-based and the answer one-based: a cancel at 1 answers 2 and a cancel at
// 2 answers 3. A cancel at 3 among four buttons answers nothing. An empty button list, unlike no
// list, stands for the toolkit's own button.
TEST(QtDialogs, EscapeAndTheCloseButtonAnswerWithTheCancelButtonOrNothing) {
    const auto escape = [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); };
    const auto closeButton = [](QMessageBox& box) { box.close(); };
    using Buttons = std::optional<std::vector<std::string>>;
    struct Case {
        const char* name;
        Buttons buttons;
        std::optional<std::size_t> cancel;
        std::function<void(QMessageBox&)> act;
        std::optional<int> answer;
    };
    const std::vector<Case> cases{
        {"Escape: cancel second", Buttons{{"Open Settings", "Cancel"}}, 1, escape, 2},
        {"Escape: cancel third", Buttons{{"Open Settings", "Get it", "Cancel"}}, 2, escape, 3},
        {"Escape: cancel fourth", Buttons{{"Save", "Settings", "Get it", "Cancel"}}, 3, escape,
         std::nullopt},
        {"Escape: no cancel button", Buttons{{"Yes", "No"}}, std::nullopt, escape, std::nullopt},
        {"Escape: only the OK button", std::nullopt, std::nullopt, escape, std::nullopt},
        {"Escape: the toolkit's button", Buttons(std::in_place), std::nullopt, escape,
         std::nullopt},
        {"close: cancel second", Buttons{{"Open", "Later"}}, 1, closeButton, 2},
        {"close: no cancel button", Buttons{{"Yes", "No"}}, std::nullopt, closeButton,
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QtDialogs dialogs;
        platform::AlertRequest request;
        request.title = "Title";
        request.message = "Message";
        request.buttons = c.buttons;
        request.cancelButton = c.cancel;
        request.suppressionTitle = "Do not ask again";
        request.suppressionState = true;
        std::optional<platform::AlertAnswer> answer;
        // runAlert returns with the box already up; the answer comes only through the callback
        // when the box is left.
        dialogs.runAlert(request, [&](const platform::AlertAnswer& a) { answer = a; });
        QMessageBox* box = shownAlert();
        ASSERT_NE(box, nullptr);
        c.act(*box);
        // The answer must already be there once act returns, without waiting on the event loop.
        ASSERT_TRUE(answer.has_value());
        EXPECT_FALSE(box->isVisible());
        EXPECT_EQ(answer->button, c.answer);
        // The box keeps its state whichever way the alert was left.
        EXPECT_TRUE(answer->suppressed);
        settleAlerts();
        // alertShown turns false only after the closing box has been settled.
        EXPECT_FALSE(dialogs.alertShown());
    }
}

TEST(QtDialogs, TheAlertsTextsCanBeSelected) {
    QtDialogs dialogs;
    dialogs.showAlert("Nothing could open this address", "https://example.test/help");
    QMessageBox* box = shownAlert();
    ASSERT_NE(box, nullptr);
    // Both mouse and keyboard selection are required, not just one of them.
    const auto selectable = Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard;
    int labels = 0;
    for (const QLabel* label : box->findChildren<QLabel*>()) {
        if (label->text() == "Nothing could open this address" ||
            label->text() == "https://example.test/help") {
            ++labels;
            EXPECT_EQ(label->textInteractionFlags() & selectable, selectable)
                << label->text().toStdString();
        }
    }
    // Exactly two labels must match: the title and the message, each selectable.
    EXPECT_EQ(labels, 2);
    // Clicking the only button closes the alert, so no modal is left over for the next test.
    box->buttons().front()->click();
    settleAlerts();
}

TEST(QtDialogs, EscapeClosesTheErrorAlert) {
    QtDialogs dialogs;
    dialogs.showAlert("Title", "Message");
    // The box is waited for here rather than read at once, before Escape is sent to it.
    ASSERT_TRUE(waitFor([] { return shownAlert() != nullptr; }));
    QTest::keyClick(shownAlert(), Qt::Key_Escape);
    settleAlerts();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_FALSE(dialogs.alertShown());
}

// Thousands of alerts asked for at once (as a service reply or a page can): one message box is
// up at a time, none runs an event loop of its own, and each answer comes in turn.
TEST(QtDialogs, ThousandsOfAlertsShowOneAtATimeWithoutNestedLoops) {
    QtDialogs dialogs;
    const int baseLevel = QThread::currentThread()->loopLevel();
    int answered = 0;
    int clicked = 0;
    int deepestLoop = baseLevel;
    // i % 100 makes 100 distinct titles, each asked 30 times over the 3000 requests.
    for (int i = 0; i < 3000; ++i) {
        platform::AlertRequest request;
        request.title = "Alert " + std::to_string(i % 100);  // many the same
        dialogs.runAlert(request, [&](const platform::AlertAnswer& answer) {
            // The OK button, or closed without one for an alert the full queue did not take.
            clicked += answer.button == 1 ? 1 : 0;
            deepestLoop = std::max(deepestLoop, QThread::currentThread()->loopLevel());
            ++answered;
        });
    }
    // The queue stops at its limit; further requests that match no waiting alert are answered at
    // once, without the OK button.
    EXPECT_EQ(dialogs.waitingAlerts(), platform::Dialogs::kMaxWaitingAlerts);
    int shown = 0;
    // The loop ends when no modal box is left; each turn clicks OK and settles before the next box
    // is looked for.
    while (QMessageBox* box = shownAlert()) {
        EXPECT_EQ(visibleAlerts(), 1);
        ++shown;
        box->buttons().front()->click();
        settleAlerts();
        // The bound stops the loop if boxes keep coming instead of running out.
        ASSERT_LE(shown, 100);
    }
    // With a limit of 10, this would be 11 boxes and 1 + 10 × 30 = 301 OK answers, and the other
    // 2699 callers would be answered without OK.
    EXPECT_EQ(shown, static_cast<int>(platform::Dialogs::kMaxWaitingAlerts) + 1);
    // Every caller is answered once. The first alert was asked once before it came up; each of
    // the waiting ones was asked 30 times and shown once for all of them.
    EXPECT_EQ(answered, 3000);
    EXPECT_EQ(clicked, 1 + static_cast<int>(platform::Dialogs::kMaxWaitingAlerts) * 30);
    // No callback ran inside a nested event loop, because the loop level never rose above the
    // test's own.
    EXPECT_EQ(deepestLoop, baseLevel);
    EXPECT_EQ(visibleAlerts(), 0);
}

// Asks styles for stock pictures on dialog buttons, as some desktop themes do.
class ButtonIconStyle final : public QProxyStyle {
public:
    // Reporting 1 for this hint makes button boxes put stock icons on standard buttons. The test
    // then checks that the alerts show no such icons.
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override {
        if (hint == SH_DialogButtonBox_ButtonsHaveIcons) {
            return 1;
        }
        return QProxyStyle::styleHint(hint, option, widget, data);
    }
};

TEST(QtDialogs, FailuresShowTheWarningSignOthersTheApplicationIconNoButtonIcons) {
    const QString previousStyle = QApplication::style()->name();
    // QApplication owns the new style; the previous one is restored by name at the end.
    QApplication::setStyle(new ButtonIconStyle);
    QPixmap iconPixmap(32, 32);
    // A solid colour fill lets a single centre pixel tell whether the box shows the application's
    // icon.
    iconPixmap.fill(Qt::darkCyan);
    const QIcon previousIcon = QApplication::windowIcon();
    QApplication::setWindowIcon(QIcon(iconPixmap));

    struct Case {
        const char* name;
        std::function<void(QtDialogs&)> ask;
        QMessageBox::Icon icon;  // NoIcon: the application's picture
    };
    const std::vector<Case> cases{
        {"the error alert", [](QtDialogs& d) { d.showAlert("Failed", "It did not work"); },
         QMessageBox::Warning},
        {"a failure alert",
         [](QtDialogs& d) {
             platform::AlertRequest request;
             request.title = "Failed";
             request.icon = platform::AlertIcon::warning;
             d.runAlert(request);
         },
         QMessageBox::Warning},
        {"a question",
         [](QtDialogs& d) {
             platform::AlertRequest request;
             request.title = "Open the settings?";
             request.buttons = std::vector<std::string>{"Open Settings", "Cancel"};
             d.runAlert(request);
         },
         QMessageBox::NoIcon},
        {"a question with the default button",
         [](QtDialogs& d) {
             platform::AlertRequest request;
             request.title = "Done";
             d.runAlert(request);
         },
         QMessageBox::NoIcon},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QtDialogs dialogs;
        c.ask(dialogs);
        QMessageBox* box = shownAlert();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->icon(), c.icon);
        if (c.icon == QMessageBox::NoIcon) {
            // The pixel at 16,16 sits at the centre of the 32 by 32 icon and must carry its
            // colour.
            EXPECT_EQ(box->iconPixmap().toImage().pixelColor(16, 16), QColor(Qt::darkCyan));
        }
        ASSERT_FALSE(box->buttons().isEmpty());
        for (QAbstractButton* button : box->buttons()) {
            // Every button's icon must be empty, even though the style asks for icons.
            EXPECT_TRUE(button->icon().isNull()) << button->text().toStdString();
        }
        box->buttons().front()->click();
        settleAlerts();
    }
    QApplication::setWindowIcon(previousIcon);
    QApplication::setStyle(previousStyle);
}

// From the keyboard alone: the first button has the focus as the alert opens, Tab moves it to
// each button, which then shows the ring, and to each text, whose words can then be selected and
// copied.
TEST(QtDialogs, AlertsFromTheKeyboard_ButtonsShowTheRingTextsCanBeSelectedAndCopied) {
    struct Case {
        const char* name;
        std::function<void(QtDialogs&)> ask;
        int buttons;
    };
    const std::vector<Case> cases{
        {"the failed-open alert",
         [](QtDialogs& d) {
             d.showAlert("The address could not be opened", "https://example.test/help?id=7");
         },
         1},
        {"a question",
         [](QtDialogs& d) {
             platform::AlertRequest request;
             request.title = "Open the settings?";
             request.message = "/home/user/Slides/deck.pptx";
             request.buttons = std::vector<std::string>{"Open Settings", "Cancel"};
             request.cancelButton = 1;
             d.runAlert(request);
         },
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QtDialogs dialogs;
        c.ask(dialogs);
        QMessageBox* box = shownAlert();
        ASSERT_NE(box, nullptr);
        // Activating the box makes keyboard focus real, so Tab presses land on its widgets.
        QApplication::setActiveWindow(box);
        ASSERT_EQ(QApplication::focusWidget(), box->buttons().front());

        int buttons = 0;
        std::vector<QLabel*> texts;
        // Eight Tab presses go round the one or two buttons and the texts more than once. Buttons
        // are counted on each visit, which is why the check below is at least, not equal.
        for (int press = 0; press < 8; ++press) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* focused = QApplication::focusWidget();
            if (auto* button = qobject_cast<QAbstractButton*>(focused)) {
                ++buttons;
                // Focus from Tab must show the focus ring on every button it reaches.
                EXPECT_TRUE(test::showsTheRing(*button)) << button->text().toStdString();
            } else if (auto* label = qobject_cast<QLabel*>(focused)) {
                texts.push_back(label);
            }
        }
        EXPECT_GE(buttons, c.buttons);
        // The message's words, which name what could not be opened.
        QLabel* message = nullptr;
        for (QLabel* text : texts) {
            // Of the texts the Tab presses reached, the message is picked out by its prefix, not
            // by its place.
            if (text->text().startsWith("https://") || text->text().startsWith("/home/")) {
                message = text;
            }
        }
        ASSERT_NE(message, nullptr);
        message->setFocus(Qt::TabFocusReason);
        // Ctrl+A must select the whole message and Ctrl+C must copy exactly that to the clipboard.
        QTest::keyClick(message, Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(message->selectedText(), message->text());
        QTest::keyClick(message, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), message->text());
        // A click puts the ring away.
        QAbstractButton* first = box->buttons().front();
        // The ring is checked while the mouse is still held. The release then clicks the button
        // and closes the alert.
        QTest::mousePress(first, Qt::LeftButton);
        EXPECT_FALSE(test::showsTheRing(*first));
        QTest::mouseRelease(first, Qt::LeftButton);
        settleAlerts();
        EXPECT_FALSE(dialogs.alertShown());
    }
}

// The window an alert or a panel concerns: the active one; without one (the application is in
// the background), the one kept on top, whose level the dialog then takes too.
TEST(QtDialogs, AlertsAndPanelsAreTransientForTheWindowTheyConcern) {
    QWidget library;
    library.resize(300, 400);
    QWidget tool;
    tool.resize(200, 200);
    library.show();
    tool.show();

    struct Case {
        const char* name;
        QWidget* active;
        QWidget* pinned;
        QWidget* concerned;
    };
    const std::vector<Case> cases{
        {"the active window", &tool, nullptr, &tool},
        {"the active window while another is pinned", &tool, &library, &tool},
        {"none active: the pinned one", nullptr, &library, &library},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.pinned) {
            // Pinning keeps the window on top, which is what makes it the concerned window when
            // none is active.
            setWindowFloating(*c.pinned, true);
        }
        // Passing null leaves no active window, as when the application is in the background.
        QApplication::setActiveWindow(c.active);
        ASSERT_EQ(concernedWindow(), c.concerned);

        QtDialogs dialogs;
        dialogs.showAlert("Failed", "It did not work");
        QMessageBox* box = shownAlert();
        ASSERT_NE(box, nullptr);
        ASSERT_NE(box->windowHandle(), nullptr);
        EXPECT_EQ(box->windowHandle()->transientParent(), c.concerned->windowHandle());
        EXPECT_EQ(box->windowType(), Qt::Dialog);
        // The box floats whenever some window is pinned, even when the active window, not the
        // pinned one, is the concerned window.
        EXPECT_EQ(box->windowFlags().testFlag(Qt::WindowStaysOnTopHint), c.pinned != nullptr);
        box->buttons().front()->click();
        settleAlerts();

        QApplication::setActiveWindow(c.active);
        QWindow* panelParent = nullptr;
        bool panelFloats = false;
        // runOpenPanel returns only when the panel closes, so the inspection is queued to run
        // inside the panel's loop once the panel is up.
        QTimer::singleShot(0, [&] {
            if (auto* panel = QApplication::activeModalWidget()) {
                panelParent = panel->windowHandle()->transientParent();
                panelFloats = panel->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
                panel->close();
            }
        });
        // Closing the panel without a choice must come back as cancelled.
        EXPECT_TRUE(dialogs.runOpenPanel({}).cancelled);
        EXPECT_EQ(panelParent, c.concerned->windowHandle());
        EXPECT_EQ(panelFloats, c.pinned != nullptr);

        if (c.pinned) {
            // Unpinning here means each case starts with no window pinned.
            setWindowFloating(*c.pinned, false);
        }
    }
}

// An alert asked from an object inside a window (a tool's view model, which the tool's page holds)
// is transient for that window, not for the active one.
TEST(QtDialogs, AnAlertAskedFromInsideAWindowIsTransientForThatWindow) {
    QWidget library;
    library.resize(300, 400);
    QWidget tool;
    tool.resize(200, 200);
    // The page is a child of the tool window and the model a child of the page, so each owner
    // leads up to the tool.
    auto* page = new QWidget(&tool);
    auto* model = new QObject(page);
    library.show();
    tool.show();
    QApplication::setActiveWindow(&library);
    ASSERT_EQ(concernedWindow(), &library);

    const std::vector<std::pair<const char*, QObject*>> owners{
        {"the window", &tool}, {"a widget in it", page}, {"an object in it", model}};
    for (const auto& [name, owner] : owners) {
        SCOPED_TRACE(name);
        QtDialogs dialogs;
        {
            // The asking object holds only for this scope, and the alert is shown inside it. The
            // library is the active window, so the parent can only come from the owner.
            const platform::Dialogs::AskedFrom asking(dialogs, owner);
            dialogs.showAlert("Failed", "It did not work");
        }
        QMessageBox* box = shownAlert();
        ASSERT_NE(box, nullptr);
        ASSERT_NE(box->windowHandle(), nullptr);
        EXPECT_EQ(box->windowHandle()->transientParent(), tool.windowHandle());
        box->buttons().front()->click();
        settleAlerts();
    }
}

// How far the outline of each unticked check box and radio button of a dialog stands out from
// the dialog's window, on the pixels drawn: from just outside each side of its indicator inwards,
// the strongest contrast met. Returns how many it measured.
int expectOutlinesStandOut(QWidget& dialog) {
    // The grab gives the pixels as drawn, and each sample is compared with the palette's window
    // colour.
    const QImage image = dialog.grab().toImage();
    const QColor window = dialog.palette().color(QPalette::Window);
    int measured = 0;
    for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>()) {
        const bool box = qobject_cast<QCheckBox*>(button) != nullptr;
        // Only visible check boxes and radio buttons are measured.
        if ((!box && !qobject_cast<QRadioButton*>(button)) || !button->isVisible()) {
            continue;
        }
        SCOPED_TRACE(button->text().toStdString());
        // Ticked indicators fill in, so the measurement holds only for unticked ones.
        EXPECT_FALSE(button->isChecked());
        QStyleOptionButton option;
        option.initFrom(button);
        const QRect indicator = button->style()
                                    ->subElementRect(box ? QStyle::SE_CheckBoxIndicator
                                                         : QStyle::SE_RadioButtonIndicator,
                                                     &option, button)
                                    .translated(button->mapTo(&dialog, QPoint()));
        // Takes four pixels from the start point in the step's direction and keeps the highest
        // contrast. It starts at 1, the ratio of equal colours. With an indicator from x 10 to 25
        // and a centre at y 17, the leading side samples x 9 to 12 on row 17.
        const auto strongest = [&](QPoint from, QPoint step) {
            double most = 1;
            for (int i = 0; i < 4; ++i, from += step) {
                most = std::max(most, test::contrastRatio(image.pixelColor(from), window));
            }
            return most;
        };
        const QPoint centre = indicator.center();
        EXPECT_GE(strongest({indicator.left() - 1, centre.y()}, {1, 0}), 3.0) << "leading side";
        EXPECT_GE(strongest({indicator.right() + 1, centre.y()}, {-1, 0}), 3.0) << "trailing side";
        EXPECT_GE(strongest({centre.x(), indicator.top() - 1}, {0, 1}), 3.0) << "top";
        EXPECT_GE(strongest({centre.x(), indicator.bottom() + 1}, {0, -1}), 3.0) << "bottom";
        ++measured;
    }
    return measured;
}

TEST(QtDialogs, UntickedBoxesOfAlertsAndPanelsStandOutFromTheWindowInBothAppearances) {
    // The program's style, over the toolkit's own.
    FocusRingFreeStyle::install();
    for (const auto appearance : {Appearance::light, Appearance::dark}) {
        SCOPED_TRACE(appearance == Appearance::dark ? "dark" : "light");
        ThemeSwitch::instance().setAppearance(appearance);
        QtDialogs dialogs;

        platform::AlertRequest request;
        request.title = "Save to This Computer";
        request.message = "The file is saved in your Downloads folder.";
        request.buttons = std::vector<std::string>{"Save", "Cancel"};
        request.cancelButton = 1;
        request.suppressionTitle = "Save without asking next time";
        request.suppressionState = false;
        dialogs.runAlert(request, [](const platform::AlertAnswer&) {});
        QMessageBox* alert = shownAlert();
        ASSERT_NE(alert, nullptr);
        // The alert must use the program's background colour for the current appearance, not the
        // toolkit's.
        EXPECT_EQ(alert->palette().color(QPalette::Window),
                  palette::BackgroundColor.resolve(appearance));
        // The suppression check box is the alert's only box, so exactly one is measured.
        EXPECT_EQ(expectOutlinesStandOut(*alert), 1);
        alert->close();
        settleAlerts();

        // The panels are the toolkit's widget dialogs, drawn by the same style: whatever boxes
        // they show.
        for (const bool save : {false, true}) {
            SCOPED_TRACE(save ? "save panel" : "open panel");
            // The panel runs its own loop, so the check is queued to run once it is up. Its count
            // of measured boxes is not checked.
            QTimer::singleShot(0, [] {
                if (auto* panel = QApplication::activeModalWidget()) {
                    expectOutlinesStandOut(*panel);
                    panel->close();
                }
            });
            if (save) {
                EXPECT_TRUE(dialogs.runSavePanel({}).cancelled);
            } else {
                EXPECT_TRUE(dialogs.runOpenPanel({}).cancelled);
            }
        }
    }
    // Light is set back so later tests start in the same appearance.
    ThemeSwitch::instance().setAppearance(Appearance::light);
}

// An alert that only windows now closed asked for goes with them: shown, it is taken down, and
// waiting, it never comes up; both answer as cancelled. An alert that an open window asked for
// too, and one no page asked for, stay.
TEST(QtDialogs, AnAlertGoesWhenEveryWindowThatAskedForItHasClosed) {
    QWidget closing;
    QWidget staying;
    closing.resize(200, 200);
    staying.resize(200, 200);
    closing.show();
    staying.show();
    ASSERT_TRUE(waitFor([&] { return closing.isVisible() && staying.isVisible(); }));

    QtDialogs dialogs;
    std::vector<std::pair<std::string, std::optional<int>>> answers;
    const auto ask = [&](QWidget* window, const std::string& title) {
        platform::AlertRequest request;
        request.title = title;
        request.buttons = std::vector<std::string>{"Insert", "Cancel"};
        request.cancelButton = 1;
        // The request is recorded against the window, or against none when it is null, for the
        // span of this call.
        const platform::Dialogs::AskedFrom asking(dialogs, window);
        dialogs.runAlert(request, [&answers, title](const platform::AlertAnswer& answer) {
            answers.emplace_back(title, answer.button);
        });
    };
    ask(&closing, "shown, of the closing window");
    ask(&staying, "of the open window");
    ask(&closing, "waiting, of the closing window");
    ask(&closing, "of both windows");
    ask(&staying, "of both windows");
    ask(nullptr, "of no window");
    ASSERT_NE(shownAlert(), nullptr);
    // The first request comes up at once and the rest wait behind it, in the order asked.
    ASSERT_EQ(shownAlert()->text(), "shown, of the closing window");

    closing.close();
    // Closing the window answers its shown alert and its waiting one. The cancel index is 1, so
    // both answers are 2.
    ASSERT_TRUE(waitFor([&] { return answers.size() == 2; }));
    settleAlerts();
    const std::vector<std::pair<std::string, std::optional<int>>> cancelled{
        {"shown, of the closing window", 2}, {"waiting, of the closing window", 2}};
    EXPECT_EQ(answers, cancelled);
    // The next alert comes up in place of the closed one, so one box stays visible.
    EXPECT_EQ(visibleAlerts(), 1);
    ASSERT_NE(shownAlert(), nullptr);
    EXPECT_EQ(shownAlert()->text(), "of the open window");

    std::vector<std::string> shown;
    while (QMessageBox* box = shownAlert()) {
        shown.push_back(box->text().toStdString());
        box->buttons().front()->click();
        settleAlerts();
    }
    // The alert asked for by both windows stays, because one of them is still open.
    EXPECT_EQ(shown, (std::vector<std::string>{"of the open window", "of both windows",
                                               "of no window"}));
    EXPECT_EQ(answers.size(), 6u);
}

// The save panel starts where it was asked to; where that is not there, in the user's downloads
// folder, else in the home folder: never in the program's working folder.
TEST(QtDialogs, TheSavePanelStartsInTheDownloadsFolderElseTheHomeFolder) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // The canonical path resolves links, so it can be compared with the panel's resolved folder.
    const QString homePath = QFileInfo(home.path()).canonicalFilePath();
    // No user folders named: the downloads folder is ~/Downloads.
    test::ScopedEnvironment homeVariable("HOME", home.path().toLocal8Bit().constData());
    // A configuration folder that does not exist leaves no user-folder settings, so the downloads
    // folder falls back to Downloads under HOME.
    test::ScopedEnvironment config("XDG_CONFIG_HOME",
                                   home.filePath("config").toLocal8Bit().constData());
    // The working folder lies elsewhere.
    QTemporaryDir working;
    ASSERT_TRUE(working.isValid());
    const QString previousWorking = QDir::currentPath();
    // The working folder is moved away from HOME, so a start there would fail every case.
    ASSERT_TRUE(QDir::setCurrent(working.path()));
    ASSERT_TRUE(QDir(home.path()).mkpath("Asked"));

    struct Case {
        const char* name;
        std::string asked;
        bool downloadsThere;
        QString startsIn;
    };
    const std::vector<Case> cases{
        {"no Downloads, nothing asked", "", false, homePath},
        {"no Downloads, the asked folder missing", home.filePath("Gone").toStdString(), false,
         homePath},
        {"Downloads, nothing asked", "", true, homePath + "/Downloads"},
        {"Downloads, the asked folder missing", home.filePath("Gone").toStdString(), true,
         homePath + "/Downloads"},
        {"the asked folder there", home.filePath("Asked").toStdString(), true, homePath + "/Asked"},
    };
    QtDialogs dialogs;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.downloadsThere) {
            ASSERT_TRUE(QDir(home.path()).mkpath("Downloads"));
        } else {
            // Removing Downloads puts each case into its stated state, whatever the cases before
            // it left.
            QDir(home.filePath("Downloads")).removeRecursively();
        }
        QString startedIn;
        QTimer::singleShot(0, [&] {
            if (auto* panel = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                // The folder is read before reject, while the panel still shows it.
                startedIn = QFileInfo(panel->directory().absolutePath()).canonicalFilePath();
                panel->reject();
            }
        });
        platform::SavePanelRequest request;
        request.title = "Save the Deck";
        request.directory = c.asked;
        request.fileTypes = {"pptx"};
        EXPECT_TRUE(dialogs.runSavePanel(request).cancelled);
        EXPECT_EQ(startedIn.toStdString(), c.startsIn.toStdString());
    }
    // The working folder is restored for later tests; HOME and the configuration variable go back
    // when their scoped objects end.
    QDir::setCurrent(previousWorking);
}

// Quitting (the Quit command, which a quit signal also runs, or Ctrl+Q in the alert) while an
// alert is up, another waits and a panel waits behind both: nothing more comes up, both alerts
// are answered as closed, the panel as cancelled, and the application's loop ends at once.
TEST(QtDialogs, QuittingWithAnAlertUpOpensNothingThatWaitsBehindIt) {
    struct Case {
        const char* name;
        std::function<void(QWidget& alert)> quit;
    };
    const std::vector<Case> cases{
        {"the Quit command", [](QWidget&) { QCoreApplication::quit(); }},
        {"Ctrl+Q in the alert",
         [](QWidget& alert) { QTest::keyClick(&alert, Qt::Key_Q, Qt::ControlModifier); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QtDialogs dialogs;
        platform::AlertRequest save;
        save.title = "Save to This Computer";
        save.buttons = std::vector<std::string>{"Save", "Cancel"};
        save.cancelButton = 1;
        platform::AlertRequest noHost;
        noHost.title = "No presentation program can be used on this system";
        std::vector<std::optional<int>> answers;
        dialogs.runAlert(save,
                         [&](const platform::AlertAnswer& a) { answers.push_back(a.button); });
        dialogs.runAlert(noHost,
                         [&](const platform::AlertAnswer& a) { answers.push_back(a.button); });
        std::optional<bool> panelCancelled;
        // runInTurn queues the save panel behind both alerts, so it would open only after they
        // were answered.
        dialogs.runInTurn([&] {
            panelCancelled =
                dialogs.runSavePanel({"Choose Where to Save", "Save", "", "", {"pptx"}}).cancelled;
        });
        QMessageBox* alert = shownAlert();
        ASSERT_NE(alert, nullptr);

        // Should a panel come up, it is seen and closed.
        bool panelShown = false;
        QTimer watch;
        // The watch polls every 10 ms, so a panel that came up even briefly is seen.
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (auto* panel = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                panelShown = true;
                panel->reject();
            }
        });
        watch.start(10);
        QObject bound;
        // Timers tied to bound are dropped when it is destroyed at the end of the case, so they
        // cannot fire in a later case.
        QTimer::singleShot(0, &bound, [&c, alert] { c.quit(*alert); });
        // The exit code 99 marks the bound; a quit that ended the loop returns 0 instead.
        QTimer::singleShot(20000, &bound, [] { QCoreApplication::exit(99); });
        EXPECT_EQ(QApplication::exec(), 0);
        watch.stop();
        EXPECT_FALSE(panelShown);
        EXPECT_EQ(panelCancelled, std::optional<bool>(true));
        // The save alert answers 2, its cancel button, and the waiting alert answers nothing, as
        // both are closed.
        EXPECT_EQ(answers, (std::vector<std::optional<int>>{2, std::nullopt}));
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        // What the quit still queued ends a loop here, not a later one.
        QObject drain;
        QTimer::singleShot(0, &drain, [] { QCoreApplication::exit(0); });
        QApplication::exec();
    }
}

}  // namespace
}  // namespace orvane
