/*
 * Implements a text held in two parallel arrays, a byte form and a 16-bit wide form, that are
 * written together so one index and one length serve both. Assignments from raw text and formatted
 * results funnel into AssignUnits and appended text into AppendUnits, which write each unit to
 * both arrays and then the terminators. Storage comes from Reserve, which discards the text, or
 * Grow, which keeps it. Searches, trims and most comparisons read the byte form, where a unit
 * above 255 appears as a question mark. Byte formatting and GetIntField share one static scratch
 * area and GetWordW uses another, so even const calls can overwrite an earlier result.
 */
#include "core/yString.h"

#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

#include "core/yLog.h"

namespace {

// The two scratch areas shared by every string (main thread only).
char g_scratchBytes[yString::kScratchSize];    // byte scratch: formatted results, number texts
// A pointer returned by GetWordW for a word number above 0 points here, so its text lasts only
// until the next such call on any string.
yWChar g_scratchWide[yString::kScratchSize];   // UTF-16 scratch: words of GetWordW

constexpr yWChar kSpace = 32;

// ---- character conversions ---------------------------------------------------------

// The code unit of one character of a byte or wide text (bytes are not sign-extended).
inline yWChar ToUnit(char c) { return static_cast<unsigned char>(c); }
inline yWChar ToUnit(yWChar c) { return c; }
inline yWChar ToUnit(char16_t c) { return static_cast<yWChar>(c); }

// The byte that stands for a code unit in the byte form: itself, or "?" above 255.
inline char ToByte(yWChar u) { return u > 255 ? '?' : static_cast<char>(u); }

// Length of a NUL-terminated text; false when it is longer than any string can be.
template <typename U>
bool UnitLength(const U* text, uint32_t& length) {
    // The bound is tested only after a non-zero unit is seen, so a text of exactly kMaxCapacity
    // units is accepted and one unit more is refused. Nothing past that point is read.
    size_t n = 0;
    while (text[n] != 0) {
        if (n >= yString::kMaxCapacity) return false;
        ++n;
    }
    length = static_cast<uint32_t>(n);
    return true;
}

// ---- case folding ----------------------------------------------------------------

// The folding table: "a"-"z" to "A"-"Z" and the code page 437 umlauts; nothing else.
struct FoldTable {
    unsigned char map[256];
    // The identity mapping goes in first and the letters overwrite it, so a byte without an
    // upper-case partner folds to itself. For example "q" (113) becomes 113 - 97 + 65 = 81, while
    // "7" stays as it is.
    constexpr FoldTable() : map() {
        for (int i = 0; i < 256; ++i) map[i] = static_cast<unsigned char>(i);
        for (int c = 'a'; c <= 'z'; ++c) map[c] = static_cast<unsigned char>(c - 'a' + 'A');
        map[132] = 142;  // ä -> Ä
        map[148] = 153;  // ö -> Ö
        map[129] = 154;  // ü -> Ü
    }
};
constexpr FoldTable kFold;

// The cast is needed because a plain char may be signed: byte 132 would otherwise index the table
// at -124.
inline unsigned char Fold(char c) { return kFold.map[static_cast<unsigned char>(c)]; }

// Both texts must have at least n readable bytes. The callers compare lengths first, so no
// terminator is looked for here.
bool EqualFolded(const char* a, const char* b, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i)
        if (Fold(a[i]) != Fold(b[i])) return false;
    return true;
}

// Marks the bytes of a set text, for the set operations.
struct ByteSet {
    bool has[256] = {};
    explicit ByteSet(const char* set) {
        for (; *set; ++set) has[static_cast<unsigned char>(*set)] = true;
    }
    bool operator()(char c) const { return has[static_cast<unsigned char>(c)]; }
};

// ---- wide formatter ---------------------------------------------------------------

// Output of the wide formatter: at most cap - 1 code units, then a terminator.
struct WideOut {
    yWChar* buf;
    uint32_t cap;
    uint32_t len;
    // One place is held back for the terminator that FormatWide writes at the end. With cap 4 the
    // output is full at len 3, and buf[3] remains free for the 0. cap must therefore be at least
    // 1.
    bool Full() const { return len + 1 >= cap; }
    void Put(yWChar u) {
        if (!Full()) buf[len++] = u;
    }
    void Pad(uint32_t n) {
        for (uint32_t i = 0; i < n && !Full(); ++i) buf[len++] = kSpace;
    }
};

// What a conversion character takes from the argument list.
enum class ConvKind { None, Signed, Unsigned, Float, Pointer, Char, Text, Count };

struct ConvEntry {
    char conv;
    ConvKind kind;
};

constexpr ConvEntry kConversions[] = {
    {'d', ConvKind::Signed},   {'i', ConvKind::Signed},   {'u', ConvKind::Unsigned},
    {'o', ConvKind::Unsigned}, {'x', ConvKind::Unsigned}, {'X', ConvKind::Unsigned},
    {'f', ConvKind::Float},    {'F', ConvKind::Float},    {'e', ConvKind::Float},
    {'E', ConvKind::Float},    {'g', ConvKind::Float},    {'G', ConvKind::Float},
    {'a', ConvKind::Float},    {'A', ConvKind::Float},    {'p', ConvKind::Pointer},
    {'c', ConvKind::Char},     {'s', ConvKind::Text},     {'n', ConvKind::Count},
};

