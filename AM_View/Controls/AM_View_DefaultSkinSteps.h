// The default skin's step sequencer and MIDI learn: the step editors of the
// sequencer's layers, one page per layer with the layer selector below
// them, and the learn overlay over the panels.
//
// Thread: user interface.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class AM_View_Interface;
struct AM_ModuleInfo;

namespace AM_View_DefaultSkin
{

// The step editor of a layer (1 ..), named "<module> Layer <n> Steps".
std::string stepEditorName(const AM_ModuleInfo& module, int32_t layer);

// The pane "<module> Steps" with a step editor per layer of the module's
// "V<layer>_<step>" parameters on its own page, the layer selector
// "<module> Layers" and its caption below, at (x, y) of the parent, in
// kStepColumns cells across and the rows of a panel down; the parameters
// bound go to placed.
void writeSteps(std::string& out, AM_View_Interface& provider, const AM_ModuleInfo& module, float x,
                float y, const std::string& parent, std::vector<uint32_t>& placed);

// The overlay of MIDI learn over the panels below the header, hidden at
// first, named "MidiLearnPane" so that the engine's map-change message
// reaches it; the view menu's "MIDI Learn" shows and hides it.
void writeMidiLearn(std::string& out);

} // namespace AM_View_DefaultSkin
