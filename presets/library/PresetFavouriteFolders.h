// The favourite folders of the patch library: "Favourites" with one folder
// per favourite mark, and the "Junk" folder of mark 0. A favourite folder
// lists and counts the presets with its mark, marks what is dropped onto
// it, removes its mark from all its presets on its delete action, and both
// kinds trade their marks as favourites files (".vexo-fav"): offered as
// promises, imported when dropped, after a question.
//
// Marks: 0 "Junk", 1 to 98 "Favourite n", -1 none. The mark n is the tag
// number n of the tag model's first group.
//
// Thread: user interface.
#pragma once

#include "presets/library/PresetFolder.h"

#include <boost/filesystem/path.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class PresetFavouriteFolder : public PresetFolderWithCountInName
{
public:
    explicit PresetFavouriteFolder(int32_t mark);

    void checkDrop(AM_DragDrop::ReceiverResponse& response, AM_DragDrop::Session& session) override;
    bool performDrop(AM_DragDrop::Session& session) override;
    // Kind 0 the folder itself, 1 its favourites file, 2 a zip archive.
    void addClipboardItems(std::vector<AM_Clipboard::Item>& items, AM_Clipboard::Promiser* promiser,
                           uint32_t kind) override;
    // A folder item copies the presets; a favourites item writes the file
    // of this mark while the database is ready.
    bool writePromisedItem(AM_Clipboard::Item& item,
                           const boost::filesystem::path& targetPath) override;
    // 5 for a drag as a file, 52 as a folder.
    uint32_t getDragEffects(uint32_t kind) override;
    AM_Graphic* getIcon(AM_PresetLibraryViewMan& viewMan, bool wanted) override;
    bool canDelete() override { return true; }
    // "Remove All {} Marks" with the mark's name; kept for the action.
    std::string getDeleteActionText() override;
    // Junk presets count here whatever ShowJunk says.
    uint32_t countPresets() override;
    PresetListItems listPresets() override;
    void onAttached() override;
    void onTreeRebuilt() override { markCountStale(); }
    void onFolderTreeChanged(int32_t /*unused*/) override { markCountStale(); }
    void onCurrentPresetChanged() override { markCountStale(); }
    void onPresetsChanged() override { markCountStale(); }
    // The delete action takes the mark from every preset of the folder.
    bool performMenuAction(const std::string& action,
                           const std::vector<boost::filesystem::path>& paths) override;
    std::optional<int64_t> getTagID() const override { return mark; }

    int32_t getMark() const { return mark; }

private:
    std::string deleteActionText;
    int32_t mark;
};

// "Favourites": takes favourites files only; a file with several marks is
// imported under their own numbers.
class PresetFavouriteParentFolder : public PresetFolder
{
public:
    PresetFavouriteParentFolder();

    void checkDrop(AM_DragDrop::ReceiverResponse& response, AM_DragDrop::Session& session) override;
    // Always false: the view has nothing to select afterwards.
    bool performDrop(AM_DragDrop::Session& session) override;
    // Kind 1 the favourites file of all marks, 2 a zip archive; never the
    // folder itself.
    void addClipboardItems(std::vector<AM_Clipboard::Item>& items, AM_Clipboard::Promiser* promiser,
                           uint32_t kind) override;
    bool writePromisedItem(AM_Clipboard::Item& item,
                           const boost::filesystem::path& targetPath) override;
    uint32_t getDragEffects(uint32_t /*kind*/) override;
    AM_Graphic* getIcon(AM_PresetLibraryViewMan& viewMan, bool wanted) override;
    bool isShown(bool flag) const override { return flag; }
};

// The skin graphic of a mark: "JunkIcon", "FavIcon-n" for 1 to 98,
// "FavIcon-None" for -1; none for any other number.
AM_Graphic* favouriteMarkIcon(int32_t mark, AM_PresetLibraryViewMan& viewMan);

// The favourites file an item stands for: the last path of a real item, the
// delivered file of a promise ("PromisedPath"), or the file the promiser
// writes now into a new folder of this process's promises folder (kept
// under "PromisedPath" for the drop that follows the check). None, with the
// log line "ERROR: Can't create temp file {} - {}", when it cannot be made.
std::optional<boost::filesystem::path> favouritesFilePathOfItem(AM_Clipboard::Item& item);
// The drop answer for a favourites file: with a target mark only a file of
// exactly one mark, without one any file but one of junk marks alone. An
// unreadable file leaves the answer as it is.
void favouritesDropCheck(AM_DragDrop::Session& session, AM_Clipboard::Item& item,
                         AM_DragDrop::ReceiverResponse& response,
                         std::optional<int32_t> targetMark);
// Imports a dropped favourites file after asking what to do with the old
// favourites (ask 0: the target holds none, the file is merged without a
// question). The file a promise was delivered into for this drop goes
// afterwards.
void importDroppedFavourites(AM_Clipboard::Item& item, std::optional<int32_t> targetMark,
                             ModulePresetList& list, uint32_t ask);
