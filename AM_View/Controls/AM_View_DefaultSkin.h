// The default skin, written from the engine: a header (the preset's name
// with its steps, the view menu, the scope's controls, the output meter)
// and titled panels per function in the order the signal takes, each
// control on one grid of cells with its caption below. A parameter that no
// panel places gets a control in the generated section below them: for
// every module of the patch a title and one captioned control per parameter
// that a control can edit (a knob, a button, a rotary switch or a slider, as
// fits its kind), in rows, with the vector graphics the knobs are drawn with.
// The lines are ordinary skin script, read like any other.
//
// Thread: user interface.
#pragma once

#include "AM_View/AM_FormatEditor.h"
#include "AudioModulesFrame/framework/AM_ParamFlags.h"

#include <cstdint>
#include <string>
#include <vector>

class AM_View_Interface;
struct AM_ModuleInfo;
struct ParamInfo;

namespace AM_View_DefaultSkin
{

// Parameters that get no control of their own: the hidden ones and the
// internal ones, which the parameter menus leave out as well.
constexpr uint32_t kNotShown = AM_ParamFlag::kHidden | AM_ParamFlag::kInternal;

// The laid-out skin, in skin pixels: it fits a 1280 x 800 screen at 100 %.
constexpr float kSkinWidth = 1240.0f;
constexpr float kMargin = 6.0f;
constexpr float kHeaderHeight = 48.0f;
// A cell of the grid: the control above, the caption from kCaptionTop.
constexpr float kCellWidth = 48.0f;
constexpr float kCellHeight = 46.0f;
constexpr float kCaptionTop = 33.0f;
constexpr float kCaptionHeight = 12.0f;
constexpr float kCaptionSize = 9.0f;
constexpr float kCellInset = 1.0f;
constexpr float kKnobSize = 30.0f;
constexpr float kButtonWidth = 30.0f;
constexpr float kButtonHeight = 14.0f;
constexpr float kMenuHeight = 16.0f;
// A panel: its title over rows of cells, filled column by column.
constexpr int32_t kPanelRows = 4;
constexpr float kPanelPadding = 4.0f;
constexpr float kPanelGap = 6.0f;
constexpr float kTitleHeight = 16.0f;
constexpr float kTitleSize = 11.0f;
constexpr float kBandHeight = kTitleHeight + 4.0f + kPanelRows * kCellHeight + 4.0f;
constexpr int32_t kBands = 3;
constexpr float kKeyboardHeight = 36.0f;
constexpr float kSkinHeight = kMargin + kHeaderHeight + kMargin + kBands * (kBandHeight + kMargin) +
                              kKeyboardHeight + kMargin;
// The sequencer's steps: a step editor per layer, eight cells wide.
constexpr int32_t kStepLayers = 8;
constexpr int32_t kStepsPerLayer = 16;
constexpr int32_t kStepColumns = 8;

struct Layout
{
    float width = 1200.0f; // of the parent the knobs are placed in
    float margin = 12.0f;
    float knobSize = 48.0f;
    float captionHeight = 12.0f;
    float titleHeight = 14.0f;
    float gap = 12.0f;
    // Each module's block beside the one before when it fits in the
    // width (the title spans the block), else below; false: every module
    // starts a new row, its title across the width.
    bool packModules = false;
};
// The cells of the theme "Generated", which holds every parameter.
constexpr float kGeneratedKnobSize = 40.0f;
constexpr float kGeneratedGap = 8.0f;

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
// captions under the parent, leaving out the parameters listed in placed;
// height receives the height they take (the margin alone when nothing is
// left).
std::string writeModuleKnobs(AM_View_Interface& provider, const char* parentName,
                             const Layout& layout, float& height,
                             const std::vector<uint32_t>& placed = {});
// The width of a text in DejaVu Sans at a size, estimated from the
// font's advances.
float estimatedTextWidth(const char* text, float size);
// A caption that fits the width: the long name, else the short name, cut
// where even that does not fit.
std::string captionFor(const ParamInfo& parameter, float width, float size);
// The header, the panels and the places kept for controls still to come,
// under "MainPane"; the parameter of every control goes to placed.
std::string writeLaidOutControls(AM_View_Interface& provider, std::vector<uint32_t>& placed);
// The whole default skin of the product: its colours, the knob graphics
// and the main pane "MainPane" holding the laid-out controls and, below
// them, the generated section of whatever they leave out. The editor opens
// with it when the data folder holds no skin of its own. In the generated
// form the main pane holds the generated section alone, with a control
// for every parameter (the theme "Generated").
std::string writeSkin(AM_View_Interface& provider,
                      AM_FormatEditor::SkinForm form = AM_FormatEditor::SkinForm::kLaidOut);

} // namespace AM_View_DefaultSkin
