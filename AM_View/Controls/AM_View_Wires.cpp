// The socket: construction, slots and ports, taking values, drawing, the
// mouse and the cable messages.
#include "AM_View/Controls/AM_View_Wires.h"

#include "AM_View/AM_Colour.h"
#include "AM_View/AM_Graphic.h"
#include "AM_View/AM_PathGeometry.h"
#include "AM_View/AM_UndoObject.h"
#include "AM_View/AM_View_Interface.h"
#include "AM_View/Controls/AM_View_ControlMenus.h"
#include "AM_View/Controls/AM_View_Label.h"
#include "AM_View/Controls/AM_View_WiresParts.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/AM_AudioObject.h"
#include "AudioModulesFrame/framework/AM_ObjectMessages.h"
#include "AudioModulesFrame/framework/AM_ParamFlags.h"
#include "AudioModulesFrame/framework/AM_View_Property.h"
#include "AudioModulesFrame/framework/ParamInfo.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

using namespace AM_Wires;
using namespace AM_WiresParts;

namespace
{

const uint32_t kSelectorTypes[] = {AM_ParamType::kInteger};
const uint32_t kTextTypes[] = {AM_ParamType::kTextBlock, AM_ParamType::kDataBlock};
const AM_ViewPortDefinition kSocketPorts[] = {{0, "Wire Param", 1, kSelectorTypes},
                                              {1, "WireSeqText", 2, kTextTypes},
                                              {2, "WireColourText", 2, kTextTypes}};

// The boss's ports of the chains and of the cable colours.
constexpr int32_t kSequencePort = 1;
constexpr int32_t kColourMapPort = 2;

// The seed of the provisional colours of new sockets.
int32_t g_socketSeed = 0x5A17;
// A jack's name is "Wire@" and its source's name.
constexpr size_t kJackPrefixChars = 5;

// The source name in a jack's name, or null for a name too short to hold one.
const char* jackSource(const char* jackName)
{
    return jackName && std::strlen(jackName) > kJackPrefixChars ? jackName + kJackPrefixChars
                                                                : nullptr;
}

} // namespace

std::vector<AM_View_WireIn*>& AM_View_WireIn::liveSockets()
{
    static std::vector<AM_View_WireIn*> sockets;
    return sockets;
}

void AM_View_WireIn::forgetJack(const AM_View_WireOut* jack)
{
    for (AM_View_WireIn* socket : liveSockets())
        if (socket->source == jack)
        {
            socket->source = nullptr;
            socket->sourceMissing = socket->value != 0;
        }
}

void AM_View_WireIn::jackMoved(const AM_View_WireOut* jack)
{
    for (AM_View_WireIn* socket : liveSockets())
        if (socket->source == jack)
            socket->relayCable();
}

void AM_View_WireIn::findJacksAgain(const AM_View_WireOut* jack)
{
    // Only the sockets plugged into the jack or missing theirs can change.
    for (AM_View_WireIn* socket : liveSockets())
        if (jack && socket->getViewMan() == jack->getViewMan() && !socket->isTakenOut() &&
            (socket->source == jack || socket->sourceMissing))
            socket->findJackAgain();
}

AM_WireDragState& wireDragState()
{
    static AM_WireDragState state;
    return state;
}

const AM_WireDragState& wireDragIn(const AM_ViewMan* viewMan)
{
    static const AM_WireDragState none;
    const AM_WireDragState& drag = wireDragState();
    return drag.editor == viewMan ? drag : none;
}

void forgetWireDrag(const AM_ViewMan* viewMan)
{
    if (wireDragState().editor == viewMan)
        wireDragState() = {};
}

// ================================================================== socket

AM_View_WireIn::AM_View_WireIn(AM_ViewMan* viewMan, const AM_Rect& rect)
    : AM_ViewControl(viewMan, rect)
{
    char name[AM_GuiObject::kNameBytes];
    AM_STD::sprintv(name, "%s %d", "Wire In", static_cast<int32_t>(getId()));
    setName(name);
    setFactory(&create);
    setupColoursAndGraphics(0, 3, kSocketPorts, 0, nullptr, 4, kSocketColours, 1, kWireGraphics,
                            false);
    liveSockets().push_back(this);
    // A provisional colour; the view-ready handling gives the one that counts.
    g_socketSeed = (g_socketSeed >> 4) + 1;
    colourIndex = ((g_socketSeed % kPaletteSize) + kPaletteSize) % kPaletteSize;
    setWireColour(paletteColour(getViewMan(), colourIndex));
}

