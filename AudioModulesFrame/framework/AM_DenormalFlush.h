// Clears denormals, infinities and NaNs out of a rendered buffer.
#pragma once

// Thread: audio. buffer is 16-byte aligned and holds groups × 4 floats. Every
// float whose exponent field is 0 or all ones (zeros of either sign,
// denormals, infinities, NaNs) becomes +0.0; the rest is kept.
void AM_denormalFlush(float* buffer, int groups);
