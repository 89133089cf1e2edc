// A delay line of a fixed power-of-two capacity with a settable length (the
// latency-compensated bypass of the audio manager uses 16 of them): its
// output is its input length samples later, up to a whole capacity.
#pragma once

#include <cstdint>
#include <memory>

class AM_SampleDelay
{
public:
    static constexpr int32_t kDefaultCapacity = 4096;

    // capacity: rounded up to a power of two, at least 16 samples.
    explicit AM_SampleDelay(int32_t capacity = kDefaultCapacity);

    // A length beyond the mask (capacity - 1) logs "ALERT! sampleDelay::set():
    // inLen (%d) >= mask (%d)" and uses the capacity, the longest delay the
    // line holds; a negative length is 0.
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
