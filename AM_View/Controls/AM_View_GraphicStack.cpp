// The graphic stack control: the edited stack and its node view, the
// property cells, drawing, presses, drags and the wheel, and the script
// properties. The menus are in AM_View_GraphicStackMenus.cpp.
#include "AM_View/Controls/AM_View_GraphicStack.h"

#include "AM_View/AM_AGG_Context.h"
#include "AM_View/AM_BlendModes.h"
#include "AM_View/AM_Colour.h"
#include "AM_View/AM_Context.h"
#include "AM_View/AM_Graphic.h"
#include "AM_View/AM_GraphicProperties.h"
#include "AM_View/AM_ScriptText.h"
#include "AM_View/AM_View_StackGraphic.h"
#include "AM_View/Controls/AM_View_ControlMenus.h"
#include "AM_View/Controls/AM_View_EditMenu.h"
#include "AM_View/Controls/AM_View_NodeView.h"
#include "AM_View/Controls/AM_View_StackUndo.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/AM_ObjectMessages.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{

// Edits the layers of a graphic stack by mouse. editStack registers the control as controller of
// the tree's elements and shows the tree in an optional node view; forgetElements takes this back
// before another stack arrives or the control goes. draw renders the stack into an off-screen
// picture and puts two rows of property cells over it, the selection's at the top and the selected
// element's at the bottom. Mouse input tests the same cell geometry and turns movement into
// changes, after opening an undo step.
const AM_SlotName kGraphicControlColours[] = {"Background"};
const AM_SlotName kGraphicControlGraphics[] = {"GraphicControlBackground", "EditImage"};
// Bits of the modifiers word, so several can be set at once: shift with control arrives as 5.
constexpr uint32_t kShift = 1;
constexpr uint32_t kContextGesture = 2;
constexpr uint32_t kControl = 4;
constexpr float kCellFontSize = 10.0f;
// The height of the name line and of the value line below it; a cell needs both, 40 units in all.
constexpr float kCellHalf = 20.0f;
// Resizing never makes a selected element smaller than this.
constexpr float kSmallestSide = 10.0f;
// The smallest sides of a selection start from this.
constexpr float kLargeSide = 1000.0f;
constexpr float kScaleStep = 0.1f;
constexpr float kScaleMin = 0.1f;
constexpr float kScaleMax = 5.0f;
// A choice list longer than this is treated as having no names.
constexpr int32_t kMostValueNames = 4096;

// Calls visit for the element, its subtree and its later siblings with
// theirs; the stack reader bounds the depth.
template <typename Visit>
void forEachElement(AM_View_StackElement* first, Visit& visit)
{
    // Siblings are walked in the loop and only children recurse, so the stack use follows the
    // depth of the tree and not the number of elements. The links are read after the visit, so a
    // visitor must not remove its element.
    for (AM_View_StackElement* e = first; e; e = e->nextElement())
    {
        visit(*e);
        forEachElement(e->firstChildElement(), visit);
    }
}

// The value text of one property cell.
std::string valueText(const AM_View_Property& d)
{
    char text[64] = {};
    if (!d.value)
        return "n/a";
    switch (d.type)
    {
        case AM_PropertyType::kFloat:
            AM_STD::sprintv(text, "%f", static_cast<double>(*static_cast<const float*>(d.value)));
            return text;
        case AM_PropertyType::kInteger:
        {
            const int32_t v = *static_cast<const int32_t*>(d.value);
            if (d.names)
            {
                int32_t count = 0;
                while (count < kMostValueNames && d.names[count][0] != 0)
                    ++count;
                // A value outside the names is shown as a number: with three names, 2 shows the
                // third and 3 shows "3". The length limit is there because a name that fills its
                // whole field has no end mark.
                if (v >= 0 && v < count)
                    return std::string(d.names[v], strnlen(d.names[v], sizeof(AM_PropertyName)));
            }
            AM_STD::sprintv(text, "%d", v);
            return text;
        }
        case AM_PropertyType::kText:
        {
            const auto* chars = static_cast<const char*>(d.value);
            // The text is read only up to its field size, so it needs no end mark; a size of 0
            // gives an empty text.
            return d.textBytes > 0 ? std::string(chars, strnlen(chars, d.textBytes)) : "";
        }
        case AM_PropertyType::kYesNo:
            return *static_cast<const uint8_t*>(d.value) ? "On" : "Off";
        default:
            return "n/a";
    }
}

} // namespace

