// The preset inspector: construction, properties, the messages, the tick,
// the buttons' delegates, scrolling and drawing.
#include "AM_View/Controls/AM_View_PresetInspector.h"

#include "AM_View/AM_AGG_Context.h"
#include "AM_View/AM_Colour.h"
#include "AM_View/AM_Graphic.h"
#include "AM_View/AM_View_Interface.h"
#include "AM_View/Controls/AM_View_Header.h"
#include "AM_View/Controls/AM_View_Label.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/AM_ObjectMessages.h"
#include "AudioModulesFrame/framework/ParamInfo.h"
#include "presets/library/AM_PresetLibraryHost.h"
#include "presets/library/ModulePresetList.h"

#include <algorithm>

namespace
{

const AM_SlotName kInspectorColours[] = {"Background",        "Frame",
                                         "Header Background", "Header Text",
                                         "Header Frame",      "Header Line",
                                         "Tag Background",    "Tag Frame",
                                         "Tag Text",          "Name Background",
                                         "Name Text",         "Path Background",
                                         "Path Text",         "Author Background",
                                         "Author Text",       "Scrollbar Background",
                                         "Scrollbar Frame",   "Scrollbar Handle"};
const AM_SlotName kInspectorGraphics[] = {"Background", "Triangle Open", "Triangle Closed"};
// Nine ports without names, each taking a metadata text.
const uint32_t kTextTypes[] = {AM_ParamType::kTextBlock, AM_ParamType::kDataBlock};
const AM_ViewPortDefinition kInspectorPorts[] = {
    {0, "", 2, kTextTypes}, {1, "", 2, kTextTypes}, {2, "", 2, kTextTypes},
    {3, "", 2, kTextTypes}, {4, "", 2, kTextTypes}, {5, "", 2, kTextTypes},
    {6, "", 2, kTextTypes}, {7, "", 2, kTextTypes}, {8, "", 2, kTextTypes}};
const AM_PropertyName kAlignNames[] = {"left", "center", "right", ""};
const AM_PropertyName kTriangleNames[] = {"none", "left", "right", ""};

} // namespace

AM_View_PresetInspector::AM_View_PresetInspector(AM_ViewMan* viewMan, const AM_Rect& rect)
    : AM_ViewControl(viewMan, rect)
{
    char name[AM_GuiObject::kNameBytes];
    AM_STD::sprintv(name, "%s %d", kTypeName, static_cast<int32_t>(getId()));
    setName(name);
    setFactory(&create);
    static_assert(sizeof kInspectorColours / sizeof kInspectorColours[0] == kColourCount);
    static_assert(sizeof kInspectorPorts / sizeof kInspectorPorts[0] == kPortCount);
    setupColoursAndGraphics(0, kPortCount, kInspectorPorts, 0, nullptr, kColourCount,
                            kInspectorColours, kGraphicCount, kInspectorGraphics, false);
    scrollBar.step = scrollBarWidth;
    if (auto* window = dynamic_cast<AM_AGG_ViewMan*>(viewMan))
        window->addEnflateListener(this);
}

AM_View_PresetInspector::~AM_View_PresetInspector()
{
    // The tick must not reach the panel while its children go.
    if (auto* window = dynamic_cast<AM_AGG_ViewMan*>(getViewMan()))
        window->removeEnflateListener(this);
}

AM_ViewControl* AM_View_PresetInspector::create(AM_ViewMan* viewMan, const AM_Rect& rect)
{
    return new AM_View_PresetInspector(viewMan, rect);
}

ModulePresetList* AM_View_PresetInspector::library() const
{
    AM_ViewMan* viewMan = getViewMan();
    AM_View_Interface* provider = viewMan ? viewMan->getViewInterface() : nullptr;
    return provider ? provider->findModulePresetList(ModulePresetList::kLibraryModule) : nullptr;
}

const AM_Tags::Description* AM_View_PresetInspector::tagModel() const
{
    ModulePresetList* list = library();
    if (!list || !list->getDatabase())
        return nullptr;
    return getViewMan() ? getViewMan()->getPresetTagTable() : nullptr;
}

bool AM_View_PresetInspector::drawingReady() const
{
    AM_ViewMan* viewMan = getViewMan();
    return viewMan && viewMan->getDrawingContext() != nullptr;
}

int32_t AM_View_PresetInspector::getPropertyDescriptors(AM_View_Property* d)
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
    d[n++] = {kFloat, "content font size", nullptr, &contentFontSize, 0, 99, 10, 1};
    return n + addProperties(d + n);
}

// -------------------------------------------------------------- messages

void AM_View_PresetInspector::receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                                             void* pointer)
{
    switch (message)
    {
        case AM_ViewMsg::kLayerChanged:
            if (isVisible(false) != shown)
            {
                shown = isVisible(false);
                rebuildPending = true;
            }
            break;
        case AM_ViewMsg::kTextInputDone:
            AM_STD::log("unsupported meta data type for text input.");
            break;
        case AM_LibraryMessage::kCurrentPresetChanged:
            rebuildPending = true;
            break;
        case AM_ViewMsg::kViewInitialized:
            receiveMessage(this, AM_ViewMsg::kLayerChanged, 0, nullptr);
            contentRect = {bounds.x, bounds.y, bounds.w - scrollBarWidth, bounds.h};
            updateScrollGeometry();
            if (drawingReady())
            {
                buildContent();
                refresh();
                relayout();
                // Built now: the visibility seen above needs no second build.
                rebuildPending = false;
            }
            else
                rebuildPending = true;
            break;
        case AM_LibraryMessage::kTagInspectorToggled:
            updateTagSectionsVisibility();
            break;
        case AM_LibraryMessage::kMarksChanged:
            if (pointer && pointer == library())
                rebuildPending = true;
            break;
        default:
            break;
    }
    AM_ViewControl::receiveMessage(sender, message, argument, pointer);
}

