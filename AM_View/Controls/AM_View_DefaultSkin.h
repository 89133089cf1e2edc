// The control section of the default skin, written from the engine: for
// every module of the patch a title and one captioned control per parameter
// that a control can edit (a knob, a button, a rotary switch or a slider, as
// fits its kind), in rows, with the vector graphics the knobs are drawn with.
// The lines are ordinary skin script, read like any other.
//
// Thread: user interface.
#pragma once

#include <string>

class AM_View_Interface;
struct AM_ModuleInfo;
struct ParamInfo;

namespace AM_View_DefaultSkin
{

struct Layout
{
    float width = 1200.0f; // of the parent the knobs are placed in
    float margin = 12.0f;
    float knobSize = 48.0f;
    float captionHeight = 12.0f;
    float titleHeight = 14.0f;
    float gap = 12.0f;
};

// Modules that make sound or shape it; the core and the InterCom modules
// are the engine's own.
bool isPatchModule(const AM_ModuleInfo& module);
// Floating-point parameters that the editor may show.
bool isContinuous(const ParamInfo& parameter);
// The control that fits a parameter: its type, the port it binds and its
// size. A null type: no control edits it (meters, data blocks, references,
// hidden parameters).
struct ControlKind
{
    const char* type = nullptr;
    const char* port = nullptr;
    float width = 0.0f;
    float height = 0.0f;
};
ControlKind fittingControl(const ParamInfo& parameter, const Layout& layout);
// The COLOUR and GRAPHIC lines of the knobs' background ring, value arc and
// pointer, named so that new knobs take them ("defaultKnob...").
std::string writeKnobGraphics();
// The COLOUR and GRAPHIC lines of the sliders' track, value and handle
// ("defaultSliderBackground", "defaultValue", "defaultSliderHandle"); they
// name knob colours, so they follow writeKnobGraphics.
std::string writeSliderGraphics();
// The CONTROL, PARAMETER and PROPERTY lines of the titles, controls and
// captions under the parent; height receives the height they take.
std::string writeModuleKnobs(AM_View_Interface& provider, const char* parentName,
                             const Layout& layout, float& height);
// The whole default skin of the product: its background colour, the knob
// graphics and the main pane "MainPane" holding the controls of every
// module, as tall as they need. The editor opens with it when the data
// folder holds no skin of its own.
std::string writeSkin(AM_View_Interface& provider);

} // namespace AM_View_DefaultSkin
