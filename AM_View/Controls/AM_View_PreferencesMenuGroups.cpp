// The content of the preferences list: the skin's list properties, the
// groups built from the store's first record list, the shown names and
// value texts, the value popup and what a choice does.
#include "AM_View/Controls/AM_View_PreferencesMenu.h"

#include "AM_View/AM_View_AppearanceMenu.h"
#include "AM_View/AM_View_Interface.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_STD_Text.h"
#include "AudioModulesFrame/framework/AM_ObjectMessages.h"
#include "ObjectLibrary/AM_PreferenceLists.h"
#include "ObjectLibrary/AM_Preferences.h"
#include "ObjectLibrary/AM_PreferencesView.h"

#include <algorithm>
#include <cstring>

namespace
{

// The command of the value popup's items.
constexpr int32_t kValueCommand = 0x10005;

// The text cut to the bytes the list keeps, never inside a character.
std::string cut(const std::string& text)
{
    // The limit counts bytes, not characters: 29 letters followed by a two-byte character keep
    // just the 29 letters.
    return text.substr(0,
                       AM_STD::utf8PrefixLength(text.c_str(), AM_View_PreferencesMenu::kTextLimit));
}

// The keys the list never shows, in the order they are added.
std::vector<std::string> builtInHiddenKeys()
{
    std::vector<std::string> keys = {"LayerSelector", "KeyControl",        "NKS Colour Fit",
                                     "NKS Auto Map",  "Auto Tag Features", "Iterative Mode"};
    for (const AM_PrefDefault* row : AM_PreferenceLists::buildMenuList())
        if (row)
            keys.emplace_back(row->key.c_str());
    return keys;
}

void addUnlessPresent(std::vector<std::string>& list, const std::string& item)
{
    // Keeps the order of first arrival and lets buildGroups() add the same keys at each run
    // without the list growing.
    if (std::find(list.begin(), list.end(), item) == list.end())
        list.push_back(item);
}

} // namespace

// ---------------------------------------------------------- list properties

void AM_View_PreferencesMenu::readListProperty(const char* name, const char* value)
{
    const std::string text = value;
    if (std::strcmp(name, "AddToGroupIgnoreList") == 0)
    {
        addUnlessPresent(groupIgnoreList, cut(text));
        return;
    }
    if (std::strcmp(name, "AddToPreferenceIgnoreList") == 0)
    {
        addUnlessPresent(preferenceIgnoreList, cut(text));
        return;
    }
    // The first arrow splits the text, so a later one belongs to the right part: 'A->B->C' gives
    // 'A' and 'B->C'.
    const size_t arrow = text.find("->");
    if (arrow == std::string::npos)
    {
        AM_STD::log("AM_View_PreferencesMenu::setProperty no delimiter '->' found, will ignore: %s",
                    value);
        return;
    }
    const std::string left = text.substr(0, arrow);
    const std::string right = cut(text.substr(arrow + 2));
    if (std::strcmp(name, "AddToGroup") == 0)
    {
        addToGroup((cut(left) + "->" + right).c_str());
        return;
    }
    if (std::strcmp(name, "PreferenceDisplayName") == 0)
    {
        setPreferenceDisplayName(cut(left).c_str(), right.c_str());
        return;
    }
    // ValueDisplayName: 'key:value->text'.
    const size_t colon = text.find(':');
    // The colon has to stand before the arrow; one that occurs just in the shown text does not
    // count, and the line is ignored.
    if (colon == std::string::npos || colon > arrow)
    {
        AM_STD::log("AM_View_PreferencesMenu::setProperty no delimiter ':' found, will ignore: %s",
                    value);
        return;
    }
    // For 'All:off->Off' the colon is at 3 and the arrow at 7, so the value is the 7 - 3 - 1 = 3
    // characters from 4 on, 'off'.
    setValueDisplayName(cut(text.substr(0, colon)).c_str(),
                        cut(text.substr(colon + 1, arrow - colon - 1)).c_str(), right.c_str());
}

void AM_View_PreferencesMenu::addToGroup(const char* value)
{
    // Relies on an arrow in the text; readListProperty() puts one in when it joins the two parts.
    const std::string text = value;
    const size_t arrow = text.find("->");
    const std::string section = text.substr(0, arrow);
    const std::string groupName = text.substr(arrow + 2);
    for (auto& definition : groupDefinitions)
        if (definition->name == groupName)
        {
            // A group named again gains a member and keeps its place, so the order of first
            // mention is the order on screen.
            definition->members.push_back(section);
            return;
        }
    auto definition = std::make_unique<PreferencesMenuGroup>();
    definition->name = groupName;
    definition->members.push_back(section);
    groupDefinitions.push_back(std::move(definition));
}

