// Engaging the audio manager: the parameter manager with the InterCom object
// and the stand-alone parameters, the modules, their indices, the engine
// block, the module table, the event chains, the module count and directory,
// the audio preferences, and the check of the module tree.
#include "AudioModulesFrame/engine/AM_AudioManager.h"

#include "AudioModulesFrame/engine/AM_InstanceRecs.h"
#include "AudioModulesFrame/engine/AM_PluginDefinition.h"
#include "AudioModulesFrame/foundation/AM_STD_Guard.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_STD_Memory.h"
#include "AudioModulesFrame/framework/AM_InterCom.h"
#include "AudioModulesFrame/framework/AM_MainLoopCircuit.h"
#include "AudioModulesFrame/framework/AM_ParaMan.h"
#include "AudioModulesFrame/framework/AM_ProcessContext.h"
#include "AudioModulesFrame/framework/AM_StandAloneParams.h"
#include "AudioModulesFrame/framework/AM_StopWatch.h"
#include "ObjectLibrary/AM_ParaManParameterProvider.h"
#include "ObjectLibrary/AM_Preferences.h"
#include "ObjectLibrary/AM_PreferencesAudio.h"

#include <cstring>
#include <new>
#include <vector>

namespace
{

size_t roundUp16(size_t bytes)
{
    return (bytes + 15) & ~size_t{15};
}

} // namespace

void AM_AudioMan::engage()
{
    if (state.load() != kConstructed)
    {
        AM_STD::log("ALERT! AM_AudioMan::engage called again in state %d", state.load());
        return;
    }
    state.store(kEngaging);
    // A step that fails (an assertion throws after logging) leaves the
    // manager engaging: it renders nothing and its destructor cleans up.
    AM_STD::callGuarded("AM_AudioMan::engage", [this]() { engageSteps(); });
}

void AM_AudioMan::engageSteps()
{
    AM_STD::prepareAudioThreadLogging();
    if (const AM_PluginDefinition* row = AM_getPluginDefinitionByName(descriptor.name))
    {
        descriptor.isInstrument = row->isEffect == 0 ? 1 : 0;
        if (descriptor.isInstrument)
            descriptor.hasModSources = 1;
    }
    createParameterManager();
    createModules();
    addToMainLoop(nullptr);

    assignIndices();
    layoutEngineBlock();
    numberModules();
    linkEventChains();
    countModules();
    fillDirectory();

    context->tempo = 120.0;
    context->currentQuarter = 0.0;
    context->quartersPerBar = 4.0f;
    context->barStartQuarter = 0.0;
    for (int32_t c = 0; c < circuitCount; ++c)
        context->circuitTable[c] = -1;
    sendMessage(AM_Kind::kAudioObject, AM_Msg::kCircuitTable, 0, context->circuitTable);

    readAudioPreferences();
    modulationMenu = AM_MenuRegistry::find("ModulationMenu", descriptor.productName);
    // The set-up already sets parameters through the provider face.
    parameterProvider = std::make_unique<AM_ParaManParameterProvider>(*paraMan);
    paraMan->setupParameters(context);
    mainLoop->prepareTree();
    mainLoop->resetTree();
    postSetup();
    loadInstanceData();
    paraMan->resetPresetName();

    for (int32_t c = 0; c < kHostChannels; ++c)
    {
        context->hostInputs[c] = nullptr;
        context->hostOutputs[c] = nullptr;
    }
    stopWatch = new AM_StopWatch(this, "watch: watch");
    startTimer();
    lastTickNs = static_cast<int64_t>(AM_Platform::monotonicNanoseconds());
    state.store(kEngaged, std::memory_order_release);
    checkParameterNamesInTree(mainLoop);
}

