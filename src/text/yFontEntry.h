#pragma once

// The records of the font table: one font entry per registered font file, and one size
// entry per point size opened from it.

#include <cstdint>
#include <memory>

#include "core/yArray.h"
#include "core/yString.h"

struct _TTF_Font;

// One point size opened from a font file.
struct yFontSizeEntry {
    _TTF_Font* font = nullptr;  // SDL_ttf handle opened at this size, owned (closed with the font table)
    int32_t pointSize = 0;      // point size the handle was opened with
    int32_t appliedStyle = 0;   // style bits last given to SDL_ttf for this handle
};

// One registered font file. The font id is the entry's index in the font table.
struct yFontEntry {
    yString name;                     // file name exactly as registered (disk path or archive name)
    yArray sizes;                     // yFontSizeEntry records, owned; never closed one by one
    std::unique_ptr<uint8_t[]> data;  // the whole font file in memory, null until the first size
                                      // is opened; every opened size reads from it, so it stays
                                      // for the entry's lifetime
    uint32_t dataLength = 0;          // byte count of data
    yFontSizeEntry* currentSize = nullptr;  // one of sizes, or null
};
