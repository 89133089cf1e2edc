// The info display: construction and its actions, the ports and the mode
// names, the messages that feed its views, the tick, and its script lines.
#include "AM_View/Controls/AM_View_InfoDisplay.h"

#include "AM_View/AM_ScriptText.h"
#include "AM_View/AM_UndoObject.h"
#include "AM_View/AM_View_Interface.h"
#include "AM_View/AM_View_ModalMessageBoxes.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_STD_Text.h"
#include "AudioModulesFrame/framework/AM_InterComSubjects.h"
#include "AudioModulesFrame/framework/AM_View_Property.h"
#include "AudioModulesFrame/framework/ParamInfo.h"
#include "presets/AM_MetadataReader.h"
#include "soundsets/AM_SharedProgress.h"

#include <utf8cpp/utf8.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace
{

const uint32_t kIntegerType[] = {AM_ParamType::kInteger};
// The first number of each entry is the port index and has to match the Port enumeration, which
// the lookups and name lists use.
const AM_ViewPortDefinition kInfoPorts[] = {{0, "integer", 1, kIntegerType},
                                            {1, "MIDILearnMode", 1, kIntegerType},
                                            {2, "MIDILearnType", 1, kIntegerType},
                                            {3, "Display PAGES", 1, kIntegerType}};
const AM_SlotName kInfoColours[] = {"Background", "Border", "Text"};
const AM_SlotName kInfoGraphics[] = {"Background"};

// Counts in 100-nanosecond steps, the unit of kCancelledShownUnits; 1234 ns become 12 units. The
// steady clock does not jump when the system time is set, so the waiting time stays right.
uint64_t steadyUnits()
{
    using Units = std::chrono::duration<uint64_t, std::ratio<1, 10000000>>;
    return std::chrono::duration_cast<Units>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Shared by all displays of the process, not kept per instance.
AM_View_InfoDisplay::Clock g_clock = &steadyUnits;

} // namespace

// "init plugin state": resets the engine at once.
class AM_View_InfoDisplay_InitPluginStateAction : public View_ButtonAction
{
public:
    explicit AM_View_InfoDisplay_InitPluginStateAction(AM_View_InfoDisplay* display)
        : View_ButtonAction(display, "init plugin state", false), owner(display)
    {
    }
    void perform(View_ButtonActionClient* client) override
    {
        (void)client;
        owner->initPluginState();
    }

private:
    AM_View_InfoDisplay* owner;
};

// "init plugin state confirm": asks with a modal box first; its confirm
// button runs the plain action for the pressed button.
class AM_View_InfoDisplay_InitPluginStateActionWithConfirm : public View_ButtonAction
{
public:
    // Keeps a plain pointer to the init action, which has to live as long as this action can be
    // performed. registerActions gives both to the same provider.
    AM_View_InfoDisplay_InitPluginStateActionWithConfirm(AM_View_InfoDisplay* display,
                                                         View_ButtonAction* initAction)
        : View_ButtonAction(display, "init plugin state confirm", false), owner(display),
          init(initAction)
    {
    }
    void perform(View_ButtonActionClient* client) override
    {
        // Performing only queues the box and resets nothing here. The pressed button's client is
        // handed along so that the box can run the init action for it. Without a view manager
        // nothing happens.
        if (AM_ViewMan* viewMan = owner->getViewMan())
            viewMan->queueModalBox(new AM_View_InitPlugiStateMessageBox(viewMan, init, client));
    }

private:
    AM_View_InfoDisplay* owner;
    View_ButtonAction* init;
};

// Does not register the button actions; create does that once the object is complete. A display
// constructed directly has none until registerActions is called. Without a view manager the
// instance name stays empty.
AM_View_InfoDisplay::AM_View_InfoDisplay(AM_ViewMan* viewMan, const AM_Rect& rect)
    : AM_FontControl(viewMan, rect)
{
    char name[AM_GuiObject::kNameBytes];
    AM_STD::sprintv(name, "%s %d", "InfoDisplay", static_cast<int32_t>(getId()));
    setName(name);
    setFactory(&create);
    setupColoursAndGraphics(AM_ViewKind::kDisplay, 4, kInfoPorts, 0, nullptr, 3, kInfoColours, 1,
                            kInfoGraphics, true);
    if (viewMan)
        AM_STD::sprintv(instanceName, "%s", viewMan->getProductDescriptor().name);
}

AM_View_InfoDisplay::~AM_View_InfoDisplay() = default;

AM_ViewControl* AM_View_InfoDisplay::create(AM_ViewMan* viewMan, const AM_Rect& rect)
{
    auto* display = new AM_View_InfoDisplay(viewMan, rect);
    display->registerActions();
    return display;
}

// The init action is created first because the confirming action needs its pointer. Each call adds
// another pair, so call it once per display.
void AM_View_InfoDisplay::registerActions()
{
    auto* init = new AM_View_InfoDisplay_InitPluginStateAction(this);
    addOwnedAction(init);
    addOwnedAction(new AM_View_InfoDisplay_InitPluginStateActionWithConfirm(this, init));
}

void AM_View_InfoDisplay::setClock(Clock clock)
{
    // Null brings the steady clock back. A replacement must count in the same 100-nanosecond units
    // and must not run backwards, since followProgress subtracts two readings as unsigned numbers.
    g_clock = clock ? clock : &steadyUnits;
}

// Looked up anew on each call instead of being kept. The result is null without a view manager or
// a provider, so callers must check it.
AM_PresetListTarget* AM_View_InfoDisplay::presets()
{
    AM_ViewMan* viewMan = getViewMan();
    AM_View_Interface* provider = viewMan ? viewMan->getViewInterface() : nullptr;
    return provider ? provider->findPresetList("Presets") : nullptr;
}

std::string AM_View_InfoDisplay::shownInstanceName() const
{
    // The length is bounded by the buffer, so a name that fills all 32 bytes without a terminator
    // is not read past its end. A lone byte E9, for example, is not valid UTF-8 and is converted
    // to the two bytes of "é".
    const std::string name(instanceName, strnlen(instanceName, sizeof instanceName));
    return utf8::is_valid(name.begin(), name.end()) ? name : AM_STD::codePageToUTF8(name, 2);
}

std::string AM_View_InfoDisplay::initialPresetText(const char* author)
{
    // A null author is treated like an empty one. With the author Ann the text starts with a
    // metadata block holding 'Ann', followed by the same "#cm" and "CcOp" lines.
    if (!author || !*author)
        return "\n#cm=main\nCcOp=100.00\n \n";
    return "\n/*@meta\nAuthor:\n'" + AM_Parser::escapeMetaText(author) +
           "'\n*/\n#cm=main\nCcOp=100.00\n \n";
}

// --------------------------------------------------------------- ports

namespace
{

// One name per value of the descriptor, from the provider's value texts.
std::vector<std::string> valueNames(AM_ViewMan* viewMan, const ParamInfo& parameter,
                                    const char* format, const char* lastFormat)
{
    // Index 0 belongs to the parameter's minimum, not to the value 0. With a range of 0 to 2 and
    // the formats of the mode port, value texts A, B and C give "A mode", "B mode" and "C mode
    // (native)". Without a provider the list is empty.
    std::vector<std::string> names;
    AM_View_Interface* provider = viewMan ? viewMan->getViewInterface() : nullptr;
    if (!provider)
        return names;
    const auto minimum = static_cast<int32_t>(parameter.minValue);
    const auto maximum = static_cast<int32_t>(parameter.maxValue);
    // The cap of 4096 names keeps a parameter with a huge range from filling memory and stalling
    // the interface. When it takes effect, the maximum is not reached and lastFormat is not used.
    for (int32_t v = minimum; v <= maximum && v - minimum < 4096; ++v)
    {
        char text[AM_View_InfoDisplay::kNameChars] = {};
        const auto value = static_cast<float>(v);
        provider->getValueString(static_cast<int32_t>(parameter.ParamID), &value, text,
                                 sizeof text);
        char entry[AM_View_InfoDisplay::kNameChars] = {};
        AM_STD::sprintvN(entry, sizeof entry, v == maximum ? lastFormat : format, text);
        names.emplace_back(entry);
    }
    return names;
}

} // namespace

// Takes the value names from the parameter while binding it, so the lists are not refreshed if the
// provider's texts change later. A null or non-integer parameter leaves the earlier names in
// place; the base is called in either case.
void AM_View_InfoDisplay::connectParameterPort(int32_t i, ParamInfo* parameter)
{
    if (parameter && parameter->type == AM_ParamType::kInteger)
    {
        if (i == kModePort)
        {
            modeNames = valueNames(getViewMan(), *parameter, "%s mode", "%s mode (native)");
            modeMax = static_cast<int32_t>(parameter->maxValue);
        }
        else if (i == kMidiModePort)
            midiModeNames = valueNames(getViewMan(), *parameter, "%s", "%s");
        else if (i == kMidiTypePort)
            midiTypeNames = valueNames(getViewMan(), *parameter, "%s", "%s");
    }
    AM_FontControl::connectParameterPort(i, parameter);
}

// Binds by name the ports that have no parameter yet. It can run repeatedly: bound ports are
// skipped, and a parameter that was not found is looked up again the next time the display is
// shown.
void AM_View_InfoDisplay::connectFreePorts()
{
    AM_ViewMan* viewMan = getViewMan();
    AM_View_Interface* provider = viewMan ? viewMan->getViewInterface() : nullptr;
    if (!provider)
        return;
    struct Lookup
    {
        int32_t port;
        const char* module;
        const char* parameter;
    };
    // The module with the version parameter depends on the product; a null or empty name leaves
    // the mode port unbound.
    const char* versionModule = viewMan->getVersionInfoModule();
    const Lookup lookups[] = {{kModePort, versionModule, "Vers"},
                              {kMidiModePort, "PCore", "MidiL"},
                              {kMidiTypePort, "PCore", "MidiT"},
                              {kPagesPort, "PCore", "PagesOn"}};
    for (const Lookup& lookup : lookups)
    {
        if (getParamInfo(lookup.port) || !lookup.module || !*lookup.module)
            continue;
        if (ParamInfo* found = provider->findParameter(lookup.module, lookup.parameter))
        {
            if (lookup.port == kModePort)
                AM_STD::log("Version Info is up!");
            // Goes through the virtual method, not straight to the base, so that the name lists
            // are filled as for a binding made from outside.
            connectParameterPort(lookup.port, found);
        }
    }
}

void AM_View_InfoDisplay::showForLayer(bool show, uint32_t layerBits, bool siblings)
{
    AM_FontControl::showForLayer(show, layerBits, siblings);
    // Tested after the base call, which applies the new visibility.
    if (isVisible(false))
        connectFreePorts();
}

// While the display is hidden or the port unbound, currentMode keeps its last value. It does not
// ask for a redraw; timer compares the values and does that.
void AM_View_InfoDisplay::refreshMode()
{
    if (isVisible(true) && getParamInfo(kModePort))
        currentMode = static_cast<int32_t>(getValue(kModePort));
}

// ------------------------------------------------------ messages, tick

void AM_View_InfoDisplay::passOnDisplayChain(AM_Object* sender, uint32_t message, uint32_t argument,
                                             void* pointer)
{
    if (AM_ViewControl* next = getNextInDisplayChain())
        next->receiveMessage(sender, message, argument, pointer);
}

void AM_View_InfoDisplay::receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                                         void* pointer)
{
    switch (message)
    {
        case AM_ViewMsg::kValueHint:
            // During the hold-off only record 1 gets through, so values reported while a preset
            // loads do not cover its name. The limit of 32 must be tested before the shift, which
            // is undefined for larger counts. Record 3 tests bit 8 of infoTypes; with the starting
            // mask FFFF, records 0 to 15 are shown.
            if ((infoHoldOff == 0 || argument == 1) && argument < 32 &&
                (infoTypes & (1u << argument)) != 0)
            {
                infoRecord = argument;
                infoCountdown = kInfoTicks;
                invalidate();
            }
            // Passed on even when this display ignores the record, since another display may have
            // a different mask.
            passOnDisplayChain(sender, message, argument, pointer);
            return;
        case AM_ViewMsg::kDropHint:
        {
            const auto* response = static_cast<const AM_DragDrop::ReceiverResponse*>(pointer);
            // A null response clears the hint, which ends the drop view.
            dropHint = response ? response->message : std::string();
            const size_t at = dropHint.find("%1");
            // Only the first "%1" is replaced: "Load %1" with the insert "Bass" becomes "Load
            // Bass". A "%1" inside the inserted text stays as it is.
            if (response && at != std::string::npos)
                dropHint.replace(at, 2, response->insert);
            invalidate();
            return;
        }
        case AM_ViewMsg::kFollowProgress:
            // The pointer leads to a shared_ptr, which is copied, so the display shares ownership
            // of the progress object. An empty shared_ptr ends the progress view, while a null
            // pointer changes nothing.
            if (const auto* shared = static_cast<const std::shared_ptr<SharedProgress>*>(pointer))
            {
                progress = *shared;
                // Clears the end mark of an earlier cancelled operation, or its old time stamp
                // would be applied to the new one.
                progressEnded = 0;
                progressText.clear();
                invalidate();
            }
            return;
        case AM_ViewMsg::kStatusText:
        {
            const char* text = pointer ? static_cast<const char*>(pointer) : "";
            // Compared before the assignment; afterwards the texts would be equal and the font
            // size would not be fitted again. Repeating the same text requests no new fit.
            if (statusText != text)
                statusFitPending = 1;
            statusText = text;
            // Ends a value info on display so that the new status shows at once.
            infoCountdown = 0;
            invalidate();
            passOnDisplayChain(sender, message, argument, pointer);
            refreshMode();
            // Starts the hold-off anew with each status text; timer counts it down.
            infoHoldOff = kHoldOffTicks;
            return;
        }
        case AM_ViewMsg::kRefresh:
            infoHoldOff = kHoldOffTicks;
            // Unlike the cases above, this one still goes on to the base.
            break;
        default:
            break;
    }
    AM_FontControl::receiveMessage(sender, message, argument, pointer);
}

