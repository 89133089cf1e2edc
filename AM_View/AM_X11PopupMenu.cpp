// The popup menu window: its size, painting and modal loop.
#include "AM_View/AM_X11PopupMenu.h"

#include "AM_View/AM_AGG_Context.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "platform/AM_X11Window.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <memory>
#include <string>

namespace
{

using AM_Platform::WindowEvent;

constexpr size_t kMaxDepth = 16;
// How long the menu's loop waits for events, and, while another client
// holds the pointer, before it tries to take the grab again.
constexpr int kWaitMs = 100;
constexpr int kGrabRetryMs = 10;
// Sizes at the editor's scale 1: the text, the room left of it for the
// check mark, the room right of it for the submenu arrow and the overlap
// of a submenu with its parent.
constexpr float kFontSize = 12.0f;
constexpr float kTextIndent = 22.0f;
constexpr float kArrowRoom = 17.0f;
constexpr float kWidthBeyondText = 24.0f;
constexpr float kSubMenuOverlap = 4.0f;
// X buttons and keys as the window reports them.
constexpr unsigned kWheelUp = 4;
constexpr unsigned kWheelDown = 5;
constexpr unsigned long kKeyEscape = 0xFF1B;
constexpr unsigned long kKeyReturn = 0xFF0D;
constexpr unsigned long kKeyUp = 0xFF52;
constexpr unsigned long kKeyDown = 0xFF54;
constexpr unsigned long kKeyLeft = 0xFF51;
constexpr unsigned long kKeyRight = 0xFF53;
constexpr unsigned long kKeypadEnter = 0xFF8D;
constexpr unsigned long kKeypadLeft = 0xFF96;
constexpr unsigned long kKeypadUp = 0xFF97;
constexpr unsigned long kKeypadRight = 0xFF98;
constexpr unsigned long kKeypadDown = 0xFF99;

// The keypad's Enter and arrows work the menu as the main keys do; with Num
// Lock on, the keypad's keys type their digits instead (the symbol of the
// key is its arrow's either way).
unsigned long mainKeyOf(unsigned long keySym, const std::string& typed)
{
    if (!typed.empty())
        return keySym;
    switch (keySym)
    {
        case kKeypadEnter:
            return kKeyReturn;
        case kKeypadLeft:
            return kKeyLeft;
        case kKeypadUp:
            return kKeyUp;
        case kKeypadRight:
            return kKeyRight;
        case kKeypadDown:
            return kKeyDown;
        default:
            return keySym;
    }
}

constexpr uint32_t kPanel = 0xF0F0F0FFu;
constexpr uint32_t kFrame = 0x404040FFu;
constexpr uint32_t kText = 0x101010FFu;
constexpr uint32_t kGreyed = 0x909090FFu;
constexpr uint32_t kHighlight = 0x3070D0FFu;
constexpr uint32_t kHighlightText = 0xFFFFFFFFu;

bool selectable(const AM_PopupMenuItem& item)
{
    return !item.separator && !item.disabled;
}

// An entry's text as it shows: the menu table hands every "&" doubled (a
// single one marks a shortcut letter on other systems), and this menu has
// no shortcut letters.
std::string shownText(const std::string& text)
{
    std::string shown;
    shown.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
    {
        shown += text[i];
        if (text[i] == '&' && i + 1 < text.size() && text[i + 1] == '&')
            ++i;
    }
    return shown;
}

// The state of one open popup.
struct OpenMenu
{
    const std::vector<AM_PopupMenuItem>& items;
    AM_X11PopupMenu::Layout layout;
    float scale = 1.0f; // the editor's, that the menu is drawn at
    int highlighted = -1;
    bool done = false;
    int32_t chosen = 0;
};

void paint(AM_AGG_Context& context, const OpenMenu& menu)
{
    const AM_X11PopupMenu::Layout& layout = menu.layout;
    const auto width = float(layout.width());
    const auto height = float(layout.height());
    context.beginPaint();
    context.setColour(kPanel);
    context.fillRect({0, 0, width, height});
    context.setColour(kFrame);
    context.frameRect({0.5f, 0.5f, width - 1.0f, height - 1.0f}, 1.0f);
    const float s = menu.scale;
    context.setFontSize(kFontSize * s);
    for (size_t i = 0; i < menu.items.size(); ++i)
    {
        const AM_PopupMenuItem& item = menu.items[i];
        const auto left = float(layout.rowLeft(int(i)));
        const auto top = float(layout.rowTop(int(i)));
        // The frame's pixel on either side of the popup stays clear.
        const float rowLeft = left > 0.0f ? left : 1.0f;
        const float rowRight = std::min(left + float(layout.columnWidth), width - 1.0f);
        const AM_Rect row{rowLeft, top, rowRight - rowLeft, float(layout.rowHeight)};
        if (item.separator)
        {
            context.setColour(kGreyed);
            context.drawLine({left + 6.0f * s, top + row.h / 2},
                             {rowRight - 6.0f * s, top + row.h / 2}, s);
            continue;
        }
        const bool lit = int(i) == menu.highlighted && selectable(item);
        if (lit)
        {
            context.setColour(kHighlight);
            context.fillRect(row);
        }
        const uint32_t ink = item.disabled ? kGreyed : lit ? kHighlightText : kText;
        context.setColour(ink);
        // The mark and the arrow are drawn in a row of 20 pixels at scale 1.
        if (item.checked)
        {
            const AM_Point tick[] = {{left + 6 * s, top + 10 * s},
                                     {left + 9 * s, top + 14 * s},
                                     {left + 15 * s, top + 6 * s}};
            context.drawPolyline(tick, 3, 1.5f * s, false);
        }
        context.drawText(
            shownText(item.text).c_str(),
            {left + kTextIndent * s, top, rowRight - left - (kTextIndent + kArrowRoom) * s, row.h},
            0, 1);
        if (item.isSubMenu)
        {
            const AM_Point arrow[] = {{rowRight - 11 * s, top + 6 * s},
                                      {rowRight - 6 * s, top + 10 * s},
                                      {rowRight - 11 * s, top + 14 * s}};
            context.fillPolygon(arrow, 3, static_cast<PathShader*>(nullptr));
        }
    }
    context.flushRect({0, 0, width, height});
}

// Narrows the columns of a popup wider than the area to share its width:
// the rows' texts are cut at their column's edge. Every column stays on the
// area however many a long menu takes (more at a larger scale, its rows
// taller): a least width would put the last ones past its edge, out of reach.
void fitColumns(AM_X11PopupMenu::Layout& layout, const AM_Platform::ScreenRect& area)
{
    if (area.valid && layout.columns() > 0 && layout.width() > area.width)
        layout.columnWidth = std::max(1, area.width / layout.columns());
}

bool contains(const AM_Platform::ScreenRect& r, int x, int y)
{
    return x >= r.x && y >= r.y && x < r.x + r.width && y < r.y + r.height;
}

// Lights the next row after `from` (round to the start) that can be chosen
// and that `accept`s; false, and nothing lit anew, when there is none.
template <typename Accept>
bool lightNext(OpenMenu& menu, int from, int step, Accept accept)
{
    const int count = static_cast<int>(menu.items.size());
    for (int n = 0, row = from; n < count; ++n)
    {
        row = (row + step + count) % count;
        const AM_PopupMenuItem& item = menu.items[static_cast<size_t>(row)];
        if (selectable(item) && accept(item))
        {
            menu.highlighted = row;
            return true;
        }
    }
    return false;
}

// Whether a row's shown text starts with the typed text: ASCII letters in
// either case, any other character as it is.
bool startsWith(const std::string& text, const std::string& typed)
{
    if (typed.empty() || text.size() < typed.size())
        return false;
    for (size_t i = 0; i < typed.size(); ++i)
    {
        const auto a = static_cast<unsigned char>(text[i]);
        const auto b = static_cast<unsigned char>(typed[i]);
        if (a != b && (a >= 0x80 || b >= 0x80 || std::tolower(a) != std::tolower(b)))
            return false;
    }
    return true;
}

enum class KeyAction
{
    kNone,
    kClose,
    kPick,
    kMoved,
};

// What a key does in an open popup: Escape (and Left in a submenu) closes
// it, Return (and Right on a submenu's row) picks the lit row, the arrows
// Up and Down and a typed character light another row.
KeyAction keyAction(OpenMenu& menu, const WindowEvent& e, bool isSubMenu)
{
    const auto lit = [&]() -> const AM_PopupMenuItem* {
        return menu.highlighted >= 0 ? &menu.items[static_cast<size_t>(menu.highlighted)] : nullptr;
    };
    const unsigned long keySym = mainKeyOf(e.keySym, e.text);
    switch (keySym)
    {
        case kKeyEscape:
            return KeyAction::kClose;
        case kKeyLeft:
            return isSubMenu ? KeyAction::kClose : KeyAction::kNone;
        case kKeyReturn:
            return KeyAction::kPick;
        case kKeyRight:
            return lit() && lit()->isSubMenu ? KeyAction::kPick : KeyAction::kNone;
        case kKeyUp:
        case kKeyDown:
        {
            const int step = keySym == kKeyDown ? 1 : -1;
            // With no row lit yet, Down starts at the first row and Up at
            // the last.
            const int from = menu.highlighted >= 0 ? menu.highlighted
                             : step > 0            ? -1
                                                   : static_cast<int>(menu.items.size());
            lightNext(menu, from, step, [](const AM_PopupMenuItem&) { return true; });
            return KeyAction::kMoved;
        }
        default:
            break;
    }
    if (e.text.empty() || static_cast<unsigned char>(e.text[0]) < 0x20)
        return KeyAction::kNone;
    const bool moved = lightNext(menu, menu.highlighted, 1,
                                 [&](const AM_PopupMenuItem& item)
                                 { return startsWith(shownText(item.text), e.text); });
    return moved ? KeyAction::kMoved : KeyAction::kNone;
}

// Keeps a key or pointer event that reached a popup after it closed, at
// its point of the screen (the popup at screenX, screenY).
void keepLeftover(const WindowEvent& e, int screenX, int screenY, std::vector<WindowEvent>& kept)
{
    switch (e.kind)
    {
        case WindowEvent::kButtonPress:
        case WindowEvent::kButtonRelease:
        case WindowEvent::kMotion:
        case WindowEvent::kKeyPress:
        case WindowEvent::kKeyRelease:
            kept.push_back(e);
            kept.back().x += screenX;
            kept.back().y += screenY;
            break;
        default:
            break;
    }
}

// What one event does in an open popup (`here` on the screen, `open` its
// parents); pick(row, byKey) chooses a row or opens its submenu.
template <typename Pick>
void handleEvent(const WindowEvent& e, OpenMenu& menu, AM_AGG_Context& context,
                 const AM_Platform::ScreenRect& here,
                 const std::vector<AM_Platform::ScreenRect>& open, bool& closeAll, Pick pick)
{
    const bool inside =
        e.x >= 0 && e.y >= 0 && e.x < menu.layout.width() && e.y < menu.layout.height();
    switch (e.kind)
    {
        case WindowEvent::kExpose:
            paint(context, menu);
            break;
        case WindowEvent::kMotion:
            if (const int row = inside ? menu.layout.rowAt(e.x, e.y) : -1; row != menu.highlighted)
            {
                menu.highlighted = row;
                paint(context, menu);
            }
            break;
        case WindowEvent::kButtonPress:
            // A press on a parent closes this submenu only; one
            // outside every open menu closes them all.
            if (!inside && e.button != kWheelUp && e.button != kWheelDown)
            {
                menu.done = true;
                closeAll = std::none_of(open.begin(), open.end(),
                                        [&](const AM_Platform::ScreenRect& r)
                                        { return contains(r, here.x + e.x, here.y + e.y); });
            }
            break;
        case WindowEvent::kButtonRelease:
            if (inside)
                pick(menu.layout.rowAt(e.x, e.y), false);
            break;
        case WindowEvent::kKeyPress:
            switch (keyAction(menu, e, !open.empty()))
            {
                case KeyAction::kClose:
                    menu.done = true;
                    break;
                case KeyAction::kPick:
                    pick(menu.highlighted, true);
                    break;
                case KeyAction::kMoved:
                    paint(context, menu);
                    break;
                case KeyAction::kNone:
                    break;
            }
            break;
        default:
            break;
    }
}

} // namespace

