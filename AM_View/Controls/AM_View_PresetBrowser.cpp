// The preset browser container: construction, the messages, binding the
// children, the columns and their placement, drawing, the path display and
// its menu, the view menu, the buttons that mirror preferences, the restore
// label and the database indicator. The search lives in
// AM_View_PresetBrowserSearch.cpp.
#include "AM_View/Controls/AM_View_PresetBrowser.h"
#include "AM_View/AM_ProgramKeys.h"
#include "AM_View/Controls/AM_View_PresetInspector.h"

#include "AM_View/AM_Layout.h"
#include "AM_View/AM_ViewMan.h"
#include "AM_View/AM_ViewMessages.h"
#include "AM_View/AM_ViewRecords.h"
#include "AM_View/AM_View_Interface.h"
#include "AM_View/AM_View_PresetManager.h"
#include "AM_View/AM_View_PresetSelector.h"
#include "AM_View/Controls/AM_View_Label.h"
#include "AudioModulesFrame/engine/AM_PluginDefinition.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/framework/AM_ObjectMessages.h"
#include "presetdb/AM_PresetDatabaseImpl.h"
#include "presetdb/AM_SearchLists.h"
#include "presets/library/AM_PresetLibraryHost.h"
#include "presets/library/ModulePresetList.h"
#include "presets/library/PresetFolder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

// The order matters: the constructor passes this table with kColourCount, and setupIndicator
// reaches a scan colour by adding 0 up to Entry::kProgress to the first slot of its group. Each
// scan group therefore has to stay together in the order background, frame, text, progress.
const AM_SlotName kBrowserColours[] = {"Background",          "Border",
                                       "Scan Off:Background", "Scan Off:Frame",
                                       "Scan Off:Text",       "Scan Off:Progress",
                                       "Scan On :Background", "Scan On :Frame",
                                       "Scan On :Text",       "Scan On :Progress"};
// Slot 0 is the graphic draw hands to paintPlate. The constructor passes this table together with
// kGraphicCount, so the two have to agree.
const AM_SlotName kBrowserGraphics[] = {"Background"};

// The indicator's two entries: state 0 idle, state 1 busy.
constexpr size_t kIndicatorEntries = 2;
// These values go into the indicator's stateIndex and index its entries: 0 takes the "Scan Off"
// colours, 1 the "Scan On" colours.
constexpr int32_t kIndicatorIdle = 0;
constexpr int32_t kIndicatorBusy = 1;
// Message 121's argument while another instance scans.
constexpr uint32_t kOtherInstanceScans = 2;
// A bit in the modifiers of a press, tested by mouseDown to tell a menu request from a plain
// press.
constexpr uint32_t kContextButton = 2;
using AM_ProgramKey::kKeyEscape;

// The button's value as its first (off) or second (on) value, shown. The
// skin editor binds again before every layout pass, so an unchanged value
// redraws nothing.
void showButtonValue(AM_View_Button* button, bool on)
{
    // A skin need not contain every button; findChild leaves null for an absent one, and callers
    // pass that on unchecked.
    if (!button)
        return;
    // With a minValue of 0 and an on value of 1, on = true wants 1. What this function stored last
    // time is one of the same two numbers, so the exact float comparison recognises it.
    const float wanted = on ? button->getOnValue() : button->minValue;
    if (button->value == wanted)
        return;
    button->value = wanted;
    button->postValueInfo();
    button->invalidate();
}

// Shows or hides a layout stack (its shown flag) and redraws it.
void showStack(AM_Layout::Stack* stack, bool on)
{
    // An absent stack is ignored, and one already in the wanted state is not redrawn, which
    // matters because updateColumns runs at every paint in the skin editor.
    if (!stack || stack->isShown() == on)
        return;
    stack->setShown(on);
    stack->invalidate();
}

// Shows or hides a control for all layers, with its children.
void showControl(AM_ViewControl* control, bool on)
{
    // The control must not be null; updateViewMenuButtons checks both of its buttons before it
    // calls this.
    if (control->isVisible(false) != on)
        control->showForLayer(on, kAllLayers, false);
}

} // namespace

// The name carries the object's id, so an id of 12 gives the type name followed by " 12". No child
// is looked up here: that waits for kViewInitialized, which leads to bindChildViews.
AM_View_PresetBrowser::AM_View_PresetBrowser(AM_ViewMan* viewMan, const AM_Rect& rect)
    : AM_ViewControl(viewMan, rect)
{
    char name[AM_GuiObject::kNameBytes];
    AM_STD::sprintv(name, "%s %d", kTypeName, static_cast<int32_t>(getId()));
    setName(name);
    setFactory(&create);
    // Catches a colour added to the table but not to the slot constants, or the reverse. It checks
    // the count, not the order.
    static_assert(sizeof kBrowserColours / sizeof kBrowserColours[0] == kColourCount);
    setupColoursAndGraphics(0, 0, nullptr, 0, nullptr, kColourCount, kBrowserColours, kGraphicCount,
                            kBrowserGraphics, true);
}

