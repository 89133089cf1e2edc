// The popup menu under Xvfb as a user plays it: submenus opened and closed
// with the arrow keys, presses outside the open menus, letters that jump to
// rows, rows wider than the screen, and menus at the editor's scale.
#include "AM_View/AM_X11PopupMenu.h"
#include "AM_View/PopupPlayer.h"
#include "AM_View/XvfbServer.h"
#include "platform/AM_X11Window.h"
#include "support/X11WindowImage.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <chrono>
#include <cmath>
#include <poll.h>
#include <string>
#include <vector>

namespace
{

using qxr_test::placeOf;
using qxr_test::PopupPlayer;
using qxr_test::rowY;
using qxr_test::Xvfb;

// Waits up to two seconds for an event that `wanted` accepts.
template <typename Wanted>
bool awaitEvent(Display* d, Wanted wanted)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < until)
    {
        while (XPending(d) > 0)
        {
            XEvent event{};
            XNextEvent(d, &event);
            if (wanted(event))
                return true;
        }
        pollfd wait{ConnectionNumber(d), POLLIN, 0};
        ::poll(&wait, 1, 20);
    }
    return false;
}

// The next popup window mapped on the screen, 0 when none comes.
Window nextPopup(Display* d)
{
    Window mapped = 0;
    awaitEvent(d,
               [&](const XEvent& event)
               {
                   if (event.type == MapNotify && event.xmap.override_redirect)
                       mapped = event.xmap.window;
                   return mapped != 0;
               });
    return mapped;
}

// Whether the window goes away within two seconds.
bool closes(Display* d, Window w)
{
    return awaitEvent(d,
                      [&](const XEvent& event)
                      {
                          return (event.type == UnmapNotify && event.xunmap.window == w) ||
                                 (event.type == DestroyNotify && event.xdestroywindow.window == w);
                      });
}

void key(Display* d, Window w, KeySym symbol)
{
    PopupPlayer::send(d, w, KeyPress, 0, 0, symbol);
}

AM_PopupMenuItem row(const std::string& text, int32_t command, bool disabled = false)
{
    AM_PopupMenuItem item;
    item.text = text;
    item.command = command;
    item.disabled = disabled;
    return item;
}

AM_PopupMenuItem subMenu(const std::string& text, std::vector<AM_PopupMenuItem> children)
{
    AM_PopupMenuItem item;
    item.text = text;
    item.isSubMenu = true;
    item.children = std::move(children);
    return item;
}

class X11PopupMenuTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!server.running())
            return;
        std::string error;
        editorWindow = AM_Platform::X11ChildWindow::create(server.display(), 0, 640, 480, error);
        ASSERT_TRUE(editorWindow) << error;
        menus = std::make_unique<AM_X11PopupMenu>(*editorWindow);
    }

    Xvfb server{"640x480x24"};
    std::unique_ptr<AM_Platform::X11ChildWindow> editorWindow;
    std::unique_ptr<AM_X11PopupMenu> menus;
};

// Right opens the lit submenu and Left closes it again, its parent still
// open, as Return and Escape do.
TEST_F(X11PopupMenuTest, RightAndLeftOpenAndCloseSubmenus)
{
    NEED_XVFB(server);
    const std::vector<AM_PopupMenuItem> items = {
        row("First", 4), subMenu("More", {row("Inner", 5)}), row("Last", 6)};
    for (const int32_t chosen : {5, 6})
    {
        PopupPlayer player(server.display(),
                           [&](Display* d, Window w)
                           {
                               key(d, w, XK_Down);
                               key(d, w, XK_Right); // not a submenu: nothing
                               key(d, w, XK_Down);
                               key(d, w, XK_Right);
                               const Window more = nextPopup(d);
                               if (more == 0)
                               {
                                   key(d, w, XK_Escape);
                                   return;
                               }
                               key(d, more, chosen == 5 ? XK_Down : XK_Left);
                               key(d, chosen == 5 ? more : w, chosen == 5 ? XK_Return : XK_Down);
                               if (chosen == 6)
                                   key(d, w, XK_Return);
                               if (!closes(d, w))
                                   key(d, w, XK_Escape);
                           });
        EXPECT_EQ(menus->choose(items, {10, 10}), chosen);
    }
}

