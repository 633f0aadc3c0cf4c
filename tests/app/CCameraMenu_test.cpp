// The camera menu of the running gauge application, built from the capture manager with
// the test cameras (real GStreamer pipelines) on the test's X server: its elements, its
// rebuilds, the callback reached through the application's event handler by mouse and
// keys, and the order in which a frame draws picture, scale, help text and menu, read
// back from the display.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/CCameraMenu.h"
#include "app/CGaugeApp.h"
#include "capture/CVideoCapture.h"
#include "core/yString.h"
#include "gui/CGui.h"
#include "gui/CGuiButton.h"
#include "gui/CGuiInputHandler.h"
#include "gui/CGuiLabel.h"
#include "yCaptureTestSupport.h"
#include "yGaugeFixture.h"
#include "yTestLog.h"

namespace {

using namespace gaugetest;

// Three cameras, in the order of their paths, each a solid colour of 640 x 480.
std::string ThreeCameras() {
    return CameraLine("Front", "/dev/video0", "blue", "", RgbCaps(640, 480)) +
           CameraLine("Kamera \xc3\xa4u\xc3\x9f" "en \xe2\x82\xac", "/dev/video1", "red", "", RgbCaps(640, 480)) +
           CameraLine("Side", "/dev/video2", "green", "", RgbCaps(640, 480));
}

const uint32_t kBlue = 0xFF0000, kGreen = 0x00FF00;  // as ScreenShot::At gives them
const uint32_t kLineRed = 0x3232C8;  // the scale's (200, 50, 50)

std::string Hex(uint32_t c) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%06x", c);
    return text;
}

// Whether each channel of a lies within d of b's.
bool Near(uint32_t a, uint32_t b, int d) {
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > d) return false;
    return true;
}

class MenuTest : public GaugeTest {
protected:
    // The application started, and its first frame drawn: the menu's elements take
    // their sizes when they are first drawn, and with them the pointer.
    void StartAndDraw() {
        Start();
        if (app) app->Frame();
    }
    CGui* Gui() { return app->Gui(); }
    CVideoCapture* Capture() { return app->Capture(); }
    CGuiButton* Button(int n) {
        char name[24];
        std::snprintf(name, sizeof name, "ButtonCam%02d", n);
        return dynamic_cast<CGuiButton*>(Gui()->FindObject(name));
    }
    CGuiLabel* Heading() { return dynamic_cast<CGuiLabel*>(Gui()->FindObject("label")); }
    // The manager's elements as "name name ...", in list order.
    std::string Names() {
        std::string out;
        const yList& elements = Gui()->GetObjects();
        for (uint32_t i = 0; i < elements.Count(); ++i) {
            const auto* e = static_cast<const CGuiObject*>(elements.GetAtIndex(i));
            out += (out.empty() ? "" : " ") + std::string(e && e->GetName() ? e->GetName() : "(null)");
        }
        return out;
    }
    void Send(SDL_Event e) { app->HandleEvent(&e); }
    // The pointer onto the middle of the left part of button n, as the framework hands
    // it on; then a left click there.
    void PointAt(int n) { Send(Motion(12, 25 * n + 38)); }
    void ClickAt(int n) {
        PointAt(n);
        Send(MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 12, 25 * n + 38));
        Send(MouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 12, 25 * n + 38));
    }
    // Frames until the renderer has its picture and two more camera frames arrived.
    bool WaitForPicture() {
        auto ready = [&] {
            return Capture() && Capture()->renderer() && Capture()->renderer()->pictureSurfaceId() != -1;
        };
        if (!WaitUntil(ready, [&] { app->Frame(); })) return false;
        const uint64_t seen = Capture()->renderer()->SampleCount();
        return WaitUntil([&] { return Capture()->renderer()->SampleCount() >= seen + 2; }, [&] { app->Frame(); });
    }
    // The colour of the picture at (400, 150), where nothing else is drawn, after the
    // next frame.
    uint32_t PictureColour() {
        app->Frame();
        ScreenShot shot(yGfx::Instance());
        return shot.ok ? shot.At(400, 150) : 0xFFFFFFFFu;
    }
    bool PictureBecomes(uint32_t colour) {
        return WaitUntil([&] { return PictureColour() == colour; });
    }
};