// A conv of 0, the end of the format, matches no entry and gives None. FormatWide relies on that
// to handle a format that breaks off in the middle of a conversion.
ConvKind KindOf(yWChar conv) {
    for (const ConvEntry& e : kConversions)
        if (static_cast<yWChar>(e.conv) == conv) return e.kind;
    return ConvKind::None;
}

// Length modifiers, longest first so that "hh" and "ll" win over "h" and "l".
enum class LengthMod { None, HH, H, L, LL, J, Z, T, BigL };

struct LengthEntry {
    const char* text;
    LengthMod mod;
};

constexpr LengthEntry kLengthMods[] = {
    {"hh", LengthMod::HH}, {"ll", LengthMod::LL}, {"h", LengthMod::H}, {"l", LengthMod::L},
    {"j", LengthMod::J},   {"z", LengthMod::Z},   {"t", LengthMod::T}, {"L", LengthMod::BigL},
};

// A number of a width or precision, clamped to the scratch size.
template <typename U>
uint32_t ReadNumber(const U*& p) {
    // The clamp sits inside the loop so that a long run of digits cannot make v grow without
    // bound, while p still moves past every digit. With no digits the result is 0 and p stays put.
    uint32_t v = 0;
    while (ToUnit(*p) >= '0' && ToUnit(*p) <= '9') {
        v = v * 10 + (ToUnit(*p) - '0');
        if (v > yString::kScratchSize) v = yString::kScratchSize;
        ++p;
    }
    return v;
}

// Formats one numeric conversion through the C runtime and widens the digits.
// spec is the narrow conversion text ("%-08.3lx"), its width and precision resolved.
void PutNumber(WideOut& out, const char* spec, ConvKind kind, LengthMod mod, va_list* ap) {
    char digits[8192];
    int n = -1;
    switch (kind) {
    case ConvKind::Signed:
        switch (mod) {
        case LengthMod::L:    n = std::snprintf(digits, sizeof digits, spec, va_arg(*ap, long)); break;
        case LengthMod::LL:
        case LengthMod::BigL: n = std::snprintf(digits, sizeof digits, spec, va_arg(*ap, long long)); break;
        case LengthMod::J:    n = std::snprintf(digits, sizeof digits, spec, va_arg(*ap, intmax_t)); break;
        case LengthMod::Z:    n = std::snprintf(digits, sizeof digits, spec, va_arg(*ap, std::make_signed_t<size_t>)); break;
        case LengthMod::T:    n = std::snprintf(digits, sizeof digits, spec, va_arg(*ap, ptrdiff_t)); break;
        // The h and hh forms land here too, because char and short arguments are promoted to int
        // when passed through an ellipsis. The modifier is still in spec, so snprintf narrows the
        // value itself.
        default:              n = std::snprintf(digits, sizeof digits, spec, va_arg(*ap, int)); break;
        }
        break;
    case ConvKind::Unsigned:
        switch (mod) {
        case LengthMod::L:    n = std::snprintf(digits, sizeof digits, spec, va_arg(*ap, unsigned long)); break;
        case LengthMod::LL:
        case LengthMod::BigL: n = std::snprintf(digits, sizeof digits, spec, va_arg(*ap, unsigned long long)); break;
        case LengthMod::J:    n = std::snprintf(digits, sizeof digits, spec, va_arg(*ap, uintmax_t)); break;
        case LengthMod::Z:    n = std::snprintf(digits, sizeof digits, spec, va_arg(*ap, size_t)); break;
        case LengthMod::T:    n = std::snprintf(digits, sizeof digits, spec, va_arg(*ap, std::make_unsigned_t<ptrdiff_t>)); break;
        default:              n = std::snprintf(digits, sizeof digits, spec, va_arg(*ap, unsigned)); break;
        }
        break;
    case ConvKind::Float:
        if (mod == LengthMod::BigL)
            n = std::snprintf(digits, sizeof digits, spec, va_arg(*ap, long double));
        else
            n = std::snprintf(digits, sizeof digits, spec, va_arg(*ap, double));
        break;
    case ConvKind::Pointer:
        n = std::snprintf(digits, sizeof digits, spec, va_arg(*ap, void*));
        break;
    default:
        return;
    }
    if (n <= 0) return;
    // snprintf returns the length the full result would have had, not what it stored. A return of
    // 9000 therefore means only 8191 digits are in the buffer, and reading further would leave it.
    const size_t count = static_cast<size_t>(n) < sizeof digits ? static_cast<size_t>(n) : sizeof digits - 1;
    for (size_t i = 0; i < count; ++i) out.Put(ToUnit(digits[i]));
}

