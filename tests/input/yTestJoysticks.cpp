/*
 * Looks up SDL2's joystick functions at run time and uses them to attach and detach virtual
 * devices. The constructor stops at the first step that fails and leaves its reason in m_error;
 * m_attach is set last, so it is non-null only when everything before it worked. The destructor
 * undoes the steps that succeeded.
 */
#include "yTestJoysticks.h"

#include <SDL.h>
#include <dlfcn.h>

namespace {
constexpr unsigned kSdl2InitJoystick = 0x200u;  // SDL2's SDL_INIT_JOYSTICK
constexpr int kSdl2TypeUnknown = 0;              // SDL2's SDL_JOYSTICK_TYPE_UNKNOWN
}  // namespace

yTestJoysticks::yTestJoysticks() {
    if (SDL_Init(0) != 0) {
        m_error = "SDL_Init(0) failed";
        return;
    }
    // RTLD_NOLOAD yields a handle only if the library is already in the process, and like the
    // plain dlopen it adds a reference for dlclose to drop.
    m_library = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_NOLOAD);
    if (!m_library) m_library = dlopen("libSDL2-2.0.so.0", RTLD_NOW);
    if (!m_library) {
        m_error = "SDL2 is not loaded";
        return;
    }
    m_init = reinterpret_cast<InitFn>(dlsym(m_library, "SDL_InitSubSystem"));
    m_quit = reinterpret_cast<QuitFn>(dlsym(m_library, "SDL_QuitSubSystem"));
    m_detach = reinterpret_cast<DetachFn>(dlsym(m_library, "SDL_JoystickDetachVirtual"));
    m_countFn = reinterpret_cast<CountFn>(dlsym(m_library, "SDL_NumJoysticks"));
    AttachFn attach = reinterpret_cast<AttachFn>(dlsym(m_library, "SDL_JoystickAttachVirtual"));
    if (!m_init || !m_quit || !m_detach || !m_countFn || !attach) {
        m_error = "SDL2 has no virtual joysticks";
        return;
    }
    if (m_init(kSdl2InitJoystick) != 0) {
        m_error = "SDL2's joystick subsystem does not start";
        return;
    }
    m_holding = true;
    m_attach = attach;
}

yTestJoysticks::~yTestJoysticks() {
    // A failed detach ends the loop, which would otherwise never finish because m_count stays the
    // same.
    while (m_count > 0 && DetachLast()) {
    }
    if (m_holding) m_quit(kSdl2InitJoystick);
    if (m_library) dlclose(m_library);
}

int yTestJoysticks::Count() const { return m_countFn ? m_countFn() : 0; }

bool yTestJoysticks::Attach(int axes, int buttons, int hats) {
    // With 16 slots, a 17th attach returns false before SDL is called.
    if (!m_attach || m_count >= static_cast<int>(sizeof(m_indices) / sizeof(m_indices[0]))) return false;
    const int index = m_attach(kSdl2TypeUnknown, axes, buttons, hats);
    if (index < 0) return false;
    m_indices[m_count++] = index;
    return true;
}

bool yTestJoysticks::DetachLast() {
    if (!m_detach || m_count == 0) return false;
    // Detaching shifts the indices behind it, so the last one goes first.
    if (m_detach(m_indices[m_count - 1]) != 0) return false;
    --m_count;
    return true;
}
