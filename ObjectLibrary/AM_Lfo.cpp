// The LFO module object: its parameter tables and value names in both
// configurations, where its values live, its modulation outputs, messages,
// set-up and reset, and the gate output.
#include "ObjectLibrary/AM_Lfo.h"

#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Text.h"
#include "AudioModulesFrame/framework/AM_ProcessContext.h"

#include <array>
#include <cmath>
#include <cstddef>

namespace
{

// Goes to one output only: kTri with four outputs, output 0 of the extended single-output set. In
// the short single-output configuration getModSourceName adds just kSourceFlags.
constexpr uint32_t kRowFlagsByOutput0 = AM_ModSourceFlag::kDefault;
constexpr uint32_t kSourceFlags =
    AM_ModSourceFlag::category(10) | AM_ModSourceFlag::kInContextMask | AM_ModSourceFlag::kMaskable;

using Table = std::array<ParamInfo, AM_Lfo::kParameterCount>;
using SingleTable = std::array<ParamInfo, AM_Lfo::kSingleParameterCount>;

// A row's position is its local index, the number that getParameterInfo, getValueNames and
// getParameterPointer switch on, so the rows must stay in the order of those constants. std::array
// accepts fewer rows than its size and fills the rest with empty descriptors, so a dropped row
// would still compile and shift each row after it.
const Table& parameterTable()
{
    using namespace AM_ParamType;
    // Built once, on the first call, and shared by all instances. The setters return a reference
    // to the temporary row, which is copied into the array before the temporary ends, so chaining
    // them here is valid.
    static const Table table = {{
        AM_paramRow("Sync", "Sync", kInteger, -3, 23, 2).withFlags(AM_ParamFlag::kPublished),
        AM_paramRow("Trig", "Restart", kInteger, 0, 3, 1).withFlags(AM_ParamFlag::kPublished),
        AM_paramRow("Sym", "Symmetry", kFloat, 0, 100, 50).withFlags(AM_ParamFlag::kSmoothControl),
        AM_paramRow("Phse", "Phase", kFloat, 0, 100, 0).withFlags(AM_ParamFlag::kSmoothControl),
        AM_paramRow("VMet", "ValueMeter", kMeter, -1, 1, 0),
        AM_paramRow("Polar", "Polarity", kInteger, 0, 1, 0),
        AM_paramRow("Swing", "Swing", kFloat, 0, 100, 0)
            .withFlags(AM_ParamFlag::kSmoothControl)
            .withRevision(8800),
        AM_paramRow("Dly", "Delay", kFloat, 0, 100, 0).withFlags(AM_ParamFlag::kSmoothControl),
        AM_paramRow("DMS1", "DepthMod Src1", kInteger, 0, 0, 0)
            .withFlags(AM_ParamFlag::kPublished | AM_ParamFlag::kModSource |
                       AM_ParamFlag::sourceCategory(6))
            .withRevision(9000),
        AM_paramRow("DMD1", "DepthMod Dpt1", kFloat, 0, 100, 100)
            .withFlags(AM_ParamFlag::kSmoothControl),
        AM_paramRow("Rate", "Rate", kFloat, -5, 5, 0).withFlags(AM_ParamFlag::kSmoothControl),
        AM_paramRow("FMS1", "FreqMod Src1", kInteger, 0, 0, 0)
            .withFlags(AM_ParamFlag::kPublished | AM_ParamFlag::kModSource),
        AM_paramRow("FMD1", "FreqMod Dpt", kFloat, -5, 5, 0)
            .withFlags(AM_ParamFlag::kSmoothControl),
    }};
    return table;
}

// The single-output table with the extended flag set: Wave in place of
// Symmetry, and the publication order keys of that configuration.
const Table& extendedSingleTable()
{
    using namespace AM_ParamType;
    // Keeps the row positions of parameterTable, so one set of local indices serves both; only the
    // third row changes its meaning, from a float to an enumeration. Flags and revisions differ
    // from row to row, so an edit in one table does not carry over to the other.
    static const Table table = {{
        AM_paramRow("Sync", "Sync", kInteger, -3, 23, 2).withFlags(AM_ParamFlag::kPublished),
        AM_paramRow("Trig", "Restart", kInteger, 0, 3, 1)
            .withFlags(AM_ParamFlag::kPublished)
            .withRevision(3500),
        AM_paramRow("Wave", "Waveform", kInteger, 0, 7, 1)
            .withFlags(AM_ParamFlag::kPublished | AM_ParamFlag::kAnnounce)
            .withRevision(3500),
        AM_paramRow("Phse", "Phase", kFloat, 0, 100, 0)
            .withFlags(AM_ParamFlag::kSmoothControl)
            .withRevision(3500),
        AM_paramRow("VMet", "ValueMeter", kMeter, -1, 1, 0),
        AM_paramRow("Polar", "Polarity", kInteger, 0, 1, 0)
            .withFlags(AM_ParamFlag::kPublished)
            .withRevision(3500),
        AM_paramRow("Swing", "Swing", kFloat, 0, 100, 0)
            .withFlags(AM_ParamFlag::kSmoothControl)
            .withRevision(8800),
        AM_paramRow("Dly", "Delay", kFloat, 0, 100, 0).withFlags(AM_ParamFlag::kSmoothControl),
        AM_paramRow("DMS1", "DepthMod Src1", kInteger, 0, 0, 0)
            .withFlags(AM_ParamFlag::kModSource | AM_ParamFlag::sourceCategory(6)),
        AM_paramRow("DMD1", "DepthMod Dpt1", kFloat, 0, 100, 100)
            .withFlags(AM_ParamFlag::kSmoothControl)
            .withRevision(3500),
        AM_paramRow("Rate", "Rate", kFloat, -5, 5, 0)
            .withFlags(AM_ParamFlag::kSmoothControl)
            .withRevision(3500),
        AM_paramRow("FMS1", "FreqMod Src1", kInteger, 0, 0, 0)
            .withFlags(AM_ParamFlag::kPublished | AM_ParamFlag::kModSource)
            .withRevision(11238),
        AM_paramRow("FMD1", "FreqMod Dpt", kFloat, -5, 5, 0)
            .withFlags(AM_ParamFlag::kSmoothControl)
            .withRevision(3500),
    }};
    return table;
}

// The single-output table with the extended flag clear: Restart counts bars.
const SingleTable& singleTable()
{
    using namespace AM_ParamType;
    // Stops after Swing: delay, rate and the modulation rows do not exist in this configuration.
    // Restart has no withFlags call, so it keeps flags 0 and is not published, unlike in the other
    // two tables.
    static const SingleTable table = {{
        AM_paramRow("Sync", "Sync", kInteger, -3, 23, 2).withFlags(AM_ParamFlag::kPublished),
        AM_paramRow("Trig", "Restart", kInteger, 0, AM_Lfo::kBarRestartMax, 0),
        AM_paramRow("Wave", "Waveform", kInteger, 0, 7, 1)
            .withFlags(AM_ParamFlag::kPublished | AM_ParamFlag::kAnnounce)
            .withRevision(3500),
        AM_paramRow("Phse", "Phase", kFloat, 0, 100, 0).withFlags(AM_ParamFlag::kSmoothControl),
        AM_paramRow("VMet", "ValueMeter", kMeter, -1, 1, 0),
        AM_paramRow("Polar", "Polarity", kInteger, 0, 1, 0)
            .withFlags(AM_ParamFlag::kPublished)
            .withRevision(3500),
        AM_paramRow("Swing", "Swing", kFloat, 0, 100, 0)
            .withFlags(AM_ParamFlag::kSmoothControl)
            .withRevision(8800),
    }};
    return table;
}

// "off", "each bar", then "2 bars" to "32 bars".
std::array<AM_String32, AM_Lfo::kBarRestartMax + 1> makeBarNames()
{
    // The index is the Restart value itself, hence one entry more than the highest bar count: 0
    // gives "off", 1 "each bar", 4 "4 bars".
    std::array<AM_String32, AM_Lfo::kBarRestartMax + 1> names;
    names[0] = "off";
    names[1] = "each bar";
    for (int32_t n = 2; n <= AM_Lfo::kBarRestartMax; ++n)
    {
        char text[32];
        AM_STD::sprintv(text, "%d bars", n);
        names[static_cast<size_t>(n)] = text;
    }
    return names;
}

// The index is the Sync value plus 3, because Sync starts at -3: -3 gives "0.1s", 0 gives "1/64",
// the default 2 gives "1/16" and 23 gives "8/1". The order must follow kFreeRates and
// kCyclesPerQuarter, or the label shown would not fit the rate that rateOfSync returns.
const char* const kSyncNames[] = {
    "0.1s",    "1s",        "10s",      "1/64",     "1/32",     "1/16",     "1/8",
    "1/4",     "1/2",       "1/1",      "1/32 dot", "1/16 dot", "1/8 dot",  "1/4 dot",
    "1/2 dot", "1/16 trip", "1/8 trip", "1/4 trip", "1/2 trip", "1/1 trip", "2/1",
    "3/1",     "4/1",       "5/1",      "6/1",      "7/1",      "8/1",
};
static_assert(std::size(kSyncNames) == AM_Lfo::kSyncValues, "one name per Sync value");

// Used only with the extended set, where Restart runs from 0 to 3; the short table takes its names
// from makeBarNames.
const char* const kRestartNames[] = {"sync", "gate", "single", "random"};
const char* const kPolarityNames[] = {"bipolar", "positive"};
// Indexed by the Wave value 0 to 7; the default 1 is "triangle".
const char* const kWaveNames[] = {"sine",      "triangle",  "saw up",    "saw down",
                                  "sqr hi-lo", "sqr lo-hi", "rand hold", "rand glide"};

// Cycles per second of Sync -3 .. -1: single-precision constants widened.
const double kFreeRates[3] = {static_cast<double>(10.0f), static_cast<double>(1.0f),
                              static_cast<double>(0.1f)};
// Cycles per quarter note of Sync 0 .. 23.
const double kCyclesPerQuarter[24] = {
    16.0,      8.0,       4.0,        2.0,        1.0,        0.5,        0.25,       16.0 / 3.0,
    8.0 / 3.0, 4.0 / 3.0, 2.0 / 3.0,  1.0 / 3.0,  6.0,        3.0,        1.5,        0.75,
    0.375,     1.0 / 8.0, 1.0 / 12.0, 1.0 / 16.0, 1.0 / 20.0, 1.0 / 24.0, 1.0 / 28.0, 1.0 / 32.0,
};

} // namespace

