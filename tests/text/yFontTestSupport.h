#pragma once

// Shared helpers of the text tests: real font files found through fontconfig, file
// contents, and a temporary font configuration holding only chosen files.

#include <fontconfig/fontconfig.h>

#include <string>
#include <vector>

namespace pgtest {

// The file fontconfig itself picks for a pattern such as "Liberation Sans:style=Regular"
// (the test's own look-up, independent of the code under test); "" when none.
std::string MatchFontFile(const char* pattern);

// What fontconfig reads from a font file's first face.
struct FaceFacts {
    bool ok = false;                    // the file could be read as a font
    std::vector<std::string> families;  // every family name of the face
    int weight = 0;                     // FC_WEIGHT
    int slant = 0;                      // FC_SLANT
    int width = 0;                      // FC_WIDTH
    std::string format;                 // FC_FONTFORMAT ("TrueType", "CFF", ...)
};
FaceFacts QueryFontFile(const std::string& path);

// The whole file; "" when it cannot be read.
std::string ReadFileBytes(const std::string& path);

// Makes a configuration that knows only the given font files (and no substitution rules)
// the current one for its lifetime, then puts the previous one back.
class ScopedFontConfig {
public:
    explicit ScopedFontConfig(const std::vector<std::string>& files);
    ~ScopedFontConfig();
    ScopedFontConfig(const ScopedFontConfig&) = delete;
    ScopedFontConfig& operator=(const ScopedFontConfig&) = delete;
    bool Ok() const { return m_ok; }

private:
    FcConfig* m_previous = nullptr;
    bool m_ok = false;
};

}  // namespace pgtest
