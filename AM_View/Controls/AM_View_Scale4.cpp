// The key and velocity scale editor: its block, the breakpoint geometry,
// pressing, dragging with the breakpoints kept in order, hovering, the
// value hint, the "secondary" menu entry, the scaleVal line and drawing.
#include "AM_View/Controls/AM_View_Scale4.h"

#include "AM_View/AM_Colour.h"
#include "AM_View/AM_Context.h"
#include "AM_View/AM_Graphic.h"
#include "AM_View/AM_GraphicProperties.h"
#include "AM_View/AM_View_Interface.h"
#include "AM_View/Controls/AM_View_DotShapes.h"
#include "AM_View/Controls/AM_View_EditMenu.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/ParamInfo.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

// Edits the four breakpoints of a key curve or a velocity curve, with showVelocity choosing which
// of the two is shown and changed. A press picks the breakpoint nearest the pointer, a drag moves
// it and keeps the four in order of input, and both send the whole block. Painting and hit testing
// share pointPosition, so a press finds a breakpoint where it is drawn. The value hint shows the
// pair stored by note, which therefore has to run before the hint is posted.
const uint32_t kBlockTypes[] = {AM_ParamType::kDataBlock};
const uint32_t kMeterTypes[] = {AM_ParamType::kMeter};
const AM_ViewPortDefinition kPorts[] = {{0, "Scale", 1, kBlockTypes}, {1, "Meter", 1, kMeterTypes}};
// The position in this table is the colour's slot number, and the Colour enum below repeats it
// (kFill = 7 is the last entry). A name inserted in the middle would shift the slots behind it,
// and the enum with them.
const AM_SlotName kColours[] = {"Background", "Border",    "Dot",   "Line",
                                "Text",       "SelectDot", "Meter", "Fill"};
const AM_SlotName kGraphics[] = {"Background"};

enum Colour : int32_t
{
    kBackground = 0,
    kBorder = 1,
    kDot = 2,
    kLine = 3,
    kFill = 7,
};
// Kept squared so that nearest can compare squared distances without taking a root.
constexpr float kReach = 49.0f; // 7 pixels, squared
// The key plot spans keys 20 .. 110.
constexpr int32_t kFirstKey = 20;
// Key 20 lies on the plot's left edge and key 110 on its right edge. A horizontal drag stays one
// key inside both, at 21 to 109.
constexpr float kKeySpan = 90.0f;
const char* const kNoteNames[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};

} // namespace

AM_View_Scale4::AM_View_Scale4(AM_ViewMan* viewMan, const AM_Rect& rect)
    : AM_ViewControl(viewMan, rect)
{
    char name[AM_GuiObject::kNameBytes];
    AM_STD::sprintv(name, "%s %d", "Scale4", static_cast<int32_t>(getId()));
    setName(name);
    setFactory(&create);
    // The counts 2, 8 and 1 are the lengths of kPorts, kColours and kGraphics and have to change
    // together with those tables.
    setupColoursAndGraphics(0, 2, kPorts, 0, nullptr, 8, kColours, 1, kGraphics, false);
}

AM_ViewControl* AM_View_Scale4::create(AM_ViewMan* viewMan, const AM_Rect& rect)
{
    return new AM_View_Scale4(viewMan, rect);
}

// ---------------------------------------------------------------- ports

void AM_View_Scale4::connectParameterPort(int32_t i, ParamInfo* parameter)
{
    // For a data block, maxValue carries the size in bytes. The pointer that sendBlock passes on
    // has no size with it, so the sizes have to agree before the port is connected. A null
    // parameter, or one that is no data block, goes to the base unchecked.
    if (i == kScalePort && parameter && parameter->isDataBlock() &&
        static_cast<int32_t>(parameter->maxValue) != static_cast<int32_t>(sizeof block))
    {
        AM_STD::log("AM_View_Scale4: %s is a block of %d bytes, not %d; not connected",
                    parameter->shortName, static_cast<int32_t>(parameter->maxValue),
                    static_cast<int32_t>(sizeof block));
        return;
    }
    AM_ViewControl::connectParameterPort(i, parameter);
}

