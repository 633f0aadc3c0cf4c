// A button's callback that removes and recreates every element, the clicked button among
// them, as the camera menu does: reached by the mouse, by the Return key and by a
// joystick button through Update. Nothing may touch a deleted element afterwards (the
// sanitizer build checks every access); the clicked button reads itself after its
// callback returned (TrackedButton::Click).

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "core/yString.h"
#include "gui/CGui.h"
#include "gui/CGuiButton.h"
#include "gui/CGuiInputHandler.h"
#include "gui/CGuiLabel.h"
#include "input/yInputDevices.h"
#include "yGuiTestSupport.h"
#include "yTestJoysticks.h"
#include "yTestLog.h"

using guitest::CountPrefix;
using guitest::Journal;
using guitest::JournalText;
using guitest::Key;
using guitest::Motion;
using guitest::MouseButton;
using guitest::Names;
using guitest::StyleAsCameraButton;
using guitest::StyleAsMenuHeading;
using guitest::TrackedButton;
using guitest::TrackedLabel;

namespace {

int g_devices = 3;        // buttons the menu shows
int g_selected = 0;       // the device in use: its button is disabled
int g_calls = 0;          // callbacks run
int g_destroyedInside = -1;  // elements destroyed while the callback ran

int OnCameraButton();

// The camera menu's rebuild: every old element removed by name, every new one created.
void BuildCameraMenu() {
    CGui* gui = CGui::Instance();
    gui->RemoveObject("label");
    for (int n = 0; n < 256; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "ButtonCam%02d", n);
        gui->RemoveObject(name);
    }
    const CGuiStyle style = gui->GetDefaultStyle();
    StyleAsMenuHeading(new TrackedLabel("label", nullptr, &style));
    for (int n = 0; n < g_devices; ++n) {
        char name[32], text[64];
        std::snprintf(name, sizeof name, "ButtonCam%02d", n);
        std::snprintf(text, sizeof text, "  Device %d  ", n);
        auto* b = new TrackedButton(name, nullptr, &style);
        StyleAsCameraButton(b, n, text, n == g_selected);
        b->SetCallback(OnCameraButton);
    }
}

int OnCameraButton() {
    ++g_calls;
    CGuiObject* focus = CGui::Instance()->GetFocus();
    if (focus) {
        const yString name(focus->GetName());
        if (name.StartsWith("ButtonCam")) g_selected = name.GetIntField(0);
    }
    const int before = CountPrefix("destroy");
    BuildCameraMenu();
    g_destroyedInside = CountPrefix("destroy") - before;
    return 7;
}

class CallbackTest : public guitest::GuiScreenTest {
protected:
    void SetUp() override {
        guitest::GuiScreenTest::SetUp();
        g_devices = 3;
        g_selected = 0;
        g_calls = 0;
        g_destroyedInside = -1;
        BuildCameraMenu();
        GuiFrame();
        GuiFrame();
        Journal().clear();
    }
    bool Send(SDL_Event e) { return gui->GetInputHandler()->HandleEvent(&e); }

    // After one rebuild from the button of device `device`: the old elements are gone,
    // the new ones are all there and work.
    void ExpectRebuiltBy(int device) {
        const std::string clicked = "ButtonCam0" + std::to_string(device);
        EXPECT_EQ(g_calls, 1);
        EXPECT_EQ(g_selected, device);
        EXPECT_EQ(g_destroyedInside, 0) << "nothing is deleted while the callback runs";
        EXPECT_EQ(CountPrefix("destroy:"), 4) << "the old heading and buttons, once the event is handled: "
                                              << JournalText();
        EXPECT_EQ(CountPrefix("destroy-without-input"), 0);
        EXPECT_EQ(guitest::Count("click:" + clicked), 1) << "the clicked button outlived its callback";
        EXPECT_EQ(Names(*gui), "label ButtonCam00 ButtonCam01 ButtonCam02");
        EXPECT_EQ(gui->GetRetiredCount(), 0u);
        EXPECT_EQ(gui->GetFocus(), nullptr) << "the focused button went";
        EXPECT_EQ(gui->GetInputHandler()->GetObjects().Count(), 4u);
        CGuiObject* selected = gui->FindObject(clicked.c_str());
        ASSERT_NE(selected, nullptr);
        EXPECT_FALSE(selected->IsEnabled()) << "the new button of the device in use";
        EXPECT_TRUE(gui->FindObject("ButtonCam00")->IsEnabled());

        // The new menu draws, takes the pointer and clicks again.
        GuiFrame();
        GuiFrame();
        Journal().clear();
        g_calls = 0;
        Send(Motion(10, 35));
        EXPECT_TRUE(Send(MouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 10, 35)));
        EXPECT_EQ(g_calls, 1);
        EXPECT_EQ(g_selected, 0);
        EXPECT_EQ(CountPrefix("destroy:"), 4);
        GuiFrame();
    }
};

}  // namespace

