/*
 * Checks how yInputDevices lists the keyboard and the joysticks, turns SDL events into eight flags
 * per device, and merges the flags of enabled devices. Fixture tests attach two joysticks, build
 * the device list, offer it hand-made events, and read the flags back as an eight-character
 * string. They also check the result of HandleEvent, which tells whether the event was consumed or
 * goes on to the application. Joysticks that the machine already has come first in SDL's
 * numbering, so positions are worked out from m_real: a joystick's place in the list is its SDL
 * index plus one, after the keyboard at 0.
 */
#include "input/yInputDevices.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "yTestJoysticks.h"
#include "yTestLog.h"

namespace {

// The eight flags of a device as "UDLR1234", with "-" for a flag that is off.
std::string Flags(const yInputDevice* d) {
    // This text equals no flag string, so a missing device fails the comparison with a readable
    // message instead of crashing the test.
    if (!d) return "(no device)";
    std::string s = "--------";
    if (d->up) s[0] = 'U';
    if (d->down) s[1] = 'D';
    if (d->left) s[2] = 'L';
    if (d->right) s[3] = 'R';
    if (d->button1) s[4] = '1';
    if (d->button2) s[5] = '2';
    if (d->button3) s[6] = '3';
    if (d->button4) s[7] = '4';
    return s;
}

// Uses the same letters and places as the device version, so combined and single states compare
// with the same literals: up with button 1 is "U---1---" in both.
std::string Flags(const yInputState& st) {
    std::string s = "--------";
    if (st.up) s[0] = 'U';
    if (st.down) s[1] = 'D';
    if (st.left) s[2] = 'L';
    if (st.right) s[3] = 'R';
    if (st.button1) s[4] = '1';
    if (st.button2) s[5] = '2';
    if (st.button3) s[6] = '3';
    if (st.button4) s[7] = '4';
    return s;
}

// Clears the whole union first, so that fields a builder does not set are 0 and a test's outcome
// cannot depend on leftover bytes.
SDL_Event Blank(Uint8 type) {
    SDL_Event e;
    std::memset(&e, 0, sizeof(e));
    e.type = type;
    return e;
}

// The value field is a signed 16-bit number, so value must stay within -32768 to 32767, and which
// must fit in a byte.
SDL_Event Axis(int which, int axis, int value) {
    SDL_Event e = Blank(SDL_JOYAXISMOTION);
    e.jaxis.which = static_cast<Uint8>(which);
    e.jaxis.axis = static_cast<Uint8>(axis);
    e.jaxis.value = static_cast<Sint16>(value);
    return e;
}

SDL_Event Button(Uint8 type, int which, int button) {
    SDL_Event e = Blank(type);
    e.jbutton.which = static_cast<Uint8>(which);
    e.jbutton.button = static_cast<Uint8>(button);
    e.jbutton.state = type == SDL_JOYBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    return e;
}

// The value is a mask of SDL_HAT_ bits, so a diagonal such as SDL_HAT_LEFTUP has two bits set and
// differs from SDL_HAT_UP.
SDL_Event Hat(int which, int hat, int value) {
    SDL_Event e = Blank(SDL_JOYHATMOTION);
    e.jhat.which = static_cast<Uint8>(which);
    e.jhat.hat = static_cast<Uint8>(hat);
    e.jhat.value = static_cast<Uint8>(value);
    return e;
}

SDL_Event Ball(int which, int ball) {
    SDL_Event e = Blank(SDL_JOYBALLMOTION);
    e.jball.which = static_cast<Uint8>(which);
    e.jball.ball = static_cast<Uint8>(ball);
    // The movement is deliberately not zero: the ball cases expect no flag, which shows that
    // motion of a ball presses nothing.
    e.jball.xrel = 5;
    e.jball.yrel = -5;
    return e;
}

SDL_Event Key(Uint8 type, SDLKey key) {
    SDL_Event e = Blank(type);
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    return e;
}

// Input devices over two SDL joysticks (after whatever real joysticks the machine has).
class InputDevicesTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_joysticks.Available()) << m_joysticks.Error();
        // Has to be read before attaching, since afterwards the count includes the test's own
        // joysticks.
        m_real = m_joysticks.Count();
        // Two axes, six buttons and one hat, the numbers that the list test expects back. Both
        // joysticks have to exist before yInputDevices is built, because its constructor makes the
        // list.
        ASSERT_TRUE(m_joysticks.Attach(2, 6, 1));
        ASSERT_TRUE(m_joysticks.Attach(2, 6, 1));
        m_devices.reset(new yInputDevices);
        // The keyboard, the machine's own joysticks and the two attached ones. With m_real = 0
        // that is three devices, with the attached joysticks at positions 1 and 2 and SDL indices
        // 0 and 1.
        ASSERT_EQ(m_devices->GetDeviceCount(), static_cast<uint32_t>(m_real + 3));
        m_joystickA = m_devices->GetDevice(m_real + 1);
        m_joystickB = m_devices->GetDevice(m_real + 2);
        ASSERT_TRUE(m_joystickA && m_joystickA->joystick && m_joystickB && m_joystickB->joystick);
        m_keyboard = m_devices->GetDevice(0);
    }

    // Offers ev to the devices; returns whether it was consumed.
    bool Offer(SDL_Event ev) { return m_devices->HandleEvent(&ev); }

    yTestJoysticks m_joysticks;  // first: outlives the devices that opened its joysticks
    std::unique_ptr<yInputDevices> m_devices;
    int m_real = 0;                       // joysticks of the machine itself
    yInputDevice* m_keyboard = nullptr;   // list position 0
    // Detect makes new joystick devices, so tests that call it fetch the joystick again by
    // position instead of using this pointer or m_joystickB.
    yInputDevice* m_joystickA = nullptr;          // first attached joystick
    yInputDevice* m_joystickB = nullptr;          // second attached joystick
};

