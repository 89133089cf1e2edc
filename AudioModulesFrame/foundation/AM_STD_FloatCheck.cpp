// The float check: classifies a float by its bits and reports odd values.
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_STD_Memory.h"

#include <cstdio>
#include <cstring>

namespace AM_STD
{

// Sorts a float into a result code: 1 for infinity of either sign, 2 for NaN, 3 for a magnitude
// above 100000 and 0 for the rest. Infinity and NaN are recognised from the exponent and mantissa
// bits, before the range comparison. A denormal is logged but still returns 0, and exactly 100000
// also returns 0.
int testFloat(float value, const char* context)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const uint32_t exponent = (bits >> 23) & 0xFF;
    const uint32_t mantissa = bits & 0x7FFFFF;
    if (exponent == 0xFF)
    {
        if (mantissa == 0)
        {
            if (context)
                log("test_Float infinity at check %s", context);
            return 1;
        }
        if (context)
            log("test_Float NaN at check %s", context);
        return 2;
    }
    if (exponent == 0 && mantissa != 0)
        log("test_Float denormal at check %s", context);
    if (value > 100000.0f || value < -100000.0f)
    {
        if (context)
        {
            char text[128];
            std::snprintf(text, sizeof text, "%f - %s", static_cast<double>(value), context);
            log("test_Float BIGZAHL at %s", text);
        }
        return 3;
    }
    return 0;
}

} // namespace AM_STD
