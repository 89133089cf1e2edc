// Checks an LFO's parameter table row by row against a list of expected
// rows: names, type, range, default, flags, order key and the number of
// value names, and that nothing lies past the last row.
#pragma once

#include "ObjectLibrary/AM_Lfo.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace qxr_test
{

struct LfoRow
{
    const char* shortName;
    const char* longName;
    uint32_t type;
    float minValue, maxValue, defaultValue;
    uint32_t flags, order;
    int32_t names;
};

inline void expectLfoTable(AM_Lfo& lfo, const std::vector<LfoRow>& rows)
{
    for (int32_t i = 0; i < static_cast<int32_t>(rows.size()); ++i)
    {
        const LfoRow& row = rows[static_cast<size_t>(i)];
        const ParamInfo* info = lfo.getParameterInfo(i);
        ASSERT_NE(info, nullptr) << i;
        EXPECT_EQ(info->ParamID, 0u) << i;
        EXPECT_STREQ(info->shortName, row.shortName) << i;
        EXPECT_STREQ(info->longName, row.longName) << i;
        EXPECT_STREQ(info->unitText, "") << i;
        EXPECT_EQ(info->type, row.type) << i;
        EXPECT_EQ(info->minValue, row.minValue) << i;
        EXPECT_EQ(info->maxValue, row.maxValue) << i;
        EXPECT_EQ(info->defaultValue, row.defaultValue) << i;
        EXPECT_EQ(info->flags, row.flags) << i;
        EXPECT_EQ(info->revision, row.order) << i;
        EXPECT_EQ(lfo.getValueNames(i, nullptr), row.names) << i;
        EXPECT_NE(lfo.getParameterPointer(i), nullptr) << i;
    }
    EXPECT_EQ(lfo.getParameterInfo(static_cast<int32_t>(rows.size())), nullptr);
    EXPECT_EQ(lfo.getParameterInfo(-1), nullptr);
}

} // namespace qxr_test
