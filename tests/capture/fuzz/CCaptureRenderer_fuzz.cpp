// Fuzzes the renderer's intake of frames, without a display: a sequence of steps drawn
// from the input offers formats (caps built field by field, or headers as they stand),
// applies them (Update), copies made-up frames of any size and row order, freezes and
// lets go, and gives the picture a colour key. The surfaces are SDL surfaces in memory
// (a graphics system without a display), so the copy takes its row path, or with a
// colour key its pixel path.
//
// Checked after every step, besides what the sanitizers see (a frame buffer is exactly
// as large as its size says, so a read past it is caught):
//   - a type is accepted exactly when it is BGR with a format;
//   - the format of caps describes them (size, image bytes, frame time);
//   - Update applies the last accepted format unless frozen: the picture fields, and a
//     picture surface of that size for a drawable one;
//   - a frame is copied exactly when it is long enough for the format, the picture
//     surface has the format's size and the picture is not frozen; a copied frame
//     leaves every pixel as SetPixel24 of its bytes would, in its row order; a frame not
//     copied changes no pixel;
//   - the renderer releases its picture surface when it goes.

#include <fuzzer/FuzzedDataProvider.h>
#include <gst/gst.h>
#include <stdlib.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "capture/CCaptureRenderer.h"
#include "capture/CGStreamer.h"
#include "gfx/yColor.h"
#include "gfx/ySurfaceManager.h"
#include "gfx/ySurface_SDL.h"
#include "yFakeGfx.h"

// GStreamer and GLib keep their type system and registry until the process ends.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libgstreamer-1.0.so\nleak:libglib-2.0.so\nleak:libgobject-2.0.so\n";
}

namespace {

// Surfaces the harness lets Update make: larger drawable formats are offered and copied
// against, but not applied, so that a step never asks for more than a few hundred KiB.
const uint64_t kMostPixels = 128 * 128;
// Steps of one input.
const int kMostSteps = 24;

std::string g_registry;  // the private, plugin-free GStreamer registry of this process

void RemoveRegistry() {
    if (!g_registry.empty()) unlink(g_registry.c_str());
}

void Check(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "capture renderer fuzz: %s\n", what);
    std::abort();
}

// Bytes a frame row of bits-bit pixels: its pixels' bytes rounded up to 4.
size_t Stride(int64_t width, int bits = 24) { return (size_t(width) * size_t(bits / 8) + 3) & ~size_t(3); }

bool Drawable(const CCaptureBitmapHeader& h) {
    return h.biWidth > 0 && h.biHeight > 0 && h.biWidth <= 0xFFFF && h.biHeight <= 0xFFFF;
}

// Bytes a frame of h needs: every row but the last in full, and the last one's pixels.
size_t Needed(const CCaptureBitmapHeader& h) {
    return Stride(h.biWidth, h.biBitCount) * size_t(h.biHeight - 1) + size_t(h.biBitCount / 8) * size_t(h.biWidth);
}

// An integer field's value as the fuzzer sets it, and whether it is a plain int.
struct Field {
    enum Kind { None, Int, Range, Text, List } kind = None;
    int value = 0;
};

Field ConsumeField(FuzzedDataProvider& in) {
    Field f;
    f.kind = static_cast<Field::Kind>(in.ConsumeIntegralInRange<int>(0, 4));
    switch (in.ConsumeIntegralInRange<int>(0, 3)) {
        case 0: f.value = in.ConsumeIntegral<int>(); break;       // anything
        case 1: f.value = in.ConsumeIntegralInRange(-2, 3); break;  // around nothing
        case 2: f.value = in.ConsumeIntegralInRange(1, 300); break; // odd widths and the like
        default: f.value = in.PickValueInArray({65535, 65536, 70000, INT_MAX, INT_MIN}); break;
    }
    return f;
}

