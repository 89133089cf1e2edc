// The modulation mapper ("MMap1: MMap1"): a per-voice modulation source
// driven by a table of 2 to 128 steps (-1 .. 1). Per voice it picks a step by
// the played key, by the value of an input source (stepped or interpolated)
// or by a note counter shared by the voices, and writes it, smoothed, into
// its lane. It also keeps the tap maps: a 2048-point staircase of the steps
// and nine band-limited copies, which the oscillator voice reads directly.
//
// The tap maps are rebuilt off the audio thread: where the steps or the step
// count change (the editor, a preset, the host's thread), into a buffer of
// three that neither the audio thread nor the last build holds, and handed
// over with one atomic word; the audio thread takes a new build at the start
// of the next chunk whose step count and steps it was made for (so a preset
// whose step count waits in the parameter queue gets its maps with that
// count), and the old buffer simply becomes free again. A change that reaches
// the mapper on the audio thread (a set applied there) only asks for a build,
// which the instance's timer serves (serveBuildRequests).
//
// Thread: construction, allocateTapMaps, setup and the tables on the engaging
// thread; setParameter, updateTapMaps and the module action where the
// parameter manager, the editor and the timer call them; the gate hook and
// the process function on the audio thread, which never allocates, builds or
// waits: the mutex that guards the note counter and the builds is only tried
// there.
#pragma once

#include "AudioModulesFrame/foundation/AM_STD_Mutex.h"
#include "AudioModulesFrame/framework/AM_AudioObject.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

class AM_FFT;
struct AM_ProcessContext;

// The parameter block: what the process function reads.
struct AM_ModMapperParams
{
    static constexpr int32_t kSteps = 128;

    int32_t Mode;
    int32_t NumIndex;
    int32_t MSrc; // a modulation bus lane
    float Steps[kSteps];
    int32_t OutputLane;
    // The context's usage word of the output lane and the lane's bit in it.
    const float* usageWord;
    uint32_t usageMask;
    // The live tap maps, once reset has pointed the block at them.
    const float* tapMaps;
};

// The state of one voice.
struct AM_ModMapperVoiceState
{
    int32_t key;  // note number of the last gate-on
    int32_t step; // the counter value taken at the last gate-on
    float smootherVelocity;
    float smootherPosition;
    uint32_t retrigger;
    uint8_t smootherReset;
};

class AM_ModMapper : public AM_AudioObject
{
public:
    static constexpr int32_t kParameterCount = 5;
    static constexpr uint32_t kObjectKind = 0x40020;
    static constexpr int32_t kSteps = AM_ModMapperParams::kSteps;
    static constexpr int32_t kNumValues = 18;
    // Tap-map layout: ten maps of 2048 points and 4 guard points that repeat
    // points 0 to 3; map 0 the staircase, maps 1 to 9 band-limited copies,
    // each with half the bandwidth of the one before.
    static constexpr int32_t kMapPoints = 2048;
    static constexpr int32_t kMapStride = kMapPoints + 4;
    static constexpr int32_t kMaps = 10;
    static constexpr int32_t kMapFloats = kMaps * kMapStride;
    // Buffers of maps: the audio thread's, one handed over, one being built.
    static constexpr int32_t kBuffers = 3;
    static constexpr int32_t kFFTOrder = 11;
    static constexpr uint32_t kSourceFlags = AM_ModSourceFlag::category(10) |
                                             AM_ModSourceFlag::kInContextMask |
                                             AM_ModSourceFlag::kMaskable;
    // The step value no clamped step can have: randomizeSteps sets the
    // comparison copies to it so that the next step update counts as a
    // change.
    static constexpr float kUnsetStep = 2.0f;

    enum Parameter : int32_t
    {
        kMode = 0,
        kMSrc = 1,
        kStps = 2,
        kRun = 3,
        kNum = 4,
    };

    enum Mode : int32_t
    {
        kKey = 0,
        kMapSmooth = 1,
        kMapQuantise = 2,
        kIncrement = 3,
    };

    // 5 parameters, no audio channel, one source and one bus lane, kind bits
    // 0x40020; output smoothing on. The builder makes it always active and
    // then calls allocateTapMaps.
    AM_ModMapper(AM_AudioOwner* owner, const char* name);
    // Frees both tap-map buffers.
    ~AM_ModMapper() override;

    // Allocates and zeroes the three buffers of tap maps and the spectrum
    // buffer of the builds, and takes the owner's FFT (an owner that has
    // none gets one of the mapper's own).
    // Thread: the engaging thread; once, after the module joined its circuit.
    void allocateTapMaps();
    // Fills the 128 steps of the block with random values (2u - 1 from the
    // mapper's generator, in order) and sets the comparison copies to 2.0.
    // Thread: the engaging thread or the editor's.
    void randomizeSteps();
    using Steps = std::array<float, kSteps>;
    // The steps a preset without a steps block returns to: those the
    // process-wide generator gives its first draws from its load state (the
    // steps the first set-up of a process draws, which the product's
    // initial preset holds), alike in every instance. Thread: any.
    static const Steps& defaultSteps();
    // The module action: kind 2 randomises the steps and answers true; every
    // other kind answers false. Thread: the editor's.
    bool moduleAction(int32_t kind);

