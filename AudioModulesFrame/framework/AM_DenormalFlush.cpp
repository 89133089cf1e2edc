// Four floats per step: the exponent bits alone, read as a float, lie
// strictly between 0 and infinity exactly for normal numbers.
#include "AudioModulesFrame/framework/AM_DenormalFlush.h"

#include <cstddef>
#include <immintrin.h>

void AM_denormalFlush(float* buffer, int groups)
{
    const __m128 exponentMask = _mm_castsi128_ps(_mm_set1_epi32(0x7F800000));
    const __m128 zero = _mm_setzero_ps();
    for (int g = 0; g < groups; ++g)
    {
        float* p = buffer + 4 * static_cast<std::ptrdiff_t>(g);
        const __m128 x = _mm_load_ps(p);
        const __m128 e = _mm_and_ps(x, exponentMask);
        const __m128 keep = _mm_and_ps(_mm_cmpgt_ps(e, zero), _mm_cmplt_ps(e, exponentMask));
        _mm_store_ps(p, _mm_and_ps(x, keep));
    }
}
