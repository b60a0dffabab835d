/*
 * Builds the rows for the host window and host information calls, each a name paired with a
 * handler that answers the page with a record. Most rows go through currentHostObject, so they act
 * on whichever host is chosen when the call arrives; getScreenRect reads the main screen instead.
 * applicationMethods appends the presentation rows to this table.
 */
#include <QGuiApplication>
#include <QScreen>

#include "bridge/HostInformationRecords.h"
#include "bridge/NativeBase.h"
#include "host/AppleScriptBase.h"
#include "host/HostReadiness.h"
#include "webbridge/BridgeAnswers.h"
#include "webbridge/Native.h"

namespace orvane {

// The host window and the host's name, version and type, on the host the user chose.
MethodTable hostInformationMethods() {
    return {
        {"setWindowRect", withConfig<Bounds>([](const BridgeCall& call, const Bounds& bounds) {
             // The page's bounds pass through unchanged, with no check of their values.
             currentHostObject().setWindowRect(bounds.x, bounds.y, bounds.width, bounds.height);
             call.answer(
                 createResponse<std::string>(std::nullopt, 200, "set window rect success!"));
         })},
        {"getWindowRect",
         [](const BridgeCall& call) {
             const QRectF rect = currentHostObject().getWindowRect();
             answerOk(call, Bounds{rect.x(), rect.y(), rect.width(), rect.height()});
         }},
        {"getScreenRect",
         [](const BridgeCall& call) {
             const QScreen* screen = QGuiApplication::primaryScreen();
             // With no primary screen the page gets an empty rectangle: all four values are zero.
             const QRect frame = screen != nullptr ? screen->geometry() : QRect();
             // Bounds holds doubles, so the screen's integer values are widened to match what
             // getWindowRect answers.
             answerOk(call, Bounds{static_cast<double>(frame.x()), static_cast<double>(frame.y()),
                                   static_cast<double>(frame.width()),
                                   static_cast<double>(frame.height())});
         }},
        {"getName",
         [](const BridgeCall& call) { answerOk(call, HostName{currentHostObject().getName()}); }},
        {"getVersion",
         [](const BridgeCall& call) { answerOk(call, Version{currentHostObject().getVersion()}); }},
        {"getType",
         [](const BridgeCall& call) { answerOk(call, HostType{currentHostObject().getType()}); }},
        // Answered with the check's conclusion, once the user has answered its alert.
        {"checkChoicedApplicationKind",
         [](const BridgeCall& call) {
             // Always checks PowerPoint, whichever host is chosen; a host that is not ready is
             // answered with ready false, not a failure.
             HostReadiness::ensureHostReady(
                 ApplicationKind::powerPoint,
                 [reply = call.reply()](bool ready) { answerOk(reply, Support{ready}); });
         }},
    };
}

}  // namespace orvane
