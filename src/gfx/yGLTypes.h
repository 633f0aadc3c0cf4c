#pragma once

// Vocabulary of the OpenGL device layer (yGLInterface, yGLDevice, yGLTexture,
// yGLVertexBuffer): result codes, pixel formats, states and the records passed to the
// layer. The names follow the accelerated interface the drawing code was laid out for,
// so that each call of the display back-end reads as that interface's call; format
// numbers are that interface's too, which keeps logged format codes comparable.

#include <cstdint>

// Results. 0 is success; every failure has its own code.
enum yGLResult : int32_t {
    YGL_OK = 0,
    YGLERR_INVALIDCALL = 1,        // an argument or the call order is wrong
    YGLERR_NOTAVAILABLE = 2,       // no usable OpenGL context (none, or older than 1.3)
    YGLERR_OUTOFVIDEOMEMORY = 3,   // OpenGL ran out of memory
    YGLERR_DEVICELOST = 4,         // the device is lost (never under X11; kept for the path)
    YGLERR_DEVICENOTRESET = 5,     // lost and ready to be reset (never under X11)
};

// Pixel formats of display modes, back buffers and textures.
enum yGLFormat : int32_t {
    YGLFMT_UNKNOWN = 0,
    YGLFMT_A8R8G8B8 = 21,  // 32-bit, alpha 24-31, red 16-23, green 8-15, blue 0-7
    YGLFMT_X8R8G8B8 = 22,  // as A8R8G8B8 with the top byte unused
    YGLFMT_R5G6B5 = 23,    // 16-bit, red 11-15, green 5-10, blue 0-4
    YGLFMT_X1R5G5B5 = 24,  // 16-bit, bit 15 unused, red 10-14, green 5-9, blue 0-4
    YGLFMT_A1R5G5B5 = 25,  // as X1R5G5B5 with bit 15 the alpha bit
    YGLFMT_D16 = 80,       // 16-bit depth buffer (recorded only: no depth buffer is made)
};

// Bytes per pixel of a colour format; 0 for YGLFMT_UNKNOWN and depth formats.
inline uint32_t yGLFormatBytes(yGLFormat format) {
    switch (format) {
        case YGLFMT_A8R8G8B8:
        case YGLFMT_X8R8G8B8: return 4;
        case YGLFMT_R5G6B5:
        case YGLFMT_X1R5G5B5:
        case YGLFMT_A1R5G5B5: return 2;
        case YGLFMT_UNKNOWN:
        case YGLFMT_D16: break;
    }
    return 0;
}

// A display mode: what the display can show.
struct yGLDisplayMode {
    uint32_t width = 0;        // pixels
    uint32_t height = 0;       // pixels
    uint32_t refreshRate = 0;  // Hz; 0 when the display does not say
    yGLFormat format = YGLFMT_UNKNOWN;
};

// Device capabilities the drawing code uses.
struct yGLCaps {
    uint32_t maxTextureWidth = 0;   // GL_MAX_TEXTURE_SIZE
    uint32_t maxTextureHeight = 0;  // GL_MAX_TEXTURE_SIZE (OpenGL has one limit for both)
};

enum yGLSwapEffect : int32_t {
    YGLSWAPEFFECT_COPY_VSYNC = 4,  // the back buffer is copied to the window at the
                                   // display's vertical retrace; it keeps its content
};

// How the device presents: kept by the back-end for resets.
struct yGLPresentParameters {
    uint32_t backBufferWidth = 0;                         // pixels
    uint32_t backBufferHeight = 0;                        // pixels
    yGLFormat backBufferFormat = YGLFMT_A8R8G8B8;         // a display format
    uint32_t backBufferCount = 1;                         // one back buffer
    uint32_t multiSampleType = 0;                         // 0 = none
    yGLSwapEffect swapEffect = YGLSWAPEFFECT_COPY_VSYNC;  // how Present shows the frame
    unsigned long deviceWindow = 0;                       // X11 window drawn into
    bool windowed = true;                                 // false: fullscreen
    bool enableAutoDepthStencil = false;                  // no depth buffer is made
    yGLFormat autoDepthStencilFormat = YGLFMT_D16;        // recorded only
    uint32_t flags = 0;                                   // none defined
    uint32_t fullScreenRefreshRate = 0;                   // 0 = default
    uint32_t presentationInterval = 0;                    // 0 = default
};

