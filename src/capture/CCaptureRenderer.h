#pragma once

// The renderer at the end of the capture pipeline: it accepts only 24-bit BGR video and
// copies every frame into a surface of the surface manager, the picture surface, which
// the application draws by its id on every frame.
//
// In the pipeline the renderer is an appsink (its element, named "Sampler", made by the
// constructor; the capture manager adds it to its pipeline and links its pad "sink").
// The sink's streaming-thread callbacks offer each new format to CheckMediaType and
// hand each frame of an accepted format to the copy (RenderFrame): every frame played,
// and every frame the sink prerolls on (a file paused, stepped or sought while paused
// shows the frame it stopped on). The time of the frame copied last is kept
// (ShownTime), so a file's player knows which frame the picture shows. Frames reach it as
// 24-bit BGR in GStreamer's row order, top row first, with a row stride of 3 x width
// rounded up to 4 bytes; the copy writes each row where it belongs, so the pipeline
// needs no flip of its own. DoRenderSample takes frames stored bottom-up, as Windows
// bitmaps are.
//
// Threads:
//   - CheckMediaType and DoRenderSample run on the streaming thread (tests call them on
//     the main thread too). They make no OpenGL call: an accepted format is only
//     recorded, and the main thread's Update turns it into the picture surface.
//   - DoRenderSample holds the surface manager's lock around the look-up of the picture
//     surface, the test of the frozen flag and the copy, so the main thread's drawing of
//     the picture (which holds the same lock), SetFrozen and every change of the surface
//     table exclude it. Whoever stops the pipeline must therefore not hold that lock.
//   - Update, the picture fields and the destructor belong to the main thread. The
//     destructor may run only once the sink is stopped (its pipeline in NULL), so that no
//     frame reaches a destroyed renderer.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

#include "gfx/ySurface.h"

typedef struct _GstAppSink GstAppSink;
typedef struct _GstCaps GstCaps;
typedef struct _GstElement GstElement;
typedef struct _GstSample GstSample;

class ySurfaceManager;

// The picture description of a video format, in the fields of a Windows bitmap header.
struct CCaptureBitmapHeader {
    uint32_t biSize = 40;          // size of the header record
    int32_t biWidth = 0;           // pixels per row
    int32_t biHeight = 0;          // rows; positive: stored bottom-up, negative: top-down
    uint16_t biPlanes = 1;         // always 1
    uint16_t biBitCount = 0;       // bits per pixel: 24 for BGR, 0 when not known here
    uint32_t biCompression = 0;    // 0: uncompressed
    uint32_t biSizeImage = 0;      // bytes of one frame (stride x rows), 0 when not known
    int32_t biXPelsPerMeter = 0;   // not given by the capture layer: 0
    int32_t biYPelsPerMeter = 0;   // not given by the capture layer: 0
    uint32_t biClrUsed = 0;        // no palette: 0
    uint32_t biClrImportant = 0;   // no palette: 0
};

// A video format as CheckMediaType judges it.
struct CCaptureMediaType {
    std::string majorType;         // the stream's kind, e.g. "video/x-raw", "image/jpeg"
    std::string subtype;           // pixel format of raw video ("BGR", "YUY2", ...); "" for none
    bool hasFormat = false;        // the format gives a picture size (the header below)
    int64_t avgTimePerFrame = 0;   // time of one frame in 100 ns units; 0 when not fixed
    CCaptureBitmapHeader header;   // valid when hasFormat
    // The pixel aspect ratio, the width of one pixel to its height: 1:1 (square pixels)
    // unless the format gives another with both terms above 0.
    uint32_t pixelAspectNum = 1;
    uint32_t pixelAspectDen = 1;

    // The format of caps as the renderer copies frames of it (a positive height: the
    // copy knows the pipeline's row order). Null or empty caps give an empty type.
    static CCaptureMediaType FromCaps(const GstCaps* caps);
};

class CCaptureRenderer {
public:
    // live: frames are drawn as they arrive (cameras); false: each frame waits for its
    // time stamp (a file, which thus plays at its own speed). surfaces: the table the
    // picture surface lives in; null means the process-wide graphics system's. Makes the
    // sink element; without GStreamer (or the appsink element) Sink() is null.
    explicit CCaptureRenderer(bool live, ySurfaceManager* surfaces = nullptr);
    // Releases the picture surface and the renderer's reference to the sink.
    virtual ~CCaptureRenderer();
    CCaptureRenderer(const CCaptureRenderer&) = delete;
    CCaptureRenderer& operator=(const CCaptureRenderer&) = delete;

