// The tuning file reader and the loader that limits and hands on its table.
#include "modules/AM_TuningFile.h"

#include "AudioModulesFrame/framework/AM_ParameterInterface.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{

std::vector<float> parse(const char* text)
{
    std::vector<float> table(kTuningNotes, -1.0f);
    AM_parseTuningFile(table.data(), text);
    return table;
}

} // namespace

TEST(TuningFile, ReadsNoteLinesOfBothSections)
{
    struct Case
    {
        const char* text;
        int note;
        float expected;
    } cases[] = {
        {"", 69, 69.0f},
        {"[Tuning]\nnote 69=6900\n", 69, 69.0f},
        {"[Tuning]\r\n  note 69 = 6950.5\r\n", 69, 69.505f},
        {"[Tuning]\nNote 69=7000\n", 69, 69.0f},
        {"[Tuning]\n; note 69=7000\n", 69, 69.0f},
        {"[Tuning]\nnote 69 7000\n", 69, 69.0f},
        {"[Tuning]\nnote 60=6000\n[Exact Tuning]\nnote 60=6010.0\n", 60, 60.1f},
        {"[Exact Tuning]\nnote 60=6010.0\n[Tuning]\nnote 60=6000\n", 60, 60.1f},
        {"[Tuning]\n[Other]\nnote 60=1\n", 60, 60.0f},
        {"x[Tuning]\n\tnote 0=-50\n", 0, -0.5f},
        {"[Tuning]\nnote 127=15000\n", 127, 150.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(parse(c.text)[static_cast<size_t>(c.note)], c.expected, 1e-4) << c.text;
}

TEST(TuningFile, IgnoresNotesOutOfRangeAndLogsBadValues)
{
    qxr_test::LogCapture log;
    const std::vector<float> table =
        parse("[Tuning]\nnote 128=12800\nnote -1=0\nnote 5=\nnote 99999999999=3\n");
    for (int n = 0; n < kTuningNotes; ++n)
        EXPECT_EQ(table[static_cast<size_t>(n)], static_cast<float>(n));
    EXPECT_TRUE(log.contains("bad line! found vars: 0"));

    // A line longer than the reader keeps is cut, not overrun.
    const std::string longLine = "[Tuning]\nnote 3=" + std::string(2000, '1') + "\n";
    EXPECT_NO_FATAL_FAILURE(parse(longLine.c_str()));
}

namespace
{

class BlockSink : public AM_ParameterInterface
{
public:
    BlockSink() : AM_ParameterInterface(nullptr, "Sink: sink") {}
    int32_t getStateSize() override { return 0; }
    int32_t getParameterBlockSize() override { return 0; }
    void setParameterValue(int32_t, float, float, bool) override {}
    void setParameterValueComplex(int32_t id, const void* data, uint32_t size) override
    {
        lastID = id;
        values.assign(static_cast<const float*>(data),
                      static_cast<const float*>(data) + size / sizeof(float));
    }
    const char* getStateInfo(int32_t*, int32_t, const char*) override { return nullptr; }
    void setStateInfo(const char*, int32_t, int32_t) override {}
    void* createBinaryState(int32_t*) override { return nullptr; }
    bool applyBinaryState(const void*) override { return false; }

    int32_t lastID = -1;
    std::vector<float> values;
};

} // namespace

TEST(TuningFile, LoaderTerminatesLimitsAndNeedsTheParameter)
{
    BlockSink sink;
    // No terminator after the bytes: the loader copies them first.
    const char bytes[] = {'[', 'T', 'u', 'n', 'i', 'n', 'g', ']', '\n', 'n', 'o', 't', 'e',
                          ' ', '1', '=', '2', '0', '0', '0', '0', '\n', 'n', 'o', 't', 'e'};
    ASSERT_TRUE(AM_loadTuning(sink, 7, bytes, sizeof bytes));
    EXPECT_EQ(sink.lastID, 7);
    ASSERT_EQ(sink.values.size(), 128u);
    EXPECT_EQ(sink.values[1], 150.0f);
    EXPECT_EQ(sink.values[2], 2.0f);

    qxr_test::LogCapture log;
    BlockSink untouched;
    EXPECT_FALSE(AM_loadTuning(untouched, -1, bytes, sizeof bytes));
    EXPECT_TRUE(log.contains("Error can't load tuning: Tune Parameter ID not set."));
    EXPECT_TRUE(untouched.values.empty());
}
