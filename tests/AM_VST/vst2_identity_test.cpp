// The VST2 plug-in object's entry, identity, pins, capabilities, speaker
// arrangements, editor size and lifecycle, driven through its effect record.
#include "VstRig.h"

#include "support/LogCapture.h"
#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

namespace
{

using vst_test::FakeAudioMan;
using vst_test::PluginRig;

// The refusal has to come before the engine is built: after both attempts, a host version of 0 and
// a null callback, the factory's made pointer is still null.
TEST(Vst2Entry, AHostThatAnswersVersionZeroGetsNoPlugin)
{
    PluginRig rig;
    rig.host.version = 0;
    EXPECT_EQ(AM_VST_createPlugin(&vst_test::ScriptedHost::callback), nullptr);
    EXPECT_EQ(AM_VST_createPlugin(nullptr), nullptr);
    EXPECT_EQ(vst_test::FakeFactory::next().made, nullptr);
}

// Creates the plug-in directly instead of through rig.make(), so the test sees the raw record a
// host gets and must end the instance itself with effClose.
TEST(Vst2Entry, TheRecordCarriesTheProductIdentity)
{
    PluginRig rig;
    qxr_test::LogCapture log;
    AEffect* e = AM_VST_createPlugin(&vst_test::ScriptedHost::callback);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->magic, kEffectMagic);
    EXPECT_EQ(e->uniqueID, 0x76515852);
    EXPECT_EQ(e->flags, 0x131);
    EXPECT_EQ(e->numInputs, 0);
    EXPECT_EQ(e->numOutputs, 2);
    // The same 16 is looked for in the LATENCY log line below, so the record and the log have to
    // agree.
    EXPECT_EQ(e->initialDelay, 16);
    EXPECT_EQ(e->numPrograms, 1);
    EXPECT_EQ(e->resvd1, 0);
    EXPECT_EQ(e->user, nullptr);
    EXPECT_NE(e->process, nullptr);
    EXPECT_FLOAT_EQ(e->ioRatio, 1.0f);
    // Goes through the record's own function pointer, as a host does, with index, value and opt
    // left at zero.
    const auto call = [&](VstInt32 opcode, void* ptr = nullptr)
    { return e->dispatcher(e, opcode, 0, 0, ptr, 0.0f); };
    EXPECT_EQ(call(effGetPlugCategory), kPlugCategSynth);
    EXPECT_EQ(call(effGetVendorVersion), 0x10001);
    EXPECT_EQ(call(effGetVstVersion), 2400);
    char text[128] = {};
    call(effGetVendorString, text);
    EXPECT_STREQ(text, "vexo");
    call(effGetEffectName, text);
    EXPECT_STREQ(text, "QuintarXR");
    call(effGetProductString, text);
    EXPECT_STREQ(text, "QuintarXR 1.0.1");
    // 1985042514 is 0x76515852 in decimal, the uniqueID checked above.
    EXPECT_TRUE(log.contains("Setting plugin's unique ID to 1985042514"));
    EXPECT_TRUE(log.contains("LATENCY QuintarXR:16"));
    EXPECT_TRUE(log.contains("Hostname: 'TestHost'"));
    FakeAudioMan* fake = vst_test::FakeFactory::next().made;
    ASSERT_NE(fake, nullptr);
    EXPECT_TRUE(fake->engaged);
    EXPECT_STREQ(fake->getPluginAPI(), "VST2");
    // The flag lives in the test because the fake is gone once effClose returns; fake must not be
    // touched after that call.
    bool destroyed = false;
    fake->destroyed = &destroyed;
    EXPECT_EQ(call(effClose), 1);
    EXPECT_TRUE(destroyed);
}

