#include "yAllocationCounter.h"

#include <link.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PG_UNDER_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) && !defined(PG_UNDER_ASAN)
#define PG_UNDER_ASAN 1
#endif

namespace {

// The calling thread's state: static thread-local storage of the program, which needs
// no allocation of its own when first touched.
thread_local bool t_counting = false;
thread_local uint64_t t_count = 0;

// The program's own code: [g_textBegin, g_textEnd), found at the first Begin.
uintptr_t g_textBegin = 0, g_textEnd = 0;

int FindProgramText(dl_phdr_info* info, size_t, void*) {
    // The first object listed is the program itself.
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& h = info->dlpi_phdr[i];
        if (h.p_type == PT_LOAD && (h.p_flags & PF_X)) {
            g_textBegin = info->dlpi_addr + h.p_vaddr;
            g_textEnd = g_textBegin + h.p_memsz;
        }
    }
    return 1;
}

inline void Note() {
    if (t_counting) ++t_count;
}

#ifndef PG_UNDER_ASAN
extern "C" void* __libc_malloc(size_t size);
extern "C" void* __libc_memalign(size_t alignment, size_t size);
// Memory for operator new, not counted a second time as a C allocation of the program.
void* RawAlloc(size_t size) { return __libc_malloc(size); }
void* RawAlignedAlloc(size_t alignment, size_t size) { return __libc_memalign(alignment, size); }
#else
void* RawAlloc(size_t size) { return std::malloc(size); }
void* RawAlignedAlloc(size_t alignment, size_t size) {
    void* p = nullptr;
    return posix_memalign(&p, alignment, size) == 0 ? p : nullptr;
}
#endif

void* CountedNew(size_t size) {
    Note();
    for (;;) {
        if (void* p = RawAlloc(size ? size : 1)) return p;
        std::new_handler handler = std::get_new_handler();
        if (!handler) throw std::bad_alloc();
        handler();
    }
}

void* CountedAlignedNew(size_t size, std::align_val_t alignment) {
    Note();
    size_t a = static_cast<size_t>(alignment);
    if (a < sizeof(void*)) a = sizeof(void*);
    void* p = RawAlignedAlloc(a, size ? size : 1);
    if (!p) throw std::bad_alloc();
    return p;
}

}  // namespace

// operator new and new[], in every form: C++ allocations of the program and of the
// standard library on its behalf. (The C libraries under the program, the GL driver,
// Xlib, SDL and GLib among them, allocate through malloc.)
void* operator new(size_t size) { return CountedNew(size); }
void* operator new[](size_t size) { return CountedNew(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    Note();
    return RawAlloc(size ? size : 1);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
    Note();
    return RawAlloc(size ? size : 1);
}
void* operator new(size_t size, std::align_val_t a) { return CountedAlignedNew(size, a); }
void* operator new[](size_t size, std::align_val_t a) { return CountedAlignedNew(size, a); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t, std::align_val_t) noexcept { std::free(p); }

#ifndef PG_UNDER_ASAN
namespace {
// A C allocation function called by the program's own code (not by a library).
inline void NoteFromProgram(const void* caller) {
    const uintptr_t c = reinterpret_cast<uintptr_t>(caller);
    if (t_counting && c >= g_textBegin && c < g_textEnd) ++t_count;
}
}  // namespace

// The C allocation functions, counted when the program's own code calls them. Under
// AddressSanitizer, which owns them, only operator new is counted.
extern "C" {
void* __libc_calloc(size_t n, size_t size);
void* __libc_realloc(void* p, size_t size);

void* malloc(size_t size) {
    NoteFromProgram(__builtin_return_address(0));
    return __libc_malloc(size);
}
void* calloc(size_t n, size_t size) {
    NoteFromProgram(__builtin_return_address(0));
    return __libc_calloc(n, size);
}
void* realloc(void* p, size_t size) {
    NoteFromProgram(__builtin_return_address(0));
    return __libc_realloc(p, size);
}
void* memalign(size_t alignment, size_t size) {
    NoteFromProgram(__builtin_return_address(0));
    return __libc_memalign(alignment, size);
}
void* aligned_alloc(size_t alignment, size_t size) {
    NoteFromProgram(__builtin_return_address(0));
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, size_t alignment, size_t size) {
    NoteFromProgram(__builtin_return_address(0));
    void* p = __libc_memalign(alignment, size);
    if (!p) return 12;  // ENOMEM
    *out = p;
    return 0;
}
}
#endif

void yAllocationCounter::Begin() {
    if (g_textEnd == 0) dl_iterate_phdr(FindProgramText, nullptr);
    t_count = 0;
    t_counting = true;
}

uint64_t yAllocationCounter::End() {
    t_counting = false;
    return t_count;
}

bool yAllocationCounter::CountsCFunctions() {
#ifdef PG_UNDER_ASAN
    return false;
#else
    return true;
#endif
}
