// The data graph: its ports and graph type, the timer that decides when to
// render, the graph-mode menu and preference, source drops and the wheel,
// its properties, and its paint (background, border, labels, the image).
#include "AM_View/Controls/AM_View_DataGraph.h"

#include "AM_View/AM_AGG_Context.h"
#include "AM_View/AM_Colour.h"
#include "AM_View/AM_Context.h"
#include "AM_View/AM_Graphic.h"
#include "AM_View/AM_PathGeometry.h"
#include "AM_View/AM_View_Interface.h"
#include "AM_View/Controls/AM_View_GraphMode.h"
#include "AM_View/Controls/AM_View_GraphPorts.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/AM_ParamFlags.h"
#include "AudioModulesFrame/framework/ParamInfo.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

namespace
{

// Each of these lists holds one parameter type, and the port table pairs it with the literal count
// 1. A list that grows needs that count raised in every row that uses it.
const uint32_t kCurveTypes[] = {AM_ParamType::kNumberBlock};
const uint32_t kMeterTypes[] = {AM_ParamType::kMeter};
const uint32_t kSpectrumTypes[] = {AM_ParamType::kDataBlock};
const uint32_t kFloatTypes[] = {AM_ParamType::kFloat};
const uint32_t kPointTypes[] = {AM_View_DataGraph::kPointBlockType};
const uint32_t kSourceTypes[] = {AM_ParamType::kInteger};

// The rows stand in the order of their ids, 0 to 12. The four ScopeSource rows have to stay next
// to each other, because the source code below walks them as kFirstSourcePort plus an offset.
const AM_ViewPortDefinition kPorts[] = {
    {0, "DataGraph Value", 1, kCurveTypes},
    {1, "Oscilloscope", 1, kCurveTypes},
    {2, "DoUpdate", 1, kMeterTypes},
    {3, "Plain Spectrum", 1, kSpectrumTypes},
    {4, "Blur", 1, kFloatTypes},
    {5, "Meter Value (On)", 1, kMeterTypes},
    {6, "Points", 1, kPointTypes},
    {7, "Meter Value (Off)", 1, kMeterTypes},
    {8, "ScopeSource1", 1, kSourceTypes},
    {9, "ScopeSource2", 1, kSourceTypes},
    {10, "ScopeSource3", 1, kSourceTypes},
    {11, "ScopeSource4", 1, kSourceTypes},
    {12, "Wheel", 1, kFloatTypes},
};
// Paint code reaches these slots by index, so their order matters. The constructor passes the
// lengths 8 and 2 as literals: a name added here needs the number changed there.
const AM_SlotName kColours[] = {"Background", "Border", "Value",  "Value2",
                                "Marks",      "Grid",   "Value3", "Value4"};
const AM_SlotName kGraphics[] = {"DataGraphBackground", "DataGraphAlphaMask"};

// Drop kinds: a modulation source by name, a dropped parameter (the index
// points at its number).
constexpr int32_t kSourceDrop = 0;
constexpr int32_t kParameterDrop = 4;
// A dropped parameter that a data graph takes as a source carries this
// flag (the matrix-slot bit of a parameter that is no selector).
constexpr uint32_t kScopeSourceFlag = AM_ParamFlag::kMatrixSlot;
// The menu's own commands (code 5 in the low half).
constexpr int32_t kOwnCommand = AM_EditMenuCmd_ControlSpecific;
// A menu command packs two numbers into one word: the command code in the low 16 bits, the chosen
// entry in the high 16. 0x00020005 splits into code 5 and entry number 2.
constexpr uint32_t kCommandCodeMask = 0xFFFF;
// The secondary (context-menu) button of the press modifiers.
constexpr uint32_t kSecondaryButton = 2;
// The hexagon outline drawn in edit mode.
constexpr uint32_t kHexagonColour = 0xCC00CCAA;
// Measured on the normalised meter position (0 to 1), not on the parameter's own range.
constexpr float kMeterEpsilon = 0.00001f;
// Indexed by the graph mode, and the same text is what gets stored as the preference. The order
// therefore has to follow the mode numbers, and the empty string marks the end.
const AM_String32 kModeNames[] = {AM_String32("eco"),  AM_String32("fast"), AM_String32("glow"),
                                  AM_String32("fire"), AM_String32("wind"), AM_String32("")};

// The process-wide graph mode, shared by every data graph of every editor.
int32_t g_graphMode = AM_View_DataGraph::kEco;

// The preference row of the graph mode: one object for the process, made
// on the first request, with the number of choices of the control that
// asked first. It lives as long as the process, since every editor's
// preference records keep pointing at its choices.
const AM_PrefDefault& modePreference(bool withScope)
{
    static const AM_PrefDefault row = AM_GraphMode::preferenceRow(
        AM_View_DataGraph::kPreferenceSection, AM_View_DataGraph::kPreferenceKey,
        withScope ? AM_View_DataGraph::kModeCount : AM_View_DataGraph::kModesWithoutScope);
    return row;
}

// The type a data port selects.
AM_View_DataGraph::GraphType typeOfPort(int32_t port)
{
    // The meter, blur, wheel and source ports fall to the default. Callers read GraphType_NoGraph
    // as "not a data port" and leave the current type alone for them.
    switch (port)
    {
        case AM_View_DataGraph::kValuePort:
            return AM_View_DataGraph::GraphType_HorizontalPath;
        case AM_View_DataGraph::kScopePort:
            return AM_View_DataGraph::GraphType_ScopeMinMax;
        case AM_View_DataGraph::kSpectrumPort:
            return AM_View_DataGraph::GraphType_AnalyserSpectrum2048;
        case AM_View_DataGraph::kPointsPort:
            return AM_View_DataGraph::GraphType_PointCloud;
        default:
            return AM_View_DataGraph::GraphType_NoGraph;
    }
}

// The comparison is exact and case-sensitive, so two spellings that differ in a single capital are
// two entries of the list.
bool isProductName(const char* name)
{
    for (const char* product : {"Quintar", "Pulsatron", "PulsaTron", "QuintarXR"})
        if (std::strcmp(name, product) == 0)
            return true;
    return false;
}

} // namespace