void AM_View_PreferencesMenu::cloned(AM_ViewControl* copy)
{
    AM_FontControl::cloned(copy);
    // The test against this matters: clearing the copy's definitions would otherwise empty the
    // very list being read.
    auto* other = dynamic_cast<AM_View_PreferencesMenu*>(copy);
    if (!other || other == this)
        return;
    // The definitions are held by unique_ptr, so they have to be built anew one by one. Their rows
    // stay empty, since buildGroups() fills rows in the groups on show and not in the definitions.
    other->groupDefinitions.clear();
    for (const auto& definition : groupDefinitions)
    {
        auto kept = std::make_unique<PreferencesMenuGroup>();
        kept->name = definition->name;
        kept->members = definition->members;
        other->groupDefinitions.push_back(std::move(kept));
    }
    other->displayNames = displayNames;
    other->valueDisplayNames = valueDisplayNames;
    other->groupIgnoreList = groupIgnoreList;
    other->preferenceIgnoreList = preferenceIgnoreList;
    copyDisplaySettings(*other);
    // The copy was shown before it had the lists: its groups follow them now.
    if (other->isVisible(false))
        other->buildGroups();
    other->layout();
    other->invalidate();
}

bool AM_View_PreferencesMenu::isGroupIgnored(const char* section) const
{
    return section && std::find(groupIgnoreList.begin(), groupIgnoreList.end(), section) !=
                          groupIgnoreList.end();
}

bool AM_View_PreferencesMenu::isPreferenceIgnored(const char* key) const
{
    return key && std::find(preferenceIgnoreList.begin(), preferenceIgnoreList.end(), key) !=
                      preferenceIgnoreList.end();
}

void AM_View_PreferencesMenu::setPreferenceDisplayName(const char* key, const char* displayName)
{
    for (DisplayName& entry : displayNames)
        if (entry.key == key)
        {
            entry.name = displayName;
            return;
        }
    displayNames.push_back({key, displayName});
}

void AM_View_PreferencesMenu::setValueDisplayName(const char* key, const char* value,
                                                  const char* text)
{
    for (ValueDisplayName& entry : valueDisplayNames)
        if (entry.key == key && entry.value == value)
        {
            entry.text = text;
            return;
        }
    valueDisplayNames.push_back({key, value, text});
}

const char* AM_View_PreferencesMenu::findValueDisplayName(const char* key, const char* value) const
{
    // Two passes give the rank: a text for 'All' is taken first and one for the key itself
    // replaces it. With 'All:off->Off' and 'Latency:off->None', the value 'off' of Latency shows
    // as 'None'. The pointer leads into the list's entry and holds until that list changes.
    const char* found = nullptr;
    for (const ValueDisplayName& entry : valueDisplayNames)
        if (entry.key == "All" && entry.value == value)
            found = entry.text.c_str();
    for (const ValueDisplayName& entry : valueDisplayNames)
        if (entry.key == key && entry.value == value)
            found = entry.text.c_str();
    return found;
}

// ------------------------------------------------------------------ groups

