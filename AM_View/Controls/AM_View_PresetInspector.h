// The preset-info panel of the preset browser ("PresetInspector"): the
// current preset of the "Presets" list with its name and path, its bank and
// author, its description and usage, and its tags in the sections
// "Categories", "Features" and "Character". Several marked presets show
// "[Multiple Selection]"; a loaded preset the database does not know shows
// "[Loaded]" as its path. Context menus on the tags and the tag sections
// remove a tag, check or uncheck the tags of a group, and turn the preset's
// tags into a new search.
//
// The texts come from the core module's metadata parameters; the name, the
// path and the native-format test from the database's record. A tag change
// goes to the database first and then, through ports 5 to 7, into the
// metadata parameter of its group. The list layout (headers, line flows,
// scroll bar, drawing, relayout) is the tag panel's, which the tag filter
// shares. The panel builds its
// children at run time; none of them is written to the skin script.
//
// Thread: user interface, everything.
#pragma once

#include "AM_View/Controls/AM_View_TagPanel.h"
#include "presets/AM_PresetMetaData.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class AM_View_Header;
class AM_View_Label;
class ModulePresetList;

namespace AM_Menu
{
class Menu;
}

namespace AM_Presets
{
class Database;
}

namespace AM_Tags
{
struct Description;
struct TagGroup;
} // namespace AM_Tags

class AM_View_PresetInspector : public AM_View_TagPanel
{
public:
    static constexpr const char* kTypeName = "PresetInspector";
    enum Colour : int32_t
    {
        kBackground = 0,
        kFrame,
        kHeaderBackground,
        kHeaderText,
        kHeaderFrame,
        kHeaderLine,
        kTagBackground,
        kTagFrame,
        kTagText,
        kNameBackground,
        kNameText,
        kPathBackground,
        kPathText,
        kAuthorBackground,
        kAuthorText,
        kScrollbarBackground,
        kScrollbarFrame,
        kScrollbarHandle,
        kColourCount
    };
    enum Graphic : int32_t
    {
        kBackgroundGraphic = 0,
        kTriangleOpenGraphic,
        kTriangleClosedGraphic,
        kGraphicCount
    };
    // The ports and the "PCore" parameters they stand for (0 and 2 none).
    enum Port : int32_t
    {
        kAuthorPort = 1,
        kDescriptionPort = 3,
        kUsagePort = 4,
        kCategoriesPort = 5,
        kFeaturesPort = 6,
        kCharacterPort = 7,
        kBankPort = 8,
        kPortCount = 9
    };
    static constexpr const char* kMultipleSelection = "[Multiple Selection]";
    static constexpr const char* kLoaded = "[Loaded]";
    static constexpr const char* kNoAuthor = "[no Author]";
    static constexpr const char* kNoBank = "[no Bank]";
    static constexpr const char* kNativeExtension = ".qxp";

    AM_View_PresetInspector(AM_ViewMan* viewMan, const AM_Rect& rect);
    ~AM_View_PresetInspector() override;
    static AM_ViewControl* create(AM_ViewMan* viewMan, const AM_Rect& rect);
    const char* getTypeName() const override { return kTypeName; }

