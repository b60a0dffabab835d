/*
 * Brings up a private X display and a window manager as child processes. start checks both
 * programs on PATH, launches Xvfb with its display number written back through a pipe, then
 * launches openbox on that display and waits until it has announced itself on the root window;
 * both waits share one deadline. Any failure returns null, and dropping the half-made desktop runs
 * the destructor, which ends whichever children were started.
 */
#include "support/VirtualDesktop.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace orvane::test {

namespace {

using Clock = std::chrono::steady_clock;

// Only keeps a broken X server or window manager from hanging the test.
constexpr auto kStartBound = std::chrono::seconds(30);

// Tries each PATH entry for an executable, skipping empty ones. For "/a::/b" it tries
// "/a/program", skips the empty entry, then "/b/program"; find's npos is clamped to the end, so
// the last entry is tried before start passes the end.
bool installed(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= folders.size()) {
        const std::size_t end = std::min(folders.find(':', start), folders.size());
        const std::string candidate = folders.substr(start, end - start) + "/" + program;
        if (end > start && ::access(candidate.c_str(), X_OK) == 0) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

// Starts the program with its arguments and, before the inherited environment, the entries
// given. It reads and writes nothing of ours but the descriptor `keep`, and is ended when this
// process ends.
pid_t spawn(const std::vector<std::string>& arguments, const std::vector<std::string>& entries,
            int keep = -1) {
    // Both arrays are built before fork so that the child only has to exec them.
    std::vector<std::string> environment = entries;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        environment.emplace_back(*entry);
    }
    std::vector<char*> argv;
    for (const auto& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const auto& entry : environment) {
        envp.push_back(const_cast<char*>(entry.c_str()));
    }
    envp.push_back(nullptr);

    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child != 0) {
        return child;
    }
    // From here on only what is safe between fork and exec.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    // If the parent died before prctl ran, the death signal would never come, so the child quits
    // instead of running on orphaned.
    if (::getppid() != parent) {
        ::_exit(1);
    }
    const int nothing = ::open("/dev/null", O_RDWR);
    ::dup2(nothing, 0);
    ::dup2(nothing, 1);
    ::dup2(nothing, 2);
    // Closes inherited descriptors other than keep, so the child holds no extra copies of the
    // parent's pipes and sockets.
    for (int fd = 3; fd < 1024; ++fd) {
        if (fd != keep) {
            ::close(fd);
        }
    }
    ::execvpe(argv[0], argv.data(), envp.data());
    ::_exit(127);
}

// Ends and reaps the child, then marks it gone so a second call does nothing; the -1 of a failed
// fork is skipped.
void stop(pid_t& child) {
    if (child > 0) {
        ::kill(child, SIGTERM);
        ::waitpid(child, nullptr, 0);
        child = -1;
    }
}

// Whether the descriptor can be read before the deadline.
bool readable(int fd, Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    // A deadline already passed returns false at once instead of polling with no wait.
    if (left.count() <= 0) {
        return false;
    }
    pollfd watched{fd, POLLIN, 0};
    return ::poll(&watched, 1, static_cast<int>(left.count())) > 0;
}

// The display number that Xvfb writes to its display descriptor once it accepts clients.
std::string readDisplayNumber(int fd, Clock::time_point deadline) {
    std::string number;
    char c = 0;
    // Reads a byte at a time until the newline; if Xvfb exits first, poll reports hang-up, read
    // returns 0 and the result is empty, as it is at the deadline. Output "1\n" yields "1".
    while (readable(fd, deadline) && ::read(fd, &c, 1) == 1) {
        if (c == '\n') {
            return number;
        }
        number += c;
    }
    return {};
}

// Whether a window manager has announced itself on the display's root window before the
// deadline.
bool windowManagerRuns(const std::string& display, Clock::time_point deadline) {
    xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return false;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
    const char name[] = "_NET_SUPPORTING_WM_CHECK";
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, sizeof name - 1, name), nullptr);
    bool runs = false;
    // A null atom reply skips the loop and reports no window manager; otherwise each pass asks for
    // the property, waits for traffic and drains events before asking again.
    while (atom != nullptr && !runs) {
        // Asked after the event mask is in place: a change after this answer wakes the poll.
        xcb_get_property_reply_t* property = xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, root, atom->atom, XCB_ATOM_WINDOW, 0, 1),
            nullptr);
        runs = property != nullptr && xcb_get_property_value_length(property) > 0;
        std::free(property);
        if (runs || !readable(xcb_get_file_descriptor(connection), deadline)) {
            break;
        }
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            std::free(event);
        }
    }
    std::free(atom);
    xcb_disconnect(connection);
    return runs;
}

}  // namespace

std::unique_ptr<VirtualDesktop> VirtualDesktop::start(std::string& whyNot) {
    for (const char* program : {"Xvfb", "openbox"}) {
        if (!installed(program)) {
            whyNot = std::string(program) + " is not installed (scripts/bootstrap installs it)";
            return nullptr;
        }
    }
    const auto deadline = Clock::now() + kStartBound;
    std::unique_ptr<VirtualDesktop> desktop(new VirtualDesktop);

    int pipe[2];
    if (::pipe(pipe) != 0) {
        whyNot = "no pipe for the X server's display number";
        return nullptr;
    }
    // Xvfb writes its display number to the write end kept open in the child; the parent closes
    // its copy so the read sees end of file once Xvfb is gone.
    desktop->m_server = spawn({"Xvfb", "-displayfd", std::to_string(pipe[1]), "-screen", "0",
                               "1280x800x24", "-nolisten", "tcp", "-noreset"},
                              {}, pipe[1]);
    ::close(pipe[1]);
    const std::string number = readDisplayNumber(pipe[0], deadline);
    ::close(pipe[0]);
    if (number.empty()) {
        whyNot = "Xvfb did not report its display";
        return nullptr;
    }
    desktop->m_display = ":" + number;

    desktop->m_windowManager =
        spawn({"openbox", "--sm-disable"}, {"DISPLAY=" + desktop->m_display});
    if (!windowManagerRuns(desktop->m_display, deadline)) {
        whyNot = "openbox did not come up on " + desktop->m_display;
        return nullptr;
    }
    return desktop;
}

std::string& desktopUnavailable() {
    static std::string reason = "the program made no desktop";
    return reason;
}

// The window manager is stopped first, while its display still exists.
VirtualDesktop::~VirtualDesktop() {
    stop(m_windowManager);
    stop(m_server);
}

}  // namespace orvane::test
