#include "capture/CCaptureRenderer.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>

#include "capture/CGStreamer.h"
#include "capture/CJpegDecoder.h"
#include "core/yLog.h"
#include "gfx/yGfx.h"
#include "gfx/ySurface.h"
#include "gfx/ySurfaceManager.h"

namespace {

// The pixel formats the renderer takes: 32-bit BGRx, which the picture surface holds as
// it comes, and 24-bit BGR.
const char kSubtypeBgrx[] = "BGRx";
const char kSubtypeBgr[] = "BGR";

// Bits a pixel of an accepted subtype; 0 for any other.
uint16_t BitsOf(const std::string& subtype) {
    if (subtype == kSubtypeBgrx) return 32;
    if (subtype == kSubtypeBgr) return 24;
    return 0;
}

// Bytes between the starts of two rows of a frame of that many bits a pixel, as
// GStreamer lays raw video out: the row's bytes rounded up to 4.
size_t RowStride(size_t width, uint16_t bits = 24) { return (width * (bits / 8) + 3) & ~size_t(3); }

// Whether frames of the header can be copied into a surface of its size.
bool Drawable(const CCaptureBitmapHeader& h) {
    return h.biWidth > 0 && h.biHeight > 0 && h.biWidth <= 0xFFFF && h.biHeight <= 0xFFFF;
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
        t.header.biHeight = height;  // positive: the copy is told the rows' order itself
    }
    int num = 0, den = 0;
    if (gst_structure_get_fraction(s, "framerate", &num, &den) && num > 0 && den > 0)
        t.avgTimePerFrame = int64_t(10000000) * den / num;
    if (gst_structure_get_fraction(s, "pixel-aspect-ratio", &num, &den) && num > 0 && den > 0) {
        t.pixelAspectNum = uint32_t(num);
        t.pixelAspectDen = uint32_t(den);
    }

    if (const uint16_t bits = BitsOf(t.subtype)) {
        t.header.biBitCount = bits;
        if (t.hasFormat && width > 0 && height > 0) {
            const uint64_t bytes = uint64_t(RowStride(size_t(width), bits)) * uint64_t(height);
            t.header.biSizeImage = bytes <= 0xFFFFFFFFu ? uint32_t(bytes) : 0;
        }
    }
    return t;
}

// ---- construction -------------------------------------------------------------------------

CCaptureRenderer::CCaptureRenderer(bool live, ySurfaceManager* surfaces)
    : m_surfaces(surfaces), m_live(live) {
    if (!m_surfaces && yGfx::Instance()) m_surfaces = yGfx::Instance()->GetSurfaceManager();
    if (!CGStreamer::Init()) return;

    m_sink = gst_element_factory_make("appsink", "Sampler");
    if (!m_sink) {
        yLog("CCaptureRenderer:CCaptureRenderer, no appsink element!");
        return;
    }
    gst_object_ref_sink(m_sink);
    GstCaps* accepted = gst_caps_from_string("video/x-raw, format=(string){ BGRx, BGR }");
    // Live sources: no waiting for time stamps and at most one frame kept. The file:
    // each frame at its time, so it plays at its own speed.
    g_object_set(m_sink, "caps", accepted, "sync", gboolean(!m_live), "max-buffers", 1u, "drop", TRUE,
                 "enable-last-sample", FALSE, "emit-signals", FALSE, nullptr);
    gst_caps_unref(accepted);

    GstAppSinkCallbacks callbacks = {};
    callbacks.new_sample = [](GstAppSink* sink, gpointer self) -> GstFlowReturn {
        return static_cast<GstFlowReturn>(OnNewSample(sink, self));
    };
    callbacks.new_preroll = [](GstAppSink* sink, gpointer self) -> GstFlowReturn {
        return static_cast<GstFlowReturn>(OnNewPreroll(sink, self));
    };
    gst_app_sink_set_callbacks(GST_APP_SINK(m_sink), &callbacks, this, nullptr);
}

