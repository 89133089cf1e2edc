// The pane: construction, layers and their names, collapsing, the layer
// parameter, children on layers, the script lines and the messages it
// answers.
#include "AM_View/AM_View_Pane.h"

#include "AM_View/AM_BlendModes.h"
#include "AM_View/AM_Colour.h"
#include "AM_View/AM_Context.h"
#include "AM_View/AM_Graphic.h"
#include "AM_View/AM_ScriptText.h"
#include "AM_View/AM_ShapePanels.h"
#include "AM_View/AM_SkinEditSteps.h"
#include "AM_View/AM_View_Interface.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_STD_Text.h"
#include "AudioModulesFrame/framework/ParamInfo.h"

#include <cmath>
#include <cstring>

namespace
{

// The constants kBackground, kBorder and kBackHighlight index this array, so its order must stay
// in step with them. The constructor passes the lengths of these arrays as plain numbers, so a new
// entry needs the count there changed too.
const AM_SlotName kPaneColours[] = {"Background", "Border", "BackHighlight", "Tint"};
const AM_SlotName kPaneGraphics[] = {"PaneBackground"};
const uint32_t kAnyParameter[] = {0, 1, 2, 3};
// Port 0 is the layer parameter: setParameterValue(), connectParameterPort() and timer() all act
// on index 0 alone.
const AM_ViewPortDefinition kPanePorts[] = {{0, "LayerMem", 4, kAnyParameter}};

constexpr int32_t kBackground = 0;
constexpr int32_t kBorder = 1;
constexpr int32_t kBackHighlight = 2;

// Layer 3 gives 8. An index outside the range gives 0, which matches no layer mask; the range test
// also keeps the shift from being undefined for negative or too large counts.
uint32_t layerBit(int32_t layer)
{
    return layer >= 0 && layer < AM_View_Pane::kMaxLayers ? 1u << layer : 0u;
}

// The descriptor holds the address of the pane's field, not its value, so it is usable only as
// long as the pane lives.
AM_View_Property yesNo(const char* name, uint8_t* value, float fallback)
{
    AM_View_Property p;
    p.type = AM_PropertyType::kYesNo;
    AM_STD::sprintv(p.name, "%s", name);
    p.value = value;
    p.maximum = 1.0f;
    p.resolution = 1.0f;
    p.defaultValue = fallback;
    return p;
}

// Sets no defaultValue, so that field stays as AM_View_Property initialises it, whatever the pane
// itself starts with. The value pointer must point to a field of the kind that type names.
AM_View_Property numeric(int32_t type, const char* name, void* value, float maximum,
                         float resolution, const AM_PropertyName* names)
{
    AM_View_Property p;
    p.type = type;
    AM_STD::sprintv(p.name, "%s", name);
    p.value = value;
    p.maximum = maximum;
    p.resolution = resolution;
    p.names = names;
    return p;
}

// Keeps at most 31 characters of a layer name.
void copyLayerName(char (&into)[AM_View_Pane::kLayerNameBytes], const char* name)
{
    // The name goes in as an argument, never as the format, so a percent sign in it stays text. A
    // null name becomes an empty one.
    AM_STD::sprintv(into, "%s", name ? name : "");
}

} // namespace

// Leaves a pane with one layer. The factory handed over is the plain create(), also for a pane
// that createCollapsible() turns collapsible afterwards; cloned() therefore sets that state on the
// copy itself.
AM_View_Pane::AM_View_Pane(AM_ViewMan* viewMan, const AM_Rect& rect) : AM_ViewControl(viewMan, rect)
{
    char paneName[32];
    AM_STD::sprintv(paneName, "%s %d", "Pane", static_cast<int32_t>(getId()));
    setName(paneName);
    setContainer(true);
    setLayerCount(1);
    // All names are filled, not just that of the one existing layer, so a layer added later
    // already has one: index 4 is "Layer 5".
    for (int32_t i = 0; i < kMaxLayers; ++i)
        AM_STD::sprintv(layerNames[i], "Layer %d", i + 1);
    setupColoursAndGraphics(0, 1, kPanePorts, 0, nullptr, 4, kPaneColours, 1, kPaneGraphics, false);
    setFactory(&create);
}

