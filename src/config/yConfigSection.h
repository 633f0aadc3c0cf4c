#pragma once

#include "config/yConfigEntry.h"
#include "core/yList.h"
#include "core/yString.h"

// A block of a settings file: its name and its entries in file order.
//
// The section owns its entries, and through them every block nested in it. Freeing
// walks the tree without recursion, so a file that nests blocks many thousands deep
// cannot exhaust the stack.
class yConfigSection {
public:
    yConfigSection() = default;
    ~yConfigSection();  // as Clear
    yConfigSection(const yConfigSection&) = delete;
    yConfigSection& operator=(const yConfigSection&) = delete;

    // Frees every entry and every nested block; the name stays.
    void Clear();

    yString name;   // the block's name: the line before its "{" ("" for a file's root)
    yList entries;  // yConfigEntry pointers, in file order, owned
};
