// The real pitchgauge under its own Xvfb with the test cameras, its window read back
// with XGetImage: a picture whose shape is not 4:3 keeps its shape, so that angles read
// in the window are the scene's. The pictures show a line at a known angle and a disc,
// drawn by the test in the scene's geometry: from a 1280 x 720 camera, from a 720 x 576
// camera whose pixels are 64:45 (16:9 as shown), and from a 1280 x 720 video file. In
// its own shape the line's angle read back lies within 0.3 degrees of the truth, the
// disc is round within 4 % and the bars beside the picture are black; after A the
// window shows the old stretch (steeper line, upright ellipse, no bars) with the note
// in the notes band, and the choice holds across a camera switch.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

// The capture tests' helpers before the X headers, whose None would clash with them.
#include "yCaptureTestSupport.h"
#include "PitchGaugeE2E.h"
#include "yShownText.h"

using namespace e2e;

namespace {

constexpr double kPi = 3.14159265358979323846;
// The scene: a line at kAngle degrees (y down, so positive turns the right end down)
// and a disc, in colours the gauge's own drawing never uses, on a green ground.
constexpr double kAngle = 30.0;
const uint8_t kGround[3] = {40, 160, 40}, kLine[3] = {30, 30, 230}, kDisc[3] = {230, 30, 30};

bool LinePixel(const Rgb& p) { return p.b > 150 && p.r < 100 && p.g < 100; }
bool DiscPixel(const Rgb& p) { return p.r > 150 && p.g < 100 && p.b < 100; }
bool GroundPixel(const Rgb& p) { return p.g > 120 && p.r < 90 && p.b < 90; }

// A picture of width x height pixels, each aspect as wide as high: the scene drawn in its
// own geometry, so that it shows true only in the picture's shape.
yTestPicture Scene(int width, int height, double aspect) {
    const double w = width * aspect, h = height;
    const double cx = 0.42 * w, cy = 0.40 * h, half = 0.30 * w, thick = 0.011 * h;
    const double dx = std::cos(kAngle * kPi / 180.0), dy = std::sin(kAngle * kPi / 180.0);
    const double discX = 0.78 * w, discY = 0.80 * h, radius = 0.10 * h;
    return yTestPicture::Paint(width, height, [&](int x, int y, uint8_t* rgb) {
        const double sx = (x + 0.5) * aspect - cx, sy = y + 0.5 - cy;
        const double along = sx * dx + sy * dy, across = -sx * dy + sy * dx;
        const double ex = (x + 0.5) * aspect - discX, ey = y + 0.5 - discY;
        const uint8_t* c = kGround;
        if (std::fabs(along) <= half && std::fabs(across) <= thick) c = kLine;
        if (ex * ex + ey * ey <= radius * radius) c = kDisc;
        for (int i = 0; i < 3; ++i) rgb[i] = c[i];
    });
}

// What the window shows of the scene: the line's angle (the main axis of its pixels), the
// disc's height over its width (of the spread of its pixels), and how many of each.
struct Reading {
    double angle = 0.0;
    double tallness = 0.0;
    int linePixels = 0, discPixels = 0;
    std::string Text() const {
        std::ostringstream s;
        s << "line " << angle << " deg of " << linePixels << " pixels, disc height/width " << tallness << " of "
          << discPixels << " pixels";
        return s.str();
    }
};

// Spread of the pixels that test holds: their count, and the sums of the second moments
// about their centre.
struct Spread {
    double n = 0, xx = 0, yy = 0, xy = 0;
};
Spread SpreadOf(const Shot& s, bool (*test)(const Rgb&)) {
    double n = 0, sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
    for (int y = 0; y < s.h; ++y)
        for (int x = 0; x < s.w; ++x)
            if (test(s.At(x, y))) {
                n += 1;
                sx += x;
                sy += y;
                sxx += double(x) * x;
                syy += double(y) * y;
                sxy += double(x) * y;
            }
    Spread r;
    if (n == 0) return r;
    r.n = n;
    r.xx = sxx - sx * sx / n;
    r.yy = syy - sy * sy / n;
    r.xy = sxy - sx * sy / n;
    return r;
}

Reading Read(const Shot& s) {
    Reading r;
    const Spread line = SpreadOf(s, LinePixel), disc = SpreadOf(s, DiscPixel);
    r.linePixels = int(line.n);
    r.discPixels = int(disc.n);
    r.angle = 0.5 * std::atan2(2.0 * line.xy, line.xx - line.yy) * 180.0 / kPi;
    r.tallness = disc.xx > 0 ? std::sqrt(disc.yy / disc.xx) : 0.0;
    return r;
}

// A picture as the window must show it.
struct Expectation {
    int top, bottom;  // the picture's rows [top, bottom); the rows above and below are bars
    double angle;     // the line's angle in the window
    double tallness;  // the disc's height over its width in the window
};

// In its own shape, 800 x 450 between bars of 75 rows: the scene's angle, a round disc.
Expectation Kept() { return {75, 525, kAngle, 1.0}; }
// Stretched over 800 x 600 from a picture of width x height pixels, each aspect as wide
// as high: the scene's x and y scaled apart.
Expectation Stretched(int width, int height, double aspect) {
    const double sx = 800.0 / (width * aspect), sy = 600.0 / height;
    const double angle = std::atan2(std::sin(kAngle * kPi / 180.0) * sy, std::cos(kAngle * kPi / 180.0) * sx);
    return {0, 600, angle * 180.0 / kPi, sy / sx};
}

class ShapeE2E : public PitchGaugeE2E {
protected:
    // Whether the window shows the scene as expected, with a message of what differs;
    // a notice may stand in the bars where note says (the box of the band's one note).
    ::testing::AssertionResult Shows(const Expectation& e, const Box& note = {}) {
        std::string why;
        const bool ok = WaitFor([&] { return Check(Grab(), e, note, &why); });
        if (ok) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << why;
    }
    static bool Check(const Shot& s, const Expectation& e, const Box& note, std::string* why) {
        if (s.w != 800 || s.h != 600) {
            *why = "the window is " + std::to_string(s.w) + " x " + std::to_string(s.h);
            return false;
        }
        const Reading r = Read(s);
        std::ostringstream m;
        m << r.Text() << "; expected " << e.angle << " deg within 0.3 and height/width " << e.tallness
          << " within 4 %";
        bool ok = r.linePixels > 1000 && r.discPixels > 1000 && std::fabs(r.angle - e.angle) <= 0.3 &&
                  std::fabs(r.tallness / e.tallness - 1.0) <= 0.04;
        // The bars: every pixel of the bottom bar, the top bar between the menu and the
        // help lines and, below the help lines, up to the right edge (a shape kept needs
        // no note); the picture's first and last rows of ground next to them.
        const int top = e.top, bottom = e.bottom;
        int lit = s.CountIf(330, 0, 560, top, [](const Rgb& p) { return p != kBlack; }) +
                  s.CountIf(330, 60, 800, top, [](const Rgb& p) { return p != kBlack; });
        for (int y = bottom; y < 600; ++y)
            for (int x = 0; x < 800; ++x) lit += s.At(x, y) != kBlack && !note.Holds(x, y);
        if (lit > 0) m << "; " << lit << " pixels of the bars are not black";
        ok = ok && lit == 0;
        for (const int row : {top, bottom - 1})
            if (!GroundPixel(s.At(450, row))) {
                m << "; (450," << row << ") is " << s.At(450, row).Text() << ", not the picture's ground";
                ok = false;
            }
        *why = m.str();
        return ok;
    }
    // Whether the note "stretched: angles not true" stands on its box in the band, as its
    // one note or beside the file's notice.
    bool NoteShows() {
        const TextImage t = Shadowed(u"stretched: angles not true", kNoteSize);
        const Shot s = Grab();
        for (const Place& p : {NotePlace(t, 0, 1), NotePlace(t, 0, 2)})
            if (Mismatches(s, Filled(kBoxColour), t, p.first, p.second) == 0) return true;
        return false;
    }
    void Key(const std::string& keys) { Xdo("key --window " + Win() + " " + keys); }
    void Quit() {
        Key("Escape");
        EXPECT_TRUE(EndsWith(0)) << "Escape: expected exit code 0, got " << program->code << "\n" << program->Log();
    }
};

}  // namespace

