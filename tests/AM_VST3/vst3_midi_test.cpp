// MIDI programs and controllers of the built bundle through the VST3 test
// host, as a separate process: controllers arrive as parameter changes on
// the IDs of the plug-in's MIDI mapping, a program change on its program
// parameter selects the snapshot's sound in the next block, and closing
// writes the bank cache. In process, through the factory: the program list
// names the factory bank's programs.
#include "AudioModulesFrame/MidiProgramFiles.h"
#include "AudioModulesFrame/ProductDataFolder.h"
#include "Vst3TestFixture.h"

#include "presets/AM_PresetStateCodec.h"
#include "support/FactoryBank.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using qxr_test::field;

namespace
{

const std::string kBundle = QXR_BINARY_DIR "/QuintarXR.vst3";
const std::string kHost = QXR_BINARY_DIR "/tools/vst3-testhost/vst3-testhost";

class Vst3MidiPrograms : public qxr_test::ProductDataFolder
{
protected:
    qxr_test::ProcessResult play(const std::vector<std::string>& messages,
                                 const std::vector<std::string>& prints)
    {
        std::vector<std::string> args = {"--play-midi", kBundle};
        for (const std::string& message : messages)
            args.insert(args.end(), {"--midi", message});
        for (const std::string& print : prints)
            args.insert(args.end(), {"--print", print});
        return qxr_test::runProcess(kHost, args, {});
    }
};

TEST_F(Vst3MidiPrograms, BankSelectAndProgramChangeSelectTheSnapshotsSound)
{
    qxr_test::writeSwingPrograms(presets("MIDI Programs"));
    const auto two = play({"C0,01"}, {"PCore.Swing"});
    ASSERT_EQ(two.status, 0) << two.err;
    EXPECT_EQ(field(two.out, "PCore.Swing"), "20");
    // The host hears that values and titles changed.
    EXPECT_NE(field(two.out, "restarts").find("20"), std::string::npos);
    const auto three = play({"B0,00,01", "C0,01", "C0,00"}, {"PCore.Swing"});
    EXPECT_EQ(field(three.out, "PCore.Swing"), "30");
    EXPECT_EQ(qxr_test::readFile(presets("MIDI Programs/Midi.Bank.Cache.txt")),
              qxr_test::swingProgramsCache());
}

// After a bank select the program number a controller sends again names
// the other bank's program: it plays, whichever way the host passes it on.
TEST_F(Vst3MidiPrograms, TheSameProgramNumberAfterABankSelectPlaysTheOtherBanksProgram)
{
    qxr_test::writeSwingPrograms(presets("MIDI Programs"));
    using namespace vst3test;
    for (const bool throughBlocks : {false, true})
    {
        SCOPED_TRACE(throughBlocks ? "in a block" : "through the controller");
        Instance instance("vst3-testhost", true, false);
        instance.setup();
        const auto send = [&](ParamID id, double value)
        {
            if (!throughBlocks)
                return instance.controller->setParamNormalized(id, value);
            instance.inChanges.clear();
            instance.inChanges.set(id, value);
            return instance.process(16);
        };
        AM_AudioMan& engine = *instance.object->getAudioMan();
        const int32_t swing = engine.findParameterID("PCore", "Swing");
        const ParamID bankSelect = 200000;
        const ParamID program = 400001;
        const struct
        {
            ParamID id;
            double value;
            float swing;
        } steps[] = {{program, 0.0, 10.0f},
                     {bankSelect, 1.0 / 127.0, 10.0f},
                     {program, 0.0, 30.0f},
                     {bankSelect, 0.0, 30.0f},
                     {program, 0.0, 10.0f}};
        for (size_t i = 0; i < std::size(steps); ++i)
        {
            ASSERT_EQ(send(steps[i].id, steps[i].value), kResultOk);
            EXPECT_EQ(engine.getParameterValue(swing, false), steps[i].swing) << "step " << i;
        }
        // The same program of the same bank again changes nothing.
        engine.setParameterValue(swing, 5.0f, false);
        ASSERT_EQ(send(program, 0.0), kResultOk);
        EXPECT_EQ(engine.getParameterValue(swing, false), 5.0f);
    }
}

// A keyboard's bank select and program change often fall in one block. The
// program change chooses from the bank selected before it in time (at the
// same offset included), and a bank select after it waits for the next
// program change, whichever of the two queues the host lists first.
TEST_F(Vst3MidiPrograms, AProgramChangeInABlockTakesTheBankSelectedBeforeIt)
{
    qxr_test::writeSwingPrograms(presets("MIDI Programs"));
    using namespace vst3test;
    const ParamID bankSelect = 200000 + 3; // on channel 4
    const ParamID program = 400001;
    const double bank1 = 1.0 / 127.0;
    const struct
    {
        const char* what;
        bool programListedFirst;
        std::vector<std::pair<int32, double>> banks; // offset, value
        int32 programAt;
        float swing;
        int32_t bankAfter;
    } cases[] = {
        {"bank, then program", false, {{10, bank1}}, 20, 30.0f, 1},
        {"bank, then program, listed the other way", true, {{10, bank1}}, 20, 30.0f, 1},
        {"at the same offset", true, {{20, bank1}}, 20, 30.0f, 1},
        {"program, then bank", false, {{30, bank1}}, 20, 10.0f, 1},
        {"program, then bank, listed the other way", true, {{30, bank1}}, 20, 10.0f, 1},
        {"bank 1, program, bank 0", true, {{10, bank1}, {30, 0.0}}, 20, 30.0f, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Instance instance("vst3-testhost", true, false);
        instance.setup();
        AM_AudioMan& engine = *instance.object->getAudioMan();
        instance.inChanges.clear();
        const auto addBanks = [&]()
        {
            for (const auto& [offset, value] : c.banks)
                instance.inChanges.set(bankSelect, value, offset);
        };
        if (!c.programListedFirst)
            addBanks();
        instance.inChanges.set(program, 0.0, c.programAt);
        if (c.programListedFirst)
            addBanks();
        ASSERT_EQ(instance.process(64), kResultOk);
        EXPECT_EQ(engine.getParameterValue(engine.findParameterID("PCore", "Swing"), false),
                  c.swing);
        EXPECT_EQ(engine.getMidiBank(), c.bankAfter);
    }
}

// The program parameter tells the host which program plays: a session saved
// with a chosen program reopens showing that program, and once another sound
// is loaded (a state, a preset from the browser) choosing the program that
// was chosen before plays it again, whichever way the host passes it on.
TEST_F(Vst3MidiPrograms, TheProgramParameterFollowsTheLoadedSound)
{
    qxr_test::writeSwingPrograms(presets("MIDI Programs"));
    qxr_test::writeFile(presets("Elsewhere.qxp"), qxr_test::swingPreset(40));
    using namespace vst3test;
    const ParamID program = 400001;
    for (const bool throughBlocks : {false, true})
    {
        SCOPED_TRACE(throughBlocks ? "in a block" : "through the controller");
        const auto open = []()
        {
            auto instance = std::make_unique<Instance>("vst3-testhost", true, false);
            instance->setup();
            return instance;
        };
        const auto choose = [&](Instance& instance, double value)
        {
            if (!throughBlocks)
                return instance.controller->setParamNormalized(program, value);
            instance.inChanges.clear();
            instance.inChanges.set(program, value);
            const tresult result = instance.process(16);
            instance.inChanges.clear();
            return result;
        };
        const auto swingOf = [](Instance& instance)
        {
            AM_AudioMan& engine = *instance.object->getAudioMan();
            return engine.getParameterValue(engine.findParameterID("PCore", "Swing"), false);
        };
        const auto load = [](Instance& instance, const std::vector<char>& state)
        {
            vst3host::MemoryStream stream;
            stream.bytes = state;
            return instance.component->setState(plug(&stream));
        };
        const auto shownName = [](Instance& instance)
        {
            auto* units = vst3host::query<IUnitInfo>(instance.component, IID::IUnitInfo);
            String128 name{};
            const auto shown = static_cast<int32>(
                std::lround(instance.controller->getParamNormalized(400001) * 127.0));
            EXPECT_EQ(units->getProgramName(0, shown, name), kResultOk);
            units->release();
            return narrow(name);
        };

        const auto fresh = open();
        const std::vector<char> initial = savedState(*fresh);
        const auto saving = open();
        ASSERT_EQ(choose(*saving, 1.0 / 127.0), kResultOk);
        ASSERT_EQ(swingOf(*saving), 20.0f);
        const std::vector<char> withTwo = savedState(*saving);

        const auto reopened = open();
        ASSERT_EQ(load(*reopened, withTwo), kResultOk);
        EXPECT_EQ(swingOf(*reopened), 20.0f);
        EXPECT_DOUBLE_EQ(reopened->controller->getParamNormalized(program), 1.0 / 127.0);
        EXPECT_EQ(shownName(*reopened), "0:1 two");

        // Another sound loaded after the choice: the same choice plays the
        // program again.
        ASSERT_EQ(load(*reopened, initial), kResultOk);
        EXPECT_EQ(swingOf(*reopened), 0.0f);
        EXPECT_EQ(reopened->controller->getParamNormalized(program), 0.0);
        ASSERT_EQ(choose(*reopened, 1.0 / 127.0), kResultOk);
        EXPECT_EQ(swingOf(*reopened), 20.0f) << "after a state";
        ASSERT_TRUE(reopened->object->getAudioMan()->loadPreset(presets("Elsewhere.qxp")));
        ASSERT_EQ(swingOf(*reopened), 40.0f);
        ASSERT_EQ(choose(*reopened, 1.0 / 127.0), kResultOk);
        EXPECT_EQ(swingOf(*reopened), 20.0f) << "after a preset from the browser";
        // The program playing, the same choice again changes nothing.
        reopened->object->getAudioMan()->setParameterValue(
            reopened->object->getAudioMan()->findParameterID("PCore", "Swing"), 5.0f, false);
        ASSERT_EQ(choose(*reopened, 1.0 / 127.0), kResultOk);
        EXPECT_EQ(swingOf(*reopened), 5.0f);
    }
}

// A program chosen in a block while the host saves its session on its other
// thread (the state call holds the state meanwhile) does not apply: the
// sound stays. The choice was taken as made all the same, so the host went
// on showing the program and choosing it again did nothing; it played only
// after another program was chosen. Made again, it now applies.
TEST_F(Vst3MidiPrograms, AProgramChoiceThatDidNotApplyAppliesWhenMadeAgain)
{
    qxr_test::writeSwingPrograms(presets("MIDI Programs"));
    using namespace vst3test;
    Instance instance("vst3-testhost", true, false);
    instance.setup();
    AM_AudioMan& engine = *instance.object->getAudioMan();
    const int32_t swing = engine.findParameterID("PCore", "Swing");
    AM_PresetStateCodec* codec = AM_Presets::findStateCodec(*engine.getParaMan());
    ASSERT_NE(codec, nullptr);
    const auto chooseInABlock = [&instance](double value)
    {
        std::thread audio(
            [&instance, value]()
            {
                instance.inChanges.clear();
                instance.inChanges.set(AM_VST3_Processor::kProgramID, value);
                EXPECT_EQ(instance.process(16), kResultOk);
                instance.inChanges.clear();
            });
        audio.join();
    };
    {
        const std::lock_guard<AM_STD::RecursiveMutex> saving(codec->getStateLock());
        chooseInABlock(1.0 / 127.0);
    }
    ASSERT_EQ(engine.getParameterValue(swing, false), 0.0f) << "the choice met the state call";
    chooseInABlock(1.0 / 127.0);
    EXPECT_EQ(engine.getParameterValue(swing, false), 20.0f);
    EXPECT_EQ(instance.controller->getParamNormalized(AM_VST3_Processor::kProgramID), 1.0 / 127.0);
}

// The host's program list: the factory bank's names in bank order, then
// the numbers of the programs beyond the bank; choosing a program plays
// the preset of that name.
TEST_F(Vst3MidiPrograms, TheProgramListNamesTheFactoryBank)
{
    qxr_test::installFactoryBank(dataFolder);
    const auto files = qxr_test::factoryPresetFiles();
    ASSERT_GT(files.size(), 5u);
    using namespace vst3test;
    Instance instance("vst3-testhost", true, false);
    auto* units = vst3host::query<IUnitInfo>(instance.component, IID::IUnitInfo);
    ASSERT_NE(units, nullptr);
    ProgramListInfo list{};
    ASSERT_EQ(units->getProgramListInfo(0, list), kResultOk);
    EXPECT_EQ(list.programCount, 128) << "the program count stays";
    String128 name{};
    for (size_t i = 0; i < files.size(); ++i)
    {
        ASSERT_EQ(units->getProgramName(0, static_cast<int32_t>(i), name), kResultOk);
        EXPECT_EQ(narrow(name), "0:" + std::to_string(i) + " " + files[i].stem().string());
    }
    ASSERT_EQ(units->getProgramName(0, static_cast<int32_t>(files.size()), name), kResultOk);
    EXPECT_EQ(narrow(name), "Program " + std::to_string(files.size()));
    units->release();

    instance.setup();
    instance.inChanges.set(400001, 5.0 / 127.0);
    std::thread audio([&instance]() { EXPECT_EQ(instance.process(64), kResultOk); });
    audio.join();
    AM_AudioMan& engine = *instance.object->getAudioMan();
    const int32_t id = engine.findParameterID("PCore", "MetaD");
    const auto* description = static_cast<const char*>(engine.getParameterValueComplex(id));
    ASSERT_NE(description, nullptr);
    ASSERT_STRNE(description, "") << "the program brings its preset's description";
    EXPECT_NE(qxr_test::readFile(files[5].string()).find(description), std::string::npos)
        << "program 5 plays " << files[5].stem() << ", not '" << description << "'";
}

// A program's name holds at most 63 bytes: a longer file name, of one-byte
// or of two-byte characters, names its program cut before the character
// that does not fit (not the name of the program before it, nor a cut
// character the host shows as a replacement mark).
TEST_F(Vst3MidiPrograms, ALongProgramNameIsCutBetweenCharacters)
{
    const struct
    {
        const char16_t* character;
        const char* utf8;
        size_t kept;
    } cases[] = {{u"x", "x", 59}, {u"\u00e9", "\u00e9", 29}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.utf8);
        std::string stem;
        for (int i = 0; i < 70; ++i)
            stem += c.utf8;
        const std::string folder = presets("MIDI Programs");
        std::filesystem::remove_all(folder);
        qxr_test::writeFile(folder + "/a.qxp", qxr_test::swingPreset(10));
        qxr_test::writeFile(folder + "/" + stem + ".qxp", qxr_test::swingPreset(20));
        using namespace vst3test;
        Instance instance("vst3-testhost", true, false);
        auto* units = vst3host::query<IUnitInfo>(instance.component, IID::IUnitInfo);
        ASSERT_NE(units, nullptr);
        String128 name{};
        ASSERT_EQ(units->getProgramName(0, 1, name), kResultOk);
        // "0:1 " and the whole characters that fit the 63 bytes.
        std::u16string expected = u"0:1 ";
        for (size_t i = 0; i < c.kept; ++i)
            expected += c.character;
        EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(name)), expected);
        units->release();