// The parameter manager in the main loop with the InterCom object as its
// child, then the stand-alone parameters in the main loop: a module of its
// own, whose values lie in its own parameter block, before the patch.
void AM_AudioMan::createParameterManager()
{
    paraMan = new AM_ParaMan(this, metaParameters, slotsPerMetaparameter,
                             static_cast<int32_t>(matrixSlotCount));
    if (!addToMainLoop(paraMan))
    {
        delete paraMan;
        paraMan = nullptr;
        AM_ASSERT(false, "the main loop refused the parameter manager");
    }
    parameterInterface = paraMan;
    interCom = new AM_InterComObject(this, "iCom");
    if (!paraMan->add(interCom))
    {
        delete interCom;
        interCom = nullptr;
    }
    if (standAloneValue != 0)
    {
        auto* standAlone = new AM_StandAloneParams(this);
        standAlone->setStandAloneHost(standAloneValue);
        if (!addToMainLoop(standAlone))
            delete standAlone;
    }
}

// Lane and source passes (both counters start at 1), then circuit indices.
void AM_AudioMan::assignIndices()
{
    int32_t lanes = 1;
    sendMessage(0, AM_Msg::kSecondIndices, 0, &lanes);
    int32_t sources = 1;
    sendMessage(0, AM_Msg::kModIndices, 0, &sources);
    int32_t circuits = 0;
    sendMessage(0, AM_Msg::kCircuitIndex, 0, &circuits);
    laneCount = lanes;
    modSourceCount = sources;
    circuitCount = circuits;
}

// One zero-filled block: the process context at its aligned start, the
// modulation bus with its current values and activity words, the work
// buffers, the route records and lists, the circuit table, then the
// parameter area and the state area of every module.
void AM_AudioMan::layoutEngineBlock()
{
    const size_t lanes =
        static_cast<size_t>(laneCount > modSourceCount ? laneCount : modSourceCount);
    const size_t circuits = static_cast<size_t>(circuitCount > 0 ? circuitCount : 1);
    const size_t slots = matrixSlotCount;
    const size_t busChannels = descriptor.channelsPerBus;
    const size_t workChannels = busChannels + outputChannels;

    const size_t contextBytes = roundUp16(sizeof(AM_ProcessContext));
    const size_t busBytes = lanes * kModValuesPerChunk * sizeof(float);
    const size_t currentBytes = roundUp16(lanes * sizeof(float));
    const size_t activityBytes = roundUp16(lanes * sizeof(uint32_t));
    const size_t workBytes = workChannels * kWorkChannelSamples * sizeof(float);
    const size_t secondWorkBytes = (busChannels > 0 ? busChannels : 1) * 256 * sizeof(float);
    const size_t matrixBytes = slots * sizeof(AM_MatrixSlot);
    const size_t countBytes = roundUp16(circuits * sizeof(uint32_t));
    const size_t listBytes = roundUp16(circuits * slots * sizeof(uint32_t));
    const size_t tableBytes = roundUp16(circuits * sizeof(int32_t));
    const auto paramBytes = static_cast<size_t>(AM_AudioObject::computeParamSize(mainLoop));
    const auto stateBytes = static_cast<size_t>(AM_AudioObject::computeStateSize(mainLoop));
    const size_t total = 15 + contextBytes + busBytes + currentBytes + activityBytes + workBytes +
                         secondWorkBytes + matrixBytes + 2 * countBytes + 2 * listBytes +
                         tableBytes + paramBytes + stateBytes;

    engineBlock = static_cast<uint8_t*>(AM_MALLOC(total));
    std::memset(engineBlock, 0, total);
    uint8_t* cursor = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(engineBlock) + 15) &
                                                 ~static_cast<uintptr_t>(15));
    auto take = [&cursor](size_t bytes)
    {
        uint8_t* at = cursor;
        cursor += bytes;
        return at;
    };

    context = new (take(contextBytes)) AM_ProcessContext();
    context->modSourceCount = static_cast<uint32_t>(lanes);
    context->modValues = reinterpret_cast<float*>(take(busBytes));
    context->modCurrentValues = reinterpret_cast<float*>(take(currentBytes));
    context->laneActivity = reinterpret_cast<uint32_t*>(take(activityBytes));
    context->workChannelCount = static_cast<uint32_t>(workChannels);
    context->workBuffer = reinterpret_cast<float*>(take(workBytes));
    context->secondWorkBuffer = reinterpret_cast<float*>(take(secondWorkBytes));
    context->matrixSlotCount = static_cast<uint32_t>(slots);
    context->circuitCount = static_cast<uint32_t>(circuitCount);
    context->matrixSlots = slots ? reinterpret_cast<AM_MatrixSlot*>(take(matrixBytes)) : nullptr;
    context->applyCounts = reinterpret_cast<uint32_t*>(take(countBytes));
    context->restoreCounts = reinterpret_cast<uint32_t*>(take(countBytes));
    context->applyLists = reinterpret_cast<uint32_t*>(take(listBytes));
    context->restoreLists = reinterpret_cast<uint32_t*>(take(listBytes));
    context->circuitTable = reinterpret_cast<int32_t*>(take(tableBytes));
    context->midiControlSmoothing = 2;
    context->patchVersion = descriptor.versionWord;
    for (size_t s = 0; s < slots; ++s)
        context->matrixSlots[s].target = -1;

    uint8_t* paramCursor = take(paramBytes);
    uint8_t* stateCursor = take(stateBytes);
    mainLoop->assignMemory(stateCursor, paramCursor, context);
}

