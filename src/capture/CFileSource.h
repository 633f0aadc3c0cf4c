#pragma once

// The source element of a video file in the capture pipeline ("File Source"): an appsrc
// that serves the bytes of a descriptor the capture manager opened (and checked to be a
// regular file), at whatever offset the demuxer asks for. It works as a random-access
// source, so decodebin's demuxers pull from it as they pull from a file and seek in it
// exactly (AVI, Matroska and MP4 alike; MP4's index may stand at the file's end). The
// descriptor is read with pread only, never through the file's name, and is the only one
// open on the file.
//
// Threads: made and destroyed on the main thread; its callbacks run on whichever thread
// pulls (typefinding in a state change, the demuxer's task), one at a time, and share the
// read position under a mutex. Destroy it only once its pipeline is in NULL.

#include <cstdint>
#include <mutex>

typedef struct _GstAppSrc GstAppSrc;
typedef struct _GstElement GstElement;

class CFileSource {
public:
    // The most bytes one request is served (a request for more, which no demuxer makes
    // of an intact file, gets that many): a broken index cannot make it allocate
    // without bound.
    static constexpr uint32_t kMaxRead = 64u << 20;

    // Takes over fd (the destructor closes it) and makes the source for it, sized as the
    // file is now. Without the appsrc element (logged) Element() is null.
    explicit CFileSource(int fd);
    ~CFileSource();
    CFileSource(const CFileSource&) = delete;
    CFileSource& operator=(const CFileSource&) = delete;

    // The element; the source keeps a reference of its own. Null when it could not be made.
    GstElement* Element() const { return m_source; }
    // The descriptor read; -1 when none.
    int Descriptor() const { return m_fd; }

private:
    // The source wants length bytes from the read position: they are pushed (fewer at
    // the file's end), or the end of the stream when none are left or the read fails.
    static void OnNeedData(GstAppSrc* source, unsigned length, void* self);
    // The next bytes are to come from offset.
    static int OnSeekData(GstAppSrc* source, uint64_t offset, void* self);

    int m_fd = -1;                   // the file; owned
    GstElement* m_source = nullptr;  // the appsrc; one reference owned
    uint64_t m_size = 0;             // bytes in the file when it was opened
    std::mutex m_mutex;              // guards the two fields below
    uint64_t m_offset = 0;           // where the next bytes come from
    bool m_readFailed = false;       // a read failed (logged once)
};
