// The audio manager's face toward the host: host-name rules, the plug-in
// interface name, latency and its reports by the timer tick, the render
// mode, the render watchdog, options and preferences, and the messages the
// manager receives (the editor's InterCom requests among them).
#include "ProductDataFolder.h"
#include "ProductRig.h"

#include "AudioModulesFrame/framework/AM_InterCom.h"
#include "AudioModulesFrame/framework/AM_ParaMan.h"
#include "AudioModulesFrame/framework/AM_ProcessContext.h"
#include "ObjectLibrary/AM_PreferencesAudio.h"
#include "ObjectLibrary/AudioPrefEnum.h"
#include "platform/AM_DialogService.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace
{

using qxr_test::LogCapture;
using qxr_test::ProductRig;
using qxr_test::TestProduct;

// Delivers an InterCom text as the editor's "iMSG" set does.
void deliver(AM_AudioMan& manager, const std::string& text)
{
    // The size passed counts the terminating zero, so the receiver gets a complete C string.
    manager.getInterCom()->setParameterComplex(0, text.c_str(),
                                               static_cast<uint32_t>(text.size() + 1));
}

// The messages queued for the editor, oldest first.
std::vector<std::string> queuedForEditor(AM_AudioMan& manager)
{
    // Reading drains the queue, so tests also call this just to throw away earlier texts before
    // the step they measure.
    std::vector<std::string> texts;
    // The lock is held over the whole loop, so the texts are taken as one uninterrupted run and
    // copied into strings before it is released.
    std::lock_guard<AM_STD::Mutex> guard(AM_InterComObject::globalLock());
    // Index 1 is the editor's direction, while deliver() writes to index 0. Each read hands out
    // the next text, and null means the queue is empty.
    while (const void* text = manager.getInterCom()->getParameterData(1))
        texts.emplace_back(static_cast<const char*>(text));
    return texts;
}

// ------------------------------------------------------- host names

TEST(HostName, TheRulesByName)
{
    // The mask is the set of latency report bits: 0x1 reports at the next tick, 0x18 holds a
    // change back until a report is requested.
    struct Case
    {
        const char* name;
        uint32_t mask;
        bool multichannel;
        bool safeReporting;
    };
    // Near misses show how names are compared. "Cuba" takes the Cubase rule and "Cub" does not, so
    // four letters decide, and "cubase" fails because case counts. "Bitwig Studio 5" keeps the
    // multichannel layout, so that rule needs the whole name.
    const Case cases[] = {
        {"TestHost", 0x1, true, false},       {"Cubase", 0x18, true, true},
        {"Nuendo 12", 0x18, true, true},      {"Cuba", 0x18, true, true},
        {"cubase", 0x1, true, false},         {"Cub", 0x1, true, false},
        {"Bitwig Studio", 0x1, false, false}, {"Bitwig Studio 5", 0x1, true, false},
    };
    for (const Case& c : cases)
    {
        // A fresh log and manager for each name keep the mask, layout and log lines of one case
        // out of the next.
        LogCapture log;
        AM_AudioMan manager(nullptr, 2);
        manager.setHostName(c.name);
        EXPECT_STREQ(manager.getHostName(), c.name);
        EXPECT_TRUE(log.contains(std::string("Hostname: '") + c.name + "'\n")) << c.name;
        EXPECT_EQ(manager.getLatencyReportMask(), c.mask) << c.name;
        EXPECT_EQ(manager.getMultichannelLayout(), c.multichannel) << c.name;
        EXPECT_EQ(log.contains("Cubase/Nuendo safe reporting activated"), c.safeReporting)
            << c.name;
    }
}

// Host name and interface name have the same limit. "VST3" with 196 further characters makes 200,
// of which 127 remain, and the start is kept rather than the end.
TEST(HostName, LongNamesKeepTheirFirst127Characters)
{
    LogCapture log;
    AM_AudioMan manager(nullptr, 2);
    const std::string longName(200, 'h');
    manager.setHostName(longName.c_str());
    EXPECT_EQ(std::string(manager.getHostName()), longName.substr(0, 127));
    manager.setPluginAPI((std::string("VST3") + std::string(196, 'x')).c_str());
    EXPECT_EQ(std::strlen(manager.getPluginAPI()), 127u);
    EXPECT_EQ(std::string(manager.getPluginAPI(), 4), "VST3");
    manager.setPluginAPI("VST2");
    EXPECT_TRUE(log.contains("Plugin API: 'VST2'\n"));
    // A null name is accepted and replaces the old one with the empty string; the getter still
    // returns a valid pointer.
    manager.setHostName(nullptr);
    EXPECT_STREQ(manager.getHostName(), "");
}

// ---------------------------------------------------------- latency

TEST(Latency, TheBaseLatencyBufferAddsSixteenSamples)
{
    // The descriptor holds the total told to the host, while getBaseLatency() stays free of the
    // buffer: 100 + 16 = 116 against 100.
    AM_AudioMan manager(nullptr, 2);
    manager.setOptionValue(AM_AudioMan::kOptionBaseLatency, 1);
    manager.setLatencySamples(100);
    EXPECT_EQ(manager.getProductDescriptor()->latency, 116u);
    EXPECT_EQ(manager.getBaseLatency(), 100u);
    // Changing the option recomputes the total at once from the stored base latency, with no new
    // setLatencySamples() call.
    manager.setOptionValue(AM_AudioMan::kOptionBaseLatency, 0);
    EXPECT_EQ(manager.getProductDescriptor()->latency, 100u);
    manager.setLatencySamples(0);
    EXPECT_EQ(manager.getProductDescriptor()->latency, 0u);
}

TEST(Latency, AChangeIsReportedOnceWithCodeThree)
{
    // The latency a rig starts with is no change, so the first tick stays silent. With the buffer
    // option off and a base of 0 the total becomes 0, which is reported like any other value, and
    // three ticks still make one call.
    ProductRig rig;
    rig.tick();
    EXPECT_EQ(rig.host.text(), "");
    rig.product.setOptionValue(AM_AudioMan::kOptionBaseLatency, 0);
    rig.product.setLatencySamples(0);
    rig.tick(3);
    EXPECT_EQ(rig.host.text(), "callback 3 0\n");
    rig.product.setLatencySamples(32);
    rig.tick();
    EXPECT_EQ(rig.host.text(), "callback 3 0\ncallback 3 32\n");
}

// Ticks n times and counts the host's latency calls.
size_t reportsAfterTicks(ProductRig& rig, int n)
{
    // Only the difference is returned, so reports made earlier in the same test, for instance
    // directly by reset(), do not disturb the count.
    const size_t before = rig.host.count(3);
    rig.tick(n);
    return rig.host.count(3) - before;
}

TEST(Latency, TheReportMaskDecidesWhichTickReports)
{
    // Every tick: the change is reported at the next one.
    {
        ProductRig rig;
        rig.product.setLatencySamples(5);
        EXPECT_EQ(reportsAfterTicks(rig, 1), 1u);
    }
    // Safe reporting waits for a request.
    {
        // This host name selects the mask that waits for a request. Forty ticks cover two periods
        // of the twenty-tick report, so a periodic report slipping into this mask would show as
        // well.
        ProductRig rig("Cubase");
        rig.product.setLatencySamples(5);
        EXPECT_EQ(reportsAfterTicks(rig, 40), 0u);
        // In this mask reset() counts as a request; the change to 5 has been pending since before
        // the forty ticks.
        rig.product.reset();
        EXPECT_EQ(reportsAfterTicks(rig, 1), 1u);
        rig.product.setLatencySamples(6);
        rig.product.requestLatencyReport();
        EXPECT_EQ(reportsAfterTicks(rig, 1), 1u);
        // A request is served once.
        rig.product.setLatencySamples(7);
        // The request above was used up by the report of 6, so the change to 7 stays pending.
        EXPECT_EQ(reportsAfterTicks(rig, 5), 0u);
    }
}

TEST(Latency, ThePeriodicReportComesEveryTwentiethTick)
{
    // Counted from the start: tick 1 reports 5, ticks 2 to 20 are silent although the latency is
    // already 6, tick 21 reports it, ticks 22 to 40 are silent and tick 41 reports 7.
    ProductRig rig;
    rig.product.setLatencyReportMask(AM_AudioMan::kReportPeriodically);
    rig.product.setLatencySamples(5);
    // The countdown starts at 0: the first tick is a periodic one.
    EXPECT_EQ(reportsAfterTicks(rig, 1), 1u);
    rig.product.setLatencySamples(6);
    EXPECT_EQ(reportsAfterTicks(rig, 19), 0u);
    EXPECT_EQ(reportsAfterTicks(rig, 1), 1u);
    rig.product.setLatencySamples(7);
    EXPECT_EQ(reportsAfterTicks(rig, 19), 0u);
    EXPECT_EQ(reportsAfterTicks(rig, 1), 1u);
}

TEST(Latency, ATransportChangeRepeatsTheReportOnlyWhenConfigured)
{
    // With only the transport bit set, a changed latency alone is not reported, however many ticks
    // pass.
    ProductRig rig;
    rig.product.setLatencyReportMask(AM_AudioMan::kReportOnTransportChange);
    rig.product.setLatencySamples(5);
    EXPECT_EQ(reportsAfterTicks(rig, 3), 0u);
    rig.product.raiseTransportChanged();
    EXPECT_TRUE(rig.product.isTransportChanged());
    // The tick both reports and clears the flag, so one transport change leads to one report.
    EXPECT_EQ(reportsAfterTicks(rig, 1), 1u);
    EXPECT_FALSE(rig.product.isTransportChanged());
    // Unchanged latency is reported again on the next change.
    rig.product.raiseTransportChanged();
    EXPECT_EQ(reportsAfterTicks(rig, 1), 1u);

    // Without the bit the tick only clears the flag.
    rig.product.setLatencyReportMask(AM_AudioMan::kReportOnReset);
    // The flag is cleared even when it leads to no report; otherwise a stale change would be
    // reported once the bit is set later.
    rig.product.raiseTransportChanged();
    EXPECT_EQ(reportsAfterTicks(rig, 1), 0u);
    EXPECT_FALSE(rig.product.isTransportChanged());
}

TEST(Latency, ResetAsksForAReportOrReportsAtOnce)
{
    {
        // With this bit reset() only leaves a request behind: the host has no call right after it,
        // and the next tick makes the one report.
        ProductRig rig;
        rig.product.setLatencyReportMask(AM_AudioMan::kReportOnReset);
        rig.product.setLatencySamples(9);
        LogCapture log;
        rig.product.reset();
        EXPECT_TRUE(log.contains("AM_AudioMan::reset()\n"));
        EXPECT_EQ(rig.host.count(3), 0u);
        EXPECT_EQ(reportsAfterTicks(rig, 1), 1u);
    }
    {
        // With the other bit the host is called from inside reset(), before any tick runs. The
        // value is the total, 9 + 16 = 25.
        ProductRig rig;
        rig.product.setLatencyReportMask(AM_AudioMan::kReportOnResetNow);
        rig.product.setLatencySamples(9);
        rig.product.reset();
        // With the base latency buffer on.
        EXPECT_EQ(rig.host.text(), "callback 3 25\n");
        // Mask 4 has none of the tick's bits.
        rig.product.setLatencySamples(10);
        EXPECT_EQ(reportsAfterTicks(rig, 30), 0u);
    }
}

// The modules' answer is stored as the base latency, as if setLatencySamples() had been called,
// and the buffer is added: 64 + 16 = 80.
TEST(Latency, TheMainLoopsLatencyIsPolledByTheTick)
{
    ProductRig rig;
    rig.product.messages->latencySamples = 64;
    rig.tick();
    EXPECT_EQ(rig.product.getBaseLatency(), 64u);
    EXPECT_EQ(rig.product.getProductDescriptor()->latency, 80u);
    // The host's text is compared after this second tick only, so the test leaves open which of
    // the two ticks makes the call. The five further ticks poll the same 64 and must not repeat
    // it.
    rig.tick();
    EXPECT_EQ(rig.host.text(), "callback 3 80\n");
    rig.tick(5);
    EXPECT_EQ(rig.host.text(), "callback 3 80\n");
}

// ------------------------------------------------------------ timer

TEST(Timer, AnUnknownIdentifierRunsNoTick)
{
    // The timer callback gets nothing but an identifier and has to find the instance by it. An
    // identifier that belongs to no instance, 0 included, must do nothing: no report and no entry
    // in the elapsed times.
    ProductRig rig;
    rig.product.setLatencySamples(3);
    AM_AudioMan::timerProc(rig.product.getTimerID() + 1000);
    AM_AudioMan::timerProc(0);
    EXPECT_EQ(rig.host.text(), "");
    EXPECT_TRUE(rig.product.elapsed.empty());
    // The product's own identifier runs one full tick, which reports the pending change, 3 + 16 =
    // 19, and records one elapsed time.
    AM_AudioMan::timerProc(rig.product.getTimerID());
    EXPECT_EQ(rig.host.text(), "callback 3 19\n");
    ASSERT_EQ(rig.product.elapsed.size(), 1u);
    EXPECT_GE(rig.product.elapsed[0], 0.0);
}

TEST(Timer, TwoInstancesTickApart)
{
    ProductRig first;
    ProductRig second;
    // The exact size also shows that destroyed instances take their entry out of the map; rigs
    // left over from earlier tests would be counted here.
    EXPECT_EQ(AM_AudioMan::timerMapSize(), 2u);
    second.product.setLatencySamples(4);
    // The change belongs to the second instance, so a tick of the first must not report it to
    // either host. Its own tick then reports 4 + 16 = 20.
    first.tick();
    EXPECT_EQ(second.host.text(), "");
    second.tick();
    EXPECT_EQ(second.host.text(), "callback 3 20\n");
    EXPECT_EQ(first.host.text(), "");
}

TEST(Timer, TheRenderWatchdogReportsOncePerProcess)
{
    LogCapture log;
    // The arguments are whether a render is running and for how long, in nanoseconds. Exactly two
    // seconds is still accepted, and a time without a running render is ignored whatever its
    // length.
    EXPECT_FALSE(AM_AudioMan::renderWatchdog(true, 2000000000u));
    EXPECT_FALSE(AM_AudioMan::renderWatchdog(false, 5000000000u));
    // One nanosecond over the limit raises the alert. The report is given once per process, so the
    // later nine seconds return false, and no earlier test may already have raised it.
    EXPECT_TRUE(AM_AudioMan::renderWatchdog(true, 2000000001u));
    EXPECT_FALSE(AM_AudioMan::renderWatchdog(true, 9000000000u));
    EXPECT_EQ(log.text(), "ALERT: Render longer than 2 sec. Crash?\n");
}

TEST(Timer, AnIdleStopWatchIsNotReported)
{
    ProductRig rig;
    // After a finished render the stop watch is no longer running, so the tick must not take the
    // time since that block for a render still in progress.
    rig.render(64);
    LogCapture log;
    rig.tick();
    EXPECT_FALSE(log.contains("Render longer"));
}

// ------------------------------------------------------ render mode

TEST(RenderMode, AChangeIsLoggedAndBroadcastOnce)
{
    ProductRig rig;
    LogCapture log;
    rig.product.setRenderMode(1);
    // Setting the mode already in force is ignored: neither the log nor the modules see it a
    // second time.
    rig.product.setRenderMode(1);
    EXPECT_EQ(rig.product.getRenderMode(), 1);
    EXPECT_EQ(log.text(), "AM_Message_RenderModeChanged! 1\n");
    // Message 110 carries the new mode to the modules as its argument.
    ASSERT_EQ(rig.product.messages->count(110), 1u);
    for (const auto& [message, argument] : rig.product.messages->messages)
    {
        if (message == 110)
        {
            EXPECT_EQ(argument, 1u);
        }
    }
    // A change of mode must not leave a preset reset under way.
    EXPECT_FALSE(rig.product.isPresetResetting());
}

TEST(RenderMode, NonRealTimeRenderingRunsNoTickOnTheAudioThread)
{
    // The first block after a reset, in the non-real-time mode: the tick is
    // the user-interface side's, never the render's.
    ProductRig rig;
    rig.product.setRenderMode(1);
    rig.product.reset();
    // Times recorded before this point are dropped, so any entry found after render() could only
    // come from a tick run by render() itself.
    rig.product.elapsed.clear();
    rig.context->numSamples = 64;
    rig.product.render();
    EXPECT_TRUE(rig.product.elapsed.empty());
    rig.tick();
    EXPECT_EQ(rig.product.elapsed.size(), 1u);
}

// -------------------------------------------------- options, preferences

TEST(Options, TheirIndicesAndSideEffects)
{
    // Setting an option stores its value and applies it as well: smoothing sits at index 4 and is
    // also copied into the process context.
    ProductRig rig;
    rig.product.setOptionValue(AM_AudioMan::kOptionMidiSmoothing, 0);
    EXPECT_EQ(rig.context->midiControlSmoothing, 0u);
    EXPECT_EQ(rig.product.getOptionValue(4), 0u);
    // Index 7 is the last valid one. Below, 8 and -1 stand on either side of the range; writing
    // there is refused with a log line and reading gives 0.
    rig.product.setOptionValue(7, 42);
    EXPECT_EQ(rig.product.getOptionValue(7), 42u);
    // The editor option offers the skin editor for the value 1 only; the
    // overrides are the options of the same numbers.
    const ProcessDescription* descriptor = rig.product.getProductDescriptor();
    // The value 2 is stored and read back unchanged, yet the skin editor stays unavailable, so the
    // test is for exactly 1 and not for any nonzero value.
    rig.product.setOverride(AM_AudioMan::kOptionEditor, 2);
    EXPECT_EQ(descriptor->skinEditorAvailable, 0);
    EXPECT_EQ(rig.product.getOptionValue(AM_AudioMan::kOptionEditor), 2u);
    rig.product.setOverride(AM_AudioMan::kOptionEditor, 1);
    EXPECT_EQ(descriptor->skinEditorAvailable, 1);
    EXPECT_EQ(rig.product.getOverride(AM_AudioMan::kOptionEditor), 1u);
    LogCapture log;
    rig.product.setOptionValue(8, 1);
    rig.product.setOptionValue(-1, 1);
    EXPECT_TRUE(log.contains("ALERT! AM_AudioMan::setOptionValue index 8 out of range"));
    EXPECT_EQ(rig.product.getOptionValue(8), 0u);
    EXPECT_EQ(rig.product.getOptionValue(-1), 0u);
}

TEST(Preferences, KnownValuesAreAppliedAndUnknownOnesLogged)
{
    // A preference is set by name, and its value ends up as an option: "SMOOTH" becomes 2 in
    // option 4 and in the process context.
    ProductRig rig;
    rig.product.setPreference("SmoothMidiCtrls", "SMOOTH");
    EXPECT_EQ(rig.product.getPreference("SmoothMidiCtrls")->getName(), "SMOOTH");
    EXPECT_EQ(rig.product.getOptionValue(4), 2u);
    EXPECT_EQ(rig.context->midiControlSmoothing, 2u);
    EXPECT_EQ(rig.product.getPreference("NoSuchKey"), nullptr);

    // The logs are compared as whole texts, so the wording, the order and the number of the lines
    // are all fixed here.
    const std::string valueLine = "AM_AudioMan::setPreference called but didn't find matching "
                                  "preference value for \"BOGUS\"\n";
    const std::string keyLine = "AM_AudioMan setPreference called but didn't find matching "
                                "preference for \"NoSuchKey\"\n";
    {
        LogCapture log;
        rig.product.setPreference("NoSuchKey", "BOGUS");
        EXPECT_EQ(log.text(), valueLine + keyLine);
    }
    {
        // For a known key the unknown value is logged twice and the line about the preference
        // follows, even though the key exists. The value in force, 2, is kept.
        LogCapture log;
        rig.product.setPreference("SmoothMidiCtrls", "BOGUS");
        EXPECT_EQ(log.text(), valueLine + valueLine +
                                  "AM_AudioMan setPreference called but didn't find matching "
                                  "preference for \"SmoothMidiCtrls\"\n");
        EXPECT_EQ(rig.product.getOptionValue(4), 2u);
    }
}

// Two instances of the product share its audio preferences. A value the
// user chooses in the editor of one reaches the engine of the other too,
// whose editor is closed: opened later, that editor shows the shared choice,
// and the engine plays it.
TEST(Preferences, AChosenValueReachesTheOtherInstancesOfTheProduct)
{
    ProductRig first;
    ProductRig second;
    // Both instances hold the same preferences object. The rest of the test relies on that, so it
    // stops here if they do not.
    ASSERT_EQ(first.product.getAudioPreferences(), second.product.getAudioPreferences());
    // The order matters: OFF follows SMOOTH and YES follows NO, so those cases have to change a
    // value the other instance already took over.
    const struct
    {
        const char* body;
        int32_t option;
        uint32_t value;
    } cases[] = {{"SmoothMidiCtrls:SMOOTH", 4, 2u},
                 {"SmoothMidiCtrls:OFF", 4, 0u},
                 {"BaseLatencyBuffer16:NO", 1, 0u},
                 {"BaseLatencyBuffer16:YES", 1, 1u}};
    for (const auto& c : cases)
    {
        // Only the first instance gets the message; the second can learn of the choice through the
        // shared preferences alone.
        deliver(first.product, std::string("\\@AudioMan\\#COM_SET_AUDIO_PREF\\+") + c.body);
        EXPECT_EQ(first.product.getOptionValue(c.option), c.value) << c.body;
        EXPECT_EQ(second.product.getOptionValue(c.option), c.value) << c.body;
    }
    EXPECT_EQ(second.context->midiControlSmoothing, 0u);
}

// Another host saved other audio preferences while an instance of this one
// played. A second instance made now reads them into the choices the
// instances share: the first plays them too, and its editor, which shows
// the shared choices, is told them.
class PreferencesSavedElsewhere : public qxr_test::ProductDataFolder
{
};

TEST_F(PreferencesSavedElsewhere, ReachTheInstancesAlreadyPlayingAndTheirEditors)
{
    // The file has to be written before the first rig is made, since an instance reads it when it
    // is created. Both settings are off, so the starting latency is 0 + 0.
    writePreferences({"AudioPrefs:SmoothMidiCtrls:OFF", "AudioPrefs:BaseLatencyBuffer16:NO"});
    ProductRig first;
    ASSERT_EQ(first.product.getOptionValue(AM_AudioMan::kOptionMidiSmoothing), 0u);
    ASSERT_EQ(first.product.getProductDescriptor()->latency, 0u);
    // This tick and the two clearing steps after it remove what starting up produced, so the
    // checks below see only the effect of the second instance.
    first.tick();
    first.host.calls.clear();
    queuedForEditor(first.product);

    // The Control A line is in the file but not among the reports expected below: it holds what
    // the instances already share, so the editor is not told of it.
    writePreferences({"AudioPrefs:SmoothMidiCtrls:SMOOTH", "AudioPrefs:BaseLatencyBuffer16:YES",
                      "AudioPrefs:Control A Default:CC 2 Breath"});
    ProductRig second;
    // The first instance, already running, must show the same values as the one that has just read
    // the file. The latency goes from 0 to 16 in both.
    for (ProductRig* rig : {&first, &second})
    {
        SCOPED_TRACE(rig == &first ? "first" : "second");
        EXPECT_EQ(rig->product.getPreference("SmoothMidiCtrls")->getName(), "SMOOTH");
        EXPECT_EQ(rig->product.getOptionValue(AM_AudioMan::kOptionMidiSmoothing), 2u);
        EXPECT_EQ(rig->context->midiControlSmoothing, 2u);
        EXPECT_EQ(rig->product.getOptionValue(AM_AudioMan::kOptionBaseLatency), 1u);
        EXPECT_EQ(rig->product.getProductDescriptor()->latency, 16u);
    }
    // Only what changed is told, and the first instance reports its new
    // latency to its host.
    EXPECT_EQ(queuedForEditor(first.product),
              (std::vector<std::string>{
                  "\\@ViewMan\\#COM_AUDIO_PREF_STATE_REPORT\\+SmoothMidiCtrls:SMOOTH",
                  "\\@ViewMan\\#COM_AUDIO_PREF_STATE_REPORT\\+BaseLatencyBuffer16:YES"}));
    // The new total was only stored when the second instance was made; the host hears of it at the
    // first instance's own next tick.
    first.tick();
    EXPECT_EQ(first.host.text(), "callback 3 16\n");

    // An instance made while the file holds what is played changes nothing
    // and tells nothing.
    ProductRig third;
    EXPECT_EQ(first.product.getOptionValue(AM_AudioMan::kOptionMidiSmoothing), 2u);
    EXPECT_EQ(queuedForEditor(first.product), std::vector<std::string>{});
}

TEST(Preferences, WithoutPreferencesNothingHappens)
{
    // A manager made on its own has no audio preferences. Setting one is then dropped silently,
    // without the lines an unknown key or value would log.
    AM_AudioMan manager(nullptr, 2);
    LogCapture log;
    manager.setPreference("SmoothMidiCtrls", "OFF");
    EXPECT_EQ(log.text(), "");
    EXPECT_EQ(manager.getPreference("SmoothMidiCtrls"), nullptr);
    // -1 means there are no preferences to ask; it differs from 0, which a control set to "None"
    // returns.
    EXPECT_EQ(manager.getControllerDefault(1), -1);
    EXPECT_FALSE(manager.receivePreferencesMessage("ADD_MIDI_ASSIGN", "", nullptr));
}

// ---------------------------------------------------------- messages

TEST(InterComRequests, SetAudioPreference)
{
    ProductRig rig;
    // A request names its receiver after \@, the message after \# and its body after \+. Here the
    // body is a key and a value parted by a colon.
    deliver(rig.product, "\\@AudioMan\\#COM_SET_AUDIO_PREF\\+SmoothMidiCtrls:OFF");
    EXPECT_EQ(rig.product.getPreference("SmoothMidiCtrls")->getName(), "OFF");
    EXPECT_EQ(rig.context->midiControlSmoothing, 0u);
    // "None", as the editor's preferences offer it, takes Control A off its
    // default controller.
    deliver(rig.product, "\\@AudioMan\\#COM_SET_AUDIO_PREF\\+Control A Default:None");
    EXPECT_EQ(rig.product.getControllerDefault(0), 0);

    LogCapture log;
    // Without a colon the body cannot be split, so it is refused before any preference is looked
    // up.
    deliver(rig.product, "\\@AudioMan\\#COM_SET_AUDIO_PREF\\+SmoothMidiCtrls");
    EXPECT_TRUE(
        log.contains("error: AM_PreferencesAudio::decodeIntercomMessage no delimiter ':' found\n"));
    // A value may hold a further colon; the key ends at the first.
    log.clear();
    // Splitting at the first colon gives the key "SmoothMidiCtrls" and the value "ON:x". The value
    // is unknown, and the log line shows it whole.
    deliver(rig.product, "\\@AudioMan\\#COM_SET_AUDIO_PREF\\+SmoothMidiCtrls:ON:x");
    EXPECT_TRUE(log.contains("preference value for \"ON:x\""));
}

TEST(InterComRequests, OverlongKeysAndValuesAreRefused)
{
    ProductRig rig;
    // The name is copied, so each case can be checked against the value from before the messages.
    const std::string before = rig.product.getPreference("SmoothMidiCtrls")->getName();
    struct Case
    {
        std::string body;
        bool refused;
    };
    // The limits are tested on both sides: a key of 63 characters and a value of 127 still fit,
    // while 64 and 128 are refused as a whole and not cut short.
    const Case cases[] = {
        {std::string(63, 'k') + ":OFF", false},
        {std::string(64, 'k') + ":OFF", true},
        {"SmoothMidiCtrls:" + std::string(127, 'v'), false},
        {"SmoothMidiCtrls:" + std::string(128, 'v'), true},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        deliver(rig.product, "\\@AudioMan\\#COM_SET_AUDIO_PREF\\+" + c.body);
        // The two log checks exclude each other: a text is either refused while being decoded or
        // passed on to the lookup, never both.
        EXPECT_EQ(log.contains("decodeIntercomMessage key ("), c.refused) << c.body.size();
        // A fitting text reaches the preference lookup (and is unknown).
        EXPECT_EQ(log.contains("setPreference called but didn't find"), !c.refused);
        EXPECT_EQ(rig.product.getPreference("SmoothMidiCtrls")->getName(), before);
    }
}

TEST(InterComRequests, RequestAudioPreferenceRepliesToTheEditor)
{
    ProductRig rig;
    rig.product.setPreference("SmoothMidiCtrls", "SMOOTH");
    // The queue is emptied first, so that the single text expected below can only be the reply to
    // the request.
    queuedForEditor(rig.product);
    deliver(rig.product, "\\@AudioMan\\#COM_REQUEST_AUDIO_PREF\\+SmoothMidiCtrls");
    const auto texts = queuedForEditor(rig.product);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], "\\@ViewMan\\#COM_AUDIO_PREF_STATE_REPORT\\+SmoothMidiCtrls:SMOOTH");

    LogCapture log;
    // An unknown key gets a log line but no reply, so the editor's queue stays empty.
    deliver(rig.product, "\\@AudioMan\\#COM_REQUEST_AUDIO_PREF\\+Unknown");
    EXPECT_TRUE(log.contains("AM_AudioMan received INTERCOM_MESSAGE_REQUEST_AUDIO_PREF but didn't "
                             "find matching preference for message: Unknown\n"));
    EXPECT_TRUE(queuedForEditor(rig.product).empty());
}

