// The VST2 test host declares the binary interface on its own; its record
// layouts and operation codes must equal the plug-in's, so that a mistake in
// one of the two declarations cannot pass unseen. A mislaid copy of a
// record shows that the comparison reports what differs.
#include "AM_VST/common/abi/AM_VST2_ABI.h"
#include "support/LayoutCompare.h"
#include "tools/qxhost/QxHostVst2.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace
{

namespace host = qxhost::vst2;

// The plug-in's header declares its names globally and the host's in qxhost::vst2, so both can be
// included here without clashing. The leading :: picks the plug-in's type and host:: the other
// one. Keep the plug-in first: the report labels the two numbers by position, "the plug-in has"
// and then "the host".
#define VST2_SIZE(T) QXR_SAME_SIZE(::T, host::T)
// One field name serves both records, so a field must be spelled alike in the two declarations
// before its place can be compared.
#define VST2_OFFSET(T, field) QXR_SAME_OFFSET(::T, host::T, field)
// The name is qualified on both sides, so each constant must be a real declared name, such as an
// enumerator. A preprocessor macro would be replaced before the :: could apply to it.
#define VST2_VALUE(name) QXR_SAME_VALUE(::name, host::name)

// Pairs the size of each record with the offsets of its fields, because size alone proves little:
// two 4-byte fields that change places leave it the same. The rows are written by hand, so a field
// added to a record is compared by offset only once it has a row here.
std::vector<qxr_test::LayoutRow> recordRows()
{
    // Sizes and offsets are those of the current build. AEffect holds pointers, so its numbers
    // differ between 32-bit and 64-bit builds, and a pass speaks only for the one that ran.
    return {
        VST2_SIZE(AEffect),
        VST2_OFFSET(AEffect, magic),
        VST2_OFFSET(AEffect, dispatcher),
        VST2_OFFSET(AEffect, process),
        VST2_OFFSET(AEffect, setParameter),
        VST2_OFFSET(AEffect, getParameter),
        VST2_OFFSET(AEffect, numPrograms),
        VST2_OFFSET(AEffect, numParams),
        VST2_OFFSET(AEffect, numInputs),
        VST2_OFFSET(AEffect, numOutputs),
        VST2_OFFSET(AEffect, flags),
        VST2_OFFSET(AEffect, resvd1),
        VST2_OFFSET(AEffect, resvd2),
        VST2_OFFSET(AEffect, initialDelay),
        VST2_OFFSET(AEffect, realQualities),
        VST2_OFFSET(AEffect, offQualities),
        VST2_OFFSET(AEffect, ioRatio),
        VST2_OFFSET(AEffect, object),
        VST2_OFFSET(AEffect, user),
        VST2_OFFSET(AEffect, uniqueID),
        VST2_OFFSET(AEffect, version),
        VST2_OFFSET(AEffect, processReplacing),
        VST2_OFFSET(AEffect, processDoubleReplacing),
        VST2_OFFSET(AEffect, future),
        VST2_SIZE(ERect),
        VST2_OFFSET(ERect, top),
        VST2_OFFSET(ERect, left),
        VST2_OFFSET(ERect, bottom),
        VST2_OFFSET(ERect, right),
        VST2_SIZE(VstEvent),
        VST2_OFFSET(VstEvent, type),
        VST2_OFFSET(VstEvent, byteSize),
        VST2_OFFSET(VstEvent, deltaFrames),
        VST2_OFFSET(VstEvent, flags),
        VST2_OFFSET(VstEvent, data),
        VST2_SIZE(VstEvents),
        VST2_OFFSET(VstEvents, numEvents),
        VST2_OFFSET(VstEvents, reserved),
        VST2_OFFSET(VstEvents, events),
        VST2_SIZE(VstMidiEvent),
        VST2_OFFSET(VstMidiEvent, deltaFrames),
        VST2_OFFSET(VstMidiEvent, flags),
        VST2_OFFSET(VstMidiEvent, noteLength),
        VST2_OFFSET(VstMidiEvent, noteOffset),
        VST2_OFFSET(VstMidiEvent, midiData),
        VST2_OFFSET(VstMidiEvent, detune),
        VST2_OFFSET(VstMidiEvent, noteOffVelocity),
        VST2_SIZE(VstTimeInfo),
        VST2_OFFSET(VstTimeInfo, samplePos),
        VST2_OFFSET(VstTimeInfo, sampleRate),
        VST2_OFFSET(VstTimeInfo, nanoSeconds),
        VST2_OFFSET(VstTimeInfo, ppqPos),
        VST2_OFFSET(VstTimeInfo, tempo),
        VST2_OFFSET(VstTimeInfo, barStartPos),
        VST2_OFFSET(VstTimeInfo, cycleStartPos),
        VST2_OFFSET(VstTimeInfo, cycleEndPos),
        VST2_OFFSET(VstTimeInfo, timeSigNumerator),
        VST2_OFFSET(VstTimeInfo, timeSigDenominator),
        VST2_OFFSET(VstTimeInfo, smpteOffset),
        VST2_OFFSET(VstTimeInfo, smpteFrameRate),
        VST2_OFFSET(VstTimeInfo, samplesToNextClock),
        VST2_OFFSET(VstTimeInfo, flags),
        VST2_SIZE(VstPinProperties),
        VST2_OFFSET(VstPinProperties, label),
        VST2_OFFSET(VstPinProperties, flags),
        VST2_OFFSET(VstPinProperties, arrangementType),
        VST2_OFFSET(VstPinProperties, shortLabel),
        VST2_OFFSET(VstPinProperties, future),
    };
}

// Operation codes, flags and length limits travel as bare numbers, so a wrong one still compiles
// and would only show as a call that means something else to the other side. As with the records,
// a new constant is checked only once it is listed here.
std::vector<qxr_test::LayoutRow> valueRows()
{
    return {
        VST2_VALUE(kEffectMagic),
        VST2_VALUE(kVstVersion),
        VST2_VALUE(effOpen),
        VST2_VALUE(effClose),
        VST2_VALUE(effGetParamLabel),
        VST2_VALUE(effGetParamDisplay),
        VST2_VALUE(effGetParamName),
        VST2_VALUE(effSetSampleRate),
        VST2_VALUE(effSetBlockSize),
        VST2_VALUE(effMainsChanged),
        VST2_VALUE(effEditGetRect),
        VST2_VALUE(effEditOpen),
        VST2_VALUE(effEditClose),
        VST2_VALUE(effEditIdle),
        VST2_VALUE(effGetChunk),
        VST2_VALUE(effSetChunk),
        VST2_VALUE(effProcessEvents),
        VST2_VALUE(effGetInputProperties),
        VST2_VALUE(effGetOutputProperties),
        VST2_VALUE(effGetPlugCategory),
        VST2_VALUE(effGetEffectName),
        VST2_VALUE(effGetVendorString),
        VST2_VALUE(effGetProductString),
        VST2_VALUE(effGetVendorVersion),
        VST2_VALUE(effGetVstVersion),
        VST2_VALUE(effSetProgramName),
        VST2_VALUE(effGetProgramName),
        VST2_VALUE(effStartProcess),
        VST2_VALUE(audioMasterAutomate),
        VST2_VALUE(audioMasterVersion),
        VST2_VALUE(audioMasterIdle),
        VST2_VALUE(audioMasterWantMidi),
        VST2_VALUE(audioMasterGetTime),
        VST2_VALUE(audioMasterIOChanged),
        VST2_VALUE(audioMasterSizeWindow),
        VST2_VALUE(audioMasterGetSampleRate),
        VST2_VALUE(audioMasterGetBlockSize),
        VST2_VALUE(audioMasterGetCurrentProcessLevel),
        VST2_VALUE(audioMasterGetVendorString),
        VST2_VALUE(audioMasterGetProductString),
        VST2_VALUE(audioMasterGetVendorVersion),
        VST2_VALUE(audioMasterVendorSpecific),
        VST2_VALUE(audioMasterCanDo),
        VST2_VALUE(audioMasterUpdateDisplay),
        VST2_VALUE(audioMasterBeginEdit),
        VST2_VALUE(audioMasterEndEdit),
        VST2_VALUE(kVstProcessLevelRealtime),
        VST2_VALUE(kVstProcessLevelOffline),
        VST2_VALUE(kVstMaxProgNameLen),
        VST2_VALUE(kVstMaxVendorStrLen),
        VST2_VALUE(kVstMaxProductStrLen),
        VST2_VALUE(kVstMidiType),
        VST2_VALUE(kVstTransportPlaying),
        VST2_VALUE(kVstPpqPosValid),
        VST2_VALUE(kVstTempoValid),
        VST2_VALUE(kVstBarsValid),
        VST2_VALUE(kVstTimeSigValid),
    };
}

// Both lists hold only the rows that differ, so an empty list means agreement.
TEST(Vst2HostAbi, TheHostsDeclarationsLieLikeThePlugins)
{
    // Matching the whole list, not a yes or no, makes a failure print every mismatch at once. As
    // EXPECT does not stop the test, the values are still compared when a record differs.
    EXPECT_THAT(qxr_test::layoutMismatches(recordRows()), testing::IsEmpty());
    EXPECT_THAT(qxr_test::layoutMismatches(valueRows()), testing::IsEmpty());
}

// A host copy of the time record with its flags moved up, as a slip in one
// declaration would leave it.
struct MislaidTimeInfo
{
    // Eight doubles fill bytes 0 to 63 in the plug-in's order, so tempo, the fifth, stays at 4 * 8
    // = 32 in both records.
    double samplePos, sampleRate, nanoSeconds, ppqPos, tempo, barStartPos, cycleStartPos,
        cycleEndPos;
    // Takes offset 64, where the plug-in has timeSigNumerator; there the flags come last, at 84.
    VstInt32 flags;
    // Each of these five lands 4 bytes later than in the plug-in's record, timeSigNumerator at 68
    // instead of 64. The total stays 64 + 6 * 4 = 88 bytes.
    VstInt32 timeSigNumerator, timeSigDenominator, smpteOffset, smpteFrameRate, samplesToNextClock;
};

// Guards the test above, which would also pass if layoutMismatches never reported anything.
TEST(Vst2HostAbi, AMislaidFieldIsReported)
{
    // The size and tempo rows agree and must stay out of the result; the other two differ.
    const std::vector<std::string> mismatches = qxr_test::layoutMismatches({
        QXR_SAME_SIZE(::VstTimeInfo, MislaidTimeInfo),
        QXR_SAME_OFFSET(::VstTimeInfo, MislaidTimeInfo, tempo),
        QXR_SAME_OFFSET(::VstTimeInfo, MislaidTimeInfo, timeSigNumerator),
        QXR_SAME_OFFSET(::VstTimeInfo, MislaidTimeInfo, flags),
    });
    // ElementsAre demands exactly these strings in row order, so a report for size or tempo would
    // fail too. The order follows the rows above, not the offsets.
    EXPECT_THAT(mismatches, testing::ElementsAre(
                                "::VstTimeInfo::timeSigNumerator: the plug-in has 64, the host 68",
                                "::VstTimeInfo::flags: the plug-in has 84, the host 64"));
}

} // namespace
