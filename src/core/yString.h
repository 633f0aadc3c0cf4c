#pragma once

#include <cstdarg>
#include <cstdint>

// One UTF-16 code unit. The same type as SDL's Uint16, so WStr() goes straight to
// SDL_ttf's UTF-16 calls. Surrogate pairs get no special treatment anywhere.
using yWChar = uint16_t;

#if defined(__GNUC__)
#define Y_PRINTF_MEMBER(fmt, args) __attribute__((format(printf, fmt, args)))
#else
#define Y_PRINTF_MEMBER(fmt, args)
#endif

// The one text type of the system.
//
// Every string holds its text twice, kept in step character by character:
//  - the byte form: one byte per character, the byte's value is the character's code
//    (0-255); a code unit above 255 stands there as "?" (63). Used for file names,
//    settings and the C runtime;
//  - the UTF-16 form: one 16-bit code unit per character. Text that enters as bytes
//    gives each byte b the code unit b (no sign extension). Used for text rendering.
// Both forms have Length() characters and a terminator at index Length().
//
// Storage is sized exactly to what is asked for and never shrinks: Clear() and shorter
// assignments reuse it, only the destructor frees it. A new string has no storage;
// CStr() and WStr() are null then, and callers test for that.
//
// Formatting and a few analysis operations share two process-wide scratch areas of
// kScratchSize bytes / code units. Strings are therefore for the main thread only:
// no two string operations may run at the same time. Text that passes through a
// scratch area (a formatted result, a word from GetWordW, the number text of
// GetIntField) is cut after kScratchSize - 1 characters; nothing is written beyond
// the areas. Trimming and dropping work in place and are not cut.
//
// Failures are results: operations that need memory return false when it cannot be
// had (and log why); out-of-range positions give 0, -1 or an empty result and never
// read outside the text.
//
// Comparisons: every comparison is false when this string is empty or the argument is
// null, so an empty string equals nothing, not even another empty string.
//
// Case folding (EqualsNoCase, EndsWithNoCase) folds "a"-"z" to "A"-"Z" and the code
// page 437 umlauts 132 -> 142 (ä), 148 -> 153 (ö), 129 -> 154 (ü); every other byte,
// the Latin-1 letters 192-255 among them, is compared exactly.
//
// Wide formatting (FormatW, AppendFormatW) uses a formatter of this class, because the
// C runtime of this platform has no 16-bit printf. It understands the printf
// conversion syntax "%[flags][width][.precision][length]conversion" with the flags
// "-+ #0", widths and precisions given as numbers or "*", the length modifiers
// hh h l ll j z t L, and these conversions:
//   %d %i %u %o %x %X   integers (as in printf, by the length modifier)
//   %f %F %e %E %g %G %a %A   floating point
//   %p                  pointer
//   %c %lc              one code unit (the int argument's low 16 bits)
//   %s %ls              a wide text (const yWChar* or const char16_t*)
//   %hs                 a byte text (const char*), each byte b becoming code unit b
//   %%                  a "%"
// A null text argument prints "(null)". %n takes its pointer argument and stores
// nothing. Anything else takes no argument and is copied into the result as it stands.
// Numbers come out as ASCII digits. Widths and precisions above kScratchSize count as
// kScratchSize. A formatted result, byte or wide, ends at its first NUL character.
class yString {
public:
    // Characters a scratch area holds, terminator included.
    static constexpr uint32_t kScratchSize = 2000;
    // Largest capacity a string can have; larger requests fail.
    static constexpr uint32_t kMaxCapacity = 0x7FFFFFFEu;

    // ---- construction and storage -------------------------------------------------

    // Empty, no storage.
    yString();
    // Null or "" gives an empty string without storage; otherwise the text, with the
    // UTF-16 form made from the bytes.
    yString(const char* text);
    // As above from a wide text; the byte form is made from the code units.
    yString(const yWChar* text);
    yString(const char16_t* text);
    // Copies both forms exactly (as Assign). An empty source gives no storage.
    yString(const yString& other);
    // A null pointer gives an empty string.
    explicit yString(const yString* other);
    // Takes the other's storage; the other is left without storage.
    yString(yString&& other) noexcept;
    // Frees both forms; the string is left without storage and may be assigned again.
    ~yString();

