// The factory bank's metadata against the tag model that the library builds
// from the bank's own tag definition and NKS map: every preset carries the
// bank's author and bank, a description and a usage, one category of a
// sub-category, and features and character words that are all tags of the
// model, never both words of an opposite pair; the bank covers every kind
// of sound; the NKS map reads without errors; and a scan of the installed
// bank gives each preset its tags.
#include "DatabaseFixture.h"

#include "presetdb/AM_TagsDatabase.h"
#include "presets/AM_MetadataReader.h"
#include "presets/AM_TagModel.h"
#include "support/FactoryBank.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

namespace
{

namespace fs = std::filesystem;
using AM_Tags::Description;
using AM_Tags::TagGroup;

// Reads in binary mode, so line ends stay as they are on the disk. A file that does not open gives
// an empty string rather than an error, and the failure then shows in the checks made on its text.
std::string readAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

const fs::path kScripts = qxr_test::factoryDataFolder() / "Data" / "Scripts";

// The quoted value of a key of the preset's metadata block.
std::string metaValue(const std::string& text, const char* key)
{
    // findMetaValue returns the length of the value and puts its start in offset. A length of 0
    // gives an empty string, which itemCount takes as no items.
    int32_t offset = 0;
    const int32_t length = findMetaValue(key, text, &offset);
    return text.substr(static_cast<size_t>(offset), static_cast<size_t>(length));
}

// Counts the commas and adds one, so "A, B, C" has 2 commas and 3 items. The empty string needs
// its own case, or it would count as one item.
size_t itemCount(const std::string& list)
{
    return list.empty() ? 0 : static_cast<size_t>(std::count(list.begin(), list.end(), ',')) + 1;
}

class FactoryTags : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fs::copy_file(kScripts / "QuintarXR_Presets.tags", f.tags);
        fs::copy_file(kScripts / "QuintarXR.nksmap", f.nksmap);
        // A fatal failure in SetUp makes gtest skip the test body, so no test goes on with a model
        // of the wrong tags.
        ASSERT_EQ(AM_Tags::createTagsDatabase(f.tags + "db", f.tags, f.nksmap), 1)
            << "the definition is built, not the default database";
        // The main database is in memory and the built file is attached to it as tagsDB, so the
        // model loads without a preset library.
        const auto connection = AM_Sqlite::openDatabase(":memory:");
        AM_Sqlite::attachDatabase(connection, f.tags + "db", "tagsDB");
        AM_Tags::loadDescription(model, connection);
    }
    // The return type rules out an ASSERT, which needs a void function. An unknown name therefore
    // fails the test but hands back a static empty group, so the reference stays valid while the
    // test runs on.
    const TagGroup& group(const char* name)
    {
        const TagGroup* found = model.findGroupByName(name, AM_Tags::sameName);
        EXPECT_NE(found, nullptr) << name;
        static const TagGroup none;
        return found ? *found : none;
    }

    qxr_test::DbFolder f;
    Description model;
};

TEST_F(FactoryTags, TheNksMapReadsWithoutErrors)
{
    // SetUp has built its database before this capture exists, so a second build in a new folder
    // is needed to log the parsing. The folder must be new because copy_file refuses a target that
    // is already there.
    qxr_test::LogCapture log;
    qxr_test::DbFolder again;
    fs::copy_file(kScripts / "QuintarXR_Presets.tags", again.tags);
    fs::copy_file(kScripts / "QuintarXR.nksmap", again.nksmap);
    AM_Tags::createTagsDatabase(again.tags + "db", again.tags, again.nksmap);
    EXPECT_TRUE(log.contains("parsed with 0 errors")) << log.text();
    EXPECT_FALSE(log.contains("ERROR")) << log.text();
}

TEST_F(FactoryTags, EveryPresetCarriesTheBankAndTagsOfTheModel)
{
    const auto files = qxr_test::factoryPresetFiles();
    // Without a minimum, a bank that was not found would pass, as the loop would have nothing to
    // check.
    ASSERT_GE(files.size(), 32u);
    const TagGroup& categories = group("Categories");
    const TagGroup& features = group("Features");
    const TagGroup& character = group("Character");
    std::set<std::string> kinds;
    for (const fs::path& file : files)
    {
        SCOPED_TRACE(file.filename().string());
        const std::string text = readAll(file);
        const PresetMetaData meta = AM_Parser::parseMeta(text.data(), text.size());
        EXPECT_EQ(meta.author, "QuintarXR Factory");
        EXPECT_EQ(meta.bank, "Factory");
        EXPECT_FALSE(meta.description.empty());
        EXPECT_FALSE(meta.usage.empty());

        const std::string category = metaValue(text, "Categories:");
        const std::vector<int64_t> categoryIDs = model.tagIDsFromText(category, categories);
        // No ID means an unknown category, two or more mean several. It is an ASSERT because the
        // next line reads element 0.
        ASSERT_EQ(categoryIDs.size(), 1u) << "one category: " << category;
        const TagGroup* kind = model.groupOfTag(categoryIDs[0]);
        ASSERT_NE(kind, nullptr);
        EXPECT_EQ(kind->parentID, categories.tagGroupID);
        kinds.insert(kind->name);

        const std::string featureText = metaValue(text, "Features:");
        // The words are checked by number: three items in the text must give three IDs, so a word
        // without a tag shows as a shortfall.
        EXPECT_EQ(model.tagIDsFromText(featureText, features).size(), itemCount(featureText))
            << "every feature is a tag: " << featureText;
        const std::string characterText = metaValue(text, "Character:");
        const std::vector<int64_t> words = model.tagIDsFromText(characterText, character);
        EXPECT_EQ(words.size(), itemCount(characterText))
            << "every character word is a tag: " << characterText;
        // Flipping the lowest bit joins an even ID with the odd one after it: 6 and 7 are a pair,
        // 7 and 8 are not. The check depends on opposite words holding such neighbouring IDs in
        // the definition.
        for (int64_t word : words)
            EXPECT_EQ(std::count(words.begin(), words.end(), word ^ 1), 0)
                << "both words of a pair: " << characterText;
    }
    // Equality fails both when a kind has no preset and when a preset brings a kind not listed
    // here. How many presets a kind has does not matter.
    EXPECT_EQ(kinds, (std::set<std::string>{"Bass", "Effect", "Keys", "Lead", "Pad", "Pluck",
                                            "Sequence"}));
}

