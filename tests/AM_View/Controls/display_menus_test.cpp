// The display's menus over a fake engine: a source selector shown through
// the product's modulation menu (labels, separators, the range and the
// valid-values mask, the wheel in menu order), the mask on named values,
// the follower submenus of a matrix slot, "Assign Recent", and the
// destinations grouped by module group.
#include "AM_View/AM_UndoObject.h"
#include "AM_View/Controls/AM_View_Slider.h"
#include "AM_View/Controls/DisplayRig.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace
{

using qxr_test::LogCapture;

// Allows only the listed values.
void allowOnly(ParamInfo& info, std::initializer_list<int32_t> values)
{
    info.maskInUse = 1;
    // The old bits are cleared first, so a second call replaces the allowed values and does not
    // add to them.
    std::fill(std::begin(info.sourceMask), std::end(info.sourceMask), 0u);
    // Each word holds 32 values: 13 is bit 13 of word 0, and 40 would be bit 8 of word 1. The
    // values must not be negative and must fit in the mask, as nothing here checks them.
    for (const int32_t v : values)
        info.sourceMask[v / 32] |= 1u << (v % 32);
}

// The fixture adds source selectors of three sizes, a matrix row with followers, and a second
// module group to the rig. The tests open a menu by pressing a display, read the entries that
// menus() then holds, and pass one to choose() as the user's pick. Parameter flags and masks
// decide what is offered, so most tests differ in the parameter a display is bound to rather than
// in how it is used.
class DisplayMenus : public qxr_test::DisplayRig
{
protected:
    void addMore() override
    {
        sources = id(provider.addParameter(osc, "Src", AM_ParamType::kInteger, 0, 18, 0));
        provider.getParamInfo(sources, false)->flags |= 0x10;
        // A selector of the sources before the envelopes (as the first
        // envelope's velocity source): the menu's later sources lie beyond it.
        early = id(provider.addParameter(osc, "Early", AM_ParamType::kInteger, 0, 12, 0));
        provider.getParamInfo(early, false)->flags |= 0x10;
        // Values 0 to 8 make nine sources, few enough for the display to keep the parameter's own
        // names; the selector with 19 values gets the modulation menu.
        few = id(provider.addParameter(osc, "Few", AM_ParamType::kInteger, 0, 8, 0));
        provider.getParamInfo(few, false)->flags |= 0x10;
        provider.setValueNames(
            few, {"Off", "Env 1", "Env 2", "LFO 1", "LFO 2", "Velocity", "Wheel", "Press", "Key"});
        // A matrix row: its destination, two followers and a locked one.
        const int32_t row = provider.addModule("MM1");
        dest = id(provider.addParameter(row, "Dest", AM_ParamType::kReference, -1, 100, -1));
        provider.getParamInfo(dest, false)->flags |= 0x10000;
        curve = id(
            provider.addParameter(row, "Curve", AM_ParamType::kInteger, 0, 2, 1, "Row #1 Curve"));
        provider.setValueNames(curve, {"lin", "exp", "log"});
        locked = id(provider.addParameter(row, "Qntze", AM_ParamType::kInteger, 0, 3, 0));
        // This flag locks the field, which must keep it out of the slot's follower menus although
        // it sits in the same row as the others.
        provider.getParamInfo(locked, false)->flags |= 0x800;
        // The 151 values are more than the follower menus may list in all, so this field shows
        // where the list is cut.
        wide = id(provider.addParameter(row, "Slew", AM_ParamType::kInteger, 0, 150, 0));
        // A destination in a later module group, and one left out.
        const int32_t fx = provider.addModule("Fx");
        fxGroup = fx;
        mix = id(provider.addParameter(fx, "Mix", AM_ParamType::kFloat, 0, 1, 0));
        provider.getParamInfo(mix, false)->flags |= 0x8;
        hidden = id(provider.addParameter(fx, "Hid", AM_ParamType::kFloat, 0, 1, 0));
        // The 0x8 is the same as on the parameter above and would list it as a destination; the
        // added bit takes it out of the assign menu again.
        provider.getParamInfo(hidden, false)->flags |= 0x8 | 0x10000000;
        provider.setModuleGroup(fx, 1);
    }
    int32_t sources = 0, early = 0, few = 0, dest = 0, curve = 0, locked = 0, wide = 0, mix = 0,
            hidden = 0, fxGroup = 0;
};

TEST_F(DisplayMenus, ASelectorOfManySourcesShowsTheModulationMenu)
{
    AM_View_Display& d = display(sources);
    ASSERT_NE(d.getValueMenu(0, 0), nullptr);
    // The test never sets a drag mode: binding the display to a selector of this many sources is
    // enough to make a press open the menu.
    EXPECT_EQ(d.getDragMode(), AM_View_Display::kForceMenu);
    set(sources, 13);
    EXPECT_EQ(d.valueText(), "Envelope1");
    d.mouseDown({12, 12}, 0);
    const std::vector<std::string> listed = valueEntries();
    ASSERT_FALSE(listed.empty());
    EXPECT_EQ(listed.front(), "none");
    // The parameter ends at 18, and entries of the product's menu with higher values must be
    // dropped rather than shown and refused later.
    EXPECT_EQ(std::count(listed.begin(), listed.end(), "CV1"), 0) << "above the maximum";
    EXPECT_EQ(std::count(listed.begin(), listed.end(), "Velocity"), 1);
    const AM_MenuEntry* envelope = menus().entry("Envelope1");
    ASSERT_NE(envelope, nullptr);
    EXPECT_NE(envelope->flags & AM_Menu::Flag::kChecked, 0u);
    // The first half of the command is the value the entry sets, here 13, so a choice does not
    // depend on the entry's place in the menu.
    EXPECT_EQ(envelope->command, AM_menuCommand(13, 23));
    int32_t separators = 0;
    for (int32_t i = 1; i <= menus().getLastMenuEntry(); ++i)
        if (const AM_MenuEntry* e = menus().getMenuEntry(i))
            separators += (e->flags & AM_MenuEntry::kSeparator) != 0 ? 1 : 0;
    EXPECT_GE(separators, 3);
    choose(d, AM_MenuType_ControlMenu, menus().entry("LFO Random"));
    EXPECT_FLOAT_EQ(provider.value(sources), 17);
}

TEST_F(DisplayMenus, TheWheelFollowsTheMenuOrderTheRangeAndTheMask)
{
    AM_View_Display& d = display(sources);
    struct Case
    {
        float from;
        int32_t steps;
        float to;
        const char* what;
    };
    // The wheel moves by place in the menu and not by number. From 18 the next entry lies beyond
    // the maximum and is skipped, then the separator, and the wheel stops at 3: a lower value that
    // stands later in the menu.
    const Case cases[] = {
        {13, 1, 14, "the next entry"},
        {17, 1, 18, "the last in the range"},
        {19, 1, 3, "over the separator"},
        {18, 1, 3, "past one beyond the range and over the separator"},
        {0, -1, 0, "nothing before the first"},
        {14, 0, 14, "a step of 0"},
    };
    for (const Case& c : cases)
    {
        set(sources, c.from);
        d.mouseWheel(c.steps, 0);
        EXPECT_FLOAT_EQ(provider.value(sources), c.to) << c.what;
    }
    // Of a selector that takes none of the sources listed after "none"
    // before "Control A", nor those after "Constant".
    AM_View_Display& first = display(early, {10, 40, 64, 12});
    // With a maximum of 12 the sources listed between "none" and value 3 are all out of range, so
    // one step leads from 0 straight to 3 and one step back to 0. From 12 no allowed entry
    // follows, and the value stays.
    const Case earlyCases[] = {
        {0, 1, 3, "past the sources beyond the range"},
        {3, -1, 0, "back past them"},
        {12, 1, 12, "nothing offered after the last"},
    };
    for (const Case& c : earlyCases)
    {
        set(early, c.from);
        first.mouseWheel(c.steps, 0);
        EXPECT_FLOAT_EQ(provider.value(early), c.to) << c.what;
    }
    // The mask stays on the parameter once set, so it comes after the unmasked cases. The display
    // already exists by now, which shows that the mask is consulted at use and not fixed when the
    // display is made.
    allowOnly(*provider.getParamInfo(sources, false), {0, 13, 15});
    set(sources, 13);
    d.mouseWheel(1, 0);
    EXPECT_FLOAT_EQ(provider.value(sources), 15) << "14 is not allowed";
    d.mouseDown({12, 12}, 0);
    EXPECT_EQ(valueEntries(), (std::vector<std::string>{"none", "Envelope1", "LFO Triangle"}));
}

TEST_F(DisplayMenus, WithoutTheProductsMenuTheNamesServeAndTheMenuModeStays)
{
    ProcessDescription unnamed;
    // The empty description has to be in place before the displays are made and ask for their
    // value menus.
    viewMan->setProductDescriptor(unnamed);
    // Without a named menu, the value menu is the display's own list of
    // the parameter's names.
    AM_View_Display& d = display(sources);
    const AM_MenuRegistry::Record* names = d.getValueMenu(0, 0);
    EXPECT_TRUE(!names || names->menuName.empty()) << "not the product's menu";
    // Whether the press opens a menu depends on the number of sources, not on finding the
    // product's menu, so the mode is the same as with it.
    EXPECT_EQ(d.getDragMode(), AM_View_Display::kForceMenu);
    AM_View_Display& small = display(few);
    names = small.getValueMenu(0, 0);
    ASSERT_NE(names, nullptr);
    EXPECT_TRUE(names->menuName.empty());
    ASSERT_FALSE(names->items.empty());
    EXPECT_EQ(names->items.front().label, "Off") << "ten sources or fewer keep their names";
    EXPECT_EQ(small.getDragMode(), AM_View_Display::kAuto);
}

TEST_F(DisplayMenus, TheMaskLimitsNamedValuesInTheMenuAndTheWheel)
{
    allowOnly(*provider.getParamInfo(few, false), {0, 3, 5});
    AM_View_Display& d = display(few);
    d.mouseDown({12, 12}, 0);
    EXPECT_EQ(valueEntries(), (std::vector<std::string>{"Off", "LFO 1", "Velocity"}));
    // From 0 the wheel passes over the refused 1 and 2 to 3, then over 4 to 5. Beyond that 6, 7
    // and 8 are all refused, so the last turn changes nothing instead of landing on the maximum.
    d.mouseWheel(1, 0);
    EXPECT_FLOAT_EQ(provider.value(few), 3);
    d.mouseWheel(1, 0);
    EXPECT_FLOAT_EQ(provider.value(few), 5);
    d.mouseWheel(1, 0);
    EXPECT_FLOAT_EQ(provider.value(few), 5) << "nothing allowed up to the maximum";
}

TEST_F(DisplayMenus, AMatrixSlotListsItsUnlockedFollowers)
{
    set(curve, 2);
    AM_View_Display& d = display(dest);
    d.mouseDown({12, 12}, kSecondary);
    const std::vector<std::string> titles = subMenus();
    // The size is asserted first because the next lines index into the list.
    ASSERT_GE(titles.size(), 3u);
    // The title comes from the long name "Row #1 Curve", cut after the row's number, so that the
    // menu does not repeat the row in each title.
    EXPECT_EQ(titles[0], "Curve") << "the text after \"#1 \"";
    EXPECT_EQ(titles[1], "Slew");
    EXPECT_EQ(std::count(titles.begin(), titles.end(), "Qntze"), 0) << "locked";
    const AM_MenuEntry* log = menus().entry("log");
    ASSERT_NE(log, nullptr);
    EXPECT_NE(log->flags & AM_Menu::Flag::kChecked, 0u);
    EXPECT_EQ(menus().entry("lin")->flags & AM_Menu::Flag::kChecked, 0u);
    // Three curve entries and 97 of the slew's: a hundred in all.
    int32_t followerEntries = 0;
    // A nonzero data field tells the followers' entries from those that set the slot itself.
    for (const AM_MenuEntry* e : menus().entries())
        followerEntries += e->data != 0 ? 1 : 0;
    EXPECT_EQ(followerEntries, 100);
    // Capturing starts before the choice, since the message is written while the choice is carried
    // out.
    LogCapture captured;
    choose(d, AM_MenuType_ControlMenu, menus().entry("lin"));
    EXPECT_FLOAT_EQ(provider.value(curve), 0);
    EXPECT_TRUE(captured.contains("InfoDisplay sets alien parameter value 0 for Row #1 Curve"));
    EXPECT_FLOAT_EQ(provider.value(dest), -1) << "the slot keeps its value";
}

// A row's field chosen from its slot's menu, and the fields an unassigned
// slot resets, are undone with the press that opened the menu, as the
// slot's own value is.
TEST_F(DisplayMenus, FollowersSetFromTheSlotsMenuAreOneStepOfTheHistory)
{
    AM_View_Display& d = display(dest);
    set(dest, static_cast<float>(mix));
    set(curve, 2);
    AM_Point at{d.getRect()->x + 5, d.getRect()->y + 5};
    // The choice is made while the button is still down, and the release comes last. The edits of
    // the followers thus fall between the press and the release that bound the step of the
    // history.
    const auto pressAndChoose = [&](const std::string& prefix)
    {
        viewMan->handleMouseDown(at, kSecondary);
        const AM_MenuEntry* chosen = nullptr;
        for (const AM_MenuEntry* e : menus().entries())
            if (!chosen && e->text && std::string(e->text).rfind(prefix, 0) == 0)
                chosen = e;
        ASSERT_NE(chosen, nullptr) << prefix;
        choose(d, AM_MenuType_ControlMenu, chosen);
        viewMan->handleMouseUp(at);
    };

    // A failed ASSERT inside the lambda leaves the lambda alone, so the wrapper is needed to end
    // the test as well.
    ASSERT_NO_FATAL_FAILURE(pressAndChoose("lin"));
    ASSERT_FLOAT_EQ(provider.value(curve), 0);
    viewMan->undo();
    EXPECT_FLOAT_EQ(provider.value(curve), 2);
    viewMan->redo();
    EXPECT_FLOAT_EQ(provider.value(curve), 0);

    set(curve, 2);
    // The curve was set to 2 beforehand, which differs from its default of 1; the reset and its
    // undo can therefore both be seen.
    ASSERT_NO_FATAL_FAILURE(pressAndChoose("unassign"));
    ASSERT_FLOAT_EQ(provider.value(dest), -1);
    ASSERT_FLOAT_EQ(provider.value(curve), 1) << "its default";
    // One call must bring back both the slot and the curve. If the reset were a step of its own,
    // one of the two would still hold the new value.
    viewMan->undo();
    EXPECT_FLOAT_EQ(provider.value(dest), static_cast<float>(mix));
    EXPECT_FLOAT_EQ(provider.value(curve), 2) << "with the slot, in one step";
}

TEST_F(DisplayMenus, ASlotOutsideTheMatrixModulesHasNoFollowers)
{
    provider.getParamInfo(slot, false)->flags |= 0x20000;
    // The flag alone does not make a matrix slot: the module must be a matrix row too. Placed in
    // "Osc1", the slot gets no submenus and the refusal is logged.
    provider.getParamInfo(slot, false)->moduleIndex = osc; // "Osc1"
    AM_View_Display& d = display(slot);
    LogCapture captured;
    EXPECT_FALSE(d.buildFollowerMenus());
    EXPECT_TRUE(captured.contains("Not a Modmatrix target Dest1"));
}

TEST_F(DisplayMenus, RecentDestinationsAreOfferedFirst)
{
    bound<AM_View_Slider>(cutoff, {200, 200, 30, 30});
    display(four, {250, 200, 30, 30});
    // The slider is pressed first and the display second, and the ring counts back from the latest
    // press: 1 is the display's parameter and 2 the slider's.
    for (const AM_Point& at : {AM_Point{210, 210}, AM_Point{260, 210}})
    {
        AM_Point press = at;
        viewMan->handleMouseDown(press, 0);
        viewMan->handleMouseUp(at);
    }
    EXPECT_EQ(viewMan->getRecentParameter(1), provider.getParamInfo(four, false));
    EXPECT_EQ(viewMan->getRecentParameter(2), provider.getParamInfo(cutoff, false));
    set(slot, static_cast<float>(cutoff));
    AM_View_Display& d = display(slot);
    d.mouseDown({12, 12}, kSecondary);
    EXPECT_EQ(subMenus().front(), "Assign Recent");
    int32_t recent = 0;
    for (const AM_MenuEntry* e : menus().entries())
        if (std::string(e->text) == "Osc1: Cut")
        {
            ++recent;
            EXPECT_EQ(e->command, AM_menuCommand(cutoff, 23));
            // The slot was set to this destination before the menu opened, so its entry under the
            // recent ones must carry the check mark too.
            EXPECT_NE(e->flags & AM_Menu::Flag::kChecked, 0u);
        }
    EXPECT_EQ(recent, 1) << "the integer Wave is no destination";
}

TEST_F(DisplayMenus, DestinationsAreListedByModuleGroup)
{
    AM_View_Display& d = display(slot);
    d.mouseDown({12, 12}, kSecondary);
    const std::vector<std::string> titles = subMenus();
    // The whole list is compared, so the matrix row, which has no destination to offer, must not
    // leave an empty title behind.
    EXPECT_EQ(titles, (std::vector<std::string>{"Osc1", "Fx"}));
    EXPECT_NE(menus().entry("Mix"), nullptr);
    EXPECT_EQ(menus().entry("Hid"), nullptr) << "left out of the assign menu";
    // A separator opens each group.
    int32_t separators = 0;
    for (int32_t i = 1; i <= menus().getLastMenuEntry(); ++i)
        if (const AM_MenuEntry* e = menus().getMenuEntry(i))
            separators += (e->flags & AM_MenuEntry::kSeparator) != 0 ? 1 : 0;
    EXPECT_EQ(separators, 3) << "two groups and the one before the learn entries";
}

TEST_F(DisplayMenus, TheRingOfRecentParametersKeepsTheLastTen)
{
    std::vector<ParamInfo*> pressed;
    for (int32_t i = 0; i < 12; ++i)
    {
        pressed.push_back(provider.getParamInfo(i, false));
        viewMan->rememberRecentParameter(pressed.back());
    }
    // After twelve entries, number n from the latest is pressed[12 - n]: 1 gives index 11 and 10
    // gives index 2. The first two have been overwritten, so asking for the eleventh gives null
    // and not an old entry.
    EXPECT_EQ(viewMan->getRecentParameter(1), pressed[11]);
    EXPECT_EQ(viewMan->getRecentParameter(10), pressed[2]);
    EXPECT_EQ(viewMan->getRecentParameter(11), nullptr);
}

} // namespace
