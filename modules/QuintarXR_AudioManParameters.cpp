// The product's edits of the gathered parameter table: which parameters the
// host and MIDI learn see, which multiples are automatable, and the
// descriptor edits that pin the oscillator voice's fixed selectors and keep
// the other edited selectors within the first sources of the list.
#include "modules/QuintarXR_AudioMan.h"

#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/ParamInfo.h"

#include <cstring>

namespace
{

// Both strings are the short names that the lookups take, such as "VCA1" and "PanDpt", not the
// display names. The tables hold pointers to literals only, so they are constant data that needs
// no set-up or clean-up.
struct ParameterName
{
    const char* module;
    const char* parameter;
};

// Hidden from the host and the editor's lists, in the order they are edited
// (the MIDI-learn hides below interleave with them in setupParameters).
constexpr ParameterName kHiddenFirst[] = {
    {"VCC", "Voicing"}, {"VCC", "Vc1"}, {"VCC", "Vc2"}, {"VCC", "Vc3"}, {"VCC", "Vc4"},
    {"VCC", "Vc5"},     {"VCC", "Vc6"}, {"VCC", "Vc7"}, {"VCC", "Vc8"},
};
constexpr ParameterName kLearnHiddenFirst[] = {{"VCC", "ContEn"}, {"VCC", "MTunS"}};
constexpr ParameterName kHiddenSecond[] = {
    {"VCC", "QtzKeys"}, {"VCA1", "Pan"}, {"VCA2", "Pan"}, {"VCA1", "ModDpt"}, {"VCA2", "ModDpt"},
};
constexpr ParameterName kLearnHiddenSecond[] = {{"VCA1", "ModSrc"}, {"VCA2", "ModSrc"}};
// AttS is listed for VCA2 alone; no list here touches the AttS of VCA1.
constexpr ParameterName kHiddenThird[] = {{"VCA2", "AttS"}, {"ENV1", "CRate"}, {"ENV1", "FRRng"}};
constexpr ParameterName kLearnHiddenThird[] = {{"ENV1", "Attr"}, {"ENV1", "Lag"}};
constexpr ParameterName kHiddenFourth[] = {{"ENV2", "CRate"}, {"ENV2", "FRRng"}};
constexpr ParameterName kLearnHiddenFourth[] = {{"ENV2", "Attr"}, {"ENV2", "Lag"}};
// Difus is stored with presets but does nothing to the sound, so a host control for it would have
// no audible result.
constexpr ParameterName kHiddenFifth[] = {
    {"Filt1", "DCBlk"}, {"Delay1", "Difus"}, {"PhsIV", "FiltLk"}};
constexpr ParameterName kLearnHiddenFifth[] = {
    {"PhsIV", "FiltHP"},  {"PhsIV", "FiltPr"},  {"PhsIV", "FiltSat"},
    {"PhsIV", "InvSrc2"}, {"PhsIV", "RecSrc2"}, {"PhsIV", "FTTmp"},
};
// Each module is paired with each input, which makes 2 x 5 = 10 parameters automatable.
constexpr const char* kAutomatableMultiples[] = {"Multi1", "Multi2"};
constexpr const char* kAutomatableInputs[] = {"In1A", "In1B", "InRM", "In2A", "In2B"};
constexpr ParameterName kLearnHiddenSixth[] = {
    {"PCore", "SBase"}, {"PCore", "Swing"}, {"Scope1", "cs1"}, {"Scope1", "cs2"},
    {"Scope1", "frq"},  {"Scope1", "Inp"},  {"Scope1", "Mod"}, {"Scope1", "Mode"},
    {"Scope1", "pc"},   {"Scope1", "scl"},
};

// The selectors whose maximum becomes the index of "CV2", with the failure
// line that ends the edits when one is missing.
struct LimitedSelector
{
    const char* module;
    const char* parameter;
    const char* failure;
};
// The order matters when a name is missing: the rows before it are already limited, and the rows
// after it keep the maximum they were gathered with.
constexpr LimitedSelector kLimitedAfterLfo[] = {
    {"MMap1", "MSrc", "ALERT! Couldn't find MapSrc object9"},
    {"ENV1", "RMSrc", "ALERT! Couldn't find MapSrc objectb"},
    {"ENV2", "RMSrc", "ALERT! Couldn't find MapSrc objectc"},
    {"ENV1", "LMSrc", "ALERT! Couldn't find MapSrc objectf"},
    {"ENV2", "LMSrc", "ALERT! Couldn't find MapSrc objectg"},
};

// N is deduced from the array, so a list can grow or shrink without a count to keep in step.
template <size_t N>
void hideAll(AM_AudioMan& manager, const ParameterName (&names)[N])
{
    for (const ParameterName& name : names)
        manager.hideParameter(name.module, name.parameter);
}

template <size_t N>
void hideAllFromLearn(AM_AudioMan& manager, const ParameterName (&names)[N])
{
    for (const ParameterName& name : names)
        manager.hideParameterFromMIDILearn(name.module, name.parameter);
}

// Writes text into the long-name field, leaving the paired name at its end.
void setLongName(ParamInfo* info, const char* text)
{
    // Clearing the field first removes the tail of a longer old name. The clear stops at
    // kPairedNameOffset, where the paired name begins. strncpy pads with NULs up to kLongNameMax,
    // so that limit must not reach past the offset, or the padding would wipe the paired name.
    std::memset(info->longName, 0, ParamInfo::kPairedNameOffset);
    std::strncpy(info->longName, text, ParamInfo::kLongNameMax);
}

} // namespace

