// The shape view: layout, the property drag, the create and select menus,
// the colour views it drives and the preview drawing.
#include "AM_View/Controls/AM_View_ShapeView.h"

#include "AM_View/AM_Colour.h"
#include "AM_View/AM_Context.h"
#include "AM_View/AM_Shape.h"
#include "AM_View/AM_ShapeCirc.h"
#include "AM_View/AM_ShapeDials.h"
#include "AM_View/AM_ShapePanels.h"
#include "AM_View/AM_ShapeStar.h"
#include "AM_View/AM_UndoObject.h"
#include "AM_View/Controls/AM_View_ColourView.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/ParamInfo.h"

#include <algorithm>
#include <cmath>

namespace
{

const uint32_t kFloatTypes[] = {AM_ParamType::kFloat, AM_ParamType::kMeta};
// The first number of each row is the port index, the `k` that listenerValueChanged tests. The
// constructor passes the count 3 separately, so a new row needs that count changed too.
const AM_ViewPortDefinition kListeners[] = {{0, "Value", 2, kFloatTypes},
                                            {1, "Preview Width", 2, kFloatTypes},
                                            {2, "Preview Height", 2, kFloatTypes}};
// One name serves both tables given to the constructor's setup call, the colour slot and the
// graphic slot. drawContent reads each of them back at index 0.
const AM_SlotName kSlots[] = {"Background"};
constexpr uint32_t kOutline = 0xFFFFFF40;
constexpr uint32_t kLabelText = 0xFFFFFFC0;
// The size of the placeholder text and the property names.
constexpr float kTextSize = 9.0f;
constexpr uint32_t kCheckedChoice = 0x60000;
constexpr uint32_t kChoice = 0x20000;

// The number is the command index the menu sends and makeShape switches on; the position in the
// table only sets the order in the menu. Rows may be moved freely, but a changed number must also
// be changed in makeShape and in the range 3 to 6 that createShape tests.
const AM_View_ShapeView::NewShapeItem kNewShapes[AM_View_ShapeView::kNewShapeItems] = {
    {1, "Circ Shape"},   {7, "Ticks"},      {2, "Rot Triangle"},   {6, "Star Shape"},
    {3, "Rounded Rect"}, {4, "Lolli Rect"}, {5, "Captioned Rect"}, {8, "Hexrect"}};

// openMenu cuts the number of slots to kColourMenus, so an index into this table stays inside it
// even for a shape with more colours.
const char* const kColourSlotNames[AM_View_ShapeView::kColourMenus] = {
    "colour 1", "colour 2", "colour 3", "colour 4",  "colour 5",  "colour 6",
    "colour 7", "colour 8", "colour 9", "colour 10", "colour 11", "colour 12"};

// Gives a new shape that the caller must hand on; createShape passes it to the view manager. An
// index without a case gives null, on which createShape stops.
AM_Shape* makeShape(int32_t index, AM_ViewMan* viewMan, int32_t scriptId)
{
    switch (index)
    {
        case 1:
            return new AM_ShapeCirc(viewMan, scriptId);
        case 2:
            return new AM_ShapeRotateTri(viewMan, scriptId);
        case 3:
            return new AM_RoundRect(viewMan, scriptId);
        case 4:
            return new AM_LolliRect(viewMan, scriptId);
        case 5:
            return new AM_CaptionRect(viewMan, scriptId);
        case 6:
            return new AM_ShapeStar(viewMan, scriptId);
        case 7:
            return new AM_ShapeTickRing(viewMan, scriptId);
        case 8:
            return new AM_ShapeHexaRect(viewMan, scriptId);
        default:
            return nullptr;
    }
}

// Searches by number because the table is in menu order: 6 is found in the fourth row, as "Star
// Shape". An unknown number gives an empty text.
const char* newShapeText(int32_t index)
{
    for (const auto& item : kNewShapes)
        if (item.index == index)
            return item.text;
    return "";
}

// A negative `by` grows the rect: -0.7 moves each edge outward by 0.7, so the width gains 1.4.
AM_Rect inset(const AM_Rect& r, float by)
{
    return {r.x + by, r.y + by, r.w - 2.0f * by, r.h - 2.0f * by};
}

} // namespace

const AM_View_ShapeView::NewShapeItem* AM_View_ShapeView::newShapeItems()
{
    return kNewShapes;
}

