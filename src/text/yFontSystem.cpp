#include "text/yFontSystem.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/yLog.h"
#include "resources/yFile.h"

namespace {

// One face style found during a lookup. Lives only for the lookup.
struct yFontLookupRecord {
    std::string fileValue;    // the style's file as the font configuration reports it
    std::string fullName;     // the style's full name ("Liberation Sans Regular")
    std::string resolvedPath; // the path found to exist, set when found
    bool bold = false;        // weight of bold or heavier
    bool italic = false;      // italic or oblique slant
    bool underlined = false;  // an underlined face (the configuration reports none)
    bool found = false;       // resolvedPath exists
    int rank = 0;             // distance from a plain regular style, for ordering within a family
};

// The families that stand for faceName: the name itself and every family the
// configuration's substitution rules bind to it as strongly as the name (metric-compatible
// equals such as Liberation Sans for Arial), in the configuration's order. Weakly bound
// defaults (generic families and their members) are left out: they are not this face.
std::vector<std::string> EquivalentFamilies(const char* faceName) {
    std::vector<std::string> families;
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return families;
    // Added as a string value, never parsed: any byte of the name stays part of the name.
    if (FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(faceName)) &&
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern)) {
        FcValue value;
        FcValueBinding binding;
        for (int i = 0; FcPatternGetWithBinding(pattern, FC_FAMILY, i, &value, &binding) == FcResultMatch;
             ++i) {
            if (binding != FcValueBindingStrong || value.type != FcTypeString) continue;
            std::string family(reinterpret_cast<const char*>(value.u.s));
            if (std::find(families.begin(), families.end(), family) == families.end())
                families.push_back(family);
        }
    }
    FcPatternDestroy(pattern);
    return families;
}

int StringOf(FcPattern* font, const char* object, std::string* out) {
    FcChar8* s = nullptr;
    if (FcPatternGetString(font, object, 0, &s) != FcResultMatch || !s) return 0;
    out->assign(reinterpret_cast<const char*>(s));
    return 1;
}

int IntOf(FcPattern* font, const char* object, int fallback) {
    int v = 0;
    return FcPatternGetInteger(font, object, 0, &v) == FcResultMatch ? v : fallback;
}

// Appends a record for every TrueType face style of family, plain regular styles first.
void AddFamilyRecords(const std::string& family, std::vector<yFontLookupRecord>* records) {
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_FULLNAME, FC_FAMILY, FC_STYLE, FC_WEIGHT,
                                            FC_SLANT, FC_WIDTH, FC_INDEX, FC_FONTFORMAT, nullptr);
    FcFontSet* set = nullptr;
    if (pattern && objects &&
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str())) &&
        FcPatternAddString(pattern, FC_FONTFORMAT, reinterpret_cast<const FcChar8*>("TrueType"))) {
        set = FcFontList(nullptr, pattern, objects);
    }
    std::vector<yFontLookupRecord> found;
    for (int i = 0; set && i < set->nfont; ++i) {
        FcPattern* font = set->fonts[i];
        std::string format;
        yFontLookupRecord rec;
        if (!StringOf(font, FC_FONTFORMAT, &format) || format != "TrueType") continue;
        if (!StringOf(font, FC_FILE, &rec.fileValue) || rec.fileValue.empty()) continue;
        // SDL_ttf opens the first face of a file; other faces of a collection, and named
        // instances of a variable font, cannot be had from it.
        if (IntOf(font, FC_INDEX, 0) != 0) continue;
        if (!StringOf(font, FC_FULLNAME, &rec.fullName)) {
            std::string style;
            StringOf(font, FC_STYLE, &style);
            rec.fullName = style.empty() ? family : family + " " + style;
        }
        const int weight = IntOf(font, FC_WEIGHT, FC_WEIGHT_REGULAR);
        const int slant = IntOf(font, FC_SLANT, FC_SLANT_ROMAN);
        const int width = IntOf(font, FC_WIDTH, FC_WIDTH_NORMAL);
        rec.bold = weight >= FC_WEIGHT_BOLD;
        rec.italic = slant != FC_SLANT_ROMAN;
        rec.underlined = false;
        rec.rank = std::abs(weight - FC_WEIGHT_REGULAR) * 1000 + std::abs(width - FC_WIDTH_NORMAL);
        found.push_back(rec);
    }
    // The configuration lists faces in no fixed order: put the plainest style first (regular
    // weight, normal width), then order by file so that the choice is stable.
    std::stable_sort(found.begin(), found.end(),
                     [](const yFontLookupRecord& a, const yFontLookupRecord& b) {
                         if (a.rank != b.rank) return a.rank < b.rank;
                         return a.fileValue < b.fileValue;
                     });
    records->insert(records->end(), found.begin(), found.end());
    if (set) FcFontSetDestroy(set);
    if (objects) FcObjectSetDestroy(objects);
    if (pattern) FcPatternDestroy(pattern);
}

}  // namespace

yFontSystem::~yFontSystem() = default;

int32_t yFontSystem::AddSystemFont(const char* faceName, int32_t pointSize, bool fallBackToArial) {
    const char* path = System_GetFontFilenameClosestMatch(faceName);
    if (!path && fallBackToArial) path = System_GetFontFilenameClosestMatch("Arial");
    if (!path) return -1;
    // The result lives in m_lookupResult, which the next lookup overwrites: copy it.
    yString file(path);
    return AddFont(file.CStr(), pointSize);
}

const char* yFontSystem::System_GetFontFilenameClosestMatch(const char* faceName) {
    m_lookupResult.Clear();
    if (!faceName || !faceName[0]) return nullptr;
    if (!FcInit()) {
        // Without a font configuration there is no place to look for font files.
        yLog("yFontSystem::System_GetFontFilenameClosestMatch, unable to locate Windows font directory!");
        return nullptr;
    }

    std::vector<yFontLookupRecord> records;
    for (const std::string& family : EquivalentFamilies(faceName)) AddFamilyRecords(family, &records);

    // The first existing regular style wins, in the order the records were added.
    const yFontLookupRecord* chosen = nullptr;
    for (yFontLookupRecord& rec : records) {
        if (rec.bold || rec.italic || rec.underlined) continue;
        if (!yFile::Exists(rec.fileValue.c_str(), YF_READ)) continue;
        rec.found = true;
        rec.resolvedPath = rec.fileValue;
        if (!chosen) chosen = &rec;
    }
    if (!chosen) return nullptr;
    if (!m_lookupResult.Assign(chosen->resolvedPath.c_str())) return nullptr;
    return m_lookupResult.CStr();
}