TEST(InputDevicesAlone, WithoutJoysticksTheListIsTheKeyboard) {
    yTestJoysticks sdl;  // SDL up, no joystick attached
    if (sdl.Count() != 0) GTEST_SKIP() << "this machine has joysticks of its own";
    // Has to exist before the devices, because the message checked below is logged while they are
    // being constructed.
    yTestLog log;
    yInputDevices devices;
    ASSERT_EQ(devices.GetDeviceCount(), 1u);
    const yInputDevice* k = devices.GetDevice(0);
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->kind, YID_KEYBOARD);
    EXPECT_STREQ(k->name.CStr(), "Keyboard");
    // One button and two axes fit the keys that set flags: space for button 1, and the arrows for
    // the two directions.
    EXPECT_EQ(k->buttons, 1);
    EXPECT_EQ(k->axes, 2);
    EXPECT_EQ(k->balls, 0);
    EXPECT_EQ(k->hats, 0);
    EXPECT_EQ(k->joystickIndex, -1);
    EXPECT_EQ(k->joystick, nullptr);
    EXPECT_TRUE(k->enabled);
    EXPECT_EQ(Flags(k), "--------");
    EXPECT_EQ(devices.GetDevice(1), nullptr);
    EXPECT_TRUE(log.Has("Joysticks Detected: 0")) << log.Dump();
    // The result reports a change in the number of joysticks, and it is still 0.
    EXPECT_FALSE(devices.Detect(false));
}

