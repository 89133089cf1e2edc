// The oscillator parameter module: its table, value lists, storage and the
// repair of old presets.
#include "modules/Quintar_ModOsc.h"

#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/AM_AudioOwner.h"
#include "AudioModulesFrame/framework/AM_ParamFlags.h"
#include "AudioModulesFrame/framework/ParamInfo.h"
#include "modules/Quintar_Osc.h"

#include <array>
#include <cmath>

namespace
{

using Table = std::array<ParamInfo, Quintar_ModOsc::kTableRows>;

// Position, id and Parameter value agree in each row: PDValue is row 17, id 17 and kPDValue. Label
// is counted here like the other rows, so kParameterCount and kTableRows are both 25.
const Table& parameterTable()
{
    using namespace AM_ParamType;
    // A row with a value list needs a maximum one below the number of its names: PhaseModRes runs
    // 0 to 6 and has seven names, PDWave2 runs 0 to 8 and has nine.
    static const Table table = {{
        AM_paramRow("TMode", "TuneModus", kInteger, 0, 4, 0).id(0),
        AM_paramRow("Tune", "Tune", kFloat, 0, 24, 0).id(1).withFlags(AM_ParamFlag::kSmoothControl),
        AM_paramRow("FineTy", "FineTuneType", kInteger, 0, 3, 0).id(2),
        AM_paramRow("Fine", "FineTune", kFloat, -50, 50, 0)
            .id(3)
            .withFlags(AM_ParamFlag::kSmoothControl),
        AM_paramRow("Phase", "Phase", kFloat, 0, 100, 0)
            .id(4)
            .withFlags(AM_ParamFlag::kSmoothControl),
        AM_paramRow("Reset", "PhaseReset", kInteger, 0, 2, 1).id(5),
        AM_paramRow("PMSrc", "PhaseModSrc", kInteger, 0, 0, 0)
            .id(6)
            .withFlags(AM_ParamFlag::kPublished),
        AM_paramRow("PMDpt", "PhaseModDepth", kFloat, -100, 100, 0)
            .id(7)
            .withFlags(AM_ParamFlag::kSmoothControl),
        AM_paramRow("PMRes", "PhaseModRes", kInteger, 0, 6, 2)
            .id(8)
            .withFlags(AM_ParamFlag::kPublished),
        AM_paramRow("FMSrc", "FreqModSrc", kInteger, 0, 0, 0)
            .id(9)
            .withFlags(AM_ParamFlag::kPublished),
        AM_paramRow("FMDpt", "FreqModDepth", kFloat, -50, 50, 0)
            .id(10)
            .withFlags(AM_ParamFlag::kSmoothControl),
        AM_paramRow("FMRes", "FreqModRes", kInteger, 0, 2, 2)
            .id(11)
            .withFlags(AM_ParamFlag::kPublished),
        AM_paramRow("Vol", "Volume", kFloat, 0, 100, 50)
            .id(12)
            .withFlags(AM_ParamFlag::kSmoothControl),
        AM_paramRow("VMSc", "VolumeModSrc", kInteger, 0, 0, 0)
            .id(13)
            .withFlags(AM_ParamFlag::kPublished),
        AM_paramRow("VMDpt", "VolumeModDepth", kFloat, -100, 100, 0)
            .id(14)
            .withFlags(AM_ParamFlag::kSmoothControl),
        AM_paramRow("PDWv1", "PDWave1", kInteger, 0, 7, 0).id(15),
        AM_paramRow("PDWv2", "PDWave2", kInteger, 0, 8, 0).id(16),
        AM_paramRow("PDVal", "PDValue", kFloat, 0, 100, 0)
            .id(17)
            .withFlags(AM_ParamFlag::kSmoothControl),
        AM_paramRow("PDSrc", "PDModSrc", kInteger, 0, 0, 0)
            .id(18)
            .withFlags(AM_ParamFlag::kPublished),
        AM_paramRow("PDDpt", "PDModDepth", kFloat, -100, 100, 0)
            .id(19)
            .withFlags(AM_ParamFlag::kSmoothControl),
        AM_paramRow("FType", "FractalType", kInteger, 0, 3, 0).id(20),
        AM_paramRow("FVal", "FractalValue", kFloat, 0, 5, 0)
            .id(21)
            .withFlags(AM_ParamFlag::kSmoothControl),
        AM_paramRow("FSrc", "FractalModSrc", kInteger, 0, 0, 0)
            .id(22)
            .withFlags(AM_ParamFlag::kPublished),
        AM_paramRow("FDpt", "FractalModDepth", kFloat, -5, 5, 0)
            .id(23)
            .withFlags(AM_ParamFlag::kSmoothControl),
        AM_paramRow("Label", "Label", kTextBlock, 0, 32, 0)
            .id(24)
            .withFlags(AM_ParamFlag::kByteBlock),
    }};
    return table;
}

// The five modulation sources, whose names come from the voice and not from the lists below. Their
// rows state the range 0 to 0.
bool isVoiceSelector(int32_t localIndex)
{
    switch (localIndex)
    {
        case Quintar_ModOsc::kPhaseModSrc:
        case Quintar_ModOsc::kFreqModSrc:
        case Quintar_ModOsc::kVolumeModSrc:
        case Quintar_ModOsc::kPDModSrc:
        case Quintar_ModOsc::kFractalModSrc:
            return true;
        default:
            return false;
    }
}

// Every value of each range is a mode the voice plays, so each list names
// every value: "Clocked" (TuneModus 4) and "Multiply" (FineTuneType 3) too,
// which the editor's menus would otherwise offer as bare numbers.
const char* const kTuneModes[] = {"Semitone", "Overtone", "Undertone", "Hertz", "Clocked"};
// The position in each list is the parameter's value, so names can be reworded but not reordered
// without mislabelling values.
const char* const kFineTuneTypes[] = {"Cents", "5 Hertz", "Beats", "Multiply"};
const char* const kPhaseResets[] = {"random", "gate", "catch"};
// Entries 3 and 4, "lin 100Hz" and "lin 1kHz", are the two ranges that receiveMessage tests by
// number.
const char* const kPhaseModRanges[] = {"PM fine",  "PM medium", "PM coarse", "lin 100Hz",
                                       "lin 1kHz", "rel fine",  "rel coarse"};
const char* const kFreqModRanges[] = {"Cents", "5 Semi", "50 Semi"};
const char* const kPDWaves[] = {"Saw",     "Square", "Impulse", "2Pulse",
                                "HalfSaw", "Res I",  "Res II",  "Res III"};
// Shifted by one against kPDWaves, because 0 is "Same": Square is 1 in PDWave1 and 2 in PDWave2.
const char* const kPDWaves2[] = {"Same",    "Saw",   "Square", "Impulse", "2Pulse",
                                 "HalfSaw", "Res I", "Res II", "Res III"};
const char* const kFractalTypes[] = {"off", "Saw", "Tri", "Max"};

// A borrowed view of a list: the names stay owned by the statics in namesOf, and null with count 0
// stands for a parameter without names.
struct NameList
{
    const AM_String32* names;
    int32_t count;
};

// Builds the eight converted lists together on the first call and keeps them for the life of the
// process, so the returned pointers stay valid. The counts are written out by hand and must equal
// the array lengths, or a caller would read past the end or miss a name.
NameList namesOf(int32_t localIndex)
{
    static const auto tuneModes = makeString32Array(kTuneModes);
    static const auto fineTuneTypes = makeString32Array(kFineTuneTypes);
    static const auto phaseResets = makeString32Array(kPhaseResets);
    static const auto phaseModRanges = makeString32Array(kPhaseModRanges);
    static const auto freqModRanges = makeString32Array(kFreqModRanges);
    static const auto pdWaves = makeString32Array(kPDWaves);
    static const auto pdWaves2 = makeString32Array(kPDWaves2);
    static const auto fractalTypes = makeString32Array(kFractalTypes);
    switch (localIndex)
    {
        case Quintar_ModOsc::kTuneModus:
            return {tuneModes.data(), 5};
        case Quintar_ModOsc::kFineTuneType:
            return {fineTuneTypes.data(), 4};
        case Quintar_ModOsc::kPhaseReset:
            return {phaseResets.data(), 3};
        case Quintar_ModOsc::kPhaseModRes:
            return {phaseModRanges.data(), 7};
        case Quintar_ModOsc::kFreqModRes:
            return {freqModRanges.data(), 3};
        case Quintar_ModOsc::kPDWave1:
            return {pdWaves.data(), 8};
        case Quintar_ModOsc::kPDWave2:
            return {pdWaves2.data(), 9};
        case Quintar_ModOsc::kFractalType:
            return {fractalTypes.data(), 4};
        default:
            return {nullptr, 0};
    }
}

} // namespace

