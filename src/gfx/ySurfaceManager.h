#pragma once

// The table that turns surfaces into integer ids. Everything that keeps a picture across
// frames keeps an id (-1 = none), not a pointer. The manager owns every surface
// registered in it and counts references (1 when registered, at most 255), so an id can
// be shared and the surface goes with its last reference. Ids come from yArray: freed
// ids are reused before new ones, the most recently freed first, so a holder sets its
// copy to -1 (Release does that for the last holder) and never keeps using a released id.
//
// Threads: Lock/Unlock take a recursive mutex that every change of the table (Create,
// Add, AddRef, Release, Clear) and every look-up (Get) hold. A thread that writes a
// surface's pixels away from the main thread holds it around the write, and the texture
// surface's refresh and draw hold it too, so the two never overlap and the surface
// cannot be released in the middle of the write.

#include <cstdint>
#include <mutex>

#include "core/yArray.h"

class yGfx;
class ySurface;

class ySurfaceManager {
public:
    // gfx is the graphics system whose CreateSurface makes the surfaces of Create; null
    // means the process-wide one (yGfx::Instance()).
    explicit ySurfaceManager(yGfx* gfx = nullptr);
    // Clear.
    ~ySurfaceManager();
    ySurfaceManager(const ySurfaceManager&) = delete;
    ySurfaceManager& operator=(const ySurfaceManager&) = delete;

    // A new surface of the graphics system's kind, Init(width, height, 0), registered.
    // -1 with "ySurfaceManager:Create, invalid surface size (WxH)!" for a width or height
    // below 0 or above 65535; -1 with "ySurfaceManager:Create, failed to create surface!"
    // when the graphics system gives none; -1 (the surface destroyed, nothing registered)
    // when its Init fails, which logs the kind's message, or when it cannot be registered.
    int Create(int width, int height);
    // Registers surface (the manager owns it from now on, even when this fails: the
    // surface is then destroyed). Null gives -1.
    int Add(ySurface* surface);
    // One more reference (staying at 255); the id, or -1 for -1 and ids without entry.
    int AddRef(int id);
    // The surface of id, or null for -1 and ids without entry.
    ySurface* Get(int id);
    // One reference less. At 0 the surface is destroyed, the id freed and id set to -1;
    // while references remain id is left as it was. Ids without entry: nothing.
    void Release(int& id);
    // Destroys every registered surface and empties the table.
    void Clear();

    // References of id (0 for -1 and ids without entry).
    int References(int id);
    // Number of registered surfaces.
    int Count();

    void Lock() { m_mutex.lock(); }
    void Unlock() { m_mutex.unlock(); }

private:
    // One registered surface.
    struct Entry {
        ySurface* surface = nullptr;  // owned
        int32_t id = -1;              // the entry's own id
        uint8_t references = 0;       // 1 when registered, at most 255
    };

    Entry* EntryOf(int id);

    yGfx* m_gfx;                     // graphics system for Create; null = yGfx::Instance()
    yArray m_table;                  // id -> Entry*, entries owned
    std::recursive_mutex m_mutex;    // held around every change and look-up of the table
};

// Holds the manager's lock for a scope; accepts a null manager.
class ySurfaceManagerLock {
public:
    explicit ySurfaceManagerLock(ySurfaceManager* m) : m_manager(m) { if (m_manager) m_manager->Lock(); }
    ~ySurfaceManagerLock() { if (m_manager) m_manager->Unlock(); }
    ySurfaceManagerLock(const ySurfaceManagerLock&) = delete;
    ySurfaceManagerLock& operator=(const ySurfaceManagerLock&) = delete;

private:
    ySurfaceManager* m_manager;  // the manager held, or null
};
