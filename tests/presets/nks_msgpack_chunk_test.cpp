// The typed property chunks: the msgpack forms written and accepted, the
// setters and their errors, map parsing and the required-key check.
#include "presets/NKS_ControllerAssignmentChunk.h"
#include "presets/NKS_MsgPackChunk.h"
#include "presets/NKS_MsgPackForms.h"
#include "presets/NKS_ParameterChunks.h"
#include "presets/NKS_SoundInfoChunk.h"

#include "NksTestSupport.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{

using nks_test::bytes;
using nks_test::hex;
using nks_test::Packer;
using qxr_test::LogCapture;
using Info = SoundInfoChunkProperty;
using Slot = ParameterAssignmetChunkProperty;

// A property class with a key of every scalar type, for the base's paths
// that no NKS chunk has (floats) and a chunk that writes all of them.
class TestProperty final : public MsgPackKeyValuePairDefinition
{
public:
    using MsgPackKeyValuePairDefinition::MsgPackKeyValuePairDefinition;
    static const TestProperty& count();
    static const TestProperty& gain();
    static const TestProperty& on();
    static const TestProperty& label();

protected:
    // The order of this list is the order in which a chunk writes its pairs. The bytes expected by
    // the round trip test depend on it.
    void fillValues(std::vector<const SmartEnum*>& list) const override
    {
        list = {&count(), &gain(), &on(), &label()};
    }
};

struct TestDefinitions
{
    TestProperty count{"count", kMsgPackInt, false};
    TestProperty gain{"gain", kMsgPackFloat, false};
    TestProperty on{"on", kMsgPackBool, false};
    // Only label passes true as its last argument. The bodies read into a TestChunk below all
    // carry a label, empty where its text does not matter.
    TestProperty label{"label", kMsgPackString, true};
};

// Holds the definitions in a function-local static, built on first use. Each accessor therefore
// returns the same object every time, which matters because pairs point to their definition and
// the tests look them up and compare them by address.
const TestDefinitions& testDefinitions()
{
    static const TestDefinitions all;
    return all;
}

const TestProperty& TestProperty::count()
{
    return testDefinitions().count;
}
const TestProperty& TestProperty::gain()
{
    return testDefinitions().gain;
}
const TestProperty& TestProperty::on()
{
    return testDefinitions().on;
}
const TestProperty& TestProperty::label()
{
    return testDefinitions().label;
}

// The smallest concrete chunk. Its validateState accepts any content, it offers no chunk for a
// nested map, and it accepts arrays without storing them, so its tests exercise just the scalar
// paths of the base class.
class TestChunk : public MsgPackChunk
{
public:
    TestChunk() : MsgPackChunk(TestProperty::label()) {}
    uint32_t write(std::string& stream) const override { return writeFlatChunk(*this, stream); }
    bool validateState() const override { return true; }
    MsgPackChunk* getSubChunk(const std::string&) override { return nullptr; }
    bool readArray(const std::string&, const msgpack::object&) override { return true; }
};

// The exception text of f, or "" when it does not throw.
template <typename Exception>
std::string messageOf(const std::function<void()>& f)
{
    // Only the named exception type is caught. Any other type leaves the function and fails the
    // calling test, so a matching message also proves the type.
    try
    {
        f();
    }
    catch (const Exception& error)
    {
        return error.what();
    }
    return "";
}