AM_X11PopupMenu::AM_X11PopupMenu(AM_Platform::X11ChildWindow& editorWindow) : owner(editorWindow) {}

void AM_X11PopupMenu::setScale(float editorScale)
{
    scale = editorScale > 0.0f && std::isfinite(editorScale) ? editorScale : 1.0f;
}

int AM_X11PopupMenu::scaled(float pixelsAtOne) const
{
    return std::max(1, static_cast<int>(std::lround(pixelsAtOne * scale)));
}

int AM_X11PopupMenu::Layout::rowAt(int x, int y) const
{
    if (x < 0 || x >= width() || y < kMargin)
        return -1;
    const int inColumn = (y - kMargin) / rowHeight;
    if (inColumn >= perColumn)
        return -1;
    const int row = x / columnWidth * perColumn + inColumn;
    return row < count ? row : -1;
}

AM_X11PopupMenu::Layout AM_X11PopupMenu::layoutFor(int count, int columnWidth, int availableHeight,
                                                   int rowHeight)
{
    Layout layout;
    layout.count = std::max(count, 0);
    layout.columnWidth = columnWidth;
    layout.rowHeight = std::max(rowHeight, 1);
    layout.perColumn = std::max(layout.count, 1);
    if (availableHeight > 0)
    {
        const int fit = std::max(1, (availableHeight - 2 * kMargin) / layout.rowHeight);
        if (layout.count > fit)
        {
            const int columns = (layout.count + fit - 1) / fit;
            layout.perColumn = (layout.count + columns - 1) / columns;
        }
    }
    return layout;
}

