// The colour view's input: the press, its menu and commands, the wheel that
// steps through the colour list, and the main editor's grid of component
// fields.
#include "AM_View/AM_Colour.h"
#include "AM_View/AM_UndoObject.h"
#include "AM_View/AM_ViewMan.h"
#include "AM_View/AM_View_EditMenus.h"
#include "AM_View/Controls/AM_View_ColourView.h"
#include "AM_View/Controls/AM_View_EditMenu.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"

namespace
{

// Flags of the "MainEditor" entry in the edit menu. Both hold the bit 0x20000, and the ticked form
// adds 0x40000 to it.
constexpr uint32_t kCheckedChoice = 0x60000;
constexpr uint32_t kChoice = 0x20000;
// The layers of the grid's fields: shown, and put away.
constexpr uint32_t kShownLayer = 1;
// Fields are put away by layer instead of being destroyed, so a row that is needed again is found
// by name and reused by bindRow.
constexpr uint32_t kHiddenLayer = 4;

// Builds the command word of this view's own menu entries. handleMenuCommand splits it again, so
// both must agree on the layout: kDuplicate (4) with kind 5 gives 0x40005.
int32_t command(int32_t index)
{
    return AM_menuCommand(index, AM_EditMenuCmd_ControlSpecific);
}

// A new gradient element: opaque black at location 1.
AM_Colour* newElement(AM_ViewMan* viewMan)
{
    auto* element = new AM_Colour(viewMan, nullptr);
    element->setLocation(1.0f);
    element->setElement(true);
    return element;
}

// The making of a colour by the view, for the history: undo takes the
// colour out of the skin (the view edits what it edited before), redo gives
// it back. The colour outlives the record: the view manager keeps a colour
// taken out until it goes.
class ColourMadeUndo : public AM_UndoObject
{
public:
    // The colour to return to on redo is read from the view at construction, so the view must
    // already edit its new colour when the record is made, and the caller must save the earlier
    // one beforehand as before. The view is held by reference and has to be alive for undo and
    // redo.
    ColourMadeUndo(AM_View_ColourView& view, const char* name, AM_Colour* made, AM_Colour* parent,
                   AM_Colour* before)
        : AM_UndoObject(name, view.getViewMan()), view(view), made(made), parent(parent),
          before(before), after(view.getEditColour())
    {
    }
    // beginMade refuses a null colour, so this is true for each step it opens.
    bool end() override { return made != nullptr; }
    // The colour leaves the skin first, so that the refresh in editAgain already works on the list
    // without it. The other views are told last, when this view no longer edits it.
    void undo() override
    {
        if (AM_ViewMan* viewMan = getOwnerViewMan())
            viewMan->retireColour(made);
        view.editAgain(before);
        // The views that took the colour from this one let it go.
        view.sendMessage(0, AM_ViewMsg::kColourChanged, 0, made);
    }
    void redo() override
    {
        // The parent is null for a colour of its own, and the gradient for an element, which is
        // how the element gets back under it.
        if (AM_ViewMan* viewMan = getOwnerViewMan())
            viewMan->restoreColour(made, parent);
        view.editAgain(after);
    }

private:
    AM_View_ColourView& view;
    AM_Colour* made;
    AM_Colour* parent;
    AM_Colour* before;
    AM_Colour* after;
};

// Rows count from 0 in the code but from 1 in the control names, while k is 1-based in both: row
// 0, k 1 is "*i*ColSlider_1_1". Gives null when there is no such control or when it is of another
// type.
AM_View_EditMenus* findField(AM_ViewControl* root, int32_t row, int32_t k)
{
    char name[AM_GuiObject::kNameBytes];
    AM_STD::sprintv(name, "*i*ColSlider_%d_%d", row + 1, k);
    return dynamic_cast<AM_View_EditMenus*>(root->findDescendant(name));
}

} // namespace

// ------------------------------------------------------------------ press

