// The cell grid over a fake engine: the structure's bounded reader and its
// refusals, modules outside the used area, the sources of inputs, dragging
// (insertion in one column, exchange in several, "same" following the
// column), the placement and module menus, selection messages, fixed
// modules, the coupled rack and pane and their script lines, and the
// drawing with its curves.
#include "AM_View/AM_AGG_Context.h"
#include "AM_View/AM_Colour.h"
#include "AM_View/AM_View_Pane.h"
#include "AM_View/AM_View_Rack.h"
#include "AM_View/Controls/AM_View_Grid.h"
#include "AM_View/Controls/MenuRig.h"
#include "support/LogCapture.h"
#include "support/PngFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{

using namespace AM_GridFlag;

AM_GridStructure makeGrid(int32_t columns, int32_t rows)
{
    AM_GridStructure g;
    std::memset(&g, 0, sizeof g);
    g.magic = AM_GridStructure::kMagic;
    g.columns = columns;
    g.rows = rows;
    return g;
}

void put(AM_GridStructure& g, int32_t c, int32_t r, const char* name, uint32_t flags)
{
    std::memset(g.at(c, r).name, 0, AM_GridCell::kNameBytes);
    std::memcpy(g.at(c, r).name, name, std::min<size_t>(std::strlen(name), 8));
    g.at(c, r).flags = flags;
}

// Notes the point counts of the polylines drawn.
class CurveContext : public qxr_test::TestContext
{
public:
    using TestContext::drawPolyline;
    using TestContext::TestContext;
    void drawPolyline(const AM_Point* points, int count, float width, bool closed) override
    {
        polylines.push_back(count);
        TestContext::drawPolyline(points, count, width, closed);
    }
    std::vector<int> polylines;
};

class Grids : public qxr_test::MenuRig
{
protected:
    void SetUp() override
    {
        MenuRig::SetUp();
        for (const char* name : {"Flt1", "Dist", "Echo", "Comp", "Rev"})
            provider.addModule(name);
        const int32_t module = provider.addModule("Router");
        structure = id(provider.addParameter(module, "Grid", AM_ParamType::kGridBlock, 0, 780, 0));
        openMenus();
    }
    AM_View_Grid& grid(const AM_Rect& rect = {0, 0, 200, 160})
    {
        AM_View_Grid& g = add<AM_View_Grid>(rect);
        g.setEditMode(false);
        g.connectParameterPort(0, provider.getParamInfo(structure, false));
        return g;
    }
    void give(AM_View_Grid& g, const AM_GridStructure& value) { g.setParameterValue(0, &value); }
    // The structure the grid sent last.
    AM_GridStructure sent()
    {
        AM_GridStructure g;
        std::memcpy(&g, provider.getValuePointer(structure), sizeof g);
        return g;
    }
    AM_View_Rack& rack()
    {
        auto& r = add<AM_View_Rack>({300, 0, 100, 200});
        const char* units[] = {"Flt1", "Dist", "Echo", "Comp"};
        for (int i = 0; i < 4; ++i)
            r.setProperty("layer", i, units[i]);
        return r;
    }
    // The centre of a cell of a 200 x 160 grid.
    static AM_Point centre(const AM_GridStructure& g, int32_t c, int32_t r)
    {
        const float cw = 200.0f / static_cast<float>(g.columns);
        const float ch = 160.0f / static_cast<float>(g.rows);
        return {(static_cast<float>(c) + 0.5f) * cw, (static_cast<float>(r) + 0.5f) * ch};
    }

    int32_t structure = 0;
};