// ---- the elements ------------------------------------------------------------------------

TEST_F(MenuTest, EveryCameraGetsAButtonUnderTheHeadingAndTheOneInUseIsDisabled) {
    yTestCameras::Describe(ThreeCameras());
    StartAndDraw();
    ASSERT_NE(Gui(), nullptr);
    ASSERT_EQ(Capture()->selectedDevice(), 0);
    EXPECT_EQ(Names(), "label ButtonCam00 ButtonCam01 ButtonCam02");

    CGuiLabel* heading = Heading();
    ASSERT_NE(heading, nullptr);
    EXPECT_TRUE(heading->GetText().Equals("Video Devices:")) << heading->GetText().CStr();
    EXPECT_EQ(heading->GetRect().x, 5);
    EXPECT_EQ(heading->GetRect().y, 0);
    EXPECT_EQ(heading->GetStyle().fontSize, 20);
    EXPECT_EQ(heading->GetStyle().fontStyle, 1) << "the heading is bold";
    EXPECT_TRUE(heading->GetStyle().shadowOn);
    EXPECT_EQ(heading->GetStyle().shadowOffset, 2);
    EXPECT_EQ(GuiPack(heading->GetStyle().shadowColor), yPackColor(10, 10, 10));

    struct Expected {
        int n;
        int y;
        const char16_t* text;
        bool inUse;
    };
    const Expected buttons[] = {
        {0, 30, u"  Front  ", true},
        {1, 55, u"  Kamera \u00e4u\u00dfen \u20ac  ", false},
        {2, 80, u"  Side  ", false},
    };
    for (const Expected& b : buttons) {
        SCOPED_TRACE("button " + std::to_string(b.n));
        CGuiButton* button = Button(b.n);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->GetRect().x, 5);
        EXPECT_EQ(button->GetRect().y, b.y);
        EXPECT_TRUE(button->GetText().EqualsW(yString(b.text)))
            << "expected the display name between two spaces each side, got \"" << button->GetText().CStr()
            << "\"";
        const CGuiStyle& style = button->GetStyle();
        EXPECT_EQ(style.fontSize, 15);
        EXPECT_TRUE(style.backgroundOn);
        EXPECT_EQ(GuiPack(style.backgroundColor), yPackColor(150, 150, 150));
        EXPECT_TRUE(style.borderOn);
        EXPECT_EQ(GuiPack(style.borderColor), yPackColor(200, 200, 200));
        EXPECT_EQ(GuiPack(style.highlightTextColor), yPackColor(255, 255, 255));
        EXPECT_EQ(button->GetContextCallback(), &CCameraMenu::OnCameraButton);
        EXPECT_NE(button->GetCallbackContext(), nullptr);
        EXPECT_EQ(button->IsEnabled(), !b.inUse);
        EXPECT_EQ(GuiPack(style.textColor), b.inUse ? yPackColor(20, 20, 80) : yPackColor(0, 0, 0));
        EXPECT_EQ(style.fontStyle, b.inUse ? 1 : 0) << "only the camera in use is bold";
    }

    // On the screen: each button's border starts at (5, y), the picture around it.
    ASSERT_TRUE(WaitForPicture());
    ScreenShot shot(yGfx::Instance());
    ASSERT_TRUE(shot.ok);
    for (const Expected& b : buttons) {
        EXPECT_EQ(Hex(shot.At(5, b.y)), Hex(0xC8C8C8)) << "no border at the corner of button " << b.n;
        EXPECT_EQ(Hex(shot.At(4, b.y)), Hex(kBlue)) << "left of button " << b.n;
        const uint32_t fill = shot.At(6, b.y + 1);
        EXPECT_TRUE(Near(fill, 0x969696, 4)) << "no grey fill inside button " << b.n << ", got " << Hex(fill);
    }
}

