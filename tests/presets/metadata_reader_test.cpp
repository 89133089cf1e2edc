// The metadata block readers: the key lookup and code-page conversion of the
// preset parser, and the event-driven block walker with its delegates.
#include "presets/AM_MetadataReader.h"
#include "presets/AM_TagModel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{

// Records every event as one line.
class RecordingDelegate : public AM_Parser::Delegate
{
public:
    explicit RecordingDelegate(bool onePerGroup, bool opener = false)
        : onePerGroup(onePerGroup), opener(opener)
    {
    }
    void number(int32_t value) override { events.push_back("number " + std::to_string(value)); }
    void key(std::string_view key) override { events.push_back("key " + std::string(key)); }
    void group(std::string_view key, std::string_view group,
               std::optional<std::string_view> qualifier) override
    {
        events.push_back("group " + std::string(key) + " " + std::string(group) +
                         (qualifier ? " /" + std::string(*qualifier) : ""));
    }
    void value(std::string_view key, std::string_view group, std::string_view value,
               std::optional<std::string_view> qualifier, int32_t codePage) override
    {
        events.push_back("value " + std::string(key) + " [" + std::string(group) + "] " +
                         std::string(value) + (qualifier ? " /" + std::string(*qualifier) : "") +
                         " cp" + std::to_string(codePage));
    }
    void end() override { events.push_back("end"); }
    bool oneValuePerGroup() override { return onePerGroup; }
    bool requiresOpener() override { return opener; }
    void hidden(int32_t flag) override { events.push_back("hidden " + std::to_string(flag)); }

    std::vector<std::string> events;
    bool onePerGroup;
    bool opener;
};

std::vector<std::string> valuesOf(const std::vector<std::string>& events)
{
    std::vector<std::string> out;
    for (const std::string& e : events)
        if (e.rfind("value", 0) == 0 || e.rfind("group", 0) == 0)
            out.push_back(e);
    return out;
}

} // namespace

TEST(MetadataReader, FindsQuotedValuesAndRefusesBrokenOnes)
{
    struct Case
    {
        const char* text;
        const char* key;
        const char* expected; // null: not found
    } cases[] = {
        {"/*@Meta\n\nAuthor:\n'Bob'\n\n*/\n", "Author:", "Bob"},
        {"/*@meta\nAuthor: 'Bob'\n*/", "Author:", "Bob"},
        {"/*@Meta\nAuthor:\n'it\\'s'\n*/", "Author:", "it\\'s"},
        {"/*@Meta\nAuthor:\n''\n*/", "Author:", ""},
        {"/*@Meta\nAuthor: x 'Bob'\n*/", "Author:", nullptr},
        {"/*@Meta\nAuthor:\n'unterminated", "Author:", nullptr},
        {"/*@Meta\nAuthor:\n'ends in backslash\\", "Author:", nullptr},
        {"Author:\n'Bob'\n", "Author:", nullptr},
        {"/*@Meta\nBank:\n'B'\n", "Author:", nullptr},
        {"/*@Meta\nBank:\n'x Author:\n\\'y'\nAuthor:\n'Real'\n*/", "Author:", "Real"},
        {"/*@Meta\nBank:\n'B'\n*/\nAuthor:\n'after the block'\n", "Author:", nullptr},
        // Blanks a hand edit left after a closing quote or before an opening
        // one are no part of the values.
        {"/*@Meta\nBank:\n'Factory'  \t\r\n\r\nAuthor:\n  'Bob' \n*/", "Bank:", "Factory"},
        {"/*@Meta\nBank:\n'Factory'  \t\r\n\r\nAuthor:\n  'Bob' \n*/", "Author:", "Bob"},
        {"/*@Meta\nBank:\n'it' s'\n*/", "Bank:", "it' s"},
        // A tag list has no escapes: one that ends in a backslash closes at
        // its quote, whatever group it is, and the keys after it are found.
        {"/*@Meta\nFeatures:\n'Lo-Fi\\'\n*/", "Features:", "Lo-Fi\\"},
        {"/*@Meta\nCategories:\n'Bass:Sub\\'\n\nFeatures:\n'Mono'\n*/", "Features:", "Mono"},
        {"/*@Meta\nUsage:\n'u'\n\nMood:\n'Lo-Fi\\'\n\nCharacter:\n'Dark'\n*/",
         "Character:", "Dark"},
    };
    for (const Case& c : cases)
    {
        int32_t offset = -1;
        const std::string_view text(c.text);
        const int32_t length = findMetaValue(c.key, text, &offset);
        if (!c.expected)
        {
            EXPECT_EQ(length, 0) << c.text;
            EXPECT_EQ(offset, 0) << c.text;
            continue;
        }
        EXPECT_EQ(
            std::string(text.substr(static_cast<size_t>(offset), static_cast<size_t>(length))),
            c.expected)
            << c.text;
    }
}

