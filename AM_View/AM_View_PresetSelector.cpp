// The preset list: construction, attaching the module's list, the messages
// of the library and the view manager, the edit menu and the script lines.
#include "AM_View/AM_View_PresetSelector.h"

#include "AM_View/AM_Menu.h"
#include "AM_View/AM_ScriptText.h"
#include "AM_View/AM_UndoObject.h"
#include "AM_View/AM_ViewRecords.h"
#include "AM_View/AM_View_Interface.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_STD_Text.h"
#include "AudioModulesFrame/framework/AM_ObjectMessages.h"
#include "AudioModulesFrame/framework/ParamInfo.h"
#include "presets/library/ModulePresetList.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{

// A name's position is its colour slot number, so kText and the other slot constants must match
// this order. The constructor checks the count at compile time, not the order.
const AM_SlotName kSelectorColours[] = {
    "PresetSelectorBackground",
    "Text",
    "HiliteBack",
    "HiliteText",
    "ScrollBorder",
    "ScrollBar",
    "FavText",
    "FavHiliteText",
    "FavBack",
    "FavHiliteBack",
    "JunkText",
    "JunkHiliteText",
    "JunkBack",
    "JunkHiliteBack",
};
const AM_SlotName kSelectorGraphics[] = {"PresetSelectorBackground",
                                         "JunkIcon",
                                         "FavIcon1",
                                         "FavIcon2",
                                         "FavIcon3",
                                         "FavIcon4",
                                         "FavIcon5",
                                         "FavIcon6",
                                         "FavIcon7",
                                         "FavIcon8"};
const uint32_t kAnyType[] = {AM_ParamType::kInteger};
const AM_ViewPortDefinition kSelectorPorts[] = {{0, "MPreset", 1, kAnyType}};
// The index is the stored scrollType, 0 to 2: setProperty assigns the position of the matching
// name, so the order has to follow the kScroll constants.
const AM_PropertyName kScrollTypeNames[] = {"vertical", "horizontal", "auto", ""};
// The menu stops at 4 columns, but setColumns has no upper bound, so a property line can ask for
// more.
constexpr int32_t kMaxMenuColumns = 4;

// The descriptors of the resize mixin alone: the list writes its own
// property lines in the form skins keep.
class ResizeProperties : public iView_PropertyInterface
{
public:
    explicit ResizeProperties(AM_Layout::ResizeSetable& resize) : resize(resize) {}
    int32_t getPropertyDescriptors(AM_View_Property* descriptors) override
    {
        return resize.addProperties(descriptors);
    }

private:
    AM_Layout::ResizeSetable& resize;
};

} // namespace

AM_View_PresetSelector::AM_View_PresetSelector(AM_ViewMan* viewMan, const AM_Rect& rect)
    : AM_ViewControl(viewMan, rect)
{
    char name[AM_GuiObject::kNameBytes];
    AM_STD::sprintv(name, "%s %d", kTypeName, static_cast<int32_t>(getId()));
    setName(name);
    labelText = name;
    setFactory(&create);
    static_assert(sizeof kSelectorColours / sizeof kSelectorColours[0] == kColourCount);
    setupColoursAndGraphics(0, 1, kSelectorPorts, 0, nullptr, kColourCount, kSelectorColours,
                            kGraphicCount, kSelectorGraphics, false);
    // Text falls back to plain black when the skin has no "defaultText".
    if (!getColour(kText) && viewMan)
        setColour(viewMan->findColour("black"), kText);
}

AM_View_PresetSelector::~AM_View_PresetSelector() = default;

AM_ViewControl* AM_View_PresetSelector::create(AM_ViewMan* viewMan, const AM_Rect& rect)
{
    return new AM_View_PresetSelector(viewMan, rect);
}

char* AM_View_PresetSelector::renameBuffer()
{
    // One static buffer shared by the preset lists, so its text belongs to whichever rename filled
    // it last.
    static char buffer[kRenameBytes] = {};
    return buffer;
}

// ------------------------------------------------------------------ the list