// The offscreen rendering belongs to the pane. The layer graphics are only referenced and are not
// deleted here.
AM_View_Pane::~AM_View_Pane()
{
    delete offscreen;
}

AM_ViewControl* AM_View_Pane::create(AM_ViewMan* viewMan, const AM_Rect& rect)
{
    return new AM_View_Pane(viewMan, rect);
}

AM_ViewControl* AM_View_Pane::createCollapsible(AM_ViewMan* viewMan, const AM_Rect& rect)
{
    auto* pane = new AM_View_Pane(viewMan, rect);
    pane->setCollapsible();
    return pane;
}

// All rounded panes of one view manager share a single graphic, found by its name. The first call
// builds it when the skin has none, so a change to that graphic shows on each of these panes.
// Without a view manager the pane comes back plain.
AM_ViewControl* AM_View_Pane::createRounded(AM_ViewMan* viewMan, const AM_Rect& rect)
{
    auto* pane = new AM_View_Pane(viewMan, rect);
    if (!viewMan)
        return pane;
    AM_Graphic* shape = viewMan->findGraphic("defaultRoundRect");
    if (!shape)
    {
        auto* rounded = new AM_RoundRect(viewMan, static_cast<int32_t>(viewMan->getCurrentTheme()));
        rounded->border = 0.1f;
        rounded->radius = 0.1f;
        rounded->setName("defaultRoundRect");
        // A colour the skin lacks leaves the shape's own colour in that slot.
        if (AM_Colour* background = viewMan->findColour("defaultBackground"))
            rounded->setColour(0, background);
        if (AM_Colour* border = viewMan->findColour("defaultBorder"))
            rounded->setColour(1, border);
        // The name is set before this, because the next call finds the shape only by that name.
        viewMan->addGraphic(rounded);
        shape = rounded;
    }
    // A new pane is on layer 0, so the shape becomes the graphic of layer 0 and of the base
    // control.
    pane->setGraphic(shape, 0);
    return pane;
}

// The table is static because descriptors keep a pointer to it after the call. It is filled on the
// first call, recognised by the empty first name, and the one element beyond the last mode stays
// empty.
const AM_PropertyName* AM_View_Pane::blendModeChoices()
{
    static AM_PropertyName names[AM_BlendMode::kCount + 1] = {};
    if (names[0][0] == 0)
        for (int i = 0; i < AM_BlendMode::kCount; ++i)
            AM_STD::sprintv(names[i], "%s", blendModeNames[static_cast<size_t>(i)].c_str());
    return names;
}

const char* AM_View_Pane::getTypeName() const
{
    return collapsible ? "CollPane" : "Pane";
}

AM_Graphic* AM_View_Pane::getLayerGraphic(int32_t layer) const
{
    return layer >= 0 && layer < kMaxLayers ? layerGraphics[layer] : nullptr;
}

// The limit is the size of the name array, not the layer count: a layer not yet in use also
// returns its name. Outside the array the result is null.
const char* AM_View_Pane::getLayerName(int32_t index) const
{
    return index >= 0 && index < kMaxLayers ? layerNames[index] : nullptr;
}

// Only marks the pane; nothing collapses until the next selectLayer() or "layer" script line looks
// at the current layer's name.
void AM_View_Pane::setCollapsible()
{
    collapsible = 1;
    setTimer(true);
}

// ------------------------------------------------------------- layers

