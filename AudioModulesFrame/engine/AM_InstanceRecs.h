// What the live instances of one plug-in identifier share, in a process-wide
// table of 32 records: the instance count, the published parameter table,
// the MIDI program snapshots with their bank folders, and the product's
// audio preferences.
//
// Thread: the threads that create, engage and destroy instances; hosts may
// create instances on several threads at once, so the table operations below
// take the table's lock (a caller that reads a record's count and then fills
// the record holds lockTable() across both). A program change on the audio
// thread only reads a program list that was built before the instance
// rendered, and takes no lock.
#pragma once

#include "AudioModulesFrame/foundation/AM_STD_Mutex.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <vector>

class AM_PreferencesAudio;
class CustomParamTable;

// One MIDI program: a compact snapshot of a preset of the MIDI Programs
// folder.
struct AM_MidiProgram
{
    std::filesystem::path path;
    char name[64] = {}; // "bank:program name"
    uint32_t bank = 0;
    uint32_t program = 0;
    void* snapshot = nullptr; // tracked allocation, owned by the record
    // The preset's metadata texts (author, bank, description, usage and
    // tags), which the snapshot leaves out: tracked, owned by the record.
    void* metadata = nullptr;
};

struct AM_InstanceRecs
{
    static constexpr int32_t kRecords = 32;

    uint32_t pluginID = 0; // 0: a free record
    uint32_t instanceCount = 0;
    CustomParamTable* customParamTable = nullptr;   // owned
    std::vector<std::filesystem::path> bankFolders; // the MIDI Programs folder's entries
    // Owned, with the snapshots. Built on the user-interface thread and
    // swapped in before the instances render; a program change on the audio
    // thread only loads it.
    std::atomic<std::vector<AM_MidiProgram>*> midiPrograms{nullptr};
    AM_PreferencesAudio* preferences = nullptr; // shared; kept until the process ends
    // The MIDI programs were built and the MIDI assignment file read, by the
    // first instance to load its data; cleared with the contents.
    bool sharedDataLoaded = false;

    // The record of that identifier, or null.
    static AM_InstanceRecs* find(uint32_t pluginID);
    // Counts one more instance of the identifier: its record's count is
    // raised, or the first free record is claimed with count 1. Null (nothing
    // registered) for identifier 0 or when all 32 records belong to others.
    static AM_InstanceRecs* registerInstance(uint32_t pluginID);
    // Counts one instance less. When the count reaches 0 it logs
    // "AM_InstanceRecs[ i ].preferences == NULL: %d" and releases the
    // record's contents; the record keeps its identifier and its audio
    // preferences. Unknown identifiers and a count of 0 change nothing.
    static void unregisterInstance(uint32_t pluginID);
    // Record i of the table (0 <= i < kRecords). Takes no lock.
    static AM_InstanceRecs& at(int32_t i);
    // Thread: not audio. The lock of the table; it may be taken again by the
    // thread that holds it (the operations above take it themselves).
    static std::unique_lock<AM_STD::RecursiveMutex> lockTable();
    // At process exit: every record released and freed, the audio
    // preferences taken out of their registry and deleted. No instance may
    // live then.
    static void releaseAll();

    // Frees the program snapshots and their list, the bank folder list and
    // the published parameter table.
    void releaseContents();
    // Thread: not audio. Frees a program list with its snapshots (null does
    // nothing).
    static void freePrograms(std::vector<AM_MidiProgram>* programs);
};
