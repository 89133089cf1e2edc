// The NKS preset converter: metadata values, unescaping and line ends,
// category lists, and the sound info it derives through the mapping and the
// taxonomy.
#include "presets/NKS_PresetConverter.h"

#include "NksTagModel.h"
#include "presets/AM_MetadataReader.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{

using qxr_test::LogCapture;
using Info = SoundInfoChunkProperty;
using Types = std::vector<std::vector<std::string>>;
using Strings = std::vector<std::string>;

// The expected values are raw: escapes stay in them, because getMetaValue just cuts bytes out and
// unescapeText is a step of its own. A missing block, a missing key and an unclosed quote all give
// an empty string, so a caller can't tell them from a value that is really empty.
TEST(NksConverter, MetaValuesAreTheQuotedBytesAfterTheKey)
{
    struct Case
    {
        // A std::string and not a pointer, since one row holds a NUL byte in its middle and its
        // length has to survive.
        std::string text;
        const char* key;
        std::string value;
    };
    // Between key and quote, blanks, line ends and bytes such as 0x80 and 0xff are skipped, while
    // a letter or a NUL ends the search with nothing found. The NUL row passes its length, 15
    // bytes up to the colon, the NUL and 5 for 'nul' making 21, as the text would otherwise end at
    // the NUL. Of two markers outside values the later one counts, in either spelling, so 'lower'
    // wins over 'upper'.
    const Case cases[] = {
        {"/*@Meta\n\nBank:\n'Factory'\n*/", "Bank:", "Factory"},
        {"Bank: 'early' /*@Meta Bank: 'late' */", "Bank:", "late"},
        {"/*@Meta Author:'upper' @meta Author:'lower'", "Author:", "lower"},
        {"/*@meta Author: x'name'", "Author:", ""},
        {"/*@meta Author: \t\r\n\x80\xff'skipped'", "Author:", "skipped"},
        {std::string("/*@meta Author:\0'nul'", 21), "Author:", ""},
        {"/*@meta Author:'open", "Author:", ""},
        {"/*@meta Author:", "Author:", ""},
        {"/*@meta Usage:'it\\'s \\\\ fine' x'", "Usage:", "it\\'s \\\\ fine"},
        {"no block Bank:'x'", "Bank:", ""},
        {"/*@meta Bank:''", "Bank:", ""},
        // A value ends at its first quote after an even number of
        // backslashes.
        {"/*@Meta Author:'DJ \\\\' Usage:'u'", "Author:", "DJ \\\\"},
        {"/*@Meta Author:'a\\\\\\'b' x'", "Author:", "a\\\\\\'b"},
        // A key's text inside a value or a comment is no key, nor is one
        // after the block.
        {"/*@Meta Description:'Usage: low' Usage:'pads'", "Usage:", "pads"},
        {"/*@Meta Description:'it\\'s Usage: x' Usage:'pads'", "Usage:", "pads"},
        {"/*@Meta // Usage: isn't here\nUsage:'pads'", "Usage:", "pads"},
        {"/*@Meta Bank:'b' */ Usage:'state'", "Usage:", ""},
        {"/*@Meta Description:'see @meta' Usage:'pads' */", "Usage:", "pads"},
        // A marker in a value, in a comment or after the block is none: the
        // keys before it are still found.
        {"/*@Meta Description:'see @meta' Usage:'pads' */", "Description:", "see @meta"},
        {"/*@Meta Bank:'b' Author:'ann@metasound.com' */", "Bank:", "b"},
        {"/*@Meta Bank:'b' Author:'ann@metasound.com' */", "Author:", "ann@metasound.com"},
        {"/*@Meta Bank:'b' // mailed from @meta\n*/", "Bank:", "b"},
        {"/*@Meta Bank:'b' */ #nm=x@metal", "Bank:", "b"},
    };
    // The rows have no names, so the text itself is printed to tell which one failed.
    for (const Case& c : cases)
        EXPECT_EQ(NKS_PresetConverter::getMetaValue(c.key, c.text), c.value) << c.text;
}