void AM_View_PresetSelector::attachList()
{
    // Does nothing until there is both a provider and a module name, which is why the visibility
    // and initialization messages try again while presetList is null.
    AM_ViewMan* viewMan = getViewMan();
    AM_View_Interface* provider = viewMan ? viewMan->getViewInterface() : nullptr;
    if (provider && !moduleName.empty())
        presetList = provider->findModulePresetList(moduleName.c_str());
}

void AM_View_PresetSelector::connectParameterPort(int32_t i, ParamInfo* parameter)
{
    AM_ViewMan* viewMan = getViewMan();
    AM_View_Interface* provider = viewMan ? viewMan->getViewInterface() : nullptr;
    if (i == 0 && parameter && provider)
    {
        // The length is bounded by the array, since the parameter's name may fill it without a
        // terminator.
        moduleName.assign(parameter->longName,
                          strnlen(parameter->longName, sizeof parameter->longName));
        // The list has to exist before attachList looks it up. A negative maxValue is raised to 0
        // first, because converting a float such as -1 to an unsigned integer is undefined.
        if (!provider->findModulePresetList(moduleName.c_str()))
            provider->createPresetList(moduleName.c_str(), ModulePresetList::kModeModule,
                                       static_cast<uint64_t>(std::max(parameter->maxValue, 0.0f)));
        attachList();
    }
    AM_ViewControl::connectParameterPort(i, parameter);
}

void AM_View_PresetSelector::linkSaver(AM_PresetNameReceiver* saver, const std::string& module)
{
    linkedSaver = saver;
    moduleName = module;
    attachList();
}

bool AM_View_PresetSelector::databaseUsable() const
{
    // A list without a database counts as usable; the database is asked just where one exists.
    return presetList && (!presetList->getDatabase() || presetList->hasUsableDatabase());
}

bool AM_View_PresetSelector::databaseReady() const
{
    return presetList && (!presetList->getDatabase() || presetList->hasReadyDatabase());
}

int32_t AM_View_PresetSelector::itemCount() const
{
    return presetList ? static_cast<int32_t>(presetList->getItems().size()) : 0;
}

void AM_View_PresetSelector::sendMarksChanged()
{
    // The list goes along as the pointer, by which receiveMessage tells its own list's marks from
    // those of another.
    if (presetList)
        presetList->getViewMan().sendMessage(AM_LibraryMessage::kMarksChanged, 0, presetList);
    invalidate();
}

void AM_View_PresetSelector::passNameToSaver(const std::string& name)
{
    if (!linkedSaver || !presetList)
        return;
    // One is taken off the limit: 32 allows 31. A maxNameLength of 0 or 1 comes out as 0, and the
    // name then passes uncut.
    const uint64_t limit = presetList->maxNameLength > 0 ? presetList->maxNameLength - 1 : 0;
    linkedSaver->setPresetName(limit > 0 ? AM_STD::fitName(name, limit) : name);
}

void AM_View_PresetSelector::setContextItem(const PresetListItem* item)
{
    // Kept as a path instead of the item pointer, which a relisting could leave dangling; null
    // clears it.
    contextPath = item ? item->getFullPath() : boost::filesystem::path();
    invalidate();
}

// ---------------------------------------------------------------- layout

void AM_View_PresetSelector::updateLayoutDirection()
{
    // The direction follows from scrollType and columns, so it must be worked out again after
    // either changes. Auto stays vertical with 1 column and turns horizontal from 2 on.
    if (scrollType == kScrollHorizontal)
        horizontalLayout = 1;
    else if (scrollType == kScrollAuto)
        horizontalLayout = columns != 1 ? 1 : 0;
    else
        horizontalLayout = 0;
}

void AM_View_PresetSelector::setColumns(int32_t count)
{
    columns = std::max(count, 1);
    updateLayoutDirection();
    invalidate();
}

