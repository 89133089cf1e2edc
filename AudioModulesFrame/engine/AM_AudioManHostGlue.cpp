// The audio manager's face toward the host: the host callback, the host and
// plug-in interface names with their rules, the plug-in identifier and its
// instance record, latency reports, the render mode, the option values and
// the audio preferences.
#include "AudioModulesFrame/engine/AM_AudioManager.h"

#include "AudioModulesFrame/engine/AM_InstanceRecs.h"
#include "AudioModulesFrame/engine/AM_PluginDefinition.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/AM_HostRules.h"
#include "AudioModulesFrame/framework/AM_MainLoopCircuit.h"
#include "AudioModulesFrame/framework/AM_ParaMan.h"
#include "AudioModulesFrame/framework/AM_ProcessContext.h"
#include "ObjectLibrary/AM_PreferencesAudio.h"
#include "ObjectLibrary/AudioPrefEnum.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <vector>

namespace
{

// Copies at most `limit` characters of text (null: nothing) into out.
void copyCut(char* out, size_t limit, const char* text)
{
    size_t n = 0;
    if (text)
        while (n < limit && text[n] != 0)
        {
            out[n] = text[n];
            ++n;
        }
    // Written on every path, so out needs room for limit + 1 characters. With limit 3, "Cubase"
    // becomes "Cub" and the zero lands in out[3]; a null text gives an empty string.
    out[n] = 0;
}

} // namespace

// ------------------------------------------------------- callback

void AM_AudioMan::setHostCallback(HostCallback callback, void* callbackContext)
{
    hostCallback = callback;
    hostContext = callbackContext;
}

// Calls made in any state but kEngaged, or before a callback is set, are dropped without being
// queued. The value goes to the host twice, as the second and as the last argument.
void AM_AudioMan::callHost(int32_t code, intptr_t value)
{
    if (state.load(std::memory_order_acquire) != kEngaged || !hostCallback)
        return;
    hostCallback(code, value, hostContext, value);
}

// ---------------------------------------------------------- names

void AM_AudioMan::setHostName(const char* name)
{
    using AM_HostRules::Rule;
    AM_STD::log("Hostname: '%s'", name ? name : "");
    // The copy comes before the rules because they are tested against hostName: a longer name is
    // matched by its first kHostTextChars characters.
    copyCut(hostName, kHostTextChars, name);
    if (AM_HostRules::applies(Rule::LatencyOnRequestOnly, hostName))
    {
        AM_STD::log("Cubase/Nuendo safe reporting activated");
        // An assignment, not an added bit: whatever the mask held before is replaced by these two
        // occasions.
        latencyReportMask = kReportOnReset | kReportOnProcess;
    }
    if (AM_HostRules::applies(Rule::NoMultichannelLayout, hostName))
        multichannelLayout = 0;
    // Worked out anew for each name, so a later name can clear it; the two settings above change
    // only when their rule applies.
    eventsAtBlockStart = AM_HostRules::applies(Rule::EventsAtBlockStart, hostName);
}

void AM_AudioMan::setPluginAPI(const char* name)
{
    AM_STD::log("Plugin API: '%s'", name ? name : "");
    copyCut(pluginAPI, kHostTextChars, name);
}

// ---------------------------------------------- plug-in identifier

void AM_AudioMan::setPluginID(uint32_t pluginID)
{
    registerPluginID(pluginID);
}

// A manager counts once in the records: registering the identifier it
// already holds changes nothing, and a new identifier gives up the old one.
void AM_AudioMan::registerPluginID(uint32_t pluginID)
{
    // Set before the records are touched, since getInstanceRecord() looks up this field.
    descriptor.pluginID = pluginID;
    if (pluginID != registeredID)
    {
        // Zero stands for "holds no registration", so there is nothing to give up on the first
        // call.
        if (registeredID != 0)
            AM_InstanceRecs::unregisterInstance(registeredID);
        registeredRecord = AM_InstanceRecs::registerInstance(pluginID);
        // A failed registration leaves zero here, so a later call with the same identifier tries
        // again instead of being taken for a repeat.
        registeredID = registeredRecord ? pluginID : 0;
    }
    // Looked up even when the identifier is unchanged. An unknown identifier is only logged, and
    // the bus layout in the descriptor stays as it was.
    if (const AM_PluginDefinition* row = AM_getPluginDefinitionByID(pluginID))
    {
        descriptor.inputBusses = row->inputBusses;
        descriptor.channelsPerBus = row->channelsPerBus;
        descriptor.outputBusses = row->outputBusses;
    }
    else
    {
        AM_STD::log("ALERT! No plug-in definition for Plug-In ID %X", pluginID);
    }
}