AM_View_WireIn::~AM_View_WireIn()
{
    if (!colourMapText.empty() && sequenceText.empty())
        AM_STD::log("ALERT! Wire missmatch! 1 - %s", getName());
    if (!sequenceText.empty() && colourMapText.empty())
        AM_STD::log("ALERT! Wire missmatch! 2 - %s", getName());
    if (getViewMan())
        getViewMan()->removeFromOverlayList(this);
    forgetWireDrag(getViewMan());
    forgetMenuSocket(this);
    // Sockets chained through this one, those that know it as boss and the
    // boss's table must not keep a pointer to it. The live list, not the
    // control tree: the tree may be half torn down already.
    std::vector<AM_View_WireIn*>& sockets = liveSockets();
    sockets.erase(std::remove(sockets.begin(), sockets.end(), this), sockets.end());
    for (AM_View_WireIn* other : sockets)
    {
        if (other->via == this)
            other->via = nullptr;
        if (other->boss == this)
            other->boss = nullptr;
        for (WireTableEntry& entry : other->table)
            if (entry.socket == this)
                entry = WireTableEntry{};
    }
    // The cache target's destructor takes the queued jobs out and stops
    // the worker.
}

AM_ViewControl* AM_View_WireIn::create(AM_ViewMan* viewMan, const AM_Rect& rect)
{
    return new AM_View_WireIn(viewMan, rect);
}

bool AM_View_WireIn::isBoss() const
{
    return !sequenceText.empty() || !colourMapText.empty();
}

bool AM_View_WireIn::naturalAndReady() const
{
    return wireStyle().weight == kNatural && ready;
}

void AM_View_WireIn::setWireColour(AM_Colour* colour)
{
    setColour(colour, kSocketWire);
}

void AM_View_WireIn::setColourIndex(int32_t index)
{
    colourIndex = ((index % kPaletteSize) + kPaletteSize) % kPaletteSize;
    colourGiven = true;
    setWireColour(paletteColour(getViewMan(), colourIndex));
}

// -------------------------------------------------------------- the ports

void AM_View_WireIn::connectParameterPort(int32_t i, ParamInfo* parameter)
{
    // A parameter of a type the port refuses (as a skin of another version
    // may name) leaves the port, and what the socket keeps for it, as they
    // are: a text port given one keeps no text, so that the socket does not
    // answer as a boss that stores nothing while no other socket looks for
    // the texts itself.
    if (parameter && i >= 0 && i < static_cast<int32_t>(std::size(kSocketPorts)) &&
        !kSocketPorts[i].accepts(parameter->type))
    {
        AM_ViewControl::connectParameterPort(i, parameter);
        return;
    }
    if (i == 0)
    {
        valueNames.clear();
        menuRecord = nullptr;
        if (parameter && parameter->type == AM_ParamType::kInteger)
        {
            if ((parameter->flags & AM_ParamFlag::kModSource) != 0 && parameter->maxValue > 10)
                menuRecord = AM_ViewMan::findMenuForModule(getViewMan(), "ModulationMenu");
            minValue = static_cast<int32_t>(parameter->minValue);
            maxValue = static_cast<int32_t>(parameter->maxValue);
            defaultValue = static_cast<int32_t>(parameter->defaultValue);
            AM_View_Interface* provider = getViewMan() ? getViewMan()->getViewInterface() : nullptr;
            // A bounded list: a selector of more than 4096 values is no
            // source list.
            if (maxValue >= minValue && maxValue - minValue < 4096)
                for (int32_t v = minValue; v <= maxValue; ++v)
                {
                    char text[64] = {};
                    const float f = static_cast<float>(v);
                    if (provider)
                        provider->getValueString(static_cast<int32_t>(parameter->ParamID), &f, text,
                                                 sizeof text);
                    valueNames.emplace_back(text);
                }
        }
    }
    else if (i == 1 && parameter)
    {
        bufferSize = std::max(1, static_cast<int32_t>(parameter->maxValue));
        sequenceText.assign(static_cast<size_t>(bufferSize), 0);
        setTimer(true);
    }
    else if (i == 2 && parameter)
    {
        AM_STD::log("wireColourMap initialized");
        colourMap = std::make_unique<WireColourMap>(kColourMapEntries);
        bufferSize = std::max(1, static_cast<int32_t>(parameter->maxValue));
        colourMapText.assign(static_cast<size_t>(bufferSize), 0);
    }
    AM_ViewControl::connectParameterPort(i, parameter);
    // Bound to no input, the socket carries no cable (the input keeps its
    // source); cables stacked on it are drawn from their jacks.
    if (i == 0 && !parameter)
    {
        invalidateWire();
        source = nullptr;
        via = nullptr;
        value = 0;
        sourceMissing = false;
        if (getViewMan())
            getViewMan()->removeFromOverlayList(this);
        for (AM_View_WireIn* socket : liveSockets())
            if (socket != this && socket->via == this)
                socket->relayCable();
    }
    // A text port unbound keeps no text either.
    else if (i == kSequencePort && !parameter && !sequenceText.empty())
    {
        sequenceText.clear();
        setTimer(false);
    }
    else if (i == kColourMapPort && !parameter && !colourMapText.empty())
    {
        colourMapText.clear();
        colourMap.reset();
    }
}