// Puts a text argument: a wide text (read unit by unit, whatever 16-bit type the caller
// used) or, with byteText, a byte text. precision < 0: no precision.
void PutText(WideOut& out, const void* arg, bool byteText, int32_t precision, uint32_t width,
             bool left) {
    static const char kNull[] = "(null)";
    // The replacement is a byte text, so byteText has to change with it. Width and precision still
    // apply: a null argument with precision 3 gives "(nu".
    if (!arg) {
        arg = kNull;
        byteText = true;
    }
    // A text with a precision need not be terminated, since no unit at or beyond the limit is
    // read. The scratch size bounds the scan as well.
    const uint32_t limit = precision < 0 ? UINT32_MAX : static_cast<uint32_t>(precision);
    // Length first (never past the precision), for the padding.
    uint32_t n = 0;
    if (byteText) {
        const char* t = static_cast<const char*>(arg);
        while (n < limit && n < yString::kScratchSize && t[n]) ++n;
    } else {
        const unsigned char* t = static_cast<const unsigned char*>(arg);
        for (; n < limit && n < yString::kScratchSize; ++n) {
            yWChar u;
            // memcpy reads the two bytes without assuming the argument's real type or its
            // alignment, so any 16-bit character type can be passed.
            std::memcpy(&u, t + 2 * static_cast<size_t>(n), sizeof u);
            if (!u) break;
        }
    }
    // Padding depends on the number of units that will be shown, which is why they are counted
    // first. Width 6 with "abc" puts 3 spaces in front, or behind when left is set; a text longer
    // than the width is not cut by it.
    if (!left && width > n) out.Pad(width - n);
    for (uint32_t i = 0; i < n; ++i) {
        if (byteText) {
            out.Put(ToUnit(static_cast<const char*>(arg)[i]));
        } else {
            yWChar u;
            std::memcpy(&u, static_cast<const unsigned char*>(arg) + 2 * static_cast<size_t>(i), sizeof u);
            out.Put(u);
        }
    }
    if (left && width > n) out.Pad(width - n);
}

// printf-style formatting of a wide format into out (see the class comment for what it
// understands). Returns the number of code units written, terminator excluded.
template <typename U>
uint32_t FormatWide(yWChar* buffer, uint32_t cap, const U* format, va_list args) {
    // The output runs straight into buffer, so buffer must not overlap the format or any text
    // argument. When the output is full, the loop stops and the remaining format and arguments are
    // left unread.
    WideOut out{buffer, cap, 0};
    va_list ap;
    // Working on a copy leaves the caller's list untouched. It also gives a true local va_list
    // whose address can be passed to PutNumber; where va_list is an array type, a parameter has
    // decayed to a pointer and its address has another type.
    va_copy(ap, args);
    const U* p = format;
    while (*p && !out.Full()) {
        if (ToUnit(*p) != '%') {
            out.Put(ToUnit(*p++));
            continue;
        }
        // The position of the percent sign is kept so that an unknown conversion can be copied out
        // whole, flags and width included.
        const U* start = p++;
        if (ToUnit(*p) == '%') {
            out.Put('%');
            ++p;
            continue;
        }
        // The narrow copy of this conversion for the C runtime: flags, width, precision,
        // length, conversion. Flags are at most 5 distinct characters but may repeat, so
        // they are kept once each.
        char spec[64];
        size_t s = 0;
        spec[s++] = '%';
        bool left = false;
        bool seen[5] = {};
        static const char kFlags[] = "-+ #0";
        for (;;) {
            const char* f = nullptr;
            for (const char* k = kFlags; *k; ++k)
                if (ToUnit(*p) == static_cast<yWChar>(*k)) f = k;
            if (!f) break;
            if (*f == '-') left = true;
            if (!seen[f - kFlags]) {
                seen[f - kFlags] = true;
                spec[s++] = *f;
            }
            ++p;
        }
        uint32_t width = 0;
        if (ToUnit(*p) == '*') {
            const int w = va_arg(ap, int);
            // A negative width from the argument list means left alignment with the absolute
            // value, so -8 acts as "-8" written in the format. The lower limit is tested before
            // the sign is changed, since negating the smallest int would overflow.
            if (w < 0) {
                left = true;
                if (!seen[0]) {
                    seen[0] = true;
                    spec[s++] = '-';
                }
                width = w < -static_cast<int>(yString::kScratchSize) ? yString::kScratchSize
                                                                     : static_cast<uint32_t>(-w);
            } else {
                width = w > static_cast<int>(yString::kScratchSize) ? yString::kScratchSize
                                                                    : static_cast<uint32_t>(w);
            }
            ++p;
        } else {
            width = ReadNumber(p);
        }
        int32_t precision = -1;
        if (ToUnit(*p) == '.') {
            ++p;
            if (ToUnit(*p) == '*') {
                const int v = va_arg(ap, int);
                // A negative precision from the argument list counts as none given, which is
                // different from 0: for a text, -1 shows all of it and 0 shows nothing.
                precision = v < 0 ? -1
                          : v > static_cast<int>(yString::kScratchSize) ? static_cast<int32_t>(yString::kScratchSize)
                                                                         : v;
                ++p;
            } else {
                // A point with no digits after it gives precision 0, because ReadNumber returns 0
                // when it finds none.
                precision = static_cast<int32_t>(ReadNumber(p));
            }
        }
        LengthMod mod = LengthMod::None;
        const char* modText = "";
        for (const LengthEntry& e : kLengthMods) {
            const size_t n = std::strlen(e.text);
            size_t k = 0;
            while (k < n && ToUnit(p[k]) == static_cast<yWChar>(e.text[k])) ++k;
            if (k == n) {
                mod = e.mod;
                modText = e.text;
                p += n;
                break;
            }
        }
        const yWChar conv = ToUnit(*p);
        const ConvKind kind = KindOf(conv);
        if (kind == ConvKind::None) {
            // Not a conversion of ours: copy it as it stands (up to the terminator).
            const U* end = conv ? p + 1 : p;
            for (const U* q = start; q < end; ++q) out.Put(ToUnit(*q));
            // At the end of the format p must stay on the terminator, or the outer loop would read
            // beyond it. "%5" at the end is copied as "%5", and "%-5y" comes out unchanged, after
            // which scanning resumes behind the "y".
            p = end;
            continue;
        }
        ++p;
        switch (kind) {
        case ConvKind::Char: {
            const yWChar u = static_cast<yWChar>(static_cast<unsigned>(va_arg(ap, int)));
            // The character itself takes one column, so width 4 adds 3 spaces. Precision has no
            // effect here.
            if (!left && width > 1) out.Pad(width - 1);
            out.Put(u);
            if (left && width > 1) out.Pad(width - 1);
            break;
        }
        case ConvKind::Text:
            // Only the h modifier selects a byte text; without it, or with l, the argument is read
            // as 16-bit units. This differs from the byte Format, where the C runtime decides.
            PutText(out, va_arg(ap, const void*), mod == LengthMod::H, precision, width, left);
            break;
        case ConvKind::Count:
            (void)va_arg(ap, void*);  // stores nothing
            break;
        default: {
            // Width 0 is left out because a 0 written here would be read as a flag. Precision 0 is
            // written, since it changes the result: 2.5 with ".0f" has no decimals.
            if (width) s += static_cast<size_t>(std::snprintf(spec + s, sizeof spec - s, "%u", width));
            if (precision >= 0)
                s += static_cast<size_t>(std::snprintf(spec + s, sizeof spec - s, ".%d", precision));
            s += static_cast<size_t>(std::snprintf(spec + s, sizeof spec - s, "%s%c", modText,
                                                   static_cast<char>(conv)));
            PutNumber(out, spec, kind, mod, &ap);
            break;
        }
        }
    }
    va_end(ap);
    buffer[out.len] = 0;
    // A result ends at its first NUL (a %c of 0).
    uint32_t n = 0;
    while (n < out.len && buffer[n]) ++n;
    return n;
}

