// The NKS taxonomy lists: their sizes, their irregular rows and the checks
// of words against the list a kind and version select.
#include "presets/NKS_Taxonomy.h"

#include "presets/AM_TagModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace
{

constexpr int32_t kInstrument = AM_Tags::Description::kNksInstrument;
constexpr int32_t kEffect = AM_Tags::Description::kNksEffect;
constexpr int32_t k10 = AM_Tags::Description::kNksVersion10;
constexpr int32_t k15 = AM_Tags::Description::kNksVersion15;

// Counts exact matches of both words, with case and spaces significant. The cast turns the signed
// result of count_if into the unsigned type the tests compare with.
size_t countRows(std::span<const NKS_TypeRow> rows, std::string_view type, std::string_view sub)
{
    return static_cast<size_t>(std::count_if(rows.begin(), rows.end(),
                                             [&](const NKS_TypeRow& row)
                                             { return row.type == type && row.subType == sub; }));
}

// A row lost, added or merged by an edit changes a count here even if no other test names that
// row. The newer version does not simply extend the older one: instrument types grow from 182 to
// 222, while effect types go from 130 to 129.
TEST(NksTaxonomy, ListsHaveTheirRowCounts)
{
    EXPECT_EQ(NKS_InstrumentModes10().size(), 19u);
    EXPECT_EQ(NKS_EffectModes10().size(), 13u);
    EXPECT_EQ(NKS_InstrumentModes15().size(), 44u);
    EXPECT_EQ(NKS_EffectModes15().size(), 13u);
    EXPECT_EQ(NKS_InstrumentTypes10().size(), 182u);
    EXPECT_EQ(NKS_EffectTypes10().size(), 130u);
    EXPECT_EQ(NKS_InstrumentTypes15().size(), 222u);
    EXPECT_EQ(NKS_EffectTypes15().size(), 129u);
}

TEST(NksTaxonomy, RowsKeepTheirOrderAndIrregularities)
{
    const auto i10 = NKS_InstrumentTypes10();
    EXPECT_EQ(i10.front().type, "Bass");
    EXPECT_EQ(i10.front().subType, "");
    EXPECT_EQ(i10[1].subType, "Analog Bass");
    EXPECT_EQ(i10.back().type, "Vocal");
    EXPECT_EQ(i10.back().subType, "Vocoded");
    // This row is in the list twice and has to stay so: removing the duplicate would also turn the
    // 182 rows above into 181.
    EXPECT_EQ(countRows(i10, "Reed Instruments", "Saxophone"), 2u);
    // Brass has no row with an empty subtype in this version, so its first row, at index 18,
    // already carries a subtype.
    EXPECT_EQ(countRows(i10, "Brass", ""), 0u);
    EXPECT_EQ(i10[18].type, "Brass"); // right after the Bowed Strings rows
    EXPECT_EQ(i10[18].subType, "Brass Ensemble");

    const auto e10 = NKS_EffectTypes10();
    // Gives the index of the first matching row, or the size of the list if there is none. A
    // missing row thus fails the neighbour checks below instead of reading past the end.
    const auto at = [&](std::string_view type, std::string_view sub)
    {
        return std::find_if(e10.begin(), e10.end(),
                            [&](const NKS_TypeRow& row)
                            { return row.type == type && row.subType == sub; }) -
               e10.begin();
    };
    // One row of another type sits inside the Specialized rows: ("Specialized", ""), then
    // ("Specialized Resample", "Resample"), then ("Specialized", "Spectral"). Sorting or grouping
    // by type would break this.
    EXPECT_EQ(at("Specialized Resample", "Resample"), at("Specialized", "") + 1);
    EXPECT_EQ(at("Specialized", "Spectral"), at("Specialized Resample", "Resample") + 1);
    EXPECT_EQ(e10.back().subType, "Tuner");
    EXPECT_EQ(NKS_EffectTypes15().back().subType, "Signal Generator");
    // "Airy" stands before "Additive", so the list is not alphabetical, and a binary search on it
    // would be wrong.
    EXPECT_EQ(NKS_InstrumentModes15()[1], "Airy");
    EXPECT_EQ(NKS_InstrumentModes15()[2], "Additive");
    EXPECT_EQ(NKS_InstrumentModes10().back(), "Tempo-synced");
}

// Checks each pair against both versions of the list its kind selects. A pair counts as known only
// if type and subtype stand together in one row.
TEST(NksTaxonomy, KnownTypePairsDependOnKindAndVersion)
{
    struct Case
    {
        const char* type;
        const char* sub;
        int32_t kind;
        bool in10;
        bool in15;
    };
    // Many cases come in near twins that differ in case, spacing or ending: "koto" and "Plates"
    // belong to 1.0, "Koto" and "Plate" to 1.5, and "Piano/Keys" becomes "Piano / Keys". Matching
    // without regard to such differences would accept words of the wrong version. ("Brass", "")
    // shows that an empty subtype needs a row of its own.
    const Case cases[] = {
        {"Brass", "", kInstrument, false, true},
        {"Brass", "Trumpet", kInstrument, true, true},
        {"Plucked Strings", "koto", kInstrument, true, false},
        {"Plucked Strings", "Koto", kInstrument, false, true},
        {"Specialized", "Resample", kEffect, false, true},
        {"Specialized Resample", "Resample", kEffect, true, false},
        {"Reverb", "Plates", kEffect, true, false},
        {"Utilities", "Tuner", kEffect, true, false},
        {"Reverb", "Plate", kEffect, false, true},
        {"Guitar", "Lap", kInstrument, false, true},
        {"guitar", "lap", kInstrument, false, false},
        {"Surround", "", kEffect, true, true},
        {"Multitrack", "Film Music", kInstrument, true, true},
        {"Piano/Keys", "Upright Piano", kInstrument, true, false},
        {"Piano / Keys", "Upright Piano", kInstrument, false, true},
        {"Delay", "Tape", 7, true, true}, // any kind but 0 is an effect
        {"Bass", "Sub Bass", kEffect, false, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(NKS_isKnownTypePair(c.type, c.sub, c.kind, k10), c.in10)
            << c.type << ":" << c.sub;
        EXPECT_EQ(NKS_isKnownTypePair(c.type, c.sub, c.kind, k15), c.in15)
            << c.type << ":" << c.sub;
        // Versions outside the two constants select no list, so even a pair known in both, such as
        // "Brass" and "Trumpet", is refused.
        EXPECT_FALSE(NKS_isKnownTypePair(c.type, c.sub, c.kind, 2));
        EXPECT_FALSE(NKS_isKnownTypePair(c.type, c.sub, c.kind, -1));
    }
}

// Despite its name, NKS_isKnownType looks up modes: a single word against the mode list of the
// kind and version.
TEST(NksTaxonomy, KnownModesDependOnKindAndVersion)
{
    struct Case
    {
        const char* mode;
        bool instrument10;
        bool instrument15;
        bool effect10;
        bool effect15;
    };
    // "Surround" is a mode for instruments but not for effects, although the test above knows it
    // as an effect type, so the two kinds of list must not be mixed. The empty string is no mode,
    // unlike the empty subtype that some type rows have.
    const Case cases[] = {
        {"Acoustic", false, true, false, false},
        {"Mastering", false, false, true, true},
        {"Surround", true, true, false, false},
        {"Long/Evolving", true, false, false, false},
        {"Stabs & Hits", false, true, false, false},
        {"surround", false, false, false, false},
        {"", false, false, false, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(NKS_isKnownType(c.mode, kInstrument, k10), c.instrument10) << c.mode;
        EXPECT_EQ(NKS_isKnownType(c.mode, kInstrument, k15), c.instrument15) << c.mode;
        EXPECT_EQ(NKS_isKnownType(c.mode, kEffect, k10), c.effect10) << c.mode;
        EXPECT_EQ(NKS_isKnownType(c.mode, kEffect, k15), c.effect15) << c.mode;
        EXPECT_FALSE(NKS_isKnownType(c.mode, kInstrument, 2));
    }
    // For an unknown version the selectors return an empty list, not that of the nearest version,
    // which fits the refusals checked above.
    EXPECT_TRUE(NKS_modesFor(kEffect, 2).empty());
    EXPECT_TRUE(NKS_typesFor(kInstrument, 5).empty());
}

} // namespace