void AM_View_Scale4::setParameterValue(int32_t i, const void* value)
{
    if (i == kScalePort)
    {
        const ParamInfo* parameter = getParamInfo(i);
        // The value may be this view's own block; it then needs no copy, and memcpy must not be
        // given overlapping memory.
        if (value && value != &block)
        {
            // Never copies more than the block holds, and a negative maxValue counts as 0. With
            // fewer bytes than the block has, the rest keeps its former content.
            const size_t size =
                parameter ? std::min(static_cast<size_t>(std::max(parameter->maxValue, 0.0f)),
                                     sizeof block)
                          : sizeof block;
            // The mask that follows clears the top bit of each of the four bytes in a word, so an
            // incoming 200 (0xC8) becomes 72 (0x48). The positions and the hint rely on values of
            // 0 to 127.
            std::memcpy(&block, value, size);
            // Every byte holds a 7-bit value.
            for (uint32_t* word : {&block.keyInputs, &block.keyOutputs, &block.velocityInputs,
                                   &block.velocityOutputs})
                *word &= 0x7F7F7F7Fu;
        }
    }
    else if (i != kMeterPort)
    {
        return;
    }
    AM_ViewControl::setParameterValue(i, value);
}

void AM_View_Scale4::sendParameterValue(int32_t i, const void* value)
{
    AM_ViewMan* viewMan = getViewMan();
    AM_View_Interface* provider = viewMan ? viewMan->getViewInterface() : nullptr;
    const ParamInfo* parameter = getParamInfo(i);
    if (provider && parameter)
        provider->view_setParameter(static_cast<int32_t>(parameter->ParamID), value);
    // Posted even when there is no provider or parameter to send to. The hint shows the noted pair
    // and not the value passed in, which is why mouseDown and mouseDrag call note before
    // sendBlock.
    postInfo();
}

void AM_View_Scale4::sendBlock()
{
    // The cast only fits the block to the float pointer of the signature; what is passed is the
    // address of the packed bytes, not of float values.
    changeParameterValue(kScalePort, reinterpret_cast<const float*>(&block));
}

// ------------------------------------------------------------- geometry

AM_Rect AM_View_Scale4::plotRect() const
{
    // A view of 10 pixels or less in either direction leaves a plot with no width or height, which
    // mouseDrag tests for before it divides.
    return {bounds.x + 5.0f, bounds.y + 5.0f, bounds.w - 10.0f, bounds.h - 10.0f};
}

void AM_View_Scale4::velocityPointPosition(uint32_t inputs, uint32_t outputs, int32_t k, float& x,
                                           float& y)
{
    const AM_Rect plot = plotRect();
    x = plot.x + plot.w * static_cast<float>(KeyVelocityScaleBlock::get(inputs, k)) / 127.0f;
    // Screen y grows downwards, hence the 1 minus: output 127 lies on the plot's top edge and
    // output 0 on its bottom edge.
    y = plot.y +
        plot.h * (1.0f - static_cast<float>(KeyVelocityScaleBlock::get(outputs, k)) / 127.0f);
}

void AM_View_Scale4::keyPointPosition(uint32_t inputs, uint32_t outputs, int32_t k, float& x,
                                      float& y)
{
    const AM_Rect plot = plotRect();
    // Keys outside the span are drawn on the nearer edge, while the block keeps their true value.
    // Key 65 gives 45 of 90, the middle of the plot; key 0 gives 0, and key 127 gives 90 instead
    // of 107.
    const int32_t c = std::clamp(KeyVelocityScaleBlock::get(inputs, k) - kFirstKey, 0,
                                 static_cast<int32_t>(kKeySpan));
    x = plot.x + plot.w * static_cast<float>(c) / kKeySpan;
    y = plot.y +
        plot.h * (1.0f - static_cast<float>(KeyVelocityScaleBlock::get(outputs, k)) / 127.0f);
}