void AM_AudioMan::numberModules()
{
    int32_t count = 0;
    sendMessage(0, AM_Msg::kModuleIndex, 0, &count);
    moduleCount = count;
    // NOLINTNEXTLINE(bugprone-sizeof-expression): the bytes of the pointer itself
    const size_t bytes = sizeof(AM_AudioObject*) * static_cast<size_t>(count > 0 ? count : 1);
    moduleTable = static_cast<AM_AudioObject**>(AM_MALLOC(bytes));
    std::memset(moduleTable, 0, bytes);
    sendMessage(0, AM_Msg::kModuleTable, 0, moduleTable);
    context->moduleTable = moduleTable;
    context->moduleCount = static_cast<uint32_t>(count);
}

void AM_AudioMan::linkEventChains()
{
    setNextMidi(nullptr);
    setNextGate(nullptr);
    mainLoop->linkMidiChain(this);
    mainLoop->linkGateChain(this);
    // The voice circuit starts its gate events at the head of the chain.
    context->gateChain = this;
}

// Every audio object answers kAnswerBack with kCountModule, which counts it.
void AM_AudioMan::countModules()
{
    moduleCount = 0;
    sendMessage(AM_Kind::kAudioObject, AM_Msg::kAnswerBack, AM_Msg::kCountModule, nullptr);
}

// One zeroed directory entry per counted module (at least one per module
// index), filled by AM_Msg::kFillDirectory.
void AM_AudioMan::fillDirectory()
{
    const int32_t numbered = static_cast<int32_t>(context->moduleCount);
    const int32_t entries = moduleCount > numbered ? moduleCount : numbered;
    const size_t bytes = sizeof(AM_ModuleInfo) * static_cast<size_t>(entries > 0 ? entries : 1);
    moduleDirectory = static_cast<AM_ModuleInfo*>(AM_MALLOC(bytes));
    std::memset(moduleDirectory, 0, bytes);
    sendMessage(AM_Kind::kAudioObject, AM_Msg::kFillDirectory, 0, moduleDirectory);
}

