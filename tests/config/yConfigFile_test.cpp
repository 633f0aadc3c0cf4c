/*
 * Feeds small texts to the yConfigFile parser, as byte buffers or through files on disk, and
 * checks the tree of sections and entries that results. Lines, Utf16 and Widen build the input,
 * Parse hands it over, and the tests then look values up or compare whole trees as Dump text. The
 * yConfigFile object is itself the root section, so it can go wherever a yConfigSection is taken,
 * and a null section in a lookup means that root. The table-driven tests make a new object for
 * each input, while the Load test reuses one on purpose.
 */
#include "config/yConfigFile.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "yTestDir.h"
#include "yTestLog.h"

namespace {

// Joins lines with CR LF after each, the line end the shipped files use.
std::string Lines(std::initializer_list<std::string> lines) {
    std::string s;
    for (const std::string& l : lines) s += l + "\r\n";
    return s;
}

// The same text as UTF-16 little-endian with the byte-order mark.
std::string Utf16(const std::u16string& text) {
    std::string s = "\xFF\xFE";
    for (char16_t c : text) {
        s += static_cast<char>(c & 0xFF);
        s += static_cast<char>(c >> 8);
    }
    return s;
}

// Bytes as UTF-16 units one to one (for texts with characters 0-255 only).
std::u16string Widen(const std::string& bytes) {
    std::u16string w;
    // The unsigned type matters: where char is signed, byte FC would widen to FFFC instead of
    // 00FC.
    for (unsigned char c : bytes) w += static_cast<char16_t>(c);
    return w;
}

// The size goes along explicitly, so zero bytes in the text, such as the high bytes of UTF-16, do
// not end the input early.
bool Parse(yConfigFile& f, const std::string& bytes) { return f.Parse(bytes.data(), bytes.size()); }

// A null pointer gives "(null)", so a missing key is told apart from an empty value, which gives
// "" even when CStr() is null.
std::string Str(const yString* s) {
    if (!s) return "(null)";
    return s->CStr() ? s->CStr() : "";
}

yConfigEntry* EntryAt(yConfigSection* s, uint32_t i) {
    return static_cast<yConfigEntry*>(s->entries.GetAtIndex(i));
}

// A readable dump of a tree: one line per entry, "kind|key|value|number", blocks indented.
void Dump(yConfigSection* s, std::ostringstream& out, int depth) {
    for (uint32_t i = 0; i < s->entries.Count(); ++i) {
        yConfigEntry* e = EntryAt(s, i);
        // The entry's whole line follows as a last column, so two dumps are equal only when the
        // kept lines agree as well as the parsed parts.
        out << std::string(depth * 2, ' ') << e->kind << "|" << Str(&e->key) << "|"
            << Str(&e->value) << "|" << e->number << "|" << Str(&e->line) << "\n";
        if (e->section) {
            out << std::string(depth * 2, ' ') << "{" << Str(&e->section->name) << "\n";
            // One level of recursion per nested block, fine for the shallow trees dumped here; the
            // deep nesting test walks its tree in a loop instead.
            Dump(e->section.get(), out, depth + 1);
            out << std::string(depth * 2, ' ') << "}\n";
        }
    }
}
std::string Dump(yConfigSection* s) {
    std::ostringstream out;
    Dump(s, out, 0);
    return out.str();
}

TEST(ConfigFile, SectionLookupIsCaseFolded) {
    yConfigFile f;
    ASSERT_TRUE(Parse(f, Lines({"Video", "{", "fullscreen = TRUE", "}"})));
    // A null second argument searches the root. The match ignores case, yet the section's name
    // keeps the spelling of the file.
    yConfigSection* video = f.FindSection("video", nullptr);
    ASSERT_NE(video, nullptr) << Dump(&f);
    EXPECT_STREQ(video->name.CStr(), "Video");
    EXPECT_TRUE(f.GetBool(video, "FULLSCREEN"));
    EXPECT_TRUE(f.HasKey(nullptr, "Video")) << "a section is a key of its parent";
    EXPECT_TRUE(f.HasKey(nullptr, "VIDEO"));
    EXPECT_FALSE(f.HasKey(nullptr, "fullscreen")) << "keys of a block are not keys of the root";
    EXPECT_EQ(f.FindSection("fullscreen", video), nullptr) << "not a section";
    EXPECT_EQ(f.FindSection("Vide", nullptr), nullptr) << "lengths must match";
    EXPECT_EQ(f.FindSection("", nullptr), nullptr);
    EXPECT_EQ(f.FindSection(nullptr, nullptr), nullptr);
    EXPECT_FALSE(f.HasKey(nullptr, nullptr));
    EXPECT_EQ(f.GetValue(video, nullptr), nullptr);
}

struct ValueCase {
    const char* name;
    const char* line;
    int32_t kind;
    const char* key;
    const char* value;
    double number;
};

TEST(ConfigFile, LinesAreClassifiedByTheirValue) {
    // The first = splits key from value, so "a = b = c" gives "a" and "b = c". Quotes are removed
    // only as a pair at both ends, and a lone quote counts as such a pair around nothing.
    // YCE_NUMBER is also the kind of plain text: "800,600" reads as 800, "5 ; note" as 5 and "yes"
    // as 0. A quoted value has the number 0 even if it says true, and a line without = leaves key
    // and value empty.
    const ValueCase cases[] = {
        {"number list", "resolution = 800,600", YCE_NUMBER, "resolution", "800,600", 800},
        {"spaces only after =", "titel =    ", YCE_EMPTY, "titel", "", 0},
        {"nothing after =", "titel=", YCE_EMPTY, "titel", "", 0},
        {"quoted", "icon = \"data/gfx/icon.bmp\"", YCE_STRING, "icon", "data/gfx/icon.bmp", 0},
        {"quoted with spaces", "t = \" a b \"", YCE_STRING, "t", " a b ", 0},
        {"empty quotes", "t = \"\"", YCE_STRING, "t", "", 0},
        {"lone quote", "t = \"", YCE_STRING, "t", "", 0},
        {"quote at one end only", "t = \"abc", YCE_NUMBER, "t", "\"abc", 0},
        {"further equals signs", "a = b = c", YCE_NUMBER, "a", "b = c", 0},
        {"no comments after a value", "key = 5 ; note", YCE_NUMBER, "key", "5 ; note", 5},
        {"tab before =", "key\t= 7", YCE_NUMBER, "key", "7", 7},
        {"true", "b = true", YCE_BOOL, "b", "true", 1},
        {"TRUE", "b = TRUE", YCE_BOOL, "b", "TRUE", 1},
        {"False", "b = False", YCE_BOOL, "b", "False", 0},
        {"quoted true", "b = \"true\"", YCE_STRING, "b", "true", 0},
        {"no number", "b = yes", YCE_NUMBER, "b", "yes", 0},
        {"negative", "n = -2.5", YCE_NUMBER, "n", "-2.5", -2.5},
        {"bare word", "Video", YCE_NO_VALUE, "", "", 0},
        {"bare words", "just some words", YCE_NO_VALUE, "", "", 0},
        {"empty key", "= 5", YCE_NUMBER, "", "5", 5},
        {"inner spaces of the key", "my key = 1", YCE_NUMBER, "my key", "1", 1},
    };
    for (const ValueCase& c : cases) {
        yConfigFile f;
        ASSERT_TRUE(Parse(f, Lines({c.line}))) << c.name;
        ASSERT_EQ(f.entries.Count(), 1u) << c.name << "\n" << Dump(&f);
        yConfigEntry* e = EntryAt(&f, 0);
        EXPECT_EQ(e->kind, c.kind) << c.name << ": expected kind " << c.kind << ", got " << e->kind;
        EXPECT_EQ(Str(&e->key), c.key) << c.name;
        EXPECT_EQ(Str(&e->value), c.value) << c.name;
        EXPECT_DOUBLE_EQ(e->number, c.number) << c.name;
    }
}

TEST(ConfigFile, WholeLinesAreTrimmedAndCommentsSkipped) {
    yConfigFile f;
    // Trimming comes before the other tests: "  ;x" still counts as a comment and the blank line
    // leaves nothing, so of five lines only the key line becomes an entry.
    ASSERT_TRUE(Parse(f, Lines({"   ", "; comment = 1", "  ;x", "\t key = 1 \t", ""})));
    ASSERT_EQ(f.entries.Count(), 1u) << Dump(&f);
    EXPECT_EQ(Str(&EntryAt(&f, 0)->line), "key = 1");
    EXPECT_FALSE(f.HasKey(nullptr, "; comment"));
}

struct TypedCase {
    const char* value;
    bool asBool;
    int32_t asInt;
};

// GetBool is true only when the entry's number is exactly 1, so "1.0" and "true" pass while "2"
// does not. GetInt drops the fraction towards zero, 3.9 to 3 and -2.5 to -2, holds numbers beyond
// the 32-bit range at INT32_MAX or INT32_MIN, and turns nan into 0.
TEST(ConfigFile, GetBoolTestsTheNumberAndGetIntTruncates) {
    const TypedCase cases[] = {
        {"true", true, 1},         {"TRUE", true, 1},       {"1", true, 1},
        {"1.0", true, 1},          {"yes", false, 0},       {"2", false, 2},
        {"\"true\"", false, 0},    {"false", false, 0},     {"3.9", false, 3},
        {"-2.5", false, -2},       {"", false, 0},          {"1e300", false, INT32_MAX},
        {"-1e300", false, INT32_MIN}, {"nan", false, 0},    {"inf", false, INT32_MAX},
        {"2147483647", false, INT32_MAX}, {"-2147483648", false, INT32_MIN},
    };
    for (const TypedCase& c : cases) {
        yConfigFile f;
        ASSERT_TRUE(Parse(f, Lines({std::string("k = ") + c.value})));
        EXPECT_EQ(f.GetBool(nullptr, "k"), c.asBool) << c.value;
        EXPECT_EQ(f.GetInt(nullptr, "k"), c.asInt)
            << c.value << ": expected " << c.asInt << ", got " << f.GetInt(nullptr, "k");
    }
    yConfigFile f;
    ASSERT_TRUE(Parse(f, Lines({"k = 1"})));
    // A missing key reads like a zero; GetValue or HasKey tells the two apart.
    EXPECT_FALSE(f.GetBool(nullptr, "missing"));
    EXPECT_EQ(f.GetInt(nullptr, "missing"), 0);
    EXPECT_EQ(f.GetValue(nullptr, "missing"), nullptr);
}

TEST(ConfigFile, TheFirstOfSeveralKeysOrSectionsWins) {
    yConfigFile f;
    // The names differ only in case, so both keys and both sections match the lookup. The blocks
    // are not merged: "b" in the second one stays out of reach.
    ASSERT_TRUE(Parse(f, Lines({"k = 1", "K = 2", "S", "{", "a = 1", "}", "s", "{", "a = 2", "b = 3",
                                "}"})));
    EXPECT_EQ(f.GetInt(nullptr, "k"), 1);
    yConfigSection* s = f.FindSection("S", nullptr);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(f.GetInt(s, "a"), 1);
    EXPECT_FALSE(f.HasKey(s, "b"));
}

TEST(ConfigFile, BlocksNestAndOnlyOneLevelIsSearched) {
    yConfigFile f;
    ASSERT_TRUE(Parse(f, Lines({"Outer", "{", "x = 1", "Inner", "{", "y = 2", "}", "z = 3", "}",
                                "after = 4"})));
    yConfigSection* outer = f.FindSection("outer", nullptr);
    ASSERT_NE(outer, nullptr) << Dump(&f);
    EXPECT_EQ(f.FindSection("inner", nullptr), nullptr);
    yConfigSection* inner = f.FindSection("inner", outer);
    ASSERT_NE(inner, nullptr) << Dump(&f);
    EXPECT_EQ(f.GetInt(inner, "y"), 2);
    EXPECT_EQ(f.GetInt(outer, "z"), 3) << "the enclosing block goes on after the inner }";
    EXPECT_FALSE(f.HasKey(inner, "z"));
    EXPECT_EQ(f.GetInt(nullptr, "after"), 4);
}

TEST(ConfigFile, BraceLinesFollowTheirRules) {
    {
        yConfigFile f;  // a "}" at the top level ends the parse
        // The "}" has no block to close; everything after it is dropped, though the parse still
        // succeeds.
        ASSERT_TRUE(Parse(f, Lines({"a = 1", "}", "Video", "{", "b = 2", "}"})));
        EXPECT_TRUE(f.HasKey(nullptr, "a"));
        EXPECT_EQ(f.FindSection("Video", nullptr), nullptr) << Dump(&f);
        EXPECT_FALSE(f.HasKey(nullptr, "Video"));
    }
    {
        yConfigFile f;  // an entry with a value becomes a section named after its line
        // The "{" turns the entry made from "x = 1" into a section. Its lookup name is now the
        // whole line, so "x" finds no section.
        ASSERT_TRUE(Parse(f, Lines({"x = 1", "{", "y = 2", "}"})));
        EXPECT_EQ(f.FindSection("x", nullptr), nullptr);
        yConfigSection* s = f.FindSection("x = 1", nullptr);
        ASSERT_NE(s, nullptr) << Dump(&f);
        EXPECT_STREQ(s->name.CStr(), "x = 1");
        EXPECT_EQ(EntryAt(&f, 0)->kind, YCE_SECTION);
        EXPECT_EQ(f.GetInt(s, "y"), 2);
    }
    {
        yConfigFile f;  // a "{" with no entry before it in its block is ignored
        // The first line is skipped, so a = 1 lands in the root. The second "{" inside S is
        // skipped as well and opens no level, which is why the single "}" already closes S and c =
        // 3 is a root key.
        ASSERT_TRUE(Parse(f, Lines({"{", "a = 1", "S", "{", "{", "b = 2", "}", "c = 3"})));
        EXPECT_TRUE(f.HasKey(nullptr, "a"));
        yConfigSection* s = f.FindSection("S", nullptr);
        ASSERT_NE(s, nullptr) << Dump(&f);
        EXPECT_TRUE(f.HasKey(s, "b"));
        EXPECT_TRUE(f.HasKey(nullptr, "c"));
    }
    {
        yConfigFile f;  // the rest of a brace line is ignored; an unclosed block ends with the data
        // Only the brace counts on its line: a = 1 and c = 3 vanish, while b = 2 on a line of its
        // own is kept. T has no closing brace and still holds d = 4.
        ASSERT_TRUE(Parse(f, Lines({"S", "{ a = 1", "b = 2", "} c = 3", "T", "{", "d = 4"})));
        yConfigSection* s = f.FindSection("S", nullptr);
        ASSERT_NE(s, nullptr) << Dump(&f);
        EXPECT_FALSE(f.HasKey(s, "a"));
        EXPECT_TRUE(f.HasKey(s, "b"));
        EXPECT_FALSE(f.HasKey(nullptr, "c"));
        yConfigSection* t = f.FindSection("T", nullptr);
        ASSERT_NE(t, nullptr) << Dump(&f);
        EXPECT_EQ(f.GetInt(t, "d"), 4);
    }
}

TEST(ConfigFile, ASecondBlockAfterTheSameEntryReplacesTheFirst) {
    yConfigFile f;
    // After the "}" the last entry of the root is still S, so the next "{" belongs to it again;
    // the old section with a = 1 is lost and no second entry appears.
    ASSERT_TRUE(Parse(f, Lines({"S", "{", "a = 1", "}", "{", "b = 2", "}"})));
    ASSERT_EQ(f.entries.Count(), 1u) << Dump(&f);
    yConfigSection* s = f.FindSection("S", nullptr);
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(f.HasKey(s, "a"));
    EXPECT_TRUE(f.HasKey(s, "b"));
}

// CR LF, a lone LF and a lone CR each end a line; LF CR is two line ends (an empty line
// between), CR CR LF too.
TEST(ConfigFile, CrLfLfAndCrEachEndALine) {
    yConfigFile f;
    // After d come CR LF, CR and CR, hence two empty lines; after e come LF, CR and CR LF, again
    // two. Empty lines leave no entries, so the count below must be exactly six.
    ASSERT_TRUE(Parse(f, std::string("a = 1\nb = 2\r\nc = 3\rd = 4\r\n\r\re = 5\n\r\r\nf=6\r")));
    const char* const expected[][2] = {{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}, {"e", "5"}, {"f", "6"}};
    for (const auto& kv : expected) EXPECT_EQ(Str(f.GetValue(nullptr, kv[0])), kv[1]) << kv[0] << "\n" << Dump(&f);
    EXPECT_EQ(f.entries.Count(), 6u) << Dump(&f);
}

// One file in every line-end form, 8-bit and UTF-16, builds the tree of its CR LF form.
TEST(ConfigFile, EveryLineEndFormGivesTheTreeOfCrLf) {
    const std::vector<std::string> lines = {"; settings", "Video", "{", "  fullscreen\t= TRUE",
                                            "resolution = 800,600", "Inner", "{", "x=1", "}", "}",
                                            "", "bare", "empty =   ", "Game", "{", "avi = false", "}"};
    auto join = [&](const std::string& end) {
        std::string s;
        for (const std::string& l : lines) s += l + end;
        return s;
    };
    std::string mixed;
    const char* const ends[] = {"\r\n", "\n", "\r"};
    for (size_t i = 0; i < lines.size(); ++i) mixed += lines[i] + ends[i % 3];
    yConfigFile reference;
    ASSERT_TRUE(Parse(reference, join("\r\n")));
    const std::string tree = Dump(&reference);
    // Makes sure the reference tree really has its nested block; otherwise all forms could agree
    // on the same broken tree and pass.
    ASSERT_NE(reference.FindSection("Inner", reference.FindSection("Video", nullptr)), nullptr) << tree;
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"LF", join("\n")},
        {"CR", join("\r")},
        {"the three mixed", mixed},
        {"CR LF, UTF-16", Utf16(Widen(join("\r\n")))},
        {"LF, UTF-16", Utf16(Widen(join("\n")))},
        {"CR, UTF-16", Utf16(Widen(join("\r")))},
    };
    for (const auto& c : cases) {
        yConfigFile f;
        ASSERT_TRUE(Parse(f, c.bytes)) << c.name;
        EXPECT_EQ(Dump(&f), tree) << c.name;
    }
}