TEST(NksConverter, UnescapingAndLineEnds)
{
    const std::pair<std::string, std::string> unescaped[] = {
        {"it\\'s", "it's"},
        {"a\\\\b", "a\\b"},
        {"\\x\\", "x\\"},
        {"plain", "plain"},
        // The writer's escapes of a line break (\r\n) and a tab give them back;
        // an escaped backslash starts no escape.
        {"line\\r\\nnext", "line\nnext"},
        {"two\\r\\n\\r\\nbreaks", "two\n\nbreaks"},
        {"cr\\ror\\nlf", "cr\nor\nlf"},
        {"tab\\there", "tab\there"},
        {"C:\\\\readme C:\\\\new", "C:\\readme C:\\new"},
    };
    for (const auto& [text, expected] : unescaped)
    {
        // Both functions change their argument in place, so the row is copied and stays whole for
        // the failure message.
        std::string value = text;
        NKS_PresetConverter::unescapeText(value);
        EXPECT_EQ(value, expected) << text;
    }
    // A CR turns into LF only if no LF stands beside it in the input, so CR LF and LF CR both stay
    // as they are. In a, CR, CR, b both are replaced: a rewrite that looked back at its own output
    // would see the first new LF and wrongly keep the second CR.
    const std::pair<std::string, std::string> lineEnds[] = {
        {"a\r\nb", "a\r\nb"}, {"a\rb", "a\nb"},   {"a\r\rb", "a\n\nb"},
        {"\rx", "\nx"},       {"\r\nx", "\r\nx"}, {"a\n\rb", "a\n\rb"},
    };
    for (const auto& [text, expected] : lineEnds)
    {
        std::string value = text;
        NKS_PresetConverter::normalizeLineEnds(value);
        EXPECT_EQ(value, expected);
    }
}

TEST(NksConverter, CategoryListsGivePairs)
{
    // Commas part the entries and a colon parts the two names; a third name is dropped, blanks
    // around names are trimmed and a blank entry gives no pair. An escaped comma does not part
    // entries, and its backslash stays in the name: A\,B:C is one pair whose first name is still
    // escaped.
    const std::pair<const char*, std::vector<NKS_CategoryPair>> cases[] = {
        {"Bass:Sub, Lead", {{"Bass", "Sub"}, {"Lead", ""}}},
        {"Pad:Warm:Extra", {{"Pad", "Warm"}}},
        {" ,Keys", {{"Keys", ""}}},
        {"A\\,B:C", {{"A\\,B", "C"}}},
        {" Bass : Sub ", {{"Bass", "Sub"}}},
        {"", {}},
    };
    for (const auto& [value, pairs] : cases)
        EXPECT_EQ(NKS_PresetConverter::parseCategories(value), pairs) << value;
}

// A mapping over the test tag model: Bass:Sub gives an instrument type, a
// poly type and one the taxonomy does not know; Pad:Warm the same type and
// one that only NKS 1.5 knows.
NKS_DefaultMapping testMapping(const AM_Tags::Description& tags)
{
    NKS_DefaultMapping mapping;
    // Predefined types and modes apply whatever the preset's categories are. This one is missing
    // from every expected list, which shows that predefined entries pass through the taxonomy's
    // filter too.
    mapping.addPredefinedType("Nonsense", "");
    // Shows up even for the preset without categories below, as nothing in the metadata has to ask
    // for it.
    mapping.addPredefinedMode("Synthetic");
    mapping.addTypeMapping(NKS_Mapping::kCategory, "Bass", "Sub", "Bass", "Sub Bass", tags);
    mapping.addTypeMapping(NKS_Mapping::kCategory, "Bass", "Sub", "Bass", "Invented", tags);
    // With an empty second name this rule would add the type "Bass" alone. The texts with a Bass
    // category below also name the feature "Mono", which holds it back.
    mapping.addTypeMapping(NKS_Mapping::kPolyCategory, "Bass", "Sub", "Bass", "", tags);
    // The same result as the first Bass:Sub rule, so a preset in both categories reaches "Sub
    // Bass" twice and the expected single entry proves that duplicates are merged.
    mapping.addTypeMapping(NKS_Mapping::kCategory, "Pad", "Warm", "Bass", "Sub Bass", tags);
    mapping.addTypeMapping(NKS_Mapping::kCategory, "Pad", "Warm", "Brass", "", tags);
    mapping.addFeatureMode("Mono", "Monophonic", NKS_DefaultMapping::findGroup(tags, "Features"));
    // The test state says 'Shiny' and not 'Bright', yet the NKS 1.5 run gives the mode "Bright",
    // so the match can't rest on equal text alone.
    mapping.addCharacterMode("Bright", "Bright", NKS_DefaultMapping::findGroup(tags, "Character"));
    mapping.addCategoryMode("Bass", "Sub", "Dry", tags);
    // Differs from the rule above just in case; the results hold "Dry" once and no "dry".
    mapping.addCategoryMode("Bass", "Sub", "dry", tags);
    return mapping;
}

