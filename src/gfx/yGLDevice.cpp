#include "gfx/yGLDevice.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#include "core/yLog.h"
#include "gfx/yGLContext.h"
#include "gfx/yGLTexture.h"
#include "gfx/yGLVertexBuffer.h"
#include "gfx/yNativeWindow.h"

namespace {

// ---- render states -------------------------------------------------------------------
//
// One row per state: the values it accepts and how it reaches OpenGL. The blend factor
// rows need both factors, so each applier gets the whole state array.

GLenum BlendFactor(uint32_t v) {
    switch (v) {
        case YGLBLEND_ZERO: return GL_ZERO;
        case YGLBLEND_ONE: return GL_ONE;
        case YGLBLEND_SRCALPHA: return GL_SRC_ALPHA;
        case YGLBLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    }
    // Values outside the four cases are turned away by IsBlendFactor in SetRenderState, so this
    // line mainly gives the function a defined result.
    return GL_ONE;
}

bool IsBlendFactor(uint32_t v) {
    return v == YGLBLEND_ZERO || v == YGLBLEND_ONE || v == YGLBLEND_SRCALPHA ||
           v == YGLBLEND_INVSRCALPHA;
}
bool IsBool(uint32_t v) { return v == 0 || v == 1; }
bool IsCull(uint32_t v) { return v == YGLCULL_NONE; }

void Toggle(const yGLFunctions& gl, GLenum cap, uint32_t on) {
    if (on) gl.Enable(cap); else gl.Disable(cap);
}

struct RenderStateRow {
    yGLRenderState state;
    uint32_t initial;                 // value of a new device
    bool (*accepts)(uint32_t value);  // the values the state takes
    void (*apply)(const yGLFunctions& gl, const uint32_t* states);
};

// SetRenderState picks a row by using the state as index, so the rows must stand in the order of
// the enum. A row out of place would check values against another state's rule.
const RenderStateRow kRenderStates[YGLRS_COUNT] = {
    {YGLRS_CULLMODE, YGLCULL_NONE, IsCull,
     [](const yGLFunctions& gl, const uint32_t*) { gl.Disable(GL_CULL_FACE); }},
    {YGLRS_LIGHTING, 0, IsBool,
     [](const yGLFunctions& gl, const uint32_t* s) { Toggle(gl, GL_LIGHTING, s[YGLRS_LIGHTING]); }},
    {YGLRS_ZENABLE, 0, IsBool,
     [](const yGLFunctions& gl, const uint32_t* s) { Toggle(gl, GL_DEPTH_TEST, s[YGLRS_ZENABLE]); }},
    {YGLRS_ALPHABLENDENABLE, 0, IsBool,
     [](const yGLFunctions& gl, const uint32_t* s) {
         Toggle(gl, GL_BLEND, s[YGLRS_ALPHABLENDENABLE]);
     }},
    {YGLRS_SRCBLEND, YGLBLEND_ONE, IsBlendFactor,
     [](const yGLFunctions& gl, const uint32_t* s) {
         gl.BlendFunc(BlendFactor(s[YGLRS_SRCBLEND]), BlendFactor(s[YGLRS_DESTBLEND]));
     }},
    {YGLRS_DESTBLEND, YGLBLEND_ZERO, IsBlendFactor,
     [](const yGLFunctions& gl, const uint32_t* s) {
         gl.BlendFunc(BlendFactor(s[YGLRS_SRCBLEND]), BlendFactor(s[YGLRS_DESTBLEND]));
     }},
    {YGLRS_SCISSORTESTENABLE, 0, IsBool,
     [](const yGLFunctions& gl, const uint32_t* s) {
         Toggle(gl, GL_SCISSOR_TEST, s[YGLRS_SCISSORTESTENABLE]);
     }},
};

// ---- texture-stage states of stage 0 -------------------------------------------------
//
// The operations go to OpenGL's combiner (GL_COMBINE, OpenGL 1.3), which takes colour
// and alpha separately; like the render states, each draw brings it in line with the
// states the draw was recorded with (ApplyStates). Filters and addressing are per
// texture in OpenGL; they are applied to the bound texture at each draw
// (ApplyTextureParameters).

bool IsTextureOp(uint32_t v) { return v == YGLTOP_MODULATE || v == YGLTOP_SELECTARG1; }
bool IsFilter(uint32_t v) { return v == YGLTEXF_POINT || v == YGLTEXF_LINEAR; }
bool IsAddress(uint32_t v) { return v == YGLTADDRESS_WRAP || v == YGLTADDRESS_CLAMP; }
GLint AddressOf(uint32_t v) { return v == YGLTADDRESS_CLAMP ? GL_CLAMP_TO_EDGE : GL_REPEAT; }

struct StageStateRow {
    yGLStageState state;
    uint32_t initial;                 // value of a new device
    bool (*accepts)(uint32_t value);  // the values the state takes
    // The combiner's part of the state; null for the per-texture states.
    void (*apply)(const yGLFunctions& gl, uint32_t value);
};

// The combiner function of a texture operation: texture x vertex, or the texture alone.
GLint CombineOf(uint32_t op) { return op == YGLTOP_SELECTARG1 ? GL_REPLACE : GL_MODULATE; }

const StageStateRow kStageStates[YGLTSS_COUNT] = {
    {YGLTSS_COLOROP, YGLTOP_MODULATE, IsTextureOp,
     [](const yGLFunctions& gl, uint32_t op) {
         gl.TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
         gl.TexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, CombineOf(op));
         gl.TexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_TEXTURE);
         gl.TexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
         gl.TexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB, GL_PRIMARY_COLOR);
         gl.TexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB, GL_SRC_COLOR);
     }},
    {YGLTSS_ALPHAOP, YGLTOP_MODULATE, IsTextureOp,
     [](const yGLFunctions& gl, uint32_t op) {
         gl.TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
         gl.TexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, CombineOf(op));
         gl.TexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA, GL_TEXTURE);
         gl.TexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA, GL_SRC_ALPHA);
         gl.TexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_ALPHA, GL_PRIMARY_COLOR);
         gl.TexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_ALPHA, GL_SRC_ALPHA);
     }},
    {YGLTSS_MAGFILTER, YGLTEXF_POINT, IsFilter, nullptr},
    {YGLTSS_MINFILTER, YGLTEXF_POINT, IsFilter, nullptr},
    {YGLTSS_ADDRESSU, YGLTADDRESS_WRAP, IsAddress, nullptr},
    {YGLTSS_ADDRESSV, YGLTADDRESS_WRAP, IsAddress, nullptr},
};

