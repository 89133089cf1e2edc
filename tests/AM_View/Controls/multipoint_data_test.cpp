// The multipoint waveset's curve and operations: the Hermite segments and
// how the waves close, point insertion (clamped, other waves keep their
// shape) and removal, shape presets, line up, moving, copying and morphing
// waves, blur, sharpen, maximize and thumbnails, and counts from outside
// kept to 4..32.
#include "AM_View/Controls/AM_View_MultiPointData.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using Closing = AM_Multipoint::Closing;
using qxr_test::LogCapture;
constexpr Closing kCyclic = Closing::kCyclic;
constexpr Closing kOneShot = Closing::kOneShot;

// Every wave w carries a marker: point 1's level is w / 20.
MultipointWaveset marked()
{
    MultipointWaveset s = MultipointWaveset::makeDefault();
    // The markers run from 0 in wave 0 to 0.75 in wave 15, all different, so a level read after a
    // move or copy tells which wave it came from.
    for (int32_t w = 0; w < 16; ++w)
        s.y[w][1] = static_cast<float>(w) / 20.0f;
    return s;
}

TEST(MultipointData, BlocksHaveTheirLayoutAndTheDefaultFourPoints)
{
    const MultipointWaveset s = MultipointWaveset::makeDefault();
    EXPECT_EQ(s.pointCount, 4);
    // The block is read as a flat float array, as another holder of the same bytes would index it:
    // 16 waves of 32 slots put x at 0 to 511 and y from 512 on. Wave 5, point 2 is raw[162] in x;
    // point 3 is raw[675] in y. Reordering or resizing the fields breaks these indices.
    const float* raw = reinterpret_cast<const float*>(&s);
    EXPECT_FLOAT_EQ(raw[32 * 5 + 2], 0.5f) << "x of wave 5, point 2";
    EXPECT_FLOAT_EQ(raw[512 + 32 * 5 + 3], -0.5f) << "y of wave 5, point 3";
    EXPECT_EQ(s.x[0][4], 0.0f);
}

TEST(MultipointData, OutsideCountsAreKeptToFourToThirtyTwo)
{
    MultipointWaveset s = MultipointWaveset::makeDefault();
    for (const auto& [given, kept] :
         {std::pair{-7, 4}, {0, 4}, {4, 4}, {17, 17}, {32, 32}, {33, 32}, {0x7FFFFFFF, 32}})
    {
        s.pointCount = given;
        EXPECT_EQ(s.count(), kept) << given;
    }
    // Rendering and editing a block whose count is out of range stay in the
    // 32 slots.
    s.pointCount = 1000;
    // No result is checked here; the call only has to return without running past the arrays.
    AM_Multipoint::renderWave(s, MultipointWaveValues{}, 3, false, kCyclic);
    // A count of 1000 is taken as 32, which is a full set, so the insertion is refused with -1.
    EXPECT_EQ(AM_Multipoint::insertPoint(s, 0, 0.5f, 0.0f, kCyclic, nullptr), -1);
}

