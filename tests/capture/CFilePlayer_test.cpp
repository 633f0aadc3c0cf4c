// A video file played by the capture manager and steered by its player, on real
// GStreamer pipelines and a real display: files made here whose every frame shows its
// number, so that each check reads which frame the picture is. Steps and seeks at the
// first frame, the last frame and past the end, in every container the installed
// plugins make; pausing and playing on from the same frame; the end; the file of the
// command line in place of the camera; files that cannot play.

#include <gtest/gtest.h>

#include <gst/gst.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "capture/CFilePlayer.h"
#include "capture/CVideoCapture.h"
#include "yCaptureTestSupport.h"
#include "yDisplayFixture.h"
#include "yTestDir.h"
#include "yTestLog.h"

namespace {

using yNumberedVideo::Encoding;

// The element named name in the pipeline, or null (no reference kept).
GstElement* Element(const CVideoCapture& c, const char* name) {
    if (!c.Pipeline()) return nullptr;
    GstElement* e = gst_bin_get_by_name(GST_BIN(c.Pipeline()), name);
    if (e) gst_object_unref(e);  // the pipeline keeps it
    return e;
}

const Encoding& Avi() { return yNumberedVideo::Encodings()[0]; }

class FilePlayer : public yDisplayTest {
protected:
    void SetUp() override {
        yDisplayTest::SetUp();
        TolerateAppSrcRestartCritical();
        ASSERT_TRUE(StartGfx());
        settings = std::make_unique<yTestSettings>();
        dir = std::make_unique<yTestDir>();
        yTestCameras::Describe(CameraLine("Camera A", "/dev/video0", "smpte", "", Yuy2Caps(320, 240)) +
                               CameraLine("Camera B", "/dev/video1", "ball", "", Yuy2Caps(160, 120)));
    }
    void TearDown() override {
        dir.reset();
        settings.reset();
        yDisplayTest::TearDown();
    }

    // A numbered video file in the test's folder; its path.
    std::string Video(const std::string& name, const Encoding& e, int frames, int fps) {
        const std::string path = dir->File(name);
        EXPECT_TRUE(yNumberedVideo::Make(path, e, frames, fps)) << e.name;
        return path;
    }

    // The number the picture surface shows, drawn unscaled and read back; -1 without a
    // picture or a number in it.
    int PictureNumber(CVideoCapture& c) {
        const CCaptureRenderer* r = c.renderer();
        if (!r || r->pictureSurfaceId() == -1) return -1;
        const int w = r->frameWidth(), h = r->frameHeight();
        Frame([&] { gfx->DrawSurfaceById(r->pictureSurfaceId(), 0, 0); });
        yScreenPicture p(*gfx);
        if (!p.Valid()) return -1;
        return yNumberedVideo::Read(w, h, [&](int x, int y) { return p.At(x, y).g > 128; });
    }

    // Polls as the application does until the player and the picture both stand on
    // frame (and nothing is under way that goes elsewhere).
    ::testing::AssertionResult Shows(CVideoCapture& c, int64_t frame) {
        CFilePlayer* player = c.player();
        if (!player) return ::testing::AssertionFailure() << "no player";
        int picture = -1;
        CFilePlayer::Position p;
        const bool ok = WaitUntil(
            [&] {
                p = player->Shown();
                if (p.frame != frame || player->Current() != frame) return false;
                picture = PictureNumber(c);
                return picture == frame;
            },
            [&] { c.Poll(); });
        if (ok) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "expected frame " << frame << "; the player shows " << p.frame
                                             << ", the picture " << picture;
    }

    // Waits for the first picture of the file.
    bool FirstPicture(CVideoCapture& c) {
        return WaitUntil([&] { return c.player() && c.player()->Shown().shown && PictureNumber(c) >= 0; },
                         [&] { c.Poll(); });
    }