// Places three squares of equal side at the left, centre and right above the property strip. Mouse
// handling and drawing both go through here, so a change moves the hit areas and the picture
// together.
AM_View_ShapeView::Layout AM_View_ShapeView::layoutFor(const AM_Rect& r)
{
    Layout out;
    // The side is limited by the width and by the height left above the strip; the lower limit of
    // 0 covers a rect less high than the strip.
    out.side = std::max(0.0f, std::min(r.w, r.h - kStripHeight));
    // The margin is the step from one square to the next. With a width of 300 and a side of 80 it
    // is 110, so the squares start at 0, 110 and 220 and the last ends at 300. Rounding down keeps
    // the steps whole; an odd remainder stays at the right.
    out.margin = std::floor((r.w - out.side) / 2.0f);
    out.left = {r.x, r.y, out.side, out.side};
    out.middle = {r.x + out.margin, r.y, out.side, out.side};
    out.right = {r.x + 2.0f * out.margin, r.y, out.side, out.side};
    out.strip = {r.x, r.y + r.h - kStripHeight, r.w, kStripHeight};
    return out;
}

// Gives the cell of the strip under x, or -1 when there are no cells, a value on which mouseDrag
// does nothing.
int32_t AM_View_ShapeView::propertyIndexAt(const AM_Rect& strip, float x, int32_t count)
{
    if (count <= 0 || strip.w <= 0.0f)
        return -1;
    // With a strip at 10, 200 wide, and 5 properties, x = 95 gives 85 * 5 / 200 = 2.125, so cell
    // 2.
    const float cell = std::trunc((x - strip.x) * static_cast<float>(count) / strip.w);
    // The limit is applied while the value is still a float, so the cast gets a number that fits.
    // An x on the right edge would give `count` and is drawn back to the last cell.
    return static_cast<int32_t>(std::clamp(cell, 0.0f, static_cast<float>(count - 1)));
}

// Maps a factor of 0 to a fifth of the side and 1 to the whole side: a side of 80 at 0.5 gives 32
// + 16 = 48. drawShape shrinks the middle square by the same proportion, so the two formulas must
// be changed together.
float AM_View_ShapeView::previewSize(float side, float factor)
{
    return std::round(side * 0.8f * factor + side * 0.2f);
}

AM_View_ShapeView::AM_View_ShapeView(AM_ViewMan* viewMan, const AM_Rect& rect)
    : AM_ViewControl(viewMan, rect)
{
    setFactory(&create);
    char name[AM_GuiObject::kNameBytes];
    AM_STD::sprintv(name, "%s %d", "ShapeView", static_cast<int32_t>(getId()));
    setName(name);
    // The counts 3, 1 and 1 are the lengths of kListeners and kSlots.
    setupColoursAndGraphics(0, 0, nullptr, 3, kListeners, 1, kSlots, 1, kSlots, false);
}

AM_View_ShapeView::~AM_View_ShapeView() = default;

AM_ViewControl* AM_View_ShapeView::create(AM_ViewMan* viewMan, const AM_Rect& rect)
{
    return new AM_View_ShapeView(viewMan, rect);
}

// Takes a shape or null and only keeps the pointer. The property selection is dropped because its
// index belonged to the shape before.
void AM_View_ShapeView::showShape(AM_Shape* shown)
{
    shape = shown;
    // Until updateColourViews runs for the new shape, receiveMessage must not compare its colours
    // with those recorded for the last one.
    coloursShown = false;
    propertyCount = shape ? std::max(0, shape->numParams()) : 0;
    selectedProperty = -1;
    setParentLabelText(shape ? shape->getName() : "shape lab");
    invalidate();
}

// --------------------------------------------------------------- messages

