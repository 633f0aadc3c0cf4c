// The real pitchgauge under its own Xvfb with the test cameras, driven with real X
// input and read back with XGetImage: readable at a glance and never silent. The
// measuring line in its own colour and its readout on a dark box on white, yellow and
// black pictures (the box behind the text, the text's pixels apart from the box's, more
// than one and a half times the labels' height, clear of the line's end, inside the
// window); every pixel of the fan's labels, the help lines and the picture unchanged
// while the panel and three notes show, at the default pivot and near the right edge;
// the panel while the pointer is on the help lines; a notice for every state of the
// picture source, going when the state ends. Texts are compared with the same text
// rendered by the test (yShownText.h).
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

// The capture tests' support code before the X headers, whose None would clash with them.
#include "yCaptureTestSupport.h"
#include "PitchGaugeE2E.h"
#include "yGaugeTexts.h"
#include "yShownText.h"

using namespace e2e;

namespace {

// The ground of every text on a box.
const Shot kOnBox = Filled(kBoxColour);

// Bright as the texts' white core is.
bool Bright(const Rgb& p) { return p.r >= 200 && p.g >= 200 && p.b >= 200; }

// The panel's lines as the tests know them.
std::vector<std::u16string> PanelLines() {
    std::vector<std::u16string> lines;
    for (const char* line : gaugetext::kPanel) lines.push_back(Wide(line));
    return lines;
}

// The rows [first, last] in which test holds for some pixel of [x0, x1) x [y0, y1);
// {-1, -1} when in none.
std::pair<int, int> Rows(const Shot& s, int x0, int y0, int x1, int y1, const std::function<bool(const Rgb&)>& test) {
    std::pair<int, int> rows{-1, -1};
    for (int y = y0; y < y1; ++y)
        if (s.CountIf(x0, y, x1, y + 1, test) > 0) {
            if (rows.first == -1) rows.first = y;
            rows.second = y;
        }
    return rows;
}

// The smallest box holding every pixel of colour c in [x0, x1) x [y0, y1).
Box Bounds(const Shot& s, int x0, int y0, int x1, int y1, const Rgb& c) {
    int left = x1, top = y1, right = x0 - 1, bottom = y0 - 1;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (s.At(x, y) == c) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    return right < left ? Box{} : Box{left, top, right - left + 1, bottom - top + 1};
}

std::string Text(const Box& b) {
    return "(" + std::to_string(b.x) + "," + std::to_string(b.y) + " " + std::to_string(b.w) + "x" +
           std::to_string(b.h) + ")";
}

class ReadableE2E : public PitchGaugeE2E {
protected:
    void Key(const std::string& keys) { Xdo("key --window " + Win() + " " + keys); }
    void Quit() {
        Key("Escape");
        EXPECT_TRUE(EndsWith(0)) << "Escape: expected exit code 0, got " << program->code << "\n" << program->Log();
    }
    // A camera chosen by Return on its button, so that the pivot stays where it is;
    // the pointer then goes back onto the picture.
    void Choose(int n) {
        PointAtButton(n);
        Key("Return");
        PointAt(400, 450);
    }
    // A middle-button drag from (x1, y1) to (x2, y2).
    void Measure(int x1, int y1, int x2, int y2) {
        Xdo("mousemove --window " + Win() + " " + std::to_string(x1) + " " + std::to_string(y1) +
            " mousedown 2 mousemove --window " + Win() + " " + std::to_string((x1 + x2) / 2) + " " +
            std::to_string((y1 + y2) / 2) + " mousemove --window " + Win() + " " + std::to_string(x2) + " " +
            std::to_string(y2) + " mouseup 2");
    }
    // Whether text stands exactly at place on its box.
    ::testing::AssertionResult TextAt(const Shot& shot, const std::u16string& text, int size, Place place) {
        const TextImage t = Shadowed(text, size);
        const Placing p = BestPlace(shot, kOnBox, t, place.first, place.second);
        if (p.mismatches == 0 && p.x == place.first && p.y == place.second) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "expected the text at (" << place.first << "," << place.second
                                             << "), best at (" << p.x << "," << p.y << ") with " << p.mismatches
                                             << " pixels off";
    }
    bool TextShows(const std::u16string& text, int size, Place place) {
        const TextImage t = Shadowed(text, size);
        return WaitFor([&] { return Mismatches(Grab(), kOnBox, t, place.first, place.second) == 0; });
    }
    // Waits until two grabs in a row are the same and returns the last.
    Shot Settled() {
        Shot last = Grab();
        WaitFor([&] {
            std::this_thread::sleep_for(60ms);
            Shot now = Grab();
            const bool same = Differences(now, last, {}) == 0;
            last = now;
            return same;
        });
        return last;
    }
    // Pixels in which a and b differ outside every one of boxes.
    static int Differences(const Shot& a, const Shot& b, const std::vector<Box>& boxes) {
        if (a.w != b.w || a.h != b.h) return -1;
        int n = 0;
        for (int y = 0; y < a.h; ++y)
            for (int x = 0; x < a.w; ++x) {
                if (a.At(x, y) == b.At(x, y)) continue;
                bool inBox = false;
                for (const Box& box : boxes) inBox = inBox || box.Holds(x, y);
                n += !inBox;
            }
        return n;
    }
    // Whether the band's one note stands: its box, with text on it, at the bottom left.
    bool BandShows(const Shot& s) {
        const Box b = NoteBox(Shadowed(u"X", kNoteSize), 0, 1);
        return s.Count(b.x, b.y, b.x + 20, b.y + b.h, kBoxColour) > 20;
    }
    // The notice as its text on its box, the band's one note.
    bool NoticeShows(const std::u16string& text) {
        return TextShows(text, kNoteSize, NotePlace(Shadowed(text, kNoteSize), 0, 1));
    }
    bool NoticeGoes() {
        return WaitFor([&] { return !BandShows(Grab()); });
    }
    // GStreamer's message of the first error the program logged, without its full stop.
    std::string FirstError() {
        const std::string log = program->Log();
        const std::string mark = "CVideoCapture:Bus, error from ";
        const size_t at = log.find(mark);
        if (at == std::string::npos) return "";
        const size_t from = log.find(": ", at + mark.size());
        const size_t to = log.find(" (", from);
        if (from == std::string::npos || to == std::string::npos) return "";
        std::string message = log.substr(from + 2, to - from - 2);
        while (!message.empty() && message.back() == '.') message.pop_back();
        return message;
    }
};

}  // namespace

