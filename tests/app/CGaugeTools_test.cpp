// The gauge's tools in the running application on a real display: the measuring line
// in its own colour and its readout on a dark box (drawn either way, by the middle
// button or by Shift and the left button, short drags, C), the readout's place by the
// window's edges, the zero reference turning the fan about the pivot, the picture held
// by F while a test camera's ball moves, snapshots compared with the picture read back,
// the pivot moved by the arrow keys, the notes band (newest last), the panel of keys by
// its keys and by the pointer on the help lines, and keys and buttons the tools do not
// take changing nothing. Frames are compared with frames the test draws itself through
// a text cache of its own, the boxes where the test expects them.
#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/CBackdrop.h"
#include "app/CEventFilterChain.h"
#include "app/CFileControls.h"
#include "app/CGaugeApp.h"
#include "app/CGaugeScale.h"
#include "app/CGaugeTools.h"
#include "app/CMeasuringLine.h"
#include "app/CNoteBand.h"
#include "app/CSnapshot.h"
#include "capture/CVideoCapture.h"
#include "config/ySettings.h"
#include "core/yString.h"
#include "framework/yTimer.h"
#include "gfx/yGfx.h"
#include "gfx/ySurface.h"
#include "gfx/ySurfaceManager.h"
#include "gui/CGui.h"
#include "gui/CGuiButton.h"
#include "text/yFontSystem.h"
#include "text/yTextCache.h"
#include "yCaptureTestSupport.h"
#include "yGaugeFixture.h"
#include "yGaugeTexts.h"
#include "yTestDir.h"
#include "yTestLog.h"
#include "yTestUtf8.h"

namespace {

using namespace gaugetest;

// The readout of a line from (300, 300) to (500, 265): "−9.9°".
const char16_t kDragReadout[] = u"\u22129.9\u00B0";
const uint8_t kWhite[3] = {255, 255, 255};
const uint8_t kRed[3] = {200, 50, 50};
constexpr int kNoteSize = CNoteBand::kNoteSize;

// What the frame shows of the tools besides picture, scale, help lines and menu: the
// dark boxes and the texts on them, in the order drawn.
struct Scene {
    std::vector<yRect> boxes;
    std::vector<RefText> texts;
};

// A line from (x1, y1) to (x2, y2).
CMeasuringLine Line(int x1, int y1, int x2, int y2) {
    CMeasuringLine l;
    l.start.x = int16_t(x1);
    l.start.y = int16_t(y1);
    l.end.x = int16_t(x2);
    l.end.y = int16_t(y2);
    return l;
}

std::string Utf8(const yString& s) {
    std::u16string text;
    for (uint32_t i = 0; i < s.Length(); ++i) text += char16_t(s.GetAtW(i));
    return yTestUtf8(text);
}

bool Holds(const yString& s, const std::u16string& text) {
    if (s.Length() != text.size()) return false;
    for (uint32_t i = 0; i < s.Length(); ++i)
        if (s.GetAtW(i) != text[i]) return false;
    return true;
}

std::u16string Wide(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// Names of the files in folder.
std::set<std::string> FilesIn(const std::string& folder) {
    std::set<std::string> names;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.insert(e->d_name);
        closedir(d);
    }
    return names;
}

class ToolsTest : public GaugeTest {
protected:
    void SetUp() override {
        const char* v = std::getenv("XDG_PICTURES_DIR");
        m_hadPictures = v != nullptr;
        if (v) m_pictures = v;
        setenv("XDG_PICTURES_DIR", pictures.Path().c_str(), 1);
    }
    void TearDown() override {
        // The test's text cache and boxes go before the graphics system they draw with.
        m_reference.reset();
        m_backdrop.Release();
        GaugeTest::TearDown();
        if (m_hadPictures)
            setenv("XDG_PICTURES_DIR", m_pictures.c_str(), 1);
        else
            unsetenv("XDG_PICTURES_DIR");
    }
    CGaugeModel& Model() { return app->Model(); }
    const CGaugeTexts& Texts() { return app->Texts(); }
    const CGaugeToolState& ToolState() { return app->Tools().State(); }
    CGui* Gui() { return app->Gui(); }
    CVideoCapture* Capture() { return app->Capture(); }

    // An event as the framework hands it on: its input state first, then the application.
    void Send(SDL_Event e) {
        if (e.type == SDL_MOUSEMOTION) {
            framework->mouseX = int16_t(e.motion.x);
            framework->mouseY = int16_t(e.motion.y);
        }
        if ((e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP) && e.button.button == SDL_BUTTON_LEFT)
            framework->leftButtonDown = e.type == SDL_MOUSEBUTTONDOWN;
        app->HandleEvent(&e);
    }
    void Key(SDLKey key, int mod = KMOD_NONE) {
        Send(KeyDown(key, mod));
        SDL_Event up = KeyUp(key);
        up.key.keysym.mod = static_cast<SDLMod>(mod);
        Send(up);
    }
    // A drag with button from (x1, y1) to (x2, y2), a frame at each step; with shift the
    // left Shift key is held from before the press to after the release.
    void Drag(Uint8 button, int x1, int y1, int x2, int y2, bool shift = false) {
        if (shift) Send(KeyDown(SDLK_LSHIFT, KMOD_LSHIFT));
        Send(Motion(x1, y1));
        Send(MouseButton(SDL_MOUSEBUTTONDOWN, button, x1, y1));
        app->Frame();
        Send(Motion((x1 + x2) / 2, (y1 + y2) / 2));
        app->Frame();
        Send(Motion(x2, y2));
        app->Frame();
        Send(MouseButton(SDL_MOUSEBUTTONUP, button, x2, y2));
        app->Frame();
        if (shift) Send(KeyUp(SDLK_LSHIFT));
    }
    // Every pixel of the scale surface, rgba.
    std::vector<uint8_t> ScalePixels() {
        ySurface* s = Scale();
        std::vector<uint8_t> p;
        if (!s || !s->Lock(1)) return p;
        p.resize(size_t(s->width) * s->height * 4);
        s->ReadPixels32(p.data());
        s->Unlock();
        return p;
    }
    // The scale as a redraw without any tool gives it now. (The labels take the font
    // style last set, so the scale Init drew before the first frame may differ.)
    std::vector<uint8_t> Redrawn() {
        app->Scale().Draw();
        return ScalePixels();
    }
    // The size at which the cache renders text at size points with the gauge's shadow.
    static std::pair<int, int> Rendered(const std::u16string& text, int size) {
        KeepFonts keep;
        yFontSystem* fonts = yGfx::Instance()->GetFontSystem();
        fonts->SelectFont(0);
        fonts->SetCurrentSize(size);
        fonts->SetStyle(0);
        const yString s(text.c_str());
        return {fonts->GetTextWidth(&s) + 1, fonts->GetTextHeight(&s) + 1};
    }
    // The readout text for line: its box where PlaceReadout puts it, the text inside.
    static yRect AddReadout(Scene& scene, const std::u16string& text, const CMeasuringLine& line) {
        const auto size = Rendered(text, CGaugeTools::kReadoutSize);
        const yRect box = CGaugeTools::PlaceReadout(line, size.first + 2 * CGaugeTools::kReadoutPadX,
                                                    size.second + 2 * CGaugeTools::kReadoutPadY, 800, 600);
        scene.boxes.push_back(box);
        scene.texts.push_back({text, int16_t(box.x + CGaugeTools::kReadoutPadX),
                               int16_t(box.y + CGaugeTools::kReadoutPadY), CGaugeTools::kReadoutSize});
        return box;
    }
    // The notes in the band at the bottom left, oldest first: a box for each, the newest
    // at the bottom. The free row above them.
    static int AddNotes(Scene& scene, const std::vector<std::u16string>& notes) {
        int bottom = 600 - CNoteBand::kBottomGap;
        for (auto it = notes.rbegin(); it != notes.rend(); ++it) {
            const auto size = Rendered(*it, kNoteSize);
            const yRect box(CNoteBand::kLeft, bottom - size.second - 2 * CNoteBand::kPadY,
                            size.first + 2 * CNoteBand::kPadX, size.second + 2 * CNoteBand::kPadY);
            scene.boxes.push_back(box);
            scene.texts.push_back({*it, int16_t(box.x + CNoteBand::kPadX), int16_t(box.y + CNoteBand::kPadY), kNoteSize});
            bottom = box.y;
        }
        return notes.empty() ? bottom : bottom - CNoteBand::kGapAbove;
    }
    // The panel of keys with its lowest row at bottom, its lines as the tests know them
    // (with a video file playing, the file's panel).
    static yRect AddPanel(Scene& scene, int bottom, bool file = false) {
        const char* const* lines = file ? gaugetext::kFilePanel : gaugetext::kPanel;
        const int count = file ? gaugetext::kFilePanelLines : gaugetext::kPanelLines;
        int width = 0, height = 0;
        for (int i = 0; i < count; ++i) {
            const auto size = Rendered(Wide(lines[i]), CGaugeTools::kPanelSize);
            width = std::max(width, size.first);
            height = size.second;
        }
        height += CGaugeTools::kPanelStep * (count - 1) + 2 * CGaugeTools::kPanelPadY;
        const yRect box(CNoteBand::kLeft, bottom - height, width + 2 * CGaugeTools::kPanelPadX, height);
        scene.boxes.push_back(box);
        for (int i = 0; i < count; ++i)
            scene.texts.push_back({Wide(lines[i]), int16_t(box.x + CGaugeTools::kPanelPadX),
                                   int16_t(box.y + CGaugeTools::kPanelPadY + CGaugeTools::kPanelStep * i),
                                   CGaugeTools::kPanelSize});
        return box;
    }
    // A scene of notes alone.
    static Scene Notes(const std::vector<std::u16string>& notes) {
        Scene scene;
        AddNotes(scene, notes);
        return scene;
    }
    // The app's next frame against one the test draws: the picture (when a camera gives
    // one), the scale, the help lines, the scene's boxes and texts (through a text
    // cache and boxes of its own), the GUI. "" when every pixel is the same, else the
    // first difference and the count.
    std::string FrameDiffers(const Scene& scene = {}) {
        yGfx* gfx = yGfx::Instance();
        app->Frame();
        ScreenShot got(gfx);
        if (!got.ok) return "no read-back of the application's frame";
        DrawReferenceFrame(gfx, m_reference.get(), Capture() ? Capture()->renderer() : nullptr,
                           app->Scale().SurfaceId(), scene.texts, Gui(), scene.boxes, &m_backdrop);
        ScreenShot want(gfx);
        if (!want.ok) return "no read-back of the reference frame";
        return Compare(got, want).Text();
    }
    // Starts the application without a camera, its first frame drawn.
    void StartWithoutCamera() {
        yTestCameras::None();
        Start();
        m_reference = std::make_unique<yTextCache>(yGfx::Instance());
        app->Frame();
    }
    void StartWith(const std::string& cameras) {
        yTestCameras::Describe(cameras);
        Start();
        m_reference = std::make_unique<yTextCache>(yGfx::Instance());
        app->Frame();
    }
    // Frames until the camera's picture exists and two more camera frames arrived.
    bool WaitForPicture() {
        auto ready = [&] {
            return Capture() && Capture()->renderer() && Capture()->renderer()->pictureSurfaceId() != -1;
        };
        if (!WaitUntil(ready, [&] { app->Frame(); })) return false;
        return FramesArrive(2);
    }
    bool FramesArrive(uint64_t n) {
        const uint64_t seen = Capture()->renderer()->SampleCount();
        return WaitUntil([&] { return Capture()->renderer()->SampleCount() >= seen + n; }, [&] { app->Frame(); });
    }
    std::vector<uint8_t> PicturePixels() {
        std::vector<uint8_t> p;
        ySurface* s = Capture() && Capture()->renderer()
                          ? yGfx::Instance()->GetSurfaceManager()->Get(Capture()->renderer()->pictureSurfaceId())
                          : nullptr;
        if (!s) return p;
        ySurfaceManagerLock hold(yGfx::Instance()->GetSurfaceManager());
        if (!s->Lock(1)) return p;
        p.resize(size_t(s->width) * s->height * 4);
        s->ReadPixels32(p.data());
        s->Unlock();
        return p;
    }

