// ThreadSanitizer's suppressions for every test program. The HTTP server of the stand-in and the
// logging library are prebuilt without instrumentation: the sanitizer sees only some of their
// threads' memory accesses and none of the ordering between them (their queues, their reference
// counts), so it reports races inside them that it cannot judge. Our own code stays fully checked.
extern "C" const char* __tsan_default_suppressions() {
    return "called_from_lib:libcpp-httplib.so\n"
           "race:spdlog::\n";
}