void AM_View_ShapeView::receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                                       void* pointer)
{
    AM_ViewMan* viewMan = getViewMan();
    // The pointer tells which graphic changed; changes of other graphics cause no repaint here.
    // This branch goes on to the base at the end, while the answer and colour branches return.
    if (message == AM_ViewMsg::kGraphicChanged && pointer && pointer == shape)
    {
        invalidate();
        // A change that did not come from here (an undo of an edit of the
        // lab) may have changed the colours the colour views show.
        if (coloursShown && !settingColour && !dragging)
        {
            const AM_Shape::State now = shape->getState();
            for (int32_t i = 0; i < kColourViews; ++i)
                if (shownColours[static_cast<size_t>(i)] !=
                    (i < shape->numColours() ? now.colours[static_cast<size_t>(i)] : nullptr))
                {
                    // One differing slot is enough, since the call refreshes all the views and
                    // records every slot again.
                    updateColourViews();
                    break;
                }
        }
    }
    else if (message == AM_ColourViewMsg::kGraphicAnswer && argument == AM_Msg::kAnswerBack &&
             viewMan && selectMenu >= 0)
    {
        // Answers count only while openMenu has its submenu open, which selectMenu marks by being
        // 0 or more.
        auto* graphic = dynamic_cast<AM_Graphic*>(sender);
        // The item's data holds the address as an AM_Graphic pointer. handleMenuCommand has to
        // cast it back to that same type before it casts down to AM_Shape.
        if (graphic && graphic->getGraphicKind() == AM_GraphicKind::kShape)
            viewMan->addMenuItem(selectMenu, kSelectShapeItem, graphic->getName(), this, 0,
                                 reinterpret_cast<uintptr_t>(graphic));
        return;
    }
    else if (message == AM_ColourViewMsg::kColourAnswer && argument == AM_Msg::kAnswerBack &&
             viewMan)
    {
        auto* colour = dynamic_cast<AM_Colour*>(sender);
        if (!colour)
            return;
        AM_STD::log("reply from %s", colour->getName());
        // Each colour that answers goes into every slot's submenu. The command carries the slot
        // and the data the colour, so 3 slots and 10 colours make 30 items besides the "no colour"
        // ones.
        for (int32_t i = 0; i < colourMenuCount; ++i)
            viewMan->addMenuItem(colourMenus[i], AM_menuCommand(i, kColourItem), colour->getName(),
                                 this, 0, reinterpret_cast<uintptr_t>(colour));
        return;
    }
    else if (message == AM_ViewMsg::kInspectorColour && shape)
    {
        // The index comes from the sender, and setShapeColour does not check it, so it is tested
        // against the shape's colours here.
        const auto index = static_cast<int32_t>(argument);
        if (index >= 0 && index < shape->numColours())
            setShapeColour(index, static_cast<AM_Colour*>(pointer));
        return;
    }
    AM_ViewControl::receiveMessage(sender, message, argument, pointer);
}

void AM_View_ShapeView::listenerValueChanged(int32_t k, const void* value)
{
    // A null value counts as 0, which for the two size ports means the smallest preview.
    const float v = value ? *static_cast<const float*>(value) : 0.0f;
    const float side = layoutFor(bounds).side;
    if (k == kValuePort)
        previewState = v;
    else if (k == kPreviewWidthPort)
    {
        previewWidth = v;
        // The sizes are compared after rounding, so a value that lands on the same whole size does
        // not mark the skin as changed. With a side of 80, 0.5 and 0.503 both give 48.
        if (shape && shape->getWidth() != previewSize(side, v))
        {
            // The shape keeps the size it is previewed at, and the skin saves it.
            shape->setWidth(previewSize(side, v));
            markSkinChanged();
        }
    }
    else if (k == kPreviewHeightPort)
    {
        previewHeight = v;
        if (shape && shape->getHeight() != previewSize(side, v))
        {
            shape->setHeight(previewSize(side, v));
            markSkinChanged();
        }
    }
    invalidate();
}

// ------------------------------------------------------------------ mouse

bool AM_View_ShapeView::mouseDown(const AM_Point& point, uint32_t)
{
    const Layout layout = layoutFor(bounds);
    const AM_Rect& s = layout.strip;
    // The right and bottom edges lie outside the strip. Without a shape a press on the strip opens
    // the menu like a press anywhere else.
    if (shape && point.x >= s.x && point.x < s.x + s.w && point.y >= s.y && point.y < s.y + s.h)
    {
        lastPoint = point;
        selectedProperty = propertyIndexAt(s, point.x, propertyCount);
        dragging = true;
        // The state is taken before the first adjustParam call, so that undo returns to the
        // numbers from before the press.
        dragStart = shape->getState();
        if (selectedProperty >= 0)
            shape->adjustParam(selectedProperty, 0.0f);
        return true;
    }
    // Clears the property of an earlier drag, so that drag messages after a menu press change
    // nothing.
    selectedProperty = -1;
    openMenu(point);
    return false;
}

void AM_View_ShapeView::mouseDrag(const AM_Point& point, uint32_t)
{
    if (selectedProperty < 0)
        return;
    // Upward movement is positive: from y = 100 to y = 97 gives +3.
    const float d = lastPoint.y - point.y;
    if (d != 0.0f && shape)
    {
        shape->adjustParam(selectedProperty, d);
        markSkinChanged();
        invalidate();
    }
    // The point moves along with the mouse, so each call passes on just the distance since the
    // last one.
    lastPoint = point;
}