GLint FilterOf(uint32_t v) { return v == YGLTEXF_LINEAR ? GL_LINEAR : GL_NEAREST; }

// A power of two has a single bit set, and v - 1 turns that bit off and all lower ones on: 64 & 63
// is 0, while 96 & 95 leaves 64. Zero would pass that test and is excluded separately.
bool IsPowerOfTwo(uint32_t v) { return v != 0 && (v & (v - 1)) == 0; }

// Rows of zeros a new texture is cleared with per upload (heights are powers of two).
constexpr uint32_t kZeroBandRows = 16;

// A vertex layout as OpenGL's client arrays read it.
struct VertexLayout {
    uint32_t stride;        // bytes per vertex
    // Three also for the screen vertices that carry rhw: the stride steps over the fourth float,
    // and OpenGL takes w as 1.
    GLint positionSize;     // position components handed to OpenGL (rhw is not)
    uint32_t colorOffset;   // bytes to the ARGB colour
    uint32_t texOffset;     // bytes to u, v
};

// Leaves out untouched when it returns false, so callers must not read the layout without checking
// the result.
bool LayoutOf(yGLVertexFormat format, VertexLayout* out) {
    switch (format) {
        case YGLFVF_XYZ_DIFFUSE_TEX1:
            *out = {sizeof(yGLVertex), 3, offsetof(yGLVertex, color), offsetof(yGLVertex, u)};
            return true;
        case YGLFVF_XYZRHW_DIFFUSE_TEX1:
            *out = {sizeof(yGLScreenVertex), 3, offsetof(yGLScreenVertex, color),
                    offsetof(yGLScreenVertex, u)};
            return true;
    }
    return false;
}

}  // namespace

yGLDevice::yGLDevice(std::shared_ptr<yGLContext> context, const yGLPresentParameters& params)
    : m_context(std::move(context)), m_params(params),
      m_view(yGLMatrix::Identity()), m_projection(yGLMatrix::Identity()) {
    m_context->alive = true;
    m_context->textureChanging = [this](const yGLTexture& texture) { TextureChanging(texture); };
    MakeTextureProgram();
    ApplyDefaults();
}

