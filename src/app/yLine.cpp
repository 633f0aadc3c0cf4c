/*
 * Tests whether two segments cross by the side on which each one's ends lie of the other, then
 * finds the point from the slopes and intercepts of their lines.
 */
#include "app/yLine.h"

#include <cmath>
#include <cstdint>

namespace {

constexpr double kVerticalSlope = 10000000000.0;  // stands in for an infinite slope

// Sign of the turn from segment p-q to point r: 1, -1 or 0.
int Orientation(const yPoint& p, const yPoint& q, const yPoint& r) {
    double v = static_cast<double>(q.x - p.x) * (r.y - p.y) - static_cast<double>(r.x - p.x) * (q.y - p.y);
    return (v > 0) - (v < 0);
}

double Slope(const yPoint& p, const yPoint& q) {
    if (q.x == p.x) return kVerticalSlope;
    return static_cast<double>(q.y - p.y) / static_cast<double>(q.x - p.x);
}

}  // namespace

bool yLine::Intersect(const yLine& other, yPoint* crossing) const {
    const yPoint& c = other.a;
    const yPoint& d = other.b;
    // Equal turns, both 0 included, also rule out parallel segments, so the slopes subtracted
    // below differ.
    if (Orientation(a, b, c) == Orientation(a, b, d)) return false;
    if (Orientation(c, d, a) == Orientation(c, d, b)) return false;
    if (!crossing) return true;

    double m1 = Slope(a, b);
    double m2 = Slope(c, d);
    double c1 = a.y - m1 * a.x;
    double c2 = c.y - m2 * c.x;
    // For (0,0)-(10,10) and (0,10)-(10,0): slopes 1 and -1, intercepts 0 and 10, so x = -10 / -2 =
    // 5.
    crossing->x = yToCoordinate((c1 - c2) / (m2 - m1));
    crossing->y = yToCoordinate((m2 * c1 - m1 * c2) / (m2 - m1));
    return true;
}
