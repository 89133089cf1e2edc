// The composite view: stepping through the skin's graphics, the adjustment
// sliders, the copy and paste menu and the fitted drawing.
#include "AM_View/Controls/AM_View_CompositeView.h"

#include "AM_View/AM_Context.h"
#include "AM_View/AM_Menu.h"
#include "AM_View/AM_UndoObject.h"
#include "AM_View/Controls/AM_View_Slider.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/ParamInfo.h"

#include <cmath>

namespace
{

const uint32_t kIntegerTypes[] = {AM_ParamType::kInteger};
const uint32_t kFloatTypes[] = {AM_ParamType::kFloat};
// Each entry's index equals its place in the table and the port constants of the class. From port
// 4 on, the order is also that of the adjustments and of kSetups, since adjustment n is always
// found at port 4 + n: hue is n = 3 and sits on port 7. Moving a row here means moving it in all
// three places.
const AM_ViewPortDefinition kListeners[AM_CompositeView::kListenerPorts] = {
    {0, "Prev Graphic", 1, kIntegerTypes}, {1, "Next Graphic", 1, kIntegerTypes},
    {2, "Background", 1, kFloatTypes},     {3, "Value", 1, kFloatTypes},
    {4, "Exposure", 1, kFloatTypes},       {5, "Offset", 1, kFloatTypes},
    {6, "Gamma", 1, kFloatTypes},          {7, "Hue", 1, kFloatTypes},
    {8, "Saturation", 1, kFloatTypes},     {9, "Brightness", 1, kFloatTypes}};
const AM_SlotName kColours[] = {"CompositeViewBackground", "Text", "Highlight"};
const AM_SlotName kGraphics[] = {"Alpha", "Shape"};
constexpr uint32_t kContextGesture = 2; // the modifier bit of the context-menu press

// Indexed by adjustment number, in the order of ports 4 to 9. The fields of a row are minimum,
// maximum, default and step. The defaults are shown on the sliders while no graphic is edited.
const std::array<AM_CompositeView::SliderSetup, AM_Graphic::kAdjustments> kSetups = {
    {{-12.0f, 12.0f, 0.0f, 0.01f},    // exposure
     {-50.0f, 50.0f, 0.0f, 1.0f},     // offset
     {-2.0f, 2.0f, 0.0f, 0.01f},      // gamma
     {0.0f, 360.0f, 0.0f, 1.0f},      // hue
     {-100.0f, 100.0f, 0.0f, 1.0f},   // saturation
     {-100.0f, 100.0f, 0.0f, 1.0f}}}; // brightness

// The copied adjustment set, shared by every composite view of the process.
struct CopiedAdjustments
{
    std::array<float, AM_Graphic::kAdjustments> values = {};
    // Tells a copied set from none at all, which the values alone cannot do because six zeros are
    // a valid set.
    bool copied = false;
} g_copied;

// The graphic's adjusted image is made anew (bitmaps decode again) and the
// controls that show it redraw.
void adjustmentsChanged(AM_ViewControl* from, AM_Graphic* graphic)
{
    // The reload comes before the message, so that a control reacting to kGraphicChanged finds the
    // graphic already remade.
    graphic->reload(false);
    from->sendMessage(AM_ViewKind::kControl, AM_ViewMsg::kGraphicChanged, 0, graphic);
}

// A graphic's own adjustments, which the menu commands (paste, reset)
// write: the sum less the parents' share (exact for a top-level graphic,
// within a rounding step for a frame under an adjusted parent).
using Adjustments = std::array<float, AM_Graphic::kAdjustments>;

// A parent's getAdjustment is itself a sum over its own parents, so taking off the direct parent
// alone is enough at any depth. With a sum of 5 on the frame and 2 on its parent, the frame's own
// value is 3. Without a parent graphic the cast gives null and the share is 0.
Adjustments ownAdjustments(const AM_Graphic& graphic)
{
    Adjustments own{};
    const auto* parent = dynamic_cast<const AM_Graphic*>(graphic.getParent());
    for (int32_t n = 0; n < AM_Graphic::kAdjustments; ++n)
        own[static_cast<size_t>(n)] =
            graphic.getAdjustment(n) - (parent ? parent->getAdjustment(n) : 0.0f);
    return own;
}

// Gives a graphic its own adjustments back, rebuilds it and shows them on
// the view's sliders while it edits that graphic.
void giveAdjustments(AM_CompositeView& view, AM_Graphic& graphic, const Adjustments& values)
{
    for (int32_t n = 0; n < AM_Graphic::kAdjustments; ++n)
        graphic.setAdjustment(n, values[static_cast<size_t>(n)]);
    adjustmentsChanged(&view, &graphic);
    // The history can call this after the view has moved to another graphic; the sliders must then
    // keep showing that other one.
    if (view.getEditGraphic() == &graphic)
        view.syncAdjustmentSliders();
    view.invalidate();
}

// A null value reads as 0, which the two stepping ports treat as no press.
float readFloat(const void* value)
{
    return value ? *static_cast<const float*>(value) : 0.0f;
}

// Walks the sibling chain to its end; a null start gives null, so an empty skin needs no test in
// the caller.
AM_Graphic* lastSibling(AM_Graphic* first)
{
    AM_Tree* node = first;
    while (node && node->getNext())
        node = node->getNext();
    return dynamic_cast<AM_Graphic*>(node);
}

} // namespace

