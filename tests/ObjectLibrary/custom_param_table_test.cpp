// The published parameter table: the default order without a file, the
// placements of the publicparams file with the gaps filled in default order,
// the warnings of the lines it ignores, and the hand-over to the parameter
// manager.
#include "MidiAssignTestRig.h"
#include "PreferencesTestSupport.h"

#include "ObjectLibrary/CustomParamTable.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>

using qxr_test::LogCapture;
using qxr_test::writeFile;

namespace
{

// Each test gets a rig with its own parameter manager, whose published order before any custom
// table serves as the reference. build() puts a publicparams file in the Support folder and has a
// table cross-referenced from it; internals() then reads the table back for comparison with
// defaults.
class PublishedTable : public qxr_test::PreferencesFolder
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because it sets dataFolder, from which support() makes the
        // path that build() writes to.
        PreferencesFolder::SetUp();
        count = rig.owner.paraMan->getNumPublished();
        const int32_t* published = rig.owner.paraMan->getPublishedIDTable();
        // A copy, not the pointer: handing a custom table to the manager changes what
        // getPublishedIDTable() shows, and the reference order must survive that.
        defaults.assign(published, published + count);
    }

    // Builds and cross-references a table from the file text (none: no file).
    std::unique_ptr<CustomParamTable> build(const char* text)
    {
        // Null and "" differ here: null writes nothing, while "" leaves an empty file in place,
        // which is logged as an error.
        if (text)
        {
            EXPECT_TRUE(writeFile(support("com.vexo.QuintarXR.publicparams.txt"), text));
        }
        auto table = std::make_unique<CustomParamTable>(count, &rig.provider());
        CustomParamTable::createCrossReference(table.get(), product, rig.provider(),
                                               rig.provider());
        return table;
    }
    // Lists the internal IDs by published ID: element j is the parameter that published ID j
    // stands for.
    std::vector<int32_t> internals(const CustomParamTable& table) const
    {
        std::vector<int32_t> ids;
        ids.reserve(count);
        for (int32_t j = 0; j < count; ++j)
            ids.push_back(table.getInternalIDFromPublished(j));
        return ids;
    }
    int32_t id(const char* module, const char* parameter) const
    {
        return rig.id(module, parameter);
    }
    // Takes an internal ID, so a published ID has to go through defaults or the table first.
    const ParamInfo& info(int32_t internal) const { return rig.owner.info(internal); }

    qxr_test::MidiAssignRig rig;
    int32_t count = 0;
    std::vector<int32_t> defaults;
};

TEST_F(PublishedTable, WithoutAFileEveryPublishedIDKeepsItsParameter)
{
    // The tests below place parameters at published IDs up to 8 and index the order at count - 3,
    // so they need a table of some length.
    ASSERT_GT(count, 9);
    // Capturing has to begin before build(), as the messages are logged during the
    // cross-reference.
    LogCapture log;
    const auto table = build(nullptr);
    EXPECT_EQ(internals(*table), defaults);
    // With no placement to name it, a parameter shows its own long name.
    for (int32_t j = 0; j < count; ++j)
        EXPECT_STREQ(table->getDisplayName(j), info(defaults[j]).longName);
    EXPECT_TRUE(log.contains("CustomParamTable::createCrossReference sorted 0 automatable "
                             "parameters"));
    EXPECT_TRUE(log.contains("file: com.vexo.QuintarXR.publicparams.txt"));
    EXPECT_STREQ(table->getName(), "CustomParamTable");
}

TEST_F(PublishedTable, APlacementShiftsTheParametersBeforeItsDefaultPlace)
{
    // A parameter near the end of the default order goes first; the last
    // two stay where they were.
    const int32_t d = count - 3;
    const int32_t moved = defaults[d];
    // The file names a parameter by the short names of its module and itself, joined by a colon,
    // as in "VCF:Cut".
    const std::string name = rig.provider().getModuleInfo(info(moved).moduleIndex)->shortName +
                             std::string(":") + info(moved).shortName;
    LogCapture log;
    const auto table = build(("0:" + name + "  \"Moved First\"\n").c_str());
    std::vector<int32_t> expected = defaults;
    // Brings element d to the front and moves elements 0 to d - 1 up by one. With 12 parameters d
    // is 9, and p0 to p11 become p9, p0 to p8, p10, p11.
    std::rotate(expected.begin(), expected.begin() + d, expected.begin() + d + 1);
    EXPECT_EQ(internals(*table), expected);
    EXPECT_STREQ(table->getDisplayName(0), "Moved First");
    // Entries are indexed by default place, not by published ID, so the moved parameter is still
    // found at d.
    EXPECT_STREQ(table->getEntries()[d].nameText, name.c_str());
    EXPECT_EQ(table->getDefaultIDFromPublished(0), d);
    EXPECT_TRUE(log.contains("LOADING CUSTOM PARAMS"));
    // The count covers published IDs 0 to d, the ones whose parameter changed; the last two, still
    // in default order, are left out.
    EXPECT_TRUE(log.contains("sorted " + std::to_string(d + 1) + " automatable parameters"));

    // The parameter manager takes the placement and the display name.
    rig.owner.paraMan->setCustomParamTable(table.get());
    EXPECT_EQ(rig.owner.paraMan->getPublishedIDTable()[0], moved);
    EXPECT_STREQ(info(moved).longName, "Moved First");
    EXPECT_EQ(info(moved).spare, 0u);
}

