// The table framework: construction with its slot names and property
// defaults, the skin properties and menus, the layout and the drawing.
#include "AM_View/AM_View_AbstractTableControl.h"

#include "AM_View/AM_Colour.h"
#include "AM_View/AM_Context.h"
#include "AM_View/AM_Graphic.h"
#include "AM_View/AM_ScriptText.h"
#include "AM_View/AM_ViewMan.h"
#include "AM_View/AM_ViewMessages.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_STD_Scanf.h"
#include "AudioModulesFrame/foundation/AM_STD_Text.h"
#include "AudioModulesFrame/framework/AM_ConsoleLine.h"
#include "AudioModulesFrame/framework/AM_ObjectMessages.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

// A name's place here is its slot number, because gatherSlots adds this list before the elements'
// names: "Background" is 0, "Border" 1, "toolbarInactiveBG" 12. The constants that resolveColours
// and drawScrollbar pass to getColour must follow the same order, so a name put in the middle
// shifts the colours of those after it.
const char* const kOwnColourNames[AM_View_AbstractTableControl::kOwnColours] = {
    "Background",       "Border",           "Text",          "BackgroundInactive",
    "BorderInactive",   "TextInactive",     "TextHighLight", "ScrollbarBG",
    "ScrollbarHandle",  "HeaderTextColour", "currentRowBG",  "currentRowText",
    "toolbarInactiveBG"};
// Slots 0 and 1 of the graphics, numbered by position in the same way as the colours.
const char* const kOwnGraphicNames[AM_View_AbstractTableControl::kOwnGraphics] = {"ScrollUp",
                                                                                  "ScrollDown"};
constexpr int32_t kMaxDescriptors = iView_PropertyInterface::kMaxDescriptors;
// The most descriptors one element lists.
constexpr int32_t kElementDescriptors = 8;
// handleMenuCommand compares the whole command with this code, so it matches only when the high
// half is 0. An entry made with AM_menuCommand(3, 5) has the command 196613 and passes on to the
// font control.
constexpr int32_t kMasterCommand = AM_EditMenuCmd_ControlSpecific;
constexpr int32_t kPaneCommand = AM_EditMenuCmd_Object;
constexpr uint32_t kSeparatorFlag = 0x80000;
constexpr uint32_t kTickable = 0x20000;
// Holds the kTickable bit plus 0x40000, so a ticked entry is a tickable one too.
constexpr uint32_t kTicked = 0x60000;

float trunc(float v)
{
    return std::trunc(v);
}

// Gathers names into a slot table: a name already there is given the
// number of its last occurrence, which is only known once every name is
// in, so the numbers are handed out afterwards.
struct SlotGatherer
{
    // Duplicates stay in the list, since an entry's index is its slot number and removing one
    // would renumber those after it.
    std::vector<std::string> names;
    // Cuts the name to 31 characters and the terminator; a null name takes a slot as an empty
    // string.
    void add(const char* name)
    {
        char cut[32];
        AM_STD::sprintvN(cut, sizeof cut, "%s", name ? name : "");
        names.emplace_back(cut);
    }
    // Searches from the back, so with the names A, B, A the answer for A is 2. A name that is not
    // in the list gives -1, and an empty list never enters the loop.
    int32_t lastOf(const std::string& name) const
    {
        for (size_t i = names.size(); i-- > 0;)
            if (names[i] == name)
                return static_cast<int32_t>(i);
        return -1;
    }
    // Allocates one entry more than there are names. make_unique clears the array, so that last
    // entry stays an empty name, and the array has an entry even when no name was added.
    std::unique_ptr<AM_SlotName[]> table() const
    {
        auto out = std::make_unique<AM_SlotName[]>(names.size() + 1);
        for (size_t i = 0; i < names.size(); ++i)
            AM_STD::sprintvN(out[i], sizeof(AM_SlotName), "%s", names[i].c_str());
        return out;
    }
};

} // namespace

// Takes ownership of the columns and buttons, which the destructor deletes. The steps build on
// each other: the element list feeds gatherSlots, which makes the name tables and counts that
// setupColoursAndGraphics receives, and the defaults come last, over whatever the earlier steps
// put into the described values.
AM_View_AbstractTableControl::AM_View_AbstractTableControl(
    AM_ViewMan* viewMan, const AM_Rect& rect, std::vector<AbstractTableColumn*> tableColumns,
    std::vector<TableToolbarButton*> tableButtons)
    : AM_FontControl(viewMan, rect), columns(std::move(tableColumns)),
      buttons(std::move(tableButtons))
{
    // Columns go in before buttons, and this order decides both the numbering of the slots and the
    // order in which properties are listed.
    for (AbstractTableColumn* column : columns)
        elements.push_back(column);
    for (TableToolbarButton* button : buttons)
        elements.push_back(button);
    // Runs before attachToTable, so each element already has its slot numbers when it meets its
    // table.
    gatherSlots();
    for (AbstractTableColumn* column : columns)
        column->attachToTable(this);
    for (TableToolbarButton* button : buttons)
        button->attachToTable(this);
    setupColoursAndGraphics(0, 0, nullptr, 0, nullptr, colourNameCount, colourNames.get(),
                            graphicNameCount, graphicNames.get(), true);
    // During construction a call reaches this class's getPropertyDescriptors and not an override
    // further down. A derived table that lists more properties has to set their defaults in its
    // own constructor.
    applyDescriptorDefaults();
}

