// MIDI controllers of the audio manager: the value formulas of the
// assignment modes and controller types, MIDI learn with its 14-bit pairs
// and its saves on the timer tick, the walk that moves the assigned
// parameters, the controller pages and the selectors of modulation sources.
#include "ProductDataFolder.h"
#include "ProductRig.h"

#include "AudioModulesFrame/engine/AM_MidiControllerValue.h"
#include "AudioModulesFrame/foundation/AM_AudioThread.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/AM_CoreModule.h"
#include "AudioModulesFrame/framework/AM_HostCodes.h"
#include "AudioModulesFrame/framework/AM_InterCom.h"
#include "AudioModulesFrame/framework/AM_MenuRegistry.h"
#include "AudioModulesFrame/framework/AM_ParaMan.h"
#include "AudioModulesFrame/framework/AM_ProcessContext.h"
#include "ObjectLibrary/MidiAssignMap.h"
#include "support/AllocationGuard.h"
#include "support/LogCapture.h"

#include <boost/filesystem/path.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{

using qxr_test::LogCapture;
using qxr_test::ProductRig;
using qxr_test::TestProduct;
namespace Value = AM_MidiControllerValue;
namespace Mode = MidiAssignMode;
namespace Type = MidiControllerType;

// ------------------------------------------------------------ formulas

struct ValueCase
{
    uint8_t type;
    uint8_t mode;
    uint8_t value;
    float current;
    float minimum;
    float maximum;
    float expected;
};

TEST(MidiControllerValue, ByTypeAndMode)
{
    constexpr float kScale = 16128.0f;
    const ValueCase cases[] = {
        // 7-bit: the value is the high seven bits of a 16128-step position,
        // so 126 and 127 both reach the maximum.
        {Type::kContinuous7bit, Mode::kNormal, 0, 0.5f, 0, 1, 0.0f},
        {Type::kContinuous7bit, Mode::kNormal, 64, 0.0f, 0, 1, 64 * 128 / kScale},
        {Type::kContinuous7bit, Mode::kNormal, 126, 0.0f, 0, 1, 1.0f},
        {Type::kContinuous7bit, Mode::kNormal, 127, 0.0f, 0, 1, 1.0f},
        {Type::kContinuous7bit, Mode::kNormal, 127, 0.0f, -10, 10, 10.0f},
        // 14-bit keeps the low seven bits of the current position; fine
        // mode sets them and keeps the high ones (p & 0x3F80).
        {Type::kContinuous14bit, Mode::kNormal, 10, 5 / kScale, 0, 1, (10 * 128 + 5) / kScale},
        {Type::kContinuous14bit, Mode::kFine, 3, (10 * 128 + 5) / kScale, 0, 1,
         (10 * 128 + 3) / kScale},
        {Type::kContinuous7bit, Mode::kFine, 3, (10 * 128 + 5) / kScale, 0, 1,
         (10 * 128 + 3) / kScale},
        // A range of 0 gives position 0.
        {Type::kContinuous7bit, Mode::kNormal, 64, 3.0f, 3, 3, 3.0f},
        // Encoders: Encoder127 is two's complement, Encoder64 offset 64;
        // steps other than 1 move by change x step.
        {Type::kEncoder127, Mode::kNormal, 1, 100.0f, 0, 200, 101.0f},
        {Type::kEncoder127, Mode::kNormal, 127, 100.0f, 0, 200, 99.0f},
        {Type::kEncoder64, Mode::kNormal, 61, 100.0f, 0, 200, 97.0f},
        {Type::kEncoder64, Mode::kFine, 66, 0.5f, 0, 1, 0.52f},
        {Type::kEncoder64, Mode::kOctaves, 65, 0.0f, -48, 48, 12.0f},
        {Type::kEncoder64, Mode::kOctaves, 65, 40.0f, -48, 48, 40.0f},
        {Type::kEncoder127, Mode::kSemitone, 2, 1.0f, -10, 10, 1.2f},
        // The other types set the semitone of the current octave:
        // (trunc(66 x 118 / 127) + 1) x 0.1 + 12 x 10 - 126.
        {Type::kEncoder64, Mode::kSemitone, 66, 1.0f, -10, 10, 0.2f},
        // Integer mode rounds the change: position 70 x 128 is 5.56 of 10.
        {Type::kContinuous7bit, Mode::kInteger, 70, 0.0f, 0, 10, 6.0f},
        {Type::kContinuous7bit, Mode::kInteger, 70, 0.25f, 0, 10, 5.25f},
        // Octaves move by whole octaves of o(x) = floor((x + 120) / 12).
        {Type::kContinuous7bit, Mode::kOctaves, 127, 0.0f, -48, 48, 48.0f},
        {Type::kContinuous7bit, Mode::kOctaves, 0, 5.0f, -48, 48, -43.0f},
        // Semitones within the current octave: o = floor((v + 126) / 12).
        {Type::kContinuous7bit, Mode::kSemitone, 127, 0.0f, -126, 126, 5.9f},
        {Type::kContinuous7bit, Mode::kSemitone, 0, 0.0f, -126, 126, -5.9f},
        {Type::kContinuous7bit, Mode::kSemitone, 127, 0.0f, -1, 1, 1.0f},
        // Other modes keep the value.
        {Type::kContinuous7bit, Mode::kNone, 127, 0.3f, 0, 1, 0.3f},
        {Type::kContinuous7bit, Mode::kPage, 127, 0.3f, 0, 1, 0.3f},
        {Type::kContinuous7bit, 11, 127, 0.3f, 0, 1, 0.3f},
        {Type::kContinuous7bit, 16, 127, 0.3f, 0, 1, 0.3f},
        // No number becomes the minimum.
        {Type::kEncoder64, Mode::kFine, 65, NAN, -2, 2, -2.0f},
        {Type::kContinuous7bit, Mode::kFine, 65, NAN, -2, 2, -2.0f + 65 * 4 / kScale},
    };
    for (const ValueCase& c : cases)
    {
        int32_t accumulator = 0;
        const float got =
            Value::newValue(c.type, c.mode, c.value, c.current, c.minimum, c.maximum, accumulator);
        EXPECT_NEAR(got, c.expected, 1e-5f) << int(c.type) << " mode " << int(c.mode) << " value "
                                            << int(c.value) << " from " << c.current;
    }
}

