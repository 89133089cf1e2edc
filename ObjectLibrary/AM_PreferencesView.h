// The in-memory store of one product's preferences on the editor side: two
// lists of records (those written to the preferences file and those never
// written) with the listeners of each record.
//
// Thread: UI. The records, their listeners and the author text are not
// locked; only the file reads and writes behind them are (AM_Preferences).
#pragma once

#include "AudioModulesFrame/framework/AM_Object.h"
#include "ObjectLibrary/AM_Preferences.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

class MidiAssignMap;

class AM_PreferencesView : public AM_Object
{
public:
    // Starts empty, without a MIDI assignment map, and clears the
    // process-wide author text.
    explicit AM_PreferencesView(const char* productName);
    // Deletes the MIDI assignment map, then frees every record; the
    // listeners are not told.
    ~AM_PreferencesView() override;

    // Handles AM_Msg::kMidiAssignChanged by logging "got the message! Host= %s"; the base
    // protocol's messages go to AM_Object, the rest are ignored.
    void receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                        void* pointer) override;
    // "Preferences".
    const char* getName() const override;

    // Writes the saved list to the product's preferences file, merged with
    // what other processes saved (changed: the record this save is for, see
    // AM_Preferences::writePreferencesFile). False when it could not be
    // written (logged); the old file then stays as it was.
    bool savePreferences(const AM_ProductNames* product, const char* author,
                         const AM_PrefRec* changed = nullptr);

    // Stores a value. An existing record keeps its kind; with notify set its
    // listeners hear the new value in registration order. A new record goes
    // to the head of the saved list (kinds 0, 1 and 3) or of the unsaved list
    // (any other kind) and has no listeners yet. With save set the saved list
    // is written, except while a preferences file is being read. A save that
    // fails is logged and answered false, and the records stay as they were
    // (the old value, or no new record), so that what the user sees is what
    // the file holds; listeners then hear nothing.
    bool setPreference(const char* section, const char* key, const char* value, int32_t id,
                       int32_t kind, const AM_ProductNames* product, bool save, bool notify);

    // The first record of the saved, then the unsaved list whose id, section
    // and key equal the arguments (exact texts), or null. Logs
    // "AM_PreferencesView::getSetupPreferences: NO PREFS LOADED" when the
    // saved list is empty.
    AM_PrefRec* getSetupPreferences(const char* section, const char* key, int32_t id);

    // A listener is in a record's list at most once; nulls are logged and
    // change nothing. Unregistering removes the first occurrence only.
    static void registerListenerToPreference(AM_PrefRec* record,
                                             AM_View_IPreferenceListener* listener);
    static void unregisterListenerToPreference(AM_PrefRec* record,
                                               AM_View_IPreferenceListener* listener);

    // The editors' working copy of the product's MIDI assignment map,
    // created empty on first use and owned by the store.
    MidiAssignMap& getMidiAssignMap();
    bool hasMidiAssignMap() const { return midiAssignMap != nullptr; }

    const char* getProductName() const { return productName.c_str(); }
    const AM_PrefRec* getSavedRecords() const { return savedList; }
    const AM_PrefRec* getUnsavedRecords() const { return unsavedList; }

    // Stores alive in this process. Thread: any.
    static int32_t getInstanceCount();

private:
    static void freeList(AM_PrefRec* head);

    AM_String32 productName;
    AM_PrefRec* savedList = nullptr;
    AM_PrefRec* unsavedList = nullptr;
    // Every record of both lists by its name (AM_Preferences::recordName): a
    // file read looks each of its lines up, and a file may hold thousands.
    std::unordered_map<std::string, AM_PrefRec*> recordsByName;
    std::unique_ptr<MidiAssignMap> midiAssignMap;
    static std::atomic<int32_t> instanceCount;
};