Quintar_ModOsc::Quintar_ModOsc(AM_AudioOwner* ownerManager, const char* name,
                               AM_AudioObject* oscillatorVoice, int32_t moduleIndex)
    : Quintar_OscChild(ownerManager, name, oscillatorVoice, moduleIndex, kParameterCount, "OSC %d",
                       Quintar_OscParams::kLanes)
{
}

// Runs the base's handling, then a chain of early returns; the depth is changed only if each test
// passes. Nothing records that the repair ran, so each further qualifying message halves the depth
// again: 80 becomes 40, then 20.
void Quintar_ModOsc::receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                                    void* pointer)
{
    // The base sees each message, also those the repair ignores.
    AM_AudioObject::receiveMessage(sender, message, argument, pointer);
    // argument is the revision of the state: 0 and anything above 2402 end here, 1 and 2402 itself
    // go on.
    if (message != AM_Msg::kStateRead || argument < 1 || argument > kLastRepairedRevision)
        return;
    // A locked depth is the user's: the state did not set it, unless it was
    // a project restored whole (mode 1), which sets locked values too.
    const auto* mode = static_cast<const int32_t*>(pointer);
    // Without an owner or a descriptor no lock can be seen, and the test below lets the repair
    // continue.
    const ParamInfo* depthInfo =
        owner ? owner->getParamInfo(getParameterBase() + kPhaseModDepth, false) : nullptr;
    // A null pointer counts as not being mode 1, so a locked depth stays as it is.
    if (depthInfo && (depthInfo->flags & AM_ParamFlag::kLocked) && !(mode && *mode == 1))
        return;
    // The value arrives as a float; rounding makes 2.9999 count as 3, where truncation would give
    // 2 and skip the repair.
    const auto range = static_cast<int32_t>(std::lround(getParameterThroughOwner(kPhaseModRes)));
    if (range != 3 && range != 4)
        return;
    // Quality is truncated rather than rounded, so 0.9 still counts as below 1 and 1.0 does not.
    // Without a voice the quality is unknown and the depth stays.
    if (!voice || std::trunc(voice->getParameterThroughOwner(Quintar_Osc::kQuality)) >= 1.0f)
        return;
    const float depth = getParameterThroughOwner(kPhaseModDepth) * 0.5f;
    // Written through the owner, by the same route the value was read, and not straight into the
    // block.
    setParameterThroughOwner(kPhaseModDepth, depth, true);
    AM_STD::log("Quintar_ModOsc::receiveMessage setting PhaseModDepth to %f", depth);
}