AM_CompositeView::AM_CompositeView(AM_ViewMan* viewMan, const AM_Rect& rect)
    : AM_ViewControl(viewMan, rect)
{
    setFactory(&create);
    char name[AM_GuiObject::kNameBytes];
    AM_STD::sprintv(name, "%s %d", "CompositeView", static_cast<int32_t>(getId()));
    setName(name);
    // The literals 3 and 2 are the lengths of kColours and kGraphics and have to change together
    // with those arrays.
    setupColoursAndGraphics(0, 0, nullptr, kListenerPorts, kListeners, 3, kColours, 2, kGraphics,
                            false);
}

AM_ViewControl* AM_CompositeView::create(AM_ViewMan* viewMan, const AM_Rect& rect)
{
    return new AM_CompositeView(viewMan, rect);
}

const std::array<AM_CompositeView::SliderSetup, AM_Graphic::kAdjustments>&
AM_CompositeView::sliderSetups()
{
    return kSetups;
}

bool AM_CompositeView::hasCopiedAdjustments()
{
    return g_copied.copied;
}

const std::array<float, AM_Graphic::kAdjustments>& AM_CompositeView::copiedAdjustments()
{
    return g_copied.values;
}

void AM_CompositeView::clearCopiedAdjustments()
{
    // Drops the flag together with the values, so Paste Adjustments is disabled in the next menu
    // that is opened.
    g_copied = {};
}

// ------------------------------------------------------------ stepping

void AM_CompositeView::nextGraphic()
{
    AM_ViewMan* viewMan = getViewMan();
    // Steps along the siblings of the edited graphic. At the end of the chain, or with nothing
    // edited yet, it starts from the view manager's first graphic; a frame inside another graphic
    // therefore steps through its fellow frames and then leaves for the top level. With no graphic
    // to be found, the view ends up with none.
    AM_Graphic* next = editGraphic ? dynamic_cast<AM_Graphic*>(editGraphic->getNext()) : nullptr;
    if (!next && viewMan)
        next = viewMan->getGraphics();
    setEditGraphic(next);
}

void AM_CompositeView::previousGraphic()
{
    AM_ViewMan* viewMan = getViewMan();
    AM_Graphic* previous =
        editGraphic ? dynamic_cast<AM_Graphic*>(editGraphic->getPrevious()) : nullptr;
    // The mirror of nextGraphic: before the first sibling, or with nothing edited, it goes to the
    // last top-level graphic, found by walking the whole chain.
    if (!previous && viewMan)
        previous = lastSibling(viewMan->getGraphics());
    setEditGraphic(previous);
}

void AM_CompositeView::setEditGraphic(AM_Graphic* graphic)
{
    // The pointer is set before the sliders are synced because syncAdjustmentSliders reads it.
    // Null is allowed: the sliders go to their defaults, the caption is emptied and draw paints
    // the background alone.
    editGraphic = graphic;
    syncAdjustmentSliders();
    setParentLabelText(graphic ? graphic->getName() : "");
    invalidate();
}

void AM_CompositeView::syncAdjustmentSliders()
{
    syncing = true;
    for (int32_t n = 0; n < AM_Graphic::kAdjustments; ++n)
    {
        Port* link = getListenerLink(kFirstAdjustmentPort + n);
        // Ports may be left unbound in a skin; those adjustments are passed over and the rest are
        // still synced.
        if (!link || !link->owner || !link->definition)
            continue;
        // The travel is set before the value, so that the value arrives at a slider which already
        // has the right range. A bound control that is not a slider gets the value alone.
        const SliderSetup& setup = kSetups[static_cast<size_t>(n)];
        if (auto* slider = dynamic_cast<AM_View_Slider*>(link->owner))
            slider->setTravel(setup.minimum, setup.maximum, setup.defaultValue, setup.step);
        // This is the sum including the parents' share, whereas a slider moved by the user writes
        // the graphic's own value. That difference is why the echo has to be held off by the
        // syncing flag.
        const float shown = editGraphic ? editGraphic->getAdjustment(n) : setup.defaultValue;
        link->owner->setParameterValue(static_cast<int32_t>(link->definition->index), &shown);
    }
    syncing = false;
}

// ------------------------------------------------------ listener values