// Searches by the descriptor's identifier on each call instead of using registeredRecord. The
// result can be null, which getInstanceCount() turns into 0 and getAudioPreferences() into a null
// pointer.
AM_InstanceRecs* AM_AudioMan::getInstanceRecord() const
{
    return AM_InstanceRecs::find(descriptor.pluginID);
}

int32_t AM_AudioMan::getInstanceCount() const
{
    const AM_InstanceRecs* record = getInstanceRecord();
    return record ? static_cast<int32_t>(record->instanceCount) : 0;
}

AM_PreferencesAudio* AM_AudioMan::getAudioPreferences() const
{
    const AM_InstanceRecs* record = getInstanceRecord();
    return record ? record->preferences : nullptr;
}

// A placeholder: no product of this library carries the name.
const char* AM_AudioMan::builtInProductName()
{
    return "AM_BuiltInProduct";
}

// loadInstanceData() reads the MIDI assignment file only when this is true, that is, when the
// descriptor's name differs from the placeholder.
bool AM_AudioMan::usesInstancePreferences() const
{
    return std::strcmp(descriptor.name, builtInProductName()) != 0;
}

// --------------------------------------------------------- latency

void AM_AudioMan::setLatencySamples(uint32_t samples)
{
    // The bare figure is kept apart from the reported one so that setOptionValue() can pass it in
    // again when the option changes. Given 100 samples, the descriptor shows 100 +
    // kBaseLatencySamples with the option on and 100 with it off, and toggling never adds the
    // extra twice.
    baseLatency = samples;
    const uint32_t latency =
        optionValues[kOptionBaseLatency] != 0 ? samples + kBaseLatencySamples : samples;
    if (latency != descriptor.latency)
    {
        // Only noted here; the host hears of it when reportLatencyChange() runs.
        descriptor.latency = latency;
        latencyChanged = true;
    }
}

// Several changes between two reports make one call with the latest figure: 0 to 64 to 128 sends
// 128 once. While the mask is zero the change stays pending.
void AM_AudioMan::reportLatencyChange()
{
    if (latencyReportMask == 0 || !latencyChanged)
        return;
    latencyChanged = false;
    callHost(AM_HostCode::kLatencyChanged, static_cast<intptr_t>(descriptor.latency));
}

void AM_AudioMan::setRenderMode(int32_t mode)
{
    if (mode == renderMode)
        return;
    // Stored before the message goes out, so a receiver that asks for the mode finds the new one.
    renderMode = mode;
    AM_STD::log("AM_Message_RenderModeChanged! %d", mode);
    sendMessage(0, AM_Msg::kRenderModeChanged, static_cast<uint32_t>(mode), nullptr);
}

// ------------------------------------------------ options, preferences

void AM_AudioMan::setOptionValue(int32_t index, uint32_t value)
{
    if (index < 0 || index >= kOptionCount)
    {
        AM_STD::log("ALERT! AM_AudioMan::setOptionValue index %d out of range", index);
        return;
    }
    // The render path reads the base latency option.
    std::atomic_ref<uint32_t>(optionValues[index]).store(value, std::memory_order_relaxed);
    // These effects follow the store because setLatencySamples() reads the base latency option
    // back from the table. For the editor option only the value 1 acts: other values leave
    // skinEditorAvailable as it is.
    if (index == kOptionEditor && value == 1)
        descriptor.skinEditorAvailable = 1;
    else if (index == kOptionBaseLatency)
        setLatencySamples(baseLatency);
    else if (index == kOptionPrintPublished)
        printPublishedParameters();
    else if (index == kOptionMidiSmoothing && context)
        context->setRampMode(value);
}