AM_View_AbstractTableControl::~AM_View_AbstractTableControl()
{
    // The tables linked to this one forget it while it is still a table
    // (the control's own notice comes when only the control is left). A
    // table deleted in the skin editor is freed with its undo record, and
    // its partners would reach it at their next draw. A relink may leave a
    // table naming this one as master that this one no longer names, so
    // the notice goes to every control.
    sendMessage(AM_ViewKind::kControl, AM_ViewMsg::kGoingAway, 0, nullptr);
    // The elements list holds these same pointers and owns none of them; deleting through it as
    // well would free each column and button twice.
    for (AbstractTableColumn* column : columns)
        delete column;
    for (TableToolbarButton* button : buttons)
        delete button;
}

// Works in two passes over the elements: the first collects the names, the second hands out the
// numbers. Two elements that use one name end up sharing the slot of its last occurrence, and so
// share its colour or graphic.
void AM_View_AbstractTableControl::gatherSlots()
{
    SlotGatherer colourSlots;
    SlotGatherer graphicSlots;
    for (const char* name : kOwnColourNames)
        colourSlots.add(name);
    for (const char* name : kOwnGraphicNames)
        graphicSlots.add(name);
    // The table's own names are in already, so the elements' entries start at colour 13 and
    // graphic 2.
    for (AM_ViewControl_Element* element : elements)
    {
        for (int32_t i = 0; i < element->getColourInfoCount(); ++i)
            colourSlots.add(element->getColourInfoName(i));
        for (int32_t i = 0; i < element->getGraphicInfoCount(); ++i)
            graphicSlots.add(element->getGraphicInfoName(i));
    }
    // An element that names "Text" gets the number of the entry an element added, 13 or higher,
    // and not the table's own slot 2. The table's text colour and that of its elements can
    // therefore be set apart although the names are equal.
    for (AM_ViewControl_Element* element : elements)
    {
        for (int32_t i = 0; i < element->getColourInfoCount(); ++i)
            element->setColourSlot(i, colourSlots.lastOf(element->getColourInfoName(i)));
        for (int32_t i = 0; i < element->getGraphicInfoCount(); ++i)
            element->setGraphicSlot(i, graphicSlots.lastOf(element->getGraphicInfoName(i)));
    }
    colourNames = colourSlots.table();
    graphicNames = graphicSlots.table();
    // The counts leave out the spare empty entry at the end of each table.
    colourNameCount = static_cast<int32_t>(colourSlots.names.size());
    graphicNameCount = static_cast<int32_t>(graphicSlots.names.size());
}

// The names cut to 31 characters: an element's slot number is that of the
// cut name.
void AM_View_AbstractTableControl::applyDescriptorDefaults()
{
    // The list covers the font control's properties, the table's own and those of the elements, so
    // one pass sets the defaults of them all.
    AM_View_Property d[kMaxDescriptors];
    const int32_t n = getPropertyDescriptors(d);
    for (int32_t i = 0; i < n; ++i)
    {
        // A descriptor without an address has no variable to fill.
        if (!d[i].value)
            continue;
        // The type tag decides how the address is written, so it must match the member behind it:
        // an integer tagged kFloat would receive the bit pattern of a float. Defaults are stored
        // as floats and lose any fraction when they go into an integer.
        if (d[i].type == AM_PropertyType::kFloat)
            *static_cast<float*>(d[i].value) = d[i].defaultValue;
        else if (d[i].type == AM_PropertyType::kInteger)
            *static_cast<int32_t*>(d[i].value) = static_cast<int32_t>(d[i].defaultValue);
        else
            AM_STD::log("AM_View_AbstractTableControl::AM_View_AbstractTableControl Error missing "
                        "value type");
    }
}

// Each record points straight at a member, so writing through it changes the table at once but
// moves nothing until updateLayout runs. The caller's array needs room for kPropertyCount records.
// That constant has to equal the number filled in here, because getPropertyDescriptors places the
// elements' records right after that many.
int32_t AM_View_AbstractTableControl::ownDescriptors(AM_View_Property* d)
{
    using namespace AM_PropertyType;
    d[0] = {kFloat, "headerFontSize", nullptr, &headerFontSize, 0, 50, 10, 1};
    d[1] = {kInteger, "maxDisplayedRows", nullptr, &maxDisplayedRows, 1, 70, 15, 1};
    d[2] = {kFloat, "gapYRow", nullptr, &gapYRow, 1, 50, 10, 1};
    d[3] = {kFloat, "gapXColumn", nullptr, &gapXColumn, 1, 50, 10, 1};
    d[4] = {kFloat, "rowHeightFactor", nullptr, &rowHeightFactor, 1, 10, 1.2f, 0.1f};
    d[5] = {kFloat, "headerOffsetY", nullptr, &headerOffsetY, 0, 200, 10, 1};
    d[6] = {kFloat, "offsetYToolbar", nullptr, &offsetYToolbar, 0, 200, 20, 1};
    d[7] = {kFloat, "offsetXRowIndex", nullptr, &offsetXRowIndex, 1, 200, 10, 1};
    d[8] = {kFloat, "widthScrollbar", nullptr, &widthScrollbar, 1, 200, 10, 1};
    d[9] = {kFloat, "offsetXScrollbar", nullptr, &offsetXScrollbar, 0, 200, 0, 1};
    return kPropertyCount;
}

