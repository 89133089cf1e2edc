// The audio manager's construction, destruction, main loop and its face as
// the owner of the modules.
#include "AudioModulesFrame/AM_AudioManager.h"

#include "AudioModulesFrame/AM_MainLoopCircuit.h"
#include "AudioModulesFrame/AM_ParameterInterface.h"
#include "AudioModulesFrame/AM_ProcessContext.h"
#include "AudioModulesFrame/AM_STD_Log.h"
#include "AudioModulesFrame/AM_STD_Memory.h"
#include "AudioModulesFrame/AM_StopWatch.h"

AM_AudioMan::AM_AudioMan(AM_ObjectHost* host, uint32_t outputChannelCount)
    : outputChannels(outputChannelCount)
{
    setKind(AM_Kind::kAudioMan);
    if (host)
    {
        setHost(host);
    }
    else
    {
        // Only a host created here is remembered in ownHost, which is how the destructor knows
        // whether to delete it; a host passed in stays the caller's.
        ownHost = new AM_ObjectHost(kOwnHostCapacity);
        ownHost->setName("AudioHost");
        setHost(ownHost);
    }
    renderer.reset();
}

AM_AudioMan::~AM_AudioMan()
{
    delete stopWatch;
    stopWatch = nullptr;
    // The modules go before the engine block, because their state and parameter blocks lie inside
    // it.
    delete mainLoop;
    mainLoop = nullptr;
    if (moduleTable)
        AM_FREE(moduleTable);
    moduleTable = nullptr;
    // The context sits in the engine block's raw memory, so its destructor is called by hand and
    // must run before that memory is freed.
    if (context)
        context->~AM_ProcessContext();
    context = nullptr;
    if (engineBlock)
        AM_FREE(engineBlock);
    engineBlock = nullptr;
    if (ownHost)
    {
        // The manager itself joined this host in the constructor, so it leaves before the host is
        // deleted.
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
    // The circuit is created before the null check, so a call with null still leaves a main loop
    // that shares this manager's host.
    if (!mainLoop)
    {
        mainLoop = new AM_MainLoopCircuit(this, static_cast<int32_t>(outputChannels));
        mainLoop->setHost(getHost());
    }
    if (!object)
        return false;
    return mainLoop->add(object);
}

// ------------------------------------------------ owner of modules

int32_t AM_AudioMan::findParameterIndex(int32_t, int32_t)
{
    return -1;
}

ParamInfo* AM_AudioMan::getParamInfo(int32_t, bool)
{
    return nullptr;
}

float AM_AudioMan::getParameterValue(int32_t, bool)
{
    return 0.0f;
}

void AM_AudioMan::setParameterValue(int32_t index, float value, bool)
{
    // Before engage there is no context to give a sample rate, so 44100 stands in.
    if (parameterInterface)
        parameterInterface->setParameterValue(index, value,
                                              context ? context->sampleRate : 44100.0f, false);
}

void AM_AudioMan::callHost(int32_t, intptr_t) {}
