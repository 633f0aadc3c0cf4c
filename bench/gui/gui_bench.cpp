// The camera menu runs its Update and Draw every frame. Measured side by side in one run:
// an empty frame (Frame_Begin, Frame_End) as the floor; a frame with the menu of 3 and of
// 32 device buttons plus the heading when nothing changed (the steady state); the same
// with one button's focus changing every frame; the Update and Draw calls alone (the
// frame's begin and end outside the timing); and the menu's removal of the 256 device
// names, none of which exists, that every rebuild starts with. Needs an X server with
// GLX; without DISPLAY it starts a private Xvfb.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "gfx/yGLDevice.h"
#include "gfx/yGfx_SDL_DirectX.h"
#include "gui/CGui.h"
#include "gui/CGuiButton.h"
#include "gui/CGuiLabel.h"
#include "text/yFontSystem.h"
#include "text/yTextHooks.h"
#include "yTestDisplay.h"

namespace {

yGfx_SDL_DirectX* g_gfx = nullptr;

// A GUI holding the camera menu for `devices` devices, the first in use, drawn until its
// steady state.
std::unique_ptr<CGui> MakeMenu(int devices) {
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
    for (int n = 0; n < devices; ++n) {
        char name[32], text[64];
        std::snprintf(name, sizeof name, "ButtonCam%02d", n);
        std::snprintf(text, sizeof text, "  USB Video Device %d  ", n);
        auto* b = new CGuiButton(nullptr, name, &style);
        b->SetPosition(5, 25 * n + 30);
        b->SetText(text);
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
    for (int frame = 0; frame < 3; ++frame) {
        g_gfx->Frame_Begin();
        gui->Update();
        gui->Draw(g_gfx->GetScreenSurface());
        g_gfx->Frame_End();
    }
    return gui;
}

void Frame(CGui* gui) {
    g_gfx->Frame_Begin();
    if (gui) {
        gui->Update();
        gui->Draw(g_gfx->GetScreenSurface());
    }
    g_gfx->Frame_End();
}

void BM_EmptyFrame(benchmark::State& state) {
    for (auto _ : state) Frame(nullptr);
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond);

void BM_MenuFrameSteady(benchmark::State& state) {
    auto gui = MakeMenu(int(state.range(0)));
    for (auto _ : state) Frame(gui.get());
}
BENCHMARK(BM_MenuFrameSteady)->Arg(3)->Arg(32)->Unit(benchmark::kMicrosecond);

void BM_MenuFrameFocusChanging(benchmark::State& state) {
    auto gui = MakeMenu(int(state.range(0)));
    CGuiObject* a = gui->FindObject("ButtonCam01");
    CGuiObject* b = gui->FindObject("ButtonCam02");
    bool flip = false;
    for (auto _ : state) {
        gui->SetFocus((flip = !flip) ? a : b);
        Frame(gui.get());
    }
}
BENCHMARK(BM_MenuFrameFocusChanging)->Arg(3)->Arg(32)->Unit(benchmark::kMicrosecond);

void BM_MenuUpdateDrawSteady(benchmark::State& state) {
    auto gui = MakeMenu(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        g_gfx->Frame_Begin();
        state.ResumeTiming();
        gui->Update();
        gui->Draw(g_gfx->GetScreenSurface());
        state.PauseTiming();
        g_gfx->Frame_End();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MenuUpdateDrawSteady)->Arg(3)->Arg(32)->Unit(benchmark::kMicrosecond);

void BM_MenuUpdateDrawFocusChanging(benchmark::State& state) {
    auto gui = MakeMenu(int(state.range(0)));
    CGuiObject* a = gui->FindObject("ButtonCam01");
    CGuiObject* b = gui->FindObject("ButtonCam02");
    bool flip = false;
    for (auto _ : state) {
        state.PauseTiming();
        g_gfx->Frame_Begin();
        state.ResumeTiming();
        gui->SetFocus((flip = !flip) ? a : b);
        gui->Update();
        gui->Draw(g_gfx->GetScreenSurface());
        state.PauseTiming();
        g_gfx->Frame_End();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MenuUpdateDrawFocusChanging)->Arg(3)->Arg(32)->Unit(benchmark::kMicrosecond);

void BM_RemoveMissingDeviceNames(benchmark::State& state) {
    // Elements under other names, as many as a menu of range(0) devices holds.
    std::unique_ptr<CGui> gui(new CGui);
    for (int n = 0; n <= state.range(0); ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "Other%02d", n);
        new CGuiButton(nullptr, name, nullptr);
    }
    char names[256][16];
    for (int n = 0; n < 256; ++n) std::snprintf(names[n], sizeof names[n], "ButtonCam%02d", n);
    for (auto _ : state) {
        int removed = 0;
        for (int n = 0; n < 256; ++n) removed += gui->RemoveObject(names[n]);
        benchmark::DoNotOptimize(removed);
    }
}
BENCHMARK(BM_RemoveMissingDeviceNames)->Arg(3)->Arg(32)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    yTestDisplay display;
    if (!std::getenv("DISPLAY")) {
        if (!display.Start("1024x768x24")) return 1;
        display.Export();
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    int rc = 0;
    {
        yGfx::SetTextHooks(yTextHooks());
        std::unique_ptr<yGfx_SDL_DirectX> gfx(new yGfx_SDL_DirectX);
        yGfx::SetInstance(gfx.get());
        g_gfx = gfx.get();
        if (!gfx->Init(800, 600, 32, false, true) || !gfx->GetFontSystem() ||
            gfx->GetFontSystem()->AddSystemFont("Arial", 18, true) != 0) {
            std::fprintf(stderr, "no display or no font\n");
            rc = 1;
        } else {
            gfx->GetFontSystem()->AddSystemFont("Courier", 18, true);
            // The frames measured are drawn even where nothing changed between them.
            if (gfx->GetDevice()) gfx->GetDevice()->SetSkipUnchanged(false);
            benchmark::RunSpecifiedBenchmarks();
        }
        gfx.reset();
        g_gfx = nullptr;
        yGfx::SetInstance(nullptr);
        yGfx::SetTextHooks(nullptr);
    }
    SDL_Quit();
    benchmark::Shutdown();
    return rc;
}