TEST(MidiControllerValue, WholeStepsGoThroughTheAccumulator)
{
    struct Case
    {
        float minimum;
        float maximum;
        int32_t divisor;
    };
    const Case divisors[] = {{0, 1, 10}, {0, 0, 10}, {0, 13, 9}, {0, 64, 2}, {0, 200, 1}};
    for (const Case& c : divisors)
        EXPECT_EQ(Value::stepDivisor(c.minimum, c.maximum), c.divisor) << c.maximum;

    // A range of 0 to 1 moves by 1 on every tenth message.
    int32_t accumulator = 0;
    float value = 0.0f;
    for (int message = 1; message <= 10; ++message)
    {
        value = Value::newValue(Type::kEncoder64, Mode::kNormal, 65, value, 0, 1, accumulator);
        EXPECT_EQ(value, message < 10 ? 0.0f : 1.0f) << message;
    }
    EXPECT_EQ(accumulator, 0);
    // Down again: the remainder stays in the accumulator.
    value = Value::newValue(Type::kEncoder64, Mode::kNormal, 52, value, 0, 1, accumulator);
    EXPECT_EQ(value, 0.0f);
    EXPECT_EQ(accumulator, -2);
}

TEST(MidiControllerValue, SelectorsMapThroughTheModulationMenu)
{
    const AM_MenuRegistry::Record* menu = AM_MenuRegistry::find("ModulationMenu", "QuintarXR");
    ASSERT_NE(menu, nullptr);
    ParamInfo info("Src", "Source", AM_ParamType::kInteger, 0, 21, 0, "");
    // The 22 sources in menu order: none, Envelope1 (13) ... CV2 (21).
    EXPECT_EQ(Value::selectorValue(info, *menu, 0.0f), 0.0f);
    EXPECT_EQ(Value::selectorValue(info, *menu, 1.0f), 13.0f);
    EXPECT_EQ(Value::selectorValue(info, *menu, 10.0f), 5.0f);
    EXPECT_EQ(Value::selectorValue(info, *menu, 21.0f), 21.0f);
    // Each source's position maps back onto it; a source off the menu is kept.
    for (int32_t source = 0; source <= 21; ++source)
        EXPECT_EQ(
            Value::selectorValue(info, *menu,
                                 Value::selectorPosition(info, *menu, static_cast<float>(source))),
            static_cast<float>(source));
    EXPECT_EQ(Value::selectorPosition(info, *menu, 13.0f), 1.0f);
    EXPECT_EQ(Value::selectorPosition(info, *menu, 30.0f), 30.0f);
    // With the source mask in use only its sources count.
    info.maskInUse = 1;
    info.sourceMask[0] = (1u << 0) | (1u << 13) | (1u << 14);
    EXPECT_EQ(Value::selectorValue(info, *menu, 21.0f), 14.0f);
    EXPECT_EQ(Value::selectorValue(info, *menu, 10.0f), 13.0f);
    // Nothing allowed, or a maximum of 0, gives 0 instead of no number.
    info.sourceMask[0] = 0;
    EXPECT_EQ(Value::selectorValue(info, *menu, 21.0f), 0.0f);
    info.maskInUse = 0;
    info.maxValue = 0.0f;
    EXPECT_EQ(Value::selectorValue(info, *menu, 0.0f), 0.0f);
    AM_MenuRegistry::Record empty;
    info.maxValue = 21.0f;
    EXPECT_EQ(Value::selectorValue(info, empty, 21.0f), 0.0f);
}

// A selector of fewer sources (the first envelope's velocity source takes those
// before the envelopes) spreads the controller over the sources it takes,
// in menu order, each at one position: none beyond its range, which the
// engine would clamp to its last source.
TEST(MidiControllerValue, ASelectorOfFewerSourcesMapsOntoTheSourcesItTakes)
{
    const AM_MenuRegistry::Record* menu = AM_MenuRegistry::find("ModulationMenu", "QuintarXR");
    ASSERT_NE(menu, nullptr);
    const ParamInfo info("Src", "Source", AM_ParamType::kInteger, 0, 12, 0, "");
    std::vector<float> mapped;
    for (int32_t v = 0; v <= 12; ++v)
        mapped.push_back(Value::selectorValue(info, *menu, static_cast<float>(v)));
    EXPECT_EQ(mapped, (std::vector<float>{0, 3, 4, 5, 8, 9, 1, 2, 7, 6, 10, 11, 12}));
}