template <typename U>
bool HasPercent(const U* text) {
    for (; *text; ++text)
        if (ToUnit(*text) == '%') return true;
    return false;
}

}  // namespace

// ---- construction and storage -----------------------------------------------------

yString::yString() = default;

yString::yString(const char* text) {
    // Position 0 with count 0 asks AssignSub for the whole text. A constructor has no return
    // value, so after a failure the string is simply empty.
    AssignSub(text, 0, 0);
}

yString::yString(const yWChar* text) {
    AssignSubW(text, 0, 0);
}

yString::yString(const char16_t* text) {
    AssignSubW(text, 0, 0);
}

yString::yString(const yString& other) {
    Assign(&other);
}

yString::yString(const yString* other) {
    Assign(other);
}

yString::yString(yString&& other) noexcept
    : m_wide(other.m_wide), m_bytes(other.m_bytes), m_capacity(other.m_capacity), m_length(other.m_length) {
    // The source must give up its pointers, or both destructors would delete the same arrays. It
    // is left as a valid empty string that can be assigned again.
    other.m_wide = nullptr;
    other.m_bytes = nullptr;
    other.m_capacity = 0;
    other.m_length = 0;
}

yString::~yString() {
    Free();
}

yString& yString::operator=(const yString& other) {
    Assign(&other);
    return *this;
}

yString& yString::operator=(yString&& other) noexcept {
    if (this != &other) {
        // After Free this object holds null pointers and zero counts, so the swaps hand exactly
        // that empty state to the other string. The self test matters because Free would otherwise
        // destroy the text being moved.
        Free();
        std::swap(m_wide, other.m_wide);
        std::swap(m_bytes, other.m_bytes);
        std::swap(m_capacity, other.m_capacity);
        std::swap(m_length, other.m_length);
    }
    return *this;
}

void yString::Free() {
    delete[] m_bytes;
    delete[] m_wide;
    m_bytes = nullptr;
    m_wide = nullptr;
    m_capacity = 0;
    m_length = 0;
}

bool yString::Reserve(uint32_t n) {
    // Enough room means nothing is touched, and the present text survives. Past this point a
    // successful call ends with an empty string, so a caller must not expect its text to be kept.
    if (n == 0 || m_capacity >= n) return true;
    if (n > kMaxCapacity) {
        yLog("yString:Reserve, %u characters is more than a string can hold!", n);
        return false;
    }
    char* bytes = new (std::nothrow) char[static_cast<size_t>(n) + 1];
    yWChar* wide = new (std::nothrow) yWChar[static_cast<size_t>(n) + 1];
    // Both arrays are obtained before the old ones are released. If either fails, the other is
    // given back and the string still has its old text; the assigning callers then clear it
    // themselves.
    if (!bytes || !wide) {
        delete[] bytes;
        delete[] wide;
        yLog("yString:Reserve, out of memory for %u characters!", n);
        return false;
    }
    Free();
    m_bytes = bytes;
    m_wide = wide;
    m_bytes[0] = 0;
    m_wide[0] = 0;
    m_capacity = n;
    return true;
}

