#include "capture/CJpegDecoder.h"

#include <gst/base/gstbasetransform.h>
#include <gst/gst.h>

// jpeglib.h needs size_t and FILE declared first.
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include <jpeglib.h>

#include "core/yLog.h"

const char CJpegDecoder::kSourceWidthField[] = "source-width";
const char CJpegDecoder::kSourceHeightField[] = "source-height";

namespace {

// The largest side the decoder takes (the JPEG format's own limit).
const int kMaxSide = JPEG_MAX_DIMENSION;

// Frames in a row that cannot be decoded before the source counts as broken.
const int kMaxFailures = 10;

// ---- the decoding ---------------------------------------------------------------------------

// The library reports errors by calling error_exit, which must not return: it jumps
// back to Decode, which gives up on the picture.
struct ErrorJump {
    jpeg_error_mgr manager;  // the library's part; first, so the library's pointer is ours
    jmp_buf back;            // where Decode waits for an error
};

void LeaveOnError(j_common_ptr info) { longjmp(reinterpret_cast<ErrorJump*>(info->err)->back, 1); }

// Warnings (data damaged but decodable: a missing end, a bad Huffman code) go unreported:
// the library decodes what it can, as a camera's damaged frame should be shown.
void Quiet(j_common_ptr, int) {}

// The decode itself, apart from any C++ object, so that the jump back from an error
// skips no destructor. info is zeroed by the caller.
bool DecodeInto(jpeg_decompress_struct* info, ErrorJump* error, const uint8_t* data, size_t size, int width,
                int height, int shift, uint8_t* out, size_t stride) {
    info->err = jpeg_std_error(&error->manager);
    error->manager.error_exit = LeaveOnError;
    error->manager.emit_message = Quiet;
    if (setjmp(error->back)) return false;
    jpeg_create_decompress(info);
    jpeg_mem_src(info, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(info, TRUE) != JPEG_HEADER_OK) return false;
    // The size the caps promised, for which the frame's buffer was made.
    if (info->image_width != JDIMENSION(width) || info->image_height != JDIMENSION(height)) return false;
    info->scale_num = 1;
    info->scale_denom = 1u << shift;
    info->out_color_space = JCS_EXT_BGRX;
    jpeg_start_decompress(info);
    const JDIMENSION rows = JDIMENSION(CJpegDecoder::ReducedSide(height, shift));
    if (info->output_width != JDIMENSION(CJpegDecoder::ReducedSide(width, shift)) || info->output_height != rows ||
        info->output_components != 4)
        return false;
    while (info->output_scanline < rows) {
        JSAMPROW row = out + size_t(info->output_scanline) * stride;
        if (jpeg_read_scanlines(info, &row, 1) != 1) return false;
    }
    jpeg_finish_decompress(info);
    return true;
}

// ---- the element ----------------------------------------------------------------------------

// The element's state; GObject zeroes it at creation.
struct ShrinkingDecoder {
    GstBaseTransform parent;
    CPlaceQuery place;   // asks for the place of a format
    void* context;       // handed to place
    int inWidth;         // the negotiated source size
    int inHeight;
    int shift;           // the negotiated reduction: decoded at 1 / 2^shift
    int outWidth;        // the decoded size
    int outHeight;
    int failures;        // frames dropped in a row (the first of them logged)
};

struct ShrinkingDecoderClass {
    GstBaseTransformClass parent;
};

GType pg_shrinking_decoder_get_type();
G_DEFINE_TYPE(ShrinkingDecoder, pg_shrinking_decoder, GST_TYPE_BASE_TRANSFORM)

ShrinkingDecoder* Self(GstBaseTransform* trans) { return reinterpret_cast<ShrinkingDecoder*>(trans); }

GstStaticPadTemplate kSinkTemplate =
    GST_STATIC_PAD_TEMPLATE("sink", GST_PAD_SINK, GST_PAD_ALWAYS, GST_STATIC_CAPS("image/jpeg"));
GstStaticPadTemplate kSrcTemplate = GST_STATIC_PAD_TEMPLATE(
    "src", GST_PAD_SRC, GST_PAD_ALWAYS,
    GST_STATIC_CAPS("video/x-raw, format = (string) BGRx, width = (int) [ 1, 65500 ], height = (int) [ 1, 65500 ]"));

// The reduction the place allows a width x height source of structure s; 0 without a
// place.
int ShiftFor(CPlaceQuery place, void* context, int width, int height, const GstStructure* s) {
    int num = 1, den = 1;
    if (!gst_structure_get_fraction(s, "pixel-aspect-ratio", &num, &den) || num <= 0 || den <= 0) num = den = 1;
    int placeWidth = 0, placeHeight = 0;
    if (!place || !place(context, width, height, num, den, &placeWidth, &placeHeight)) return 0;
    return CJpegDecoder::Reduction(width, height, placeWidth, placeHeight);
}

// A fixed positive size of a structure within the decoder's limit.
bool SizeOf(const GstStructure* s, int* width, int* height) {
    return gst_structure_get_int(s, "width", width) && gst_structure_get_int(s, "height", height) && *width > 0 &&
           *height > 0 && *width <= kMaxSide && *height <= kMaxSide;
}

GstCaps* TransformCaps(GstBaseTransform* trans, GstPadDirection direction, GstCaps* caps, GstCaps* filter) {
    GstCaps* result = nullptr;
    if (direction == GST_PAD_SRC) {
        // Any JPEG picture may give these frames.
        result = gst_static_pad_template_get_caps(&kSinkTemplate);
    } else {
        result = gst_caps_new_empty();
        const guint count = gst_caps_get_size(caps);
        for (guint i = 0; i < count; ++i) {
            const GstStructure* s = gst_caps_get_structure(caps, i);
            int width = 0, height = 0;
            if (!SizeOf(s, &width, &height)) {
                gst_caps_append(result, gst_static_pad_template_get_caps(&kSrcTemplate));
                continue;
            }
            const int shift = ShiftFor(Self(trans)->place, Self(trans)->context, width, height, s);
            GstStructure* out = gst_structure_new(
                "video/x-raw", "format", G_TYPE_STRING, "BGRx", "width", G_TYPE_INT,
                CJpegDecoder::ReducedSide(width, shift), "height", G_TYPE_INT, CJpegDecoder::ReducedSide(height, shift),
                CJpegDecoder::kSourceWidthField, G_TYPE_INT, width, CJpegDecoder::kSourceHeightField, G_TYPE_INT,
                height, nullptr);
            for (const char* field : {"framerate", "pixel-aspect-ratio"})
                if (const GValue* v = gst_structure_get_value(s, field)) gst_structure_set_value(out, field, v);
            gst_caps_append_structure(result, out);
        }
    }
    if (filter) {
        GstCaps* both = gst_caps_intersect_full(filter, result, GST_CAPS_INTERSECT_FIRST);
        gst_caps_unref(result);
        result = both;
    }
    return result;
}

gboolean SetCaps(GstBaseTransform* trans, GstCaps* incaps, GstCaps* outcaps) {
    ShrinkingDecoder* self = Self(trans);
    int inWidth = 0, inHeight = 0, outWidth = 0, outHeight = 0;
    if (!SizeOf(gst_caps_get_structure(incaps, 0), &inWidth, &inHeight) ||
        !SizeOf(gst_caps_get_structure(outcaps, 0), &outWidth, &outHeight)) {
        yLog("CJpegDecoder:SetCaps, a format without a size!");
        return FALSE;
    }
    for (int shift = 0; shift <= CJpegDecoder::kMaxShift; ++shift) {
        if (CJpegDecoder::ReducedSide(inWidth, shift) != outWidth ||
            CJpegDecoder::ReducedSide(inHeight, shift) != outHeight)
            continue;
        self->inWidth = inWidth;
        self->inHeight = inHeight;
        self->shift = shift;
        self->outWidth = outWidth;
        self->outHeight = outHeight;
        return TRUE;
    }
    yLog("CJpegDecoder:SetCaps, %dx%d cannot be decoded at %dx%d!", inWidth, inHeight, outWidth, outHeight);
    return FALSE;
}

gboolean TransformSize(GstBaseTransform*, GstPadDirection direction, GstCaps*, gsize, GstCaps* othercaps,
                       gsize* othersize) {
    // Only a frame's size follows from its caps; a JPEG picture's does not.
    int width = 0, height = 0;
    if (direction != GST_PAD_SINK || !othercaps || gst_caps_get_size(othercaps) == 0 ||
        !SizeOf(gst_caps_get_structure(othercaps, 0), &width, &height))
        return FALSE;
    *othersize = gsize(width) * 4 * gsize(height);
    return TRUE;
}

gboolean DecideAllocation(GstBaseTransform* trans, GstQuery* query) {
    // Frames from a pool of their own size: no allocation for each frame. The base
    // class configures the pool given here.
    const ShrinkingDecoder* self = Self(trans);
    GstCaps* caps = nullptr;
    gst_query_parse_allocation(query, &caps, nullptr);
    while (gst_query_get_n_allocation_pools(query) > 0) gst_query_remove_nth_allocation_pool(query, 0);
    GstBufferPool* pool = gst_buffer_pool_new();
    gst_query_add_allocation_pool(query, pool, guint(gsize(self->outWidth) * 4 * gsize(self->outHeight)), 2, 0);
    gst_object_unref(pool);
    return GST_BASE_TRANSFORM_CLASS(pg_shrinking_decoder_parent_class)->decide_allocation(trans, query);
}

GstFlowReturn Transform(GstBaseTransform* trans, GstBuffer* inbuf, GstBuffer* outbuf) {
    ShrinkingDecoder* self = Self(trans);
    GstMapInfo in, out;
    bool decoded = false;
    if (gst_buffer_map(inbuf, &in, GST_MAP_READ)) {
        if (gst_buffer_map(outbuf, &out, GST_MAP_WRITE)) {
            const size_t stride = size_t(self->outWidth) * 4;
            decoded = self->outWidth > 0 && out.size >= stride * size_t(self->outHeight) &&
                      CJpegDecoder::Decode(in.data, in.size, self->inWidth, self->inHeight, self->shift, out.data,
                                           stride);
            gst_buffer_unmap(outbuf, &out);
        }
        gst_buffer_unmap(inbuf, &in);
    }
    if (!decoded) {
        // Once for each run of frames that cannot be decoded. A source none of whose
        // frames decode stops with an error, as GStreamer's decoders do, so that the
        // window tells of it instead of staying black.
        if (self->failures++ == 0) yLog("CJpegDecoder:Transform, a frame that cannot be decoded is dropped!");
        if (self->failures < kMaxFailures) return GST_BASE_TRANSFORM_FLOW_DROPPED;
        yLog("CJpegDecoder:Transform, %d frames in a row cannot be decoded: the stream ends!", self->failures);
        GST_ELEMENT_ERROR(trans, STREAM, DECODE, ("the JPEG pictures cannot be decoded"),
                          ("%d frames in a row could not be decoded", self->failures));
        return GST_FLOW_ERROR;
    }
    self->failures = 0;
    return GST_FLOW_OK;
}

void pg_shrinking_decoder_class_init(ShrinkingDecoderClass* klass) {
    GstElementClass* element = GST_ELEMENT_CLASS(klass);
    gst_element_class_add_static_pad_template(element, &kSinkTemplate);
    gst_element_class_add_static_pad_template(element, &kSrcTemplate);
    gst_element_class_set_static_metadata(element, "Shrinking JPEG decoder", "Codec/Decoder/Video",
                                          "Decodes JPEG pictures at a half, a quarter or an eighth of their size",
                                          "Pitch Gauge");
    GstBaseTransformClass* transform = GST_BASE_TRANSFORM_CLASS(klass);
    transform->transform_caps = TransformCaps;
    transform->set_caps = SetCaps;
    transform->transform_size = TransformSize;
    transform->decide_allocation = DecideAllocation;
    transform->transform = Transform;
    transform->passthrough_on_same_caps = FALSE;
}

void pg_shrinking_decoder_init(ShrinkingDecoder*) {}

}  // namespace