yGLDevice::~yGLDevice() {
    if (m_textureProgram != 0) {
        const GLuint program = m_textureProgram;
        m_context->gl.DeleteProgramsARB(1, &program);
    }
    m_context->alive = false;
    m_context->textureChanging = nullptr;
    m_context->boundTexture = 0;
}

namespace {

// Whether the context's extension string names ext as a whole word.
bool HasExtension(const yGLFunctions& gl, const char* ext) {
    const char* all = reinterpret_cast<const char*>(gl.GetString(GL_EXTENSIONS));
    if (!all) return false;
    const size_t n = std::strlen(ext);
    for (const char* p = std::strstr(all, ext); p; p = std::strstr(p + 1, ext)) {
        const bool starts = p == all || p[-1] == ' ';
        if (starts && (p[n] == ' ' || p[n] == '\0')) return true;
    }
    return false;
}

// The texel of texture unit 0 at the fragment's coordinate, as it is: what the combiner
// gives with GL_REPLACE for colour and alpha.
const char kTextureProgram[] = "!!ARBfp1.0\nTEX result.color, fragment.texcoord[0], texture[0], 2D;\nEND\n";

}  // namespace

void yGLDevice::MakeTextureProgram() {
    const yGLFunctions& gl = m_context->gl;
    if (!gl.HasFragmentPrograms() || !HasExtension(gl, "GL_ARB_fragment_program")) return;
    while (gl.GetError() != GL_NO_ERROR) {
    }
    GLuint program = 0;
    gl.GenProgramsARB(1, &program);
    gl.BindProgramARB(GL_FRAGMENT_PROGRAM_ARB, program);
    gl.ProgramStringARB(GL_FRAGMENT_PROGRAM_ARB, GL_PROGRAM_FORMAT_ASCII_ARB,
                        static_cast<GLsizei>(sizeof kTextureProgram - 1), kTextureProgram);
    if (program == 0 || gl.GetError() != GL_NO_ERROR) {
        // The combiner draws the texture alone as well.
        yLog("yGLDevice:yGLDevice, the texture program was refused!");
        if (program != 0) gl.DeleteProgramsARB(1, &program);
        return;
    }
    m_textureProgram = program;
}

void yGLDevice::ApplyDefaults() {
    const yGLFunctions& gl = m_context->gl;
    if (m_textureProgram != 0) {
        gl.BindProgramARB(GL_FRAGMENT_PROGRAM_ARB, m_textureProgram);
        gl.Disable(GL_FRAGMENT_PROGRAM_ARB);
    }
    m_programOn = false;
    gl.Disable(GL_ALPHA_TEST);
    gl.Disable(GL_STENCIL_TEST);
    gl.Disable(GL_FOG);
    gl.Disable(GL_COLOR_LOGIC_OP);
    gl.Enable(GL_TEXTURE_2D);
    gl.ShadeModel(GL_SMOOTH);
    gl.PolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.PixelStorei(GL_PACK_ROW_LENGTH, 0);
    gl.Viewport(0, 0, static_cast<GLsizei>(m_params.backBufferWidth),
                static_cast<GLsizei>(m_params.backBufferHeight));
    gl.EnableClientState(GL_VERTEX_ARRAY);
    gl.EnableClientState(GL_COLOR_ARRAY);
    gl.EnableClientState(GL_TEXTURE_COORD_ARRAY);

    for (const RenderStateRow& row : kRenderStates) m_states.render[row.state] = row.initial;
    for (const RenderStateRow& row : kRenderStates) row.apply(gl, m_states.render);
    m_states.scissor = yRect(0, 0, static_cast<int32_t>(m_params.backBufferWidth),
                             static_cast<int32_t>(m_params.backBufferHeight));
    ApplyScissor(m_states.scissor);
    for (const StageStateRow& row : kStageStates) {
        m_states.stage[row.state] = row.initial;
        if (row.apply) row.apply(gl, row.initial);
    }
    m_glStates = m_states;
    m_view = yGLMatrix::Identity();
    m_projection = yGLMatrix::Identity();
    gl.MatrixMode(GL_PROJECTION);
    gl.LoadMatrixf(m_projection.m);
    gl.MatrixMode(GL_MODELVIEW);
    gl.LoadMatrixf(m_view.m);
    m_glView = m_view;
    m_glProjection = m_projection;
    m_context->boundTexture = 0;
    gl.BindTexture(GL_TEXTURE_2D, 0);
    m_stream = nullptr;
    m_texture = nullptr;
    // A frame begun before is dropped; the next one is drawn whatever it holds.
    m_frame.Clear();
    m_executed = 0;
    m_underway = false;
    m_shownValid = false;
    ++m_frameNumber;
}

