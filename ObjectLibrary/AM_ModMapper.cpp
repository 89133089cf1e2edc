// The modulation mapper object: its table, where its values live, change
// counting, set-up, reset, the gate hook and the per-voice process function.
#include "ObjectLibrary/AM_ModMapper.h"

#include "AudioModulesFrame/foundation/AM_STD_Memory.h"
#include "AudioModulesFrame/framework/AM_AudioOwner.h"
#include "AudioModulesFrame/framework/AM_FFT.h"
#include "AudioModulesFrame/framework/AM_ProcessContext.h"
#include "AudioModulesFrame/framework/AM_RelaxedValue.h"
#include "ObjectLibrary/AM_ModulatorMath.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>

namespace
{

constexpr int32_t kStepCounts[AM_ModMapper::kNumValues] = {2,  3,  4,  5,  6,  7,  8,  9,  10,
                                                           11, 12, 16, 24, 32, 48, 64, 96, 128};
const char* const kModeNames[] = {"Key", "Map Smooth", "Map Quantise", "Increment"};
const char* const kNumNames[] = {"2",  "3",  "4",  "5",  "6",  "7",  "8",  "9",  "10",
                                 "11", "12", "16", "24", "32", "48", "64", "96", "128"};
static_assert(std::size(kNumNames) == AM_ModMapper::kNumValues, "one name per step count");

// Block kind 9 in the second type byte of the step table.
constexpr uint32_t kStepBlockType = AM_ParamType::kStepBlock;
// Blocks a meter owner may stay away before another voice takes the meter.
constexpr int64_t kMeterHoldBlocks = 16;
constexpr float kSmoothingHz = 1000.0f;

using Table = std::array<ParamInfo, AM_ModMapper::kParameterCount>;

const Table& parameterTable()
{
    using namespace AM_ParamType;
    static const Table table = {{
        AM_paramRow("Mode", "Mode", kInteger, 0, 3, 3).id(0),
        AM_paramRow("MSrc", "MSrc", kInteger, 0, 0, 0).id(1).withFlags(AM_ParamFlag::kModSource),
        AM_paramRow("Stps", "Steps", kStepBlockType, 0, 512, 1)
            .id(2)
            .withFlags(AM_ParamFlag::kAlwaysSet),
        AM_paramRow("Run", "Running", kMeter, 0, 127, 0).id(3),
        AM_paramRow("Num", "Number", kInteger, 0, 17, 17).id(4).withFlags(AM_ParamFlag::kAlwaysSet),
    }};
    return table;
}

// Truncation of a position to a step index with its fraction: negative or
// NaN positions give index 0 with fraction 0, positions at or past N give
// the last step with fraction 0.
void stepOfPosition(float position, int32_t steps, int32_t* index, float* fraction)
{
    if (!(position >= 0.0f))
    {
        *index = 0;
        *fraction = 0.0f;
        return;
    }
    if (position >= static_cast<float>(steps))
    {
        *index = steps - 1;
        *fraction = 0.0f;
        return;
    }
    *index = static_cast<int32_t>(position);
    *fraction = position - static_cast<float>(*index);
    if (*index >= steps)
    {
        *index = steps - 1;
        *fraction = 0.0f;
    }
}

// Both callers pass 32-bit values: the 32-bit divide is the cheaper one.
int32_t positiveModulo(int32_t value, int32_t steps)
{
    const int32_t r = value % steps;
    return r < 0 ? r + steps : r;
}

} // namespace

float AM_ModMapper::clampStep(float value)
{
    if (!(value >= -1.0f))
        return value != value ? 0.0f : -1.0f;
    return value > 1.0f ? 1.0f : value;
}

AM_ModMapper::AM_ModMapper(AM_AudioOwner* ownerManager, const char* name)
    : AM_AudioObject(ownerManager, name)
{
    addKind(kObjectKind);
    parameterCount = kParameterCount;
    channels = 0;
    modOutputs = 1;
    secondIndexCount = 1;
}

AM_ModMapper::~AM_ModMapper()
{
    for (float* buffer : buffers)
        if (buffer)
            AM_FREE(buffer);
    if (spectrum)
        AM_FREE(spectrum);
}

