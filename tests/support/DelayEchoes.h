// The product's tempo delay set so that its echoes alone sound: the left
// tap at 8 sixteenths and the right at 12 (1 s and 1.5 s at 120 bpm), full
// side volume, no centre tap, feedback, wow or dry signal. The onset of a
// short note's echo then times the tap.
#pragma once

#include "AudioModulesFrame/engine/AM_AudioManager.h"

#include <cmath>
#include <cstddef>
#include <utility>

namespace qxr_test
{

inline void setEchoesOnly(AM_AudioMan& engine)
{
    for (const auto& [name, value] : {std::pair{"LDel", 8.0f},
                                      {"RDel", 12.0f},
                                      {"SVol", 100.0f},
                                      {"CVol", 0.0f},
                                      {"FeedB", 0.0f},
                                      {"Wow", 0.0f},
                                      {"Dry", 0.0f}})
        engine.setParameterValue(engine.findParameterID("Delay1", name), value, false);
}

// The index of the first of count samples above the noise floor of an
// echo scene (0.01), or -1.
inline std::ptrdiff_t firstSound(const float* samples, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        if (std::fabs(samples[i]) > 0.01f)
            return static_cast<std::ptrdiff_t>(i);
    return -1;
}

} // namespace qxr_test
