#pragma once

#include <string>
#include <vector>

// Notes the order in which chosen objects are freed: the test names the objects by
// their addresses, and the operator delete and delete[] calls, SDL_CreateMutex,
// SDL_DestroyMutex and SDL_Quit of the code linked into the test are routed through
// the watch at link time (yShutdownWatch.cpp). The framework's subsystems are freed by their owners in a
// fixed order; this sees that order as it happens.
namespace yShutdownWatch {

constexpr int kMaxSteps = 16;
// Stands for SDL itself: SDL_Quit counts as freeing it.
extern const void* const kSdl;

// Forgets earlier targets and order and starts watching.
void Start();
// Watches target (an object, an array, an SDL mutex or kSdl); the first time it is
// freed, name joins the order.
void Add(const void* target, const char* name);
// Stops watching; the names in the order their objects were freed.
std::vector<std::string> Stop();

// The mutex that the code under test made last (the framework's constructor makes
// its event mutex as its last step).
const void* LastMutex();

// Called by the routed operators and calls.
void Freed(const void* p);
void Created(const void* mutex);

}  // namespace yShutdownWatch