TEST(InterComRequests, PresetChangedAndInitStateReachTheModules)
{
    ProductRig rig;
    // A preset change reaches the modules as message 90. The init state is handed to the product
    // and to the modules, both with the body unchanged and its space kept.
    deliver(rig.product, "\\@AudioMan\\#PRESET_CHANGED_VIA_GUI\\+");
    EXPECT_EQ(rig.product.messages->count(90), 1u);
    deliver(rig.product, "\\@AudioMan\\#SET_PLUGIN_INIT_STATE\\+state text");
    EXPECT_EQ(rig.product.initState, "state text");
    ASSERT_EQ(rig.product.messages->initStates.size(), 1u);
    EXPECT_EQ(rig.product.messages->initStates[0], "state text");
}

TEST(InterComRequests, ViewInitializedRepairsAMissingDataFolder)
{
    AM_Platform::ScriptedDialogService script;
    AM_Platform::setDialogService(&script);
    // The answer is scripted before the message arrives: the question about the missing folder is
    // declined, so the test goes no further than having been asked.
    script.answerButton(AM_Platform::kButtonNo);
    {
        // The rig lives in its own scope, so it is gone before the dialog service is taken away.
        // The service has to be unset before the script, a local object, is destroyed.
        ProductRig rig;
        deliver(rig.product, "\\@AudioMan\\#COM_VIEW_INITIALIZED\\+");
    }
    AM_Platform::setDialogService(nullptr);
    const auto asked = script.questions();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].message.title, "QuintarXR.data missing");
}