void AM_ModMapper::allocateTapMaps()
{
    const size_t bytes = sizeof(float) * kMapFloats;
    for (float*& buffer : buffers)
    {
        if (!buffer)
            buffer = static_cast<float*>(AM_MALLOC(bytes));
        std::memset(buffer, 0, bytes);
    }
    liveMaps = buffers[liveOf(handover.load(std::memory_order_acquire))];
    if (!spectrum)
        spectrum = static_cast<float*>(AM_MALLOC(sizeof(float) * kMapPoints));
    std::memset(spectrum, 0, sizeof(float) * kMapPoints);
    if (!fft)
        fft = dynamic_cast<AM_FFT*>(owner);
    if (!fft)
    {
        ownFFT = std::make_unique<AM_FFT>();
        fft = ownFFT.get();
    }
}

const AM_ModMapper::Steps& AM_ModMapper::defaultSteps()
{
    // The process-wide generator is where other instances, the voices and
    // the editor left it; a generator of its own from the load state gives
    // the same table in every instance and every session.
    static const Steps steps = []()
    {
        Steps drawn{};
        AM_NoiseGenerator generator;
        for (float& step : drawn)
            step = 2.0f * (generator.next() - 1.0f) - 1.0f;
        return drawn;
    }();
    return steps;
}

float AM_ModMapper::drawBipolar()
{
    return 2.0f * AM_processNoise() - 1.0f;
}

void AM_ModMapper::randomizeSteps()
{
    AM_ModMapperParams* p = getMapperParams();
    if (p)
        for (float& step : p->Steps)
            step = drawBipolar();
    for (float& copy : stepCopies)
        copy = kUnsetStep;
    stepsQueued.store(false, std::memory_order_release);
    stepsVersion.store(p ? stepsDigest(p->Steps) : 0, std::memory_order_release);
}

bool AM_ModMapper::moduleAction(int32_t kind)
{
    if (kind != 2)
        return false;
    randomizeSteps();
    buildOrAsk();
    return true;
}

int32_t AM_ModMapper::getStateSize()
{
    return static_cast<int32_t>(sizeof(AM_ModMapperVoiceState));
}

int32_t AM_ModMapper::getParameterBlockSize()
{
    return static_cast<int32_t>(sizeof(AM_ModMapperParams));
}

ParamInfo* AM_ModMapper::getParameterInfo(int32_t localIndex)
{
    return AM_copyTableRow(parameterTable(), localIndex, descriptor);
}

int32_t AM_ModMapper::getValueNames(int32_t localIndex, const AM_String32** names)
{
    static const auto modeNames = makeString32Array(kModeNames);
    static const auto numNames = makeString32Array(kNumNames);
    if (localIndex == kMode)
        return AM_giveValueNames(modeNames, names);
    if (localIndex == kNum)
        return AM_giveValueNames(numNames, names);
    return 0;
}

void* AM_ModMapper::getParameterPointer(int32_t localIndex)
{
    if (localIndex == kRun)
        return &runMeter;
    AM_ModMapperParams* p = getMapperParams();
    if (!p)
        return nullptr;
    switch (localIndex)
    {
        case kMode:
            return &p->Mode;
        case kMSrc:
            return &p->MSrc;
        case kStps:
            return p->Steps;
        case kNum:
            return &p->NumIndex;
        default:
            return nullptr;
    }
}

