// The oscillator voice module: its parameter table and value lists, where
// each parameter lives, set-up, reset, the sequencer gates and the "GateOn"
// query.
#include "modules/Quintar_Osc.h"

#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_STD_Scanf.h"
#include "AudioModulesFrame/framework/AM_AudioOwner.h"
#include "AudioModulesFrame/framework/AM_Polyphase.h"
#include "AudioModulesFrame/framework/AM_ProcessContext.h"
#include "AudioModulesFrame/framework/AM_RelaxedValue.h"
#include "modules/Quintar_OscSourceList.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>

// Constant-initialised, so the count is right even for a voice module built during static
// initialisation.
std::atomic<int32_t> Quintar_Osc::s_liveCount{0};

namespace
{

using Table = std::array<ParamInfo, Quintar_Osc::kParameterCount>;

bool listsVoiceSources(int32_t localIndex);

// The rows that select a source of the voice's list offer only the sources
// the voice plays.
Table withPlayedSources(Table table)
{
    // Works on the by-value copy, so the result is complete before the static in parameterTable is
    // initialised from it. Row positions are compared with Parameter values here, which ties the
    // table's order to that enum.
    for (int32_t i = 0; i < Quintar_Osc::kParameterCount; ++i)
        if (listsVoiceSources(i))
            Quintar_OscSourceList::maskToPlayedSources(table[static_cast<size_t>(i)]);
    return table;
}

// Built on first use under the thread-safe initialisation of a local static;
// read-only afterwards.
const Table& parameterTable()
{
    using namespace AM_ParamType;
    // Rows with a maximum of 74 choose from the voice's source list and are the ones narrowed by
    // withPlayedSources; the rows flagged kModSource stay at 0 to 0 and are not narrowed.
    // OutputSource1 defaults to 8, the other source rows to 0.
    static const Table table = withPlayedSources({{
        AM_paramRow("KeySrc", "key source", kInteger, 0, 0, 0)
            .id(0)
            .withFlags(AM_ParamFlag::kModSource | AM_ParamFlag::kHidden |
                       AM_ParamFlag::sourceCategory(2)),
        AM_paramRow("VtoS", "Vibrato Src", kInteger, 0, 0, 0)
            .id(1)
            .withFlags(AM_ParamFlag::kModSource | AM_ParamFlag::kHidden |
                       AM_ParamFlag::kDefaultSource),
        AM_paramRow("VtoD", "Vibrato", kFloat, 0, 100, 0)
            .id(2)
            .withFlags(AM_ParamFlag::kSmoothControl),
        AM_paramRow("VSrc", "VelocitySource", kInteger, 0, 0, 0)
            .id(3)
            .withFlags(AM_ParamFlag::kModSource | AM_ParamFlag::kHidden |
                       AM_ParamFlag::sourceCategory(3)),
        AM_paramRow("Qtz1", "Quantiser1", kFloat, 1, 50, 1)
            .id(4)
            .withFlags(AM_ParamFlag::kSmoothControl),
        AM_paramRow("Qtz1S", "Quantiser1Src", kInteger, 0, 74, 0)
            .id(5)
            .withFlags(AM_ParamFlag::kPublished),
        AM_paramRow("OutSrc1", "OutputSource1", kInteger, 0, 74, 8)
            .id(6)
            .withFlags(AM_ParamFlag::kPublished),
        AM_paramRow("OutSrc2", "OutputSource2", kInteger, 0, 74, 0)
            .id(7)
            .withFlags(AM_ParamFlag::kPublished),
        AM_paramRow("CVSrc1", "CVSource1", kInteger, 0, 74, 0)
            .id(8)
            .withFlags(AM_ParamFlag::kPublished),
        AM_paramRow("CVSrc2", "CVSource2", kInteger, 0, 74, 0)
            .id(9)
            .withFlags(AM_ParamFlag::kPublished),
        AM_paramRow("FiltLk", "FilterLink", kInteger, 0, 2, 0)
            .id(10)
            .withFlags(AM_ParamFlag::kPublished),
        AM_paramRow("FiltSat", "FilterSat", kInteger, 0, 3, 3)
            .id(11)
            .withFlags(AM_ParamFlag::kAnnounce),
        AM_paramRow("Qly", "Quality", kInteger, 0, 0, 0).id(12).withFlags(AM_ParamFlag::kAnnounce),
        AM_paramRow("InvSrc1", "InverterSource1", kInteger, 0, 74, 0).id(13),
        AM_paramRow("InvSrc2", "InverterSource2", kInteger, 0, 74, 0).id(14),
        AM_paramRow("RecSrc1", "RectifierSource1", kInteger, 0, 74, 0).id(15),
        AM_paramRow("RecSrc2", "RectifierSource2", kInteger, 0, 74, 0).id(16),
        AM_paramRow("FiltHP", "FilterHP", kInteger, 0, 2, 2).id(17),
        AM_paramRow("FiltPr", "FilterPreShape", kInteger, 0, 1, 0)
            .id(18)
            .withFlags(AM_ParamFlag::kAlwaysSet),
        AM_paramRow("FTTmp", "TempFilterTune", kFloat, 0, 100, 100).id(19),
        AM_paramRow("SHSrc1", "Sample&Hold Src1", kInteger, 0, 74, 0).id(20),
        AM_paramRow("SHTrg1", "Sample&Hold Trg1", kInteger, 0, 74, 0).id(21),
        AM_paramRow("WSeq", "WireSequence", kTextBlock, 0, 2048, 0)
            .id(22)
            .withFlags(AM_ParamFlag::kByteBlock),
        AM_paramRow("Map1", "TapTheMap1", kInteger, 0, 1, 0)
            .id(23)
            .withFlags(AM_ParamFlag::kPublished),
        AM_paramRow("Map2", "TapTheMap2", kInteger, 0, 1, 0)
            .id(24)
            .withFlags(AM_ParamFlag::kPublished),
        AM_paramRow("Map3", "TapTheMap3", kInteger, 0, 0, 0).id(25),
        AM_paramRow("Map4", "TapTheMap4", kInteger, 0, 0, 0).id(26),
        AM_paramRow("MM1Src", "ModMap1 source", kInteger, 0, 0, 0)
            .id(27)
            .withFlags(AM_ParamFlag::kModSource | AM_ParamFlag::kHidden),
        AM_paramRow("MM2Src", "ModMap2 source", kInteger, 0, 0, 0)
            .id(28)
            .withFlags(AM_ParamFlag::kModSource | AM_ParamFlag::kHidden),
        AM_paramRow("Rp1Src", "Ramp1 source", kInteger, 0, 0, 0)
            .id(29)
            .withFlags(AM_ParamFlag::kModSource | AM_ParamFlag::kHidden),
        AM_paramRow("Rp2Src", "Ramp2 source", kInteger, 0, 0, 0)
            .id(30)
            .withFlags(AM_ParamFlag::kModSource | AM_ParamFlag::kHidden),
        AM_paramRow("Out1B", "OutputSource1B", kInteger, 0, 74, 0)
            .id(31)
            .withFlags(AM_ParamFlag::kPublished),
        AM_paramRow("Out2B", "OutputSource2B", kInteger, 0, 74, 0)
            .id(32)
            .withFlags(AM_ParamFlag::kPublished),
        AM_paramRow("RandSrc", "Random source", kInteger, 0, 0, 0)
            .id(33)
            .withFlags(AM_ParamFlag::kModSource | AM_ParamFlag::kHidden),
        AM_paramRow("AltSrc", "Alternate source", kInteger, 0, 0, 0)
            .id(34)
            .withFlags(AM_ParamFlag::kModSource | AM_ParamFlag::kHidden),
        AM_paramRow("StkSrc", "Stack source", kInteger, 0, 0, 0)
            .id(35)
            .withFlags(AM_ParamFlag::kModSource | AM_ParamFlag::kHidden),
        AM_paramRow("Cmap", "WireColorMap", kTextBlock, 0, 2048, 0)
            .id(36)
            .withFlags(AM_ParamFlag::kByteBlock),
    }});
    return table;
}

const char* const kFilterLinkNames[] = {"Cutoff", "Offset", "Spread"};
const char* const kMapNames[] = {"Cosine", "TapMap1", "TapMap2"};
const char* const kQualityNames[] = {"Good", "High"};
// The map list holds three names but offers two: the tap map 2 entry is not
// offered.
constexpr int32_t kMapNamesOffered = 2;

const AM_String32* filterLinkNames()
{
    static const auto list = makeString32Array(kFilterLinkNames);
    return list.data();
}

const AM_String32* mapNames()
{
    static const auto list = makeString32Array(kMapNames);
    return list.data();
}

// Decides both which rows are narrowed and which rows getValueNames answers with the source list;
// a new source row missing here would get neither.
bool listsVoiceSources(int32_t localIndex)
{
    switch (localIndex)
    {
        case Quintar_Osc::kQuantiser1Src:
        case Quintar_Osc::kOutSrc1:
        case Quintar_Osc::kOutSrc2:
        case Quintar_Osc::kCVSrc1:
        case Quintar_Osc::kCVSrc2:
        case Quintar_Osc::kInvSrc1:
        case Quintar_Osc::kInvSrc2:
        case Quintar_Osc::kRecSrc1:
        case Quintar_Osc::kRecSrc2:
        case Quintar_Osc::kSHSrc1:
        case Quintar_Osc::kSHTrg1:
        case Quintar_Osc::kOut1B:
        case Quintar_Osc::kOut2B:
            return true;
        default:
            return false;
    }
}

// The sequencer segment named by a "GateOn" mask, or -1.
int32_t segmentOfMask(int32_t mask)
{
    // One bit names one segment: 1, 2, 4 and 8 give 0, 1, 2 and 3. Two masks fall outside that
    // pattern: 0 also gives segment 0, and 3 gives segment 3. Any other value, such as 5, gives
    // -1.
    switch (mask)
    {
        case 0:
        case 1:
            return 0;
        case 2:
            return 1;
        case 3:
        case 8:
            return 3;
        case 4:
            return 2;
        default:
            return -1;
    }
}

} // namespace