    yTestDir pictures;
    std::unique_ptr<yTextCache> m_reference;
    CBackdrop m_backdrop;  // the reference frame's boxes

private:
    bool m_hadPictures = false;
    std::string m_pictures;
};

// ---- the measuring line ---------------------------------------------------------------------

TEST_F(ToolsTest, AMiddleDragDrawsTheLineInItsOwnColourAndReadsItsAngleOnABox) {
    StartWithoutCamera();
    // Red lines: the measuring line keeps its own colour, the readout stays white.
    Send(ButtonDown(SDL_BUTTON_RIGHT));
    Send(ButtonDown(SDL_BUTTON_RIGHT));
    const std::vector<uint8_t> fan = ScalePixels();
    Drag(SDL_BUTTON_MIDDLE, 300, 300, 500, 265);
    ASSERT_TRUE(Model().lineShown);
    EXPECT_FALSE(ToolState().dragging);
    EXPECT_TRUE(Holds(Texts().readout.text, kDragReadout)) << "readout " << Utf8(Texts().readout.text);
    EXPECT_EQ(app->Model().pivotX, 200);
    EXPECT_EQ(app->Model().pivotY, 300);

    // Its colour is none of the fan's three.
    const uint8_t* colour = CGaugeScale::kMeasureColour;
    const uint8_t* outline = CGaugeScale::kMeasureOutline;
    for (const uint8_t* fanColour : {kWhite, kRed, static_cast<const uint8_t*>(CGaugeScale::kMeasureOutline)})
        EXPECT_FALSE(colour[0] == fanColour[0] && colour[1] == fanColour[1] && colour[2] == fanColour[2]);
    auto is = [](const uint8_t* rgb) { return [rgb](const Pixel& p) { return p.Is(rgb); }; };
    // On the scale, in every column between the end marks: two pixels of its colour
    // one over the other, and its outline right above and right below them.
    for (int x = 304; x <= 496; ++x) {
        const int y = int(std::lround(300 - 35.0 * (x - 300) / 200.0));
        ASSERT_EQ(Count(x, y - 4, x + 1, y + 5, is(colour)), 2) << "column " << x;
        int top = y - 4;
        while (!At(x, top).Is(colour)) ++top;
        EXPECT_TRUE(At(x, top + 1).Is(colour)) << "column " << x;
        EXPECT_TRUE(At(x, top - 1).Is(outline)) << "column " << x << ": " << At(x, top - 1).Text();
        EXPECT_TRUE(At(x, top + 2).Is(outline)) << "column " << x << ": " << At(x, top + 2).Text();
    }
    // A square at each end: its colour 5 x 5 about the end, a ring of outline round it.
    const int reach = CGaugeScale::kEndMarkReach;
    for (const auto& e : {std::make_pair(300, 300), std::make_pair(500, 265)})
        for (int dy = -reach - 1; dy <= reach + 1; ++dy)
            for (int dx = -reach - 1; dx <= reach + 1; ++dx) {
                const bool ring = std::abs(dx) > reach || std::abs(dy) > reach;
                EXPECT_TRUE(At(e.first + dx, e.second + dy).Is(ring ? outline : colour))
                    << "(" << e.first + dx << "," << e.second + dy << ") is " << At(e.first + dx, e.second + dy).Text();
            }
    // Only the line and its marks were added to the fan: pixels within three of its
    // axis (its four rows, each a stepped line), some of them where fan lines cross it,
    // and the two squares.
    const std::vector<uint8_t> now = ScalePixels();
    int added = 0, lost = 0, offLine = 0;
    for (size_t i = 0; i < now.size(); i += 4) {
        const int x = int(i / 4 % 800), y = int(i / 4 / 800);
        if (fan[i + 3] && !now[i + 3]) ++lost;
        if (now[i + 3] == fan[i + 3] && now[i] == fan[i] && now[i + 1] == fan[i + 1] && now[i + 2] == fan[i + 2])
            continue;
        ++added;
        const double distance = std::fabs(35.0 * (x - 300) + 200.0 * (y - 300)) / std::hypot(35.0, 200.0);
        const bool mark = (std::abs(x - 300) <= reach + 1 && std::abs(y - 300) <= reach + 1) ||
                          (std::abs(x - 500) <= reach + 1 && std::abs(y - 265) <= reach + 1);
        if (!mark && (distance > 3.0 || x < 300 || x > 500)) ++offLine;
    }
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(offLine, 0) << "pixels changed off the line";
    EXPECT_GE(added, 4 * 190);
    EXPECT_LE(added, 4 * 201 + 2 * 49);

    // On the screen: the readout on its box, 8 pixels right of the right end, nothing
    // else new.
    Scene scene;
    const yRect box = AddReadout(scene, kDragReadout, Line(300, 300, 500, 265));
    EXPECT_EQ(box.x, 508);
    EXPECT_EQ(FrameDiffers(scene), "");
}

// The readout's box for lines ending anywhere: inside the window and at least four
// pixels clear of the end's mark (so of the end itself), right of the end where there is
// room, else over or under it on the side the line leaves free.
TEST(ReadoutPlace, BesideTheEndInsideTheWindowAndClearOfTheEnd) {
    constexpr int w = 90, h = 36;
    struct Case {
        const char* name;
        CMeasuringLine line;
        int x, y;  // the box's corner, -1: only the rules below
    };
    const Case cases[] = {
        {"in the middle, right of the end, centred on its row", Line(300, 300, 500, 265), 508, 265 - h / 2},
        {"drawn right to left: the same", Line(500, 265, 300, 300), 508, 265 - h / 2},
        {"at the top: kept in the rows", Line(300, 40, 500, 2), 508, 0},
        {"at the bottom: kept in the rows", Line(300, 560, 500, 598), 508, 600 - h},
        {"near the right edge, rising: above the end", Line(600, 400, 790, 380), 800 - w, 380 - 8 - h},
        {"near the right edge, falling: below the end", Line(600, 380, 790, 400), 800 - w, 400 + 8},
        {"top right corner, rising: below, there is no room above", Line(700, 20, 799, 2), 800 - w, 2 + 8},
        {"bottom right corner, falling: above", Line(700, 580, 799, 598), 800 - w, 598 - 8 - h},
        {"vertical at the right edge: under its lower end", Line(795, 100, 795, 300), 800 - w, 300 + 8},
        {"short, at the right edge", Line(792, 300, 799, 300), 800 - w, -1},
        {"at the left edge", Line(0, 300, 5, 290), 13, 290 - h / 2},
    };
    for (const Case& c : cases) {
        const yRect box = CGaugeTools::PlaceReadout(c.line, w, h, 800, 600);
        if (c.x != -1) {
            EXPECT_EQ(box.x, c.x) << c.name;
        }
        if (c.y != -1) {
            EXPECT_EQ(box.y, c.y) << c.name;
        }
        EXPECT_EQ(box.w, w) << c.name;
        EXPECT_EQ(box.h, h) << c.name;
        EXPECT_TRUE(box.x >= 0 && box.y >= 0 && box.x + w <= 800 && box.y + h <= 600) << c.name << ": outside";
        // Four pixels between the box and the mark round the end.
        const yPoint end = c.line.RightEnd();
        const int clear = CGaugeScale::kEndMarkReach + 1 + 4;
        const bool apart = box.x > end.x + clear || box.x + w - 1 < end.x - clear || box.y > end.y + clear ||
                           box.y + h - 1 < end.y - clear;
        EXPECT_TRUE(apart) << c.name << ": the box at (" << box.x << "," << box.y << ") is too close to the end";
    }
}

TEST_F(ToolsTest, RightToLeftShiftLeftAndShortDrags) {
    StartWithoutCamera();
    // Drawn right to left: the same angle, the readout at the same right end.
    Drag(SDL_BUTTON_MIDDLE, 500, 265, 300, 300);
    ASSERT_TRUE(Model().lineShown);
    EXPECT_TRUE(Holds(Texts().readout.text, kDragReadout)) << Utf8(Texts().readout.text);
    Scene atTheRightEnd;
    AddReadout(atTheRightEnd, kDragReadout, Line(300, 300, 500, 265));
    EXPECT_EQ(FrameDiffers(atTheRightEnd), "");
    const std::vector<uint8_t> first = ScalePixels();

    // Presses that never come 5 pixels from their start leave that line as it was.
    // A press without motion first (the framework's pointer still where the last
    // motion left it, far from the press) is not a drag either.
    Drag(SDL_BUTTON_MIDDLE, 100, 400, 103, 403);
    Send(MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 600, 450));
    app->Frame();
    app->Frame();
    Send(MouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_MIDDLE, 600, 450));
    app->Frame();
    EXPECT_TRUE(Model().lineShown);
    EXPECT_EQ(ScalePixels(), first) << "a short drag changed the scale";

    // Shift and the left button measure the same line as the middle button; the pivot
    // stays, though the left button is held over frames. The Shift key may go before
    // the release.
    Drag(SDL_BUTTON_MIDDLE, 300, 300, 500, 265);
    const std::vector<uint8_t> middle = ScalePixels();
    Drag(SDL_BUTTON_MIDDLE, 100, 500, 160, 520);  // another line between
    ASSERT_NE(ScalePixels(), middle);
    Send(KeyDown(SDLK_LSHIFT, KMOD_LSHIFT));
    Send(Motion(300, 300));
    Send(MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 300, 300));
    app->Frame();
    Send(KeyUp(SDLK_LSHIFT));
    Send(Motion(420, 280));
    app->Frame();
    Send(Motion(500, 265));
    app->Frame();
    EXPECT_EQ(app->Model().pivotX, 200) << "the pivot followed a measuring left button";
    EXPECT_EQ(app->Model().pivotY, 300);
    Send(MouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 500, 265));
    app->Frame();
    EXPECT_EQ(ScalePixels(), middle) << "Shift and the left button did not draw the same line";
    EXPECT_TRUE(Holds(Texts().readout.text, kDragReadout)) << Utf8(Texts().readout.text);

    // A drag that came 5 pixels far replaced the line; back within 5 pixels it shows
    // none, and released there none stays.
    Send(Motion(200, 450));
    Send(MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 200, 450));
    Send(Motion(210, 450));
    app->Frame();
    EXPECT_TRUE(Model().lineShown);
    EXPECT_NE(ScalePixels(), middle);
    Send(Motion(202, 451));
    app->Frame();
    EXPECT_FALSE(Model().lineShown);
    Send(MouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_MIDDLE, 202, 451));
    app->Frame();
    EXPECT_FALSE(Model().lineShown);

    // Without Shift the left button moves the pivot as ever.
    Drag(SDL_BUTTON_LEFT, 300, 400, 350, 420);
    EXPECT_EQ(app->Model().pivotX, 350);
    EXPECT_EQ(app->Model().pivotY, 420);
    EXPECT_FALSE(Model().lineShown);

    // A key event without Shift in its modifiers says Shift is up, though its own
    // release was not seen: the left button moves the pivot.
    Send(KeyDown(SDLK_LSHIFT, KMOD_LSHIFT));
    Key(SDLK_x);
    Drag(SDL_BUTTON_LEFT, 300, 400, 330, 410);
    EXPECT_EQ(app->Model().pivotX, 330);
    EXPECT_FALSE(Model().lineShown);

    // A measuring left release that never arrives (the button is up in the framework's
    // state): the drag ends at the pointer and the left button moves the pivot again.
    Send(KeyDown(SDLK_LSHIFT, KMOD_LSHIFT));
    Send(Motion(100, 250));
    Send(MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 100, 250));
    Send(KeyUp(SDLK_LSHIFT));
    app->Frame();
    Send(Motion(160, 250));
    framework->leftButtonDown = false;
    app->Frame();
    EXPECT_FALSE(ToolState().dragging);
    EXPECT_TRUE(Model().lineShown);
    EXPECT_EQ(Model().line.end.x, 160);
    EXPECT_EQ(app->Model().pivotX, 330) << "the pivot moved with a measuring left button";
    Drag(SDL_BUTTON_LEFT, 300, 400, 310, 410);
    EXPECT_EQ(app->Model().pivotX, 310);
}