// Builds one list in a fixed order: font control, table, then the elements in their order. The
// array passed in must hold kMaxDescriptors records. Element records beyond that limit are
// dropped, with one log line for the lot, and the count returned covers just those stored.
int32_t AM_View_AbstractTableControl::getPropertyDescriptors(AM_View_Property* d)
{
    int32_t n = AM_FontControl::getPropertyDescriptors(d);
    n += ownDescriptors(d + n);
    bool tooMany = false;
    for (AM_ViewControl_Element* element : elements)
    {
        // The element writes into this small buffer first, so that the limit can be checked for
        // each record before it goes into the caller's array. An element may list at most
        // kElementDescriptors records.
        AM_View_Property part[kElementDescriptors];
        const int32_t count = element->getPropertyDescriptors(part);
        for (int32_t i = 0; i < count; ++i)
        {
            if (n < kMaxDescriptors)
                d[n++] = part[i];
            else
                tooMany = true;
        }
    }
    if (tooMany)
        AM_STD::log("ERROR: wow?! many properties?");
    return n;
}

// ------------------------------------------------------------- properties

namespace
{

bool is(const char* name, const char* wanted)
{
    return std::strcmp(name, wanted) == 0;
}

} // namespace

// Hands the property to the font control first, then deals with the table's links and text
// settings. Links arrive as control names, so the named control must already be in the tree when
// the property is set.
void AM_View_AbstractTableControl::setProperty(const char* name, int32_t id, const char* value)
{
    AM_FontControl::setProperty(name, id, value);
    if (!name)
        return;
    // From here on the value is searched for, scanned and printed as text, so null becomes an
    // empty string.
    value = value ? value : "";
    AM_ViewMan* viewMan = getViewMan();
    AM_ViewControl* root = viewMan ? viewMan->getRootPane() : nullptr;
    // The search may answer an object that is not a control; the cast turns that into null, which
    // is then reported like a missing name.
    auto* found = root ? dynamic_cast<AM_ViewControl*>(root->findDescendant(value)) : nullptr;
    if (is(name, "deleteAllPane"))
    {
        if (found)
            deleteAllPane = found;
        else
            AM_printLine("WOOOPS... %s wants deleteAllPane %s, but it doesn't exist...\n",
                         getName(), value);
    }
    else if (is(name, "masterTable"))
    {
        if (!found)
        {
            AM_printLine("WOOOPS... %s wants masterTable %s, but it doesn't exist...\n", getName(),
                         value);
            // A refused or unknown master leaves the present link and the layout as they were.
            return;
        }
        if (!linkMaster(found))
        {
            AM_STD::log("%s refuses masterTable %s: it is not another table of its type outside "
                        "its own chain",
                        getName(), value);
            return;
        }
    }
    else if (is(name, "displayTextAlignment"))
        SScanf(value, "%d", &fontAlignment);
    else if (is(name, "displayTextVAlignment"))
        SScanf(value, "%d", &fontVAlignment);
    else if (is(name, "displayTextSize"))
        SScanf(value, "%f", &displayTextSize);
    else if (is(name, "displayTextVOffset"))
        SScanf(value, "%f", &fontVOffset);
    else if (is(name, "calculatedOffsetXScrollbar"))
        SScanf(value, "%f", &calculatedOffsetXScrollbar);
    // Reached also for names that only the font control knows, so a size or gap it has stored
    // moves the columns, scrollbar and toolbar as well.
    updateLayout();
    invalidate();
}

// Writes links as control names, which setProperty looks up again on reading. The slave link is
// not written, since linkMaster restores it from the other end when the masterTable line is read.
void AM_View_AbstractTableControl::outputProperties(std::string* out)
{
    AM_FontControl::outputProperties(out);
    if (!out)
        return;
    const std::string me = AM_STD::quotableText(getName());
    if (deleteAllPane)
        AM_ScriptText::append(*out,
                              "\nPROPERTY control='%s' name='deleteAllPane' id='1' value='%s'",
                              me.c_str(), AM_STD::quotableText(deleteAllPane->getName()).c_str());
    if (masterTable)
        AM_ScriptText::append(*out, "\nPROPERTY control='%s' name='masterTable' id='1' value='%s'",
                              me.c_str(), AM_STD::quotableText(masterTable->getName()).c_str());
}