// ------------------------------------------------- the audio manager

// A product with a module of parameters to assign, its preferences (and so
// its assignment map) in a private data folder.
class Controllers : public qxr_test::ProductDataFolder
{
protected:
    void SetUp() override
    {
        ProductDataFolder::SetUp();
        rig = makeRig();
        rig->host.calls.reserve(256);
        rig->host.secondValues.reserve(256);
        map = rig->product.getMidiAssignMap();
        ASSERT_NE(map, nullptr);
    }

    static std::unique_ptr<ProductRig> makeRig()
    {
        return std::make_unique<ProductRig>(
            "TestHost", nullptr,
            [](TestProduct& product)
            {
                qxr_test::ModuleShape shape;
                shape.paramBytes = 64;
                shape.params = {
                    qxr_test::floatParam("Lin", "Linear", 0, 1, 0),
                    qxr_test::floatParam("Wide", "Wide", 0, 200, 100),
                    qxr_test::intParam("Int", "Integer", 0, 10, 0),
                    qxr_test::intParam("Sel", "Selector", 0, 20, 0)
                        .withFlags(AM_ParamFlag::kModSource),
                };
                product.addToMainLoop(new qxr_test::TestModule(&product, "Mod: Module", shape));
            });
    }

    AM_AudioMan& manager() { return rig->product; }
    int32_t id(const char* name) { return manager().findParameterID("Mod", name); }
    float value(const char* name) { return manager().getParameterValue(id(name), false); }
    void set(const char* name, float v) { manager().setParameterValue(id(name), v, false); }
    void core(int32_t fixed, float v)
    {
        manager().setParameterValue(manager().findCoreParameter(fixed), v, false);
    }
    float coreValue(int32_t fixed)
    {
        return manager().getParameterValue(manager().findCoreParameter(fixed), false);
    }
    // A controller message to the instance (this fixture's when none is
    // given).
    void cc(uint8_t channel, uint8_t controller, uint8_t v, AM_AudioMan* to = nullptr)
    {
        const uint8_t bytes[] = {static_cast<uint8_t>(0xB0 | channel), controller, v};
        (to ? *to : manager()).receiveMidiBytes(bytes, 0);
    }
    // An assignment added to the map as the editor adds them.
    void assign(uint8_t channel, uint8_t controller, const char* name, uint8_t mode, uint8_t type,
                uint8_t page = 0, uint8_t bound = 0)
    {
        std::lock_guard<AM_STD::SharedMutex> guard(map->getLock());
        MidiAssign& a = map->getAssigns()[map->getNumberOfMIDIassigns()];
        a = MidiAssign{};
        a.channel = channel;
        a.controller = controller;
        a.paramID = name ? id(name) : -1;
        a.mode = mode;
        a.controllerType = type;
        a.page = page;
        a.pageBound = bound;
        map->setNumberOfMIDIassigns(map->getNumberOfMIDIassigns() + 1);
    }
    void addPage(uint8_t number, const char* name, uint8_t left, uint8_t right)
    {
        MidiAssignPage& page = map->getPages()[map->getNumberOfPages()];
        page = MidiAssignPage{};
        std::strcpy(page.name, name);
        page.pageNumber = number;
        page.neighbours[0] = left;
        page.neighbours[1] = right;
        MidiAssignMap::Snapshot all = map->takeSnapshot();
        all.pages.push_back(page);
        map->restore(all);
    }
    std::string assignFile() const
    {
        return qxr_test::readFile(support("com.vexo.QuintarXR.midiassign.txt"));
    }
    // Rendered time in seconds, by the block counter the learn times use.
    void renderedBlocks(int64_t blocks) { rig->context->runningBlockCounter = blocks; }

    std::unique_ptr<ProductRig> rig;
    MidiAssignMap* map = nullptr;
};

TEST_F(Controllers, ALearnAddsTheAssignmentAndTheTickSavesIt)
{
    core(AM_Core::kMidiLearn, Mode::kNormal);
    core(AM_Core::kMidiType, Type::kContinuous7bit);
    renderedBlocks(300);
    manager().learnParameter(id("Lin"));
    LogCapture log;
    {
        // On the audio thread: nothing is allocated, locked or written.
        AM_STD::AudioThreadScope audio;
        cc(2, 74, 127);
    }
    AM_STD::drainLogQueue();
    ASSERT_EQ(map->getNumberOfMIDIassigns(), 1u);
    const MidiAssign a = map->getAssigns()[0];
    EXPECT_EQ(a.channel, 3);
    EXPECT_EQ(a.controller, 74);
    EXPECT_EQ(a.paramID, id("Lin"));
    EXPECT_EQ(a.mode, Mode::kNormal);
    EXPECT_EQ(a.controllerType, Type::kContinuous7bit);
    EXPECT_EQ(a.page, 0);
    EXPECT_EQ(a.pageBound, 0);
    EXPECT_EQ(manager().getLearnCount(), 0);
    EXPECT_EQ(manager().getLearnID(0), -1);
    EXPECT_FLOAT_EQ(manager().getLearnTime(), 300.0f * 16.0f / 48000.0f);
    EXPECT_TRUE(log.contains("Midi Learning " + std::to_string(id("Lin"))));
    EXPECT_TRUE(log.contains("mode 1\n"));
    EXPECT_TRUE(log.contains("ch 2, cc 74, page 0, mode 1, type 2, parameter " +
                             std::to_string(id("Lin"))));
    EXPECT_TRUE(log.contains("updated timestamp for last MIDI learn"));
    // The controller that taught it moves the parameter at once.
    EXPECT_EQ(value("Lin"), 1.0f);

    EXPECT_TRUE(manager().isMidiAssignSavePending());
    EXPECT_EQ(assignFile(), "");
    rig->host.calls.clear();
    rig->tick();
    EXPECT_FALSE(manager().isMidiAssignSavePending());
    EXPECT_NE(assignFile().find("3:74=Mod:Lin, normal, 0, Continuous7bit, No"), std::string::npos);
    EXPECT_NE(qxr_test::readFile(presets("MIDI Programs/Midi.Bank.Cache.txt")), "");
    // The editor hears of the change and the host with code 8.
    EXPECT_EQ(rig->host.count(8), 1u);
    rig->tick();
    EXPECT_EQ(rig->host.count(8), 1u);

    // The same learn again is a duplicate.
    manager().learnParameter(id("Lin"));
    cc(2, 74, 0);
    EXPECT_TRUE(log.contains("MIDI assign not added because controller is already used"));
    EXPECT_EQ(map->getNumberOfMIDIassigns(), 1u);
}

