// The framework against the tests' own application, on a real X server: events
// pushed into SDL reach the input state, the input devices and the application in
// order; start-up and shutdown run in their orders; the language list is read.
#include <gtest/gtest.h>
#include <SDL.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "config/ySettings.h"
#include "framework/yFramework.h"
#include "framework/yTimer.h"
#include "gfx/yGfx.h"
#include "gfx/yNativeWindow.h"
#include "gfx/ySurfaceManager.h"
#include "gfx/ySurface_Software.h"
#include "input/yInputDevices.h"
#include "resources/yDataFolders.h"
#include "resources/ySTF.h"
#include "ySTFWriter.h"
#include "yShutdownWatch.h"
#include "yTestApp.h"
#include "yTestDir.h"
#include "yTestLog.h"

// Last: Xlib's macros (None, Bool, Status) would clash with the headers above.
#include <X11/Xlib.h>

namespace {

// ---- events ---------------------------------------------------------------------

SDL_Event Key(Uint8 type, SDLKey sym, SDLMod mod = KMOD_NONE) {
    // SDL_Event is a union whose members all start with the type byte, so e.type and e.key.type
    // are the same storage. The braces zero the rest, so no leftover bytes reach the framework.
    SDL_Event e{};
    e.type = type;
    e.key.type = type;
    // Any type other than SDL_KEYDOWN gives a released key, so pass only the two key types.
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    return e;
}

// The position is unsigned 16-bit and the movement signed, as in SDL's own record. A test can
// therefore send x = 40000, which no longer fits the framework's signed mouseX.
SDL_Event Motion(Uint16 x, Uint16 y, Sint16 xrel, Sint16 yrel) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.xrel = xrel;
    e.motion.yrel = yrel;
    return e;
}

// The fixed position 10,10 differs from the starting pointer 320,240. The input-state cases expect
// the pointer to stay at 320,240 after a button event, so one that moved it would be noticed.
SDL_Event Button(Uint8 type, Uint8 button) {
    SDL_Event e{};
    e.type = type;
    e.button.type = type;
    e.button.button = button;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = 10;
    e.button.y = 10;
    return e;
}

// The code is the event's only mark. Tests give each user event its own number to follow it
// through the queues.
SDL_Event User(int code) {
    SDL_Event e{};
    e.type = SDL_USEREVENT;
    e.user.type = SDL_USEREVENT;
    e.user.code = code;
    return e;
}

SDL_Event Quit() {
    SDL_Event e{};
    e.type = SDL_QUIT;
    return e;
}

// Takes the events by value because SDL_PushEvent wants a non-const pointer. SDL's video must be
// up, so call it after Start. A failed push records the failure and leaves only this function:
// later events are not pushed, but the calling test goes on.
void Push(std::vector<SDL_Event> events) {
    for (SDL_Event& e : events) ASSERT_EQ(SDL_PushEvent(&e), 0) << SDL_GetError();
}

// Short description of an event, for "expected, got" messages.
std::string Describe(const SDL_Event& e) {
    // Only the fields written here take part in comparisons made through these texts; a key's
    // modifiers and a button's position do not. The int casts make the 8-bit values print as
    // numbers instead of characters.
    std::ostringstream s;
    switch (e.type) {
        case SDL_KEYDOWN: s << "keydown " << e.key.keysym.sym; break;
        case SDL_KEYUP: s << "keyup " << e.key.keysym.sym; break;
        case SDL_MOUSEMOTION:
            s << "motion " << e.motion.x << "," << e.motion.y << " rel " << e.motion.xrel << "," << e.motion.yrel;
            break;
        case SDL_MOUSEBUTTONDOWN: s << "buttondown " << int(e.button.button); break;
        case SDL_MOUSEBUTTONUP: s << "buttonup " << int(e.button.button); break;
        case SDL_USEREVENT: s << "user " << e.user.code; break;
        default: s << "type " << int(e.type);
    }
    return s.str();
}

std::string Describe(const std::vector<SDL_Event>& events) {
    // Two user events 5 and 6 give "[user 5; user 6]", and an empty list gives "[]". Comparing two
    // such texts checks the number, the order and the described contents of the events at once.
    std::string s;
    for (const SDL_Event& e : events) s += (s.empty() ? "" : "; ") + Describe(e);
    return "[" + s + "]";
}

// Moves the X pointer to the screen's far corner, away from the program window, so
// that the server sends the window no crossing or motion events during a test.
void ParkPointer() {
    // Uses a connection of its own, as it runs before the framework has opened a window. Without a
    // display it does nothing and the test goes on.
    Display* d = XOpenDisplay(nullptr);
    if (!d) return;
    Window root = DefaultRootWindow(d);
    // With no source window and the root as destination, the coordinates are absolute, and the
    // last pixel is size - 1. XSync then waits until the server has carried out the move before
    // the connection closes.
    XWarpPointer(d, None, root, 0, 0, 0, 0, DisplayWidth(d, 0) - 1, DisplayHeight(d, 0) - 1);
    XSync(d, False);
    XCloseDisplay(d);
}

// ---- the input-state record -------------------------------------------------------

struct InputState {
    // The order of these fields matters: kStart and Of fill them by position. The 16-bit integers
    // have the width in which the tests expect positions and sums to wrap.
    int16_t mouseX, mouseY, motionX, motionY;
    bool leftDown, leftPressed, rightDown, rightPressed, buttonSeen;
    bool arrowLeft, arrowRight, arrowUp, arrowDown;