// A press outside every open menu closes them all, as it closes a menu
// without submenus; a press on the parent closes only the submenu, and the
// parent's row under the release is chosen.
TEST_F(X11PopupMenuTest, APressOutsideEveryMenuClosesThemAll)
{
    NEED_XVFB(server);
    const std::vector<AM_PopupMenuItem> items = {subMenu("More", {row("Inner", 5)}),
                                                 row("Other", 3)};
    bool outerClosed = false;
    {
        PopupPlayer player(server.display(),
                           [&](Display* d, Window w)
                           {
                               PopupPlayer::send(d, w, ButtonRelease, 20, rowY(0));
                               const Window inner = nextPopup(d);
                               PopupPlayer::send(d, inner, ButtonPress, 400, 300);
                               outerClosed = closes(d, w);
                               if (!outerClosed)
                                   key(d, w, XK_Escape);
                           });
        EXPECT_EQ(menus->choose(items, {10, 10}), 0);
    }
    EXPECT_TRUE(outerClosed) << "the parent stayed open after a press outside it";
    {
        PopupPlayer player(server.display(),
                           [&](Display* d, Window w)
                           {
                               PopupPlayer::send(d, w, ButtonRelease, 20, rowY(0));
                               const Window inner = nextPopup(d);
                               const AM_Platform::ScreenRect outer = placeOf(d, w);
                               const AM_Platform::ScreenRect sub = placeOf(d, inner);
                               PopupPlayer::send(d, inner, ButtonPress, outer.x - sub.x + 20,
                                                 outer.y - sub.y + rowY(1));
                               PopupPlayer::send(d, w, ButtonRelease, 20, rowY(1));
                           });
        EXPECT_EQ(menus->choose(items, {10, 10}), 3);
    }
}

// Input that reaches a submenu after the event that closes it is its
// parent's: Escape twice closes both (the second was taken by the closing
// submenu, and the parent stayed open); Escape, Up and Return choose in the
// parent; a click on a parent's row, whose press and release the
// submenu's grab delivers to the submenu, chooses that row (the press
// closed the submenu, the release was lost and the parent stayed open).
TEST_F(X11PopupMenuTest, InputAfterTheEventThatClosesASubmenuReachesItsParent)
{
    NEED_XVFB(server);
    const std::vector<AM_PopupMenuItem> items = {subMenu("More", {row("Inner", 5)}),
                                                 row("Other", 3)};
    // A key (KeyPress) or a button at the parent's second row.
    struct Sent
    {
        int type;
        KeySym key;
    };
    struct Case
    {
        const char* name;
        std::vector<Sent> sent;
        int32_t chosen;
    };
    const Case cases[] = {
        {"Escape twice", {{KeyPress, XK_Escape}, {KeyPress, XK_Escape}}, 0},
        {"Escape, Up, Return",
         {{KeyPress, XK_Escape}, {KeyPress, XK_Up}, {KeyPress, XK_Return}},
         3},
        {"a click on the parent", {{ButtonPress, 0}, {ButtonRelease, 0}}, 3},
    };
    for (const Case& c : cases)
    {
        bool outerClosed = false;
        int32_t chosen = -1;
        {
            PopupPlayer player(server.display(),
                               [&](Display* d, Window w)
                               {
                                   PopupPlayer::send(d, w, ButtonRelease, 20, rowY(0));
                                   const Window inner = nextPopup(d);
                                   const AM_Platform::ScreenRect outer = placeOf(d, w);
                                   const AM_Platform::ScreenRect sub = placeOf(d, inner);
                                   // All under one grab of the server: it delivers
                                   // them before anything the menus ask of it.
                                   XGrabServer(d);
                                   for (const Sent& sent : c.sent)
                                   {
                                       XEvent event{};
                                       event.type = sent.type;
                                       event.xany.window = inner;
                                       if (sent.type == KeyPress)
                                           event.xkey.keycode = XKeysymToKeycode(d, sent.key);
                                       event.xkey.same_screen = True;
                                       event.xbutton.x = outer.x - sub.x + 20;
                                       event.xbutton.y = outer.y - sub.y + rowY(1);
                                       if (sent.type != KeyPress)
                                           event.xbutton.button = Button1;
                                       XSendEvent(d, inner, False, 0, &event);
                                   }
                                   XUngrabServer(d);
                                   XFlush(d);
                                   outerClosed = closes(d, w);
                                   if (!outerClosed)
                                       key(d, w, XK_Escape);
                               });
            chosen = menus->choose(items, {10, 10});
        }
        EXPECT_TRUE(outerClosed) << c.name << ": the parent stayed open";
        if (outerClosed)
        {
            EXPECT_EQ(chosen, c.chosen) << c.name;
        }
    }
}

