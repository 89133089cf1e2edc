// The VST3 state stream: a 4-byte little-endian count N, then N bytes of the
// engine's host state text whose first line names the current preset file.
// Streams are read and written from their current position.
#include "AM_VST3/AM_VST3_Processor.h"

#include "AM_VST/common/AM_VST_InSong.h"
#include "AM_VST3/AM_VST3_Text.h"
#include "AudioModulesFrame/engine/AM_AudioManager.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_STD_Text.h"
#include "AudioModulesFrame/framework/AM_HostRules.h"
#include "AudioModulesFrame/framework/ParamInfo.h"
#include "presets/AM_PresetStateCheck.h"

#include <cstring>
#include <memory>
#include <new>
#include <string>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{

// Saves and restores the plugin's state through the host's stream. getState asks the audio manager
// for the state text, headed by an escaped preset line, and writes it behind its byte count.
// setState reads the count, checks it, reads that many bytes and hands them to the audio manager
// with a flag from stateIsInSong. Once the state is accepted, applyPresetPath takes a preset name
// from the stream's file path if the host supplies one, and then the program is adopted and the
// preset change is presented.
constexpr int32_t kPresetLineChars = 127;
// Counted in UTF-16 units without the closing zero, for which applyPresetPath allocates one more.
constexpr size_t kPresetPathUnits = 1024;

// Reads exactly size bytes; a short read counts as a failure whose result
// is the stream's (kResultFalse when the stream claimed success).
tresult readExactly(IBStream* stream, void* buffer, int32 size)
{
    // Starting at 0 makes a stream that reports success but leaves the count unset look like a
    // short read.
    int32 got = 0;
    const tresult result = stream->read(buffer, size, &got);
    if (result != kResultOk)
        return result;
    return got == size ? kResultOk : kResultFalse;
}

// Writes exactly size bytes; a short write counts as a failure, so that a
// host never keeps a state cut short.
tresult writeExactly(IBStream* stream, const void* buffer, int32 size)
{
    int32 written = 0;
    // IBStream::write takes a non-const pointer, hence the cast.
    const tresult result = stream->write(const_cast<void*>(buffer), size, &written);
    if (result != kResultOk)
        return result;
    return written == size ? kResultOk : kResultFalse;
}

} // namespace

// Gives an empty string when the audio manager, the parameter or its stored value is missing, so
// callers cannot tell these cases from an empty value.
std::string AM_VST3_Processor::currentPresetFileText() const
{
    if (!audioMan)
        return {};
    const ParamInfo* info = audioMan->findParameter("PCore", "PFile");
    if (!info)
        return {};
    const auto* stored = static_cast<const char*>(
        audioMan->getParameterValueComplex(static_cast<int32_t>(info->ParamID)));
    if (!stored)
        return {};
    // For this text parameter maxValue serves as the size of the storage in bytes: 1024.0 lets
    // strnlen look at no more than 1024 bytes, even if no zero is found. Zero or a negative
    // maximum gives "".
    const size_t bytes = info->maxValue > 0.0f ? static_cast<size_t>(info->maxValue) : 0;
    return std::string(stored, strnlen(stored, bytes));
}

tresult AM_VST3_Processor::getState(IBStream* state)
{
    return uiCall("AM_VST3_Processor::getState", tresult(kInternalError),
                  [&]() -> tresult
                  {
                      if (!state)
                          return kInvalidArgument;
                      if (!audioMan)
                          return kNotInitialized;
                      // The preset's name without its file extension, so that the line stays
                      // within its 127 bytes.
                      char name[kPresetLineChars - 5 + 1] = {};
                      // The buffer is 127 - 5 + 1 = 123 bytes: 122 for the name and one for the
                      // closing zero.
                      audioMan->getCurrentPresetName(name, static_cast<int32_t>(sizeof name));
                      // Escaped, so that no file name can end or change the text after it.
                      const std::string prefix = AM_Presets::programLine(name, kPresetLineChars);
                      int32_t size = 0;
                      const char* text = audioMan->getStateInfo(&size, 1, prefix.c_str());
                      // Without usable text a count of 0 is written and no body follows; setState
                      // turns such a stream down, as it wants more than 8 bytes.
                      if (!text || size < 0)
                          size = 0;
                      // Written byte by byte, so the order does not depend on the machine: 300 is
                      // 0x12C and goes out as 2C 01 00 00.
                      const auto n = static_cast<uint32_t>(size);
                      uint8_t count[4] = {static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8),
                                          static_cast<uint8_t>(n >> 16),
                                          static_cast<uint8_t>(n >> 24)};
                      tresult result = writeExactly(state, count, 4);
                      if (result == kResultOk && size > 0)
                          result = writeExactly(state, text, size);
                      if (result != kResultOk)
                          AM_STD::log("Failed to write plugin state");
                      return result;
                  });
}

// Uses audioMan without a check, so it may only be called once that is known to be set, as
// setState does. The host rule is asked first and makes the creation time irrelevant.
bool AM_VST3_Processor::stateIsInSong() const
{
    if (AM_HostRules::applies(AM_HostRules::Rule::ChunkAlwaysInSong, audioMan->getHostName()))
        return true;
    return AM_VST_InSong::arrivesWithinCreationSecond(creationTime, clockMilliseconds());
}