void AM_View_PresetSelector::propertyChanged(const char* name)
{
    // Not as redundant as it looks: a descriptor lets the field be written directly, and this call
    // brings it back to at least 1 and updates the direction.
    if (name && std::strcmp(name, "Columns") == 0)
        setColumns(columns);
    AM_ViewControl::propertyChanged(name);
}

void AM_View_PresetSelector::computeRowsPerColumn()
{
    // With a height below one row the previous value is kept.
    const auto fit = static_cast<int32_t>(std::floor(bounds.h / kRowHeight));
    if (fit == 0)
        return;
    // With room for 10 rows and 2 columns, horizontal scrolling drops to 9 rows from 21 items on,
    // since 20 still fit; auto gives up the row regardless. A height of one row can thus give 0,
    // which callers check before dividing.
    rowsPerColumn = fit;
    // The last row makes room for the horizontal scroll bar.
    if (scrollType == kScrollAuto ||
        (scrollType == kScrollHorizontal && itemCount() > columns * fit))
        rowsPerColumn = fit - 1;
}

// The current preset's item (or the file's) shown: horizontally its column
// comes into view, vertically its row.
static void scrollToIndex(int32_t index, int32_t n, int32_t columns, int32_t rowsPerColumn,
                          bool horizontal, int32_t shownRows, int32_t& firstShown)
{
    if (horizontal)
    {
        // firstShown counts columns here. With 9 rows, 2 columns and firstShown 0, items 0 to 17
        // are in view; index 20 makes firstShown 2, the item's own column.
        if (index < firstShown * rowsPerColumn ||
            index > (columns + firstShown) * rowsPerColumn - 1)
            firstShown = index / rowsPerColumn;
        return;
    }
    // Items run down one column and then the next, so the row is the index modulo the column
    // length: 25 items in 2 columns give 13 rows, and index 15 lies in row 2. shownRows makes the
    // columns of a short list as tall as the view.
    const int32_t shown = std::max((n + columns - 1) / columns, shownRows);
    const int32_t row = shown > 0 ? index % shown : 0;
    // Scrolls no further than needed: row 12 with 9 rows in view moves firstShown from 0 to 4,
    // which makes it the last row shown.
    if (row >= firstShown + rowsPerColumn)
        firstShown = row - rowsPerColumn + 1;
    if (row < firstShown)
        firstShown = row;
}

void AM_View_PresetSelector::makeCurrentPresetVisible()
{
    if (!presetList)
        return;
    const auto [item, index] = presetList->findCurrentItem();
    if (!item)
    {
        AM_STD::log("makeCurrentPresetVisible failed. name: %s%s (%s:%d)",
                    presetList->currentName.c_str(), presetList->currentExtension.c_str(),
                    "AM_View/AM_View_PresetSelector", static_cast<int32_t>(__LINE__));
        invalidate();
        return;
    }
    if (rowsPerColumn != 0)
    {
        const int32_t shownRows = static_cast<int32_t>(std::floor(bounds.h / kRowHeight)) -
                                  (scrollType == kScrollAuto ? 1 : 0);
        scrollToIndex(index, itemCount(), columns, rowsPerColumn, horizontalLayout == 1, shownRows,
                      firstShown);
    }
    invalidate();
}

// Scrolls as makeCurrentPresetVisible does, but to a given file; one that is not in the list
// leaves the position as it is, without a log line.
void AM_View_PresetSelector::makeItemVisible(const boost::filesystem::path& file)
{
    if (!presetList)
        return;
    const auto [item, index] = presetList->findItemIndexByPath(file);
    if (item && rowsPerColumn != 0)
    {
        const int32_t shownRows = static_cast<int32_t>(std::floor(bounds.h / kRowHeight)) -
                                  (scrollType == kScrollAuto ? 1 : 0);
        scrollToIndex(index, itemCount(), columns, rowsPerColumn, horizontalLayout == 1, shownRows,
                      firstShown);
    }
    invalidate();
}