bool AM_View_InfoDisplay::mouseEnter(const AM_Point& previous, const AM_Point& point)
{
    (void)previous;
    (void)point;
    // Moving the mouse onto the display dismisses the value info early; a redraw is needed only if
    // one was showing.
    if (infoCountdown != 0)
    {
        infoCountdown = 0;
        invalidate();
    }
    return true;
}

void AM_View_InfoDisplay::setEditMode(bool on)
{
    // Worked out before the base call, which may change the edit bit in state.
    const bool leaving = !on && (state & AM_ControlState::kEditMode) != 0;
    AM_FontControl::setEditMode(on);
    if (leaving && infoRecord == kEditInfoRecord && infoCountdown > 0)
    {
        infoCountdown = 0;
        invalidate();
    }
}

// Requires a progress object; timer checks for it. The values are copied on each tick, but a
// redraw is asked for only when the message or the rounded percentage changes, or when the view
// ends.
void AM_View_InfoDisplay::followProgress()
{
    bool changed = false;
    const std::string text = progress->message();
    if (text != progressText)
    {
        progressText = text;
        changed = true;
    }
    progressTotal = static_cast<int32_t>(progress->total());
    progressDone = static_cast<int32_t>(progress->done());
    const float percent = std::round(progress->progress());
    // Both sides are normally whole numbers, so the tolerance lets each full step through: 41.4 to
    // 41.6 rounds to 41 and 42 and redraws, 41.6 to 42.3 stays at 42 and does not.
    if (std::fabs(percent - progressPercent) > 0.1f)
    {
        progressPercent = percent;
        changed = true;
    }
    if (progress->isCancelled())
    {
        const uint64_t now = g_clock();
        // The first tick that sees the cancellation only stamps the time; later ticks compare with
        // it. The 60000000 units are six seconds, after which the reference is released and the
        // other views return. An operation that is not cancelled stays until another
        // kFollowProgress message replaces it.
        if (!progressEnded)
        {
            progressEnded = 1;
            progressEndTime = now;
        }
        else if (now - progressEndTime >= kCancelledShownUnits)
        {
            progress.reset();
            progressEnded = 0;
            changed = true;
        }
    }
    if (changed)
        invalidate();
}

