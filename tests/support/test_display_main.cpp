// Test entry for binaries that draw: starts a private Xvfb, points DISPLAY at it,
// runs the tests and ends the server.
#include <cstdio>
#include <gtest/gtest.h>

#include "yTestDisplay.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    yTestDisplay display;
    if (!display.Start("1024x768x24")) {
        std::fprintf(stderr, "no X server for the drawing tests\n");
        return 1;
    }
    display.Export();
    int rc = RUN_ALL_TESTS();
    display.Stop();
    return rc;
}