    std::unique_ptr<yTestSettings> settings;
    std::unique_ptr<yTestDir> dir;
};

// One step of a table: what the user does, and the frame the picture then shows.
struct Move {
    const char* name;
    std::function<void(CFilePlayer&)> act;
    int64_t frame;
};

// The player's keys, as the application gives them.
const auto kHome = [](CFilePlayer& p) { p.First(); };
const auto kNext = [](CFilePlayer& p) { p.Step(1); };
const auto kPrevious = [](CFilePlayer& p) { p.Step(-1); };
const auto kPageDown = [](CFilePlayer& p) { p.Skip(CFilePlayer::kSkipSeconds); };
const auto kPageUp = [](CFilePlayer& p) { p.Skip(-CFilePlayer::kSkipSeconds); };
std::function<void(CFilePlayer&)> To(int64_t frame) {
    return [frame](CFilePlayer& p) { p.GoTo(frame); };
}

}  // namespace

// ---- steps and seeks ------------------------------------------------------------------------

TEST_F(FilePlayer, StepsAndSeeksLandOnTheirFrameAndStayWithinTheFile) {
    // 200 frames at 25 a second: 8 s, frames 0 to 199.
    const std::string path = Video("take.avi", Avi(), 200, 25);
    yTestLog log;
    CVideoCapture c(CVideoCapture::Start::File(path));
    ASSERT_NE(c.player(), nullptr) << log.Dump();
    ASSERT_TRUE(FirstPicture(c)) << log.Dump();
    c.player()->Pause();
    EXPECT_TRUE(c.player()->Paused());
    EXPECT_EQ(c.player()->Frames(), 200);
    const CFilePlayer::Rate rate = c.player()->FrameRate();
    EXPECT_EQ(rate.num, 25 * rate.den);

    const Move moves[] = {
        {"Home: the first frame", kHome, 0},
        {"a step back at the first frame stays there", kPrevious, 0},
        {"Page Up at the first frame stays there", kPageUp, 0},
        {"a step on", kNext, 1},
        {"a step back", kPrevious, 0},
        {"Page Down: 5 s, 125 frames on", kPageDown, 125},
        {"Page Up: 125 frames back", kPageUp, 0},
        {"Page Down twice: the second past the end lands on the last frame", kPageDown, 125},
        {"... then", kPageDown, 199},
        {"a step on at the last frame stays there", kNext, 199},
        {"a step back from the last frame", kPrevious, 198},
        {"a step on onto the last frame", kNext, 199},
        {"a seek far past the end: the last frame", To(5000), 199},
        {"a seek before the start: the first frame", To(-7), 0},
        {"a frame in the middle", To(137), 137},
        {"Page Up from there", kPageUp, 12},
        {"Page Up past the start: the first frame", kPageUp, 0},
        {"three steps faster than the seeks add up",
         [](CFilePlayer& p) {
             p.GoTo(90);
             p.Step(-1);
             p.Step(-1);
             p.Step(-1);
         },
         87},
        {"three steps on, likewise",
         [](CFilePlayer& p) {
             p.Step(1);
             p.Step(1);
             p.Step(1);
         },
         90},
    };
    for (const Move& m : moves) {
        SCOPED_TRACE(m.name);
        m.act(*c.player());
        EXPECT_TRUE(Shows(c, m.frame)) << log.Dump();
        EXPECT_TRUE(c.player()->Paused()) << "the file plays on";
    }
    // Where the picture stands, as the note tells it: frame 90 of 200 at 3.60 s.
    const CFilePlayer::Position p = c.player()->Shown();
    EXPECT_TRUE(p.shown);
    EXPECT_EQ(p.frame, 90);
    EXPECT_EQ(p.frames, 200);
    EXPECT_EQ(p.time, 3600 * int64_t(GST_MSECOND));
    EXPECT_FALSE(log.HasSubstring("CFilePlayer:")) << log.Dump();
}

