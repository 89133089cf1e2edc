// The multi-stage envelope editor: ports and blocks, the on/off message of
// the envelopes, layers, the play-position poll, the time window, the
// properties, and the menus with their commands.
#include "AM_View/Controls/AM_View_MultiStage.h"

#include "AM_View/AM_GraphicProperties.h"
#include "AM_View/AM_View_Interface.h"
#include "AM_View/Controls/AM_View_DotShapes.h"
#include "AM_View/Controls/AM_View_EditMenu.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/AM_ObjectMessages.h"
#include "AudioModulesFrame/framework/ParamInfo.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <iterator>

namespace
{

const uint32_t kBlockTypes[] = {AM_ParamType::kDataBlock};
const uint32_t kPhaseTypes[] = {AM_ParamType::kMeter};
const AM_ViewPortDefinition kPorts[] = {
    {0, "MSEG1", 1, kBlockTypes},   {1, "MSEG2", 1, kBlockTypes},   {2, "MSEG3", 1, kBlockTypes},
    {3, "MSEG4", 1, kBlockTypes},   {4, "Phase1", 1, kPhaseTypes},  {5, "Phase2", 1, kPhaseTypes},
    {6, "Phase3", 1, kPhaseTypes},  {7, "Phase4", 1, kPhaseTypes},  {8, "MSEG5", 1, kBlockTypes},
    {9, "MSEG6", 1, kBlockTypes},   {10, "MSEG7", 1, kBlockTypes},  {11, "MSEG8", 1, kBlockTypes},
    {12, "Phase5", 1, kPhaseTypes}, {13, "Phase6", 1, kPhaseTypes}, {14, "Phase7", 1, kPhaseTypes},
    {15, "Phase8", 1, kPhaseTypes}};
const AM_SlotName kColours[] = {"Background", "Border",    "Dot",        "Line",       "Text",
                                "SelectDot",  "Grid",      "SelectLoop", "LoopRegion", "ShadeEnv",
                                "LoopPoint",  "PhaseLine", "OffLine",    "Fill"};
const AM_SlotName kGraphics[] = {"Background", "EnvDrag0", "EnvDrag1", "EnvDrag2", "MultiEnv"};

// Envelope index to port number. The ports aren't contiguous: index 4 (MSEG5) has its block on
// port 8 and its play position on port 12. Code that needs a port goes through these tables and
// doesn't add an offset.
constexpr int32_t kEnvelopePorts[] = {0, 1, 2, 3, 8, 9, 10, 11};
constexpr int32_t kPhasePorts[] = {4, 5, 6, 7, 12, 13, 14, 15};
// How far the play position must move from the last drawn one before timer asks for a repaint.
constexpr float kCoarsePhase = 0.1f;
constexpr float kFinePhase = 0.02f;
constexpr int32_t kNoLayer = 32;

// Each value array is paired by index with its name array below, so entries must be added or moved
// in both.
const float kUnitSnaps[] = {0, 3, 4, 6, 8};
const float kValueSnaps[] = {0, 12, 24, 36, 48, 15};
const char* const kUnitSnapNames[] = {"Unit snap off", "Unit snap 3", "Unit snap 4", "Unit snap 6",
                                      "Unit snap 8"};
const char* const kValueSnapNames[] = {"Value snap off", "Value snap 12", "Value snap 24",
                                       "Value snap 36",  "Value snap 48", "Value snap 15"};
const char* const kPointerNames[] = {"Pointer off", "Pointer coarse", "Pointer fine"};

// Menu data carries a snap value as its bit pattern.
uint64_t dataOf(float v)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}
float valueOf(uint64_t data)
{
    const auto bits = static_cast<uint32_t>(data);
    float v = 0.0f;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

} // namespace