AM_View_DataGraph::AM_View_DataGraph(AM_ViewMan* viewMan, const AM_Rect& rect)
    : AM_FontControl(viewMan, rect)
{
    char name[AM_GuiObject::kNameBytes];
    AM_STD::sprintv(name, "%s %d", "DataGraph", static_cast<int32_t>(getId()));
    setName(name);
    setFactory(&create);
    setupColoursAndGraphics(0, kPortCount, kPorts, 0, nullptr, 8, kColours, 2, kGraphics, true);
    setWheelDriven(true);
    // Without a view manager there is no descriptor to ask, and the scheme stays 0.
    productScheme = viewMan && isProductName(viewMan->getProductDescriptor().name) ? 1 : 0;
    buildLevelTable();
    invalidate();
}

AM_View_DataGraph::~AM_View_DataGraph() = default;

AM_ViewControl* AM_View_DataGraph::create(AM_ViewMan* viewMan, const AM_Rect& rect)
{
    return new AM_View_DataGraph(viewMan, rect);
}

int32_t AM_View_DataGraph::getGraphMode()
{
    return g_graphMode;
}

// A number outside the modes is ignored. Only the shared variable changes here: unlike
// selectMode(), this neither stores the preference nor asks for a repaint.
void AM_View_DataGraph::setGraphMode(int32_t mode)
{
    if (mode >= kEco && mode < kModeCount)
        g_graphMode = mode;
}

const AM_String32* AM_View_DataGraph::getModeNames()
{
    return kModeNames;
}

// ------------------------------------------------------------------ ports

bool AM_View_DataGraph::isConnected(int32_t port) const
{
    return AM_GraphPorts::isConnected(*const_cast<AM_View_DataGraph*>(this), port);
}

float AM_View_DataGraph::readValue(int32_t port)
{
    return AM_GraphPorts::readValue(*this, port);
}

