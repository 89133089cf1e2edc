// VexoParameter: the host record of one descriptor and its conversions.
#include "AM_VST3/AM_VST3_VexoParameter.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Steinberg::Vst;

namespace
{

// Published descriptors carry a spare of 7, others all ones, so the expected record id shows which
// number it was built from.
ParamInfo descriptor(uint32_t type, float minimum, float maximum, float fallback, bool published)
{
    ParamInfo info("Cut", "Cutoff Frequency", type, minimum, maximum, fallback, "Hz");
    info.ParamID = 42;
    info.flags = published ? AM_ParamFlag::kPublished : 0;
    // A published parameter is expected under its spare, 7; an unpublished one under 100000 plus
    // ParamID, here 100042.
    info.spare = published ? 7 : 0xFFFFFFFFu;
    // Unit 0 is the root unit in VST3, so module 3 is expected as unit 4.
    info.moduleIndex = 3;
    return info;
}

// Stops at 128 characters, the size of a VST3 String128, even when no terminator is found. The
// cast suits ASCII titles only.
std::string narrow(const char16_t* text)
{
    std::string out;
    for (size_t i = 0; i < 128 && text[i]; ++i)
        out += static_cast<char>(text[i]);
    return out;
}

} // namespace

TEST(Vst3Parameter, RecordCarriesIdentifierTitlesStepsUnitAndDefault)
{
    struct Row
    {
        uint32_t type;
        float minimum;
        float maximum;
        float fallback;
        bool published;
        ParamID id;
        int32_t steps;
        int32_t flags;
        double normalized;
    };
    // Defaults are clamped, then normalized: 2 in 0..8 gives 0.25, 5 in 0..1 gives 1.0, -4 gives
    // 0.0. The empty range 3..3 must give 0.0 instead of dividing by zero, and a 2.7 wide integer
    // range has 2 steps, not 3.
    const Row rows[] = {
        {AM_ParamType::kInteger, 0, 8, 2, true, 7, 8, ParameterInfo::kCanAutomate, 0.25},
        {AM_ParamType::kFloat, -1, 1, 0, false, 100042, 0, 0, 0.5},
        {AM_ParamType::kMeter, 0, 1, 5, true, 7, 0,
         ParameterInfo::kCanAutomate | ParameterInfo::kIsReadOnly, 1.0},
        {AM_ParamType::kFloat, 3, 3, 3, true, 7, 0, ParameterInfo::kCanAutomate, 0.0},
        {AM_ParamType::kInteger, 0, 2.7f, -4, true, 7, 2, ParameterInfo::kCanAutomate, 0.0},
    };
    for (const Row& row : rows)
    {
        const VexoParameter parameter(
            descriptor(row.type, row.minimum, row.maximum, row.fallback, row.published));
        const ParameterInfo& info = parameter.getInfo();
        EXPECT_EQ(info.id, row.id);
        EXPECT_EQ(narrow(info.title), "Cutoff Frequency");
        EXPECT_EQ(narrow(info.shortTitle), "Cut");
        // The unit stays empty although the descriptor says "Hz".
        EXPECT_EQ(info.units[0], 0);
        EXPECT_EQ(info.stepCount, row.steps);
        EXPECT_EQ(info.flags, row.flags);
        EXPECT_DOUBLE_EQ(info.defaultNormalizedValue, row.normalized);
        // A new parameter starts at its default.
        EXPECT_DOUBLE_EQ(parameter.getNormalized(), row.normalized);
        EXPECT_EQ(info.unitId, 4);
        EXPECT_EQ(parameter.getPrecision(), 4);
        EXPECT_EQ(parameter.canAutomate(), row.published);
    }
}

TEST(Vst3Parameter, ConversionsRoundIntegersAndClampNormalizedValues)
{
    const VexoParameter integer(descriptor(AM_ParamType::kInteger, 0, 8, 0, true));
    EXPECT_EQ(integer.toPlain(0.3), 2.0);  // 2.4 rounds down
    EXPECT_EQ(integer.toPlain(0.32), 3.0); // 2.56 rounds up
    // Text has two decimals even for an integer parameter.
    EXPECT_EQ(integer.toString(1.0), "8.00");
    const VexoParameter range(descriptor(AM_ParamType::kFloat, -1, 1, 0, true));
    EXPECT_FLOAT_EQ(static_cast<float>(range.toPlain(0.75)), 0.5f);
    EXPECT_EQ(range.toNormalized(5.0), 1.0);
    EXPECT_EQ(range.toNormalized(-5.0), 0.0);
    EXPECT_EQ(range.toString(0.25), "-0.50");
    double v = -1.0;
    EXPECT_TRUE(range.fromString(" 0.5 dB", v));
    // (0.5 + 1) / 2 = 0.75; the leading space and the unit are ignored.
    EXPECT_DOUBLE_EQ(v, 0.75);
    // Text without a number, a null pointer and NaN are refused, and v must keep its 0.75.
    EXPECT_FALSE(range.fromString("dB", v));
    EXPECT_FALSE(range.fromString(nullptr, v));
    EXPECT_FALSE(range.fromString("nan", v));
    EXPECT_DOUBLE_EQ(v, 0.75);
    // With minimum equal to maximum, every position reads as 2 and the value maps back to 0.
    const VexoParameter flat(descriptor(AM_ParamType::kFloat, 2, 2, 2, true));
    EXPECT_EQ(flat.toPlain(0.9), 2.0);
    EXPECT_EQ(flat.toNormalized(2.0), 0.0);
}

// Values typed into the host as they are shown and spoken: a k after the
// number is thousands ("1k" of a cutoff is 1000 Hz, not 1), a unit after
// the number is left out, a comma may be the decimal point.
TEST(Vst3Parameter, TypedThousandsAndUnitsGiveTheValueMeant)
{
    const VexoParameter cutoff(descriptor(AM_ParamType::kFloat, 0, 20000, 0, true));
    const VexoParameter gain(descriptor(AM_ParamType::kFloat, -24, 24, 0, true));
    struct Row
    {
        const VexoParameter* parameter;
        const char* typed;
        double plain;
    };
    // A k counts as thousands alone or before Hz, in either case; in "3 kg" it belongs to another
    // unit, so the value stays 3.
    const Row rows[] = {
        {&cutoff, "1k", 1000.0},   {&cutoff, "2.5k", 2500.0},       {&cutoff, "1.2 kHz", 1200.0},
        {&cutoff, "1,5K", 1500.0}, {&cutoff, " 12.5 khz", 12500.0}, {&cutoff, "440 Hz", 440.0},
        {&cutoff, "3 kg", 3.0},    {&gain, "-3 dB", -3.0},          {&gain, "+1.5dB", 1.5},
    };
    for (const Row& row : rows)
    {
        double v = -1.0;
        ASSERT_TRUE(row.parameter->fromString(row.typed, v)) << row.typed;
        // Compared as plain values after a round trip: "1k" becomes 1000 / 20000 = 0.05 and back,
        // hence the tolerance.
        EXPECT_NEAR(row.parameter->toPlain(v), row.plain, 1e-3) << row.typed;
    }
    double v = -1.0;
    // The number must come first, and a refused text leaves v at -1.
    EXPECT_FALSE(cutoff.fromString("k", v));
    EXPECT_FALSE(cutoff.fromString("kHz 1", v));
    EXPECT_EQ(v, -1.0);
}
