#include "capture/CVideoCapture.h"

#include <gst/gst.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "capture/CGStreamer.h"
#include "capture/CJpegDecoder.h"
#include "config/ySettings.h"
#include "core/yLog.h"
#include "resources/yFile.h"

namespace {

// The file the "avi" setting plays, from the current folder.
const char kVideoFile[] = "8.avi";

// The most device messages one Poll applies; the rest wait for the next, so that a
// storm of them never holds up a frame for long.
const int kMessagesPerPoll = 256;

// The device path of a camera: V4L2's "device.path", PipeWire's "api.v4l2.path", or
// PipeWire's "object.path" ("v4l2:" taken off), in that preference. The same camera
// listed by both gets the same path.
std::string DevicePath(GstDevice* device, int* kind) {
    std::string path;
    *kind = 3;
    GstStructure* props = gst_device_get_properties(device);
    if (!props) return path;
    static const char* const kKeys[] = {"device.path", "api.v4l2.path", "object.path"};
    for (int k = 0; k < 3 && path.empty(); ++k) {
        const char* value = gst_structure_get_string(props, kKeys[k]);
        if (!value || !*value) continue;
        path = value;
        *kind = k;
        if (k == 2 && path.compare(0, 5, "v4l2:") == 0) path.erase(0, 5);
    }
    gst_structure_free(props);
    return path;
}

// An integer field of a caps structure: its value, or the top of its range or list.
// False when the structure has no such integer field.
bool TopInt(const GstStructure* s, const char* field, int* out) {
    const GValue* v = gst_structure_get_value(s, field);
    if (!v) return false;
    if (G_VALUE_HOLDS_INT(v)) {
        *out = g_value_get_int(v);
        return true;
    }
    if (GST_VALUE_HOLDS_INT_RANGE(v)) {
        *out = gst_value_get_int_range_max(v);
        return true;
    }
    if (GST_VALUE_HOLDS_LIST(v)) {
        bool any = false;
        for (guint i = 0; i < gst_value_list_get_size(v); ++i) {
            const GValue* item = gst_value_list_get_value(v, i);
            if (!G_VALUE_HOLDS_INT(item)) continue;
            const int value = g_value_get_int(item);
            if (!any || value > *out) *out = value;
            any = true;
        }
        return any;
    }
    return false;
}

// The width a caps structure stands for (the top of a range); -1 when it has none.
int StructureWidth(const GstStructure* s) {
    int width = -1;
    return TopInt(s, "width", &width) ? width : -1;
}

// The frame rate a caps structure names, in frames a second rounded to the nearest; 0
// when it names none, a variable one, or several (a range, a list: the camera settles on
// one as it starts).
int FrameRate(const GstStructure* s) {
    int num = 0, den = 0;
    if (!gst_structure_get_fraction(s, "framerate", &num, &den) || num <= 0 || den <= 0) return 0;
    return int((int64_t(num) + den / 2) / den);
}

// Whether the camera's first source pad takes caps (while it is not yet running).
bool CameraAccepts(GstElement* camera, GstCaps* caps) {
    GstIterator* it = gst_element_iterate_src_pads(camera);
    GValue item = G_VALUE_INIT;
    bool accepted = false;
    if (it && gst_iterator_next(it, &item) == GST_ITERATOR_OK) {
        GstPad* pad = GST_PAD(g_value_get_object(&item));
        accepted = gst_pad_query_accept_caps(pad, caps);
        g_value_reset(&item);
    }
    g_value_unset(&item);
    if (it) gst_iterator_free(it);
    return accepted;
}

// GStreamer's message as the state record gives it: without its closing full stop.
std::string Reason(const char* message) {
    std::string text = message ? message : "";
    while (!text.empty() && (text.back() == '.' || text.back() == ' ' || text.back() == '\n')) text.pop_back();
    return text;
}

// Why a video file that yFile::OpenRegularFile refused (the open failing with
// openError) cannot be played.
std::string FileRefusal(const char* path, int openError) {
    struct stat info;
    if (stat(path, &info) == 0 && !S_ISREG(info.st_mode)) return "not a regular file";
    return std::strerror(openError != 0 ? openError : ENOENT);
}

// Links a to b, logging a failure.
bool Link(GstElement* a, GstElement* b) {
    if (gst_element_link(a, b)) return true;
    yLog("CVideoCapture:BuildGraph, could not link %s to %s!", GST_OBJECT_NAME(a), GST_OBJECT_NAME(b));
    return false;
}

}  // namespace

// ---- set-up -------------------------------------------------------------------------------

CVideoCapture::CVideoCapture(const Start& start, CPicturePlacer placer) : m_start(start), m_placer(placer) {
    BuildGraph(-1);
}

