// Parameters, the program and its name, and the state chunks of the VST2
// plug-in object.
#include "AM_VST/common/AM_VST_base.h"

#include "AM_VST/common/AM_VST_HostRules.h"
#include "AM_VST/common/AM_VST_UiTick.h"
#include "AudioModulesFrame/engine/AM_AudioManager.h"
#include "AudioModulesFrame/foundation/AM_AudioThread.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_STD_Text.h"
#include "AudioModulesFrame/framework/AM_HostRules.h"
#include "AudioModulesFrame/framework/ParamInfo.h"
#include "presets/AM_PresetStateCheck.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include <utf8proc.h>

namespace
{

// The bytes written into a host's parameter text buffer, terminator
// included: the interface's letter says 8, the hosts give at least 64.
constexpr size_t kParamTextBytes = 64;
// The longest "#pgm=" name read from a chunk.
constexpr size_t kChunkNameChars = 255;

// Writes the left guillemet (U+00AB) of a name as '_', in place: the UTF-8
// character (C2 AB) and a byte 0xAB of an 8-bit name, but not the byte 0xAB
// inside another UTF-8 character (the "ë" of "Noël" is C3 AB).
void underscoreGuillemets(char* name)
{
    auto* read = reinterpret_cast<utf8proc_uint8_t*>(name);
    auto* write = read;
    while (*read != 0)
    {
        utf8proc_int32_t code = -1;
        const utf8proc_ssize_t length = utf8proc_iterate(read, -1, &code);
        const bool valid = length > 0;
        if (valid ? code == 0xAB : *read == 0xAB)
        {
            *write++ = '_';
            read += valid ? length : 1;
            continue;
        }
        for (utf8proc_ssize_t i = 0; i < (valid ? length : 1); ++i)
            *write++ = *read++;
    }
    *write = 0;
}

// The characters of a UTF-8 text; a byte that begins none counts as one.
size_t characterCount(const char* text)
{
    const std::string_view view(text);
    size_t count = 0;
    for (size_t at = 0; at < view.size(); ++count)
        at += std::max<size_t>(1, AM_STD::utf8SequenceLength(view, at));
    return count;
}

bool roundsToInteger(const ParamInfo& info)
{
    const uint32_t kind = info.type & 0xFF;
    return kind == AM_ParamType::kInteger || kind == AM_ParamType::kReference;
}

// The host's value of an engine value: (v - min) / (max - min), or the
// minimum itself for a fixed range.
float normalizedOf(const ParamInfo& info, float v)
{
    if (info.maxValue == info.minValue)
        return info.minValue;
    return (v - info.minValue) / (info.maxValue - info.minValue);
}

} // namespace

// ------------------------------------------------------ parameters

const ParamInfo* AM_VST_base::hostParameter(VstInt32 index, int32_t* internal) const
{
    if (!audioMan || index < 0)
    {
        if (audioMan)
            audioMan->getParamInfo(index, true);
        return nullptr;
    }
    const ParamInfo* info = index < kUnpublishedBase
                                ? audioMan->getParamInfo(index, true)
                                : audioMan->getParamInfo(index - kUnpublishedBase, false);
    if (info && internal)
        *internal = static_cast<int32_t>(info->ParamID);
    return info;
}

int32_t AM_VST_base::hostIndexOf(int32_t internal) const
{
    const int32_t published = audioMan ? audioMan->getPublishedIndex(internal) : -1;
    return published >= 0 ? published : internal + kUnpublishedBase;
}

void AM_VST_base::setParameter(VstInt32 index, float value)
{
    if (!audioMan)
        return;
    int32_t id = -1;
    const ParamInfo* info = hostParameter(index, &id);
    if (!info)
        return;
    if (!std::isfinite(value))
    {
        AM_STD::log("ALERT! AM_VST_base::setParameter %d ignores a value that is no number", index);
        return;
    }
    // A host that reads a value and writes it back (after a state load, or
    // the engine's own change that comes back through here) sends the
    // normalized value of the engine's value: that value stays as it is.
    // Scaled back in single precision it could move by a step of the
    // float (15 of 0..100 became 15.000001) and the saved state with it.
    const float current = audioMan->getParameterValue(id, false);
    float v = current;
    if (value != normalizedOf(*info, current))
    {
        v = info->minValue + (info->maxValue - info->minValue) * value;
        if (roundsToInteger(*info))
            v = std::floor(v + 0.5f);
    }
    audioMan->setParameterValue(id, v, false);
    tellView(id);
}

