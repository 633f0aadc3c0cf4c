#include "capture/CFilePlayer.h"

#include <gst/gst.h>

#include "capture/CCaptureRenderer.h"
#include "core/yLog.h"

namespace {

// ns of one second as the divisor of a rate's denominator.
uint64_t SecondsOf(int64_t den) { return uint64_t(den) * GST_SECOND; }

}  // namespace

CFilePlayer::CFilePlayer(GstElement* pipeline, const CCaptureRenderer* renderer)
    : m_pipeline(pipeline), m_renderer(renderer) {
    if (m_renderer && m_renderer->Sink()) m_sinkPad = gst_element_get_static_pad(m_renderer->Sink(), "sink");
}

CFilePlayer::~CFilePlayer() {
    if (m_sinkPad) gst_object_unref(m_sinkPad);
    m_sinkPad = nullptr;
}

// ---- frames and times ---------------------------------------------------------------------

int64_t CFilePlayer::FrameAt(int64_t time, const Rate& rate) {
    if (!rate.Known() || time < 0) return -1;
    const uint64_t spare = gst_util_uint64_scale(1, SecondsOf(rate.den), uint64_t(rate.num) * 64);
    return int64_t(gst_util_uint64_scale(uint64_t(time) + spare, uint64_t(rate.num), SecondsOf(rate.den)));
}

int64_t CFilePlayer::TimeOf(int64_t n, const Rate& rate) {
    if (!rate.Known() || n < 0) return -1;
    return int64_t(gst_util_uint64_scale(uint64_t(n), SecondsOf(rate.den), uint64_t(rate.num)));
}

CFilePlayer::Rate CFilePlayer::FrameRate() const {
    Rate rate;
    // The rate the decoded frames announce; a variable one (0/1) tells nothing.
    if (GstCaps* caps = m_sinkPad ? gst_pad_get_current_caps(m_sinkPad) : nullptr) {
        int num = 0, den = 0;
        if (gst_caps_get_size(caps) > 0 &&
            gst_structure_get_fraction(gst_caps_get_structure(caps, 0), "framerate", &num, &den) && num > 0 &&
            den > 0) {
            rate.num = num;
            rate.den = den;
        }
        gst_caps_unref(caps);
    }
    // Else the duration of the frame in the picture.
    const int64_t duration = m_renderer ? m_renderer->ShownDuration() : -1;
    if (!rate.Known() && duration > 0) {
        rate.num = int64_t(GST_SECOND);
        rate.den = duration;
    }
    return rate;
}

int64_t CFilePlayer::Frames() const {
    if (m_frames > 0) return m_frames;
    const Rate rate = FrameRate();
    gint64 duration = -1;
    if (!rate.Known() || !m_pipeline || !gst_element_query_duration(m_pipeline, GST_FORMAT_TIME, &duration) ||
        duration <= 0)
        return 0;
    // Kept once known: the length of a file does not change while it plays.
    m_frames = int64_t(gst_util_uint64_scale_round(uint64_t(duration), uint64_t(rate.num), SecondsOf(rate.den)));
    return m_frames;
}

CFilePlayer::Position CFilePlayer::Shown() const {
    Position p;
    p.frames = Frames();
    const int64_t time = m_renderer ? m_renderer->ShownTime() : -1;
    if (time < 0) return p;
    p.shown = true;
    const Rate rate = FrameRate();
    p.frame = FrameAt(time, rate);
    if (p.frame >= 0 && p.frames > 0 && p.frame >= p.frames) p.frame = p.frames - 1;
    p.time = p.frame >= 0 ? TimeOf(p.frame, rate) : time;
    return p;
}

bool CFilePlayer::Busy() const {
    GstState state = GST_STATE_VOID_PENDING, pending = GST_STATE_VOID_PENDING;
    return m_pipeline && gst_element_get_state(m_pipeline, &state, &pending, 0) == GST_STATE_CHANGE_ASYNC;
}

