// Load-time initialisers of the voice and main-loop circuit tables.
#include "AudioModulesFrame/AM_VoiceCircuitParams.h"

#include "AudioModulesFrame/AM_STD_Format.h"

#include <array>

namespace AM_VoiceCircuitParams
{
namespace
{

// Builds one table row. Flags and revision are not constructor arguments, so they are filled in
// before checkModSource() runs on the finished record.
ParamInfo record(const char* shortName, const char* longName, uint32_t type, float minValue,
                 float maxValue, float defaultValue, uint32_t flags, uint32_t revision = 0)
{
    ParamInfo info(shortName, longName, type, minValue, maxValue, defaultValue, "");
    info.flags = flags;
    info.revision = revision;
    info.checkModSource();
    return info;
}

// A row's position is its parameter index, which getParameterInfo() and the k...Record constants
// rely on, so a row inserted in the middle renumbers all that follow. The reduced circuit's 15
// parameters end at "FTun", the full circuit's 34 at "QtzKeys".
std::array<ParamInfo, kVoiceRecords> buildVoiceTable()
{
    using namespace AM_ParamType;
    return {{
        record("Voices", "Voices", kInteger, 0, 2, 1, 0x84),
        record("Voicing", "Voice Stack", kInteger, 1, 8, 1, 0x84),
        record("Mode", "Mode", kInteger, 0, 3, 0, 0x84),
        record("PortaM", "GlideMode", kInteger, 0, 1, 0, 0xa4),
        record("Porta", "Glide", kFloat, 0, 100, 0, 0xf),
        record("Porta2", "Glide2", kFloat, -100, 100, 0, 0xf),
        record("PRange", "GlideRange", kFloat, 0, 100, 100, 0xf),
        record("PB", "PitchBend Up", kInteger, 0, 26, 2, 0x84),
        record("PBD", "PitchBend Down", kInteger, 0, 26, 2, 0x84),
        record("Drft", "Drift", kInteger, 0, 1, 1, 0),
        record("MTunS", "TuningMode", kInteger, 0, 1, 0, 0),
        record("MTunN", "Tuning", kTextBlock, 0, 64, 0, 0x8000080),
        record("MTunT", "TuningTable", kNumberBlock, 0, 512, 1, 0x80),
        record("Trsp", "Transpose", kInteger, -24, 24, -12, 0x4),
        record("FTun", "FineTuneCents", kFloat, -100, 100, 0, 0x4),
        record("Vc1", "Voice1", kFloat, -24, 24, 0, 0),
        record("Vc2", "Voice2", kFloat, -24, 24, 0, 0),
        record("Vc3", "Voice3", kFloat, -24, 24, 0, 0),
        record("Vc4", "Voice4", kFloat, -24, 24, 0, 0),
        record("Vc5", "Voice5", kFloat, -24, 24, 0, 0),
        record("Vc6", "Voice6", kFloat, -24, 24, 0, 0),
        record("Vc7", "Voice7", kFloat, -24, 24, 0, 0),
        record("Vc8", "Voice8", kFloat, -24, 24, 0, 0),
        record("Prior", "Note Priority", kInteger, 0, 2, 0, 0x80),
        record("MuCore", "MultiCore", kInteger, 0, 1, 0, 0x8080),
        record("ContEn", "ContinuousEnv", kInteger, 0, 1, 0, 0),
        record("RNote", "InternalNote", kInteger, 0, 127, 0, 0x100),
        record("RVel", "InternalVel", kInteger, 0, 127, 0, 0x180),
        record("KeyP", "KeyPressed", kNumberBlock, 0, 16, 1, 0x400),
        record("rMW", "Internal ModWheel", kFloat, 0, 100, 0, 0x180),
        record("mMW", "ModWheel Meter", kMeter, 0, 100, 0, 0),
        record("rPW", "Internal PitchWheel", kFloat, -100, 100, 0, 0x180),
        record("mPW", "PitchWheel Meter", kMeter, -100, 100, 0, 0),
        record("QtzKeys", "Quantize Key Bits", kInteger, 0, 4095, 0, 0x4, 8200),
        record("Diaton1", "Diatonic Transpose 1", kFloat, -24, 24, 0, 0x10b, 8200),
        record("Diaton2", "Diatonic Transpose 2", kFloat, -24, 24, 0, 0x10b, 8200),
        record("Mode", "Mode", kInteger, 0, 2, 0, 0x84),
    }};
}

// Not const, since a voice circuit with its own mode names writes the "Mode" maximum into it. All
// circuits share this one table.
std::array<ParamInfo, kVoiceRecords> g_voiceTable = buildVoiceTable();
// Stands in for row 0 when voices are counted by number. Values 0 to 5 index kVoiceCounts, so the
// default 5 reads "8", the number of child voices.
ParamInfo g_numericVoiceCount = record("Voices", "Voices", AM_ParamType::kInteger, 0, 5, 5, 0x84);
// Differs from the table's "ContEn" row in its default, 1 instead of 0, and in its flags.
ParamInfo g_continuousEnvelopeOn =
    record("ContEn", "ContinuousEnv", AM_ParamType::kInteger, 0, 1, 1, 0x80);
// The order is the main loop's own parameter order: output, random amount, trigger. Output is in
// percent, and the render paths multiply the volume by 0.01, so 100 gives a gain of 1 and the
// maximum of 200 a gain of 2.
std::array<ParamInfo, kMainLoopRecords> g_mainLoopTable = {{
    record("CcOp", "Output", AM_ParamType::kFloat, 0, 200, 100, 0x7),
    record("RnDm", "Random", AM_ParamType::kFloat, 0, 100, 10, 0x403),
    record("RnDmB", "Randomize", AM_ParamType::kInteger, 0, 1, 0, 0x2480),
}};

// In these lists a parameter's value is the index of its name, so the order must match the rows'
// ranges. "Voices" defaults to 1, which reads "medium".
const char* const kVoiceCountWords[] = {"few", "medium", "many"};
const char* const kVoiceCounts[] = {"2", "3", "4", "5", "6", "8", "12", "16", "32"};
const char* const kVoiceModes[] = {"poly", "mono", "legato", "duo", "n|a"};
const char* const kNotePriorities[] = {"last", "lowest", "highest"};
const char* const kGlideModes[] = {"time", "rate"};

// Names for the bend values 0 to 26. Up to 24 the value equals its number, then two wider ranges
// follow, so value 25 reads "36" and 26 reads "48". The maximum of 26 in the "PB" and "PBD" rows
// depends on these 27 entries.
std::array<AM_String32, kBendRangeCount> buildBendRanges()
{
    std::array<AM_String32, kBendRangeCount> list;
    char text[8];
    for (int i = 0; i <= 24; ++i)
    {
        AM_STD::sprintv(text, "%d", i);
        list[static_cast<size_t>(i)] = text;
    }
    list[25] = "36";
    list[26] = "48";
    return list;
}

// The converted lists live as long as the program, so the pointers that getValueNames() hands out
// stay valid.
const auto g_voiceCountWords = makeString32Array(kVoiceCountWords);
const auto g_voiceCounts = makeString32Array(kVoiceCounts);
const auto g_voiceModes = makeString32Array(kVoiceModes);
const auto g_notePriorities = makeString32Array(kNotePriorities);
const auto g_glideModes = makeString32Array(kGlideModes);
const auto g_bendRanges = buildBendRanges();

} // namespace

// Returns the first row without a length; the caller must keep its index below kVoiceRecords. The
// tables are filled during static initialisation, so initialisers in other source files must not
// count on them.
ParamInfo* voiceTable()
{
    return g_voiceTable.data();
}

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

// Only the start of the list is returned. How many of its names apply depends on the circuit's
// configuration, which getValueNames() decides.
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
