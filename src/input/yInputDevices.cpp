#include "input/yInputDevices.h"

#include <cstddef>
#include <new>

#include "core/yLog.h"

namespace {

yInputDevices* s_instance = nullptr;  // the process-wide input devices, or null

// The keys that steer the keyboard device: key down sets the flag, key up clears it.
struct KeyFlag {
    SDLKey key;                  // SDL key symbol
    bool yInputDevice::*flag;    // flag of the keyboard device it drives
};
const KeyFlag kKeyFlags[] = {
    {SDLK_UP, &yInputDevice::up},
    {SDLK_DOWN, &yInputDevice::down},
    {SDLK_LEFT, &yInputDevice::left},
    {SDLK_RIGHT, &yInputDevice::right},
    {SDLK_SPACE, &yInputDevice::button1},
};

// Button flag k + 1 for the k of a ball, hat or button event.
bool yInputDevice::* const kButtonFlags[] = {
    &yInputDevice::button1,
    &yInputDevice::button2,
    &yInputDevice::button3,
    &yInputDevice::button4,
};

// Each device flag and the combined flag it feeds.
struct StateFlag {
    bool yInputDevice::*device;  // flag of one device
    bool yInputState::*state;    // combined flag
};
const StateFlag kStateFlags[] = {
    {&yInputDevice::up, &yInputState::up},
    {&yInputDevice::down, &yInputState::down},
    {&yInputDevice::left, &yInputState::left},
    {&yInputDevice::right, &yInputState::right},
    {&yInputDevice::button1, &yInputState::button1},
    {&yInputDevice::button2, &yInputState::button2},
    {&yInputDevice::button3, &yInputState::button3},
    {&yInputDevice::button4, &yInputState::button4},
};

// Axis values strictly beyond this set a direction; the threshold itself does not.
constexpr Sint16 kAxisThreshold = 10000;

// Ball, hat and button events are read alike: the third byte of the event record is
// the ball, hat or button number k, the fourth byte the value that sets button flag
// k + 1 when it is 1 (a pressed button, a hat pointing straight up). A ball event has
// no value field there: its fourth byte is the padding before the motion.
constexpr size_t kNumberByte = 2;
constexpr size_t kValueByte = 3;
static_assert(offsetof(SDL_JoyButtonEvent, button) == kNumberByte &&
                  offsetof(SDL_JoyButtonEvent, state) == kValueByte,
              "button event layout");
static_assert(offsetof(SDL_JoyHatEvent, hat) == kNumberByte &&
                  offsetof(SDL_JoyHatEvent, value) == kValueByte,
              "hat event layout");
static_assert(offsetof(SDL_JoyBallEvent, ball) == kNumberByte, "ball event layout");

// Joystick event kinds that drive the button flags.
const Uint8 kButtonEventTypes[] = {SDL_JOYBALLMOTION, SDL_JOYHATMOTION, SDL_JOYBUTTONDOWN,
                                   SDL_JOYBUTTONUP};

}  // namespace

yInputDevices* yInputDevices::Instance() { return s_instance; }

void yInputDevices::SetInstance(yInputDevices* devices) { s_instance = devices; }

yInputDevices::yInputDevices() {
    SDL_InitSubSystem(SDL_INIT_JOYSTICK);
    SDL_JoystickEventState(SDL_ENABLE);

    yInputDevice* keyboard = new (std::nothrow) yInputDevice;
    if (!keyboard) {
        yLog("yInputDevices:yInputDevices, no memory for the keyboard device!");
        Detect(true);
        return;
    }
    keyboard->kind = YID_KEYBOARD;
    keyboard->name.Assign("Keyboard");
    keyboard->buttons = 1;
    keyboard->axes = 2;
    if (!m_devices.Append(keyboard)) {
        yLog("yInputDevices:yInputDevices, no memory for the keyboard device!");
        delete keyboard;
    }

    Detect(true);
}

yInputDevices::~yInputDevices() {
    for (void* p = m_devices.First(); p; p = m_devices.Next()) {
        yInputDevice* device = static_cast<yInputDevice*>(p);
        if (device->joystick) SDL_JoystickClose(device->joystick);
        delete device;
    }
    m_devices.Clear();
    if (s_instance == this) s_instance = nullptr;
}

void yInputDevices::RemoveJoysticks() {
    void* p = m_devices.First();
    while (p) {
        yInputDevice* device = static_cast<yInputDevice*>(p);
        if (device->kind == YID_KEYBOARD) {
            p = m_devices.Next();
            continue;
        }
        if (device->joystick) SDL_JoystickClose(device->joystick);
        delete device;
        m_devices.RemoveCurrent();
        p = m_devices.Current();
    }
}

