// What a host's terminal shows of the log while a capture lives: standard
// error, redirected into a temporary file, at the default level.
#pragma once

#include "AudioModulesFrame/foundation/AM_STD_Log.h"

#include <cstdio>
#include <string>
#include <unistd.h>

namespace qxr_test
{

// Test processes have no log file, so the log writes to standard error; a
// LogCapture alive at the same time would take the text instead. The
// threshold is the default one unless QXR_LOG_LEVEL names a level, which a
// test that counts lines should skip for.
class StandardErrorCapture
{
public:
    StandardErrorCapture() : file(std::tmpfile())
    {
        AM_STD::drainLogQueue();
        std::fflush(stderr);
        if (file)
        {
            saved = ::dup(2);
            ::dup2(::fileno(file), 2);
        }
        AM_STD::setLogThreshold(AM_STD::kDefaultLogThreshold);
    }
    ~StandardErrorCapture()
    {
        restore();
        if (file)
            std::fclose(file);
    }
    StandardErrorCapture(const StandardErrorCapture&) = delete;
    StandardErrorCapture& operator=(const StandardErrorCapture&) = delete;

    // Ends the capture and returns what reached standard error.
    std::string text()
    {
        AM_STD::drainLogQueue();
        restore();
        std::string out;
        if (!file)
            return out;
        std::rewind(file);
        for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file))
            out += static_cast<char>(c);
        return out;
    }

private:
    void restore()
    {
        if (saved < 0)
            return;
        std::fflush(stderr);
        ::dup2(saved, 2);
        ::close(saved);
        saved = -1;
    }
    std::FILE* file;
    int saved = -1;
};

} // namespace qxr_test