TEST(NksMsgPackForms, StringsIntegersAndFloatsUseTheFirstSpecificationForms)
{
    struct StringCase
    {
        size_t length;
        const char* header;
    };
    // Up to 31 bytes the length sits in the header byte itself: 0xa0 + 31 is 0xbf. From 32 on the
    // writer goes straight to the 16-bit form, da 0020, and never uses the 8-bit form 0xd9. 65536
    // no longer fits 16 bits and takes db.
    const StringCase strings[] = {{0, "a0"},       {31, "bf"},      {32, "da0020"},
                                  {255, "da00ff"}, {256, "da0100"}, {65536, "db00010000"}};
    for (const StringCase& c : strings)
    {
        std::string out;
        const std::string text(c.length, 'x');
        const uint32_t written = NKS_MsgPack::appendString(out, text);
        // The text is cut off the end, so what remains is the header alone.
        EXPECT_EQ(hex(out.substr(0, out.size() - c.length)), c.header) << c.length;
        EXPECT_EQ(written, out.size());
    }

    // Each value takes the shortest form, with both sides of every boundary listed. Values from 0
    // up use the unsigned forms, so 128 is cc80 and INT32_MAX starts with ce. Negative ones fit
    // one byte down to -32 (e0); -33 needs d0 and the byte 256 - 33 = 0xdf.
    const std::pair<int32_t, const char*> ints[] = {{0, "00"},
                                                    {127, "7f"},
                                                    {128, "cc80"},
                                                    {255, "ccff"},
                                                    {256, "cd0100"},
                                                    {65535, "cdffff"},
                                                    {65536, "ce00010000"},
                                                    {-1, "ff"},
                                                    {-32, "e0"},
                                                    {-33, "d0df"},
                                                    {-128, "d080"},
                                                    {-129, "d1ff7f"},
                                                    {-32768, "d18000"},
                                                    {-32769, "d2ffff7fff"},
                                                    {INT32_MIN, "d280000000"},
                                                    {INT32_MAX, "ce7fffffff"}};
    for (const auto& [value, expected] : ints)
    {
        std::string out;
        const uint32_t count = NKS_MsgPack::appendInt(out, value);
        EXPECT_EQ(count, out.size());
        EXPECT_EQ(hex(out), expected) << value;
    }

    std::string out;
    NKS_MsgPack::appendFloat(out, 1.0f);
    NKS_MsgPack::appendBool(out, true);
    NKS_MsgPack::appendBool(out, false);
    // ca and the four big-endian bytes of 1.0f, then c3 for true and c2 for false.
    EXPECT_EQ(hex(out), "ca3f800000c3c2");
}

TEST(NksMsgPackForms, MapAndArrayHeadersGrowWithTheirCount)
{
    // A count up to 15 is added to the header byte, 0x80 for maps and 0x90 for arrays. 16 moves to
    // a 16-bit count and 65536 to a 32-bit one. There is no 8-bit form in between.
    const std::tuple<uint32_t, const char*, const char*> cases[] = {
        {0, "80", "90"},
        {15, "8f", "9f"},
        {16, "de0010", "dc0010"},
        {65535, "deffff", "dcffff"},
        {65536, "df00010000", "dd00010000"}};
    for (const auto& [count, map, array] : cases)
    {
        std::string mapOut;
        std::string arrayOut;
        NKS_MsgPack::appendMapHeader(mapOut, count);
        NKS_MsgPack::appendArrayHeader(arrayOut, count);
        EXPECT_EQ(hex(mapOut), map) << count;
        EXPECT_EQ(hex(arrayOut), array) << count;
    }
}

TEST(NksMsgPackForms, HeadersOfTheNewerSpecificationFailWithParseError)
{
    // A map {"name": <value>} whose value starts with the header byte, with
    // enough bytes behind it for any payload.
    for (int header : {0xc1, 0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xd4, 0xd5, 0xd6, 0xd7, 0xd8})
    {
        // 81 opens a map of one pair and a4 a key of four bytes, so the tested header stands where
        // the value begins. 0xd9 is missing from the loop because that form is accepted, as the
        // next test shows.
        const std::string body =
            bytes("81 a4 6e616d65") + std::string(1, static_cast<char>(header)) + bytes("01 50");
        SoundInfoChunk chunk;
        // A refused header gives unpack_error, whereas a body that merely ends too early gives
        // type_error. Callers can tell the two apart.
        EXPECT_EQ(messageOf<msgpack::unpack_error>([&] { chunk.read(body, body.size()); }),
                  "parse error")
            << header;
    }
}

