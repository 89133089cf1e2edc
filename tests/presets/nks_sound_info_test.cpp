// The sound info chunk: its key order, lists, validation and reading.
#include "presets/NKS_SoundInfoChunk.h"

#include "NksTestSupport.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{

using nks_test::bytes;
using nks_test::hex;
using nks_test::Packer;
using qxr_test::LogCapture;
using Info = SoundInfoChunkProperty;
using Types = std::vector<std::vector<std::string>>;

// The three required strings and one bank: enough for write() to accept the chunk. The tests start
// from it and change one thing at a time.
SoundInfoChunk minimalChunk()
{
    SoundInfoChunk chunk;
    chunk.setStringValue(&Info::name(), "P");
    chunk.setStringValue(&Info::vendor(), "vexo");
    chunk.setStringValue(&Info::deviceType(), "INST");
    chunk.bankChain = {"QuintarXR"};
    return chunk;
}

// Writes into an empty string, so the count that write() returns has to equal the whole size. Each
// test that uses this helper checks that count as well.
std::string written(const SoundInfoChunk& chunk)
{
    std::string out;
    const uint32_t count = chunk.write(out);
    EXPECT_EQ(count, out.size());
    return out;
}

// Starts a map of `entries` with "name": "P", "vendor": "v" and
// "deviceType": "FX".
Packer& requiredKeys(Packer& packer, uint32_t entries)
{
    // The map header comes first and states the number of pairs, so entries must also count the
    // pairs the caller packs afterwards: 3 for these keys alone, 4 with a bank chain.
    return packer.map(entries)
        .str("name")
        .str("P")
        .str("vendor")
        .str("v")
        .str("deviceType")
        .str("FX");
}

// The required keys, "bankchain": ["B"] and key: <packed by fill>.
template <typename Fill>
std::string bodyWith(const char* key, Fill fill)
{
    // Five pairs: the three required ones, the bank chain and key. The fill function has to pack
    // exactly one value, array or scalar, or the body no longer matches its header.
    Packer packer;
    requiredKeys(packer, 5).str("bankchain").array(1).str("B").str(key);
    fill(packer);
    return packer.body();
}

std::string fourBanks()
{
    Packer packer;
    requiredKeys(packer, 4).str("bankchain").array(4).str("a").str("b").str("c").str("d");
    return packer.body();
}

TEST(NksSoundInfo, AMinimalChunkIsAMapOfFourInKeyOrder)
{
    EXPECT_EQ(hex(written(minimalChunk())), nks_test::kMinimalSoundInfoHex);
}

TEST(NksSoundInfo, KeysFollowTheClassOrderAndListsOnlyWhenPresent)
{
    // The strings are set as uuid, UUID, author but expected as author, name, vendor, deviceType,
    // UUID, uuid, so the order of the calls has no influence. The lists follow. The header 89
    // stands for a map of nine: six strings, bankchain, types and modes. In the minimal chunk,
    // types and modes are empty and the map has four entries.
    SoundInfoChunk chunk = minimalChunk();
    chunk.setStringValue(&Info::uuid(), "u");
    chunk.setStringValue(&Info::UUID(), "U");
    chunk.setStringValue(&Info::author(), "A");
    chunk.types = {{"Synth Pad", "Basic Pad"}, {"Bass"}};
    chunk.modes = {"Dry"};
    const std::string expected =
        bytes("89 a6 617574686f72 a1 41") + bytes("a4 6e616d65 a1 50") +
        bytes("a6 76656e646f72 a4 7665786f") + bytes("aa 64657669636554797065 a4 494e5354") +
        bytes("a4 55554944 a1 55") + bytes("a4 75756964 a1 75") +
        bytes("a9 62616e6b636861696e 91 a9 5175696e74617258 52") + bytes("a5 7479706573 92") +
        bytes("92 a9 53796e746820506164 a9 426173696320506164") + bytes("91 a4 42617373") +
        bytes("a5 6d6f646573 91 a3 447279");
    EXPECT_EQ(hex(written(chunk)), hex(expected));
}

// Each case spoils a valid chunk in one way and expects the exact message. The output string
// starts as "kept" and must still be "kept" after the exception, which shows that a failed write
// leaves no partial chunk behind.
TEST(NksSoundInfo, WriteValidatesBeforeWritingAByte)
{
    struct Case
    {
        std::function<void(SoundInfoChunk&)> change;
        std::string message;
    };
    // An empty first bank counts as no bank, even with a second one after it. The last two cases
    // have an empty bank chain too, yet the message names the missing property, so the required
    // properties are checked before the bank chain.
    const Case cases[] = {
        {[](SoundInfoChunk& c) { c.bankChain.clear(); },
         "bankChain has to have at least one entry\n"},
        {[](SoundInfoChunk& c) {
             c.bankChain = {"", "Second"};
         },
         "bankChain has to have at least one entry\n"},
        {[](SoundInfoChunk& c) { c = SoundInfoChunk(); },
         "Error! doValidateState missing required property \"name\"\n\n"},
        {[](SoundInfoChunk& c)
         {
             c = SoundInfoChunk();
             c.setStringValue(&Info::name(), "n");
             c.setStringValue(&Info::vendor(), "v");
         },
         "Error! doValidateState missing required property \"deviceType\"\n\n"},
    };
    for (const Case& c : cases)
    {
        SoundInfoChunk chunk = minimalChunk();
        c.change(chunk);
        std::string out = "kept";
        try
        {
            chunk.write(out);
            // Reached only if write() did not throw; without it such a case would pass unnoticed.
            ADD_FAILURE() << c.message;
        }
        catch (const ValueNotSetException& error)
        {
            EXPECT_EQ(error.what(), c.message);
        }
        EXPECT_EQ(out, "kept");
    }
}

