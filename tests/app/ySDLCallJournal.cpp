#include "ySDLCallJournal.h"

#include <SDL.h>
#include <dlfcn.h>

namespace {

ySDLCallJournal* g_journal = nullptr;  // the journal recording, or null

// SDL's own definition of name, the next one after this binary's.
template <typename F> F Next(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

ySDLCallJournal::ySDLCallJournal() { g_journal = this; }
ySDLCallJournal::~ySDLCallJournal() {
    if (g_journal == this) g_journal = nullptr;
}

void SDL_Delay(Uint32 ms) {
    static const auto real = Next<void (*)(Uint32)>("SDL_Delay");
    if (g_journal) g_journal->Record("SDL_Delay(" + std::to_string(ms) + ")");
    if (real) real(ms);
}

void SDL_GL_SwapBuffers(void) {
    static const auto real = Next<void (*)(void)>("SDL_GL_SwapBuffers");
    if (g_journal) g_journal->Record("SDL_GL_SwapBuffers");
    if (real) real();
}