// Other programs write strings of 32 to 255 bytes with the 8-bit length
// (0xd9), keys and values alike: they are read as the other string forms
// are, and a length beyond the body is no complete object.
TEST(NksMsgPackForms, TheEightBitStringFormIsRead)
{
    // 40 bytes is 0x28, the length byte in the bodies below. The three bodies put the 8-bit form
    // on key and value, on the value alone, and on neither, and must give the same result.
    const std::string name(40, 'N');
    for (const std::string& body :
         {bytes("81 d9 04 6e616d65 d9 28") + name, bytes("81 a4 6e616d65 d9 28") + name,
          bytes("81 da 0004 6e616d65 da 0028") + name})
    {
        ParameterAssignmetChunk slot;
        EXPECT_TRUE(slot.read(body, body.size())) << hex(body);
        EXPECT_EQ(slot.getStringValue(&Slot::name()), name) << hex(body);
    }
    // 0x29 announces 41 bytes but only 40 follow.
    const std::string cut = bytes("81 a4 6e616d65 d9 29") + name;
    ParameterAssignmetChunk slot;
    EXPECT_THROW(slot.read(cut, cut.size()), msgpack::type_error);
}

TEST(NksMsgPackForms, FirstSpecificationFormsAreRead)
{
    // {"id" (16-bit raw): uint16 300, "name" (32-bit raw): "N", "section":
    // fixraw, "vflag": true} in a 16-bit map header; 0xc0 nil is logged.
    const std::string body = bytes("de 0005"
                                   "da 0002 6964 cd 012c"
                                   "db 00000004 6e616d65 a1 4e"
                                   "a7 73656374696f6e a3 4f7363"
                                   "a5 76666c6167 c3"
                                   "a8 6175746f6e616d65 c0");
    ParameterAssignmetChunk slot;
    LogCapture log;
    EXPECT_TRUE(slot.read(body, body.size()));
    EXPECT_EQ(slot.findPair(&Slot::id())->intValue, 300);
    EXPECT_EQ(slot.getStringValue(&Slot::section()), "Osc");
    EXPECT_TRUE(slot.findPair(&Slot::vflag())->boolValue);
    EXPECT_TRUE(log.contains("can't find property with matching type for name autoname\n"));
}

TEST(NksMsgPackForms, OnlyTheFirstObjectIsReadAndItsCountsMustBeBackedByBytes)
{
    // Bytes after the object, even a newer-specification header, are ignored.
    const std::string trailing = bytes("81 a4 6e616d65 a1 50 d9 ff");
    ParameterAssignmetChunk slot;
    EXPECT_TRUE(slot.read(trailing, trailing.size()));
    // length cuts the stream before the value: no complete object.
    EXPECT_THROW(slot.read(trailing, 6), msgpack::type_error);

    // Headers that claim more than the body holds give a nil object, never
    // an allocation of their size.
    for (const char* body :
         {"", "dd ffffffff", "df ffffffff a1 61", "81 db ffffffff 61", "dc ffff 90", "df 7fffffff"})
    {
        // The claims range from a 65535-element array to counts of 4294967295, each backed by a
        // few bytes at most. The empty body counts as incomplete too. The nil object that results
        // is no map, which is why read throws type_error.
        const std::string data = bytes(body);
        SoundInfoChunk chunk;
        EXPECT_THROW(chunk.read(data, data.size()), msgpack::type_error) << body;
        EXPECT_TRUE(chunk.getPairs().empty());
    }
    // Shows the nil object directly, without the conversion in read that turns it into an
    // exception.
    EXPECT_TRUE(NKS_MsgPack::unpackFirstObject(bytes("dd ffffffff")).get().is_nil());

    // Nesting deeper than any chunk needs is refused by the unpacker.
    const std::string deep(NKS_MsgPack::kMaxDepth + 2, static_cast<char>(0x91));
    EXPECT_THROW(NKS_MsgPack::unpackFirstObject(deep + bytes("c0")), msgpack::unpack_error);
    const std::string shallow(4, static_cast<char>(0x91));
    EXPECT_EQ(NKS_MsgPack::unpackFirstObject(shallow + bytes("c0")).get().type,
              msgpack::type::ARRAY);
}