AM_View_WireOut* AM_View_WireIn::findJackNamed(const char* name) const
{
    AM_ViewControl* root = wireRoot(getViewMan());
    return root && name ? dynamic_cast<AM_View_WireOut*>(root->findDescendant(name)) : nullptr;
}

AM_View_WireOut* AM_View_WireIn::findJack(int32_t forValue) const
{
    if (valueNames.empty() || forValue < minValue || forValue > maxValue)
        return nullptr;
    char name[kNameBytes + 8];
    AM_STD::sprintv(name, "Wire@%s", valueNames[static_cast<size_t>(forValue - minValue)].c_str());
    return findJackNamed(name);
}

void AM_View_WireIn::setParameterValue(int32_t i, const void* newValue)
{
    AM_ViewControl::setParameterValue(i, newValue);
    if (i == 1)
    {
        takeSequenceText(newValue);
        return;
    }
    if (i == 2)
    {
        takeColourMapText(newValue);
        return;
    }
    if (i != 0 || !newValue)
        return;
    const int32_t before = value;
    // Rounded as value + 0.5 cut toward zero.
    value = static_cast<int32_t>(std::trunc(*static_cast<const float*>(newValue) + 0.5f));
    if (!valueNames.empty())
    {
        source = findJack(value);
        if (!source && value != 0)
            sourceMissing = true;
    }
    invalidateWire();
    if (naturalAndReady())
        startWireCacheUpdater();
    updateWirePath(true);
    if (boss)
        boss->redrawChainedThrough(this);
    if (value != 0 && source)
    {
        // A cable that comes with a new value (a menu choice, the host, an
        // undo step) shows the colour the boss gives it when the patch is
        // opened again, not the one a cable unplugged from here had; a
        // cable edit sets its own colour after this.
        if (boss && ready && value != before)
            setColourIndex(boss->shownColourIndex(this));
        AM_Colour* colour = paletteColour(getViewMan(), colourIndex);
        setWireColour(colour);
        if (getViewMan())
            getViewMan()->addToOverlayList(this, true);
        if (!via)
            source->setWireColour(colour);
        invalidateWire();
        return;
    }
    if (getViewMan())
        getViewMan()->removeFromOverlayList(this);
    via = nullptr;
    invalidateWire();
}

void AM_View_WireIn::setPortValue(float v)
{
    if (getParamInfo(0))
        changeParameterValue(0, &v);
}

void AM_View_WireIn::unplug(bool withUndo)
{
    if (withUndo)
        recordParameterUndo(getParamInfo(0));
    setPortValue(0.0f);
    clearColourProperty();
}

// ------------------------------------------------------------ properties

int32_t AM_View_WireIn::sourceIndex(const char* jackName) const
{
    const char* source = jackSource(jackName);
    if (maxValue < minValue || !source)
        return -1;
    for (size_t k = 0; k < valueNames.size(); ++k)
        if (std::strcmp(valueNames[k].c_str(), source) == 0)
            return static_cast<int32_t>(k);
    return -1;
}

bool AM_View_WireIn::leaveStackFor(int32_t newValue)
{
    if (!via || via->value == newValue || newValue == value)
        return false;
    invalidateWire();
    via = nullptr;
    return true;
}

void AM_View_WireIn::recordBossTexts()
{
    AM_ViewMan* viewMan = getViewMan();
    if (!boss || !viewMan)
        return;
    // A text the edit records already (the press of a cable that is then
    // dropped here) keeps the value it had before the edit: a second record
    // would give back a later one.
    for (const int32_t port : {kSequencePort, kColourMapPort})
        if (const ParamInfo* text = boss->getParamInfo(port);
            !AM_ViewControl_ParameterUndo::heldIn(viewMan->getPendingUndo(), text, nullptr))
            recordParameterUndo(text);
}

bool AM_View_WireIn::plugNewCable(const char* jackName, int32_t colour)
{
    // A drop on a socket plugged into the jack already changes no value,
    // only the colour: the texts make the undo step then.
    recordBossTexts();
    if (const int32_t k = sourceIndex(jackName); k >= 0)
        leaveStackFor(minValue + k);
    return plugDropped(jackName, colour);
}

