#include "bridge/Native.h"

namespace orvane {

MethodTable hostInformationMethods();

// The "application" namespace: host window, host information and presentation operations, one
// row per method name. A name without a row is answered "does not exist". The shell adds its tool
// window rows ("exportImageSetPresentation", "exportImages", "joinImage") with Native::setMethod.
MethodTable applicationMethods() {
    MethodTable table = hostInformationMethods();
    return table;
}

}  // namespace orvane