// ---- the measuring line and its readout ---------------------------------------------------------

// On a white, a yellow and a black picture: the line two pixels wide in its own colour
// between rows of its outline, square marks at its ends; the readout's text on a box of
// its own, opaque, that holds nothing but the box and the text, the text's white far
// from the box's dark; the text's glyphs at least one and a half times as high as the
// labels'; four free pixels at least between the end's mark and the box; and at the
// window's edge the box inside the window, over the end, clear of it.
TEST_F(ReadableE2E, TheReadoutIsLegibleOnWhiteYellowAndBlackPictures) {
    struct Colour {
        const char* name;
        Rgb rgb;
    };
    const Colour colours[] = {{"white", {255, 255, 255}}, {"yellow", {255, 255, 0}}, {"black", {0, 0, 0}}};
    std::string cameras;
    for (int i = 0; i < 3; ++i) {
        const Colour& c = colours[i];
        const std::string file = folder.File(std::string(c.name) + ".ppm");
        const yTestPicture picture = yTestPicture::Paint(640, 480, [&](int, int, uint8_t* rgb) {
            rgb[0] = uint8_t(c.rgb.r);
            rgb[1] = uint8_t(c.rgb.g);
            rgb[2] = uint8_t(c.rgb.b);
        });
        ASSERT_TRUE(picture.WritePpm(file));
        cameras += CameraLine(std::string(c.name) + " picture", "/dev/video" + std::to_string(i), "black",
                              "image=" + file, RgbCaps(640, 480));
    }
    yTestCameras::Describe(cameras);
    Launch();
    const std::u16string readout = u"\u22129.9\u00B0";
    const TextImage t = Shadowed(readout, kReadoutSize);
    ASSERT_GT(t.w, 40);

    for (int i = 0; i < 3; ++i) {
        const Colour& c = colours[i];
        SCOPED_TRACE(c.name);
        if (i > 0) Choose(i);
        ASSERT_TRUE(PictureBecomes(c.rgb)) << program->Log();
        Measure(300, 300, 500, 265);
        ASSERT_TRUE(TextShows(readout, kReadoutSize, ReadoutPlace(t, 500, 265))) << program->Log();
        const Shot s = Grab();

        // The line: in every column between its marks two pixels of its colour one over
        // the other, its outline right above and below them; its colour none of the fan's.
        for (const Rgb& fan : {kWhite, kBlack, kRed}) EXPECT_NE(kMeasureColour, fan);
        int columns = 0;
        for (int x = 305; x <= 495; x += 5) {
            const int y = int(std::lround(300 - 35.0 * (x - 300) / 200.0));
            int top = y - 4;
            while (top < y + 4 && s.At(x, top) != kMeasureColour) ++top;
            columns += s.Count(x, y - 4, x + 1, y + 5, kMeasureColour) == 2 && s.At(x, top + 1) == kMeasureColour &&
                       s.At(x, top - 1) == kMeasureOutline && s.At(x, top + 2) == kMeasureOutline;
        }
        EXPECT_EQ(columns, 39) << "columns of the line without two pixels of its colour between its outline";
        // The marks: 5 x 5 of the colour about each end, a ring of outline round them.
        for (const Place& e : {Place{300, 300}, Place{500, 265}}) {
            EXPECT_EQ(s.Count(e.first - 2, e.second - 2, e.first + 3, e.second + 3, kMeasureColour), 25);
            EXPECT_EQ(s.Count(e.first - 3, e.second - 3, e.first + 4, e.second + 4, kMeasureOutline), 24);
        }

        // The box: every pixel of it the box's colour but where the text stands, and the
        // text exactly as rendered over that colour.
        const Box box = ReadoutBox(t, 500, 265);
        const Place at = ReadoutPlace(t, 500, 265);
        int stray = 0;
        for (int y = box.y; y < box.y + box.h; ++y)
            for (int x = box.x; x < box.x + box.w; ++x) {
                const bool text = x >= at.first && x < at.first + t.w && y >= at.second && y < at.second + t.h;
                stray += !text && s.At(x, y) != kBoxColour;
            }
        EXPECT_EQ(stray, 0) << "pixels of the picture or the fan in the box " << Text(box);
        EXPECT_TRUE(TextAt(s, readout, kReadoutSize, at));
        EXPECT_EQ(Bounds(s, box.x - 2, box.y - 2, box.x + box.w + 2, box.y + box.h + 2, kBoxColour).x, box.x);
        // Its text's white stands apart from the box's dark, in every channel.
        const int white = s.CountIf(at.first, at.second, at.first + t.w, at.second + t.h, [](const Rgb& p) {
            return Bright(p) && p.r - kBoxColour.r > 150 && p.g - kBoxColour.g > 150 && p.b - kBoxColour.b > 150;
        });
        EXPECT_GT(white, 80) << "too few pixels of the text stand out from its box";
        // Clear of the end: between the end's mark (up to column 503) and the box, four
        // columns at least that are neither.
        int free = 0;
        for (int x = 504; x < 540 && s.At(x, 265) != kBoxColour; ++x) free += s.At(x, 265) != kMeasureOutline;
        EXPECT_GE(free, 4);
        EXPECT_EQ(box.x - 503 - 1, free) << "the row between the mark and the box";

        // On the black picture the labels show: the readout's glyphs stand at least one
        // and a half times as high as the -10 label's (at (771, 192), right of every line).
        if (c.rgb == kBlack) {
            const auto label = Rows(s, 771, 192, 800, 211, Bright);
            const auto text = Rows(s, at.first, at.second, at.first + t.w, at.second + t.h, Bright);
            ASSERT_NE(label.first, -1) << "no -10 label";
            ASSERT_NE(text.first, -1);
            const int labelHeight = label.second - label.first + 1, textHeight = text.second - text.first + 1;
            EXPECT_GE(2 * textHeight, 3 * labelHeight) << "readout " << textHeight << " rows, label " << labelHeight;
        }
        Key("c");
        ASSERT_TRUE(WaitFor([&] { return Grab().Count(box.x, box.y, box.x + box.w, box.y + box.h, kBoxColour) == 0; }));
    }

    // At the window's right edge the box goes over the end, inside the window, clear of
    // the end's mark; its text on it as ever. (On the white picture, where nothing else
    // has the box's colour.)
    Choose(0);
    ASSERT_TRUE(PictureBecomes(kWhite));
    const std::u16string edge = u"\u22125.7\u00B0";
    const TextImage e = Shadowed(edge, kReadoutSize);
    Measure(600, 400, 799, 380);
    ASSERT_TRUE(WaitFor([&] { return Grab().Count(650, 300, 800, 400, kBoxColour) > 500; })) << "no readout box";
    const Shot s = Settled();
    const Box box = Bounds(s, 600, 250, 800, 450, kBoxColour);
    EXPECT_EQ(box.x + box.w, 800) << Text(box);
    EXPECT_LT(box.y + box.h - 1, 380 - 3 - 4) << Text(box) << ": not clear of the end's mark";
    EXPECT_EQ(box.w, e.w + 10) << Text(box);
    EXPECT_EQ(box.h, e.h + 4) << Text(box);
    EXPECT_TRUE(TextAt(s, edge, kReadoutSize, {box.x + 5, box.y + 2}));
    Quit();
}