void SetField(GstStructure* s, const char* name, const Field& f) {
    switch (f.kind) {
        case Field::None: break;
        case Field::Int: gst_structure_set(s, name, G_TYPE_INT, f.value, nullptr); break;
        case Field::Range: {
            // A range needs its start below its end.
            const int low = f.value == INT_MAX ? INT_MAX - 1 : f.value;
            gst_structure_set(s, name, GST_TYPE_INT_RANGE, low, low + 1, nullptr);
            break;
        }
        case Field::Text: gst_structure_set(s, name, G_TYPE_STRING, std::to_string(f.value).c_str(), nullptr); break;
        case Field::List: {
            GValue list = G_VALUE_INIT, item = G_VALUE_INIT;
            g_value_init(&list, GST_TYPE_LIST);
            g_value_init(&item, G_TYPE_INT);
            g_value_set_int(&item, f.value);
            gst_value_list_append_value(&list, &item);
            g_value_set_int(&item, f.value / 2);
            gst_value_list_append_value(&list, &item);
            gst_structure_set_value(s, name, &list);
            g_value_unset(&item);
            g_value_unset(&list);
            break;
        }
    }
}

// Caps of one structure built from the input, passed through FromCaps; the type is
// checked against what the caps say.
CCaptureMediaType TypeFromCaps(FuzzedDataProvider& in) {
    const int shape = in.ConsumeIntegralInRange(0, 9);
    if (shape == 0) return CCaptureMediaType::FromCaps(nullptr);
    if (shape == 1 || shape == 2) {
        GstCaps* caps = shape == 1 ? gst_caps_new_empty() : gst_caps_new_any();
        const CCaptureMediaType t = CCaptureMediaType::FromCaps(caps);
        gst_caps_unref(caps);
        Check(t.majorType.empty() && !t.hasFormat && t.subtype.empty(), "empty or any caps give a type");
        return t;
    }
    const char* major = in.PickValueInArray({"video/x-raw", "image/jpeg", "audio/x-raw", "video/x-bayer"});
    GstStructure* s = gst_structure_new_empty(major);
    std::string format;
    const int formatShape = in.ConsumeIntegralInRange(0, 6);
    if (formatShape == 6) {
        // Printable ASCII: caps keep only valid UTF-8 text, as every real caps string is.
        format = in.ConsumeRandomLengthString(8);
        for (char& c : format) c = char(0x20 + static_cast<unsigned char>(c) % 0x5F);
    } else if (formatShape > 0) format = in.PickValueInArray({"BGR", "RGB", "YUY2", "BGRx", "bgr"});
    if (formatShape > 0) gst_structure_set(s, "format", G_TYPE_STRING, format.c_str(), nullptr);
    const Field width = ConsumeField(in), height = ConsumeField(in);
    SetField(s, "width", width);
    SetField(s, "height", height);
    int num = 0, den = 0;
    const bool rate = in.ConsumeBool();
    if (rate) {
        // Fractions refuse a zero denominator and G_MININT.
        num = in.ConsumeIntegralInRange(-INT_MAX, INT_MAX);
        den = in.ConsumeIntegralInRange(-INT_MAX, INT_MAX);
        if (den == 0) den = 1;
        gst_structure_set(s, "framerate", GST_TYPE_FRACTION, num, den, nullptr);
        gst_structure_get_fraction(s, "framerate", &num, &den);  // as stored (reduced)
    }
    GstCaps* caps = gst_caps_new_full(s, nullptr);
    const CCaptureMediaType t = CCaptureMediaType::FromCaps(caps);
    gst_caps_unref(caps);

    Check(t.majorType == major, "the major type is the structure's name");
    Check(t.subtype == format, "the subtype is the format field");
    const bool sized = width.kind == Field::Int && height.kind == Field::Int;
    Check(t.hasFormat == sized, "a format exactly with a plain width and height");
    if (sized) Check(t.header.biWidth == width.value && t.header.biHeight == height.value, "the size is the caps'");
    Check(t.avgTimePerFrame >= 0, "a negative frame time");
    if (!rate || num <= 0 || den <= 0) Check(t.avgTimePerFrame == 0, "a frame time without a frame rate");
    const int bits = t.subtype == "BGR" ? 24 : t.subtype == "BGRx" ? 32 : 0;
    Check(t.header.biBitCount == bits, "24 bits for BGR, 32 for BGRx, else none");
    uint32_t image = 0;
    if (bits && sized && width.value > 0 && height.value > 0) {
        const uint64_t bytes = uint64_t(Stride(width.value, bits)) * uint64_t(height.value);
        image = bytes <= 0xFFFFFFFFu ? uint32_t(bytes) : 0;
    }
    Check(t.header.biSizeImage == image, "the image bytes are stride x rows");
    return t;
}

