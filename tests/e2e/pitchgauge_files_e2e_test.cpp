// The real pitchgauge under its own Xvfb given a video file on its command line, driven
// with real X input and read back with XGetImage. The files are made here and show
// their frame numbers, so each check reads which frame the window shows: the file plays
// in place of the camera, F pauses it and plays on from the same frame, "." and ","
// show the next and the previous frame, Page Down lands 125 frames on at 25 frames a
// second, Home shows frame 0, the end keeps the last frame; the note of the paused
// position and the panel with the file's keys; arguments that cannot play leave the
// program running with the cameras to choose.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <random>
#include <string>
#include <thread>
#include <vector>

// The capture tests' helpers before the X headers, whose None would clash with them.
#include "yCaptureTestSupport.h"
#include "PitchGaugeE2E.h"
#include "yGaugeTexts.h"
#include "yShownText.h"

using namespace e2e;

namespace {

// The ground of the notes and the panel's lines: their dark box.
const Shot kOnBox = Filled(kBoxColour);

// The note of a paused file at frame of frames, 25 frames a second.
std::u16string PausedNote(int frame, int frames) {
    const int cs = frame * 4;  // hundredths: 40 ms a frame
    char text[80];
    std::snprintf(text, sizeof text, "paused: frame %d of %d, %02d:%02d.%02d", frame, frames, cs / 6000,
                  cs / 100 % 60, cs % 100);
    return Wide(text);
}

class FilesE2E : public PitchGaugeE2E {
protected:
    // A numbered video file (Motion JPEG in AVI, 320 x 240) in the program's folder.
    void MakeFile(const std::string& name, int frames, int fps = 25) {
        ASSERT_TRUE(yNumberedVideo::Make(folder.Path() + "/" + name, yNumberedVideo::Encodings()[0], frames, fps));
    }
    // The frame number the window shows (its picture stretched over 800 x 600); -1 when
    // none can be read.
    static int FrameOf(const Shot& s) {
        return yNumberedVideo::Read(s.w, s.h, [&](int x, int y) { return s.At(x, y).g > 128; });
    }
    int Showing() { return FrameOf(Grab()); }
    bool Shows(int frame) {
        return WaitFor([&] { return Showing() == frame; });
    }
    // The frame shown once two grabs a little apart agree; -1 when it never settles.
    int Settled() {
        int last = Showing(), now = -1;
        const bool steady = WaitFor([&] {
            std::this_thread::sleep_for(120ms);
            now = Showing();
            const bool same = now == last && now >= 0;
            last = now;
            return same;
        });
        return steady ? now : -1;
    }
    // Whether text stands in s as the only note of the notes band, on its box.
    static bool NoteAt(const Shot& s, const std::u16string& text) {
        const TextImage t = Shadowed(text, kNoteSize);
        const Place place = NotePlace(t, 0, 1);
        return Mismatches(s, kOnBox, t, place.first, place.second) == 0;
    }
    bool NoteShows(const std::u16string& text) {
        return WaitFor([&] { return NoteAt(Grab(), text); });
    }
    // Paused on a frame that shows with its note; the frame.
    int PausedFrame(int frames) {
        const int frame = Settled();
        EXPECT_GE(frame, 0) << "no steady frame\n" << program->Log();
        EXPECT_TRUE(NoteShows(PausedNote(frame, frames))) << "no note for frame " << frame;
        return frame;
    }
    void Key(const std::string& keys) { Xdo("key --window " + Win() + " " + keys); }
    void Quit() {
        Key("Escape");
        EXPECT_TRUE(EndsWith(0)) << "Escape: expected exit code 0, got " << program->code << "\n" << program->Log();
    }
};

}  // namespace

// ---- the file plays ---------------------------------------------------------------------------

