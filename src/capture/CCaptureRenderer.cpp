#include "capture/CCaptureRenderer.h"

#include <SDL.h>
#include <gst/app/gstappsink.h>
#include <gst/gst.h>

#include <cstring>

#include "capture/CVideoCapture.h"
#include "core/yLog.h"
#include "gfx/yColor.h"
#include "gfx/yGfx.h"
#include "gfx/ySurface.h"
#include "gfx/ySurfaceManager.h"
#include "gfx/ySurface_DirectX.h"

namespace {

// The only pixel format the renderer takes: 24-bit BGR.
const char kAcceptedSubtype[] = "BGR";

// Bytes between the starts of two rows of a 24-bit frame: 3 x width rounded up to 4.
size_t RowStride(size_t width) { return (width * 3 + 3) & ~size_t(3); }

// Whether frames of the header can be copied into a surface of its size.
bool Drawable(const CCaptureBitmapHeader& h) {
    return h.biWidth > 0 && h.biHeight > 0 && h.biWidth <= 0xFFFF && h.biHeight <= 0xFFFF;
}

// One row of BGR bytes into ARGB words (red bits 16-23, green 8-15, blue 0-7): fixed
// shifts, which the compiler turns into vector code.
void CopyRowArgb(const uint8_t* src, uint32_t* dst, int32_t width, uint32_t alpha) {
    for (int32_t c = 0; c < width; ++c, src += 3)
        dst[c] = alpha | (uint32_t(src[2]) << 16) | (uint32_t(src[1]) << 8) | uint32_t(src[0]);
}

}  // namespace

// ---- media types ------------------------------------------------------------------------

CCaptureMediaType CCaptureMediaType::FromCaps(const GstCaps* caps) {
    CCaptureMediaType t;
    if (!caps || gst_caps_is_empty(caps) || gst_caps_is_any(caps)) return t;
    const GstStructure* s = gst_caps_get_structure(caps, 0);
    t.majorType = gst_structure_get_name(s);
    if (const char* format = gst_structure_get_string(s, "format")) t.subtype = format;

    int width = 0, height = 0;
    if (gst_structure_get_int(s, "width", &width) && gst_structure_get_int(s, "height", &height)) {
        t.hasFormat = true;
        t.header.biWidth = width;
        t.header.biHeight = height;  // the pipeline delivers the rows bottom-up
    }
    int num = 0, den = 0;
    if (gst_structure_get_fraction(s, "framerate", &num, &den) && num > 0 && den > 0)
        t.avgTimePerFrame = int64_t(10000000) * den / num;
    if (gst_structure_get_fraction(s, "pixel-aspect-ratio", &num, &den) && num > 0 && den > 0) {
        t.pixelAspectNum = uint32_t(num);
        t.pixelAspectDen = uint32_t(den);
    }

    if (t.subtype == kAcceptedSubtype) {
        t.header.biBitCount = 24;
        if (t.hasFormat && width > 0 && height > 0) {
            const uint64_t bytes = uint64_t(RowStride(size_t(width))) * uint64_t(height);
            t.header.biSizeImage = bytes <= 0xFFFFFFFFu ? uint32_t(bytes) : 0;
        }
    }
    return t;
}

// ---- construction -------------------------------------------------------------------------

CCaptureRenderer::CCaptureRenderer(bool live, ySurfaceManager* surfaces)
    : m_surfaces(surfaces), m_live(live) {
    if (!m_surfaces && yGfx::Instance()) m_surfaces = yGfx::Instance()->GetSurfaceManager();
    if (!CVideoCapture::InitGStreamer()) return;

    m_sink = gst_element_factory_make("appsink", "Sampler");
    if (!m_sink) {
        yLog("CCaptureRenderer:CCaptureRenderer, no appsink element!");
        return;
    }
    gst_object_ref_sink(m_sink);
    GstCaps* accepted = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, kAcceptedSubtype, nullptr);
    // Live sources: no waiting for time stamps and at most one frame kept. The file:
    // each frame at its time, so it plays at its own speed.
    g_object_set(m_sink, "caps", accepted, "sync", gboolean(!m_live), "max-buffers", 1u, "drop", TRUE,
                 "enable-last-sample", FALSE, "emit-signals", FALSE, nullptr);
    gst_caps_unref(accepted);

    GstAppSinkCallbacks callbacks = {};
    callbacks.new_sample = [](GstAppSink* sink, gpointer self) -> GstFlowReturn {
        return static_cast<GstFlowReturn>(OnNewSample(sink, self));
    };
    gst_app_sink_set_callbacks(GST_APP_SINK(m_sink), &callbacks, this, nullptr);
}