TEST_F(MenuTest, WithoutACameraTheHeadingSaysSoAlone) {
    yTestCameras::None();
    StartAndDraw();
    EXPECT_EQ(Capture()->DeviceCount(), 0u);
    EXPECT_EQ(Names(), "label");
    CGuiLabel* heading = Heading();
    ASSERT_NE(heading, nullptr);
    EXPECT_TRUE(heading->GetText().Equals("No Video Devices Found!")) << heading->GetText().CStr();
    EXPECT_EQ(heading->GetRect().x, 5);
    EXPECT_EQ(heading->GetRect().y, 0);
    EXPECT_EQ(heading->GetStyle().fontSize, 20);
    EXPECT_EQ(heading->GetStyle().fontStyle, 1);
    EXPECT_EQ(heading->GetStyle().shadowOffset, 2);

    // The frame: no picture, no button; the heading's text in its grey.
    app->Frame();
    ScreenShot shot(yGfx::Instance());
    ASSERT_TRUE(shot.ok);
    int headingText = 0, buttonFill = 0;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 400; ++x) {
            headingText += y < 30 && shot.At(x, y) == 0xC8C8C8;
            buttonFill += y >= 30 && shot.At(x, y) == 0x969696;
        }
    EXPECT_GT(headingText, 50) << "no heading";
    EXPECT_EQ(buttonFill, 0) << "a button without a camera";
    EXPECT_EQ(Hex(shot.At(400, 150)), Hex(0)) << "a picture without a camera";
}

TEST_F(MenuTest, EveryRebuildReplacesTheWholeMenu) {
    yTestCameras::Describe(ThreeCameras());
    StartAndDraw();
    // An element of another's under one of the menu's names goes with the rebuild.
    new CGuiButton(nullptr, "ButtonCam200", nullptr);
    yTestLog log;
    struct Step {
        const char* name;
        std::string cameras;
        int select;
        const char* elements;
        const char* heading;
        int disabled;  // the button that is disabled, -1 for none
    };
    const Step steps[] = {
        {"two cameras, the second selected",
         CameraLine("Front", "/dev/video0", "blue", "", RgbCaps(640, 480)) +
             CameraLine("Side", "/dev/video2", "green", "", RgbCaps(640, 480)),
         1, "label ButtonCam00 ButtonCam01", "Video Devices:", 1},
        {"no camera left", "", 0, "label", "No Video Devices Found!", -1},
        {"three again: position 2 was no camera, the first one runs", ThreeCameras(), 2,
         "label ButtonCam00 ButtonCam01 ButtonCam02", "Video Devices:", 0},
        {"the same again", ThreeCameras(), 2, "label ButtonCam00 ButtonCam01 ButtonCam02", "Video Devices:", 2},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        yTestCameras::Describe(s.cameras);
        // A mark on the old heading: the rebuilt one is a new element.
        if (CGuiLabel* old = Heading()) old->SetText(yString("old heading"));
        Capture()->SelectDevice(s.select);
        app->Menu().Build();
        EXPECT_EQ(Names(), s.elements);
        ASSERT_NE(Heading(), nullptr);
        EXPECT_TRUE(Heading()->GetText().Equals(s.heading)) << Heading()->GetText().CStr();
        EXPECT_EQ(Gui()->GetInputHandler()->GetObjects().Count(), Gui()->GetObjectCount())
            << "an element removed from the manager is still registered for input";
        for (int n = 0; n < int(Capture()->DeviceCount()); ++n)
            EXPECT_EQ(Button(n)->IsEnabled(), n != s.disabled) << "button " << n;
        app->Frame();
    }
    EXPECT_FALSE(log.HasSubstring("already exists")) << log.Dump();
}

