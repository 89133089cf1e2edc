// Placeholder controls and the table of the 83 control types.
#include "AM_View/AM_View_PlaceholderControl.h"

#include "AM_View/AM_ScriptText.h"
#include "AM_View/AM_View_ControlsRegistrar.h"
#include "AM_View/AM_View_Pane.h"
#include "AM_View/AM_View_Rack.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Text.h"

#include <array>
#include <cstring>
#include <utility>

namespace
{

// Caption placement codes for the table below. registerTypes shifts them left by eight bits before
// they reach the registrar, so they are written here unshifted.
constexpr uint32_t kNoCaption = 0;
constexpr uint32_t kCentredBelow = 0x17; // centred below the control
constexpr uint32_t kLeftBelow = 0x11;    // flush left, below the control

// A row's position is its identity: it is the template argument of makePlaceholder, the index into
// kFactories and the row number the first constructor takes. All of these follow the table by
// themselves when a row is inserted or moved. Row 0 is special, because a row number out of range
// falls back to it. The last column becomes the control's container flag.
const AM_ControlTypeRow kTypes[] = {
    {"Knob", 48, 48, kCentredBelow, false},
    {"Rotary Switch", 28, 28, kCentredBelow, false},
    {"Pane", 200, 200, kNoCaption, true},
    {"RoundedPane", 200, 200, kNoCaption, true},
    {"Display", 64, 12, kLeftBelow, false},
    {"ValueDisplay", 64, 12, kLeftBelow, false},
    {"Label", 64, 12, kNoCaption, false},
    {"EditMenus", 64, 12, kLeftBelow, false},
    {"LayerSelector", 200, 16, kNoCaption, false},
    {"Meter", 103, 16, kCentredBelow, false},
    {"Button On-Off", 26, 12, kCentredBelow, false},
    {"ModAssigner", 64, 12, kNoCaption, false},
    {"EncoderRGB", 64, 64, kCentredBelow, false},
    {"Radio/Buttongroup", 30, 100, kCentredBelow, false},
    {"Wire Out", 24, 24, kCentredBelow, false},
    {"Wire In", 24, 24, kCentredBelow, false},
    {"DataGraph", 128, 128, kCentredBelow, false},
    {"MultiDataGraph", 128, 128, kCentredBelow, false},
    {"Slider", 24, 103, kCentredBelow, false},
    {"RangeSlider", 24, 103, kCentredBelow, false},
    {"GraphicsScene", 100, 103, kCentredBelow, false},
    {"PresetManager", 400, 400, kNoCaption, false},
    {"PresetSelector", 400, 400, kNoCaption, false},
    {"PresetSaver", 26, 12, kCentredBelow, false},
    {"PresetTagger", 64, 12, kLeftBelow, false},
    {"WavetableSelector On-Off", 26, 12, kCentredBelow, false},
    {"Keyboard", 720, 108, kCentredBelow, false},
    {"KeyboardV2", 720, 108, kCentredBelow, false},
    {"MetaXY", 28, 28, kCentredBelow, false},
    {"MultiXY", 128, 128, kLeftBelow, false},
    {"UnoSplineWave", 256, 64, kLeftBelow, false},
    {"SplineWave", 256, 64, kLeftBelow, false},
    {"Palette", 24, 103, kCentredBelow, false},
    {"CompositeView", 128, 128, kNoCaption, false},
    {"Surface", 32, 32, kNoCaption, false},
    {"ViewPrimitive", 128, 32, kCentredBelow, false},
    {"ViewLight", 128, 32, kNoCaption, false},
    {"StandardFilter", 128, 32, kNoCaption, false},
    {"Shadow", 128, 32, kNoCaption, false},
    {"PNoise", 128, 32, kNoCaption, false},
    {"BumpFilter", 128, 32, kNoCaption, false},
    {"RadiusDial", 64, 64, kCentredBelow, false},
    {"EQView", 221, 117, kCentredBelow, false},
    {"EQ6_View", 221, 117, kCentredBelow, false},
    {"GenericEQ_View", 221, 117, kCentredBelow, false},
    {"SplineEQ_View", 221, 117, kCentredBelow, false},
    {"SnapshotDial", 129, 129, kCentredBelow, false},
    {"MultiPoint", 200, 100, kCentredBelow, false},
    {"MultiOrder", 200, 16, kCentredBelow, false},
    {"Grid", 200, 100, kNoCaption, false},
    {"Rack", 200, 400, kNoCaption, true},
    {"Scale4", 132, 68, kCentredBelow, false},
    {"CollPane", 200, 200, kNoCaption, true},
    {"MultiStage", 200, 100, kCentredBelow, false},
    {"XY", 167, 167, kCentredBelow, false},
    {"MetaRange", 167, 167, kCentredBelow, false},
    {"Rec_Knob", 28, 28, kCentredBelow, false},
    {"GenericStep", 132, 68, kCentredBelow, false},
    {"FaderBox16", 161, 103, kCentredBelow, false},
    {"InfoDisplay", 200, 24, kNoCaption, false},
    {"GSwitch", 16, 16, kLeftBelow, false},
    {"ColourView", 100, 100, kCentredBelow, false},
    {"ShapeEditView", 300, 100, kCentredBelow, false},
    {"Hotspot", 24, 24, kCentredBelow, false},
    {"ControlLink", 28, 28, kCentredBelow, false},
    {"MidiLearnPane", 200, 200, kNoCaption, true},
    {"MidiAssignMenu", 430, 12, kLeftBelow, false},
    {"PreferencesMenu", 430, 12, kLeftBelow, false},
    {"ModulationTable", 430, 12, kLeftBelow, false},
    {"GraphicControl", 128, 128, kCentredBelow, false},
    {"TreeGraph", 24, 24, kCentredBelow, false},
    {"NodeView", 240, 240, kCentredBelow, false},
    {"TagFilter", 200, 100, kNoCaption, false},
    {"PresetBrowser", 200, 100, kNoCaption, false},
    {"PresetInspector", 200, 100, kNoCaption, false},
    {"Layout-Spacer", 10, 10, kNoCaption, false},
    {"Layout-Stack", 100, 100, kNoCaption, true},
    {"Layout-LineFlow", 100, 100, kNoCaption, true},
    {"TextInput", 64, 12, kNoCaption, false},
    {"Header", 64, 12, kNoCaption, false},
    {"StateButton", 26, 12, kNoCaption, false},
    {"SegmentEnvelope", 256, 64, kCentredBelow, false},
    {"SegmentSelector", 256, 64, kCentredBelow, false},
};
constexpr size_t kTypeCount = sizeof kTypes / sizeof kTypes[0];
// Adding or removing a row stops the build until this count is changed as well.
static_assert(kTypeCount == 83, "the registry has 83 control types");

// A factory receives only the view manager and the rectangle, so the row cannot be passed at run
// time. Making it a template argument gives each row a function of its own. The caller receives a
// control allocated with new.
template <size_t Row>
AM_ViewControl* makePlaceholder(AM_ViewMan* viewMan, const AM_Rect& rect)
{
    return new AM_View_PlaceholderControl(viewMan, rect, Row);
}

// The pack expands in ascending order, so element i of the array is the factory that builds row i.
// registerTypes and the row constructor index the array on that understanding.
template <size_t... Rows>
constexpr std::array<AM_ControlFactory, sizeof...(Rows)> factories(std::index_sequence<Rows...>)
{
    return {&makePlaceholder<Rows>...};
}

// Built from kTypeCount at compile time, so the array has exactly one factory for each table row.
constexpr auto kFactories = factories(std::make_index_sequence<kTypeCount>());

using AM_ScriptText::append;

} // namespace

