/*
 * Serves a file descriptor to GStreamer through an appsrc driven by two callbacks. The seek
 * callback only records an offset; the need-data callback reads from there, pushes one buffer and
 * moves the offset on by the bytes it got, so requests without a seek between them run on through
 * the file. Both reach the object through the pointer given at registration, and a mutex covers
 * the position they share.
 */
#include "capture/CFileSource.h"

#include <gst/app/gstappsrc.h>
#include <gst/gst.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "capture/CGStreamer.h"
#include "core/yLog.h"

CFileSource::CFileSource(int fd) : m_fd(fd) {
    // On either early return the descriptor stays held for the destructor to close.
    if (m_fd == -1 || !CGStreamer::Init()) return;
    struct stat info;
    if (fstat(m_fd, &info) == 0 && info.st_size > 0) m_size = uint64_t(info.st_size);

    m_source = gst_element_factory_make("appsrc", "File Source");
    if (!m_source) {
        yLog("CFileSource:CFileSource, no appsrc element!");
        return;
    }
    // Turns the floating reference of a new element into one this object owns, so a bin that takes
    // the element adds its own.
    gst_object_ref_sink(m_source);
    // Random access: the demuxer pulls the bytes it wants, where it wants them.
    GstAppSrc* source = GST_APP_SRC(m_source);
    gst_app_src_set_stream_type(source, GST_APP_STREAM_TYPE_RANDOM_ACCESS);
    gst_app_src_set_size(source, gint64(m_size));
    g_object_set(m_source, "format", GST_FORMAT_BYTES, "emit-signals", FALSE, nullptr);

    GstAppSrcCallbacks callbacks = {};
    callbacks.need_data = [](GstAppSrc* src, guint length, gpointer self) { OnNeedData(src, length, self); };
    callbacks.seek_data = [](GstAppSrc* src, guint64 offset, gpointer self) -> gboolean {
        return gboolean(OnSeekData(src, offset, self));
    };
    gst_app_src_set_callbacks(source, &callbacks, this, nullptr);
}

CFileSource::~CFileSource() {
    if (m_source) gst_object_unref(m_source);
    m_source = nullptr;
    if (m_fd != -1) close(m_fd);
    m_fd = -1;
}

int CFileSource::OnSeekData(GstAppSrc*, uint64_t offset, void* data) {
    auto* self = static_cast<CFileSource*>(data);
    std::lock_guard<std::mutex> hold(self->m_mutex);
    self->m_offset = offset;
    return TRUE;
}

void CFileSource::OnNeedData(GstAppSrc* source, unsigned length, void* data) {
    auto* self = static_cast<CFileSource*>(data);
    GstBuffer* buffer = nullptr;
    {
        std::lock_guard<std::mutex> hold(self->m_mutex);
        // An offset at or past the end gives 0 instead of wrapping round in the unsigned
        // subtraction, and the request then ends the stream.
        const uint64_t left = self->m_offset < self->m_size ? self->m_size - self->m_offset : 0;
        uint64_t wanted = length < left ? length : left;
        if (wanted > kMaxRead) wanted = kMaxRead;
        buffer = wanted > 0 ? gst_buffer_new_allocate(nullptr, gsize(wanted), nullptr) : nullptr;
        GstMapInfo map;
        if (buffer && gst_buffer_map(buffer, &map, GST_MAP_WRITE)) {
            // The whole request, as a file would give it; a short read ends only at the end.
            uint64_t got = 0;
            while (got < wanted) {
                // An interrupted call is retried; another error keeps the bytes already got, and
                // without a seek the next request starts at the failing position.
                const ssize_t n = pread(self->m_fd, map.data + got, size_t(wanted - got), off_t(self->m_offset + got));
                if (n > 0) {
                    got += uint64_t(n);
                } else if (n == 0 || errno != EINTR) {
                    if (n < 0 && !self->m_readFailed) {
                        yLog("CFileSource:Read, the video file cannot be read at %llu!",
                             static_cast<unsigned long long>(self->m_offset + got));
                        self->m_readFailed = true;
                    }
                    break;
                }
            }
            gst_buffer_unmap(buffer, &map);
            if (got == 0) {
                gst_buffer_unref(buffer);
                buffer = nullptr;
            } else {
                // Cuts off the unfilled tail: with 4096 bytes wanted and 1000 got, the buffer
                // shrinks to 1000 and the offset moves on by 1000.
                gst_buffer_set_size(buffer, gssize(got));
                GST_BUFFER_OFFSET(buffer) = self->m_offset;
                self->m_offset += got;
            }
        } else if (buffer) {
            gst_buffer_unref(buffer);
            buffer = nullptr;
        }
    }
    // Outside the lock: the source takes its own.
    if (buffer)
        gst_app_src_push_buffer(source, buffer);  // takes the buffer
    else
        gst_app_src_end_of_stream(source);
}
