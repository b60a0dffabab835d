/*
 * Sends answers to bridge requests; each helper fills in the code, status text and body.
 */
#include "webbridge/BridgeAnswers.h"

#include "webbridge/Native.h"

namespace orvane {

void BridgeReply::answer(const std::optional<std::string>& response,
                         const std::optional<std::string>& text) const {
    // A BridgeReply keeps only the callback, so a request holding just that is rebuilt for
    // sendResponse.
    JsRequest request;
    request.callback = callback;
    native->sendResponse(response, text, &request, webview);
}

void answerDone(const BridgeCall& call) {
    answerOk(call, std::string());
}

void answerDone(const BridgeReply& reply) {
    answerOk(reply, std::string());
}

void answerFailure(const BridgeCall& call, const std::string& message) {
    call.answer(createResponse<std::string>(std::nullopt, -1, message));
}

}  // namespace orvane
