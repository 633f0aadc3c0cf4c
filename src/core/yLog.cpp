#include "core/yLog.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The sink in use; null means the default.
std::atomic<yLogSink> g_sink{nullptr};

void StderrSink(const char* message) {
    std::fprintf(stderr, "%s\n", message);
}

// The default: discard, unless PITCHGAUGE_LOG=stderr asks for standard error.
yLogSink DefaultSink() {
    static const yLogSink sink = [] {
        const char* v = std::getenv("PITCHGAUGE_LOG");
        return (v && std::strcmp(v, "stderr") == 0) ? &StderrSink : nullptr;
    }();
    return sink;
}

}  // namespace

void yLog(const char* format, ...) {
    yLogSink sink = g_sink.load();
    if (!sink) sink = DefaultSink();
    if (!sink || !format) return;

    char buffer[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    sink(buffer);
}

yLogSink yLogSetSink(yLogSink sink) {
    return g_sink.exchange(sink);
}