AM_View_MultiStage::AM_View_MultiStage(AM_ViewMan* viewMan, const AM_Rect& rect)
    : AM_ViewControl(viewMan, rect)
{
    char name[AM_GuiObject::kNameBytes];
    AM_STD::sprintv(name, "%s %d", "MultiStage", static_cast<int32_t>(getId()));
    setName(name);
    setFactory(&create);
    for (MSEGEnvelope& envelope : envelopes)
        envelope = MSEGEnvelope::makeDefault();
    // Inside the class kPorts is the number 16, so the table of definitions needs the leading ::.
    // The 14 and 5 are the lengths of kColours and kGraphics and must change with them.
    setupColoursAndGraphics(0, kPorts, ::kPorts, 0, nullptr, 14, kColours, 5, kGraphics, true);
}

AM_View_MultiStage::~AM_View_MultiStage()
{
    setTimer(false);
}

AM_ViewControl* AM_View_MultiStage::create(AM_ViewMan* viewMan, const AM_Rect& rect)
{
    return new AM_View_MultiStage(viewMan, rect);
}

// Play-position ports give -1 as well: port 8 gives 4, while port 4 gives -1. Callers use this to
// tell the two kinds of port apart.
int32_t AM_View_MultiStage::getMSEGFromPort(int32_t port)
{
    for (int32_t k = 0; k < kEnvelopes; ++k)
        if (kEnvelopePorts[k] == port)
            return k;
    return -1;
}

int32_t AM_View_MultiStage::envelopePort(int32_t k)
{
    return k >= 0 && k < kEnvelopes ? kEnvelopePorts[k] : -1;
}

int32_t AM_View_MultiStage::phasePort(int32_t k)
{
    return k >= 0 && k < kEnvelopes ? kPhasePorts[k] : -1;
}

bool AM_View_MultiStage::portConnected(int32_t port)
{
    return port >= 0 && getParamInfo(port) != nullptr;
}

// ---------------------------------------------------------------- ports

void AM_View_MultiStage::connectParameterPort(int32_t i, ParamInfo* parameter)
{
    const int32_t k = getMSEGFromPort(i);
    if (k >= 0 && parameter)
    {
        // A block of another size would be read or written past its end.
        if (parameter->isDataBlock() &&
            static_cast<int32_t>(parameter->maxValue) != static_cast<int32_t>(sizeof(MSEGEnvelope)))
        {
            AM_STD::log("AM_View_MultiStage: %s is a block of %d bytes, not %d; not connected",
                        parameter->shortName, static_cast<int32_t>(parameter->maxValue),
                        static_cast<int32_t>(sizeof(MSEGEnvelope)));
            return;
        }
        // An envelope becomes current only if neither it nor a lower one is connected yet, so the
        // lowest ends up current in whatever order they arrive. If MSEG3 connects first it is
        // current, MSEG1 then takes over, and a later MSEG2 changes nothing.
        bool lowerConnected = false;
        for (int32_t j = 0; j <= k; ++j)
            lowerConnected = lowerConnected || portConnected(kEnvelopePorts[j]);
        if (!lowerConnected)
        {
            // Current before the base connects, so that the block it hands
            // over gives this envelope's settings.
            const int32_t before = currentEnvelope;
            currentEnvelope = k;
            AM_ViewControl::connectParameterPort(i, parameter);
            // A parameter the port refused (another type) leaves the
            // envelope unconnected: edits of it would go nowhere.
            if (getParamInfo(i) != parameter)
                currentEnvelope = before;
            return;
        }
    }
    AM_ViewControl::connectParameterPort(i, parameter);
}