// Four outputs imply the extended set, so the code below may test extended first and then choose
// by fourOutputs. Both flags are taken from the arguments, not from each other, so the members'
// declaration order does not matter.
AM_Lfo::AM_Lfo(AM_AudioOwner* ownerManager, const char* name, bool fourOutputFlag,
               bool extendedFlag)
    : AM_AudioObject(ownerManager, name), fourOutputs(fourOutputFlag),
      extended(fourOutputFlag || extendedFlag)
{
    addKind(kObjectKind);
    clearKind(AM_Kind::kHasSwitch);
    // Must agree with the table that getParameterInfo picks from the same flag.
    parameterCount = extended ? kParameterCount : kSingleParameterCount;
    channels = 0;
    modOutputs = fourOutputs ? kOutputs : 1;
    secondIndexCount = modOutputs;
}

AM_Lfo::~AM_Lfo() = default;

// Handles the two voice messages itself without passing them to the base class; all others go on
// unchanged. kVoicesActive raises firstNoteFlag, while kVoicesSilent is swallowed and leaves that
// flag as it is.
void AM_Lfo::receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument, void* pointer)
{
    if (message == AM_Msg::kVoicesActive)
    {
        firstNoteFlag = 1;
        return;
    }
    if (message == AM_Msg::kVoicesSilent)
        return;
    AM_AudioObject::receiveMessage(sender, message, argument, pointer);
}