TEST_F(MenuTest, NoMoreButtonsThanTheRebuildRemoves) {
    std::string cameras;
    for (int n = 0; n < 257; ++n) {
        char path[32];
        std::snprintf(path, sizeof path, "/dev/video%03d", n);
        cameras += CameraLine("Camera " + std::to_string(n), path, "blue", "", RgbCaps(64, 48));
    }
    yTestCameras::Describe(cameras);
    StartAndDraw();
    ASSERT_EQ(Capture()->DeviceCount(), 257u);
    yTestLog log;
    for (int rebuild = 0; rebuild < 3; ++rebuild) {
        EXPECT_EQ(Gui()->GetObjectCount(), 257u) << "rebuild " << rebuild << ": the heading and 256 buttons";
        EXPECT_NE(Gui()->FindObject("ButtonCam255"), nullptr);
        EXPECT_EQ(Gui()->FindObject("ButtonCam256"), nullptr);
        app->Menu().Build();
    }
    EXPECT_FALSE(log.HasSubstring("already exists")) << "a button the rebuild did not remove";
}

// ---- the callback ------------------------------------------------------------------------

TEST_F(MenuTest, ClickingACameraButtonSwitchesThePictureAndTheMenu) {
    yTestCameras::Describe(ThreeCameras());
    StartAndDraw();
    ASSERT_TRUE(WaitForPicture());
    EXPECT_EQ(Hex(PictureColour()), Hex(kBlue)) << "camera 0's picture";

    ClickAt(2);
    EXPECT_EQ(Capture()->selectedDevice(), 2);
    EXPECT_EQ(Names(), "label ButtonCam00 ButtonCam01 ButtonCam02");
    EXPECT_EQ(Gui()->GetRetiredCount(), 0u) << "the old menu is deleted once the click has been handled";
    for (int n = 0; n < 3; ++n) {
        const bool inUse = n == 2;
        EXPECT_EQ(Button(n)->IsEnabled(), !inUse) << "button " << n;
        EXPECT_EQ(GuiPack(Button(n)->GetStyle().textColor), inUse ? yPackColor(20, 20, 80) : yPackColor(0, 0, 0))
            << "button " << n;
        EXPECT_EQ(Button(n)->GetStyle().fontStyle, inUse ? 1 : 0) << "button " << n;
    }
    EXPECT_TRUE(PictureBecomes(kGreen)) << "camera 2's picture, got " << Hex(PictureColour());

    // The disabled button takes neither the focus nor the click: no new listing, the
    // same elements.
    yTestLog log;
    CGuiButton* before = Button(2);
    ClickAt(2);
    EXPECT_EQ(Gui()->GetFocus(), nullptr);
    EXPECT_EQ(log.Count("Scanning..."), 0) << "the camera in use was selected again";
    EXPECT_EQ(Button(2), before) << "the menu was rebuilt";
    EXPECT_EQ(Capture()->selectedDevice(), 2);

    // The focus leaves a button with the pointer: Return then clicks nothing.
    PointAt(1);
    ASSERT_EQ(Gui()->GetFocus(), Button(1));
    Send(Motion(400, 400));
    EXPECT_EQ(Gui()->GetFocus(), nullptr) << "the focus stayed on the button the pointer left";
    Send(KeyDown(SDLK_RETURN, KMOD_NONE));
    EXPECT_EQ(Capture()->selectedDevice(), 2);

    // A right click on a camera button still cycles the line colour.
    PointAt(1);
    ASSERT_EQ(Gui()->GetFocus(), Button(1));
    Send(MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 12, 63));
    EXPECT_EQ(app->Model().colourStep, 1);
    EXPECT_EQ(Capture()->selectedDevice(), 2) << "the right button chose a camera";
}

