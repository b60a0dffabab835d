#include "bridge/Native.h"
#include "bridge/NativeBase.h"

namespace orvane {

MethodTable librariesMethods() {
    return {
        // The same work as application.applyTemplate, whenever that row exists.
        {"applyTemplate",
         [](const BridgeCall& call) {
             for (const auto& row : call.native->methods(BridgeNamespace::application)) {
                 if (row.name == "applyTemplate") {
                     row.handler(call);
                     return;
                 }
             }
             call.answer(createResponse<std::string>("The method " + call.name + " does not exist",
                                                     200, "ok"));
         }},
        // Pages may announce media; there is nothing to do and nothing to answer.
        {"addMedia", [](const BridgeCall&) {}},
    };
}

}  // namespace orvane