void AM_View_Pane::applyCollapse(const char* layerName)
{
    // A layer named "-" is the collapsed one. The parent changes height only when this pane lies
    // at its bottom edge, within 5 units. Example: parent from 0 to 200, pane from 100 to 200.
    // Collapsing finds 200 > 195 and shrinks the parent to 100; expanding finds 195 > 100 and
    // grows it back to 200. Expanding once more finds 195 > 200 false and changes nothing.
    const float bottom = bounds.y + bounds.h;
    AM_ViewControl* up = getParentControl();
    const AM_Rect* parentRect = up ? up->getRect() : nullptr;
    if (layerName && std::strcmp(layerName, "-") == 0)
    {
        if (parentRect && parentRect->y + parentRect->h > bottom - 5.0f)
        {
            // Invalidated before shrinking, so that the strip the parent gives up is still
            // covered; when growing, the order is reversed to cover the strip gained.
            up->invalidate();
            up->growBy(0.0f, 0.0f, 0.0f, -bounds.h, false);
        }
        collapsed = 1;
        return;
    }
    if (parentRect && bottom - 5.0f > parentRect->y + parentRect->h)
    {
        up->growBy(0.0f, 0.0f, 0.0f, bounds.h, false);
        up->invalidate();
    }
    collapsed = 0;
}

void AM_View_Pane::selectLayer(int32_t index)
{
    // An index past the end goes to layer 0 and is not clamped to the last one: with three layers,
    // 5 selects 0.
    if (index < 0 || index >= getLayerCount())
        index = 0;
    // A cached rendering shows the layer it was made of.
    if (index != currentLayer)
        offscreenValid = 0;
    // Runs even when the index stays the same, which is how renaming the current layer to or from
    // "-" takes effect.
    if (collapsible)
        applyCollapse(layerNames[index]);
    AM_ViewControl* child = getFirstChildControl();
    // The old layer must be hidden while currentLayer still names it, and before the new one is
    // shown: a child on both layers is hidden here and shown again below. The call on the first
    // child walks on through its siblings.
    if (child && index != currentLayer)
        child->showForLayer(false, layerBit(currentLayer), true);
    currentLayer = static_cast<uint8_t>(index);
    // In a hidden pane the new layer's children are hidden too, not shown.
    if (child)
        child->showForLayer(visible != 0, layerBit(index), true);
    sendMessage(AM_ViewKind::kControl, AM_ViewMsg::kLayerChanged, static_cast<uint32_t>(index),
                nullptr);
    invalidate();
}

// Changes the parameter first, then the pane, so the layer switches even with no parameter or
// provider. A meter is only read, so it is never written here. Range checks are left to
// setParameterValue() and selectLayer().
void AM_View_Pane::setCurrentLayer(int32_t index)
{
    ParamInfo* parameter = getParamInfo(0);
    AM_View_Interface* provider = getViewMan() ? getViewMan()->getViewInterface() : nullptr;
    const auto value = static_cast<float>(index);
    if (parameter && !layerParamIsMeter && provider)
        provider->view_setParameter(static_cast<int32_t>(parameter->ParamID), &value);
    setParameterValue(0, &value);
}

void AM_View_Pane::addLayer()
{
    if (getLayerCount() >= kMaxLayers)
    {
        AM_STD::log("ERROR: %s has %d layers already; no layer added", getName(), kMaxLayers);
        return;
    }
    // The count must rise before the selection, since selectLayer() would send an index equal to
    // the old count back to layer 0.
    setLayerCount(getLayerCount() + 1);
    setCurrentLayer(getLayerCount() - 1);
}

