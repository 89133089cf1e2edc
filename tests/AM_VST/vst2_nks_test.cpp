// The NKS vendor-specific channel of the VST2 plug-in: property requests
// and the key-light, key-colour and assignment messages to the host.
#include "VstRig.h"

#include "presets/NKS_ControllerAssignmentChunk.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace
{

using vst_test::FakeAudioMan;
using vst_test::PluginRig;

// Packs the request into the upper 16 bits and the property into the lower 16, so 0x4E49 and 0x0C
// give 0x4E49000C. The property must stay below 0x10000, or its upper bits would be mixed into the
// request.
constexpr VstInt32 selector(uint32_t request, uint32_t property)
{
    return static_cast<VstInt32>((request << 16) | property);
}

TEST(Vst2Nks, PropertyGetsWriteTheirValues)
{
    PluginRig rig;
    rig.make();
    uint8_t buffer[16] = {};
    int32_t i32 = -1;
    int64_t i64 = -1;
    EXPECT_EQ(rig.dispatch(effVendorSpecific, selector(0x4E49, 0x0C), 0, buffer), 1);
    std::memcpy(&i32, buffer, 4);
    EXPECT_EQ(i32, 3);
    // The buffer still holds the 3 from the request before, so reading back 0 shows that this
    // request wrote its own four bytes.
    EXPECT_EQ(rig.dispatch(effVendorSpecific, selector(0x4E49, 0x0D), 0, buffer), 1);
    std::memcpy(&i32, buffer, 4);
    EXPECT_EQ(i32, 0);
    buffer[0] = 0;
    EXPECT_EQ(rig.dispatch(effVendorSpecific, selector(0x4E49, 0x1C), 0, buffer), 1);
    EXPECT_EQ(buffer[0], 1);
    EXPECT_EQ(rig.dispatch(effVendorSpecific, selector(0x4E49, 0x20), 0, buffer), 1);
    std::memcpy(&i64, buffer, 8);
    EXPECT_EQ(i64, 1);
    // Missing data, an unknown property and an unknown request each answer 0.
    EXPECT_EQ(rig.dispatch(effVendorSpecific, selector(0x4E49, 0x0C), 0, nullptr), 0);
    EXPECT_EQ(rig.dispatch(effVendorSpecific, selector(0x4E49, 0x55), 0, buffer), 0);
    EXPECT_EQ(rig.dispatch(effVendorSpecific, selector(0x1234, 0x0C), 0, buffer), 0);
}

TEST(Vst2Nks, PropertyInfoWritesSizeAndSettableFlag)
{
    const std::tuple<uint32_t, int64_t, uint8_t> cases[] = {
        {0x0C, 4, 0}, {0x0D, 4, 1}, {0x1C, 1, 0}, {0x20, 8, 1}};
    PluginRig rig;
    rig.make();
    for (const auto& [property, size, settable] : cases)
    {
        // The answer takes nine bytes: the size as a 64-bit integer in bytes 0 to 7 and the
        // settable flag in byte 8. For 0x0D that is 4 followed by 1.
        uint8_t buffer[9] = {};
        EXPECT_EQ(rig.dispatch(effVendorSpecific, selector(0x4E69, property), 0, buffer), 1);
        int64_t gotSize = 0;
        std::memcpy(&gotSize, buffer, 8);
        EXPECT_EQ(gotSize, size) << property;
        EXPECT_EQ(buffer[8], settable) << property;
        // Unlike a value request, an info request without a buffer still answers 1, provided the
        // property is known.
        EXPECT_EQ(rig.dispatch(effVendorSpecific, selector(0x4E69, property), 0, nullptr), 1);
    }
    EXPECT_EQ(rig.dispatch(effVendorSpecific, selector(0x4E69, 0x30), 0, nullptr), 0);
}

TEST(Vst2Nks, PropertySetsNeedTheirSize)
{
    PluginRig rig;
    rig.make();
    // The sets are observed through the log, so the capture has to exist before the first of them.
    qxr_test::LogCapture log;
    int32_t mode = 2;
    EXPECT_EQ(rig.dispatch(effVendorSpecific, selector(0x6E69, 0x0D), 4, &mode), 1);
    mode = 1;
    EXPECT_EQ(rig.dispatch(effVendorSpecific, selector(0x6E69, 0x0D), 4, &mode), 1);
    // A value outside the usual modes is accepted too. The three values 2, 1 and 9 account for the
    // three view messages checked at the end.
    mode = 9;
    EXPECT_EQ(rig.dispatch(effVendorSpecific, selector(0x6E69, 0x0D), 4, &mode), 1);
    // The size has to match the property: two bytes for a four-byte value are refused, and so is a
    // null pointer.
    EXPECT_EQ(rig.dispatch(effVendorSpecific, selector(0x6E69, 0x0D), 2, &mode), 0);
    EXPECT_EQ(rig.dispatch(effVendorSpecific, selector(0x6E69, 0x0D), 4, nullptr), 0);
    int64_t version = 2;
    EXPECT_EQ(rig.dispatch(effVendorSpecific, selector(0x6E69, 0x20), 8, &version), 1);
    EXPECT_EQ(rig.dispatch(effVendorSpecific, selector(0x6E69, 0x20), 4, &version), 0);
    // Here the value argument is itself the payload: the 3 turns up in the log message, and no
    // data pointer is needed.
    EXPECT_EQ(rig.dispatch(effVendorSpecific, selector(0x6E69, 0x22), 3, nullptr), 1);
    EXPECT_TRUE(log.contains("Set the plugin to compact view"));
    EXPECT_TRUE(log.contains("Set the plugin to big view"));
    EXPECT_TRUE(log.contains("Set the plugin to not embedded view"));
    EXPECT_TRUE(log.contains("Current nks version of the host is: 2"));
    EXPECT_TRUE(log.contains("nks::vse::CONTROLLER_ASSIGNMENTS_CHANGED 3"));
}

TEST(Vst2Nks, KeyColoursGoToAHostThatTakesThem)
{
    // The pairs agree with value * 15 / 100 cut to a whole number: 50 gives 7.5 and is sent as 7.
    const std::pair<int32_t, uint8_t> cases[] = {{100, 15}, {50, 7}, {0, 0}};
    for (const auto& [value, colour] : cases)
    {
        PluginRig rig;
        rig.host.canDo.insert("NIMKPIVendorSpecificCallbacks");
        rig.make();
        AM_VST_base::hostCallback(4, value, rig.plugin, 0);
        // The messages are read only after this further host call, here and after the other
        // callbacks.
        rig.nextCall();
        const auto messages = rig.host.vendorMessages();
        // One callback yields one message per MIDI key, in key order, each carrying the pair key
        // and colour.
        ASSERT_EQ(messages.size(), 128u);
        for (size_t key = 0; key < messages.size(); ++key)
        {
            EXPECT_EQ(messages[key].index, static_cast<VstInt32>(0x4B490014));
            EXPECT_EQ(messages[key].data,
                      (std::vector<uint8_t>{static_cast<uint8_t>(key), colour}));
        }
    }
    // This host does not announce the capability, so neither the colour callback nor the key-state
    // callback may send anything.
    PluginRig rig;
    rig.make();
    AM_VST_base::hostCallback(4, 100, rig.plugin, 0);
    rig.nextCall();
    AM_VST_base::hostCallback(7, 0, rig.plugin, 0);
    rig.nextCall();
    EXPECT_TRUE(rig.host.vendorMessages().empty());
}

// The dummy parameter comes first so that the key state gets id 1 rather than 0. Its block of 16
// bytes holds 128 bits, one for each key.
void keyStateTable(FakeAudioMan& fake)
{
    const int32_t vcc = fake.addModule("VCC");
    fake.addParameter(vcc, "Dummy", "Dummy", 1, 0, 1, "", false);
    const int32_t id = fake.addParameter(vcc, "KeyP", "Key state", 4, 0, 16, "", false);
    fake.blocks[static_cast<size_t>(id)].assign(16, 0);
}

TEST(Vst2Nks, KeyStateChangesAreSentBitByBit)
{
    PluginRig rig(&keyStateTable);
    rig.host.canDo.insert("NIMKPIVendorSpecificCallbacks");
    rig.make();
    ASSERT_EQ(rig.plugin->getKeyStateParameter(), 1);
    std::vector<uint8_t>& keys = rig.fake->blocks[1];
    // Returns the data of the messages since the last call and clears the record, so every check
    // sees only its own round.
    const auto sent = [&]()
    {
        std::vector<std::vector<uint8_t>> out;
        for (const auto& call : rig.host.vendorMessages())
        {
            EXPECT_EQ(call.index, static_cast<VstInt32>(0x4B490013));
            out.push_back(call.data);
        }
        rig.host.calls.clear();
        return out;
    };
    // Bit 4 of byte 7 is key 7 * 8 + 4 = 60.
    keys[7] = 0x10; // key 60
    AM_VST_base::hostCallback(7, 0, rig.plugin, 0);
    rig.nextCall();
    EXPECT_EQ(sent(), (std::vector<std::vector<uint8_t>>{{60, 127}}));
    // Key 60 is still held, but only the newly set bit is sent: bit 0 of byte 8, key 64.
    keys[8] = 0x01; // key 64
    AM_VST_base::hostCallback(7, 0, rig.plugin, 0);
    rig.nextCall();
    EXPECT_EQ(sent(), (std::vector<std::vector<uint8_t>>{{64, 127}}));
    AM_VST_base::hostCallback(7, 0, rig.plugin, 0);
    rig.nextCall();
    EXPECT_TRUE(sent().empty());
    // Both keys are released at once, which gives one message per changed bit in ascending key
    // order, with 0 in place of 127.
    keys[7] = 0;
    keys[8] = 0;
    AM_VST_base::hostCallback(7, 0, rig.plugin, 0);
    rig.nextCall();
    EXPECT_EQ(sent(), (std::vector<std::vector<uint8_t>>{{60, 0}, {64, 0}}));
}

// The layout stores addresses of the parameter entries, so both parameters are added before the
// addresses are taken.
void layoutTable(FakeAudioMan& fake)
{
    const int32_t osc = fake.addModule("Osc");
    fake.addParameter(osc, "Pitch", "Pitch", 1, 0, 1, "", true);
    fake.addParameter(osc, "Shape", "Shape", 1, 0, 1, "", true);
    fake.layout = {{"Main", {{"Osc", {{"Pitch", &fake.params[0]}, {"Shape", &fake.params[1]}}}}}};
}

TEST(Vst2Nks, ControllerAssignmentsAreBuiltFromTheEngineLayout)
{
    PluginRig rig(&layoutTable);
    rig.host.canDo.insert("NIMKPIVendorSpecificCallbacks");
    rig.make();
    // The expected bytes come from the same chunk class, so the test covers which layout is sent
    // and how, not the format of the chunk.
    std::string expected;
    ControllerAssignmentChunk(rig.fake->layout).write(expected);
    // The second round shows that a repeated callback asks the engine for the layout again and
    // sends the whole chunk again.
    for (int round = 0; round < 2; ++round)
    {
        rig.host.calls.clear();
        AM_VST_base::hostCallback(5, 0, rig.plugin, 0);
        rig.nextCall();
        const auto messages = rig.host.vendorMessages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].index, static_cast<VstInt32>(0x4B490022));
        EXPECT_EQ(std::string(messages[0].data.begin(), messages[0].data.end()), expected);
    }
    EXPECT_EQ(rig.fake->layoutRequests, (std::vector<std::pair<int32_t, int32_t>>{{5, 8}, {5, 8}}));
}

TEST(Vst2Nks, AnEmptyLayoutSendsNothingAndIsLogged)
{
    PluginRig rig;
    rig.host.canDo.insert("NIMKPIVendorSpecificCallbacks");
    rig.make();
    qxr_test::LogCapture log;
    AM_VST_base::hostCallback(5, 0, rig.plugin, 0);
    rig.nextCall();
    EXPECT_TRUE(rig.host.vendorMessages().empty());
    EXPECT_TRUE(log.contains("nks::vse controller assignments not sent: no pages!"));

    // This rig has a layout but its host lacks the capability, so the engine must not even be
    // asked for the layout.
    PluginRig deaf(&layoutTable);
    deaf.make();
    AM_VST_base::hostCallback(5, 0, deaf.plugin, 0);
    deaf.nextCall();
    EXPECT_TRUE(deaf.fake->layoutRequests.empty());
    EXPECT_TRUE(deaf.host.vendorMessages().empty());
}

} // namespace
