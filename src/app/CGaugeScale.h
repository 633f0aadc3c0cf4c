#pragma once

// The angle scale: a fan of ten labelled lines at -10, -8, ..., +8 degrees through the
// pivot, rendered into an 800 x 800 surface of its own that the frame draws unscaled at
// the screen origin over the camera picture; transparent everywhere but on the lines
// and labels.
//
// Draw renders the whole surface from the gauge's model (CGaugeModel), creating the
// surface on first use; nothing of the previous drawing survives. Lines run from 100
// pixels left of the screen to x 770 at 0 degrees, are clipped at the display's left
// and right edges and restricted to the surface; each label ("%.f" of its angle,
// white, 16 points in font 0) stands at its line's unclipped right end, non-negative
// labels shifted right by the width of a minus sign so that the digits line up. With a
// zero reference set every line turns by it about the pivot, its label keeping its
// number. A measuring line is drawn over the fan in a colour of its own, unlike any of
// the fan's three (kMeasureColour): two pixels wide with a pixel of dark outline on
// either side (kMeasureOutline), so that it shows on light pictures too, and a square
// mark at each end (kEndMarkReach pixels each way from the end, the outline round it).
// Release gives the surface back to the surface manager.
//
// The pivot's limits are one rule, LimitPivot, for every way the pivot moves.
//
// The application owns the scale (CGaugeApp); the tools redraw it when they change what
// it shows. Main thread only.

#include <cstdint>

#include "gfx/yRect.h"

struct CGaugeModel;
class ySurface;

class CGaugeScale {
public:
    // Size of the scale surface, either way.
    static constexpr int kSize = 800;
    // The pivot's rows: kPivotTop at the highest, kPivotBottomGap above the display's
    // bottom at the lowest.
    static constexpr int16_t kPivotTop = 200;
    static constexpr int16_t kPivotBottomGap = 50;
    // The measuring line's colour and its outline's, red, green and blue.
    static constexpr uint8_t kMeasureColour[3] = {255, 214, 0};
    static constexpr uint8_t kMeasureOutline[3] = {16, 16, 16};
    // Pixels the square at each end of the measuring line reaches each way from the end
    // in kMeasureColour; its outline lies one pixel further out.
    static constexpr int kEndMarkReach = 2;

    // The way the pivot is moved.
    enum class PivotMove {
        kToPointer,  // to the pointer while the left button is held
        kByKeys,     // by an arrow key's step
    };

    // model is read at every Draw (not owned; it outlives the scale).
    explicit CGaugeScale(const CGaugeModel& model) : m_model(model) {}
    CGaugeScale(const CGaugeScale&) = delete;
    CGaugeScale& operator=(const CGaugeScale&) = delete;

    // Renders the scale as described above; without a surface nothing is drawn and the
    // next call tries to create one again.
    void Draw();
    // Releases the surface; the id becomes -1.
    void Release();
    // The scale surface's id; -1 until the first Draw.
    int32_t SurfaceId() const { return m_surfaceId; }

    // The pivot at (x, y) after a move on a display of w x h. Its row is kept at
    // kPivotTop or below, then at h - kPivotBottomGap or above (a display too low for
    // both gives the latter). Its column is where the pointer put it, anywhere: the
    // pointer leaves the window while the button is held, and the pivot goes with it
    // (its lines reach into the window from there). A step of the keys keeps the column
    // within the display, 0 .. w - 1, and brings a pivot from outside in.
    static yPoint LimitPivot(int x, int y, int w, int h, PivotMove move);

private:
    // The surface, created when there is none; null when none can be.
    ySurface* Surface();
    // The fan's ten lines and labels.
    void DrawFan(ySurface* surface, int16_t w, int16_t h);
    // The measuring line over the fan.
    void DrawMeasuringLine(ySurface* surface);

    const CGaugeModel& m_model;  // what the scale shows
    int32_t m_surfaceId = -1;    // the scale surface; -1 until drawn
};