TEST_F(InputDevicesTest, JoysticksFollowTheKeyboardWithSdlsNumbersAndNames) {
    EXPECT_EQ(m_keyboard->kind, YID_KEYBOARD);
    for (int i = 0; i < 2; ++i) {
        const int sdlIndex = m_real + i;
        const yInputDevice* d = m_devices->GetDevice(sdlIndex + 1);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->kind, YID_JOYSTICK);
        EXPECT_TRUE(d->enabled);
        EXPECT_EQ(d->joystickIndex, sdlIndex);
        EXPECT_STREQ(d->name.CStr(), SDL_JoystickName(sdlIndex));
        EXPECT_EQ(d->axes, 2);
        EXPECT_EQ(d->buttons, 6);
        EXPECT_EQ(d->hats, 1);
        EXPECT_EQ(d->balls, 0);
        EXPECT_EQ(Flags(d), "--------");
    }
}

TEST_F(InputDevicesTest, DetectLogsWhatItFindsAndReportsChangedCounts) {
    yTestLog log;
    // The argument turns logging on; the calls with false further down leave the log empty.
    EXPECT_FALSE(m_devices->Detect(true)) << "same joysticks, same count";
    EXPECT_TRUE(log.Has("Joysticks Detected: " + std::to_string(m_real + 2))) << log.Dump();
    const std::string name = SDL_JoystickName(m_real);
    // The logged number is the list position, not the SDL index: with m_real = 0 the first
    // attached joystick is "#1". Both lines expect the same name, as the two joysticks are
    // attached with the same shape.
    EXPECT_TRUE(log.Has("#" + std::to_string(m_real + 1) + ": " + name + " (valid)")) << log.Dump();
    EXPECT_TRUE(log.Has("#" + std::to_string(m_real + 2) + ": " + name + " (valid)")) << log.Dump();

    log.Clear();
    ASSERT_TRUE(m_joysticks.Attach(1, 1, 0));
    // The comparison is with the previous detection, so adding a joystick and removing it again
    // each report a change.
    EXPECT_TRUE(m_devices->Detect(false));
    EXPECT_EQ(m_devices->GetDeviceCount(), static_cast<uint32_t>(m_real + 4));
    EXPECT_EQ(m_devices->GetDevice(0)->kind, YID_KEYBOARD) << "the keyboard stays first";
    EXPECT_EQ(log.Messages().size(), 0u) << log.Dump();

    ASSERT_TRUE(m_joysticks.DetachLast());
    EXPECT_TRUE(m_devices->Detect(false));
    EXPECT_EQ(m_devices->GetDeviceCount(), static_cast<uint32_t>(m_real + 3));
}

TEST_F(InputDevicesTest, DetectForgetsTheOldJoystickStates) {
    ASSERT_TRUE(Offer(Axis(m_joystickA->joystickIndex, 1, -20000)));
    // Set directly rather than through a key event, to show that this very device object survives
    // the detection while the joystick's state is lost.
    m_keyboard->up = true;
    m_devices->Detect(false);
    EXPECT_EQ(Flags(m_devices->GetDevice(m_real + 1)), "--------");
    EXPECT_EQ(Flags(m_devices->GetDevice(0)), "U-------") << "the keyboard device is kept";
}

struct AxisCase {
    const char* name;
    int axis;
    int value;
    const char* flags;  // of the joystick afterwards, from a clear state
    bool consumed;
};

