#include "ui/QtDialogs.h"

#include <filesystem>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStringList>
#include <QWindow>

#include "platform/Localization.h"
#include "platform/StandardPaths.h"
#include "ui/FocusRing.h"
#include "ui/WindowStacking.h"

namespace orvane {

namespace {

QString qt(const std::string& text) {
    return QString::fromStdString(text);
}

QStringList nameFilters(const std::vector<std::string>& fileTypes) {
    if (fileTypes.empty()) {
        return {};
    }
    QStringList patterns;
    for (const auto& type : fileTypes) {
        patterns << "*." + qt(type);
    }
    return {patterns.join(' ')};
}

// Title, confirm button, message, start folder and allowed types of both panels. The widget
// dialog is used so that the message has a place to show.
void setUpPanel(QFileDialog& dialog, const std::string& title, const std::string& prompt,
                const std::string& message, const std::string& directory,
                const std::vector<std::string>& fileTypes) {
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setWindowTitle(qt(title));
    if (!prompt.empty()) {
        dialog.setLabelText(QFileDialog::Accept, qt(prompt));
    }
    if (!message.empty()) {
        if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
            auto* label = new QLabel(qt(message), &dialog);
            label->setWordWrap(true);
            grid->addWidget(label, grid->rowCount(), 0, 1, grid->columnCount());
        }
    }
    if (!directory.empty()) {
        dialog.setDirectory(qt(directory));
    }
    if (!fileTypes.empty()) {
        dialog.setNameFilters(nameFilters(fileTypes));
    }
}

// Where the save panel starts: the folder asked for, else the user's downloads folder, else the
// home folder. The toolkit would start in the program's working folder instead.
QString saveStartFolder(const std::string& asked) {
    for (const std::filesystem::path& folder :
         {std::filesystem::path(asked), platform::downloadsDirectory(),
          platform::homeDirectory()}) {
        const QString path = QFile::decodeName(folder.c_str());
        if (!path.isEmpty() && QFileInfo(path).isDir()) {
            return path;
        }
    }
    return QDir::homePath();
}

// A message box that Escape and its close button always close: with the cancel button when it
// has one (setEscapeButton), otherwise without any button, so that the answer is none. A plain
// message box ignores both when none of its buttons has a cancelling role, and answers with
// its only button when it has one.
class AlertBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        // The application's quit key works here too, though the alert blocks the windows that
        // hold it: quitting answers the alert as closed.
        if (QKeySequence(event->keyCombination()) == QKeySequence(Qt::CTRL | Qt::Key_Q)) {
            QCoreApplication::quit();
            return;
        }
        if (!escapeButton() && event->matches(QKeySequence::Cancel)) {
            reject();
            return;
        }
        QMessageBox::keyPressEvent(event);
    }
    void closeEvent(QCloseEvent* event) override {
        if (!escapeButton()) {
            QDialog::closeEvent(event);
            return;
        }
        // Answered through the cancel button itself, so that the answer is known when the box
        // reports it has finished (the message box would name the button only afterwards).
        if (isVisible()) {
            escapeButton()->click();
        }
        event->accept();
    }
};

// Ends the dialogs as the application's Quit event arrives, before the application closes its
// windows: an answer that closing the alert gives must not open the next panel inside the quit.
class QuitWatch : public QObject {
public:
    explicit QuitWatch(platform::Dialogs& dialogs) : m_dialogs(dialogs) {
        if (QCoreApplication* application = QCoreApplication::instance()) {
            application->installEventFilter(this);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Quit && watched == QCoreApplication::instance() &&
            !m_dialogs.quitting()) {
            m_dialogs.endForQuit();
        }
        return false;
    }

private:
    platform::Dialogs& m_dialogs;
};

}  // namespace

QtDialogs::QtDialogs() : m_quitWatch(std::make_unique<QuitWatch>(*this)) {}

QtDialogs::~QtDialogs() = default;

void QtDialogs::closeShownDialogs() {
    // Copied: closing a panel ends its loop only once control returns there.
    const auto panels = m_panels;
    for (const auto& panel : panels) {
        if (panel) {
            panel->reject();
        }
    }
    if (m_alert) {
        m_alert->close();
    }
}

bool QtDialogs::runPanel(QDialog& panel) {
    m_panels.emplace_back(&panel);
    const Hold held(*this);
    const bool accepted = panel.exec() == QDialog::Accepted;
    std::erase_if(m_panels, [&panel](const QPointer<QDialog>& open) {
        return open.isNull() || open == &panel;
    });
    return accepted;
}