void AM_X11PopupMenu::placeInside(const AM_Platform::ScreenRect& area, int width, int height,
                                  int parentLeft, int& x, int& y)
{
    if (!area.valid)
        return;
    const int right = area.x + area.width;
    const int bottom = area.y + area.height;
    if (x + width > right)
        x = parentLeft >= 0 && parentLeft - width >= area.x ? parentLeft - width : right - width;
    x = std::max(x, area.x);
    if (y + height > bottom)
        y = bottom - height;
    y = std::max(y, area.y);
}

int32_t AM_X11PopupMenu::choose(const std::vector<AM_PopupMenuItem>& items, const AM_Point& at)
{
    int x = 0;
    int y = 0;
    if (items.empty() || !owner.toScreen(static_cast<int>(at.x), static_cast<int>(at.y), x, y))
        return 0;
    std::vector<AM_Platform::ScreenRect> open;
    return run(items, x, y, -1, open, false).chosen;
}

AM_X11PopupMenu::Outcome AM_X11PopupMenu::run(const std::vector<AM_PopupMenuItem>& items,
                                              int screenX, int screenY, int parentLeft,
                                              std::vector<AM_Platform::ScreenRect>& open,
                                              bool byKey)
{
    if (open.size() > kMaxDepth)
        return {};
    auto context = std::make_unique<AM_AGG_Context>(1, 1);
    context->setFontSize(kFontSize * scale);
    float widest = 0.0f;
    for (const AM_PopupMenuItem& item : items)
        widest = std::max(widest, context->textWidth(shownText(item.text)));
    const AM_Platform::ScreenRect area = owner.monitorArea();
    const int minWidth = scaled(float(kMinWidth));
    OpenMenu menu{items,
                  layoutFor(int(items.size()),
                            std::max(minWidth, int(std::ceil(widest)) +
                                                   scaled(kTextIndent + kWidthBeyondText)),
                            area.valid ? area.height : 0, scaled(float(kRowHeight))),
                  scale};
    Layout& layout = menu.layout;
    // A submenu opened from the keyboard lights its first row, so that
    // Return chooses it and the arrows go on from there.
    if (byKey)
        lightNext(menu, -1, 1, [](const AM_PopupMenuItem&) { return true; });
    fitColumns(layout, area);
    placeInside(area, layout.width(), layout.height(), parentLeft, screenX, screenY);
    std::string error;
    auto popup = AM_Platform::X11ChildWindow::createPopup(
        owner.displayName().c_str(), screenX, screenY, layout.width(), layout.height(), error);
    if (!popup)
    {
        AM_STD::log("ERROR: the popup menu cannot be shown: %s", error.c_str());
        return {};
    }
    context = std::make_unique<AM_AGG_Context>(0UL);
    context->setTargetRect({0, 0, float(layout.width()), float(layout.height())});
    context->setWindow(popup.get());
    const AM_Platform::ScreenRect here{screenX, screenY, layout.width(), layout.height(), true};
    bool grabbed = false;
    Outcome outcome;
    std::function<void(const WindowEvent&)> handle;
    const auto pick = [&](int row, bool pickedByKey)
    {
        if (row < 0 || !selectable(items[static_cast<size_t>(row)]))
            return;
        const AM_PopupMenuItem& item = items[static_cast<size_t>(row)];
        if (!item.isSubMenu)
        {
            outcome.chosen = item.command;
            menu.done = true;
            return;
        }
        // Only one client holds the grab: the submenu takes it over.
        popup->grabInput(false);
        const int columnLeft = screenX + layout.rowLeft(row);
        open.push_back(here);
        const Outcome inner =
            run(item.children, columnLeft + layout.columnWidth - scaled(kSubMenuOverlap),
                screenY + layout.rowTop(row), columnLeft, open, pickedByKey);
        open.pop_back();
        if (inner.chosen != 0 || inner.closeAll)
        {
            outcome = inner;
            menu.done = true;
            return;
        }
        grabbed = popup->grabInput(true);
        // What reached the submenu after it closed was meant for this menu.
        for (WindowEvent e : inner.leftover)
        {
            e.x -= screenX;
            e.y -= screenY;
            handle(e);
        }
    };
    handle = [&](const WindowEvent& e)
    {
        if (menu.done)
        {
            keepLeftover(e, screenX, screenY, outcome.leftover);
            return;
        }
        handleEvent(e, menu, *context, here, open, outcome.closeAll, pick);
    };
    popup->setEventHandler(handle);
    // The host may destroy its window, the editor's with it, while the menu
    // is open: the menu and its parents close then, choosing nothing.
    popup->watchWindow(owner.windowId());
    // A menu opened by a press gets the grab once that button is let go:
    // until then the editor's window holds the pointer.
    grabbed = popup->grabInput(true);
    paint(*context, menu);
    while (!menu.done)
    {
        if (popup->watchedWindowGone())
        {
            outcome = Outcome{0, true, {}};
            break;
        }
        if (!grabbed)
            grabbed = popup->grabInput(true);
        if (popup->waitForEvents(grabbed ? kWaitMs : kGrabRetryMs))
            popup->processEvents();
    }
    popup->grabInput(false);
    // Input delivered before the grab went is kept for the parent.
    if (!open.empty())
        popup->processEvents();
    return outcome;
}