CVideoCapture::~CVideoCapture() {
    ClearDevices();
    ReleaseGraph();
    // The monitor stops watching (its pending messages go with it) before it goes.
    if (m_monitor && m_monitorStarted) gst_device_monitor_stop(m_monitor);
    m_monitorStarted = false;
    if (m_monitorBus) gst_object_unref(m_monitorBus);
    m_monitorBus = nullptr;
    if (m_monitor) gst_object_unref(m_monitor);
    m_monitor = nullptr;
    ClearKnown();
}

yString CVideoCapture::DisplayName(const std::string& utf8) {
    yString out;
    if (utf8.empty()) return out;
    glong units = 0;
    gunichar2* wide = g_utf8_to_utf16(utf8.c_str(), -1, nullptr, &units, nullptr);
    if (wide) out = reinterpret_cast<const char16_t*>(wide);
    else out = utf8.c_str();
    g_free(wide);
    return out;
}

const yString* CVideoCapture::DeviceName(uint32_t position) const {
    const auto* entry = static_cast<const Device*>(m_devices.GetAtIndex(position));
    return entry ? &entry->name : nullptr;
}

// ---- the device list ------------------------------------------------------------------------

CVideoCapture::Device::~Device() {
    if (device) gst_object_unref(device);
}

void CVideoCapture::Device::Replace(GstDevice* camera) {
    if (camera) gst_object_ref(camera);
    if (device) gst_object_unref(device);
    device = camera;
}

void CVideoCapture::ClearDevices() {
    for (uint32_t i = 0; i < m_devices.Count(); ++i) delete static_cast<Device*>(m_devices.GetAtIndex(i));
    m_devices.Clear();
}

void CVideoCapture::ClearKnown() {
    for (Listed& d : m_known) gst_object_unref(d.device);
    m_known.clear();
}

CVideoCapture::Listed CVideoCapture::MakeListed(GstDevice* device) {
    Listed d;
    d.device = device;
    d.path = DevicePath(device, &d.pathKind);
    if (gchar* name = gst_device_get_display_name(device)) {
        d.name = name;
        g_free(name);
    }
    return d;
}

int CVideoCapture::ComparePaths(const std::string& a, const std::string& b) {
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (digit(a[i]) && digit(b[j])) {
            // Two numbers: without their leading zeros, the longer is the larger, and
            // of two as long the first digit that differs decides.
            size_t endA = i, endB = j;
            while (endA < a.size() && digit(a[endA])) ++endA;
            while (endB < b.size() && digit(b[endB])) ++endB;
            while (i + 1 < endA && a[i] == '0') ++i;
            while (j + 1 < endB && b[j] == '0') ++j;
            if (endA - i != endB - j) return endA - i < endB - j ? -1 : 1;
            const int c = a.compare(i, endA - i, b, j, endB - j);
            if (c != 0) return c < 0 ? -1 : 1;
            i = endA;
            j = endB;
            continue;
        }
        const auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[j]);
        if (x != y) return x < y ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    // Equal in value: the bytes decide ("video01" before "video1").
    const int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

std::vector<size_t> CVideoCapture::ListOrder(const std::vector<Listed>& known, std::vector<size_t>* group) {
    // A stable order: by path (cameras without one last), then by name. A camera that
    // two providers list has the same path in both: the first of them stays.
    std::vector<size_t> sorted(known.size());
    for (size_t i = 0; i < sorted.size(); ++i) sorted[i] = i;
    auto before = [&](size_t x, size_t y) {
        const Listed& a = known[x];
        const Listed& b = known[y];
        if (a.path.empty() != b.path.empty()) return b.path.empty();
        if (const int c = ComparePaths(a.path, b.path)) return c < 0;
        if (a.pathKind != b.pathKind) return a.pathKind < b.pathKind;
        return a.name < b.name;
    };
    std::stable_sort(sorted.begin(), sorted.end(), before);
    std::vector<size_t> order;
    if (group) group->assign(known.size(), 0);
    for (size_t i : sorted) {
        const bool twice = !order.empty() && !known[i].path.empty() && known[order.back()].path == known[i].path;
        if (!twice) order.push_back(i);
        if (group) (*group)[i] = order.size() - 1;
    }
    return order;
}

CVideoCapture::Device* CVideoCapture::MakeEntry(const Listed& camera) {
    Device* entry = new (std::nothrow) Device;
    if (!entry) return nullptr;
    entry->Replace(camera.device);
    entry->name = DisplayName(camera.name);
    return entry;
}

int32_t CVideoCapture::FindKnown(const GstDevice* device) const {
    for (size_t i = 0; i < m_known.size(); ++i)
        if (m_known[i].device == device) return int32_t(i);
    return -1;
}