// The size starts at 0, so the caller gets 0 bytes if the helper leaves it untouched. Callers take
// the length as int32_t, hence the conversion.
const uint8_t* AM_View_DataGraph::readBlock(int32_t port, const ParamInfo*& info, int32_t& bytes)
{
    size_t size = 0;
    const uint8_t* block = AM_GraphPorts::readBlock(*this, port, info, size);
    bytes = static_cast<int32_t>(size);
    return block;
}

void AM_View_DataGraph::connectParameterPort(int32_t i, ParamInfo* parameter)
{
    // A spectrum parameter is taken only if its maxValue equals kSpectrumBytes exactly. A refused
    // one returns before the base class connects it and before graphType changes; the first curve
    // loses its points.
    if (i == kSpectrumPort && parameter &&
        parameter->maxValue != static_cast<float>(kSpectrumBytes))
    {
        AM_STD::log("AM_View_DataGraph::connectParameterPort %s Param 3 / %s is wrong type",
                    getName(), parameter->longName);
        curves[0].pointCount = 0;
        return;
    }
    // The name table is fetched once, for the first source parameter that arrives, and then serves
    // all source ports. assignModSource() later searches it to turn a dropped parameter into a
    // selector value.
    if (parameter && i >= kFirstSourcePort && i < kFirstSourcePort + kSourcePorts && !sourceNames)
    {
        if (AM_View_Interface* provider = getViewMan() ? getViewMan()->getViewInterface() : nullptr)
        {
            sourceNames = provider->createValueStringTable(parameter);
            sourceNameCount = 0;
            // Bounds the count by the parameter's range, so that a table without an empty end is
            // not read past it. A range of 0 to 3 allows 3 + 1 = 4 names. A negative, NaN or huge
            // span allows none.
            const float span = parameter->maxValue - parameter->minValue;
            const int32_t most =
                span >= 0.0f && span < 65536.0f ? static_cast<int32_t>(span) + 1 : 0;
            while (sourceNames && sourceNameCount < most && !sourceNames[sourceNameCount].empty())
                ++sourceNameCount;
        }
    }
    // The order around the base call matters. A new connection sets the type before it; a removed
    // one recomputes the type after it, because recomputeGraphType() asks isConnected() and has to
    // find the port already gone.
    const GraphType selected = typeOfPort(i);
    if (parameter && selected != GraphType_NoGraph)
        graphType = selected;
    AM_FontControl::connectParameterPort(i, parameter);
    if (!parameter && selected != GraphType_NoGraph)
        recomputeGraphType();
}

// After a data port went: the type stays while its own port is connected;
// otherwise the last connected data port in port order decides, and none
// gives no graph. (Keeping a type whose port is gone would leave the timer
// calling a builder without its parameter.)
void AM_View_DataGraph::recomputeGraphType()
{
    for (int32_t port : {kValuePort, kScopePort, kSpectrumPort, kPointsPort})
        if (typeOfPort(port) == graphType && isConnected(port))
            return;
    graphType = GraphType_NoGraph;
    // There is no break, so a later port overwrites an earlier one: with the value and the points
    // port both connected, the result is the point cloud.
    for (int32_t port : {kValuePort, kScopePort, kSpectrumPort, kPointsPort})
        if (isConnected(port))
            graphType = typeOfPort(port);
}

const void* AM_View_DataGraph::getPortValuePointer(int32_t i)
{
    (void)i;
    return &portPlaceholder;
}

// Maps a level of 0 to 255 to a vertical position inside the control, with 0 at the bottom. For a
// height of 510, entry 0 is 510, entry 100 is 310 and entry 255 is 0. It depends on the height
// alone and has to be rebuilt whenever that changes.
void AM_View_DataGraph::buildLevelTable()
{
    const float h = bounds.h;
    for (int32_t i = 0; i < kLevelEntries; ++i)
        levelTable[static_cast<size_t>(i)] = h - static_cast<float>(i) * h / 255.0f;
}

