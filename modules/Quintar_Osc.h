// The oscillator voice "PhsIV": the module that makes the sound of one voice
// inside the voice circuit. Its child modules (oscillators, multiples,
// filter, lag) and the sequencer keep their parameters in its parameter
// block; it answers their source lists, the sequencer's gate queries and the
// envelopes' "GateOn" questions.
//
// Thread: construction, setup and the parameter tables on the engaging
// thread; reset and setParameter where the framework and the parameter
// manager call them; the gate hook, setSequenceGate, textRequest and the
// process function on the audio thread, without allocating or locking.
#pragma once

#include "AudioModulesFrame/framework/AM_AudioObject.h"
#include "modules/Quintar_OscBatch.h"
#include "modules/Quintar_OscParams.h"

#include <atomic>
#include <cstdint>

// One row of a cutoff correction table: a note, the note it maps to, and a
// measured coefficient (0 where nothing was measured).
struct Quintar_CutoffRow
{
    float note;
    float mapped;
    float coefficient;
};

// What the voice process leaves of filter lane 0 for the pre-shape hook: the
// note oscillator lane 0 played last, the lane's cutoff of the last filter
// step (before FilterLink) and its last coefficient g. One for the process:
// instances that render on threads of their own write it at once, so its
// values are written and read one by one as relaxed atomics (put and take).
struct Quintar_OscFilterTrace
{
    float note = 0.0f;
    float cutoff = 0.0f;
    float coefficient = 0.0f;

    static void put(float& field, float value)
    {
        std::atomic_ref<float>(field).store(value, std::memory_order_relaxed);
    }
    static float take(float& field)
    {
        return std::atomic_ref<float>(field).load(std::memory_order_relaxed);
    }
};

class Quintar_Osc : public AM_AudioObject
{
public:
    static constexpr const char* kName = "PhsIV: QuintarXR";
    static constexpr int32_t kParameterCount = 37;
    static constexpr uint32_t kObjectKind = 0x4040010;
    static constexpr int32_t kSegments = 4;
    static constexpr int32_t kSteps = 16;
    static constexpr int32_t kSnapshots = 8;
    static constexpr int32_t kStepValueRoom = 256;
    static constexpr int32_t kTextBytes = 2048;
    static constexpr int32_t kPreShapeRows = 30;
    // Calibration needs a rate above this; below it reset skips it.
    static constexpr float kCalibrationRate = 36000.0f;

    // Local parameter indices.
    enum Parameter : int32_t
    {
        kKeySrc = 0,
        kVibratoSrc = 1,
        kVibrato = 2,
        kVelocitySrc = 3,
        kQuantiser1 = 4,
        kQuantiser1Src = 5,
        kOutSrc1 = 6,
        kOutSrc2 = 7,
        kCVSrc1 = 8,
        kCVSrc2 = 9,
        kFilterLink = 10,
        kFilterSat = 11,
        kQuality = 12,
        kInvSrc1 = 13,
        kInvSrc2 = 14,
        kRecSrc1 = 15,
        kRecSrc2 = 16,
        kFilterHP = 17,
        kFilterPreShape = 18,
        kTempFilterTune = 19,
        kSHSrc1 = 20,
        kSHTrg1 = 21,
        kWireSequence = 22,
        kMap1 = 23,
        kMap2 = 24,
        kMap3 = 25,
        kMap4 = 26,
        kModMap1Src = 27,
        kModMap2Src = 28,
        kRamp1Src = 29,
        kRamp2Src = 30,
        kOut1B = 31,
        kOut2B = 32,
        kRandomSrc = 33,
        kAlternateSrc = 34,
        kStackSrc = 35,
        kWireColorMap = 36,
    };

    // Fixed bus indices that set-up writes into the block.
    static constexpr int32_t kEnvelopeBus = 13;
    static constexpr int32_t kModWheelBus = 1;
    static constexpr int32_t kPitchWheelBus = 2;
    static constexpr int32_t kBreathBus = 3;
    static constexpr int32_t kXPressBus = 4;
    static constexpr int32_t kGateBus = 5;

    // Fills the shared pre-shape table with the identity (every instance
    // does, so a new instance undoes the edits of the hook).
    explicit Quintar_Osc(AM_AudioOwner* owner);
    ~Quintar_Osc() override;

