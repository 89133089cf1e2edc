// The voice mixer: its table, the link to its partner, the gate hook and the
// per-voice process function (equal-power pan, VCA with amplitude
// modulation, fade-out, attack smoothing and the silence decision).
#include "modules/AM_SimpleVoiceMixer.h"

#include "AudioModulesFrame/engine/AM_AudioManager.h"
#include "AudioModulesFrame/framework/AM_FastPaths.h"
#include "AudioModulesFrame/framework/AM_ParaMan.h"
#include "ObjectLibrary/AM_ModulatorMath.h"

#include <array>
#include <cmath>
#include <xmmintrin.h>

namespace
{

using Table = std::array<ParamInfo, AM_SimpleVoiceMixer::kParameterCount>;

const Table& parameterTable()
{
    using namespace AM_ParamType;
    static const Table table = {{
        AM_paramRow("Pan", "Pan", kFloat, -100, 100, 0)
            .id(0)
            .withFlags(AM_ParamFlag::kSmoothControl),
        AM_paramRow("Vol", "Volume", kFloat, 0, 100, 30)
            .id(1)
            .withFlags(AM_ParamFlag::kSmoothControl),
        AM_paramRow("Gate", "Gate", kInteger, 0, 0, 0)
            .id(2)
            .withFlags(AM_ParamFlag::kModSource | AM_ParamFlag::kHidden |
                       AM_ParamFlag::sourceCategory(1)),
        AM_paramRow("VCA", "VCA", kInteger, 0, 0, 0)
            .id(3)
            .withFlags(AM_ParamFlag::kModSource | AM_ParamFlag::kPreferredSource |
                       AM_ParamFlag::kReducedSources),
        AM_paramRow("ModSrc", "Modulation", kInteger, 0, 0, 0)
            .id(4)
            .withFlags(AM_ParamFlag::kModSource),
        AM_paramRow("ModDpt", "ModDepth", kFloat, -100, 100, 0)
            .id(5)
            .withFlags(AM_ParamFlag::kSmoothControl),
        AM_paramRow("PanSrc", "PanModulation", kInteger, 0, 0, 0)
            .id(6)
            .withFlags(AM_ParamFlag::kModSource),
        AM_paramRow("PanDpt", "PanModDepth", kFloat, -100, 100, 0)
            .id(7)
            .withFlags(AM_ParamFlag::kSmoothControl),
        AM_paramRow("AttS", "AttackSmooth", kInteger, 0, 1, 1).id(8),
    }};
    return table;
}

const char* const kAttackSmoothNames[] = {"off", "on"};

int32_t roundToInt(float value)
{
    if (!(value > -2.0e9f && value < 2.0e9f))
        return 0;
    return static_cast<int32_t>(std::lround(value));
}

} // namespace

AM_SimpleVoiceMixer::AM_SimpleVoiceMixer(AM_AudioOwner* ownerManager, const char* name)
    : AM_AudioObject(ownerManager, name)
{
    addKind(kObjectKind);
    parameterCount = kParameterCount;
    channels = 1;
    modOutputs = 0;
    secondIndexCount = 0;
}

AM_SimpleVoiceMixer::~AM_SimpleVoiceMixer() = default;

void AM_SimpleVoiceMixer::setPartner(int32_t mode, AM_SimpleVoiceMixer* other)
{
    linkMode = mode;
    partner = other == this ? nullptr : other;
}

bool AM_SimpleVoiceMixer::isPrimary() const
{
    return partner == nullptr;
}

const AM_SimpleVoiceMixerParams* AM_SimpleVoiceMixer::getActiveParameterBlock() const
{
    return partner ? partner->getMixerParams() : nullptr;
}

int32_t AM_SimpleVoiceMixer::getAttackSmooth() const
{
    const AM_SimpleVoiceMixerParams* p = partner ? partner->getMixerParams() : getMixerParams();
    return p ? p->AttS : 1;
}

void AM_SimpleVoiceMixer::setPanSwitch(bool on)
{
    panSwitch = on;
}

int32_t AM_SimpleVoiceMixer::getStateSize()
{
    return static_cast<int32_t>(sizeof(AM_SimpleVoiceMixerVoice));
}

int32_t AM_SimpleVoiceMixer::getParameterBlockSize()
{
    return static_cast<int32_t>(sizeof(AM_SimpleVoiceMixerParams));
}

ParamInfo* AM_SimpleVoiceMixer::getParameterInfo(int32_t localIndex)
{
    return AM_copyTableRow(parameterTable(), localIndex, descriptor);
}

