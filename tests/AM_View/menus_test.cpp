// The view manager's menu table (separators, overflow, submenus, dispatch to
// the selection, graphic folders) and the menu model (command numbering,
// execution, checkable actions, alternates, showing a model).
#include "AM_View/AM_Menu.h"
#include "AM_View/TickRig.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using qxr_test::LogCapture;
using qxr_test::PaintProbe;
using qxr_test::TickRig;

// The tests call beginMenu before adding entries and endMenu when done; entries are only read
// between the two.
class Menus : public TickRig
{
};

constexpr uint32_t kSeparator = AM_MenuEntry::kSeparator;

// addMenuItem returns the index of the new entry. Index 0 belongs to the main menu itself, so a
// returned 0 means that nothing was added.
TEST_F(Menus, SeparatorsAtTheTopOrDoubledAreDropped)
{
    AM_ViewMan& vm = viewMan();
    vm.beginMenu(nullptr, {3, 4}, 17);
    EXPECT_TRUE(vm.isMenuOpen());
    EXPECT_EQ(vm.addMenuItem(0, 0, "-", nullptr, kSeparator, 0), 0);
    EXPECT_EQ(vm.addMenuItem(0, 5, "first", nullptr, 0, 0), 1);
    EXPECT_EQ(vm.addMenuItem(0, 0, "-", nullptr, kSeparator, 0), 2);
    // The entry before this one is already a separator, so this one is dropped and uses up no
    // index: the next item gets 3, not 4.
    EXPECT_EQ(vm.addMenuItem(0, 0, "-", nullptr, kSeparator, 0), 0);
    EXPECT_EQ(vm.addMenuItem(0, 6, "second", nullptr, 0, 0), 3);
    EXPECT_EQ(vm.getLastMenuEntry(), 3);
    const AM_MenuEntry* main = vm.getMenuEntry(0);
    ASSERT_NE(main, nullptr);
    EXPECT_STREQ(main->text, "MainMenu");
    EXPECT_EQ(main->flags, AM_MenuEntry::kSubMenu);
    // The third argument of beginMenu is kept as the command of the main entry.
    EXPECT_EQ(main->command, 17);
    vm.endMenu();
    EXPECT_FALSE(vm.isMenuOpen());
}

TEST_F(Menus, OverflowReusesTheLastEntryAndTheLastSubmenu)
{
    AM_ViewMan& vm = viewMan();
    LogCapture log;
    vm.beginMenu(nullptr, {}, 0);
    // Counting starts at 1 because beginMenu has already taken entry 0. The loop fills the table
    // to its last index, 8,191, without a warning.
    for (int32_t i = 1; i < AM_ViewMan::kMenuEntries; ++i)
        ASSERT_EQ(vm.addMenuItem(0, i, "item", nullptr, 0, 0), i);
    EXPECT_FALSE(log.contains("WARNING: more than max MenuItems!\n"));
    // The 8,192nd entry lands on entry 8,191, copied texts included.
    EXPECT_EQ(vm.addMenuItem(0, 99999, "copied", nullptr, AM_MenuEntry::kOwnedText, 0), 8191);
    // The slot being reused holds a copied text from the call before, which this plain text has to
    // replace.
    EXPECT_EQ(vm.addMenuItem(0, 77777, "last", nullptr, 0, 0), 8191);
    EXPECT_TRUE(log.contains("WARNING: more than max MenuItems!\n"));
    EXPECT_STREQ(vm.getMenuEntry(8191)->text, "last");
    EXPECT_EQ(vm.getMenuEntry(8191)->command, 77777);
    vm.endMenu();

    vm.beginMenu(nullptr, {}, 0);
    int32_t id = 0;
    // Submenu ids run out long before the table entries do; the last id the loop gets is 255.
    for (int32_t i = 0; i < AM_ViewMan::kMaxSubMenus; ++i)
        id = vm.addSubMenu(0, "sub", nullptr, true);
    EXPECT_EQ(id, 255);
    EXPECT_FALSE(log.contains("WARNING: more than max SubMenus!\n"));
    // One more submenu still gets an entry of its own in the table, but it shares id 255 with the
    // one before, so items added under that id cannot tell the two apart.
    EXPECT_EQ(vm.addSubMenu(0, "one too many", nullptr, true), 255);
    EXPECT_TRUE(log.contains("WARNING: more than max SubMenus!\n"));
    const AM_MenuEntry* entry = vm.getMenuEntry(vm.getLastMenuEntry());
    EXPECT_EQ(entry->flags, AM_MenuEntry::kSubMenu | AM_MenuEntry::kOwnedText);
    // A submenu's entry carries its id in the command field.
    EXPECT_EQ(entry->command, 255);
    vm.endMenu();
    EXPECT_TRUE(log.contains("AM_ViewMan::endMenu() freeing one too many"));
}