void CVideoCapture::ListDevices() {
    ClearDevices();
    ClearKnown();
    if (!m_monitor) return;

    // Every camera the providers list, with its path and name (the list's references
    // move into the known cameras).
    GList* found = gst_device_monitor_get_devices(m_monitor);
    for (GList* l = found; l; l = l->next) m_known.push_back(MakeListed(GST_DEVICE(l->data)));
    g_list_free(found);

    // The entries in list order, one request at a time.
    const std::vector<size_t> order = ListOrder(m_known, nullptr);
    size_t next = 0;
    for (;;) {
        yLog("Scanning...");
        if (next == order.size()) break;
        const Listed& d = m_known[order[next++]];
        Device* entry = MakeEntry(d);
        if (!entry) continue;
        if (!d.name.empty()) yLog("name: %s", d.name.c_str());
        if (!m_devices.Append(entry)) delete entry;
    }
}

void CVideoCapture::RebuildEntries(const std::vector<size_t>& order) {
    std::vector<Device*> old;
    for (uint32_t i = 0; i < m_devices.Count(); ++i)
        if (auto* entry = static_cast<Device*>(m_devices.GetAtIndex(i))) old.push_back(entry);
    m_devices.Clear();

    // The entry of each camera that stays: the one of its listing, else the one of its
    // path (a camera listed twice whose other listing now stands for it, or a camera
    // plugged in where one went), which takes over the listing and its name.
    std::vector<Device*> kept(order.size(), nullptr);
    for (size_t p = 0; p < order.size(); ++p)
        for (Device*& e : old)
            if (e && e->device == m_known[order[p]].device) {
                kept[p] = e;
                e = nullptr;
                break;
            }
    for (size_t p = 0; p < order.size(); ++p) {
        const Listed& d = m_known[order[p]];
        if (kept[p] || d.path.empty()) continue;
        for (Device*& e : old) {
            int kind = 0;
            if (!e || DevicePath(e->device, &kind) != d.path) continue;
            e->Replace(d.device);
            e->name = DisplayName(d.name);
            kept[p] = e;
            e = nullptr;
            break;
        }
    }

    // The cameras in their order, a new entry for each that came.
    for (size_t p = 0; p < order.size(); ++p) {
        Device* entry = kept[p];
        if (!entry) {
            entry = MakeEntry(m_known[order[p]]);
            if (!entry) continue;
            yLog("CVideoCapture:Poll, camera plugged in: %s", m_known[order[p]].name.c_str());
        }
        if (!m_devices.Append(entry)) delete entry;
    }
    // The entries of the cameras that went.
    for (Device* e : old) {
        if (!e) continue;
        yLog("CVideoCapture:Poll, camera unplugged: %s", e->name.CStr());
        delete e;
    }
}

CVideoCapture::DeviceNews CVideoCapture::ReadDeviceMessages() {
    // The messages so far, in the order they came: the known cameras follow them.
    DeviceNews news;
    for (int i = 0; i < kMessagesPerPoll; ++i) {
        GstMessage* message = gst_bus_pop(m_monitorBus);
        if (!message) break;
        GstDevice* device = nullptr;
        if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_DEVICE_ADDED) {
            gst_message_parse_device_added(message, &device);
            if (device && FindKnown(device) < 0) {
                m_known.push_back(MakeListed(device));  // the message's reference moves
                news.arrived.push_back(device);
                device = nullptr;
                news.knownChanged = true;
            }
        } else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_DEVICE_REMOVED) {
            gst_message_parse_device_removed(message, &device);
            const int32_t k = device ? FindKnown(device) : -1;
            if (k >= 0) {
                gst_object_unref(m_known[size_t(k)].device);
                m_known.erase(m_known.begin() + k);
                news.arrived.erase(std::remove(news.arrived.begin(), news.arrived.end(), device),
                                   news.arrived.end());
                news.knownChanged = true;
            }
            if (device && device == m_inUse) news.inUseGone = true;
        }
        if (device) gst_object_unref(device);
        gst_message_unref(message);
    }
    return news;
}

void CVideoCapture::DropUnpluggedCamera() {
    yLog("CVideoCapture:Poll, the camera in use was unplugged");
    if (!m_fileMode) {
        // The record keeps the camera's name: it stopped.
        ReleaseGraph();
        SetSource(SourceState::Kind::kStopped, "the camera was unplugged");
        return;
    }
    // The file plays on; only the camera it was built with goes.
    gst_object_unref(m_inUse);
    m_inUse = nullptr;
    m_selectedDevice = -1;
}

bool CVideoCapture::FollowOrder(const std::vector<size_t>& order) {
    bool same = order.size() == m_devices.Count();
    for (size_t p = 0; same && p < order.size(); ++p) {
        const auto* entry = static_cast<const Device*>(m_devices.GetAtIndex(uint32_t(p)));
        same = entry && entry->device == m_known[order[p]].device;
    }
    if (!same) RebuildEntries(order);
    return !same;
}