bool AM_View_WireIn::plugDropped(const char* jackName, int32_t colour)
{
    const bool takes = sourceIndex(jackName) >= 0;
    setProperty("WireUp!", 0, jackName);
    if (takes)
    {
        setColourProperty(colour);
        return true;
    }
    // The cable is gone with the drop: the value info says why, and the
    // socket keeps its own cable and colour.
    const char* source = jackSource(jackName);
    char text[sizeof AM_ValueHint::valueText];
    AM_STD::sprintv(text, "can't take %s", source ? source : "");
    AM_View_ControlMenus::postValueHint(this, getParamInfo(0), text);
    return false;
}

void AM_View_WireIn::setColourProperty(int32_t index)
{
    char text[16];
    AM_STD::sprintv(text, "%d", index);
    setProperty("WireColor", 0, text);
}

void AM_View_WireIn::clearColourProperty()
{
    setProperty("WireColor", 0, nullptr);
}

void AM_View_WireIn::setProperty(const char* name, int32_t id, const char* text)
{
    AM_ViewControl::setProperty(name, id, text);
    if (!name)
        return;
    if (std::strcmp(name, "WireUp!") == 0)
    {
        if (valueNames.empty())
            return;
        // A name not in the list keeps the value; so does the jack the
        // socket is plugged into already (a click on the cable), which is
        // no edit for the host or the undo history. The boss still hears.
        const int32_t k = sourceIndex(text);
        if (k >= 0 && minValue + k != value)
        {
            recordParameterUndo(getParamInfo(0));
            setPortValue(static_cast<float>(minValue + k));
        }
        if (boss)
            boss->wireChanged(this);
        return;
    }
    if (std::strcmp(name, "WireColor") != 0)
        return;
    if (!text)
    {
        if (boss)
            boss->notifyBossAboutWireColourRemoval(this);
        else
            AM_STD::log("ALERT! %s inValue is NULL for %s", getName(), name);
        return;
    }
    int32_t index = colourIndex;
    if (!parseColourIndex(text, index))
    {
        // A negative or non-numeric index names no palette colour: the
        // cable keeps the colour it has.
        AM_STD::log("%s: ignoring WireColor '%s'", getName(), text);
        return;
    }
    if (boss && ready)
        boss->recordCableColours();
    setColourIndex(index);
    if (naturalAndReady())
        startWireCacheUpdater();
    invalidateWire();
    if (boss)
    {
        if (ready)
            boss->storeWireColour(this);
        return;
    }
    becomeBoss();
}

int32_t AM_View_WireIn::getPropertyDescriptors(AM_View_Property* d)
{
    using namespace AM_PropertyType;
    int32_t n = AM_ViewControl::getPropertyDescriptors(d);
    WireShaderParams& shader = wireStyle().shader;
    d[n++] = {kFloat, "AmbientLightOffset", nullptr, &shader.ambientLightOffset, 0, 1, 0.05f,
              0.01f};
    d[n++] = {kFloat, "Roundness", nullptr, &shader.roundness, 0, 1, 0.35f, 0.01f};
    d[n++] = {kFloat, "LightNShadow", nullptr, &shader.lightNShadow, 0, 1, 0.35f, 0.01f};
    d[n++] = {kFloat, "HighLight", nullptr, &shader.highLight, 0, 1, 0.18f, 0.01f};
    return n;
}

void AM_View_WireIn::collectPreferences(std::vector<const AM_PrefDefault*>& rows)
{
    rows.push_back(&weightPreference());
    rows.push_back(&transparencyPreference());
}

// ------------------------------------------------------------- geometry

void AM_View_WireIn::getPath(const AM_Point*& points, int& n) const
{
    points = path;
    n = pathCount;
}

bool AM_View_WireIn::isTakenOut() const
{
    return (getStateFlags() & AM_ControlState::kDeleted) != 0;
}

AM_Point AM_View_WireIn::cableStart() const
{
    // A chain holds only while both ends carry the same source: a value
    // changed by the host or an undo step leaves the cable at its jack, as
    // does a socket deleted under it.
    if (via && via->value == value && !via->isTakenOut())
        return centreOf(*via->getRect());
    return source ? source->centre() : centreOf(bounds);
}

void AM_View_WireIn::findJackAgain()
{
    if (valueNames.empty())
        return;
    AM_View_WireOut* jack = findJack(value);
    sourceMissing = !jack && value != 0;
    if (jack == source)
        return;
    invalidateWire();
    source = jack;
    updateWirePath(true);
    AM_ViewMan* viewMan = getViewMan();
    if (value != 0 && source)
    {
        if (!via)
            source->setWireColour(paletteColour(viewMan, colourIndex));
        if (viewMan)
            viewMan->addToOverlayList(this, true);
        if (naturalAndReady())
            startWireCacheUpdater();
        invalidateWire();
    }
    else if (viewMan)
        viewMan->removeFromOverlayList(this);
}