// Besides its own fields, each new voice module resets the process-wide pre-shape table, so rows
// that setParameter filled earlier go back to their starting values for all instances.
Quintar_Osc::Quintar_Osc(AM_AudioOwner* ownerManager) : AM_AudioObject(ownerManager, kName)
{
    addKind(kObjectKind);
    parameterCount = kParameterCount;
    channels = 2;
    modOutputs = 2;
    secondIndexCount = 2;
    ++s_liveCount;
    // Other instances may be playing meanwhile on their own threads: the
    // shared rows are written value by value, as the voices read them.
    Quintar_CutoffRow* rows = preShapeTable();
    // Starts as the identity on a grid six notes apart: row 10 has note 60 mapped to 60 with
    // coefficient 0.
    for (int32_t i = 0; i < kPreShapeRows; ++i)
    {
        AM_Relaxed::storeFloat(&rows[i].note, 6.0f * static_cast<float>(i));
        AM_Relaxed::storeFloat(&rows[i].mapped, 6.0f * static_cast<float>(i));
        AM_Relaxed::storeFloat(&rows[i].coefficient, 0.0f);
    }
}

Quintar_Osc::~Quintar_Osc()
{
    --s_liveCount;
}

int32_t Quintar_Osc::liveCount()
{
    return s_liveCount.load();
}