TEST(ConfigFile, ControlCharactersReadAsSpaces) {
    yConfigFile f;
    // With the NUL added below, the bytes before = are k 00 01, and both controls are trimmed off
    // the key as spaces. The same happens to 1F before the value; 7F is not among them and stays.
    std::string bytes = Lines({"k\x01=\x1F v\x7Fw "});
    bytes.insert(1, 1, '\0');  // k NUL
    ASSERT_TRUE(f.Parse(bytes.data(), bytes.size()));
    EXPECT_EQ(Str(f.GetValue(nullptr, "k")), "v\x7Fw") << Dump(&f);
}

TEST(ConfigFile, FilesOfThreeBytesOrFewerAreNotParsed) {
    // Lengths 0 to 3, with and without the UTF-16 mark. The literal is split before "a" because a
    // is a hex digit and would join the escape FE.
    const std::string tiny[] = {"", "a", "a=", "a=1", "\xFF\xFE", "\xFF\xFE" "a", "{\r\n", "\r\n;"};
    for (const std::string& bytes : tiny) {
        yConfigFile f;
        EXPECT_FALSE(Parse(f, bytes)) << bytes.size() << " bytes";
        EXPECT_EQ(f.entries.Count(), 0u);
    }
    yConfigFile f;
    EXPECT_FALSE(f.Parse(nullptr, 100));
    EXPECT_TRUE(Parse(f, "a=12"));
    EXPECT_EQ(f.GetInt(nullptr, "a"), 12) << "four bytes are a file";
    yConfigFile w;
    EXPECT_TRUE(Parse(w, Utf16(u"a")));
    ASSERT_EQ(w.entries.Count(), 1u) << "the mark and one unit";
    EXPECT_EQ(Str(&EntryAt(&w, 0)->line), "a");
}

