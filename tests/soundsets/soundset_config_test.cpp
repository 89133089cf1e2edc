// "config.json": reading it into a reader, the strict verify check, and the
// compatibility check against the running product.
#include "soundsets/AM_SoundsetConfig.h"

#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "ZipFixture.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace AM_FileArchive;
using qxr_test::LogCapture;
using qxr_test::TempDir;

namespace
{

// A zip reader opened over an archive that holds the config text (and any
// further entries).
class ConfigFixture : public ::testing::Test
{
protected:
    ZIP::Reader& open(const std::string& config, const std::string& name = "Alpha.vexo-soundset",
                      std::vector<qxr_test::ZipItem> more = {})
    {
        more.push_back({"config.json", config});
        path = dir.file(name);
        EXPECT_TRUE(qxr_test::writeZip(path, more));
        reader = std::make_unique<ZIP::Reader>();
        EXPECT_TRUE(reader->open(path, false, keepAllEntries()));
        return *reader;
    }

    TempDir dir;
    std::string path;
    std::unique_ptr<ZIP::Reader> reader;
};

std::vector<std::string> subProducts(const Reader& reader)
{
    return reader.findValue<std::vector<std::string>>("sub_product")
        .value_or(std::vector<std::string>{"<none>"});
}

using ReadConfig = ConfigFixture;

TEST_F(ReadConfig, SoundsetKeysAreStoredWithTheirTypes)
{
    LogCapture log;
    Reader& r = open(qxr_test::soundsetConfig("Alpha", ", \"author\": \"Me\", \"factory_content\": "
                                                       "\"yes\", \"install_nks_content\": true"));
    EXPECT_EQ(r.findText("manufacturer"), "vexo");
    EXPECT_EQ(r.findText("main_product"), "QuintarXR");
    EXPECT_EQ(subProducts(r), std::vector<std::string>{"QuintarXR"});
    EXPECT_EQ(r.findValue<unsigned int>("min_product_version"), 0x10000u);
    EXPECT_EQ(r.findText("title"), "Alpha");
    EXPECT_EQ(r.findText("author"), "Me");
    EXPECT_EQ(r.findValue<int>("revision"), 3);
    EXPECT_TRUE(r.hasValue("factory_content"));
    EXPECT_TRUE(r.hasValue("install_nks_content")) << "only the key's presence counts";
    EXPECT_FALSE(r.hasValue("type"));
    EXPECT_FALSE(r.hasValue("language"));
    EXPECT_EQ(getTitle(r), "Alpha");
}

// The lines of the log a user sees at the default level: warnings and errors.
std::vector<std::string> shownLines(const LogCapture& log)
{
    std::vector<std::string> shown;
    for (const std::string& piece : log.pieces())
        if (AM_STD::levelOfText(piece) <= AM_STD::LogLevel::warning)
            shown.push_back(piece);
    return shown;
}

// A soundset that leaves out what it may leave out (author, copyright,
// description, factory_content, install_nks_content) logs nothing a user
// sees; a missing required key still warns.
TEST_F(ReadConfig, OnlyAMissingRequiredKeyIsAWarning)
{
    {
        LogCapture log;
        Reader& r = open(qxr_test::soundsetConfig("Alpha"));
        EXPECT_EQ(shownLines(log), std::vector<std::string>{});
        EXPECT_TRUE(log.contains("has no optional key 'copyright' in config file."));
        EXPECT_FALSE(r.hasValue("copyright"));
    }
    LogCapture log;
    open("{\"type\": \"vexo-soundset\", \"manufacturer\": \"vexo\", \"main_product\": "
         "\"QuintarXR\", \"sub_product\": \"QuintarXR\", \"title\": \"T\", \"author\": \"Me\", "
         "\"copyright\": \"C\", \"description\": \"D\"}");
    EXPECT_EQ(shownLines(log),
              (std::vector<std::string>{
                  "Warning: " + path + " missed key 'min_product_version' in config file.",
                  "Warning: " + path + " missed key 'revision' in config file."}));
}

TEST_F(ReadConfig, TypeSelectsTheKeySet)
{
    {
        LogCapture log;
        Reader& r = open("{\"type\": \"vexo-locale\", \"language\": \"de\", \"revision\": 1, "
                         "\"title\": \"T\"}");
        EXPECT_EQ(r.findText("language"), "de");
        EXPECT_EQ(r.findValue<int>("revision"), 1);
        EXPECT_FALSE(r.hasValue("title"));
        EXPECT_EQ(getTitle(r), "Alpha.vexo-soundset") << "no title: the archive's file name";
        EXPECT_TRUE(readConfig(r));
    }
    {
        LogCapture log;
        Reader& r = open("{\"type\": \"other\", \"title\": \"T\"}");
        EXPECT_FALSE(r.hasValue("title"));
        EXPECT_FALSE(readConfig(r));
        EXPECT_FALSE(log.contains("hasn't required key"));
    }
    {
        LogCapture log;
        Reader& r = open("{\"title\": \"T\", \"sub_product\": \"QuintarXR\"}");
        EXPECT_TRUE(
            log.contains("Error: config file of '" + path + "' hasn't required key 'type'."));
        EXPECT_EQ(r.findText("title"), "T") << "read as a soundset all the same";
        EXPECT_EQ(subProducts(r), std::vector<std::string>{"QuintarXR"});
    }
}

TEST_F(ReadConfig, WrongTypesAreLoggedAndNotStored)
{
    const struct
    {
        std::string json;
        std::string key;
        std::string message;
    } cases[] = {
        {"\"title\": 5", "title", "Error: config file of {} key 'title' is not of type string."},
        {"\"revision\": 3.5", "revision",
         "Error: config file of {} key 'revision' is not of type integer."},
        {"\"revision\": \"3\"", "revision",
         "Error: config file of {} key 'revision' is not of type integer."},
        {"\"sub_product\": 7", "sub_product",
         "Warning: wrong type of key 'sub_product' in config file of archive {}."},
        {"\"min_product_version\": 1", "min_product_version",
         "Error: key 'min_product_version' of config file '{}' is not of type string."},
    };
    for (const auto& c : cases)
    {
        LogCapture log;
        Reader& r = open("{\"type\": \"vexo-soundset\", " + c.json + "}");
        EXPECT_FALSE(r.hasValue(c.key)) << c.json;
        std::string message = c.message;
        message.replace(message.find("{}"), 2, path);
        EXPECT_TRUE(log.contains(message)) << message;
    }
    LogCapture log;
    Reader& r = open("{\"type\": \"vexo-soundset\", \"manufacturer\": \"vexo\", \"sub_product\": "
                     "[\"QuintarXR\", 3], \"title\": \"T\"}");
    EXPECT_TRUE(log.contains("Error: config file malformed - "));
    EXPECT_EQ(r.findText("manufacturer"), "vexo");
    EXPECT_FALSE(r.hasValue("sub_product"));
    EXPECT_FALSE(r.hasValue("title")) << "keys after the failure stay unread";

    LogCapture broken;
    Reader& b = open("{\"type\": ");
    EXPECT_FALSE(b.hasValue("title"));
    EXPECT_TRUE(broken.contains("Error: config file malformed - "));
}

TEST_F(ReadConfig, MinProductVersionBecomesTheVersionWord)
{
    const struct
    {
        std::string text;
        std::optional<unsigned int> word;
        bool logged;
    } cases[] = {
        {"1.2", 1 * 65536 + 2 * 256, false},
        {"300.1", 300 * 65536 + 256, false},
        {"2", 0x20000, false},
        {"1.4", 0x10400, false},
        {"1.0.2", 65538, false},
        // A number beyond its part needs the next version a product can
        // have, not the one its cut bits name (1.0.256 is not 1.0.0).
        {"1.0.256", 0x10100, false},
        {"1.255.256", 0x20000, false},
        {"1.300.7", 0x20000, false},
        {"2.0.99999999999999999999", 0x20100, false},
        {"65536", 0xFFFFFFFF, false},
        {"65535.256", 0xFFFFFFFF, false},
        {"1.2.3.4", std::nullopt, false},
        {"1..2", std::nullopt, true},
        {"x.1", std::nullopt, true},
        {"", std::nullopt, true},
    };
    for (const auto& c : cases)
    {
        LogCapture log;
        Reader& r =
            open("{\"type\": \"vexo-soundset\", \"min_product_version\": \"" + c.text + "\"}");
        EXPECT_EQ(r.findValue<unsigned int>("min_product_version"), c.word) << c.text;
        EXPECT_EQ(
            log.contains("key 'min_product_version' value '" + c.text + "' creates exception"),
            c.logged)
            << c.text;
    }
    EXPECT_EQ(versionWord(0x12345, 0x1FF, 0x1FE), 0x2345FFFEu) << "parts are cut to their bits";
}

TEST_F(ReadConfig, SubProductTextAndOneItemListReadAlike)
{
    Reader& text = open("{\"type\": \"vexo-soundset\", \"sub_product\": \"QuintarXR\"}");
    EXPECT_EQ(subProducts(text), std::vector<std::string>{"QuintarXR"});
    Reader& list = open("{\"type\": \"vexo-soundset\", \"sub_product\": [\"QuintarXR\"]}");
    EXPECT_EQ(subProducts(list), std::vector<std::string>{"QuintarXR"});
}

using VerifyConfig = ConfigFixture;

TEST_F(VerifyConfig, ReportsEveryKeyInOrder)
{
    Reader& r = open(qxr_test::soundsetConfig("Alpha", ", \"author\": \"Me\""));
    VerifyReport report;
    verifyConfig(r, report);
    EXPECT_TRUE(report.errors.empty());
    EXPECT_EQ(report.notes, (std::vector<std::string>{
                                "'config.json' found.",
                                "config: key 'type' has value 'vexo-soundset'.",
                                "config: key 'manufacturer' has value 'vexo'.",
                                "config: key 'main_product' has value 'QuintarXR'.",
                                "config: key 'sub_product' has values: ['QuintarXR'].",
                                "config: key 'min_product_version' has value '1.0'.",
                                "config: key 'title' has value 'Alpha'.",
                                "config: key 'author' has value 'Me'.",
                                "config: key 'copyright' not set.",
                                "config: key 'description' not set.",
                                "config: key 'revision' has value '3'.",
                            }));
}

TEST_F(VerifyConfig, FindingsOfBadKeys)
{
    const struct
    {
        std::string json;
        std::string error;
    } cases[] = {
        {"{}", "config: missing key 'type'."},
        {"{\"title\": 1}", "config: key 'title' is not of type string."},
        {"{\"sub_product\": 1}", "config: wrong type of key 'sub_product'."},
        {"{}", "config: missing key 'sub_product'."},
        {"{}", "config: missing key 'min_product_version'."},
        {"{\"min_product_version\": 1}",
         "config: key 'min_product_version' is not of type string."},
        {"{\"min_product_version\": \"1.a\"}",
         "config: key 'min_product_version' has invalid string value '1.a'."},
        {"{\"min_product_version\": \"1..2\"}",
         "config: key 'min_product_version' value '1..2' has not the correct format of 'x', "
         "'x.x' or 'x.x.x'"},
        {"{\"min_product_version\": \"1.2.3.4\"}",
         "config: key 'min_product_version' value '1.2.3.4' has not the correct format of 'x', "
         "'x.x' or 'x.x.x'"},
        {"{\"min_product_version\": \".1\"}",
         "config: key 'min_product_version' value '.1' has not the correct format of 'x', 'x.x' "
         "or 'x.x.x'"},
        {"{\"min_product_version\": \"\"}",
         "config: key 'min_product_version' value '' has not the correct format of 'x', 'x.x' or "
         "'x.x.x'"},
        {"{\"min_product_version\": \"1.0.256\"}",
         "config: key 'min_product_version' value '1.0.256' has a number out of range: the first "
         "may be at most 65535, the others at most 255."},
        {"{\"min_product_version\": \"70000.1\"}",
         "config: key 'min_product_version' value '70000.1' has a number out of range: the first "
         "may be at most 65535, the others at most 255."},
        {"{\"revision\": 1.5}", "config: key 'revision' is not of type integer."},
        {"{\"revision\": 2147483648}",
         "config: key 'revision' value '2147483648' is out of range: it may be at most 2147483647 "
         "and at least -2147483648."},
        {"{\"revision\": -2147483649}",
         "config: key 'revision' value '-2147483649' is out of range: it may be at most "
         "2147483647 and at least -2147483648."},
        {"{}", "config: missing key 'revision'."},
        {"{\"type\": ", "config: file malformed: '"},
    };
    for (const auto& c : cases)
    {
        LogCapture quiet;
        Reader& r = open(c.json);
        VerifyReport report;
        verifyConfig(r, report);
        const bool found =
            std::any_of(report.errors.begin(), report.errors.end(),
                        [&](const std::string& e) { return e.starts_with(c.error); });
        EXPECT_TRUE(found) << c.json << " lacks " << c.error;
    }
    LogCapture quiet;
    Reader& r = open("{\"sub_product\": [\"a\", 2], \"title\": \"T\"}");
    VerifyReport report;
    verifyConfig(r, report);
    ASSERT_FALSE(report.errors.empty());
    EXPECT_TRUE(report.errors.back().starts_with("config: file malformed: '"));
    for (const std::string& note : report.notes)
        EXPECT_EQ(note.find("'title'"), std::string::npos) << "later checks are skipped";
}

TEST_F(VerifyConfig, MissingFileInZipAndFolder)
{
    ASSERT_TRUE(qxr_test::writeZip(dir.file("none.zip"), {{"a.txt", "a"}}));
    qxr_test::writeFile(dir.file("Folder/a.txt"), "a");
    for (const char* name : {"none.zip", "Folder"})
    {
        LogCapture quiet;
        std::unique_ptr<Reader> r = createReader(dir.file(name));
        ASSERT_TRUE(r->open(dir.file(name), false, keepAllEntries()));
        VerifyReport report;
        verifyConfig(*r, report);
        EXPECT_EQ(report.errors, std::vector<std::string>{"config: file 'config.json' not found"})
            << name;
        EXPECT_TRUE(report.notes.empty());
    }
}

// A description padded to megabytes (a few hundred compressed bytes in a
// zip) is refused unread, in a zip and in a folder alike.
TEST_F(VerifyConfig, AHugeConfigIsRefusedUnread)
{
    std::string config = qxr_test::soundsetConfig("Alpha");
    config.insert(1, std::string(size_t(2) << 20, ' '));
    ASSERT_TRUE(qxr_test::writeZip(dir.file("Huge.zip"), {{"config.json", config}}));
    qxr_test::writeFile(dir.file("Huge/config.json"), config);
    for (const char* name : {"Huge.zip", "Huge"})
    {
        LogCapture log;
        std::unique_ptr<Reader> r = createReader(dir.file(name));
        ASSERT_TRUE(r->open(dir.file(name), false, keepAllEntries()));
        EXPECT_FALSE(r->hasValue("title")) << name;
        EXPECT_TRUE(log.contains("Error: config file malformed - it is larger than 1048576 bytes"))
            << name;
        VerifyReport report;
        verifyConfig(*r, report);
        EXPECT_EQ(report.errors, std::vector<std::string>{"config: file malformed: 'it is larger "
                                                          "than 1048576 bytes'"})
            << name;
    }
}

using Compatibility = ConfigFixture;

TEST_F(Compatibility, MainProductVersionAndSubProductDecideInThatOrder)
{
    const ProductInfo quintar{"vexo", "QuintarXR", "QuintarXR", 0x10001};
    const ProductInfo strixPN{"vexo", "StrixPN", "StrixPN", 0x10001};
    const struct
    {
        std::string config;
        ProductInfo product;
        bool compatible;
        std::string message;
    } cases[] = {
        {qxr_test::soundsetConfig("A"), quintar, true, ""},
        {"{\"type\": \"vexo-soundset\", \"title\": \"A\", \"main_product\": \"QuintarXR\", "
         "\"sub_product\": [\"Other\", \"QuintarXR\"], \"manufacturer\": \"someone else\"}",
         quintar, true, ""},
        {"{\"type\": \"vexo-soundset\", \"title\": \"A\", \"main_product\": \"QuintarXR\", "
         "\"sub_product\": [\"One\", \"Two\"]}",
         quintar, false,
         "ERROR: subproduct QuintarXR not compatible with soundset 'A' subproducts 'One, Two'."},
        {"{\"type\": \"vexo-soundset\", \"title\": \"A\", \"main_product\": \"QuintarXR\", "
         "\"min_product_version\": \"1.0.2\", \"sub_product\": \"QuintarXR\"}",
         quintar, false,
         "ERROR: product version 65537 is smaller than required value 65538 in soundset 'A' key "
         "'min_product_version'."},
        {"{\"type\": \"vexo-soundset\", \"title\": \"A\", \"main_product\": \"QuintarXR\", "
         "\"min_product_version\": \"1.0.256\", \"sub_product\": \"QuintarXR\"}",
         quintar, false,
         "ERROR: product version 65537 is smaller than required value 65792 in soundset 'A' key "
         "'min_product_version'."},
        {"{\"type\": \"vexo-soundset\", \"title\": \"A\", \"main_product\": \"QuintarXR\"}",
         quintar, false, "ERROR: soundset 'A' hasn't required key 'sub_product'."},
        {"{\"type\": \"vexo-soundset\", \"title\": \"A\", \"sub_product\": \"QuintarXR\"}", quintar,
         false, "ERROR: soundset 'A' hasn't required key 'main_product'."},
        {"{\"type\": \"vexo-soundset\", \"title\": \"A\", \"main_product\": \"Other\", "
         "\"sub_product\": \"QuintarXR\"}",
         quintar, false,
         "ERROR: soundset 'A' product Other not compatible with product QuintarXR."},
        {"{\"type\": \"vexo-soundset\", \"title\": \"A\", \"main_product\": \"Strix2\", "
         "\"sub_product\": \"Strix2\"}",
         strixPN, true, "NOTE: found StrixPN compatible soundset"},
        {"{\"type\": \"vexo-soundset\", \"title\": \"A\", \"main_product\": \"Strix2\", "
         "\"sub_product\": [\"Strix2\", \"StrixPN\"]}",
         strixPN, false,
         "ERROR: can only install Strix2 only soundsets in StrixPN. Soundset 'A' has subproduts "
         "'Strix2, StrixPN'."},
    };
    for (const auto& c : cases)
    {
        LogCapture log;
        Reader& r = open(c.config);
        EXPECT_EQ(checkCompatibility(c.product, r), c.compatible) << c.config;
        if (!c.message.empty())
        {
            EXPECT_TRUE(log.contains(c.message)) << c.message;
        }
    }
}

TEST_F(Compatibility, StoredValuesOfAnotherTypeAreRefused)
{
    Reader& r = open(qxr_test::soundsetConfig("A"));
    r.setValue<std::string>("min_product_version", "1.0");
    LogCapture log;
    EXPECT_FALSE(checkCompatibility({"vexo", "QuintarXR", "QuintarXR", 0x10001}, r));
    EXPECT_TRUE(log.contains("ERROR: soundset 'A' produced error "));
}

TEST_F(Compatibility, PreviewPacksOfTheProductNeedNoMainProduct)
{
    const ProductInfo quintar{"vexo", "QuintarXR", "QuintarXR", 0x10001};
    const std::vector<qxr_test::ZipItem> previews{{".previews/Bass.nksf.ogg", "ogg"}};
    const struct
    {
        std::string name;
        std::vector<qxr_test::ZipItem> entries;
        bool compatible;
    } cases[] = {
        {"QuintarXR_NKS_Previews.zip", previews, true},
        {"QuintarXR Factory_NKS_Previews.zip", previews, true},
        {"Other_NKS_Previews.zip", previews, false},
        {"QuintarXRX_NKS_Previews.zip", previews, false},
        {"QuintarXR_NKS_Previews.zip", {{"Presets/x.qxp", "x"}}, false},
    };
    for (const auto& c : cases)
    {
        LogCapture log;
        // Without "config.json" among the entries the rule has nothing else to go by.
        ASSERT_TRUE(qxr_test::writeZip(dir.file(c.name), c.entries));
        ZIP::Reader r;
        ASSERT_TRUE(r.open(dir.file(c.name), false, keepAllEntries()));
        EXPECT_EQ(checkCompatibility(quintar, r), c.compatible) << c.name;
    }
}

} // namespace