// A type as a header stands, whatever its fields.
CCaptureMediaType TypeAsItStands(FuzzedDataProvider& in) {
    CCaptureMediaType t;
    t.majorType = "video/x-raw";
    const int kind = in.ConsumeIntegralInRange(0, 7);
    t.subtype = kind == 0 ? "RGB" : kind < 4 ? "BGRx" : "BGR";
    t.hasFormat = in.ConsumeIntegralInRange(0, 7) != 0;
    t.header.biWidth = ConsumeField(in).value;
    t.header.biHeight = ConsumeField(in).value;
    t.header.biBitCount = 24;
    return t;
}

// The picture surface's pixels, row after row (each row's own bytes only).
std::vector<uint8_t> PixelsOf(ySurface* s) {
    std::vector<uint8_t> out;
    SDL_Surface* sdl = s ? s->GetSDLSurface() : nullptr;
    if (!sdl || !sdl->pixels) return out;
    const size_t row = size_t(sdl->w) * sdl->format->BytesPerPixel;
    for (int y = 0; y < sdl->h; ++y) {
        const uint8_t* p = static_cast<const uint8_t*>(sdl->pixels) + size_t(y) * size_t(sdl->pitch);
        out.insert(out.end(), p, p + row);
    }
    return out;
}

// What the copy must leave: each pixel set by SetPixel24 on a surface of the picture's
// kind, size and colour key.
std::vector<uint8_t> ExpectedPixels(ySurface* picture, const uint8_t* frame, size_t stride, yRowOrder order,
                                    size_t bpp) {
    ySurface_SDL model;
    if (!model.Init(picture->width, picture->height, 0)) return {};
    if (picture->colorKeySet)
        model.SetColorKey(yPackColor(picture->colorKey[0], picture->colorKey[1], picture->colorKey[2]));
    model.Lock(YLOCK_WRITE);
    const int h = picture->height;
    for (int r = 0; r < h; ++r) {
        const int y = order == yRowOrder::BottomUp ? h - 1 - r : r;
        for (int c = 0; c < picture->width; ++c) {
            const uint8_t* p = frame + size_t(r) * stride + size_t(c) * bpp;
            const uint8_t rgb[3] = {p[2], p[1], p[0]};
            model.SetPixel24(int16_t(c), int16_t(y), rgb);
        }
    }
    model.Unlock();
    return PixelsOf(&model);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // GStreamer for its caps only: a registry of this process's own, without plugins,
    // so that nothing is scanned and no user registry is touched.
    char path[] = "/tmp/pg-capture-fuzz-registry-XXXXXX";
    const int fd = mkstemp(path);
    if (fd != -1) {
        close(fd);
        g_registry = path;
        atexit(RemoveRegistry);
        setenv("GST_REGISTRY_1_0", path, 1);
    }
    setenv("GST_PLUGIN_SYSTEM_PATH_1_0", "", 1);
    setenv("GST_PLUGIN_PATH_1_0", "", 1);
    setenv("GST_REGISTRY_FORK", "no", 1);
    return CGStreamer::Init() ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static yFakeGfx gfx(64, 64, 32);
    ySurfaceManager* table = gfx.GetSurfaceManager();
    const int before = table->Count();
    FuzzedDataProvider in(data, size);
    {
        CCaptureRenderer r(in.ConsumeBool(), table);
        CCaptureBitmapHeader format;   // the last accepted type's header
        bool accepted = false;         // a type was accepted since the last Update
        bool frozen = false;
        for (int step = 0; step < kMostSteps && in.remaining_bytes() > 0; ++step) {
            ySurface* picture = table->Get(r.pictureSurfaceId());
            switch (in.ConsumeIntegralInRange(0, 6)) {
                case 0:
                case 1: {
                    const CCaptureMediaType t = in.ConsumeBool() ? TypeFromCaps(in) : TypeAsItStands(in);
                    const bool taken = r.CheckMediaType(t);
                    Check(taken == ((t.subtype == "BGR" || t.subtype == "BGRx") && t.hasFormat),
                          "accepted exactly BGR and BGRx with a format");
                    if (taken) {
                        format = t.header;
                        format.biBitCount = t.subtype == "BGRx" ? 32 : 24;
                        accepted = true;
                    }
                    break;
                }
                case 2: {
                    // A large format is left waiting (see kMostPixels).
                    const uint64_t pixels = uint64_t(format.biWidth) * uint64_t(format.biHeight);
                    if (accepted && Drawable(format) && pixels > kMostPixels) break;
                    const uint16_t width = r.pictureWidth(), height = r.pictureHeight();
                    const int id = r.pictureSurfaceId();
                    r.Update();
                    if (!accepted || frozen) {
                        Check(r.pictureWidth() == width && r.pictureHeight() == height, "nothing new, yet applied");
                        Check(r.pictureSurfaceId() == id, "nothing new, yet a new surface");
                        break;
                    }
                    accepted = false;
                    Check(r.pictureWidth() == uint16_t(format.biWidth) &&
                              r.pictureHeight() == uint16_t(format.biHeight),
                          "the picture fields are not the format's");
                    ySurface* now = table->Get(r.pictureSurfaceId());
                    if (Drawable(format))
                        Check(now && now->width == format.biWidth && now->height == format.biHeight,
                              "no picture surface of the format's size");
                    else
                        Check(r.pictureSurfaceId() == id, "an undrawable format changed the surface");
                    break;
                }
                case 3:
                case 4: {
                    // A frame near the size the format needs, or of any size.
                    const size_t needed = Drawable(format) ? Needed(format) : 0;
                    size_t length = 0;
                    switch (in.ConsumeIntegralInRange(0, 3)) {
                        case 0: length = needed; break;
                        case 1: length = needed > 0 ? needed - 1 : 0; break;
                        case 2: length = needed + in.ConsumeIntegralInRange<size_t>(1, 8); break;
                        default: length = in.ConsumeIntegralInRange<size_t>(0, 3 * kMostPixels); break;
                    }
                    if (length > 8 * kMostPixels) length = 8 * kMostPixels;  // a large format's frame falls short
                    std::vector<uint8_t> frame(length);
                    const std::vector<uint8_t> bytes = in.ConsumeBytes<uint8_t>(length);
                    const uint8_t seed = bytes.empty() ? 7 : bytes.back();
                    for (size_t i = 0; i < length; ++i)
                        frame[i] = i < bytes.size() ? bytes[i] : uint8_t(seed + i * 31);
                    const bool none = length == 0 && in.ConsumeBool();
                    const yRowOrder order = in.ConsumeBool() ? yRowOrder::BottomUp : yRowOrder::TopDown;
                    const std::vector<uint8_t> earlier = PixelsOf(picture);
                    const bool copied = r.RenderFrame(none ? nullptr : frame.data(), length, order);
                    const bool copyable = !frozen && !none && Drawable(format) && length >= needed && picture &&
                                          picture->width == format.biWidth && picture->height == format.biHeight;
                    Check(copied == copyable, "a frame copied that cannot be, or one not copied that can");
                    if (copied)
                        Check(PixelsOf(picture) ==
                                  ExpectedPixels(picture, frame.data(), Stride(format.biWidth, format.biBitCount),
                                                 order, format.biBitCount / 8),
                              "the copy differs from SetPixel24 of the frame's bytes");
                    else
                        Check(PixelsOf(picture) == earlier, "a frame not copied changed the picture");
                    break;
                }
                case 5:
                    frozen = !frozen;
                    r.SetFrozen(frozen);
                    Check(r.Frozen() == frozen, "the frozen flag");
                    break;
                default:
                    if (picture) {
                        const uint8_t key[3] = {in.ConsumeIntegral<uint8_t>(), in.ConsumeIntegral<uint8_t>(),
                                                in.ConsumeIntegral<uint8_t>()};
                        picture->SetColorKey(yPackColor(key[0], key[1], key[2]));
                    }
                    break;
            }
        }
    }
    Check(table->Count() == before, "the renderer left a surface behind");
    return 0;
}
