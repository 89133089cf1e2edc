// The preset inspector: construction, properties, the messages, the tick,
// the context presses, the double click and the sections' re-placing.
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

// The position of a name is its index in enum Colour, so "Name Background" at 9 answers to
// kNameBackground. The constructor asserts the count of 18 but not the order, so a new colour goes
// into both lists at the same place.
const AM_SlotName kInspectorColours[] = {"Background",        "Frame",
                                         "Header Background", "Header Text",
                                         "Header Frame",      "Header Line",
                                         "Tag Background",    "Tag Frame",
                                         "Tag Text",          "Name Background",
                                         "Name Text",         "Path Background",
                                         "Path Text",         "Author Background",
                                         "Author Text",       "Scrollbar Background",
                                         "Scrollbar Frame",   "Scrollbar Handle"};
// These follow the order of enum Graphic. The constructor passes kGraphicCount as the length and
// no assertion compares it with this array, so the two must be kept equal by hand.
const AM_SlotName kInspectorGraphics[] = {"Background", "Triangle Open", "Triangle Closed"};
// Nine ports without names, each taking a metadata text.
const uint32_t kTextTypes[] = {AM_ParamType::kTextBlock, AM_ParamType::kDataBlock};
const AM_ViewPortDefinition kInspectorPorts[] = {
    {0, "", 2, kTextTypes}, {1, "", 2, kTextTypes}, {2, "", 2, kTextTypes},
    {3, "", 2, kTextTypes}, {4, "", 2, kTextTypes}, {5, "", 2, kTextTypes},
    {6, "", 2, kTextTypes}, {7, "", 2, kTextTypes}, {8, "", 2, kTextTypes}};

} // namespace

// The tag panel draws the scroll bar and fold triangles for more than one control, so it is told
// here where they sit in this control's own numbering.
constexpr AM_View_TagPanel::Slots kInspectorSlots{
    AM_View_PresetInspector::kScrollbarBackground, AM_View_PresetInspector::kScrollbarFrame,
    AM_View_PresetInspector::kScrollbarHandle, AM_View_PresetInspector::kTriangleOpenGraphic,
    AM_View_PresetInspector::kTriangleClosedGraphic};
// Unlike the slots above, these indexes are fixed in the tag panel. Moving one of them in the
// enums stops the build here instead of giving the headers another colour.
static_assert(AM_View_PresetInspector::kBackground == AM_View_TagPanel::kBackgroundColour &&
              AM_View_PresetInspector::kBackgroundGraphic ==
                  AM_View_TagPanel::kBackgroundGraphicSlot &&
              AM_View_PresetInspector::kHeaderBackground ==
                  AM_View_TagPanel::kHeaderBackgroundColour &&
              AM_View_PresetInspector::kHeaderText == AM_View_TagPanel::kHeaderTextColour &&
              AM_View_PresetInspector::kHeaderLine == AM_View_TagPanel::kHeaderLineColour);

AM_View_PresetInspector::AM_View_PresetInspector(AM_ViewMan* viewMan, const AM_Rect& rect)
    : AM_View_TagPanel(viewMan, rect, kInspectorSlots)
{
    char name[AM_GuiObject::kNameBytes];
    AM_STD::sprintv(name, "%s %d", kTypeName, static_cast<int32_t>(getId()));
    setName(name);
    setFactory(&create);
    static_assert(sizeof kInspectorColours / sizeof kInspectorColours[0] == kColourCount);
    static_assert(sizeof kInspectorPorts / sizeof kInspectorPorts[0] == kPortCount);
    setupColoursAndGraphics(0, kPortCount, kInspectorPorts, 0, nullptr, kColourCount,
                            kInspectorColours, kGraphicCount, kInspectorGraphics, false);
}

AM_View_PresetInspector::~AM_View_PresetInspector() = default;

AM_ViewControl* AM_View_PresetInspector::create(AM_ViewMan* viewMan, const AM_Rect& rect)
{
    return new AM_View_PresetInspector(viewMan, rect);
}

// Looked up afresh on each call and null while there is no view manager, no interface or no such
// list. Callers test the result before using it.
ModulePresetList* AM_View_PresetInspector::library() const
{
    AM_ViewMan* viewMan = getViewMan();
    AM_View_Interface* provider = viewMan ? viewMan->getViewInterface() : nullptr;
    return provider ? provider->findModulePresetList(ModulePresetList::kLibraryModule) : nullptr;
}