        // Chosen, the program plays and its name is the preset name the
        // editor shows.
        instance.setup();
        ASSERT_EQ(instance.controller->setParamNormalized(400001, 1.0 / 127.0), kResultOk);
        AM_AudioMan& engine = *instance.object->getAudioMan();
        EXPECT_EQ(engine.getParameterValue(engine.findParameterID("PCore", "Swing"), false), 20.0f);
        char current[64] = {};
        engine.getCurrentPresetName(current, sizeof current);
        std::string shown = "0:1 ";
        for (size_t i = 0; i < c.kept; ++i)
            shown += c.utf8;
        EXPECT_EQ(std::string(current), shown);
    }
}

// A note that comes with a new sound plays it once the preset fade brings
// it in (the three blocks after the change are muted): a program change on
// the program parameter with a note event in the same block, or a preset
// the browser loads on the user-interface thread while the host plays, with
// the note in the next block. The new sound, Acid Glide, has a voice setup
// of its own (a legato voice), which restarts the voices.
TEST_F(Vst3MidiPrograms, ANoteWithANewSoundPlaysIt)
{
    qxr_test::installFactoryBank(dataFolder);
    const auto files = qxr_test::factoryPresetFiles();
    ASSERT_EQ(files[0].stem(), "Acid Glide");
    using namespace vst3test;
    for (const int32 block : {64, 4096})
        for (const bool fromBrowser : {false, true})
        {
            SCOPED_TRACE(::testing::Message()
                         << "block " << block << (fromBrowser ? ", browser" : ", program change"));
            Instance instance("vst3-testhost", true, false);
            instance.setup(48000.0, 4096);
            instance.processor->setProcessing(true);
            // The peak of each block over about half a second, played on a
            // thread of its own as a host's audio thread plays.
            const auto play = [&]()
            {
                std::vector<float> peaks;
                peaks.reserve(400);
                std::thread audio(
                    [&]()
                    {
                        for (int32 done = 0; done < 24000; done += block)
                        {
                            EXPECT_EQ(instance.process(block), kResultOk);
                            instance.inChanges.clear();
                            instance.events.events.clear();
                            const auto* left = instance.buffers.left.data();
                            float peak = 0.0f;
                            for (int32 i = 0; i < block; ++i)
                                peak = std::max(peak, std::fabs(left[i]));
                            peaks.push_back(peak);
                        }
                    });
                audio.join();
                return peaks;
            };
            instance.inChanges.set(400001, 2.0 / 127.0);
            play();
            if (fromBrowser)
                instance.object->getAudioMan()->loadPreset(files[0]);
            else
                instance.inChanges.set(400001, 0.0, 10);
            instance.events.noteOn(0, 60, 0.8f, 40);
            const std::vector<float> peaks = play();
            ASSERT_GT(peaks.size(), 3u);
            EXPECT_EQ(*std::max_element(peaks.begin(), peaks.begin() + 3), 0.0f);
            EXPECT_GT(peaks[3], 0.001f) << "the note sounds as the fade begins";
            EXPECT_GT(*std::max_element(peaks.begin(), peaks.end()), 0.1f);
            AM_AudioMan& engine = *instance.object->getAudioMan();
            EXPECT_EQ(engine.getParameterValue(engine.findParameterID("VCC", "Mode"), false), 2.0f);
            instance.processor->setProcessing(false);
        }
}

