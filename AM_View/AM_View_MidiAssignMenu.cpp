// The MIDI assignment table: its columns, buttons and interactions, the
// assignable parameters and the working copy's rows.
#include "AM_View/AM_View_MidiAssignMenu.h"

#include "AM_View/AM_ViewMan.h"
#include "AM_View/AM_View_Interface.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/AM_AudioObject.h"
#include "AudioModulesFrame/framework/ParamInfo.h"
#include "ObjectLibrary/AM_PreferencesView.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace
{

// Gives null for a null table and for one of another class, which is why the columns and
// interactions test the result before using it.
AM_View_MidiAssignMenu* midiTable(AM_View_AbstractTableControl* table)
{
    return dynamic_cast<AM_View_MidiAssignMenu*>(table);
}

// A field of a row's record: channel, controller, mode, type or parameter.
using FieldRead = int32_t (*)(const MidiAssign&);
using FieldWrite = void (*)(MidiAssign&, int32_t);

// The text of this column is put together for each row by the table's parameterText, so the cell
// is drawn here and not from a fixed list of names as in the enum columns.
class MidiAssignMenuTableColumn_Parameter : public AbstractTableColumn
{
public:
    explicit MidiAssignMenuTableColumn_Parameter(AbstractTableColumnInteraction* interaction)
        : AbstractTableColumn("Parameter", 0, AM_View_MidiAssignMenu::kParameterColumn, interaction)
    {
    }
    std::string getWidthPropertyName() const override { return "widthParamName"; }
    void drawCell(AM_Context* context, int32_t dataRow, float y, float, AM_Colour* frame,
                  AM_Colour* text, AM_Colour* background) override
    {
        if (AM_View_MidiAssignMenu* owner = midiTable(table))
            owner->drawTextCell(context, owner->parameterText(dataRow).c_str(), x, y, width, frame,
                                text, background, alignment);
    }
};

// One class serves four columns; the property name passed in lets each take its width from its own
// property.
class MidiAssignMenuTableColumn_Enum : public GenericTableColumn_Enum
{
public:
    MidiAssignMenuTableColumn_Enum(const char* header, const char* widthName, int32_t id,
                                   IntValueInteraction* interaction, const AM_String32* names,
                                   int32_t count)
        : GenericTableColumn_Enum(header, 0, id, interaction, names, count), property(widthName)
    {
    }
    std::string getWidthPropertyName() const override { return property; }

private:
    std::string property;
};

// Reads and writes one field of the row's record.
template <typename Base>
class FieldInteraction : public Base
{
public:
    // The two functions say which field of the record is meant, and the remaining arguments go on
    // to the base interaction. Lambdas passed here must not capture anything, or they would not
    // convert to plain function pointers.
    template <typename... A>
    FieldInteraction(FieldRead reader, FieldWrite writer, A... args)
        : Base(args...), read(reader), write(writer)
    {
    }
    // A row without a record reads as 0, and a write to it is dropped. Records are fetched anew
    // for each access, so a dragged row is read from and written to its drag copy.
    int32_t getValue(int32_t r) override
    {
        const MidiAssign* assign = owner() ? owner()->record(r) : nullptr;
        return assign ? read(*assign) : 0;
    }
    void setValue(int32_t r, int32_t value) override
    {
        if (MidiAssign* assign = owner() ? owner()->record(r) : nullptr)
            write(*assign, value);
    }

protected:
    // The this-> is needed because the base is a template parameter: a bare name would not be
    // looked up in it.
    AM_View_MidiAssignMenu* owner() const { return midiTable(this->table); }

private:
    FieldRead read;
    FieldWrite write;
};

// Channels 1 to 16, and 0 below them: any channel, which a file or a learn
// may give and which a drag must be able to give back.
class MidiAssignMenu_ChannelInteraction : public FieldInteraction<DragIntValueInteraction>
{
public:
    MidiAssignMenu_ChannelInteraction()
        : FieldInteraction([](const MidiAssign& a) -> int32_t { return a.channel; },
                           [](MidiAssign& a, int32_t v) { a.channel = static_cast<uint8_t>(v); },
                           2.0f / 17.0f, 0, 16)
    {
    }
    // Channel 0 lies outside the names and shows as "0".
    int32_t getDisplayIndex(int32_t r) override { return getValue(r) - 1; }
};

class MidiAssignMenu_ControllerInteraction : public FieldInteraction<DragIntValueInteraction>
{
public:
    MidiAssignMenu_ControllerInteraction()
        : FieldInteraction([](const MidiAssign& a) -> int32_t { return a.controller; },
                           [](MidiAssign& a, int32_t v) { a.controller = static_cast<uint8_t>(v); },
                           2.0f / 17.0f, 1, 127)
    {
    }
    // A 14-bit pair is named after its high-order controller and partner.
    int32_t getDisplayIndex(int32_t r) override
    {
        const MidiAssign* assign = owner() ? owner()->record(r) : nullptr;
        if (!assign)
            return -1;
        const bool pair = assign->controllerType == MidiControllerType::kContinuous14bit &&
                          assign->controller < 32;
        // Controller 7 shows name 6. As a 14-bit pair, controller 1 shows 0 + 128 = 128 and
        // controller 31 shows 158, the last of the 159 names handed to the column in create. From
        // 32 up a controller shows its single name whatever the type.
        return assign->controller - 1 + (pair ? 128 : 0);
    }
};

class MidiAssignMenu_ModeInteraction : public FieldInteraction<ValueChooserMenuInteraction>
{
public:
    MidiAssignMenu_ModeInteraction()
        : FieldInteraction([](const MidiAssign& a) -> int32_t { return a.mode; },
                           [](MidiAssign& a, int32_t v) { a.mode = static_cast<uint8_t>(v); })
    {
    }
    int32_t getDisplayIndex(int32_t r) override
    {
        // The record keeps the mode's own value, which is not its place in the list of names for
        // the later modes, so it is translated for display.
        return AM_View_MidiAssignMenu::modeDisplayIndex(static_cast<uint32_t>(getValue(r)));
    }
    bool onMouseDown(const AM_Point& position, uint32_t, int32_t r) override
    {
        if (owner())
            owner()->openModeMenu(position, r);
        return false;
    }
};

class MidiAssignMenu_TypeInteraction : public FieldInteraction<ValueChooserMenuInteraction>
{
public:
    MidiAssignMenu_TypeInteraction()
        : FieldInteraction([](const MidiAssign& a) -> int32_t { return a.controllerType; },
                           [](MidiAssign& a, int32_t v)
                           { a.controllerType = static_cast<uint8_t>(v); })
    {
    }
    bool onMouseDown(const AM_Point& position, uint32_t, int32_t r) override
    {
        if (owner())
            owner()->openTypeMenu(position, r);
        return false;
    }
};

class MidiAssignMenuTable_ParameterInteraction
    : public FieldInteraction<ValueChooserMenuInteraction>
{
public:
    MidiAssignMenuTable_ParameterInteraction()
        : FieldInteraction([](const MidiAssign& a) -> int32_t { return a.paramID; },
                           [](MidiAssign& a, int32_t v) { a.paramID = v; })
    {
    }
    bool onMouseDown(const AM_Point& position, uint32_t, int32_t r) override
    {
        if (owner())
            owner()->openParameterMenu(position, r);
        return false;
    }
};

class MidiAssignMenuTable_DeleteInteraction : public AbstractTriggerColumnInteraction
{
public:
    // The table does the deleting, as it knows the working copy behind the row.
    void trigger(int32_t dataRow) override
    {
        if (AM_View_MidiAssignMenu* owner = midiTable(table))
            owner->deleteRow(dataRow);
    }
};

class MidiAssignMenuTable_AddNewRowInteraction : public AbstractTriggerColumnInteraction
{
public:
    // Adding just shows the empty row; no assignment is made here. The row stands behind the last
    // one and its values are kept in newAssign.
    void trigger(int32_t) override
    {
        if (table)
            table->setNewRowVisible(true);
    }
};

class MidiAssignMenuTable_DeleteAllInteraction : public AbstractTriggerColumnInteraction
{
public:
    void trigger(int32_t) override
    {
        if (AM_View_MidiAssignMenu* owner = midiTable(table))
            owner->deleteAllMidiAssigns();
    }
};

// The two toolbar buttons differ from their base classes in the interaction they trigger and in
// the names of the properties that give their width and offset.
class MidiTableAddRowButton : public TableToolbarAddRowButton
{
public:
    MidiTableAddRowButton()
        : TableToolbarAddRowButton("Add", new MidiAssignMenuTable_AddNewRowInteraction(), 0)
    {
    }
    std::string getWidthPropertyName() const override { return "widthAddButton"; }
    std::string getOffsetXPropertyName() const override { return "offsetXAddButton"; }
};

class MidiTableDeleteAllButton : public TableToolbarDeleteAllButton
{
public:
    MidiTableDeleteAllButton()
        : TableToolbarDeleteAllButton("Delete All", new MidiAssignMenuTable_DeleteAllInteraction(),
                                      1)
    {
    }
    std::string getWidthPropertyName() const override { return "widthDeleteAll"; }
    std::string getOffsetXPropertyName() const override { return "offsetXDeleteAll"; }
};

// Of two names sharing a stem, the one with a one-digit number comes before
// the one with a two-digit number ("Osc9" before "Osc10"); otherwise byte
// order.
bool comesBefore(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
    {
        const std::string& shorter = a.size() < b.size() ? a : b;
        const std::string& longer = a.size() < b.size() ? b : a;
        // The names are compared without the shorter one's last character: "Osc9" and "Osc10"
        // share "Osc", so the shorter comes first. Digits are not looked for, so "Env" also comes
        // before "Enter", against byte order. The empty test keeps size() - 1 from wrapping round.
        if (!shorter.empty() &&
            longer.compare(0, shorter.size() - 1, shorter, 0, shorter.size() - 1) == 0)
            return &shorter == &a;
    }
    // Reached for names of equal length and for those whose stems differ.
    return std::strcmp(a.c_str(), b.c_str()) < 0;
}

} // namespace

