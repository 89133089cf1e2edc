// The product's built-in initial preset through the preset reader: an
// engage loads all of it (blocks from its binary section included) without
// a block left to reset, a fresh instance holds exactly the state that
// loading the preset gives, and the binary section holds the module
// defaults of the blocks its lines name.
#include "CodecProduct.h"
#include "InitialPresetRecords.h"

#include "presets/AM_ChunkTextCodec.h"

#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using qxr_test::CodecProduct;
using qxr_test::LogCapture;

namespace
{

const std::string& initialPresetText()
{
    static const std::string text(QuintarXR_AudioMan::initialPreset(),
                                  static_cast<size_t>(QuintarXR_AudioMan::initialPresetLength()));
    return text;
}

std::string label(CodecProduct& product, const char* module)
{
    const auto* text = static_cast<const char*>(
        product.getParameterValueComplex(product.findParameterID(module, "Label")));
    return text ? std::string(text) : std::string("(none)");
}

// Changes values of every kind the preset sets: plain values, labels, the
// tuning table, the mapper's steps and the wire sequence.
void changeEverything(CodecProduct& product)
{
    product.setParameterValue(product.findParameterID("VCC", "Voices"), 1.0f, false);
    product.setParameterValue(product.findParameterID("ENV1", "Atk"), 40.0f, false);
    product.setParameterValue(product.findParameterID("Delay1", "LDel"), 7.0f, false);
    for (const char* module : {"ENV1", "Osc2", "Multi1", "Filt1"})
        product.setParameterValueComplex(product.findParameterID(module, "Label"), "mine", 5);
    for (const char* block : {"MTunT", "MTunN"})
    {
        const int32_t id = product.findParameterID("VCC", block);
        const auto bytes = static_cast<uint32_t>(product.getParamInfo(id, false)->maxValue);
        const std::vector<uint8_t> filled(bytes, 0x41);
        product.setParameterValueComplex(id, filled.data(), bytes);
    }
    const int32_t steps = product.findParameterID("MMap1", "Stps");
    std::vector<uint8_t> ramp(static_cast<size_t>(product.getParamInfo(steps, false)->maxValue));
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = static_cast<uint8_t>(i);
    product.setParameterValueComplex(steps, ramp.data(), static_cast<uint32_t>(ramp.size()));
    product.setParameterValueComplex(product.findParameterID("PhsIV", "WSeq"), "1>2", 4);
}

} // namespace

TEST(ProductInitialPreset, AnEngageLoadsItWithoutABlockLeftToReset)
{
    LogCapture log;
    CodecProduct product;
    product.engage();
    for (const char* failure : {"couldn't set", "CHUNK", "Buffer Overrun", "binary chunk",
                                "FOUND INVALID", "seeking for a PresetAdapter"})
        EXPECT_FALSE(log.contains(failure)) << failure;
    // The text's source list is the family's: only the sources of the
    // modules this product does not build are missing, and the selectors
    // that name them get "none".
    std::set<std::string> missing;
    for (const std::string& piece : log.pieces())
        if (piece.rfind("Can't find '", 0) == 0)
            missing.insert(piece.substr(12, piece.find('\'', 12) - 12));
    EXPECT_EQ(missing, (std::set<std::string>{"Env3", "Env4", "LFO2Tri", "LFO2Sqr", "LFO2Rnd",
                                              "Ramp1", "Ramp2", "MMap2"}));

    // The labels are the modules' own, not emptied.
    EXPECT_EQ(label(product, "ENV1"), "ADSR 1");
    EXPECT_EQ(label(product, "ENV2"), "ADSR 2");
    EXPECT_EQ(label(product, "Osc2"), "OSC 2");
    EXPECT_EQ(label(product, "Multi1"), "Multiple 1");
    EXPECT_EQ(label(product, "Filt1"), "Filter 1");
    EXPECT_EQ(product.getParameterValue(product.findParameterID("VCC", "Voices"), false), 4.0f);
    EXPECT_EQ(product.getParameterValue(product.findParameterID("MMap1", "Num"), false), 17.0f);
}

TEST(ProductInitialPreset, AFreshInstanceHoldsTheStateOfLoadingThePreset)
{
    CodecProduct fresh;
    fresh.engage();
    const std::string expected = fresh.state();
    ASSERT_NE(expected.find("$$$$"), std::string::npos);

    CodecProduct changed;
    changed.engage();
    changeEverything(changed);
    ASSERT_NE(changed.state(), expected);
    LogCapture log;
    changed.load(initialPresetText(), 0);
    EXPECT_FALSE(log.contains("couldn't set"));
    EXPECT_EQ(changed.state(), expected);
}

TEST(ProductInitialPreset, ItsBinarySectionHoldsTheModuleDefaultsOfTheBlocksItsLinesName)
{
    const std::string& text = initialPresetText();
    const size_t section = text.find("$$$$");
    ASSERT_NE(section, std::string::npos);

    // Every block line names the chunk of its place in the list, each once.
    const auto& chunks = qxr_test::initialChunks();
    std::vector<int32_t> named(chunks.size(), 0);
    std::istringstream in(text.substr(0, section));
    std::string module;
    for (std::string line; std::getline(in, line);)
    {
        if (line.rfind("#cm=", 0) == 0)
        {
            module = line.substr(4);
            continue;
        }
        for (size_t c = 0; c < chunks.size(); ++c)
            if (module == chunks[c].module &&
                line == std::string(chunks[c].parameter) + "=" + std::to_string(c))
                ++named[c];
    }
    EXPECT_EQ(named, std::vector<int32_t>(chunks.size(), 1));

    // The section is what the generator writes for the first instance of a
    // process (the mapper's steps come from the modules' shared generator).
    const qxr_test::ProcessResult probe =
        qxr_test::runProcess(QXR_TEST_BIN_DIR "/initial_preset_probe", {"--text"}, {});
    ASSERT_EQ(probe.status, 0) << probe.err;
    EXPECT_EQ(std::string(text.c_str() + section), probe.out)
        << "paste the output of initial_preset_probe over the section";
    const int32_t count = std::stoi(text.substr(section + 4));
    std::vector<uint8_t> decoded(static_cast<size_t>(count));
    int32_t produced = 0;
    ASSERT_TRUE(decodeBinaryText(decoded.data(), std::string_view(text).substr(section + 4), count,
                                 &produced));
    EXPECT_EQ(produced, count);
    // Every record but the steps is the module default this process's
    // instances also start with.
    const std::vector<uint8_t> records = qxr_test::initialPresetRecords();
    ASSERT_EQ(records.size(), decoded.size());
    size_t at = 0;
    for (size_t c = 0; c < chunks.size(); ++c)
    {
        AM_BinaryChunk header{};
        std::memcpy(&header, records.data() + at, sizeof header);
        const size_t end = at + sizeof header + header.size;
        if (std::string(chunks[c].parameter) != "Stps")
        {
            EXPECT_TRUE(std::equal(records.begin() + static_cast<std::ptrdiff_t>(at),
                                   records.begin() + static_cast<std::ptrdiff_t>(end),
                                   decoded.begin() + static_cast<std::ptrdiff_t>(at)))
                << chunks[c].module << ":" << chunks[c].parameter;
        }
        at = end;
    }
}