void AM_View_ShapeView::mouseUp(const AM_Point& point, uint32_t modifiers)
{
    // The last movement is applied first, so that the recorded step includes it.
    mouseDrag(point, modifiers);
    // The whole drag is one step of the history.
    if (dragging && shape)
        recordEdit("shape parameter", dragStart);
    dragging = false;
}

// ------------------------------------------------------------------ menus

void AM_View_ShapeView::openMenu(const AM_Point& point)
{
    AM_ViewMan* viewMan = getViewMan();
    if (!viewMan)
        return;
    // The menu is built between beginMenu and showMenu; parent 0 puts an entry at the top level.
    viewMan->beginMenu(this, point, AM_MenuType_ControlMenu);
    const int32_t createMenu = viewMan->addSubMenu(0, "create new", this, false);
    for (const auto& item : kNewShapes)
        viewMan->addMenuItem(createMenu, AM_menuCommand(item.index, AM_EditMenuCmd_ControlSpecific),
                             item.text, this, 0, 0);
    // The submenu's number must be set before the message goes out, because receiveMessage adds
    // the answering shapes to it during the send.
    selectMenu = viewMan->addSubMenu(0, "select shape", this, false);
    sendMessage(AM_GraphicKind::kGraphic, AM_Msg::kAnswerBack, AM_ColourViewMsg::kGraphicAnswer,
                nullptr);
    // The count stays 0 until all colour submenus exist; receiveMessage loops up to it when the
    // colours answer.
    colourMenuCount = 0;
    if (shape && shape->numColours() > 0)
    {
        const int32_t shapeMenu = viewMan->addSubMenu(0, shape->getName(), this, true);
        const int32_t slots = std::min(shape->numColours(), kColourMenus);
        for (int32_t i = 0; i < slots; ++i)
        {
            colourMenus[i] = viewMan->addSubMenu(shapeMenu, kColourSlotNames[i], this, false);
            viewMan->addMenuItem(colourMenus[i], AM_menuCommand(i, kColourItem), "no colour", this,
                                 0, 0);
        }
        colourMenuCount = slots;
        sendMessage(AM_ViewKind::kColour, AM_Msg::kAnswerBack, AM_ColourViewMsg::kColourAnswer,
                    nullptr);
    }
    // This entry shares its command kind with the "create new" entries and differs only by index.
    // handleMenuCommand takes indices from 1 to below kPreferNative as shapes, so the shape
    // numbers must stay below it.
    viewMan->addMenuItem(0, AM_menuCommand(kPreferNative, AM_EditMenuCmd_ControlSpecific),
                         "prefer native drawing", this, preferNative ? kCheckedChoice : kChoice, 0);
    // Both are reset so that answers arriving outside the building of a menu add no items.
    selectMenu = -1;
    colourMenuCount = 0;
    viewMan->showMenu(this, AM_MenuType_ControlMenu);
}

void AM_View_ShapeView::createShape(int32_t index)
{
    AM_ViewMan* viewMan = getViewMan();
    if (!viewMan)
        return;
    AM_Shape* made = makeShape(index, viewMan, static_cast<int32_t>(viewMan->getCurrentTheme()));
    if (!made)
        return;
    // New shapes go to the "Shapes" folder of the graphics menus.
    made->setPathId(viewMan->findGraphicFolder("Shapes"));
    // These four kinds are named from the menu text and their number, such as "Star Shape 12"; the
    // others keep the name they were constructed with.
    if (index >= 3 && index <= 6)
    {
        char name[AM_GuiObject::kNameBytes];
        AM_STD::sprintv(name, "%s %d", newShapeText(index),
                        static_cast<int32_t>(made->getNumber()));
        made->setName(name);
    }
    made->setScriptFlags(true, false, false);
    viewMan->addGraphic(made);
    markSkinChanged();
    showShape(made);
}

void AM_View_ShapeView::markSkinChanged()
{
    if (AM_ViewMan* viewMan = getViewMan())
        viewMan->setUnsavedEdits(true);
}

// To be called after the edit, with the state from before it. Does nothing without a view manager
// or a shape.
void AM_View_ShapeView::recordEdit(const char* stepName, const AM_Shape::State& before)
{
    AM_ViewMan* viewMan = getViewMan();
    if (!viewMan || !shape)
        return;
    // Undo gives the shape its numbers and colours from before, redo those
    // from after. The view manager keeps its graphics, the shape among
    // them, until it goes.
    AM_Shape& edited = *shape;
    // The functions hold the edited shape itself and not the member `shape`, because the view may
    // show another shape by the time the step is undone.
    viewMan->beginUndo(new AM_ValueUndo<AM_Shape::State>(
        stepName, edited.getOwner(), before, [&edited] { return edited.getState(); },
        [&edited](const AM_Shape::State& state) { edited.setState(state); }));
    viewMan->endUndo();
}