void AM_View_Scale4::pointPosition(int32_t k, float& x, float& y)
{
    if (showVelocity)
        velocityPointPosition(block.velocityInputs, block.velocityOutputs, k, x, y);
    else
        keyPointPosition(block.keyInputs, block.keyOutputs, k, x, y);
}

int32_t AM_View_Scale4::nearest(const AM_Point& point)
{
    int32_t found = -1;
    float best = kReach;
    for (int32_t k = 0; k < 4; ++k)
    {
        float x = 0.0f;
        float y = 0.0f;
        pointPosition(k, x, y);
        const float d = (x - point.x) * (x - point.x) + (y - point.y) * (y - point.y);
        // The second condition lets a first breakpoint at exactly 7 pixels count. After that only
        // a strictly nearer one wins, so of breakpoints lying on each other the one with the
        // lowest index is taken.
        if (d < best || (found < 0 && d <= best))
        {
            best = d;
            found = k;
        }
    }
    return found;
}

// ---------------------------------------------------------------- hints

void AM_View_Scale4::infoTexts(int32_t input, int32_t output, char* title, size_t titleBytes,
                               char* text, size_t textBytes) const
{
    if (showVelocity)
    {
        AM_STD::sprintvN(title, titleBytes, "%s", "Velocity Scale");
        AM_STD::sprintvN(text, textBytes, "Vel%d -> %d", input, output);
        return;
    }
    AM_STD::sprintvN(title, titleBytes, "%s", "Key Scale");
    // Key 60 reads "C2", since 60 % 12 is 0 and 60 / 12 - 3 is 2; key 0 reads "C-3". The doubled
    // remainder keeps the name index within 0 to 11 even for a negative input.
    AM_STD::sprintvN(text, textBytes, "%s%d -> %d", kNoteNames[((input % 12) + 12) % 12],
                     input / 12 - 3, output);
}

void AM_View_Scale4::note(int32_t k)
{
    // Reads from the curve being shown, so the pair has to be noted again once the curve or the
    // breakpoint changes.
    const uint32_t inputs = showVelocity ? block.velocityInputs : block.keyInputs;
    const uint32_t outputs = showVelocity ? block.velocityOutputs : block.keyOutputs;
    notedInput = KeyVelocityScaleBlock::get(inputs, k);
    notedOutput = KeyVelocityScaleBlock::get(outputs, k);
}

void AM_View_Scale4::postInfo()
{
    AM_ViewMan* viewMan = getViewMan();
    AM_ValueHint* hint = viewMan ? viewMan->getValueHint(0) : nullptr;
    const ParamInfo* parameter = getParamInfo(kScalePort);
    // A hint exists only when there is a view manager, so viewMan can be used without a further
    // test below.
    if (!hint)
        return;
    AM_View_Interface* provider = viewMan->getViewInterface();
    hint->module =
        provider && parameter ? provider->getModuleInfo(parameter->moduleIndex) : nullptr;
    infoTexts(notedInput, notedOutput, hint->longName, sizeof hint->longName, hint->valueText,
              sizeof hint->valueText);
    viewMan->setValueHintShown(0, true);
}

// ---------------------------------------------------------------- mouse

bool AM_View_Scale4::mouseDown(const AM_Point& point, uint32_t)
{
    pressPosition = point;
    lastPosition = point;
    selected = nearest(point);
    // With no breakpoint in reach, selected is -1 and the press is declined; mouseDrag and mouseUp
    // then change and send nothing.
    if (selected < 0)
        return false;
    // The anchor starts at the breakpoint's drawn position, not at the pointer. A press 5 pixels
    // beside the centre therefore keeps that distance during the drag, and the breakpoint does not
    // jump to the pointer.
    pointPosition(selected, anchor.x, anchor.y);
    pressAnchor = anchor;
    note(selected);
    pressInput = notedInput;
    pressOutput = notedOutput;
    // Nothing has changed yet at this point: the block goes out with the values it already had.
    sendBlock();
    return true;
}