TEST(NksMsgPackChunk, SettersCheckTheDefinitionAndTypeAndChangeNothingOnFailure)
{
    SoundInfoChunk chunk;
    // One valid pair is set first, so that the failing calls, one of them on this very key, have
    // something they could damage.
    chunk.setStringValue(&Info::author(), "A");
    using Setter = std::function<void()>;
    // The lambdas all act on the same chunk. A null definition, a key of another class and a wrong
    // type are reported with the same exception type and differ by message alone.
    const std::pair<Setter, std::string> failures[] = {
        {[&] { chunk.setIntValue(&Info::name(), 1); },
         "Error: setIntValue \"name\" is not a int property "},
        {[&] { chunk.setFloatValue(&Info::author(), 1.0f); },
         "Error: setFloatValue \"author\" is not a float property "},
        {[&] { chunk.setBoolValue(&Info::vendor(), true); },
         "Error: setBoolValue \"vendor\" is not a bool property "},
        {[&] { chunk.setStringValue(&Info::bankchain(), "x"); },
         "Error: setStringValue \"bankchain\" is not a string property "},
        {[&] { chunk.setStringValue(nullptr, "x"); }, "def = NULL"},
        {[&] { chunk.setIntValue(nullptr, 1); }, "def = NULL"},
        // The "name" of a controller slot is no sound info key.
        {[&] { chunk.setStringValue(&Slot::name(), "x"); }, "def key \"name\" not known"},
    };
    for (const auto& [setter, message] : failures)
        EXPECT_EQ(messageOf<ValueTypeException>(setter), message);
    // Still the one pair from the start: a refused setter leaves no half-made entry behind.
    ASSERT_EQ(chunk.getPairs().size(), 1u);
    EXPECT_EQ(chunk.getPairs()[0].stringValue, "A");
}

TEST(NksMsgPackChunk, ASecondSetKeepsThePairsFirstPositionAndWriteFollowsTheClassOrder)
{
    SoundInfoChunk chunk;
    // The set order is comment, name, author. The second set of name replaces the value in place,
    // so the chunk holds three pairs and name stays at index 1.
    chunk.setStringValue(&Info::comment(), "C");
    chunk.setStringValue(&Info::name(), "first");
    chunk.setStringValue(&Info::author(), "A");
    chunk.setStringValue(&Info::name(), "second");
    ASSERT_EQ(chunk.getPairs().size(), 3u);
    EXPECT_EQ(chunk.getPairs()[1].definition, &Info::name());
    EXPECT_EQ(chunk.getStringValue(&Info::name()), "second");

    std::string out;
    // Writes the pairs alone, without a map header, so the output begins with the key header a6.
    const uint32_t count = chunk.writeProperties(out);
    EXPECT_EQ(count, out.size());
    // name comes before comment here. That is neither the order of the set calls nor the byte
    // order of the keys, but the order of the property class.
    EXPECT_EQ(out, bytes("a6 617574686f72 a1 41"
                         "a4 6e616d65 a6 7365636f6e64"
                         "a7 636f6d6d656e74 a1 43"));
}

TEST(NksMsgPackChunk, GetStringValueNamesMissingAndForeignTypedKeys)
{
    // An absent key and a key of another type give different exception types, so a caller can
    // treat an unset value as optional without hiding a type mistake.
    ParameterAssignmetChunk slot;
    EXPECT_EQ(messageOf<ValueNotSetException>([&] { slot.getStringValue(&Slot::section()); }),
              "Error! getIntProperty key \"section\" not set\n");
    slot.setIntValue(&Slot::id(), 4);
    EXPECT_EQ(messageOf<ValueTypeException>([&] { slot.getStringValue(&Slot::id()); }),
              "Error: getStringValue \"id\" is not a string property ");
}

TEST(NksMsgPackChunk, ParseMapVisitsKeysInByteOrderAndTheLaterDuplicateWins)
{
    const std::string body = Packer()
                                 .map(4)
                                 .str("vendor")
                                 .str("v")
                                 .str("author")
                                 .str("a")
                                 .str("name")
                                 .str("n1")
                                 .str("name")
                                 .str("n2")
                                 .body();
    SoundInfoChunk chunk;
    // Called directly to look at the pairs without the validation that read adds. The unpacked
    // handle is a temporary that lives until the end of this statement, so its object must not be
    // kept beyond it.
    chunk.parseMap(msgpack::unpack(body.data(), body.size()).get());
    ASSERT_EQ(chunk.getPairs().size(), 3u);
    // The body starts with vendor, yet author is the first pair. Keys are visited sorted, not as
    // they arrive.
    EXPECT_EQ(chunk.getPairs()[0].definition, &Info::author());
    EXPECT_EQ(chunk.getPairs()[1].definition, &Info::name());
    EXPECT_EQ(chunk.getPairs()[2].definition, &Info::vendor());
    // Both "name" entries end in a single pair. The second one in the body overwrites the first.
    EXPECT_EQ(chunk.getStringValue(&Info::name()), "n2");
}

