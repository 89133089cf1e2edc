// The EQ band views: their ports, the live polling, the two curves and the
// handles, the press, drag and release of a handle, and the menu.
#include "AM_View/Controls/AM_View_EQ6_View.h"

#include "AM_View/AM_Colour.h"
#include "AM_View/AM_Context.h"
#include "AM_View/AM_Graphic.h"
#include "AM_View/AM_Menu.h"
#include "AM_View/AM_View_Interface.h"
#include "AM_View/Controls/AM_View_EditMenu.h"
#include "AM_View/Controls/AM_View_PortTables.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/framework/ParamInfo.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace
{

// Bits of the modifiers argument of the mouse methods. mouseDown tests kAlt first, so a press with
// both bits set takes over the live values and opens no menu.
constexpr uint32_t kContextClick = 2;
constexpr uint32_t kAlt = 8;

const uint32_t kFloatType[] = {AM_ParamType::kFloat};
const uint32_t kMeterType[] = {AM_ParamType::kMeter};
const uint32_t kIntegerType[] = {AM_ParamType::kInteger};

// The order has to match the Colour enum below, whose values are the indices passed to getColour.
const AM_SlotName kColours[] = {"Background", "Border", "Value", "Meter"};
enum Colour : int32_t
{
    kBackground = 0,
    kBorder = 1,
    kValue = 2,
    kMeter = 3,
};

// The port table of a band view: the set values, their live copies named
// with " M", then "EQ Mode".
template <int32_t N>
struct BandPorts : AM_View_PortTables::PortTable<2 * N + 1>
{
    // Port i is a set value, port N + i its live copy, and port 2 * N the mode. For N = 19 these
    // are 0 to 18, 19 to 37 and 38. The methods below rely on this fixed distance of N between a
    // value and its copy. The joined " M" name exists only during the call to set.
    explicit BandPorts(const char* const (&names)[N])
    {
        for (int32_t i = 0; i < N; ++i)
        {
            this->set(i, names[i], kFloatType);
            this->set(N + i, (std::string(names[i]) + " M").c_str(), kMeterType);
        }
        this->set(2 * N, "EQ Mode", kIntegerType);
    }
};

// Six frequencies, six gains, six widths, then the output gain, 19 in all. The starting values and
// the paste buffer are indexed the same way, so a change of order here has to be made there too.
const char* const kSixBandNames[] = {
    "Freq LowShelf", "Freq Mid1",     "Freq Mid2", "Freq Mid3",  "Freq Mid4",
    "Freq HiShelf",  "Gain LowShelf", "Gain Mid1", "Gain Mid2",  "Gain Mid3",
    "Gain Mid4",     "Gain HiShelf",  "S/Q Low",   "Q Mid1",     "Q Mid2",
    "Q Mid3",        "Q Mid4",        "S/Q High",  "Output Gain"};
// The same order with four bands: 3 * 4 + 1 = 13 names.
const char* const kFourBandNames[] = {"Freq LowShelf", "Freq Mid1", "Freq Mid2", "Freq HiShelf",
                                      "Gain LowShelf", "Gain Mid1", "Gain Mid2", "Gain HiShelf",
                                      "S/Q Low",       "Q Mid1",    "Q Mid2",    "S/Q High",
                                      "Output Gain"};

// The table is built on the first call and lives until the process ends, so the pointer to its
// ports that goes into the layout stays valid for the views.
const BandPorts<19>& sixBandPorts()
{
    static const BandPorts<19> table(kSixBandNames);
    return table;
}
const BandPorts<13>& fourBandPorts()
{
    static const BandPorts<13> table(kFourBandNames);
    return table;
}

// Background first, then one handle per band, then the gain handle, which makes bandCount + 2
// names. handleRect counts on this when it takes graphic 1 + handle.
const AM_SlotName kSixBandGraphics[] = {
    "EQ6_ViewBackground", "EQ6_ViewHandle1", "EQ6_ViewHandle2", "EQ6_ViewHandle3",
    "EQ6_ViewHandle4",    "EQ6_ViewHandle5", "EQ6_ViewHandle6", "EQ6_ViewGainHandle"};
const AM_SlotName kFourBandGraphics[] = {"EQViewBackground", "EQViewHandle1", "EQViewHandle2",
                                         "EQViewHandle3",    "EQViewHandle4", "EQViewGainHandle"};

// Frequencies spread over the grid; the live copies start where a fresh
// engine reports them.
const float kSixBandInitial[38] = {0, 20, 40, 60, 80, 100, 0,  0,  0,  0,  0,  0, 0,
                                   0, 0,  0,  0,  0,  0,   20, 40, 60, 80, 20, 40};
const float kFourBandInitial[26] = {20, 40, 60, 80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 20, 40, 60, 80};

// Shared by the six-band views of the process: Copy in one view can be pasted in another. Before
// the first Copy it holds the spread frequencies, with zero for the remaining 13 values.
float sixBandPaste[19] = {0, 20, 40, 60, 80, 100};
// The four-band buffer before the first Copy: spread frequencies, no gain,
// wide shelves and narrower mids.
float fourBandPaste[13] = {20, 40, 60, 80, 0, 0, 0, 0, 50, 25, 25, 50, 0};

AM_EQBandLayout sixBandLayout()
{
    AM_EQBandLayout layout;
    layout.bandCount = 6;
    layout.typeName = "EQ6_View";
    layout.ports = sixBandPorts().ports;
    layout.graphics = kSixBandGraphics;
    layout.initialValues = kSixBandInitial;
    layout.pasteBuffer = sixBandPaste;
    return layout;
}

// Besides its own tables and buffer, the four-band view asks for logged index checks and for the
// full layout menu; the six-band layout leaves both at their defaults.
AM_EQBandLayout fourBandLayout()
{
    AM_EQBandLayout layout;
    layout.bandCount = 4;
    layout.typeName = "EQView";
    layout.ports = fourBandPorts().ports;
    layout.graphics = kFourBandGraphics;
    layout.initialValues = kFourBandInitial;
    layout.pasteBuffer = fourBandPaste;
    layout.indexCheck = AM_EQShapes::IndexCheck::kLogged;
    layout.layoutMenu = true;
    return layout;
}

// The layouts the four-band view's menu offers, with their EQ mode values.
struct LayoutEntry
{
    const char* text;
    int32_t mode;
};
const LayoutEntry kLayoutEntries[] = {
    {"EQ", 0}, {"Peaks", 1}, {"Filter LP-BP-BP-HP", 2}, {"Bandpasses", 3}, {"Panned BPs", 4}};

} // namespace

