// The appearance entries and their commands.
#include "AM_View/AM_View_AppearanceMenu.h"

#include "AM_View/AM_Menu.h"
#include "AM_View/AM_ViewControl.h"
#include "AM_View/AM_ViewMan.h"
#include "AM_View/AM_View_Interface.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/framework/AM_InterComSubjects.h"
#include "AudioModulesFrame/framework/ParamInfo.h"

#include <cstring>
#include <string>

namespace AM_AppearanceMenu
{

namespace
{

// Builds the appearance entries of a menu (themes, sizes, antialiasing, gamma, MIDI learn,
// preferences) and carries out the one chosen. The add functions give each choice a command
// holding the group in its low 16 bits and the item above them; handleCommand splits it again and
// acts on the view manager. Choices of size and theme also go to a Store, of which ProviderStore
// writes to the view interface's parameters. Ticks are worked out from the current state whenever
// the entries are added.
constexpr size_t kLabelBytes = 32;
constexpr size_t kNoteBytes = AM_MenuEntry::kTextBytes;
constexpr int32_t kViewScope = 1; // preferences of all views
// Static, so that a label can still be read through getSizeLabel after addSizeItems has returned;
// each run of addSizeItems overwrites them for all views.
char g_sizeLabels[kSizes][kLabelBytes] = {};

uint32_t checked(bool on)
{
    return AM_Menu::Flag::kCheckable | (on ? AM_Menu::Flag::kChecked : 0u);
}

void separator(AM_ViewMan& viewMan, AM_ViewControl* target)
{
    viewMan.addMenuItem(0, 0, "-", target, AM_MenuEntry::kSeparator, 0);
}

} // namespace

void ProviderStore::storeScaleValue(int32_t value)
{
    AM_View_Interface* provider = viewMan.getViewInterface();
    const ParamInfo* scale = provider ? provider->findParameter("PCore", "GScale") : nullptr;
    // Without an interface or the parameter nothing is stored, and the caller is not told.
    if (!scale)
        return;
    const auto v = static_cast<float>(value);
    provider->view_setParameter(static_cast<int32_t>(scale->ParamID), &v);
}

void ProviderStore::storeSkinName(const char* name)
{
    if (AM_View_Interface* provider = viewMan.getViewInterface())
        provider->setParameterText(provider->findParameter("PCore", "GFile"), name);
}

int32_t addThemeItems(AM_ViewMan& viewMan, AM_ViewControl* target, size_t minimumThemes,
                      bool withMakeDefault)
{
    // Asking for theme minimumThemes - 1 tells whether there are enough: a minimum of 2 looks for
    // index 1, and if that is missing no entry and no separator is added.
    if (minimumThemes > 0 && !viewMan.getTheme(minimumThemes - 1))
        return 0;
    const AM_SkinTheme* inUse = viewMan.findThemeOfLoadedSetup();
    int32_t added = 0;
    // The position in the list becomes the item number, which handleCommand hands back to
    // selectTheme and getTheme.
    for (size_t i = 0; const AM_SkinTheme* theme = viewMan.getTheme(i); ++i, ++added)
        viewMan.addMenuItem(0, AM_menuCommand(static_cast<int32_t>(i), kThemeGroup),
                            theme->name.c_str(), target, checked(theme == inUse), 0);
    if (added > 0)
    {
        separator(viewMan, target);
        if (withMakeDefault)
        {
            viewMan.addMenuItem(0, AM_menuCommand(kMakeDefaultItem, kThemeGroup), "make default",
                                target, 0, 0);
            separator(viewMan, target);
        }
    }
    return added;
}

void addSizeItems(AM_ViewMan& viewMan, AM_ViewControl* target, uint32_t modifiers,
                  bool limitToWorkArea)
{
    constexpr uint32_t kEnableAll = 1;
    AM_Rect root;
    if (AM_ViewControl* pane = viewMan.getRootPane())
        root = *pane->getRect();
    const float scale = viewMan.getScale();
    const AM_ViewMan::WorkArea area = viewMan.getWorkArea();
    // Sizes are greyed only when the work area is known and bit 0 of the modifiers is clear, the
    // Shift of the note below.
    const bool limited = limitToWorkArea && area.known && (modifiers & kEnableAll) == 0;
    int32_t off = 0;
    for (int32_t k = 1; k <= kSizes; ++k)
    {
        const float f = AM_ViewMan::getGuiScaleFactor(k - 1);
        const auto w = static_cast<int32_t>(f * root.w);
        const auto h = static_cast<int32_t>(f * root.h);
        char* label = g_sizeLabels[k - 1];
        AM_STD::sprintvN(label, kLabelBytes, "%s - %d x %d", AM_ViewMan::getGuiScaleName(k - 1), w,
                         h);
        uint32_t flags = checked(scale == f);
        // A size that just equals the work area is off too: a root of 800 x 600 at factor 1.5 is
        // 1200 x 900 and is greyed at a height of 900.
        if (limited && (f * root.w >= static_cast<float>(area.width) ||
                        f * root.h >= static_cast<float>(area.height)))
        {
            flags |= AM_Menu::Flag::kDisabled;
            ++off;
        }
        viewMan.addMenuItem(0, AM_menuCommand(k, kSizeGroup), label, target, flags, 0);
    }
    if (off == 0)
        return;
    // Why the sizes are off, and how to have them anyway.
    char note[kNoteBytes];
    AM_STD::sprintvN(note, sizeof note,
                     off == kSizes ? "no size fits the %d x %d screen; Shift shows all"
                                   : "greyed: larger than the %d x %d screen; Shift shows all",
                     area.width, area.height);
    // The note lies in a local array, so the entry carries kOwnedText; the size entries go without
    // it, their labels being static.
    viewMan.addMenuItem(0, 0, note, target, AM_Menu::Flag::kDisabled | AM_MenuEntry::kOwnedText, 0);
}

void addRenderingItems(AM_ViewMan& viewMan, AM_ViewControl* target)
{
    separator(viewMan, target);
    viewMan.addMenuItem(0, AM_menuCommand(0, kAntialiasingGroup), "Text Antialiasing", target,
                        checked(viewMan.isTextAntialiased()), 0);
    const int32_t gamma = viewMan.addSubMenu(0, "Gamma", target, false);
    const int32_t current = viewMan.getGraphicsGamma();
    for (int32_t i = 0; const char* name = AM_ViewMan::getGammaName(i); ++i)
    {
        // The list of names ends at a null or an empty name, whichever comes first.
        if (!name[0])
            break;
        viewMan.addMenuItem(gamma, AM_menuCommand(i, kGammaGroup), name, target,
                            checked(i == current), 0);
    }
}

AM_ViewControl* findLearnOverlay(AM_ViewMan& viewMan)
{
    AM_ViewControl* root = viewMan.getRootPane();
    return root ? dynamic_cast<AM_ViewControl*>(
                      root->findDescendant(AM_InterComAddressee::kMidiLearnPane))
                : nullptr;
}

void addMidiLearnItem(AM_ViewMan& viewMan, AM_ViewControl* target)
{
    AM_ViewControl* overlay = findLearnOverlay(viewMan);
    if (!overlay)
        return;
    separator(viewMan, target);
    viewMan.addMenuItem(0, AM_menuCommand(0, kMidiLearnGroup), "MIDI Learn", target,
                        checked(overlay->isVisible(true)), 0);
}

void addPreferencesItem(AM_ViewMan& viewMan, AM_ViewControl* target)
{
    if (!viewMan.canShowPreferencesPane())
        return;
    separator(viewMan, target);
    // Shares the size group, so kPreferencesItem must lie outside 1 to kSizes, or handleCommand
    // would take it for a size.
    viewMan.addMenuItem(0, AM_menuCommand(kPreferencesItem, kSizeGroup), "Preferences", target, 0,
                        0);
}

namespace
{

// Shows or hides the overlay; shown, a raised overlay goes above the other
// raised panes but behind an open pane raised as high as itself (the preset
// browser), whose controls it does not learn and whose clicks it would take;
// and the preferences pane closes: it lies among the panels beneath the
// overlay, where it could be neither used nor closed.
void toggleLearnOverlay(AM_ViewMan& viewMan)
{
    AM_ViewControl* overlay = findLearnOverlay(viewMan);
    if (!overlay)
        return;
    const bool show = !overlay->isVisible(true);
    AM_ViewControl* root = viewMan.getRootPane();
    auto* preferences =
        root ? dynamic_cast<AM_ViewControl*>(root->findDescendant(AM_ViewMan::kPreferencesPaneName))
             : nullptr;
    if (show && preferences && preferences->isVisible(true))
    {
        preferences->invalidate();
        preferences->showForLayer(false, kAllLayers, false);
    }
    overlay->invalidate();
    overlay->showForLayer(show, kAllLayers, false);
    if (show && overlay->getZLayer() != 0)
    {
        // The order of these calls decides what lies in front: the overlay is entered anew, then
        // its visible siblings of the same z layer are entered after it. Hiding the overlay leaves
        // the list as it is.
        viewMan.addToOverlayList(overlay, false);
        viewMan.addToOverlayList(overlay, true);
        AM_ViewControl* parent = overlay->getParentControl();
        for (AM_ViewControl* pane = parent ? parent->getFirstChildControl() : nullptr; pane;
             pane = pane->getNextControl())
            if (pane != overlay && pane->getZLayer() == overlay->getZLayer() &&
                pane->isVisible(true))
                viewMan.addToOverlayList(pane, true);
    }
    viewMan.redrawAll();
}

} // namespace

// k counts from 1 like the size items; the label is an empty string until addSizeItems has filled
// it.
const char* getSizeLabel(int32_t k)
{
    return k >= 1 && k <= kSizes ? g_sizeLabels[k - 1] : nullptr;
}

Handled handleCommand(AM_ViewMan& viewMan, const AM_MenuEntry* entry, Store& store)
{
    if (!entry)
        return {};
    const int32_t group = entry->command & 0xFFFF;
    // A command of (3 << 16) + kSizeGroup gives item 3, the third size, whose factor has index 2.
    const int32_t item = entry->command >> 16;
    switch (group)
    {
        case kSizeGroup:
            if (item >= 1 && item <= kSizes)
            {
                store.storeScaleValue(item - kScaleValueOffset);
                viewMan.setScale(AM_ViewMan::getGuiScaleFactor(item - 1));
                return {true, true};
            }
            if (item == kPreferencesItem)
                viewMan.showPreferencesPane();
            return {true, false};
        case kThemeGroup:
            // Tested first, because the other items of this group are used as theme indices.
            if (item == kMakeDefaultItem)
            {
                viewMan.makeDefaultTheme();
                return {true, true};
            }
            viewMan.selectTheme(item);
            // The name is stored only if the index names a theme.
            if (const AM_SkinTheme* theme = viewMan.getTheme(static_cast<size_t>(item)))
                store.storeSkinName(theme->name.c_str());
            return {true, true};
        case kAntialiasingGroup:
            // The present state picks its opposite, and a full redraw follows since text anywhere
            // in the view may change its look.
            viewMan.setUserPreference("AllViews", "Text Antialiasing",
                                      viewMan.isTextAntialiased() ? "NO" : "YES", 0, kViewScope);
            viewMan.redrawAll();
            return {true, true};
        case kGammaGroup:
            viewMan.setGraphicsGamma(item);
            return {true, true};
        case kMidiLearnGroup:
            toggleLearnOverlay(viewMan);
            return {true, true};
        default:
            return {};
    }
}

} // namespace AM_AppearanceMenu
