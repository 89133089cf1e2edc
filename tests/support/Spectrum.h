// Pitch and level measures of rendered sound for the tests: the power at one
// frequency and the strongest frequency of a range.
#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

namespace qxr_test
{

// The power of x[from .. from + n) at frequencyHz, Hann-windowed (Goertzel).
inline double powerAt(const std::vector<float>& x, size_t from, size_t n, double frequencyHz,
                      double rateHz)
{
    const double c = 2.0 * std::cos(2.0 * M_PI * frequencyHz / rateHz);
    double s1 = 0.0;
    double s2 = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        const double window = 0.5 - 0.5 * std::cos(2.0 * M_PI * static_cast<double>(i) / n);
        const double s0 = x[from + i] * window + c * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return s1 * s1 + s2 * s2 - c * s1 * s2;
}

// The strongest frequency of x[from .. from + n) between lowHz and highHz,
// on a grid whose neighbours differ by the ratio step (1.00029 is a
// two-hundredth of a semitone).
inline double strongestHz(const std::vector<float>& x, size_t from, size_t n, double rateHz,
                          double lowHz, double highHz, double step = 1.00029)
{
    double best = 0.0;
    double bestHz = 0.0;
    for (double f = lowHz; f < highHz; f *= step)
    {
        const double power = powerAt(x, from, n, f, rateHz);
        if (power > best)
        {
            best = power;
            bestHz = f;
        }
    }
    return bestHz;
}

} // namespace qxr_test