TEST_F(Grids, AStructureOutsideTheFormatIsLoggedAndIgnored)
{
    AM_View_Grid& g = grid();
    AM_GridStructure good = makeGrid(2, 4);
    put(good, 0, 0, "Flt1", kActive);
    give(g, good);
    ASSERT_EQ(AM_GridModel::name(g.getGrid().at(0, 0)), "Flt1");
    struct Case
    {
        int32_t columns;
        int32_t rows;
        uint32_t magic;
        const char* logged;
    };
    const Case cases[] = {
        {2, 4, 0x44495247, "encountered non-Grid parameter structure"}, // bytes "GRID" reversed
        {0, 4, AM_GridStructure::kMagic, "columns or rows out of range"},
        {5, 4, AM_GridStructure::kMagic, "columns or rows out of range"},
        {2, 0, AM_GridStructure::kMagic, "columns or rows out of range"},
        {2, 17, AM_GridStructure::kMagic, "columns or rows out of range"},
        {-1, 4, AM_GridStructure::kMagic, "columns or rows out of range"},
    };
    for (const Case& c : cases)
    {
        qxr_test::LogCapture log;
        AM_GridStructure bad = makeGrid(c.columns, c.rows);
        bad.magic = c.magic;
        give(g, bad);
        EXPECT_TRUE(log.contains(c.logged)) << c.columns << " " << c.rows;
        EXPECT_EQ(g.getGrid().columns, 2);
        EXPECT_EQ(AM_GridModel::name(g.getGrid().at(0, 0)), "Flt1");
    }
    // The magic reads as the bytes "D", "I", "R", "G".
    EXPECT_EQ(std::memcmp(&good.magic, "DIRG", 4), 0);

    // Without a parameter nothing is read.
    qxr_test::LogCapture log;
    AM_View_Grid& loose = add<AM_View_Grid>({0, 0, 100, 100});
    loose.setParameterValue(0, &good);
    EXPECT_TRUE(log.contains("AM_View_Grid::setParameterValue ( int inNumPort, void* inValue ) "
                             "value NULL"));
    EXPECT_EQ(loose.getGrid().magic, 0u);
}

// A grid that never took a structure sends nothing: coupling it to a rack
// would otherwise have replaced the parameter's bytes with zeros.
TEST_F(Grids, AGridWithoutAStructureSendsNothingWhenCoupled)
{
    AM_View_Rack& r = rack();
    AM_View_Grid& g = grid();
    std::vector<uint8_t> garbage(780, 0x5A);
    provider.view_setParameter(structure, garbage.data());
    g.setParameterValue(0, provider.getValuePointer(structure));
    provider.edits.clear();
    g.setProperty("clientRack", 0, r.getName());
    EXPECT_EQ(g.getClientRack(), &r);
    EXPECT_TRUE(provider.edits.empty());
    EXPECT_EQ(std::memcmp(provider.getValuePointer(structure), garbage.data(), 780), 0);
}

// A skin may connect the grid to a plain data block of another size: a
// larger one goes out whole, the structure first and the bytes past it as
// the engine holds them (not what lies behind the grid's copy).
TEST_F(Grids, ALargerPlainBlockIsSentWholeWithItsTailKept)
{
    AM_View_Rack& r = rack();
    const int32_t big = id(provider.addParameter(provider.addModule("Big"), "Blk",
                                                 AM_ParamType::kDataBlock, 0, 1024, 0));
    std::vector<char>& held = provider.block(big);
    std::fill(held.begin(), held.end(), char{0x5A});
    AM_GridStructure given = makeGrid(2, 4);
    put(given, 0, 0, "Flt1", kActive);
    std::memcpy(held.data(), &given, sizeof given);
    AM_View_Grid& g = add<AM_View_Grid>({0, 0, 200, 160});
    g.setEditMode(false);
    g.connectParameterPort(0, provider.getParamInfo(big, false));
    g.setParameterValue(0, provider.getValuePointer(big));
    ASSERT_EQ(AM_GridModel::name(g.getGrid().at(0, 0)), "Flt1");
    provider.edits.clear();
    g.setProperty("clientRack", 0, r.getName());
    ASSERT_FALSE(provider.edits.empty()) << "coupling sends the structure";
    EXPECT_EQ(std::memcmp(held.data(), &g.getGrid(), sizeof(AM_GridStructure)), 0);
    EXPECT_EQ(std::count(held.begin() + sizeof(AM_GridStructure), held.end(), char{0x5A}),
              static_cast<std::ptrdiff_t>(1024 - sizeof(AM_GridStructure)));
}

TEST(GridModel, TheReaderIsBoundedBySizeAndNames)
{
    AM_GridStructure g = makeGrid(4, 16);
    std::memcpy(g.at(3, 15).name, "ABCDEFGH", 8); // no NUL within the 8 bytes
    g.at(3, 15).flags = kActive;
    AM_GridStructure out;
    EXPECT_EQ(AM_GridModel::read(&g, 11, out), AM_GridModel::ReadResult::kTooShort);
    EXPECT_EQ(AM_GridModel::read(nullptr, 780, out), AM_GridModel::ReadResult::kTooShort);
    ASSERT_EQ(AM_GridModel::read(&g, 780, out), AM_GridModel::ReadResult::kOk);
    EXPECT_EQ(AM_GridModel::name(out.at(3, 15)), "ABCDEFGH");
    // A shorter block leaves the cells beyond it empty.
    ASSERT_EQ(AM_GridModel::read(&g, 24, out), AM_GridModel::ReadResult::kOk);
    EXPECT_FALSE(AM_GridModel::hasName(out.at(3, 15)));
    // A first byte below 1 (as a signed value) is an empty slot.
    out.at(0, 0).name[0] = static_cast<char>(0x80);
    EXPECT_FALSE(AM_GridModel::hasName(out.at(0, 0)));
}

