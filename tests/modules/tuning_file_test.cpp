// The tuning file reader and the table of a file's bytes.
#include "modules/AM_TuningFile.h"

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

// A file's bytes carry no terminator; entries above 150 semitones are
// limited, and ones that are no number a note can sound at are the note.
TEST(TuningFile, AFilesTableIsTerminatedAndLimited)
{
    const char bytes[] = {'[', 'T', 'u', 'n', 'i', 'n', 'g',  ']', '\n', 'n', 'o', 't', 'e',
                          ' ', '1', '=', '2', '0', '0', '0',  '0', '\n', 'n', 'o', 't', 'e',
                          ' ', '3', '=', 'n', 'a', 'n', '\n', 'n', 'o',  't', 'e'};
    std::vector<float> table(kTuningNotes, -1.0f);
    AM_readTuningTable(table.data(), bytes, sizeof bytes);
    EXPECT_EQ(table[1], 150.0f);
    EXPECT_EQ(table[2], 2.0f);
    EXPECT_EQ(table[3], 3.0f);
    EXPECT_EQ(table[127], 127.0f);
    AM_readTuningTable(table.data(), nullptr, 0);
    EXPECT_EQ(table[1], 1.0f);
}