// The delegate, the progress source and the path label's press handler are cleared under a test
// that they still point here, so a child that has since been given to another object keeps its new
// one.
AM_View_PresetBrowser::~AM_View_PresetBrowser()
{
    // The children may outlive the browser during teardown: none keeps a
    // pointer to it.
    if (children.tagFilter && children.tagFilter->delegate == this)
        children.tagFilter->delegate = nullptr;
    if (children.searchTextInput && children.searchTextInput->getDelegate() == this)
        children.searchTextInput->setDelegate(nullptr);
    if (children.databaseIndicator && children.databaseIndicator->progressSource == this)
        children.databaseIndicator->progressSource = nullptr;
    for (AM_View_Button* button : {children.viewMenuButtonPS, children.viewMenuButtonPI})
        if (button)
            button->setPressHandler(nullptr);
    if (children.displayPathLabel && children.displayPathLabel->getPressHandler() == this)
        children.displayPathLabel->setPressHandler(nullptr);
    currentSearch.reset();
    columnList.clear();
}

// The constructor registers this as the factory, so the framework can make another browser of the
// same type. The object comes from plain new and belongs to the caller.
AM_ViewControl* AM_View_PresetBrowser::create(AM_ViewMan* viewMan, const AM_Rect& rect)
{
    return new AM_View_PresetBrowser(viewMan, rect);
}

// An index outside the slots gives null instead of reading past them. The null travels on as "no
// colour", into the indicator's entries or paintPlate.
AM_Colour* AM_View_PresetBrowser::slotColour(int32_t index) const
{
    return index >= 0 && index < getColourCount() ? getColour(index) : nullptr;
}

AM_Graphic* AM_View_PresetBrowser::slotGraphic(int32_t index) const
{
    return index >= 0 && index < getGraphicCount() ? getGraphic(index) : nullptr;
}

// The caller must provide room for four descriptors. Each one holds the address of a member of
// this browser, so the descriptors are valid no longer than the browser is. A changed value shows
// once updateColumns and placeColumns read the fields again.
int32_t AM_View_PresetBrowser::getPropertyDescriptors(AM_View_Property* d)
{
    using namespace AM_PropertyType;
    int32_t n = 0;
    d[n++] = {kInteger, "columns", nullptr, &columns, 0, kMaxColumns, 1, 1};
    d[n++] = {kFloat, "spacing", nullptr, &spacing, 0, 99, 0, 1};
    d[n++] = {kFloat, "margin H", nullptr, &marginH, 0, 99, 0, 1};
    d[n++] = {kFloat, "margin V", nullptr, &marginV, 0, 99, 0, 1};
    return n;
}

// Looked up afresh at each call and not cached. The result is null without a view manager, a view
// interface or a library list, so callers test it before use.
ModulePresetList* AM_View_PresetBrowser::presetList() const
{
    AM_ViewMan* viewMan = getViewMan();
    AM_View_Interface* provider = viewMan ? viewMan->getViewInterface() : nullptr;
    return provider ? provider->findModulePresetList(ModulePresetList::kLibraryModule) : nullptr;
}

bool AM_View_PresetBrowser::databaseUsable() const
{
    const ModulePresetList* list = presetList();
    return list && list->hasUsableDatabase();
}

// Without a list the inspector counts as hidden, which gives its units to the preset list in
// updateColumns.
bool AM_View_PresetBrowser::inspectorShown() const
{
    ModulePresetList* list = presetList();
    return list && list->preference(ModulePresetList::kShowPresetInspector);
}

// Turns "Bank\Bass" into "Bank/Bass". buildPathMenu relies on this, since it cuts the path at '/'
// alone.
std::string AM_View_PresetBrowser::pathText(const std::string& treePath)
{
    std::string text = treePath;
    std::replace(text.begin(), text.end(), '\\', '/');
    return text;
}

// ------------------------------------------------------------- messages

