// The NKS vendor-specific channel of the VST2 plug-in and the creation of
// the plug-in for a host.
#include "AM_VST/common/AM_VST_Edit.h"

#include "AM_VST/common/AM_VST_UiTick.h"

#include "AudioModulesFrame/engine/AM_AudioManager.h"
#include "AudioModulesFrame/engine/AM_PluginDefinition.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_STD_Memory.h"
#include "AudioModulesFrame/framework/AM_RelaxedValue.h"
#include "AudioModulesFrame/framework/ParamInfo.h"
#include "presets/NKS_ControllerAssignmentChunk.h"

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace
{

// One row of the property table. Both the get and the info request look a property up here, so an
// id without a row is answered with 0 by either.
struct Property
{
    uint32_t id;
    // Eight bytes wide because the info request copies this field to the host as it stands.
    int64_t size;
    uint8_t settable;
};

// The properties the channel answers with their size and settability.
constexpr Property kProperties[] = {
    {0x0C, 4, 0},
    {0x0D, 4, 1},
    {0x1C, 1, 0},
    {0x20, 8, 1},
};

// The pointer returned leads into the constant table, so it stays valid and is never freed; null
// means the id is unknown.
const Property* findProperty(uint32_t id)
{
    for (const Property& property : kProperties)
        if (property.id == id)
            return &property;
    return nullptr;
}

// Any mode other than 1 and 2, negative ones included, reads as "not embedded".
const char* viewModeName(int32_t mode)
{
    if (mode == 2)
        return "compact";
    return mode == 1 ? "big" : "not embedded";
}

} // namespace

AM_VST_Edit::AM_VST_Edit(audioMasterCallback host, uint32_t pluginCode)
    : AM_VST_base(host, pluginCode)
{
}

AM_VST_Edit::~AM_VST_Edit()
{
    // The buffer comes from AM_MALLOC in buildControllerAssignments, so it has to go back through
    // AM_FREE and not through delete.
    if (lastControllerAssignments)
        AM_FREE(lastControllerAssignments);
    lastControllerAssignments = nullptr;
}

VstIntPtr AM_VST_Edit::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                  float opt)
{
    // The null test has to come before strcmp, which would read through the pointer. Every other
    // capability text falls through to the base.
    if (opcode == effCanDo && ptr &&
        std::strcmp(static_cast<const char*>(ptr), "NKSCallbacks") == 0)
    {
        AM_STD::log("nks::vse::effect_can_nks_string()");
        return 1;
    }
    return AM_VST_base::dispatcher(opcode, index, value, ptr, opt);
}

VstIntPtr AM_VST_Edit::vendorSpecific(VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    (void)opt;
    // The index packs two numbers: 0x4E49000C splits into request 0x4E49 and property id 0x0C.
    const uint32_t request = (static_cast<uint32_t>(index) >> 16) & 0xFFFF;
    const uint32_t id = static_cast<uint32_t>(index) & 0xFFFF;
    switch (request)
    {
        case kPropertyGet:
        {
            AM_STD::log("nks::vse::PROPERTY_GET");
            // The length in value is not consulted for a get, so the host's buffer must have room
            // for the size listed in the table.
            if (!ptr || !findProperty(id))
                return 0;
            if (id == 0x0C || id == 0x0D)
            {
                const int32_t answer = id == 0x0C ? 3 : 0;
                std::memcpy(ptr, &answer, sizeof answer);
            }
            else if (id == 0x1C)
                *static_cast<uint8_t*>(ptr) = 1;
            else
            {
                // The lookup above let only the four table ids through, so this branch is 0x20. A
                // row added to the table without a branch of its own would land here and write
                // eight bytes.
                const int64_t version = 1;
                std::memcpy(ptr, &version, sizeof version);
            }
            return 1;
        }
        case kPropertyInfo:
        {
            AM_STD::log("nks::vse::PROPERTY_INFO");
            const Property* property = findProperty(id);
            if (!property)
                return 0;
            // The answer takes nine bytes: the size in the first eight, then the settable flag at
            // offset 8. Without a buffer the request still answers 1, which tells the host that
            // the property exists.
            if (ptr)
            {
                std::memcpy(ptr, &property->size, sizeof property->size);
                static_cast<uint8_t*>(ptr)[sizeof property->size] = property->settable;
            }
            return 1;
        }
        case kPropertySet:
        {
            AM_STD::log("nks::vse::PROPERTY_SET");
            // This id is a message and has no row in the property table, so it is handled before
            // the properties. It is answered with 1 even when value is 0; only the log line
            // depends on the value.
            if (id == kControllerAssignmentsMessage)
            {
                if (value != 0)
                    AM_STD::log("nks::vse::CONTROLLER_ASSIGNMENTS_CHANGED %d",
                                static_cast<int32_t>(value));
                return 1;
            }
            // For a set, value carries the byte count of the data. Demanding exactly 4 keeps the
            // copy below within what the host passed.
            if (id == 0x0D && ptr && value == 4)
            {
                int32_t mode = 0;
                std::memcpy(&mode, ptr, sizeof mode);
                AM_STD::log("Set the plugin to %s view", viewModeName(mode));
                return 1;
            }
            if (id == 0x20 && ptr && value == 8)
            {
                int64_t version = 0;
                std::memcpy(&version, ptr, sizeof version);
                AM_STD::log("Current nks version of the host is: %d",
                            static_cast<int32_t>(version));
                return 1;
            }
            // Reached for unknown ids, for the properties that are not settable, and for a
            // settable one with no data or the wrong length.
            return 0;
        }
        default:
            return AM_VST_base::vendorSpecific(index, value, ptr, opt);
    }
}