// ---- the labels stay free ---------------------------------------------------------------------

// The panel of keys and three notes (the zero of a level line, which turns no line,
// FROZEN, and the notice of a camera that gives no picture) stand at the bottom left on
// their boxes: every other pixel of the window, the fan's labels, the help lines, the
// menu and the picture among them, is as it was without them, with the pivot where it
// starts and with the pivot near the right edge.
TEST_F(ReadableE2E, ThePanelAndThreeNotesLeaveEveryLabelAsItWas) {
    const std::string stall = folder.File("stall");
    yTestCameras::Describe(CameraLine("Stalls", "/dev/video0", "blue", "stall-while=" + stall, RgbCaps(640, 480)));
    Launch();
    ASSERT_TRUE(PictureBecomes(kBlue)) << program->Log();
    const std::vector<std::u16string> notes = {u"zero: 0.0\u00B0", u"FROZEN", u"no picture from Stalls"};
    const std::vector<std::u16string> lines = PanelLines();

    struct Pivot {
        const char* name;
        int x, y;
    };
    for (const Pivot& p : {Pivot{"the pivot where it starts", 200, 300}, Pivot{"the pivot near the right edge", 780, 400}}) {
        SCOPED_TRACE(p.name);
        if (p.x != 200) Xdo("mousemove --window " + Win() + " " + std::to_string(p.x) + " " + std::to_string(p.y) + " click 1");
        PointAt(400, 450);
        // Three right clicks bring the lines back to white through a redraw of the scale,
        // whose labels take the font style that the menu's texts left: the scale as it
        // is drawn from now on.
        Xdo("click 3");
        ASSERT_TRUE(WaitFor([&] { return Grab().At(650, p.x > 700 ? 200 : 300) != kWhite || p.x > 700; }));
        Xdo("click 3 click 3");
        ASSERT_TRUE(WaitFor([&] { return FanAt(Grab(), p.x, p.y, kWhite, kBlue) || p.x > 700; }));
        const Shot plain = Settled();
        // The labels: the fan's white right of its lines' ends (x 771 and on).
        const int labelPixels = plain.CountIf(771, 0, 800, 600, Bright);
        EXPECT_GT(labelPixels, p.x > 700 ? 20 : 200) << "no labels to look at";

        // The zero of a level line (C then takes the line), FROZEN, the camera stalled.
        Measure(300, 500, 500, 500);
        Key("z");
        Key("c");
        Key("f");
        ASSERT_TRUE(folder.Write("stall", ""));
        Key("h");
        std::vector<Box> boxes;
        for (int i = 0; i < 3; ++i) {
            const TextImage t = Shadowed(notes[size_t(i)], kNoteSize);
            ASSERT_TRUE(TextShows(notes[size_t(i)], kNoteSize, NotePlace(t, i, 3))) << i << "\n" << program->Log();
            boxes.push_back(NoteBox(t, i, 3));
        }
        boxes.push_back(PanelBox(lines, 3));
        const Shot shown = Settled();
        for (int i = 0; i < int(lines.size()); ++i)
            EXPECT_TRUE(TextAt(shown, lines[size_t(i)], kNoteSize, PanelLinePlace(lines, 3, i))) << i;
        for (const Box& b : boxes) EXPECT_LT(b.x + b.w, 700) << Text(b) << " reaches towards the labels";
        EXPECT_EQ(Differences(shown, plain, boxes), 0) << "pixels outside the panel and the notes changed";
        EXPECT_EQ(shown.CountIf(771, 0, 800, 600, Bright), labelPixels);

        // All of it goes again: the window is as it was.
        Key("h");
        Key("f");
        Key("shift+z");
        std::remove(stall.c_str());
        EXPECT_TRUE(WaitFor([&] { return Differences(Grab(), plain, {}) == 0; })) << "the window did not come back";
    }
    Quit();
}

