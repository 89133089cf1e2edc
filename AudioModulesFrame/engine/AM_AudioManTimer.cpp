// The audio manager's 50 ms timer: the process-wide map from timer to
// manager, the tick with its latency reports, render watchdog and the
// latency emergency left by the render path, and disengage.
#include "AudioModulesFrame/engine/AM_AudioManager.h"

#include "AudioModulesFrame/foundation/AM_STD_Guard.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/AM_InterCom.h"
#include "AudioModulesFrame/framework/AM_InterComSubjects.h"
#include "AudioModulesFrame/framework/AM_MainLoopCircuit.h"
#include "AudioModulesFrame/framework/AM_StopWatch.h"
#include "ObjectLibrary/AM_PreferencesAudio.h"

#include <atomic>
#include <map>
#include <vector>

namespace
{

// Engaged managers by timer identifier; used on the user-interface thread.
std::map<AM_Platform::TimerId, AM_AudioMan*>& timerMap()
{
    // Built on the first call, so a manager created during static initialization still finds a
    // working map.
    static std::map<AM_Platform::TimerId, AM_AudioMan*> map;
    return map;
}

// Set at load; the first watchdog report clears it.
std::atomic<bool> g_watchdogArmed{true};

} // namespace

void AM_AudioMan::startTimer()
{
    // The same lock as in disengage, so this instance's timer cannot be started and stopped at the
    // same time.
    std::lock_guard<AM_STD::RecursiveMutex> guard(timerLock);
    // An id of 0 stands for no timer; without a service the instance simply gets no ticks.
    timerId =
        timerService ? timerService->startTimer(kTimerIntervalMs, &AM_AudioMan::timerProc) : 0;
    // timerProc receives nothing but the id, so this entry is how a tick finds its manager.
    if (timerId != 0)
        timerMap()[timerId] = this;
}

void AM_AudioMan::disengage()
{
    // Set even when no timer was ever started, so the destructor does not call this a second time.
    disengaged = true;
    std::lock_guard<AM_STD::RecursiveMutex> guard(timerLock);
    if (timerId == 0)
        return;
    if (timerService)
        timerService->killTimer(timerId);
    // The entry goes only while it still names this instance; an id that was handed out again may
    // by now belong to another manager.
    const auto found = timerMap().find(timerId);
    if (found != timerMap().end() && found->second == this)
        timerMap().erase(found);
}

void AM_AudioMan::timerProc(AM_Platform::TimerId id)
{
    AM_STD::callGuarded("AM_AudioMan::timerProc",
                        [id]()
                        {
                            // A tick whose id is no longer in the map, such as one still pending
                            // when disengage erased the entry, does nothing.
                            const auto found = timerMap().find(id);
                            if (found != timerMap().end() && found->second)
                                found->second->timerTick();
                        });
}

size_t AM_AudioMan::timerMapSize()
{
    return timerMap().size();
}

void AM_AudioMan::applyToOtherInstances(const AM_PreferencesAudio* preferences,
                                        const AudioPrefEnum* chosen, bool tellEditors)
{
    // Walks a copy: a host may answer an instance's latency change by
    // engaging another instance, which adds to the map.
    std::vector<AM_AudioMan*> others;
    // Instances are matched by the address of their preferences object, so those with a separate
    // object are left alone even if its values are equal.
    for (const auto& [id, manager] : timerMap())
        if (manager && manager != this && manager->getAudioPreferences() == preferences)
            others.push_back(manager);
    char report[AM_InterComMessage::kTextBytes] = {};
    // The text is built once for all receivers. Without preferences, or when no text comes back,
    // the values are still applied but no editor is told.
    const bool reported = tellEditors && preferences &&
                          preferences->getPreferenceText(report, sizeof report, chosen->getKey());
    for (AM_AudioMan* manager : others)
    {
        manager->applyPreferenceValue(chosen);
        if (reported)
            manager->messageToInterCom(AM_InterComAddressee::kViewMan,
                                       AM_InterComSubject::kAudioPrefStateReport, report);
    }
}

bool AM_AudioMan::renderWatchdog(bool timing, uint64_t elapsedNs)
{
    // An elapsed time of exactly the limit does not count as too long yet.
    if (!timing || elapsedNs <= kRenderWatchdogNs)
        return false;
    bool armed = true;
    // The exchange lets one caller through for the whole process: if three instances hang
    // together, one line is logged and the other two calls return false.
    if (!g_watchdogArmed.compare_exchange_strong(armed, false))
        return false;
    AM_STD::log("ALERT: Render longer than 2 sec. Crash?");
    return true;
}

void AM_AudioMan::timerTick()
{
    // The reasons below are independent of each other, so one tick can report several times.
    if (latencyReportMask & kReportEveryTick)
        reportLatencyChange();
    // Counts down to 0 and starts again: a period of 20 would report on every 20th tick, about
    // once a second at 50 ms.
    if (--tickCountdown <= 0)
    {
        tickCountdown = kTicksPerPeriodicReport;
        if (latencyReportMask & kReportPeriodically)
            reportLatencyChange();
    }
    // The request is taken before the mask is tested, so one that the mask does not want is
    // dropped and cannot fire later when the mask changes. Reading and clearing in one step loses
    // no request raised in between.
    if (latencyRequest[0].exchange(0, std::memory_order_relaxed) != 0 &&
        (latencyReportMask & kReportOnReset))
        reportLatencyChange();
    if (latencyRequest[1].exchange(0, std::memory_order_relaxed) != 0 &&
        (latencyReportMask & kReportOnProcess))
        reportLatencyChange();
    if (transportChanged.exchange(0, std::memory_order_relaxed) != 0 &&
        (latencyReportMask & kReportOnTransportChange))
    {
        // Unlike the other reasons, a transport change marks the latency as changed before
        // reporting.
        latencyChanged = true;
        reportLatencyChange();
    }

    if (stopWatch)
        renderWatchdog(stopWatch->isTiming(), stopWatch->getElapsed());

    // Timers drift, so the handler gets the measured time in milliseconds: 50,000,000 ns become
    // 50.0.
    const auto now = static_cast<int64_t>(AM_Platform::monotonicNanoseconds());
    const int64_t elapsed = now - lastTickNs;
    lastTickNs = now;
    onTimerElapsed(static_cast<double>(elapsed) * 1e-6);

    if (mainLoop)
    {
        const auto latency = static_cast<uint32_t>(mainLoop->getLatency());
        // The latency of the main loop is polled, and passed on only when it differs from the last
        // tick's value.
        if (latency != lastLatency)
        {
            setLatencySamples(latency);
            lastLatency = latency;
        }
    }
    serveLatencyEmergency();
    serveMidiAssignSave();
}

void AM_AudioMan::serveLatencyEmergency()
{
    // Taken and cleared in one step: an emergency raised after this point is served by the next
    // tick.
    if (!latencyEmergency.exchange(false, std::memory_order_acq_rel))
        return;
    if (getAudioPreferences())
        setPreference("BaseLatencyBuffer16", "YES");
    // Without preferences (or with a refused value) the option itself.
    if (getOptionValue(kOptionBaseLatency) == 0 || !getAudioPreferences())
        setOptionValue(kOptionBaseLatency, 1);
    // Sent for every emergency, even if the option was already on.
    messageToInterCom(AM_InterComAddressee::kViewMan, AM_InterComSubject::kLatencyEmergency,
                      "reset");
}
