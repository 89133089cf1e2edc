// MIDI programs of the audio manager: the banks and programs built from the
// "MIDI Programs" folder, the program change that applies a snapshot, the
// loading of one preset file by its extension and the bank cache file.
#include "MidiProgramFiles.h"
#include "ProductDataFolder.h"
#include "ProductRig.h"

#include "AudioModulesFrame/engine/AM_InstanceRecs.h"
#include "AudioModulesFrame/framework/AM_ParaMan.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{

using qxr_test::LogCapture;
using qxr_test::ProductRig;
using qxr_test::programFile;
using qxr_test::RecordingCodec;
using qxr_test::writeFile;

// The cache tests append their "Bank n: name (count)" lines to this text and compare the whole
// file, so the blank lines count too.
const char* const kCacheHeader =
    "// Cache file that speeds up loading of MIDI Banks\n\n\n#Banks: up to date\n";

// A test writes its preset files first and calls engage() afterwards, because the programs are
// read from the folder while the instance comes up.
class MidiPrograms : public qxr_test::ProductDataFolder
{
protected:
    std::string programs(const std::string& name) const { return presets("MIDI Programs/" + name); }
    // The codec gets its state before the rig exists, since building the programs loads presets
    // into the instance and must then put back what was there.
    void engage()
    {
        codec.state = "the state before";
        rig = std::make_unique<ProductRig>("TestHost", &codec);
    }
    // The record holds a null pointer when no programs were built. The static empty vector lets
    // the tests treat that as a list of size 0 and still return a reference.
    const std::vector<AM_MidiProgram>& list()
    {
        static const std::vector<AM_MidiProgram> none;
        const auto* made = rig->product.getInstanceRecord()->midiPrograms.load();
        return made ? *made : none;
    }
    std::string snapshotOf(const AM_MidiProgram& program)
    {
        return program.snapshot ? static_cast<const char*>(program.snapshot) : "<none>";
    }

    // Declared before rig, so it is destroyed after it: the rig keeps a pointer to this codec for
    // its whole life.
    RecordingCodec codec;
    std::unique_ptr<ProductRig> rig;
};

TEST_F(MidiPrograms, TheFolderGivesBanksOfPrograms)
{
    writeFile(programs("one.qxp"), "one");
    writeFile(programs("two.fxp"), programFile("two"));
    writeFile(programs("notes.txt"), "not a preset");
    writeFile(programs("Sub/broken.qxp"), "");
    writeFile(programs("Sub/three.qxp"), "three");
    writeFile(programs("Sub/Deeper/four.qxp"), "four");
    LogCapture log;
    engage();
    ASSERT_EQ(list().size(), 3u);
    struct Expected
    {
        const char* name;
        uint32_t bank;
        uint32_t program;
        const char* snapshot;
    };
    // The name repeats the numbers as "bank:program name", so a wrong number shows in the text as
    // well as in the fields.
    const Expected expected[] = {
        {"0:0 one", 0, 0, "one"}, {"0:1 two", 0, 1, "two"}, {"1:1 three", 1, 1, "three"}};
    for (size_t k = 0; k < list().size(); ++k)
    {
        EXPECT_STREQ(list()[k].name, expected[k].name);
        EXPECT_EQ(list()[k].bank, expected[k].bank);
        EXPECT_EQ(list()[k].program, expected[k].program);
        EXPECT_EQ(snapshotOf(list()[k]), expected[k].snapshot);
    }
    EXPECT_EQ(list()[2].path, std::filesystem::path(programs("Sub/three.qxp")));
    EXPECT_TRUE(log.contains("void AM_AudioMan::createMidiBank()"));
    // The preset that did not load keeps its number, without a program.
    EXPECT_TRUE(log.contains("ERROR: Could not load preset at '" + programs("Sub/broken.qxp")));
    // The instance ends with the state it had before: set again, in mode
    // 0, after the last preset.
    std::vector<std::string> texts;
    // A load in another mode gets a suffix, for example "one (mode 1)", so a single comparison of
    // texts checks the modes as well.
    for (const RecordingCodec::Load& load : codec.loads)
        texts.push_back(load.text +
                        (load.mode == 0 ? "" : " (mode " + std::to_string(load.mode) + ")"));
    // Three presets loaded and then the restore: the empty broken.qxp never reaches the codec, so
    // it leaves no entry between "two" and "three".
    EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + 4),
              (std::vector<std::string>{"one", "two", "three", "the state before"}));

    // The cache counts subfolders from 0, so Sub is bank 0 here although its programs carry bank
    // 1. The 2 matches the two numbers given out in Sub, 1:0 and 1:1, even though 1:0 has no
    // program.
    rig->product.writeMidiBankCache();
    EXPECT_EQ(qxr_test::readFile(programs("Midi.Bank.Cache.txt")),
              std::string(kCacheHeader) + "Bank 0: Sub (2)\n");
}