TEST_F(FilePlayer, EveryContainerOfTheInstalledPluginsSeeksAndStepsToTheFrameAskedFor) {
    // Frames 0 to 59 at 25 a second; the inter-frame codecs have a key frame every 25,
    // so most targets lie between key frames.
    const Move moves[] = {
        {"a frame between key frames", To(37), 37},
        {"a step back from it", kPrevious, 36},
        {"a step on", kNext, 37},
        {"the first frame", kHome, 0},
        {"the last frame", To(59), 59},
        {"a step on at the last frame stays there", kNext, 59},
        {"a step back over a key frame", To(25), 25},
        {"... onto the frame before it", kPrevious, 24},
        {"Page Down past the end: the last frame", kPageDown, 59},
        {"Page Up past the start: the first frame", kPageUp, 0},
    };
    std::vector<std::string> tested, absent;
    int n = 0;
    for (const Encoding& e : yNumberedVideo::Encodings()) {
        SCOPED_TRACE(e.name);
        if (!yNumberedVideo::Available(e)) {
            absent.push_back(e.name);
            continue;
        }
        tested.push_back(e.name);
        const std::string path = Video("take" + std::to_string(n++), e, 60, 25);
        yTestLog log;
        CVideoCapture c(CVideoCapture::Start::File(path));
        ASSERT_NE(c.player(), nullptr) << log.Dump();
        ASSERT_TRUE(FirstPicture(c)) << log.Dump();
        c.player()->Pause();
        EXPECT_EQ(c.player()->Frames(), 60);
        for (const Move& m : moves) {
            SCOPED_TRACE(m.name);
            m.act(*c.player());
            EXPECT_TRUE(Shows(c, m.frame)) << log.Dump();
        }
        EXPECT_FALSE(log.HasSubstring("CFilePlayer:")) << log.Dump();
    }
    // The base and good plugins make the first four everywhere.
    EXPECT_GE(tested.size(), 4u);
    std::string missing;
    for (const std::string& a : absent) missing += " " + a + ";";
    if (!missing.empty()) std::printf("not installed, not tested:%s\n", missing.c_str());
}

TEST_F(FilePlayer, ALargeJpegFileDecodedReducedSeeksAndStepsToTheFrameAskedFor) {
    // 1920 x 1080 Motion JPEG shown at 800 x 450: the shrinking decoder decodes it, and
    // every seek and step lands on its frame as through GStreamer's decoder.
    const std::string path = dir->File("large.avi");
    ASSERT_TRUE(yNumberedVideo::Make(path, Avi(), 30, 25, 1920, 1080));
    const auto place = [](uint16_t, uint16_t, uint32_t, uint32_t, bool) { return yRect(0, 75, 800, 450); };
    yTestLog log;
    CVideoCapture c(CVideoCapture::Start::File(path), place);
    ASSERT_NE(c.player(), nullptr) << log.Dump();
    ASSERT_TRUE(FirstPicture(c)) << log.Dump();
    EXPECT_NE(Element(c, "Shrinking Decoder"), nullptr);
    EXPECT_EQ(c.renderer()->frameWidth(), 800);
    EXPECT_EQ(c.renderer()->pictureWidth(), 1920);
    c.player()->Pause();
    EXPECT_EQ(c.player()->Frames(), 30);
    const Move moves[] = {
        {"a frame in the middle", To(17), 17},
        {"a step back", kPrevious, 16},
        {"a step on", kNext, 17},
        {"the first frame", kHome, 0},
        {"the last frame", To(29), 29},
        {"a step on at the last frame stays there", kNext, 29},
        {"Page Up past the start: the first frame", kPageUp, 0},
    };
    for (const Move& m : moves) {
        SCOPED_TRACE(m.name);
        m.act(*c.player());
        EXPECT_TRUE(Shows(c, m.frame)) << log.Dump();
    }
    EXPECT_FALSE(log.HasSubstring("CFilePlayer:")) << log.Dump();
    EXPECT_FALSE(log.HasSubstring("CJpegDecoder")) << log.Dump();
}

// ---- pause and play -------------------------------------------------------------------------