int32_t CVideoCapture::EntryPosition(const GstDevice* device) const {
    for (uint32_t p = 0; p < m_devices.Count(); ++p)
        if (static_cast<const Device*>(m_devices.GetAtIndex(p))->device == device) return int32_t(p);
    return -1;
}

int32_t CVideoCapture::FirstArrived(const std::vector<GstDevice*>& arrived) const {
    for (uint32_t p = 0; p < m_devices.Count(); ++p) {
        const GstDevice* device = static_cast<const Device*>(m_devices.GetAtIndex(p))->device;
        if (std::find(arrived.begin(), arrived.end(), device) != arrived.end()) return int32_t(p);
    }
    return -1;
}

bool CVideoCapture::ApplyDeviceMessages() {
    m_pluggedDevice = -1;
    if (!m_monitorBus) return false;
    const DeviceNews news = ReadDeviceMessages();
    if (!news.knownChanged && !news.inUseGone) return false;
    const int32_t selectedBefore = m_selectedDevice;
    if (news.inUseGone) DropUnpluggedCamera();

    std::vector<size_t> group;
    const std::vector<size_t> order = ListOrder(m_known, &group);
    const bool listChanged = FollowOrder(order);
    // The camera in use at its new position: a camera listed twice is at the entry that
    // stands for it.
    if (m_inUse) {
        const int32_t k = FindKnown(m_inUse);
        if (k >= 0) m_selectedDevice = EntryPosition(m_known[order[group[size_t(k)]]].device);
    }
    m_pluggedDevice = FirstArrived(news.arrived);
    return listChanged || m_selectedDevice != selectedBefore;
}

// ---- the pipeline ----------------------------------------------------------------------------

GstElement* CVideoCapture::AddElement(const char* factory, const char* name) {
    GstElement* e = gst_element_factory_make(factory, name);
    if (!e) {
        yLog("CVideoCapture:BuildGraph, no %s element!", factory);
        return nullptr;
    }
    if (!gst_bin_add(GST_BIN(m_pipeline), e)) {
        yLog("CVideoCapture:BuildGraph, could not add %s!", name);
        return nullptr;
    }
    return e;
}

GstCaps* CVideoCapture::ChooseFormat(GstDevice* device, GstElement* camera) {
    GstCaps* offered = gst_device_get_caps(device);
    if (!offered) return nullptr;
    ySettings* settings = ySettings::Instance();
    const int32_t wanted = settings ? settings->GetGameInt("resolution") : -1;

    // The first structure as wide as "resolution", at the device's own frame rate.
    GstCaps* chosen = nullptr;
    const guint count = gst_caps_get_size(offered);
    for (guint i = 0; i < count; ++i) {
        const GstStructure* s = gst_caps_get_structure(offered, i);
        if (StructureWidth(s) != wanted) continue;
        GstStructure* format = gst_structure_copy(s);
        gst_structure_remove_field(format, "framerate");
        gst_structure_set(format, "width", G_TYPE_INT, wanted, nullptr);
        int height = 0;
        if (TopInt(format, "height", &height)) gst_structure_set(format, "height", G_TYPE_INT, height, nullptr);
        // The rate the camera announces with this format (the chosen caps leave the
        // rate to the camera).
        yLog("Frame rate: %d", FrameRate(s));
        GstCaps* caps = gst_caps_new_full(format, nullptr);
        if (camera && CameraAccepts(camera, caps)) {
            chosen = caps;
        } else {
            yLog("SetFormat Failed");
            gst_caps_unref(caps);
        }
        break;
    }
    // Otherwise the device's own format: the first it announces.
    if (!chosen && count > 0) chosen = gst_caps_copy_nth(offered, 0);
    gst_caps_unref(offered);
    return chosen;
}

GstElement* CVideoCapture::BuildTail(GstElement* sink) {
    GstElement* scale = AddElement("videoscale", "Scaler");
    GstElement* size = AddElement("capsfilter", "Size");
    GstElement* convert = AddElement("videoconvert", "Converter");
    GstElement* bgr = AddElement("capsfilter", "BGR");
    if (!scale || !size || !convert || !bgr) return nullptr;
    // A filter as wide as the shrinking: every source pixel counts, so fine patterns
    // do not alias into coarse ones (the two-tap bilinear samples only two of them).
    gst_util_set_object_arg(G_OBJECT(scale), "method", "bilinear2");
    // The picture surface's own order: the copy moves whole words.
    GstCaps* caps = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "BGRx", nullptr);
    g_object_set(bgr, "caps", caps, nullptr);
    gst_caps_unref(caps);
    // The renderer takes the rows in GStreamer's order and puts each in its place.
    if (!Link(scale, size) || !Link(size, convert) || !Link(convert, bgr) || !Link(bgr, sink)) return nullptr;
    if (m_renderer) m_renderer->ShrinkWith(scale, size);
    return scale;
}

