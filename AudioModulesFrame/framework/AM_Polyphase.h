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

#include <array>
#include <cstddef>
#include <cstdint>
#include <emmintrin.h>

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

namespace AM_PolyphaseDetail
{

// The coefficient vectors (a, a, b, b) of each section, constants of the
// program image (constant-initialised, so no start-up order applies).
struct alignas(16) LaneConstants
{
    float lanes[4];
};

template <size_t Sections>
constexpr std::array<LaneConstants, Sections> makeVectors(const float (&a)[Sections],
                                                          const float (&b)[Sections])
{
    std::array<LaneConstants, Sections> vectors{};
    for (size_t k = 0; k < Sections; ++k)
        vectors[k] = LaneConstants{{a[k], a[k], b[k], b[k]}};
    return vectors;
}

inline constexpr auto kUpVectors =
    makeVectors(AM_Polyphase::kUpCoefficientsA, AM_Polyphase::kUpCoefficientsB);
inline constexpr auto kDecimatorVectors =
    makeVectors(AM_Polyphase::kDecimatorCoefficientsA, AM_Polyphase::kDecimatorCoefficientsB);

// Runs the sections of a chain over one vector: y := c (x - y_prev) +
// x_prev, with state[0] the previous input and state[k] the previous output
// of section k.
template <int32_t Sections>
inline __m128 runChain(__m128 x, __m128* state, const __m128* coefficients)
{
    __m128 previousIn = state[0];
    state[0] = x;
    for (int32_t k = 0; k < Sections; ++k)
    {
        const __m128 previousOut = state[k + 1];
        const __m128 y =
            _mm_add_ps(_mm_mul_ps(coefficients[k], _mm_sub_ps(x, previousOut)), previousIn);
        previousIn = previousOut;
        state[k + 1] = y;
        x = y;
    }
    return x;
}

// A chain's coefficients and state in registers while a loop runs it one
// vector at a time; store puts the state back.
template <int32_t Sections>
class Chain
{
public:
    Chain(const std::array<LaneConstants, Sections>& vectors, const float (*lanes)[4])
    {
        for (int32_t k = 0; k < Sections; ++k)
            c[k] = _mm_load_ps(vectors[static_cast<size_t>(k)].lanes);
        for (int32_t k = 0; k <= Sections; ++k)
            s[k] = _mm_loadu_ps(lanes[k]);
    }
    void store(float (*lanes)[4]) const
    {
        for (int32_t k = 0; k <= Sections; ++k)
            _mm_storeu_ps(lanes[k], s[k]);
    }
    __m128 run(__m128 x) { return runChain<Sections>(x, s, c); }
    __m128 last() const { return s[Sections]; }

private:
    __m128 c[Sections];
    __m128 s[Sections + 1];
};

} // namespace AM_PolyphaseDetail

// The upsampler one input pair at a time, for a caller that runs other work
// in the same loop (the filter chain is latency-bound, so independent work
// beside it is almost free). Gives exactly what upsampleStereo gives.
class AM_PolyphaseUpsampler
{
public:
    explicit AM_PolyphaseUpsampler(const AM_PolyphaseUpState& state)
        : chain(AM_PolyphaseDetail::kUpVectors, state.lanes)
    {
    }
    // The two frames of one input pair: (left, right) of the even frame,
    // then of the odd one.
    __m128 step(float left, float right)
    {
        return chain.run(_mm_setr_ps(left, right, left, right));
    }
    void store(AM_PolyphaseUpState& state) const { chain.store(state.lanes); }

private:
    AM_PolyphaseDetail::Chain<AM_Polyphase::kUpSections> chain;
};

// The six-section decimation stage one lane vector at a time, as
// allpassStage runs it.
class AM_PolyphaseDecimatorStage
{
public:
    explicit AM_PolyphaseDecimatorStage(const AM_PolyphaseStageState& state)
        : chain(AM_PolyphaseDetail::kDecimatorVectors, state.lanes)
    {
    }
    // Lanes 0 and 1 of the result: branch A of the vector's even sample plus
    // branch B of the preceding odd sample (unscaled).
    __m128 step(__m128 vector)
    {
        // Lanes 2 and 3 of the previous result (branch B of the odd sample)
        // in lanes 0 and 1, and again in lanes 2 and 3.
        const __m128 previous = chain.last();
        const __m128 delayedB = _mm_shuffle_ps(previous, previous, _MM_SHUFFLE(3, 2, 3, 2));
        return _mm_add_ps(chain.run(vector), delayedB);
    }
    void store(AM_PolyphaseStageState& state) const { chain.store(state.lanes); }

private:
    AM_PolyphaseDetail::Chain<AM_Polyphase::kDecimatorSections> chain;
};