// Builds the placeholder for a table row. The row is checked at each use because the delegated
// constructor's arguments are evaluated before this body runs. With 83 rows, row 82 is the last
// one accepted, and 83 or above yields row 0, a "Knob".
AM_View_PlaceholderControl::AM_View_PlaceholderControl(AM_ViewMan* viewMan, const AM_Rect& rect,
                                                       size_t row)
    : AM_View_PlaceholderControl(viewMan, rect, kTypes[row < kTypeCount ? row : 0].name,
                                 kTypes[row < kTypeCount ? row : 0].container)
{
    // The named constructor sets no factory, so a control made through it directly does not get
    // one from this table.
    setFactory(kFactories[row < kTypeCount ? row : 0]);
}

AM_View_PlaceholderControl::AM_View_PlaceholderControl(AM_ViewMan* viewMan, const AM_Rect& rect,
                                                       const char* name, bool isContainer)
    : AM_ViewControl(viewMan, rect), typeName(name)
{
    // Taken from the table's last column: a "Rack" placeholder is a container, a "Slider" one is
    // not.
    setContainer(isContainer);
    setupColoursAndGraphics(0, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, false);
}

const std::vector<AM_ControlTypeRow>& AM_View_PlaceholderControl::typeTable()
{
    // Filled from kTypes on the first call and then kept, so the returned reference stays valid
    // between calls.
    static const std::vector<AM_ControlTypeRow> table(std::begin(kTypes), std::end(kTypes));
    return table;
}

