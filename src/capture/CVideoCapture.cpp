#include "capture/CVideoCapture.h"

#include <gst/gst.h>

#include <algorithm>
#include <new>
#include <string>
#include <tuple>
#include <vector>

#include "config/ySettings.h"
#include "core/yLog.h"

namespace {

// The file the "avi" setting plays, from the current folder.
const char kVideoFile[] = "8.avi";

// A camera of the fresh listing, before it becomes an entry.
struct yListedDevice {
    GstDevice* device = nullptr;  // one reference
    std::string path;             // its device path; "" when it has none
    int pathKind = 0;             // which property gave the path (lower is preferred)
    std::string name;             // display name, UTF-8
};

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

// decodebin's new pad: the first video pad goes to the converter.
void OnDecodedPad(GstElement*, GstPad* pad, gpointer converter) {
    GstCaps* caps = gst_pad_get_current_caps(pad);
    if (!caps) caps = gst_pad_query_caps(pad, nullptr);
    const bool video = caps && gst_caps_get_size(caps) > 0 &&
                       g_str_has_prefix(gst_structure_get_name(gst_caps_get_structure(caps, 0)), "video/");
    if (caps) gst_caps_unref(caps);
    if (!video) return;
    GstPad* target = gst_element_get_static_pad(static_cast<GstElement*>(converter), "sink");
    if (target && !gst_pad_is_linked(target) && gst_pad_link(pad, target) != GST_PAD_LINK_OK)
        yLog("CVideoCapture:BuildGraph, could not link the decoder to the converter!");
    if (target) gst_object_unref(target);
}

// Links a to b, logging a failure.
bool Link(GstElement* a, GstElement* b) {
    if (gst_element_link(a, b)) return true;
    yLog("CVideoCapture:BuildGraph, could not link %s to %s!", GST_OBJECT_NAME(a), GST_OBJECT_NAME(b));
    return false;
}

}  // namespace

// ---- set-up -------------------------------------------------------------------------------

bool CVideoCapture::InitGStreamer() {
    static const bool ok = [] {
        GError* error = nullptr;
        if (gst_init_check(nullptr, nullptr, &error)) return true;
        yLog("CVideoCapture:InitGStreamer, %s", error && error->message ? error->message : "failed");
        g_clear_error(&error);
        return false;
    }();
    return ok;
}

CVideoCapture::CVideoCapture() { BuildGraph(-1); }

CVideoCapture::~CVideoCapture() {
    ClearDevices();
    ReleaseGraph();
}

const yString* CVideoCapture::DeviceName(uint32_t position) const {
    const auto* entry = static_cast<const Device*>(m_devices.GetAtIndex(position));
    return entry ? &entry->name : nullptr;
}

// ---- the device list ------------------------------------------------------------------------

void CVideoCapture::ClearDevices() {
    for (uint32_t i = 0; i < m_devices.Count(); ++i) {
        auto* entry = static_cast<Device*>(m_devices.GetAtIndex(i));
        if (!entry) continue;
        if (entry->device) gst_object_unref(entry->device);
        delete entry;
    }
    m_devices.Clear();
}

void CVideoCapture::ListDevices() {
    ClearDevices();
    if (!m_monitor) return;

    // Every camera the providers list, with its path and name.
    std::vector<yListedDevice> listed;
    GList* found = gst_device_monitor_get_devices(m_monitor);
    for (GList* l = found; l; l = l->next) {
        yListedDevice d;
        d.device = GST_DEVICE(l->data);  // the list's reference moves here
        d.path = DevicePath(d.device, &d.pathKind);
        if (gchar* name = gst_device_get_display_name(d.device)) {
            d.name = name;
            g_free(name);
        }
        listed.push_back(std::move(d));
    }
    g_list_free(found);

    // A stable order: by path (cameras without one last), then by name. A camera that
    // two providers list has the same path in both: the first of them stays.
    auto key = [](const yListedDevice& d) { return std::make_tuple(d.path.empty(), d.path, d.pathKind, d.name); };
    std::stable_sort(listed.begin(), listed.end(),
                     [&](const yListedDevice& a, const yListedDevice& b) { return key(a) < key(b); });
    std::vector<yListedDevice> unique;
    for (yListedDevice& d : listed) {
        if (!unique.empty() && !d.path.empty() && unique.back().path == d.path) {
            gst_object_unref(d.device);
            continue;
        }
        unique.push_back(std::move(d));
    }

    // The entries, one request at a time.
    size_t next = 0;
    for (;;) {
        yLog("Scanning...");
        if (next == unique.size()) break;
        yListedDevice& d = unique[next++];
        Device* entry = new (std::nothrow) Device;
        if (!entry) {
            gst_object_unref(d.device);
            continue;
        }
        entry->device = d.device;
        if (!d.name.empty()) {
            glong units = 0;
            gunichar2* wide = g_utf8_to_utf16(d.name.c_str(), -1, nullptr, &units, nullptr);
            if (wide) entry->name = reinterpret_cast<const char16_t*>(wide);
            else entry->name = d.name.c_str();
            g_free(wide);
            yLog("name: %s", d.name.c_str());
        }
        if (!m_devices.Append(entry)) {
            gst_object_unref(entry->device);
            delete entry;
        }
    }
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
        yLog("Frame rate: %d", 0);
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
    GstElement* convert = AddElement("videoconvert", "Converter");
    GstElement* bgr = AddElement("capsfilter", "BGR");
    if (!convert || !bgr) return nullptr;
    GstCaps* caps = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "BGR", nullptr);
    g_object_set(bgr, "caps", caps, nullptr);
    gst_caps_unref(caps);
    // The renderer takes the rows in GStreamer's order and puts each in its place.
    if (!Link(convert, bgr) || !Link(bgr, sink)) return nullptr;
    return convert;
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
    g_signal_connect(decoder, "pad-added", G_CALLBACK(OnDecodedPad), converter);
    return true;
}

