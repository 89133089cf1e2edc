// The default skin's step sequencer pages and its MIDI learn overlay.
#include "AM_View/Controls/AM_View_DefaultSkinSteps.h"
#include "AM_View/Controls/AM_View_DefaultSkinScript.h"

#include "AM_View/AM_Geometry.h"
#include "AM_View/AM_ScriptText.h"
#include "AM_View/AM_View_Interface.h"
#include "AM_View/Controls/AM_View_DefaultSkin.h"
#include "AM_View/Controls/AM_View_GenericStep.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Text.h"
#include "AudioModulesFrame/framework/AM_GuiObject.h"
#include "AudioModulesFrame/framework/AM_InterComSubjects.h"
#include "AudioModulesFrame/framework/ParamInfo.h"

#include <cmath>
#include <initializer_list>

namespace AM_View_DefaultSkin
{

namespace
{

using AM_ScriptText::append;

// The step editor of one layer on its page of the pages pane: bars from the
// centre line, the step under the pointer lit, the selection in amber.
void writeLayer(std::string& out, AM_View_Interface& provider, const AM_ModuleInfo& module,
                int32_t layer, const AM_Rect& r, const std::string& pages,
                std::vector<uint32_t>& placed)
{
    const std::string editor = AM_STD::quotableText(stepEditorName(module, layer).c_str());
    const uint32_t page = 1u << (layer - 1);
    writeControl(out, "ParameterSteps", editor, {r.x, r.y, r.w, r.h - kCaptionHeight}, pages, page);
    // Background, Border, Dot, Line, Text, SelectDot, Meter, Fill; the text
    // is never drawn and bars take no fill.
    writeColours(out, editor,
                 {"skinDisplay", "skinPanelBorder", "skinStepDot", "skinButtonOn", "none",
                  "skinStepSelect", "skinStepHover", "none"});
    for (int32_t step = 1; step <= kStepsPerLayer; ++step)
    {
        char name[AM_GuiObject::kNameBytes];
        AM_STD::sprintv(name, "V%d_%d", layer, step);
        const ParamInfo* info = provider.findParameter(module.shortName, name);
        if (!info)
            continue;
        char port[AM_GuiObject::kNameBytes];
        AM_STD::sprintv(port, "Step %d", step);
        writeParameter(out, editor, port, module.shortName, name);
        placed.push_back(info->ParamID);
    }
    // The step numbers below their bars, in the editor's whole-pixel steps.
    const float inset = AM_View_GenericStep::kPlotInset;
    const float stepWidth = std::trunc((r.w - 2 * inset) / static_cast<float>(kStepsPerLayer));
    for (int32_t step = 1; step <= kStepsPerLayer; ++step)
    {
        char name[AM_GuiObject::kNameBytes];
        AM_STD::sprintv(name, "%s:Step %d.%d", module.shortName, layer, step);
        char text[8];
        AM_STD::sprintv(text, "%d", step);
        writeLabel(out, AM_STD::quotableText(name),
                   {r.x + inset + static_cast<float>(step - 1) * stepWidth,
                    r.y + r.h - kCaptionHeight, stepWidth, kCaptionHeight},
                   pages, text, "skinCaption", kCaptionSize, true, page);
    }
}

} // namespace

std::string stepEditorName(const AM_ModuleInfo& module, int32_t layer)
{
    char name[AM_GuiObject::kNameBytes];
    AM_STD::sprintv(name, "%s Layer %d Steps", module.shortName, layer);
    return name;
}

void writeSteps(std::string& out, AM_View_Interface& provider, const AM_ModuleInfo& module, float x,
                float y, const std::string& parent, std::vector<uint32_t>& placed)
{
    out += "\nCOLOUR name='skinStepDot' rgba=8FA0B4FF"
           "\nCOLOUR name='skinStepSelect' rgba=E0A040FF"
           "\nCOLOUR name='skinStepHover' rgba=8FD0FFFF";
    const float width = static_cast<float>(kStepColumns) * kCellWidth;
    // The pages take the rows above the selector's cell.
    const float pagesHeight = static_cast<float>(kPanelRows - 1) * kCellHeight;
    char name[AM_GuiObject::kNameBytes];
    AM_STD::sprintv(name, "%s Steps", module.shortName);
    const std::string pages = AM_STD::quotableText(name);
    writeControl(out, "Pane", pages, {x, y, width, pagesHeight}, parent);
    for (int32_t layer = 0; layer < kStepLayers; ++layer)
        append(out, "\nPROPERTY control='%s' name='layer' id='%d' value='Layer %d'", pages.c_str(),
               layer, layer + 1);
    for (int32_t layer = 1; layer <= kStepLayers; ++layer)
        writeLayer(out, provider, module, layer, {1, 1, width - 2, pagesHeight - 2}, pages, placed);

    AM_STD::sprintv(name, "%s Layers", module.shortName);
    const std::string selector = AM_STD::quotableText(name);
    const float selectorTop = y + pagesHeight;
    writeControl(out, "LayerSelector", selector,
                 {x + 1, selectorTop + (kCaptionTop - kMenuHeight) / 2, width - 2, kMenuHeight},
                 parent);
    append(out, "\nPROPERTY control='%s' name='clientpane' id='0' value='%s'", selector.c_str(),
           pages.c_str());
    writeColours(out, selector,
                 {"skinMenu", "skinPanelBorder", "skinCaption", "skinButtonOn", "skinPanel"});
    // The layers switch while MIDI learn covers the panel.
    append(out, "\nPROPERTY control='%s' name='throughMidiLearn' id='0' value='yes'",
           selector.c_str());
    writeLabel(out, selector + " caption",
               {x + 1, selectorTop + kCaptionTop, width - 2, kCaptionHeight}, parent,
               "Step values of the layer", "skinCaption", kCaptionSize, true);
}

void writeMidiLearn(std::string& out)
{
    // Over the panels, not over the header, so that the view menu that
    // starts and ends learning stays in reach; the dim background lets the
    // panels show through.
    out += "\nCOLOUR name='skinLearnDim' rgba=10141CA0";
    const float top = kMargin + kHeaderHeight;
    const char* pane = AM_InterComAddressee::kMidiLearnPane;
    writeControl(out, "MidiLearnPane", pane, {0, top, kSkinWidth, kSkinHeight - top}, "root");
    writeColours(out, pane, {"skinLearnDim"});
    append(out, "\nPROPERTY control='%s' name='hideOnInit' id='0' value='YES'", pane);
    // Raised above the panels, so that it draws over them and takes their
    // clicks.
    append(out, "\nPROPERTY control='%s' name='Z Layer' id='0' value='1'", pane);
}

} // namespace AM_View_DefaultSkin