// A flag needs a value beyond 10000 in either direction: -10000 sets nothing, -10001 sets up.
// Events for axes 0 and 1 are consumed even when they set no flag, while those of higher axes are
// passed on. The end values guard against overflow, since -32768 has no positive counterpart in 16
// bits.
TEST_F(InputDevicesTest, AxisThresholdsAreStrict) {
    const AxisCase cases[] = {
        {"axis 1 far up", 1, -20000, "U-------", true},
        {"axis 1 at -10000", 1, -10000, "--------", true},
        {"axis 1 at -10001", 1, -10001, "U-------", true},
        {"axis 1 at +10000", 1, 10000, "--------", true},
        {"axis 1 at +10001", 1, 10001, "-D------", true},
        {"axis 1 at the end", 1, -32768, "U-------", true},
        {"axis 1 at the other end", 1, 32767, "-D------", true},
        {"axis 0 at -10001", 0, -10001, "--L-----", true},
        {"axis 0 at -10000", 0, -10000, "--------", true},
        {"axis 0 at +10001", 0, 10001, "---R----", true},
        {"axis 0 at +10000", 0, 10000, "--------", true},
        {"axis 2 is not ours", 2, -20000, "--------", false},
        {"axis 7 is not ours", 7, 20000, "--------", false},
    };
    for (const AxisCase& c : cases) {
        m_devices->Detect(false);  // fresh devices, all flags clear
        // Fetched after the detection above, which replaced the joystick devices.
        yInputDevice* a = m_devices->GetDevice(m_real + 1);
        ASSERT_NE(a, nullptr);
        const bool consumed = Offer(Axis(a->joystickIndex, c.axis, c.value));
        EXPECT_EQ(consumed, c.consumed) << c.name;
        EXPECT_EQ(Flags(a), c.flags) << c.name << ": expected " << c.flags << ", got " << Flags(a);
    }
}

TEST_F(InputDevicesTest, EachAxisEventClearsBothFlagsOfItsAxisOnly) {
    // Axis 1 holds up and down, axis 0 left and right. An event first clears the pair of its own
    // axis, so opposite directions are never on together and the other axis keeps its flag.
    const int j = m_joystickA->joystickIndex;
    EXPECT_TRUE(Offer(Axis(j, 1, -20000)));
    EXPECT_TRUE(Offer(Axis(j, 0, 20000)));
    EXPECT_EQ(Flags(m_joystickA), "U--R----");
    EXPECT_TRUE(Offer(Axis(j, 1, 20000)));
    EXPECT_EQ(Flags(m_joystickA), "-D-R----") << "up cleared when the stick goes down";
    EXPECT_TRUE(Offer(Axis(j, 1, 0)));
    EXPECT_EQ(Flags(m_joystickA), "---R----") << "centring axis 1 clears it, axis 0 stays";
    EXPECT_TRUE(Offer(Axis(j, 0, 0)));
    EXPECT_EQ(Flags(m_joystickA), "--------");
}

struct ButtonCase {
    const char* name;
    SDL_Event event;    // `which` is filled in by the test
    const char* flags;  // of the joystick afterwards, from a clear state
    bool consumed;
};

// Number n of a button or hat, from 0 to 3, drives button flag n + 1, so hat 2 up sets button 3.
// Only the exact value SDL_HAT_UP presses; right and the diagonal are consumed without setting a
// flag. Numbers from 4 up are passed on. The limit is the number in the event, not what the
// joystick has: hat 2 is accepted although the joystick has one hat.
TEST_F(InputDevicesTest, BallsHatsAndButtonsZeroToThreeDriveTheButtonFlags) {
    const ButtonCase cases[] = {
        {"button 0 pressed", Button(SDL_JOYBUTTONDOWN, 0, 0), "----1---", true},
        {"button 1 pressed", Button(SDL_JOYBUTTONDOWN, 0, 1), "-----2--", true},
        {"button 2 pressed", Button(SDL_JOYBUTTONDOWN, 0, 2), "------3-", true},
        {"button 3 pressed", Button(SDL_JOYBUTTONDOWN, 0, 3), "-------4", true},
        {"button 4 pressed", Button(SDL_JOYBUTTONDOWN, 0, 4), "--------", false},
        {"button 5 pressed", Button(SDL_JOYBUTTONDOWN, 0, 5), "--------", false},
        {"button 1 released", Button(SDL_JOYBUTTONUP, 0, 1), "--------", true},
        {"button 9 released", Button(SDL_JOYBUTTONUP, 0, 9), "--------", false},
        {"hat 0 up", Hat(0, 0, SDL_HAT_UP), "----1---", true},
        {"hat 2 up", Hat(0, 2, SDL_HAT_UP), "------3-", true},
        {"hat 0 right", Hat(0, 0, SDL_HAT_RIGHT), "--------", true},
        {"hat 0 up and left", Hat(0, 0, SDL_HAT_LEFTUP), "--------", true},
        {"hat 4 up", Hat(0, 4, SDL_HAT_UP), "--------", false},
        {"ball 1", Ball(0, 1), "--------", true},
        {"ball 4", Ball(0, 4), "--------", false},
    };
    // Copied by value because the joystick index is written into the event below and the table is
    // const.
    for (ButtonCase c : cases) {
        m_devices->Detect(false);
        yInputDevice* a = m_devices->GetDevice(m_real + 1);
        ASSERT_NE(a, nullptr);
        // Works for hat and ball events too: in SDL's joystick events the index is the byte right
        // after the type, whichever member of the union is used.
        c.event.jbutton.which = static_cast<Uint8>(a->joystickIndex);
        const bool consumed = m_devices->HandleEvent(&c.event);
        EXPECT_EQ(consumed, c.consumed) << c.name;
        EXPECT_EQ(Flags(a), c.flags) << c.name << ": expected " << c.flags << ", got " << Flags(a);
        EXPECT_EQ(Flags(m_devices->GetDevice(0)), "--------") << c.name << " touched the keyboard";
    }
}