void AM_View_MultiStage::setParameterValue(int32_t i, const void* value)
{
    const int32_t k = getMSEGFromPort(i);
    // Play positions are not taken from here; timer reads them from the view interface.
    if (k < 0)
        return;
    AM_ViewControl::setParameterValue(i, value);
    // sendEnvelope passes the address of this very member. If that comes back as the value there
    // is nothing to copy, and memcpy must not be given overlapping ranges.
    if (value == &envelopes[k])
        return;
    const ParamInfo* parameter = getParamInfo(i);
    if (!parameter || !value)
    {
        AM_STD::log(
            "AM_View_MultiStage::setParameterValue ( int inNumPort, void* inValue ) value NULL\n");
        return;
    }
    // A negative maxValue counts as 0 and a large one is cut to the struct, so the copy can't run
    // past the envelope. A shorter block replaces only the front part.
    const auto size = std::clamp(static_cast<size_t>(std::max(parameter->maxValue, 0.0f)),
                                 size_t{0}, sizeof(MSEGEnvelope));
    std::memcpy(&envelopes[k], value, size);
    // Read before sanitise, which may change the count, so that the log shows the number as it
    // arrived.
    const int32_t claimed = envelopes[k].numSegments;
    if (AM_MSEG::sanitise(envelopes[k]))
        AM_STD::log("env[ %d ].numSegments %d loop %d..%d: kept within the points", k, claimed,
                    envelopes[k].loopStart, envelopes[k].loopEnd);
    // Reads the flags of the current envelope, which need not be the one just received.
    readSettings();
}

// settings is a decoded copy of the current envelope's flags. It has to be read again whenever
// another envelope becomes current or the flags are replaced, or the next writeSettings would put
// old settings into the envelope.
void AM_View_MultiStage::readSettings()
{
    settings = AM_MSEG::readFlags(current().flags);
}

void AM_View_MultiStage::writeSettings()
{
    current().flags = AM_MSEG::buildFlags(settings);
    sendEnvelope();
}

void AM_View_MultiStage::sendEnvelope()
{
    // The pointer is cast only to fit the parameter type: it is the address of the whole block,
    // not of a single float.
    changeParameterValue(kEnvelopePorts[currentEnvelope],
                         reinterpret_cast<const float*>(&envelopes[currentEnvelope]));
}

void AM_View_MultiStage::receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                                        void* pointer)
{
    if (message == AM_ViewMsg::kModSourceUsage && pointer)
    {
        char name[32] = {};
        // At most 31 bytes are copied into a zeroed buffer, so the name is terminated however long
        // the source is.
        std::memcpy(name, pointer, strnlen(static_cast<const char*>(pointer), sizeof name - 1));
        int32_t k = -1;
        // Exactly one digit from 1 to 8 may follow: "MSEG5" gives index 4, while "MSEG12" fails
        // the test for the terminator.
        if (std::strncmp(name, "MSEG", 4) == 0 && name[4] >= '1' && name[4] <= '8' &&
            name[5] == '\0')
            k = name[4] - '1';
        const auto v = static_cast<int32_t>(argument);
        // A repeated message with the same state causes no repaint, and an envelope without a
        // connected block is ignored. The base gets the message in either case.
        if (k >= 0 && portConnected(kEnvelopePorts[k]) && envelopeActive[k] != v)
        {
            envelopeActive[k] = v;
            invalidate();
        }
    }
    AM_ViewControl::receiveMessage(sender, message, argument, pointer);
}

void AM_View_MultiStage::showForLayer(bool show, uint32_t layerBits, bool siblings)
{
    AM_ViewControl::showForLayer(show, layerBits, siblings);
    if (!show)
        return;
    const int32_t lowest = layerBits == 0 ? kNoLayer : std::countr_zero(layerBits);
    // The lowest layer bit picks the envelope. With layerOffset 2 and bits 4 and 5 set, it is 4 -
    // 2 = 2, so MSEG3. An unconnected or out-of-range result leaves the current envelope as it
    // was.
    const int32_t k = lowest - layerOffset;
    if (k >= 0 && k < kEnvelopes && portConnected(kEnvelopePorts[k]))
    {
        currentEnvelope = k;
        readSettings();
    }
}

void AM_View_MultiStage::timer()
{
    if (!isVisible(true) || pointerMode == 0)
        return;
    const ParamInfo* phase = getParamInfo(kPhasePorts[currentEnvelope]);
    AM_ViewMan* viewMan = getViewMan();
    AM_View_Interface* provider = viewMan ? viewMan->getViewInterface() : nullptr;
    if (!phase || !provider)
        return;
    const auto* v =
        static_cast<const float*>(provider->getValuePointer(static_cast<int32_t>(phase->ParamID)));
    if (!v)
        return;
    const float threshold = pointerMode == 1 ? kCoarsePhase : kFinePhase;
    // lastPhase changes only with a repaint, so slow movement adds up: in fine mode two steps of
    // 0.015 make 0.03 and trigger one. The absolute difference lets a jump back to the start count
    // too.
    if (std::fabs(*v - lastPhase) > threshold)
    {
        lastPhase = *v;
        invalidate();
    }
}

