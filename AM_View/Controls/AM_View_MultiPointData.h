// The two blocks of a multipoint waveset (16 waves through a shared number of
// shaped points, and the same waves rendered as 128 values each), the curve
// through the points and the operations the multipoint editor applies to
// them.
//
// Thread: user interface (the clipboard and the thumbnail buffer are
// process-wide and unguarded).
#pragma once

#include <cstddef>
#include <cstdint>

// The point block: four arrays of 16 waves by 32 point slots and the count.
struct MultipointWaveset
{
    static constexpr int32_t kWaves = 16;
    static constexpr int32_t kSlots = 32;
    static constexpr int32_t kMinPoints = 4;
    static constexpr int32_t kMaxPoints = 32;

    float x[kWaves][kSlots];
    float y[kWaves][kSlots];
    float inShape[kWaves][kSlots];
    float outShape[kWaves][kSlots];
    int32_t pointCount;

    // Four points (0, 0), (0.1, 0.5), (0.5, 0), (0.9, -0.5) in every wave,
    // all shape factors 0, the other slots zero.
    static MultipointWaveset makeDefault();
    // The count limited to 4..32 (a block from outside may hold anything).
    int32_t count() const;
};
static_assert(sizeof(MultipointWaveset) == 8196, "the point block is 8196 bytes");
static_assert(offsetof(MultipointWaveset, y) == 2048);
static_assert(offsetof(MultipointWaveset, inShape) == 4096);
static_assert(offsetof(MultipointWaveset, outShape) == 6144);
static_assert(offsetof(MultipointWaveset, pointCount) == 8192);

// The rendered block: value k of wave w, -1..1, positive up.
struct MultipointWaveValues
{
    static constexpr int32_t kWaves = 16;
    static constexpr int32_t kValues = 128;
    float v[kWaves][kValues];
};
static_assert(sizeof(MultipointWaveValues) == 8192, "the rendered block is 8192 bytes");

namespace AM_Multipoint
{

constexpr float kSmooth = 0.33333334f;
constexpr float kLinear = 0.0f;
constexpr float kPeaks = -1.0f;
constexpr int32_t kThumbnailSamples = 256;

// How a wave closes: cyclic (back to point 0's level) or one-shot (to the
// bottom, +1).
enum class Closing
{
    kCyclic,
    kOneShot
};

// The level of the end handle at x = 1.
float endLevel(const MultipointWaveset& set, int32_t w, Closing closing);
// The level on the segment from handle i (0..n-1) to handle i + 1 (handle n
// is the end handle) at x, as a cubic Hermite segment whose tangents the
// shape factors bend away from the Catmull-Rom ones. i is limited to the
// segments.
float levelOnSegment(const MultipointWaveset& set, int32_t w, int32_t i, float x, Closing closing);
// The same at a fraction t of the segment.
float levelAt(const MultipointWaveset& set, int32_t w, int32_t i, float t, Closing closing);
// The segment holding x: the last point at or left of it (0 when none).
int32_t segmentOf(const MultipointWaveset& set, int32_t w, float x);

// Limits every field of a block from outside to its range (x 0..1, levels,
// shape factors and values -1..1; not a number becomes 0) and the count to
// 4..32. Answers the number of fields changed.
int32_t bound(MultipointWaveset& set);
int32_t bound(MultipointWaveValues& values);

// Exchanges two points of a wave; with flags (the selection of this wave)
// the two flags are exchanged too.
void swapPoints(MultipointWaveset& set, int32_t w, int32_t i, int32_t j, int32_t* flags);
// A point at (x, y) in every wave (precondition: fewer than 32 points; x is
// kept to 0.001..0.999); the other waves than the selected one keep their
// curve at x, held within the levels -1..1 where the curve swings past
// them. Answers the new point's slot in the selected wave, -1 when the
// set is full.
int32_t insertPoint(MultipointWaveset& set, int32_t selectedWave, float x, float y, Closing closing,
                    int32_t* flags);
// Removes point i (0 < i < n) from every wave while n > 4; false otherwise.
bool removePoint(MultipointWaveset& set, int32_t i, int32_t selectedWave, int32_t* flags);
// Sets both shape factors of the flagged points of wave w (all 32 slots when
// flags is null) to the value.
void applyShape(MultipointWaveset& set, int32_t w, float value, const int32_t* flags);
// x[i] = i / n for the points after point 0.
void distribute(MultipointWaveset& set, int32_t w);
// Every point takes point 0's level.
void clearLevels(MultipointWaveset& set, int32_t w);
// The flagged points after the first flagged one go onto the line through
// the first and the last flagged point (horizontal when the first is point
// 0). False, with the log line, when none is flagged.
bool lineUp(MultipointWaveset& set, int32_t w, const int32_t* flags);

// Wave operations on either block; waves outside 0..15 change nothing.
void moveWave(MultipointWaveset& set, int32_t from, int32_t to);
void moveWave(MultipointWaveValues& values, int32_t from, int32_t to);
// False when from = to (nothing copied).
bool copyWave(MultipointWaveset& set, int32_t from, int32_t to);
bool copyWave(MultipointWaveValues& values, int32_t from, int32_t to);
// Fills the waves strictly between a and b by straight interpolation; false
// when none lies between.
bool morphWaves(MultipointWaveset& set, int32_t a, int32_t b);
bool morphWaves(MultipointWaveValues& values, int32_t a, int32_t b);

// On the 128 values of one wave (indices wrap around).
void blur(float* values);
void sharpen(float* values);
void maximize(float* values);

// The process-wide buffer of 256 samples that thumbnails are rendered into.
float* thumbnailBuffer();
// Renders wave w into the buffer: from the rendered values in draw mode,
// else the curve through the points (signal values, positive up).
void renderWave(const MultipointWaveset& set, const MultipointWaveValues& values, int32_t w,
                bool drawMode, Closing closing);
// Reduces the buffer in place to count values (1..256), each the sample of
// largest magnitude of its bin (0 for an empty bin).
float* reduceThumbnail(int32_t count);

// The clipboard shared by all multipoint editors.
struct Clipboard
{
    MultipointWaveset set;
    MultipointWaveValues values;
    bool filled = false;
};
Clipboard& clipboard();

} // namespace AM_Multipoint