void AM_View_DataGraph::boundsChanged()
{
    // The table and the picture size are brought up to date before renderGraph(), so that the
    // render meets the new geometry. The repaint is requested last, once the new picture exists.
    buildLevelTable();
    dirty = 1;
    if (image)
    {
        // Also reached when the editor's scale changes: the image draws at
        // the new scale as well as taking its size.
        const float scale = getViewMan() ? getViewMan()->getScale() : 1.0f;
        image->setScale(scale);
        image->setSize(AM_Context::picturePixels(bounds.w, scale),
                       AM_Context::picturePixels(bounds.h, scale));
    }
    renderGraph(true);
    invalidate();
}

// ------------------------------------------------------------------ timer

void AM_View_DataGraph::pollMeter(int32_t port, float& position, bool& redraw)
{
    // Both meters share the redraw flag, so this may set it but never clears it. A port without a
    // parameter leaves everything as it was.
    const ParamInfo* info = getParamInfo(port);
    if (!info)
        return;
    const float v = readValue(port);
    const float span = info->maxValue - info->minValue;
    // Normalises to 0 to 1: a value of -15 in a range of -60 to 0 gives 45 / 60 = 0.75. An empty
    // range gives 0. The finite test is needed because clamp lets NaN through, and NaN would then
    // fail the comparison below.
    float n = span != 0.0f ? (v - info->minValue) / span : 0.0f;
    n = std::isfinite(n) ? std::clamp(n, 0.0f, 1.0f) : 0.0f;
    // The position moves only together with a redraw. A slow drift is thus measured against the
    // last position drawn and adds up until it passes the threshold, instead of being lost in
    // small steps.
    if (std::fabs(n - position) > kMeterEpsilon)
    {
        position = n;
        redraw = true;
    }
}

// Decides whether this tick draws. redrawDivider spaces the redraws (every second tick in eco,
// every tick otherwise), remainingRedraws counts how many ticks follow a change, and active
// remembers a redraw that is still owed.
void AM_View_DataGraph::runActivity(bool& redraw)
{
    const bool eco = g_graphMode == kEco;
    const int32_t restart = eco ? 2 : 1;
    if (isConnected(kUpdatePort))
    {
        const float a = readValue(kUpdatePort);
        int32_t count = remainingRedraws;
        if (a != lastActivity || dirty)
        {
            // A changed value or a dirty graph refills the count. With redrawsBeforeStandby at 5,
            // one change outside eco keeps the graph drawing for five ticks, which lets trails run
            // on after the value stops; then it rests.
            count = eco ? 1 : redrawsBeforeStandby;
            remainingRedraws = count;
        }
        lastActivity = a;
        if (count != 0)
        {
            remainingRedraws = count - 1;
            active = 1;
        }
        // The divider counts down only while there is something to draw. In eco with the divider
        // at 2, a change sets active and lowers it to 1; on the next tick count is 0, but active
        // still holds, the divider reaches 0 and the redraw happens.
        if ((count != 0 || active) && --redrawDivider <= 0)
        {
            active = 0;
            redraw = true;
            redrawDivider = restart;
        }
    }
    else if (--redrawDivider <= 0 || dirty)
    {
        // With no update port nothing tells whether the data moved, so the graph keeps redrawing
        // at the pace of the mode. A dirty graph does not wait for the divider.
        redrawDivider = restart;
        redraw = true;
    }
    redrawDivider = std::min(redrawDivider, 2);
}

void AM_View_DataGraph::timer()
{
    // A hidden graph leaves before any counter moves, so it neither renders nor uses up its
    // countdowns.
    if (!isVisible(true))
        return;
    bool redraw = false;
    // Forces a render after a quiet spell even if no meter or activity asked for one. The cap
    // keeps a large countdown from putting that off for longer than kMostCountdown ticks.
    if (--forcedCountdown > 0)
        forcedCountdown = std::min(forcedCountdown, kMostCountdown);
    else
        redraw = true;
    // These run even if redraw is already true, since they also bring the meter positions and the
    // activity counters up to date.
    pollMeter(kMeterOnPort, onPosition, redraw);
    pollMeter(kMeterOffPort, offPosition, redraw);
    runActivity(redraw);
    if (!redraw)
        return;
    renderGraph(true);
    // A trace standing still (no sound, trails faded out) renders the
    // picture already shown: presenting it again would change nothing.
    if (renderChangedPicture())
        invalidate();
    // Restarted after each render, whatever caused it and whether or not the picture changed, so
    // the forced one comes only when nothing else has rendered for a while.
    forcedCountdown = kRedrawCountdown;
}

