// The preset tagger ("PresetTagger"): the tags of one tag group as a grid
// of cells, a cell drawn selected when the current preset carries its tag.
// A click toggles the tag on the current preset: the database, the preset
// file's metadata block, the core module's metadata parameter and the
// database's listeners follow. Port 0 ("meta text") is connected to one of
// the metadata texts "MetaCat", "MetaF" or "MetaCha", which chooses the
// group; its value is the current preset's tags of that group.
//
// Thread: user interface, everything.
#pragma once

#include "AM_View/AM_FontControl.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class ModulePresetList;

namespace AM_Tags
{
struct Description;
struct TagGroup;
} // namespace AM_Tags

class AM_View_PresetTagger : public AM_FontControl
{
public:
    static constexpr const char* kTypeName = "PresetTagger";
    enum Colour : int32_t
    {
        kBackground = 0,
        kBorder,
        kText,
        kBackSelect,
        kTextSelect,
        kColourCount
    };

    AM_View_PresetTagger(AM_ViewMan* viewMan, const AM_Rect& rect);
    ~AM_View_PresetTagger() override;
    static AM_ViewControl* create(AM_ViewMan* viewMan, const AM_Rect& rect);
    const char* getTypeName() const override { return kTypeName; }

    // Chooses the group by name (an empty name: none) and its cell model.
    virtual void setTagGroup(const std::string& name);
    void connectParameterPort(int32_t i, ParamInfo* parameter) override;
    void setParameterValue(int32_t i, const void* value) override;
    bool mouseDown(const AM_Point& point, uint32_t modifiers) override;
    void draw(AM_Context* context) override;
    void showForLayer(bool show, uint32_t layerBits, bool siblings) override;
    int32_t getPropertyDescriptors(AM_View_Property* descriptors) override;

    // The cell of a column and an index, on a grid of 1/20 pixel.
    AM_Rect cellRect(int32_t column, int32_t index) const;
    // The number of first-column cells.
    int32_t cellCount() const;
    // The tag a first-column cell stands for.
    int64_t cellTag(int32_t index) const;
    std::string cellText(int32_t index) const;

    const AM_Tags::TagGroup* getTagGroup() const { return group(); }
    const std::vector<int64_t>& getPresetTags() const { return presetTags; }
    const std::vector<int64_t>& getFlatTags() const { return flatTags; }
    bool isTwoLevel() const { return twoLevel; }
    int32_t getRows() const { return rows; }
    int32_t getOpenIndex() const { return openIndex; }

private:
    ModulePresetList* library() const;
    const AM_Tags::Description* tagModel() const;
    // The group being edited, looked up in the model in use: the database
    // replaces its tag model when it reads it again (another host wrote the
    // tags database), so no pointer into a model is kept.
    const AM_Tags::TagGroup* group() const;
    // Chooses the group and its cell model again when the database has
    // loaded another tag model since they were chosen.
    void followTagModel();
    std::vector<const AM_Tags::TagGroup*> subGroups() const;
    bool subGroupHolds(int32_t index, int64_t tag, bool withGeneral) const;
    bool carriesTag(int64_t tag) const;
    // presetTags becomes the current preset's tags of the group as the
    // database holds them; false (presetTags kept) without a current preset
    // in a usable database.
    bool readStoredTags();
    void add(int64_t tag);
    void remove(int64_t tag);
    // The database side of a change, on the current preset: only with a
    // ready database and a native preset. False when the change was
    // refused, the cells showing the tag as the preset keeps it. A change
    // the preset's file does not take is taken back, in the database and in
    // the cells, and a box says so once a press. A removal the library
    // cannot store (another program writing to it) is told once a press:
    // as a tag not set when the removal was to make room for another tag
    // (forAnotherTag), else as a tag not removed.
    bool writeAdd(int64_t tag);
    bool writeRemove(int64_t tag, bool forAnotherTag = false);
    // The file's side; false when the file could not take the change.
    bool afterWrite(int64_t tag, const std::vector<int64_t>& tagsBefore);
    void pressFirstColumn(int32_t index);
    void pressSecondColumn(int32_t index);
    void drawCell(AM_Context* context, const AM_Rect& cell, const std::string& text, bool selected);

    float arrowWidth = 20.0f;
    std::vector<int64_t> presetTags;
    std::vector<int64_t> flatTags;
    // The name asked for, the ID of the group found (none: no group), and
    // the load of the tag model they were chosen from.
    std::string groupName;
    std::optional<int64_t> groupID;
    uint64_t modelLoad = 0;
    bool twoLevel = false;
    int32_t rows = 10;
    int32_t openIndex = -1;
    // Whether this press told already that a file did not take a change,
    // and that the library refused one.
    bool notSavedTold = false;
    bool refusalTold = false;
};