TEST_F(FilePlayer, PausedTheFileStopsAndPlaysOnFromTheFrameItStoodOn) {
    const std::string path = Video("take.avi", Avi(), 250, 25);
    CVideoCapture c(CVideoCapture::Start::File(path));
    ASSERT_TRUE(FirstPicture(c));
    ASSERT_TRUE(WaitUntil([&] { return c.player()->Shown().frame >= 5; }, [&] { c.Poll(); })) << "it does not play";

    c.player()->Pause();
    // The sink prerolls on the frame that was due next: once it shows, nothing moves.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    c.Poll();
    const int64_t stopped = c.player()->Shown().frame;
    ASSERT_TRUE(Shows(c, stopped));
    const uint64_t samples = c.renderer()->SampleCount();
    // Two seconds: 50 frames, had it played on behind the picture.
    for (int i = 0; i < 20; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        c.Poll();
    }
    EXPECT_EQ(c.player()->Shown().frame, stopped);
    EXPECT_EQ(PictureNumber(c), stopped);
    EXPECT_EQ(c.renderer()->SampleCount(), samples) << "frames played while paused";

    // On again: from the frame it stood on, not from where the time would have taken it.
    c.player()->Play();
    EXPECT_FALSE(c.player()->Paused());
    int64_t first = -1;
    ASSERT_TRUE(WaitUntil(
        [&] {
            if (c.renderer()->SampleCount() == samples) return false;
            first = c.player()->Shown().frame;
            return true;
        },
        [&] { c.Poll(); }));
    EXPECT_GE(first, stopped);
    EXPECT_LE(first, stopped + 3) << "it played on from frame " << first << ", not from " << stopped;
    EXPECT_TRUE(WaitUntil([&] { return c.player()->Shown().frame > stopped + 5; }, [&] { c.Poll(); }))
        << "it does not play on";
}

// ---- the end ----------------------------------------------------------------------------------

TEST_F(FilePlayer, AtTheEndTheLastPictureStaysAndHomeOrAStepBackGoOnFromThere) {
    const std::string path = Video("take.mkv", yNumberedVideo::Encodings()[1], 40, 25);
    yTestLog log;
    CVideoCapture c(CVideoCapture::Start::File(path));
    ASSERT_TRUE(FirstPicture(c));
    auto ended = [&] { return WaitUntil([&] { return c.player()->Ended(); }, [&] { c.Poll(); }); };
    ASSERT_TRUE(ended()) << log.Dump();
    EXPECT_TRUE(log.Has("CVideoCapture:Bus, end of stream"));
    EXPECT_TRUE(Shows(c, 39)) << "the last picture does not stay";
    EXPECT_FALSE(c.player()->Paused());
    EXPECT_TRUE(c.IsRunning());

    // Past the end a step on changes nothing, playing (it pauses) or paused; a step back
    // pauses on the frame before.
    c.player()->Step(1);
    EXPECT_TRUE(Shows(c, 39));
    EXPECT_TRUE(c.player()->Paused());
    c.player()->Step(1);
    EXPECT_TRUE(Shows(c, 39));
    c.player()->Step(-1);
    EXPECT_TRUE(Shows(c, 38));
    EXPECT_TRUE(c.player()->Paused());
    EXPECT_FALSE(c.player()->Ended());
    // Played on from there, it ends again on the last frame.
    c.player()->Play();
    ASSERT_TRUE(ended());
    EXPECT_TRUE(Shows(c, 39));

    // Home at the end plays on from the first frame.
    c.player()->First();
    EXPECT_FALSE(c.player()->Ended());
    EXPECT_FALSE(c.player()->Paused());
    int64_t lowest = 1000;
    EXPECT_TRUE(WaitUntil(
        [&] {
            const int64_t f = c.player()->Shown().frame;
            if (f < lowest) lowest = f;
            return lowest < 5 && f >= 20;
        },
        [&] { c.Poll(); }))
        << "from frame " << lowest;
    EXPECT_TRUE(ended());
    EXPECT_TRUE(Shows(c, 39));
}

// ---- the command line's file -------------------------------------------------------------------