AM_ViewGraphicControl::AM_ViewGraphicControl(AM_ViewMan* viewMan, const AM_Rect& rect)
    : AM_ViewControl(viewMan, rect)
{
    // The control's id goes into the name, so controls with different ids start with different
    // names.
    char name[32] = {};
    AM_STD::sprintv(name, "%s %d", "GraphicControl", static_cast<int32_t>(getId()));
    setName(name);
    setFactory(&create);
    // The counts 1 and 2 must follow the lengths of the two slot name lists.
    setupColoursAndGraphics(0, 0, nullptr, 0, nullptr, 1, kGraphicControlColours, 2,
                            kGraphicControlGraphics, false);
}

AM_ViewGraphicControl::~AM_ViewGraphicControl()
{
    // The elements and the node view can outlive this control, so both must let go here: the
    // elements would otherwise keep a pointer to a destroyed controller, and the view would go on
    // listing a stack nobody edits through it.
    forgetElements();
    if (clientNodeView)
        clientNodeView->setRootNode(nullptr);
    clientNodeView = nullptr;
}

AM_ViewControl* AM_ViewGraphicControl::create(AM_ViewMan* viewMan, const AM_Rect& rect)
{
    return new AM_ViewGraphicControl(viewMan, rect);
}

void AM_ViewGraphicControl::StackHasChanged()
{
    AM_STD::logDebug("AM_ViewGraphicControl::StackHasChanged()");
    // The element the cells were taken from may have left the tree (an
    // insertion undone): they are fetched again from the selection.
    elementPropertiesFrom = nullptr;
    if (clientNodeView)
        clientNodeView->invalidate();
    invalidate();
}

// ------------------------------------------------ stack and node view

void AM_ViewGraphicControl::forgetElements()
{
    if (!editedStack)
        return;
    auto forget = [this](AM_View_StackElement& e)
    {
        // Another editor may have adopted the element since; only a registration that still points
        // here is removed.
        if (e.getController() == this)
            e.setController(nullptr);
    };
    forEachElement(editedStack->getRoot(), forget);
}

void AM_ViewGraphicControl::editStack(AM_View_StackGraphic* stack)
{
    // Must run while editedStack still names the old tree, or its elements would keep this control
    // as their controller. Giving the same stack again works too: it is released and then adopted
    // anew.
    forgetElements();
    editedStack = stack;
    // The cached cells point into elements of the old stack, so they are dropped together with it.
    elementPropertiesFrom = nullptr;
    elementPropertyCount = 0;
    if (stack)
    {
        auto adopt = [this](AM_View_StackElement& e) { e.setController(this); };
        forEachElement(stack->getRoot(), adopt);
        stack->prepareLayers(bounds);
    }
    if (clientNodeView)
        clientNodeView->setRootNode(stack ? stack->getRoot() : nullptr);
    invalidate();
}

void AM_ViewGraphicControl::setClientNodeView(AM_View_NodeView* view)
{
    // A view that is being replaced is emptied first, so it does not go on showing this stack;
    // setting the same view again skips that.
    if (clientNodeView && clientNodeView != view)
        clientNodeView->setRootNode(nullptr);
    clientNodeView = view;
    if (view)
        view->setRootNode(editedStack ? editedStack->getRoot() : nullptr);
    invalidate();
}

void AM_ViewGraphicControl::receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                                           void* pointer)
{
    // The node view is not owned here, so its pointer is cleared when it announces its end. Every
    // message also goes on to the base class, whichever branch took it.
    if (message == AM_ViewMsg::kGraphicChanged)
        invalidate();
    else if (message == AM_ViewMsg::kGoingAway && sender && clientNodeView &&
             sender == static_cast<AM_Object*>(clientNodeView))
        clientNodeView = nullptr;
    else if (message == AM_ViewMsg::kControlCloned && pointer)
        takeCopyOfNodeView(*static_cast<AM_ViewControl*>(pointer));
    AM_ViewControl::receiveMessage(sender, message, argument, pointer);
}

// ------------------------------------------------------------ properties