bool AM_VST_Edit::hostTakesMessages()
{
    char text[] = "NIMKPIVendorSpecificCallbacks";
    // A host may answer that it does not know (0) or that it cannot (negative); both count as no.
    return canHostDo(text) > 0;
}

bool AM_VST_Edit::sendToHost(uint16_t message, void* data, int32_t size)
{
    if (!hostTakesMessages())
        return false;
    // The selector goes in the high half and the message in the low half, so the key state message
    // 0x13 gives 0x4B490013.
    const auto index = static_cast<VstInt32>((kHostMessage << 16) | message);
    return callHost(audioMasterVendorSpecific, index, size, data, 0.0f) == 1;
}

void AM_VST_Edit::onHostCallback(int32_t code, int32_t value)
{
    AM_VST_base::onHostCallback(code, value);
    if (!audioMan)
        return;
    switch (code)
    {
        case 4:
            // The value is stored before the notice is raised, so the delivery that sees the
            // notice finds it. Several requests before one delivery leave only the last value to
            // be sent.
            keyColourValue.store(value);
            raiseNotice(kNoticeKeyColours);
            return;
        case 5:
            raiseNotice(kNoticeControllerAssignments);
            return;
        case 7:
            raiseNotice(kNoticeKeyState);
            return;
        default:
            return;
    }
}

void AM_VST_Edit::sendNotices(uint32_t notices)
{
    AM_VST_base::sendNotices(notices);
    if (!audioMan)
        return;
    // Key colours need nothing but the atomic value, so they go out without the lock.
    if (notices & kNoticeKeyColours)
        sendKeyColours(keyColourValue.load());
    const bool assignments =
        (notices & kNoticeControllerAssignments) && hostTakesMessages() && editor;
    // The host is asked before the keys are compared, because keyStateChanges moves the remembered
    // state on. Comparing for a host that takes no messages would use the changes up.
    const bool keys = (notices & kNoticeKeyState) && keyStateParameter > 0 && hostTakesMessages();
    if (!assignments && !keys)
        return;
    // What the messages carry is read from the engine under the lock; the
    // host hears it after.
    int32_t assignmentBytes = 0;
    std::vector<std::array<uint8_t, 2>> keyChanges;
    {
        // The hold ends with this block, before any message is sent, so the host is not called
        // while this function holds the lock.
        AM_VST_UiTick::Hold hold(AM_VST_UiTick::lock());
        if (assignments)
            assignmentBytes = buildControllerAssignments();
        if (keys)
            keyStateChanges(keyChanges);
    }
    if (assignmentBytes > 0)
        sendToHost(kControllerAssignmentsMessage, lastControllerAssignments, assignmentBytes);
    for (std::array<uint8_t, 2>& change : keyChanges)
        sendToHost(kKeyStateMessage, change.data(), 2);
}

