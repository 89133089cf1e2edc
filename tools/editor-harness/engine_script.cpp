// The editor harness's engine scripts (meter values written as the audio
// side writes them) and the value display's text formats.
#include "tools/editor-harness/engine_script.h"

#include "AM_View/Controls/AM_View_ValueDisplay.h"
#include "AudioModulesFrame/foundation/AM_AudioThread.h"
#include "AudioModulesFrame/framework/AM_ParaMan.h"
#include "AudioModulesFrame/framework/AM_RelaxedValue.h"
#include "AudioModulesFrame/framework/ParamInfo.h"
#include "modules/QuintarXR_AudioMan.h"

#include <charconv>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace EditorHarness
{

// Each line is either "ramp module parameter from to" or "at tick module parameter value"; blank
// and comment-only lines are skipped. Entries are appended without clearing the vector, and the
// first bad line ends the read, so after a false return it still holds the writes parsed before
// that line.
bool readEngineScript(const std::filesystem::path& file, std::vector<MeterWrite>& writes)
{
    std::ifstream in(file);
    if (!in)
    {
        std::fprintf(stderr, "editor_harness: cannot read %s\n", file.c_str());
        return false;
    }
    int lineNumber = 0;
    for (std::string line; std::getline(in, line);)
    {
        ++lineNumber;
        // Without a '#', find returns npos and substr keeps the whole line.
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::string kind;
        if (!(words >> kind))
            continue;
        MeterWrite write;
        write.ramp = kind == "ramp";
        bool read = false;
        if (write.ramp)
            read = static_cast<bool>(words >> write.module >> write.parameter >> write.from >>
                                     write.to);
        else if (kind == "at")
            read = static_cast<bool>(words >> write.tick >> write.module >> write.parameter >>
                                     write.from) &&
                   write.tick >= 0;
        // Leftover words fail the line, so "at 5 m p 0.5 0.7" is rejected instead of losing its
        // last number. An unknown first word also ends up here, because read is still false.
        std::string rest;
        if (!read || words >> rest)
        {
            std::fprintf(stderr, "editor_harness: %s:%d: cannot read '%s'\n", file.c_str(),
                         lineNumber, line.c_str());
            return false;
        }
        writes.push_back(write);
    }
    return true;
}

// Writes are applied in script order, so the later of two writes to one meter wins within a tick.
// A failure returns at once and leaves the earlier writes of that tick stored. A bad name in an
// "at" entry is reported only when its tick is reached.
bool applyEngineScript(QuintarXR_AudioMan& engine, const std::vector<MeterWrite>& writes,
                       int32_t tick, int32_t ticks)
{
    AM_ParaMan* paraMan = engine.getParaMan();
    for (const MeterWrite& write : writes)
    {
        if (!write.ramp && write.tick != tick)
            continue;
        const int32_t id = engine.findParameterID(write.module.c_str(), write.parameter.c_str());
        const ParamInfo* info = paraMan && id >= 0 && id < paraMan->getNumParams()
                                    ? &paraMan->getParamsInfo()[id]
                                    : nullptr;
        // A null info short-circuits this, so getValuePointer is only asked for an id already
        // checked against the parameter count.
        void* storage =
            info && info->type == AM_ParamType::kMeter ? paraMan->getValuePointer(id) : nullptr;
        if (!storage)
        {
            std::fprintf(stderr, "editor_harness: %s:%s is no meter with its own storage\n",
                         write.module.c_str(), write.parameter.c_str());
            return false;
        }
        float v = write.from;
        // The ramp reaches its end value on the last tick: from 0 to 1 over 5 ticks, tick 2 gives
        // 2 / 4 = 0.5 and tick 4 gives 1. A single tick keeps the start value, which avoids
        // dividing by zero.
        if (write.ramp && ticks > 1)
            v = write.from +
                (write.to - write.from) * static_cast<float>(tick) / static_cast<float>(ticks - 1);
        // The audio side only stores the number; the editor reads it on its
        // next tick.
        AM_STD::AudioThreadScope audio;
        AM_Relaxed::storeFloat(storage, v);
    }
    return true;
}

// Values are printed as they are parsed, so those ahead of a bad item are already on stdout when 2
// is returned. An empty list prints nothing and returns 0.
int printValueFormats(const std::string& format, int32_t places, const std::string& values)
{
    uint32_t textFormat = AM_View_ValueDisplay::kNone;
    if (format == "Seconds")
        textFormat = AM_View_ValueDisplay::kSeconds;
    else if (format != "None")
    {
        std::fprintf(stderr, "editor_harness: unknown format '%s' (None or Seconds)\n",
                     format.c_str());
        return 2;
    }
    std::istringstream list(values);
    for (std::string item; std::getline(list, item, ',');)
    {
        float v = 0.0f;
        const std::from_chars_result read =
            std::from_chars(item.data(), item.data() + item.size(), v);
        // from_chars stops at the first character it cannot use and still reports success for
        // "1.5x", so the end pointer must be checked too. Leading spaces are not skipped, so "1,
        // 2" fails at its second item.
        if (read.ec != std::errc() || read.ptr != item.data() + item.size())
        {
            std::fprintf(stderr, "editor_harness: cannot read the value '%s'\n", item.c_str());
            return 2;
        }
        std::printf("%s\n", AM_View_ValueDisplay::formatValue(v, places, textFormat).c_str());
    }
    return 0;
}

} // namespace EditorHarness