TEST(MultipointData, SegmentsPassThroughTheirPointsAndCloseByTheMode)
{
    MultipointWaveset s = MultipointWaveset::makeDefault();
    // The segment ends are its handles' levels.
    EXPECT_FLOAT_EQ(AM_Multipoint::levelOnSegment(s, 0, 1, 0.1f, kCyclic), 0.5f);
    // Segment 1 runs from point 1 to point 2. levelOnSegment takes x in the whole cycle, whereas
    // levelAt below takes the position within the segment, 0 to 1.
    EXPECT_FLOAT_EQ(AM_Multipoint::levelOnSegment(s, 0, 1, 0.5f, kCyclic), 0.0f);
    // The last segment ends at point 0's level (cyclic) or the bottom.
    s.y[0][0] = -0.25f;
    EXPECT_FLOAT_EQ(AM_Multipoint::levelOnSegment(s, 0, 3, 1.0f, kCyclic), -0.25f);
    // Levels grow downwards, so 1.0 is the bottom; point 0's level of -0.25 plays no part in this
    // mode.
    EXPECT_FLOAT_EQ(AM_Multipoint::levelOnSegment(s, 0, 3, 1.0f, kOneShot), 1.0f);
    // Linear factors give a straight line; 1/3 the Catmull-Rom tangent:
    // m0 = D - 0.5 (Pp - 2 P0 + P1) = -0.5 - 0.5 (0.5 - 0 - 0.5) = -0.5 at
    // point 2 (0 -> -0.5, Pp 0.5, Pn -0.25).
    EXPECT_NEAR(AM_Multipoint::levelAt(s, 0, 2, 0.5f, kCyclic), -0.25f, 1e-6);
    // Segment 2 is bent by the outgoing factor of its start and the incoming factor of its end, so
    // both must be set to make the whole segment smooth.
    s.outShape[0][2] = AM_Multipoint::kSmooth;
    s.inShape[0][3] = AM_Multipoint::kSmooth;
    // m1 = D + 0.5 (Pn - 2 P1 + P0) = -0.5 + 0.5 (-0.25 + 1) = -0.125;
    // level(0.5) = P0 + m0/2 + (3D - 2m0 - m1)/4 + (m0 + m1 - 2D)/8.
    const float m0 = -0.5f;
    // The -0.25 in this tangent is point 0's level set above, since the neighbour after the last
    // point is point 0 of the next cycle. The expected level is -0.25 - 0.09375 + 0.046875 =
    // -0.296875, against -0.25 on the straight line.
    const float m1 = -0.125f;
    const float d = -0.5f;
    EXPECT_NEAR(AM_Multipoint::levelAt(s, 0, 2, 0.5f, kCyclic),
                m0 / 2 + (3 * d - 2 * m0 - m1) / 4 + (m0 + m1 - 2 * d) / 8, 1e-6);
    // Two points at one x: the segment is evaluated at its middle.
    s.x[0][2] = s.x[0][1];
    // A segment of no width would turn a division by its width into infinity or NaN; the test asks
    // only for a finite level.
    EXPECT_TRUE(std::isfinite(AM_Multipoint::levelOnSegment(s, 0, 1, 0.3f, kCyclic)));
}

TEST(MultipointData, InsertionClampsXAndYAndKeepsTheOtherWavesCurves)
{
    struct Row
    {
        // x and y are the request; placed and level are what the edited wave must hold after
        // clamping.
        float x, y, placed, level;
    };
    for (const auto& [x, y, placed, level] :
         {Row{1.2f, 0.8f, 0.999f, 0.8f}, Row{-0.5f, 0.8f, 0.001f, 0.8f},
          Row{0.3f, 0.8f, 0.3f, 0.8f}, Row{0.3f, -1.1f, 0.3f, -1.0f}, Row{0.6f, 1.3f, 0.6f, 1.0f}})
    {
        MultipointWaveset s = marked();
        float before[16];
        // The old curves have to be sampled before the insertion changes every wave, and at the
        // clamped position, not the requested one. Wave 10 falls from 0.5 at x 0.1 to 0 at x 0.5,
        // so at 0.3 its new point must get 0.25.
        for (int32_t w = 0; w < 16; ++w)
            before[w] = AM_Multipoint::levelOnSegment(s, w, AM_Multipoint::segmentOf(s, w, placed),
                                                      placed, kCyclic);
        const int32_t slot = AM_Multipoint::insertPoint(s, 4, x, y, kCyclic, nullptr);
        EXPECT_EQ(s.pointCount, 5);
        ASSERT_GE(slot, 1) << "never before point 0";
        EXPECT_FLOAT_EQ(s.x[4][slot], placed) << x;
        EXPECT_FLOAT_EQ(s.y[4][slot], level) << y;
        // All waves start with the same x values, so the slot returned for wave 4 is the new
        // point's slot in the others too.
        for (int32_t w = 0; w < 16; ++w)
        {
            for (int32_t i = 1; i < 5; ++i)
                EXPECT_LE(s.x[w][i - 1], s.x[w][i]) << "ordered, wave " << w;
            if (w != 4)
            {
                EXPECT_NEAR(s.y[w][slot], before[w], 1e-6) << "wave " << w << " at " << x;
            }
        }
    }
    // A full set takes no point.
    MultipointWaveset full = MultipointWaveset::makeDefault();
    // Only the count is raised; the slots past the default four keep their zeros, as the refusal
    // depends on the count alone.
    full.pointCount = 32;
    EXPECT_EQ(AM_Multipoint::insertPoint(full, 0, 0.5f, 0.0f, kCyclic, nullptr), -1);
    EXPECT_EQ(full.pointCount, 32);
}