void AM_CompositeView::listenerValueChanged(int32_t k, const void* value)
{
    const float v = readFloat(value);
    AM_STD::log("AM_CompositeView::listenerValueChanged %d %f", k, static_cast<double>(v));
    // Leaves before any port is looked at, so an echo neither writes an adjustment, reloads the
    // graphic nor marks the skin as edited.
    if (syncing)
        return;
    if (k == kPrevPort)
    {
        // Only a nonzero value steps, so a button that goes to 1 and back to 0 moves by one
        // graphic, not two.
        if (v != 0.0f)
        {
            AM_STD::log("PREVIOUS Graphic");
            previousGraphic();
        }
    }
    else if (k == kNextPort)
    {
        if (v != 0.0f)
        {
            AM_STD::log("NEXT Graphic");
            nextGraphic();
        }
    }
    else if (k == kBackgroundPort)
        background = v;
    else if (k == kValuePort)
        framePosition = v;
    else if (k >= kFirstAdjustmentPort && k < kListenerPorts && editGraphic)
    {
        // The graphic's own value; the parents' share stays where it is.
        editGraphic->setAdjustment(k - kFirstAdjustmentPort, v);
        adjustmentsChanged(this, editGraphic);
        // The skin differs from its file: the editor offers to save it.
        if (AM_ViewMan* viewMan = getViewMan())
            viewMan->setUnsavedEdits(true);
    }
    invalidate();
}

// ------------------------------------------------------- mouse and keys

void AM_CompositeView::mouseDoubleClick(const AM_Point&, uint32_t)
{
    nextGraphic();
}

bool AM_CompositeView::mouseDown(const AM_Point& point, uint32_t modifiers)
{
    // The test is on one bit, so other modifiers may be held as well: 2 and 10 open the menu, 0
    // and 8 step forward. Both paths return false.
    if ((modifiers & kContextGesture) != 0)
        showMenu(point);
    else
        nextGraphic();
    return false;
}

bool AM_CompositeView::requestValueEntry(int32_t key, uint32_t)
{
    // Only the two arrow keys are taken; false for any other key reports it as not handled here.
    if (key == kKeyLeft)
        previousGraphic();
    else if (key == kKeyRight)
        nextGraphic();
    else
        return false;
    return true;
}

// --------------------------------------------------------------- menus

void AM_CompositeView::showMenu(const AM_Point& point)
{
    AM_ViewMan* viewMan = getViewMan();
    if (!viewMan)
        return;
    viewMan->beginMenu(this, point, AM_MenuType_ControlMenu);
    // The command carries the item index in its high half and the control-specific kind, 5, in its
    // low half; Paste Adjustments, index 2, becomes 0x20005. handleMenuCommand takes it apart the
    // same way.
    const auto item = [&](int32_t index, const char* text, bool enabled)
    {
        viewMan->addMenuItem(0, AM_menuCommand(index, AM_EditMenuCmd_ControlSpecific), text, this,
                             enabled ? 0u : AM_Menu::Flag::kDisabled, 0);
    };
    // Without an edited graphic these items would have nothing to act on, so the menu then offers
    // the graphics list alone.
    if (editGraphic)
    {
        const bool adjusted = editGraphic->hasAdjustments();
        item(kCopyGraphic, "Copy Graphic", true);
        item(kEditCopied, "Edit Copied", true);
        item(kCopyAdjustments, "Copy Adjustments", adjusted);
        item(kPasteAdjustments, "Paste Adjustments", g_copied.copied);
        item(kResetAdjustments, "Reset Adjustments", adjusted);
        viewMan->addMenuItem(0, 0, "-", this, AM_MenuEntry::kSeparator, 0);
    }
    // Entries of this list are recognised later by kGraphicItem in the low half of their command
    // and carry the graphic itself in their data.
    viewMan->addGraphicsMenu(0, kGraphicItem);
    viewMan->showMenu(this, AM_MenuType_ControlMenu);
}

void AM_CompositeView::writeAdjustments(const float (&values)[AM_Graphic::kAdjustments],
                                        const char* stepName)
{
    // Needs an edited graphic, which both callers check first. The step is opened before the first
    // value is written and closed after the reload, so the whole change lies inside it. The
    // callbacks hold the graphic rather than reading editGraphic, so undo reaches the graphic that
    // was changed even when another is being edited by then.
    AM_ViewMan* viewMan = getViewMan();
    if (viewMan)
    {
        // One step of the skin editor's history for all six. Graphics live
        // as long as the view manager, which drops its records first; the
        // view outlives every record naming it.
        AM_Graphic& edited = *editGraphic;
        viewMan->beginUndo(new AM_ValueUndo<Adjustments>(
            stepName, viewMan, [&edited] { return ownAdjustments(edited); },
            [this, &edited](const Adjustments& values)
            { giveAdjustments(*this, edited, values); }));
    }
    for (int32_t n = 0; n < AM_Graphic::kAdjustments; ++n)
        editGraphic->setAdjustment(n, values[n]);
    adjustmentsChanged(this, editGraphic);
    if (viewMan)
    {
        viewMan->endUndo();
        viewMan->setUnsavedEdits(true);
    }
    syncAdjustmentSliders();
    invalidate();
}

