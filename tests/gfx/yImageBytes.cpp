/*
 * Builds small BMP, TGA and PNG files in memory as byte strings, so that tests can feed known
 * pictures to image readers. Pattern and TestPicture compute the expected pixels, stored row by
 * row from the top, and the Make functions encode such a list or, in two cases, synthesize their
 * own content. BMP and TGA fields go through the little-endian writers, PNG fields through the
 * big-endian one. For PNG, Stored wraps the raw rows in a zlib stream without compressing them,
 * and Chunk adds length and checksum.
 */
#include "yImageBytes.h"

namespace {

// Low byte first, so 0x1234 becomes 34 12; bits above the sixteenth are dropped.
void Put16(std::string& s, uint32_t v) {
    s.push_back(char(v & 0xFF));
    s.push_back(char((v >> 8) & 0xFF));
}
void Put32(std::string& s, uint32_t v) {
    Put16(s, v & 0xFFFF);
    Put16(s, v >> 16);
}
void PutBe32(std::string& s, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) s.push_back(char((v >> shift) & 0xFF));
}

uint32_t Crc32(const std::string& data) {
    uint32_t c = 0xFFFFFFFFu;
    for (unsigned char byte : data) {
        c ^= byte;
        // The subtraction gives an all-ones mask when the low bit is set and zero otherwise, so
        // the polynomial is applied without a branch.
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return c ^ 0xFFFFFFFFu;
}

uint32_t Adler32(const std::string& data) {
    uint32_t a = 1, b = 0;
    for (unsigned char byte : data) {
        // Reducing at every step keeps both sums below 65536, so they fit the two halves of the
        // result. The single byte 97 gives a = 98 and b = 98, hence 0x00620062.
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    return (b << 16) | a;
}

// The length counts the body alone, while the checksum covers type and body. The type must have at
// least four characters.
void Chunk(std::string& png, const char* type, const std::string& body) {
    PutBe32(png, uint32_t(body.size()));
    std::string typed = std::string(type, 4) + body;
    png += typed;
    PutBe32(png, Crc32(typed));
}

// zlib stream of stored (uncompressed) deflate blocks.
std::string Stored(const std::string& raw) {
    std::string z = "\x78\x01";
    size_t pos = 0;
    // The body runs at least once, so empty input still yields a final block of length 0, which
    // the stream needs to end properly.
    do {
        // A stored block has a 16-bit length, so 70000 bytes are split into blocks of 65535 and
        // 4465.
        const size_t n = std::min<size_t>(65535, raw.size() - pos);
        // Bit 0 marks the last block; the zero bits above it select the stored type.
        z.push_back(char(pos + n == raw.size() ? 1 : 0));
        Put16(z, uint32_t(n));
        // The format repeats the length as its one's complement, which lets a reader check it.
        Put16(z, uint32_t(~n & 0xFFFF));
        z += raw.substr(pos, n);
        pos += n;
    } while (pos < raw.size());
    PutBe32(z, Adler32(raw));
    return z;
}

std::string Ihdr(uint32_t w, uint32_t h, int colourType) {
    std::string b;
    PutBe32(b, w);
    PutBe32(b, h);
    // Eight bits per channel; the three zeros at the end stand for compression, filter method and
    // no interlacing.
    b.push_back(8);
    b.push_back(char(colourType));
    b.push_back(0);
    b.push_back(0);
    b.push_back(0);
    return b;
}

const std::string kPngSig = std::string("\x89PNG\r\n\x1A\n", 8);

}  // namespace

yTestPixel Pattern(int x, int y, bool withAlpha) {
    // The casts wrap at 256: x = 7 gives 287, stored as 31. With alpha, the top left pixel is
    // fully transparent.
    return {uint8_t(x * 40 + 7), uint8_t(y * 50 + 3), uint8_t((x + y) * 13 + 100),
            uint8_t(withAlpha ? (x + y) * 30 : 255)};
}

std::vector<yTestPixel> TestPicture(int w, int h, bool withAlpha) {
    std::vector<yTestPixel> px;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) px.push_back(Pattern(x, y, withAlpha));
    return px;
}

std::string MakeBmp24(int w, int h, const std::vector<yTestPixel>& px) {
    // Rounds each row up to a multiple of four bytes, as BMP requires: 5 pixels take 15 bytes and
    // are padded to 16.
    const uint32_t rowBytes = (uint32_t(w) * 3 + 3) & ~3u;
    std::string s = "BM";
    Put32(s, 54 + rowBytes * h);
    Put32(s, 0);
    Put32(s, 54);
    Put32(s, 40);
    Put32(s, uint32_t(w));
    Put32(s, uint32_t(h));
    Put16(s, 1);
    Put16(s, 24);
    Put32(s, 0);
    Put32(s, rowBytes * h);
    Put32(s, 2835);
    Put32(s, 2835);
    Put32(s, 0);
    Put32(s, 0);
    // A positive height in the header means the bottom row comes first.
    for (int y = h - 1; y >= 0; --y) {
        std::string row;
        for (int x = 0; x < w; ++x) {
            const yTestPixel& p = px[size_t(y) * w + x];
            row.push_back(char(p.b));
            row.push_back(char(p.g));
            row.push_back(char(p.r));
        }
        row.resize(rowBytes, '\0');
        s += row;
    }
    return s;
}

