// The generic EQ view: its ports and properties, the mode layouts, the
// drawing of the band curves, the sum and meter curves and the handles, the
// press, drag, release and double click, and the menu.
#include "AM_View/Controls/AM_GenericEQ_View.h"

#include "AM_View/AM_BlendModes.h"
#include "AM_View/AM_Colour.h"
#include "AM_View/AM_Context.h"
#include "AM_View/AM_Graphic.h"
#include "AM_View/AM_Menu.h"
#include "AM_View/AM_UndoObject.h"
#include "AM_View/AM_View_Interface.h"
#include "AM_View/Controls/AM_View_EditMenu.h"
#include "AM_View/Controls/AM_View_PortTables.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/AM_View_Property.h"
#include "AudioModulesFrame/framework/ParamInfo.h"

#include <algorithm>
#include <cmath>

namespace
{

using namespace AM_EQBandType;

// Modifier bits that mouseDown tests: the first selects the Q drag or the menu, the second sends
// the edit values again.
constexpr uint32_t kContextClick = 2;
constexpr uint32_t kAlt = 8;

const uint32_t kFloatType[] = {AM_ParamType::kFloat};
const uint32_t kMeterType[] = {AM_ParamType::kMeter};
const uint32_t kIntegerType[] = {AM_ParamType::kInteger};

// "Freq band1" ... "Output Gain M": the base name, a blank, "band" and the
// band number from 1, then " M" for the meter set.
std::string makeBandPortName(const char* base, int32_t band, bool meter)
{
    std::string name = base;
    // A negative band leaves the band part out: ("Q", 2, true) gives "Q band3 M", while ("Output
    // Gain", -1, false) gives just "Output Gain".
    if (band >= 0)
        name += " band" + std::to_string(band + 1);
    if (meter)
        name += " M";
    return name;
}

// Fixes the port order that the index arithmetic in this view relies on: the frequencies of the
// bands, then their gains, then their Q values, then the output gain at 3 * kBands. The meter set
// repeats that order from kEditPorts on, and the mode port has an index of its own. A band's
// frequency port is therefore the band index itself.
struct GenericPorts : AM_View_PortTables::PortTable<AM_View_GenericEQ_View::kPortCount>
{
    GenericPorts()
    {
        static const char* const kBases[] = {"Freq", "Gain", "Q"};
        for (int32_t meter = 0; meter < 2; ++meter)
        {
            const int32_t offset = meter * AM_View_GenericEQ_View::kEditPorts;
            const uint32_t* type = meter ? kMeterType : kFloatType;
            for (int32_t kind = 0; kind < 3; ++kind)
                for (int32_t band = 0; band < AM_View_GenericEQ_View::kBands; ++band)
                    set(offset + kind * AM_View_GenericEQ_View::kBands + band,
                        makeBandPortName(kBases[kind], band, meter != 0).c_str(), type);
            set(offset + 3 * AM_View_GenericEQ_View::kBands,
                makeBandPortName("Output Gain", -1, meter != 0).c_str(), type);
        }
        set(AM_View_GenericEQ_View::kModePort, "EQ Mode", kIntegerType);
    }
};

// The table is built once and lives until the program ends, so the views can share the pointer.
const AM_ViewPortDefinition* portTable()
{
    static const GenericPorts table;
    return table.ports;
}

// The Colour enum below holds indexes into this list, so the two must keep the same order.
// Handles, fills and outlines are runs of eight that the drawing addresses as the first slot plus
// the band index; an entry inserted inside a run would shift the colours of the bands after it.
const AM_SlotName kColours[] = {
    "Background",       "Border",        "Value",       "Meter",       "EQ_Handle1",  "EQ_Handle2",
    "EQ_Handle3",       "EQ_Handle4",    "EQ_Handle5",  "EQ_Handle6",  "EQ_Handle7",  "EQ_Handle8",
    "EQ_HandleOutline", "EQ_HandleText", "EQ_Fill1",    "EQ_Fill2",    "EQ_Fill3",    "EQ_Fill4",
    "EQ_Fill5",         "EQ_Fill6",      "EQ_Fill7",    "EQ_Fill8",    "EQ_Outline1", "EQ_Outline2",
    "EQ_Outline3",      "EQ_Outline4",   "EQ_Outline5", "EQ_Outline6", "EQ_Outline7", "EQ_Outline8",
    "EQ_NeutralLine",   "GainHanlde"};
enum Colour : int32_t
{
    kBackground = 0,
    kBorder = 1,
    kValue = 2,
    kMeter = 3,
    kHandle1 = 4,
    kHandleOutline = 12,
    kHandleText = 13,
    kFill1 = 14,
    kOutline1 = 22,
    kNeutralLine = 30,
    kGainHandle = 31,
};
const AM_SlotName kGraphics[] = {"Background"};

// The clipboard, zero at load.
float genericClipboard[AM_View_GenericEQ_View::kEditPorts] = {};

// The band count as an index stride into the value arrays.
constexpr size_t kBandStride = AM_View_GenericEQ_View::kBands;

// The output-gain triangle in unit coordinates.
const AM_Point kTriangle[3] = {{0.0f, 0.5f}, {1.0f, 0.0f}, {1.0f, 1.0f}};

// Points on the edges count as inside, on the right and bottom sides too.
bool contains(const AM_Rect& r, const AM_Point& p)
{
    return p.x >= r.x && p.x <= r.x + r.w && p.y >= r.y && p.y <= r.y + r.h;
}

} // namespace