TEST_F(ToolsTest, CClearsTheLineAndAVerticalLineReadsPlus90) {
    StartWithoutCamera();
    const std::vector<uint8_t> today = Redrawn();
    // Upward and downward vertical lines read +90.0°, the readout at the lower end.
    for (const auto& ends : {std::make_pair(250, 450), std::make_pair(450, 250)}) {
        Drag(SDL_BUTTON_MIDDLE, 600, ends.first, 600, ends.second);
        ASSERT_TRUE(Model().lineShown);
        EXPECT_TRUE(Holds(Texts().readout.text, u"+90.0\u00B0")) << Utf8(Texts().readout.text);
        Scene lower;
        AddReadout(lower, u"+90.0\u00B0", Line(600, 250, 600, 450));
        EXPECT_EQ(FrameDiffers(lower), "");
        // Both ends marked, the far one too.
        EXPECT_TRUE(At(600, 250).Is(CGaugeScale::kMeasureColour));
        EXPECT_TRUE(At(600, 450).Is(CGaugeScale::kMeasureColour));
    }
    // A readout near the edges stays inside the display, under the end here: there is
    // no room on its right, and the line takes the side below it.
    Drag(SDL_BUTTON_MIDDLE, 700, 20, 799, 2);
    EXPECT_TRUE(Holds(Texts().readout.text, u"\u221210.3\u00B0")) << Utf8(Texts().readout.text);
    Scene corner;
    const yRect box = AddReadout(corner, u"\u221210.3\u00B0", Line(700, 20, 799, 2));
    EXPECT_EQ(box.x + box.w, 800);
    EXPECT_EQ(box.y, 2 + CGaugeTools::kReadoutGap);
    EXPECT_EQ(FrameDiffers(corner), "");

    Key(SDLK_c);
    EXPECT_FALSE(Model().lineShown);
    EXPECT_EQ(ScalePixels(), today) << "C left something of the line";
    EXPECT_EQ(FrameDiffers({}), "") << "the readout stayed";

    // C during a drag ends it for good: moving on shows nothing.
    Send(Motion(100, 100));
    Send(MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 100, 450));
    Send(Motion(200, 450));
    app->Frame();
    ASSERT_TRUE(Model().lineShown);
    Key(SDLK_c);
    Send(Motion(300, 470));
    app->Frame();
    Send(MouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_MIDDLE, 300, 470));
    app->Frame();
    EXPECT_FALSE(Model().lineShown);
    EXPECT_EQ(ScalePixels(), today);
}

