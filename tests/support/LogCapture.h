// Captures what the log sends to the debugger output while it lives.
#pragma once

#include <string>
#include <vector>

namespace qxr_test
{

// Test processes never open a log file (their desktop is an empty temporary
// folder), so every message reaches the debugger output, which this replaces.
// A replaced debugger output hears every level, whatever the threshold of
// standard error.
class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Everything captured so far (pieces joined).
    std::string text() const;
    // The pieces in the order the log sent them.
    std::vector<std::string> pieces() const;
    bool contains(const std::string& part) const;
    void clear();
};

} // namespace qxr_test