    // Copy assignment, the same as Assign(&other): keeps this string's storage when it
    // is large enough.
    yString& operator=(const yString& other);
    // Takes the other's storage (this string's own is freed).
    yString& operator=(yString&& other) noexcept;
    // The same as Assign(text): keeps this string's storage when it is large enough.
    yString& operator=(const char* text) { Assign(text); return *this; }
    yString& operator=(const yWChar* text) { Assign(text); return *this; }
    yString& operator=(const char16_t* text) { AssignSubW(text, 0, 0); return *this; }

    // n is 0 or the capacity is already at least n: nothing. Otherwise both forms are
    // replaced by new storage of exactly n characters holding "" (the old text is
    // lost). Meant only ahead of an operation that overwrites the whole text.
    // Returns false when the storage cannot be had; the string is then unchanged.
    bool Reserve(uint32_t n);
    // n = 0: nothing. Otherwise the capacity grows by n and the text is kept.
    // Returns false (string unchanged) when the storage cannot be had or the capacity
    // would pass kMaxCapacity.
    bool Grow(uint32_t n);

    // ---- reading --------------------------------------------------------------------

    // The byte form; null while the string has no storage.
    const char* CStr() const { return m_bytes; }
    // The UTF-16 form; null while the string has no storage.
    const yWChar* WStr() const { return m_wide; }
    // Number of characters.
    uint32_t Length() const { return m_length; }
    // Characters that fit without the terminator; 0 while there is no storage.
    uint32_t Capacity() const { return m_capacity; }
    // Byte i; 0 when i >= Length().
    char GetAt(uint32_t i) const;
    // Code unit i; 0 when i >= Length().
    yWChar GetAtW(uint32_t i) const;

    // ---- assignment -----------------------------------------------------------------
    // Each sets the length and both forms. Text longer than the capacity first calls
    // Reserve with its exact length. The results are false only when storage could not
    // be had; the string is then empty.

    // Other null or empty: Clear. Otherwise both forms are copied exactly, so code
    // units above 255 survive in the UTF-16 form.
    bool Assign(const yString* other);
    bool Assign(const yString& other) { return Assign(&other); }
    // The whole text, as AssignSub(text, 0, 0) / AssignSubW(text, 0, 0).
    bool Assign(const char* text) { return AssignSub(text, 0, 0); }
    bool Assign(const yWChar* text) { return AssignSubW(text, 0, 0); }

    // A piece of the source. Source null or empty: Clear. pos = 0 and count = 0 mean
    // the whole source. pos >= source length: Clear. count is cut to source length -
    // pos, and a count of 0 then gives Clear.
    bool AssignSub(const yString* source, uint32_t pos = 0, uint32_t count = 0);
    bool AssignSub(const yString& source, uint32_t pos = 0, uint32_t count = 0) {
        return AssignSub(&source, pos, count);
    }
    // The same rules over a byte text; the UTF-16 form is made from the bytes.
    bool AssignSub(const char* text, uint32_t pos = 0, uint32_t count = 0);
    // The same rules over a wide text; the byte form is made from the code units.
    bool AssignSubW(const yWChar* text, uint32_t pos = 0, uint32_t count = 0);
    bool AssignSubW(const char16_t* text, uint32_t pos = 0, uint32_t count = 0);

    // Format null: Clear. A format without "%" is taken as the text itself. Otherwise
    // printf-style formatting through the byte scratch area (cut after
    // kScratchSize - 1 bytes); an empty result gives Clear. The arguments may point
    // into this string's own forms.
    bool Format(const char* format, ...) Y_PRINTF_MEMBER(2, 3);
    bool FormatV(const char* format, va_list args);
    // The same in UTF-16 with the wide formatter described above; the byte form is made
    // from the code units. The arguments may point into this string's own forms and
    // into the UTF-16 scratch area (a word from GetWordW).
    bool FormatW(const yWChar* format, ...);
    bool FormatW(const char16_t* format, ...);
    bool FormatWV(const yWChar* format, va_list args);

    // Length 0; where there is storage both forms become "" and the storage stays.
    void Clear();

    // ---- appending ------------------------------------------------------------------

    // Format null or "": no change. Otherwise formats (as FormatW, cut after
    // kScratchSize - 1 code units) and appends the result, growing the capacity to
    // exactly the new length when needed. False (string unchanged) when the storage
    // cannot be had.
    bool AppendFormatW(const yWChar* format, ...);
    bool AppendFormatW(const char16_t* format, ...);
    bool AppendFormatWV(const yWChar* format, va_list args);
    // c = 0: no change. Appends c to the UTF-16 form and its byte (or "?") to the byte
    // form, growing by one character when full. False (unchanged) without memory.
    bool AppendW(yWChar c);

