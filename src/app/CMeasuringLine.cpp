/*
 * Does the arithmetic of one dragged line: its angle from the horizontal, its right-hand end and
 * the readout text. Angle and Relative both keep to (-90, 90], so a difference from a reference
 * can be formatted like a plain angle. FormatAngle works on whole tenths, which settles rounding
 * and sign together.
 */
#include "app/CMeasuringLine.h"

#include <cmath>

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr char16_t kMinus = u'\u2212';
constexpr char16_t kDegree = u'\u00B0';
constexpr double kLargest = 1e15;  // tenths of smaller values fit 64 bits exactly

}  // namespace

bool CMeasuringLine::LongEnough() const {
    // Squares are compared, so no root is needed: a drag of 3 across and 4 down gives 25, just
    // enough.
    const int64_t dx = int64_t(end.x) - start.x, dy = int64_t(end.y) - start.y;
    return dx * dx + dy * dy >= int64_t(kMinLength) * kMinLength;
}

double CMeasuringLine::Angle() const {
    int dx = int(end.x) - start.x, dy = int(end.y) - start.y;
    if (dx == 0) return dy == 0 ? 0.0 : 90.0;
    // Read from left to right: the same line drawn the other way gives the same values.
    if (dx < 0) {
        // From (100, 50) to (0, 150) the differences -100 and 100 become 100 and -100, which reads
        // -45.
        dx = -dx;
        dy = -dy;
    }
    return std::atan2(double(dy), double(dx)) * kDegreesPerRadian;
}

yPoint CMeasuringLine::RightEnd() const {
    if (start.x != end.x) return start.x > end.x ? start : end;
    return start.y > end.y ? start : end;
}

bool CMeasuringLine::Same(const CMeasuringLine& other) const {
    return start.x == other.start.x && start.y == other.start.y && end.x == other.end.x && end.y == other.end.y;
}

double CMeasuringLine::Relative(double angle, double reference) {
    // fmod leaves a value between -180 and 180, so one half turn is enough: 80 against -70 gives
    // 150, then -30.
    double r = std::fmod(angle - reference, 180.0);
    if (!std::isfinite(r)) return 0.0;
    if (r <= -90.0) r += 180.0;
    if (r > 90.0) r -= 180.0;
    return r;
}

double CMeasuringLine::Mirrored(double angle) { return Relative(-angle, 0.0); }

uint32_t CMeasuringLine::FormatAngle(double degrees, char16_t* out, uint32_t capacity) {
    if (!out || capacity < kTextCapacity) return 0;
    uint32_t n = 0;
    if (!std::isfinite(degrees) || std::fabs(degrees) >= kLargest) {
        out[n++] = u'?';
        out[n++] = kDegree;
        out[n] = 0;
        return n;
    }
    // Whole tenths, halves away from zero.
    const int64_t tenths = std::llround(degrees * 10.0);
    // The sign comes from the rounded tenths, so -0.04 prints without one.
    if (tenths != 0) out[n++] = tenths < 0 ? kMinus : u'+';
    uint64_t magnitude = tenths < 0 ? uint64_t(-tenths) : uint64_t(tenths);
    const char16_t decimal = char16_t(u'0' + magnitude % 10);
    magnitude /= 10;
    // The whole degrees, most significant digit first.
    char16_t digits[20];
    uint32_t count = 0;
    // Runs at least once, so 0.3 keeps its leading zero.
    do {
        digits[count++] = char16_t(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    while (count > 0) out[n++] = digits[--count];
    out[n++] = u'.';
    out[n++] = decimal;
    out[n++] = kDegree;
    out[n] = 0;
    return n;
}
