// The tag filter: construction, the messages, the selection logic of the
// tag, category and sub-category buttons, the category states, the refresh
// cycle and the wheel.
#include "AM_View/Controls/AM_View_TagFilter.h"

#include "AM_View/AM_AGG_Context.h"
#include "AM_View/AM_Colour.h"
#include "AM_View/AM_Graphic.h"
#include "AM_View/AM_View_Interface.h"
#include "AM_View/Controls/AM_View_Header.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/framework/AM_ObjectMessages.h"
#include "presetdb/AM_PresetDatabaseImpl.h"
#include "presets/AM_TagModel.h"
#include "presets/library/ModulePresetList.h"

#include <algorithm>

namespace
{

// Keeps a preset filter made of tags and categories in step with the buttons that show it. Clicks
// edit two sorted id lists and the open category, and the delegate hears of it when a list has
// changed. Category clicks do not rebuild buttons on the spot: they raise pending flags, and the
// next enflate tick replaces the buttons, so a clicked button is not deleted while its own click
// is still running. The owner can also fill the lists itself and call applySelection, which brings
// them into order first. The tag model may be null at any time, and the buttons then simply find
// no group.
const AM_SlotName kFilterColours[] = {"Background",
                                      "Frame",
                                      "Header Background",
                                      "Header Text",
                                      "Header Frame",
                                      "Header Line",
                                      "Tag Separator Line",
                                      "Tag Background Off",
                                      "Tag Frame Off",
                                      "Tag Text Off",
                                      "Tag Background On",
                                      "Tag Frame On",
                                      "Tag Text On",
                                      "Tag Background Delete",
                                      "Tag Frame Delete",
                                      "Tag Text Delete",
                                      "Scrollbar Background",
                                      "Scrollbar Frame",
                                      "Scrollbar Handle",
                                      "Tag Background Off alt",
                                      "Category Background Off VS",
                                      "Category Frame VS",
                                      "Category Text On",
                                      "Category Background On VS"};
// The constructor passes kGraphicCount along with this table, so the two have to change together.
const AM_SlotName kFilterGraphics[] = {"Background", "Tag Background Off", "Tag Background On",
                                       "Tag Delete", "Triangle Open",      "Triangle Closed"};
// Compared for equality and not as a bit test, so a click with a further modifier held counts as a
// plain click.
constexpr uint32_t kAltOnly = 8;

using ItemType = AM_View_TagFilter::ItemType;

ItemType typeOf(const AM_StateButton::Control& button)
{
    // A button without a "Type" value yields -1, which the click handler's switch lets fall
    // through to its default.
    return static_cast<ItemType>(button.findValue<int32_t>("Type").value_or(-1));
}

int64_t tagOf(const AM_StateButton::Control& button)
{
    return button.findValue<int64_t>("TagID").value_or(-1);
}

bool contains(const std::vector<int64_t>& list, int64_t id)
{
    // A binary search, so the list must be sorted. insertSorted and eraseValue keep the order, and
    // applySelection restores it for lists that come from the owner.
    return std::binary_search(list.begin(), list.end(), id);
}

void insertSorted(std::vector<int64_t>& list, int64_t id)
{
    // Finds the first id not below the new one: 5 put into {3, 8} lands before the 8, and a second
    // 5 is dropped. Repeats would make a later toggle ambiguous, so none are let in.
    const auto at = std::lower_bound(list.begin(), list.end(), id);
    if (at == list.end() || *at != id)
        list.insert(at, id);
}

void eraseValue(std::vector<int64_t>& list, int64_t id)
{
    list.erase(std::remove(list.begin(), list.end(), id), list.end());
}

std::vector<AM_StateButton::Control*> buttonsOf(AM_ViewControl* flow)
{
    // Collects the pointers in advance, skipping children of other types; a null flow gives an
    // empty list. The pointers are good only until clearItems runs on that flow.
    std::vector<AM_StateButton::Control*> buttons;
    for (AM_ViewControl* child = flow ? flow->getFirstChildControl() : nullptr; child;
         child = child->getNextControl())
        if (auto* button = dynamic_cast<AM_StateButton::Control*>(child))
            buttons.push_back(button);
    return buttons;
}

} // namespace

