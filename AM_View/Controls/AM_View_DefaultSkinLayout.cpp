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

// A pane that keeps the place of a control still to come: a frame with its
// name, faint.
void writePlaceholder(std::string& out, const char* name, const char* text, const AM_Rect& r,
                      const std::string& parent)
{
    const std::string pane = quoted(name);
    append(out, "\nCONTROL type='Pane' name='%s'", pane.c_str());
    appendBounds(out, r);
    append(out, " parent='%s'", parent.c_str());
    append(out, "\nPROPERTY control='%s' name='colours' id='0' value='skinPlaceholder'",
           pane.c_str());
    append(out, "\nPROPERTY control='%s' name='colours' id='1' value='skinPanelBorder'",
           pane.c_str());
    writeLabel(out, pane + " text", {0, r.h / 2 - 6, r.w, 12}, pane, text, "skinFaintText",
               kCaptionSize, true);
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

// A parameter that a control of the grid edits: the kind that fits, or no
// type.
ControlKind cellControl(AM_View_Interface& provider, const ParamInfo& parameter)
{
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
    append(out, "\nCONTROL type='%s' name='%s'", kind.type, control.c_str());
    appendBounds(out, {left, top, kind.width, kind.height});
    append(out, " parent='%s'", parent.c_str());
    append(out, "\nPARAMETER control='%s' port='%s' module='%s' parameter='%s'", control.c_str(),
           kind.port, cell.module->shortName, cell.parameter->shortName);
    if (std::strcmp(kind.type, "Display") == 0)
    {
        // A list of names opens as a menu on a click, however long.
        append(out, "\nPROPERTY control='%s' name='colours' id='0' value='skinMenu'",
               control.c_str());
        append(out, "\nPROPERTY control='%s' name='colours' id='1' value='skinPanelBorder'",
               control.c_str());
        append(out, "\nPROPERTY control='%s' name='colours' id='2' value='skinValueText'",
               control.c_str());
        append(out, "\nPROPERTY control='%s' name='forceMenu' id='0' value='yes'", control.c_str());
        append(out, "\nPROPERTY control='%s' name='displayTextSize' id='0' value='%.1f'",
               control.c_str(), static_cast<double>(kCaptionSize));
        append(out, "\nPROPERTY control='%s' name='displayTextAlignment' id='0' value='1'",
               control.c_str());
    }
    else if (std::strcmp(kind.type, "Button On-Off") == 0)
    {
        append(out, "\nPROPERTY control='%s' name='colours' id='0' value='skinButtonOff'",
               control.c_str());
        append(out, "\nPROPERTY control='%s' name='colours' id='1' value='skinPanelBorder'",
               control.c_str());
        append(out, "\nPROPERTY control='%s' name='colours' id='3' value='skinButtonOn'",
               control.c_str());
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
    int32_t placeholderColumns = 0; // a place kept for a control to come
    const char* placeholder = nullptr;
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
         {"Curves Panel", "Envelope Curves", {}, 3, "Curve editor"},
         {"LFO1 Panel", "LFO", {{"LFO1", {}}}, 1, "LFO shapes"},
         {"MMap1 Panel",
          "Modulation",
          {{"MMap1", {}},
           {"PhsIV", {"Qtz1",    "Qtz1S",  "CVSrc1", "CVSrc2", "InvSrc1", "InvSrc2", "RecSrc1",
                      "RecSrc2", "SHSrc1", "SHTrg1", "Map1",   "Map2",    "Map3",    "Map4",
                      "MM1Src",  "MM2Src", "Rp1Src", "Rp2Src", "RandSrc", "AltSrc",  "StkSrc"}}}}},
        {{"Lag1 Panel", "Lag", {{"Lag1", {}}}},
         {"Seq1 Panel", "Step Sequencer", {{"Seq1", {}}}, kStepColumns, nullptr},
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
    const auto columns = static_cast<int32_t>((cells.size() + kPanelRows - 1) / kPanelRows) +
                         panel.placeholderColumns;
    const float width = columnsWidth(std::max(columns, 1)) + 2 * kPanelPadding;
    const std::string pane = quoted(panel.name);
    append(out, "\nCONTROL type='Pane' name='%s'", pane.c_str());
    appendBounds(out, {x, y, width, kBandHeight});
    append(out, " parent='MainPane'");
    append(out, "\nPROPERTY control='%s' name='colours' id='0' value='skinPanel'", pane.c_str());
    append(out, "\nPROPERTY control='%s' name='colours' id='1' value='skinPanelBorder'",
           pane.c_str());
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
    const float extra = kPanelPadding + columnsWidth(columns - panel.placeholderColumns);
    if (!steps.empty())
        writeSteps(out, provider, *steps.front().module, extra, top, pane, placed);
    else if (panel.placeholder &&
             !writeCurvesPlace(
                 out, provider, panel.name,
                 {extra, top, columnsWidth(panel.placeholderColumns), kPanelRows * kCellHeight},
                 pane))
    {
        char name[AM_GuiObject::kNameBytes];
        AM_STD::sprintv(name, "%s Place", panel.title);
        writePlaceholder(out, name, panel.placeholder,
                         {extra + 1, top + 1, columnsWidth(panel.placeholderColumns) - 2,
                          kPanelRows * kCellHeight - 2},
                         pane);
    }
    return width;
}

// The header: the product's name, the preset's name with the steps, the
// view menu, the place of the preset browser, the scope's display and
// controls, the output meter.
void writeHeader(std::string& out, AM_View_Interface& provider, std::vector<uint32_t>& placed)
{
    const std::string header = "Header Panel";
    append(out, "\nCONTROL type='Pane' name='%s'", header.c_str());
    appendBounds(out, {kMargin, kMargin, kSkinWidth - 2 * kMargin, kHeaderHeight});
    append(out, " parent='MainPane'");
    append(out, "\nPROPERTY control='%s' name='colours' id='0' value='skinHeader'", header.c_str());
    append(out, "\nPROPERTY control='%s' name='colours' id='1' value='skinPanelBorder'",
           header.c_str());
    writeLabel(out, "Product Name", {8, 14, 92, 20}, header, "QuintarXR", "skinTitle", 15.0f,
               false);

    append(out, "\nCONTROL type='InfoDisplay' name='Status'");
    appendBounds(out, {104, 4, 250, 40});
    append(out, " parent='%s'", header.c_str());
    append(out, "\nPROPERTY control='Status' name='colours' id='0' value='skinDisplay'");
    append(out, "\nPROPERTY control='Status' name='colours' id='1' value='skinPanelBorder'");
    append(out, "\nPROPERTY control='Status' name='colours' id='2' value='skinValueText'");

    struct Step
    {
        const char* name;
        const char* text;
        const char* action;
        float x;
    };
    const Step stepsOf[] = {{"Prev", "<", "70767072", 360}, {"Next", ">", "6E657072", 392}};
    for (const Step& step : stepsOf)
    {
        append(out, "\nCONTROL type='Button On-Off' name='%s'", step.name);
        appendBounds(out, {step.x, 8, 28, 20});
        append(out, " parent='%s'", header.c_str());
        append(out, "\nPROPERTY control='%s' name='colours' id='0' value='skinButtonOff'",
               step.name);
        append(out, "\nPROPERTY control='%s' name='colours' id='1' value='skinPanelBorder'",
               step.name);
        // Its sign is the label it holds, not a value text.
        append(out, "\nPROPERTY control='%s' name='colours' id='2' value='skinNone'", step.name);
        append(out, "\nPROPERTY control='%s' name='colours' id='3' value='skinButtonOn'",
               step.name);
        append(out, "\nPROPERTY control='%s' name='PushOnly' id='1' value='Yes'", step.name);
        append(out, "\nPROPERTY control='%s' name='ActionID' id='1' value='%s'", step.name,
               step.action);
        char caption[AM_GuiObject::kNameBytes];
        AM_STD::sprintv(caption, "%s caption", step.name);
        writeLabel(out, caption, {0, 2, 28, 16}, step.name, step.text, "skinCaption", 12.0f, true);
        append(out, "\nPROPERTY control='%s' name='clickThrough' id='0' value='yes'", caption);
    }
    writeLabel(out, "Preset caption", {360, 31, 60, kCaptionHeight}, header, "Preset",
               "skinCaption", kCaptionSize, true);

    append(out, "\nCONTROL type='GSwitch' name='View Menu'");
    appendBounds(out, {428, 8, 28, 20});
    append(out, " parent='%s'", header.c_str());
    append(out, "\nPROPERTY control='View Menu' name='colours' id='0' value='skinButtonOff'");
    append(out, "\nPROPERTY control='View Menu' name='colours' id='1' value='skinPanelBorder'");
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

    append(out, "\nCONTROL type='Meter' name='Output Meter'");
    appendBounds(out, {kSkinWidth - 2 * kMargin - 26, 4, 18, 40});
    append(out, " parent='%s'", header.c_str());
    append(out, "\nPROPERTY control='Output Meter' name='direction' id='0' value='vertical'");
    append(out, "\nPROPERTY control='Output Meter' name='colours' id='0' value='skinDisplay'");
    append(out, "\nPROPERTY control='Output Meter' name='colours' id='1' value='skinPanelBorder'");
    append(out, "\nPROPERTY control='Output Meter' name='colours' id='2' value='skinButtonOn'");
    append(out, "\nPARAMETER control='Output Meter' port='Meter Value' module='PCore' "
                "parameter='outVU'");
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