void AM_View_PresetBrowser::receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                                           void* pointer)
{
    using namespace AM_LibraryMessage;
    // The cast is made for every message, but the text is read just for kSearchesChanged and
    // kFolderSelected. For other messages the pointer need not be a string.
    const auto* text = static_cast<const char*>(pointer);
    switch (message)
    {
        // The view menu buttons depend on the inspector preference, so their visibility is applied
        // again after a layer change.
        case AM_ViewMsg::kLayerChanged:
            updateViewMenuButtons();
            refreshSearchField();
            break;
        case kCurrentPresetChanged:
            updateRestoreLabel();
            break;
        case kPresetsChanged:
        case kCurrentFolderChanged:
            updatePathDisplay();
            updateShowJunkButton();
            break;
        case AM_ViewMsg::kViewInitialized:
            bindChildViews();
            break;
        case AM_ViewMsg::kBrowserRestorePreset:
            // Goes back to the state that showForLayer had the list store when the browser became
            // visible.
            if (ModulePresetList* list = presetList())
                list->restorePresetState();
            break;
        case kSearchesChanged:
        {
            ModulePresetList* list = presetList();
            // The library names its module type here; both of its names count.
            const bool ours = list && text &&
                              (list->moduleShortName == text || list->moduleTypeShortName == text);
            // All three conditions are needed: a current search to follow, a message meant for
            // this library, and a usable database, because the next line goes through
            // getDatabase() without a test.
            if (currentSearch && ours && databaseUsable())
            {
                const auto& items = list->getDatabase()->impl().searchHistory()->items();
                const int64_t id = currentSearch->ID;
                // Matched by ID and not by pointer, since a history read again holds new objects.
                // With a current search of ID 7 that is the browser's own, a new object with ID 7
                // replaces it; if no item has ID 7, the search is cleared. For an adopted search
                // missing from the history, the shown saved searches are tried first.
                const auto same =
                    std::find_if(items.begin(), items.end(),
                                 [id](const auto& item) { return item && item->ID == id; });
                // A saved search taken over from its folder is in the saved
                // searches, not in the history: it stays current while the
                // list shows it (renamed, or read again after another
                // instance changed the library).
                if (const std::shared_ptr<AM_Presets::SearchItem> shown =
                        same == items.end() && searchAdopted ? shownSavedSearch(id) : nullptr)
                    currentSearch = shown;
                else if (same == items.end())
                    clearSearch();
                // The history read again from its table (after another
                // instance changed the library) holds a new copy of the
                // browser's own search, which its folder lists: what is typed
                // from now on changes that one.
                else if (!searchAdopted && *same != currentSearch)
                    currentSearch = *same;
            }
            break;
        }
        case kSearchLeft:
            clearSearch();
            break;
        case kFolderSelected:
            adoptSelectedSearch(text);
            break;
        case kTagInspectorToggled:
            updateTagInspectorButton();
            break;
        // Of the database states, this is the one that unlocks the search field; scanning and
        // refreshing lock it.
        case kDatabaseReady:
            showDatabaseState("ready", kIndicatorIdle, true);
            break;
        case kDatabaseScanning:
            // An argument of 2 shows "wait", any other value "scan". Both use the busy look and
            // lock the search field.
            showDatabaseState(argument == kOtherInstanceScans ? "wait" : "scan", kIndicatorBusy,
                              false);
            break;
        case kDatabaseRefreshing:
            showDatabaseState("refresh", kIndicatorBusy, false);
            break;
        case AM_ViewMsg::kBrowserShowDirectory:
            showDirectory();
            break;
        case AM_ViewMsg::kBrowserShowSearch:
            enterSearchMode();
            break;
        case AM_BrowserMessage::kShowSearchUnadopted:
            // Must run before the flag is cleared: that way searchAdopted ends at 0 whatever
            // enterSearchMode did with it.
            enterSearchMode();
            searchAdopted = 0;
            break;
        case AM_ViewMsg::kTaggerShown:
            if (ModulePresetList* list = presetList())
                list->setTaggerVisible(argument != 0);
            break;
        default:
            break;
    }
    // The cases above leave with break, not return, so the base class sees every message, handled
    // or not, after the browser has dealt with it.
    AM_ViewControl::receiveMessage(sender, message, argument, pointer);
}

// Field and indicator are independent: a skin may have either, both or neither. The state must be
// below kIndicatorEntries, as it indexes the indicator's entries.
void AM_View_PresetBrowser::showDatabaseState(const char* text, int32_t state, bool entryEnabled)
{
    if (children.searchTextInput)
        children.searchTextInput->setValueEntryEnabled(entryEnabled);
    if (AM_StateButton::Control* indicator = children.databaseIndicator)
    {
        indicator->text = text;
        indicator->stateIndex = state;
        indicator->invalidate();
    }
}

// --------------------------------------------------------------- binding

template <typename T>
T* AM_View_PresetBrowser::findChild(const char* name, bool prefix)
{
    // The cast gives null both for a name that is not found and for a child of another type, so a
    // wrongly typed child in a skin is treated as absent.
    AM_Tree* found = prefix ? findByNamePrefix(name, 0) : findByName(name);
    return dynamic_cast<T*>(found);
}

void AM_View_PresetBrowser::bindChildViews()
{
    // Has to come first: the wiring and all the updates below work on the pointers it stores.
    lookUpChildren();
    wireChildren();
    // The state is reported after the wiring, and the updates that follow bring buttons, columns
    // and labels in line with the list.
    if (ModulePresetList* list = presetList(); list && list->getDatabase())
        list->reportDatabaseState();
    updateTagInspectorButton();
    updateColumns();
    updateShowJunkButton();
    updatePathDisplay();
    updateRestoreLabel();
}

