/*
 * Records the clears, draws and magnified copies of a frame as a list of commands, with the vertex
 * bytes of its draws joined in one buffer, and tells whether two frames would draw the same.
 * Comparison goes from cheap to costly: sizes, then commands in order, then the vertex bytes.
 * Adding a command can move the list, so the reference AddDraw returns must be filled in before
 * the next one is added.
 */
#include "gfx/yGLFrame.h"

#include <cstring>

bool yGLFrameCommand::SameAs(const yGLFrameCommand& o) const {
    const bool scissored = states.render[YGLRS_SCISSORTESTENABLE] != 0;
    if (magnify != o.magnify) return false;
    if (magnify) return source == o.source && toX == o.toX && toY == o.toY && zoom == o.zoom;
    if (clear != o.clear || clearColor != o.clearColor ||
        scissored != (o.states.render[YGLRS_SCISSORTESTENABLE] != 0) ||
        (scissored && !(states.scissor == o.states.scissor))) {
        return false;
    }
    if (clear) return true;
    // Both arrays are plain uint32_t without padding, so a byte comparison is exact. The scissor
    // rectangle was dealt with above.
    if (std::memcmp(states.render, o.states.render, sizeof states.render) != 0 ||
        std::memcmp(states.stage, o.states.stage, sizeof states.stage) != 0) {
        return false;
    }
    // The content number stands in for the texture pointer: a texture written again gets a new
    // number, so the draw counts as different though the pointer is unchanged.
    return content == o.content && format == o.format && list == o.list &&
           primitives == o.primitives && vertices == o.vertices && view == o.view &&
           projection == o.projection;
}

void yGLFrame::AddClear(const yGLStates& states, uint32_t rgb) {
    m_commands.emplace_back();
    yGLFrameCommand& c = m_commands.back();
    c.clear = true;
    c.clearColor = rgb & 0x00FFFFFFu;
    c.states = states;
}

void yGLFrame::AddMagnify(const yGLStates& states, const yRect& source, int32_t toX, int32_t toY,
                          int32_t zoom) {
    m_commands.emplace_back();
    yGLFrameCommand& c = m_commands.back();
    c.magnify = true;
    c.states = states;
    c.view = yGLMatrix::Identity();
    c.projection = yGLMatrix::Identity();
    c.source = source;
    c.toX = toX;
    c.toY = toY;
    c.zoom = zoom;
}

yGLFrameCommand& yGLFrame::AddDraw(const yGLStates& states, const uint8_t* vertices, size_t bytes) {
    // Taken before the insert: after a first draw of 96 bytes, the second starts at offset 96.
    const size_t offset = m_vertices.size();
    m_vertices.insert(m_vertices.end(), vertices, vertices + bytes);
    m_commands.emplace_back();
    yGLFrameCommand& c = m_commands.back();
    c.states = states;
    c.vertexOffset = offset;
    return c;
}

void yGLFrame::Clear() {
    m_commands.clear();
    m_vertices.clear();
}

bool yGLFrame::SameAs(const yGLFrame& o) const {
    if (m_commands.size() != o.m_commands.size() || m_vertices.size() != o.m_vertices.size()) {
        return false;
    }
    for (size_t i = 0; i < m_commands.size(); ++i) {
        if (!m_commands[i].SameAs(o.m_commands[i])) return false;
    }
    // Equal commands hold equal vertex counts and strides, at the same offsets.
    return m_vertices.empty() ||
           std::memcmp(m_vertices.data(), o.m_vertices.data(), m_vertices.size()) == 0;
}
