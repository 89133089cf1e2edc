// The editor's view menu, opened by a right click on a pane: the themes with
// "make default", the sizes, text antialiasing and the gamma, and MIDI learn
// when the skin has its overlay. Its commands come back to the pane under
// menu tag 0 (AM_View_AppearanceMenu).
//
// Thread: user interface.
#include "AM_View/AM_ViewControl.h"
#include "AM_View/AM_ViewMan.h"
#include "AM_View/AM_View_AppearanceMenu.h"

bool AM_ViewMan::showViewMenu(AM_ViewControl* from, const AM_Point& point)
{
    constexpr size_t kThemesForMenu = 2;
    beginMenu(from, point, 0);
    const bool midiLearn = AM_AppearanceMenu::findLearnOverlay(*this) != nullptr;
    AM_AppearanceMenu::addThemeItems(*this, from, kThemesForMenu, !midiLearn);
    AM_AppearanceMenu::addSizeItems(*this, from, lastModifiers, true);
    if (!midiLearn)
        AM_AppearanceMenu::addRenderingItems(*this, from);
    AM_AppearanceMenu::addMidiLearnItem(*this, from);
    return showMenu(from, 0);
}
