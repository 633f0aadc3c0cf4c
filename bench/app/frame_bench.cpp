// The gauge's frame as the graphics layer draws it, beside its parts, in one run:
//   Frame_Begin; a camera picture whose pixels change every frame (written between
//   Lock(YLOCK_WRITE) and Unlock, as the capture renderer writes them), stretched to
//   800 x 600 when it is not that size; the 800 x 800 angle-scale surface made by
//   CGaugeScale::Draw; the three help lines through the text cache; the camera menu
//   (its heading and two device buttons, real GUI elements); Frame_End.
// The parts: the frame's begin and end alone (clear and present), each of the three
// layers alone in a frame, and the picture's write and texture refresh without drawing.
// Pictures of 640 x 480 and 1920 x 1080 (stretched) and of 800 x 600 (unscaled).
//
// Each runs with no draw shortcut (the plain draw), with the content cells alone and
// with all of them (yDrawShortcut), side by side.
//
// Times are process CPU time per frame (CLOCK_PROCESS_CPUTIME_ID, which counts the
// software renderer's threads), wall time, and the CPU time of the drawing thread alone
// (counter "main": our code and the driver's work before its rasterizer threads). Video
// starts as the gauge starts it (yGfx_SDL_DirectX::PrepareVideo), on a private Xvfb with
// Mesa's software renderer and LP_NUM_THREADS=4 unless the environment sets it. After
// the benchmarks it prints one table of the frame and its parts; with
// --benchmark_repetitions=N the table holds the medians.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/CGaugeModel.h"
#include "app/CGaugeScale.h"
#include "core/yString.h"
#include "gfx/yGLDevice.h"
#include "gfx/yGfx_SDL_DirectX.h"
#include "gfx/ySurface.h"
#include "gfx/ySurfaceManager.h"
#include "gui/CGui.h"
#include "gui/CGuiButton.h"
#include "gui/CGuiLabel.h"
#include "text/yFontSystem.h"
#include "text/yTextCache.h"
#include "text/yTextHooks.h"
#include "yGaugeReference.h"
#include "yTestDisplay.h"

namespace {

yGfx_SDL_DirectX* g_gfx = nullptr;
CGui* g_menu = nullptr;
const CGaugeScale* g_scale = nullptr;
int32_t g_helpIds[3] = {-1, -1, -1};  // the help lines' text-cache entries

// The picture sizes measured, by benchmark argument.
struct PictureSize {
    int w, h;
    const char* name;
};
const PictureSize kPictures[] = {
    {640, 480, "640x480 stretched"},
    {800, 600, "800x600 unscaled"},
    {1920, 1080, "1920x1080 stretched"},
};

// A picture surface of the surface manager and two frames of opaque pixels that take
// turns, so that every frame writes pixels that differ from the last.
class Picture {
public:
    explicit Picture(const PictureSize& size) : m_size(size) {
        ySurfaceManager* surfaces = g_gfx->GetSurfaceManager();
        m_id = surfaces->Create(size.w, size.h);
        ySurface* s = surfaces->Get(m_id);
        SDL_Surface* sdl = s ? s->GetSDLSurface() : nullptr;
        if (!sdl || sdl->format->BytesPerPixel != 4) return;
        for (int f = 0; f < 2; ++f) {
            m_frames[f].resize(static_cast<size_t>(size.w) * size.h);
            for (int y = 0; y < size.h; ++y)
                for (int x = 0; x < size.w; ++x)
                    m_frames[f][static_cast<size_t>(y) * size.w + x] =
                        0xFF000000u | static_cast<uint32_t>(((x + 13 * f) * 7) ^ (y * 13)) << (f * 4);
        }
        m_ok = true;
    }
    ~Picture() { g_gfx->GetSurfaceManager()->Release(m_id); }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    bool Ok() const { return m_ok; }

    // The next frame's pixels, under the surface table's lock as the capture thread
    // writes them.
    void Write() {
        ySurfaceManager* surfaces = g_gfx->GetSurfaceManager();
        ySurfaceManagerLock hold(surfaces);
        ySurface* s = surfaces->Get(m_id);
        if (!s || !s->Lock(YLOCK_WRITE)) return;
        SDL_Surface* sdl = s->GetSDLSurface();
        const std::vector<uint32_t>& frame = m_frames[m_next];
        m_next ^= 1;
        const size_t row = static_cast<size_t>(m_size.w) * 4;
        for (int y = 0; y < m_size.h; ++y)
            std::memcpy(static_cast<uint8_t*>(sdl->pixels) + static_cast<size_t>(y) * sdl->pitch,
                        frame.data() + static_cast<size_t>(y) * m_size.w, row);
        s->Unlock();
    }

