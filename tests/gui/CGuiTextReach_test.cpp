// The length search of the text layouts over measures that grow with the length: the
// shortest length reaching a bound, or the first length tried that does, each with a
// number of measures that grows with the logarithm of the text's length.

#include "gui/CGuiTextReach.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace {

// Binary digits of n: the number of doublings from 1 past n.
size_t Bits(size_t n) {
    size_t bits = 0;
    for (; n; n >>= 1) ++bits;
    return bits;
}

// A measure that reaches its bound from length `bound` on, and remembers what it was
// asked.
struct Ruler {
    size_t bound;
    std::vector<size_t> asked;
    bool operator()(size_t n) {
        asked.push_back(n);
        return n >= bound;
    }
};

}  // namespace

TEST(GuiTextReach, EveryBoundOfEveryLength) {
    const size_t counts[] = {1, 2, 3, 5, 63, 64, 65, 100, 1000, 100000};
    for (size_t count : counts) {
        // Every bound for the short texts; for the long ones the bounds near the lengths
        // the doubling tries and near the end.
        std::vector<size_t> bounds;
        for (size_t b = 1; b <= count + 1; ++b)
            if (count <= 100 || b <= 3 || b + 3 > count || Bits(b) != Bits(b - 1) || Bits(b) != Bits(b + 1) ||
                b % 997 == 0)
                bounds.push_back(b);
        for (size_t bound : bounds) {
            for (size_t first : {size_t(1), size_t(64)}) {
                const std::string name = "count " + std::to_string(count) + ", bound " + std::to_string(bound) +
                                         ", first " + std::to_string(first);
                const size_t none = count + 1;
                const size_t tried = std::min(first, count);

                Ruler shortest{bound, {}};
                const size_t found = GuiTextReach(count, first, true, std::ref(shortest));
                EXPECT_EQ(found, bound > count ? none : bound) << name << ": the shortest length reaching";
                ASSERT_FALSE(shortest.asked.empty()) << name;
                EXPECT_EQ(shortest.asked.front(), tried) << name << ": the first length tried";
                for (size_t n : shortest.asked) EXPECT_TRUE(n >= 1 && n <= count) << name << ": asked about " << n;
                EXPECT_LE(shortest.asked.size(), 2 * Bits(count) + 1) << name << ": measures";

                Ruler any{bound, {}};
                const size_t reached = GuiTextReach(count, first, false, std::ref(any));
                if (bound > count) {
                    EXPECT_EQ(reached, none) << name;
                } else {
                    EXPECT_TRUE(reached >= bound && reached <= count) << name << ": a length that reaches";
                    EXPECT_TRUE(reached == tried || reached == count || reached < 2 * bound)
                        << name << ": the first doubling that reaches, " << reached;
                    EXPECT_EQ(any.asked.back(), reached) << name << ": no measure after it";
                }
                for (size_t n : any.asked) EXPECT_TRUE(n >= 1 && n <= count) << name << ": asked about " << n;
                EXPECT_LE(any.asked.size(), Bits(count) + 1) << name << ": measures";
            }
        }
    }
}

TEST(GuiTextReach, TheEmptyTextIsMeasuredOnce) {
    // A bound of 0 or less is reached by the empty text itself.
    for (size_t bound : {size_t(0), size_t(1)}) {
        for (bool shortest : {false, true}) {
            Ruler r{bound, {}};
            EXPECT_EQ(GuiTextReach(0, 64, shortest, std::ref(r)), bound == 0 ? 0u : 1u) << "bound " << bound;
            EXPECT_EQ(r.asked, std::vector<size_t>{0}) << "bound " << bound;
        }
    }
}
