/*
 * Turns the capture's state record and the renderer's frame count into at most one standing
 * notice. Follow picks the notice and has Compose write its text when needed; Show then hands that
 * text to the notes band. Follow has to run before Show in a frame, or the band gets the notice of
 * the frame before.
 */
#include "app/CNotices.h"

#include "app/CNoteBand.h"
#include "capture/CCaptureRenderer.h"
#include "capture/CVideoCapture.h"

namespace {

// A text's units for the formatter: "" for an empty text.
const yWChar* Units(const yString& text) {
    // Static, so the pointer handed out stays valid after the return.
    static const yWChar kEmpty[1] = {0};
    return text.WStr() ? text.WStr() : kEmpty;
}

}  // namespace

void CNotices::Follow(const CVideoCapture* capture, uint32_t now) {
    using Kind = CVideoCapture::SourceState::Kind;
    if (!capture) {
        m_notice = Notice::kNone;
        // The next record then counts as changed even with the same serial, and the wait for a
        // picture starts afresh.
        m_followed = false;
        return;
    }
    const CVideoCapture::SourceState& source = capture->Source();
    const CCaptureRenderer* renderer = capture->renderer();
    const uint64_t frames = renderer ? renderer->SampleCount() : 0;
    // A changed record (another pipeline among them) counts the frames from now on.
    const bool changed = !m_followed || source.serial != m_serial;
    // Compared for inequality, so a count that starts again from a lower value also restarts the
    // wait.
    if (changed || frames != m_frames) {
        m_followed = true;
        m_serial = source.serial;
        m_frames = frames;
        m_framesSeen = now;
    }

    Notice notice = Notice::kNone;
    switch (source.kind) {
        case Kind::kFailed:
            notice = source.file ? Notice::kCannotPlay : (source.busy ? Notice::kBusy : Notice::kCannotStart);
            break;
        case Kind::kStopped:
            notice = source.file ? Notice::kCannotPlay : Notice::kStopped;
            break;
        case Kind::kEnded:
            notice = Notice::kEnded;
            break;
        // The unsigned difference survives a wrap of the timer: frames last seen at 0xFFFFFC18 and
        // now at 500 make 1500 ms, still below the limit.
        case Kind::kStarting:
        case Kind::kRunning:
            // A camera's frames only: a file may be held between its frames.
            if (!source.file && renderer && now - m_framesSeen >= kNoPictureTime) notice = Notice::kNoPicture;
            break;
        case Kind::kNone:
            break;
    }
    // A changed record may carry another name or reason under the same notice, so it is composed
    // again too.
    const bool compose = notice != m_notice || (changed && notice != Notice::kNone);
    // Stored before Compose, which chooses its wording by m_notice.
    m_notice = notice;
    if (compose && notice != Notice::kNone) Compose(*capture);
}

void CNotices::Compose(const CVideoCapture& capture) {
    const CVideoCapture::SourceState& source = capture.Source();
    const yWChar* name = Units(source.name);
    const yWChar* reason = Units(source.reason);
    yString& text = m_text.text;
    switch (m_notice) {
        case Notice::kBusy:
            text.FormatW(u"camera busy: %ls", name);
            break;
        case Notice::kCannotStart:
            if (*reason) text.FormatW(u"cannot start %ls: %ls", name, reason);
            else text.FormatW(u"cannot start %ls", name);
            break;
        case Notice::kStopped:
            text.FormatW(u"camera stopped: %ls", name);
            break;
        case Notice::kNoPicture:
            text.FormatW(u"no picture from %ls", name);
            break;
        case Notice::kCannotPlay:
            if (*reason) text.FormatW(u"cannot play %ls: %ls", name, reason);
            else text.FormatW(u"cannot play %ls", name);
            break;
        case Notice::kEnded:
            text.FormatW(u"video ended: %ls", name);
            break;
        case Notice::kNone:
            break;
    }
}

void CNotices::Show(CNoteBand& band) {
    // m_text keeps its last wording after a notice ends, so the notice decides, not the text.
    if (m_notice != Notice::kNone) band.Show(m_text);
}
