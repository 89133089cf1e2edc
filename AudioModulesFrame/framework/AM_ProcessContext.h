// The process context: the per-instance record through which the adapters
// hand each host block to the audio manager and the audio manager hands each
// chunk to the patch. The audio manager keeps one at the aligned start of its
// engine block; every process function receives it.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

class AM_AudioObject;
class AM_GateEventChain;
struct AM_ProcessContext;

// A module that has put chunks off (the voice circuit, while every voice
// rests) and still owes their work: runPendingChunks does it, in order, as
// the chunks would have run. Whatever changes what such a chunk reads (an
// event, a parameter value, the routing, the run lists) calls
// AM_runPendingChunks first.
class AM_PendingChunks
{
public:
    virtual void runPendingChunks(AM_ProcessContext* context) = 0;

protected:
    ~AM_PendingChunks() = default;
};

// One modulation route (a slot of the modulation matrix), 64 bytes. The
// first five words are the slot's parameters; the routing update fills the
// target fields; the circuits' process functions keep the applied value to
// take it back.
struct AM_MatrixSlot
{
    int32_t source;    // source lane, 0 = none
    int32_t target;    // target parameter ID, -1 = none
    float depth;       // percent of the target's range, -100 to 100
    int32_t viaSource; // via lane, 0 = none
    float viaDepth;    // percent, -100 to 100
    float depthScale;  // (maximum - minimum) x 0.01 of the target
    float minValue;
    float maxValue;
    float* targetValue; // the target's storage
    float savedBase;
    float appliedValue;
    uint8_t applied;
    uint8_t padding[11];
};
static_assert(sizeof(AM_MatrixSlot) == 64, "matrix slots are 64 bytes");

// Every lane of the modulation bus holds this many control values per chunk,
// one per 4 samples of a 64-sample chunk: value j of 16-sample block b of
// lane L lies at 16 L + 4 b + j.
constexpr int kModValuesPerChunk = 16;

// Samples per channel of a work buffer: one chunk at most.
constexpr int kWorkChannelSamples = 64;

// Host channels per direction.
constexpr int kHostChannels = 16;

// Voices of the voice circuit, the size of the per-voice tables below.
constexpr int kContextVoices = 8;

// A gate event as the voice circuit sends it down the gate-event chain: the
// five words are the addresses of the voice index (int32_t), the kind
// (int32_t), the velocity 0..1 (float) and the pitch in semitones (float),
// and the process context. The addresses are valid only during the call.
struct AM_GateEvent
{
    enum Kind : int32_t
    {
        kRelease = 0,
        kStart = 1,
        kFastRelease = 2,
        kContinue = 3, // start of a re-used voice whose envelopes continue
    };

    int32_t voice;
    int32_t kind;
    float velocity;
    float pitch;

    // Reads the event that a chain member receives as five words.
    static AM_GateEvent decode(uint64_t voiceWord, uint64_t kindWord, uint64_t velocityWord,
                               uint64_t pitchWord)
    {
        AM_GateEvent event{-1, kRelease, 0.0f, 0.0f};
        if (voiceWord)
            event.voice = *reinterpret_cast<const int32_t*>(static_cast<uintptr_t>(voiceWord));
        if (kindWord)
            event.kind = *reinterpret_cast<const int32_t*>(static_cast<uintptr_t>(kindWord));
        if (velocityWord)
            event.velocity = *reinterpret_cast<const float*>(static_cast<uintptr_t>(velocityWord));
        if (pitchWord)
            event.pitch = *reinterpret_cast<const float*>(static_cast<uintptr_t>(pitchWord));
        return event;
    }
};

struct AM_ProcessContext
{
    float sampleRate = 44100.0f;
    double sampleRateDouble = 44100.0;
    float sampleRateInverse = 1.0f / 44100.0f;
    double sampleRateInverseDouble = 1.0 / 44100.0;
    // Seconds per sample: the factor by which the transport turns samples
    // into time.
    double secondsPerSample = 1.0 / 44100.0;

    // Transport, in quarter notes. The adapters store the tempo, quarters per
    // bar and the playing flag and call setCurrentQuarter once per block; the
    // audio manager's chunk transport computes the end-of-chunk quarter and
    // the swing clock of each chunk, and the render path moves the current
    // quarter on after it.
    double tempo = 120.0; // quarter notes per minute
    double currentQuarter = 0.0;
    double lastHostQuarter = 0.0;
    double endQuarter = 0.0;
    // The swing clock's count (whole swung cycles so far, or the position in
    // quarters while swing is off) and the chunk's advance of it (the
    // quarters the chunk covers while swing is off); the render path adds
    // the advance to the count after each chunk.
    double clockStepPosition = 0.0;
    double clockStepIncrement = 0.0;
    double barStartQuarter = 0.0;
    float quartersPerBar = 4.0f;
    uint32_t hostPlaying = 0;
    // How often the host has started playing (setCurrentQuarter counts each
    // step of the playing flag from 0 to 1): what follows the transport
    // compares it with the count it saw last.
    uint32_t hostPlayStarts = 0;
    // The host's loop: 1 while it is active, and its start and end in
    // quarters, as the adapters read them from the host's transport.
    int32_t cycleActive = 0;
    double cycleStartQuarter = 0.0;
    double cycleEndQuarter = 0.0;
    // 1 when the chunk reaches the end of the bar.
    uint32_t barCrossed = 0;

