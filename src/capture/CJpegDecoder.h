#pragma once

// A JPEG decoder for pictures at least twice as large as the place they are shown at.
//
// A JPEG picture can be decoded at a half, a quarter or an eighth of its size for much
// less work than at its own: the reduction is made on the blocks of the compressed
// picture, before the colours are converted, and every source pixel counts in the
// result (the scaled transform keeps a block's low frequencies, as a filter does). A
// 1920 x 1080 camera picture shown at 800 x 450 is decoded at 960 x 540 and only that
// is converted and shrunk the rest of the way. The decoder decodes straight into the
// 32-bit BGRx order that the picture surface holds.
//
// The element ("Shrinking Decoder", made by MakeElement) takes image/jpeg of a fixed
// size and gives video/x-raw BGRx at the reduced size, with the source's frame rate
// and pixel aspect ratio, and the source's own size in the fields kSourceWidthField and
// kSourceHeightField, so that whoever places the picture still knows its true size.
// It asks for the place on every negotiation, so a new place (the picture stretched,
// say) takes effect with the next frame after a reconfiguration: a frame may then come
// at full size, never smaller than its place. A frame that cannot be decoded (damaged
// beyond what the decoder mends, a size other than its caps', a colour space without a
// conversion to BGRx) is dropped, and logged once for each run of such frames; ten in
// a row end the stream with a decode error, as GStreamer's own decoders do.
//
// Only the capture manager plugs it in, in front of its scaler, for JPEG sources that
// WantsCaps accepts; smaller pictures keep GStreamer's own decoder.

#include <cstddef>
#include <cstdint>

typedef struct _GstCaps GstCaps;
typedef struct _GstElement GstElement;

// The place a picture of width x height pixels with the pixel aspect ratio num:den is
// shown at, as the renderer works it out; false when there is none yet. Called on
// streaming threads.
typedef bool (*CPlaceQuery)(void* context, int width, int height, int num, int den, int* placeWidth,
                            int* placeHeight);

class CJpegDecoder {
public:
    // The caps fields with the source's own size.
    static const char kSourceWidthField[];
    static const char kSourceHeightField[];
    // The largest reduction: an eighth.
    static constexpr int kMaxShift = 3;

    // How far a width x height picture may be reduced, as the power of two it is
    // divided by (0 to kMaxShift): the largest whose decoded size (each side divided
    // and rounded up) is still at least placeWidth x placeHeight. 0 for sizes that are
    // not positive.
    static int Reduction(int width, int height, int placeWidth, int placeHeight);
    // The decoded size of one side at that reduction: side / 2^shift, rounded up.
    static int ReducedSide(int side, int shift);

    // Decodes the JPEG picture in data (size bytes), which must be width x height
    // pixels, at 1 / 2^shift of its size into BGRx rows of out, stride bytes apart,
    // ReducedSide(width, shift) x ReducedSide(height, shift) of them. False, with out
    // partly written, when data is not such a picture or cannot be decoded.
    static bool Decode(const uint8_t* data, size_t size, int width, int height, int shift, uint8_t* out,
                       size_t stride);

    // Whether caps are a picture the element should decode: image/jpeg of a fixed size
    // that place reduces at least to a half, and not interlaced (fields the decoder
    // does not join).
    static bool WantsCaps(const GstCaps* caps, CPlaceQuery place, void* context);

    // The element, asking place(context) for the place of each format; null (logged)
    // when it cannot be made. The caller owns the floating reference.
    static GstElement* MakeElement(CPlaceQuery place, void* context);
};
