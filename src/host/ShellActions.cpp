/*
 * Keeps the installed shell actions in one atomic pointer. A ScopedShellActions swaps its pointer
 * in and restores the previous one when destroyed, so nested scopes restore correctly when they
 * end in reverse order.
 */
#include "host/ShellActions.h"

#include <atomic>

namespace orvane {

namespace {
std::atomic<ShellActions*> installed{nullptr};
}

ShellActions* shellActions() {
    return installed.load();
}

void installShellActions(ShellActions* actions) {
    installed.store(actions);
}

ScopedShellActions::ScopedShellActions(ShellActions* actions)
    : m_previous(installed.exchange(actions)) {}

ScopedShellActions::~ScopedShellActions() {
    installed.store(m_previous);
}

}  // namespace orvane