// Every pointer is assigned again, null included, so a child removed in the skin editor leaves no
// old pointer behind. Nothing is wired here; wireChildren follows at both places that call this.
void AM_View_PresetBrowser::lookUpChildren()
{
    Children& c = children;
    c.managerStack = findChild<AM_Layout::Stack>("_PresetManagerStack", false);
    c.selectorStack = findChild<AM_Layout::Stack>("_PresetSelectorStack", false);
    c.inspectorStack = findChild<AM_Layout::Stack>("_PresetInspectorStack", false);
    c.managerFrameStack = findChild<AM_Layout::Stack>("_PresetManagerFrameStack", false);
    c.tagFilterFrameStack = findChild<AM_Layout::Stack>("_TagFilterFrameStack", false);
    c.displayRootStack = findChild<AM_Layout::Stack>("_DisplayRootStack", false);
    c.directoryButton = findChild<AM_View_Button>("_DirectoryButton", false);
    c.searchButton = findChild<AM_View_Button>("_SearchButton", false);
    c.viewMenuButtonPS = findChild<AM_View_Button>("_ViewMenuButtonPS", false);
    c.viewMenuButtonPI = findChild<AM_View_Button>("_ViewMenuButtonPI", false);
    c.presetManager = findChild<AM_View_PresetManager>("_PresetManagerView", false);
    // The one child looked up by prefix, so a name that goes on after "_TagFilterView" is found as
    // well.
    c.tagFilter = findChild<AM_View_TagFilter>("_TagFilterView", true);
    c.presetSelector = findChild<AM_View_PresetSelector>("_PresetSelectorView", false);
    c.presetInspector = findChild<AM_View_PresetInspector>("_PresetInspectorView", false);
    c.showEmptyFoldersButton = findChild<AM_View_Button>("_ShowEmptyFoldersButton", false);
    c.showJunkButton = findChild<AM_View_Button>("_ShowJunkButton", false);
    c.showTagInspectorButton = findChild<AM_View_Button>("_ShowTagInspectorButton", false);
    c.restoreButton = findChild<AM_View_Button>("_RestoreButton", false);
    c.restoreLabel = findChild<AM_View_Label>("_RestoreLabel", false);
    c.folderUpButton = findChild<AM_View_Button>("_FolderUpButton", false);
    c.clearFolderButton = findChild<AM_View_Button>("_ClearFolderButton", false);
    c.displayPathLabel = findChild<AM_View_Label>("_DisplayPathLabel", false);
    c.searchTextInput = findChild<AM_View_TextInput>("_SearchTextInput", false);
    c.databaseIndicator = findChild<AM_StateButton::Control>("_DatabaseUpdateIndicator", false);
}

// Runs at binding and again at every paint in the skin editor, so it must stand repetition and
// must not ask for a repaint while inDraw is set unless something changed.
void AM_View_PresetBrowser::wireChildren()
{
    Children& c = children;
    setupButtons();
    if (AM_View_PresetManager* tree = c.presetManager)
    {
        // The tree names "Presets" by default; it attaches to the list here.
        // Bound again at a paint in the skin editor, a tree that kept its
        // list shows what it showed: asking for its repaint there would
        // repaint it at every tick.
        const ModulePresetList* before = tree->getList();
        tree->connectToList();
        if (!inDraw || tree->getList() != before)
            tree->invalidate();
        // Set on every binding, because the manager found this time may be a different object from
        // the last one.
        tree->setDoubleClickNavigation(true);
        tree->setResizeTypeV(AM_Layout::Value::kFlexible);
    }
    if (c.searchTextInput)
    {
        c.searchTextInput->setDelegate(this);
        // Gives the field a correct state at once; later changes come with the database messages
        // through showDatabaseState.
        c.searchTextInput->setValueEntryEnabled(databaseUsable());
    }
    setupIndicator();
}

// Children that get the browser as press handler or delegate hold a plain pointer to it, which the
// destructor takes back. Their presses arrive in handlePress.
void AM_View_PresetBrowser::setupButtons()
{
    if (children.directoryButton)
        children.directoryButton->setupButton(AM_fourCharCode("pbSD"), "DIRECTORY", false);
    if (children.searchButton)
        children.searchButton->setupButton(AM_fourCharCode("pbSS"), "SEARCH", false);
    // The directory and search buttons stay lit for their mode; restoring is
    // done with the press, so that button lights only while it is pressed.
    if (children.restoreButton)
        children.restoreButton->setupButton(AM_fourCharCode("resP"), "RESTORE", true);
    for (AM_View_Button* button : {children.viewMenuButtonPS, children.viewMenuButtonPI})
        if (button)
            button->setPressHandler(this);
    // The path display may lie outside the browser (the default skin puts it
    // above the columns), where the editor hands its presses to the label.
    if (children.displayPathLabel)
        children.displayPathLabel->setPressHandler(this);
    if (children.tagFilter)
        children.tagFilter->delegate = this;
}

