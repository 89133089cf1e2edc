// The tag filter of the preset browser ("TagFilter"): the tag groups of the
// preset database's tag model as collapsible sections of small tag buttons
// ("Categories", grouped or ungrouped, "Features", "Character",
// "Favourites", always in that order). It keeps the user's choice as two
// ascending lists (selected tags and selected tag groups) and hands both to
// its delegate after every user change. It builds its children from the
// model at run time; none of them is written to the skin script.
//
// Thread: user interface, everything.
#pragma once

#include "AM_View/Controls/AM_View_TagPanel.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace AM_Tags
{
struct Description;
struct TagGroup;
} // namespace AM_Tags

// Hears every user change of the filter's two lists.
class AM_TagFilterDelegate
{
public:
    virtual ~AM_TagFilterDelegate() = default;
    virtual void tagFilterChanged(const std::vector<int64_t>& selectedTags,
                                  const std::vector<int64_t>& selectedGroups) = 0;
};

class AM_View_TagFilter : public AM_View_TagPanel
{
public:
    static constexpr const char* kTypeName = "TagFilter";
    // What a button of the filter stands for (user data "Type").
    enum class ItemType : int32_t
    {
        Tag = 0,
        Category = 1,
        SubCategoryTag = 2,
        SelectedCategoryTag = 3,
        RemoveTag = 4,
    };
    enum Colour : int32_t
    {
        kBackground = 0,
        kFrame,
        kHeaderBackground,
        kHeaderText,
        kHeaderFrame,
        kHeaderLine,
        kTagSeparatorLine,
        kTagBackgroundOff,
        kTagFrameOff,
        kTagTextOff,
        kTagBackgroundOn,
        kTagFrameOn,
        kTagTextOn,
        kTagBackgroundDelete,
        kTagFrameDelete,
        kTagTextDelete,
        kScrollbarBackground,
        kScrollbarFrame,
        kScrollbarHandle,
        kTagBackgroundOffAlt,
        kCategoryBackgroundOffVS,
        kCategoryFrameVS,
        kCategoryTextOn,
        kCategoryBackgroundOnVS,
        kColourCount
    };
    enum Graphic : int32_t
    {
        kBackgroundGraphic = 0,
        kTagBackgroundOffGraphic,
        kTagBackgroundOnGraphic,
        kTagDeleteGraphic,
        kTriangleOpenGraphic,
        kTriangleClosedGraphic,
        kGraphicCount
    };
    // The highest state of a category button.
    static constexpr int32_t kLastCategoryState = 4;

    AM_View_TagFilter(AM_ViewMan* viewMan, const AM_Rect& rect);
    ~AM_View_TagFilter() override;
    static AM_ViewControl* create(AM_ViewMan* viewMan, const AM_Rect& rect);
    const char* getTypeName() const override { return kTypeName; }

    // ------------------------------------------------ the control face
    void receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                        void* pointer) override;
    using AM_View_TagPanel::mouseDown;
    // The wheel moves the content and lays it out anew.
    void mouseWheel(int32_t delta, uint32_t modifiers) override;

    // ----------------------------------------- the buttons' delegates
    // A press on a tag, category or remove button changes the selection.
    // There is no menu of its own: a secondary click acts like a primary one.
    bool mouseDown(AM_StateButton::Control* control, const AM_Point& point,
                   uint32_t modifiers) override;
    // The refresh cycle, on every editor tick.
    void enflate() override;
    // A section header was folded or opened.
    void enflateChanged(AM_ViewControl* control) override;

    // ------------------------------------------------------ the owner
    // Item states from the two lists, which it sorts and rids of repeats
    // first (the owner may set them in any order).
    void applySelection();
    // Builds the sections from the tag model (the "Presets" list's, unless
    // a model was given).
    void build();
    // The model used instead of the "Presets" list's (null: the list's).
    void setTagModel(const AM_Tags::Description* model) { ownModel = model; }
    const AM_Tags::Description* tagModel() const;

    std::vector<int64_t> selectedTags;
    std::vector<int64_t> selectedGroups;
    std::optional<int64_t> currentCategory;
    AM_TagFilterDelegate* delegate = nullptr;

    // ------------------------------------------------ state, for tests
    AM_Layout::LineFlow* getCategoriesFlow() const { return categoriesFlow; }
    AM_Layout::LineFlow* getSubCategoriesFlow() const { return subCategoriesFlow; }
    AM_Layout::LineFlow* getSelectedCategoryTagsFlow() const { return selectedCategoryTagsFlow; }
    AM_Layout::LineFlow* getFlatCategoriesFlow() const { return flatCategoriesFlow; }
    AM_Layout::LineFlow* getFeaturesFlow() const { return featuresFlow; }
    AM_Layout::LineFlow* getCharacterFlow() const { return characterFlow; }
    AM_Layout::LineFlow* getFavouritesFlow() const { return favouritesFlow; }
    bool isBuildPending() const { return buildPending; }