bool AM_View_ColourView::mouseDown(const AM_Point& point, uint32_t modifiers)
{
    // A plain press on a view that does not follow a red control, or on the main editor, switches
    // between RGB and HSV. The mode must change before validateColourChange, because bindRow picks
    // the components by it. With a colour edited the press ends there; with none it goes on to the
    // menu.
    if (modifiers == 0 && (!listensToRed() || mainEditor))
    {
        hsv = hsv ? 0 : 1;
        updateHsv();
        validateColourChange();
        if (editColour)
        {
            sendSelect(editColour);
            return false;
        }
    }
    openMenu(point);
    return false;
}

void AM_View_ColourView::openMenu(const AM_Point& point)
{
    AM_ViewMan* viewMan = getViewMan();
    if (!viewMan)
        return;
    viewMan->beginMenu(this, point, AM_MenuType_ControlMenu);
    // The data word of 0 reaches selectColour as a null colour, which makes it create one. The
    // colours listed further down use the same kind with their pointer as data.
    viewMan->addMenuItem(0, kColourItem, "create new Colour", this, 0, 0);
    viewMan->addMenuItem(0, command(kNewGradient), "create new Gradient", this, 0, 0);
    viewMan->addMenuItem(0, 0, "-", this, AM_MenuEntry::kSeparator, 0);
    if (editColour)
    {
        // Both texts are written to this one local buffer, which the second overwrites and which
        // is gone on return. The entries therefore carry kOwnedText, which the literal texts do
        // not need.
        char text[AM_MenuEntry::kTextBytes];
        AM_STD::sprintv(text, "Duplicate %s", editColour->getName());
        viewMan->addMenuItem(0, command(kDuplicate), text, this, AM_MenuEntry::kOwnedText, 0);
        AM_STD::sprintv(text, "Rename %s", editColour->getName());
        viewMan->addMenuItem(0, command(kRename), text, this, AM_MenuEntry::kOwnedText, 0);
        if (editColour->isGradient())
            viewMan->addMenuItem(0, command(kAddElement), "add Gradient Element", this, 0, 0);
        viewMan->addMenuItem(0, 0, "-", this, AM_MenuEntry::kSeparator, 0);
    }
    // The colours add themselves: each answer arrives in receiveColourAnswer, which appends an
    // entry to the menu begun above. The request must stay between beginMenu and showMenu.
    sendMessage(AM_ViewKind::kColour, AM_Msg::kAnswerBack, AM_ColourViewMsg::kColourAnswer,
                nullptr);
    viewMan->showMenu(this, AM_MenuType_ControlMenu);
}

// Appends one colour to the menu that openMenu is building. Gradient elements and colours not
// saved with the skin are left out. The pointer travels in the entry's data word and is cast back
// in handleMenuCommand.
void AM_View_ColourView::receiveColourAnswer(AM_Colour* colour)
{
    AM_ViewMan* viewMan = getViewMan();
    if (!colour || !viewMan)
        return;
    AM_STD::log("Colour: %s", colour->getName());
    if (!colour->isSavedToScript() || colour->isElement())
        return;
    AM_STD::log("Mutable!");
    viewMan->addMenuItem(0, kColourItem, colour->getName(), this, 0,
                         reinterpret_cast<uintptr_t>(colour));
}

// The base adds its entries with open set to false, so that this view can append its own before
// endEditMenu finishes the menu.
bool AM_View_ColourView::buildContextMenu(const AM_Point& point, bool open)
{
    AM_ViewMan* viewMan = beginEditMenu(point, open);
    if (!viewMan)
        return false;
    AM_ViewControl::buildContextMenu(point, false);
    viewMan->addMenuItem(0, 0, "-", this, AM_MenuEntry::kSeparator, 0);
    viewMan->addMenuItem(0, command(kMainEditorItem), "MainEditor", this,
                         mainEditor ? kCheckedChoice : kChoice, 0);
    return endEditMenu(open);
}

// --------------------------------------------------------------- commands

