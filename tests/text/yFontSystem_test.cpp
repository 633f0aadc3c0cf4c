// The font system without a display: face-name look-up through fontconfig, the font
// table, sizes and styles, measuring, and font files that are not fonts.

#include <SDL_ttf.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "resources/ySTF.h"
#include "text/yFontEntry.h"
#include "text/yFontSystem_SDL.h"
#include "yFontTestSupport.h"
#include "yTestDir.h"
#include "yTestLog.h"
#include "ySTFWriter.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PG_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define PG_ASAN 1
#endif
#ifdef PG_ASAN
#include <sanitizer/allocator_interface.h>
#endif

namespace {

using pgtest::FaceFacts;
using pgtest::MatchFontFile;
using pgtest::QueryFontFile;
using pgtest::ReadFileBytes;

const char* const kLoadFailed = "yFontSystem_SDL:SetSizeSetSize, failed to load font: '%s'";

std::string LoadFailedMessage(const std::string& name) {
    std::string m = kLoadFailed;
    return m.replace(m.find("%s"), 2, name);
}

std::string SansRegular() { return MatchFontFile("Liberation Sans:style=Regular"); }
std::string SansBold() { return MatchFontFile("Liberation Sans:style=Bold"); }
std::string SansItalic() { return MatchFontFile("Liberation Sans:style=Italic"); }
std::string MonoRegular() { return MatchFontFile("Liberation Mono:style=Regular"); }

bool HasFamily(const FaceFacts& f, const std::string& family) {
    for (const auto& name : f.families)
        if (name == family) return true;
    return false;
}

std::string Upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return s;
}

class FontFiles : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(SansRegular(), "") << "fonts-liberation is needed";
        ASSERT_EQ(QueryFontFile(SansRegular()).format, "TrueType");
    }
};

// ---- face-name look-up ---------------------------------------------------------------

class FontLookup : public FontFiles {
protected:
    yFontSystem_SDL fonts{nullptr};
};

TEST_F(FontLookup, FaceResolvesToItsOwnOrEquivalentRegularTrueTypeFile) {
    struct Case {
        const char* face;
        const char* family;  // a family the chosen file must carry
    };
    const Case cases[] = {
        {"Arial", "Liberation Sans"},          // substituted as a metric equal
        {"arial", "Liberation Sans"},          // family names ignore letter case
        {"Times New Roman", "Liberation Serif"},
        {"Courier New", "Liberation Mono"},
        {"Liberation Sans", "Liberation Sans"},  // the family itself
        {"DejaVu Sans", "DejaVu Sans"},          // has Bold, Oblique, Condensed, ExtraLight too
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.face);
        const char* path = fonts.System_GetFontFilenameClosestMatch(c.face);
        ASSERT_NE(path, nullptr);
        const FaceFacts facts = QueryFontFile(path);
        ASSERT_TRUE(facts.ok) << path;
        EXPECT_EQ(facts.format, "TrueType") << path;
        EXPECT_TRUE(HasFamily(facts, c.family)) << path;
        EXPECT_LT(facts.weight, FC_WEIGHT_DEMIBOLD) << "expected a regular weight, got " << facts.weight << " in " << path;
        EXPECT_GT(facts.weight, FC_WEIGHT_LIGHT) << "expected a regular weight, got " << facts.weight << " in " << path;
        EXPECT_EQ(facts.slant, FC_SLANT_ROMAN) << path;
        EXPECT_EQ(facts.width, FC_WIDTH_NORMAL) << path;
    }
}

TEST_F(FontLookup, FaceWithoutRegularTrueTypeStyleGivesNull) {
    // Courier has no TrueType face here: fontconfig offers only weaker defaults for it
    // (Courier New, then a monospace family), which are not the face asked for.
    const char* const faces[] = {"Courier", "No Such Face 7f3a", "sans-serif"};
    for (const char* face : faces) {
        EXPECT_EQ(fonts.System_GetFontFilenameClosestMatch(face), nullptr) << face;
    }
    EXPECT_EQ(fonts.System_GetFontFilenameClosestMatch(""), nullptr);
    EXPECT_EQ(fonts.System_GetFontFilenameClosestMatch(nullptr), nullptr);
}

