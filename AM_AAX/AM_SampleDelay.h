// A delay line of a fixed power-of-two capacity with a settable length, and
// the set of input delay lines that an AAX instance attaches to its audio
// manager for the latency-compensated bypass.
#pragma once

#include "AudioModulesFrame/AM_Object.h"

#include <cstdint>
#include <memory>

struct AM_ProcessContext;

class AM_SampleDelay
{
public:
    static constexpr int32_t kDefaultCapacity = 4096;

    // capacity: rounded up to a power of two, at least 16 samples.
    explicit AM_SampleDelay(int32_t capacity = kDefaultCapacity);

    // A length at or beyond the capacity logs "ALERT! sampleDelay::set():
    // inLen (%d) >= mask (%d)" and uses the capacity minus one; a negative
    // length is 0.
    void set(int32_t length);
    int32_t getLength() const { return length; }
    // The length last asked for, before clamping.
    int32_t getRequestedLength() const { return requested; }
    int32_t getCapacity() const { return mask + 1; }
    // Thread: audio. Pushes samples of in (null: silence).
    void write(const float* in, int32_t samples);
    // Thread: audio. Pushes samples of in (null: silence) and writes the
    // samples that entered length samples earlier to out; in and out may be
    // the same buffer.
    void process(const float* in, float* out, int32_t samples);
    void clear();

private:
    std::unique_ptr<float[]> buffer;
    int32_t mask = 0;
    int32_t length = 0;
    int32_t requested = 0;
    int32_t writePosition = 0;
};

// The 16 input delay lines of an audio manager, one per host channel, kept
// among the manager's attached objects under the name kName.
class AM_AAX_InputDelays : public AM_Object
{
public:
    static constexpr const char* kName = "AAXInputDelays";
    static constexpr int32_t kLines = 16;

    explicit AM_AAX_InputDelays(int32_t capacity);
    const char* getName() const override { return kName; }

    // Thread: audio. Feeds the block's input channels of the context into
    // the lines (inputs that repeat an earlier channel's buffer included).
    void writeInputs(const AM_ProcessContext* context);
    // Thread: audio. Sets every line's length to latency and writes each
    // line's delayed input into its output channel; an output buffer that
    // repeats an earlier channel's is written once.
    void readInputs(AM_ProcessContext* context, int32_t latency);
    AM_SampleDelay& line(int32_t index) { return lines[index]; }

private:
    AM_SampleDelay lines[kLines];
};