bool AM_VST_base::onRenderThread() const
{
    return AM_STD::onAudioThread() || std::this_thread::get_id() == processingThread.load();
}

void AM_VST_base::tellView(int32_t id)
{
    // The editor belongs to the user-interface thread, which may be closing
    // it: a change made while rendering, or while another thread holds the
    // user-interface lock (a host's editor thread, the own tick), waits for
    // the next dispatcher call. A host thread never waits for the lock here.
    std::unique_lock<AM_STD::RecursiveMutex> hold(AM_VST_UiTick::lock(), std::defer_lock);
    if (onRenderThread() || !hold.try_lock())
    {
        if (id >= 0 && id < viewMarkCount)
        {
            viewMarks[static_cast<size_t>(id)].store(1, std::memory_order_relaxed);
            viewMarksRaised.store(true, std::memory_order_release);
        }
        return;
    }
    AM_VST_Editor* vstEditor = getVstEditor();
    AM_VST_ViewInterface* view =
        vstEditor && vstEditor->isOpen() ? vstEditor->getViewInterface() : nullptr;
    const ParamInfo* info = audioMan ? audioMan->getParamInfo(id, false) : nullptr;
    if (!view || !info)
        return;
    if (info->isDataBlock())
        view->extern_setParameter(
            id, static_cast<const float*>(audioMan->getParameterValueComplex(id)), false);
    else
    {
        const float v = audioMan->getParameterValue(id, false);
        view->extern_setParameter(id, &v, false);
    }
}

void AM_VST_base::takeViewMarks()
{
    if (!viewMarksRaised.exchange(false, std::memory_order_acq_rel))
        return;
    for (int32_t id = 0; id < viewMarkCount; ++id)
        if (viewMarks[static_cast<size_t>(id)].exchange(0, std::memory_order_relaxed) != 0)
            tellView(id);
}

float AM_VST_base::getParameter(VstInt32 index)
{
    if (!audioMan)
        return 0.0f;
    int32_t id = -1;
    const ParamInfo* info = hostParameter(index, &id);
    if (!info)
        return 0.0f;
    return normalizedOf(*info, audioMan->getParameterValue(id, false));
}

void AM_VST_base::getParameterName(VstInt32 index, char* text)
{
    if (!audioMan)
    {
        AM_STD::copyUtf8Prefix(text, kParamTextBytes, "empty");
        return;
    }
    const ParamInfo* info = hostParameter(index, nullptr);
    if (!info)
    {
        // The host shows whatever its buffer holds: it gets an empty name.
        text[0] = 0;
        return;
    }
    const AM_ModuleInfo* module = audioMan->getModuleInfo(info->moduleIndex);
    const char* moduleName = module ? module->shortName : "";
    char name[160] = {};
    AM_STD::sprintv(name, "%s: %s", moduleName, info->longName);
    // Hosts show 23 characters of a name, and a name the user gave in
    // another script takes more bytes than characters; the text must also
    // fit the bytes written whole.
    if (characterCount(name) > static_cast<size_t>(kReportedNameChars) ||
        std::strlen(name) >= kParamTextBytes)
        AM_STD::sprintv(name, "%s: %s", moduleName, info->shortName);
    AM_STD::copyUtf8Prefix(text, kParamTextBytes, name);
}

