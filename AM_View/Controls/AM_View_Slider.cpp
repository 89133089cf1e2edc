// The slider: construction, its three ports with the value texts and the
// value hint, the layer selection of attached panes, the "Iterative Mode"
// preference, properties, script lines and the edit menu.
#include "AM_View/Controls/AM_View_Slider.h"

#include "AM_View/AM_ScriptText.h"
#include "AM_View/AM_View_Interface.h"
#include "AM_View/Controls/AM_View_ControlMenus.h"
#include "AM_View/Controls/AM_View_EditMenu.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/ParamInfo.h"
#include "ObjectLibrary/AM_ValueToStringObject.h"

#include <cmath>
#include <cstring>

namespace
{

// An accepted kInteger parameter makes the slider stepped in connectParameterPort. The other two
// types leave it continuous.
const uint32_t kValueTypes[] = {AM_ParamType::kFloat, AM_ParamType::kMeta, AM_ParamType::kInteger};
const uint32_t kMeterTypes[] = {AM_ParamType::kMeter};
const uint32_t kBlockTypes[] = {AM_ParamType::kDataBlock};
// Each row holds the port index, its name, the length of the type list and the list itself. The
// indices must agree with kValuePort, kFeedbackPort and kSnappingPort, and the count with the
// array it stands beside.
const AM_ViewPortDefinition kSliderPorts[] = {{0, "Slider Value", 3, kValueTypes},
                                              {1, "Feedback", 1, kMeterTypes},
                                              {2, "Snapping", 1, kBlockTypes}};
const AM_SlotName kSliderColours[] = {"Background", "Border", "Value"};
const AM_SlotName kSliderGraphics[] = {"SliderBackground", "SliderValue", "SliderHandle"};

constexpr const char* kIterativeKey = "Iterative Mode";
// notifyPreferenceChanged compares against the second and third of these texts literally, so a
// renamed choice must be renamed there too.
const AM_String32 kIterativeChoices[] = {AM_String32("Off"), AM_String32("Only Buttons"),
                                         AM_String32("All")};

// The row is built on the first call and lives until the program ends. collectPreferences hands
// out its address, so it must not become a temporary or a local without static.
const AM_PrefDefault& iterativePreference()
{
    static const AM_PrefDefault row = []
    {
        AM_PrefDefault r;
        r.section = "Slider";
        r.key = kIterativeKey;
        r.defaultValue = "Off";
        r.kind = 0;
        r.options = kIterativeChoices;
        r.optionCount = 3;
        r.scope = 1;
        return r;
    }();
    return row;
}

// Sub-codes of the edit menu (code 5) and of the snap entries.
constexpr int32_t kVerticalItem = 1;
// This shares the value 2 with kFirstSnapItem. The two don't collide, because handleMenuCommand
// looks at the menu context before it reads the sub-code.
constexpr int32_t kUpsideDownItem = 2;
constexpr int32_t kFirstSnapItem = 2;

using AM_View_ControlMenus::checkable;

} // namespace

// ------------------------------------------------------- layer selection

bool LayerSelectionExtension::setPane(AM_ViewControl* pane, int32_t index)
{
    // This branch overwrites whatever the slot held and returns false although the pane was
    // stored. The result therefore says whether the layers were recounted, not whether the pane
    // was taken. Index 0 and -1 skip the branch and go through the toggle below.
    if (index >= 1 && index < kPanes && panes[0])
    {
        panes[static_cast<size_t>(index)] = pane;
        return false;
    }
    // Null has to be tested first: the search below would match an empty slot for it and clear
    // nothing.
    if (!pane)
        panes.fill(nullptr);
    else if (auto found = std::find(panes.begin(), panes.end(), pane); found != panes.end())
        *found = nullptr;
    else if (auto free = std::find(panes.begin(), panes.end(), nullptr); free != panes.end())
        *free = pane;
    else
        return false;
    update();
    return true;
}

// The pane may be on its way out, so it is compared by address and not called. Its slots are
// emptied before update() runs, which asks the remaining panes for their layer counts.
void LayerSelectionExtension::forget(const AM_Object* pane)
{
    bool found = false;
    for (AM_ViewControl*& slot : panes)
        if (pane && slot && static_cast<const AM_Object*>(slot) == pane)
        {
            slot = nullptr;
            found = true;
        }
    if (found)
        update();
}