void AM_View_Pane::cloned(AM_ViewControl* copy)
{
    auto* pane = dynamic_cast<AM_View_Pane*>(copy);
    if (!pane)
        return;
    pane->setLayerCount(getLayerCount());
    std::memcpy(pane->layerNames, layerNames, sizeof layerNames);
    // Layer 0's graphic is the control's slot 0, which the base clone gave.
    for (int32_t i = 1; i < kMaxLayers; ++i)
    {
        pane->layerGraphics[i] = layerGraphics[i];
        if (layerGraphics[i])
            layerGraphics[i]->use(pane);
        // A graphic name the skin could not resolve is passed on as well, so that saving the copy
        // writes it out again.
        const std::string* kept = unfoundName(false, i);
        pane->keepUnfoundName(false, i, kept ? kept->c_str() : nullptr);
    }
    pane->movable = movable;
    pane->hideOnInit = hideOnInit;
    pane->rackMember = rackMember;
    // The copy shows the layer its own layer parameter holds, else the
    // original's. It takes the collapse state as it is: collapsing it anew
    // would shrink the parent a second time for one collapsed layer.
    int32_t layer = currentLayer;
    if (pane->getParamInfo(0) && !pane->layerParamIsMeter)
    {
        const float value = pane->getValue(0);
        // Same rule as setParameterValue(): 2.7 gives layer 2, and a value that is not finite or
        // reaches the limit gives 0. The test comes first because converting such a float to an
        // integer is undefined.
        layer =
            std::isfinite(value) && std::fabs(value) < kMaxLayers ? static_cast<int32_t>(value) : 0;
    }
    // Switched off so that selectLayer() skips applyCollapse() and leaves the parent's height
    // alone. The collapsed state is copied afterwards, and the pane is made collapsible again
    // last.
    pane->collapsible = 0;
    pane->selectLayer(layer);
    pane->collapsed = collapsed;
    if (collapsible)
        pane->setCollapsible();
}

// Accepts any index of the name array and does not raise the layer count, unlike the "layer"
// script line.
void AM_View_Pane::setLayerName(int32_t index, const char* layerName)
{
    if (index < 0 || index >= kMaxLayers)
    {
        AM_STD::log("ERROR: %s has no layer %d; its name is ignored", getName(), index);
        return;
    }
    copyLayerName(layerNames[index], layerName);
    // Selecting the same layer again makes a collapsible pane judge the new name.
    if (index == currentLayer)
        setCurrentLayer(index);
}

// The value is read as a float. 1.9 selects layer 1, 40 selects 0, and -3 passes this test but is
// turned into 0 by selectLayer().
void AM_View_Pane::setParameterValue(int32_t i, const void* value)
{
    AM_ViewControl::setParameterValue(i, value);
    if (i != 0 || !value)
        return;
    const float layer = *static_cast<const float*>(value);
    // Truncated toward zero; what is no number selects layer 0.
    selectLayer(std::isfinite(layer) && std::fabs(layer) < kMaxLayers ? static_cast<int32_t>(layer)
                                                                      : 0);
}

void AM_View_Pane::connectParameterPort(int32_t i, ParamInfo* parameter)
{
    AM_ViewControl::connectParameterPort(i, parameter);
    if (i != 0 || !parameter)
        return;
    // The low byte of the type holds the parameter kind; the higher bits are masked off before
    // comparing.
    layerParamIsMeter = (parameter->type & 0xFF) == AM_ParamType::kMeter ? 1 : 0;
    // A meter has to be polled by timer(). For a pane that is neither collapsible nor on a meter
    // this switches the timer off.
    setTimer(collapsible || layerParamIsMeter);
}

// Follows a meter, rounding to the nearest layer where setParameterValue() truncates: 1.6 selects
// layer 2, and a following 2.2 rounds to 2 again and returns early. The comparison is with the
// last reading, not the current layer, so a layer chosen another way stays until the reading
// changes.
void AM_View_Pane::timer()
{
    if (!layerParamIsMeter)
        return;
    const float read = getValue(0);
    const float rounded = std::floor(read + 0.5f);
    if (polledLayerValid && static_cast<float>(polledLayer) == rounded)
        return;
    polledLayer = std::isfinite(rounded) && std::fabs(rounded) < kMaxLayers
                      ? static_cast<int32_t>(rounded)
                      : 0;
    polledLayerValid = 1;
    selectLayer(polledLayer);
}