uint32_t AM_AudioMan::getOptionValue(int32_t index) const
{
    if (index < 0 || index >= kOptionCount)
        return 0;
    // atomic_ref needs a non-const object, hence the cast; the value is only loaded.
    return std::atomic_ref<uint32_t>(const_cast<uint32_t&>(optionValues[index]))
        .load(std::memory_order_relaxed);
}

void AM_AudioMan::printPublishedParameters()
{
    const ParamInfo* table = paraMan ? paraMan->getParamsInfo() : nullptr;
    const int32_t* published = paraMan ? paraMan->getPublishedIDTable() : nullptr;
    if (!table || !published)
        return;
    for (int32_t j = 0; j < paraMan->getNumPublished(); ++j)
    {
        const int32_t id = published[j];
        // An identifier outside the parameter table, negative ones included, has no row to print
        // and must not be used as an index.
        if (id < 0 || id >= paraMan->getNumParams())
            continue;
        const ParamInfo& info = table[id];
        const AM_AudioObject* module = paraMan->getModule(info.moduleIndex);
        char line[160];
        AM_STD::sprintv(line, "%d %s:%s\n", j, module ? module->getShortName() : "?",
                        info.shortName);
        AM_STD::printStandardOutput(line);
        // A parameter's spare field is expected to hold its published index: if published[3] is
        // 17, table[17].spare should be 3.
        if (static_cast<int32_t>(info.spare) != j)
            AM_STD::log("WRONG! %d != %d", static_cast<int32_t>(info.spare), j);
    }
}

// Works in two lookups: the key finds the option now in the list, and that option turns the value
// text into the one to replace it. If either fails, nothing is changed.
void AM_AudioMan::setPreference(const char* key, const char* value)
{
    AM_PreferencesAudio* preferences = getAudioPreferences();
    if (!preferences)
        return;
    const char* keyText = key ? key : "";
    const char* valueText = value ? value : "";
    const AudioPrefEnum* option = preferences->findPreference(keyText);
    const AudioPrefEnum* chosen = option ? option->fromString(valueText) : nullptr;
    if (!chosen)
    {
        const int32_t valueLines = option ? 2 : 1;
        for (int32_t k = 0; k < valueLines; ++k)
            AM_STD::log("AM_AudioMan::setPreference called but didn't find matching preference "
                        "value for \"%s\"",
                        valueText);
        AM_STD::log("AM_AudioMan setPreference called but didn't find matching preference for "
                    "\"%s\"",
                    keyText);
        return;
    }
    // Compared before setOption() puts the chosen option in the old one's place.
    const bool changed = option->getName() != chosen->getName();
    preferences->setOption(chosen);
    // Applied even when the name is the same: loadInstanceData() passes each stored option its own
    // name, and this is what makes it take effect. Only a real change goes on to the other
    // instances.
    applyPreferenceValue(chosen);
    if (changed)
        applyToOtherInstances(preferences, chosen);
}

void AM_AudioMan::applyPreferenceValue(const AudioPrefEnum* chosen)
{
    // A negative index marks a preference without an entry in the option values; it reaches only
    // onPreferenceChanged().
    if (chosen->getOptionIndex() >= 0)
        setOptionValue(chosen->getOptionIndex(), static_cast<uint32_t>(chosen->getValue()));
    onPreferenceChanged(chosen);
}

const AudioPrefEnum* AM_AudioMan::getPreference(const char* key)
{
    AM_PreferencesAudio* preferences = getAudioPreferences();
    return preferences && key ? preferences->findPreference(key) : nullptr;
}

// Zero asks for control A, any other number for control B. The result is -1 when there are no
// preferences or the key is not found.
int32_t AM_AudioMan::getControllerDefault(int32_t which)
{
    const AudioPrefEnum* option =
        getPreference(which == 0 ? "Control A Default" : "Control B Default");
    return option ? option->getValue() : -1;
}
