#pragma once

// The notices of the picture source: a line in the notes band (CNoteBand) for every
// state in which the picture is not the live picture it would seem to be, standing for
// as long as the state lasts:
//   "camera busy: <name>"            the camera in use did not start: it is busy
//   "cannot start <name>: <reason>"  it did not start for another reason (GStreamer's)
//   "camera stopped: <name>"         it stopped after its first frame (an error, the end
//                                    of its stream, unplugged); its last picture stays
//   "no picture from <name>"         a camera that runs gave no frame for
//                                    kNoPictureTime ms of the frame timer
//   "cannot play <file>: <reason>"   the video file is missing, not a regular file, or
//                                    cannot be played
//   "video ended: <file>"            the video file played to its end; its last
//                                    picture stays
// A notice goes when its state ends: another camera chosen or plugged in and running,
// frames arriving again. <name> is the camera's display name, <file> the video file's
// name, both as the capture manager's state record has them.
//
// Follow reads that record (CVideoCapture::Source, kept by the capture manager from its
// pipeline's messages) and the renderer's frame count, once a frame after the manager's
// Poll; it never asks GStreamer. The text is made anew only when the notice or the record
// changes, and printed through the text output cache by the band, so nothing is rendered
// or allocated while it stays. Main thread only.

#include <cstdint>

#include "app/CGaugeTexts.h"

class CNoteBand;
class CVideoCapture;

class CNotices {
public:
    // How long a camera that runs may give no frame before the notice says so, in ms.
    static constexpr uint32_t kNoPictureTime = 2000;

    // The notice there is with capture (null: none) at frame time now.
    void Follow(const CVideoCapture* capture, uint32_t now);
    // The notice into this frame's band, when one stands.
    void Show(CNoteBand& band);

    // Whether a notice stands, and its text with its cache entry.
    bool Shown() const { return m_notice != Notice::kNone; }
    const CGaugeText& Note() const { return m_text; }

private:
    enum class Notice { kNone, kBusy, kCannotStart, kStopped, kNoPicture, kCannotPlay, kEnded };

    // The text of the notice for the record as it is.
    void Compose(const CVideoCapture& capture);

    Notice m_notice = Notice::kNone;  // the notice that stands
    CGaugeText m_text;                // its text and cache entry
    bool m_followed = false;          // a record was read (m_serial holds its serial)
    uint32_t m_serial = 0;            // the record's serial when last read
    uint64_t m_frames = 0;            // the renderer's frame count when it last changed
    uint32_t m_framesSeen = 0;        // the frame time then (or of the record's change)
};