void AM_View_Pane::showForLayer(bool show, uint32_t layerBits, bool siblings)
{
    AM_ViewControl* next = getNextControl();
    // A pane with hideOnInit does not appear when a walk over siblings shows a layer: it hides
    // itself and hands the unchanged request to the next control. Only a call with siblings false
    // can show it. The inner call passes false, so it does not come back into this branch.
    if (hideOnInit && siblings)
    {
        showForLayer(false, layerBits, false);
        if (next)
            next->showForLayer(show, layerBits, true);
        return;
    }
    if ((layerMask & layerBits) != 0)
    {
        const bool changes = (visible != 0) != show;
        // Reported only on a real change of visibility, so repeated calls with the same state do
        // not repeat the request.
        if (isAboveOverlays && changes && getViewMan())
            getViewMan()->changeOverlaySuppression(show);
        if (visible && !show)
            invalidate();
        state &= ~AM_ControlState::kSelected;
        visible = show ? 1 : 0;
    }
    if (AM_ViewControl* child = getFirstChildControl())
    {
        // The order matters for a child on several layers. With layer 2 current, a child on layers
        // 0 and 2 is hidden by the first call, through bit 0, and shown again by the second; the
        // other way round it would end up hidden.
        child->showForLayer(false, ~layerBit(currentLayer), true);
        child->showForLayer(visible != 0, layerBit(currentLayer), true);
    }
    if (siblings && next)
        next->showForLayer(show, layerBits, true);
    invalidate();
}

// The mask kAllLayers stands for no particular choice and becomes the current layer: with layer 2
// current the child gets mask 4.
void AM_View_Pane::addChild(AM_ViewControl* child, uint32_t mask, bool offsetToParent)
{
    if (!child)
        return;
    if (mask == kAllLayers)
        mask = layerBit(currentLayer);
    AM_ViewControl::addChild(child, mask, offsetToParent);
    // A child added to another layer, or to a hidden pane, must not show. The siblings argument is
    // false so that the controls after it keep their state.
    if (!visible || (mask & layerBit(currentLayer)) == 0)
        child->showForLayer(false, kAllLayers, false);
}

// Brings the child's layer forward here, then tells the parent about this pane, so each enclosing
// pane in turn switches to the layer that holds the next one down.
void AM_View_Pane::notifyParent(AM_ViewControl* child)
{
    if (child)
        receiveMessage(child, AM_ViewMsg::kMakeVisible, 0, nullptr);
    if (AM_ViewControl* up = getParentControl())
        up->notifyParent(this);
}

// The slot argument is ignored; the graphic goes to the current layer. Layer 0 is shared with the
// base control's slot 0, and the other layers are registered here.
void AM_View_Pane::setGraphic(AM_Graphic* graphic, int32_t)
{
    layerGraphics[currentLayer] = graphic;
    if (currentLayer == 0)
    {
        AM_ViewControl::setGraphic(graphic, 0);
    }
    else
    {
        // Forgets a name kept from the script, or outputControl() would still write it when the
        // layer is left without a graphic.
        keepUnfoundName(false, currentLayer, nullptr);
        if (graphic)
            graphic->use(this);
    }
    invalidate();
}

// ------------------------------------------------------------ messages

void AM_View_Pane::showChildOnItsLayer(AM_ViewControl* child)
{
    if ((child->getLayerMask() & layerBit(currentLayer)) != 0)
        return;
    // Takes the lowest layer the child is on: mask 12 gives layer 2. A child on no layer at all
    // leads to layer 0.
    int32_t wanted = 0;
    for (int32_t i = 0; i < kMaxLayers; ++i)
        if ((child->getLayerMask() & layerBit(i)) != 0)
        {
            wanted = i;
            break;
        }
    // The current control stays visible: when it lies below this pane, the
    // child on its way up must show on the new layer too.
    AM_ViewControl* current = getViewMan() ? getViewMan()->getCurrentControl() : nullptr;
    // Climbs from the current control to the direct child of this pane, the one whose mask refers
    // to this pane's layers. If the control lies elsewhere, the loop ends without objecting.
    for (AM_ViewControl* up = current; up; up = up->getParentControl())
    {
        if (up->getParentControl() != this)
            continue;
        if ((up->getLayerMask() & layerBit(wanted)) == 0)
        {
            AM_STD::log("Can not switch layer because current control would become invisible");
            return;
        }
        break;
    }
    setCurrentLayer(wanted);
}