TEST(NksMsgPackChunk, UnknownKeysNilAndMistypedScalarsAreSkipped)
{
    // In sorted order the keys are author, colour, comment, name, vendor. The first four are
    // unusable for different reasons and vendor comes last, so its value proves that parsing goes
    // on after each skip.
    const std::string body = Packer()
                                 .map(5)
                                 .str("colour")
                                 .str("red")
                                 .str("author")
                                 .nil()
                                 .str("name")
                                 .value(5)
                                 .str("vendor")
                                 .str("vexo")
                                 .str("comment")
                                 .value(true)
                                 .body();
    SoundInfoChunk chunk;
    LogCapture log;
    // The skipped values raise nothing themselves. The exception comes from the check after
    // parsing, because the integer given for "name" was not stored and the key counts as missing.
    EXPECT_EQ(messageOf<ValueNotSetException>([&] { chunk.read(body, body.size()); }),
              "Error! doValidateState missing required property \"name\"\n\n");
    EXPECT_TRUE(log.contains(
        "Error! MsgPackChunk::parseMap couldn't find definition for key \"colour\"\n"));
    EXPECT_TRUE(log.contains("can't find property with matching type for name author\n"));
    ASSERT_EQ(chunk.getPairs().size(), 1u);
    EXPECT_EQ(chunk.getStringValue(&Info::vendor()), "vexo");
}

TEST(NksMsgPackChunk, ANestedMapStopsParsingButReadStillValidates)
{
    // "author" sorts first and holds a map; "name" and "vendor" are not
    // applied.
    const std::string body =
        Packer().map(3).str("name").str("n").str("author").map(0).str("vendor").str("v").body();
    SoundInfoChunk chunk;
    LogCapture log;
    // parseMap reports the failure by returning false, not by throwing.
    EXPECT_FALSE(chunk.parseMap(msgpack::unpack(body.data(), body.size()).get()));
    EXPECT_TRUE(log.contains("Error! no subchunk defined for key author"));
    EXPECT_TRUE(chunk.getPairs().empty());
    // read does not stop at that false result. It goes on to validation, and the caller sees the
    // missing "name" instead of the nested map.
    EXPECT_EQ(messageOf<ValueNotSetException>([&] { chunk.read(body, body.size()); }),
              "Error! doValidateState missing required property \"name\"\n\n");
}

TEST(NksMsgPackChunk, ReadFailsWithTheLibrarysTypeErrorOnNonMapsAndWideIntegers)
{
    // 3000000000 is above INT32_MAX, 2147483647, so it cannot be stored as an id and is refused,
    // not wrapped. The second body uses the lowest value that still fits.
    const std::string wide =
        Packer().map(2).str("id").value(3000000000u).str("autoname").value(true).body();
    const std::string narrow =
        Packer().map(2).str("id").value(-2147483648LL).str("name").str("n").body();
    const std::string notMap = Packer().array(1).str("name").body();
    const std::string intKey = Packer().map(1).value(1).str("x").body();
    ParameterAssignmetChunk slot;
    EXPECT_THROW(slot.read(wide, wide.size()), msgpack::type_error);
    // The pairs applied before the failure ("autoname" sorts first) stay.
    EXPECT_TRUE(slot.findPair(&Slot::autoname())->boolValue);
    EXPECT_THROW(slot.read(notMap, notMap.size()), msgpack::type_error);
    EXPECT_THROW(slot.read(intKey, intKey.size()), msgpack::type_error);
    // The same slot is used again after three failed reads, and a valid body is still accepted.
    EXPECT_TRUE(slot.read(narrow, narrow.size()));
    EXPECT_EQ(slot.findPair(&Slot::id())->intValue, INT32_MIN);

    // An empty map applies nothing and leaves the decision to validation.
    const std::string empty = bytes("80");
    ParameterAssignmetChunk fresh;
    // Unlike the bodies above, this is a valid map, so the exception is that of a missing key and
    // not the library's type error.
    EXPECT_THROW(fresh.read(empty, empty.size()), ValueNotSetException);
}

