#pragma once

#include <cmath>
#include <cstdint>

#include "gfx/yRect.h"

// Truncates v toward zero and wraps the result to 16 bits, as every point
// coordinate does. Values beyond any integer (and NaN) would make the conversion
// undefined; they give 0.
inline int16_t yToCoordinate(double v) {
    if (!(std::fabs(v) < 9.0e18)) return 0;
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<int64_t>(v)));
}

// A line segment between two points with 16-bit coordinates. Used to clip the angle
// scale's lines at the display's left and right edges.
struct yLine {
    yPoint a;  // first end
    yPoint b;  // second end

    yLine() = default;
    yLine(int16_t ax, int16_t ay, int16_t bx, int16_t by) {
        a.x = ax;
        a.y = ay;
        b.x = bx;
        b.y = by;
    }

    // True when this segment and other cross; then *crossing (when given) is the
    // crossing point of the two lines through them, truncated toward zero.
    // An end lying exactly on the other segment's line counts as crossing; two
    // segments on one line do not cross. A vertical segment takes the slope 1e10.
    bool Intersect(const yLine& other, yPoint* crossing) const;
};