TEST(GridModel, TheSourceIsTheNearestActiveModuleAboveInThatColumn)
{
    AM_GridStructure g = makeGrid(3, 6);
    put(g, 0, 0, "A", kActive);
    put(g, 0, 2, "B", 0); // off
    put(g, 0, 3, "C", kActive);
    put(g, 1, 1, "D", kActive);
    struct Case
    {
        int32_t c, k, r, row;
    };
    const Case cases[] = {
        {0, 1, 3, 3},                 // a column left of the module: at or above its row
        {0, 1, 2, 0},                 // the off module is passed over
        {0, 0, 3, 0},                 // its own column: above its row
        {1, 0, 1, -1},                // a column right of it: above its row, none there
        {1, 0, 2, 1},  {2, 0, 5, -1}, // an empty column
        {0, 0, 0, -1},                // the top row of its own column has nothing above
    };
    for (const Case& c : cases)
        EXPECT_EQ(AM_GridModel::sourceRow(g, c.c, c.k, c.r), c.row)
            << c.c << " " << c.k << " " << c.r;
}

TEST_F(Grids, ModulesOutsideTheUsedAreaAreOffAndTheRackHidesTheirUnits)
{
    AM_View_Rack& r = rack();
    AM_View_Grid& g = grid();
    g.setProperty("clientRack", 0, r.getName());
    ASSERT_EQ(g.getClientRack(), &r);
    AM_GridStructure value = makeGrid(2, 2);
    put(value, 0, 0, "Flt1", kActive);
    put(value, 1, 1, "Dist", kActive);
    put(value, 2, 0, "Echo", kActive); // column 2 is not used
    put(value, 0, 3, "Comp", kActive); // row 3 is not used
    give(g, value);
    EXPECT_EQ(r.getShownMask() & 0xF, 0x3u);
    EXPECT_TRUE(provider.isModuleActive("Flt1"));
    EXPECT_FALSE(provider.isModuleActive("Echo"));
    EXPECT_FALSE(provider.isModuleActive("Comp"));
}

TEST_F(Grids, DraggingInsertsInOneColumnAndExchangesInSeveral)
{
    AM_View_Grid& g = grid();
    AM_GridStructure one = makeGrid(1, 4);
    const char* names[] = {"Flt1", "Dist", "Echo", "Comp"};
    for (int r = 0; r < 4; ++r)
        put(one, 0, r, names[r], kActive);
    give(g, one);
    EXPECT_TRUE(g.mouseDown(centre(one, 0, 0), 0));
    g.mouseDrag(centre(one, 0, 2), 0);
    EXPECT_EQ(g.getTargetRow(), 2);
    g.mouseUp(centre(one, 0, 2), 0);
    const AM_GridStructure inserted = sent();
    const char* order[] = {"Dist", "Echo", "Flt1", "Comp"};
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ(AM_GridModel::name(inserted.at(0, r)), order[r]);
    EXPECT_EQ(g.getDragColumn(), -1);

    AM_GridStructure two = makeGrid(2, 2);
    put(two, 0, 0, "Flt1", kActive | kInputColumn);
    put(two, 1, 1, "Dist", kActive | kSame | kInputColumn << 1);
    give(g, two);
    g.mouseDown(centre(two, 1, 1), 0);
    g.mouseUp(centre(two, 0, 0), 0);
    const AM_GridStructure swapped = sent();
    EXPECT_EQ(AM_GridModel::name(swapped.at(0, 0)), "Dist");
    EXPECT_EQ(AM_GridModel::name(swapped.at(1, 1)), "Flt1");
    // "same" follows the module to its new column; the other keeps its input.
    EXPECT_EQ(swapped.at(0, 0).flags & kInputMask, kInputColumn);
    EXPECT_EQ(swapped.at(1, 1).flags & kInputMask, kInputColumn);
    // Bytes 12 to 779 are the cells, exchanged; the header is unchanged.
    EXPECT_EQ(std::memcmp(&swapped, &two, 12), 0);
    EXPECT_EQ(std::memcmp(swapped.at(0, 0).name, two.at(1, 1).name, 8), 0);
    EXPECT_EQ(std::memcmp(&swapped.at(1, 1), &two.at(0, 0), 12), 0);
}

