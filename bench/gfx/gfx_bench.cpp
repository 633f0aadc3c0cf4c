// The refresh of a changed texture surface (Prepare) against a bare glTexSubImage2D of
// the same pixels, on the same context in one run. A 32-bit surface without colour key
// goes up row by row as it is, so its refresh should cost what the bare upload costs;
// a keyed surface converts every pixel and shows what that costs in comparison. Beside
// them, what a new texture costs the device.
//
// Runs on a private Xvfb with Mesa's OpenGL. After the benchmarks it prints the ratios
// refresh / bare upload per size.

#include <benchmark/benchmark.h>

#include <GL/gl.h>
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gfx/yGLDevice.h"
#include "gfx/yGLTexture.h"
#include "gfx/yGfx_SDL_DirectX.h"
#include "gfx/ySurfaceManager.h"
#include "gfx/ySurface_DirectX.h"
#include "yRatioReporter.h"
#include "yTestDisplay.h"

namespace {

yGfx_SDL_DirectX* g_gfx = nullptr;

struct Size {
    int w, h;
};
const Size kSizes[] = {{640, 480}, {1920, 1080}};

// A surface of the size with a pattern in every pixel (opaque).
ySurface_DirectX* MakeSurface(int w, int h, bool keyed) {
    const int id = g_gfx->GetSurfaceManager()->Create(w, h);
    auto* s = dynamic_cast<ySurface_DirectX*>(g_gfx->GetSurfaceManager()->Get(id));
    if (!s) return nullptr;
    s->Lock(YLOCK_WRITE);
    SDL_Surface* sdl = s->GetSDLSurface();
    for (int y = 0; y < h; ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(sdl->pixels) + y * sdl->pitch);
        for (int x = 0; x < w; ++x) row[x] = 0xFF000000u | static_cast<uint32_t>((x * 7) ^ (y * 13));
    }
    s->Unlock();
    if (keyed) s->SetColorKey(0xFF00FF);
    s->Prepare();
    return s;
}

void Refresh(benchmark::State& state, bool keyed) {
    const Size size = kSizes[state.range(0)];
    ySurface_DirectX* s = MakeSurface(size.w, size.h, keyed);
    if (!s) {
        state.SkipWithError("no surface");
        return;
    }
    for (auto _ : state) {
        // A writer's Lock / Unlock marks it changed; Prepare uploads.
        s->Lock(YLOCK_WRITE);
        s->Unlock();
        s->Prepare();
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * size.w * size.h);
    state.SetLabel(std::to_string(size.w) + "x" + std::to_string(size.h) + ", " +
                   std::to_string(s->tileCount) + " tiles");
}

void BM_Refresh(benchmark::State& state) { Refresh(state, false); }
void BM_RefreshKeyed(benchmark::State& state) { Refresh(state, true); }

// glTexSubImage2D of the same pixels into one texture of the given internal format.
void BareUpload(benchmark::State& state, GLint internalFormat) {
    const Size size = kSizes[state.range(0)];
    std::vector<uint32_t> pixels(static_cast<size_t>(size.w) * size.h);
    for (int y = 0; y < size.h; ++y)
        for (int x = 0; x < size.w; ++x)
            pixels[static_cast<size_t>(y) * size.w + x] = 0xFF000000u | static_cast<uint32_t>((x * 7) ^ (y * 13));
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    GLsizei tw = 64, th = 64;
    while (tw < size.w) tw *= 2;
    while (th < size.h) th *= 2;
    glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, tw, th, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    for (auto _ : state) {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, size.w, size.h, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                        pixels.data());
        glFinish();
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    glDeleteTextures(1, &tex);
    state.SetItemsProcessed(state.iterations() * size.w * size.h);
    state.SetLabel(std::to_string(size.w) + "x" + std::to_string(size.h));
}

void BM_BareUpload(benchmark::State& state) { BareUpload(state, GL_RGBA); }
void BM_BareUploadSizedRGBA8(benchmark::State& state) { BareUpload(state, GL_RGBA8); }

// A new texture as the device makes it for a tile, until OpenGL has finished with it.
void BM_CreateTexture(benchmark::State& state) {
    const uint32_t size = static_cast<uint32_t>(state.range(0));
    yGLDevice* device = g_gfx->GetDevice();
    for (auto _ : state) {
        std::unique_ptr<yGLTexture> texture = device->CreateTexture(size, size, YGLFMT_A8R8G8B8);
        if (!texture) {
            state.SkipWithError("no texture");
            break;
        }
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * size * size);
    state.SetLabel(std::to_string(size) + "x" + std::to_string(size));
}

BENCHMARK(BM_BareUpload)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Refresh)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RefreshKeyed)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareUploadSizedRGBA8)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CreateTexture)->Arg(256)->Arg(2048)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    setenv("PITCHGAUGE_MESSAGEBOX", "stderr", 1);
    yTestDisplay display;
    if (!display.Start("1024x768x24")) {
        std::fprintf(stderr, "gfx_bench: no X server\n");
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

    const char* labels[] = {"640x480", "1920x1080"};
    for (int i = 0; i < 2; ++i) {
        const std::string arg = "/" + std::to_string(i);
        const auto bare = reporter.Times().find("BM_BareUpload" + arg);
        const auto refresh = reporter.Times().find("BM_Refresh" + arg);
        const auto keyed = reporter.Times().find("BM_RefreshKeyed" + arg);
        const auto sized = reporter.Times().find("BM_BareUploadSizedRGBA8" + arg);
        if (bare == reporter.Times().end() || bare->second <= 0) continue;
        std::printf("%-9s refresh / bare upload: %.2f", labels[i],
                    refresh != reporter.Times().end() ? refresh->second / bare->second : 0.0);
        if (keyed != reporter.Times().end()) std::printf("   keyed refresh / bare: %.2f", keyed->second / bare->second);
        if (sized != reporter.Times().end()) std::printf("   sized RGBA8 / unsized RGBA: %.2f", sized->second / bare->second);
        std::printf("\n");
    }

    g_gfx = nullptr;
    gfx.reset();
    yGfx::SetInstance(nullptr);
    SDL_Quit();
    display.Stop();
    return 0;
}
