// The real pitchgauge under its own Xvfb with the test cameras, driven with real X
// input, its tools read back with XGetImage: a measuring line by the middle button and
// by Shift and the left button with its readout on its box, the zero reference, freezing
// the picture while the test camera's ball moves, snapshots compared with the window, an
// unwritable pictures folder, the pivot moved by the arrow keys, the panel of keys, and
// input the tools do not take changing nothing. Texts are compared with the same text
// rendered by the test with the same font file, shadow and composition (yShownText.h).
#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

// The capture tests' support code before the X headers, whose None would clash with them.
#include "yCaptureTestSupport.h"
#include "PitchGaugeE2E.h"
#include "yGaugeTexts.h"
#include "yShownText.h"

// Last: Xlib's macros (None, Bool, Status) would clash with the headers above.
#include <X11/keysym.h>

using namespace e2e;
using gaugetext::kPanel;

namespace {

// The readout of a line from (300, 300) to (500, 265): "−9.9°".
const std::u16string kDragReadout = u"\u22129.9\u00B0";
// The ground of every text of the tools: its box.
const Shot kOnBox = Filled(kBoxColour);

class ToolsE2E : public PitchGaugeE2E {
protected:
    // Whether text stands exactly at place in shot over ground (the window without it).
    ::testing::AssertionResult TextAt(const Shot& shot, const Shot& ground, const std::u16string& text, int size,
                                      std::pair<int, int> place) {
        const TextImage t = Shadowed(text, size);
        const Placing p = BestPlace(shot, ground, t, place.first, place.second);
        if (p.mismatches == 0 && p.x == place.first && p.y == place.second) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "expected the text at (" << place.first << "," << place.second
                                             << "), best at (" << p.x << "," << p.y << ") with " << p.mismatches
                                             << " pixels off";
    }
    bool TextShows(const Shot& ground, const std::u16string& text, int size, std::pair<int, int> place) {
        const TextImage t = Shadowed(text, size);
        return WaitFor([&] { return Mismatches(Grab(), ground, t, place.first, place.second) == 0; });
    }
    // The same shot compared pixel by pixel; "" when equal.
    static std::string Differs(const Shot& a, const Shot& b) {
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
    // Waits until two grabs in a row are the same and returns the last.
    Shot Settled() {
        Shot last = Grab();
        WaitFor([&] {
            std::this_thread::sleep_for(60ms);
            Shot now = Grab();
            const bool same = Differs(now, last).empty();
            last = now;
            return same;
        });
        return last;
    }
    // The right clicks that make the lines red; done once they show.
    void RedLines() {
        Xdo("click 3 click 3");
        ASSERT_TRUE(WaitFor([&] { return FanAt(Grab(), 200, 300, kRed, kBlue); })) << "no red lines";
    }
    void Key(const std::string& keys) { Xdo("key --window " + Win() + " " + keys); }
    void Quit() {
        Key("Escape");
        EXPECT_TRUE(EndsWith(0)) << "Escape: expected exit code 0, got " << program->code << "\n" << program->Log();
    }
};

// The red fan about the pivot (200, 300), read away from the measuring line's mark at
// (300, 300): its 0 deg line on row 300 at column 650 between rows of the picture, its
// -10 deg line about 35 rows above that row at column 400.
bool RedFanStays(const Shot& s) {
    return s.At(650, 300) == kRed && s.At(650, 299) == kBlue && s.At(650, 301) == kBlue &&
           s.Count(400, 263, 401, 268, kRed) > 0;
}

// Whether the measuring line's colour lies within a pixel of the line from (x1, y1) to
// (x2, y2) in every tenth column between them.
bool LineAlong(const Shot& s, int x1, int y1, int x2, int y2) {
    for (int x = x1 + 5; x < x2; x += 10) {
        const int y = int(std::lround(y1 + double(y2 - y1) * (x - x1) / (x2 - x1)));
        if (s.Count(x, y - 1, x + 1, y + 2, kMeasureColour) == 0) return false;
    }
    return true;
}

}  // namespace

// ---- the measuring line and the zero reference -----------------------------------------------

TEST_F(ToolsE2E, MeasuringLineByMiddleButtonAndByShiftWithTheZeroReference) {
    Launch();
    ASSERT_TRUE(PictureBecomes(kBlue)) << program->Log();
    PointAt(400, 450);
    RedLines();
    const Shot fan = Settled();

    // The middle button from (300, 300) to (500, 265): the line in its own colour,
    // "−9.9°" on its box at its right end, the pivot where it was.
    Xdo("mousemove --window " + Win() + " 300 300 mousedown 2 mousemove --window " + Win() +
        " 400 283 mousemove --window " + Win() + " 500 265 mouseup 2");
    const TextImage readout = Shadowed(kDragReadout, kReadoutSize);
    ASSERT_GT(readout.w, 20);
    const auto place = ReadoutPlace(readout, 500, 265);
    ASSERT_TRUE(TextShows(kOnBox, kDragReadout, kReadoutSize, place)) << program->Log();
    const Shot measured = Settled();
    EXPECT_TRUE(LineAlong(measured, 300, 300, 500, 265)) << "no line from (300, 300) to (500, 265)";
    EXPECT_EQ(measured.At(500, 265), kMeasureColour);
    EXPECT_TRUE(RedFanStays(measured)) << "the pivot moved";
    EXPECT_TRUE(TextAt(measured, kOnBox, kDragReadout, kReadoutSize, place));
    // Nothing that reads like another value stands there.
    for (const std::u16string& other : {std::u16string(u"\u22129.8\u00B0"), std::u16string(u"+9.9\u00B0"),
                                        std::u16string(u"\u221210.0\u00B0"), std::u16string(u"9.9\u00B0")})
        EXPECT_GT(BestPlace(measured, kOnBox, Shadowed(other, kReadoutSize), place.first, place.second).mismatches, 0);

    // C clears line and readout: the window is the fan's again.
    Key("c");
    ASSERT_TRUE(WaitFor([&] { return Differs(Grab(), fan).empty(); })) << Differs(Grab(), fan);

    // Shift and the left button, held while frames pass (the line half drawn shows):
    // the pivot stays, and the end is the very same window.
    Xdo("mousemove --window " + Win() + " 300 300 keydown shift mousedown 1 mousemove --window " + Win() +
        " 400 283");
    EXPECT_TRUE(WaitFor([&] { return LineAlong(Grab(), 300, 300, 400, 283); })) << "no line while dragging";
    EXPECT_TRUE(RedFanStays(Grab())) << "the pivot followed the measuring drag";
    Xdo("mousemove --window " + Win() + " 500 265 mouseup 1 keyup shift");
    EXPECT_TRUE(WaitFor([&] { return Differs(Grab(), measured).empty(); })) << Differs(Grab(), measured) << program->Log();

    // Z: the readout reads "0.0°", the fan's 0 line runs along the reference through
    // the pivot, the note stands in the band.
    Key("z");
    const auto zeroPlace = ReadoutPlace(Shadowed(u"0.0\u00B0", kReadoutSize), 500, 265);
    const std::u16string zeroNote = u"zero: \u22129.9\u00B0";
    const auto notePlace = NotePlace(Shadowed(zeroNote, kNoteSize), 0, 1);
    EXPECT_TRUE(WaitFor([&] { return Grab().Count(320, 300, 760, 301, kRed) == 0; })) << "the fan did not turn";
    const Shot zeroed = Settled();
    const double slope = std::tan(std::atan2(-35.0, 200.0));
    for (int x = 250; x <= 750; x += 50) {
        const int y = int(std::lround(300 + (x - 200) * slope));
        EXPECT_GT(zeroed.Count(x, y - 1, x + 1, y + 2, kRed), 0) << "the 0 line misses column " << x;
    }
    EXPECT_EQ(zeroed.Count(320, 300, 760, 301, kRed), 0) << "a line is left on the 0 deg row";
    EXPECT_TRUE(LineAlong(zeroed, 300, 300, 500, 265)) << "the measuring line went";
    EXPECT_TRUE(TextAt(zeroed, kOnBox, zeroNote, kNoteSize, notePlace));
    // The readout, against the turned fan without the line (C clears only the line).
    Key("c");
    ASSERT_TRUE(WaitFor([&] { return !LineAlong(Grab(), 300, 300, 500, 265); }));
    const Shot turned = Settled();
    EXPECT_TRUE(TextAt(zeroed, kOnBox, u"0.0\u00B0", kReadoutSize, zeroPlace));
    EXPECT_TRUE(TextAt(turned, kOnBox, zeroNote, kNoteSize, notePlace)) << "C cleared the reference";

    // The line again, then Shift+Z: the window as it was before Z.
    Xdo("mousemove --window " + Win() + " 300 300 mousedown 2 mousemove --window " + Win() +
        " 400 283 mousemove --window " + Win() + " 500 265 mouseup 2");
    ASSERT_TRUE(WaitFor([&] { return Differs(Grab(), zeroed).empty(); })) << Differs(Grab(), zeroed);
    Key("shift+z");
    EXPECT_TRUE(WaitFor([&] { return Differs(Grab(), measured).empty(); })) << Differs(Grab(), measured);
    Quit();
}

// ---- freeze --------------------------------------------------------------------------------------

TEST_F(ToolsE2E, FreezeHoldsThePictureWhileTheBallMoves) {
    yTestCameras::Describe(CameraLine("Ball", "/dev/video0", "ball", "", RgbCaps(640, 480)));
    Launch();
    PointAt(400, 450);
    // The picture moves: two grabs in a row differ within a few tries.
    auto movesWithin = [&](int tries) {
        Shot last = Grab();
        for (int i = 0; i < tries; ++i) {
            std::this_thread::sleep_for(60ms);
            Shot now = Grab();
            if (!Differs(now, last).empty()) return i + 1;
            last = now;
        }
        return 0;
    };
    const int moving = movesWithin(50);
    ASSERT_GT(moving, 0) << "the ball does not move\n" << program->Log();

    const Shot before = Grab();
    Key("f");
    const TextImage frozen = Shadowed(u"FROZEN", kNoteSize);
    const Box box = NoteBox(frozen, 0, 1);
    // Over the moving picture the note is found by its own pixels: its box and its
    // text's solid white core.
    auto noteShows = [&](const Shot& s) {
        return s.Count(box.x, box.y, box.x + box.w, box.y + box.h, kBoxColour) > box.w * box.h / 2 &&
               s.Count(box.x, box.y, box.x + box.w, box.y + box.h, kWhite) > 30;
    };
    ASSERT_TRUE(WaitFor([&] { return noteShows(Grab()); })) << "no FROZEN note";
    const Shot held = Settled();
    // Many times the tries the moving picture needed: nothing changes.
    EXPECT_EQ(movesWithin(10 * moving + 20), 0) << "the held picture changed";
    EXPECT_TRUE(Differs(Grab(), held).empty());
    EXPECT_FALSE(Differs(held, before).empty()) << "no note over the held picture";

    // F again: it moves again and the note goes.
    Key("f");
    EXPECT_GT(movesWithin(50), 0) << "the picture did not move on";
    EXPECT_TRUE(WaitFor([&] { return Grab().Count(box.x, box.y, box.x + box.w, box.y + box.h, kBoxColour) < 10; }));
    Quit();
}

// ---- snapshots -----------------------------------------------------------------------------------

// The pixels of a BMP file against a window picture; "" when every pixel is the same.
std::string BitmapDiffers(const std::string& file, const Shot& shot) {
    SDL_Surface* bmp = SDL_LoadBMP(file.c_str());
    if (!bmp) return "cannot load " + file;
    std::string out;
    if (bmp->w != shot.w || bmp->h != shot.h) out = "size " + std::to_string(bmp->w) + "x" + std::to_string(bmp->h);
    SDL_LockSurface(bmp);
    int bad = 0;
    for (int y = 0; y < shot.h && out.empty(); ++y)
        for (int x = 0; x < shot.w; ++x) {
            Uint32 v = 0;
            std::memcpy(&v, static_cast<const uint8_t*>(bmp->pixels) + y * bmp->pitch + x * bmp->format->BytesPerPixel,
                        bmp->format->BytesPerPixel);
            Uint8 r, g, b;
            SDL_GetRGB(v, bmp->format, &r, &g, &b);
            if (Rgb{r, g, b} != shot.At(x, y) && bad++ == 0)
                out = "(" + std::to_string(x) + "," + std::to_string(y) + "): window " + shot.At(x, y).Text() +
                      ", file " + Rgb{r, g, b}.Text();
        }
    SDL_UnlockSurface(bmp);
    SDL_FreeSurface(bmp);
    return out;
}

bool Exists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

// Every snapshot file ("pitchgauge*.bmp") below folder.
std::vector<std::string> Bitmaps(const std::string& folder) {
    std::vector<std::string> found;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind("pitchgauge", 0) == 0 && it->path().extension() == ".bmp") found.push_back(it->path().string());
    }
    return found;
}

