// The gauge application on a real display: the angle scale's pixels, the pivot and
// colour rules of the frame and the event handler, the quit keys, the game keys.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/CGaugeApp.h"
#include "app/CGaugeScale.h"
#include "config/ySettings.h"
#include "core/yString.h"
#include "framework/yFramework.h"
#include "gfx/yGfx.h"
#include "gfx/ySurface.h"
#include "gfx/ySurfaceManager.h"
#include "text/yFontSystem.h"
#include "text/yTextCache.h"
#include "yGaugeFixture.h"
#include "ySDLCallJournal.h"
#include "yTestDir.h"

namespace {

using namespace gaugetest;

// The drawn ends of every line for the pivot (200, 300) on 800 x 600, and its label.
struct ScaleLine {
    int angle;
    int ax, ay, bx, by;
    const char* label;
};
const ScaleLine kLines800[] = {
    {-10, 0, 335, 761, 202, "-10"}, {-8, 0, 327, 764, 221, "-8"}, {-6, 0, 320, 766, 241, "-6"},
    {-4, 0, 313, 768, 261, "-4"},   {-2, 0, 306, 769, 281, "-2"}, {0, 0, 300, 770, 300, "0"},
    {2, 0, 293, 769, 319, "2"},     {4, 0, 286, 768, 339, "4"},   {6, 0, 279, 766, 359, "6"},
    {8, 0, 272, 764, 379, "8"},
};
const uint8_t kWhite[3] = {255, 255, 255};
const uint8_t kBlack[3] = {0, 0, 0};
const uint8_t kRed[3] = {200, 50, 50};

TEST_F(GaugeTest, ScaleLinesRunFromTheirLeftToTheirRightEnd) {
    Start("800,600");
    ASSERT_NE(Scale(), nullptr);
    EXPECT_EQ(Scale()->width, 800);
    EXPECT_EQ(Scale()->height, 800);
    for (const ScaleLine& l : kLines800) {
        // A slanted line includes both ends; the horizontal one, drawn as a row,
        // stops one pixel short of B.
        const int lastX = l.angle == 0 ? l.bx - 1 : l.bx;
        Pixel a = At(l.ax, l.ay), b = At(lastX, l.by), past = At(lastX + 1, l.by);
        EXPECT_TRUE(a.Is(kWhite)) << l.angle << " deg: expected a white pixel at A (" << l.ax << "," << l.ay
                                  << "), got " << a.Text();
        EXPECT_TRUE(b.Is(kWhite)) << l.angle << " deg: expected a white pixel at (" << lastX << "," << l.by
                                  << "), got " << b.Text();
        EXPECT_EQ(past.a, 0) << l.angle << " deg: the line goes on past B, got " << past.Text();
    }
    // The fan's lines meet at the pivot.
    EXPECT_TRUE(At(200, 300).Is(kWhite)) << "nothing drawn at the pivot";
    for (int y = 299; y <= 301; ++y)
        EXPECT_GE(Count(199, y, 202, y + 1, [](const Pixel& p) { return p.Is(kWhite); }), 1)
            << "row " << y << " beside the pivot is not crossed by the fan";
    // Nothing but the lines and labels: far from the fan everything is transparent.
    EXPECT_EQ(Count(0, 0, 800, 150, [](const Pixel& p) { return p.a != 0; }), 0);
    EXPECT_EQ(Count(0, 420, 800, 800, [](const Pixel& p) { return p.a != 0; }), 0);
}

TEST_F(GaugeTest, LabelsStandAtTheRightEndsAndAreWhite) {
    Start("800,600");
    CGaugeModel& s = app->Model();
    // Black lines: the labels must stay white.
    s.lineColour[0] = s.lineColour[1] = s.lineColour[2] = 0;
    app->Scale().Draw();
    const int16_t minusWidth = static_cast<int16_t>(TextWidth("-0") - TextWidth("0"));
    ASSERT_GT(minusWidth, 0);
    for (const ScaleLine& l : kLines800) {
        int d = l.angle >= 0 ? TextWidth(("-" + std::string(l.label)).c_str()) - TextWidth(l.label) : 0;
        int x = l.bx + d + 10, y = l.by - 10;
        int visible = Count(x, y, x + 40, y + 24, [](const Pixel& p) { return p.a > 0; });
        int solid = Count(x, y, x + 40, y + 24, [](const Pixel& p) { return p.Is(kWhite); });
        EXPECT_GT(visible, 15) << "label " << l.label << ": expected text at (" << x << "," << y << ")";
        EXPECT_GT(solid, 2) << "label " << l.label << ": expected solid white text at (" << x << "," << y << ")";
        // The label starts at its x, give or take the glyph's own bearing.
        int left = LeftmostVisible(l.bx + 2, y, 800, y + 24);
        EXPECT_GE(left, x) << "label " << l.label << " starts left of " << x;
        EXPECT_LE(left, x + 3) << "label " << l.label << " starts far right of " << x;
        EXPECT_EQ(Count(x, y, 800, y + 24, [](const Pixel& p) { return p.a > 0 && !(p.r == 255 && p.g == 255 && p.b == 255); }),
                  0)
            << "label " << l.label << " holds pixels that are not white";
    }
    EXPECT_TRUE(At(kLines800[0].ax, kLines800[0].ay).Is(kBlack)) << "lines did not take the black colour";

    // Exact placement: the same ten labels drawn by the test at (B.x + d + 10, B.y - 10)
    // -- for -10 at (771, 192), for 0 at (780 + d, 290) -- give the very pixels of the
    // scale in every column right of the lines (the lines end at x 770 at most).
    std::vector<RefLabel> labels;
    for (const ScaleLine& l : kLines800) labels.push_back({l.label, l.bx, l.by});
    const LabelComparison c = CompareLabels(Scale(), labels);
    EXPECT_GT(c.labelPixels, 150) << "the reference labels drew nothing";
    EXPECT_EQ(c.mismatches, 0) << "labels are not where the table puts them; first difference at " << c.first;
}

// Facing left, the fan with the pivot at (600, 300) is the mirror image of the fan facing
// right with the pivot at (200, 300): every labelled end at x 800 - B.x on B's row, every
// line reaching the right edge on A's row, and the same labels with their right edges 10
// pixels left of the ends, pixel for pixel as the test draws them there.
TEST_F(GaugeTest, FacingLeftTheFanIsTheMirrorImageWithTheSameLabelsOnTheLeft) {
    Start("800,600");
    CGaugeModel& m = app->Model();
    m.pivotX = 600;
    m.fanMirrored = true;
    app->Scale().Draw();
    for (const ScaleLine& l : kLines800) {
        SCOPED_TRACE(l.label);
        const int ex = 800 - l.bx;
        EXPECT_TRUE(At(ex, l.by).Is(kWhite)) << "no line at its labelled end (" << ex << "," << l.by << ")";
        EXPECT_EQ(Count(ex - 9, l.by - 1, ex, l.by + 2, [](const Pixel& p) { return p.a != 0; }), 0)
            << "the line goes on past its labelled end";
        EXPECT_GE(Count(798, l.ay - 1, 800, l.ay + 2, [](const Pixel& p) { return p.Is(kWhite); }), 1)
            << "the line does not reach the right edge on row " << l.ay;
    }
    EXPECT_TRUE(At(600, 300).Is(kWhite)) << "nothing at the pivot";
    // Nothing right of the pivot but lines: no label at the right edge.
    EXPECT_EQ(Count(771, 0, 800, 800, [](const Pixel& p) { return p.a != 0 && !p.Is(kWhite); }), 0);

    // The labels, drawn by the test at (ex - 10 - width, by - 10), against the scale in
    // every column left of x 30, where no line reaches.
    ySurfaceManager* surfaces = yGfx::Instance()->GetSurfaceManager();
    int referenceId = surfaces->Create(800, 800);
    ySurface* reference = surfaces->Get(referenceId);
    ASSERT_NE(reference, nullptr);
    reference->ClearTransparent(255);
    yFontSystem* fonts = yGfx::Instance()->GetFontSystem();
    for (const ScaleLine& l : kLines800) {
        const int16_t w = LabelWidth(l.label);
        fonts->SelectFont(0);
        fonts->SetColor(kTextWhite);
        fonts->SetSize(0, 16);
        const yString text(l.label);
        fonts->DrawTextToSurface(reference, int16_t(800 - l.bx - 10 - w), int16_t(l.by - 10), &text);
    }
    int labelPixels = 0, mismatches = 0;
    ASSERT_TRUE(Scale()->Lock(1));
    ASSERT_TRUE(reference->Lock(1));
    for (int y = 0; y < 800; ++y)
        for (int x = 0; x < 30; ++x) {
            uint8_t got[4], want[4];
            Scale()->GetPixel32(int16_t(x), int16_t(y), got);
            reference->GetPixel32(int16_t(x), int16_t(y), want);
            labelPixels += want[3] != 0;
            mismatches += !(got[3] == want[3] && (want[3] == 0 || (got[0] == want[0] && got[1] == want[1] && got[2] == want[2])));
        }
    Scale()->Unlock();
    reference->Unlock();
    surfaces->Release(referenceId);
    EXPECT_GT(labelPixels, 150) << "the reference labels drew nothing";
    EXPECT_EQ(mismatches, 0);

    // Facing right again, the fan is the one it was.
    m.pivotX = 200;
    m.fanMirrored = false;
    app->Scale().Draw();
    for (const ScaleLine& l : kLines800) EXPECT_TRUE(At(l.ax, l.ay).Is(kWhite)) << l.label;
}

// Facing left, a zero reference turns the fan as the mirrored fan reads it: the line of
// label 0 runs along the reference line through the pivot, as facing right.
TEST_F(GaugeTest, FacingLeftTheZeroTurnsTheFanAlongTheReference) {
    Start("800,600");
    CGaugeModel& m = app->Model();
    m.pivotX = 600;
    m.zeroSet = true;
    m.zero = CMeasuringLine::Relative(std::atan2(35.0, 200.0) * 57.29577951308232, 0.0);  // right end lower
    for (const bool mirrored : {false, true}) {
        SCOPED_TRACE(mirrored ? "facing left" : "facing right");
        m.fanMirrored = mirrored;
        app->Scale().Draw();
        // The reference's slope through the pivot: 35 rows down per 200 columns right,
        // within the two rows by which the truncated ends take a line off the pivot.
        for (int x = 100; x <= 760; x += 40) {
            const int y = int(std::lround(300 + (x - 600) * 35.0 / 200.0));
            EXPECT_GE(Count(x, y - 2, x + 1, y + 3, [](const Pixel& p) { return p.Is(kWhite); }), 1)
                << "the 0 line misses column " << x;
        }
    }
}

TEST_F(GaugeTest, OnA640DisplayEveryRightEndIsClippedAt640) {
    Start("640,480");
    ASSERT_EQ(yGfx::Instance()->GetWidth(), 640);
    EXPECT_TRUE(At(640, 223).Is(kWhite)) << "-10 deg line does not end at (640, 223), got " << At(640, 223).Text();
    EXPECT_TRUE(At(0, 335).Is(kWhite)) << "-10 deg line does not start at (0, 335)";
    // Each line reaches column 640 and nothing lies between 641 and the labels at 770.
    for (const ScaleLine& l : kLines800)
        EXPECT_GT(Count(640, l.by - 60, 641, l.by + 60, [](const Pixel& p) { return p.Is(kWhite); }), 0)
            << l.angle << " deg line does not reach x 640";
    EXPECT_EQ(Count(641, 0, 770, 800, [](const Pixel& p) { return p.a != 0; }), 0)
        << "a line runs on past the display's right edge";
}

TEST_F(GaugeTest, PivotsThatTakeLinesOffTheSurfaceDrawOnlyTheInside) {
    Start("800,600");
    CGaugeModel& s = app->Model();
    // Near the bottom: the positive angles leave the surface through its last row.
    s.pivotX = 200;
    s.pivotY = 790;
    app->Scale().Draw();
    EXPECT_EQ(Count(0, 790, 770, 791, [](const Pixel& p) { return p.Is(kWhite); }), 770)
        << "the horizontal line through the pivot does not cover its row from 0 to 770";
    EXPECT_GT(Count(0, 799, 800, 800, [](const Pixel& p) { return p.Is(kWhite); }), 0)
        << "the lines that leave through the bottom lost their inside part";
    // Far outside in every direction: nothing to draw, and nothing written outside
    // the surface (the sanitizer build checks the memory).
    const int16_t extremes[][2] = {{-32768, -32768}, {32767, 32767}, {-30000, 400}, {400, 32000}, {780, -5000}};
    for (const auto& p : extremes) {
        s.pivotX = p[0];
        s.pivotY = p[1];
        app->Scale().Draw();
        ASSERT_NE(Scale(), nullptr);
    }
    // A pivot far right: the slanted lines run past x 800, where the display's edge
    // clips them to column 800, one beyond the surface. Column 799 is drawn; what
    // lies beyond is not written.
    s.pivotX = 5000;
    s.pivotY = 300;
    app->Scale().Draw();
    EXPECT_GT(Count(799, 0, 800, 800, [](const Pixel& p) { return p.Is(kWhite); }), 0)
        << "no line reaches the surface's last column";
    EXPECT_GT(Count(0, 0, 1, 800, [](const Pixel& p) { return p.Is(kWhite); }), 0)
        << "no line starts at the display's left edge";
}

TEST_F(GaugeTest, TheScaleKeepsItsSurfaceAndIdAcrossRedraws) {
    Start("800,600");
    int32_t id = app->Scale().SurfaceId();
    ASSERT_GE(id, 0);
    app->Model().pivotX = 400;
    app->Scale().Draw();
    EXPECT_EQ(app->Scale().SurfaceId(), id);
    // Nothing of the earlier drawing survives.
    EXPECT_EQ(At(0, 335).a, 0) << "the old -10 deg line survived the redraw";
    app.reset();
    EXPECT_EQ(yGfx::Instance()->GetSurfaceManager()->Get(id), nullptr)
        << "the application did not release its scale surface";
}

// ---- the frame's pivot rule ----------------------------------------------------------

TEST_F(GaugeTest, HeldLeftButtonMovesThePivotWithinItsRows) {
    Start("800,600");
    struct Case {
        const char* name;
        bool held;
        int16_t mouseX, mouseY;
        int16_t pivotX, pivotY;
    };
    const Case cases[] = {
        {"held at y 100 stops at row 200", true, 300, 100, 300, 200},
        {"held at y 590 stops at H - 50", true, 310, 590, 310, 550},
        {"held inside the rows follows the pointer", true, 50, 420, 50, 420},
        {"x is not limited", true, -700, 300, -700, 300},
        {"not held leaves the pivot", false, 600, 400, -700, 300},
    };
    for (const Case& c : cases) {
        framework->leftButtonDown = c.held;
        framework->mouseX = c.mouseX;
        framework->mouseY = c.mouseY;
        app->Frame();
        EXPECT_EQ(app->Model().pivotX, c.pivotX) << c.name;
        EXPECT_EQ(app->Model().pivotY, c.pivotY) << c.name;
    }
    // The scale followed the last held position: the 0 deg line lies on row 300.
    EXPECT_TRUE(At(10, 300).Is(kWhite));
}

// ---- the pivot's limits ------------------------------------------------------------------

// One rule for every move of the pivot: its rows for both, its column free where the
// pointer puts it and within the display after a step of the keys.
TEST(PivotLimits, OneRuleForThePointerAndTheKeys) {
    using Move = CGaugeScale::PivotMove;
    struct Case {
        const char* name;
        Move move;
        int x, y, dx, dy, w, h;
        int px, py;
    };
    const Case cases[] = {
        {"one to the right", Move::kByKeys, 200, 300, 1, 0, 800, 600, 201, 300},
        {"ten up", Move::kByKeys, 200, 300, 0, -10, 800, 600, 200, 290},
        {"up against row 200", Move::kByKeys, 200, 205, 0, -10, 800, 600, 200, 200},
        {"down against 50 above the bottom", Move::kByKeys, 200, 545, 0, 10, 800, 600, 200, 550},
        {"the bottom of a smaller display", Move::kByKeys, 200, 425, 0, 10, 640, 480, 200, 430},
        {"left against column 0", Move::kByKeys, 4, 300, -10, 0, 800, 600, 0, 300},
        {"right against the last column", Move::kByKeys, 795, 300, 10, 0, 800, 600, 799, 300},
        {"the last column of a smaller display", Move::kByKeys, 700, 300, 1, 0, 640, 480, 639, 300},
        {"a pivot outside comes inside", Move::kByKeys, -700, 300, -1, 0, 800, 600, 0, 300},
        {"a display too low for the rows: its bottom limit wins", Move::kByKeys, 10, 300, 0, -1, 800, 240, 10, 190},
        {"the pointer above row 200", Move::kToPointer, 300, 100, 0, 0, 800, 600, 300, 200},
        {"the pointer below H - 50", Move::kToPointer, 310, 590, 0, 0, 800, 600, 310, 550},
        {"the pointer left of the window", Move::kToPointer, -700, 300, 0, 0, 800, 600, -700, 300},
        {"the pointer right of the window", Move::kToPointer, 5000, 420, 0, 0, 800, 600, 5000, 420},
        {"the pointer on a display too low", Move::kToPointer, 10, 300, 0, 0, 800, 240, 10, 190},
    };
    for (const Case& c : cases) {
        const yPoint p = CGaugeScale::LimitPivot(c.x + c.dx, c.y + c.dy, c.w, c.h, c.move);
        EXPECT_EQ(p.x, c.px) << c.name << ": expected x " << c.px << ", got " << p.x;
        EXPECT_EQ(p.y, c.py) << c.name << ": expected y " << c.py << ", got " << p.y;
    }
}

// ---- the frame's pause --------------------------------------------------------------------

// Every frame first pauses 25 ms through the frame timer, then draws and presents: the
// pass rate stays at 40 a second or less. Seen in the calls to SDL, not in a clock. A
// frame in which nothing changed pauses as well but is not presented again.
TEST_F(GaugeTest, EveryFrameFirstPauses25MillisecondsThenPresents) {
    Start("800,600");
    const std::vector<std::string> drawn = {"SDL_Delay(25)", "SDL_GL_SwapBuffers"};
    const std::vector<std::string> unchanged = {"SDL_Delay(25)"};
    struct Case {
        const char* name;
        bool held;  // the left button moves the pivot a pixel further every frame
    };
    for (const Case& c : {Case{"idle", false}, Case{"left button held", true}}) {
        framework->leftButtonDown = c.held;
        framework->mouseX = 300;
        framework->mouseY = 400;
        // The first frames after the change of case are drawn.
        for (int i = 0; i < 2; ++i) app->Frame();
        ySDLCallJournal journal;
        std::vector<std::string> expected;
        for (int i = 0; i < 3; ++i) {
            ++framework->mouseX;
            app->Frame();
            const std::vector<std::string>& frame = c.held ? drawn : unchanged;
            expected.insert(expected.end(), frame.begin(), frame.end());
        }
        EXPECT_EQ(journal.Calls(), expected) << c.name;
    }
}

// ---- the help lines ---------------------------------------------------------------------


TEST_F(GaugeTest, HelpLinesStandAtTheTopRightInTheirSizes) {
    Start("800,600");
    yGfx* gfx = yGfx::Instance();
    app->Frame();
    ScreenShot got(gfx);
    ASSERT_TRUE(got.ok);

    // The same frame drawn by the test: the scale, then the three lines through a text
    // cache of its own, white with the shadow (1, 1), right-aligned (x code -2), in the
    // default font, then the camera menu at the top left (no camera: its heading only).
    yTextCache reference(gfx);
    ASSERT_NE(app->Gui(), nullptr);
    DrawReferenceFrame(gfx, &reference, nullptr, app->Scale().SurfaceId(), {}, app->Gui());
    ScreenShot want(gfx);
    ASSERT_TRUE(want.ok);

    int textPixels = 0;
    for (int y = 0; y < 80; ++y)
        for (int x = 400; x < 800; ++x)
            if (want.At(x, y) != 0) ++textPixels;
    const FrameComparison c = Compare(got, want);
    EXPECT_GT(textPixels, 300) << "the reference frame shows no help text";
    EXPECT_EQ(c.mismatches, 0) << "the frame differs from the scale, the three help lines and the menu; first "
                                  "difference at "
                               << c.first;
}

// ---- events ---------------------------------------------------------------------------

TEST_F(GaugeTest, QuitKeys) {
    Start("800,600");
    struct Case {
        const char* name;
        SDLKey sym;
        int mod;
        bool quits;
    };
    const Case cases[] = {
        {"Escape", SDLK_ESCAPE, KMOD_NONE, true},
        {"Alt+Escape", SDLK_ESCAPE, KMOD_LALT, true},
        {"Shift+Escape", SDLK_ESCAPE, KMOD_LSHIFT, true},
        {"left Alt+Q", SDLK_q, KMOD_LALT, true},
        {"left and right Alt+Q", SDLK_q, KMOD_LALT | KMOD_RALT, true},
        {"right Alt+Q", SDLK_q, KMOD_RALT, false},
        {"Q alone", SDLK_q, KMOD_NONE, false},
        {"Ctrl+Q", SDLK_q, KMOD_LCTRL, false},
        {"left Alt+W", SDLK_w, KMOD_LALT, false},
    };
    for (const Case& c : cases) {
        framework->quit = false;
        SDL_Event e = KeyDown(c.sym, c.mod);
        app->HandleEvent(&e);
        EXPECT_EQ(framework->quit, c.quits) << c.name << ": expected quit " << c.quits << ", got " << framework->quit;
    }
    // A key release never quits.
    framework->quit = false;
    SDL_Event up = KeyDown(SDLK_ESCAPE, KMOD_NONE);
    up.type = up.key.type = SDL_KEYUP;
    app->HandleEvent(&up);
    EXPECT_FALSE(framework->quit);
}

TEST_F(GaugeTest, RightButtonCyclesTheLineColour) {
    Start("800,600");
    const uint8_t* expected[] = {kBlack, kRed, kWhite, kBlack};
    for (int i = 0; i < 4; ++i) {
        SDL_Event e = ButtonDown(SDL_BUTTON_RIGHT);
        app->HandleEvent(&e);
        Pixel p = At(0, 335);
        EXPECT_TRUE(p.Is(expected[i])) << "click " << i + 1 << ": the line at (0, 335) is " << p.Text();
    }
    // Other buttons leave the colour.
    SDL_Event left = ButtonDown(SDL_BUTTON_LEFT), wheel = ButtonDown(4);
    app->HandleEvent(&left);
    app->HandleEvent(&wheel);
    EXPECT_TRUE(At(0, 335).Is(kBlack));
    EXPECT_EQ(app->Model().colourStep, 1);
    // A wrapped step counter reads as white.
    app->Model().colourStep = 65535;
    SDL_Event right = ButtonDown(SDL_BUTTON_RIGHT);
    app->HandleEvent(&right);
    EXPECT_TRUE(At(0, 335).Is(kWhite));
    EXPECT_EQ(app->Model().colourStep, 0);
}

// ---- game keys --------------------------------------------------------------------------

TEST(GaugeGameKeys, DefaultsAndTheirOverrides) {
    EXPECT_FALSE(CGaugeApp::RegisterGameDefaults(nullptr));
    {
        ySettings settings;
        ASSERT_TRUE(CGaugeApp::RegisterGameDefaults(&settings));
        EXPECT_FALSE(settings.GetGameBool("avi"));
        EXPECT_EQ(settings.GetGameInt("resolution"), 640);
        EXPECT_FALSE(settings.GetGameBool("remember"));
    }
    yTestDir dir;
    ASSERT_TRUE(
        dir.Write("settings.txt", "Game\r\n{\r\navi = TRUE\r\nresolution = 1280\r\nremember = true\r\n}\r\n"));
    ySettings settings;
    CGaugeApp::RegisterGameDefaults(&settings);
    ASSERT_TRUE(settings.Load(dir.File("settings.txt").c_str()));
    EXPECT_TRUE(settings.GetGameBool("avi"));
    EXPECT_EQ(settings.GetGameInt("resolution"), 1280);
    EXPECT_TRUE(settings.GetGameBool("remember")) << "\"remember\" is no registered key";
}

}  // namespace
