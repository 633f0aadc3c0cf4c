#pragma once

// The camera picture on the screen, the first thing each frame draws: in its own shape in
// the picture area (CPictureFit), as large as fits and centred, with black bars on the
// two sides that are left over; or stretched over the whole area when the user asked for
// it (A). A picture whose shape is the area's fills the area either way and is drawn as
// the gauge has always drawn it: unscaled when it has exactly the area's size, else
// stretched over it by a target rectangle. Frames that the capture pipeline shrank to
// their place's size are drawn unscaled there.
//
// A picture between bars is drawn at a fractional position, so that it covers exactly
// its rectangle whatever its size, and then each bar is drawn over with a black square
// stretched across it: the filtered edge of the picture (whose textures reach past its
// last row and column) cannot tint the bars, and they are black whatever colour the frame
// was cleared to and whatever the display's depth.
//
// Turned (R, for a camera mounted upside down), the picture is drawn rotated by 180
// degrees about the centre of its place: it covers the same rectangle, its top-left
// corner where its bottom-right one was. The bars stay as they are.
//
// The application owns it (CGaugeApp): Init makes the bars' black surface, Release
// gives it back. The picture itself is the capture renderer's. Main thread only.

#include <cstdint>

#include "gfx/yRect.h"

class CCaptureRenderer;
class yGfx;

class CCameraPicture {
public:
    CCameraPicture() = default;
    CCameraPicture(const CCameraPicture&) = delete;
    CCameraPicture& operator=(const CCameraPicture&) = delete;

    // Makes the black surface of the bars; without it (logged) the bars are the frame's
    // cleared ground.
    void Init();
    // Gives the bars' surface back to the surface manager.
    void Release();

    // Where a picture of width x height pixels of aspectNum:aspectDen stands on the
    // screen: the whole picture area when stretched, else its rectangle in its own shape
    // (CPictureFit). The capture pipeline shrinks larger pictures to its size
    // (CPicturePlacer).
    static yRect Placement(uint16_t width, uint16_t height, uint32_t aspectNum, uint32_t aspectDen,
                           bool stretched);
    // Where renderer's picture stands: Placement of its source's shape. Of no picture,
    // the whole area.
    static yRect Place(const CCaptureRenderer& renderer, bool stretched);

    // Draws renderer's picture in its place, turned by 180 degrees when asked, and the
    // bars beside it; nothing without a renderer or a picture.
    void Draw(yGfx& gfx, const CCaptureRenderer* renderer, bool stretched, bool turned = false) const;

    // The bars' surface; -1 before Init and after Release.
    int BarSurfaceId() const { return m_barSurfaceId; }

private:
    void DrawBar(yGfx& gfx, const yRect& bar) const;

    int m_barSurfaceId = -1;  // an opaque black square, stretched over each bar
};