TEST_F(ToolsE2E, SnapshotsAreTheWindowWithoutTheirMessage) {
    const std::string shots = folder.Path() + "/shots";
    ASSERT_TRUE(folder.MakeDir("shots"));
    Launch({"XDG_PICTURES_DIR=" + shots});
    ASSERT_TRUE(PictureBecomes(kBlue)) << program->Log();
    PointAt(400, 450);
    RedLines();
    const Shot fan = Settled();
    // A line, its readout and the zero note on the window.
    Xdo("mousemove --window " + Win() + " 300 300 mousedown 2 mousemove --window " + Win() +
        " 500 265 mouseup 2");
    ASSERT_TRUE(TextShows(kOnBox, kDragReadout, kReadoutSize, ReadoutPlace(Shadowed(kDragReadout, kReadoutSize), 500, 265)));
    Key("z");
    const std::u16string zeroNote = u"zero: \u22129.9\u00B0";
    ASSERT_TRUE(TextShows(kOnBox, zeroNote, kNoteSize, NotePlace(Shadowed(zeroNote, kNoteSize), 0, 1)));
    const Shot shown = Settled();

    // The message comes last, the zero note a row up over it.
    Key("s");
    const std::string first = shots + "/pitchgauge0000.bmp";
    const std::u16string saved = u"saved " + Wide(first);
    const auto messagePlace = NotePlace(Shadowed(saved, kNoteSize), 1, 2);
    ASSERT_TRUE(TextShows(kOnBox, saved, kNoteSize, messagePlace)) << "no \"saved\" message\n" << program->Log();
    EXPECT_TRUE(TextAt(Grab(), kOnBox, zeroNote, kNoteSize, NotePlace(Shadowed(zeroNote, kNoteSize), 0, 2)));
    ASSERT_TRUE(Exists(first));
    EXPECT_EQ(BitmapDiffers(first, shown), "");

    // Again while the message shows: the file has none of it.
    Key("s");
    const std::string second = shots + "/pitchgauge0001.bmp";
    ASSERT_TRUE(WaitFor([&] { return Exists(second) && BitmapDiffers(second, shown).empty(); }))
        << BitmapDiffers(second, shown) << "\n" << program->Log();
    EXPECT_TRUE(TextShows(kOnBox, u"saved " + Wide(second), kNoteSize,
                          NotePlace(Shadowed(u"saved " + Wide(second), kNoteSize), 1, 2)));
    // After its three seconds the message goes.
    EXPECT_TRUE(WaitFor([&] { return Differs(Grab(), shown).empty(); })) << Differs(Grab(), shown);
    EXPECT_EQ(Bitmaps(folder.Path()).size(), 2u);
    Quit();
}

