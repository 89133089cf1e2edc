// Load-time initialisers of the voice and main-loop circuit tables.
#include "AudioModulesFrame/framework/AM_VoiceCircuitParams.h"

#include "AudioModulesFrame/foundation/AM_STD_Format.h"

#include <array>

namespace AM_VoiceCircuitParams
{
namespace
{

// Gives the parameters of two circuits their keys, ranges, defaults and flags, and the enumerated
// ones their value names. The functions at the end hand out bare pointers into static storage, so
// a caller has to pair them with the matching count from the header. An enumerated parameter's
// value is the index into its name list, which ties a record's maximum to the length of that list.
// The two single records carry the same keys as the voice table rows they stand in for.
std::array<ParamInfo, kVoiceRecords> buildVoiceTable()
{
    using namespace AM_ParamType;
    // A row ends in minimum, maximum and default, and its position is its record number. The
    // header's constants rely on that: with one more row ahead of "Vc1", kPriorityRecord, 23,
    // would land on "Vc8". Keys are not unique, since "Mode" is both record 2 (maximum 3) and
    // record 36 (maximum 2), so a search by key alone cannot tell them apart.
    return {{
        AM_paramRow("Voices", "Voices", kInteger, 0, 2, 1)
            .withFlags(AM_ParamFlag::kPublished | AM_ParamFlag::kAlwaysSet),
        AM_paramRow("Voicing", "Voice Stack", kInteger, 1, 8, 1)
            .withFlags(AM_ParamFlag::kPublished | AM_ParamFlag::kAlwaysSet),
        AM_paramRow("Mode", "Mode", kInteger, 0, 3, 0)
            .withFlags(AM_ParamFlag::kPublished | AM_ParamFlag::kAlwaysSet),
        AM_paramRow("PortaM", "GlideMode", kInteger, 0, 1, 0)
            .withFlags(AM_ParamFlag::kPublished | AM_ParamFlag::kAnnounce |
                       AM_ParamFlag::kAlwaysSet),
        AM_paramRow("Porta", "Glide", kFloat, 0, 100, 0).withFlags(AM_ParamFlag::kSmoothControl),
        AM_paramRow("Porta2", "Glide2", kFloat, -100, 100, 0)
            .withFlags(AM_ParamFlag::kSmoothControl),
        AM_paramRow("PRange", "GlideRange", kFloat, 0, 100, 100)
            .withFlags(AM_ParamFlag::kSmoothControl),
        AM_paramRow("PB", "PitchBend Up", kInteger, 0, 26, 2)
            .withFlags(AM_ParamFlag::kPublished | AM_ParamFlag::kAlwaysSet),
        AM_paramRow("PBD", "PitchBend Down", kInteger, 0, 26, 2)
            .withFlags(AM_ParamFlag::kPublished | AM_ParamFlag::kAlwaysSet),
        AM_paramRow("Drft", "Drift", kInteger, 0, 1, 1),
        AM_paramRow("MTunS", "TuningMode", kInteger, 0, 1, 0),
        AM_paramRow("MTunN", "Tuning", kTextBlock, 0, 64, 0)
            .withFlags(AM_ParamFlag::kAlwaysSet | AM_ParamFlag::kByteBlock),
        AM_paramRow("MTunT", "TuningTable", kNumberBlock, 0, 512, 1)
            .withFlags(AM_ParamFlag::kAlwaysSet),
        AM_paramRow("Trsp", "Transpose", kInteger, -24, 24, -12)
            .withFlags(AM_ParamFlag::kPublished),
        AM_paramRow("FTun", "FineTuneCents", kFloat, -100, 100, 0)
            .withFlags(AM_ParamFlag::kPublished),
        AM_paramRow("Vc1", "Voice1", kFloat, -24, 24, 0),
        AM_paramRow("Vc2", "Voice2", kFloat, -24, 24, 0),
        AM_paramRow("Vc3", "Voice3", kFloat, -24, 24, 0),
        AM_paramRow("Vc4", "Voice4", kFloat, -24, 24, 0),
        AM_paramRow("Vc5", "Voice5", kFloat, -24, 24, 0),
        AM_paramRow("Vc6", "Voice6", kFloat, -24, 24, 0),
        AM_paramRow("Vc7", "Voice7", kFloat, -24, 24, 0),
        AM_paramRow("Vc8", "Voice8", kFloat, -24, 24, 0),
        AM_paramRow("Prior", "Note Priority", kInteger, 0, 2, 0)
            .withFlags(AM_ParamFlag::kAlwaysSet),
        AM_paramRow("MuCore", "MultiCore", kInteger, 0, 1, 0)
            .withFlags(AM_ParamFlag::kAlwaysSet | AM_ParamFlag::kInstanceSpecific),
        AM_paramRow("ContEn", "ContinuousEnv", kInteger, 0, 1, 0),
        AM_paramRow("RNote", "InternalNote", kInteger, 0, 127, 0).withFlags(AM_ParamFlag::kHidden),
        AM_paramRow("RVel", "InternalVel", kInteger, 0, 127, 0)
            .withFlags(AM_ParamFlag::kAlwaysSet | AM_ParamFlag::kHidden |
                       AM_ParamFlag::kResendsUnchanged),
        AM_paramRow("KeyP", "KeyPressed", kNumberBlock, 0, 16, 1)
            .withFlags(AM_ParamFlag::kNotStored),
        AM_paramRow("rMW", "Internal ModWheel", kFloat, 0, 100, 0)
            .withFlags(AM_ParamFlag::kAlwaysSet | AM_ParamFlag::kHidden),
        AM_paramRow("mMW", "ModWheel Meter", kMeter, 0, 100, 0),
        AM_paramRow("rPW", "Internal PitchWheel", kFloat, -100, 100, 0)
            .withFlags(AM_ParamFlag::kAlwaysSet | AM_ParamFlag::kHidden),
        AM_paramRow("mPW", "PitchWheel Meter", kMeter, -100, 100, 0),
        AM_paramRow("QtzKeys", "Quantize Key Bits", kInteger, 0, 4095, 0)
            .withFlags(AM_ParamFlag::kPublished)
            .withRevision(8200),
        AM_paramRow("Diaton1", "Diatonic Transpose 1", kFloat, -24, 24, 0)
            .withFlags(AM_ParamFlag::kContinuous | AM_ParamFlag::kSmoothed |
                       AM_ParamFlag::kLearnable | AM_ParamFlag::kHidden)
            .withRevision(8200),
        AM_paramRow("Diaton2", "Diatonic Transpose 2", kFloat, -24, 24, 0)
            .withFlags(AM_ParamFlag::kContinuous | AM_ParamFlag::kSmoothed |
                       AM_ParamFlag::kLearnable | AM_ParamFlag::kHidden)
            .withRevision(8200),
        AM_paramRow("Mode", "Mode", kInteger, 0, 2, 0)
            .withFlags(AM_ParamFlag::kPublished | AM_ParamFlag::kAlwaysSet),
    }};
}

std::array<ParamInfo, kVoiceRecords> g_voiceTable = buildVoiceTable();
// The values index the numeric counts, not the words: 0 to 5 reach "2" to "8", and the default 5
// gives "8". Record 0 has the maximum 2 and the default 1, which is "medium".
ParamInfo g_numericVoiceCount = AM_paramRow("Voices", "Voices", AM_ParamType::kInteger, 0, 5, 5)
                                    .withFlags(AM_ParamFlag::kPublished | AM_ParamFlag::kAlwaysSet);
// Besides the default of 1, this differs from record 25 in carrying kAlwaysSet, which the row in
// the table lacks.
ParamInfo g_continuousEnvelopeOn =
    AM_paramRow("ContEn", "ContinuousEnv", AM_ParamType::kInteger, 0, 1, 1)
        .withFlags(AM_ParamFlag::kAlwaysSet);
// The order must match kOutputRecord, kRandomRecord and kRandomizeRecord. The two random records
// are marked kNotStored; the output level is not.
std::array<ParamInfo, kMainLoopRecords> g_mainLoopTable = {{
    AM_paramRow("CcOp", "Output", AM_ParamType::kFloat, 0, 200, 100)
        .withFlags(AM_ParamFlag::kContinuous | AM_ParamFlag::kSmoothed | AM_ParamFlag::kPublished),
    AM_paramRow("RnDm", "Random", AM_ParamType::kFloat, 0, 100, 10)
        .withFlags(AM_ParamFlag::kContinuous | AM_ParamFlag::kSmoothed | AM_ParamFlag::kNotStored),
    AM_paramRow("RnDmB", "Randomize", AM_ParamType::kInteger, 0, 1, 0)
        .withFlags(AM_ParamFlag::kAlwaysSet | AM_ParamFlag::kNotStored | AM_ParamFlag::kPresetName),
}};

const char* const kVoiceCountWords[] = {"few", "medium", "many"};
// The numeric record's maximum of 5 reaches the first six names, as kNumericVoiceCountNames says;
// "12", "16" and "32" lie past it.
const char* const kVoiceCounts[] = {"2", "3", "4", "5", "6", "8", "12", "16", "32"};
// Record 2 starts with the maximum 3, "duo", so "n|a" at index 4 is out of its range unless that
// maximum is raised.
const char* const kVoiceModes[] = {"poly", "mono", "legato", "duo", "n|a"};
const char* const kNotePriorities[] = {"last", "lowest", "highest"};
const char* const kGlideModes[] = {"time", "rate"};

// Index and bend range agree up to 24, then part: value 25 reads "36" and value 26 reads "48".
// Code that needs the range itself cannot use the parameter value directly above 24.
std::array<AM_String32, kBendRangeCount> buildBendRanges()
{
    std::array<AM_String32, kBendRangeCount> list;
    // The longest text written here is "24", three bytes with its terminator.
    char text[8];
    for (int i = 0; i <= 24; ++i)
    {
        AM_STD::sprintv(text, "%d", i);
        list[static_cast<size_t>(i)] = text;
    }
    // These two fill the last places of the 27, matching the maximum of 26 in both pitch bend
    // records.
    list[25] = "36";
    list[26] = "48";
    return list;
}

// The lengths come from the source arrays, while the header states its counts separately, so a
// name added above needs its count changed there too.
const auto g_voiceCountWords = makeString32Array(kVoiceCountWords);
const auto g_voiceCounts = makeString32Array(kVoiceCounts);
const auto g_voiceModes = makeString32Array(kVoiceModes);
const auto g_notePriorities = makeString32Array(kNotePriorities);
const auto g_glideModes = makeString32Array(kGlideModes);
const auto g_bendRanges = buildBendRanges();

} // namespace

// The table is one shared object: a change made through this pointer is seen by every holder of
// it. Initialisers in other source files should not read it, because the language does not fix
// their order relative to this file's.
ParamInfo* voiceTable()
{
    return g_voiceTable.data();
}

// Points at a single record, so it must not be indexed like the table.
ParamInfo* numericVoiceCountRecord()
{
    return &g_numericVoiceCount;
}

ParamInfo* continuousEnvelopeOnRecord()
{
    return &g_continuousEnvelopeOn;
}

ParamInfo* mainLoopTable()
{
    return g_mainLoopTable.data();
}

const AM_String32* voiceCountWords()
{
    return g_voiceCountWords.data();
}

const AM_String32* voiceCounts()
{
    return g_voiceCounts.data();
}

const AM_String32* voiceModes()
{
    return g_voiceModes.data();
}

const AM_String32* notePriorities()
{
    return g_notePriorities.data();
}

const AM_String32* glideModes()
{
    return g_glideModes.data();
}

const AM_String32* bendRanges()
{
    return g_bendRanges.data();
}

} // namespace AM_VoiceCircuitParams
