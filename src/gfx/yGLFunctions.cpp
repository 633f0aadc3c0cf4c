#include "gfx/yGLFunctions.h"

#include <SDL.h>

#include <cstring>

namespace {

// One row per entry point: its GL name and where its address goes.
struct EntryRow {
    const char* name;
    void (**slot)();
};

}  // namespace

bool yGLFunctions::Load(const char** missing) {
    // The member pointers differ in type; each is stored through a pointer to a generic
    // function pointer, which has the same size and representation on every platform
    // SDL supports (POSIX requires it for dlsym-style loading).
#define YGL_ROW(ret, name, args) {"gl" #name, reinterpret_cast<void (**)()>(&name)},
    const EntryRow rows[] = {YGL_FUNCTION_LIST(YGL_ROW)};
#undef YGL_ROW
    for (const EntryRow& row : rows) {
        void* address = SDL_GL_GetProcAddress(row.name);
        if (!address) {
            if (missing) *missing = row.name;
            return false;
        }
        std::memcpy(row.slot, &address, sizeof address);
    }
#define YGL_ROW(ret, name, args) {"gl" #name, reinterpret_cast<void (**)()>(&name)},
    const EntryRow optional[] = {YGL_OPTIONAL_FUNCTION_LIST(YGL_ROW)};
#undef YGL_ROW
    for (const EntryRow& row : optional) {
        void* address = SDL_GL_GetProcAddress(row.name);
        std::memcpy(row.slot, &address, sizeof address);
    }
    if (missing) *missing = nullptr;
    return true;
}
