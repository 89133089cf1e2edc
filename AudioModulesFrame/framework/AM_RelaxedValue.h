// Access to parameter values that one thread writes while another reads
// them: relaxed atomic loads and stores of single floats and 32-bit
// integers, and the integer rounding of the set path.
//
// Thread: any. The addresses must be naturally aligned.
#pragma once

#include <atomic>
#include <cmath>
#include <cstdint>

namespace AM_Relaxed
{

inline float loadFloat(const void* at)
{
    return std::atomic_ref<float>(*static_cast<float*>(const_cast<void*>(at)))
        .load(std::memory_order_relaxed);
}

inline void storeFloat(void* at, float value)
{
    std::atomic_ref<float>(*static_cast<float*>(at)).store(value, std::memory_order_relaxed);
}

inline int32_t loadInt(const void* at)
{
    return std::atomic_ref<int32_t>(*static_cast<int32_t*>(const_cast<void*>(at)))
        .load(std::memory_order_relaxed);
}

inline void storeInt(void* at, int32_t value)
{
    std::atomic_ref<int32_t>(*static_cast<int32_t*>(at)).store(value, std::memory_order_relaxed);
}

// floor(value + 0.5), the rounding of integer parameters.
inline float roundHalfUp(float value)
{
    return std::floor(value + 0.5f);
}

// roundHalfUp as an integer, saturated at the limits of int32_t (NaN gives 0).
inline int32_t toInt(float value)
{
    const float rounded = roundHalfUp(value);
    if (!(rounded == rounded))
        return 0;
    if (rounded >= 2147483648.0f)
        return INT32_MAX;
    if (rounded <= -2147483648.0f)
        return INT32_MIN;
    return static_cast<int32_t>(rounded);
}

} // namespace AM_Relaxed