TEST(NksMsgPackChunk, EveryIntegerFormIsReadAndFloatsAreNarrowed)
{
    // The 64-bit forms cf and d3 are accepted because their values, 9 and -2, fit an int32_t. The
    // width of the form does not matter, only the value.
    const std::pair<const char*, int32_t> ints[] = {{"05", 5},
                                                    {"f0", -16},
                                                    {"cc ff", 255},
                                                    {"cd 1234", 0x1234},
                                                    {"ce 7fffffff", INT32_MAX},
                                                    {"cf 0000000000000009", 9},
                                                    {"d0 80", -128},
                                                    {"d1 8000", -32768},
                                                    {"d2 80000000", INT32_MIN},
                                                    {"d3 fffffffffffffffe", -2}};
    for (const auto& [value, expected] : ints)
    {
        // A map of two pairs: "count" with the form under test, then "label" with an empty string.
        const std::string body =
            bytes("82 a5 636f756e74") + bytes(value) + bytes("a5 6c6162656c a0");
        TestChunk chunk;
        EXPECT_TRUE(chunk.read(body, body.size())) << value;
        EXPECT_EQ(chunk.findPair(&TestProperty::count())->intValue, expected) << value;
    }
    // Single and double floats; a double is narrowed.
    for (const char* value : {"ca 3fc00000", "cb 3ff8000000000000"})
    {
        const std::string body = bytes("82 a4 6761696e") + bytes(value) + bytes("a5 6c6162656c a0");
        TestChunk chunk;
        EXPECT_TRUE(chunk.read(body, body.size())) << value;
        EXPECT_EQ(chunk.findPair(&TestProperty::gain())->floatValue, 1.5f);
    }
}

TEST(NksMsgPackChunk, ValuesOfEveryTypeRoundTrip)
{
    TestChunk chunk;
    // Set in the reverse of the class order, so the expected bytes also show that writing does not
    // follow the calls.
    chunk.setStringValue(&TestProperty::label(), "L");
    chunk.setBoolValue(&TestProperty::on(), true);
    chunk.setFloatValue(&TestProperty::gain(), -0.25f);
    chunk.setIntValue(&TestProperty::count(), -70000);
    std::string out;
    chunk.write(out);
    // 84 counts the four pairs. -70000 is beyond 16 bits and takes d2 with fffeee90, its two's
    // complement. -0.25f is exact, so no rounding can blur the comparison after reading.
    EXPECT_EQ(hex(out), "84"
                        "a5636f756e74d2fffeee90"
                        "a46761696ecabe800000"
                        "a26f6ec3"
                        "a56c6162656ca14c");
    TestChunk back;
    EXPECT_TRUE(back.read(out, out.size()));
    EXPECT_EQ(back.findPair(&TestProperty::count())->intValue, -70000);
    EXPECT_EQ(back.findPair(&TestProperty::gain())->floatValue, -0.25f);
    EXPECT_TRUE(back.findPair(&TestProperty::on())->boolValue);
    EXPECT_EQ(back.getStringValue(&TestProperty::label()), "L");
}

// Reads body through a buffer of exactly its size, so that a read past its
// end is caught by the address checker; returns what the chunk then writes.
template <typename Chunk>
std::string readExactly(std::string_view body, Chunk chunk = Chunk())
{
    // A plain string would not do: it keeps a terminator behind its text, and a read one byte too
    // far could go unnoticed.
    const auto buffer = std::make_unique<char[]>(body.size());
    std::copy(body.begin(), body.end(), buffer.get());
    const std::string_view exact(buffer.get(), body.size());
    EXPECT_TRUE(chunk.read(exact, exact.size()));
    std::string out;
    chunk.write(out);
    return out;
}