// Sets up a view that can be drawn before any mode or parameter is known: the fallback layout
// gives a usable band count, and the edit and meter frequencies get the same starting spread, 100
// for the second band, 50 for the third, 33.3 for the fourth.
AM_View_GenericEQ_View::AM_View_GenericEQ_View(AM_ViewMan* viewMan, const AM_Rect& rect)
    : AM_FontControl(viewMan, rect)
{
    char name[AM_GuiObject::kNameBytes];
    AM_STD::sprintv(name, "%s %d", "EQ_Generic_View", static_cast<int32_t>(getId()));
    setName(name);
    setFactory(&create);
    // The bands start spread at 100 / i, the first at 0.
    for (int32_t i = 1; i < kBands; ++i)
    {
        *value(i) = 100.0f / static_cast<float>(i);
        *value(kEditPorts + i) = 100.0f / static_cast<float>(i);
    }
    handleW.fill(handleSize);
    handleH.fill(handleSize);
    useFallbackLayout();
    setupColoursAndGraphics(0, kPortCount, portTable(), 0, nullptr, 32, kColours, 1, kGraphics,
                            true);
}

AM_ViewControl* AM_View_GenericEQ_View::create(AM_ViewMan* viewMan, const AM_Rect& rect)
{
    return new AM_View_GenericEQ_View(viewMan, rect);
}

// One array serves the views of this class, so values copied in one can be pasted into another.
float* AM_View_GenericEQ_View::clipboard()
{
    return genericClipboard;
}

void AM_View_GenericEQ_View::outputProperties(std::string* out)
{
    AM_FontControl::outputProperties(out);
    if (!out)
        return;
    // The meter line starts 1 wide, not at its property's default: that
    // default set in the inspector is written too, or the skin read again
    // would give the starting width.
    static constexpr AM_InitialValue kInitialValues[] = {{"MeterLineWidth", 1.0f}};
    AM_View_Property::writeInitialValueLines(*out, *this, kInitialValues,
                                             static_cast<int32_t>(std::size(kInitialValues)),
                                             "PROPERTY", "control", getName(), 0);
}

// Covers the edit and the meter values; an index outside them, the mode port included, gives 0.
float AM_View_GenericEQ_View::getStoredValue(int32_t port) const
{
    return port >= 0 && port < 2 * kEditPorts ? values[static_cast<size_t>(port)] : 0.0f;
}

int32_t AM_View_GenericEQ_View::getPropertyDescriptors(AM_View_Property* d)
{
    using namespace AM_PropertyType;
    // The base class fills the array first and this view appends eight entries, so d needs room
    // for both. The entries hold the addresses of members, which ties them to the lifetime of this
    // view.
    int32_t n = AM_FontControl::getPropertyDescriptors(d);
    d[n++] = {kFloat, "MeterLineWidth", nullptr, &meterLineWidth, 0.01f, 10, 0.1f, 0.01f};
    d[n++] = {kFloat, "NeutralLineWidth", nullptr, &neutralLineWidth, 0.01f, 10, 0.1f, 0.01f};
    d[n++] = {kFloat, "HandleSize", nullptr, &handleSize, 5, 20, 10, 0.1f};
    d[n++] = {kFloat, "BandOutlineWidth", nullptr, &bandOutlineWidth, 0.01f, 10, 0.1f, 0.01f};
    d[n++] = {kFloat, "HandleInactiveAlpha", nullptr, &handleInactiveAlpha, 0, 1, 0.5f, 0.01f};
    d[n++] = {kFloat, "BandOutlineAlpha", nullptr, &bandOutlineAlpha, 0, 1, 0.5f, 0.01f};
    d[n++] = {kFloat, "HandleHighlightAlpha", nullptr, &handleHighlightAlpha, 0, 0.3f, 0.1f, 0.01f};
    d[n++] = {kYesNo, "BandOutlineCompleteEQ", nullptr, &bandOutlineCompleteEQ, 0, 1, 0, 1};
    return n;
}

// ------------------------------------------------------------ values, modes