// The plug-in object is still made when no engine stands behind it. Texts then come back as fixed
// placeholders, while numbers, chunk calls and the vendor version answer 0.
TEST(Vst2Entry, WithoutAnAudioManagerEveryCallAnswersSafely)
{
    PluginRig rig(nullptr, false);
    rig.make();
    EXPECT_EQ(rig.text(effGetEffectName), "empty fx");
    EXPECT_EQ(rig.text(effGetVendorString), "vexo fx");
    EXPECT_EQ(rig.text(effGetProductString), "empty fx");
    EXPECT_EQ(rig.text(effGetParamName, 0), "empty");
    EXPECT_EQ(rig.text(effGetParamDisplay, 0), "empty");
    EXPECT_FLOAT_EQ(rig.plugin->getParameter(0), 0.0f);
    void* data = nullptr;
    EXPECT_EQ(rig.dispatch(effGetChunk, 0, 0, &data), 0);
    // The text begins with a #pgm= line like a saved state, and the size passed is the whole
    // 32-byte array, zero padding included. The 0 is expected because there is no engine to take
    // the state.
    char chunk[32] = "#pgm=x\nsome state text";
    EXPECT_EQ(rig.dispatch(effSetChunk, 0, sizeof chunk, chunk), 0);
    float left[8] = {};
    float right[8] = {};
    float* outputs[] = {left, right};
    // The inputs pointer is null, as the record offers no inputs. The block counter reaches 1 even
    // so, which shows that the plug-in object counts blocks itself and not through the engine.
    rig.plugin->getAeffect()->processReplacing(rig.plugin->getAeffect(), nullptr, outputs, 8);
    EXPECT_EQ(rig.plugin->getBlockCounter(), 1u);
    EXPECT_EQ(rig.dispatch(effGetVendorVersion), 0);
}

