// The VST3 processor's MIDI mapping, units and program list, and the
// engine's notifications to the host.
#include "AM_VST3/AM_VST3_Processor.h"

#include "AM_VST3/AM_VST3_Text.h"
#include "AM_VST3/AM_VST3_VexoParameter.h"
#include "AudioModulesFrame/engine/AM_AudioManager.h"
#include "AudioModulesFrame/foundation/AM_AudioThread.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/AM_AudioObject.h"
#include "AudioModulesFrame/framework/ParamInfo.h"

#include <cstring>

using namespace Steinberg;
using namespace Steinberg::Vst;

// Parameter ids for controllers form one block from kControllerBase, ordered by controller and
// then by channel. Controller 7 on channel 2 gives kControllerBase + 7 * kMidiChannels + 2. A
// channel or controller out of range gets kResultFalse and leaves id unwritten.
tresult AM_VST3_Processor::getMidiControllerAssignment(int32 busIndex, int16 channel,
                                                       CtrlNumber midiControllerNumber, ParamID& id)
{
    return queryCall("AM_VST3_Processor::getMidiControllerAssignment", tresult(kInternalError),
                     [&]() -> tresult
                     {
                         (void)busIndex;
                         // Only controllers and channels that have a parameter in the list are
                         // mapped.
                         if (channel < 0 || channel >= kMidiChannels || midiControllerNumber < 0 ||
                             midiControllerNumber >= kControllerCount)
                             return kResultFalse;
                         // The range check above keeps these ids distinct: a channel of
                         // kMidiChannels or more would land on the next controller's ids.
                         id = kControllerBase +
                              static_cast<ParamID>(midiControllerNumber) * kMidiChannels +
                              static_cast<ParamID>(channel);
                         return kResultOk;
                     });
}

int32 AM_VST3_Processor::getUnitCount()
{
    // The extra one is the root unit, which exists even without an engine. Three modules give a
    // count of 4: index 0 is the root, indices 1 to 3 are the modules.
    return queryCall("AM_VST3_Processor::getUnitCount", int32(0),
                     [&]() -> int32 { return (audioMan ? audioMan->getNumModules() : 0) + 1; });
}

tresult AM_VST3_Processor::getUnitInfo(int32 unitIndex, UnitInfo& info)
{
    return queryCall("AM_VST3_Processor::getUnitInfo", tresult(kInternalError),
                     [&]() -> tresult
                     {
                         // Cleared before the index is checked, so a refused index still leaves
                         // the host a zeroed structure.
                         std::memset(&info, 0, sizeof info);
                         if (unitIndex == 0)
                         {
                             info.id = kRootUnitId;
                             info.parentUnitId = kNoParentUnitId;
                             AM_VST3_Text::copy16(info.name, 128, "Root");
                             // The same id that getProgramListInfo gives its single list; this
                             // ties the programs to the root unit.
                             info.programListId = 0;
                             return kResultOk;
                         }
                         // Unit indices run one ahead of module indices because of the root, so
                         // unit 1 is module 0. Without an engine, or for a negative index,
                         // getModuleInfo is not called at all.
                         const AM_ModuleInfo* module = audioMan && unitIndex > 0
                                                           ? audioMan->getModuleInfo(unitIndex - 1)
                                                           : nullptr;
                         // The upper bound is the count the host was told, whatever getModuleInfo
                         // answers beyond it: with three modules, index 4 is refused.
                         if (!module || unitIndex >= getUnitCount())
                             return kInvalidArgument;
                         // One char longer than shortName and zero-filled, so a name that fills
                         // its whole field still ends in a terminator when copy16 reads it.
                         char name[sizeof module->shortName + 1] = {};
                         std::memcpy(name, module->shortName, sizeof module->shortName);
                         // A module's unit id is its index, so it follows the module's position in
                         // the engine.
                         info.id = unitIndex;
                         info.parentUnitId = kRootUnitId;
                         AM_VST3_Text::copy16(info.name, 128, name);
                         info.programListId = kNoProgramListId;
                         return kResultOk;
                     });
}