TEST_F(FontLookup, FaceNameIsTakenLiterally) {
    // Each of these would name some Liberation Sans file if it were parsed as a font
    // pattern or a format; taken as one family name, none of them names a family.
    std::string allBytes;
    for (int b = 1; b < 256; ++b) allBytes += char(b);
    const std::vector<std::string> names = {
        "Arial:style=Bold",
        "Arial:bold",
        "Arial-18",
        "Arial,Courier New",
        "%s%s%s%n%n",
        "Arial\n",
        "Arial\xff\xfe",
        "\xc3(\xa0\xa1\xe2\x28\xa1\xf0\x90\x28\xbc",
        allBytes,
        std::string(100000, 'A'),
        "Arial" + std::string(5000, ':'),
    };
    for (const std::string& name : names) {
        EXPECT_EQ(fonts.System_GetFontFilenameClosestMatch(name.c_str()), nullptr)
            << "name of " << name.size() << " bytes starting '" << name.substr(0, 20) << "'";
    }
    // The look-up still works after them.
    EXPECT_NE(fonts.System_GetFontFilenameClosestMatch("Arial"), nullptr);
}

// Bytes the heap holds for the program right now (the sanitizer's own count under
// AddressSanitizer, where freed blocks wait in a quarantine that is not in use).
size_t HeapBytesInUse() {
#ifdef PG_ASAN
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

// A long-running tool looks faces up again and again: a look-up must give back all
// it takes. Fontconfig fills caches of its own on the first few thousand names, so
// the count is compared only after that; what a look-up would leave behind (a font
// set, a pattern) is tens of bytes or more each time, far above the slack allowed.
TEST_F(FontLookup, LookUpsHoldNoMemoryOnceWarm) {
    unsigned seed = 12345;
    auto lookUps = [&](int count) {
        for (int i = 0; i < count; ++i) {
            std::string name;
            const int length = 1 + static_cast<int>(seed % 20);
            for (int k = 0; k < length; ++k) {
                seed = seed * 1103515245u + 12345u;
                name += static_cast<char>(1 + (seed >> 16) % 255);
            }
            fonts.System_GetFontFilenameClosestMatch(i % 3 == 0 ? "Arial" : name.c_str());
        }
    };
    constexpr int kCalls = 4000;
    constexpr size_t kSlack = kCalls * 4;
    lookUps(kCalls);
    const size_t warm = HeapBytesInUse();
    lookUps(kCalls);
    const size_t after = HeapBytesInUse();
    EXPECT_LE(after, warm + kSlack) << "expected at most " << kSlack << " more bytes in use after " << kCalls
                                    << " more look-ups, got " << (after - warm);
    EXPECT_NE(fonts.System_GetFontFilenameClosestMatch("Arial"), nullptr);
}

TEST_F(FontLookup, FaceWithOnlyBoldAndItalicStylesGivesNull) {
    const std::string bold = SansBold();
    const std::string italic = SansItalic();
    ASSERT_NE(bold, "");
    ASSERT_NE(italic, "");
    {
        pgtest::ScopedFontConfig config({bold, italic});
        ASSERT_TRUE(config.Ok());
        EXPECT_EQ(fonts.System_GetFontFilenameClosestMatch("Liberation Sans"), nullptr);
    }
    {
        pgtest::ScopedFontConfig config({bold, italic, SansRegular()});
        ASSERT_TRUE(config.Ok());
        const char* path = fonts.System_GetFontFilenameClosestMatch("Liberation Sans");
        ASSERT_NE(path, nullptr);
        EXPECT_EQ(std::string(path), SansRegular());
    }
}

// ---- the font table ----------------------------------------------------------------

class FontTable : public FontFiles {
protected:
    yFontSystem_SDL fonts{nullptr};
};

TEST_F(FontTable, SameFileInAnyLetterCaseReturnsTheFirstId) {
    const std::string file = SansRegular();
    ASSERT_EQ(fonts.AddFont(file.c_str(), 18), 0);
    ASSERT_EQ(fonts.AddFont(MonoRegular().c_str(), 18), 1);

    // The upper-case name does not exist on disk; it is found in the table first.
    EXPECT_EQ(fonts.AddFont(Upper(file).c_str(), 30), 0);
    EXPECT_EQ(fonts.GetFontId(Upper(file).c_str()), 0);
    const yFontEntry* entry = fonts.FontEntry(0);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->sizes.Count(), 1) << "the point size of a repeated registration is not applied";
    ASSERT_NE(entry->currentSize, nullptr);
    EXPECT_EQ(entry->currentSize->pointSize, 18);
    EXPECT_STREQ(entry->name.CStr(), file.c_str());
    EXPECT_EQ(fonts.CurrentFontId(), 0) << "the first font registered is the current font";
}