int64_t CFilePlayer::Current() {
    if (m_target >= 0 && Busy()) return m_target;
    m_target = -1;
    const Position p = Shown();
    return p.frame >= 0 ? p.frame : 0;
}

// ---- steering -----------------------------------------------------------------------------

void CFilePlayer::Pause() {
    if (m_paused || !m_pipeline) return;
    m_paused = true;
    if (gst_element_set_state(m_pipeline, GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE)
        yLog("CFilePlayer:Pause, the file does not pause!");
}

void CFilePlayer::Play() {
    if (!m_paused || !m_pipeline) return;
    m_paused = false;
    if (gst_element_set_state(m_pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
        yLog("CFilePlayer:Play, the file does not play!");
}

void CFilePlayer::TogglePause() {
    if (m_paused)
        Play();
    else
        Pause();
}

bool CFilePlayer::SeekTo(int64_t n, const Rate& rate) {
    // The middle of the frame: a frame whose time stamp was rounded either way still
    // holds it, and an accurate seek drops every frame that ends before it.
    const uint64_t target = gst_util_uint64_scale(uint64_t(2 * n + 1), SecondsOf(rate.den), uint64_t(2 * rate.num));
    m_ended.store(false);
    if (!gst_element_seek(m_pipeline, 1.0, GST_FORMAT_TIME, GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                          GST_SEEK_TYPE_SET, gint64(target), GST_SEEK_TYPE_NONE, GST_CLOCK_TIME_NONE)) {
        yLog("CFilePlayer:GoTo, the file refuses a seek to frame %lld!", static_cast<long long>(n));
        return false;
    }
    m_target = n;
    return true;
}

bool CFilePlayer::GoTo(int64_t frame) {
    if (!m_pipeline) return false;
    const Rate rate = FrameRate();
    if (!rate.Known()) {
        yLog("CFilePlayer:GoTo, the frame rate of the file is not known!");
        return false;
    }
    const int64_t frames = Frames();
    if (frames > 0 && frame >= frames) frame = frames - 1;
    if (frame < 0) frame = 0;
    // Paused on that very frame with nothing under way: it stays as it is.
    if (m_paused && frame == Current() && m_target < 0 && Shown().shown) return true;
    return SeekTo(frame, rate);
}

void CFilePlayer::Step(int direction) {
    if (direction == 0 || !m_pipeline) return;
    const bool wasPaused = m_paused;
    Pause();
    const int64_t from = Current();
    if (direction < 0) {
        GoTo(from - 1);
        return;
    }
    // At the last frame, or after the end, the last picture stays.
    const int64_t frames = Frames();
    if (m_ended.load() || (frames > 0 && from >= frames - 1)) return;
    // Standing paused on a frame: the sink steps over it onto the next, without a seek.
    if (wasPaused && m_target < 0 && !Busy() && Shown().shown &&
        gst_element_send_event(m_pipeline, gst_event_new_step(GST_FORMAT_BUFFERS, 1, 1.0, TRUE, FALSE))) {
        m_target = from + 1;
        return;
    }
    GoTo(from + 1);
}

void CFilePlayer::Skip(int seconds) {
    const Rate rate = FrameRate();
    if (!rate.Known()) {
        yLog("CFilePlayer:Skip, the frame rate of the file is not known!");
        return;
    }
    // Whole seconds in frames of the file's rate, to the nearest frame.
    const uint64_t span = gst_util_uint64_scale_round(uint64_t(seconds < 0 ? -seconds : seconds),
                                                      uint64_t(rate.num), uint64_t(rate.den));
    const int64_t from = Current();
    GoTo(seconds < 0 ? from - int64_t(span) : from + int64_t(span));
}

void CFilePlayer::First() { GoTo(0); }

// ---- the bus ------------------------------------------------------------------------------

void CFilePlayer::NoteMessage(const GstMessage* message) {
    if (!message) return;
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) m_failed.store(true);
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS) m_ended.store(true);
}
