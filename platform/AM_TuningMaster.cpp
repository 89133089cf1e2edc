// The standard tuning and the MTS-ESP client, loaded through dlopen.
#include "platform/AM_TuningMaster.h"

#include <dlfcn.h>

#include <cmath>

namespace AM_Platform
{

namespace
{

bool keyInRange(int key)
{
    // Keys index 128-entry tables and are cast to char for the library; 0..127 fits char whether
    // it is signed or not.
    return key >= 0 && key < ITuningMaster::kKeys;
}

bool channelInRange(int channel)
{
    return channel >= 0 && channel < ITuningMaster::kChannels;
}

template <typename Fn>
Fn symbol(void* handle, const char* name)
{
    // dlsym gives null for a name the library lacks, so a null pointer here means the function is
    // absent and must be tested before a call.
    return reinterpret_cast<Fn>(dlsym(handle, name));
}

} // namespace

StandardTuning::StandardTuning()
{
    for (int key = 0; key < kKeys; ++key)
        frequencies[key] = 440.0 * std::pow(2.0, (key - 69) / 12.0);
}

double StandardTuning::standardFrequency(int key) const
{
    return keyInRange(key) ? frequencies[key] : 0.0;
}

const std::vector<std::string>& MTSClient::defaultFolders()
{
    static const std::vector<std::string> folders = {
        "/usr/local/lib", "/usr/lib", "/usr/lib/x86_64-linux-gnu", "/usr/local/lib64", "/usr/lib64",
    };
    return folders;
}

MTSClient::MTSClient(const std::vector<std::string>& folders)
{
    for (const std::string& folder : folders)
    {
        const std::string candidate = folder + "/libMTS.so";
        // RTLD_NOW makes a library with unresolved functions fail here, so the next folder is
        // tried, instead of failing at a later call. RTLD_LOCAL keeps its symbols from libraries
        // loaded afterwards.
        void* handle = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            continue;
        if (bind(handle))
        {
            library = handle;
            path = candidate;
            break;
        }
        dlclose(handle);
    }
    // Registration waits until a library is accepted, so one that is closed again in the loop is
    // never registered with.
    if (library && registerClient)
        registerClient();
}

MTSClient::~MTSClient()
{
    if (!library)
        return;
    // Deregistering runs code inside the library, so it must come before dlclose.
    if (deregisterClient)
        deregisterClient();
    dlclose(library);
    library = nullptr;
}

// A library is usable when it can say whether a master is there and give
// its global table; the other functions are optional.
bool MTSClient::bind(void* handle)
{
    hasMaster = symbol<BoolFn>(handle, "MTS_HasMaster");
    getTuning = symbol<TableFn>(handle, "MTS_GetTuning");
    if (!hasMaster || !getTuning)
    {
        // One of the two may have been found; both are cleared because the caller closes the
        // handle, which would leave the pointer dangling.
        hasMaster = nullptr;
        getTuning = nullptr;
        return false;
    }
    registerClient = symbol<VoidFn>(handle, "MTS_RegisterClient");
    deregisterClient = symbol<VoidFn>(handle, "MTS_DeregisterClient");
    shouldFilterNote = symbol<BoolCharFn>(handle, "MTS_ShouldFilterNote");
    shouldFilterNoteOnChannel = symbol<BoolCharCharFn>(handle, "MTS_ShouldFilterNoteMultiChannel");
    getChannelTuning = symbol<ChannelTableFn>(handle, "MTS_GetMultiChannelTuning");
    useChannelTuning = symbol<BoolCharFn>(handle, "MTS_UseMultiChannelTuning");
    return true;
}

MTSClient& MTSClient::shared()
{
    static MTSClient client;
    return client;
}

bool MTSClient::isConnected() const
{
    // The library is asked at each call, so a master that appears or leaves later is noticed.
    return library && hasMaster && hasMaster();
}

bool MTSClient::usesChannelTable(int channel) const
{
    return isConnected() && channelInRange(channel) && useChannelTuning && getChannelTuning &&
           useChannelTuning(static_cast<char>(channel));
}

bool MTSClient::filtersNote(int key, int channel) const
{
    if (!isConnected() || !keyInRange(key))
        return false;
    // Channel -1, or a library without the per-channel function, falls through to the global
    // filter.
    if (channelInRange(channel) && shouldFilterNoteOnChannel)
        return shouldFilterNoteOnChannel(static_cast<char>(key), static_cast<char>(channel));
    return shouldFilterNote && shouldFilterNote(static_cast<char>(key));
}

double MTSClient::frequencyOfKey(int key, int channel) const
{
    if (!keyInRange(key))
        return 0.0;
    if (!isConnected())
        return standard.standardFrequency(key);
    const double* table = nullptr;
    // A valid channel without a table answers 0 and does not fall back to the global one; channel
    // 16 takes neither branch and also answers 0.
    if (channelInRange(channel) && getChannelTuning)
        table = getChannelTuning(static_cast<char>(channel));
    else if (channel < 0)
        table = getTuning();
    return table ? table[key] : 0.0;
}

} // namespace AM_Platform