// A structure that arrives while a box is dragged (the host's automation, a
// preset) ends the drag: the next press, before it moves, shows no target
// slot and slides no box in a one-column grid.
TEST_F(Grids, AStructureArrivingDuringADragLeavesNoTargetForTheNextPress)
{
    AM_View_Grid& g = grid();
    viewMan->addColour(new AM_Colour(viewMan.get(), "gridShade", 0xFFC040FF));
    g.setColour(viewMan->findColour("gridShade"), AM_View_Grid::kModuleShade);
    AM_GridStructure one = makeGrid(1, 4);
    const char* names[] = {"Flt1", "Dist", "Echo", "Comp"};
    for (int r = 0; r < 4; ++r)
        put(one, 0, r, names[r], kActive);
    give(g, one);
    ASSERT_TRUE(g.mouseDown(centre(one, 0, 0), 0));
    g.mouseDrag(centre(one, 0, 2), 0);
    ASSERT_EQ(g.getTargetRow(), 2);
    give(g, one);
    EXPECT_EQ(g.getTargetRow(), -1);
    g.mouseUp(centre(one, 0, 2), 0);
    ASSERT_TRUE(g.mouseDown(centre(one, 0, 3), 0));
    EXPECT_EQ(g.getTargetColumn(), -1);
    EXPECT_EQ(g.getTargetRow(), -1);
    qxr_test::TestContext context(200, 160);
    g.draw(&context);
    int shaded = 0;
    for (int y = 0; y < 160; ++y)
        for (int x = 0; x < 200; ++x)
            shaded += context.at(x, y) == std::vector<int>{0x40, 0xC0, 0xFF, 0xFF};
    EXPECT_EQ(shaded, 0);
}

// Through the view manager as the editor drives it: a drag that exchanges
// two boxes, an Alt press that switches a module off and a double click
// that switches it back are each one step of the history.
TEST_F(Grids, EachEditOfTheGridIsOneUndoStep)
{
    AM_View_Grid& g = grid();
    AM_GridStructure value = makeGrid(2, 2);
    put(value, 0, 0, "Flt1", kActive | kInputColumn);
    put(value, 1, 1, "Dist", kActive | kInputColumn << 1);
    std::memcpy(const_cast<void*>(provider.getValuePointer(structure)), &value, sizeof value);
    provider.extern_setParameter(structure, &value, false);
    const auto same = [](const AM_GridStructure& a, const AM_GridStructure& b)
    { return std::memcmp(&a, &b, sizeof a) == 0; };

    ASSERT_TRUE(g.beginDrag(centre(value, 1, 1), 0));
    g.dragTo(centre(value, 0, 0), 0);
    g.endDrag(centre(value, 0, 0), 0);
    const AM_GridStructure swapped = sent();
    ASSERT_EQ(AM_GridModel::name(swapped.at(0, 0)), "Dist");

    g.beginDrag(centre(value, 1, 1), 8);
    g.endDrag(centre(value, 1, 1), 8);
    const AM_GridStructure off = sent();
    ASSERT_EQ(off.at(1, 1).flags & kActive, 0u);

    viewMan->handleDoubleClick(centre(value, 1, 1), 0);
    ASSERT_EQ(sent().at(1, 1).flags & kActive, kActive);

    for (const AM_GridStructure* before :
         {&off, &swapped, static_cast<const AM_GridStructure*>(&value)})
    {
        viewMan->undo();
        EXPECT_TRUE(same(sent(), *before));
        EXPECT_TRUE(same(g.getGrid(), *before));
    }
    viewMan->redo();
    EXPECT_TRUE(same(sent(), swapped));
}

