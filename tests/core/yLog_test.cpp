/*
 * Checks that a yTestLog object collects what yLog formats, in order and one entry per call, from
 * its construction until its scope ends.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/yLog.h"
#include "yTestLog.h"

TEST(yLog, CaptureSeesFormattedMessagesInOrder) {
    yTestLog log;
    yLog("ySTF:Load, invalid STF data file '%s'!", "resource.dat");
    yLog("#%d: %s (valid)", 1, "pad");
    auto m = log.Messages();
    ASSERT_EQ(m.size(), 2u) << log.Dump();
    EXPECT_EQ(m[0], "ySTF:Load, invalid STF data file 'resource.dat'!");
    EXPECT_EQ(m[1], "#1: pad (valid)");
}

TEST(yLog, LongMessageIsCutNotOverflowed) {
    yTestLog log;
    std::string big(5000, 'x');
    yLog("%s", big.c_str());
    auto m = log.Messages();
    ASSERT_EQ(m.size(), 1u);
    // The 5000 characters arrive as one message of 1023, not split over several.
    EXPECT_EQ(m[0], std::string(1023, 'x'));
}

TEST(yLog, SinkRestoredAfterCapture) {
    {
        yTestLog inner;
        yLog("inside");
        EXPECT_TRUE(inner.Has("inside"));
    }
    yTestLog outer;
    yLog("after");
    // A count of 1 also shows that "inside" from the earlier capture isn't carried over.
    EXPECT_EQ(outer.Messages().size(), 1u);
}