// Two chained words: y steps by an odd constant and so visits all 2^32 values before repeating,
// and x is mixed with it. From words 0 and 0 the first draw is about 0.4954.
float Quintar_Osc::drawRandom()
{
    const uint32_t y = randomY.load(std::memory_order_relaxed) + 859219139u;
    const uint32_t x = (randomX.load(std::memory_order_relaxed) ^ 0x8C52Fu) + y;
    randomY.store(y, std::memory_order_relaxed);
    randomX.store(x, std::memory_order_relaxed);
    // The low 23 bits become the mantissa of a float in [1, 2) and subtracting 1 gives [0, 1); 1.0
    // itself cannot come out. For low bits 0x400000 the float is 1.5 and the result 0.5.
    return std::bit_cast<float>((x & 0x7FFFFFu) | 0x3F800000u) - 1.0f;
}

void Quintar_Osc::getRandomWords(uint32_t* x, uint32_t* y) const
{
    if (x)
        *x = randomX.load(std::memory_order_relaxed);
    if (y)
        *y = randomY.load(std::memory_order_relaxed);
}

// Together with getRandomWords this saves and restores the sequence: the same two words give the
// same draws again. They are two separate stores, so no draw should run between them.
void Quintar_Osc::setRandomWords(uint32_t x, uint32_t y)
{
    randomX.store(x, std::memory_order_relaxed);
    randomY.store(y, std::memory_order_relaxed);
}

// words must have room for two values; unlike getRandomWords, null is not accepted.
void Quintar_Osc::getNoiseWords(uint32_t words[2]) const
{
    for (int32_t i = 0; i < 2; ++i)
        words[i] = noiseWords[i].load(std::memory_order_relaxed);
}