TEST_F(ToolsTest, AMeasuringReleaseOverACameraButtonClicksNothing) {
    StartWith(CameraLine("Front", "/dev/video0", "blue", "", RgbCaps(320, 240)) +
              CameraLine("Side", "/dev/video1", "green", "", RgbCaps(320, 240)));
    ASSERT_EQ(Capture()->selectedDevice(), 0);
    // Shift and the left button from the picture onto camera 1's button.
    Send(KeyDown(SDLK_LSHIFT, KMOD_LSHIFT));
    Send(Motion(300, 300));
    Send(MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 300, 300));
    app->Frame();
    Send(Motion(12, 63));
    ASSERT_NE(Gui()->GetFocus(), nullptr) << "the pointer over camera 1's button gives it the focus";
    app->Frame();
    Send(MouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 12, 63));
    Send(KeyUp(SDLK_LSHIFT));
    app->Frame();
    EXPECT_EQ(Capture()->selectedDevice(), 0) << "the measuring release clicked the button";
    EXPECT_TRUE(Model().lineShown);
    EXPECT_EQ(app->Model().pivotX, 200);
    // A plain click there still chooses the camera.
    Send(MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 12, 63));
    Send(MouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 12, 63));
    EXPECT_EQ(Capture()->selectedDevice(), 1);
}

// SDL with Unicode on holds a key press back until the next key event, so a Shift press
// reaches the program after the clicks made while it is held. The filter notes, as SDL
// queues each left press, whether Shift is down then; the press goes by that note.
TEST_F(ToolsTest, AShiftPressThatArrivesAfterTheDragStillMeasures) {
    StartWithoutCamera();
    // The filter in front of which the application put its own (the display's, which
    // counts the window's exposures).
    const SDL_EventFilter before = CEventFilterChain::Previous();
    ASSERT_NE(before, nullptr);
    Drag(SDL_BUTTON_MIDDLE, 300, 300, 500, 265);
    const std::vector<uint8_t> middle = ScalePixels();
    Key(SDLK_c);
    ASSERT_FALSE(Model().lineShown);

    // The application's filter, the chain of the Shift tracker's link and the cursor's,
    // stands in front of the display's; the cursor still sees every event.
    const SDL_EventFilter filter = SDL_GetEventFilter();
    ASSERT_EQ(filter, &CEventFilterChain::Filter);
    app->Cursor().Refresh();
    SDL_Event active{};
    active.type = SDL_ACTIVEEVENT;
    EXPECT_EQ(filter(&active), 1);
    EXPECT_TRUE(app->Cursor().Wanted()) << "the cursor filter no longer sees the events";
    app->Cursor().Refresh();

    // Queued with Shift held (and another press before it that never arrives); then, in
    // the order SDL hands them on: press, motions, release, and only then the Shift keys.
    auto queue = [&](int x, int y, SDLMod mod) {
        const SDL_Event press = MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, x, y);
        SDL_SetModState(mod);
        EXPECT_EQ(filter(&press), 1);
        SDL_SetModState(KMOD_NONE);
    };
    queue(50, 500, KMOD_NONE);
    queue(300, 300, KMOD_LSHIFT);
    Send(Motion(300, 300));
    Send(MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 300, 300));
    app->Frame();
    Send(Motion(420, 280));
    app->Frame();
    Send(Motion(500, 265));
    app->Frame();
    EXPECT_EQ(app->Model().pivotX, 200) << "the pivot followed a left button pressed with Shift";
    EXPECT_EQ(app->Model().pivotY, 300);
    Send(MouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 500, 265));
    Send(KeyDown(SDLK_LSHIFT, KMOD_LSHIFT));
    Send(KeyUp(SDLK_LSHIFT));
    app->Frame();
    ASSERT_TRUE(Model().lineShown) << "a left press queued with Shift did not measure";
    EXPECT_EQ(ScalePixels(), middle);
    EXPECT_TRUE(Holds(Texts().readout.text, kDragReadout)) << Utf8(Texts().readout.text);
    EXPECT_EQ(app->Shift().QueuedCount(), 0);

    // Queued without Shift, a press moves the pivot even though the key events last said
    // Shift was down (its release still held back).
    Key(SDLK_c);
    Send(KeyDown(SDLK_RSHIFT, KMOD_RSHIFT));
    queue(350, 420, KMOD_NONE);
    Drag(SDL_BUTTON_LEFT, 350, 420, 380, 430);
    EXPECT_EQ(app->Model().pivotX, 380) << "a left press queued without Shift measured";
    EXPECT_EQ(app->Model().pivotY, 430);
    EXPECT_FALSE(Model().lineShown) << "a left press queued without Shift measured";
    Send(KeyUp(SDLK_RSHIFT));

    // The application's end puts the filter SDL had back.
    app.reset();
    EXPECT_EQ(SDL_GetEventFilter(), before);
}

// ---- the zero reference ---------------------------------------------------------------------

TEST_F(ToolsTest, ZeroTurnsTheFanAboutThePivotAndShiftZBringsTodaysPixelsBack) {
    StartWithoutCamera();
    const std::vector<uint8_t> today = Redrawn();
    Drag(SDL_BUTTON_MIDDLE, 300, 300, 500, 265);
    const std::vector<uint8_t> withLine = ScalePixels();
    const double reference = Model().line.Angle();

    Key(SDLK_z);
    ASSERT_TRUE(Model().zeroSet);
    EXPECT_EQ(Model().zero, reference);
    EXPECT_TRUE(Holds(Texts().readout.text, u"0.0\u00B0")) << Utf8(Texts().readout.text);
    EXPECT_TRUE(Holds(Texts().zero.text, u"zero: \u22129.9\u00B0")) << Utf8(Texts().zero.text);

    // The "0" line runs through the pivot along the reference: the 0 deg row is empty
    // right of the measuring line, and every column of the turned line holds a pixel.
    EXPECT_EQ(Count(320, 300, 760, 301, [](const Pixel& p) { return p.a != 0; }), 0) << "the fan did not turn";
    const double slope = std::tan(reference * M_PI / 180.0);
    for (int x = 0; x <= 750; x += 10) {
        const double y = 300 + (x - 200) * slope;
        EXPECT_GE(Count(x, int(y) - 2, x + 1, int(y) + 3, [](const Pixel& p) { return p.Is(kWhite); }), 1)
            << "no line through the pivot along the reference at column " << x;
    }
    // The labels keep their numbers at the turned right ends: drawn by the test at
    // (E.x + d + 10, E.y - 10), E the end of each turned line, they are the scale's
    // pixels right of column 770, where no line reaches.
    std::vector<RefLabel> labels;
    int highestEnd = 0;
    for (int a = -10; a <= 8; a += 2) {
        const float turned = float(a) + float(reference);
        const double t = double(turned) * double(0.017453292f);
        const int ex = 200 + int(570 * std::cos(t)), ey = 300 + int(570 * std::sin(t));
        highestEnd = std::max(highestEnd, ex);
        labels.push_back({std::to_string(a), ex, ey});
    }
    ASSERT_LE(highestEnd, 770);
    const LabelComparison c = CompareLabels(Scale(), labels);
    EXPECT_GT(c.labelPixels, 100);
    EXPECT_EQ(c.mismatches, 0) << "the labels are not at the ends of the turned lines; first difference at "
                               << c.first;

    // On the screen: the readout "0.0°" and the note in the band.
    Scene zeroed = Notes({u"zero: \u22129.9\u00B0"});
    AddReadout(zeroed, u"0.0\u00B0", Line(300, 300, 500, 265));
    EXPECT_EQ(FrameDiffers(zeroed), "");

    // Another line reads relative to the reference.
    Drag(SDL_BUTTON_MIDDLE, 100, 500, 300, 500);
    EXPECT_TRUE(Holds(Texts().readout.text, u"+9.9\u00B0")) << Utf8(Texts().readout.text);

    // Shift+Z clears it: the fan is today's again, the readout the line's own.
    Key(SDLK_z, KMOD_LSHIFT);
    EXPECT_FALSE(Model().zeroSet);
    EXPECT_TRUE(Holds(Texts().readout.text, u"0.0\u00B0")) << Utf8(Texts().readout.text);
    Drag(SDL_BUTTON_MIDDLE, 300, 300, 500, 265);
    EXPECT_EQ(ScalePixels(), withLine) << "the fan did not come back exactly";
    // Z without a measuring line clears it too, and without the line every pixel is
    // today's.
    Key(SDLK_z);
    ASSERT_TRUE(Model().zeroSet);
    Key(SDLK_c);
    Key(SDLK_z);
    EXPECT_FALSE(Model().zeroSet);
    EXPECT_EQ(ScalePixels(), today);
    EXPECT_EQ(FrameDiffers({}), "");
}

// ---- freeze --------------------------------------------------------------------------------