TEST(MultipointData, RemovalCarriesThePointOutOfEveryWaveWhileMoreThanFour)
{
    MultipointWaveset s = marked();
    EXPECT_FALSE(AM_Multipoint::removePoint(s, 2, 0, nullptr)) << "four points stay";
    AM_Multipoint::insertPoint(s, 0, 0.7f, 0.1f, kCyclic, nullptr);
    // There are 33 flags, one for each of the 32 slots and one more for the end handle, which sits
    // at the index equal to the count. Points 1 and 3 are selected here.
    int32_t flags[33] = {0, 1, 0, 1, 0};
    EXPECT_FALSE(AM_Multipoint::removePoint(s, 0, 0, flags)) << "point 0 is the anchor";
    // With five points, index 5 is the end handle and not a point, so it can't be removed.
    EXPECT_FALSE(AM_Multipoint::removePoint(s, 5, 0, flags));
    // The removed point is carried to the slot just past the new count while the later ones move
    // down: x 0, 0.1, 0.5, 0.7, 0.9 leaves 0, 0.5, 0.7, 0.9 in use and the old point 1 in slot 4.
    ASSERT_TRUE(AM_Multipoint::removePoint(s, 1, 0, flags));
    EXPECT_EQ(s.pointCount, 4);
    for (int32_t w = 0; w < 16; ++w)
    {
        EXPECT_FLOAT_EQ(s.x[w][1], 0.5f);
        EXPECT_FLOAT_EQ(s.y[w][4], static_cast<float>(w) / 20.0f) << "the removed point's slot";
    }
    EXPECT_EQ(flags[2], 1) << "the selection moves with its points";
    EXPECT_EQ(flags[4], 1) << "the removed point's flag goes with it";
}

TEST(MultipointData, ShapePresetsSpacingAndLevelsWorkOnOneWave)
{
    MultipointWaveset s = MultipointWaveset::makeDefault();
    // With flags, a preset touches only the selected points, here point 2; with a null pointer it
    // fills every slot of the wave.
    int32_t flags[33] = {0, 0, 1};
    AM_Multipoint::applyShape(s, 3, AM_Multipoint::kPeaks, flags);
    EXPECT_EQ(s.inShape[3][2], -1.0f);
    EXPECT_EQ(s.outShape[3][1], 0.0f);
    AM_Multipoint::applyShape(s, 3, AM_Multipoint::kSmooth, nullptr);
    EXPECT_EQ(s.outShape[3][31], 0.33333334f) << "all 32 slots";
    EXPECT_EQ(s.outShape[2][0], 0.0f);
    // Spacing is i / count, so four points land on 0, 0.25, 0.5 and 0.75, leaving room for the
    // closing segment.
    AM_Multipoint::distribute(s, 3);
    EXPECT_FLOAT_EQ(s.x[3][3], 0.75f);
    EXPECT_FLOAT_EQ(s.x[2][3], 0.9f);
    s.y[3][0] = 0.2f;
    // Clearing gives the points the level of point 0 rather than zero.
    AM_Multipoint::clearLevels(s, 3);
    EXPECT_FLOAT_EQ(s.y[3][2], 0.2f);
}

