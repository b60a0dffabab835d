#include <optional>
#include <string>

#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include "bridge/BrowserWindowCommandConfig.h"
#include "bridge/NativeBase.h"
#include "bridge/NavigationPolicy.h"
#include "bridge/PageWindowGeometry.h"
#include "bridge/ScriptMessageTransport.h"
#include "bridge/UrlConfig.h"
#include "bridge/WindowConfig.h"
#include "host/AppleScriptBase.h"
#include "platform/Dispatch.h"
#include "platform/Log.h"
#include "platform/Services.h"
#include "ui/WindowStacking.h"
#include "webbridge/BridgeAnswers.h"
#include "webbridge/BrowserShell.h"
#include "webbridge/BrowserViewModel.h"
#include "webbridge/Native.h"

namespace orvane {

namespace {

constexpr const char* kLibrariesId = "libraries";

constexpr const char* kNotWebAddress =
    "failed to open url: only http and https addresses are opened.";
constexpr const char* kReservedWindowId =
    "failed to open url: the id names a window of the application.";
constexpr const char* kNotAFunction =
    "failed to add window command: the callback is not a function name.";
constexpr const char* kTooManyWindows = "failed to open url: too many browser windows are open.";
constexpr const char* kTooManyCommands =
    "failed to add window command: the window holds too many commands.";
constexpr const char* kNotFinite = "failed to set window: a value is not a finite number.";

// How many times the main screen's available area a page's window may take, and how far away it
// may go: enough for any arrangement of screens, far from what exhausts memory.
constexpr int kScreensPerPageWindow = 4;

// Pages measure from the top-left corner of the main screen; window positions are in the virtual
// desktop's coordinates.
QPoint screenOrigin() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().topLeft() : QPoint();
}

QSize largestPageWindow() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen nothing shows; the sizes of a common one keep the arithmetic sane.
    const QSize available = screen ? screen->availableGeometry().size() : QSize(1920, 1080);
    return available * kScreensPerPageWindow;
}

// JSON has no infinite number: a page writes one as a number beyond the range of doubles (1e999),
// and the params then do not decode.
bool holdsInfiniteNumber(const std::optional<std::string>& params) {
    if (!params) {
        return false;
    }
    const auto parsed = json::parse(*params, scriptmessage::kMaxBodyDepth);
    return !parsed && parsed.error() == json::ParseFailure::numberOutOfRange;
}

// A window that cannot be resized has its minimum and maximum size equal.
bool isResizable(const QWidget& window) {
    return window.minimumSize() != window.maximumSize();
}

void setResizable(QWidget& window, bool resizable) {
    if (resizable == isResizable(window)) {
        return;
    }
    if (resizable) {
        window.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    } else {
        window.setFixedSize(window.size());
    }
}

// The address as the page wrote it: a tool address is matched on its raw text.
std::string rawUrl(const BridgeCall& call, const UrlConfig& config) {
    if (const auto parsed = detail::parseParams(call.params.value_or(""))) {
        const auto found = parsed->find("url");
        if (found != parsed->end() && found->is_string()) {
            return found->get<std::string>();
        }
    }
    return config.url ? config.url->toString().toStdString() : std::string();
}

