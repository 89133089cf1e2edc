// The filter cutoff calibration: the tables it builds against reference
// tables computed apart from the program (tests/data/cutoff_table_*.txt, made
// by tests/data/cutoff_table_reference.py), its refusals and log lines, the
// cubic lookup and the pre-shape mapping.
#include "OscTestRig.h"
#include "VoiceProcessRig.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using qxr_test::OscRig;

std::vector<Quintar_CutoffSegment> readReference(const std::string& name)
{
    std::istringstream in(qxr_test::readFile(std::string(QXR_TEST_DATA_DIR) + "/" + name));
    std::vector<Quintar_CutoffSegment> rows;
    std::string line;
    while (std::getline(in, line))
    {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        int row = 0;
        Quintar_CutoffSegment s{};
        fields >> row >> s.A >> s.B >> s.C >> s.D;
        rows.push_back(s);
    }
    return rows;
}

int occurrences(const qxr_test::LogCapture& log, const std::string& part)
{
    const std::string text = log.text();
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

void expectClose(float actual, float expected, int row, const char* column)
{
    EXPECT_NEAR(actual, expected, 1e-6f * std::fabs(expected) + 1e-12f)
        << "row " << row << " " << column;
}

struct TableCase
{
    float rate;
    int32_t quality;
    const char* file;
};

class CutoffTable : public ::testing::TestWithParam<TableCase>
{
};

TEST_P(CutoffTable, MatchesTheReferenceRows)
{
    const TableCase& c = GetParam();
    OscRig rig(1);
    rig.params().Quality = c.quality;
    ASSERT_TRUE(rig.osc->calibrate(c.rate));
    const std::vector<Quintar_CutoffSegment> reference = readReference(c.file);
    ASSERT_EQ(reference.size(), 30u);
    for (int i = 0; i < 30; ++i)
    {
        const Quintar_CutoffSegment& got = rig.params().cutoffTable[i];
        expectClose(got.A, reference[static_cast<size_t>(i)].A, i, "A");
        expectClose(got.B, reference[static_cast<size_t>(i)].B, i, "B");
        expectClose(got.C, reference[static_cast<size_t>(i)].C, i, "C");
        expectClose(got.D, reference[static_cast<size_t>(i)].D, i, "D");
    }
    EXPECT_EQ(rig.params().CalibratedSampleRate, c.rate);
    EXPECT_EQ(rig.params().CalibratedQuality, c.quality);
}

// 48000 uses its own table alone (w = 0); 36000 extrapolates below the 44100
// table (w = -2.0769); 96000 at High is the 96000 table at 4x.
INSTANTIATE_TEST_SUITE_P(Rates, CutoffTable,
                         ::testing::Values(TableCase{48000.0f, 0, "cutoff_table_48000_0.txt"},
                                           TableCase{36000.0f, 0, "cutoff_table_36000_0.txt"},
                                           TableCase{96000.0f, 1, "cutoff_table_96000_1.txt"}));

TEST(Calibration, RefusesWithoutABlockAndBelow36000AndRepeatsNothing)
{
    qxr_test::LogCapture log;
    {
        OscRig unlaid(0);
        EXPECT_FALSE(unlaid.osc->calibrate(48000.0f));
    }
    EXPECT_TRUE(log.contains("myParams== NULL"));

    OscRig rig(1);
    const Quintar_CutoffSegment before = rig.params().cutoffTable[10];
    log.clear();
    for (float rate : {35999.0f, 22050.0f, NAN})
        EXPECT_FALSE(rig.osc->calibrate(rate));
    EXPECT_EQ(occurrences(log, "inSampleRate < 36000.f "), 3);
    EXPECT_EQ(rig.params().cutoffTable[10].D, before.D);
    EXPECT_EQ(rig.params().CalibratedSampleRate, 0.0f);

    log.clear();
    EXPECT_TRUE(rig.osc->calibrate(44100.0f));
    EXPECT_TRUE(log.contains("calibrate( float inSampleRate ) - 44100.00"));
    log.clear();
    EXPECT_FALSE(rig.osc->calibrate(44100.0f));
    EXPECT_TRUE(log.text().empty());
    rig.params().Quality = 1;
    EXPECT_TRUE(rig.osc->calibrate(44100.0f));
}

TEST(Calibration, AQualityWithoutATableIsTakenWithoutBuilding)
{
    OscRig rig(1);
    const Quintar_CutoffSegment before = rig.params().cutoffTable[12];
    rig.params().Quality = 2;
    EXPECT_TRUE(rig.osc->calibrate(48000.0f));
    EXPECT_EQ(rig.params().CalibratedQuality, 2);
    EXPECT_EQ(rig.params().cutoffTable[12].D, before.D);
    EXPECT_FALSE(rig.osc->calibrate(48000.0f));
}

TEST(Calibration, LookupIsContinuousAndClampsTo0And150)
{
    OscRig rig(1);
    ASSERT_TRUE(rig.osc->calibrate(48000.0f));
    const Quintar_CutoffSegment* table = rig.params().cutoffTable;
    for (int i = 0; i < 25; ++i)
    {
        EXPECT_FLOAT_EQ(Quintar_Osc::cutoffCoefficient(table, 6.0f * i), table[i].D) << i;
        // The end of a segment meets the start of the next.
        const Quintar_CutoffSegment& s = table[i];
        EXPECT_NEAR(s.A - s.B + s.C + s.D, table[i + 1].D, 1e-6f * table[i + 1].D) << i;
    }
    EXPECT_EQ(Quintar_Osc::cutoffCoefficient(table, 200.0f), table[25].D);
    EXPECT_EQ(Quintar_Osc::cutoffCoefficient(table, 150.0f), table[25].D);
    EXPECT_EQ(Quintar_Osc::cutoffCoefficient(table, -20.0f), table[0].D);
    EXPECT_EQ(Quintar_Osc::cutoffCoefficient(table, NAN), table[0].D);
    // g rises with the cutoff below the top rows, where the clamp of w holds
    // it and the spline overshoots a little.
    for (float c = 1.0f; c < 126.0f; c += 1.0f)
        EXPECT_GT(Quintar_Osc::cutoffCoefficient(table, c),
                  Quintar_Osc::cutoffCoefficient(table, c - 1.0f))
            << c;
}

TEST(Calibration, BuildContinuesTheOffsetLinearlyOutsideTheMeasuredRows)
{
    // Two measured rows (notes 60 and 66) with offsets -1 and -2: the rows
    // below continue the offset by +1 per row, those above by -1 per row.
    Quintar_CutoffRow rows[32] = {};
    for (int i = 0; i < 30; ++i)
        rows[i] = Quintar_CutoffRow{6.0f * i, 6.0f * i, 0.0f};
    rows[10] = Quintar_CutoffRow{60.0f, 59.0f, 1.0f};
    rows[11] = Quintar_CutoffRow{66.0f, 64.0f, 1.0f};
    Quintar_CutoffSegment table[30] = {};
    Quintar_Osc::buildCutoffTable(rows, 32, 96000.0f, table);
    auto g = [](float mapped)
    {
        const float w =
            0.5f * std::min(1382.3008f / 96000.0f * std::exp2((mapped - 69.0f) / 12.0f), 0.79f);
        return ((0.13333334f * w * w + 0.33333334f) * w * w + 1.0f) * w;
    };
    EXPECT_NEAR(table[9].D, g(54.0f), 2e-4f * g(54.0f));    // offset 0
    EXPECT_NEAR(table[0].D, g(9.0f), 2e-4f * g(9.0f));      // offset +9
    EXPECT_NEAR(table[12].D, g(69.0f), 2e-4f * g(69.0f));   // offset -3
    EXPECT_NEAR(table[29].D, g(154.0f), 2e-4f * g(154.0f)); // offset -20
    // The clamp at 0.79 holds the top of the range.
    EXPECT_NEAR(table[29].D, g(400.0f), 1e-6f);
}

TEST(PreShape, IdentityTableGivesTheNoteUpTo168)
{
    OscRig rig(0);
    for (float note : {6.5f, 12.0f, 57.3f, 100.0f, 161.9f, 162.0f, 167.5f, 168.0f})
        EXPECT_NEAR(Quintar_Osc::preShape(note), note, 1e-4f) << note;
    // Beyond the range the mapping holds its ends.
    EXPECT_NEAR(Quintar_Osc::preShape(400.0f), 168.0f, 1e-4f);
}

TEST(PreShape, TheLastSegmentEndsOnRow28WithoutReadingPastTheTable)
{
    OscRig rig(0);
    Quintar_CutoffRow* rows = Quintar_Osc::preShapeTable();
    rows[28].mapped = 150.0f;
    rows[29].mapped = 150.0f;
    EXPECT_FLOAT_EQ(Quintar_Osc::preShape(168.0f), 150.0f);
    OscRig identity(0);
    EXPECT_EQ(rows[28].mapped, 168.0f);
}

// The calibrated instance recalibrates when the rate moved by more than 1 Hz
// or the Quality changed; the analytic instance never does.
TEST(Calibration, TheCalibratedProcessRecalibratesWhenRateOrQualityMoves)
{
    qxr_test::VoiceProcessRig rig(1);
    Quintar_OscParams& p = rig.params();
    ASSERT_EQ(rig.process, &Quintar_Osc::processVoice);
    EXPECT_EQ(p.CalibratedSampleRate, 48000.0f);
    rig.context().setSampleRate(48000.5);
    rig.run(0);
    EXPECT_EQ(p.CalibratedSampleRate, 48000.0f);
    rig.context().setSampleRate(44100.0);
    rig.run(0);
    EXPECT_EQ(p.CalibratedSampleRate, 44100.0f);
    p.Quality = 1;
    rig.run(0);
    EXPECT_EQ(p.CalibratedQuality, 1);

    qxr_test::LogCapture log;
    rig.context().setSampleRate(22050.0);
    for (int i = 0; i < 10; ++i)
        rig.run(0);
    // Below 36000 the table is built once for the rate itself, without a
    // line per call.
    EXPECT_EQ(p.CalibratedSampleRate, 22050.0f);
    EXPECT_EQ(occurrences(log, "inSampleRate < 36000.f "), 0);
    EXPECT_EQ(occurrences(log, "calibrate( float inSampleRate ) - 22050.00"), 1);

    rig.context().setSampleRate(0.5);
    rig.chooseProcess();
    ASSERT_EQ(rig.process, &Quintar_Osc::processVoiceAnalytic);
    rig.context().setSampleRate(96000.0);
    rig.run(0);
    EXPECT_EQ(p.CalibratedSampleRate, 22050.0f);
}

} // namespace
