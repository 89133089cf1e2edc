// What the AAX parameters object needs of its editor's view interface, and
// the custom-data identifiers of the private channel between the two.
#pragma once

#include <cstdint>

class AM_AAX_ViewInterface
{
public:
    virtual ~AM_AAX_ViewInterface() = default;
    // Thread: the thread on which the engine reports the change. Updates the
    // controls of the internal parameter index; value points to its value.
    virtual void extern_setParameter(int32_t index, const float* value, bool published) = 0;
    // Thread: as above. Refreshes the editor after a new preset or state.
    virtual void presentPresetChanged() = 0;
};

namespace AM_AAX
{
// Custom-data identifiers. Any other identifier addresses the internal
// parameter of that index.
enum CustomDataID : uint32_t
{
    k_PropertySize = 1000000,
    k_ParamInfoList = 1000001,
    k_ModuleList = 1000002,
    k_ValueString = 1000003,
    k_PluginInfo = 1000004,
    k_State = 1000005,
    k_ViewInterface = 1000006,
    k_AudioMan = 1000007,
    k_ProcessID = 1000008,
};

constexpr uint32_t kParamInfoBytes = 224;
constexpr uint32_t kModuleInfoBytes = 68;
constexpr uint32_t kPluginInfoBytes = 1240;
constexpr uint32_t kValueStringTextBytes = 32;

// The in-place record of k_ValueString.
struct ValueStringRequest
{
    int32_t index; // internal parameter index
    float value;
    char text[kValueStringTextBytes];
};
static_assert(sizeof(ValueStringRequest) == 40, "k_ValueString records are 40 bytes");

// The record an editor gives with k_ViewInterface: the view is accepted only
// when processID is the identifier k_ProcessID gives (the editor runs in
// this process); a null view withdraws it.
struct ViewRegistration
{
    uint64_t processID;
    AM_AAX_ViewInterface* view;
};
static_assert(sizeof(ViewRegistration) == 16, "k_ViewInterface records are 16 bytes");
} // namespace AM_AAX
