/*
 * Finds real font files for the tests, reads facts and bytes from them, and swaps fontconfig's
 * process-wide configuration. Pattern matching runs against whichever configuration is current, so
 * a match made while a ScopedFontConfig is alive sees only that object's files. Font facts and
 * file bytes come straight from the given path instead.
 */
#include "yFontTestSupport.h"

#include <fstream>
#include <iterator>

namespace pgtest {

std::string MatchFontFile(const char* pattern) {
    FcInit();
    std::string file;
    FcPattern* p = FcNameParse(reinterpret_cast<const FcChar8*>(pattern));
    if (!p) return file;
    FcConfigSubstitute(nullptr, p, FcMatchPattern);
    FcDefaultSubstitute(p);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, p, &result);
    FcChar8* s = nullptr;
    // The string belongs to the matched pattern, so it is copied into file before that pattern is
    // destroyed.
    if (match && FcPatternGetString(match, FC_FILE, 0, &s) == FcResultMatch && s)
        file = reinterpret_cast<const char*>(s);
    if (match) FcPatternDestroy(match);
    FcPatternDestroy(p);
    return file;
}

FaceFacts QueryFontFile(const std::string& path) {
    FaceFacts facts;
    int count = 0;
    FcPattern* face = FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(path.c_str()), 0, nullptr, &count);
    if (!face) return facts;
    facts.ok = true;
    FcChar8* s = nullptr;
    // Asking for an index past the last family no longer returns FcResultMatch, which ends the
    // loop.
    for (int i = 0; FcPatternGetString(face, FC_FAMILY, i, &s) == FcResultMatch; ++i)
        facts.families.emplace_back(reinterpret_cast<const char*>(s));
    FcPatternGetInteger(face, FC_WEIGHT, 0, &facts.weight);
    FcPatternGetInteger(face, FC_SLANT, 0, &facts.slant);
    FcPatternGetInteger(face, FC_WIDTH, 0, &facts.width);
    if (FcPatternGetString(face, FC_FONTFORMAT, 0, &s) == FcResultMatch) facts.format = reinterpret_cast<const char*>(s);
    FcPatternDestroy(face);
    return facts;
}

std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

ScopedFontConfig::ScopedFontConfig(const std::vector<std::string>& files) {
    FcInit();
    // This takes a reference of our own, since making another configuration current drops
    // fontconfig's reference to the old one.
    m_previous = FcConfigReference(nullptr);
    FcConfig* config = FcConfigCreate();
    if (!config) return;
    m_ok = true;
    // The call stands before "&& m_ok", so every file is still added after one has failed, and a
    // single failure keeps m_ok false.
    for (const std::string& f : files)
        m_ok = FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(f.c_str())) && m_ok;
    m_ok = FcConfigSetCurrent(config) && m_ok;
    // The current configuration holds its own reference now.
    FcConfigDestroy(config);
}

ScopedFontConfig::~ScopedFontConfig() {
    if (!m_previous) return;
    FcConfigSetCurrent(m_previous);
    FcConfigDestroy(m_previous);
}

}  // namespace pgtest
