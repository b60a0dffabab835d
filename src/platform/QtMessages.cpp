#include "platform/QtMessages.h"

#include <cstdlib>
#include <cstring>

#include <QLoggingCategory>
#include <QtGlobal>

namespace orvane::platform {

namespace {

QtMessageHandler g_previous = nullptr;

void filter(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    const bool fromPage = context.category != nullptr && std::strcmp(context.category, "js") == 0;
    if (type == QtDebugMsg || type == QtInfoMsg || type == QtWarningMsg ||
        (fromPage && type != QtFatalMsg)) {
        return;
    }
    if (g_previous) {
        g_previous(type, context, message);
    }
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
}

}  // namespace orvane::platform