int32_t AM_Lfo::getStateSize()
{
    return kStateBytes;
}

int32_t AM_Lfo::getParameterBlockSize()
{
    return kParamBlockBytes;
}

// getVoiceState and getLfoParams lay these structs over raw blocks whose sizes are the constants
// reported above. A struct that outgrew its constant would reach past its block, so the build
// stops instead.
static_assert(sizeof(AM_LfoVoiceState) <= AM_Lfo::kStateBytes, "the voice state fits its block");
static_assert(sizeof(AM_LfoParams) <= AM_Lfo::kParamBlockBytes, "the parameters fit their block");

// Returns null for an index without a row in the extended tables. The tables are const and shared,
// so defaults that depend on the instance are set on the returned row. The short configuration
// returns early and keeps its table defaults, such as Sync 2.
ParamInfo* AM_Lfo::getParameterInfo(int32_t localIndex)
{
    if (!extended)
        return AM_copyTableRow(singleTable(), localIndex, descriptor);
    ParamInfo* row = AM_copyTableRow(fourOutputs ? parameterTable() : extendedSingleTable(),
                                     localIndex, descriptor);
    if (!row)
        return nullptr;
    // The instance name chooses the defaults: when the search for "1" gives a result above zero,
    // Sync starts at 2 (1/16) and the depth at 100; otherwise Sync starts at 6 (1/1) and the depth
    // at 0.
    const bool numbered = AM_STD::findSubstring("1", instanceName) > 0;
    if (localIndex == kSync)
        row->defaultValue = numbered ? 2.0f : 6.0f;
    else if (localIndex == kDepthModDpt1)
        row->defaultValue = numbered ? 100.0f : 0.0f;
    return row;
}

