// The tag filter's item tree: the content stack, the section headers, the
// flows and separators, and the tag, category and remove buttons made from
// the tag model.
#include "AM_View/Controls/AM_View_Header.h"
#include "AM_View/Controls/AM_View_TagFilter.h"
#include "presets/AM_TagModel.h"

#include <string>

namespace
{

// The kind is stored as the enum's int32_t number, for example RemoveTag as 4, so renumbering
// ItemType changes what the buttons carry.
void setUserType(AM_StateButton::Control& button, AM_View_TagFilter::ItemType type)
{
    button.setValue("Type", static_cast<int32_t>(type));
}

} // namespace

AM_ViewControl* AM_View_TagFilter::makeHeader(const std::string& title)
{
    return makeSectionHeader(title);
}

// Only group mode 1 reaches the flow as 1. Every other value becomes flow mode 0, so a group with
// mode 2 is laid out like one with mode 0.
AM_Layout::LineFlow* AM_View_TagFilter::makeFlow(uint32_t mode, const std::string& baseName)
{
    AM_Layout::LineFlow* flow = makeTagFlow(baseName);
    flow->setFlowMode(mode == 1 ? 1u : 0u);
    return flow;
}

AM_Layout::Spacer* AM_View_TagFilter::makeSeparator()
{
    auto* spacer = new AM_Layout::Spacer(getViewMan(), {0, 0, 0, layoutLineHeight});
    spacer->setColour(getColour(kTagSeparatorLine), 1);
    spacer->setLineSize(tagSeparatorLineSize);
    spacer->setLineAlign(static_cast<uint32_t>(separatorLineAlign));
    spacer->setResizeTypeH(1);
    return spacer;
}

// Makes a two-state button. It starts with an empty rectangle because configureButton sizes it,
// and "TagID" and text must be set before that call, since both the icon and the width are worked
// out from them.
AM_StateButton::Control* AM_View_TagFilter::makeButton(ItemType type, int64_t tagID,
                                                       const std::string& text)
{
    auto* button = new AM_StateButton::Control(getViewMan(), {0, 0, 0, 0});
    button->setStateFlags(0);
    setUserType(*button, type);
    button->setValue("TagID", tagID);
    button->text = text;
    configureButton(*button, false);
    return button;
}

// Sets the states, colours, icon and size of a button. Call it last, when the user data and text
// are in place: a later change of text does not change the width.
void AM_View_TagFilter::configureButton(AM_StateButton::Control& button, bool fiveStates)
{
    button.setStateFlags(0);
    // The state count also bounds the colour loop below, which indexes looks without a check, so
    // it must not exceed the table's five rows.
    button.resizeItems(fiveStates ? 5 : 2);
    button.clampStateIndex();
    struct Look
    {
        int32_t background, frame, text;
    };
    // The row number is the button state. Two-state buttons use rows 0 and 1 only; five-state ones
    // use all rows, up to kLastCategoryState. Row 1 differs between them: a two-state button
    // changes its frame when on, a five-state one keeps the off frame.
    const Look looks[] = {{kTagBackgroundOff, kTagFrameOff, kTagTextOff},
                          {kTagBackgroundOn, fiveStates ? kTagFrameOff : kTagFrameOn, kTagTextOn},
                          {kTagBackgroundOff, kTagFrameOff, kTagTextOn},
                          {kTagBackgroundOn, kCategoryFrameVS, kTagTextOn},
                          {kCategoryBackgroundOffVS, kCategoryFrameVS, kTagTextOn}};
    for (size_t k = 0; k < button.entries.size(); ++k)
    {
        AM_StateButton::Entry& entry = button.entries[k];
        entry.colours[AM_StateButton::Entry::kBackground] = getColour(looks[k].background);
        entry.colours[AM_StateButton::Entry::kBorder] = getColour(looks[k].frame);
        entry.colours[AM_StateButton::Entry::kText] = getColour(looks[k].text);
    }
    styleTagButton(button);
    // Buttons of grouped categories carry "SubGroupID" and no "TagID", so they skip this block.
    // Flat category buttons do have a tag ID and are tested like plain tags.
    const std::optional<int64_t> tagID = button.findValue<int64_t>("TagID");
    if (tagID && *tagID < AM_Tags::kFirstDefinitionTagID)
    {
        AM_Graphic* icon = nullptr;
        // Tag 7 looks up "FavIcon-7". An ID below kFirstDefinitionTagID but outside 1 to 98 leaves
        // the icon null, yet still gets graphicMode 1 and with it the wider button.
        if (*tagID >= 1 && *tagID <= 98 && getViewMan())
            icon = getViewMan()->findGraphic(("FavIcon-" + std::to_string(*tagID)).c_str());
        for (size_t k = 0; k < 2 && k < button.entries.size(); ++k)
            button.entries[k].graphics[0] = icon;
        button.graphicMode = 1;
    }
    float width = tagTextWidth(button.text);
    // The icon takes a square as wide as the button is high. With a text width of 30, a margin of
    // 2 and a height of 14, the button is 34 wide without an icon and 48 with one.
    if (button.graphicMode == 1)
        width += tagItemHeight;
    button.resizeTo(width, tagItemHeight);
}

