// The tempo delay: its table, the delay line in shared memory, the feedback
// filters and the process function at the doubled rate.
#include "modules/Dorvik_Delay.h"

#include "AudioModulesFrame/foundation/AM_AudioThread.h"
#include "AudioModulesFrame/framework/AM_AudioOwner.h"
#include "AudioModulesFrame/framework/AM_DenormalFlush.h"
#include "ObjectLibrary/AM_ModulatorMath.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <emmintrin.h>
#include <limits>
#include <numbers>
#include <xmmintrin.h>

std::atomic<int32_t> Dorvik_Delay::s_liveCount{0};
std::atomic<bool> Dorvik_Delay::s_restShortcut{true};
std::atomic<bool> Dorvik_Delay::s_linePasses{true};

namespace
{

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kHalfSqrt2 = 0.7071f;
// The rate at which the wow's depth holds as written.
constexpr float kWowDepthRateHz = 48000.0f;

// The bytes of a line of `samples` floats.
constexpr size_t lineBytes(uint32_t samples)
{
    return static_cast<size_t>(samples) * sizeof(float);
}

using Table = std::array<ParamInfo, Dorvik_Delay::kParameterCount>;

// The rows are handed out by address, as the framework expects of this
// module; the parameter manager copies them when it gathers its table.
Table& parameterTable()
{
    using AM_ParamType::kFloat;
    static Table table = {{
        AM_paramRow("LDel", "Left Delay", kFloat, 1, 16, 2)
            .id(0)
            .withFlags(AM_ParamFlag::kSmoothControl),
        AM_paramRow("CDel", "Center Delay", kFloat, 1, 16, 4)
            .id(1)
            .withFlags(AM_ParamFlag::kSmoothControl),
        AM_paramRow("RDel", "Right Delay", kFloat, 1, 16, 4)
            .id(2)
            .withFlags(AM_ParamFlag::kSmoothControl),
        AM_paramRow("SVol", "Side Vol", kFloat, 0, 100, 20)
            .id(3)
            .withFlags(AM_ParamFlag::kSmoothControl),
        AM_paramRow("CVol", "Center Vol", kFloat, 0, 100, 0)
            .id(4)
            .withFlags(AM_ParamFlag::kSmoothControl),
        AM_paramRow("FeedB", "Feedback", kFloat, 0, 100, 25)
            .id(5)
            .withFlags(AM_ParamFlag::kSmoothControl),
        AM_paramRow("HP", "HP", kFloat, 0, 100, 0).id(6).withFlags(AM_ParamFlag::kSmoothControl),
        AM_paramRow("LP", "LP", kFloat, 0, 100, 100).id(7).withFlags(AM_ParamFlag::kSmoothControl),
        AM_paramRow("Dry", "Dry", kFloat, 0, 100, 100)
            .id(8)
            .withFlags(AM_ParamFlag::kSmoothControl),
        AM_paramRow("Wow", "Wow", kFloat, 0, 100, 50).id(9).withFlags(AM_ParamFlag::kSmoothControl),
        AM_paramRow("Difus", "Diffuse", kFloat, 0, 100, 0)
            .id(10)
            .withFlags(AM_ParamFlag::kSmoothControl),
    }};
    return table;
}

// The process function the circuits call: the module's own, without the
// virtual dispatch.
void forwardProcess(uint32_t* chunkOffset, uint32_t* chunkLength, AM_RunRecord* record,
                    AM_ProcessContext* context)
{
    static_cast<Dorvik_Delay*>(record->module)
        ->Dorvik_Delay::process(chunkOffset, chunkLength, record, context);
}

// The line's value t doubled-rate samples back, linearly interpolated.
inline float readTap(const float* line, uint32_t newest, uint32_t mask, float t)
{
    const uint32_t i = static_cast<uint32_t>(t);
    const float r = t - static_cast<float>(i);
    const float a = line[(newest - i) & mask];
    const float b = line[(newest - 1 - i) & mask];
    return a + (b - a) * r;
}

} // namespace

Dorvik_Delay::Dorvik_Delay(AM_AudioOwner* ownerManager, const char* name)
    : AM_AudioObject(ownerManager, name)
{
    addKind(kObjectKind);
    parameterCount = kParameterCount;
    channels = 2;
    modOutputs = 0;
    secondIndexCount = 0;
    ++s_liveCount;
}

Dorvik_Delay::~Dorvik_Delay()
{
    --s_liveCount;
}

int32_t Dorvik_Delay::liveCount()
{
    return s_liveCount.load();
}

void Dorvik_Delay::setRestShortcut(bool on)
{
    s_restShortcut.store(on, std::memory_order_relaxed);
}

void Dorvik_Delay::setLinePasses(bool on)
{
    s_linePasses.store(on, std::memory_order_relaxed);
}

int32_t Dorvik_Delay::getStateSize()
{
    return static_cast<int32_t>(sizeof(Dorvik_DelayState));
}

int32_t Dorvik_Delay::getParameterBlockSize()
{
    return static_cast<int32_t>(sizeof(Dorvik_DelayParams));
}

ParamInfo* Dorvik_Delay::getParameterInfo(int32_t localIndex)
{
    return AM_tableRow(parameterTable(), localIndex);
}