// n is the room to add to the capacity, not the new total as in Reserve. A string with capacity 10
// grown by 5 ends with 15.
bool yString::Grow(uint32_t n) {
    if (n == 0) return true;
    // Subtracting from the limit avoids the overflow that m_capacity + n could have. The capacity
    // never passes kMaxCapacity, so the difference cannot go below zero.
    if (n > kMaxCapacity - m_capacity) {
        yLog("yString:Grow, the capacity would pass %u characters!", kMaxCapacity);
        return false;
    }
    const uint32_t capacity = m_capacity + n;
    char* bytes = new (std::nothrow) char[static_cast<size_t>(capacity) + 1];
    yWChar* wide = new (std::nothrow) yWChar[static_cast<size_t>(capacity) + 1];
    if (!bytes || !wide) {
        delete[] bytes;
        delete[] wide;
        yLog("yString:Grow, out of memory for %u characters!", capacity);
        return false;
    }
    if (m_bytes) {
        std::memcpy(bytes, m_bytes, static_cast<size_t>(m_length) + 1);
        std::memcpy(wide, m_wide, (static_cast<size_t>(m_length) + 1) * sizeof(yWChar));
    } else {
        bytes[0] = 0;
        wide[0] = 0;
    }
    // Free sets the length to 0, so it has to be saved first and put back with the new arrays.
    const uint32_t length = m_length;
    Free();
    m_bytes = bytes;
    m_wide = wide;
    m_capacity = capacity;
    m_length = length;
    return true;
}

// ---- reading ----------------------------------------------------------------------

char yString::GetAt(uint32_t i) const {
    // The length test also covers a string that has no arrays yet: its length is 0, so the null
    // pointer is never read.
    return i < m_length ? m_bytes[i] : 0;
}

yWChar yString::GetAtW(uint32_t i) const {
    return i < m_length ? m_wide[i] : 0;
}

// ---- assignment -------------------------------------------------------------------

template <typename U>
bool yString::AssignUnits(const U* text, uint32_t n) {
    // Reserve frees the old arrays, which would be fatal if text pointed into them. A piece of
    // this string is never longer than its capacity, so that case does not reach Reserve.
    if (n > m_capacity && !Reserve(n)) {
        Clear();
        return false;
    }
    // Front to back: text may lie further on in this string's own byte form.
    for (uint32_t i = 0; i < n; ++i) {
        const yWChar u = ToUnit(text[i]);
        m_wide[i] = u;
        m_bytes[i] = ToByte(u);
    }
    m_bytes[n] = 0;
    m_wide[n] = 0;
    m_length = n;
    return true;
}

bool yString::Assign(const yString* other) {
    if (!other || other->m_length == 0) {
        Clear();
        return true;
    }
    if (other == this) return true;
    const uint32_t n = other->m_length;
    if (n > m_capacity && !Reserve(n)) {
        Clear();
        return false;
    }
    // Copying one element more than the length brings the terminator along, so none has to be
    // written afterwards.
    std::memcpy(m_bytes, other->m_bytes, static_cast<size_t>(n) + 1);
    std::memcpy(m_wide, other->m_wide, (static_cast<size_t>(n) + 1) * sizeof(yWChar));
    m_length = n;
    return true;
}

bool yString::AssignSub(const yString* source, uint32_t pos, uint32_t count) {
    if (!source || source->m_length == 0) {
        Clear();
        return true;
    }
    const uint32_t length = source->m_length;
    // Only the pair 0, 0 means the whole text; a count of 0 at any other position gives an empty
    // string.
    if (pos == 0 && count == 0) count = length;
    if (pos >= length) {
        Clear();
        return true;
    }
    // Comparing with length - pos avoids the overflow of pos + count. In "abcdef" with pos 4 and
    // count 10, count becomes 2 and the result is "ef".
    if (count > length - pos) count = length - pos;
    if (count == 0) {
        Clear();
        return true;
    }
    if (source == this) {
        // A piece of this string: fits in place.
        std::memmove(m_bytes, m_bytes + pos, count);
        std::memmove(m_wide, m_wide + pos, static_cast<size_t>(count) * sizeof(yWChar));
    } else {
        if (count > m_capacity && !Reserve(count)) {
            Clear();
            return false;
        }
        std::memcpy(m_bytes, source->m_bytes + pos, count);
        std::memcpy(m_wide, source->m_wide + pos, static_cast<size_t>(count) * sizeof(yWChar));
    }
    m_bytes[count] = 0;
    m_wide[count] = 0;
    m_length = count;
    return true;
}