TEST_F(Menus, CopiedTextsAreCutTo63Characters)
{
    AM_ViewMan& vm = viewMan();
    vm.beginMenu(nullptr, {}, 0);
    const std::string longText(100, 'x');
    // The first argument is the submenu the item belongs to; it is stored in the low bits of the
    // flags, next to the flag for a copied text.
    const int32_t at = vm.addMenuItem(2, 4, longText.c_str(), nullptr, AM_MenuEntry::kOwnedText, 9);
    const AM_MenuEntry* entry = vm.getMenuEntry(at);
    EXPECT_EQ(std::string(entry->text), std::string(63, 'x'));
    EXPECT_EQ(entry->flags, 2u | AM_MenuEntry::kOwnedText) << "the low bits name the submenu";
    EXPECT_EQ(entry->data, 9u);
    vm.endMenu();
}

TEST_F(Menus, ASelectionCommandReachesEverySelectedControl)
{
    PaintProbe& pane = root();
    PaintProbe& a = probe(pane, {10, 10, 20, 20});
    PaintProbe& b = probe(pane, {40, 10, 20, 20});
    PaintProbe& c = probe(pane, {70, 10, 20, 20});
    // The selection is built by hand in both its forms: the state flag on each control, and the
    // chain from a over b to c that starts at the view manager.
    for (PaintProbe* control : {&a, &b, &c})
        control->setStateFlags(control->getStateFlags() | AM_ControlState::kSelected);
    viewMan().setFirstSelected(&a);
    a.setNextSelected(&b);
    b.setNextSelected(&c);
    AM_ViewMan& vm = viewMan();
    vm.beginMenu(&b, {}, 0);
    const int32_t one = vm.addMenuItem(0, 1, "to all", &b, AM_MenuEntry::kToSelection, 0);
    const int32_t own = vm.addMenuItem(0, 2, "to b", &b, 0, 0);

    // The entry's target is b, but kToSelection sends the command to the three selected controls,
    // once each; b must not get it a second time for being the target. Without the flag only b is
    // reached, which takes its count to 2 while a stays at 1.
    EXPECT_TRUE(vm.dispatchMenuEntry(&b, {}, 0, one, vm.getMenuEntry(one)));
    EXPECT_EQ(a.menuCommands, 1);
    EXPECT_EQ(b.menuCommands, 1);
    EXPECT_EQ(c.menuCommands, 1);
    EXPECT_TRUE(vm.dispatchMenuEntry(&b, {}, 0, own, vm.getMenuEntry(own)));
    EXPECT_EQ(a.menuCommands, 1);
    EXPECT_EQ(b.menuCommands, 2);
    // Without a target an entry counts as handled.
    EXPECT_TRUE(vm.dispatchMenuEntry(nullptr, {}, 0, own, vm.getMenuEntry(own)));
    vm.endMenu();
}

// Index 0, "no path", is also the answer for whatever is not found: an index past either end, a
// null name, or a name in the wrong case, since "stacks" does not match "Stacks". A caller
// therefore cannot tell a failed search from the first folder.
TEST_F(Menus, GraphicFoldersByIndexAndName)
{
    AM_ViewMan& vm = viewMan();
    EXPECT_EQ(vm.getGraphicFolderCount(), 9);
    const char* const names[] = {"no path", "Shapes",   "Controls", "Panes", "Animations",
                                 "Icons",   "Stickers", "Other",    "Stacks"};
    for (int32_t i = 0; i < 9; ++i)
    {
        EXPECT_STREQ(vm.getGraphicFolderName(i), names[i]);
        EXPECT_EQ(vm.findGraphicFolder(names[i]), i);
    }
    EXPECT_STREQ(vm.getGraphicFolderName(9), "no path");
    EXPECT_STREQ(vm.getGraphicFolderName(-1), "no path");
    EXPECT_EQ(vm.findGraphicFolder("stacks"), 0);
    EXPECT_EQ(vm.findGraphicFolder(nullptr), 0);
}

TEST_F(Menus, SortingIsReportedAndChangesNothing)
{
    AM_ViewMan& vm = viewMan();
    vm.beginMenu(nullptr, {}, 0);
    vm.addMenuItem(0, 2, "b", nullptr, 0, 0);
    vm.addMenuItem(0, 1, "a", nullptr, 0, 0);
    LogCapture log;
    vm.sortMenus();
    EXPECT_TRUE(
        log.contains("AM_ViewMan::sortMenus() is not yet ready to go (Cocoa menu Index bug)"));
    EXPECT_STREQ(vm.getMenuEntry(1)->text, "b");
    EXPECT_STREQ(vm.getMenuEntry(2)->text, "a");
    vm.endMenu();
}

