// The tempo delay of the main loop ("Delay1: Delay"): three taps (left,
// center, right) on one mono delay line, timed in sixteenth notes of the host
// tempo, with a low- and high-pass filtered feedback path from the center tap
// and a slow "wow" modulation of the tap times. It works at twice the sample
// rate between the polyphase upsampler and decimator.
//
// Thread: construction, setup and the tables on the engaging thread; reset
// where the framework resets modules (also the audio thread; it never
// allocates); the process function on the audio thread, without allocating
// or locking.
#pragma once

#include "AudioModulesFrame/framework/AM_AudioObject.h"
#include "AudioModulesFrame/framework/AM_Polyphase.h"
#include "AudioModulesFrame/framework/AM_ProcessContext.h"

#include <atomic>
#include <cstdint>

// The parameter block: the eleven values in table order.
struct Dorvik_DelayParams
{
    float LDel; // sixteenth notes
    float CDel;
    float RDel;
    float SVol; // percent
    float CVol;
    float FeedB;
    float HP;
    float LP;
    float Dry;
    float Wow;
    float Difus; // stored with presets, no effect on the sound
};

// The delay line: a ring of mask + 1 floats in the module's shared memory;
// the newest sample lies at writePosition - 1. Up to 48 kHz the ring holds
// kSamples floats; above, a power of two as many times that as it takes to
// hold as long a time (Dorvik_Delay::lineSamplesForRate).
struct Dorvik_DelayRing
{
    static constexpr uint32_t kSamples = 262144;
    static constexpr uint32_t kMask = kSamples - 1;

    // The number of floats of the ring.
    uint32_t length() const { return mask + 1; }

    float* samples;
    uint32_t writePosition;
    uint32_t mask;
    // Every sample of the line is +0: a reset then has nothing to clear
    // (clearing the whole line costs one dear block on the audio thread).
    bool clear;
};

// The feedback filters' factors and the bits of LP, HP, the sample rate and
// its inverse they were worked out for (known 0: none yet).
struct Dorvik_DelayFilters
{
    uint32_t key[4];
    uint32_t known;
    float lowPass;
    float highPassInput;
    float highPassFeedback;
};

// The state record (one: the main loop runs the delay once per chunk).
struct alignas(16) Dorvik_DelayState
{
    static constexpr int32_t kMaxFrames = 128; // one chunk at the doubled rate

    // Interleaved stereo frames at the doubled rate.
    alignas(16) float work[2 * kMaxFrames];
    AM_PolyphaseUpState upsampler;
    AM_PolyphaseStageState decimator;
    Dorvik_DelayRing* ring; // null until the first reset
    // 0, or the Dorvik_Delay::ResetKind the next call starts with.
    uint32_t resetFlag;
    float tapTimes[3]; // left, center, right, in doubled-rate samples
    float wowPhase;    // 0 .. 1
    float lowPassState;
    float highPassInput;
    float highPassOutput;
    // How many of the newest values written into the line are exactly +0
    // (counted up to the line's length: then the whole line is).
    uint32_t silentWrites;
    Dorvik_DelayFilters filters;
    // The context's count of the host's starts at the last call: the wow's
    // phase is set from the song position when it starts (a start that
    // came while the delay was switched off counts at its next call).
    uint32_t playStartsSeen;
};

class Dorvik_Delay : public AM_AudioObject
{
public:
    static constexpr int32_t kParameterCount = 11;
    static constexpr uint32_t kObjectKind = 0x1000010;
    // The longest tap time, in doubled-rate samples, of a line of kSamples
    // floats (a longer line at a higher rate takes its own mask).
    static constexpr float kMaxTapSamples = 262143.0f;
    // The rate up to which the line of kSamples floats serves.
    static constexpr double kLineRateHz = 48000.0;

    enum Parameter : int32_t
    {
        kLeftDelay = 0,
        kCenterDelay = 1,
        kRightDelay = 2,
        kSideVolume = 3,
        kCenterVolume = 4,
        kFeedback = 5,
        kHighPass = 6,
        kLowPass = 7,
        kDry = 8,
        kWow = 9,
        kDiffuse = 10,
    };

    // What the call after a reset starts from silence: everything (the
    // resampler states too), or, when the host starts its transport while
    // the signal flows, the echoes alone (the line and the feedback path),
    // so that the dry signal runs on through the resampling without a step
    // (with no dry signal in the upsampler, the call clears everything).
    enum ResetKind : uint32_t
    {
        kResetAll = 1,
        kResetEchoes = 2,
    };

    enum Tap : int32_t
    {
        kLeftTap = 0,
        kCenterTap = 1,
        kRightTap = 2,
    };