    // As the gauge draws it: stretched to the window unless it is exactly 800 x 600.
    void Draw() {
        if (m_size.w != 800 || m_size.h != 600) g_gfx->SetTargetRect(0, 0, 800, 600);
        g_gfx->DrawSurfaceById(m_id, 0, 0);
    }

    // The texture refresh the next draw would do.
    void Refresh() {
        if (ySurface* s = g_gfx->GetSurfaceManager()->Get(m_id)) s->Prepare();
    }

private:
    PictureSize m_size;
    int m_id = -1;
    std::vector<uint32_t> m_frames[2];
    int m_next = 0;
    bool m_ok = false;
};

// The help lines as the gauge prints them every frame.
void HelpLines() { gaugetest::PrintHelpLines(g_gfx->GetTextCache(), g_helpIds); }

void Scale() { g_gfx->DrawSurfaceById(g_scale->SurfaceId(), 0, 0); }

void Menu() {
    g_menu->Update();
    g_menu->Draw(g_gfx->GetScreenSurface());
}

// The camera menu of two devices, the first in use.
std::unique_ptr<CGui> MakeMenu() {
    std::unique_ptr<CGui> gui(new CGui);
    gui->Init();
    gui->SetStickyFocus(false);
    const CGuiStyle style = gui->GetDefaultStyle();
    auto* label = new CGuiLabel(nullptr, "label", &style);
    label->SetPosition(5, 0);
    label->SetText("Video Devices:");
    label->SetFontSize(20);
    label->SetFontStyle(1);
    label->SetShadow(2, yPackColor(10, 10, 10));
    const char* names[2] = {"  USB Video Device  ", "  Integrated Camera  "};
    for (int n = 0; n < 2; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "ButtonCam%02d", n);
        auto* b = new CGuiButton(nullptr, name, &style);
        b->SetPosition(5, static_cast<int16_t>(25 * n + 30));
        b->SetText(names[n]);
        b->SetFontSize(15);
        b->SetBackground(true, yPackColor(150, 150, 150));
        b->SetBorder(true, yPackColor(200, 200, 200));
        b->SetTextColor(yPackColor(0, 0, 0));
        b->SetHighlightTextColor(yPackColor(255, 255, 255));
        if (n == 0) {
            b->SetEnabled(false);
            b->SetTextColor(yPackColor(20, 20, 80));
            b->SetFontStyle(1);
        }
    }
    return gui;
}

// ---- the benchmarks ------------------------------------------------------------------
//
// The last argument of each is the set of draw shortcuts in use (yDrawShortcut bits):
// 0 plain, 1 content cells, 3 all of them, so that the table shows what each buys.

const uint32_t kShortcutSets[] = {0, YDRAW_CONTENT_CELLS, YDRAW_ALL};
const char* const kShortcutNames[] = {"plain", "cells", "all"};

// CPU time of the calling thread, in milliseconds.
double ThreadCpuMs() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// For one benchmark's run: takes the shortcut set of argument `index` (-1: leaves them
// all on), and reports the CPU time of the thread that draws (ours and the driver's
// work before the renderer's threads take over) per iteration as the counter "main".
class Measured {
public:
    Measured(benchmark::State& state, int index) : m_state(state), m_start(ThreadCpuMs()) {
        if (index >= 0) g_gfx->SetDrawShortcuts(kShortcutSets[state.range(index)]);
    }
    ~Measured() {
        g_gfx->SetDrawShortcuts(YDRAW_ALL);
        const double n = static_cast<double>(m_state.iterations());
        if (n > 0) m_state.counters["main"] = (ThreadCpuMs() - m_start) / n;
    }
    Measured(const Measured&) = delete;
    Measured& operator=(const Measured&) = delete;

private:
    benchmark::State& m_state;
    double m_start;
};

void BM_PresentOnly(benchmark::State& state) {
    Measured run(state, -1);
    for (auto _ : state) {
        g_gfx->Frame_Begin();
        g_gfx->Frame_End();
    }
}

void BM_ScaleOnly(benchmark::State& state) {
    Measured run(state, 0);
    for (auto _ : state) {
        g_gfx->Frame_Begin();
        Scale();
        g_gfx->Frame_End();
    }
}

void BM_HelpLinesAndMenuOnly(benchmark::State& state) {
    Measured run(state, 0);
    for (auto _ : state) {
        g_gfx->Frame_Begin();
        HelpLines();
        Menu();
        g_gfx->Frame_End();
    }
}