// Hosts flush parameter changes with blocks of no samples between their
// real blocks. Such flushes after a change of sound must not cut the muted
// settling short: played with a chord held, then a program change on the
// program parameter or a state the host loads, with a new note, the left
// channel comes out as it does without the flushes.
TEST_F(Vst3MidiPrograms, FlushesOfNoSamplesAfterAChangeOfSoundKeepTheMute)
{
    qxr_test::installFactoryBank(dataFolder);
    using namespace vst3test;
    constexpr int32 kBlock = 64;
    const auto capture = [&](bool flushes, bool viaState)
    {
        Instance instance("vst3-testhost", true, false);
        instance.setup(48000.0, 4096);
        instance.processor->setProcessing(true);
        const std::vector<char> first = savedState(instance);
        std::vector<float> left;
        left.reserve(60 * kBlock);
        // Blocks on a thread of their own, as a host's audio thread plays.
        const auto play = [&](int count, bool keep)
        {
            std::thread audio(
                [&]()
                {
                    for (int i = 0; i < count; ++i)
                    {
                        EXPECT_EQ(instance.process(kBlock), kResultOk);
                        instance.inChanges.clear();
                        instance.events.events.clear();
                        if (keep)
                            left.insert(left.end(), instance.buffers.left.begin(),
                                        instance.buffers.left.begin() + kBlock);
                        if (flushes)
                        {
                            EXPECT_EQ(instance.process(0), kResultOk);
                        }
                    }
                });
            audio.join();
        };
        instance.inChanges.set(400001, 2.0 / 127.0);
        play(1, false);
        for (const int16 key : {60, 64, 67})
            instance.events.noteOn(0, key, 0.8f);
        play(20, true);
        if (viaState)
        {
            vst3host::MemoryStream stream;
            stream.bytes = first;
            EXPECT_EQ(instance.component->setState(plug(&stream)), kResultOk);
        }
        else
            instance.inChanges.set(400001, 0.0, 10);
        instance.events.noteOn(0, 72, 0.8f, 40);
        play(40, true);
        instance.processor->setProcessing(false);
        return left;
    };
    for (const bool viaState : {false, true})
    {
        SCOPED_TRACE(viaState ? "state loaded" : "program change");
        const std::vector<float> plain = capture(false, viaState);
        const std::vector<float> flushed = capture(true, viaState);
        ASSERT_EQ(plain.size(), flushed.size());
        // The block of the change and the two after it are the mute (the
        // tail of the chord's last sample), sample for sample as without
        // flushes.
        constexpr size_t kChange = 20 * kBlock;
        for (size_t b = 0; b < 3; ++b)
        {
            float peakPlain = 0.0f;
            float peakFlushed = 0.0f;
            float largest = 0.0f;
            for (size_t i = kChange + b * kBlock; i < kChange + (b + 1) * kBlock; ++i)
            {
                peakPlain = std::max(peakPlain, std::fabs(plain[i]));
                peakFlushed = std::max(peakFlushed, std::fabs(flushed[i]));
                largest = std::max(largest, std::fabs(plain[i] - flushed[i]));
            }
            EXPECT_LT(largest, 1e-6f) << "block " << b << " after the change: peak " << peakFlushed
                                      << " with flushes, " << peakPlain << " without";
        }
    }
}