void AM_View_PresetSelector::clampAfterRelist()
{
    if (rowsPerColumn == 0)
        return;
    const int32_t n = itemCount();
    // firstShown counts rows in this branch and columns in the other. There, 20 items, 9 rows, 2
    // columns and firstShown 3 give 20 / 9 - 2 + 1 = 1, so the last two columns show.
    if (horizontalLayout == 0)
    {
        const int32_t shown = static_cast<int32_t>(std::floor(bounds.h / kRowHeight)) -
                              (scrollType == kScrollAuto ? 1 : 0);
        // Rounded up: 25 items in 2 columns take 13 rows. With 10 rows in view and firstShown 8,
        // 13 is below 17, so firstShown becomes 3 and the last page is full.
        const int32_t rows = (n + columns - 1) / columns;
        if (rows < shown)
            firstShown = 0;
        else if (rows < firstShown + rowsPerColumn - 1)
            firstShown = rows - shown;
    }
    else if (n <= (firstShown + columns) * rowsPerColumn)
        firstShown = std::max(n / rowsPerColumn - columns + 1, 0);
}

// -------------------------------------------------------------- messages

void AM_View_PresetSelector::receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                                            void* pointer)
{
    switch (message)
    {
        case AM_ViewMsg::kLayerChanged:
        {
            auto* node = dynamic_cast<AM_Tree*>(sender);
            bool ancestor = false;
            for (AM_Tree* up = getParent(); up && node; up = up->getParent())
                ancestor = ancestor || up == node;
            // Layer changes outside this control's ancestors end here and do not reach the base
            // class.
            if (!ancestor)
                return;
            // The last argument is remembered, so a repeated state just goes on to the base; a
            // changed one gives attachList another try if there is no list yet.
            if (static_cast<int32_t>(argument) != lastAncestorVisibility)
            {
                if (!presetList)
                    attachList();
                lastAncestorVisibility = static_cast<int32_t>(argument);
            }
            break;
        }
        case AM_ViewMsg::kTextInputDone:
            if (reinterpret_cast<uintptr_t>(pointer) == kRenameTag)
            {
                finishRename(argument != 0);
                return;
            }
            break;
        case AM_LibraryMessage::kCurrentPresetChanged:
        case AM_LibraryMessage::kPresetsChanged:
            // The pointer is a module name as text, compared by content; news about another
            // module's list goes on to the base.
            if (presetList && pointer && moduleName == static_cast<const char*>(pointer))
            {
                // A non-zero argument brings the current preset into view; zero keeps the position
                // and pulls it back inside the new list if needed.
                if (argument != 0)
                    makeCurrentPresetVisible();
                else
                {
                    clampAfterRelist();
                    invalidate();
                }
                return;
            }
            break;
        case AM_LibraryMessage::kCurrentFolderChanged:
        case AM_LibraryMessage::kDatabaseRefreshing:
            invalidate();
            break;
        case AM_ViewMsg::kViewInitialized:
            if (!presetList)
                attachList();
            invalidate();
            break;
        case AM_LibraryMessage::kMarksChanged:
            // Exactly one mark scrolls to the current preset; with none or several the position
            // stays.
            if (presetList && pointer == presetList && presetList->markedPaths.size() == 1)
                makeCurrentPresetVisible();
            break;
        default:
            break;
    }
    AM_ViewControl::receiveMessage(sender, message, argument, pointer);
}

// ------------------------------------------------------------- edit menu

bool AM_View_PresetSelector::buildContextMenu(const AM_Point& point, bool open)
{
    AM_ViewMan* viewMan = beginEditMenu(point, open);
    if (!viewMan)
        return false;
    viewMan->addMenuItem(0, 0, "-", this, AM_MenuEntry::kSeparator, 0);
    const char* const names[kMaxMenuColumns] = {"1 Column", "2 Cols", "3 Cols", "4 Cols"};
    // An entry's code is the column count itself, which handleMenuCommand reads back from the
    // upper 16 bits. With more than 4 columns no entry is ticked.
    for (int32_t k = 1; k <= kMaxMenuColumns; ++k)
        viewMan->addMenuItem(
            0, AM_menuCommand(k, AM_EditMenuCmd_ControlSpecific), names[k - 1], this,
            AM_Menu::Flag::kCheckable | (k == columns ? AM_Menu::Flag::kChecked : 0u), 0);
    // The base is called with open set to false, so the caller's wish to open the menu is left to
    // endEditMenu.
    AM_ViewControl::buildContextMenu(point, false);
    return endEditMenu(open);
}