// In the skin editor presses select and move controls: a double click on a
// box switches no module, tells the engine nothing and leaves no step in
// the history.
TEST_F(Grids, ADoubleClickInTheSkinEditorSwitchesNoModule)
{
    AM_View_Grid& g = grid();
    AM_GridStructure value = makeGrid(2, 2);
    put(value, 0, 0, "Flt1", kActive | kInputColumn);
    put(value, 1, 1, "Dist", kActive | kFixed | kInputColumn << 1);
    std::memcpy(const_cast<void*>(provider.getValuePointer(structure)), &value, sizeof value);
    provider.extern_setParameter(structure, &value, false);
    g.setEditMode(true);
    for (const AM_Point point : {centre(value, 0, 0), centre(value, 1, 1)})
        viewMan->handleDoubleClick(point, 0);
    EXPECT_EQ(std::memcmp(&g.getGrid(), &value, sizeof value), 0);
    const AM_GridStructure held = sent();
    EXPECT_EQ(std::memcmp(&held, &value, sizeof value), 0);
    EXPECT_TRUE(provider.isModuleActive("Flt1"));
    EXPECT_FALSE(viewMan->canUndo());
}

TEST_F(Grids, APressSelectsWithMessage78AndModifiersSwitchOrStopTheDrag)
{
    qxr_test::MessageProbe<AM_ViewMsg::kHintText>& probe =
        add<qxr_test::MessageProbe<AM_ViewMsg::kHintText>>({0, 0, 1, 1});
    AM_View_Grid& g = grid();
    AM_GridStructure value = makeGrid(2, 2);
    put(value, 0, 0, "Flt1", kActive);
    put(value, 1, 0, "Dist", kActive);
    put(value, 1, 1, "Echo", kActive | kFixed);
    give(g, value);
    g.mouseDown(centre(value, 0, 0), 0);
    g.mouseUp(centre(value, 0, 0), 0);
    g.mouseDown(centre(value, 1, 0), 0);
    g.mouseUp(centre(value, 1, 0), 0);
    EXPECT_EQ(g.getSelectedName(), "Dist");
    ASSERT_EQ(probe.heard.size(), 3u);
    EXPECT_EQ(probe.heard[1].first, 0);
    EXPECT_STREQ(static_cast<const char*>(probe.heard[2].second), "Dist");
    // Shift: no drag. Alt: switch on or off.
    EXPECT_FALSE(g.mouseDown(centre(value, 0, 0), 1));
    EXPECT_EQ(g.getDragColumn(), -1);
    g.mouseDown(centre(value, 0, 0), 8);
    g.mouseUp(centre(value, 0, 0), 8);
    EXPECT_EQ(sent().at(0, 0).flags & kActive, 0u);
    // A fixed module released on its own cell switches; a double click too.
    g.mouseDown(centre(value, 1, 1), 0);
    g.mouseUp(centre(value, 1, 1), 0);
    EXPECT_EQ(sent().at(1, 1).flags & kActive, 0u);
    g.mouseDoubleClick(centre(value, 1, 1), 0);
    EXPECT_EQ(sent().at(1, 1).flags & kActive, kActive);
}

TEST_F(Grids, TheModuleMenuChoosesInputsSideChainsAndRemovesModules)
{
    AM_View_Grid& g = grid();
    AM_GridStructure value = makeGrid(3, 2);
    put(value, 1, 1, "Flt1", kActive | kHasSideChain | kInputColumn | kSideChainColumn << 2);
    put(value, 0, 0, "Dist", kActive | kFixed);
    give(g, value);
    auto open = [&](int c, int r)
    {
        menus().shown.clear();
        g.mouseDown(centre(value, c, r), 2);
        ASSERT_EQ(menus().shown.size(), 1u);
    };
    open(1, 1);
    struct Entry
    {
        const char* text;
        int32_t code;
        bool ticked;
    };
    const Entry entries[] = {{"Input 1", 0, true},       {"Input 2", 1, false},
                             {"Input 3", 2, false},      {"same", 3, false},
                             {"SideChain 1", 50, false}, {"SideChain 3", 52, true},
                             {"active", 11, true},       {"remove", 10, false}};
    for (const Entry& e : entries)
    {
        const AM_MenuEntry* item = menus().entry(e.text);
        ASSERT_NE(item, nullptr) << e.text;
        EXPECT_EQ(item->command, e.code * 65536 + 5) << e.text;
        EXPECT_EQ((item->flags & 0x40000) != 0, e.ticked) << e.text;
    }
    EXPECT_TRUE(choose(g, AM_MenuType_ControlMenu, menus().entry("Input 2")));
    EXPECT_EQ(sent().at(1, 1).flags & kInputMask, kInputColumn << 1);
    open(1, 1);
    choose(g, AM_MenuType_ControlMenu, menus().entry("SideChain 1"));
    EXPECT_EQ(sent().at(1, 1).flags & kSideChainMask, kSideChainColumn);
    open(1, 1);
    choose(g, AM_MenuType_ControlMenu, menus().entry("same"));
    EXPECT_EQ(sent().at(1, 1).flags & (kInputMask | kSame), kSame | kInputColumn << 1);
    open(1, 1);
    choose(g, AM_MenuType_ControlMenu, menus().entry("remove"));
    EXPECT_EQ(sent().at(1, 1).flags & (kActive | kUnplaced), kUnplaced);
    EXPECT_EQ(g.getDragColumn(), -1);
    // A fixed module is not offered "remove"; a module without a side-chain
    // has no side-chain entries.
    open(0, 0);
    EXPECT_EQ(menus().entry("remove"), nullptr);
    EXPECT_EQ(menus().entry("SideChain 1"), nullptr);
}