CCaptureRenderer::~CCaptureRenderer() {
    if (m_surfaces) m_surfaces->Release(m_pictureSurfaceId);
    m_pictureSurfaceId = -1;
    gst_caps_replace(&m_lastCaps, nullptr);
    if (m_sink) gst_object_unref(m_sink);
    m_sink = nullptr;
}

// ---- the streaming thread -----------------------------------------------------------------

int CCaptureRenderer::OnNewSample(GstAppSink* sink, void* data) {
    auto* self = static_cast<CCaptureRenderer*>(data);
    GstSample* sample = gst_app_sink_pull_sample(sink);
    if (!sample) return GST_FLOW_OK;

    // A new format first goes through CheckMediaType; frames of a refused one are skipped.
    GstCaps* caps = gst_sample_get_caps(sample);
    const bool same = caps == self->m_lastCaps ||
                      (caps && self->m_lastCaps && gst_caps_is_equal(caps, self->m_lastCaps));
    if (!same) {
        gst_caps_replace(&self->m_lastCaps, caps);
        self->m_lastCapsAccepted = self->CheckMediaType(CCaptureMediaType::FromCaps(caps));
    }
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    GstMapInfo map;
    if (self->m_lastCapsAccepted && buffer && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
        self->RenderFrame(map.data, map.size, CRowOrder::TopDown);
        gst_buffer_unmap(buffer, &map);
    }
    gst_sample_unref(sample);
    ++self->m_samples;
    return GST_FLOW_OK;
}

bool CCaptureRenderer::ShouldDrawSampleNow() const { return m_live; }

void CCaptureRenderer::SetFrozen(bool frozen) {
    // Under the table's lock: a copy under way ends before the flag changes, and every
    // later copy reads the new flag under the lock.
    ySurfaceManagerLock hold(m_surfaces);
    m_frozen.store(frozen);
}

bool CCaptureRenderer::CheckMediaType(const CCaptureMediaType& type) {
    // 1. Only 24-bit BGR with a format; the major type is not examined.
    if (type.subtype != kAcceptedSubtype || !type.hasFormat) return false;

    // 2. The header becomes the format of the copy.
    const CCaptureBitmapHeader& h = type.header;
    {
        std::lock_guard<std::mutex> hold(m_formatMutex);
        m_header = h;
        m_aspectNum = type.pixelAspectNum;
        m_aspectDen = type.pixelAspectDen;
        ++m_formatSerial;
    }
    yLog("CheckMediaType");
    yLog("  AvgTimePerFrame:%d", static_cast<int>(type.avgTimePerFrame));
    yLog("  niHeight:%d  biWidth:%d  biBitCount:%d  biPlanes:%d  biCompression:%d  biClrUsed:%d  "
         "biClrImportant:%d  biXPelsPerMeter:%d  biYPelsPerMeter:%d  ",
         h.biHeight, h.biWidth, h.biBitCount, h.biPlanes, static_cast<int>(h.biCompression),
         static_cast<int>(h.biClrUsed), static_cast<int>(h.biClrImportant), h.biXPelsPerMeter,
         h.biYPelsPerMeter);
    if (type.pixelAspectNum != type.pixelAspectDen)
        yLog("  pixelAspectRatio:%u/%u", type.pixelAspectNum, type.pixelAspectDen);

    // 3., 4. The surface and the picture fields follow on the main thread (Update).
    return true;
}

bool CCaptureRenderer::DoRenderSample(const uint8_t* data, size_t size) {
    return RenderFrame(data, size, CRowOrder::BottomUp);
}

