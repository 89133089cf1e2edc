// The audio manager's construction, destruction, main loop and attached
// objects.
#include "AudioModulesFrame/engine/AM_AudioManager.h"

#include "AudioModulesFrame/engine/AM_InstanceRecs.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_STD_Memory.h"
#include "AudioModulesFrame/framework/AM_MainLoopCircuit.h"
#include "AudioModulesFrame/framework/AM_ProcessContext.h"
#include "AudioModulesFrame/framework/AM_StopWatch.h"
#include "ObjectLibrary/AM_ParaManParameterProvider.h"

#include "platform/AM_Environment.h"
#include "platform/AM_TuningMaster.h"

#include <cstdlib>
#include <cstring>

namespace
{

bool developerSwitchFromEnvironment()
{
    const char* value = AM_getEnvironment("QXR_DEVELOPER_PRESET_LINES");
    // Only the exact text "1" switches it on; an unset variable, "true" or "01" leaves it off.
    return value && std::strcmp(value, "1") == 0;
}

} // namespace

AM_AudioMan::AM_AudioMan(AM_ObjectHost* host, uint32_t outputChannelCount)
    : outputChannels(outputChannelCount)
{
    // The kind word first: a host stores it when the object joins, and
    // messages to "AudioMan" are addressed by it.
    setKind(AM_Kind::kAudioMan);
    if (host)
        setHost(host);
    AM_STD::log("Linux64");
    // Gives the first tick a starting point; from 0 it would measure the whole monotonic clock as
    // elapsed time.
    lastTickNs = static_cast<int64_t>(AM_Platform::monotonicNanoseconds());
    if (!host)
    {
        // Kept in ownHost so the destructor can tell it from a caller's host, which it does not
        // delete.
        ownHost = new AM_ObjectHost(kOwnHostCapacity);
        setHost(nullptr);
        setHost(ownHost);
        ownHost->setName("AudioHost");
    }
    renderer.reset();
    // Skipped when there is no scratch buffer. The clear has to come before the 1.0, which it
    // would otherwise wipe out.
    if (float* table = getScratch(0))
    {
        std::memset(table, 0, sizeof(float) * kScratchFloats);
        table[0] = 1.0f;
    }
    // Both defaults are shared objects that the manager only points to; the destructor leaves them
    // alone.
    tuningMaster = &AM_Platform::MTSClient::shared();
    timerService = &AM_Platform::runLoopTimers();
    developerPresetLines = developerSwitchFromEnvironment();
}

void AM_AudioMan::setTuningMaster(AM_Platform::ITuningMaster* master)
{
    // Null brings back the shared client, so the pointer is never null after this call.
    tuningMaster = master ? master : &AM_Platform::MTSClient::shared();
}

void AM_AudioMan::setTimerService(AM_Platform::TimerService* service)
{
    // The id was issued by the current service, and disengage must kill it there; after a swap it
    // would go to a service that does not know it.
    if (timerId != 0)
    {
        AM_STD::log("ALERT! AM_AudioMan::setTimerService while the timer runs");
        return;
    }
    timerService = service ? service : &AM_Platform::runLoopTimers();
}

void AM_AudioMan::setParaManSizes(int32_t metas, int32_t slotsPerMeta)
{
    metaParameters = metas;
    slotsPerMetaparameter = slotsPerMeta;
}

AM_AudioMan::~AM_AudioMan()
{
    // Comes first, so no tick can reach a manager that is already partly torn down.
    if (!disengaged)
        disengage();
    delete stopWatch;
    stopWatch = nullptr;
    // The provider refers to the parameter manager, which goes with the tree.
    parameterProvider.reset();
    delete mainLoop;
    mainLoop = nullptr;
    // Cleared without delete: the parameter manager has just gone with the tree, and no later step
    // may follow a stale pointer.
    paraMan = nullptr;
    interCom = nullptr;
    parameterInterface = nullptr;
    if (stateCache)
        AM_FREE(stateCache);
    stateCache = nullptr;
    if (moduleDirectory)
        AM_FREE(moduleDirectory);
    moduleDirectory = nullptr;
    if (moduleTable)
        AM_FREE(moduleTable);
    moduleTable = nullptr;
    // The destructor is called by hand, without delete, as for an object built in memory obtained
    // separately; it runs before engineBlock is freed.
    if (context)
        context->~AM_ProcessContext();
    context = nullptr;
    if (engineBlock)
        AM_FREE(engineBlock);
    engineBlock = nullptr;
    if (registeredID != 0)
        AM_InstanceRecs::unregisterInstance(registeredID);
    registeredID = 0;
    registeredRecord = nullptr;
    descriptor.customParamTable = nullptr;
    // Attached objects belong to the manager. They go after the main loop, so they still exist
    // while its circuits are destroyed.
    for (AM_Object*& object : attached)
    {
        delete object;
        object = nullptr;
    }
    // The own host goes last, and the manager leaves it first so that the base destructor does not
    // meet a deleted host.
    if (ownHost)
    {
        setHost(nullptr);
        delete ownHost;
        ownHost = nullptr;
    }
}

void AM_AudioMan::createModules()
{
    AM_STD::log("void AM_AudioMan::createModules()");
}

bool AM_AudioMan::addToMainLoop(AM_AudioObject* object)
{
    // Created on the first call, even if the object is null: such a call returns false but leaves
    // an empty main loop behind.
    if (!mainLoop)
    {
        mainLoop = new AM_MainLoopCircuit(this, static_cast<int32_t>(outputChannels));
        mainLoop->setHost(getHost());
    }
    if (!object)
        return false;
    return mainLoop->add(object);
}

AM_AudioObject* AM_AudioMan::getRootCircuit()
{
    return mainLoop;
}

// ------------------------------------------------------- attached

bool AM_AudioMan::attachObject(AM_Object* object)
{
    if (!object)
        return false;
    // Success hands ownership to the manager, which deletes the object in its destructor, so an
    // object may be attached only once. When every place is taken the result is false and the
    // caller keeps it.
    for (AM_Object*& place : attached)
    {
        if (!place)
        {
            place = object;
            return true;
        }
    }
    return false;
}

AM_Object* AM_AudioMan::findAttachedObject(const char* name)
{
    if (!name)
        return nullptr;
    for (AM_Object* object : attached)
    {
        // Places are filled from the front, so the first empty one ends the search. Of two objects
        // with the same name, the one attached earlier is found.
        if (!object)
            break;
        if (std::strcmp(object->getName(), name) == 0)
            return object;
    }
    return nullptr;
}
