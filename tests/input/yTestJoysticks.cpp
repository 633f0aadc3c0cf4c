#include "yTestJoysticks.h"

#include <SDL.h>
#include <dlfcn.h>

namespace {
constexpr unsigned kSdl2InitJoystick = 0x200u;  // SDL2's SDL_INIT_JOYSTICK
constexpr int kSdl2TypeUnknown = 0;              // SDL2's SDL_JOYSTICK_TYPE_UNKNOWN
}  // namespace

yTestJoysticks::yTestJoysticks() {
    if (SDL_Init(0) != 0) {
        error_ = "SDL_Init(0) failed";
        return;
    }
    library_ = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_NOLOAD);
    if (!library_) library_ = dlopen("libSDL2-2.0.so.0", RTLD_NOW);
    if (!library_) {
        error_ = "SDL2 is not loaded";
        return;
    }
    init_ = reinterpret_cast<InitFn>(dlsym(library_, "SDL_InitSubSystem"));
    quit_ = reinterpret_cast<QuitFn>(dlsym(library_, "SDL_QuitSubSystem"));
    detach_ = reinterpret_cast<DetachFn>(dlsym(library_, "SDL_JoystickDetachVirtual"));
    count_fn_ = reinterpret_cast<CountFn>(dlsym(library_, "SDL_NumJoysticks"));
    AttachFn attach = reinterpret_cast<AttachFn>(dlsym(library_, "SDL_JoystickAttachVirtual"));
    if (!init_ || !quit_ || !detach_ || !count_fn_ || !attach) {
        error_ = "SDL2 has no virtual joysticks";
        return;
    }
    if (init_(kSdl2InitJoystick) != 0) {
        error_ = "SDL2's joystick subsystem does not start";
        return;
    }
    holding_ = true;
    attach_ = attach;
}

yTestJoysticks::~yTestJoysticks() {
    while (count_ > 0 && DetachLast()) {
    }
    if (holding_) quit_(kSdl2InitJoystick);
    if (library_) dlclose(library_);
}

int yTestJoysticks::Count() const { return count_fn_ ? count_fn_() : 0; }

bool yTestJoysticks::Attach(int axes, int buttons, int hats) {
    if (!attach_ || count_ >= static_cast<int>(sizeof(indices_) / sizeof(indices_[0]))) return false;
    const int index = attach_(kSdl2TypeUnknown, axes, buttons, hats);
    if (index < 0) return false;
    indices_[count_++] = index;
    return true;
}

bool yTestJoysticks::DetachLast() {
    if (!detach_ || count_ == 0) return false;
    // Detaching shifts the indices behind it, so the last one goes first.
    if (detach_(indices_[count_ - 1]) != 0) return false;
    --count_;
    return true;
}
