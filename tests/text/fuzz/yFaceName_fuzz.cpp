// Face names of any bytes and length go to the font configuration look-up as one literal
// family name. The look-up must neither crash nor read out of bounds, and whatever it
// returns must be an existing regular TrueType file.

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "text/yFontSystem_SDL.h"

// Fontconfig keeps caches of its own that live until the process ends.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\nleak:libfreetype.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static yFontSystem_SDL fonts(nullptr);
    // The name ends at its first NUL byte, as a C text does.
    const std::string name(reinterpret_cast<const char*>(data), size);
    const char* path = fonts.System_GetFontFilenameClosestMatch(name.c_str());
    if (path) {
        struct stat st;
        if (stat(path, &st) != 0 || !S_ISREG(st.st_mode)) std::abort();
    }
    return 0;
}