void AM_View_WireIn::setAttached(bool on, bool siblings)
{
    if (on)
    {
        invalidateWire();
        if (getViewMan())
            getViewMan()->removeFromOverlayList(this);
    }
    // Put back, the port's reconnection hands it the value, which plugs the
    // cable in again.
    AM_ViewControl::setAttached(on, siblings);
    for (AM_View_WireIn* socket : liveSockets())
        if (socket != this && socket->via == this)
            socket->relayCable();
}

void AM_View_WireIn::updateWirePath(bool recompute)
{
    if (source && !draggingPlugged)
    {
        if (!recompute)
            return;
        start = cableStart();
        end = centreOf(bounds);
        computeWirePath(path, start, end, pathCount);
        return;
    }
    if (!recompute)
        return;
    computeWirePath(path, start, end, pathCount);
    AM_Rect box;
    pathBounds(box, path, pathCount);
    box = grown(box, 8.0f);
    if (getViewMan())
        getViewMan()->invalidateRect(&box);
}

void AM_View_WireIn::invalidateWire()
{
    if (!source || pathCount <= 0 || !getViewMan())
        return;
    AM_Rect box;
    pathBounds(box, path, pathCount);
    box = grown(box, 8.0f);
    getViewMan()->invalidateRect(&box);
}

void AM_View_WireIn::getBounds(AM_Rect& out) const
{
    if (pathCount > 0)
    {
        pathBounds(out, path, pathCount);
        out = grown(out, 8.0f);
    }
    else
        out = bounds;
}

void AM_View_WireIn::relayCable()
{
    invalidateWire();
    updateWirePath(true);
    if (naturalAndReady())
        startWireCacheUpdater();
    invalidateWire();
}

void AM_View_WireIn::boundsChanged()
{
    if (!source || draggingPlugged)
    {
        updateWirePath(true);
        return;
    }
    relayCable();
    // The cables stacked on this one start at its centre.
    for (AM_View_WireIn* socket : liveSockets())
        if (socket != this && socket->via == this)
            socket->relayCable();
}

void AM_View_WireIn::draw(AM_Context* context)
{
    drawPlug(*this, context, bounds);
}

void AM_View_WireIn::paintOverlay(AM_Context* context, const AM_Rect& clip)
{
    int first = 0;
    int last = 0;
    if (!context || !findSegmentsInRegion(clip, path, pathCount, first, last))
        return;
    if (!source)
    {
        if (!wireDragIn(getViewMan()).looseDrag || !isVisible(true))
            return;
    }
    else if (!isVisible(true) || !source->isVisible(true))
        return;
    AM_Colour* colour = getColour(kSocketWire);
    if (wireStyle().weight == kNatural && ready && !beingDragged && source)
    {
        AM_Rect box;
        pathBounds(box, path, pathCount);
        if (drawCachedWire(*this, getViewMan(), context, grown(box, 8.0f)))
            return;
        paintWire(clip, context, path, pathCount, colour);
        startWireCacheUpdater();
        return;
    }
    paintWire(clip, context, path, pathCount, colour);
}

void AM_View_WireIn::paintShadedWire(AM_Context* context)
{
    paintWireUsingFillPath(context, path, pathCount, getColour(kSocketWire), true,
                           weightWidth(wireStyle().weight));
}

void AM_View_WireIn::startWireCacheUpdater()
{
    AM_Colour* colour = getColour(kSocketWire);
    if (!colour || !source || pathCount < 2)
        return;
    setCacheBusy(true);
    PaintWireJob job;
    job.viewMan = getViewMan();
    job.socket = this;
    job.store = &getStore();
    job.pointCount = static_cast<uint32_t>(pathCount);
    std::memcpy(job.points, path, sizeof(AM_Point) * static_cast<size_t>(pathCount));
    job.rgba[0] = colour->red;
    job.rgba[1] = colour->green;
    job.rgba[2] = colour->blue;
    job.rgba[3] = colour->alpha;
    job.look = currentWireLook();
    AM_Rect box;
    pathBounds(box, path, pathCount);
    job.bounds = grown(box, 8.0f);
    job.width = weightWidth(wireStyle().weight);
    job.scale = job.viewMan ? job.viewMan->getScale() : 1.0f;
    queuePaintWireJob(job);
}

// --------------------------------------------------------------- colours

void AM_View_WireIn::pickNextColour()
{
    colourIndex = nextColourIndex();
    if (isBoss() && !ready && colourMap)
        if (const auto own = colourMap->get(key))
        {
            int32_t stored = colourIndex;
            if (parseColourIndex(own->c_str(), stored))
                colourIndex = stored;
        }
    if (source)
    {
        source->setWireColour(paletteColour(getViewMan(), colourIndex));
        setColourProperty(colourIndex);
        return;
    }
    setWireColour(paletteColour(getViewMan(), colourIndex));
}