void AM_ViewGraphicControl::applyPropertyDelta(AM_View_Property& d, float delta)
{
    if (!d.value)
        return;
    switch (d.type)
    {
        case AM_PropertyType::kFloat:
        {
            // One unit of delta moves the value by the resolution, then the range applies: 98 with
            // delta 5 and resolution 1 in 0 to 100 ends at 100. Taking the larger of the two
            // limits keeps the clamp valid when a descriptor's maximum lies below its minimum.
            auto* v = static_cast<float*>(d.value);
            *v = std::clamp(*v + delta * d.resolution, d.minimum, std::max(d.minimum, d.maximum));
            break;
        }
        case AM_PropertyType::kInteger:
        {
            auto* v = static_cast<int32_t*>(d.value);
            const auto low = static_cast<int32_t>(d.minimum);
            const auto high = std::max(low, static_cast<int32_t>(d.maximum));
            // The fraction is cut off, so a delta of 3 at resolution 0.25 moves nothing. The sum
            // is formed in 64 bits so that it cannot overflow before it is clamped.
            const auto step = static_cast<int64_t>(delta * d.resolution);
            *v = static_cast<int32_t>(std::clamp<int64_t>(*v + step, low, high));
            break;
        }
        // The direction sets the state and does not toggle it: a positive delta gives on, anything
        // else off.
        case AM_PropertyType::kYesNo:
            *static_cast<uint8_t*>(d.value) = delta > 0.0f ? 1 : 0;
            break;
        default:
            break;
    }
}

void AM_ViewGraphicControl::buildSelectionProperties()
{
    // The box is worked out afresh from the elements at each paint; it is a summary of the
    // selection and not stored in the stack.
    selectionBox = {0.0f, 0.0f, 0.0f, 0.0f};
    if (editedStack)
    {
        // The first box is taken whole. Uniting it with the zero box above would stretch every
        // selection to the origin.
        bool first = true;
        auto unite = [&](AM_View_StackElement& e)
        {
            if (!e.isSelected() || !e.isImage())
                return;
            const AM_Rect r = *e.getBounds();
            if (first)
            {
                selectionBox = r;
                first = false;
                return;
            }
            // The right and bottom edges are needed before x and y change. A box from 10 to 30
            // united with an element at 5 of width 10 keeps right at 30, moves x to 5 and gets
            // width 25.
            const float right = std::max(selectionBox.x + selectionBox.w, r.x + r.w);
            const float bottom = std::max(selectionBox.y + selectionBox.h, r.y + r.h);
            selectionBox.x = std::min(selectionBox.x, r.x);
            selectionBox.y = std::min(selectionBox.y, r.y);
            selectionBox.w = right - selectionBox.x;
            selectionBox.h = bottom - selectionBox.y;
        };
        forEachElement(editedStack->getRoot(), unite);
    }
    // The order is fixed: mouseDrag knows the cells by index, 0 to 3 for x, y, w and h, and from 4
    // on as plain values. The descriptors point at members of this control, so they stay valid
    // between paints.
    selectionProperties[0] = floatDescriptor("x", &selectionBox.x, -1000.0f, 2000.0f, 0.0f, 1.0f);
    selectionProperties[1] = floatDescriptor("y", &selectionBox.y, -1000.0f, 2000.0f, 0.0f, 1.0f);
    selectionProperties[2] = floatDescriptor("w", &selectionBox.w, 8.0f, 2000.0f, 100.0f, 1.0f);
    selectionProperties[3] = floatDescriptor("h", &selectionBox.h, 8.0f, 2000.0f, 100.0f, 1.0f);
    // A percentage; draw multiplies it by 0.01 before it reaches the stack.
    selectionProperties[4] = floatDescriptor("value", &renderValue, 0.0f, 100.0f, 0.0f, 1.0f);
    selectionPropertyCount = kSelectionProperties;
}