void AM_View_Pane::adoptFromSelection(AM_ViewControl* sender, uint32_t mask)
{
    if (sender == this || (state & AM_ControlState::kGroupMember) != 0)
        return;
    const float before = sender->getRect()->x;
    // Done before unlinking, while the control still has its old place. It must leave its old
    // parent before addChild() links it here.
    sender->invalidate();
    sender->unlink();
    addChild(sender, mask, false);
    AM_STD::log("%s - %f %f", sender->getName(), static_cast<double>(before),
                static_cast<double>(sender->getRect()->x));
}

// With a BackHighlight colour, a matching name frames that layer, and argument 0 removes the
// frame. Without the colour, the pane just switches layer, and only for argument 1 with two or
// more layers.
void AM_View_Pane::followHint(uint32_t argument, const char* hint)
{
    bool matched = false;
    if (getColour(kBackHighlight))
    {
        // A cached rendering holds the frame as it was.
        const uint32_t framed = highlight;
        for (int32_t i = 0; hint && i < getLayerCount(); ++i)
        {
            if (std::strcmp(layerNames[i], hint) != 0)
                continue;
            matched = true;
            if (argument == 0)
            {
                highlight = kNoHighlight;
            }
            else
            {
                highlight = static_cast<uint32_t>(i);
                // Layer 0 is framed without being switched to.
                if (i != 0 && i != currentLayer)
                    setCurrentLayer(i);
            }
        }
        if (highlight != framed)
            offscreenValid = 0;
        if (visible)
            invalidate();
    }
    else if (argument == 1 && getLayerCount() >= 2)
    {
        // The hint must not be null here; receiveMessage() passes on only messages that carry a
        // text.
        for (int32_t i = 0; i < getLayerCount(); ++i)
            if (std::strcmp(layerNames[i], hint) == 0)
            {
                matched = true;
                if (i != currentLayer)
                    setCurrentLayer(i);
            }
    }
    // A hidden pane cannot show its layer, so it asks the parent to bring it forward, with itself
    // as the sender.
    if (matched && !visible)
        if (AM_ViewControl* up = getParentControl())
            up->receiveMessage(this, AM_ViewMsg::kMakeVisible, 0, nullptr);
}

void AM_View_Pane::receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                                  void* pointer)
{
    // Null when the sender is not a control; the cases that use it test for that.
    auto* from = dynamic_cast<AM_ViewControl*>(sender);
    switch (message)
    {
        case AM_ViewMsg::kPaneEmbedToLayerReply:
            if (from)
                adoptFromSelection(from, argument);
            break;
        case AM_ViewMsg::kTextInputDone:
            // The name entered is one step of the history.
            if (renamedLayer >= 0 && pointer == layerNames[renamedLayer])
            {
                // The message is matched by the address of the name buffer, not by its text.
                // Clearing renamedLayer afterwards keeps a second message from recording the same
                // rename again.
                AM_SkinEditSteps::keepTextEntered(*this, "layer", layerNames[renamedLayer],
                                                  renamedLayerBefore);
                renamedLayer = -1;
            }
            if (pointer == layerNames[currentLayer])
            {
                invalidate();
                return;
            }
            break;
        case AM_ViewMsg::kViewInitialized:
            if (hideOnInit)
                showForLayer(false, kAllLayers, false);
            break;
        case AM_ViewMsg::kHintText:
            if (pointer)
                followHint(argument, static_cast<const char*>(pointer));
            break;
        case AM_ViewMsg::kMakeVisible:
            // The pane's own message is left out, because its mask refers to the parent's layers,
            // not to its own.
            if (from && from != this)
                showChildOnItsLayer(from);
            break;
        default:
            break;
    }
    AM_ViewControl::receiveMessage(sender, message, argument, pointer);
}