void LayerSelectionExtension::update()
{
    // The starting value also caps the result, so maxLayer is at most 31 however many layers the
    // panes have.
    int32_t fewest = 32;
    bool any = false;
    for (AM_ViewControl* pane : panes)
        if (pane)
        {
            any = true;
            fewest = std::min(fewest, pane->getLayerCount());
        }
    // The last layer that all attached panes share, counted from 0: panes with 4 and 6 layers give
    // 3. With no pane it is 0.
    maxLayer = any ? fewest - 1 : 0;
    // The panes are touched here only when the current layer has to come down, for example from 5
    // to 3. When maxLayer grows, the panes keep their layer until the next value change picks a
    // new one.
    if (currentLayer > maxLayer)
    {
        currentLayer = maxLayer;
        applyLayer();
    }
}

void LayerSelectionExtension::applyLayer()
{
    for (AM_ViewControl* pane : panes)
    {
        if (!pane)
            continue;
        // A pane stored by index comes in without a recount and can have fewer layers than
        // currentLayer. It then keeps its own layer and the mismatch is logged.
        if (currentLayer < pane->getLayerCount())
            pane->setCurrentLayer(currentLayer);
        else
            AM_STD::log("LayerSelectionExtension layer > numLayers,... check your code!");
    }
}

// ---------------------------------------------------------- construction

AM_View_Slider::AM_View_Slider(AM_ViewMan* viewMan, const AM_Rect& rect)
    : AM_View_ModClient(viewMan, rect)
{
    char name[AM_GuiObject::kNameBytes];
    AM_STD::sprintv(name, "%s %d", "Slider", static_cast<int32_t>(getId()));
    setName(name);
    setFactory(&create);
    setWheelDriven(true);
    // Each 3 is the length of the table that follows it and must change with that table.
    setupColoursAndGraphics(0, 3, kSliderPorts, 0, nullptr, 3, kSliderColours, 3, kSliderGraphics,
                            false);
}

AM_ViewControl* AM_View_Slider::create(AM_ViewMan* viewMan, const AM_Rect& rect)
{
    return new AM_View_Slider(viewMan, rect);
}

void AM_View_Slider::receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                                    void* pointer)
{
    // This message ends here and does not reach the base class. The others handled below are still
    // passed on to it.
    if (message == AM_ViewMsg::kLinkTarget)
    {
        AM_View_ControlMenus::offerAsLinkTarget(this, sender, argument, pointer);
        return;
    }
    // An attached pane that goes is let go, so that no value reaches it.
    if (message == AM_ViewMsg::kGoingAway)
        layerSelection.forget(sender);
    else if (message == AM_ViewMsg::kControlCloned && pointer)
        takeCopiesOfPanes(*static_cast<AM_ViewControl*>(pointer));
    AM_View_ModClient::receiveMessage(sender, message, argument, pointer);
}

// ------------------------------------------------------------------ ports

void AM_View_Slider::connectParameterPort(int32_t i, ParamInfo* parameter)
{
    // The travel is copied only from a parameter whose type the port accepts. After a null or
    // refused one, the old travel, stepped flag and value texts stay as they are.
    const PortDefinition* definition = getPortDefinition(i);
    if (parameter && definition && definition->accepts(parameter->type))
    {
        if (i == kValuePort)
        {
            minValue = parameter->minValue;
            maxValue = parameter->maxValue;
            defaultValue = parameter->defaultValue;
            stepped = parameter->type == AM_ParamType::kInteger ? 1 : 0;
            // The texts belong to the previous parameter, so they go even when the new one is not
            // an integer and gets no table.
            valueTexts.reset();
            valueTextCount = 0;
            if (stepped)
                valueTexts =
                    AM_View_ControlMenus::buildValueTexts(this, *parameter, valueTextCount);
        }
        else if (i == kFeedbackPort)
            setTimer(true);
    }
    AM_View_ModClient::connectParameterPort(i, parameter);
}

const void* AM_View_Slider::getPortValuePointer(int32_t i)
{
    // The address of the member itself is handed out, so it is good only as long as the slider
    // lives.
    return i == kValuePort ? &value : AM_View_ModClient::getPortValuePointer(i);
}

void AM_View_Slider::setParameterValue(int32_t i, const void* newValue)
{
    // The value is stored as it comes, without the clamping and layer selection of
    // changeParameterValue.
    if (i == kValuePort && newValue)
        value = *static_cast<const float*>(newValue);
    AM_View_ModClient::setParameterValue(i, newValue);
}