    // ---- comparison (false when this string is empty or the argument null) ----------

    // text is a prefix ("" is a prefix of every non-empty string).
    bool StartsWith(const char* text) const;
    // text is a suffix, byte for byte ("" is one; a longer text is not).
    bool EndsWith(const char* text) const;
    // text is a suffix after case folding.
    bool EndsWithNoCase(const char* text) const;
    // The byte form equals text exactly.
    bool Equals(const char* text) const;
    // The byte form equals text after case folding.
    bool EqualsNoCase(const char* text) const;
    // Same length, byte forms equal after case folding.
    bool EqualsNoCase(const yString& other) const;
    // Same length, UTF-16 forms equal code unit by code unit.
    bool EqualsW(const yString& other) const;
    // Byte c occurs in the byte form (the terminator does not count).
    bool Contains(char c) const;

    // ---- search on the byte form (-1 when nothing is found) -------------------------

    // First index of c.
    int32_t Find(char c) const;
    // First index whose character occurs in set; -1 also for a null or empty set.
    int32_t FindOneOf(const char* set) const;
    // First index >= from whose character is not c; -1 when from >= Length().
    int32_t FindNotFrom(char c, uint32_t from) const;
    // Last index whose character is not c.
    int32_t FindLastNot(char c) const;

    // ---- editing (both forms at the same positions) ---------------------------------

    // Removes leading / trailing spaces (only character 32 is a space).
    void TrimLeft();
    void TrimRight();
    // Removes the first / last n characters; n >= Length() leaves an empty string
    // (its storage kept).
    void DropFirst(uint32_t n);
    void DropLast(uint32_t n);
    // Removes every occurrence of byte c.
    void RemoveChar(char c);
    // Removes every character that occurs in set; a null or empty set changes nothing.
    void RemoveChars(const char* set);

    // ---- analysis -------------------------------------------------------------------

    // Number of maximal runs of non-space characters (only character 32 separates).
    uint32_t WordCount() const;
    // Word n of the UTF-16 form (the first word is word 1, character 32 separates).
    // Empty string: null. n = 0: the string's own UTF-16 form, the whole text.
    // Otherwise word n copied into the UTF-16 scratch area; an n beyond the last word
    // gives the last word, a text of spaces only gives "". Treat the scratch pointer
    // as valid only until the next FormatW, AppendFormatW, TrimLeft, DropFirst or
    // GetWordW on any string.
    const yWChar* GetWordW(uint32_t n) const;
    // A number from the byte form: from the first digit, "+" or "-", skip past n commas
    // and convert what follows up to the next ".", "," or the end, as atol does
    // (results beyond the 32-bit range are clamped). 0 when the string is empty, has no
    // such character or has fewer than n commas after it. "640,480" gives 640 for
    // n = 0 and 480 for n = 1, "ButtonCam07" 7, "2.5" 2.
    int32_t GetIntField(uint16_t n) const;
    // The last path component ("\" and "/" separate alike) into out; a trailing
    // separator is ignored ("data/gfx/" gives "gfx"). Returns whether out is non-empty.
    // out may be this string.
    bool GetFileName(yString& out) const;
    // Where GetFileName's name starts: just past the last "\" or "/" that is not the
    // last character, 0 when there is none (also for an empty string).
    uint32_t FileNameStart() const;

private:
    // Common body of the assignments: n > 0 characters from a byte or a wide text.
    template <typename U> bool AssignUnits(const U* text, uint32_t n);
    template <typename U> bool AssignSubUnits(const U* text, uint32_t pos, uint32_t count);
    template <typename U> bool FormatWUnits(const U* format, va_list args);
    template <typename U> bool AppendFormatWUnits(const U* format, va_list args);
    // Appends n code units (n > 0), growing when needed.
    bool AppendUnits(const yWChar* units, uint32_t n);
    // Removes n characters at pos (pos + n <= length), moving the rest down.
    void RemoveRange(uint32_t pos, uint32_t n);
    // Frees both forms; no storage afterwards.
    void Free();

    yWChar* m_wide = nullptr;   // UTF-16 form, NUL-terminated; null without storage
    char* m_bytes = nullptr;    // byte form, NUL-terminated; null without storage
    uint32_t m_capacity = 0;    // characters that fit without the terminator; 0 without storage
    uint32_t m_length = 0;      // number of characters
};