// Serves both as metadata and as the raw state that must come out unchanged, so the line after the
// block matters as well. It names Mono together with Poly, and two categories whose rules overlap,
// to make the filter and the merging do some work.
const char* const kState = "/*@Meta\n\n"
                           "Bank:\n'Factory'\n\n"
                           "Author:\n'Ann'\n\n"
                           "Description:\n'Warm \\'low\\' bass\\r\\nline two'\n\n"
                           "Usage:\n'Mod wheel'\n\n"
                           "Categories:\n'Bass:Sub, Pad:Warm'\n\n"
                           "Features:\n'Mono, Poly'\n\n"
                           "Character:\n'Shiny, Dark'\n\n"
                           "*/\n\n#AM=QuintarXR\n";

// Name, vendor, device type and bank chain. The one bank entry leaves room for the bank from the
// metadata, which is added behind it within the limit of three.
NKS_PresetRecord record()
{
    return {"Low", "vexo", "INST", {"QuintarXR"}};
}

TEST(NksConverter, TheSoundInfoComesFromTheMetadataThroughTheTaxonomy)
{
    const AM_Tags::Description tags = nks_test::tagModel();
    const NKS_DefaultMapping mapping = testMapping(tags);
    NKS_Data data;
    LogCapture log;
    ASSERT_TRUE(
        NKS_PresetConverter::convert(&data, record(), mapping, kState, std::strlen(kState), tags));
    const SoundInfoChunk& info = data.soundInfo;
    EXPECT_EQ(info.getStringValue(&Info::name()), "Low");
    EXPECT_EQ(info.getStringValue(&Info::vendor()), "vexo");
    EXPECT_EQ(info.getStringValue(&Info::deviceType()), "INST");
    EXPECT_EQ(info.getStringValue(&Info::author()), "Ann");
    // The comment is the description, an empty line and the usage, joined after unescaping:
    // \'low\' loses its backslashes and \r\n becomes one line feed.
    EXPECT_EQ(info.getStringValue(&Info::comment()), "Warm 'low' bass\nline two\n\nMod wheel");
    // The record's entries come first and the metadata's bank last.
    EXPECT_EQ(info.bankChain, (Strings{"QuintarXR", "Factory"}));
    // Sorted, once each, known only: the mono feature leaves out the poly
    // type; NKS 1.0 instruments know neither "Brass" alone nor "Bright".
    EXPECT_EQ(info.types, (Types{{"Bass", "Sub Bass"}}));
    // Each mode has a source of its own: "Dry" from the category Bass:Sub, "Monophonic" from the
    // feature Mono and "Synthetic" from the predefined modes.
    EXPECT_EQ(info.modes, (Strings{"Dry", "Monophonic", "Synthetic"}));
    // The raw state is the whole input, block and escapes included; reading the metadata must not
    // change the bytes that the plug-in gets back.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data.rawState.get()), data.rawStateSize),
              kState);
    // The log shows the description still escaped, unlike the comment checked above.
    EXPECT_TRUE(log.contains("description Warm \\'low\\' bass\\r\\nline two"));
    EXPECT_TRUE(log.contains("usage Mod wheel"));
    // Right values in memory are not enough for a file: the same object must also encode to a
    // chunk body that is not empty.
    std::string out;
    EXPECT_GT(info.write(out), 0u);
}