int CJpegDecoder::ReducedSide(int side, int shift) {
    if (side <= 0 || shift < 0) return 0;
    return int((int64_t(side) + (int64_t(1) << shift) - 1) >> shift);
}

int CJpegDecoder::Reduction(int width, int height, int placeWidth, int placeHeight) {
    if (width <= 0 || height <= 0) return 0;
    int shift = 0;
    while (shift < kMaxShift && ReducedSide(width, shift + 1) >= placeWidth &&
           ReducedSide(height, shift + 1) >= placeHeight)
        ++shift;
    return shift;
}

bool CJpegDecoder::Decode(const uint8_t* data, size_t size, int width, int height, int shift, uint8_t* out,
                          size_t stride) {
    if (!data || size == 0 || !out || width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide ||
        shift < 0 || shift > kMaxShift || stride < size_t(ReducedSide(width, shift)) * 4)
        return false;
    jpeg_decompress_struct info;
    ErrorJump error;
    std::memset(&info, 0, sizeof info);
    std::memset(&error, 0, sizeof error);
    const bool decoded = DecodeInto(&info, &error, data, size, width, height, shift, out, stride);
    // Safe on every path: a zeroed record, a half-made one or one that failed anywhere.
    jpeg_destroy_decompress(&info);
    return decoded;
}

bool CJpegDecoder::WantsCaps(const GstCaps* caps, CPlaceQuery place, void* context) {
    if (!caps || !place || gst_caps_get_size(caps) == 0) return false;
    const GstStructure* s = gst_caps_get_structure(caps, 0);
    int width = 0, height = 0;
    if (!gst_structure_has_name(s, "image/jpeg") || !SizeOf(s, &width, &height)) return false;
    const char* interlace = gst_structure_get_string(s, "interlace-mode");
    if (interlace && std::strcmp(interlace, "progressive") != 0) return false;
    return ShiftFor(place, context, width, height, s) > 0;
}

GstElement* CJpegDecoder::MakeElement(CPlaceQuery place, void* context) {
    GstElement* element = GST_ELEMENT(g_object_new(pg_shrinking_decoder_get_type(), "name", "Shrinking Decoder", nullptr));
    if (!element) {
        yLog("CJpegDecoder:MakeElement, the decoder cannot be made!");
        return nullptr;
    }
    ShrinkingDecoder* self = reinterpret_cast<ShrinkingDecoder*>(element);
    self->place = place;
    self->context = context;
    return element;
}