void CVideoCapture::ConnectDecoder(GstElement* decoder, GstElement* converter) {
    m_converter = converter;
    g_signal_connect(decoder, "autoplug-continue", G_CALLBACK(OnDecoderCaps), this);
    g_signal_connect(decoder, "pad-added", G_CALLBACK(OnDecodedPad), this);
}

int CVideoCapture::OnDecoderCaps(GstElement*, GstPad*, GstCaps* caps, void* data) {
    // A JPEG picture at least twice its place stops here, undecoded (OnDecodedPad
    // decodes it at a reduced size); everything else is decoded on.
    auto* self = static_cast<CVideoCapture*>(data);
    CCaptureRenderer* renderer = self ? self->m_renderer.get() : nullptr;
    return !(renderer && CJpegDecoder::WantsCaps(caps, &CCaptureRenderer::QueryPlace, renderer));
}

void CVideoCapture::OnDecodedPad(GstElement*, GstPad* pad, void* data) {
    // decodebin's new pad: the first video pad goes to the converter, a JPEG one through
    // the shrinking decoder.
    auto* self = static_cast<CVideoCapture*>(data);
    GstCaps* caps = gst_pad_get_current_caps(pad);
    if (!caps) caps = gst_pad_query_caps(pad, nullptr);
    const GstStructure* s = caps && gst_caps_get_size(caps) > 0 ? gst_caps_get_structure(caps, 0) : nullptr;
    const bool video = s && g_str_has_prefix(gst_structure_get_name(s), "video/");
    const bool jpeg = s && gst_structure_has_name(s, "image/jpeg");
    if (caps) gst_caps_unref(caps);
    if (!self || !self->m_converter || (!video && !jpeg)) return;
    GstPad* target = gst_element_get_static_pad(self->m_converter, "sink");
    if (!target || gst_pad_is_linked(target)) {
        if (target) gst_object_unref(target);
        return;
    }
    GstPad* into = target;
    if (jpeg) {
        gst_object_unref(target);
        into = self->AddShrinkingDecoder();
        if (!into) return;
    }
    if (gst_pad_link(pad, into) != GST_PAD_LINK_OK)
        yLog("CVideoCapture:BuildGraph, could not link the decoder to the converter!");
    gst_object_unref(into);
}

GstPad* CVideoCapture::AddShrinkingDecoder() {
    GstElement* decoder = CJpegDecoder::MakeElement(&CCaptureRenderer::QueryPlace, m_renderer.get());
    if (!decoder) return nullptr;
    if (!gst_bin_add(GST_BIN(m_pipeline), decoder)) {
        yLog("CVideoCapture:BuildGraph, could not add Shrinking Decoder!");
        gst_object_unref(gst_object_ref_sink(decoder));
        return nullptr;
    }
    // Linked to the converter and running before the first picture comes.
    if (!Link(decoder, m_converter) || !gst_element_sync_state_with_parent(decoder)) {
        yLog("CVideoCapture:BuildGraph, Shrinking Decoder does not run!");
        return nullptr;
    }
    GstPad* sink = gst_element_get_static_pad(decoder, "sink");
    if (!sink) yLog("CVideoCapture:BuildGraph, Shrinking Decoder has no sink pad!");
    return sink;
}

bool CVideoCapture::LinkCamera(GstElement* camera, GstCaps* format, GstElement* converter) {
    GstElement* filter = AddElement("capsfilter", "Format");
    if (!filter) return false;
    if (format) g_object_set(filter, "caps", format, nullptr);
    if (!Link(camera, filter)) return false;
    const bool raw = format && gst_caps_get_size(format) > 0 &&
                     gst_structure_has_name(gst_caps_get_structure(format, 0), "video/x-raw");
    if (raw) return Link(filter, converter);
    // Compressed (or unknown) formats are decoded first.
    GstElement* decoder = AddElement("decodebin", "Decoder");
    if (!decoder || !Link(filter, decoder)) return false;
    ConnectDecoder(decoder, converter);
    return true;
}

