// The folders of the patch library that the preset database computes
// entirely: "Duplicate Names", the presets whose name occurs more than once,
// and the two search folders, "Search History" and "Saved Searches", with
// one folder per search of their list. A history search can be saved, a
// saved one renamed or deleted, the history cleared.
//
// Thread: user interface.
#pragma once

#include "presets/library/PresetFolder.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class PresetDoubleNameFolder : public PresetFolderWithCountInName
{
public:
    explicit PresetDoubleNameFolder(std::string name = "Duplicate Names");

    AM_Graphic* getIcon(AM_PresetLibraryViewMan& viewMan, bool wanted) override;
    // Every preset of the library whose name occurs more than once inside
    // the current folder.
    uint32_t countPresets() override;
    // The presets inside the current folder whose name occurs more than once
    // anywhere in the library; inside a folder the two may differ.
    PresetListItems listPresets() override;
    void onAttached() override;
    void onTreeRebuilt() override { markCountStale(); }
    void onCurrentPresetChanged() override { markCountStale(); }
    void onPresetsChanged() override { markCountStale(); }
    void onReservedChange() override { markCountStale(); }
    // Only a change of preset names (field 4) counts again.
    void onMetaDataChanged(int32_t field) override;
};

class PresetSearchFolder : public PresetFolder
{
public:
    static constexpr uint32_t kSavedSearches = 0;
    static constexpr uint32_t kSearchHistory = 1;

    // Named by the list's title.
    PresetSearchFolder(std::shared_ptr<AM_Presets::SearchList> list, uint32_t kind);

    AM_Graphic* getIcon(AM_PresetLibraryViewMan& viewMan, bool wanted) override;
    // The number of searches, not of presets.
    uint32_t countPresets() override;
    void onTreeRebuilt() override { rebuildSearchFolders(); }
    void onSearchesChanged() override { rebuildSearchFolders(); }
    bool hasContent() override;
    // The list's commands: "Clear" for the history.
    const std::vector<std::string>& getMenuEntries() override;
    bool performMenuAction(const std::string& action,
                           const std::vector<boost::filesystem::path>& paths) override;
    AM_Presets::SearchList* getSearchList() const override { return searchList.get(); }

    uint32_t getKind() const { return kind; }
    // One new folder per search of the list, in list order; nothing of the
    // old folders survives.
    void rebuildSearchFolders();

private:
    std::shared_ptr<AM_Presets::SearchList> searchList;
    uint32_t kind;
};

// One search, named by its ID in decimal, titled by its name or, without
// one, by the search written as search-field text.
class PresetSearchItemFolder : public PresetFolderWithCountInName
{
public:
    PresetSearchItemFolder(std::shared_ptr<AM_Presets::SearchItem> item, std::string label);

    AM_Graphic* getIcon(AM_PresetLibraryViewMan& viewMan, bool wanted) override;
    // Saved searches only.
    bool canRename() override;
    // The presets the search finds inside the current folder (and with the
    // current folder's tag or mark).
    uint32_t countPresets() override;
    PresetListItems listPresets() override;
    void onAttached() override;
    void onTreeRebuilt() override { refreshLabel(); }
    void onFolderTreeChanged(int32_t /*unused*/) override { refreshLabel(); }
    void onMetaDataChanged(int32_t /*field*/) override { refreshLabel(); }
    void onCurrentPresetChanged() override { refreshLabel(); }
    void onPresetsChanged() override { refreshLabel(); }
    void onRecountAll() override { refreshLabel(); }
    bool hasContent() override { return true; }
    void rename(const std::string& newName) override;
    // "Save Search" for a history search, "Delete" for a saved one.
    const std::vector<std::string>& getMenuEntries() override;
    bool performMenuAction(const std::string& action,
                           const std::vector<boost::filesystem::path>& paths) override;
    // The label, or "all presets" without one.
    const std::string& getTitleRef() const override;
    const std::string& getFileNameRef() const override { return getTitleRef(); }
    std::shared_ptr<AM_Presets::SearchItem> getSearchItem() const override { return item; }

private:
    PresetSearchFolder* searchFolder() const;
    // The search's count or list query; none, logged with the format, when
    // it cannot be built.
    std::optional<std::string> searchQuery(ModulePresetList& list, bool count,
                                           const char* errorFormat) const;
    void refreshLabel();
    void saveSearch(ModulePresetList& list);
    void deleteSearch(ModulePresetList& list);

    std::string label;
    std::shared_ptr<AM_Presets::SearchItem> item;
};