bool AM_CompositeView::handleMenuCommand(const AM_Point& point, int32_t menuContext,
                                         int32_t entryIndex, const AM_MenuEntry* entry)
{
    if (!entry || menuContext != AM_MenuType_ControlMenu)
        return AM_ViewControl::handleMenuCommand(point, menuContext, entryIndex, entry);
    // The kind is tested before the index because the numbers overlap: kGraphicItem and
    // kCopyGraphic are both 4. A graphic chosen from the list has 4 in the low half, while Copy
    // Graphic is 0x40005, kind 5 with index 4.
    const int32_t kind = entry->command & 0xFFFF;
    const int32_t index = entry->command >> 16;
    if (kind == kGraphicItem)
    {
        auto* graphic = reinterpret_cast<AM_Graphic*>(static_cast<uintptr_t>(entry->data));
        if (graphic)
        {
            AM_STD::log("setting EditGraphic: %s", graphic->getName());
            setEditGraphic(graphic);
        }
        return true;
    }
    if (kind != AM_EditMenuCmd_ControlSpecific)
        return AM_ViewControl::handleMenuCommand(point, menuContext, entryIndex, entry);
    AM_ViewMan* viewMan = getViewMan();
    switch (index)
    {
        case kCopyAdjustments:
            if (!editGraphic)
                return true;
            // Copies the sum, not the own value: a frame with 1 of its own under a parent with 2
            // is copied as 3, and a paste writes that 3 as the target's own.
            for (int32_t n = 0; n < AM_Graphic::kAdjustments; ++n)
                g_copied.values[static_cast<size_t>(n)] = editGraphic->getAdjustment(n);
            g_copied.copied = true;
            return true;
        case kPasteAdjustments:
        {
            if (!editGraphic || !g_copied.copied)
                return true;
            float values[AM_Graphic::kAdjustments] = {};
            for (int32_t n = 0; n < AM_Graphic::kAdjustments; ++n)
                values[n] = g_copied.values[static_cast<size_t>(n)];
            writeAdjustments(values, "paste adjustments");
            return true;
        }
        case kResetAdjustments:
        {
            if (!editGraphic)
                return true;
            // Zeroes the own values only. A frame with 3 of its own under a parent with 2 still
            // shows 2 afterwards.
            const float zeros[AM_Graphic::kAdjustments] = {};
            writeAdjustments(zeros, "reset adjustments");
            return true;
        }
        case kCopyGraphic:
            if (viewMan && editGraphic)
                viewMan->setCopiedGraphic(editGraphic);
            return true;
        case kEditCopied:
            // Edit Copied is enabled even when no graphic has been copied; the command is then
            // taken without effect.
            if (viewMan && viewMan->getCopiedGraphic())
                setEditGraphic(viewMan->getCopiedGraphic());
            return true;
        default:
            return AM_ViewControl::handleMenuCommand(point, menuContext, entryIndex, entry);
    }
}

// ------------------------------------------------------------- drawing

AM_Rect AM_CompositeView::fitRect(const AM_Rect& r, float width, float height)
{
    float w = width;
    float h = height;
    // Fitting a 200 by 200 graphic into 100 by 50 gives 100 by 100 here and 50 by 50 in the height
    // step. The second step can only shrink the width further, so the first fit still holds. The
    // tests for a size above 0 keep the divisions valid.
    if (r.w < w && w > 0.0f)
    {
        h = h * r.w / w;
        w = r.w;
    }
    if (r.h < h && h > 0.0f)
    {
        w = w * r.h / h;
        h = r.h;
    }
    // The size is rounded before it is centred, so both size and origin are whole numbers. In the
    // 100 by 50 example at origin 0, x is floor(25 + 0.5) = 25 and y is 0.
    w = std::floor(w + 0.5f);
    h = std::floor(h + 0.5f);
    return {std::floor((r.w - w) / 2.0f + r.x + 0.5f), std::floor((r.h - h) / 2.0f + r.y + 0.5f), w,
            h};
}

void AM_CompositeView::draw(AM_Context* context)
{
    if (!context)
        return;
    // One level serves for all three colour parts, giving an opaque grey; it also covers what the
    // previous graphic left around its edges.
    context->setColour(background, background, background, 1.0f);
    context->fillRect(bounds);
    if (!editGraphic)
        return;
    const AM_Rect at = fitRect(bounds, editGraphic->getWidth(), editGraphic->getHeight());
    editGraphic->paintSimple(context, at, framePosition);
}
