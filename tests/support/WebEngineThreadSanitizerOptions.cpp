// Compiled into the programs that run real web views: ThreadSanitizer's options there.
//
// Chromium, inside Qt WebEngine, copies strings between its own threads under a page load, with
// ordering the sanitizer cannot see (its locks live in its own uninstrumented code). The copies
// run through libstdc++'s prebuilt std::string code, so the report names only libstdc++ and
// Chromium's threads. A suppression by library would have to name libstdc++, which every program
// of ours calls; instead, in these programs alone, C library calls made from uninstrumented
// libraries are passed over. Every access our own code makes stays checked, and the other test
// programs keep checking libstdc++'s calls too.
#if defined(__SANITIZE_THREAD__)

extern "C" const char* __tsan_default_options() {
    return "ignore_noninstrumented_modules=1";
}

#endif