int32 AM_VST3_Processor::getProgramListCount()
{
    // For Cubase the processor reports no list, and getProgramListInfo and getProgramName refuse
    // in step with that; the three must change together.
    return queryCall("AM_VST3_Processor::getProgramListCount", int32(0),
                     [&]() -> int32 { return hostIsCubase ? 0 : 1; });
}

tresult AM_VST3_Processor::getProgramListInfo(int32 listIndex, ProgramListInfo& info)
{
    return queryCall("AM_VST3_Processor::getProgramListInfo", tresult(kInternalError),
                     [&]() -> tresult
                     {
                         if (hostIsCubase)
                             return kNotImplemented;
                         // Checked before info is cleared, so a refused call leaves the host's
                         // structure untouched.
                         if (listIndex != 0)
                             return kInvalidArgument;
                         std::memset(&info, 0, sizeof info);
                         info.id = 0;
                         AM_VST3_Text::copy16(info.name, 128, "program");
                         info.programCount = kProgramCount;
                         return kResultOk;
                     });
}

tresult AM_VST3_Processor::getProgramName(ProgramListID listId, int32 programIndex, String128 name)
{
    return queryCall("AM_VST3_Processor::getProgramName", tresult(kInternalError),
                     [&]() -> tresult
                     {
                         (void)listId;
                         if (hostIsCubase)
                             return kNotImplemented;
                         // Valid indices are 0 to kProgramCount - 1, the count that
                         // getProgramListInfo reports.
                         if (!name || programIndex < 0 || programIndex >= kProgramCount)
                             return kInvalidArgument;
                         // The programs of the engine's current MIDI bank carry their names;
                         // the numbers beyond the bank keep "Program %d".
                         char text[64];
                         // The fallback runs both without an engine and when the bank has no name
                         // for the index. The number stays zero-based, so index 5 reads "Program
                         // 5".
                         if (!audioMan || !audioMan->getMidiProgramName(programIndex, text))
                             AM_STD::sprintv(text, "Program %d", programIndex);
                         AM_VST3_Text::copy16(name, 128, text);
                         return kResultOk;
                     });
}

tresult AM_VST3_Processor::getProgramInfo(ProgramListID listId, int32 programIndex,
                                          const char* attributeId, String128 attributeValue)
{
    (void)listId;
    (void)programIndex;
    (void)attributeId;
    (void)attributeValue;
    return kNotImplemented;
}

tresult AM_VST3_Processor::hasProgramPitchNames(ProgramListID listId, int32 programIndex)
{
    (void)listId;
    (void)programIndex;
    return kNotImplemented;
}

tresult AM_VST3_Processor::getProgramPitchName(ProgramListID listId, int32 programIndex,
                                               int16 midiPitch, String128 name)
{
    (void)listId;
    (void)programIndex;
    (void)midiPitch;
    (void)name;
    return kNotImplemented;
}

// Selection is not stored: the root is accepted, and a module's unit id, being 1 or more, is
// refused.
tresult AM_VST3_Processor::selectUnit(UnitID unitId)
{
    return queryCall("AM_VST3_Processor::selectUnit", tresult(kInternalError),
                     [&]() -> tresult { return unitId == 0 ? kResultOk : kInvalidArgument; });
}

tresult AM_VST3_Processor::getUnitByBus(MediaType type, BusDirection dir, int32 busIndex,
                                        int32 channel, UnitID& unitId)
{
    return queryCall("AM_VST3_Processor::getUnitByBus", tresult(kInternalError),
                     [&]() -> tresult
                     {
                         (void)type;
                         (void)dir;
                         (void)busIndex;
                         (void)channel;
                         // Every bus and channel belongs to the root, the one unit that names a
                         // program list.
                         unitId = kRootUnitId;
                         return kResultOk;
                     });
}

