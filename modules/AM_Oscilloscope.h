// The scope of the patch ("Scope1: Scope1" in the main loop): it watches the
// main loop's audio (or one modulation lane), condenses it into a trace of
// 512 columns of average, maximum and minimum bytes and raises its "Update"
// meter for the editor, which fetches the trace through getParameterData. It
// changes no signal.
//
// Thread: construction, setup and the tables on the engaging thread; reset
// where the framework resets modules (also the audio thread); the gate hook
// and the process function on the audio thread, without allocating or
// locking; getParameterData on the user-interface thread. The editor reads
// the trace without a lock: in the mode "Buffered" it gets the buffer the
// audio thread is not writing.
#pragma once

#include "AudioModulesFrame/framework/AM_AudioObject.h"
#include "AudioModulesFrame/framework/AM_ProcessContext.h"

#include <atomic>
#include <cstdint>

// The parameter block.
struct AM_OscilloscopeParams
{
    int32_t Mode; // 0 "Continuous", 1 "Buffered"
    float Frequency;
    float Scale;
    int32_t Input; // 0 average, 1 left, 2 right, 3 the lane ModSource
    float Crossing1;
    float Crossing2;
    int32_t PitchCrossings;
    int32_t ModSource;
};

// The state of one voice (the editor shows voice 0).
struct AM_OscilloscopeState
{
    static constexpr int32_t kColumns = 512;
    static constexpr int32_t kTraceBytes = 3 * kColumns;

    // Per buffer: 512 average bytes, then 512 maximum, then 512 minimum.
    uint8_t traceA[kTraceBytes];
    uint8_t traceB[kTraceBytes];
    float columnMaximum;
    float columnMinimum;
    float columnSum;
    uint32_t samplesInColumn;
    int32_t column;        // 512 or more: the trace is complete, the trigger awaited
    uint32_t bufferSelect; // the buffer written in the mode "Buffered": 0 A, 1 B
    float previousValue;
    uint32_t armed;
    uint32_t restartRequest;
    float pitchPreviousSample;
    uint32_t pitchCrossings;
    uint32_t pitchSamples;
};

class AM_Oscilloscope : public AM_AudioObject
{
public:
    static constexpr int32_t kParameterCount = 10;
    static constexpr uint32_t kObjectKind = 0x40010;
    static constexpr int32_t kColumns = AM_OscilloscopeState::kColumns;
    static constexpr int32_t kTraceBytes = AM_OscilloscopeState::kTraceBytes;
    static constexpr uint8_t kZeroLine = 127;

    enum Parameter : int32_t
    {
        kMode = 0,
        kFrequency = 1,
        kScale = 2,
        kUpdate = 3,
        kPlot = 4,
        kInput = 5,
        kCrossing1 = 6,
        kCrossing2 = 7,
        kPitchCrossings = 8,
        kModSource = 9,
    };

    enum Mode : int32_t
    {
        kContinuous = 0,
        kBuffered = 1,
    };

    enum InputChoice : int32_t
    {
        kInputAverage = 0,
        kInputLeft = 1,
        kInputRight = 2,
        kInputLane = 3,
    };

    // 10 parameters, two audio channels, no source or lane, kind bits
    // 0x40010; the Update meter starts at 0.
    AM_Oscilloscope(AM_AudioOwner* owner, const char* name);
    ~AM_Oscilloscope() override;

    int32_t getStateSize() override;
    int32_t getParameterBlockSize() override;
    // Row i of the class's table (shared by all instances); null outside
    // 0 .. 9.
    ParamInfo* getParameterInfo(int32_t localIndex) override;
    // Mode: "Continuous", "Buffered"; none for the other rows.
    int32_t getValueNames(int32_t localIndex, const AM_String32** names) override;
    // The block fields, the Update meter for row 3; null for row 4 (the
    // trace), outside the table and, for block fields, before memory.
    void* getParameterPointer(int32_t localIndex) override;
    // Thread: user interface. For id 4: clears the Update meter and returns
    // voice 0's 1536-byte trace (buffer A in the mode "Continuous", the
    // buffer not being written in the mode "Buffered"); null before memory.
    // Any other id prints a complaint to the standard output and gives null.
    void* getParameterData(int32_t localIndex) override;
    // Mode is stored rounded (half away from zero); the other parameters are
    // written through their pointers. Thread: wherever the parameter manager
    // applies a set.
    void setParameter(int32_t localIndex, float value, float sampleRate) override;
    AM_ProcessFunction getProcessFunction(AM_ProcessContext* context) override;
    // Every voice: restart request.
    void reset() override;
    // Every voice: restart request, both buffers flat (127).
    void setup(AM_ProcessContext* context) override;
    // Thread: audio. The gate-event chain (the words of AM_GateEvent).
    void receiveGateEvent(uint64_t voice, uint64_t kind, uint64_t velocity, uint64_t pitch,
                          uint64_t context) override;

    // Thread: audio. Kind 1 (a note start) restarts the voice's trace, and
    // with one state (the main loop's) the one trace for a note on any
    // voice; other kinds, and voices outside the count of several states,
    // change nothing.
    void onGateEvent(int32_t voice, int32_t kind);

    // Thread: audio. One pass over the chunk's input: trigger, column
    // statistics, trace bytes and the pitch log.
    void process(uint32_t* chunkOffset, uint32_t* chunkLength, AM_RunRecord* record,
                 AM_ProcessContext* context) override;

    // Input samples per trace column: max(1, trunc(2^frequency x sampleRateHz
    // / 512)); 1 for values that give no finite count.
    static uint32_t samplesPerColumn(float frequency, float sampleRateHz);
    // The trace byte of a value: trunc((v + 1) x 127 + 0.5) for v in -1 .. 1,
    // 254 above, 0 below (and for NaN).
    static uint8_t traceByte(float value);

    // Test hook: false makes process take silence at rest sample by sample,
    // to compare with the shortcut. Thread: not while rendering.
    static void setRestShortcut(bool on);

    AM_OscilloscopeParams* getScopeParams() const;
    // The state of a voice, or null before memory or outside 0 .. voices - 1.
    AM_OscilloscopeState* getVoiceState(int32_t voice) const;
    // Thread: any.
    float getUpdateMeter() const;

private:
    void setUpdateMeter(float value);

    static std::atomic<bool> s_restShortcut;

    float updateMeter = 0.0f;
};
