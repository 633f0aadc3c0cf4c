/*
 * Checks a string class that keeps one text in two parallel forms, bytes and UTF-16 units, where a
 * unit above 255 appears as '?' in the bytes. Wide and Bytes copy the forms out for comparison,
 * and InStep confirms that both still agree in length, content and termination after a change.
 * Many groups are tables run by one loop, with the case name or its input in the failure message.
 * Several tests also compare storage pointers and capacities, because when storage is kept,
 * replaced or sized exactly is part of the tested behaviour.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/yString.h"
#include "yTestLog.h"

namespace {

using U16 = std::u16string;

// The UTF-16 form as a u16string (empty for a null form).
U16 Wide(const yString& s) {
    U16 out;
    // Length bounds the loop, not a terminator, so a wrong length shows up in the comparison.
    for (uint32_t i = 0; i < s.Length(); ++i) out.push_back(static_cast<char16_t>(s.GetAtW(i)));
    return out;
}

// The byte form as a std::string (empty without storage).
std::string Bytes(const yString& s) {
    // A std::string can't be built from a null pointer, so the missing storage of an empty yString
    // has to be caught first.
    return s.CStr() ? std::string(s.CStr(), s.Length()) : std::string();
}

// A wide text held by the test, as the code units that yString takes.
struct WideText {
    std::vector<yWChar> units;
    explicit WideText(const U16& text) {
        for (char16_t c : text) units.push_back(c);
        units.push_back(0);
    }
    // The pointer is valid only while this object lives, so the tests keep the WideText in a named
    // local across the call that reads it.
    const yWChar* get() const { return units.data(); }
};

// Copies units up to the terminator. Null and empty both come out empty, so tests that care about
// a null result compare the pointer directly.
U16 ScratchWord(const yWChar* p) {
    U16 out;
    if (p)
        for (; *p; ++p) out.push_back(static_cast<char16_t>(*p));
    return out;
}

// Both forms are in step: same length, each byte is its unit (or "?"), both terminated.
::testing::AssertionResult InStep(const yString& s) {
    // Missing storage is a valid state only when both forms are null and the length is 0.
    if (!s.CStr() || !s.WStr()) {
        if (s.CStr() || s.WStr()) return ::testing::AssertionFailure() << "only one form has storage";
        if (s.Length() != 0) return ::testing::AssertionFailure() << "length without storage";
        return ::testing::AssertionSuccess();
    }
    if (s.Length() > s.Capacity()) return ::testing::AssertionFailure() << "length above capacity";
    for (uint32_t i = 0; i < s.Length(); ++i) {
        const yWChar u = s.WStr()[i];
        // Where char is signed, a unit such as 228 becomes a negative char. The stored byte is a
        // char as well, so both sides of the comparison carry the same sign.
        const char expected = u > 255 ? '?' : static_cast<char>(u);
        if (s.CStr()[i] != expected)
            return ::testing::AssertionFailure() << "byte " << i << " is " << int(s.CStr()[i])
                                                 << " for unit " << u;
    }
    // Index Length is read even when the length equals the capacity, so the storage must have room
    // for a terminator that Capacity doesn't count.
    if (s.CStr()[s.Length()] != 0 || s.WStr()[s.Length()] != 0)
        return ::testing::AssertionFailure() << "a form is not terminated at the length";
    return ::testing::AssertionSuccess();
}

// Format with a format that is not a literal, as callers do with texts from data.
bool FormatFrom(yString& s, const char* format) {
    // Calling through a member pointer lets a run-time format, or a null one, be passed with no
    // arguments, where a direct call can trip the compiler's format checks.
    bool (yString::*format_call)(const char*, ...) = &yString::Format;
    return (s.*format_call)(format);
}

}  // namespace

// ---- storage --------------------------------------------------------------------------

TEST(yStringStorage, DefaultHasNoStorage) {
    yString s;
    EXPECT_EQ(s.CStr(), nullptr);
    EXPECT_EQ(s.WStr(), nullptr);
    EXPECT_EQ(s.Length(), 0u);
    EXPECT_EQ(s.GetAt(0), 0);
    EXPECT_EQ(s.GetAtW(0), 0);
}

TEST(yStringStorage, EmptyTextsGiveNoStorage) {
    // Typed null variables select one constructor each. A bare nullptr would fit several of the
    // pointer overloads.
    const char* nullText = nullptr;
    const yWChar* nullWide = nullptr;
    const yString* nullString = nullptr;
    const yWChar emptyWide[] = {0};
    yString a(""), b(nullText), c(nullWide), d(emptyWide), e(nullString), f(u"");
    for (const yString* s : {&a, &b, &c, &d, &e, &f}) {
        EXPECT_EQ(s->CStr(), nullptr);
        EXPECT_EQ(s->WStr(), nullptr);
        EXPECT_EQ(s->Capacity(), 0u);
    }
}

TEST(yStringStorage, ClearKeepsWhateverStorageThereIs) {
    yString none;
    none.Clear();
    EXPECT_EQ(none.CStr(), nullptr);

    yString s("hello");
    s.Clear();
    EXPECT_EQ(s.Length(), 0u);
    // Capacity is 5 for "hello", the exact text length without the terminator. Clear leaves it and
    // only makes the text empty.
    EXPECT_EQ(s.Capacity(), 5u);
    ASSERT_NE(s.CStr(), nullptr);
    EXPECT_STREQ(s.CStr(), "");
    EXPECT_EQ(s.WStr()[0], 0);
}

TEST(yStringStorage, ReserveReplacesOnlyWhenLarger) {
    yString s("abc");
    // Requests of 0 and 2 fit the present capacity of 3, so they succeed without touching
    // anything.
    EXPECT_TRUE(s.Reserve(0));
    EXPECT_TRUE(s.Reserve(2));
    EXPECT_EQ(Bytes(s), "abc") << "a smaller Reserve must leave the text alone";

    EXPECT_TRUE(s.Reserve(10));
    EXPECT_EQ(s.Capacity(), 10u);
    EXPECT_EQ(s.Length(), 0u) << "Reserve of more storage drops the old text";
    EXPECT_TRUE(InStep(s));
}

TEST(yStringStorage, GrowKeepsTextAndAddsExactly) {
    yString s(u"a\u20ACb");
    // The capacity starts at 3, the number of units in the text, and Grow adds to it: 3 + 4 = 7.
    ASSERT_TRUE(s.Grow(4));
    EXPECT_EQ(s.Capacity(), 7u);
    EXPECT_EQ(Wide(s), u"a\u20ACb");
    EXPECT_TRUE(InStep(s));

    yString empty;
    // Unlike a default string, a grown empty one has storage, and it must already be terminated.
    ASSERT_TRUE(empty.Grow(3));
    EXPECT_EQ(empty.Capacity(), 3u);
    EXPECT_STREQ(empty.CStr(), "");
}

TEST(yStringStorage, SizesPastTheLimitFailWithoutChange) {
    yTestLog log;
    yString s("abc");
    // The capacity is 3, so the sum would be kMaxCapacity + 3. The refusal has to come before the
    // text or the storage is touched.
    EXPECT_FALSE(s.Grow(yString::kMaxCapacity)) << "capacity + n must not wrap";
    EXPECT_EQ(Bytes(s), "abc");
    EXPECT_EQ(s.Capacity(), 3u);
    // One above the limit is the smallest request that has to fail.
    EXPECT_FALSE(s.Reserve(yString::kMaxCapacity + 1));
    EXPECT_EQ(Bytes(s), "abc");
    EXPECT_TRUE(log.HasSubstring("yString:Grow")) << log.Dump();
    EXPECT_TRUE(log.HasSubstring("yString:Reserve")) << log.Dump();
}

TEST(yStringStorage, CopyAndMove) {
    yString src(u"x\u20ACy");
    yString copy(src);
    // The comparison uses the units, since the bytes would show only '?' for U+20AC and could hide
    // a lossy copy.
    EXPECT_TRUE(copy.EqualsW(src));
    EXPECT_NE(copy.WStr(), src.WStr()) << "a copy must have storage of its own";

    yString big("a much longer text");
    const char* storage = big.CStr();
    // The old text has 18 characters and the new one 3, so the storage is large enough and the
    // pointer taken above must stay the same.
    big = src;
    EXPECT_EQ(Wide(big), u"x\u20ACy");
    EXPECT_EQ(big.CStr(), storage) << "copy assignment reuses storage that is large enough";
    // The reference makes this a self-assignment that compilers don't readily flag. The text must
    // survive being its own source.
    const yString& self = big;
    big = self;
    EXPECT_EQ(Wide(big), u"x\u20ACy");

    yString moved(std::move(src));
    EXPECT_EQ(Wide(moved), u"x\u20ACy");
    // The source of a move ends without storage, in the same state as a default string.
    EXPECT_EQ(src.CStr(), nullptr);
    src = "again";  // a moved-from string is usable
    EXPECT_EQ(Bytes(src), "again");

    moved = std::move(src);
    EXPECT_EQ(Bytes(moved), "again");
    EXPECT_TRUE(InStep(moved));
}

// ---- the two forms ------------------------------------------------------------------

TEST(yStringForms, BytesEnterTheWideFormUnsigned) {
    // Where char is signed, 228 is stored as -28, and plain widening to 16 bits would give 65508.
    // The checks require the unsigned value.
    const char text[] = {'a', static_cast<char>(228), static_cast<char>(255), 0};
    yString s(text);
    EXPECT_EQ(s.GetAtW(1), 228);
    EXPECT_EQ(s.GetAtW(2), 255);
    EXPECT_EQ(static_cast<unsigned char>(s.GetAt(1)), 228);
    EXPECT_TRUE(InStep(s));
}

TEST(yStringForms, UnitsAbove255StandAsQuestionMark) {
    // U+00FF is the last unit with a byte of its own, and U+0100 is the first that turns into '?'.
    yString s(u"A\u00FF\u0100\u20AC");
    EXPECT_EQ(Bytes(s), std::string("A\xFF??"));
    EXPECT_TRUE(InStep(s));

    s.AppendW(8364);
    EXPECT_EQ(s.GetAtW(4), 8364);
    EXPECT_EQ(s.GetAt(4), '?');

    yString copy;
    // Taking the bytes as the source would turn the three units above 255 into real question
    // marks.
    copy.Assign(s);
    EXPECT_EQ(Wide(copy), u"A\u00FF\u0100\u20AC\u20AC") << "Assign copies the wide form exactly";
}

// ---- assignment ----------------------------------------------------------------------

TEST(yStringAssign, SubPieceRulesForEverySourceKind) {
    struct Case {
        const char* name;
        uint32_t pos, count;
        const char* expected;
    };
    // A count of 0 means the whole source only together with pos 0; after any other pos it clears.
    // Otherwise the count is cut to what is left, so pos 3 with count 100 on six characters gives
    // the last three. A pos at or beyond the length isn't an error but gives an empty text.
    const Case cases[] = {
        {"0,0 is the whole source", 0, 0, "abcdef"},
        {"count 0 after pos 2 clears", 2, 0, ""},
        {"count cut to the rest", 3, 100, "def"},
        {"plain piece", 1, 2, "bc"},
        {"last character", 5, 1, "f"},
        {"pos at the length clears", 6, 1, ""},
        {"pos past the length clears", 40, 2, ""},
        {"count exactly the rest", 2, 4, "cdef"},
    };
    const yString source("abcdef");
    const WideText wide(u"abcdef");
    for (const Case& c : cases) {
        // The targets start with other text, so a case that expects an empty result fails if the
        // call leaves the target alone.
        yString fromString("old text"), fromText("old text"), fromWide("old text");
        fromString.AssignSub(source, c.pos, c.count);
        fromText.AssignSub("abcdef", c.pos, c.count);
        fromWide.AssignSubW(wide.get(), c.pos, c.count);
        EXPECT_EQ(Bytes(fromString), c.expected) << c.name << " (yString source)";
        EXPECT_EQ(Bytes(fromText), c.expected) << c.name << " (text source)";
        EXPECT_EQ(Bytes(fromWide), c.expected) << c.name << " (wide source)";
        EXPECT_TRUE(InStep(fromString)) << c.name;
        EXPECT_TRUE(InStep(fromText)) << c.name;
        EXPECT_TRUE(InStep(fromWide)) << c.name;
    }
}

TEST(yStringAssign, NullAndEmptySourcesClear) {
    yString s("keep me");
    const yString* nullString = nullptr;
    const char* nullText = nullptr;
    const yWChar* nullWide = nullptr;
    yString empty;

    s.AssignSub(nullString, 0, 0);
    EXPECT_EQ(s.Length(), 0u);
    s = "x";
    s.AssignSub(nullText, 0, 0);
    EXPECT_EQ(s.Length(), 0u);
    s = "x";
    s.AssignSubW(nullWide, 0, 0);
    EXPECT_EQ(s.Length(), 0u);
    s = "x";
    // A pointer to an empty string has the same effect as a null pointer.
    s.Assign(&empty);
    EXPECT_EQ(s.Length(), 0u);
    s = "x";
    s.Assign(nullString);
    EXPECT_EQ(s.Length(), 0u);
    // The 7 comes from "keep me". The one-letter texts and the clears in between neither shrank
    // nor replaced that storage.
    EXPECT_EQ(s.Capacity(), 7u) << "clearing keeps the storage";
}

TEST(yStringAssign, PiecesOfItself) {
    yString s(u"ab\u20ACdef");
    // Source and target are the same storage: units 2 to 4 of "ab€def" move to the front and give
    // "€de". Clearing the target first would destroy the source.
    s.AssignSub(s, 2, 3);
    EXPECT_EQ(Wide(s), u"\u20ACde");
    EXPECT_TRUE(InStep(s));

    yString t("0123456789");
    // The source is a bare pointer into the string's own bytes, so overlap can't be recognised by
    // comparing objects. With 0, 0 everything from that pointer on is taken.
    t.AssignSub(t.CStr() + 4, 0, 0);
    EXPECT_EQ(Bytes(t), "456789");
    t.Assign(t);
    EXPECT_EQ(Bytes(t), "456789");
}

TEST(yStringAssign, WideSourceKeepsUnitsAndMakesBytes) {
    yString s;
    s.AssignSubW(u"x\u20ACy\u00E4", 1, 0);  // pos 1, count 0: clears by the rules
    EXPECT_EQ(s.Length(), 0u);
    s.AssignSubW(u"x\u20ACy\u00E4", 1, 3);
    EXPECT_EQ(Wide(s), u"\u20ACy\u00E4");
    // U+00E4 is 228 and keeps its value as the byte E4, while U+20AC becomes '?'.
    EXPECT_EQ(Bytes(s), std::string("?y\xE4"));
}

TEST(yStringAssign, GrowsStorageOnlyForLongerText) {
    yString s("abcdefgh");
    const char* storage = s.CStr();
    s.Assign("xyz");
    EXPECT_EQ(s.CStr(), storage);
    EXPECT_EQ(s.Capacity(), 8u);
    // Ten characters don't fit the capacity of 8, so storage is replaced by one of exactly 10,
    // with nothing to spare for later appends.
    s.Assign("0123456789");
    EXPECT_EQ(s.Capacity(), 10u) << "storage is sized exactly";
    EXPECT_EQ(Bytes(s), "0123456789");
}

// ---- formatting -------------------------------------------------------------------

TEST(yStringFormat, BytesPrintfStyle) {
    yString s("old");
    const char* nullFormat = nullptr;
    FormatFrom(s, nullFormat);
    EXPECT_EQ(s.Length(), 0u);

    FormatFrom(s, "abc");
    EXPECT_EQ(Bytes(s), "abc");
    // The percent signs send this text through the formatter, which turns each doubled one into a
    // single one. It isn't copied as it stands.
    FormatFrom(s, "%%d stays %%d");
    EXPECT_EQ(Bytes(s), "%d stays %d");
    s.Format("100%%");
    EXPECT_EQ(Bytes(s), "100%");
    // In order: -7 as it is, 5 padded with zeros to 005, 2.5 with two decimals, the letter Z, and
    // 255 in hex as ff.
    s.Format("%s=%d (%03u) %.2f %c%x", "key", -7, 5u, 2.5, 'Z', 255);
    EXPECT_EQ(Bytes(s), "key=-7 (005) 2.50 Zff");
    EXPECT_TRUE(InStep(s));

    // Here the format is not empty but its result is, which must clear just like the empty format
    // further down.
    s.Format("%s", "");
    EXPECT_EQ(s.Length(), 0u) << "an empty result clears";
    const char* emptyFormat = "";
    FormatFrom(s, emptyFormat);
    EXPECT_EQ(s.Length(), 0u);
}

TEST(yStringFormat, TextWithoutPercentIsTakenAsItIs) {
    yString s;
    const std::string longText(5000, 'q');
    s.Format("%s", "x");
    // The same 5000 characters passed through "%s" are cut, as LongResultsAreCutAtTheScratchSize
    // shows. Only a format with no percent sign goes past that limit.
    FormatFrom(s, longText.c_str());
    EXPECT_EQ(s.Length(), 5000u) << "a format without % is not cut by the scratch area";
}

// The byte and wide formatters differ here. Format fails, clears the string and logs, while
// FormatW keeps a lone percent sign at the end as text, so "%d%" with 5 gives "5%".
TEST(yStringFormat, LonePercentIsFormattedNotCopied) {
    yTestLog log;
    yString s("before");
    const char* format = "100%";  // an incomplete conversion; the C runtime rejects it
    EXPECT_FALSE(FormatFrom(s, format)) << "a rejected format is a failure, not the text itself";
    EXPECT_EQ(s.Length(), 0u);
    EXPECT_TRUE(log.HasSubstring("yString:Format")) << log.Dump();
    EXPECT_TRUE(InStep(s));
}

TEST(yStringFormat, ArgumentsMayPointIntoTheString) {
    yString s("ab");
    // The arguments point into the storage that receives the result, so the result has to be
    // complete before the string is overwritten. Writing directly would change "ab" while it is
    // still being read.
    s.Format("%s-%s-%s", s.CStr(), s.CStr(), s.CStr());
    EXPECT_EQ(Bytes(s), "ab-ab-ab");
    s.FormatW(u"[%s|%s]", s.WStr(), s.WStr());
    EXPECT_EQ(Bytes(s), "[ab-ab-ab|ab-ab-ab]");
}

TEST(yStringFormat, LongResultsAreCutAtTheScratchSize) {
    // One place of the scratch area goes to the terminator.
    const uint32_t cut = yString::kScratchSize - 1;
    const std::string bytes(5000, 'b');
    const U16 units(5000, u'\u20AC');
    const WideText wide(units);

    yString s;
    s.Format("%s", bytes.c_str());
    EXPECT_EQ(s.Length(), cut);
    EXPECT_EQ(Bytes(s), bytes.substr(0, cut));

    s.FormatW(u"%s", wide.get());
    EXPECT_EQ(s.Length(), cut);
    EXPECT_EQ(Wide(s), units.substr(0, cut));
    EXPECT_TRUE(InStep(s));

    // The digit sits at the right end of 9999 columns, beyond the cut, so only padding is left.
    s.FormatW(u"%9999d", 1);
    EXPECT_EQ(s.Length(), cut);
    EXPECT_EQ(s.GetAtW(cut - 1), ' ') << "a huge width pads up to the cut";

    // With a huge precision the digit comes first, so it survives and the trailing zeros are cut.
    s.FormatW(u"%.9999f", 1.0);
    EXPECT_EQ(s.Length(), cut);
    EXPECT_EQ(s.GetAtW(0), '1');
}

TEST(yStringFormat, WideConversions) {
    const WideText euro(u"\u20ACuro");
    // E4 is negative where char is signed, and %hs has to widen it to U+00E4 all the same.
    const char latin[] = {'\xE4', 'h', 0};
    struct Case {
        const char* name;
        // Each case passes a different list of variadic arguments, which a table of plain values
        // can't hold, so it stores the whole call. Lambdas that capture by reference use euro and
        // latin, which outlive the table.
        std::function<void(yString&)> format;
        U16 expected;
    };
    // In FormatW, %s and %ls take wide texts and %hs takes bytes, whereas %s in Format takes
    // bytes. %hd reduces its argument to 16 bits, so 70000 gives 70000 - 65536 = 4464. A star
    // width of -3 means left-justified in three columns. Null texts print as "(null)". An unknown
    // conversion such as %y stays as text and takes no argument, so the %d after it still reads 5.
    const Case cases[] = {
        {"no % copies the text", [](yString& s) { s.FormatW(u"plain \u20AC"); }, u"plain \u20AC"},
        {"%d", [](yString& s) { s.FormatW(u"%d|%i", -42, 7); }, u"-42|7"},
        {"widths and flags", [](yString& s) { s.FormatW(u"[%5d][%-5d][%05d][%+d]", 1, 2, 3, 4); },
         u"[    1][2    ][00003][+4]"},
        {"star width and precision", [](yString& s) { s.FormatW(u"[%*d][%.*f]", 4, 9, 2, 3.14159); },
         u"[   9][3.14]"},
        {"negative star width is left-justified", [](yString& s) { s.FormatW(u"[%*d]", -3, 1); }, u"[1  ]"},
        {"%u %x %X %o", [](yString& s) { s.FormatW(u"%u %x %X %o", 4000000000u, 255, 255, 8); },
         u"4000000000 ff FF 10"},
        {"length modifiers", [](yString& s) { s.FormatW(u"%ld %lld %zu %hd", -1L, 1LL << 40, size_t(9), 70000); },
         u"-1 1099511627776 9 4464"},
        {"%f %e %g", [](yString& s) { s.FormatW(u"%f %.1e %g", 2.5, 1500.0, 0.5); }, u"2.500000 1.5e+03 0.5"},
        {"%c of a unit above 255", [](yString& s) { s.FormatW(u"%c%3c", 8364, 'x'); }, u"\u20AC  x"},
        {"%s is a wide text", [&](yString& s) { s.FormatW(u"<%s>", euro.get()); }, u"<\u20ACuro>"},
        {"%ls is a wide text", [&](yString& s) { s.FormatW(u"<%ls>", euro.get()); }, u"<\u20ACuro>"},
        {"%s of a char16_t text", [](yString& s) { s.FormatW(u"<%s>", u"\u00FCber"); }, u"<\u00FCber>"},
        {"%hs is a byte text, unsigned", [&](yString& s) { s.FormatW(u"<%hs>", latin); }, u"<\u00E4h>"},
        {"precision and width on texts", [&](yString& s) { s.FormatW(u"[%.2s][%6.1s][%-3hs]", euro.get(), euro.get(), "a"); },
         u"[\u20ACu][     \u20AC][a  ]"},
        {"null texts", [](yString& s) { s.FormatW(u"%s %hs", static_cast<const yWChar*>(nullptr), static_cast<const char*>(nullptr)); },
         u"(null) (null)"},
        {"%%", [](yString& s) { s.FormatW(u"100%%"); }, u"100%"},
        {"lone % at the end stays", [](yString& s) { s.FormatW(u"%d%", 5); }, u"5%"},
        {"unknown conversion stays", [](yString& s) { s.FormatW(u"%y%d", 5); }, u"%y5"},
        {"%n stores nothing and keeps the arguments in order", [](yString& s) {
             int sink = 123;
             // %n must still use up its pointer argument. If it didn't, %d would read the pointer
             // instead of 6.
             s.FormatW(u"a%nb%d", &sink, 6);
             // A changed sink can't be reported from inside the lambda, so the text is replaced by
             // one that fails the shared comparison.
             if (sink != 123) s.FormatW(u"%%n wrote");
         }, u"ab6"},
        {"%c of 0 ends the text", [](yString& s) { s.FormatW(u"ab%cde", 0); }, u"ab"},
        {"yWChar format", [](yString& s) {
             // This is the overload for yWChar units; the literals in the other cases are
             // char16_t. f has to live until the call is done.
             const WideText f(u"%d\u00B0");
             s.FormatW(f.get(), -10);
         }, u"-10\u00B0"},
    };
    for (const Case& c : cases) {
        // The old text exposes a conversion that leaves the string unchanged.
        yString s("old");
        c.format(s);
        EXPECT_EQ(Wide(s), c.expected) << c.name;
        EXPECT_TRUE(InStep(s)) << c.name;
    }
}

TEST(yStringFormat, WideNullAndEmptyClear) {
    yString s("old");
    s.FormatW(static_cast<const yWChar*>(nullptr));
    EXPECT_EQ(s.Length(), 0u);
    s = "old";
    s.FormatW(u"");
    EXPECT_EQ(s.Length(), 0u);
    s = "old";
    // The format has content but yields nothing, and that clears too.
    s.FormatW(u"%hs", "");
    EXPECT_EQ(s.Length(), 0u);
    EXPECT_EQ(s.Capacity(), 3u);
}

TEST(yStringFormat, WideArgumentMayBeAGetWordWResult) {
    yString line("alpha beta gamma");
    yString s;
    // Formatting must not overwrite the words before it has read them. Both calls ask for word 2,
    // so the expected text holds whether or not the two results share one scratch area.
    s.FormatW(u"%s+%s", line.GetWordW(2), line.GetWordW(2));
    EXPECT_EQ(Bytes(s), "beta+beta");
    s.AppendFormatW(u"/%s", line.GetWordW(3));
    EXPECT_EQ(Bytes(s), "beta+beta/gamma");
}

// ---- appending ----------------------------------------------------------------------

TEST(yStringAppend, AppendFormatWGrowsToExactLength) {
    yString s;
    // Null and empty formats leave the string alone when appending, whereas FormatW clears it for
    // the same input.
    s.AppendFormatW(static_cast<const yWChar*>(nullptr));
    s.AppendFormatW(u"");
    EXPECT_EQ(s.CStr(), nullptr) << "null or empty formats change nothing";

    s.AppendFormatW(u"%d", 12);
    EXPECT_EQ(Bytes(s), "12");
    EXPECT_EQ(s.Capacity(), 2u);
    s.AppendFormatW(u"-%c", 8364);
    EXPECT_EQ(Wide(s), u"12-\u20AC");
    // The capacity of 2 grows by the two new units to exactly 4.
    EXPECT_EQ(s.Capacity(), 4u);
    EXPECT_TRUE(InStep(s));

    s.Clear();
    s.AppendFormatW(u"ab");
    EXPECT_EQ(Bytes(s), "ab");
    EXPECT_EQ(s.Capacity(), 4u) << "storage that is large enough is kept";
}

TEST(yStringAppend, AppendFormatWIsCutNotOverflowed) {
    const std::string bytes(3000, 'z');
    yString s("pre");
    s.AppendFormatW(u"%hs", bytes.c_str());
    // The cut applies to the formatted piece alone. The three units of "pre" come on top of it.
    EXPECT_EQ(s.Length(), 3u + yString::kScratchSize - 1);
    EXPECT_TRUE(InStep(s));
}

TEST(yStringAppend, AppendWOneUnitAtATime) {
    yString s;
    // A zero unit is ignored, both here on an empty string, where it creates no storage, and below
    // at the end of a text, where it would otherwise act as an early terminator.
    s.AppendW(0);
    EXPECT_EQ(s.CStr(), nullptr);
    s.AppendW('a');
    s.AppendW(228);
    s.AppendW(8364);
    s.AppendW(0);
    EXPECT_EQ(Wide(s), u"a\u00E4\u20AC");
    EXPECT_EQ(Bytes(s), std::string("a\xE4?"));
    EXPECT_EQ(s.Capacity(), 3u);
    EXPECT_TRUE(InStep(s));
}

// ---- comparison -------------------------------------------------------------------

TEST(yStringCompare, EmptyStringsEqualNothing) {
    // The two kinds of empty string, without storage and with storage left by Clear, must behave
    // alike.
    yString none, cleared("x");
    cleared.Clear();
    // An empty string doesn't equal even itself, and an empty prefix doesn't match it, though the
    // same prefix matches any non-empty text in the table below. Emptiness therefore has to be
    // tested through Length, not by comparing with "".
    for (const yString* s : {&none, &cleared}) {
        EXPECT_FALSE(s->Equals(""));
        EXPECT_FALSE(s->EqualsNoCase(""));
        EXPECT_FALSE(s->EqualsNoCase(none));
        EXPECT_FALSE(s->EqualsNoCase(cleared));
        EXPECT_FALSE(s->EqualsW(none));
        EXPECT_FALSE(s->EqualsW(cleared));
        EXPECT_FALSE(s->StartsWith(""));
        EXPECT_FALSE(s->EndsWith(""));
        EXPECT_FALSE(s->EndsWithNoCase(""));
        EXPECT_FALSE(s->Contains('x'));
    }
}

TEST(yStringCompare, Table) {
    const char ae[] = {'\xE4', 0}, AE[] = {'\xC4', 0};          // Latin-1 ä, Ä
    const char ae437[] = {'\x84', 0}, AE437[] = {'\x8E', 0};    // code page 437 ä, Ä
    const char oe437[] = {'\x94', 0}, OE437[] = {'\x99', 0};
    const char ue437[] = {'\x81', 0}, UE437[] = {'\x9A', 0};
    // EqualsNoCaseString stands for the overload that takes a yString; EqualsNoCase stands for the
    // one that takes a char pointer.
    enum Op { StartsWith, EndsWith, EndsWithNoCase, Equals, EqualsNoCase, EqualsNoCaseString };
    struct Case {
        const char* name;
        const char* text;
        Op op;
        const char* arg;
        bool expected;
    };
    // Folding covers ASCII letters and the three code page 437 pairs, not everything that lies 32
    // apart. "[" is 5B and "{" is 7B, and the Latin-1 pair is C4 and E4, so folding by that one
    // bit would wrongly match both. The suffix cases with ".bmp" against "bmp" have an argument
    // longer than the text, where the start offset would go below zero without a length check.
    const Case cases[] = {
        {"StartsWith empty prefix", "abc", StartsWith, "", true},
        {"StartsWith prefix", "abc", StartsWith, "ab", true},
        {"StartsWith whole", "abc", StartsWith, "abc", true},
        {"StartsWith longer", "abc", StartsWith, "abcd", false},
        {"StartsWith is exact", "abc", StartsWith, "AB", false},
        {"StartsWith null", "abc", StartsWith, nullptr, false},
        {"EndsWith empty", "abc", EndsWith, "", true},
        {"EndsWith suffix", "icon.bmp", EndsWith, ".bmp", true},
        {"EndsWith is exact", "icon.bmp", EndsWith, ".BMP", false},
        {"EndsWith longer text", "bmp", EndsWith, ".bmp", false},
        {"EndsWith null", "abc", EndsWith, nullptr, false},
        {"EndsWithNoCase folds", "icon.bmp", EndsWithNoCase, ".BMP", true},
        {"EndsWithNoCase longer", "bmp", EndsWithNoCase, ".BMP", false},
        {"EndsWithNoCase null", "abc", EndsWithNoCase, nullptr, false},
        {"Equals exact", "key", Equals, "key", true},
        {"Equals case", "key", Equals, "KEY", false},
        {"Equals prefix", "key", Equals, "ke", false},
        {"Equals longer", "key", Equals, "keys", false},
        {"Equals null", "key", Equals, nullptr, false},
        {"EqualsNoCase folds letters", "KEY", EqualsNoCase, "key", true},
        {"EqualsNoCase longer", "KEY", EqualsNoCase, "keys", false},
        {"EqualsNoCase keeps Latin-1 exact", ae, EqualsNoCase, AE, false},
        {"EqualsNoCase folds cp437 ä", ae437, EqualsNoCase, AE437, true},
        {"EqualsNoCase folds cp437 ö", oe437, EqualsNoCase, OE437, true},
        {"EqualsNoCase folds cp437 ü", ue437, EqualsNoCase, UE437, true},
        {"EqualsNoCase does not fold upper to lower only", "[", EqualsNoCase, "{", false},
        {"EqualsNoCase null", "key", EqualsNoCase, nullptr, false},
        {"EqualsNoCase(yString) folds", "Data\\Gfx", EqualsNoCaseString, "DATA\\gfx", true},
        {"EqualsNoCase(yString) length", "Data", EqualsNoCaseString, "Dat", false},
        {"EqualsNoCase(yString) empty other", "Data", EqualsNoCaseString, "", false},
    };
    for (const Case& c : cases) {
        const yString s(c.text);
        bool got = false;
        switch (c.op) {
        case StartsWith: got = s.StartsWith(c.arg); break;
        case EndsWith: got = s.EndsWith(c.arg); break;
        case EndsWithNoCase: got = s.EndsWithNoCase(c.arg); break;
        case Equals: got = s.Equals(c.arg); break;
        case EqualsNoCase: got = s.EqualsNoCase(c.arg); break;
        // The argument becomes a temporary yString that lives until the call returns. An empty
        // argument gives one without storage, which must compare as unequal.
        case EqualsNoCaseString: got = s.EqualsNoCase(yString(c.arg)); break;
        }
        EXPECT_EQ(got, c.expected) << c.name;
    }
}

TEST(yStringCompare, EqualsWLooksAtTheUnits) {
    // U+20AC and U+20AD both show as '?', so all three strings have the byte form "a?" and only
    // the units tell them apart.
    const yString euro(u"a\u20AC"), other(u"a\u20AD"), question("a?");
    EXPECT_TRUE(euro.EqualsW(yString(u"a\u20AC")));
    EXPECT_FALSE(euro.EqualsW(other)) << "the byte forms agree, the units do not";
    EXPECT_TRUE(euro.Equals("a?"));
    EXPECT_FALSE(euro.EqualsW(question));
    EXPECT_FALSE(euro.EqualsW(yString(u"a\u20ACb")));
}

TEST(yStringCompare, ContainsOnlyWithinTheText) {
    const yString s("a=b");
    EXPECT_TRUE(s.Contains('='));
    EXPECT_FALSE(s.Contains('x'));
    EXPECT_FALSE(s.Contains(0)) << "the terminator is not part of the text";
}

// ---- search -------------------------------------------------------------------------

TEST(yStringSearch, Table) {
    struct Case {
        const char* name;
        // Positions are signed so that -1 can mean not found.
        int32_t got, expected;
    };
    // The positions are k 0, e 1, y 2, space 3, = 4, space 5, v 6 and the final e 10, for a length
    // of 11.
    const yString s("key = value");
    const yString x("x"), spaces("   "), empty;
    // The searches run while the table is built, before the first check. A start of 4000000000 is
    // negative when read as a signed 32-bit number, so it has to be compared unsigned to count as
    // past the end.
    const Case cases[] = {
        {"Find first", s.Find('e'), 1},
        {"Find missing", s.Find('#'), -1},
        {"Find terminator", s.Find(0), -1},
        {"Find in empty", empty.Find('a'), -1},
        {"FindOneOf first of set", s.FindOneOf("=v"), 4},
        {"FindOneOf none", s.FindOneOf("#;"), -1},
        {"FindOneOf null set", s.FindOneOf(nullptr), -1},
        {"FindOneOf empty set", s.FindOneOf(""), -1},
        {"FindNotFrom skips run", s.FindNotFrom(' ', 3), 4},
        {"FindNotFrom at from", s.FindNotFrom(' ', 0), 0},
        {"FindNotFrom from at length", s.FindNotFrom(' ', 11), -1},
        {"FindNotFrom far past length", s.FindNotFrom(' ', 4000000000u), -1},
        {"FindNotFrom all same", spaces.FindNotFrom(' ', 0), -1},
        {"FindLastNot of x", x.FindLastNot(' '), 0},
        {"FindLastNot of spaces", spaces.FindLastNot(' '), -1},
        {"FindLastNot last", s.FindLastNot('e'), 9},
        {"FindLastNot empty", empty.FindLastNot(' '), -1},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.expected) << c.name;
}

// ---- editing ------------------------------------------------------------------------

TEST(yStringEdit, Table) {
    struct Case {
        const char* name;
        // The input is wide so that cases with units above 255 show both forms being edited
        // together.
        U16 text;
        std::function<void(yString&)> edit;
        U16 expected;
    };
    // Trimming takes spaces only, and a tab stops it. Counts above the length empty the text, so
    // subtracting 4000000000 from 3 must not wrap around. A removal set that is null or empty
    // removes nothing.
    const Case cases[] = {
        {"TrimLeft", u"  a b ", [](yString& s) { s.TrimLeft(); }, u"a b "},
        {"TrimLeft keeps tabs", u"\t a", [](yString& s) { s.TrimLeft(); }, u"\t a"},
        {"TrimLeft spaces only", u"   ", [](yString& s) { s.TrimLeft(); }, u""},
        {"TrimLeft moves units", u" \u20AC", [](yString& s) { s.TrimLeft(); }, u"\u20AC"},
        {"TrimRight", u" a b  ", [](yString& s) { s.TrimRight(); }, u" a b"},
        {"TrimRight keeps tabs", u"a\t", [](yString& s) { s.TrimRight(); }, u"a\t"},
        {"TrimRight spaces only", u"   ", [](yString& s) { s.TrimRight(); }, u""},
        {"DropFirst", u"ab\u20ACd", [](yString& s) { s.DropFirst(2); }, u"\u20ACd"},
        {"DropFirst all", u"abc", [](yString& s) { s.DropFirst(3); }, u""},
        {"DropFirst more", u"abc", [](yString& s) { s.DropFirst(4000000000u); }, u""},
        {"DropFirst 0", u"abc", [](yString& s) { s.DropFirst(0); }, u"abc"},
        {"DropLast", u"a\u20ACcd", [](yString& s) { s.DropLast(2); }, u"a\u20AC"},
        {"DropLast more", u"abc", [](yString& s) { s.DropLast(9); }, u""},
        {"RemoveChar", u"a,b,,c", [](yString& s) { s.RemoveChar(','); }, u"abc"},
        {"RemoveChar keeps units in step", u"\u20AC-x-\u20AD", [](yString& s) { s.RemoveChar('-'); },
         u"\u20ACx\u20AD"},
        {"RemoveChars", u"a\\b/c", [](yString& s) { s.RemoveChars("\\/"); }, u"abc"},
        {"RemoveChars null set", u"a/b", [](yString& s) { s.RemoveChars(nullptr); }, u"a/b"},
        {"RemoveChars empty set", u"a/b", [](yString& s) { s.RemoveChars(""); }, u"a/b"},
    };
    for (const Case& c : cases) {
        yString s(c.text.c_str());
        c.edit(s);
        EXPECT_EQ(Wide(s), c.expected) << c.name;
        EXPECT_TRUE(InStep(s)) << c.name;
    }
}

TEST(yStringEdit, EditsOnEmptyStringsAreHarmless) {
    yString none;
    none.TrimLeft();
    none.TrimRight();
    none.DropFirst(3);
    none.DropLast(3);
    none.RemoveChar('a');
    none.RemoveChars("ab");
    // None of the edits may create storage just to hold an empty text.
    EXPECT_EQ(none.CStr(), nullptr);
}

TEST(yStringEdit, DropLastOfOneKeepsStorage) {
    yString s("a");
    s.DropLast(1);
    EXPECT_EQ(s.Length(), 0u);
    ASSERT_NE(s.CStr(), nullptr);
    EXPECT_STREQ(s.CStr(), "");
    // Dropping the last character writes a terminator at the front but doesn't give back the
    // storage, the same outcome as Clear.
    EXPECT_EQ(s.Capacity(), 1u);
}

TEST(yStringEdit, LongTextIsTrimmedWhole) {
    // Trimming works in place, so text longer than the scratch areas is not cut.
    yString s((std::string(3, ' ') + std::string(4000, 'k')).c_str());
    // Of 4003 characters only the three leading spaces go, which leaves 4000. DropFirst then takes
    // one more.
    s.TrimLeft();
    EXPECT_EQ(s.Length(), 4000u);
    s.DropFirst(1);
    EXPECT_EQ(s.Length(), 3999u);
}

// ---- analysis -----------------------------------------------------------------------

TEST(yStringAnalysis, WordCount) {
    struct Case {
        const char* text;
        uint32_t expected;
    };
    // Runs of spaces count as one separator, and spaces at either end add no word. A tab belongs
    // to a word, so "a\tb c" has two.
    const Case cases[] = {{"", 0}, {"   ", 0}, {"one", 1}, {" one  two ", 2}, {"a\tb c", 2}, {"a b c d", 4}};
    for (const Case& c : cases) EXPECT_EQ(yString(c.text).WordCount(), c.expected) << '"' << c.text << '"';
}

TEST(yStringAnalysis, GetWordW) {
    struct Case {
        const char* name;
        U16 text;
        uint32_t n;
        U16 expected;
    };
    // Words are counted from 1, and a number beyond the last word gives the last one, so word 5 of
    // "one two" is "two". Trailing spaces must not turn that into an empty word, as "  one  " with
    // word 3 shows.
    const Case cases[] = {
        {"word 1 is the first word", u"one two three", 1, u"one"},
        {"word 2", u"one two three", 2, u"two"},
        {"word 3 is the last word", u"one two three", 3, u"three"},
        {"beyond the last gives the last", u"one two", 5, u"two"},
        {"one past the last gives the last", u"one two", 3, u"two"},
        {"runs of spaces", u"  one   two  ", 2, u"two"},
        {"leading spaces, first word", u"  one   two  ", 1, u"one"},
        {"leading spaces, beyond", u"  one  ", 3, u"one"},
        {"a single word", u"only", 1, u"only"},
        {"spaces only", u"    ", 1, u""},
        {"tabs are not separators", u"a\tb c", 1, u"a\tb"},
        {"units kept", u"x \u20AC\u20AD y", 2, u"\u20AC\u20AD"},
    };
    for (const Case& c : cases) {
        const yString s(c.text.c_str());
        EXPECT_EQ(ScratchWord(s.GetWordW(c.n)), c.expected) << c.name << " (word " << c.n << ")";
    }
}

TEST(yStringAnalysis, GetWordWZeroAndEmpty) {
    const yString s(" one two");
    // This compares pointers: word 0 is not a copy, and it includes the leading space.
    EXPECT_EQ(s.GetWordW(0), s.WStr()) << "word 0 is the whole text, the string's own form";
    yString empty, cleared("x");
    cleared.Clear();
    // An empty string gives null, with or without storage, so a caller has to be ready for a null
    // word.
    EXPECT_EQ(empty.GetWordW(0), nullptr);
    EXPECT_EQ(empty.GetWordW(1), nullptr);
    EXPECT_EQ(cleared.GetWordW(1), nullptr);
}

TEST(yStringAnalysis, GetWordWCutsLongWords) {
    const yString s((std::string("a ") + std::string(3000, 'w')).c_str());
    // Word 2 has 3000 units, more than the scratch area takes, and comes back cut and terminated.
    const U16 word = ScratchWord(s.GetWordW(2));
    EXPECT_EQ(word, U16(yString::kScratchSize - 1, u'w'));
}

TEST(yStringAnalysis, GetIntField) {
    struct Case {
        const char* text;
        uint16_t n;
        int32_t expected;
    };
    // Fields are separated by commas and counted from 0, and a missing field gives 0. Within a
    // field the text before the number is skipped, so "ButtonCam07" gives 7, read as decimal
    // despite the leading zero. Reading stops at the first character that doesn't fit, so "2.5"
    // gives 2. A minus counts only directly before a digit, and "a-b" gives 0. Values out of range
    // are held at INT32_MAX or INT32_MIN. In "w 1,,3" the empty field still counts, so field 2 is
    // 3.
    const Case cases[] = {
        {"640,480", 0, 640},
        {"640,480", 1, 480},
        {"640,480", 2, 0},
        {"640, 480", 1, 480},
        {"1,2,3", 2, 3},
        {"ButtonCam07", 0, 7},
        {"ButtonCam03", 0, 3},
        {"2.5", 0, 2},
        {"x=1", 1, 0},
        {"x=1", 0, 1},
        {"-12abc", 0, -12},
        {"+5", 0, 5},
        {"a-b", 0, 0},
        {"", 0, 0},
        {"abc", 0, 0},
        {"abc,12", 1, 0},
        {"99999999999", 0, INT32_MAX},
        {"-99999999999", 0, INT32_MIN},
        {"w 1,,3", 1, 0},
        {"w 1,,3", 2, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(yString(c.text).GetIntField(c.n), c.expected) << '"' << c.text << "\" field " << c.n;
}

TEST(yStringAnalysis, GetIntFieldLongNumberStaysInScratch) {
    const yString s(std::string(5000, '7').c_str());
    // Five thousand digits exceed both the scratch area and the number range. The result is the
    // same limit as for eleven digits.
    EXPECT_EQ(s.GetIntField(0), INT32_MAX);
}

TEST(yStringAnalysis, GetFileName) {
    struct Case {
        const char* path;
        const char* expected;
        bool found;
        uint32_t start;  // FileNameStart
    };
    // Both slashes separate, and a single one at the end is ignored, so "data/gfx/" gives "gfx"
    // from position 5. In "dir//" the text still ends in a separator after that, so the name is
    // empty, the call reports false and the start is 4. Percent signs in a name must come through
    // unchanged, which would fail if the name were used as a format.
    const Case cases[] = {
        {"data/gfx/icon.bmp", "icon.bmp", true, 9},
        {"data\\gfx\\icon.bmp", "icon.bmp", true, 9},
        {"data/gfx/", "gfx", true, 5},
        {"readme", "readme", true, 0},
        {"a\\b\\", "b", true, 2},
        {"/", "", false, 0},
        {"dir//", "", false, 4},
        {"/top", "top", true, 1},
        {"mixed\\dir/x.png", "x.png", true, 10},
        {"%s%d.txt", "%s%d.txt", true, 0},
        {"", "", false, 0},
    };
    for (const Case& c : cases) {
        // The earlier content shows that the output is cleared when no name is found.
        yString out("previous");
        const bool found = yString(c.path).GetFileName(out);
        EXPECT_EQ(found, c.found) << c.path;
        EXPECT_EQ(Bytes(out), c.expected) << c.path;
        // The start alone doesn't tell whether there is a name: it is 0 for "readme", which has
        // one, and for "/", which has none.
        EXPECT_EQ(yString(c.path).FileNameStart(), c.start) << c.path;
    }
}

TEST(yStringAnalysis, GetFileNameKeepsUnitsAndMayWriteItself) {
    yString s(u"fonts/\u20ACuro.ttf");
    yString out;
    ASSERT_TRUE(s.GetFileName(out));
    // Copying the name from the bytes would give a '?' in place of U+20AC.
    EXPECT_EQ(Wide(out), u"\u20ACuro.ttf");
    // Source and output are the same object, so the name has to move to the front of the storage
    // it is read from.
    ASSERT_TRUE(s.GetFileName(s));
    EXPECT_EQ(Wide(s), u"\u20ACuro.ttf");
}