// ------------------------------------------------------------ construction

AM_ViewControl* AM_View_MidiAssignMenu::create(AM_ViewMan* viewMan, const AM_Rect& rect)
{
    // The columns get their interactions here, and each enum column gets its names with their
    // count. An index outside that count has no name, as with channel 0, whose index is -1.
    std::vector<AbstractTableColumn*> columns = {
        new MidiAssignMenuTableColumn_Parameter(new MidiAssignMenuTable_ParameterInteraction()),
        new MidiAssignMenuTableColumn_Enum("Channel", "widthChannel", kChannelColumn,
                                           new MidiAssignMenu_ChannelInteraction(),
                                           MidiChannelNames().data(), 16),
        new MidiAssignMenuTableColumn_Enum("Controller", "widthControllerNr", kControllerColumn,
                                           new MidiAssignMenu_ControllerInteraction(),
                                           MidiControllerNumberNames().data(), 159),
        new MidiAssignMenuTableColumn_Enum("Mode", "widthMode", kModeColumn,
                                           new MidiAssignMenu_ModeInteraction(),
                                           MidiAssignModeNames().data(), 15),
        new MidiAssignMenuTableColumn_Enum("Type", "widthResolution", kTypeColumn,
                                           new MidiAssignMenu_TypeInteraction(),
                                           MidiControllerTypeNames().data(), 4),
        new GenericTableColumn_NoHeaderTrigger(
            "Delete", kDeleteColumn, new MidiAssignMenuTable_DeleteInteraction(), "Delete")};
    std::vector<TableToolbarButton*> buttons = {new MidiTableAddRowButton(),
                                                new MidiTableDeleteAllButton()};
    return new AM_View_MidiAssignMenu(viewMan, rect, columns, buttons);
}