// ---- the panel from the help lines ----------------------------------------------------------------

// The pointer on the three help lines shows the panel, the lines themselves as they
// were; off them the panel goes.
TEST_F(ReadableE2E, PointingAtTheHelpLinesShowsThePanelWhileThePointerStays) {
    Launch();
    ASSERT_TRUE(PictureBecomes(kBlue)) << program->Log();
    PointAt(400, 450);
    const Shot plain = Settled();
    const std::vector<std::u16string> lines = PanelLines();
    const int last = int(lines.size()) - 1;
    for (const Place& on : {Place{730, 10}, Place{700, 47}}) {
        PointAt(on.first, on.second);
        ASSERT_TRUE(TextShows(lines[size_t(last)], kNoteSize, PanelLinePlace(lines, 0, last))) << program->Log();
        const Shot shown = Settled();
        for (int i = 0; i < int(lines.size()); ++i)
            EXPECT_TRUE(TextAt(shown, lines[size_t(i)], kNoteSize, PanelLinePlace(lines, 0, i))) << i;
        EXPECT_EQ(Differences(shown, plain, {PanelBox(lines, 0)}), 0) << "the help lines or the fan changed";
        PointAt(400, 450);
        EXPECT_TRUE(WaitFor([&] { return Differences(Grab(), plain, {}) == 0; })) << "the panel stayed";
    }
    Quit();
}