// An assignment read back from the file, as at the next start, is the same
// assignment: learning it again adds no second row that would move the
// parameter twice, and still ends the learn for the editor.
TEST_F(Controllers, ALearnOfAnAssignmentFromTheFileIsADuplicate)
{
    core(AM_Core::kMidiLearn, Mode::kNormal);
    core(AM_Core::kMidiType, Type::kEncoder64);
    manager().learnParameter(id("Wide"));
    cc(0, 21, 64);
    rig->tick();
    ASSERT_TRUE(MidiAssignMap::readMidiAssignFile(
        boost::filesystem::path(support("com.vexo.QuintarXR.midiassign.txt")), map, &manager()));
    ASSERT_EQ(map->getNumberOfMIDIassigns(), 1u);

    manager().learnParameter(id("Wide"));
    LogCapture log;
    cc(0, 21, 64);
    EXPECT_TRUE(log.contains("MIDI assign not added because controller is already used"));
    EXPECT_EQ(map->getNumberOfMIDIassigns(), 1u);
    // One step of the encoder is one step of the parameter.
    cc(0, 21, 65);
    EXPECT_EQ(value("Wide"), 101.0f);
    // The learn is over all the same: the tick's save tells the editor (and
    // the host, code 8), which stops showing the parameter as learning.
    rig->host.calls.clear();
    rig->tick();
    EXPECT_EQ(rig->host.count(8), 1u);
    const std::string file = assignFile();
    EXPECT_EQ(file.find("Mod:Wide"), file.rfind("Mod:Wide")) << file;
}

TEST_F(Controllers, WhatALearnRequestDoesNotBecome)
{
    manager().learnParameter(id("Lin"));
    // Sustain and the channel mode messages are never learned: the request
    // waits.
    cc(0, 64, 127);
    cc(0, 123, 0);
    cc(0, 120, 0);
    cc(0, 121, 0);
    for (const uint8_t mode : {124, 125, 126, 127})
        cc(0, mode, 0);
    cc(0, 0, 1);
    EXPECT_EQ(manager().getLearnCount(), 1);
    EXPECT_EQ(manager().getMidiBank(), 1);
    // A learn mode of "none" consumes it without an assignment.
    core(AM_Core::kMidiLearn, Mode::kNone);
    LogCapture log;
    cc(0, 7, 10);
    EXPECT_EQ(manager().getLearnCount(), 0);
    EXPECT_EQ(map->getNumberOfMIDIassigns(), 0u);
    EXPECT_TRUE(log.contains("mode 0\n"));
    EXPECT_FALSE(manager().isMidiAssignSavePending());
    // Every waiting ID is bound to the one controller.
    core(AM_Core::kMidiLearn, Mode::kInteger);
    manager().learnParameter(id("Lin"));
    manager().addLearnParameter(id("Wide"));
    cc(0, 8, 10);
    EXPECT_EQ(map->getNumberOfMIDIassigns(), 2u);
    EXPECT_EQ(map->getAssigns()[1].paramID, id("Wide"));
}

TEST_F(Controllers, ALearnOnAPageIsBoundToIt)
{
    addPage(1, "Main", 2, 0);
    addPage(2, "Two", 1, 0);
    manager().setPage(2);
    manager().learnParameter(id("Lin"));
    cc(0, 9, 10);
    ASSERT_EQ(map->getNumberOfMIDIassigns(), 1u);
    EXPECT_EQ(map->getAssigns()[0].page, 2);
    EXPECT_EQ(map->getAssigns()[0].pageBound, 1);
}