// Reports the device as ready without checking anything, so a caller that polls for a lost device
// goes on at once.
yGLResult yGLDevice::TestCooperativeLevel() const {
    return YGL_OK;
}

// A zero size is refused before anything changes. After success the states, transforms, scissor
// rectangle, stream and texture are back at their defaults, so the caller has to set its own again
// before drawing.
yGLResult yGLDevice::Reset(const yGLPresentParameters& params) {
    if (params.backBufferWidth == 0 || params.backBufferHeight == 0) return YGLERR_INVALIDCALL;
    m_params = params;
    m_inScene = false;
    ApplyDefaults();
    return YGL_OK;
}

bool yGLDevice::SetRenderState(yGLRenderState state, uint32_t value) {
    if (state < 0 || state >= YGLRS_COUNT) return false;
    const RenderStateRow& row = kRenderStates[state];
    if (!row.accepts(value)) return false;
    m_states.render[state] = value;
    return true;
}

uint32_t yGLDevice::GetRenderState(yGLRenderState state) const {
    return (state >= 0 && state < YGLRS_COUNT) ? m_states.render[state] : 0;
}

void yGLDevice::SetScissorRect(const yRect& rect) {
    m_states.scissor = rect;
}

void yGLDevice::ApplyScissor(const yRect& rect) {
    const int64_t fromBottom = static_cast<int64_t>(m_params.backBufferHeight) - rect.y - rect.h;
    const int32_t w = rect.w > 0 ? rect.w : 0;
    const int32_t h = rect.h > 0 ? rect.h : 0;
    const int64_t y = fromBottom < INT32_MIN ? INT32_MIN : (fromBottom > INT32_MAX ? INT32_MAX : fromBottom);
    m_context->gl.Scissor(rect.x, static_cast<GLint>(y), w, h);
    m_glStates.scissor = rect;
}

bool yGLDevice::SetTextureStageState(uint32_t stage, yGLStageState state, uint32_t value) {
    if (stage != 0 || state < 0 || state >= YGLTSS_COUNT) return false;
    const StageStateRow& row = kStageStates[state];
    if (!row.accepts(value)) return false;
    m_states.stage[state] = value;
    return true;
}

uint32_t yGLDevice::GetTextureStageState(yGLStageState state) const {
    return (state >= 0 && state < YGLTSS_COUNT) ? m_states.stage[state] : 0;
}

void yGLDevice::SetTransform(yGLTransformType type, const yGLMatrix& matrix) {
    // Anything other than the projection type addresses the view matrix. GetTransform makes the
    // same choice, so the two stay in step.
    yGLMatrix& target = (type == YGLTS_PROJECTION) ? m_projection : m_view;
    target = matrix;
}

const yGLMatrix& yGLDevice::GetTransform(yGLTransformType type) const {
    return (type == YGLTS_PROJECTION) ? m_projection : m_view;
}

// Returns null for a format without a stride and for a size that cannot hold a single vertex. The
// buffer belongs to the caller, and the device refers to it only after SetStreamSource.
std::unique_ptr<yGLVertexBuffer> yGLDevice::CreateVertexBuffer(uint32_t bytes,
                                                               yGLVertexFormat format) {
    const uint32_t stride = yGLVertexStride(format);
    if (stride == 0 || bytes < stride) return nullptr;
    return std::make_unique<yGLVertexBuffer>(bytes, format);
}

// Keeps a bare pointer, so the buffer must exist for as long as draws are made from it. Draws copy
// their vertices, so those already recorded no longer need it.
void yGLDevice::SetStreamSource(yGLVertexBuffer* buffer) {
    m_stream = buffer;
}

