// The threads the VST2 plug-in calls its host on: a host that records the
// thread of every call and takes a lock of its own inside the plug-in's
// notices hears them only on threads it called the plug-in on (its audio
// thread only for the time and the process level), never while the
// plug-in's user-interface lock is held, and never deadlocks with a second
// thread of its own that calls the dispatcher meanwhile.
#include "AudioModulesFrame/foundation/AM_AudioThread.h"
#include "ProductPlugin.h"
#include "support/OwnTick.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace
{

using vst_test::HostCall;
using vst_test::PluginRig;
using vst_test::ProductPlugin;

// Far longer than any step of these tests takes; reached only when threads
// wait for each other.
constexpr auto kBound = std::chrono::seconds(5);

// A block of MIDI events for effProcessEvents.
struct ProgramChange
{
    explicit ProgramChange(uint8_t program)
    {
        midi.type = kVstMidiType;
        midi.byteSize = sizeof midi;
        midi.midiData[0] = static_cast<char>(0xC0);
        midi.midiData[1] = static_cast<char>(program);
        events.numEvents = 1;
        events.events[0] = reinterpret_cast<VstEvent*>(&midi);
    }
    VstMidiEvent midi{};
    VstEvents events{};
};

// One block of 64 samples, as the host's audio thread renders it.
void renderBlock(AEffect* effect)
{
    std::vector<float> left(64);
    std::vector<float> right(64);
    float* outputs[] = {left.data(), right.data()};
    effect->processReplacing(effect, nullptr, outputs, 64);
}

std::vector<HostCall> callsOf(const std::vector<HostCall>& calls, VstInt32 opcode)
{
    std::vector<HostCall> out;
    for (const HostCall& call : calls)
        if (call.opcode == opcode)
            out.push_back(call);
    return out;
}

} // namespace

// Program changes in every block of a host's audio thread: the audio thread
// is asked only what a block needs, and the host's display is updated once,
// from its next user-interface call, which also reports the new name.
TEST(Vst2Threads, ProgramChangesOnTheAudioThreadUpdateTheDisplayFromTheHostsNextCall)
{
    PluginRig rig;
    rig.make();
    rig.fake->programName = "Bright Lead";
    rig.host.probeLock = {audioMasterUpdateDisplay};
    rig.dispatch(effMainsChanged, 0, 1);
    rig.host.calls.clear();
    std::thread audio(
        [&]()
        {
            AEffect* effect = rig.plugin->getAeffect();
            for (uint8_t program = 0; program < 30; ++program)
            {
                ProgramChange change(program);
                effect->dispatcher(effect, effProcessEvents, 0, 0, &change.events, 0.0f);
                renderBlock(effect);
            }
        });
    const std::thread::id audioThread = audio.get_id();
    audio.join();
    const std::set<VstInt32> allowed = {audioMasterGetTime, audioMasterGetCurrentProcessLevel};
    for (const HostCall& call : rig.host.calls)
    {
        EXPECT_EQ(call.thread, audioThread);
        EXPECT_EQ(allowed.count(call.opcode), 1u) << "opcode " << call.opcode;
    }

    rig.host.calls.clear();
    EXPECT_EQ(rig.text(effGetProgramName), "Bright Lead");
    const std::vector<HostCall> updates = callsOf(rig.host.calls, audioMasterUpdateDisplay);
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates[0].thread, std::this_thread::get_id());
    EXPECT_TRUE(updates[0].uiLockFree);
}