bool AM_View_DataGraph::renderChangedPicture()
{
    // True means the picture has to be presented. With a spectrum or value port connected,
    // drawLabels() also paints text outside the image, which a comparison of the image's pixels
    // cannot see.
    if (!image || isConnected(kSpectrumPort) || isConnected(kValuePort))
        return true;
    const uint8_t* pixels = image->getPixels();
    const int32_t w = image->getWidth();
    const int32_t h = image->getHeight();
    if (!pixels || w <= 0 || h <= 0)
        return true;
    // Pixels take 4 bytes and the stride counts pixels. At width 100 and stride 128 the image's
    // rows lie 512 bytes apart, while the kept copy packs them at 400. The padding is neither
    // compared nor copied.
    const size_t rowBytes = 4u * static_cast<size_t>(w);
    const size_t stride = 4u * static_cast<size_t>(std::max(image->getStride(), w));
    // The size test has to come first: the loop runs only while same holds, which keeps memcmp
    // from reading a kept copy made for another size.
    bool same = w == shownTraceWidth && h == shownTraceHeight;
    for (int32_t y = 0; y < h && same; ++y)
        same = std::memcmp(pixels + static_cast<size_t>(y) * stride,
                           shownTrace.data() + static_cast<size_t>(y) * rowBytes, rowBytes) == 0;
    if (same)
        return false;
    shownTrace.resize(rowBytes * static_cast<size_t>(h));
    for (int32_t y = 0; y < h; ++y)
        std::memcpy(shownTrace.data() + static_cast<size_t>(y) * rowBytes,
                    pixels + static_cast<size_t>(y) * stride, rowBytes);
    shownTraceWidth = w;
    shownTraceHeight = h;
    return true;
}

// ----------------------------------------------------------- mouse, menu

bool AM_View_DataGraph::mouseDown(const AM_Point& point, uint32_t modifiers)
{
    if ((modifiers & kSecondaryButton) != 0)
    {
        openModeMenu(point);
        return false;
    }
    invalidate();
    return false;
}

void AM_View_DataGraph::openModeMenu(const AM_Point& point)
{
    AM_ViewMan* viewMan = getViewMan();
    if (!viewMan)
        return;
    // The stored mode is the one the menu ticks, even before a render read it.
    readGraphModePreference();
    // The menu numbers its modes from kFirstModeCommand, and handleMenuCommand() subtracts that
    // again. Both derive the number of modes from the scope port in the same way and should change
    // together.
    const int32_t count = isConnected(kScopePort) ? kModeCount : kModesWithoutScope;
    AM_GraphMode::showMenu(*viewMan, this, point, count, g_graphMode, kFirstModeCommand);
}

bool AM_View_DataGraph::handleMenuCommand(const AM_Point& point, int32_t menuContext,
                                          int32_t entryIndex, const AM_MenuEntry* entry)
{
    if (menuContext != AM_MenuType_ControlMenu || !entry ||
        (static_cast<uint32_t>(entry->command) & kCommandCodeMask) !=
            static_cast<uint32_t>(kOwnCommand))
        return AM_FontControl::handleMenuCommand(point, menuContext, entryIndex, entry);
    // The shift works on the unsigned value, so a set top bit does not spread into the result. An
    // entry number below kFirstModeCommand comes out negative and is refused by the range test.
    const int32_t mode =
        static_cast<int32_t>(static_cast<uint32_t>(entry->command) >> 16) - kFirstModeCommand;
    // Only the modes the menu offers: the name table has five names and an
    // empty end, and fire and wind need the scope port.
    const int32_t offered = isConnected(kScopePort) ? kModeCount : kModesWithoutScope;
    if (mode >= 0 && mode < offered)
        selectMode(mode);
    // A command of this control ends here even if its mode was refused; the base class is not
    // asked.
    return true;
}

