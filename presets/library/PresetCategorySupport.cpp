// The shared pieces of the category folders.
#include "presets/library/PresetCategorySupport.h"

#include "AM_Files/AM_TextHelpers.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "presetdb/AM_PresetDatabaseImpl.h"
#include "presets/library/ModulePresetList.h"

// Gives the category folders guarded access to their owner list and runs their database queries. A
// folder first asks for its list, which is null when there is no owner or the database is not in
// the needed state, and then passes that list to the count or list helper. Those helpers use the
// database without checking it again, and turn a thrown standard exception into a log line and an
// empty result.
ModulePresetList* usableListOf(const PresetFolder& folder)
{
    ModulePresetList* list = folder.getOwnerList();
    return list && list->hasUsableDatabase() ? list : nullptr;
}

ModulePresetList* readyListOf(const PresetFolder& folder)
{
    ModulePresetList* list = folder.getOwnerList();
    return list && list->hasReadyDatabase() ? list : nullptr;
}

std::optional<std::string> currentFolderRestriction(const ModulePresetList& list)
{
    const std::string& path = list.currentFolderPath;
    // A path such as "/Bass" goes on to the next test, while "" and "/" mean the whole library and
    // so no restriction. When the list has no current folder object, the path alone decides.
    if (path.empty() || path == "/")
        return std::nullopt;
    // A category folder lists by its tag, not by a place: no preset lies
    // at its tree path.
    if (const PresetFolder* current = list.getCurrentFolder(); current && !current->holdsFiles())
        return std::nullopt;
    return path;
}

uint32_t countPresetsWith(ModulePresetList& list, const std::string& sql,
                          const std::vector<std::string>& params, const char* errorFormat)
{
    try
    {
        const int32_t count = params.empty()
                                  ? list.getDatabase()->queryCount(sql)
                                  : list.getDatabase()->queryCountWithParams(sql, params);
        // A negative count becomes 0 here, as the cast would otherwise turn -1 into 4294967295.
        return count > 0 ? static_cast<uint32_t>(count) : 0;
    }
    catch (const std::exception& e)
    {
        AM_STD::log(errorFormat, e.what());
    }
    return 0;
}

PresetListItems listPresetsWith(ModulePresetList& list, const std::string& sql,
                                const std::vector<std::string>& params, PresetFolder* owner,
                                const char* errorFormat)
{
    try
    {
        AM_Presets::PresetEntryList entries = list.getDatabase()->impl().queryPresetsWithParams(
            sql, params,
            [](const std::u16string& a, const std::u16string& b)
            { return compareNaturalWide(a, b); });
        return makeListItems(std::move(entries), owner);
    }
    catch (const std::exception& e)
    {
        AM_STD::log(errorFormat, e.what());
    }
    return {};
}

void tellEveryList(AM_Presets::Database& db,
                   const std::function<void(AM_Presets::DatabaseUpdatesDelegate&)>& tell)
{
    // The copy is a temporary that lives until the loop ends. A listener that registers during the
    // round is not in it and hears only of later calls.
    for (AM_Presets::DatabaseUpdatesDelegate* listener : std::vector(db.impl().delegates()))
        tell(*listener);
}

AM_Graphic* iconNamed(AM_PresetLibraryViewMan& viewMan, bool wanted, const char* name)
{
    return wanted ? viewMan.findGraphic(name) : nullptr;
}

uint32_t chooseLabelledEffect(AM_DragDrop::ReceiverResponse& response,
                              AM_DragDrop::Session& session, uint32_t mask)
{
    return AM_DragDrop::Session::chooseDropEffect(response, session, mask, true);
}

uint32_t checkedDropEffect(const AM_DragDrop::Session& session)
{
    return session.getCore().response.effect;
}
