#pragma once

// The entry object of the OpenGL device layer: what the display back-end asks before
// and while it makes its device. Stands where the accelerated interface's root object
// stands: the library, the display's modes, capabilities and device creation.
//
// Operations, in the order the back-end first uses them:
//   LoadLibrary           loads the GL library through SDL (SDL_GL_LoadLibrary; SDL's
//                         video must be initialised). False: no OpenGL on this machine.
//   FindEntryPoint        whether the loaded library has a named entry point.
//   Create                resolves every entry point the layer calls; null when one is
//                         missing (the library cannot serve the layer).
//   SetWindowAttributes   the GL attributes SDL_SetVideoMode gives the window's context.
//   GetAdapterModeCount,  the display's modes: the X11 root window's size in each
//   EnumAdapterModes      TrueColor visual format the display offers.
//   GetAdapterDisplayMode the desktop: root size and the default visual's format.
//   CreateDevice          the device on the window's context, once SDL_SetVideoMode
//                         made it. YGLERR_NOTAVAILABLE when no context is current or it
//                         is older than OpenGL 1.3; YGLERR_INVALIDCALL for parameters
//                         that no window can have.
//   GetDeviceCaps         the context's limits; only once a device was made.
//
// The display connection for the mode queries is the one yNativeWindow records, or a
// short-lived connection of its own to $DISPLAY while none is recorded.

#include <memory>
#include <vector>

#include "gfx/yGLTypes.h"

struct yGLContext;
class yGLDevice;

class yGLInterface {
public:
    static bool LoadLibrary();
    static bool FindEntryPoint(const char* name);
    static std::unique_ptr<yGLInterface> Create();

    ~yGLInterface();
    yGLInterface(const yGLInterface&) = delete;
    yGLInterface& operator=(const yGLInterface&) = delete;

    // Before SDL_SetVideoMode: double buffering, at least 5 bits a channel (8 with
    // 32 bits per pixel), swaps at the vertical retrace.
    void SetWindowAttributes(int bitsPerPixel) const;

    uint32_t GetAdapterModeCount();
    // False for an index past the count.
    bool EnumAdapterModes(uint32_t index, yGLDisplayMode* out);
    // False when no display can be reached.
    bool GetAdapterDisplayMode(yGLDisplayMode* out);

    yGLResult CreateDevice(const yGLPresentParameters& params, std::unique_ptr<yGLDevice>* out);
    // False while no device was made.
    bool GetDeviceCaps(yGLCaps* out) const;

    // The modes the display would list for a given set of visual formats; the mode
    // queries use it on what X11 reports (kept apart so that the listing rule can be
    // checked on any display).
    static std::vector<yGLDisplayMode> ModesFor(uint32_t width, uint32_t height,
                                                const std::vector<yGLFormat>& formats);
    // The format of a TrueColor visual from its depth and masks; YGLFMT_UNKNOWN for
    // other layouts.
    static yGLFormat FormatOfVisual(int depth, unsigned long red, unsigned long green,
                                    unsigned long blue);

private:
    yGLInterface();
    // Reads the modes and the desktop from the X server once.
    bool QueryDisplay();

    std::shared_ptr<yGLContext> m_context;  // function table; handed to the device
    bool m_queried = false;                 // QueryDisplay ran successfully
    std::vector<yGLDisplayMode> m_modes;    // the display's modes
    yGLDisplayMode m_desktop;               // the desktop's mode
    bool m_deviceMade = false;              // CreateDevice succeeded once
};