TEST_F(MidiPrograms, AProgramChangeAppliesTheSnapshotOfTheCurrentBank)
{
    writeFile(programs("one.qxp"), "one");
    writeFile(programs("two.qxp"), "two");
    writeFile(programs("Sub/bad.qxp"), "");
    writeFile(programs("Sub/three.qxp"), "three");
    engage();
    // Drops what building the programs applied, so that only the program changes below are
    // compared.
    codec.applied.clear();
    char name[64] = "unchanged";
    EXPECT_TRUE(rig->product.setMidiProgram(1, name));
    EXPECT_STREQ(name, "0:1 two");
    EXPECT_EQ(codec.applied, std::vector<std::string>{"two"});
    // The render fades the new sound in.
    EXPECT_EQ(rig->product.getPresetFadeGain(), 0.0f);
    EXPECT_EQ(rig->product.getPresetFadeStage(), 1);
    // Bank 0 holds programs 0 and 1, so 2 lies just past its end and -1 before its start. Both are
    // refused, and the name pointer may be null.
    EXPECT_FALSE(rig->product.setMidiProgram(2, name));
    EXPECT_FALSE(rig->product.setMidiProgram(-1, nullptr));

    // Bank select chooses the bank; a program without a snapshot changes
    // nothing.
    const uint8_t bank1[] = {0xB0, 0, 1};
    rig->product.receiveMidiBytes(bank1, 0);
    // Bank 1 is now current, and its program 0 is bad.qxp, which kept the number but has no
    // snapshot to apply.
    EXPECT_FALSE(rig->product.setMidiProgram(0, nullptr));
    rig->host.calls.clear();
    // A program change carries one data byte, so the decoder reports 2 bytes used, where the bank
    // select above takes 3.
    const uint8_t change[] = {0xC0, 1};
    EXPECT_EQ(rig->product.receiveMidiBytes(change, 0), 2);
    EXPECT_EQ(codec.applied.back(), "three");
    EXPECT_EQ(rig->host.count(2), 1u);
    // Program 0 of bank 1 has no snapshot, so the host must not be told of a switch: its count
    // stays at 1.
    const uint8_t missing[] = {0xC0, 0};
    rig->product.receiveMidiBytes(missing, 0);
    EXPECT_EQ(rig->host.count(2), 1u);
    // There is no bank 2. Selecting it is not an error in itself, but no program can then be
    // found.
    const uint8_t bank2[] = {0xB0, 0, 2};
    rig->product.receiveMidiBytes(bank2, 0);
    EXPECT_FALSE(rig->product.setMidiProgram(0, nullptr));
    // Only "two" and "three" were applied; none of the refused changes reached the codec.
    EXPECT_EQ(codec.applied.size(), 2u);
}