void yGLDevice::ApplyStates(const yGLStates& states) {
    const yGLFunctions& gl = m_context->gl;
    for (const RenderStateRow& row : kRenderStates) {
        if (m_glStates.render[row.state] == states.render[row.state]) continue;
        m_glStates.render[row.state] = states.render[row.state];
        row.apply(gl, m_glStates.render);
    }
    for (const StageStateRow& row : kStageStates) {
        if (!row.apply || m_glStates.stage[row.state] == states.stage[row.state]) continue;
        m_glStates.stage[row.state] = states.stage[row.state];
        row.apply(gl, states.stage[row.state]);
    }
    // The texture alone in colour and alpha: the one-fetch program, which the software
    // renderer recognises (a one-to-one, unblended, point-sampled draw of it becomes a
    // copy of the texels); the combiner's GL_REPLACE gives the same fragments.
    const bool program = m_textureProgram != 0 && states.stage[YGLTSS_COLOROP] == YGLTOP_SELECTARG1 &&
                         states.stage[YGLTSS_ALPHAOP] == YGLTOP_SELECTARG1;
    if (program != m_programOn) {
        Toggle(gl, GL_FRAGMENT_PROGRAM_ARB, program);
        m_programOn = program;
    }
    if (!(m_glStates.scissor == states.scissor)) ApplyScissor(states.scissor);
}

void yGLDevice::ApplyTransforms(const yGLFrameCommand& c) {
    const yGLFunctions& gl = m_context->gl;
    if (c.projection != m_glProjection) {
        gl.MatrixMode(GL_PROJECTION);
        gl.LoadMatrixf(c.projection.m);
        m_glProjection = c.projection;
    }
    if (c.view != m_glView) {
        gl.MatrixMode(GL_MODELVIEW);
        gl.LoadMatrixf(c.view.m);
        m_glView = c.view;
    }
}

void yGLDevice::ApplyTextureParameters(yGLTexture& t, const uint32_t* stageStates) {
    const yGLFunctions& gl = m_context->gl;
    const GLint mag = FilterOf(stageStates[YGLTSS_MAGFILTER]);
    const GLint min = FilterOf(stageStates[YGLTSS_MINFILTER]);
    const GLint wrapS = AddressOf(stageStates[YGLTSS_ADDRESSU]);
    const GLint wrapT = AddressOf(stageStates[YGLTSS_ADDRESSV]);
    if (t.appliedMagFilter != mag) {
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
        t.appliedMagFilter = mag;
    }
    if (t.appliedMinFilter != min) {
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
        t.appliedMinFilter = min;
    }
    if (t.appliedWrapS != wrapS) {
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrapS);
        t.appliedWrapS = wrapS;
    }
    if (t.appliedWrapT != wrapT) {
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrapT);
        t.appliedWrapT = wrapT;
    }
}

// ---- frames ----------------------------------------------------------------------------

void yGLDevice::Flush() {
    const std::vector<yGLFrameCommand>& commands = m_frame.Commands();
    for (; m_executed < commands.size(); ++m_executed) Execute(commands[m_executed], m_frame.Vertices());
    m_underway = true;
}

// Has to be called before the texels change: commands refer to the texture and hold no copy of its
// texels, so a pending draw would otherwise show the new picture. Once the frame is underway
// nothing is pending, and a texture not used in this frame needs no flush.
void yGLDevice::TextureChanging(const yGLTexture& texture) {
    if (!m_underway && texture.usedInFrame == m_frameNumber) Flush();
}

void yGLDevice::Execute(const yGLFrameCommand& c, const uint8_t* vertices) {
    const yGLFunctions& gl = m_context->gl;
    ApplyStates(c.states);
    m_drawnSincePresent = true;
    if (c.clear) {
        gl.ClearColor(static_cast<float>((c.clearColor >> 16) & 0xFF) / 255.0f,
                      static_cast<float>((c.clearColor >> 8) & 0xFF) / 255.0f,
                      static_cast<float>(c.clearColor & 0xFF) / 255.0f, 1.0f);
        gl.Clear(GL_COLOR_BUFFER_BIT);
        return;
    }
    if (c.magnify) {
        ExecuteMagnify(c);
        return;
    }
    VertexLayout layout;
    if (!LayoutOf(c.format, &layout)) return;
    ApplyTransforms(c);
    if (c.texture) {
        m_context->BindTexture(c.texture->Name());
        ApplyTextureParameters(*c.texture, c.states.stage);
        gl.Enable(GL_TEXTURE_2D);
    } else {
        gl.Disable(GL_TEXTURE_2D);
    }

    // Colours are ARGB words; OpenGL 1.3 takes bytes red, green, blue, alpha.
    const uint8_t* base = vertices + c.vertexOffset;
    m_colorScratch.resize(static_cast<size_t>(c.vertices) * 4);
    for (uint32_t i = 0; i < c.vertices; ++i) {
        uint32_t argb;
        std::memcpy(&argb, base + static_cast<size_t>(i) * layout.stride + layout.colorOffset, sizeof argb);
        uint8_t* out = &m_colorScratch[static_cast<size_t>(i) * 4];
        out[0] = static_cast<uint8_t>(argb >> 16);
        out[1] = static_cast<uint8_t>(argb >> 8);
        out[2] = static_cast<uint8_t>(argb);
        out[3] = static_cast<uint8_t>(argb >> 24);
    }
    gl.VertexPointer(layout.positionSize, GL_FLOAT, static_cast<GLsizei>(layout.stride), base);
    gl.ColorPointer(4, GL_UNSIGNED_BYTE, 0, m_colorScratch.data());
    gl.TexCoordPointer(2, GL_FLOAT, static_cast<GLsizei>(layout.stride), base + layout.texOffset);
    gl.DrawArrays(c.list ? GL_TRIANGLES : GL_TRIANGLE_STRIP, 0, static_cast<GLsizei>(c.vertices));
    ++m_counts.executed;
}