// Every cut of a full chunk body holds no complete map: each one fails with
// the library's type error and none reads past the bytes it is given. The
// bodies use the forms a chunk writes (fix and 16-bit lengths, each
// integer width, nested arrays).
template <typename Chunk>
void expectEveryCutRefused(const std::string& body, Chunk seed = Chunk())
{
    // The whole body must come back byte for byte, so callers have to pass a body in the form the
    // chunk itself writes. It also shows that the failures below come from the cuts and not from
    // the body.
    EXPECT_EQ(hex(readExactly<Chunk>(body, seed)), hex(body));
    for (size_t cut = 0; cut < body.size(); ++cut)
    {
        const auto buffer = std::make_unique<char[]>(cut);
        std::copy(body.begin(), body.begin() + static_cast<std::ptrdiff_t>(cut), buffer.get());
        // Starts from a new copy of the seed for each cut, because a failed read can leave pairs
        // behind that would affect the next one.
        Chunk chunk = seed;
        EXPECT_THROW(chunk.read(std::string_view(buffer.get(), cut), cut), msgpack::type_error)
            << "cut at " << cut;
    }
}

TEST(NksMsgPackChunk, EveryCutOfAChunkBodyFailsAndTheWholeBodyReadsBack)
{
    SoundInfoChunk info;
    // The lengths are chosen for their headers: 40 bytes need the 16-bit form with 0028, and the
    // 300 of the comment need 012c, while the short strings use the one-byte form.
    info.setStringValue(&Info::author(), std::string(40, 'a'));
    info.setStringValue(&Info::name(), "Caf\xc3\xa9 \"Nuit\"");
    info.setStringValue(&Info::vendor(), "vexo");
    info.setStringValue(&Info::deviceType(), "INST");
    info.setStringValue(&Info::comment(), std::string(300, 'c'));
    info.bankChain = {"QuintarXR", "Pads"};
    // The second entry has one element on purpose. It is read back with two, so the body written
    // here would not survive the comparison unchanged.
    info.types = {{"Synth Pad", "Basic Pad"}, {"Bass"}};
    info.modes = {"Warm"};
    std::string infoBody;
    info.write(infoBody);
    // A read always gives two type entries, so the body to cut is the one
    // written after a first read.
    expectEveryCutRefused<SoundInfoChunk>(readExactly<SoundInfoChunk>(infoBody));

    ControllerAssignmentChunk pages;
    // The slots go into the last page, so one must exist before the loop calls back().
    pages.pages.emplace_back();
    // The values spread over the integer forms: 0, 127 and -1 take one byte, 200 takes cc, -200
    // takes d1, and 70000, -70000 and 2147483647 take four bytes after the header. A cut can thus
    // fall inside each of these.
    const int32_t ids[] = {0, 127, 200, 70000, -1, -200, -70000, 2147483647};
    for (int32_t id : ids)
    {
        ParameterAssignmetChunk slot;
        slot.setIntValue(&Slot::id(), id);
        slot.setStringValue(&Slot::name(), "K" + std::to_string(id));
        slot.setStringValue(&Slot::section(), "S" + std::to_string(id));
        slot.setBoolValue(&Slot::autoname(), false);
        slot.setBoolValue(&Slot::vflag(), true);
        pages.pages.back().push_back(slot);
    }
    std::string pagesBody;
    pages.write(pagesBody);
    expectEveryCutRefused<ControllerAssignmentChunk>(pagesBody);

    // The loaders name the running plug-in before they read.
    PluginInfoChunk preset;
    // The seed already holds a value for the only key of the body. A cut can therefore not fail
    // for a missing key, and the type error must come from the cut itself. The 1 must also be
    // replaced on a full read, or the written bytes would differ.
    preset.setIntValue(&PluginInfoChunkProperty::vstMagic(), 1);
    PluginInfoChunk magic;
    // The top bit is set, so the constant does not fit an int32_t as a positive number. The cast
    // keeps its bits and makes it negative.
    magic.setIntValue(&PluginInfoChunkProperty::vstMagic(), static_cast<int32_t>(0x86515852u));
    std::string magicBody;
    magic.write(magicBody);
    expectEveryCutRefused<PluginInfoChunk>(magicBody, preset);
}

TEST(NksMsgPackChunk, FormatStringGrowsToAnyLength)
{
    const std::string long500(500, 'q');
    // The result has 502 characters, so a fixed buffer of a few hundred bytes would cut it off.
    EXPECT_EQ(formatString("<%s>", long500.c_str()), "<" + long500 + ">");
    EXPECT_EQ(formatString("%d-%s", 7, "x"), "7-x");
}

} // namespace