AM_View_EQBands::AM_View_EQBands(AM_ViewMan* viewMan, const AM_Rect& rect,
                                 const AM_EQBandLayout& bandLayout)
    : AM_ViewControl(viewMan, rect), layout(bandLayout)
{
    char name[AM_GuiObject::kNameBytes];
    AM_STD::sprintv(name, "%s %d", layout.typeName, static_cast<int32_t>(getId()));
    setName(name);
    // Fills the set values and the live copies, 38 floats for six bands and 26 for four, so the
    // curves have something to show before a parameter reports. The mode is not part of this
    // array.
    std::copy_n(layout.initialValues, 2 * layout.valuePorts(), values.begin());
    setupColoursAndGraphics(0, layout.portCount(), layout.ports, 0, nullptr, 4, kColours,
                            layout.bandCount + 2, layout.graphics, true);
}

float AM_View_EQBands::getStoredValue(int32_t port) const
{
    // The mode port lies just past this range and so gives 0 whatever the mode is, as the mode is
    // kept in its own field.
    return port >= 0 && port < 2 * layout.valuePorts() ? values[static_cast<size_t>(port)] : 0.0f;
}

void AM_View_EQBands::setParameterValue(int32_t i, const void* value)
{
    // Set values and live copies share one array, indexed by port. The mode is rounded to the
    // nearest integer. A null value or another port changes nothing here but is still passed to
    // the base class.
    if (value && i >= 0 && i < 2 * layout.valuePorts())
        values[static_cast<size_t>(i)] = *static_cast<const float*>(value);
    else if (value && i == layout.modePort())
        mode = static_cast<int32_t>(std::lround(*static_cast<const float*>(value)));
    AM_ViewControl::setParameterValue(i, value);
}

