#pragma once

#include <memory>
#include <string>

#include <sys/types.h>

namespace orvane::test {

// A desktop of the test's own: an X server in memory (Xvfb) on a display no one else uses, with
// a window manager (openbox) on it, for tests of what only a window manager does (stacking,
// transient windows, the keyboard focus). Both stop with the object, and with the test process
// should it die. Made before the Qt application, which then runs on it.
class VirtualDesktop {
public:
    // Null when Xvfb or openbox is not installed, or either did not come up in time (the reason
    // is in `whyNot`).
    static std::unique_ptr<VirtualDesktop> start(std::string& whyNot);
    ~VirtualDesktop();
    VirtualDesktop(const VirtualDesktop&) = delete;
    VirtualDesktop& operator=(const VirtualDesktop&) = delete;

    // ":N"
    const std::string& display() const { return m_display; }

private:
    VirtualDesktop() = default;

    std::string m_display;
    pid_t m_server = -1;
    pid_t m_windowManager = -1;
};

// Why the tests of a program run without a desktop of their own; empty while they have one. Set
// by the program's main before the tests run.
std::string& desktopUnavailable();

}  // namespace orvane::test
