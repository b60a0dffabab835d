/*
 * Keeps the installed context in one function-local shared pointer guarded by one mutex. Each
 * reader, on any thread, gets its own reference, which stays valid after another thread swaps the
 * context.
 */
#include "client/ApplicationContext.h"

#include <mutex>

namespace orvane {

namespace {

std::mutex& contextMutex() {
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<const ApplicationContext>& installed() {
    static std::shared_ptr<const ApplicationContext> context;
    return context;
}

}  // namespace

std::shared_ptr<const ApplicationContext> applicationContext() {
    std::lock_guard lock(contextMutex());
    return installed();
}

std::shared_ptr<const ApplicationContext> setApplicationContext(
    std::shared_ptr<const ApplicationContext> context) {
    std::lock_guard lock(contextMutex());
    // After the swap, the parameter holds the replaced context and is returned. Its last release
    // therefore happens in the caller, never while the mutex is held.
    installed().swap(context);
    return context;
}

}  // namespace orvane