// A notice raised inside a host call reaches the host at the end of that
// call, once the lock is let go.
TEST(Vst2Threads, NoticesRaisedInsideAHostCallComeAfterItLetTheLockGo)
{
    struct Row
    {
        const char* call;
        void (*make)(PluginRig&);
    };
    const Row rows[] = {
        {"effSetChunk",
         [](PluginRig& rig)
         {
             std::string chunk = "#pgm=Warm\nthe state of a song";
             rig.dispatch(effSetChunk, 0, static_cast<VstIntPtr>(chunk.size()), chunk.data());
         }},
        {"effSetProgramName",
         [](PluginRig& rig)
         {
             char name[] = "Renamed";
             rig.dispatch(effSetProgramName, 0, 0, name);
         }},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.call);
        PluginRig rig;
        rig.make();
        rig.host.probeLock = {audioMasterUpdateDisplay};
        rig.host.calls.clear();
        row.make(rig);
        const std::vector<HostCall> updates = callsOf(rig.host.calls, audioMasterUpdateDisplay);
        ASSERT_EQ(updates.size(), 1u);
        EXPECT_EQ(updates[0].thread, std::this_thread::get_id());
        EXPECT_TRUE(updates[0].uiLockFree);
    }
}

// The own tick, which runs the engine's timer for a host that never calls
// effEditIdle, finds a new latency. The host's user-interface thread holds
// the host's lock and calls the dispatcher as soon as the tick is done or
// has called the host; the host's callback takes that lock. The report
// must come on the host's thread, with the lock taken, and nobody waits out
// the bound.
TEST(Vst2Threads, ALatencyFromTheOwnTickReachesTheHostOnItsThreadWithoutADeadlock)
{
    ProductPlugin plugin;
    ASSERT_NE(plugin.effect, nullptr);
    plugin.start(48000.0f, 256);
    const VstInt32 before = plugin.effect->initialDelay;
    // The base latency buffer switched off: a new latency for the next tick.
    plugin.engine().setOptionValue(AM_AudioMan::kOptionBaseLatency, 0);

    struct Report
    {
        std::thread::id thread;
        bool tookHostLock;
        VstInt32 delay;
    };
    // The host's lock, which its callback takes unless the calling thread
    // holds it already.
    std::timed_mutex hostLock;
    std::atomic<std::thread::id> holder{};
    std::mutex mutex;
    std::condition_variable changed;
    bool tickDone = false;
    bool inCallback = false;
    std::vector<Report> reports;
    plugin.host.onCall = [&](VstInt32 opcode)
    {
        if (opcode != audioMasterIOChanged)
            return;
        {
            std::lock_guard<std::mutex> hold(mutex);
            inCallback = true;
        }
        changed.notify_all();
        bool took = holder.load() == std::this_thread::get_id();
        if (!took && hostLock.try_lock_for(kBound))
        {
            took = true;
            hostLock.unlock();
        }
        std::lock_guard<std::mutex> hold(mutex);
        reports.push_back(Report{std::this_thread::get_id(), took, plugin.effect->initialDelay});
    };

    std::promise<void> lockHeld;
    std::future<void> held = lockHeld.get_future();
    std::thread::id hostThread;
    std::future<void> host =
        std::async(std::launch::async,
                   [&]()
                   {
                       hostThread = std::this_thread::get_id();
                       std::lock_guard<std::timed_mutex> hold(hostLock);
                       holder.store(hostThread);
                       lockHeld.set_value();
                       {
                           std::unique_lock<std::mutex> wait(mutex);
                           changed.wait_for(wait, kBound, [&]() { return tickDone || inCallback; });
                       }
                       plugin.programName();
                       holder.store(std::thread::id{});
                   });
    ASSERT_EQ(held.wait_for(kBound), std::future_status::ready);
    std::thread::id tickThread;
    std::future<size_t> tick = std::async(std::launch::async,
                                          [&]()
                                          {
                                              tickThread = std::this_thread::get_id();
                                              const size_t ran = qxr_test::ownTick();
                                              {
                                                  std::lock_guard<std::mutex> hold(mutex);
                                                  tickDone = true;
                                              }
                                              changed.notify_all();
                                              return ran;
                                          });
    ASSERT_EQ(tick.wait_for(3 * kBound), std::future_status::ready) << "the own tick hangs";
    ASSERT_EQ(host.wait_for(3 * kBound), std::future_status::ready) << "the host's thread hangs";
    EXPECT_GE(tick.get(), 1u);

    std::lock_guard<std::mutex> hold(mutex);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].thread, hostThread);
    EXPECT_NE(reports[0].thread, tickThread);
    EXPECT_TRUE(reports[0].tookHostLock) << "the plug-in held its lock while the host waited in it";
    EXPECT_NE(reports[0].delay, before);
}