TEST(MetadataReader, FindMetaValueStaysInsideAnUnterminatedView)
{
    // The bytes after the view hold the closing quote; it must not be seen.
    const char bytes[] = "/*@Meta\nAuthor:\n'Bob'";
    int32_t offset = 0;
    EXPECT_EQ(findMetaValue("Author:", std::string_view(bytes, sizeof bytes - 2), &offset), 0);
}

TEST(MetadataReader, ConvertsWindows1252AndCutsBelowTheLimit)
{
    char text[600] = {};
    std::strcpy(text, "Caf\xE9 \x81x\x8Dgone");
    convertToUtf8Limited(text, 128, AM_Parser::kCodePageWindows1252);
    EXPECT_STREQ(text, "Caf\xC3\xA9  x");

    // 127 accented letters become 254 bytes of UTF-8: cut to stay below 128.
    std::memset(text, 0, sizeof text);
    std::memset(text, '\xE9', 127);
    convertToUtf8Limited(text, 128, AM_Parser::kCodePageWindows1252);
    EXPECT_EQ(std::strlen(text), 126u);
    EXPECT_EQ(std::string(text, 2), "\xC3\xA9");

    // Without a code page the bytes stay and only the limit applies.
    std::memset(text, 0, sizeof text);
    std::memset(text, 'a', 520);
    convertToUtf8Limited(text, 512, AM_Parser::kCodePageNone);
    EXPECT_EQ(std::strlen(text), 511u);

    // Kept bytes are UTF-8: the cut never ends inside a character, a
    // letter of two, three or four bytes goes whole or not at all.
    for (const std::string letter : {"\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x8E\xB9"})
    {
        std::memset(text, 0, sizeof text);
        std::string many;
        while (many.size() < 200)
            many += letter;
        std::memcpy(text, many.data(), many.size());
        convertToUtf8Limited(text, 128, AM_Parser::kCodePageNone);
        const size_t whole = 127 / letter.size() * letter.size();
        EXPECT_EQ(std::string(text), many.substr(0, whole)) << letter.size();
    }
}

TEST(MetadataParser, ReportsTagGroupsWithOneValuePerGroup)
{
    const std::string text = "/*@Meta\n\nCategories:\n'Bass:Sub, Keys:Piano, Deep'\n\n*/\n";
    RecordingDelegate one(true);
    EXPECT_TRUE(AM_Parser::parse(text, one));
    EXPECT_EQ(
        valuesOf(one.events),
        (std::vector<std::string>{"group Categories Bass", "value Categories [Bass] Sub cp3",
                                  "group Categories Keys", "value Categories [Keys] Piano cp3",
                                  "group Categories Deep", "value Categories [Deep] Deep cp3"}));

    RecordingDelegate shared(false);
    EXPECT_TRUE(AM_Parser::parse(text, shared));
    EXPECT_EQ(shared.events.back(), "end");
    EXPECT_EQ(valuesOf(shared.events)[3], "value Categories [Keys] Piano cp3");
    EXPECT_EQ(valuesOf(shared.events)[4], "value Categories [Keys] Deep cp3");
}

TEST(MetadataParser, ReadsTextsListsQualifiersHiddenAndNumbers)
{
    const std::string text = "/*@meta\n\nAuthor:\n'A'\n\nDescription:\n'say \\'hi\\''\n\n"
                             "CategoriesHidden:\n'Pad/Warm'\n\nFeatures:\n' Arp , Mono '\n\n"
                             "Favourites:\n99999999999\n// a comment: 'x'\nUsage:\n'u'\n*/";
    RecordingDelegate d(true);
    EXPECT_TRUE(AM_Parser::parse(text, d));
    EXPECT_EQ(d.events, (std::vector<std::string>{
                            "key Author", "value Author [] A cp2", "key Description",
                            "value Description [] say \\'hi\\' cp2", "hidden 0", "key Categories",
                            "group Categories Pad /Warm", "value Categories [Pad] Pad /Warm cp2",
                            "key Features", "value Features [] Arp cp2",
                            "value Features [] Mono cp2", "key Favourites", "number 2147483647",
                            "key Usage", "value Usage [] u cp2", "end"}));
}

