#pragma once

// The OpenGL context the device draws with, as the device layer's objects share it.
// The device and every texture and vertex buffer it made hold it through a shared
// pointer: a texture that outlives its device (a surface kept past the graphics system)
// sees `alive` false and no longer calls into a context that is gone.

#include <cstdint>
#include <functional>

#include <GL/gl.h>

#include "gfx/yGLFunctions.h"

class yGLTexture;

struct yGLContext {
    yGLFunctions gl;               // entry points of the loaded GL library
    bool alive = false;            // a device lives on this context; calls are allowed
    GLuint boundTexture = 0;       // texture bound to GL_TEXTURE_2D, as last bound here
    uint32_t maxTextureSize = 0;   // GL_MAX_TEXTURE_SIZE of the context, once known
    uint64_t textureUploads = 0;   // glTexSubImage2D calls that succeeded (see yGLDevice)
    uint64_t contents = 0;         // content numbers handed out to textures so far
    // Called by a texture before its texels change or it is destroyed: the device living
    // on the context hands down what it must do then (a frame being made that draws the
    // texture goes to OpenGL first). Empty while no device lives on the context.
    std::function<void(const yGLTexture&)> textureChanging;

    // Binds name to GL_TEXTURE_2D unless it already is.
    void BindTexture(GLuint name) {
        if (boundTexture != name) {
            gl.BindTexture(GL_TEXTURE_2D, name);
            boundTexture = name;
        }
    }
};