const void* AM_View_EQBands::getPortValuePointer(int32_t i)
{
    // Gives a pointer for the set values alone; live copies and the mode port yield nullptr.
    return i >= 0 && i < layout.valuePorts() ? &values[static_cast<size_t>(i)] : nullptr;
}

void AM_View_EQBands::timer()
{
    AM_ViewMan* viewMan = getViewMan();
    AM_View_Interface* provider = viewMan ? viewMan->getViewInterface() : nullptr;
    if (!provider)
        return;
    // Reads just the live half of the ports, for example 19 to 37 with six bands. A port without a
    // parameter or a live value keeps what it had. Going through setParameterValue instead of
    // writing the array lets the base class see the update too.
    for (int32_t i = layout.valuePorts(); i < 2 * layout.valuePorts(); ++i)
        if (const ParamInfo* parameter = getParamInfo(i))
            if (const void* live =
                    provider->getValuePointer(static_cast<int32_t>(parameter->ParamID)))
                setParameterValue(i, live);
}

// ------------------------------------------------------------------ shapes

void AM_View_EQBands::addPeakShape(AM_Point* points, int32_t n, float p, float g, float q)
{
    // The six shape methods add the layout's index check to the arguments. buildCurve calls them
    // one band after another on the same points, which already hold the baseline.
    AM_EQShapes::addPeak(points, n, p, g, q, layout.indexCheck);
}
void AM_View_EQBands::addLowShelfShape(AM_Point* points, int32_t n, float p, float g, float q)
{
    AM_EQShapes::addLowShelf(points, n, p, g, q, layout.indexCheck);
}
void AM_View_EQBands::addHighShelfShape(AM_Point* points, int32_t n, float p, float g, float q)
{
    AM_EQShapes::addHighShelf(points, n, p, g, q, layout.indexCheck);
}
void AM_View_EQBands::addLowPassShape(AM_Point* points, int32_t n, float p, float g, float q)
{
    AM_EQShapes::addLowPass(points, n, p, g, q, layout.indexCheck);
}
void AM_View_EQBands::addHighPassShape(AM_Point* points, int32_t n, float p, float g, float q)
{
    AM_EQShapes::addHighPass(points, n, p, g, q, layout.indexCheck);
}
void AM_View_EQBands::addBandPassShape(AM_Point* points, int32_t n, float p, float g, float q)
{
    AM_EQShapes::addBandPass(points, n, p, g, q, layout.indexCheck);
}