TEST(ConfigFile, Utf16GivesTheSameTreeAsEightBitText) {
    const std::string text = Lines({"; settings", "Video", "{", "  fullscreen\t= TRUE", "titel = \"Gr\xFC\xDF" "e\"",
                                    "resolution = 800,600", "a = b = c", "Inner", "{", "x=1", "}", "}",
                                    "bare", "empty =   "});
    yConfigFile narrow, wide;
    ASSERT_TRUE(Parse(narrow, text));
    ASSERT_TRUE(Parse(wide, Utf16(Widen(text))));
    EXPECT_EQ(Dump(&wide), Dump(&narrow));
    yConfigSection* video = wide.FindSection("VIDEO", nullptr);
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(Str(wide.GetValue(video, "titel")), "Gr\xFC\xDF" "e");
}

TEST(ConfigFile, Utf16CharactersAbove255ReadAsQuestionMarksInTheByteForm) {
    yConfigFile f;
    ASSERT_TRUE(Parse(f, Utf16(u"k\u20AC = \u20ACuro\u0141\r\n")));
    ASSERT_EQ(f.entries.Count(), 1u) << Dump(&f);
    const yConfigEntry* e = EntryAt(&f, 0);
    EXPECT_EQ(Str(&e->key), "k?");
    // Lookups compare the byte form, so a "?" in the asked name matches the character it stands
    // for.
    EXPECT_TRUE(f.HasKey(nullptr, "K?"));
    EXPECT_EQ(Str(&e->value), "?uro?");
    ASSERT_EQ(e->value.Length(), 5u);
    EXPECT_EQ(e->value.GetAtW(0), 0x20AC) << "the value keeps its UTF-16 form";
    EXPECT_EQ(e->value.GetAtW(4), 0x0141);
}