TEST(MetadataParser, CommentMarkInsideAQuotedDescriptionDoesNotEndTheBlock)
{
    const std::string text = "/*@Meta\n\nDescription:\n'a */ b'\n\nCategories:\n'Bass:Sub'\n\n*/\n"
                             "#cm=X\nCategories:\n'Lost:Tag'\n";
    RecordingDelegate d(true);
    EXPECT_TRUE(AM_Parser::parse(text, d));
    EXPECT_EQ(valuesOf(d.events),
              (std::vector<std::string>{"value Description [] a */ b cp3", "group Categories Bass",
                                        "value Categories [Bass] Sub cp3"}));
}

TEST(MetadataParser, OpenerRulesAndBrokenEnds)
{
    RecordingDelegate needs(true, true);
    EXPECT_FALSE(AM_Parser::parse("Author:\n'A'\n", needs));
    EXPECT_TRUE(needs.events.empty());

    RecordingDelegate without(true, false);
    EXPECT_FALSE(AM_Parser::parse("Author:\n'A'\n*/", without));
    RecordingDelegate open(true, false);
    EXPECT_TRUE(AM_Parser::parse("Author:\n'A'\n", open));
    EXPECT_EQ(open.events[1], "value Author [] A cp0");

    // Cut short inside a quoted value: no value, but the walk ends cleanly.
    RecordingDelegate cut(true, true);
    EXPECT_TRUE(AM_Parser::parse("/*@Meta\nAuthor:\n'never closed", cut));
    EXPECT_EQ(cut.events.back(), "end");
    EXPECT_EQ(valuesOf(cut.events).size(), 0u);
}

// Text editors that save as UTF-8 put a byte-order mark in front of the
// file; the block after it is read, its bytes as UTF-8 whatever the case of
// the opener.
TEST(MetadataParser, AByteOrderMarkBeforeTheOpenerIsPassedOver)
{
    const std::string mark = "\xEF\xBB\xBF";
    const std::string block = "\n\nAuthor:\n'Zo\xC3\xAB'\n\nCategories:\n'Bass:Sub'\n\n*/\n";
    for (const char* opener : {"/*@Meta", "/*@meta"})
    {
        RecordingDelegate d(true, true);
        EXPECT_TRUE(AM_Parser::parse(mark + opener + block, d)) << opener;
        EXPECT_EQ(valuesOf(d.events), (std::vector<std::string>{"value Author [] Zo\xC3\xAB cp3",
                                                                "group Categories Bass",
                                                                "value Categories [Bass] Sub cp3"}))
            << opener;
    }
    const std::string text = mark + "/*@Meta" + block;
    EXPECT_EQ(AM_Parser::parseMeta(text.c_str(), text.size()).author, "Zo\xC3\xAB");
    // Only a mark at the very start counts.
    RecordingDelegate late(true, true);
    EXPECT_FALSE(AM_Parser::parse("\n" + mark + "/*@Meta" + block, late));
}

TEST(MetadataParser, BlanksAroundQuotesLeftByAHandEditAreNoPartOfTheValues)
{
    RecordingDelegate d(true, true);
    EXPECT_TRUE(AM_Parser::parse("/*@Meta\n\nBank:\n'Factory'  \t\n\nAuthor:\n  'Bob' \n\n"
                                 "Categories:\n\t'Bass:Sub' \n\n*/\n",
                                 d));
    EXPECT_EQ(valuesOf(d.events), (std::vector<std::string>{
                                      "value Bank [] Factory cp3", "value Author [] Bob cp3",
                                      "group Categories Bass", "value Categories [Bass] Sub cp3"}));
}

