// The soak: the real pitchgauge under its own Xvfb for about a minute (PG_SOAK_SECONDS
// sets another length), fed random X input through XTEST -- pointer motion, both
// buttons, drags, arrow keys, Return, Space, keypad Enter and other keys, never Escape
// or Alt -- and at least 300 camera switches by clicks and by keys across five test
// cameras: raw RGB, YUY2 and JPEG ones, one whose stream fails after a few frames and
// one that refuses to start. Then Escape: the program must end with exit code 0, its
// standard error must hold no sanitizer report (in the sanitizer build LeakSanitizer
// runs at the exit), and its resident memory over the last third of the run must not
// exceed that of the first third by more than a small margin. The figures are printed.
//
// Under AddressSanitizer freed memory waits in a quarantine (256 MB by default) before
// it is reused, so the resident memory of a program that allocates steadily grows until
// the quarantine is full; the child's quarantine is bounded to 16 MB so that the
// memory figures show the program's own growth.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

// The capture tests' helpers before the X headers, whose None would clash with them.
#include "yCaptureTestSupport.h"
#include "PitchGaugeE2E.h"

// Last: Xlib's macros.
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

using namespace e2e;

namespace {

constexpr int kCameras = 5;
constexpr int kMinimumSwitches = 300;
// The memory margin: the last third's median may exceed the first third's by this much.
constexpr long kMarginKb = 12 * 1024;
constexpr double kMarginShare = 0.05;

std::string SoakCameras() {
    return CameraLine("Soak blue", "/dev/video0", "blue", "", RgbCaps(320, 240)) +
           CameraLine("Soak yuy2", "/dev/video1", "smpte", "", Yuy2Caps(320, 240)) +
           CameraLine("Soak jpeg", "/dev/video2", "ball", "", "image/jpeg,width=320,height=240,framerate=30/1") +
           CameraLine("Soak unplugged", "/dev/video3", "green", "error-after=10", RgbCaps(320, 240)) +
           CameraLine("Soak busy", "/dev/video4", "red", "fail-start", RgbCaps(320, 240));
}

int EnvInt(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

long Median(std::vector<long> v) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

class Soak : public PitchGaugeE2E {
protected:
    // Real input through XTEST at window position (x, y).
    void Move(int x, int y) {
        XTestFakeMotionEvent(display, -1, originX + x, originY + y, 0);
        XSync(display, False);
    }
    void Button(unsigned button, bool down) {
        XTestFakeButtonEvent(display, button, down ? True : False, 0);
        XSync(display, False);
    }
    void Key(KeySym key) {
        const KeyCode code = XKeysymToKeycode(display, key);
        XTestFakeKeyEvent(display, code, True, 0);
        XTestFakeKeyEvent(display, code, False, 0);
        XSync(display, False);
    }
    // The listings of the cameras so far: one at the start, one more for every switch.
    int Listings() { return program->CountLines("name: Soak blue"); }

    int originX = 0, originY = 0;
};

}  // namespace

TEST_F(Soak, RandomInputAndCameraSwitchesThenEscape) {
    const int seconds = EnvInt("PG_SOAK_SECONDS", 60);
    const unsigned seed = unsigned(EnvInt("PG_SOAK_SEED", 20261));
    yTestCameras::Describe(SoakCameras());
    std::string asan = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
    asan += std::string(asan.empty() ? "" : ":") + "quarantine_size_mb=16";
    Launch({"ASAN_OPTIONS=" + asan});
    if (HasFatalFailure()) return;
    Window child;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &originX, &originY, &child);
    ASSERT_TRUE(WaitFor([&] { return Listings() == 1; })) << program->Log();

    std::mt19937 random(seed);
    auto pick = [&](int n) { return int(random() % unsigned(n)); };
    const KeySym keys[] = {XK_Up, XK_Down, XK_Left, XK_Right, XK_Return, XK_space, XK_KP_Enter,
                           XK_a, XK_z, XK_1, XK_Tab, XK_BackSpace, XK_F1, XK_Home};