void AM_View_PresetBrowser::setupIndicator()
{
    AM_StateButton::Control* indicator = children.databaseIndicator;
    if (!indicator)
        return;
    // Bound again at a paint in the skin editor, the indicator is repainted
    // only when its look changed (a colour slot set in the inspector).
    bool changed = indicator->progressSource != this ||
                   indicator->entries.size() != kIndicatorEntries ||
                   indicator->stateIndex >= static_cast<int32_t>(kIndicatorEntries);
    // The differences were gathered in "changed" before this point, since these assignments wipe
    // out what it compares. The progress source makes the indicator ask getProgress for its bar.
    indicator->progressSource = this;
    indicator->resizeItems(kIndicatorEntries);
    if (indicator->stateIndex >= static_cast<int32_t>(kIndicatorEntries))
        indicator->stateIndex = 0;
    for (size_t e = 0; e < kIndicatorEntries; ++e)
    {
        AM_StateButton::Entry& entry = indicator->entries[e];
        // Compared before the resize for the same reason; afterwards the sizes would be equal in
        // any case.
        changed = changed || entry.colours.size() != AM_StateButton::Entry::kProgress + 1;
        entry.colours.resize(AM_StateButton::Entry::kProgress + 1);
        // Entry 0 takes the "Scan Off" group and entry 1 the "Scan On" group. Entry 1 with k = 2
        // therefore gets the third colour of the second group, its text colour.
        const int32_t first = e == 0 ? kScanOffBackground : kScanOnBackground;
        for (size_t k = 0; k <= AM_StateButton::Entry::kProgress; ++k)
        {
            // The entry borrows the browser's slot colour and does not copy it, so a slot that now
            // points to another colour is noticed by comparing pointers.
            AM_Colour* colour = slotColour(first + static_cast<int32_t>(k));
            changed = changed || entry.colours[k] != colour;
            entry.colours[k] = colour;
        }
    }
    // Outside a paint the repaint is always asked for, as at a first binding the indicator may not
    // have been drawn with these settings yet.
    if (changed || !inDraw)
        indicator->invalidate();
}

// --------------------------------------------------------------- columns

void AM_View_PresetBrowser::updateColumns()
{
    // Rebuilt from scratch each time, since stacks may have come, gone or changed their share of
    // the width. The list holds borrowed pointers in left-to-right order, which placeColumns
    // follows.
    columnList.clear();
    const bool inspector = inspectorShown();
    // At least one unit for the list: a "columns" too small for the other
    // columns must not give it a count of 0 or less.
    const int32_t total = std::clamp(columns, 0, kMaxColumns);
    // With columns = 4 and the inspector shown, the list gets 4 - 2 = 2 units and the total is 1 +
    // 2 + 1. With it hidden the list gets 3 and the total stays 4. With columns = 0 the list still
    // gets 1.
    const auto listUnits = static_cast<uint32_t>(std::max(total - (inspector ? 2 : 1), 1));
    const uint32_t inspectorUnits = inspector ? 1 : 0;

    // The two mode flags drive both the lit buttons and the frames, so code that changes the mode
    // sets the flags first and then calls this method.
    showButtonValue(children.searchButton, searchShown != 0);
    showButtonValue(children.directoryButton, directoryShown != 0);
    showStack(children.tagFilterFrameStack, searchShown != 0);
    showStack(children.managerFrameStack, directoryShown != 0);

    if (children.managerStack)
        columnList.push_back({1, children.managerStack});
    if (children.selectorStack)
        columnList.push_back({listUnits, children.selectorStack});
    // Added even with 0 units: placeColumns hides a stack when it meets one of zero units, and a
    // stack left out of the list would stay as it was.
    if (children.inspectorStack)
        columnList.push_back({inspectorUnits, children.inspectorStack});

    if (AM_View_PresetSelector* selector = children.presetSelector)
    {
        const auto wanted = static_cast<int32_t>(listUnits);
        if (selector->getColumns() != wanted)
        {
            // Read before setColumns, because with automatic scrolling the number of columns can
            // turn the layout from one direction to the other. The old scroll position then no
            // longer fits, so the current preset is brought back into view.
            const int32_t direction = selector->getHorizontalLayout();
            selector->setColumns(wanted);
            if (selector->getScrollType() == AM_View_PresetSelector::kScrollAuto &&
                selector->getHorizontalLayout() != direction)
                selector->makeCurrentPresetVisible();
        }
    }
    updateViewMenuButtons();
    // The rectangles are not set here; the next draw sees the flag and calls placeColumns.
    layoutDirty = 1;
    // When draw itself is the caller, it places the columns right afterwards, and another
    // invalidate would lead to a paint at every tick.
    if (!inDraw)
        invalidate();
}

void AM_View_PresetBrowser::updateViewMenuButtons()
{
    AM_View_Button* plain = children.viewMenuButtonPS;
    AM_View_Button* withInspector = children.viewMenuButtonPI;
    // The buttons are swapped as a pair. In a skin with just one of them, that one is left alone,
    // so it cannot vanish with no partner to take its place.
    if (!plain || !withInspector)
        return;
    const bool inspector = inspectorShown();
    showControl(plain, !inspector);
    showControl(withInspector, inspector);
}

// Used when a stack is shown or hidden in a way that can move what the first column contains: its
// inner layout has to be worked out again as well as its picture.
void AM_View_PresetBrowser::flagFirstColumn()
{
    if (children.managerStack)
    {
        children.managerStack->invalidateLayout();
        children.managerStack->invalidate();
    }
}