TEST_F(Grids, ThePlacementMenuListsUnplacedModulesByIdAndPlacesTheChosenOne)
{
    AM_View_Grid& g = grid();
    AM_GridStructure value = makeGrid(2, 3);
    put(value, 1, 2, "Echo", kUnplaced | kInputColumn << 1); // module 2
    put(value, 0, 2, "Dist", kUnplaced);                     // module 1
    put(value, 1, 0, "Dist", kUnplaced);                     // the same ID again
    put(value, 0, 1, "Nope", kUnplaced);                     // no module record
    put(value, 0, 0, "Flt1", kActive);
    give(g, value);
    // The empty slot at column 1, row 1.
    EXPECT_FALSE(g.mouseDown(centre(value, 1, 1), 0));
    const std::vector<const AM_MenuEntry*> entries = menus().entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_STREQ(entries[0]->text, "Dist");
    EXPECT_STREQ(entries[1]->text, "Echo");
    EXPECT_EQ(entries[0]->command, (100 + 1 * 2 + 1) * 65536 + 5);
    choose(g, AM_MenuType_ControlMenu, entries[1]);
    const AM_GridStructure placed = sent();
    EXPECT_EQ(AM_GridModel::name(placed.at(1, 1)), "Echo");
    EXPECT_EQ(placed.at(1, 1).flags, kActive | kInputColumn << 1);
    EXPECT_FALSE(AM_GridModel::hasName(placed.at(1, 2)));
    EXPECT_EQ(g.getSelectedName(), "Echo");
}

TEST_F(Grids, CouplingsAcceptOnlyARackAndAPaneByName)
{
    AM_View_Rack& r = rack();
    auto& p = add<AM_View_Pane>({0, 200, 50, 50});
    AM_View_Grid& g = grid();
    qxr_test::LogCapture log;
    g.setProperty("clientRack", 0, p.getName()); // a pane is no rack
    EXPECT_EQ(g.getClientRack(), nullptr);
    EXPECT_TRUE(log.contains(std::string("WOOOPS... ") + g.getName() + " wants clientpane " +
                             p.getName() + ", but it doesn't exist..."));
    g.setProperty("clientPane", 0, "nothing");
    EXPECT_TRUE(log.contains("wants clientpane nothing, but it doesn't exist..."));
    g.setProperty("clientRack", 0, r.getName());
    g.setProperty("clientPane", 0, p.getName());
    EXPECT_EQ(g.getClientRack(), &r);
    EXPECT_EQ(g.getClientPane(), &p);
    std::string out;
    g.outputProperties(&out);
    EXPECT_NE(out.find(std::string("\nPROPERTY control='") + g.getName() +
                       "' name='clientRack' id='1' value='" + r.getName() + "'"),
              std::string::npos);
    EXPECT_NE(out.find("name='clientPane' id='1'"), std::string::npos);

    // The skin editor's coupling entries: kind 16 with the control as data.
    AM_MenuEntry entry;
    entry.command = 16;
    entry.data = 0;
    EXPECT_TRUE(g.handleMenuCommand({}, AM_MenuType_EditMenu, 0, &entry));
    EXPECT_EQ(g.getClientRack(), nullptr);
    EXPECT_EQ(g.getClientPane(), nullptr);
    entry.data = reinterpret_cast<uintptr_t>(static_cast<AM_ViewControl*>(&r));
    g.handleMenuCommand({}, AM_MenuType_EditMenu, 0, &entry);
    EXPECT_EQ(g.getClientRack(), &r);
    g.buildContextMenu({10, 10}, true);
    EXPECT_NE(menus().entry(r.getName()), nullptr);

    // A copy made in the skin editor is coupled as its source and saves the
    // couplings with its own name.
    g.setProperty("clientPane", 0, p.getName());
    auto* copy = dynamic_cast<AM_View_Grid*>(g.clone(false, nullptr, 10, 10));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getClientRack(), &r);
    EXPECT_EQ(copy->getClientPane(), &p);
    out.clear();
    copy->outputProperties(&out);
    EXPECT_NE(out.find(std::string("control='") + copy->getName() + "' name='clientPane' id='1' " +
                       "value='" + p.getName() + "'"),
              std::string::npos);
}

