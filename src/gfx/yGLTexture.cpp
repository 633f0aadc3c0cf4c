/*
 * Owns one OpenGL texture name and fills it by two routes: LockRect lends a staging buffer that
 * UnlockRect uploads, while Update uploads straight from the caller's memory. Both call Changing
 * before touching the texture and end in FinishUpload. The shared context supplies the GL
 * functions, the cached binding and the counters, and its alive flag decides whether OpenGL may
 * still be called.
 */
#include "gfx/yGLTexture.h"

#include <cstddef>
#include <utility>

#include "core/yLog.h"
#include "gfx/yGLContext.h"

yGLTexture::yGLTexture(std::shared_ptr<yGLContext> context, GLuint name, uint32_t width,
                       uint32_t height, yGLFormat format)
    : m_context(std::move(context)), m_name(name), m_width(width), m_height(height),
      m_format(format) {
    // The counter belongs to the context, so textures sharing it get different numbers, and a new
    // texture is not mistaken for a deleted one.
    if (m_context) m_content = ++m_context->contents;
}

yGLTexture::~yGLTexture() {
    // Runs while the name still exists, so whoever listens can finish work that needs the texture.
    if (m_context && m_context->textureChanging) m_context->textureChanging(*this);
    if (m_context && m_context->alive && m_name != 0) {
        // OpenGL itself falls back to binding 0 when a bound texture is deleted, and may hand the
        // name out again; a stale cache would then match the wrong texture.
        if (m_context->boundTexture == m_name) m_context->boundTexture = 0;
        m_context->gl.DeleteTextures(1, &m_name);
    }
}

bool yGLTexture::ValidArea(const yRect& area) const {
    if (area.x < 0 || area.y < 0 || area.w <= 0 || area.h <= 0) return false;
    // In 64 bits: x + w cannot overflow there.
    return static_cast<int64_t>(area.x) + area.w <= static_cast<int64_t>(m_width) &&
           static_cast<int64_t>(area.y) + area.h <= static_cast<int64_t>(m_height);
}

GLenum yGLTexture::DataType() const {
    return m_format == YGLFMT_A1R5G5B5 ? GL_UNSIGNED_SHORT_1_5_5_5_REV
                                      : GL_UNSIGNED_INT_8_8_8_8_REV;
}

// The callback comes first, while the texture still has its old texels and content number.
void yGLTexture::Changing() {
    if (m_context->textureChanging) m_context->textureChanging(*this);
    m_content = ++m_context->contents;
}

yGLResult yGLTexture::FinishUpload(const char* operation) {
    const GLenum error = m_context->gl.GetError();
    if (error != GL_NO_ERROR) {
        yLog("yGLTexture:%s, upload failed (GL error 0x%x)", operation,
             static_cast<unsigned>(error));
        return YGLERR_OUTOFVIDEOMEMORY;
    }
    ++m_context->textureUploads;
    return YGL_OK;
}

yGLResult yGLTexture::LockRect(const yRect* area, yGLLockedRect* out) {
    // There is one staging buffer, so a second lock is refused until UnlockRect.
    if (!out || m_locked || !m_context || !m_context->alive) return YGLERR_INVALIDCALL;
    const yRect whole(0, 0, static_cast<int32_t>(m_width), static_cast<int32_t>(m_height));
    const yRect a = area ? *area : whole;
    if (!ValidArea(a)) return YGLERR_INVALIDCALL;

    const size_t bpp = yGLFormatBytes(m_format);
    // Texture sizes are bounded by GL_MAX_TEXTURE_SIZE, so w * h * 4 fits size_t; the
    // reserve is still guarded against a failing allocation.
    const size_t bytes = static_cast<size_t>(a.w) * static_cast<size_t>(a.h) * bpp;
    try {
        // The buffer starts as zeros, not as the texture's present texels, so the caller must
        // write the whole area: what it skips is uploaded as 0.
        m_staging.assign(bytes, 0);
    } catch (...) {
        m_staging.clear();
        return YGLERR_OUTOFVIDEOMEMORY;
    }
    m_locked = true;
    m_lockedArea = a;
    out->bits = m_staging.data();
    // Rows are packed to the locked area, not the texture: 16 texels of 4 bytes give a pitch of
    // 64.
    out->pitch = static_cast<int32_t>(static_cast<size_t>(a.w) * bpp);
    out->format = m_format;
    return YGL_OK;
}

yGLResult yGLTexture::UnlockRect() {
    if (!m_locked) return YGLERR_INVALIDCALL;
    // Cleared before the upload, so a failed one or a dead context does not leave the texture
    // locked.
    m_locked = false;
    yGLResult result = YGLERR_INVALIDCALL;
    if (m_context->alive) {
        Changing();
        const yGLFunctions& gl = m_context->gl;
        m_context->BindTexture(m_name);
        // Rows follow each other without padding: 3 texels of 2 bytes take 6 bytes, where OpenGL's
        // default alignment of 4 would step 8.
        gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
        gl.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        gl.TexSubImage2D(GL_TEXTURE_2D, 0, m_lockedArea.x, m_lockedArea.y, m_lockedArea.w,
                         m_lockedArea.h, GL_BGRA, DataType(), m_staging.data());
        result = FinishUpload("UnlockRect");
    }
    // Swapping with an empty vector gives the memory back, which clear() would not; the pointer
    // from LockRect is invalid from here on.
    std::vector<uint8_t>().swap(m_staging);
    return result;
}

yGLResult yGLTexture::Update(const yRect& area, const void* src, uint32_t srcPitch) {
    if (!src || m_locked || !m_context || !m_context->alive || !ValidArea(area)) {
        return YGLERR_INVALIDCALL;
    }
    const uint32_t bpp = yGLFormatBytes(m_format);
    const uint64_t rowBytes = static_cast<uint64_t>(area.w) * bpp;
    if (srcPitch < rowBytes) return YGLERR_INVALIDCALL;

    Changing();
    const yGLFunctions& gl = m_context->gl;
    m_context->BindTexture(m_name);
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // OpenGL takes the row length in texels: a pitch of 272 at 4 bytes becomes 68, whatever the
    // area's width.
    if (srcPitch % bpp == 0) {
        // One call: OpenGL walks the rows itself.
        gl.PixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(srcPitch / bpp));
        gl.TexSubImage2D(GL_TEXTURE_2D, 0, area.x, area.y, area.w, area.h, GL_BGRA,
                         DataType(), src);
        gl.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    } else {
        // A pitch that is not a whole number of texels: row by row.
        gl.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        const uint8_t* row = static_cast<const uint8_t*>(src);
        for (int32_t i = 0; i < area.h; ++i, row += srcPitch) {
            gl.TexSubImage2D(GL_TEXTURE_2D, 0, area.x, area.y + i, area.w, 1, GL_BGRA,
                             DataType(), row);
        }
    }
    return FinishUpload("Update");
}