constexpr AM_View_TagPanel::Slots kFilterSlots{
    AM_View_TagFilter::kScrollbarBackground, AM_View_TagFilter::kScrollbarFrame,
    AM_View_TagFilter::kScrollbarHandle, AM_View_TagFilter::kTriangleOpenGraphic,
    AM_View_TagFilter::kTriangleClosedGraphic};
// The base class addresses these slots by its own constants. Should the numbering here drift from
// them, the build stops instead of the panel drawing with the wrong colours.
static_assert(AM_View_TagFilter::kBackground == AM_View_TagPanel::kBackgroundColour &&
              AM_View_TagFilter::kBackgroundGraphic == AM_View_TagPanel::kBackgroundGraphicSlot &&
              AM_View_TagFilter::kHeaderBackground == AM_View_TagPanel::kHeaderBackgroundColour &&
              AM_View_TagFilter::kHeaderText == AM_View_TagPanel::kHeaderTextColour &&
              AM_View_TagFilter::kHeaderLine == AM_View_TagPanel::kHeaderLineColour);

AM_View_TagFilter::AM_View_TagFilter(AM_ViewMan* viewMan, const AM_Rect& rect)
    : AM_View_TagPanel(viewMan, rect, kFilterSlots)
{
    char name[AM_GuiObject::kNameBytes];
    AM_STD::sprintv(name, "%s %d", kTypeName, static_cast<int32_t>(getId()));
    setName(name);
    setFactory(&create);
    // This checks the number of names only; two names swapped in the table would still compile.
    static_assert(sizeof kFilterColours / sizeof kFilterColours[0] == kColourCount);
    setupColoursAndGraphics(0, 0, nullptr, 0, nullptr, kColourCount, kFilterColours, kGraphicCount,
                            kFilterGraphics, false);
}

AM_View_TagFilter::~AM_View_TagFilter() = default;

AM_ViewControl* AM_View_TagFilter::create(AM_ViewMan* viewMan, const AM_Rect& rect)
{
    return new AM_View_TagFilter(viewMan, rect);
}

// Tells which load of the library's tag model is current, as a count that enflate compares with
// the one the sections were built from. An empty result means there is no database, and it
// compares unequal to every count, so a library that comes or goes also triggers a rebuild.
std::optional<uint64_t> AM_View_TagFilter::libraryModelLoad() const
{
    AM_ViewMan* viewMan = getViewMan();
    AM_View_Interface* provider = viewMan ? viewMan->getViewInterface() : nullptr;
    const ModulePresetList* list =
        provider ? provider->findModulePresetList(ModulePresetList::kLibraryModule) : nullptr;
    if (!list || !list->getDatabase())
        return std::nullopt;
    return list->getDatabase()->impl().tagModelLoads();
}

const AM_Tags::Description* AM_View_TagFilter::tagModel() const
{
    // A model set on this filter takes precedence over the shared table. The result can be null,
    // and callers have to test it.
    if (ownModel)
        return ownModel;
    AM_ViewMan* viewMan = getViewMan();
    return viewMan ? viewMan->getPresetTagTable() : nullptr;
}

// -------------------------------------------------------------- messages

void AM_View_TagFilter::receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                                       void* pointer)
{
    if (message == AM_ViewMsg::kLayerChanged || message == AM_ViewMsg::kViewInitialized)
    {
        updateCategoryStates();
        updateCategoryFlowVisibility();
        relayout();
    }
    if (message == AM_ViewMsg::kViewInitialized)
    {
        resetContentRect();
        updateScrollGeometry();
        // The sections can be built only once drawing is ready. Until then the request is kept in
        // buildPending, and enflate carries it out on a later tick.
        if (drawingReady())
        {
            build();
            buildPending = false;
            relayout();
        }
        else
            buildPending = true;
    }
    if (message == AM_ViewMsg::kOpenTagCategory)
    {
        const auto id = static_cast<int64_t>(argument);
        // Opening a category this way does not toggle: asking for the open one again leaves it
        // open. Neither selection list changes, so the delegate is not told.
        if (currentCategory != id)
            currentCategory = id;
        if (categoriesFlow)
        {
            refreshPending = true;
            subCategoriesPending = true;
        }
    }
    AM_ViewControl::receiveMessage(sender, message, argument, pointer);
}