    // The values must follow the declaration order above. Two flags swapped here would still
    // compile and would compare the wrong ones.
    static InputState Of(const yFramework& f) {
        return {f.mouseX,          f.mouseY,           f.mouseMotionX,    f.mouseMotionY,
                f.leftButtonDown,  f.leftButtonPressed, f.rightButtonDown, f.rightButtonPressed,
                f.mouseButtonSeen, f.arrowLeft,        f.arrowRight,      f.arrowUp,
                f.arrowDown};
    }
    // A field added to the record also has to be added here, in Of, Text, kStart and ResetInput;
    // left out here, a difference in it would go unnoticed.
    bool operator==(const InputState& o) const {
        return mouseX == o.mouseX && mouseY == o.mouseY && motionX == o.motionX && motionY == o.motionY &&
               leftDown == o.leftDown && leftPressed == o.leftPressed && rightDown == o.rightDown &&
               rightPressed == o.rightPressed && buttonSeen == o.buttonSeen && arrowLeft == o.arrowLeft &&
               arrowRight == o.arrowRight && arrowUp == o.arrowUp && arrowDown == o.arrowDown;
    }
    // Flags print as digits, down before pressed: a left click within one pass reads "left 01
    // right 00 seen 1 arrows LRUD 0000".
    std::string Text() const {
        std::ostringstream s;
        s << "mouse " << mouseX << "," << mouseY << " motion " << motionX << "," << motionY << " left "
          << leftDown << leftPressed << " right " << rightDown << rightPressed << " seen " << buttonSeen
          << " arrows LRUD " << arrowLeft << arrowRight << arrowUp << arrowDown;
        return s.str();
    }
};

// The state right after construction.
const InputState kStart = {320, 240, 0, 0, false, false, false, false, false, false, false, false, false};

// Writes the values of kStart into the framework's public fields, and the two must stay equal
// because the cases below are stated as differences from kStart. It leaves quit alone.
void ResetInput(yFramework& f) {
    f.mouseX = 320;
    f.mouseY = 240;
    f.mouseMotionX = f.mouseMotionY = 0;
    f.leftButtonDown = f.leftButtonPressed = f.rightButtonDown = f.rightButtonPressed = false;
    f.mouseButtonSeen = false;
    f.arrowLeft = f.arrowRight = f.arrowUp = f.arrowDown = false;
}

// ---- fixture ----------------------------------------------------------------------

class FrameworkTest : public ::testing::Test {
protected:
    // The framework is not built here, so that a test can first set its hooks and write its files;
    // the constructor already reads the settings and the version file. A test that needs other
    // settings overwrites this file before Start.
    void SetUp() override {
        ResetTestApp();
        ParkPointer();
        ASSERT_TRUE(dir.Write("data/settings.txt", TestSettings()));
    }
    // Runs after a failed assertion too, so that no framework or SDL stays up for the next test.
    // If the test has called Stop itself, the second call finds an empty pointer and does nothing.
    void TearDown() override {
        Stop();
        ResetTestApp();
    }
    // Constructs the framework as the entry function does and lets SDL's own
    // start-up events (window shown, focus) pass.
    void Start() {
        // The instance has to be set before Run, because the hooks of the tests reach the
        // framework through yFramework::Instance().
        framework = std::make_unique<yFramework>();
        yFramework::SetInstance(framework.get());
        // The window's events come from the X server some time after the window is made, so a
        // single immediate pass could miss them. Three passes, each after a 20 ms wait, give them
        // at least 60 ms to arrive.
        for (int i = 0; i < 3; ++i) {
            SDL_Delay(20);
            framework->Event_Process();
        }
        // The drained events may have changed the pointer or the flags; the tests count from
        // kStart.
        ResetInput(*framework);
    }
    // The instance is cleared only after the destructor has run, so code called during shutdown
    // still finds the framework through Instance().
    void Stop() {
        framework.reset();
        yFramework::SetInstance(nullptr);
    }

    // Declared before the framework, so that it is destroyed after it.
    yTestDir dir{true};
    std::unique_ptr<yFramework> framework;
};

// ---- input state ------------------------------------------------------------------

TEST_F(FrameworkTest, ConstructionLeavesTheStartingInputState) {
    // Start is not used here: its passes and its ResetInput would cover up the values that the
    // constructor left.
    framework = std::make_unique<yFramework>();
    yFramework::SetInstance(framework.get());
    InputState got = InputState::Of(*framework);
    EXPECT_EQ(got, kStart) << "expected " << kStart.Text() << ", got " << got.Text();
    EXPECT_FALSE(framework->quit);
}

