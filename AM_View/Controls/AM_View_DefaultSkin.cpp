// The generated control section of the default skin.
#include "AM_View/Controls/AM_View_DefaultSkin.h"
#include "AM_View/Controls/AM_View_DefaultSkinScript.h"

#include "AM_View/AM_ScriptText.h"
#include "AM_View/AM_View_Interface.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Text.h"
#include "AudioModulesFrame/framework/AM_GuiObject.h"
#include "AudioModulesFrame/framework/ParamInfo.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace AM_View_DefaultSkin
{

namespace
{

using AM_ScriptText::append;

// The width of a caption or a value label under a control: its cell, a
// pixel apart from the next cell's.
float labelWidth(const Layout& layout)
{
    return layout.knobSize + layout.gap - 2 * kCellInset;
}

// The label inside a rotary switch that shows its value, below the switch
// and in the colour of the knobs' arcs: centred under it and as wide as its
// cell, so that a value name longer than the switch is wide is shown whole.
void writeValueLabel(std::string& out, const char* caption, const std::string& control,
                     const ControlKind& kind, const Layout& layout)
{
    char name[AM_GuiObject::kNameBytes];
    AM_STD::sprintv(name, "%s value", caption);
    const std::string label = AM_STD::quotableText(name);
    append(out, "\nCONTROL type='Label' name='%s'", label.c_str());
    constexpr float kBelow = 2.0f;
    const float width = labelWidth(layout);
    appendBounds(out,
                 {(kind.width - width) / 2, kind.height + kBelow, width, layout.captionHeight});
    append(out, " parent='%s'", control.c_str());
    append(out, "\nPROPERTY control='%s' name='colours' id='1' value='knobArcMiddle'",
           label.c_str());
    // A point below the captions: the longer value names fit.
    append(out, "\nPROPERTY control='%s' name='displayTextSize' id='0' value='%.1f'", label.c_str(),
           static_cast<double>(kCaptionSize - 1));
}

} // namespace

bool isPatchModule(const AM_ModuleInfo& module)
{
    return std::strcmp(module.shortName, "PCore") != 0 &&
           std::strcmp(module.shortName, "iCom") != 0;
}

bool isContinuous(const ParamInfo& parameter)
{
    return parameter.type == AM_ParamType::kFloat && (parameter.flags & kNotShown) == 0;
}

ControlKind fittingControl(const ParamInfo& parameter, const Layout& layout)
{
    if (isContinuous(parameter))
        return {"Knob", "Knob Value", layout.knobSize, layout.knobSize};
    if (parameter.type != AM_ParamType::kInteger || (parameter.flags & kNotShown) != 0 ||
        !(parameter.maxValue > parameter.minValue))
        return {};
    const float range = parameter.maxValue - parameter.minValue;
    // Two values switch; a short list turns in steps and names its values;
    // a long range slides.
    constexpr float kMostSwitchSteps = 39.0f;
    constexpr float kButtonHeight = 12.0f;
    constexpr float kSwitchSize = 28.0f;
    constexpr float kSliderWidth = 16.0f;
    if (range == 1.0f)
        return {"Button On-Off", "Button Value", layout.knobSize, kButtonHeight};
    if (range <= kMostSwitchSteps)
        return {"Rotary Switch", "Knob Value", kSwitchSize, kSwitchSize};
    return {"Slider", "Slider Value", kSliderWidth, layout.knobSize};
}

std::string writeKnobGraphics()
{
    // Both rings span the knob's 300 degrees from 150 degrees left of the
    // top; the arc grows with the value, the ring behind it is whole.
    std::string out = "\nCOLOUR name='knobRing' rgba=303844FF"
                      "\nCOLOUR name='knobArcLow' rgba=3A8FD8FF"
                      "\nCOLOUR name='knobArcMiddle' rgba=6FC2FFFF"
                      "\nCOLOUR name='knobArcHigh' rgba=A8DCFFFF"
                      "\nCOLOUR name='knobPointer' rgba=FFFFFFFF";
    struct Ring
    {
        const char* name;
        const char* colours[4];
        float arcAtMinimum;
    };
    const Ring rings[] = {
        {"defaultKnobBackground", {"knobRing", "knobRing", "knobRing", nullptr}, 300},
        {"defaultKnobForeGround",
         {"knobArcLow", "knobArcMiddle", "knobArcHigh", "knobPointer"},
         1}};
    for (const Ring& ring : rings)
    {
        append(out, "\nGRAPHIC name='%s' path='0' type='circ'", ring.name);
        const float angles[4] = {-150, ring.arcAtMinimum, -150, 300};
        const float radii[4] = {0.36f, 0.46f, 0.36f, 0.46f};
        for (int i = 0; i < 4; ++i)
        {
            append(out, "\nGR_PROPERTY graphic='%s' name='angles' id='%d' value='%.2f'", ring.name,
                   i, static_cast<double>(angles[i]));
            append(out, "\nGR_PROPERTY graphic='%s' name='radius' id='%d' value='%.2f'", ring.name,
                   i, static_cast<double>(radii[i]));
            if (ring.colours[i])
                append(out, "\nGR_PROPERTY graphic='%s' name='colour' id='%d' value='%s'",
                       ring.name, i, ring.colours[i]);
        }
    }
    out += "\n";
    return out;
}

std::string writeSliderGraphics()
{
    // A dark groove over the whole slider, the value in the knobs' blue from
    // zero, and a light handle as wide as the slider.
    std::string out = "\nCOLOUR name='sliderHandle' rgba=C8D0DCFF"
                      "\nCOLOUR name='defaultValue' rgba=3A8FD8FF"
                      "\nGRAPHIC name='defaultSliderBackground' path='0' type='rounded rect'"
                      "\nGR_PROPERTY graphic='defaultSliderBackground' name='colour' id='0' "
                      "value='knobRing'"
                      "\nGR_PROPERTY graphic='defaultSliderBackground' name='border' id='0' "
                      "value='0'"
                      "\nGR_PROPERTY graphic='defaultSliderBackground' name='radius' id='0' "
                      "value='0.04'"
                      "\nGRAPHIC name='defaultSliderHandle' path='0' type='rounded rect'"
                      "\nGR_PROPERTY graphic='defaultSliderHandle' name='width' id='0' value='16'"
                      "\nGR_PROPERTY graphic='defaultSliderHandle' name='height' id='0' value='6'"
                      "\nGR_PROPERTY graphic='defaultSliderHandle' name='colour' id='0' "
                      "value='sliderHandle'"
                      "\nGR_PROPERTY graphic='defaultSliderHandle' name='border' id='0' value='0'"
                      "\nGR_PROPERTY graphic='defaultSliderHandle' name='radius' id='0' "
                      "value='0.02'\n";
    return out;
}

namespace
{

// Where a module's block of controls goes: its top left corner, the
// controls a row holds and the width its title spans.
struct Block
{
    float x = 0.0f;
    float y = 0.0f;
    int32_t columns = 1;
    float titleWidth = 0.0f;
};

// The title and the captioned controls of one module, in rows of
// block.columns from the block's corner; answers the y below them.
float writeModuleBlock(std::string& out, AM_View_Interface& provider, const AM_ModuleInfo& module,
                       const std::vector<int32_t>& indices, const std::string& parent,
                       const Layout& layout, const Block& block)
{
    const float cell = layout.knobSize + layout.gap;
    char title[AM_GuiObject::kNameBytes];
    AM_STD::sprintv(title, "%s title", module.shortName);
    append(out, "\nCONTROL type='Label' name='%s'", title);
    appendBounds(out, {block.x, block.y, block.titleWidth, layout.titleHeight});
    append(out, " parent='%s'\nPROPERTY control='%s' name='labeltext' id='0' value='%s'",
           parent.c_str(), title, AM_STD::quotableText(module.displayName).c_str());
    const float top = block.y + layout.titleHeight + layout.gap * 0.5f;
    const float rowHeight = cell + layout.captionHeight;
    for (size_t k = 0; k < indices.size(); ++k)
    {
        const ParamInfo* info = provider.getParamInfo(indices[k], false);
        const ControlKind kind = fittingControl(*info, layout);
        const auto column = static_cast<int32_t>(k) % block.columns;
        const auto row = static_cast<int32_t>(k) / block.columns;
        const float x = block.x + static_cast<float>(column) * cell;
        const float y = top + static_cast<float>(row) * rowHeight;
        // A control narrower than a knob (a switch, a slider) stands in the
        // middle of its column, over the middle of its caption.
        const float inset = (layout.knobSize - kind.width) / 2;
        char name[AM_GuiObject::kNameBytes];
        AM_STD::sprintv(name, "%s %s", module.shortName, info->shortName);
        const std::string knob = AM_STD::quotableText(name);
        append(out, "\nCONTROL type='%s' name='%s'", kind.type, knob.c_str());
        appendBounds(out, {x + inset, y, kind.width, kind.height});
        append(out, " parent='%s'", parent.c_str());
        append(out, "\nPARAMETER control='%s' port='%s' module='%s' parameter='%s'", knob.c_str(),
               kind.port, module.shortName, info->shortName);
        char caption[AM_GuiObject::kNameBytes];
        AM_STD::sprintv(caption, "%s:%s", module.shortName, info->shortName);
        const std::string label = AM_STD::quotableText(caption);
        // A rotary switch shows its value in the label it holds, so its
        // caption stands beside it, below, in the parent.
        const bool switched = std::strcmp(kind.type, "Rotary Switch") == 0;
        if (switched)
            writeValueLabel(out, caption, knob, kind, layout);
        append(out, "\nCONTROL type='Label' name='%s'", label.c_str());
        const float width = labelWidth(layout);
        const float left = (kind.width - width) / 2;
        if (switched)
            appendBounds(out, {x + inset + left, y + layout.knobSize, width, layout.captionHeight});
        else
            appendBounds(out, {left, layout.knobSize, width, layout.captionHeight});
        append(out, " parent='%s'", switched ? parent.c_str() : knob.c_str());
        if (!switched)
            append(out, "\nPROPERTY control='%s' name='parentLabel' id='0' value='yes'",
                   label.c_str());
        // The long name where it fits, else the short one, as the panels'
        // captions: a label draws a text a little wider than itself whole
        // and clips it, cutting its first and last letters in half.
        const std::string text = captionFor(*info, width, kCaptionSize);
        append(out, "\nPROPERTY control='%s' name='labeltext' id='0' value='%s'", label.c_str(),
               AM_STD::quotableText(text.c_str()).c_str());
        append(out, "\nPROPERTY control='%s' name='displayTextSize' id='0' value='%.1f'",
               label.c_str(), static_cast<double>(kCaptionSize));
    }
    const auto rows = (static_cast<int32_t>(indices.size()) + block.columns - 1) / block.columns;
    return top + static_cast<float>(rows) * rowHeight;
}

} // namespace

std::string writeModuleKnobs(AM_View_Interface& provider, const char* parentName,
                             const Layout& layout, float& height,
                             const std::vector<uint32_t>& placed)
{
    std::string out;
    const std::string parent = AM_STD::quotableText(parentName ? parentName : "root");
    const float cell = layout.knobSize + layout.gap;
    const float right = layout.width - layout.margin;
    // As many cells as fit between the margins, one at least.
    const auto perRow = std::max<int32_t>(
        1, static_cast<int32_t>(std::floor((right - layout.margin - layout.knobSize) / cell)) + 1);
    // The shelf the next block goes on: its left end, top and bottom.
    float x = layout.margin;
    float y = layout.margin;
    float bottom = layout.margin;
    const int32_t modules = provider.getNumModules();
    const int32_t parameters = provider.getNumParameters(false);
    for (int32_t m = 0; m < modules; ++m)
    {
        const AM_ModuleInfo* module = provider.getModuleInfo(m);
        if (!module || !isPatchModule(*module))
            continue;
        std::vector<int32_t> indices;
        for (int32_t index = 0; index < parameters; ++index)
        {
            const ParamInfo* info = provider.getParamInfo(index, false);
            if (info && info->moduleIndex == module->moduleIndex &&
                fittingControl(*info, layout).type &&
                std::find(placed.begin(), placed.end(), info->ParamID) == placed.end())
                indices.push_back(index);
        }
        if (indices.empty())
            continue;
        Block block;
        block.columns = std::min(perRow, static_cast<int32_t>(indices.size()));
        const float blockWidth = static_cast<float>(block.columns - 1) * cell + layout.knobSize;
        if (!layout.packModules || (x > layout.margin && x + blockWidth > right))
        {
            x = layout.margin;
            y = bottom;
        }
        block.x = x;
        block.y = y;
        block.titleWidth = layout.packModules ? blockWidth : layout.width - 2 * layout.margin;
        bottom = std::max(bottom,
                          writeModuleBlock(out, provider, *module, indices, parent, layout, block));
        x += blockWidth + layout.gap * 2.0f;
    }
    out += "\n";
    height = bottom + layout.margin;
    return out;
}

std::string writeSkin(AM_View_Interface& provider, AM_FormatEditor::SkinForm form)
{
    const bool generatedOnly = form == AM_FormatEditor::SkinForm::kGenerated;
    std::vector<uint32_t> placed;
    const std::string laidOut =
        generatedOnly ? std::string() : writeLaidOutControls(provider, placed);
    const float laidOutHeight = generatedOnly ? 0.0f : kSkinHeight;
    Layout layout;
    layout.width = kSkinWidth;
    if (generatedOnly)
    {
        // Every parameter in one pane: smaller cells, and the modules side
        // by side, so that the pane fits a screen as the panels do.
        layout.knobSize = kGeneratedKnobSize;
        layout.gap = kGeneratedGap;
        layout.packModules = true;
    }
    float height = 0.0f;
    const std::string generated =
        writeModuleKnobs(provider, "Generated Section", layout, height, placed);
    const bool rest = generated.find("CONTROL") != std::string::npos;
    // New labels take "defaultText" for their text.
    std::string out = "COLOUR name='defaultSkinBackground' rgba=22262EFF\n"
                      "COLOUR name='defaultText' rgba=C8D0DCFF\n"
                      "COLOUR name='skinHeader' rgba=2A303AFF\n"
                      "COLOUR name='skinPanel' rgba=2C323CFF\n"
                      "COLOUR name='skinPanelBorder' rgba=3A4454FF\n"
                      "COLOUR name='skinTitle' rgba=8FC4F0FF\n"
                      "COLOUR name='skinCaption' rgba=C8D0DCFF\n"
                      "COLOUR name='skinFaintText' rgba=5C6878FF\n"
                      "COLOUR name='skinDisplay' rgba=12161BFF\n"
                      "COLOUR name='skinValueText' rgba=E8ECF2FF\n"
                      "COLOUR name='skinMenu' rgba=303844FF\n"
                      "COLOUR name='skinButtonOff' rgba=3A4250FF\n"
                      "COLOUR name='skinButtonOn' rgba=3A8FD8FF\n"
                      "COLOUR name='skinNone' rgba=22262E00\n"
                      "DEFAULT type='Label' property='font' id='0' value='DejaVu Sans'\n";
    out += writeKnobGraphics();
    out += writeSliderGraphics();
    const float sectionHeight = rest ? height : 0.0f;
    append(out, "CONTROL type='Pane' name='MainPane'");
    appendBounds(out, {0.0f, 0.0f, kSkinWidth, laidOutHeight + sectionHeight});
    out += " parent='root' layerMask=ffffffff\n"
           "PROPERTY control='MainPane' name='colours' id='0' value='defaultSkinBackground'\n";
    out += laidOut;
    if (rest)
    {
        // What the panels leave out, below them: reachable, never lost.
        append(out, "CONTROL type='Pane' name='Generated Section'");
        appendBounds(out, {0.0f, laidOutHeight, kSkinWidth, height});
        out += " parent='MainPane'\n";
        out += generated;
    }
    out += "\n";
    return out;
}

} // namespace AM_View_DefaultSkin