bool CCaptureRenderer::RenderFrame(const uint8_t* data, size_t size, CRowOrder order) {
    if (m_frozen.load() || !data || !m_surfaces) return false;
    CCaptureBitmapHeader h;
    {
        std::lock_guard<std::mutex> hold(m_formatMutex);
        h = m_header;
    }
    // Top-down (negative) and empty formats write nothing.
    if (!Drawable(h)) return false;
    const size_t width = size_t(h.biWidth), height = size_t(h.biHeight);
    const size_t stride = RowStride(width);
    if (size < stride * (height - 1) + 3 * width) return false;

    // Look-up and copy under the table's lock: the main thread's drawing of the picture
    // and every change of the table wait meanwhile. The picture may have been held while
    // this frame waited for the lock: SetFrozen stores under the same lock, so the flag
    // read here is the last word.
    ySurfaceManagerLock hold(m_surfaces);
    if (m_frozen.load()) return false;
    ySurface* surface = m_surfaces->Get(m_pictureSurfaceId);
    if (!surface || surface->width != width || surface->height != height) return false;
    if (!surface->Lock(YLOCK_WRITE)) return false;
    const bool opaque = CopyFrame(surface, data, stride, h.biWidth, h.biHeight, order);
    surface->Unlock();  // marks the textures for refreshing
    // Every pixel was written opaque: the refresh need not learn that from the texels.
    if (opaque) {
        if (auto* texture = dynamic_cast<ySurface_DirectX*>(surface)) texture->DeclareOpaque();
    }
    return true;
}

bool CCaptureRenderer::CopyFrame(ySurface* surface, const uint8_t* data, size_t stride, int32_t width,
                                 int32_t height, CRowOrder order) {
    // The surface row of frame row r.
    const bool bottomUp = order == CRowOrder::BottomUp;
    auto target = [bottomUp, height](int32_t r) { return bottomUp ? height - 1 - r : r; };
    // Row by row straight into the texture surface's own storage (32-bit ARGB, the
    // picture surface's): the same pixels SetPixel24 gives, opaque, without a call per
    // pixel.
    SDL_Surface* sdl = surface->GetSDLSurface();
    const SDL_PixelFormat* f = sdl ? sdl->format : nullptr;
    if (f && sdl->pixels && f->BytesPerPixel == 4 && f->Rmask == 0x00FF0000u && f->Gmask == 0x0000FF00u &&
        f->Bmask == 0x000000FFu && !surface->colorKeySet) {
        const uint32_t alpha = PackAlpha(f, 255);
        uint8_t* base = static_cast<uint8_t*>(sdl->pixels);
        const size_t pitch = size_t(sdl->pitch);
        for (int32_t r = 0; r < height; ++r)
            CopyRowArgb(data + size_t(r) * stride,
                        reinterpret_cast<uint32_t*>(base + size_t(target(r)) * pitch), width, alpha);
        return f->Amask == 0xFF000000u && alpha == 0xFF000000u;
    }
    // Any other storage (or a colour key): pixel by pixel.
    for (int32_t r = 0; r < height; ++r) {
        const uint8_t* src = data + size_t(r) * stride;
        for (int32_t c = 0; c < width; ++c, src += 3) {
            const uint8_t rgb[3] = {src[2], src[1], src[0]};
            surface->SetPixel24(int16_t(c), int16_t(target(r)), rgb);
        }
    }
    return false;
}

// ---- the main thread ------------------------------------------------------------------------

void CCaptureRenderer::Update() {
    CCaptureBitmapHeader h;
    uint32_t aspectNum = 1, aspectDen = 1;
    uint32_t serial = 0;
    {
        std::lock_guard<std::mutex> hold(m_formatMutex);
        h = m_header;
        aspectNum = m_aspectNum;
        aspectDen = m_aspectDen;
        serial = m_formatSerial;
    }
    // A held picture keeps its surface until it is let go.
    if (serial == m_appliedSerial || m_frozen.load()) return;
    m_appliedSerial = serial;
    m_pictureWidth = uint16_t(h.biWidth);
    m_pictureHeight = uint16_t(h.biHeight);
    m_pixelAspectNum = aspectNum;
    m_pixelAspectDen = aspectDen;
    if (!Drawable(h) || !m_surfaces) return;

    ySurfaceManagerLock hold(m_surfaces);
    const ySurface* current = m_surfaces->Get(m_pictureSurfaceId);
    if (current && current->width == h.biWidth && current->height == h.biHeight) return;
    // A format of another size gets a surface of its own size.
    if (current) m_surfaces->Release(m_pictureSurfaceId);
    m_pictureSurfaceId = m_surfaces->Create(h.biWidth, h.biHeight);
}
