// The root view: its grid, its settings for the skin editor's fields and
// the skin editor's main menu.
#include "AM_View/AM_RootView.h"

#include "AM_View/AM_Context.h"
#include "AM_View/AM_Menu.h"
#include "AM_View/AM_View_EditMenus.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"

#include <cstdio>
#include <string>

namespace
{

// Edit mode, position locked, not resizable, and bit 22.
constexpr uint32_t kRootState = 0x4B0000;
constexpr uint32_t kEditBackground = 0xE0E0E0FF;
constexpr uint32_t kEditOutline = 0x0000FF60;
constexpr uint32_t kMajorGridLine = 0xA080FF80; // every fourth line
constexpr uint32_t kMinorGridLine = 0xA080FF30;
// Counted from the view's edge: with a spacing of 20 the lines at 80, 160 and 240 get the major
// colour.
constexpr int32_t kMajorEvery = 4;
constexpr int32_t kStatusHint = 1;

// The commands of the main menu: (n << 16) + 5.
constexpr int32_t kOwnEntries = 5;
// The number is the upper half of an entry's command, and handleMenuCommand switches on it. An
// entry added here needs its own case there.
enum MenuItem : int32_t
{
    kShowGrid = 1,
    kGridSpacing = 2,
    kSaveChanges = 3,
    kSwitchMode = 5,
    kCloning = 6,
    kConstructionHistory = 7,
    kLiveScale = 8,
    kFirstClick = 9,
    kToolKey = 10,
};
constexpr int32_t command(MenuItem item)
{
    // kToolKey, 10, gives 0xA0005. handleMenuCommand recognises its own entries by the lower 16
    // bits, 5, and gets 10 back from the upper ones.
    return (static_cast<int32_t>(item) << 16) + kOwnEntries;
}
constexpr uint32_t kCheckable = 0x20000;
constexpr uint32_t kChecked = 0x60000;

// The index is the cloning mode, so the order must stay as it is. The empty string ends the list
// and is no mode. Of the 19 names the menu and the inspector field stop at index 17, "next
// Module"; index 18 is answered by getCloneModeName only.
const AM_PropertyName kCloneModeNames[AM_RootView::kCloneModes + 1] = {
    "empty instance", "Param +1",  "Param +2",    "Param +3",  "Param +4",
    "Param +5",       "Param +6",  "Param +7",    "Param +8",  "Param +9",
    "Param +10",      "Param +11", "Param +12",   "Param +13", "Param +14",
    "Param +15",      "Param +16", "next Module", "eek",       ""};
const AM_PropertyName kGridSwitchNames[] = {"off", "on", ""};

struct GridChoice
{
    int32_t pixels;
    const char* label;
};
// One entry for each spacing from kFirstSpacing to kLastSpacing, the range the inspector field is
// bound to, so the two have to change together. The entry with -1 ends the loop in
// buildContextMenu and must stay last.
const GridChoice kGridChoices[] = {
    {8, "8px"},   {9, "9px"},   {10, "10px"}, {11, "11px"}, {12, "12px"}, {13, "13px"},
    {14, "14px"}, {15, "15px"}, {16, "16px"}, {17, "17px"}, {18, "18px"}, {19, "19px"},
    {20, "20px"}, {21, "21px"}, {22, "22px"}, {23, "23px"}, {24, "24px"}, {25, "25px"},
    {26, "26px"}, {27, "27px"}, {28, "28px"}, {29, "29px"}, {30, "30px"}, {31, "31px"},
    {32, "32px"}, {-1, nullptr}};

// What a tool entry's key acts on, and so when the entry is offered.
enum class ToolNeeds
{
    kNothing,
    kUndoStep,
    kRedoStep,
    kSelection,
};

// The tool entries: a label, the key its choice types and what the key
// needs to do anything.
struct ToolKey
{
    const char* label;
    const char* key;
    ToolNeeds needs;
};
// An entry without a label becomes a separator. The menu entries keep the key as a bare pointer
// that is read again when the choice is made, so the strings must outlive the menu, as literals
// do.
const ToolKey kToolKeys[] = {{"Inspector", "i", ToolNeeds::kNothing},
                             {"ColurLab", "c", ToolNeeds::kNothing},
                             {"TreeView", "t", ToolNeeds::kNothing},
                             {"Transform", "x", ToolNeeds::kNothing},
                             {"ShapeLab", "s", ToolNeeds::kNothing},
                             {nullptr, nullptr, ToolNeeds::kNothing},
                             {"Undo", "@u", ToolNeeds::kUndoStep},
                             {"Redo", "@r", ToolNeeds::kRedoStep},
                             {"Delete Selection", "\b", ToolNeeds::kSelection},
                             {"+", "+", ToolNeeds::kSelection},
                             {"-", "-", ToolNeeds::kSelection}};

// Whether the entry's key would do anything now; an entry whose key would
// not is greyed.
bool toolKeyActs(const ToolKey& tool, const AM_ViewMan& viewMan)
{
    switch (tool.needs)
    {
        case ToolNeeds::kUndoStep:
            return viewMan.canUndo();
        case ToolNeeds::kRedoStep:
            return viewMan.canRedo();
        case ToolNeeds::kSelection:
            return viewMan.getFirstSelected() != nullptr;
        default:
            return true;
    }
}

// The keys that act on the focus control (a step of its font size or its
// value), which the press that opened this menu made the root view.
bool stepsTheFocus(const char* key)
{
    // The characters are compared, not the pointers. The null test has to come first, because a
    // std::string must not be built from null.
    return key && (std::string(key) == "+" || std::string(key) == "-");
}

// The coordinate's offset to the grid line it lies less than 8 past.
bool snapCoordinate(float c, float spacing, float& offset)
{
    // The quotient is cut toward zero, so r is the distance past the last line. With a spacing of
    // 20, 65 gives r = 5 and the offset -5, which leads back to 60; 75 gives r = 15 and does not
    // snap, and -5 gives the offset 5. With a spacing of 8 every coordinate snaps, as r stays
    // below 8.
    const float r = c - static_cast<float>(static_cast<int64_t>(c / spacing)) * spacing;
    if (!(r < AM_RootView::kSnapDistance && r > -AM_RootView::kSnapDistance))
        return false;
    offset = -r;
    return true;
}

AM_View_EditMenus* editField(AM_ViewControl* root, const char* name)
{
    // Null when there is no descendant of that name or it is of another class; the binding loop
    // then passes over the field.
    return dynamic_cast<AM_View_EditMenus*>(root->findDescendant(name));
}

} // namespace

