// The product's audio manager: its identity, the live-instance count with the
// shared table, and the hooks of engage that build and set up the patch.
#include "modules/QuintarXR_AudioMan.h"

#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_STD_Mutex.h"
#include "AudioModulesFrame/foundation/AM_STD_Text.h"

#include <atomic>
#include <cstring>
#include <mutex>

namespace
{

constexpr const char* kProductName = "QuintarXR";
constexpr const char* kMakerName = "vexo";
constexpr const char* kNotice = "(C) Copyright vexo";

std::atomic<int32_t> g_liveInstances{0};
// Guards the first fill of the shared table against instances created on
// other threads at the same time: the table must not be refilled while an
// instance that was just counted may already use it.
AM_STD::Mutex g_instanceLock;
uint8_t g_sharedTable[QuintarXR_AudioMan::kSharedTableBytes];
char g_versionText[16] = {};

} // namespace

QuintarXR_AudioMan::QuintarXR_AudioMan(uint32_t pluginID) : AM_AudioMan(nullptr, kOutputChannels)
{
    registerPluginID(pluginID);
    if (pluginID != 0 && !getInstanceRecord())
        AM_STD::log("ALERT! No free instance record for Plug-In ID %X, the instance is not counted",
                    pluginID);
    nameProduct();
    std::lock_guard<AM_STD::Mutex> guard(g_instanceLock);
    if (g_liveInstances.load(std::memory_order_relaxed) == 0)
        std::memset(g_sharedTable, 0xFF, sizeof g_sharedTable);
    g_liveInstances.fetch_add(1, std::memory_order_relaxed);
}

QuintarXR_AudioMan::~QuintarXR_AudioMan()
{
    std::lock_guard<AM_STD::Mutex> guard(g_instanceLock);
    g_liveInstances.fetch_sub(1, std::memory_order_relaxed);
}

void QuintarXR_AudioMan::nameProduct()
{
    AM_STD::sprintv(descriptor.productName, "%s", kProductName);
    AM_STD::sprintv(descriptor.makerName, "%s", kMakerName);
    descriptor.productNumber = kProductNumber;
    AM_STD::sprintv(descriptor.notice, "%s", kNotice);
    if (!isProduct())
        return;
    AM_STD::sprintv(descriptor.displayName, "%s %s", kProductName, versionText());
    AM_STD::sprintv(descriptor.name, "%s", kProductName);
    // The product's AAX parameters carry their long names alone.
    descriptor.modulePrefixedNames = 0;
    descriptor.versionWord = kVersionWord;
}

uint8_t* QuintarXR_AudioMan::getSharedTable()
{
    return isProduct() ? g_sharedTable : nullptr;
}

int32_t QuintarXR_AudioMan::liveInstanceCount()
{
    return g_liveInstances.load(std::memory_order_relaxed);
}

const char* QuintarXR_AudioMan::versionText()
{
    static const bool filled = []()
    {
        AM_STD::sprintv(g_versionText, "%d.%d.%d", 1, 0, 1);
        return true;
    }();
    (void)filled;
    return g_versionText;
}

const char* QuintarXR_AudioMan::noticeText()
{
    return kNotice;
}

const AM_String32* QuintarXR_AudioMan::triggerSourceNames()
{
    static const AM_String32 names[kTriggerSourceCount] = {"Gate", "Loop", "LFO1", "ModSeq1",
                                                           "ModSeq2"};
    return names;
}

void QuintarXR_AudioMan::adjustParameters()
{
    setupParameters();
}

void QuintarXR_AudioMan::loadInitialState()
{
    loadDefaultState();
}

void QuintarXR_AudioMan::loadDefaultState()
{
    if (!isProduct())
        return;
    setStateInfo(initialPreset(), initialPresetLength(), 0);
}
