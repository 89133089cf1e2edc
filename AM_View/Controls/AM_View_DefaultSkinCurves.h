// The curves of the default skin: the oscilloscope's trace in the header,
// the two envelopes drawn and edited in the curves panel, and the LFO's
// four output shapes beside its knobs. The lines are ordinary skin script,
// written into the columns those panels keep for them.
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
// The envelope curves of "ENV1" and "ENV2", one above the other, each over
// its caption, in the area of the pane (the curves panel's columns).
void writeEnvelopes(std::string& out, AM_View_Interface& provider, const AM_Rect& area,
                    const std::string& pane);
// The four output shapes of "LFO1", a captioned cell each, top to bottom,
// in the area of the pane (the LFO panel's last column).
void writeLfoShapes(std::string& out, AM_View_Interface& provider, const AM_Rect& area,
                    const std::string& pane);

} // namespace AM_View_DefaultSkin
