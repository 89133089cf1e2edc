// The registry of named menus: the product's modulation menu, lookups by
// menu and product name, and the forgiving search for typed source names.
#include "AudioModulesFrame/framework/AM_MenuRegistry.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// Looks the record up anew on each call, so two calls can be compared to show that the record has
// not moved.
const AM_MenuRegistry::Record* modulationMenu()
{
    return AM_MenuRegistry::find("ModulationMenu", "QuintarXR");
}

TEST(MenuRegistry, TheProductsModulationMenuListsItsSourcesInDisplayOrder)
{
    const AM_MenuRegistry::Record* record = modulationMenu();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->productName, "QuintarXR");
    // Joining the items into one string lets a single comparison cover number, order and content,
    // and a failure shows the whole menu. The ids do not follow the display order: ModWheel has id
    // 1 but stands after KeyFollow2 with id 9.
    std::string labels;
    std::string ids;
    for (const AM_MenuRegistry::Item& item : record->items)
    {
        labels += item.label + ",";
        ids += std::to_string(item.id) + ",";
    }
    EXPECT_EQ(labels, "none,-,Envelope1,Envelope2,LFO Triangle,LFO Square,LFO Random,LFO Sine,"
                      "Mapping Gen,-,Control A,Control B,Gate,KeyFollow,KeyFollow2,ModWheel,"
                      "PitchWheel,Pressure,Velocity,-,Alternate,Random,Constant,-,CV1,CV2,,");
    EXPECT_EQ(ids, "0,-1,13,14,15,16,17,18,19,-1,3,4,5,8,9,1,2,7,6,-1,10,11,12,-1,20,21,-1,");
}

TEST(MenuRegistry, FindItemMatchesTypedTextForgivingly)
{
    struct Case
    {
        const char* typed;
        const char* label; // null: no item
    };
    // The typed characters have to appear in the label in the same order, ignoring case, and the
    // first one has to open the label: "L" does not pick Envelope1 although it contains an l. Gaps
    // are allowed but cost score: the r of "lfo r" stands at index 4 in "LFO Random" and at 5 in
    // "LFO Triangle". One unmatched character, as in "lfoz", rules the item out.
    const Case cases[] = {
        {"lfo r", "LFO Random"}, // score 4 beats "LFO Triangle" with 5
        {"L", "LFO Triangle"},   // first item starting with L, score 1
        {"e2", "Envelope2"},     {"vel", "Velocity"},    {"CV", "CV1"}, // tie keeps the first
        {"cv2", "CV2"},          {"mG", "Mapping Gen"},  {"-", "-"},    {"", ""}, {"xyz", nullptr},
        {"lfoz", nullptr},       {"Envelope3", nullptr},
    };
    for (const Case& c : cases)
    {
        const AM_MenuRegistry::Item* item = AM_MenuRegistry::findItem(modulationMenu(), c.typed);
        if (!c.label)
        {
            EXPECT_EQ(item, nullptr) << c.typed;
            continue;
        }
        ASSERT_NE(item, nullptr) << c.typed;
        EXPECT_EQ(item->label, c.label) << c.typed;
    }
    // Several separators share the label "-", so only comparing the address tells which of them
    // was found.
    EXPECT_EQ(AM_MenuRegistry::findItem(modulationMenu(), "-"), &modulationMenu()->items[1])
        << "the first separator";
    EXPECT_EQ(AM_MenuRegistry::findItem(modulationMenu(), "")->id, -1);
    EXPECT_EQ(AM_MenuRegistry::findItem(nullptr, "L"), nullptr);
}

TEST(MenuRegistry, ScoresOfSixtyFourOrMoreNeverWin)
{
    const std::string farLabel = "A" + std::string(62, '.') + "z"; // 'z' at 63
    const std::string tooFar = "B" + std::string(63, '.') + "z";   // 'z' at 64
    // The two labels start with different letters, so each typed text can match one item at most.
    // "Bz" therefore fails because of its score, not because the other item beat it.
    AM_MenuRegistry::add("ScoreTest", "ScoreMenu", {{1, farLabel}, {2, tooFar}});
    const AM_MenuRegistry::Record* record = AM_MenuRegistry::find("ScoreMenu", "ScoreTest");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(AM_MenuRegistry::findItem(record, "Az")->id, 1);
    EXPECT_EQ(AM_MenuRegistry::findItem(record, "Bz"), nullptr);
}

TEST(MenuRegistry, FindPrefersTheProductsRecordThenOneForEveryProduct)
{
    EXPECT_EQ(AM_MenuRegistry::find("ModulationMenu", "Other"), nullptr);
    EXPECT_EQ(AM_MenuRegistry::find("ModulationMenu", ""), nullptr);
    // Menu names are compared with case, unlike the text typed for an item.
    EXPECT_EQ(AM_MenuRegistry::find("modulationmenu", "QuintarXR"), nullptr);

    // Callers keep the returned pointers, so adding records must not move the existing ones.
    const AM_MenuRegistry::Record* before = modulationMenu();
    AM_MenuRegistry::add("", "SharedMenu", {{1, "shared"}});
    AM_MenuRegistry::add("QuintarXR", "SharedMenu", {{2, "own"}});
    AM_MenuRegistry::add("QuintarXR", "SharedMenu", {{3, "later"}});
    EXPECT_EQ(modulationMenu(), before) << "records keep their addresses";

    // Three records now fit this name. The product's own one wins although the shared one was
    // registered earlier, and of the product's two the first stays in force: a second add neither
    // replaces nor hides it.
    EXPECT_EQ(AM_MenuRegistry::find("SharedMenu", "QuintarXR")->items[0].label, "own");
    EXPECT_EQ(AM_MenuRegistry::find("SharedMenu", "Other")->items[0].label, "shared");
    EXPECT_EQ(AM_MenuRegistry::find("SharedMenu", "")->items[0].label, "shared");
    EXPECT_EQ(AM_MenuRegistry::find("NoSuchMenu", "QuintarXR"), nullptr);
}

} // namespace
