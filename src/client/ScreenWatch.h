#pragma once

#include <functional>
#include <mutex>
#include <utility>
#include <vector>

class QScreen;

namespace orvane {

// The sizes of the screens, in the order of the platform's screen list, for readers on any thread.
// The screen list belongs to the GUI thread, so it is read there only: when watching starts and
// whenever a screen is added, removed or changes its geometry. Another thread gets the sizes the
// GUI thread read last; it never waits for that thread, which may itself be waiting for it.
//
// One process-wide instance, made on first use; the client starts it on the GUI thread.
class ScreenWatch {
public:
    using Sizes = std::vector<std::pair<double, double>>;
    // Reads the screens; GUI thread.
    using Reader = std::function<Sizes()>;

    static ScreenWatch& shared();

    // GUI thread. Reads the screens now, with the reader (none: the running GUI application's
    // screens, none without one), and again whenever they change.
    void start(Reader reader = nullptr);
    // Any thread: on the GUI thread the screens read afresh, elsewhere what the GUI thread read
    // last (no screens before it read any).
    Sizes sizes();

private:
    void read();
    void watch(QScreen* screen);

    std::mutex m_mutex;  // guards the fields below
    Reader m_reader;
    Sizes m_sizes;
    bool m_watching = false;
};

}  // namespace orvane