TEST_F(InputDevicesTest, ReleasingAButtonClearsItsFlag) {
    const int j = m_joystickA->joystickIndex;
    EXPECT_TRUE(Offer(Button(SDL_JOYBUTTONDOWN, j, 1)));
    EXPECT_TRUE(Offer(Button(SDL_JOYBUTTONDOWN, j, 3)));
    EXPECT_EQ(Flags(m_joystickA), "-----2-4");
    EXPECT_TRUE(Offer(Button(SDL_JOYBUTTONUP, j, 1)));
    EXPECT_EQ(Flags(m_joystickA), "-------4");
    // Button 3 and hat 3 share one flag, so centring the hat releases a button that is still held
    // down.
    EXPECT_TRUE(Offer(Hat(j, 3, SDL_HAT_CENTERED)));
    EXPECT_EQ(Flags(m_joystickA), "--------") << "a centred hat clears its button flag";
}

TEST_F(InputDevicesTest, EventsReachOnlyTheJoystickTheyName) {
    // Aims at the second joystick, so a handler that ignored the index and took the first one
    // would be caught.
    EXPECT_TRUE(Offer(Axis(m_joystickB->joystickIndex, 1, -20000)));
    EXPECT_TRUE(Offer(Button(SDL_JOYBUTTONDOWN, m_joystickB->joystickIndex, 0)));
    EXPECT_EQ(Flags(m_joystickB), "U---1---");
    EXPECT_EQ(Flags(m_joystickA), "--------");
    EXPECT_EQ(Flags(m_keyboard), "--------");
}

TEST_F(InputDevicesTest, EventsOfUnlistedJoysticksGoOnToTheApplication) {
    // Far above the indices in the list, so no device matches. The same kinds of event are
    // consumed when they name a listed joystick.
    const int unknown = m_real + 40;
    const SDL_Event events[] = {Axis(unknown, 1, -20000), Axis(unknown, 0, 20000),
                                Button(SDL_JOYBUTTONDOWN, unknown, 0),
                                Button(SDL_JOYBUTTONUP, unknown, 1), Hat(unknown, 0, SDL_HAT_UP),
                                Ball(unknown, 0)};
    for (const SDL_Event& e : events) {
        EXPECT_FALSE(m_devices->HandleEvent(&e)) << "event kind " << int(e.type);
    }
    EXPECT_EQ(Flags(m_joystickA), "--------");
    EXPECT_EQ(Flags(m_joystickB), "--------");
}

struct KeyCase {
    const char* name;
    SDLKey key;
    const char* flags;  // of the keyboard while the key is down
};

