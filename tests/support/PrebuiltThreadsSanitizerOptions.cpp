// Compiled into the programs whose prebuilt libraries run threads of their own: those with real
// web views, and those talking to a real X server. ThreadSanitizer's options there.
//
// Chromium, inside Qt WebEngine, copies strings between its own threads under a page load, with
// ordering the sanitizer cannot see (its locks live in its own uninstrumented code). The copies
// run through libstdc++'s prebuilt std::string code, so the report names only libstdc++ and
// Chromium's threads. Likewise Qt's X11 platform reads the server's events on a thread of its own
// and hands them to the GUI thread, and the X client library and the software renderer lock and
// free across threads. A suppression by library would have to name libstdc++, which every program
// of ours calls; instead, in these programs alone, C library calls made from uninstrumented
// libraries are passed over. Every access our own code makes stays checked, and the other test
// programs keep checking libstdc++'s calls too.
#if defined(__SANITIZE_THREAD__)

extern "C" const char* __tsan_default_options() {
    return "ignore_noninstrumented_modules=1";
}

#endif