void AM_View_PresetInspector::setParameterValue(int32_t i, const void* value)
{
    if (i >= 0 && i < kPortCount)
    {
        pendingTagID = -1;
        updatePending = true;
    }
    AM_ViewControl::setParameterValue(i, value);
}

void AM_View_PresetInspector::checkTopmost(std::vector<AM_ViewControl*>& list, int32_t maxZLayer)
{
    (void)list;
    (void)maxZLayer;
}

// ------------------------------------------------------------ the ticks

void AM_View_PresetInspector::enflate()
{
    if (rebuildPending && drawingReady())
    {
        rebuildPending = false;
        buildContent();
        refresh();
        relayout();
        return;
    }
    if (!updatePending)
        return;
    updatePending = false;
    if (pendingTagID != -1)
    {
        const int64_t tagID = pendingTagID;
        pendingTagID = -1;
        updateMetaParameter(tagID);
    }
    else
        refresh();
    relayout();
}

void AM_View_PresetInspector::enflateChanged(AM_ViewControl* control)
{
    (void)control;
    layoutContent();
    invalidate();
}

void AM_View_PresetInspector::relayout()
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

// ------------------------------------------------------- the delegates

void AM_View_PresetInspector::doubleClick(AM_StateButton::Control* control, const AM_Point& point,
                                          uint32_t modifiers)
{
    (void)control;
    (void)point;
    (void)modifiers;
}

bool AM_View_PresetInspector::mouseDown(AM_StateButton::Control* control, const AM_Point& point,
                                        uint32_t modifiers)
{
    (void)control;
    (void)point;
    (void)modifiers;
    return false;
}

void AM_View_PresetInspector::mouseDrag(AM_StateButton::Control* control, const AM_Point& point)
{
    (void)control;
    (void)point;
}

void AM_View_PresetInspector::mouseUp(AM_StateButton::Control* control, const AM_Point& point)
{
    (void)control;
    (void)point;
}

bool AM_View_PresetInspector::handlePress(AM_ViewControl* control, const AM_Point& point,
                                          uint32_t modifiers, bool& result)
{
    if (auto* button = dynamic_cast<AM_StateButton::Control*>(control))
    {
        showTagMenu(point, modifiers, button->text, button->findValue<int64_t>("TagID"),
                    button->findValue<int64_t>("TagGroupID").value_or(-1));
        result = false;
        return true;
    }
    if (control &&
        (control == categoriesSection || control == featuresSection || control == characterSection))
    {
        const auto* header = static_cast<AM_View_Header*>(control);
        showTagMenu(point, modifiers, std::string(), std::nullopt,
                    header->findValue<int64_t>("TagGroupID").value_or(-1));
        result = false;
        return true;
    }
    return false;
}

// ------------------------------------------------ scrolling and drawing

void AM_View_PresetInspector::updateScrollGeometry()
{
    scrollBar.frame = {bounds.x + bounds.w - scrollBarWidth, bounds.y, scrollBarWidth, bounds.h};
    scrollBar.track = {scrollBar.frame.x + 2.5f, scrollBar.frame.y + 2.5f, scrollBar.frame.w - 5.0f,
                       scrollBar.frame.h - 5.0f};
    scrollBar.step = scrollBarWidth;
    scrollBar.thumbDirty = 1;
}

void AM_View_PresetInspector::layoutContent()
{
    AM_ViewMan* viewMan = getViewMan();
    if (content && viewMan)
        content->performLayout(viewMan->getDrawingContext(), bounds);
}

void AM_View_PresetInspector::mouseDoubleClick(const AM_Point& point, uint32_t modifiers)
{
    mouseDown(point, modifiers);
}

bool AM_View_PresetInspector::mouseDown(const AM_Point& point, uint32_t modifiers)
{
    (void)modifiers;
    bool thumbHit = false;
    const bool moved = scrollBar.mouseDown(point, thumbHit);
    if (moved)
        invalidate();
    return thumbHit || moved;
}

void AM_View_PresetInspector::mouseDrag(const AM_Point& point, uint32_t modifiers)
{
    (void)modifiers;
    if (scrollBar.dragStart && scrollBar.mouseDrag(point))
        invalidate();
}

void AM_View_PresetInspector::mouseUp(const AM_Point& point, uint32_t modifiers)
{
    (void)modifiers;
    if (!scrollBar.dragStart)
        return;
    const bool moved = scrollBar.mouseDrag(point);
    scrollBar.dragStart.reset();
    if (moved)
        invalidate();
}

void AM_View_PresetInspector::mouseWheel(int32_t delta, uint32_t modifiers)
{
    (void)modifiers;
    if (scrollBar.mouseWheel(delta))
        invalidate();
}

void AM_View_PresetInspector::draw(AM_Context* context)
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
        // The stack and the sections re-place their children.
        content->relocate();
        for (AM_View_Header* section : {descriptionSection, usageSection, categoriesSection,
                                        featuresSection, characterSection})
            if (section)
                section->relocate();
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

void AM_View_PresetInspector::paintTree(AM_Context* context, const AM_Rect& dirty,
                                        bool drawControls, bool decorations, bool siblings)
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