void AM_ModMapper::setParameter(int32_t localIndex, float, float)
{
    AM_ModMapperParams* p = getMapperParams();
    if (!p)
        return;
    if (localIndex == kStps)
    {
        bool changed = false;
        // The tap-map builder reads the steps off the audio thread.
        for (int32_t i = 0; i < kSteps; ++i)
        {
            const float value = clampStep(p->Steps[i]);
            AM_Relaxed::storeFloat(&p->Steps[i], value);
            // By the bits, as the maps are keyed: -0 where 0 was is a change
            // too, or the maps built for it would wait for ever.
            if (std::bit_cast<uint32_t>(value) != std::bit_cast<uint32_t>(stepCopies[i]))
                changed = true;
            stepCopies[i] = value;
        }
        if (changed)
        {
            changeCounter.fetch_add(1, std::memory_order_acq_rel);
            stepsVersion.store(stepsDigest(p->Steps), std::memory_order_release);
        }
        stepsQueued.store(false, std::memory_order_release);
        // Also without a change: a step count that waits in the parameter
        // queue (a preset's) may want maps no buffer holds.
        buildOrAsk();
    }
    else if (localIndex == kNum)
    {
        if (p->NumIndex != lastNumIndex)
        {
            lastNumIndex = p->NumIndex;
            changeCounter.fetch_add(1, std::memory_order_acq_rel);
            buildOrAsk();
        }
    }
}

AM_ProcessFunction AM_ModMapper::getProcessFunction(AM_ProcessContext*)
{
    return &AM_moduleProcess<AM_ModMapper>;
}

void AM_ModMapper::reset()
{
    AM_ModMapperParams* p = getMapperParams();
    if (p)
    {
        p->tapMaps = liveMaps;
        noteCounter = static_cast<uint32_t>(stepCount(p->NumIndex) - 1);
    }
    counterAtStart = true;
    for (int32_t v = 0; v < voices; ++v)
        if (AM_ModMapperVoiceState* s = getVoiceState(v))
            s->retrigger = 1;
    buildOrAsk();
}

void AM_ModMapper::getModSourceName(int32_t n, AM_ModSourceInfo* entry)
{
    if (!entry)
        return;
    AM_AudioObject::getModSourceName(n, entry);
    entry->flags = kSourceFlags;
    entry->count = 1;
}

void AM_ModMapper::setup(AM_ProcessContext* context)
{
    AM_ModMapperParams* p = getMapperParams();
    if (p)
    {
        p->OutputLane = getFirstSecondIndex();
        int32_t word = 0;
        uint32_t mask = 0;
        AM_ModulatorMath::usageBit(p->OutputLane, &word, &mask);
        p->usageWord = context ? &context->modUsage[word] : nullptr;
        p->usageMask = mask;
    }
    randomizeSteps();
}

const void* AM_ModMapper::getParameterComplexDefault(int32_t localIndex, uint32_t* bytes)
{
    const bool steps = localIndex == kStps;
    if (bytes)
        *bytes = steps ? static_cast<uint32_t>(sizeof(Steps)) : 0u;
    return steps ? defaultSteps().data() : nullptr;
}

void AM_ModMapper::receiveGateEvent(uint64_t voice, uint64_t kind, uint64_t velocity,
                                    uint64_t pitch, uint64_t context)
{
    if (!voice || !kind)
        return;
    const AM_GateEvent event = AM_GateEvent::decode(voice, kind, velocity, pitch);
    onGateEvent(event.voice, event.kind, event.velocity, event.pitch,
                reinterpret_cast<AM_ProcessContext*>(static_cast<uintptr_t>(context)));
}

void AM_ModMapper::onGateEvent(int32_t voice, int32_t kind, float, float note,
                               AM_ProcessContext* context)
{
    if (kind != AM_GateEvent::kStart)
        return;
    AM_ModMapperVoiceState* s = getVoiceState(voice);
    if (!s)
        return;
    const float rounded = note + 0.5f;
    s->key = rounded >= 0.0f && rounded < 1.0e6f ? static_cast<int32_t>(rounded) : 0;

    // A new run: the first note since the host started playing. The count of
    // play starts tells it also when no note came while the host stood.
    const bool hostPlaying = context && context->hostPlaying != 0;
    const uint32_t playStarts = context ? context->hostPlayStarts : 0u;
    bool newRun = false;
    if (hostPlaying && (!transportWasPlaying || playStarts != playStartsSeen))
    {
        transportWasPlaying = 1;
        newRun = true;
    }
    else
    {
        transportWasPlaying = hostPlaying ? 1 : 0;
    }
    playStartsSeen = playStarts;
    s->smootherReset = 1;

    // The counter is only changed on the audio thread, so a held lock (a
    // rebuild running elsewhere) never makes the audio thread wait or skip
    // the note: the step is taken either way.
    std::unique_lock<AM_STD::Mutex> guard(mutex, std::try_to_lock);
    const auto block = context ? static_cast<uint64_t>(context->runningBlockCounter) : 0u;
    // Until the first note after a reset the counter stands before step 0
    // of the step count of that note: a preset or an edit may change the
    // count after the reset.
    if (counterAtStart)
    {
        const AM_ModMapperParams* p = getMapperParams();
        noteCounter = static_cast<uint32_t>(stepCount(p ? p->NumIndex : kNumValues - 1) - 1);
        counterAtStart = false;
    }
    if (newRun && block != restartTime)
    {
        restartTime = block;
        noteCounter = 0;
    }
    else
    {
        ++noteCounter;
    }
    s->step = static_cast<int32_t>(noteCounter & 0x7FFFFFFFu);
    meterOwner = voice;
}