int32_t AM_SimpleVoiceMixer::getValueNames(int32_t localIndex, const AM_String32** names)
{
    static const auto list = makeString32Array(kAttackSmoothNames);
    return localIndex == kAttS ? AM_giveValueNames(list, names) : 0;
}

void* AM_SimpleVoiceMixer::getParameterPointer(int32_t localIndex)
{
    AM_SimpleVoiceMixerParams* p = getMixerParams();
    if (!p)
        return nullptr;
    switch (localIndex)
    {
        case kPan:
            return &p->Pan;
        case kVol:
            return &p->Vol;
        case kGate:
            return &p->Gate;
        case kVCA:
            return &p->VCA;
        case kModSrc:
            return &p->ModSrc;
        case kModDpt:
            return &p->ModDpt;
        case kPanSrc:
            return &p->PanSrc;
        case kPanDpt:
            return &p->PanDpt;
        case kAttS:
            return &p->AttS;
        default:
            return nullptr;
    }
}

void AM_SimpleVoiceMixer::setParameter(int32_t localIndex, float value, float)
{
    AM_SimpleVoiceMixerParams* p = getMixerParams();
    if (!p)
        return;
    if (localIndex == kGate)
        p->Gate = roundToInt(value);
    else if (localIndex == kVCA)
        p->VCA = roundToInt(value);
    else if (localIndex == kModSrc)
        p->ModSrc = roundToInt(value);
}

AM_ProcessFunction AM_SimpleVoiceMixer::getProcessFunction(AM_ProcessContext*)
{
    return &AM_moduleProcess<AM_SimpleVoiceMixer>;
}

void AM_SimpleVoiceMixer::reset()
{
    for (int32_t v = 0; v < voices; ++v)
        if (AM_SimpleVoiceMixerVoice* s = getVoiceState(v))
        {
            s->newNote = 1;
            s->fadeCount = 0;
        }
    if (auto* manager = dynamic_cast<AM_AudioMan*>(owner))
        if (const AM_ParaMan* paraMan = manager->getParaMan())
            if (paraMan->getReducedSourceList())
                setSecondSourceList(paraMan->getReducedSourceList(),
                                    paraMan->getReducedSourceCount());
}

void AM_SimpleVoiceMixer::setup(AM_ProcessContext*)
{
    AM_SimpleVoiceMixerParams* p = getMixerParams();
    if (p)
    {
        p->OutputChannel = ioSecond;
        p->ChannelCount = channels;
        p->LinkMode = linkMode;
        p->PanSwitch = panSwitch ? 1u : 0u;
    }
    if (AM_SimpleVoiceMixerVoice* s = getVoiceState(0))
        s->newNote = 1;
}

void AM_SimpleVoiceMixer::receiveGateEvent(uint64_t voice, uint64_t kind, uint64_t velocity,
                                           uint64_t pitch, uint64_t)
{
    if (!voice || !kind)
        return;
    const AM_GateEvent event = AM_GateEvent::decode(voice, kind, velocity, pitch);
    onGateEvent(event.voice, event.kind);
}

void AM_SimpleVoiceMixer::onGateEvent(int32_t voice, int32_t kind)
{
    AM_SimpleVoiceMixerVoice* s = getVoiceState(voice);
    if (!s)
        return;
    if (kind == AM_GateEvent::kStart)
    {
        s->newNote = 1;
        s->fadeCount = 0;
    }
    else if (kind == AM_GateEvent::kFastRelease)
    {
        s->fadeCount = kFadeBlocks;
        s->fadeGain = 1.0f;
    }
}

void AM_SimpleVoiceMixer::setSecondSourceList(const int32_t* lanes, int32_t count)
{
    secondSourceLanes = lanes;
    secondSourceCount = lanes && count > 0 ? count : 0;
}

int32_t AM_SimpleVoiceMixer::vcaLane(int32_t selector) const
{
    if (!secondSourceLanes)
        return selector;
    return selector >= 0 && selector < secondSourceCount ? secondSourceLanes[selector] : 0;
}

AM_SimpleVoiceMixerParams* AM_SimpleVoiceMixer::getMixerParams() const
{
    return reinterpret_cast<AM_SimpleVoiceMixerParams*>(paramBlock);
}

AM_SimpleVoiceMixerVoice* AM_SimpleVoiceMixer::getVoiceState(int32_t voice) const
{
    return voiceStateAt<AM_SimpleVoiceMixerVoice>(voice);
}

