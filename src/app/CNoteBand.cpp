#include "app/CNoteBand.h"

#include <algorithm>

#include "app/CBackdrop.h"
#include "app/CGaugeTexts.h"
#include "gfx/yGfx.h"
#include "gfx/ySurface.h"
#include "text/yTextCache.h"

namespace {

constexpr yPackedColor kWhite = 0x00FFFFFF;
constexpr uint16_t kShadow = 1;  // shadow offset of the notes
// Notes the list holds before it first grows.
constexpr size_t kUsualNotes = 8;

}  // namespace

CNoteBand::CNoteBand() { m_notes.reserve(kUsualNotes); }

void CNoteBand::Show(CGaugeText& note) {
    for (Entry& e : m_notes)
        if (e.note == &note) {
            e.shown = true;
            return;
        }
    m_notes.push_back({&note, true});
}

int16_t CNoteBand::Draw(yGfx& gfx, yTextCache& cache, CBackdrop& backdrop) {
    // The notes not shown since the last draw leave; the others keep their order.
    m_notes.erase(std::remove_if(m_notes.begin(), m_notes.end(), [](const Entry& e) { return !e.shown; }),
                  m_notes.end());
    int bottom = int(gfx.GetHeight()) - kBottomGap;
    if (m_notes.empty()) return int16_t(bottom);

    // From the newest at the bottom up to the oldest; each box as high as its text.
    for (auto it = m_notes.rbegin(); it != m_notes.rend(); ++it) {
        it->shown = false;
        CGaugeText& note = *it->note;
        const ySurface* text = cache.Prepare(note.id, &note.text, kNoteSize, kShadow, kShadow, kWhite, -1);
        if (!text) continue;
        const yRect box(kLeft, bottom - text->height - 2 * kPadY, text->width + 2 * kPadX, text->height + 2 * kPadY);
        // Above the window's top the older notes are left out (and never reach the
        // cache's position codes, which negative rows would be).
        if (box.y < 0) continue;
        backdrop.Draw(gfx, box);
        cache.Print(note.id, &note.text, int16_t(box.x + kPadX), int16_t(box.y + kPadY), kNoteSize, kShadow, kShadow,
                    kWhite, -1);
        bottom = box.y;
    }
    return int16_t(bottom - kGapAbove);
}