int32_t AM_ModMapper::stepCount(int32_t numIndex)
{
    if (numIndex < 0)
        numIndex = 0;
    else if (numIndex >= kNumValues)
        numIndex = kNumValues - 1;
    return kStepCounts[numIndex];
}

AM_ModMapperParams* AM_ModMapper::getMapperParams() const
{
    return reinterpret_cast<AM_ModMapperParams*>(paramBlock);
}

AM_ModMapperVoiceState* AM_ModMapper::getVoiceState(int32_t voice) const
{
    return voiceStateAt<AM_ModMapperVoiceState>(voice);
}

bool AM_ModMapper::laneIsBipolar(const AM_ProcessContext* context, int32_t lane) const
{
    const uint32_t* words = bipolarLanes ? bipolarLanes : context->bipolarLanes;
    int32_t word = 0;
    uint32_t mask = 0;
    AM_ModulatorMath::bipolarBit(lane, &word, &mask);
    return (words[word] & mask) != 0;
}

namespace
{

// The step value the mapper's mode gives for one control value, and the
// step it shows.
float modeValue(const AM_ModMapperParams* p, const AM_ModMapperVoiceState* s, int32_t n,
                float position, int32_t* shown)
{
    switch (p->Mode)
    {
        case AM_ModMapper::kKey:
            *shown = positiveModulo(s->key & 127, n);
            return p->Steps[*shown];
        case AM_ModMapper::kMapSmooth:
        {
            float fraction = 0.0f;
            stepOfPosition(position, n, shown, &fraction);
            const int32_t next = *shown + 1 < n ? *shown + 1 : *shown;
            return p->Steps[*shown] + (p->Steps[next] - p->Steps[*shown]) * fraction;
        }
        case AM_ModMapper::kMapQuantise:
        {
            float fraction = 0.0f;
            stepOfPosition(position, n, shown, &fraction);
            return p->Steps[*shown];
        }
        case AM_ModMapper::kIncrement:
        default:
            *shown = positiveModulo(s->step, n);
            return p->Steps[*shown];
    }
}

// Whether one smoother tick towards a held target y leaves position and
// velocity exactly as they are (bit for bit): then every further tick does
// too. The smoother settles there within a few hundred ticks of a new target,
// and at once after a restart on it.
bool smootherHolds(float position, float velocity, float y, float c)
{
    const float nextPosition = position + c * velocity;
    const float nextVelocity = velocity + c * (y - nextPosition - velocity);
    return std::bit_cast<uint32_t>(nextPosition) == std::bit_cast<uint32_t>(position) &&
           std::bit_cast<uint32_t>(nextVelocity) == std::bit_cast<uint32_t>(velocity);
}

} // namespace

bool AM_ModMapper::claimMeter(int32_t voice, uint64_t block)
{
    const auto away = static_cast<int64_t>(block - meterTime);
    if (voice != meterOwner && away <= kMeterHoldBlocks && away >= -kMeterHoldBlocks)
        return false;
    meterOwner = voice;
    meterTime = block;
    return true;
}

