// The MIDI-learn overlay: looking through itself, the covered controls,
// learn and unlearn clicks, presses and wheels passed to racks and layer
// selectors, the map-version polling and messages, and the dimmed
// background with its softened mask and the learn indicators.
#include "AM_View/Controls/AM_View_MidiLearnPane.h"

#include "AM_View/AM_Colour.h"
#include "AM_View/AM_Context.h"
#include "AM_View/Controls/AM_View_Button.h"
#include "AM_View/Controls/AM_View_ControlLink.h"
#include "AM_View/Controls/AM_View_LayerSelector.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/AM_InterComSubjects.h"
#include "AudioModulesFrame/framework/AM_ObjectMessages.h"
#include "AudioModulesFrame/framework/AM_View_Property.h"
#include "AudioModulesFrame/framework/ParamInfo.h"
#include "ObjectLibrary/MidiAssignMap.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace
{

const uint32_t kAnyParameter[] = {0, 1, 2, 3};
const AM_ViewPortDefinition kOverlayPorts[] = {{0, "LayerMem", 4, kAnyParameter}};
const AM_SlotName kOverlayColours[] = {"Background", "Border", "BackHighlight", "Tint"};
const AM_SlotName kOverlayGraphics[] = {"Background"};
constexpr int32_t kBackgroundColour = 0;
constexpr float kSmear = 0.2f;

// Several parameters are learnt (and unlearnt) together only on these.
bool learnsAsGroup(AM_ViewControl* control)
{
    return dynamic_cast<AM_View_ControlLink*>(control) || dynamic_cast<AM_View_Button*>(control);
}

int32_t idOf(const ParamInfo* parameter)
{
    return static_cast<int32_t>(parameter->ParamID);
}

} // namespace

AM_View_MidiLearnPane::AM_View_MidiLearnPane(AM_ViewMan* viewMan, const AM_Rect& rect)
    : AM_View_Pane(viewMan, rect)
{
    char paneName[AM_GuiObject::kNameBytes];
    AM_STD::sprintv(paneName, "%s %d", "MidiLearnPane", static_cast<int32_t>(getId()));
    setName(paneName);
    setFactory(&create);
    setupColoursAndGraphics(0, 1, kOverlayPorts, 0, nullptr, 4, kOverlayColours, 1,
                            kOverlayGraphics, true);
    // Overlays of several editors spread their polls over the ticks.
    pollCounter = static_cast<uint32_t>(getId() % 50);
}

AM_View_MidiLearnPane::~AM_View_MidiLearnPane()
{
    delete maskContext;
    delete layerContext;
}

AM_ViewControl* AM_View_MidiLearnPane::create(AM_ViewMan* viewMan, const AM_Rect& rect)
{
    return new AM_View_MidiLearnPane(viewMan, rect);
}

bool AM_View_MidiLearnPane::isLearnable(const AM_ViewControl* control)
{
    return control && control->isMidiLearnable();
}

bool AM_View_MidiLearnPane::passesClicksThrough(const AM_ViewControl* control)
{
    if (!control)
        return false;
    if (std::strcmp(control->getTypeName(), "Rack") == 0)
        return true;
    const auto* selector = dynamic_cast<const AM_View_LayerSelector*>(control);
    return selector && std::strcmp(control->getTypeName(), "LayerSelector") == 0 &&
           selector->isThroughMidiLearn();
}

int32_t AM_View_MidiLearnPane::getPropertyDescriptors(AM_View_Property* descriptors)
{
    const int32_t n = AM_View_Pane::getPropertyDescriptors(descriptors);
    descriptors[n] = {AM_PropertyType::kFloat,
                      "clickThroughAlpha",
                      nullptr,
                      &clickThroughAlpha,
                      0.0f,
                      1.0f,
                      0.2f,
                      0.1f};
    return n + 1;
}

void AM_View_MidiLearnPane::outputProperties(std::string* out)
{
    AM_View_Pane::outputProperties(out);
    if (!out)
        return;
    // The overlay starts at another value than the property's default: the
    // default set in the inspector is written too, or the skin read again
    // would give the starting value.
    static constexpr AM_InitialValue kInitialValues[] = {
        {"clickThroughAlpha", kInitialClickThroughAlpha}};
    AM_View_Property::writeInitialValueLines(*out, *this, kInitialValues,
                                             static_cast<int32_t>(std::size(kInitialValues)),
                                             "PROPERTY", "control", getName(), 0);
}