bool AM_View_PresetSelector::handleMenuCommand(const AM_Point& point, int32_t menuContext,
                                               int32_t entryIndex, const AM_MenuEntry* entry)
{
    // Comes before the other checks, so dismissing the menu clears the context item as well.
    if (!contextPath.empty())
        setContextItem(nullptr);
    if (entryIndex == 0 || !entry)
        return true;
    if (menuContext == AM_MenuType_EditMenu &&
        (entry->command & 0xFFFF) == AM_EditMenuCmd_ControlSpecific)
    {
        const int32_t k = entry->command >> 16;
        if (k >= 1 && k <= kMaxMenuColumns)
        {
            // One step of the skin editor's history, the skin marked edited.
            AM_ViewMan* viewMan = getViewMan();
            // The undo object is created before setColumns, while the old count still stands, and
            // endUndo closes the step afterwards. Without a view manager the columns change with
            // no undo step.
            if (viewMan)
                viewMan->beginUndo(new AM_ViewControl_SkinUndo(this, "Columns"));
            setColumns(k);
            if (viewMan)
                viewMan->endUndo();
        }
    }
    return AM_ViewControl::handleMenuCommand(point, menuContext, entryIndex, entry);
}

// ---------------------------------------------------------- script lines

void AM_View_PresetSelector::outputControl(std::string* out)
{
    AM_ViewControl::outputControl(out);
    if (!out)
        return;
    // Held in a local string, because n points into it for the lines below.
    const std::string name = AM_STD::quotableText(getName());
    const char* n = name.c_str();
    char value[64];
    AM_ScriptText::append(*out, "\nPROPERTY control='%s' name='labeltext' id='%d' value='%s'", n, 0,
                          AM_STD::quotableText(labelText.c_str()).c_str());
    AM_STD::sprintv(value, "%d", labelTextAlignment);
    AM_ScriptText::append(
        *out, "\nPROPERTY control='%s' name='mLabelTextAlignment' id='%d' value='%s'", n, 0, value);
    AM_STD::sprintv(value, "%d", labelTextVAlignment);
    AM_ScriptText::append(*out,
                          "\nPROPERTY control='%s' name='mLabelTextVAlignment' id='%d' value='%s'",
                          n, 0, value);
    // Two decimals are kept: 11.256 is written as 11.26.
    std::snprintf(value, sizeof value, "%.2f", static_cast<double>(labelTextSize));
    AM_ScriptText::append(*out, "\nPROPERTY control='%s' name='mLabelTextSize' id='%d' value='%s'",
                          n, 0, value);
    std::snprintf(value, sizeof value, "%.2f", static_cast<double>(labelTextVOffset));
    AM_ScriptText::append(
        *out, "\nPROPERTY control='%s' name='mLabelTextVOffset' id='%d' value='%s'", n, 0, value);
    AM_ScriptText::append(*out, "\nPROPERTY control='%s' name='Columns' id='1' value='%d'", n,
                          columns);
    // A value other than horizontal or auto is written as vertical, so the text is one that
    // setProperty knows.
    const char* type = scrollType == kScrollHorizontal ? "horizontal"
                       : scrollType == kScrollAuto     ? "auto"
                                                       : "vertical";
    AM_ScriptText::append(*out, "\nPROPERTY control='%s' name='ScrollType' id='1' value='%s'", n,
                          type);
}

