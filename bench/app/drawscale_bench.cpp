// CGaugeScale::Draw runs once per pass while the pivot is dragged, up to 40 times a
// second. Measured beside its parts in one run: the clear of the 800 x 800 surface, the
// ten lines, the ten labels, and the texture refresh that the next draw of the surface
// performs. Needs an X server with GLX; without DISPLAY it starts a private Xvfb.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/CGaugeApp.h"
#include "core/yString.h"
#include "framework/yFramework.h"
#include "gfx/yGfx.h"
#include "gfx/ySurface.h"
#include "gfx/ySurfaceManager.h"
#include "text/yFontSystem.h"
#include "yTestDir.h"
#include "yTestDisplay.h"

namespace {

CGaugeApp* g_app = nullptr;

ySurface* Scale() { return yGfx::Instance()->GetSurfaceManager()->Get(g_app->Scale().SurfaceId()); }

// The pivot moves every call, as while dragging.
void MovePivot(int i) {
    g_app->Model().pivotX = static_cast<int16_t>(150 + i % 300);
    g_app->Model().pivotY = static_cast<int16_t>(250 + i % 200);
}

void BM_DrawScale(benchmark::State& state) {
    int i = 0;
    for (auto _ : state) {
        MovePivot(i++);
        g_app->Scale().Draw();
    }
}
BENCHMARK(BM_DrawScale)->Unit(benchmark::kMillisecond);

void BM_DrawScaleWithRefresh(benchmark::State& state) {
    int i = 0;
    for (auto _ : state) {
        MovePivot(i++);
        g_app->Scale().Draw();
        Scale()->Prepare();
    }
}
BENCHMARK(BM_DrawScaleWithRefresh)->Unit(benchmark::kMillisecond);

void BM_ClearFillAndTransparent(benchmark::State& state) {
    const uint8_t black[3] = {0, 0, 0};
    for (auto _ : state) {
        Scale()->Fill(black);
        Scale()->ClearTransparent(255);
    }
}
BENCHMARK(BM_ClearFillAndTransparent)->Unit(benchmark::kMillisecond);

void BM_ClearTransparentOnly(benchmark::State& state) {
    for (auto _ : state) Scale()->ClearTransparent(255);
}
BENCHMARK(BM_ClearTransparentOnly)->Unit(benchmark::kMillisecond);

void BM_TenLines(benchmark::State& state) {
    // The ends of the initial pivot's fan on 800 x 600.
    const int16_t ends[10][4] = {{0, 335, 761, 202}, {0, 327, 764, 221}, {0, 320, 766, 241}, {0, 313, 768, 261},
                                 {0, 306, 769, 281}, {0, 300, 770, 300}, {0, 293, 769, 319}, {0, 286, 768, 339},
                                 {0, 279, 766, 359}, {0, 272, 764, 379}};
    const uint8_t white[3] = {255, 255, 255};
    ySurface* s = Scale();
    for (auto _ : state)
        for (const auto& e : ends) {
            s->Lock(0);
            s->DrawLine(e[0], e[1], e[2], e[3], white);
            s->Unlock();
        }
}
BENCHMARK(BM_TenLines)->Unit(benchmark::kMillisecond);

void BM_TenLabels(benchmark::State& state) {
    yFontSystem* fonts = yGfx::Instance()->GetFontSystem();
    ySurface* s = Scale();
    yString labels[10];
    for (int i = 0; i < 10; ++i) labels[i].Format("%d", -10 + 2 * i);
    for (auto _ : state)
        for (int i = 0; i < 10; ++i) {
            fonts->SelectFont(0);
            fonts->SetColor(0x00FFFFFF);
            fonts->SetSize(0, 16);
            fonts->DrawTextToSurface(s, 771, static_cast<int16_t>(192 + 20 * i), &labels[i]);
        }
}
BENCHMARK(BM_TenLabels)->Unit(benchmark::kMillisecond);

void BM_TextureRefresh(benchmark::State& state) {
    ySurface* s = Scale();
    for (auto _ : state) {
        s->Lock(0);  // a written surface, as after DrawScale
        s->Unlock();
        s->Prepare();
    }
}
BENCHMARK(BM_TextureRefresh)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    yTestDisplay display;
    if (!std::getenv("DISPLAY")) {
        if (!display.Start("1024x768x24")) return 1;
        display.Export();
    }
    yTestDir dir(true);
    dir.Write("data/settings.txt",
              "Video\r\n{\r\nfullscreen = false\r\nbit_per_pixel = 32\r\nresolution = 800,600\r\n}\r\n");
    int rc = 0;
    {
        auto framework = std::make_unique<yFramework>();
        yFramework::SetInstance(framework.get());
        std::unique_ptr<CGaugeApp> app(static_cast<CGaugeApp*>(CreateApplication()));
        g_app = app.get();
        app->Init();
        if (!Scale()) {
            std::fprintf(stderr, "no scale surface\n");
            rc = 1;
        } else {
            benchmark::RunSpecifiedBenchmarks();
        }
        g_app = nullptr;
        app.reset();
        framework.reset();
        yFramework::SetInstance(nullptr);
    }
    benchmark::Shutdown();
    return rc;
}