    int32_t getStateSize() override;
    int32_t getParameterBlockSize() override;
    // A copy of the row (null outside 0 .. 4).
    ParamInfo* getParameterInfo(int32_t localIndex) override;
    // "Mode" (4 names) and "Num" (18 names); 0 for the other rows.
    int32_t getValueNames(int32_t localIndex, const AM_String32** names) override;
    // Mode, MSrc, the steps and Num in the block, "Run" in the object; null
    // outside the table and, for block fields, while no block is assigned.
    void* getParameterPointer(int32_t localIndex) override;
    // "Stps": clamps every step to -1 .. 1 in place and counts a change when
    // any differs from its copy (bit for bit, as the maps are keyed); "Num":
    // counts a change when the index differs from the last one. Thread:
    // wherever the parameter manager applies a set.
    void setParameter(int32_t localIndex, float value, float sampleRate) override;
    // "Stps": defaultSteps (512 bytes); null for the other rows.
    const void* getParameterComplexDefault(int32_t localIndex, uint32_t* bytes) override;
    AM_ProcessFunction getProcessFunction(AM_ProcessContext* context) override;
    // Points the block at the live tap maps, sets the shared note counter to
    // N - 1 (so the next note-on yields step 0, also when N changes before
    // it) and every voice's retrigger flag; then builds the maps (off the
    // audio thread) or asks for them (on it) when no buffer holds them.
    void reset() override;
    // The base entry ("MMap1") with kSourceFlags (a maskable source of
    // category 10, counted in the context masks) and the count 1.
    void getModSourceName(int32_t n, AM_ModSourceInfo* entry) override;
    // The output lane and its usage bit, then random steps.
    void setup(AM_ProcessContext* context) override;
    // Thread: audio. The gate-event chain (the words of AM_GateEvent).
    void receiveGateEvent(uint64_t voice, uint64_t kind, uint64_t velocity, uint64_t pitch,
                          uint64_t context) override;

    // Thread: audio. A gate-on (kind 1) of a voice takes the key, restarts
    // the voice's smoother and takes the next value of the shared note
    // counter (0 at the first note of a transport run and at the first after
    // a reset); other kinds change nothing. A voice outside 0 .. voices - 1
    // is ignored.
    void onGateEvent(int32_t voice, int32_t kind, float velocity, float note,
                     AM_ProcessContext* context);
    // Thread: any but audio (on the audio thread it only asks for a build).
    // Builds the tap maps for the step count and steps they are wanted for
    // (the step count a set waiting in the parameter queue brings, else the
    // block's), unless a buffer already holds them, and hands them to the
    // audio thread: the staircase into a free buffer, the band-limited
    // copies, the guard points. Nothing while the block does not hold the
    // maps' address (before reset). Builds wait for one another.
    void updateTapMaps();
    // Thread: the instance's timer (not audio). Serves a build the audio
    // thread asked for.
    void serveBuildRequests();
    // Thread: the setting side. New steps wait for the audio thread: builds
    // the maps for them now, so that the chunk that applies them finds them.
    void onDataBlockQueued(int32_t localIndex, const void* block) override;
    // Maps 1 to 9 of a buffer of maps from its map 0: its spectrum (forward
    // FFT of 2048 points) with bins K + 1 .. 1023 and the mean removed
    // (K = 2^(10 - k)), inverse FFT, scaled to map 0's peak unless the peak
    // is 0; guard points set. Thread: a builder (inside updateTapMaps) or a
    // benchmark, one at a time per FFT.
    void buildBandLimitedMaps(float* maps);

    // The module's process function (getProcessFunction gives a forwarder
    // to it). Thread: audio. Writes 4 x blocks control values into the
    // output lane from tick 4 x first.
    // A build asked for or handed over, live maps older than the last
    // change, or a step count its process has not seen yet.
    bool hasWorkWithOtherThreads() const override;
    void process(uint32_t* chunkOffset, uint32_t* chunkLength, AM_RunRecord* record,
                 AM_ProcessContext* context) override;
    // The step count of a "Num" index (clamped to 0 .. 17).
    static int32_t stepCount(int32_t numIndex);

    // The lanes whose values the process treats as bipolar (-1 .. 1), as two
    // words: lanes 0 .. 22 are bit lane of the first, lanes from 23 on bit
    // lane - 23 of the second. Null (the default): the process context's
    // words, those of the sources the parameter manager lists as bipolar.
    // The words must outlive the mapper. Thread: the engaging thread.
    void setBipolarLanes(const uint32_t* words) { bipolarLanes = words; }