// Shares the width among the columns by units and gives them one common height, rounded to the
// nearest multiple of rowGrid: with a grid of 20, an inner height of 507 becomes 500. Called from
// draw, and clears layoutDirty on both ways out.
void AM_View_PresetBrowser::placeColumns()
{
    uint32_t unitSum = 0;
    for (const Column& column : columnList)
        unitSum += column.units;
    // Happens when no stack was found, for example. The division by u below needs at least one
    // unit.
    if (unitSum == 0)
    {
        layoutDirty = 0;
        return;
    }
    const auto u = static_cast<float>(unitSum);
    // With a width of 1000, spacing 10, marginH 5 and units 1 + 2 + 1, u is 4 and a unit is (1000
    // - 30 - 10) / 4 = 240 wide.
    const float unitWidth = (bounds.w - (u - 1.0f) * spacing - 2.0f * marginH) / u;
    // Margins and spacing wider than the bounds give empty columns, never
    // negative ones.
    const float height =
        std::max(std::round((bounds.h - 2.0f * marginV) / rowGrid) * rowGrid, 0.0f);
    float x = bounds.x + marginH;
    for (const Column& column : columnList)
    {
        AM_Layout::Stack* stack = column.stack;
        // A hidden column takes neither width nor spacing, because the loop goes on before x
        // moves.
        if (column.units == 0)
        {
            stack->setShown(false);
            continue;
        }
        stack->setShown(true);
        stack->invalidateLayout();
        const auto units = static_cast<float>(column.units);
        // A column of several units also covers the gaps between them. In the example above the
        // widths are 240, 2 * 240 + 10 = 490 and 240, starting at x = 5, 255 and 755, so the last
        // ends at 995, one margin before the edge.
        const float width =
            std::max(std::floor((units - 1.0f) * spacing + units * unitWidth), 0.0f);
        stack->setRectDirect({x, bounds.y + marginV, width, height});
        x += width + spacing;
    }
    layoutDirty = 0;
}

void AM_View_PresetBrowser::draw(AM_Context* context)
{
    // While this is set, the update methods called below leave out their own invalidate; without
    // it each paint in the skin editor would ask for the next one.
    inDraw = true;
    // In the skin editor children come and go: they are found again first.
    if (getStateFlags() != 0)
    {
        lookUpChildren();
        wireChildren();
        updateColumns();
    }
    // Outside the skin editor the columns are placed just when updateColumns has marked them, so
    // an ordinary repaint leaves the stacks alone.
    if (layoutDirty || getStateFlags() != 0)
        placeColumns();
    inDraw = false;
    paintPlate(context, slotGraphic(0), slotColour(kBackground), slotColour(kBorder), 2.0f);
}

void AM_View_PresetBrowser::showDirectory()
{
    // Both flags are set before updateColumns, which reads them to light the buttons and show the
    // matching frame.
    directoryShown = 1;
    searchShown = 0;
    updateColumns();
    flagFirstColumn();
    refreshSearchField();
}

// ------------------------------------------------------ path and buttons

void AM_View_PresetBrowser::updatePathDisplay()
{
    ModulePresetList* list = presetList();
    AM_View_Label* label = children.displayPathLabel;
    // Without a list the label keeps the text it has.
    if (!label || !list)
        return;
    if (AM_Layout::Stack* rootStack = children.displayRootStack)
    {
        const PresetFolder* current = list->getCurrentFolder();
        // The stack is hidden just for the root folder. With no current folder at all it is shown.
        const bool wanted = !current || !current->isRoot();
        // showStack has the same test, but the first column and the browser must also be left
        // alone when nothing changes, as this runs for every change of folder or presets.
        if (wanted != rootStack->isShown())
        {
            showStack(rootStack, wanted);
            flagFirstColumn();
            if (!inDraw)
                invalidate();
        }
    }
    // The path comes from the list's own text and not from the folder object, so it can be shown
    // even when there is no current folder.
    label->setText(pathText(list->currentFolderPath).c_str());
}

void AM_View_PresetBrowser::updateTagInspectorButton()
{
    // A missing list counts as "not shown" and gives the button its off value.
    ModulePresetList* list = presetList();
    if (children.showTagInspectorButton)
        showButtonValue(children.showTagInspectorButton, list && list->isTagInspectorShown());
}

void AM_View_PresetBrowser::updateShowJunkButton()
{
    // The sense is reversed: with the preference set, !true asks for minValue, the first value.
    // Without a list junk counts as not shown, which gives the second value.
    ModulePresetList* list = presetList();
    // The first value while junk is shown, the second while it is not.
    if (children.showJunkButton)
        showButtonValue(children.showJunkButton,
                        !(list && list->preference(ModulePresetList::kShowJunk)));
}

void AM_View_PresetBrowser::updateRestoreLabel()
{
    ModulePresetList* list = presetList();
    if (!list || !children.restoreLabel)
        return;
    // With no stored state the label keeps its last text instead of being emptied.
    if (const std::optional<std::string> name = list->presetSnapshotName())
        children.restoreLabel->setText(name->c_str());
}

