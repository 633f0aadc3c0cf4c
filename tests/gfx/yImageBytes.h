#pragma once

// Image files written byte by byte, for the loader tests: real BMP, TGA and PNG files
// (PNG with stored deflate blocks, so no compressor is needed), and ways to break them.

#include <cstdint>
#include <string>
#include <vector>

// One pixel, red, green, blue, alpha.
struct yTestPixel {
    uint8_t r, g, b, a;
};

// A w x h picture whose pixel (x, y) is Pattern(x, y).
std::vector<yTestPixel> TestPicture(int w, int h, bool withAlpha);
yTestPixel Pattern(int x, int y, bool withAlpha);

// Uncompressed 24-bit BMP, rows bottom-up.
std::string MakeBmp24(int w, int h, const std::vector<yTestPixel>& px);
// Uncompressed 32-bit true-colour TGA with alpha, rows bottom-up.
std::string MakeTga32(int w, int h, const std::vector<yTestPixel>& px);
// Run-length coded 24-bit TGA.
std::string MakeTgaRle24(int w, int h, const std::vector<yTestPixel>& px);
// PNG, colour type 6 (RGBA) or 2 (RGB), 8 bits a channel.
std::string MakePng(int w, int h, const std::vector<yTestPixel>& px, bool withAlpha);
// Run-length coded 8-bit BMP, every pixel palette index grey (a grey of that value).
std::string MakeBmpRle8(int w, int h, uint8_t grey);
// A PNG whose IHDR states w x h but whose data holds a tiny picture.
std::string MakePngClaiming(uint32_t w, uint32_t h);