// Computes the set curve or the live one from the same code by shifting the value index. With six
// bands the first frequency is read from index 0 for the set curve and from index 19 for the live
// curve.
void AM_View_EQBands::buildCurve(AM_Point* points, bool live)
{
    using AM_EQShapes::Shape;
    const int32_t offset = live ? layout.valuePorts() : 0;
    const float outputGain =
        values[static_cast<size_t>(offset) + static_cast<size_t>(outputPort())];
    float y0 = AM_EQShapes::baselineY(bounds, mode);
    // In modes 0 and 1 the live output gain lifts the whole curve, two pixels per unit. A gain of
    // 6 moves it up by 12, since y grows downward.
    if (live && mode < 2)
        y0 -= 2.0f * outputGain;
    constexpr int32_t n = AM_EQShapes::kGridPoints;
    for (int32_t i = 0; i < n; ++i)
        points[i] = {bounds.x + kMargin + AM_EQShapes::kGridStep * static_cast<float>(i), y0};
    // Only the live curve of the filter and band-pass layouts carries the
    // output gain in the bands; the set curve never does.
    const float bandOffset = live && mode >= 2 && mode <= 4 ? outputGain : 0.0f;
    for (int32_t band = 0; band < layout.bandCount; ++band)
    {
        const float p = values[static_cast<size_t>(offset) + static_cast<size_t>(freqPort(band))];
        // Gains become pixels here, on the same scale as the handles. In a live curve of modes 2
        // to 4, a band gain of 6 with an output gain of 3 gives 2 * (6 + 3) = 18.
        const float g =
            2.0f * (values[static_cast<size_t>(offset) + static_cast<size_t>(gainPort(band))] +
                    bandOffset);
        const float q = values[static_cast<size_t>(offset) + static_cast<size_t>(widthPort(band))];
        // The same band can take another shape in another mode, so the choice needs the band
        // count, the mode and the band together. With kNone the band leaves the curve as it is.
        switch (AM_EQShapes::shapeFor(layout.bandCount, mode, band))
        {
            case Shape::kPeak:
                addPeakShape(points, n, p, g, q);
                break;
            case Shape::kLowShelf:
                addLowShelfShape(points, n, p, g, q);
                break;
            case Shape::kHighShelf:
                addHighShelfShape(points, n, p, g, q);
                break;
            case Shape::kLowPass:
                addLowPassShape(points, n, p, g, q);
                break;
            case Shape::kHighPass:
                addHighPassShape(points, n, p, g, q);
                break;
            case Shape::kBandPass:
                addBandPassShape(points, n, p, g, q);
                break;
            case Shape::kNone:
                break;
        }
    }
}

// ----------------------------------------------------------------- drawing

bool AM_View_EQBands::handleRect(int32_t handle, AM_Rect& out, bool forHit) const
{
    // Handles 0 to bandCount - 1 belong to the bands and bandCount to the output gain. On false,
    // out is left untouched, so callers must test the result before using it.
    AM_Graphic* graphic = getGraphic(1 + handle);
    if (!graphic || handle < 0 || handle > layout.bandCount)
        return false;
    const float gw = graphic->getWidth();
    const float gh = graphic->getHeight();
    // The hit rectangle lies half a pixel above the drawn one: it centres on
    // h / 2, the drawing on (h - 1) / 2.
    const float centreY = bounds.y + (forHit ? bounds.h : bounds.h - 1.0f) * 0.5f;
    if (handle == layout.bandCount)
    {
        // Beyond the drag range of the bands the gain handle stops at the
        // edge of the grid; it is hit where it is drawn.
        const float g = values[static_cast<size_t>(outputPort())];
        // Up to 24 units the handle follows the value; beyond that it sits at 28. A gain of 24 is
        // drawn 48 pixels above the middle, while 25 and 36 are both drawn 56 above.
        const float shown = g > 24.0f ? 28.0f : (g < -24.0f ? -28.0f : g);
        out = {bounds.x + bounds.w - gw,
               bounds.y + (bounds.h - 1.0f) * 0.5f - gh * 0.5f - 2.0f * shown, gw, gh};
        return true;
    }
    // Two pixels per unit on both axes: frequency 50 puts the centre 100 pixels right of the
    // margin, and gain 6 puts it 12 pixels above the middle. dragStep holds the inverse, so a
    // change of scale has to be made in both places.
    out = {bounds.x + kMargin - gw * 0.5f + 2.0f * values[static_cast<size_t>(freqPort(handle))],
           centreY - gh * 0.5f - 2.0f * values[static_cast<size_t>(gainPort(handle))], gw, gh};
    return true;
}