// Bypasses configureButton and styleTagButton: the button has a single state and a fixed square
// size, whatever its text. That is why it sets both handlers itself, and without them its presses
// would not reach the filter.
AM_StateButton::Control* AM_View_TagFilter::makeRemoveButton(int64_t tagID)
{
    auto* button = new AM_StateButton::Control(getViewMan(), {0, 0, 0, 0});
    button->setStateFlags(0);
    setUserType(*button, ItemType::RemoveTag);
    button->setValue("TagID", tagID);
    button->resizeItems(1);
    AM_StateButton::Entry& entry = button->entries[0];
    entry.graphics[0] = getGraphic(kTagDeleteGraphic);
    entry.colours[AM_StateButton::Entry::kBackground] = getColour(kTagBackgroundDelete);
    entry.colours[AM_StateButton::Entry::kBorder] = getColour(kTagFrameDelete);
    entry.colours[AM_StateButton::Entry::kText] = getColour(kTagTextDelete);
    // Without a skin graphic the button would show nothing, so it falls back to a letter.
    if (!entry.graphics[0])
        button->text = "X";
    button->mouseHandler = this;
    button->pressHandler = this;
    button->resizeTo(tagItemHeight, tagItemHeight);
    return button;
}

// Nests buttons in a flow, the flow in a header and the header in the content stack. The flow
// parameter is a reference to one of the filter's members, so the caller's pointer is set here. It
// needs a model and an existing content stack; build() sees to both.
void AM_View_TagFilter::buildPlainSection(const AM_Tags::TagGroup& group, int textForm,
                                          AM_Layout::LineFlow*& flow)
{
    const AM_Tags::Description* model = tagModel();
    AM_ViewControl* header = makeHeader(group.displayName.empty() ? group.name : group.displayName);
    flow = makeFlow(group.mode, group.name);
    header->addChild(flow, kAllLayers, false);
    for (const AM_Tags::Tag& tag : group.tags)
    {
        // Zero is not used as a tag ID here, so such an entry gets no button.
        if (tag.tagID == 0)
            continue;
        AM_StateButton::Control* button =
            makeButton(ItemType::Tag, tag.tagID, model->groupNameOfTag(tag.tagID, textForm));
        // Character tags come in pairs of an even ID and the odd one after it: 6 stores 7 as its
        // partner and 7 stores 6. The odd one also gets the alternative off background. IDs in the
        // model must keep this pairing.
        if (group.mode == AM_Tags::TagGroup::kModeCharacter)
        {
            const bool odd = (tag.tagID & 1) != 0;
            if (odd)
                button->entries[0].colours[AM_StateButton::Entry::kBackground] =
                    getColour(kTagBackgroundOffAlt);
            button->setValue("PairTagID", odd ? tag.tagID - 1 : tag.tagID + 1);
        }
        flow->addChild(button, kAllLayers, false);
    }
    content->addChild(header, kAllLayers, false);
}

// Puts three flows and two separators into one stack below a single header. Only the category flow
// is filled here; the other two flows start empty.
void AM_View_TagFilter::buildGroupedCategories(const AM_Tags::TagGroup& categories)
{
    const AM_Tags::Description* model = tagModel();
    AM_ViewControl* header =
        makeHeader(categories.displayName.empty() ? categories.name : categories.displayName);
    auto* inner = new AM_Layout::Stack(getViewMan(), {0, 0, 0, 0});
    inner->setFitToContent(true);
    header->addChild(inner, kAllLayers, false);
    categoriesFlow = makeFlow(categories.mode, "Categories");
    separatorA = makeSeparator();
    subCategoriesFlow = makeFlow(0, "SubCategories");
    separatorB = makeSeparator();
    selectedCategoryTagsFlow = makeFlow(1, "SelectedCategoryTags");
    // The order of this list is the order of the children in the stack, so each separator must
    // stay between the two flows it divides.
    for (AM_ViewControl* part : std::initializer_list<AM_ViewControl*>{
             categoriesFlow, separatorA, subCategoriesFlow, separatorB, selectedCategoryTagsFlow})
        inner->addChild(part, kAllLayers, false);
    for (const AM_Tags::TagGroup* group : model->subGroups(categories.tagGroupID))
    {
        auto* button = new AM_StateButton::Control(getViewMan(), {0, 0, 0, 0});
        setUserType(*button, ItemType::Category);
        button->setValue("SubGroupID", group->tagGroupID);
        button->text = group->name;
        configureButton(*button, true);
        categoriesFlow->addChild(button, kAllLayers, false);
    }
    content->addChild(header, kAllLayers, false);
    // These four have nothing to show yet, so they are hidden and an unused separator does not
    // appear below the categories.
    for (AM_ViewControl* part : std::initializer_list<AM_ViewControl*>{
             separatorA, subCategoriesFlow, separatorB, selectedCategoryTagsFlow})
        show(part, false);
}