TEST_F(ToolsTest, FreezeHoldsThePictureWhileTheCameraRuns) {
    StartWith(CameraLine("Ball", "/dev/video0", "ball", "", RgbCaps(320, 240)) +
              CameraLine("Side", "/dev/video1", "green", "", RgbCaps(320, 240)));
    ASSERT_TRUE(WaitForPicture());
    // The ball moves.
    const std::vector<uint8_t> moving = PicturePixels();
    ASSERT_FALSE(moving.empty());
    ASSERT_TRUE(WaitUntil([&] { return PicturePixels() != moving; }, [&] { app->Frame(); }))
        << "the test camera's ball does not move";

    Key(SDLK_f);
    ASSERT_TRUE(Capture()->renderer()->Frozen());
    ASSERT_TRUE(FramesArrive(2));  // a copy that ran when F came has ended
    const std::vector<uint8_t> held = PicturePixels();
    ASSERT_TRUE(FramesArrive(15)) << "the camera stopped while the picture was held";
    EXPECT_EQ(PicturePixels(), held) << "the held picture changed";
    EXPECT_EQ(FrameDiffers(Notes({u"FROZEN"})), "");

    // F again: the picture moves on and the note goes.
    Key(SDLK_f);
    EXPECT_FALSE(Capture()->renderer()->Frozen());
    EXPECT_TRUE(WaitUntil([&] { return PicturePixels() != held; }, [&] { app->Frame(); }));
    Key(SDLK_f);
    ASSERT_TRUE(Capture()->renderer()->Frozen());

    // Another camera starts unheld: its picture comes, no note.
    Send(Motion(12, 63));
    Key(SDLK_RETURN);
    ASSERT_EQ(Capture()->selectedDevice(), 1);
    ASSERT_NE(Capture()->renderer(), nullptr);
    EXPECT_FALSE(Capture()->renderer()->Frozen());
    ASSERT_TRUE(WaitForPicture());
    Send(Motion(400, 450));
    EXPECT_EQ(FrameDiffers({}), "");
}

TEST_F(ToolsTest, FWithoutACameraSaysSoInTheLogAndShowsNothing) {
    StartWithoutCamera();
    app->Frame();
    yTestLog log;
    Key(SDLK_f);
    app->Frame();
    EXPECT_TRUE(log.Has("CGaugeTools:ToggleFreeze, no camera picture to hold")) << log.Dump();
    EXPECT_EQ(FrameDiffers({}), "") << "a note shows without a picture to hold";
}

// ---- the video file ------------------------------------------------------------------------

// A paused file's note as the user reads it: "paused: frame 12 of 200, 00:00.48".
std::u16string PausedNote(int64_t frame, int64_t frames, int fps) {
    const int64_t cs = frame * 100 / fps;
    char text[80];
    std::snprintf(text, sizeof text, "paused: frame %lld of %lld, %02lld:%02lld.%02lld", static_cast<long long>(frame),
                  static_cast<long long>(frames), static_cast<long long>(cs / 6000), static_cast<long long>(cs / 100 % 60),
                  static_cast<long long>(cs % 100));
    return Wide(text);
}

TEST_F(ToolsTest, AFilesKeysPauseStepAndSeekItAndTheNoteTellsWhereItStands) {
    // The command line's file: 200 frames at 25 a second, each showing its number.
    ASSERT_TRUE(yNumberedVideo::Make(dir.File("take 1.avi"), yNumberedVideo::Encodings()[0], 200, 25));
    yTestCameras::Describe(CameraLine("Blue", "/dev/video0", "blue", "", RgbCaps(320, 240)));
    Start("800,600", {"take 1.avi"});
    m_reference = std::make_unique<yTextCache>(yGfx::Instance());
    ASSERT_NE(Capture(), nullptr);
    CFilePlayer* player = Capture()->player();
    ASSERT_NE(player, nullptr) << "the file does not play";
    ASSERT_TRUE(WaitForPicture());
    EXPECT_EQ(Capture()->selectedDevice(), -1) << "a camera runs";
    // The frame the player and the picture stand on, once they stand.
    auto stands = [&](int64_t frame) {
        return WaitUntil([&] { return player->Shown().frame == frame && player->Current() == frame; },
                         [&] { app->Frame(); });
    };
    // F pauses the file, not only the picture: the renderer is not held.
    Key(SDLK_f);
    EXPECT_TRUE(player->Paused());
    EXPECT_FALSE(Capture()->renderer()->Frozen());
    for (int i = 0; i < 12; ++i) app->Frame();  // the frame it stops on comes
    const int64_t stopped = player->Shown().frame;
    ASSERT_TRUE(stands(stopped));
    EXPECT_TRUE(Model().positionShown);
    EXPECT_EQ(FrameDiffers(Notes({PausedNote(stopped, 200, 25)})), "");

    struct Step {
        const char* name;
        SDLKey key;
        int64_t frame;  // the frame it lands on
    };
    const Step steps[] = {
        {". one frame on", SDLK_PERIOD, stopped + 1},
        {", one frame back", SDLK_COMMA, stopped},
        {"Home: the first frame", SDLK_HOME, 0},
        {"Page Down: 5 s on", SDLK_PAGEDOWN, 125},
        {"Page Down past the end: the last frame", SDLK_PAGEDOWN, 199},
        {"Page Up: 5 s back", SDLK_PAGEUP, 74},
    };
    for (const Step& k : steps) {
        SCOPED_TRACE(k.name);
        Key(k.key);
        ASSERT_TRUE(stands(k.frame)) << "at " << player->Shown().frame;
        EXPECT_TRUE(player->Paused());
        EXPECT_EQ(FrameDiffers(Notes({PausedNote(k.frame, 200, 25)})), "");
    }

    // With Ctrl the keys are neither the file's nor the tools'.
    Key(SDLK_f, KMOD_LCTRL);
    Key(SDLK_HOME, KMOD_LCTRL);
    EXPECT_TRUE(player->Paused());
    EXPECT_TRUE(stands(74));

    // The panel lists the file's keys, above the note.
    Key(SDLK_h);
    Scene withPanel;
    AddPanel(withPanel, AddNotes(withPanel, {PausedNote(74, 200, 25)}), true);
    EXPECT_EQ(FrameDiffers(withPanel), "");
    Key(SDLK_h);

    // F again: it plays on, and the note goes.
    Key(SDLK_f);
    EXPECT_FALSE(player->Paused());
    EXPECT_TRUE(WaitUntil([&] { return player->Shown().frame > 80; }, [&] { app->Frame(); })) << "it does not play on";
    EXPECT_FALSE(Model().positionShown);
    EXPECT_FALSE(Capture()->renderer()->Frozen());
}

TEST_F(ToolsTest, WithACameraTheFileKeysChangeNothingAndFStillHoldsThePicture) {
    StartWith(CameraLine("Blue", "/dev/video0", "blue", "", RgbCaps(320, 240)));
    ASSERT_TRUE(WaitForPicture());
    EXPECT_EQ(Capture()->player(), nullptr);
    Key(SDLK_h);
    for (SDLKey key : {SDLK_PERIOD, SDLK_COMMA, SDLK_PAGEDOWN, SDLK_PAGEUP, SDLK_HOME}) Key(key);
    EXPECT_FALSE(Model().positionShown);
    EXPECT_FALSE(Model().filePlays);
    EXPECT_FALSE(Capture()->renderer()->Frozen());
    // The panel as for a camera, with F's line of the tools.
    Scene panel;
    AddPanel(panel, 600 - CNoteBand::kBottomGap);
    EXPECT_EQ(FrameDiffers(panel), "");
    Key(SDLK_f);
    EXPECT_TRUE(Capture()->renderer()->Frozen());
}

// ---- snapshots -----------------------------------------------------------------------------

// The pixels of a BMP file against a picture read back; "" when every pixel is the same.
std::string BitmapDiffers(const std::string& file, const ScreenShot& shot) {
    SDL_Surface* bmp = SDL_LoadBMP(file.c_str());
    if (!bmp) return "cannot load " + file + ": " + SDL_GetError();
    std::string out;
    if (bmp->w != 800 || bmp->h != 600) out = "size " + std::to_string(bmp->w) + "x" + std::to_string(bmp->h);
    SDL_LockSurface(bmp);
    int bad = 0;
    for (int y = 0; y < 600 && out.empty(); ++y)
        for (int x = 0; x < 800; ++x) {
            const uint8_t* p = static_cast<const uint8_t*>(bmp->pixels) + y * bmp->pitch + x * bmp->format->BytesPerPixel;
            uint32_t v = 0;
            std::memcpy(&v, p, bmp->format->BytesPerPixel);
            uint8_t r, g, b;
            SDL_GetRGB(v, bmp->format, &r, &g, &b);
            const uint32_t got = uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16;
            if (got != shot.At(x, y) && bad++ == 0) {
                std::ostringstream m;
                m << "(" << x << "," << y << "): window 0x" << std::hex << shot.At(x, y) << ", file 0x" << got;
                out = m.str();
            }
        }
    SDL_UnlockSurface(bmp);
    SDL_FreeSurface(bmp);
    return out;
}