    AM_ModMapperParams* getMapperParams() const;
    AM_ModMapperVoiceState* getVoiceState(int32_t voice) const;
    // The tap maps the audio thread reads (kMapFloats floats), or null
    // before allocateTapMaps, and the address of that pointer, which the
    // oscillator voice follows. Thread: audio (other threads see a pointer
    // that may be changing).
    const float* getTapMaps() const { return liveMaps; }
    const float* const* getTapMapsAddress() const { return &liveMaps; }
    // The buffers of maps, 0 .. kBuffers - 1 (benchmarks and tests).
    float* getTapMapBuffer(int32_t index) const;
    // The lock of the note counter and the builds. Thread: a builder waits
    // for it; the audio thread only tries it.
    AM_STD::Mutex& getMutex() { return mutex; }
    // Whether the audio thread asked for a build not served yet.
    bool isBuildWanted() const { return buildWanted.load(std::memory_order_acquire); }

    uint32_t getChangeCounter() const { return changeCounter.load(std::memory_order_acquire); }
    // The change counter when the live maps were built.
    uint32_t getBuiltCounter() const { return builtCounter; }
    int32_t getNoteCounter() const { return static_cast<int32_t>(noteCounter); }
    int32_t getMeterOwner() const { return meterOwner; }
    float getRunMeter() const { return runMeter; }
    float getSmoothingCoefficient() const { return smoothingCoefficient; }
    bool isOutputSmoothed() const { return outputSmoothing; }

private:
    // What a buffer of maps was built from: the step count and the digest
    // of the steps (stepsDigest), so that maps built from steps that still
    // wait in the parameter queue fit once the audio thread applies them.
    struct MapKey
    {
        int32_t steps = 0;
        uint32_t version = 0;
        uint32_t change = 0; // the change counter at the build
        bool built = false;
        bool matches(int32_t n, uint32_t v) const { return built && steps == n && version == v; }
    };
    static constexpr uint32_t kNoBuffer = 3;
    static uint32_t liveOf(uint32_t word) { return word & 3u; }
    static uint32_t pendingOf(uint32_t word) { return (word >> 2) & 3u; }

    // A step as the block keeps it: within -1 .. 1, NaN as 0.
    static float clampStep(float value);
    // A digest of the bit patterns of kSteps steps.
    static uint32_t stepsDigest(const float* steps);
    // The staircase of the steps into map 0 of a buffer.
    void buildStaircase(float* maps, int32_t steps, const float* values);
    // The "Num" index a build is for: a set of it waiting in the parameter
    // queue, else the block's.
    int32_t numIndexToBuild();
    // Builds now off the audio thread, asks for a build on it.
    void buildOrAsk();
    // Thread: audio, once per chunk (the running block counter tells).
    // Takes the handed-over build when it was made for the current step
    // count and steps; asks for one when no buffer holds them.
    void takeNewMaps(uint64_t chunk, int32_t steps);
    float drawBipolar();
    bool laneIsBipolar(const AM_ProcessContext* context, int32_t lane) const;
    // Whether the voice's call shows its step on the run meter: the voice
    // that showed it last, or any once that one has not for a while.
    bool claimMeter(int32_t voice, uint64_t block);
    // The output smoother's coefficient for the context's sample time.
    float smoothingFor(const AM_ProcessContext* context);

    float* buffers[kBuffers] = {};
    MapKey keys[kBuffers];
    // Live buffer in bits 0-1, handed-over buffer in bits 2-3 (3: none).
    std::atomic<uint32_t> handover{kNoBuffer << 2};
    const float* liveMaps = nullptr;
    // The digest of the block's steps, kept where the steps change.
    std::atomic<uint32_t> stepsVersion{0};
    // The newest steps sent to the parameter queue (clamped), which a build
    // prefers while they wait; guarded by mutex, the flag cleared on the
    // audio thread once steps reach the block.
    float queuedSteps[kSteps] = {};
    std::atomic<bool> stepsQueued{false};
    std::atomic<bool> buildWanted{false};
    uint64_t lastChunk = ~uint64_t{0};
    float* spectrum = nullptr; // map 0's spectrum during a build
    AM_FFT* fft = nullptr;
    std::unique_ptr<AM_FFT> ownFFT;
    AM_STD::Mutex mutex;
    float stepCopies[kSteps] = {};
    float runMeter = 0.0f;
    uint64_t meterTime = 0;
    uint32_t noteCounter = 0;
    // Set by reset, cleared by the next gate-on: no note since the reset.
    bool counterAtStart = false;
    uint64_t restartTime = 0;
    uint8_t transportWasPlaying = 0;
    // The context's count of play starts at the last gate event.
    uint32_t playStartsSeen = 0;
    int32_t meterOwner = 0;
    std::atomic<uint32_t> changeCounter{0};
    uint32_t builtCounter = 0;
    int32_t lastStepCount = 0;
    float smoothingCoefficient = 0.0f;
    double smoothingSampleTime = 0.0; // the seconds per sample it was made for
    int32_t lastNumIndex = 0;
    bool outputSmoothing = true;
    const uint32_t* bipolarLanes = nullptr;
    ParamInfo descriptor;
};
