// Fuzzes the image loader: the first byte of the input picks the file name (the three
// endings the loader decodes by, in both letter cases, the endings of every other format
// SDL_image knows, unknown endings and none) and the display depth (32 or 16 bits); the
// rest is written as that file and loaded through the file layer. A picture that loads
// is read back pixel by pixel and copied, so that a wrong size or pitch shows up as a
// read past the picture.

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "gfx/ySurface_SDL.h"
#include "yFakeGfx.h"
#include "yFuzzPaths.h"

namespace {

std::string g_folder;  // private working folder of the fuzzer

// Picked by the low 5 bits of the first byte.
const char* const kNames[32] = {
    "in.bmp", "in.png", "in.tga", "in.BMP", "in.PNG", "in.TGA", "in.Png", "in.bMp",
    "in.gif", "in.jpg", "in.jpeg", "in.pcx", "in.ppm", "in.pgm", "in.pbm", "in.pnm",
    "in.tif", "in.tiff", "in.xcf", "in.xpm", "in.xv", "in.webp", "in.ico", "in.cur",
    "in.lbm", "in.GIF", "in.dat", "in.img", "in.", "in", ".bmp", "in.bmp.gif",
};

void RemoveFolder() {
    for (const char* n : kNames) std::remove(n);
    if (!g_folder.empty() && chdir("/") == 0) rmdir(g_folder.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // Work in a folder of its own; the corpus folders named on the command line are
    // taken from where the fuzzer was started.
    yFuzzResolvePaths(argc, argv);
    char pattern[] = "/tmp/pg-image-fuzz-XXXXXX";
    if (!mkdtemp(pattern) || chdir(pattern) != 0) abort();
    g_folder = pattern;
    atexit(RemoveFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const char* name = kNames[data[0] & 0x1F];
    FILE* f = std::fopen(name, "wb");
    if (!f) return 0;
    if (size > 1) std::fwrite(data + 1, 1, size - 1, f);
    std::fclose(f);

    yFakeGfx gfx(64, 64, (data[0] & 0x80) ? 16 : 32);
    ySurface_SDL s;
    if (s.Load(name)) {
        if (s.Lock(YLOCK_READ)) {
            std::vector<uint8_t> pixels(size_t(s.width) * s.height * 4);
            s.ReadPixels32(pixels.data());
            s.Unlock();
        }
        ySurface_SDL copy;
        copy.Clone(&s);
    }
    return 0;
}
