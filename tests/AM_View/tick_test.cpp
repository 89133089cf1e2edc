// The view manager's tick driven by the test's clock: its guards, timer
// clients with deferred removal, the control timer chain, preset steps,
// wheel gestures, the scale applied again, the modal box queue, InterCom
// from the engine, the interface update and the image loader.
#include "AM_View/TickRig.h"
#include "AudioModulesFrame/framework/AM_InterCom.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace
{

using qxr_test::CountingClient;
using qxr_test::LogCapture;
using qxr_test::occurrences;
using qxr_test::PaintProbe;
using qxr_test::ScriptedBox;
using qxr_test::TickRig;

class Tick : public TickRig
{
protected:
    // Outlives the editor, which deletes the boxes it still holds.
    std::vector<std::string> journal;
};

TEST_F(Tick, GuardsStopTheTickBeforeItDoesAnything)
{
    PaintProbe& pane = root();
    PaintProbe& clock = probe(pane, {0, 0, 10, 10});
    clock.setTimer(true);
    tick();
    ASSERT_EQ(clock.ticks, 1);

    LogCapture log;
    viewMan().setAbsolutelyNoDrawing(true);
    tick();
    EXPECT_TRUE(log.contains("absolutelyNoDrawing"));
    viewMan().setAbsolutelyNoDrawing(false);

    recorder().connected = false;
    tick();
    EXPECT_TRUE(log.contains("Timer call when Interface is disconnected"));
    recorder().connected = true;
    EXPECT_EQ(clock.ticks, 1);

    // A tick from inside a tick (a nested message loop) returns at once.
    clock.onTick = [this] { tick(); };
    tick();
    EXPECT_EQ(clock.ticks, 2);
    EXPECT_FALSE(viewMan().isInTimer());

    // Once the view manager is being deleted nothing runs.
    CountingClient client;
    viewMan().addTimerClient(&client);
    viewMan().beforeDelete();
    tick();
    EXPECT_EQ(client.calls, 0);
}

TEST_F(Tick, TimerClientsLeaveWhenTheyAskAndRemovalsWaitForTheRound)
{
    CountingClient once;
    once.keep = false;
    CountingClient remover;
    CountingClient after;
    remover.whenCalled = [&]
    {
        viewMan().removeTimerTask(&remover);
        viewMan().removeTimerTask(&after);
    };
    viewMan().addTimerClient(&once);
    viewMan().addTimerClient(&remover);
    viewMan().addTimerClient(&after);
    tick();
    EXPECT_EQ(once.calls, 1);
    EXPECT_EQ(remover.calls, 1);
    EXPECT_EQ(after.calls, 1) << "removed during the round, still called in it";
    EXPECT_EQ(viewMan().getTimerClientCount(), 0u);
    tick(3);
    EXPECT_EQ(once.calls, 1);
    EXPECT_EQ(remover.calls, 1);

    CountingClient outside;
    viewMan().addTimerClient(&outside);
    viewMan().removeTimerTask(&once); // not registered: nothing happens
    EXPECT_EQ(viewMan().getTimerClientCount(), 1u);
    viewMan().removeTimerTask(&outside);
    EXPECT_EQ(viewMan().getTimerClientCount(), 0u);
}

TEST_F(Tick, AControlReachedAgainInItsOwnTimerIsReported)
{
    PaintProbe& pane = root();
    PaintProbe& first = probe(pane, {0, 0, 10, 10});
    PaintProbe& second = probe(pane, {20, 0, 10, 10});
    first.setTimer(true);
    second.setTimer(true);
    tick();
    ASSERT_EQ(viewMan().getTimerChainHead(), &first);
    ASSERT_EQ(first.getNextInTimerChain(), &second);
    second.setNextInTimerChain(&first);
    LogCapture log;
    tick();
    EXPECT_TRUE(log.contains("circular timer!"));
    EXPECT_EQ(first.ticks, 2);
    EXPECT_EQ(second.ticks, 2);
    second.setNextInTimerChain(nullptr);
    tick();
    EXPECT_EQ(first.ticks, 3) << "the guards were cleared";
}

TEST_F(Tick, PresetStepsOnePerTickInEitherDirection)
{
    viewMan().setPresetStepCount(3);
    tick(5);
    EXPECT_EQ(recorder().presetSteps,
              (std::vector<std::string>{"Presets +", "Presets +", "Presets +"}));
    viewMan().setPresetStepCount(-2);
    tick(5);
    EXPECT_EQ(recorder().presetSteps.size(), 5u);
    EXPECT_EQ(recorder().presetSteps.back(), "Presets -");
    EXPECT_EQ(viewMan().getPresetStepCount(), 0);
}

TEST_F(Tick, AWheelGestureEndsTwentyTicksAfterItOpened)
{
    PaintProbe& pane = root();
    PaintProbe& knob = probe(pane, {0, 0, 10, 10});
    viewMan().startWheelGesture(&knob);
    tick(19);
    EXPECT_EQ(knob.wheelGesturesEnded, 0);
    EXPECT_EQ(viewMan().getWheelGestureControl(), &knob);
    tick();
    EXPECT_EQ(knob.wheelGesturesEnded, 1);
    EXPECT_EQ(viewMan().getWheelGestureControl(), nullptr);
    tick(30);
    EXPECT_EQ(knob.wheelGesturesEnded, 1);
}

TEST_F(Tick, TheScaleIsAppliedAgainOnceFiveTicksAfterConstruction)
{
    root();
    tick(4);
    EXPECT_TRUE(recorder().sizes.empty());
    tick();
    EXPECT_EQ(recorder().sizes, (std::vector<std::pair<int32_t, int32_t>>{{1200, 600}}));
    tick(20);
    EXPECT_EQ(recorder().sizes.size(), 1u);
}

TEST_F(Tick, BoxesAreShownOneAfterAnotherAndAFailingInitIsDropped)
{
    auto* first = new ScriptedBox("first", journal);
    viewMan().queueModalBox(first);
    viewMan().queueModalBox(new ScriptedBox("broken", journal, false));
    viewMan().queueModalBox(new ScriptedBox("third", journal));
    tick();
    EXPECT_EQ(journal, (std::vector<std::string>{"first init", "first shown"}));
    EXPECT_EQ(viewMan().getCurrentModalBox(), first);
    tick(3);
    EXPECT_EQ(journal.size(), 2u) << "one box at a time";

    viewMan().performCommand(AM_fourCharCode("mmCC"), nullptr);
    EXPECT_TRUE(first->isDone());
    tick();
    EXPECT_EQ(journal, (std::vector<std::string>{"first init", "first shown", "first deleted",
                                                 "broken init", "broken deleted"}));
    EXPECT_EQ(viewMan().getCurrentModalBox(), nullptr);
    tick();
    EXPECT_EQ(journal.back(), "third shown");
    EXPECT_EQ(viewMan().getQueuedModalBoxCount(), 0u);
    // A command without a box, or another code, does nothing.
    viewMan().performCommand(AM_fourCharCode("undo"), nullptr);
    EXPECT_FALSE(static_cast<ScriptedBox*>(viewMan().getCurrentModalBox())->isDone());
}

TEST_F(Tick, TheEnginesMessagesArriveInTheTick)
{
    topControl();
    engine->messageToInterCom("ViewMan", "COM_WARNING_DIALOG", "first warning");
    engine->messageToInterCom("ViewMan", "COM_WARNING_DIALOG", "second warning");
    engine->messageToInterCom("Somebody", "COM_WARNING_DIALOG", "not for the editor");
    tick();
    ASSERT_NE(viewMan().getCurrentModalBox(), nullptr);
    EXPECT_EQ(viewMan().getCurrentModalBox()->getHeadline(), "Warning");
    EXPECT_EQ(viewMan().getCurrentModalBox()->getMessage(), "first warning");
    EXPECT_EQ(viewMan().getQueuedModalBoxCount(), 1u);
    viewMan().performCommand(AM_fourCharCode("mmCC"), nullptr);
    tick();
    EXPECT_EQ(viewMan().getCurrentModalBox()->getMessage(), "second warning");
    viewMan().performCommand(AM_fourCharCode("mmAC"), nullptr);
    tick();
    EXPECT_EQ(viewMan().getCurrentModalBox(), nullptr);
}

TEST_F(Tick, RefreshAndInterfaceUpdateRequestsAreServedOnce)
{
    viewMan().receiveMessage(nullptr, AM_ViewMsg::kRefresh, 0, nullptr);
    EXPECT_TRUE(viewMan().isRefreshRequested());
    tick();
    EXPECT_FALSE(viewMan().isRefreshRequested());
    // The constructor's request, then nothing until the next one.
    EXPECT_EQ(recorder().usageUpdates, (std::vector<bool>{false}));
    viewMan().requestInterfaceUpdate(true);
    viewMan().requestInterfaceUpdate(false);
    tick(2);
    EXPECT_EQ(recorder().usageUpdates, (std::vector<bool>{false, true}));
}

TEST_F(Tick, ASelectedThemeIsLoadedByTheNextTick)
{
    root();
    viewMan().addTheme("/themes/A/Scripts/QuintarXR.txt", "A", 1, false);
    viewMan().addTheme("/themes/B/Scripts/QuintarXR.txt", "B", 2, false);
    viewMan().selectTheme(1);
    EXPECT_EQ(viewMan().getPendingThemeLoad(), 1);
    tick();
    EXPECT_EQ(viewMan().getPendingThemeLoad(), -1);
    EXPECT_EQ(viewMan().getCurrentTheme(), 2u);
}

TEST_F(Tick, TheImageLoaderStartsOnceWhenEnabledAndRequested)
{
    viewMan().requestImageLoader();
    tick();
    EXPECT_FALSE(viewMan().isImageLoaderStarted()) << "not enabled yet";
    viewMan().setImageLoaderEnabled(true);
    viewMan().countColourProfileChange();
    tick();
    EXPECT_TRUE(viewMan().isImageLoaderStarted());
    viewMan().waitForImageLoader();
    const int rounds = viewMan().imageLoaderRounds();
    viewMan().requestImageLoader();
    tick();
    viewMan().waitForImageLoader();
    EXPECT_EQ(viewMan().imageLoaderRounds(), rounds) << "started once per view manager";
}

TEST_F(Tick, AClipboardRequestIsAnsweredWithTheInterComLockFree)
{
    // The poll copies the ring out under the lock and hands the messages on
    // after releasing it: the clipboard is read and the reply sent without
    // the lock that the audio side takes to queue its messages.
    bool lockFree = false;
    viewManager().clipboard = "pasted";
    viewManager().onPaste = [&]
    {
        std::thread other(
            [&]
            {
                AM_STD::Mutex& lock = AM_InterComObject::globalLock();
                if (lock.try_lock())
                {
                    lockFree = true;
                    lock.unlock();
                }
            });
        other.join();
    };
    engine->messageToInterCom("ViewMan", "REQUEST_STRING_FROM_CLIPBOARD", "Reader");
    tick();
    EXPECT_TRUE(lockFree);
    ASSERT_EQ(recorder().sentWith("STRING_FROM_CLIPBOARD_PASTED"), 1u);
    EXPECT_EQ(recorder().sent.back().addressees, "Reader");
    EXPECT_EQ(recorder().sent.back().body, "pasted");
}

TEST_F(Tick, TheBlockerPaneIsMadeOnceHiddenAndRaised)
{
    root();
    AM_ViewControl* blocker = viewMan().getModalBlockerPane();
    ASSERT_NE(blocker, nullptr);
    EXPECT_STREQ(blocker->getName(), "ModalMessageBlockerPane");
    EXPECT_EQ(blocker->getZLayer(), 40u);
    EXPECT_FALSE(blocker->isVisible(false));
    EXPECT_EQ(*blocker->getRect(), (AM_Rect{0, 0, 1200, 600}));
    EXPECT_EQ(viewMan().getModalBlockerPane(), blocker) << "found again, not made again";
}

} // namespace