// Keeps the three plain pointers to other controls valid: each is dropped when its control
// announces that it is going away. The font control receives every message too, whether or not it
// was used here.
void AM_View_AbstractTableControl::receiveMessage(AM_Object* sender, uint32_t message,
                                                  uint32_t argument, void* pointer)
{
    if (message == AM_ViewMsg::kGoingAway && sender)
    {
        if (sender == masterTable)
            masterTable = nullptr;
        if (sender == slaveTable)
            slaveTable = nullptr;
        if (sender == deleteAllPane)
        {
            deleteAllPane = nullptr;
            // The flag tells that the pane has been seen open, which means nothing once the pane
            // is gone.
            deleteAllPaneShown = false;
        }
    }
    else if (message == AM_ViewMsg::kControlCloned && pointer)
        takeCopyOfNamed(*static_cast<AM_ViewControl*>(pointer));
    AM_FontControl::receiveMessage(sender, message, argument, pointer);
}

// ------------------------------------------------------------------ copies

void AM_View_AbstractTableControl::cloned(AM_ViewControl* copy)
{
    AM_FontControl::cloned(copy);
    copyLinksTo(copy);
}

void AM_View_AbstractTableControl::copyLinksTo(AM_ViewControl* copy)
{
    // A copy that is not a table has no links to receive.
    auto* table = dynamic_cast<AM_View_AbstractTableControl*>(copy);
    if (!table)
        return;
    // The master's own continuation stays with this table: the copy only
    // counts the master's rows before its own.
    table->masterTable = masterTable;
    table->deleteAllPane = deleteAllPane;
    // A table with a master lays out no toolbar, as a read master line does.
    table->updateLayout();
    // Catches controls that were copied before this table was. Those copied later arrive through
    // the kControlCloned message, so the order in which a group is copied does not matter.
    if (masterTable || deleteAllPane)
        forEachControlOfEditor([table](AM_ViewControl* control)
                               { table->takeCopyOfNamed(*control); });
}

// Compares this table's links with those of the table it was copied from, given the newly made
// control. A table without such a prototype is no copy and keeps its links.
void AM_View_AbstractTableControl::takeCopyOfNamed(AM_ViewControl& made)
{
    const auto* source = dynamic_cast<const AM_View_AbstractTableControl*>(getPrototype());
    if (!source)
        return;
    takeCopyFor(deleteAllPane, source->deleteAllPane, made);
    // The master is taken through the chain's own link, which tells the
    // master's copy that this copy continues it.
    AM_ViewControl* master = masterTable;
    // Works on a local pointer, so masterTable changes only if linkMaster accepts the new control.
    // The original master goes on naming the original table as its slave, because linkMaster
    // clears that link only where it names this copy.
    if (takeCopyFor(master, source->masterTable, made) && linkMaster(master))
    {
        updateLayout();
        invalidate();
    }
}

// ------------------------------------------------------------------ chains

bool AM_View_AbstractTableControl::canLinkMaster(const AM_ViewControl* candidate) const
{
    const auto* table = dynamic_cast<const AM_View_AbstractTableControl*>(candidate);
    // The type names must be equal, so a table of a derived type with its own name cannot continue
    // this one. A null candidate fails the cast and is refused here as well.
    if (!table || table == this || std::strcmp(table->getTypeName(), getTypeName()) != 0)
        return false;
    // Neither this table's followers nor, through a link left behind, the
    // tables before the candidate may include this table.
    int32_t steps = 0;
    // Looks through the tables that follow this one. With A before B before C, A may not take C as
    // its master, as that would close a ring; C may take A, since nothing follows C and nothing
    // comes before A.
    for (const AM_View_AbstractTableControl* t = slaveTable; t && steps < kMaxChain;
         t = t->slaveTable, ++steps)
        if (t == table || t == this)
            return false;
    steps = 0;
    for (const AM_View_AbstractTableControl* t = table->masterTable; t && steps < kMaxChain;
         t = t->masterTable, ++steps)
        if (t == this)
            return false;
    // A candidate with kMaxChain or more tables before it is refused. The same limit ends the walk
    // if those tables form a ring that does not include this one.
    return steps < kMaxChain;
}

// Sets both ends of the link, or changes nothing and answers false. Layout and redraw are left to
// the caller.
bool AM_View_AbstractTableControl::linkMaster(AM_ViewControl* candidate)
{
    if (!canLinkMaster(candidate))
        return false;
    auto* table = static_cast<AM_View_AbstractTableControl*>(candidate);
    // The old master may have been given another follower in the meantime, so its link is cleared
    // only while it still names this table.
    if (masterTable && masterTable != table && masterTable->slaveTable == this)
        masterTable->setSlaveLink(nullptr);
    masterTable = table;
    table->setSlaveTable(this);
    return true;
}

// ------------------------------------------------------------------ layout

