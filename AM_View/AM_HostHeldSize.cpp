// The size a host's window holds for an open editor, and the way back to it
// when the host refuses a new one.
#include "AM_View/AM_HostHeldSize.h"

#include "AM_View/AM_ViewControl.h"
#include "AM_View/AM_ViewMan.h"
#include "AM_View/AM_View_AppearanceMenu.h"

#include <cmath>

namespace
{

// The position in the theme list of the theme the editor shows, -1 when
// it shows none of them.
int32_t shownThemePosition(const AM_ViewMan& owner)
{
    const AM_SkinTheme* shown = owner.findThemeOfLoadedSetup();
    for (size_t i = 0; const AM_SkinTheme* theme = shown ? owner.getTheme(i) : nullptr; ++i)
        if (theme == shown)
            return static_cast<int32_t>(i);
    return -1;
}

} // namespace

void AM_HostHeldSize::taken(const AM_ViewMan& owner)
{
    heldScale = owner.getScale();
    heldTheme = shownThemePosition(owner);
}

void AM_HostHeldSize::refused(AM_ViewMan& owner, const AskHost& ask)
{
    if (restoring)
        return;
    const int32_t shownTheme = shownThemePosition(owner);
    if (heldTheme >= 0 && shownTheme != heldTheme)
    {
        if (const AM_SkinTheme* held = owner.getTheme(static_cast<size_t>(heldTheme)))
        {
            owner.selectTheme(heldTheme);
            AM_AppearanceMenu::ProviderStore(owner).storeSkinName(held->name.c_str());
            return;
        }
    }
    const float refusedScale = owner.getScale();
    restoring = true;
    if (heldScale > 0.0f)
    {
        if (refusedScale != heldScale)
            owner.setScale(heldScale);
    }
    else if (ask)
    {
        // Refused at the opening, where the host has taken no size yet: the
        // largest smaller size the host takes, asked for as the editor's
        // scale asks (whole pixels of the main pane).
        const AM_ViewControl* root = owner.getRootPane();
        const AM_Rect pane = root ? *root->getRect() : AM_Rect{};
        for (int32_t k = AM_ViewMan::kGuiScales - 1; k >= 0 && root; --k)
        {
            const float factor = AM_ViewMan::getGuiScaleFactor(k);
            if (factor >= refusedScale || !ask(static_cast<int32_t>(std::floor(factor * pane.w)),
                                               static_cast<int32_t>(std::floor(factor * pane.h))))
                continue;
            owner.setScale(factor);
            break;
        }
    }
    restoring = false;
    // The stored size is the one the editor went back to, so that the next
    // opening does not ask for the refused one again.
    if (heldScale <= 0.0f || heldScale == refusedScale)
        return;
    for (int32_t k = 0; k < AM_ViewMan::kGuiScales; ++k)
        if (AM_ViewMan::getGuiScaleFactor(k) == heldScale)
            AM_AppearanceMenu::ProviderStore(owner).storeScaleValue(
                k + 1 - AM_AppearanceMenu::kScaleValueOffset);
}