// ---------------------------------------------------------------- mouse

AM_ViewControl* AM_View_WireIn::controlAt(const AM_Point& point) const
{
    AM_ViewControl* pane = getViewMan() ? getViewMan()->getRootPane() : nullptr;
    return pane ? pane->getControlInPoint(point, false, nullptr) : nullptr;
}

bool AM_View_WireIn::mouseDown(const AM_Point& point, uint32_t modifiers)
{
    AM_WireDragState& drag = wireDragState();
    drag.looseDrag = false;
    drag.editor = getViewMan();
    draggingPlugged = false;
    pressTime = std::chrono::steady_clock::now();
    const ParamInfo* selector = getParamInfo(0);
    if (!selector || selector->type != AM_ParamType::kInteger)
        return false;
    if (modifiers & 2u)
    {
        openMenu(point);
        return true;
    }
    drag.cableDrag = true;
    beingDragged = true;
    drag.cloneDrag = false;
    // The chains and colours the boss keeps change with the cable (a click
    // gives it another colour): they are part of this edit's undo step. The
    // press records only port 0 (it leaves text blocks out), so the boss's
    // own press records its two text ports here as well.
    recordBossTexts();
    if (source && (modifiers & 1u))
    {
        AM_STD::log("cloning Wire form source");
        drag.cloneDrag = true;
        pickNextColour();
        return source->mouseDown(point, modifiers);
    }
    if (source)
    {
        source->setWireColour(getColour(kSocketWire));
        start = cableStart();
        draggingPlugged = true;
    }
    else
    {
        drag.looseDrag = true;
        via = nullptr;
        pickNextColour();
        start = centreOf(bounds);
        if (getViewMan())
            getViewMan()->addToOverlayList(this, true);
    }
    end = point;
    return true;
}

void AM_View_WireIn::mouseDrag(const AM_Point& point, uint32_t modifiers)
{
    if (wireDragState().cloneDrag && source)
    {
        source->mouseDrag(point, modifiers);
        return;
    }
    updateWirePath(false);
    end = point;
    updateWirePath(true);
}

bool AM_View_WireIn::dropPluggedEnd(const AM_Point& point, uint32_t modifiers, bool& handled)
{
    AM_WireDragState& drag = wireDragState();
    auto* target = dynamic_cast<AM_View_WireIn*>(controlAt(point));
    const bool circular = target && target != this && source && target->source == source;
    if (circular && drag.cloneDrag)
    {
        // A copy onto a socket that already has this source: the jack's
        // drag ends and neither socket changes.
        AM_STD::log("circular, eh?");
        source->mouseUp({-1e6f, -1e6f}, modifiers);
        drag.cableDrag = false;
        drag.cloneDrag = false;
        return true;
    }
    const int32_t before = colourIndex;
    if (circular)
        AM_STD::log("circular, eh?");
    else if (source)
    {
        source->mouseUp(point, modifiers);
        drag.cableDrag = true;
        if (drag.cloneDrag)
        {
            drag.cableDrag = false;
            drag.cloneDrag = false;
            return true;
        }
    }
    if (bounds.contains(point))
    {
        // The jack's step gave the socket the jack's colour; it keeps its
        // own (and the boss records it again).
        setColourProperty(before);
        const auto held = std::chrono::steady_clock::now() - pressTime;
        if (held < std::chrono::milliseconds(250) && !via)
        {
            // A click gives the palette's colour after the one the cable
            // shows: other sockets, cables and editors of the process have
            // moved the counter on since this colour was picked.
            continueColoursFrom(before);
            for (int tries = 0; tries < kPaletteSize && colourIndex == before; ++tries)
                pickNextColour();
        }
        invalidateWire();
        updateWirePath(true);
        invalidateWire();
        return false;
    }
    // The target carries the cable now unless it was circular or the
    // target cannot take the source (the value info said so): then the
    // cable is gone, and those stacked on it come off.
    AM_View_WireIn* carrier = target && !circular && target->source == source ? target : nullptr;
    sendMessage(0, AM_WireMsg::kWireMoved, 0, carrier);
    if (carrier)
        carrier->setColourProperty(colourIndex);
    source = nullptr;
    via = nullptr;
    setPortValue(0.0f);
    clearColourProperty();
    handled = true;
    return false;
}