void AM_View_Scale4::mouseDrag(const AM_Point& point, uint32_t)
{
    if (selected < 0 || selected > 3)
        return;
    // The anchor follows the pointer without limits, and only the fractions below are clamped. A
    // pointer that went 30 pixels past the edge has to come back those 30 pixels before the
    // breakpoint moves again.
    const float dx = point.x - lastPosition.x;
    anchor.x += dx;
    anchor.y += point.y - lastPosition.y;
    lastPosition = point;
    const AM_Rect plot = plotRect();
    if (plot.w <= 0.0f || plot.h <= 0.0f)
        return;
    // The value drawn nearest the anchor, by the mapping the breakpoints are
    // drawn with, so that a press without a move keeps its value.
    const float f = std::clamp((anchor.x - plot.x) / plot.w, 0.0f, 1.0f);
    const float g = std::clamp((anchor.y - plot.y) / plot.h, 0.0f, 1.0f);
    // An axis the anchor has not left since the press keeps the value the
    // breakpoint had: a key beyond those a drag reaches (a preset's key 0
    // or 127, drawn at the plot's edge) stays put at a click or a drag up
    // or down.
    const int32_t input =
        anchor.x == pressAnchor.x ? pressInput
        : showVelocity
            ? std::clamp(static_cast<int32_t>(std::lround(127.0f * f)), 0, 127)
            : std::clamp(kFirstKey + static_cast<int32_t>(std::lround(kKeySpan * f)), 21, 109);
    // The inverse of the drawn mapping: a quarter of the way down, 127 * 0.25 rounds to 32 and
    // gives output 95.
    const int32_t output =
        anchor.y == pressAnchor.y
            ? pressOutput
            : std::clamp(127 - static_cast<int32_t>(std::lround(127.0f * g)), 0, 127);
    // The work is done on copies of the two words and written back after the sorting, so the block
    // itself does not hold the breakpoints out of order in between.
    uint32_t inputs = showVelocity ? block.velocityInputs : block.keyInputs;
    uint32_t outputs = showVelocity ? block.velocityOutputs : block.keyOutputs;
    int32_t k = selected;
    KeyVelocityScaleBlock::set(inputs, k, input);
    KeyVelocityScaleBlock::set(outputs, k, output);
    // Exchanges input and output together, so each breakpoint keeps its own pair and only its
    // index changes.
    const auto swap = [&](int32_t a, int32_t b)
    {
        const int32_t ia = KeyVelocityScaleBlock::get(inputs, a);
        const int32_t oa = KeyVelocityScaleBlock::get(outputs, a);
        KeyVelocityScaleBlock::set(inputs, a, KeyVelocityScaleBlock::get(inputs, b));
        KeyVelocityScaleBlock::set(outputs, a, KeyVelocityScaleBlock::get(outputs, b));
        KeyVelocityScaleBlock::set(inputs, b, ia);
        KeyVelocityScaleBlock::set(outputs, b, oa);
    };
    // The breakpoint passes the neighbours it went beyond, on either side:
    // one brought in from beyond the reachable keys lands on the far side
    // of the pointer's movement (key 0 dragged left lands at key 21).
    for (; k < 3 && KeyVelocityScaleBlock::get(inputs, k + 1) < input; ++k)
        swap(k, k + 1);
    for (; k > 0 && KeyVelocityScaleBlock::get(inputs, k - 1) > input; --k)
        swap(k, k - 1);
    // The drag continues with the same breakpoint at its new index. With inputs 30, 50, 70, 90,
    // moving index 1 to 80 gives 30, 70, 80, 90 and selected becomes 2. Equal inputs are not
    // exchanged, so a breakpoint resting on its neighbour keeps its index.
    selected = k;
    (showVelocity ? block.velocityInputs : block.keyInputs) = inputs;
    (showVelocity ? block.velocityOutputs : block.keyOutputs) = outputs;
    note(k);
    sendBlock();
}