static std::string TgaHeader(int type, int w, int h, int depth, int descriptor) {
    std::string s;
    s.push_back(0);           // no id field
    s.push_back(0);           // no colour map
    s.push_back(char(type));  // 2 true colour, 10 run-length true colour
    s.append(5, '\0');        // colour map spec
    Put16(s, 0);
    Put16(s, 0);
    Put16(s, uint32_t(w));
    Put16(s, uint32_t(h));
    s.push_back(char(depth));
    s.push_back(char(descriptor));
    return s;
}

std::string MakeTga32(int w, int h, const std::vector<yTestPixel>& px) {
    // Descriptor 8 announces eight alpha bits and leaves the origin at the bottom left, so the
    // rows are written upwards.
    std::string s = TgaHeader(2, w, h, 32, 8);
    for (int y = h - 1; y >= 0; --y)
        for (int x = 0; x < w; ++x) {
            const yTestPixel& p = px[size_t(y) * w + x];
            s.push_back(char(p.b));
            s.push_back(char(p.g));
            s.push_back(char(p.r));
            s.push_back(char(p.a));
        }
    return s;
}

std::string MakeTgaRle24(int w, int h, const std::vector<yTestPixel>& px) {
    std::string s = TgaHeader(10, w, h, 24, 0);
    for (int y = h - 1; y >= 0; --y)
        for (int x = 0; x < w; ++x) {  // one raw packet per pixel
            const yTestPixel& p = px[size_t(y) * w + x];
            // A clear high bit means a raw packet, and the low bits hold the count minus one, so 0
            // stands for one pixel.
            s.push_back(0);
            s.push_back(char(p.b));
            s.push_back(char(p.g));
            s.push_back(char(p.r));
        }
    return s;
}

std::string MakePng(int w, int h, const std::vector<yTestPixel>& px, bool withAlpha) {
    std::string raw;
    // PNG stores the top row first, unlike the BMP and TGA writers here.
    for (int y = 0; y < h; ++y) {
        raw.push_back(0);  // filter: none
        for (int x = 0; x < w; ++x) {
            const yTestPixel& p = px[size_t(y) * w + x];
            raw.push_back(char(p.r));
            raw.push_back(char(p.g));
            raw.push_back(char(p.b));
            if (withAlpha) raw.push_back(char(p.a));
        }
    }
    std::string png = kPngSig;
    // The colour type must agree with the bytes written per pixel: 6 for four channels, 2 for
    // three.
    Chunk(png, "IHDR", Ihdr(uint32_t(w), uint32_t(h), withAlpha ? 6 : 2));
    Chunk(png, "IDAT", Stored(raw));
    Chunk(png, "IEND", "");
    return png;
}

std::string MakePngClaiming(uint32_t w, uint32_t h) {
    std::string png = kPngSig;
    Chunk(png, "IHDR", Ihdr(w, h, 6));
    // The data stays at 64 bytes whatever size the header claims; 1000 by 1000 would need 4001000.
    // Checksums still match, so only the size disagrees.
    Chunk(png, "IDAT", Stored(std::string(64, '\0')));
    Chunk(png, "IEND", "");
    return png;
}

std::string MakeBmpRle8(int w, int h, uint8_t grey) {
    // Palette of 256 greys; every row one run of index grey, then end of line; end of
    // bitmap after the last row.
    std::string data;
    for (int y = 0; y < h; ++y) {
        // A run count is one byte, so a width of 300 becomes runs of 255 and 45.
        for (int left = w; left > 0; left -= 255) {
            data.push_back(char(left > 255 ? 255 : left));
            data.push_back(char(grey));
        }
        data.push_back(0);
        // After the zero escape, 0 ends a line and 1 ends the bitmap; the last row gets only the
        // latter.
        data.push_back(char(y + 1 == h ? 1 : 0));
    }
    const uint32_t offset = 54 + 256 * 4;
    std::string s = "BM";
    Put32(s, offset + uint32_t(data.size()));
    Put32(s, 0);
    Put32(s, offset);
    Put32(s, 40);
    Put32(s, uint32_t(w));
    Put32(s, uint32_t(h));
    Put16(s, 1);
    Put16(s, 8);
    Put32(s, 1);  // run-length coded, 8 bits
    Put32(s, uint32_t(data.size()));
    Put32(s, 2835);
    Put32(s, 2835);
    Put32(s, 256);
    Put32(s, 0);
    // Entry i is grey i, so the grey value serves directly as the index in the runs.
    for (int i = 0; i < 256; ++i) {
        s.push_back(char(i));
        s.push_back(char(i));
        s.push_back(char(i));
        s.push_back(0);
    }
    return s + data;
}