TEST_F(FactoryTags, AScanOfTheInstalledBankGivesEachPresetItsTags)
{
    const fs::path data = f.dir.file("QuintarXR.data");
    qxr_test::installFactoryBank(data);
    AM_Presets::Database database(f.db);
    database.addRootFolder("\\Local", (data / "Presets" / "QuintarXR").string());
    // Opening starts the scan, and the lookups below need the rows it writes, so finishScan has to
    // come before them.
    ASSERT_TRUE(qxr_test::openDb(database.impl(), f));
    qxr_test::finishScan(database.impl());
    const std::string programs = "\\Local\\MIDI Programs";
    const auto files = qxr_test::factoryPresetFiles();
    for (const fs::path& file : files)
    {
        SCOPED_TRACE(file.filename().string());
        const auto id = database.impl().findPresetID(file.stem().string(), ".qxp", programs);
        ASSERT_TRUE(id);
        const auto meta = database.impl().presetMetaData(*id);
        ASSERT_NE(meta, nullptr);
        EXPECT_EQ(meta->bank, "Factory");
        // The browser lists the preset under exactly the tags its text names.
        const std::string text = readAll(file);
        // The IDs are looked up in the database's own model, not the fixture's, because they are
        // compared with the IDs this database gives in meta->tags.
        const Description& tags = database.impl().tagModel();
        std::set<int64_t> named;
        // The first element spells out std::pair so that the type of the list can be deduced from
        // it. Inside the loop, group hides the fixture's method of that name.
        for (const auto& [key, group] : {std::pair{"Categories:", "Categories"},
                                         {"Features:", "Features"},
                                         {"Character:", "Character"}})
        {
            const TagGroup* found = tags.findGroupByName(group, AM_Tags::sameName);
            ASSERT_NE(found, nullptr) << group;
            for (int64_t id : tags.tagIDsFromText(metaValue(text, key), *found))
                named.insert(id);
        }
        std::set<int64_t> listed;
        for (const auto& [group, ids] : meta->tags)
            listed.insert(ids.begin(), ids.end());
        // Two empty sets would be equal, so the comparison below needs this minimum to mean
        // something.
        EXPECT_GE(listed.size(), 2u) << "a category and character words at least";
        EXPECT_EQ(listed, named);
    }
}

// Every line of the NKS map names a category, feature or character word
// that the tag definition holds, and every sub-category has its NKS type.
TEST_F(FactoryTags, TheNksMapNamesOnlyTagsOfTheDefinition)
{
    const TagGroup& categories = group("Categories");
    const TagGroup& features = group("Features");
    const TagGroup& character = group("Character");
    std::set<std::string> mapped;
    std::istringstream lines(readAll(kScripts / "QuintarXR.nksmap"));
    for (std::string line; std::getline(lines, line);)
    {
        std::vector<std::string> fields;
        std::istringstream parts(line);
        for (std::string field; std::getline(parts, field, ',');)
        {
            // The map is read in binary mode, so a line that ends in CRLF still has its "\r" here;
            // it is trimmed together with the blanks.
            const size_t first = field.find_first_not_of(" \t\r");
            const size_t last = field.find_last_not_of(" \t\r");
            field = first == std::string::npos ? "" : field.substr(first, last - first + 1);
            // Quotes come off after the trimming, when they are the outermost characters. The size
            // test keeps a lone quote from counting as both ends.
            if (field.size() >= 2 && field.front() == '"' && field.back() == '"')
                field = field.substr(1, field.size() - 2);
            fields.push_back(field);
        }
        if (fields.size() < 2)
            continue;
        SCOPED_TRACE(line);
        if (fields[0] == "Category" && fields.size() >= 4)
        {
            // A tag named like its sub-category is written by that name alone: Bass and Bass give
            // "Bass", while Bass and Sub give "Bass:Sub".
            const std::string item =
                fields[1] == fields[2] ? fields[1] : fields[1] + ":" + fields[2];
            EXPECT_EQ(model.tagIDsFromText(item, categories).size(), 1u);
            mapped.insert(item);
        }
        else if (fields[0] == "Feature" || fields[0] == "Character")
        {
            const TagGroup& words = fields[0] == "Feature" ? features : character;
            EXPECT_EQ(model.tagIDsFromText(fields[1], words).size(), 1u);
        }
    }
    // The opposite direction: from the definition to the map. The set compares text exactly, so
    // item must be put together just as in the loop above. A category line with fewer than four
    // fields was not added, so its tag is reported here.
    for (const TagGroup& kind : model.groups)
        if (kind.parentID == categories.tagGroupID)
            for (const auto& tag : kind.tags)
            {
                const std::string item =
                    tag.name == kind.name ? kind.name : kind.name + ":" + tag.name;
                EXPECT_EQ(mapped.count(item), 1u) << "no NKS type for " << item;
            }
}

} // namespace