TEST(NksSoundInfo, ReadingFillsTheListsAsTheFileHasThem)
{
    struct Case
    {
        std::string body;
        std::vector<std::string> bankChain;
        Types types;
        std::vector<std::string> modes;
    };
    // Expected lists can differ in shape from the packed ones. A single packed type comes back
    // followed by an empty list, while an absent or empty array leaves its list empty. All four
    // banks are kept, in order.
    const Case cases[] = {
        {fourBanks(), {"a", "b", "c", "d"}, {}, {}},
        {bodyWith("types", [](Packer& p) { p.array(1).array(2).str("Bass").str("Sub Bass"); }),
         {"B"},
         {{"Bass", "Sub Bass"}, {}},
         {}},
        {bodyWith("types",
                  [](Packer& p)
                  {
                      // Three types go in, the first with three strings. Two types with at most
                      // two strings each are expected back, so "Analog Bass" and "Third" are
                      // missing from the result.
                      p.array(3).array(3).str("Bass").str("Sub Bass").str("Analog Bass");
                      p.array(1).str("Organ").array(1).str("Third");
                  }),
         {"B"},
         {{"Bass", "Sub Bass"}, {"Organ"}},
         {}},
        {bodyWith("types", [](Packer& p) { p.array(2).array(0).array(1).str("Keys"); }),
         {"B"},
         {{}, {"Keys"}},
         {}},
        {bodyWith("modes", [](Packer& p) { p.array(0); }), {"B"}, {}, {}},
        {bodyWith("modes", [](Packer& p) { p.array(2).str("Dry").str("FM"); }),
         {"B"},
         {},
         {"Dry", "FM"}},
    };
    for (const Case& c : cases)
    {
        SoundInfoChunk chunk;
        EXPECT_TRUE(chunk.read(c.body, c.body.size())) << hex(c.body);
        EXPECT_EQ(chunk.bankChain, c.bankChain);
        EXPECT_EQ(chunk.types, c.types);
        EXPECT_EQ(chunk.modes, c.modes);
    }
}

// Wrong value types inside the lists raise the msgpack library's own type_error: a number among
// the strings of a type, a string where a type's array belongs, and a number as a mode.
TEST(NksSoundInfo, MalformedListsAndMissingBankChainFail)
{
    const std::string nonStringType =
        bodyWith("types", [](Packer& p) { p.array(1).array(2).str("Bass").value(5); });
    const std::string flatTypes = bodyWith("types", [](Packer& p) { p.array(1).str("Bass"); });
    const std::string numberMode = bodyWith("modes", [](Packer& p) { p.array(1).value(1); });
    for (const std::string& body : {nonStringType, flatTypes, numberMode})
    {
        SoundInfoChunk chunk;
        EXPECT_THROW(chunk.read(body, body.size()), msgpack::type_error) << hex(body);
    }
    // The packer needs a name because requiredKeys takes it by reference and returns the same
    // object. The body holds just the three required keys, and reading it fails with the same
    // message that write() gives for an empty bank chain.
    Packer noBankPacker;
    const std::string noBank = requiredKeys(noBankPacker, 3).body();
    SoundInfoChunk chunk;
    try
    {
        chunk.read(noBank, noBank.size());
        ADD_FAILURE();
    }
    catch (const ValueNotSetException& error)
    {
        EXPECT_STREQ(error.what(), "bankChain has to have at least one entry\n");
    }
}

// Unlike a wrong value inside a list, an array under a string key does not stop the reading:
// read() still returns true, and the key is left out of the pairs.
TEST(NksSoundInfo, AnArrayUnderAScalarKeyIsLoggedAndNotStored)
{
    const std::string body = bodyWith("author", [](Packer& p) { p.array(1).str("Me"); });
    SoundInfoChunk chunk;
    // Has to exist before read() so that the message is captured.
    LogCapture log;
    EXPECT_TRUE(chunk.read(body, body.size()));
    EXPECT_TRUE(log.contains("Error: unexpected array, key author"));
    EXPECT_EQ(chunk.findPair(&Info::author()), nullptr);
}

TEST(NksSoundInfo, WhatIsWrittenReadsBackTheSame)
{
    SoundInfoChunk chunk = minimalChunk();
    // 300 characters exceed the 255 that a one-byte length can state, so this string needs the
    // longer msgpack header with a two-byte length.
    chunk.setStringValue(&Info::comment(), std::string(300, 'c'));
    chunk.bankChain = {"QuintarXR", "Bank"};
    // Two types of at most two strings, a shape that reading returns unchanged. A single type
    // would come back with an empty list after it, and the comparison below would fail.
    chunk.types = {{"Bass", "Sub Bass"}, {"Organ"}};
    chunk.modes = {"Dry", "Surround"};
    const std::string out = written(chunk);
    SoundInfoChunk back;
    EXPECT_TRUE(back.read(out, out.size()));
    EXPECT_EQ(back.getStringValue(&Info::comment()), std::string(300, 'c'));
    EXPECT_EQ(back.bankChain, chunk.bankChain);
    EXPECT_EQ(back.types, chunk.types);
    EXPECT_EQ(back.modes, chunk.modes);
    // Writing the chunk again and comparing bytes also covers the keys that are not compared one
    // by one above, such as name and vendor.
    EXPECT_EQ(written(back), out);
}

} // namespace
