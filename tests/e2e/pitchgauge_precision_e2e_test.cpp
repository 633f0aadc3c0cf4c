// The real pitchgauge under its own Xvfb with the test cameras, driven with real X
// input, its window read back with XGetImage: the loupe (L) against the very pixels it
// enlarges, in the corner farthest from the pointer, held in its corner while a drag
// crosses the window's middle, under the menu and over the rest; the fan facing left
// (M) with the same labels on the left and the zero read as its labels read; the picture
// turned (R) while the scale stays, across a camera switch and in a snapshot; and the
// set-up remembered across a restart with remember = true, a damaged state file passed
// over, and nothing read or written without the setting.
#include <gtest/gtest.h>
#include <SDL.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// The capture tests' helpers before the X headers, whose None would clash with them.
#include "yCaptureTestSupport.h"
#include "PitchGaugeE2E.h"
#include "yShownText.h"

using namespace e2e;

namespace {

// The loupe as the program draws it: 41 x 41 pixels around the pointer, each 4 x 4, in
// a box of 168 with a frame of 2, in the corner farthest from the pointer.
constexpr int kZoom = 4, kSource = 41, kInset = kSource * kZoom, kFrame = 2, kBox = kInset + 2 * kFrame;

// The quarters of the test pictures, colours the gauge never draws, each with a low
// channel so that nothing blended over them comes out pure white.
const Rgb kQuarter[4] = {{230, 30, 30}, {30, 230, 30}, {30, 30, 230}, {230, 230, 30}};

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool Exists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

std::set<std::string> Names(const std::string& folder) {
    std::set<std::string> names;
    if (DIR* d = opendir(folder.c_str())) {
        while (const dirent* e = readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.insert(e->d_name);
        closedir(d);
    }
    return names;
}

// The same shot pixel for pixel; "" when equal.
std::string Differs(const Shot& a, const Shot& b) {
    if (a.w != b.w || a.h != b.h) return "sizes differ";
    int n = 0;
    std::string first;
    for (int y = 0; y < a.h; ++y)
        for (int x = 0; x < a.w; ++x)
            if (a.At(x, y) != b.At(x, y) && n++ == 0)
                first = "(" + std::to_string(x) + "," + std::to_string(y) + ") " + a.At(x, y).Text() + " vs " +
                        b.At(x, y).Text();
    return n ? std::to_string(n) + " pixels differ, first " + first : "";
}

// The box of the loupe for the pointer at (x, y) of the 800 x 600 window, in the corner
// farthest from it.
struct Corner {
    int x, y;
};
Corner FarthestBox(int px, int py) { return {2 * px < 800 ? 800 - kBox : 0, 2 * py < 600 ? 600 - kBox : 0}; }

// Whether shot shows at box the loupe of the pointer at (px, py): the frame (black, then
// white), each window pixel around the pointer as a 4 x 4 square of its colour (black
// beyond the window), and the cross's arms in the pointer's row and column of squares,
// which leave its own square and its neighbours' clear. Pixels for which skip holds are
// not compared. "" when it does, else what differs.
std::string LoupeDiffers(const Shot& shot, int px, int py, Corner box,
                         const std::function<bool(int x, int y)>& skip = nullptr) {
    std::ostringstream why;
    int bad = 0, compared = 0;
    for (int j = 0; j < kInset; ++j)
        for (int i = 0; i < kInset; ++i) {
            const int si = i / kZoom, sj = j / kZoom;
            const int x = box.x + kFrame + i, y = box.y + kFrame + j;
            const bool cross = (si == kSource / 2 || sj == kSource / 2) && (std::abs(si - kSource / 2) > 1 ||
                                                                            std::abs(sj - kSource / 2) > 1);
            if (cross || (skip && skip(x, y))) continue;
            const int wx = px - kSource / 2 + si, wy = py - kSource / 2 + sj;
            const bool inside = wx >= 0 && wy >= 0 && wx < 800 && wy < 600;
            const Rgb want = inside ? shot.At(wx, wy) : kBlack;
            ++compared;
            if (shot.At(x, y) != want && bad++ == 0)
                why << "(" << x << "," << y << ") is " << shot.At(x, y).Text() << ", the window's (" << wx << ","
                    << wy << ") " << want.Text() << "; ";
        }
    if (bad) why << bad << " of " << compared << " pixels differ; ";
    // A pixel of the box (i, j) is c, or is left out.
    auto is = [&](int i, int j, const Rgb& c) {
        return (skip && skip(box.x + i, box.y + j)) || shot.At(box.x + i, box.y + j) == c;
    };
    for (int k = 0; k < kBox; k += 7) {
        if (!is(k, 0, kBlack) || !is(0, k, kBlack) || !is(k, kBox - 1, kBlack) || !is(kBox - 1, k, kBlack)) {
            why << "no black frame; ";
            break;
        }
        if (k > 0 && k < kBox - 1 && (!is(k, 1, kWhite) || !is(1, k, kWhite))) {
            why << "no white frame; ";
            break;
        }
    }
    // The arms: white with black edges, one square short of the pointer's square.
    const int m = kFrame + (kSource / 2) * kZoom;
    for (const int at : {kFrame + 5, m - kZoom - 1, m + 2 * kZoom, kBox - kFrame - 5}) {
        if (!is(at, m, kBlack) || !is(at, m + 1, kWhite) || !is(at, m + 3, kBlack) || !is(m + 2, at, kWhite)) {
            why << "no arm of the cross at " << at << "; ";
            break;
        }
    }
    return why.str();
}

// A picture of quarters, kQuarter[0] at the top left, [1] top right, [2] bottom left.
yTestPicture Quarters(int w, int h) {
    return yTestPicture::Paint(w, h, [&](int x, int y, uint8_t* rgb) {
        const Rgb& c = kQuarter[(2 * y / h) * 2 + 2 * x / w];
        rgb[0] = uint8_t(c.r);
        rgb[1] = uint8_t(c.g);
        rgb[2] = uint8_t(c.b);
    });
}

// The label patches of the fan in the columns [x0, x1): each run of rows holding a pixel
// of neither ground nor line, with its pixels from its leftmost such column on.
struct Patch {
    int top = 0, left = 0;
    std::vector<std::vector<Rgb>> rows;
};
std::vector<Patch> Labels(const Shot& s, int x0, int x1, const Rgb& ground, const Rgb& line) {
    auto text = [&](const Rgb& p) { return p != ground && p != line; };
    std::vector<Patch> patches;
    for (int y = 100; y < 500;) {
        if (s.CountIf(x0, y, x1, y + 1, text) == 0) {
            ++y;
            continue;
        }
        int bottom = y;
        while (bottom < 500 && s.CountIf(x0, bottom, x1, bottom + 1, text) > 0) ++bottom;
        int left = x1, right = x0;
        for (int yy = y; yy < bottom; ++yy)
            for (int x = x0; x < x1; ++x)
                if (text(s.At(x, yy))) {
                    left = std::min(left, x);
                    right = std::max(right, x + 1);
                }
        Patch p;
        p.top = y;
        p.left = left;
        for (int yy = y; yy < bottom; ++yy) {
            std::vector<Rgb> row;
            for (int x = left; x < right; ++x) row.push_back(s.At(x, yy));
            p.rows.push_back(row);
        }
        patches.push_back(p);
        y = bottom;
    }
    return patches;
}

// A pixel of white text.
bool Light(const Rgb& p) { return p.r >= 200 && p.g >= 200 && p.b >= 200; }

// The rows of the notes band's one note at the bottom left, where the zero's note stands.
Box NoteRows() {
    Box b = NoteBox(Shadowed(u"X", kNoteSize), 0, 1);
    b.w = 300;
    return b;
}
std::vector<Rgb> NoteRow(const Shot& s) {
    const Box b = NoteRows();
    std::vector<Rgb> p;
    for (int y = b.y; y < b.y + b.h; ++y)
        for (int x = b.x; x < b.x + b.w; ++x) p.push_back(s.At(x, y));
    return p;
}
// Whether a note's white text stands there.
bool NoteShows(const Shot& s) {
    const Box b = NoteRows();
    return s.CountIf(b.x, b.y, b.x + b.w, b.y + b.h, Light) > 20;
}

class PrecisionE2E : public PitchGaugeE2E {
protected:
    // A drag of the middle button from (x1, y1) to (x2, y2): a measuring line.
    void Measure(int x1, int y1, int x2, int y2) {
        Xdo("mousemove --window " + Win() + " " + std::to_string(x1) + " " + std::to_string(y1) +
            " mousedown 2 mousemove --window " + Win() + " " + std::to_string((x1 + x2) / 2) + " " +
            std::to_string((y1 + y2) / 2) + " mousemove --window " + Win() + " " + std::to_string(x2) + " " +
            std::to_string(y2) + " mouseup 2");
    }
    // Starts the program again with its set-up restored: the window, drawn.
    void Relaunch(const std::vector<std::string>& environment) {
        program = std::make_unique<Program>(folder.Path(), environment);
        ASSERT_TRUE(WaitFor([&] { return (window = FindWindow(DefaultRootWindow(display))) != 0; }))
            << "no window appeared\n" << program->Log();
    }
    // Three right clicks, from colour c round the cycle back to it, each seen at the
    // pivot (px, py), through which every line passes within a pixel.
    void Cycle(int px, int py, const Rgb& c) {
        const Rgb cycle[3] = {kWhite, kBlack, kRed};
        int at = 0;
        while (at < 3 && cycle[at] != c) ++at;
        for (int i = 1; i <= 3; ++i) {
            const Rgb& next = cycle[(at + i) % 3];
            Xdo("click 3");
            ASSERT_TRUE(WaitFor([&] { return Grab().Count(px - 1, py - 1, px + 2, py + 2, next) > 0; }))
                << "no " << next.Text() << " lines";
        }
    }
    std::string StateFile() const { return folder.File("config/pitchgauge/state.txt"); }
    std::vector<std::string> ConfigEnvironment() const { return {"XDG_CONFIG_HOME=" + folder.File("config")}; }
};

}  // namespace

// ---- the loupe -------------------------------------------------------------------------------

TEST_F(PrecisionE2E, TheLoupeIsTheWindowAroundThePointerFourTimesInTheFarthestCorner) {
    // A picture whose every pixel differs from its neighbours, stretched over the window.
    const std::string scene = folder.File("scene.ppm");
    ASSERT_TRUE(yTestPicture::Paint(640, 480, [](int x, int y, uint8_t* rgb) {
                    rgb[0] = uint8_t(x * 5 + 40);
                    rgb[1] = uint8_t(y * 7 + 20);
                    rgb[2] = uint8_t((x ^ y) * 3);
                }).WritePpm(scene));
    yTestCameras::Describe(CameraLine("Scene", "/dev/video0", "black", "image=" + scene, RgbCaps(640, 480)));
    Launch();
    // Over the fan's lines right of the pivot, left of the middle and below it: the box
    // at the top right, over the help lines.
    PointAt(330, 305);
    Key("l");
    std::string why;
    ASSERT_TRUE(WaitFor([&] { return (why = LoupeDiffers(Grab(), 330, 305, FarthestBox(330, 305))).empty(); }))
        << why << "\n" << program->Log();
    EXPECT_EQ(FarthestBox(330, 305).x, 632);
    EXPECT_EQ(FarthestBox(330, 305).y, 0);
    // The window around the pointer holds the fan: the loupe enlarges the scale too.
    const Shot top = Settled();
    EXPECT_GT(top.CountIf(310, 285, 351, 326, [](const Rgb& p) { return p == kWhite; }), 40);

    // To the opposite quarter: the box goes to the bottom left.
    PointAt(560, 220);
    ASSERT_TRUE(WaitFor([&] { return (why = LoupeDiffers(Grab(), 560, 220, FarthestBox(560, 220))).empty(); })) << why;
    EXPECT_EQ(FarthestBox(560, 220).x, 0);
    EXPECT_EQ(FarthestBox(560, 220).y, 432);
    EXPECT_FALSE(LoupeDiffers(Settled(), 330, 305, FarthestBox(330, 305)).empty()) << "the box stayed at the top right";

    // In the top left, under the menu (the rows above 60 left out here): at the window's
    // edge, black beyond it.
    const auto menu = [](int, int y) { return y < 60; };
    PointAt(790, 595);
    ASSERT_TRUE(WaitFor([&] { return (why = LoupeDiffers(Grab(), 790, 595, FarthestBox(790, 595), menu)).empty(); }))
        << why;
    EXPECT_EQ(Grab().At(kFrame + kInset - 2, kFrame + kInset - 2), kBlack);

    // The menu's heading and its button stand over the box.
    PointAt(600, 450);
    const Corner topLeft = FarthestBox(600, 450);
    ASSERT_TRUE(WaitFor([&] { return (why = LoupeDiffers(Grab(), 600, 450, topLeft, menu)).empty(); })) << why;
    const Shot underMenu = Settled();
    EXPECT_GT(underMenu.Count(0, 0, kBox, 25, kHeadingText), 10) << "no heading over the loupe";
    EXPECT_GT(underMenu.CountIf(0, 25, kBox, 60, [](const Rgb& p) { return p.Near(kSelectedText, 3); }), 10)
        << "no camera button over the loupe";

    // Gone with L, and nothing of it stays.
    Key("l");
    ASSERT_TRUE(WaitFor([&] { return Grab().At(0, 100) != kBlack; })) << "the frame stayed";
    const Shot plain = Settled();
    Key("l");
    ASSERT_TRUE(WaitFor([&] { return LoupeDiffers(Grab(), 600, 450, topLeft, menu).empty(); }));
    Key("l");
    EXPECT_TRUE(WaitFor([&] { return Differs(Grab(), plain).empty(); })) << Differs(Grab(), plain);
    Quit();
}

// A drag of the pivot across the window's middle leaves the box in its corner; a drag
// towards the box sends it to the farthest corner before it would cover the pointer.
// Throughout, it shows the pivot under the pointer.
TEST_F(PrecisionE2E, TheLoupeHoldsItsCornerWhileADragCrossesTheMiddle) {
    Launch();
    ASSERT_TRUE(PictureBecomes(kBlue)) << program->Log();
    PointAt(380, 400);
    Key("l");
    std::string why;
    ASSERT_TRUE(WaitFor([&] { return (why = LoupeDiffers(Grab(), 380, 400, FarthestBox(380, 400))).empty(); })) << why;
    const Corner topRight = FarthestBox(380, 400);

    Xdo("mousedown 1 mousemove --window " + Win() + " 400 400 mousemove --window " + Win() + " 420 400");
    ASSERT_TRUE(WaitFor([&] { return FanAt(Grab(), 420, 400, kWhite, kBlue); })) << "the pivot did not follow";
    EXPECT_TRUE(WaitFor([&] { return (why = LoupeDiffers(Grab(), 420, 400, topRight)).empty(); }))
        << "the box left its corner during the drag: " << why;
    // The pivot's pixel is the middle of the loupe: the fan's lines meet there.
    const Shot held = Grab();
    EXPECT_EQ(held.At(topRight.x + kFrame + 20 * kZoom + 1, topRight.y + kFrame + 20 * kZoom + 1), kWhite);

    // Still clear of the box, it stays; towards it, until the box would come over the
    // pointer, it goes to the farthest corner (the pivot stops at row 200 meanwhile).
    Xdo("mousemove --window " + Win() + " 560 250");
    EXPECT_TRUE(WaitFor([&] { return (why = LoupeDiffers(Grab(), 560, 250, topRight)).empty(); })) << why;
    Xdo("mousemove --window " + Win() + " 700 150");
    EXPECT_TRUE(WaitFor([&] { return (why = LoupeDiffers(Grab(), 700, 150, FarthestBox(700, 150))).empty(); }))
        << "the box did not go to the farthest corner: " << why;
    EXPECT_EQ(FarthestBox(700, 150).y, 432);
    Xdo("mouseup 1");
    // Released, the box goes to the farthest corner of the pointer at once: the top left,
    // under the menu (its rows left out here).
    PointAt(420, 400);
    const auto menu = [](int, int y) { return y < 60; };
    EXPECT_TRUE(WaitFor([&] { return (why = LoupeDiffers(Grab(), 420, 400, FarthestBox(420, 400), menu)).empty(); }))
        << why;
    EXPECT_EQ(FarthestBox(420, 400).x, 0);
    Quit();
}

// ---- the fan facing left ---------------------------------------------------------------------

TEST_F(PrecisionE2E, MPutsEveryLabelOnTheLeftWithTheSameTextsAndTheZeroReadsAsThey) {
    Launch();
    ASSERT_TRUE(PictureBecomes(kBlue)) << program->Log();
    PointAt(400, 450);
    Xdo("click 3 click 3");
    ASSERT_TRUE(WaitFor([&] { return FanAt(Grab(), 200, 300, kRed, kBlue); })) << "no red lines";
    const std::vector<Patch> right = Labels(Settled(), 771, 800, kBlue, kRed);
    ASSERT_EQ(right.size(), 10u) << "the fan facing right shows " << right.size() << " labels";

    // The pivot to (600, 300), 570 pixels from the left labels' ends as (200, 300) is
    // from the right ones'.
    Xdo("mousemove --window " + Win() + " 600 300 mousedown 1");
    ASSERT_TRUE(WaitFor([&] {
        const Shot s = Grab();
        return s.Count(700, 205, 701, 218, kRed) == 0 && s.Count(700, 279, 701, 286, kRed) > 0;
    })) << "the pivot did not go to (600, 300)";
    Xdo("mouseup 1 mousemove --window " + Win() + " 400 450");
    const Shot facingRight = Settled();

    Key("m");
    std::vector<Patch> left;
    ASSERT_TRUE(WaitFor([&] { return (left = Labels(Grab(), 0, 30, kBlue, kRed)).size() == 10; }))
        << left.size() << " labels on the left";
    const Shot mirrored = Settled();
    left = Labels(mirrored, 0, 30, kBlue, kRed);
    ASSERT_EQ(left.size(), 10u);
    for (size_t i = 0; i < right.size(); ++i) {
        SCOPED_TRACE("label " + std::to_string(i) + " from the top");
        EXPECT_EQ(left[i].top, right[i].top) << "not on the row of the label facing right";
        EXPECT_TRUE(left[i].rows == right[i].rows) << "not the same text";
        EXPECT_LT(left[i].left, 30);
    }
    EXPECT_EQ(mirrored.CountIf(771, 100, 800, 500, [](const Rgb& p) { return p != kBlue && p != kRed; }), 0)
        << "a label stayed on the right";
    // The lines go down to the left for positive labels: the -10 line rises to the left,
    // 35 rows over 200 columns, and falls to the right of the pivot.
    // (Facing right, the lowest line left of the pivot and the highest right of it would
    // be there instead.)
    EXPECT_GT(mirrored.Count(400, 262, 401, 268, kRed), 0) << "no -10 line rising to the left";
    EXPECT_EQ(mirrored.Count(400, 332, 401, 339, kRed), 0) << "a line falling to the left by 10 degrees";
    EXPECT_GT(mirrored.Count(700, 315, 701, 321, kRed), 0) << "no -10 line falling to the right";
    EXPECT_EQ(mirrored.Count(700, 279, 701, 285, kRed), 0) << "a line rising to the right by 10 degrees";

    // The zero, taken facing left from a line whose right end is higher, reads as the
    // mirrored labels read it: the note of a line facing right whose left end is higher.
    Measure(300, 300, 500, 265);
    Key("z");
    ASSERT_TRUE(WaitFor([&] { return NoteShows(Grab()); }));
    const std::vector<Rgb> mirroredNote = NoteRow(Settled());
    Key("shift+z c m");
    EXPECT_TRUE(WaitFor([&] { return Differs(Grab(), facingRight).empty(); }))
        << "M again did not bring the fan facing right back: " << Differs(Grab(), facingRight);
    Measure(300, 265, 500, 300);
    Key("z");
    EXPECT_TRUE(WaitFor([&] { return NoteRow(Grab()) == mirroredNote; })) << "the zero's note reads otherwise";
    Key("shift+z c");
    Measure(300, 300, 500, 265);
    Key("z");
    ASSERT_TRUE(WaitFor([&] { return NoteShows(Grab()); }));
    EXPECT_FALSE(NoteRow(Settled()) == mirroredNote) << "facing right, the line reads as facing left";
    Quit();
}

// ---- the picture turned ----------------------------------------------------------------------

TEST_F(PrecisionE2E, RTurnsThePictureAndKeepsTheScaleAcrossACameraSwitchAndInASnapshot) {
    const std::string four = folder.File("four.ppm"), wide = folder.File("wide.ppm");
    ASSERT_TRUE(Quarters(640, 480).WritePpm(four));
    ASSERT_TRUE(Quarters(1280, 720).WritePpm(wide));
    yTestCameras::Describe(CameraLine("Quarters", "/dev/video0", "black", "image=" + four, RgbCaps(640, 480)) +
                           CameraLine("Wide quarters", "/dev/video1", "black", "image=" + wide, RgbCaps(1280, 720)));
    const std::string shots = folder.Path() + "/shots";
    ASSERT_TRUE(folder.MakeDir("shots"));
    Launch({"XDG_PICTURES_DIR=" + shots});
    PointAt(400, 450);
    // The quarters' middles in the window, clear of the fan, the menu and the help lines,
    // for the picture over the whole window and for the 16:9 one between its bars.
    const int xs[2] = {350, 650};
    auto shows = [&](const Shot& s, int top, int height, bool turned) {
        for (int q = 0; q < 4; ++q) {
            const int y = top + height * (1 + 2 * (q / 2)) / 4 + (q / 2 ? -40 : 40);
            if (s.At(xs[q % 2], y) != kQuarter[turned ? 3 - q : q]) return false;
        }
        return true;
    };
    ASSERT_TRUE(WaitFor([&] { return shows(Grab(), 0, 600, false); })) << program->Log();
    auto white = [](const Shot& s) {
        std::vector<int> at;
        for (int i = 0; i < s.w * s.h; ++i)
            if (s.pixels[size_t(i)] == kWhite) at.push_back(i);
        return at;
    };
    const std::vector<int> scale = white(Settled());
    ASSERT_GT(scale.size(), 2000u) << "no fan";

    Key("r");
    ASSERT_TRUE(WaitFor([&] { return shows(Grab(), 0, 600, true); })) << "the quarters did not swap places";
    const Shot turned = Settled();
    EXPECT_TRUE(white(turned) == scale) << "the scale, its labels or the help lines changed";

    // The snapshot is the window as shown.
    Key("s");
    const std::string file = shots + "/pitchgauge0000.bmp";
    ASSERT_TRUE(WaitFor([&] { return Exists(file); })) << program->Log();
    SDL_Surface* bmp = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (bmp = SDL_LoadBMP(file.c_str())) != nullptr; }));
    int differing = 0;
    for (int y = 0; y < 600; y += 3)
        for (int x = 0; x < 800; x += 3) {
            Uint32 v = 0;
            std::memcpy(&v, static_cast<const uint8_t*>(bmp->pixels) + y * bmp->pitch + x * bmp->format->BytesPerPixel,
                        bmp->format->BytesPerPixel);
            Uint8 r, g, b;
            SDL_GetRGB(v, bmp->format, &r, &g, &b);
            differing += Rgb{r, g, b} != turned.At(x, y);
        }
    SDL_FreeSurface(bmp);
    EXPECT_EQ(differing, 0) << "the snapshot is not the turned window";

    // Another camera is turned too, between its bars.
    PointAtButton(1);
    Key("Return");
    ASSERT_TRUE(WaitFor([&] { return TextOf(Grab(), 1).selected > 0; })) << "no switch to the next camera";
    PointAt(400, 450);
    EXPECT_TRUE(WaitFor([&] { return shows(Grab(), 75, 450, true); })) << "the next camera is not turned";
    EXPECT_EQ(Grab().At(450, 40), kBlack) << "no bar above the picture";
    EXPECT_EQ(Grab().At(450, 560), kBlack) << "no bar below the picture";
    Key("r");
    EXPECT_TRUE(WaitFor([&] { return shows(Grab(), 75, 450, false); })) << "R again did not turn it back";
    Quit();
}