void AM_View_WireIn::dropLooseEnd(const AM_Point& point)
{
    updateWirePath(true);
    AM_ViewControl* under = controlAt(point);
    if (auto* jack = dynamic_cast<AM_View_WireOut*>(under))
    {
        via = nullptr;
        plugDropped(jack->getName(), colourIndex);
    }
    else if (auto* other = dynamic_cast<AM_View_WireIn*>(under); other && other != this)
    {
        // A drop on a socket chained through this one would close a cycle.
        const bool loops = chainReaches(
            other, this, [](AM_View_WireIn* s) { return s->via; }, std::max<int32_t>(count, 512));
        via = other->source && !loops ? other : nullptr;
        if (via && !plugDropped(other->source->getName(), other->colourIndex))
            via = nullptr;
    }
    if (!source && getViewMan())
        getViewMan()->removeFromOverlayList(this);
    wireDragState().looseDrag = false;
}

void AM_View_WireIn::mouseUp(const AM_Point& point, uint32_t modifiers)
{
    AM_WireDragState& drag = wireDragState();
    const bool wasPlugged = draggingPlugged;
    draggingPlugged = false;
    beingDragged = false;
    bool handled = false;
    if (wasPlugged || (drag.cloneDrag && source))
    {
        if (dropPluggedEnd(point, modifiers, handled))
            return;
    }
    else if (drag.looseDrag)
    {
        dropLooseEnd(point);
        handled = true;
    }
    if (!handled && source && !bounds.contains(point))
    {
        AM_STD::log("we dragged the cable somewhere else... disconnecting");
        source = nullptr;
        setPortValue(0.0f);
        clearColourProperty();
    }
    if (boss)
        boss->wireChanged(this);
    drag.cableDrag = false;
}

void AM_View_WireIn::mouseDoubleClick(const AM_Point& point, uint32_t modifiers)
{
    if (!getParamInfo(0) || !source)
    {
        AM_ViewControl::mouseDoubleClick(point, modifiers);
        return;
    }
    // Unplugging is an edit that undo takes back, as a drag away does: the
    // selector, and the chains and colours the boss keeps with the cable.
    // The view manager closes the record after the double click.
    recordParameterUndo(getParamInfo(0));
    recordBossTexts();
    invalidateWire();
    if (getViewMan())
        getViewMan()->removeFromOverlayList(this);
    setPortValue(0.0f);
    clearColourProperty();
    // As at the end of a drag: the boss takes the cable out of its chains,
    // and the cables stacked on it come off with it.
    if (boss)
        boss->wireChanged(this);
}

// ------------------------------------------------------------- messages

void AM_View_WireIn::receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                                    void* pointer)
{
    switch (message)
    {
        case AM_ViewMsg::kViewInitialized:
            AM_ViewControl::receiveMessage(sender, message, argument, pointer);
            viewReady();
            return;
        case AM_WireMsg::kCountWires:
            if (pointer && (argument == AM_WireMsg::kBossCount ||
                            (source && sender == static_cast<AM_Object*>(source) && !isTakenOut())))
                ++*static_cast<int32_t*>(pointer);
            return;
        case AM_WireMsg::kFindBoss:
            if (pointer && isBoss())
            {
                auto** answer = static_cast<AM_View_WireIn**>(pointer);
                if (!*answer)
                    *answer = this;
                else if (*answer != this)
                    AM_STD::log("ALERT: Multiple Wirebosses!");
            }
            return;
        case AM_WireMsg::kRegister:
            registerWith(dynamic_cast<AM_View_WireIn*>(sender),
                         static_cast<WireTableEntry*>(pointer), static_cast<int32_t>(argument));
            return;
        // A socket deleted in the skin editor is out of the editor: a
        // move-all drag, or a move of the cable it is stacked on, leaves its
        // cable as it was, for undo to bring back.
        case AM_WireMsg::kMoveAll:
            if (!isTakenOut())
                moveAllFrom(dynamic_cast<AM_View_WireOut*>(sender),
                            static_cast<const char*>(pointer));
            return;
        case AM_WireMsg::kWireMoved:
            if (!isTakenOut())
                followMovedWire(dynamic_cast<AM_View_WireIn*>(sender),
                                static_cast<AM_View_WireIn*>(pointer), 0);
            return;
        case AM_WireMsg::kStyleChanged:
            if (AM_ViewMan* viewMan = getViewMan())
            {
                readWireStyle(*viewMan, "Wire In");
                const bool known =
                    findStyleName(transparencyNames(),
                                  viewMan->getPreference("Wire In", "WireTransparency",
                                                         kStylePreferenceId)) >= 0;
                if (known && naturalAndReady())
                    startWireCacheUpdater();
            }
            invalidateWire();
            return;
        case AM_WireMsg::kStopWorker:
            stopWirePaintWorker();
            return;
        default:
            AM_ViewControl::receiveMessage(sender, message, argument, pointer);
    }
}