    // True for live sources: every frame is drawn as soon as it arrives, without waiting
    // for its time stamp, and the sink keeps at most one frame, never a queue of old
    // ones. False for the file, whose frames are drawn at their time.
    virtual bool ShouldDrawSampleNow() const;
    // Copies one frame of the last accepted format into the picture surface: the bytes
    // at r x stride + 3 x c (blue, green, red) become pixel (c, height - 1 - r). True
    // when the frame was copied. Nothing is written (false) while frozen, for a null or
    // short frame, without a picture surface, while the surface's size differs from the
    // format's (a new size waits for Update), and for formats without a positive width
    // and height.
    virtual bool DoRenderSample(const uint8_t* data, size_t size);
    // DoRenderSample's copy for frames whose rows come in the order given: BottomUp is
    // DoRenderSample; TopDown makes the bytes at r x stride + 3 x c pixel (c, r). The
    // sink's callback copies the pipeline's frames this way. The pixels are written by
    // the surface's own copy (ySurface::WriteFrameBGR24), which also tells whether the
    // surface may be declared opaque.
    bool RenderFrame(const uint8_t* data, size_t size, yRowOrder order);
    // Accepts 24-bit BGR ("BGR") with a format, whatever its major type, and refuses
    // every other type (false). An accepted type is logged ("CheckMediaType", its frame
    // time and its header fields, and its pixel aspect ratio when that is not 1:1) and
    // becomes the format that DoRenderSample copies; the next Update makes the picture
    // surface for it and takes its pixel aspect ratio.
    virtual bool CheckMediaType(const CCaptureMediaType& type);

    // Main thread, once a frame before the picture is drawn: applies a format accepted
    // since the last call. pictureWidth and pictureHeight become its size (as unsigned
    // 16-bit), pixelAspectNum and pixelAspectDen its pixel aspect ratio; the picture surface is created at that size when there is none, or made
    // anew when its size differs. A format without a positive width and height (or wider
    // or higher than 65535) leaves the surface as it is; a surface that cannot be made
    // leaves pictureSurfaceId -1. While frozen nothing is applied yet.
    void Update();

    // Width of the last applied format; 0 until one is applied.
    uint16_t pictureWidth() const { return m_pictureWidth; }
    // Height of the last applied format; 0 until one is applied.
    uint16_t pictureHeight() const { return m_pictureHeight; }
    // The picture surface; -1 until one exists.
    int pictureSurfaceId() const { return m_pictureSurfaceId; }
    // Pixel aspect ratio of the last applied format, the width of one pixel to its
    // height; 1:1 until one is applied. The picture's shape is pictureWidth x this ratio
    // by pictureHeight.
    uint32_t pixelAspectNum() const { return m_pixelAspectNum; }
    uint32_t pixelAspectDen() const { return m_pixelAspectDen; }

    // The sink element ("Sampler"); the renderer keeps a reference of its own.
    GstElement* Sink() const { return m_sink; }
    // Frames the sink has handed over so far (copied or not), counted after each copy.
    // Frames it prerolls on are copied but not counted: each is played (and counted)
    // again when the pipeline plays on.
    uint64_t SampleCount() const { return m_samples.load(); }
    // The frame copied last (any thread): its stream time (its position in the file, in
    // ns) and its duration (ns); -1 each until a frame with one was copied.
    int64_t ShownTime() const { return m_shownTime.load(); }
    int64_t ShownDuration() const { return m_shownDuration.load(); }

    // Holds the picture (any thread): while frozen, frames still arrive and are counted
    // but none is copied into the picture surface, and a new format waits in Update
    // until the picture is let go. A new renderer is not frozen. It takes the surface
    // table's lock, so it waits for a copy under way to end: once SetFrozen(true)
    // returns, the picture does not change, even by a frame that was already waiting
    // for the lock.
    void SetFrozen(bool frozen);
    bool Frozen() const { return m_frozen.load(); }

private:
    // The sink's callbacks on the streaming thread: a frame to play, a frame prerolled on.
    static int OnNewSample(GstAppSink* sink, void* self);
    static int OnNewPreroll(GstAppSink* sink, void* self);
    // Both callbacks' work on one frame of the sink (the reference is the caller's).
    void TakeSample(GstSample* sample);

    ySurfaceManager* m_surfaces;        // the table of the picture surface; may be null
    bool m_live;                        // frames are drawn as they arrive
    GstElement* m_sink = nullptr;       // the appsink; one reference owned

    std::mutex m_formatMutex;           // guards the four fields below
    CCaptureBitmapHeader m_header;      // header of the last accepted type
    uint32_t m_aspectNum = 1;           // pixel aspect ratio of the last accepted type
    uint32_t m_aspectDen = 1;
    uint32_t m_formatSerial = 0;        // counts accepted types

    uint32_t m_appliedSerial = 0;       // main thread: the serial Update applied last
    uint16_t m_pictureWidth = 0;        // main thread: see pictureWidth
    uint16_t m_pictureHeight = 0;       // main thread: see pictureHeight
    uint32_t m_pixelAspectNum = 1;      // main thread: see pixelAspectNum
    uint32_t m_pixelAspectDen = 1;      // main thread: see pixelAspectDen
    int m_pictureSurfaceId = -1;        // written by the main thread under the table's lock

    GstCaps* m_lastCaps = nullptr;      // streaming thread: caps of the last frame; owned
    bool m_lastCapsAccepted = false;    // streaming thread: CheckMediaType's verdict on them
    std::atomic<uint64_t> m_samples{0}; // frames the sink handed over
    std::atomic<bool> m_frozen{false};  // the picture is held: no frame is copied into it
    std::atomic<int64_t> m_shownTime{-1};     // stream time of the frame copied last, ns
    std::atomic<int64_t> m_shownDuration{-1}; // its duration, ns
};