// The one decoder serves the raw-byte intake and the VST2 adapter; only the
// report of a program change differs, by the option the caller names.
TEST_F(MidiPrograms, TheDecoderReportsAProgramChangeAsItsOptionSays)
{
    using Report = AM_AudioMan::ProgramChangeReport;
    writeFile(programs("one.qxp"), "one");
    writeFile(programs("two.qxp"), "two");
    engage();
    rig->host.calls.clear();
    // The low four bits of the status byte are the MIDI channel, so this is a program change on
    // the second channel, and it is obeyed like one on the first.
    const uint8_t change[] = {0xC1, 1};
    char name[AM_AudioMan::kProgramNameBytes];
    // With no zero byte left in the buffer, the string comparison below passes only if the decoder
    // terminates the name itself.
    std::memset(name, 'x', sizeof name);
    const AM_AudioMan::MidiDecoded named =
        rig->product.decodeMidiMessage(change, 0, Report::kNameToCaller, name);
    EXPECT_EQ(named.bytes, 2);
    EXPECT_TRUE(named.programChanged);
    EXPECT_STREQ(name, "0:1 two");
    EXPECT_EQ(rig->host.count(2), 0u);

    // The same program is chosen again and still counts as a change. With the host callback as the
    // report, no name buffer is needed.
    const AM_AudioMan::MidiDecoded told =
        rig->product.decodeMidiMessage(change, 0, Report::kHostCallback, nullptr);
    EXPECT_EQ(told.bytes, 2);
    EXPECT_TRUE(told.programChanged);
    EXPECT_EQ(rig->host.count(2), 1u);

    // A program the bank does not hold switches nothing, whatever the option.
    const uint8_t missing[] = {0xC0, 9};
    for (const Report report : {Report::kNameToCaller, Report::kHostCallback})
    {
        const AM_AudioMan::MidiDecoded decoded =
            rig->product.decodeMidiMessage(missing, 0, report, name);
        EXPECT_EQ(decoded.bytes, 2);
        EXPECT_FALSE(decoded.programChanged);
    }
    EXPECT_EQ(rig->host.count(2), 1u);
    // Other messages report no program change.
    const uint8_t note[] = {0x90, 60, 100};
    EXPECT_FALSE(
        rig->product.decodeMidiMessage(note, 0, Report::kNameToCaller, name).programChanged);
}

TEST_F(MidiPrograms, FoldersThatGiveNoPrograms)
{
    struct Case
    {
        const char* label;
        std::vector<std::string> files;
    };
    // A bank cache left from an earlier run must not be taken for a preset, and neither must files
    // with other extensions.
    const Case cases[] = {
        {"missing", {}},
        {"only the bank cache", {"Midi.Bank.Cache.txt"}},
        {"no preset files", {"a.txt", "b.aupreset"}},
    };
    for (const Case& c : cases)
    {
        // Each case starts without the folder; in the "missing" case nothing recreates it before
        // engage().
        std::filesystem::remove_all(programs(""));
        for (const std::string& file : c.files)
            writeFile(programs(file), "text");
        engage();
        EXPECT_TRUE(list().empty()) << c.label;
        EXPECT_FALSE(rig->product.setMidiProgram(0, nullptr)) << c.label;
        // The folder is made when missing.
        EXPECT_TRUE(std::filesystem::is_directory(programs(""))) << c.label;
        // engage() builds the new rig before the assignment drops the old one. Without this reset
        // two instances would overlap, and the new one could share the old one's programs instead
        // of reading the folder.
        rig.reset();
    }
}

// The list is built once and shared by the instances on the same record; it is freed when the last
// of them goes.
TEST_F(MidiPrograms, TheProgramsLiveAsLongAsTheirInstances)
{
    writeFile(programs("one.qxp"), "one");
    writeFile(programs("two.qxp"), "two");
    engage();
    const auto* built = rig->product.getInstanceRecord()->midiPrograms.load();
    ASSERT_NE(built, nullptr);
    {
        RecordingCodec second;
        ProductRig other("TestHost", &second);
        // The same address shows that the second instance took over the existing list and did not
        // build its own.
        EXPECT_EQ(other.product.getInstanceRecord()->midiPrograms.load(), built);
        EXPECT_TRUE(other.product.setMidiProgram(1, nullptr));
        // The snapshot is shared, but it is applied through the codec of the instance that was
        // asked.
        EXPECT_EQ(second.applied, std::vector<std::string>{"two"});
    }
    // Fetched while the product still exists, because the record is read after the product is gone
    // and has to outlive it.
    AM_InstanceRecs* record = rig->product.getInstanceRecord();
    rig.reset();
    EXPECT_EQ(record->midiPrograms.load(), nullptr);
    EXPECT_TRUE(record->bankFolders.empty());
}

