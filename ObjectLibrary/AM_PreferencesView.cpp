// The editor side's store of preference records.
#include "ObjectLibrary/AM_PreferencesView.h"

#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "ObjectLibrary/MidiAssignMap.h"

#include <algorithm>
#include <cstring>

// Shared by every store in the process. It is atomic because getInstanceCount may be called from
// any thread, while the records themselves belong to the UI thread.
std::atomic<int32_t> AM_PreferencesView::instanceCount{0};

namespace
{

// Decides the list of a new record: kinds 0, 1 and 3 go to savedList, any other, such as 2, to
// unsavedList. setPreference asks only when it creates a record, so a later call with another kind
// does not move an existing one.
bool isSavedKind(int32_t kind)
{
    return kind == 0 || kind == 1 || kind == 3;
}

// Lets setPreference take null texts: the name lookup, the comparison and the log lines after it
// then work on real strings.
const char* orEmpty(const char* text)
{
    return text ? text : "";
}

} // namespace

// setPreference saves with the process-wide author text cleared here, so creating a store also
// affects what the other stores write until an author is set again.
AM_PreferencesView::AM_PreferencesView(const char* name)
{
    AM_Preferences::copyField(productName, name);
    AM_Preferences::clearAuthor();
    ++instanceCount;
}

AM_PreferencesView::~AM_PreferencesView()
{
    // The decrement and the read are one atomic step, so the logged number is the count right
    // after this store left, even if another store comes or goes meanwhile.
    const int32_t remaining = --instanceCount;
    AM_STD::log("AM_PreferencesView::~AM_PreferencesView(), instanceCount after destruction: %d",
                remaining);
    midiAssignMap.reset();
    // The map holds bare pointers to the records that the two lists own. It is emptied first so
    // that no entry outlives its record.
    recordsByName.clear();
    freeList(unsavedList);
    freeList(savedList);
    unsavedList = savedList = nullptr;
    AM_STD::log("AM_PreferencesView::~AM_PreferencesView(), all preference entries in this "
                "instance deleted");
}

void AM_PreferencesView::receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                                        void* pointer)
{
    // This message ends here and is not passed on to the base class. A store without a host logs
    // an empty host name.
    if (message == AM_Msg::kMidiAssignChanged)
        AM_STD::log("got the message! Host= %s", host ? host->getName() : "");
    else
        AM_Object::receiveMessage(sender, message, argument, pointer);
}

const char* AM_PreferencesView::getName() const
{
    return "Preferences";
}

bool AM_PreferencesView::savePreferences(const AM_ProductNames* product, const char* author,
                                         const AM_PrefRec* changed)
{
    // A null product is a failed save, so setPreference called with save set but without a product
    // undoes its change and returns false.
    if (!product)
    {
        AM_STD::log("Can't store UI Preferences");
        return false;
    }
    if (!AM_Preferences::writePreferencesFile(AM_Preferences::preferencesFileName(*product).c_str(),
                                              savedList, *product, author, changed))
        return false;
    // Reached only after a successful write. After a failure the flags stay set, so the records
    // still count as changed by this process. Records of unsavedList are not touched, since they
    // are not passed to the writer.
    for (AM_PrefRec* record = savedList; record; record = record->next)
        record->unsaved = false;
    return true;
}

