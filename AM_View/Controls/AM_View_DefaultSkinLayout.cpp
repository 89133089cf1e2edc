// The laid-out default skin: a header with the preset's name, the preset
// steps, the view menu, the scope's controls and the output meter; panels
// per function in the order the signal takes, each titled, its controls
// on one grid of cells (the control on top, its caption below); the
// sequencer's steps on pages; places kept for the controls still to come.
#include "AM_View/AM_Geometry.h"
#include "AM_View/AM_ScriptText.h"
#include "AM_View/AM_View_Interface.h"
#include "AM_View/Controls/AM_View_DefaultSkin.h"
#include "AM_View/Controls/AM_View_DefaultSkinBrowser.h"
#include "AM_View/Controls/AM_View_DefaultSkinCables.h"
#include "AM_View/Controls/AM_View_DefaultSkinCurves.h"
#include "AM_View/Controls/AM_View_DefaultSkinScript.h"
#include "AM_View/Controls/AM_View_DefaultSkinSteps.h"
#include "AM_View/Controls/AM_View_PresetSaver.h"
#include "AudioModulesFrame/engine/AM_PluginDefinition.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Text.h"
#include "AudioModulesFrame/framework/AM_GuiObject.h"
#include "AudioModulesFrame/framework/ParamInfo.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace AM_View_DefaultSkin
{

namespace
{

using AM_ScriptText::append;

// The advance widths of DejaVu Sans for the printable ASCII characters, in
// 1/2048 of the font size, from the space on.
constexpr int kAdvances[] = {
    651,  823,  942,  1716, 1303, 1946, 1597, 563,  799,  799,  1024, 1716, 651,  739,  651,  690,
    1303, 1303, 1303, 1303, 1303, 1303, 1303, 1303, 1303, 1303, 690,  690,  1716, 1716, 1716, 1087,
    2048, 1401, 1405, 1430, 1577, 1294, 1178, 1587, 1540, 604,  604,  1343, 1141, 1767, 1532, 1612,
    1235, 1612, 1423, 1300, 1251, 1499, 1401, 2025, 1403, 1251, 1403, 799,  690,  799,  1716, 1024,
    1024, 1255, 1300, 1126, 1300, 1260, 721,  1300, 1298, 569,  569,  1186, 569,  1995, 1298, 1253,
    1300, 1300, 842,  1067, 803,  1298, 1212, 1675, 1212, 1212, 1075, 1303, 690,  1303, 1716};
constexpr int kFirstPrintable = 32;
constexpr int kAdvanceUnits = 2048;

std::string quoted(const char* text)
{
    return AM_STD::quotableText(text);
}

// What one cell of a panel holds.
struct Cell
{
    const ParamInfo* parameter = nullptr;
    const AM_ModuleInfo* module = nullptr;
};

// Whether the two values of a parameter are off and on (or 0 and 1), so
// that a button switches them; other names are chosen from a menu.
bool switchesOnAndOff(AM_View_Interface& provider, const ParamInfo& parameter)
{
    char text[AM_GuiObject::kNameBytes] = {};
    const float off = parameter.minValue;
    provider.getValueString(static_cast<int32_t>(parameter.ParamID), &off, text, sizeof text);
    return std::strcmp(text, "0") == 0 || std::strcmp(text, "Off") == 0 ||
           std::strcmp(text, "off") == 0;
}

// The text block that names the tuning. Its box shows the name and lists
// the tuning files; choosing one loads its table and names it.
bool namesTheTuning(const ParamInfo& parameter)
{
    return parameter.type == AM_ParamType::kTextBlock &&
           std::strcmp(parameter.longName, AM_View_PresetSaver::kTuningName) == 0;
}

// A parameter that a control of the grid edits: the kind that fits, or no
// type.
ControlKind cellControl(AM_View_Interface& provider, const ParamInfo& parameter)
{
    if (namesTheTuning(parameter))
        return {AM_View_PresetSaver::kTypeName, "MPreset", kCellWidth - 2 * kCellInset,
                kMenuHeight};
    if (isContinuous(parameter))
        return {"Knob", "Knob Value", kKnobSize, kKnobSize};
    if (parameter.type != AM_ParamType::kInteger || (parameter.flags & kNotShown) != 0 ||
        !(parameter.maxValue > parameter.minValue))
        return {};
    if (parameter.maxValue - parameter.minValue == 1.0f && switchesOnAndOff(provider, parameter))
        return {"Button On-Off", "Button Value", kButtonWidth, kButtonHeight};
    return {"Display", "integer", kCellWidth - 2 * kCellInset, kMenuHeight};
}

// One control of a cell, its caption below; the caption is the long name
// where it fits, the hover shows the long name and the value.
void writeCell(std::string& out, AM_View_Interface& provider, const Cell& cell, float x, float y,
               const std::string& parent, std::vector<uint32_t>& placed)
{
    const ControlKind kind = cellControl(provider, *cell.parameter);
    if (!kind.type)
        return;
    char name[AM_GuiObject::kNameBytes];
    AM_STD::sprintv(name, "%s %s", cell.module->shortName, cell.parameter->shortName);
    const std::string control = quoted(name);
    const float left = x + (kCellWidth - kind.width) / 2;
    const float top = y + (kCaptionTop - kind.height) / 2;
    writeControl(out, kind.type, control, {left, top, kind.width, kind.height}, parent);
    writeParameter(out, control, kind.port, cell.module->shortName, cell.parameter->shortName);
    if (std::strcmp(kind.type, "Display") == 0)
        writeMenuLook(out, control);
    else if (std::strcmp(kind.type, "Button On-Off") == 0)
        writeColours(out, control, {"skinButtonOff", "skinPanelBorder", nullptr, "skinButtonOn"});
    else if (std::strcmp(kind.type, AM_View_PresetSaver::kTypeName) == 0)
    {
        // A click opens the menu of tuning files: the browser's pane shows
        // the patch library, and a tuning has no settings to copy.
        writeColours(out, control, {"skinMenu", "skinPanelBorder", "skinValueText"});
        writeProperty(out, control, "openBrowserOption", "NO");
        writeProperty(out, control, "canCopyPaste", "NO");
    }
    AM_STD::sprintv(name, "%s:%s", cell.module->shortName, cell.parameter->shortName);
    writeLabel(out, quoted(name), {x + 1, y + kCaptionTop, kCellWidth - 2, kCaptionHeight}, parent,
               captionFor(*cell.parameter, kCellWidth - 2, kCaptionSize).c_str(), "skinCaption",
               kCaptionSize, true);
    placed.push_back(cell.parameter->ParamID);
}

// What a panel lists: parameters of one module, all of them (no names) or
// the named ones in that order.
struct Source
{
    const char* module;
    std::vector<const char*> names;
};

struct Panel
{
    const char* name;  // the pane's name
    const char* title; // shown on top
    std::vector<Source> sources;
    // Columns after the cells, and what fills them.
    int32_t extraColumns = 0;
    void (*writeExtra)(std::string& out, AM_View_Interface& provider, const AM_Rect& area,
                       const std::string& pane) = nullptr;
};

// The panels, band by band, in the order the signal takes.
std::vector<std::vector<Panel>> panelBands()
{
    return {
        {{"Osc1 Panel", "Oscillator 1", {{"Osc1", {}}}},
         {"Osc2 Panel", "Oscillator 2", {{"Osc2", {}}}},
         {"Multi1 Panel", "Multiple 1", {{"Multi1", {}}}},
         {"Multi2 Panel", "Multiple 2", {{"Multi2", {}}}},
         {"Filt1 Panel",
          "Filter",
          {{"Filt1", {}}, {"PhsIV", {"FiltSat", "FiltHP", "FiltPr", "FTTmp", "FiltLk"}}}}},
        {{"VCA1 Panel", "Voice Mix 1", {{"VCA1", {}}}},
         {"VCA2 Panel", "Voice Mix 2", {{"VCA2", {}}}},
         {"ENV1 Panel", "Envelope 1", {{"ENV1", {}}}},
         {"ENV2 Panel", "Envelope 2", {{"ENV2", {}}}},
         {"Curves Panel", "Envelope Curves", {}, 3, &writeEnvelopes},
         {"LFO1 Panel", "LFO", {{"LFO1", {}}}, 1, &writeLfoShapes},
         {"MMap1 Panel",
          "Modulation",
          {{"MMap1", {}},
           {"PhsIV", {"Qtz1",    "Qtz1S",  "CVSrc1", "CVSrc2", "InvSrc1", "InvSrc2", "RecSrc1",
                      "RecSrc2", "SHSrc1", "SHTrg1", "Map1",   "Map2",    "Map3",    "Map4",
                      "MM1Src",  "MM2Src", "Rp1Src", "Rp2Src", "RandSrc", "AltSrc",  "StkSrc"}}}}},
        {{"Lag1 Panel", "Lag", {{"Lag1", {}}}},
         {"Seq1 Panel", "Step Sequencer", {{"Seq1", {}}}, kStepColumns},
         {"Delay1 Panel", "Delay", {{"main", {"#Delay1"}}, {"Delay1", {}}}},
         {"Voice Panel", "Voice", {{"VCC", {}}, {"PhsIV", {"KeySrc", "VtoS", "VtoD", "VSrc"}}}},
         {"Output Panel",
          "Output",
          {{"main", {"CcOp", "RnDm", "RnDmB"}},
           {"PhsIV", {"OutSrc1", "Out1B", "OutSrc2", "Out2B"}}}}},
    };
}

bool isStep(const ParamInfo& parameter, int32_t& layer, int32_t& step)
{
    return std::sscanf(parameter.shortName, "V%d_%d", &layer, &step) == 2 && layer >= 1 &&
           layer <= kStepLayers && step >= 1 && step <= kStepsPerLayer;
}

// The cells a panel lists: the parameters of its sources that a control
// of the grid edits, and the steps of the sequencer apart.
std::vector<Cell> panelCells(AM_View_Interface& provider, const Panel& panel,
                             std::vector<Cell>* steps)
{
    std::vector<Cell> cells;
    const int32_t parameters = provider.getNumParameters(false);
    for (const Source& source : panel.sources)
    {
        const AM_ModuleInfo* module = provider.getModuleInfoByName(source.module);
        if (!module)
            continue;
        auto take = [&](const ParamInfo* info)
        {
            int32_t layer = 0, step = 0;
            if (!info || !cellControl(provider, *info).type)
                return;
            if (isStep(*info, layer, step))
            {
                if (steps)
                    steps->push_back({info, module});
                return;
            }
            cells.push_back({info, module});
        };
        if (source.names.empty())
        {
            for (int32_t i = 0; i < parameters; ++i)
            {
                const ParamInfo* info = provider.getParamInfo(i, false);
                if (info && info->moduleIndex == module->moduleIndex)
                    take(info);
            }
        }
        for (const char* name : source.names)
            take(provider.findParameter(source.module, name));
    }
    return cells;
}

float columnsWidth(int32_t columns)
{
    return static_cast<float>(columns) * kCellWidth;
}

// A panel: its frame, its title and its cells, column by column of the
// band's rows; the width it takes.
float writePanel(std::string& out, AM_View_Interface& provider, const Panel& panel, float x,
                 float y, std::vector<uint32_t>& placed)
{
    std::vector<Cell> steps;
    const std::vector<Cell> cells = panelCells(provider, panel, &steps);
    const auto columns =
        static_cast<int32_t>((cells.size() + kPanelRows - 1) / kPanelRows) + panel.extraColumns;
    const float width = columnsWidth(std::max(columns, 1)) + 2 * kPanelPadding;
    const std::string pane = quoted(panel.name);
    writeControl(out, "Pane", pane, {x, y, width, kBandHeight}, "MainPane");
    writeColours(out, pane, {"skinPanel", "skinPanelBorder"});
    writeLabel(out, pane + " title", {kPanelPadding, 2, width - 2 * kPanelPadding, kTitleHeight},
               pane, panel.title, "skinTitle", kTitleSize, false);
    const float top = kTitleHeight + 4;
    for (size_t i = 0; i < cells.size(); ++i)
    {
        // NOLINTNEXTLINE(bugprone-integer-division): the whole column is meant
        const auto column = static_cast<float>(i / kPanelRows);
        const auto row = static_cast<float>(i % kPanelRows);
        writeCell(out, provider, cells[i], kPanelPadding + column * kCellWidth,
                  top + row * kCellHeight, pane, placed);
    }
    const float extra = kPanelPadding + columnsWidth(columns - panel.extraColumns);
    if (!steps.empty())
        writeSteps(out, provider, *steps.front().module, extra, top, pane, placed);
    else if (panel.writeExtra)
        panel.writeExtra(out, provider,
                         {extra, top, columnsWidth(panel.extraColumns), kPanelRows * kCellHeight},
                         pane);
    return width;
}

// The header: the product's name, the preset's name with the steps and the
// patch saver, the view menu, the place of the preset browser, the scope's
// display and controls, the output meter.
void writeHeader(std::string& out, AM_View_Interface& provider, std::vector<uint32_t>& placed)
{
    const std::string header = "Header Panel";
    writeControl(out, "Pane", header, {kMargin, kMargin, kSkinWidth - 2 * kMargin, kHeaderHeight},
                 "MainPane");
    writeColours(out, header, {"skinHeader", "skinPanelBorder"});
    writeLabel(out, "Product Name", {8, 14, 92, 20}, header, "QuintarXR", "skinTitle", 15.0f,
               false);

    writeControl(out, "InfoDisplay", "Status", {104, 4, 200, 40}, header);
    writeColours(out, "Status", {"skinDisplay", "skinPanelBorder", "skinValueText"});
    // The large texts (the preset's name, a hovered value) from a tenth of
    // the height below the top: from the default tenth above it, the tops
    // of their tall letters lay on the frame, or over it at small sizes.
    writeProperty(out, "Status", "bigOffset", "0.1");

    struct Step
    {
        const char* name;
        const char* text;
        uint32_t action;
        float x;
    };
    const Step stepsOf[] = {{"Prev", "<", AM_fourCharCode("pvpr"), 310},
                            {"Next", ">", AM_fourCharCode("nepr"), 342}};
    for (const Step& step : stepsOf)
    {
        writeControl(out, "Button On-Off", step.name, {step.x, 8, 28, 20}, header);
        // Its sign is the label it holds, not a value text.
        writeColours(out, step.name,
                     {"skinButtonOff", "skinPanelBorder", "skinNone", "skinButtonOn"});
        append(out, "\nPROPERTY control='%s' name='PushOnly' id='1' value='Yes'", step.name);
        writeAction(out, step.name, step.action);
        char caption[AM_GuiObject::kNameBytes];
        AM_STD::sprintv(caption, "%s caption", step.name);
        writeLabel(out, caption, {0, 2, 28, 16}, step.name, step.text, "skinCaption", 12.0f, true);
        writeProperty(out, caption, "clickThrough", "yes");
    }
    writeLabel(out, "Preset caption", {310, 31, 60, kCaptionHeight}, header, "Preset",
               "skinCaption", kCaptionSize, true);

    // The patch saver: a click opens the dialog that saves the patch as a
    // preset of the library, Alt and a click saves it over the current one.
    const std::string saver = "Save Preset";
    writeControl(out, "PresetSaver", saver, {378, 8, 44, 20}, header);
    // Its save format, bound before its caption is there: the saver binds
    // it at its first save otherwise, and a control's first bound
    // parameter names its caption ("PatchFormat" in place of "Save").
    writeParameter(out, saver, "Format", "PCore", "PForm");
    writeColours(out, saver, {"skinButtonOff", "skinPanelBorder"});
    writeLabel(out, "Save Preset caption", {0, 2, 44, 16}, saver, "Save", "skinCaption", 12.0f,
               true);
    writeProperty(out, "Save Preset caption", "clickThrough", "yes");

    writeControl(out, "GSwitch", "View Menu", {428, 8, 28, 20}, header);
    writeColours(out, "View Menu", {"skinButtonOff", "skinPanelBorder"});
    writeLabel(out, "View Menu caption", {424, 31, 36, kCaptionHeight}, header, "View",
               "skinCaption", kCaptionSize, true);

    // The patch bay and its button before the browser's pane, so that the
    // open browser lies over them both.
    out += writeCables(provider);
    writePresetBrowser(out, {466, 0, 200, kHeaderHeight}, header,
                       {kMargin, kMargin + kHeaderHeight + kMargin, kSkinWidth - 2 * kMargin,
                        kBands * (kBandHeight + kMargin) - kMargin});
    writeScopeDisplay(out, provider, {672, 4, 132, 40}, header);

    Panel scope{"Scope1 Panel", "Scope", {{"Scope1", {}}}};
    const std::vector<Cell> cells = panelCells(provider, scope, nullptr);
    float x = 808;
    for (const Cell& cell : cells)
    {
        writeCell(out, provider, cell, x, 0, header, placed);
        x += kCellWidth;
    }

    writeMidiLearn(out);

    const std::string meter = "Output Meter";
    writeControl(out, "Meter", meter, {kSkinWidth - 2 * kMargin - 26, 4, 18, 40}, header);
    writeProperty(out, meter, "direction", "vertical");
    // The level in decibels: a bar that grows from silence at the bottom.
    writeProperty(out, meter, "BarFrom", "minimum");
    writeColours(out, meter, {"skinDisplay", "skinPanelBorder", "skinButtonOn"});
    writeParameter(out, meter, "Meter Value", "PCore", "outVU");
}

} // namespace

float estimatedTextWidth(const char* text, float size)
{
    // The glyphs are placed on whole pixels: each advance is rounded up.
    float width = 0.0f;
    for (const char* c = text; c && *c; ++c)
    {
        const int code = static_cast<unsigned char>(*c) - kFirstPrintable;
        constexpr int kWidest = 2048;
        const int units =
            code >= 0 && code < static_cast<int>(std::size(kAdvances)) ? kAdvances[code] : kWidest;
        width += std::ceil(static_cast<float>(units) * size / kAdvanceUnits);
    }
    return width;
}

std::string captionFor(const ParamInfo& parameter, float width, float size)
{
    // A little room for the rounding of the glyphs and the hinting.
    constexpr float kSlack = 0.95f;
    if (estimatedTextWidth(parameter.longName, size) <= width * kSlack)
        return parameter.longName;
    std::string shortName = parameter.shortName;
    while (shortName.size() > 1 && estimatedTextWidth(shortName.c_str(), size) > width * kSlack)
        shortName.pop_back();
    return shortName;
}

std::string writeLaidOutControls(AM_View_Interface& provider, std::vector<uint32_t>& placed)
{
    std::string out;
    writeHeader(out, provider, placed);
    float y = kMargin + kHeaderHeight + kMargin;
    for (const std::vector<Panel>& band : panelBands())
    {
        float x = kMargin;
        for (const Panel& panel : band)
            x += writePanel(out, provider, panel, x, y, placed) + kPanelGap;
        y += kBandHeight + kMargin;
    }
    writeKeyboard(out, {kMargin, y, kSkinWidth - 2 * kMargin, kKeyboardHeight}, "MainPane");
    out += "\n";
    return out;
}

} // namespace AM_View_DefaultSkin