// Each case sets the fields back, queues all its events and runs exactly one pass, so the expected
// state is the combined effect of the whole list. Event_Process is called directly, without Run
// and so without an application.
TEST_F(FrameworkTest, EventsOfOnePassUpdateTheInputState) {
    struct Case {
        const char* name;
        std::vector<SDL_Event> events;
        InputState expected;
    };
    // Copies kStart and applies the change, so that a case names only the fields that differ and
    // the others are still compared.
    auto with = [](auto change) {
        InputState s = kStart;
        change(s);
        return s;
    };
    // A release clears the down flag but not the pressed flag, so a click within one pass is still
    // seen: down false, pressed true. Motion adds up within a pass, but a change of direction
    // restarts the horizontal sum: +5 +5 -3 gives -3 across, while the vertical sum goes on to 10
    // - 3 = 7. Position 40000 is kept as 40000 - 65536 = -25536.
    const Case cases[] = {
        {"right arrow pressed and released in one pass",
         {Key(SDL_KEYDOWN, SDLK_RIGHT), Key(SDL_KEYUP, SDLK_RIGHT)}, kStart},
        {"all four arrows held",
         {Key(SDL_KEYDOWN, SDLK_LEFT), Key(SDL_KEYDOWN, SDLK_RIGHT), Key(SDL_KEYDOWN, SDLK_UP),
          Key(SDL_KEYDOWN, SDLK_DOWN)},
         with([](InputState& s) { s.arrowLeft = s.arrowRight = s.arrowUp = s.arrowDown = true; })},
        {"up held, down released",
         {Key(SDL_KEYDOWN, SDLK_UP), Key(SDL_KEYDOWN, SDLK_DOWN), Key(SDL_KEYUP, SDLK_DOWN)},
         with([](InputState& s) { s.arrowUp = true; })},
        {"other keys change nothing", {Key(SDL_KEYDOWN, SDLK_a), Key(SDL_KEYDOWN, SDLK_SPACE)}, kStart},
        {"left click within one pass",
         {Button(SDL_MOUSEBUTTONDOWN, 1), Button(SDL_MOUSEBUTTONUP, 1)},
         with([](InputState& s) { s.leftPressed = s.buttonSeen = true; })},
        {"right button held",
         {Button(SDL_MOUSEBUTTONDOWN, 3)},
         with([](InputState& s) { s.rightDown = s.rightPressed = s.buttonSeen = true; })},
        {"middle button and wheel only mark a button seen",
         {Button(SDL_MOUSEBUTTONDOWN, 2), Button(SDL_MOUSEBUTTONDOWN, 4), Button(SDL_MOUSEBUTTONUP, 4),
          Button(SDL_MOUSEBUTTONDOWN, 5)},
         with([](InputState& s) { s.buttonSeen = true; })},
        {"release without press marks a button seen",
         {Button(SDL_MOUSEBUTTONUP, 3)},
         with([](InputState& s) { s.buttonSeen = true; })},
        {"zero motion still moves the pointer",
         {Motion(123, 45, 0, 0)},
         with([](InputState& s) { s.mouseX = 123; s.mouseY = 45; })},
        {"motion +5 +5 horizontally and vertically",
         {Motion(10, 10, 5, 5), Motion(15, 15, 5, 5)},
         with([](InputState& s) { s.mouseX = s.mouseY = 15; s.motionX = s.motionY = 10; })},
        {"motion +5 +5 -3: horizontal restarts, vertical does not",
         {Motion(10, 10, 5, 5), Motion(15, 15, 5, 5), Motion(12, 12, -3, -3)},
         with([](InputState& s) { s.mouseX = s.mouseY = 12; s.motionX = -3; s.motionY = 7; })},
        {"pointer position beyond 32767 wraps to 16 bits",
         {Motion(40000, 5, 1, 0)},
         with([](InputState& s) { s.mouseX = static_cast<int16_t>(40000 - 65536); s.mouseY = 5; s.motionX = 1; })},
    };
    // One framework serves every case, so ResetInput is what keeps them apart; without it the four
    // arrows held in one case would still be set in the next.
    Start();
    for (const Case& c : cases) {
        ResetInput(*framework);
        Push(c.events);
        framework->Event_Process();
        InputState got = InputState::Of(*framework);
        EXPECT_EQ(got, c.expected) << c.name << ": expected " << c.expected.Text() << ", got " << got.Text();
    }
}

// Across, 32760 + 10 = 32770 wraps to -32766; down, -32760 - 10 = -32770 wraps to 32766. The next
// +4 meets a horizontal sum that is now negative, so it counts as a reversal and restarts at 4,
// although both movements went right. The vertical sum goes on: 32766 + 4 = 32770, again -32766.
TEST_F(FrameworkTest, MotionSumsWrapInSixteenBits) {
    Start();
    framework->mouseMotionX = 32760;
    framework->mouseMotionY = -32760;
    Push({Motion(1, 1, 10, -10)});
    framework->Event_Process();
    EXPECT_EQ(framework->mouseMotionX, -32766);
    EXPECT_EQ(framework->mouseMotionY, 32766);
    // A reversal restarts only the horizontal sum.
    Push({Motion(1, 1, 4, 4)});
    framework->Event_Process();
    EXPECT_EQ(framework->mouseMotionX, 4);
    EXPECT_EQ(framework->mouseMotionY, 32770 - 65536);
}

