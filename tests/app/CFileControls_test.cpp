// What the gauge makes of the command line, and the note of a paused video file's
// position as the user reads it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/CFileControls.h"
#include "app/CGaugeApp.h"
#include "capture/CVideoCapture.h"
#include "yTestLog.h"
#include "yTestUtf8.h"

namespace {

// Position times are in nanoseconds, so 4920 * kMs is 4.92 s and reads 00:04.92. The 64-bit type
// matters: the hour case multiplies up to 3.7 * 10^12, far beyond 32 bits.
constexpr int64_t kMs = 1000000;  // ns

// The buffer is filled with '#' instead of zeros, so the end of the text read back has to come
// from FormatPosition itself. The capacity counts the terminator: with 14, the 13 characters of
// "paused: frame" remain.
std::string Note(const CFilePlayer::Position& p, size_t capacity = CFileControls::kNoteCapacity) {
    std::vector<char16_t> out(capacity + 1, u'#');
    CFileControls::FormatPosition(p, out.data(), capacity);
    return yTestUtf8(std::u16string(out.data()));
}

// The cases use frame -1 for a frame number not known and frames 0 for a length not known; the
// note then leaves out that part.
CFilePlayer::Position At(bool shown, int64_t frame, int64_t frames, int64_t time) {
    CFilePlayer::Position p;
    p.shown = shown;
    p.frame = frame;
    p.frames = frames;
    p.time = time;
    return p;
}

}  // namespace

TEST(FileControls, TheNoteTellsTheFrameTheFramesAndTheTime) {
    struct Case {
        const char* name;
        CFilePlayer::Position position;
        const char* note;
    };
    // Worked through: 66733333 ns is 66.7 ms, which holds 6 whole hundredths, hence 00:00.06 where
    // rounding would give .07; 3723 s is 1 h, 2 min and 3 s.
    const Case cases[] = {
        {"the frame of how many, at its time", At(true, 123, 1000, 4920 * kMs), "paused: frame 123 of 1000, 00:04.92"},
        {"the first frame", At(true, 0, 250, 0), "paused: frame 0 of 250, 00:00.00"},
        {"hundredths cut, not rounded: frame 2 at 29.97 a second", At(true, 2, 30, 66733333),
         "paused: frame 2 of 30, 00:00.06"},
        {"minutes", At(true, 1501, 3000, (60 + 0) * 1000 * kMs + 40 * kMs), "paused: frame 1501 of 3000, 01:00.04"},
        {"hours in front from the first hour on", At(true, 93076, 100000, int64_t(3723) * 1000 * kMs + 40 * kMs),
         "paused: frame 93076 of 100000, 1:02:03.04"},
        {"the file's length not known", At(true, 7, 0, 280 * kMs), "paused: frame 7, 00:00.28"},
        {"the frame rate not known: the time alone", At(true, -1, 0, 1234 * kMs), "paused: 00:01.23"},
        {"no frame shown yet", At(false, -1, 0, -1), "paused"},
    };
    for (const Case& c : cases) EXPECT_EQ(Note(c.position), c.note) << c.name;
    // A note longer than the room for it is cut and still ends.
    EXPECT_EQ(Note(At(true, 123, 1000, 4920 * kMs), 14), "paused: frame");
}

TEST(FileControls, TheCommandLineNamesOneFileAtMost) {
    using Kind = CVideoCapture::Start::Kind;
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        Kind kind;
        std::string file;
        bool logged;
    };
    const Case cases[] = {
        {"none: the settings' choice", {}, Kind::kSettings, "", false},
        {"one: that file, as given", {"takes/rotor 3.mp4"}, Kind::kFile, "takes/rotor 3.mp4", false},
        {"a word that looks like a switch is a file name too", {"--help"}, Kind::kFile, "--help", false},
        {"two: nothing plays", {"a.avi", "b.avi"}, Kind::kNothing, "", true},
    };
    for (const Case& c : cases) {
        // Declared inside the loop, so that each case has a log object of its own.
        yTestLog log;
        const CVideoCapture::Start start = CGaugeApp::StartFor(c.arguments);
        EXPECT_EQ(start.kind, c.kind) << c.name;
        EXPECT_EQ(start.file, c.file) << c.name;
        // Compared with the flag rather than just expected, so the message must also be absent
        // when no argument or one is given.
        EXPECT_EQ(log.Has("CGaugeApp:Init, 2 arguments given, one video file at most (pitchgauge [FILE]); nothing plays"),
                  c.logged)
            << c.name << "\n" << log.Dump();
    }
}