// ------------------------------------------------------- the buttons' side

bool AM_View_TagFilter::mouseDown(AM_StateButton::Control* control, const AM_Point& point,
                                  uint32_t modifiers)
{
    (void)point;
    if (!control)
        return false;
    // A SelectedCategoryTag button is a mere label and has no case here; the remove button placed
    // next to it does the work.
    switch (typeOf(*control))
    {
        case ItemType::Tag:
            toggleTag(*control);
            break;
        case ItemType::Category:
            categoryClick(*control, modifiers);
            break;
        case ItemType::SubCategoryTag:
            toggleCategoryTag(*control);
            break;
        case ItemType::RemoveTag:
            removeCategoryTag(*control);
            break;
        default:
            break;
    }
    return false;
}

void AM_View_TagFilter::tellDelegate()
{
    if (delegate)
        delegate->tagFilterChanged(selectedTags, selectedGroups);
}

AM_StateButton::Control* AM_View_TagFilter::findButtonByTag(AM_Layout::LineFlow* flow,
                                                            int64_t tagID) const
{
    for (AM_StateButton::Control* button : buttonsOf(flow))
        if (typeOf(*button) == ItemType::Tag && tagOf(*button) == tagID)
            return button;
    return nullptr;
}

// Handles tags whose buttons stay in place, so the states are changed directly and no rebuild is
// scheduled. Two paired tags exclude each other: choosing 10 while its partner 11 is selected
// drops 11 and switches off its button. Deselecting a tag leaves the partner alone.
void AM_View_TagFilter::toggleTag(AM_StateButton::Control& button)
{
    const int64_t id = tagOf(button);
    if (contains(selectedTags, id))
    {
        eraseValue(selectedTags, id);
        button.stateIndex = 0;
    }
    else
    {
        insertSorted(selectedTags, id);
        button.stateIndex = 1;
        const std::optional<int64_t> partner = button.findValue<int64_t>("PairTagID");
        if (partner && contains(selectedTags, *partner))
        {
            eraseValue(selectedTags, *partner);
            // The partner's button is found by its tag, not by its place: a
            // partner may have no button at all.
            auto* flow = dynamic_cast<AM_Layout::LineFlow*>(button.getParentControl());
            if (AM_StateButton::Control* other = findButtonByTag(flow, *partner))
            {
                other->stateIndex = 0;
                other->invalidate();
            }
        }
    }
    button.invalidate();
    tellDelegate();
    invalidate();
}

bool AM_View_TagFilter::anySelectedTagIn(const AM_Tags::TagGroup& group) const
{
    return std::any_of(selectedTags.begin(), selectedTags.end(),
                       [&group](int64_t id) { return group.holdsID(id); });
}

// A click on the open category closes it, and a click on another opens that one. A category counts
// as a filter of its own only while none of its tags is selected, since a chosen tag already
// narrows it further. With {3} selected, a click on 5 gives {5}, and with only the modifier 8 held
// it gives {3, 5}.
void AM_View_TagFilter::categoryClick(AM_StateButton::Control& button, uint32_t modifiers)
{
    const int64_t id = button.findValue<int64_t>("SubGroupID").value_or(-1);
    const AM_Tags::Description* model = tagModel();
    if (currentCategory == id)
    {
        currentCategory.reset();
        // The category took part only through its tags, or not at all. Closing it changes neither
        // list, so the delegate is left alone and only the sub-categories fold away.
        if (!contains(selectedGroups, id))
        {
            refreshPending = true;
            subCategoriesPending = true;
            invalidate();
            return;
        }
        eraseValue(selectedGroups, id);
    }
    else
    {
        currentCategory = id;
        if (modifiers != kAltOnly)
            selectedGroups.clear();
        const AM_Tags::TagGroup* group = nullptr;
        if (model)
            for (const AM_Tags::TagGroup& g : model->groups)
                if (g.tagGroupID == id)
                    group = &g;
        if (!(group && anySelectedTagIn(*group)))
            insertSorted(selectedGroups, id);
    }
    tellDelegate();
    refreshPending = true;
    subCategoriesPending = true;
    invalidate();
}