// Frame runs after the events of its pass, so presses pushed in pass 0 are seen in pass 1. In pass
// 2 the pressed flags are gone, while the left button is still down because no release was sent.
// That gives the three entries in each list.
TEST_F(FrameworkTest, PressedFlagsHoldForExactlyOnePass) {
    ResetTestApp();
    std::vector<bool> leftPressed, leftDown, rightPressed;
    TestApp().onFrame = [&](int pass) {
        yFramework* f = yFramework::Instance();
        leftPressed.push_back(f->leftButtonPressed);
        leftDown.push_back(f->leftButtonDown);
        rightPressed.push_back(f->rightButtonPressed);
        if (pass == 0) Push({Button(SDL_MOUSEBUTTONDOWN, 1), Button(SDL_MOUSEBUTTONDOWN, 3)});
        if (pass == 2) f->quit = true;
    };
    Start();
    framework->Run();
    EXPECT_EQ(leftPressed, (std::vector<bool>{false, true, false}));
    EXPECT_EQ(leftDown, (std::vector<bool>{false, true, true}));
    EXPECT_EQ(rightPressed, (std::vector<bool>{false, true, false}));
}

// ---- dispatch ----------------------------------------------------------------------

TEST_F(FrameworkTest, EventsReachTheInputDevicesThenTheApplicationInOrder) {
    // Starts as false, so the test also fails if the Space event never reaches the application.
    bool keyboardSawSpaceFirst = false;
    // The device is read at the moment the application receives the key. Its button can only be
    // set by then if the input devices were given the event first; a check after the pass would
    // not show the order.
    TestApp().onEvent = [&](SDL_Event* e) {
        if (e->type == SDL_KEYDOWN && e->key.keysym.sym == SDLK_SPACE)
            keyboardSawSpaceFirst = yInputDevices::Instance()->GetDevice(0)->button1;
    };
    // The release of Space is queued last, so the key counts as held while the events before it
    // are handed out. Quitting in pass 1 gives that pass its Frame and then ends the loop.
    TestApp().onFrame = [&](int pass) {
        if (pass == 0)
            Push({Key(SDL_KEYDOWN, SDLK_SPACE), Motion(30, 40, 0, 0), Motion(35, 40, 5, 0),
                  Button(SDL_MOUSEBUTTONDOWN, 4), User(7), Key(SDL_KEYUP, SDLK_SPACE)});
        if (pass == 1) yFramework::Instance()->quit = true;
    };
    Start();
    framework->Run();

    // Of the two motions in a row only the later one, at 35,40, reaches the application. It still
    // comes before the button event that followed it, so joining motions does not change the order
    // of the other events.
    const std::vector<SDL_Event> expected = {Key(SDL_KEYDOWN, SDLK_SPACE), Motion(35, 40, 5, 0),
                                             Button(SDL_MOUSEBUTTONDOWN, 4), User(7),
                                             Key(SDL_KEYUP, SDLK_SPACE)};
    EXPECT_EQ(Describe(TestApp().events), Describe(expected));
    EXPECT_TRUE(keyboardSawSpaceFirst) << "the keyboard device had not seen Space when the application did";
    EXPECT_EQ(framework->mouseX, 35);
    EXPECT_TRUE(framework->mouseButtonSeen);
    EXPECT_EQ(TestApp().calls.front(), "create");
    EXPECT_EQ(TestApp().calls[1], "init");
    EXPECT_EQ(TestApp().calls.back(), "destroy");
    // Pass 0 queues the events, pass 1 delivers them and quits.
    EXPECT_EQ(TestApp().frames, 2);
}

// Pass 1 polls user event 1 and then the quit event, and stops there: the application gets neither
// the quit event nor user event 2. The pass still calls Frame, which makes two frames, and Run
// then destroys the application before it returns.
TEST_F(FrameworkTest, QuitEventEndsPollingAndTheLoopAfterOneMoreFrame) {
    TestApp().onFrame = [&](int pass) {
        if (pass == 0) Push({User(1), Quit(), User(2)});
    };
    Start();
    framework->Run();

    EXPECT_EQ(TestApp().frames, 2) << "the pass that saw the quit event still calls Frame";
    EXPECT_EQ(Describe(TestApp().events), Describe(std::vector<SDL_Event>{User(1)}));
    EXPECT_TRUE(framework->quit);
    EXPECT_EQ(TestApp().destroyed, 1);
    EXPECT_EQ(framework->GetApplication(), nullptr);

    // The event after the quit stays in SDL's queue.
    bool foundSecond = false;
    // The framework is still alive here, so SDL's queue can be read. The window's own events may
    // be in it as well, so the loop empties it and looks for code 2 among them.
    SDL_Event e;
    while (SDL_PollEvent(&e))
        if (e.type == SDL_USEREVENT && e.user.code == 2) foundSecond = true;
    EXPECT_TRUE(foundSecond) << "the event after the quit event was taken from SDL's queue";
}

// Event 6 goes into SDL's queue before event 5 is posted. With a single queue they would arrive as
// 6, 5; the expected 5, 6 shows that posted events are handed out before SDL is polled.
TEST_F(FrameworkTest, PostedEventsComeBeforeTheNextPassesPolledEvents) {
    TestApp().onFrame = [&](int pass) {
        yFramework* f = yFramework::Instance();
        if (pass == 0) {
            Push({User(6)});
            // This local is gone when the hook returns, but the event is delivered in the next
            // pass, so Event_Post has to keep a copy of it.
            SDL_Event posted = User(5);
            EXPECT_TRUE(f->Event_Post(&posted));
        }
        if (pass == 1) f->quit = true;
    };
    Start();
    framework->Run();
    EXPECT_EQ(Describe(TestApp().events), Describe(std::vector<SDL_Event>{User(5), User(6)}));
}