TEST_F(Controllers, AFullMapKeepsItsCount)
{
    for (uint32_t k = 0; k < MidiAssignMap::kMaxAssigns; ++k)
        assign(1, 100, "Wide", Mode::kNone, Type::kContinuous7bit);
    manager().learnParameter(id("Lin"));
    LogCapture log;
    cc(0, 9, 10);
    EXPECT_EQ(map->getNumberOfMIDIassigns(), MidiAssignMap::kMaxAssigns);
    EXPECT_TRUE(log.contains("number of assigns is limited to 1024"));
    // The user hears of it: the next tick has the editor show a warning.
    struct Receiver : AM_InterComReceiver
    {
        void receiveCom(const AM_InterComMessage& message) override
        {
            subjects.push_back(std::string(message.addressees[0]) + ":" + message.subject);
        }
        std::vector<std::string> subjects;
    } receiver;
    AM_InterComPoller poller;
    poller.poll(*manager().getParaMan(), receiver);
    receiver.subjects.clear();
    rig->tick();
    poller.poll(*manager().getParaMan(), receiver);
    EXPECT_EQ(std::count(receiver.subjects.begin(), receiver.subjects.end(),
                         "ViewMan:COM_WARNING_DIALOG"),
              1);
    rig->tick();
    poller.poll(*manager().getParaMan(), receiver);
    EXPECT_EQ(std::count(receiver.subjects.begin(), receiver.subjects.end(),
                         "ViewMan:COM_WARNING_DIALOG"),
              1)
        << "once";
}

TEST_F(Controllers, APartnerWithinTenMillisecondsMakesAFourteenBitPair)
{
    core(AM_Core::kMidiType, Type::kContinuous7bit);
    renderedBlocks(3000);
    manager().learnParameter(id("Wide"));
    cc(4, 7, 64);
    LogCapture log;
    // 29 blocks of 16 samples at 48 kHz: 9.7 ms.
    renderedBlocks(3029);
    cc(4, 39, 0);
    EXPECT_TRUE(log.contains("checking for 14 bit midi cc!"));
    EXPECT_TRUE(log.contains("14 bit midi cc detected!"));
    ASSERT_EQ(map->getNumberOfMIDIassigns(), 1u);
    EXPECT_EQ(map->getAssigns()[0].controllerType, Type::kContinuous14bit);
    EXPECT_EQ(manager().getLearnTime(), -1.0f);
    // Controller 7 sets the high seven bits, 39 the low seven bits.
    cc(4, 7, 100);
    cc(4, 39, 50);
    EXPECT_NEAR(value("Wide"), (100 * 128 + 50) * 200.0f / 16128.0f, 1e-3f);
    cc(4, 7, 10);
    EXPECT_NEAR(value("Wide"), (10 * 128 + 50) * 200.0f / 16128.0f, 1e-3f);

    // Too late: the learn stays as it was.
    manager().learnParameter(id("Lin"));
    renderedBlocks(4000);
    cc(4, 8, 64);
    renderedBlocks(4031);
    cc(4, 40, 0);
    EXPECT_TRUE(log.contains("stop waiting for 14 bit cc. time passed since last learn 0.01s"));
    EXPECT_EQ(map->getAssigns()[1].controllerType, Type::kContinuous7bit);
    EXPECT_EQ(manager().getLearnTime(), -1.0f);
}

// The partner's wait is the audio rendered since the learn, also where the
// host changes the sample rate in between: 400 blocks at 96 kHz are 67 ms,
// long past the wait, however many seconds the blocks before the change
// made at 48 kHz.
TEST_F(Controllers, APartnerAfterASampleRateChangeWaitsTheAudioRenderedSinceTheLearn)
{
    core(AM_Core::kMidiType, Type::kContinuous7bit);
    renderedBlocks(3000);
    manager().learnParameter(id("Wide"));
    cc(4, 7, 64);
    rig->context->sampleRate = 96000.0f;
    rig->context->sampleRateDouble = 96000.0;
    renderedBlocks(3400);
    cc(4, 39, 0);
    ASSERT_EQ(map->getNumberOfMIDIassigns(), 1u);
    EXPECT_EQ(map->getAssigns()[0].controllerType, Type::kContinuous7bit);
    EXPECT_EQ(manager().getLearnTime(), -1.0f);

    // Within the wait at the new rate the pair is made: 50 blocks at
    // 96 kHz are 8.3 ms.
    manager().learnParameter(id("Lin"));
    cc(4, 8, 64);
    renderedBlocks(3450);
    cc(4, 40, 0);
    ASSERT_EQ(map->getNumberOfMIDIassigns(), 2u);
    EXPECT_EQ(map->getAssigns()[1].controllerType, Type::kContinuous14bit);
}

// A knob that sends its low seven bits first (or a host that hands the two
// controllers in that order) is learnt on the low controller: the pair is
// kept under its high-order controller all the same, so that each of the
// two moves its own seven bits.
TEST_F(Controllers, APairLearntOnItsLowControllerIsKeptUnderItsHighOne)
{
    core(AM_Core::kMidiType, Type::kContinuous7bit);
    manager().learnParameter(id("Wide"));
    cc(4, 39, 0);
    cc(4, 7, 64);
    ASSERT_EQ(map->getNumberOfMIDIassigns(), 1u);
    EXPECT_EQ(map->getAssigns()[0].controller, 7);
    EXPECT_EQ(map->getAssigns()[0].controllerType, Type::kContinuous14bit);
    cc(4, 7, 100);
    cc(4, 39, 50);
    EXPECT_NEAR(value("Wide"), (100 * 128 + 50) * 200.0f / 16128.0f, 1e-3f);
    cc(4, 7, 10);
    EXPECT_NEAR(value("Wide"), (10 * 128 + 50) * 200.0f / 16128.0f, 1e-3f);
    rig->tick();
    EXPECT_NE(assignFile().find("5:7=Mod:Wide, normal, 0, Continuous14bit"), std::string::npos)
        << assignFile();
}

