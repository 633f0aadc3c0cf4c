// Drives yString through a sequence of operations decoded from the input and checks
// after each one that both forms are in step and terminated within their storage.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/yString.h"

namespace {

// Reads the input front to back; zeros once it is used up.
struct Reader {
    // Borrowed from the fuzzer and not terminated, so Byte compares pos with size before it reads.
    const uint8_t* data;
    size_t size;
    size_t pos = 0;
    bool More() const { return pos < size; }
    // Giving 0 at the end lets an operation whose bytes run out still finish. Only the main loop
    // asks More.
    uint8_t Byte() { return pos < size ? data[pos++] : 0; }
    uint16_t Unit() { return static_cast<uint16_t>(Byte() | (Byte() << 8)); }
    // 0 to 39, close to the length of the short texts made here, so positions and counts fall both
    // inside and past the end.
    uint32_t Small() { return Byte() % 40; }
    // A NUL-terminated byte text of up to 48 bytes.
    std::vector<char> Text() {
        std::vector<char> t;
        // At most 47 characters; a zero byte ends the text sooner. The terminator is added in
        // either case, so data() is valid even for an empty text.
        const uint32_t n = Byte() % 48;
        for (uint32_t i = 0; i < n; ++i) {
            const char c = static_cast<char>(Byte());
            if (!c) break;
            t.push_back(c);
        }
        t.push_back(0);
        return t;
    }
    std::vector<yWChar> Units() {
        std::vector<yWChar> t;
        const uint32_t n = Byte() % 24;
        for (uint32_t i = 0; i < n; ++i) {
            const yWChar u = Unit();
            if (!u) break;
            t.push_back(u);
        }
        t.push_back(0);
        return t;
    }
};

// Aborting makes the fuzzer record the input as a failure, and unlike assert it also works in
// builds with NDEBUG.
void Check(bool ok) {
    if (!ok) std::abort();
}

// A string either has no storage at all, with both forms null and both sizes 0, or has both forms
// with equal length, no zero inside and a terminator at Length.
void CheckInStep(const yString& s) {
    if (!s.CStr()) {
        Check(!s.WStr() && s.Length() == 0 && s.Capacity() == 0);
        return;
    }
    Check(s.Length() <= s.Capacity());
    for (uint32_t i = 0; i < s.Length(); ++i) {
        const yWChar u = s.WStr()[i];
        Check(u != 0);
        // The cast is needed where char is signed: unit 228 is stored as -28 and would not equal
        // 228 directly.
        Check(s.CStr()[i] == (u > 255 ? '?' : static_cast<char>(u)));
    }
    Check(s.CStr()[s.Length()] == 0 && s.WStr()[s.Length()] == 0);
}

// A wide format that only ever takes int arguments: every conversion letter other
// than d, i, u, x, X, c becomes "q" (copied as text), length modifiers other than h go.
std::vector<yWChar> IntFormat(Reader& r) {
    std::vector<yWChar> f = r.Units();
    // A conversion can take three ints, as in "%*.*d": width, precision and value. Ten of them use
    // 30 of the 32 that the calls below pass, so later percent signs become "-".
    int percents = 0;
    for (yWChar& u : f) {
        if (!u) break;
        if (u == '%' && ++percents > 10) u = '-';
        const bool letter = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
        // letter is tested first, so the unit is plain ASCII before it is narrowed to a char.
        if (letter && !std::strchr("diuxXch", static_cast<char>(u))) u = 'q';
    }
    return f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Reader r{data, size};
    // Two strings, so an operation can take its source from the other one or from itself.
    yString s[2];
    while (r.More()) {
        const uint8_t op = r.Byte();
        // Bit 0 picks the target and bit 1 the source; the remaining six bits, modulo 17, pick the
        // operation. 66 gives s[0] = s[1], and 64 assigns s[0] to itself.
        yString& a = s[op & 1];
        yString& b = s[(op >> 1) & 1];
        switch ((op >> 2) % 17) {
        case 0: a.Assign(r.Text().data()); break;
        // The position is read into a variable first because C++ does not fix the order in which
        // arguments are evaluated. The same input must decode the same way with every compiler.
        case 1: { const uint32_t p = r.Small(); a.AssignSub(b, p, r.Small()); break; }
        case 2: { const auto t = r.Units(); const uint32_t p = r.Small(); a.AssignSubW(t.data(), p, r.Small()); break; }
        case 3: a.AppendW(r.Unit()); break;
        case 4: a.TrimLeft(); a.TrimRight(); break;
        case 5: a.DropFirst(r.Small()); break;
        case 6: a.DropLast(r.Small()); break;
        case 7: a.RemoveChar(static_cast<char>(r.Byte())); break;
        case 8: a.RemoveChars(r.Text().data()); break;
        case 9: {
            const yWChar* w = a.GetWordW(r.Small());
            if (w) {
                // A word returned outside the string's own storage has to end within kScratchSize
                // units. One that starts at WStr() may be as long as the string.
                uint32_t n = 0;
                while (w[n]) Check(++n < yString::kScratchSize || w == a.WStr());
            }
            break;
        }
        case 10: (void)a.GetIntField(static_cast<uint16_t>(r.Small())); (void)a.WordCount(); break;
        case 11: b.GetFileName(a); break;
        case 12: {
            const auto f = IntFormat(r);
            const int v[4] = {r.Byte() - 128, r.Unit(), r.Byte(), r.Unit() - 30000};
            // b is not used here, so its bit is free to choose between appending and replacing.
            if (op & 2)
                a.AppendFormatW(f.data(), v[0], v[1], v[2], v[3], v[0], v[1], v[2], v[3], v[0], v[1],
                                v[2], v[3], v[0], v[1], v[2], v[3], v[0], v[1], v[2], v[3], v[0], v[1],
                                v[2], v[3], v[0], v[1], v[2], v[3], v[0], v[1], v[2], v[3]);
            else
                a.FormatW(f.data(), v[0], v[1], v[2], v[3], v[0], v[1], v[2], v[3], v[0], v[1], v[2],
                          v[3], v[0], v[1], v[2], v[3], v[0], v[1], v[2], v[3], v[0], v[1], v[2], v[3],
                          v[0], v[1], v[2], v[3], v[0], v[1], v[2], v[3]);
            break;
        }
        case 13: {
            // The results are dropped. These calls are made for the memory they read, and the
            // checks after the switch show that the strings are still whole.
            const auto t = r.Text();
            (void)a.StartsWith(t.data());
            (void)a.EndsWith(t.data());
            (void)a.EndsWithNoCase(t.data());
            (void)a.Equals(t.data());
            (void)a.EqualsNoCase(t.data());
            (void)a.EqualsNoCase(b);
            (void)a.EqualsW(b);
            (void)a.FindOneOf(t.data());
            break;
        }
        case 14: a.Grow(r.Small()); break;
        case 15: a.Reserve(r.Small()); break;
        case 16: a = b; break;
        }
        // Both are checked each time, so damage to the string that was not the target is noticed
        // as well.
        CheckInStep(s[0]);
        CheckInStep(s[1]);
        (void)a.GetAt(r.Small());
        (void)a.FindNotFrom(' ', r.Small());
    }
    return 0;
}
