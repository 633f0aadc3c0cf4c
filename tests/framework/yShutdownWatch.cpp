#include "yShutdownWatch.h"

#include <SDL.h>

#include <cstddef>

// The linker sends the calls of the framework's code (and of the test's own) to the
// operators and SDL calls below (--wrap, see CMakeLists.txt); each notes what it is
// handed and goes on to the real one.
extern "C" {
void __real__ZdlPv(void* p);
void __real__ZdlPvm(void* p, std::size_t size);
void __real__ZdaPv(void* p);
SDL_mutex* __real_SDL_CreateMutex(void);
void __real_SDL_DestroyMutex(SDL_mutex* mutex);
void __real_SDL_Quit(void);

void __wrap__ZdlPv(void* p) {
    yShutdownWatch::Freed(p);
    __real__ZdlPv(p);
}
void __wrap__ZdlPvm(void* p, std::size_t size) {
    yShutdownWatch::Freed(p);
    __real__ZdlPvm(p, size);
}
void __wrap__ZdaPv(void* p) {
    yShutdownWatch::Freed(p);
    __real__ZdaPv(p);
}
SDL_mutex* __wrap_SDL_CreateMutex(void) {
    SDL_mutex* mutex = __real_SDL_CreateMutex();
    yShutdownWatch::Created(mutex);
    return mutex;
}
void __wrap_SDL_DestroyMutex(SDL_mutex* mutex) {
    yShutdownWatch::Freed(mutex);
    __real_SDL_DestroyMutex(mutex);
}
void __wrap_SDL_Quit(void) {
    yShutdownWatch::Freed(yShutdownWatch::kSdl);
    __real_SDL_Quit();
}
}

namespace {

struct Watch {
    const void* lastMutex = nullptr;
    bool active = false;
    const void* targets[yShutdownWatch::kMaxSteps] = {};
    const char* names[yShutdownWatch::kMaxSteps] = {};
    int targetCount = 0;
    const char* order[yShutdownWatch::kMaxSteps] = {};
    int orderCount = 0;
};

// Filled and read without allocating: the operators above run inside it.
Watch& TheWatch() {
    static Watch watch;
    return watch;
}

}  // namespace

const void* const yShutdownWatch::kSdl = &yShutdownWatch::kSdl;

void yShutdownWatch::Start() {
    Watch& w = TheWatch();
    const void* lastMutex = w.lastMutex;
    w = Watch();
    w.lastMutex = lastMutex;
    w.active = true;
}

void yShutdownWatch::Created(const void* mutex) { TheWatch().lastMutex = mutex; }

const void* yShutdownWatch::LastMutex() { return TheWatch().lastMutex; }

void yShutdownWatch::Add(const void* target, const char* name) {
    Watch& w = TheWatch();
    if (target && w.targetCount < kMaxSteps) {
        w.targets[w.targetCount] = target;
        w.names[w.targetCount] = name;
        ++w.targetCount;
    }
}

void yShutdownWatch::Freed(const void* p) {
    Watch& w = TheWatch();
    if (!w.active || !p) return;
    for (int i = 0; i < w.targetCount; ++i) {
        if (w.targets[i] == p && w.orderCount < kMaxSteps) {
            w.order[w.orderCount++] = w.names[i];
            w.targets[i] = nullptr;  // a block's address may be handed out again
            return;
        }
    }
}

std::vector<std::string> yShutdownWatch::Stop() {
    Watch& w = TheWatch();
    w.active = false;
    return std::vector<std::string>(w.order, w.order + w.orderCount);
}
