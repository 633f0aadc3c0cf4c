#pragma once

// The length search of the text elements' layouts (CGuiButton, CGuiLabel).
//
// A text only grows wider as characters are added to it (the font system measures its
// running extent), so the length at which a growing text reaches a bound is found by
// doubling and halving instead of measuring every length in turn: long unbroken texts
// stay cheap to lay out.

#include <algorithm>
#include <cstddef>

// reaches(n) tells whether the first n characters of a text reach the bound; it is
// asked only about lengths 0 .. count, and about 0 only when count is 0. Lengths are
// tried from min(first, count), doubling up to count, until one reaches. With shortest,
// the span between the last length that did not reach (0 before the first) and the one
// that did is then halved down to the shortest length that reaches; without it the
// search ends at the first length tried that reaches, which answers whether count
// reaches at all with few measures. Returns the length found, or count + 1 when not even
// count reaches. first is 1 or more.
template <typename Reaches>
size_t GuiTextReach(size_t count, size_t first, bool shortest, Reaches reaches) {
    size_t below = 0;  // the longest length known not to reach
    size_t len = std::min(first, count);
    while (!reaches(len)) {
        if (len == count) return count + 1;
        below = len;
        len = std::min(count, len * 2);
    }
    if (shortest) {
        while (len - below > 1) {
            const size_t mid = below + (len - below) / 2;
            if (reaches(mid))
                len = mid;
            else
                below = mid;
        }
    }
    return len;
}