AM_View_MidiAssignMenu::AM_View_MidiAssignMenu(AM_ViewMan* viewMan, const AM_Rect& rect,
                                               std::vector<AbstractTableColumn*> tableColumns,
                                               std::vector<TableToolbarButton*> tableButtons)
    : AM_View_AbstractTableControl(viewMan, rect, std::move(tableColumns), std::move(tableButtons))
{
    // The id in the name tells several of these tables apart.
    char name[AM_GuiObject::kNameBytes];
    AM_STD::sprintv(name, "%s %d", "MidiAssignMenu", static_cast<int32_t>(getId()));
    setName(name);
    setFactory(&create);
    // The starting values of the empty row. Its paramID of 0 is a valid parameter number, so
    // parameterText tests for the new row first and shows it as not assigned.
    newAssign.channel = 1;
    newAssign.controller = 1;
    newAssign.paramID = 0;
    newAssign.mode = MidiAssignMode::kNormal;
    newAssign.controllerType = MidiControllerType::kContinuous7bit;
    // This gap differs from the property's own default, which outputProperties must allow for;
    // change the start value through the constant, so that both stay in step.
    gapYRow = kInitialRowGap;
    gapXColumn = 10.0f;
    displayTextSize = 9.0f;
    collectParameters();
    updateLayout();
}