TEST_F(MenuTest, ArrowKeysMoveTheFocusAndReturnSpaceOrEnterClick) {
    yTestCameras::Describe(ThreeCameras());
    StartAndDraw();
    struct Step {
        const char* name;
        int pointAt;     // the button the pointer is moved onto
        SDLKey arrow;    // released after that (SDLK_UNKNOWN: none)
        int focused;     // the button with the focus then
        SDLKey click;    // pressed to click it
        int selected;    // the camera in use afterwards
    };
    const Step steps[] = {
        {"down from button 1 goes to the lowest", 1, SDLK_DOWN, 2, SDLK_RETURN, 2},
        {"up from button 1 goes to the one above", 1, SDLK_UP, 0, SDLK_SPACE, 0},
        {"down from button 1 again, keypad Enter", 1, SDLK_DOWN, 2, SDLK_KP_ENTER, 2},
        {"no arrow", 1, SDLK_UNKNOWN, 1, SDLK_RETURN, 1},
        {"down from button 0 skips the disabled 1", 0, SDLK_DOWN, 2, SDLK_RETURN, 2},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        PointAt(s.pointAt);
        if (s.arrow != SDLK_UNKNOWN) {
            Send(KeyDown(s.arrow, KMOD_NONE));
            Send(KeyUp(s.arrow));
        }
        ASSERT_NE(Gui()->GetFocus(), nullptr);
        EXPECT_EQ(Gui()->GetFocus(), Button(s.focused));
        Send(KeyDown(s.click, KMOD_NONE));
        Send(KeyUp(s.click));
        EXPECT_EQ(Capture()->selectedDevice(), s.selected);
        ASSERT_NE(Button(s.selected), nullptr);
        EXPECT_FALSE(Button(s.selected)->IsEnabled());
        app->Frame();
    }
    EXPECT_TRUE(PictureBecomes(kGreen)) << "camera 2's picture, got " << Hex(PictureColour());
}

// A click reaches the menu with the position of the camera whose button was clicked,
// whatever has the focus; elements that are not camera buttons select nothing and leave
// the menu as it is.
TEST_F(MenuTest, TheCallbackSelectsTheCameraOfItsButton) {
    yTestCameras::Describe(ThreeCameras());
    StartAndDraw();
    new CGuiButton(nullptr, "Other", nullptr);
    struct Case {
        const char* name;
        const char* clicked;  // the element clicked (Activate)
        const char* focus;    // the element with the focus then, null for none
        int selected;         // the camera in use afterwards
        bool rebuilt;         // the menu was built anew
    };
    const Case cases[] = {
        {"a camera button", "ButtonCam01", "ButtonCam01", 1, true},
        {"another button", "Other", "Other", 1, false},
        {"the heading", "label", "label", 1, false},
        {"the button of the camera in use", "ButtonCam01", "ButtonCam01", 1, true},
        {"the first", "ButtonCam00", "ButtonCam00", 0, true},
        {"the last, the focus on another", "ButtonCam02", "ButtonCam00", 2, true},
        {"the first, no focus", "ButtonCam00", nullptr, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Gui()->SetFocus(c.focus ? Gui()->FindObject(c.focus) : nullptr);
        Heading()->SetText(yString("old heading"));
        CGuiObject* clicked = Gui()->FindObject(c.clicked);
        ASSERT_NE(clicked, nullptr);
        if (auto* button = dynamic_cast<CGuiButton*>(clicked))
            EXPECT_EQ(button->Click(), 0);
        else
            clicked->Activate();
        EXPECT_EQ(Capture()->selectedDevice(), c.selected);
        EXPECT_EQ(Heading()->GetText().Equals("Video Devices:"), c.rebuilt) << Heading()->GetText().CStr();
        EXPECT_FALSE(Button(c.selected)->IsEnabled());
    }
    // The callback without its button's context does nothing.
    Heading()->SetText(yString("old heading"));
    EXPECT_EQ(CCameraMenu::OnCameraButton(nullptr), 0);
    EXPECT_EQ(Capture()->selectedDevice(), 0);
    EXPECT_TRUE(Heading()->GetText().Equals("old heading"));
}

// ---- the frame ---------------------------------------------------------------------------

// Each layer covers the one before it where they overlap: the picture fills the screen,
// the red scale line lies on it, the help text on the scale, the menu on the help text
// (a camera name long enough to reach under the help lines).
TEST_F(MenuTest, TheFrameDrawsPictureScaleHelpAndMenuInThatOrder) {
    std::string longName;
    while (longName.size() < 100) longName += "Long camera name ";
    yTestCameras::Describe(CameraLine(longName, "/dev/video0", "blue", "", RgbCaps(640, 480)));
    StartAndDraw();
    Send(ButtonDown(SDL_BUTTON_RIGHT));
    Send(ButtonDown(SDL_BUTTON_RIGHT));  // red lines
    ASSERT_TRUE(WaitForPicture());
    app->Frame();
    ScreenShot shot(yGfx::Instance());
    ASSERT_TRUE(shot.ok);

    // The 640 x 480 picture stretched over the whole window.
    for (const auto& p : {std::make_pair(400, 150), std::make_pair(799, 599), std::make_pair(0, 599),
                          std::make_pair(700, 500)})
        EXPECT_EQ(Hex(shot.At(p.first, p.second)), Hex(kBlue)) << "picture at (" << p.first << "," << p.second << ")";
    // The scale on the picture: the 0 deg line through the pivot (200, 300).
    EXPECT_EQ(Hex(shot.At(400, 300)), Hex(kLineRed));
    EXPECT_EQ(Hex(shot.At(400, 299)), Hex(kBlue));

    // The menu on the help text: the long button covers the help lines' rows 31 to 45
    // at the right. Inside its border the button shows its grey fill and black text,
    // with the blue picture faintly through the text's edges: red and green never rise
    // above 150 there, as they do in the white help text, which shows without the button.
    const yRect r = Button(0)->GetScreenRect();
    ASSERT_LE(r.x, 700);
    ASSERT_GE(r.x + r.w, 797) << "the button does not reach under the help lines";
    ASSERT_LE(r.y, 30);
    ASSERT_GE(r.y + r.h, 47);
    auto brightIn = [](const ScreenShot& s, int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const uint32_t c = s.At(x, y);
                n += (c & 0xFF) > 150 && ((c >> 8) & 0xFF) > 150;
            }
        return n;
    };
    EXPECT_EQ(brightIn(shot, 700, 31, 796, 46), 0) << "help text over the menu";
    Gui()->RemoveObject("ButtonCam00");
    app->Frame();
    ScreenShot withoutButton(yGfx::Instance());
    ASSERT_TRUE(withoutButton.ok);
    EXPECT_GT(brightIn(withoutButton, 700, 31, 796, 46), 20) << "no help text where the button was";

    // The help text on the scale: the 0 deg line along row 10 runs under the first help
    // line, whose glyphs cover it.
    app->Model().pivotY = 10;
    app->Scale().Draw();
    app->Frame();
    ScreenShot underHelp(yGfx::Instance());
    ASSERT_TRUE(underHelp.ok);
    int covered = 0, red = 0;
    for (int x = 600; x < 770; ++x) (underHelp.At(x, 10) == kLineRed ? red : covered)++;
    EXPECT_GT(red, 20) << "the line does not run along row 10";
    EXPECT_GT(covered, 20) << "the scale line over the help text";
}