TEST_F(FontTable, MissingOrNullFileIsNotRegistered) {
    EXPECT_EQ(fonts.AddFont(nullptr, 18), -1);
    EXPECT_EQ(fonts.AddFont("/no/such/dir/font.ttf", 18), -1);
    EXPECT_EQ(fonts.GetFontId("/no/such/dir/font.ttf"), -1);
    EXPECT_EQ(fonts.GetFontId(nullptr), -1);
    EXPECT_EQ(fonts.SelectFont(0), nullptr);
    EXPECT_EQ(fonts.CurrentFontId(), -1);
}

// A font named by its path that is no regular file (a FIFO, a device, a folder) is
// refused through the file layer, with its log line, and never read: a FIFO would hold
// the open up until a writer came (one is kept open here, so that a read of it would
// go through instead of blocking), /dev/zero would never end.
TEST_F(FontTable, FontPathsThatAreNoRegularFilesAreRefused) {
    yTestDir dir;
    ASSERT_TRUE(dir.MakeDir("fonts/folder.ttf"));
    ASSERT_EQ(mkfifo(dir.File("fonts/fifo.ttf").c_str(), 0600), 0);
    const int writer = open(dir.File("fonts/fifo.ttf").c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_NE(writer, -1);
    ASSERT_TRUE(dir.Link("fonts/zero.ttf", "/dev/zero"));
    for (const char* name : {"fonts/fifo.ttf", "fonts/zero.ttf", "fonts/folder.ttf"}) {
        const std::string path = dir.File(name);
        yTestLog log;
        EXPECT_EQ(fonts.AddFont(path.c_str(), 18), -1) << name;
        EXPECT_EQ(fonts.GetFontId(path.c_str()), -1) << name;
        EXPECT_TRUE(log.Has("yFile:Exists, '" + path + "' is not a regular file!")) << name << "\n" << log.Dump();
    }
    close(writer);
    EXPECT_EQ(fonts.CurrentFontId(), -1);
}

TEST_F(FontTable, ApplicationFontsShareTheArialFile) {
    // What the application registers at start-up.
    EXPECT_EQ(fonts.AddSystemFont("Arial", 18, true), 0);
    EXPECT_EQ(fonts.AddSystemFont("Courier", 18, true), 0);
    EXPECT_EQ(fonts.AddSystemFont("Courier", 18, false), -1);
    EXPECT_EQ(fonts.AddSystemFont(nullptr, 18, false), -1);
    const yFontEntry* entry = fonts.FontEntry(0);
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(HasFamily(QueryFontFile(entry->name.CStr()), "Liberation Sans")) << entry->name.CStr();
    EXPECT_EQ(fonts.FontEntry(1), nullptr);
    const yString text("Mouse Controls");
    EXPECT_GT(fonts.GetTextWidth(&text), 0) << "font 0 is current and open";
}

TEST_F(FontTable, SetStyleReappliesToTheOpenSizeWithoutReopening) {
    ASSERT_EQ(fonts.AddFont(SansRegular().c_str(), 18), 0);
    const yString text("Pitch Gauge");
    fonts.SetSize(0, 16);
    const yFontEntry* entry = fonts.FontEntry(0);
    ASSERT_NE(entry->currentSize, nullptr);
    yFontSizeEntry* size16 = entry->currentSize;
    _TTF_Font* handle16 = size16->font;
    const int sizes = entry->sizes.Count();
    const int16_t plainWidth = fonts.GetTextWidth(&text);

    fonts.SetStyle(YFONT_STYLE_BOLD);
    EXPECT_EQ(entry->currentSize, size16);
    EXPECT_EQ(size16->font, handle16) << "the open size is kept";
    EXPECT_EQ(entry->sizes.Count(), sizes) << "no size is opened for a style";
    EXPECT_EQ(size16->appliedStyle, YFONT_STYLE_BOLD);
    EXPECT_EQ(TTF_GetFontStyle(handle16), TTF_STYLE_BOLD);
    EXPECT_GT(fonts.GetTextWidth(&text), plainWidth) << "bold text is wider";

    // The same size again with the style unchanged does nothing.
    fonts.SetSize(0, 16);
    EXPECT_EQ(entry->currentSize, size16);
    EXPECT_EQ(entry->sizes.Count(), sizes);

    // A new size is opened with the current style; returning to 16 reuses its handle and
    // brings its style up to date.
    fonts.SetCurrentSize(24);
    ASSERT_NE(entry->currentSize, size16);
    EXPECT_EQ(entry->sizes.Count(), sizes + 1);
    EXPECT_EQ(TTF_GetFontStyle(entry->currentSize->font), TTF_STYLE_BOLD);
    fonts.SetStyle(YFONT_STYLE_NORMAL);
    EXPECT_EQ(TTF_GetFontStyle(entry->currentSize->font), TTF_STYLE_NORMAL);
    EXPECT_EQ(size16->appliedStyle, YFONT_STYLE_BOLD) << "only the current size is touched";
    fonts.SetSize(0, 16);
    EXPECT_EQ(entry->currentSize, size16);
    EXPECT_EQ(size16->font, handle16);
    EXPECT_EQ(TTF_GetFontStyle(handle16), TTF_STYLE_NORMAL);
    EXPECT_EQ(fonts.GetTextWidth(&text), plainWidth);

    // An unknown font id changes nothing.
    fonts.SetSize(7, 40);
    EXPECT_EQ(entry->currentSize, size16);
}

TEST_F(FontTable, SelectFontOfAnUnknownIdSelectsFontZero) {
    ASSERT_EQ(fonts.AddFont(SansRegular().c_str(), 18), 0);
    ASSERT_EQ(fonts.AddFont(MonoRegular().c_str(), 18), 1);
    struct Case {
        int32_t asked;
        int32_t selected;
    };
    const Case cases[] = {{1, 1}, {5, 0}, {1, 1}, {-1, 0}, {0, 0}};
    for (const Case& c : cases) {
        const yFontEntry* entry = fonts.SelectFont(c.asked);
        EXPECT_EQ(entry, fonts.FontEntry(c.selected)) << "SelectFont(" << c.asked << ")";
        EXPECT_EQ(fonts.CurrentFontId(), c.selected) << "SelectFont(" << c.asked << ")";
    }
}

TEST_F(FontTable, FontsAreReadThroughTheFileAccessLayer) {
    const std::string bytes = ReadFileBytes(SansRegular());
    ASSERT_GT(bytes.size(), 1000u);
    const yString text("Arial 18");
    yFontSystem_SDL reference(nullptr);
    ASSERT_EQ(reference.AddFont(SansRegular().c_str(), 18), 0);
    const int16_t expected = reference.GetTextWidth(&text);
    ASSERT_GT(expected, 0);

    yTestDir dir(true);
    {
        // A data path in the system's own spelling, relative to the current directory.
        ASSERT_TRUE(dir.Write("data/fonts/sans.ttf", bytes));
        yFontSystem_SDL fonts(nullptr);
        ASSERT_EQ(fonts.AddFont("data\\fonts\\sans.ttf", 18), 0);
        EXPECT_EQ(fonts.GetTextWidth(&text), expected);
    }
    {
        // A font that exists only in the resource archive.
        ySTFWriter writer("data");
        ASSERT_TRUE(writer.AddFile("fonts/packed.ttf", bytes));
        ASSERT_TRUE(writer.WriteTo(dir.File("resource.dat")));
        ySTF archive;
        ASSERT_TRUE(archive.Load("resource.dat", 0));
        ySTF::SetInstance(&archive);
        yFontSystem_SDL fonts(nullptr);
        const int32_t id = fonts.AddFont("data\\fonts\\packed.ttf", 18);
        EXPECT_EQ(id, 0);
        EXPECT_EQ(fonts.GetTextWidth(&text), expected);
        ySTF::SetInstance(nullptr);
    }
}

TEST_F(FontTable, FileThatIsNotAFontLogsItsMessageAndMeasuresNothing) {
    const std::string bytes = ReadFileBytes(SansRegular());
    ASSERT_GT(bytes.size(), 4000u);
    struct Case {
        const char* name;
        std::string bytes;
    };
    // FreeType opens a TrueType file cut in half and even draws the glyphs before the
    // cut; such a file must still count as broken.
    const Case cases[] = {
        {"half.ttf", bytes.substr(0, bytes.size() / 2)},
        {"most.ttf", bytes.substr(0, bytes.size() - 100)},
        {"header.ttf", bytes.substr(0, 1000)},
        {"tag.ttf", bytes.substr(0, 4)},
        {"text.ttf", "this is not a font\n"},
        {"empty.ttf", ""},
    };
    yTestDir dir;
    const yString text("Hello");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(dir.Write(c.name, c.bytes));
        const std::string path = dir.File(c.name);
        yTestLog log;
        yFontSystem_SDL fonts(nullptr);
        const int32_t id = fonts.AddFont(path.c_str(), 18);
        EXPECT_EQ(id, 0) << "the entry stays in the table";
        EXPECT_TRUE(log.Has(LoadFailedMessage(path))) << log.Dump();
        const yFontEntry* entry = fonts.FontEntry(0);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->currentSize, nullptr);
        EXPECT_EQ(fonts.GetTextWidth(&text), 0);
        EXPECT_EQ(fonts.GetTextRect(&text), yRect());
        // Another size tries again and fails the same way.
        fonts.SetSize(0, 12);
        EXPECT_EQ(log.Count(LoadFailedMessage(path)), 2) << log.Dump();
    }
}