// With a null text the base class is still called and nothing is added to it.
void AM_View_MidiAssignMenu::outputProperties(std::string* out)
{
    AM_View_AbstractTableControl::outputProperties(out);
    if (!out)
        return;
    // The table starts with another gap than the property's default: the
    // default set in the inspector is written too, or the skin read again
    // would give the starting gap.
    static constexpr AM_InitialValue kInitialValues[] = {{"gapYRow", kInitialRowGap}};
    AM_View_Property::writeInitialValueLines(*out, *this, kInitialValues,
                                             static_cast<int32_t>(std::size(kInitialValues)),
                                             "PROPERTY", "control", getName(), 0);
}

// Fills the lists the menus and parameterText work with. It appends without clearing, so it is
// meant to run once, from the constructor; a second run would enter the parameters twice. The
// ParamInfo pointers are borrowed from the provider and must not outlive it.
void AM_View_MidiAssignMenu::collectParameters()
{
    AM_View_Interface* p = provider();
    if (!p)
        return;
    const int32_t count = p->getNumParameters(false);
    for (int32_t i = 0; i < count; ++i)
    {
        ParamInfo* info = p->getParamInfo(i, false);
        if (AM_ViewControl::isLearnableParameter(info))
            learnableParams.push_back(info);
    }
    // Gathers the module names in order of first appearance. A parameter without a module, or with
    // a nameless one, adds no name here but stays among the learnable parameters.
    for (const ParamInfo* info : learnableParams)
    {
        const AM_ModuleInfo* module = p->getModuleInfo(info->moduleIndex);
        if (!module)
        {
            AM_STD::log("no module info??");
            continue;
        }
        if (module->shortName[0] == 0)
        {
            AM_STD::log("what?? no module name?");
            continue;
        }
        // The search keeps a module with many learnable parameters from being entered more than
        // once.
        if (std::find(moduleNames.begin(), moduleNames.end(), module->shortName) ==
            moduleNames.end())
            moduleNames.emplace_back(module->shortName);
    }
    // Names are compared by bytes, without the number rule used for modules. The stable sort keeps
    // equal names, such as a "Cutoff" in two modules, in the provider's order.
    std::stable_sort(learnableParams.begin(), learnableParams.end(),
                     [](const ParamInfo* a, const ParamInfo* b)
                     { return std::strcmp(a->longName, b->longName) < 0; });
    // Insertion sort: the order is not a strict weak one for every set of
    // names, which std::sort must not be given.
    for (size_t i = 1; i < moduleNames.size(); ++i)
        for (size_t j = i; j > 0 && comesBefore(moduleNames[j], moduleNames[j - 1]); --j)
            std::swap(moduleNames[j], moduleNames[j - 1]);
    // With a single module the prefix would tell nothing, so parameterText shows its parameters by
    // name alone.
    if (moduleNames.size() == 1)
        flatModules.push_back(moduleNames.front());
}

// ----------------------------------------------------------------- the rows

AM_View_Interface* AM_View_MidiAssignMenu::provider() const
{
    AM_ViewMan* viewMan = getViewMan();
    return viewMan ? viewMan->getViewInterface() : nullptr;
}