void AM_View_GenericEQ_View::setParameterValue(int32_t i, const void* v)
{
    AM_ViewControl::setParameterValue(i, v);
    if (!v)
        return;
    const float f = *static_cast<const float*>(v);
    if (i >= 0 && i < 2 * kEditPorts)
        *value(i) = f;
    else if (i == kModePort)
    {
        // Rounds to the nearest whole mode, so 1.6 becomes 2. The number is also stored because
        // setEQMode ignores it until the configurations are loaded; loadConfigurations then picks
        // it up.
        receivedMode = static_cast<int32_t>(std::floor(f + 0.5f));
        modeReceived = 1;
        setEQMode(receivedMode);
    }
}

// Meter ports and the mode port give null, which is why the Copy action tests the pointer.
const void* AM_View_GenericEQ_View::getPortValuePointer(int32_t i)
{
    return i >= 0 && i < kEditPorts ? value(i) : nullptr;
}

// The meter values are polled from the engine here. A live value goes through setParameterValue,
// the same path as a value that is sent to the view, so storage and redraw are handled in one
// place. A port without a live value is passed over.
void AM_View_GenericEQ_View::timer()
{
    // Only a change redraws, so that a still meter curve costs no paint.
    for (int32_t port = kEditPorts; port < 2 * kEditPorts; ++port)
        if (const float* live = engineFloat(port); live && *live != *value(port))
            setParameterValue(port, live);
}

// Overwrites the first six types; entries after them may keep old values, which bandCount hides
// from drawing and hit tests.
void AM_View_GenericEQ_View::useFallbackLayout()
{
    static const uint32_t kFallback[] = {kLowShelf, kPeak, kPeak, kPeak, kPeak, kHighShelf};
    std::copy(std::begin(kFallback), std::end(kFallback), bandTypes.begin());
    bandCount = 6;
}

// Switches the band layout. Before loading it does nothing, since there are no configurations to
// search, and a repeated mode costs no redraw. A mode without a configuration still becomes the
// current one, with the fallback layout.
void AM_View_GenericEQ_View::setEQMode(int32_t mode)
{
    if (!loaded || mode == currentMode)
        return;
    // The old count is needed below because the output-gain handle is selected by an index equal
    // to the band count. When six bands become four, selection 6 turns into 4, while selection 5
    // is dropped.
    const int32_t oldCount = bandCount;
    bool found = false;
    // The search runs to the end, so of several configurations with the same id the last one
    // counts.
    for (const auto& configuration : configurations)
        if (static_cast<int32_t>(configuration->getId()) == mode)
        {
            const std::vector<uint32_t>& types = configuration->getBandTypes();
            // A longer layout is cut to kBands, because the band index also steps through value
            // arrays with that stride.
            bandCount = std::min(static_cast<int32_t>(types.size()), kBands);
            std::copy_n(types.begin(), bandCount, bandTypes.begin());
            found = true;
        }
    if (!found)
        useFallbackLayout();
    // A drag under way (the host changed the mode) keeps the output-gain
    // handle, whose index is the band count; a band the layout no longer
    // has is let go rather than driving a hidden band's parameters.
    if (selection == oldCount)
        selection = bandCount;
    else if (selection >= bandCount)
        selection = kNoSelection;
    currentMode = mode;
    invalidate();
}

// The display names of the mode parameter's values, at most kMaxModes of
// them; the count of values, 0 for a parameter that is no integer.
int32_t AM_View_GenericEQ_View::readModeNames(std::vector<std::string>& names)
{
    const ParamInfo* parameter = getParamInfo(kModePort);
    AM_ViewMan* viewMan = getViewMan();
    AM_View_Interface* provider = viewMan ? viewMan->getViewInterface() : nullptr;
    if (!parameter || !provider || (parameter->type & 0xFF) != AM_ParamType::kInteger)
        return 0;
    // The value count includes both ends: a range of 0 to 5 gives 6. The span is limited before
    // the cast so that a huge range cannot overflow the integer, and a reversed range gives 0.
    const float span = parameter->maxValue - parameter->minValue;
    int32_t count = span >= 0.0f ? static_cast<int32_t>(std::min(span, 1e6f)) + 1 : 0;
    if (count > kMaxModes)
    {
        AM_STD::log("EQ Mode %s has %d values; the first %d are offered", parameter->longName,
                    count, kMaxModes);
        count = kMaxModes;
    }
    for (int32_t k = 0; k < count; ++k)
    {
        // Names are appended in value order, so the name at k belongs to mode minValue + k.
        // loadConfigurations and buildMenu both rebuild the mode number from that position.
        const float v = parameter->minValue + static_cast<float>(k);
        // Zeroed so that the name is an empty string if the provider writes nothing.
        char text[32] = {};
        provider->getValueString(static_cast<int32_t>(parameter->ParamID), &v, text, sizeof text);
        names.emplace_back(text);
    }
    return count;
}