// ---- measuring -----------------------------------------------------------------------

class FontMeasure : public FontFiles {
protected:
    void SetUp() override {
        FontFiles::SetUp();
        ASSERT_EQ(fonts.AddFont(SansRegular().c_str(), 18), 0);
        handle = fonts.FontEntry(0)->currentSize->font;
    }
    // The size SDL_ttf itself gives for a UTF-16 text.
    void Size(const yString& s, int* w, int* h) {
        *w = *h = 0;
        ASSERT_EQ(TTF_SizeUNICODE(handle, s.WStr(), w, h), 0);
    }

    yFontSystem_SDL fonts{nullptr};
    _TTF_Font* handle = nullptr;
};

TEST_F(FontMeasure, TextsAreMeasuredWithTheCurrentFontAndSize) {
    const yString text("LEFT: move lines");
    int w = 0, h = 0;
    Size(text, &w, &h);
    EXPECT_EQ(fonts.GetTextRect(&text), yRect(0, 0, w, h));
    EXPECT_EQ(fonts.GetTextWidth(&text), w);
    EXPECT_EQ(fonts.GetTextHeight(&text), h);

    fonts.SetCurrentSize(36);
    EXPECT_GT(fonts.GetTextWidth(&text), w) << "measured at the new current size";
    fonts.SetCurrentSize(18);

    // A code unit above 255 is measured as itself, not as the "?" of the byte form.
    yString dash;  // an em dash, as wide as the point size
    dash.AppendW(0x2014);
    int ew = 0, eh = 0;
    Size(dash, &ew, &eh);
    EXPECT_EQ(fonts.GetCharWidthW(0x2014), ew);
    EXPECT_EQ(fonts.GetTextWidth(&dash), ew);
    EXPECT_NE(fonts.GetCharWidthW(0x2014), fonts.GetCharWidth('?'));

    const yString W("W"), g("g");
    EXPECT_EQ(fonts.GetCharWidth('W'), fonts.GetTextWidth(&W));
    EXPECT_EQ(fonts.GetCharHeight('g'), fonts.GetTextHeight(&g));
    EXPECT_GT(fonts.GetCharWidth('W'), fonts.GetCharWidth('i'));
}

