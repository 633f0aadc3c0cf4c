#pragma once

// The player of a video file in the capture pipeline, as a user steers it: pause and
// play on, a frame forward or back, a jump by seconds, back to the first frame, and
// where the picture stands (which frame of how many, at what time).
//
//   Pause, Play   the pipeline paused (the file stops where it is, its picture stays;
//                 the sink prerolls on the frame that was due next) or playing on from
//                 the frame shown.
//   Step(+1)      pauses, then one frame on: while the pipeline stands paused, by a step
//                 of one buffer at the sink; otherwise by a seek to the frame after the
//                 one shown.
//   Step(-1)      pauses, then a seek to the frame before the one shown (GStreamer
//                 steps forward only).
//   Skip(s)       s seconds on (or back, negative) in frames of the file's rate, paused or
//                 playing as it was.
//   First()       to frame 0, paused or playing as it was.
// Every seek is accurate and flushing: it lands on the frame asked for, not on a key
// frame before it, aiming at the middle of the frame so that rounded time stamps do not
// matter. Targets are kept within the file: before frame 0 is frame 0, past the last
// frame the last one (when the file tells its length); a step at the last frame, or at
// the end of the stream, leaves the picture as it is. After the end (the last picture
// stays) a seek plays on or stands paused from the frame it lands on.
//
// Frame numbers count from 0 and come from the stream time of the frame in the picture
// (CCaptureRenderer::ShownTime) and the frame rate of the decoded caps (without one, the
// duration of the frames); the number of frames from the pipeline's duration. Keys
// pressed faster than seeks complete add up: while a seek or a step is under way the
// frame it goes to counts as the one shown.
//
// Threads: everything on the main thread but NoteMessage, which the pipeline's bus
// handler calls on the posting thread; the flags it sets are atomics. The player holds
// no reference of its own to the pipeline or the renderer: both outlive it (the capture
// manager destroys it once the pipeline is in NULL and its bus handler is gone).

#include <atomic>
#include <cstdint>

typedef struct _GstElement GstElement;
typedef struct _GstMessage GstMessage;
typedef struct _GstPad GstPad;

class CCaptureRenderer;

class CFilePlayer {
public:
    // Where the picture stands.
    struct Position {
        bool shown = false;   // a frame of the file is in the picture
        int64_t frame = -1;   // its number, from 0; -1 while the frame rate is not known
        int64_t frames = 0;   // frames in the file; 0 while not known
        int64_t time = -1;    // its time in the file in ns: the frame's own start; -1 when none
    };
    // A frame rate as a fraction, frames per second = num / den; 0 / 0 when not known.
    struct Rate {
        int64_t num = 0;
        int64_t den = 0;
        bool Known() const { return num > 0 && den > 0; }
    };

    // The seconds Skip goes per key of the application, forward or back.
    static constexpr int kSkipSeconds = 5;

    // pipeline: the file's pipeline, playing; renderer: its renderer, whose sink's caps
    // give the frame rate and whose last frame the picture. Neither owned.
    CFilePlayer(GstElement* pipeline, const CCaptureRenderer* renderer);
    ~CFilePlayer();
    CFilePlayer(const CFilePlayer&) = delete;
    CFilePlayer& operator=(const CFilePlayer&) = delete;

    void Pause();
    void Play();
    // Pause when playing, Play when paused.
    void TogglePause();
    // Paused by Pause, TogglePause or a step (and not played on since).
    bool Paused() const { return m_paused; }
    // direction > 0 one frame on, < 0 one back; pauses first.
    void Step(int direction);
    void Skip(int seconds);
    void First();
    // To frame (kept within the file), paused or playing as it was; false when the frame
    // rate is not known or the pipeline refuses the seek (logged).
    bool GoTo(int64_t frame);

    // The picture's place in the file.
    Position Shown() const;
    // The frame a step or a seek goes from: the one under way, else the one shown (0
    // before any).
    int64_t Current();
    // The frame rate of the file (see above).
    Rate FrameRate() const;
    // The file's frames; 0 while its duration is not known.
    int64_t Frames() const;

    // Any thread: a message of the pipeline's bus. An error means the file does not
    // play; the end of the stream, that it played to its end.
    void NoteMessage(const GstMessage* message);
    // The pipeline reported an error: the file does not play.
    bool Failed() const { return m_failed.load(); }
    // The stream has ended (and no seek came since).
    bool Ended() const { return m_ended.load(); }

    // The frame number of a stream time at rate: the frame whose span holds it, with a
    // 64th of a frame to spare for time stamps rounded down. -1 for a rate not known or
    // a negative time.
    static int64_t FrameAt(int64_t time, const Rate& rate);
    // The start of frame n at rate, in ns; -1 for a rate not known or n < 0.
    static int64_t TimeOf(int64_t n, const Rate& rate);

private:
    // A seek or a step is under way: the pipeline's state change is not complete.
    bool Busy() const;
    // The flushing, accurate seek to frame n's middle; false (logged) when refused.
    bool SeekTo(int64_t n, const Rate& rate);

    GstElement* m_pipeline;              // the file's pipeline; not owned
    const CCaptureRenderer* m_renderer;  // its renderer; not owned
    GstPad* m_sinkPad = nullptr;         // the renderer's sink pad; one reference
    bool m_paused = false;               // the user paused the file
    int64_t m_target = -1;               // the frame a seek or step under way goes to; -1: none
    mutable int64_t m_frames = 0;        // frames in the file once the duration is known
    std::atomic<bool> m_failed{false};   // the pipeline reported an error
    std::atomic<bool> m_ended{false};    // the stream ended and no seek came since
};
