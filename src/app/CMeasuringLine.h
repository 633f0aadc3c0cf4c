#pragma once

// The measuring line: a straight line the user drags over the picture from the press
// point to the pointer, read as an angle from the horizontal to one decimal.
//
// The angle has the sense of the fan's labels: on the screen, whose y axis points
// down, a line whose right end is higher reads negative (as the "-10" line does).
// A line is read as it lies, whichever way it was drawn: a line drawn right to left
// reads as the same line drawn left to right. Angles lie in (-90, 90]; a vertical
// line reads +90 whichever way it was drawn, and a line of no length reads 0.
//
// Plain values and pure functions; no state beyond the two ends.

#include <cstdint>

#include "gfx/yRect.h"

struct CMeasuringLine {
    yPoint start;  // where the drag began (the press point)
    yPoint end;    // where the pointer is (or was when the button went up)

    // A drag shorter than this many pixels (from end to end) is no drag.
    static constexpr int kMinLength = 5;
    // Characters FormatAngle needs at most, terminator included.
    static constexpr uint32_t kTextCapacity = 24;

    // Whether the ends lie at least kMinLength pixels apart.
    bool LongEnough() const;
    // The angle in degrees, in (-90, 90] (see above).
    double Angle() const;
    // The end with the larger x, where the readout stands; of a vertical line the lower
    // end (the larger y), the end a line turning towards +90 degrees has on its right.
    yPoint RightEnd() const;
    // Whether both ends are the same as other's.
    bool Same(const CMeasuringLine& other) const;

    // angle - reference, brought into (-90, 90] by whole half turns: a line has no
    // direction, so angles 180 degrees apart are the same line. Not finite: 0.
    static double Relative(double angle, double reference);
    // The angle of a line as a fan facing left reads it (the mirror image of one facing
    // right, its labels keeping their signs): a line whose left end is higher reads
    // negative, so it is -angle, brought into (-90, 90] (a vertical line still reads
    // +90). Reading twice gives the angle back. Not finite: 0.
    static double Mirrored(double angle);

    // Writes degrees with one decimal, a sign and the degree sign into out as UTF-16
    // with a terminator: "+2.3°", "−9.9°" (U+2212 MINUS SIGN, U+00B0 DEGREE SIGN).
    // The value is rounded to the nearest tenth, halves away from zero; a value that
    // rounds to zero is "0.0°", without a sign. Values that are not finite, or of
    // 1e15 and more in size, give "?°". Returns the characters written without the
    // terminator; with a capacity below kTextCapacity nothing is written (0).
    static uint32_t FormatAngle(double degrees, char16_t* out, uint32_t capacity);
};