void BM_PictureOnly(benchmark::State& state) {
    Measured run(state, 1);
    const PictureSize& size = kPictures[state.range(0)];
    Picture picture(size);
    if (!picture.Ok()) return state.SkipWithError("no picture surface");
    for (auto _ : state) {
        g_gfx->Frame_Begin();
        picture.Write();
        picture.Draw();
        g_gfx->Frame_End();
    }
    state.SetLabel(size.name);
}

void BM_PictureWriteAndRefresh(benchmark::State& state) {
    Measured run(state, 1);
    const PictureSize& size = kPictures[state.range(0)];
    Picture picture(size);
    if (!picture.Ok()) return state.SkipWithError("no picture surface");
    for (auto _ : state) {
        picture.Write();
        picture.Refresh();
    }
    state.SetLabel(size.name);
}

void BM_GaugeFrameNoPicture(benchmark::State& state) {
    Measured run(state, 0);
    for (auto _ : state) {
        g_gfx->Frame_Begin();
        Scale();
        HelpLines();
        Menu();
        g_gfx->Frame_End();
    }
}

void BM_GaugeFrame(benchmark::State& state) {
    Measured run(state, 1);
    const PictureSize& size = kPictures[state.range(0)];
    Picture picture(size);
    if (!picture.Ok()) return state.SkipWithError("no picture surface");
    for (auto _ : state) {
        g_gfx->Frame_Begin();
        picture.Write();
        picture.Draw();
        Scale();
        HelpLines();
        Menu();
        g_gfx->Frame_End();
    }
    state.SetLabel(size.name);
}

// Every frame benchmark: process CPU time, iterations decided by wall time.
void Frames(benchmark::internal::Benchmark* b) {
    b->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(1.5);
}
void EachSet(benchmark::internal::Benchmark* b) {
    Frames(b);
    b->DenseRange(0, 2);
}
void EachPictureAndSet(benchmark::internal::Benchmark* b) {
    Frames(b);
    b->ArgsProduct({{0, 1, 2}, {0, 1, 2}});
}

BENCHMARK(BM_PresentOnly)->Apply(Frames);
BENCHMARK(BM_ScaleOnly)->Apply(EachSet);
BENCHMARK(BM_HelpLinesAndMenuOnly)->Apply(EachSet);
BENCHMARK(BM_PictureOnly)->Apply(EachPictureAndSet);
BENCHMARK(BM_PictureWriteAndRefresh)->Apply(EachPictureAndSet);
BENCHMARK(BM_GaugeFrameNoPicture)->Apply(EachSet);
BENCHMARK(BM_GaugeFrame)->Apply(EachPictureAndSet);

// Console output as usual; the CPU and wall time per iteration of every run kept by name.
class TableReporter : public benchmark::ConsoleReporter {
public:
    struct Times {
        double cpu = 0, wall = 0, main = 0;  // process CPU, wall, drawing thread's CPU
    };
    // Keyed by the function name and its arguments ("BM_PictureOnly/0/2"). With
    // repetitions the median of the repetitions is kept.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.error_occurred) continue;
            std::string key = r.run_name.function_name;
            if (!r.run_name.args.empty()) key += "/" + r.run_name.args;
            const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
            if (median || (r.run_type == Run::RT_Iteration && r.iterations > 0 && !medians.count(key)))
            {
                const auto main = r.counters.find("main");
                times[key] = {r.GetAdjustedCPUTime(), r.GetAdjustedRealTime(),
                              main != r.counters.end() ? static_cast<double>(main->second) : 0.0};
            }
            if (median) medians[key] = true;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    const Times* Find(const std::string& key) const {
        const auto t = times.find(key);
        return t == times.end() ? nullptr : &t->second;
    }
    std::map<std::string, bool> medians;
    std::map<std::string, Times> times;
};