void AM_View_PreferencesMenu::buildGroups()
{
    // Starting over also drops the fold states and the button rectangles. The records are not
    // owned by the groups and stay.
    groups.clear();
    // The groups on show are copies, so the rows and the groups added below do not reach the
    // definitions that outputProperties() writes.
    for (const auto& definition : groupDefinitions)
    {
        auto group = std::make_unique<PreferencesMenuGroup>();
        group->name = definition->name;
        group->members = definition->members;
        groups.push_back(std::move(group));
    }
    for (const std::string& key : builtInHiddenKeys())
        addUnlessPresent(preferenceIgnoreList, key);
    AM_ViewMan* viewMan = getViewMan();
    AM_PreferencesView* store = viewMan ? viewMan->getPreferencesView() : nullptr;
    // Without a store the loop does not run and the groups stay empty, which draw() skips. The
    // const is cast away because the display name is written into the record below and the rows
    // hold changeable records.
    for (auto* record = const_cast<AM_PrefRec*>(store ? store->getSavedRecords() : nullptr); record;
         record = record->next)
    {
        if (isGroupIgnored(record->section.c_str()) || isPreferenceIgnored(record->key.c_str()))
            continue;
        // A record with nothing to choose from is logged and left out, so a record that gets a row
        // has at least one option at this time.
        if (record->ui.optionCount == 0 || !record->ui.options)
        {
            AM_STD::log("preference %s for control %s will not be shown in menu because there are "
                        "no values defined",
                        record->key.c_str(), record->section.c_str());
            continue;
        }
        // The record carries the name this list gives it, none where the
        // list has none: a name another skin's list gave it is not this one's.
        const char* named = ownDisplayName(record->key.c_str());
        record->ui.displayName = named ? named : "";
        bool taken = false;
        // The search goes on after a hit: a section named in two groups puts its records into
        // both.
        for (auto& group : groups)
            for (const std::string& member : group->members)
                if (member == record->section.c_str())
                {
                    group->rows.push_back(record);
                    taken = true;
                }
        if (!taken)
        {
            auto group = std::make_unique<PreferencesMenuGroup>();
            // The name is cut to 31 bytes but the member keeps the whole section, so the next
            // record of that section finds this group by its member and joins it.
            group->name = std::string(record->section.c_str()).substr(0, 31);
            group->members.emplace_back(record->section.c_str());
            group->rows.push_back(record);
            groups.push_back(std::move(group));
        }
    }
    // Sorted by what the row shows, not by key, and byte by byte: capitals come before small
    // letters. Records with equal names keep the store's order.
    for (auto& group : groups)
        std::stable_sort(group->rows.begin(), group->rows.end(),
                         [this](const AM_PrefRec* a, const AM_PrefRec* b)
                         { return std::strcmp(shownName(*a), shownName(*b)) < 0; });
}

const char* AM_View_PreferencesMenu::ownDisplayName(const char* key) const
{
    const auto named =
        std::find_if(displayNames.begin(), displayNames.end(),
                     [key](const DisplayName& entry) { return key && entry.key == key; });
    return named == displayNames.end() ? nullptr : named->name.c_str();
}

const char* AM_View_PreferencesMenu::shownName(const AM_PrefRec& record) const
{
    // The list's own name, not the record's: two lists over the same
    // preferences (of two skins, or two in one) each show their own.
    const char* named = ownDisplayName(record.key.c_str());
    return named ? named : record.key.c_str();
}

std::string AM_View_PreferencesMenu::valueText(const AM_PrefRec& record) const
{
    // The stored value is looked up among the options; one that is not there, or a record without
    // options, shows '-select-'. For a hit the skin's text goes before the option's own.
    for (uint32_t i = 0; record.ui.options && i < record.ui.optionCount; ++i)
        if (std::strcmp(record.ui.options[i].c_str(), record.value.c_str()) == 0)
        {
            const char* shown = findValueDisplayName(record.key.c_str(), record.value.c_str());
            return shown ? shown : record.ui.options[i].c_str();
        }
    return "-select-";
}

// ------------------------------------------------------------ value popup

void AM_View_PreferencesMenu::openValuePopup(AM_PrefRec& record, const AM_Point& point)
{
    AM_ViewMan* viewMan = getViewMan();
    if (!viewMan)
        return;
    // Set before the menu shows, because handleMenuCommand() finds the record through it when the
    // choice comes back.
    currentEditPref = &record;
    viewMan->beginMenu(this, point, AM_MenuType_ControlMenu);
    // Stays 0 when the stored value is none of the options, so the first item then gets the flags
    // of the current one.
    uint32_t current = 0;
    for (uint32_t i = 0; i < record.ui.optionCount; ++i)
        if (std::strcmp(record.ui.options[i].c_str(), record.value.c_str()) == 0)
            current = i;
    for (uint32_t i = 0; i < record.ui.optionCount; ++i)
    {
        const char* option = record.ui.options[i].c_str();
        const char* shown = findValueDisplayName(record.key.c_str(), option);
        // The item carries the address of the option's text, by which handleMenuCommand()
        // recognises the choice, so the option table has to stay in place while the menu is open.
        // The current item differs from the others by the flag 0x40000.
        viewMan->addMenuItem(0, kValueCommand, shown ? shown : option, this,
                             i == current ? 0x60000u : 0x20000u,
                             reinterpret_cast<uint64_t>(option));
    }
    viewMan->showMenu(this, 0);
}