// The same position and count rules as AssignSub on a string, for raw text of either width. The
// text is measured to its end even for a short piece, so it must be terminated, and one that is
// too long fails whatever piece was asked for.
template <typename U>
bool yString::AssignSubUnits(const U* text, uint32_t pos, uint32_t count) {
    if (!text || !*text) {
        Clear();
        return true;
    }
    uint32_t length = 0;
    if (!UnitLength(text, length)) {
        yLog("yString:AssignSub, text longer than %u characters!", kMaxCapacity);
        Clear();
        return false;
    }
    if (pos == 0 && count == 0) count = length;
    if (pos >= length) {
        Clear();
        return true;
    }
    if (count > length - pos) count = length - pos;
    if (count == 0) {
        Clear();
        return true;
    }
    return AssignUnits(text + pos, count);
}

bool yString::AssignSub(const char* text, uint32_t pos, uint32_t count) {
    return AssignSubUnits(text, pos, count);
}

bool yString::AssignSubW(const yWChar* text, uint32_t pos, uint32_t count) {
    return AssignSubUnits(text, pos, count);
}

bool yString::AssignSubW(const char16_t* text, uint32_t pos, uint32_t count) {
    return AssignSubUnits(text, pos, count);
}

bool yString::Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const bool ok = FormatV(format, args);
    va_end(args);
    return ok;
}

bool yString::FormatV(const char* format, va_list args) {
    if (!format) {
        Clear();
        return true;
    }
    // Text without a percent sign skips the scratch area, so it may be longer than kScratchSize; a
    // formatted result is cut there.
    if (!HasPercent(format)) return AssignSub(format, 0, 0);
    va_list ap;
    va_copy(ap, args);
    // The result goes to the scratch area first, so an argument may point to this string's own
    // bytes: they stay intact until AssignUnits runs.
    const int n = std::vsnprintf(g_scratchBytes, kScratchSize, format, ap);
    va_end(ap);
    if (n < 0) {
        yLog("yString:Format, the format '%.64s' could not be formatted!", format);
        Clear();
        return false;
    }
    // The result is a text: it ends at its first NUL, at most kScratchSize - 1 bytes.
    const uint32_t length = static_cast<uint32_t>(std::strlen(g_scratchBytes));
    if (length == 0) {
        Clear();
        return true;
    }
    return AssignUnits(g_scratchBytes, length);
}

template <typename U>
bool yString::FormatWUnits(const U* format, va_list args) {
    if (!format) {
        Clear();
        return true;
    }
    if (!HasPercent(format)) return AssignSubUnits(format, 0, 0);
    // Formatted into a buffer of its own, so that an argument may point into the
    // UTF-16 scratch area (a word from GetWordW) or into this string.
    yWChar result[kScratchSize];
    const uint32_t length = FormatWide(result, kScratchSize, format, args);
    if (length == 0) {
        Clear();
        return true;
    }
    return AssignUnits(result, length);
}

bool yString::FormatW(const yWChar* format, ...) {
    va_list args;
    va_start(args, format);
    const bool ok = FormatWUnits(format, args);
    va_end(args);
    return ok;
}

bool yString::FormatW(const char16_t* format, ...) {
    va_list args;
    va_start(args, format);
    const bool ok = FormatWUnits(format, args);
    va_end(args);
    return ok;
}

bool yString::FormatWV(const yWChar* format, va_list args) {
    return FormatWUnits(format, args);
}

void yString::Clear() {
    m_length = 0;
    // The arrays and the capacity are kept for the next assignment; only Free gives the memory
    // back.
    if (m_bytes) {
        m_bytes[0] = 0;
        m_wide[0] = 0;
    }
}

// ---- appending ----------------------------------------------------------------------

bool yString::AppendUnits(const yWChar* units, uint32_t n) {
    if (n > kMaxCapacity - m_length) {
        yLog("yString:Append, the length would pass %u characters!", kMaxCapacity);
        return false;
    }
    const uint32_t length = m_length + n;
    // Grow adds only what is missing, so a series of appends may reallocate each time. If it
    // fails, the old text is still complete.
    if (m_capacity < length && !Grow(length - m_capacity)) return false;
    for (uint32_t i = 0; i < n; ++i) {
        m_wide[m_length + i] = units[i];
        m_bytes[m_length + i] = ToByte(units[i]);
    }
    m_length = length;
    m_wide[length] = 0;
    m_bytes[length] = 0;
    return true;
}

// Unlike FormatWUnits, a format without a percent sign also passes through FormatWide, so one call
// appends at most kScratchSize - 1 units. A null or empty format succeeds and changes nothing.
template <typename U>
bool yString::AppendFormatWUnits(const U* format, va_list args) {
    if (!format || !*format) return true;
    yWChar result[kScratchSize];
    const uint32_t k = FormatWide(result, kScratchSize, format, args);
    if (k == 0) return true;
    return AppendUnits(result, k);
}

bool yString::AppendFormatW(const yWChar* format, ...) {
    va_list args;
    va_start(args, format);
    const bool ok = AppendFormatWUnits(format, args);
    va_end(args);
    return ok;
}

bool yString::AppendFormatW(const char16_t* format, ...) {
    va_list args;
    va_start(args, format);
    const bool ok = AppendFormatWUnits(format, args);
    va_end(args);
    return ok;
}