class ViewInitialized : public qxr_test::ProductDataFolder
{
};

TEST_F(ViewInitialized, AFoundDataFolderAsksNothing)
{
    // No answer is scripted here, because the fixture supplies the data folder and no question may
    // come up.
    AM_Platform::ScriptedDialogService script;
    AM_Platform::setDialogService(&script);
    {
        ProductRig rig;
        deliver(rig.product, "\\@AudioMan\\#COM_VIEW_INITIALIZED\\+");
    }
    AM_Platform::setDialogService(nullptr);
    EXPECT_TRUE(script.questions().empty());
}

TEST(Messages, AssignmentChangesCallTheHostWithCodeEight)
{
    ProductRig rig;
    // Message 191 says that the controller assignments changed; the manager passes it on to the
    // host as code 8 with the value 0.
    rig.product.receiveMessage(nullptr, 191, 0, nullptr);
    EXPECT_EQ(rig.host.text(), "callback 8 0\n");
    // Before engage the host is not called.
    TestProduct idle;
    qxr_test::HostCallbackRecorder host;
    // The callback is installed but the product is never engaged, so the empty call list shows
    // that engaging, not having a callback, opens the way to the host.
    host.install(idle);
    idle.receiveMessage(nullptr, 191, 0, nullptr);
    EXPECT_TRUE(host.calls.empty());
}