    int32_t getStateSize() override;
    int32_t getParameterBlockSize() override;
    // The row of the table, or null outside 0 .. 36.
    ParamInfo* getParameterInfo(int32_t localIndex) override;
    int32_t getValueNames(int32_t localIndex, const AM_String32** names) override;
    // The field of the parameter block or of the object; null outside the
    // table and while the module has no parameter block.
    void* getParameterPointer(int32_t localIndex) override;
    // Only FilterPreShape acts: it edits the shared pre-shape table.
    void setParameter(int32_t localIndex, float value, float sampleRate) override;
    // processVoice, after calibrating for the rate (calibrateForRate) and
    // clearing the uncalibrated flag, when the context's rate is at least 1;
    // else processVoiceAnalytic, with the flag set.
    AM_ProcessFunction getProcessFunction(AM_ProcessContext* context) override;
    // Sets every voice's reset request, copies the tap-map pointers into the
    // block, draws new catch phases and recalibrates for rates above 36000
    // (message 16 with the parameter block when that built a new table).
    void reset() override;
    // "CV1" and "CV2", of source kind 3.
    void getModSourceName(int32_t n, AM_ModSourceInfo* entry) override;
    // 75: the selectable names of the voice's source list.
    int32_t getSourceCount() override;
    const AM_String32* getSourceNames() override;
    // Writes the fixed bus indices into the block and sets the reset request
    // of every voice.
    void setup(AM_ProcessContext* context) override;
    // Checks that every voice's state meets the alignment of the decimators.
    void voicesChanged() override;
    // The batch that computes the voices of a chunk together.
    AM_VoiceBatch* getVoiceBatch() override { return &batch; }
    // What the voice process's set-up keeps between calls. Thread: audio.
    Quintar_OscVoice::SetUpMemo& setUpMemo() { return memo; }
    // Thread: audio. "GateOn V:%d|M:%d": the latest value of the sequencer
    // segment of mask M (1, 2, 4, 8 give segments 0 to 3; 0 and 3 stand for
    // themselves) of voice V. False for other texts, for a voice outside
    // 0 .. voices - 1 and for any other mask.
    bool textRequest(const char* text, float* answer) override;
    // Thread: audio. The gate-event chain (the words of AM_GateEvent).
    void receiveGateEvent(uint64_t voice, uint64_t kind, uint64_t velocity, uint64_t pitch,
                          uint64_t context) override;

    // Thread: audio. Sends message 80 (on) or 81 (off) with the voice and a
    // pointer to the mask 1 << segment when the gate of that voice and
    // segment changes, and stores the new state. Returns whether a message
    // went out; false also for a voice or segment out of range.
    virtual bool setSequenceGate(bool on, int32_t voice, int32_t segment);
    // Builds the filter's cutoff table for the sample rate (at least 36000)
    // and the current Quality, interpolating the measured corrections of the
    // neighbouring rates (above 96000 those of 96000); true when a new table
    // was computed or the Quality has no table. False, with nothing changed,
    // without a parameter block ("myParams== NULL"), below 36000 ("inSampleRate < 36000.f ") and
    // when rate and Quality are those of the last calibration. Thread: audio or the thread that
    // engages (it logs through the audio-safe log).
    virtual bool calibrate(float inSampleRate);
    // calibrate for the rate the voice runs at. Below 36000 the measured
    // corrections of 36000 serve, but the coefficients are worked out for
    // the rate itself, so that the filter keeps its pitch at low rates; a
    // rate below 1 (or not a number) calibrates for 36000. Thread: as
    // calibrate.
    bool calibrateForRate(float sampleRate);

    // The cutoff table of 6-semitone Catmull-Rom segments of the filter
    // coefficient g from rows of (note, mapped note, coefficient): the rows
    // end at the first row after row 0 whose note is 0 (30 at most); the
    // offset of the mapped note continues linearly beyond the rows with a
    // non-zero coefficient. oversampledRate in Hz.
    static void buildCutoffTable(const Quintar_CutoffRow* rows, int32_t rowCapacity,
                                 float oversampledRate, Quintar_CutoffSegment* table);
    // g of the cubic at cutoff (semitones, clamped to 0 .. 150).
    static float cutoffCoefficient(const Quintar_CutoffSegment* table, float cutoff);
    // The mapped note of the shared pre-shape table at note (meant for
    // 6 < note <= 168; clamped to 0 .. 168); the identity table gives note.
    static float preShape(float note);

    // The process function of the voice, with the calibrated cutoff table,
    // and its instance with the analytic cutoff. Thread: audio. Writes 16 x
    // blocks samples to the record's output bus and the next, 4 x blocks
    // control values to the two CV buses; allocates nothing, takes no lock.
    static void processVoice(uint32_t* chunkOffset, uint32_t* chunkLength, AM_RunRecord* record,
                             AM_ProcessContext* context);
    static void processVoiceAnalytic(uint32_t* chunkOffset, uint32_t* chunkLength,
                                     AM_RunRecord* record, AM_ProcessContext* context);

