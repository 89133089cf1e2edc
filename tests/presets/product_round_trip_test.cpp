// The product's own patch through the preset loader: its initial preset
// loads at engage, and its state written, read into a fresh instance and
// written again is the same text, also through a ".qxp" file.
#include "CodecProduct.h"

#include "AudioModulesFrame/foundation/AM_AudioThread.h"
#include "AudioModulesFrame/framework/AM_AudioOwner.h"
#include "AudioModulesFrame/framework/AM_MainLoopCircuit.h"
#include "AudioModulesFrame/framework/AM_ProcessContext.h"
#include "ObjectLibrary/AM_ModMapper.h"
#include "presets/AM_BinaryChunk.h"
#include "presets/AM_ChunkTextCodec.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using qxr_test::CodecProduct;

namespace
{

// The first 128 floats of a data-block parameter (the mapper's steps, the
// tuning table); empty when the block is missing.
std::vector<float> blockFloats(CodecProduct& product, int32_t id)
{
    const auto* block = static_cast<const float*>(product.getParameterValueComplex(id));
    return block ? std::vector<float>(block, block + 128) : std::vector<float>();
}

// One 256-sample callback of an engaged product on the audio thread, into
// output buffers of its own.
class Callbacks
{
public:
    explicit Callbacks(CodecProduct& engaged) : product(engaged)
    {
        AM_ProcessContext* context = product.getProcessContext();
        context->hostOutputs[0] = left.data();
        context->hostOutputs[1] = right.data();
    }
    void operator()()
    {
        AM_STD::AudioThreadScope audio;
        product.getProcessContext()->numSamples = 256;
        product.renderMultiChannel();
    }

private:
    CodecProduct& product;
    std::vector<float> left = std::vector<float>(256);
    std::vector<float> right = std::vector<float>(256);
};

} // namespace

TEST(ProductRoundTrip, StateWrittenReadAndWrittenAgainIsTheSame)
{
    qxr_test::LogCapture log;
    CodecProduct first;
    first.engage();
    ASSERT_NE(first.getParaMan(), nullptr);
    const int32_t voices = first.findParameterID("VCC", "Voices");
    ASSERT_GE(voices, 0);
    // The initial preset was read at engage: its "Voices=4" (6 voices), not
    // the default entry 2.
    EXPECT_EQ(first.getParameterValue(voices, false), 4.0f);
    const std::string initial = first.state();
    ASSERT_NE(initial.find("#AM="), std::string::npos);

    CodecProduct second;
    second.engage();
    second.load(initial, 1);
    EXPECT_EQ(second.state(), initial);
    // The initial preset and the written state both carry the product's own
    // preset name: no adapter for another product is looked for.
    EXPECT_NE(initial.find("#AM=Quintar\n"), std::string::npos);
    EXPECT_FALSE(log.contains("seeking for a PresetAdapter"));

    qxr_test::TempDir dir;
    ASSERT_TRUE(qxr_test::writeFile(dir.file("s.qxp"), initial));
    CodecProduct third;
    third.engage();
    third.load(qxr_test::readFile(dir.file("s.qxp")), 0);
    EXPECT_EQ(third.state(), initial);
}

// Data blocks belong to the preset: a full preset that lacks them brings
// back the defaults (the plain tuning table, the steps the initial preset
// starts with), not what the previous preset left.
TEST(ProductRoundTrip, APresetWithoutDataBlocksResetsTheTuningTableAndTheMapperSteps)
{
    CodecProduct product;
    product.engage();
    const int32_t tuning = product.findParameterID("VCC", "MTunT");
    const int32_t steps = product.findParameterID("MMap1", "Stps");
    ASSERT_GE(tuning, 0);
    ASSERT_GE(steps, 0);
    auto floats = [&](int32_t id) { return blockFloats(product, id); };
    const std::vector<float> drawnSteps = floats(steps);
    std::vector<float> detuned(128);
    std::vector<float> flat(128, 0.25f);
    for (int32_t key = 0; key < 128; ++key)
        detuned[static_cast<size_t>(key)] = static_cast<float>(key) + 0.5f;
    product.setParameterValueComplex(tuning, detuned.data(), 512);
    product.setParameterValueComplex(steps, flat.data(), 512);
    ASSERT_EQ(floats(tuning), detuned);

    product.load("#AM=Quintar\n#cm=VCC\nVoices=3\n", 0);
    std::vector<float> plain(128);
    for (int32_t key = 0; key < 128; ++key)
        plain[static_cast<size_t>(key)] = static_cast<float>(key);
    EXPECT_EQ(floats(tuning), plain);
    EXPECT_EQ(floats(steps), drawnSteps);
}

