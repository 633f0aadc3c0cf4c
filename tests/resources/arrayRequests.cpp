/*
 * Replaces the global array forms of new and delete with malloc and free, raising g_largest before
 * each allocation so that failed requests count too.
 */
#include "arrayRequests.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<size_t> g_largest{0};  // largest array request since the last reset

void* Allocate(size_t n) {
    size_t seen = g_largest.load();
    // A failed exchange reloads seen, so a larger value from another thread ends the loop.
    while (n > seen && !g_largest.compare_exchange_weak(seen, n)) {
    }
    // malloc(0) may return null, which would look like exhausted memory.
    return std::malloc(n ? n : 1);
}
}  // namespace

void ResetArrayRequests() { g_largest = 0; }
size_t LargestArrayRequest() { return g_largest.load(); }

void* operator new[](size_t n) {
    void* p = Allocate(n);
    if (!p) throw std::bad_alloc();
    return p;
}
void* operator new[](size_t n, const std::nothrow_t&) noexcept { return Allocate(n); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