// The host destroys its window, the editor's child window with it, while a
// menu (and a submenu) is open: every popup closes and nothing is chosen,
// where they stayed on the screen until a press or Escape.
TEST_F(X11PopupMenuTest, MenusCloseWhenTheHostDestroysTheEditorsWindow)
{
    NEED_XVFB(server);
    for (const bool withSubmenu : {false, true})
    {
        SCOPED_TRACE(withSubmenu ? "with a submenu open" : "one menu");
        Display* host = XOpenDisplay(server.display());
        ASSERT_NE(host, nullptr);
        const Window hostWindow =
            XCreateSimpleWindow(host, DefaultRootWindow(host), 0, 0, 400, 300, 0, 0, 0);
        XMapWindow(host, hostWindow);
        XSync(host, False);
        std::string error;
        auto inHost =
            AM_Platform::X11ChildWindow::create(server.display(), hostWindow, 300, 200, error);
        ASSERT_TRUE(inHost) << error;
        AM_X11PopupMenu hostMenus(*inHost);
        const std::vector<AM_PopupMenuItem> items = {subMenu("More", {row("Inner", 5)}),
                                                     row("Other", 3)};
        bool allClosed = false;
        int32_t chosen = -1;
        {
            PopupPlayer player(server.display(),
                               [&](Display* d, Window w)
                               {
                                   Window inner = 0;
                                   if (withSubmenu)
                                   {
                                       key(d, w, XK_Down);
                                       key(d, w, XK_Right);
                                       inner = nextPopup(d);
                                   }
                                   XDestroyWindow(d, hostWindow);
                                   XFlush(d);
                                   allClosed = (!inner || closes(d, inner)) && closes(d, w);
                                   if (!allClosed)
                                   {
                                       if (inner)
                                           key(d, inner, XK_Escape);
                                       key(d, w, XK_Escape);
                                   }
                               });
            chosen = hostMenus.choose(items, {10, 10});
        }
        EXPECT_TRUE(allClosed) << "a menu stayed on the screen";
        EXPECT_EQ(chosen, 0);
        XCloseDisplay(host);
    }
}

// A typed letter lights the next row that can be chosen whose text starts
// with it, in either case, from the lit row on and round to the top.
TEST_F(X11PopupMenuTest, ALetterLightsTheNextRowThatStartsWithIt)
{
    NEED_XVFB(server);
    const std::vector<AM_PopupMenuItem> items = {row("apple", 1), row("Banana", 2),
                                                 row("Bx", 3, true), row("blueberry", 4),
                                                 row("Cherry", 5)};
    struct Case
    {
        std::vector<KeySym> typed;
        int32_t chosen;
    };
    const Case cases[] = {
        {{XK_b}, 2},
        {{XK_b, XK_b}, 4},
        {{XK_b, XK_b, XK_b}, 2},
        {{XK_C}, 5},
        {{XK_Down, XK_Down, XK_a}, 1},
        {{XK_z}, 0},
    };
    for (const Case& c : cases)
    {
        {
            PopupPlayer player(server.display(),
                               [&](Display* d, Window w)
                               {
                                   for (const KeySym typed : c.typed)
                                       key(d, w, typed);
                                   key(d, w, XK_Return);
                                   if (c.chosen == 0 || !closes(d, w))
                                       key(d, w, XK_Escape);
                               });
            EXPECT_EQ(menus->choose(items, {10, 10}), c.chosen) << c.typed.size();
        }
    }
}

