// The state shared between processes (scan status, change counter), the
// writer lock and the transactions of the edits, the update state published
// to the delegates on the timer, and the scan thread's start, abort and join.
#include "presetdb/AM_PresetDatabaseImpl.h"

#include "AM_Files/AM_FileNames.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>

namespace AM_Presets
{

int32_t Database::Impl::scanState()
{
    try
    {
        const AM_Sqlite::CachedStatement::Use read = scanStatusRead.use();
        const int rc = read->step();
        if (rc != SQLITE_ROW)
            AM_Sqlite::throwOnError(rc);
        const int64_t s = read->columnInt64(0);
        scanStateFailing.store(false, std::memory_order_relaxed);
        return s >= kScanIdle && s <= kScanInterrupted ? static_cast<int32_t>(s) : kScanIdle;
    }
    catch (const std::exception& e)
    {
        scanStateLocked.store(AM_Sqlite::isLockConflict(e), std::memory_order_relaxed);
        if (!scanStateFailing.exchange(true, std::memory_order_relaxed))
            AM_STD::log("sqlite exception: %s", e.what());
        return kScanFilling;
    }
}

int64_t Database::Impl::changeCounter()
{
    return AM_Sqlite::queryInt64(db, "SELECT dbcc FROM main.globals;");
}

bool Database::Impl::changedSinceSeen()
{
    const int64_t counter = changeCounter();
    const int64_t opens =
        counterReset ? seenOpens : AM_Sqlite::queryInt64(db, "SELECT count FROM main.globals;");
    if (counter == seenCounter && opens == seenOpens)
        return false;
    seenCounter = counter;
    seenOpens = opens;
    return true;
}

void Database::Impl::countChange()
{
    for (int attempt = 0; attempt < 10; ++attempt)
    {
        try
        {
            const auto writer = lockWriter();
            AM_Sqlite::execute(db, "UPDATE main.globals SET dbcc = dbcc + 1;");
            ++seenCounter;
            return;
        }
        catch (const std::exception& e)
        {
            if (AM_Sqlite::isLockConflict(e))
                return; // another process wrote for the whole busy timeout
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
}

void Database::Impl::write(const std::string& sql)
{
    const auto writer = lockWriter();
    AM_Sqlite::execute(db, sql);
}

bool Database::Impl::runTransaction(const std::function<void()>& work, FailureReport when,
                                    const std::function<void(const std::exception&)>& report)
{
    const auto writer = lockWriter();
    // The edits read before they write (which rows a file or folder has):
    // the file's write lock is taken first, so that another process's
    // commit cannot make that reading stale halfway.
    AM_Sqlite::TransactionGuard transaction(db, AM_Sqlite::TransactionGuard::Begin::immediate);
    try
    {
        work();
    }
    catch (const std::runtime_error& e)
    {
        if (when == FailureReport::beforeRollback)
            report(e);
        transaction.rollbackOrThrow();
        if (when == FailureReport::afterRollback)
            report(e);
        return false;
    }
    transaction.commit();
    return true;
}

void Database::Impl::publishState()
{
    publishing = true;
    const int32_t now = state();
    if (now == published)
    {
        publishing = false;
        return;
    }
    if (now == Ready)
        checkFolderCache(false);
    published = now;
    // A delegate may unregister while it hears of the change.
    for (DatabaseUpdatesDelegate* delegate : std::vector(delegateList))
        delegate->stateChanged(facade, now, 0);
    publishing = false;
}

bool Database::Impl::timerCallback()
{
    // Before open has got through there is no scan status to follow.
    if (state() == Closed)
        return true;
    refreshIncompleteTagModel();
    if (!isScanning())
    {
        const int32_t s = scanState();
        if (s == kScanIdle)
            setState(Ready);
        else if (s == kScanFilling || s == kScanRunning)
            // A status that cannot be read for damage is no other process's
            // scan: waiting for it showed "updating database..." for ever.
            setState(globalsUnreadable() ? Ready : OtherInstanceScanning);
    }
    if (state() != published)
    {
        if (state() == Ready && scanThread.joinable())
            scanThread.join();
        publishState();
    }
    // After the publish, so that the lists show the rows the file still
    // gives before the box holds the editor. Only the user-interface thread
    // starts a scan, so the text is not written while it is read here.
    if (!isScanning() && storeDamageFound.exchange(false, std::memory_order_acq_rel))
        reportUnstorableScan(path(), storeDamageText);
    if (!globalsDamageText.empty() && !globalsDamageTold)
    {
        globalsDamageTold = true;
        reportUnreadableGlobals(path(), globalsDamageText);
    }
    return true;
}

bool Database::Impl::globalsUnreadable()
{
    // A lock is another process writing: asking again would only wait for
    // it once more on this thread.
    if (!scanStateFailing.load(std::memory_order_relaxed) ||
        scanStateLocked.load(std::memory_order_relaxed))
        return false;
    try
    {
        checkGlobalsRow();
    }
    catch (const AM_Sqlite::exceptions::corrupt& e)
    {
        if (globalsDamageText.empty())
            globalsDamageText = e.what();
        return true;
    }
    catch (const std::exception&)
    {
        // A lock (another process writes) or a row that reads again.
    }
    return false;
}

void Database::Impl::addDelegate(DatabaseUpdatesDelegate* delegate)
{
    if (!delegate)
        return;
    delegateList.push_back(delegate);
    delegate->stateChanged(facade, published, 0);
}

void Database::Impl::removeDelegate(DatabaseUpdatesDelegate* delegate)
{
    const auto it = std::find(delegateList.begin(), delegateList.end(), delegate);
    if (it != delegateList.end())
        delegateList.erase(it);
    if (delegateList.empty())
        waitForScanAbort();
}

bool Database::Impl::startScan(bool profile, bool slowScan, bool incremental)
{
    const int32_t now = state();
    if (now != Ready && now != Opening)
        return false;
    const int32_t s = scanState();
    if (s != kScanIdle && s != kScanInterrupted)
        return false;
    markStartTime();
    if (scanThread.joinable())
        scanThread.join();
    write("UPDATE main.globals SET scan=2;");
    setState(Scanning);
    publishState();
    if (!incremental)
        dumpFavourites(profile);
    startScanThread(kScanRunning, profile, slowScan, incremental);
    return true;
}

bool Database::Impl::resumeAbandonedScan(bool profile, bool slowScan)
{
    const int32_t now = state();
    if (!holdsLock() || isScanning() || (now != OtherInstanceScanning && now != Refreshing))
        return false;
    const int32_t s = scanState();
    if (s != kScanFilling && s != kScanRunning)
        return false;
    AM_STD::log("ALERT! Recovering database from crash or misbehaving host...");
    try
    {
        write("UPDATE main.globals SET scan=3;");
        setState(Ready);
        return startScan(profile, slowScan, false);
    }
    catch (const std::exception& e)
    {
        // A status of 3 left behind is resumed at the next check.
        AM_STD::log("sqlite error:%s\n", e.what());
    }
    return false;
}

void Database::Impl::startScanThread(int32_t mode, bool profile, bool slowScan, bool incremental)
{
    // Set before the thread runs, so that no timer tick in between takes
    // this process for a follower.
    scanning.store(true, std::memory_order_release);
    try
    {
        scanThread = std::thread([this, mode, profile, slowScan, incremental]
                                 { scanThreadProc(mode, profile, slowScan, incremental); });
    }
    catch (...)
    {
        scanning.store(false, std::memory_order_release);
        throw;
    }
}

void Database::Impl::scanThreadProc(int32_t mode, bool profile, bool slowScan, bool incremental)
{
    SetThreadName(pthread_self(), "vexo preset scan");
    try
    {
        if (scanProcedure)
            scanProcedure(*this, mode, profile, slowScan, incremental);
        else
            scanLibrary(mode, profile, slowScan, incremental);
    }
    catch (const std::exception& e)
    {
        // Nothing may leave the thread; the scan ends as an interrupted one.
        AM_logFormatted("ERROR: preset scan failed - {}", e.what());
        try
        {
            markScanInterrupted();
        }
        catch (const std::exception& again)
        {
            AM_STD::log("sqlite error:%s\n", again.what());
        }
    }
    scanning.store(false, std::memory_order_release);
}

bool Database::Impl::markScanInterrupted()
{
    // The status is written first: a timer tick that sees no scan running
    // must not read the status of the scan that is ending.
    struct EndScan
    {
        Impl& impl;
        ~EndScan()
        {
            impl.scanning.store(false, std::memory_order_release);
            impl.setState(Ready);
        }
    } end{*this};
    write("UPDATE main.globals SET scan=3;");
    return false;
}

void Database::Impl::waitForScanAbort()
{
    if (!scanThread.joinable() || scanThread.get_id() == std::this_thread::get_id())
        return;
    AM_STD::log("waiting for preset scan to abort...");
    requestAbort();
    scanThread.join();
    abortFlag.store(false, std::memory_order_release);
    results.clear();
}

void Database::Impl::setScanProcedure(ScanProcedure procedure)
{
    scanProcedure = std::move(procedure);
}

} // namespace AM_Presets