// The mode indexes kModeNames unchecked, so the caller has to have tested its range. The name is
// stored, not the number. Only this graph is invalidated; others use the shared mode when their
// own timers run.
void AM_View_DataGraph::selectMode(int32_t mode)
{
    g_graphMode = mode;
    if (AM_ViewMan* viewMan = getViewMan())
        viewMan->setUserPreference(kPreferenceSection, kPreferenceKey, kModeNames[mode].c_str(), 0,
                                   modePreference(isConnected(kScopePort)).kind);
    invalidate();
}

void AM_View_DataGraph::mouseWheel(int32_t delta, uint32_t modifiers)
{
    (void)modifiers;
    const ParamInfo* wheel = getParamInfo(kWheelPort);
    if (!wheel)
        return;
    const float was = getValue(kWheelPort);
    // Only the direction of the wheel counts: a delta of 3 raises the value by 1, just as a delta
    // of 1 does.
    float v = was + (delta >= 1 ? 1.0f : -1.0f);
    // The two ends are sorted first because std::clamp requires its lower bound not to exceed the
    // upper one, and a parameter may run backwards. In a range of 0 to 7, a notch up from 7 gives
    // 8, is clamped to 7 and ends at the test below.
    v = std::clamp(v, std::min(wheel->minValue, wheel->maxValue),
                   std::max(wheel->minValue, wheel->maxValue));
    // A notch past the range's end is no edit: sending the value it has would
    // begin a host gesture that a host in a touch mode records.
    if (v == was)
        return;
    changeParameterValue(kWheelPort, &v);
}

// ------------------------------------------------------------ preferences

void AM_View_DataGraph::collectPreferences(std::vector<const AM_PrefDefault*>& rows)
{
    rows.push_back(&modePreference(isConnected(kScopePort)));
}

bool AM_View_DataGraph::listensToPreference(const char* key)
{
    return key && std::strcmp(key, kPreferenceKey) == 0;
}

void AM_View_DataGraph::notifyPreferenceChanged(const char* key, const char* value)
{
    (void)value;
    if (!listensToPreference(key))
        return;
    AM_STD::log("notifyPreferenceChanged %s %s, %s", getName(), kPreferenceSection, key);
    // The value handed in is not used; the mode is read again from the preferences. As the mode is
    // shared, a change noticed by one graph holds for all of them.
    readGraphModePreference();
}

void AM_View_DataGraph::readGraphModePreference()
{
    AM_GraphMode::readPreference(getViewMan(), kPreferenceSection, kPreferenceKey, g_graphMode);
}

// ---------------------------------------------------------------- sources

void AM_View_DataGraph::assignScopeSource(float value)
{
    // Written as a negation so that NaN is turned away together with negative numbers.
    if (!(value >= 0.0f))
        return;
    // A dropped source is an edit of the selector: one step of the history,
    // which the release of the drag that dropped it closes.
    const auto choose = [&](int32_t port)
    {
        // The undo step is recorded before the change, while the parameter still has its old
        // value.
        recordParameterUndo(getParamInfo(port));
        changeParameterValue(port, &value);
    };
    // First choice is a free selector, meaning a connected one that reads 0. With selectors at 3,
    // 0, 5, 0 a dropped 7 gives 3, 7, 5, 0. Filling a free one also sets the rotation back to the
    // first port.
    for (int32_t i = kFirstSourcePort; i < kFirstSourcePort + kSourcePorts; ++i)
    {
        if (!isConnected(i))
            continue;
        const float old = readValue(i);
        if (old == 0.0f)
        {
            AM_STD::log("v %f", static_cast<double>(old));
            choose(i);
            roundRobin = 0;
            return;
        }
    }
    // With no selector free, drops replace them in turn: first, second, third, fourth, then the
    // first again. Unconnected ports are skipped, and the limit on attempts ends the loop if none
    // is connected.
    for (int32_t attempt = 0; attempt < kSourcePorts; ++attempt)
    {
        const int32_t port = kFirstSourcePort + roundRobin;
        roundRobin = (roundRobin + 1) % kSourcePorts;
        if (isConnected(port))
        {
            choose(port);
            return;
        }
    }
}