void AM_View_PresetSelector::outputProperties(std::string* out)
{
    if (!out)
        return;
    if (AM_ViewControl* model = getPrototype())
        AM_ScriptText::append(*out, "\nPROPERTY control='%s' name='prototype' id='0' value='%s'",
                              AM_STD::quotableText(getName()).c_str(),
                              AM_STD::quotableText(model->getName()).c_str());
    // The adapter narrows the output to the resize mixin; passing the control itself would repeat
    // Columns and ScrollType, which outputControl writes.
    ResizeProperties resize(*this);
    AM_View_Property::writePropertyLines(*out, resize, "PROPERTY", "control", getName(), 0);
}

void AM_View_PresetSelector::setProperty(const char* name, int32_t id, const char* value)
{
    // "ScrollType" keeps its old value for a text it does not know, so the
    // base's reading of the descriptor is left out for it.
    if (!name || std::strcmp(name, "ScrollType") != 0)
        AM_ViewControl::setProperty(name, id, value);
    if (!name || !value)
        return;
    int32_t number = 0;
    float real = 0.0f;
    // The text has to begin with a number: '3x' gives 3, while 'wide' does not reach setColumns.
    // Going through setColumns applies the lower bound of 1 and updates the direction.
    if (std::strcmp(name, "Columns") == 0 && std::sscanf(value, "%d", &number) == 1)
        setColumns(number);
    else if (std::strcmp(name, "labeltext") == 0)
        labelText = value;
    else if (std::strcmp(name, "mLabelTextAlignment") == 0 &&
             std::sscanf(value, "%d", &number) == 1)
        labelTextAlignment = number;
    else if (std::strcmp(name, "mLabelTextVAlignment") == 0 &&
             std::sscanf(value, "%d", &number) == 1)
        labelTextVAlignment = number;
    else if (std::strcmp(name, "mLabelTextSize") == 0 && std::sscanf(value, "%f", &real) == 1)
        labelTextSize = real;
    else if (std::strcmp(name, "mLabelTextVOffset") == 0 && std::sscanf(value, "%f", &real) == 1)
        labelTextVOffset = real;
    else if (std::strcmp(name, "ScrollType") == 0)
    {
        for (int32_t k = 0; k < 3; ++k)
            if (std::strcmp(value, kScrollTypeNames[k]) == 0)
                scrollType = k;
        updateLayoutDirection();
    }
}

int32_t AM_View_PresetSelector::getPropertyDescriptors(AM_View_Property* d)
{
    using namespace AM_PropertyType;
    // The descriptors carry the fields' addresses, so a write through them bypasses setColumns;
    // propertyChanged makes up for that.
    d[0] = {kInteger, "Columns", nullptr, &columns, 1, 10, 1, 1};
    d[1] = {kInteger, "ScrollType", kScrollTypeNames, &scrollType, 0, 2, 0, 1};
    // The mixin's entries follow directly after these two, and the sum is the count, so the
    // caller's array needs room for both groups.
    return 2 + addProperties(d + 2);
}

void AM_View_PresetSelector::cloned(AM_ViewControl* copy)
{
    auto* list = dynamic_cast<AM_View_PresetSelector*>(copy);
    if (!list)
        return;
    // These label fields have no entry in getPropertyDescriptors, so they are carried over by
    // hand.
    list->labelTextSize = labelTextSize;
    list->labelTextAlignment = labelTextAlignment;
    list->labelTextVAlignment = labelTextVAlignment;
    list->labelTextVOffset = labelTextVOffset;
    list->invalidate();
}

void AM_View_PresetSelector::collectPreferences(std::vector<const AM_PrefDefault*>& rows)
{
    static const AM_String32 kDirections[] = {"standard", "inverted"};
    // Static, because rows receives its address and keeps it after this method returns; the lambda
    // fills it once, on the first call.
    static const AM_PrefDefault kScrollHorizontal = []
    {
        AM_PrefDefault row;
        row.section = "All";
        row.key = "Scroll Horizontal";
        row.defaultValue = "standard";
        row.options = kDirections;
        // Must equal the number of entries in kDirections.
        row.optionCount = 2;
        row.scope = 4;
        return row;
    }();
    if (horizontalLayout == 1)
        rows.push_back(&kScrollHorizontal);
}