TEST_F(ToolsE2E, AFolderThatCannotBeWrittenShowsTheMessageAndWritesNothing) {
    ASSERT_TRUE(folder.Write("plain", "a file, not a folder"));
    const std::string shots = folder.Path() + "/plain/shots";
    Launch({"XDG_PICTURES_DIR=" + shots});
    ASSERT_TRUE(PictureBecomes(kBlue)) << program->Log();
    PointAt(400, 450);
    const Shot shown = Settled();
    Key("s");
    const std::u16string refused = u"cannot save " + Wide(shots + "/pitchgauge0000.bmp");
    EXPECT_TRUE(TextShows(kOnBox, refused, kNoteSize, NotePlace(Shadowed(refused, kNoteSize), 0, 1)))
        << program->Log();
    EXPECT_TRUE(Bitmaps(folder.Path()).empty());
    EXPECT_TRUE(WaitFor([&] { return Differs(Grab(), shown).empty(); })) << "the message stayed";
    EXPECT_FALSE(program->Ended());
    Quit();
}

// ---- the pivot by keys -------------------------------------------------------------------------

TEST_F(ToolsE2E, ArrowsWithShiftMoveThePivotByTenUnlessAButtonIsFocused) {
    yTestCameras::Describe(CameraLine("Blue camera", "/dev/video0", "blue", "", RgbCaps(640, 480)) +
                           CameraLine("Red camera", "/dev/video1", "red", "", RgbCaps(640, 480)));
    Launch();
    ASSERT_TRUE(PictureBecomes(kBlue)) << program->Log();
    PointAt(400, 450);
    Key("shift+Right");
    EXPECT_TRUE(WaitFor([&] { return FanAt(Grab(), 210, 300, kWhite, kBlue); })) << "Shift+Right did not move by 10";
    Key("shift+Down");
    EXPECT_TRUE(WaitFor([&] { return FanAt(Grab(), 210, 310, kWhite, kBlue); })) << "Shift+Down did not move by 10";
    Key("Left");
    EXPECT_TRUE(WaitFor([&] { return FanAt(Grab(), 209, 310, kWhite, kBlue); })) << "Left did not move by 1";

    // On camera 1's button the arrows are the menu's: after them a right click makes the
    // lines black where they were.
    PointAtButton(1);
    Key("shift+Right shift+Up");
    Xdo("click 3");
    EXPECT_TRUE(WaitFor([&] { return FanAt(Grab(), 209, 310, kBlack, kBlue); })) << "the pivot moved";
    Quit();
}

