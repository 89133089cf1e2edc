// The cable colour map: its escaped text form both ways, the byte order of
// its keys, the refusals of malformed entries and of a full map, and the
// wire_map tool.
#include "AM_View/Controls/AM_View_WireColourMap.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{

TEST(WireColourMap, ParsesAndWritesTheTextForm)
{
    struct Row
    {
        const char* text;
        const char* written; // the text form of the map read
        const char* logged;  // a message the reading logs, or ""
    };
    const Row rows[] = {
        {"", "", ""},
        {"a3K>2:b7x>5", "a3K>2:b7x>5", ""},
        {"b7x>5:a3K>2", "a3K>2:b7x>5", ""}, // written in key order
        {"a>1:b>2:", "a>1:b>2", ""},        // a trailing ':' ends the last entry
        {"a>1::b>2", "\\:b>2:a>1", ""},     // the second ':' starts the key ":b"
        {"x\\:y>1", "x\\:y>1", ""},
        {"k\\>>v\\>w", "k\\>>v\\>w", ""},
        {">1", "", "parser error: can't find '>' in string >1"},
        {"a>", "", "error: key or value is empty!"},
        {"a>1:nothing:b>2", "a>1:b>2", "parser error: can't find '>' in string nothing"},
        {"a>1:a>3", "a>3", ""},                    // a repeated key takes the later value
        {"Z>1:a>2:B>3", "B>3:Z>1:a>2", ""},        // byte order: capitals first
        {"ab>1:a>2", "a>2:ab>1", ""},              // the shorter first on a common prefix
        {"\xc3\xa9>1:z>2", "z>2:\xc3\xa9>1", ""}}; // bytes above 127 after ASCII
    for (const Row& row : rows)
    {
        qxr_test::LogCapture log;
        WireColourMap map(128);
        map.parse(row.text);
        EXPECT_EQ(map.toString(), row.written) << row.text;
        if (row.logged[0])
        {
            EXPECT_TRUE(log.contains(row.logged)) << row.text << ": " << log.text();
        }
        WireColourMap again(128);
        again.parse(map.toString());
        EXPECT_EQ(again.toString(), map.toString()) << row.text;
    }
}

TEST(WireColourMap, EscapesArrowsAndColonsOfKeysAndValues)
{
    WireColourMap map(8);
    map.set("x:y", "1");
    map.set("p>q", "a:b>c");
    EXPECT_EQ(map.toString(), "p\\>q>a\\:b\\>c:x\\:y>1");
    WireColourMap read(8);
    read.parse(map.toString());
    EXPECT_EQ(read.get("p>q"), std::optional<std::string>("a:b>c"));
    EXPECT_EQ(read.get("x:y"), std::optional<std::string>("1"));
}

TEST(WireColourMap, FindUnescapedNeverMatchesTheFirstPosition)
{
    EXPECT_EQ(findUnescaped(":a:b", ':'), 2);
    EXPECT_EQ(findUnescaped("a\\:b", ':'), -1);
    EXPECT_EQ(findUnescaped(">", '>'), -1);
    EXPECT_EQ(findUnescaped("", '>'), -1);
    EXPECT_EQ(findUnescaped("ab>", '>'), 2);
}

TEST(WireColourMap, FullMapRefusesNewKeysButChangesOldOnes)
{
    WireColourMap map(128);
    for (int i = 0; i < 128; ++i)
        map.set("k" + std::to_string(i), "1");
    qxr_test::LogCapture log;
    map.set("new", "2");
    EXPECT_TRUE(log.contains("can't add new entry. max size of 128 entries reached."))
        << log.text();
    EXPECT_FALSE(map.contains("new"));
    map.set("k7", "5");
    EXPECT_EQ(map.get("k7"), std::optional<std::string>("5"));
    EXPECT_EQ(map.size(), 128u);
    // A parsed text is held to the same limit.
    std::string text;
    for (int i = 0; i < 130; ++i)
        text += (i ? ":" : "") + std::string("e") + std::to_string(i) + ">0";
    WireColourMap parsed(128);
    parsed.parse(text);
    EXPECT_EQ(parsed.size(), 128u);
}

TEST(WireColourMap, LooksUpErasesAndListsKeysInOrder)
{
    WireColourMap map(4);
    map.set("b", "2");
    map.set("a", "1");
    EXPECT_TRUE(map.containsValue("2"));
    EXPECT_FALSE(map.containsValue("3"));
    EXPECT_EQ(map.keys(), (std::vector<std::string>{"a", "b"}));
    map.erase("a");
    map.erase("missing");
    EXPECT_FALSE(map.contains("a"));
    EXPECT_EQ(map.get("a"), std::nullopt);
    EXPECT_EQ(map.toString(), "b>2");
}

TEST(WireColourMap, MapToolPrintsTheTextFormOfWhatItRead)
{
    const std::string command = std::string(QXR_WIRE_MAP) + " --parse 'a>1::b>2' --print";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char line[256] = {};
    ASSERT_NE(std::fgets(line, sizeof(line), pipe), nullptr);
    EXPECT_EQ(pclose(pipe), 0);
    EXPECT_EQ(std::string(line), "\\:b>2:a>1\n");
}

// A text the tool cannot read whole is a failure, told on standard error,
// never an exit status 0 with what was left of the map.
TEST(WireColourMap, MapToolFailsForATextItCannotRead)
{
    struct Row
    {
        std::vector<std::string> arguments;
        const char* told;
    };
    const Row rows[] = {
        {{"--parse", "nothing"}, "wire_map: 1 of the entries could not be read"},
        {{"--parse", "a>1:>2:b>", "--print"}, "wire_map: 2 of the entries could not be read"},
        {{"--parse", "a>1:b>2:c>3", "--max", "2", "--print"},
         "wire_map: 1 of the entries could not be read"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.arguments[1]);
        const qxr_test::ProcessResult result =
            qxr_test::runProcess(QXR_WIRE_MAP, row.arguments, {});
        EXPECT_EQ(result.status, 1);
        EXPECT_NE(result.err.find(row.told), std::string::npos) << result.err;
        EXPECT_EQ(result.out, "");
    }
    const qxr_test::ProcessResult empty =
        qxr_test::runProcess(QXR_WIRE_MAP, {"--parse", "", "--print"}, {});
    EXPECT_EQ(empty.status, 0) << empty.err;
    EXPECT_EQ(empty.out, "\n");
}

} // namespace