namespace
{

// What one call of the mixer works with besides its samples.
struct MixerCall
{
    uint32_t first;
    uint32_t n;     // blocks
    uint32_t steps; // control values
    uint32_t tick0;
    uint64_t blockStamp;
    float targetLeft;
    float targetRight;
    float attackJump;
};

// The pan position and the gains the call ramps to.
void panTargets(const AM_SimpleVoiceMixerParams* p, const AM_ProcessContext* context,
                MixerCall& call)
{
    float x = p->Pan + p->PanDpt * AM_ModulatorMath::laneValue(context, p->PanSrc, call.tick0);
    if (p->PanSwitch && p->PanSrc == 0)
        x = p->PanDpt;
    // A pan source that carries no number leaves the voice in the centre.
    if (std::isnan(x))
        x = 0.0f;
    else if (x < -100.0f)
        x = -100.0f;
    else if (x > 100.0f)
        x = 100.0f;
    const float position = x * 0.005f + 0.5f;
    const float volume = p->Vol * 0.01f;
    call.targetLeft = std::sqrt(1.0f - position) * volume;
    call.targetRight = std::sqrt(position) * volume;
}

// The VCA values of the call, faded when a fast release runs; true when
// the fade has ended.
bool fadedVca(const AM_ProcessContext* context, int32_t sourceLane, AM_SimpleVoiceMixerVoice* s,
              const MixerCall& call)
{
    bool finished = false;
    const float* vcaLaneValues = AM_ModulatorMath::laneOrZeros(context, sourceLane);
    for (uint32_t i = 0; i < call.steps; ++i)
        s->vca[i] = vcaLaneValues[call.tick0 + i];
    if (s->fadeCount != 0)
    {
        s->fadeCount -= static_cast<int32_t>(call.n);
        if (s->fadeCount <= 0)
            finished = true;
        const float from = s->fadeGain;
        float to = from - static_cast<float>(call.n) /
                              static_cast<float>(AM_SimpleVoiceMixer::kFadeBlocks);
        if (to < 0.0f)
            to = 0.0f;
        const float fadeStep = call.steps > 0 ? (from - to) / static_cast<float>(call.steps) : 0.0f;
        for (uint32_t i = 0; i < call.steps; ++i)
        {
            s->fadeGain -= fadeStep;
            if (s->fadeGain < 0.0f)
                s->fadeGain = 0.0f;
            s->vca[i] *= s->fadeGain * s->fadeGain;
        }
        if (call.steps > 0)
            s->fadeGain = to;
    }
    return finished;
}

// The running values of the sample loop: the amplitude and the two gains as
// the first three lanes of one register (each lane takes the same additions,
// in the same order, as three scalar sums would) and the attack ramp.
struct MixRun
{
    __m128 gains;
    __m128 gainSteps;
    float ramp;
};

// Control step i: four samples. The amplitude moves a quarter of the way to
// its target four times, the gains ramp by their steps; the input is read and
// cleared before the outputs are added to (the input may be one of them).
[[gnu::always_inline]] inline void mixStep(MixRun& run, float target, float* x, float* outL,
                                           float* outR)
{
    constexpr float kRampStep = 1.0f / static_cast<float>(AM_SimpleVoiceMixer::kAttackSamples);
    const float delta = (target - _mm_cvtss_f32(run.gains)) * 0.25f;
    const __m128 steps = _mm_move_ss(run.gainSteps, _mm_set_ss(delta));
    __m128 a = _mm_add_ps(run.gains, steps);
    __m128 l = _mm_add_ps(a, steps);
    __m128 r = _mm_add_ps(l, steps);
    __m128 fourth = _mm_add_ps(r, steps);
    run.gains = fourth;
    // Four frames of (amplitude, left, right, -) become the three rows.
    _MM_TRANSPOSE4_PS(a, l, r, fourth);
    __m128 y = _mm_mul_ps(a, _mm_loadu_ps(x));
    _mm_storeu_ps(x, _mm_setzero_ps());
    if (run.ramp < 1.0f)
    {
        alignas(16) float ramped[4];
        _mm_store_ps(ramped, y);
        for (float& value : ramped)
        {
            if (run.ramp < 1.0f)
            {
                value *= run.ramp;
                run.ramp += kRampStep;
                if (run.ramp > 1.0f)
                    run.ramp = 1.0f;
            }
        }
        y = _mm_load_ps(ramped);
    }
    _mm_storeu_ps(outL, _mm_add_ps(_mm_loadu_ps(outL), _mm_mul_ps(l, y)));
    _mm_storeu_ps(outR, _mm_add_ps(_mm_loadu_ps(outR), _mm_mul_ps(r, y)));
}

// Whether four control steps whose amplitude sits at a fixed point of its
// recurrence (the attack ramp done, the gains at rest) leave it there: true
// when amplitude + the first quarter step toward each step's target gives
// the amplitude's own bits. An addition that returns its operand's bits
// returns them again when repeated, so every sample of such steps takes the
// amplitude and the gains unchanged, as the step by step form would; the
// amplitude then carries no dependency from step to step.
[[gnu::always_inline]] inline bool amplitudeHeld(__m128 amplitude, __m128 targets)
{
    const __m128 delta = _mm_mul_ps(_mm_sub_ps(targets, amplitude), _mm_set1_ps(0.25f));
    const __m128i moved = _mm_castps_si128(_mm_add_ps(amplitude, delta));
    return _mm_movemask_epi8(_mm_cmpeq_epi32(moved, _mm_castps_si128(amplitude))) == 0xFFFF;
}

// Mixes samples at a held amplitude and gains (a multiple of four).
template <uint32_t samples>
[[gnu::always_inline]] inline void mixHeld(__m128 amplitude, __m128 leftGain, __m128 rightGain,
                                           float* x, float* outL, float* outR)
{
#pragma GCC unroll 16
    for (uint32_t k = 0; k < samples; k += 4)
    {
        const __m128 y = _mm_mul_ps(amplitude, _mm_loadu_ps(x + k));
        _mm_storeu_ps(x + k, _mm_setzero_ps());
        _mm_storeu_ps(outL + k, _mm_add_ps(_mm_loadu_ps(outL + k), _mm_mul_ps(leftGain, y)));
        _mm_storeu_ps(outR + k, _mm_add_ps(_mm_loadu_ps(outR + k), _mm_mul_ps(rightGain, y)));
    }
}

// The samples: the amplitude follows the VCA and modulation values, the
// gains ramp to their targets, sample by sample.
void mixSamples(const float* mods, float depth, AM_SimpleVoiceMixerVoice* s, float* in, float* left,
                float leftStep, float rightStep, const MixerCall& call)
{
    float* right = left + kWorkChannelSamples;
    MixRun run{_mm_setr_ps(s->amplitude, s->leftGain, s->rightGain, 0.0f),
               _mm_setr_ps(0.0f, leftStep, rightStep, 0.0f), s->attackRamp};
    // Gains at rest (steps of zero) keep the value of their first addition,
    // and a block at a fixed point of the amplitude needs no step by step
    // chain (the usual case while a note is held).
    const bool gainsHeld = AM_FastPaths::on(AM_FastPaths::kMixerHeld) && !(run.ramp < 1.0f) &&
                           leftStep == 0.0f && rightStep == 0.0f;
    const __m128 leftGain = _mm_set1_ps(s->leftGain + leftStep);
    const __m128 rightGain = _mm_set1_ps(s->rightGain + rightStep);
    const __m128 depths = _mm_set1_ps(depth);
    const auto targetsAt = [&](uint32_t i)
    {
        return _mm_mul_ps(_mm_add_ps(_mm_mul_ps(depths, _mm_loadu_ps(mods + i)), _mm_set1_ps(1.0f)),
                          _mm_loadu_ps(s->vca + i));
    };
    // While a note is held every step of the call keeps the amplitude: one
    // test for them all, then the samples in one pass.
    bool allHeld = gainsHeld;
    if (gainsHeld)
    {
        const __m128 amplitude = _mm_shuffle_ps(run.gains, run.gains, 0);
        for (uint32_t i = 0; i < call.steps; i += 4)
            allHeld = amplitudeHeld(amplitude, targetsAt(i)) && allHeld;
        // A whole chunk in one pass; a shorter call block by block.
        if (allHeld && call.steps == kModValuesPerChunk)
            mixHeld<4 * kModValuesPerChunk>(amplitude, leftGain, rightGain, in, left, right);
        else if (allHeld)
            for (uint32_t i = 0; i < call.steps; i += 4)
                mixHeld<16>(amplitude, leftGain, rightGain, in + 4 * static_cast<size_t>(i),
                            left + 4 * static_cast<size_t>(i), right + 4 * static_cast<size_t>(i));
    }
    for (uint32_t i = 0; i < call.steps && !allHeld; i += 4)
    {
        if (gainsHeld)
        {
            const __m128 amplitude = _mm_shuffle_ps(run.gains, run.gains, 0);
            if (amplitudeHeld(amplitude, targetsAt(i)))
            {
                mixHeld<16>(amplitude, leftGain, rightGain, in + 4 * static_cast<size_t>(i),
                            left + 4 * static_cast<size_t>(i), right + 4 * static_cast<size_t>(i));
                continue;
            }
        }
        for (uint32_t j = i; j < i + 4; ++j)
            mixStep(run, (depth * mods[j] + 1.0f) * s->vca[j], in + 4 * static_cast<size_t>(j),
                    left + 4 * static_cast<size_t>(j), right + 4 * static_cast<size_t>(j));
    }
    alignas(16) float last[4];
    _mm_store_ps(last, run.gains);
    // The ramps end on their targets; storing them keeps rounding from
    // accumulating over the calls.
    s->leftGain = call.steps > 0 ? call.targetLeft : last[1];
    s->rightGain = call.steps > 0 ? call.targetRight : last[2];
    s->amplitude = last[0];
    s->attackRamp = run.ramp;
}

} // namespace

