#pragma once

// The frames of the device (yGLDevice): a clear or a draw is not given to OpenGL as it
// comes but taken into the frame being made, with every state it is drawn with and a
// copy of its vertices, and a frame is compared command for command with the one shown.
// This file records and compares frames; the device executes them.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "gfx/yGLMatrix.h"
#include "gfx/yGLTypes.h"
#include "gfx/yRect.h"

class yGLTexture;

// The states a clear or a draw is made with: the device's current ones, those of a
// recorded command, and those OpenGL has been given.
struct yGLStates {
    uint32_t render[YGLRS_COUNT] = {};  // render states
    uint32_t stage[YGLTSS_COUNT] = {};  // stage-0 states
    yRect scissor;                      // scissor rectangle, window pixels from the top
};

// One clear, draw or magnified copy of a frame, with every state it is drawn with.
struct yGLFrameCommand {
    bool clear = false;                  // a clear of the back buffer
    bool magnify = false;                // a magnified copy of a part of the back buffer;
                                         // neither: a draw
    uint32_t clearColor = 0;             // clear: RGB (the alpha byte 0)
    yRect source;                        // magnify: the part copied, window pixels from the top
    int32_t toX = 0, toY = 0;            // magnify: where the copy's top-left corner lands
    int32_t zoom = 0;                    // magnify: each pixel becomes a zoom x zoom square
    yGLStates states;                    // render and stage states, scissor rectangle
    yGLMatrix view;                      // draw: view transform
    yGLMatrix projection;                // draw: projection
    yGLTexture* texture = nullptr;       // draw: stage-0 texture, alive while the
                                         // frame has not reached OpenGL
    uint64_t content = 0;                // what the texture held (0: no texture)
    yGLVertexFormat format = YGLFVF_XYZ_DIFFUSE_TEX1;  // draw: vertex layout
    bool list = false;                   // draw: triangle list, else strip
    uint32_t primitives = 0;             // draw: triangles
    uint32_t vertices = 0;               // draw: vertices, from vertexOffset
    size_t vertexOffset = 0;             // draw: first byte in the frame's vertices

    // Everything but where the texture and the vertices are kept. A clear depends on its
    // colour and the scissor test alone; the scissor rectangle counts only while the
    // test is on. A magnified copy depends on its rectangles and zoom alone (it is made
    // without blending, scissor or texture) and on what the commands before it drew.
    bool SameAs(const yGLFrameCommand& o) const;
};

// The commands of one frame and the vertices of its draws.
class yGLFrame {
public:
    // A clear to rgb (the alpha byte is dropped) with states.
    void AddClear(const yGLStates& states, uint32_t rgb);
    // A draw with states of the bytes vertex bytes at vertices, copied into the frame.
    // The command comes back with its states and vertexOffset set; the caller fills in
    // the rest.
    yGLFrameCommand& AddDraw(const yGLStates& states, const uint8_t* vertices, size_t bytes);
    // A copy of source (window pixels from the top) to (toX, toY), each pixel a zoom x
    // zoom square, made with states.
    void AddMagnify(const yGLStates& states, const yRect& source, int32_t toX, int32_t toY, int32_t zoom);

    const std::vector<yGLFrameCommand>& Commands() const { return m_commands; }
    // The vertex bytes of the frame's draws (a command's start at its vertexOffset).
    const uint8_t* Vertices() const { return m_vertices.data(); }

    // Empty, the storage kept.
    void Clear();
    // The same commands in the same order, drawing the same vertices.
    bool SameAs(const yGLFrame& o) const;

private:
    std::vector<yGLFrameCommand> m_commands;
    std::vector<uint8_t> m_vertices;
};