// The table comes from the view manager, but it is handed out only once the library has a
// database. buildContent() and fillTagSection() stop on null, and refresh() then hides the
// metadata.
const AM_Tags::Description* AM_View_PresetInspector::tagModel() const
{
    ModulePresetList* list = library();
    if (!list || !list->getDatabase())
        return nullptr;
    return getViewMan() ? getViewMan()->getPresetTagTable() : nullptr;
}

int32_t AM_View_PresetInspector::getPropertyDescriptors(AM_View_Property* d)
{
    using namespace AM_PropertyType;
    // n is both the count so far and the next free place in d. The last call writes behind the
    // entries already made, and the sum is the total.
    int32_t n = addTagPanelProperties(d);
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
            // Only a real change of visibility asks for a rebuild. It is needed on showing,
            // because showFrom() keeps the children of a hidden panel hidden.
            if (isVisible(false) != shown)
            {
                shown = isVisible(false);
                rebuildPending = true;
            }
            break;
        case AM_ViewMsg::kTextInputDone:
            AM_STD::log("unsupported meta data type for text input.");
            break;
        // A move or trash of the shown preset, or a renamed folder above it,
        // changes its record without a new current preset: the changes of
        // the presets and of the folders show it afresh too.
        case AM_LibraryMessage::kCurrentPresetChanged:
        case AM_LibraryMessage::kPresetsChanged:
        case AM_LibraryMessage::kCurrentFolderChanged:
            rebuildPending = true;
            break;
        case AM_ViewMsg::kViewInitialized:
            // Brings `shown` in line with the present visibility first. This may raise
            // rebuildPending, which the build below then settles.
            receiveMessage(this, AM_ViewMsg::kLayerChanged, 0, nullptr);
            resetContentRect();
            updateScrollGeometry();
            if (drawingReady())
            {
                // The order matters: buildContent() makes the fields and sections, refresh() fills
                // them, and relayout() places them at their final heights.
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
            // Marks of other lists are ignored. The test for null keeps a message without a
            // pointer from matching a library() that is null as well.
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
        // Dropping the pending tag makes the next tick take the refresh() branch, which reads all
        // texts again, instead of updating the parameter of a single tag.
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
    AM_ViewMan* viewMan = getViewMan();
    if (wrappedAntialiased && viewMan && *wrappedAntialiased != viewMan->isTextAntialiased())
        rebuildPending = true;
    // A rebuild includes a refresh, so it goes first and ends the tick. An update that is also
    // pending keeps its flag and runs on a later tick. While drawing is not ready the rebuild
    // stays pending and the tick goes on to the update.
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
        // -1 stands for no tag. The ID is copied and cleared before the call, so one set during
        // updateMetaParameter() is not wiped afterwards.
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
    // Folding changes the height of one section, so those below it have to be placed again before
    // the repaint.
    layoutContent();
    invalidate();
}

// ------------------------------------------------------- the delegates

bool AM_View_PresetInspector::handlePress(AM_ViewControl* control, const AM_Point& point,
                                          uint32_t modifiers, bool& result)
{
    // The button carries the IDs that makeTagButton() stored in it; without a group ID the menu
    // gets -1. Returning true goes with a value in `result`, while the final false leaves `result`
    // untouched.
    if (auto* button = dynamic_cast<AM_StateButton::Control*>(control))
    {
        showTagMenu(point, modifiers, button->text, button->findValue<int64_t>("TagID"),
                    button->findValue<int64_t>("TagGroupID").value_or(-1));
        result = false;
        return true;
    }
    // Sections the tag model lacks are null, so without the first test a null control would match
    // one of them. The match also justifies the static_cast below. A section names a group but no
    // single tag, hence the empty text and ID.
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

// ------------------------------------------------------------ scrolling

void AM_View_PresetInspector::mouseDoubleClick(const AM_Point& point, uint32_t modifiers)
{
    // The second click of a quick pair counts as another press, so fast clicking loses none.
    mouseDown(point, modifiers);
}

void AM_View_PresetInspector::relocateContent()
{
    // The stack places the sections, and only then can each section place its own children.
    // `content` is used unchecked and must exist; a section may be null.
    content->relocate();
    for (AM_View_Header* section :
         {descriptionSection, usageSection, categoriesSection, featuresSection, characterSection})
        if (section)
            section->relocate();
}