TEST_F(CallbackTest, ReleasingTheMouseButtonOverAButtonThatRebuildsTheMenu) {
    yTestLog log;
    EXPECT_TRUE(Send(Motion(10, 60)));  // onto ButtonCam01
    ASSERT_EQ(gui->GetFocus(), gui->FindObject("ButtonCam01"));
    EXPECT_TRUE(Send(MouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 10, 60)));
    EXPECT_FALSE(log.HasSubstring("already exists")) << "the new elements take the old names: " << log.Dump();
    ExpectRebuiltBy(1);
}

TEST_F(CallbackTest, ReturnOnAButtonThatRebuildsTheMenu) {
    gui->SetFocus(gui->FindObject("ButtonCam02"));
    EXPECT_TRUE(Send(Key(SDL_KEYDOWN, SDLK_RETURN)));
    EXPECT_EQ(CountPrefix("key "), 2) << "the walk ends at the focused button: " << JournalText();
    EXPECT_EQ(guitest::Count("key down RETURN:ButtonCam02"), 1) << JournalText();
    ExpectRebuiltBy(2);
}

TEST_F(CallbackTest, AJoystickButtonThroughUpdateRebuildsTheMenu) {
    {
        yTestJoysticks joysticks;
        ASSERT_TRUE(joysticks.Available()) << joysticks.Error();
        const int real = joysticks.Count();
        ASSERT_TRUE(joysticks.Attach(2, 4, 0));
        yInputDevices devices;
        yInputDevice* stick = devices.GetDevice(uint32_t(real + 1));
        ASSERT_TRUE(stick && stick->joystick);
        yInputDevices::SetInstance(&devices);

        Send(Motion(10, 60));  // ButtonCam01 has the focus
        SDL_Event press;
        std::memset(&press, 0, sizeof press);
        press.type = SDL_JOYBUTTONDOWN;
        press.jbutton.which = Uint8(stick->joystickIndex);
        press.jbutton.button = 0;
        press.jbutton.state = SDL_PRESSED;
        EXPECT_TRUE(devices.HandleEvent(&press));
        GuiFrame();  // Update sends Return
        GuiFrame();  // still held: nothing more
        EXPECT_EQ(g_calls, 1);
        yInputDevices::SetInstance(nullptr);
    }
    ExpectRebuiltBy(1);
}

TEST_F(CallbackTest, AKeyWalkStopsWhereAnElementChangedTheList) {
    // An element whose key handling removes a later element without consuming the key.
    class Remover : public TrackedButton {
    public:
        Remover() : TrackedButton("Remover") {}
        bool HandleKey(const SDL_Event* event) override {
            TrackedButton::HandleKey(event);
            CGui::Instance()->RemoveObject("Later");
            return false;
        }
    };
    new Remover;
    new TrackedButton("Later");
    Journal().clear();
    EXPECT_FALSE(Send(Key(SDL_KEYDOWN, SDLK_a)));
    EXPECT_EQ(JournalText(),
              "key down 97:ButtonCam01 key down 97:ButtonCam02 key down 97:Remover destroy:Later")
        << "Later is out of the walk, and deleted once the event is handled";
    EXPECT_EQ(gui->FindObject("Later"), nullptr);
}