// Instances of one process share the noise generator (scripts, the editor
// and the voices draw from it too), so each draws other steps at set-up.
// The steps a preset without a steps block returns to are still the same in
// every instance, and they are the steps the initial preset starts with:
// the preset sounds alike in every instance and in every session.
TEST(ProductRoundTrip, EveryInstanceReturnsToTheSameStepsWhenAPresetHasNone)
{
    const std::string plain = "#AM=Quintar\n#cm=VCC\nVoices=3\n";
    auto stepsOf = [](CodecProduct& product)
    { return blockFloats(product, product.findParameterID("MMap1", "Stps")); };
    CodecProduct first;
    first.engage();
    const std::vector<float> initial = stepsOf(first);
    ASSERT_EQ(initial.size(), 128u);
    for (int32_t i = 0; i < 50; ++i)
        AM_processNoise();
    CodecProduct second;
    second.engage();
    EXPECT_EQ(stepsOf(second), initial);

    first.load(plain, 0);
    second.load(plain, 0);
    EXPECT_EQ(stepsOf(first), initial);
    EXPECT_EQ(stepsOf(second), initial);
    // And a state saved from each reads back to the same text in a third.
    CodecProduct third;
    third.engage();
    third.load(second.state(), 1);
    EXPECT_EQ(third.state(), second.state());
    EXPECT_EQ(first.state(), second.state());
}

// A song state loaded while the instance plays waits for the callback. With
// the product's two XY axes of two slots each, a state that moves a slot to
// a target of a wider range brings back its depths as they were saved, and
// the host is given them again.
TEST(ProductRoundTrip, AStateLoadedWhilePlayingKeepsTheDepthsOfItsXYTargets)
{
    CodecProduct product;
    product.setParaManSizes(2, 2);
    product.engage();
    Callbacks render(product);
    const int32_t glide = product.findParameterID("VCC", "Porta");   // 0 to 100
    const int32_t glide2 = product.findParameterID("VCC", "Porta2"); // -100 to 100
    ASSERT_GE(glide, 0);
    ASSERT_GE(glide2, 0);
    const std::string state = product.state();
    const std::string slot = "MT11=none:assigned\nML11=50\nMR11=-50\n";
    const size_t at = state.find(slot);
    ASSERT_NE(at, std::string::npos);
    auto withSlot = [&](const char* lines)
    { return std::string(state).replace(at, slot.size(), lines); };

    render();
    product.load(withSlot("MT11=VCC:Porta\nML11=80\nMR11=-60\n"), 1);
    render();
    const AM_MetaTargetRecord* record = product.getParaMan()->getMetaTargetRecord(0, 0);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->target, glide);
    EXPECT_EQ(record->positiveDepth, 80.0f);

    const std::string wider = withSlot("MT11=VCC:Porta2\nML11=150\nMR11=-120\n");
    product.load(wider, 1);
    render();
    EXPECT_EQ(record->target, glide2);
    EXPECT_EQ(record->positiveDepth, 150.0f);
    EXPECT_EQ(record->negativeDepth, -120.0f);
    EXPECT_NE(product.state().find("MT11=VCC:Porta2\nML11=150\nMR11=-120\n"), std::string::npos);
}

