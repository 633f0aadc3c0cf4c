// The real pitchgauge under its own Xvfb, driven with real X input, with the test
// cameras under it: the live picture under the fan, the camera menu switching by mouse
// and keys, the stretch of the picture, the tool without a camera, the "avi" file mode,
// a camera that fails mid-stream; the fan, its colour and the help text on a live
// picture; the exit code 0 on Escape, left Alt+Q and on closing the window; the system
// arrow over the window; a staged install started in a folder without data.
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// The capture tests' helpers before the X headers, whose None would clash with them.
#include "yCaptureTestSupport.h"
#include "yFontTestSupport.h"
#include "PitchGaugeE2E.h"

// Last: Xlib's macros (None, Bool, Status) would clash with the headers above.
#include <X11/Xatom.h>
#include <X11/cursorfont.h>
#include <X11/extensions/Xfixes.h>
#include <X11/keysym.h>

using namespace e2e;

namespace {

// The three cameras of the menu tests, solid colours of 640 x 480.
std::string ThreeCameras() {
    return CameraLine("Blue camera", "/dev/video0", "blue", "", RgbCaps(640, 480)) +
           CameraLine("Red camera", "/dev/video1", "red", "", RgbCaps(640, 480)) +
           CameraLine("Green camera", "/dev/video2", "green", "", RgbCaps(640, 480));
}

// Width of a text in the menu's heading font (Arial, that is Liberation Sans, 20
// points, bold), as SDL_ttf measures it.
int HeadingWidth(const std::string& text) {
    if (TTF_Init() != 0) return -1;
    int w = -1, h = 0;
    const std::string file = pgtest::MatchFontFile("Liberation Sans:style=Regular");
    if (TTF_Font* font = file.empty() ? nullptr : TTF_OpenFont(file.c_str(), 20)) {
        TTF_SetFontStyle(font, TTF_STYLE_BOLD);
        if (TTF_SizeText(font, text.c_str(), &w, &h) != 0) w = -1;
        TTF_CloseFont(font);
    }
    TTF_Quit();
    return w;
}

// The rightmost column left of x 400 in the heading's rows that holds its text colour.
int HeadingRight(const Shot& s) {
    for (int x = 399; x >= 0; --x)
        if (s.CountIf(x, 0, x + 1, 26, [](const Rgb& p) { return p.Near(kHeadingText, 4); }) > 0) return x;
    return -1;
}

}  // namespace

// ---- the fan on a live picture ------------------------------------------------------------