const char* AM_View_Slider::valueText(int32_t index) const
{
    // The index counts from the parameter's minimum and is not the value itself. Null means there
    // is no table or no such entry, and postHint then writes the plain number.
    return valueTexts && index >= 0 && index < valueTextCount
               ? valueTexts[static_cast<size_t>(index)].c_str()
               : nullptr;
}

void AM_View_Slider::postHint()
{
    const ParamInfo* parameter = getParamInfo(kValuePort);
    if (!parameter || !stepped)
        return;
    char text[40] = {};
    const Port* port = getPort(kValuePort);
    AM_ViewMan* viewMan = getViewMan();
    // Position in the text table: with a minimum of 3, the value 5 gives index 2.
    const auto index = static_cast<int32_t>(value - parameter->minValue);
    // A formatter chosen for the port wins over the listed text, and the listed text over the bare
    // integer.
    if (port && port->formatter)
        port->formatter->valueToString(viewMan, parameter, &value, text, sizeof text);
    else if (const char* listed = valueText(index))
        AM_STD::sprintv(text, "%s", listed);
    else
        AM_STD::sprintv(text, "%d", static_cast<int32_t>(value));
    AM_View_ControlMenus::postValueHint(this, parameter, text);
}

void AM_View_Slider::updateValueString(int32_t i, const void* shown)
{
    if (i == kValuePort && stepped)
        postHint();
    else
        AM_View_ModClient::updateValueString(i, shown);
}

void AM_View_Slider::changeParameterValue(int32_t i, const float* newValue)
{
    if (!newValue)
        return;
    // The clamp needs minValue <= maxValue, which setTravel does not check.
    const float v = std::clamp(*newValue, minValue, maxValue);
    const float range = maxValue - minValue;
    // An empty range divides by 1 instead of 0. Since v then equals minValue, t is 0 and layer 0
    // is picked.
    const float t = (v - minValue) / (range == 0.0f ? 1.0f : range);
    // With a travel of 0 to 10 and maxLayer 3, the value 5 gives t = 0.5 and round(1.5) = layer 2.
    layerSelection.currentLayer = static_cast<int32_t>(std::round(t * layerSelection.maxLayer));
    layerSelection.applyLayer();
    // The base class gets the clamped number, not the caller's. It is a local, so its address
    // holds only for this call.
    AM_View_ModClient::changeParameterValue(i, &v);
    if (i == kValuePort)
        postHint();
}

// Polls the feedback parameter on the timer that connectParameterPort starts, and repaints only
// when the number differs from the last one seen. While the slider is hidden feedbackValue is left
// alone, so a change made meanwhile is noticed on the first tick after it shows again.
void AM_View_Slider::timer()
{
    const ParamInfo* feedback = getParamInfo(kFeedbackPort);
    if (!feedback || !isVisible(true))
        return;
    const float v = getValue(kFeedbackPort);
    if (v != feedbackValue)
    {
        feedbackValue = v;
        invalidate();
    }
}

// ------------------------------------------------------------ preference

void AM_View_Slider::collectPreferences(std::vector<const AM_PrefDefault*>& rows)
{
    rows.push_back(&iterativePreference());
}

bool AM_View_Slider::listensToPreference(const char* key)
{
    return key && std::strcmp(key, kIterativeKey) == 0;
}

void AM_View_Slider::notifyPreferenceChanged(const char* key, const char* text)
{
    if (!listensToPreference(key))
        return;
    const std::string v = text ? text : "";
    // A text that is neither of these two turns the mode off, so an unknown choice is not an
    // error.
    iterativeMode = v == "Only Buttons" ? kOnlyButtons : (v == "All" ? kAll : kIterativeOff);
}

// ------------------------------------------------------------- properties

int32_t AM_View_Slider::getPropertyDescriptors(AM_View_Property* d)
{
    using namespace AM_PropertyType;
    // The base class fills the first n rows and this class appends seven, so the caller's array
    // needs room for both. The rows point at the members themselves and must not outlive the
    // slider.
    int32_t n = AM_View_ModClient::getPropertyDescriptors(d);
    d[n++] = {kFloat, "leftInset", nullptr, &leftInset, 0, 16, 0, 1};
    d[n++] = {kFloat, "rightInset", nullptr, &rightInset, 0, 16, 0, 1};
    d[n++] = {kFloat, "topInset", nullptr, &topInset, 0, 16, 0, 1};
    d[n++] = {kFloat, "bottomInset", nullptr, &bottomInset, 0, 16, 0, 1};
    d[n++] = {kYesNo, "feedbackIsValue", nullptr, &feedbackIsValue, 0, 1, 0, 1};
    d[n++] = {kYesNo, "wantRTZ", nullptr, &wantRTZ, 0, 1, 0, 1};
    d[n++] = {kYesNo, "enableRelative", nullptr, &enableRelative, 0, 1, 1, 1};
    return n;
}

