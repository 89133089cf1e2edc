// MIDI programs and controllers of the built plug-in through the VST2 test
// host, as a separate process: a program change selects its snapshot's sound
// in the next block, an assigned controller moves its parameter, and closing
// writes the bank cache. In process: the program change and a learn on the
// audio thread allocate nothing and leave the saving to the close.
#include "AudioModulesFrame/MidiProgramFiles.h"
#include "AudioModulesFrame/ProductDataFolder.h"
#include "ProductPlugin.h"

#include "support/AllocationGuard.h"
#include "support/FactoryBank.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using qxr_test::field;

namespace
{

const std::string kHost = QXR_BINARY_DIR "/tools/qxhost";
const std::string kLibrary = QXR_BINARY_DIR "/QuintarXR.so";

class Vst2MidiPrograms : public qxr_test::ProductDataFolder
{
protected:
    std::string midiPrograms() const { return presets("MIDI Programs"); }
    qxr_test::ProcessResult play(const std::vector<std::string>& messages,
                                 const std::vector<std::string>& prints)
    {
        std::vector<std::string> args = {"midi", kLibrary};
        for (const std::string& message : messages)
            args.insert(args.end(), {"--midi", message});
        for (const std::string& print : prints)
            args.insert(args.end(), {"--print", print});
        return qxr_test::runProcess(kHost, args, {});
    }
};

TEST_F(Vst2MidiPrograms, BankSelectAndProgramChangeSelectTheSnapshotsSound)
{
    qxr_test::writeSwingPrograms(midiPrograms());
    const auto result = play({"B0,00,01", "C0,00"}, {"PCore.Swing"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(field(result.out, "program"), "1:0 three");
    EXPECT_EQ(field(result.out, "PCore.Swing"), "30");
    EXPECT_EQ(qxr_test::readFile(midiPrograms() + "/Midi.Bank.Cache.txt"),
              qxr_test::swingProgramsCache());

    // Bank 0 holds one and two; a program beyond the bank changes nothing.
    const auto second = play({"C0,01"}, {"PCore.Swing"});
    EXPECT_EQ(field(second.out, "PCore.Swing"), "20");
    const auto beyond = play({"C0,05"}, {"PCore.Swing"});
    EXPECT_EQ(field(beyond.out, "program"), "initialize");
    EXPECT_EQ(field(beyond.out, "PCore.Swing"), "0");
}

// A folder of one preset gives one program, in the first session as in the
// next, once the first has closed and left the bank cache beside it.
TEST_F(Vst2MidiPrograms, AFolderOfOnePresetGivesItsProgramInEverySession)
{
    qxr_test::writeFile(midiPrograms() + "/one.qxp", qxr_test::swingPreset(10));
    for (const char* session : {"first", "second"})
    {
        const auto result = play({"C0,00"}, {"PCore.Swing"});
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(field(result.out, "program"), "0:0 one") << session;
        EXPECT_EQ(field(result.out, "PCore.Swing"), "10") << session;
    }
}

// The name a host reads of each program: the factory bank's names in bank
// order, as long as the bank has programs; beyond it, the current
// program's name as before.
// A VST2 instance has one program, the one playing: every index of the
// host's program list names it, never a factory program that is not loaded.
TEST_F(Vst2MidiPrograms, EveryIndexNamesTheProgramThatPlaysNotAnotherOfTheBank)
{
    qxr_test::installFactoryBank(dataFolder);
    const auto files = qxr_test::factoryPresetFiles();
    ASSERT_FALSE(files.empty());
    vst_test::ProductPlugin plugin;
    ASSERT_NE(plugin.effect, nullptr);
    EXPECT_EQ(plugin.effect->numPrograms, 1) << "the program count stays";
    auto indexed = [&](VstInt32 index)
    {
        char text[kVstMaxProgNameLen] = {};
        EXPECT_EQ(plugin.dispatch(effGetProgramNameIndexed, index, 0, text), 1);
        return std::string(text);
    };
    for (const VstInt32 index : {0, 1, static_cast<VstInt32>(files.size())})
        EXPECT_EQ(indexed(index), plugin.programName()) << index;
    EXPECT_EQ(plugin.programName(), "initialize");
}

// A preset of the folder that this patch cannot load keeps its program
// number without a sound: its program change leaves the sound that plays,
// never the one of the preset loaded before it.
TEST_F(Vst2MidiPrograms, AProgramWhosePresetIsRefusedChangesNothing)
{
    struct Case
    {
        const char* what;
        std::string file;
        std::string bytes;
    };
    const Case cases[] = {
        {"another product's preset", "b.qxp", "#AM=Other\n#cm=PCore\nSwing=20\n"},
        {"a preset naming no module of the patch", "b.qxp", "#AM=Quintar\n#cm=Nope\nSwing=20\n"},
        {"a program file around such a chunk", "b.fxp",
         qxr_test::programFile("#AM=Quintar\n#cm=Nope\nSwing=20\n")},
    };
    for (const Case& c : cases)
    {
        std::filesystem::remove_all(midiPrograms());
        qxr_test::writeFile(midiPrograms() + "/a.qxp", qxr_test::swingPreset(10));
        qxr_test::writeFile(midiPrograms() + "/" + c.file, c.bytes);
        qxr_test::writeFile(midiPrograms() + "/c.qxp", qxr_test::swingPreset(30));
        vst_test::ProductPlugin plugin;
        ASSERT_NE(plugin.effect, nullptr);
        plugin.start(48000.0f, 256);
        AM_AudioMan& engine = plugin.engine();
        const int32_t swing = engine.findParameterID("PCore", "Swing");
        char name[AM_AudioMan::kProgramNameBytes] = {};
        EXPECT_FALSE(engine.getMidiProgramName(1, name)) << c.what << ": " << name;
        EXPECT_FALSE(engine.setMidiProgram(1, nullptr)) << c.what;
        EXPECT_EQ(engine.getParameterValue(swing, false), 0.0f) << c.what;
        // The programs after it keep their numbers and sounds.
        EXPECT_TRUE(engine.setMidiProgram(2, name)) << c.what;
        EXPECT_STREQ(name, "0:2 c") << c.what;
        EXPECT_EQ(engine.getParameterValue(swing, false), 30.0f) << c.what;
    }
}

// A program file that the preset browser loads is a program of the folder
// too: one whose header gives its chunk as 0 bytes or as more than it holds,
// and a patch saved in the host's format under ".qxp" (bytes after the chunk
// included). A MIDI program change plays it as the browser does.
TEST_F(Vst2MidiPrograms, AProgramFileTheBrowserLoadsPlaysAsAProgram)
{
    const std::string preset = qxr_test::swingPreset(20);
    const struct
    {
        const char* what;
        const char* file;
        std::string bytes;
    } cases[] = {
        {"a chunk given as 0 bytes", "b.fxp", qxr_test::programFile(preset, 0)},
        {"a chunk given as more than the file holds", "b.fxp",
         qxr_test::programFile(preset, 100000)},
        {"a program file under .qxp", "b.qxp", qxr_test::programFile(preset) + "host bytes"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(midiPrograms());
        qxr_test::writeFile(midiPrograms() + "/a.qxp", qxr_test::swingPreset(10));
        qxr_test::writeFile(midiPrograms() + "/" + c.file, c.bytes);
        qxr_test::writeFile(midiPrograms() + "/c.qxp", qxr_test::swingPreset(30));
        vst_test::ProductPlugin plugin;
        ASSERT_NE(plugin.effect, nullptr);
        plugin.start(48000.0f, 256);
        plugin.sendMidi(0xC0, 1, 0);
        EXPECT_EQ(plugin.programName(), "0:1 b");
        AM_AudioMan& engine = plugin.engine();
        EXPECT_EQ(engine.getParameterValue(engine.findParameterID("PCore", "Swing"), false), 20.0f);
    }
}

// The host shows a program's name cut to 23 characters, and the chunks
// carry that short form; the session reopens with the program's whole name,
// which the loaded preset still carries, and saves it again as it was.
TEST_F(Vst2MidiPrograms, ALongProgramNameComesBackWholeWithTheSession)
{
    qxr_test::writeFile(midiPrograms() + "/A rather long program name.qxp",
                        qxr_test::swingPreset(20));
    qxr_test::writeFile(midiPrograms() + "/b.qxp", qxr_test::swingPreset(10));
    const std::string whole = "0:0 A rather long program name";
    for (const bool program : {false, true})
    {
        SCOPED_TRACE(program ? "program chunk" : "bank chunk");
        std::string saved;
        {
            vst_test::ProductPlugin plugin;
            ASSERT_NE(plugin.effect, nullptr);
            plugin.start(48000.0f, 256);
            plugin.sendMidi(0xC0, 0, 0);
            saved = plugin.chunk(program);
            ASSERT_EQ(saved.rfind("#pgm=0:0 A rather long pr...\n", 0), 0u);
        }
        vst_test::ProductPlugin reopened;
        ASSERT_NE(reopened.effect, nullptr);
        reopened.start(48000.0f, 256);
        ASSERT_EQ(reopened.setChunk(saved, program), 1);
        EXPECT_EQ(
            std::string(static_cast<AM_VST_base*>(reopened.effect->object)->getStoredProgramName()),
            whole);
        EXPECT_EQ(reopened.programName(), "0:0 A rather long pr...");
        EXPECT_EQ(reopened.chunk(program), saved);
    }
    // A name the host gave keeps its own form, ending as it may.
    vst_test::ProductPlugin plugin;
    ASSERT_NE(plugin.effect, nullptr);
    plugin.start(48000.0f, 256);
    plugin.sendMidi(0xC0, 0, 0);
    plugin.renameProgram("0:0 A rather...");
    const std::string renamed = plugin.chunk(false);
    vst_test::ProductPlugin reopened;
    ASSERT_NE(reopened.effect, nullptr);
    ASSERT_EQ(reopened.setChunk(renamed, false), 1);
    EXPECT_EQ(reopened.programName(), "0:0 A rather...");
}

// A session whose chunk holds the state without its "#pgm=" line (a program
// chunk as it used to be saved) reopens with the host naming the program
// that plays, not the one the instance had before, whether fresh or renamed
// by the host; the next save keeps that name.
TEST_F(Vst2MidiPrograms, AChunkWithoutANameLineNamesTheProgramItsStatePlays)
{
    qxr_test::writeSwingPrograms(midiPrograms());
    std::string state;
    {
        vst_test::ProductPlugin plugin;
        ASSERT_NE(plugin.effect, nullptr);
        plugin.start(48000.0f, 256);
        plugin.sendMidi(0xC0, 1, 0);
        ASSERT_EQ(plugin.programName(), "0:1 two");
        const std::string saved = plugin.chunk(true);
        state = saved.substr(saved.find('\n') + 1);
    }
    ASSERT_EQ(state.rfind("#pgm=", 0), std::string::npos);
    for (const char* before : {"", "Renamed by the host"})
        for (const bool program : {false, true})
        {
            SCOPED_TRACE(::testing::Message()
                         << "'" << before << "', " << (program ? "program" : "bank") << " chunk");
            vst_test::ProductPlugin reopened;
            ASSERT_NE(reopened.effect, nullptr);
            reopened.start(48000.0f, 256);
            if (*before)
                reopened.renameProgram(before);
            ASSERT_EQ(reopened.setChunk(state, program), 1);
            EXPECT_EQ(reopened.engine().getParameterValue(
                          reopened.engine().findParameterID("PCore", "Swing"), false),
                      20.0f);
            EXPECT_EQ(reopened.programName(), "0:1 two");
            EXPECT_EQ(reopened.chunk(false).rfind("#pgm=0:1 two\n", 0), 0u);
        }
}

TEST_F(Vst2MidiPrograms, AnAssignedControllerMovesItsParameter)
{
    qxr_test::writeFile(support("com.vexo.QuintarXR.midiassign.txt"),
                        "1:74=ENV1:Dec, normal, 0, Continuous7bit, No\n");
    const auto moved = play({"B0,4A,7F"}, {"ENV1.Dec"});
    ASSERT_EQ(moved.status, 0) << moved.err;
    EXPECT_EQ(field(moved.out, "ENV1.Dec"), "100");
    // The assignment listens on the first channel only.
    const auto other = play({"B1,4A,7F"}, {"ENV1.Dec"});
    EXPECT_EQ(field(other.out, "ENV1.Dec"), "50");
}

// A clip that starts with a program change and a note sends both in one
// block. The note plays the new program once the preset fade brings it in:
// the three blocks after the change are muted, the note sounds from the
// fourth, whether it comes before or after the change in the block and
// whether the new program keeps the voice setup (Bright Choir to Crystal
// Bell, both polyphonic) or changes it (to Acid Glide, a legato voice).
TEST_F(Vst2MidiPrograms, ANoteInTheBlockOfAProgramChangePlaysTheNewProgram)
{
    qxr_test::installFactoryBank(dataFolder);
    const struct
    {
        uint8_t program;
        const char* name;
    } targets[] = {{3, "0:3 Crystal Bell"}, {0, "0:0 Acid Glide"}};
    for (const VstInt32 block : {64, 4096})
        for (const auto& target : targets)
            for (const bool noteFirst : {false, true})
            {
                SCOPED_TRACE(::testing::Message() << "block " << block << ", " << target.name
                                                  << (noteFirst ? ", note first" : ""));
                vst_test::ProductPlugin plugin;
                ASSERT_NE(plugin.effect, nullptr);
                plugin.host.recordCalls = false;
                plugin.start(48000.0f, block);
                std::vector<float> left(static_cast<size_t>(block));
                std::vector<float> right(static_cast<size_t>(block));
                float* outputs[] = {left.data(), right.data()};
                const auto send = [&](std::vector<std::vector<uint8_t>> messages)
                {
                    VstMidiEvent midi[2]{};
                    VstEvents events{};
                    events.numEvents = static_cast<VstInt32>(messages.size());
                    for (size_t i = 0; i < messages.size() && i < 2; ++i)
                    {
                        midi[i].type = kVstMidiType;
                        midi[i].byteSize = sizeof midi[i];
                        midi[i].deltaFrames = static_cast<VstInt32>(10 + 30 * i);
                        std::memcpy(midi[i].midiData, messages[i].data(),
                                    std::min<size_t>(messages[i].size(), 3));
                        events.events[i] = reinterpret_cast<VstEvent*>(&midi[i]);
                    }
                    plugin.dispatch(effProcessEvents, 0, 0, &events);
                };
                // The peak of each block over about half a second.
                const auto play = [&]()
                {
                    std::vector<float> peaks;
                    for (VstInt32 done = 0; done < 24000; done += block)
                    {
                        plugin.effect->processReplacing(plugin.effect, nullptr, outputs, block);
                        float peak = 0.0f;
                        for (const float x : left)
                            peak = std::max(peak, std::fabs(x));
                        peaks.push_back(peak);
                    }
                    return peaks;
                };
                send({{0xC0, 2}});
                play();
                const std::vector<uint8_t> change = {0xC0, target.program};
                const std::vector<uint8_t> note = {0x90, 60, 100};
                send(noteFirst ? std::vector{note, change} : std::vector{change, note});
                const std::vector<float> peaks = play();
                EXPECT_EQ(plugin.programName(), target.name);
                ASSERT_GT(peaks.size(), 3u);
                EXPECT_EQ(*std::max_element(peaks.begin(), peaks.begin() + 3), 0.0f);
                EXPECT_GT(peaks[3], 0.001f) << "the note sounds as the fade begins";
                EXPECT_GT(*std::max_element(peaks.begin(), peaks.end()), 0.1f);
            }
}

// The metadata block ("/*@Meta" to "*/") at the start of a preset text.
std::string metadataBlock(const std::string& text)
{
    const size_t start = text.find("/*@Meta");
    const size_t end = text.find("*/", start);
    return start == std::string::npos || end == std::string::npos
               ? std::string()
               : text.substr(start, end + 2 - start);
}

// After a program change the author, description, usage and tags are the
// program's own: the state the host saves, and the save dialog that
// offers them, never give the new sound the texts of the preset before it.
TEST_F(Vst2MidiPrograms, AProgramChangeBringsItsPresetsMetadata)
{
    qxr_test::installFactoryBank(dataFolder);
    const auto files = qxr_test::factoryPresetFiles();
    ASSERT_EQ(files[3].stem(), "Crystal Bell");
    ASSERT_EQ(files[5].stem(), "Deep Pulse");
    vst_test::ProductPlugin plugin;
    ASSERT_NE(plugin.effect, nullptr);
    plugin.start(48000.0f, 256);
    std::vector<float> left(256);
    std::vector<float> right(256);
    float* outputs[] = {left.data(), right.data()};
    AM_AudioMan& engine = plugin.engine();
    ASSERT_TRUE(engine.loadPreset(files[3]));
    plugin.effect->processReplacing(plugin.effect, nullptr, outputs, 256);
    ASSERT_NE(metadataBlock(plugin.chunk(false)).find("bell"), std::string::npos);

    plugin.sendMidi(0xC0, 5, 0);
    plugin.effect->processReplacing(plugin.effect, nullptr, outputs, 256);
    EXPECT_EQ(plugin.programName(), "0:5 Deep Pulse");
    const std::string saved = plugin.chunk(false);
    EXPECT_EQ(metadataBlock(saved), metadataBlock(qxr_test::readFile(files[5].string())));
    const auto* description = static_cast<const char*>(
        engine.getParameterValueComplex(engine.findParameterID("PCore", "MetaD")));
    ASSERT_NE(description, nullptr);
    EXPECT_STREQ(description, "A hollow double pulse, filtered dark.");

    // Reopened, the session names the program's texts as well.
    vst_test::ProductPlugin reopened;
    ASSERT_NE(reopened.effect, nullptr);
    reopened.start(48000.0f, 256);
    ASSERT_EQ(reopened.setChunk(saved, false), 1);
    EXPECT_EQ(metadataBlock(reopened.chunk(false)), metadataBlock(saved));
}

TEST_F(Vst2MidiPrograms, TheAudioThreadAllocatesNothingAndSavesNothing)
{
    qxr_test::writeSwingPrograms(midiPrograms());
    {
        vst_test::ProductPlugin plugin;
        ASSERT_NE(plugin.effect, nullptr);
        plugin.start(48000.0f, 256);
        std::vector<float> left(256);
        std::vector<float> right(256);
        float* outputs[] = {left.data(), right.data()};
        AM_AudioMan& engine = plugin.engine();
        const int32_t decay = engine.findParameterID("ENV1", "Dec");
        engine.learnParameter(decay);
        plugin.host.recordCalls = false;
        plugin.effect->processReplacing(plugin.effect, nullptr, outputs, 256);
        qxr_test::RenderAllocationCounter allocations;
        const auto send = [&](std::vector<uint8_t> bytes)
        {
            VstMidiEvent midi{};
            midi.type = kVstMidiType;
            midi.byteSize = sizeof midi;
            for (size_t k = 0; k < bytes.size(); ++k)
                midi.midiData[k] = static_cast<char>(bytes[k]);
            VstEvents events{};
            events.numEvents = 1;
            events.events[0] = reinterpret_cast<VstEvent*>(&midi);
            plugin.dispatch(effProcessEvents, 0, 0, &events);
            plugin.effect->processReplacing(plugin.effect, nullptr, outputs, 256);
        };
        send({0xB0, 0, 1});
        send({0xC0, 0});
        send({0xB2, 20, 0});
        EXPECT_EQ(allocations.count(), 0u);
        plugin.host.recordCalls = true;
        EXPECT_EQ(plugin.programName(), "1:0 three");
        EXPECT_EQ(engine.getParameterValue(engine.findParameterID("PCore", "Swing"), false), 30.0f);
        EXPECT_EQ(engine.getParameterValue(decay, false), 0.0f);
        // The learn waits for the user-interface thread to save it.
        EXPECT_TRUE(engine.isMidiAssignSavePending());
        EXPECT_EQ(qxr_test::readFile(support("com.vexo.QuintarXR.midiassign.txt")), "");
    }
    EXPECT_NE(qxr_test::readFile(support("com.vexo.QuintarXR.midiassign.txt"))
                  .find("3:20=ENV1:Dec, normal, 0, Continuous7bit, No"),
              std::string::npos);
}

} // namespace
