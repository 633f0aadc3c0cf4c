#pragma once

// A vertex buffer of the device layer: a block of vertices in system memory that the
// device draws from as OpenGL client arrays. Lock hands the block out for writing
// (its previous content is discarded: OpenGL copies client arrays at each draw, so a
// buffer may be rewritten as soon as the draw that used it has returned); Unlock
// gives it back. Made by yGLDevice::CreateVertexBuffer.

#include <cstdint>
#include <memory>
#include <vector>

#include "gfx/yGLTypes.h"

// Vertex of YGLFVF_XYZ_DIFFUSE_TEX1: 24 bytes.
struct yGLVertex {
    float x, y, z;   // position before view and projection
    uint32_t color;  // device colour ARGB
    float u, v;      // texture coordinates
};
static_assert(sizeof(yGLVertex) == 24, "vertex layout is 24 bytes");

// Vertex of YGLFVF_XYZRHW_DIFFUSE_TEX1: 28 bytes. x and y are window pixels (0, 0 the
// top-left corner of the window); z is depth 0..1; rhw must be 1 (no perspective).
struct yGLScreenVertex {
    float x, y, z, rhw;  // window position, depth, reciprocal w
    uint32_t color;      // device colour ARGB
    float u, v;          // texture coordinates
};
static_assert(sizeof(yGLScreenVertex) == 28, "screen vertex layout is 28 bytes");

// Stride of a vertex format; 0 for an unknown one.
uint32_t yGLVertexStride(yGLVertexFormat format);

class yGLVertexBuffer {
public:
    yGLVertexBuffer(uint32_t bytes, yGLVertexFormat format);
    yGLVertexBuffer(const yGLVertexBuffer&) = delete;
    yGLVertexBuffer& operator=(const yGLVertexBuffer&) = delete;

    // The whole buffer for writing, its old content discarded; null when it is
    // already locked.
    void* Lock();
    // Ends the write; false when it was not locked.
    bool Unlock();

    uint32_t Size() const { return static_cast<uint32_t>(m_bytes.size()); }
    yGLVertexFormat Format() const { return m_format; }
    // Whole vertices the buffer holds.
    uint32_t VertexCount() const;
    bool IsLocked() const { return m_locked; }
    // The vertices, for the device's draw.
    const uint8_t* Data() const { return m_bytes.data(); }

private:
    std::vector<uint8_t> m_bytes;  // the vertices, Size() bytes
    yGLVertexFormat m_format;      // layout of each vertex
    bool m_locked = false;         // between Lock and Unlock
};