// --------------------------------------------------------- script lines

int32_t AM_View_Pane::getPropertyDescriptors(AM_View_Property* descriptors)
{
    using AM_PropertyType::kFloat;
    using AM_PropertyType::kInteger;
    // The caller's array needs room for the ten entries, and the returned count must follow any
    // change to the list. The entries point straight at the pane's fields.
    descriptors[0] = numeric(kInteger, "BlendMode", &blendMode, 12.0f, 1.0f, blendModeChoices());
    descriptors[1] = numeric(kFloat, "Inset", &inset, 10.0f, 1.0f, nullptr);
    descriptors[2] = numeric(kFloat, "Radius", &radius, 30.0f, 0.1f, nullptr);
    descriptors[3] = yesNo("useOffscreen", &useOffscreen, 0.0f);
    descriptors[4] = yesNo("keepOffscreenCached", &keepOffscreenCached, 1.0f);
    descriptors[5] = yesNo("filtersOnBackground", &filtersOnBackground, 1.0f);
    descriptors[6] = yesNo("isAboveOverlays", &isAboveOverlays, 1.0f);
    // The z layer is the base's u32; the property reads it as an int32.
    descriptors[7] =
        numeric(kInteger, "Z Layer", reinterpret_cast<int32_t*>(&zLayer), 127.0f, 1.0f, nullptr);
    descriptors[8] = yesNo("clickThrough", &clickThrough, 0.0f);
    descriptors[9] = yesNo("disableStandardMenu", &disableStandardMenu, 0.0f);
    return 10;
}

// A flag that is off leaves no line, which matches setProperty(), where only YES has an effect on
// these flags.
void AM_View_Pane::writeFlagLine(std::string& out, const char* flagName, uint8_t on) const
{
    if (on)
        AM_ScriptText::append(out, "\nPROPERTY control='%s' name='%s' id='0' value='YES'",
                              AM_STD::quotableText(getName()).c_str(), flagName);
}

void AM_View_Pane::outputControl(std::string* out)
{
    AM_ViewControl::outputControl(out);
    if (!out)
        return;
    const std::string name = AM_STD::quotableText(getName());
    // Writing a name for each layer also saves the layer count, since setProperty() raises the
    // count to fit the highest index it reads.
    for (int32_t i = 0; i < getLayerCount() && i < kMaxLayers; ++i)
    {
        AM_ScriptText::append(*out, "\nPROPERTY control='%s' name='layer' id='%d' value='%s'",
                              name.c_str(), i, AM_STD::quotableText(layerNames[i]).c_str());
        if (i < 1)
            continue;
        const char* graphic =
            getViewMan() ? getViewMan()->getGraphicName(layerGraphics[i]) : nullptr;
        // With no graphic to name, the name the skin could not resolve is written back, so loading
        // and saving does not lose it.
        const std::string* unfound = graphic ? nullptr : unfoundName(false, i);
        if (graphic || unfound)
            AM_ScriptText::append(
                *out, "\nPROPERTY control='%s' name='graphics' id='%d' value='%s'", name.c_str(), i,
                AM_STD::quotableText(graphic ? graphic : unfound->c_str()).c_str());
    }
    writeFlagLine(*out, "movable", movable);
    writeFlagLine(*out, "hideOnInit", hideOnInit);
    writeFlagLine(*out, "RackMember", rackMember);
    writeFlagLine(*out, "clickThrough", clickThrough);
    writeFlagLine(*out, "disableStandardMenu", disableStandardMenu);
}