// Sends opcodes straight after creation, with no effMainsChanged before them, the way a scanner
// queries a plug-in it will not play.
TEST(Vst2Entry, ScanningCallsBeforeResumeAreSafe)
{
    // No X server: the editor cannot open (a scanner's process has none).
    const qxr_test::ScopedEnvironment noDisplay("DISPLAY", nullptr);
    PluginRig rig;
    rig.make();
    char text[128] = {};
    // The answers are not compared: the check is that each call returns. All opcodes share one
    // writable buffer because some of them write text through ptr. 1000 lies beyond the opcodes
    // VST 2.4 defines.
    for (VstInt32 opcode : std::initializer_list<VstInt32>{
             effGetEffectName, effGetVendorString, effGetProductString, effGetPlugCategory,
             effGetVstVersion, effGetParamName, effGetParamLabel, effGetParamDisplay,
             effGetProgramName, effEditIdle, effEditClose, 31, 32, 43, 53, 70, 1000})
        rig.dispatch(opcode, 0, 0, text);
    // effEditGetRect hands back a pointer through ptr, so the address of the pointer is passed.
    // The size must be known without a display, whereas effEditOpen further down needs one and
    // answers 0.
    ERect* rect = nullptr;
    EXPECT_EQ(rig.dispatch(effEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_GT(rect->right, rect->left) << "the size the skin gives the editor";
    EXPECT_GT(rect->bottom, rect->top);
    EXPECT_EQ(rig.dispatch(effEditOpen, 0, 0, nullptr), 0);
}

// A host calls the dispatcher as a plain C function and cannot be expected to catch C++
// exceptions. The dispatcher has to turn one into the answer 0 and log its text, here "state
// failed".
TEST(Vst2Entry, AnExceptionInTheEngineDoesNotReachTheHost)
{
    PluginRig rig;
    rig.make();
    rig.fake->throwOnState = true;
    qxr_test::LogCapture log;
    void* data = nullptr;
    EXPECT_EQ(rig.dispatch(effGetChunk, 0, 0, &data), 0);
    EXPECT_TRUE(log.contains("ALERT! exception in the dispatcher: state failed"));
}

// The rig goes out of scope in every round, so each pass covers a full creation, resume and
// destruction. One reset per round shows that a resume resets the engine once and creation adds
// none.
TEST(Vst2Entry, InstancesAreCreatedAndDestroyedManyTimes)
{
    for (int round = 0; round < 20; ++round)
    {
        PluginRig rig;
        rig.make();
        rig.dispatch(effMainsChanged, 0, 1);
        EXPECT_EQ(rig.fake->resets, 1);
    }
}

TEST(Vst2Lifecycle, SuspendResumeAndSampleRateReachTheEngine)
{
    PluginRig rig;
    rig.make();
    qxr_test::LogCapture log;
    rig.dispatch(effSetSampleRate, 0, 0, nullptr, 96000.0f);
    EXPECT_DOUBLE_EQ(rig.fake->context.sampleRateDouble, 96000.0);
    EXPECT_FLOAT_EQ(rig.fake->context.sampleRateInverse, 1.0f / 96000.0f);
    // A rate of zero must leave the previous one standing; taken over, it would make
    // sampleRateInverse a division by zero.
    rig.dispatch(effSetSampleRate, 0, 0, nullptr, 0.0f);
    EXPECT_DOUBLE_EQ(rig.fake->context.sampleRateDouble, 96000.0);
    rig.dispatch(effMainsChanged, 0, 1);
    // A resume accounts for one reset, so the two rate calls above add just one between them.
    EXPECT_EQ(rig.fake->resets, 2);
    // Resuming is also where the plug-in asks the host for MIDI, and it must ask once.
    EXPECT_EQ(rig.host.count(audioMasterWantMidi), 1u);
    rig.dispatch(effMainsChanged, 0, 0);
    EXPECT_TRUE(log.contains("AM_VST_base::resume ()"));
    EXPECT_TRUE(log.contains("done AM_VST_base::suspend ()"));
    EXPECT_EQ(rig.dispatch(effStartProcess), 1);
    EXPECT_EQ(rig.dispatch(effStopProcess), 1);
}

// Each block has its own rig, destroyed before the next is made, because the name is settled at
// creation.
TEST(Vst2Lifecycle, TheHostNameComesFromTheHostOrTheProgram)
{
    {
        PluginRig rig;
        rig.host.productName = "Digital Performer";
        rig.make();
        EXPECT_STREQ(rig.fake->getHostName(), "Digital Performer");
    }
    {
        PluginRig rig;
        rig.host.productName.clear();
        rig.make();
        // With no product name from the host, the name of the running program is used. The
        // expected text is therefore this test binary's name and has to change if the binary is
        // renamed.
        EXPECT_STREQ(rig.fake->getHostName(), "AM_VST_tests");
    }
}

TEST(Vst2Lifecycle, DigitalPerformerSeesNoInputs)
{
    // The descriptor asks for an input bus, so the 0 inputs below come from the host's name and
    // not from the product's layout.
    PluginRig rig([](FakeAudioMan& fake) { fake.getProductDescriptor()->inputBusses = 1; });
    rig.host.productName = "Digital Performer";
    rig.make();
    EXPECT_EQ(rig.plugin->getAeffect()->numInputs, 0);
}

// One row of the pin table. inputs counts busses, not pins: 2 busses of 2 channels give input pins
// 0 to 3, and index 4 is refused.
struct PinCase
{
    uint32_t inputs;
    uint32_t channels;
    VstInt32 opcode;
    VstInt32 index;
    const char* expected; // label/shortLabel/flags, or "false"
};

// Folds a pin's answer into one string, so that a refused index and a wrong label both show up as
// a plain text mismatch.
std::string pinText(PluginRig& rig, VstInt32 opcode, VstInt32 index)
{
    VstPinProperties pin{};
    if (rig.dispatch(opcode, index, 0, &pin) == 0)
        return "false";
    // The short label is read as at most 7 characters, so a missing terminator cannot run the read
    // on; "Quinta1" fills all 7. The c_str() then cuts a shorter label at its first zero, which
    // would otherwise stay inside the string.
    return std::string(pin.label) + "/" + std::string(pin.shortLabel, 7).c_str() + "/" +
           std::to_string(pin.flags);
}

// Output labels count from 1 and input labels from 0. With two stereo input busses, pin 2 is the
// first channel of the second bus and carries the sidechain name, while pin 3 goes back to the
// numbered form. Flags fall from 3 to 1 for one channel, as the stereo bit is worth 2.
TEST(Vst2Pins, LabelsShortLabelsAndFlagsFollowTheBusLayout)
{
    const PinCase cases[] = {
        {0, 2, effGetOutputProperties, 0, "QuintarXR-Out1/Quinta1/3"},
        {0, 2, effGetOutputProperties, 1, "QuintarXR-Out2/Quinta2/3"},
        {0, 2, effGetOutputProperties, 2, "false"},
        {0, 2, effGetInputProperties, 0, "false"},
        {2, 2, effGetInputProperties, 0, "QuintarXR-In0/Quinta0/3"},
        {2, 2, effGetInputProperties, 2, "QuintarXR External Sidechain/Quinta2/3"},
        {2, 2, effGetInputProperties, 3, "QuintarXR-In3/Quinta3/3"},
        {2, 2, effGetInputProperties, 4, "false"},
        {1, 1, effGetOutputProperties, 0, "QuintarXR-Out1/Quinta1/1"},
        {1, 1, effGetInputProperties, 0, "QuintarXR-In0/Quinta0/1"},
    };
    for (const PinCase& c : cases)
    {
        // A static can be read by the lambda without a capture. It is assigned on its own line
        // because a static's initialiser runs just once and would keep the first row for the whole
        // loop.
        static PinCase current;
        current = c;
        PluginRig rig(
            [](FakeAudioMan& fake)
            {
                fake.getProductDescriptor()->inputBusses = current.inputs;
                fake.getProductDescriptor()->channelsPerBus = current.channels;
            });
        rig.make();
        EXPECT_EQ(pinText(rig, c.opcode, c.index), c.expected)
            << "inputs " << c.inputs << " channels " << c.channels << " index " << c.index;
    }
}

// The near misses, a trailing space, a capital R and an all-lowercase form, must answer 0, so the
// comparison may neither trim, ignore case nor match a prefix.
TEST(Vst2Capabilities, CanDoMatchesExactly)
{
    PluginRig rig;
    rig.make();
    const std::pair<const char*, VstIntPtr> cases[] = {
        {"receiveVstEvents", 1},
        {"receiveVstMidiEvent", 1},
        {"receiveVstTimeInfo", 1},
        {"2in2out", 1},
        {"plugAsChannelInsert", 1},
        {"plugAsSend", 1},
        {"2in2out ", 0},
        {"ReceiveVstEvents", 0},
        {"bypass", 0},
        {"hasCockosExtensions", 0},
        {"NKSCallbacks", 1},
        {"nkscallbacks", 0},
        {"", 0},
    };
    for (const auto& [text, expected] : cases)
    {
        // The dispatcher takes a non-const pointer, so each literal is copied into a writable
        // buffer first.
        char buffer[64] = {};
        std::snprintf(buffer, sizeof buffer, "%s", text);
        EXPECT_EQ(rig.dispatch(effCanDo, 0, 0, buffer), expected) << text;
    }
    EXPECT_EQ(rig.dispatch(effCanDo, 0, 0, nullptr), 0);
}

TEST(Vst2Capabilities, NksCallbacksAreAnnouncedInTheLog)
{
    PluginRig rig;
    rig.make();
    qxr_test::LogCapture log;
    char text[] = "NKSCallbacks";
    rig.dispatch(effCanDo, 0, 0, text);
    EXPECT_TRUE(log.contains("nks::vse::effect_can_nks_string()"));
}

// A heap arrangement of channels speakers, sized exactly.
std::unique_ptr<uint8_t[]> arrangement(VstInt32 channels, VstInt32 type)
{
    // The 8 bytes are the type and numChannels fields, 4 bytes each, followed by one record per
    // speaker. With 0 channels the block is those 8 bytes alone, so code that reads more speakers
    // than numChannels states leaves the allocation.
    const size_t bytes = 8 + sizeof(VstSpeakerProperties) * static_cast<size_t>(channels);
    std::unique_ptr<uint8_t[]> memory(new uint8_t[bytes]());
    auto* a = reinterpret_cast<VstSpeakerArrangement*>(memory.get());
    a->type = type;
    a->numChannels = channels;
    return memory;
}

// A typed view of the block, which stays owned by memory and must outlive the pointer.
VstSpeakerArrangement* as(std::unique_ptr<uint8_t[]>& memory)
{
    return reinterpret_cast<VstSpeakerArrangement*>(memory.get());
}

// When setting, the input arrangement travels in value and the output arrangement in ptr. When
// getting, the same two places carry the addresses of pointers for the plug-in to fill.
TEST(Vst2Arrangements, ProposalsWithinTheLimitsAreCopied)
{
    PluginRig rig;
    rig.make();
    auto in = arrangement(0, kSpeakerArrEmpty);
    auto out = arrangement(2, kSpeakerArrStereo);
    EXPECT_EQ(
        rig.dispatch(effSetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr>(as(in)), as(out)), 1);
    VstSpeakerArrangement* gotIn = nullptr;
    VstSpeakerArrangement* gotOut = nullptr;
    EXPECT_EQ(
        rig.dispatch(effGetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr>(&gotIn), &gotOut), 1);
    ASSERT_NE(gotOut, nullptr);
    EXPECT_EQ(gotOut->numChannels, 2);
    EXPECT_EQ(gotOut->type, kSpeakerArrStereo);
    ASSERT_NE(gotIn, nullptr);
    EXPECT_EQ(gotIn->numChannels, 0);
    EXPECT_TRUE(rig.plugin->isArrangementNegotiated());
}

// Either side missing is enough for a refusal: the first call has no input arrangement, the second
// no output one.
TEST(Vst2Arrangements, MissingProposalsAreRefused)
{
    PluginRig rig;
    rig.make();
    auto out = arrangement(2, kSpeakerArrStereo);
    EXPECT_EQ(rig.dispatch(effSetSpeakerArrangement, 0, 0, as(out)), 0);
    EXPECT_EQ(
        rig.dispatch(effSetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr>(as(out)), nullptr),
        0);
}

// Each row proposes one output channel more than the product has, with an input side that fits.
// For a stereo product 3 channels are proposed, the answer is 0, and the arrangement read back
// holds 2 channels of type stereo.
TEST(Vst2Arrangements, AnOverLimitProposalGetsTheProductChannelsAndFalse)
{
    // Several counts share a type: 9 and 11 both give 8.1 Music, 12 and 16 both give 10.2.
    // numChannels still has to be the exact count, so 11 stays 11.
    const std::pair<uint32_t, VstInt32> cases[] = {
        {1, kSpeakerArrMono},     {2, kSpeakerArrStereo},  {3, kSpeakerArr30Music},
        {4, kSpeakerArr40Music},  {5, kSpeakerArr50},      {6, kSpeakerArr51},
        {7, kSpeakerArr70Music},  {8, kSpeakerArr71Music}, {9, kSpeakerArr81Music},
        {11, kSpeakerArr81Music}, {12, kSpeakerArr102},    {16, kSpeakerArr102},
    };
    for (const auto& [channels, type] : cases)
    {
        static uint32_t current;
        current = channels;
        PluginRig rig([](FakeAudioMan& fake)
                      { fake.getProductDescriptor()->channelsPerBus = current; });
        rig.make();
        auto in = arrangement(0, kSpeakerArrEmpty);
        auto out = arrangement(static_cast<VstInt32>(channels) + 1, kSpeakerArrUserDefined);
        EXPECT_EQ(
            rig.dispatch(effSetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr>(as(in)), as(out)),
            0);
        VstSpeakerArrangement* gotIn = nullptr;
        VstSpeakerArrangement* gotOut = nullptr;
        rig.dispatch(effGetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr>(&gotIn), &gotOut);
        ASSERT_NE(gotOut, nullptr);
        EXPECT_EQ(gotOut->numChannels, static_cast<VstInt32>(channels)) << channels;
        EXPECT_EQ(gotOut->type, type) << channels;
    }
}

// Here nothing is proposed before the arrangements are read. Three channels give zeroed ones at
// this point, although the same layout reports 3.0 Music after a refused proposal in the test
// above. The record's output count stays 3 either way.
TEST(Vst2Arrangements, AnUnsupportedProductLayoutReportsZeroedArrangements)
{
    PluginRig rig([](FakeAudioMan& fake) { fake.getProductDescriptor()->channelsPerBus = 3; });
    // The capture has to start before make(), since the message is logged during creation.
    qxr_test::LogCapture log;
    rig.make();
    EXPECT_TRUE(log.contains("WRONG NUMBER OF CHANNELS - FLEASE PIX!"));
    VstSpeakerArrangement* gotIn = nullptr;
    VstSpeakerArrangement* gotOut = nullptr;
    rig.dispatch(effGetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr>(&gotIn), &gotOut);
    ASSERT_NE(gotOut, nullptr);
    EXPECT_EQ(gotOut->numChannels, 0);
    EXPECT_EQ(gotOut->type, 0);
    EXPECT_EQ(rig.plugin->getAeffect()->numOutputs, 3);
}

TEST(Vst2Editor, TheRectangleFollowsTheEditorScale)
{
    // Before an open the rectangle is the skin's size at the stored scale
    // (whole pixels); 0 leaves it at the preference's 100 %.
    const std::pair<float, float> cases[] = {
        {0.0f, 1.0f}, {-3.0f, 0.7f}, {10.0f, 2.0f}, {2.0f, 1.2f}};
    // Filled by the scale 0 row, which must stay first: the later rows are compared with this size
    // times their factor. A factor is 1 + scale / 10, so -3 gives 0.7 and 2 gives 1.2.
    std::pair<int, int> skin;
    for (const auto& [scale, factor] : cases)
    {
        static float current;
        current = scale;
        PluginRig rig(
            [](FakeAudioMan& fake)
            {
                const int32_t id =
                    fake.addParameter(1, "GScale", "GUI Scale", 0, -3, 10, "", false);
                // addParameter returns the index into values, and the stored scale is put there
                // before the plug-in is made.
                fake.values[static_cast<size_t>(id)] = current;
            });
        rig.make();
        ERect* rect = nullptr;
        ASSERT_EQ(rig.dispatch(effEditGetRect, 0, 0, &rect), 1);
        const std::pair<int, int> size(rect->right - rect->left, rect->bottom - rect->top);
        if (scale == 0.0f)
            skin = size;
        // The product is kept in float on purpose. For a width of 1200, 1200 times 0.7f rounds to
        // 840 in float, but in double it stays just below 840 and floor would give 839.
        EXPECT_EQ(size.first, static_cast<int>(std::floor(static_cast<float>(skin.first) * factor)))
            << scale;
        EXPECT_EQ(size.second,
                  static_cast<int>(std::floor(static_cast<float>(skin.second) * factor)))
            << scale;
    }
    // If the skin's size came back as zero, every row above would pass by comparing 0 with 0.
    EXPECT_GT(skin.first, 1) << "the skin was measured";
    PluginRig rig;
    rig.make();
    qxr_test::LogCapture log;
    EXPECT_EQ(rig.plugin->getSizedWidth(), 1200);
    EXPECT_TRUE(log.contains("AM_VST_base::getSizedWidth GUIScale 1.00 -> 1200")) << log.text();
}

// The stereo mark counts only in the file name: the third row has _2io in a folder and must stay
// false. The folder is returned with its trailing slash.
TEST(Vst2LibraryPath, TheFolderKeepsItsSlashAndTheNameMayForceStereo)
{
    struct Case
    {
        const char* path;
        const char* folder;
        bool stereo;
    };
    const Case cases[] = {
        {"/usr/lib/vst/QuintarXR.so", "/usr/lib/vst/", false},
        {"/home/u/.vst/QuintarXR_2io.so", "/home/u/.vst/", true},
        {"/a/_2io/QuintarXR.so", "/a/_2io/", false},
    };
    for (const Case& c : cases)
    {
        char folder[256] = {};
        bool stereo = false;
        AM_VST_base::splitLibraryPath(c.path, folder, &stereo);
        EXPECT_STREQ(folder, c.folder) << c.path;
        EXPECT_EQ(stereo, c.stereo) << c.path;
    }
    qxr_test::LogCapture log;
    char folder[256] = {};
    // Starting from true shows that the flag is written even when the scan fails.
    bool stereo = true;
    AM_VST_base::splitLibraryPath("", folder, &stereo);
    EXPECT_FALSE(stereo);
    EXPECT_TRUE(log.contains("scanning path for .so did not succeed!"));
    // 600 characters exceed the 256-byte buffer, so the result has to be cut and terminated within
    // it.
    const std::string longPath(600, 'x');
    AM_VST_base::splitLibraryPath(longPath.c_str(), folder, &stereo);
    EXPECT_LT(std::strlen(folder), 256u);
}

} // namespace