void AM_VST_base::getParameterDisplay(VstInt32 index, char* text)
{
    if (!audioMan)
    {
        AM_STD::copyUtf8Prefix(text, kParamTextBytes, "empty");
        return;
    }
    int32_t id = -1;
    const ParamInfo* info = hostParameter(index, &id);
    if (!info)
    {
        text[0] = 0;
        return;
    }
    const float v = audioMan->getParameterValue(id, false);
    if ((info->type & 0xFF) == AM_ParamType::kInteger)
    {
        const AM_String32* list = nullptr;
        const int32_t count = audioMan->getParameterValueStrings(id, &list, false);
        const float entry = v - info->minValue;
        if (list && count > 0 && entry >= 0.0f && entry < static_cast<float>(count))
        {
            AM_STD::copyUtf8Prefix(text, kParamTextBytes,
                                   list[static_cast<int32_t>(entry)].c_str());
            return;
        }
    }
    char value[kParamTextBytes] = {};
    AM_STD::sprintv(value, "%.2f", v);
    AM_STD::copyUtf8Prefix(text, kParamTextBytes, value);
}

void AM_VST_base::getParameterLabel(VstInt32 index, char* label)
{
    const ParamInfo* info = audioMan ? hostParameter(index, nullptr) : nullptr;
    if (!info)
    {
        AM_STD::log("Warning: AM_VST_base::getParameterLabel paramInfo is null. That's "
                    "unexpected!");
        AM_STD::copyUtf8Prefix(label, kParamTextBytes, "unit");
        return;
    }
    if (info->unitText[0] != 0)
        AM_STD::copyUtf8Prefix(label, kParamTextBytes, info->unitText);
    else if (info->maxValue == 100.0f && (info->minValue == 0.0f || info->minValue == -100.0f))
        AM_STD::copyUtf8Prefix(label, kParamTextBytes, "%");
    else
        label[0] = 0;
}

bool AM_VST_base::string2parameter(VstInt32 index, char* text)
{
    const ParamInfo* info = audioMan && text ? hostParameter(index, nullptr) : nullptr;
    const uint32_t kind = info ? info->type & 0xFF : AM_ParamType::kMeter;
    if (kind == AM_ParamType::kMeter || kind == AM_ParamType::kDataBlock)
        return false;
    const bool published = index < kUnpublishedBase;
    const int32_t entry = audioMan->findTypedValueString(
        published ? index : index - kUnpublishedBase, text, published);
    double v = info->minValue + static_cast<double>(entry);
    if (entry < 0 && !AM_STD::readTypedNumber(text, v))
        return false;
    const double range = static_cast<double>(info->maxValue) - info->minValue;
    const double n = range > 0.0 ? (v - info->minValue) / range : 0.0;
    setParameter(index, static_cast<float>(std::clamp(n, 0.0, 1.0)));
    return true;
}

// ---------------------------------------------------------- program

void AM_VST_base::setProgram(VstInt32 program)
{
    currentProgram = program;
}

void AM_VST_base::setProgramName(char* name)
{
    char stored[sizeof programName];
    copyProgramName(stored);
    if (!name || std::strncmp(name, stored, sizeof stored) == 0)
        return;
    putProgramName(name);
    copyProgramName(stored);
    if (AM_VST_ViewInterface* view = getViewInterface())
        view->externSetPresetName(stored);
}

void AM_VST_base::putProgramName(const char* name)
{
    // The name and the display wait for the host's user-interface thread.
    if (AM_STD::onAudioThread())
        audioThreadName.post(name, kNameOnly);
    else
    {
        std::lock_guard<AM_STD::Mutex> hold(nameLock);
        AM_STD::copyUtf8Prefix(programName, sizeof programName, name);
    }
    requestDisplayUpdate();
}

void AM_VST_base::copyProgramName(char* name) const
{
    std::lock_guard<AM_STD::Mutex> hold(nameLock);
    std::memcpy(name, programName, sizeof programName);
}

void AM_VST_base::getProgramName(char* name)
{
    char stored[sizeof programName];
    copyProgramName(stored);
    reportName(stored, name);
}

void AM_VST_base::reportName(const char* whole, char* name) const
{
    const size_t length = std::strlen(whole);
    if (length <= static_cast<size_t>(kReportedNameChars))
        std::memcpy(name, whole, length + 1);
    else
    {
        // Cut before a character as a reader sees it, never inside one: a
        // letter keeps its accent, an emoji sequence stays whole.
        const size_t kept = AM_STD::clusterPrefixLength(whole, 20);
        std::memcpy(name, whole, kept);
        std::memcpy(name + kept, "...", 4);
    }
    if (audioMan && AM_HostRules::applies(AM_HostRules::Rule::ProgramNameWithoutGuillemet,
                                          audioMan->getHostName()))
        underscoreGuillemets(name);
}