void AM_View_AbstractTableControl::updateLayout()
{
    // Recomputes positions and size from the properties alone, so it can be repeated without
    // drift. With row height 12, 15 rows and a row gap of 10, the rows take 14 * 10 + 15 * 12 =
    // 320 and the pitch is 22; with a header offset of 10 the table without a toolbar is 335 high.
    const float rh = getRowHeight();
    float x = offsetXRowIndex;
    for (AbstractTableColumn* column : columns)
    {
        // A trigger column is as wide as a row is high, which makes its cells square. The width
        // has to be set before it is added to x, or the following columns would be placed by the
        // old one.
        if (column->isTrigger())
            column->setWidth(rh);
        column->setX(x);
        x += column->getWidth() + gapXColumn;
    }
    // Without columns the scrollbar is placed from the row index offset instead.
    const AbstractTableColumn* last = columns.empty() ? nullptr : columns.back();
    const float lastRight = last ? last->getX() + last->getWidth() : offsetXRowIndex;
    calculatedOffsetXScrollbar = lastRight + gapXColumn + offsetXScrollbar;
    const auto rows = static_cast<float>(maxDisplayedRows);
    rowsAreaHeight = (rows - 1.0f) * gapYRow + rows * rh;
    rowPitch = gapYRow + rh;
    // Only a stand-alone table reserves room for the scrollbar. Columns ending at 170, with a
    // column gap of 10, a scrollbar 10 wide and no extra offset, give 170 + 10 + 10 + 5 = 195,
    // against 180 for a table within a chain.
    float width = isStandAlone() ? trunc(calculatedOffsetXScrollbar + widthScrollbar + 5.0f)
                                 : lastRight + 10.0f;
    float height = trunc(rowsAreaHeight + headerOffsetY + 5.0f);
    // Must agree with draw, which paints the buttons under the same condition on masterTable.
    if (!buttons.empty() && !masterTable)
    {
        float bx = offsetXRowIndex;
        for (TableToolbarButton* button : buttons)
        {
            // A button's offset is the gap on its left and counts towards the next one. Starting
            // at 10, buttons 40 and 30 wide with offsets of 5 stand at 15 and 60.
            button->setX(bx + button->getOffsetX());
            bx += button->getWidth() + button->getOffsetX();
            button->setY(rowsAreaHeight + offsetYToolbar);
            button->setHeight(rh);
        }
        const TableToolbarButton* lastButton = buttons.back();
        // With a toolbar the width takes in the scrollbar even if the table is not stand-alone.
        width = trunc(widthScrollbar + calculatedOffsetXScrollbar + 5.0f);
        height = trunc(lastButton->getHeight() + lastButton->getY() + headerOffsetY + 5.0f);
    }
    resizeTo(width, height);
}

// ----------------------------------------------------------------- drawing

void AM_View_AbstractTableControl::resolveColours()
{
    AM_ViewMan* viewMan = getViewMan();
    // Gives null when there is no view manager, so any resolved colour may be null and the drawing
    // code tests for that.
    const auto named = [viewMan](const char* name)
    { return viewMan ? viewMan->findColour(name) : nullptr; };
    const auto slotOr = [this](int32_t slot, AM_Colour* fallback)
    {
        AM_Colour* c = getColour(slot);
        return c ? c : fallback;
    };
    colours.border = slotOr(kBorder, named("black"));
    colours.borderInactive = slotOr(kBorderInactive, named("black"));
    // The backgrounds have no fallback: left unset, they stay null and the cells are not filled.
    colours.background = getColour(kBackground);
    colours.backgroundInactive = getColour(kBackgroundInactive);
    colours.text = slotOr(kText, named("white"));
    colours.textInactive = slotOr(kTextInactive, named("white"));
    colours.textHighlight = slotOr(kTextHighLight, named("red"));
    // From here on the fallbacks are colours resolved above, so the order of these lines matters:
    // border before header text, background before current row, text before current row text.
    colours.headerText = slotOr(kHeaderTextColour, colours.border);
    // If "currentRowBG" is unset, the current row takes the ordinary background, and blue only if
    // that is unset too.
    colours.currentRowBackground =
        slotOr(kCurrentRowBG, colours.background ? colours.background : named("blue"));
    colours.currentRowText = slotOr(kCurrentRowText, colours.text);
    colours.toolbarInactiveBackground = slotOr(kToolbarInactiveBG, colours.backgroundInactive);
    coloursResolved = true;
}