TEST(MultipointData, LineUpRunsThroughTheFirstAndLastSelectedPoint)
{
    MultipointWaveset s = MultipointWaveset::makeDefault();
    AM_Multipoint::insertPoint(s, 0, 0.7f, 0.3f, kCyclic, nullptr); // slot 3
    // Points 1 (0.1, 0.5), 2 (0.5, 0), 3 (0.7, 0.3), 4 (0.9, -0.5).
    int32_t flags[33] = {0, 1, 0, 1, 1};
    ASSERT_TRUE(AM_Multipoint::lineUp(s, 0, flags));
    // The line falls by 1.0 over the 0.8 between points 1 and 4; at x 0.7 that is 0.5 - 0.75 =
    // -0.25.
    EXPECT_NEAR(s.y[0][3], 0.5f + (0.6f / 0.8f) * -1.0f, 1e-6);
    EXPECT_FLOAT_EQ(s.y[0][2], 0.0f) << "unselected points stay";
    EXPECT_FLOAT_EQ(s.y[0][4], -0.5f);
    // Starting at point 0 the line is horizontal at its level.
    int32_t fromAnchor[33] = {1, 0, 1, 0, 1};
    ASSERT_TRUE(AM_Multipoint::lineUp(s, 0, fromAnchor));
    EXPECT_FLOAT_EQ(s.y[0][2], 0.0f);
    EXPECT_FLOAT_EQ(s.y[0][4], 0.0f);
    LogCapture log;
    const int32_t none[33] = {};
    EXPECT_FALSE(AM_Multipoint::lineUp(s, 0, none));
    // The message is compared as it is logged, spelling included, so the two texts must change
    // together.
    EXPECT_TRUE(log.contains("damn, havn't found selected start..."));
}

TEST(MultipointData, MovingCopyingAndMorphingWaves)
{
    const MultipointWaveset original = marked();
    MultipointWaveset s = original;
    AM_Multipoint::moveWave(s, 0, 15);
    for (int32_t w = 0; w < 15; ++w)
        EXPECT_FLOAT_EQ(s.y[w][1], static_cast<float>(w + 1) / 20.0f);
    EXPECT_FLOAT_EQ(s.y[15][1], 0.0f) << "the old wave 0 last";
    AM_Multipoint::moveWave(s, 15, 0);
    // Exact equality holds because moving shifts whole waves without computing new levels.
    for (int32_t w = 0; w < 16; ++w)
        EXPECT_EQ(s.y[w][1], original.y[w][1]) << "moved back, wave " << w;

    // Both directions are tried, from a higher wave to a lower one and back.
    for (const auto& [from, to] : {std::pair{5, 2}, {2, 5}})
    {
        MultipointWaveset c = marked();
        EXPECT_TRUE(AM_Multipoint::copyWave(c, from, to));
        EXPECT_FLOAT_EQ(c.y[to][1], static_cast<float>(from) / 20.0f);
    }
    EXPECT_FALSE(AM_Multipoint::copyWave(s, 4, 4));
    EXPECT_FALSE(AM_Multipoint::copyWave(s, 4, 16));

    MultipointWaveset m = marked();
    EXPECT_FALSE(AM_Multipoint::morphWaves(m, 3, 4)) << "adjacent waves";
    m.y[0][1] = 0.0f;
    m.y[15][1] = 1.5f;
    // The ends may be given in either order. Wave k must get 0.1 k, so wave 14 gets 1.4: morphing
    // doesn't clamp levels.
    ASSERT_TRUE(AM_Multipoint::morphWaves(m, 15, 0));
    for (int32_t k = 1; k < 15; ++k)
        EXPECT_NEAR(m.y[k][1], 1.5f * static_cast<float>(k) / 15.0f, 1e-6);

    MultipointWaveValues v{};
    v.v[3][7] = 1.0f;
    // Waves 1 and 2 move up to 2 and 3, leaving 1.0 in wave 1 and 0 in wave 3 for the morph to
    // halve.
    AM_Multipoint::moveWave(v, 3, 1);
    EXPECT_EQ(v.v[1][7], 1.0f);
    EXPECT_TRUE(AM_Multipoint::morphWaves(v, 1, 3));
    EXPECT_FLOAT_EQ(v.v[2][7], 0.5f);
}