// Registers each table row once, in table order. A row starts with its placeholder factory and the
// placeholder's size. If its name is in kBuilt, both are replaced together, while the default size
// and caption flags still come from the table.
void AM_View_PlaceholderControl::registerTypes(AM_View_ControlsRegistrar& registrar)
{
    // The types whose classes are built take their rows over.
    struct Built
    {
        const char* name;
        AM_ControlFactory factory;
        uint32_t instanceSize;
    };
    // Names must match kTypes exactly, including case. An entry that matches no row has no effect,
    // and that type stays a placeholder. The three pane types share one class and so one size, and
    // differ only in the factory.
    static const Built kBuilt[] = {
        {"Pane", &AM_View_Pane::create, sizeof(AM_View_Pane)},
        {"CollPane", &AM_View_Pane::createCollapsible, sizeof(AM_View_Pane)},
        {"RoundedPane", &AM_View_Pane::createRounded, sizeof(AM_View_Pane)},
        {"Surface", &AM_View_Surface::create, sizeof(AM_View_Surface)},
        {"Rack", &AM_View_Rack::create, sizeof(AM_View_Rack)},
    };
    for (size_t row = 0; row < kTypeCount; ++row)
    {
        AM_ControlTypeRecord record;
        AM_STD::sprintv(record.name, "%s", kTypes[row].name);
        record.defaultWidth = kTypes[row].defaultWidth;
        record.defaultHeight = kTypes[row].defaultHeight;
        // The caption code sits above the low eight bits: 0x17 becomes 0x1700 and 0x11 becomes
        // 0x1100.
        record.captionFlags = kTypes[row].captionCode << 8;
        record.factory = kFactories[row];
        uint32_t instanceSize = sizeof(AM_View_PlaceholderControl);
        for (const Built& built : kBuilt)
            if (std::strcmp(built.name, kTypes[row].name) == 0)
            {
                record.factory = built.factory;
                instanceSize = built.instanceSize;
            }
        // The size must belong to the class the factory creates, which is why the loop above
        // changes the two as a pair.
        registrar.registerType(record, instanceSize);
    }
}

