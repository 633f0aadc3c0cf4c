// Fuzzes the conversion of a camera's display name (UTF-8, as GStreamer gives it) into
// the text of its camera button. Any bytes go in; the name ends at its first NUL byte,
// as a C text does. The text must be exactly what a decoder of its own here says:
// valid UTF-8 becomes its UTF-16 code units (surrogate pairs beyond U+FFFF), anything
// else keeps its bytes as code units; the byte form shows each unit above 255 as "?";
// both forms end at Length().

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "capture/CVideoCapture.h"
#include "core/yString.h"

namespace {

// The UTF-16 code units of text when it is valid UTF-8 (shortest forms only, no
// surrogate code points, nothing above U+10FFFF); false otherwise.
bool Utf16Of(const std::string& text, std::vector<uint16_t>* units) {
    units->clear();
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        uint32_t cp = 0;
        size_t more = 0;
        if (lead < 0x80) {
            cp = lead;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            cp = lead & 0x1Fu;
            more = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            cp = lead & 0x0Fu;
            more = 2;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            cp = lead & 0x07u;
            more = 3;
        } else {
            return false;
        }
        if (text.size() - i - 1 < more) return false;
        for (size_t k = 1; k <= more; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0u) != 0x80u) return false;
            cp = (cp << 6) | (next & 0x3Fu);
        }
        const uint32_t smallest[] = {0, 0x80, 0x800, 0x10000};
        if (cp < smallest[more] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        if (cp < 0x10000) {
            units->push_back(uint16_t(cp));
        } else {
            units->push_back(uint16_t(0xD800 + ((cp - 0x10000) >> 10)));
            units->push_back(uint16_t(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        }
        i += more + 1;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const yString text = CVideoCapture::DisplayName(input);

    const std::string name = input.substr(0, input.find('\0'));
    std::vector<uint16_t> expected;
    if (!Utf16Of(name, &expected)) {
        expected.clear();
        for (char c : name) expected.push_back(static_cast<unsigned char>(c));
    }
    if (text.Length() != expected.size()) std::abort();
    if (expected.empty()) return 0;
    if (!text.CStr() || !text.WStr()) std::abort();
    for (uint32_t i = 0; i < text.Length(); ++i) {
        if (text.GetAtW(i) != expected[i] || text.WStr()[i] != expected[i]) std::abort();
        const char shown = expected[i] > 255 ? '?' : char(expected[i]);
        if (text.CStr()[i] != shown) std::abort();
    }
    if (text.CStr()[text.Length()] != '\0' || text.WStr()[text.Length()] != 0) std::abort();
    return 0;
}