int32_t AM_ViewGraphicControl::refreshElementProperties()
{
    AM_View_StackElement* selected = editedStack ? editedStack->getSelectedElement() : nullptr;
    if (!selected)
    {
        elementPropertyCount = 0;
        elementPropertiesFrom = nullptr;
        return 0;
    }
    // The descriptors are fetched once per selected element. Whoever changes the tree must clear
    // elementPropertiesFrom, as StackHasChanged and editStack do, or the cells could point into an
    // element that is gone.
    if (selected == elementPropertiesFrom)
        return elementPropertyCount;
    elementPropertiesFrom = selected;
    const int32_t listed = selected->getPropertyDescriptors(elementProperties);
    if (listed > kMaxElementProperties)
        AM_STD::log("%s lists %d properties: the first %d are shown", selected->getName(), listed,
                    kMaxElementProperties);
    // The element may report more properties than the array holds, so the count is limited before
    // anything uses it as a bound.
    elementPropertyCount = std::clamp(listed, 0, kMaxElementProperties);
    return elementPropertyCount;
}

int32_t AM_ViewGraphicControl::parseBlendMode(const char* text)
{
    if (!text)
        return -1;
    for (int32_t i = 0; i < AM_BlendMode::kCount; ++i)
        if (std::strcmp(text, blendModeNames[static_cast<size_t>(i)].c_str()) == 0)
            return i;
    char* end = nullptr;
    // Reached only when no name matches, so names win over numbers. The whole text must be a
    // number in range: "3" gives 3 when there are that many modes, while "3x" and an empty text
    // give -1.
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != 0 || value < 0 || value >= AM_BlendMode::kCount)
        return -1;
    return static_cast<int32_t>(value);
}

void AM_ViewGraphicControl::setProperty(const char* name, int32_t id, const char* value)
{
    AM_ViewControl::setProperty(name, id, value);
    if (!name || !value)
        return;
    if (std::strcmp(name, "blendMode") == 0)
    {
        // A text that names no mode gives "normal", whatever came before,
        // so that the result does not depend on the order of the lines.
        const int32_t mode = parseBlendMode(value);
        if (mode < 0)
            AM_STD::log("%s: blendMode '%s' is no blend mode; it is normal", getName(), value);
        blendModeIndex = mode < 0 ? kDefaultBlendMode : mode;
    }
    else if (std::strcmp(name, "clientNodeView") == 0)
    {
        AM_ViewMan* viewMan = getViewMan();
        AM_ViewControl* root = viewMan ? viewMan->getRootPane() : nullptr;
        // A control of that name which is no node view counts as missing, and the present view is
        // then dropped rather than kept.
        auto* view = root ? dynamic_cast<AM_View_NodeView*>(root->findDescendant(value)) : nullptr;
        if (!view)
        {
            AM_STD::log("WOOOPS... %s wants clientNodeView %s, but it doesn't exist...\n",
                        getName(), value);
            setClientNodeView(nullptr);
            return;
        }
        setClientNodeView(view);
    }
}

void AM_ViewGraphicControl::outputControl(std::string* out)
{
    AM_ViewControl::outputControl(out);
    if (!out || blendModeIndex <= 0 || blendModeIndex >= AM_BlendMode::kCount)
        return;
    // Written by name and not by number, which parseBlendMode reads back through the same list.
    // Index 0 writes no line at all.
    AM_ScriptText::append(*out, "\nPROPERTY control='%s' name='blendMode' id='0' value='%s'",
                          AM_STD::quotableText(getName()).c_str(),
                          blendModeNames[static_cast<size_t>(blendModeIndex)].c_str());
}

void AM_ViewGraphicControl::cloned(AM_ViewControl* copy)
{
    AM_ViewControl::cloned(copy);
    // The copy arrives as a plain control, so its type is checked before the editor's own fields
    // are set.
    auto* editor = dynamic_cast<AM_ViewGraphicControl*>(copy);
    if (!editor)
        return;
    editor->blendModeIndex = blendModeIndex;
    // A node view lists one stack: a copy made alone shows none, while one
    // made with the node view takes the view's copy, made before it here or
    // later (kControlCloned).
    if (clientNodeView)
        forEachControlOfEditor([editor](AM_ViewControl* control)
                               { editor->takeCopyOfNodeView(*control); });
}

void AM_ViewGraphicControl::takeCopyOfNodeView(AM_ViewControl& made)
{
    // The view is taken only if this copy has none yet, its original had one, the new control was
    // copied from exactly that view, it is not deleted, and both were made in one copy operation.
    // This keeps a later, separate copy of the view from being attached to the wrong editor.
    const auto* source = dynamic_cast<const AM_ViewGraphicControl*>(getPrototype());
    auto* view = dynamic_cast<AM_View_NodeView*>(&made);
    if (!source || !view || clientNodeView || !source->clientNodeView ||
        made.getPrototype() != source->clientNodeView ||
        (made.getStateFlags() & AM_ControlState::kDeleted) != 0 ||
        !AM_ViewControl::copiedTogether(*this, made))
        return;
    setClientNodeView(view);
}