// The name arrays are static because the caller receives a pointer to them through names; they
// outlive the call and serve all instances. The first call builds all five, whichever index it
// asks for. A result of 0 means that the parameter has no value names.
int32_t AM_Lfo::getValueNames(int32_t localIndex, const AM_String32** names)
{
    static const auto syncNames = makeString32Array(kSyncNames);
    static const auto restartNames = makeString32Array(kRestartNames);
    static const auto barNames = makeBarNames();
    static const auto waveNames = makeString32Array(kWaveNames);
    static const auto polarityNames = makeString32Array(kPolarityNames);
    switch (localIndex)
    {
        case kSync:
            return AM_giveValueNames(syncNames, names);
        case kRestart:
            return extended ? AM_giveValueNames(restartNames, names)
                            : AM_giveValueNames(barNames, names);
        case kWave:
            // With four outputs this index is Symmetry, a float without names.
            return fourOutputs ? 0 : AM_giveValueNames(waveNames, names);
        case kPolarity:
            return AM_giveValueNames(polarityNames, names);
        default:
            return 0;
    }
}

// The meter lives in the object, so its address is available even before there is a parameter
// block; the other parameters give null until then. The switch does not look at the configuration,
// so the indices after Swing get an address in the short one too, although its table has no rows
// for them.
void* AM_Lfo::getParameterPointer(int32_t localIndex)
{
    if (localIndex == kValueMeter)
        return &meterValue;
    AM_LfoParams* p = getLfoParams();
    if (!p)
        return nullptr;
    switch (localIndex)
    {
        case kSync:
            return &p->Sync;
        case kRestart:
            return &p->Restart;
        case kSymmetry: // kWave
            // One index, two fields: Symmetry with four outputs, Wave with one. The cast gives
            // both arms of the conditional a common pointer type.
            return fourOutputs ? static_cast<void*>(&p->Symmetry) : &p->Wave;
        case kPhase:
            return &p->Phase;
        case kPolarity:
            return &p->Polarity;
        case kSwing:
            return &p->Swing;
        case kDelay:
            return &p->Delay;
        case kDepthModSrc1:
            return &p->DepthModSrc1;
        case kDepthModDpt1:
            return &p->DepthModDpt1;
        case kRate:
            return &p->Rate;
        case kFreqModSrc1:
            return &p->FreqModSrc1;
        case kFreqModDpt:
            return &p->FreqModDpt;
        default:
            return nullptr;
    }
}

