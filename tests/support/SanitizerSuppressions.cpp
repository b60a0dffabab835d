// ThreadSanitizer's suppressions for every test program.
//
// Only our own code is built with the sanitizer. Of the prebuilt libraries it sees only the C
// library calls they make (copies, allocations, pthread calls), none of their own loads, stores
// and atomics, and so none of the ordering their locks give (Qt's mutexes and semaphores wait on
// futexes). Those calls alone look like races between two threads of the same library.
//
// `called_from_lib:L` makes the sanitizer pass over every C library call made from inside L: their
// memory accesses and the locking they do alike. Every access our own code makes stays checked,
// including our code that such a library calls (work on Qt's thread pool, slots, event handlers,
// callbacks); where our code relies on ordering that Qt gives, platform/Dispatch tells the
// sanitizer about it.
extern "C" const char* __tsan_default_suppressions() {
    return
        // Qt's own threads and containers: pool threads take work and are retired, wait
        // conditions are torn down, shared arrays are copied and freed.
        "called_from_lib:libQt6Core.so\n"
        // Qt's image scaling and conversion, split across Qt's own thread pool.
        "called_from_lib:libQt6Gui.so\n"
        // Chromium inside Qt WebEngine: its locks and its own threads.
        "called_from_lib:libQt6WebEngineCore.so\n"
        // Chromium leaves a worker of its thread pool unjoined when the page's engine shuts down.
        "thread:libQt6WebEngineCore.so\n"
        // What Chromium runs on its own threads below it: certificate checks (NSPR and NSS lock
        // in one library and unlock in another, so they are passed over together), device
        // monitoring.
        "called_from_lib:libnspr4.so\n"
        "called_from_lib:libnss3.so\n"
        "called_from_lib:libsoftokn3.so\n"
        "called_from_lib:libevent-2.1.so\n"
        "called_from_lib:libudev.so\n"
        // Chromium keeps its stores (cookies, history) in the system's SQLite, on a thread of its
        // own. The sanitizer sees cycles between SQLite's static locks on that one thread, with no
        // frame of ours and no other thread involved.
        "deadlock:libsqlite3.so\n"
        // Shared by Qt's and Chromium's threads: font lookup, and the event loops of Qt's threads.
        "called_from_lib:libfontconfig.so\n"
        "called_from_lib:libglib-2.0.so\n"
        // Qt's D-Bus connections: messages are made on the calling thread, then sent, answered and
        // freed on Qt's D-Bus thread, through libdbus.
        "called_from_lib:libQt6DBus.so\n"
        "called_from_lib:libdbus-1.so\n"
        // The stand-in's HTTP server and the logging library: their worker threads and queues. For
        // the logging library only its races are passed over: passing over its C library calls
        // leaves the sanitizer with unlocks of locks it never saw taken.
        "called_from_lib:libcpp-httplib.so\n"
        // The TLS stand-in's reads and writes on its sockets happen inside the TLS library, below
        // the HTTP server library, whose accept and close of the same sockets are passed over
        // above. Seen alone, they make the sanitizer take a socket of the TLS stand-in and a later
        // one of another stand-in that got the same descriptor number for one descriptor, and
        // report the second one's close as racing with the first one's reads.
        "called_from_lib:libcrypto.so\n"
        "race:libspdlog.so\n"
        "race:spdlog::\n";
}