// One line a case: CPU per frame with each set of shortcuts, all against plain, and
// with all of them the wall time and the drawing thread's share of the CPU.
void PrintTable(const TableReporter& reporter) {
    struct Row {
        const char* name;  // benchmark function
        const char* text;
        bool perPicture;   // its first argument is the picture size
    };
    const Row rows[] = {
        {"BM_ScaleOnly", "scale surface only", false},
        {"BM_HelpLinesAndMenuOnly", "help lines and menu only", false},
        {"BM_PictureOnly", "picture only", true},
        {"BM_PictureWriteAndRefresh", "picture write and refresh, no frame", true},
        {"BM_GaugeFrameNoPicture", "whole frame, no picture", false},
        {"BM_GaugeFrame", "whole frame", true},
    };
    const char* threads = std::getenv("LP_NUM_THREADS");
    std::printf("\nThe gauge's frame: CPU ms per frame (all threads) with each set of draw shortcuts, "
                "LP_NUM_THREADS=%s\n", threads ? threads : "?");
    std::printf("%-56s %7s %7s %7s %10s %9s %9s\n", "", kShortcutNames[0], kShortcutNames[1], kShortcutNames[2],
                "all/plain", "wall, all", "main, all");
    if (const TableReporter::Times* t = reporter.Find("BM_PresentOnly"))
        std::printf("%-56s %7.2f %7s %7s %10s %9.2f %9.2f\n", "clear and present only", t->cpu, "", "", "", t->wall,
                    t->main);
    for (const Row& row : rows) {
        for (int picture = 0; picture < (row.perPicture ? 3 : 1); ++picture) {
            std::string text = row.text, prefix = std::string(row.name) + "/";
            if (row.perPicture) {
                text += std::string(", ") + kPictures[picture].name;
                prefix += std::to_string(picture) + "/";
            }
            const TableReporter::Times* t[3];
            for (int set = 0; set < 3; ++set) t[set] = reporter.Find(prefix + std::to_string(set));
            if (!t[0] && !t[1] && !t[2]) continue;
            std::printf("%-56s", text.c_str());
            for (int set = 0; set < 3; ++set) {
                if (t[set]) std::printf(" %7.2f", t[set]->cpu); else std::printf(" %7s", "-");
            }
            if (t[0] && t[2] && t[0]->cpu > 0) std::printf(" %10.2f", t[2]->cpu / t[0]->cpu); else std::printf(" %10s", "-");
            if (t[2]) std::printf(" %9.2f %9.2f", t[2]->wall, t[2]->main);
            std::printf("\n");
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    setenv("PITCHGAUGE_MESSAGEBOX", "stderr", 1);
    // A fixed number of renderer threads, so that runs compare; read when OpenGL loads.
    setenv("LP_NUM_THREADS", "4", 0);
    yTestDisplay display;
    if (!display.Start("1024x768x24")) {
        std::fprintf(stderr, "frame_bench: no X server\n");
        return 1;
    }
    display.Export();
    // A window, as the gauge starts it.
    yGfx_SDL_DirectX::PrepareVideo(false);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    int rc = 0;
    {
        yGfx::SetTextHooks(yTextHooks());
        auto gfx = std::make_unique<yGfx_SDL_DirectX>();
        yGfx::SetInstance(gfx.get());
        g_gfx = gfx.get();
        yFontSystem* fonts = nullptr;
        if (gfx->Init(800, 600, 32, false, true)) fonts = gfx->GetFontSystem();
        // Font 0 "Arial" and font 1 "Courier", as the gauge registers them.
        if (!fonts || fonts->AddSystemFont("Arial", 18, true) != 0) {
            std::fprintf(stderr, "frame_bench: no display or no font\n");
            rc = 1;
        } else {
            fonts->AddSystemFont("Courier", 18, true);
            // The frames measured are drawn even where nothing changed between them.
            if (gfx->GetDevice()) gfx->GetDevice()->SetSkipUnchanged(false);
            CGaugeModel model;
            CGaugeScale scale(model);
            scale.Draw();
            g_scale = &scale;
            std::unique_ptr<CGui> menu = MakeMenu();
            g_menu = menu.get();
            if (scale.SurfaceId() < 0) {
                std::fprintf(stderr, "frame_bench: no scale surface\n");
                rc = 1;
            } else {
                // Until the steady state: the help lines and the menu's elements
                // rendered, every surface uploaded (with all shortcuts on, so that
                // each has learnt its content).
                for (int i = 0; i < 3; ++i) {
                    g_gfx->Frame_Begin();
                    Scale();
                    HelpLines();
                    Menu();
                    g_gfx->Frame_End();
                }
                TableReporter reporter;
                benchmark::RunSpecifiedBenchmarks(&reporter);
                PrintTable(reporter);
            }
            g_menu = nullptr;
            menu.reset();
            g_scale = nullptr;
            scale.Release();
        }
        g_gfx = nullptr;
        gfx.reset();
        yGfx::SetInstance(nullptr);
        yGfx::SetTextHooks(nullptr);
    }
    SDL_Quit();
    display.Stop();
    benchmark::Shutdown();
    return rc;
}