void AM_View_Pane::outputProperties(std::string* out)
{
    AM_ViewControl::outputProperties(out);
    if (!out)
        return;
    // A pane starts with corners of 12, the second blend mode and under the
    // overlays, none of them its property's default: the default set in the
    // inspector is written too, or the skin read again would give the
    // starting value.
    static constexpr AM_InitialValue kInitialValues[] = {
        {"BlendMode", 1.0f}, {"Radius", 12.0f}, {"isAboveOverlays", 0.0f}};
    // The values in the table must follow the pane's starting values; if one changes there, its
    // entry here has to change too.
    AM_View_Property::writeInitialValueLines(*out, *this, kInitialValues,
                                             static_cast<int32_t>(std::size(kInitialValues)),
                                             "PROPERTY", "control", getName(), 0);
}

void AM_View_Pane::setProperty(const char* name, int32_t id, const char* value)
{
    AM_ViewControl::setProperty(name, id, value);
    if (!name || !value)
        return;
    if (std::strcmp(name, "graphics") == 0 && id >= 0 && id < kMaxLayers)
    {
        // The word "none" clears the layer on purpose: no name is kept and no error is logged.
        const bool none = std::strcmp(value, "none") == 0;
        AM_Graphic* graphic = getViewMan() && !none ? getViewMan()->findGraphic(value) : nullptr;
        layerGraphics[id] = graphic;
        if (id < 1)
            return;
        // Slot 0 is the control's own, which the line above kept or used.
        keepUnfoundName(false, id, graphic || none ? nullptr : value);
        if (graphic)
            graphic->use(this);
        else if (!none)
            AM_STD::log("ERROR: %s: pane %s names the graphic '%s' for layer %d, which the skin "
                        "does not have; the layer goes without it, and the name is kept for the "
                        "save",
                        AM_ViewMan::readingPlace().c_str(), getName(), value, id);
        return;
    }
    if (std::strcmp(name, "layer") == 0)
    {
        // Script lines are outside input: a layer beyond the 32 is refused.
        if (id < 0 || id >= kMaxLayers)
        {
            AM_STD::log("ERROR: %s: layer %d outside 0..%d ignored", getName(), id, kMaxLayers - 1);
            return;
        }
        // The count only grows. A line for layer 3 on a new pane gives four layers, and those
        // without a line keep their built-in names.
        if (getLayerCount() < id + 1)
            setLayerCount(id + 1);
        copyLayerName(layerNames[id], value);
        if (collapsible && id == currentLayer)
            applyCollapse(layerNames[id]);
        ParamInfo* parameter = getParamInfo(0);
        AM_View_Interface* provider = getViewMan() ? getViewMan()->getViewInterface() : nullptr;
        if (parameter && !layerParamIsMeter && provider)
        {
            const float current =
                provider->getParameterValue(static_cast<int32_t>(parameter->ParamID), false);
            // The parameter may have asked for this layer before it existed. With the parameter at
            // 2 and only one layer, selectLayer() fell back to 0; once the line for layer 2 raises
            // the count to 3, the value is applied again. It is truncated, so 2.7 matches too.
            if (std::isfinite(current) && std::trunc(current) == static_cast<float>(id))
                setParameterValue(0, &current);
        }
        return;
    }
    struct Flag
    {
        const char* name;
        uint8_t* field;
    };
    const Flag onFlags[] = {{"movable", &movable},
                            {"hideOnInit", &hideOnInit},
                            {"RackMember", &rackMember},
                            {"clickThrough", &clickThrough},
                            {"disableStandardMenu", &disableStandardMenu}};
    // Any value other than YES is ignored, so a line can set these flags but not clear them.
    for (const Flag& flag : onFlags)
        if (std::strcmp(name, flag.name) == 0 && std::strcmp(value, "YES") == 0)
            *flag.field = 1;
    // This name and the next reach fields that getPropertyDescriptors() lists under other names.
    // Here only NO has an effect.
    if (std::strcmp(name, "OScache") == 0 && std::strcmp(value, "NO") == 0)
        keepOffscreenCached = 0;
    if (std::strcmp(name, "FxOnback") == 0 && std::strcmp(value, "NO") == 0)
        filtersOnBackground = 0;
}