void AM_View_WireIn::moveAllFrom(AM_View_WireOut* jack, const char* jackName)
{
    if (!jack || jack != source)
        return;
    // Released on its own jack, the drag moves nothing.
    if (jackName && std::strcmp(jackName, jack->getName()) == 0)
        return;
    if (jackName)
    {
        // As a single cable dropped on the socket: a source it cannot take
        // leaves its cable, and the value info says so.
        if (plugDropped(jackName, colourIndex) && source)
            source->setWireColour(paletteColour(getViewMan(), colourIndex));
        return;
    }
    unplug(true);
    // As a cable dragged off: the chains lose it, and those stacked on it
    // come off too.
    if (boss)
        boss->wireChanged(this);
}

void AM_View_WireIn::followMovedWire(AM_View_WireIn* sender, AM_View_WireIn* target, int32_t depth)
{
    (void)depth;
    if (!sender)
        return;
    // A cable moved onto this socket itself, though this socket was stacked
    // on the moved one (their sources differed), is taken over below: the
    // socket is stacked on nothing rather than on itself.
    if (sender == via && target != this)
    {
        if (target)
        {
            AM_STD::log("from %s", sender->getName());
            AM_STD::log("to %s", target->getName());
            via = target;
            if (target->value != value)
                AM_STD::log("Proxy error!?! %s %d <-> %s %d", getName(), value, target->getName(),
                            target->value);
            source = target->source;
            if (source)
            {
                setProperty("WireUp!", 0, source->getName());
                return;
            }
        }
        via = nullptr;
        source = nullptr;
        unplug(true);
        return;
    }
    if (target == this)
    {
        via = sender->via == this ? nullptr : sender->via;
        if (via && via->value != value)
            AM_STD::log("Proxy error? %s %d <-> %s %d", getName(), value, via->getName(),
                        via->value);
        updateWirePath(true);
        invalidateWire();
    }
}

void AM_View_WireIn::timer()
{
    if (resequencePending)
    {
        resequencePending = false;
        reSequenceWires();
    }
    if (wireStyle().weight != kNatural)
        return;
    for (const WireTableEntry& entry : table)
    {
        AM_View_WireIn* c = entry.key[0] ? entry.socket : nullptr;
        // A socket deleted in the skin editor draws nothing: a redraw asked
        // for its image would be asked again at every tick.
        if (!c || !c->source || c->isTakenOut() || !c->isVisible(true) ||
            !c->source->isVisible(true) || !c->ready || c->beingDragged || c->isCacheBusy())
            continue;
        bool drawn = true;
        {
            std::lock_guard<std::mutex> lock(c->getCacheLock());
            drawn = !c->getStore().ready || c->getStore().drawn;
        }
        if (!drawn && getViewMan())
        {
            AM_Rect box;
            c->getBounds(box);
            getViewMan()->invalidateRect(&box);
        }
    }
}

void AM_View_WireIn::wireHook(AM_ViewControl** list, AM_ViewControl** raised, bool inserted)
{
    constexpr int32_t kEntries = AM_ViewMan::kOverlayEntries;
    const auto clearRaised = [&]
    {
        for (int32_t i = 0; i < kEntries; ++i)
            raised[i] = nullptr;
    };
    if (!list || !raised)
        return;
    if (!inserted)
    {
        clearRaised();
        return;
    }
    for (int32_t i = 0; i < kEntries && raised[i]; ++i)
        if (raised[i] == this)
        {
            clearRaised();
            return;
        }
    if (pathCount < 1)
        return;
    const AM_Point ends[2] = {path[0], path[pathCount - 1]};
    AM_View_WireIn* chosen = nullptr;
    for (int32_t i = 0; i < kEntries && !chosen; ++i)
    {
        if (!list[i])
            return;
        auto* other = dynamic_cast<AM_View_WireIn*>(list[i]);
        if (!other || other == this || !other->source)
            continue;
        const AM_Point* points = nullptr;
        int n = 0;
        other->getPath(points, n);
        if (!points)
        {
            AM_STD::log("path is NULL. can't be right");
            return;
        }
        // Its segments without the first and the last.
        for (int s = 1; s + 2 < n && !chosen; ++s)
            for (const AM_Point& p : ends)
            {
                AM_Point off;
                pointToSegmentVector(p, points[s], points[s + 1], off);
                if (std::sqrt(off.x * off.x + off.y * off.y) <= 20.0f)
                {
                    chosen = other;
                    break;
                }
            }
    }
    if (!chosen)
    {
        clearRaised();
        return;
    }
    int32_t used = 0;
    while (used < kEntries - 1 && raised[used])
    {
        if (raised[used] == chosen)
            return;
        ++used;
    }
    if (used >= kEntries - 1)
    {
        clearRaised();
        AM_STD::log("last-swapped-list is full. will clear it and return");
        return;
    }
    raised[used] = chosen;
    if (getViewMan())
        getViewMan()->addToOverlayList(chosen, true);
}
