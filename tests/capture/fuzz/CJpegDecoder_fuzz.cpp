// Fuzzes the shrinking JPEG decoder on any bytes: the first byte chooses the reduction
// (0 to 3), the rest is the picture, whose size is taken from its first frame header
// as a camera's caps would state it. Decoding must never read or write outside its
// buffers (the sanitizers watch) and must leave a guard after the rows it was given as
// it was, for the size found and for the same bytes said to be a column wider (a
// camera whose caps are wrong; the header the decoder follows may not be the one found
// here, so either may decode).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "capture/CJpegDecoder.h"

namespace {

// The size in the first start-of-frame marker (any coding but the tables and the
// arithmetic conditioning markers); false when there is none.
bool FrameSize(const uint8_t* data, size_t size, int* width, int* height) {
    for (size_t i = 0; i + 8 < size; ++i) {
        if (data[i] != 0xFF) continue;
        const uint8_t m = data[i + 1];
        if (m < 0xC0 || m > 0xCF || m == 0xC4 || m == 0xC8 || m == 0xCC) continue;
        *height = (data[i + 5] << 8) | data[i + 6];
        *width = (data[i + 7] << 8) | data[i + 8];
        return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const int shift = data[0] & 3;
    ++data;
    --size;
    int width = 0, height = 0;
    // Large enough for the seeds' variety, small enough for many runs a second.
    if (!FrameSize(data, size, &width, &height) || width <= 0 || height <= 0 || width > 1024 || height > 1024)
        return 0;
    for (const int w : {width, width + 1}) {
        const size_t stride = size_t(CJpegDecoder::ReducedSide(w, shift)) * 4;
        const size_t rows = size_t(CJpegDecoder::ReducedSide(height, shift));
        std::vector<uint8_t> out(stride * rows + 64, 0xA5);
        CJpegDecoder::Decode(data, size, w, height, shift, out.data(), stride);
        for (size_t i = stride * rows; i < out.size(); ++i)
            if (out[i] != 0xA5) abort();
    }
    return 0;
}