void* Dorvik_Delay::getParameterPointer(int32_t localIndex)
{
    if (!paramBlock || localIndex < 0 || localIndex >= kParameterCount)
        return nullptr;
    return paramBlock + localIndex;
}

AM_ProcessFunction Dorvik_Delay::getProcessFunction(AM_ProcessContext*)
{
    return &forwardProcess;
}

uint32_t Dorvik_Delay::lineSamplesForRate(double sampleRateHz)
{
    uint32_t samples = Dorvik_DelayRing::kSamples;
    // Bounded by the rates a context accepts (16 times at 768 kHz).
    const double rate = std::min(sampleRateHz, AM_ProcessContext::kMaxSampleRateHz);
    for (double held = kLineRateHz; held < rate; held *= 2.0)
        samples *= 2;
    return samples;
}

void Dorvik_Delay::setup(AM_ProcessContext* context)
{
    const uint32_t samples = lineSamplesForRate(context ? context->sampleRateDouble : 0.0);
    getSharedMemory(static_cast<int32_t>(lineBytes(samples)));
}

void Dorvik_Delay::reset()
{
    AM_AudioOwner* owner = getOwner();
    const AM_ProcessContext* context = owner ? owner->getProcessContext() : nullptr;
    uint32_t samples = lineSamplesForRate(context ? context->sampleRateDouble : 0.0);
    AM_SharedMemoryRec* memory = getSharedMemoryRecord();
    // A host sets its rate with the processing stopped: the memory may grow
    // then. The audio thread (a bypass fade) keeps the line it has.
    if (memory && memory->data && lineBytes(samples) > static_cast<size_t>(memory->size))
    {
        if (AM_STD::onAudioThread())
            samples = ringCreated ? ring.length() : Dorvik_DelayRing::kSamples;
        else
            getSharedMemory(static_cast<int32_t>(lineBytes(samples)));
    }
    const bool haveMemory =
        memory && memory->data && static_cast<size_t>(memory->size) >= lineBytes(samples);
    // A record that another holder grew has moved; the ring follows it. A
    // new rate may ask for another length.
    if (haveMemory && (!ringCreated || ring.samples != memory->data || ring.length() != samples))
    {
        ring.samples = static_cast<float*>(memory->data);
        ring.writePosition = 0;
        ring.mask = samples - 1;
        std::memset(ring.samples, 0, lineBytes(samples));
        ring.clear = true;
        ringCreated = true;
    }
    if (Dorvik_DelayState* s = getDelayState())
    {
        s->ring = ringCreated ? &ring : nullptr;
        if (!owner || !owner->isPlayStartReset())
            s->resetFlag = kResetAll;
        else if (s->resetFlag == 0)
            s->resetFlag = kResetEchoes;
    }
}

float Dorvik_Delay::sixteenthSamples(float sampleRateHz, double tempoBpm)
{
    if (!(tempoBpm > 0.0) || !std::isfinite(tempoBpm))
        return std::numeric_limits<float>::infinity();
    return static_cast<float>(static_cast<double>(sampleRateHz) * 60.0 / (2.0 * tempoBpm));
}

float Dorvik_Delay::clampTap(float value, float limit)
{
    if (std::isnan(value))
        return limit;
    return std::clamp(value, 1.0f, limit);
}

bool Dorvik_Delay::addRepeatedly(float& time, float step, int32_t count)
{
    if (count <= 0)
        return count == 0;
    if (!(time > 0.0f) || !std::isnormal(time))
        return false;
    // A zero step of either sign leaves a positive time as it is.
    if (step == 0.0f)
        return true;
    if (!std::isnormal(step))
        return false;
    constexpr int64_t kLowest = int64_t{1} << 23; // the smallest significand of the range
    constexpr int64_t kBeyond = int64_t{1} << 24; // the first one beyond it
    const auto bits = std::bit_cast<uint32_t>(time);
    const auto stepBits = std::bit_cast<uint32_t>(step);
    const auto exponent = static_cast<int32_t>(bits >> 23);
    const int64_t significand = static_cast<int64_t>(bits & 0x7FFFFFu) | kLowest;
    const int64_t stepSignificand = static_cast<int64_t>(stepBits & 0x7FFFFFu) | kLowest;
    // The step is stepSignificand x 2^shift units of the time's last place.
    const int32_t shift = static_cast<int32_t>((stepBits >> 23) & 0xFFu) - exponent;
    int64_t move = 0;
    if (shift >= 0)
    {
        if (shift > 20)
            return false;
        move = stepSignificand << shift;
    }
    else if (shift >= -24)
    {
        // Rounded to the nearest whole unit; a tie would depend on the
        // time's last bit.
        const int64_t half = int64_t{1} << (-shift - 1);
        const int64_t rest = stepSignificand & (2 * half - 1);
        if (rest == half)
            return false;
        move = (stepSignificand >> -shift) + (rest > half ? 1 : 0);
    }
    // Below that the step is less than half a unit: every add keeps the time.
    if ((stepBits >> 31) != 0)
        move = -move;
    // Every sum before rounding lies within half a unit of its result, so
    // results a unit inside the range keep every add inside it.
    const auto inside = [](int64_t value) { return value > kLowest && value < kBeyond - 1; };
    if (!inside(significand + move))
        return false;
    const int64_t last = significand + move * count; // |move| < 2^24: no overflow
    if (!inside(last))
        return false;
    time = std::bit_cast<float>((static_cast<uint32_t>(exponent) << 23) |
                                static_cast<uint32_t>(last & 0x7FFFFF));
    return true;
}

