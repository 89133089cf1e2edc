// Bools mirrored in "NO"/"YES" preferences, and the preset browser's block.
#include "ObjectLibrary/PreferencesSyncedValue.h"

#include "ObjectLibrary/AM_PreferenceLists.h"
#include "ObjectLibrary/AM_PreferencesView.h"

#include <cstring>

namespace
{

// Ties a bool to the option texts of a preference row: texts are looked up by index, 0 for false
// and 1 for true, and a missing one comes back as null, which the callers handle. Construction
// reads the state and then registers for changes; later changes arrive either from setValue or as
// notifications. Both go through changed, whose call count lets setValue detect a notification
// that came in while it was storing.
const char* optionName(const AM_PrefDefault* row, int index)
{
    if (!row || !row->options || row->optionCount <= index)
        return nullptr;
    return row->options[index].c_str();
}

} // namespace

PreferencesSyncedValue<bool>::PreferencesSyncedValue(AM_IPreferencesOwner* owner,
                                                     const AM_PrefDefault* preferenceRow,
                                                     Callback callback)
    : storage(owner), row(preferenceRow), onChange(std::move(callback))
{
    // Set directly and not through changed, so the callable does not hear the initial state.
    value = readValue();
    AM_PreferencesView* view = storage ? storage->getPreferencesView() : nullptr;
    if (view && row)
        record = view->getSetupPreferences(row->section.c_str(), row->key.c_str(), row->id);
    AM_PreferencesView::registerListenerToPreference(record, this);
}

PreferencesSyncedValue<bool>::~PreferencesSyncedValue()
{
    if (record)
        AM_PreferencesView::unregisterListenerToPreference(record, this);
}

void PreferencesSyncedValue<bool>::collectPreferences(std::vector<const AM_PrefDefault*>&) {}

void PreferencesSyncedValue<bool>::notifyPreferenceChanged(const char* key, const char* newText)
{
    if (!listensToPreference(key))
        return;
    const char* yes = optionName(row, 1);
    // Any text but the second option's, a null one included, counts as false.
    const bool isYes = yes && newText && std::strcmp(newText, yes) == 0;
    if (isYes != value)
        changed(isYes);
}

bool PreferencesSyncedValue<bool>::listensToPreference(const char* key)
{
    return row && key && std::strcmp(key, row->key.c_str()) == 0;
}

bool PreferencesSyncedValue<bool>::readValue() const
{
    const char* yes = optionName(row, 1);
    if (!yes)
        return false;
    // The row needs no test here, because a null row would have given no option name above.
    const char* stored =
        storage ? storage->getPreference(row->section.c_str(), row->key.c_str(), row->id) : nullptr;
    const char* text = stored ? stored : row->defaultValue.c_str();
    return std::strcmp(text, yes) == 0;
}

bool PreferencesSyncedValue<bool>::setValue(bool newValue)
{
    const char* text = optionName(row, newValue ? 1 : 0);
    // Storing may notify this object before setPreference returns. Going from false to true, such
    // a notification runs changed and the count goes from 0 to 1, so the call below is skipped;
    // storing true over true flips nothing, so the count stands and changed is called below.
    const uint32_t before = callbackCount;
    // Without a storage or an option text nothing is stored, yet the bool still changes and the
    // answer is true.
    if (storage && text &&
        !storage->setPreference(row->section.c_str(), row->key.c_str(), text, row->id, row->kind,
                                true))
        return false;
    if (callbackCount == before)
        changed(newValue);
    value = newValue;
    return true;
}

void PreferencesSyncedValue<bool>::changed(bool newValue)
{
    // State and count are updated before the callable runs, so it already reads the new state
    // through getValue.
    value = newValue;
    ++callbackCount;
    if (onChange)
        onChange(newValue);
}

AM_PresetBrowserPreferences::AM_PresetBrowserPreferences(AM_IPreferencesOwner* storage,
                                                         JunkFilterCallback junkFilter)
{
    const auto rows = AM_PreferenceLists::presetBrowserRows();
    values.reserve(rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
    {
        PreferencesSyncedValue<bool>::Callback callback;
        if (i == 0)
            // NOLINTNEXTLINE(bugprone-use-after-move): moved once, for the first row
            callback = std::move(junkFilter);
        // Each value is held by pointer because it registers its own address as listener and must
        // not move when the vector does.
        values.push_back(
            std::make_unique<PreferencesSyncedValue<bool>>(storage, &rows[i], std::move(callback)));
    }
}
