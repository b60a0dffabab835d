#include "platform/QtMessages.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include <QLoggingCategory>
#include <QtGlobal>

#include "platform/Log.h"

namespace orvane::platform {

namespace {

QtMessageHandler g_previous = nullptr;

void filter(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    const bool fromPage = context.category != nullptr && std::strcmp(context.category, "js") == 0;
    if (type == QtFatalMsg) {
        if (g_previous) {
            g_previous(type, context, message);
        }
        return;
    }
    if (type != QtCriticalMsg || fromPage) {
        return;
    }
    // Named by its category, as Qt's own handler would.
    log(LogLevel::Error,
        LogOrigin{"Qt", context.category != nullptr ? context.category : "default", context.line},
        message.toStdString());
}

// Run by root with its sandbox on, the engine ends the process at its start, and its own line is
// all that says why: it is left to say it.
bool webEngineRefusesToStart(const QByteArray& flags) {
    return ::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX") &&
           !flags.contains("--no-sandbox");
}

// Ahead of what the user gave, so that a --log-level of theirs wins.
void quietWebEngine() {
    const QByteArray given = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (given.startsWith(kQuietWebEngineSwitch) || webEngineRefusesToStart(given)) {
        return;
    }
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS",
            QByteArray(kQuietWebEngineSwitch) + (given.isEmpty() ? "" : " " + given));
}

}  // namespace

bool qtDebugRequested() {
    const char* value = std::getenv(kDebugVariable);
    return value != nullptr && value[0] != '\0' && std::strcmp(value, "0") != 0;
}

void quietQtMessages(bool debug) {
    if (debug) {
        return;
    }
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false"));
    g_previous = qInstallMessageHandler(filter);
    quietWebEngine();
}

}  // namespace orvane::platform