// Values as the preset writer escapes them: a description that speaks of
// features and usage, and an author that ends in a backslash, leave the
// keys after them as they are.
TEST(NksConverter, ValuesHoldingKeyTextsOrEndingInABackslashKeepTheKeysAfterThem)
{
    const AM_Tags::Description tags = nks_test::tagModel();
    const NKS_DefaultMapping mapping = testMapping(tags);
    // Uses the writer's own escaping, so that a change to one side alone makes this test fail.
    const auto value = [](const char* key, std::string_view text)
    { return std::string(key) + ":\n'" + AM_Parser::escapeMetaText(text) + "'\n\n"; };
    // The author's final backslash is written as two, an even number, so the quote behind them
    // closes the value. Left single, it would escape that quote and the author would run on into
    // the description.
    const std::string text = "/*@Meta\n\n" + value("Bank", "Factory") +
                             value("Author", "DJ Slash\\") +
                             value("Description", "Features: a slow attack. Usage: below.") +
                             value("Usage", "Mod wheel") + value("Categories", "Bass:Sub") +
                             value("Features", "Mono") + "*/\n\n#AM=QuintarXR\n";
    NKS_Data data;
    ASSERT_TRUE(
        NKS_PresetConverter::convert(&data, record(), mapping, text.data(), text.size(), tags));
    const SoundInfoChunk& info = data.soundInfo;
    EXPECT_EQ(info.getStringValue(&Info::author()), "DJ Slash\\");
    EXPECT_EQ(info.getStringValue(&Info::comment()),
              "Features: a slow attack. Usage: below.\n\nMod wheel");
    EXPECT_EQ(info.bankChain, (Strings{"QuintarXR", "Factory"}));
    EXPECT_EQ(info.types, (Types{{"Bass", "Sub Bass"}}));
    // "Monophonic" proves that the real Features key was read, and not the word "Features:" inside
    // the description.
    EXPECT_EQ(info.modes, (Strings{"Dry", "Monophonic", "Synthetic"}));
}

// The author and the bank reach the NKS file as the browser shows them,
// without the escapes of the metadata block.
TEST(NksConverter, TheAuthorAndTheBankAreUnescaped)
{
    const AM_Tags::Description tags = nks_test::tagModel();
    const NKS_DefaultMapping mapping = testMapping(tags);
    // Covers the characters that could suffer on the way: a single quote, double quotes, a
    // two-byte UTF-8 letter and a backslash.
    const std::string text = "/*@Meta\n\nBank:\n'" + AM_Parser::escapeMetaText("Rock'n Roll") +
                             "'\n\nAuthor:\n'" +
                             AM_Parser::escapeMetaText("O'Brien \"\xc3\x9c\" a\\b") + "'\n\n*/\n";
    NKS_Data data;
    ASSERT_TRUE(
        NKS_PresetConverter::convert(&data, record(), mapping, text.data(), text.size(), tags));
    EXPECT_EQ(data.soundInfo.getStringValue(&Info::author()), "O'Brien \"\xc3\x9c\" a\\b");
    EXPECT_EQ(data.soundInfo.bankChain, (Strings{"QuintarXR", "Rock'n Roll"}));
}

