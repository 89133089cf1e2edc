// Access to parameter values that one thread writes while another reads
// them: relaxed atomic loads and stores of single floats, 32-bit integers
// and the bytes of small blocks, and the integer rounding of the set path.
//
// Thread: any. The addresses must be naturally aligned.
#pragma once

#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace AM_Relaxed
{

// A value of type T at the address.
template <typename T>
inline T load(const void* at)
{
    return std::atomic_ref<T>(*static_cast<T*>(const_cast<void*>(at)))
        .load(std::memory_order_relaxed);
}

template <typename T>
inline void store(void* at, T value)
{
    std::atomic_ref<T>(*static_cast<T*>(at)).store(value, std::memory_order_relaxed);
}

inline float loadFloat(const void* at)
{
    return load<float>(at);
}

inline void storeFloat(void* at, float value)
{
    store<float>(at, value);
}

inline int32_t loadInt(const void* at)
{
    return load<int32_t>(at);
}

inline void storeInt(void* at, int32_t value)
{
    store<int32_t>(at, value);
}

// Bytes of a small block one thread writes byte by byte while another reads
// it (a set of key bits), each with a relaxed atomic load or store.
inline void loadBytes(void* to, const void* from, size_t count)
{
    auto* out = static_cast<uint8_t*>(to);
    auto* in = static_cast<uint8_t*>(const_cast<void*>(from));
    for (size_t k = 0; k < count; ++k)
        out[k] = std::atomic_ref<uint8_t>(in[k]).load(std::memory_order_relaxed);
}

inline void storeBytes(void* to, const void* from, size_t count)
{
    auto* out = static_cast<uint8_t*>(to);
    const auto* in = static_cast<const uint8_t*>(from);
    for (size_t k = 0; k < count; ++k)
        std::atomic_ref<uint8_t>(out[k]).store(in[k], std::memory_order_relaxed);
}

inline void storeByte(void* at, uint8_t value)
{
    std::atomic_ref<uint8_t>(*static_cast<uint8_t*>(at)).store(value, std::memory_order_relaxed);
}

inline void fillBytes(void* to, uint8_t value, size_t count)
{
    auto* out = static_cast<uint8_t*>(to);
    for (size_t k = 0; k < count; ++k)
        storeByte(out + k, value);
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
