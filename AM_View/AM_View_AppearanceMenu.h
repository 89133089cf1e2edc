// The editor's appearance entries, shared by the view menu of a pane and by
// the appearance switch: the themes (skins) with "make default", the
// fourteen sizes from "70% - 840 x 420" to "200% - 2400 x 1200" (those that
// would not fit the work area disabled), text antialiasing and the gamma
// submenu, MIDI learn in a skin with a learn overlay, the preferences in a
// skin with a preferences pane, and the handling of their commands.
//
// Thread: user interface (the size labels are one process-wide table;
// menus are modal and built one at a time).
#pragma once

#include "AM_View/AM_Geometry.h"

#include <cstddef>
#include <cstdint>

class AM_ViewControl;
class AM_ViewMan;
struct AM_MenuEntry;

namespace AM_AppearanceMenu
{

// Command groups (the low half of a command word) and their items.
constexpr int32_t kSizeGroup = 5;
constexpr int32_t kPreferencesItem = 15;
constexpr int32_t kThemeGroup = 23;
constexpr int32_t kMakeDefaultItem = 999;
constexpr int32_t kAntialiasingGroup = 30;
constexpr int32_t kGammaGroup = 31;
constexpr int32_t kMidiLearnGroup = 32;
constexpr int32_t kSizes = 14;
// Size entry k (1 to 14) stores k − 4 in the "GScale" parameter.
constexpr int32_t kScaleValueOffset = 4;

// Where a chosen size and skin are stored: the "PCore" parameters "GScale"
// and "GFile", through the provider or through a control's ports.
class Store
{
public:
    virtual ~Store() = default;
    virtual void storeScaleValue(int32_t value) = 0;
    virtual void storeSkinName(const char* name) = 0;
};

// The parameters of the provider of the view manager.
class ProviderStore : public Store
{
public:
    explicit ProviderStore(AM_ViewMan& viewMan) : viewMan(viewMan) {}
    void storeScaleValue(int32_t value) override;
    void storeSkinName(const char* name) override;

private:
    AM_ViewMan& viewMan;
};

// One item per theme, in the view manager's order, the one in use ticked,
// when at least minimumThemes are known; then "make default" between two
// separators. Answers how many theme items were added.
int32_t addThemeItems(AM_ViewMan& viewMan, AM_ViewControl* target, size_t minimumThemes,
                      bool withMakeDefault);
// The fourteen size items for the root pane's size at the current scale,
// the current one ticked. With limitToWorkArea, the items that would reach
// the work area's width or height are disabled, unless the modifiers hold
// bit 0 or the work area is not known; a disabled line after them then
// says why and how to have them all.
void addSizeItems(AM_ViewMan& viewMan, AM_ViewControl* target, uint32_t modifiers,
                  bool limitToWorkArea);
// A separator, "Text Antialiasing" (ticked when the preference is "YES")
// and the "Gamma" submenu with the current gamma ticked.
void addRenderingItems(AM_ViewMan& viewMan, AM_ViewControl* target);
// With a MIDI learn overlay in the skin (the control named
// "MidiLearnPane"): a separator and "MIDI Learn", ticked while the overlay
// is shown; choosing it shows or hides the overlay. Nothing without one.
void addMidiLearnItem(AM_ViewMan& viewMan, AM_ViewControl* target);
// When the skin has a preferences pane or the Scripts folder its script
// ("PreferencesMenu.txt"): a separator and "Preferences", which shows the
// pane (item 15 of the size group). Nothing without either.
void addPreferencesItem(AM_ViewMan& viewMan, AM_ViewControl* target);
// The skin's MIDI learn overlay, or null.
AM_ViewControl* findLearnOverlay(AM_ViewMan& viewMan);
// The label of size entry k (1 to 14) as the last addSizeItems made it.
const char* getSizeLabel(int32_t k);

// The result of a command of the entries above (menu tag 0); nothing for
// a command that is not theirs.
struct Handled
{
    bool handled = false;
    bool result = false;
};
Handled handleCommand(AM_ViewMan& viewMan, const AM_MenuEntry* entry, Store& store);

} // namespace AM_AppearanceMenu
