/*
 * Keeps vertices as zero-initialised bytes in system memory, with a flag that allows one Lock at a
 * time until Unlock.
 */
#include "gfx/yGLVertexBuffer.h"

uint32_t yGLVertexStride(yGLVertexFormat format) {
    switch (format) {
        case YGLFVF_XYZ_DIFFUSE_TEX1: return sizeof(yGLVertex);
        case YGLFVF_XYZRHW_DIFFUSE_TEX1: return sizeof(yGLScreenVertex);
    }
    return 0;
}

yGLVertexBuffer::yGLVertexBuffer(uint32_t bytes, yGLVertexFormat format)
    : m_bytes(bytes, 0), m_format(format) {}

void* yGLVertexBuffer::Lock() {
    if (m_locked) return nullptr;
    m_locked = true;
    return m_bytes.data();
}

bool yGLVertexBuffer::Unlock() {
    if (!m_locked) return false;
    m_locked = false;
    return true;
}

uint32_t yGLVertexBuffer::VertexCount() const {
    const uint32_t stride = yGLVertexStride(m_format);
    // Integer division drops a trailing partial vertex: 100 bytes at a stride of 24 count as 4.
    return stride ? Size() / stride : 0;
}
