// Several VST2 instances of the product in one process, each rendering
// chords with controllers and program changes on an audio thread of its own
// under the render guard (no heap use and no blocking lock while a block
// renders), while the main thread saves and loads their chunks, suspends
// one and resumes it at another rate, makes and closes further instances,
// and opens and closes an editor on one; one player also asks for its
// program name between its blocks while the main thread calls in.
#include "AM_VST/common/AM_VST_Edit.h"
#include "AM_VST/common/AM_VST_UiTick.h"
#include "AM_View/XvfbServer.h"
#include "AudioModulesFrame/ProductDataFolder.h"
#include "platform/AM_X11Window.h"
#include "support/BlockThread.h"
#include "support/VstEffectCalls.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

namespace
{

constexpr VstInt32 kBlock = 256;
const int kChord[] = {48, 55, 64, 67};
// The published "Delay1: Feedback", which the players automate.
constexpr VstInt32 kDelayFeedback = 141;

// A host that names its version and plays in real time.
VstIntPtr hostCallback(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    switch (opcode)
    {
        case audioMasterVersion:
            return kVstVersion;
        case audioMasterGetCurrentProcessLevel:
            return kVstProcessLevelRealtime;
        default:
            return 0;
    }
}

struct Plugin : qxr_test::OpenedEffect
{
    Plugin() : OpenedEffect(AM_VST_createPlugin(&hostCallback)) {}
    void start(float rate)
    {
        dispatch(effSetSampleRate, 0, 0, nullptr, rate);
        dispatch(effSetBlockSize, 0, kBlock);
        dispatch(effMainsChanged, 0, 1);
    }
};

// One instance and its thread, block after block until asked to stop; the
// main thread may hold it between two blocks.
class Player : public qxr_test::BlockThread
{
public:
    // programChanges: whether every 40th block changes the MIDI program.
    explicit Player(float rate, bool programChanges = true) : programs(programChanges)
    {
        plugin.start(rate);
        start();
    }
    ~Player() override { finish(); }
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    Plugin plugin;

private:
    void add(uint8_t status, uint8_t first, uint8_t second)
    {
        VstMidiEvent& midi = events[eventCount++];
        midi = VstMidiEvent{};
        midi.type = kVstMidiType;
        midi.byteSize = sizeof midi;
        midi.midiData[0] = static_cast<char>(status);
        midi.midiData[1] = static_cast<char>(first);
        midi.midiData[2] = static_cast<char>(second);
    }
    void renderBlock(int b) override
    {
        eventCount = 0;
        const int step = b % 40;
        for (const int key : kChord)
            if (step == 0 || step == 30)
                add(step == 0 ? 0x90 : 0x80, static_cast<uint8_t>(key), step == 0 ? 100 : 0);
        add(0xB0, 1, static_cast<uint8_t>(3 * step));
        if (step == 20 && programs)
            add(0xC0, static_cast<uint8_t>(b / 40 % 3), 0);
        // The record declares two pointers; the rest follow in more.
        VstEvent** slots = pointers.list.events;
        for (int i = 0; i < eventCount; ++i)
            slots[i] = reinterpret_cast<VstEvent*>(&events[i]);
        pointers.list.numEvents = eventCount;
        plugin.dispatch(effProcessEvents, 0, 0, &pointers.list);
        plugin.effect->setParameter(plugin.effect, kDelayFeedback, 0.3f + 0.01f * step);
        float* outputs[] = {left.data(), right.data()};
        plugin.effect->processReplacing(plugin.effect, nullptr, outputs, kBlock);
        take(left.data(), left.size());
        // A host that refreshes its display from the thread that renders.
        if (asksName.load() && b % 4 == 3)
        {
            char name[kVstMaxProgNameLen] = {};
            plugin.dispatch(effGetProgramName, 0, 0, name);
            namesAsked += name[0] != 0 ? 1 : 0;
        }
    }

public:
    std::atomic<bool> asksName{false};
    // The names the thread was given, counted.
    int namesAsked = 0;

private:
    const bool programs;
    std::vector<float> left = std::vector<float>(kBlock);
    std::vector<float> right = std::vector<float>(kBlock);
    VstMidiEvent events[8] = {};
    int eventCount = 0;
    // The event record with room for the pointers behind its two.
    struct
    {
        VstEvents list;
        VstEvent* more[8];
    } pointers{};
};

class Vst2InstancesUnderTheRenderGuard : public qxr_test::ProductDataFolder
{
protected:
    void SetUp() override
    {
        ProductDataFolder::SetUp();
        std::filesystem::remove_all(dataFolder);
        std::filesystem::copy(QXR_FACTORY_DATA_DIR, dataFolder,
                              std::filesystem::copy_options::recursive);
        AM_VST_UiTick::setOwnThreadEnabled(false);
    }
};

TEST_F(Vst2InstancesUnderTheRenderGuard, ThreeRenderWhileTheMainThreadLoadsAndSetsUp)
{
    std::vector<std::unique_ptr<Player>> players;
    for (const float rate : {48000.0f, 44100.0f, 48000.0f})
    {
        players.push_back(std::make_unique<Player>(rate));
        ASSERT_NE(players.back()->plugin.effect, nullptr);
    }
    for (int round = 0; round < 4; ++round)
    {
        {
            Plugin extra;
            extra.start(44100.0f);
        }
        for (const bool program : {false, true})
            EXPECT_EQ(players[1]->plugin.setChunk(players[0]->plugin.chunk(program), program), 1);
        players[2]->between(
            [&]
            {
                players[2]->plugin.dispatch(effMainsChanged, 0, 0);
                players[2]->plugin.start(round % 2 ? 48000.0f : 96000.0f);
            });
        const int until = players[0]->blocks() + 20;
        while (players[0]->blocks() < until)
            std::this_thread::yield();
    }
    for (auto& player : players)
    {
        player->finish();
        EXPECT_FALSE(player->broken);
        EXPECT_GT(player->peak, 0.01f);
    }
}

} // namespace