void appendDirectionLine(std::string* out, const char* controlName, bool isVertical)
{
    AM_ScriptText::append(*out, "\nPROPERTY control='%s' name='direction' id='0' value='%s'",
                          controlName, isVertical ? "vertical" : "horizontal");
}

void AM_View_Slider::outputControl(std::string* out)
{
    AM_View_ModClient::outputControl(out);
    if (!out)
        return;
    // The name goes between single quotes in the script line, so it is made quotable first.
    const std::string name = AM_STD::quotableText(getName());
    appendDirectionLine(out, name.c_str(), vertical != 0);
    // The line is written only for the reversed order. A slider read without it keeps the initial
    // upsideDown of 0.
    if (upsideDown)
        AM_ScriptText::append(
            *out, "\nPROPERTY control='%s' name='order' id='0' value='upsideDown'", name.c_str());
}

void AM_View_Slider::outputProperties(std::string* out)
{
    AM_View_ModClient::outputProperties(out);
    if (!out)
        return;
    const std::string name = AM_STD::quotableText(getName());
    // The slot number is written as the id, and empty slots leave gaps. When the lines are read
    // back, setPane puts the first pane into the first free slot if slot 0 is still empty: a lone
    // pane saved with id 2 returns in slot 0.
    for (int32_t i = 0; i < LayerSelectionExtension::kPanes; ++i)
        if (const AM_ViewControl* pane = layerSelection.panes[static_cast<size_t>(i)])
            AM_ScriptText::append(*out,
                                  "\nPROPERTY control='%s' name='clientpane' id='%d' value='%s'",
                                  name.c_str(), i, AM_STD::quotableText(pane->getName()).c_str());
}

void AM_View_Slider::setProperty(const char* name, int32_t id, const char* text)
{
    if (name && text)
    {
        // Any text other than "vertical" makes the slider horizontal.
        if (std::strcmp(name, "direction") == 0)
            vertical = std::strcmp(text, "vertical") == 0 ? 1 : 0;
        else if (std::strcmp(name, "order") == 0)
            upsideDown = std::strcmp(text, "upsideDown") == 0 ? 1 : 0;
        else if (std::strcmp(name, "clientpane") == 0 && id >= 0 &&
                 id < LayerSelectionExtension::kPanes)
        {
            AM_ViewMan* viewMan = getViewMan();
            AM_ViewControl* root = viewMan ? viewMan->getRootPane() : nullptr;
            // The pane is looked up by name below the root pane, so it must exist before this line
            // is read. A name that isn't found, or isn't a view control, leaves the slots
            // unchanged.
            if (auto* pane =
                    root ? dynamic_cast<AM_ViewControl*>(root->findDescendant(text)) : nullptr)
                layerSelection.setPane(pane, id);
        }
    }
    AM_View_ModClient::setProperty(name, id, text);
}

void AM_View_Slider::cloned(AM_ViewControl* control)
{
    auto* copy = dynamic_cast<AM_View_Slider*>(control);
    if (!copy)
        return;
    copy->vertical = vertical;
    copy->upsideDown = upsideDown;
    // The attached panes, as the skin writes them for the copy too: it
    // selects their layers as its source does, or their copies' layers for
    // panes copied together with it.
    copy->layerSelection = layerSelection;
    // Covers the panes that were copied before this slider; later ones arrive through
    // kControlCloned. It must follow the copy of layerSelection, because takeCopiesOfPanes
    // compares the copy's slots with the source's.
    forEachControlOfEditor([copy](AM_ViewControl* made) { copy->takeCopiesOfPanes(*made); });
}

void AM_View_Slider::takeCopiesOfPanes(AM_ViewControl& made)
{
    // The slots are compared pairwise with those of the slider this one was copied from, so both
    // must keep the same slot order. Without such a source nothing happens.
    const auto* source = dynamic_cast<const AM_View_Slider*>(getPrototype());
    for (size_t i = 0; source && i < layerSelection.panes.size(); ++i)
        takeCopyFor(layerSelection.panes[i], source->layerSelection.panes[i], made);
}

// ------------------------------------------------------------- edit menu