void Quintar_Osc::setNoiseWords(const uint32_t words[2])
{
    for (int32_t i = 0; i < 2; ++i)
        noiseWords[i].store(words[i], std::memory_order_relaxed);
}

// Advances the random sequence by one draw per entry, in lane order, so the phases depend on the
// words at the time of the call.
void Quintar_Osc::drawCatchPhases()
{
    for (float& phase : catchPhases)
    {
        const float drawn = drawRandom();
        phase = drawn >= 1.0f ? 0.0f : drawn;
    }
}

// One table for the process, shared by all voice modules. Other threads may be reading while a row
// changes, so its floats go through AM_Relaxed; the three floats of a row are stored one after
// another, and a reader may see a row half updated.
Quintar_CutoffRow* Quintar_Osc::preShapeTable()
{
    static Quintar_CutoffRow table[kPreShapeRows] = {};
    return table;
}

const AM_String32* Quintar_Osc::qualityNames()
{
    static const auto list = makeString32Array(kQualityNames);
    return list.data();
}

// ------------------------------------------------------------ memory

int32_t Quintar_Osc::getStateSize()
{
    return static_cast<int32_t>(sizeof(Quintar_OscVoiceState));
}

int32_t Quintar_Osc::getParameterBlockSize()
{
    return static_cast<int32_t>(sizeof(Quintar_OscParams));
}

Quintar_OscParams* Quintar_Osc::getOscParams() const
{
    return reinterpret_cast<Quintar_OscParams*>(paramBlock);
}

Quintar_OscVoiceState* Quintar_Osc::getVoiceState(int32_t voice) const
{
    return voiceStateAt<Quintar_OscVoiceState>(voice);
}

// Keeps the pointer and copies nothing, so the table must outlive its use here. The parameter
// block takes it over in reset, not at once; an index other than 0 or 1 is ignored.
void Quintar_Osc::setTapMap(int32_t which, const float* table)
{
    if (which == 0 || which == 1)
        tapMap[which] = table;
}

const float* Quintar_Osc::getTapMap(int32_t which) const
{
    return which == 0 || which == 1 ? tapMap[which] : nullptr;
}

// Stores the address of a pointer, so the owner of that pointer can swap the map later without a
// call here; null returns to the block's table.
void Quintar_Osc::setTapMapSource(int32_t which, const float* const* source)
{
    if (which == 0 || which == 1)
        tapMapSource[which] = source;
}

const float* Quintar_Osc::currentTapMap(int32_t which, const Quintar_OscParams& p) const
{
    if (which != 0 && which != 1)
        return nullptr;
    // A source set by setTapMapSource wins and is read afresh on each call; even a null behind it
    // is returned as it is. Otherwise the table that reset put into the block is used.
    return tapMapSource[which] ? *tapMapSource[which] : p.TapMapTable[which];
}

float Quintar_Osc::getCatchPhase(int32_t lane) const
{
    return lane >= 0 && lane < Quintar_OscParams::kLanes ? catchPhases[lane] : 0.0f;
}

void Quintar_Osc::setCatchPhase(int32_t lane, float phase)
{
    if (lane >= 0 && lane < Quintar_OscParams::kLanes)
        catchPhases[lane] = phase;
}

void Quintar_Osc::setCatchPhases(const float* phases)
{
    // phases must hold as many floats as catchPhases; the size comes from the member array and the
    // values are taken unchecked.
    std::memcpy(catchPhases, phases, sizeof catchPhases);
}

// -------------------------------------------------------- parameters

ParamInfo* Quintar_Osc::getParameterInfo(int32_t localIndex)
{
    return const_cast<ParamInfo*>(AM_tableRow(parameterTable(), localIndex));
}

int32_t Quintar_Osc::getValueNames(int32_t localIndex, const AM_String32** names)
{
    const AM_String32* list = nullptr;
    int32_t count = 0;
    if (listsVoiceSources(localIndex))
    {
        list = getSourceNames();
        count = getSourceCount();
    }
    else if (localIndex == kFilterLink)
    {
        list = filterLinkNames();
        count = 3;
    }
    else if (localIndex >= kMap1 && localIndex <= kMap4)
    {
        // The four maps have consecutive ids, 23 to 26, which both the range test above and the
        // Map[localIndex - kMap1] of getParameterPointer rely on; kMap3 is Map[2].
        list = mapNames();
        count = kMapNamesOffered;
    }
    // names is written only if there is a list, so a caller has to look at the count first.
    if (names && list)
        *names = list;
    return count;
}