// ---------------------------------------------------------------- window

AM_Rect AM_View_MultiStage::plotRect() const
{
    return {bounds.x + 5.0f, bounds.y + 12.0f, bounds.w - 10.0f, bounds.h - 28.0f};
}

// With a span of 16, an offset of 0 and a plot 320 pixels wide, time 4 lies 80 pixels from the
// plot's left edge. Times outside the window give positions outside the plot.
float AM_View_MultiStage::timeToX(float t) const
{
    const AM_Rect plot = plotRect();
    return (t - viewOffset) / viewSpan * plot.w + plot.x;
}

float AM_View_MultiStage::xToTime(float x) const
{
    const AM_Rect plot = plotRect();
    // A plot without width has no scale to invert, so the window's start is returned instead of
    // dividing by zero.
    return plot.w > 0.0f ? (x - plot.x) / plot.w * viewSpan + viewOffset : viewOffset;
}

float AM_View_MultiStage::levelToY(float l) const
{
    const AM_Rect plot = plotRect();
    return plot.y + plot.h - plot.h * l;
}

// Inverse of levelToY, with 0 at the bottom edge and 1 at the top. The result isn't clamped, so a
// pointer above the plot gives more than 1.
float AM_View_MultiStage::yToLevel(float y) const
{
    const AM_Rect plot = plotRect();
    return plot.h > 0.0f ? (plot.y + plot.h - y) / plot.h : 0.0f;
}

// The request is kept apart from the window shown, so the rounding here starts from the requested
// values each time and doesn't build up over repeated zooms.
void AM_View_MultiStage::applyWindow()
{
    const AM_Rect plot = plotRect();
    viewSpan = requestedSpan;
    viewOffset = requestedOffset;
    if (plot.w <= 0.0f || requestedSpan <= 0.0f)
        return;
    // Pixels per time unit, rounded to a whole number. For a width of 330 and a span of 16, 20.625
    // becomes 21, and the span shown shrinks to 330 / 21, about 15.71.
    const float p = plot.w / requestedSpan;
    const float q = std::trunc(p + 0.5f);
    // Below half a pixel per unit there is no whole pixel to align to.
    if (q >= 1.0f)
        viewSpan = requestedSpan * p / q;
    viewOffset = requestedOffset + (std::trunc(plot.x) - plot.x) / plot.w * viewSpan;
}

void AM_View_MultiStage::setRequestedWindow(float span, float offset)
{
    requestedSpan = std::clamp(span, 1.0f, MSEGEnvelope::kMaxTime);
    // The span must be clamped first, as it sets the largest offset that keeps the window's end
    // within kMaxTime. A span of kMaxTime leaves only offset 0.
    requestedOffset = std::clamp(offset, 0.0f, MSEGEnvelope::kMaxTime - requestedSpan);
    applyWindow();
    invalidate();
}

void AM_View_MultiStage::mouseDoubleClick(const AM_Point&, uint32_t)
{
    const MSEGEnvelope& e = current();
    // An envelope of n segments has n + 1 points, so index numSegments is the last point.
    const float last = e.points[e.numSegments].time;
    // Fits the whole envelope, but never less than 4 units: a last point at 5.2 gives a span of 6,
    // one at 2.5 gives 4.
    requestedSpan = std::clamp(std::ceil(last), 4.0f, MSEGEnvelope::kMaxTime);
    requestedOffset = 0.0f;
    applyWindow();
    invalidate();
}

void AM_View_MultiStage::mouseWheel(int32_t, uint32_t) {}

// ------------------------------------------------------------ properties