void AM_View_Scale4::mouseUp(const AM_Point& point, uint32_t modifiers)
{
    // The last movement has to be applied before selected is cleared, because mouseDrag does
    // nothing without a selected breakpoint.
    mouseDrag(point, modifiers);
    selected = -1;
}

// Overridden to do nothing: the wheel neither changes a breakpoint nor reaches the base's
// handling.
void AM_View_Scale4::mouseWheel(int32_t, uint32_t) {}

bool AM_View_Scale4::mouseEnter(const AM_Point& previous, const AM_Point& point)
{
    mouseMove(previous, point);
    return true;
}

void AM_View_Scale4::mouseMove(const AM_Point&, const AM_Point& point)
{
    const int32_t k = nearest(point);
    // Most of the work is skipped while the pointer stays over the same breakpoint or over none,
    // so a plain movement causes no repaint.
    if (k == hovered)
        return;
    hovered = k;
    // Leaving a breakpoint for empty plot only repaints, to take the enlarged dot back; there is
    // no new pair to post.
    if (k >= 0)
    {
        note(k);
        postInfo();
    }
    invalidate();
}

void AM_View_Scale4::mouseLeave(const AM_Point& previous, const AM_Point& point)
{
    if (hovered >= 0)
    {
        hovered = -1;
        invalidate();
    }
    AM_ViewControl::mouseLeave(previous, point);
}

// ----------------------------------------------------------------- menu

bool AM_View_Scale4::buildContextMenu(const AM_Point& point, bool open)
{
    AM_ViewMan* viewMan = beginEditMenu(point, open);
    if (!viewMan)
        return false;
    // The base adds its entries with open false, because the caller's open is passed to
    // endEditMenu once the menu is complete.
    AM_ViewControl::buildContextMenu(point, false);
    viewMan->addMenuItem(0, 0, "-", this, AM_MenuEntry::kSeparator, 0);
    // handleMenuCommand recognises the entry by the same pair of command and category, so both
    // places have to be changed together.
    viewMan->addMenuItem(0, AM_menuCommand(kSecondaryCommand, AM_EditMenuCmd_ControlSpecific),
                         "secondary", this, AM_View_EditMenu::checkable(showVelocity), 0);
    return endEditMenu(open);
}

bool AM_View_Scale4::handleMenuCommand(const AM_Point& point, int32_t menuContext,
                                       int32_t entryIndex, const AM_MenuEntry* entry)
{
    if (entry && menuContext == AM_MenuType_EditMenu &&
        entry->command == AM_menuCommand(kSecondaryCommand, AM_EditMenuCmd_ControlSpecific))
    {
        AM_View_EditMenu::changeSavedField(*this, "secondary", showVelocity,
                                           [this] { showVelocity = !showVelocity; });
        invalidate();
        return true;
    }
    return AM_ViewControl::handleMenuCommand(point, menuContext, entryIndex, entry);
}

// ------------------------------------------------------- script lines

void AM_View_Scale4::outputControl(std::string* out)
{
    AM_ViewControl::outputControl(out);
    // The line is written only for the velocity curve. A script without it leaves showVelocity as
    // it is, and setProperty has no value that turns it off.
    if (!out || !showVelocity)
        return;
    char line[128];
    AM_STD::sprintv(line, "\nPROPERTY control='%s' name='scaleVal' id='0' value='YES'", getName());
    out->append(line);
}

void AM_View_Scale4::setProperty(const char* name, int32_t id, const char* value)
{
    AM_ViewControl::setProperty(name, id, value);
    if (name && value && std::strcmp(name, "scaleVal") == 0 && std::strcmp(value, "YES") == 0)
        showVelocity = true;
}

