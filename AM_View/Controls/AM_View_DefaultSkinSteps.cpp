// The default skin's step sequencer pages and its MIDI learn overlay.
#include "AM_View/Controls/AM_View_DefaultSkinSteps.h"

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

void appendBounds(std::string& out, float x, float y, float w, float h)
{
    append(out, " bounds='%.0f %.0f %.0f %.0f'", static_cast<double>(x), static_cast<double>(y),
           static_cast<double>(w), static_cast<double>(h));
}

void colours(std::string& out, const std::string& control, std::initializer_list<const char*> names)
{
    int32_t id = 0;
    for (const char* name : names)
        append(out, "\nPROPERTY control='%s' name='colours' id='%d' value='%s'", control.c_str(),
               id++, name);
}

// A centred caption in the caption colour.
void writeCaption(std::string& out, const std::string& name, float x, float y, float w,
                  const std::string& parent, const char* text, uint32_t layerMask = 0)
{
    append(out, "\nCONTROL type='Label' name='%s'", name.c_str());
    appendBounds(out, x, y, w, kCaptionHeight);
    append(out, " parent='%s'", parent.c_str());
    if (layerMask != 0)
        append(out, " layerMask=%x", layerMask);
    append(out, "\nPROPERTY control='%s' name='labeltext' id='0' value='%s'", name.c_str(),
           AM_STD::quotableText(text).c_str());
    append(out, "\nPROPERTY control='%s' name='colours' id='1' value='skinCaption'", name.c_str());
    append(out, "\nPROPERTY control='%s' name='displayTextSize' id='0' value='%.1f'", name.c_str(),
           static_cast<double>(kCaptionSize));
    append(out, "\nPROPERTY control='%s' name='labelTextAlignment' id='0' value='1'", name.c_str());
}

// The step editor of one layer on its page of the pages pane: bars from the
// centre line, the step under the pointer lit, the selection in amber.
void writeLayer(std::string& out, AM_View_Interface& provider, const AM_ModuleInfo& module,
                int32_t layer, const AM_Rect& r, const std::string& pages,
                std::vector<uint32_t>& placed)
{
    const std::string editor = AM_STD::quotableText(stepEditorName(module, layer).c_str());
    const uint32_t page = 1u << (layer - 1);
    append(out, "\nCONTROL type='ParameterSteps' name='%s'", editor.c_str());
    appendBounds(out, r.x, r.y, r.w, r.h - kCaptionHeight);
    append(out, " parent='%s' layerMask=%x", pages.c_str(), page);
    // Background, Border, Dot, Line, Text, SelectDot, Meter, Fill; the text
    // is never drawn and bars take no fill.
    colours(out, editor,
            {"skinDisplay", "skinPanelBorder", "skinStepDot", "skinButtonOn", "none",
             "skinStepSelect", "skinStepHover", "none"});
    for (int32_t step = 1; step <= kStepsPerLayer; ++step)
    {
        char name[AM_GuiObject::kNameBytes];
        AM_STD::sprintv(name, "V%d_%d", layer, step);
        const ParamInfo* info = provider.findParameter(module.shortName, name);
        if (!info)
            continue;
        append(out, "\nPARAMETER control='%s' port='Step %d' module='%s' parameter='%s'",
               editor.c_str(), step, module.shortName, name);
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
        writeCaption(out, AM_STD::quotableText(name),
                     r.x + inset + static_cast<float>(step - 1) * stepWidth,
                     r.y + r.h - kCaptionHeight, stepWidth, pages, text, page);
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
    append(out, "\nCONTROL type='Pane' name='%s'", pages.c_str());
    appendBounds(out, x, y, width, pagesHeight);
    append(out, " parent='%s'", parent.c_str());
    for (int32_t layer = 0; layer < kStepLayers; ++layer)
        append(out, "\nPROPERTY control='%s' name='layer' id='%d' value='Layer %d'", pages.c_str(),
               layer, layer + 1);
    for (int32_t layer = 1; layer <= kStepLayers; ++layer)
        writeLayer(out, provider, module, layer, {1, 1, width - 2, pagesHeight - 2}, pages, placed);

    AM_STD::sprintv(name, "%s Layers", module.shortName);
    const std::string selector = AM_STD::quotableText(name);
    const float selectorTop = y + pagesHeight;
    append(out, "\nCONTROL type='LayerSelector' name='%s'", selector.c_str());
    appendBounds(out, x + 1, selectorTop + (kCaptionTop - kMenuHeight) / 2, width - 2, kMenuHeight);
    append(out, " parent='%s'", parent.c_str());
    append(out, "\nPROPERTY control='%s' name='clientpane' id='0' value='%s'", selector.c_str(),
           pages.c_str());
    colours(out, selector,
            {"skinMenu", "skinPanelBorder", "skinCaption", "skinButtonOn", "skinPanel"});
    // The layers switch while MIDI learn covers the panel.
    append(out, "\nPROPERTY control='%s' name='throughMidiLearn' id='0' value='yes'",
           selector.c_str());
    writeCaption(out, selector + " caption", x + 1, selectorTop + kCaptionTop, width - 2, parent,
                 "Step values of the layer");
}

void writeMidiLearn(std::string& out)
{
    // Over the panels, not over the header, so that the view menu that
    // starts and ends learning stays in reach; the dim background lets the
    // panels show through.
    out += "\nCOLOUR name='skinLearnDim' rgba=10141CA0";
    const float top = kMargin + kHeaderHeight;
    const char* pane = AM_InterComAddressee::kMidiLearnPane;
    append(out, "\nCONTROL type='MidiLearnPane' name='%s'", pane);
    appendBounds(out, 0, top, kSkinWidth, kSkinHeight - top);
    append(out, " parent='root'");
    colours(out, pane, {"skinLearnDim"});
    append(out, "\nPROPERTY control='%s' name='hideOnInit' id='0' value='YES'", pane);
    // Raised above the panels, so that it draws over them and takes their
    // clicks.
    append(out, "\nPROPERTY control='%s' name='Z Layer' id='0' value='1'", pane);
}

} // namespace AM_View_DefaultSkin