void* Quintar_Osc::getParameterPointer(int32_t localIndex)
{
    // The two wire texts are stored in this object and not in the block, so they have an address
    // even without one.
    if (localIndex == kWireSequence)
        return wireSequence;
    if (localIndex == kWireColorMap)
        return wireColorMap;
    Quintar_OscParams* p = getOscParams();
    if (!p)
        return nullptr;
    switch (localIndex)
    {
        case kKeySrc:
            return &p->KeySource;
        case kVibratoSrc:
            return &p->VibratoSrc;
        case kVibrato:
            return &p->Vibrato;
        case kVelocitySrc:
            return &p->VelocitySource;
        case kQuantiser1:
            return &p->Quantiser1;
        case kQuantiser1Src:
            return &p->Quantiser1Src;
        case kOutSrc1:
            return &p->OutputSource1;
        case kOutSrc2:
            return &p->OutputSource2;
        case kCVSrc1:
            return &p->CVSource1;
        case kCVSrc2:
            return &p->CVSource2;
        case kFilterLink:
            return &p->FilterLink;
        case kFilterSat:
            return &p->FilterSat;
        case kQuality:
            return &p->Quality;
        case kInvSrc1:
            return &p->InverterSource1;
        case kInvSrc2:
            return &p->InverterSource2;
        case kRecSrc1:
            return &p->RectifierSource1;
        case kRecSrc2:
            return &p->RectifierSource2;
        case kFilterHP:
            return &p->FilterHP;
        case kFilterPreShape:
            return &p->FilterPreShape;
        case kTempFilterTune:
            return &p->TempFilterTune;
        case kSHSrc1:
            return &p->SampleHoldSrc1;
        case kSHTrg1:
            return &p->SampleHoldTrg1;
        case kMap1:
        case kMap2:
        case kMap3:
        case kMap4:
            return &p->Map[localIndex - kMap1];
        case kModMap1Src:
            return &p->ModMap1Source;
        case kModMap2Src:
            return &p->ModMap2Source;
        case kRamp1Src:
            return &p->Ramp1Source;
        case kRamp2Src:
            return &p->Ramp2Source;
        case kOut1B:
            return &p->OutputSource1B;
        case kOut2B:
            return &p->OutputSource2B;
        case kRandomSrc:
            return &p->RandomSource;
        case kAlternateSrc:
            return &p->AlternateSource;
        case kStackSrc:
            return &p->StackSource;
        default:
            return nullptr;
    }
}

// Ignores both values; a set of FilterPreShape serves as a trigger to capture lane 0's filter
// trace into the shared table. Other parameters need no action here.
void Quintar_Osc::setParameter(int32_t localIndex, float, float)
{
    if (localIndex != kFilterPreShape)
        return;
    // The rows of the note lane 0 played last take the cutoff and the
    // coefficient of lane 0's last filter step.
    Quintar_OscFilterTrace& trace = filterTrace();
    const float note = Quintar_OscFilterTrace::take(trace.note);
    const float cutoff = Quintar_OscFilterTrace::take(trace.cutoff);
    const float coefficient = Quintar_OscFilterTrace::take(trace.coefficient);
    Quintar_CutoffRow* rows = preShapeTable();
    for (int32_t i = 0; i < kPreShapeRows; ++i)
    {
        // Rows are 6 notes apart, so within 0.001 at most one matches: note 60 fills row 10, while
        // 61 fills none.
        if (std::fabs(AM_Relaxed::loadFloat(&rows[i].note) - note) <= 0.001f)
        {
            AM_Relaxed::storeFloat(&rows[i].mapped, cutoff);
            AM_Relaxed::storeFloat(&rows[i].coefficient, coefficient);
        }
    }
}

// ---------------------------------------------- set-up, reset, process

AM_ProcessFunction Quintar_Osc::getProcessFunction(AM_ProcessContext* context)
{
    Quintar_OscParams* p = getOscParams();
    // Without a context, or with a rate below 1, there is nothing to calibrate for: the analytic
    // process function is returned and Uncalibrated is set to 1. A later call with a valid rate
    // clears it again.
    if (context && context->sampleRate >= 1.0f)
    {
        calibrateForRate(context->sampleRate);
        if (p)
            p->Uncalibrated = 0;
        return processVoice;
    }
    if (p)
        p->Uncalibrated = 1;
    return processVoiceAnalytic;
}

