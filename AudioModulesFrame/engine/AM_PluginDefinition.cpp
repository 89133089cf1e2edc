// The plug-in definition table: this library holds one instrument.
#include "AudioModulesFrame/engine/AM_PluginDefinition.h"

#include "AudioModulesFrame/foundation/AM_STD_Guard.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"

#include <cstring>

namespace
{

// Holds the plug-in rows as constant data and finds them by name, identifier or position. Each
// search walks from the first row and stops at the first row whose pluginID is 0, so the ending
// row must stay last and real rows must have a non-zero identifier. Returned pointers refer to
// this static table, so callers do not free them.
constexpr AM_PluginDefinition kDefinitions[] = {
    {0, AM_fourCharCode("vQXR"), 2, "QuintarXR", AM_fourCharCode("VXfX"), "vexo", 0, 2, 1, 1200,
     600},
    {0, 0, 0, nullptr, 0, nullptr, 0, 0, 0, 0, 0},
};
static_assert(sizeof kDefinitions / sizeof kDefinitions[0] <= AM_PluginDefinition::kMaxRows);

} // namespace

const AM_PluginDefinition* AM_getPluginDefinitions()
{
    return kDefinitions;
}

const AM_PluginDefinition* AM_getPluginDefinitionByName(const char* name)
{
    if (!name)
        return nullptr;
    // The identifier is tested before the body runs because the ending row has a null name, which
    // strcmp must not receive.
    for (int32_t i = 0; i < AM_PluginDefinition::kMaxRows && kDefinitions[i].pluginID != 0; ++i)
    {
        if (std::strcmp(kDefinitions[i].name, name) == 0)
            return &kDefinitions[i];
    }
    return nullptr;
}

const AM_PluginDefinition* AM_getPluginDefinitionByID(uint32_t pluginID)
{
    if (pluginID == 0)
        return nullptr;
    for (int32_t i = 0; i < AM_PluginDefinition::kMaxRows && kDefinitions[i].pluginID != 0; ++i)
    {
        if (kDefinitions[i].pluginID == pluginID)
            return &kDefinitions[i];
    }
    return nullptr;
}

const char* getPlugName(int32_t index)
{
    return AM_STD::callGuarded("getPlugName", static_cast<const char*>(nullptr),
                               [index]() -> const char*
                               {
                                   AM_STD::log("getPlugName %d", index);
                                   for (int32_t i = 0; i < AM_PluginDefinition::kMaxRows &&
                                                       kDefinitions[i].pluginID != 0;
                                        ++i)
                                   {
                                       // Comparing positions instead of indexing with the argument
                                       // keeps a bad index from reading outside the table: 0 gives
                                       // "QuintarXR", while -1 and 1 match no row and give null.
                                       if (i == index)
                                           return kDefinitions[i].name;
                                   }
                                   return nullptr;
                               });
}
