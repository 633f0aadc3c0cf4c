#pragma once

// The dark boxes the gauge's own texts stand on (the measuring line's readout, the notes
// band, the panel of keys), so that they read the same on any picture: opaque, in
// kColour, whatever the picture, the fan or the frame's cleared ground under them.
//
// A box is an opaque square of kColour stretched over the box's rectangle at a
// fractional position, so that it covers exactly that rectangle. The square's surface is
// made on the first draw and given back by Release (or the destructor). Main thread
// only.

#include <cstdint>

#include "gfx/yRect.h"

class yGfx;

class CBackdrop {
public:
    // Red, green, blue of every box.
    static constexpr uint8_t kColour[3] = {24, 24, 24};

    CBackdrop() = default;
    ~CBackdrop();
    CBackdrop(const CBackdrop&) = delete;
    CBackdrop& operator=(const CBackdrop&) = delete;

    // A box over box (screen pixels); nothing for an empty one, or when the square's
    // surface cannot be made (logged once).
    void Draw(yGfx& gfx, const yRect& box);
    // Gives the square's surface back to the surface manager; the next Draw makes it anew.
    void Release();

private:
    int m_surfaceId = -1;    // the square of kColour; -1 until the first Draw
    bool m_failed = false;   // it could not be made (logged)
};