namespace
{

// The single-output process functions as the circuits call them.
template <void (AM_Lfo::*Function)(uint32_t*, uint32_t*, AM_RunRecord*, AM_ProcessContext*)>
void singleProcess(uint32_t* chunkOffset, uint32_t* chunkLength, AM_RunRecord* record,
                   AM_ProcessContext* context)
{
    (static_cast<AM_Lfo*>(record->module)->*Function)(chunkOffset, chunkLength, record, context);
}

} // namespace

// processVariant matters only with a single output, and any value other than the two named falls
// back to the smoothed function. The returned pointer is fixed, so a later change of
// processVariant takes effect only when the function is asked for again.
AM_ProcessFunction AM_Lfo::getProcessFunction(AM_ProcessContext*)
{
    if (fourOutputs)
        return &AM_moduleProcess<AM_Lfo>;
    switch (processVariant)
    {
        case kProcessPerTick:
            return &singleProcess<&AM_Lfo::processSinglePerTick>;
        case kProcessVector:
            return &singleProcess<&AM_Lfo::processSingleVector>;
        default:
            return &singleProcess<&AM_Lfo::processSingleSmoothed>;
    }
}

// Each voice with a state takes two draws from the generator, so voices start with different
// random values. Voices without a state are skipped and use up no draws.
void AM_Lfo::reset()
{
    for (int32_t v = 0; v < voices; ++v)
    {
        AM_LfoVoiceState* s = getVoiceState(v);
        if (!s)
            continue;
        s->phase = 0.0;
        s->random[0] = drawBipolar();
        s->random[1] = drawBipolar();
        // Cleared directly rather than through setGate, so no kGateOff message is sent for a gate
        // that was open.
        s->gateFlag = 0;
        s->barCounter = 0;
        // Nothing latched: the zero-filled layout would otherwise leave a
        // latched symmetry of 0 (a first cycle that only falls).
        releaseLatches(s);
    }
}

// With one output the base class fills the entry and the flags are added to what it set; with
// four, name, flags and count are all written here. A short name "LFO" gives "LFO Sqr", "LFO Rnd",
// "LFO Sine" and "LFO Tri".
void AM_Lfo::getModSourceName(int32_t n, AM_ModSourceInfo* entry)
{
    if (!entry)
        return;
    if (!fourOutputs)
    {
        AM_AudioObject::getModSourceName(n, entry);
        entry->flags |= kSourceFlags;
        if (n == 0 && extended)
            entry->flags |= kRowFlagsByOutput0;
        return;
    }
    switch (n)
    {
        case kSqr:
            AM_STD::sprintv(entry->name, "%s Sqr", shortName);
            break;
        case kRnd:
            AM_STD::sprintv(entry->name, "%s Rnd", shortName);
            break;
        case kSine:
            AM_STD::sprintv(entry->name, "%s Sine", shortName);
            break;
        default:
            AM_STD::sprintv(entry->name, "%s Tri", shortName);
            break;
    }
    entry->flags = kSourceFlags | (n == kTri ? kRowFlagsByOutput0 : 0u);
    entry->count = 1;
}

// Takes a snapshot of the object's settings into the parameter block, with the booleans as 0 or 1.
// A later change of fadeShape or the scales does not by itself reach the block. Does nothing while
// there is no block.
void AM_Lfo::setup(AM_ProcessContext*)
{
    AM_LfoParams* p = getLfoParams();
    if (!p)
        return;
    p->FirstLane = getFirstSecondIndex();
    p->Extended = extended ? 1 : 0;
    p->FourOutputs = fourOutputs ? 1 : 0;
    p->FadeShape = static_cast<int32_t>(fadeShape);
    p->FadeTimeScale = fadeTimeScale;
    p->StartDelayScale = startDelayScale;
    // Converting a NaN, an infinity or a value beyond the int32_t range is undefined in C++, so
    // those become 0. The limit lies just below 2^31: 3.7 gives 3, 3.0e9 gives 0.
    p->Reserve = std::isfinite(reserveValue) && std::fabs(reserveValue) < 2.0e9f
                     ? static_cast<int32_t>(reserveValue)
                     : 0;
}