TEST_F(PublishedTable, ReportsAndIgnoresLinesItCannotUse)
{
    LogCapture log;
    // The lines run through an order break, a repeated number, a parameter that cannot be
    // automated, malformed names, a repeated parameter and a number far off the sequence. The
    // order matters, since each warning quotes what the lines before it did.
    const auto table = build("3:Dly:Time\"Time\"\n"
                             "1:Lfo:Rate\"Rate\"\n"
                             "1:VCF:Res\"Again\"\n"
                             "4:PCore:SelMod\"Selector\"\n"
                             "5:NoColonHere\"x\"\n"
                             "6:VeryLongName:x\"y\"\n"
                             "7:VCF:Cut\"first\"\n"
                             "8:VCF:Cut\"second\"\n"
                             "99:VCF:Res\"far\"\n"
                             "not a line at all\n");
    const std::string w = "WARNING(CustomParamTable::createCrossReference): ";
    // The number before the first line counts as -1, so a file that does not begin at 0 is
    // reported at once.
    EXPECT_TRUE(log.contains(w + "Out Of order: Param 3 after -1"));
    EXPECT_TRUE(log.contains(w + "Out Of order: Param 1 after 3"));
    EXPECT_TRUE(log.contains(w + "double assignemnt to Param 1 - ignored"));
    EXPECT_TRUE(log.contains(w + "non-automatable parameter PCore SelMod can not be assigned "
                                 "automation slot"));
    EXPECT_TRUE(log.contains(w + "parameter VCF Cut is already assigned to Param 7 - ignored"));
    // The previous number is 8 although that line's assignment was ignored: a rejected line still
    // moves the order check on.
    EXPECT_TRUE(log.contains(w + "Out Of order: Param 99 after 8"));

    const std::vector<int32_t> ids = internals(*table);
    // Out of order is only a warning; the lines for 3 and 1 still take effect.
    EXPECT_EQ(ids[3], id("Dly", "Time"));
    EXPECT_EQ(ids[1], id("Lfo", "Rate"));
    EXPECT_EQ(ids[7], id("VCF", "Cut"));
    // For a number given twice the first line wins, so the name is not "Again".
    EXPECT_STREQ(table->getDisplayName(1), "Rate");
    // Every published parameter keeps exactly one published ID.
    std::vector<int32_t> sorted = ids, expected = defaults;
    // Sorting both lists takes the order out of the comparison, so a parameter that was lost or
    // published twice shows up as a difference.
    std::sort(sorted.begin(), sorted.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sorted, expected);
}

// A hand-edited file may number a line with the largest ID an int holds:
// the line after it is reported out of order like any other, and both are
// read without overflowing the count.
TEST_F(PublishedTable, ALineAfterTheLargestNumberIsReportedOutOfOrder)
{
    LogCapture log;
    const auto table = build("2147483647:VCF:Res\"far\"\n"
                             "0:VCF:Cut\"first\"\n");
    EXPECT_TRUE(log.contains("WARNING(CustomParamTable::createCrossReference): Out Of order: "
                             "Param 0 after 2147483647"));
    // The reported line is still used, both for its placement and for its display name.
    EXPECT_EQ(table->getInternalIDFromPublished(0), id("VCF", "Cut"));
    EXPECT_STREQ(table->getDisplayName(0), "first");
}

TEST_F(PublishedTable, LongDisplayNamesAreCutToTheField)
{
    const auto table = build("0:VCF:Res\"A display name longer than its field\"\n");
    // 23 characters remain, which with the terminating null fill 24 bytes.
    EXPECT_STREQ(table->getDisplayName(0), "A display name longer t");
}

TEST_F(PublishedTable, AnEmptyFileKeepsTheDefaultOrder)
{
    LogCapture log;
    const auto table = build("");
    EXPECT_TRUE(
        log.contains("Error(CustomParamTable::createCrossReference): Can't load Published"));
    EXPECT_EQ(internals(*table), defaults);

    // Cleared so that the message checked below can only come from the two lookups that follow.
    log.clear();
    // Valid published IDs run from 0 to count - 1; the nearest value outside at each end gives -1
    // and no parameter.
    EXPECT_EQ(table->getInternalIDFromPublished(count), -1);
    EXPECT_EQ(table->getInternalIDFromPublished(-1), -1);
    EXPECT_TRUE(log.contains("CustomParamTable::getInternalIDFromPublished out of bounds!"));
}

} // namespace