TEST_F(PitchGaugeE2E, PivotColourHelpTextAndEscape) {
    Launch();
    ASSERT_TRUE(PictureBecomes(kBlue)) << program->Log();
    Shot first = Grab();
    ASSERT_EQ(first.w, 800);
    ASSERT_EQ(first.h, 600);
    EXPECT_TRUE(FanAt(first, 200, 300, kWhite, kBlue));

    // The window carries the icon of data/gfx/icon.bmp (32 x 32).
    Atom type;
    int format;
    unsigned long items = 0, after = 0;
    unsigned char* icon = nullptr;
    XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_ICON", False), 0, 2, False,
                       AnyPropertyType, &type, &format, &items, &after, &icon);
    ASSERT_NE(icon, nullptr) << "the window has no icon";
    EXPECT_EQ(items, 2u);
    const long* size = reinterpret_cast<const long*>(icon);
    EXPECT_EQ(size[0], 32);
    EXPECT_EQ(size[1], 32);
    XFree(icon);

    // Help text, white with a dark shadow (its glyphs take a trace of the picture),
    // right-aligned 5 pixels from the right edge in the top rows; nothing else that
    // light stands up there.
    auto light = [](const Rgb& p) { return p.r >= 240 && p.g >= 240; };
    EXPECT_GT(first.CountIf(560, 0, 800, 60, light), 50) << "no help text at the top right";
    EXPECT_EQ(first.CountIf(0, 0, 500, 60, light), 0) << "white pixels at the top left";
    int rightmost = -1;
    for (int x = 799; x >= 0 && rightmost < 0; --x)
        if (first.CountIf(x, 0, x + 1, 60, light) > 0) rightmost = x;
    EXPECT_GE(rightmost, 775);
    EXPECT_LE(rightmost, 795) << "help text runs into the 5-pixel margin";

    // Left button held at y 100: the pivot stops at row 200.
    Xdo("mousemove --window " + Win() + " 300 100 mousedown 1");
    EXPECT_TRUE(WaitFor([&] { return FanAt(Grab(), 300, 200, kWhite, kBlue); })) << "pivot did not go to (300, 200)";
    // Dragged to y 590: the pivot stops at 600 - 50.
    Xdo("mousemove --window " + Win() + " 320 590");
    EXPECT_TRUE(WaitFor([&] { return FanAt(Grab(), 320, 550, kWhite, kBlue); })) << "pivot did not go to (320, 550)";
    Xdo("mouseup 1");
    // Without the button the pivot stays. The program handles its events in order, so
    // once the red lines of the clicks after this move show at (320, 550), the move
    // has been handled and left the pivot where it was.
    Xdo("mousemove --window " + Win() + " 100 300");

    // Right clicks: black, red, white again; the labels stay white.
    Xdo("click 3");
    EXPECT_TRUE(WaitFor([&] { return FanAt(Grab(), 320, 550, kBlack, kBlue); })) << "no black lines";
    Shot blackLines = Grab();
    EXPECT_GT(blackLines.Count(760, 380, 800, 540, kWhite), 5) << "labels lost their white with black lines";
    Xdo("click 3");
    EXPECT_TRUE(WaitFor([&] { return FanAt(Grab(), 320, 550, kRed, kBlue); }))
        << "no red lines at (320, 550): the second click did not make them red, or the pivot moved without the "
           "button held";
    Xdo("click 3");
    EXPECT_TRUE(WaitFor([&] { return FanAt(Grab(), 320, 550, kWhite, kBlue); }))
        << "third click did not return to white";

    // Right Alt+Q does nothing: the program goes on and still takes input.
    RawKeys({XK_Alt_R, XK_q});
    Xdo("click 3");
    EXPECT_TRUE(WaitFor([&] { return program->Ended() || FanAt(Grab(), 320, 550, kBlack, kBlue); }));
    EXPECT_FALSE(program->Ended()) << "right Alt+Q ended the program\n" << program->Log();

    Xdo("key --window " + Win() + " Escape");
    EXPECT_TRUE(EndsWith(0)) << "Escape: expected exit code 0, got " << program->code << "\n" << program->Log();
}

TEST_F(PitchGaugeE2E, LeftAltQQuits) {
    Launch();
    ASSERT_TRUE(PictureBecomes(kBlue)) << program->Log();
    Xdo("mousemove --window " + Win() + " 400 400");
    RawKeys({XK_Alt_L, XK_q});
    EXPECT_TRUE(EndsWith(0)) << "left Alt+Q: expected exit code 0, got " << program->code << "\n" << program->Log();
}

TEST_F(PitchGaugeE2E, ClosingTheWindowEndsLikeEscape) {
    Launch();
    ASSERT_TRUE(PictureBecomes(kBlue)) << program->Log();
    // What a window manager sends when the user closes the window.
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &e);
    XFlush(display);
    EXPECT_TRUE(EndsWith(0)) << "closing: expected exit code 0, got " << program->code << "\n" << program->Log();
    std::string log = program->Log();
    EXPECT_NE(log.find("yFramework:yFramework, initializing yFramework"), std::string::npos) << log;
}