// ---- the panel of keys ---------------------------------------------------------------------------

TEST_F(ToolsE2E, HShowsAndHidesThePanelOfKeys) {
    Launch();
    ASSERT_TRUE(PictureBecomes(kBlue)) << program->Log();
    PointAt(400, 450);
    const Shot plain = Settled();
    Key("h");
    std::vector<std::u16string> lines;
    for (const char* line : kPanel) lines.push_back(Wide(line));
    const int last = gaugetext::kPanelLines - 1;
    ASSERT_TRUE(TextShows(kOnBox, lines[size_t(last)], kNoteSize, PanelLinePlace(lines, 0, last))) << program->Log();
    const Shot panel = Settled();
    for (int i = 0; i < gaugetext::kPanelLines; ++i)
        EXPECT_TRUE(TextAt(panel, kOnBox, lines[size_t(i)], kNoteSize, PanelLinePlace(lines, 0, i))) << kPanel[i];
    Key("h");
    EXPECT_TRUE(WaitFor([&] { return Differs(Grab(), plain).empty(); })) << "H again left " << Differs(Grab(), plain);
    Key("F1");
    EXPECT_TRUE(WaitFor([&] { return Differs(Grab(), panel).empty(); })) << "F1 did not show the same panel";
    Quit();
}

// ---- nothing else ----------------------------------------------------------------------------------

