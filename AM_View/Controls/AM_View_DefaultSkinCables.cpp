// The patch bay of the default skin: jacks for the sources, sockets with
// menus for the routing inputs, in titled groups that flow over the bay.
#include "AM_View/Controls/AM_View_DefaultSkinCables.h"
#include "AM_View/Controls/AM_View_DefaultSkinScript.h"

#include "AM_View/AM_Geometry.h"
#include "AM_View/AM_ScriptText.h"
#include "AM_View/AM_View_Interface.h"
#include "AM_View/Controls/AM_View_DefaultSkin.h"
#include "AudioModulesFrame/foundation/AM_STD_Text.h"
#include "AudioModulesFrame/framework/AM_GuiObject.h"
#include "AudioModulesFrame/framework/ParamInfo.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace AM_View_DefaultSkin
{

namespace
{

using AM_ScriptText::append;

// The bay covers the panels; the button that shows and hides it lies over
// its top right corner, so that it stays in sight to close the bay again.
constexpr float kButtonWidthPx = 88.0f;
constexpr float kButtonHeightPx = 20.0f;
constexpr float kBayX = kMargin;
constexpr float kBayY = kMargin + kHeaderHeight + kMargin;
constexpr float kBayWidth = kSkinWidth - 2 * kMargin;
constexpr float kBayHeight = kBands * (kBandHeight + kMargin) - kMargin;
constexpr float kButtonTop = kBayY;
constexpr float kBayPadding = 6.0f;
constexpr float kGroupGap = 6.0f;
constexpr float kGroupTitle = 15.0f;
constexpr float kPlugSize = 16.0f;
constexpr float kCellHeightPx = 33.0f;
constexpr float kPlugCaptionTop = 18.0f;
// A jack's cell: the plug over its caption; an input's: the socket and
// its menu over the caption.
constexpr float kJackCell = 62.0f;
constexpr float kInputCell = 96.0f;
constexpr int32_t kJackColumns = 8;
constexpr int32_t kInputColumns = 5;
constexpr int32_t kMinimumSources = 10;

struct SourceGroup
{
    const char* title;
    std::vector<const char*> names;
};

// The sources by the module that makes them. The lists name sources of
// modules this product does not build too; those get no jack.
const std::vector<SourceGroup>& sourceGroups()
{
    static const std::vector<SourceGroup> groups = {
        {"Oscillators", {"Osc1", "Osc1 raw wave", "Osc2", "Osc2 raw wave"}},
        {"Noise", {"Pink", "White"}},
        {"Filter", {"Lowpass1", "Highpass1", "BP1", "LP6_1", "LP12_1", "LP18_1"}},
        {"Multiples", {"Multiple1", "Multiple2"}},
        {"Utilities",
         {"Inverter1", "Inverter2", "Rectifier1", "Rectifier2", "Quantiser1", "S&H1", "Map1",
          "Map2"}},
        {"Lag", {"Lag1A", "Lag1B"}},
        {"Sequencer", {"Seq4", "Seq8", "Seq12", "Seq16"}},
        {"Envelopes", {"ADSR1", "ADSR2", "Env1", "Env2"}},
        {"LFO", {"LFO1 Tri", "LFO1 Sqr", "LFO1 Rnd", "LFO1 Sine"}},
        {"Keys and controllers",
         {"Gate", "Velocity", "Key1", "Key2", "Pressure", "Breath", "XPress", "KeyFollow",
          "ModWheel", "PitchWheel", "ModWhl", "PitchW", "CtrlA", "CtrlB", "KeyFollow2"}},
        // "Current" is the constant 1: a fixed value per note, as the
        // note's random, alternate and stack values are.
        {"Voice", {"Current", "Random", "Alternate", "StackIndex", "StackVoice"}},
        {"Modulation", {"MMap1", "CV1", "CV2"}},
    };
    return groups;
}

// The input groups are the panels' titles, in the panels' order. "Output"
// names no module: it only places the outputs' group (see titleOf).
struct InputTitle
{
    const char* module;
    const char* title;
};
constexpr InputTitle kInputTitles[] = {
    {"Osc1", "Oscillator 1"}, {"Osc2", "Oscillator 2"}, {"Multi1", "Multiple 1"},
    {"Multi2", "Multiple 2"}, {"Filt1", "Filter"},      {"VCA1", "Voice Mix 1"},
    {"VCA2", "Voice Mix 2"},  {"ENV1", "Envelope 1"},   {"ENV2", "Envelope 2"},
    {"LFO1", "LFO"},          {"Lag1", "Lag"},          {"Seq1", "Sequencer"},
    {"Scope1", "Scope"},      {"Output", "Output"},     {"MMap1", "Modulation"},
};

std::string titleOf(const AM_ModuleInfo& module, const ParamInfo& parameter)
{
    // The oscillator module holds the outputs' selectors and the
    // modulation utilities' inputs; they go with the panels that show them.
    if (std::strcmp(module.shortName, kWireModule) == 0)
        return std::strncmp(parameter.shortName, "Out", 3) == 0 ? "Output" : "Modulation";
    for (const InputTitle& t : kInputTitles)
        if (std::strcmp(t.module, module.shortName) == 0)
            return t.title;
    return module.displayName;
}

int32_t titleRank(const std::string& title)
{
    for (size_t i = 0; i < std::size(kInputTitles); ++i)
        if (title == kInputTitles[i].title)
            return static_cast<int32_t>(i);
    return static_cast<int32_t>(std::size(kInputTitles));
}

std::string valueName(AM_View_Interface& provider, const ParamInfo& parameter, int32_t v)
{
    char text[AM_GuiObject::kNameBytes * 2] = {};
    const auto f = static_cast<float>(v);
    provider.getValueString(static_cast<int32_t>(parameter.ParamID), &f, text, sizeof text);
    return text;
}

struct Input
{
    const ParamInfo* parameter;
    const AM_ModuleInfo* module;
};

struct InputGroup
{
    std::string title;
    std::vector<Input> inputs;
};

// The routing inputs of the patch's modules, in parameter order.
std::vector<Input> routingInputs(AM_View_Interface& provider)
{
    std::vector<Input> inputs;
    const int32_t parameters = provider.getNumParameters(false);
    for (int32_t i = 0; i < parameters; ++i)
    {
        const ParamInfo* info = provider.getParamInfo(i, false);
        const AM_ModuleInfo* module = info ? provider.getModuleInfo(info->moduleIndex) : nullptr;
        if (module && isPatchModule(*module) && isRoutingInput(provider, *info))
            inputs.push_back({info, module});
    }
    return inputs;
}

// The sources the inputs offer that a jack is made for, in the groups'
// order.
std::vector<std::string> sourcesOf(AM_View_Interface& provider, const std::vector<Input>& inputs)
{
    std::set<std::string> named;
    for (const Input& input : inputs)
    {
        const auto low = static_cast<int32_t>(input.parameter->minValue);
        const auto high = static_cast<int32_t>(input.parameter->maxValue);
        // Only the values the selector takes: the voice plays no other (it
        // stores a source it does not play back as none), so a jack for one
        // would make a cable that does nothing.
        for (int32_t v = low + 1; v <= high; ++v)
            if (input.parameter->allowsValue(v))
                named.insert(valueName(provider, *input.parameter, v));
    }
    std::vector<std::string> sources;
    for (const SourceGroup& group : sourceGroups())
        for (const char* name : group.names)
            if (named.count(name) != 0)
                sources.emplace_back(name);
    return sources;
}

std::vector<InputGroup> inputGroups(const std::vector<Input>& inputs)
{
    std::vector<InputGroup> groups;
    for (const Input& input : inputs)
    {
        const std::string title = titleOf(*input.module, *input.parameter);
        auto at = std::find_if(groups.begin(), groups.end(),
                               [&](const InputGroup& g) { return g.title == title; });
        if (at == groups.end())
            at = groups.insert(groups.end(), InputGroup{title, {}});
        at->inputs.push_back(input);
    }
    std::stable_sort(groups.begin(), groups.end(),
                     [](const InputGroup& a, const InputGroup& b)
                     { return titleRank(a.title) < titleRank(b.title); });
    return groups;
}

// A text cut to the width: whole words dropped from the end first, then
// characters.
std::string fitted(std::string text, float width)
{
    constexpr float kSlack = 0.95f;
    while (text.size() > 1 && estimatedTextWidth(text.c_str(), kCaptionSize) > width * kSlack)
    {
        const size_t space = text.rfind(' ');
        text.resize(space != std::string::npos && space > 0 ? space : text.size() - 1);
    }
    return text;
}

// The titled frame of a group.
void writeGroupFrame(std::string& out, const std::string& name, const std::string& title,
                     const AM_Rect& r)
{
    const std::string pane = AM_STD::quotableText(name.c_str());
    writeControl(out, "Pane", pane, r, kPatchBayName);
    writeColours(out, pane, {"skinPanel", "skinPanelBorder"});
    writeLabel(out, pane + " title", {4, 1, r.w - 8, kGroupTitle - 2}, pane, fitted(title, r.w - 8),
               "skinTitle", kCaptionSize + 1, false);
}

// Groups flow left to right over the bay and wrap to a new line.
struct Flow
{
    float x = kBayPadding;
    float y = 0.0f;
    float lineHeight = 0.0f;

    AM_Rect place(float w, float h)
    {
        if (x + w > kBayWidth - kBayPadding && x > kBayPadding)
        {
            x = kBayPadding;
            y += lineHeight + kGroupGap;
            lineHeight = 0.0f;
        }
        const AM_Rect r{x, y, w, h};
        x += w + kGroupGap;
        lineHeight = std::max(lineHeight, h);
        return r;
    }
    float bottom() const { return y + lineHeight; }
};

AM_Rect groupRect(Flow& flow, size_t count, int32_t columns, float cell)
{
    const auto used = static_cast<int32_t>(std::min<size_t>(count, static_cast<size_t>(columns)));
    const auto rows = static_cast<int32_t>((count + static_cast<size_t>(columns) - 1) /
                                           static_cast<size_t>(columns));
    return flow.place(static_cast<float>(used) * cell + 4,
                      kGroupTitle + static_cast<float>(rows) * kCellHeightPx + 2);
}

AM_Point cellAt(size_t index, int32_t columns, float cell)
{
    const auto column = static_cast<float>(index % static_cast<size_t>(columns));
    // NOLINTNEXTLINE(bugprone-integer-division): the whole row is meant
    const auto row = static_cast<float>(index / static_cast<size_t>(columns));
    return {2 + column * cell, kGroupTitle + row * kCellHeightPx};
}

void writeJacks(std::string& out, const std::vector<std::string>& sources, Flow& flow)
{
    const std::set<std::string> wanted(sources.begin(), sources.end());
    int32_t index = 0;
    for (const SourceGroup& group : sourceGroups())
    {
        std::vector<std::string> names;
        for (const char* name : group.names)
            if (wanted.count(name) != 0)
                names.emplace_back(name);
        if (names.empty())
            continue;
        // Control names hold 31 characters: the frames are numbered.
        const std::string frame = "Patch Sources " + std::to_string(++index);
        writeGroupFrame(out, frame, group.title,
                        groupRect(flow, names.size(), kJackColumns, kJackCell));
        const std::string parent = AM_STD::quotableText(frame.c_str());
        for (size_t i = 0; i < names.size(); ++i)
        {
            const AM_Point at = cellAt(i, kJackColumns, kJackCell);
            const std::string jack = AM_STD::quotableText(jackName(names[i].c_str()).c_str());
            writeControl(out, "Wire Out", jack,
                         {at.x + (kJackCell - kPlugSize) / 2, at.y + 1, kPlugSize, kPlugSize},
                         parent);
            writeColours(out, jack, {"none", "none"});
            append(out, "\nPROPERTY control='%s' name='graphics' id='0' value='patchJackPlug'",
                   jack.c_str());
            writeLabel(out, jack + " caption",
                       {at.x + 1, at.y + kPlugCaptionTop, kJackCell - 2, kCaptionHeight}, parent,
                       fitted(names[i], kJackCell - 2), "skinCaption", kCaptionSize, true);
        }
    }
}

void writeInput(std::string& out, const Input& input, const AM_Point& at, const std::string& parent,
                bool boss)
{
    const std::string socket = AM_STD::quotableText(
        socketName(input.module->shortName, input.parameter->shortName).c_str());
    writeControl(out, "Wire In", socket, {at.x + 2, at.y + 1, kPlugSize, kPlugSize}, parent);
    writeColours(out, socket, {"none", "none"});
    append(out, "\nPROPERTY control='%s' name='graphics' id='0' value='patchSocketPlug'",
           socket.c_str());
    writeParameter(out, socket, "Wire Param", input.module->shortName, input.parameter->shortName);
    if (boss)
    {
        writeParameter(out, socket, "WireSeqText", kWireModule, kWireSequenceName);
        writeParameter(out, socket, "WireColourText", kWireModule, kWireColourMapName);
    }
    // The menu of the same input: it names the source the cable brings,
    // and a choice in it plugs the cable.
    const std::string menu = socket + " menu";
    const float menuX = at.x + kPlugSize + 6;
    writeControl(out, "Display", menu,
                 {menuX, at.y + 1, kInputCell - (menuX - at.x) - 2, kMenuHeight}, parent);
    writeParameter(out, menu, "integer", input.module->shortName, input.parameter->shortName);
    writeMenuLook(out, menu);
    writeLabel(out, socket + " caption",
               {at.x + 1, at.y + kPlugCaptionTop, kInputCell - 2, kCaptionHeight}, parent,
               captionFor(*input.parameter, kInputCell - 2, kCaptionSize), "skinCaption",
               kCaptionSize, true);
}

void writeInputs(std::string& out, const std::vector<Input>& inputs, Flow& flow)
{
    bool boss = true;
    int32_t index = 0;
    for (const InputGroup& group : inputGroups(inputs))
    {
        const std::string frame = "Patch Inputs " + std::to_string(++index);
        writeGroupFrame(out, frame, "To " + group.title,
                        groupRect(flow, group.inputs.size(), kInputColumns, kInputCell));
        const std::string parent = AM_STD::quotableText(frame.c_str());
        for (size_t i = 0; i < group.inputs.size(); ++i)
        {
            writeInput(out, group.inputs[i], cellAt(i, kInputColumns, kInputCell), parent, boss);
            boss = false;
        }
    }
}

// A plug: a ring round an open hole, in one colour.
void writePlugGraphic(std::string& out, const char* name, const char* colour)
{
    append(out, "\nGRAPHIC name='%s' path='0' type='circ'", name);
    const float angles[4] = {0, 360, 0, 360};
    const float radii[4] = {0.22f, 0.48f, 0.22f, 0.48f};
    for (int32_t i = 0; i < 4; ++i)
    {
        append(out, "\nGR_PROPERTY graphic='%s' name='angles' id='%d' value='%.2f'", name, i,
               static_cast<double>(angles[i]));
        append(out, "\nGR_PROPERTY graphic='%s' name='radius' id='%d' value='%.2f'", name, i,
               static_cast<double>(radii[i]));
        if (i < 3)
            append(out, "\nGR_PROPERTY graphic='%s' name='colour' id='%d' value='%s'", name, i,
                   colour);
    }
}

} // namespace

bool isRoutingInput(AM_View_Interface& provider, const ParamInfo& parameter)
{
    if (parameter.type != AM_ParamType::kInteger || (parameter.flags & kNotShown) != 0 ||
        !(parameter.maxValue - parameter.minValue >= static_cast<float>(kMinimumSources)))
        return false;
    return valueName(provider, parameter, static_cast<int32_t>(parameter.minValue)) == "none";
}

std::string socketName(const char* module, const char* parameter)
{
    return std::string(module ? module : "") + " " + (parameter ? parameter : "") + " input";
}

std::string jackName(const char* source)
{
    return std::string("Wire@") + (source ? source : "");
}

std::vector<std::string> patchSources(AM_View_Interface& provider)
{
    return sourcesOf(provider, routingInputs(provider));
}

std::string writeCables(AM_View_Interface& provider)
{
    // Six cable colours apart from the panel's blues, and the plugs: light
    // rings for the sources, blue ones for the inputs.
    std::string out = "\nCOLOUR name='WireC1' rgba=E8B040FF"
                      "\nCOLOUR name='WireC2' rgba=E05A5AFF"
                      "\nCOLOUR name='WireC3' rgba=5AD08CFF"
                      "\nCOLOUR name='WireC4' rgba=C070E0FF"
                      "\nCOLOUR name='WireC5' rgba=F0E070FF"
                      "\nCOLOUR name='WireC6' rgba=60C8E8FF"
                      "\nCOLOUR name='patchJack' rgba=C8D0DCFF"
                      "\nCOLOUR name='patchSocket' rgba=3A8FD8FF";
    writePlugGraphic(out, "patchJackPlug", "patchJack");
    writePlugGraphic(out, "patchSocketPlug", "patchSocket");
    writeControl(out, "Pane", kPatchBayName, {kBayX, kBayY, kBayWidth, kBayHeight}, "root");
    writeColours(out, kPatchBayName, {"defaultSkinBackground", "skinPanelBorder"});
    writeProperty(out, kPatchBayName, "hideOnInit", "YES");
    writeLabel(out, "Patch Bay title", {kBayPadding, 2, 120, 16}, kPatchBayName, "Patch cables",
               "skinTitle", kTitleSize, false);
    writeLabel(out, "Patch Bay hint",
               {kBayPadding + 124, 4, kBayWidth - 2 * kBayPadding - 124 - kButtonWidthPx, 12},
               kPatchBayName,
               "Drag a source onto an input. Drag a plugged end away to unplug it, onto "
               "another input to move it; Shift-drag copies; a click gives another colour.",
               "skinFaintText", kCaptionSize, false);
    const std::vector<Input> inputs = routingInputs(provider);
    Flow flow;
    flow.y = 22;
    writeJacks(out, sourcesOf(provider, inputs), flow);
    flow.x = kBayPadding;
    flow.y = flow.bottom() + 2 * kGroupGap;
    flow.lineHeight = 0;
    writeInputs(out, inputs, flow);

    // Right of the panels, over the bay's corner, the button that shows and
    // hides the bay.
    writeControl(
        out, "Button On-Off", kPatchButtonName,
        {kSkinWidth - kMargin - kButtonWidthPx, kButtonTop, kButtonWidthPx, kButtonHeightPx},
        "root");
    writeColours(out, kPatchButtonName,
                 {"skinButtonOff", "skinPanelBorder", "skinNone", "skinButtonOn"});
    writeProperty(out, kPatchButtonName, "clientpane", kPatchBayName);
    const std::string caption = std::string(kPatchButtonName) + " caption";
    writeLabel(out, caption, {0, 3, kButtonWidthPx, 14}, kPatchButtonName, "Patch cables",
               "skinCaption", kCaptionSize + 1, true);
    writeProperty(out, caption, "clickThrough", "yes");
    out += "\n";
    return out;
}

} // namespace AM_View_DefaultSkin
