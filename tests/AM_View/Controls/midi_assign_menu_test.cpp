// The MIDI assignment table over a fake engine whose InterCom messages go
// to the real receiver of the audio preferences on the product's assignment
// file in a temporary data folder: the assignable parameters and their
// order, the cells (names, 14-bit pairs, values outside the name tables),
// the menus and their commands, the messages and what the file then holds,
// the reload on "MIDI_ASSIGN_MAP_CHANGED" and from the timer, deleting,
// "Delete All", drags and a picture.
#include "AM_View/AM_AGG_Context.h"
#include "AM_View/AM_View_MidiAssignMenu.h"
#include "AM_View/Controls/MenuRig.h"
#include "AudioModulesFrame/framework/AM_ParamFlags.h"
#include "ObjectLibrary/AM_PreferencesAudio.h"
#include "ObjectLibrary/AM_PreferencesView.h"
#include "support/LogCapture.h"
#include "support/PngFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace
{

using qxr_test::LogCapture;

// The fake engine: messages to "Preferences" are recorded and handed to
// the audio preferences, which change the product's assignment file.
class EngineProvider : public qxr_test::FakeProvider
{
public:
    // The body is recorded first and then handled before the call returns, so when the table's own
    // code goes on, the file has been changed or the edit refused. The addressees are recorded but
    // not checked: with a receiver set, each message reaches it.
    void sendInterComMessage(const char* addressees, const char* subject, const char* body) override
    {
        // The three parts are joined with "|", so a test can compare a whole message as one
        // string, such as "Preferences|SINGLE_MIDI_ASSIGN_DELETED|0".
        sent.push_back(std::string(addressees) + "|" + subject + "|" + body);
        if (receiver)
            receiver->receiveCom(subject, body, nullptr, this);
    }
    std::vector<std::string> sent;
    // Not owned here. SetUp points it at the fixture's audio preferences; setRows sets it back to
    // null, and messages are then just recorded.
    AM_PreferencesAudio* receiver = nullptr;
};

// Two copies of the assignments meet in this fixture: the file the audio preferences change, and
// the working copy the table shows. A test calls build(), then open(), and edits through mouse and
// menu calls. It brings the table up to date with reloadFromEngine(), or skips that on purpose to
// see what the table does with rows that are out of date.
class MidiTables : public qxr_test::ProductDataFolder
{
protected:
    void SetUp() override
    {
        // The base class goes first, as the audio preferences made below work on files in the data
        // folder it sets up.
        qxr_test::ProductDataFolder::SetUp();
        AM_View_Controls::install();
        // The vendor and product names given here come back in the file name the tests read,
        // "com.vexo.QuintarXR.midiassign.txt". If one changes, the other has to follow.
        receiver = std::make_unique<AM_PreferencesAudio>(
            AM_AudioPrefsDescriptor{{"vexo", "QuintarXR", "QuintarXR", ""}, true, true});
        provider.receiver = receiver.get();
    }
    void TearDown() override
    {
        // viewMan is null when a test ended before open(). It is destroyed here and not left to
        // the fixture's destructor, so it goes while the data folder and the provider still exist.
        if (viewMan)
            viewMan->beforeDelete();
        viewMan.reset();
        qxr_test::ProductDataFolder::TearDown();
    }
    // Modules "Osc10", "Osc9" and "Amp" (or "Osc1" alone) with learnable
    // parameters and some that may not be learnt.
    void build(bool oneModule = false)
    {
        // The modules are added as Osc10, Osc9, Amp, which is neither alphabetical nor numeric
        // order, so a test on the menu's order can't pass just because the table kept the order of
        // creation.
        const int32_t osc = provider.addModule(oneModule ? "Osc1" : "Osc10");
        cutoff =
            id(provider.addParameter(osc, "Cutoff", AM_ParamType::kFloat, 0, 100, 50, "Cutoff"));
        // The next four parameters must not appear among the learnable ones, each for a different
        // reason: its type, the hidden flag, the not-learnable flag, and a range whose ends are
        // both 1.
        provider.addParameter(osc, "Meter", AM_ParamType::kMeter, 0, 1, 0, "Meter");
        provider.addParameter(osc, "Hidden", AM_ParamType::kFloat, 0, 1, 0, "Hidden").flags =
            AM_ParamFlag::kHidden;
        provider.addParameter(osc, "NoLearn", AM_ParamType::kFloat, 0, 1, 0, "NoLearn").flags =
            AM_ParamFlag::kNotLearnable;
        provider.addParameter(osc, "Flat", AM_ParamType::kFloat, 1, 1, 1, "Flat");
        drive = id(provider.addParameter(osc, "Drive", AM_ParamType::kFloat, 0, 1, 0, "Drive"));
        if (!oneModule)
        {
            // With oneModule set these two are not added, and level and gain keep the value 0,
            // which is then no parameter of theirs.
            level = id(provider.addParameter(provider.addModule("Osc9"), "Level",
                                             AM_ParamType::kFloat, 0, 1, 0, "Level"));
            gain = id(provider.addParameter(provider.addModule("Amp"), "Gain", AM_ParamType::kFloat,
                                            0, 1, 0, "Gain"));
        }
    }
    // Runs after build(), so the parameters exist when the table is created. The instrument flag
    // decides how many modes the Mode menu offers.
    void open(bool instrument = false)
    {
        // The view manager keeps working with the provider, which is declared before it and
        // therefore outlives it.
        viewMan = std::make_unique<qxr_test::RecordingMenuViewMan>(&provider);
        viewMan->registerControls();
        viewMan->setScriptPath(AM_ViewMan::kFontsFolder, fonts.path);
        ProcessDescription descriptor;
        // The three name fields are character arrays, and the loop visits a pointer to each;
        // kNameBytes bounds what is written.
        for (char* field : {descriptor.displayName, descriptor.productName, descriptor.name})
            std::snprintf(field, ProcessDescription::kNameBytes, "%s", "QuintarXR");
        descriptor.isInstrument = instrument ? 1 : 0;
        viewMan->setProductDescriptor(descriptor);
        viewMan->countEditorInRecord();
        pane = new qxr_test::TestPane(viewMan.get(), {0, 0, 800, 600});
        viewMan->addControl(pane, nullptr);
        pane->showForLayer(true, kAllLayers, false);
        // The 10 by 10 size is a placeholder: the table works out its own size from its columns
        // and rows, 595 by 277 by default. Its origin 0, 0 does matter, as pressButton() relies on
        // it.
        table = static_cast<AM_View_MidiAssignMenu*>(
            AM_View_MidiAssignMenu::create(viewMan.get(), {0, 0, 10, 10}));
        pane->addChild(table, kAllLayers, false);
        // The chained tables' test gives this name as "masterTable", so the two strings must stay
        // equal.
        table->setName("MidiAssignMenu");
        table->setEditMode(false);
    }
    static int32_t id(const ParamInfo& info) { return static_cast<int32_t>(info.ParamID); }
    qxr_test::RecordingMenuViewMan& menus()
    {
        // The cast holds because open() makes no other class of view manager; before open() there
        // is nothing to refer to.
        return static_cast<qxr_test::RecordingMenuViewMan&>(*viewMan);
    }
    // The rows as the table shows them. Changing them here by hand touches neither the file nor
    // the change counter, so the next real reload overwrites them.
    MidiAssignMap& working() { return viewMan->getPreferencesView()->getMidiAssignMap(); }
    // Puts assignments into the working copy as a reload would. The engine
    // does not hold them, so its receiver is left out from then on.
    void setRows(const std::vector<MidiAssign>& rows)
    {
        // From here on an edit in the table is recorded but reaches no file. Tests that check the
        // file must add their rows through the table or the receiver.
        provider.receiver = nullptr;
        // The rows are written before the count is raised to cover them. The array is not checked
        // for room, so a test must not pass more than MidiAssignMap::kMaxAssigns rows.
        for (size_t i = 0; i < rows.size(); ++i)
            working().getAssigns()[i] = rows[i];
        working().setNumberOfMIDIassigns(static_cast<uint32_t>(rows.size()));
    }
    // The numbers are raw, so a test can also pass values that have no name. The cell test shows
    // some of them: mode 1 reads "normal", mode 6 "Last Clicked Control", type 3
    // "Continuous14bit". Fields not given stay zero.
    static MidiAssign assign(uint8_t channel, uint8_t controller, int32_t parameter, uint8_t mode,
                             uint8_t type)
    {
        MidiAssign a{};
        a.channel = channel;
        a.controller = controller;
        a.paramID = parameter;
        a.mode = mode;
        a.controllerType = type;
        return a;
    }
    // Takes the column first and the row second. The parameter column has its own text function;
    // the others are reached by a cast that fits the value columns 1 to 4, not the Delete column
    // 5.
    std::string cellText(int32_t column, int32_t row)
    {
        if (column == AM_View_MidiAssignMenu::kParameterColumn)
            return table->parameterText(row);
        return dynamic_cast<GenericTableColumn_Enum*>(
                   table->getColumns()[static_cast<size_t>(column)])
            ->cellText(row);
    }
    // The middle of a cell, for mouse calls. Row 0 starts at the header's offset and each row lies
    // one pitch lower: with the default pitch of 15.8, row 2 starts 31.6 below the header. There
    // is no bounds check, so getRowCount() as the row gives a point in the new row. The layout is
    // read at each call, so points taken before a property change may no longer fit.
    AM_Point cell(int32_t column, int32_t visibleRow)
    {
        const AbstractTableColumn* c = table->getColumns()[static_cast<size_t>(column)];
        return {table->getRect()->x + c->getX() + c->getWidth() / 2,
                table->getRect()->y + table->getHeaderOffsetY() +
                    static_cast<float>(visibleRow) * table->getRowPitch() +
                    table->getRowHeight() / 2};
    }
    // Button 0 is "Add" and button 1 is "Delete All". The point lies 3 pixels inside the button's
    // corner. The table's own x and y are not added, unlike in cell(), so this fits a table placed
    // at 0, 0.
    void pressButton(size_t index)
    {
        const TableToolbarButton& b = *table->getToolbarButtons()[index];
        table->mouseDown({b.getX() + 3, table->getHeaderOffsetY() + b.getY() + 3}, 0);
    }
    std::string assignFile() const
    {
        // Reads the file anew at each call. If it can't be opened the result is an empty string,
        // so a check that some text is absent passes for an absent file as well.
        std::ifstream in(support("com.vexo.QuintarXR.midiassign.txt"));
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Adds an assignment of each parameter through the new row, as a user
    // does, and reloads after each.
    void addThroughTable(const std::vector<int32_t>& parameters)
    {
        // Needs the receiver, as the new rows come from the file. Each added line is "1:1=..."
        // unless the test has changed the new row's channel or controller.
        for (int32_t parameter : parameters)
        {
            table->setNewRowVisible(true);
            // The new row stands behind the last assignment, so its index is the row count. The
            // reload at the end of each round moves it down by one for the next parameter.
            table->mouseDown(cell(0, table->getRowCount()), 0);
            const ParamInfo* info = provider.getParamInfo(parameter, false);
            // The entry is looked up by the parameter's long name alone, which works because the
            // names differ between the modules.
            table->handleMenuCommand({}, AM_MenuType_ControlMenu, 0, menus().entry(info->longName));
            reloadFromEngine();
        }
    }
    // Announces the counter's present value. The table ignores a version it has already seen, so
    // this reloads just when something has raised the counter since the last time. The counter is
    // static and carries on from test to test, so tests compare it with a value they saved and
    // never with a fixed number.
    void reloadFromEngine()
    {
        table->receiveCom("MIDI_ASSIGN_MAP_CHANGED",
                          std::to_string(MidiAssignMap::getChangeCounter()).c_str());
    }

    // Members are destroyed in reverse order, so the font folder and the provider outlast the view
    // manager that uses them.
    qxr_test::FontsFolder fonts;
    EngineProvider provider;
    std::unique_ptr<AM_PreferencesAudio> receiver;
    std::unique_ptr<AM_ViewMan> viewMan;
    qxr_test::TestPane* pane = nullptr;
    AM_View_MidiAssignMenu* table = nullptr;
    int32_t cutoff = 0;
    int32_t drive = 0;
    int32_t level = 0;
    int32_t gain = 0;
};

TEST_F(MidiTables, ADefaultTableHasTheChangedGapsAndItsSize)
{
    build();
    open();
    EXPECT_STREQ(table->getTypeName(), "MidiAssignMenu");
    EXPECT_FLOAT_EQ(table->getDisplayTextSize(), 9.0f);
    // The pitch is the gap of 5 plus 1.2 times the text size of 9: 5 + 10.8 = 15.8.
    EXPECT_FLOAT_EQ(table->getRowPitch(), 5.0f + 9.0f * 1.2f);
    EXPECT_FLOAT_EQ(table->getRect()->w, 595.0f);
    EXPECT_FLOAT_EQ(table->getRect()->h, 277.0f);
    // What the "Add" row starts with. The "1:1=... normal ... Continuous7bit" lines the other
    // tests expect come from these values.
    const MidiAssign& a = table->getNewAssign();
    EXPECT_EQ(a.channel, 1);
    EXPECT_EQ(a.controller, 1);
    EXPECT_EQ(a.paramID, 0);
    EXPECT_EQ(a.mode, MidiAssignMode::kNormal);
    EXPECT_EQ(a.controllerType, MidiControllerType::kContinuous7bit);
    AM_View_Property d[iView_PropertyInterface::kMaxDescriptors];
    const int32_t n = table->getPropertyDescriptors(d);
    std::vector<std::string> names;
    // The first 14 descriptors are skipped and the rest compared by name and order. A property
    // inserted before them shifts the start and makes this fail.
    for (int32_t i = 14; i < n; ++i)
        names.emplace_back(d[i].name);
    EXPECT_EQ(names, (std::vector<std::string>{"widthParamName", "widthChannel",
                                               "widthControllerNr", "widthMode", "widthResolution",
                                               "widthDelete", "widthAddButton", "offsetXAddButton",
                                               "widthDeleteAll", "offsetXDeleteAll"}));
    EXPECT_FLOAT_EQ(table->getToolbarButtons()[1]->getOffsetX(), 50.0f);
}

// The table starts with rows 5 apart: a gap a skin sets, the property's
// default of 10 among them, is written with the skin and read back.
TEST_F(MidiTables, TheRowGapSetIsWrittenAndReadBack)
{
    build();
    open();
    // 10 is the property's default and 5 the gap the table starts with. If the writer left out
    // values equal to the property's default, 10 would be lost and the second table would stay at
    // 5.
    for (const char* gap : {"10", "7", "5"})
    {
        SCOPED_TRACE(gap);
        table->setProperty("gapYRow", 1, gap);
        std::string script;
        table->outputProperties(&script);
        auto* read = static_cast<AM_View_MidiAssignMenu*>(
            AM_View_MidiAssignMenu::create(viewMan.get(), {0, 0, 10, 10}));
        pane->addChild(read, kAllLayers, false);
        // The script text up to the value's opening quote. The value then runs to the next quote,
        // so "value='10'" yields 10.
        const std::string line = "name='gapYRow' id='0' value='";
        const size_t at = script.find(line);
        // A gap missing from the script is simply not set on the second table. It then keeps its
        // starting 5, and the comparison below fails for any other gap.
        if (at != std::string::npos)
            read->setProperty("gapYRow", 0,
                              script
                                  .substr(at + line.size(),
                                          script.find('\'', at + line.size()) - at - line.size())
                                  .c_str());
        EXPECT_FLOAT_EQ(read->getRowPitch(), table->getRowPitch()) << script;
        EXPECT_FLOAT_EQ(read->getRect()->h, table->getRect()->h);
    }
}

TEST_F(MidiTables, LearnableParametersAreSortedAndModulesKeepNumberedStemsInOrder)
{
    build();
    open();
    std::vector<std::string> parameters;
    for (const ParamInfo* p : table->getLearnableParams())
        parameters.emplace_back(p->longName);
    // Sorted by name across all modules: "Gain" was created after "Level" but comes before it.
    EXPECT_EQ(parameters, (std::vector<std::string>{"Cutoff", "Drive", "Gain", "Level"}));
    // The number behind a common stem counts as a number. Compared letter by letter, "Osc10" would
    // come before "Osc9".
    EXPECT_EQ(table->getModuleNames(), (std::vector<std::string>{"Amp", "Osc9", "Osc10"}));
    EXPECT_TRUE(table->getFlatModules().empty());

    table->setNewRowVisible(true);
    // The table has no assignments yet, so the new row is row 0.
    table->mouseDown(cell(0, 0), 0);
    ASSERT_EQ(menus().shown.size(), 1u);
    const AM_MenuEntry* entry = menus().entry("Drive");
    ASSERT_NE(entry, nullptr);
    // The parameter's ID sits above the low 16 bits and the kind of command, here 6, within them.
    // An ID of 3 would give 3 * 65536 + 6 = 196614.
    EXPECT_EQ(entry->command, drive * 65536 + 6);
    EXPECT_NE(entry->flags & AM_MenuEntry::kMenuMask, 0u) << "in the module's submenu";
    // Kind 5 sets a mode, and the upper part is one less than the mode's number: 5 here for mode
    // 6, the one the cell test shows as "Last Clicked Control", and 6 for mode 7, its "Fine" form.
    EXPECT_EQ(menus().entry("Last Clicked Control")->command, 5 * 65536 + 5);
    EXPECT_EQ(menus().entry("Last Clicked Control Fine")->command, 6 * 65536 + 5);
}

TEST_F(MidiTables, ASingleModuleIsListedFlat)
{
    build(true);
    open();
    EXPECT_EQ(table->getFlatModules(), std::vector<std::string>{"Osc1"});
    // The row needs a parameter of its own so that the menu has an entry to tick.
    setRows({assign(1, 7, cutoff, 1, 2)});
    // With a single module the cell leaves out the "Osc1:" prefix that several modules make
    // necessary.
    EXPECT_EQ(cellText(0, 0), "Cutoff");
    table->mouseDown(cell(0, 0), 0);
    const AM_MenuEntry* entry = menus().entry("Cutoff");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->flags & AM_MenuEntry::kMenuMask, 0u) << "in the top level";
    // Comparing with the mask itself asks for both bits; a test for non-zero would pass with just
    // one of them.
    EXPECT_EQ(entry->flags & 0x60000u, 0x60000u) << "the row's parameter is ticked";
}

TEST_F(MidiTables, CellsNameTheirValuesAndShowNumbersOutsideTheNames)
{
    build();
    open();
    // Row 0 is a 14-bit pair: controller 7 goes with 7 + 32 = 39. Row 1 is 14-bit too, but 40 is
    // above 31 and has no partner, so it shows alone. Row 2 has zeros, row 3 a value without a
    // name in each field, and row 4 the mode 15. Rows 1 and 2 hold a parameter as well, which
    // their last-clicked modes hide.
    setRows({assign(3, 7, cutoff, 1, 3), assign(16, 40, level, 6, 3), assign(0, 0, drive, 7, 2),
             assign(17, 200, gain, 11, 4), assign(2, 5, gain, 15, 0)});
    table->setNewRowVisible(true);
    // Here the row comes before the column, the reverse of cellText(), so the loop below swaps
    // them. Row 5 is the new row, behind the five assignments.
    struct Case
    {
        int32_t row;
        int32_t column;
        const char* text;
    };
    const Case cases[] = {{0, 0, "Osc10:Cutoff"},
                          {0, 1, "3"},
                          {0, 2, "07+39"},
                          {0, 3, "normal"},
                          {0, 4, "Continuous14bit"},
                          {1, 0, "Last Clicked Control"},
                          {1, 2, "40"},
                          {2, 0, "Last Clicked Control Fine"},
                          {2, 1, "0"},
                          {2, 2, "0"},
                          {3, 1, "17"},
                          {3, 2, "200"},
                          {3, 3, "11"},
                          {3, 4, "4"},
                          {4, 3, "pageDown"},
                          {5, 0, " -not assigned- "},
                          {5, 2, "1"},
                          {5, 4, "Continuous7bit"}};
    for (const Case& c : cases)
        EXPECT_EQ(cellText(c.column, c.row), c.text) << c.row << " " << c.column;
    // cellText() asks the table for its texts; this checks that drawing really puts out the number
    // of a value without a name, too.
    qxr_test::MeasuringContext context(800, 400);
    table->draw(&context);
    EXPECT_NE(std::find(context.drawn.begin(), context.drawn.end(), "200"), context.drawn.end());
}

// A fixture of its own, so that just the tests written with it run once for each kind of product.
class MidiTableModes : public MidiTables, public ::testing::WithParamInterface<bool>
{
};

TEST_P(MidiTableModes, ModeMenusOfferThreeModesOrFiveForAnInstrument)
{
    const bool instrument = GetParam();
    build();
    open(instrument);
    // Given straight to the receiver, as a learn would do, so nothing is recorded in provider.sent
    // and the table sees the rows after the reload.
    for (const char* line : {"1:7=Osc10:Cutoff, integer, 0, Continuous7bit, No",
                             "1:8=Osc10:Cutoff, selected, 0, Continuous7bit, No"})
        receiver->receiveCom("ADD_MIDI_ASSIGN", line, nullptr, &provider);
    reloadFromEngine();
    ASSERT_EQ(table->getRowCount(), 2);
    table->mouseDown(cell(3, 0), 0);
    std::vector<std::string> offered;
    for (const AM_MenuEntry* e : menus().entries())
        offered.emplace_back(e->text);
    EXPECT_EQ(offered, instrument ? (std::vector<std::string>{"normal", "integer", "fine",
                                                              "octaves", "semitone"})
                                  : (std::vector<std::string>{"normal", "integer", "fine"}));
    EXPECT_EQ(menus().entry("integer")->flags & 0x60000u, 0x60000u);
    // The upper part is not the place in the menu: "fine" is the third entry, at index 2, but
    // carries 3. Modes the menu does not offer still use up numbers.
    EXPECT_EQ(menus().entry("fine")->command, 3 * 65536 + 5);
    table->handleMenuCommand({}, AM_MenuType_ControlMenu, 0, menus().entry("fine"));
    EXPECT_EQ(working().getAssigns()[0].mode, MidiAssignMode::kFine);
    // A row in a last-clicked mode offers just that mode here, since such a mode is chosen and
    // left in the parameter column.
    table->mouseDown(cell(3, 1), 0);
    ASSERT_EQ(menus().entries().size(), 1u);
    EXPECT_STREQ(menus().entries()[0]->text, "selected");
    // The change to "fine" above has sent a message, which must not be taken for one from the
    // choice below.
    provider.sent.clear();
    table->handleMenuCommand({}, AM_MenuType_ControlMenu, 0, menus().entries()[0]);
    EXPECT_EQ(working().getAssigns()[1].mode, MidiAssignMode::kSelected);
    EXPECT_TRUE(provider.sent.empty()) << "choosing the one entry changes nothing";
}

// Bool() gives false and true: first the product that is no instrument, then the instrument.
INSTANTIATE_TEST_SUITE_P(ProductKinds, MidiTableModes, ::testing::Bool());

TEST_F(MidiTables, AddingSendsTheLineAndTheFileHoldsItAfterTheReload)
{
    build();
    open();
    pressButton(0);
    EXPECT_TRUE(table->isNewRowVisible());
    table->mouseDown(cell(1, 0), 0);
    // Up raises the value, and 9 pixels make one step: channel 1 becomes 2.
    table->mouseDrag({cell(1, 0).x, cell(1, 0).y - 9}, 0);
    table->mouseUp({cell(1, 0).x, cell(1, 0).y - 9}, 0);
    EXPECT_EQ(table->getNewAssign().channel, 2) << "the new row's fields edit newAssign";
    EXPECT_TRUE(provider.sent.empty()) << "nothing is sent for the new row's fields";
    table->mouseDown(cell(0, 0), 0);
    table->handleMenuCommand({}, AM_MenuType_ControlMenu, 0, menus().entry("Cutoff"));
    // Channel 2 comes from the drag and controller 1 from the new row's default. The name is
    // repeated as a comment at the end of the line, and the line break belongs to the message.
    const std::string line = "2:1=Osc10:Cutoff, normal, 0, Continuous7bit, No //Osc10:Cutoff\n";
    ASSERT_EQ(provider.sent.size(), 1u);
    EXPECT_EQ(provider.sent[0], "Preferences|ADD_MIDI_ASSIGN|" + line);
    EXPECT_FALSE(table->isNewRowVisible());
    EXPECT_NE(assignFile().find(line), std::string::npos) << assignFile();
    EXPECT_EQ(table->getRowCount(), 0) << "rows change only through the reload";
    reloadFromEngine();
    ASSERT_EQ(table->getRowCount(), 1);
    EXPECT_EQ(cellText(0, 0), "Osc10:Cutoff");
}

TEST_F(MidiTables, ChangesAndDeletesReachTheFileAndTheRowsFollowAtOnce)
{
    build();
    open();
    for (int32_t parameter : {cutoff, level, gain})
    {
        table->setNewRowVisible(true);
        table->mouseDown(cell(0, table->getRowCount()), 0);
        const ParamInfo* info = provider.getParamInfo(parameter, false);
        table->handleMenuCommand({}, AM_MenuType_ControlMenu, 0, menus().entry(info->longName));
        reloadFromEngine();
    }
    ASSERT_EQ(table->getRowCount(), 3);
    provider.sent.clear();

    // In the expected body the number before "->" is the zero-based row, and the text after it is
    // the whole new line, not just the field that changed.
    table->mouseDown(cell(4, 1), 0);
    table->handleMenuCommand({}, AM_MenuType_ControlMenu, 0, menus().entry("Encoder64"));
    ASSERT_EQ(provider.sent.size(), 1u);
    EXPECT_EQ(provider.sent[0], "Preferences|SINGLE_MIDI_ASSIGN_CHANGED|1->1:1=Osc9:Level, normal, "
                                "0, Encoder64, No //Osc9:Level\n");

    // A press on the Delete column acts at once, with no menu and no release.
    table->mouseDown(cell(5, 0), 0);
    EXPECT_EQ(provider.sent.back(), "Preferences|SINGLE_MIDI_ASSIGN_DELETED|0");
    ASSERT_EQ(table->getRowCount(), 2);
    EXPECT_EQ(cellText(0, 0), "Osc9:Level") << "the deleted row goes, later rows move up";
    // Pressed again without a reload. Table and engine have both dropped their row 0, so index 0
    // means "Osc9:Level" on both sides. If the table kept the deleted row until the reload, the
    // two would count differently.
    table->mouseDown(cell(5, 0), 0);
    EXPECT_EQ(provider.sent.back(), "Preferences|SINGLE_MIDI_ASSIGN_DELETED|0");
    reloadFromEngine();
    ASSERT_EQ(table->getRowCount(), 1);
    EXPECT_EQ(cellText(0, 0), "Amp:Gain") << "the engine removed the same two rows";

    // "Last Clicked Control" stands in the parameter menu but changes the row's mode, and choosing
    // a real parameter later has to set both the mode and the parameter.
    table->mouseDown(cell(0, 0), 0);
    table->handleMenuCommand({}, AM_MenuType_ControlMenu, 0, menus().entry("Last Clicked Control"));
    EXPECT_EQ(working().getAssigns()[0].mode, MidiAssignMode::kSelected);
    table->mouseDown(cell(0, 0), 0);
    table->handleMenuCommand({}, AM_MenuType_ControlMenu, 0, menus().entry("Drive"));
    EXPECT_EQ(working().getAssigns()[0].mode, MidiAssignMode::kNormal)
        << "a real parameter ends the last-clicked mode";
    EXPECT_EQ(working().getAssigns()[0].paramID, drive);
}

// A row deleted with its Delete cell is a step of the history, as an
// unlearn is: undo gives the assignment back (after the others, as the audio
// side adds), redo deletes it again wherever it then stands.
TEST_F(MidiTables, ADeletedRowComesBackByUndoAndGoesAgainByRedo)
{
    build();
    open();
    addThroughTable({cutoff, level, gain});
    // The three additions are steps of the history too. With them gone, canUndo() below can be
    // true just because of the deletion.
    viewMan->flushUndoHistory();
    table->mouseDown(cell(5, 1), 0);
    reloadFromEngine();
    ASSERT_EQ(table->getRowCount(), 2);
    ASSERT_TRUE(viewMan->canUndo());
    viewMan->undo();
    reloadFromEngine();
    ASSERT_EQ(table->getRowCount(), 3);
    // "Osc9:Level" was row 1 and returns as row 2, behind "Amp:Gain". The redo below must
    // therefore find it by what it is: by its old index it would delete "Amp:Gain".
    EXPECT_EQ(cellText(0, 2), "Osc9:Level");
    EXPECT_NE(assignFile().find("Osc9:Level"), std::string::npos) << assignFile();
    viewMan->redo();
    reloadFromEngine();
    ASSERT_EQ(table->getRowCount(), 2);
    EXPECT_EQ(cellText(0, 0), "Osc10:Cutoff");
    EXPECT_EQ(cellText(0, 1), "Amp:Gain");
    EXPECT_EQ(assignFile().find("Osc9:Level"), std::string::npos) << assignFile();
}

// Each addition and each change made in the table (a menu choice, a drag)
// is a step of the history: undo takes it back, redo makes it again, on the
// assignment wherever it then stands.
TEST_F(MidiTables, AdditionsAndChangesAreUndoneAndRedone)
{
    build();
    open();
    // Four steps result: two additions, the type of row 1, the channel of row 0. The undos below
    // take back the last three in reverse order and leave the first addition.
    addThroughTable({cutoff, level});
    table->mouseDown(cell(4, 1), 0);
    table->handleMenuCommand({}, AM_MenuType_ControlMenu, 0, menus().entry("Encoder64"));
    reloadFromEngine();
    const AM_Point channel = cell(1, 0);
    table->mouseDown(channel, 0);
    // 18 pixels are two steps, from channel 1 to 3, but the whole drag is a single step of the
    // history.
    table->mouseDrag({channel.x, channel.y - 18}, 0);
    table->mouseUp({channel.x, channel.y - 18}, 0);
    reloadFromEngine();
    ASSERT_EQ(cellText(1, 0), "3");
    ASSERT_EQ(cellText(4, 1), "Encoder64");

    viewMan->undo();
    reloadFromEngine();
    EXPECT_EQ(cellText(1, 0), "1") << "the drag taken back";
    viewMan->undo();
    reloadFromEngine();
    EXPECT_EQ(cellText(4, 1), "Continuous7bit") << "the choice taken back";
    viewMan->undo();
    reloadFromEngine();
    ASSERT_EQ(table->getRowCount(), 1) << "the second addition taken back";
    EXPECT_EQ(cellText(0, 0), "Osc10:Cutoff");
    // No reload comes between the three, so each step has to work from the assignments as they now
    // are, while the table's rows are still the old ones.
    for (int i = 0; i < 3; ++i)
        viewMan->redo();
    reloadFromEngine();
    ASSERT_EQ(table->getRowCount(), 2);
    EXPECT_EQ(cellText(0, 1), "Osc9:Level");
    EXPECT_EQ(cellText(4, 1), "Encoder64");
    EXPECT_EQ(cellText(1, 0), "3");

    // An addition given again that the audio side cannot save is reported.
    for (int i = 0; i < 3; ++i)
        viewMan->undo();
    std::filesystem::remove(support("com.vexo.QuintarXR.midiassign.txt"));
    // A folder in the file's place can't be opened for writing, and the folder "x" inside keeps it
    // from being empty, so a plain delete does not clear it away either.
    std::filesystem::create_directories(support("com.vexo.QuintarXR.midiassign.txt/x"));
    viewMan->redo();
    EXPECT_EQ(viewMan->getQueuedModalBoxCount(), 1u);
}

// Rows that another editor, a learn or an unlearn moved after the table
// last read the map: a press still acts on the assignment the user saw.
TEST_F(MidiTables, EditsAfterTheMapChangedElsewhereTakeTheAssignmentPressed)
{
    build();
    open();
    addThroughTable({cutoff, level, gain});
    ASSERT_EQ(table->getRowCount(), 3);
    // Goes past the provider, so the table hears nothing. It still shows Cutoff, Level, Gain,
    // while the file holds Level and Gain.
    receiver->receiveCom("SINGLE_MIDI_ASSIGN_DELETED", "0", nullptr, &provider);
    ASSERT_EQ(table->getRowCount(), 3) << "no reload yet";
    provider.sent.clear();

    // Row 2 on the screen is Gain, which is now at index 1 in the file. The message must therefore
    // say "1->"; an index of 2 would point behind the last row.
    table->mouseDown(cell(4, 2), 0);
    table->handleMenuCommand({}, AM_MenuType_ControlMenu, 0, menus().entry("Encoder64"));
    ASSERT_EQ(provider.sent.size(), 1u);
    EXPECT_EQ(provider.sent[0], "Preferences|SINGLE_MIDI_ASSIGN_CHANGED|1->1:1=Amp:Gain, normal, "
                                "0, Encoder64, No //Amp:Gain\n");
    EXPECT_NE(assignFile().find("Amp:Gain, normal, 0, Encoder64"), std::string::npos)
        << assignFile();
    ASSERT_EQ(table->getRowCount(), 2) << "the table read the map again";
    EXPECT_EQ(cellText(4, 1), "Encoder64");

    // The table now shows Level and Gain and the file holds Gain alone, so a press on row 1 has to
    // become index 0.
    receiver->receiveCom("SINGLE_MIDI_ASSIGN_DELETED", "0", nullptr, &provider);
    provider.sent.clear();
    table->mouseDown(cell(5, 1), 0);
    EXPECT_EQ(provider.sent, std::vector<std::string>{"Preferences|SINGLE_MIDI_ASSIGN_DELETED|0"})
        << "Gain moved up to the first row";
    EXPECT_EQ(assignFile().find("Amp:Gain"), std::string::npos) << assignFile();
    EXPECT_EQ(table->getRowCount(), 0);

    // The last case: the pressed assignment no longer exists, so there is no index to send and the
    // table just reads the empty map.
    addThroughTable({cutoff});
    receiver->receiveCom("SINGLE_MIDI_ASSIGN_DELETED", "0", nullptr, &provider);
    provider.sent.clear();
    table->mouseDown(cell(5, 0), 0);
    EXPECT_TRUE(provider.sent.empty()) << "a row already gone sends nothing";
    EXPECT_EQ(table->getRowCount(), 0);
}

// A learn, an unlearn or another editor may change the map while a row's
// menu is open, and the table reloads it then: the choice still goes to
// the assignment whose cell opened the menu, and the new row's menu still
// adds a row.
TEST_F(MidiTables, AChoiceAfterTheMapReloadedUnderTheMenuTakesTheAssignmentPressed)
{
    build();
    open();
    addThroughTable({cutoff, level, gain});
    ASSERT_EQ(table->getRowCount(), 3);

    table->mouseDown(cell(4, 1), 0);
    table->mouseUp(cell(4, 1), 0);
    // The menu was opened on row 1, Level. After this deletion Level is row 0 and Gain is row 1,
    // so a remembered index would change Gain.
    receiver->receiveCom("SINGLE_MIDI_ASSIGN_DELETED", "0", nullptr, &provider);
    reloadFromEngine();
    ASSERT_EQ(table->getRowCount(), 2);
    table->handleMenuCommand({}, AM_MenuType_ControlMenu, 0, menus().entry("Encoder64"));
    EXPECT_NE(assignFile().find("Osc9:Level, normal, 0, Encoder64"), std::string::npos)
        << assignFile();
    EXPECT_NE(assignFile().find("Amp:Gain, normal, 0, Continuous7bit"), std::string::npos)
        << assignFile();

    table->setNewRowVisible(true);
    table->mouseDown(cell(0, 2), 0);
    table->mouseUp(cell(0, 2), 0);
    // The new row's menu was opened at index 2. This addition takes that index, and a choice
    // applied by index would turn the learnt assignment into Drive and add nothing.
    receiver->receiveCom("ADD_MIDI_ASSIGN", "5:20=Osc10:Cutoff, normal, 0, Continuous7bit, No",
                         nullptr, &provider);
    reloadFromEngine();
    ASSERT_EQ(table->getRowCount(), 3);
    table->handleMenuCommand({}, AM_MenuType_ControlMenu, 0, menus().entry("Drive"));
    EXPECT_NE(assignFile().find("5:20=Osc10:Cutoff"), std::string::npos) << assignFile();
    EXPECT_NE(assignFile().find("1:1=Osc10:Drive"), std::string::npos) << assignFile();
    EXPECT_FALSE(table->isNewRowVisible());
    reloadFromEngine();
    // Level, Gain, the learnt Cutoff on 5:20 and the Drive just added.
    EXPECT_EQ(table->getRowCount(), 4);
}

// A drag holds the row it was pressed on: a new map version that arrives
// while the mouse is held is read after the release.
TEST_F(MidiTables, ADragKeepsItsRowWhenTheMapChangesWhileTheMouseIsHeld)
{
    build();
    open();
    addThroughTable({cutoff, level, gain});
    const AM_Point channel = cell(1, 1);
    table->mouseDown(channel, 0);
    table->mouseDrag({channel.x, channel.y - 9}, 0);
    receiver->receiveCom("SINGLE_MIDI_ASSIGN_DELETED", "0", nullptr, &provider);
    // Announces the new version while the drag holds the old rows. The 25 timer calls that follow
    // are enough for a reload by the timer as well, so both ways are tried.
    reloadFromEngine();
    for (int i = 0; i < 25; ++i)
        table->timer();
    // The distance counts from the press and not from the last move: 18 pixels give 1 + 2 = 3, not
    // a further two steps on top of the 2 already shown.
    table->mouseDrag({channel.x, channel.y - 18}, 0);
    table->mouseUp({channel.x, channel.y - 18}, 0);
    // The leading line break ties the match to the start of a line; without it, "13:1=" would
    // match too.
    EXPECT_NE(assignFile().find("\n3:1=Osc9:Level"), std::string::npos) << assignFile();
    EXPECT_NE(assignFile().find("\n1:1=Amp:Gain"), std::string::npos) << assignFile();
    // After the release the table may read the map again, and 25 calls make the timer do so.
    for (int i = 0; i < 25; ++i)
        table->timer();
    ASSERT_EQ(table->getRowCount(), 2);
    EXPECT_EQ(cellText(1, 0), "3");
    EXPECT_EQ(cellText(1, 1), "1");
}

// Two chained tables show one new row between them: it goes from the first
// to the second once the first is full, also when the first filled up while
// the row was shown, and the first table's "Add" button looks inactive
// while either shows it.
TEST_F(MidiTables, ChainedTablesShowOneNewRowAndTheAddButtonFollowsIt)
{
    build();
    open();
    // Two rows in each table keep the filling up short: one assignment and the new row are enough
    // to use all of the first table.
    table->setProperty("maxDisplayedRows", 1, "2");
    auto* slave = static_cast<AM_View_MidiAssignMenu*>(
        AM_View_MidiAssignMenu::create(viewMan.get(), {0, 300, 10, 10}));
    pane->addChild(slave, kAllLayers, false);
    slave->setEditMode(false);
    slave->setProperty("maxDisplayedRows", 1, "2");
    slave->setProperty("masterTable", 1, "MidiAssignMenu");
    // Blue is the active frame and red the inactive one, so the colour of the button's frame tells
    // which state was drawn.
    for (const auto& [slot, rgba] : {std::pair{AM_View_AbstractTableControl::kBorder, 0x0000FFFFu},
                                     {AM_View_AbstractTableControl::kBorderInactive, 0xFF0000FFu}})
    {
        auto* c = new AM_Colour(viewMan.get(), nullptr, rgba);
        viewMan->addColour(c);
        table->setColour(c, slot);
    }
    // The red pixels of the "Add" button's frame.
    const auto addButtonRed = [&]
    {
        // The table is drawn alone into a picture of its own size, so the button is found at its
        // place within the table.
        const AM_Rect r = *table->getRect();
        AM_AGG_Context context(static_cast<int>(r.w), static_cast<int>(r.h));
        table->draw(&context);
        const TableToolbarButton& b = *table->getToolbarButtons()[0];
        const auto top = static_cast<int>(table->getHeaderOffsetY() + b.getY());
        const auto left = static_cast<int>(b.getX());
        return qxr_test::pixelsAbove(context, left, top, left + static_cast<int>(b.getWidth()),
                                     top + static_cast<int>(b.getHeight()), 0, 0x80) +
               qxr_test::pixelsAbove(context, left, top, left + static_cast<int>(b.getWidth()),
                                     top + static_cast<int>(b.getHeight()), 2, 0x80) *
                   1000;
    };
    addThroughTable({cutoff});
    const int active = addButtonRed();
    pressButton(0);
    ASSERT_TRUE(table->isNewRowVisible());
    const int inactive = addButtonRed();
    ASSERT_NE(active, inactive);

    // A learn fills the first table while its new row's menu is open.
    table->mouseDown(cell(0, 1), 0);
    // This takes the second and last row of the first table while the new row's menu is open
    // there. The choice of Gain must still add an assignment.
    receiver->receiveCom("ADD_MIDI_ASSIGN", "5:20=Osc10:Drive, normal, 0, Continuous7bit, No",
                         nullptr, &provider);
    reloadFromEngine();
    table->handleMenuCommand({}, AM_MenuType_ControlMenu, 0, menus().entry("Gain"));
    reloadFromEngine();
    // The row count is that of the whole map, not of the two rows this table displays.
    ASSERT_EQ(table->getRowCount(), 3);
    EXPECT_FALSE(table->isNewRowVisible());
    EXPECT_FALSE(slave->isNewRowVisible());
    EXPECT_EQ(addButtonRed(), active);

    // The first table is full now, so its button makes the new row appear in the second.
    pressButton(0);
    EXPECT_FALSE(table->isNewRowVisible());
    EXPECT_TRUE(slave->isNewRowVisible()) << "the second table shows it";
    EXPECT_EQ(addButtonRed(), inactive);
}

// The audio side saves every edit; an edit it could not save (here its
// file's place is taken by a folder) is not shown as made.
TEST_F(MidiTables, AnEditTheAudioSideDidNotTakeIsNotShown)
{
    build();
    open();
    addThroughTable({cutoff, level});
    // The additions leave the history, so that canUndo() at the end would show a step made by one
    // of the failed edits.
    viewMan->flushUndoHistory();
    std::filesystem::remove(support("com.vexo.QuintarXR.midiassign.txt"));
    std::filesystem::create_directories(support("com.vexo.QuintarXR.midiassign.txt/x"));
    LogCapture log;

    table->mouseDown(cell(4, 1), 0);
    table->handleMenuCommand({}, AM_MenuType_ControlMenu, 0, menus().entry("Encoder64"));
    // The number in brackets differs between a refused change (1) and a refused deletion (3), so
    // the second check below can't be met by this first message.
    EXPECT_TRUE(log.contains("ERROR: Can't write MIDI Assign file. (1)"));
    EXPECT_EQ(cellText(4, 1), "Continuous7bit");
    const AM_Point channel = cell(1, 0);
    table->mouseDown(channel, 0);
    table->mouseDrag({channel.x, channel.y - 9}, 0);
    EXPECT_EQ(cellText(1, 0), "2") << "a drag shows its value while the mouse is held";
    // The drag has already put 2 into the row, so on the refused save the table must bring back
    // the 1.
    table->mouseUp({channel.x, channel.y - 9}, 0);
    EXPECT_EQ(cellText(1, 0), "1");

    table->mouseDown(cell(5, 0), 0);
    EXPECT_TRUE(log.contains("ERROR: Can't write MIDI Assign file. (3)"));
    EXPECT_FALSE(viewMan->canUndo()) << "nothing changed or deleted, no step";
    ASSERT_EQ(table->getRowCount(), 2) << "the row the audio side kept stays";
    EXPECT_EQ(cellText(0, 0), "Osc10:Cutoff");
    EXPECT_EQ(cellText(0, 1), "Osc9:Level");
}

TEST_F(MidiTables, DragsStayInRangeAndAreSentOnceOnRelease)
{
    build();
    open();
    receiver->receiveCom("ADD_MIDI_ASSIGN", "16:10=Osc10:Cutoff, normal, 0, Continuous7bit, No",
                         nullptr, &provider);
    reloadFromEngine();
    provider.sent.clear();
    const AM_Point channel = cell(1, 0);
    table->mouseDown(channel, 0);
    // Channel 16 is the top of the range, so neither this move nor the far longer one may go past
    // it. The release then finds the value it started with and sends nothing.
    table->mouseDrag({channel.x, channel.y - 8}, 0);
    EXPECT_EQ(working().getAssigns()[0].channel, 16);
    table->mouseDrag({channel.x, channel.y - 100}, 0);
    EXPECT_EQ(working().getAssigns()[0].channel, 16) << "16 is the highest channel";
    table->mouseUp({channel.x, channel.y - 100}, 0);
    EXPECT_TRUE(provider.sent.empty()) << "nothing changed";
    const AM_Point controller = cell(2, 0);
    table->mouseDown(controller, 0);
    // Down lowers the value: 18 pixels from the press make two steps, from controller 10 to 8, and
    // the two moves together give one message.
    table->mouseDrag({controller.x, controller.y + 9}, 0);
    table->mouseDrag({controller.x, controller.y + 18}, 0);
    EXPECT_TRUE(provider.sent.empty()) << "sent on release";
    table->mouseUp({controller.x, controller.y + 18}, 0);
    ASSERT_EQ(provider.sent.size(), 1u);
    EXPECT_EQ(working().getAssigns()[0].controller, 8);
}

// Channel 0 is any channel (a file or a learn gives it): a drag that moves
// an assignment off it can bring it back, and no further down.
TEST_F(MidiTables, AChannelDragReachesAnyChannelAndBack)
{
    build();
    open();
    receiver->receiveCom("ADD_MIDI_ASSIGN", "0:10=Osc10:Cutoff, normal, 0, Continuous7bit, No",
                         nullptr, &provider);
    reloadFromEngine();
    const AM_Point channel = cell(1, 0);
    table->mouseDown(channel, 0);
    table->mouseDrag({channel.x, channel.y - 9}, 0);
    EXPECT_EQ(cellText(1, 0), "1");
    // Back at the point of the press the offset is zero, so the channel is again the one the drag
    // began with.
    table->mouseDrag({channel.x, channel.y}, 0);
    EXPECT_EQ(cellText(1, 0), "0") << "back to any channel";
    // 30 pixels down would lead to -3, which is held at 0.
    table->mouseDrag({channel.x, channel.y + 30}, 0);
    table->mouseUp({channel.x, channel.y + 30}, 0);
    EXPECT_EQ(working().getAssigns()[0].channel, 0) << "0 is the lowest";
    reloadFromEngine();
    // The line break at the front matters here: "0:10=" alone would also be found in "10:10=".
    EXPECT_NE(assignFile().find("\n0:10=Osc10:Cutoff, normal"), std::string::npos) << assignFile();

    // The row being added can take any channel as well.
    pressButton(0);
    const AM_Point added = cell(1, 1);
    table->mouseDown(added, 0);
    // The new row starts with channel 1, so one step down reaches 0.
    table->mouseDrag({added.x, added.y + 9}, 0);
    table->mouseUp({added.x, added.y + 9}, 0);
    EXPECT_EQ(table->getNewAssign().channel, 0);
}

TEST_F(MidiTables, TheReloadFollowsNewVersionsOnly)
{
    build();
    open();
    LogCapture log;
    table->receiveCom("MIDI_ASSIGN_MAP_CHANGED", "nonsense");
    EXPECT_TRUE(log.contains("format error.. will not do anything"));
    // -1 stands for no version read yet, and an unreadable version must leave it so.
    EXPECT_EQ(table->getMapVersionSeen(), -1);

    receiver->receiveCom("ADD_MIDI_ASSIGN", "1:7=Osc9:Level, normal, 0, Continuous7bit, No",
                         nullptr, &provider);
    const int32_t version = static_cast<int32_t>(MidiAssignMap::getChangeCounter());
    table->receiveCom("MIDI_ASSIGN_MAP_CHANGED", std::to_string(version).c_str());
    ASSERT_EQ(table->getRowCount(), 1);
    // Emptied by hand as a marker: the file still holds the row, so if the table reloaded for the
    // old version, the count would go back to 1.
    working().setNumberOfMIDIassigns(0);
    table->receiveCom("MIDI_ASSIGN_MAP_CHANGED", std::to_string(version).c_str());
    EXPECT_EQ(table->getRowCount(), 0) << "a version already seen reloads nothing";

    // This raises the version, but no message reaches the table, which leaves the timer as the one
    // way to notice it.
    receiver->receiveCom("ADD_MIDI_ASSIGN", "1:8=Amp:Gain, normal, 0, Continuous7bit, No", nullptr,
                         &provider);
    // The timer compares versions on its 25th call, so after 24 the table must still be empty.
    for (int i = 0; i < 24; ++i)
        table->timer();
    EXPECT_EQ(table->getRowCount(), 0) << "24 calls: not yet";
    table->timer();
    // Both rows come from the file: the new one and the one removed by hand above.
    EXPECT_EQ(table->getRowCount(), 2);
    EXPECT_EQ(table->getMapVersionSeen(), static_cast<int32_t>(MidiAssignMap::getChangeCounter()));
}

// The map holds 1023 assignments at most. "Add" on a full table shows no
// new row but a message box; an addition the audio side refuses because
// its map filled up meanwhile (another editor, a learn) is neither saved
// nor reported as made, and a message box says so.
TEST_F(MidiTables, AddingToAFullMapIsRefusedWithAMessage)
{
    build();
    open();
    // The file as another editor left it: count assignments of Cutoff.
    const auto fill = [&](uint32_t count)
    {
        std::string text;
        // Channel and controller together differ for each i: i = 0 gives "1:1" and i = 1021 gives
        // "14:64". The highest controller used is 64.
        for (uint32_t i = 0; i < count; ++i)
            text += std::to_string(i % 16 + 1) + ":" + std::to_string(i / 16 + 1) +
                    "=Osc10:Cutoff, normal, 0, Continuous7bit, No\n";
        // Writing the file directly does not raise the change counter, so the tests below call
        // reloadMap() and don't announce a version.
        qxr_test::writeFile(support("com.vexo.QuintarXR.midiassign.txt"), text);
    };
    fill(MidiAssignMap::kMaxAssigns - 1);
    table->reloadMap();
    ASSERT_EQ(table->getRowCount(), 1022);
    pressButton(0);
    ASSERT_TRUE(table->isNewRowVisible()) << "one more fits";
    // The table still counts 1022 rows and shows its new row, while the file already has all 1023.
    // The refusal must therefore come from the audio side.
    fill(MidiAssignMap::kMaxAssigns);
    const uint32_t version = MidiAssignMap::getChangeCounter();
    // Opened directly and not by a press: cell() would place row 1022 about 16148 pixels below the
    // header, far outside the table.
    table->openParameterMenu({}, table->getRowCount());
    LogCapture log;
    table->handleMenuCommand({}, AM_MenuType_ControlMenu, 0, menus().entry("Gain"));
    EXPECT_TRUE(log.contains("error: too many midi assigns. cannot set any more!"));
    EXPECT_EQ(MidiAssignMap::getChangeCounter(), version) << "nothing saved, nothing announced";
    EXPECT_EQ(assignFile().find("Amp:Gain"), std::string::npos);
    EXPECT_EQ(viewMan->getQueuedModalBoxCount(), 1u);

    table->reloadMap();
    ASSERT_EQ(table->getRowCount(), 1023);
    provider.sent.clear();
    // This time the table itself knows that the map is full, so it refuses before anything is
    // sent. The first message box is still in the queue, hence a count of 2 below.
    pressButton(0);
    EXPECT_FALSE(table->isNewRowVisible());
    EXPECT_TRUE(provider.sent.empty());
    EXPECT_EQ(viewMan->getQueuedModalBoxCount(), 2u);
}

TEST_F(MidiTables, DeleteAllOnlyShowsItsPane)
{
    build();
    open();
    {
        LogCapture log;
        // No pane is named yet, so the press has nothing to show and just leaves a line in the
        // log.
        pressButton(1);
        EXPECT_TRUE(
            log.contains("AM_View_MidiAssignMenu::deleteAllMidiAssigns -> no pane attached!"));
    }
    auto* confirm = new qxr_test::TestPane(viewMan.get(), {0, 300, 100, 50});
    pane->addChild(confirm, kAllLayers, false);
    confirm->setName("Confirm");
    confirm->showForLayer(false, kAllLayers, false);
    table->setProperty("deleteAllPane", 1, "Confirm");
    pressButton(1);
    EXPECT_FALSE(confirm->isVisible(true)) << "an empty table shows nothing";
    // Gives the table a row, without which "Delete All" does not show its pane.
    setRows({assign(1, 7, cutoff, 1, 2)});
    pressButton(1);
    EXPECT_TRUE(confirm->isVisible(true));
    EXPECT_EQ(table->getRowCount(), 1) << "the table deletes nothing itself";
    EXPECT_TRUE(provider.sent.empty());
    qxr_test::MeasuringContext context(800, 400);
    table->draw(&context);
    EXPECT_TRUE(table->isDeleteAllPaneShown());
    // The pane is hidden without telling the table, as a button inside the pane might do. The
    // table finds out on its next timer call.
    confirm->showForLayer(false, kAllLayers, false);
    table->timer();
    EXPECT_FALSE(table->isDeleteAllPaneShown());
}

TEST_F(MidiTables, OddFieldsOfTheFileShowAsNumbers)
{
    build();
    open();
    {
        // No edit has been saved in this test yet, so the folder may not exist. The inner block
        // closes the file, and so writes it out, before the table reads it.
        std::filesystem::create_directories(support(""));
        std::ofstream out(support("com.vexo.QuintarXR.midiassign.txt"));
        // The comment and the empty lines must not count as rows. Controller 200 is above the 127
        // that MIDI allows, so that line keeps its row and its numbers but loses its parameter.
        out << "// Global MidiCC Map\n\n\n"
               "0:0=Osc10:Cutoff, normal, 0, Continuous7bit, No\n"
               "16:200=Osc10:Drive, fine, 0, Continuous14bit, No\n";
    }
    // Writing the file did not raise the counter, but this table has read no version yet, so even
    // the present one is new to it.
    reloadFromEngine();
    ASSERT_EQ(table->getRowCount(), 2);
    EXPECT_EQ(cellText(1, 0), "0") << "channel 0: any channel";
    EXPECT_EQ(cellText(2, 0), "0");
    EXPECT_EQ(cellText(0, 1), "none") << "an unreadable controller leaves no parameter";
    EXPECT_EQ(cellText(2, 1), "200");
    qxr_test::MeasuringContext context(800, 400);
    table->draw(&context);
    EXPECT_NE(std::find(context.drawn.begin(), context.drawn.end(), "200"), context.drawn.end());
}

// A left-aligned cell's text starts half a font size in from the cell's
// left edge and ends inside the cell, shortened with "..." when it does not
// fit: the Type "Continuous14bit" and a long parameter name stay off the
// cell's right frame and the next cell. At each font size no light pixel
// lies in the strip right of a left-aligned cell.
TEST_F(MidiTables, ALeftAlignedTextEndsInsideItsCell)
{
    build();
    open();
    setRows({assign(1, 7, cutoff, 1, 2), assign(2, 3, level, 4, 3), assign(1, 1, 0, 6, 2)});
    const auto colour = [&](uint32_t rgba)
    {
        auto* c = new AM_Colour(viewMan.get(), nullptr, rgba);
        viewMan->addColour(c);
        return c;
    };
    // The frame's grey 0x40 lies below the limit of 0x60 used for the pixels and the white text
    // above it, so just text is found and never the frame.
    table->setColour(colour(0x000000FF), AM_View_AbstractTableControl::kBackground);
    table->setColour(colour(0x404040FF), AM_View_AbstractTableControl::kBorder);
    table->setColour(colour(0xFFFFFFFF), AM_View_AbstractTableControl::kText);
    for (const char* size : {"10", "12", "14"})
    {
        SCOPED_TRACE(size);
        table->setProperty("FontSize", 1, size);
        // The layout follows the font size, so it is brought up to date before the picture's size
        // and the cells' edges are taken from it.
        table->updateLayout();
        const AM_Rect r = *table->getRect();
        AM_AGG_Context context(static_cast<int>(r.w), static_cast<int>(r.h));
        context.setFontFolder(fonts.path);
        table->draw(&context);
        int32_t leftAligned = 0;
        for (const AbstractTableColumn* column : table->getColumns())
        {
            if (column->getAlignment() != 0)
                continue;
            ++leftAligned;
            // The strip begins at the cell's right edge and is 4 pixels wide. A text that ran on
            // would leave light pixels there.
            const auto right = static_cast<int32_t>(column->getX() + column->getWidth());
            for (int32_t row = 0; row < 3; ++row)
            {
                const auto top = static_cast<int32_t>(
                    table->getHeaderOffsetY() + static_cast<float>(row) * table->getRowPitch());
                EXPECT_EQ(qxr_test::pixelsAbove(context, right, top, right + 4,
                                                top + static_cast<int32_t>(table->getRowHeight()),
                                                0, 0x60),
                          0)
                    << column->getHeaderText() << " row " << row;
            }
        }
        // Guards against a loop that skipped all columns and so checked nothing: at least two must
        // be left-aligned.
        EXPECT_GE(leftAligned, 2);
    }
}

// Look at build/asan/tests/AM_View_Controls_output/midi_assign_table.png.
TEST_F(MidiTables, APictureOfTheTable)
{
    build();
    open();
    // One plain row, one with the long type name, and one whose mode 6 shows "Last Clicked
    // Control"; the new row follows as row 3.
    setRows({assign(1, 7, cutoff, 1, 2), assign(2, 3, level, 4, 3), assign(1, 1, 0, 6, 2)});
    table->setNewRowVisible(true);
    const auto colour = [&](uint32_t rgba)
    {
        auto* c = new AM_Colour(viewMan.get(), nullptr, rgba);
        viewMan->addColour(c);
        return c;
    };
    table->setColour(colour(0x202830FF), AM_View_AbstractTableControl::kBackground);
    table->setColour(colour(0x8090A0FF), AM_View_AbstractTableControl::kBorder);
    table->setColour(colour(0xE0E0E0FF), AM_View_AbstractTableControl::kText);
    table->setColour(colour(0x606060FF), AM_View_AbstractTableControl::kBorderInactive);
    table->setColour(colour(0x909090FF), AM_View_AbstractTableControl::kTextInactive);
    table->setColour(colour(0xFFCC00FF), AM_View_AbstractTableControl::kHeaderTextColour);
    table->setColour(colour(0x305080FF), AM_View_AbstractTableControl::kCurrentRowBG);
    table->setColour(colour(0xA0A0A0FF), AM_View_AbstractTableControl::kScrollbarHandle);
    // Set before the press below, as the widths, the header and the font size move the cells that
    // cell() works out.
    for (const auto& [name, value] :
         std::vector<std::pair<const char*, const char*>>{{"maxDisplayedRows", "6"},
                                                          {"FontSize", "12"},
                                                          {"headerOffsetY", "18"},
                                                          {"offsetXRowIndex", "52"},
                                                          {"widthParamName", "140"},
                                                          {"widthChannel", "50"},
                                                          {"widthControllerNr", "70"}})
        table->setProperty(name, 1, value);
    table->mouseDown(cell(1, 1), 0);
    table->mouseUp(cell(1, 1), 0);
    AM_AGG_Context context(static_cast<int>(table->getRect()->w),
                           static_cast<int>(table->getRect()->h));
    context.setFontFolder(fonts.path);
    table->draw(&context);
    // The test checks only that the picture could be written. Whether it looks right has to be
    // judged by eye.
    EXPECT_TRUE(qxr_test::writePng(std::string(QXR_TEST_OUTPUT_DIR) + "/midi_assign_table.png",
                                   context.getPixels(), context.getWidth(), context.getHeight()));
}

} // namespace