void AM_ViewGraphicControl::outputProperties(std::string* out)
{
    AM_ViewControl::outputProperties(out);
    if (out)
        AM_View_ControlMenus::appendControlReference(*out, *this, "clientNodeView", clientNodeView);
}

// ------------------------------------------------------------ geometry

void AM_ViewGraphicControl::boundsChanged()
{
    // Also reached when the editor's scale changes: the picture and the
    // stack's layers take the new scale as well as the new size.
    if (offscreen)
        fitOffscreen();
    if (editedStack)
        editedStack->prepareLayers(bounds);
    invalidate();
}

void AM_ViewGraphicControl::moveSelection(float dx, float dy)
{
    if (!editedStack)
        return;
    auto move = [dx, dy](AM_View_StackElement& e)
    {
        if (e.isSelected())
            e.moveBy(dx, dy);
    };
    forEachElement(editedStack->getRoot(), move);
}

void AM_ViewGraphicControl::resizeSelection(float dw, float dh, bool centred)
{
    if (!editedStack)
        return;
    // The smallest selected sides are measured first, so that one limited change can be applied to
    // all elements alike and their differences in size stay. With nothing selected the second pass
    // changes nothing.
    float smallestW = kLargeSide;
    float smallestH = kLargeSide;
    auto measure = [&](AM_View_StackElement& e)
    {
        if (!e.isSelected())
            return;
        smallestW = std::min(smallestW, e.getBounds()->w);
        smallestH = std::min(smallestH, e.getBounds()->h);
    };
    forEachElement(editedStack->getRoot(), measure);
    // Limits the shrinking so that the narrowest element stops at 10: a width of 25 with dw -20
    // gets -15. One already below the limit grows to it: a width of 6 with dw -3 gets +4.
    if (dw < 0.0f && smallestW + dw < kSmallestSide)
        dw = kSmallestSide - smallestW;
    if (dh < 0.0f && smallestH + dh < kSmallestSide)
        dh = kSmallestSide - smallestH;
    auto resize = [&](AM_View_StackElement& e)
    {
        if (!e.isSelected())
            return;
        // When centred, moving back by half the change keeps the middle in place: 10 wider means 5
        // further left.
        e.resizeBy(dw, dh);
        if (centred)
            e.moveBy(-dw / 2.0f, -dh / 2.0f);
    };
    forEachElement(editedStack->getRoot(), resize);
}

void AM_ViewGraphicControl::fitOffscreen()
{
    // Device pixels at the editor's scale, as the folders' layers are made:
    // the picture then goes to the editor pixel for pixel, not stretched.
    const AM_ViewMan* viewMan = getViewMan();
    const float scale = viewMan ? viewMan->getScale() : 1.0f;
    offscreen->setScale(scale);
    // Saturated: a size from a hand-written skin can pass an int, and the
    // context then refuses it.
    offscreen->setSize(AM_Context::picturePixels(bounds.w, scale),
                       AM_Context::picturePixels(bounds.h, scale));
}

// ----------------------------------------------------------------- cells

int32_t AM_ViewGraphicControl::cellAt(const AM_Point& point, int32_t n, bool topRow) const
{
    // Also keeps the divisions by n below from dividing by zero.
    if (n <= 0)
        return -1;
    const float top = topRow ? bounds.y : bounds.y + bounds.h - kCellRowHeight;
    if (point.y < top || point.y > top + kCellRowHeight)
        return -1;
    for (int32_t i = 0; i < n; ++i)
    {
        // Must stay the same as the layout in drawCells, or presses would hit other cells than
        // those seen. Both edges count, so on a shared edge the left cell wins: with five cells
        // over 500 units starting at 0, x 100 is cell 0.
        const float left = bounds.x + static_cast<float>(i) * bounds.w / static_cast<float>(n);
        const float right = bounds.x + static_cast<float>(i + 1) * bounds.w / static_cast<float>(n);
        if (point.x >= left && point.x <= right)
            return i;
    }
    return -1;
}