// The list stores the preset state when the browser appears and discards it when it goes, so there
// is something to restore just while it is open. The base class goes first, since the visibility
// it leaves decides which applies.
void AM_View_PresetBrowser::showForLayer(bool show, uint32_t layerBits, bool siblings)
{
    AM_ViewControl::showForLayer(show, layerBits, siblings);
    const bool nowVisible = isVisible(false);
    // Shown twice and then hidden, the browser stores once and discards once. Without this test
    // the second call would store again and replace the state from when the browser opened.
    if (nowVisible == wasVisible)
        return;
    wasVisible = nowVisible;
    ModulePresetList* list = presetList();
    if (!list)
        return;
    if (nowVisible)
    {
        list->storePresetState();
        // Comes after storing, because the label shows the name of the stored preset.
        updateRestoreLabel();
    }
    else
        list->discardPresetState();
}

// Escape closes the control that holds the browser, not just the browser itself. The result is
// true when the key was used up; any other key, or a browser that is not visible, gives false.
bool AM_View_PresetBrowser::enterValueText(int32_t key, uint32_t modifiers)
{
    (void)modifiers;
    AM_ViewMan* viewMan = getViewMan();
    AM_ViewControl* holder = getParentControl();
    if (key != kKeyEscape || !isVisible(true) || !viewMan || !holder ||
        holder == viewMan->getRootPane())
        return false;
    holder->invalidate();
    holder->showForLayer(false, kAllLayers, false);
    return true;
}

// ------------------------------------------------------------- the mouse

void AM_View_PresetBrowser::selectCurrentFolder()
{
    ModulePresetList* list = presetList();
    if (!list)
        return;
    // A folder already selected is not selected again, so repeated presses on the path cause no
    // further selection.
    PresetFolder* current = list->getCurrentFolder();
    if (current && current != list->getSelectedFolder())
        list->selectFolder(current, true);
}

// Reached for the browser's own presses and, through handlePress, for those on the path label. A
// plain press selects the current folder and still returns false; a context press returns what the
// menu gives.
bool AM_View_PresetBrowser::mouseDown(const AM_Point& point, uint32_t modifiers)
{
    AM_View_Label* label = children.displayPathLabel;
    if (!label)
        return false;
    // Both edges count as inside: a label at x = 10 with width 100 takes presses from 10 up to and
    // including 110.
    const AM_Rect* r = label->getRect();
    const bool inside =
        point.x >= r->x && point.x <= r->x + r->w && point.y >= r->y && point.y <= r->y + r->h;
    if (!inside)
        return false;
    // Tested as a bit, so other modifiers held at the same time do not hide the context press.
    if ((modifiers & kContextButton) != 0)
        return showPathMenu(point, modifiers);
    selectCurrentFolder();
    return false;
}

bool AM_View_PresetBrowser::buildContextMenu(const AM_Point& point, bool open)
{
    AM_ViewMan* viewMan = beginEditMenu(point, open);
    if (!viewMan)
        return false;
    // The base class adds its entries with open = false; the caller's own flag goes to
    // beginEditMenu and endEditMenu, so the menu is complete before it may open.
    AM_ViewControl::buildContextMenu(point, false);
    viewMan->addMenuItem(0, 0, "-", this, AM_MenuEntry::kSeparator, 0);
    return endEditMenu(open);
}

// ------------------------------------------------------------- the menus

AM_Menu::Menu AM_View_PresetBrowser::buildPathMenu()
{
    AM_Menu::Menu menu;
    const ModulePresetList* list = presetList();
    if (!list)
        return menu;
    // The actions keep this plain pointer, so the menu must not be used after the browser is gone.
    AM_View_PresetBrowser* self = this;
    // Makes one entry per level, deepest first. "/A/B" gives entries for "/A/B", "/A" and "/". A
    // path without a leading slash, such as "A/B", gives "A/B" and "A" and then ends without a
    // root entry.
    std::string path = pathText(list->currentFolderPath);
    // Every step shortens the path, so the walk ends.
    while (!path.empty())
    {
        const bool root = path == "/";
        const std::string label = root ? path : lastTreePathElement(path);
        // Each action has its own copy of path and root, as the loop goes on changing them. The
        // list and the folder are looked up when the entry is chosen, so a folder that has
        // disappeared by then does nothing.
        menu.addActionCopy(label,
                           [self, path, root]
                           {
                               ModulePresetList* target = self->presetList();
                               if (!target || !target->getRoot())
                                   return;
                               PresetFolder* folder =
                                   root ? target->getRoot()
                                        : target->getRoot()->findChildByPath(path, false);
                               if (folder)
                                   target->setCurrentFolder(folder);
                           });
        if (root)
            break;
        const size_t cut = path.find_last_of('/');
        // For "/A" the cut is at 0 and leaves an empty text, which the next test turns into "/" so
        // the root gets its entry. With no slash left the text stays empty and the loop ends.
        path = cut == std::string::npos ? std::string() : path.substr(0, cut);
        if (path.empty() && cut == 0)
            path = "/";
    }
    return menu;
}