// An unknown name and a null view manager both give null, so callers have to check the result.
TEST_F(Menus, TheModulationMenuIsFoundForTheProduct)
{
    EXPECT_NE(AM_ViewMan::findMenuForModule(&viewMan(), "ModulationMenu"), nullptr);
    EXPECT_EQ(AM_ViewMan::findMenuForModule(&viewMan(), "NoSuchMenu"), nullptr);
    EXPECT_EQ(AM_ViewMan::findMenuForModule(nullptr, "ModulationMenu"), nullptr);
}

// ------------------------------------------------------------ the model

struct Journal
{
    // The texts in the order in which the callbacks ran.
    std::vector<std::string> calls;
    // The returned callback keeps a pointer to this journal, so the journal has to outlive any
    // menu holding it. The tests declare it before the menu for that reason.
    AM_Menu::Action::Callback note(const std::string& text)
    {
        return [this, text] { calls.push_back(text); };
    }
};

TEST_F(Menus, ActionsAreNumberedByCounterAndBaseAndExecuteTheirCallback)
{
    Journal journal;
    AM_Menu::Menu menu("top");
    AM_Menu::Action* first = menu.addActionSimple("first", journal.note("first"));
    AM_Menu::Action* second = menu.addActionWithId("second", 12, journal.note("second"));
    // Called at the end of each execute, also when no item matched; its argument is the value
    // execute returns.
    menu.setFinishedCallback(
        [&](bool handled)
        { journal.calls.push_back(handled ? "finished true" : "finished false"); });
    viewMan().beginMenu(nullptr, {}, 0);
    uint32_t counter = 0;
    for (const auto& item : menu.getItems())
        item->build(viewMan(), 0, 7, counter);
    EXPECT_EQ(first->getCommand(), 0x00007u);
    // The id 12 given to the second action plays no part in its command.
    EXPECT_EQ(second->getCommand(), 0x10007u);
    EXPECT_EQ(counter, 2u);
    EXPECT_STREQ(viewMan().getMenuEntry(2)->text, "second");
    EXPECT_EQ(viewMan().getMenuEntry(2)->command, 0x10007);

    EXPECT_TRUE(menu.execute(0x10007));
    EXPECT_EQ(journal.calls, (std::vector<std::string>{"second", "finished true"}));
    // The base matches, but no action has the number 3, so no action runs.
    EXPECT_FALSE(menu.execute(0x30007));
    EXPECT_EQ(journal.calls.back(), "finished false");
    EXPECT_EQ(menu.findById(0x00007), first);
    EXPECT_EQ(menu.findById(0x20007), nullptr);
    viewMan().endMenu();
}

TEST_F(Menus, CheckablesToggleSeparatorsNeverMatchAndAlternatesAnswerForTheirAction)
{
    Journal journal;
    AM_Menu::Menu menu;
    AM_Menu::Action* check = menu.addAction("check", 0, 5, journal.note("check"));
    check->setFlags(AM_Menu::Flag::kCheckable);
    menu.addSeparator();
    AM_Menu::Action* plain = menu.addActionSimple("plain", journal.note("plain"));
    // Giving an action an alternate changes the flags of both, so that they take turns in the same
    // place: the action is hidden while alternates are shown, the alternate otherwise.
    plain->setSubMenu(std::make_unique<AM_Menu::Action>("alternate", 0, journal.note("alternate")));
    EXPECT_EQ(plain->getFlags(), AM_Menu::Flag::kHiddenInAlternate);
    EXPECT_EQ(plain->getAlternate()->getFlags(), AM_Menu::Flag::kHiddenInNormal);

    viewMan().beginMenu(nullptr, {}, 0);
    uint32_t counter = 0;
    for (const auto& item : menu.getItems())
        item->build(viewMan(), 0, 32, counter);
    // check 0x20, the separator takes no number, plain 0x10020, its
    // alternate right after it.
    EXPECT_EQ(check->getCommand(), 0x20u);
    EXPECT_EQ(plain->getCommand(), 0x10020u);
    const AM_MenuEntry* separator = viewMan().getMenuEntry(2);
    EXPECT_EQ(separator->flags, AM_Menu::Flag::kSeparator);
    EXPECT_EQ(separator->command, 0);
    // The third argument of addAction ends up as the data of the menu entry.
    EXPECT_EQ(viewMan().getMenuEntry(1)->data, 5u);

    // Executing a checkable action runs its callback and flips the check mark, so the second run
    // takes it away again.
    EXPECT_TRUE(menu.execute(0x20));
    EXPECT_EQ(check->getFlags(), AM_Menu::Flag::kCheckable | AM_Menu::Flag::kChecked);
    EXPECT_TRUE(menu.execute(0x20));
    EXPECT_EQ(check->getFlags(), AM_Menu::Flag::kCheckable);
    // A separator's command is 0, so a plain comparison would let it answer to 0. It has to
    // refuse, or it would swallow that command.
    AM_Menu::Separator lone;
    EXPECT_FALSE(lone.execute(0));
    EXPECT_EQ(lone.findById(0), nullptr);
    // 0x20020 is the third number given out and belongs to the alternate. The call goes to the
    // plain action, which passes it on; only "alternate" is noted, not "plain".
    EXPECT_TRUE(plain->execute(0x20020));
    EXPECT_EQ(journal.calls, (std::vector<std::string>{"check", "check", "alternate"}));

    check->setEnabled(false);
    EXPECT_TRUE(check->getFlags() & AM_Menu::Flag::kDisabled);
    check->setEnabled(true);
    EXPECT_FALSE(check->getFlags() & AM_Menu::Flag::kDisabled);
    viewMan().endMenu();
}