CCaptureRenderer::~CCaptureRenderer() {
    if (m_scalerPad) {
        gst_pad_remove_probe(m_scalerPad, m_probe);
        gst_object_unref(m_scalerPad);
    }
    m_scalerPad = nullptr;
    if (m_sizeFilter) gst_object_unref(m_sizeFilter);
    m_sizeFilter = nullptr;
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
    self->TakeSample(sample);
    gst_sample_unref(sample);
    ++self->m_samples;
    return GST_FLOW_OK;
}

int CCaptureRenderer::OnScalerEvent(GstPad*, void* data, void* self) {
    auto* info = static_cast<GstPadProbeInfo*>(data);
    GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
    if (event && GST_EVENT_TYPE(event) == GST_EVENT_CAPS) {
        GstCaps* caps = nullptr;
        gst_event_parse_caps(event, &caps);
        static_cast<CCaptureRenderer*>(self)->TakeSourceCaps(caps);
    }
    return GST_PAD_PROBE_OK;
}

void CCaptureRenderer::TakeSourceCaps(const GstCaps* caps) {
    const CCaptureMediaType t = CCaptureMediaType::FromCaps(caps);
    SourceShape shape;
    shape.known = true;
    if (t.hasFormat && t.header.biWidth > 0 && t.header.biHeight > 0 && t.header.biWidth <= 0xFFFF &&
        t.header.biHeight <= 0xFFFF) {
        shape.width = uint16_t(t.header.biWidth);
        shape.height = uint16_t(t.header.biHeight);
    }
    shape.aspectNum = t.pixelAspectNum;
    shape.aspectDen = t.pixelAspectDen;
    // A JPEG source decoded at a reduced size says its own size beside the frames'.
    const GstStructure* s = caps && gst_caps_get_size(caps) > 0 ? gst_caps_get_structure(caps, 0) : nullptr;
    int sourceWidth = 0, sourceHeight = 0;
    if (s && gst_structure_get_int(s, CJpegDecoder::kSourceWidthField, &sourceWidth) &&
        gst_structure_get_int(s, CJpegDecoder::kSourceHeightField, &sourceHeight) && shape.width > 0 &&
        sourceWidth > 0 && sourceHeight > 0 && sourceWidth <= 0xFFFF && sourceHeight <= 0xFFFF) {
        shape.width = uint16_t(sourceWidth);
        shape.height = uint16_t(sourceHeight);
    }
    {
        std::lock_guard<std::mutex> hold(m_formatMutex);
        m_source = shape;
        // The next Update applies the new shape even when the frames keep their format.
        ++m_formatSerial;
    }
    // Before the scaler sees these caps: it negotiates its output against the filter.
    Refit();
}

void CCaptureRenderer::Refit() {
    std::lock_guard<std::mutex> fit(m_fitMutex);
    if (!m_sizeFilter) return;
    SourceShape source;
    {
        std::lock_guard<std::mutex> hold(m_formatMutex);
        source = m_source;
    }
    // Shrunk to its place when it does not fit in it; otherwise (smaller, or nothing to
    // place yet) the frames keep the source's size, and the display scales them.
    uint16_t w = 0, h = 0;
    if (m_placer && source.width > 0 && source.height > 0) {
        const yRect place = m_placer(source.width, source.height, source.aspectNum, source.aspectDen, m_stretched);
        if (place.w > 0 && place.h > 0 && place.w <= 0xFFFF && place.h <= 0xFFFF &&
            (source.width > place.w || source.height > place.h)) {
            w = uint16_t(place.w);
            h = uint16_t(place.h);
        }
    }
    if (w == m_fitWidth && h == m_fitHeight) return;
    m_fitWidth = w;
    m_fitHeight = h;
    GstCaps* caps = w ? gst_caps_new_simple("video/x-raw", "width", G_TYPE_INT, int(w), "height", G_TYPE_INT, int(h),
                                            nullptr)
                      : gst_caps_new_empty_simple("video/x-raw");
    g_object_set(m_sizeFilter, "caps", caps, nullptr);
    gst_caps_unref(caps);
}