ParamInfo* Quintar_ModOsc::getParameterInfo(int32_t localIndex)
{
    return copyRow(parameterTable(), localIndex, isVoiceSelector(localIndex));
}

// Selectors answer with the voice's source list, the listed rows with their own names, and the
// rest with 0 and names left untouched.
int32_t Quintar_ModOsc::getValueNames(int32_t localIndex, const AM_String32** names)
{
    if (isVoiceSelector(localIndex))
        return voiceSourceNames(names);
    const NameList list = namesOf(localIndex);
    // names may be null when a caller wants just the count.
    if (list.names && names)
        *names = list.names;
    return list.count;
}

void* Quintar_ModOsc::getParameterPointer(int32_t localIndex)
{
    // Needs no block, as the label is held by this object.
    if (localIndex == kLabel)
        return label;
    Quintar_OscParams* p = oscParams();
    if (!p)
        return nullptr;
    // One array per parameter, one entry per oscillator lane: index 1 gives p->Tune[1]. A pointer
    // is good only while the voice's block stays in place.
    const int32_t i = index;
    switch (localIndex)
    {
        case kTuneModus:
            return &p->TuneModus[i];
        case kTune:
            return &p->Tune[i];
        case kFineTuneType:
            return &p->FineTuneType[i];
        case kFineTune:
            return &p->FineTune[i];
        case kPhase:
            return &p->Phase[i];
        case kPhaseReset:
            return &p->PhaseReset[i];
        case kPhaseModSrc:
            return &p->PhaseModSrc[i];
        case kPhaseModDepth:
            return &p->PhaseModDepth[i];
        case kPhaseModRes:
            return &p->PhaseModRes[i];
        case kFreqModSrc:
            return &p->FreqModSrc[i];
        case kFreqModDepth:
            return &p->FreqModDepth[i];
        case kFreqModRes:
            return &p->FreqModRes[i];
        case kVolume:
            return &p->Volume[i];
        case kVolumeModSrc:
            return &p->VolumeModSrc[i];
        case kVolumeModDepth:
            return &p->VolumeModDepth[i];
        case kPDWave1:
            return &p->PDWave1[i];
        case kPDWave2:
            return &p->PDWave2[i];
        case kPDValue:
            return &p->PDValue[i];
        case kPDModSrc:
            return &p->PDModSrc[i];
        case kPDModDepth:
            return &p->PDModDepth[i];
        case kFractalType:
            return &p->FractalType[i];
        case kFractalValue:
            return &p->FractalValue[i];
        case kFractalModSrc:
            return &p->FractalModSrc[i];
        case kFractalModDepth:
            return &p->FractalModDepth[i];
        default:
            return nullptr;
    }
}
