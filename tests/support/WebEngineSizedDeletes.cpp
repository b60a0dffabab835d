// Compiled into the programs that run real web views, under AddressSanitizer only.
//
// AddressSanitizer checks that a sized delete names the size that was allocated. Chromium, inside
// Qt WebEngine, breaks that whenever a page is destroyed: below ~WebContentsAdapter it deletes an
// 88-byte object as a 24-byte one, with no frame of ours on the stack. This runtime offers no
// suppression for that report by stack or by library, only the process-wide switch
// new_delete_type_mismatch=0, which would stop checking our code too. So the sized delete is
// replaced here: a call made from Qt WebEngine's code goes on as an unsized delete (nothing to
// compare), every other call, ours included, reaches the sanitizer's checked delete unchanged.
#if defined(__SANITIZE_ADDRESS__)

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include <dlfcn.h>
#include <link.h>

namespace {

struct CodeRange {
    std::uintptr_t begin = 0;
    std::uintptr_t end = 0;

    bool contains(const void* address) const {
        const auto value = reinterpret_cast<std::uintptr_t>(address);
        return value >= begin && value < end;
    }
};

// The executable segment of the loaded library whose file name starts with `name`; empty when the
// library is not loaded.
CodeRange codeOf(const char* name) {
    struct Search {
        const char* name;
        CodeRange range;
    } search{name, {}};
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) {
            auto& search = *static_cast<Search*>(data);
            const char* slash = info->dlpi_name ? std::strrchr(info->dlpi_name, '/') : nullptr;
            if (slash == nullptr ||
                std::strncmp(slash + 1, search.name, std::strlen(search.name)) != 0) {
                return 0;
            }
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                const auto& segment = info->dlpi_phdr[i];
                if (segment.p_type == PT_LOAD && (segment.p_flags & PF_X) != 0) {
                    search.range.begin = info->dlpi_addr + segment.p_vaddr;
                    search.range.end = search.range.begin + segment.p_memsz;
                }
            }
            return 1;
        },
        &search);
    return search.range;
}

using SizedDelete = void (*)(void*, std::size_t) noexcept;

}  // namespace

// The unsized delete stays the sanitizer's, the allocator behind both forms is the same.
#pragma GCC diagnostic ignored "-Wsized-deallocation"
void operator delete(void* pointer, std::size_t size) noexcept {
    // The library is linked in, so it is loaded before the first delete runs.
    static const CodeRange webEngine = codeOf("libQt6WebEngineCore.so");
    // The sanitizer's own sized delete: the next definition after this program's.
    static const auto checked = reinterpret_cast<SizedDelete>(dlsym(RTLD_NEXT, "_ZdlPvm"));
    if (checked == nullptr) {
        std::abort();
    }
    if (webEngine.contains(__builtin_return_address(0))) {
        ::operator delete(pointer);
        return;
    }
    checked(pointer, size);
}

#endif