bool AM_VST_base::getProgramNameIndexed(VstInt32 category, VstInt32 index, char* text)
{
    (void)category;
    (void)index;
    getProgramName(text);
    return true;
}

// ----------------------------------------------------------- chunks

VstInt32 AM_VST_base::getChunk(void** data, bool isPreset)
{
    if (!audioMan || !data)
        return 0;
    // Both chunks carry the program name, so that a program the host
    // renamed comes back with either; the name is escaped, so that no name
    // can end or change the state text that follows it.
    char name[kVstMaxProgNameLen] = {};
    getProgramName(name);
    const std::string prefix = AM_Presets::programLine(name, AM_Presets::kProgramLineBytes);
    int32_t size = 0;
    const char* text = audioMan->getStateInfo(&size, isPreset ? 0 : 1, prefix.c_str());
    *data = const_cast<char*>(text);
    return text && size > 0 ? size : 0;
}

bool AM_VST_base::chunkIsInSong(uint32_t* seconds) const
{
    uint32_t s = (currentTick() - creationTick) / 1000;
    bool passed = s < kInSongSeconds;
    if (audioMan &&
        AM_HostRules::applies(AM_HostRules::Rule::ChunkAlwaysInSong, audioMan->getHostName()))
    {
        s = 0;
        passed = true;
    }
    if (seconds)
        *seconds = s;
    return passed && blockCounter.load(std::memory_order_relaxed) < 2;
}

VstInt32 AM_VST_base::setChunk(void* data, VstInt32 byteSize, bool isPreset)
{
    (void)isPreset;
    if (!audioMan)
        return 0;
    if (!data || byteSize <= 8)
    {
        AM_STD::log("AM_VST_base::setChunk refuses a chunk of %d bytes", byteSize);
        return 0;
    }
    uint32_t seconds = 0;
    const bool inSong = chunkIsInSong(&seconds);
    const char* bytes = static_cast<const char*>(data);
    const auto name = AM_Presets::readProgramLine(bytes, static_cast<size_t>(byteSize));
    if (!audioMan->setHostState(bytes, byteSize, inSong ? 1 : 0))
        return 0;
    // The chunk's own name is the program's. A chunk without a name line
    // (a program chunk saved when it held the state alone) names the program
    // by the preset its state carries, as a program change does: the name
    // the program had before belongs to a sound no longer playing, and the
    // next save would write it into the session for the reopened editor.
    std::string wanted;
    if (name)
        wanted = *name;
    else
    {
        char loaded[kProgramNameChars + 1] = {};
        audioMan->getCurrentPresetName(loaded, static_cast<int32_t>(sizeof loaded));
        wanted = loaded;
    }
    wanted.resize(strnlen(wanted.c_str(), kChunkNameChars));
    // The chunk carries the name as the host was shown it, cut to 23
    // characters; the loaded preset carries the whole name it was cut from.
    if (name && wanted.size() > 3 && wanted.ends_with("..."))
    {
        char whole[kProgramNameChars + 1] = {};
        audioMan->getCurrentPresetName(whole, static_cast<int32_t>(sizeof whole));
        char reported[kVstMaxProgNameLen] = {};
        reportName(whole, reported);
        if (std::strlen(whole) > static_cast<size_t>(kReportedNameChars) && wanted == reported)
            wanted = whole;
    }
    setProgramName(wanted.data());
    requestDisplayUpdate();
    if (AM_VST_ViewInterface* view = getViewInterface())
    {
        view->presentPresetChanged();
        if (name)
        {
            char stored[sizeof programName];
            copyProgramName(stored);
            if (std::strcmp(stored, "...") == 0)
                AM_STD::log("Program Name is ...");
            else
                view->externSetPresetName(stored);
        }
    }
    audioMan->sendMessage(0, AM_Msg::kChunkRestored, seconds, nullptr);
    return 1;
}