// The product's audio preferences, shared through the instance record and
// read from the preferences file.
void AM_AudioMan::readAudioPreferences()
{
    AM_InstanceRecs* record = getInstanceRecord();
    if (!record || !usesInstancePreferences())
        return;
    AM_AudioPrefsDescriptor facts;
    facts.names = {descriptor.makerName, descriptor.productName, descriptor.name, ""};
    facts.hasModSources = descriptor.hasModSources != 0;
    facts.isInstrument = descriptor.isInstrument != 0;
    // Written only when it changes: the instances that render already read it.
    AM_PreferencesAudio* found = AM_PreferencesAudio::findOrCreate(facts);
    if (record->preferences != found)
        record->preferences = found;
    if (!record->preferences)
    {
        AM_STD::log("AudioMan::engage: No preferences yet?!?");
        return;
    }
    // Another host may have saved other choices since an instance of this
    // process read the file: those read now are the product's, and the
    // instances already engaged play them and tell their editors, which
    // show the shared choices.
    const std::vector<const AudioPrefEnum*> before = record->preferences->getOptions();
    AudioPreferenceExtractor extractor(&record->preferences->getOptions());
    AM_Preferences::readPreferencesFile(facts.names, extractor);
    const std::vector<const AudioPrefEnum*>& after = record->preferences->getOptions();
    for (size_t i = 0; i < after.size() && i < before.size(); ++i)
        if (after[i] && before[i] && after[i]->getName() != before[i]->getName())
            applyToOtherInstances(record->preferences, after[i], true);
    // MIDI learn on the audio thread finds the map made.
    record->preferences->getMidiAssignMap(true);
}

// --------------------------------------------------- module tree check

void AM_AudioMan::checkParameterNamesInTree(AM_AudioObject* object)
{
    for (AM_AudioObject* node = object; node; node = node->getNextObject())
    {
        checkModuleParameters(node);
        checkParameterNamesInTree(node->getFirstChildObject());
    }
}

void AM_AudioMan::checkModuleParameters(AM_AudioObject* object)
{
    if (!object)
        return;
    const int32_t count = object->getParameterCount();
    for (int32_t i = 1; i < count; ++i)
    {
        // A module may answer every descriptor in one buffer: keep a copy.
        const ParamInfo* asked = object->getParameterInfo(i);
        if (!asked)
            continue;
        const ParamInfo info = *asked;
        bool longSeen = false;
        bool shortSeen = false;
        for (int32_t j = 0; j < i; ++j)
        {
            const ParamInfo* earlier = object->getParameterInfo(j);
            if (!earlier)
                continue;
            if (!longSeen && std::strcmp(info.longName, earlier->longName) == 0)
            {
                AM_STD::log("ERROR! parameter name %s in module %s is not unique ", info.longName,
                            object->getName());
                longSeen = true;
            }
            if (!shortSeen && std::strcmp(info.shortName, earlier->shortName) == 0)
            {
                AM_STD::log("ERROR! parameter short name %s in module %s is not unique",
                            info.shortName, object->getName());
                shortSeen = true;
            }
        }
    }
    if (object->isCircuit())
        return;

    AM_AudioObject* up = object->getParentObject();
    if (!up)
    {
        AM_STD::log("ALERT! Object %s is not a circuit and has no parent", object->getName());
        return;
    }
    AM_AudioObject* holder = object;
    while (up && !up->isCircuit())
    {
        holder = up;
        up = up->getParentObject();
    }
    if (holder != object && !object->hasKind(AM_Kind::kAudioProxy))
        AM_STD::log("ALERT! Object %s has parameter struct in %s but isn't a AM_TYPE_AudioProxy",
                    object->getName(), holder->getName());
    const auto* block = reinterpret_cast<const uint8_t*>(holder->getParameterBlock());
    const int64_t blockBytes = static_cast<int64_t>(holder->getParamStride()) * 4;
    for (int32_t i = 0; i < count && block; ++i)
    {
        const ParamInfo* info = object->getParameterInfo(i);
        if (!info || info->type != AM_ParamType::kFloat ||
            !(info->flags & AM_ParamFlag::kLearnable))
            continue;
        const auto* storage = static_cast<const uint8_t*>(object->getParameterPointer(i));
        if (!storage)
            continue;
        if (storage < block)
            AM_STD::log("ALERT! Parameter %s:%s points below Param Struct", object->getShortName(),
                        info->shortName);
        else if (storage - block > blockBytes - 4)
            AM_STD::log("ALERT! Parameter %s:%s points beyond Param Struct", object->getShortName(),
                        info->shortName);
    }
}