TEST(ConfigFile, Utf16LineEndsAndOddLengths) {
    {
        yConfigFile f;  // units 13 and 10 end a line; bytes 13 10 inside units do not
        // Unit 0D0A is stored as the bytes 0A 0D, so a scan by bytes would see line ends inside
        // it.
        ASSERT_TRUE(Parse(f, Utf16(u"a = 1\u0d0a\n\r\nb = 2\r\n")));
        EXPECT_EQ(Str(f.GetValue(nullptr, "b")), "2") << Dump(&f);
        const yString* a = f.GetValue(nullptr, "a");
        ASSERT_NE(a, nullptr) << Dump(&f);
        ASSERT_EQ(a->Length(), 2u) << "1 and the unit 0D0A, ended by the LF unit";
        EXPECT_EQ(a->GetAtW(1), 0x0D0A);
    }
    {
        yConfigFile f;  // an odd last byte is ignored
        // The extra byte is the digit 3; if it were taken as a unit, b would read as 223.
        std::string bytes = Utf16(u"a = 1\r\nb = 22");
        bytes += "\x33";
        ASSERT_TRUE(Parse(f, bytes));
        EXPECT_EQ(f.GetInt(nullptr, "b"), 22) << Dump(&f);
    }
    {
        yConfigFile f;  // a CR unit with the LF cut off by the odd length ends the line alone
        std::string bytes = Utf16(u"a = 1\r");
        bytes += "\x0A";
        ASSERT_TRUE(Parse(f, bytes));
        EXPECT_EQ(Str(f.GetValue(nullptr, "a")), "1") << Dump(&f);
    }
    {
        yConfigFile f;  // the big-endian mark is no mark: 8-bit text
        ASSERT_TRUE(Parse(f, "\xFE\xFF" + Lines({"a=1"})));
        EXPECT_FALSE(f.HasKey(nullptr, "a")) << Dump(&f);
        EXPECT_EQ(f.GetInt(nullptr, "\xFE\xFF" "a"), 1) << Dump(&f);
    }
}