float Dorvik_Delay::lowPassCoefficient(float lowPassPercent, float sampleTime)
{
    const float lp = lowPassPercent * 0.01f;
    const float e = AM_ModulatorMath::fastPow2((80.0f + 70.0f * lp - 69.0f) / 12.0f);
    const float omega = std::min(kPi, kTwoPi * 110.0f * e * sampleTime);
    const float c = 2.0f - std::cos(omega);
    float a = c - std::sqrt(c * c - 1.0f);
    if (lp > 0.75f)
        a *= (1.0f - lp) * 4.0f;
    return a;
}

float Dorvik_Delay::highPassCornerHz(float highPassPercent)
{
    const float h = highPassPercent * 0.01f;
    const float g = 110.0f * AM_ModulatorMath::fastPow2(
                                 (110.0f * (1.0f - (1.0f - h) * (1.0f - h)) - 69.0f) / 12.0f);
    if (!(g >= 10.0f))
        return 10.0f;
    return std::min(g, 8000.0f);
}

void Dorvik_Delay::highPassCoefficients(float highPassPercent, float sampleRateHz,
                                        float* inputFactor, float* feedbackFactor)
{
    const float omega = kTwoPi * highPassCornerHz(highPassPercent);
    const float k = 2.0f * sampleRateHz;
    const float d = 1.0f / (k + omega);
    *inputFactor = k * d;
    *feedbackFactor = (k - omega) * d;
}

Dorvik_DelayParams* Dorvik_Delay::getDelayParams() const
{
    return reinterpret_cast<Dorvik_DelayParams*>(paramBlock);
}

Dorvik_DelayState* Dorvik_Delay::getDelayState() const
{
    return reinterpret_cast<Dorvik_DelayState*>(state);
}