void AM_View_Scale4::cloned(AM_ViewControl* control)
{
    AM_ViewControl::cloned(control);
    auto* copy = dynamic_cast<AM_View_Scale4*>(control);
    if (!copy)
        return;
    // showVelocity has no entry in getPropertyDescriptors; it is carried by this assignment, by
    // outputControl and by setProperty.
    copy->showVelocity = showVelocity;
    copy->invalidate();
}

int32_t AM_View_Scale4::getPropertyDescriptors(AM_View_Property* descriptors)
{
    int32_t count = AM_ViewControl::getPropertyDescriptors(descriptors);
    descriptors[count++] = floatDescriptor("line width", &lineWidth, 1.0f, 10.0f, 1.0f, 0.1f);
    descriptors[count++] = floatDescriptor("dot size", &dotSize, 3.0f, 10.0f, 5.0f, 0.1f);
    // Shape 1 is drawn as a circle and any other value as a square, so the names have to stay in
    // that order.
    descriptors[count++] = integerDescriptor("dot shape", &dotShape, 0, 1, 0, kDotShapeNames);
    return count;
}

// -------------------------------------------------------------- drawing

void AM_View_Scale4::draw(AM_Context* context)
{
    if (!context)
        return;
    const AM_Rect plot = plotRect();
    if (AM_Colour* background = getColour(kBackground))
    {
        context->setPaint(background);
        context->fillRect(bounds);
    }
    if (AM_Colour* border = getColour(kBorder))
    {
        context->setPaint(border);
        context->frameRect({bounds.x + 0.5f, bounds.y + 0.5f, bounds.w - 1.0f, bounds.h - 1.0f},
                           0.8f);
    }
    if (AM_Graphic* graphic = getGraphic(0))
        graphic->paint(context, bounds, 1.0f, 0.0f, 1.0f, nullptr, nullptr);
    AM_Point points[4];
    for (int32_t k = 0; k < 4; ++k)
        pointPosition(k, points[k].x, points[k].y);
    // The curve runs level from the plot's left edge to the first breakpoint and from the last one
    // to the right edge, which makes six points out of four.
    const AM_Point curve[] = {
        {plot.x, points[0].y},         points[0], points[1], points[2], points[3],
        {plot.x + plot.w, points[3].y}};
    if (AM_Colour* fill = getColour(kFill))
    {
        // Follows the curve from left to right, then returns along the bottom edge, so that the
        // area under the curve is closed.
        const AM_Point area[] = {curve[0],
                                 curve[1],
                                 curve[2],
                                 curve[3],
                                 curve[4],
                                 curve[5],
                                 {plot.x + plot.w, plot.y + plot.h},
                                 {plot.x, plot.y + plot.h}};
        context->fillPolygon(area, 8, fill);
    }
    if (AM_Colour* line = getColour(kLine))
        context->drawPolyline(curve, 6, lineWidth, false, line);
    AM_Colour* dot = getColour(kDot);
    // The dots come last, so leaving here skips nothing else; anything painted after them would
    // have to go before this test.
    if (!dot)
        return;
    context->setPaint(dot);
    for (int32_t k = 0; k < 4; ++k)
    {
        const float half = dotSize * 0.5f;
        const AM_Point& c = points[k];
        // Leaves out a dot that lies wholly outside the view, judged by its size without the hover
        // enlargement.
        if (c.x + half < bounds.x || c.x - half > bounds.x + bounds.w || c.y + half < bounds.y ||
            c.y - half > bounds.y + bounds.h)
            continue;
        if (dotShape == 1)
        {
            context->fillCircle(c, k == hovered ? half * 1.25f : half);
            continue;
        }
        // A hovered square grows by a quarter of its size on each side, so a dot of 5 is drawn 7.5
        // wide; as a circle its radius goes from 2.5 to 3.125.
        const float grow = k == hovered ? dotSize * 0.25f : 0.0f;
        context->fillRect(
            {c.x - half - grow, c.y - half - grow, dotSize + 2.0f * grow, dotSize + 2.0f * grow});
    }
}