// Resolves colours, lays out in edit mode, then draws headers, rows, scrollbar and toolbar in that
// order. Row position and layout have to be settled before drawRows and drawScrollbar, which both
// read them.
void AM_View_AbstractTableControl::draw(AM_Context* context)
{
    if (!context)
        return;
    AM_ViewMan* viewMan = getViewMan();
    const bool editMode = viewMan && viewMan->isEditMode();
    // Outside edit mode the colours are looked up once and kept; in edit mode they may change
    // between two draws, so they are looked up each time.
    if (!coloursResolved || editMode)
        resolveColours();
    // Drawing sets this flag but does not clear it, so it still tells that the pane was open after
    // the pane has been hidden.
    if (deleteAllPane && deleteAllPane->isVisible(true))
        deleteAllPaneShown = true;
    context->setFont(font);
    context->setFontSize(fontSize);
    if (editMode)
        updateLayout();
    const float rh = getRowHeight();
    // A header font size of 0 switches the column titles off; the rows still start at
    // headerOffsetY.
    if (headerFontSize > 0.0f)
    {
        context->pushClip();
        if (colours.headerText)
            context->setPaint(colours.headerText);
        context->setFontSize(headerFontSize);
        for (AbstractTableColumn* column : columns)
            context->drawText(column->getHeaderText(),
                              {bounds.x + column->getX(), bounds.y + 1.0f, column->getWidth(), rh},
                              column->getAlignment(), 1);
        context->popClip();
    }
    // The number of rows may have shrunk since the last draw, so the scroll position is brought
    // into range before rows and handle are placed by it.
    clampFirstVisibleRow();
    drawRows(context);
    // A table that continues a master draws neither scrollbar nor toolbar.
    if (!masterTable)
    {
        if (isStandAlone())
            drawScrollbar(context);
        for (TableToolbarButton* button : buttons)
            button->draw(context, 0);
    }
}

void AM_View_AbstractTableControl::drawRows(AM_Context* context)
{
    // The header has left its own font size in the context, so the row size is set again.
    context->setFontSize(fontSize);
    const int32_t rowCount = getRowCount();
    const int32_t before = getChainRowOffset();
    const int32_t visible = getVisibleRowCount();
    for (int32_t i = 0; i < visible; ++i)
    {
        // Row numbers run through the whole chain: with 8 rows in the tables before this one and 3
        // scrolled away, the first line shows row 11, which drawRow labels "12".
        // currentAbsoluteRow is compared in the same count.
        const int32_t d = firstVisibleRow + i + before;
        int32_t state = d == currentAbsoluteRow ? 1 : 0;
        // The empty line for a new row comes right after the last row and takes precedence over
        // the current-row state. With 5 rows and none before them, it is row 5, labelled "6".
        if (d == rowCount && newRowVisible)
            state = 2;
        drawRow(context, d, state, static_cast<float>(i) * rowPitch + headerOffsetY);
    }
}

// State 1 is the current row, 2 the empty new row, and anything else an ordinary one. The y passed
// in is measured from the top of the control.
void AM_View_AbstractTableControl::drawRow(AM_Context* context, int32_t dataRow, int32_t state,
                                           float y)
{
    AM_Colour* frame = colours.border;
    AM_Colour* text = colours.text;
    AM_Colour* background = colours.background;
    if (state == 1)
    {
        // The current row changes its text and background but keeps the ordinary frame.
        text = colours.currentRowText;
        background = colours.currentRowBackground;
    }
    else if (state == 2)
    {
        frame = colours.borderInactive;
        text = colours.textInactive;
        background = colours.backgroundInactive;
    }
    const float rh = getRowHeight();
    char number[16];
    AM_STD::sprintv(number, "%d", dataRow + 1);
    if (colours.headerText)
        context->setPaint(colours.headerText);
    context->drawText(number, {bounds.x, bounds.y + y, fontSize * 4.0f, rh}, 2, 1);
    for (AbstractTableColumn* column : columns)
        column->drawCell(context, dataRow, y, rh, frame, text, background);
}

void AM_View_AbstractTableControl::drawTextCell(AM_Context* context, const char* text, float x,
                                                float y, float width, AM_Colour* frame,
                                                AM_Colour* textColour, AM_Colour* background,
                                                int32_t alignment)
{
    if (!context)
        return;
    const float rh = getRowHeight();
    // The inset of half a unit keeps the one-unit frame inside the cell: a cell at 10 and 50 wide
    // is framed from 10.5 to 59.5.
    const AM_Rect cell{bounds.x + x + 0.5f, bounds.y + y + 0.5f, width - 1.0f, rh - 1.0f};
    if (background)
    {
        context->setPaint(background);
        context->fillRect({cell.x + 0.5f, cell.y + 0.5f, cell.w - 1.0f, cell.h - 1.0f});
    }
    if (frame)
    {
        context->setPaint(frame);
        context->frameRect(cell, 1.0f);
    }
    // A cell without text still has its background and frame by now.
    if (!textColour || !text)
        return;
    context->setPaint(textColour);
    // A left-aligned text starts half a font size in. The text is given the
    // room left in the cell less the few pixels a text may run past its
    // width and still be drawn whole, placed so that such a text ends at the
    // cell's edge: a text that fits the cell is drawn whole and one that
    // does not is shortened with "...", inside the frame rather than over it
    // and into the next cell. The frame bounds whatever is drawn.
    const float indent = alignment == 0 ? fontSize * 0.5f : 0.0f;
    // With width 50, font size 10 and a slack of 2, left-aligned text starts 5 in and is given 50
    // - 5 - 2 = 43. Right-aligned text has no indent, starts 2 in and is given 48, ending at the
    // cell's edge.
    const float room = width - indent;
    // Overrun is given in pixels and divided by the scale to match the layout's units; a scale
    // that is not positive counts as 1, which avoids dividing by zero.
    const float scale = context->getScale() > 0.0f ? context->getScale() : 1.0f;
    // Limited to the room, so the width handed to drawText does not go below zero in a very narrow
    // cell.
    const float slack = std::min(context->overrunPixels() / scale, room);
    const float shift = alignment == 1 ? slack / 2.0f : alignment == 2 ? slack : 0.0f;
    context->pushClip();
    // Cuts at the cell's sides only; vertically the whole control is open, so fontVOffset can move
    // text past the cell's edges without clipping it there.
    context->intersectClipRect({cell.x + 0.5f, bounds.y, cell.w - 1.0f, bounds.h});
    context->drawText(
        text,
        {bounds.x + x + indent + shift, bounds.y + y + fontVOffset, room - slack, fontSize * 1.1f},
        alignment, fontVAlignment);
    context->popClip();
}