bool AM_View_Slider::buildContextMenu(const AM_Point& point, bool open)
{
    if (!AM_View_EditMenu::title(*this, point, open))
        return false;
    AM_ViewMan* viewMan = getViewMan();
    // The base class is passed false because more entries follow. The caller's open goes to
    // finish() at the end.
    AM_View_ModClient::buildContextMenu(point, false);
    AM_View_EditMenu::separator(*this);
    // The item goes into the high half of the command and the code into the low half, which is how
    // handleMenuCommand takes them apart.
    viewMan->addMenuItem(0, AM_menuCommand(kVerticalItem, AM_EditMenuCmd_ControlSpecific),
                         "vertical", this, checkable(vertical != 0), 0);
    viewMan->addMenuItem(0, AM_menuCommand(kUpsideDownItem, AM_EditMenuCmd_ControlSpecific),
                         "upsideDown", this, checkable(upsideDown != 0), 0);
    AM_View_EditMenu::separator(*this);
    // The 1 is the sub-code by which handleMenuCommand tells a formatter choice from a pane
    // choice, which has 0.
    AM_View_ControlMenus::addFormatterMenu(this, kValuePort,
                                           AM_menuCommand(1, AM_EditMenuCmd_Object));
    AM_View_EditMenu::separator(*this);
    AM_View_ControlMenus::addAttachPaneMenu(this, AM_ViewMsg::kPaneEntries, &layerSelection);
    return AM_View_EditMenu::finish(*this, open);
}

bool AM_View_Slider::handleMenuCommand(const AM_Point& point, int32_t menuContext,
                                       int32_t entryIndex, const AM_MenuEntry* entry)
{
    // A missing entry or an empty command counts as handled and does not reach the base class.
    if (!entry || entry->command == 0)
        return true;
    // The command 0x00020005, for example, splits into code 5 and sub 2.
    const int32_t code = entry->command & 0xFFFF;
    const int32_t sub = entry->command >> 16;
    if (menuContext == AM_MenuType_EditMenu)
    {
        if (code == AM_EditMenuCmd_ControlSpecific &&
            (sub == kVerticalItem || sub == kUpsideDownItem))
        {
            // A reference to the member, so that the function below flips the slider's own field
            // and not a copy.
            uint8_t& flag = sub == kVerticalItem ? vertical : upsideDown;
            AM_View_EditMenu::changeSavedField(*this,
                                               sub == kVerticalItem ? "vertical" : "upsideDown",
                                               flag, [&flag] { flag = flag ? 0 : 1; });
            invalidate();
            return true;
        }
        if (code == AM_EditMenuCmd_Object && sub == 0)
        {
            // The entry carries the pane's address as an integer. It is passed on with index -1,
            // so setPane toggles it: an attached pane is removed, a new one is added, and null
            // empties all slots.
            auto* pane = reinterpret_cast<AM_ViewControl*>(static_cast<uintptr_t>(entry->data));
            // A pane with fewer layers lowers the layer every attached pane
            // shows: the step gives those back too.
            AM_View_ControlMenus::changeAttachedPanes(
                *this, layerSelection, layerSelection.panes, pane,
                [this, pane] { layerSelection.setPane(pane, -1); });
            return true;
        }
        if (code == AM_EditMenuCmd_Object && sub == 1)
        {
            // The entry's data becomes the port's formatter. With none set, postHint falls back to
            // the listed texts or the number.
            if (Port* port = getPort(kValuePort))
                AM_View_EditMenu::changeSavedField(
                    *this, "Value To String", port->formatter,
                    [port, entry]
                    {
                        port->formatter = reinterpret_cast<AM_ValueToStringObject*>(
                            static_cast<uintptr_t>(entry->data));
                    });
            invalidate();
            return true;
        }
    }
    else if (menuContext == AM_MenuType_ControlMenu)
    {
        // A sub-code below kFirstSnapItem wraps to a huge index here, so snap may be used only
        // after the range test that follows. Sub-code 2 is snap point 0.
        const auto snap = static_cast<size_t>(sub - kFirstSnapItem);
        if (code == AM_EditMenuCmd_ControlSpecific && sub >= kFirstSnapItem &&
            snap < snapPointCount)
        {
            // The position is a fraction of the travel: 0.25 on a travel of 10 to 20 sends 12.5.
            sendValue(minValue + (maxValue - minValue) * snapPoints[snap].position);
            return true;
        }
    }
    return AM_View_ModClient::handleMenuCommand(point, menuContext, entryIndex, entry);
}
