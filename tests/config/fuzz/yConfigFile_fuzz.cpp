// Feeds arbitrary bytes to the settings parser and walks what it built.
#include <cstddef>
#include <cstdint>

#include "config/yConfigFile.h"

namespace {

// Names the system looks up, and a few that stress the case folding.
const char* const kNames[] = {"Video", "fullscreen", "resolution", "titel", "icon",
                              "GameController", "state", "Language", "language", "Game",
                              "a", "A", "?", "\x84", "\x8E"};

// Looks every name up in section and in the first level of blocks below it.
void Probe(yConfigFile& file, yConfigSection* section) {
    for (const char* name : kNames) {
        file.HasKey(section, name);
        file.GetBool(section, name);
        file.GetInt(section, name);
        if (const yString* value = file.GetValue(section, name)) {
            (void)value->GetIntField(0);
            (void)value->GetIntField(1);
        }
        if (yConfigSection* inner = file.FindSection(name, section)) {
            for (const char* key : kNames) file.GetInt(inner, key);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    yConfigFile file;
    file.Parse(data, size);
    Probe(file, nullptr);
    // Every entry of the root: its block, if any, is a valid section.
    for (void* p = file.entries.First(); p; p = file.entries.Next()) {
        yConfigEntry* entry = static_cast<yConfigEntry*>(p);
        if (entry->kind == YCE_SECTION && entry->section) {
            (void)entry->section->name.Length();
        }
    }
    return 0;
}