// Render states (yGLDevice::SetRenderState) and their values.
enum yGLRenderState : int32_t {
    YGLRS_CULLMODE = 0,          // yGLCull
    YGLRS_LIGHTING = 1,          // 0 off, 1 on (fixed-function lighting)
    YGLRS_ZENABLE = 2,           // 0 off, 1 on (depth test)
    YGLRS_ALPHABLENDENABLE = 3,  // 0 off, 1 on
    YGLRS_SRCBLEND = 4,          // yGLBlend
    YGLRS_DESTBLEND = 5,         // yGLBlend
    YGLRS_SCISSORTESTENABLE = 6, // 0 off, 1 on: only the scissor rectangle is drawn
    YGLRS_COUNT = 7,
};
enum yGLCull : uint32_t {
    YGLCULL_NONE = 1,  // both faces drawn
};
enum yGLBlend : uint32_t {
    YGLBLEND_ZERO = 1,
    YGLBLEND_ONE = 2,
    YGLBLEND_SRCALPHA = 5,
    YGLBLEND_INVSRCALPHA = 6,
};

// Texture-stage states of stage 0 (yGLDevice::SetTextureStageState) and their values.
enum yGLStageState : int32_t {
    YGLTSS_COLOROP = 0,    // yGLTextureOp for red, green, blue
    YGLTSS_ALPHAOP = 1,    // yGLTextureOp for alpha
    YGLTSS_MAGFILTER = 2,  // yGLFilter
    YGLTSS_MINFILTER = 3,  // yGLFilter
    YGLTSS_ADDRESSU = 4,   // yGLAddress
    YGLTSS_ADDRESSV = 5,   // yGLAddress
    YGLTSS_COUNT = 6,
};
enum yGLTextureOp : uint32_t {
    YGLTOP_SELECTARG1 = 2,  // the texture value alone (the vertex value is not used)
    YGLTOP_MODULATE = 4,    // texture value x vertex value
};
enum yGLFilter : uint32_t {
    YGLTEXF_POINT = 1,   // nearest texel
    YGLTEXF_LINEAR = 2,  // bilinear
};
enum yGLAddress : uint32_t {
    YGLTADDRESS_WRAP = 1,   // coordinates above 1 repeat the texture
    YGLTADDRESS_CLAMP = 3,  // coordinates beyond the texture take its edge texels
};

// Transforms (yGLDevice::SetTransform).
enum yGLTransformType : int32_t {
    YGLTS_VIEW = 0,        // applied to positions first
    YGLTS_PROJECTION = 1,  // then this one
};

// Vertex layouts of the vertex buffers.
enum yGLVertexFormat : int32_t {
    YGLFVF_XYZ_DIFFUSE_TEX1 = 1,     // yGLVertex: through view and projection
    YGLFVF_XYZRHW_DIFFUSE_TEX1 = 2,  // yGLScreenVertex: positions are window pixels
};

// Primitive types (yGLDevice::DrawPrimitive).
enum yGLPrimitive : int32_t {
    YGLPT_TRIANGLELIST = 4,   // n triangles from 3n vertices, three a triangle
    YGLPT_TRIANGLESTRIP = 5,  // n triangles from n + 2 vertices
};

// What the device has drawn since it was made (yGLDevice::Counts): how tests see which
// way a picture was drawn.
struct yGLDrawCounts {
    uint64_t draws = 0;          // DrawPrimitive calls that drew (taken into a frame)
    uint64_t triangles = 0;      // triangles they drew
    uint64_t unblended = 0;      // draws with blending off
    uint64_t scissored = 0;      // draws with the scissor test on
    uint64_t executed = 0;       // draws that reached OpenGL (none of a frame not drawn)
    uint64_t presents = 0;       // frames drawn and shown (buffers swapped)
    uint64_t unchanged = 0;      // frames not drawn: the same as the picture shown
};

// A locked texture area (yGLTexture::LockRect).
struct yGLLockedRect {
    void* bits = nullptr;  // first texel of the area
    int32_t pitch = 0;     // bytes from one row of the area to the next
    yGLFormat format = YGLFMT_UNKNOWN;  // actual format of the texels
};
