// Install records: their folder, their file layout, and titles that must not
// name a path outside that folder.
#include "soundsets/AM_InstallRecord.h"

#include "ZipFixture.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace AM_FileArchive;
namespace stdfs = std::filesystem;

namespace
{

using InstallRecord = qxr_test::SoundsetDataFolder;

TEST_F(InstallRecord, WritesEightKeysInByteOrderIndentedByFour)
{
    ASSERT_TRUE(
        storeInstallRecord("vexo", "QuintarXR", "QuintarXR", 0x10000, "Alpha", 3, 100, 160));
    const std::string file = data("Soundsets/Alpha.json");
    EXPECT_EQ(qxr_test::readFile(file), "{\n"
                                        "    \"LastInstallDateFinished\": 160,\n"
                                        "    \"LastInstallDateStarted\": 100,\n"
                                        "    \"main_product\": \"QuintarXR\",\n"
                                        "    \"manufacturer\": \"vexo\",\n"
                                        "    \"min_product_version\": 65536,\n"
                                        "    \"revision\": 3,\n"
                                        "    \"sub_product\": \"QuintarXR\",\n"
                                        "    \"title\": \"Alpha\"\n"
                                        "}");
    const auto record = readInstallRecord("vexo", "QuintarXR", "Alpha");
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ((*record)["LastInstallDateStarted"], 100);
    EXPECT_FALSE(readInstallRecord("vexo", "QuintarXR", "Beta").has_value());
}

TEST_F(InstallRecord, TitlesStayOneNameInsideTheRecordFolder)
{
    const struct
    {
        std::string title;
        std::optional<std::string> file;
    } cases[] = {
        {"../../escape", ".. .. escape.json"},
        {"Sub/Folder", "Sub Folder.json"},
        {"/abs", " abs.json"},
        {"..", std::nullopt},
        {"", std::nullopt},
        {"Plain Title", "Plain Title.json"},
    };
    for (const auto& c : cases)
    {
        const auto path = installRecordPath("vexo", "QuintarXR", c.title);
        ASSERT_EQ(path.has_value(), c.file.has_value()) << c.title;
        if (!path)
        {
            EXPECT_FALSE(storeInstallRecord("vexo", "QuintarXR", "QuintarXR", 0, c.title, 0, 1, 2));
            continue;
        }
        EXPECT_EQ(path->parent_path().string(), data("Soundsets")) << c.title;
        EXPECT_EQ(path->filename().string(), *c.file) << c.title;
        EXPECT_TRUE(storeInstallRecord("vexo", "QuintarXR", "QuintarXR", 0, c.title, 0, 1, 2));
    }
    EXPECT_FALSE(stdfs::exists(root.file("escape.json")));
    EXPECT_FALSE(stdfs::exists(data("escape.json")));
}

// A title longer than a file name holds (a record name is cut to 250 bytes
// and ".json", never inside a character) still has its record, written and
// read back under the same title.
TEST_F(InstallRecord, ALongTitleStillHasItsRecord)
{
    // The cut falls inside an "\xC3\xA9".
    std::string accented(175, 'A');
    for (int i = 0; i < 50; ++i)
        accented += "\xC3\xA9";
    const struct
    {
        std::string title;
        std::string file;
    } cases[] = {
        {std::string(300, 'L'), std::string(250, 'L') + ".json"},
        {accented, accented.substr(0, 249) + ".json"},
        {std::string(249, 'T') + " .x", std::string(249, 'T') + ".json"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.title.substr(0, 1));
        const auto path = installRecordPath("vexo", "QuintarXR", c.title);
        ASSERT_TRUE(path.has_value());
        EXPECT_EQ(path->filename().string(), c.file);
        EXPECT_TRUE(storeInstallRecord("vexo", "QuintarXR", "QuintarXR", 0, c.title, 2, 10, 20));
        const auto record = readInstallRecord("vexo", "QuintarXR", c.title);
        ASSERT_TRUE(record.has_value());
        EXPECT_EQ((*record)["title"], c.title);
        EXPECT_EQ((*record)["LastInstallDateFinished"], 20);
    }
}

TEST_F(InstallRecord, ARecordThatDoesNotParseThrows)
{
    ASSERT_TRUE(qxr_test::writeFile(data("Soundsets/Alpha.json"), "{ broken"));
    EXPECT_THROW(readInstallRecord("vexo", "QuintarXR", "Alpha"), nlohmann::json::exception);
}

TEST(InstallRecordWithoutDataFolder, IsQuietlyAbsent)
{
    EXPECT_FALSE(installRecordPath("vexo", "NoSuchProduct", "Alpha").has_value());
    EXPECT_FALSE(storeInstallRecord("vexo", "NoSuchProduct", "", 0, "Alpha", 0, 1, 2));
}

} // namespace