TEST(NksConverter, WithoutKnownTypesTheTypeIsSynthMisc)
{
    // Not const, because the version and kind are changed further down while the mapping stays as
    // built here; the taxonomy is therefore consulted at each conversion.
    AM_Tags::Description tags = nks_test::tagModel();
    const NKS_DefaultMapping mapping = testMapping(tags);
    const char* bare = "/*@Meta\n\nDescription:\n'A'\n\n*/";
    NKS_Data data;
    LogCapture log;
    ASSERT_TRUE(
        NKS_PresetConverter::convert(&data, record(), mapping, bare, std::strlen(bare), tags));
    EXPECT_TRUE(log.contains("ALERT! NKS Preset Without Categories"));
    // The fallback replaces an empty result after filtering: the predefined type "Nonsense" was
    // there but is not known.
    EXPECT_EQ(data.soundInfo.types, (Types{{"Synth Misc"}}));
    EXPECT_EQ(data.soundInfo.modes, Strings{"Synthetic"});
    // The empty line is added even when there is no usage to follow it.
    EXPECT_EQ(data.soundInfo.getStringValue(&Info::comment()), "A\n\n");
    // A missing author leaves no pair at all, rather than a pair with an empty string.
    EXPECT_EQ(data.soundInfo.findPair(&Info::author()), nullptr);

    // An unknown taxonomy version knows nothing; effects get Synth Misc too.
    tags.nksVersion = 2;
    tags.nksKind = AM_Tags::Description::kNksEffect;
    NKS_Data unknown;
    NKS_PresetRecord effect = record();
    effect.deviceType = "FX";
    ASSERT_TRUE(
        NKS_PresetConverter::convert(&unknown, effect, mapping, kState, std::strlen(kState), tags));
    EXPECT_EQ(unknown.soundInfo.types, (Types{{"Synth Misc"}}));
    // Types have a fallback but modes have none, so even the predefined mode is gone.
    EXPECT_TRUE(unknown.soundInfo.modes.empty());

    // NKS 1.5 instruments know "Brass" alone and "Bright", not "Sub Bass".
    tags.nksVersion = AM_Tags::Description::kNksVersion15;
    tags.nksKind = AM_Tags::Description::kNksInstrument;
    NKS_Data newer;
    ASSERT_TRUE(
        NKS_PresetConverter::convert(&newer, record(), mapping, kState, std::strlen(kState), tags));
    // "Brass" comes from the Pad:Warm rule, which the 1.0 run dropped; the same state and mapping
    // give other types once the version changes.
    EXPECT_EQ(newer.soundInfo.types, (Types{{"Brass"}}));
    EXPECT_EQ(newer.soundInfo.modes, (Strings{"Bright", "Dry", "Monophonic", "Synthetic"}));
}

TEST(NksConverter, ARecordThatFailsItsChecksSetsNothing)
{
    const AM_Tags::Description tags = nks_test::tagModel();
    const NKS_DefaultMapping mapping = testMapping(tags);
    const char* noBank = "/*@Meta Author:'x' */";
    struct Case
    {
        NKS_PresetRecord record;
        const char* text;
        bool accepted;
    };
    // Name and vendor must not be empty, and the device type is matched with its case: "inst"
    // fails where "INST" and "FX" pass. The bank chain needs a first entry that is not empty, and
    // the limit of three counts the metadata's bank, so A, B, C passes with noBank and fails with
    // kState.
    const Case cases[] = {
        {{"", "vexo", "INST", {"Q"}}, kState, false},
        {{"N", "", "INST", {"Q"}}, kState, false},
        {{"N", "vexo", "inst", {"Q"}}, kState, false},
        {{"N", "vexo", "FX", {"Q"}}, kState, true},
        {{"N", "vexo", "INST", {}}, noBank, false},
        {{"N", "vexo", "INST", {"", "Q"}}, noBank, false},
        {{"N", "vexo", "INST", {"A", "B", "C"}}, kState, false}, // the bank makes four
        {{"N", "vexo", "INST", {"A", "B", "C"}}, noBank, true},
    };
    for (const Case& c : cases)
    {
        NKS_Data data;
        EXPECT_EQ(NKS_PresetConverter::convert(&data, c.record, mapping, c.text,
                                               std::strlen(c.text), tags),
                  c.accepted)
            << c.record.name << c.record.deviceType;
        // Compared with the negated result, so the check works both ways: a refused record leaves
        // the data untouched and an accepted one must fill it.
        EXPECT_EQ(data.soundInfo.getPairs().empty(), !c.accepted);
        EXPECT_EQ(data.rawStateSize == 0, !c.accepted);
    }

    NKS_Data partial;
    ASSERT_TRUE(NKS_PresetConverter::convert(&partial, {"N", "vexo", "INST", {"Q", "", "Z"}},
                                             mapping, noBank, std::strlen(noBank), tags));
    // The chain ends at its first empty entry: Z is dropped although it is not empty itself.
    EXPECT_EQ(partial.soundInfo.bankChain, Strings{"Q"});

    LogCapture log;
    // A null target is reported by the return value and the log, not by an exception.
    EXPECT_FALSE(NKS_PresetConverter::convert(nullptr, record(), mapping, kState, 3, tags));
    EXPECT_TRUE(log.contains("NKS_PresetConverter error, NKS_DATA pointer is NULL)"));
}

} // namespace