// Needs a shape and an index within its colours; both callers check this first. A null colour is
// how the menu's "no colour" arrives.
void AM_View_ShapeView::setShapeColour(int32_t index, AM_Colour* colour)
{
    const AM_Shape::State before = shape->getState();
    // While this is set, a change message sent during setColour does not refresh the colour views,
    // whose record still holds the old colour at that moment.
    settingColour = true;
    shape->setColour(index, colour);
    settingColour = false;
    // A colour view that chose the colour shows it already; the menu's
    // choice is told to the colour views next.
    if (index < kColourViews)
        shownColours[static_cast<size_t>(index)] = colour;
    recordEdit("shape colour", before);
    markSkinChanged();
    invalidate();
}

bool AM_View_ShapeView::handleMenuCommand(const AM_Point& point, int32_t menuContext,
                                          int32_t entryIndex, const AM_MenuEntry* entry)
{
    if (!entry || menuContext != AM_MenuType_ControlMenu)
        return AM_ViewControl::handleMenuCommand(point, menuContext, entryIndex, entry);
    // The low 16 bits are the kind of command and the bits above them the index: a command of 2 *
    // 65536 + kind gives index 2.
    const int32_t kind = entry->command & 0xFFFF;
    const int32_t index = entry->command >> 16;
    if (kind == AM_EditMenuCmd_ControlSpecific && index == kPreferNative)
    {
        preferNative = preferNative ? 0 : 1;
        invalidate();
        return true;
    }
    if (kind == AM_EditMenuCmd_ControlSpecific && index >= 1 && index < kPreferNative)
    {
        createShape(index);
        return true;
    }
    if (kind == kSelectShapeItem)
    {
        // Goes back through AM_Graphic, the type stored in the item, and then down to the shape. A
        // graphic that is no AM_Shape gives null, which shows the empty view.
        showShape(dynamic_cast<AM_Shape*>(
            reinterpret_cast<AM_Graphic*>(static_cast<uintptr_t>(entry->data))));
        updateColourViews();
        return true;
    }
    if (kind == kColourItem)
    {
        // The slot is checked against the shape shown now, since the command only carries a
        // number.
        if (shape && index < shape->numColours())
            setShapeColour(index,
                           reinterpret_cast<AM_Colour*>(static_cast<uintptr_t>(entry->data)));
        updateColourViews();
        return true;
    }
    return AM_ViewControl::handleMenuCommand(point, menuContext, entryIndex, entry);
}

// Sends each slot's colour to the control found by name under the root pane; slot 0 goes to
// "*i*Col_Co1". Slots beyond the shape's colours, or all of them without a shape, are sent null.
void AM_View_ShapeView::updateColourViews()
{
    AM_ViewMan* viewMan = getViewMan();
    AM_ViewControl* root = viewMan ? viewMan->getRootPane() : nullptr;
    coloursShown = true;
    for (int32_t i = 0; i < kColourViews; ++i)
    {
        char name[AM_GuiObject::kNameBytes];
        AM_STD::sprintv(name, "*i*Col_Co%d", i + 1);
        auto* view = root ? dynamic_cast<AM_ViewControl*>(root->findDescendant(name)) : nullptr;
        AM_Colour* colour = shape && i < shape->numColours() ? shape->getColour(i) : nullptr;
        // Recorded even when the view is not found; otherwise receiveMessage would see a
        // difference in that slot at each change of the shape and refresh every time.
        shownColours[static_cast<size_t>(i)] = colour;
        if (!view)
        {
            AM_STD::log("no colour view %s", name);
            continue;
        }
        if (shape && i < shape->numColours())
            AM_STD::log("setting colour for shape c #%d", i);
        view->receiveMessage(this, AM_ViewMsg::kInspectorShowColour, static_cast<uint32_t>(i),
                             colour);
    }
}

// ---------------------------------------------------------------- drawing