AM_RootView::AM_RootView(AM_ViewMan* viewMan, const AM_Rect& rect) : AM_ViewControl(viewMan, rect)
{
    setName("root");
    setContainer(true);
    setupColoursAndGraphics(0, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, false);
    // Assigned as a whole and last, so it replaces whatever the calls above left in state.
    state = kRootState;
}

const char* AM_RootView::getCloneModeName(int32_t index)
{
    return index >= 0 && index < kCloneModes ? kCloneModeNames[index] : nullptr;
}

void AM_RootView::receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                                 void* pointer)
{
    // Only the grid toggle ends here. This case and the binding of the fields go on to the base
    // class at the end, which sees those messages too.
    if (message == AM_ViewMsg::kWriteProperties && !isEditable())
    {
        outputProperties(static_cast<std::string*>(pointer));
        AM_STD::log("RootControl outputs properties anyway :-p");
    }
    else if (message == AM_ViewMsg::kToggleGrid)
    {
        toggleGrid();
        return;
    }
    else if (message == AM_ViewMsg::kViewInitialized)
    {
        struct Binding
        {
            const char* field;
            const char* caption;
            int32_t* value;
            const AM_PropertyName* names;
            int32_t minimum, maximum;
        };
        AM_ViewMan* viewMan = getViewMan();
        // The table is built on each call because it takes the addresses of this object's own
        // members. The cloning mode is stored with the view manager, so without one its value is
        // null and the loop leaves that field unbound.
        const Binding bindings[] = {
            {"*i*GridMenu", "Grid px", &gridSpacing, nullptr, kFirstSpacing, kLastSpacing},
            {"*i*GridSwitch", "show Grid", &gridOn, kGridSwitchNames, 0, 1},
            {"*i*TF_x", nullptr, &transformX, nullptr, -100, 100},
            {"*i*TF_y", nullptr, &transformY, nullptr, -100, 100},
            {"*i*TF_w", nullptr, &transformW, nullptr, 25, 400},
            {"*i*TF_h", nullptr, &transformH, nullptr, 25, 400},
            {"*i*CloneArray", nullptr, &cloneArrayCount, nullptr, 2, 16},
            {"*i*CloneMode", nullptr, viewMan ? viewMan->getCloneModeStorage() : nullptr,
             kCloneModeNames, 0, kOfferedCloneModes - 1},
        };
        for (const Binding& binding : bindings)
            if (AM_View_EditMenus* field = binding.value ? editField(this, binding.field) : nullptr)
                field->bindInteger(this, binding.caption, binding.value, binding.names,
                                   binding.minimum, binding.maximum);
    }
    AM_ViewControl::receiveMessage(sender, message, argument, pointer);
}