bool CVideoCapture::LinkFile(GstElement* converter) {
    GstElement* source = AddElement("filesrc", "File Source");
    GstElement* decoder = AddElement("decodebin", "File Decoder");
    if (!source || !decoder) return false;
    g_object_set(source, "location", kVideoFile, nullptr);
    if (!Link(source, decoder)) return false;
    g_signal_connect(decoder, "pad-added", G_CALLBACK(OnDecodedPad), converter);
    return true;
}

int CVideoCapture::OnBusMessage(GstBus*, GstMessage* message, void*) {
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
            break;
        case GST_MESSAGE_WARNING:
            gst_message_parse_warning(message, &error, &debug);
            yLog("CVideoCapture:Bus, warning from %s: %s (%s)", GST_MESSAGE_SRC_NAME(message),
                 error && error->message ? error->message : "", oneLine(debug));
            break;
        case GST_MESSAGE_EOS:
            yLog("CVideoCapture:Bus, end of stream");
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

void CVideoCapture::BuildGraph(int32_t n) {
    // 1. GStreamer for the process; one pipeline at a time.
    if (!InitGStreamer()) return;
    if (m_pipeline) ReleaseGraph();

    // 2. The pipeline, its bus read as messages arrive.
    m_pipeline = gst_pipeline_new("Capture Graph");
    if (!m_pipeline) {
        yLog("CVideoCapture:BuildGraph, could not create the pipeline!");
        return;
    }
    gst_object_ref_sink(m_pipeline);
    if (GstBus* bus = gst_element_get_bus(m_pipeline)) {
        gst_bus_set_sync_handler(
            bus, [](GstBus* b, GstMessage* m, gpointer self) { return GstBusSyncReply(OnBusMessage(b, m, self)); },
            this, nullptr);
        gst_object_unref(bus);
    }
    ySettings* settings = ySettings::Instance();
    const bool file = settings && settings->GetGameBool("avi");

    // 3. The renderer, its sink in the pipeline.
    m_renderer.reset(new (std::nothrow) CCaptureRenderer(!file));
    GstElement* sink = m_renderer ? m_renderer->Sink() : nullptr;
    if (sink && !gst_bin_add(GST_BIN(m_pipeline), sink)) sink = nullptr;

    // 4. The device monitor on video sources.
    if (!m_monitor) {
        m_monitor = gst_device_monitor_new();
        if (m_monitor) gst_device_monitor_add_filter(m_monitor, "Video/Source", nullptr);
    }

    // 5. The camera at position n of the list as it stood before the new listing.
    GstDevice* chosen = nullptr;
    if (n != -1 && n >= 0 && uint32_t(n) < m_devices.Count()) {
        const auto* entry = static_cast<const Device*>(m_devices.GetAtIndex(uint32_t(n)));
        if (entry && entry->device) {
            chosen = GST_DEVICE(gst_object_ref(entry->device));
            m_selectedDevice = n;
        }
    }

    // 6. The fresh listing.
    ListDevices();

    // 7. Otherwise the first camera.
    if (!chosen && m_devices.Count() > 0) {
        const auto* entry = static_cast<const Device*>(m_devices.GetAtIndex(0));
        if (entry && entry->device) {
            chosen = GST_DEVICE(gst_object_ref(entry->device));
            m_selectedDevice = 0;
        }
    }

    // 8. The camera's element in the pipeline.
    GstElement* camera = chosen ? gst_device_create_element(chosen, "Capture Source") : nullptr;
    if (chosen && !camera) yLog("CVideoCapture:BuildGraph, the camera gives no element!");
    if (camera && !gst_bin_add(GST_BIN(m_pipeline), camera)) camera = nullptr;

    // 9. The format by "resolution", else the camera's own.
    GstCaps* format = (chosen && camera) ? ChooseFormat(chosen, camera) : nullptr;
    if (chosen) gst_object_unref(chosen);

    // 10. The source of the picture, through the converters into the renderer.
    if (file) {
        // The camera stays in the pipeline unlinked, out of its state changes, so it
        // neither blocks nor stops the file.
        if (camera) gst_element_set_locked_state(camera, TRUE);
        if (GstElement* tail = sink ? BuildTail(sink) : nullptr) LinkFile(tail);
    } else if (camera && sink) {
        if (GstElement* tail = BuildTail(sink)) LinkCamera(camera, format, tail);
    }
    if (format) gst_caps_unref(format);

    // 11., 12. Run what was built.
    if (gst_element_set_state(m_pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
        yLog("CVideoCapture:BuildGraph, the graph does not run!");
}

void CVideoCapture::ReleaseGraph() {
    // 1. Stop: after the change to NULL no streaming thread runs, so no frame reaches
    //    the renderer that goes below.
    if (m_pipeline) {
        gst_element_set_state(m_pipeline, GST_STATE_NULL);
        if (GstBus* bus = gst_element_get_bus(m_pipeline)) {
            gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
            gst_object_unref(bus);
        }
        // 2., 3. The pipeline with every element in it.
        gst_object_unref(m_pipeline);
        m_pipeline = nullptr;
    }
    if (m_monitor) gst_object_unref(m_monitor);
    m_monitor = nullptr;
    // 4. The renderer.
    m_renderer.reset();
    // 6.
    m_selectedDevice = -1;
}

void CVideoCapture::SelectDevice(int32_t position) {
    ReleaseGraph();
    BuildGraph(position);
}

void CVideoCapture::Poll() {
    if (m_renderer) m_renderer->Update();
}