TEST_F(ToolsE2E, InputTheToolsDoNotTakeChangesNothing) {
    const std::string shots = folder.Path() + "/shots";
    ASSERT_TRUE(folder.MakeDir("shots"));
    Launch({"XDG_PICTURES_DIR=" + shots});
    ASSERT_TRUE(PictureBecomes(kBlue)) << program->Log();
    PointAt(400, 450);
    // Three right clicks, whose white lines after black and red mark the moment
    // everything before them was handled. (They also redraw the scale, whose labels
    // take the font style last set: the picture to compare with is one after them.)
    auto cycle = [&] {
        Xdo("click 3");
        ASSERT_TRUE(WaitFor([&] { return FanAt(Grab(), 200, 300, kBlack, kBlue); }));
        Xdo("click 3");
        ASSERT_TRUE(WaitFor([&] { return FanAt(Grab(), 200, 300, kRed, kBlue); }));
        Xdo("click 3");
        ASSERT_TRUE(WaitFor([&] { return FanAt(Grab(), 200, 300, kWhite, kBlue); }));
    };
    cycle();
    const Shot before = Settled();
    // A middle click, the wheel, keys of no tool, the tools' letters with Ctrl or Alt.
    Xdo("mousemove --window " + Win() + " 300 300 click 2 click 4 click 5 mousemove --window " + Win() + " 400 450");
    Key("x Tab F2 1 ctrl+c ctrl+z ctrl+f ctrl+s ctrl+h alt+c alt+z alt+f alt+s alt+h");
    cycle();
    EXPECT_EQ(Differs(Settled(), before), "");
    EXPECT_TRUE(Bitmaps(folder.Path()).empty());
    EXPECT_FALSE(program->Ended());
    Quit();
}