TEST(ConfigFile, LongLinesAreCutAndTheNextLineIsReadWhole) {
    const std::string longest(yConfigFile::kLineMax, 'x');
    {
        yConfigFile f;
        ASSERT_TRUE(Parse(f, Lines({longest, "next = 1"})));
        ASSERT_EQ(f.entries.Count(), 2u);
        EXPECT_EQ(EntryAt(&f, 0)->line.Length(), yConfigFile::kLineMax) << "999 characters fit";
    }
    const std::string huge(100000, 'y');
    {
        yConfigFile f;
        ASSERT_TRUE(Parse(f, Lines({"k = " + huge + " = tail", "next = 1"})));
        ASSERT_EQ(f.entries.Count(), 2u) << "the rest of a cut line is not a line of its own";
        const yConfigEntry* e = EntryAt(&f, 0);
        EXPECT_EQ(e->line.Length(), yConfigFile::kLineMax);
        // The cut keeps the first 999 characters; "k = " takes four of them, leaving 995 for the
        // value. The " = tail" part is lost with the rest.
        EXPECT_EQ(e->value.Length(), yConfigFile::kLineMax - 4);
        EXPECT_EQ(f.GetInt(nullptr, "next"), 1);
    }
    {
        yConfigFile f;
        std::u16string line(100000, u'\u20AC');
        ASSERT_TRUE(Parse(f, Utf16(u"k = " + line + u"\r\nnext = 1\r\n")));
        ASSERT_EQ(f.entries.Count(), 2u);
        EXPECT_EQ(EntryAt(&f, 0)->value.Length(), yConfigFile::kLineMax - 4);
        EXPECT_EQ(EntryAt(&f, 0)->value.GetAtW(0), 0x20AC);
        EXPECT_EQ(f.GetInt(nullptr, "next"), 1);
    }
    {
        yConfigFile f;  // the cut falls between CR and LF: the pair still ends the line
        ASSERT_TRUE(Parse(f, std::string(yConfigFile::kLineMax, 'z') + "\r\nk = 3\r\n"));
        EXPECT_EQ(f.GetInt(nullptr, "k"), 3) << Dump(&f);
    }
}

