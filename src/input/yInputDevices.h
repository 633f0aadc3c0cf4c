#pragma once

#include <SDL.h>
#include <cstdint>

#include "core/yList.h"
#include "core/yString.h"

// Kinds of input device.
enum : int32_t {
    YID_KEYBOARD = 1,  // the one keyboard, always list position 0
    YID_JOYSTICK = 2,  // a joystick that SDL lists, opened or not
};

// The combined flags of several devices (yInputDevices::GetCombinedState).
struct yInputState {
    bool up = false;       // some device points up
    bool down = false;     // some device points down
    bool left = false;     // some device points left
    bool right = false;    // some device points right
    bool button1 = false;  // some device holds button 1
    bool button2 = false;  // some device holds button 2
    bool button3 = false;  // some device holds button 3
    bool button4 = false;  // some device holds button 4
};

// One keyboard or joystick with its small state: four direction flags and four
// button flags. Owned by yInputDevices; the flags change only through
// yInputDevices::HandleEvent.
struct yInputDevice {
    int32_t kind = YID_KEYBOARD;       // YID_KEYBOARD or YID_JOYSTICK
    bool enabled = true;               // counted by GetCombinedState; true when created
    SDL_Joystick* joystick = nullptr;  // open SDL joystick; null for the keyboard and
                                       // for a joystick that failed to open
    int32_t joystickIndex = -1;        // SDL_JoystickIndex of the open joystick; -1 for
                                       // the keyboard and a joystick that failed to open
    bool up = false;                   // direction flags
    bool down = false;
    bool left = false;
    bool right = false;
    bool button1 = false;              // button flags
    bool button2 = false;
    bool button3 = false;
    bool button4 = false;
    yString name;                      // "Keyboard", or SDL_JoystickName
    int32_t buttons = 0;               // keyboard 1; joystick SDL_JoystickNumButtons
    int32_t axes = 0;                  // keyboard 2; joystick SDL_JoystickNumAxes
    int32_t balls = 0;                 // keyboard 0; joystick SDL_JoystickNumBalls
    int32_t hats = 0;                  // keyboard 0; joystick SDL_JoystickNumHats
};

// The keyboard and every joystick that SDL reports, as one list of devices.
//
// List position 0 is the keyboard; the joysticks follow in SDL's numbering, those that
// failed to open included (the settings' "device_number" counts in these positions).
// The framework offers every event to HandleEvent before the application sees it:
// joystick events that change a device are consumed here, keyboard events update the
// keyboard device and go on.
//
// Needs SDL to be initialised (SDL_Init, with any subsystems). Main thread only.
class yInputDevices {
public:
    // Starts SDL's joystick subsystem with joystick events on, lists the keyboard and
    // detects the joysticks (logging what it finds).
    yInputDevices();
    // Closes every open joystick and frees every device. Clears Instance() when it
    // points here.
    ~yInputDevices();

    yInputDevices(const yInputDevices&) = delete;
    yInputDevices& operator=(const yInputDevices&) = delete;

    // Drops every joystick entry, restarts SDL's joystick subsystem and lists its
    // joysticks again. log: log the count and one line per joystick. True when the
    // number of devices changed.
    bool Detect(bool log);

    // Updates the flags from one event; true when the event was consumed (a joystick
    // axis 0/1, or a ball, hat or button 0-3, of a listed joystick). Key events of the
    // arrow keys and Space update the keyboard but are never consumed. Null: false.
    bool HandleEvent(const SDL_Event* event);

    // The OR of the flags of every enabled device; joysticksOnly leaves the keyboard out.
    yInputState GetCombinedState(bool joysticksOnly);

    // Sets the enabled flag of the device at position; no device there: nothing.
    void SetDeviceEnabled(uint32_t position, bool enabled);
    // Number of devices, the keyboard included.
    uint32_t GetDeviceCount() const;
    // The device at position, or null.
    yInputDevice* GetDevice(uint32_t position) const;

    // The process-wide input devices (null while none). The framework creates the
    // object and sets it; whoever destroys it clears it.
    static yInputDevices* Instance();
    static void SetInstance(yInputDevices* devices);

private:
    // The listed device whose open joystick has SDL index `which`, or null.
    yInputDevice* FindJoystick(uint8_t which) const;
    // Closes and frees every joystick entry, keeping the keyboard.
    void RemoveJoysticks();

    yList m_devices;  // yInputDevice pointers, owned; the keyboard first
};