void Quintar_Osc::setup(AM_ProcessContext*)
{
    // The bus numbers are fixed constants except two: CVOutputBus is taken from the member
    // firstSecondIndex, and PressureBus is the one after the velocity source, so a VelocitySource
    // of 12 gives 13.
    if (Quintar_OscParams* p = getOscParams())
    {
        p->CVOutputBus = firstSecondIndex;
        p->EnvelopeBus = kEnvelopeBus;
        p->ModWheelBus = kModWheelBus;
        p->PitchWheelBus = kPitchWheelBus;
        p->PressureBus = p->VelocitySource + 1;
        p->BreathBus = kBreathBus;
        p->XPressBus = kXPressBus;
        p->GateBus = kGateBus;
    }
    if (state && !AM_Polyphase::isAligned(state))
        AM_STD::log("ALERT! %s: voice state is not 16-byte aligned", instanceName);
    for (int32_t v = 0; v < voices; ++v)
        if (Quintar_OscVoiceState* voiceState = getVoiceState(v))
            voiceState->resetRequest = 1;
}

void Quintar_Osc::voicesChanged()
{
    // Checks the oversampled buffer of each voice, not just the start of the state as setup does,
    // and only logs what it finds.
    for (int32_t v = 0; v < voices; ++v)
    {
        const Quintar_OscVoiceState* voiceState = getVoiceState(v);
        if (voiceState && !AM_Polyphase::isAligned(voiceState->oversampled))
            AM_STD::log("ALERT! %s: the state of voice %d is not 16-byte aligned", instanceName, v);
    }
}

void Quintar_Osc::reset()
{
    for (int32_t v = 0; v < voices; ++v)
    {
        if (Quintar_OscVoiceState* voiceState = getVoiceState(v))
        {
            voiceState->resetRequest = 1;
            voiceState->sourceTable[Quintar_OscSourceList::kCurrent] = 1.0f;
        }
    }
    Quintar_OscParams* p = getOscParams();
    if (p)
    {
        // From here on currentTapMap sees maps given to setTapMap since the last reset, unless a
        // source overrides them.
        p->TapMapTable[0] = tapMap[0];
        p->TapMapTable[1] = tapMap[1];
        // The velocity bus is wired after set-up ran, so the pressure bus
        // that set-up derived from it is brought up to date here.
        p->PressureBus = p->VelocitySource + 1;
    }
    drawCatchPhases();
    AM_ProcessContext* context = owner ? owner->getProcessContext() : nullptr;
    // The conditions run in order: calibrate is called only above kCalibrationRate, and the
    // message goes out only if it returns true. A rate exactly equal to kCalibrationRate sends
    // nothing.
    if (context && context->sampleRate > kCalibrationRate && calibrate(context->sampleRate))
        sendMessage(0, AM_Msg::kProcessChanged, 0, p);
}

// ------------------------------------------------------ sources

void Quintar_Osc::getModSourceName(int32_t n, AM_ModSourceInfo* entry)
{
    if (!entry)
        return;
    // The base fills the entry first and the name, category and count are overwritten afterwards,
    // so this order matters. n counts from 0: entry 0 is named CV1.
    AM_AudioObject::getModSourceName(n, entry);
    AM_STD::sprintv(entry->name, "CV%d", n + 1);
    // Clears the old category bits before setting category 3; the other flags from the base stay.
    entry->flags =
        (entry->flags & ~AM_ParamFlag::kSourceCategoryMask) | AM_ModSourceFlag::category(3);
    entry->count = 1;
}

int32_t Quintar_Osc::getSourceCount()
{
    return Quintar_OscSourceList::kSelectable;
}

const AM_String32* Quintar_Osc::getSourceNames()
{
    return Quintar_OscSourceList::names();
}

// ------------------------------------------------ gates and queries

