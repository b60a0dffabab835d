// Only compiled, by the tests of the log origin (tests/platform/CMakeLists.txt): a line logged
// from a named function compiles, one logged from a lambda does not, as its origin would name
// "operator()".
#include "platform/Log.h"

void fromANamedFunction() {
    ORVANE_LOG_ERROR("a line");
}

#ifdef ORVANE_FROM_A_LAMBDA
void fromALambda() {
    const auto lambda = [] { ORVANE_LOG_ERROR("a line"); };
    lambda();
}
#endif