namespace
{

// What one call works with besides its samples.
struct DelayCall
{
    int32_t samples;
    int32_t frames;
    // The host started playing: the taps start on their targets.
    bool playStarts;
    float targets[3];
    float step[3];
    float a;
    float hpA;
    float hpB;
    float dry;
    float side;
    float center;
    float feedback;
};

// Every count checked is a multiple of four (whole blocks of samples, whole
// lane vectors of the filter states).
bool allPositiveZero(const float* values, size_t count)
{
    return AM_allPositiveZero(values, static_cast<int32_t>(count));
}

// Whether every value of the upsampler's state is a zero of either sign.
bool holdsOnlyZeros(const AM_PolyphaseUpState& state)
{
    return std::all_of(&state.lanes[0][0], &state.lanes[0][0] + sizeof state / sizeof(float),
                       [](float value) { return value == 0.0f; });
}

// The wow's phase at a song position (in quarters) for a wow that ran from
// the song's start at this tempo and rate (cycles per doubled-rate frame
// times the sample rate, per second at the host rate).
float wowPhaseAtSongPosition(double quarter, double tempo, float cyclesPerSecond)
{
    if (!(tempo > 0.0))
        return 0.0f;
    const double cycles = quarter * 60.0 / tempo * static_cast<double>(cyclesPerSecond);
    const double phase = cycles - std::floor(cycles);
    return std::isfinite(phase) && phase >= 0.0 && phase < 1.0 ? static_cast<float>(phase) : 0.0f;
}

// Steps 3 and 4: the wow advanced over the call and the taps' targets. When
// the host starts playing, the wow starts from the song position (and the
// caller puts the taps on their targets), so that a render from one
// position gives the same samples whatever the instance played or how long
// it stood before.
void tapTargets(const Dorvik_DelayParams* p, const AM_ProcessContext* context, Dorvik_DelayState* s,
                DelayCall& call)
{
    const float sampleTime = context->sampleRateInverse;
    const float unit = Dorvik_Delay::sixteenthSamples(context->sampleRate, context->tempo);
    // A tap reads its two values within the line's length.
    const float limit = s->ring ? static_cast<float>(s->ring->mask) : Dorvik_Delay::kMaxTapSamples;
    const float w = p->Wow * 0.005f;
    const float rate = 0.7f + 0.2f * w;
    // The wow's depth is counted in doubled-rate samples at 48 kHz; at other
    // rates it keeps its depth in time, and so the pitch of its wobble.
    const float depthScale = context->sampleRate / kWowDepthRateHz;
    call.playStarts = context->hostPlaying != 0 && context->hostPlayStarts != s->playStartsSeen;
    if (call.playStarts)
        s->wowPhase = wowPhaseAtSongPosition(context->currentQuarter, context->tempo, 2.0f * rate);
    s->playStartsSeen = context->hostPlayStarts;
    float phase = s->wowPhase + static_cast<float>(call.frames) * sampleTime * rate;
    if (phase >= 1.0f)
        phase -= 1.0f;
    if (!(phase >= 0.0f && phase < 1.0f))
        phase = 0.0f;
    s->wowPhase = phase;
    call.targets[0] = Dorvik_Delay::clampTap(
        std::sin(kTwoPi * phase) * 150.0f * w * depthScale + p->LDel * unit, limit);
    call.targets[1] = Dorvik_Delay::clampTap(
        std::sin(kTwoPi * (phase + 0.33f)) * 115.0f * w * depthScale + p->CDel * unit, limit);
    call.targets[2] = Dorvik_Delay::clampTap(
        std::sin(kTwoPi * (phase + 0.66f)) * 150.0f * w * depthScale + p->RDel * unit, limit);
}

// Steps 5 and 6: the feedback filters' factors, worked out again only when
// LP, HP or the sample rate moved since the last call.
void feedbackFilters(const Dorvik_DelayParams* p, const AM_ProcessContext* context,
                     Dorvik_DelayState* s, DelayCall& call)
{
    Dorvik_DelayFilters& f = s->filters;
    const uint32_t key[4] = {std::bit_cast<uint32_t>(p->LP), std::bit_cast<uint32_t>(p->HP),
                             std::bit_cast<uint32_t>(context->sampleRate),
                             std::bit_cast<uint32_t>(context->sampleRateInverse)};
    if (!f.known || std::memcmp(key, f.key, sizeof key) != 0)
    {
        f.lowPass = Dorvik_Delay::lowPassCoefficient(p->LP, context->sampleRateInverse);
        Dorvik_Delay::highPassCoefficients(p->HP, context->sampleRate, &f.highPassInput,
                                           &f.highPassFeedback);
        std::memcpy(f.key, key, sizeof key);
        f.known = 1;
    }
    call.a = f.lowPass;
    call.hpA = f.highPassInput;
    call.hpB = f.highPassFeedback;
}

// Step 9 for one frame from silence at rest, each value as the loop works
// it out: all +0 when silence stays silence.
bool silenceStaysAtRest(const DelayCall& call)
{
    const float zero = 0.0f;
    const float tap = zero + (zero - zero) * 0.5f;
    const float c2 = tap * call.center;
    const float left = zero * call.dry + tap * call.side + c2;
    const float v = (zero + zero) * kHalfSqrt2 + tap * call.feedback;
    const float lowPassed = v + call.a * (zero - v);
    const float z = call.hpA * (lowPassed - zero) + call.hpB * zero;
    return AM_isPositiveZero(left) && AM_isPositiveZero(lowPassed) && AM_isPositiveZero(z);
}

// Whether the call's input is silence and the whole delay at rest, so that
// every value the call would compute is +0.
bool atRestInSilence(const Dorvik_DelayState* s, const float* inLeft, const DelayCall& call)
{
    const Dorvik_DelayRing* line = s->ring;
    if (!line || !line->samples || s->silentWrites < line->length() ||
        !AM_isPositiveZero(s->lowPassState) || !AM_isPositiveZero(s->highPassInput) ||
        !AM_isPositiveZero(s->highPassOutput))
        return false;
    const auto samples = static_cast<size_t>(call.samples);
    return allPositiveZero(inLeft, samples) &&
           allPositiveZero(inLeft + kWorkChannelSamples, samples) &&
           allPositiveZero(&s->upsampler.lanes[0][0], sizeof s->upsampler / sizeof(float)) &&
           allPositiveZero(&s->decimator.lanes[0][0], sizeof s->decimator / sizeof(float)) &&
           silenceStaysAtRest(call);
}

// The taps' times after each frame's step, as runLine steps them: one row
// per tap (left, center, right), one value per frame.
struct TapTimes
{
    alignas(16) float rows[3][Dorvik_DelayState::kMaxFrames];
};

// The taps' glide, one frame at a time, as every form of step 9 steps them:
// one add per tap and frame, in frame order. Held in locals (the caller's
// stores go through float pointers that could alias the call's steps).
struct TapStepper
{
    float t0;
    float t1;
    float t2;
    float step0;
    float step1;
    float step2;

