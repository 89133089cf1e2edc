// The shared builders of module parameter tables: the row function and its
// setters, and the bounds-checked look-up of a row by address or as a copy.
#include "AudioModulesFrame/framework/AM_AudioObject.h"
#include "AudioModulesFrame/framework/ParamInfo.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <array>
#include <type_traits>

namespace
{

using namespace AM_ParamType;

// Builds one row with no setters as a baseline and one with all four chained. Fields that no
// setter named are checked on the second row too, so a setter that overwrites a neighbour shows
// up.
TEST(ParamRow, SettersChangeOnlyTheirOwnField)
{
    const ParamInfo plain = AM_paramRow("Atk", "Attack", kFloat, 0, 100, 1);
    EXPECT_STREQ(plain.unitText, "");
    EXPECT_EQ(plain.defaultValue, 1.0f);
    EXPECT_EQ(plain.ParamID, 0u);
    EXPECT_EQ(plain.flags, 0u);
    EXPECT_EQ(plain.displayFlags, 0u);
    EXPECT_EQ(plain.revision, 0u);

    const ParamInfo row = AM_paramRow("RMSrc", "RateModSource", kInteger, 0, 0, 0)
                              .id(8)
                              .withFlags(0x14)
                              .withDisplayFlags(8)
                              .withRevision(9000);
    EXPECT_EQ(row.ParamID, 8u);
    EXPECT_EQ(row.flags, 0x14u);
    EXPECT_EQ(row.displayFlags, 8u);
    EXPECT_EQ(row.revision, 9000u);
    EXPECT_STREQ(row.longName, "RateModSource");
    EXPECT_EQ(row.type, kInteger);
    // No setter touches these two. They come from the builder itself, and neither is zero, so a
    // merely zero-filled row would fail here.
    EXPECT_EQ(row.moduleIndex, -1);
    EXPECT_EQ(row.skew, 0.5f);
}

TEST(ParamRow, ModulationSourceFlagOnANonIntegerRowAsserts)
{
    qxr_test::LogCapture log;
    // The exception must be a const char*; one of another type fails the test as surely as none.
    EXPECT_THROW(AM_paramRow("Src", "Source", kFloat, 0, 1, 0).withFlags(AM_ParamFlag::kModSource),
                 const char*);
    EXPECT_NO_THROW(AM_paramRow("Src", "Source", kInteger, 0, 0, 0).withFlags(0x30110));
}

TEST(ParamRow, TableRowsAreFoundOnlyInsideTheTable)
{
    // Each id equals the row's index, so a copied row tells which place it came from.
    std::array<ParamInfo, 2> table = {{AM_paramRow("A", "A", kFloat, 0, 1, 0).id(0),
                                       AM_paramRow("B", "B", kFloat, 0, 1, 0).id(1)}};
    const auto& constTable = table;
    // Checked while compiling: a const table yields a pointer to const, so callers can't write
    // through it.
    static_assert(std::is_same_v<decltype(AM_tableRow(table, 0)), ParamInfo*>);
    static_assert(std::is_same_v<decltype(AM_tableRow(constTable, 0)), const ParamInfo*>);
    EXPECT_EQ(AM_tableRow(table, 1), &table[1]);
    // -1 and 2 are the nearest indices outside the valid range 0 to 1.
    EXPECT_EQ(AM_tableRow(table, -1), nullptr);
    EXPECT_EQ(AM_tableRow(constTable, 2), nullptr);

    ParamInfo buffer = AM_paramRow("Buf", "Buffer", kInteger, 0, 0, 0);
    EXPECT_EQ(AM_copyTableRow(constTable, 1, buffer), &buffer);
    EXPECT_STREQ(buffer.shortName, "B");
    EXPECT_EQ(buffer.ParamID, 1u);
    // A failed copy returns null and must leave the buffer alone, so it still holds row B from the
    // copy above.
    EXPECT_EQ(AM_copyTableRow(constTable, 2, buffer), nullptr);
    EXPECT_EQ(AM_copyTableRow(constTable, -1, buffer), nullptr);
    EXPECT_STREQ(buffer.shortName, "B");
}

} // namespace