// ---- the set-up remembered -------------------------------------------------------------------

// Every item changed, the program ended and started again: the window is the one it
// left, item for item, and the state file stands alone in its folder.
TEST_F(PrecisionE2E, RememberRestoresEachItemAfterARestart) {
    const std::string wide = folder.File("wide.ppm");
    ASSERT_TRUE(Quarters(1280, 720).WritePpm(wide));
    yTestCameras::Describe(CameraLine("Blue camera", "/dev/video0", "blue", "", RgbCaps(640, 480)) +
                           CameraLine("Wide quarters", "/dev/video1", "black", "image=" + wide, RgbCaps(1280, 720)));
    EditSettings("remember = false", "remember = true");
    Launch(ConfigEnvironment());
    ASSERT_TRUE(PictureBecomes(kBlue)) << program->Log();
    EXPECT_NE(program->Log().find("CSetupMemory:Load, no state file"), std::string::npos) << program->Log();

    // The camera, by its button; then the pivot, the colour, the zero, the facing, the
    // turn and the stretch.
    PointAtButton(1);
    Key("Return");
    ASSERT_TRUE(WaitFor([&] { return TextOf(Grab(), 1).selected > 0; })) << "no switch to the next camera";
    PointAt(400, 450);
    ASSERT_TRUE(WaitFor([&] { return Grab().At(450, 40) == kBlack && Grab().At(350, 190) == kQuarter[0]; }));
    Key("shift+Right shift+Right shift+Right shift+Down shift+Down");
    Xdo("click 3 click 3");
    ASSERT_TRUE(WaitFor([&] { return Grab().At(330, 320) == kRed; })) << "no red fan at (230, 320)";
    // Stretched before the zero is taken: the notes band lists its notes oldest first,
    // and a restored set-up shows the stretch's note above the zero's.
    Key("a");
    Measure(300, 320, 500, 290);
    Key("z");
    Key("c m r");
    ASSERT_TRUE(WaitFor([&] { return Grab().At(450, 40) != kBlack && Grab().At(350, 150) == kQuarter[3]; }))
        << "not turned and stretched";
    // The labels take the font style last set (the menu's bold one once it has drawn):
    // a colour cycle redraws the scale in the same state of the fonts in both runs.
    Cycle(230, 320, kRed);
    const Shot left = Settled();
    Quit();
    EXPECT_EQ(Names(folder.File("config/pitchgauge")), std::set<std::string>{"state.txt"});
    const std::string saved = ReadFile(StateFile());
    EXPECT_NE(saved.find("camera = \"Wide quarters\""), std::string::npos) << saved;

    Relaunch(ConfigEnvironment());
    ASSERT_TRUE(WaitFor([&] { return TextOf(Grab(), 1).selected > 0 && Grab().At(350, 150) == kQuarter[3]; }))
        << "not the camera left, turned\n" << program->Log();
    Cycle(230, 320, kRed);
    EXPECT_TRUE(WaitFor([&] { return Differs(Grab(), left).empty(); }))
        << "the set-up is not the one left: " << Differs(Grab(), left) << "\n" << saved << "\n" << program->Log();
    EXPECT_EQ(program->Log().find("CSetupMemory:Load"), std::string::npos) << program->Log();
    Quit();
    EXPECT_EQ(ReadFile(StateFile()), saved) << "the same set-up was saved otherwise";
}