MidiAssignMap* AM_View_MidiAssignMenu::map()
{
    // The working copy belongs to the preferences view and is borrowed here. Without that view
    // there is no map, and the table has no stored rows.
    AM_ViewMan* viewMan = getViewMan();
    AM_PreferencesView* preferences = viewMan ? viewMan->getPreferencesView() : nullptr;
    return preferences ? &preferences->getMidiAssignMap() : nullptr;
}

int32_t AM_View_MidiAssignMenu::getRowCount()
{
    MidiAssignMap* working = map();
    return working ? static_cast<int32_t>(working->getNumberOfMIDIassigns()) : 0;
}

MidiAssign* AM_View_MidiAssignMenu::record(int32_t dataRow)
{
    // While a drag is under way its row is read from and written to dragTarget, so the entry in
    // the map is not changed through this method.
    if (dragTarget && dataRow == dragRow)
        return dragTarget;
    const int32_t count = getRowCount();
    // With three assignments, rows 0 to 2 are in the map, row 3 is the new row, and -1 or 4 gives
    // null.
    if (dataRow == count)
        return &newAssign;
    if (dataRow < 0 || dataRow > count)
        return nullptr;
    // No null test is needed for the map: a row that gets here lies below count, and count is
    // above 0 just when there is a map. The pointer leads into the map's array, so fetch it again
    // after rows have been added or deleted.
    return map()->getAssigns() + dataRow;
}

// The upper limit of the modes on offer: instruments go up to kSemitone, other products to kFine.
// Without a view manager the product counts as no instrument.
int32_t AM_View_MidiAssignMenu::highestMode() const
{
    AM_ViewMan* viewMan = getViewMan();
    const bool instrument = viewMan && viewMan->getProductDescriptor().isInstrument != 0;
    return instrument ? MidiAssignMode::kSemitone : MidiAssignMode::kFine;
}

// Modes up to kPageLeftRight are their own index; those from kPageLeft to kPageDown stand one
// place below their value. The rest give -1, for no name. As the argument is unsigned, a negative
// mode arrives as a huge number and gives -1 too.
int32_t AM_View_MidiAssignMenu::modeDisplayIndex(uint32_t mode)
{
    if (mode <= MidiAssignMode::kPageLeftRight)
        return static_cast<int32_t>(mode);
    if (mode >= MidiAssignMode::kPageLeft && mode <= MidiAssignMode::kPageDown)
        return static_cast<int32_t>(mode) - 1;
    return -1;
}

// An empty text stands for no provider, no parameter or no module.
std::string AM_View_MidiAssignMenu::moduleOf(const ParamInfo* parameter) const
{
    AM_View_Interface* p = provider();
    const AM_ModuleInfo* module =
        p && parameter ? p->getModuleInfo(parameter->moduleIndex) : nullptr;
    return module ? module->shortName : "";
}

std::string AM_View_MidiAssignMenu::parameterText(int32_t dataRow)
{
    const MidiAssign* assign = record(dataRow);
    if (!assign)
        return "";
    // Tested before the mode and the parameter, since the new row's record holds starting values
    // that would otherwise be shown as a real assignment.
    if (isNewRow(dataRow))
        return " -not assigned- ";
    // The two modes for the last clicked control are shown by their own text, whatever paramID the
    // record holds, so they are tested before the parameter is looked up.
    if (assign->mode == MidiAssignMode::kSelected)
        return "Last Clicked Control";
    if (assign->mode == MidiAssignMode::kFineSelected)
        return "Last Clicked Control Fine";
    AM_View_Interface* p = provider();
    // A negative paramID is not looked up, and shows as "none" like a number the provider has no
    // parameter for.
    const ParamInfo* info =
        p && assign->paramID >= 0 ? p->getParamInfo(assign->paramID, false) : nullptr;
    if (!info)
        return "none";
    const std::string module = moduleOf(info);
    // A parameter "Cutoff" of module "Filt1" shows as "Filt1:Cutoff", or as "Cutoff" when the
    // module is in flatModules.
    if (std::find(flatModules.begin(), flatModules.end(), module) != flatModules.end())
        return info->longName;
    return module + ":" + info->longName;
}
