// The state text of the instance: writing it through the parameter
// interface, the prepare/fetch cache the adapters use to build it once per
// host request, and applying a state text while the audio thread may be
// rendering.
//
// A state is applied on a host thread. While it is applied the audio thread
// renders silence and neither runs the patch nor touches parameter state
// (AM_AudioMan::render); the loader first waits for a render that already
// runs the patch. So the patch only ever sees a state before or after a
// load, never one half applied: the parameter manager hands the loader's
// sets to the audio thread, which applies all of them at the start of the
// first block after the load.
#include "AudioModulesFrame/engine/AM_AudioManager.h"

#include "AudioModulesFrame/foundation/AM_STD_Guard.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_STD_Memory.h"
#include "AudioModulesFrame/framework/AM_ParameterInterface.h"

#include <cstring>
#include <string>

const char* AM_AudioMan::getStateInfo(int32_t* size, int32_t flag, const char* prefix)
{
    // A host that saves its session while it plays meets this in normal
    // use (the render does not wait for the state), so it is no warning
    // for the user.
    if (isRendering())
        AM_STD::logDebug("ALERT getStateInfo INTERRUPTS RENDER");
    if (size)
        *size = 0;
    if (!parameterInterface)
        return nullptr;
    std::lock_guard<AM_STD::RecursiveMutex> guard(loaderLock);
    int32_t written = 0;
    const char* text = AM_STD::callGuarded(
        "AM_AudioMan::getStateInfo", static_cast<const char*>(nullptr),
        [&]() { return parameterInterface->getStateInfo(&written, flag, prefix); });
    if (!text || written < 0)
        written = 0;
    if (size)
        *size = written;
    return text;
}

int32_t AM_AudioMan::prepareStateInfo(const char* prefix)
{
    if (stateCachePhase != 0)
        AM_STD::log("stateInfoCachePhase not 0 during prepare");
    if (stateCache)
        AM_FREE(stateCache);
    stateCache = nullptr;
    stateCacheSize = 0;
    int32_t size = 0;
    const char* text = getStateInfo(&size, 1, prefix);
    if (text && size > 0)
    {
        stateCache = static_cast<char*>(AM_MALLOC(static_cast<size_t>(size) + 1));
        std::memcpy(stateCache, text, static_cast<size_t>(size));
        stateCache[size] = 0;
        stateCacheSize = size;
    }
    stateCachePhase = 1;
    return stateCacheSize;
}

const char* AM_AudioMan::fetchStateInfo(int32_t* size)
{
    if (stateCachePhase != 1)
        AM_STD::log("stateInfoCachePhase not 1 during fetch");
    if (stateCache && stateCacheSize != 0)
    {
        if (size)
            *size = stateCacheSize;
        stateCachePhase = 0;
        return stateCache;
    }
    AM_STD::log("stateInfoCache was empty during fetchStateInfo");
    if (size)
        *size = 0;
    return nullptr;
}

void AM_AudioMan::setStateInfo(const char* text, int32_t length, int32_t mode)
{
    presetFadeGain.store(0.0f, std::memory_order_relaxed);
    presetFadeStage.store(0, std::memory_order_relaxed);
    // Raised before looking at the render, which looks the other way round.
    if (presetLoading.fetch_add(1, std::memory_order_seq_cst) > 0)
        AM_STD::log("ALERT: setStateInfo interrupts setStateInfo");
    // A preset chosen while the host plays: the render waits out the load.
    if (isRendering())
        AM_STD::logDebug("ALERT PRESET INTERRUPTS RENDER");
    // Whatever happens below, the load ends and the fade restarts.
    struct LoadEnd
    {
        AM_AudioMan& manager;
        ~LoadEnd()
        {
            manager.presetLoading.fetch_sub(1, std::memory_order_seq_cst);
            manager.presetFadeStage.store(1, std::memory_order_relaxed);
        }
    } loadEnd{*this};
    AM_STD::callGuarded(
        "AM_AudioMan::setStateInfo",
        [&]()
        {
            std::lock_guard<AM_STD::RecursiveMutex> guard(loaderLock);
            waitForPatch();
            // The render that ran meanwhile may have stored its own fade.
            presetFadeGain.store(0.0f, std::memory_order_relaxed);
            presetFadeStage.store(0, std::memory_order_relaxed);
            if (length < 0 || (!text && length > 0))
                AM_STD::log("ALERT! AM_AudioMan::setStateInfo with %s text of length %d, taken as "
                            "empty",
                            text ? "a" : "no", length);
            const size_t bytes = text && length > 0 ? static_cast<size_t>(length) : 0;
            struct Copy
            {
                char* bytes;
                ~Copy() { AM_FREE(bytes); }
            } copy{static_cast<char*>(AM_MALLOC(bytes + 1))};
            if (bytes > 0)
                std::memcpy(copy.bytes, text, bytes);
            copy.bytes[bytes] = 0;
            if (parameterInterface)
                parameterInterface->setStateInfo(copy.bytes, static_cast<int32_t>(bytes), mode);
        });
}

bool AM_AudioMan::setHostState(const char* text, int32_t length, int32_t mode)
{
    return parameterInterface && loadCheckedState(text, length, mode, AM_StateOrigin::host).empty();
}

std::string AM_AudioMan::setPresetFileState(const char* text, int32_t length, int32_t mode)
{
    if (!parameterInterface)
        return "the engine has no parameters to load it into";
    return loadCheckedState(text, length, mode, AM_StateOrigin::file);
}

std::string AM_AudioMan::loadCheckedState(const char* text, int32_t length, int32_t mode,
                                          AM_StateOrigin origin)
{
    std::string why;
    {
        std::lock_guard<AM_STD::RecursiveMutex> guard(loaderLock);
        why = AM_STD::callGuarded(
            "AM_AudioMan::setHostState", std::string("its check failed"),
            [&]() { return parameterInterface->checkStateInfo(text, length, origin); });
    }
    if (!why.empty())
    {
        AM_STD::log("ERROR: a state of %d bytes is refused and nothing of it is loaded: %s", length,
                    why.c_str());
        return why;
    }
    setStateInfo(text, length, mode);
    stateLoads.fetch_add(1, std::memory_order_acq_rel);
    return {};
}

void AM_AudioMan::importStateInfo()
{
    AM_STD::log("Call to deprecated method AM_AudioMan::importStateInfo()");
}