// Called from draw while nothing is loaded. Without a mode parameter it returns with loaded unset,
// so the next draw tries again.
void AM_View_GenericEQ_View::loadConfigurations()
{
    const ParamInfo* parameter = getParamInfo(kModePort);
    if (!parameter)
    {
        AM_STD::log("no ports yet?");
        return;
    }
    std::vector<std::string> names;
    readModeNames(names);
    for (size_t k = 0; k < names.size(); ++k)
        addFilterConfigurationForName(
            static_cast<uint32_t>(static_cast<int32_t>(parameter->minValue) +
                                  static_cast<int32_t>(k)),
            names[k].c_str());
    // Has to come before the setEQMode call, which returns at once while this is unset.
    loaded = 1;
    // A mode value that arrived before the first draw wins over the
    // parameter's default.
    const bool integer = (parameter->type & 0xFF) == AM_ParamType::kInteger;
    // A parameter that is no integer gives -1.1, which rounds to mode -1. No names were read in
    // that case, so the search in setEQMode finds nothing and the fallback layout is used.
    const float fallback = integer ? parameter->defaultValue : -1.1f;
    setEQMode(modeReceived ? receivedMode : static_cast<int32_t>(std::floor(fallback + 0.5f)));
}

// ---------------------------------------------------------------- geometry

float AM_View_GenericEQ_View::editBaseline() const
{
    // The zero line is chosen by mode number, not by the band types: numbers below 2, -1 included,
    // put it at mid height, and the others put it 10 above the bottom edge. The pass shapes rise
    // from zero by gain + 48 and more, so they need the room above.
    return currentMode < 2 ? bounds.y + (bounds.h - 1.0f) * 0.5f : bounds.y + bounds.h - 10.0f;
}

// The box is 1.15 times the handle size around the band's position. With sx and sy at 1, frequency
// 50 lies 110 from the left edge and gain 6 lies 12 above the middle. dragStep computes the
// inverse of this centre, so a change here needs the matching change there.
AM_Rect AM_View_GenericEQ_View::bandHitBox(int32_t band) const
{
    const float sx = getSx(), sy = getSy();
    const auto b = static_cast<size_t>(band);
    const float cx = bounds.x + sx * (10.0f + 2.0f * values[b]);
    const float cy = bounds.y + bounds.h * 0.5f - 2.0f * values[kBands + b] * sy;
    const float w = 1.15f * handleW[b] * sx;
    const float h = 1.15f * handleH[b] * sy;
    return {cx - w * 0.5f, cy - h * 0.5f, w, h};
}

AM_Rect AM_View_GenericEQ_View::gainHitBox() const
{
    // The position stops at 24 either way although a drag can set up to 36, so a handle beyond
    // that rests at its limit. The box keeps its 20 by 20 size at any scale.
    const float g = std::clamp(values[3 * kBandStride], -24.0f, 24.0f);
    return {bounds.x + bounds.w - 20.0f,
            bounds.y + (bounds.h - 1.0f) * 0.5f - 10.0f - 2.0f * g * getSy(), 20.0f, 20.0f};
}

// Handles that overlap go to the lowest band index. Bands past bandCount are not tested, so hidden
// ones cannot be grabbed.
int32_t AM_View_GenericEQ_View::hitBand(const AM_Point& point) const
{
    for (int32_t band = 0; band < bandCount; ++band)
        if (contains(bandHitBox(band), point))
            return band;
    return kNoSelection;
}

// Keeps curve at one point per step of the horizontal resolution and bandPoints two longer, for
// the corners that close the filled polygon on the baseline. draw calls this before it takes the
// point count from curve.
void AM_View_GenericEQ_View::ensureBuffers()
{
    const auto n = static_cast<size_t>(std::max(0, static_cast<int32_t>(kResolution * getSx())));
    if (curve.size() != n || bandPoints.size() != n + 2)
    {
        curve.assign(n, {});
        bandPoints.assign(n + 2, {});
        handleW.fill(handleSize);
        handleH.fill(handleSize);
    }
    else if ((getStateFlags() & AM_ControlState::kEditMode) != 0)
    {
        // In edit mode the sizes are refreshed without a resize, so that a new HandleSize shows at
        // once.
        handleW.fill(handleSize);
        handleH.fill(handleSize);
    }
}

// ----------------------------------------------------------------- drawing

