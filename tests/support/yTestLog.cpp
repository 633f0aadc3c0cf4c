/*
 * Collects log messages by putting its own sink in the logger's place. The sink is a plain
 * function without an object, so messages and the previous sink live at file level, and queries
 * lock the same mutex as the sink.
 */
#include "yTestLog.h"

#include <mutex>

#include "core/yLog.h"

namespace {
std::mutex g_mutex;
std::vector<std::string> g_messages;
yLogSink g_previous = nullptr;

void CaptureSink(const char* message) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_messages.emplace_back(message);
}
}  // namespace

yTestLog::yTestLog() {
    Clear();
    g_previous = yLogSetSink(&CaptureSink);
}

yTestLog::~yTestLog() {
    yLogSetSink(g_previous);
    Clear();
}

std::vector<std::string> yTestLog::Messages() const {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_messages;
}

// Takes no lock itself: Count locks the mutex, which is not recursive.
bool yTestLog::Has(const std::string& text) const { return Count(text) > 0; }

bool yTestLog::HasSubstring(const std::string& text) const {
    std::lock_guard<std::mutex> lock(g_mutex);
    for (const auto& m : g_messages)
        if (m.find(text) != std::string::npos) return true;
    return false;
}

int yTestLog::Count(const std::string& text) const {
    std::lock_guard<std::mutex> lock(g_mutex);
    int n = 0;
    for (const auto& m : g_messages) n += (m == text);
    return n;
}

void yTestLog::Clear() {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_messages.clear();
}

std::string yTestLog::Dump() const {
    std::string out;
    // Messages() returns a copy, so the mutex is free while the text is built.
    for (const auto& m : Messages()) out += "  log: " + m + "\n";
    return out;
}
