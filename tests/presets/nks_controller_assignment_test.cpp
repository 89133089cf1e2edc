// The controller slots, the plug-in info chunk, the controller assignment
// chunk with its page rules, and its pages built from a controller layout.
#include "presets/NKS_ControllerAssignmentChunk.h"
#include "presets/NKS_MsgPackForms.h"
#include "presets/NKS_ParameterChunks.h"

#include "AudioModulesFrame/framework/ParamInfo.h"

#include "NksTestSupport.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace
{

using nks_test::bytes;
using nks_test::hex;
using nks_test::Packer;
using qxr_test::LogCapture;
using Slot = ParameterAssignmetChunkProperty;
using Page = std::vector<ParameterAssignmetChunk>;

// Goes through write's own count as well: the string starts empty, so the returned number must
// equal its size, and a wrong count fails the calling test.
std::string written(const MsgPackChunk& chunk)
{
    std::string out;
    const uint32_t count = chunk.write(out);
    EXPECT_EQ(count, out.size());
    return out;
}

// "name" and the label, as a slot map's entry.
std::string nameEntry(const std::string& label)
{
    // The head byte of a short MessagePack string is 0xa0 plus its length, which holds for labels
    // of up to 31 bytes; "Cut" gets a3.
    return bytes("a4 6e616d65") + std::string(1, static_cast<char>(0xa0 + label.size())) + label;
}

// A null section leaves the key out of the slot, while "" stores an empty section. The validation
// cases rely on that difference.
ParameterAssignmetChunk slotNamed(const std::string& name, const char* section = nullptr)
{
    ParameterAssignmetChunk slot;
    slot.setStringValue(&Slot::name(), name);
    if (section)
        slot.setStringValue(&Slot::section(), section);
    return slot;
}

// A body {"ni8": [pages]} whose page p has counts[p] slot maps {"name": "s<j>"}.
std::string ni8Body(const std::vector<int>& counts)
{
    // The array heads announce their sizes first, so the loops must pack exactly that many items.
    // With {3} the body is 81, "ni8", 91, 93 and three slot maps; with no counts it holds an empty
    // array.
    Packer packer;
    packer.map(1).str("ni8").array(static_cast<uint32_t>(counts.size()));
    for (int count : counts)
    {
        packer.array(static_cast<uint32_t>(count));
        for (int j = 0; j < count; ++j)
            packer.map(1).str("name").str("s" + std::to_string(j));
    }
    return packer.body();
}

TEST(NksPluginInfo, VstMagicIsWrittenInItsShortestFormAndDecidesValidation)
{
    // 81 opens a map of one pair and a9 the nine bytes of "VST.magic". The value follows as ce
    // with four bytes, as d2 for a negative 32-bit number, or as a single byte for 5.
    const std::pair<uint32_t, const char*> cases[] = {
        {0x76515852, "81a95653542e6d61676963ce76515852"},
        {0x80000001, "81a95653542e6d61676963d280000001"},
        {5, "81a95653542e6d6167696305"}};
    for (const auto& [code, expected] : cases)
    {
        PluginInfoChunk chunk;
        // The setter takes a signed number, so 0x80000001 goes in as -2147483647 and comes out in
        // the signed form d2.
        chunk.setIntValue(&PluginInfoChunkProperty::vstMagic(), static_cast<int32_t>(code));
        EXPECT_EQ(hex(written(chunk)), expected);
        EXPECT_TRUE(chunk.validateState());
    }
    // Without a magic the chunk still writes, as the empty map 80, but reading that map back
    // reports false because the key is set neither before nor by the read.
    PluginInfoChunk empty;
    EXPECT_EQ(hex(written(empty)), "80");
    const std::string emptyMap = bytes("80");
    EXPECT_FALSE(empty.read(emptyMap, emptyMap.size()));

    // An empty map keeps what was set before; an array under the key is
    // ignored.
    PluginInfoChunk preset;
    preset.setIntValue(&PluginInfoChunkProperty::vstMagic(), 7);
    EXPECT_TRUE(preset.read(emptyMap, emptyMap.size()));
    const std::string arrayMagic = Packer().map(1).str("VST.magic").array(1).value(1).body();
    // The capture has to exist before the read, or a message about the array would go unnoticed.
    LogCapture log;
    EXPECT_TRUE(preset.read(arrayMagic, arrayMagic.size()));
    EXPECT_EQ(preset.findPair(&PluginInfoChunkProperty::vstMagic())->intValue, 7);
    EXPECT_TRUE(log.text().empty());
}

TEST(NksParameterAssignment, SlotsWriteTheirKeysInClassOrderWithoutValidating)
{
    // The keys are set in a different order from the one expected in the bytes. The slot has no
    // name either: on its own it is written all the same, whereas a controller assignment chunk
    // holding such a slot throws.
    ParameterAssignmetChunk slot;
    slot.setBoolValue(&Slot::vflag(), false);
    slot.setStringValue(&Slot::section(), "Osc");
    slot.setBoolValue(&Slot::autoname(), false);
    slot.setIntValue(&Slot::id(), 3);
    EXPECT_EQ(hex(written(slot)), hex(bytes("84 a2 6964 03 a7 73656374696f6e a3 4f7363"
                                            "a8 6175746f6e616d65 c2 a5 76666c6167 c2")));
    // Though set last, the name lands between id and section. The 14 bytes compared are the map
    // head, the id pair (4 bytes) and the name pair (9 bytes).
    slot.setStringValue(&Slot::name(), "Cut");
    EXPECT_EQ(hex(written(slot).substr(0, 14)), hex(bytes("85 a2 6964 03") + nameEntry("Cut")));
    // A boolean key refuses an integer with an exception, it does not convert 0 to false.
    EXPECT_THROW(slot.setIntValue(&Slot::autoname(), 0), ValueTypeException);

    // An array under "id" is ignored without a message.
    const std::string body = Packer().map(2).str("id").array(0).str("name").str("n").body();
    ParameterAssignmetChunk read;
    LogCapture log;
    EXPECT_TRUE(read.read(body, body.size()));
    EXPECT_EQ(read.findPair(&Slot::id()), nullptr);
    EXPECT_TRUE(log.text().empty());
}

TEST(NksControllerAssignment, APageOfEightNamedSlotsHasTheStandardForm)
{
    ControllerAssignmentChunk chunk;
    chunk.pages.emplace_back();
    // 91 is an array of one page and 98 an array of eight slots. Each slot that follows is a map
    // of one pair, so the keys left unset are not written with defaults.
    std::string expected = bytes("81 a3 6e6938 91 98");
    for (int j = 0; j < 8; ++j)
    {
        chunk.pages[0].push_back(slotNamed("k" + std::to_string(j)));
        expected += bytes("81") + nameEntry("k" + std::to_string(j));
    }
    EXPECT_EQ(hex(written(chunk)), hex(expected));
}

TEST(NksControllerAssignment, ReadingKeepsAtMostEightSlotsPresetToUnassigned)
{
    // Of ten slots s0 to s7 are kept and the last two dropped without failing the read. The page
    // of three stays at three, since padding belongs to writing.
    const std::string body = ni8Body({10, 3});
    ControllerAssignmentChunk chunk;
    EXPECT_TRUE(chunk.read(body, body.size()));
    ASSERT_EQ(chunk.pages.size(), 2u);
    EXPECT_EQ(chunk.pages[0].size(), 8u);
    EXPECT_EQ(chunk.pages[0][7].getStringValue(&Slot::name()), "s7");
    EXPECT_EQ(chunk.pages[1].size(), 3u);

    // A slot map without a name is accepted on reading, because the slot carries "unassigned"
    // until a name in the body replaces it.
    const std::string emptySlot = Packer().map(1).str("ni8").array(1).array(1).map(0).body();
    ControllerAssignmentChunk unnamed;
    EXPECT_TRUE(unnamed.read(emptySlot, emptySlot.size()));
    EXPECT_EQ(unnamed.pages[0][0].getStringValue(&Slot::name()), "unassigned");
}

TEST(NksControllerAssignment, AShortPageIsPaddedToEightSlotsWhenWritten)
{
    const std::string body = ni8Body({3});
    ControllerAssignmentChunk chunk;
    ASSERT_TRUE(chunk.read(body, body.size()));
    // The round trip shows the padding: s0 to s2 come back in their places and slots 3 to 7 read
    // "unassigned".
    const std::string out = written(chunk);
    ControllerAssignmentChunk back;
    EXPECT_TRUE(back.read(out, out.size()));
    ASSERT_EQ(back.pages.size(), 1u);
    ASSERT_EQ(back.pages[0].size(), 8u);
    EXPECT_EQ(back.pages[0][2].getStringValue(&Slot::name()), "s2");
    EXPECT_EQ(back.pages[0][3].getStringValue(&Slot::name()), "unassigned");
    // The whole body is one object: nothing follows the eighth slot.
    EXPECT_EQ(NKS_MsgPack::unpackFirstObject(out).get().via.map.size, 1u);
    EXPECT_EQ(hex(out.substr(0, 7)), "81a36e69389198");

    // Writing does not cut a long page as reading does: nine slots throw, and the caller's string
    // keeps its former content.
    chunk.pages[0].resize(9, slotNamed("x"));
    std::string kept = "kept";
    EXPECT_THROW(chunk.write(kept), IndexOutOfBoundsException);
    EXPECT_EQ(kept, "kept");
}

TEST(NksControllerAssignment, EqualSectionsInARowOnOnePageAreRefused)
{
    struct Case
    {
        std::vector<Page> pages;
        bool accepted;
    };
    // In the first case the slot without a section does not separate the two "Osc" slots, so they
    // count as neighbours. An empty section or another name does separate them. The last case
    // shows that the comparison starts afresh on each page.
    const Case cases[] = {
        {{{slotNamed("a", "Osc"), slotNamed("b"), slotNamed("c", "Osc")}}, false},
        {{{slotNamed("a", "Osc"), slotNamed("b", "Osc")}}, false},
        {{{slotNamed("a", "Osc"), slotNamed("b", ""), slotNamed("c", "Osc")}}, true},
        {{{slotNamed("a", "Osc"), slotNamed("b", "Env"), slotNamed("c", "Osc")}}, true},
        {{{slotNamed("a"), slotNamed("z", "Osc")}, {slotNamed("b", "Osc")}}, true},
    };
    for (const Case& c : cases)
    {
        ControllerAssignmentChunk chunk;
        chunk.pages = c.pages;
        if (c.accepted)
        {
            EXPECT_TRUE(chunk.doValidateState());
            continue;
        }
        try
        {
            // A refusal arrives as an exception, not as a false result, and the try block is there
            // so that its text can be compared.
            chunk.doValidateState();
            ADD_FAILURE();
        }
        catch (const NotStandardConformException& error)
        {
            EXPECT_STREQ(error.what(),
                         "Two controllers with same section name \"Osc\" next to each other, on "
                         "the same page. NI really doesn't like that.. Death by snu snu!!");
        }
    }
}

TEST(NksControllerAssignment, MissingPagesSlotNamesAndMalformedPagesFail)
{
    // An empty page array, an empty map and a map without "ni8" all end in the same error, so a
    // caller cannot tell them apart.
    for (const std::string& body :
         {ni8Body({}), bytes("80"), Packer().map(1).str("other").array(0).body()})
    {
        ControllerAssignmentChunk chunk;
        try
        {
            chunk.read(body, body.size());
            ADD_FAILURE() << hex(body);
        }
        catch (const ValueNotSetException& error)
        {
            EXPECT_STREQ(error.what(), "no pages!");
        }
    }
    // A page that is no array, or a slot that is no map, surfaces as msgpack's own type_error.
    // Code that reads foreign bodies has to expect it beside the chunk's exceptions.
    for (const std::string& body : {Packer().map(1).str("ni8").array(1).str("page").body(),
                                    Packer().map(1).str("ni8").array(1).array(1).value(3).body()})
    {
        ControllerAssignmentChunk chunk;
        EXPECT_THROW(chunk.read(body, body.size()), msgpack::type_error) << hex(body);
    }
    // A slot built in code has no preset name, unlike one that was read, so writing its page
    // throws and leaves the output empty.
    ControllerAssignmentChunk unnamed;
    unnamed.pages = {{ParameterAssignmetChunk()}};
    std::string out;
    EXPECT_THROW(unnamed.write(out), ValueNotSetException);
    EXPECT_TRUE(out.empty());
}

// A layout over descriptors whose published index is 10 + their number.
class LayoutRig
{
public:
    const ParamInfo* parameter(int number)
    {
        ParamInfo& info = descriptors.emplace_back("P", "Param", 1, 0.0f, 1.0f, 0.0f, "");
        info.spare = static_cast<uint32_t>(10 + number);
        return &info;
    }

private:
    // The layouts keep pointers to these descriptors. A deque leaves its elements in place when
    // emplace_back adds more; a vector could move them and leave the earlier pointers dangling.
    std::deque<ParamInfo> descriptors;
};

TEST(NksControllerLayout, SlotsTakeIdsNamesAndTheFirstSectionLabel)
{
    LayoutRig rig;
    // The first page has two parameters in Osc and three entries in Env, the first of them without
    // a parameter. They take slots 0 to 4, and slots 5 to 7 are padding.
    const std::vector<AM_ControllerLayoutPage> layout = {
        {"Main",
         {{"Osc", {{"Pitch", rig.parameter(0)}, {"Shape", rig.parameter(1)}}},
          {"Env", {{"", nullptr}, {"Attack", rig.parameter(2)}, {"Decay", rig.parameter(3)}}}}},
        {"Two", {{"Mix", {{"Level", rig.parameter(4)}}}}}};
    LogCapture log;
    const ControllerAssignmentChunk chunk(layout);
    ASSERT_EQ(chunk.pages.size(), 2u);
    const Page& page = chunk.pages[0];
    ASSERT_EQ(page.size(), 8u);
    // An id of -1 stands for a slot without an id pair, which cannot be confused with the
    // published indices from 10 on. The "Env" label skips the empty entry and goes to Attack, the
    // first slot of the section that has a parameter.
    const std::tuple<const char*, int, const char*> expected[] = {
        {"Pitch", 10, "Osc"},  {"Shape", 11, nullptr}, {"unset", -1, nullptr},
        {"Attack", 12, "Env"}, {"Decay", 13, nullptr}, {"unassigned", -1, nullptr}};
    for (size_t j = 0; j < std::size(expected); ++j)
    {
        const auto& [name, id, section] = expected[j];
        EXPECT_EQ(page[j].getStringValue(&Slot::name()), name) << j;
        const MsgPackKeyValuePair* idPair = page[j].findPair(&Slot::id());
        EXPECT_EQ(idPair ? idPair->intValue : -1, id) << j;
        const MsgPackKeyValuePair* sectionPair = page[j].findPair(&Slot::section());
        EXPECT_EQ(sectionPair ? sectionPair->stringValue : "", section ? section : "") << j;
        // The entry without a parameter counts as filled: it carries autoname and vflag like its
        // neighbours, and only the padding lacks them.
        const bool filled = j < 5;
        EXPECT_EQ(page[j].findPair(&Slot::autoname()) != nullptr, filled) << j;
        EXPECT_EQ(page[j].findPair(&Slot::vflag()) != nullptr, filled) << j;
    }
    EXPECT_EQ(chunk.pages[1][0].getStringValue(&Slot::section()), "Mix");
    EXPECT_EQ(chunk.pages[1][1].getStringValue(&Slot::name()), "unassigned");
    EXPECT_TRUE(log.contains("added Pitch to section Osc on page Main"));
    EXPECT_TRUE(log.contains("added empty controller slot section Env on page Main"));

    // The first slot in class order: id, name, section, autoname, vflag.
    std::string first;
    // 0a is the published index 10 of parameter 0, and both flags are written as c2, false.
    page[0].write(first);
    EXPECT_EQ(hex(first), hex(bytes("85 a2 6964 0a") + nameEntry("Pitch") +
                              bytes("a7 73656374696f6e a3 4f7363 a8 6175746f6e616d65 c2"
                                    "a5 76666c6167 c2")));
    // Writing validates the pages, so this also shows that the labels pass the section rule: Shape
    // and Decay carry no section, and repeating "Osc" on Shape would be refused.
    std::string out;
    EXPECT_GT(chunk.write(out), 0u);
}

TEST(NksControllerLayout, AnEmptyLayoutHasNoPagesAndANinthParameterThrows)
{
    // Building from an empty layout succeeds; the missing pages are reported only when the chunk
    // is written.
    const ControllerAssignmentChunk empty(std::vector<AM_ControllerLayoutPage>{});
    EXPECT_TRUE(empty.pages.empty());
    std::string out;
    EXPECT_THROW(empty.write(out), ValueNotSetException);

    LayoutRig rig;
    AM_ControllerLayoutPageSection crowded{"All", {}};
    // The indices run from 0 to 8, so the ninth parameter is the first beyond a page's eight
    // slots.
    for (int j = 0; j < 9; ++j)
        crowded.parameters.push_back({"p", rig.parameter(j)});
    LogCapture log;
    try
    {
        // The constructor itself throws, so no shortened page is ever handed out. This differs
        // from reading a body, where surplus slots are dropped.
        const ControllerAssignmentChunk chunk(
            std::vector<AM_ControllerLayoutPage>{{"Full", {crowded}}});
        ADD_FAILURE();
    }
    catch (const IndexOutOfBoundsException& error)
    {
        EXPECT_STREQ(error.what(), "Error: index 8 out of bounds, only 8 params exist");
    }
    // The message is logged although the constructor throws, and it counts both page and parameter
    // from 0.
    EXPECT_TRUE(log.contains("Too many param on page 0, param 8"));
}

} // namespace
