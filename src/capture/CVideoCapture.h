#pragma once

// The capture manager: it lists the machine's video cameras, builds the capture
// pipeline that feeds the chosen camera (or the test video "8.avi") into the renderer
// (CCaptureRenderer), and starts it. It keeps the list of cameras with their display
// names for the camera menu and the list position of the camera in use. Choosing another
// camera tears the whole pipeline down and builds it anew.
//
// Settings (ySettings::Instance(), game section): "resolution" chooses the camera's
// format by width; "avi" = "true" (any letter case) plays "8.avi" from the current folder
// instead of the camera.
//
// The pipeline of a camera:
//   camera element ! capsfilter (chosen format) [! decodebin for compressed formats]
//     ! videoconvert ! BGR ! renderer's appsink
// and of the file:
//   filesrc location=8.avi ! decodebin ! videoconvert ! BGR ! appsink,
// with the camera element still made and added but not linked, and kept out of the
// pipeline's state changes so that it neither starts nor stops the file.
//
// Every operation runs on the main thread. GStreamer's own threads deliver the frames
// to the renderer. The pipeline's bus is read as messages are posted (a sync handler):
// errors, warnings and the end of the stream are logged and dropped with every other
// message, so nothing piles up and no failure stops anything else; the tool keeps the
// last picture (or none) and the manager still switches cameras.
//
// Each frame, before it draws the picture, the application calls Poll(), then reads
// renderer()->pictureSurfaceId(), pictureWidth() and pictureHeight(). Frames that arrive
// before Poll has made the picture surface are skipped.

#include <cstdint>
#include <memory>
#include <string>

#include "capture/CCaptureRenderer.h"
#include "core/yList.h"
#include "core/yString.h"

typedef struct _GstBus GstBus;
typedef struct _GstCaps GstCaps;
typedef struct _GstDevice GstDevice;
typedef struct _GstDeviceMonitor GstDeviceMonitor;
typedef struct _GstElement GstElement;
typedef struct _GstMessage GstMessage;

class CVideoCapture {
public:
    // One camera of the list.
    struct Device {
        GstDevice* device = nullptr;  // one reference, owned by the entry
        yString name;                 // the display name (UTF-16 form from its UTF-8)
    };

    // Empty list, selectedDevice -1, then BuildGraph(-1).
    CVideoCapture();
    // Frees the device entries, then ReleaseGraph.
    virtual ~CVideoCapture();
    CVideoCapture(const CVideoCapture&) = delete;
    CVideoCapture& operator=(const CVideoCapture&) = delete;

    // Lists the cameras afresh and builds and starts the pipeline for the camera at list
    // position n of the list as it was before the new listing (so an unplugged camera's
    // position still names the camera that was there); -1, or a position without a
    // camera, takes the first camera of the new list. Logs "Scanning..." before each
    // request of the listing and "name: %s" for each camera. Without any camera
    // selectedDevice stays as it was. Call it after ReleaseGraph (SelectDevice does).
    void BuildGraph(int32_t n);
    // Stops the pipeline (to NULL, so no frame reaches the renderer any more), releases
    // it and destroys the renderer; selectedDevice becomes -1. The list stays. Must not
    // be called while holding the surface manager's lock.
    void ReleaseGraph();
    // ReleaseGraph, then BuildGraph(position).
    void SelectDevice(int32_t position);

    // Main thread, once every frame before the picture is drawn: lets the renderer turn
    // a format it accepted into the picture surface (CCaptureRenderer::Update).
    void Poll();

    // The cameras of the last listing, in a stable order (by device path where a camera
    // has one, then by name; a camera that two providers list appears once). Elements
    // are const Device pointers; walk it with GetAtIndex.
    const yList& devices() const { return m_devices; }
    // Number of cameras listed, and the display name of the one at position (null
    // outside the list).
    uint32_t DeviceCount() const { return m_devices.Count(); }
    const yString* DeviceName(uint32_t position) const;
    // List position of the camera in use; -1 when none.
    int32_t selectedDevice() const { return m_selectedDevice; }
    // The renderer of the current pipeline; null after ReleaseGraph or when it could not
    // be made.
    CCaptureRenderer* renderer() const { return m_renderer.get(); }
    // The current pipeline, for inspection; null when there is none.
    GstElement* Pipeline() const { return m_pipeline; }

    // Initialises GStreamer once in the process (later calls return the first result).
    // False, logged, when it cannot be initialised; the manager then lists no camera.
    static bool InitGStreamer();

private:
    // Step 6 of BuildGraph: the fresh listing into the entries.
    void ListDevices();
    // Discards every entry.
    void ClearDevices();
    // Step 9: the caps the camera is to deliver (owned by the caller), from its caps and
    // "resolution"; null when the device announces none.
    GstCaps* ChooseFormat(GstDevice* device, GstElement* camera);
    // Step 10 for the camera: links camera ! capsfilter [! decodebin] ! converter.
    bool LinkCamera(GstElement* camera, GstCaps* format, GstElement* converter);
    // Step 10 for the file: filesrc ! decodebin ! converter.
    bool LinkFile(GstElement* converter);
    // Makes the chain videoconvert ! BGR ! sink and returns its first element.
    GstElement* BuildTail(GstElement* sink);
    // Makes and adds an element; logs and gives null when the factory is missing.
    GstElement* AddElement(const char* factory, const char* name);
    // The bus handler: logs errors, warnings and the end of the stream; drops (and
    // releases) every message.
    static int OnBusMessage(GstBus* bus, GstMessage* message, void* self);

    GstElement* m_pipeline = nullptr;             // the pipeline; owned
    std::unique_ptr<CCaptureRenderer> m_renderer; // created with each pipeline
    GstDeviceMonitor* m_monitor = nullptr;        // lists "Video/Source" devices; owned
    int32_t m_selectedDevice = -1;                // list position of the camera in use
    yList m_devices;                              // Device pointers, owned, in list order
};
