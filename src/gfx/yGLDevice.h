#pragma once

// The drawing device of the OpenGL device layer: the GL context SDL made for the
// program window (SDL_SetVideoMode with SDL_OPENGL), seen through the operations the
// display back-end draws with. Made by yGLInterface::CreateDevice.
//
// Operations, with their contracts:
//   TestCooperativeLevel  whether the device can draw. A GL context under X11 is never
//                         lost: always YGL_OK. The back-end's reset path stays intact.
//   Reset                 puts back every state of a new device (render and stage
//                         states, transforms, the fixed GL state listed below).
//   SetRenderState        culling, lighting, depth test, blending and blend factors,
//                         the scissor test.
//   SetScissorRect        the rectangle the scissor test keeps, in window pixels.
//   SetTextureStageState  stage 0: colour and alpha operation (texture x vertex, or the
//                         texture alone), point or linear filtering, wrap addressing.
//   SetTransform          view and projection matrices (yGLMatrix, row-vector form).
//   CreateVertexBuffer    a system-memory vertex buffer of one of the two layouts.
//   SetStreamSource       the buffer the next DrawPrimitive reads.
//   DrawPrimitive         triangle strips or lists from the stream source with the
//                         current states, transforms and texture.
//   Clear                 the whole back buffer to one ARGB colour (alpha ignored: the
//                         picture is opaque).
//   Magnify               copies a part of the back buffer, as the frame has drawn it so
//                         far, to another place, each pixel a square of whole pixels
//                         (glCopyPixels with a pixel zoom): no filtering, blending,
//                         scissor or texture, so the copy is the pixels themselves.
//   BeginScene, EndScene  bracket a frame's drawing.
//   Present               shows the frame (SDL_GL_SwapBuffers), or keeps the picture
//                         shown when the frame is the same (see Frames below).
//   CreateTexture         a power-of-two texture, A8R8G8B8 or A1R5G5B5, every texel
//                         transparent black until written.
//   SetTexture            the texture of stage 0 (null: none).
//   GetFrontBufferData    the picture last presented, read back with glReadPixels.
//
// Frames (yGLFrame). Clears and draws are not given to OpenGL as they come: each is taken
// into the frame being made with every state it draws with (render and stage states,
// scissor rectangle, transforms, the texture and what it holds, the vertices themselves),
// and Present hands the whole frame to OpenGL, each command with its own states. A
// frame that is the same as the one last shown, command for command, is neither drawn
// nor presented: the window still shows it (ForgetShown, after the window was exposed,
// makes the next frame draw). What a texture holds is its content number, new at each
// upload and unique to the device, so an equal number is an equal picture. Before a
// texture that the frame uses is written or destroyed, the frame so far goes to OpenGL
// at once and the rest of it follows command by command; such a frame is always
// presented. Nothing that reads the back buffer sees a difference: until a frame's
// commands reach OpenGL it still holds the picture last presented.
//
// Fixed GL state the device relies on and sets itself at creation and reset (nothing
// else in the process touches the context): alpha test, stencil, fog and
// logic ops off; 2D texturing on; smooth shading; filled polygons; all colour channels
// written; byte-aligned pixel rows for uploads and reads; the GL viewport covering the
// whole back buffer; the vertex, colour and texture-coordinate arrays enabled.
//
// Main thread only, like the context.

#include <cstdint>
#include <memory>
#include <vector>

#include "gfx/yGLFrame.h"
#include "gfx/yGLMatrix.h"
#include "gfx/yGLTypes.h"
#include "gfx/yRect.h"

struct yGLContext;
class yGLTexture;
class yGLVertexBuffer;

class yGLDevice {
public:
    // Use yGLInterface::CreateDevice.
    yGLDevice(std::shared_ptr<yGLContext> context, const yGLPresentParameters& params);
    // The context stays with SDL; textures and buffers made here stop using it.
    ~yGLDevice();
    yGLDevice(const yGLDevice&) = delete;
    yGLDevice& operator=(const yGLDevice&) = delete;

