#pragma once

// The OpenGL context the device draws with, as the device layer's objects share it.
// The device and every texture and vertex buffer it made hold it through a shared
// pointer: a texture that outlives its device (a surface kept past the graphics system)
// sees `alive` false and no longer calls into a context that is gone.

#include <cstdint>

#include <GL/gl.h>

#include "gfx/yGLFunctions.h"

class yGLDevice;

struct yGLContext {
    yGLFunctions gl;               // entry points of the loaded GL library
    bool alive = false;            // a device lives on this context; calls are allowed
    GLuint boundTexture = 0;       // texture bound to GL_TEXTURE_2D, as last bound here
    uint32_t maxTextureSize = 0;   // GL_MAX_TEXTURE_SIZE of the context, once known
    uint64_t textureUploads = 0;   // glTexSubImage2D calls that succeeded (see yGLDevice)
    uint64_t contents = 0;         // content numbers handed out to textures so far
    yGLDevice* device = nullptr;   // the device living on the context, told before a
                                   // texture changes; null while none

    // Binds name to GL_TEXTURE_2D unless it already is.
    void BindTexture(GLuint name) {
        if (boundTexture != name) {
            gl.BindTexture(GL_TEXTURE_2D, name);
            boundTexture = name;
        }
    }
};
