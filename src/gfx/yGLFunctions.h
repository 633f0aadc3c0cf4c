#pragma once

// The OpenGL entry points the device layer calls, resolved at run time from the GL
// library that SDL loads (SDL_GL_LoadLibrary, SDL_GL_GetProcAddress), so that a machine
// without OpenGL reaches the start-up message box instead of failing to start at all.
// Nothing in the system links the GL library directly.
//
// Every entry is OpenGL 1.1; the enums beyond it that the layer passes (GL_BGRA, the
// packed pixel types, GL_COMBINE) are OpenGL 1.2 and 1.3, which CreateDevice checks.

#include <GL/gl.h>

#define YGL_FUNCTION_LIST(X)                                                              \
    X(const GLubyte*, GetString, (GLenum name))                                           \
    X(GLenum, GetError, (void))                                                           \
    X(void, GetIntegerv, (GLenum pname, GLint * params))                                  \
    X(void, Enable, (GLenum cap))                                                         \
    X(void, Disable, (GLenum cap))                                                        \
    X(void, BlendFunc, (GLenum sfactor, GLenum dfactor))                                  \
    X(void, ShadeModel, (GLenum mode))                                                    \
    X(void, PolygonMode, (GLenum face, GLenum mode))                                      \
    X(void, ColorMask, (GLboolean r, GLboolean g, GLboolean b, GLboolean a))              \
    X(void, PixelStorei, (GLenum pname, GLint param))                                     \
    X(void, Viewport, (GLint x, GLint y, GLsizei w, GLsizei h))                           \
    X(void, Scissor, (GLint x, GLint y, GLsizei w, GLsizei h))                            \
    X(void, ClearColor, (GLclampf r, GLclampf g, GLclampf b, GLclampf a))                 \
    X(void, Clear, (GLbitfield mask))                                                     \
    X(void, Flush, (void))                                                                \
    X(void, MatrixMode, (GLenum mode))                                                    \
    X(void, LoadMatrixf, (const GLfloat* m))                                              \
    X(void, GenTextures, (GLsizei n, GLuint * textures))                                  \
    X(void, DeleteTextures, (GLsizei n, const GLuint* textures))                          \
    X(void, BindTexture, (GLenum target, GLuint texture))                                 \
    X(void, TexImage2D, (GLenum target, GLint level, GLint internalFormat, GLsizei w,     \
                         GLsizei h, GLint border, GLenum format, GLenum type,             \
                         const GLvoid* pixels))                                           \
    X(void, TexSubImage2D, (GLenum target, GLint level, GLint x, GLint y, GLsizei w,      \
                            GLsizei h, GLenum format, GLenum type, const GLvoid* pixels)) \
    X(void, TexParameteri, (GLenum target, GLenum pname, GLint param))                    \
    X(void, TexEnvi, (GLenum target, GLenum pname, GLint param))                          \
    X(void, EnableClientState, (GLenum array))                                            \
    X(void, DisableClientState, (GLenum array))                                           \
    X(void, VertexPointer, (GLint size, GLenum type, GLsizei stride, const GLvoid* p))    \
    X(void, ColorPointer, (GLint size, GLenum type, GLsizei stride, const GLvoid* p))     \
    X(void, TexCoordPointer, (GLint size, GLenum type, GLsizei stride, const GLvoid* p))  \
    X(void, DrawArrays, (GLenum mode, GLint first, GLsizei count))                        \
    X(void, ReadPixels, (GLint x, GLint y, GLsizei w, GLsizei h, GLenum format,           \
                         GLenum type, GLvoid* pixels))                                    \
    X(void, RasterPos2f, (GLfloat x, GLfloat y))                                          \
    X(void, Bitmap, (GLsizei w, GLsizei h, GLfloat xorig, GLfloat yorig, GLfloat xmove,   \
                     GLfloat ymove, const GLubyte* bitmap))                               \
    X(void, PixelZoom, (GLfloat xfactor, GLfloat yfactor))                                \
    X(void, CopyPixels, (GLint x, GLint y, GLsizei w, GLsizei h, GLenum type))

// Entry points of GL_ARB_fragment_program, which the device uses where the context
// offers it (a fragment program of one texture fetch for draws of the texture alone) and
// does without where it does not.
#define YGL_OPTIONAL_FUNCTION_LIST(X)                                                     \
    X(void, GenProgramsARB, (GLsizei n, GLuint * programs))                               \
    X(void, DeleteProgramsARB, (GLsizei n, const GLuint* programs))                       \
    X(void, BindProgramARB, (GLenum target, GLuint program))                              \
    X(void, ProgramStringARB, (GLenum target, GLenum format, GLsizei len, const void* s))

struct yGLFunctions {
#define YGL_DECLARE_MEMBER(ret, name, args) ret(APIENTRY* name) args = nullptr;
    YGL_FUNCTION_LIST(YGL_DECLARE_MEMBER)
    YGL_OPTIONAL_FUNCTION_LIST(YGL_DECLARE_MEMBER)
#undef YGL_DECLARE_MEMBER

    // Resolves every entry through SDL_GL_GetProcAddress (the GL library must have been
    // loaded). False when one cannot be found; *missing then names it ("glGetString").
    // The optional entries are resolved too; one that is missing stays null.
    bool Load(const char** missing);
    // Whether every optional entry was found.
    bool HasFragmentPrograms() const {
        return GenProgramsARB && DeleteProgramsARB && BindProgramARB && ProgramStringARB;
    }
};