    // 11 parameters, two audio channels, no source or lane, kind bits
    // 0x1000010 (bypassable). Counts the live delays of the process.
    Dorvik_Delay(AM_AudioOwner* owner, const char* name);
    ~Dorvik_Delay() override;

    int32_t getStateSize() override;
    int32_t getParameterBlockSize() override;
    // Row i of the class's table (shared by all instances); null outside
    // 0 .. 10.
    ParamInfo* getParameterInfo(int32_t localIndex) override;
    // Float i of the block; null outside the table or before memory.
    void* getParameterPointer(int32_t localIndex) override;
    AM_ProcessFunction getProcessFunction(AM_ProcessContext* context) override;
    // Sets the reset flag (kResetEchoes when the owner resets for a play
    // start, unless a kResetAll is still pending; else kResetAll); the first
    // time, and whenever the owner's sample rate asks for another length of
    // line, also lays the ring over the shared memory and clears it. Off the
    // audio thread (a host setting its rate) the shared memory grows first
    // where the rate needs a longer line; on the audio thread it never
    // allocates and keeps the line it has. Without that memory (setup never
    // ran) the delay has no line and passes the dry signal only.
    void reset() override;
    // Takes the shared memory for the delay line at the context's rate.
    // Thread: engaging.
    void setup(AM_ProcessContext* context) override;

    // Thread: audio. 16 x blocks samples of the run record's stereo input
    // pair into its output pair (in place when they are the same). Silence
    // into a delay at rest (every value of the line and of the filters +0)
    // gives silence and leaves it at rest; that case moves only the taps,
    // the wow and the write position on, as the full computation would.
    // A call that leaves a value that is not finite in its filters (an
    // infinite or NaN input, a sum beyond a float's range) makes the next
    // call start again from silence, as after a reset.
    void process(uint32_t* chunkOffset, uint32_t* chunkLength, AM_RunRecord* record,
                 AM_ProcessContext* context) override;

    // A sixteenth note in doubled-rate samples: sampleRateHz x 60 / (2 x
    // tempoBpm). Infinite for a tempo that is not positive and finite (a
    // stopped or confused host), which puts the taps at their limit.
    static float sixteenthSamples(float sampleRateHz, double tempoBpm);
    // clamp(value, 1, limit); NaN (an unusable tempo) gives the limit.
    static float clampTap(float value, float limit = kMaxTapSamples);
    // The floats of the line at a sample rate: kSamples up to kLineRateHz,
    // above it kSamples times the smallest power of two that holds the same
    // time (two at 96 kHz, four at 192 kHz), so that the taps reach as far
    // in seconds as at 48 kHz.
    static uint32_t lineSamplesForRate(double sampleRateHz);
    // The low-pass pole a of the feedback path for LP (percent) and the
    // sample time in seconds: 0 is no filtering.
    static float lowPassCoefficient(float lowPassPercent, float sampleTime);
    // The one-pole high-pass of the feedback path at the doubled rate: the
    // corner in Hz (10 .. 8000) for HP (percent) and the factors A (input
    // difference) and B (previous output).
    static float highPassCornerHz(float highPassPercent);
    static void highPassCoefficients(float highPassPercent, float sampleRateHz, float* inputFactor,
                                     float* feedbackFactor);

    // Adds step to time `count` times, each add rounded as a float add is,
    // in one integer add on the bits where that gives the same bits: while a
    // positive time stays inside one power-of-two range (with a unit in the
    // last place to spare at either end), each add of a normal step that is
    // no tie in that unit moves it by the same whole number of units. True
    // when time holds the result; false (time unchanged) where an add could
    // round otherwise and the caller must add one at a time.
    static bool addRepeatedly(float& time, float step, int32_t count);

    // Test hook: false makes process compute silence at rest in full, to
    // compare the two. Thread: not while rendering.
    static void setRestShortcut(bool on);
    // Test hook: false makes process run the line in its single loop where it
    // would otherwise take it in passes, to compare the two. Thread: not
    // while rendering.
    static void setLinePasses(bool on);

    Dorvik_DelayParams* getDelayParams() const;
    Dorvik_DelayState* getDelayState() const;
    const Dorvik_DelayRing& getRing() const { return ring; }
    static int32_t liveCount();

private:
    static std::atomic<int32_t> s_liveCount;
    static std::atomic<bool> s_restShortcut;
    static std::atomic<bool> s_linePasses;

    Dorvik_DelayRing ring{nullptr, 0, Dorvik_DelayRing::kMask, false};
    bool ringCreated = false;
};