// ------------------------------------------------------- looking through

AM_ViewControl* AM_View_MidiLearnPane::controlUnder(const AM_Point& point)
{
    AM_ViewMan* viewMan = getViewMan();
    AM_ViewControl* root = viewMan ? viewMan->getRootPane() : nullptr;
    if (!root)
        return nullptr;
    setClickThrough(true);
    AM_ViewControl* found = root->getControlInPoint(point, false, nullptr);
    setClickThrough(false);
    return found;
}

void AM_View_MidiLearnPane::collectCoveredControls()
{
    coveredControls.clear();
    AM_ViewMan* viewMan = getViewMan();
    AM_ViewControl* root = viewMan ? viewMan->getRootPane() : nullptr;
    if (!root)
        return;
    setClickThrough(true);
    root->checkTopmost(coveredControls, static_cast<int32_t>(getZLayer()) - 1);
    setClickThrough(false);
}

// ------------------------------------------------------------ the mouse

void AM_View_MidiLearnPane::learn(AM_ViewControl* control, const AM_Point& point)
{
    AM_ViewMan* viewMan = getViewMan();
    std::vector<ParamInfo*> learnable;
    control->collectLearnablePorts(learnable);
    if (learnable.size() == 1)
    {
        viewMan->startMidiLearn(idOf(learnable.front()));
        return;
    }
    if (learnable.empty())
    {
        AM_STD::log("weird control has no learnable params connected?");
        return;
    }
    if (learnsAsGroup(control))
    {
        AM_STD::log("weird control with many learnable params is AM_View_ControlLink...");
        viewMan->startMidiLearn(idOf(learnable.front()));
        for (size_t i = 1; i < learnable.size(); ++i)
            viewMan->addMidiLearnParameter(idOf(learnable[i]));
        return;
    }
    AM_STD::log("weird control has many learnable params...");
    viewMan->beginMenu(this, point, AM_MenuType_ControlMenu);
    control->collectLearnableParams(0);
    viewMan->showMenu(this, AM_MenuType_ControlMenu);
}

bool AM_View_MidiLearnPane::mouseDown(const AM_Point& point, uint32_t modifiers)
{
    AM_ViewMan* viewMan = getViewMan();
    if (!viewMan)
        return false;
    AM_ViewControl* control = controlUnder(point);
    if (control && !isLearnable(control) && passesClicksThrough(control))
    {
        // Taken as a press of the control's own, so that the layer it
        // switches to is a step of the history and its host's gestures
        // open, as without the overlay.
        const bool editing = (control->getStateFlags() & AM_ControlState::kEditMode) != 0;
        const bool accepted =
            editing ? control->mouseDown(point, modifiers) : control->beginDrag(point, modifiers);
        refreshTicks = kRefreshAfterInput;
        if (accepted)
            clickThroughTarget = control;
        return accepted;
    }
    if (isLearnable(control))
        learn(control, point);
    else
        viewMan->stopMidiLearn();
    invalidate();
    return AM_View_Pane::mouseDown(point, modifiers);
}

void AM_View_MidiLearnPane::mouseDoubleClick(const AM_Point& point, uint32_t modifiers)
{
    (void)modifiers;
    AM_ViewMan* viewMan = getViewMan();
    AM_ViewControl* control = controlUnder(point);
    if (!viewMan || !isLearnable(control))
        return;
    std::vector<ParamInfo*> learnable;
    control->collectLearnablePorts(learnable);
    if (learnable.size() == 1)
        viewMan->unlearnMidiController(idOf(learnable.front()));
    else if (learnable.size() > 1 && learnsAsGroup(control))
    {
        AM_STD::log("weird control is AM_View_ControlLink, will unlearn all midi assigns of "
                    "connected controls");
        for (const ParamInfo* parameter : learnable)
            viewMan->unlearnMidiController(idOf(parameter));
    }
    else if (learnable.size() > 1)
        AM_STD::log("weird control has many learnable params...don't know what to do..");
    viewMan->stopMidiLearn();
    invalidate();
}

void AM_View_MidiLearnPane::mouseDrag(const AM_Point& point, uint32_t modifiers)
{
    if (!clickThroughTarget)
        return;
    clickThroughTarget->dragTo(point, modifiers);
    invalidate();
    refreshTicks = kRefreshAfterInput;
}

void AM_View_MidiLearnPane::mouseUp(const AM_Point& point, uint32_t modifiers)
{
    (void)point;
    (void)modifiers;
    // The target gets no release; the host's gestures its press opened end.
    if (clickThroughTarget)
        clickThroughTarget->endDragGesture();
    clickThroughTarget = nullptr;
}

