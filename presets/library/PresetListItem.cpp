// Preset list items: their display names by extension, full paths and order.
#include "presets/library/PresetListItem.h"

#include "AM_Files/AM_TextHelpers.h"
#include "presets/library/PresetFolder.h"

#include <algorithm>
#include <utility>

namespace
{

// Pairs an extension, dot included, with the text shown after a preset's name. The rows are
// searched in order and the first exact match wins.
struct Suffix
{
    const char* extension;
    const char* suffix;
};

// Compared exactly, with case.
constexpr Suffix kSuffixes[] = {
    {".aupreset", " (AU)"}, {".vstpreset", " (VST3)"}, {".fxp", " (VST)"},
    {".nksf", " (NKS)"},    {".nksfx", " (NKSFX)"},    {".tfx", " (TFX)"},
};

} // namespace

PresetListItem::PresetListItem(int64_t presetID, const boost::filesystem::path& file,
                               const std::string& treeFolderPath, PresetFolder* owner)
    : presetEntry(std::make_unique<AM_Presets::PresetEntry>()), ownerFolder(owner)
{
    presetEntry->presetID = presetID;
    presetEntry->name = fileStemOf(file);
    presetEntry->extension = fileExtensionOf(file);
    presetEntry->folderPath = file.parent_path();
    presetEntry->dbFolderPath = treeFolderPath;
    presetEntry->mark = -1;
    // Reads the entry's name and extension, so it must come after both are set.
    makeDisplayName();
}

PresetListItem::PresetListItem(std::unique_ptr<AM_Presets::PresetEntry> entry, PresetFolder* owner)
    : presetEntry(std::move(entry)), ownerFolder(owner)
{
    // A null entry is accepted and leaves the item without text; getFullPath and sortKey would
    // then dereference null, so hasEntry has to be asked first.
    if (presetEntry)
        makeDisplayName();
}

// The owner pointer is copied, so the source still names its folder but holds no entry afterwards.
PresetListItem::PresetListItem(PresetListItem&& other) noexcept
    : presetEntry(std::move(other.presetEntry)), displayName(std::move(other.displayName)),
      ownerFolder(other.ownerFolder)
{
}

PresetListItem& PresetListItem::operator=(PresetListItem&& other) noexcept
{
    // Moving a string onto itself leaves its value unspecified, so self-assignment is skipped.
    if (this != &other)
    {
        presetEntry = std::move(other.presetEntry);
        displayName = std::move(other.displayName);
        ownerFolder = other.ownerFolder;
    }
    return *this;
}

void PresetListItem::swap(PresetListItem& other) noexcept
{
    std::swap(presetEntry, other.presetEntry);
    std::swap(displayName, other.displayName);
    std::swap(ownerFolder, other.ownerFolder);
}

boost::filesystem::path PresetListItem::getFullPath() const
{
    // Name and extension are joined as text before the slash operator adds a separator: "Lead" and
    // ".qxp" in /Presets give /Presets/Lead.qxp.
    return presetEntry->folderPath / (presetEntry->name + presetEntry->extension);
}

const std::string& PresetListItem::sortKey() const
{
    return displayName.empty() ? presetEntry->name : displayName;
}

void PresetListItem::makeDisplayName()
{
    const std::string& extension = presetEntry->extension;
    // Cleared first because the early return below relies on it: an empty display name tells
    // getDisplayName and sortKey that the plain name is shown.
    displayName.clear();
    if (extension == ".qxp" || extension == ".tun")
        return;
    for (const Suffix& row : kSuffixes)
    {
        if (extension == row.extension)
        {
            displayName = presetEntry->name + row.suffix;
            return;
        }
    }
    // Other extensions stay visible: "Lead" with ".FXP" misses the lower-case row and becomes
    // "Lead.FXP".
    displayName = presetEntry->name + extension;
}

PresetListItems makeListItems(AM_Presets::PresetEntryList entries, PresetFolder* owner)
{
    PresetListItems items;
    items.reserve(entries.size());
    for (auto& entry : entries)
        items.emplace_back(std::move(entry), owner);
    return items;
}

// Sorting moves the items themselves, so a reference or index taken before may mean another preset
// afterwards.
void sortListItems(PresetListItems& items)
{
    std::sort(items.begin(), items.end(),
              [](const PresetListItem& a, const PresetListItem& b)
              { return compareNatural(a.sortKey(), b.sortKey()) < 0; });
}
