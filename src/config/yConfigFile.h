#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "config/yConfigSection.h"
#include "core/yString.h"

// Reader of the settings text format, used for "data\settings.txt" and
// "data\version.txt".
//
// Format: lines of "key = value", grouped into named blocks written as the name alone
// on a line, "{" on the next, the block's lines, and "}". A line ends at CR LF, at a
// lone LF or at a lone CR, so that files saved on any system read alike; every other
// character below 32 (tab among them) reads as a space.
// A line starting with ";" is a comment. The file is 8-bit text, or UTF-16
// little-endian when it starts with the byte-order mark 255 254.
//
// The file object is itself the root section and owns the whole tree. Values are
// classified while reading (YCE_ kinds); lookups compare names with case folding and
// return the first match in file order. Lines longer than kLineMax characters are cut
// at that length (the rest of the line is skipped).
//
// Callers test HasKey before reading a value, so that a missing key leaves their default.
// Main thread only (strings share scratch areas).
class yConfigFile : public yConfigSection {
public:
    // Characters a line keeps; longer lines are cut.
    static constexpr uint32_t kLineMax = 999;

    // Empty root; allocates the line buffers.
    yConfigFile();
    ~yConfigFile();

    // Frees the previous tree, opens path through yFile with flags + YF_READ, reads and
    // parses it. False only when the file cannot be opened; a file with nothing usable
    // in it (empty, 3 bytes or fewer) still gives true.
    bool Load(const char* path, int flags);

    // Parses size bytes into the root (appending to what is there). size <= 3 or no
    // data: false, nothing parsed. Otherwise true. Takes any bytes.
    bool Parse(const void* data, size_t size);

    // The block of the first YCE_SECTION entry of parent (null: the root) whose key
    // equals name, case-folded. Only that one level is searched. Null or empty name: null.
    yConfigSection* FindSection(const char* name, yConfigSection* parent);
    // An entry of section (null: the root) whose key equals key, case-folded, exists.
    // Entries of every kind count, sections included.
    bool HasKey(yConfigSection* section, const char* key);
    // The value of the first such entry, or null; valid while the tree lives.
    const yString* GetValue(yConfigSection* section, const char* key);
    // True when the first such entry exists and its number is exactly 1.0.
    bool GetBool(yConfigSection* section, const char* key);
    // The first such entry's number truncated toward zero (clamped to the 32-bit range,
    // NaN giving 0); 0 when there is no such entry.
    int32_t GetInt(yConfigSection* section, const char* key);

private:
    // One line of the source: its characters (each below 32 made a space) go into the
    // line buffer, cut after kLineMax, and become m_scratch. Returns the source units
    // consumed, the line end (CR LF, LF or CR) included; 0 at the end of the data.
    size_t ReadLine8(const uint8_t* data, size_t size, size_t pos);
    size_t ReadLine16(const uint8_t* data, size_t units, size_t pos);
    // Parses every line of the source into the root; wide: UTF-16 units after the mark.
    void ParseLines(const uint8_t* data, size_t count, bool wide);
    // Classifies the trimmed line in m_scratch into a new entry.
    yConfigEntry* MakeEntry();
    // The first entry of section (null: the root) whose key equals key.
    yConfigEntry* FindEntry(yConfigSection* section, const char* key);

    std::unique_ptr<char[]> m_line;      // 8-bit line buffer, kLineMax + 1 bytes
    std::unique_ptr<yWChar[]> m_lineW;   // UTF-16 line buffer, kLineMax + 1 units
    yString m_scratch;                   // the current line
};