void AM_View_InfoDisplay::timer()
{
    if (infoHoldOff > 0)
        --infoHoldOff;
    // Redraws once, on the tick that reaches zero. The test for a positive value keeps the counter
    // from running below zero.
    if (infoCountdown > 0 && --infoCountdown == 0)
        invalidate();
    // Counting from 50, the value falls below zero on the 51st tick, and the mode is read then.
    // This catches mode changes that come without a status text.
    if (--modeRefresh < 0)
    {
        const int32_t before = currentMode;
        if (getParamInfo(kModePort))
            refreshMode();
        if (currentMode != before)
            invalidate();
        modeRefresh = kModeRefreshTicks;
    }
    // Must stay behind a null check, because followProgress may release the object.
    if (progress)
        followProgress();
}

// --------------------------------------------------------- script lines

void AM_View_InfoDisplay::outputProperties(std::string* out)
{
    AM_FontControl::outputProperties(out);
    if (!out)
        return;
    const std::string name = AM_STD::quotableText(getName());
    // Written as hexadecimal without a prefix, as setProperty reads it back: the starting mask
    // gives 'FFFF'.
    AM_ScriptText::append(*out, "\nPROPERTY control='%s' name='infodisplaytype' id='0' value='%X'",
                          name.c_str(), infoTypes);
    // Written only when the entries are on; a missing line means off, which is also the starting
    // state.
    if (channelMenu)
        AM_ScriptText::append(*out, "\nPROPERTY control='%s' name='channel' id='0' value='YES'",
                              name.c_str());
    // The display starts at values other than these properties' defaults:
    // a default set in the inspector is written too, or the skin read again
    // gives the starting value.
    static constexpr AM_InitialValue kInitialValues[] = {{"bigFontScale", 2.4f},
                                                         {"bottomOffset", 0.5f}};
    AM_View_Property::writeInitialValueLines(*out, *this, kInitialValues,
                                             static_cast<int32_t>(std::size(kInitialValues)),
                                             "PROPERTY", "control", getName(), 0);
}