bool yInputDevices::Detect(bool log) {
    const uint32_t before = GetDeviceCount();

    RemoveJoysticks();
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    SDL_InitSubSystem(SDL_INIT_JOYSTICK);
    SDL_JoystickEventState(SDL_ENABLE);

    const int count = SDL_NumJoysticks();
    if (log) yLog("Joysticks Detected: %d", count);

    for (int i = 0; i < count; ++i) {
        yInputDevice* device = new (std::nothrow) yInputDevice;
        if (!device) {
            yLog("yInputDevices:Detect, no memory for joystick #%d!", i + 1);
            break;
        }
        device->kind = YID_JOYSTICK;
        device->joystick = SDL_JoystickOpen(i);
        device->name.Assign(SDL_JoystickName(i));
        const char* name = device->name.CStr() ? device->name.CStr() : "";
        if (device->joystick) {
            if (log) yLog("#%d: %s (valid)", i + 1, name);
            device->joystickIndex = SDL_JoystickIndex(device->joystick);
            device->buttons = SDL_JoystickNumButtons(device->joystick);
            device->axes = SDL_JoystickNumAxes(device->joystick);
            device->balls = SDL_JoystickNumBalls(device->joystick);
            device->hats = SDL_JoystickNumHats(device->joystick);
        } else if (log) {
            yLog("#%d: %s (INVALID !!!)", i + 1, name);
        }
        if (!m_devices.Append(device)) {
            yLog("yInputDevices:Detect, no memory for joystick #%d!", i + 1);
            if (device->joystick) SDL_JoystickClose(device->joystick);
            delete device;
        }
    }

    return GetDeviceCount() != before;
}

yInputDevice* yInputDevices::FindJoystick(uint8_t which) const {
    for (uint32_t i = 0; i < GetDeviceCount(); ++i) {
        yInputDevice* device = GetDevice(i);
        if (device && device->joystick && device->joystickIndex == which) return device;
    }
    return nullptr;
}

bool yInputDevices::HandleEvent(const SDL_Event* event) {
    if (!event) return false;

    if (event->type == SDL_KEYDOWN || event->type == SDL_KEYUP) {
        yInputDevice* keyboard = GetDevice(0);
        if (!keyboard || keyboard->kind != YID_KEYBOARD) return false;
        for (const KeyFlag& k : kKeyFlags) {
            if (event->key.keysym.sym == k.key) keyboard->*k.flag = (event->type == SDL_KEYDOWN);
        }
        return false;  // keys always go on to the application
    }

    if (event->type == SDL_JOYAXISMOTION) {
        yInputDevice* device = FindJoystick(event->jaxis.which);
        if (!device) return false;
        const Sint16 value = event->jaxis.value;
        if (event->jaxis.axis == 1) {
            device->up = value < -kAxisThreshold;
            device->down = value > kAxisThreshold;
            return true;
        }
        if (event->jaxis.axis == 0) {
            device->left = value < -kAxisThreshold;
            device->right = value > kAxisThreshold;
            return true;
        }
        return false;
    }

    for (Uint8 type : kButtonEventTypes) {
        if (event->type != type) continue;
        // Every joystick event starts with type and which; read the rest as bytes.
        const Uint8* raw = reinterpret_cast<const Uint8*>(event);
        yInputDevice* device = FindJoystick(event->jbutton.which);
        if (!device) return false;
        const Uint8 k = raw[kNumberByte];
        if (k >= sizeof(kButtonFlags) / sizeof(kButtonFlags[0])) return false;
        device->*kButtonFlags[k] = (raw[kValueByte] == 1);
        return true;
    }

    return false;
}

yInputState yInputDevices::GetCombinedState(bool joysticksOnly) {
    yInputState state;
    for (uint32_t i = 0; i < GetDeviceCount(); ++i) {
        const yInputDevice* device = GetDevice(i);
        if (!device || !device->enabled) continue;
        if (joysticksOnly && device->kind != YID_JOYSTICK) continue;
        for (const StateFlag& f : kStateFlags) {
            if (device->*f.device) state.*f.state = true;
        }
    }
    return state;
}

void yInputDevices::SetDeviceEnabled(uint32_t position, bool enabled) {
    yInputDevice* device = GetDevice(position);
    if (device) device->enabled = enabled;
}

uint32_t yInputDevices::GetDeviceCount() const { return m_devices.Count(); }

yInputDevice* yInputDevices::GetDevice(uint32_t position) const {
    return static_cast<yInputDevice*>(m_devices.GetAtIndex(position));
}