// The arguments arrive as plain 64-bit words; a zero voice or kind word drops the event before
// decoding. context carries a pointer, and a zero there is passed on as null. Velocity and pitch
// are decoded but not handed to onGateEvent.
void AM_Lfo::receiveGateEvent(uint64_t voice, uint64_t kind, uint64_t velocity, uint64_t pitch,
                              uint64_t context)
{
    if (!voice || !kind)
        return;
    const AM_GateEvent event = AM_GateEvent::decode(voice, kind, velocity, pitch);
    onGateEvent(event.voice, event.kind,
                reinterpret_cast<AM_ProcessContext*>(static_cast<uintptr_t>(context)));
}

// Sends a gate message only when the gate changes, or on each call with force. In single mode all
// voices share state 0 and the message carries -1 as an unsigned value: voice 3 then sends
// 0xFFFFFFFF, otherwise 3. A second voice's gate-on therefore sends nothing while the shared gate
// is open, and the first gate-off closes it. Voices out of range are ignored.
void AM_Lfo::setGate(bool on, int32_t voice, bool force)
{
    const AM_LfoParams* p = getLfoParams();
    if (!p || voice < 0 || voice >= voices)
        return;
    const bool single = p->Restart == kRestartSingle;
    AM_LfoVoiceState* s = getVoiceState(single ? 0 : voice);
    if (!s)
        return;
    const uint8_t gate = on ? 1 : 0;
    if (gate == s->gateFlag && !force)
        return;
    const auto argument = static_cast<uint32_t>(single ? -1 : voice);
    if (on)
    {
        sendMessage(0, AM_Msg::kGateOn, argument, nullptr);
        // A forced gate-on repeats the message without counting as a new start, so it leaves
        // lastGateOnBlock alone. Without an owner context the block number is not updated either.
        if (!force)
            if (const AM_ProcessContext* context = ownerContext())
                lastGateOnBlock = static_cast<uint64_t>(context->runningBlockCounter);
    }
    else
    {
        sendMessage(0, AM_Msg::kGateOff, argument, nullptr);
    }
    // Stored after forced calls too, so the next unforced call compares with the gate last sent.
    s->gateFlag = gate;
}

// Null while paramBlock is null, which is why the callers test the result.
AM_LfoParams* AM_Lfo::getLfoParams() const
{
    return reinterpret_cast<AM_LfoParams*>(paramBlock);
}

AM_LfoVoiceState* AM_Lfo::getVoiceState(int32_t voice) const
{
    return voiceStateAt<AM_LfoVoiceState>(voice);
}

// The unit of the result depends on *free: cycles per second when true, cycles per quarter note
// when false. Sync -3 gives 10 per second, a period of 0.1 s; Sync 2 gives 4 per quarter, a 1/16
// note. Clamping first keeps the table index in range for any input. free is written on each call
// and must not be null.
double AM_Lfo::rateOfSync(int32_t sync, bool* free)
{
    if (sync < kSyncMin)
        sync = kSyncMin;
    else if (sync > kSyncMax)
        sync = kSyncMax;
    *free = sync < 0;
    return sync < 0 ? kFreeRates[sync + 3] : kCyclesPerQuarter[sync];
}

// Returns a reference, so each draw advances the generator itself: the owner's if there is an
// owner, else the module's own.
AM_RandomGenerator& AM_Lfo::generator()
{
    return owner ? owner->getRandomGenerator() : ownGenerator;
}

// The arithmetic takes next() to lie between 1 and 2 and maps that to -1 to 1: 1.75 becomes 0.75,
// then 1.5, then 0.5.
float AM_Lfo::drawBipolar()
{
    return 2.0f * (generator().next() - 1.0f) - 1.0f;
}

// Same source without the stretch, giving 0 to 1: 1.75 becomes 0.75.
float AM_Lfo::drawUnit()
{
    return generator().next() - 1.0f;
}

// Null without an owner; setGate tests for that before it reads the block counter.
AM_ProcessContext* AM_Lfo::ownerContext() const
{
    return owner ? owner->getProcessContext() : nullptr;
}