void AM_View_EQBands::draw(AM_Context* context)
{
    if (!context)
        return;
    // Paired with popClip at the end; the null check stands before it, so there is no return
    // between the two.
    context->pushClip();
    context->intersectClipRect(bounds);
    paintPlate(context, getGraphic(0), getColour(kBackground), getColour(kBorder), 1.0f);
    auto stroke = [context](const AM_Point* points)
    {
        for (int32_t i = 0; i + 1 < AM_EQShapes::kGridPoints; ++i)
            context->drawLine(points[i], points[i + 1], 1.0f);
    };
    if (AM_Colour* colour = getColour(kMeter))
    {
        // The live curve is drawn before the set curve and the handles, so these stay visible on
        // top of it. It uses a local array, while the set curve is kept in the member setCurve. A
        // missing colour skips its curve.
        std::array<AM_Point, AM_EQShapes::kGridPoints> liveCurve;
        buildCurve(liveCurve.data(), true);
        context->setPaint(colour);
        stroke(liveCurve.data());
    }
    if (AM_Colour* colour = getColour(kValue))
    {
        buildCurve(setCurve.data(), false);
        context->setPaint(colour);
        stroke(setCurve.data());
    }
    for (int32_t handle = 0; handle <= layout.bandCount; ++handle)
    {
        AM_Rect at;
        if (handleRect(handle, at, false))
            getGraphic(1 + handle)->paintSimple(context, at, 1.0f);
    }
    context->popClip();
}

// ------------------------------------------------------------------- mouse

void AM_View_EQBands::change(int32_t port, float v)
{
    // A drag past the end of the parameter's range stops there, so that the
    // view holds what the engine plays and a drag back moves at once.
    v = AM_View_PortTables::withinParameterRange(getParamInfo(port), v);
    changeParameterValue(port, &v);
}

int32_t AM_View_EQBands::hitHandle(const AM_Point& point) const
{
    // The lowest handle number wins where handles overlap, and the output-gain handle is tried
    // last. The edges count as inside.
    for (int32_t handle = 0; handle <= layout.bandCount; ++handle)
    {
        AM_Rect at;
        if (handleRect(handle, at, true) && point.x >= at.x && point.x <= at.x + at.w &&
            point.y >= at.y && point.y <= at.y + at.h)
            return handle;
    }
    return kNoHandle;
}

int32_t AM_View_EQBands::portAtPoint(const AM_Point& point)
{
    const int32_t handle = hitHandle(point);
    if (handle == kNoHandle)
        return -1;
    // A band handle moves both frequency and gain, but a single port can be reported, and that is
    // the frequency.
    return handle == layout.bandCount ? outputPort() : freqPort(handle);
}

bool AM_View_EQBands::mouseDown(const AM_Point& point, uint32_t modifiers)
{
    if ((modifiers & kAlt) != 0)
    {
        // The set values take over what the engine plays; a value without
        // its live copy bound keeps its setting, as the view knows nothing
        // the engine plays for it (only the starting values of the view).
        for (int32_t i = 0; i < layout.valuePorts(); ++i)
            if (getParamInfo(layout.valuePorts() + i))
                change(i,
                       values[static_cast<size_t>(layout.valuePorts()) + static_cast<size_t>(i)]);
        return false;
    }
    // A press that came while another was held ends that one's gestures.
    gestures.release(*this);
    // Remembered from the press, because mouseDrag and mouseUp ignore their own modifiers: whether
    // a drag changes the width is settled here and holds until the next press.
    contextPress = (modifiers & kContextClick) != 0 ? 1 : 0;
    lastPointerY = point.y;
    selected = hitHandle(point);
    if (selected != kNoHandle)
    {
        AM_Rect drawn;
        // Measured from the drawn rectangle, not the hit rectangle, because dragStep inverts the
        // drawn position. A press 3 pixels right of the centre stores 3, and taking it off again
        // puts the handle back on its old frequency.
        if (handleRect(selected, drawn, false))
            grabOffset = {point.x - (drawn.x + drawn.w * 0.5f),
                          point.y - (drawn.y + drawn.h * 0.5f)};
        // The output-gain handle moves the output; a band's handle its
        // width on a right drag, else its frequency and gain.
        if (selected == layout.bandCount)
            gestures.hold(*this, {outputPort()});
        else if (contextPress)
            gestures.hold(*this, {widthPort(selected)});
        else
            gestures.hold(*this, {freqPort(selected), gainPort(selected)});
        return true;
    }
    // A plain press beside the handles is accepted but selects nothing, so the drags that follow
    // return at once in dragStep.
    if (!contextPress)
        return true;
    AM_ViewMan* viewMan = getViewMan();
    if (!viewMan)
        return false;
    AM_Menu::Menu menu;
    // Built afresh for each press, so the tick and the offered layouts match the current mode and
    // its parameter.
    buildMenu(menu);
    viewMan->beginMenu(this, point, AM_MenuType_ControlMenu);
    return viewMan->showMenuModel(menu, static_cast<int32_t>(modifiers));
}