void AM_View_GenericEQ_View::drawBand(AM_Context* context, int32_t band)
{
    const auto n = static_cast<int32_t>(curve.size());
    const float x = x0(), yV = editBaseline();
    const auto b = static_cast<size_t>(band);
    // Elements 0 and n + 1 are the polygon's corners on the baseline, and elements 1 to n are the
    // shape. These start at y = 0 so that addBandShape leaves pure offsets in them.
    bandPoints[0] = {x, yV};
    bandPoints[static_cast<size_t>(n) + 1] = {x + 2.0f * static_cast<float>(n) - 2.0f, yV};
    for (int32_t k = 1; k <= n; ++k)
        bandPoints[static_cast<size_t>(k)] = {x + 2.0f * static_cast<float>(k - 1), 0.0f};
    // The frequency is scaled by sx because the number of points grows with it: 50 at sx = 1.5 is
    // index 75. The gain is doubled to match the handles, which move 2 units per unit of gain.
    addBandShape(bandPoints.data() + 1, n, values[b] * getSx(), 2.0f * values[kBands + b],
                 values[2 * kBandStride + b], bandTypes[b]);
    // The offsets go into the sum before the loop below moves the band to its place on the view.
    // In the other order the baseline would be added to the sum once per band.
    for (int32_t k = 0; k < n; ++k)
        curve[static_cast<size_t>(k)].y += bandPoints[static_cast<size_t>(k) + 1].y;
    for (int32_t k = 1; k <= n; ++k)
        bandPoints[static_cast<size_t>(k)].y += yV;
    if (AM_Colour* fill = getColour(kFill1 + band))
    {
        context->setBlendMode(AM_BlendMode::kNormal);
        context->setPaint(fill);
        context->fillPolygon(bandPoints.data(), n + 2, static_cast<PathShader*>(nullptr));
    }
    AM_Colour* outline = getColour(kOutline1 + band);
    if (!outline)
        return;
    context->setBlendMode(AM_BlendMode::kNormal);
    if (band == selection)
        context->setPaint(outline);
    else
    {
        // Darker colours get more alpha; black takes full opacity.
        const float r = outline->getRed(), g = outline->getGreen(), bl = outline->getBlue();
        const float luminance = 0.299f * r + 0.587f * g + 0.114f * bl;
        // With luminance 0.5, colour alpha 1 and bandOutlineAlpha 0.25 the result is 0.5. The
        // limit of 1 catches very dark colours.
        const float alpha = luminance > 0.0f
                                ? std::min(1.0f, outline->getAlpha() * bandOutlineAlpha / luminance)
                                : 1.0f;
        context->setColour(r, g, bl, alpha);
    }
    if (bandOutlineCompleteEQ && band == selection)
    {
        context->drawPolyline(bandPoints.data() + 1, n, bandOutlineWidth, false);
        return;
    }
    // Finds where the band leaves the baseline by more than 0.3, so that the flat parts get no
    // outline. A band that stays flat, such as a peak with gain 0, is left without one.
    int32_t first = -1;
    for (int32_t k = 0; k < n + 2 && first < 0; ++k)
        if (std::fabs(bandPoints[static_cast<size_t>(k)].y - yV) > 0.3f)
            first = k;
    if (first < 0)
        return;
    // The outline ends at the first point back near the baseline. The closing corner lies exactly
    // on it, so a shape that runs to the right edge ends there. With first = 20 and last = 60 the
    // line covers points 21 to 60.
    int32_t last = n;
    for (int32_t k = first + 1; k < n + 2; ++k)
        if (std::fabs(bandPoints[static_cast<size_t>(k)].y - yV) < 0.3f)
        {
            last = k;
            break;
        }
    const int32_t start = first + 1;
    if (last - start + 1 >= 2)
        context->drawPolyline(bandPoints.data() + start, last - start + 1, bandOutlineWidth, false);
}

// Without a colour for the band the handle is a plain white disc with no outline, highlight or
// number. The radius uses sy alone, so the handle stays round when the view is stretched in one
// direction.
void AM_View_GenericEQ_View::drawBandHandle(AM_Context* context, int32_t band)
{
    const float sx = getSx(), sy = getSy();
    const auto b = static_cast<size_t>(band);
    const AM_Point centre{bounds.x + sx * (10.0f + 2.0f * values[b]),
                          bounds.y + (bounds.h - 1.0f) * 0.5f - 2.0f * values[kBands + b] * sy};
    const float w = handleW[b];
    AM_Colour* colour = getColour(kHandle1 + band);
    if (colour)
        context->setPaint(colour);
    else
        context->setColour(0xFFFFFFFFu);
    context->fillCircle(centre, 0.5f * w * sy);
    if (!colour)
        return;
    if (AM_Colour* outline = getColour(kHandleOutline))
    {
        if (band == selection)
            context->setPaint(outline);
        else
            context->setColour(outline->getRed(), outline->getGreen(), outline->getBlue(),
                               outline->getAlpha() * handleInactiveAlpha);
        context->drawCircle(centre, 0.45f * w * sy + 0.025f * sy, 0.05f * sy);
    }
    if (handleHighlightAlpha != 0.0f)
    {
        context->setColour(1.0f, 1.0f, 1.0f, handleHighlightAlpha);
        // A small disc up and to the left of the centre, drawn before the number so that the text
        // stays on top.
        context->fillCircle({centre.x - 0.2f * w * sy, centre.y - 0.2f * w * sy}, 0.2f * w * sy);
    }
    if (AM_Colour* text = getColour(kHandleText))
    {
        char label[8];
        // Bands count from 0 in the code and from 1 on the handles, as in the port names.
        AM_STD::sprintv(label, "%d", band + 1);
        AM_Rect box = bandHitBox(band);
        box.y += getFontVOffset();
        context->setPaint(text);
        context->setFont(getFont());
        context->setFontSize(getFontSize());
        context->drawText(label, box, static_cast<int>(getFontAlignment()),
                          static_cast<int>(getFontVAlignment()));
    }
}