void AM_View_InfoDisplay::setProperty(const char* name, int32_t id, const char* value)
{
    // The base sees each property first, including the two handled here.
    AM_FontControl::setProperty(name, id, value);
    if (!name || !value)
        return;
    if (std::strcmp(name, "infodisplaytype") == 0)
    {
        unsigned int types = 0;
        // Text that does not parse leaves the previous mask untouched and is logged.
        if (std::sscanf(value, "%X", &types) == 1)
            infoTypes = types;
        else
            AM_STD::log("InfoDisplay %s: infodisplaytype '%s' is not a hexadecimal number",
                        getName(), value);
    }
    else if (std::strcmp(name, "channel") == 0)
    {
        // The presence of the line switches the entries on; the value is not looked at.
        channelMenu = 1;
    }
}

void AM_View_InfoDisplay::cloned(AM_ViewControl* copy)
{
    AM_FontControl::cloned(copy);
    // A copy of another type gets only what the base copies.
    if (auto* other = dynamic_cast<AM_View_InfoDisplay*>(copy))
    {
        other->infoTypes = infoTypes;
        other->channelMenu = channelMenu;
    }
}

int32_t AM_View_InfoDisplay::getPropertyDescriptors(AM_View_Property* d)
{
    using namespace AM_PropertyType;
    // Appends behind the base's descriptors, so the array needs room for four more than the base
    // writes. The entries point at the members of this object and must not be used after it is
    // gone. The third number is the default that outputProperties has to allow for.
    int32_t n = AM_FontControl::getPropertyDescriptors(d);
    d[n++] = {kFloat, "bigFontScale", nullptr, &bigFontScale, 1.0f, 5.0f, 3.0f, 0.1f};
    d[n++] = {kFloat, "topOffset", nullptr, &topOffset, -1.0f, 1.0f, 0.05f, 0.01f};
    d[n++] = {kFloat, "bottomOffset", nullptr, &bottomOffset, -1.0f, 1.0f, 0.52f, 0.01f};
    d[n++] = {kFloat, "bigOffset", nullptr, &bigOffset, -1.0f, 1.0f, -0.1f, 0.01f};
    return n;
}

AM_ViewControl* AM_View_InfoDisplay::getControlInPoint(const AM_Point& point, bool relative,
                                                       AM_ViewControl* best)
{
    // In edit mode the true bounds count, so the skin editor does not pick the display by the
    // strip below it.
    if ((state & AM_ControlState::kEditMode) != 0 || !channelMenu || !isVisible(true))
        return AM_FontControl::getControlInPoint(point, relative, best);
    // The base's walk with the hit area reaching below the display, so that
    // later and raised controls keep their precedence.
    const AM_Rect shown = bounds;
    // Changes the real bounds for the length of one call, since the base tests against them. A
    // display at y 10 with a height of 30 is hit down to 52 instead of 40. The bounds must be put
    // back before returning, or the display would grow by 12 pixels with each search.
    bounds.h += kChannelHitExtension;
    AM_ViewControl* found = AM_FontControl::getControlInPoint(point, relative, best);
    bounds = shown;
    return found;
}
