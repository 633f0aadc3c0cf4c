#pragma once

// Where the camera picture stands in the area the gauge shows it in: in its own shape,
// as large as fits, centred, with the two sides that are left over (top and bottom, or
// left and right) for black bars. The fan, the measuring line and the zero work on the
// window's pixels, so they read the scene's true angles only over a picture in its own
// shape; stretched over the whole area, a picture of another shape than the area's
// makes every rise steeper or flatter.
//
// A picture's shape is its width times its pixel aspect ratio (how wide one pixel is
// against its height: 1:1 for square pixels, other ratios in DV and broadcast modes
// and anamorphic files) by its height. A shape within rounding of the area's (its
// rectangle would be the whole area anyway) fills the whole area, exactly as a
// stretched picture does.
//
// Pure functions of plain values.

#include <cstdint>

#include "gfx/yRect.h"

class CPictureFit {
public:
    // The area the camera picture covers, at the screen origin.
    static constexpr uint16_t kAreaWidth = 800;
    static constexpr uint16_t kAreaHeight = 600;

    // The rectangle of the area (areaWidth x areaHeight at the origin) that a picture of
    // width x height pixels, each aspectNum:aspectDen as wide as high, takes in its own
    // shape. The side that does not fill the area is rounded to the nearest pixel (a
    // half up), at least 1, and centred, an odd pixel left over going to the right or
    // bottom bar. A rectangle that comes out as large as the area is the whole area.
    // There is no shape to keep, and the whole area is given, for a picture without a
    // size, a ratio with a 0 in it, a ratio whose terms in lowest terms exceed 65535 (no
    // pixel is that shape) and an empty area.
    static yRect Fit(uint16_t width, uint16_t height, uint32_t aspectNum, uint32_t aspectDen,
                     uint16_t areaWidth = kAreaWidth, uint16_t areaHeight = kAreaHeight);

    // Whether the picture in its own shape fills the whole area (Fit gives the area):
    // then stretching it over the area changes no angle.
    static bool FillsArea(uint16_t width, uint16_t height, uint32_t aspectNum, uint32_t aspectDen,
                          uint16_t areaWidth = kAreaWidth, uint16_t areaHeight = kAreaHeight);
};