// The pointer over the window is the system arrow (the cursor theme's left_ptr),
// not SDL's cursor: compared with the arrow shown over a window of the test's own.
TEST_F(PitchGaugeE2E, PointerOverTheWindowIsTheSystemArrow) {
    int eventBase, errorBase;
    ASSERT_TRUE(XFixesQueryExtension(display, &eventBase, &errorBase));
    Launch();

    auto cursorOver = [&](Window w) {
        XWindowAttributes a;
        XGetWindowAttributes(display, w, &a);
        XWarpPointer(display, None, w, 0, 0, 0, 0, a.width / 2, a.height / 2);
        XSync(display, False);
        std::this_thread::sleep_for(200ms);
        std::vector<unsigned long> image;
        XFixesCursorImage* c = XFixesGetCursorImage(display);
        if (!c) return image;
        image.push_back(c->width);
        image.push_back(c->height);
        image.push_back(c->xhot);
        image.push_back(c->yhot);
        for (int i = 0; i < c->width * c->height; ++i) image.push_back(c->pixels[i]);
        XFree(c);
        return image;
    };

    Window own = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 50, 50, 0, 0, 0);
    Cursor arrow = XCreateFontCursor(display, XC_left_ptr);
    XDefineCursor(display, own, arrow);
    XMapRaised(display, own);
    XSync(display, False);
    std::vector<unsigned long> reference = cursorOver(own);
    ASSERT_FALSE(reference.empty());

    std::vector<unsigned long> over = cursorOver(window);
    EXPECT_EQ(over, reference) << "the pointer over the program window is not the system arrow";
    // Leaving and entering again keeps it.
    cursorOver(own);
    EXPECT_EQ(cursorOver(window), reference) << "the arrow was lost after the pointer came back";

    XDestroyWindow(display, own);
    XFreeCursor(display, arrow);
    Xdo("key --window " + Win() + " Escape");
    EXPECT_TRUE(EndsWith(0));
}

// ---- the camera menu ----------------------------------------------------------------------

