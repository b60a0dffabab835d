/*
 * Routes what Qt and the web engine print. quietQtMessages turns off the debug and info
 * categories, puts filter in front of the handler it finds, and puts the quiet switch at the front
 * of the engine's flags. passWebEngineSwitches must run first, so that quietWebEngine can see a
 * --no-sandbox among the flags. While a DisplayPlatformStart lives, duringPlatformStart replaces
 * the handler and turns a fatal message into one stderr line and exit status 1; its destructor
 * puts back the handler it found. quietWebEngineProcesses sets QTWEBENGINEPROCESS_PATH, and
 * forgetWebEngineLauncher removes it only if this code set it.
 */
#include "platform/QtMessages.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QtGlobal>

#include "platform/Log.h"

namespace orvane::platform {

namespace {

// The handler that was in place before filter; fatal messages are handed on to it so that Qt's own
// fatal handling still runs.
QtMessageHandler g_previous = nullptr;

void filter(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    // A page's console messages arrive under the category "js"; a message with a null category is
    // never counted as a page's.
    const bool fromPage = context.category != nullptr && std::strcmp(context.category, "js") == 0;
    if (type == QtFatalMsg) {
        if (g_previous) {
            g_previous(type, context, message);
        }
        return;
    }
    // Warnings and every page message are dropped here, as are debug and info messages that
    // QT_LOGGING_RULES switched back on; only non-page critical messages reach the log.
    if (type != QtCriticalMsg || fromPage) {
        return;
    }
    // Named by its category, as Qt's own handler would.
    log(LogLevel::Error,
        LogOrigin{"Qt", context.category != nullptr ? context.category : "default", context.line},
        message.toStdString());
}

// The handler in place when DisplayPlatformStart was made; it receives every non-fatal message
// during the platform start.
QtMessageHandler g_beforeStart = nullptr;
std::string g_startingPlatform;

// Writes one line and ends with status 1, for example `orvane: cannot start the Qt display
// platform "xcb" (no display); see orvane --help`; an empty reason drops the parentheses. _Exit
// runs no atexit handlers or static destructors.
[[noreturn]] void endPlatformStart(const std::string& reason) {
    const std::string platform = g_startingPlatform.empty()
                                     ? std::string("Qt's display platform")
                                     : "the Qt display platform \"" + g_startingPlatform + "\"";
    std::fprintf(stderr, "orvane: cannot start %s%s%s%s; see orvane --help\n", platform.c_str(),
                 reason.empty() ? "" : " (", reason.c_str(), reason.empty() ? "" : ")");
    // _Exit need not flush stdio streams, so the line is pushed out first.
    std::fflush(stderr);
    std::_Exit(1);
}

void duringPlatformStart(QtMsgType type, const QMessageLogContext& context,
                         const QString& message) {
    if (type != QtFatalMsg) {
        if (g_beforeStart) {
            g_beforeStart(type, context, message);
        }
        return;
    }
    // Only the first line of Qt's message, trimmed, becomes the reason, which keeps the report to
    // a single line.
    endPlatformStart(message.section('\n', 0, 0).trimmed().toStdString());
}

// Run by root with its sandbox on, the engine ends the process at its start, and its own line is
// all that says why: it is left to say it.
bool webEngineRefusesToStart(const QByteArray& flags) {
    // The sandbox counts as off when QTWEBENGINE_DISABLE_SANDBOX is set to anything non-empty or
    // when --no-sandbox is among the flags.
    return ::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX") &&
           !flags.contains("--no-sandbox");
}

// Ahead of what the user gave, so that a --log-level of theirs wins.
void quietWebEngine() {
    const QByteArray given = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    // A value that already starts with the switch gets nothing more, so a second call leaves it
    // alone.
    if (given.startsWith(kQuietWebEngineSwitch) || webEngineRefusesToStart(given)) {
        return;
    }
    // Example: a given value of "--foo" becomes "--log-level=3 --foo"; with nothing given it is
    // the switch alone.
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS",
            QByteArray(kQuietWebEngineSwitch) + (given.isEmpty() ? "" : " " + given));
}

}  // namespace

namespace {

constexpr const char* kProcessPathVariable = "QTWEBENGINEPROCESS_PATH";
// True only when setenv here succeeded, so forgetWebEngineLauncher never removes a value the user
// gave.
bool g_launcherSet = false;

}  // namespace

void quietWebEngineProcesses(const std::filesystem::path& launcher, bool debug) {
    // The launcher must exist and be executable, as access checks it with the real user's ids.
    if (debug || !qEnvironmentVariableIsEmpty(kProcessPathVariable) ||
        ::access(launcher.c_str(), X_OK) != 0) {
        return;
    }
    g_launcherSet = ::setenv(kProcessPathVariable, launcher.c_str(), 1) == 0;
}

void forgetWebEngineLauncher() {
    if (g_launcherSet) {
        ::unsetenv(kProcessPathVariable);
        g_launcherSet = false;
    }
}

bool isPassableWebEngineSwitch(const QString& engineSwitch) {
    return !engineSwitch.contains('"');
}

void passWebEngineSwitches(const QStringList& switches) {
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    bool added = false;
    for (const QString& engineSwitch : switches) {
        if (!isPassableWebEngineSwitch(engineSwitch)) {
            continue;
        }
        const QByteArray bytes = engineSwitch.toLocal8Bit();
        // The reader splits at spaces alone, outside quotes.
        const bool quoted = bytes.isEmpty() || bytes.contains(' ');
        flags += (flags.isEmpty() ? "" : " ") + (quoted ? '"' + bytes + '"' : bytes);
        added = true;
    }
    // When no switch was passable, the variable is not created, because once it is set the engine
    // reads its switches only from there.
    if (added) {
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
    }
}

bool qtDebugRequested() {
    const char* value = std::getenv(kDebugVariable);
    // Unset, empty and "0" all mean no; any other text, "false" included, means yes.
    return value != nullptr && value[0] != '\0' && std::strcmp(value, "0") != 0;
}

void quietQtMessages(bool debug) {
    if (debug) {
        return;
    }
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false"));
    // Kept so that filter can hand fatal messages on.
    g_previous = qInstallMessageHandler(filter);
    quietWebEngine();
}

DisplayPlatformStart::DisplayPlatformStart(std::string platform) {
    g_startingPlatform = std::move(platform);
    // The replaced handler is stored both globally, for duringPlatformStart, and in the member,
    // for the destructor.
    g_beforeStart = qInstallMessageHandler(duringPlatformStart);
    m_previous = g_beforeStart;
}

void DisplayPlatformStart::requireScreen() const {
    if (QGuiApplication::primaryScreen() == nullptr) {
        endPlatformStart("it has no screen");
    }
}

DisplayPlatformStart::~DisplayPlatformStart() {
    // Restores the handler found at construction, which is filter when quietQtMessages ran
    // earlier.
    qInstallMessageHandler(m_previous);
}

}  // namespace orvane::platform
