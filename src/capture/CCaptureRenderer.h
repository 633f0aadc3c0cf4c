#pragma once

// The renderer at the end of the capture pipeline: it accepts 32-bit BGRx and 24-bit BGR
// video and copies every frame into a surface of the surface manager, the picture
// surface, which the application draws by its id on every frame.
//
// In the pipeline the renderer is an appsink (its element, named "Sampler", made by the
// constructor; the capture manager adds it to its pipeline and links its pad "sink").
// The sink's streaming-thread callbacks offer each new format to CheckMediaType and
// hand each frame of an accepted format to the copy (RenderFrame): every frame played,
// and every frame the sink prerolls on (a file paused, stepped or sought while paused
// shows the frame it stopped on). The time of the frame copied last is kept
// (ShownTime), so a file's player knows which frame the picture shows. Frames reach it in
// GStreamer's row order, top row first, with a row stride of the row's bytes rounded up
// to 4; the copy writes each row where it belongs, so the pipeline needs no flip of its
// own. BGRx is what the capture manager asks for: the picture surface holds its pixels
// in that byte order, so the copy moves whole words and only sets their alpha byte.
// DoRenderSample takes frames stored bottom-up, as Windows bitmaps are.
//
// Shrinking (ShrinkWith): a picture larger than the place it is shown at is shrunk in
// the pipeline, by a filtering scaler in front of the conversion, to exactly that
// place's size, so that neither the conversion, nor the copy, nor the upload, nor the
// drawing handles pixels that would never be seen, and the picture is drawn unscaled.
// The place comes from the application (SetPlacement): the rectangle a picture of the
// source's shape takes on the screen, in its own shape or stretched. The picture fields
// (pictureWidth, pictureHeight, the pixel aspect ratio) keep describing the source, so
// that the application places the picture by its true shape; frameWidth and
// frameHeight are the size the frames arrive at, the picture surface's.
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
//   - The source's format is read on the streaming thread (a probe on the scaler's sink
//     pad) and the size filter set there or by SetPlacement on the main thread, under a
//     lock of their own.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

#include "gfx/yRect.h"
#include "gfx/ySurface.h"

typedef struct _GstAppSink GstAppSink;
typedef struct _GstCaps GstCaps;
typedef struct _GstElement GstElement;
typedef struct _GstPad GstPad;
typedef struct _GstSample GstSample;

class ySurfaceManager;

// How the application shows a picture: the rectangle on the screen that a picture of
// width x height pixels, each aspectNum:aspectDen as wide as high, takes, in its own
// shape or (stretched) over the whole picture area. A pure function of its arguments;
// the renderer calls it on the streaming thread and on the main thread.
typedef yRect (*CPicturePlacer)(uint16_t width, uint16_t height, uint32_t aspectNum, uint32_t aspectDen,
                                bool stretched);

// The picture description of a video format, in the fields of a Windows bitmap header.
struct CCaptureBitmapHeader {
    uint32_t biSize = 40;          // size of the header record
    int32_t biWidth = 0;           // pixels per row
    int32_t biHeight = 0;          // rows; positive: stored bottom-up, negative: top-down
    uint16_t biPlanes = 1;         // always 1
    uint16_t biBitCount = 0;       // bits per pixel: 32 for BGRx, 24 for BGR, 0 when not
                                   // known here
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
    // Copies one frame of the last accepted format into the picture surface: for BGR the
    // bytes at r x stride + 3 x c (blue, green, red) become pixel (c, height - 1 - r),
    // for BGRx those at r x stride + 4 x c (the fourth not used). True when the frame
    // was copied. Nothing is written (false) while frozen, for a null or short frame,
    // without a picture surface, while the surface's size differs from the format's (a
    // new size waits for Update), and for formats without a positive width and height.
    virtual bool DoRenderSample(const uint8_t* data, size_t size);
    // DoRenderSample's copy for frames whose rows come in the order given: BottomUp is
    // DoRenderSample; TopDown makes row r pixel row r. The sink's callback copies the
    // pipeline's frames this way. The pixels are written by the surface's own copy
    // (ySurface::WriteFrameBGRX32 or WriteFrameBGR24), which also tells whether the
    // surface may be declared opaque.
    bool RenderFrame(const uint8_t* data, size_t size, yRowOrder order);
    // Accepts 32-bit BGRx ("BGRx") and 24-bit BGR ("BGR") with a format, whatever its
    // major type, and refuses every other type (false). An accepted type is logged
    // ("CheckMediaType", its frame time and its header fields, biBitCount 32 or 24, and
    // its pixel aspect ratio when that is not 1:1) and becomes the format that
    // DoRenderSample copies; the next Update makes the picture surface for it and takes
    // its pixel aspect ratio (or the source's shape, see ShrinkWith).
    virtual bool CheckMediaType(const CCaptureMediaType& type);

