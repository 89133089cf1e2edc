// The curves of the default skin: the scope's data graph, the envelope
// curves and the LFO's output shapes.
#include "AM_View/Controls/AM_View_DefaultSkinCurves.h"
#include "AM_View/Controls/AM_View_DefaultSkinScript.h"

#include "AM_View/AM_ScriptText.h"
#include "AM_View/AM_View_Interface.h"
#include "AM_View/Controls/AM_View_DefaultSkin.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/framework/AM_GuiObject.h"

namespace AM_View_DefaultSkin
{

namespace
{

using AM_ScriptText::append;

// The writers for the envelopes and the LFO ask this first, so a patch without the module gets a
// skin without its curves.
bool hasModule(AM_View_Interface& provider, const char* module)
{
    return provider.getModuleInfoByName(module) != nullptr;
}

} // namespace

void writeEnvelopes(std::string& out, AM_View_Interface& provider, const AM_Rect& area,
                    const std::string& pane)
{
    // Written even when neither envelope module exists, because writeLfoShapes also names
    // curveGrid. The Curves Panel stands before the LFO panel in panelBands, so the colour's line
    // comes earlier in the script than its use there.
    out += "\nCOLOUR name='curveGrid' rgba=2A3440FF"
           "\nCOLOUR name='curveFill' rgba=3A8FD850";
    const char* envelopes[] = {"ENV1", "ENV2"};
    // Each envelope has a fixed half of the area: with a height of 200, the second one starts 100
    // below the first.
    const float slot = area.h / 2;
    for (int k = 0; k < 2; ++k)
    {
        const char* module = envelopes[k];
        // A missing module leaves its half empty; the other envelope keeps its place, since the
        // position follows k.
        if (!hasModule(provider, module))
            continue;
        const float top = area.y + slot * static_cast<float>(k);
        char name[AM_GuiObject::kNameBytes];
        AM_STD::sprintv(name, "%s Curve", module);
        // The curve ends at top + slot - kCaptionHeight - 2 and the caption starts one unit lower,
        // so the two never overlap.
        writeControl(out, "EnvelopeCurve", name,
                     {area.x + 1, top + 1, area.w - 2, slot - kCaptionHeight - 3}, pane);
        writeColours(out, name,
                     {"skinDisplay", "skinPanelBorder", "curveGrid", "knobArcMiddle", "curveFill",
                      "skinValueText", "knobArcHigh"});
        // Each pair holds the control's port name first, then the short name of the module's
        // parameter.
        const char* ports[][2] = {{"Attack", "Atk"},   {"Decay", "Dec"},
                                  {"Sustain", "Sus"},  {"Release", "Rel"},
                                  {"Fall-Rise", "FR"}, {"Fall-Rise Range", "FRRng"}};
        // Only parameters the module has are bound, so an envelope lacking one still gets its
        // curve with the remaining ports.
        for (const auto& port : ports)
            if (provider.findParameter(module, port[1]))
                writeParameter(out, name, port[0], module, port[1]);
        char caption[AM_GuiObject::kNameBytes];
        AM_STD::sprintv(caption, "%s Curve caption", module);
        char text[AM_GuiObject::kNameBytes];
        AM_STD::sprintv(text, "Envelope %d", k + 1);
        writeLabel(out, caption,
                   {area.x + 1, top + slot - kCaptionHeight - 1, area.w - 2, kCaptionHeight}, pane,
                   text, "skinCaption", kCaptionSize, true);
    }
}

void writeLfoShapes(std::string& out, AM_View_Interface& provider, const AM_Rect& area,
                    const std::string& pane)
{
    // Returning before anything is appended keeps lfoFill out of the script too.
    if (!hasModule(provider, "LFO1"))
        return;
    out += "\nCOLOUR name='lfoFill' rgba=3A8FD840";
    const char* outputs[] = {"Triangle", "Square", "Random", "Sine"};
    for (int k = 0; k < 4; ++k)
    {
        // The area starts at the top of the panel's cells, so shape k lines up with row k of the
        // knobs beside it.
        const float top = area.y + kCellHeight * static_cast<float>(k);
        char name[AM_GuiObject::kNameBytes];
        AM_STD::sprintv(name, "LFO1 %s", outputs[k]);
        writeControl(out, "LfoShape", name,
                     {area.x + kCellInset, top + kCellInset, kCellWidth - 2 * kCellInset,
                      kCaptionTop - 2 * kCellInset},
                     pane);
        writeColours(out, name,
                     {"skinDisplay", "skinPanelBorder", "curveGrid", "knobArcMiddle", "lfoFill"});
        // The same string names the control, selects its output and serves as its caption, so
        // changing an entry of outputs changes all three.
        append(out, "\nPROPERTY control='%s' name='output' id='0' value='%s'", name, outputs[k]);
        // All four shapes bind the same three parameters and therefore follow the LFO's settings
        // together.
        writeParameter(out, name, "Symmetry", "LFO1", "Sym");
        writeParameter(out, name, "Phase", "LFO1", "Phse");
        writeParameter(out, name, "Polarity", "LFO1", "Polar");
        char caption[AM_GuiObject::kNameBytes];
        AM_STD::sprintv(caption, "%s caption", name);
        writeLabel(out, caption, {area.x + 1, top + kCaptionTop, kCellWidth - 2, kCaptionHeight},
                   pane, outputs[k], "skinCaption", kCaptionSize, true);
    }
}

void writeScopeDisplay(std::string& out, AM_View_Interface& provider, const AM_Rect& r,
                       const std::string& parent)
{
    // Without the trace parameter there is nothing to draw, and the header's rectangle stays
    // empty.
    if (!provider.findParameter("Scope1", "Plot"))
        return;
    const char* name = "Scope Display";
    writeControl(out, "DataGraph", name, r, parent);
    // Background, border, the trace, the second trace, marks and grid.
    writeColours(out, name,
                 {"skinDisplay", "skinPanelBorder", "knobArcMiddle", "knobArcHigh", "skinFaintText",
                  "skinPanelBorder"});
    writeParameter(out, name, "Oscilloscope", "Scope1", "Plot");
    // The update signal is optional: the graph is written and bound to its trace without it.
    if (provider.findParameter("Scope1", "upd"))
        writeParameter(out, name, "DoUpdate", "Scope1", "upd");
}

} // namespace AM_View_DefaultSkin