bool AM_View_PresetBrowser::showPathMenu(const AM_Point& point, uint32_t modifiers)
{
    AM_ViewMan* viewMan = getViewMan();
    if (!viewMan || !presetList())
        return false;
    // The model is a local object and lives until this method returns, after showMenuModel has
    // finished.
    const AM_Menu::Menu menu = buildPathMenu();
    viewMan->beginMenu(this, point, AM_MenuType_ControlMenu);
    return viewMan->showMenuModel(menu, static_cast<int32_t>(modifiers));
}

std::unique_ptr<AM_Menu::Menu> AM_View_PresetBrowser::buildViewMenu()
{
    // Without a list the result is null, which showViewMenu reports as not handled.
    ModulePresetList* list = presetList();
    if (!list)
        return nullptr;
    auto menu = std::make_unique<AM_Menu::Menu>();
    const bool inspector = list->preference(ModulePresetList::kShowPresetInspector);
    if (AM_Menu::Action* info = menu->addActionSimple(
            "Show Preset Info",
            [this]
            {
                if (ModulePresetList* target = presetList())
                {
                    auto& value =
                        target->browserPreferences()[ModulePresetList::kShowPresetInspector];
                    // Switches the value as it is at the moment of choosing, not the one read when
                    // the menu was built. updateColumns then moves the units between list and
                    // inspector and swaps the view menu buttons.
                    value.setValue(!value.getValue());
                }
                updateColumns();
            }))
        info->setFlags(AM_Menu::Flag::kCheckable | (inspector ? AM_Menu::Flag::kChecked : 0u));
    const AM_Presets::Database* db = list->getDatabase().get();
    // With no database, or with one tag group or none, this entry is left out.
    if (db && db->impl().tagModel().groups.size() > 1)
    {
        const bool tags = list->isTagInspectorShown();
        // The tick follows the tag setting even while the inspector is hidden; the entry is then
        // disabled, since the tags are part of the inspector.
        if (AM_Menu::Action* action = menu->addActionSimple("Show Tags In Preset Info",
                                                            [this]
                                                            {
                                                                if (ModulePresetList* target =
                                                                        presetList())
                                                                    target->toggleTagInspector();
                                                                updateColumns();
                                                            }))
            action->setFlags(AM_Menu::Flag::kCheckable | (tags ? AM_Menu::Flag::kChecked : 0u) |
                             (inspector ? 0u : AM_Menu::Flag::kDisabled));
    }
    return menu;
}

void AM_View_PresetBrowser::showViewMenu(bool& handled, bool& result, AM_View_Button* button,
                                         const AM_Point& point, uint32_t modifiers)
{
    (void)button;
    // Both outputs are set before the first return, so the caller gets definite values even when
    // no menu can be built.
    handled = false;
    result = false;
    AM_ViewMan* viewMan = getViewMan();
    const std::unique_ptr<AM_Menu::Menu> menu = viewMan ? buildViewMenu() : nullptr;
    if (!menu)
        return;
    viewMan->beginMenu(this, point, AM_MenuType_ControlMenu);
    result = viewMan->showMenuModel(*menu, static_cast<int32_t>(modifiers));
    // "handled" says that a menu was put up, while "result" is what showing it returned; the two
    // can differ.
    handled = true;
}

bool AM_View_PresetBrowser::handlePress(AM_ViewControl* control, const AM_Point& point,
                                        uint32_t modifiers, bool& result)
{
    // The test for null matters: in a skin without a path label the child pointer is null too, and
    // a null control would otherwise match it.
    if (control && control == children.displayPathLabel)
    {
        result = mouseDown(point, modifiers);
        return true;
    }
    auto* button = dynamic_cast<AM_View_Button*>(control);
    // Here again null is ruled out first, so a press on some other control cannot match a view
    // menu button the skin lacks.
    if (!button || (button != children.viewMenuButtonPS && button != children.viewMenuButtonPI))
        return false;
    bool handled = false;
    showViewMenu(handled, result, button, point, modifiers);
    return handled;
}

// ------------------------------------------------------ the indicator

float AM_View_PresetBrowser::scanProgress() const
{
    // Without a list the bar is empty, and with a list but no usable database it is full. Testing
    // for a usable database also guards the access through getDatabase() below.
    const ModulePresetList* list = presetList();
    if (!list)
        return 0.0f;
    if (!list->hasUsableDatabase())
        return 1.0f;
    return list->getDatabase()->impl().progress();
}

// Called by the indicator through its progressSource. The browser serves a single indicator, so
// which control asks makes no difference.
float AM_View_PresetBrowser::getProgress(AM_StateButton::Control* control)
{
    (void)control;
    return scanProgress();
}

void AM_View_PresetBrowser::timer()
{
    AM_StateButton::Control* indicator = children.databaseIndicator;
    if (!indicator)
        return;
    // Compared in whole units of width, so small steps cause no repaint: on an indicator 200 wide,
    // 0.503 and 0.504 both give 100, and 0.506 gives 101 and a redraw.
    const float width = std::floor(scanProgress() * indicator->getRect()->w);
    if (width != lastProgressWidth)
    {
        lastProgressWidth = width;
        indicator->invalidate();
    }
}
