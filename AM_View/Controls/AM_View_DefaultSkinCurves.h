// The curves of the default skin: the oscilloscope's trace in the header,
// the two envelopes drawn and edited in the curves panel, and the LFO's
// four output shapes beside its knobs. The lines are ordinary skin script,
// written into the laid-out skin in place of the places those panels keep.
//
// Thread: user interface.
#pragma once

#include "AM_View/AM_Geometry.h"

#include <string>

class AM_View_Interface;

namespace AM_View_DefaultSkin
{

// The data graph that draws the scope module's trace ("Scope Display"),
// redrawn when the module says a new trace is ready, in the rectangle of
// the parent.
void writeScopeDisplay(std::string& out, AM_View_Interface& provider, const AM_Rect& r,
                       const std::string& parent);
// The section a panel keeps a place for, when it is one of the curves: the
// envelope curves of "ENV1" and "ENV2" (one above the other) for the
// "Curves Panel", the four output shapes of "LFO1" (a cell each, captioned)
// for the "LFO1 Panel". area: the place in the pane. False for any other
// panel, which keeps its placeholder.
bool writeCurvesPlace(std::string& out, AM_View_Interface& provider, const char* panelName,
                      const AM_Rect& area, const std::string& pane);

} // namespace AM_View_DefaultSkin
