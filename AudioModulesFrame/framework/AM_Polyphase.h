// The oversampling filters of the engine: a stereo 2x upsampler and stereo
// 2x and 4x decimators, polyphase half-band IIR filters of two parallel
// chains of first-order allpass sections, computed four lanes at a time.
//
// A lane vector holds (left, right) of an even sample in lanes 0 and 1 and
// (left, right) of the following odd sample in lanes 2 and 3, so a buffer of
// interleaved stereo frames at the higher rate is read as such vectors. The
// owner keeps the filter states (per voice or per module) and clears them to
// reset the filters.
//
// Thread: any (the audio thread in use). Nothing here allocates or locks;
// the work happens in place in the caller's buffers.
#pragma once

#include <cstdint>

// Previous input and the previous outputs of the two upsampler sections.
struct alignas(16) AM_PolyphaseUpState
{
    float lanes[3][4];
};

// Previous input and the previous outputs of the six decimator sections.
struct alignas(16) AM_PolyphaseStageState
{
    float lanes[7][4];
};

class AM_Polyphase
{
public:
    static constexpr int32_t kUpSections = 2;
    static constexpr int32_t kDecimatorSections = 6;

    // Branch A and branch B coefficients of every section, first section
    // first (values of 32-bit floats).
    static constexpr float kUpCoefficientsA[kUpSections] = {0.1207321212f, 0.6632020473f};
    static constexpr float kUpCoefficientsB[kUpSections] = {0.3903621733f, 0.8907868266f};
    static constexpr float kDecimatorCoefficientsA[kDecimatorSections] = {
        0.03668150306f, 0.2746317685f, 0.5610989928f, 0.7697418332f, 0.8922607899f, 0.9620945454f};
    static constexpr float kDecimatorCoefficientsB[kDecimatorSections] = {
        0.1365476251f, 0.4231386185f, 0.6775400639f, 0.8398896456f, 0.9315419793f, 0.9878163934f};

    // n samples per channel in, 2n interleaved stereo frames (4n floats) out;
    // no gain factor.
    static void upsampleStereo(float* framesOut, const float* leftIn, const float* rightIn,
                               int32_t n, AM_PolyphaseUpState* state);
    // The six-section decimation stage over count lane vectors, in place:
    // lanes 0 and 1 of each result hold branch A of the even sample plus
    // branch B of the preceding odd sample (unscaled).
    static void allpassStage(float* vectors, int32_t count, AM_PolyphaseStageState* state);
    // 2n interleaved stereo frames (n lane vectors, worked in place) to n
    // samples per channel, scaled by 0.5. The frame buffer must be 16-byte
    // aligned: off the audio thread a misaligned buffer fails the assertion
    // "bad memory alignment" (logged, then thrown) before anything changes;
    // on the audio thread, where nothing may throw, the first misaligned
    // buffer of the process is logged and every one is filtered all the same.
    static void decimate2x(float* leftOut, float* rightOut, float* frames, int32_t n,
                           AM_PolyphaseStageState* state);
    // 4n frames to n samples per channel, scaled by 0.25: the first stage
    // (firstState) over the 2n vectors, the even results compacted, the
    // second stage (secondState) over those. Alignment as for decimate2x.
    static void decimate4x(float* leftOut, float* rightOut, float* frames, int32_t n,
                           AM_PolyphaseStageState* secondState, AM_PolyphaseStageState* firstState);

    // Whether a buffer meets the 16-byte alignment the decimators need; the
    // owners check their buffers with it where they lay them out.
    static bool isAligned(const void* buffer)
    {
        return (reinterpret_cast<uintptr_t>(buffer) & 15u) == 0;
    }
};
