#include "config/yConfigFile.h"

#include <cstdlib>
#include <new>
#include <vector>

#include "core/yLog.h"
#include "resources/yFile.h"

namespace {

constexpr uint8_t kCR = 13;
constexpr uint8_t kLF = 10;
constexpr uint8_t kBom0 = 255;  // UTF-16 little-endian byte-order mark, first byte
constexpr uint8_t kBom1 = 254;  // second byte
constexpr size_t kMinSize = 4;  // files of fewer bytes are not parsed

// Characters below 32 other than the line ends read as spaces.
template <typename T> T Printable(T c) { return c < 32 ? T(' ') : c; }

// UTF-16 little-endian unit i of data.
inline yWChar Unit(const uint8_t* data, size_t i) {
    return static_cast<yWChar>(data[2 * i] | (data[2 * i + 1] << 8));
}

}  // namespace

yConfigFile::yConfigFile()
    : m_line(new (std::nothrow) char[kLineMax + 1]),
      m_lineW(new (std::nothrow) yWChar[kLineMax + 1]) {
    if (!m_line || !m_lineW) yLog("yConfigFile:yConfigFile, no memory for the line buffers!");
}

yConfigFile::~yConfigFile() = default;

bool yConfigFile::Load(const char* path, int flags) {
    Clear();
    yFile file;
    if (!file.Open(path, flags | YF_READ)) {
        yLog("yConfigFile:Load, cannot open %s!", path ? path : "(null)");
        return false;
    }
    uint32_t size = 0;
    const uint8_t* data = file.ReadAll(size, true);
    Parse(data, size);
    file.Close();
    return true;
}

bool yConfigFile::Parse(const void* data, size_t size) {
    if (!data || size < kMinSize) return false;
    if (!m_line || !m_lineW) {
        yLog("yConfigFile:Parse, no line buffers!");
        return false;
    }
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    if (bytes[0] == kBom0 && bytes[1] == kBom1) {
        ParseLines(bytes + 2, (size - 2) / 2, true);  // an odd last byte is ignored
    } else {
        ParseLines(bytes, size, false);
    }
    return true;
}

size_t yConfigFile::ReadLine8(const uint8_t* data, size_t size, size_t pos) {
    if (pos >= size) return 0;
    size_t i = pos;
    uint32_t n = 0;
    while (i < size) {
        const uint8_t c = data[i++];
        if (c == kLF) break;
        if (c == kCR) {
            if (i < size && data[i] == kLF) ++i;  // CR LF is one line end
            break;
        }
        if (n < kLineMax) m_line[n++] = static_cast<char>(Printable(c));
    }
    m_line[n] = 0;
    m_scratch.AssignSub(m_line.get(), 0, 0);
    return i - pos;
}

size_t yConfigFile::ReadLine16(const uint8_t* data, size_t units, size_t pos) {
    if (pos >= units) return 0;
    size_t i = pos;
    uint32_t n = 0;
    while (i < units) {
        const yWChar c = Unit(data, i++);
        if (c == kLF) break;
        if (c == kCR) {
            if (i < units && Unit(data, i) == kLF) ++i;  // CR LF is one line end
            break;
        }
        if (n < kLineMax) m_lineW[n++] = Printable(c);
    }
    m_lineW[n] = 0;
    m_scratch.AssignSubW(m_lineW.get(), 0, 0);
    return i - pos;
}

void yConfigFile::ParseLines(const uint8_t* data, size_t count, bool wide) {
    // The open blocks, innermost last, each with the entry added to it most recently
    // (the one a following "{" line turns into a block). An explicit stack rather than
    // recursion: the depth of nesting is up to the file.
    struct Level {
        yConfigSection* section;  // block being filled
        yConfigEntry* last;       // its most recent entry, or null
    };
    std::vector<Level> open;
    const uint32_t rootCount = entries.Count();
    open.push_back({this, rootCount ? static_cast<yConfigEntry*>(entries.GetAtIndex(rootCount - 1))
                                    : nullptr});

    size_t pos = 0;
    for (;;) {
        const size_t used = wide ? ReadLine16(data, count, pos) : ReadLine8(data, count, pos);
        if (used == 0) break;
        pos += used;

        m_scratch.TrimLeft();
        m_scratch.TrimRight();
        if (m_scratch.Length() == 0) continue;
        const char first = m_scratch.GetAt(0);
        if (first == ';') continue;

        if (first == '}') {
            if (open.size() == 1) break;  // a "}" at the top level ends the parse
            open.pop_back();
            continue;
        }

        if (first == '{') {
            yConfigEntry* owner = open.back().last;
            if (!owner) continue;
            std::unique_ptr<yConfigSection> block(new (std::nothrow) yConfigSection);
            if (!block) {
                yLog("yConfigFile:Parse, no memory for a section!");
                continue;
            }
            block->name.Assign(owner->line);
            owner->key.Assign(owner->line);
            owner->kind = YCE_SECTION;
            // A second "{" after the same entry gives it a fresh block; the old one is freed.
            owner->section = std::move(block);
            open.push_back({owner->section.get(), nullptr});
            continue;
        }

        yConfigEntry* entry = MakeEntry();
        if (!entry) continue;
        if (!open.back().section->entries.Append(entry)) {
            yLog("yConfigFile:Parse, no memory for an entry!");
            delete entry;
            continue;
        }
        open.back().last = entry;
    }
}

