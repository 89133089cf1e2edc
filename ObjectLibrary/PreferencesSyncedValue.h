// Values mirrored in preferences: PreferencesSyncedValue<bool> keeps a bool
// equal to a "NO"/"YES" preference in both directions, and
// AM_PresetBrowserPreferences is the block of them that a module preset list
// holds.
//
// Thread: UI, like the records they listen to.
#pragma once

#include "ObjectLibrary/AM_Preferences.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class AM_PreferencesView;

// What a synced value needs of the editor's view manager: its storage face,
// through which values are read and written, and the store whose records
// the value listens to.
class AM_IPreferencesOwner : public AM_IPreferencesStorage
{
public:
    virtual AM_PreferencesView* getPreferencesView() = 0;
};

template <typename T>
class PreferencesSyncedValue;

// A bool mirrored in the preference a row names; the row's second option
// ("YES") is true, its first ("NO") false.
template <>
class PreferencesSyncedValue<bool> : public AM_View_IPreferenceListener
{
public:
    using Callback = std::function<void(bool)>;

    // Reads the value and registers with the record that the owner's store
    // holds for the row (a missing record is logged by the store and the
    // value then hears no changes). The owner and its store must outlive the
    // value.
    PreferencesSyncedValue(AM_IPreferencesOwner* storage, const AM_PrefDefault* row,
                           Callback onChange = {});
    ~PreferencesSyncedValue() override;
    PreferencesSyncedValue(const PreferencesSyncedValue&) = delete;
    PreferencesSyncedValue& operator=(const PreferencesSyncedValue&) = delete;

    void collectPreferences(std::vector<const AM_PrefDefault*>& rows) override;
    // Follows a new value of the row's key: the mirrored bool changes and the
    // callable hears it only when the state flips.
    void notifyPreferenceChanged(const char* key, const char* value) override;
    bool listensToPreference(const char* key) override;

    // Whether the stored value, or the row's default when nothing is stored,
    // equals the row's second option name exactly ("yes" is false).
    bool readValue() const;
    // Stores the first or second option name with save set, mirrors the new
    // state and calls the callable with it, once per call (the store's
    // notification during the store counts as that call). When the storage
    // could not store it (the save failed), the value stays as it was, the
    // callable hears nothing and the answer is false.
    bool setValue(bool newValue);
    bool getValue() const { return value; }
    const AM_PrefDefault* getRow() const { return row; }

private:
    void changed(bool newValue);

    AM_IPreferencesOwner* storage;
    const AM_PrefDefault* row;
    AM_PrefRec* record = nullptr;
    bool value = false;
    Callback onChange;
    uint32_t callbackCount = 0;
};

// The twelve synced preset browser switches of a module preset list, in the
// order of AM_PreferenceLists::presetBrowserRows(). Only "ShowJunk" has a
// callable: the list's junk filter, which walks its folders again and lists
// the current folder again with the new setting.
class AM_PresetBrowserPreferences
{
public:
    using JunkFilterCallback = std::function<void(bool showJunk)>;

    AM_PresetBrowserPreferences(AM_IPreferencesOwner* storage, JunkFilterCallback junkFilter);

    // Row index as in presetBrowserRows(); 0 is "ShowJunk".
    PreferencesSyncedValue<bool>& operator[](int row) { return *values.at(row); }
    PreferencesSyncedValue<bool>& showJunk() { return *values.front(); }
    int size() const { return static_cast<int>(values.size()); }

private:
    std::vector<std::unique_ptr<PreferencesSyncedValue<bool>>> values;
};