// Steps and a tuning table edited while the instance plays wait for the
// next callback. A preset without those blocks loaded before that callback
// still ends with the defaults: they go over the same way, after the edits.
TEST(ProductRoundTrip, APresetWithoutBlocksLoadedRightAfterEditsWhilePlayingEndsOnTheDefaults)
{
    CodecProduct product;
    product.engage();
    Callbacks render(product);
    const int32_t steps = product.findParameterID("MMap1", "Stps");
    auto floats = [&]() { return blockFloats(product, steps); };
    const int32_t tuning = product.findParameterID("VCC", "MTunT");
    auto table = [&]() { return blockFloats(product, tuning); };
    const std::vector<float> initial = floats();
    std::vector<float> plain(128);
    std::vector<float> detuned(128);
    for (size_t key = 0; key < 128; ++key)
    {
        plain[key] = static_cast<float>(key);
        detuned[key] = static_cast<float>(key) + 0.5f;
    }
    render();
    const std::vector<float> flat(128, 0.25f);
    product.setParameterValueComplex(steps, flat.data(), 512);
    product.setParameterValueComplex(tuning, detuned.data(), 512);
    product.load("#AM=Quintar\n#cm=VCC\nVoices=3\n", 0);
    render();
    EXPECT_EQ(floats(), initial);
    EXPECT_EQ(table(), plain);
    // And the curve the oscillator voice reads follows them.
    auto* mapper =
        static_cast<AM_ModMapper*>(AM_AudioObject::findByShortName(product.getMainLoop(), "MMap1"));
    ASSERT_NE(mapper, nullptr);
    render();
    EXPECT_EQ(mapper->getTapMaps()[0], initial[0]);
    EXPECT_EQ(mapper->getTapMaps()[AM_ModMapper::kMapPoints - 1], initial[127]);
}

// A damaged preset whose steps line names an empty record: the steps keep
// their values (nothing is read past the record, where the bytes of an
// earlier preset or of nothing lie), and the log says why.
TEST(ProductRoundTrip, AStepsRecordWithoutDataIsRefused)
{
    CodecProduct product;
    product.engage();
    std::vector<uint8_t> records(2 * AM_BinaryChunk::kHeaderBytes + 8);
    size_t at = writeBinaryChunk(records.data(), 8, 0.0f, 0.0f, nullptr);
    at += writeBinaryChunk(records.data() + at, 0, 0.0f, 0.0f, nullptr);
    ASSERT_EQ(at, records.size());
    const std::string text = "#AM=Quintar\n#cm=MMap1\nStps=1\n\n$$$$" +
                             std::to_string(records.size()) + "\n" +
                             encodeBinaryText(records.data(), records.size()) + "\n";
    const int32_t steps = product.findParameterID("MMap1", "Stps");
    auto floats = [&]() { return blockFloats(product, steps); };
    const std::vector<float> before = floats();
    qxr_test::LogCapture log;
    product.load(text, 0);
    EXPECT_EQ(floats(), before);
    EXPECT_TRUE(log.contains("CHUNK IS EMPTY")) << log.text();
}

// A damaged preset whose steps record holds fewer bytes than the block: the
// steps are not made of the record's first values and the last preset's
// rest. The record is refused as a whole, as a missing one is, and the log
// says why.
TEST(ProductRoundTrip, AStepsRecordShorterThanTheBlockIsRefused)
{
    CodecProduct product;
    product.engage();
    const int32_t steps = product.findParameterID("MMap1", "Stps");
    auto floats = [&]() { return blockFloats(product, steps); };
    const std::vector<float> earlier(128, 0.75f);
    product.setParameterValueComplex(steps, earlier.data(), 512);
    ASSERT_EQ(floats(), earlier);
    const float two[] = {0.125f, 0.25f};
    std::vector<uint8_t> records(AM_BinaryChunk::kHeaderBytes + sizeof two);
    ASSERT_EQ(writeBinaryChunk(records.data(), sizeof two, 0.0f, 0.0f, two), records.size());
    const std::string text = "#AM=Quintar\n#cm=MMap1\nStps=0\n\n$$$$" +
                             std::to_string(records.size()) + "\n" +
                             encodeBinaryText(records.data(), records.size()) + "\n";
    qxr_test::LogCapture log;
    product.load(text, 0);
    EXPECT_EQ(floats(), earlier);
    EXPECT_TRUE(log.contains("ALERT! CHUNK IS SHORT - ")) << log.text();
}