    yGLResult TestCooperativeLevel() const;
    // params must describe the same window; YGLERR_INVALIDCALL for an empty size.
    yGLResult Reset(const yGLPresentParameters& params);

    // False for a state or value outside the ones yGLTypes.h lists.
    bool SetRenderState(yGLRenderState state, uint32_t value);
    uint32_t GetRenderState(yGLRenderState state) const;
    // The rectangle the scissor test keeps while YGLRS_SCISSORTESTENABLE is on: window
    // pixels, (0, 0) the top-left corner. The whole back buffer on a new device.
    void SetScissorRect(const yRect& rect);
    const yRect& GetScissorRect() const { return m_states.scissor; }
    // Stage 0 only: false for another stage, state or value.
    bool SetTextureStageState(uint32_t stage, yGLStageState state, uint32_t value);
    uint32_t GetTextureStageState(yGLStageState state) const;

    void SetTransform(yGLTransformType type, const yGLMatrix& matrix);
    const yGLMatrix& GetTransform(yGLTransformType type) const;

    // bytes must hold at least one vertex of format; null otherwise.
    std::unique_ptr<yGLVertexBuffer> CreateVertexBuffer(uint32_t bytes, yGLVertexFormat format);
    // The buffer the next draws read (null: none). The caller keeps it alive meanwhile.
    void SetStreamSource(yGLVertexBuffer* buffer);
    // primitiveCount triangles of a strip or a list starting at startVertex of the
    // stream source. False (nothing drawn) without a stream source, while it is locked,
    // for another primitive type, for no triangles, or when the triangles run past the
    // buffer's end.
    bool DrawPrimitive(yGLPrimitive type, uint32_t startVertex, uint32_t primitiveCount);

    // argb: device colour; the alpha byte is not used.
    yGLResult Clear(uint32_t argb);
    // Copies source (window pixels, (0, 0) the top-left corner) of the frame as drawn so
    // far to (toX, toY), each pixel a zoom x zoom square; what lands outside the back
    // buffer is left out. False (nothing taken into the frame) for a zoom outside
    // 1 .. kMaxZoom or a source that is empty or not wholly inside the back buffer.
    // Source and destination must not overlap.
    static constexpr int32_t kMaxZoom = 16;
    bool Magnify(const yRect& source, int32_t toX, int32_t toY, int32_t zoom);
    yGLResult BeginScene();  // YGLERR_INVALIDCALL when a scene is already open
    yGLResult EndScene();    // YGLERR_INVALIDCALL when none is open
    yGLResult Present();

    // width and height: powers of two from 1 to the maximum texture size; format
    // YGLFMT_A8R8G8B8 or YGLFMT_A1R5G5B5. Every texel starts transparent black (all
    // bits 0). Null (with a log line) otherwise or when OpenGL cannot make it.
    std::unique_ptr<yGLTexture> CreateTexture(uint32_t width, uint32_t height, yGLFormat format);
    // Stage 0 only; the caller keeps the texture alive while it is set.
    bool SetTexture(uint32_t stage, yGLTexture* texture);

    // Copies the picture last presented into dst: back-buffer height rows, top row
    // first, each back-buffer width pixels of A8R8G8B8 (alpha 255), rows pitch bytes
    // apart. Until the next frame draws, the drawing buffer still holds that picture and
    // is read with glReadPixels. Once a frame has drawn on it, the picture is the one
    // the window shows: it is read from the X server. False when dst is null, the pitch
    // is short, nothing has been presented yet, or the window's picture cannot be read
    // (the window is not viewable, does not lie wholly on its screen, or the server
    // refuses the read).
    bool GetFrontBufferData(uint8_t* dst, uint32_t pitch) const;

    const yGLPresentParameters& PresentParameters() const { return m_params; }
    // GL_MAX_TEXTURE_SIZE of the context.
    uint32_t MaxTextureSize() const;

