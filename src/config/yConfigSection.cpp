#include "config/yConfigSection.h"

yConfigEntry::yConfigEntry() = default;

yConfigEntry::~yConfigEntry() = default;

yConfigSection::~yConfigSection() { Clear(); }

void yConfigSection::Clear() {
    // Entries still to free. A nested block's entries are moved here before the block's
    // own entry is deleted, so no destructor ever finds more than an empty block below it.
    yList pending;
    for (void* p = entries.First(); p; p = entries.Next()) {
        if (!pending.Append(p)) delete static_cast<yConfigEntry*>(p);
    }
    entries.Clear();

    for (void* p = pending.First(); p; p = pending.First()) {
        pending.RemoveCurrent();
        yConfigEntry* entry = static_cast<yConfigEntry*>(p);
        if (entry->section) {
            yList& inner = entry->section->entries;
            for (void* q = inner.First(); q; q = inner.Next()) {
                // Without memory for the work list, free that entry directly.
                if (!pending.Append(q)) delete static_cast<yConfigEntry*>(q);
            }
            inner.Clear();
        }
        delete entry;
    }
}