// Serves the message only. The menu's "show Grid" flips gridOn by itself and shows no hint.
void AM_RootView::toggleGrid()
{
    gridOn = gridOn ? 0 : 1;
    if (AM_ViewMan* viewMan = getViewMan())
    {
        if (AM_ValueHint* hint = viewMan->getValueHint(kStatusHint))
        {
            hint->module = nullptr;
            hint->owner = this;
            AM_STD::sprintv(hint->longName, "%s", gridOn ? "Grid ON" : "Grid OFF");
            AM_STD::sprintv(hint->valueText, "pix: %d", gridSpacing);
            viewMan->setValueHintShown(kStatusHint, true);
        }
    }
    // Outside both conditions, so the view is drawn again even when there is no view manager or no
    // hint to fill.
    invalidate();
}

void AM_RootView::listenerValueChanged(int32_t, const void*)
{
    invalidate();
}

bool AM_RootView::mouseDown(const AM_Point&, uint32_t)
{
    sendMessage(AM_ViewKind::kControl, AM_ViewMsg::kRootPressed, 0, nullptr);
    return false;
}

bool AM_RootView::buildContextMenu(const AM_Point& point, bool open)
{
    AM_ViewMan* viewMan = beginEditMenu(point, open);
    if (!viewMan)
        return false;
    // The base class adds its entries first and is told not to open the menu, since more follow.
    // The caller's open goes to endEditMenu once the menu is complete.
    AM_ViewControl::buildContextMenu(point, false);
    auto item = [&](int32_t menu, MenuItem n, const char* text, uint32_t flags, uint64_t data)
    { viewMan->addMenuItem(menu, command(n), text, this, flags, data); };
    auto separator = [&]() { viewMan->addMenuItem(0, 0, "-", this, AM_MenuEntry::kSeparator, 0); };
    separator();
    item(0, kShowGrid, "show Grid", gridOn ? kChecked : kCheckable, 0);
    const int32_t spacingMenu = viewMan->addSubMenu(0, "Grid Spacing", this, false);
    // The spacing travels in the entry's data, from which handleMenuCommand takes it back. A
    // spacing set from elsewhere that is not in the table leaves every entry unchecked.
    for (const GridChoice* choice = kGridChoices; choice->pixels >= 0; ++choice)
        item(spacingMenu, kGridSpacing, choice->label,
             choice->pixels == gridSpacing ? kChecked : kCheckable,
             static_cast<uint64_t>(choice->pixels));
    item(0, kConstructionHistory, "Construction History",
         viewMan->getConstructionHistorySetting() ? kChecked : kCheckable, 0);
    item(0, kLiveScale, "Live Scale", viewMan->isLiveScale() ? kChecked : kCheckable, 0);
    item(0, kFirstClick, "First Click", viewMan->isFirstClickEnabled() ? kChecked : kCheckable, 0);
    separator();
    const int32_t cloningMenu = viewMan->addSubMenu(0, "Cloning", this, false);
    for (int32_t i = 0; i < kOfferedCloneModes; ++i)
        item(cloningMenu, kCloning, kCloneModeNames[i],
             static_cast<uint32_t>(i) == viewMan->getCloneMode() ? kChecked : kCheckable,
             static_cast<uint64_t>(i));
    // Both branches offer the same command, kSwitchMode, under different labels; the entry for
    // saving appears only while there are unsaved edits.
    if (viewMan->hasUnsavedEdits())
    {
        separator();
        item(0, kSaveChanges, "save changes", 0, 0);
        separator();
        item(0, kSwitchMode, "check out", 0, 0);
    }
    else
    {
        separator();
        item(0, kSwitchMode, "back to edit", 0, 0);
    }
    separator();
    for (const ToolKey& tool : kToolKeys)
    {
        if (!tool.label)
            separator();
        else
            item(0, kToolKey, tool.label,
                 toolKeyActs(tool, *viewMan) ? 0 : AM_Menu::Flag::kDisabled,
                 reinterpret_cast<uintptr_t>(tool.key));
    }
    return endEditMenu(open);
}