tresult AM_VST3_Processor::setState(IBStream* state)
{
    return uiCall(
        "AM_VST3_Processor::setState", tresult(kInternalError),
        [&]() -> tresult
        {
            AM_STD::log("setState called on processor");
            if (!state)
                return kInvalidArgument;
            if (!audioMan)
                return kNotInitialized;
            uint8_t count[4] = {};
            tresult result = readExactly(state, count, 4);
            if (result != kResultOk)
            {
                AM_STD::log("Failed to read plugin state");
                return result;
            }
            // Each byte is widened to unsigned before its shift, so the top byte cannot overflow a
            // signed int. FF FF FF FF becomes -1, which the lower limit below rejects.
            const int32_t n = static_cast<int32_t>(
                static_cast<uint32_t>(count[0]) | (static_cast<uint32_t>(count[1]) << 8) |
                (static_cast<uint32_t>(count[2]) << 16) | (static_cast<uint32_t>(count[3]) << 24));
            // The count is checked before anything is allocated: a negative or huge
            // count from a damaged stream must not reach the allocator.
            if (n <= 8 || n > kMaxStateBytes)
            {
                AM_STD::log("Incorrect plugin state, byteSize: %d", n);
                return kInvalidArgument;
            }
            // One byte more than the count leaves room for a closing zero. The nothrow form turns
            // a failed allocation into a null pointer and so into kInternalError.
            std::unique_ptr<char[]> bytes(new (std::nothrow) char[static_cast<size_t>(n) + 1]);
            if (!bytes)
            {
                AM_STD::log("Could not allocate memory to set the plugin state");
                return kInternalError;
            }
            result = readExactly(state, bytes.get(), n);
            if (result != kResultOk)
            {
                AM_STD::log("Failed to read plugin state");
                return result;
            }
            // The stream carries no terminator; the length passed on, n, does not include this
            // one.
            bytes[static_cast<size_t>(n)] = 0;
            const bool inSong = stateIsInSong();
            if (inSong)
                AM_STD::log("IN SONG!");
            // Serves the log only: a state without a readable program line is still handed to the
            // engine.
            if (const auto name = AM_Presets::readProgramLine(bytes.get(), static_cast<size_t>(n)))
                AM_STD::log("hasProgramName %s", name->substr(0, 28).c_str());
            else
                AM_STD::log("hasProgramName false");
            // A refusal returns before the preset name, program and display are touched by the
            // steps below.
            if (!audioMan->setHostState(bytes.get(), n, inSong ? 1 : 0))
            {
                AM_STD::log("setState on processor refused the state");
                return kResultFalse;
            }
            // Optional: it returns nothing, and a stream without a path still ends in kResultOk.
            applyPresetPath(state);
            adoptLoadedProgram();
            presentPresetChanged();
            AM_STD::log("done with setState on processor");
            return kResultOk;
        });
}

void AM_VST3_Processor::applyPresetPath(IBStream* state)
{
    // A successful queryInterface hands over a reference, so each return after this check has to
    // release attributes. It is held until the end because the list is obtained from it.
    IStreamAttributes* attributes = nullptr;
    if (state->queryInterface(IID::IStreamAttributes.tuid(),
                              reinterpret_cast<void**>(&attributes)) != kResultOk ||
        !attributes)
    {
        AM_STD::log("No streamAttributes pointer");
        return;
    }
    IAttributeList* list = attributes->getAttributes();
    if (!list)
    {
        AM_STD::log("No streamAttributes attributes");
        attributes->release();
        return;
    }
    // Zeroed, and one unit longer than the 1024 units (2048 bytes) offered to getString, which
    // takes its size in bytes. The last unit therefore stays zero even when the path fills the
    // rest.
    std::unique_ptr<char16[]> wide(new char16[kPresetPathUnits + 1]());
    if (list->getString("FilePathString", wide.get(),
                        static_cast<uint32>(kPresetPathUnits * sizeof(char16))) != kResultOk)
    {
        AM_STD::log("No PresetAttributes::kFilePathStringType");
        attributes->release();
        return;
    }
    std::string path = AM_VST3_Text::toUtf8(wide.get(), kPresetPathUnits);
    AM_STD::log("Preset path: '%s'", path.c_str());
    // stripExtension works in place on a char buffer, so it gets a copy that includes the closing
    // zero.
    std::unique_ptr<char[]> name(new char[path.size() + 1]);
    std::memcpy(name.get(), path.c_str(), path.size() + 1);
    AM_STD::stripExtension(name.get(), "vstpreset,fxp,fxb,qxp");
    std::string stripped = name.get();
    // Both separators count, whatever the platform. In "/sounds/Lead" the last one is at 7, so the
    // name starts at 8 and is "Lead". Text ending in a separator is kept whole rather than
    // becoming empty.
    const size_t separator = stripped.find_last_of("/\\");
    if (separator != std::string::npos && separator + 1 < stripped.size())
        stripped = stripped.substr(separator + 1);
    AM_STD::log("Preset name: '%s'", stripped.c_str());
    audioMan->setCurrentPresetName(stripped.c_str());
    attributes->release();
}