void AM_View_MidiLearnPane::mouseWheel(int32_t delta, uint32_t modifiers)
{
    AM_STD::log("AM_View_MidiLearnPane::mouseWheel( int amount, UInt32 inModifiers )");
    // The rack under the overlay's centre scrolls, wherever the pointer is.
    AM_ViewControl* control =
        controlUnder({bounds.x + bounds.w / 2.0f, bounds.y + bounds.h / 2.0f});
    AM_ViewControl* rack = control ? findParentRack(control) : nullptr;
    if (!rack)
        return;
    rack->mouseWheel(delta, modifiers);
    if (AM_ViewMan* viewMan = getViewMan())
        viewMan->startWheelGesture(this);
    invalidate();
    refreshTicks = kRefreshAfterInput;
}

// ------------------------------------------------------ showing and news

void AM_View_MidiLearnPane::showForLayer(bool show, uint32_t layerBits, bool siblings)
{
    // A show of a whole tree (the skin's, again after a script is loaded
    // into it) passes over an overlay marked to hide on init, as it passes
    // over such a pane: learning starts only when the overlay is shown on
    // its own (the view menu, a button).
    if (show && siblings && isHideOnInit())
    {
        if (AM_ViewControl* next = getNextControl())
            next->showForLayer(show, layerBits, true);
        return;
    }
    const bool wasVisible = visible != 0;
    // The learn pane has a single layer and hides the overlays itself: the
    // pane's layer switching and overlay suppression must not run for it.
    AM_ViewControl::showForLayer(show, layerBits, siblings); // NOLINT(bugprone-parent-virtual-call)
    AM_ViewMan* viewMan = getViewMan();
    if (!viewMan)
        return;
    if (wasVisible != (visible != 0))
        AM_View_OverlayState::hideOverlays(overlays, visible != 0, viewMan);
    if (visible)
        collectCoveredControls();
    viewMan->stopMidiLearn();
}

void AM_View_MidiLearnPane::receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                                           void* pointer)
{
    if (message == AM_Msg::kMidiAssignChanged)
    {
        if (isVisible(true))
            AM_STD::log("AM_View_MidiLearnPane::receiveMessage AM_Message_MidiAssignChanged will "
                        "redraw");
        refreshTicks = kRefreshAfterMessage;
        return;
    }
    if (message == AM_ViewMsg::kGoingAway && sender)
    {
        // A control that goes leaves no pointer behind in the lists.
        coveredControls.erase(std::remove(coveredControls.begin(), coveredControls.end(), sender),
                              coveredControls.end());
        if (sender == clickThroughTarget)
            clickThroughTarget = nullptr;
    }
    // An overlay marked to hide on init goes once the views are built, as a
    // pane does: no skin could otherwise open with learning off unless a
    // parameter drove its button.
    if (message == AM_ViewMsg::kViewInitialized && isHideOnInit())
        showForLayer(false, kAllLayers, false);
    // Layer names, hints and embedding are pane features the learn pane does
    // not offer, so the pane's own message handling is skipped.
    // NOLINTNEXTLINE(bugprone-parent-virtual-call)
    AM_ViewControl::receiveMessage(sender, message, argument, pointer);
}

void AM_View_MidiLearnPane::reload()
{
    if (AM_ViewMan* viewMan = getViewMan())
        viewMan->loadMidiAssignFile();
    invalidate();
}

void AM_View_MidiLearnPane::receiveCom(const char* subject, const char* body)
{
    AM_STD::log("AM_View_MidiLearnPane::receiveCom: %s %s", subject ? subject : "",
                body ? body : "");
    if (!subject || std::strcmp(subject, AM_InterComSubject::kMidiAssignMapChanged) != 0)
        return;
    int32_t version = -1;
    const char* text = body ? body : "";
    while (*text == ' ' || *text == '\t')
        ++text;
    const char* end = text + std::strlen(text);
    if (std::from_chars(text, end, version).ec != std::errc())
    {
        AM_STD::log("format error.. will not do anything");
        return;
    }
    if (version == mapVersionSeen)
        return;
    reload();
    mapVersionSeen = version;
    if (AM_ViewMan* viewMan = getViewMan())
        viewMan->stopMidiLearn();
}

