#include "app/CPictureFit.h"

#include <numeric>

yRect CPictureFit::Fit(uint16_t width, uint16_t height, uint32_t aspectNum, uint32_t aspectDen,
                       uint16_t areaWidth, uint16_t areaHeight) {
    const yRect whole(0, 0, areaWidth, areaHeight);
    if (width == 0 || height == 0 || aspectNum == 0 || aspectDen == 0 || areaWidth == 0 || areaHeight == 0)
        return whole;
    const uint32_t common = std::gcd(aspectNum, aspectDen);
    const uint64_t num = aspectNum / common, den = aspectDen / common;
    if (num > 0xFFFF || den > 0xFFFF) return whole;

    // The shape in whole numbers, below 2^32 each, so that every product here stays
    // far inside 64 bits.
    const uint64_t shapeW = uint64_t(width) * num, shapeH = uint64_t(height) * den;
    const uint64_t areaW = areaWidth, areaH = areaHeight;
    yRect r = whole;
    if (shapeW * areaH >= shapeH * areaW) {
        // As wide as the area or wider: the full width, bars at the top and bottom. The
        // height, areaW x shapeH / shapeW rounded, is at most the area's.
        const uint64_t h = (2 * areaW * shapeH + shapeW) / (2 * shapeW);
        r.h = int32_t(h < 1 ? 1 : h);
        r.y = (int32_t(areaH) - r.h) / 2;
    } else {
        // Narrower: the full height, bars at the left and right.
        const uint64_t w = (2 * areaH * shapeW + shapeH) / (2 * shapeH);
        r.w = int32_t(w < 1 ? 1 : w);
        r.x = (int32_t(areaW) - r.w) / 2;
    }
    return r;
}

bool CPictureFit::FillsArea(uint16_t width, uint16_t height, uint32_t aspectNum, uint32_t aspectDen,
                            uint16_t areaWidth, uint16_t areaHeight) {
    return Fit(width, height, aspectNum, aspectDen, areaWidth, areaHeight) == yRect(0, 0, areaWidth, areaHeight);
}