class AssignmentMessages : public qxr_test::ProductDataFolder
{
};

TEST_F(AssignmentMessages, TheEditorsAssignmentEditsReachThePreferences)
{
    ProductRig rig;
    AM_PreferencesAudio* preferences = rig.product.getAudioPreferences();
    ASSERT_NE(preferences, nullptr);
    // The text goes to the manager's InterCom object but names "Preferences" as its receiver, so
    // it has to be passed on to the preferences object.
    deliver(rig.product,
            "\\@Preferences\\#ADD_MIDI_ASSIGN\\+0:74=PCore:Swing, normal, 0, Continuous7bit, No");
    ASSERT_NE(preferences->getMidiAssignMap(false), nullptr);
    // The preferences announce the saved change; the manager tells the host.
    EXPECT_EQ(rig.host.count(8), 1u);
}

TEST(Messages, WithoutAnInterComObjectNothingIsSent)
{
    // This manager has no InterCom object. The message is dropped with a log line instead of a
    // null pointer being used.
    AM_AudioMan manager(nullptr, 2);
    LogCapture log;
    manager.messageToInterCom("ViewMan", "COM_LATENCY_EMERGENCY", "reset");
    EXPECT_EQ(log.text(), "AM_AudioMan::messageToInterCom can't send InterCom is NULL\n");
}

} // namespace