bool CVideoCapture::LinkFile(GstElement* converter, const char* path) {
    // The file is opened here, once, and only when it is a regular file: a FIFO or a
    // device of that name would hold the program up in an open or a read that never
    // ends. The source reads the descriptor that was checked and never opens the name
    // again, so a name swapped for something else afterwards is never followed.
    errno = 0;
    const int file = yFile::OpenRegularFile(path, "CVideoCapture:BuildGraph");
    const int openError = errno;
    if (file == -1) {
        yLog("CVideoCapture:BuildGraph, cannot open the video file %s!", path);
        SetSource(SourceState::Kind::kFailed, FileRefusal(path, openError).c_str());
        return false;
    }
    m_fileSource.reset(new (std::nothrow) CFileSource(file));
    if (!m_fileSource) {
        close(file);
        yLog("CVideoCapture:BuildGraph, no memory for the file source!");
        SetSource(SourceState::Kind::kFailed, "not enough memory");
        return false;
    }
    GstElement* source = m_fileSource->Element();
    if (!source || !gst_bin_add(GST_BIN(m_pipeline), source)) {
        yLog("CVideoCapture:BuildGraph, could not add File Source!");
        SetSource(SourceState::Kind::kFailed, "it cannot be read");
        return false;
    }
    GstElement* decoder = AddElement("decodebin", "File Decoder");
    if (!decoder || !Link(source, decoder)) return false;
    ConnectDecoder(decoder, converter);
    // Its player, before the pipeline runs: the bus handler tells it of errors and the end.
    m_player.reset(new (std::nothrow) CFilePlayer(m_pipeline, m_renderer.get()));
    return true;
}

int CVideoCapture::OnBusMessage(GstBus*, GstMessage* message, void* self) {
    auto* capture = static_cast<CVideoCapture*>(self);
    // The file's player follows the errors and the end. It exists from before the
    // pipeline runs until after this handler is gone (ReleaseGraph).
    if (CFilePlayer* player = capture ? capture->m_player.get() : nullptr) player->NoteMessage(message);
    GError* error = nullptr;
    gchar* debug = nullptr;
    // The details of an error or warning, on one line.
    auto oneLine = [](gchar* text) {
        for (gchar* p = text; p && *p; ++p)
            if (*p == '\n' || *p == '\r') *p = ' ';
        return text ? text : "";
    };
    switch (GST_MESSAGE_TYPE(message)) {
        case GST_MESSAGE_ERROR:
            gst_message_parse_error(message, &error, &debug);
            yLog("CVideoCapture:Bus, error from %s: %s (%s)", GST_MESSAGE_SRC_NAME(message),
                 error && error->message ? error->message : "", oneLine(debug));
            if (capture)
                capture->NoteBus(true, error && error->domain == GST_RESOURCE_ERROR && error->code == GST_RESOURCE_ERROR_BUSY,
                                 error ? error->message : nullptr);
            break;
        case GST_MESSAGE_WARNING:
            gst_message_parse_warning(message, &error, &debug);
            yLog("CVideoCapture:Bus, warning from %s: %s (%s)", GST_MESSAGE_SRC_NAME(message),
                 error && error->message ? error->message : "", oneLine(debug));
            break;
        case GST_MESSAGE_EOS:
            yLog("CVideoCapture:Bus, end of stream");
            if (capture) capture->NoteBus(false, false, nullptr);
            break;
        default:
            break;
    }
    g_clear_error(&error);
    g_free(debug);
    // A sync handler that drops a message owns it: each message holds a reference to
    // the element that posted it, and a message kept would keep the whole pipeline.
    gst_message_unref(message);
    return GST_BUS_DROP;
}

// ---- the picture source's state -------------------------------------------------------------

void CVideoCapture::NoteBus(bool error, bool busy, const char* reason) {
    std::lock_guard<std::mutex> hold(m_busMutex);
    if (error) {
        // The first error says what went wrong; those after it follow from it.
        if (m_busNews.error) return;
        m_busNews.error = true;
        m_busNews.busy = busy;
        m_busNews.reason = Reason(reason);
    } else {
        m_busNews.ended = true;
    }
    ++m_busNews.serial;
}

void CVideoCapture::ForgetBusNews() {
    std::lock_guard<std::mutex> hold(m_busMutex);
    m_busNews.error = m_busNews.busy = m_busNews.ended = false;
    m_busNews.reason.clear();
    m_busSerialSeen = m_busNews.serial;
}

void CVideoCapture::SetSource(SourceState::Kind kind, const char* reason) {
    m_source.kind = kind;
    m_source.busy = false;
    if (reason && *reason) m_source.reason = DisplayName(reason);
    else m_source.reason.Clear();
    ++m_source.serial;
}

void CVideoCapture::BeginSource(bool camera) {
    m_source.file = m_fileMode;
    if (m_fileMode) {
        m_source.name = DisplayName(m_start.kind == Start::Kind::kFile ? m_start.file.c_str() : kVideoFile);
    } else if (const yString* name = camera ? DeviceName(uint32_t(m_selectedDevice)) : nullptr) {
        m_source.name = *name;
    } else {
        m_source.name.Clear();
    }
    // Without a camera (and without the file) there is no source to tell of.
    SetSource(m_fileMode || camera ? SourceState::Kind::kStarting : SourceState::Kind::kNone);
}