bool AM_View_DataGraph::canAcceptModSource(int32_t kind, const char* name, int32_t* index)
{
    (void)name;
    // One connected source port is enough, since assignScopeSource() picks the target itself.
    // Without any, a drop would have nowhere to go and is refused whatever its kind.
    bool sourcePort = false;
    for (int32_t i = kFirstSourcePort; i < kFirstSourcePort + kSourcePorts; ++i)
        sourcePort = sourcePort || isConnected(i);
    if (!sourcePort)
        return false;
    if (kind == kSourceDrop)
        return true;
    AM_View_Interface* provider = getViewMan() ? getViewMan()->getViewInterface() : nullptr;
    if (kind != kParameterDrop || !index || !provider)
        return false;
    const ParamInfo* dropped = provider->getParamInfo(*index, false);
    return dropped && (dropped->flags & kScopeSourceFlag) != 0;
}

void AM_View_DataGraph::assignModSource(int32_t kind, const char* name, int32_t* index)
{
    AM_View_Interface* provider = getViewMan() ? getViewMan()->getViewInterface() : nullptr;
    if (kind == kSourceDrop && provider)
    {
        AM_STD::log("AM_View_DataGraph figure out assigning %s", name ? name : "");
        const int32_t source = provider->findModSource(name, index);
        // The source's number becomes the selector's value as it is; a negative result is dropped
        // in assignScopeSource().
        assignScopeSource(static_cast<float>(source));
    }
    else if (kind == kParameterDrop && index && provider)
    {
        const ParamInfo* dropped = provider->getParamInfo(*index, false);
        const AM_ModuleInfo* module =
            dropped ? provider->getModuleInfo(dropped->moduleIndex) : nullptr;
        // The names in the table are compared as "module:parameter", built from the short names.
        // If the key matches entry 3, the selector gets the value 3. Without a table
        // sourceNameCount is 0 and the loop reads nothing.
        char key[80];
        AM_STD::sprintv(key, "%s:%s", module ? module->shortName : "",
                        dropped ? dropped->shortName : "");
        for (int32_t entry = 0; dropped && entry < sourceNameCount; ++entry)
        {
            if (std::strcmp(sourceNames[entry].c_str(), key) == 0)
            {
                AM_STD::log("Entry %d - %s", entry, sourceNames[entry].c_str());
                assignScopeSource(static_cast<float>(entry));
                break;
            }
        }
    }
    // The base class hears of each drop, including those that found no match above.
    AM_FontControl::assignModSource(kind, name, index);
}

// ------------------------------------------------------------- properties

int32_t AM_View_DataGraph::getPropertyDescriptors(AM_View_Property* d)
{
    using namespace AM_PropertyType;
    // The base class fills the front of the array and this class appends 13 rows, so the caller's
    // array needs room for both. The rows hold addresses of members and must not be used after the
    // control is gone.
    int32_t n = AM_FontControl::getPropertyDescriptors(d);
    d[n++] = {kFloat, "min dB", nullptr, &minDb, -100, 10, -24, 1};
    d[n++] = {kFloat, "range dB", nullptr, &rangeDb, 6, 120, 48, 1};
    d[n++] = {kFloat, "Line Width Graph", nullptr, &graphLineWidth, 0.5f, 5, 1, 0.1f};
    d[n++] = {kFloat, "Line Width Normal", nullptr, &normalLineWidth, 0.5f, 5, 1, 0.1f};
    d[n++] = {kFloat, "Line Width Thick", nullptr, &thickLineWidth, 0.5f, 5, 1, 0.1f};
    d[n++] = {kInteger, "Redraws before Standby", nullptr, &redrawsBeforeStandby, 1, 100, 5, 0.1f};
    d[n++] = {kInteger, "PolygonLine", nullptr, &polygonLine, 0, 3, 0, 1};
    d[n++] = {kFloat, "Poly Xoff", nullptr, &polyXoff, -10, 10, 0, 0.05f};
    d[n++] = {kFloat, "Poly Yoff", nullptr, &polyYoff, 0.5f, 10, 1, 0.05f};
    d[n++] = {kFloat, "AverageFactor", nullptr, &averageFactor, 1, 20, 7, 0.1f};
    d[n++] = {kFloat, "xResolution", nullptr, &xResolution, 0.1f, 1, 0.1f, 0.1f};
    d[n++] = {kInteger, "Label Position", nullptr, &labelPosition, 0, 2, 0, 1};
    d[n++] = {kFloat, "hexagonClip", nullptr, &hexagonClip, 0, 50, 0, 0.1f};
    return n;
}