// ---- notices --------------------------------------------------------------------------------------

// Each state of the picture source with its notice in the band, standing while the
// state lasts, and what ends the state: another camera chosen, frames coming again, a
// file put in place and played.
TEST_F(ReadableE2E, ANoticeStandsForEachStateOfThePictureAndGoesWithIt) {
    const std::string stall = folder.File("stall");
    const std::string blue = CameraLine("Blue camera", "/dev/video0", "blue", "", RgbCaps(640, 480));
    const std::string green = CameraLine("Green camera", "/dev/video1", "green", "", RgbCaps(640, 480));
    auto fileRed = [](const Rgb& p) { return p.r >= 220 && p.g <= 40 && p.b <= 40; };
    struct Case {
        const char* name;
        std::string cameras;
        bool file;                                  // "avi" on
        std::function<bool()> before;               // before the launch
        std::function<void()> begin;                // once running: the state begins
        std::function<std::u16string()> notice;     // what the notice says
        std::function<bool()> during;               // the picture while it stands
        std::function<void()> end;                  // the state ends
        std::function<bool()> after;                // the picture then
    };
    const std::vector<Case> cases = {
        {"a busy camera", CameraLine("Busy", "/dev/video0", "red", "fail-start", RgbCaps(640, 480)) + green, false,
         [] { return true; }, [] {}, [] { return std::u16string(u"camera busy: Busy"); },
         [&] { return Picture() == kBlack; }, [&] { Choose(1); }, [&] { return Picture() == kGreen; }},
        {"a camera that cannot deliver its format",
         CameraLine("Cannot deliver", "/dev/video0", "red", "refuse=640", RgbCaps(640, 480)) + green, false,
         [] { return true; }, [] {}, [&] { return u"cannot start Cannot deliver: " + Wide(FirstError()); },
         [&] { return Picture() == kBlack; }, [&] { Choose(1); }, [&] { return Picture() == kGreen; }},
        {"a camera that stopped", CameraLine("Unplugged", "/dev/video0", "blue", "error-after=30", RgbCaps(640, 480)) + green,
         false, [] { return true; }, [] {}, [] { return std::u16string(u"camera stopped: Unplugged"); },
         [&] { return Picture() == kBlue; }, [&] { Choose(1); }, [&] { return Picture() == kGreen; }},
        {"a camera that gives no picture", CameraLine("Stalls", "/dev/video0", "blue", "stall-while=" + stall, RgbCaps(640, 480)),
         false, [] { return true; }, [&] { ASSERT_TRUE(PictureBecomes(kBlue)); ASSERT_TRUE(folder.Write("stall", "")); },
         [] { return std::u16string(u"no picture from Stalls"); }, [&] { return Picture() == kBlue; },
         [&] { std::remove(stall.c_str()); }, [&] { return Picture() == kBlue; }},
        {"a missing file", blue + green, true, [] { return true; }, [] {},
         [] { return std::u16string(u"cannot play 8.avi: No such file or directory"); },
         [&] { return Picture() == kBlack; },
         [&] {
             ASSERT_TRUE(MakeVideo(folder.File("8.avi"), 250, "red", 160, 120, 25));
             Choose(1);
         },
         [&] { return fileRed(Picture()); }},
        {"a file that is a folder", blue + green, true, [&] { return folder.MakeDir("8.avi"); }, [] {},
         [] { return std::u16string(u"cannot play 8.avi: not a regular file"); }, [&] { return Picture() == kBlack; },
         [&] {
             std::error_code ec;
             std::filesystem::remove_all(folder.File("8.avi"), ec);
             ASSERT_TRUE(MakeVideo(folder.File("8.avi"), 250, "red", 160, 120, 25));
             Choose(1);
         },
         [&] { return fileRed(Picture()); }},
        {"a file that cannot be played", blue + green, true,
         [&] { return folder.Write("8.avi", std::string(4096, 'x')); }, [] {},
         [&] { return u"cannot play 8.avi: " + Wide(FirstError()); }, [&] { return Picture() == kBlack; },
         [&] {
             ASSERT_TRUE(MakeVideo(folder.File("8.avi"), 250, "red", 160, 120, 25));
             Choose(1);
         },
         [&] { return fileRed(Picture()); }},
        {"a file that ended", blue + green, true,
         [&] { return MakeVideo(folder.File("8.avi"), 75, "red", 160, 120, 25); }, [] {},
         [] { return std::u16string(u"video ended: 8.avi"); }, [&] { return fileRed(Picture()); },
         [&] { Choose(1); }, [&] { return fileRed(Picture()); }},
    };
    bool fileOn = false;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        if (k.file != fileOn) EditSettings(fileOn ? "avi = TRUE" : "avi = false", fileOn ? "avi = false" : "avi = TRUE");
        fileOn = k.file;
        std::error_code ec;
        std::filesystem::remove_all(folder.File("8.avi"), ec);
        yTestCameras::Describe(k.cameras);
        ASSERT_TRUE(k.before());
        Launch();
        PointAt(400, 450);
        k.begin();
        // Its reason may come from the log once the state began.
        ASSERT_TRUE(WaitFor([&] { return BandShows(Grab()); })) << "no notice\n" << program->Log();
        const std::u16string notice = k.notice();
        EXPECT_TRUE(NoticeShows(notice)) << program->Log();
        EXPECT_TRUE(WaitFor(k.during)) << "the picture with the notice is " << Picture().Text();
        k.end();
        EXPECT_TRUE(NoticeGoes()) << "the notice stayed\n" << program->Log();
        EXPECT_TRUE(WaitFor(k.after)) << "the picture after is " << Picture().Text();
        Quit();
    }
}