TEST_F(Menus, AShownModelOutlivesTheCallersMenuAndRunsTheChosenEntry)
{
    Journal journal;
    PaintProbe& pane = root();
    PaintProbe& target = probe(pane, {0, 0, 10, 10});
    {
        // The menu lives in this inner block and is gone before the chosen entry runs, so the view
        // manager must hold a model of its own until endMenu.
        AM_Menu::Menu menu;
        menu.addActionSimple("one", journal.note("one"));
        AM_Menu::Menu* sub = menu.addSubMenuTitled("more");
        EXPECT_EQ(sub->getStyle(), AM_Menu::Menu::kSubMenuStyle);
        sub->addActionSimple("two", journal.note("two"));
        viewMan().popupMenuAt({5, 6}, 3, menu);
    }
    ASSERT_NE(viewMan().getMenuModel(), nullptr);
    EXPECT_EQ(viewManager().shownMenus, (std::vector<int32_t>{3}));
    // MainMenu, "one", the submenu "more", "two" inside it.
    ASSERT_EQ(viewMan().getLastMenuEntry(), 3);
    const AM_MenuEntry* more = viewMan().getMenuEntry(2);
    EXPECT_STREQ(more->text, "more");
    EXPECT_EQ(more->flags, AM_MenuEntry::kSubMenu | AM_MenuEntry::kOwnedText);
    const AM_MenuEntry* two = viewMan().getMenuEntry(3);
    EXPECT_STREQ(two->text, "two");
    // This is what links an item to its submenu: the low 16 bits of its flags equal the command of
    // the submenu's entry.
    EXPECT_EQ(two->flags & 0xFFFF, static_cast<uint32_t>(more->command));
    // Shown models are numbered from base 0x20. "one" has the number 0 and "two" the number 1, so
    // the submenu between them took none.
    EXPECT_EQ(two->command, 0x10020);

    // The model is asked first. It runs the callback for "two", and the target control is not
    // told.
    EXPECT_TRUE(viewMan().dispatchMenuEntry(&target, {}, 0, 3, two));
    EXPECT_EQ(journal.calls, (std::vector<std::string>{"two"}));
    EXPECT_EQ(target.menuCommands, 0) << "the model took the entry";
    viewMan().endMenu();
    // Closing the menu also lets go of the model; entries and model are to be used before this.
    EXPECT_EQ(viewMan().getMenuModel(), nullptr);
}

TEST_F(Menus, AMovedMenuKeepsItsItemsAndTheSourceEmpties)
{
    AM_Menu::Menu source("source", 7);
    source.addActionSimple("a", nullptr);
    source.addActionSimple("b", nullptr);
    AM_Menu::Menu top;
    // Moves the items, title and owner into a new submenu held by top, and returns a pointer to it
    // for further changes. The callbacks are null, which is fine as the actions are never executed
    // here.
    AM_Menu::Menu* moved = top.addSubMenu(std::move(source));
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->getCount(), 2u);
    EXPECT_EQ(moved->getTitle(), "source");
    EXPECT_EQ(moved->getOwner(), 7u);
    // NOLINTNEXTLINE(bugprone-use-after-move): the moved-from state is the case
    EXPECT_EQ(source.getCount(), 0u);
    EXPECT_EQ(top.addSubMenuTitled("child")->getOwner(), 0u);
}

} // namespace