TEST_F(PitchGaugeE2E, TheMenuSwitchesCamerasByMouseAndKeys) {
    yTestCameras::Describe(ThreeCameras());
    Launch();
    ASSERT_TRUE(PictureBecomes(kBlue)) << "camera 0's picture\n" << program->Log();
    PointAt(400, 450);

    // Three buttons under the heading, their borders at rows 30, 55 and 80; the first
    // is the camera in use; camera 0's picture fills the window under the fan.
    Shot s = Grab();
    EXPECT_GT(s.CountIf(5, 0, 300, 26, [](const Rgb& p) { return p.Near(kHeadingText, 4); }), 30) << "no heading";
    for (int n = 0; n < 3; ++n) {
        const int y = 30 + 25 * n;
        EXPECT_EQ(s.At(5, y), kButtonBorder) << "button " << n << ": no border corner at (5, " << y << "), got "
                                             << s.At(5, y).Text();
        EXPECT_EQ(s.At(5, y - 1), kBlue) << "button " << n << " starts above row " << y;
        EXPECT_TRUE(s.At(7, y + 2).Near(kButtonFill, 4)) << "button " << n << ": no grey fill";
    }
    EXPECT_EQ(s.At(5, 105), kBlue) << "a fourth button";
    EXPECT_GT(TextOf(s, 0).selected, 20) << "button 0 is not the camera in use";
    EXPECT_EQ(TextOf(s, 1).selected, 0);
    EXPECT_EQ(TextOf(s, 2).selected, 0);
    EXPECT_GT(TextOf(s, 1).normal, 20);
    EXPECT_GT(TextOf(s, 2).normal, 20);
    for (auto p : {std::make_pair(799, 599), std::make_pair(0, 599), std::make_pair(799, 120)})
        EXPECT_EQ(s.At(p.first, p.second), kBlue) << "the picture is not stretched to (" << p.first << "," << p.second << ")";
    EXPECT_TRUE(FanAt(s, 200, 300, kWhite, kBlue));

    // A click on camera 2's button: its picture, its button the one in use.
    ClickButton(2);
    EXPECT_TRUE(PictureBecomes(kGreen)) << "camera 2's picture\n" << program->Log();
    PointAt(400, 450);
    ASSERT_TRUE(WaitFor([&] { return TextOf(Grab(), 2).selected > 20; })) << "button 2 is not the camera in use";
    s = Grab();
    EXPECT_EQ(TextOf(s, 0).selected, 0);
    EXPECT_EQ(TextOf(s, 1).selected, 0);
    EXPECT_GT(TextOf(s, 0).normal, 20);
    // The other buttons are enabled: the pointer on them lights their text; the one of
    // the camera in use takes no focus.
    for (int n : {0, 1}) {
        PointAtButton(n);
        EXPECT_TRUE(WaitFor([&] { return TextOf(Grab(), n).highlight > 20; })) << "button " << n << " is not enabled";
    }
    // The colour of the lines marks the moment the input before a right click has been
    // handled. A left click on a button puts the pivot there (at row 200) when a frame
    // sees the button held, so the fan stands at one of three places.
    auto fanIs = [&](const Rgb& c) {
        const Shot now = Grab();
        return FanAt(now, 200, 300, c, kGreen) || FanAt(now, 12, 200, c, kGreen) || FanAt(now, 15, 200, c, kGreen);
    };
    PointAtButton(2);
    PointAtButton(2, 3);
    Xdo("click 3");
    EXPECT_TRUE(WaitFor([&] { return fanIs(kBlack); }));
    EXPECT_EQ(TextOf(Grab(), 2).highlight, 0) << "the button of the camera in use took the focus";

    // A click on the disabled button does nothing: no new listing of the cameras once
    // the right click after it has been handled.
    const int listings = program->CountLines("Scanning...");
    Xdo("click 1");
    Xdo("click 3");
    EXPECT_TRUE(WaitFor([&] { return fanIs(kRed); })) << "the right click after it was not handled";
    EXPECT_EQ(program->CountLines("Scanning..."), listings) << "the camera in use was chosen again";
    EXPECT_EQ(Picture(), kGreen);

    // Keys: on button 1, the up arrow (on release) moves to button 0, Return clicks it.
    PointAtButton(1);
    Xdo("key --window " + Win() + " Up Return");
    EXPECT_TRUE(PictureBecomes(kBlue)) << "Up, Return from button 1 did not choose camera 0\n" << program->Log();
    // On button 1 again, the down arrow moves to the lowest enabled button, Space clicks.
    PointAtButton(1, 2);
    Xdo("key --window " + Win() + " Down space");
    EXPECT_TRUE(PictureBecomes(kGreen)) << "Down, Space from button 1 did not choose camera 2\n" << program->Log();
    PointAt(400, 450);
    EXPECT_TRUE(WaitFor([&] { return TextOf(Grab(), 2).selected > 20; }));

    Xdo("key --window " + Win() + " Escape");
    EXPECT_TRUE(EndsWith(0)) << "Escape: expected exit code 0, got " << program->code << "\n" << program->Log();
}