TEST_F(FilePlayer, TheCommandLinesFilePlaysInPlaceOfTheCameraUntilOneIsChosen) {
    // A name with a space, opened once and read through that one descriptor.
    const std::string path = Video("take 3.avi", Avi(), 100, 25);
    const auto openOnTheVideo = [&] {
        int n = 0;
        std::error_code ec;
        const std::filesystem::path video = std::filesystem::canonical(path, ec);
        for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
            std::error_code linkError;
            if (std::filesystem::read_symlink(entry.path(), linkError) == video) ++n;
        }
        return n;
    };
    // "avi" does not matter while the command line names a file.
    settings->Set("avi", "true");
    CVideoCapture c(CVideoCapture::Start::File(path));
    ASSERT_TRUE(FirstPicture(c));
    EXPECT_EQ(c.renderer()->pictureWidth(), 320);
    EXPECT_EQ(openOnTheVideo(), 1);
    // No camera is chosen or made; both are listed for the menu.
    EXPECT_EQ(c.selectedDevice(), -1);
    EXPECT_EQ(c.DeviceCount(), 2u);
    EXPECT_EQ(Element(c, "Capture Source"), nullptr);
    EXPECT_TRUE(c.IsRunning());
    EXPECT_EQ(c.start().kind, CVideoCapture::Start::Kind::kFile);

    // A camera chosen: the camera plays, the file goes, and the settings decide again.
    settings->Set("avi", "false");
    c.SelectDevice(1);
    EXPECT_EQ(c.player(), nullptr);
    EXPECT_EQ(c.selectedDevice(), 1);
    EXPECT_EQ(c.start().kind, CVideoCapture::Start::Kind::kSettings);
    EXPECT_EQ(openOnTheVideo(), 0);
    EXPECT_TRUE(WaitUntil([&] { return c.renderer() && c.renderer()->pictureWidth() == 160; }, [&] { c.Poll(); }));
}

TEST_F(FilePlayer, AFileThatCannotPlayLeavesNoPictureAndTheCamerasToChoose) {
    const std::string fifo = dir->File("take.fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string noise(20000, '\0');
    std::mt19937 gen(11);
    for (char& ch : noise) ch = char(gen());
    ASSERT_TRUE(dir->Write("empty.avi", ""));
    ASSERT_TRUE(dir->Write("noise.mp4", noise));
    ASSERT_TRUE(dir->MakeDir("folder.avi"));
    struct Case {
        const char* name;
        CVideoCapture::Start start;
        const char* logged;  // a line the log must hold
        bool opened;         // the file opened (its pipeline then reports an error)
    };
    const Case cases[] = {
        {"missing", CVideoCapture::Start::File(dir->File("nothing.avi")),
         "CVideoCapture:BuildGraph, cannot open the video file %s!", false},
        {"empty", CVideoCapture::Start::File(dir->File("empty.avi")), "CVideoCapture:Bus, error from", true},
        {"random bytes", CVideoCapture::Start::File(dir->File("noise.mp4")), "CVideoCapture:Bus, error from", true},
        {"a FIFO", CVideoCapture::Start::File(fifo), "CVideoCapture:BuildGraph, cannot open the video file %s!",
         false},
        {"a folder", CVideoCapture::Start::File(dir->File("folder.avi")),
         "CVideoCapture:BuildGraph, cannot open the video file %s!", false},
        {"nothing to play", CVideoCapture::Start::Nothing(), nullptr, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        yTestLog log;
        CVideoCapture c(k.start);
        if (k.logged) {
            std::string line = k.logged;
            const size_t at = line.find("%s");
            if (at != std::string::npos) line.replace(at, 2, k.start.file);
            EXPECT_TRUE(WaitUntil([&] { return log.HasSubstring(line); }, [&] { c.Poll(); })) << log.Dump();
        }
        EXPECT_EQ(c.player() != nullptr, k.opened);
        if (c.player()) {
            EXPECT_TRUE(c.player()->Failed());
        }
        for (int i = 0; i < 10; ++i) c.Poll();
        EXPECT_FALSE(c.IsRunning());
        ASSERT_NE(c.renderer(), nullptr);
        EXPECT_EQ(c.renderer()->pictureSurfaceId(), -1);
        EXPECT_EQ(c.selectedDevice(), -1);
        EXPECT_EQ(c.DeviceCount(), 2u) << "the cameras are not listed";

        // A camera chosen plays.
        c.SelectDevice(0);
        EXPECT_TRUE(c.IsRunning());
        EXPECT_TRUE(WaitUntil([&] { return c.renderer() && c.renderer()->pictureWidth() == 320; }, [&] { c.Poll(); }));
    }
}
