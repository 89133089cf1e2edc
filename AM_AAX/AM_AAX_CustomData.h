// What the AAX parameters object needs of its editor's view, the
// custom-data identifiers of the private channel between the two, and the
// checked handles through which the parameters object reaches a view: a
// view is registered by a process-wide handle and its liveness tag, never
// by an address taken from a data block.
#pragma once

#include <cstdint>

struct AM_InterComMessage;

class AM_AAX_ViewSeam
{
public:
    // The tag a live view carries ("auVI").
    static constexpr uint32_t kLiveTag = 0x61755649;

    // Takes a handle of the process-wide table (user-interface thread).
    AM_AAX_ViewSeam();
    // Gives the handle back: from then on it resolves to nothing.
    virtual ~AM_AAX_ViewSeam();
    AM_AAX_ViewSeam(const AM_AAX_ViewSeam&) = delete;
    AM_AAX_ViewSeam& operator=(const AM_AAX_ViewSeam&) = delete;

    // Thread: the thread on which the engine reports the change. Updates the
    // controls of the internal parameter index; value points to its value.
    virtual void extern_setParameter(int32_t index, const float* value, bool published) = 0;
    // Thread: as above. Refreshes the editor after a new preset or state.
    virtual void presentPresetChanged() = 0;
    // Thread: user interface. One message of the instance's InterCom ring
    // (a new MIDI assignment map, a warning for the musician); every open
    // view is handed each message. A view that hears none ignores it.
    virtual void receiveInterCom(const AM_InterComMessage& message) { (void)message; }

    uint32_t viewHandle() const { return handle; }
    uint32_t liveTag() const { return tag; }
    // The live view of a handle whose tag matches; null for a handle that
    // was never given, one given back, or a wrong tag. Thread: any.
    static AM_AAX_ViewSeam* resolve(uint32_t handle, uint32_t tag);

private:
    uint32_t handle = 0;
    uint32_t tag = kLiveTag;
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
// this process) and the handle resolves to a live view with that tag. A
// host may open more than one view on an instance: each accepted view is
// kept beside the others. A record with a view's handle and a tag of 0
// withdraws that view alone; a handle of 0 withdraws every view.
struct ViewRegistration
{
    uint64_t processID;
    uint32_t handle;
    uint32_t liveTag;
};
static_assert(sizeof(ViewRegistration) == 16, "k_ViewInterface records are 16 bytes");

// The record that registers the view from this process; null withdraws
// every view.
ViewRegistration registrationOf(const AM_AAX_ViewSeam* view);
// The record that withdraws this view alone, leaving the others registered.
ViewRegistration withdrawalOf(const AM_AAX_ViewSeam& view);
// The identifier k_ProcessID gives.
uint64_t currentProcessID();
} // namespace AM_AAX