// Parameters learnt together (a control link learns up to eight) on a
// knob that sends a 14-bit pair: every assignment of the learn becomes a
// pair, not the last one alone, and each parameter follows both halves.
TEST_F(Controllers, AllParametersOfOneLearnBecomeFourteenBitPairs)
{
    core(AM_Core::kMidiType, Type::kContinuous7bit);
    assign(5, 7, "Int", Mode::kNormal, Type::kContinuous7bit);
    renderedBlocks(3000);
    manager().learnParameter(id("Wide"));
    manager().addLearnParameter(id("Lin"));
    cc(4, 7, 64);
    renderedBlocks(3010);
    cc(4, 39, 0);
    ASSERT_EQ(map->getNumberOfMIDIassigns(), 3u);
    EXPECT_EQ(map->getAssigns()[0].controllerType, Type::kContinuous7bit)
        << "an assignment of an earlier learn stays as it was";
    for (uint32_t k : {1u, 2u})
        EXPECT_EQ(map->getAssigns()[k].controllerType, Type::kContinuous14bit) << k;
    cc(4, 7, 100);
    cc(4, 39, 50);
    EXPECT_NEAR(value("Wide"), (100 * 128 + 50) * 200.0f / 16128.0f, 1e-3f);
    EXPECT_NEAR(value("Lin"), (100 * 128 + 50) / 16128.0f, 1e-6f);
}

TEST_F(Controllers, AssignmentsMoveTheirParameters)
{
    assign(0, 20, "Lin", Mode::kNormal, Type::kContinuous7bit);
    assign(6, 21, "Wide", Mode::kNormal, Type::kEncoder64);
    // Channel 0 reacts to all sixteen channels.
    for (uint8_t channel = 0; channel < 16; ++channel)
    {
        set("Lin", 0.5f);
        cc(channel, 20, 0);
        EXPECT_EQ(value("Lin"), 0.0f) << int(channel);
    }
    // Another channel leaves it alone.
    cc(0, 21, 65);
    EXPECT_EQ(value("Wide"), 100.0f);
    cc(5, 21, 65);
    EXPECT_EQ(value("Wide"), 101.0f);

    // A change calls the host with code 1 and the ID; no change, no call.
    rig->host.calls.clear();
    cc(0, 20, 127);
    cc(0, 20, 127);
    EXPECT_EQ(rig->host.text(), "callback 1 " + std::to_string(id("Lin")) + "\n");
    // Without a callback the parameter still moves.
    manager().setHostCallback(nullptr, nullptr);
    LogCapture log;
    cc(0, 20, 0);
    EXPECT_EQ(value("Lin"), 0.0f);
    EXPECT_TRUE(log.contains("No Host-Callback!"));
}

TEST_F(Controllers, SelectedModesMoveTheParameterLastAssigned)
{
    assign(1, 22, "Sel", Mode::kSelected, Type::kEncoder64);
    // No parameter assigned yet: nothing moves.
    cc(0, 22, 66);
    EXPECT_EQ(value("Sel"), 0.0f);
    assign(1, 23, "Int", Mode::kNormal, Type::kContinuous7bit);
    cc(0, 23, 0);
    // Integer mode on the integer parameter: 20 whole steps of divisor 10.
    cc(0, 22, 84);
    EXPECT_EQ(value("Int"), 2.0f);
    EXPECT_EQ(value("Sel"), 0.0f);
}

TEST_F(Controllers, SelectorsTakeTheSourcesOfTheMenu)
{
    assign(1, 24, "Sel", Mode::kNormal, Type::kContinuous7bit);
    cc(0, 24, 127);
    EXPECT_EQ(value("Sel"), 20.0f);
    // Half way over the 21 sources up to CV1 (CV2 lies beyond the range):
    // the eleventh in menu order.
    cc(0, 24, 64);
    EXPECT_EQ(value("Sel"), 5.0f);
}

// An encoder steps a selector through the menu from the source it holds:
// one step from "Envelope1" is "Envelope2", not the source at the menu
// position of Envelope1's number.
TEST_F(Controllers, AnEncoderStepsASelectorToTheNeighboursInTheMenu)
{
    assign(1, 25, "Sel", Mode::kNormal, Type::kEncoder64);
    // A step of the 0 to 20 selector takes a change of six.
    const struct
    {
        float from;
        uint8_t message;
        float to;
        const char* what;
    } cases[] = {
        {13, 64 + 6, 14, "Envelope1 up to Envelope2"},
        {14, 64 + 6, 15, "Envelope2 up to LFO Triangle"},
        {3, 64 - 6, 19, "Control A down to Mapping Gen"},
        {0, 64 + 6, 13, "none up to Envelope1"},
        {20, 64 + 6, 20, "CV1, the last, stays"},
        {0, 64 - 6, 0, "none, the first, stays"},
    };
    for (const auto& c : cases)
    {
        set("Sel", c.from);
        cc(0, 25, c.message);
        EXPECT_EQ(value("Sel"), c.to) << c.what;
    }
}