    // Texture uploads (glTexSubImage2D calls) that succeeded since the device was made:
    // the count by which tests see that an unchanged surface uploads nothing.
    uint64_t TextureUploadCount() const;
    // Draw calls and triangles since the device was made, how many drew unblended or
    // scissored, how many reached OpenGL, and the frames presented and not drawn.
    const yGLDrawCounts& Counts() const { return m_counts; }

    // Makes the next Present draw and show its frame even when it is the same as the
    // one shown: the window lost its picture (exposed, resized, activated).
    void ForgetShown() { m_shownValid = false; }
    // Whether a frame that is the same as the one shown is left undrawn (on unless
    // switched off; off, every Present draws and shows its frame).
    void SetSkipUnchanged(bool skip) { m_skipUnchanged = skip; }
    bool SkipUnchanged() const { return m_skipUnchanged; }

private:
    // The fragment program of draws that take the texture alone, where the context has
    // GL_ARB_fragment_program (m_textureProgram; 0 without).
    void MakeTextureProgram();
    // The fixed GL state and the device's default states.
    void ApplyDefaults();
    // Told by a texture of this device (through the context) before its texels change
    // or it is destroyed: a frame being made that draws it goes to OpenGL first.
    void TextureChanging(const yGLTexture& texture);
    // Gives OpenGL the commands of the frame that it has not had yet.
    void Flush();
    // One command to OpenGL; vertices: the frame's vertex bytes.
    void Execute(const yGLFrameCommand& c, const uint8_t* vertices);
    // Execute's part for a magnified copy.
    void ExecuteMagnify(const yGLFrameCommand& c);
    // Brings OpenGL's render states, combiner and scissor in line with a command's.
    void ApplyStates(const yGLStates& states);
    // Loads a draw's view and projection into OpenGL when they differ from what it has.
    void ApplyTransforms(const yGLFrameCommand& c);
    // Brings the bound texture's filters and addressing in line with stage states.
    void ApplyTextureParameters(yGLTexture& texture, const uint32_t* stageStates);
    // Gives OpenGL a scissor rectangle (its rows count from the bottom).
    void ApplyScissor(const yRect& rect);

    std::shared_ptr<yGLContext> m_context;  // shared with textures and buffers
    yGLPresentParameters m_params;          // as created or last reset
    yGLStates m_states;                     // current render and stage states, scissor
    yGLMatrix m_view;                       // YGLTS_VIEW
    yGLMatrix m_projection;                 // YGLTS_PROJECTION
    yGLVertexBuffer* m_stream = nullptr;    // stream source, not owned
    yGLTexture* m_texture = nullptr;        // stage-0 texture, not owned
    bool m_inScene = false;                 // between BeginScene and EndScene
    bool m_presented = false;               // Present has shown at least one frame
    bool m_drawnSincePresent = false;       // Clear or a draw touched the back buffer
    std::vector<uint8_t> m_colorScratch;    // vertex colours as RGBA bytes for OpenGL
    uint32_t m_textureProgram = 0;          // fragment program: the texel alone; 0: none
    bool m_programOn = false;               // it is enabled in OpenGL
    yGLDrawCounts m_counts;                 // what DrawPrimitive drew

    // What OpenGL has been given, so that a command sets only what differs.
    yGLStates m_glStates;                    // render states, combiner, scissor (the
                                             // per-texture stage states are the texture's)
    yGLMatrix m_glView;                      // modelview matrix
    yGLMatrix m_glProjection;                // projection matrix

    yGLFrame m_frame;               // the frame being made
    yGLFrame m_shown;               // the frame last drawn and shown
    bool m_shownValid = false;      // m_shown is what the window shows
    size_t m_executed = 0;          // commands of m_frame OpenGL has had
    bool m_underway = false;        // m_frame reached OpenGL: its commands go at once
    bool m_skipUnchanged = true;    // a frame the same as m_shown is not drawn
    uint64_t m_frameNumber = 1;     // number of m_frame, marks the textures it draws
};
