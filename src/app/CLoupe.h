#pragma once

// The loupe: a kZoom times enlargement of the window around the pointer, in a box in the
// window's corner farthest from the pointer, so that the pivot and the ends of a
// measuring line can be put on the right pixel. L shows and hides it (the model's
// loupeShown); it follows the pointer, and goes on doing so while a button is held.
//
// What it enlarges is the window as drawn so far when the loupe is drawn, the last thing
// but the menu: the picture, the scale with its measuring line, the texts. Each of the
// kSource x kSource pixels around the pointer becomes a kZoom x kZoom square of exactly
// its colour (yGfx::MagnifyScreen copies the frame's pixels themselves, which neither a
// filtered redraw of the picture nor a texture of them drawn scaled would give); the
// pointer's pixel is the middle one. Pixels beyond the window's edge show black. Over
// the enlargement stand a cross whose four arms point at the pointer's pixel, stopping a
// pixel's square short of it so that it and its neighbours stay visible (a white band
// between black edges, seen on any picture), and a frame of the same two colours.
//
// The corner: right when the pointer is in the window's left half, else left; bottom
// when it is in the top half, else top. While a button is held (a drag of the pivot or
// of a measuring line), the box stays in its corner as long as it keeps clear of the
// pixels it enlarges, so that it does not jump from corner to corner while the pointer
// moves about the middle of the window; when it would come over them it goes to the
// farthest corner.
//
// The application owns it (CGaugeApp) and draws it on top of everything but the menu.
// Its surfaces are made the first time it shows and given back by Release. Main thread
// only.

#include <cstdint>

#include "gfx/yRect.h"

class yGfx;
struct CGaugeModel;

class CLoupe {
public:
    // The enlargement: kSource x kSource window pixels, each kZoom x kZoom.
    static constexpr int kZoom = 4;
    static constexpr int kSource = 41;
    static constexpr int kInset = kSource * kZoom;
    // The frame around the enlargement, and the whole box.
    static constexpr int kFrame = 2;
    static constexpr int kBox = kInset + 2 * kFrame;

    // The window's corners.
    enum class Corner { kTopLeft, kTopRight, kBottomLeft, kBottomRight };

    // model is read at every Draw (not owned; it outlives the loupe).
    explicit CLoupe(const CGaugeModel& model) : m_model(model) {}
    CLoupe(const CLoupe&) = delete;
    CLoupe& operator=(const CLoupe&) = delete;

    // Once a frame, after everything but the menu: while the model shows the loupe, the
    // box for the pointer at (x, y), a button held or not.
    void Draw(yGfx& gfx, int16_t x, int16_t y, bool buttonHeld);
    // Gives the surfaces back to the surface manager.
    void Release();

    // The corner farthest from (x, y) in a window of w x h.
    static Corner Farthest(int x, int y, int w, int h);
    // The box in corner of a window of w x h.
    static yRect Box(Corner corner, int w, int h);
    // The window pixels enlarged for the pointer at (x, y): the pointer's pixel in the
    // middle, parts beyond the window included.
    static yRect Source(int x, int y);
    // Where the box stands for the pointer at (x, y) when it stood in corner and, with a
    // button held, may stay there (the rule above).
    static Corner Follow(Corner corner, int x, int y, int w, int h, bool buttonHeld);

    // The corner of the box last drawn.
    Corner CurrentCorner() const { return m_corner; }

private:
    // The surfaces, made when there are none; false when they cannot be.
    bool Surfaces(yGfx& gfx);

    const CGaugeModel& m_model;          // whether the loupe shows
    Corner m_corner = Corner::kTopRight; // where the box stood last
    bool m_placed = false;               // it has stood anywhere yet
    int32_t m_groundId = -1;             // opaque black, stretched under the enlargement
    int32_t m_overlayId = -1;            // the cross and the frame, kBox x kBox
};
