#pragma once

// A power-of-two texture of the device layer, one level, in A8R8G8B8 or A1R5G5B5.
// Made by yGLDevice::CreateTexture.
//
// The OpenGL texture is made with the unsized internal format GL_RGBA and filled with
// GL_BGRA data of type GL_UNSIGNED_INT_8_8_8_8_REV (A8R8G8B8: the bytes B, G, R, A of a
// little-endian ARGB word) or GL_UNSIGNED_SHORT_1_5_5_5_REV (A1R5G5B5). With those the
// driver stores the texels as they come; a sized GL_RGBA8 makes it swizzle every texel
// on upload, about three times slower.
//
// Two ways to fill it:
//   - LockRect / UnlockRect: the caller writes texels of the texture's format into a
//     staging area the texture hands out; UnlockRect uploads the locked area. For
//     pixels that need converting on the way.
//   - Update: uploads caller memory that already has the texture's format row by row
//     (OpenGL reads the rows in place; no staging copy). For pixels that only move.
// A new texture's texels are transparent black (all bits 0) until written.

#include <cstdint>
#include <memory>
#include <vector>

#include <GL/gl.h>

#include "gfx/yGLTypes.h"
#include "gfx/yRect.h"

struct yGLContext;

class yGLTexture {
public:
    // Use yGLDevice::CreateTexture.
    yGLTexture(std::shared_ptr<yGLContext> context, GLuint name, uint32_t width,
               uint32_t height, yGLFormat format);
    // Deletes the OpenGL texture while its context lives.
    ~yGLTexture();
    yGLTexture(const yGLTexture&) = delete;
    yGLTexture& operator=(const yGLTexture&) = delete;

    uint32_t Width() const { return m_width; }
    uint32_t Height() const { return m_height; }
    yGLFormat Format() const { return m_format; }
    GLuint Name() const { return m_name; }

    // Locks area (null: the whole texture) of the top level for writing. out gets the
    // first texel of the area, the pitch between its rows and the texture's format.
    // YGLERR_INVALIDCALL when already locked, when the area is empty or reaches outside
    // the texture, or when the context is gone; YGLERR_OUTOFVIDEOMEMORY when the
    // staging area cannot be had.
    yGLResult LockRect(const yRect* area, yGLLockedRect* out);
    // Uploads the locked area and ends the lock. YGLERR_INVALIDCALL when not locked;
    // YGLERR_OUTOFVIDEOMEMORY when OpenGL reports an error for the upload.
    yGLResult UnlockRect();

    // Uploads area of the texture from src: area.h rows of area.w texels in the
    // texture's format, srcPitch bytes apart. YGLERR_INVALIDCALL for an empty area,
    // one outside the texture, a null src, a pitch shorter than a row, while locked or
    // when the context is gone; YGLERR_OUTOFVIDEOMEMORY when OpenGL reports an error.
    yGLResult Update(const yRect& area, const void* src, uint32_t srcPitch);

    // What the texels are: a number new at each upload (and at creation), never handed
    // out twice by one context, so that textures with equal numbers hold equal texels.
    uint64_t Content() const { return m_content; }

    // The frame of the device that last drew the texture (yGLDevice's frame number).
    uint64_t usedInFrame = 0;

    // Filters and addressing last given to OpenGL for this texture (OpenGL keeps them
    // per texture; the device brings them in line with its stage states at each draw).
    GLint appliedMagFilter = 0;  // 0 = not yet set
    GLint appliedMinFilter = 0;
    GLint appliedWrapS = 0;
    GLint appliedWrapT = 0;

private:
    // Whether area lies inside the texture and is not empty.
    bool ValidArea(const yRect& area) const;
    // OpenGL format and type of the texels.
    GLenum DataType() const;
    // Before texels change: the context's textureChanging is told (the device's frame
    // that draws the texture goes to OpenGL first), and the texture takes a new content
    // number.
    void Changing();
    // Checks the GL error flag after an upload; counts it when clean.
    yGLResult FinishUpload(const char* operation);

    std::shared_ptr<yGLContext> m_context;  // the context the texture lives in
    GLuint m_name;                          // OpenGL texture name
    uint32_t m_width;                       // texels, a power of two
    uint32_t m_height;                      // texels, a power of two
    yGLFormat m_format;                     // YGLFMT_A8R8G8B8 or YGLFMT_A1R5G5B5
    uint64_t m_content = 0;                 // content number (Content)
    bool m_locked = false;                  // between LockRect and UnlockRect
    yRect m_lockedArea;                     // the area of the current lock
    std::vector<uint8_t> m_staging;         // texels of the locked area, freed at unlock
};