    // How pictures are shown (see CPicturePlacer) and whether stretched; until it is
    // given nothing is shrunk. Main thread; call it before the pipeline runs, and again
    // whenever stretched changes: frames then come at the new place's size.
    void SetPlacement(CPicturePlacer placer, bool stretched);
    // Shrinks pictures in the pipeline: scaler is the scaling element in front of
    // sizeFilter, a capsfilter. Every format reaching scaler's sink pad is the source's:
    // its width, height and pixel aspect ratio become the picture's (applied by Update
    // with the next format), and sizeFilter's caps become that picture's place size
    // (SetPlacement) when the picture is wider or higher than its place, else any size
    // (the picture passes unscaled). Call it once, before the pipeline runs; the renderer
    // keeps references to both.
    void ShrinkWith(GstElement* scaler, GstElement* sizeFilter);
    // The place a picture of width x height with the pixel aspect ratio num:den is shown
    // at, by the placement as it stands (any thread; self is the renderer): false until a
    // placement is given, or for sizes beyond 16 bits. The shrinking JPEG decoder asks it.
    static bool QueryPlace(void* self, int width, int height, int num, int den, int* placeWidth, int* placeHeight);

    // Main thread, once a frame before the picture is drawn: applies a format accepted
    // since the last call. pictureWidth and pictureHeight become its size (as unsigned
    // 16-bit), pixelAspectNum and pixelAspectDen its pixel aspect ratio; the picture surface is created at that size when there is none, or made
    // anew when its size differs. A format without a positive width and height (or wider
    // or higher than 65535) leaves the surface as it is; a surface that cannot be made
    // leaves pictureSurfaceId -1. While frozen nothing is applied yet.
    void Update();

    // Width of the picture as the source delivers it: the last applied format's, or with
    // shrinking the source's format that came with it; 0 until one is applied.
    uint16_t pictureWidth() const { return m_pictureWidth; }
    // Height of the picture, as pictureWidth; 0 until one is applied.
    uint16_t pictureHeight() const { return m_pictureHeight; }
    // The size of the frames of the last applied format, the picture surface's: the
    // picture's own, or the size it was shrunk to; 0 until one is applied.
    uint16_t frameWidth() const { return m_frameWidth; }
    uint16_t frameHeight() const { return m_frameHeight; }
    // The picture surface; -1 until one exists.
    int pictureSurfaceId() const { return m_pictureSurfaceId; }
    // Pixel aspect ratio of the picture, the width of one pixel to its height, as
    // pictureWidth; 1:1 until one is applied. The picture's shape is pictureWidth x this
    // ratio by pictureHeight.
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
    // The source's format as the scaler receives it.
    struct SourceShape {
        bool known = false;     // a format came
        uint16_t width = 0;     // its size, 0 when it had none that fits 16 bits
        uint16_t height = 0;
        uint32_t aspectNum = 1; // its pixel aspect ratio
        uint32_t aspectDen = 1;
    };

    // The sink's callbacks on the streaming thread: a frame to play, a frame prerolled on.
    static int OnNewSample(GstAppSink* sink, void* self);
    static int OnNewPreroll(GstAppSink* sink, void* self);
    // Both callbacks' work on one frame of the sink (the reference is the caller's).
    void TakeSample(GstSample* sample);
    // The probe on the scaler's sink pad: takes the source's format from each caps event.
    static int OnScalerEvent(GstPad* pad, void* info, void* self);
    // The source's format of caps recorded, then Refit.
    void TakeSourceCaps(const GstCaps* caps);
    // The size filter's caps for the source and placement as they stand now, set when
    // they differ from the ones set last.
    void Refit();

    ySurfaceManager* m_surfaces;        // the table of the picture surface; may be null
    bool m_live;                        // frames are drawn as they arrive
    GstElement* m_sink = nullptr;       // the appsink; one reference owned

    std::mutex m_formatMutex;           // guards the five fields below
    CCaptureBitmapHeader m_header;      // header of the last accepted type
    uint32_t m_aspectNum = 1;           // pixel aspect ratio of the last accepted type
    uint32_t m_aspectDen = 1;
    SourceShape m_source;               // the source's format (shrinking only)
    uint32_t m_formatSerial = 0;        // counts accepted types and source formats

    std::mutex m_fitMutex;              // guards the five fields below and the size
                                        // filter's caps; taken before m_formatMutex
    CPicturePlacer m_placer = nullptr;  // how pictures are shown; null: no shrinking
    bool m_stretched = false;           // stretched over the whole area
    GstElement* m_sizeFilter = nullptr; // the capsfilter behind the scaler; one reference
    uint16_t m_fitWidth = 0;            // the size its caps name; 0 x 0: any size
    uint16_t m_fitHeight = 0;
    GstPad* m_scalerPad = nullptr;      // the scaler's sink pad; one reference
    unsigned long m_probe = 0;          // the probe on it

    uint32_t m_appliedSerial = 0;       // main thread: the serial Update applied last
    uint16_t m_pictureWidth = 0;        // main thread: see pictureWidth
    uint16_t m_pictureHeight = 0;       // main thread: see pictureHeight
    uint16_t m_frameWidth = 0;          // main thread: see frameWidth
    uint16_t m_frameHeight = 0;         // main thread: see frameHeight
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