// An item keeps every letter of any script: only blanks, punctuation and
// control characters around it are dropped, and never part of a UTF-8
// sequence.
TEST(MetadataParser, ItemsKeepTheirLettersBeyondAscii)
{
    const struct
    {
        const char* item;
        const char* read;
    } kCases[] = {
        {" \xC3\x89volving Bass ", "\xC3\x89volving Bass"}, // Évolving Bass
        {"\xD0\xA2\xD1\x91\xD0\xBF\xD0\xBB\xD1\x8B\xD0\xB9",
         "\xD0\xA2\xD1\x91\xD0\xBF\xD0\xBB\xD1\x8B\xD0\xB9"}, // Тёплый
        {"\xE6\xB8\xA9\xE3\x81\x8B\xE3\x81\x84", "\xE6\xB8\xA9\xE3\x81\x8B\xE3\x81\x84"}, // 温かい
        {"Cafe\xCC\x81", "Cafe\xCC\x81"},               // decomposed: its mark ends it
        {"\xC2\xAB Dark \xC2\xBB\xE2\x80\xA6", "Dark"}, // « Dark »…
        {"\xC2\xA0Warm\xE3\x80\x80", "Warm"},           // no-break and ideographic blanks
        {"90\xC2\xB0", "90\xC2\xB0"},                   // a symbol is kept: 90°
        {"\x80"
         "Bass\xC3",
         "Bass"},                // bytes that begin no character
        {" -Lo-Fi\\ ", "Lo-Fi"}, // ASCII as ever
    };
    for (const auto& c : kCases)
    {
        RecordingDelegate d(true, true);
        EXPECT_TRUE(AM_Parser::parse(std::string("/*@Meta\nFeatures:\n'") + c.item + "'\n*/", d));
        EXPECT_EQ(valuesOf(d.events),
                  (std::vector<std::string>{std::string("value Features [] ") + c.read + " cp3"}))
            << c.item;
    }

    RecordingDelegate groups(true, true);
    EXPECT_TRUE(AM_Parser::parse("/*@Meta\nCategories:\n'\xC3\x89nergie:\xC3\x89"
                                 "clat/"
                                 "\xC3\x89toile'\n*/",
                                 groups));
    EXPECT_EQ(valuesOf(groups.events),
              (std::vector<std::string>{"group Categories \xC3\x89nergie",
                                        "value Categories [\xC3\x89nergie] \xC3\x89"
                                        "clat /\xC3\x89toile cp3"}));

    // In code page 2 each byte is a character: É (0xC9) is a letter, the
    // no-break blank (0xA0) and the ellipsis (0x85) are not.
    RecordingDelegate old(true, true);
    EXPECT_TRUE(AM_Parser::parse("/*@meta\nFeatures:\n'\xC9volving, \xA0Warm\x85'\n*/", old));
    EXPECT_EQ(valuesOf(old.events), (std::vector<std::string>{"value Features [] \xC9volving cp2",
                                                              "value Features [] Warm cp2"}));

    EXPECT_EQ(AM_Parser::asciiTrimmedItem("\xC3\x89volving Bass\xC2\xB0"), "volving Bass");
    EXPECT_EQ(AM_Parser::asciiTrimmedItem("\xD0\xA2\xD1\x91"), "");
}

TEST(MetadataParser, ParseMetaFillsTheRecordOnlyWithAnOpener)
{
    const std::string text = "/*@Meta\n\nBank:\n'Factory'\n\nAuthor:\n'B'\n\nDescription:\n"
                             "'line\\r\\nnext'\n\nUsage:\n'Mod wheel'\n\n*/\n#AM=Quintar\n";
    PresetMetaData record = AM_Parser::parseMeta(text.c_str(), text.size());
    EXPECT_EQ(record.bank, "Factory");
    EXPECT_EQ(record.author, "B");
    EXPECT_EQ(record.description, "line\\r\\nnext");
    EXPECT_EQ(record.usage, "Mod wheel");

    const std::string bare = text.substr(7);
    record = AM_Parser::parseMeta(bare.c_str(), bare.size());
    EXPECT_TRUE(record.author.empty());
    EXPECT_TRUE(record.bank.empty());
}

TEST(TagModel, FindsGroupsAndTagsByNameAndAlias)
{
    AM_Tags::Description model;
    model.groups.push_back({"Bass", {"Bass", "Low"}, {{"Sub", {"SubBass"}}, {"Acid", {}}}});
    model.groups.push_back({"Keys", {"Keys"}, {{"Piano", {"EP"}}}});
    const auto exact = [](std::string_view a, std::string_view b) { return a == b; };
    const AM_Tags::TagGroup* group = model.findGroupByAlias("Low");
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->name, "Bass");
    EXPECT_EQ(model.findGroupByAlias("low"), nullptr);
    ASSERT_NE(group->findTagByName("Acid", exact), nullptr);
    EXPECT_EQ(group->findTagByAlias("SubBass", exact)->name, "Sub");
    EXPECT_EQ(group->findTagByAlias("Sub", exact), nullptr);
}