    // Thread: audio. A gate event of a voice: a start (kind 1) turns the
    // voice's four sequencer gates off and requests the voice's reset.
    void onGateEvent(int32_t voice, int32_t kind);
    // Thread: audio. At the first note start after the host started playing:
    // every voice that is not heard (and the one starting) starts its
    // sequencer at its first step (the mode "free" runs on from note to
    // note), and its pink noise and sample-and-hold trigger history, as after
    // engage; when none but the starting one is heard the instance's random
    // and noise words start from 0 again and the catch phases are drawn from
    // them as reset draws them. A render from one transport position then
    // plays the same steps and draws the same noise, phase starts and held
    // values whatever the instance or another instance of the process played
    // before it.
    void startVoicesAfresh(int32_t voice, const AM_ProcessContext& context);

    // The block and the state of a voice (null before memory is assigned or
    // for a voice out of range).
    Quintar_OscParams* getOscParams() const;
    Quintar_OscVoiceState* getVoiceState(int32_t voice) const;

    // The tap-map tables of the modulation mapper (which 0 or 1); reset
    // copies them into the block.
    void setTapMap(int32_t which, const float* table);
    const float* getTapMap(int32_t which) const;
    // Where the mapper keeps the address of its current tap maps, which
    // changes when it hands over a new build; null (the default): the
    // block's copy of the table serves. Thread: the engaging thread.
    void setTapMapSource(int32_t which, const float* const* source);
    // The tap maps a call reads: through the source when there is one, else
    // the block's copy. Thread: audio.
    const float* currentTapMap(int32_t which, const Quintar_OscParams& p) const;
    float getCatchPhase(int32_t lane) const;
    void setCatchPhase(int32_t lane, float phase);
    // The catch phases of all four lanes.
    void setCatchPhases(const float* phases);

    // Sequencer storage and display, reached through the sequencer's
    // parameters and written by the voice process for the editor.
    float* getSeqValueMeters() { return seqValueMeters; }
    float* getStepLights() { return stepLights; }
    // Row r (snapshot), step k at r * 16 + k.
    float* getStepValues() { return stepValues; }
    uint64_t getDisplayBlockCounter() const { return displayBlockCounter; }
    void setDisplayBlockCounter(uint64_t counter) { displayBlockCounter = counter; }
    float* getSnapshotMeter() { return &snapshotMeter; }
    char* getWireSequence() { return wireSequence; }
    char* getWireColorMap() { return wireColorMap; }

    // Objects of this class alive in the process.
    static int32_t liveCount();
    // The instance's random generator: a uniform value in [0, 1).
    float drawRandom();
    // Its two words (x, y), both 0 at construction; setting them repeats a
    // sequence.
    void getRandomWords(uint32_t* x, uint32_t* y) const;
    void setRandomWords(uint32_t x, uint32_t y);
    // The instance's white-noise word of each process function (calibrated
    // first), both 0 at construction; a call takes its words from it.
    std::atomic<uint32_t>& noiseWord(bool calibrated) { return noiseWords[calibrated ? 0 : 1]; }
    void getNoiseWords(uint32_t words[2]) const;
    void setNoiseWords(const uint32_t words[2]);
    // The process-wide pre-shape table and filter trace (every call of the
    // voice writes the trace: a plain object, no call and no guard).
    static Quintar_CutoffRow* preShapeTable();
    static Quintar_OscFilterTrace& filterTrace() { return sharedFilterTrace; }
    // The "Good" / "High" names of the two Quality values.
    static const AM_String32* qualityNames();

private:
    // calibrate from its check of the last calibration on, for a rate of at
    // least 1: the corrections of the rate held to 36000 .. 96000, the
    // coefficients for the rate itself.
    bool buildCalibration(Quintar_OscParams* p, float sampleRate);

    static std::atomic<int32_t> s_liveCount;

    // The four catch phases drawn from the random generator (a value of 1.0
    // becomes 0).
    void drawCatchPhases();

    char wireSequence[kTextBytes] = {};
    const float* tapMap[2] = {};
    const float* const* tapMapSource[2] = {};
    float catchPhases[Quintar_OscParams::kLanes] = {};
    float seqValueMeters[kSteps] = {};
    float stepLights[kSteps] = {};
    float stepValues[kStepValueRoom] = {};
    uint64_t displayBlockCounter = 0;
    // The context's count of the host's starts at the last note start.
    uint32_t playStartsSeen = 0;
    // The generator words. Relaxed atomics: reset draws on the engaging
    // thread, the voices on the audio thread; only this instance's sequence
    // matters, so another instance of the process never moves it.
    std::atomic<uint32_t> randomX{0};
    std::atomic<uint32_t> randomY{0};
    std::atomic<uint32_t> noiseWords[2] = {};
    float snapshotMeter = 0.0f;
    char wireColorMap[kTextBytes] = {};
    Quintar_OscBatch batch;
    Quintar_OscVoice::SetUpMemo memo{};
    static inline Quintar_OscFilterTrace sharedFilterTrace{};
};
