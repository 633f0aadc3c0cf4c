#pragma once

// The notes band: the gauge's notes ("zero: +2.3°", "FROZEN", the snapshot's message,
// the picture source's notices, ...) one a line at the bottom left, each on a dark box
// of its own (CBackdrop) just wide enough for it, the boxes one on the other, the oldest
// at the top and the newest last. It lies where the fan's labels never stand: they are
// at the right end of the fan's lines, some 770 pixels right of the pivot's column.
//
// Whoever has a note calls Show for it in every frame in which it stands, before the
// band is drawn; Draw then draws the notes shown since the last Draw, in the order in
// which each came, and forgets the others (a note that comes again comes last). Any
// number of notes can stand; their list grows only when more stand at once than ever
// before, so a band whose notes stay allocates nothing.
//
// Notes that no longer fit under the window's top (the oldest) are left out of the
// picture while they stand.
//
// Each text goes through the text output cache (white, shadow (1, 1), kNoteSize points,
// the default font), so a note is rendered only when its text changes. The texts are the
// callers' (CGaugeText, with their cache entries); the band keeps pointers to them for
// one frame. Main thread only; the caller keeps the font system's current font and
// style around Draw (the cache changes them when it renders).

#include <cstdint>
#include <vector>

class CBackdrop;
class yGfx;
class yTextCache;
struct CGaugeText;

class CNoteBand {
public:
    // Point size of the notes.
    static constexpr int32_t kNoteSize = 15;
    // The band's left edge and the gap under it, from the window's left and bottom.
    static constexpr int16_t kLeft = 5;
    static constexpr int16_t kBottomGap = 5;
    // Room inside each box around its text, left and right, and above and below.
    static constexpr int16_t kPadX = 4;
    static constexpr int16_t kPadY = 2;
    // Rows kept free above the band for what stands on it (the panel of keys).
    static constexpr int16_t kGapAbove = 6;

    CNoteBand();
    CNoteBand(const CNoteBand&) = delete;
    CNoteBand& operator=(const CNoteBand&) = delete;

    // note stands in this frame's band.
    void Show(CGaugeText& note);
    // Draws this frame's notes as above and returns the lowest row above them that is
    // free (kGapAbove above the top box), or the window's height less kBottomGap with
    // no note.
    int16_t Draw(yGfx& gfx, yTextCache& cache, CBackdrop& backdrop);
    // Whether a note was shown in this frame so far, or stood when the band was last
    // drawn (so that Draw has something to draw or to forget).
    bool Busy() const { return !m_notes.empty(); }

private:
    struct Entry {
        CGaugeText* note;  // the caller's text
        bool shown;        // Show came for it since the last Draw
    };
    std::vector<Entry> m_notes;  // in the order they came
};
