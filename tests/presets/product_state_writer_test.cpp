// End to end: an engaged product instance with the preset state codec
// installed writes its complete state as a ".qxp" file, and the developer
// dump is named after the product and its version.
#include "CodecProduct.h"

#include "presets/AM_BinaryChunk.h"
#include "presets/AM_ChunkTextCodec.h"

#include "platform/AM_Environment.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using qxr_test::linesOf;

namespace
{

using qxr_test::CodecProduct;
using qxr_test::readFile;
using qxr_test::TempDir;
using qxr_test::writeFile;

// The checks run in the order of the bytes: header lines, module sections, tail, then the decoded
// records. Offsets found in the tail are reused to decode the records, so a bad count stops the
// test through its ASSERT.
TEST(ProductStateWriter, EngagedProductWritesItsCompleteStateFile)
{
    CodecProduct product;
    product.engage();
    ASSERT_NE(product.codec, nullptr);
    TempDir dir;
    const std::string state = product.state();
    ASSERT_FALSE(state.empty());
    ASSERT_TRUE(writeFile(dir.file("s.qxp"), state));
    // The state ends in zero bytes, so the comparison also shows that writing and reading keep
    // embedded zeros.
    const std::string file = readFile(dir.file("s.qxp"));
    ASSERT_EQ(file, state);

    const std::vector<std::string> lines = linesOf(file);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "#AM=Quintar");
    EXPECT_EQ(lines[1], "#Vers=10006");
    EXPECT_EQ(lines[2], "#Endian=little");

    // Every module with a stored parameter has its section.
    AM_ParaMan& manager = *product.getParaMan();
    // A set, because many parameters share a module and each section is looked for once.
    std::set<std::string> modules;
    for (int32_t id = 0; id < manager.getNumParams(); ++id)
    {
        const ParamInfo& info = manager.getParamsInfo()[id];
        // Meters are left out, and so is a parameter with either bit of 0x500 (0x100 or 0x400)
        // set; one of the two is enough.
        if (info.type != AM_ParamType::kMeter && !(info.flags & 0x500))
            modules.insert(product.getModuleInfo(info.moduleIndex)->shortName);
    }
    EXPECT_GE(modules.size(), 17u);
    // The line feeds on both sides make the match a whole line, so a module whose name merely
    // begins with another's cannot stand in for it.
    for (const std::string& module : modules)
        EXPECT_NE(file.find("\n#cm=" + module + "\n"), std::string::npos) << module;

    // The end: the record count, encoded lines of at most 64 characters, the
    // checksum, a line feed and the terminator (and the counted zero byte).
    ASSERT_GE(file.size(), 3u);
    // The length 3 is given because a string built from the bare literal would end at its first
    // zero.
    EXPECT_EQ(file.substr(file.size() - 3), std::string("\n\0\0", 3));
    const size_t count = file.rfind("\n$$$$");
    ASSERT_NE(count, std::string::npos);
    // The 5 skips the line feed and the four dollar signs; stoi then stops at the end of the
    // digits.
    const int32_t recordBytes = std::stoi(file.substr(count + 5));
    EXPECT_EQ(static_cast<size_t>(recordBytes), product.codec->getRecordBytes());
    // Encoded text starts after the line feed that closes the count line. The 3 taken off the end
    // are the final line feed and two zeros.
    const size_t firstEncoded = file.find('\n', count + 1) + 1;
    const std::vector<std::string> encoded =
        linesOf(file.substr(firstEncoded, file.size() - 3 - firstEncoded));
    ASSERT_FALSE(encoded.empty());
    EXPECT_EQ(encoded.front()[0], '?');
    for (const std::string& line : encoded)
        EXPECT_LE(line.size(), 64u);
    const std::string& last = encoded.back();
    EXPECT_NE(last.find('='), std::string::npos);
    EXPECT_EQ(last.find_first_not_of("0123456789", last.find('=') + 1), std::string::npos);

    // The records decode and one stands for every block line.
    std::vector<uint8_t> records(static_cast<size_t>(recordBytes));
    // The decoder is handed the text from the count's digits on, not from the first encoded line.
    ASSERT_TRUE(
        decodeBinaryText(records.data(), std::string_view(file).substr(count + 5), recordBytes));
    int32_t blocks = 0;
    for (int32_t id = 0; id < manager.getNumParams(); ++id)
    {
        const ParamInfo& info = manager.getParamsInfo()[id];
        if (info.isDataBlock() && !(info.flags & 0x500))
            ++blocks;
    }
    int32_t size = 0;
    // Finding the record with index blocks - 1 shows that there are at least as many records as
    // block parameters.
    ASSERT_NE(findBinaryChunk(records.data(), records.size(), blocks - 1, &size, false), nullptr);
    size_t walked = 0;
    for (int32_t n = 0; n < blocks; ++n)
    {
        // The size reported leaves out the header, which is added here. A sum equal to the
        // buffer's size rules out surplus records or stray bytes after the last one.
        findBinaryChunk(records.data(), records.size(), n, &size, false);
        walked += AM_BinaryChunk::kHeaderBytes + static_cast<size_t>(size);
    }
    EXPECT_EQ(walked, records.size());
}

TEST(ProductStateWriter, DeveloperDumpIsNamedAfterTheProductAndItsVersion)
{
    TempDir dir;
    const char* old = AM_getEnvironment("XDG_DATA_HOME");
    // Copied before the variable changes, so that restoring it does not rest on the old pointer
    // staying valid.
    const std::string previous = old ? old : "";
    AM_setEnvironment("XDG_DATA_HOME", dir.path().c_str());
    {
        // The inner block destroys the product while XDG_DATA_HOME still points at the temporary
        // folder.
        CodecProduct product;
        product.engage();
        ASSERT_NE(product.codec, nullptr);
        // With this option set, asking for the state also writes the dump, so state() has to run
        // before the file is read.
        product.setOverride(AM_AudioMan::kOptionPrintBinaryState, 1);
        const std::string state = product.state();
        const std::string dump = readFile(dir.path() + "/vexo/QuintarXR/QuintarXR.10001.state.h");
        // rfind from position 0 tests only the start of the dump, whose declared size must equal
        // the length of the returned state.
        EXPECT_EQ(dump.rfind("int initStateSize = " + std::to_string(state.size()) + ";\n", 0), 0u);
    }
    // The pointer still tells a variable that was unset from one that was set but empty.
    if (old)
        AM_setEnvironment("XDG_DATA_HOME", previous.c_str());
    else
        AM_setEnvironment("XDG_DATA_HOME", nullptr);
}

} // namespace
