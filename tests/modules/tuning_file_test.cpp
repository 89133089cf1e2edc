// The tuning file reader, the table of a file's bytes, and the pitches the
// product's engine plays from such a table.
#include "modules/AM_TuningFile.h"

#include "AudioModulesFrame/framework/AM_MidiEventTypes.h"
#include "ProductPatchRig.h"
#include "support/LogCapture.h"
#include "support/Spectrum.h"

#include <gtest/gtest.h>

#include <cmath>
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

constexpr double kRateHz = 48000.0;

// The frequency a key plays in the product's engine, looked for within two
// semitones of nearHz: with the table of a tuning file's text in force when
// there is one, and the pitch wheel at bend (-1 .. 1) from before the note.
double playedHz(const char* tuningText, float key, double nearHz, float bend = 0.0f)
{
    qxr_test::ProductRig rig(kRateHz);
    if (tuningText)
    {
        float table[kTuningNotes];
        AM_readTuningTable(table, tuningText, std::strlen(tuningText));
        rig.set("VCC", "MTunS", 1.0f);
        rig.manager->setParameterValueComplex(rig.id("VCC", "MTunT"), table, sizeof table);
    }
    rig.play(4096);
    if (bend != 0.0f)
        rig.manager->receiveMidiEvent(AM_MidiEventType::kPitchBend, 0, 0.0f, bend, 0);
    rig.noteOn(key);
    rig.play(16384 + 8192);
    const double twoSemitones = std::pow(2.0, 2.0 / 12.0);
    return qxr_test::strongestHz(rig.recordedLeft, 4096 + 8192, 16384, kRateHz,
                                 nearHz / twoSemitones, nearHz * twoSemitones);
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
        // A header named in a comment line starts no section: the real
        // ones below it are read.
        {"; the [Tuning] and [Exact Tuning] sections\n[Tuning]\nnote 69=6950\n", 69, 69.5f},
        {"  ;[Exact Tuning] wins\r\n[Tuning]\nnote 60=6000\n[Exact Tuning]\nnote 60=6010\n", 60,
         60.1f},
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

// A file whose only section headers stand in comment lines holds no
// tuning: it is refused rather than named while equal temperament sounds.
TEST(TuningFile, AFileWithItsHeadersOnlyInCommentsHoldsNoTuning)
{
    std::vector<float> table(kTuningNotes, -1.0f);
    const std::string comments = "; [Tuning]\n\t; [Exact Tuning]\nnote 69=6950\n";
    EXPECT_FALSE(AM_readTuningTable(table.data(), comments.data(), comments.size()));
    EXPECT_EQ(table[69], 69.0f);
    const std::string real = comments + "[Tuning]\nnote 69=6950\n";
    EXPECT_TRUE(AM_readTuningTable(table.data(), real.data(), real.size()));
    EXPECT_EQ(table[69], 69.5f);
}

// A text longer than any tuning (past which the reader's offsets would run
// out of an int's range, at 2 GiB) is not read: equal temperament, no tuning.
TEST(TuningFile, ATextLongerThanAnyTuningIsNotRead)
{
    std::vector<float> table(kTuningNotes, -1.0f);
    std::string text = "[Tuning]\nnote 69=6950\n";
    text.resize(kTuningMaxFileBytes, ';');
    EXPECT_TRUE(AM_readTuningTable(table.data(), text.data(), text.size()));
    EXPECT_EQ(table[69], 69.5f);
    text.push_back(';');
    EXPECT_FALSE(AM_readTuningTable(table.data(), text.data(), text.size()));
    EXPECT_EQ(table[69], 69.0f);
}

// A file's table through the engine: the notes it names play their cents,
// the ones it leaves out stay in equal temperament, and the pitch wheel
// bends on top of the tuned pitch.
TEST(TuningFile, TheEnginePlaysTheTableOfAFile)
{
    const char* file = "; two notes retuned\r\n[Tuning]\r\nnote 69=6950\r\nnote 60=5925.5\r\n";
    // The patch's defaults play a key an octave below its equal-tempered
    // frequency.
    const double plain69 = playedHz(nullptr, 69.0f, 220.0);
    ASSERT_NEAR(plain69, 220.0, 1.0);
    struct Case
    {
        float key;
        float bend; // the default range is two semitones each way
        double semitonesFrom69;
    } cases[] = {
        {69.0f, 0.0f, 0.5},
        {60.0f, 0.0f, -9.745},
        {64.0f, 0.0f, -5.0},
        {69.0f, 1.0f, 2.5},
    };
    for (const Case& c : cases)
    {
        const double expected = plain69 * std::pow(2.0, c.semitonesFrom69 / 12.0);
        // Within a tenth of a semitone, well apart from the untuned pitch.
        const double hz = playedHz(file, c.key, expected, c.bend);
        EXPECT_NEAR(std::log2(hz / expected) * 12.0, 0.0, 0.1)
            << "key " << c.key << " bend " << c.bend;
    }
}