TEST_F(Vst3MidiPrograms, AnAssignedControllerMovesItsParameter)
{
    qxr_test::writeFile(support("com.vexo.QuintarXR.midiassign.txt"),
                        "2:74=ENV1:Dec, normal, 0, Continuous7bit, No\n");
    const auto moved = play({"B1,4A,00"}, {"ENV1.Dec"});
    ASSERT_EQ(moved.status, 0) << moved.err;
    EXPECT_EQ(field(moved.out, "ENV1.Dec"), "0");
    const auto other = play({"B0,4A,00"}, {"ENV1.Dec"});
    EXPECT_EQ(field(other.out, "ENV1.Dec"), "50");
}

// A published value the engine moves itself (a learned controller, passed
// on in a block or set by the host, or the editor's randomiser, which the
// next block plays) reaches the host: it hears that the values changed and
// reads the new ones, not the ones it showed and held before.
TEST_F(Vst3MidiPrograms, APublishedValueTheEngineMovesItselfReachesTheHost)
{
    qxr_test::writeFile(support("com.vexo.QuintarXR.midiassign.txt"),
                        "2:74=ENV1:Dec, normal, 0, Continuous7bit, No\n");
    using namespace vst3test;
    const ParamID learned = 200000 + 74 * 16 + 1;
    const struct
    {
        const char* way;
        void (*move)(Instance&);
    } ways[] = {{"in a block",
                 [](Instance& instance)
                 {
                     instance.inChanges.set(learned, 0.0);
                     ASSERT_EQ(instance.process(64), kResultOk);
                 }},
                {"set by the host",
                 [](Instance& instance)
                 {
                     ASSERT_EQ(instance.controller->setParamNormalized(learned, 0.0), kResultOk);
                     ASSERT_EQ(instance.process(64), kResultOk);
                 }},
                {"randomised", [](Instance& instance)
                 {
                     AM_AudioMan& engine = *instance.object->getAudioMan();
                     engine.setParameterValue(engine.findParameterID("main", "RnDmB"), 1.0f, false);
                     ASSERT_EQ(instance.process(64), kResultOk);
                 }}};
    for (const auto& way : ways)
    {
        SCOPED_TRACE(way.way);
        Instance instance("vst3-testhost", true, false);
        instance.setup();
        AM_AudioMan& engine = *instance.object->getAudioMan();
        engine.setParameterValue(engine.findParameterID("main", "RnDm"), 100.0f, false);
        ASSERT_EQ(instance.process(64), kResultOk);
        instance.host.loop.fire();
        instance.handler.restarts.clear();
        const int32_t published = engine.getNumParameters(true);
        std::vector<ParamValue> held;
        for (int32_t i = 0; i < published; ++i)
            held.push_back(instance.controller->getParamNormalized(static_cast<ParamID>(i)));
        instance.inChanges.clear();
        way.move(instance);
        instance.inChanges.clear();
        int32_t moved = 0;
        for (int32_t i = 0; i < published; ++i)
            moved += instance.controller->getParamNormalized(static_cast<ParamID>(i)) !=
                             held[static_cast<size_t>(i)]
                         ? 1
                         : 0;
        ASSERT_GT(moved, 0);
        instance.host.loop.fire();
        ASSERT_EQ(instance.handler.restarts.size(), 1u);
        EXPECT_NE(instance.handler.restarts[0] & kParamValuesChanged, 0);
        // Nothing moved, nothing to hear.
        ASSERT_EQ(instance.process(64), kResultOk);
        instance.host.loop.fire();
        EXPECT_EQ(instance.handler.restarts.size(), 1u);
    }
}

} // namespace
