#pragma once

// Joysticks for tests, made by SDL itself. SDL 1.2 here is the compatibility layer over
// SDL2, and SDL2's virtual joystick driver lists, opens and numbers its joysticks like
// real ones, so the code under test runs against SDL's own joystick calls.
//
// The object keeps SDL2's joystick subsystem up while it lives, so that the joysticks
// survive the restart of the subsystem that yInputDevices::Detect does. Destroy every
// yInputDevices before the joysticks it opened (declare this object first).
class yTestJoysticks {
public:
    // SDL_Init(0), then a hold on SDL2's joystick subsystem.
    yTestJoysticks();
    // Detaches every joystick it attached and gives the hold back.
    ~yTestJoysticks();
    yTestJoysticks(const yTestJoysticks&) = delete;
    yTestJoysticks& operator=(const yTestJoysticks&) = delete;

    // False when SDL2's virtual joysticks cannot be reached; Error() says why.
    bool Available() const { return m_attach != nullptr; }
    const char* Error() const { return m_error; }

    // Joysticks that SDL lists right now, virtual ones included. (SDL 1.2's own count
    // is only brought up to date when its joystick subsystem restarts.)
    int Count() const;

    // Attaches a joystick named "Virtual Joystick" with these counts; true on success.
    bool Attach(int axes, int buttons, int hats);
    // Detaches the joystick attached last; true on success.
    bool DetachLast();

private:
    using InitFn = int (*)(unsigned flags);
    using QuitFn = void (*)(unsigned flags);
    using AttachFn = int (*)(int type, int axes, int buttons, int hats);
    using DetachFn = int (*)(int index);
    using CountFn = int (*)();

    void* m_library = nullptr;     // SDL2, as loaded by the compatibility layer
    InitFn m_init = nullptr;       // SDL2 SDL_InitSubSystem
    QuitFn m_quit = nullptr;       // SDL2 SDL_QuitSubSystem
    AttachFn m_attach = nullptr;   // SDL2 SDL_JoystickAttachVirtual
    DetachFn m_detach = nullptr;   // SDL2 SDL_JoystickDetachVirtual
    CountFn m_countFn = nullptr;  // SDL2 SDL_NumJoysticks
    bool m_holding = false;        // the joystick subsystem is held
    int m_indices[16] = {};        // SDL2 device indices attached, in order
    int m_count = 0;               // entries of m_indices in use
    const char* m_error = "";      // why Available() is false
};