    struct Sample {
        double at;  // seconds since the start
        long kb;
    };
    std::vector<Sample> memory;
    int clicks = 0, keyed = 0, randomInputs = 0;
    const auto start = std::chrono::steady_clock::now();
    auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
    double nextSample = 0;
    // Runs for the time asked and until the switches are done; ten minutes more end a
    // run that no longer switches.
    const double bound = seconds + 600.0;
    while ((elapsed() < seconds || Listings() - 1 < kMinimumSwitches) && elapsed() < bound && !program->Ended()) {
        // A burst of random input.
        for (int i = 0, n = 1 + pick(12); i < n; ++i, ++randomInputs) {
            switch (pick(6)) {
                case 0:
                case 1:
                    Move(pick(800), pick(600));
                    break;
                case 2:  // a left click, or a drag of the pivot
                    Move(pick(800), pick(600));
                    Button(1, true);
                    for (int m = pick(4); m > 0; --m) Move(pick(800), pick(600));
                    Button(1, false);
                    break;
                case 3:
                    Button(3, true);
                    Button(3, false);
                    break;
                default:
                    Key(keys[pick(int(sizeof keys / sizeof keys[0]))]);
                    break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(pick(8)));
        }

        // A switch: a click on a camera's button, or the pointer on one and keys.
        const int before = Listings();
        const int target = pick(kCameras);
        if (pick(2) == 0) {
            Move(12, 38 + 25 * target);
            Button(1, true);
            Button(1, false);
            ++clicks;
        } else {
            Move(12 + pick(20), 38 + 25 * target);
            for (int m = pick(3); m > 0; --m) Key(pick(2) ? XK_Up : XK_Down);
            Key(pick(3) == 0 ? XK_space : XK_Return);
            ++keyed;
        }
        // Paced by the program: until it listed the cameras anew (the button of the
        // camera in use does nothing), or a while.
        WaitFor([&] { return Listings() > before || program->Ended(); }, 400ms);

        if (elapsed() >= nextSample) {
            memory.push_back({elapsed(), program->ResidentKb()});
            nextSample = elapsed() + 0.25;
        }
    }
    const double ran = elapsed();
    ASSERT_FALSE(program->Ended()) << "the program ended during the soak, code " << program->code << "\n"
                                   << program->Log().substr(0, 20000);
    const int switches = Listings() - 1;

    Key(XK_Escape);
    const bool ended = EndsWith(0, 180000ms);
    const std::string log = program->Log();

    // Memory: the samples of the first and of the last third of the run.
    std::vector<long> first, last;
    long peak = 0;
    for (const Sample& s : memory) {
        if (s.kb <= 0) continue;
        peak = std::max(peak, s.kb);
        if (s.at < ran / 3) first.push_back(s.kb);
        if (s.at >= ran * 2 / 3) last.push_back(s.kb);
    }
    const long firstKb = Median(first), lastKb = Median(last);
    std::printf("soak: %.0f s (seed %u), %d switches (%d clicks and %d key sequences aimed at buttons, %d random "
                "inputs); resident memory: first third median %ld kB (%zu samples), last third median %ld kB "
                "(%zu samples), peak %ld kB; margin %ld kB + %.0f%%\n",
                ran, seed, switches, clicks, keyed, randomInputs, firstKb, first.size(), lastKb, last.size(), peak,
                kMarginKb, kMarginShare * 100);

    // The course of the resident memory, in tenths of the run.
    std::string course;
    for (int tenth = 0; tenth < 10; ++tenth) {
        std::vector<long> part;
        for (const Sample& m : memory)
            if (m.kb > 0 && m.at >= ran * tenth / 10 && m.at < ran * (tenth + 1) / 10) part.push_back(m.kb);
        course += " " + std::to_string(Median(part) / 1024);
    }
    std::printf("soak: resident memory in MB by tenths of the run:%s\n", course.c_str());

    EXPECT_GE(switches, kMinimumSwitches) << "expected at least " << kMinimumSwitches << " camera switches, got "
                                          << switches;
    EXPECT_TRUE(ended) << "Escape after the soak: expected exit code 0, got " << program->code << "\n"
                       << log.substr(log.size() > 20000 ? log.size() - 20000 : 0);
    for (const char* report : {"Sanitizer", "runtime error"}) {
        const size_t at = log.find(report);
        EXPECT_EQ(at, std::string::npos) << "a sanitizer report in the program's output:\n"
                                         << log.substr(at == std::string::npos ? 0 : (at > 2000 ? at - 2000 : 0), 8000);
    }
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(last.empty());
    EXPECT_LE(lastKb, firstKb + kMarginKb + long(firstKb * kMarginShare))
        << "resident memory grew from " << firstKb << " kB to " << lastKb << " kB";
}