// An 800 x 600 camera covers the window pixel for pixel (a checkerboard of single
// pixels shows any scaling); a 640 x 480 one is stretched, its 8-pixel squares
// becoming 10-pixel squares. Rows 110 to 189 and 420 to 599 hold only the picture.
TEST_F(PitchGaugeE2E, An800x600CameraIsDrawnUnscaledA640x480OneStretched) {
    yTestCameras::Describe(CameraLine("Fine", "/dev/video0", "checkers-1", "", RgbCaps(800, 600)) +
                           CameraLine("Coarse", "/dev/video1", "checkers-8", "", RgbCaps(640, 480)));
    Launch();
    auto checker = [](int i, int j) { return (i + j) % 2 == 0 ? kCameraRed : kGreen; };
    auto unscaled = [&](const Shot& s, std::string* first) {
        int bad = 0;
        for (int y = 0; y < 600; ++y) {
            if ((y >= 110 && y < 190) || y >= 420)
                for (int x = 0; x < 800; ++x)
                    if (s.At(x, y) != checker(x, y) && bad++ == 0)
                        *first = "(" + std::to_string(x) + "," + std::to_string(y) + ") is " + s.At(x, y).Text();
        }
        return bad;
    };
    std::string first;
    EXPECT_TRUE(WaitFor([&] { return unscaled(Grab(), &first) == 0; }))
        << unscaled(Grab(), &first) << " pixels differ from the camera's, first " << first << "\n" << program->Log();

    // To camera 1 by a key (a click would put the pivot, and the fan, where the squares
    // are checked): Return on button 1.
    PointAtButton(1);
    Xdo("key --window " + Win() + " Return");
    auto stretched = [&](const Shot& s, std::string* first) {
        int bad = 0;
        for (int j = 0; j < 60; ++j) {
            const int y = 10 * j + 5;
            if (!((y >= 110 && y < 190) || y >= 420)) continue;
            for (int i = 0; i < 80; ++i)
                if (s.At(10 * i + 5, y) != checker(i, j) && bad++ == 0)
                    *first = "square (" + std::to_string(i) + "," + std::to_string(j) + ") is " +
                             s.At(10 * i + 5, y).Text();
        }
        return bad;
    };
    EXPECT_TRUE(WaitFor([&] { return stretched(Grab(), &first) == 0; }))
        << stretched(Grab(), &first) << " squares differ from the stretched camera's, first " << first << "\n"
        << program->Log();
    Xdo("key --window " + Win() + " Escape");
    EXPECT_TRUE(EndsWith(0)) << program->Log();
}

TEST_F(PitchGaugeE2E, WithoutACameraOnlyTheHeadingSaysSo) {
    yTestCameras::Describe("");  // no camera
    Launch();
    Shot s = Grab();
    // The heading's text ends where "No Video Devices Found!" ends (5 + its width, the
    // label one pixel in), not where "Video Devices:" would.
    const int wide = HeadingWidth("No Video Devices Found!"), narrow = HeadingWidth("Video Devices:");
    ASSERT_GT(wide, narrow + 50);
    const int right = HeadingRight(s);
    EXPECT_GE(right, 5 + wide - 4) << "the heading ends at " << right;
    EXPECT_LE(right, 5 + wide + 3) << "the heading ends at " << right;
    // No button and no picture; the fan and the help text as usual.
    EXPECT_EQ(s.CountIf(0, 30, 400, 600, [](const Rgb& p) { return p.Near(kButtonFill, 4); }), 0) << "a button";
    EXPECT_EQ(s.At(799, 599), kBlack);
    EXPECT_EQ(s.At(400, 150), kBlack);
    EXPECT_TRUE(FanAt(s, 200, 300, kWhite, kBlack));
    EXPECT_GT(s.Count(560, 0, 800, 60, kWhite), 50) << "no help text at the top right";
    Xdo("key --window " + Win() + " Escape");
    EXPECT_TRUE(EndsWith(0)) << program->Log();
}

