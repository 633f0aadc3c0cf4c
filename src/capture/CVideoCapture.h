#pragma once

// The capture manager: it lists the machine's video cameras, builds the capture
// pipeline that feeds the chosen camera (or a video file) into the renderer
// (CCaptureRenderer), and starts it. It keeps the list of cameras with their display
// names for the camera menu and the list position of the camera in use. Choosing another
// camera tears the whole pipeline down and builds it anew.
//
// What it plays first (Start): what the settings say, a video file (the program's
// command line names one), or nothing until a camera is chosen (a command line it
// cannot take). With the settings (ySettings::Instance(), game section): "resolution"
// chooses the camera's format by width; "avi" = "true" (any letter case) plays "8.avi"
// from the current folder instead of the camera. A file of the command line plays
// instead of any camera: none is chosen or made (selectedDevice -1), every camera is
// listed, and choosing one (SelectDevice) leaves the file for the camera, as it leaves
// nothing; from then on the settings decide again.
//
// The pipeline of a camera:
//   camera element ! capsfilter (chosen format) [! decodebin for compressed formats]
//     ! tail
// and of a file:
//   File Source (CFileSource on the opened file) ! decodebin ! tail,
// with, for "8.avi", the camera element still made and added but not linked, and kept
// out of the pipeline's state changes so that it neither starts nor stops the file. The
// tail is
//   videoscale ("Scaler", multi-tap bilinear) ! capsfilter ("Size")
//     ! videoconvert ! capsfilter ("BGR": BGRx) ! renderer's appsink:
// a picture larger than its place on the screen is shrunk to that place's size (the
// renderer sets "Size", see CCaptureRenderer::ShrinkWith) while it is still in the
// source's pixel format, before the one conversion, into the 32-bit order the picture
// surface holds. The place is the placer's (given at construction) for the source's
// shape and the stretch of SetStretched; without a placer nothing is shrunk.
//
// The file is opened once, without blocking, and kept only when it is a regular file
// (yFile::OpenRegularFile); the source reads that descriptor, which stays open while the
// pipeline lives, and never the name. A file that is missing, or is a FIFO, a device,
// a directory or a link to one, is logged ("CVideoCapture:BuildGraph, cannot open the
// video file 8.avi!", with the file's name) and gives no source: no picture, the menu as
// always. A file that opens plays through decodebin, so any container and codec that
// the installed GStreamer plugins decode; its player (player(), CFilePlayer) pauses,
// steps and seeks it and tells where its picture stands.
//
// Every operation runs on the main thread. GStreamer's own threads deliver the frames
// to the renderer. The pipeline's bus is read as messages are posted (a sync handler):
// errors, warnings and the end of the stream are logged (a file's player is told of
// errors and the end) and dropped with every other message, so nothing piles up and no
// failure stops anything else; the tool keeps the last picture (or none) and the manager
// still switches cameras.
//
// What the picture source does is one state record (SourceState, read through
// Source()), so that the application can say it without asking GStreamer:
//   kNone      no source: no camera and no file, or the pipeline released
//   kStarting  the pipeline was started for the camera or the file; no frame yet
//   kRunning   frames came (the renderer counted one)
//   kFailed    it did not start: an error before the first frame (a camera in use
//              elsewhere is busy), a file that is missing or not a regular file, a
//              pipeline that refused to start
//   kStopped   it stopped after its first frame: an error, the end of a camera's
//              stream, the camera in use unplugged (the record keeps its name)
//   kEnded     the file played to its end; once its player leaves the end (a step
//              back, a seek, Home) it is kRunning again
// The bus handler, on whatever thread posts, only notes the first error (its message
// and whether it says the device is busy) and the end of the stream, under a mutex of
// its own; Poll, on the main thread, turns what it noted and the renderer's frame count
// into the record. Each BuildGraph starts the record anew (kStarting, or kFailed or
// kNone as above) and ReleaseGraph ends it (kNone); every change counts up its serial.
// Logged besides: "CVideoCapture:BuildGraph, the graph does not run!".
//
// Each frame, before it draws the picture, the application calls Poll(), then reads
// renderer()->pictureSurfaceId(), pictureWidth() and pictureHeight(). Frames that arrive
// before Poll has made the picture surface are skipped.
//
// Cameras plugged in and out: from the first BuildGraph until the destructor a device
// monitor on "Video/Source" watches the cameras (its providers keep their lists current,
// and BuildGraph's listing reads those lists). Poll reads the monitor's device-added and
// device-removed messages without waiting and applies them to the list:
//   - a camera plugged in enters `devices` at its place in the stable order; the camera
//     in use keeps running and selectedDevice follows it to its new position;
//   - a camera unplugged leaves the list; when it is the camera in use, its pipeline is
//     released (no frame after it, no renderer, no picture) and selectedDevice becomes
//     -1, and no camera runs until one is chosen; with "avi" (or a file of the command
//     line) the file plays on;
//   - a camera that two providers list stays one entry whichever listing stands for it;
//     the listing the pipeline was made of going counts as the camera in use going;
//   - a camera that SelectDevice runs although it was already unplugged (its message
//     not yet applied, as the listing rule allows) is released by the next Poll.
// Logged: "CVideoCapture:Poll, camera plugged in: %s", "... camera unplugged: %s" with
// the display name, and "... the camera in use was unplugged".
// What the application does each frame, on the main thread:
//
//     if (capture->Poll()) {                     // devices or selectedDevice changed
//         if (!capture->IsRunning() && capture->PluggedDevice() != -1)
//             capture->SelectDevice(capture->PluggedDevice());   // show the new camera
//         BuildCameraMenu();                     // the new list, the camera in use
//     }
//     ... then renderer() (null after the camera in use went) for the picture.
//
// SelectDevice lists the cameras afresh as it always did; the caller rebuilds its menu
// after it, as after a click. Poll reports only what the messages changed, so with no
// camera plugged in or out it returns false and changes nothing.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "capture/CCaptureRenderer.h"
#include "capture/CFilePlayer.h"
#include "capture/CFileSource.h"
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

        Device() = default;
        // Releases the reference to device.
        ~Device();
        Device(const Device&) = delete;
        Device& operator=(const Device&) = delete;
        // Stands for camera from now on: a reference of its own to camera, the one to
        // the camera before released.
        void Replace(GstDevice* camera);
    };

    // What a new manager plays before a camera is chosen.
    struct Start {
        enum class Kind {
            kSettings,  // the first camera, or "8.avi" when "avi" is set
            kFile,      // the video file named by file
            kNothing,   // no picture until a camera is chosen
        };
        Kind kind = Kind::kSettings;
        std::string file;  // for kFile: its path, as the command line gave it

        static Start Settings() { return Start(); }
        static Start File(const std::string& path) {
            Start s;
            s.kind = Kind::kFile;
            s.file = path;
            return s;
        }
        static Start Nothing() {
            Start s;
            s.kind = Kind::kNothing;
            return s;
        }
    };


    // What the picture source does (see above). Main thread, as of the last Poll,
    // BuildGraph or ReleaseGraph.
    struct SourceState {
        enum class Kind { kNone, kStarting, kRunning, kFailed, kStopped, kEnded };
        Kind kind = Kind::kNone;
        bool file = false;      // the source is the video file, not a camera
        bool busy = false;      // kFailed: the camera is busy (GStreamer's resource-busy error)
        yString name;           // the camera's display name, or the video file's name
        yString reason;         // kFailed, kStopped: why, in GStreamer's words where it gave
                                // them ("" when there are none)
        uint32_t serial = 0;    // counts the changes of the record
    };


    // Empty list, selectedDevice -1, then BuildGraph(-1) for what start says. placer: how
    // the application shows the picture, for the pipeline's shrinking; null: pictures
    // keep their size.
    explicit CVideoCapture(const Start& start = Start::Settings(), CPicturePlacer placer = nullptr);
    // Frees the device entries, then ReleaseGraph, then stops the device monitor.
    virtual ~CVideoCapture();
    CVideoCapture(const CVideoCapture&) = delete;
    CVideoCapture& operator=(const CVideoCapture&) = delete;

    // Lists the cameras afresh and builds and starts the pipeline for the camera at list
    // position n of the list as it was before the new listing (so an unplugged camera's
    // position still names the camera that was there); -1, or a position without a
    // camera, takes the first camera of the new list. Logs "Scanning..." before each
    // request of the listing and "name: %s" for each camera. Without any camera
    // selectedDevice stays as it was. Call it after ReleaseGraph (SelectDevice does).
    // While the start is a file of the command line (or nothing) it lists the cameras
    // but chooses none and plays the file (or nothing); n does not matter then.
    void BuildGraph(int32_t n);
    // Stops the pipeline (to NULL, so no frame reaches the renderer any more), releases
    // it, closes the video file and destroys the renderer; selectedDevice becomes -1.
    // The list stays. Must not be called while holding the surface manager's lock.
    void ReleaseGraph();
    // ReleaseGraph, then BuildGraph(position) for the camera: a camera chosen leaves a
    // file of the command line (or nothing), and the settings decide again.
    void SelectDevice(int32_t position);
    // Whether the picture is shown stretched over the whole area (the placer's
    // stretched): from now on, for every pipeline, frames are shrunk to that place.
    // Cheap when it does not change, so it may be called every frame.
    void SetStretched(bool stretched);

    // Main thread, once every frame before the picture is drawn: applies the cameras
    // the device monitor reports plugged in or out since the last call (see above; the
    // release of the camera in use included, so it must not be called while holding the
    // surface manager's lock), then lets the renderer turn a format it accepted into the
    // picture surface (CCaptureRenderer::Update). Never waits. True when `devices` or
    // selectedDevice changed in this call: the caller rebuilds its menu.
    bool Poll();
    // The picture source's state record (see above).
    const SourceState& Source() const { return m_source; }
    // List position of the camera the last Poll saw plugged in (the first in list order
    // when several came); -1 when it saw none, and after BuildGraph and ReleaseGraph.
    int32_t PluggedDevice() const { return m_pluggedDevice; }
    // Whether a picture source runs: a camera is in use (selectedDevice != -1, whether
    // or not it delivers), or with "avi" the pipeline plays the file, or a file of the
    // command line opened and plays (no error reported). False after ReleaseGraph, with
    // no camera, once the camera in use was unplugged, with nothing to play, and for a
    // file of the command line that cannot be opened or played.
    bool IsRunning() const;

    // The cameras of the last listing, with those plugged in and out since applied by
    // Poll, in a stable order (by device path where a camera has one, the numbers in it
    // compared by value, then by name; a camera that two providers list appears once).
    // Elements are const Device pointers; walk it with GetAtIndex.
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
    // The player of the file the pipeline plays (the command line's or "8.avi"): null
    // for a camera, for nothing, and when the file could not be opened. It goes with the
    // pipeline.
    CFilePlayer* player() const { return m_player.get(); }
    // What the manager plays while no camera was chosen since it was made.
    const Start& start() const { return m_start; }

    // A display name as GStreamer gives it (UTF-8, up to its first NUL byte) as the
    // entry's text: its UTF-16 form (characters beyond U+FFFF as surrogate pairs); a
    // name that is not valid UTF-8 keeps its bytes, each byte b the code unit b.
    static yString DisplayName(const std::string& utf8);

    // The order of device paths: runs of digits compare by their value, so /dev/video2
    // comes before /dev/video10; everything else compares byte by byte. Paths whose
    // numbers agree in value but not in leading zeros ("video01", "video1") fall back to
    // their bytes, so only equal paths compare equal. Negative, 0 or positive as a comes
    // before, with or after b.
    static int ComparePaths(const std::string& a, const std::string& b);

