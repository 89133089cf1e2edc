// The default skin's preset browser and on-screen keyboard: a header button
// that shows and hides the browser, a pane of its own over the panels (the
// folder tree or the tag filter, the preset list and the inspector with the
// path, the search field, the database state and the browser's buttons),
// and the keyboard along the bottom that plays the engine's internal note
// and shows the notes the engine holds.
//
// Thread: user interface.
#pragma once

#include "AM_View/AM_Geometry.h"

#include <string>

namespace AM_View_DefaultSkin
{

// The pane the browser lies in: a child of the root, after the main pane,
// hidden until the header's button shows it.
constexpr const char* kBrowserPaneName = "Preset Browser Pane";
constexpr const char* kBrowserButtonName = "Preset Browser Button";
constexpr const char* kBrowserName = "Preset Browser";
constexpr const char* kKeyboardName = "Note Keyboard";

// The browser's pane over the place (in root coordinates), and the header's
// button that shows and hides it in the button's place (in the header's
// coordinates), with its caption below.
void writePresetBrowser(std::string& out, const AM_Rect& buttonPlace, const std::string& header,
                        const AM_Rect& pane);
// The keyboard in the place (in the parent's coordinates): it plays the
// voice circuit's internal note and velocity and shows its held keys.
void writeKeyboard(std::string& out, const AM_Rect& place, const std::string& parent);

} // namespace AM_View_DefaultSkin