TEST_F(Controllers, PagesBindAndSwitch)
{
    addPage(1, "Main", 2, 3);
    addPage(2, "Two", 1, 0);
    assign(1, 30, "Lin", Mode::kNormal, Type::kContinuous7bit, 2, 1);
    assign(1, 31, "Wide", Mode::kNormal, Type::kContinuous7bit, 2, 0);
    manager().setPage(1);
    LogCapture log;
    cc(0, 30, 127);
    EXPECT_EQ(value("Lin"), 0.0f);
    EXPECT_TRUE(log.contains("if page 2 selected - it is 1"));
    // An unbound assignment switches to its page, then moves.
    rig->host.calls.clear();
    cc(0, 31, 0);
    EXPECT_EQ(manager().getPage(), 2);
    EXPECT_EQ(coreValue(AM_Core::kPage), 2.0f);
    const int32_t pageID = manager().findCoreParameter(AM_Core::kPage);
    EXPECT_EQ(rig->host.text(), "callback 1 " + std::to_string(pageID) +
                                    "\ncallback 0 2\ncallback 1 " + std::to_string(id("Wide")) +
                                    "\n");
    EXPECT_EQ(value("Wide"), 0.0f);
    cc(0, 30, 127);
    EXPECT_EQ(value("Lin"), 1.0f);
}

TEST_F(Controllers, NavigationModesGoToTheNeighbours)
{
    addPage(1, "Main", 2, 3);
    addPage(2, "Two", 0, 1);
    assign(1, 40, nullptr, Mode::kPageLeft, Type::kContinuous7bit);
    assign(1, 41, nullptr, Mode::kPageRight, Type::kContinuous7bit);
    assign(1, 42, nullptr, Mode::kPageUp, Type::kContinuous7bit);
    manager().setPage(1);
    LogCapture log;
    cc(0, 40, 0);
    EXPECT_EQ(manager().getPage(), 1);
    cc(0, 40, 127);
    EXPECT_TRUE(log.contains("we are at page 'Main' going LEFT to 2"));
    EXPECT_EQ(manager().getPage(), 2);
    cc(0, 41, 127);
    EXPECT_TRUE(log.contains("we are at page 'Two' going RIGHT to 1"));
    EXPECT_EQ(manager().getPage(), 1);
    // A neighbour of 0, or a page without a record, selects page 1.
    manager().setPage(2);
    cc(0, 42, 127);
    EXPECT_EQ(manager().getPage(), 1);
    manager().setPage(5);
    cc(0, 40, 127);
    EXPECT_TRUE(log.contains("can't find page 5"));
    EXPECT_EQ(manager().getPage(), 1);
    EXPECT_EQ(manager().findPage(2)->pageNumber, 2);
    EXPECT_EQ(manager().findPage(9), nullptr);
}

TEST_F(Controllers, ABusyMapSkipsTheMessage)
{
    assign(1, 50, "Lin", Mode::kNormal, Type::kContinuous7bit);
    manager().learnParameter(id("Wide"));
    {
        std::lock_guard<AM_STD::SharedMutex> editor(map->getLock());
        AM_STD::AudioThreadScope audio;
        cc(0, 50, 127);
    }
    EXPECT_EQ(value("Lin"), 0.0f);
    EXPECT_EQ(manager().getLearnCount(), 1);
    EXPECT_EQ(map->getNumberOfMIDIassigns(), 1u);
    // The next controller learns and moves.
    cc(0, 50, 127);
    EXPECT_EQ(value("Lin"), 1.0f);
    EXPECT_EQ(manager().getLearnCount(), 0);
    EXPECT_EQ(map->getNumberOfMIDIassigns(), 2u);
}

TEST_F(Controllers, UnlearnAndClearSaveAtOnce)
{
    core(AM_Core::kMidiLearn, Mode::kNormal);
    for (const char* name : {"Lin", "Wide"})
    {
        manager().learnParameter(id(name));
        cc(0, name[0] == 'L' ? 60 : 61, 1);
    }
    rig->tick();
    EXPECT_NE(assignFile().find("Mod:Lin"), std::string::npos);
    manager().unlearnParameter(id("Lin"));
    EXPECT_EQ(map->getNumberOfMIDIassigns(), 1u);
    EXPECT_EQ(assignFile().find("Mod:Lin"), std::string::npos);
    EXPECT_NE(assignFile().find("Mod:Wide"), std::string::npos);
    manager().clearMidiAssignments();
    EXPECT_EQ(map->getNumberOfMIDIassigns(), 0u);
    EXPECT_EQ(assignFile().find("Mod:Wide"), std::string::npos);
}

// A "Last Clicked Control" row moves the parameter last moved, whatever
// parameter it names (the assignment table names the first one, the
// product's output level): unlearning that parameter took these rows with
// it, so the user's controllers for the last clicked control were gone.
TEST_F(Controllers, UnlearningAParameterKeepsTheLastClickedControlRowsThatNameIt)
{
    assign(1, 70, "Lin", Mode::kSelected, Type::kEncoder64);
    assign(1, 71, "Lin", Mode::kNormal, Type::kContinuous7bit);
    assign(1, 72, "Lin", Mode::kFineSelected, Type::kEncoder64);
    assign(1, 73, "Wide", Mode::kNormal, Type::kContinuous7bit);
    manager().unlearnParameter(id("Lin"));
    ASSERT_EQ(map->getNumberOfMIDIassigns(), 3u);
    EXPECT_EQ(map->getAssigns()[0].mode, Mode::kSelected);
    EXPECT_EQ(map->getAssigns()[1].mode, Mode::kFineSelected);
    EXPECT_EQ(map->getAssigns()[2].controller, 73);
    const std::string file = assignFile();
    EXPECT_NE(file.find("1:70=Mod:Lin, selected"), std::string::npos) << file;
    EXPECT_NE(file.find("1:72=Mod:Lin, fineSelected"), std::string::npos) << file;
    EXPECT_EQ(file.find("1:71="), std::string::npos) << file;

    // The kept row still moves the parameter last moved.
    cc(0, 73, 0);
    cc(0, 70, 66);
    EXPECT_EQ(value("Wide"), 2.0f);
    EXPECT_EQ(value("Lin"), 0.0f);
}