TEST_F(MidiPrograms, PresetFilesByExtension)
{
    engage();
    struct Case
    {
        const char* file;
        std::string content;
        bool loads;
        const char* loaded; // the text handed on, or the error after " - "
    };
    // The chunk is 5 bytes long. In trailing.fxp the header counts those 5, so "junk" is cut off;
    // in long.fxp it claims 6, one more than the file holds, so the rest of the file is taken.
    // "FxCk" marks a program file that stores parameter values instead of a chunk.
    const Case cases[] = {
        {"a.qxp", "native", true, "native"},
        {"b.fxp", programFile("chunk"), true, "chunk"},
        {"trailing.fxp", programFile("chunk") + "junk", true, "chunk"},
        {"short.fxp", "tiny", false, "the program file is shorter than its header"},
        {"params.fxp", programFile("chunk", -1, "FxCk"), false,
         "the program file has no program chunk header"},
        // A header that does not count its chunk (0, or more than the file
        // holds) gives the rest of the file, as the preset browser takes it.
        {"uncounted.fxp", programFile("chunk", 0), true, "chunk"},
        {"long.fxp", programFile("chunk", 6), true, "chunk"},
        // A patch saved in the host's format under the native extension.
        {"native.qxp", programFile("chunk") + "junk", true, "chunk"},
        {"none.nksf", "RIFF", false, "no NKS reader is installed"},
        {"empty.qxp", "", false, "the file could not be read"},
        {"c.txt", "other", false, nullptr},
    };
    for (const Case& c : cases)
    {
        const std::string path = root.file(c.file);
        writeFile(path, c.content);
        // Without this, the load recorded for the previous case would be counted in this one.
        codec.loads.clear();
        LogCapture log;
        EXPECT_EQ(rig->product.loadPreset(path), c.loads) << c.file;
        EXPECT_TRUE(log.contains("void AM_AudioMan::loadPreset(" + path + ")")) << c.file;
        if (c.loads)
        {
            ASSERT_EQ(codec.loads.size(), 1u) << c.file;
            EXPECT_EQ(codec.loads[0].text, c.loaded);
            EXPECT_EQ(codec.loads[0].mode, 0);
            continue;
        }
        EXPECT_TRUE(codec.loads.empty()) << c.file;
        // A null text stands for an unknown extension: the file is refused without any error line,
        // unlike a known extension whose content is bad.
        if (c.loaded)
            EXPECT_TRUE(
                log.contains("ERROR: Could not load preset at '" + path + "' - " + c.loaded))
                << c.file << "\n"
                << log.text();
        else
            EXPECT_FALSE(log.contains("ERROR")) << c.file;
    }
    LogCapture log;
    // Only the start of the line is checked, as the reason after the dash is left open for a file
    // that does not exist.
    EXPECT_FALSE(rig->product.loadPreset(root.file("missing.qxp")));
    EXPECT_TRUE(
        log.contains("ERROR: Could not load preset at '" + root.file("missing.qxp") + "' - "));
}

TEST_F(MidiPrograms, TheBankCacheIsWrittenForNamedProductsOnly)
{
    writeFile(programs("A/x.qxp"), "x");
    writeFile(programs("B/y.qxp"), "y");
    writeFile(programs("B/z.qxp"), "z");
    writeFile(programs("top.qxp"), "t");
    engage();
    // top.qxp lies in no subfolder and gets no line, so the numbering starts with A at 0.
    rig->product.writeMidiBankCache();
    EXPECT_EQ(qxr_test::readFile(programs("Midi.Bank.Cache.txt")),
              std::string(kCacheHeader) + "Bank 0: A (1)\nBank 1: B (2)\n");

    // A file that cannot be replaced: the line, the old content kept.
    std::filesystem::remove(programs("Midi.Bank.Cache.txt"));
    // A directory that is not empty now stands at the path of the cache file, so it can be neither
    // opened for writing nor simply replaced.
    std::filesystem::create_directories(programs("Midi.Bank.Cache.txt/inside"));
    LogCapture log;
    rig->product.writeMidiBankCache();
    EXPECT_TRUE(log.contains("Can't open midiBankCacheFile for writing"));
    EXPECT_TRUE(std::filesystem::is_directory(programs("Midi.Bank.Cache.txt/inside")));
    rig.reset();
    // Clears the path, since the last check asks that nothing at all exists there.
    std::filesystem::remove_all(programs("Midi.Bank.Cache.txt"));

    // A manager still named "AM_Plugin" writes nothing.
    AM_Platform::ManualTimerService timers;
    // Built without a product rig, so nothing gives it another name. The timer service is declared
    // first and therefore outlives it.
    AM_AudioMan unnamed(nullptr, 2);
    unnamed.setTimerService(&timers);
    unnamed.engage();
    unnamed.writeMidiBankCache();
    EXPECT_FALSE(std::filesystem::exists(programs("Midi.Bank.Cache.txt")));
}

} // namespace
