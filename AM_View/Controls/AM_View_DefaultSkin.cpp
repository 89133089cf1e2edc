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
#include <cstring>

namespace AM_View_DefaultSkin
{

namespace
{

using AM_ScriptText::append;

// The label inside a rotary switch that shows its value, below the switch
// and in the colour of the knobs' arcs.
void writeValueLabel(std::string& out, const char* caption, const std::string& control,
                     const ControlKind& kind, const Layout& layout)
{
    char name[AM_GuiObject::kNameBytes];
    AM_STD::sprintv(name, "%s value", caption);
    const std::string label = AM_STD::quotableText(name);
    append(out, "\nCONTROL type='Label' name='%s'", label.c_str());
    constexpr float kBelow = 2.0f;
    appendBounds(out, {0, kind.height + kBelow, layout.knobSize, layout.captionHeight});
    append(out, " parent='%s'", control.c_str());
    append(out, "\nPROPERTY control='%s' name='colours' id='1' value='knobArcMiddle'",
           label.c_str());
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

std::string writeModuleKnobs(AM_View_Interface& provider, const char* parentName,
                             const Layout& layout, float& height,
                             const std::vector<uint32_t>& placed)
{
    std::string out;
    const std::string parent = AM_STD::quotableText(parentName ? parentName : "root");
    const float cell = layout.knobSize + layout.gap;
    float y = layout.margin;
    const int32_t modules = provider.getNumModules();
    const int32_t parameters = provider.getNumParameters(false);
    for (int32_t m = 0; m < modules; ++m)
    {
        const AM_ModuleInfo* module = provider.getModuleInfo(m);
        if (!module || !isPatchModule(*module))
            continue;
        float x = layout.margin;
        bool titled = false;
        for (int32_t index = 0; index < parameters; ++index)
        {
            const ParamInfo* info = provider.getParamInfo(index, false);
            const ControlKind kind = info ? fittingControl(*info, layout) : ControlKind{};
            if (!info || info->moduleIndex != module->moduleIndex || !kind.type ||
                std::find(placed.begin(), placed.end(), info->ParamID) != placed.end())
                continue;
            if (!titled)
            {
                char title[AM_GuiObject::kNameBytes];
                AM_STD::sprintv(title, "%s title", module->shortName);
                append(out, "\nCONTROL type='Label' name='%s'", title);
                appendBounds(
                    out, {layout.margin, y, layout.width - 2 * layout.margin, layout.titleHeight});
                append(out,
                       " parent='%s'\nPROPERTY control='%s' name='labeltext' id='0' value='%s'",
                       parent.c_str(), title, AM_STD::quotableText(module->displayName).c_str());
                y += layout.titleHeight + layout.gap * 0.5f;
                titled = true;
            }
            if (x + layout.knobSize > layout.width - layout.margin && x > layout.margin)
            {
                x = layout.margin;
                y += cell + layout.captionHeight;
            }
            char name[AM_GuiObject::kNameBytes];
            AM_STD::sprintv(name, "%s %s", module->shortName, info->shortName);
            const std::string knob = AM_STD::quotableText(name);
            append(out, "\nCONTROL type='%s' name='%s'", kind.type, knob.c_str());
            appendBounds(out, {x, y, kind.width, kind.height});
            append(out, " parent='%s'", parent.c_str());
            append(out, "\nPARAMETER control='%s' port='%s' module='%s' parameter='%s'",
                   knob.c_str(), kind.port, module->shortName, info->shortName);
            char caption[AM_GuiObject::kNameBytes];
            AM_STD::sprintv(caption, "%s:%s", module->shortName, info->shortName);
            // A rotary switch shows its value in the label it holds, so its
            // caption stands beside it, below, in the parent.
            const bool switched = std::strcmp(kind.type, "Rotary Switch") == 0;
            if (switched)
                writeValueLabel(out, caption, knob, kind, layout);
            append(out, "\nCONTROL type='Label' name='%s'", AM_STD::quotableText(caption).c_str());
            if (switched)
                appendBounds(out, {x, y + layout.knobSize, layout.knobSize, layout.captionHeight});
            else
                appendBounds(out, {0, layout.knobSize, layout.knobSize, layout.captionHeight});
            append(out, " parent='%s'", switched ? parent.c_str() : knob.c_str());
            if (!switched)
                append(out, "\nPROPERTY control='%s' name='parentLabel' id='0' value='yes'",
                       AM_STD::quotableText(caption).c_str());
            append(out, "\nPROPERTY control='%s' name='labeltext' id='0' value='%s'",
                   AM_STD::quotableText(caption).c_str(),
                   AM_STD::quotableText(info->longName).c_str());
            x += cell;
        }
        if (titled)
            y += cell + layout.captionHeight;
    }
    out += "\n";
    height = y + layout.margin;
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
