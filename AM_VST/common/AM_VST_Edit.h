// The VST2 plug-in class that the entry function creates: the plug-in
// object with the NKS vendor-specific channel (property requests from the
// host, key lights, key colours and controller assignments to the host).
#pragma once

#include "AM_VST/common/AM_VST_base.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

class AM_VST_Edit : public AM_VST_base
{
public:
    // Request selectors: the high 16 bits of the vendor-specific index.
    static constexpr uint32_t kPropertyGet = 0x4E49;
    static constexpr uint32_t kPropertyInfo = 0x4E69;
    static constexpr uint32_t kPropertySet = 0x6E69;
    // The high 16 bits of the index of a message to the host.
    static constexpr uint32_t kHostMessage = 0x4B49;
    static constexpr uint16_t kKeyStateMessage = 0x13;
    static constexpr uint16_t kKeyColourMessage = 0x14;
    static constexpr uint16_t kControllerAssignmentsMessage = 0x22;

    AM_VST_Edit(audioMasterCallback host, uint32_t pluginCode);
    ~AM_VST_Edit() override;

    // Thread: the host's. Answers effCanDo "NKSCallbacks"; the rest goes to
    // the base.
    VstIntPtr dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                         float opt) override;
    // Thread: the host's main thread. 1 when the request was answered.
    VstIntPtr vendorSpecific(VstInt32 index, VstIntPtr value, void* ptr, float opt) override;
    // Codes 4 key colours, 5 controller assignments, 7 key state besides
    // the base's; their messages wait for the next delivery.
    void onHostCallback(int32_t code, int32_t value) override;

    // True when the host takes vendor-specific messages and answered 1.
    bool sendToHost(uint16_t message, void* data, int32_t size);

protected:
    void sendNotices(uint32_t notices) override;

private:
    static constexpr uint32_t kNoticeKeyColours = 4;
    static constexpr uint32_t kNoticeControllerAssignments = 8;
    static constexpr uint32_t kNoticeKeyState = 16;

    bool hostTakesMessages();
    void sendKeyColours(int32_t value);
    // With the lock held. Builds the NKS controller pages from the
    // engine's layout and keeps their bytes; their count, 0 when a layout
    // makes no chunk (logged).
    int32_t buildControllerAssignments();
    // With the lock held. The keys whose state changed since the last
    // call, each with 127 (down) or 0.
    void keyStateChanges(std::vector<std::array<uint8_t, 2>>& changes);

    uint8_t* lastControllerAssignments = nullptr;
    // The value of the last key-colour request.
    std::atomic<int32_t> keyColourValue{0};
};

// Thread: the host's main thread. The plug-in for a host callback, with its
// editor, or null when there is no host (a version answer of 0) or the
// plug-in cannot be created.
AEffect* AM_VST_createPlugin(audioMasterCallback host);