    TapStepper(const Dorvik_DelayState* s, const DelayCall& call)
        : t0(s->tapTimes[0]), t1(s->tapTimes[1]), t2(s->tapTimes[2]), step0(call.step[0]),
          step1(call.step[1]), step2(call.step[2])
    {
    }
    void step()
    {
        t0 += step0;
        t1 += step1;
        t2 += step2;
    }
    void stepInto(TapTimes& times, int32_t frame)
    {
        step();
        times.rows[0][frame] = t0;
        times.rows[1][frame] = t1;
        times.rows[2][frame] = t2;
    }
};

void glideTaps(Dorvik_DelayState* s, const DelayCall& call)
{
    // The adds' chain (three cycles an add) is the dearest part of a call
    // at rest; from 64 frames on, closed forms serve where all three taps
    // allow them (shorter calls take about as long in them as in the chain).
    constexpr int32_t kClosedFromFrames = 64;
    float times[3] = {s->tapTimes[0], s->tapTimes[1], s->tapTimes[2]};
    bool closed = call.frames >= kClosedFromFrames;
    for (int32_t k = 0; k < 3 && closed; ++k)
        closed = Dorvik_Delay::addRepeatedly(times[k], call.step[k], call.frames);
    if (closed)
    {
        std::memcpy(s->tapTimes, times, sizeof times);
        return;
    }
    TapStepper taps(s, call);
#pragma GCC unroll 4
    for (int32_t frame = 0; frame < call.frames; ++frame)
        taps.step();
    s->tapTimes[0] = taps.t0;
    s->tapTimes[1] = taps.t1;
    s->tapTimes[2] = taps.t2;
}

// Step 9 without a line (before the first reset): the dry signal alone; the
// taps glide all the same.
void runDryOnly(Dorvik_DelayState* s, const DelayCall& call)
{
    glideTaps(s, call);
    for (int32_t i = 0; i < 2 * call.frames; ++i)
        s->work[i] *= call.dry;
}

// The count of +0 values at the line's newest end after a call of `frames`
// frames that wrote nothing but +0.
uint32_t allSilentAfter(const Dorvik_DelayState* s, int32_t frames)
{
    return std::min(s->silentWrites + static_cast<uint32_t>(frames), s->ring->length());
}

// The line after a call of `frames` frames: `silent` +0 values at its newest
// end, the write position at `position`, and clear while it holds +0 alone
// (every value of the call was +0 exactly when the count grew by all of
// them, or reached the line's length).
void finishLineWrites(Dorvik_DelayState* s, uint32_t silent, int32_t frames, uint32_t position)
{
    Dorvik_DelayRing* line = s->ring;
    const uint32_t allSilent = allSilentAfter(s, frames);
    s->silentWrites = silent;
    line->writePosition = position;
    line->clear = silent == line->length() || (line->clear && silent == allSilent);
}

// Step 9: taps, output mix, filtered feedback into the line. The call's
// values live in locals: the loop's stores go through float pointers, which
// could otherwise alias them and force a reload after every store.
void runLine(Dorvik_DelayState* s, const DelayCall& call)
{
    Dorvik_DelayRing* line = s->ring;
    if (!line || !line->samples)
    {
        runDryOnly(s, call);
        return;
    }
    float* const ringSamples = line->samples;
    const uint32_t mask = line->mask;
    const uint32_t length = mask + 1;
    const float dry = call.dry;
    const float side = call.side;
    const float center = call.center;
    const float feedback = call.feedback;
    const float a = call.a;
    const float hpA = call.hpA;
    const float hpB = call.hpB;
    // The glide's rounding can leave a tap a little past a target at the
    // line's end; read further back, the tap would wrap to the newest values
    // and sound the input at once.
    const auto longest = static_cast<float>(mask);
    float* pair = s->work;
    uint32_t position = line->writePosition;
    uint32_t silent = s->silentWrites;
    TapStepper taps(s, call);
    float y = s->lowPassState;
    float yIn = s->highPassInput;
    float z = s->highPassOutput;
    for (int32_t frame = 0; frame < call.frames; ++frame, pair += 2)
    {
        const float xL = pair[0];
        const float xR = pair[1];
        taps.step();
        const uint32_t newest = position - 1;
        const float tapC = readTap(ringSamples, newest, mask, std::min(taps.t1, longest));
        const float c2 = tapC * center;
        pair[0] =
            xL * dry + readTap(ringSamples, newest, mask, std::min(taps.t0, longest)) * side + c2;
        pair[1] =
            xR * dry + readTap(ringSamples, newest, mask, std::min(taps.t2, longest)) * side + c2;
        const float v = (xL + xR) * kHalfSqrt2 + tapC * feedback;
        const float lowPassed = v + a * (y - v);
        z = hpA * (lowPassed - yIn) + hpB * z;
        yIn = lowPassed;
        y = lowPassed;
        ringSamples[position & mask] = z;
        position = (position + 1) & mask;
        silent = AM_isPositiveZero(z) ? (silent < length ? silent + 1 : silent) : 0;
    }
    s->tapTimes[0] = taps.t0;
    s->tapTimes[1] = taps.t1;
    s->tapTimes[2] = taps.t2;
    s->lowPassState = y;
    s->highPassInput = yIn;
    s->highPassOutput = z;
    finishLineWrites(s, silent, call.frames, position);
}

// Whether no tap read of the call can reach a value the call writes: frame f
// reads i and i + 1 samples behind the newest (i the whole part of its tap
// time) and the call has written f values by then, so every i must lie in
// frames - 1 .. length - 2 of a line of `length` floats. One step per call
// moves a tap one way, and adding a value of one sign never moves a float
// the other way, so a row's first and last times bound it.
bool readsPrecedeWrites(const TapTimes& times, int32_t frames, uint32_t length)
{
    const auto lowest = static_cast<float>(frames - 1);
    const auto beyond = static_cast<float>(length - 1);
    for (const float* row : times.rows)
    {
        const float lo = std::min(row[0], row[frames - 1]);
        const float hi = std::max(row[0], row[frames - 1]);
        if (!(lo >= lowest && hi < beyond))
            return false;
    }
    return true;
}

// One tap's values over frames from .. to - 1 of the call, frame by frame,
// read from the line as it stood before the call.
void readTapFrames(const float* ring, uint32_t mask, uint32_t position, const float* row,
                   int32_t from, int32_t to, float* taps)
{
    for (int32_t frame = from; frame < to; ++frame)
        taps[frame] = readTap(ring, position + static_cast<uint32_t>(frame) - 1, mask, row[frame]);
}

// One tap's values over frames from .. to - 1 of the call, all with the
// whole part `whole`, read from the line as it stood before the call. Unless
// the ring wraps inside them, they are two runs of neighbouring line values.
void readTapRun(const float* ring, uint32_t mask, uint32_t position, const float* row, int32_t from,
                int32_t to, uint32_t whole, float* taps)
{
    const uint32_t start = (position + static_cast<uint32_t>(from) - 1 - whole) & mask;
    if (start >= 1 && start + static_cast<uint32_t>(to - from) <= mask + 1)
    {
        const float* a = ring + start - from;
        const float* b = a - 1;
        const float base = static_cast<float>(whole);
        for (int32_t frame = from; frame < to; ++frame)
            taps[frame] = a[frame] + (b[frame] - a[frame]) * (row[frame] - base);
        return;
    }
    readTapFrames(ring, mask, position, row, from, to, taps);
}

// One tap's values over the call, in runs of frames that share the whole
// part of their tap time. A row's times are monotonic (see
// readsPrecedeWrites), so each run ends where a binary search finds the
// whole part change; a tap gliding over more than a few samples in one call
// (a new tap time) is read frame by frame.
void readTapRow(const float* ring, uint32_t mask, uint32_t position, const float* row,
                int32_t frames, float* taps)
{
    constexpr uint32_t kMostRuns = 4;
    const auto first = static_cast<uint32_t>(row[0]);
    const auto last = static_cast<uint32_t>(row[frames - 1]);
    if ((first > last ? first - last : last - first) >= kMostRuns)
    {
        readTapFrames(ring, mask, position, row, 0, frames, taps);
        return;
    }
    int32_t from = 0;
    while (from < frames)
    {
        const auto whole = static_cast<uint32_t>(row[from]);
        int32_t low = from + 1;
        int32_t high = frames;
        while (low < high)
        {
            const int32_t middle = low + (high - low) / 2;
            if (static_cast<uint32_t>(row[middle]) == whole)
                low = middle + 1;
            else
                high = middle;
        }
        readTapRun(ring, mask, position, row, from, low, whole, taps);
        from = low;
    }
}

// The host-rate pairs of a call: its input (read) or its output (written).
struct StereoPointers
{
    float* left;
    float* right;
};

// Steps 1 and 2 with the taps' glide of step 9 in one loop: the upsampler's
// chain and the taps' add chains are independent and latency-bound, so they
// run side by side. Gives what upsampleStereo and runLine give.
void upsampleStepping(Dorvik_DelayState* s, const DelayCall& call, const float* inLeft,
                      const float* inRight, TapTimes& times)
{
    AM_PolyphaseUpsampler upsampler(s->upsampler);
    TapStepper taps(s, call);
    float* const frames = s->work;
    for (int32_t i = 0; i < call.samples; ++i)
    {
        _mm_storeu_ps(frames + 4 * static_cast<ptrdiff_t>(i),
                      upsampler.step(inLeft[i], inRight[i]));
        taps.stepInto(times, 2 * i);
        taps.stepInto(times, 2 * i + 1);
    }
    upsampler.store(s->upsampler);
}

// The first passes of runLineInPasses: the taps row by row from the line as
// it stood before the call, then the output mix into the work frames and the
// feedback filters' input per frame.
void mixTaps(const Dorvik_DelayState* s, const DelayCall& call, const TapTimes& times, float* pairs,
             float* into)
{
    const Dorvik_DelayRing* line = s->ring;
    const int32_t frames = call.frames;
    alignas(16) float taps[3][Dorvik_DelayState::kMaxFrames];
    for (int32_t k = 0; k < 3; ++k)
        readTapRow(line->samples, line->mask, line->writePosition, times.rows[k], frames, taps[k]);
    const float dry = call.dry;
    const float side = call.side;
    const float center = call.center;
    const float feedback = call.feedback;
    for (int32_t frame = 0; frame < frames; ++frame)
    {
        float* pair = pairs + 2 * static_cast<ptrdiff_t>(frame);
        const float xL = pair[0];
        const float xR = pair[1];
        const float c2 = taps[1][frame] * center;
        pair[0] = xL * dry + taps[0][frame] * side + c2;
        pair[1] = xR * dry + taps[2][frame] * side + c2;
        into[frame] = (xL + xR) * kHalfSqrt2 + taps[1][frame] * feedback;
    }
}

// runLine in passes, for a call whose reads precede its writes (see
// readsPrecedeWrites), with step 10 in its last loop: the taps and the mix
// (mixTaps), then the feedback filters, the one serial part of the line,
// and beside them the decimator, whose chain is just as serial and needs
// only the mix; then the line writes. Every value is the one runLine and
// decimate2x compute.
void runLineInPasses(Dorvik_DelayState* s, const DelayCall& call, const TapTimes& times,
                     StereoPointers out)
{
    const int32_t frames = call.frames;
    float* const pairs = s->work;
    alignas(16) float into[Dorvik_DelayState::kMaxFrames];
    mixTaps(s, call, times, pairs, into);

    const float a = call.a;
    const float hpA = call.hpA;
    const float hpB = call.hpB;
    float y = s->lowPassState;
    float yIn = s->highPassInput;
    float z = s->highPassOutput;
    AM_PolyphaseDecimatorStage decimator(s->decimator);
    const __m128 half = _mm_set1_ps(0.5f);
    // The filters' outputs replace their inputs, then go into the line.
    for (int32_t i = 0; i < call.samples; ++i)
    {
#pragma GCC unroll 2
        for (int32_t frame = 2 * i; frame < 2 * i + 2; ++frame)
        {
            const float v = into[frame];
            const float lowPassed = v + a * (y - v);
            z = hpA * (lowPassed - yIn) + hpB * z;
            yIn = lowPassed;
            y = lowPassed;
            into[frame] = z;
        }
        const __m128 result =
            _mm_mul_ps(half, decimator.step(_mm_loadu_ps(pairs + 4 * static_cast<ptrdiff_t>(i))));
        out.left[i] = _mm_cvtss_f32(result);
        out.right[i] = _mm_cvtss_f32(_mm_shuffle_ps(result, result, _MM_SHUFFLE(1, 1, 1, 1)));
    }
    decimator.store(s->decimator);

    Dorvik_DelayRing* line = s->ring;
    float* const ringSamples = line->samples;
    const uint32_t mask = line->mask;
    const uint32_t position = line->writePosition;
    const auto count = static_cast<uint32_t>(frames);
    const uint32_t before = std::min(count, mask + 1 - position);
    std::memcpy(ringSamples + position, into, sizeof(float) * before);
    std::memcpy(ringSamples, into + before, sizeof(float) * (count - before));
    // One past the last frame that wrote anything but +0 (0: none did).
    int32_t loudEnd = frames;
    while (loudEnd > 0 && AM_isPositiveZero(into[loudEnd - 1]))
        --loudEnd;
    s->lowPassState = y;
    s->highPassInput = yIn;
    s->highPassOutput = z;
    for (int32_t k = 0; k < 3; ++k)
        s->tapTimes[k] = times.rows[k][frames - 1];
    const uint32_t silent =
        loudEnd == 0 ? allSilentAfter(s, frames) : static_cast<uint32_t>(frames - loudEnd);
    finishLineWrites(s, silent, frames, (position + static_cast<uint32_t>(frames)) & mask);
}

// Asks the cache for the line values the call's taps will read: the taps
// lie far back in a line of a megabyte, where the other work of a host
// period has moved them out of the near caches, and the upsampler's loop
// runs before the first read. A tap moving further in one call than a few
// chunks (a jump, read frame by frame) gets the values around its first
// and last time only. Inlined where it is called: a function that only
// prefetches counts as free of side effects, and a call to it would be
// dropped.
[[gnu::always_inline]] inline void prefetchTaps(const Dorvik_DelayState* s, const DelayCall& call)
{
    constexpr uint32_t kLineFloats = 16;
    const Dorvik_DelayRing* line = s->ring;
    const auto frames = static_cast<uint32_t>(call.frames);
    for (int32_t k = 0; k < 3; ++k)
    {
        const float from = s->tapTimes[k];
        const float to = call.targets[k];
        const float lo = std::min(from, to);
        const float hi = std::max(from, to);
        if (!(lo >= 0.0f && hi <= static_cast<float>(line->mask)))
            continue;
        const auto farthest = static_cast<uint32_t>(hi) + 1;
        const auto nearest = static_cast<uint32_t>(lo);
        const uint32_t span = farthest - nearest + frames;
        const uint32_t start = line->writePosition - 1 - farthest;
        const uint32_t count = std::min(span, 2 * frames);
        for (uint32_t j = 0; j < count + kLineFloats; j += kLineFloats)
            _mm_prefetch(reinterpret_cast<const char*>(line->samples + ((start + j) & line->mask)),
                         _MM_HINT_T0);
        if (span > count)
            for (uint32_t j = span - frames; j < span + kLineFloats; j += kLineFloats)
                _mm_prefetch(
                    reinterpret_cast<const char*>(line->samples + ((start + j) & line->mask)),
                    _MM_HINT_T0);
    }
}

// Steps 1, 2, 9 and 10 the quickest way that gives the values of
// upsampleStereo, runLine and decimate2x in turn (which `passes` false
// takes).
void runDoubledRate(Dorvik_DelayState* s, const DelayCall& call, StereoPointers in,
                    StereoPointers out, bool passes)
{
    const Dorvik_DelayRing* line = s->ring;
    if (passes && line && line->samples)
    {
        prefetchTaps(s, call);
        TapTimes times;
        upsampleStepping(s, call, in.left, in.right, times);
        if (readsPrecedeWrites(times, call.frames, line->length()))
        {
            runLineInPasses(s, call, times, out);
            return;
        }
    }
    else
    {
        AM_Polyphase::upsampleStereo(s->work, in.left, in.right, call.samples, &s->upsampler);
    }
    runLine(s, call);
    AM_Polyphase::decimate2x(out.left, out.right, s->work, call.samples, &s->decimator);
}

// Whether a value that is not finite (an infinity or a NaN) lies in the
// state a call hands on: the resampling filters' and the feedback path's.
// The line holds no other: its values come from the feedback path.
bool holdsNotFinite(const Dorvik_DelayState* s)
{
    const auto notFinite = [](float x) { return !std::isfinite(x); };
    const float* up = &s->upsampler.lanes[0][0];
    const float* down = &s->decimator.lanes[0][0];
    return notFinite(s->lowPassState) || notFinite(s->highPassInput) ||
           notFinite(s->highPassOutput) ||
           std::any_of(up, up + sizeof s->upsampler / sizeof(float), notFinite) ||
           std::any_of(down, down + sizeof s->decimator / sizeof(float), notFinite);
}

// Step 9 from silence at rest: the line, the filters and the output stay
// +0 (writing +0 into a line of +0 changes nothing); the taps glide and the
// write position moves as in runLine.
void passSilence(Dorvik_DelayState* s, const DelayCall& call, float* outLeft)
{
    glideTaps(s, call);
    Dorvik_DelayRing* line = s->ring;
    line->writePosition = (line->writePosition + static_cast<uint32_t>(call.frames)) & line->mask;
    const auto bytes = sizeof(float) * static_cast<size_t>(call.samples);
    std::memset(outLeft, 0, bytes);
    std::memset(outLeft + kWorkChannelSamples, 0, bytes);
}

} // namespace