// The keypad's arrows and Enter work the menu as the main keys do (its
// Enter did nothing, and the menu stayed open until Escape or a press).
TEST_F(X11PopupMenuTest, TheKeypadsArrowsAndEnterWorkTheMenu)
{
    NEED_XVFB(server);
    const std::vector<AM_PopupMenuItem> items = {
        row("First", 1), subMenu("More", {row("Inner", 5)}), row("Last", 3)};
    struct Case
    {
        std::vector<KeySym> keys;
        int32_t chosen;
    };
    const Case cases[] = {
        {{XK_KP_Down, XK_KP_Enter}, 1},
        {{XK_KP_Up, XK_KP_Enter}, 3},
        {{XK_KP_Down, XK_KP_Down, XK_KP_Down, XK_KP_Up, XK_KP_Right, XK_KP_Down, XK_KP_Enter}, 5},
    };
    for (const Case& c : cases)
    {
        PopupPlayer player(server.display(),
                           [&](Display* d, Window w)
                           {
                               Window target = w;
                               for (const KeySym pressed : c.keys)
                               {
                                   key(d, target, pressed);
                                   if (pressed == XK_KP_Right && (target = nextPopup(d)) == 0)
                                       target = w;
                               }
                               if (!closes(d, w))
                               {
                                   key(d, target, XK_Escape);
                                   key(d, w, XK_Escape);
                               }
                           });
        EXPECT_EQ(menus->choose(items, {10, 10}), c.chosen) << c.keys.size() << " keys";
    }
}

// A submenu opened with Right opens with its first row lit, as a system
// menu does: Return chooses it at once and Down goes on to the next row
// (nothing was lit, and Return closed nothing and chose nothing).
TEST_F(X11PopupMenuTest, ASubmenuOpenedByAKeyLightsItsFirstRow)
{
    NEED_XVFB(server);
    const std::vector<AM_PopupMenuItem> items = {
        row("First", 1), subMenu("More", {row("-", 0, true), row("Inner", 5), row("Next", 7)})};
    for (const int32_t chosen : {5, 7})
    {
        PopupPlayer player(server.display(),
                           [&](Display* d, Window w)
                           {
                               key(d, w, XK_Up);
                               key(d, w, XK_Right);
                               const Window more = nextPopup(d);
                               if (more == 0)
                               {
                                   key(d, w, XK_Escape);
                                   return;
                               }
                               if (chosen == 7)
                                   key(d, more, XK_Down);
                               key(d, more, XK_Return);
                               if (!closes(d, w))
                               {
                                   key(d, more, XK_Escape);
                                   key(d, w, XK_Escape);
                               }
                           });
        EXPECT_EQ(menus->choose(items, {10, 10}), chosen);
    }
}

// A row whose text is wider than the screen is cut to the screen, so the
// popup and its submenu arrow stay on it; in columns as well, however many
// columns a long menu takes at 100 or 200 % (columns of a least width ran
// past the screen's right edge, their rows out of reach).
TEST_F(X11PopupMenuTest, ARowWiderThanTheScreenIsCutToIt)
{
    NEED_XVFB(server);
    std::string longText;
    for (int i = 0; i < 40; ++i)
        longText += "Long text \xC3\xA4 ";
    struct Case
    {
        size_t count;
        float scale;
    };
    for (const Case c :
         {Case{1, 1.0f}, Case{60, 1.0f}, Case{200, 1.0f}, Case{1, 2.0f}, Case{60, 2.0f}})
    {
        const size_t count = c.count;
        menus->setScale(c.scale);
        std::vector<AM_PopupMenuItem> items;
        for (size_t i = 0; i < count; ++i)
            items.push_back(row(longText + std::to_string(i), int32_t(i) + 1));
        AM_Platform::ScreenRect placed;
        {
            PopupPlayer player(server.display(),
                               [&](Display* d, Window w)
                               {
                                   placed = placeOf(d, w);
                                   key(d, w, XK_Escape);
                               });
            EXPECT_EQ(menus->choose(items, {300, 10}), 0);
        }
        EXPECT_TRUE(qxr_test::onScreen(placed, 640, 480))
            << count << " rows at " << c.scale << ": " << placed.x << "," << placed.y << " "
            << placed.width << "x" << placed.height;
    }
}