void AM_View_DataGraph::outputProperties(std::string* out)
{
    AM_FontControl::outputProperties(out);
    if (!out)
        return;
    // The count is taken with std::size, so another property that needs its initial value written
    // takes only a further row here.
    static constexpr AM_InitialValue kInitialValues[] = {{"Poly Yoff", kInitialPolyYoff}};
    AM_View_Property::writeInitialValueLines(*out, *this, kInitialValues,
                                             static_cast<int32_t>(std::size(kInitialValues)),
                                             "PROPERTY", "control", getName(), 0);
}

// ----------------------------------------------------------------- paint

void AM_View_DataGraph::draw(AM_Context* context)
{
    if (!context)
        return;
    // Painting goes from back to front: background, graphic, border, labels, image, edit outline.
    // The font is set up front for the labels.
    context->setFont(font);
    context->setFontSize(fontSize);
    if (AM_Colour* background = getColour(kBackgroundColour))
    {
        context->setPaint(background);
        context->fillRect(bounds);
    }
    if (AM_Graphic* graphic = getGraphic(kBackgroundGraphic))
        graphic->paintSimple(context, bounds, 1.0f);
    // With an image its render framed it.
    AM_Colour* border = getColour(kBorderColour);
    if (border && !image)
    {
        context->setPaint(border);
        // The half-pixel inset puts the centre of the 1 wide line in the middle of a pixel, which
        // keeps it sharp and inside the bounds. A control of 100 by 50 is framed as 99 by 49,
        // starting at 0.5.
        context->frameRect({bounds.x + 0.5f, bounds.y + 0.5f, bounds.w - 1.0f, bounds.h - 1.0f},
                           1.0f);
    }
    drawLabels(context);
    // Over the whole pixels the image holds, one image pixel on one window
    // pixel also where the bounds end within a pixel.
    if (image)
        image->drawContext(context, AM_Context::pictureRect(bounds, image->getScale()), 0);
    if ((getStateFlags() & AM_ControlState::kEditMode) != 0 && hexagonClip > 0.0f)
    {
        AM_STD::log("if ( editMode & AM_EditMode_enabled && hexagonClip > 0.f )");
        std::vector<AM_Point> outline;
        // The function fills the outline and returns its number of points. With none, nothing is
        // drawn.
        const int32_t count = hexaRectPath(outline, hexagonClip, bounds);
        if (count > 0)
        {
            context->setColour(kHexagonColour);
            context->drawPolyline(outline.data(), count, 2.0f, true);
        }
        AM_STD::log("numPoints %d", count);
    }
}

void AM_View_DataGraph::drawLabels(AM_Context* context)
{
    if (!context)
        return;
    if (getColour(kMarksColour) && isConnected(kSpectrumPort))
    {
        // The offset is cut to a whole number: a font size of 11 gives 5, so at a height of 100
        // the baseline lies at 95. Both sets of labels share it and so line up.
        const float baseline = bounds.h - std::trunc(fontSize * 0.5f);
        drawFrequencyLabels(context, baseline);
        drawLevelLabels(context, baseline);
    }
    // Independent of the spectrum labels: with both ports connected, both are drawn, whatever the
    // current graph type.
    if (isConnected(kValuePort))
        drawCurveNames(context);
}
