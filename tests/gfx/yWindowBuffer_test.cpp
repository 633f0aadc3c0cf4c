// How the program window is drawn into, on a real X server with Mesa's OpenGL.

// GoogleTest before X11: X11's macros (None, Bool) collide with its names.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include "yDisplayFixture.h"

using WindowBuffer = yDisplayTest;

// The window is drawn into directly: no framebuffer of SDL's in between, whose copy
// into the window at every present would cost a second pass over the window. (The
// call goes to the GL library itself, which SDL does not wrap.)
TEST_F(WindowBuffer, AWindowDrawsIntoItsOwnBackBuffer) {
    ASSERT_TRUE(StartGfx());
    GLint framebuffer = -1;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
    EXPECT_EQ(framebuffer, 0);
}