void AM_ViewGraphicControl::drawCells(AM_Context* context, AM_View_Property* descriptors, int32_t n,
                                      bool topRow)
{
    if (n <= 0)
        return;
    context->setFontSize(kCellFontSize);
    context->setColour(0xFFFFFFFFu);
    const float top = topRow ? bounds.y : bounds.y + bounds.h - kCellRowHeight;
    for (int32_t i = 0; i < n; ++i)
    {
        const float left = bounds.x + static_cast<float>(i) * bounds.w / static_cast<float>(n);
        const float width = bounds.w / static_cast<float>(n);
        const AM_View_Property& d = descriptors[i];
        // The name may fill its field without an end mark, so it is copied with a limit before it
        // is drawn as a C string.
        context->drawText(std::string(d.name, strnlen(d.name, sizeof d.name)).c_str(),
                          {left, top, width, kCellHalf}, 1, 1);
        context->drawText(valueText(d).c_str(), {left, top + kCellHalf, width, kCellHalf}, 1, 1);
    }
}

void AM_ViewGraphicControl::drawSelectionProperties(AM_Context* context)
{
    drawCells(context, selectionProperties, selectionPropertyCount, true);
}

void AM_ViewGraphicControl::drawElementProperties(AM_Context* context)
{
    // Refreshed while drawing, so the row follows the present selection without a separate notice.
    drawCells(context, elementProperties, refreshElementProperties(), false);
}

// --------------------------------------------------------------- drawing

void AM_ViewGraphicControl::draw(AM_Context* context)
{
    const auto started = std::chrono::steady_clock::now();
    AM_ViewMan* viewMan = getViewMan();
    if (!context || !viewMan)
        return;
    if (!offscreen)
    {
        // Made at the first paint and kept for later ones. If none can be made, nothing is painted
        // and the next paint tries again.
        offscreen.reset(viewMan->createContext(bounds));
        if (!offscreen)
            return;
        offscreen->setBlendMode(1);
        fitOffscreen();
    }
    // Cleared every time: a stack with transparent parts would otherwise
    // pile up over the last picture.
    offscreen->clear();
    // The picture has its own origin, so everything painted into it starts at 0, 0 and not at the
    // position of the bounds.
    const AM_Rect whole{0.0f, 0.0f, bounds.w, bounds.h};
    if (AM_Colour* background = getColour(kBackgroundColour))
    {
        offscreen->setPaint(background);
        offscreen->fillRect(whole);
    }
    if (AM_Graphic* plate = getGraphic(kBackgroundGraphic))
        plate->paintSimple(offscreen.get(), whole, 1.0f);
    if (editedStack)
        editedStack->paint(offscreen.get(), whole, renderValue * 0.01f, 0.0f, 1.0f, nullptr,
                           nullptr);
    // Over the whole pixels the picture holds, one picture pixel on one
    // window pixel also where the bounds end within a pixel.
    offscreen->drawContext(context, AM_Context::pictureRect(bounds, offscreen->getScale()), 0);
    // The cells go straight to the window context, over the finished picture. The descriptors and
    // count built here are also what mouseDown, mouseDrag and mouseWheel work with until the next
    // paint.
    buildSelectionProperties();
    drawSelectionProperties(context);
    drawElementProperties(context);
    const auto took = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - started);
    // Every paint: a debug line, not one for a normal run.
    AM_STD::logDebug("GraphicControl::draw took %d Microseconds\n",
                     static_cast<int32_t>(took.count()));
}

// ----------------------------------------------------------------- input