void AM_View_ShapeView::draw(AM_Context* context)
{
    if (!context)
    {
        AM_STD::log("Woops, inContext == NULL");
        return;
    }
    AM_ViewMan* viewMan = getViewMan();
    // Draws through an offscreen picture unless native drawing is preferred. When no picture or no
    // pixels can be had, control falls through to drawing straight into the window's context.
    if (!preferNative && viewMan)
    {
        // The picture has the pixels of the window it goes to, at the
        // editor's scale, so that it is composited one to one rather than
        // blown up from 100 %.
        const float scale = context->getScale() > 0.0f ? context->getScale() : 1.0f;
        const int w = AM_Context::picturePixels(bounds.w, scale);
        const int h = AM_Context::picturePixels(bounds.h, scale);
        if (!offscreen)
            offscreen.reset(viewMan->createOffscreenContext(
                {0, 0, static_cast<float>(w), static_cast<float>(h)}));
        // The picture is kept between draws and only fitted again when the scale or the pixel size
        // has changed.
        if (offscreen && (offscreen->getScale() != scale || offscreen->getWidth() != w ||
                          offscreen->getHeight() != h))
        {
            // The scale first: the size sets the clip in the scale's units.
            offscreen->setScale(scale);
            offscreen->setSize(w, h);
        }
        if (offscreen && offscreen->getPixels())
        {
            // The picture is drawn at the context's own origin: the control's
            // corner is its (0, 0).
            offscreen->clear();
            offscreen->setOrigin(0, 0);
            // The area is given in unscaled units, as the bounds are; the picture's own scale
            // turns them into pixels.
            drawContent(offscreen.get(), {0, 0, bounds.w, bounds.h});
            // Composited over the whole pixels it holds, so that one picture
            // pixel lands on one window pixel also where the bounds end
            // within a pixel (an odd size at 150 %).
            offscreen->drawContext(context, AM_Context::pictureRect(bounds, scale), 0);
            return;
        }
    }
    drawContent(context, bounds);
}

// The area starts at (0, 0) in the offscreen picture and at the bounds' corner in the window, so
// every position here must come from `area` and never from `bounds`.
void AM_View_ShapeView::drawContent(AM_Context* context, const AM_Rect& area)
{
    if (AM_Graphic* graphic = getGraphic(0))
        graphic->paintSimple(context, area, 0.0f);
    // The fill goes over the background graphic, leaving a border of 1 around it.
    if (AM_Colour* fill = getColour(0))
    {
        context->setPaint(fill);
        context->fillRect(inset(area, 1.0f));
    }
    context->setFontSize(kTextSize);
    if (!shape)
    {
        context->setColour(kOutline);
        context->drawText("no shape selected", area, 1, 1);
        return;
    }
    drawShape(context, layoutFor(area));
}

// Shows the shape at value 0 on the left, at 1 on the right, and at the listened value and size in
// the middle. The caller has made sure that there is a shape.
void AM_View_ShapeView::drawShape(AM_Context* context, const Layout& layout)
{
    context->setColour(kOutline);
    context->frameRect(inset(layout.left, -0.7f), 1.0f);
    shape->paintSimple(context, layout.left, 0.0f);
    context->setColour(kOutline);
    context->frameRect(layout.right, 1.0f);
    shape->paintSimple(context, layout.right, 1.0f);
    // Taken off on both sides: with a side of 80 and a width factor of 0.5 it is 16, which leaves
    // 48, the size previewSize gives.
    const float shrinkX = std::round(0.4f * layout.side * (1.0f - previewWidth));
    const float shrinkY = std::round(0.4f * layout.side * (1.0f - previewHeight));
    const AM_Rect middle = {layout.middle.x + shrinkX, layout.middle.y + shrinkY,
                            layout.middle.w - 2.0f * shrinkX, layout.middle.h - 2.0f * shrinkY};
    // The outline colour is set again before each frame because the shape has painted with the
    // same context in between.
    context->setColour(kOutline);
    context->frameRect(middle, 1.0f);
    shape->paintSimple(context, middle, previewState);
    // Also keeps the division below from a count of 0.
    if (propertyCount <= 0)
        return;
    // The cells must divide the strip evenly, as propertyIndexAt assumes; otherwise a press would
    // adjust a property other than the one labelled there.
    const float cell = layout.strip.w / static_cast<float>(propertyCount);
    for (int32_t i = 0; i < propertyCount; ++i)
    {
        const AM_Rect r = {layout.strip.x + cell * static_cast<float>(i), layout.strip.y, cell,
                           layout.strip.h};
        context->setColour(kOutline);
        context->frameRect(r, 1.0f);
        context->setColour(kLabelText);
        context->drawText(shape->paramName(i), r, 1, 1);
    }
}