void open(const BridgeCall& call, const UrlConfig& config) {
    if (!config.id) {
        return;
    }
    const std::string id = *config.id;
    const std::string url = rawUrl(call, config);
    auto* shell = call.native->browserShell();
    // Decided now, so that the page hears of it: navigate() refuses the same.
    if (const auto refusal = shell ? shell->navigationRefusal(url, id) : std::nullopt) {
        if (*refusal == NavigationRefusal::reservedWindowId) {
            ORVANE_LOG_ERROR("browser.open: refuse page content for the window \"" + id + "\"");
            answerFailure(call, kReservedWindowId);
        } else {
            ORVANE_LOG_ERROR("browser.open: refuse an address that is not http or https");
            answerFailure(call, kNotWebAddress);
        }
        return;
    }
    if (id != kLibrariesId && !call.native->hasRoomForWebBrowser(id)) {
        ORVANE_LOG_ERROR("browser.open: refuse a new window, " +
                         std::to_string(Native::kMaxWebBrowsers) + " are open already");
        answerFailure(call, kTooManyWindows);
        return;
    }
    // The library's page is the root view model's: a table entry under its id would be an
    // invisible second page that takes over the main window's commands and title-bar flag.
    if (id != kLibrariesId) {
        auto& model = call.native->ensureWebBrowser(id);
        // A web address gets its window once the queued navigation runs: its place is taken
        // now, so that no other id takes it meanwhile. A tool's address gets no window here.
        if (shell && navigation::isWebAddress(QUrl(QString::fromStdString(url)))) {
            model.expectWindow();
        }
    }
    if (!shell) {
        answerDone(call);
        return;
    }
    // Answered once the navigation is over: a tool's readiness alert has been answered.
    platform::runOnMain([shell, url, id, reply = call.reply(), window = call.window] {
        const platform::Dialogs::AskedFrom asking(platform::dialogs(), window, reply.keeps());
        shell->navigate(url, id, [reply] { answerDone(reply); });
    });
}

void reload(const BridgeCall& call, const IdConfig& config) {
    answerDone(call);
    if (!config.id) {
        return;
    }
    // Queued behind the answer, which thus reaches a page that reloads itself before it goes.
    platform::runOnMain([native = QPointer<Native>(call.native), id = *config.id] {
        if (!native) {
            return;
        }
        if (id == kLibrariesId) {
            if (auto* shell = native->browserShell()) {
                shell->libraryBrowser().reload();
            }
        } else if (auto* model = native->webBrowser(id)) {
            model->reload();
        }
    });
}

void close(const BridgeCall& call, const IdConfig& config) {
    auto* shell = call.native->browserShell();
    if (config.id && shell) {
        if (auto* window = shell->window(*config.id)) {
            window->close();
        }
    }
    answerDone(call);
}

void getWindow(const BridgeCall& call) {
    auto config = WindowConfig::withId(call.browserId);
    QWidget* window = nullptr;
    if (auto* shell = call.native->browserShell()) {
        window = call.browserId == kLibrariesId && shell->mainWindow()
                     ? shell->mainWindow()
                     : shell->window(call.browserId);
    }
    if (window) {
        const QRect frame = window->frameGeometry();
        const QPoint origin = screenOrigin();
        config.width = frame.width();
        config.height = frame.height();
        config.left = frame.x() - origin.x();
        config.top = frame.y() - origin.y();
        if (const QWidget* key = QApplication::activeWindow()) {
            config.topMost = key->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        }
        config.resizeMode = isResizable(*window) ? ResizeMode::canResize : ResizeMode::noResize;
    }
    answerOk(call, config);
}

