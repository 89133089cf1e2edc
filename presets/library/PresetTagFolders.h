// The tag folders of the patch library: one folder per tag of the tag
// definition, listing the presets that carry it; dropping presets onto it
// tags them, adding the tag or replacing the preset's tags of the same
// category. And "[no Tags]", the presets without a category tag, which
// takes the tags off presets dropped onto it.
//
// Thread: user interface.
#pragma once

#include "presets/library/PresetFolder.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace AM_Tags
{
struct Description;
struct Tag;
} // namespace AM_Tags

class PresetTagFolder : public PresetFolderWithCountInName
{
public:
    // Named by the tag's first alternative name when asked to and it has
    // one, else by its name.
    PresetTagFolder(const AM_Tags::Tag& tag, bool useAlternativeName);
    // A folder for a tag that also holds folders (a group standing for it).
    PresetTagFolder(std::string name, int64_t tagID);

    void checkDrop(AM_DragDrop::ReceiverResponse& response, AM_DragDrop::Session& session) override;
    bool performDrop(AM_DragDrop::Session& session) override;
    // "Remove Tag '<name>'".
    std::string getRemoveActionText() override;
    // Takes the tag off the selected presets.
    void performRemoveAction(const std::vector<PresetListItem*>& items) override;
    AM_Graphic* getIcon(AM_PresetLibraryViewMan& viewMan, bool wanted) override;
    // Only the children with content: a group hides its empty tags.
    std::vector<PresetFolder*> getChildren() const override;
    uint32_t countPresets() override;
    PresetListItems listPresets() override;
    void onAttached() override;
    void onTreeRebuilt() override { markCountStale(); }
    void onFolderTreeChanged(int32_t /*unused*/) override { markCountStale(); }
    void onCurrentPresetChanged() override { markCountStale(); }
    void onPresetsChanged() override { markCountStale(); }
    std::optional<int64_t> getTagID() const override { return tagID; }

private:
    int64_t tagID;
};

// "[no Tags]": the presets that carry no tag from 20000 up.
class PresetUntaggedFolder : public PresetFolderWithCountInName
{
public:
    explicit PresetUntaggedFolder(std::string name = "[no Tags]");

    void checkDrop(AM_DragDrop::ReceiverResponse& response, AM_DragDrop::Session& session) override;
    // Removes every tag from 10000 up, with the files rewritten.
    bool performDrop(AM_DragDrop::Session& session) override;
    AM_Graphic* getIcon(AM_PresetLibraryViewMan& viewMan, bool wanted) override;
    uint32_t countPresets() override;
    PresetListItems listPresets() override;
    void onAttached() override;
    void onTreeRebuilt() override { markCountStale(); }
    void onFolderTreeChanged(int32_t /*unused*/) override { markCountStale(); }
    void onCurrentPresetChanged() override { markCountStale(); }
    void onPresetsChanged() override { markCountStale(); }
};

// The tag IDs a replacing drop of the tag clears first: its top-level
// group's range, or for a sub-group the ranges of all sub-groups of the
// same parent (so a preset keeps one category); none for a tag in no group.
std::optional<std::pair<int64_t, int64_t>> tagCategoryRange(const AM_Tags::Description& tags,
                                                            int64_t tagID);