bool AM_View_PreferencesMenu::handleMenuCommand(const AM_Point& point, int32_t menuContext,
                                                int32_t entryIndex, const AM_MenuEntry* entry)
{
    if (!entry)
        return true;
    // The command 0x10005 is read in two halves: the 5 in the low 16 bits is tested here, the 1
    // above them further down. Other commands go to the base class.
    if (menuContext != AM_MenuType_ControlMenu || (entry->command & 0xFFFF) != 5)
    {
        const bool handled =
            AM_FontControl::handleMenuCommand(point, menuContext, entryIndex, entry);
        if ((getStateFlags() & AM_ControlState::kEditMode) != 0)
        {
            layout();
            invalidate();
        }
        return handled;
    }
    if ((entry->command >> 16) != 1)
        return true;
    if (!currentEditPref || !currentEditPref->ui.options)
    {
        AM_STD::log("ERROR!! Well, currentEditPref should not be null at this point..");
        return true;
    }
    // The item's data points into the record's option table; only a text
    // that is one of the options is applied.
    const auto* chosen = reinterpret_cast<const char*>(entry->data);
    // Compares addresses, not texts, so data that does not point into this record's table does not
    // reach applyChoice().
    for (uint32_t i = 0; i < currentEditPref->ui.optionCount; ++i)
        if (chosen == currentEditPref->ui.options[i].c_str())
        {
            applyChoice(chosen);
            return true;
        }
    return true;
}

// Needs currentEditPref set, which handleMenuCommand() has checked. Three keys act on the editor
// at once; of these, Graphics Gamma and a theme that is found return early, while other choices go
// on to the common saving at the end.
bool AM_View_PreferencesMenu::applyChoice(const char* value)
{
    AM_ViewMan* viewMan = getViewMan();
    AM_PrefRec& record = *currentEditPref;
    if (!viewMan)
        return false;
    const std::string section = record.section.c_str();
    const std::string key = record.key.c_str();
    if (key == "Graphics Gamma")
    {
        // The view manager takes the option's position, not its text: the third option sends 2.
        for (uint32_t i = 0; i < record.ui.optionCount; ++i)
            if (std::strcmp(record.ui.options[i].c_str(), value) == 0)
                viewMan->setGraphicsGamma(static_cast<int32_t>(i));
        return true;
    }
    if (key == "DefaultUISize")
    {
        // The editor takes the size at once and keeps it as its own stored
        // size, as a size of the view menu does: the stored size, not the
        // default, chooses the size when the editor opens again.
        for (int32_t k = 0; k < AM_ViewMan::kGuiScales; ++k)
            if (const char* size = AM_ViewMan::getGuiScaleName(k);
                size && std::strcmp(size, value) == 0)
            {
                // k counts from 0 and the stored number from 1, less kScaleValueOffset. The branch
                // does not return, so the preference itself is saved below as well.
                AM_AppearanceMenu::ProviderStore(*viewMan).storeScaleValue(
                    k + 1 - AM_AppearanceMenu::kScaleValueOffset);
                viewMan->setScale(AM_ViewMan::getGuiScaleFactor(k));
            }
    }
    else if (key == "DefaultSkin")
    {
        // The option may be a long theme name as the preference keeps it; the
        // core is given the theme's whole name, by which a project finds it.
        const int32_t i = viewMan->findThemeOfPreference(value);
        // A value that matches no theme falls through to the common saving, which is given the
        // text without a change of skin.
        if (const AM_SkinTheme* theme =
                i >= 0 ? viewMan->getTheme(static_cast<size_t>(i)) : nullptr)
        {
            // The text parameter takes the name cut at a character boundary
            // to fit, and terminated.
            if (AM_View_Interface* face = viewMan->getViewInterface())
                face->setParameterText(face->findParameter("PCore", "GFile"), theme->name.c_str());
            viewMan->selectTheme(i);
            // The theme is selected first and saved after, so a failed save is reported but does
            // not put the old theme back. The return keeps the value from being saved a second
            // time at the end.
            if (!viewMan->setPreferenceUnannounced(section.c_str(), key.c_str(), value, record.id,
                                                   record.kind))
                viewMan->reportPreferenceNotSaved(key.c_str());
            return true;
        }
    }
    // A choice that cannot be saved keeps the old value, and the user is told.
    viewMan->setUserPreference(section.c_str(), key.c_str(), value, record.id, record.kind);
    // Sent after the saving, so a control that reads the preference on this message finds the new
    // value if it was saved.
    if (key == "WireTransparency" || key == "WireWeight")
        sendMessage(AM_ViewKind::kControl, AM_ViewMsg::kWireStyleChanged, 0, nullptr);
    viewMan->redrawAll();
    return true;
}