bool AM_PreferencesView::setPreference(const char* section, const char* key, const char* value,
                                       int32_t id, int32_t kind, const AM_ProductNames* product,
                                       bool save, bool notify)
{
    section = orEmpty(section);
    key = orEmpty(key);
    value = orEmpty(value);
    // Records set while a file is being read come from that file; writing them back from inside
    // the read is suppressed even if the caller asks for a save.
    const bool saving = save && !AM_Preferences::isReading();
    AM_PrefRec* record = getSetupPreferences(section, key, id);
    if (record)
    {
        // Value and flag are both copied before the change, because a failed save has to put back
        // the two together.
        const AM_String32 old = record->value;
        const bool wasUnsaved = record->unsaved;
        // The comparison below uses the text as the record stores it, not the argument, so a value
        // that is stored as the same text as before does not mark the record as changed.
        AM_Preferences::copyField(record->value, value);
        // A value read from the file is the file's; one changed without a
        // save is this process's own until a save writes it.
        record->unsaved = !AM_Preferences::isReading() &&
                          (wasUnsaved || std::strcmp(old.c_str(), record->value.c_str()) != 0);
        // The record already holds the new value here, because the writer takes its values from
        // the list. Listeners are told after this point, so they do not hear of a value that is
        // then withdrawn.
        if (saving && !savePreferences(product, AM_Preferences::getAuthor(), record))
        {
            record->value = old;
            record->unsaved = wasUnsaved;
            AM_STD::log("ERROR: the preference %s:%s keeps its value: it could not be saved",
                        section, key);
            return false;
        }
        // Notification does not depend on the text having changed: setting the same value again
        // with notify set still calls the listeners.
        if (notify)
        {
            // A listener may unregister itself (or another) while it is told.
            const std::vector<AM_View_IPreferenceListener*> listeners = record->ui.listeners;
            for (AM_View_IPreferenceListener* listener : listeners)
                listener->notifyPreferenceChanged(record->key.c_str(), record->value.c_str());
        }
        return true;
    }

    record = new AM_PrefRec(section, key, value, id, kind);
    // A reference to the list's head pointer, not a copy, so that the insertion below and its undo
    // both change the member of the right list.
    AM_PrefRec*& head = isSavedKind(kind) ? savedList : unsavedList;
    record->next = head;
    head = record;
    // The same name function serves the lookup in getSetupPreferences. The text is kept in a local
    // because the undo needs it to remove the map entry.
    const std::string name = AM_Preferences::recordName(id, section, key);
    recordsByName[name] = record;
    // The record must be linked before the save, or the writer would not find it in savedList.
    // Nothing is inserted between linking and undo, so it is still the head and restoring head to
    // record->next takes out exactly this one.
    if (saving && !savePreferences(product, AM_Preferences::getAuthor(), record))
    {
        recordsByName.erase(name);
        head = record->next;
        delete record;
        AM_STD::log("ERROR: the preference %s:%s is not stored: it could not be saved", section,
                    key);
        return false;
    }
    return true;
}

AM_PrefRec* AM_PreferencesView::getSetupPreferences(const char* section, const char* key,
                                                    int32_t id)
{
    // Only a notice: the lookup goes on, since a record of unsavedList can be found while
    // savedList is empty.
    if (!savedList)
        AM_STD::log("AM_PreferencesView::getSetupPreferences: NO PREFS LOADED");
    // Records hold their texts cut, and so does the name the arguments give.
    // A name is in one of the lists at most once: a record is made only when
    // none has it.
    const auto found = recordsByName.find(AM_Preferences::recordName(id, section, key));
    return found == recordsByName.end() ? nullptr : found->second;
}

void AM_PreferencesView::registerListenerToPreference(AM_PrefRec* record,
                                                      AM_View_IPreferenceListener* listener)
{
    if (!record || !listener)
    {
        AM_STD::log("AM_PreferencesView::registerListenerToPreference: why are you passing NULLs?");
        return;
    }
    auto& listeners = record->ui.listeners;
    // Adding a listener twice would make one change call it twice, so a repeated registration is
    // silently ignored.
    if (std::find(listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back(listener);
}

void AM_PreferencesView::unregisterListenerToPreference(AM_PrefRec* record,
                                                        AM_View_IPreferenceListener* listener)
{
    if (!record || !listener)
    {
        AM_STD::log(
            "AM_PreferencesView::unregisterListenerToPreference: why are you passing NULLs?");
        return;
    }
    auto& listeners = record->ui.listeners;
    const auto found = std::find(listeners.begin(), listeners.end(), listener);
    if (found != listeners.end())
        listeners.erase(found);
}

// Even a caller that only reads creates the map, after which hasMidiAssignMap answers true. The
// reference stays valid until the store is destroyed, as nothing else here resets the map.
MidiAssignMap& AM_PreferencesView::getMidiAssignMap()
{
    if (!midiAssignMap)
        midiAssignMap = std::make_unique<MidiAssignMap>();
    return *midiAssignMap;
}

int32_t AM_PreferencesView::getInstanceCount()
{
    return instanceCount;
}

// Takes the head by value, so the caller's pointer still holds the old address afterwards; the
// destructor therefore sets both heads to null itself.
void AM_PreferencesView::freeList(AM_PrefRec* head)
{
    while (head)
    {
        // The link is read before the delete, because it lives in the record being freed.
        AM_PrefRec* next = head->next;
        delete head;
        head = next;
    }
}
