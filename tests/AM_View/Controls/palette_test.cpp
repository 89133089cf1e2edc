// The palette over a fake engine: the layout of the first client's shown
// items in a column or a row, clicks reported to the client, eight client
// slots, clients moving between palettes and forgotten when either goes,
// the skin editor's client menu, the "client" script lines, and a palette
// that redraws only when its layout changed.
#include "AM_View/Controls/AM_View_Palette.h"
#include "AM_View/Controls/MenuRig.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>

namespace
{

// A control with a tool palette of its own items; it notes the clicks.
class PaletteUser : public qxr_test::TestPane, public iPaletteClient
{
public:
    // Every item starts out shown, of kind 1 and off, with identifiers 1 to count; a test that
    // needs other kinds, states or hidden items passes a count of 0 and adds its own.
    PaletteUser(AM_ViewMan* viewMan, const AM_Rect& rect, int32_t count = 3)
        : TestPane(viewMan, rect)
    {
        for (int32_t i = 0; i < count; ++i)
            addItem(true, 1);
    }
    void addItem(bool shown, int32_t kind, bool on = false)
    {
        AM_View_PaletteItem item;
        // Taken before the push, so the first item is 1 and an item at index i always has
        // identifier i + 1, hidden ones included.
        item.identifier = static_cast<uint32_t>(list.size() + 1);
        std::snprintf(item.name, sizeof item.name, "tool %zu", list.size() + 1);
        item.shown = shown ? 1 : 0;
        item.kind = kind;
        item.state = on ? 1 : 0;
        list.push_back(item);
    }
    // The returned pointer carries no count, so an empty item closes the array. It is rebuilt from
    // list on each call: a test may change list at any time, and the next call hands out the new
    // state. The pointer holds only until that next call, as the assignment may move the storage.
    const AM_View_PaletteItem* getPaletteItems() override
    {
        ended = list;
        ended.push_back({});
        return ended.data();
    }
    // Only notes the click and leaves the item's state in list as it was, so a second click on the
    // same item reports the same new state again.
    void paletteItemClicked(uint32_t identifier, bool state) override
    {
        clicks.emplace_back(identifier, state);
    }
    std::vector<AM_View_PaletteItem> list;
    // Kept apart from list, so the closing item is never counted when addItem derives the next
    // identifier.
    std::vector<AM_View_PaletteItem> ended;
    std::vector<std::pair<uint32_t, bool>> clicks;
};

class Palettes : public qxr_test::MenuRig
{
protected:
    void SetUp() override
    {
        MenuRig::SetUp();
        openMenus();
    }
    AM_View_Palette& palette(const AM_Rect& r = {10, 10, 24, 103})
    {
        auto& p = add<AM_View_Palette>(r);
        p.setEditMode(false);
        return p;
    }
    // The control is a child of the pane and stands at x 200, clear of the palettes' squares, so
    // points clicked in these tests fall on the palette alone.
    PaletteUser& user(const char* name, int32_t items = 3)
    {
        auto* u = new PaletteUser(viewMan.get(), {200, 10, 20, 20}, items);
        u->setName(name);
        pane->addChild(u, kAllLayers, false);
        return *u;
    }
};

TEST_F(Palettes, SixteenOfTheShownItemsTakeSquaresDownTheColumn)
{
    AM_View_Palette& p = palette();
    PaletteUser& u = user("tools", 0);
    // Indexes 1 and 4 are identifiers 2 and 5. With those hidden, places 0 to 3 hold identifiers
    // 1, 3, 4 and 6, and four of the 20 shown items find no place.
    for (int32_t i = 0; i < 22; ++i)
        u.addItem(i != 1 && i != 4, 1); // 20 shown, two hidden
    p.setClient(&u, true);
    p.layoutItems();
    ASSERT_EQ(p.getItemCount(), 16);
    EXPECT_EQ(p.getItem(0).identifier, 1u);
    EXPECT_EQ(p.getItem(1).identifier, 3u) << "a hidden item takes no place";
    EXPECT_EQ(p.getItem(3).identifier, 6u);
    // The last square starts at 10 + 15 x 24 = 370, far below the palette's own bottom edge at
    // 113: the height of a column does not limit how many items are laid out.
    const AM_Rect& last = p.getItemRect(15);
    EXPECT_FLOAT_EQ(last.x, 10.0f);
    EXPECT_FLOAT_EQ(last.y, 10.0f + 15 * 24.0f);
    EXPECT_FLOAT_EQ(last.w, 24.0f);
    EXPECT_FLOAT_EQ(last.h, 24.0f);
}

TEST_F(Palettes, AHorizontalPalettePlacesSquaresOfItsHeightFromTheLeft)
{
    AM_View_Palette& p = palette({10, 10, 200, 24});
    p.setVertical(false);
    PaletteUser& u = user("tools");
    p.setClient(&u, true);
    p.layoutItems();
    ASSERT_EQ(p.getItemCount(), 3);
    // The side is the height, 24, so the third square starts two sides from the left edge, at 58.
    EXPECT_FLOAT_EQ(p.getItemRect(2).x, 10.0f + 48.0f);
    EXPECT_FLOAT_EQ(p.getItemRect(2).y, 10.0f);
    EXPECT_FLOAT_EQ(p.getItemRect(2).w, 24.0f);
}

// The three squares span y 10 to 34, 34 to 58 and 58 to 82.
TEST_F(Palettes, AClickTogglesTheClickableItemsUnderThePoint)
{
    AM_View_Palette& p = palette();
    EXPECT_FALSE(p.mouseDown({20, 20}, 0)) << "no client";
    PaletteUser& u = user("tools", 0);
    u.addItem(true, 1, true);
    u.addItem(true, 2);
    u.addItem(true, 3);
    p.setClient(&u, true);
    p.layoutItems();
    EXPECT_TRUE(p.mouseDown({20, 20}, 0));
    // At y 34 the first square ends and the second begins. Item 1 is on and reports false, item 2
    // is off and reports true.
    EXPECT_TRUE(p.mouseDown({20, 34}, 0)) << "the shared edge hits both";
    EXPECT_TRUE(p.mouseDown({20, 70}, 0)) << "kind 3 does not react";
    using Click = std::pair<uint32_t, bool>;
    // Item 1 comes twice with false because the client never stored the first click. The press on
    // item 3 is taken by the palette but reaches no client.
    EXPECT_EQ(u.clicks, (std::vector<Click>{{1, false}, {1, false}, {2, true}}));
}

TEST_F(Palettes, EightClientsFitAndOneOfAnotherPaletteMovesOver)
{
    AM_View_Palette& p = palette();
    std::vector<PaletteUser*> users;
    for (int32_t i = 0; i < 9; ++i)
    {
        users.push_back(&user(("user " + std::to_string(i)).c_str()));
        p.setClient(users.back(), true);
    }
    EXPECT_TRUE(p.isClient(users[7]));
    EXPECT_FALSE(p.isClient(users[8])) << "a ninth client is ignored";
    EXPECT_EQ(users[8]->palette, nullptr);

    AM_View_Palette& other = palette({50, 10, 24, 103});
    // Capturing starts after the nine connections, so the message can only come from the move or
    // what follows it.
    qxr_test::LogCapture log;
    other.setClient(users[0], true);
    EXPECT_TRUE(log.contains("disconnecting"));
    EXPECT_FALSE(p.isClient(users[0]));
    EXPECT_EQ(users[0]->palette, &other);
    p.setClient(users[8], true);
    EXPECT_TRUE(p.isClient(users[8])) << "the freed slot takes a client";
}

TEST_F(Palettes, ClientsAndPalettesForgetEachOtherWhenEitherGoes)
{
    AM_View_Palette& p = palette();
    // Not added to the pane, so the pointer is its sole owner and reset() destroys it while the
    // palette still lists it.
    auto gone = std::make_unique<PaletteUser>(viewMan.get(), AM_Rect{0, 0, 5, 5});
    PaletteUser& kept = user("kept");
    p.setClient(gone.get(), true);
    p.setClient(&kept, true);
    const PaletteUser* raw = gone.get();
    gone.reset();
    EXPECT_FALSE(p.isClient(raw));
    // The slots do not close up: the first stays empty and the other client keeps its number.
    EXPECT_EQ(p.getClient(0), nullptr);
    EXPECT_EQ(p.getClient(1), &kept);
    p.layoutItems(); // a first slot emptied by a destroyed client lays out nothing
    // Connecting the kept client here also takes it from the first palette. This palette is
    // outside the pane, so the test deletes it itself.
    auto* other = new AM_View_Palette(viewMan.get(), {0, 0, 24, 24});
    other->setClient(&kept, true);
    delete other;
    EXPECT_EQ(kept.palette, nullptr);
}

TEST_F(Palettes, AfterItsClientGoesThePaletteShowsNoItems)
{
    AM_View_Palette& p = palette();
    qxr_test::TestContext context(400, 300);
    auto gone = std::make_unique<PaletteUser>(viewMan.get(), AM_Rect{0, 0, 5, 5});
    PaletteUser& detached = user("detached");
    const struct
    {
        const char* how;
        iPaletteClient* client;
        std::function<void()> leave;
    } rows[] = {{"detached", &detached, [&] { p.setClient(&detached, false); }},
                {"destroyed", gone.get(), [&] { gone.reset(); }}};
    // Each row leaves the palette without clients, so the next row's client is again the one whose
    // items are laid out.
    for (const auto& row : rows)
    {
        p.setClient(row.client, true);
        p.draw(&context);
        ASSERT_EQ(p.getItemCount(), 3) << row.how;
        row.leave();
        // Read after the client has left, so only a redraw asked for by the draw itself can raise
        // it.
        const uint32_t before = p.getInvalidationCount();
        p.draw(&context);
        EXPECT_EQ(p.getItemCount(), 0) << row.how;
        EXPECT_GT(p.getInvalidationCount(), before) << row.how << ": the old items are wiped";
    }
}

TEST_F(Palettes, ScriptLinesNameTheClientsThatAlreadyExist)
{
    AM_View_Palette& p = palette();
    p.setName("Tools");
    user("first");
    qxr_test::LogCapture log;
    // A name is looked up when its line is read. "first" exists and is connected; "later" does not
    // yet, and creating it afterwards does not connect it.
    p.setProperty("client", 0, "first");
    p.setProperty("client", 1, "later"); // its CONTROL line comes after
    user("later");
    EXPECT_FALSE(p.isClient(static_cast<PaletteUser*>(
        dynamic_cast<AM_ViewControl*>(viewMan->getRootPane()->findDescendant("later")))));
    // A control that exists but is no palette client: the cast gives null, which is logged, and
    // nothing is connected.
    auto& plain = add<qxr_test::TestKnob>({300, 10, 5, 5});
    plain.setName("plain");
    p.setProperty("client", 2, "plain");
    EXPECT_TRUE(log.contains(
        "NULL -> iPaletteClient* client = dynamic_cast<iPaletteClient*>( inClient );"));
    std::string out;
    p.outputProperties(&out);
    EXPECT_NE(out.find("\nPROPERTY control='Tools' name='client' id='0' value='first'"),
              std::string::npos);
    EXPECT_EQ(out.find("value='later'"), std::string::npos);
    EXPECT_EQ(out.find("value='plain'"), std::string::npos);
}

TEST_F(Palettes, TheClientMenuListsEveryClientAndTogglesTheChosenOne)
{
    AM_View_Palette& p = palette();
    PaletteUser& a = user("alpha");
    user("beta");
    p.setClient(&a, true);
    qxr_test::LogCapture log;
    ASSERT_TRUE(p.buildContextMenu({20, 20}, true));
    EXPECT_EQ(menus().shown, std::vector<int32_t>{AM_MenuType_EditMenu});
    const AM_MenuEntry* alpha = menus().entry("alpha");
    const AM_MenuEntry* beta = menus().entry("beta");
    ASSERT_TRUE(alpha && beta);
    EXPECT_NE(alpha->flags & AM_Menu::Flag::kChecked, 0u);
    EXPECT_EQ(beta->flags & AM_Menu::Flag::kChecked, 0u);
    // The number counts the clients found, alpha and beta; there is only one palette here.
    EXPECT_TRUE(log.contains("found 2 Palettes"));
    EXPECT_TRUE(choose(p, AM_MenuType_EditMenu, beta));
    EXPECT_TRUE(choose(p, AM_MenuType_EditMenu, alpha));
    EXPECT_FALSE(p.isClient(&a));
    // Beta is accepted in either of the first two slots, as the test does not fix which one it
    // gets.
    EXPECT_EQ(p.getClient(1) ? p.getClient(1) : p.getClient(0),
              dynamic_cast<iPaletteClient*>(viewMan->getRootPane()->findDescendant("beta")));
    EXPECT_TRUE(choose(p, AM_MenuType_EditMenu, nullptr)) << "a menu closed without a choice";
}

TEST_F(Palettes, DrawingRedrawsOnlyWhenTheLayoutChanged)
{
    AM_View_Palette& p = palette();
    PaletteUser& u = user("tools");
    p.setClient(&u, true);
    qxr_test::TestContext context(400, 300);
    p.draw(&context);
    const uint32_t laidOut = p.getInvalidationCount();
    for (int pass = 0; pass < 8; ++pass)
        p.draw(&context);
    EXPECT_EQ(p.getInvalidationCount(), laidOut) << "eight passes of an unchanged palette";
    // Changed in the client's list without telling the palette, so the draw has to ask for the
    // items again to notice it.
    u.list[1].state = 1;
    p.draw(&context);
    EXPECT_GT(p.getInvalidationCount(), laidOut);
    EXPECT_EQ(p.getItem(1).state, 1);
}

} // namespace