void yGLDevice::ExecuteMagnify(const yGLFrameCommand& c) {
    const yGLFunctions& gl = m_context->gl;
    // The fragments of the copy take the pixels' colours as they are: no texture and no
    // fragment program, which would replace them by a texel (the states of the command
    // already turned blending and the scissor off). The next draw's states turn the
    // program on again where it needs it.
    gl.Disable(GL_TEXTURE_2D);
    if (m_programOn) {
        gl.Disable(GL_FRAGMENT_PROGRAM_ARB);
        m_programOn = false;
    }
    // The raster position: the window's centre through identity transforms, then moved
    // in window pixels to the copy's lower-left corner (OpenGL's rows count from the
    // bottom). A move keeps the position valid wherever it goes, off the window too.
    ApplyTransforms(c);
    gl.RasterPos2f(0.0f, 0.0f);
    const float w = static_cast<float>(m_params.backBufferWidth);
    const float h = static_cast<float>(m_params.backBufferHeight);
    const float left = static_cast<float>(c.toX);
    const float bottom = h - static_cast<float>(c.toY) - static_cast<float>(c.source.h) * static_cast<float>(c.zoom);
    gl.Bitmap(0, 0, 0.0f, 0.0f, left - w / 2.0f, bottom - h / 2.0f, nullptr);
    const GLint fromBottom = static_cast<GLint>(m_params.backBufferHeight) - c.source.y - c.source.h;
    gl.PixelZoom(static_cast<float>(c.zoom), static_cast<float>(c.zoom));
    gl.CopyPixels(c.source.x, fromBottom, c.source.w, c.source.h, GL_COLOR);
    gl.PixelZoom(1.0f, 1.0f);
}

bool yGLDevice::Magnify(const yRect& source, int32_t toX, int32_t toY, int32_t zoom) {
    const int64_t w = m_params.backBufferWidth, h = m_params.backBufferHeight;
    if (zoom < 1 || zoom > kMaxZoom || source.w <= 0 || source.h <= 0 || source.x < 0 || source.y < 0 ||
        int64_t(source.x) + source.w > w || int64_t(source.y) + source.h > h) {
        yLog("yGLDevice:Magnify, no copy of %dx%d at (%d, %d) zoomed %d!", int(source.w), int(source.h),
             int(source.x), int(source.y), int(zoom));
        return false;
    }
    yGLStates states = m_states;
    states.render[YGLRS_ALPHABLENDENABLE] = 0;
    states.render[YGLRS_SCISSORTESTENABLE] = 0;
    m_frame.AddMagnify(states, source, toX, toY, zoom);
    if (m_underway) Flush();
    return true;
}