// Arrow keys and space set flags, while return, letters and the keypad do not. HandleEvent answers
// false each time, so the application still sees keys that changed a flag. Releasing each key
// before the next case keeps the cases independent.
TEST_F(InputDevicesTest, KeysDriveTheKeyboardAndAreNeverConsumed) {
    const KeyCase cases[] = {
        {"up", SDLK_UP, "U-------"},       {"down", SDLK_DOWN, "-D------"},
        {"left", SDLK_LEFT, "--L-----"},   {"right", SDLK_RIGHT, "---R----"},
        {"space", SDLK_SPACE, "----1---"}, {"return", SDLK_RETURN, "--------"},
        {"a", SDLK_a, "--------"},         {"keypad 8", SDLK_KP8, "--------"},
    };
    for (const KeyCase& c : cases) {
        EXPECT_FALSE(Offer(Key(SDL_KEYDOWN, c.key))) << c.name << " down";
        EXPECT_EQ(Flags(m_keyboard), c.flags)
            << c.name << ": expected " << c.flags << ", got " << Flags(m_keyboard);
        EXPECT_FALSE(Offer(Key(SDL_KEYUP, c.key))) << c.name << " up";
        EXPECT_EQ(Flags(m_keyboard), "--------") << c.name << " released";
        EXPECT_EQ(Flags(m_joystickA), "--------") << c.name << " touched a joystick";
    }
}

TEST_F(InputDevicesTest, KeysHeldTogetherKeepTheirOwnFlags) {
    Offer(Key(SDL_KEYDOWN, SDLK_UP));
    Offer(Key(SDL_KEYDOWN, SDLK_SPACE));
    EXPECT_EQ(Flags(m_keyboard), "U---1---");
    // Releasing one key must clear its own flag alone, leaving space held.
    Offer(Key(SDL_KEYUP, SDLK_UP));
    EXPECT_EQ(Flags(m_keyboard), "----1---");
}

// Each event kind here is neither a key nor a joystick event, so it must be passed on whatever its
// bytes hold.
TEST_F(InputDevicesTest, OtherEventsChangeNothingAndGoOn) {
    const Uint8 kinds[] = {SDL_ACTIVEEVENT, SDL_MOUSEMOTION, SDL_MOUSEBUTTONDOWN,
                           SDL_MOUSEBUTTONUP, SDL_QUIT, SDL_SYSWMEVENT, SDL_VIDEORESIZE,
                           SDL_VIDEOEXPOSE, SDL_USEREVENT, SDL_NOEVENT};
    for (Uint8 kind : kinds) {
        SDL_Event e = Blank(kind);
        // Bytes that would read as "joystick 0, number 0, value 1" if misread.
        reinterpret_cast<Uint8*>(&e)[1] = static_cast<Uint8>(m_joystickA->joystickIndex);
        // In a button or hat event byte 2 is the number, left at 0 here, and byte 3 the state or
        // value. A handler that skipped the type check would set button 1 of the first joystick.
        reinterpret_cast<Uint8*>(&e)[3] = 1;
        EXPECT_FALSE(m_devices->HandleEvent(&e)) << "event kind " << int(kind);
    }
    // A null pointer is accepted and reported as not consumed.
    EXPECT_FALSE(m_devices->HandleEvent(nullptr));
    EXPECT_EQ(Flags(m_joystickA), "--------");
    EXPECT_EQ(Flags(m_keyboard), "--------");
}