// The height in pixels of the dark ink (text, check mark) in the popup's
// first row, read from what the server shows of it.
int firstRowInkHeight(Display* d, Window w, int width, int rowHeight)
{
    const int height = AM_X11PopupMenu::kMargin + rowHeight;
    const std::vector<uint8_t> bgra = qxr_test::shownPixels(d, w, width, height);
    int top = height;
    int bottom = -1;
    for (int y = AM_X11PopupMenu::kMargin; y < height && !bgra.empty(); ++y)
        for (int x = 2; x < width - 2; ++x)
            if (bgra[(static_cast<size_t>(y) * static_cast<size_t>(width) + size_t(x)) * 4] < 0x80)
            {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    return bottom >= top ? bottom - top + 1 : 0;
}

// At 125, 150 and 200 % the menus grow with the editor, as its own text
// does (they kept a 12-pixel font and 20-pixel rows): the rows are as much
// taller, the popup as much wider, its text as much higher; a release at a
// row's middle at that scale chooses that row and opens a submenu beside
// it; a menu opened at the screen's bottom right corner stays on the
// screen.
TEST_F(X11PopupMenuTest, MenusFollowTheEditorsScale)
{
    NEED_XVFB(server);
    AM_PopupMenuItem ticked = row("Ticked", 2);
    ticked.checked = true;
    const std::vector<AM_PopupMenuItem> items = {
        row("Waveform Library", 1), ticked, subMenu("More", {row("Inner", 5), row("Next", 6)})};
    struct Shown
    {
        AM_Platform::ScreenRect outer;
        AM_Platform::ScreenRect inner;
        AM_Platform::ScreenRect cornered;
        int ink = 0;
    };
    const auto showAt = [&](float scale)
    {
        menus->setScale(scale);
        const int rowHeight = static_cast<int>(std::lround(AM_X11PopupMenu::kRowHeight * scale));
        const auto middleOf = [&](int r)
        { return AM_X11PopupMenu::kMargin + r * rowHeight + rowHeight / 2; };
        Shown shown;
        {
            PopupPlayer player(server.display(),
                               [&](Display* d, Window w)
                               {
                                   shown.outer = placeOf(d, w);
                                   PopupPlayer::send(d, w, ButtonRelease, 20, middleOf(2));
                                   const Window inner = nextPopup(d);
                                   if (inner == 0)
                                   {
                                       key(d, w, XK_Escape);
                                       return;
                                   }
                                   shown.ink =
                                       firstRowInkHeight(d, w, shown.outer.width, rowHeight);
                                   shown.inner = placeOf(d, inner);
                                   PopupPlayer::send(d, inner, ButtonRelease, 20, middleOf(1));
                                   if (!closes(d, w))
                                   {
                                       key(d, inner, XK_Escape);
                                       key(d, w, XK_Escape);
                                   }
                               });
            EXPECT_EQ(menus->choose(items, {10, 10}), 6) << scale;
        }
        {
            PopupPlayer player(server.display(),
                               [&](Display* d, Window w)
                               {
                                   shown.cornered = placeOf(d, w);
                                   key(d, w, XK_Escape);
                               });
            menus->choose(items, {639, 479});
        }
        return shown;
    };
    const Shown atOne = showAt(1.0f);
    ASSERT_GT(atOne.ink, 0);
    for (const float scale : {1.25f, 1.5f, 2.0f})
    {
        SCOPED_TRACE(scale);
        const Shown at = showAt(scale);
        const int rowHeight = static_cast<int>(std::lround(AM_X11PopupMenu::kRowHeight * scale));
        EXPECT_EQ(at.outer.height, 3 * rowHeight + 2 * AM_X11PopupMenu::kMargin);
        EXPECT_NEAR(at.outer.width, atOne.outer.width * scale, 4.0);
        // Hinting rounds each size to its own pixels: within 15 %.
        EXPECT_GE(at.ink, std::lround(atOne.ink * scale * 0.85f))
            << "the text stayed small: " << at.ink << " pixels high, " << atOne.ink << " at 100 %";
        EXPECT_EQ(at.inner.y, at.outer.y + AM_X11PopupMenu::kMargin + 2 * rowHeight)
            << "the submenu opens beside its row";
        EXPECT_EQ(at.inner.height, 2 * rowHeight + 2 * AM_X11PopupMenu::kMargin);
        EXPECT_TRUE(qxr_test::onScreen(at.cornered, 640, 480))
            << at.cornered.x << "," << at.cornered.y << " " << at.cornered.width << "x"
            << at.cornered.height;
        EXPECT_EQ(at.cornered.height, at.outer.height);
    }
    menus->setScale(1.0f);
}

} // namespace