bool CCaptureRenderer::QueryPlace(void* self, int width, int height, int num, int den, int* placeWidth,
                                  int* placeHeight) {
    auto* renderer = static_cast<CCaptureRenderer*>(self);
    if (!renderer || width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF || num <= 0 || den <= 0)
        return false;
    std::lock_guard<std::mutex> fit(renderer->m_fitMutex);
    if (!renderer->m_placer) return false;
    const yRect place =
        renderer->m_placer(uint16_t(width), uint16_t(height), uint32_t(num), uint32_t(den), renderer->m_stretched);
    *placeWidth = place.w;
    *placeHeight = place.h;
    return place.w > 0 && place.h > 0;
}

void CCaptureRenderer::SetPlacement(CPicturePlacer placer, bool stretched) {
    {
        std::lock_guard<std::mutex> fit(m_fitMutex);
        if (placer == m_placer && stretched == m_stretched) return;
        m_placer = placer;
        m_stretched = stretched;
    }
    Refit();
}

void CCaptureRenderer::ShrinkWith(GstElement* scaler, GstElement* sizeFilter) {
    if (!scaler || !sizeFilter || m_scalerPad) return;
    GstPad* pad = gst_element_get_static_pad(scaler, "sink");
    if (!pad) {
        yLog("CCaptureRenderer:ShrinkWith, the scaler has no sink pad!");
        return;
    }
    {
        std::lock_guard<std::mutex> fit(m_fitMutex);
        m_sizeFilter = GST_ELEMENT(gst_object_ref(sizeFilter));
    }
    m_scalerPad = pad;
    m_probe = gst_pad_add_probe(
        pad, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM,
        [](GstPad* p, GstPadProbeInfo* info, gpointer self) {
            return static_cast<GstPadProbeReturn>(OnScalerEvent(p, info, self));
        },
        this, nullptr);
}

int CCaptureRenderer::OnNewPreroll(GstAppSink* sink, void* data) {
    // The frame a paused pipeline stands on: after a seek or a step it is the picture
    // the user asked for. It plays again as a sample when the pipeline plays on.
    auto* self = static_cast<CCaptureRenderer*>(data);
    GstSample* sample = gst_app_sink_pull_preroll(sink);
    if (!sample) return GST_FLOW_OK;
    self->TakeSample(sample);
    gst_sample_unref(sample);
    return GST_FLOW_OK;
}

void CCaptureRenderer::TakeSample(GstSample* sample) {
    // A new format first goes through CheckMediaType; frames of a refused one are skipped.
    GstCaps* caps = gst_sample_get_caps(sample);
    const bool same = caps == m_lastCaps || (caps && m_lastCaps && gst_caps_is_equal(caps, m_lastCaps));
    if (!same) {
        gst_caps_replace(&m_lastCaps, caps);
        m_lastCapsAccepted = CheckMediaType(CCaptureMediaType::FromCaps(caps));
    }
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    GstMapInfo map;
    if (!m_lastCapsAccepted || !buffer || !gst_buffer_map(buffer, &map, GST_MAP_READ)) return;
    const bool copied = RenderFrame(map.data, map.size, yRowOrder::TopDown);
    gst_buffer_unmap(buffer, &map);
    if (!copied) return;
    // Where the frame stands in the file: its time stamp in the stream's own time (the
    // segment after a seek counts from the place sought). A frame clipped at a seek's
    // place starts there.
    const GstSegment* segment = gst_sample_get_segment(sample);
    const GstClockTime pts = GST_BUFFER_PTS(buffer);
    guint64 streamTime = 0;
    if (segment && segment->format == GST_FORMAT_TIME && GST_CLOCK_TIME_IS_VALID(pts) &&
        gst_segment_to_stream_time_full(segment, GST_FORMAT_TIME, pts, &streamTime) > 0)
        m_shownTime.store(int64_t(streamTime));
    else if (segment && segment->format == GST_FORMAT_TIME && GST_CLOCK_TIME_IS_VALID(pts))
        m_shownTime.store(0);  // before the stream's start
    const GstClockTime duration = GST_BUFFER_DURATION(buffer);
    m_shownDuration.store(GST_CLOCK_TIME_IS_VALID(duration) ? int64_t(duration) : -1);
}

bool CCaptureRenderer::ShouldDrawSampleNow() const { return m_live; }