// Puts the open category itself back as the filter once its last selected tag has gone. With
// category 5 open and its tags 51 and 52 selected, removing 51 changes nothing here, while
// removing 52 as well selects category 5. A category that is not open gets no such fallback.
void AM_View_TagFilter::fallBackToCategory(int64_t removedTag)
{
    const AM_Tags::Description* model = tagModel();
    const AM_Tags::TagGroup* group = model ? model->groupOfTag(removedTag) : nullptr;
    if (group && currentCategory == group->tagGroupID && !anySelectedTagIn(*group) &&
        !contains(selectedGroups, group->tagGroupID))
        insertSorted(selectedGroups, group->tagGroupID);
}

void AM_View_TagFilter::toggleCategoryTag(AM_StateButton::Control& button)
{
    const int64_t id = tagOf(button);
    const AM_Tags::Description* model = tagModel();
    if (contains(selectedTags, id))
    {
        // The tag has to be out of the list before the fallback looks, or the category would still
        // seem to have a selected tag.
        eraseValue(selectedTags, id);
        fallBackToCategory(id);
    }
    else
    {
        insertSorted(selectedTags, id);
        // A single tag replaces the selection of its whole category; updateCategoryStates then
        // shows the category as tagged instead of selected.
        if (const AM_Tags::TagGroup* group = model ? model->groupOfTag(id) : nullptr)
            eraseValue(selectedGroups, group->tagGroupID);
    }
    tellDelegate();
    refreshPending = true;
    relayout();
}

void AM_View_TagFilter::removeCategoryTag(AM_StateButton::Control& button)
{
    const int64_t id = tagOf(button);
    eraseValue(selectedTags, id);
    fallBackToCategory(id);
    tellDelegate();
    // The remove button just clicked is itself one of those the rebuild deletes, which is why that
    // waits for the tick.
    refreshPending = true;
}

// ------------------------------------------------------------ the states

void AM_View_TagFilter::updateCategoryStates()
{
    const AM_Tags::Description* model = tagModel();
    for (AM_StateButton::Control* button : buttonsOf(categoriesFlow))
    {
        const int64_t id = button->findValue<int64_t>("SubGroupID").value_or(-1);
        const AM_Tags::TagGroup* group = nullptr;
        if (model)
            for (const AM_Tags::TagGroup& g : model->groups)
                if (g.tagGroupID == id)
                    group = &g;
        // The state is a sum: 0 is plain, 1 selected, 2 either open or holding a selected tag, 3
        // selected and open, 4 open with a selected tag. All three at once would make 5 and are
        // cut to the last state.
        const int32_t selected = contains(selectedGroups, id) ? 1 : 0;
        const int32_t tagged = group && anySelectedTagIn(*group) ? 2 : 0;
        const int32_t current = currentCategory == id ? 2 : 0;
        // Lists the owner set may mark a category selected, tagged and
        // current at once; the button has five states only.
        const int32_t state = std::min(selected + tagged + current, kLastCategoryState);
        if (button->stateIndex != state)
        {
            button->stateIndex = state;
            button->invalidate();
        }
    }
}

// Sets the states without asking for a redraw; applySelection and enflate invalidate the whole
// filter afterwards. Buttons of other types keep their state.
void AM_View_TagFilter::setFlowStates(AM_Layout::LineFlow* flow, const std::vector<int64_t>& tags)
{
    for (AM_StateButton::Control* button : buttonsOf(flow))
        if (typeOf(*button) == ItemType::Tag || typeOf(*button) == ItemType::SubCategoryTag)
            button->stateIndex = contains(tags, tagOf(*button)) ? 1 : 0;
}

