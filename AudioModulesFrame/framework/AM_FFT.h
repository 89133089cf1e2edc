// Prepared real FFTs of 256 to 16384 points with a packed spectrum layout, so
// that modules can transform blocks without allocating. Every audio manager
// carries one set.
//
// Packed spectrum of an N-point real signal (n = N / 2): entry 0 the real part
// of bin 0, entries 1 .. n-1 the real parts of bins 1 .. n-1, entry n the real
// part of bin n (Nyquist) negated, entries n+1 .. 2n-1 the imaginary parts of
// bins 1 .. n-1 negated. The forward transform scales by 2 / N and the inverse
// by 0.5, so that one followed by the other gives the input back.
//
// Thread: construction and destruction on the thread that creates the audio
// manager. The transforms run on any thread and allocate nothing, but one
// prepared configuration serves one transform at a time: callers that share
// a manager do not run transforms of the same order concurrently.
#pragma once

#include <cstdint>

struct kiss_fftr_state;

class AM_FFT
{
public:
    static constexpr int32_t kMinOrder = 8;  // 256 points
    static constexpr int32_t kMaxOrder = 14; // 16384 points
    static constexpr int32_t kOrderCount = kMaxOrder - kMinOrder + 1;
    static constexpr int32_t kSpareOrder = 11; // the spare pair has 2048 points
    static constexpr int32_t kScratchFloats = 2048;

    // Prepares the forward and inverse configurations of every order and the
    // spare pair, and the two scratch buffers. A configuration the library
    // cannot make is logged; its order then transforms nothing.
    AM_FFT();
    virtual ~AM_FFT();
    AM_FFT(const AM_FFT&) = delete;
    AM_FFT& operator=(const AM_FFT&) = delete;

    // Thread: any (see above). N = 2^order real values of input to the
    // packed spectrum in output; output null or equal to input transforms in
    // place. Orders outside 8 .. 14 leave the output untouched.
    void forwardFFT(int32_t order, float* input, float* output);
    // Thread: any (see above). The packed spectrum in input back to N real
    // values in output; null or equal to input means in place. Orders
    // outside 8 .. 14 leave the output untouched.
    void inverseFFT(int32_t order, float* input, float* output);

    // Whether both configurations of the order were prepared.
    bool hasOrder(int32_t order) const;
    // Two buffers of kScratchFloats floats (which 0 or 1) for the owner's
    // own use; null for any other index.
    float* getScratch(int32_t which) const;

protected:
    uint8_t flags[3] = {};
    kiss_fftr_state* forwardConfigs[kOrderCount] = {};
    kiss_fftr_state* spareForward = nullptr;
    kiss_fftr_state* inverseConfigs[kOrderCount] = {};
    kiss_fftr_state* spareInverse = nullptr;
    float* scratch[2] = {};
};