private:
    // A camera as the providers list it; the same camera may be listed twice.
    struct Listed {
        GstDevice* device = nullptr;  // one reference
        std::string path;             // its device path; "" when it has none
        int pathKind = 0;             // which property gave the path (lower is preferred)
        std::string name;             // display name, UTF-8
    };

    // What one Poll's device messages told.
    struct DeviceNews {
        std::vector<GstDevice*> arrived;  // cameras that came (known, so alive)
        bool knownChanged = false;        // the known cameras changed
        bool inUseGone = false;           // the camera in use was unplugged
    };

    // BuildGraph's steps, in their order. The pipeline, its bus read as messages are
    // posted; false, logged, when it cannot be made.
    bool MakePipeline();
    // A new renderer (live: a camera's), its sink added to the pipeline; the sink, null
    // when there is none.
    GstElement* AddRenderer(bool live);
    // The device monitor on video sources, made and started once.
    void WatchDevices();
    // The camera at position n of the list as it was before the new listing, the list
    // listed afresh, else its first camera; selectedDevice set to the position taken.
    // A reference of the caller's; null without any camera.
    GstDevice* ChooseCamera(int32_t n);
    // The camera's element in the pipeline ("Capture Source"); null, logged when the
    // device gives none, without a device or when it cannot be added.
    GstElement* AddCamera(GstDevice* device);
    // The source of the picture, through the converters into sink: the file (the camera
    // kept out) or the camera in format.
    void LinkSource(GstElement* camera, GstCaps* format, GstElement* sink);
    // The fresh listing into the entries (ChooseCamera).
    void ListDevices();
    // Discards every entry.
    void ClearDevices();
    // Discards every camera known from the listing and the messages.
    void ClearKnown();
    // Poll's first half: the monitor's messages applied; true when the list or
    // selectedDevice changed.
    bool ApplyDeviceMessages();
    // ApplyDeviceMessages' steps, in their order. The messages waiting (at most
    // kMessagesPerPoll), applied to the known cameras.
    DeviceNews ReadDeviceMessages();
    // The camera in use went: its pipeline goes with it, or with "avi" only the camera
    // (the file plays on); selectedDevice -1 either way.
    void DropUnpluggedCamera();
    // The entries in order (positions in m_known), rebuilt when they differ; true when
    // they did.
    bool FollowOrder(const std::vector<size_t>& order);
    // List position of the entry of device; -1 when none.
    int32_t EntryPosition(const GstDevice* device) const;
    // List position of the first entry whose camera is among arrived; -1 when none.
    int32_t FirstArrived(const std::vector<GstDevice*>& arrived) const;
    // The entries made anew in the order of m_known, keeping the entry of each camera
    // that stays; logs the cameras that came and went.
    void RebuildEntries(const std::vector<size_t>& order);
    // Position in m_known of device; -1 when it is not known.
    int32_t FindKnown(const GstDevice* device) const;
    // A camera's path and name; takes over the caller's reference to device.
    static Listed MakeListed(GstDevice* device);
    // The list order of known: positions in known, by path (ComparePaths; cameras
    // without one last), then by name, first come first where all is equal; of the
    // cameras with the same path only the first stays. group (may be null) receives for
    // each camera of known the position in that order of the camera that stands for it.
    static std::vector<size_t> ListOrder(const std::vector<Listed>& known, std::vector<size_t>* group);
    // A new entry for a camera (its own reference, the name by DisplayName); null when it
    // cannot be allocated.
    static Device* MakeEntry(const Listed& camera);
    // The caps the camera is to deliver (owned by the caller), from its caps and
    // "resolution"; null when the device announces none. Caps as wide as "resolution"
    // log "Frame rate: %d" with the rate the device announces with them in whole frames
    // a second (0 for a range or a list of rates), and "SetFormat Failed" when the
    // camera refuses them.
    GstCaps* ChooseFormat(GstDevice* device, GstElement* camera);
    // LinkSource for the camera: links camera ! capsfilter [! decodebin] ! converter.
    bool LinkCamera(GstElement* camera, GstCaps* format, GstElement* converter);
    // LinkSource for a file: opens the file at path (m_fileSource), then its source !
    // decodebin ! converter, and makes its player. False, logged, when the file is not
    // there or not a regular file.
    bool LinkFile(GstElement* converter, const char* path);
    // Makes the chain videoscale ! Size ! videoconvert ! BGR ! sink, the renderer
    // shrinking through the first two, and returns its first element.
    GstElement* BuildTail(GstElement* sink);
    // Makes and adds an element; logs and gives null when the factory is missing.
    GstElement* AddElement(const char* factory, const char* name);
    // decodebin's signals for a decoder in front of converter (remembered as m_converter):
    // JPEG pictures large enough are left to the shrinking decoder.
    void ConnectDecoder(GstElement* decoder, GstElement* converter);
    // "autoplug-continue": false (decode no further) for the JPEG pictures that the
    // shrinking decoder takes.
    static int OnDecoderCaps(GstElement* decodebin, GstPad* pad, GstCaps* caps, void* self);
    // "pad-added": links the first video pad to the converter, a JPEG pad through a
    // shrinking decoder made for it.
    static void OnDecodedPad(GstElement* decodebin, GstPad* pad, void* self);
    // The shrinking decoder in the pipeline, linked to the converter and running: its
    // sink pad (a reference for the caller), or null, logged.
    GstPad* AddShrinkingDecoder();
    // The bus handler: logs errors, warnings and the end of the stream, tells the file's
    // player of them, notes the first error and the end for the state record (NoteBus);
    // drops (and releases) every message.
    static int OnBusMessage(GstBus* bus, GstMessage* message, void* self);

    // What the bus handler noted of the current pipeline for the state record.
    struct BusNews {
        uint32_t serial = 0;   // counts what was noted
        bool error = false;    // an error came; the first one's details below
        bool busy = false;     // it said the device is busy
        std::string reason;    // its message, UTF-8
        bool ended = false;    // the end of the stream came
    };
    // Any thread: notes an error (with its message and whether the device is busy) or
    // the end of the stream.
    void NoteBus(bool error, bool busy, const char* reason);
    // Nothing noted for the pipeline about to start.
    void ForgetBusNews();
    // The state record from here on: kind with reason (UTF-8, null for none); the name
    // and the source's kind stay.
    void SetSource(SourceState::Kind kind, const char* reason = nullptr);
    // The record at BuildGraph's start: the camera chosen (by its name) or the file.
    void BeginSource(bool camera);
    // Poll's last step: the renderer's first frame and what the bus handler noted into
    // the record.
    void FollowSource();

    GstElement* m_pipeline = nullptr;             // the pipeline; owned
    GstElement* m_converter = nullptr;            // the first element behind the decoder;
                                                  // the pipeline's
    std::unique_ptr<CCaptureRenderer> m_renderer; // created with each pipeline
    GstDeviceMonitor* m_monitor = nullptr;        // watches "Video/Source" devices; owned
    GstBus* m_monitorBus = nullptr;               // the monitor's bus; one reference
    bool m_monitorStarted = false;                // the monitor watches (and must be stopped)
    int32_t m_selectedDevice = -1;                // list position of the camera in use
    yList m_devices;                              // Device pointers, owned, in list order
    std::vector<Listed> m_known;                  // every camera listed or announced since
    GstDevice* m_inUse = nullptr;                 // the camera of the pipeline; one reference
    Start m_start;                                // what plays until a camera is chosen
    bool m_fileMode = false;                      // the pipeline plays a file
    std::unique_ptr<CFileSource> m_fileSource;    // the file's source and descriptor; with the pipeline
    std::unique_ptr<CFilePlayer> m_player;        // the file's player; with the pipeline
    int32_t m_pluggedDevice = -1;                 // see PluggedDevice
    CPicturePlacer m_placer = nullptr;            // how the picture is shown; may be null
    bool m_stretched = false;                     // see SetStretched
    SourceState m_source;                         // the picture source's state record
    std::mutex m_busMutex;                        // guards m_busNews
    BusNews m_busNews;                            // written by the bus handler
    uint32_t m_busSerialSeen = 0;                 // m_busNews.serial as FollowSource last read it
};
