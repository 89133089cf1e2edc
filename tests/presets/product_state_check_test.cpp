// The product's checked state loads: a host's state is refused whole when it
// is cut short, a preset file's text needs no terminating zero, and the
// states of earlier writers (the built-in initial preset, the raw records
// after the text) still load.
#include "CodecProduct.h"

#include "presets/AM_ChunkTextCodec.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using qxr_test::CodecProduct;

namespace
{

// The product with its swing moved off its default, so that a load shows.
struct CheckedProduct
{
    CheckedProduct()
    {
        product.engage();
        swing = product.findParameterID("PCore", "Swing");
        product.setParameterValue(swing, 12.0f, false);
    }
    float swingValue() { return product.getParameterValue(swing, false); }

    CodecProduct product;
    int32_t swing = -1;
};

bool loadHost(CodecProduct& product, const std::string& bytes)
{
    return product.setHostState(bytes.data(), static_cast<int32_t>(bytes.size()), 0);
}

} // namespace

// A state cut at any line end and given its zero again is refused as cut
// short, and changes nothing; the whole state loads.
TEST(ProductStateCheck, AStateCutAtALineEndIsRefusedAsCutShort)
{
    CodecProduct source;
    source.engage();
    source.setParameterValue(source.findParameterID("PCore", "Swing"), 44.0f, false);
    const std::string state = source.state();
    const size_t section = state.find("\n\n// Section for ugly compressed binary Data");
    ASSERT_NE(section, std::string::npos);

    CheckedProduct target;
    const std::string before = target.product.state();
    // Every line end from the first module line to the binary section.
    std::vector<size_t> cuts;
    for (size_t at = state.find('\n', state.find("#cm=")); at != std::string::npos && at <= section;
         at = state.find('\n', at + 1))
        cuts.push_back(at + 1);
    ASSERT_GT(cuts.size(), 100u);
    for (const size_t cut : cuts)
    {
        qxr_test::LogCapture log;
        EXPECT_FALSE(loadHost(target.product, state.substr(0, cut) + std::string(4, '\0')))
            << "cut at " << cut << " after: " << state.substr(cut > 40 ? cut - 40 : 0, 40);
        EXPECT_TRUE(log.contains("cut short")) << cut;
    }
    EXPECT_EQ(target.product.state(), before);
    EXPECT_TRUE(loadHost(target.product, state));
    EXPECT_EQ(target.swingValue(), 44.0f);
}

// What earlier writers produced still loads through the check: the
// built-in initial preset, and a state whose records follow its text raw.
TEST(ProductStateCheck, StatesOfEarlierWritersStillLoad)
{
    CheckedProduct target;
    const std::string initial(QuintarXR_AudioMan::initialPreset(),
                              static_cast<size_t>(QuintarXR_AudioMan::initialPresetLength()));
    EXPECT_TRUE(loadHost(target.product, initial));
    EXPECT_EQ(target.swingValue(), 0.0f);

    CodecProduct source;
    source.engage();
    source.setParameterValue(source.findParameterID("PCore", "Swing"), 33.0f, false);
    const std::string state = source.state();
    const size_t count = state.find("$$$$");
    ASSERT_NE(count, std::string::npos);
    const int n = std::atoi(state.c_str() + count + 4);
    ASSERT_GT(n, 0);
    std::vector<uint8_t> records(static_cast<size_t>(n));
    ASSERT_TRUE(decodeBinaryText(records.data(), std::string_view(state).substr(count + 4), n));
    std::string raw = state.substr(0, state.find("\n\n// Section for ugly"));
    raw.push_back('\n');
    raw.append(4 - raw.size() % 4, '\0');
    raw.append(records.begin(), records.end());
    raw.append(4, '\0');
    EXPECT_TRUE(loadHost(target.product, raw));
    EXPECT_EQ(target.swingValue(), 33.0f);
}

// A preset file ends where its bytes end: a hand-written text without a
// zero loads, the same text from a host (which always ends a state with a
// zero) is refused, and a file's cut text is refused like a host's.
TEST(ProductStateCheck, APresetFileNeedsNoTerminatingZero)
{
    const std::string text = "#AM=Quintar\n#cm=PCore\nSwing=44\n";
    CheckedProduct fromFile;
    EXPECT_EQ(
        fromFile.product.setPresetFileState(text.data(), static_cast<int32_t>(text.size()), 0), "");
    EXPECT_EQ(fromFile.swingValue(), 44.0f);
    const std::string unterminatedLine = "#AM=Quintar\n#cm=PCore\nSwing=45";
    EXPECT_EQ(fromFile.product.setPresetFileState(unterminatedLine.data(),
                                                  static_cast<int32_t>(unterminatedLine.size()), 0),
              "");
    EXPECT_EQ(fromFile.swingValue(), 45.0f);

    CheckedProduct fromHost;
    EXPECT_FALSE(loadHost(fromHost.product, text));
    EXPECT_EQ(fromHost.swingValue(), 12.0f);

    CodecProduct source;
    source.engage();
    const std::string state = source.state();
    const std::string half = state.substr(0, state.find("#cm=VCC"));
    CheckedProduct cut;
    EXPECT_NE(cut.product.setPresetFileState(half.data(), static_cast<int32_t>(half.size()), 0)
                  .find("cut short"),
              std::string::npos);
    EXPECT_EQ(cut.swingValue(), 12.0f);
}