TEST_F(FilesE2E, TheCommandLinePlaysTheFileInPlaceOfTheCamera) {
    MakeFile("take 1.avi", 250);
    Launch({}, {"take 1.avi"});
    PointAt(400, 450);
    // The file's frames, one after another, stretched over the window.
    const int first = WaitFor([&] { return Showing() >= 0; }) ? Showing() : -1;
    ASSERT_GE(first, 0) << "no frame of the file\n" << program->Log();
    EXPECT_TRUE(WaitFor([&] { return Showing() > first + 5; })) << "the file does not play";
    const Shot s = Grab();
    EXPECT_EQ(s.Count(0, 0, 800, 600, kBlue), 0) << "the camera's picture shows";
    EXPECT_TRUE(FanAt(s, 200, 300, kWhite, s.At(400, 100)));
    // The camera is listed, not in use.
    EXPECT_EQ(s.At(5, 30), kButtonBorder) << "the camera is not listed";
    EXPECT_EQ(TextOf(s, 0).selected, 0) << "the camera is in use";
    EXPECT_GT(TextOf(s, 0).normal, 20);
    // Chosen, it plays in place of the file.
    ClickButton(0);
    EXPECT_TRUE(PictureBecomes(kBlue)) << program->Log();
    Quit();
}

TEST_F(FilesE2E, FPausesTheFileAndPlaysItOnFromTheSameFrame) {
    MakeFile("take.avi", 500);
    Launch({}, {"take.avi"});
    PointAt(400, 450);
    ASSERT_TRUE(WaitFor([&] { return Showing() >= 10; })) << program->Log();
    Key("f");
    const int stopped = PausedFrame(500);
    // Three seconds, 75 frames had it played on behind the picture: nothing moves.
    std::this_thread::sleep_for(3s);
    EXPECT_EQ(Showing(), stopped);
    EXPECT_TRUE(NoteAt(Grab(), PausedNote(stopped, 500)));
    // On again: the frames go on from where it stood, and the note goes.
    Key("f");
    int next = stopped;
    ASSERT_TRUE(WaitFor([&] { return (next = Showing()) >= 0 && next != stopped; })) << "it does not play on";
    EXPECT_GT(next, stopped);
    EXPECT_LE(next, stopped + 15) << "it went on from frame " << next << ", not from " << stopped;
    const Box note = NoteBox(Shadowed(PausedNote(stopped, 500), kNoteSize), 0, 1);
    EXPECT_TRUE(WaitFor([&] { return Grab().Count(note.x, note.y, note.x + note.w, note.y + note.h, kBoxColour) == 0; }))
        << "the note stayed";
    Quit();
}

TEST_F(FilesE2E, StepsAndSeeksShowTheirFramesWithTheNote) {
    MakeFile("take.avi", 400);
    Launch({}, {"take.avi"});
    PointAt(400, 450);
    ASSERT_TRUE(WaitFor([&] { return Showing() >= 10; })) << program->Log();
    Key("f");
    const int stopped = PausedFrame(400);
    struct Step {
        const char* name;
        const char* keys;
        int frame;
    };
    const Step steps[] = {
        {"period: the next frame", "period", stopped + 1},
        {"comma: the previous frame", "comma", stopped},
        {"Home: frame 0", "Home", 0},
        {"comma at frame 0 stays there", "comma", 0},
        {"Page Down: 5 s, 125 frames on", "Next", 125},
        {"Page Down again", "Next", 250},
        {"Page Up: 125 frames back", "Prior", 125},
        {"three commas in a row", "comma comma comma", 122},
        {"Page Down past the end: the last frame", "Next Next Next", 399},
        {"period at the last frame stays there", "period", 399},
    };
    for (const Step& k : steps) {
        SCOPED_TRACE(k.name);
        Key(k.keys);
        EXPECT_TRUE(Shows(k.frame)) << "shows " << Showing() << "\n" << program->Log();
        EXPECT_TRUE(NoteShows(PausedNote(k.frame, 400)));
    }
    // Steady there: the file stays paused through it all.
    EXPECT_EQ(Settled(), 399);
    Quit();
}

