/*
 * Draws texts from cached renderings. Print and Prepare both go through Render, which finds or
 * makes the entry behind the caller's id, renders it through the owner's font system if needed and
 * returns its surface; Print then places and draws that surface. An entry keeps its surface id
 * until the next rendering or the destructor releases it, so a non-null owner must outlive the
 * cache.
 */
#include "text/yTextCache.h"

#include "gfx/yGfx.h"
#include "gfx/ySurface.h"
#include "gfx/ySurfaceManager.h"
#include "text/yFontSystem.h"

yTextCache::yTextCache(yGfx* owner) : m_owner(owner) {}

yTextCache::~yTextCache() {
    ySurfaceManager* manager = m_owner ? m_owner->GetSurfaceManager() : nullptr;
    for (uint32_t id = 0; id < m_entries.Capacity(); ++id) {
        Entry* entry = static_cast<Entry*>(m_entries.Get(int32_t(id)));
        if (!entry) continue;
        if (manager && entry->surfaceId != -1) manager->Release(entry->surfaceId);
        delete entry;
    }
    m_entries.Clear();
}

int16_t yTextCache::Place(int16_t value, uint16_t extent, uint16_t size) {
    int32_t v;
    if (value == -1) {
        // Each half is rounded down by itself: extent 800 and size 101 give 400 - 50 = 350.
        v = int32_t(extent) / 2 - int32_t(size) / 2;
    } else if (value == -2) {
        // With extent 800 and size 900 the difference wraps to 65436; minus 5 it is 65431, which
        // the final narrowing turns into -105.
        v = int32_t(uint16_t(extent - size)) - 5;
    } else if (value < -5) {
        // -300 with size 101 gives 300 - 50 = 250. The smallest centre that can be given this way
        // is 6.
        v = -int32_t(value) - int32_t(size) / 2;
    } else {
        v = value;
    }
    // Screen coordinates travel as 16-bit values; a far-edge position of a rendering wider
    // than the screen comes back to its negative value here.
    return int16_t(uint16_t(uint32_t(v) & 0xFFFFu));
}

int32_t yTextCache::SurfaceId(int32_t textId) const {
    const Entry* entry = static_cast<const Entry*>(m_entries.Get(textId));
    return entry ? entry->surfaceId : -1;
}

void yTextCache::Print(int32_t& textId, const yString* text, int16_t x, int16_t y, int32_t pointSize,
                       uint16_t shadowDx, uint16_t shadowDy, yPackedColor color, int32_t fontId) {
    ySurface* surface = Render(textId, text, pointSize, shadowDx, shadowDy, color, fontId);
    // A null owner also ends here, so m_owner is set below.
    if (!surface) return;
    m_owner->DrawSurface(surface, Place(x, m_owner->GetWidth(), surface->width),
                         Place(y, m_owner->GetHeight(), surface->height));
}

const ySurface* yTextCache::Prepare(int32_t& textId, const yString* text, int32_t pointSize, uint16_t shadowDx,
                                    uint16_t shadowDy, yPackedColor color, int32_t fontId) {
    return Render(textId, text, pointSize, shadowDx, shadowDy, color, fontId);
}

ySurface* yTextCache::Render(int32_t& textId, const yString* text, int32_t pointSize, uint16_t shadowDx,
                             uint16_t shadowDy, yPackedColor color, int32_t fontId) {
    if (!m_owner) return nullptr;

    Entry* entry = static_cast<Entry*>(m_entries.Get(textId));
    bool render;
    if (!entry) {
        entry = new Entry;
        const int32_t id = m_entries.Add(entry);
        if (id == -1) {
            delete entry;
            return nullptr;
        }
        // Stored only once the entry has a slot; after a failed Add the caller's id is unchanged
        // and the next call tries again.
        textId = id;
        render = true;
    } else {
        // Null text never counts as a change, while an entry with empty text counts as changed by
        // any non-null text.
        const bool textChanged =
            text && (entry->text.Length() == 0 || !entry->text.EqualsW(*text));
        render = textChanged || pointSize != entry->pointSize ||
                 (fontId != -1 && fontId != entry->fontId);
    }

    ySurfaceManager* manager = m_owner->GetSurfaceManager();
    if (render) {
        if (manager) manager->Release(entry->surfaceId);
        // Stays -1 if there is no font system to render with.
        entry->surfaceId = -1;
        if (text) entry->text.Assign(text);
        entry->pointSize = pointSize;
        // -1 keeps the font the entry has (font 0 for a new entry).
        if (fontId != -1) entry->fontId = fontId;

        yFontSystem* fonts = m_owner->GetFontSystem();
        if (fonts) {
            fonts->SetColorRGB(uint8_t(color & 0xFF), uint8_t((color >> 8) & 0xFF),
                               uint8_t((color >> 16) & 0xFF));
            fonts->SetBackgroundColorRGB(0, 0, 0);
            fonts->SelectFont(entry->fontId);
            fonts->SetCurrentSize(entry->pointSize);
            fonts->SetStyle(0);
            // Renders the entry's own text, so a call with null text and a new size redraws the
            // kept text.
            entry->surfaceId = (shadowDx != 0 || shadowDy != 0)
                                   ? fonts->RenderTextShadowed(shadowDx, shadowDy, &entry->text)
                                   : fonts->RenderText(&entry->text);
        }
    }

    return manager ? manager->Get(entry->surfaceId) : nullptr;
}
