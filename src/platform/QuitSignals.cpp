/*
 * Turns quit signals into a Qt signal through a socket pair. The handler writes the signal number
 * as one byte to the write end. A QSocketNotifier on the read end wakes the event loop, and
 * readSignal reads the byte and emits received. The handler and the GUI thread share only
 * g_writeEnd and g_received. g_previous keeps the dispositions the constructor found so that the
 * destructor can put them back.
 */
#include "platform/QuitSignals.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>

#include <QSocketNotifier>

namespace orvane::platform {

namespace {

constexpr std::array kQuitSignals{SIGTERM, SIGINT, SIGHUP};

// Written by the handler, read on the GUI thread.
int g_writeEnd = -1;
// Set by the first signal, cleared only by the constructor; every later signal takes the
// default-action path.
volatile std::sig_atomic_t g_received = 0;

std::array<struct sigaction, kQuitSignals.size()> g_previous{};

// Async-signal-safe calls only.
extern "C" void onQuitSignal(int signal) {
    if (g_received != 0) {
        // The program is already ending and was asked again: this one ends it now.
        struct sigaction fallback {};
        fallback.sa_handler = SIG_DFL;
        ::sigemptyset(&fallback.sa_mask);
        ::sigaction(signal, &fallback, nullptr);
        // Delivered, by the default action, once this handler returns and unblocks it.
        ::raise(signal);
        return;
    }
    g_received = 1;
    // write can change errno, and the interrupted code may be about to read it.
    const int savedErrno = errno;
    const auto byte = static_cast<unsigned char>(signal);
    // The socket is non-blocking, so the handler can never hang on a full buffer; its result is
    // ignored because the handler has nothing to do if it fails.
    [[maybe_unused]] const auto written = ::write(g_writeEnd, &byte, 1);
    errno = savedErrno;
}

}  // namespace

QuitSignals::QuitSignals(QObject* parent) : QObject(parent) {
    int ends[2] = {-1, -1};
    // On failure no handler is installed and m_readEnd stays -1, so the destructor does nothing
    // and the signals keep their dispositions.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, ends) != 0) {
        return;
    }
    m_readEnd = ends[0];
    g_writeEnd = ends[1];
    // Reset so that an object made after an earlier one handles its first signal as a first.
    g_received = 0;
    m_notifier = new QSocketNotifier(m_readEnd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &QuitSignals::readSignal);

    struct sigaction action {};
    action.sa_handler = &onQuitSignal;
    // SA_RESTART resumes interrupted slow system calls instead of having them fail with EINTR.
    action.sa_flags = SA_RESTART;
    ::sigemptyset(&action.sa_mask);
    // All three signals are blocked during the handler, so it never runs nested inside itself.
    for (const int signal : kQuitSignals) {
        ::sigaddset(&action.sa_mask, signal);
    }
    for (std::size_t i = 0; i < kQuitSignals.size(); ++i) {
        ::sigaction(kQuitSignals[i], nullptr, &g_previous[i]);
        if (g_previous[i].sa_handler != SIG_IGN) {
            ::sigaction(kQuitSignals[i], &action, nullptr);
        }
    }
}

QuitSignals::~QuitSignals() {
    if (m_readEnd < 0) {
        return;
    }
    // Dispositions are restored before the ends are closed, so no handler writes to a closed
    // descriptor.
    for (std::size_t i = 0; i < kQuitSignals.size(); ++i) {
        ::sigaction(kQuitSignals[i], &g_previous[i], nullptr);
    }
    delete m_notifier;
    ::close(m_readEnd);
    ::close(g_writeEnd);
    g_writeEnd = -1;
}

void QuitSignals::readSignal() {
    unsigned char byte = 0;
    if (::read(m_readEnd, &byte, 1) == 1) {
        emit received(byte);
    }
}

}  // namespace orvane::platform