    // The swing clock. The settings come from the core parameters "SBase"
    // (an index into the swing rate table, 0 to 23), "Swing" (percent; 0 or
    // less turns the clock off) and "STrig" (count from the swing origin) at
    // the start of every block; the chunk transport writes the rest.
    int32_t swingBase = 0;
    float swing = 0.0f;
    int32_t swingTrigger = 0;
    double swingTempo = 120.0; // quarter notes per minute of the swung clock
    float swingLight = 1.0f;   // 1.0 in the second half of a swung cycle
    double swingOrigin = 0.0;  // quarter at which the swing cycles start
    double swingPhase = 0.5;   // position in the current cycle, 0 to 1
    double swungPhase = 0.5;   // the phase after the swing curve

    // 16-sample blocks rendered since the start, and the extra increment that
    // the renderer adds after each chunk (only other render paths set it).
    int64_t runningBlockCounter = 0;
    int32_t extraBlockIncrement = 0;
    // Whole 16-sample blocks of the host block still to render.
    uint32_t blocksLeft = 0;
    // Set by the audio manager's own render paths for the first chunk of a
    // block; cleared after every chunk.
    uint8_t firstChunk = 0;
    // 16-sample blocks of the current chunk (the audio manager's own paths).
    uint32_t chunkBlocks = 0;
    // The patch's version word.
    uint32_t patchVersion = 0;

    // The host block: its length and its channel pointers (null where the
    // host has no such channel).
    uint32_t numSamples = 0;
    float* hostInputs[kHostChannels] = {};
    float* hostOutputs[kHostChannels] = {};
    float* hostSideChains[kHostChannels] = {};

    // The channel layout of the block: the core parameters "ChLay" and
    // "SurrO", copied at the start of every block, and the 16 channel
    // positions that the layout sets (null until a layout has set them).
    int32_t channelLayout = 0;
    int32_t surroundOption = 0;
    const float* channelPositions = nullptr;

    // The audio bus: channel c of the work buffer holds floats 64c to
    // 64c + 63 (workChannelCount channels); the second work buffer has room
    // for 64 floats per channel of a module's dry copy.
    float* workBuffer = nullptr;
    uint32_t workChannelCount = 0;
    float* secondWorkBuffer = nullptr;

    // Module pointers by module index.
    AM_AudioObject** moduleTable = nullptr;
    uint32_t moduleCount = 0;

    // The lanes that the current patch uses, as floats whose low 23 mantissa
    // bits flag them (index g <= 23: bit g - 1 of the first word, else bit
    // g - 24 of the second).
    float modUsage[2] = {1.0f, 1.0f};
    // The lanes whose sources give values from -1 to 1 (source flag bit 0,
    // AM_ModSourceFlag::kInContextMask): lane g < 23 is bit g of the first
    // word, others bit g - 23 of the second. The parameter manager sets them
    // with the source list; 0 until then. A source whose range follows a
    // setting (the LFO's polarity) sets or clears its bits where it runs.
    uint32_t bipolarLanes[2] = {0, 0};

    // The modulation bus: kModValuesPerChunk values per lane (modValues), the
    // value of every lane at the end of the last chunk (modCurrentValues) and
    // an activity word per lane (1 while its source is active). Lane numbers
    // and modulation-source indices share one numbering; modSourceCount is
    // the number of lanes the bus holds. A lane that no module wrote holds
    // -5.0.
    uint32_t modSourceCount = 0;
    float* modValues = nullptr;
    float* modCurrentValues = nullptr;
    uint32_t* laneActivity = nullptr;

    // Controller ramp mode of the circuits: 0 off (the target at the end of
    // the chunk), 1 light, 2 smooth. A preference changed while the host
    // renders (in the editor, or read from the file by another instance's
    // engage) sets it on the user-interface thread while the circuits read
    // it, so both go through rampMode and setRampMode.
    uint32_t midiControlSmoothing = 2;

    uint32_t rampMode() const
    {
        return std::atomic_ref<uint32_t>(const_cast<uint32_t&>(midiControlSmoothing))
            .load(std::memory_order_relaxed);
    }
    void setRampMode(uint32_t mode)
    {
        std::atomic_ref<uint32_t>(midiControlSmoothing).store(mode, std::memory_order_relaxed);
    }