TEST_F(ToolsTest, SnapshotsSaveTheFrameShownWithoutTheirMessage) {
    StartWithoutCamera();
    // Something of every kind on the screen: the line, its readout, the zero note.
    Drag(SDL_BUTTON_MIDDLE, 300, 300, 500, 265);
    Key(SDLK_z);
    app->Frame();

    Key(SDLK_s);
    EXPECT_TRUE(FilesIn(pictures.Path()).empty()) << "saved before the frame was shown";
    app->Frame();
    ScreenShot shown(yGfx::Instance());
    ASSERT_TRUE(shown.ok);
    const std::string first = pictures.File("pitchgauge0000.bmp");
    EXPECT_EQ(FilesIn(pictures.Path()), std::set<std::string>{"pitchgauge0000.bmp"});
    EXPECT_EQ(BitmapDiffers(first, shown), "");
    EXPECT_TRUE(Holds(Texts().message.text, u"saved " + Wide(first))) << Utf8(Texts().message.text);

    // The message shows under the zero note, the newest last, from the next frame on.
    const std::u16string zero = u"zero: \u22129.9\u00B0";
    auto shows = [&](const std::vector<std::u16string>& notes) {
        Scene scene = Notes(notes);
        AddReadout(scene, u"0.0\u00B0", Line(300, 300, 500, 265));
        return scene;
    };
    EXPECT_EQ(FrameDiffers(shows({zero, u"saved " + Wide(first)})), "");

    // A second snapshot while it shows: the file has no message, the same picture.
    Key(SDLK_s);
    app->Frame();
    ScreenShot second(yGfx::Instance());
    EXPECT_EQ(BitmapDiffers(pictures.File("pitchgauge0001.bmp"), shown), "");
    EXPECT_EQ(BitmapDiffers(pictures.File("pitchgauge0001.bmp"), second), "");

    // A folder that cannot be written: the message says so, nothing is written.
    ASSERT_TRUE(pictures.Write("plain", "not a folder"));
    const std::string bad = pictures.File("plain/shots");
    setenv("XDG_PICTURES_DIR", bad.c_str(), 1);
    yTestLog log;
    Key(SDLK_s);
    app->Frame();
    EXPECT_TRUE(log.Has("CSnapshot:Save, cannot create '" + bad + "/pitchgauge0000.bmp'")) << log.Dump();
    EXPECT_EQ(FilesIn(pictures.Path()), (std::set<std::string>{"pitchgauge0000.bmp", "pitchgauge0001.bmp", "plain"}));
    const std::u16string refused = u"cannot save " + Wide(bad + "/pitchgauge0000.bmp");
    EXPECT_TRUE(Holds(Texts().message.text, refused)) << Utf8(Texts().message.text);
    EXPECT_EQ(FrameDiffers(shows({zero, refused})), "");

    // A folder whose every number is taken: the message says so and names the folder,
    // not a file that is there; nothing is written.
    yTestDir full;
    for (int n = 0; n < CSnapshot::kMaxFiles; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "pitchgauge%04d.bmp", n);
        ASSERT_TRUE(full.Write(name, "x"));
    }
    setenv("XDG_PICTURES_DIR", full.Path().c_str(), 1);
    log.Clear();
    Key(SDLK_s);
    app->Frame();
    EXPECT_TRUE(log.Has("CSnapshot:Save, no free number in '" + full.Path() + "'")) << log.Dump();
    EXPECT_EQ(FilesIn(full.Path()).size(), size_t(CSnapshot::kMaxFiles));
    const std::u16string usedUp = u"cannot save: no free pitchgauge number in " + Wide(full.Path());
    EXPECT_TRUE(Holds(Texts().message.text, usedUp)) << Utf8(Texts().message.text);
    EXPECT_EQ(FrameDiffers(shows({zero, usedUp})), "");

    // The message goes after three seconds of the frame timer.
    ASSERT_TRUE(WaitUntil([&] { return !Model().messageShown; },
                          [&] {
                              SDL_Delay(50);
                              yTimer::Instance()->Update();
                              app->Frame();
                          }));
    EXPECT_EQ(FrameDiffers(shows({zero})), "");
}

// ---- the picture's shape -------------------------------------------------------------------

// A stretches the picture over the whole 800 x 600 (the frame then is today's stretched
// frame exactly) and says in the notes band that angles are not true, as long as the
// picture's shape differs; a 4:3 picture shows no note, stretched or not. A again
// brings the shape back. The choice holds across camera switches, and a snapshot of a
// picture between bars has its black bars.
TEST_F(ToolsTest, AStretchesThePictureAndSaysSoWhileItsShapeDiffers) {
    StartWith(CameraLine("Wide", "/dev/video0", "checkers-8", "", RgbCaps(640, 360)) +
              CameraLine("Square", "/dev/video1", "checkers-8", "", RgbCaps(320, 240)));
    ASSERT_TRUE(WaitForPicture());
    const Scene stretched = Notes({u"stretched: angles not true"});
    // The top bar's middle and the picture's middle, where no scale, note or menu lies.
    auto barAndPicture = [&](uint32_t* bar, uint32_t* picture) {
        app->Frame();
        ScreenShot shot(yGfx::Instance());
        ASSERT_TRUE(shot.ok);
        *bar = shot.At(400, 40);
        *picture = shot.At(404, 450);
    };
    uint32_t bar = 0, picture = 0;

    // Its own shape: 800 x 450 between bars, no note.
    EXPECT_FALSE(Model().pictureStretched);
    barAndPicture(&bar, &picture);
    EXPECT_EQ(bar, 0u) << "the top bar is not black";
    EXPECT_NE(picture, 0u);
    EXPECT_NE(FrameDiffers({}), "") << "the 16:9 picture is stretched without A";
    EXPECT_NE(FrameDiffers(stretched), "");

    // A: today's stretch, and the note.
    Key(SDLK_a);
    EXPECT_TRUE(Model().pictureStretched);
    EXPECT_EQ(FrameDiffers(stretched), "");
    barAndPicture(&bar, &picture);
    EXPECT_NE(bar, 0u) << "the picture does not cover the top rows";
    // FROZEN comes after it, the newest last.
    Key(SDLK_f);
    EXPECT_EQ(FrameDiffers(Notes({u"stretched: angles not true", u"FROZEN"})), "");
    Key(SDLK_f);

    // A 4:3 camera, still stretched: the picture as always, no note.
    Send(Motion(12, 63));
    Key(SDLK_RETURN);
    ASSERT_EQ(Capture()->selectedDevice(), 1);
    ASSERT_TRUE(WaitForPicture());
    Send(Motion(400, 450));
    EXPECT_TRUE(Model().pictureStretched) << "a camera switch changed the choice";
    EXPECT_EQ(FrameDiffers({}), "");
    // A on a 4:3 picture changes no pixel.
    Key(SDLK_a, KMOD_LSHIFT);
    EXPECT_FALSE(Model().pictureStretched) << "Shift+A is A";
    EXPECT_EQ(FrameDiffers({}), "");
    Key(SDLK_a);

    // Back to the wide camera: stretched, with the note.
    Send(Motion(12, 38));
    Key(SDLK_RETURN);
    ASSERT_EQ(Capture()->selectedDevice(), 0);
    ASSERT_TRUE(WaitForPicture());
    Send(Motion(400, 450));
    EXPECT_TRUE(Model().pictureStretched);
    EXPECT_EQ(FrameDiffers(stretched), "");

    // A again: the shape is back, and a snapshot keeps its bars.
    Key(SDLK_a);
    EXPECT_FALSE(Model().pictureStretched);
    barAndPicture(&bar, &picture);
    EXPECT_EQ(bar, 0u);
    Key(SDLK_s);
    app->Frame();
    ScreenShot shown(yGfx::Instance());
    ASSERT_TRUE(shown.ok);
    EXPECT_EQ(shown.At(400, 40), 0u);
    EXPECT_EQ(shown.At(400, 560), 0u) << "the bottom bar is not black";
    EXPECT_EQ(BitmapDiffers(pictures.File("pitchgauge0000.bmp"), shown), "");
}

// ---- pivot keys -----------------------------------------------------------------------------

