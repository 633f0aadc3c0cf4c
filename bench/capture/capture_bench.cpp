// The frame path of the capture renderer against the least any such path costs, on the
// same context in one run:
//   - FramePath: DoRenderSample's copy of a bottom-up 24-bit BGR frame into the picture
//     surface, then the refresh of the picture's textures (Prepare);
//   - PlainPath: a plain loop from the same frame to 32-bit pixels, then one bare
//     glTexSubImage2D of them;
//   - PerPixelPath, for comparison: the same copy through one virtual SetPixel24 call a
//     pixel, then the refresh.
// Runs on a private Xvfb with Mesa's OpenGL. After the benchmarks it prints the CPU time
// per frame (microseconds) and the ratios to the plain path per size.

#include <benchmark/benchmark.h>

#include <GL/gl.h>
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "capture/CCaptureRenderer.h"
#include "gfx/yGfx_SDL_DirectX.h"
#include "gfx/ySurfaceManager.h"
#include "gfx/ySurface_DirectX.h"
#include "yRatioReporter.h"
#include "yTestDisplay.h"

namespace {

yGfx_SDL_DirectX* g_gfx = nullptr;

struct Size {
    int w, h;
    const char* label;
};
const Size kSizes[] = {{640, 480, "640x480"}, {1280, 720, "1280x720"}, {1920, 1080, "1920x1080"}};

size_t Stride(int w) { return (size_t(w) * 3 + 3) & ~size_t(3); }

// A bottom-up BGR frame with a pattern in every byte.
std::vector<uint8_t> MakeFrame(const Size& s) {
    std::vector<uint8_t> f(Stride(s.w) * size_t(s.h));
    for (size_t i = 0; i < f.size(); ++i) f[i] = uint8_t((i * 7) ^ (i >> 9));
    return f;
}

// A renderer that accepted BGR of the size and made its picture surface.
std::unique_ptr<CCaptureRenderer> MakeRenderer(const Size& s) {
    auto r = std::make_unique<CCaptureRenderer>(true);
    CCaptureMediaType t;
    t.subtype = "BGR";
    t.hasFormat = true;
    t.header.biWidth = s.w;
    t.header.biHeight = s.h;
    t.header.biBitCount = 24;
    if (!r->CheckMediaType(t)) return nullptr;
    r->Update();
    if (r->pictureSurfaceId() == -1) return nullptr;
    return r;
}

ySurface_DirectX* Picture(const CCaptureRenderer& r) {
    return dynamic_cast<ySurface_DirectX*>(g_gfx->GetSurfaceManager()->Get(r.pictureSurfaceId()));
}

void BM_FramePath(benchmark::State& state) {
    const Size size = kSizes[state.range(0)];
    const std::vector<uint8_t> frame = MakeFrame(size);
    auto r = MakeRenderer(size);
    ySurface_DirectX* s = r ? Picture(*r) : nullptr;
    if (!s) {
        state.SkipWithError("no picture surface");
        return;
    }
    s->Prepare();
    for (auto _ : state) {
        r->DoRenderSample(frame.data(), frame.size());
        s->Prepare();
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * size.w * size.h);
    state.SetLabel(std::string(size.label) + ", " + std::to_string(s->tileCount) + " tiles");
}

void BM_PerPixelPath(benchmark::State& state) {
    const Size size = kSizes[state.range(0)];
    const std::vector<uint8_t> frame = MakeFrame(size);
    auto r = MakeRenderer(size);
    ySurface* s = r ? Picture(*r) : nullptr;
    if (!s) {
        state.SkipWithError("no picture surface");
        return;
    }
    s->Prepare();
    const size_t stride = Stride(size.w);
    for (auto _ : state) {
        {
            ySurfaceManagerLock hold(g_gfx->GetSurfaceManager());
            s->Lock(YLOCK_WRITE);
            for (int row = 0; row < size.h; ++row) {
                const uint8_t* src = frame.data() + size_t(row) * stride;
                for (int c = 0; c < size.w; ++c, src += 3) {
                    const uint8_t rgb[3] = {src[2], src[1], src[0]};
                    s->SetPixel24(int16_t(c), int16_t(size.h - 1 - row), rgb);
                }
            }
            s->Unlock();
        }
        s->Prepare();
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * size.w * size.h);
    state.SetLabel(size.label);
}

void BM_PlainPath(benchmark::State& state) {
    const Size size = kSizes[state.range(0)];
    const std::vector<uint8_t> frame = MakeFrame(size);
    std::vector<uint32_t> pixels(size_t(size.w) * size_t(size.h));
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    GLsizei tw = 64, th = 64;
    while (tw < size.w) tw *= 2;
    while (th < size.h) th *= 2;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, tw, th, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    const size_t stride = Stride(size.w);
    for (auto _ : state) {
        for (int row = 0; row < size.h; ++row) {
            const uint8_t* src = frame.data() + size_t(row) * stride;
            uint32_t* dst = pixels.data() + size_t(size.h - 1 - row) * size_t(size.w);
            for (int c = 0; c < size.w; ++c, src += 3)
                dst[c] = 0xFF000000u | (uint32_t(src[2]) << 16) | (uint32_t(src[1]) << 8) | src[0];
        }
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, size.w, size.h, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                        pixels.data());
        glFinish();
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    glDeleteTextures(1, &tex);
    state.SetItemsProcessed(state.iterations() * size.w * size.h);
    state.SetLabel(size.label);
}

BENCHMARK(BM_PlainPath)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FramePath)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PerPixelPath)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    setenv("PITCHGAUGE_MESSAGEBOX", "stderr", 1);
    yTestDisplay display;
    if (!display.Start("1024x768x24")) {
        std::fprintf(stderr, "capture_bench: no X server\n");
        return 1;
    }
    display.Export();
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    auto gfx = std::make_unique<yGfx_SDL_DirectX>();
    yGfx::SetInstance(gfx.get());
    if (!gfx->Init(800, 600, 32, false, true)) return 1;
    g_gfx = gfx.get();

    yRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\n%-10s %12s %16s %14s %18s\n", "size", "plain (us)", "frame path (us)", "frame / plain",
                "per-pixel / plain");
    for (int i = 0; i < 3; ++i) {
        const std::string arg = "/" + std::to_string(i);
        const auto plain = reporter.Times().find("BM_PlainPath" + arg);
        const auto path = reporter.Times().find("BM_FramePath" + arg);
        const auto perPixel = reporter.Times().find("BM_PerPixelPath" + arg);
        if (plain == reporter.Times().end() || plain->second <= 0) continue;
        const double p = plain->second;
        std::printf("%-10s %12.0f %16.0f %14.2f %18.2f\n", kSizes[i].label, p,
                    path != reporter.Times().end() ? path->second : 0.0,
                    path != reporter.Times().end() ? path->second / p : 0.0,
                    perPixel != reporter.Times().end() ? perPixel->second / p : 0.0);
    }

    g_gfx = nullptr;
    gfx.reset();
    yGfx::SetInstance(nullptr);
    SDL_Quit();
    display.Stop();
    return 0;
}