// Merges the tags of all subgroups into one flow, in model order and without a mark between
// groups. The buttons are of type Tag, so they select tags rather than groups, but have the five
// states of a category button.
void AM_View_TagFilter::buildFlatCategories(const AM_Tags::TagGroup& categories)
{
    const AM_Tags::Description* model = tagModel();
    AM_ViewControl* header =
        makeHeader(categories.displayName.empty() ? categories.name : categories.displayName);
    auto* inner = new AM_Layout::Stack(getViewMan(), {0, 0, 0, 0});
    inner->setFitToContent(true);
    header->addChild(inner, kAllLayers, false);
    flatCategoriesFlow = makeFlow(categories.mode, "Categories");
    inner->addChild(flatCategoriesFlow, kAllLayers, false);
    for (const AM_Tags::TagGroup* group : model->subGroups(categories.tagGroupID))
        for (const AM_Tags::Tag& tag : group->tags)
        {
            auto* button = new AM_StateButton::Control(getViewMan(), {0, 0, 0, 0});
            setUserType(*button, ItemType::Tag);
            button->setValue("TagID", tag.tagID);
            // The first alias is preferred as the label; the tag's own name serves only when there
            // is none.
            button->text = tag.aliases.empty() ? tag.name : tag.aliases.front();
            configureButton(*button, true);
            flatCategoriesFlow->addChild(button, kAllLayers, false);
        }
    content->addChild(header, kAllLayers, false);
}

void AM_View_TagFilter::build()
{
    // Both are recorded before the model is checked, so an attempt without a model also counts as
    // built, for that load. In that case the old content stays in place.
    built = true;
    builtFromLoad = libraryModelLoad();
    const AM_Tags::Description* model = tagModel();
    if (!model)
        return;
    // Deleting the content deletes every flow and separator in it, so the member pointers are
    // cleared straight away. Those whose group is absent from the model stay null, and code using
    // them must allow for that.
    dropContent();
    categoriesFlow = subCategoriesFlow = selectedCategoryTagsFlow = nullptr;
    flatCategoriesFlow = featuresFlow = characterFlow = favouritesFlow = nullptr;
    separatorA = separatorB = nullptr;
    makeContent(layoutLineHeight);
    // Group names must match in full and in case: "features" would not be found, and its section
    // would be left out.
    auto exact = [](std::string_view a, std::string_view b) { return a == b; };
    if (const AM_Tags::TagGroup* categories = model->findGroupByName("Categories", exact))
    {
        if (model->displaysGroups)
            buildGroupedCategories(*categories);
        else
            buildFlatCategories(*categories);
    }
    if (const AM_Tags::TagGroup* group = model->findGroupByName("Features", exact))
        buildPlainSection(*group, 0, featuresFlow);
    if (const AM_Tags::TagGroup* group = model->findGroupByName("Character", exact))
        buildPlainSection(*group, 0, characterFlow);
    if (const AM_Tags::TagGroup* group = model->findGroupByName("Favourites", exact))
        buildPlainSection(*group, 2, favouritesFlow);
    // The tree is made at run time, so it has to take over the panel's present visibility;
    // otherwise a hidden panel could gain visible children.
    content->showForLayer(isVisible(false), kAllLayers, false);
    layoutContent();
    // The selection lives in the two lists, not in the buttons, and so outlasts a rebuild. The new
    // buttons get their states from it again, and the pending flags leave the rest to the refresh
    // cycle.
    if (!selectedTags.empty() || !selectedGroups.empty())
    {
        applySelection();
        refreshPending = true;
        subCategoriesPending = true;
    }
}