void QuintarXR_AudioMan::setupParameters()
{
    // With another identifier createModules adds no modules, so the names below would have nothing
    // to match.
    if (!isProduct())
        return;
    hideAll(*this, kHiddenFirst);
    hideAllFromLearn(*this, kLearnHiddenFirst);
    hideAll(*this, kHiddenSecond);
    hideAllFromLearn(*this, kLearnHiddenSecond);
    hideAll(*this, kHiddenThird);
    hideAllFromLearn(*this, kLearnHiddenThird);
    hideAll(*this, kHiddenFourth);
    hideAllFromLearn(*this, kLearnHiddenFourth);
    hideAll(*this, kHiddenFifth);
    hideAllFromLearn(*this, kLearnHiddenFifth);
    for (const char* module : kAutomatableMultiples)
        for (const char* input : kAutomatableInputs)
            makeAutomatable(module, input, 0);
    hideAllFromLearn(*this, kLearnHiddenSixth);
    // The Swing of LFO1 is hidden altogether, while the Swing of PCore above is only kept from
    // MIDI learn.
    hideParameter("LFO1", "Swing");
    // This runs last because it can stop early; the flag edits above are complete by then. Its
    // result is not needed, as nothing follows that depends on it.
    editDescriptors();
}

// Fixes a selector of PhsIV to one source by making its range a single value: if sourceName has
// index 7, then minimum, maximum and default all become 7. The index is looked up by name at run
// time, so it follows the source list instead of a number written here.
bool QuintarXR_AudioMan::pinSelector(const char* parameterName, const char* sourceName,
                                     const char* failure)
{
    ParamInfo* info = findParameter("PhsIV", parameterName);
    if (!info)
    {
        AM_STD::log("%s", failure);
        return false;
    }
    const auto source = static_cast<float>(findModSource(sourceName));
    info->minValue = source;
    info->maxValue = source;
    info->defaultValue = source;
    return true;
}

// Lowers or raises only the upper end of the range. Minimum and default stay as gathered and are
// not clamped, so the default must already lie within the new maximum.
bool QuintarXR_AudioMan::limitToSource(const char* moduleName, const char* parameterName,
                                       float maximum, const char* failure)
{
    ParamInfo* info = findParameter(moduleName, parameterName);
    if (!info)
    {
        AM_STD::log("%s", failure);
        return false;
    }
    info->maxValue = maximum;
    return true;
}

// Stops at the first parameter that is not found. Nothing is rolled back: edits made before that
// point stay in the table.
bool QuintarXR_AudioMan::editDescriptors()
{
    ParamInfo* voices = findParameter("VCC", "Voices");
    if (!voices)
    {
        AM_STD::log("Couldn't find param object");
        return false;
    }
    // Only the default changes; the range of selectable values stays as gathered.
    voices->defaultValue = 2.0f;
    ParamInfo* multiCore = findParameter("VCC", "MuCore");
    if (!multiCore)
    {
        AM_STD::log("Couldn't find param object");
        return false;
    }
    multiCore->maxValue = 0.0f;

    // The || chain stops at the first failure, so a missing AltSrc leaves StkSrc pinned and
    // RandSrc and MM1Src untouched.
    if (!pinSelector("StkSrc", "StackVoice", "Couldn't find RandSrc object") ||
        !pinSelector("AltSrc", "Alternate", "Couldn't find RandSrc object") ||
        !pinSelector("RandSrc", "Random", "Couldn't find RandSrc object") ||
        !pinSelector("MM1Src", "MMap1", "Couldn't find MapSrc object1"))
        return false;

    ParamInfo* pan1 = findParameter("VCA1", "PanDpt");
    if (!pan1)
    {
        AM_STD::log("Couldn't find MapSrc objectj");
        return false;
    }
    // Only the displayed long name changes; the parameter is still found as "PanDpt".
    setLongName(pan1, "Pan/Mod");
    ParamInfo* pan2 = findParameter("VCA2", "PanDpt");
    if (!pan2)
    {
        AM_STD::log("Couldn't find MapSrc objectk");
        return false;
    }
    setLongName(pan2, "Pan/Mod");

    // One lookup serves all seven limited selectors, two here and five in kLimitedAfterLfo. The
    // maximum is inclusive: if "CV2" has index 6, then 6 can still be chosen and 7 cannot.
    const auto cv2 = static_cast<float>(findModSource("CV2"));
    if (!limitToSource("LFO1", "DMS1", cv2, "ALERT! Couldn't find MapSrc object5") ||
        !limitToSource("LFO1", "FMS1", cv2, "ALERT! Couldn't find MapSrc object7"))
        return false;
    // When this lookup fails, DMS1 and FMS1 are already limited, but the MMap1 and envelope
    // selectors are not.
    ParamInfo* depth = findParameter("LFO1", "DMD1");
    if (!depth)
    {
        AM_STD::log("ALERT! Couldn't find MapSrc object7");
        return false;
    }
    depth->defaultValue = 0.0f;
    for (const LimitedSelector& selector : kLimitedAfterLfo)
        if (!limitToSource(selector.module, selector.parameter, cv2, selector.failure))
            return false;
    return true;
}