// Neither init nor destroy may be called when creation yields nothing. No hook sets quit, so a Run
// that entered its loop would not return.
TEST_F(FrameworkTest, NoApplicationMeansRunReturnsAtOnce) {
    TestApp().createNothing = true;
    Start();
    framework->Run();
    EXPECT_EQ(TestApp().calls, (std::vector<std::string>{"create"}));
    EXPECT_EQ(TestApp().frames, 0);
}

// ---- timer -------------------------------------------------------------------------

TEST_F(FrameworkTest, TimerReadsOneTimeWithinAPass) {
    // The time is read before and after a 30 ms wait inside Frame. Equal pairs show that it stands
    // still within a pass, and the same wait guarantees the gap between passes that is checked
    // further down.
    std::vector<uint32_t> first, second;
    TestApp().onFrame = [&](int pass) {
        first.push_back(yTimer::Instance()->GetTime());
        SDL_Delay(30);
        second.push_back(yTimer::Instance()->GetTime());
        if (pass == 2) yFramework::Instance()->quit = true;
    };
    Start();
    framework->Run();
    // Stops here on a wrong count, since the loop below indexes by pass.
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(first, second) << "time changed inside a pass";
    // At least 30 ms lie between the starts of two passes. The clock counts whole
    // milliseconds, each reading cut down to one, so two readings that far apart
    // differ by 29 or more.
    for (size_t pass = 1; pass < first.size(); ++pass)
        EXPECT_GE(first[pass], first[pass - 1] + 29)
            << "pass " << pass << " did not update the time: expected at least " << first[pass - 1] + 29
            << " ms, got " << first[pass];
}

// ---- start-up and shutdown ------------------------------------------------------

// A surface that notes whether SDL was still up when the graphics system destroyed it.
struct Witness {
    // Both start as false. The sdl flag says something only once destroyed is true, so the test
    // checks the two separately.
    bool destroyed = false;
    bool sdl = false;
};

class WitnessSurface : public ySurface_Software {
public:
    // The witness is borrowed and written to by the destructor, so it must outlive the surface.
    // The shutdown test therefore calls Stop itself while its local witness still exists.
    explicit WitnessSurface(Witness* w) : m_witness(w) {}
    ~WitnessSurface() override {
        m_witness->destroyed = true;
        m_witness->sdl = SDL_WasInit(SDL_INIT_VIDEO) != 0;
    }

private:
    Witness* m_witness;
};

// Start-up is observed at three points: in the hook that registers the game's settings, in the
// order of the log lines, and at the creation of the application. The first two lie within the
// constructor, the third within Run.
TEST_F(FrameworkTest, StartUpRunsInItsOrder) {
    struct Seen {
        // Each flag starts as the opposite of what the test expects, so a hook that is never
        // called fails the test instead of passing it.
        bool archive = false, gfx = true, sdl = true, input = true, timer = true, settingsMatch = false;
    } atDefaults;
    TestApp().registerDefaults = [&](ySettings* s) {
        atDefaults.archive = ySTF::Instance() != nullptr;
        atDefaults.gfx = yGfx::Instance() != nullptr;
        atDefaults.sdl = SDL_WasInit(SDL_INIT_VIDEO) != 0;
        atDefaults.input = yInputDevices::Instance() != nullptr;
        atDefaults.timer = yTimer::Instance() != nullptr;
        atDefaults.settingsMatch = s != nullptr && ySettings::Instance() == s;
    };
    bool allUpAtCreate = false;
    unsigned long windowAtCreate = 0;
    TestApp().onCreate = [&] {
        // SDL_WasInit returns those of the asked subsystems that are up. Comparing with the full
        // mask demands both video and timer; a test for non-zero would accept either one.
        allUpAtCreate = yFramework::Instance() && ySTF::Instance() && ySettings::Instance() &&
                        yGfx::Instance() && yInputDevices::Instance() && yTimer::Instance() &&
                        SDL_WasInit(SDL_INIT_VIDEO | SDL_INIT_TIMER) == (SDL_INIT_VIDEO | SDL_INIT_TIMER);
        windowAtCreate = yNativeWindow::Get().window;
    };
    TestApp().onFrame = [](int) { yFramework::Instance()->quit = true; };

    // The shipped icon, so that the caption and icon step runs with a real image.
    std::ifstream icon(PG_SOURCE_DATA "/gfx/icon.bmp", std::ios::binary);
    ASSERT_TRUE(icon.good());
    std::stringstream iconBytes;
    iconBytes << icon.rdbuf();
    // Replaces the settings that SetUp wrote. It has to happen before Start, because the
    // constructor reads the file and loads the icon named in it.
    ASSERT_TRUE(dir.Write("data/settings.txt", TestSettings("800,600", 32, false, "icon = data/gfx/icon.bmp\r\n")));
    ASSERT_TRUE(dir.Write("data/gfx/icon.bmp", iconBytes.str()));

    // Created before Start, so that it is there when the constructor writes its lines.
    yTestLog log;
    Start();
    EXPECT_FALSE(log.HasSubstring("ySurface_SDL:Load")) << "the icon did not load:\n" << log.Dump();
    EXPECT_TRUE(atDefaults.archive) << "the archive was not active when the game keys were registered";
    EXPECT_FALSE(atDefaults.gfx || atDefaults.sdl || atDefaults.input || atDefaults.timer)
        << "graphics, SDL, input or timer existed before the settings were read";
    EXPECT_TRUE(atDefaults.settingsMatch);

    // The subsystems' own log lines come in start-up order.
    const std::vector<std::string> order = {"yFramework:yFramework, initializing yFramework v0.4",
                                            "yGfx:Init, initializing yGfx System v0.2", "Joysticks Detected: "};
    std::vector<std::string> messages = log.Messages();
    // The position is kept from one step to the next, so each step is looked for only behind the
    // line that matched the one before. A line that comes too early is therefore reported as
    // missing or out of order.
    size_t at = 0;
    for (const std::string& step : order) {
        bool found = false;
        // rfind with position 0 tests for a prefix only, so the number of joysticks that ends the
        // last line may differ between machines. If a step is not found, the search has reached
        // the end and the later steps fail with it.
        for (; at < messages.size() && !found; ++at) found = messages[at].rfind(step, 0) == 0;
        EXPECT_TRUE(found) << "\"" << step << "\" missing or out of order in:\n" << log.Dump();
    }

    // The settings file chose the display and the caption.
    ASSERT_NE(yGfx::Instance(), nullptr);
    EXPECT_EQ(yGfx::Instance()->GetWidth(), 800);
    EXPECT_EQ(yGfx::Instance()->GetHeight(), 600);
    char* caption = nullptr;
    // The returned text belongs to SDL and is not freed here.
    SDL_WM_GetCaption(&caption, nullptr);
    EXPECT_STREQ(caption ? caption : "", "Framework Test");

    // The application is created inside Run, so what the create hook noted can be checked only
    // after this call.
    framework->Run();
    EXPECT_TRUE(allUpAtCreate) << "a subsystem was missing when the application was created";
    EXPECT_NE(windowAtCreate, 0u) << "no native window handle was kept";
}