bool AM_View_ColourView::handleMenuCommand(const AM_Point& point, int32_t menuContext,
                                           int32_t entryIndex, const AM_MenuEntry* entry)
{
    if (!entry || entryIndex == 0)
        return true;
    // Reverses command(): 0x40005 gives kind 5 and index 4, kDuplicate. A colour entry holds the
    // bare 18, so its index is 0.
    const int32_t kind = entry->command & 0xFFFF;
    const int32_t index = entry->command >> 16;
    // The context has to be tested before the index, because kMainEditorItem and kRename are both
    // 1 with the same kind and differ only in the menu they come from.
    if (menuContext == AM_MenuType_EditMenu)
    {
        if (kind == AM_EditMenuCmd_ControlSpecific && index == kMainEditorItem)
        {
            AM_View_EditMenu::changeSavedField(*this, "MainEditor", mainEditor,
                                               [this] { mainEditor = mainEditor ? 0 : 1; });
            AM_ViewControl::handleMenuCommand(point, menuContext, entryIndex, entry);
            return true;
        }
        return AM_ViewControl::handleMenuCommand(point, menuContext, entryIndex, entry);
    }
    if (menuContext != AM_MenuType_ControlMenu)
        return AM_ViewControl::handleMenuCommand(point, menuContext, entryIndex, entry);
    if (kind == kColourItem)
    {
        selectColour(reinterpret_cast<AM_Colour*>(static_cast<uintptr_t>(entry->data)));
        return true;
    }
    // Kind 7 was a variant of the commands that first sent every graphic an
    // answer request of message 0; that number is the host's farewell, so
    // the request is not sent and the command runs as kind 5.
    if (kind == AM_EditMenuCmd_ControlSpecific || kind == 7)
        handleCommand(index);
    AM_ViewControl::handleMenuCommand(point, menuContext, entryIndex, entry);
    return true;
}

// Makes the given colour the edited one. Null asks for a new colour, which is added to the skin
// and recorded in the history; without a view manager that request changes nothing. The history
// step is opened only after editColour is set, since the record reads the colour for redo from the
// view.
void AM_View_ColourView::selectColour(AM_Colour* colour)
{
    AM_ViewMan* viewMan = getViewMan();
    AM_Colour* made = nullptr;
    AM_Colour* before = editColour;
    if (!colour)
    {
        if (!viewMan)
            return;
        colour = made = new AM_Colour(viewMan, nullptr);
        viewMan->addColour(colour);
        markSkinChanged();
    }
    editColour = colour;
    showName();
    updateHsv();
    validateColourChange();
    invalidate();
    if (!listensToRed() && !mainEditor)
        sendSelect(editColour);
    // The making and the asker's slot taking the colour are one step.
    if (made)
        beginMade("new colour", made, nullptr, before);
    answerRequester(editColour);
    if (made)
        endMade();
}

void AM_View_ColourView::beginMade(const char* stepName, AM_Colour* made, AM_Colour* parent,
                                   AM_Colour* before)
{
    AM_ViewMan* viewMan = getViewMan();
    if (!viewMan || !made)
        return;
    madeRecord = new ColourMadeUndo(*this, stepName, made, parent, before);
    viewMan->beginUndo(madeRecord);
}

void AM_View_ColourView::endMade()
{
    // The asker's own step may have closed it with its own.
    AM_ViewMan* viewMan = getViewMan();
    // Closing is allowed only while the pending step is still the one opened by beginMade;
    // otherwise endUndo would close somebody else's. madeRecord may no longer point to a live
    // record here, so it is only compared, and it is cleared in either case.
    if (viewMan && madeRecord && viewMan->getPendingUndo() == madeRecord)
        viewMan->endUndo();
    madeRecord = nullptr;
}

void AM_View_ColourView::recordMade(const char* stepName, AM_Colour* made, AM_Colour* parent,
                                    AM_Colour* before)
{
    beginMade(stepName, made, parent, before);
    endMade();
}

// Null is a valid choice here and leaves no colour edited, whereas selectColour takes null as a
// request to make one.
void AM_View_ColourView::editAgain(AM_Colour* colour)
{
    editColour = colour;
    showName();
    updateHsv();
    validateColourChange();
    invalidate();
    // The main editor follows, as it followed this view's choice.
    if (!listensToRed() && !mainEditor)
        sendSelect(editColour);
}