// Cameras plugged in and out while the tool runs: the first one to come starts at once,
// later ones only join the menu, the camera in use going leaves the others listed with
// none in use until one is chosen, and the last one going leaves the heading alone.
TEST_F(PitchGaugeE2E, CamerasPluggedInAndOutWhileRunning) {
    const std::string blue = CameraLine("Blue camera", "/dev/video0", "blue", "", RgbCaps(640, 480));
    const std::string green = CameraLine("Green camera", "/dev/video1", "green", "", RgbCaps(640, 480));
    yTestCameras::Describe("");
    Launch();
    PointAt(400, 450);
    const int noDevices = 5 + HeadingWidth("No Video Devices Found!");
    auto buttons = [](const Shot& s) {
        int n = 0;
        while (n < 4 && s.At(5, 30 + 25 * n) == kButtonBorder) ++n;
        return n;
    };
    ASSERT_EQ(buttons(Grab()), 0);

    // The first camera: listed, in use and shown, without a click.
    yTestCameras::DescribeInBackground(blue);
    EXPECT_TRUE(PictureBecomes(kBlue)) << "the camera plugged in did not start\n" << program->Log();
    EXPECT_TRUE(WaitFor([&] { const Shot s = Grab(); return buttons(s) == 1 && TextOf(s, 0).selected > 20; }))
        << "no button in use for the camera plugged in";
    EXPECT_LT(HeadingRight(Grab()), noDevices - 20) << "the heading still says no camera is there";

    // A second camera joins the menu; the first stays in use.
    yTestCameras::DescribeInBackground(blue + green);
    EXPECT_TRUE(WaitFor([&] { return buttons(Grab()) == 2; })) << "the second camera did not appear\n" << program->Log();
    Shot s = Grab();
    EXPECT_GT(TextOf(s, 0).selected, 20) << "the camera in use lost its button";
    EXPECT_EQ(TextOf(s, 1).selected, 0);
    EXPECT_EQ(Picture(), kBlue);

    // The camera in use goes: no picture, the other one listed and not in use.
    yTestCameras::DescribeInBackground(green);
    EXPECT_TRUE(PictureBecomes(kBlack)) << "a picture after the camera in use went, got " << Picture().Text();
    EXPECT_TRUE(WaitFor([&] { const Shot now = Grab(); return buttons(now) == 1 && TextOf(now, 0).normal > 20; }))
        << "the remaining camera is not listed as not in use";
    EXPECT_EQ(TextOf(Grab(), 0).selected, 0);
    EXPECT_FALSE(program->Ended());

    // Chosen by a click, it runs.
    ClickButton(0);
    EXPECT_TRUE(PictureBecomes(kGreen)) << program->Log();

    // The last one goes: the heading alone says so again.
    yTestCameras::DescribeInBackground("");
    EXPECT_TRUE(WaitFor([&] { const Shot now = Grab(); return buttons(now) == 0 && HeadingRight(now) >= noDevices - 4; }))
        << "the menu still lists a camera";
    EXPECT_TRUE(PictureBecomes(kBlack));
    Xdo("key --window " + Win() + " Escape");
    EXPECT_TRUE(EndsWith(0)) << "Escape: expected exit code 0, got " << program->code << "\n" << program->Log();
}

// "avi" = "TRUE" plays "8.avi" from the current folder in place of the camera, which
// the menu still lists.
TEST_F(PitchGaugeE2E, TheAviSettingPlaysTheFile) {
    ASSERT_TRUE(MakeVideo(folder.Path() + "/8.avi", 100, "red", 640, 480, 25));
    EditSettings("avi = false", "avi = TRUE");
    Launch();
    // Red, as far as JPEG keeps it.
    auto fileRed = [](const Rgb& p) { return p.r >= 220 && p.g <= 40 && p.b <= 40; };
    EXPECT_TRUE(WaitFor([&] { return fileRed(Picture()); })) << "the file's picture, got " << Picture().Text()
                                                             << "\n" << program->Log();
    Shot s = Grab();
    EXPECT_TRUE(fileRed(s.At(799, 599))) << "the file's 640 x 480 picture is not stretched, got " << s.At(799, 599).Text();
    EXPECT_EQ(s.At(5, 30), kButtonBorder) << "the camera is no longer listed";
    Xdo("key --window " + Win() + " Escape");
    EXPECT_TRUE(EndsWith(0)) << program->Log();
}