void AM_View_GenericEQ_View::drawGainHandle(AM_Context* context)
{
    const float sx = getSx(), sy = getSy();
    const float g = std::clamp(values[3 * kBandStride], -24.0f, 24.0f);
    AM_Point corners[3];
    // The triangle spans 10 * sx to either side of the right edge, and the clip set in draw cuts
    // off the outer half. Its tip points left and sits at the height of the output gain, as its
    // unit y of 0.5 gives 10 + 10 - 20 = 0.
    for (int32_t i = 0; i < 3; ++i)
        corners[i] = {bounds.x + bounds.w + sx * (10.0f + 20.0f * kTriangle[i].x - 20.0f),
                      bounds.y + (bounds.h - 1.0f) * 0.5f +
                          sy * (10.0f + 20.0f * kTriangle[i].y - 20.0f) - 2.0f * g * sy};
    if (AM_Colour* colour = getColour(kGainHandle))
        context->setPaint(colour);
    else
        context->setColour(0xFFFFFFFFu);
    context->fillPolygon(corners, 3, static_cast<PathShader*>(nullptr));
}

void AM_View_GenericEQ_View::draw(AM_Context* context)
{
    if (!context)
        return;
    // Configurations are read at the first draw, when the mode parameter may be available, and
    // again at later draws until that succeeds.
    if (!loaded)
        loadConfigurations();
    context->pushClip();
    context->intersectClipRect(bounds);
    paintPlate(context, getGraphic(0), getColour(kBackground), getColour(kBorder), 1.0f);
    ensureBuffers();
    const auto n = static_cast<int32_t>(curve.size());
    const float x = x0(), sx = getSx(), sy = getSy();
    if (AM_Colour* colour = getColour(kValue))
    {
        const float yV = editBaseline();
        // curve starts as the flat baseline, and drawBand adds its offsets to it. It holds the sum
        // only after the last band, which is why the sum line is drawn after the bands.
        for (int32_t k = 0; k < n; ++k)
            curve[static_cast<size_t>(k)] = {x + 2.0f * static_cast<float>(k), yV};
        for (int32_t band = 0; band < bandCount; ++band)
            if (band != selection)
                drawBand(context, band);
        // The selected band comes last so that its fill and outline lie over the others; the sum
        // does not depend on the order.
        if (selection >= 0 && selection < bandCount)
            drawBand(context, selection);
        if (AM_Colour* neutral = getColour(kNeutralLine))
        {
            context->setPaint(neutral);
            context->drawLine({x, yV}, {x + 201.0f * sx, yV}, neutralLineWidth);
        }
        context->setPaint(colour);
        if (n >= 2)
            context->drawPolyline(curve.data(), n, meterLineWidth, false);
    }
    if (AM_Colour* colour = getColour(kMeter))
    {
        // For modes below 2 the meter line starts shifted by the metered output gain, 2 units per
        // unit of gain; for the others it starts at the baseline and that gain does not show.
        const float yM = currentMode < 2 ? bounds.y + (bounds.h - 1.0f) * 0.5f -
                                               2.0f * values[kEditPorts + 3 * kBandStride] * sy
                                         : bounds.y + bounds.h - 10.0f;
        // The sum line is already painted, so its buffer is reused. The bands are added straight
        // into it from the meter values, without a fill or outline of their own.
        for (int32_t k = 0; k < n; ++k)
            curve[static_cast<size_t>(k)] = {x + 2.0f * static_cast<float>(k), yM};
        for (int32_t band = 0; band < bandCount; ++band)
        {
            const size_t b = static_cast<size_t>(kEditPorts) + static_cast<size_t>(band);
            addBandShape(curve.data(), n, values[b] * sx, 2.0f * values[b + kBands],
                         values[b + 2 * kBandStride], bandTypes[static_cast<size_t>(band)]);
        }
        context->setPaint(colour);
        for (int32_t k = 0; k + 1 < n; ++k)
            context->drawLine(curve[static_cast<size_t>(k)], curve[static_cast<size_t>(k) + 1],
                              meterLineWidth);
    }
    for (int32_t band = 0; band < bandCount; ++band)
        drawBandHandle(context, band);
    drawGainHandle(context);
    context->popClip();
}