    // The modulation routes and the lists that the routing update builds per
    // circuit index: the slots a circuit applies before its modules run and
    // the slots it takes back afterwards (list of circuit c, entry k at
    // c x matrixSlotCount + k).
    uint32_t matrixSlotCount = 0;
    uint32_t circuitCount = 0;
    AM_MatrixSlot* matrixSlots = nullptr;
    uint32_t* applyCounts = nullptr;
    uint32_t* applyLists = nullptr;
    uint32_t* restoreCounts = nullptr;
    uint32_t* restoreLists = nullptr;
    // Module index of every circuit, by circuit index.
    int32_t* circuitTable = nullptr;

    // The voice circuit's side. The current voice is the voice of the last
    // note that started (its modules run even while it is silent); the key
    // and the velocity x 127 are those of the voice being processed; a voice
    // is audible while its gate fade has not ended. shownVoice is the voice
    // whose data the editor shows. gateChain receives the gate events of the
    // voices (null: the voice circuit's own chain member starts them).
    int32_t currentVoice = 0;
    int32_t currentKey = 60;
    int32_t currentVelocity = 0;
    int32_t voiceAudible[kContextVoices] = {};
    // Whether voice v may be heard now; a voice beyond those the context
    // follows counts as heard.
    bool voiceHeard(int32_t v) const { return v >= kContextVoices || voiceAudible[v] != 0; }
    uint32_t shownVoice = 0;
    AM_GateEventChain* gateChain = nullptr;
    // The 16-sample block of the chunk at which the note start whose gate
    // event is on its way begins (set by the voice circuit before it sends
    // the event), so that a module can place the note in its chunk.
    uint32_t gateBlock = 0;

    // The module whose put-off chunks wait to run (null: none).
    AM_PendingChunks* pendingChunks = nullptr;
    // The thread that may run them: the one that last entered the patch to
    // render, or a reset while the host holds the processing. Any other
    // thread leaves them to the render, which runs them before anything
    // sounds: an editor writing a data block while the host renders, and a
    // loader too, for though the render keeps out of the patch while a
    // state loads, the plug-in face still writes the block's transport into
    // the context, which the chunks read and write.
    // Read and written through holderOfPatch and holdPatch.
    std::thread::id patchHolder{};

    std::thread::id holderOfPatch() const
    {
        return std::atomic_ref<std::thread::id>(const_cast<std::thread::id&>(patchHolder))
            .load(std::memory_order_relaxed);
    }
    // Makes id the holder; the holder before.
    std::thread::id holdPatch(std::thread::id id)
    {
        return std::atomic_ref<std::thread::id>(patchHolder)
            .exchange(id, std::memory_order_relaxed);
    }

    // The sample rates the engine runs at. Far below, its filters and
    // envelopes blow up; far above, sample counts derived from the rate
    // leave the integer range. Adapters refuse a host rate outside it and
    // keep the rate they had.
    static constexpr double kMinSampleRateHz = 8000.0;
    static constexpr double kMaxSampleRateHz = 768000.0;
    static bool isSaneSampleRate(double rateHz)
    {
        return rateHz >= kMinSampleRateHz && rateHz <= kMaxSampleRateHz;
    }

    // Sets the four sample-rate fields and the seconds per sample.
    void setSampleRate(double rate)
    {
        sampleRateDouble = rate;
        sampleRate = static_cast<float>(rate);
        sampleRateInverseDouble = 1.0 / rate;
        sampleRateInverse = static_cast<float>(sampleRateInverseDouble);
        secondsPerSample = sampleRateInverseDouble;
    }
};

// Runs the chunks a module put off, if any wait and this thread holds the
// patch (see patchHolder); on any other thread, nothing.
inline void AM_runPendingChunks(AM_ProcessContext* context)
{
    // The holder first: only the holder may read what the render writes.
    if (context && context->holderOfPatch() == std::this_thread::get_id() && context->pendingChunks)
        context->pendingChunks->runPendingChunks(context);
}

// A reset's hold of the patch (the host holds the processing meanwhile):
// this thread may run the put-off chunks until the hold ends, and then the
// thread that held the patch before may again.
class AM_PatchHold
{
public:
    explicit AM_PatchHold(AM_ProcessContext* context)
        : context(context),
          before(context ? context->holdPatch(std::this_thread::get_id()) : std::thread::id())
    {
    }
    ~AM_PatchHold()
    {
        if (context)
            context->holdPatch(before);
    }
    AM_PatchHold(const AM_PatchHold&) = delete;
    AM_PatchHold& operator=(const AM_PatchHold&) = delete;

private:
    AM_ProcessContext* context;
    std::thread::id before;
};