void Dorvik_Delay::process(uint32_t* chunkOffset, uint32_t* chunkLength, AM_RunRecord* record,
                           AM_ProcessContext* context)
{
    const auto* p = reinterpret_cast<const Dorvik_DelayParams*>(record->parameters);
    auto* s = reinterpret_cast<Dorvik_DelayState*>(record->state);
    if (!p || !s || !context || !context->workBuffer)
        return;
    const uint32_t first = *chunkOffset < 4 ? *chunkOffset : 4;
    const uint32_t end = *chunkOffset + *chunkLength < 4 ? *chunkOffset + *chunkLength : 4;
    const uint32_t blocks = end - first;
    const int64_t channels = context->workChannelCount;
    if (blocks == 0 || record->inputChannel + 1 >= channels ||
        record->outputChannel + 1 >= channels)
        return;
    float* inLeft = context->workBuffer +
                    static_cast<ptrdiff_t>(kWorkChannelSamples) * record->inputChannel +
                    16 * static_cast<size_t>(first);
    float* outLeft = context->workBuffer +
                     static_cast<ptrdiff_t>(kWorkChannelSamples) * record->outputChannel +
                     16 * static_cast<size_t>(first);
    DelayCall call{};
    call.samples = static_cast<int32_t>(16 * blocks);
    call.frames = 2 * call.samples;
    tapTargets(p, context, s, call);

    // 5, 6: the feedback filters.
    feedbackFilters(p, context, s, call);

    // 7: a reset starts from silence with the taps on their targets. At a
    // play start the resampler states hold the dry signal still passing:
    // clearing them would step it. An upsampler holding only zeros passes
    // none, and the decimator then holds nothing but the echoes, which go
    // too: a play start while echoes ring gives the samples of one in
    // silence.
    const bool reset = s->resetFlag != 0;
    if (reset)
    {
        if (s->resetFlag == kResetAll || holdsOnlyZeros(s->upsampler))
        {
            std::memset(&s->upsampler, 0, sizeof s->upsampler);
            std::memset(&s->decimator, 0, sizeof s->decimator);
        }
        s->resetFlag = 0;
        Dorvik_DelayRing* line = s->ring;
        if (line && line->samples && !line->clear)
        {
            std::memset(line->samples, 0, lineBytes(line->length()));
            line->clear = true;
        }
        s->silentWrites = line ? line->length() : Dorvik_DelayRing::kSamples;
        s->lowPassState = 0.0f;
        s->highPassInput = 0.0f;
        s->highPassOutput = 0.0f;
        for (int32_t k = 0; k < 3; ++k)
            s->tapTimes[k] = call.targets[k];
    }
    // The glide from wherever the taps stood would leave its rounding in
    // the tap times for good.
    if (call.playStarts)
        for (int32_t k = 0; k < 3; ++k)
            s->tapTimes[k] = call.targets[k];

    // 8: the taps glide to their targets over the call.
    for (int32_t k = 0; k < 3; ++k)
        call.step[k] = (call.targets[k] - s->tapTimes[k]) / static_cast<float>(call.frames);
    call.dry = p->Dry * 0.01f;
    call.side = p->SVol * 0.01f;
    call.center = kHalfSqrt2 * p->CVol * 0.01f;
    call.feedback = p->FeedB * 0.01f;
    if (s_restShortcut.load(std::memory_order_relaxed) && atRestInSilence(s, inLeft, call))
    {
        passSilence(s, call, outLeft);
        return;
    }

    // 1, 2: the input at the doubled rate; 9; 10: back to the host rate.
    runDoubledRate(s, call, {inLeft, inLeft + kWorkChannelSamples},
                   {outLeft, outLeft + kWorkChannelSamples},
                   s_linePasses.load(std::memory_order_relaxed));
    // A sample that is not finite, or a sum too large for a float, would
    // stay in the filters and the line for good, and the engine silences
    // such values: the next call starts again from silence instead.
    if (holdsNotFinite(s))
        s->resetFlag = Dorvik_Delay::kResetAll;
}