void AM_View_TagFilter::clearItems(AM_Layout::LineFlow* flow)
{
    if (!flow)
        return;
    // Unlinking makes the next child the first one, so the loop fetches the head anew each time
    // and never steps on from a deleted control.
    while (AM_ViewControl* child = flow->getFirstChildControl())
    {
        child->unlink();
        delete child;
    }
    flow->invalidateLayout();
}

void AM_View_TagFilter::show(AM_ViewControl* control, bool on)
{
    if (!control)
        return;
    // A layout keeps its own shown flag besides the control's hidden bit, and both have to agree.
    // Other controls have the bit alone.
    if (auto* layout = dynamic_cast<AM_Layout::Base*>(control))
        layout->setShown(on);
    const uint32_t flags = control->getStateFlags();
    control->setStateFlags(on ? flags & ~AM_ControlState::kHidden
                              : flags | AM_ControlState::kHidden);
}

void AM_View_TagFilter::rebuildSubCategories()
{
    updateCategoryStates();
    clearItems(subCategoriesFlow);
    if (!subCategoriesFlow)
        return;
    // Decided once, before anything is built: past the early return below, currentCategory is sure
    // to hold a value and may be dereferenced.
    const bool open = currentCategory.has_value();
    show(subCategoriesFlow, open);
    show(separatorA, open);
    const AM_Tags::Description* model = tagModel();
    if (!open || !model)
        return;
    for (const AM_Tags::TagGroup& group : model->groups)
        if (group.tagGroupID == *currentCategory)
            for (const AM_Tags::Tag& tag : group.tags)
                subCategoriesFlow->addChild(
                    makeButton(ItemType::SubCategoryTag, tag.tagID, tag.name), kAllLayers, false);
}

void AM_View_TagFilter::updateSubCategoryStates()
{
    setFlowStates(subCategoriesFlow, selectedTags);
}

void AM_View_TagFilter::rebuildSelectedCategoryTags()
{
    if (!selectedCategoryTagsFlow)
        return;
    const AM_Tags::Description* model = tagModel();
    auto exact = [](std::string_view a, std::string_view b) { return a == b; };
    const AM_Tags::TagGroup* categories =
        model ? model->findGroupByName("Categories", exact) : nullptr;
    const std::vector<const AM_Tags::TagGroup*> subGroups =
        categories ? model->subGroups(categories->tagGroupID)
                   : std::vector<const AM_Tags::TagGroup*>{};
    // Picks the selected tags that lie between the first sub-group's low and the last one's high,
    // which relies on the sub-groups coming in ascending order. With groups 100 to 199 and 200 to
    // 299, the selection {50, 120, 210} leaves {120, 210}.
    std::vector<int64_t> tags;
    if (!subGroups.empty())
        for (int64_t id : selectedTags)
            if (id >= subGroups.front()->low && id <= subGroups.back()->high)
                tags.push_back(id);
    // The control holding the mouse may be one of the buttons deleted next, so the capture is
    // given up first.
    if (AM_ViewMan* viewMan = getViewMan())
        if (dynamic_cast<AM_StateButton::Control*>(viewMan->getCurrentControl()))
            viewMan->captureMouse(nullptr);
    clearItems(selectedCategoryTagsFlow);
    show(selectedCategoryTagsFlow, !tags.empty() || !selectedGroups.empty());
    show(separatorB, !tags.empty() || !selectedGroups.empty());
    for (const AM_Tags::TagGroup* group : subGroups)
        for (int64_t id : tags)
        {
            if (!group->holdsID(id))
                continue;
            // An id can fall into a group's range without the model having such a tag. It gets no
            // button, but it stays in selectedTags.
            const bool known =
                std::any_of(group->tags.begin(), group->tags.end(),
                            [id](const AM_Tags::Tag& tag) { return tag.tagID == id; });
            if (!known)
                continue;
            AM_StateButton::Control* label =
                makeButton(ItemType::SelectedCategoryTag, id, model->groupNameOfTag(id, 1));
            label->stateIndex = 1;
            selectedCategoryTagsFlow->addChild(label, kAllLayers, false);
            selectedCategoryTagsFlow->addChild(makeRemoveButton(id), kAllLayers, false);
        }
}