int32_t AM_View_MultiStage::getPropertyDescriptors(AM_View_Property* descriptors)
{
    // The base fills the front of the array and returns its count, and five entries follow, so the
    // caller's array needs room for both. The number after each range equals the member's initial
    // value in the class and should change with it.
    int32_t count = AM_ViewControl::getPropertyDescriptors(descriptors);
    descriptors[count++] = integerDescriptor("layerOffset", &layerOffset, 0, 28, 0);
    descriptors[count++] =
        floatDescriptor("alpha icon off", &iconOffAlpha, 0.0f, 100.0f, 100.0f, 1.0f);
    descriptors[count++] = floatDescriptor("line width", &lineWidth, 1.0f, 10.0f, 1.0f, 0.1f);
    descriptors[count++] = floatDescriptor("dot size", &dotSize, 3.0f, 10.0f, 5.0f, 0.1f);
    descriptors[count++] = integerDescriptor("dot shape", &dotShape, 0, 1, 0, kDotShapeNames);
    return count;
}

// ----------------------------------------------------------------- menus

void AM_View_MultiStage::openEnvelopeMenu(const AM_Point& point)
{
    AM_ViewMan* viewMan = getViewMan();
    if (!viewMan)
        return;
    using AM_View_EditMenu::checkable;
    // The command number goes into the upper 16 bits and the control-specific code into the lower
    // ones, which handleMenuCommand takes apart again: kPaste becomes 2 * 65536 + 5 = 131077.
    const auto item = [&](int32_t n, const char* text, uint32_t flags, uint64_t data)
    {
        viewMan->addMenuItem(0, AM_menuCommand(n, AM_EditMenuCmd_ControlSpecific), text, this,
                             flags, data);
    };
    const auto separator = [&]
    { viewMan->addMenuItem(0, 0, "-", this, AM_MenuEntry::kSeparator, 0); };
    const MSEGEnvelope& e = current();
    viewMan->beginMenu(this, point, AM_MenuType_ControlMenu);
    item(kCopy, "Copy", 0, 0);
    if (AM_MSEG::clipboardFull())
        item(kPaste, "Paste", 0, 0);
    separator();
    item(kHalfSize, "Half Size", 0, 0);
    // Left out for an envelope ending after 64, whose doubled length would pass 128.
    if (e.points[e.numSegments].time <= 64.0f)
        item(kDoubleSize, "Double Size", 0, 0);
    item(kUpsideDown, "Upside Down", 0, 0);
    separator();
    for (size_t i = 0; i < std::size(kUnitSnaps); ++i)
        item(kUnitSnap, kUnitSnapNames[i], checkable(settings.unitSnap == kUnitSnaps[i]),
             dataOf(kUnitSnaps[i]));
    separator();
    for (size_t i = 0; i < std::size(kValueSnaps); ++i)
        item(kValueSnap, kValueSnapNames[i], checkable(settings.valueSnap == kValueSnaps[i]),
             dataOf(kValueSnaps[i]));
    separator();
    if (settings.unitSnap > 0.0f || settings.valueSnap > 0.0f)
        item(kQuantise, "Quantise to Snap", 0, 0);
    item(kUnitSpacing, "Unit Spacing", 0, 0);
    item(kEvenSpacing, "Even Spacing", 0, 0);
    separator();
    for (int32_t m = 0; m < 3; ++m)
        item(kPointer, kPointerNames[m], checkable(pointerMode == m), static_cast<uint64_t>(m));
    collectPortParams(0);
    viewMan->showMenu(this, AM_MenuType_ControlMenu);
}

