#include <utility>

#include "webbridge/Native.h"

namespace orvane {

MethodTable hostInformationMethods();
MethodTable presentationMethods();

// The "application" namespace: host window, host information and presentation operations, one
// row per method name. A name without a row is answered "does not exist". The shell adds its tool
// window rows ("exportImageSetPresentation", "exportImages", "joinImage") with Native::setMethod.
MethodTable applicationMethods() {
    MethodTable table = hostInformationMethods();
    for (auto& row : presentationMethods()) {
        table.push_back(std::move(row));
    }
    return table;
}

}  // namespace orvane