float AM_ModMapper::smoothingFor(const AM_ProcessContext* context)
{
    // Computed at the first call and again whenever the sample time changed
    // since (a coefficient of another rate would move the corner frequency).
    if (smoothingCoefficient == 0.0f || smoothingSampleTime != context->secondsPerSample)
    {
        smoothingSampleTime = context->secondsPerSample;
        // Under 12 kHz the formula passes 1, where the smoother starts to
        // overshoot, and under about 9.4 kHz (past sqrt(5) - 1) it would ring
        // ever louder until the lane held NaN: there it takes 1, its fastest
        // step without overshoot.
        smoothingCoefficient = static_cast<float>(std::min(
            2.0 * std::sin(2.0 * 3.14159265358979323846 * kSmoothingHz * context->secondsPerSample),
            1.0));
    }
    return smoothingCoefficient;
}

void AM_ModMapper::process(uint32_t* chunkOffset, uint32_t* chunkLength, AM_RunRecord* record,
                           AM_ProcessContext* context)
{
    const auto* p = reinterpret_cast<const AM_ModMapperParams*>(record->parameters);
    auto* s = reinterpret_cast<AM_ModMapperVoiceState*>(record->state);
    if (!p || !s || !context)
        return;
    const int32_t n = stepCount(p->NumIndex);
    if (n != lastStepCount)
    {
        lastStepCount = n;
        changeCounter.fetch_add(1, std::memory_order_acq_rel);
    }
    takeNewMaps(static_cast<uint64_t>(context->runningBlockCounter), n);

    if (!p->usageWord || (std::bit_cast<uint32_t>(*p->usageWord) & p->usageMask) == 0)
        return;
    float* out = AM_ModulatorMath::laneValues(context, p->OutputLane);
    if (!out)
        return;
    const bool writeMeter =
        claimMeter(record->voice, static_cast<uint64_t>(context->runningBlockCounter));
    const float c = smoothingFor(context);
    float scale = static_cast<float>(n);
    float offset = 0.0f;
    if (laneIsBipolar(context, p->MSrc))
    {
        scale = static_cast<float>(n) * 0.5f;
        offset = scale;
    }

    const uint32_t first = *chunkOffset;
    const uint64_t endTick = 4ull * (static_cast<uint64_t>(first) + *chunkLength);
    const uint32_t begin = 4 * first < kModValuesPerChunk ? 4 * first : kModValuesPerChunk;
    const auto end =
        static_cast<uint32_t>(endTick < kModValuesPerChunk ? endTick : kModValuesPerChunk);
    int32_t shown = 0;
    const float* source = AM_ModulatorMath::laneOrZeros(context, p->MSrc);
    const bool mapped = p->Mode == kMapSmooth || p->Mode == kMapQuantise;
    // Key and Increment give one step for the whole call: it is looked up
    // once, not per tick.
    const float held = mapped ? 0.0f : modeValue(p, s, n, 0.0f, &shown);
    if (outputSmoothing)
    {
        // The smoother in locals: the stores into the lane go through a float
        // pointer that could alias the voice's state.
        float position = s->smootherPosition;
        float velocity = s->smootherVelocity;
        if (s->smootherReset && begin < end)
        {
            position = mapped ? modeValue(p, s, n, scale * source[begin] + offset, &shown) : held;
            velocity = 0.0f;
        }
        if (!mapped && smootherHolds(position, velocity, held, c))
        {
            // Every tick would give this state again: the values are all the
            // same, without the tick-by-tick dependency chain.
            std::fill(out + begin, out + end, position);
        }
        else
        {
            for (uint32_t t = begin; t < end; ++t)
            {
                const float y =
                    mapped ? modeValue(p, s, n, scale * source[t] + offset, &shown) : held;
                position += c * velocity;
                out[t] = position;
                velocity += c * (y - position - velocity);
            }
        }
        s->smootherPosition = position;
        s->smootherVelocity = velocity;
    }
    else
    {
        for (uint32_t t = begin; t < end; ++t)
            out[t] = mapped ? modeValue(p, s, n, scale * source[t] + offset, &shown) : held;
    }
    if (writeMeter && end > begin)
        AM_Relaxed::storeFloat(&runMeter, static_cast<float>(shown));
    s->retrigger = 0;
    s->smootherReset = 0;
}
