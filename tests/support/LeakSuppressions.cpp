// LeakSanitizer's suppressions for every test program. The PDF library keeps a little memory for
// every document it fails to open; the renderer's tests open broken files on purpose.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libQt6Pdf.so\n";
}