bool yString::AppendFormatWV(const yWChar* format, va_list args) {
    return AppendFormatWUnits(format, args);
}

bool yString::AppendW(yWChar c) {
    // A 0 unit would end the text early while the length counted it, so it is ignored and reported
    // as success.
    if (c == 0) return true;
    return AppendUnits(&c, 1);
}

// ---- comparison -------------------------------------------------------------------

bool yString::StartsWith(const char* text) const {
    // An empty string matches nothing, not even an empty text, and the comparisons below share
    // this rule. A non-empty string does start and end with "".
    if (m_length == 0 || !text) return false;
    for (uint32_t i = 0;; ++i) {
        if (text[i] == 0) return true;
        if (i >= m_length || text[i] != m_bytes[i]) return false;
    }
}

bool yString::EndsWith(const char* text) const {
    if (m_length == 0 || !text) return false;
    const size_t n = std::strlen(text);
    if (n > m_length) return false;
    return std::memcmp(m_bytes + (m_length - n), text, n) == 0;
}

bool yString::EndsWithNoCase(const char* text) const {
    if (m_length == 0 || !text) return false;
    const size_t n = std::strlen(text);
    if (n > m_length) return false;
    return EqualFolded(m_bytes + (m_length - n), text, static_cast<uint32_t>(n));
}

bool yString::Equals(const char* text) const {
    if (m_length == 0 || !text) return false;
    return std::strlen(text) == m_length && std::memcmp(m_bytes, text, m_length) == 0;
}

bool yString::EqualsNoCase(const char* text) const {
    if (m_length == 0 || !text) return false;
    return std::strlen(text) == m_length && EqualFolded(m_bytes, text, m_length);
}

bool yString::EqualsNoCase(const yString& other) const {
    // Two empty strings do not count as equal, so a caller that wants that must test the lengths
    // itself.
    if (m_length == 0 || other.m_length != m_length) return false;
    return EqualFolded(m_bytes, other.m_bytes, m_length);
}

bool yString::EqualsW(const yString& other) const {
    if (m_length == 0 || other.m_length != m_length) return false;
    // Comparing the wide form tells apart units above 255, which all look like "?" in the byte
    // form.
    return std::memcmp(m_wide, other.m_wide, static_cast<size_t>(m_length) * sizeof(yWChar)) == 0;
}

bool yString::Contains(char c) const {
    return Find(c) >= 0;
}

// ---- search -----------------------------------------------------------------------

int32_t yString::Find(char c) const {
    // The result is an index that is valid in both forms. The search sees bytes, so looking for
    // "?" also finds units above 255.
    for (uint32_t i = 0; i < m_length; ++i)
        if (m_bytes[i] == c) return static_cast<int32_t>(i);
    return -1;
}

int32_t yString::FindOneOf(const char* set) const {
    if (!set || !*set) return -1;
    const ByteSet in(set);
    for (uint32_t i = 0; i < m_length; ++i)
        if (in(m_bytes[i])) return static_cast<int32_t>(i);
    return -1;
}

int32_t yString::FindNotFrom(char c, uint32_t from) const {
    // A start at or beyond the length gives -1 without reading anything.
    for (uint32_t i = from; i < m_length; ++i)
        if (m_bytes[i] != c) return static_cast<int32_t>(i);
    return -1;
}

int32_t yString::FindLastNot(char c) const {
    for (uint32_t i = m_length; i > 0; --i)
        if (m_bytes[i - 1] != c) return static_cast<int32_t>(i - 1);
    return -1;
}

// ---- editing ------------------------------------------------------------------------

void yString::RemoveRange(uint32_t pos, uint32_t n) {
    // This return also protects a string without arrays, whose pointers must not be given to
    // memmove. Otherwise pos + n may not exceed the length, or the subtraction below wraps; both
    // callers keep to that.
    if (n == 0) return;
    const size_t rest = static_cast<size_t>(m_length - pos - n) + 1;  // with the terminator
    std::memmove(m_bytes + pos, m_bytes + pos + n, rest);
    std::memmove(m_wide + pos, m_wide + pos + n, rest * sizeof(yWChar));
    m_length -= n;
}

void yString::TrimLeft() {
    uint32_t n = 0;
    while (n < m_length && m_bytes[n] == ' ') ++n;
    RemoveRange(0, n);
}

void yString::TrimRight() {
    // A string of spaces only gives -1 + 1 = 0, so all of it is dropped. For "ab" and two spaces
    // the last other character is at 1, and 4 - 2 = 2 characters go.
    DropLast(m_length - static_cast<uint32_t>(FindLastNot(' ') + 1));
}

void yString::DropFirst(uint32_t n) {
    RemoveRange(0, n < m_length ? n : m_length);
}

void yString::DropLast(uint32_t n) {
    if (n == 0 || m_length == 0) return;
    m_length = n < m_length ? m_length - n : 0;
    m_bytes[m_length] = 0;
    m_wide[m_length] = 0;
}