TEST_F(FilesE2E, TheEndKeepsTheLastFrameAndHomePlaysOnFromTheFirst) {
    MakeFile("take.avi", 50);
    Launch({}, {"take.avi"});
    PointAt(400, 450);
    ASSERT_TRUE(Shows(49)) << "the file does not reach its last frame\n" << program->Log();
    ASSERT_TRUE(WaitFor([&] { return program->Log().find("CVideoCapture:Bus, end of stream") != std::string::npos; }));
    EXPECT_EQ(Settled(), 49) << "the last picture does not stay";
    EXPECT_FALSE(program->Ended());
    // A step back from the end pauses on the frame before.
    Key("comma");
    EXPECT_TRUE(Shows(48));
    EXPECT_TRUE(NoteShows(PausedNote(48, 50)));
    // Home plays on from frame 0 once playing: F plays, it ends again, Home starts over.
    Key("f");
    EXPECT_TRUE(Shows(49));
    Key("Home");
    int low = 1000;
    EXPECT_TRUE(WaitFor([&] {
        const int f = Showing();
        if (f >= 0 && f < low) low = f;
        return low < 10 && f > low;
    })) << "Home did not play on from the first frame (lowest " << low << ")";
    EXPECT_TRUE(Shows(49));
    Quit();
}

TEST_F(FilesE2E, ThePanelListsTheFilesKeys) {
    MakeFile("take.avi", 250);
    Launch({}, {"take.avi"});
    PointAt(400, 450);
    ASSERT_TRUE(WaitFor([&] { return Showing() >= 0; })) << program->Log();
    Key("f");
    const int stopped = PausedFrame(250);
    Key("h");
    // Its box above the note's, every line of the file's panel on it.
    std::vector<std::u16string> lines;
    for (int i = 0; i < gaugetext::kFilePanelLines; ++i) lines.push_back(Wide(gaugetext::kFilePanel[i]));
    auto lineAt = [&](const Shot& s, int i) {
        const TextImage t = Shadowed(lines[size_t(i)], kNoteSize);
        const Place place = PanelLinePlace(lines, 1, i);
        return Mismatches(s, kOnBox, t, place.first, place.second) == 0;
    };
    ASSERT_TRUE(WaitFor([&] { return lineAt(Grab(), gaugetext::kFilePanelLines - 1); })) << program->Log();
    const Shot s = Grab();
    for (int i = 0; i < gaugetext::kFilePanelLines; ++i) EXPECT_TRUE(lineAt(s, i)) << gaugetext::kFilePanel[i];
    EXPECT_TRUE(NoteAt(s, PausedNote(stopped, 250)));
    Quit();
}

// ---- arguments that cannot play ----------------------------------------------------------------

TEST_F(FilesE2E, ArgumentsThatCannotPlayLeaveTheProgramRunningWithTheCameras) {
    ASSERT_TRUE(folder.Write("empty.avi", ""));
    std::string noise(30000, '\0');
    std::mt19937 gen(5);
    for (char& ch : noise) ch = char(gen());
    ASSERT_TRUE(folder.Write("noise.mp4", noise));
    ASSERT_EQ(mkfifo((folder.Path() + "/pipe.avi").c_str(), 0600), 0);
    MakeFile("take.avi", 50);
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        const char* logged;
    };
    const Case cases[] = {
        {"a missing file", {"nothing.avi"}, "CVideoCapture:BuildGraph, cannot open the video file nothing.avi!"},
        {"an empty file", {"empty.avi"}, "CVideoCapture:Bus, error from"},
        {"random bytes", {"noise.mp4"}, "CVideoCapture:Bus, error from"},
        {"a FIFO", {"pipe.avi"}, "CVideoCapture:BuildGraph, 'pipe.avi' is not a regular file!"},
        {"two files", {"take.avi", "take.avi"}, "CGaugeApp:Init, 2 arguments given, one video file at most"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Launch({}, k.arguments);
        PointAt(400, 450);
        EXPECT_TRUE(WaitFor([&] { return program->Log().find(k.logged) != std::string::npos; })) << program->Log();
        // Black under the fan, the camera listed and not in use.
        const Shot s = Grab();
        EXPECT_EQ(s.At(400, 100), kBlack);
        EXPECT_EQ(s.At(400, 550), kBlack);
        EXPECT_EQ(s.At(5, 30), kButtonBorder) << "the camera is not listed";
        EXPECT_EQ(TextOf(s, 0).selected, 0);
        // The keys of a file do nothing; the program takes input and chooses the camera.
        Key("f period comma Next Prior Home");
        ClickButton(0);
        EXPECT_TRUE(PictureBecomes(kBlue)) << program->Log();
        EXPECT_FALSE(program->Ended());
        Quit();
    }
}