// A state file that is damaged is passed over with a line in the log: the program
// starts as always, and its end writes the file anew.
TEST_F(PrecisionE2E, RememberPassesOverADamagedStateFile) {
    EditSettings("remember = false", "remember = true");
    struct Case {
        const char* name;
        std::string text;
    };
    const char png[] = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe";
    const Case cases[] = {
        {"bytes of no text", std::string(png, sizeof png - 1)},
        {"cut short", "pivot = 500,400\r\ncolour = red\r\nzero = no"},
        {"a colour of no cycle",
         "pivot = 500,400\r\ncolour = purple\r\nzero = none\r\nfacing = left\r\npicture_turned = true\r\n"
         "picture_stretched = false\r\ncamera = \"Blue camera\"\r\n"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ASSERT_TRUE(folder.Write("config/pitchgauge/state.txt", k.text));
        Launch(ConfigEnvironment());
        ASSERT_TRUE(PictureBecomes(kBlue)) << program->Log();
        EXPECT_TRUE(FanAt(Grab(), 200, 300, kWhite, kBlue)) << "not the fan of the start";
        EXPECT_NE(program->Log().find("is broken"), std::string::npos) << program->Log();
        Key("shift+Right");
        ASSERT_TRUE(WaitFor([&] { return FanAt(Grab(), 210, 300, kWhite, kBlue); }));
        Quit();
        const std::string written = ReadFile(StateFile());
        EXPECT_NE(written.find("pivot = 210,300"), std::string::npos) << written;
        EXPECT_NE(written.find("facing = right"), std::string::npos) << written;
    }
}

// Without remember = true nothing is read, and nothing is written: no state file, no
// folder made for one, an existing one left as it is.
TEST_F(PrecisionE2E, WithoutRememberNothingIsReadOrWritten) {
    Launch(ConfigEnvironment());
    ASSERT_TRUE(PictureBecomes(kBlue)) << program->Log();
    Key("shift+Right m r a");
    ASSERT_TRUE(WaitFor([&] {
        return Grab().CountIf(0, 100, 30, 500, [](const Rgb& p) { return p != kBlue && p != kWhite; }) > 20;
    })) << "the fan did not face left";
    Quit();
    // (The sound layer makes a folder of its own there: no other folder is looked at.)
    EXPECT_FALSE(Exists(folder.File("config/pitchgauge"))) << "a folder was made for the state file";
    EXPECT_EQ(program->Log().find("CSetupMemory"), std::string::npos) << program->Log();

    const std::string valid =
        "pivot = 500,400\r\ncolour = red\r\nzero = none\r\nfacing = left\r\npicture_turned = false\r\n"
        "picture_stretched = false\r\ncamera = \"Blue camera\"\r\n";
    ASSERT_TRUE(folder.Write("config/pitchgauge/state.txt", valid));
    Launch(ConfigEnvironment());
    ASSERT_TRUE(PictureBecomes(kBlue)) << program->Log();
    EXPECT_TRUE(FanAt(Grab(), 200, 300, kWhite, kBlue)) << "the state file was read";
    Key("shift+Right");
    ASSERT_TRUE(WaitFor([&] { return FanAt(Grab(), 210, 300, kWhite, kBlue); }));
    Quit();
    EXPECT_EQ(ReadFile(StateFile()), valid);
    EXPECT_EQ(Names(folder.File("config/pitchgauge")), std::set<std::string>{"state.txt"});
}

// A video file of the command line plays in place of the remembered camera, with the
// rest of the set-up restored; the end keeps that camera for the next run.
TEST_F(PrecisionE2E, RememberLeavesTheFileOfTheCommandLinePlayingAndKeepsTheCamera) {
    yTestCameras::Describe(CameraLine("Blue camera", "/dev/video0", "blue", "", RgbCaps(640, 480)) +
                           CameraLine("Red camera", "/dev/video1", "red", "", RgbCaps(640, 480)));
    EditSettings("remember = false", "remember = true");
    ASSERT_TRUE(folder.Write("config/pitchgauge/state.txt",
                             "pivot = 500,400\r\ncolour = white\r\nzero = none\r\nfacing = right\r\n"
                             "picture_turned = false\r\npicture_stretched = false\r\ncamera = \"Red camera\"\r\n"));
    ASSERT_TRUE(yNumberedVideo::Make(folder.Path() + "/take.avi", yNumberedVideo::Encodings()[0], 250, 25));
    // (Launch waits for the fan at the pivot of the start, which the set-up moves.)
    program = std::make_unique<Program>(folder.Path(), ConfigEnvironment(), std::vector<std::string>{"take.avi"});
    ASSERT_TRUE(WaitFor([&] { return (window = FindWindow(DefaultRootWindow(display))) != 0; })) << program->Log();
    const auto frameShown = [](const Shot& s) {
        return yNumberedVideo::Read(s.w, s.h, [&](int x, int y) { return s.At(x, y).g > 128; });
    };
    ASSERT_TRUE(WaitFor([&] { return frameShown(Grab()) >= 0; })) << "the file does not play\n" << program->Log();
    std::this_thread::sleep_for(500ms);
    const Shot s = Grab();
    EXPECT_GE(frameShown(s), 0) << "the file gave way\n" << program->Log();
    EXPECT_EQ(s.Count(0, 100, 800, 500, kRed), 0) << "the remembered camera's picture shows";
    EXPECT_EQ(TextOf(s, 1).selected, 0) << "the remembered camera is in use";
    EXPECT_TRUE(FanAt(s, 500, 400, kWhite, s.At(300, 100))) << "the pivot was not restored";
    Quit();
    const std::string written = ReadFile(StateFile());
    EXPECT_NE(written.find("camera = \"Red camera\""), std::string::npos) << written;
    EXPECT_NE(written.find("pivot = 500,400"), std::string::npos) << written;
}