void AM_View_AbstractTableControl::drawCenteredTextCell(AM_Context* context, const char* text,
                                                        float x, float y, float width,
                                                        AM_Colour* frame, AM_Colour* textColour,
                                                        AM_Colour* background)
{
    drawTextCell(context, text, x, y, width, frame, textColour, background, 1);
}

// Answers the handle's top in the same coordinates as bounds and stores the track length, inner
// height, handle height and scroll step on the way. These members are valid only after a call, so
// it must run before they are read.
float AM_View_AbstractTableControl::getCurrentScrolHandleOffsetY()
{
    const float w = widthScrollbar;
    const int32_t n = getRowCount() + (newRowVisible ? 1 : 0);
    const int32_t m = maxDisplayedRows;
    trackLength = rowsAreaHeight - 2.0f * 1.2f * w;
    const float trackTop = bounds.y + headerOffsetY + 1.2f * w + 1.0f;
    const float innerTop = trackTop + 0.15f * w;
    innerTrackHeight = trackLength - 2.0f - 0.3f * w;
    const float h = innerTrackHeight;
    // The handle shows the visible share of the rows, at least twice the scrollbar's width and at
    // most the inner track. With width 10, a row area of 320 and 15 of 30 rows shown, the inner
    // track is 291 and the handle 145.5; an empty table gets a handle that fills the track.
    handleHeight =
        n > 0 ? std::min(std::max(static_cast<float>(m) * h / static_cast<float>(n), 2.0f * w), h)
              : h;
    // The way the handle moves per scrolled row. In the same example it is 145.5 / 15 = 9.7, so at
    // first row 15 the handle ends exactly at the bottom of the inner track. If all rows fit, the
    // step is 0 and the handle stays at the top.
    scrollStep = n > m ? (h - handleHeight) / static_cast<float>(n - m) : 0.0f;
    handleTop = n > m ? innerTop + static_cast<float>(getFirstVisibleRow()) * scrollStep : innerTop;
    return handleTop;
}

void AM_View_AbstractTableControl::drawScrollbar(AM_Context* context)
{
    const float w = widthScrollbar;
    const float x = bounds.x + calculatedOffsetXScrollbar;
    const float y = bounds.y + headerOffsetY;
    // Has to come before the rectangles below, which use the trackLength and innerTrackHeight it
    // computes.
    const float top = getCurrentScrolHandleOffsetY();
    const AM_Rect up{x + 0.5f, y + 0.5f, w - 1.0f, w - 1.0f};
    // Repeats the margins of getCurrentScrolHandleOffsetY, 1.2 and 0.15 times the width; changing
    // them in one place alone would move the handle out of its track.
    const AM_Rect track{x + 1.0f, y + 1.2f * w + 1.0f, w - 2.0f, trackLength - 2.0f};
    const AM_Rect inner{track.x + 0.15f * w, track.y + 0.15f * w, track.w - 0.3f * w,
                        innerTrackHeight};
    const AM_Rect down{x + 0.5f, y + rowsAreaHeight - w + 0.5f, w - 1.0f, w - 1.0f};
    if (colours.border)
    {
        context->setPaint(colours.border);
        context->frameRect(up, 1.0f);
    }
    if (AM_Graphic* g = getGraphic(kScrollUp))
        g->paintSimple(context, up, 0.0f);
    if (AM_Colour* bg = getColour(kScrollbarBG))
    {
        context->setPaint(bg);
        context->fillRect(track);
    }
    if (colours.border)
    {
        context->setPaint(colours.border);
        context->frameRect(track, 1.0f);
    }
    if (AM_Colour* handle = getColour(kScrollbarHandle))
    {
        context->setPaint(handle);
        context->fillRect({inner.x + 0.5f, top + 0.5f, inner.w - 1.0f, handleHeight - 1.0f});
    }
    if (colours.border)
    {
        context->setPaint(colours.border);
        context->frameRect(down, 1.0f);
    }
    if (AM_Graphic* g = getGraphic(kScrollDown))
        g->paintSimple(context, down, 0.0f);
}