    // ------------------------------------------------ the control face
    void receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                        void* pointer) override;
    // Any port: the texts are brought up to date on the next tick.
    void setParameterValue(int32_t i, const void* value) override;
    void mouseDoubleClick(const AM_Point& point, uint32_t modifiers) override;
    // Neither the panel nor its children are ever collected.
    void checkTopmost(std::vector<AM_ViewControl*>& list, int32_t maxZLayer) override;
    int32_t getPropertyDescriptors(AM_View_Property* descriptors) override;

    // ------------------------------------- the tag buttons' delegates
    // The buttons keep their own press behaviour: nothing is taken here.
    // A context press on a tag button or a tag section shows the tag menu.
    bool handlePress(AM_ViewControl* control, const AM_Point& point, uint32_t modifiers,
                     bool& result) override;
    // The tick: a pending rebuild, else a pending parameter or text update.
    void enflate() override;
    // A section header was folded or opened.
    void enflateChanged(AM_ViewControl* control) override;

    // ------------------------------------------------------- the work
    void buildContent();
    // Shows the current preset or the selection.
    void refresh();
    // The metadata of the core module's parameters, the tags sorted into
    // the model's groups.
    std::unique_ptr<PresetMetaData> readMetaData(const AM_Tags::Description& model);
    void showMetaData(const PresetMetaData& metaData, const AM_Tags::Description& model);
    void fillTagSection(AM_View_Header* section, const std::vector<int64_t>& tagIDs, int textForm,
                        int64_t groupID);
    void updateTagSectionsVisibility();
    void setTag(int64_t tagID);
    void removeTag(int64_t tagID);
    void updateMetaParameter(int64_t tagID);
    void createSearchFromTags();
    bool showTagMenu(const AM_Point& point, uint32_t modifiers, const std::string& tagText,
                     std::optional<int64_t> tagID, int64_t groupID);

    // ------------------------------------------------ state, for tests
    AM_View_Label* getNameField() const { return nameField; }
    AM_View_Label* getPathField() const { return pathField; }
    AM_View_Label* getAuthorField() const { return authorField; }
    AM_View_Label* getBankField() const { return bankField; }
    AM_View_Header* getDescriptionSection() const { return descriptionSection; }
    AM_View_Header* getUsageSection() const { return usageSection; }
    AM_View_Header* getCategoriesSection() const { return categoriesSection; }
    AM_View_Header* getFeaturesSection() const { return featuresSection; }
    AM_View_Header* getCharacterSection() const { return characterSection; }
    bool isRebuildPending() const { return rebuildPending; }
    bool isUpdatePending() const { return updatePending; }
    int64_t getPendingTagID() const { return pendingTagID; }
    bool isNativePreset() const { return nativePreset; }

private:
    ModulePresetList* library() const;
    const AM_Tags::Description* tagModel() const;
    // The sections are containers of their own: they re-place their
    // children after the stack.
    void relocateContent() override;
    // The content's part (AM_View_PresetInspectorContent.cpp).
    AM_View_Label* makeField(const char* name, const char* text, int32_t background,
                             int32_t textColour);
    AM_View_Header* makeHeader(const std::string& title);
    AM_View_Header* makeTextSection(const char* name);
    AM_View_Header* makeTagSection(const AM_Tags::TagGroup& group);
    void makeSpacer();
    AM_StateButton::Control* makeTagButton(int64_t tagID, int64_t groupID, const std::string& text);
    // Hands the mouse and the skin editor's selection back before the
    // subtree goes.
    void releaseSubtree(AM_ViewControl* subtree);
    void showFrom(AM_ViewControl* first, bool show);
    void setSectionText(AM_View_Header* section, const std::string& text);
    // The tags' part (AM_View_PresetInspectorTags.cpp).
    void addGroupTagItems(AM_Menu::Menu& menu, const AM_Tags::TagGroup& group,
                          bool alternativeNames, const PresetMetaData* metaData, bool enabled);
    // The current preset's ID when the database may be written: ready, and
    // the preset a native one.
    std::optional<int64_t> writablePreset(ModulePresetList& list) const;
    void finishTagChange(int64_t tagID);

    float contentFontSize = 10.0f;
    AM_View_Label* nameField = nullptr;
    AM_View_Label* pathField = nullptr;
    AM_View_Label* authorField = nullptr;
    AM_View_Label* bankField = nullptr;
    AM_View_Header* descriptionSection = nullptr;
    AM_View_Header* usageSection = nullptr;
    AM_View_Header* categoriesSection = nullptr;
    AM_View_Header* featuresSection = nullptr;
    AM_View_Header* characterSection = nullptr;
    bool rebuildPending = false;
    bool refreshSuspended = false;
    bool updatePending = false;
    int64_t pendingTagID = -1;
    bool shown = false;
    bool nativePreset = true;
    // The text mode ("Text Antialiasing") the sections' texts were wrapped
    // in; none before the first. A tick in the other mode shows the preset
    // afresh, as outlines and bitmaps measure differently.
    std::optional<bool> wrappedAntialiased;
};
