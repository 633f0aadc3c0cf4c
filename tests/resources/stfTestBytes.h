#pragma once

#include <cstdint>
#include <string>

// Hand-made STF bytes for fixtures that the writer cannot produce (bad markers,
// unknown types, counts and sizes that lie). Records are appended in order.
class RawDir {
public:
    // A directory record head with its entry count.
    RawDir& Dir(const std::string& name, uint32_t count) {
        Head(name, 1);
        U32(count);
        return *this;
    }
    // A file record; the offset is written only for a size above 0.
    RawDir& File(const std::string& name, uint32_t size, uint32_t offset = 0) {
        Head(name, 0);
        U32(size);
        if (size > 0) U32(offset);
        return *this;
    }
    // A record head with any type byte.
    RawDir& Head(const std::string& name, uint8_t type) {
        bytes += static_cast<char>(255);
        U16(static_cast<uint16_t>(name.size()));
        bytes += name;
        bytes += static_cast<char>(type);
        return *this;
    }
    RawDir& Byte(uint8_t b) {
        bytes += static_cast<char>(b);
        return *this;
    }
    RawDir& U16(uint16_t v) {
        bytes += static_cast<char>(v & 0xFF);
        bytes += static_cast<char>(v >> 8);
        return *this;
    }
    RawDir& U32(uint32_t v) {
        for (int i = 0; i < 4; i++) bytes += static_cast<char>((v >> (8 * i)) & 0xFF);
        return *this;
    }

    // The whole archive: header, directory size (the real one unless given), directory.
    std::string Archive() const { return Archive(static_cast<uint32_t>(bytes.size())); }
    std::string Archive(uint32_t dirSize) const {
        std::string out("STF");
        out.append(21, '\0');
        for (int i = 0; i < 4; i++) out += static_cast<char>((dirSize >> (8 * i)) & 0xFF);
        return out + bytes;
    }

    std::string bytes;  // the directory bytes so far
};

// Overwrites a little-endian 32-bit value inside bytes.
inline void PatchU32(std::string& bytes, uint32_t at, uint32_t v) {
    for (int i = 0; i < 4; i++) bytes[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
