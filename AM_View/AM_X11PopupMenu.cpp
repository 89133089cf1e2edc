// The popup menu window: its size, painting and modal loop.
#include "AM_View/AM_X11PopupMenu.h"

#include "AM_View/AM_AGG_Context.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "platform/AM_X11Window.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace
{

using AM_Platform::WindowEvent;

constexpr int kMaxDepth = 16;
// How long the menu's loop waits for events, and, while another client
// holds the pointer, before it tries to take the grab again.
constexpr int kWaitMs = 100;
constexpr int kGrabRetryMs = 10;
constexpr float kFontSize = 12.0f;
constexpr int kTextIndent = 22;
// X buttons and keys as the window reports them.
constexpr unsigned kWheelUp = 4;
constexpr unsigned kWheelDown = 5;
constexpr unsigned long kKeyEscape = 0xFF1B;
constexpr unsigned long kKeyReturn = 0xFF0D;
constexpr unsigned long kKeyUp = 0xFF52;
constexpr unsigned long kKeyDown = 0xFF54;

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

// The state of one open popup.
struct OpenMenu
{
    const std::vector<AM_PopupMenuItem>& items;
    int width;
    int height;
    int highlighted = -1;
    bool done = false;
    int32_t chosen = 0;
};

void paint(AM_AGG_Context& context, const OpenMenu& menu)
{
    context.beginPaint();
    context.setColour(kPanel);
    context.fillRect({0, 0, float(menu.width), float(menu.height)});
    context.setColour(kFrame);
    context.frameRect({0.5f, 0.5f, float(menu.width) - 1.0f, float(menu.height) - 1.0f}, 1.0f);
    context.setFontSize(kFontSize);
    for (size_t i = 0; i < menu.items.size(); ++i)
    {
        const AM_PopupMenuItem& item = menu.items[i];
        const float top = float(AM_X11PopupMenu::kMargin + int(i) * AM_X11PopupMenu::kRowHeight);
        const AM_Rect row{1.0f, top, float(menu.width) - 2.0f, float(AM_X11PopupMenu::kRowHeight)};
        if (item.separator)
        {
            context.setColour(kGreyed);
            context.drawLine({6.0f, top + row.h / 2}, {row.w - 5.0f, top + row.h / 2}, 1.0f);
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
        if (item.checked)
        {
            const AM_Point tick[] = {{6, top + 10}, {9, top + 14}, {15, top + 6}};
            context.drawPolyline(tick, 3, 1.5f, false);
        }
        context.drawText(item.text.c_str(),
                         {float(kTextIndent), top, row.w - kTextIndent - 16.0f, row.h}, 0, 1);
        if (item.isSubMenu)
        {
            const AM_Point arrow[] = {
                {row.w - 10, top + 6}, {row.w - 5, top + 10}, {row.w - 10, top + 14}};
            context.fillPolygon(arrow, 3, static_cast<PathShader*>(nullptr));
        }
    }
    context.flushRect({0, 0, float(menu.width), float(menu.height)});
}

} // namespace

AM_X11PopupMenu::AM_X11PopupMenu(AM_Platform::X11ChildWindow& editorWindow) : owner(editorWindow) {}

int AM_X11PopupMenu::rowAt(const std::vector<AM_PopupMenuItem>& items, int y)
{
    if (y < kMargin)
        return -1;
    const int row = (y - kMargin) / kRowHeight;
    return row < static_cast<int>(items.size()) ? row : -1;
}

int32_t AM_X11PopupMenu::choose(const std::vector<AM_PopupMenuItem>& items, const AM_Point& at)
{
    int x = 0;
    int y = 0;
    if (items.empty() || !owner.toScreen(static_cast<int>(at.x), static_cast<int>(at.y), x, y))
        return 0;
    return run(items, x, y, 0);
}

int32_t AM_X11PopupMenu::run(const std::vector<AM_PopupMenuItem>& items, int screenX, int screenY,
                             int depth)
{
    if (depth > kMaxDepth)
        return 0;
    auto context = std::make_unique<AM_AGG_Context>(1, 1);
    context->setFontSize(kFontSize);
    float widest = 0.0f;
    for (const AM_PopupMenuItem& item : items)
        widest = std::max(widest, context->textWidth(item.text));
    OpenMenu menu{items, std::max(kMinWidth, int(std::ceil(widest)) + kTextIndent + 24),
                  int(items.size()) * kRowHeight + 2 * kMargin};
    std::string error;
    auto popup = AM_Platform::X11ChildWindow::createPopup(owner.displayName().c_str(), screenX,
                                                          screenY, menu.width, menu.height, error);
    if (!popup)
    {
        AM_STD::log("ERROR: the popup menu cannot be shown: %s", error.c_str());
        return 0;
    }
    context = std::make_unique<AM_AGG_Context>(0UL);
    context->setTargetRect({0, 0, float(menu.width), float(menu.height)});
    context->setWindow(popup.get());
    bool grabbed = false;
    const auto inside = [&](const WindowEvent& e)
    { return e.x >= 0 && e.y >= 0 && e.x < menu.width && e.y < menu.height; };
    const auto pick = [&](int row)
    {
        if (row < 0 || !selectable(items[static_cast<size_t>(row)]))
            return;
        const AM_PopupMenuItem& item = items[static_cast<size_t>(row)];
        if (!item.isSubMenu)
        {
            menu.chosen = item.command;
            menu.done = true;
            return;
        }
        // Only one client holds the grab: the submenu takes it over.
        popup->grabInput(false);
        const int32_t inner = run(item.children, screenX + menu.width - 4,
                                  screenY + kMargin + row * kRowHeight, depth + 1);
        if (inner != 0)
        {
            menu.chosen = inner;
            menu.done = true;
            return;
        }
        grabbed = popup->grabInput(true);
    };
    popup->setEventHandler(
        [&](const WindowEvent& e)
        {
            switch (e.kind)
            {
                case WindowEvent::kExpose:
                    paint(*context, menu);
                    break;
                case WindowEvent::kMotion:
                    if (const int row = inside(e) ? rowAt(items, e.y) : -1; row != menu.highlighted)
                    {
                        menu.highlighted = row;
                        paint(*context, menu);
                    }
                    break;
                case WindowEvent::kButtonPress:
                    if (!inside(e) && e.button != kWheelUp && e.button != kWheelDown)
                        menu.done = true;
                    break;
                case WindowEvent::kButtonRelease:
                    if (inside(e))
                        pick(rowAt(items, e.y));
                    break;
                case WindowEvent::kKeyPress:
                    if (e.keySym == kKeyEscape)
                        menu.done = true;
                    else if (e.keySym == kKeyReturn)
                        pick(menu.highlighted);
                    else if (e.keySym == kKeyUp || e.keySym == kKeyDown)
                    {
                        const int step = e.keySym == kKeyDown ? 1 : -1;
                        const int count = static_cast<int>(items.size());
                        // With no row lit yet, Down starts at the first row
                        // and Up at the last.
                        const int from = menu.highlighted >= 0 ? menu.highlighted
                                         : step > 0            ? -1
                                                               : count;
                        for (int n = 0, row = from; n < count; ++n)
                        {
                            row = (row + step + count) % count;
                            if (selectable(items[static_cast<size_t>(row)]))
                            {
                                menu.highlighted = row;
                                break;
                            }
                        }
                        paint(*context, menu);
                    }
                    break;
                default:
                    break;
            }
        });
    // A menu opened by a press gets the grab once that button is let go:
    // until then the editor's window holds the pointer.
    grabbed = popup->grabInput(true);
    paint(*context, menu);
    while (!menu.done)
    {
        if (!grabbed)
            grabbed = popup->grabInput(true);
        if (popup->waitForEvents(grabbed ? kWaitMs : kGrabRetryMs))
            popup->processEvents();
    }
    popup->grabInput(false);
    return menu.chosen;
}