bool AM_View_ColourView::handleCommand(int32_t index)
{
    switch (index)
    {
        case kRename:
            startColourRename();
            return true;
        case kNewGradient:
            createGradient();
            return true;
        case kAddElement:
            addElement();
            return true;
        case kDuplicate:
            duplicate();
            return true;
        default:
            return false;
    }
}

void AM_View_ColourView::createGradient()
{
    AM_ViewMan* viewMan = getViewMan();
    if (!viewMan)
        return;
    // Kept before editColour changes, as undo returns to it.
    AM_Colour* before = editColour;
    auto* gradient = new AM_Colour(viewMan, "GRADIENT");
    gradient->setRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    viewMan->addColour(gradient);
    editColour = gradient;
    showName();
    // The gradient starts white with a single element, the opaque black one at location 1.
    gradient->addElement(newElement(viewMan));
    markSkinChanged();
    updateHsv();
    validateColourChange();
    invalidate();
    if (!listensToRed() && !mainEditor)
        sendSelect(editColour);
    recordMade("new gradient", gradient, nullptr, before);
}

void AM_View_ColourView::addElement()
{
    AM_ViewMan* viewMan = getViewMan();
    if (!viewMan || !editColour)
        return;
    AM_Colour* element = newElement(viewMan);
    AM_STD::log("adding colour %s to %s", element->getName(), editColour->getName());
    editColour->addElement(element);
    markSkinChanged();
    updateHsv();
    validateColourChange();
    invalidate();
    // The gradient is both the parent and the colour edited before and after, so undo and redo
    // move only the element and the view stays on the gradient.
    recordMade("add gradient element", element, editColour, editColour);
}

void AM_View_ColourView::duplicate()
{
    AM_ViewMan* viewMan = getViewMan();
    if (!viewMan || !editColour)
        return;
    AM_STD::log("DUPLICATED COLOUR");
    AM_Colour* before = editColour;
    auto* copy = new AM_Colour(*editColour, viewMan);
    // The copy gets its free names before it is logged, shown and added to the skin's colours.
    copy->takeFreeNames(viewMan);
    editColour = copy;
    AM_STD::log("-> %s", copy->getName());
    showName();
    viewMan->addColour(copy);
    markSkinChanged();
    updateHsv();
    validateColourChange();
    invalidate();
    // The step stays open around the answer, so that an asker taking the copy is undone together
    // with the duplication.
    beginMade("duplicate colour", copy, nullptr, before);
    answerRequester(copy);
    endMade();
}

// ------------------------------------------------------------------ wheel

AM_Colour* AM_View_ColourView::stepColour(AM_Colour* from, int32_t delta) const
{
    AM_ViewMan* viewMan = getViewMan();
    AM_Colour* first = viewMan ? viewMan->findColour(nullptr) : nullptr;
    if (!from)
        return first;
    // Without a neighbouring colour in the chosen direction the step goes to the first colour.
    // Forward this wraps round from the last one; backward from the first it stays there and does
    // not jump to the last.
    AM_Tree* node = delta > 0 ? from->getNext() : from->getPrevious();
    auto* next = dynamic_cast<AM_Colour*>(node);
    return next ? next : first;
}

void AM_View_ColourView::mouseWheel(int32_t delta, uint32_t)
{
    AM_Colour* chosen = editColour;
    if (delta != 0)
    {
        chosen = stepColour(editColour, delta);
        // The main editor offers only the colours the skin saves.
        for (int32_t steps = 0;
             mainEditor && chosen && !chosen->isSavedToScript() && steps < kMaxWheelSteps; ++steps)
            chosen = stepColour(chosen, delta);
    }
    if (chosen != editColour)
    {
        updateHsv();
        validateColourChange();
        editColour = chosen;
        // A step back reaches a colour before the ones worked out above; the
        // hue, saturation and value fields must not edit stale numbers.
        updateHsv();
    }
    showName();
    validateColourChange();
    invalidate();
    if (editColour && !listensToRed())
        sendSelect(editColour);
}

// ------------------------------------------------------------ slider grid