void AM_VST_Edit::sendKeyColours(int32_t value)
{
    // Scales 0 to 100 down to 0 to 15 with the fraction dropped: 100 gives 15, 50 gives 7 and 6
    // gives 0.
    const auto colour = static_cast<uint8_t>(value * 15 / 100);
    for (int32_t key = 0; key < 128; ++key)
    {
        uint8_t bytes[2] = {static_cast<uint8_t>(key), colour};
        sendToHost(kKeyColourMessage, bytes, 2);
    }
}

int32_t AM_VST_Edit::buildControllerAssignments()
{
    std::vector<AM_ControllerLayoutPage> layout;
    audioMan->getControllerLayout(5, static_cast<int32_t>(ControllerAssignmentChunk::kSlotsPerPage),
                                  layout);
    std::string bytes;
    try
    {
        ControllerAssignmentChunk(layout).write(bytes);
    }
    catch (const std::exception& error)
    {
        // This product's layout is empty, so the chunk has no pages: there
        // is nothing a host could take.
        AM_STD::log("nks::vse controller assignments not sent: %s", error.what());
        return 0;
    }
    // The old buffer is released only once the new chunk has been written; when writing throws,
    // the earlier bytes stay. The member keeps the new bytes alive for sendNotices, which sends
    // them after the lock is released.
    if (lastControllerAssignments)
        AM_FREE(lastControllerAssignments);
    lastControllerAssignments = static_cast<uint8_t*>(AM_MALLOC(bytes.size()));
    if (!lastControllerAssignments)
        return 0;
    std::memcpy(lastControllerAssignments, bytes.data(), bytes.size());
    return static_cast<int32_t>(bytes.size());
}

void AM_VST_Edit::keyStateChanges(std::vector<std::array<uint8_t, 2>>& changes)
{
    const ParamInfo* info = audioMan->getParamInfo(keyStateParameter, false);
    const auto* block =
        static_cast<const uint8_t*>(audioMan->getParameterValueComplex(keyStateParameter));
    // The block is read only when it is a data block whose maxValue, taken as its length, covers
    // kKeyStateBytes; a shorter one would be read past its end.
    if (!info || !block || !info->isDataBlock() ||
        info->maxValue < static_cast<float>(kKeyStateBytes))
        return;
    // The audio side writes the bits meanwhile.
    uint8_t bits[kKeyStateBytes];
    AM_Relaxed::loadBytes(bits, block, kKeyStateBytes);
    for (int32_t i = 0; i < kKeyStateBytes; ++i)
    {
        const uint8_t now = bits[i];
        const uint8_t before = lastKeyState[i];
        if (now == before)
            continue;
        for (int32_t bit = 0; bit < 8; ++bit)
        {
            const uint8_t mask = static_cast<uint8_t>(1u << bit);
            if (((now ^ before) & mask) == 0)
                continue;
            // Bit 0 of byte 0 is key 0. With byte 7 going from 0x00 to 0x11, bits 0 and 4 differ,
            // so keys 56 and 60 are added, each with 127.
            changes.push_back({static_cast<uint8_t>(8 * i + bit),
                               static_cast<uint8_t>((now & mask) != 0 ? 127 : 0)});
        }
        // Remembers the copied byte, not the live block, so a bit that the audio side flips after
        // the copy still shows as a change on the next call.
        lastKeyState[i] = now;
    }
}

AEffect* AM_VST_createPlugin(audioMasterCallback host)
{
    try
    {
        // The version is asked with a null effect because no plug-in exists yet, and before the
        // lock is taken.
        if (!host || host(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0)
            return nullptr;
        // The engine's engage starts its timer among the process's timers,
        // which the user-interface tick may be running.
        AM_VST_UiTick::Hold hold(AM_VST_UiTick::lock());
        auto* plugin = new AM_VST_Edit(host, AM_fourCharCode("vQXR"));
        plugin->setEditor(new AM_VST_Editor(plugin));
        return plugin->getAeffect();
    }
    catch (...)
    {
        // The caller is a host reached through a C interface, so no exception may pass this point;
        // null is the answer instead.
        AM_STD::log("ALERT! the VST2 plug-in could not be created");
        return nullptr;
    }
}