// ------------------------------------------------------------------- mouse

void AM_View_GenericEQ_View::change(int32_t port, float v)
{
    // A drag past the end of the parameter's range stops there, so that the
    // view holds what the engine plays and a drag back moves at once.
    v = AM_View_PortTables::withinParameterRange(getParamInfo(port), v);
    changeParameterValue(port, &v);
}

// Over a band the answer is its frequency port, as the band index equals that port's index. Bands
// are tested before the gain handle, in the same order as in mouseDown.
int32_t AM_View_GenericEQ_View::portAtPoint(const AM_Point& point)
{
    const int32_t band = hitBand(point);
    if (band != kNoSelection)
        return band;
    return contains(gainHitBox(), point) ? 3 * kBands : -1;
}

bool AM_View_GenericEQ_View::mouseDown(const AM_Point& point, uint32_t modifiers)
{
    AM_ViewMan* viewMan = getViewMan();
    if ((modifiers & kAlt) != 0)
    {
        // Sends the stored edit values through change again, without starting a drag or touching
        // the selection.
        for (int32_t port = 0; port < kEditPorts; ++port)
            change(port, *value(port));
        return false;
    }
    if (viewMan)
        viewMan->invalidateRect(&bounds);
    // A press that came while another was held ends that one's gestures.
    gestures.release(*this);
    qDrag = (modifiers & kContextClick) != 0 ? 1 : 0;
    // The starting height for the drags that work by difference, those of Q and output gain.
    lastY = point.y;
    const int32_t band = hitBand(point);
    if (band != kNoSelection)
    {
        selection = band;
        const AM_Rect box = bandHitBox(band);
        // Keeps how far from the handle's centre the press landed. A press 3 right of the centre
        // is subtracted again in dragStep, so the handle does not jump to the pointer.
        anchor = {point.x - (box.x + box.w * 0.5f), point.y - (box.y + box.h * 0.5f)};
        // A right drag moves the band's Q or width, a left one its
        // frequency and gain.
        if (qDrag)
            gestures.hold(*this, {2 * kBands + band});
        else
            gestures.hold(*this, {band, kBands + band});
        return true;
    }
    if (contains(gainHitBox(), point))
    {
        // The index one past the last band stands for the output-gain handle; dragStep and
        // setEQMode rely on this.
        selection = bandCount;
        gestures.hold(*this, {3 * kBands});
        return true;
    }
    // On empty space a left press just clears the selection, and a right press opens the menu.
    selection = kNoSelection;
    if (!qDrag)
        return true;
    if (!viewMan)
        return false;
    AM_Menu::Menu menu;
    // The menu's actions capture this view, so it has to outlive the open menu.
    buildMenu(menu);
    viewMan->beginMenu(this, point, AM_MenuType_ControlMenu);
    return viewMan->showMenuModel(menu, static_cast<int32_t>(modifiers));
}

void AM_View_GenericEQ_View::dragStep(const AM_Point& point)
{
    if (selection == kNoSelection)
        return;
    const float sx = getSx(), sy = getSy();
    // Output gain and Q follow the change in height since the last step, while frequency and gain
    // below follow the pointer's position. The gain handle is tested first, so a right drag on it
    // moves the output gain too.
    if (selection == bandCount || qDrag)
    {
        const float dy = point.y - lastY;
        if (dy == 0.0f)
            return;
        // Advanced even when the value is at its limit, so that a drag back takes effect at once.
        lastY = point.y;
        if (selection == bandCount)
        {
            // Upward movement lowers y and raises the gain: 10 units up at sy = 1 add 5.
            const float gain = std::clamp(*value(3 * kBands) - dy * 0.5f / sy, -36.0f, 36.0f);
            change(3 * kBands, gain);
            return;
        }
        const int32_t port = 2 * kBands + selection;
        // Q moves by 1 per unit of height, whatever the view's scale.
        change(port, std::clamp(*value(port) - dy, 0.0f, 100.0f));
        return;
    }
    // The inverse of the hit box's centre, so that the grabbed spot stays
    // under the pointer and a click without a move changes nothing.
    change(selection, std::clamp((point.x - x0() - anchor.x) * 0.5f / sx, 0.0f, 100.0f));
    change(
        kBands + selection,
        std::clamp((bounds.y + bounds.h * 0.5f - (point.y - anchor.y)) * 0.5f / sy, -24.0f, 24.0f));
}