void AM_View_EQBands::dragStep(const AM_Point& point)
{
    if (selected == kNoHandle)
        return;
    if (selected == layout.bandCount || contextPress)
    {
        // Output gain and width move by the distance since the last event, not to the position of
        // the pointer. That suits the gain handle, whose drawn place stops following the value
        // beyond 24. Without vertical movement nothing is sent.
        const float dy = point.y - lastPointerY;
        if (dy == 0.0f)
            return;
        lastPointerY = point.y;
        if (selected == layout.bandCount)
        {
            // Half a unit per pixel; upward raises.
            const float g =
                std::clamp(values[static_cast<size_t>(outputPort())] - dy * 0.5f, -36.0f, 36.0f);
            change(outputPort(), g);
            return;
        }
        const int32_t port = widthPort(selected);
        // One unit per pixel, twice the speed of the output gain; moving up widens the number
        // towards 100 and moving down lowers it towards 0.
        change(port, std::clamp(values[static_cast<size_t>(port)] - dy, 0.0f, 100.0f));
        return;
    }
    // A plain drag puts the centre of the handle where the grabbed spot
    // was, so that a click without a move changes nothing: the inverse of
    // where the handle is drawn, gain 0 on the middle row at every height.
    const AM_Point centre{point.x - grabOffset.x, point.y - grabOffset.y};
    // Two pixels are one unit, so the range of 0 to 100 spans 200 pixels from the margin. A centre
    // 90 pixels right of the margin gives 45.
    change(freqPort(selected), std::clamp((centre.x - (bounds.x + kMargin)) * 0.5f, 0.0f, 100.0f));
    // A centre 12 pixels above the middle row gives gain 6. Bands stop at 24 either way, whereas
    // the output gain above may go to 36.
    change(gainPort(selected),
           std::clamp((bounds.y + (bounds.h - 1.0f) * 0.5f - centre.y) * 0.5f, -24.0f, 24.0f));
}

void AM_View_EQBands::mouseDrag(const AM_Point& point, uint32_t modifiers)
{
    (void)modifiers;
    dragStep(point);
}

void AM_View_EQBands::mouseUp(const AM_Point& point, uint32_t modifiers)
{
    (void)modifiers;
    // The last movement has to be applied while the handle is still selected, and before the
    // gestures are released, so that it belongs to the same gesture.
    dragStep(point);
    selected = kNoHandle;
    gestures.release(*this);
}

void AM_View_EQBands::mouseWheel(int32_t delta, uint32_t modifiers)
{
    // The wheel does nothing here and is not passed on.
    (void)delta;
    (void)modifiers;
}

// -------------------------------------------------------------------- menu

