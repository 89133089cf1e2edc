// The VST2 plug-in object with the real product audio manager, in process:
// it sounds, its audio-thread calls do not allocate, and its state is saved,
// restored and saved again byte-identically.
#include "ProductPlugin.h"

#include "presets/NKS_PresetFile.h"
#include "support/AllocationGuard.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using vst_test::ProductPlugin;

TEST(Vst2Product, ANoteSoundsWithoutAllocatingOnTheAudioThread)
{
    ProductPlugin plugin;
    ASSERT_NE(plugin.effect, nullptr);
    plugin.start(48000.0f, 512);
    std::vector<float> left(512);
    std::vector<float> right(512);
    float* outputs[] = {left.data(), right.data()};
    VstMidiEvent note{};
    note.type = kVstMidiType;
    note.byteSize = sizeof note;
    note.midiData[0] = static_cast<char>(0x90);
    note.midiData[1] = 69;
    note.midiData[2] = 100;
    VstEvents events{};
    events.numEvents = 1;
    events.events[0] = reinterpret_cast<VstEvent*>(&note);
    // The host records nothing from here on (its own records would
    // allocate on the audio thread). The first block may set the render
    // mode up; the ones after it are the steady state.
    plugin.host.recordCalls = false;
    plugin.effect->processReplacing(plugin.effect, nullptr, outputs, 512);
    double peak = 0.0;
    qxr_test::RenderAllocationCounter allocations;
    plugin.dispatch(effProcessEvents, 0, 0, &events);
    for (int block = 0; block < 40; ++block)
    {
        plugin.effect->processReplacing(plugin.effect, nullptr, outputs, 512);
        for (float v : left)
        {
            ASSERT_TRUE(std::isfinite(v));
            peak = std::max(peak, std::fabs(static_cast<double>(v)));
        }
    }
    EXPECT_EQ(allocations.count(), 0u);
    EXPECT_GT(peak, 0.01);
}

TEST(Vst2Product, StateIsSavedRestoredAndSavedAgainByteIdentically)
{
    ProductPlugin fresh;
    ASSERT_NE(fresh.effect, nullptr);
    std::string bank = fresh.chunk(false);
    std::string program = fresh.chunk(true);
    EXPECT_EQ(bank.rfind("#pgm=initialize\n", 0), 0u);
    EXPECT_EQ(program.rfind("#pgm=initialize\n", 0), 0u);
    EXPECT_EQ(fresh.dispatch(effSetChunk, 0, static_cast<VstIntPtr>(bank.size()), bank.data()), 1);
    EXPECT_EQ(fresh.chunk(false), bank);
    EXPECT_EQ(
        fresh.dispatch(effSetChunk, 1, static_cast<VstIntPtr>(program.size()), program.data()), 1);
    EXPECT_EQ(fresh.chunk(true), program);
    std::string garbage(5000, '\x9F');
    EXPECT_EQ(
        fresh.dispatch(effSetChunk, 0, static_cast<VstIntPtr>(garbage.size()), garbage.data()), 0);
    EXPECT_EQ(fresh.dispatch(effSetChunk, 0, 0, nullptr), 0);
    EXPECT_EQ(fresh.chunk(false), bank);
}

TEST(Vst2Product, AnNksFileOfOneInstanceLoadsIntoAnother)
{
    ProductPlugin source;
    ASSERT_NE(source.effect, nullptr);
    source.effect->setParameter(source.effect, 0, 0.77f);
    const std::string program = source.chunk(true);
    AM_AudioMan* sourceManager = static_cast<AM_VST_base*>(source.effect->object)->getAudioMan();
    const ParamInfo* first = sourceManager->getParamInfo(0, true);
    ASSERT_NE(first, nullptr);

    qxr_test::TempDir dir;
    const std::string path = dir.file("Saved.nksf");
    NKS_SavedPreset preset;
    preset.name = "Saved";
    preset.stateText = program;
    preset.pluginID = sourceManager->getPluginID();
    preset.pluginName = "QuintarXR";
    preset.layout = {{"Main", {{"Main", {{"First", first}}}}}};
    ASSERT_TRUE(NKS_savePreset(preset, NKS_DefaultMapping(), AM_Tags::Description(), path));

    ProductPlugin target;
    ASSERT_NE(target.effect, nullptr);
    AM_AudioMan* manager = static_cast<AM_VST_base*>(target.effect->object)->getAudioMan();
    ASSERT_NE(target.chunk(true), program);
    EXPECT_TRUE(manager->loadPreset(std::filesystem::path(path)));
    EXPECT_EQ(target.chunk(true), program);

    // A broken file is logged and changes nothing.
    const std::string broken = dir.file("Broken.nksf");
    ASSERT_TRUE(qxr_test::writeFile(broken, std::string("RIFF\x04\0\0\0NIKS", 12)));
    target.effect->setParameter(target.effect, 0, 0.1f);
    const std::string before = target.chunk(true);
    qxr_test::LogCapture log;
    EXPECT_FALSE(manager->loadPreset(std::filesystem::path(broken)));
    EXPECT_TRUE(log.contains("ERROR: Could not load preset at '" + broken +
                             "' - Broken NKS file (missing NISI chunk)"));
    EXPECT_EQ(target.chunk(true), before);
}

TEST(Vst2Product, InstancesComeAndGoRepeatedly)
{
    for (int round = 0; round < 5; ++round)
    {
        ProductPlugin plugin;
        ASSERT_NE(plugin.effect, nullptr);
        EXPECT_EQ(plugin.effect->uniqueID, 0x76515852);
        EXPECT_GT(plugin.effect->numParams, 0);
    }
}

} // namespace