bool yGLDevice::DrawPrimitive(yGLPrimitive type, uint32_t startVertex, uint32_t primitiveCount) {
    const bool list = type == YGLPT_TRIANGLELIST;
    if ((!list && type != YGLPT_TRIANGLESTRIP) || !m_stream || m_stream->IsLocked() ||
        primitiveCount == 0) {
        return false;
    }
    VertexLayout layout;
    if (!LayoutOf(m_stream->Format(), &layout)) return false;
    const uint64_t count =
        list ? static_cast<uint64_t>(primitiveCount) * 3 : static_cast<uint64_t>(primitiveCount) + 2;
    if (static_cast<uint64_t>(startVertex) + count > m_stream->VertexCount()) return false;

    const size_t bytes = static_cast<size_t>(count) * layout.stride;
    const uint8_t* src = m_stream->Data() + static_cast<size_t>(startVertex) * layout.stride;
    yGLFrameCommand& c = m_frame.AddDraw(m_states, src, bytes);
    if (m_stream->Format() == YGLFVF_XYZRHW_DIFFUSE_TEX1) {
        // Positions are window pixels: a projection from the window's pixel grid, with
        // depth passed through (0..1 stays inside OpenGL's -1..1).
        c.projection = yGLMatrix::OrthoOffCenterLH(
            0.0f, static_cast<float>(m_params.backBufferWidth),
            static_cast<float>(m_params.backBufferHeight), 0.0f, 0.0f, 1.0f);
        c.view = yGLMatrix::Identity();
    } else {
        c.projection = m_projection;
        c.view = m_view;
    }
    c.texture = m_texture;
    c.content = m_texture ? m_texture->Content() : 0;
    if (m_texture) m_texture->usedInFrame = m_frameNumber;
    c.format = m_stream->Format();
    c.list = list;
    c.primitives = primitiveCount;
    c.vertices = static_cast<uint32_t>(count);

    ++m_counts.draws;
    m_counts.triangles += primitiveCount;
    if (!m_states.render[YGLRS_ALPHABLENDENABLE]) ++m_counts.unblended;
    if (m_states.render[YGLRS_SCISSORTESTENABLE]) ++m_counts.scissored;
    if (m_underway) Flush();
    return true;
}

yGLResult yGLDevice::Clear(uint32_t argb) {
    m_frame.AddClear(m_states, argb);
    if (m_underway) Flush();
    return YGL_OK;
}

// The flag only enforces that begin and end alternate: a second begin, or an end without a begin,
// is an error and changes nothing.
yGLResult yGLDevice::BeginScene() {
    if (m_inScene) return YGLERR_INVALIDCALL;
    m_inScene = true;
    return YGL_OK;
}

yGLResult yGLDevice::EndScene() {
    if (!m_inScene) return YGLERR_INVALIDCALL;
    m_inScene = false;
    return YGL_OK;
}

yGLResult yGLDevice::Present() {
    // Skipping requires that nothing of this frame was executed, that skipping is enabled and that
    // the last shown frame is still valid for comparison; ApplyDefaults revokes the last.
    if (!m_underway && m_skipUnchanged && m_shownValid && m_frame.SameAs(m_shown)) {
        // The window shows this very picture: nothing to draw, nothing to show.
        ++m_counts.unchanged;
    } else {
        Flush();
        SDL_GL_SwapBuffers();
        m_presented = true;
        m_drawnSincePresent = false;
        ++m_counts.presents;
        // The frame just shown becomes the one to compare with, and the older one comes back in
        // m_frame to be emptied below. Swapping avoids copying commands and vertices.
        std::swap(m_frame, m_shown);
        m_shownValid = true;
    }
    m_frame.Clear();
    m_executed = 0;
    m_underway = false;
    // Advances for skipped frames too, so that marks left on textures by the finished frame lapse.
    ++m_frameNumber;
    return YGL_OK;
}