void AM_SimpleVoiceMixer::process(uint32_t* chunkOffset, uint32_t* chunkLength,
                                  AM_RunRecord* record, AM_ProcessContext* context)
{
    const auto* p = reinterpret_cast<const AM_SimpleVoiceMixerParams*>(record->parameters);
    auto* s = reinterpret_cast<AM_SimpleVoiceMixerVoice*>(record->state);
    if (!p || !s || !context)
        return;
    MixerCall call{};
    call.first = *chunkOffset < 4 ? *chunkOffset : 4;
    const uint32_t end = *chunkOffset + *chunkLength < 4 ? *chunkOffset + *chunkLength : 4;
    call.n = end - call.first;
    call.steps = 4 * call.n;
    call.tick0 = 4 * call.first;
    call.blockStamp = static_cast<uint64_t>(context->runningBlockCounter) + call.first + 1;
    panTargets(p, context, call);
    const int32_t sourceLane = vcaLane(p->VCA);
    if (s->newNote)
    {
        record->stateFlags &= ~AM_RunRecord::kVoiceFinished;
        s->leftGain = 0.0f;
        s->rightGain = 0.0f;
        s->amplitude = 0.0f;
        s->fadeCount = 0;
        s->finishedStamp = 0;
        call.attackJump = 1.0f - static_cast<float>(getAttackSmooth());
        s->attackRamp = 0.0f;
    }
    const bool primaryAgrees = partnerAgrees(p, record, call.blockStamp);
    bool finished = fadedVca(context, sourceLane, s, call);
    if (primaryAgrees && context->laneActivity && sourceLane >= 0 &&
        static_cast<uint32_t>(sourceLane) < context->modSourceCount &&
        context->laneActivity[sourceLane] == 0)
        finished = true;
    if (finished)
    {
        record->stateFlags |= AM_RunRecord::kVoiceFinished;
        s->finishedStamp = call.blockStamp;
    }

    const float depth = p->ModDpt * 0.01f;
    const float samples = static_cast<float>(16 * call.n);
    float leftStep = samples > 0.0f ? (call.targetLeft - s->leftGain) / samples : 0.0f;
    float rightStep = samples > 0.0f ? (call.targetRight - s->rightGain) / samples : 0.0f;
    if (call.attackJump != 0.0f)
    {
        s->leftGain = call.targetLeft;
        s->rightGain = call.targetRight;
        leftStep = 0.0f;
        rightStep = 0.0f;
        const float mod = AM_ModulatorMath::laneValue(context, p->ModSrc, call.tick0);
        s->amplitude = (depth * mod + 1.0f) * (call.steps > 0 ? s->vca[0] : 0.0f);
        s->attackRamp = 1.0f;
    }

    float* work = context->workBuffer;
    const int64_t inputChannel = static_cast<int64_t>(record->inputChannel) + p->LinkMode;
    const int64_t outputChannel = p->OutputChannel;
    const int64_t channelCount = context->workChannelCount;
    if (!work || inputChannel < 0 || inputChannel >= channelCount || outputChannel < 0 ||
        outputChannel + 1 >= channelCount)
    {
        s->newNote = 0;
        return;
    }
    float* in = work + kWorkChannelSamples * inputChannel + 16 * static_cast<size_t>(call.first);
    float* left = work + kWorkChannelSamples * outputChannel + 16 * static_cast<size_t>(call.first);
    mixSamples(AM_ModulatorMath::laneOrZeros(context, p->ModSrc) + call.tick0, depth, s, in, left,
               leftStep, rightStep, call);
    s->newNote = 0;
}

bool AM_SimpleVoiceMixer::partnerAgrees(const AM_SimpleVoiceMixerParams* p, AM_RunRecord* record,
                                        uint64_t blockStamp) const
{
    if (p->LinkMode == 0)
        return true;
    const AM_SimpleVoiceMixerVoice* partnerVoice =
        partner ? partner->getVoiceState(record->voice) : nullptr;
    record->stateFlags &= ~AM_RunRecord::kVoiceFinished;
    return partnerVoice && partnerVoice->finishedStamp == blockStamp;
}