yConfigEntry* yConfigFile::MakeEntry() {
    yConfigEntry* entry = new (std::nothrow) yConfigEntry;
    if (!entry) {
        yLog("yConfigFile:Parse, no memory for an entry!");
        return nullptr;
    }
    const yString& line = m_scratch;  // trimmed: first and last characters are no spaces
    entry->line.Assign(line);

    const int32_t equals = line.Find('=');
    if (equals < 0) {
        entry->kind = YCE_NO_VALUE;
        return entry;
    }
    // AssignSub reads a count of 0 at position 0 as "everything": a line starting with
    // "=" has an empty key.
    if (equals > 0) {
        entry->key.AssignSub(line, 0, static_cast<uint32_t>(equals));
        entry->key.TrimRight();
    }

    const int32_t start = line.FindNotFrom(' ', static_cast<uint32_t>(equals) + 1);
    if (start < 0) {
        entry->kind = YCE_EMPTY;
        return entry;
    }
    const uint32_t from = static_cast<uint32_t>(start);
    const uint32_t length = line.Length() - from;

    if (line.GetAt(from) == '"' && line.GetAt(line.Length() - 1) == '"') {
        entry->kind = YCE_STRING;  // no escapes; a lone quote gives an empty string
        if (length > 2) entry->value.AssignSub(line, from + 1, length - 2);
        return entry;
    }

    entry->value.AssignSub(line, from, length);
    if (entry->value.EqualsNoCase("true")) {
        entry->kind = YCE_BOOL;
        entry->number = 1.0;
    } else if (entry->value.EqualsNoCase("false")) {
        entry->kind = YCE_BOOL;
        entry->number = 0.0;
    } else {
        entry->kind = YCE_NUMBER;
        entry->number = std::atof(entry->value.CStr());
    }
    return entry;
}

yConfigEntry* yConfigFile::FindEntry(yConfigSection* section, const char* key) {
    if (!key) return nullptr;
    yConfigSection* s = section ? section : this;
    for (void* p = s->entries.First(); p; p = s->entries.Next()) {
        yConfigEntry* entry = static_cast<yConfigEntry*>(p);
        if (entry->key.EqualsNoCase(key)) return entry;
    }
    return nullptr;
}

yConfigSection* yConfigFile::FindSection(const char* name, yConfigSection* parent) {
    if (!name || !name[0]) return nullptr;
    yConfigSection* s = parent ? parent : this;
    for (void* p = s->entries.First(); p; p = s->entries.Next()) {
        yConfigEntry* entry = static_cast<yConfigEntry*>(p);
        if (entry->kind == YCE_SECTION && entry->section && entry->key.EqualsNoCase(name)) {
            return entry->section.get();
        }
    }
    return nullptr;
}

bool yConfigFile::HasKey(yConfigSection* section, const char* key) {
    return FindEntry(section, key) != nullptr;
}

const yString* yConfigFile::GetValue(yConfigSection* section, const char* key) {
    const yConfigEntry* entry = FindEntry(section, key);
    return entry ? &entry->value : nullptr;
}

bool yConfigFile::GetBool(yConfigSection* section, const char* key) {
    const yConfigEntry* entry = FindEntry(section, key);
    return entry && entry->number == 1.0;
}

int32_t yConfigFile::GetInt(yConfigSection* section, const char* key) {
    const yConfigEntry* entry = FindEntry(section, key);
    if (!entry) return 0;
    const double n = entry->number;
    // atof gives any double ("1e300", "inf", "nan"); converting one outside the int
    // range is undefined, so the result is clamped.
    if (n != n) return 0;
    if (n >= 2147483647.0) return INT32_MAX;
    if (n <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(n);
}