// The destructor's order is checked in two ways: by watching the address of each part, and by a
// surface that looks at SDL from within its own destructor.
TEST_F(FrameworkTest, ShutdownRunsInItsOrder) {
    Witness witness;
    // A count of 2 makes the framework allocate a language list, which gives the watch an address
    // for it.
    ASSERT_TRUE(dir.Write("data/version.txt", "Language\r\n{\r\nlanguage_count = 2\r\n}\r\n"));
    TestApp().onFrame = [](int) { yFramework::Instance()->quit = true; };
    Start();
    // The surface manager takes over the surface, which is why nothing here deletes it.
    ASSERT_GE(yGfx::Instance()->GetSurfaceManager()->Add(new WitnessSurface(&witness)), 0);
    // Run ends the application first, so that what follows is the work of the framework's
    // destructor alone.
    framework->Run();

    // Every part the destructor frees, watched by its address.
    ASSERT_NE(framework->GetLanguage(0), nullptr);
    ASSERT_NE(yShutdownWatch::LastMutex(), nullptr);
    // The addresses are collected while everything is still alive, because the Instance calls
    // return null after the shutdown. SDL has no object of its own and is watched through the
    // marker kSdl.
    yShutdownWatch::Start();
    yShutdownWatch::Add(ySettings::Instance(), "settings");
    yShutdownWatch::Add(yInputDevices::Instance(), "input devices");
    yShutdownWatch::Add(ySTF::Instance(), "archive");
    yShutdownWatch::Add(yDataFolders::Instance(), "data folders");
    yShutdownWatch::Add(yShutdownWatch::LastMutex(), "event mutex");
    yShutdownWatch::Add(yTimer::Instance(), "frame timer");
    yShutdownWatch::Add(yGfx::Instance(), "graphics system");
    yShutdownWatch::Add(framework->GetLanguage(0), "language list");
    yShutdownWatch::Add(yShutdownWatch::kSdl, "SDL");
    // This is the fixture's Stop, which runs the destructor; the next line's Stop belongs to the
    // watch and returns the names in the order seen.
    Stop();
    const std::vector<std::string> order = yShutdownWatch::Stop();

    const std::vector<std::string> expected = {"settings",    "input devices",   "archive",
                                               "data folders", "event mutex",    "frame timer",
                                               "graphics system", "language list", "SDL"};
    auto text = [](const std::vector<std::string>& names) {
        std::string t;
        for (const std::string& n : names) t += (t.empty() ? "" : ", ") + n;
        return t;
    };
    EXPECT_EQ(order, expected) << "expected the shutdown order " << text(expected) << ", got " << text(order);
    EXPECT_TRUE(witness.destroyed) << "the graphics system did not destroy its surfaces";
    EXPECT_TRUE(witness.sdl) << "SDL was shut down before the graphics system destroyed its surfaces";

    // Each part must also clear its instance pointer, so that code running after the shutdown
    // finds null and not a freed object.
    EXPECT_EQ(ySettings::Instance(), nullptr);
    EXPECT_EQ(yInputDevices::Instance(), nullptr);
    EXPECT_EQ(ySTF::Instance(), nullptr);
    EXPECT_EQ(yDataFolders::Instance(), nullptr);
    EXPECT_EQ(yTimer::Instance(), nullptr);
    EXPECT_EQ(yGfx::Instance(), nullptr);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_EVERYTHING), 0u);
}

// ---- language list ---------------------------------------------------------------

