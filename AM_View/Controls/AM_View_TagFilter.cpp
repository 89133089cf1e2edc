// The tag filter: construction, the messages, the selection logic of the
// tag, category and sub-category buttons, the category states, the refresh
// cycle, scrolling and drawing.
#include "AM_View/Controls/AM_View_TagFilter.h"

#include "AM_View/AM_AGG_Context.h"
#include "AM_View/AM_Colour.h"
#include "AM_View/AM_Graphic.h"
#include "AM_View/Controls/AM_View_Header.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/framework/AM_ObjectMessages.h"
#include "presets/AM_TagModel.h"

#include <algorithm>

namespace
{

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
const AM_SlotName kFilterGraphics[] = {"Background", "Tag Background Off", "Tag Background On",
                                       "Tag Delete", "Triangle Open",      "Triangle Closed"};
const AM_PropertyName kAlignNames[] = {"left", "center", "right", ""};
const AM_PropertyName kTriangleNames[] = {"none", "left", "right", ""};
constexpr uint32_t kAltOnly = 8;

using ItemType = AM_View_TagFilter::ItemType;

ItemType typeOf(const AM_StateButton::Control& button)
{
    return static_cast<ItemType>(button.findValue<int32_t>("Type").value_or(-1));
}

int64_t tagOf(const AM_StateButton::Control& button)
{
    return button.findValue<int64_t>("TagID").value_or(-1);
}

bool contains(const std::vector<int64_t>& list, int64_t id)
{
    return std::binary_search(list.begin(), list.end(), id);
}

void insertSorted(std::vector<int64_t>& list, int64_t id)
{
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
    std::vector<AM_StateButton::Control*> buttons;
    for (AM_ViewControl* child = flow ? flow->getFirstChildControl() : nullptr; child;
         child = child->getNextControl())
        if (auto* button = dynamic_cast<AM_StateButton::Control*>(child))
            buttons.push_back(button);
    return buttons;
}

} // namespace

AM_View_TagFilter::AM_View_TagFilter(AM_ViewMan* viewMan, const AM_Rect& rect)
    : AM_ViewControl(viewMan, rect)
{
    char name[AM_GuiObject::kNameBytes];
    AM_STD::sprintv(name, "%s %d", kTypeName, static_cast<int32_t>(getId()));
    setName(name);
    setFactory(&create);
    static_assert(sizeof kFilterColours / sizeof kFilterColours[0] == kColourCount);
    setupColoursAndGraphics(0, 0, nullptr, 0, nullptr, kColourCount, kFilterColours, kGraphicCount,
                            kFilterGraphics, false);
    scrollBar.step = scrollBarWidth;
    if (auto* window = dynamic_cast<AM_AGG_ViewMan*>(viewMan))
        window->addEnflateListener(this);
}

AM_View_TagFilter::~AM_View_TagFilter()
{
    if (auto* window = dynamic_cast<AM_AGG_ViewMan*>(getViewMan()))
        window->removeEnflateListener(this);
}

AM_ViewControl* AM_View_TagFilter::create(AM_ViewMan* viewMan, const AM_Rect& rect)
{
    return new AM_View_TagFilter(viewMan, rect);
}

const AM_Tags::Description* AM_View_TagFilter::tagModel() const
{
    if (ownModel)
        return ownModel;
    AM_ViewMan* viewMan = getViewMan();
    return viewMan ? viewMan->getPresetTagTable() : nullptr;
}

bool AM_View_TagFilter::drawingReady() const
{
    AM_ViewMan* viewMan = getViewMan();
    return viewMan && viewMan->getDrawingContext() != nullptr;
}