void yString::RemoveChar(char c) {
    uint32_t j = 0;
    for (uint32_t i = 0; i < m_length; ++i) {
        if (m_bytes[i] == c) continue;
        // The write index never passes the read index, so compacting in place overwrites only
        // characters already examined. Both forms move in step to keep the indexes matched.
        m_bytes[j] = m_bytes[i];
        m_wide[j] = m_wide[i];
        ++j;
    }
    if (j == m_length) return;
    m_length = j;
    m_bytes[j] = 0;
    m_wide[j] = 0;
}

void yString::RemoveChars(const char* set) {
    if (!set || !*set) return;
    const ByteSet in(set);
    uint32_t j = 0;
    for (uint32_t i = 0; i < m_length; ++i) {
        if (in(m_bytes[i])) continue;
        m_bytes[j] = m_bytes[i];
        m_wide[j] = m_wide[i];
        ++j;
    }
    if (j == m_length) return;
    m_length = j;
    m_bytes[j] = 0;
    m_wide[j] = 0;
}

// ---- analysis -----------------------------------------------------------------------

uint32_t yString::WordCount() const {
    uint32_t words = 0;
    // A word is counted where it starts, at a non-space that is first or follows a space, so runs
    // of spaces add nothing. Tabs count as part of a word.
    for (uint32_t i = 0; i < m_length; ++i)
        if (m_bytes[i] != ' ' && (i == 0 || m_bytes[i - 1] == ' ')) ++words;
    return words;
}

const yWChar* yString::GetWordW(uint32_t n) const {
    if (m_length == 0) return nullptr;
    // Number 0 returns the whole text, pointing into the string itself and not the scratch area,
    // so it is valid only until the string changes.
    if (n == 0) return m_wide;
    // Count words as they start, the first word being word 1. When word n + 1 starts,
    // word n is the result; running off the end leaves the last word that started.
    uint32_t started = 0;           // words started so far
    uint32_t wordStart = m_length;  // start of the last word that started; none yet
    for (uint32_t i = 0; i < m_length; ++i) {
        if (m_wide[i] == kSpace || (i > 0 && m_wide[i - 1] != kSpace)) continue;
        // In "ab cd ef" with n = 2, the starts at 0 and 3 raise the count to 2, and the start at 6
        // ends the loop with wordStart at 3, giving "cd". With n = 9 the result is "ef". A text of
        // spaces only gives an empty word.
        if (started == n) break;  // word n + 1 starts here: word n is complete
        wordStart = i;
        ++started;
    }
    uint32_t k = 0;
    for (uint32_t i = wordStart; i < m_length && m_wide[i] != kSpace && k + 1 < kScratchSize; ++i)
        g_scratchWide[k++] = m_wide[i];
    g_scratchWide[k] = 0;
    return g_scratchWide;
}

int32_t yString::GetIntField(uint16_t n) const {
    if (m_length == 0) return 0;
    uint32_t p = 0;
    // Everything before the first digit or sign is skipped, commas included, so field 0 is the one
    // holding the first number. In "abc,5" field 0 is 5.
    while (p < m_length && !((m_bytes[p] >= '0' && m_bytes[p] <= '9') || m_bytes[p] == '+' || m_bytes[p] == '-'))
        ++p;
    if (p >= m_length) return 0;
    for (uint16_t k = 0; k < n; ++k) {
        while (p < m_length && m_bytes[p] != ',') ++p;
        if (p >= m_length) return 0;
        ++p;  // past the comma
    }
    uint32_t k = 0;
    // The field ends at a decimal point or comma, so fractions are cut off, not rounded. In "M:
    // 12,-7.5,3" field 1 copies "-7" and returns -7. A field without a number gives 0, the same as
    // a missing one.
    while (p < m_length && m_bytes[p] != '.' && m_bytes[p] != ',' && k + 1 < kScratchSize)
        g_scratchBytes[k++] = m_bytes[p++];
    g_scratchBytes[k] = 0;
    // As atol, but a value beyond the 32-bit range is clamped rather than undefined.
    const long v = std::strtol(g_scratchBytes, nullptr, 10);
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}

bool yString::GetFileName(yString& out) const {
    // out is cleared before the name is read, so when it is this same string the name has to be
    // built in a temporary first.
    if (&out == this) {
        yString name;
        const bool found = GetFileName(name);
        out.Assign(name);
        return found;
    }
    out.Clear();
    if (m_length == 0) return false;
    const uint32_t start = FileNameStart();
    out.AssignSub(this, start, m_length - start);
    const char last = m_bytes[m_length - 1];
    // The start search skips a separator in the last position, so it is still at the end of the
    // copied name and is removed here. From "C:\dir\" the piece is "dir\" and the result "dir".
    if (last == '\\' || last == '/') out.RemoveChars("\\/");
    return out.Length() > 0;
}

uint32_t yString::FileNameStart() const {
    // Backwards from the last character; a separator in the last position only marks
    // the name as ending with one, the first one before it ends the scan.
    for (uint32_t i = m_length; i > 1; --i) {
        // Looking at i - 2 starts the test one before the last character, and i - 1 is then the
        // position after the separator. In "C:\dir\a.txt", 12 long, the separator at 6 is met with
        // i = 8 and the result is 7.
        const char c = m_bytes[i - 2];
        if (c == '\\' || c == '/') return i - 1;
    }
    return 0;
}