TEST_F(FrameworkTest, LanguageListFromTheVersionFile) {
    // Each case writes its version file, builds a new framework and compares the code, the count
    // and chosen entries. The expected code is two characters long, and two spaces stand for a
    // code that was not given.
    struct Case {
        const char* name;
        const char* file;  // null: no version file
        const char* code;
        uint32_t count;
        std::vector<std::pair<uint32_t, std::string>> entries;  // entry, its two characters
    };
    // Keys have three digits, so this prefix works for 0 to 9 only. Entry 7 is left out on purpose
    // and must stay zero. The values have three characters, such as "L0x", of which the list keeps
    // the first two.
    std::string ten = "Language\r\n{\r\nlanguage = DE\r\nlanguage_count = 10\r\n";
    for (int i = 0; i < 10; ++i)
        if (i != 7) ten += "language_00" + std::to_string(i) + " = L" + std::to_string(i) + "x\r\n";
    ten += "}\r\n";
    // The count 1500 is cut to 999, so 998 is the last valid entry and holds "ZZ", while the key
    // language_999 has no place in the list.
    std::string many = "Language\r\n{\r\nlanguage_count = 1500\r\nlanguage_998 = ZZ\r\nlanguage_999 = YY\r\n}\r\n";
    // A count of -5 read as an unsigned 32-bit number is 4294967291, which is above 999 and is cut
    // to it. The one-character code "G" is compared with its terminating zero as the second
    // character. The pointers into ten and many stay valid because neither string changes after
    // this.
    const Case cases[] = {
        {"no version file", nullptr, "  ", 0, {}},
        {"count above 999 is cut to 999", many.c_str(), "  ", 999, {{998, "ZZ"}, {0, std::string(2, '\0')}}},
        {"negative count compares as unsigned", "Language\r\n{\r\nlanguage_count = -5\r\n}\r\n", "  ", 999, {}},
        {"count 0 allocates nothing", "Language\r\n{\r\nlanguage = FR\r\nlanguage_count = 0\r\n}\r\n", "FR", 0, {}},
        {"missing entry stays zero", ten.c_str(), "DE", 10,
         {{0, "L0"}, {6, "L6"}, {7, std::string(2, '\0')}, {9, "L9"}}},
        {"one-character code", "Language\r\n{\r\nlanguage = G\r\n}\r\n", "G", 0, {}},
        {"keys outside the Language section are ignored", "language = XX\r\nlanguage_count = 4\r\n", "  ", 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one folder, so a case without a version file has to remove what an
        // earlier one left. If there is none, the failed removal does no harm.
        if (c.file)
            ASSERT_TRUE(dir.Write("data/version.txt", c.file));
        else
            std::remove(dir.File("data/version.txt").c_str());
        Start();
        EXPECT_EQ(std::string(framework->GetLanguageCode(), 2), std::string(c.code, 2)) << c.name;
        EXPECT_EQ(framework->GetLanguageCount(), c.count) << c.name;
        // The count itself is the first index past the end; for an empty list that is entry 0.
        EXPECT_EQ(framework->GetLanguage(c.count), nullptr) << c.name << ": entry past the end";
        for (const auto& [i, text] : c.entries) {
            const char* got = framework->GetLanguage(i);
            ASSERT_NE(got, nullptr) << c.name << " entry " << i;
            // Three bytes are compared, two characters and the terminating zero. The explicit
            // length keeps the zero bytes of an entry that was not given.
            EXPECT_EQ(std::string(got, 3), text + std::string(1, '\0')) << c.name << " entry " << i;
        }
        Stop();
    }
}

// The version file and the settings file saved with LF, CR or CR LF line ends read alike.
TEST_F(FrameworkTest, VersionAndSettingsFilesReadInEveryLineEndForm) {
    // Copies the text piece by piece and puts the wanted end in place of each CR LF: "a", CR LF,
    // "b" with LF gives "a", LF, "b". The text behind the last line end is added unchanged.
    auto withEnds = [](std::string text, const std::string& end) {
        std::string out;
        for (size_t at = 0;;) {
            const size_t next = text.find("\r\n", at);
            if (next == std::string::npos) return out + text.substr(at);
            out += text.substr(at, next - at) + end;
            at = next + 2;
        }
    };
    const std::string version =
        "Language\r\n{\r\nlanguage = DE\r\nlanguage_count = 2\r\nlanguage_000 = D0\r\nlanguage_001 = E1\r\n}\r\n";
    for (const char* end : {"\r\n", "\n", "\r"}) {
        // If the first character is not LF it is CR, and the second is then either the LF of the
        // pair or the string's terminating zero.
        const std::string name = end[0] == '\n' ? "LF" : end[1] ? "CR LF" : "CR";
        SCOPED_TRACE(name);
        ASSERT_TRUE(dir.Write("data/version.txt", withEnds(version, end)));
        ASSERT_TRUE(dir.Write("data/settings.txt", withEnds(TestSettings("1024,768"), end)));
        Start();
        EXPECT_EQ(std::string(framework->GetLanguageCode()), "DE");
        ASSERT_EQ(framework->GetLanguageCount(), 2u);
        EXPECT_EQ(std::string(framework->GetLanguage(0)), "D0");
        EXPECT_EQ(std::string(framework->GetLanguage(1)), "E1");
        // These values differ from the defaults of 640 x 480 at 16 bits, so they can only come
        // from the settings file having been split into lines correctly.
        EXPECT_EQ(yGfx::Instance()->GetWidth(), 1024);
        EXPECT_EQ(yGfx::Instance()->GetHeight(), 768);
        EXPECT_EQ(yGfx::Instance()->GetBitsPerPixel(), 32);
        Stop();
    }
}

// Every value differs between the two copies, so the results show which one was read: AR with one
// entry is the archive's version file, DK with two the disk's; width 800 is the disk's settings
// file, 1024 the archive's.
TEST_F(FrameworkTest, VersionFileComesFromTheArchiveEvenWithADiskCopy) {
    // The archive holds both files; the disk holds both too. The version file is
    // opened preferring the archive, the settings file the ordinary way (disk wins).
    ySTFWriter writer("data");
    ASSERT_TRUE(writer.AddFile("version.txt", "Language\r\n{\r\nlanguage = AR\r\nlanguage_count = 1\r\nlanguage_000 = A0\r\n}\r\n"));
    ASSERT_TRUE(writer.AddFile("settings.txt", TestSettings("1024,768")));
    ASSERT_TRUE(writer.WriteTo(dir.File("resource.dat")));
    ASSERT_TRUE(dir.Write("data/version.txt", "Language\r\n{\r\nlanguage = DK\r\nlanguage_count = 2\r\n}\r\n"));
    ASSERT_TRUE(dir.Write("data/settings.txt", TestSettings("800,600")));
    Start();
    EXPECT_EQ(std::string(framework->GetLanguageCode()), "AR") << "the disk's version file was read";
    EXPECT_EQ(framework->GetLanguageCount(), 1u);
    EXPECT_EQ(std::string(framework->GetLanguage(0)), "A0");
    EXPECT_EQ(yGfx::Instance()->GetWidth(), 800) << "the archive's settings file beat the disk copy";
}

// ---- data files outside the current folder ----------------------------------------

TEST_F(FrameworkTest, DataFilesTheCurrentFolderLacksComeFromTheUsersAndTheInstalledFolders) {
    // Started in a folder without data: the user's folder holds a version file, the
    // installed folder (named by PITCHGAUGE_DATADIR) the settings, the icon and a
    // version file that the user's one hides.
    ASSERT_EQ(std::remove(dir.File("data/settings.txt").c_str()), 0);
    std::ifstream icon(PG_SOURCE_DATA "/gfx/icon.bmp", std::ios::binary);
    std::stringstream iconBytes;
    iconBytes << icon.rdbuf();
    // An icon that could not be opened would give an empty text here, and the check on the log
    // further down would then fail for the wrong reason.
    ASSERT_FALSE(iconBytes.str().empty());
    // The settings name the icon as data/gfx/icon.bmp, but it lies in installed/gfx. Loading it
    // shows that the installed folder takes the place of the leading data folder.
    ASSERT_TRUE(dir.Write("installed/settings.txt",
                          TestSettings("1024,768", 32, false, "icon = data/gfx/icon.bmp\r\n")));
    ASSERT_TRUE(dir.Write("installed/gfx/icon.bmp", iconBytes.str()));
    ASSERT_TRUE(dir.Write("installed/version.txt", "Language\r\n{\r\nlanguage = DE\r\n}\r\n"));
    ASSERT_TRUE(dir.Write("config/pitchgauge/version.txt", "Language\r\n{\r\nlanguage = FR\r\n}\r\n"));
    // The flag keeps a variable that was not set apart from one set to an empty text, so that each
    // can be restored as it was.
    struct Saved {
        const char* name;
        bool set;
        std::string value;
    };
    std::vector<Saved> saved;
    for (const char* name : {"XDG_CONFIG_HOME", "PITCHGAUGE_DATADIR"}) {
        // The value is copied into a string, because the pointer from getenv may no longer be
        // valid once setenv changes the variable.
        const char* v = std::getenv(name);
        saved.push_back({name, v != nullptr, v ? v : ""});
    }
    // Both variables must be set before Start, since the constructor looks for the data files.
    setenv("XDG_CONFIG_HOME", dir.File("config").c_str(), 1);
    setenv("PITCHGAUGE_DATADIR", dir.File("installed").c_str(), 1);

    yTestLog log;
    Start();
    EXPECT_EQ(yGfx::Instance()->GetWidth(), 1024) << "the installed settings were not read";
    EXPECT_EQ(yGfx::Instance()->GetHeight(), 768);
    EXPECT_EQ(std::string(framework->GetLanguageCode()), "FR") << "the user's version file did not win";
    EXPECT_FALSE(log.HasSubstring("ySurface_SDL:Load")) << "the installed icon did not load:\n" << log.Dump();
    ASSERT_NE(yDataFolders::Instance(), nullptr);
    // The user's folder comes before the installed one, and this order is what lets FR win over
    // DE. Beneath XDG_CONFIG_HOME the folder is named pitchgauge.
    EXPECT_EQ(yDataFolders::Instance()->Folders(),
              (std::vector<std::string>{dir.File("config") + "/pitchgauge", dir.File("installed")}));
    Stop();
    // The environment belongs to the whole test process, so later tests would otherwise look for
    // their data in this test's folders.
    for (const Saved& v : saved) {
        if (v.set)
            setenv(v.name, v.value.c_str(), 1);
        else
            unsetenv(v.name);
    }
}

}  // namespace