private:
    // Building (AM_View_TagFilterBuild.cpp).
    AM_ViewControl* makeHeader(const std::string& title);
    AM_Layout::LineFlow* makeFlow(uint32_t mode, const std::string& baseName);
    AM_Layout::Spacer* makeSeparator();
    AM_StateButton::Control* makeButton(ItemType type, int64_t tagID, const std::string& text);
    void configureButton(AM_StateButton::Control& button, bool fiveStates);
    AM_StateButton::Control* makeRemoveButton(int64_t tagID);
    void buildPlainSection(const AM_Tags::TagGroup& group, int textForm,
                           AM_Layout::LineFlow*& flow);
    void buildGroupedCategories(const AM_Tags::TagGroup& categories);
    void buildFlatCategories(const AM_Tags::TagGroup& categories);
    // The selection logic (AM_View_TagFilter.cpp).
    void toggleTag(AM_StateButton::Control& button);
    void categoryClick(AM_StateButton::Control& button, uint32_t modifiers);
    void toggleCategoryTag(AM_StateButton::Control& button);
    void removeCategoryTag(AM_StateButton::Control& button);
    void fallBackToCategory(int64_t removedTag);
    void updateCategoryStates();
    void rebuildSubCategories();
    void updateSubCategoryStates();
    void rebuildSelectedCategoryTags();
    void updateCategoryFlowVisibility();
    void tellDelegate();
    bool anySelectedTagIn(const AM_Tags::TagGroup& group) const;
    AM_StateButton::Control* findButtonByTag(AM_Layout::LineFlow* flow, int64_t tagID) const;
    static void setFlowStates(AM_Layout::LineFlow* flow, const std::vector<int64_t>& tags);
    static void clearItems(AM_Layout::LineFlow* flow);
    static void show(AM_ViewControl* control, bool on);

    AM_Layout::LineFlow* categoriesFlow = nullptr;
    AM_Layout::LineFlow* subCategoriesFlow = nullptr;
    AM_Layout::LineFlow* selectedCategoryTagsFlow = nullptr;
    AM_Layout::LineFlow* flatCategoriesFlow = nullptr;
    AM_Layout::LineFlow* featuresFlow = nullptr;
    AM_Layout::LineFlow* characterFlow = nullptr;
    AM_Layout::LineFlow* favouritesFlow = nullptr;
    AM_Layout::Spacer* separatorA = nullptr;
    AM_Layout::Spacer* separatorB = nullptr;
    bool refreshPending = true;
    bool buildPending = true;
    bool subCategoriesPending = true;
    const AM_Tags::Description* ownModel = nullptr;
    // The load of the library's tag model the sections were last built
    // from (none: the library had no database then), once built: the
    // library opens after the editor when another host holds its database,
    // and reads its model again when another host wrote the tags database.
    std::optional<uint64_t> libraryModelLoad() const;
    bool built = false;
    std::optional<uint64_t> builtFromLoad;
};