void AM_View_MidiLearnPane::timer()
{
    AM_View_Pane::timer();
    if (refreshTicks > 0)
    {
        --refreshTicks;
        layerDirty = true;
        collectCoveredControls();
        invalidate();
    }
    if (++pollCounter % kPollInterval != 0)
        return;
    pollCounter = 0;
    if (!isVisible(true))
        return;
    // A pane in front of the overlay (the preset browser, open when learning
    // was turned on) hid the controls beneath it when the list was made;
    // closed, it leaves them without their learn marks until the list is
    // made again.
    const std::vector<AM_ViewControl*> before = coveredControls;
    collectCoveredControls();
    if (coveredControls != before)
    {
        layerDirty = true;
        invalidate();
    }
    if (static_cast<int32_t>(MidiAssignMap::getChangeCounter()) == mapVersionSeen)
        return;
    reload();
    mapVersionSeen = static_cast<int32_t>(MidiAssignMap::getChangeCounter());
}

bool AM_View_MidiLearnPane::handleMenuCommand(const AM_Point& point, int32_t menuContext,
                                              int32_t entryIndex, const AM_MenuEntry* entry)
{
    if (!entry)
        return true;
    return AM_View_Pane::handleMenuCommand(point, menuContext, entryIndex, entry);
}

// ---------------------------------------------------------------- drawing

void AM_View_MidiLearnPane::rebuildLayer()
{
    AM_ViewMan* viewMan = getViewMan();
    AM_Colour* background = getColour(kBackgroundColour);
    cachedArea = static_cast<int32_t>(bounds.w) * static_cast<int32_t>(bounds.h);
    cachedAlpha = clickThroughAlpha;
    delete maskContext;
    delete layerContext;
    maskContext = viewMan ? viewMan->createOffscreenContext(bounds) : nullptr;
    layerContext = viewMan ? viewMan->createOffscreenContext(bounds) : nullptr;
    if (!maskContext || !layerContext || !background)
        return;
    const AM_Rect whole{0.0f, 0.0f, bounds.w, bounds.h};
    layerContext->setPaint(background);
    layerContext->fillRect(whole);
    if (clickThroughAlpha < 1.0f)
    {
        AM_Colour* white = viewMan->findColour("white");
        maskContext->setColour(1.0f, 1.0f, 1.0f, 1.0f);
        if (white)
            maskContext->setPaint(white);
        maskContext->fillRect(whole);
        const int32_t grey = static_cast<int32_t>(clickThroughAlpha * 255.0f);
        AM_Colour mask;
        mask.setRGBA8(static_cast<uint8_t>(std::clamp(grey, 0, 255)),
                      static_cast<uint8_t>(std::clamp(grey, 0, 255)),
                      static_cast<uint8_t>(std::clamp(grey, 0, 255)), 255);
        maskContext->setPaint(&mask);
        for (const AM_ViewControl* control : coveredControls)
        {
            if (isLearnable(control) || !passesClicksThrough(control) ||
                std::strcmp(control->getTypeName(), "LayerSelector") != 0)
                continue;
            const AM_Rect* r = control->getRect();
            maskContext->fillRect({r->x - bounds.x, r->y - bounds.y, r->w, r->h});
        }
        maskContext->alphaFromBlue();
        maskContext->directionalSmear(kSmear, kSmear, kSmear, kSmear, kSmear, kSmear, kSmear,
                                      kSmear);
        layerContext->compositeFrom(maskContext, 1.0f, false);
    }
    layerDirty = false;
}

void AM_View_MidiLearnPane::drawIndicators(AM_Context* context)
{
    for (AM_ViewControl* control : coveredControls)
    {
        if (!isLearnable(control))
            continue;
        AM_ViewControl* rack = findParentRack(control);
        if (!rack)
        {
            control->paintMidiLearnState(context);
            continue;
        }
        // Indicators of controls scrolled out of the rack stay hidden.
        context->pushClip();
        context->intersectClipRect(*rack->getRect());
        control->paintMidiLearnState(context);
        context->popClip();
    }
}

void AM_View_MidiLearnPane::draw(AM_Context* context)
{
    if (!context)
        return;
    if (getColour(kBackgroundColour))
    {
        const int32_t area = static_cast<int32_t>(bounds.w) * static_cast<int32_t>(bounds.h);
        if (layerDirty || !layerContext || area != cachedArea || clickThroughAlpha != cachedAlpha)
            rebuildLayer();
        if (layerContext)
            layerContext->drawContext(context, bounds, 0);
    }
    drawIndicators(context);
}