void Quintar_Osc::receiveGateEvent(uint64_t voice, uint64_t kind, uint64_t velocity, uint64_t pitch,
                                   uint64_t context)
{
    if (!voice || !kind)
        return;
    const AM_GateEvent event = AM_GateEvent::decode(voice, kind, velocity, pitch);
    // An explicit context wins over the owner's. With neither, the gate is still handled below,
    // but without the fresh start.
    const AM_ProcessContext* processContext =
        context ? reinterpret_cast<const AM_ProcessContext*>(static_cast<uintptr_t>(context))
                : (owner ? owner->getProcessContext() : nullptr);
    // Runs ahead of onGateEvent, whose gate changes and reset request then apply to a state
    // already zeroed.
    if (event.kind == AM_GateEvent::kStart && processContext)
        startVoicesAfresh(event.voice, *processContext);
    onGateEvent(event.voice, event.kind);
}

// On the first gate start after hostPlayStarts has changed, returns the voices to a fixed starting
// point. Voices still heard are spared, except the one being started; the shared random words and
// catch phases are reset only if no other voice sounds.
void Quintar_Osc::startVoicesAfresh(int32_t voice, const AM_ProcessContext& context)
{
    // Later notes of the same play start end here; a change is noticed by inequality, so a wrapped
    // counter still counts.
    if (context.hostPlayStarts == playStartsSeen)
        return;
    playStartsSeen = context.hostPlayStarts;
    bool anyHeard = false;
    for (int32_t v = 0; v < voices; ++v)
    {
        const bool heard = context.voiceHeard(v);
        anyHeard = anyHeard || (heard && v != voice);
        Quintar_OscVoiceState* state = getVoiceState(v);
        if ((v != voice && heard) || !state)
            continue;
        for (double& phase : state->segmentPhase)
            phase = 0.0;
        state->snapshotPhase = 0.0;
        state->pinkAccumulator = 0.0f;
        state->previousWhite = 0.0f;
        std::fill(std::begin(state->pinkRows), std::end(state->pinkRows), 0.0f);
        state->whiteRowCounter = 0;
        state->sampleHoldTrigger = 0.0f;
        // The batch loop's rows no longer hold what this voice carries on.
        state->batchStamp = 0;
    }
    // A voice still heard goes on with the words it draws from.
    if (anyHeard)
        return;
    // The words go to 0 before the phases are drawn, so each such start gives the same phases, the
    // first about 0.4954.
    setRandomWords(0, 0);
    const uint32_t words[2] = {};
    setNoiseWords(words);
    drawCatchPhases();
}

void Quintar_Osc::onGateEvent(int32_t voice, int32_t kind)
{
    if (kind != AM_GateEvent::kStart)
        return;
    // Closes segments left open, which sends a kGateOff for each open one, before the reset is
    // requested.
    for (int32_t segment = 0; segment < kSegments; ++segment)
        setSequenceGate(false, voice, segment);
    if (Quintar_OscVoiceState* voiceState = getVoiceState(voice))
        voiceState->resetRequest = 1;
}

// Returns true only when the gate changed, so repeated calls with the same state send one message.
// A missing voice state or a segment outside 0 to kSegments - 1 gives false.
bool Quintar_Osc::setSequenceGate(bool on, int32_t voice, int32_t segment)
{
    Quintar_OscVoiceState* voiceState = getVoiceState(voice);
    if (!voiceState || segment < 0 || segment >= kSegments)
        return false;
    const uint8_t gate = on ? 1 : 0;
    if (voiceState->sequenceGates[segment] == gate)
        return false;
    uint32_t mask = 1u << segment;
    // mask is a local, so a receiver has to read it during the call. Segment 2 sends 4. The stored
    // gate changes only afterwards: a receiver looking at sequenceGates still finds the old value.
    sendMessage(0, on ? AM_Msg::kGateOn : AM_Msg::kGateOff, static_cast<uint32_t>(voice), &mask);
    voiceState->sequenceGates[segment] = gate;
    return true;
}

bool Quintar_Osc::textRequest(const char* text, float* answer)
{
    if (!text || !answer || std::strncmp(text, "GateOn", 6) != 0)
        return false;
    int32_t voice = 0;
    int32_t mask = 0;
    // "GateOn V:1|M:4" reads segment 2 of voice 1. Both numbers start at 0, which stands for voice
    // 0 and segment 0.
    SScanf(text, "GateOn V:%d|M:%d", &voice, &mask);
    const int32_t segment = segmentOfMask(mask);
    const Quintar_OscVoiceState* voiceState = getVoiceState(voice);
    // answer is written only on success; on false it keeps the caller's value.
    if (segment < 0 || !voiceState)
        return false;
    *answer = voiceState->sequenceValues[segment];
    return true;
}