namespace
{

// A published float parameter (internal 0) and a data block (internal 1).
void floatAndBlock(vst_test::FakeAudioMan& fake)
{
    fake.addParameter(0, "Pitch", "Pitch", AM_ParamType::kFloat, 0, 1, "", true);
    const int32_t block =
        fake.addParameter(0, "Wave", "Wave", AM_ParamType::kDataBlock, 0, 16, "", false);
    fake.blocks[static_cast<size_t>(block)].assign(16, 0);
}

} // namespace

// The host automates on the thread that renders, and the engine changes a
// data block inside a block: the open editor, which the host's
// user-interface thread may be closing, hears of both at that thread's next
// call, once each.
TEST(Vst2Threads, ChangesWhileRenderingReachTheEditorFromTheHostsNextCall)
{
    PluginRig rig(&floatAndBlock);
    rig.make();
    rig.openView();
    std::thread audio(
        [&]()
        {
            AEffect* effect = rig.plugin->getAeffect();
            renderBlock(effect);
            effect->setParameter(effect, 0, 0.25f);
            {
                AM_STD::AudioThreadScope block;
                AM_VST_base::hostCallback(1, 1, rig.plugin, 0);
            }
            effect->setParameter(effect, 0, 0.5f);
        });
    audio.join();
    EXPECT_TRUE(rig.view.parameters.empty());
    rig.nextCall();
    EXPECT_EQ(rig.view.parameters, (std::vector<std::pair<int32_t, float>>{{0, 0.5f}, {1, 0.0f}}));
    for (const std::thread::id thread : rig.view.threads)
        EXPECT_EQ(thread, std::this_thread::get_id());
}

namespace
{

// An editor view that notes, for every change it is shown, whether the
// user-interface lock was held meanwhile (by the thread that showed it).
struct LockNotingView : vst_test::RecordingView
{
    void extern_setParameter(int32_t index, const float* value, bool published) override
    {
        lockHeld.push_back(!vst_test::uiLockFreeForOthers());
        RecordingView::extern_setParameter(index, value, published);
    }
    std::vector<bool> lockHeld;
};

} // namespace

// The host automates from a thread that does not render (its main thread,
// a generic slider) while its editor thread may be idling or closing the
// editor: the editor hears of the change only with the user-interface lock
// held; while the editor thread holds the lock the host's call neither waits
// nor touches the editor, and the change comes with the next call.
TEST(Vst2Threads, HostChangesOutsideABlockReachTheEditorOnlyUnderTheLock)
{
    PluginRig rig(&floatAndBlock);
    rig.make();
    LockNotingView view;
    rig.editorObject->attachView(&view);
    AEffect* effect = rig.plugin->getAeffect();

    effect->setParameter(effect, 0, 0.25f);
    ASSERT_EQ(view.parameters, (std::vector<std::pair<int32_t, float>>{{0, 0.25f}}));
    EXPECT_EQ(view.lockHeld, std::vector<bool>{true});

    std::promise<void> held;
    std::promise<void> release;
    std::thread editorThread(
        [&]()
        {
            AM_VST_UiTick::Hold hold(AM_VST_UiTick::lock());
            held.set_value();
            release.get_future().wait();
        });
    held.get_future().wait();
    // A call that waited for the lock would never return: the editor
    // thread lets it go only after the call.
    effect->setParameter(effect, 0, 0.75f);
    EXPECT_EQ(view.parameters.size(), 1u) << "the editor was touched beside its thread";
    release.set_value();
    editorThread.join();

    rig.nextCall();
    EXPECT_EQ(view.parameters, (std::vector<std::pair<int32_t, float>>{{0, 0.25f}, {0, 0.75f}}));
    EXPECT_EQ(view.lockHeld, (std::vector<bool>{true, true}));
    rig.editorObject->attachView(nullptr);
}