// A camera whose stream ends in an error, one that refuses to start: the tool runs on,
// keeps its menu and its input, and quits with 0.
TEST_F(PitchGaugeE2E, ACameraThatFailsLeavesTheToolRunning) {
    yTestCameras::Describe(CameraLine("Unplugged", "/dev/video0", "blue", "error-after=20", RgbCaps(640, 480)) +
                           CameraLine("Green camera", "/dev/video1", "green", "", RgbCaps(640, 480)) +
                           CameraLine("Busy", "/dev/video2", "red", "fail-start", RgbCaps(640, 480)));
    Launch();
    ASSERT_TRUE(PictureBecomes(kBlue)) << program->Log();
    ASSERT_TRUE(WaitFor([&] { return program->Log().find("CVideoCapture:Bus, error from") != std::string::npos; }))
        << "the camera did not fail\n" << program->Log();
    Xdo("mousemove --window " + Win() + " 400 450 click 3");
    EXPECT_TRUE(WaitFor([&] { return FanAt(Grab(), 200, 300, kBlack, kBlue); })) << "input is no longer handled";
    EXPECT_FALSE(program->Ended());

    ClickButton(1);
    EXPECT_TRUE(PictureBecomes(kGreen)) << program->Log();
    // The busy camera: chosen, shown in use, but no picture.
    ClickButton(2);
    PointAt(400, 450);
    EXPECT_TRUE(WaitFor([&] { return TextOf(Grab(), 2).selected > 20; })) << "the busy camera is not shown in use";
    EXPECT_TRUE(PictureBecomes(kBlack)) << "a picture from the busy camera, got " << Picture().Text();
    ClickButton(1);
    EXPECT_TRUE(PictureBecomes(kGreen)) << program->Log();
    EXPECT_FALSE(program->Ended());
    Xdo("key --window " + Win() + " Escape");
    EXPECT_TRUE(EndsWith(0)) << "Escape: expected exit code 0, got " << program->code << "\n" << program->Log();
}

// ---- installed ------------------------------------------------------------------------------

// What `cmake --install` puts into a staged prefix is all the program needs: started in a
// folder without data, with PITCHGAUGE_DATADIR naming the staged data folder, it opens its
// 800 x 600 window with the fan and ends with 0 on Escape. A user's own settings in the
// user's folder come before the installed ones.
TEST_F(PitchGaugeE2E, AStagedInstallStartsInAFolderWithoutData) {
    const std::string stage = folder.Path() + "/stage";
    ASSERT_EQ(Shell("rm -r '" + folder.Path() + "/data'"), 0);
    ASSERT_EQ(Shell("'" PG_CMAKE "' --install '" PG_BUILD_DIR "' --prefix '" + stage + "' >/dev/null"), 0);
    const std::vector<std::string> environment = {"PITCHGAUGE_DATADIR=" + stage + "/share/pitchgauge",
                                                  "XDG_CONFIG_HOME=" + folder.Path() + "/config"};
    auto size = [&] {
        XWindowAttributes a{};
        XGetWindowAttributes(display, window, &a);
        return std::to_string(a.width) + "x" + std::to_string(a.height);
    };

    Launch(environment);
    EXPECT_EQ(size(), "800x600") << program->Log();
    Xdo("key --window " + Win() + " Escape");
    EXPECT_TRUE(EndsWith(0)) << "Escape: expected exit code 0, got " << program->code << "\n" << program->Log();

    std::ifstream installed(stage + "/share/pitchgauge/settings.txt", std::ios::binary);
    std::stringstream text;
    text << installed.rdbuf();
    std::string own = text.str();
    const size_t at = own.find("800,600");
    ASSERT_NE(at, std::string::npos) << "no window size in the installed settings:\n" << own;
    own.replace(at, 7, "900,700");
    ASSERT_TRUE(folder.Write("config/pitchgauge/settings.txt", own));
    Launch(environment);
    EXPECT_EQ(size(), "900x700") << "the user's settings were not read\n" << program->Log();
    Xdo("key --window " + Win() + " Escape");
    EXPECT_TRUE(EndsWith(0)) << "Escape: expected exit code 0, got " << program->code << "\n" << program->Log();
}