// k must be a point of the current envelope, 0 to numSegments, because it indexes the points
// directly.
void AM_View_MultiStage::openPointMenu(const AM_Point& point, int32_t k)
{
    AM_ViewMan* viewMan = getViewMan();
    if (!viewMan)
        return;
    const MSEGEnvelope& e = current();
    // The entries carry no data, so the point is remembered here until runCommand gets the chosen
    // command.
    menuPoint = k;
    const auto item = [&](int32_t n, const char* text) {
        viewMan->addMenuItem(0, AM_menuCommand(n, AM_EditMenuCmd_ControlSpecific), text, this, 0,
                             0);
    };
    viewMan->beginMenu(this, point, AM_MenuType_ControlMenu);
    // The first point stays, and so does the last remaining segment.
    if (e.numSegments > 1 && k != 0)
        item(kRemovePoint, "remove point");
    // Each loop entry appears only where the point would keep the loop's start before its end in
    // time.
    if (e.points[k].time < e.points[e.loopEnd].time)
        item(kLoopStart, "loop start");
    if (e.points[k].time > e.points[e.loopStart].time)
        item(kLoopEnd, "loop end");
    viewMan->showMenu(this, AM_MenuType_ControlMenu);
}

bool AM_View_MultiStage::handleMenuCommand(const AM_Point& point, int32_t menuContext,
                                           int32_t entryIndex, const AM_MenuEntry* entry)
{
    if (entry && menuContext == AM_MenuType_ControlMenu &&
        (entry->command & 0xFFFF) == AM_EditMenuCmd_ControlSpecific)
    {
        const int32_t n = entry->command >> 16;
        // Numbers in this range without a command, such as 3, make runCommand return false and go
        // on to the base like any foreign entry.
        if (n >= 1 && n <= 32 && runCommand(n, entry->data))
            return true;
    }
    return AM_ViewControl::handleMenuCommand(point, menuContext, entryIndex, entry);
}

// A case that breaks reaches the end, where the envelope is sent and repainted. A case that
// returns true is handled but skips that, because the envelope didn't change or was already sent.
bool AM_View_MultiStage::runCommand(int32_t n, uint64_t data)
{
    MSEGEnvelope& e = current();
    // A point menu's point past the points (the envelope changed since).
    const bool pointValid = menuPoint >= 0 && menuPoint <= e.numSegments;
    switch (n)
    {
        case kCopy:
            AM_MSEG::copyToClipboard(e);
            return true;
        case kPaste:
            if (AM_MSEG::pasteFromClipboard(e))
            {
                // The pasted envelope brings its own flags, so the decoded settings must follow
                // before they are next written back.
                readSettings();
                break;
            }
            return true;
        case kHalfSize:
            AM_MSEG::halfSize(e);
            break;
        case kDoubleSize:
            AM_MSEG::doubleSize(e);
            break;
        case kUpsideDown:
            AM_MSEG::upsideDown(e);
            break;
        case kUnitSnap:
        case kValueSnap:
            (n == kUnitSnap ? settings.unitSnap : settings.valueSnap) =
                std::clamp(valueOf(data), 0.0f, 127.0f);
            // Sends the envelope itself, so this case returns; a break would send the block twice.
            writeSettings();
            invalidate();
            return true;
        case kQuantise:
            AM_MSEG::quantise(e, settings.unitSnap, settings.valueSnap);
            break;
        case kUnitSpacing:
            AM_MSEG::unitSpacing(e);
            break;
        case kEvenSpacing:
            AM_MSEG::evenSpacing(e);
            break;
        case kPointer:
            // The pointer mode belongs to the view and not to the envelope's flags, so a repaint
            // is enough.
            pointerMode = std::clamp(static_cast<int32_t>(data), 0, 2);
            invalidate();
            return true;
        case kRemovePoint:
            if (pointValid)
                AM_MSEG::removePoint(e, menuPoint);
            // Removing a point shifts the indices behind it, so a kept selection could name a
            // different point.
            selectedPoint = -1;
            break;
        case kLoopStart:
        case kLoopEnd:
            if (pointValid)
            {
                (n == kLoopStart ? e.loopStart : e.loopEnd) = menuPoint;
                // Either end moved past the other drags the other along.
                if (e.loopStart > e.loopEnd)
                    (n == kLoopStart ? e.loopEnd : e.loopStart) = menuPoint;
            }
            selectedPoint = -1;
            break;
        default:
            return false;
    }
    sendEnvelope();
    invalidate();
    return true;
}