void CCaptureRenderer::SetFrozen(bool frozen) {
    // Under the table's lock: a copy under way ends before the flag changes, and every
    // later copy reads the new flag under the lock.
    ySurfaceManagerLock hold(m_surfaces);
    m_frozen.store(frozen);
}

bool CCaptureRenderer::CheckMediaType(const CCaptureMediaType& type) {
    // Only BGRx or BGR with a format; the major type is not examined.
    const uint16_t bits = BitsOf(type.subtype);
    if (!bits || !type.hasFormat) return false;

    // The header becomes the format of the copy, with the bits of its subtype.
    CCaptureBitmapHeader h = type.header;
    h.biBitCount = bits;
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

    // The surface and the picture fields follow on the main thread (Update).
    return true;
}

bool CCaptureRenderer::DoRenderSample(const uint8_t* data, size_t size) {
    return RenderFrame(data, size, yRowOrder::BottomUp);
}

bool CCaptureRenderer::RenderFrame(const uint8_t* data, size_t size, yRowOrder order) {
    if (m_frozen.load() || !data || !m_surfaces) return false;
    CCaptureBitmapHeader h;
    {
        std::lock_guard<std::mutex> hold(m_formatMutex);
        h = m_header;
    }
    // Top-down (negative) and empty formats write nothing.
    if (!Drawable(h)) return false;
    const bool bgrx = h.biBitCount == 32;
    const size_t width = size_t(h.biWidth), height = size_t(h.biHeight);
    const size_t stride = RowStride(width, h.biBitCount);
    if (size < stride * (height - 1) + (bgrx ? 4 : 3) * width) return false;

    // Look-up and copy under the table's lock: the main thread's drawing of the picture
    // and every change of the table wait meanwhile. The picture may have been held while
    // this frame waited for the lock: SetFrozen stores under the same lock, so the flag
    // read here is the last word.
    ySurfaceManagerLock hold(m_surfaces);
    if (m_frozen.load()) return false;
    ySurface* surface = m_surfaces->Get(m_pictureSurfaceId);
    if (!surface || surface->width != width || surface->height != height) return false;
    if (!surface->Lock(YLOCK_WRITE)) return false;
    const bool opaque =
        bgrx ? surface->WriteFrameBGRX32(data, stride, order) : surface->WriteFrameBGR24(data, stride, order);
    surface->Unlock();  // marks the textures for refreshing
    // Every pixel was written opaque: the refresh need not learn that from the texels.
    if (opaque) surface->DeclareOpaque();
    return true;
}

// ---- the main thread ------------------------------------------------------------------------

void CCaptureRenderer::Update() {
    CCaptureBitmapHeader h;
    uint32_t aspectNum = 1, aspectDen = 1;
    SourceShape source;
    uint32_t serial = 0;
    {
        std::lock_guard<std::mutex> hold(m_formatMutex);
        h = m_header;
        aspectNum = m_aspectNum;
        aspectDen = m_aspectDen;
        source = m_source;
        serial = m_formatSerial;
    }
    // A held picture keeps its surface until it is let go.
    if (serial == m_appliedSerial || m_frozen.load()) return;
    m_appliedSerial = serial;
    m_frameWidth = uint16_t(h.biWidth);
    m_frameHeight = uint16_t(h.biHeight);
    // The picture is the source's where the pipeline may have shrunk it.
    const bool fromSource = source.known && source.width > 0;
    m_pictureWidth = fromSource ? source.width : m_frameWidth;
    m_pictureHeight = fromSource ? source.height : m_frameHeight;
    m_pixelAspectNum = fromSource ? source.aspectNum : aspectNum;
    m_pixelAspectDen = fromSource ? source.aspectDen : aspectDen;
    if (!Drawable(h) || !m_surfaces) return;

    ySurfaceManagerLock hold(m_surfaces);
    const ySurface* current = m_surfaces->Get(m_pictureSurfaceId);
    if (current && current->width == h.biWidth && current->height == h.biHeight) return;
    // A format of another size gets a surface of its own size.
    if (current) m_surfaces->Release(m_pictureSurfaceId);
    m_pictureSurfaceId = m_surfaces->Create(h.biWidth, h.biHeight);
}
