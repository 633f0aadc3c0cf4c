#pragma once

// Counts the heap allocations of the program's own code on one thread, from the
// thread's Begin to its End: every operator new and new[] (the program's C++ and the
// standard library's on its behalf), and malloc, calloc, realloc and the aligned
// allocations where the program's own code calls them. Other threads are never
// counted, nor the C libraries' allocations on the counting thread (the GL driver,
// Xlib, SDL, GLib and GStreamer allocate through malloc for their own purposes), so a
// test separates what the program does from what the libraries under it do.
//
// Link it only into a test program of its own: it replaces operator new and delete, and
// in a normal build puts counting versions of the C allocation functions in front of
// the C library's. Under AddressSanitizer, which owns the C functions, only operator
// new is counted (CountsCFunctions).

#include <cstdint>

namespace yAllocationCounter {
// Starts counting the calling thread's allocations from 0.
void Begin();
// Stops counting; the allocations the thread made since Begin.
uint64_t End();
// Whether the C allocation functions are counted as well as operator new.
bool CountsCFunctions();
}  // namespace yAllocationCounter
