#pragma once

#include <string>
#include <vector>

// Captures the log call's messages while it lives, so that tests can assert the
// messages that failure paths must write. Only one capture is active at a time;
// a capture restores the previous sink when it ends.
class yTestLog {
public:
    yTestLog();
    ~yTestLog();
    yTestLog(const yTestLog&) = delete;
    yTestLog& operator=(const yTestLog&) = delete;

    // Every message captured so far, in order.
    std::vector<std::string> Messages() const;
    // True when some message equals text exactly.
    bool Has(const std::string& text) const;
    // True when some message contains text.
    bool HasSubstring(const std::string& text) const;
    // Number of messages equal to text.
    int Count(const std::string& text) const;
    void Clear();
    // All messages, one a line, for failure output.
    std::string Dump() const;
};