void QtDialogs::presentAlert(const platform::AlertRequest& request, platform::AlertAnswered done) {
    auto* box = new AlertBox;
    box->setWindowModality(Qt::ApplicationModal);
    // The title bar names the program, also where the platform would leave an empty one.
    box->setWindowTitle(QGuiApplication::applicationDisplayName());
    box->setText(qt(request.title));
    box->setInformativeText(qt(request.message));
    // What an alert names (an address nothing could open, a file's path) is there to be copied,
    // also from the keyboard: Tab reaches the texts (a label selectable by keys alone takes the
    // focus only from a click).
    for (const char* name : {"qt_msgbox_label", "qt_msgbox_informativelabel"}) {
        if (auto* label = box->findChild<QLabel*>(QLatin1String(name))) {
            label->setTextInteractionFlags(Qt::TextSelectableByMouse |
                                           Qt::TextSelectableByKeyboard);
            label->setFocusPolicy(Qt::StrongFocus);
        }
    }
    const QIcon appIcon = QApplication::windowIcon();
    if (request.icon == platform::AlertIcon::warning || appIcon.isNull()) {
        box->setIcon(request.icon == platform::AlertIcon::warning ? QMessageBox::Warning
                                                                  : QMessageBox::Information);
    } else {
        box->setIconPixmap(appIcon.pixmap(QSize(64, 64), box->devicePixelRatioF()));
    }

    std::vector<QAbstractButton*> buttons;
    const auto titles =
        request.buttons.value_or(std::vector<std::string>{platform::localized("Global.OK")});
    for (const auto& title : titles) {
        // One role for all keeps the buttons in the caller's order.
        buttons.push_back(box->addButton(qt(title), QMessageBox::ActionRole));
    }
    // The toolkit's own button, added here so that it is there to strip of its icon.
    QAbstractButton* toolkitButton = buttons.empty() ? box->addButton(QMessageBox::Ok) : nullptr;
    for (QAbstractButton* button : box->buttons()) {
        // Some styles put stock pictures on dialog buttons; an alert's buttons are words alone.
        button->setIcon(QIcon());
        // The style marks the focused button only faintly.
        FocusRingOverlay::attach(*button);
    }
    // The first button has the focus, also the toolkit's own: the texts, which take the focus
    // too, come before the buttons.
    box->setDefaultButton(
        static_cast<QPushButton*>(buttons.empty() ? toolkitButton : buttons.front()));
    if (request.cancelButton && *request.cancelButton < buttons.size()) {
        box->setEscapeButton(buttons[*request.cancelButton]);
    }

    QCheckBox* suppression = nullptr;
    if (request.suppressionTitle) {
        suppression = new QCheckBox(qt(*request.suppressionTitle), box);
        suppression->setChecked(request.suppressionState.value_or(false));
        box->setCheckBox(suppression);
    }

    QObject::connect(box, &QDialog::finished, box,
                     [box, buttons, toolkitButton, suppression, done = std::move(done)](int) {
                         platform::AlertAnswer answer;
                         const QAbstractButton* clicked = box->clickedButton();
                         if (toolkitButton != nullptr && clicked == toolkitButton) {
                             answer.button = 1;  // the toolkit's own single button stands first
                         }
                         for (std::size_t i = 0; i < buttons.size() && i < 3; ++i) {
                             if (clicked != nullptr && clicked == buttons[i]) {
                                 answer.button = static_cast<int>(i) + 1;
                             }
                         }
                         answer.suppressed = suppression != nullptr && suppression->isChecked();
                         box->deleteLater();
                         done(answer);
                     });
    placeOverConcernedWindow(*box, askingWindow());
    m_alert = box;
    box->show();
}

void QtDialogs::withdrawAlert() {
    if (m_alert) {
        // Its answer is no longer heeded; closing it reports one all the same.
        m_alert->close();
    }
}

platform::SavePanelAnswer QtDialogs::runSavePanel(const platform::SavePanelRequest& request) {
    if (quitting()) {
        return {};
    }
    QFileDialog dialog;
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    setUpPanel(dialog, request.title, request.prompt, request.message, {}, request.fileTypes);
    dialog.setDirectory(saveStartFolder(request.directory));
    if (!request.fileTypes.empty()) {
        dialog.setDefaultSuffix(qt(request.fileTypes.front()));
    }
    placeOverConcernedWindow(dialog, askingWindow());
    platform::SavePanelAnswer answer;
    answer.cancelled = !runPanel(dialog);
    const auto files = dialog.selectedFiles();
    if (!files.isEmpty()) {
        answer.path = files.front().toStdString();
    }
    return answer;
}

platform::OpenPanelAnswer QtDialogs::runOpenPanel(const platform::OpenPanelRequest& request) {
    if (quitting()) {
        return {};
    }
    QFileDialog dialog;
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    setUpPanel(dialog, request.title, request.prompt, request.message, request.directory,
               request.fileTypes);
    if (request.canChooseDirectories && !request.canChooseFiles) {
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly, true);
    } else {
        dialog.setFileMode(request.allowsMultipleSelection ? QFileDialog::ExistingFiles
                                                           : QFileDialog::ExistingFile);
    }
    dialog.setOption(QFileDialog::ReadOnly, !request.canCreateDirectories);

    placeOverConcernedWindow(dialog, askingWindow());
    platform::OpenPanelAnswer answer;
    answer.cancelled = !runPanel(dialog);
    if (!answer.cancelled) {
        for (const auto& file : dialog.selectedFiles()) {
            answer.paths.push_back(file.toStdString());
        }
    }
    return answer;
}

platform::WindowPlacement QtDialogs::placeWindowAtRightEdge(QWindow* window, double top,
                                                            bool useDefaultTop) {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return {};  // nothing to place against
    }
    const double width = window != nullptr ? window->frameGeometry().width() : 0;
    const auto frame =
        platform::rightEdgeFrame(screen->availableGeometry(), width, top, useDefaultTop);
    if (window != nullptr) {
        window->raise();
        window->setFramePosition(
            QPoint(static_cast<int>(frame.placement.left), static_cast<int>(frame.top)));
    }
    return frame.placement;
}

platform::WindowLevel QtDialogs::keyWindowLevel() {
    const QWindow* focused = QGuiApplication::focusWindow();
    return focused != nullptr && focused->flags().testFlag(Qt::WindowStaysOnTopHint)
               ? platform::WindowLevel::floating
               : platform::WindowLevel::normal;
}

void QtDialogs::setKeyWindowLevel(platform::WindowLevel level) {
    QWindow* focused = QGuiApplication::focusWindow();
    if (focused == nullptr) {
        return;
    }
    const bool floating = level == platform::WindowLevel::floating;
    // Changing the flags re-creates the native window on some platforms: only when it differs.
    if (focused->flags().testFlag(Qt::WindowStaysOnTopHint) != floating) {
        focused->setFlag(Qt::WindowStaysOnTopHint, floating);
    }
}

}  // namespace orvane