bool AM_RootView::handleMenuCommand(const AM_Point& point, int32_t menuContext, int32_t entryIndex,
                                    const AM_MenuEntry* entry)
{
    AM_ViewMan* viewMan = getViewMan();
    // The null test must precede the reads of entry. Entries with another lower half or another
    // target, such as those the base class added, go to the base class.
    if (!entry || entryIndex == 0 || (entry->command & 0xFFFF) != kOwnEntries ||
        entry->target != this || !viewMan)
        return AM_ViewControl::handleMenuCommand(point, menuContext, entryIndex, entry);
    // Shifted as unsigned so that a command with its top bit set does not give a negative number.
    const int32_t n = static_cast<int32_t>(static_cast<uint32_t>(entry->command) >> 16);
    switch (n)
    {
        case kShowGrid:
            gridOn = gridOn ? 0 : 1;
            invalidate();
            break;
        case kGridSpacing:
            gridSpacing = static_cast<int32_t>(entry->data);
            // With the grid off the spacing shows nowhere in the view, so nothing needs drawing.
            if (gridOn)
                invalidate();
            break;
        case kSaveChanges:
            viewMan->saveSetup();
            break;
        case kSwitchMode:
            viewMan->setEditMode(!viewMan->isEditMode());
            break;
        case kCloning:
            AM_STD::log("cloning mode %s", getCloneModeName(static_cast<int32_t>(entry->data)));
            viewMan->setCloneMode(static_cast<uint32_t>(entry->data));
            invalidate();
            break;
        case kConstructionHistory:
            viewMan->setConstructionHistory(!viewMan->getConstructionHistorySetting());
            break;
        case kLiveScale:
            viewMan->setLiveScale(!viewMan->isLiveScale());
            break;
        case kFirstClick:
            viewMan->setFirstClickEnabled(!viewMan->isFirstClickEnabled());
            break;
        case kToolKey:
        {
            const char* key = reinterpret_cast<const char*>(static_cast<uintptr_t>(entry->data));
            if (key && std::string(key) == "i")
                AM_STD::log("fake inspector i pressed");
            // "+" and "-" step the control being edited, as the keys do
            // after a press on it: the first selected one.
            if (stepsTheFocus(key))
                if (AM_ViewControl* first = viewMan->getFirstSelected())
                    viewMan->setCurrentControl(first);
            // Comes after the change of the current control, so that "+" and "-" find the selected
            // one. The const is cast away only to fit the message's pointer; the key is a string
            // literal, so a receiver must not write to it.
            viewMan->receiveMessage(this, AM_ViewMsg::kTypeKey, 0, const_cast<char*>(key));
            break;
        }
        default:
            // A number without a case, such as 4, is reported as not handled and is not offered to
            // the base class.
            return false;
    }
    return true;
}

void AM_RootView::drawDecorations(AM_Context* context)
{
    if ((state & AM_ControlState::kEditMode) == 0)
        return;
    // With x = 0 and a width of 100 the rectangle runs from 0.5 to 99.5, so an outline one unit
    // wide and centred on it stays inside the bounds. The fill comes first, or it would cover the
    // inner half of the outline.
    const AM_Rect inset{bounds.x + 0.5f, bounds.y + 0.5f, bounds.w - 1.0f, bounds.h - 1.0f};
    context->setColour(kEditBackground);
    context->fillRect(inset);
    context->setColour(kEditOutline);
    context->frameRect(inset, 1.0f);
}

void AM_RootView::drawAfterChildren(AM_Context* context)
{
    AM_ViewMan* viewMan = getViewMan();
    // setGridSpacing takes any number, so zero and negative spacings are stopped here, before the
    // divisions below.
    if (!gridOn || gridSpacing <= 0 || !viewMan || !viewMan->isEditMode())
        return;
    const float s = static_cast<float>(gridSpacing);
    const int32_t columns = static_cast<int32_t>(bounds.w / s);
    const int32_t rows = static_cast<int32_t>(bounds.h / s);
    // Starts at 1 and stops before columns to keep lines off the edges: a width of 100 and a
    // spacing of 20 give 5 columns and lines at 20, 40, 60 and 80.
    for (int32_t k = 1; k < columns; ++k)
    {
        const float x = bounds.x + static_cast<float>(k) * s + 0.5f;
        context->setColour(k % kMajorEvery == 0 ? kMajorGridLine : kMinorGridLine);
        context->drawLine({x, bounds.y + 0.5f}, {x, bounds.y + bounds.h + 0.5f}, 1.0f);
    }
    for (int32_t k = 1; k < rows; ++k)
    {
        const float y = bounds.y + static_cast<float>(k) * s + 0.5f;
        context->setColour(k % kMajorEvery == 0 ? kMajorGridLine : kMinorGridLine);
        context->drawLine({bounds.x + 0.5f, y}, {bounds.x + bounds.w + 0.5f, y}, 1.0f);
    }
}

bool AM_RootView::snapToGrid(const AM_Point& point, AM_Point& offset)
{
    if (!gridOn || gridSpacing <= 0)
        return false;
    const float s = static_cast<float>(gridSpacing);
    // Both calls are made before the results are joined; inside the || a snap of one coordinate
    // would skip the other. A coordinate that does not snap leaves its part of offset untouched,
    // so the caller sets offset beforehand. At a spacing of 20 the point (65, 75) sets offset.x to
    // -5, leaves offset.y alone and returns true.
    const bool x = snapCoordinate(point.x, s, offset.x);
    const bool y = snapCoordinate(point.y, s, offset.y);
    return y || x;
}