void AM_View_ColourView::layoutSliders()
{
    AM_ViewMan* viewMan = getViewMan();
    AM_ViewControl* root = viewMan ? viewMan->getRootPane() : nullptr;
    AM_ViewControl* parent = getParentControl();
    if (!root || !parent || !editColour)
        return;
    // A plain colour has no elements: its one row edits the colour itself.
    const int32_t elements = editColour->numChildren();
    // A gradient with 20 elements gets 16 rows; the elements after the sixteenth have no fields.
    const int32_t rows = elements > 0 ? std::min(elements, kSliderRows) : 1;
    const float w = bounds.w;
    // Invalidated before and after the resize, so that both the old and the new area are
    // repainted.
    parent->invalidate();
    // A row is as high as the view is wide. With a width of 100 and three elements the parent
    // becomes 256 by 348 and this view 100 by 300.
    parent->resizeTo(w + kParentExtraWidth, static_cast<float>(rows) * w + kParentExtraHeight);
    parent->invalidate();
    resizeTo(bounds.w, static_cast<float>(rows) * w);
    AM_ViewControl* templ = findField(root, 0, 1);
    if (!templ)
        AM_STD::log("%s: no slider template *i*ColSlider_1_1, no sliders bound", getName());
    for (int32_t i = 0; i < rows; ++i)
    {
        // getElement counts from 1, the rows from 0.
        AM_Colour* element = elements > 0 ? editColour->getElement(i + 1) : editColour;
        if (!element)
        {
            AM_STD::log("no colour for gradient...");
            break;
        }
        if (templ)
            bindRow(root, templ, i, element);
    }
    // Rows left from a gradient with more elements are released and hidden, so that they no longer
    // edit its colours.
    for (int32_t i = rows; i < kSliderRows; ++i)
        unbindRow(root, i);
    if (parent->isVisible(false))
        parent->showForLayer(true, kShownLayer, false);
}

void AM_View_ColourView::bindRow(AM_ViewControl* root, AM_ViewControl* templ, int32_t row,
                                 AM_Colour* element)
{
    for (int32_t k = 1; k <= kSlidersPerRow; ++k)
    {
        // A field that already exists is bound again where it stands; only a missing one is cloned
        // from the template, named and moved. The template is itself the field of row 0, k 1, so
        // it is never cloned for its own place.
        AM_View_EditMenus* field = findField(root, row, k);
        if (!field)
        {
            auto* copy = dynamic_cast<AM_View_EditMenus*>(templ->clone(false, nullptr, 0, 0));
            if (!copy)
                continue;
            char name[AM_GuiObject::kNameBytes];
            AM_STD::sprintv(name, "*i*ColSlider_%d_%d", row + 1, k);
            copy->setName(name);
            // The offset is relative to the template. For row 2, k 3 and a width of 100 it is 2 *
            // 100 + 18 * 2 = 236 down.
            copy->moveBy(0, static_cast<float>(row) * bounds.w + kSliderSpacing * (k - 1), false,
                         false);
            field = copy;
        }
        // Components count from 0, so k 1 to 5 give 0 to 4. In HSV mode the first three become
        // kHue to kHue + 2, while the fourth and fifth fields keep 3 and 4.
        uint32_t component = static_cast<uint32_t>(k - 1);
        if (k <= 3 && hsv)
            component = AM_View_EditMenus::kHue + static_cast<uint32_t>(k - 1);
        field->bindColourComponent(this, element, component);
        field->setLayerMask(kShownLayer);
    }
}

void AM_View_ColourView::unbindRow(AM_ViewControl* root, int32_t row)
{
    for (int32_t k = 1; k <= kSlidersPerRow; ++k)
    {
        AM_View_EditMenus* field = findField(root, row, k);
        // The first gap ends the row, which relies on its fields being present from k 1 upwards
        // without holes.
        if (!field)
            return;
        field->bindColourComponent(nullptr, nullptr, static_cast<uint32_t>(k - 1));
        // Row 0 holds the template and stays on the shown layer even when it is unbound.
        field->setLayerMask(row == 0 ? kShownLayer : kHiddenLayer);
    }
}