void CVideoCapture::FollowSource() {
    using Kind = SourceState::Kind;
    const bool framesCame = m_renderer && m_renderer->SampleCount() > 0;
    if (m_source.kind == Kind::kStarting && framesCame) SetSource(Kind::kRunning);
    // The file's player left the end: it was stepped back, sought or started over.
    if (m_source.kind == Kind::kEnded && m_player && !m_player->Ended()) SetSource(Kind::kRunning);
    const bool live = m_source.kind == Kind::kStarting || m_source.kind == Kind::kRunning;
    bool error = false, busy = false, ended = false;
    std::string reason;
    {
        std::lock_guard<std::mutex> hold(m_busMutex);
        if (m_busNews.serial == m_busSerialSeen) return;
        m_busSerialSeen = m_busNews.serial;
        if (!live) return;
        error = m_busNews.error;
        busy = m_busNews.busy;
        ended = m_busNews.ended;
        if (error) reason = m_busNews.reason;
    }
    // An error before the first frame: it did not start; after it: it stopped.
    if (error) {
        SetSource(framesCame ? Kind::kStopped : Kind::kFailed, reason.c_str());
        m_source.busy = busy && !framesCame;
    } else if (ended) {
        SetSource(m_source.file ? Kind::kEnded : Kind::kStopped);
    }
}

bool CVideoCapture::MakePipeline() {
    m_pipeline = gst_pipeline_new("Capture Graph");
    if (!m_pipeline) {
        yLog("CVideoCapture:BuildGraph, could not create the pipeline!");
        return false;
    }
    gst_object_ref_sink(m_pipeline);
    if (GstBus* bus = gst_element_get_bus(m_pipeline)) {
        gst_bus_set_sync_handler(
            bus, [](GstBus* b, GstMessage* m, gpointer self) { return GstBusSyncReply(OnBusMessage(b, m, self)); },
            this, nullptr);
        gst_object_unref(bus);
    }
    return true;
}

GstElement* CVideoCapture::AddRenderer(bool live) {
    m_renderer.reset(new (std::nothrow) CCaptureRenderer(live));
    if (m_renderer) m_renderer->SetPlacement(m_placer, m_stretched);
    GstElement* sink = m_renderer ? m_renderer->Sink() : nullptr;
    if (sink && !gst_bin_add(GST_BIN(m_pipeline), sink)) sink = nullptr;
    return sink;
}

void CVideoCapture::WatchDevices() {
    // Made once and watching from then on, so that its providers keep their lists
    // current and post cameras plugged in and out on its bus (Poll reads it). A monitor
    // that cannot watch still lists.
    if (m_monitor) return;
    m_monitor = gst_device_monitor_new();
    if (!m_monitor) return;
    gst_device_monitor_add_filter(m_monitor, "Video/Source", nullptr);
    m_monitorStarted = gst_device_monitor_start(m_monitor);
    if (m_monitorStarted) m_monitorBus = gst_device_monitor_get_bus(m_monitor);
}

GstDevice* CVideoCapture::ChooseCamera(int32_t n) {
    // The camera at position n of the list as it stood before the new listing: an entry
    // of it keeps its reference through the listing below.
    GstDevice* chosen = nullptr;
    if (n >= 0 && uint32_t(n) < m_devices.Count()) {
        const auto* entry = static_cast<const Device*>(m_devices.GetAtIndex(uint32_t(n)));
        if (entry && entry->device) {
            chosen = GST_DEVICE(gst_object_ref(entry->device));
            m_selectedDevice = n;
        }
    }
    ListDevices();
    // Otherwise the first camera of the new list.
    if (!chosen && m_devices.Count() > 0) {
        const auto* entry = static_cast<const Device*>(m_devices.GetAtIndex(0));
        if (entry && entry->device) {
            chosen = GST_DEVICE(gst_object_ref(entry->device));
            m_selectedDevice = 0;
        }
    }
    return chosen;
}

GstElement* CVideoCapture::AddCamera(GstDevice* device) {
    if (!device) return nullptr;
    GstElement* camera = gst_device_create_element(device, "Capture Source");
    if (!camera) {
        yLog("CVideoCapture:BuildGraph, the camera gives no element!");
        return nullptr;
    }
    return gst_bin_add(GST_BIN(m_pipeline), camera) ? camera : nullptr;
}

