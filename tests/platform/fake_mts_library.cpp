// A stand-in for the MTS-ESP library, built by the tests as "libMTS.so": it
// offers the client functions the loader binds and a few functions of its
// own through which a test scripts the master (present or not, its global
// and per-channel tables, the notes it filters) and reads how many clients
// are registered.
#include <cmath>

#define QXR_FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace
{

struct FakeMaster
{
    bool present = false;
    int clients = 0;
    double global[128] = {};
    double channels[16][128] = {};
    bool channelTable[16] = {};
    bool filtered[16][128] = {};
    bool filteredGlobal[128] = {};

    FakeMaster() { reset(); }
    void reset()
    {
        present = false;
        for (int k = 0; k < 128; ++k)
        {
            global[k] = 440.0 * std::pow(2.0, (k - 69) / 12.0);
            filteredGlobal[k] = false;
            for (int c = 0; c < 16; ++c)
            {
                channels[c][k] = global[k];
                filtered[c][k] = false;
            }
        }
        for (bool& uses : channelTable)
            uses = false;
    }
};

FakeMaster g_master;

bool validChannel(char channel)
{
    return channel >= 0 && channel < 16;
}

bool validKey(char key)
{
    return key >= 0;
}

} // namespace

QXR_FAKE_EXPORT void MTS_RegisterClient()
{
    ++g_master.clients;
}

QXR_FAKE_EXPORT void MTS_DeregisterClient()
{
    --g_master.clients;
}

QXR_FAKE_EXPORT bool MTS_HasMaster()
{
    return g_master.present;
}

QXR_FAKE_EXPORT bool MTS_ShouldFilterNote(char key)
{
    return validKey(key) && g_master.filteredGlobal[static_cast<unsigned char>(key)];
}

QXR_FAKE_EXPORT bool MTS_ShouldFilterNoteMultiChannel(char key, char channel)
{
    return validKey(key) && validChannel(channel) &&
           g_master.filtered[static_cast<unsigned char>(channel)][static_cast<unsigned char>(key)];
}

QXR_FAKE_EXPORT const double* MTS_GetTuning()
{
    return g_master.global;
}

QXR_FAKE_EXPORT const double* MTS_GetMultiChannelTuning(char channel)
{
    return validChannel(channel) ? g_master.channels[static_cast<unsigned char>(channel)]
                                 : g_master.global;
}

QXR_FAKE_EXPORT bool MTS_UseMultiChannelTuning(char channel)
{
    return validChannel(channel) && g_master.channelTable[static_cast<unsigned char>(channel)];
}

// ------------------------------------------------------- test controls

QXR_FAKE_EXPORT void fakeMTS_reset()
{
    g_master.reset();
}

QXR_FAKE_EXPORT void fakeMTS_setMaster(bool present)
{
    g_master.present = present;
}

QXR_FAKE_EXPORT int fakeMTS_clients()
{
    return g_master.clients;
}

// channel -1 sets the global table.
QXR_FAKE_EXPORT void fakeMTS_setFrequency(int channel, int key, double hz)
{
    if (key < 0 || key >= 128)
        return;
    if (channel < 0)
        g_master.global[key] = hz;
    else if (channel < 16)
        g_master.channels[channel][key] = hz;
}

QXR_FAKE_EXPORT void fakeMTS_useChannelTable(int channel, bool on)
{
    if (channel >= 0 && channel < 16)
        g_master.channelTable[channel] = on;
}

// channel -1 sets the filter of the global query.
QXR_FAKE_EXPORT void fakeMTS_filter(int channel, int key, bool on)
{
    if (key < 0 || key >= 128)
        return;
    if (channel < 0)
        g_master.filteredGlobal[key] = on;
    else if (channel < 16)
        g_master.filtered[channel][key] = on;
}