TEST_F(ToolsTest, ArrowsMoveThePivotOnlyWithoutAFocusedElement) {
    StartWith(CameraLine("Front", "/dev/video0", "blue", "", RgbCaps(320, 240)) +
              CameraLine("Side", "/dev/video1", "green", "", RgbCaps(320, 240)) +
              CameraLine("Top", "/dev/video2", "red", "", RgbCaps(320, 240)));
    Send(Motion(400, 450));
    ASSERT_EQ(Gui()->GetFocus(), nullptr);
    struct Step {
        const char* name;
        SDLKey key;
        int mod;
        int px, py;
    };
    const Step steps[] = {
        {"right", SDLK_RIGHT, KMOD_NONE, 201, 300},
        {"Shift+right", SDLK_RIGHT, KMOD_LSHIFT, 211, 300},
        {"Shift+down", SDLK_DOWN, KMOD_RSHIFT, 211, 310},
        {"up", SDLK_UP, KMOD_NONE, 211, 309},
        {"Shift+left", SDLK_LEFT, KMOD_LSHIFT, 201, 309},
        {"Ctrl+left is not the pivot's", SDLK_LEFT, KMOD_LCTRL, 201, 309},
        {"Alt+up is not the pivot's", SDLK_UP, KMOD_LALT, 201, 309},
    };
    for (const Step& s : steps) {
        Key(s.key, s.mod);
        EXPECT_EQ(app->Model().pivotX, s.px) << s.name;
        EXPECT_EQ(app->Model().pivotY, s.py) << s.name;
    }
    // The scale followed: its 0 deg line on row 309, from the left edge.
    EXPECT_TRUE(At(5, 309).Is(kWhite));
    EXPECT_EQ(At(5, 300).a, 0);
    // Held against the limits.
    for (int i = 0; i < 20; ++i) Key(SDLK_UP, KMOD_LSHIFT);
    EXPECT_EQ(app->Model().pivotY, 200);
    for (int i = 0; i < 40; ++i) Key(SDLK_DOWN, KMOD_LSHIFT);
    EXPECT_EQ(app->Model().pivotY, 550);

    // With camera 1's button focused the arrows are the menu's, as before.
    Key(SDLK_UP, KMOD_LSHIFT);
    const int16_t x = app->Model().pivotX, y = app->Model().pivotY;
    ASSERT_EQ(y, 540);
    Send(Motion(12, 63));
    ASSERT_NE(Gui()->GetFocus(), nullptr);
    for (SDLKey k : {SDLK_LEFT, SDLK_RIGHT, SDLK_UP}) Send(KeyDown(k, KMOD_LSHIFT));
    EXPECT_EQ(app->Model().pivotX, x);
    EXPECT_EQ(app->Model().pivotY, y);
    Key(SDLK_DOWN, KMOD_LSHIFT);
    EXPECT_EQ(app->Model().pivotY, y);
    ASSERT_NE(Gui()->GetFocus(), nullptr);
    EXPECT_STREQ(Gui()->GetFocus()->GetName(), "ButtonCam02") << "the down arrow did not move the focus";
}

// ---- the panel of keys ----------------------------------------------------------------------

TEST_F(ToolsTest, HOrF1ShowsAndHidesThePanelAboveTheNotes) {
    StartWithoutCamera();
    EXPECT_FALSE(Model().panelShown) << "the panel shows at start";
    EXPECT_EQ(FrameDiffers({}), "");
    // Without notes its box stands on the band's place at the bottom left.
    Scene alone;
    const yRect box = AddPanel(alone, 600 - CNoteBand::kBottomGap);
    EXPECT_EQ(box.x, CNoteBand::kLeft);
    EXPECT_EQ(box.y + box.h, 600 - CNoteBand::kBottomGap);
    Key(SDLK_h);
    EXPECT_EQ(FrameDiffers(alone), "");
    Key(SDLK_h);
    EXPECT_EQ(FrameDiffers({}), "") << "H again did not hide the panel";
    Key(SDLK_F1);
    EXPECT_EQ(FrameDiffers(alone), "");

    // Over a note it moves up by the note's row.
    Drag(SDL_BUTTON_MIDDLE, 300, 300, 500, 265);
    Key(SDLK_z);
    Scene withNote;
    AddReadout(withNote, u"0.0\u00B0", Line(300, 300, 500, 265));
    const int above = AddNotes(withNote, {u"zero: \u22129.9\u00B0"});
    AddPanel(withNote, above);
    EXPECT_EQ(FrameDiffers(withNote), "");
    Key(SDLK_F1);
    Key(SDLK_c);
    Key(SDLK_z, KMOD_RSHIFT);
    EXPECT_EQ(FrameDiffers({}), "");
}

// The three help lines lead to the keys: with the pointer on them the panel shows, as
// H shows it, and it goes when the pointer moves off them or leaves the window; H's
// panel stays whatever the pointer does.
TEST_F(ToolsTest, ThePointerOnTheHelpLinesShowsThePanel) {
    StartWithoutCamera();
    app->Frame();
    Scene panel;
    AddPanel(panel, 600 - CNoteBand::kBottomGap);
    // Their area, as the cache put them: from the widest line's left edge to the right
    // edge, from the top to the third line's foot.
    const yRect help = Texts().helpArea;
    EXPECT_EQ(help.x + help.w, 800 - 5) << "the lines (with their shadow) end 5 pixels from the right edge";
    EXPECT_EQ(help.y, 0);
    EXPECT_GT(help.h, 40);
    EXPECT_LT(help.h, 70);
    EXPECT_LT(help.x, 700);
    struct Step {
        const char* name;
        int x, y;
        bool shown;
    };
    const Step steps[] = {
        {"on the first line", 750, 10, true},
        {"on the third line's left end", help.x + 1, help.y + help.h - 2, true},
        {"left of the lines", help.x - 2, 10, false},
        {"under the lines", 750, help.y + help.h + 1, false},
        {"on the second line", 760, 30, true},
        {"on the picture", 400, 450, false},
    };
    for (const Step& s : steps) {
        Send(Motion(s.x, s.y));
        EXPECT_EQ(FrameDiffers(s.shown ? panel : Scene{}), "") << s.name;
        EXPECT_EQ(app->Tools().PanelShown(), s.shown) << s.name;
    }
    // The pointer leaves the window from the help lines: the framework's pointer stays
    // there, the panel goes; back in the window on them, it shows again.
    Send(Motion(750, 10));
    SDL_Event away{};
    away.type = SDL_ACTIVEEVENT;
    away.active.type = SDL_ACTIVEEVENT;
    away.active.state = SDL_APPMOUSEFOCUS;
    away.active.gain = 0;
    Send(away);
    EXPECT_EQ(FrameDiffers({}), "") << "the panel stayed after the pointer left the window";
    SDL_Event back = away;
    back.active.gain = 1;
    Send(back);
    EXPECT_EQ(FrameDiffers(panel), "");
    // H's panel does not go with the pointer.
    Key(SDLK_h);
    Send(Motion(400, 450));
    EXPECT_EQ(FrameDiffers(panel), "");
    EXPECT_TRUE(Model().panelShown);
}

// ---- the notes band ---------------------------------------------------------------------------

// Each note on a box of its own at the bottom left, in the order the notes came, the
// newest last; a note that goes and comes again comes last.
TEST_F(ToolsTest, TheNotesStandInTheOrderTheyCameTheNewestLast) {
    StartWith(CameraLine("Front", "/dev/video0", "blue", "", RgbCaps(320, 240)));
    ASSERT_TRUE(WaitForPicture());
    const std::u16string frozen = u"FROZEN", zero = u"zero: \u22129.9\u00B0";
    auto shows = [&](const std::vector<std::u16string>& notes) {
        Scene scene = Notes(notes);
        AddReadout(scene, u"0.0\u00B0", Line(300, 300, 500, 265));
        return scene;
    };
    Key(SDLK_f);
    app->Frame();
    Drag(SDL_BUTTON_MIDDLE, 300, 300, 500, 265);
    Key(SDLK_z);
    EXPECT_EQ(FrameDiffers(shows({frozen, zero})), "");
    // F twice, a frame between: FROZEN goes, then comes after the zero note.
    Key(SDLK_f);
    app->Frame();
    Key(SDLK_f);
    EXPECT_EQ(FrameDiffers(shows({zero, frozen})), "");
    // Both go: the band is empty, nothing of it stays; the readout is the line's own.
    Key(SDLK_f);
    Key(SDLK_z, KMOD_LSHIFT);
    Scene none;
    AddReadout(none, kDragReadout, Line(300, 300, 500, 265));
    EXPECT_EQ(FrameDiffers(none), "");
}

// ---- the picture source's notices -----------------------------------------------------------

// Frames with the frame timer going on, as the main loop runs them.
void TimedFrame(CGaugeApp& app) {
    SDL_Delay(20);
    yTimer::Instance()->Update();
    app.Frame();
}