// The combined state has a flag on when at least one enabled device has it on, and the argument
// true leaves the keyboard out. Devices are then switched off one by one, so each expected string
// loses just what that device contributed.
TEST_F(InputDevicesTest, CombinedStateOfEnabledJoysticks) {
    Offer(Axis(m_joystickA->joystickIndex, 1, -20000));              // a: up
    Offer(Button(SDL_JOYBUTTONDOWN, m_joystickB->joystickIndex, 0));  // b: button 1
    Offer(Key(SDL_KEYDOWN, SDLK_DOWN));                       // keyboard: down

    EXPECT_EQ(Flags(m_devices->GetCombinedState(true)), "U---1---") << "joysticks only";
    EXPECT_EQ(Flags(m_devices->GetCombinedState(false)), "UD--1---") << "keyboard too";

    m_devices->SetDeviceEnabled(m_real + 2, false);
    EXPECT_EQ(Flags(m_devices->GetCombinedState(true)), "U-------") << "b disabled";
    m_devices->SetDeviceEnabled(0, false);
    EXPECT_EQ(Flags(m_devices->GetCombinedState(false)), "U-------") << "keyboard disabled";
    m_devices->SetDeviceEnabled(m_real + 1, false);
    EXPECT_EQ(Flags(m_devices->GetCombinedState(false)), "--------") << "all disabled";

    m_devices->SetDeviceEnabled(m_real + 2, true);
    Offer(Axis(m_joystickB->joystickIndex, 0, 20000));
    Offer(Button(SDL_JOYBUTTONDOWN, m_joystickB->joystickIndex, 3));
    // Button 1 comes from the press before the second joystick was disabled: switching a device
    // off hides its flags without clearing them. The first joystick is still disabled, so its up
    // flag is missing.
    EXPECT_EQ(Flags(m_devices->GetCombinedState(true)), "---R1--4");
}

// Disabling affects only the combined state. The event is still consumed and recorded, so the
// direction shows up as soon as the joystick is enabled again, without a new event.
TEST_F(InputDevicesTest, DisabledJoysticksStillTrackTheirEvents) {
    m_devices->SetDeviceEnabled(m_real + 1, false);
    EXPECT_TRUE(Offer(Axis(m_joystickA->joystickIndex, 1, -20000)));
    EXPECT_EQ(Flags(m_joystickA), "U-------");
    EXPECT_EQ(Flags(m_devices->GetCombinedState(true)), "--------");
    m_devices->SetDeviceEnabled(m_real + 1, true);
    EXPECT_EQ(Flags(m_devices->GetCombinedState(true)), "U-------");
}

TEST_F(InputDevicesTest, PositionsOutsideTheListAreIgnored) {
    const uint32_t count = m_devices->GetDeviceCount();
    EXPECT_EQ(m_devices->GetDevice(count), nullptr);
    // The largest position is tried as well as the first one past the end, because adding 1 to it
    // would wrap round to 0.
    EXPECT_EQ(m_devices->GetDevice(0xFFFFFFFFu), nullptr);
    m_devices->SetDeviceEnabled(count, false);
    m_devices->SetDeviceEnabled(0xFFFFFFFFu, false);
    // The calls above return nothing to check, so the test makes sure that no listed device was
    // switched off by them.
    for (uint32_t i = 0; i < count; ++i) EXPECT_TRUE(m_devices->GetDevice(i)->enabled) << i;
}

TEST_F(InputDevicesTest, InstanceIsClearedByTheObjectItPointsTo) {
    // The fixture has already built its devices, so this shows that constructing an object does
    // not register it; SetInstance has to be called.
    EXPECT_EQ(yInputDevices::Instance(), nullptr);
    yInputDevices::SetInstance(m_devices.get());
    EXPECT_EQ(yInputDevices::Instance(), m_devices.get());
    {
        // Destroyed at the end of this block. Its destructor must compare itself with the
        // registered pointer first, or it would clear the entry of m_devices.
        yInputDevices other;
        EXPECT_EQ(yInputDevices::Instance(), m_devices.get());
    }
    EXPECT_EQ(yInputDevices::Instance(), m_devices.get()) << "another object leaves it alone";
    // Destroys the registered object itself, which has to leave null behind rather than a dangling
    // pointer. The fixture's device pointers are unusable from here on.
    m_devices.reset();
    EXPECT_EQ(yInputDevices::Instance(), nullptr);
}

}  // namespace