void CVideoCapture::LinkSource(GstElement* camera, GstCaps* format, GstElement* sink) {
    if (m_fileMode) {
        // The camera ("8.avi" has one) stays in the pipeline unlinked, out of its state
        // changes, so it neither blocks nor stops the file.
        if (camera) gst_element_set_locked_state(camera, TRUE);
        const char* path = m_start.kind == Start::Kind::kFile ? m_start.file.c_str() : kVideoFile;
        if (GstElement* tail = sink ? BuildTail(sink) : nullptr) LinkFile(tail, path);
    } else if (camera && sink) {
        if (GstElement* tail = BuildTail(sink)) LinkCamera(camera, format, tail);
    }
}

void CVideoCapture::BuildGraph(int32_t n) {
    // One pipeline at a time.
    if (!CGStreamer::Init()) return;
    if (m_pipeline) ReleaseGraph();
    if (!MakePipeline()) return;
    ySettings* settings = ySettings::Instance();
    const bool fromSettings = m_start.kind == Start::Kind::kSettings;
    m_fileMode = m_start.kind == Start::Kind::kFile || (fromSettings && settings && settings->GetGameBool("avi"));
    m_pluggedDevice = -1;
    ForgetBusNews();

    GstElement* sink = AddRenderer(!m_fileMode);
    WatchDevices();
    // A file of the command line, or nothing, plays without a camera: the cameras are
    // listed for the menu, none is chosen.
    if (!fromSettings) ListDevices();
    GstDevice* chosen = fromSettings ? ChooseCamera(n) : nullptr;
    BeginSource(chosen != nullptr);
    GstElement* camera = AddCamera(chosen);
    // The format by "resolution", else the camera's own. The chosen camera's reference
    // stays as the camera in use, whose unplugging Poll watches for.
    GstCaps* format = (chosen && camera) ? ChooseFormat(chosen, camera) : nullptr;
    if (m_inUse) gst_object_unref(m_inUse);
    m_inUse = chosen;
    LinkSource(camera, format, sink);
    if (format) gst_caps_unref(format);

    // Run what was built, as far as it got.
    if (gst_element_set_state(m_pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        yLog("CVideoCapture:BuildGraph, the graph does not run!");
        // The element that refused posted its error (Poll takes it into the record);
        // a refusal without one is told here.
        bool told = false;
        {
            std::lock_guard<std::mutex> hold(m_busMutex);
            told = m_busNews.error;
        }
        if (!told && m_source.kind == SourceState::Kind::kStarting)
            SetSource(SourceState::Kind::kFailed, "it does not start");
    }
}

void CVideoCapture::ReleaseGraph() {
    // Stop first: after the change to NULL no streaming thread runs, so no frame
    // reaches the renderer that goes below.
    if (m_pipeline) {
        gst_element_set_state(m_pipeline, GST_STATE_NULL);
        // The camera kept out of the state changes (with the file) is not stopped by
        // them, yet a failed start of the file moves it to READY (opened) on undoing:
        // it goes to NULL on its own.
        if (GstElement* camera = gst_bin_get_by_name(GST_BIN(m_pipeline), "Capture Source")) {
            gst_element_set_state(camera, GST_STATE_NULL);
            gst_object_unref(camera);
        }
        if (GstBus* bus = gst_element_get_bus(m_pipeline)) {
            gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
            gst_object_unref(bus);
        }
        // The file's player, which the handler told, before the pipeline it steers.
        m_player.reset();
        // The pipeline with every element in it.
        gst_object_unref(m_pipeline);
        m_pipeline = nullptr;
    }
    m_converter = nullptr;
    m_player.reset();
    // The video file, which the stopped source reads no more, and the camera the
    // pipeline was made of.
    m_fileSource.reset();
    if (m_inUse) gst_object_unref(m_inUse);
    m_inUse = nullptr;
    m_renderer.reset();
    m_selectedDevice = -1;
    m_pluggedDevice = -1;
    if (m_source.kind != SourceState::Kind::kNone) SetSource(SourceState::Kind::kNone);
}

void CVideoCapture::SelectDevice(int32_t position) {
    // A camera chosen: a file of the command line (or nothing) gives way to it.
    m_start = Start::Settings();
    ReleaseGraph();
    BuildGraph(position);
}

void CVideoCapture::SetStretched(bool stretched) {
    if (stretched == m_stretched) return;
    m_stretched = stretched;
    if (m_renderer) m_renderer->SetPlacement(m_placer, m_stretched);
}

bool CVideoCapture::Poll() {
    const bool changed = ApplyDeviceMessages();
    if (m_renderer) m_renderer->Update();
    FollowSource();
    return changed;
}

bool CVideoCapture::IsRunning() const {
    if (!m_pipeline) return false;
    if (m_selectedDevice != -1) return true;
    if (!m_fileMode) return false;
    // "8.avi" counts however it fares; a file of the command line while it plays.
    return m_start.kind != Start::Kind::kFile || (m_player && !m_player->Failed());
}