// A notice for every state of the camera in use, in the notes band, standing while the
// state lasts and going with it: busy, unable to start, stopped (its picture kept), no
// picture for two seconds, unplugged. Choosing a camera goes through the menu, as the
// user does.
TEST_F(ToolsTest, ANoticeStandsForEachStateOfTheCameraAndGoesWithIt) {
    const std::string stall = pictures.File("stall");
    StartWith(CameraLine("Busy", "/dev/video0", "red", "fail-start", RgbCaps(320, 240)) +
              CameraLine("Good", "/dev/video1", "blue", "", RgbCaps(320, 240)) +
              CameraLine("Unplugged", "/dev/video2", "green", "error-after=10", RgbCaps(320, 240)) +
              CameraLine("Stalls", "/dev/video3", "blue", "stall-while=" + stall, RgbCaps(320, 240)) +
              CameraLine("Cannot deliver", "/dev/video4", "blue", "refuse=320", RgbCaps(320, 240)));
    const CNotices& notices = app->Notices();
    auto choose = [&](int n) {
        Send(Motion(12, 25 * n + 38));
        Key(SDLK_RETURN);
        Send(Motion(400, 450));
        ASSERT_EQ(Capture()->selectedDevice(), n);
    };
    auto says = [&](const std::u16string& text) {
        return WaitUntil([&] { return notices.Shown() && Holds(notices.Note().text, text); },
                         [&] { TimedFrame(*app); });
    };

    // The busy camera the program starts with: no picture, and why.
    ASSERT_TRUE(says(u"camera busy: Busy")) << Utf8(notices.Note().text);
    EXPECT_EQ(Capture()->renderer()->pictureSurfaceId(), -1);
    EXPECT_EQ(FrameDiffers(Notes({u"camera busy: Busy"})), "");
    // The notice is rendered once while it stands.
    const int32_t rendering = yGfx::Instance()->GetTextCache()->SurfaceId(notices.Note().id);
    for (int i = 0; i < 10; ++i) TimedFrame(*app);
    EXPECT_EQ(yGfx::Instance()->GetTextCache()->SurfaceId(notices.Note().id), rendering);

    // Another camera: the notice goes with the old one.
    choose(1);
    ASSERT_TRUE(WaitForPicture());
    EXPECT_FALSE(notices.Shown());
    EXPECT_EQ(FrameDiffers({}), "");

    // A camera that stops after its frames: its picture stays, with the notice.
    choose(2);
    ASSERT_TRUE(says(u"camera stopped: Unplugged")) << Utf8(notices.Note().text);
    EXPECT_NE(Capture()->renderer()->pictureSurfaceId(), -1) << "the stopped camera's picture went";
    EXPECT_EQ(FrameDiffers(Notes({u"camera stopped: Unplugged"})), "");

    // A camera whose frames stop without a word: after two seconds of the frame timer
    // the notice; with the frames again it goes.
    choose(3);
    ASSERT_TRUE(WaitForPicture());
    for (int i = 0; i < 5; ++i) TimedFrame(*app);
    EXPECT_FALSE(notices.Shown()) << Utf8(notices.Note().text);
    ASSERT_TRUE(pictures.Write("stall", ""));
    ASSERT_TRUE(says(u"no picture from Stalls")) << Utf8(notices.Note().text);
    EXPECT_EQ(FrameDiffers(Notes({u"no picture from Stalls"})), "");
    std::remove(stall.c_str());
    EXPECT_TRUE(WaitUntil([&] { return !notices.Shown(); }, [&] { TimedFrame(*app); }))
        << "the notice stayed with the frames coming again";

    // A camera that cannot deliver what it announces: GStreamer's reason.
    choose(4);
    ASSERT_TRUE(WaitUntil([&] { return notices.Shown(); }, [&] { TimedFrame(*app); }));
    const std::string text = Utf8(notices.Note().text);
    EXPECT_EQ(text.rfind("cannot start Cannot deliver: ", 0), 0u) << text;
    EXPECT_GT(text.size(), std::string("cannot start Cannot deliver: ").size()) << text;

    // The camera in use unplugged: no picture, and the notice says which one stopped;
    // plugged in again, it runs and the notice goes.
    choose(1);
    ASSERT_TRUE(WaitForPicture());
    const std::string good = CameraLine("Good", "/dev/video1", "blue", "", RgbCaps(320, 240));
    yTestCameras::Describe(CameraLine("Busy", "/dev/video0", "red", "fail-start", RgbCaps(320, 240)));
    ASSERT_TRUE(says(u"camera stopped: Good")) << Utf8(notices.Note().text);
    EXPECT_EQ(Capture()->renderer(), nullptr);
    yTestCameras::Describe(CameraLine("Busy", "/dev/video0", "red", "fail-start", RgbCaps(320, 240)) + good);
    EXPECT_TRUE(WaitUntil([&] { return Capture()->selectedDevice() == 1 && !notices.Shown(); },
                          [&] { TimedFrame(*app); }))
        << Utf8(notices.Note().text);
}

// The video file: missing, not a regular file, unplayable, and played to its end, each
// with its notice naming the file; choosing a camera button builds the file's pipeline
// anew, so a file put in place meanwhile plays and its notice goes.
TEST_F(ToolsTest, ANoticeTellsWhyTheVideoFileShowsNoPictureOrWhenItEnded) {
    StartWith(CameraLine("Front", "/dev/video0", "blue", "", RgbCaps(320, 240)) +
              CameraLine("Side", "/dev/video1", "green", "", RgbCaps(320, 240)));
    const yString on("true");
    ySettings::Instance()->SetGameValue("avi", &on);
    ASSERT_TRUE(MakeVideo(pictures.File("good.avi"), 10, "red", 160, 120, 25));
    const CNotices& notices = app->Notices();
    // The button of the camera not in use (the one in use is disabled).
    auto replay = [&] {
        const int other = Capture()->selectedDevice() == 0 ? 1 : 0;
        Send(Motion(12, 25 * other + 38));
        Key(SDLK_RETURN);
        Send(Motion(400, 450));
        ASSERT_EQ(Capture()->selectedDevice(), other);
    };
    auto says = [&](const std::u16string& text) {
        return WaitUntil([&] { return notices.Shown() && Holds(notices.Note().text, text); },
                         [&] { TimedFrame(*app); });
    };
    struct Case {
        const char* name;
        std::function<bool()> make;
        std::u16string notice;
    };
    const Case cases[] = {
        {"missing", [] { return true; }, u"cannot play 8.avi: No such file or directory"},
        {"a directory", [&] { return dir.MakeDir("8.avi"); }, u"cannot play 8.avi: not a regular file"},
        {"played to its end", [&] { return dir.Link("8.avi", pictures.File("good.avi")); }, u"video ended: 8.avi"},
    };
    for (const Case& k : cases) {
        std::error_code ec;
        std::filesystem::remove_all(dir.File("8.avi"), ec);
        ASSERT_TRUE(k.make()) << k.name;
        replay();
        ASSERT_TRUE(says(k.notice)) << k.name << ": " << Utf8(notices.Note().text);
        EXPECT_EQ(FrameDiffers(Notes({k.notice})), "") << k.name;
    }
    // The file's last picture stays with its notice.
    EXPECT_NE(Capture()->renderer()->pictureSurfaceId(), -1);
    // An unplayable file: GStreamer's reason.
    std::error_code ec;
    std::filesystem::remove_all(dir.File("8.avi"), ec);
    ASSERT_TRUE(dir.Write("8.avi", std::string(4096, 'x')));
    replay();
    ASSERT_TRUE(WaitUntil([&] { return notices.Shown(); }, [&] { TimedFrame(*app); }));
    const std::string text = Utf8(notices.Note().text);
    EXPECT_EQ(text.rfind("cannot play 8.avi: ", 0), 0u) << text;
    EXPECT_GT(text.size(), std::string("cannot play 8.avi: ").size()) << text;
    // A good file again: while it plays no notice stands.
    std::filesystem::remove_all(dir.File("8.avi"), ec);
    ASSERT_TRUE(MakeVideo(dir.File("8.avi"), 200, "red", 160, 120, 25));
    replay();
    ASSERT_TRUE(WaitForPicture());
    EXPECT_FALSE(notices.Shown()) << Utf8(notices.Note().text);
}

// ---- nothing else --------------------------------------------------------------------------

TEST_F(ToolsTest, KeysAndButtonsTheToolsDoNotTakeChangeNothing) {
    StartWithoutCamera();
    const std::vector<uint8_t> today = Redrawn();
    app->Frame();
    ScreenShot before(yGfx::Instance());
    ASSERT_TRUE(before.ok);
    // Clicks of the middle button and the wheel, keys of no tool, the tools' letters
    // with Ctrl, Alt or Meta.
    Send(Motion(300, 300));
    Send(MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 300, 300));
    Send(MouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_MIDDLE, 300, 300));
    Send(MouseButton(SDL_MOUSEBUTTONDOWN, 4, 300, 300));
    Send(MouseButton(SDL_MOUSEBUTTONUP, 4, 300, 300));
    for (SDLKey k : {SDLK_x, SDLK_q, SDLK_TAB, SDLK_F2, SDLK_RETURN, SDLK_SPACE, SDLK_1})
        Key(k);
    for (SDLKey k : {SDLK_c, SDLK_z, SDLK_f, SDLK_a, SDLK_s, SDLK_h, SDLK_F1})
        for (int mod : {KMOD_LCTRL, KMOD_RALT, KMOD_LMETA}) Key(k, mod);
    app->Frame();
    app->Frame();
    ScreenShot after(yGfx::Instance());
    ASSERT_TRUE(after.ok);
    EXPECT_EQ(Compare(after, before).mismatches, 0) << "pixels changed";
    EXPECT_EQ(ScalePixels(), today);
    EXPECT_TRUE(FilesIn(pictures.Path()).empty());
    const CGaugeModel& m = Model();
    EXPECT_FALSE(m.lineShown || m.zeroSet || m.panelShown || m.pictureStretched || ToolState().snapshotPending ||
                 m.messageShown);
    EXPECT_EQ(app->Model().pivotX, 200);
    EXPECT_EQ(app->Model().pivotY, 300);
}

}  // namespace
