#pragma once

#include <cstddef>

// The test binary replaces the array forms of operator new and delete so that tests can
// see the largest array ever requested: a loader that allocates what a size field
// claims, before checking it against the file, shows up here even when the allocation
// itself succeeds or fails quietly.
void ResetArrayRequests();
size_t LargestArrayRequest();
