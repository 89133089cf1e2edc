// The step sequencer's playback inside the oscillator voice.
#include "modules/Quintar_OscSequence.h"

#include "AudioModulesFrame/framework/AM_ProcessContext.h"
#include "AudioModulesFrame/framework/AM_RelaxedValue.h"
#include "modules/Quintar_Osc.h"
#include "modules/Quintar_OscSourceList.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace Quintar_OscSequence
{
namespace
{

namespace S = Quintar_OscSourceList;

// phase reduced into [0, length); anything not finite restarts at 0. A
// phase already inside (the usual case) passes two comparisons, which
// neither a NaN nor an infinity nor a length of 0 or less passes.
double wrapInto(double phase, double length)
{
    if (phase >= 0.0 && phase < length)
        return phase;
    if (!std::isfinite(phase) || !(length > 0.0))
        return 0.0;
    if (phase >= length || phase < 0.0)
    {
        phase = std::fmod(phase, length);
        if (phase < 0.0)
            phase += length;
        if (phase >= length)
            phase = 0.0;
    }
    return phase;
}

double wrapSnapshot(double phase)
{
    if (phase >= 0.0 && phase < 8.0)
        return phase;
    if (phase >= 8.0)
        phase -= 8.0;
    else if (phase < 0.0)
        phase += 8.0;
    return wrapInto(phase, 8.0);
}

// The part of the snapshot position that stays the same through a call.
double snapshotBase(const Plan& plan)
{
    return plan.term + (plan.morph + 32.0);
}

double snapshotPosition(const Plan& plan, const Quintar_OscVoiceState& voice)
{
    return snapshotBase(plan) + voice.snapshotPhase;
}

// The snapshot modulation term: source value x depth, 0 when not finite.
double modulationTerm(float sourceValue, float depth)
{
    const double term = static_cast<double>(sourceValue) * depth;
    return std::isfinite(term) ? term : 0.0;
}

float morphedStep(const float* values, const Morph& m, int32_t step)
{
    const float va = values[m.a * kSteps + step];
    const float vb = values[m.b * kSteps + step];
    return (va + (vb - va) * m.f) * 0.01f;
}

} // namespace

Plan makePlan(const Quintar_OscParams& p, Quintar_OscVoiceState& voice,
              const AM_ProcessContext& context)
{
    Plan plan;
    plan.morph = static_cast<double>(p.SeqSnapshotMorph);
    double start = 0.0;
    for (int32_t endLane = 0; endLane < kSegments; ++endLane)
    {
        const bool last = endLane == kSegments - 1;
        if (!last && voice.usageCounts[S::kSeq4 + endLane] == 0)
            continue;
        const double end = 4.0 * (endLane + 1);
        const int32_t multiply = p.SeqMultiply[endLane] >= 1 ? p.SeqMultiply[endLane] : 1;
        plan.start[plan.count] = start;
        plan.length[plan.count] = end - start;
        plan.increment[plan.count] = 1.0 / multiply; // times the step rate below
        plan.source[plan.count] = S::kSeq4 + endLane;
        ++plan.count;
        start = end;
    }
    for (int32_t i = plan.count; i < kSegments; ++i)
        plan.length[i] = kUnusedLength;

    const double t = context.secondsPerSample;
    const double tempo = context.tempo;
    const double divide = p.SeqDivide;
    switch (p.SeqTime)
    {
        case 1:
            plan.stepRate = t * 4.0 * tempo * divide / 60.0;
            break;
        case 2:
            plan.stepRate = t * 4.0 * 4.0 * divide;
            break;
        default:
            plan.stepRate = t * 4.0 * 16.0 * tempo * divide / 60.0;
            break;
    }
    if (!std::isfinite(plan.stepRate))
        plan.stepRate = 0.0;
    for (int32_t i = 0; i < plan.count; ++i)
        plan.increment[i] *= plan.stepRate;

    const double depth = p.SnapshotModDepth;
    if (p.SnapshotModSource == 0)
    {
        plan.snapshotIncrement = t * 16.0 * tempo * depth / 480.0;
        plan.term = 0.0;
    }
    else
    {
        voice.snapshotPhase = 0.0;
        plan.snapshotIncrement = 0.0;
        const int32_t source = std::clamp(p.SnapshotModSource, 0, S::kEntries - 1);
        plan.term = modulationTerm(voice.sourceTable[source], p.SnapshotModDepth);
    }
    if (!std::isfinite(plan.snapshotIncrement))
        plan.snapshotIncrement = 0.0;
    return plan;
}

void takeStartValue(Plan& plan, const Quintar_OscParams& p, float sourceValue)
{
    if (p.SnapshotModSource != 0)
        plan.term = modulationTerm(sourceValue, p.SnapshotModDepth);
}

void startVoice(Plan& plan, const Quintar_OscParams& p, Quintar_OscVoiceState& voice,
                const AM_ProcessContext& context, uint32_t startBlock)
{
    const double t = context.secondsPerSample;
    const double tempo = context.tempo;
    if (p.SeqGateTrigger == 1)
    {
        const double quartersPerBlock = t * 16.0 * tempo / 60.0;
        // The context holds the song position at the start of the chunk; a
        // voice that starts later in it starts that many blocks further on.
        const double quarter =
            context.currentQuarter + static_cast<double>(startBlock) * quartersPerBlock;
        for (int32_t i = 0; i < plan.count; ++i)
        {
            const double cycles = plan.increment[i] * quarter / (quartersPerBlock * plan.length[i]);
            // A tempo or rate of 0 gives 0 / 0: the segment starts at step 0.
            const double fraction = std::isfinite(cycles) ? cycles - std::floor(cycles) : 0.0;
            voice.segmentPhase[i] = wrapInto(fraction * plan.length[i], plan.length[i]);
        }
        voice.snapshotPhase = 0.0;
        const double depth = p.SnapshotModSource != 0 ? p.SnapshotModDepth : 0.0;
        plan.snapshotIncrement = t * 16.0 * tempo * depth / 480.0;
        if (!std::isfinite(plan.snapshotIncrement))
            plan.snapshotIncrement = 0.0;
    }
    else if (p.SeqGateTrigger == 2)
    {
        for (double& phase : voice.segmentPhase)
            phase = 0.0;
        voice.snapshotPhase = 0.0;
    }
    for (int32_t i = 0; i < kSegments; ++i)
    {
        voice.rememberedStep[i] = -1;
        voice.sequenceValues[i] = 0.0f;
    }
}

Morph morphAt(double position)
{
    Morph m;
    if (!std::isfinite(position))
        return m;
    const double whole = std::floor(position);
    const double a = whole - 8.0 * std::floor(whole / 8.0);
    m.a = std::clamp(static_cast<int32_t>(a), 0, kSnapshots - 1);
    m.b = (m.a + 1) % kSnapshots;
    m.f = static_cast<float>(position - whole);
    return m;
}

namespace
{

// The step (0 .. 15) at a step position: its floor, clamped (0 for one that
// is not a number). From 0 to 15 the position is truncated as an integer,
// which there is its floor.
int32_t stepAt(double position)
{
    if (!(position >= 0.0))
        return 0;
    if (position >= static_cast<double>(kSteps - 1))
        return kSteps - 1;
    return static_cast<int32_t>(position);
}

// The morph at the voice's snapshot position, from the voice's memo when the
// position is the one it was last worked out for (the same bits give the
// same morph).
Morph morphAtPosition(double position, Quintar_OscVoiceState& voice)
{
    Quintar_OscVoiceState::MorphMemo& memo = voice.morphMemo;
    if (memo.valid && std::bit_cast<uint64_t>(memo.position) == std::bit_cast<uint64_t>(position))
        return Morph{memo.a, memo.b, memo.f};
    const Morph m = morphAt(position);
    memo = {position, m.a, m.b, m.f, 1u};
    return m;
}

Morph morphOf(const Plan& plan, Quintar_OscVoiceState& voice)
{
    return morphAtPosition(snapshotPosition(plan, voice), voice);
}

// One 16-sample block; base is the call's snapshotBase.
void playBlock(const Plan& plan, double base, const float* values, Quintar_Osc& osc,
               Quintar_OscVoiceState& voice, int32_t voiceIndex)
{
    voice.snapshotPhase = wrapSnapshot(voice.snapshotPhase + plan.snapshotIncrement);
    const Morph m = morphAtPosition(base + voice.snapshotPhase, voice);
    for (int32_t i = 0; i < plan.count; ++i)
    {
        voice.segmentPhase[i] = wrapInto(voice.segmentPhase[i] + plan.increment[i], plan.length[i]);
        const int32_t step = stepAt(voice.segmentPhase[i] + plan.start[i]);
        const float value = morphedStep(values, m, step);
        if (step != voice.rememberedStep[i])
        {
            // The step a voice starts on takes the gate as off, so that it
            // opens afresh; a step change later in the voice's first call
            // compares with the gate that step left, or an off step right
            // after it would keep the gate open until the next change.
            const bool starting = voice.resetRequest != 0 && voice.rememberedStep[i] < 0;
            const bool previous = starting ? false : voice.sequenceGates[i] != 0;
            const bool gate = value > 0.0f;
            if (gate)
                voice.sequenceValues[i] = value;
            if (gate != previous)
                osc.setSequenceGate(gate, voiceIndex, i);
        }
        voice.sequenceValues[i] = value;
        voice.rememberedStep[i] = step;
        voice.sourceTable[plan.source[i]] = value;
    }
}

} // namespace

void playBlocks(const Plan& plan, Quintar_Osc& osc, Quintar_OscVoiceState& voice,
                int32_t voiceIndex, uint32_t blocks, float (*seq)[4])
{
    const float* values = osc.getStepValues();
    const double base = snapshotBase(plan);
    for (uint32_t b = 0; b < blocks; ++b)
    {
        playBlock(plan, base, values, osc, voice, voiceIndex);
        std::memcpy(seq[b], voice.sourceTable + S::kSeq4, sizeof seq[b]);
    }
}

void showDisplay(const Plan& plan, Quintar_Osc& osc, Quintar_OscVoiceState& voice,
                 uint64_t blockCounter)
{
    osc.setDisplayBlockCounter(blockCounter);
    const Morph m = morphOf(plan, voice);
    const float* values = osc.getStepValues();
    float* meters = osc.getSeqValueMeters();
    float* lights = osc.getStepLights();
    int32_t cursor = 0;
    for (int32_t j = 0; j < kSteps; ++j)
    {
        const float value = morphedStep(values, m, j);
        // The editor's meters and lights read them on their own thread.
        AM_Relaxed::storeFloat(&meters[j], value);
        voice.stepDisplay[j] = value;
        float light = 0.0f;
        if (cursor < plan.count &&
            j == static_cast<int32_t>(std::floor(voice.segmentPhase[cursor]) + plan.start[cursor]))
        {
            light = 1.0f;
            ++cursor;
        }
        AM_Relaxed::storeFloat(&lights[j], light);
    }
    AM_Relaxed::storeFloat(osc.getSnapshotMeter(), static_cast<float>(m.a) + m.f);
}

} // namespace Quintar_OscSequence
