// Comparisons of rendered samples, bit for bit, and their peak: what the
// tests that play one performance through two faces or two takes ask of
// their renders.
//
// Header-only and free of GoogleTest.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

namespace qxr_test
{

// Whether two renders hold the same samples, bit for bit.
inline bool sameSamples(const std::vector<float>& one, const std::vector<float>& two)
{
    return one.size() == two.size() &&
           (one.empty() || std::memcmp(one.data(), two.data(), one.size() * sizeof(float)) == 0);
}

// The first sample at which two renders part, bit for bit; the shorter
// one's size when they agree that far.
inline size_t firstPartingSample(const std::vector<float>& one, const std::vector<float>& two)
{
    const size_t common = std::min(one.size(), two.size());
    size_t at = 0;
    // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison): bit equality is what is compared
    while (at < common && std::memcmp(&one[at], &two[at], sizeof(float)) == 0)
        ++at;
    return at;
}

// The largest magnitude among the samples.
inline float peakOf(const std::vector<float>& samples)
{
    float peak = 0.0f;
    for (const float sample : samples)
        peak = std::max(peak, std::fabs(sample));
    return peak;
}

} // namespace qxr_test
