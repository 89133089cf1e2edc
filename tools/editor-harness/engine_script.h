// The editor harness's engine scripts and value formats: meter values that
// the audio side writes tick by tick, and the value display's text formats
// printed for a list of values.
//
// Thread: the harness's main thread; the script's writes run inside an
// audio-thread scope, as the engine's render would make them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

class QuintarXR_AudioMan;

namespace EditorHarness
{

// One line of an engine script:
//   ramp MODULE PARAMETER FROM TO   a meter runs linearly from FROM on the
//                                   first tick to TO on the last
//   at TICK MODULE PARAMETER VALUE  a meter takes VALUE on tick TICK
// "#" starts a comment.
struct MeterWrite
{
    bool ramp = false;
    int32_t tick = 0;
    std::string module;
    std::string parameter;
    float from = 0.0f;
    float to = 0.0f;
};

// Reads the script; false with a message on standard error for a line it
// cannot read or a file it cannot open.
bool readEngineScript(const std::filesystem::path& file, std::vector<MeterWrite>& writes);

// Writes the values of tick t of ticks into the engine's meters; false with
// a message for a parameter that is no meter with its own storage.
bool applyEngineScript(QuintarXR_AudioMan& engine, const std::vector<MeterWrite>& writes,
                       int32_t tick, int32_t ticks);

// Prints the value display's text of each comma-separated value, one a
// line; format is "None" or "Seconds". Returns the exit status.
int printValueFormats(const std::string& format, int32_t places, const std::string& values);

} // namespace EditorHarness