// ------------------------------------------------------------------- menus

void AM_View_AbstractTableControl::appendValueMenuItems(int32_t menuTag, int32_t first,
                                                        int32_t last, int32_t current,
                                                        const AM_String32* names)
{
    AM_ViewMan* viewMan = getViewMan();
    if (!viewMan || !names)
        return;
    // Both ends are included, and names is indexed by the value itself, so it needs entries up to
    // last even when first is above 0. Each entry's data is the address of the name's text, which
    // must outlive the menu. A menuTag of 0 gives the same command as a master table choice, so
    // value menus in the skin editor need another tag.
    for (int32_t i = first; i <= last; ++i)
        viewMan->addMenuItem(0, AM_menuCommand(menuTag, AM_EditMenuCmd_ControlSpecific),
                             names[i].c_str(), this, i == current ? kTicked : kTickable,
                             reinterpret_cast<uintptr_t>(names[i].c_str()));
}

// Lists just the tables linkMaster would accept, with the present master ticked. The caller has to
// make sure there is a view manager.
void AM_View_AbstractTableControl::addMasterTableMenu(int32_t parentMenu)
{
    AM_ViewMan* viewMan = getViewMan();
    const int32_t menu = viewMan->addSubMenu(parentMenu, "Master Table", this, false);
    forEachViewControl(viewMan->getRootPane(),
                       [&](AM_ViewControl* control)
                       {
                           if (!canLinkMaster(control))
                               return;
                           viewMan->addMenuItem(menu, kMasterCommand, control->getName(), this,
                                                control == masterTable ? kTicked : kTickable,
                                                reinterpret_cast<uintptr_t>(control));
                       });
}

// Opens the edit menu, adds the base entries, the pane submenu and the master submenu, then closes
// it. The answer is false when no menu could be begun.
bool AM_View_AbstractTableControl::buildContextMenu(const AM_Point& point, bool open)
{
    AM_ViewMan* viewMan = beginEditMenu(point, open);
    if (!viewMan)
        return false;
    // The font control's version opens and closes a menu of its own; the table
    // wants only the base entries inside the menu it has opened.
    AM_ViewControl::buildContextMenu(point, false); // NOLINT(bugprone-parent-virtual-call)
    // Separators carry command 0, which handleMenuCommand answers as handled without doing
    // anything.
    viewMan->addMenuItem(0, 0, "-", this, kSeparatorFlag, 0);
    const int32_t panes = viewMan->addSubMenu(0, "Attach Pane", this, false);
    // The submenu's number travels as the message's argument and the present pane as its pointer.
    // A choice that comes back with kPaneCommand is handled in handleMenuCommand.
    sendMessage(AM_ViewKind::kControl, AM_ViewMsg::kContainerEntries, static_cast<uint32_t>(panes),
                deleteAllPane);
    viewMan->addMenuItem(0, 0, "-", this, kSeparatorFlag, 0);
    if (viewMan->getRootPane())
        addMasterTableMenu(0);
    viewMan->addMenuItem(0, 0, "-", this, kSeparatorFlag, 0);
    return endEditMenu(open);
}

bool AM_View_AbstractTableControl::handleMenuCommand(const AM_Point& point, int32_t menuContext,
                                                     int32_t entryIndex, const AM_MenuEntry* entry)
{
    if (!entry || entry->command == 0)
        return true;
    AM_ViewMan* viewMan = getViewMan();
    AM_ViewControl* root = viewMan ? viewMan->getRootPane() : nullptr;
    // The entry's data names a control of this editor's tree: it is looked
    // up there rather than trusted as an address.
    const auto inTree = [root](uint64_t data)
    {
        // Stays null if no control in the tree has this address, for instance because it was
        // deleted while the menu was open.
        AM_ViewControl* found = nullptr;
        if (root)
            forEachViewControl(root,
                               [&](AM_ViewControl* c)
                               {
                                   if (reinterpret_cast<uintptr_t>(c) == data)
                                       found = c;
                               });
        return found;
    };
    if (menuContext == AM_MenuType_EditMenu && entry->command == kMasterCommand)
    {
        // A null from the lookup is refused by canLinkMaster, so the old master stays.
        linkMaster(inTree(entry->data));
        // A redraw is enough here, since draw lays the table out again in edit mode.
        invalidate();
        return true;
    }
    if (menuContext == AM_MenuType_EditMenu && entry->command == kPaneCommand)
    {
        // An entry whose control is gone leaves the present pane attached.
        if (AM_ViewControl* pane = inTree(entry->data))
            deleteAllPane = pane;
        invalidate();
        return true;
    }
    const bool handled = AM_FontControl::handleMenuCommand(point, menuContext, entryIndex, entry);
    // Other commands may have changed a font or a size, so in edit mode the layout is renewed
    // after the font control has dealt with them.
    if (viewMan && viewMan->isEditMode())
    {
        updateLayout();
        invalidate();
    }
    return handled;
}