void AM_View_GenericEQ_View::mouseDrag(const AM_Point& point, uint32_t modifiers)
{
    (void)modifiers;
    dragStep(point);
}

void AM_View_GenericEQ_View::mouseUp(const AM_Point& point, uint32_t modifiers)
{
    (void)modifiers;
    // The release position is applied while the selection and the gestures are still held, so the
    // last change belongs to the same gesture.
    dragStep(point);
    selection = kNoSelection;
    gestures.release(*this);
}

// Sets the gain of the band under the pointer back to its default; frequency and Q stay. The undo
// object is created before the change and the undo step closed after it, so the change falls
// inside that step. Empty space and the output-gain handle do nothing.
void AM_View_GenericEQ_View::mouseDoubleClick(const AM_Point& point, uint32_t modifiers)
{
    (void)modifiers;
    const int32_t band = hitBand(point);
    if (band == kNoSelection)
        return;
    AM_ViewMan* viewMan = getViewMan();
    if (const ParamInfo* gain = getParamInfo(kBands + band); gain && viewMan)
    {
        viewMan->beginUndo(
            new AM_ViewControl_ParameterUndo(viewMan, "Change Parameter", gain, this));
        change(kBands + band, gain->defaultValue);
        viewMan->endUndo();
    }
    invalidate();
    selection = kNoSelection;
}

void AM_View_GenericEQ_View::mouseWheel(int32_t delta, uint32_t modifiers)
{
    // The wheel does nothing here and is not passed on.
    (void)delta;
    (void)modifiers;
}

// -------------------------------------------------------------------- menu

void AM_View_GenericEQ_View::buildMenu(AM_Menu::Menu& menu)
{
    // Copies the edit values and leaves out the mode, so a paste does not switch layouts.
    menu.addActionSimple("Copy",
                         [this]
                         {
                             for (int32_t port = 0; port < kEditPorts; ++port)
                                 if (const void* v = getPortValuePointer(port))
                                     genericClipboard[port] = *static_cast<const float*>(v);
                         });
    // The values go through change, which keeps them in the range of the receiving parameters. A
    // paste before any copy sends zeros.
    menu.addActionSimple("Paste",
                         [this]
                         {
                             for (int32_t port = 0; port < kEditPorts; ++port)
                                 change(port, genericClipboard[port]);
                         });
    menu.addSeparator();
    // Parameters whose type lacks the lowest bit are skipped, as are ports without a parameter.
    menu.addActionSimple("Clear",
                         [this]
                         {
                             for (int32_t port = 0; port < kEditPorts; ++port)
                                 if (const ParamInfo* parameter = getParamInfo(port);
                                     parameter && (parameter->type & 1u) != 0)
                                     change(port, parameter->defaultValue);
                         });
    const ParamInfo* modeParameter = getParamInfo(kModePort);
    if (!modeParameter)
        return;
    menu.addSeparator();
    std::vector<std::string> names;
    // A choice of modes is offered from two names on; the call gives 0 when the parameter is no
    // integer.
    if (readModeNames(names) < 2)
        return;
    for (size_t k = 0; k < names.size(); ++k)
    {
        // The same numbering as in loadConfigurations. The two must agree, or an entry would
        // select a mode under whose number no matching configuration was stored.
        const int32_t mode =
            static_cast<int32_t>(modeParameter->minValue) + static_cast<int32_t>(k);
        menu.addActionCopy(names[k],
                           [this, mode]
                           {
                               AM_STD::log(
                                   "handled perform menu is called. switching eq mode to %d", mode);
                               change(kModePort, static_cast<float>(mode));
                           });
    }
}

bool AM_View_GenericEQ_View::buildContextMenu(const AM_Point& point, bool open)
{
    if (!AM_View_EditMenu::title(*this, point, open))
        return false;
    // The base class adds its entries with open as false; the caller's wish to open goes to
    // finish, after the entries are in place.
    AM_FontControl::buildContextMenu(point, false);
    return AM_View_EditMenu::finish(*this, open);
}

bool AM_View_GenericEQ_View::handleMenuCommand(const AM_Point& point, int32_t menuContext,
                                               int32_t entryIndex, const AM_MenuEntry* entry)
{
    // Control-specific commands of the edit menu are reported as handled without any action, so
    // the base class does not see them. The command is compared by its low 16 bits, and a null
    // entry goes to the base class.
    if (entry && menuContext == AM_MenuType_EditMenu &&
        (entry->command & 0xFFFF) == AM_EditMenuCmd_ControlSpecific)
        return true;
    return AM_FontControl::handleMenuCommand(point, menuContext, entryIndex, entry);
}
