/*
 * Rebuilds in memory the pixels a text should have in the window and the place it should stand, so
 * that tests can compare both with a grabbed picture. Shadowed renders a string into a TextImage;
 * the layout functions turn that image's size into a box and a text position; Mismatches blends
 * the image over a known ground there and counts pixels that are off, and BestPlace repeats this
 * for nearby positions. A failed rendering travels along as an image of width 0, which Mismatches
 * reports as -1, never as a match.
 */
#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstring>

#include "yFontTestSupport.h"
// After SDL's headers: the X headers' macros would clash with them.
#include "yShownText.h"

namespace e2e {

// The extern declaration in the header gives these constants external linkage; without that
// include, const would keep them local to this file.
const Rgb kBoxColour{24, 24, 24}, kMeasureColour{255, 214, 0}, kMeasureOutline{16, 16, 16};

std::u16string Wide(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

TextImage Shadowed(const std::u16string& text, int size) {
    TextImage out;
    if (TTF_Init() != 0) return out;
    const std::string file = pgtest::MatchFontFile("Liberation Sans:style=Regular");
    TTF_Font* font = file.empty() ? nullptr : TTF_OpenFont(file.c_str(), size);
    SDL_Surface* body = nullptr;
    SDL_Surface* shadow = nullptr;
    if (font) {
        // The renderer reads units up to a terminating zero, which c_str() supplies.
        const Uint16* units = reinterpret_cast<const Uint16*>(text.c_str());
        body = TTF_RenderUNICODE_Blended(font, units, SDL_Color{255, 255, 255, 0});
        shadow = TTF_RenderUNICODE_Blended(font, units, SDL_Color{10, 10, 10, 0});
    }
    if (body && shadow) {
        // One extra column and row hold the shadow's offset. The fill has alpha 0, which marks a
        // pixel as not yet drawn.
        out.w = shadow->w + 1;
        out.h = shadow->h + 1;
        out.px.assign(size_t(out.w) * out.h, {255, 255, 255, 0});
        auto over = [&](SDL_Surface* s, int dx, int dy) {
            SDL_LockSurface(s);
            for (int y = 0; y < s->h && y + dy < out.h; ++y)
                for (int x = 0; x < s->w && x + dx < out.w; ++x) {
                    Uint32 v;
                    std::memcpy(&v, static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4, 4);
                    Uint8 r, g, b, a;
                    SDL_GetRGBA(v, s->format, &r, &g, &b, &a);
                    std::array<int, 4>& d = out.px[size_t(y + dy) * out.w + x + dx];
                    // An undrawn pixel takes the source as it is, so the first surface is copied
                    // without rounding loss.
                    if (d[3] == 0) {
                        d = {r, g, b, a};
                        continue;
                    }
                    // The shifts by 8 divide by 256, not 255, and the losses are part of the
                    // expected picture. Opaque white over an opaque shadow gives o = 0 and 255 *
                    // 255 >> 8 = 254, in colour and alpha. Even a body pixel of alpha 0 changes
                    // the shadow below it: 10 becomes 9 and alpha 255 becomes 253, so such pixels
                    // must not be skipped.
                    const unsigned m = a, o = ((255u - m) * unsigned(d[3])) >> 8;
                    const int src[3] = {r, g, b};
                    for (int c = 0; c < 3; ++c) d[c] = int(((unsigned(d[c]) * o) >> 8) + ((unsigned(src[c]) * m) >> 8));
                    d[3] = int(((unsigned(d[3]) * o) >> 8) + ((m * m) >> 8));
                }
            SDL_UnlockSurface(s);
        };
        // The shadow goes first, since the later surface lies on top.
        over(shadow, 1, 1);
        over(body, 0, 0);
    }
    if (body) SDL_FreeSurface(body);
    if (shadow) SDL_FreeSurface(shadow);
    if (font) TTF_CloseFont(font);
    TTF_Quit();
    return out;
}

Shot Filled(const Rgb& colour, int w, int h) {
    Shot s;
    s.w = w;
    s.h = h;
    s.pixels.assign(size_t(w) * h, colour);
    return s;
}

int Mismatches(const Shot& shot, const Shot& ground, const TextImage& t, int x, int y) {
    if (t.w == 0 || x < 0 || y < 0 || x + t.w > shot.w || y + t.h > shot.h) return -1;
    int bad = 0;
    for (int j = 0; j < t.h; ++j)
        for (int i = 0; i < t.w; ++i) {
            const std::array<int, 4>& p = t.At(i, j);
            const Rgb g = ground.At(x + i, y + j);
            const int a = p[3];
            const Rgb want{(p[0] * a + g.r * (255 - a)) / 255, (p[1] * a + g.g * (255 - a)) / 255,
                           (p[2] * a + g.b * (255 - a)) / 255};
            bad += !shot.At(x + i, y + j).Near(want, 3);
        }
    return bad;
}

Placing BestPlace(const Shot& shot, const Shot& ground, const TextImage& t, int x, int y) {
    Placing best;
    for (int dy = -3; dy <= 3; ++dy)
        for (int dx = -3; dx <= 3; ++dx) {
            // Only a strictly smaller count replaces the best, so on a tie the upper, then the
            // left, position wins. If no position fits, all fields stay -1.
            const int m = Mismatches(shot, ground, t, x + dx, y + dy);
            if (m >= 0 && (best.mismatches < 0 || m < best.mismatches)) best = {x + dx, y + dy, m};
        }
    return best;
}

// ---- the layout ----------------------------------------------------------------------------

namespace {

constexpr int kBandLeft = 5, kBandBottom = 600 - 5, kNotePadX = 4, kNotePadY = 2, kPanelGap = 6;
constexpr int kPanelPadX = 5, kPanelPadY = 4, kPanelStep = 18;
constexpr int kReadoutGap = 8, kReadoutPadX = 5, kReadoutPadY = 2;

// A note's box height: the notes' text height with the room above and below.
int NoteRow() { return Shadowed(u"X", kNoteSize).h + 2 * kNotePadY; }

}  // namespace

Box ReadoutBox(const TextImage& t, int rx, int ry) {
    // For a text 30 high and an end at (500, 265), h is 34 and the box starts at (508, 248), the
    // text at (513, 250).
    const int h = t.h + 2 * kReadoutPadY;
    return {rx + kReadoutGap, ry - h / 2, t.w + 2 * kReadoutPadX, h};
}

Place ReadoutPlace(const TextImage& t, int rx, int ry) {
    const Box b = ReadoutBox(t, rx, ry);
    return {b.x + kReadoutPadX, b.y + kReadoutPadY};
}

Box NoteBox(const TextImage& t, int index, int count) {
    // Stacking uses this note's own height for all notes, so they must be equally high. At text
    // height 18 a lone note starts at 595 - 22 = 573, the older of two at 551.
    const int h = t.h + 2 * kNotePadY;
    return {kBandLeft, kBandBottom - (count - index) * h, t.w + 2 * kNotePadX, h};
}

Place NotePlace(const TextImage& t, int index, int count) {
    const Box b = NoteBox(t, index, count);
    return {b.x + kNotePadX, b.y + kNotePadY};
}

Box PanelBox(const std::vector<std::u16string>& lines, int notes) {
    int w = 0, h = 0;
    for (const std::u16string& line : lines) {
        const TextImage t = Shadowed(line, kNoteSize);
        w = std::max(w, t.w);
        h = t.h;
    }
    // The gap applies only above notes; without them the panel ends at row 595, the band's own
    // bottom.
    const int bottom = notes > 0 ? kBandBottom - notes * NoteRow() - kPanelGap : kBandBottom;
    const int height = kPanelStep * (int(lines.size()) - 1) + h + 2 * kPanelPadY;
    return {kBandLeft, bottom - height, w + 2 * kPanelPadX, height};
}

Place PanelLinePlace(const std::vector<std::u16string>& lines, int notes, int line) {
    const Box b = PanelBox(lines, notes);
    return {b.x + kPanelPadX, b.y + kPanelPadY + kPanelStep * line};
}

}  // namespace e2e
