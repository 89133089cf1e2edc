// One row of the preset list a browser shows for the selected folder: a
// preset file with the text to show and sort it by. Its full path is the
// preset's identity throughout the library (marks, look-ups, file work).
//
// Thread: user interface.
#pragma once

#include "presetdb/AM_PresetRecords.h"

#include <boost/filesystem/path.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class PresetFolder;

class PresetListItem
{
public:
    // An item of a file listing: the running number as ID, the file's stem,
    // extension and folder, the tree path of the folder listing it, no mark.
    PresetListItem(int64_t presetID, const boost::filesystem::path& file,
                   const std::string& treeFolderPath, PresetFolder* owner);
    // Takes over a database record.
    PresetListItem(std::unique_ptr<AM_Presets::PresetEntry> entry, PresetFolder* owner);
    virtual ~PresetListItem() = default;
    // Items move, never copy: the source keeps no entry.
    PresetListItem(PresetListItem&& other) noexcept;
    PresetListItem& operator=(PresetListItem&& other) noexcept;
    PresetListItem(const PresetListItem&) = delete;
    PresetListItem& operator=(const PresetListItem&) = delete;
    void swap(PresetListItem& other) noexcept;

    // The entry's folder joined with name + extension.
    boost::filesystem::path getFullPath() const;

    const AM_Presets::PresetEntry& entry() const { return *presetEntry; }
    AM_Presets::PresetEntry& entry() { return *presetEntry; }
    bool hasEntry() const { return presetEntry != nullptr; }
    // Empty when the name is shown as it is.
    const std::string& getDisplayName() const { return displayName; }
    // The display name when there is one, else the name.
    const std::string& sortKey() const;
    PresetFolder* getOwnerFolder() const { return ownerFolder; }

private:
    void makeDisplayName();

    std::unique_ptr<AM_Presets::PresetEntry> presetEntry;
    std::string displayName;
    PresetFolder* ownerFolder = nullptr;
};

using PresetListItems = std::vector<PresetListItem>;

// Each record, in order, as an item of the folder.
PresetListItems makeListItems(AM_Presets::PresetEntryList entries, PresetFolder* owner);
// Ascending natural order of the sort keys; items that compare equal may
// end in any order.
void sortListItems(PresetListItems& items);
