/*
 * Hands out integer ids for surfaces and counts the references to each one. A surface enters the
 * table through Add, with one reference, and belongs to the manager until the last Release or
 * Clear deletes it. Table access is guarded by one recursive mutex.
 */
#include "gfx/ySurfaceManager.h"

#include <new>

#include "core/yLog.h"
#include "gfx/yGfx.h"
#include "gfx/ySurface.h"

ySurfaceManager::ySurfaceManager(yGfx* gfx) : m_gfx(gfx) {}

ySurfaceManager::~ySurfaceManager() { Clear(); }

ySurfaceManager::Entry* ySurfaceManager::EntryOf(int id) {
    // Stops the -1 that a failed Create or Add returns before it reaches the table.
    if (id < 0) return nullptr;
    return static_cast<Entry*>(m_table.Get(id));
}

int ySurfaceManager::Create(int width, int height) {
    // Surface sizes are 16-bit: a size outside them is refused, never cut to fit.
    if (width < 0 || height < 0 || width > 0xFFFF || height > 0xFFFF) {
        yLog("ySurfaceManager:Create, invalid surface size (%dx%d)!", width, height);
        return -1;
    }
    yGfx* gfx = m_gfx ? m_gfx : yGfx::Instance();
    ySurface* surface = gfx ? gfx->CreateSurface() : nullptr;
    if (!surface) {
        yLog("ySurfaceManager:Create, failed to create surface!");
        return -1;
    }
    // A surface without storage is not registered (its Init logged why).
    if (!surface->Init(uint16_t(width), uint16_t(height), 0)) {
        delete surface;
        return -1;
    }
    return Add(surface);  // destroys the surface when it cannot be registered
}

// Takes ownership even on failure: the surface is deleted when no entry or id can be had, so the
// caller must not delete it after a -1.
int ySurfaceManager::Add(ySurface* surface) {
    if (!surface) return -1;
    std::lock_guard<std::recursive_mutex> hold(m_mutex);
    Entry* entry = new (std::nothrow) Entry;
    const int id = entry ? m_table.AllocId() : -1;
    if (id < 0) {
        delete entry;
        delete surface;
        return -1;
    }
    entry->surface = surface;
    entry->id = id;
    entry->references = 1;
    m_table.Set(id, entry);
    return id;
}

int ySurfaceManager::AddRef(int id) {
    std::lock_guard<std::recursive_mutex> hold(m_mutex);
    Entry* entry = EntryOf(id);
    if (!entry) return -1;
    // The count stops at 255; further calls still return the id.
    if (entry->references < 255) ++entry->references;
    return id;
}

ySurface* ySurfaceManager::Get(int id) {
    std::lock_guard<std::recursive_mutex> hold(m_mutex);
    Entry* entry = EntryOf(id);
    // The mutex covers just the lookup. The pointer stays owned by the manager and dangles once
    // the last reference is released.
    return entry ? entry->surface : nullptr;
}

void ySurfaceManager::Release(int& id) {
    std::lock_guard<std::recursive_mutex> hold(m_mutex);
    Entry* entry = EntryOf(id);
    if (!entry) return;
    if (entry->references > 0) --entry->references;
    if (entry->references > 0) return;
    // id refers to the caller's own variable, so the table slot must be released before it is set
    // to -1. While references remain, the variable keeps its value.
    m_table.Release(id);
    id = -1;
    delete entry->surface;
    delete entry;
}

void ySurfaceManager::Clear() {
    std::lock_guard<std::recursive_mutex> hold(m_mutex);
    const uint32_t capacity = m_table.Capacity();
    for (uint32_t id = 0; id < capacity; ++id) {
        Entry* entry = static_cast<Entry*>(m_table.Get(int32_t(id)));
        if (!entry) continue;
        delete entry->surface;
        delete entry;
    }
    // Emptied last, since the loop needs the table's pointers to find what to delete.
    m_table.Clear();
}

int ySurfaceManager::References(int id) {
    std::lock_guard<std::recursive_mutex> hold(m_mutex);
    Entry* entry = EntryOf(id);
    return entry ? entry->references : 0;
}

int ySurfaceManager::Count() {
    std::lock_guard<std::recursive_mutex> hold(m_mutex);
    return m_table.Count();
}