// ------------------------------------------------ two instances at once

// A second instance of the product beside the fixture's: both share the
// assignment map of their plug-in identifier, and each handles its
// controllers on an audio thread of its own.
class ControllersOfTwoInstances : public Controllers
{
protected:
    void SetUp() override
    {
        Controllers::SetUp();
        second = makeRig();
        second->host.calls.reserve(256);
        second->host.secondValues.reserve(256);
        ASSERT_EQ(second->product.getMidiAssignMap(), map);
    }
    void TearDown() override
    {
        second.reset();
        Controllers::TearDown();
    }

    std::unique_ptr<ProductRig> second;
};

// A host's callback that holds the audio thread of the instance that moved a
// parameter (a host recording the automation) until it is let go. It waits
// without a lock, as the audio thread may.
struct HeldHostCallback
{
    static intptr_t callback(int32_t code, intptr_t, void* context, intptr_t)
    {
        auto* self = static_cast<HeldHostCallback*>(context);
        if (code != AM_HostCode::kParameterChanged)
            return 0;
        self->inside.store(true);
        while (!self->released.load())
            std::this_thread::yield();
        return 0;
    }
    void waitInside() const
    {
        while (!inside.load())
            std::this_thread::yield();
    }
    void release() { released.store(true); }

    std::atomic<bool> inside{false};
    std::atomic<bool> released{false};
};

// The same controller reaches both instances (a keyboard's fader on two
// tracks): the second moved nothing while the first moved its parameter.
TEST_F(ControllersOfTwoInstances, AControllerMovesItsParameterWhileTheOtherInstanceMovesOne)
{
    assign(0, 20, "Lin", Mode::kNormal, Type::kContinuous7bit);
    HeldHostCallback held;
    manager().setHostCallback(&HeldHostCallback::callback, &held);
    std::thread first(
        [&]
        {
            AM_STD::AudioThreadScope audio;
            cc(0, 20, 127);
        });
    held.waitInside();
    {
        AM_STD::AudioThreadScope audio;
        cc(0, 20, 127, &second->product);
    }
    const float secondValue = second->product.getParameterValue(id("Lin"), false);
    held.release();
    first.join();
    EXPECT_EQ(secondValue, 1.0f);
    EXPECT_EQ(value("Lin"), 1.0f);
}

// An encoder on an integer parameter reaches both instances (layered
// tracks on one keyboard): each counts its own clicks toward a whole step,
// so both step where one instance alone steps.
TEST_F(ControllersOfTwoInstances, EachInstanceCountsTheEncoderClicksOfItsOwnSteps)
{
    assign(0, 30, "Int", Mode::kNormal, Type::kEncoder64);
    const int32_t clicks = Value::stepDivisor(0, 10);
    ASSERT_GT(clicks, 1);
    for (int32_t click = 1; click <= clicks; ++click)
    {
        cc(0, 30, 65);
        cc(0, 30, 65, &second->product);
        const float expected = click < clicks ? 0.0f : 1.0f;
        EXPECT_EQ(value("Int"), expected) << click;
        EXPECT_EQ(second->product.getParameterValue(id("Int"), false), expected) << click;
    }
}

// Both instances play controllers on their own audio threads while the
// editor adds and removes assignments of the map they share: every move
// either waits for the edit or reads the map whole, and once the edits are
// over each instance moves its parameter again.
TEST_F(ControllersOfTwoInstances, ControllersOnTwoThreadsBesideEditsOfTheMap)
{
    assign(0, 20, "Lin", Mode::kNormal, Type::kContinuous7bit);
    // A host that hears of every move and keeps nothing.
    HeldHostCallback host;
    host.release();
    manager().setHostCallback(&HeldHostCallback::callback, &host);
    second->product.setHostCallback(&HeldHostCallback::callback, &host);
    std::atomic<int> playing{0};
    std::atomic<bool> editing{true};
    auto play = [&](AM_AudioMan* instance)
    {
        AM_STD::AudioThreadScope audio;
        ++playing;
        for (int i = 0; editing.load() || i < 500; ++i)
            cc(0, i % 2 == 0 ? 20 : 21, static_cast<uint8_t>(i % 128), instance);
    };
    std::thread first(play, &manager());
    std::thread other(play, &second->product);
    while (playing.load() < 2)
        std::this_thread::yield();
    for (int round = 0; round < 200; ++round)
    {
        assign(0, 21, "Wide", Mode::kNormal, Type::kEncoder64);
        std::lock_guard<AM_STD::SharedMutex> editor(map->getLock());
        map->setNumberOfMIDIassigns(1);
    }
    editing.store(false);
    first.join();
    other.join();
    cc(0, 20, 127);
    cc(0, 20, 127, &second->product);
    EXPECT_EQ(value("Lin"), 1.0f);
    EXPECT_EQ(second->product.getParameterValue(id("Lin"), false), 1.0f);
}

} // namespace