TEST(ConfigFile, DeepNestingNeedsNoDeepStack) {
    std::string bytes;
    const int depth = 200000;
    // Each round adds an entry s and opens its block; none is ever closed, so the end of the data
    // closes all 200000.
    for (int i = 0; i < depth; ++i) bytes += "s\r\n{\r\n";
    bytes += "deep = 1\r\n";
    yConfigFile f;
    ASSERT_TRUE(Parse(f, bytes));
    yConfigSection* s = &f;
    int levels = 0;
    // Walks down one level per step in a loop; a recursive walk of this depth could run out of
    // stack. It stops where the innermost block has no s.
    while (yConfigSection* inner = f.FindSection("s", s)) {
        s = inner;
        ++levels;
    }
    EXPECT_EQ(levels, depth);
    EXPECT_EQ(f.GetInt(s, "deep"), 1);
    f.Clear();  // and freeing it
    EXPECT_EQ(f.entries.Count(), 0u);
}

TEST(ConfigFile, LoadReadsThroughTheFileLayerAndStartsAfresh) {
    yTestDir dir;
    ASSERT_TRUE(dir.Write("data/settings.txt", Lines({"Video", "{", "bit_per_pixel = 32", "}"})));
    ASSERT_TRUE(dir.Write("other.txt", Lines({"other = 1"})));
    ASSERT_TRUE(dir.Write("empty.txt", ""));
    ASSERT_TRUE(dir.Write("tiny.txt", "a=1"));

    yConfigFile f;
    ASSERT_TRUE(f.Load(dir.File("data\\settings.txt").c_str(), 0)) << "\\ and / alike";
    EXPECT_EQ(f.GetInt(f.FindSection("video", nullptr), "bit_per_pixel"), 32);

    ASSERT_TRUE(f.Load(dir.File("other.txt").c_str(), 0));
    EXPECT_FALSE(f.HasKey(nullptr, "Video")) << "the previous tree is freed";
    EXPECT_TRUE(f.HasKey(nullptr, "other"));

    // Load succeeds once the file is read, even when its content is too short for Parse, which
    // returns false for the same bytes; the tree is then empty.
    EXPECT_TRUE(f.Load(dir.File("empty.txt").c_str(), 0));
    EXPECT_EQ(f.entries.Count(), 0u);
    EXPECT_TRUE(f.Load(dir.File("tiny.txt").c_str(), 0));
    EXPECT_EQ(f.entries.Count(), 0u);

    yTestLog log;
    EXPECT_FALSE(f.Load(dir.File("missing.txt").c_str(), 0));
    EXPECT_EQ(f.entries.Count(), 0u);
    EXPECT_TRUE(log.HasSubstring("yConfigFile:Load")) << log.Dump();
    EXPECT_FALSE(f.Load(nullptr, 0));
}

}  // namespace
