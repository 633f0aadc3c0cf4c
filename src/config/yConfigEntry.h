#pragma once

#include <cstdint>
#include <memory>

#include "core/yString.h"

class yConfigSection;

// Kinds of settings entry, fixed while the file is read.
enum : int32_t {
    YCE_NOT_SET = 0,   // only while a line is being classified
    YCE_SECTION = 1,   // an entry followed by a "{" line: it owns a block
    YCE_BOOL = 2,      // value "true" or "false", letter case ignored
    YCE_NUMBER = 3,    // any other unquoted, non-empty value
    YCE_STRING = 4,    // a value enclosed in double quotes
    YCE_NO_VALUE = 7,  // a line without "="
    YCE_EMPTY = 8,     // nothing after the "="
};

// One line of a settings file: a key and its value, or a bare word, or (after a "{"
// line) a named block. Owned by the section whose entry list holds it.
struct yConfigEntry {
    int32_t kind = YCE_NOT_SET;               // one of the YCE_ kinds
    std::unique_ptr<yConfigSection> section;  // the block of a YCE_SECTION entry, else null
    yString line;                             // the whole line, trimmed
    yString key;                              // text before the first "=", trimmed; for a
                                              // section, its whole line
    yString value;                            // value text: trimmed, quotes dropped for a
                                              // YCE_STRING; both forms kept for UTF-16 files
    double number = 0.0;                      // numeric meaning: 1/0 for a bool, atof for a
                                              // number, 0 otherwise

    yConfigEntry();
    ~yConfigEntry();  // frees the block (defined where yConfigSection is complete)
    yConfigEntry(const yConfigEntry&) = delete;
    yConfigEntry& operator=(const yConfigEntry&) = delete;
};