TEST_F(ShapeE2E, Wide16By9CamerasShowTrueAnglesAndAStretchesThem) {
    const std::string wide = folder.File("wide.ppm"), pal = folder.File("pal.ppm");
    ASSERT_TRUE(Scene(1280, 720, 1.0).WritePpm(wide));
    ASSERT_TRUE(Scene(720, 576, 64.0 / 45.0).WritePpm(pal));
    yTestCameras::Describe(
        CameraLine("Wide", "/dev/video0", "black", "image=" + wide, RgbCaps(1280, 720)) +
        CameraLine("PAL wide", "/dev/video1", "black", "image=" + pal,
                   "video/x-raw,format=RGB,width=720,height=576,framerate=25/1,pixel-aspect-ratio=64/45"));
    Launch();

    // 1280 x 720 in its own shape.
    EXPECT_TRUE(Shows(Kept())) << "1280 x 720\n" << program->Log();
    EXPECT_FALSE(NoteShows()) << "a note without A";

    // A: today's stretch, and the note.
    Key("a");
    EXPECT_TRUE(Shows(Stretched(1280, 720, 1.0))) << "1280 x 720 after A";
    EXPECT_TRUE(WaitFor([&] { return NoteShows(); })) << "no note while stretched";

    // To the 720 x 576 camera (by Return on its button, so that the pivot stays): still
    // stretched, as its 720 x 576 pixels give.
    PointAtButton(1);
    Key("Return");
    EXPECT_TRUE(Shows(Stretched(720, 576, 64.0 / 45.0))) << "720 x 576 stretched after the switch";
    EXPECT_TRUE(WaitFor([&] { return NoteShows(); }));

    // A again: its 64:45 pixels make it 16:9, and it reads true.
    Key("a");
    EXPECT_TRUE(Shows(Kept())) << "720 x 576 of 64:45 pixels";
    EXPECT_FALSE(NoteShows());
    Quit();
}

TEST_F(ShapeE2E, A1280x720VideoFileShowsTrueAnglesAndAStretchesIt) {
    const std::string scene = folder.File("scene.ppm");
    ASSERT_TRUE(Scene(1280, 720, 1.0).WritePpm(scene));
    ASSERT_TRUE(MakeImageVideo(folder.File("8.avi"), 50, scene, 1280, 720, 25));
    EditSettings("avi = false", "avi = TRUE");
    Launch();
    // The file lasts two seconds: once it ended its notice stands in the bottom bar.
    const Box ended = NoteBox(Shadowed(u"video ended: 8.avi", kNoteSize), 0, 1);
    EXPECT_TRUE(Shows(Kept(), ended)) << "the file in its own shape\n" << program->Log();
    EXPECT_FALSE(NoteShows());
    Key("a");
    EXPECT_TRUE(Shows(Stretched(1280, 720, 1.0))) << "the file after A";
    EXPECT_TRUE(WaitFor([&] { return NoteShows(); }));
    Key("a");
    EXPECT_TRUE(Shows(Kept(), ended)) << "the file after A again";
    Quit();
}
