// The "Author" and "Bank" folders of the patch library: a parent with one
// value folder per distinct author (bank) text of the presets inside the
// current folder, and one for the presets without one. They are where the
// user edits these two fields in bulk: drops onto a value folder give its
// value, drops onto the parent a new one, a value folder dragged onto a
// sibling merges the two values, renaming a value folder renames the value,
// its delete action removes it.
//
// Thread: user interface.
#pragma once

#include "presets/library/PresetFolder.h"

#include <boost/filesystem/path.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What tells the author folders from the bank folders.
struct PresetMetaDataField
{
    int32_t code;
    const char* column;         // the column of the distinct-value query
    const char* condition;      // the value folders' condition, one parameter
    const char* noValueName;    // the folder of the presets without a value
    const char* changeText;     // a value folder's drop text
    const char* removeText;     // the no-value folder's drop text
    const char* parentIcon;     // the graphic of the parent and its value folders
    const char* folderDropText; // a folder dropped onto the parent
    const char* presetDropText; // presets dropped onto the parent
    const char* newItemText;    // the name question after a drop onto the parent
    const char* deleteText;     // a value folder's delete action
};

// The author's texts (field code 1) and the bank's (7).
const PresetMetaDataField& authorMetaDataField();
const PresetMetaDataField& bankMetaDataField();
// The bank's texts for 7, the author's for any other code.
const PresetMetaDataField& metaDataFieldOf(int32_t code);

// The check of a new author or bank name: a name with a slash or a
// backslash is refused with the box "Invalid Characters" and the line that
// such names are not possible; a name of more than 127 bytes, more than the
// engine's author and bank texts hold, with the box "Name Too Long"; any
// other name, the empty one too, passes.
bool passesMetaDataNameCheck(const std::string& name);

class PresetMetaDataParentFolder : public PresetFolder
{
public:
    PresetMetaDataParentFolder(std::string name, const PresetMetaDataField& field);

    void checkDrop(AM_DragDrop::ReceiverResponse& response, AM_DragDrop::Session& session) override;
    // Keeps what was dropped until the user names the new value.
    bool performDrop(AM_DragDrop::Session& session) override;
    AM_Graphic* getIcon(AM_PresetLibraryViewMan& viewMan, bool wanted) override;
    void onAttached() override;
    void onTreeRebuilt() override { rebuildValueFolders(); }
    void onPresetsChanged() override { rebuildValueFolders(); }
    void onReservedChange() override { rebuildValueFolders(); }
    void onCurrentPresetChanged() override;
    void onMetaDataChanged(int32_t field) override;
    bool hasContent() override { return true; }
    std::optional<std::string> getNewItemActionText() const override;
    std::vector<boost::filesystem::path> getValueList() const override { return pendingPaths; }
    // The new-value action: the one path is the name the user typed.
    bool performMenuAction(const std::string& action,
                           const std::vector<boost::filesystem::path>& arguments) override;

    const PresetMetaDataField& field() const { return texts; }
    // Makes the value folders match the values of the presets inside the
    // current folder, in case-insensitive order with the no-value folder
    // last; a folder whose value is still there keeps its object and state.
    // Nothing changes without a usable database or when the query fails.
    void rebuildValueFolders();

protected:
    // After a rebuild for a change of the parent's own field.
    virtual void afterOwnFieldChanged() {}

private:
    std::string distinctValueQuery(const ModulePresetList& list) const;

    const PresetMetaDataField& texts;
    std::vector<boost::filesystem::path> pendingPaths;
};

// "Author": also refreshes the current preset's author text ("PCore"/
// "MetaA") when authors change.
class PresetAuthorParentFolder : public PresetMetaDataParentFolder
{
public:
    explicit PresetAuthorParentFolder(std::string name = "Author");

protected:
    void afterOwnFieldChanged() override;
};

// "Bank".
class PresetBankParentFolder : public PresetMetaDataParentFolder
{
public:
    explicit PresetBankParentFolder(std::string name = "Bank");
};

// One value: lists and counts the presets whose field holds it exactly.
class PresetMetaDataFolder : public PresetFolderWithCountInName
{
public:
    PresetMetaDataFolder(std::string name, std::string condition, std::string value,
                         std::string dropActionText, int32_t field);

    void checkDrop(AM_DragDrop::ReceiverResponse& response, AM_DragDrop::Session& session) override;
    bool performDrop(AM_DragDrop::Session& session) override;
    AM_Graphic* getIcon(AM_PresetLibraryViewMan& viewMan, bool wanted) override;
    bool canRename() override { return !isNoValueFolder(); }
    bool canDelete() override { return !isNoValueFolder(); }
    std::string getDeleteActionText() override;
    uint32_t countPresets() override;
    PresetListItems listPresets() override;
    void onAttached() override;
    void onTreeRebuilt() override { markCountStale(); }
    void onFolderTreeChanged(int32_t /*unused*/) override { markCountStale(); }
    void onCurrentPresetChanged() override { markCountStale(); }
    void onPresetsChanged() override { markCountStale(); }
    // Renames the value in every preset (merging it into an existing one).
    void rename(const std::string& newName) override;
    // The delete action empties the field of the folder's native presets.
    bool performMenuAction(const std::string& action,
                           const std::vector<boost::filesystem::path>& paths) override;

    int32_t getField() const { return field; }
    // The value exactly as the database stores it.
    const std::string& getValue() const { return parameters.front(); }
    bool isNoValueFolder() const;

private:
    // Dropped presets: those that would change (for the no-value folder,
    // the ones whose field is not empty yet).
    uint32_t countDroppedPresets(ModulePresetList& list,
                                 const std::vector<boost::filesystem::path>& paths);

    std::string condition;
    std::vector<std::string> parameters;
    std::string dropActionText;
    int32_t field;
};