void AM_View_EQBands::buildMenu(AM_Menu::Menu& menu)
{
    // Counts the set values alone, so Copy, Paste and Clear leave the mode and the live copies
    // out. The actions hold a pointer to this view and must not run after it is gone.
    const int32_t count = layout.valuePorts();
    menu.addActionSimple("Copy",
                         [this, count] { std::copy_n(values.begin(), count, layout.pasteBuffer); });
    menu.addActionSimple("Paste",
                         [this, count]
                         {
                             // Goes through change, so each pasted value is limited to the range
                             // of its parameter in this view, which may differ from the view it
                             // was copied from.
                             for (int32_t i = 0; i < count; ++i)
                                 change(i, layout.pasteBuffer[i]);
                         });
    menu.addSeparator();
    menu.addActionSimple("Clear",
                         [this, count]
                         {
                             for (int32_t i = 0; i < count; ++i)
                             {
                                 // An unbound port has no default to return to and keeps its
                                 // value.
                                 const ParamInfo* parameter = getParamInfo(i);
                                 // Plain parameters only: integers, floats
                                 // and meta values.
                                 if (parameter && (parameter->type & 0xFF) < 3)
                                     change(i, parameter->defaultValue);
                             }
                         });
    // Without a parameter on the mode port there is nothing to switch, so the menu ends after
    // Clear and has no trailing separator.
    const ParamInfo* modeParameter = getParamInfo(layout.modePort());
    if (!modeParameter)
        return;
    menu.addSeparator();
    if (!layout.layoutMenu)
    {
        // Without the layout menu the one choice offered is mode 0; no tick is set on it.
        menu.addActionSimple("EQ", [this] { change(layout.modePort(), 0.0f); });
        return;
    }
    for (const LayoutEntry& entry : kLayoutEntries)
    {
        // Offered only when the bound parameter reaches mode 4. With a maximum of 3, change would
        // hold the value at 3 and select "Bandpasses" instead.
        if (entry.mode == 4 && modeParameter->maxValue < 4.0f)
            continue;
        const int32_t value = entry.mode;
        AM_Menu::Action* action = menu.addActionSimple(
            entry.text, [this, value] { change(layout.modePort(), static_cast<float>(value)); });
        // The tick follows the mode last received through setParameterValue.
        if (action)
            action->setFlags(AM_View_EditMenu::checkable(value == mode));
    }
}

bool AM_View_EQBands::buildContextMenu(const AM_Point& point, bool open)
{
    if (!AM_View_EditMenu::title(*this, point, open))
        return false;
    // Called with false so that the base class adds its entries without finishing the menu; finish
    // below gets the caller's choice.
    AM_ViewControl::buildContextMenu(point, false);
    return AM_View_EditMenu::finish(*this, open);
}

bool AM_View_EQBands::handleMenuCommand(const AM_Point& point, int32_t menuContext,
                                        int32_t entryIndex, const AM_MenuEntry* entry)
{
    // The view has no skin-editor entries of its own.
    if (entry && menuContext == AM_MenuType_EditMenu &&
        (entry->command & 0xFFFF) == AM_EditMenuCmd_ControlSpecific)
        return true;
    // Control-specific edit commands end above and do not reach the base class; other commands,
    // and a null entry, do.
    return AM_ViewControl::handleMenuCommand(point, menuContext, entryIndex, entry);
}

// ------------------------------------------------------------ the two kinds

AM_View_EQ6_View::AM_View_EQ6_View(AM_ViewMan* viewMan, const AM_Rect& rect)
    : AM_View_EQBands(viewMan, rect, sixBandLayout())
{
    // Set after the base constructor has run; create takes the same arguments as this constructor,
    // so the factory can build the same kind of view.
    setFactory(&create);
}

AM_ViewControl* AM_View_EQ6_View::create(AM_ViewMan* viewMan, const AM_Rect& rect)
{
    // Nothing here keeps or deletes the new view; that is left to the caller.
    return new AM_View_EQ6_View(viewMan, rect);
}

float* AM_View_EQ6_View::pasteBuffer()
{
    // The process-wide array itself, not a copy: 19 floats in port order, which the Copy entry of
    // a six-band view overwrites.
    return sixBandPaste;
}

AM_View_EQView::AM_View_EQView(AM_ViewMan* viewMan, const AM_Rect& rect)
    : AM_View_EQBands(viewMan, rect, fourBandLayout())
{
    setFactory(&create);
}

AM_ViewControl* AM_View_EQView::create(AM_ViewMan* viewMan, const AM_Rect& rect)
{
    return new AM_View_EQView(viewMan, rect);
}

float* AM_View_EQView::pasteBuffer()
{
    // A separate array of 13 floats, so copying in a four-band view does not disturb what a
    // six-band view has copied.
    return fourBandPaste;
}