TEST_F(Grids, ConnectionsAreCurvesOfHalfTheirLengthInPieces)
{
    AM_View_Grid& g = grid();
    viewMan->addColour(new AM_Colour(viewMan.get(), "gridLine", 0x40A0FFFF));
    g.setColour(viewMan->findColour("gridLine"), AM_View_Grid::kLine);
    AM_GridStructure value = makeGrid(2, 2);
    put(value, 0, 0, "Flt1", kActive);
    put(value, 1, 1, "Dist", kActive | kInputColumn); // from column 0, row 0
    give(g, value);
    CurveContext context(200, 160);
    g.draw(&context);
    // From Dist's top centre (150, 83) to Flt1's bottom centre (50, 77).
    const int pieces = static_cast<int>(std::hypot(100.0f, 6.0f) / 2);
    // The straight lines (the column lines) have two points each.
    EXPECT_EQ(std::count(context.polylines.begin(), context.polylines.end(), pieces + 1), 1);
    EXPECT_EQ(std::count(context.polylines.begin(), context.polylines.end(), 2),
              static_cast<long>(context.polylines.size()) - 1);
}

TEST_F(Grids, DrawsBoxesConnectionsAndTheLiftedBox)
{
    AM_View_Grid& g = grid({0, 0, 240, 200});
    const struct
    {
        AM_View_Grid::Colour slot;
        uint32_t rgba;
    } colours[] = {
        {AM_View_Grid::kBackground, 0x202428FF},  {AM_View_Grid::kBorder, 0x808080FF},
        {AM_View_Grid::kLine, 0x60C0FFFF},        {AM_View_Grid::kText, 0xFFFFFFFF},
        {AM_View_Grid::kModuleBack, 0x405060FF},  {AM_View_Grid::kModuleBorder, 0x606060FF},
        {AM_View_Grid::kModuleShade, 0xFFC040FF}, {AM_View_Grid::kModuleBackOff, 0x303030FF},
        {AM_View_Grid::kModuleSelect, 0x6080A0FF}};
    int n = 0;
    for (const auto& c : colours)
    {
        const std::string name = "grid" + std::to_string(n++);
        viewMan->addColour(new AM_Colour(viewMan.get(), name.c_str(), c.rgba));
        g.setColour(viewMan->findColour(name.c_str()), c.slot);
    }
    AM_GridStructure value = makeGrid(3, 4);
    put(value, 0, 0, "Flt1", kActive | kDropTrailingOne);
    put(value, 1, 0, "Dist", kActive);
    put(value, 0, 1, "Echo", kActive | kInputColumn);
    put(value, 1, 2, "Comp",
        kActive | kInputColumn | kInputColumn << 1 | kHasSideChain | kSideChainColumn << 2);
    put(value, 2, 1, "Rev", kActive);
    put(value, 2, 3, "ABCDEFGH", 0); // off, with a name filling its 8 bytes
    give(g, value);
    g.mouseDown({100, 25}, 0); // Dist, selected and lifted
    g.mouseDrag({150, 140}, 0);
    AM_AGG_Context context(240, 200);
    context.setFontFolder(fonts.path);
    g.draw(&context);
    context.setFontFolder("");
    EXPECT_TRUE(qxr_test::writePng(std::string(QXR_TEST_OUTPUT_DIR) + "/grid.png",
                                   context.getPixels(), context.getWidth(), context.getHeight()));
    // The box's centre follows the pointer: (170, 140) lies in column 2, row 2.
    EXPECT_EQ(g.getTargetColumn(), 2);
    EXPECT_EQ(g.getTargetRow(), 2);
}

} // namespace
