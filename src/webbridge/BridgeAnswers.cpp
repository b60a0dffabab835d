#include "webbridge/BridgeAnswers.h"

namespace orvane {

void answerDone(const BridgeCall& call) {
    answerOk(call, std::string());
}

void answerFailure(const BridgeCall& call, const std::string& message) {
    call.answer(createResponse<std::string>(std::nullopt, -1, message));
}

}  // namespace orvane
