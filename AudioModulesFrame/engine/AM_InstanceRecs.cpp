// The instance records and their release at process exit.
#include "AudioModulesFrame/engine/AM_InstanceRecs.h"

#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_STD_Memory.h"
#include "ObjectLibrary/AM_PreferencesAudio.h"
#include "ObjectLibrary/CustomParamTable.h"

namespace
{

AM_InstanceRecs g_records[AM_InstanceRecs::kRecords];
// Recursive: releasing a record's contents runs destructors that may look a
// record up again.
AM_STD::RecursiveMutex g_tableLock;

// The caller holds g_tableLock.
AM_InstanceRecs* findUnlocked(uint32_t pluginID)
{
    // Zero marks a free record, so a search for it would return the first unused one as a match.
    if (pluginID == 0)
        return nullptr;
    for (AM_InstanceRecs& record : g_records)
    {
        if (record.pluginID == pluginID)
            return &record;
    }
    return nullptr;
}

// Releases the records when the library unloads; defined after the table,
// so it runs before the table's own destruction.
struct ExitRelease
{
    ~ExitRelease()
    {
        try
        {
            AM_InstanceRecs::releaseAll();
        }
        catch (...)
        {
            // Nothing can be reported this late.
        }
    }
};
ExitRelease g_exitRelease;

} // namespace

AM_InstanceRecs& AM_InstanceRecs::at(int32_t i)
{
    // The index is not checked and no lock is taken here: callers keep it within 0 to kRecords -
    // 1.
    return g_records[i];
}

std::unique_lock<AM_STD::RecursiveMutex> AM_InstanceRecs::lockTable()
{
    return std::unique_lock<AM_STD::RecursiveMutex>(g_tableLock);
}

AM_InstanceRecs* AM_InstanceRecs::find(uint32_t pluginID)
{
    const std::lock_guard<AM_STD::RecursiveMutex> guard(g_tableLock);
    return findUnlocked(pluginID);
}

AM_InstanceRecs* AM_InstanceRecs::registerInstance(uint32_t pluginID)
{
    if (pluginID == 0)
        return nullptr;
    const std::lock_guard<AM_STD::RecursiveMutex> guard(g_tableLock);
    // One pass tells a known id from a new one: unregisterInstance leaves pluginID in place, so
    // used records stay in front of the free ones and no match lies behind a free record.
    for (AM_InstanceRecs& record : g_records)
    {
        if (record.pluginID == pluginID)
        {
            ++record.instanceCount;
            return &record;
        }
        if (record.pluginID == 0)
        {
            record.pluginID = pluginID;
            record.instanceCount = 1;
            return &record;
        }
    }
    // The table is full and holds no record of this id.
    return nullptr;
}

void AM_InstanceRecs::unregisterInstance(uint32_t pluginID)
{
    const std::lock_guard<AM_STD::RecursiveMutex> guard(g_tableLock);
    AM_InstanceRecs* record = findUnlocked(pluginID);
    if (!record || record->instanceCount == 0)
        return;
    // With two instances, the first to leave brings the count to 1 and the contents stay; the last
    // one releases them.
    if (--record->instanceCount > 0)
        return;
    AM_STD::log("AM_InstanceRecs[ i ].preferences == NULL: %d", record->preferences ? 0 : 1);
    // The id stays in the record, so a later registerInstance with it finds this record again and
    // counts from 0 to 1.
    record->releaseContents();
}

void AM_InstanceRecs::freePrograms(std::vector<AM_MidiProgram>* programs)
{
    if (!programs)
        return;
    for (AM_MidiProgram& program : *programs)
    {
        if (program.snapshot)
            AM_FREE(program.snapshot);
        if (program.metadata)
            AM_FREE(program.metadata);
        program.snapshot = nullptr;
        program.metadata = nullptr;
    }
    delete programs;
}

void AM_InstanceRecs::releaseContents()
{
    // The exchange empties the pointer before anything is freed, so a repeated release, as by
    // releaseAll after unregisterInstance, gets null and frees nothing twice.
    freePrograms(midiPrograms.exchange(nullptr, std::memory_order_acq_rel));
    bankFolders.clear();
    bankFolders.shrink_to_fit();
    delete customParamTable;
    customParamTable = nullptr;
    sharedDataLoaded = false;
}

void AM_InstanceRecs::releaseAll()
{
    const std::lock_guard<AM_STD::RecursiveMutex> guard(g_tableLock);
    for (AM_InstanceRecs& record : g_records)
    {
        record.releaseContents();
        // Only the pointer is dropped here, ahead of the destroyAll call below.
        record.preferences = nullptr;
        record.instanceCount = 0;
        record.pluginID = 0;
    }
    AM_PreferencesAudio::destroyAll();
}
