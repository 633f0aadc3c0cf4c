// New textures on a driver that hands out dirty memory. OpenGL leaves the texels of a
// texture made without data undefined; Mesa's software renderer happens to zero them,
// hardware drivers need not. This binary stands in such a driver: the GL entry points
// the device layer resolves through SDL come back with glTexImage2D wrapped, and a level
// made without data is filled with opaque magenta. Every quad draws the whole
// power-of-two texture, so whatever the unused texels hold shows beside and below a
// surface whose size is not a power of two.

// GoogleTest before X11 and GL: their macros collide with its names.
#include <gtest/gtest.h>

#include <SDL.h>
#include <dlfcn.h>

#include <GL/gl.h>

#include <cstring>
#include <string>
#include <vector>

#include "gfx/yGLDevice.h"
#include "gfx/yGLTexture.h"
#include "yDisplayFixture.h"

namespace {

using GetProcAddressFn = void* (*)(const char*);
using TexImage2DFn = void(APIENTRY*)(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const GLvoid*);
using TexSubImage2DFn = void(APIENTRY*)(GLenum, GLint, GLint, GLint, GLsizei, GLsizei, GLenum, GLenum,
                                        const GLvoid*);

GetProcAddressFn RealGetProcAddress() {
    static GetProcAddressFn real = reinterpret_cast<GetProcAddressFn>(dlsym(RTLD_NEXT, "SDL_GL_GetProcAddress"));
    return real;
}

TexImage2DFn g_realTexImage2D = nullptr;        // the driver's, once the device asked for it
TexSubImage2DFn g_realTexSubImage2D = nullptr;  // the driver's

// glTexImage2D of a driver whose new texture memory holds old pictures.
void APIENTRY DirtyTexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei w, GLsizei h,
                              GLint border, GLenum format, GLenum type, const GLvoid* pixels) {
    g_realTexImage2D(target, level, internalFormat, w, h, border, format, type, pixels);
    if (pixels || w <= 0 || h <= 0 || format != GL_BGRA || !g_realTexSubImage2D) return;
    if (type == GL_UNSIGNED_SHORT_1_5_5_5_REV) {
        const std::vector<uint16_t> junk(size_t(w) * h, 0xFC1F);  // opaque magenta
        g_realTexSubImage2D(target, level, 0, 0, w, h, format, type, junk.data());
    } else {
        const std::vector<uint32_t> junk(size_t(w) * h, 0xFFFF00FFu);  // opaque magenta
        g_realTexSubImage2D(target, level, 0, 0, w, h, format, type, junk.data());
    }
}

}  // namespace

// The entry points as the device layer asks SDL for them.
void* SDL_GL_GetProcAddress(const char* proc) {
    GetProcAddressFn real = RealGetProcAddress();
    void* address = real ? real(proc) : nullptr;
    if (address && proc && std::strcmp(proc, "glTexImage2D") == 0) {
        g_realTexImage2D = reinterpret_cast<TexImage2DFn>(address);
        g_realTexSubImage2D = reinterpret_cast<TexSubImage2DFn>(real("glTexSubImage2D"));
        return reinterpret_cast<void*>(&DirtyTexImage2D);
    }
    return address;
}

namespace {

const yTestColor kBlack{0, 0, 0, 255};

using NewTextures = yDisplayTest;

TEST_F(NewTextures, TheUnusedPartOfATextureIsTransparent) {
    ASSERT_TRUE(StartGfx());
    // 100 x 50 in a 128 x 64 texture; 200 x 100 in tiles of 64 (the last column holds 8
    // of 64 texels, the last row 36).
    ySurface_DirectX* one = MakeSurface(100, 50, Pattern);
    ASSERT_NE(one, nullptr);
    gfx->LimitMaxTextureSize(64);
    ySurface_DirectX* tiled = MakeSurface(200, 100, Pattern);
    ASSERT_NE(tiled, nullptr);
    ASSERT_EQ(tiled->tileCount, 8);
    ASSERT_NE(g_realTexImage2D, nullptr) << "the device's glTexImage2D is not the dirty driver's";
    Frame([&] {
        EXPECT_TRUE(gfx->DrawSurface(one, 10, 10));
        EXPECT_TRUE(gfx->DrawSurface(tiled, 300, 200));
    });
    yScreenPicture p(*gfx);
    ASSERT_TRUE(p.Valid());
    EXPECT_EQ(CompareArea(p, 10, 10, 100, 50, Pattern), "");
    EXPECT_EQ(CompareArea(p, 110, 10, 28, 64, [](int, int) { return kBlack; }), "") << "right of the picture";
    EXPECT_EQ(CompareArea(p, 10, 60, 128, 14, [](int, int) { return kBlack; }), "") << "below the picture";
    EXPECT_EQ(CompareArea(p, 300, 200, 200, 100, Pattern), "");
    EXPECT_EQ(CompareArea(p, 500, 200, 56, 128, [](int, int) { return kBlack; }), "") << "right of the tiles";
    EXPECT_EQ(CompareArea(p, 300, 300, 200, 28, [](int, int) { return kBlack; }), "") << "below the tiles";
}

// Every texture the device makes starts with transparent black texels, in both formats.
TEST_F(NewTextures, EveryNewTextureHoldsTransparentTexels) {
    ASSERT_TRUE(StartGfx());
    ASSERT_NE(g_realTexImage2D, nullptr) << "the device's glTexImage2D is not the dirty driver's";
    yGLDevice* device = gfx->GetDevice();
    ASSERT_NE(device, nullptr);
    struct Case {
        const char* name;
        yGLFormat format;
        GLenum type;
        size_t bytes;
    };
    const Case cases[] = {
        {"A8R8G8B8", YGLFMT_A8R8G8B8, GL_UNSIGNED_INT_8_8_8_8_REV, 4},
        {"A1R5G5B5", YGLFMT_A1R5G5B5, GL_UNSIGNED_SHORT_1_5_5_5_REV, 2},
    };
    for (const Case& c : cases) {
        for (uint32_t size : {64u, 256u}) {
            auto texture = device->CreateTexture(size, size / 2, c.format);
            ASSERT_NE(texture, nullptr) << c.name;
            // Read back past the device, then hand the binding back as it was.
            GLint bound = 0;
            glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
            glBindTexture(GL_TEXTURE_2D, texture->Name());
            std::vector<uint8_t> texels(size_t(size) * (size / 2) * c.bytes, 0x55);
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, c.type, texels.data());
            glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
            size_t nonZero = 0;
            for (uint8_t b : texels) nonZero += b != 0;
            EXPECT_EQ(nonZero, 0u) << c.name << " " << size << "x" << size / 2 << ": expected every texel 0, got "
                                   << nonZero << " of " << texels.size() << " bytes set";
        }
    }
}

}  // namespace