bool AM_ViewGraphicControl::mouseDown(const AM_Point& point, uint32_t modifiers)
{
    // Leaves before an undo step is opened, and the false result starts no drag.
    if ((modifiers & kContextGesture) != 0)
    {
        buildPopupMenu(point);
        return false;
    }
    // The press and its drag are one step of the history, closed by the
    // view manager at the release (one that changed nothing leaves none).
    if (editedStack)
        AM_View_StackUndo::open(*this, "edit layers", editedStack->getRoot());
    draggedSelectionProperty = -1;
    // The top row is tested first, so it wins where the two rows overlap in a low control.
    if (const int32_t i = cellAt(point, selectionPropertyCount, true); i >= 0)
    {
        AM_STD::log("DragProperty %d", i);
        dragMode = kDragSelectionProperty;
        draggedSelectionProperty = i;
        lastPoint = point;
        return true;
    }
    draggedElementProperty = -1;
    if (const int32_t j = cellAt(point, refreshElementProperties(), false); j >= 0)
    {
        dragMode = kDragElementProperty;
        draggedElementProperty = j;
        lastPoint = point;
        return true;
    }
    invalidate();
    lastPoint = point;
    dragMode = kDragMove;
    // Control turns the move into a resize, and shift added to it makes the resize uniform; shift
    // alone still moves.
    if ((modifiers & kControl) != 0)
        dragMode = (modifiers & kShift) != 0 ? kDragUniformResize : kDragResize;
    return true;
}

void AM_ViewGraphicControl::mouseDrag(const AM_Point& point, uint32_t)
{
    // The movement since the last event, not since the press, so each event adds its own small
    // change.
    const float dx = point.x - lastPoint.x;
    const float dy = point.y - lastPoint.y;
    lastPoint = point;
    switch (dragMode)
    {
        // y grows downwards, so -dy makes an upward drag raise x, w or h: 5 units up add 5. Cell y
        // takes dy itself, so the elements follow the pointer. These four change the elements
        // directly, because the box they show is recomputed from them.
        case kDragSelectionProperty:
            if (draggedSelectionProperty == 0)
                moveSelection(-dy, 0.0f);
            else if (draggedSelectionProperty == 1)
                moveSelection(0.0f, dy);
            else if (draggedSelectionProperty == 2)
                resizeSelection(-dy, 0.0f, false);
            else if (draggedSelectionProperty == 3)
                resizeSelection(0.0f, -dy, false);
            else if (draggedSelectionProperty >= 4 &&
                     draggedSelectionProperty < selectionPropertyCount)
                applyPropertyDelta(selectionProperties[draggedSelectionProperty], -dy);
            break;
        case kDragElementProperty:
            // The count is taken again because the selection may have changed since the press, and
            // the index has to fit the present cells.
            if (draggedElementProperty >= 0 && draggedElementProperty < refreshElementProperties())
            {
                applyPropertyDelta(elementProperties[draggedElementProperty], -dy);
                // The value was written straight into the element through the descriptor's
                // pointer, so the element has to be told.
                if (elementPropertiesFrom)
                    elementPropertiesFrom->notifyChanged();
            }
            break;
        case kDragMove:
            moveSelection(dx, dy);
            break;
        // Dragging right widens and dragging up heightens, around the middle of each element.
        case kDragResize:
            resizeSelection(dx, -dy, true);
            break;
        // Both sides change by the same amount from the vertical movement alone; the proportions
        // are not kept.
        case kDragUniformResize:
            resizeSelection(-dy, -dy, true);
            break;
        default:
            break;
    }
    invalidate();
}

void AM_ViewGraphicControl::mouseWheel(int32_t delta, uint32_t)
{
    AM_ViewMan* viewMan = getViewMan();
    // The wheel event brings no position, so the last known mouse point decides which cell is
    // meant.
    const AM_Point at = viewMan ? viewMan->getLastMousePoint() : AM_Point{};
    const auto steps = static_cast<float>(delta);
    // The view manager closes the step after the turn.
    if (editedStack)
        AM_View_StackUndo::open(*this, "edit layers", editedStack->getRoot());
    if (const int32_t i = cellAt(at, selectionPropertyCount, true); i >= 0)
        applyPropertyDelta(selectionProperties[i], steps);
    else if (const int32_t j = cellAt(at, refreshElementProperties(), false); j >= 0)
    {
        applyPropertyDelta(elementProperties[j], steps);
        if (elementPropertiesFrom)
            elementPropertiesFrom->notifyChanged();
    }
    else
    {
        // Away from the cells only the sign of the turn counts: each call moves the scale by 0.1,
        // however large delta is, within 0.1 to 5.
        wheelScale =
            std::clamp(wheelScale + (delta > 0 ? kScaleStep : -kScaleStep), kScaleMin, kScaleMax);
        AM_STD::log("%s: %f", "scale", static_cast<double>(wheelScale));
    }
    invalidate();
}