void AM_View_TagFilter::updateCategoryFlowVisibility()
{
    if (!categoriesFlow)
        return;
    show(subCategoriesFlow, currentCategory.has_value());
    show(separatorA, currentCategory.has_value());
    // Judged by the buttons the flow really has, so a selected tag unknown to the model does not
    // keep the row and its separator visible by itself.
    const bool chosen =
        selectedCategoryTagsFlow &&
        (selectedCategoryTagsFlow->getFirstChildControl() || !selectedGroups.empty());
    show(selectedCategoryTagsFlow, chosen);
    show(separatorB, chosen);
}

void AM_View_TagFilter::applySelection()
{
    // The owner hands over a search's lists, whose tags named in the search
    // field come in the order typed; every look-up and insertion here takes
    // them sorted and without repeats.
    for (std::vector<int64_t>* list : {&selectedTags, &selectedGroups})
    {
        // std::unique drops only neighbours that are equal, so sorting comes first: {9, 2, 9}
        // becomes {2, 9}. Both have to be done before the first look-up below.
        std::sort(list->begin(), list->end());
        list->erase(std::unique(list->begin(), list->end()), list->end());
    }
    for (AM_Layout::LineFlow* flow :
         {flatCategoriesFlow, featuresFlow, characterFlow, favouritesFlow})
        setFlowStates(flow, selectedTags);
    updateCategoryStates();
    updateSubCategoryStates();
    // Unlike after a click, the selected tags' buttons are replaced at once here; only the
    // sub-categories wait for the tick.
    rebuildSelectedCategoryTags();
    // The owner may have closed the open category with the lists (ending a
    // search): its sub-categories fold away at once, and the next tick
    // builds them for whichever category is open then.
    if (categoriesFlow)
    {
        refreshPending = true;
        subCategoriesPending = true;
    }
    updateCategoryFlowVisibility();
    invalidate();
}

// ------------------------------------------------------------ the ticks

void AM_View_TagFilter::enflate()
{
    // Sections built from another model than the library's now are built
    // again, with the chosen tags kept.
    if (built && !ownModel && !buildPending && libraryModelLoad() != builtFromLoad &&
        drawingReady())
    {
        build();
        refreshPending = true;
        subCategoriesPending = true;
    }
    if (refreshPending)
    {
        // Each flag is cleared before its work starts, so a request raised during the work is kept
        // for the next tick.
        refreshPending = false;
        if (subCategoriesPending)
        {
            subCategoriesPending = false;
            // Has to come before the states are set below, as it replaces the very buttons that
            // receive them.
            rebuildSubCategories();
        }
        updateCategoryStates();
        updateSubCategoryStates();
        rebuildSelectedCategoryTags();
        updateCategoryFlowVisibility();
        invalidate();
        relayout();
    }
    else if (buildPending && drawingReady())
    {
        buildPending = false;
        build();
        relayout();
    }
}

void AM_View_TagFilter::enflateChanged(AM_ViewControl* control)
{
    (void)control;
    // Which control changed does not matter: every header's content is matched to its collapsed
    // flag again, and then the content is laid out anew.
    for (AM_ViewControl* child = content ? content->getFirstChildControl() : nullptr; child;
         child = child->getNextControl())
        if (auto* header = dynamic_cast<AM_View_Header*>(child))
            show(header->getContent(), !header->isCollapsed());
    layoutContent();
    invalidate();
    updateCategoryFlowVisibility();
}

// ------------------------------------------------------------ scrolling

void AM_View_TagFilter::mouseWheel(int32_t delta, uint32_t modifiers)
{
    (void)modifiers;
    // A new layout is made only when the scroll bar reports that it used the wheel movement.
    if (scrollBar.mouseWheel(delta))
    {
        relayout();
    }
}