tresult AM_VST3_Processor::setUnitProgramData(int32 listOrUnitId, int32 programIndex,
                                              IBStream* data)
{
    (void)listOrUnitId;
    (void)programIndex;
    (void)data;
    return kNotImplemented;
}

// ------------------------------------------------------ engine callbacks

intptr_t AM_VST3_Processor::hostCallback(int32_t code, intptr_t value, void* context,
                                         intptr_t value2)
{
    (void)value2;
    // The context must have been registered as an AM_VST3_Processor pointer, since a cast from
    // void* cannot adjust a pointer to one of its bases. A null context is ignored.
    if (auto* processor = static_cast<AM_VST3_Processor*>(context))
        AM_STD::callGuarded("AM_VST3_Processor::hostCallback",
                            [&]() { processor->onEngineCallback(code, value); });
    return 0;
}

void AM_VST3_Processor::onEngineCallback(int32_t code, intptr_t value)
{
    // The cases below use audioMan without checking it again, engineParameterChanged included.
    if (!audioMan)
        return;
    // Raised on any thread but the host's user-interface thread (a MIDI
    // program change inside a block, the own tick), the notices wait for
    // that thread.
    switch (code)
    {
        // Here value carries the engine's parameter index; the other cases do not read it.
        case AM_HostCode::kParameterChanged:
            engineParameterChanged(static_cast<int32_t>(value));
            break;
        case AM_HostCode::kProgramChanged:
            sendRestart(kParamValuesChanged);
            break;
        case AM_HostCode::kLatencyChanged:
            AM_STD::log("%s VST3 telling %s host about latency change, host should request number "
                        "of latency samples next",
                        audioMan->getProductDescriptor()->productName, audioMan->getHostName());
            // Set before the restart request, so a host that reacts from inside that call already
            // finds the flag up.
            latencyReported.store(true);
            sendRestart(kLatencyChanged);
            break;
        case AM_HostCode::kMidiAssignChanged:
            sendRestart(kMidiCCAssignmentChanged);
            break;
        default:
            break;
    }
}

// Sends a value the engine changed to the host and the view. Data blocks go to the view alone,
// unpublished values to the view by engine index, and published ones also cause a restart.
void AM_VST3_Processor::engineParameterChanged(int32_t index)
{
    const ParamInfo* descriptor = audioMan->getParamInfo(index, false);
    if (!descriptor)
        return;
    if (descriptor->isDataBlock())
    {
        // A data block has no single float value, so 0.0f fills the place and the last argument
        // marks the kind of notice.
        if (viewOpen.load(std::memory_order_relaxed))
            tellView(index, 0.0f, false, true);
        return;
    }
    const float value = audioMan->getParameterValue(index, false);
    const bool published = (descriptor->flags & AM_ParamFlag::kPublished) != 0;
    // The host keeps its own copy of every published value and hears of
    // one the engine moved itself (a learned controller, the randomiser)
    // only through a restart, which waits for the next delivery: without
    // it the host shows, and writes back, the value it held.
    if (published)
        sendRestart(kParamValuesChanged);
    if (published && !AM_STD::onAudioThread())
    {
        // For a published parameter, spare holds the id the host knows it by, which is a different
        // numbering from the engine's index.
        const ParamID id = descriptor->spare;
        // The engine's own value, re-set with the view told; what the host
        // holds is not the engine's doing.
        if (const ParamInfo* info = publishedDescriptor(id))
            setPublishedValue(id, *info, VexoParameter::normalizedOf(*info, value));
        // The view has been told through setPublishedValue; going on would tell it a second time.
        return;
    }
    // Reached by published values on the audio thread and by unpublished ones on any thread. The
    // last argument tells the view which numbering the first one uses: true for the host's id,
    // false for the engine's index.
    if (published)
        tellView(static_cast<int32_t>(descriptor->spare), value, true);
    else
        tellView(index, value, false);
}