// The picture at every camera size: in its own shape, as large as fits in 800 x 600 and
// centred between black bars; a 4:3 picture covers the window as it always did (as it
// is at exactly 800 x 600, stretched otherwise). A stretches every picture over the
// whole 800 x 600, also when only its width or only its height differs, and that holds
// as the cameras switch; A again brings the shape back. Read back in the rows near the
// bottom where no scale line, note or menu lies (above the row of the notes band, where
// A's note stands): every screen pixel whose place in the picture
// lies well inside a checker square shows that square's colour, taken from the same
// camera's frame pulled through its own pipeline, and every pixel beside the picture is
// black.
TEST_F(MenuTest, ThePictureKeepsItsShapeBetweenBlackBarsUnlessAStretchesIt) {
    struct Size {
        int w, h;
        yRect kept;  // where the picture stands in its own shape
    };
    const Size sizes[] = {
        {800, 600, {0, 0, 800, 600}},   {800, 480, {0, 60, 800, 480}},  {640, 600, {80, 0, 640, 600}},
        {1024, 600, {0, 65, 800, 469}}, {800, 720, {66, 0, 667, 600}}, {640, 480, {0, 0, 800, 600}},
    };
    const int count = int(sizeof sizes / sizeof sizes[0]);
    std::string cameras;
    std::vector<yTestFrame> references;
    for (int i = 0; i < count; ++i) {
        cameras += CameraLine("Checkers " + std::to_string(i), "/dev/video" + std::to_string(i), "checkers-8", "",
                              RgbCaps(sizes[i].w, sizes[i].h));
        references.push_back(PullFrame("pgtestcamsrc pattern=checkers-8 caps=\"" + RgbCaps(sizes[i].w, sizes[i].h) +
                                       "\" ! videoconvert ! video/x-raw,format=BGR ! appsink name=out"));
        ASSERT_EQ(references.back().width, sizes[i].w) << i;
    }
    yTestCameras::Describe(cameras);
    StartAndDraw();

    // Camera i in rect, after a switch to it.
    auto check = [&](int i, const yRect& rect, const std::string& mode) {
        const Size& size = sizes[i];
        const std::string name = std::to_string(size.w) + " x " + std::to_string(size.h) + ", " + mode;
        Capture()->SelectDevice(int32_t(i));
        ASSERT_TRUE(WaitUntil(
            [&] {
                const CCaptureRenderer* r = Capture()->renderer();
                return r && r->pictureSurfaceId() != -1 && r->pictureWidth() == size.w && r->pictureHeight() == size.h;
            },
            [&] { app->Frame(); }))
            << name << ": the camera's picture did not come";
        ASSERT_TRUE(WaitForPicture()) << name;
        app->Frame();
        ScreenShot shot(yGfx::Instance());
        ASSERT_TRUE(shot.ok);

        // Within a square means at least one picture pixel from its edges, so that a
        // filtered read sees the square's colour alone.
        auto inside = [](double u) {
            const double in = u - 8.0 * std::floor(u / 8.0);
            return in >= 1.0 && in <= 7.0;
        };
        int checked = 0, wrong = 0, bars = 0, lit = 0;
        std::string first, firstLit;
        for (int y = 400; y < 570; ++y) {
            for (int x = 0; x < 800; ++x) {
                if (x < rect.x || x >= rect.x + rect.w || y < rect.y || y >= rect.y + rect.h) {
                    ++bars;
                    if (shot.At(x, y) != 0 && lit++ == 0)
                        firstLit = "(" + std::to_string(x) + "," + std::to_string(y) + ") shows " + Hex(shot.At(x, y));
                    continue;
                }
                const double u = (x + 0.5 - rect.x) * size.w / rect.w;
                const double v = (y + 0.5 - rect.y) * size.h / rect.h;
                if (!inside(u) || !inside(v)) continue;
                uint8_t r, g, b;
                references[size_t(i)].At(int(u), int(v), &r, &g, &b);
                const uint32_t expected = uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16;
                ++checked;
                if (shot.At(x, y) != expected && wrong++ == 0)
                    first = "(" + std::to_string(x) + "," + std::to_string(y) + ") shows " + Hex(shot.At(x, y)) +
                            ", the picture's (" + std::to_string(int(u)) + "," + std::to_string(int(v)) + ") is " +
                            Hex(expected);
            }
        }
        EXPECT_GT(checked, 20000) << name;
        EXPECT_EQ(wrong, 0) << name << ": " << first;
        EXPECT_EQ(lit, 0) << name << ": " << lit << " of " << bars << " pixels beside the picture are not black, first "
                          << firstLit;
        const bool barred = rect.y + rect.h < 600 || rect.x > 0 || rect.x + rect.w < 800;
        if (barred) {
            EXPECT_GT(bars, 5000) << name << ": no bars in the rows read back";
        }
    };

    const yRect whole(0, 0, 800, 600);
    for (int i = 0; i < count; ++i) check(i, sizes[i].kept, "own shape");
    // A once: every camera after it is stretched.
    Send(KeyDown(SDLK_a, KMOD_NONE));
    Send(KeyUp(SDLK_a));
    EXPECT_TRUE(app->Model().pictureStretched);
    for (int i = 0; i < count; ++i) check(i, whole, "stretched");
    // A again: the shape is back.
    Send(KeyDown(SDLK_a, KMOD_NONE));
    Send(KeyUp(SDLK_a));
    check(1, sizes[1].kept, "own shape again");
}

}  // namespace