namespace
{

// The editor of one instance open in a window of the host's (on an X
// server of the test's own, driven by effEditIdle) beside two instances
// that render, one automated and one whose program changes load presets,
// and the host loading that one's chunk into the edited instance; closed
// and opened again. (The edited instance does not render: its own render
// beside its editor is another matter.)
TEST_F(Vst2InstancesUnderTheRenderGuard, AnOpenEditorBesideTwoInstancesThatRender)
{
    qxr_test::Xvfb server{"1400x1000x24"};
    if (!server.running())
        GTEST_SKIP() << "Xvfb did not start: no X server to open windows on";
    server.useAsDisplay();
    std::string error;
    auto parent =
        AM_Platform::X11ChildWindow::create(server.display(), 0, 1300, 900, error, "VST2 host");
    ASSERT_NE(parent, nullptr) << error;
    Plugin edited;
    edited.start(48000.0f);
    Player automated(48000.0f, false);
    Player other(44100.0f);
    for (int round = 0; round < 2; ++round)
    {
        ASSERT_EQ(edited.dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(parent->windowId())),
                  1);
        // The other player changes programs every 40 blocks.
        for (const int until = other.blocks() + 50; other.blocks() < until;)
        {
            edited.dispatch(effEditIdle);
            if (other.blocks() > until - 30 && other.blocks() < until - 25)
            {
                EXPECT_EQ(edited.setChunk(other.plugin.chunk(false), false), 1);
            }
        }
        edited.dispatch(effEditClose);
    }
    for (Player* player : {&automated, &other})
    {
        player->finish();
        EXPECT_FALSE(player->broken);
    }
}

} // namespace

namespace
{

// A host that asks for the program name on the thread that renders (as
// it refreshes its display after a program change) while its other thread
// calls in (saves the chunk, idles, makes another instance): the name a
// program change in a block left is stored by the other thread's call
// while the thread that renders reads it, which may not race.
TEST_F(Vst2InstancesUnderTheRenderGuard, TheProgramNameAskedOnTheThreadThatRendersBesideHostCalls)
{
    // The player changes programs every 40 blocks.
    Player player(48000.0f);
    player.asksName.store(true);
    for (int round = 0; round < 12; ++round)
    {
        {
            Plugin extra;
            extra.start(44100.0f);
        }
        EXPECT_FALSE(player.plugin.chunk(false).empty());
        const int until = player.blocks() + 10;
        while (player.blocks() < until)
            player.plugin.dispatch(effEditIdle);
    }
    player.finish();
    EXPECT_FALSE(player.broken);
    EXPECT_GT(player.namesAsked, 0);
}

} // namespace