// Keeps a property as text, to be written out again by the output methods. A null name or value is
// ignored. Lines are appended and not merged, so setting one property twice writes two lines, in
// the order of the calls.
void AM_View_PlaceholderControl::setProperty(const char* name, int32_t id, const char* value)
{
    if (!name || !value)
        return;
    // The base class handles this one. It is not added to the kept lines, so the output loops here
    // do not write it.
    if (std::strcmp(name, "prototype") == 0)
    {
        AM_ViewControl::setProperty(name, id, value);
        return;
    }
    // The kind decides which method writes the line: "colours" and "graphics" go out with
    // outputControl, other names with outputProperties. For example, name "colours" with id 2
    // becomes a kSlot line that ends up as id='2'.
    const bool slot = std::strcmp(name, "colours") == 0 || std::strcmp(name, "graphics") == 0;
    kept.push_back({slot ? KeptLine::kSlot : KeptLine::kProperty, {name, value, "", ""}, id});
}

void AM_View_PlaceholderControl::connectParameter(const char* portName, const char* moduleName,
                                                  const char* parameterName,
                                                  const char* valueStringName)
{
    // Null names are stored as empty strings, so the output code can format the words without
    // checks.
    KeptLine line{KeptLine::kParameter,
                  {portName ? portName : "", moduleName ? moduleName : "",
                   parameterName ? parameterName : "", valueStringName ? valueStringName : ""}};
    // An absent value string and an empty one both leave words[3] empty. This flag tells them
    // apart: null writes no valuestring attribute, while "" writes valuestring=''.
    line.hasValueString = valueStringName != nullptr;
    kept.push_back(line);
}

// Records the connection and returns true once the line is kept; only a null provider is refused.
// The provider is held by name, not by pointer, so writing the line later does not touch that
// control.
bool AM_View_PlaceholderControl::connectListener(const char* portName, AM_ViewControl* provider,
                                                 const char* providerPort)
{
    if (!provider)
        return false;
    kept.push_back(
        {KeptLine::kListener,
         {portName ? portName : "", provider->getName(), providerPort ? providerPort : "", ""}});
    return true;
}

// Writes the base class's text first, then the kept slot and parameter lines in the order they
// arrived. Property and listener lines are left to outputProperties, so each kept line is written
// by just one of the two methods.
void AM_View_PlaceholderControl::outputControl(std::string* out)
{
    AM_ViewControl::outputControl(out);
    // The base call comes before this test, so it also runs when out is null.
    if (!out)
        return;
    // The name goes between single quotes in each line, so it is converted once here and not for
    // each kept line.
    const std::string name = AM_STD::quotableText(getName());
    for (const KeptLine& line : kept)
    {
        if (line.kind == KeptLine::kSlot)
            append(*out, "\nPROPERTY control='%s' name='%s' id='%d' value='%s'", name.c_str(),
                   line.words[0].c_str(), line.id, line.words[1].c_str());
        if (line.kind != KeptLine::kParameter)
            continue;
        append(*out, "\nPARAMETER control='%s' port='%s' module='%s' parameter='%s'", name.c_str(),
               line.words[0].c_str(), line.words[1].c_str(), line.words[2].c_str());
        // Has no leading line break, because it continues the PARAMETER line just written.
        if (line.hasValueString)
            append(*out, " valuestring='%s'", line.words[3].c_str());
    }
}

// Counterpart of outputControl for the kept listener and property lines. Their order among
// themselves is preserved, but not their order relative to the slot and parameter lines.
void AM_View_PlaceholderControl::outputProperties(std::string* out)
{
    AM_ViewControl::outputProperties(out);
    if (!out)
        return;
    const std::string name = AM_STD::quotableText(getName());
    for (const KeptLine& line : kept)
    {
        // For a listener, words[1] holds the provider's name, which is converted for quoting just
        // like this control's own name.
        if (line.kind == KeptLine::kListener)
            append(*out, "\nLISTENER control='%s' port='%s' listento='%s' extport='%s'",
                   name.c_str(), line.words[0].c_str(),
                   AM_STD::quotableText(line.words[1].c_str()).c_str(), line.words[2].c_str());
        else if (line.kind == KeptLine::kProperty)
            append(*out, "\nPROPERTY control='%s' name='%s' id='%d' value='%s'", name.c_str(),
                   line.words[0].c_str(), line.id, line.words[1].c_str());
    }
}
