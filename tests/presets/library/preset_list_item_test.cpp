// Preset list items: display names by exact extension, full paths, moves and
// the natural order of a listing.
#include "presets/library/PresetListItem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

TEST(PresetListItem, DisplayNamesFollowTheExactExtension)
{
    struct Case
    {
        const char* file;
        const char* shown; // empty: the plain name
    };
    // The native and tuning files leave the display name empty. The other known extensions are
    // replaced by a label, as "Pad.fxp" becomes "Pad (VST)", and an unknown one stays in the name,
    // which is why "Pad.QXP" is shown whole.
    const Case cases[] = {
        {"Lead.qxp", ""},
        {"Scale.tun", ""},
        {"Pad.vstpreset", "Pad (VST3)"},
        {"Pad.aupreset", "Pad (AU)"},
        {"Pad.fxp", "Pad (VST)"},
        {"Pad.nksf", "Pad (NKS)"},
        {"Pad.nksfx", "Pad (NKSFX)"},
        {"Pad.tfx", "Pad (TFX)"},
        {"Pad.QXP", "Pad.QXP"},
        {"Pad.wav", "Pad.wav"},
        {"Pad", "Pad"},
    };
    for (const Case& c : cases)
    {
        const PresetListItem item(3, boost::filesystem::path("/x/Bank") / c.file, "\\Local",
                                  nullptr);
        EXPECT_EQ(item.getDisplayName(), c.shown) << c.file;
    }
}

TEST(PresetListItem, AFileItemCarriesItsPartsAndNoMark)
{
    const PresetListItem item(7, "/x/Bank/Lead.qxp", "\\Local\\Bank", nullptr);
    EXPECT_EQ(item.entry().presetID, 7);
    EXPECT_EQ(item.entry().name, "Lead");
    EXPECT_EQ(item.entry().extension, ".qxp");
    EXPECT_EQ(item.entry().dbFolderPath, "\\Local\\Bank");
    // An item made from a file path starts with -1, which stands for no mark.
    EXPECT_EQ(item.entry().mark, -1);
    EXPECT_EQ(item.getFullPath(), boost::filesystem::path("/x/Bank/Lead.qxp"));
}

TEST(PresetListItem, MovingTakesTheEntryAlong)
{
    PresetListItem source(1, "/x/A.fxp", "\\L", nullptr);
    PresetListItem target(std::move(source));
    // NOLINTNEXTLINE(bugprone-use-after-move): the moved-from state is the case
    EXPECT_FALSE(source.hasEntry());
    EXPECT_EQ(target.getDisplayName(), "A (VST)");
    PresetListItem other(2, "/x/B.qxp", "\\L", nullptr);
    // After the move "target" holds A and "other" holds B, so the swap leaves A in "other" and B
    // in "target".
    other.swap(target);
    EXPECT_EQ(other.entry().name, "A");
    EXPECT_EQ(target.entry().name, "B");
}

TEST(PresetListItem, DatabaseEntriesKeepTheirOrderAndGetDisplayNames)
{
    AM_Presets::PresetEntryList entries;
    // Given in reverse alphabetical order, so any sorting inside makeListItems would show.
    for (const char* name : {"Zed", "Alpha"})
    {
        auto entry = std::make_unique<AM_Presets::PresetEntry>();
        entry->name = name;
        entry->extension = ".tfx";
        entries.push_back(std::move(entry));
    }
    // The entries are handed over for good; the list must not be used after this.
    const PresetListItems items = makeListItems(std::move(entries), nullptr);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].getDisplayName(), "Zed (TFX)");
    EXPECT_EQ(items[1].getDisplayName(), "Alpha (TFX)");
}

TEST(PresetListItem, SortingIsNaturalOnTheShownText)
{
    PresetListItems items;
    int64_t number = 0;
    // The IDs 0 to 3 follow this order, so "Bass 10" has ID 0.
    for (const char* file : {"Bass 10.qxp", "bass 9.qxp", "Alpha.fxp", "Alpha.qxp"})
        items.emplace_back(number++, boost::filesystem::path("/x") / file, "\\L", nullptr);
    // Case is ignored and digits compare as numbers, which puts 9 before 10. "Alpha.qxp" sorts by
    // its plain name, ahead of "Alpha (VST)".
    sortListItems(items);
    std::vector<std::string> order;
    for (const PresetListItem& item : items)
        order.push_back(item.sortKey());
    EXPECT_EQ(order, (std::vector<std::string>{"Alpha", "Alpha (VST)", "bass 9", "Bass 10"}));
    // Bass 10 ends up last and still has ID 0, so sorting moves whole items.
    EXPECT_EQ(items[3].entry().presetID, 0) << "the IDs keep the listing order";
}

} // namespace