int32_t AM_View_TagFilter::getPropertyDescriptors(AM_View_Property* d)
{
    using namespace AM_PropertyType;
    int32_t n = 0;
    d[n++] = {kFloat, "layout line height", nullptr, &layoutLineHeight, 0, 99, 16, 1};
    d[n++] = {kFloat, "tag item spacing", nullptr, &tagItemSpacing, 0, 99, 4, 1};
    d[n++] = {kFloat, "tag item height", nullptr, &tagItemHeight, 0, 99, 14, 1};
    d[n++] = {kFloat, "tag text marginH", nullptr, &tagTextMarginH, 0, 99, 2, 1};
    d[n++] = {kFloat, "tag text marginV", nullptr, &tagTextMarginV, 0, 99, 2, 1};
    d[n++] = {kFloat, "tag font size", nullptr, &tagFontSize, 0, 99, 9, 1};
    d[n++] = {kFloat, "tag font v offset", nullptr, &tagFontVOffset, -50, 50, -2, 1};
    d[n++] = {kFloat, "tag separator line size", nullptr, &tagSeparatorLineSize, 0, 99, 1, 1};
    d[n++] = {kInteger, "tag separator line align", kAlignNames, &tagLineAlign, 0, 2, 0, 1};
    d[n++] = {kInteger, "header alignment", kAlignNames, &headerAlignment, 0, 2, 0, 1};
    d[n++] = {
        kInteger, "header triangle position", kTriangleNames, &headerTrianglePosition, 0, 2, 0, 1};
    d[n++] = {kFloat, "header font size", nullptr, &headerFontSize, 0, 99, 10, 1};
    d[n++] = {kFloat, "header font v offset", nullptr, &headerFontVOffset, -50, 50, -2, 1};
    d[n++] = {kFloat, "header line size", nullptr, &headerLineSize, 0, 99, 1, 1};
    return n + addProperties(d + n);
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
        contentRect = {bounds.x, bounds.y, bounds.w - scrollBarWidth, bounds.h};
        updateScrollGeometry();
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

bool AM_View_TagFilter::handlePress(AM_ViewControl* control, const AM_Point& point,
                                    uint32_t modifiers, bool& result)
{
    (void)control;
    (void)point;
    (void)modifiers;
    (void)result;
    return false;
}

void AM_View_TagFilter::doubleClick(AM_StateButton::Control* control, const AM_Point& point,
                                    uint32_t modifiers)
{
    (void)control;
    (void)point;
    (void)modifiers;
}

void AM_View_TagFilter::mouseDrag(AM_StateButton::Control* control, const AM_Point& point)
{
    (void)control;
    (void)point;
}

void AM_View_TagFilter::mouseUp(AM_StateButton::Control* control, const AM_Point& point)
{
    (void)control;
    (void)point;
}

bool AM_View_TagFilter::mouseDown(AM_StateButton::Control* control, const AM_Point& point,
                                  uint32_t modifiers)
{
    (void)point;
    if (!control)
        return false;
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

void AM_View_TagFilter::categoryClick(AM_StateButton::Control& button, uint32_t modifiers)
{
    const int64_t id = button.findValue<int64_t>("SubGroupID").value_or(-1);
    const AM_Tags::Description* model = tagModel();
    if (currentCategory == id)
    {
        currentCategory.reset();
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
        eraseValue(selectedTags, id);
        fallBackToCategory(id);
    }
    else
    {
        insertSorted(selectedTags, id);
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
    std::vector<int64_t> tags;
    if (!subGroups.empty())
        for (int64_t id : selectedTags)
            if (id >= subGroups.front()->low && id <= subGroups.back()->high)
                tags.push_back(id);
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
    const bool chosen =
        selectedCategoryTagsFlow &&
        (selectedCategoryTagsFlow->getFirstChildControl() || !selectedGroups.empty());
    show(selectedCategoryTagsFlow, chosen);
    show(separatorB, chosen);
}

void AM_View_TagFilter::applySelection()
{
    for (AM_Layout::LineFlow* flow :
         {flatCategoriesFlow, featuresFlow, characterFlow, favouritesFlow})
        setFlowStates(flow, selectedTags);
    updateCategoryStates();
    updateSubCategoryStates();
    rebuildSelectedCategoryTags();
    invalidate();
}

void AM_View_TagFilter::relayout()
{
    if (content)
        forEachViewControl(content,
                           [](AM_ViewControl* control)
                           {
                               if (auto* layout = dynamic_cast<AM_Layout::Base*>(control))
                                   layout->invalidateLayout();
                           });
    invalidate();
}

// ------------------------------------------------------------ the ticks

void AM_View_TagFilter::enflate()
{
    if (refreshPending)
    {
        refreshPending = false;
        if (subCategoriesPending)
        {
            subCategoriesPending = false;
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
    for (AM_ViewControl* child = content ? content->getFirstChildControl() : nullptr; child;
         child = child->getNextControl())
        if (auto* header = dynamic_cast<AM_View_Header*>(child))
            show(header->getContent(), !header->isCollapsed());
    layoutContent();
    invalidate();
    updateCategoryFlowVisibility();
}

// ------------------------------------------------ scrolling and drawing

void AM_View_TagFilter::updateScrollGeometry()
{
    scrollBar.frame = {bounds.x + bounds.w - scrollBarWidth, bounds.y, scrollBarWidth, bounds.h};
    scrollBar.track = {scrollBar.frame.x + 2.5f, scrollBar.frame.y + 2.5f, scrollBar.frame.w - 5.0f,
                       scrollBar.frame.h - 5.0f};
    scrollBar.step = scrollBarWidth;
    scrollBar.thumbDirty = 1;
}

void AM_View_TagFilter::layoutContent()
{
    AM_ViewMan* viewMan = getViewMan();
    if (content && viewMan)
        content->performLayout(viewMan->getDrawingContext(), bounds);
}

bool AM_View_TagFilter::mouseDown(const AM_Point& point, uint32_t modifiers)
{
    (void)modifiers;
    bool thumbHit = false;
    const bool moved = scrollBar.mouseDown(point, thumbHit);
    if (moved)
        invalidate();
    return thumbHit || moved;
}

void AM_View_TagFilter::mouseDrag(const AM_Point& point, uint32_t modifiers)
{
    (void)modifiers;
    if (scrollBar.dragStart && scrollBar.mouseDrag(point))
        invalidate();
}

void AM_View_TagFilter::mouseUp(const AM_Point& point, uint32_t modifiers)
{
    (void)modifiers;
    if (!scrollBar.dragStart)
        return;
    const bool moved = scrollBar.mouseDrag(point);
    scrollBar.dragStart.reset();
    if (moved)
        invalidate();
}

void AM_View_TagFilter::mouseWheel(int32_t delta, uint32_t modifiers)
{
    (void)modifiers;
    if (scrollBar.mouseWheel(delta))
    {
        relayout();
    }
}

void AM_View_TagFilter::draw(AM_Context* context)
{
    if (!content || !context)
        return;
    const AM_Rect wanted{bounds.x, bounds.y, bounds.w - scrollBarWidth, bounds.h};
    if (wanted.x != contentRect.x || wanted.y != contentRect.y || wanted.w != contentRect.w ||
        wanted.h != contentRect.h)
    {
        contentRect = wanted;
        updateScrollGeometry();
        relayout();
    }
    const float height = content->getRect()->h;
    if (height != scrollBar.contentLength)
    {
        scrollBar.contentLength = height;
        scrollBar.thumbDirty = 1;
        if (scrollBar.track.h >= height - scrollBar.offset)
            scrollBar.offset = std::max(0.0f, height - scrollBar.track.h);
    }
    const float y = contentRect.y - scrollBar.offset;
    if (content->getRect()->y != y)
    {
        content->moveBy(0.0f, y - content->getRect()->y, false, false);
        content->relocate();
    }
    context->pushClip();
    context->intersectClipRect(contentRect);
    if (AM_Graphic* background = getGraphic(kBackgroundGraphic))
        background->paintSimple(context, bounds, 1.0f);
    if (AM_Colour* fill = getColour(kBackground))
    {
        context->setPaint(fill);
        context->fillRect(contentRect);
    }
    context->popClip();
    scrollBar.draw(context, getColour(kScrollbarBackground), getColour(kScrollbarFrame),
                   getColour(kScrollbarHandle));
}

void AM_View_TagFilter::paintTree(AM_Context* context, const AM_Rect& dirty, bool drawControls,
                                  bool decorations, bool siblings)
{
    if (content && context)
        content->performLayout(context, bounds);
    if (context)
    {
        context->pushClip();
        context->intersectClipRect(bounds);
    }
    AM_ViewControl::paintTree(context, dirty, drawControls, decorations, siblings);
    if (context)
        context->popClip();
}