TEST_F(FontMeasure, FormattedTextsAreMeasuredWhole) {
    const yString plain("42 px");
    EXPECT_EQ(fonts.GetTextWidthF("%d px", 42), fonts.GetTextWidth(&plain));
    EXPECT_EQ(fonts.GetTextHeightF("%d px", 42), fonts.GetTextHeight(&plain));
    const yString literal("100% sure");
    EXPECT_EQ(fonts.GetTextWidthF("100%% sure"), fonts.GetTextWidth(&literal));

    // Longer than the 500-byte scratch buffer: measured whole, not cut after 499 bytes.
    const std::string longText(700, 'x');
    const yString longString(longText.c_str());
    const int16_t full = fonts.GetTextWidth(&longString);
    EXPECT_EQ(fonts.GetTextWidthF("%s", longText.c_str()), full);
    EXPECT_GT(full, fonts.GetTextWidthF("%s", longText.substr(0, 499).c_str()));
}

TEST_F(FontMeasure, NothingToMeasureGivesZero) {
    const yString empty;
    const yString blank("");
    EXPECT_EQ(fonts.GetTextWidth(nullptr), 0);
    EXPECT_EQ(fonts.GetTextWidth(&empty), 0);
    EXPECT_EQ(fonts.GetTextHeight(&blank), 0);
    EXPECT_EQ(fonts.GetTextRect(nullptr), yRect());
    EXPECT_EQ(fonts.GetTextWidthF(nullptr), 0);
    EXPECT_EQ(fonts.GetTextWidthF("%s", ""), 0);
    EXPECT_EQ(fonts.GetCharWidth(0), 0);
    EXPECT_EQ(fonts.GetCharWidthW(0), 0);

    yFontSystem_SDL noFonts(nullptr);
    const yString text("text");
    EXPECT_EQ(noFonts.GetTextWidth(&text), 0);
    EXPECT_EQ(noFonts.GetTextHeight(&text), 0);
    EXPECT_EQ(noFonts.GetTextWidthF("%d", 5), 0);
    EXPECT_EQ(noFonts.GetCharWidth('x'), 0);
    EXPECT_EQ(noFonts.GetCharHeight('x'), 0);
}

TEST_F(FontMeasure, WidthsBeyondSixteenBitsAreClampedNotWrapped) {
    const std::string wide(4000, 'W');
    const yString text(wide.c_str());
    int w = 0, h = 0;
    Size(text, &w, &h);
    ASSERT_GT(w, INT16_MAX);
    EXPECT_EQ(fonts.GetTextWidth(&text), INT16_MAX);
    EXPECT_EQ(fonts.GetTextWidthF("%s", wide.c_str()), INT16_MAX);
}

}  // namespace