std::unique_ptr<yGLTexture> yGLDevice::CreateTexture(uint32_t width, uint32_t height,
                                                     yGLFormat format) {
    // While the limit is still 0 in the context, the check below refuses every size.
    const uint32_t maxSize = MaxTextureSize();
    if (!IsPowerOfTwo(width) || !IsPowerOfTwo(height) || width > maxSize || height > maxSize ||
        (format != YGLFMT_A8R8G8B8 && format != YGLFMT_A1R5G5B5)) {
        yLog("yGLDevice:CreateTexture, unsupported texture %ux%u (format %d)!", width, height,
             static_cast<int>(format));
        return nullptr;
    }
    const yGLFunctions& gl = m_context->gl;
    // OpenGL keeps errors until they are asked for. Emptying them first means that the check after
    // the uploads reports this texture's errors alone.
    while (gl.GetError() != GL_NO_ERROR) {
    }
    GLuint name = 0;
    gl.GenTextures(1, &name);
    if (name == 0) {
        yLog("yGLDevice:CreateTexture, no texture name!");
        return nullptr;
    }
    m_context->BindTexture(name);
    // One level; the parameters make it complete without mipmaps.
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    // With GL_BGRA these reversed types put blue in the lowest bits and alpha in the highest,
    // which matches the 16-bit and 32-bit words of the two formats.
    const GLenum type =
        format == YGLFMT_A1R5G5B5 ? GL_UNSIGNED_SHORT_1_5_5_5_REV : GL_UNSIGNED_INT_8_8_8_8_REV;
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, static_cast<GLsizei>(width),
                  static_cast<GLsizei>(height), 0, GL_BGRA, type, nullptr);
    // Defined texels from the start: transparent black, in both formats all bits 0.
    // OpenGL leaves a texture made without data undefined, and every quad draws the
    // whole texture, the part beyond the surface's pixels included. The zeros go up in
    // bands of a few rows from one small block.
    const uint32_t bandRows = height < kZeroBandRows ? height : kZeroBandRows;
    std::unique_ptr<void, void (*)(void*)> zeros(
        std::calloc(static_cast<size_t>(width) * bandRows, yGLFormatBytes(format)), std::free);
    if (!zeros) {
        yLog("yGLDevice:CreateTexture, no memory to clear %ux%u texels!", width, height);
        // Deleting the bound texture makes OpenGL fall back to texture 0, and the remembered
        // binding has to follow. Otherwise a later texture given the same name would be taken as
        // already bound.
        m_context->boundTexture = 0;
        gl.DeleteTextures(1, &name);
        return nullptr;
    }
    // The block of zeros has no padding between rows. With OpenGL's default alignment of 4, a
    // 16-bit texture one texel wide would be read 4 bytes per row and past the end of the block.
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // The bands fit exactly, as a height above 16 is a multiple of 16 and a smaller one is a
    // single band. A 256 x 64 texture of 4-byte texels takes 4 uploads from a block of 16384
    // bytes.
    for (uint32_t y = 0; y < height; y += bandRows) {
        gl.TexSubImage2D(GL_TEXTURE_2D, 0, 0, static_cast<GLint>(y), static_cast<GLsizei>(width),
                         static_cast<GLsizei>(bandRows), GL_BGRA, type, zeros.get());
    }
    const GLenum error = gl.GetError();
    if (error != GL_NO_ERROR) {
        yLog("yGLDevice:CreateTexture, glTexImage2D failed for %ux%u (GL error 0x%x)!", width,
             height, static_cast<unsigned>(error));
        m_context->boundTexture = 0;
        gl.DeleteTextures(1, &name);
        return nullptr;
    }
    auto texture = std::make_unique<yGLTexture>(m_context, name, width, height, format);
    return texture;
}

// A null texture is accepted and makes the following draws untextured. The pointer is not owned.
bool yGLDevice::SetTexture(uint32_t stage, yGLTexture* texture) {
    if (stage != 0) return false;
    m_texture = texture;
    return true;
}

bool yGLDevice::GetFrontBufferData(uint8_t* dst, uint32_t pitch) const {
    const uint32_t w = m_params.backBufferWidth;
    const uint32_t h = m_params.backBufferHeight;
    if (!dst || w == 0 || h == 0 || pitch / 4 < w || !m_presented) return false;
    // A frame in progress has drawn over the presented picture: the window still shows it.
    if (m_drawnSincePresent) {
        return yNativeWindow::ReadPicture(yNativeWindow::Get().display, m_params.deviceWindow, w, h, dst, pitch);
    }
    // After the copy swap the drawing buffer still holds the picture just presented.
    // OpenGL's rows run bottom-up: read them in one call, then turn them over.
    const size_t row = static_cast<size_t>(w) * 4;
    std::vector<uint8_t> bottomUp;
    try {
        bottomUp.resize(row * h);
    } catch (...) {
        return false;
    }
    const yGLFunctions& gl = m_context->gl;
    while (gl.GetError() != GL_NO_ERROR) {
    }
    gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.PixelStorei(GL_PACK_ROW_LENGTH, 0);
    gl.ReadPixels(0, 0, static_cast<GLsizei>(w), static_cast<GLsizei>(h), GL_BGRA,
                  GL_UNSIGNED_INT_8_8_8_8_REV, bottomUp.data());
    if (gl.GetError() != GL_NO_ERROR) return false;
    for (uint32_t y = 0; y < h; ++y) {
        const uint8_t* src = bottomUp.data() + row * (h - 1 - y);
        uint8_t* out = dst + static_cast<size_t>(pitch) * y;
        std::memcpy(out, src, row);
        for (uint32_t x = 0; x < w; ++x) out[x * 4 + 3] = 0xFF;
    }
    return true;
}

uint32_t yGLDevice::MaxTextureSize() const {
    return m_context->maxTextureSize;
}

uint64_t yGLDevice::TextureUploadCount() const {
    return m_context->textureUploads;
}
