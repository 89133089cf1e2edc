// Reading search-field input into a search item: the free text and hashtag
// terms, the tag handler with its whole groups, the tag inclusion rules and
// the search-field text rendered back from an item.
#include "EditsFixture.h"

#include "presetdb/AM_SearchItem.h"

#include <gtest/gtest.h>

using AM_Presets::SearchItem;
using Ids = std::vector<int64_t>;
using Strings = std::vector<std::string>;

namespace
{

class SearchInput : public qxr_test::EditsDatabase
{
protected:
    const AM_Tags::Description& model() { return impl.tagModel(); }
    SearchItem from(const std::string& input, const Ids& tags = {}, const Ids& groups = {})
    {
        SearchItem item;
        item.setFromInput(input, tags, groups, model());
        return item;
    }
};

TEST(SearchInputSplit, FreeTextAndHashtagTerms)
{
    const struct
    {
        const char* input;
        const char* freeText;
        Strings terms;
    } cases[] = {
        {"", "", {}},
        {"piano #Bass warm", "piano", {"Bass warm"}},
        {"#Keys:any piano", "", {"Keys:any piano"}},
        {"pad#x", "pad#x", {}},
        {"\"a #b\" #Lead", "\"a #b\"", {"Lead"}},
        {"a # #Lead", "a", {"Lead"}},
        {"#tag=Bass #x=Lead", "", {"tag=Bass", "x=Lead"}},
        {"\xC3\xA9#Bass", "\xC3\xA9", {"Bass"}}, // a byte of 128 or more ends a word
        {"x #", "x #", {}},                      // the last byte is always kept
        {"  spaced  #  Lead  ", "spaced", {"Lead"}},
    };
    for (const auto& c : cases)
    {
        const auto [freeText, terms] = AM_Presets::splitSearchInput(c.input);
        EXPECT_EQ(freeText, c.freeText) << c.input;
        EXPECT_EQ(terms, c.terms) << c.input;
    }
}

TEST(SearchInputSplit, PiecesAtAPatternKeepInnerEmptyOnes)
{
    const std::pair<const char*, Strings> cases[] = {
        {"", {}},          {"a", {"a"}},
        {"=a", {"", "a"}}, {"a==b", {"a", "", "b"}},
        {"a=", {"a"}},     {" a = b ", {"a", "b"}},
    };
    for (const auto& [text, pieces] : cases)
        EXPECT_EQ(AM_Presets::splitTrimmed(text, "[=]"), pieces) << text;
    EXPECT_EQ(AM_Presets::joinIDs({}, ","), "");
    EXPECT_EQ(AM_Presets::joinIDs({10005, 10005, -3}, ","), "10005,10005,-3");
    EXPECT_EQ(AM_Presets::splitIDs("10001,10005"), (Ids{10001, 10005}));
    EXPECT_EQ(AM_Presets::splitIDs(""), Ids{});
    EXPECT_THROW(AM_Presets::splitIDs("1,,2"), std::invalid_argument);
}

TEST_F(SearchInput, HashtagsNameTagsAndWholeGroups)
{
    const struct
    {
        const char* input;
        Ids selected;
        Ids included;
        Ids groups;
        const char* freeText;
    } cases[] = {
        {"#Bass", {}, {20000}, {}, ""},
        {"soft #tag=Sub Bass", {}, {20002}, {}, "soft"},
        {"#x=Sub Bass", {}, {20002}, {}, ""},
        {"#TAG=bass:synth bass", {}, {20001}, {}, ""},
        {"#a=b=Sub Bass", {}, {}, {}, ""},
        {"#a=b=c=Sub Bass", {}, {}, {}, ""},
        {"#Unknown", {}, {}, {}, ""},
        {"#Dark", {}, {60001}, {}, ""}, // Dark and Organ's alias: the last, 12000 or more
        {"#Keys:any", {}, {}, {6}, ""},
        {"#keys:ALL", {}, {}, {6}, ""},
        {"#Keys:*", {}, {}, {6}, ""},
        {"#Keys:*x", {}, {}, {6}, ""},
        {"#Keys:some", {}, {}, {}, ""},
        {"#Keys:any piano", {}, {}, {}, ""}, // the term runs on to the next hashtag
        {"#Keys:any", {60000, 60000, 60001, 20001}, {20001}, {6}, ""},
        {"#Mono #Poly #Mono", {40000}, {40000, 40001}, {}, ""},
    };
    for (const auto& c : cases)
    {
        const SearchItem item = from(c.input, c.selected);
        EXPECT_EQ(item.tagsIncluded, c.included) << c.input;
        EXPECT_EQ(item.allInGroup, c.groups) << c.input;
        EXPECT_EQ(item.searchString, c.freeText) << c.input;
        EXPECT_EQ(item.userInput, c.input);
        EXPECT_TRUE(item.tagsExcluded.empty());
    }
}

// A hashtag typed or pasted in the other Unicode form than the tag model's
// name (a decomposed "Flächig", a composed "Clés" of a definition saved
// decomposed) names the same tag or whole group.
TEST(SearchInputTags, AHashtagInTheOtherUnicodeFormNamesTheSameTag)
{
    AM_Tags::Description model;
    AM_Tags::TagGroup features{"Features",
                               {},
                               {{"Fl\xC3\xA4"
                                 "chig",
                                 {},
                                 40005}}};
    features.tagGroupID = 4;
    features.low = features.high = 40005;
    AM_Tags::TagGroup keys{"Cle\xCC\x81s", {}, {{"Piano", {}, 60000}, {"Orgue", {}, 60001}}};
    keys.tagGroupID = 6;
    keys.low = 60000;
    keys.high = 60001;
    model.groups = {features, keys};
    const struct
    {
        const char* input;
        Ids included;
        Ids groups;
    } cases[] = {
        {"#Fla\xCC\x88"
         "chig",
         {40005},
         {}},
        {"#fl\xC3\xA4"
         "chig",
         {40005},
         {}},
        {"#Cl\xC3\xA9s:any", {}, {6}},
        {"#Cl\xC3\xA9s:Orgue", {60001}, {}},
    };
    for (const auto& c : cases)
    {
        SearchItem item;
        item.setFromInput(c.input, {}, {}, model);
        EXPECT_EQ(item.tagsIncluded, c.included) << c.input;
        EXPECT_EQ(item.allInGroup, c.groups) << c.input;
    }
}

TEST_F(SearchInput, IncludingATagDropsWhatItReplaces)
{
    const struct
    {
        Ids included, excluded, groups;
        int64_t tag;
        Ids includedAfter, excludedAfter, groupsAfter;
    } cases[] = {
        // the mode-1 partner: from the included list, else the excluded one
        {{50001, 50003}, {50001}, {}, 50000, {50003, 50000}, {50001}, {}},
        {{}, {50001}, {}, 50000, {50000}, {}, {}},
        {{50002}, {}, {}, 50003, {50003}, {}, {}},
        // a sub-group's own tag clears the sub-group, another tag the own tag
        {{20001, 30001, 20002}, {20003}, {}, 20000, {30001, 20000}, {}, {}},
        {{20000, 30001}, {20000}, {}, 20002, {30001, 20002}, {}, {}},
        // the group no longer counts as a whole
        {{}, {}, {2, 6, 2}, 20001, {20001}, {}, {6, 2}},
        {{}, {}, {6}, 60000, {60000}, {}, {}},
        // a tag already in either list changes nothing
        {{40000}, {}, {4}, 40000, {40000}, {}, {4}},
        {{}, {40000}, {4}, 40000, {}, {40000}, {4}},
    };
    for (const auto& c : cases)
    {
        SearchItem item;
        item.tagsIncluded = c.included;
        item.tagsExcluded = c.excluded;
        item.allInGroup = c.groups;
        item.includeTag(c.tag, model());
        EXPECT_EQ(item.tagsIncluded, c.includedAfter) << c.tag;
        EXPECT_EQ(item.tagsExcluded, c.excludedAfter) << c.tag;
        EXPECT_EQ(item.allInGroup, c.groupsAfter) << c.tag;
    }
}

TEST_F(SearchInput, TheSearchFieldTextOfAnItem)
{
    const struct
    {
        const char* text;
        const char* path;
        Ids tags;
        Ids groups;
        bool withTags;
        const char* shown;
    } cases[] = {
        {"pad*", "Local/Bass", {}, {6}, true, "pad @Local/Bass #Keys:*"},
        {"name=pad* x*", "", {}, {}, true, "name=pad* x"},
        {"\"a*b\" c*", "", {}, {}, true, "\"a*b\" c"},
        // A "*" inside a term, and the keyword "*", mean something: they
        // stay, so that the text shown searches for the same presets.
        {"p*d *pad (x**) name:*b*", "", {}, {}, true, "p*d pad (x) name:b"},
        {"*:pad *=pad", "", {}, {}, true, "*:pad *=pad"},
        {"", "", {20001, 20000, 40000, 99999}, {42}, true, "#Bass:Synth Bass #Bass #Mono #"},
        {"warm", "", {40000}, {6}, false, "warm"},
        {"", "\\Local", {}, {}, true, "@\\Local"},
    };
    for (const auto& c : cases)
    {
        SearchItem item;
        item.searchString = c.text;
        item.searchPath = c.path;
        item.tagsIncluded = c.tags;
        item.allInGroup = c.groups;
        item.tagsExcluded = {40001};
        EXPECT_EQ(item.displayText(model(), c.withTags), c.shown) << c.text;
    }
}

TEST_F(SearchInput, ItemsCompareByWhatTheySearch)
{
    SearchItem a = from("pad #Mono");
    SearchItem b = from("pad   #Mono");
    b.ID = 7;
    b.name = "named";
    EXPECT_TRUE(a == b) << "ID, name, creation and input do not count";
    b.tagsExcluded = {40001};
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(from("").isEmpty());
    EXPECT_FALSE(from("#Mono").isEmpty());
    SearchItem refilled = from("#Mono");
    refilled.searchPath = "\\Local";
    refilled.tagsExcluded = {1};
    refilled.setFromInput("", {}, {}, model());
    EXPECT_TRUE(refilled.isEmpty()) << "a new input replaces everything";
}

} // namespace