void setWindow(const BridgeCall& call) {
    // The answer is queued either way, so deciding it after decoding changes nothing for params
    // that do not decode: they are answered "ok" and change nothing, unless what failed is an
    // infinite number.
    const auto config = jsonSerializeObject<WindowConfig>(call.params);
    const auto geometry = config ? pageWindowGeometry(*config, largestPageWindow()) : std::nullopt;
    if (config ? !geometry : holdsInfiniteNumber(call.params)) {
        ORVANE_LOG_ERROR("browser.setWindow: refuse a value that is not a finite number");
        answerFailure(call, kNotFinite);
        return;
    }
    answerDone(call);
    auto* shell = call.native->browserShell();
    if (!config || !shell || !shell->window(kLibrariesId)) {
        return;
    }
    const bool show = config->showTitleBar.value_or(true);
    QWidget* target = shell->window(kLibrariesId);
    if (config->id && *config->id == kLibrariesId) {
        shell->setShowTitleBar(show);
    } else if (config->id) {
        target = shell->window(*config->id);
        if (!target) {
            return;
        }
        if (auto* model = call.native->webBrowser(*config->id)) {
            model->setIsShowTitleBar(show);
        }
    }

    if (config->windowStyle == WindowStyle::none || config->showTitleBar == false) {
        shell->setHiddenTitle(true);
        shell->setShowTitleBar(false);
    }
    if (config->showTitleBar == true) {
        shell->setHiddenTitle(false);
        shell->setShowTitleBar(true);
    }

    if (config->resizeMode == ResizeMode::canResize) {
        setResizable(*target, true);
    } else if (config->resizeMode == ResizeMode::noResize) {
        setResizable(*target, false);
    }

    if (config->topMost) {
        if (QWidget* key = QApplication::activeWindow()) {
            setWindowFloating(*key, *config->topMost);
        }
    }

    QRect content = target->geometry();
    if (geometry->size) {
        content.setSize(*geometry->size);
    }
    if (geometry->topLeft) {
        content.moveTopLeft(screenOrigin() + *geometry->topLeft);
    }
    if (!isResizable(*target)) {
        target->setFixedSize(content.size());
    }
    target->resize(content.size());
    // A top-level window is moved by its frame: offset by the frame's border and title.
    const QPoint border = target->geometry().topLeft() - target->frameGeometry().topLeft();
    target->move(content.topLeft() - border);

    if (geometry->minimum) {
        target->setMinimumSize(*geometry->minimum);
    }
}

void dragMoveWindow(const BridgeCall& call) {
    answerDone(call);
}

void autoLayout(const BridgeCall& call) {
    if (QWidget* window = QApplication::activeWindow(); window && window->windowHandle()) {
        hostObject(currentApplicationKind()).autoLayout(window->windowHandle(), 0, true);
    }
    answerDone(call);
}

void windowCommand(const BridgeCall& call, const BrowserWindowCommandConfig& command, bool add) {
    // A click evaluates "callback()" in the window's page, which may be another page than the
    // one that adds the command.
    if (add && !command.callsAFunction()) {
        ORVANE_LOG_ERROR("browser.addWindowCommand: refuse a callback that is not a function name");
        answerFailure(call, kNotAFunction);
        return;
    }
    BrowserViewModel* model =
        command.browserId ? call.native->webBrowser(*command.browserId) : nullptr;
    auto* shell = call.native->browserShell();
    bool added = true;
    if (!add) {
        if (model) {
            model->removeCommand(command);
        } else if (shell) {
            shell->removeCommandsNamed(command.name);
        }
    } else if (model) {
        added = model->addCommand(command);
    } else if (shell) {
        added = shell->addCommand(command);
    }
    if (!added) {
        ORVANE_LOG_ERROR("browser.addWindowCommand: refuse a command, the window holds " +
                         std::to_string(BrowserViewModel::kMaxCommands) + " already");
        answerFailure(call, kTooManyCommands);
        return;
    }
    answerDone(call);
}

}  // namespace

// The "browser" namespace: the browser windows that pages open, their geometry and title bars.
MethodTable browserMethods() {
    return {
        {"open", withConfig<UrlConfig>(open)},
        {"reload", withConfig<IdConfig>(reload)},
        {"close", withConfig<IdConfig>(close)},
        {"getWindow", getWindow},
        {"setWindow", setWindow},
        {"dragMoveWindow", dragMoveWindow},
        {"autoLayout", autoLayout},
        {"addWindowCommand",
         withConfig<BrowserWindowCommandConfig>(
             [](const BridgeCall& call, const BrowserWindowCommandConfig& command) {
                 windowCommand(call, command, true);
             })},
        {"removeWindowCommand",
         withConfig<BrowserWindowCommandConfig>(
             [](const BridgeCall& call, const BrowserWindowCommandConfig& command) {
                 windowCommand(call, command, false);
             })},
    };
}

}  // namespace orvane
