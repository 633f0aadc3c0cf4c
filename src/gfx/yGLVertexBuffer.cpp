#include "gfx/yGLVertexBuffer.h"

uint32_t yGLVertexStride(yGLVertexFormat format) {
    switch (format) {
        case YGLFVF_XYZ_DIFFUSE_TEX1: return sizeof(yGLVertex);
        case YGLFVF_XYZRHW_DIFFUSE_TEX1: return sizeof(yGLScreenVertex);
    }
    return 0;
}

yGLVertexBuffer::yGLVertexBuffer(uint32_t bytes, yGLVertexFormat format)
    : bytes_(bytes, 0), format_(format) {}

void* yGLVertexBuffer::Lock() {
    if (locked_) return nullptr;
    locked_ = true;
    return bytes_.data();
}

bool yGLVertexBuffer::Unlock() {
    if (!locked_) return false;
    locked_ = false;
    return true;
}

uint32_t yGLVertexBuffer::VertexCount() const {
    const uint32_t stride = yGLVertexStride(format_);
    return stride ? Size() / stride : 0;
}