TEST(MultipointData, BlurSharpenAndMaximizeTheRenderedValues)
{
    float constant[128];
    std::fill(std::begin(constant), std::end(constant), 0.4f);
    AM_Multipoint::blur(constant);
    for (const float c : constant)
        EXPECT_FLOAT_EQ(c, 0.4f);
    float zeros[128] = {};
    AM_Multipoint::blur(zeros);
    AM_Multipoint::sharpen(zeros);
    // A silent wave has no peak to scale by; dividing by it would give NaN, which fails the
    // comparison with 0 below.
    AM_Multipoint::maximize(zeros);
    for (const float z : zeros)
        EXPECT_EQ(z, 0.0f);
    // An impulse at the wrap: blur spreads it to both ends and keeps its peak.
    float impulse[128] = {};
    impulse[0] = -0.8f;
    AM_Multipoint::blur(impulse);
    EXPECT_FLOAT_EQ(impulse[0], -0.8f);
    EXPECT_FLOAT_EQ(impulse[127], impulse[1]);
    // The neighbours get 4/6 of the peak, about -0.533, once the peak is back at -0.8.
    EXPECT_FLOAT_EQ(impulse[1], -0.8f * 4.0f / 6.0f);
    float edge[128] = {};
    edge[10] = 0.5f;
    AM_Multipoint::sharpen(edge);
    EXPECT_FLOAT_EQ(edge[10], 0.5f);
    EXPECT_LT(edge[9], 0.0f);
    float ranged[128];
    for (int32_t k = 0; k < 128; ++k)
        ranged[k] = 0.2f + 0.4f * static_cast<float>(k) / 127.0f;
    AM_Multipoint::maximize(ranged);
    EXPECT_FLOAT_EQ(ranged[127], 1.0f);
    // Both results fit subtracting 0.3, midway between 0 and the top value 0.6, then dividing by
    // 0.3: 0.2 becomes -0.1 / 0.3. Centring on the wave's own range of 0.2 to 0.6 would give -1
    // here.
    EXPECT_NEAR(ranged[0], -1.0f / 3.0f, 1e-6);
}

TEST(MultipointData, ThumbnailsRenderTheCurveAndKeepEachBinsPeak)
{
    MultipointWaveset s = MultipointWaveset::makeDefault();
    AM_Multipoint::renderWave(s, MultipointWaveValues{}, 0, false, kCyclic);
    // The buffer is shared by all renders: this pointer is fetched once, and the checks after the
    // second render read the new wave through it.
    const float* b = AM_Multipoint::thumbnailBuffer();
    EXPECT_FLOAT_EQ(b[25], -0.5f) << "sample int(256 x 0.1) is point 1, as a signal";
    EXPECT_FLOAT_EQ(b[128], 0.0f);
    EXPECT_FLOAT_EQ(b[230], 0.5f);
    // Four bins hold 64 samples each. Bin 0 covers sample 25 and bin 3 sample 230, and each keeps
    // its strongest value with its sign.
    const float* t = AM_Multipoint::reduceThumbnail(4);
    EXPECT_FLOAT_EQ(t[0], -0.5f);
    EXPECT_FLOAT_EQ(t[3], 0.5f);

    MultipointWaveValues v{};
    v.v[2][127] = 0.9f;
    v.v[2][1] = -0.3f;
    AM_Multipoint::renderWave(s, v, 2, true, kCyclic);
    // The index is int(126.5) = 126, so the 0.9 in value 127 isn't shown. Unlike curve levels,
    // drawn values keep their sign.
    EXPECT_FLOAT_EQ(b[255], v.v[2][255 * 127 / 256]);
    EXPECT_FLOAT_EQ(b[3], -0.3f) << "sample 3 shows value int(3 x 127 / 256) = 1";
    const float* all = AM_Multipoint::reduceThumbnail(1000);
    EXPECT_FLOAT_EQ(all[3], -0.3f) << "at most 256 bins, each one sample";

    // A block from outside with points beyond the cycle renders inside the
    // buffer.
    MultipointWaveset wild = MultipointWaveset::makeDefault();
    // Sample positions come from x, so 7, -3 and NaN could all index outside the 256 samples. The
    // two calls below have no expectation; they only have to finish.
    wild.x[1][2] = 7.0f;
    wild.x[1][3] = -3.0f;
    wild.x[1][1] = std::nanf("");
    AM_Multipoint::renderWave(wild, v, 1, false, kCyclic);
    AM_Multipoint::reduceThumbnail(20);
}

} // namespace
