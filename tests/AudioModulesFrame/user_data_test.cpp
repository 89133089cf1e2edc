// Keyed user data: replacing, presence and the type error.
#include "AudioModulesFrame/foundation/AM_UserDataMixIn.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

TEST(UserData, SettingAKeyTwiceKeepsOneEntryWithTheSecondValue)
{
    AM_UserDataMixIn data;
    EXPECT_FALSE(data.hasValue("DropName"));
    data.setValue("DropName", "first");
    // The second value comes as a std::string where the first was a literal; both land under one
    // key, so the count stays 1.
    data.setValue("DropName", std::string("second"));
    EXPECT_EQ(data.numValues(), 1u);
    EXPECT_EQ(data.getValue("DropName"), "second");
    data.setValue("dropname", 3); // keys are compared byte by byte
    EXPECT_EQ(data.numValues(), 2u);
    EXPECT_EQ(data.getValueAs<int>("dropname"), 3);
}

TEST(UserData, ReadingAnotherTypeOrAMissingKeyRaisesBadCast)
{
    AM_UserDataMixIn data;
    data.setValue("PathItemPositions", std::vector<std::pair<float, float>>{{1, 2}});
    // Caught by hand rather than with EXPECT_THROW so that the message can be read too; getValue
    // without a type reads text, which a vector is not.
    try
    {
        (void)data.getValue("PathItemPositions");
        FAIL() << "no type error";
    }
    catch (const std::bad_cast& e)
    {
        EXPECT_STREQ(e.what(), "bad cast");
    }
    // A missing key raises the same type as a wrong one, so only hasValue tells the two apart.
    EXPECT_THROW((void)data.getValue("missing"), AM_BadCast);
    EXPECT_THROW((void)data.getValueAs<int>("PathItemPositions"), AM_BadCast);
}

TEST(UserData, CopiesAreIndependent)
{
    AM_UserDataMixIn original;
    original.setValue("Product", "QuintarXR");
    AM_UserDataMixIn copy = original;
    // Were the entries shared, this write would make the original read "Other" as well.
    copy.setValue("Product", "Other");
    EXPECT_EQ(original.getValue("Product"), "QuintarXR");
    EXPECT_EQ(copy.getValue("Product"), "Other");
}

} // namespace
