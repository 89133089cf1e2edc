// The default preference rows, the preset browser rows and the option lists.
#include "ObjectLibrary/AM_PreferenceLists.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using Names = std::vector<std::string>;

// Copies the names into std::string so that EXPECT_EQ compares text, not storage, and prints
// readable lists on a mismatch.
Names namesOf(std::span<const AM_String32> list)
{
    Names names;
    for (const AM_String32& name : list)
        names.emplace_back(name.c_str());
    return names;
}

// Takes pointers because buildSetupList and buildMenuList hand out pointers to rows. They are
// dereferenced unchecked, so a null entry must not be in the list.
Names keysOf(const std::vector<const AM_PrefDefault*>& rows)
{
    Names keys;
    for (const AM_PrefDefault* row : rows)
        keys.emplace_back(row->key.c_str());
    return keys;
}

TEST(PreferenceLists, OptionListsHoldTheirNamesInOrder)
{
    using namespace AM_PreferenceLists;
    EXPECT_EQ(namesOf(noYes()), (Names{"NO", "YES"}));
    EXPECT_EQ(namesOf(standardInverted()), (Names{"standard", "inverted"}));
    EXPECT_EQ(namesOf(smoothing()), (Names{"OFF", "LIGHT", "SMOOTH"}));
    EXPECT_EQ(namesOf(when()), (Names{"never", "on load", "if empty"}));
    EXPECT_EQ(namesOf(threads()), (Names{"2", "3", "4", "5", "6", "7", "8"}));
    EXPECT_EQ(namesOf(sizes()), (Names{"70%", "80%", "90%", "100%", "110%", "120%", "130%", "140%",
                                       "150%", "160%", "170%", "180%", "190%", "200%"}));
    EXPECT_EQ(namesOf(brightness()), (Names{"brighter", "bright", "neutral", "dark", "darker"}));
    // The span holds five entries, indices 0 to 4, so the sixth is reached through data(). The
    // array behind brightness() therefore has to be longer than the span it returns.
    EXPECT_TRUE(brightness().data()[5].empty()) << "an empty sixth entry follows the five";

    const Names cc = namesOf(controllers());
    // An assertion, because the lines below index up to 119. With "None" at 0, an entry's index
    // equals its controller number, which the default rows rely on.
    ASSERT_EQ(cc.size(), 120u);
    EXPECT_EQ(cc[0], "None");
    EXPECT_EQ(cc[1], "CC 1 Mod Wheel");
    EXPECT_EQ(cc[2], "CC 2 Breath");
    // The trailing blank belongs to the name. The comparison is exact, so "CC 9" without it would
    // fail here.
    EXPECT_EQ(cc[9], "CC 9 ");
    EXPECT_EQ(cc[11], "CC 11 Expression");
    EXPECT_EQ(cc[119], "CC 119");

    for (int i = 0; i < kDefaultSkinNames; ++i)
        EXPECT_TRUE(defaultSkinNames()[i].empty());
}

TEST(PreferenceLists, DefaultRowsNameEachPreferenceWithItsKindAndOptions)
{
    using namespace AM_PreferenceLists;
    // One expected row in plain types. The id is left out because the loop expects 0 for the whole
    // table.
    struct Row
    {
        const char* section;
        const char* key;
        const char* defaultValue;
        int kind;
        std::span<const AM_String32> options;
    };
    // Position matters: entry i is compared with row i. The audio rows carry kind 3, the value by
    // which the audio preference test picks the rows it checks, so a changed kind here also
    // changes what that test covers.
    const Row expected[kDefaultRows] = {
        {"All", "MouseWheel Raster", "YES", 1, noYes()},
        {"All", "Scroll Horizontal", "standard", 4, standardInverted()},
        {"AllViews", "Graphics Gamma", "neutral", 1, brightness()},
        {"AllViews", "DefaultUISize", "100%", 1, sizes()},
        {"AllViews", "KeyControl", "NO", 1, noYes()},
        {"AllViews", "Text Antialiasing", "YES", 1, noYes()},
        {"AudioPrefs", "BaseLatencyBuffer16", "YES", 3, noYes()},
        {"AudioPrefs", "SmoothMidiCtrls", "LIGHT", 3, smoothing()},
        {"AudioPrefs", "Control A Default", "CC 2 Breath", 3, controllers()},
        {"AudioPrefs", "Control B Default", "CC 11 Expression", 3, controllers()},
        {"AudioPrefs", "NKS Colour Fit", "NO", 3, noYes()},
        {"AudioPrefs", "XY Auto Setup", "if empty", 3, when()},
        {"AudioPrefs", "NKS Auto Map", "NO", 3, noYes()},
        {"AudioPrefs", "Auto Tag Features", "never", 3, when()},
        {"AudioPrefs", "Number Of Threads", "4", 3, threads()},
        {"AudioPrefs", "SequencerAutoRoot", "YES", 3, noYes()},
        {"AudioPrefs", "HQ Default", "NO", 3, noYes()},
        {"AudioPrefs", "Sleepy Default", "NO", 3, noYes()},
    };
    const auto rows = defaultRows();
    ASSERT_EQ(rows.size(), static_cast<size_t>(kDefaultRows));
    for (int i = 0; i < kDefaultRows; ++i)
    {
        const AM_PrefDefault& row = rows[static_cast<size_t>(i)];
        SCOPED_TRACE(expected[i].key);
        EXPECT_STREQ(row.section.c_str(), expected[i].section);
        EXPECT_STREQ(row.key.c_str(), expected[i].key);
        EXPECT_STREQ(row.defaultValue.c_str(), expected[i].defaultValue);
        EXPECT_EQ(row.id, 0);
        EXPECT_EQ(row.kind, expected[i].kind);
        // Compares addresses, not names: a row has to point at the shared option list itself. A
        // copy with the same texts would fail.
        EXPECT_EQ(row.options, expected[i].options.data());
        EXPECT_EQ(row.optionCount, static_cast<int32_t>(expected[i].options.size()));
    }
    // Rows 8 and 9 are the two controller defaults. Their texts must equal list entries 2 and 11,
    // so renaming a controller in the list without the default would be caught here.
    EXPECT_STREQ(rows[8].defaultValue.c_str(), controllers()[2].c_str());
    EXPECT_STREQ(rows[9].defaultValue.c_str(), controllers()[11].c_str());
}

TEST(PreferenceLists, PresetBrowserRowsAndTheMenuSubset)
{
    using namespace AM_PreferenceLists;
    // Seeds the list with an unrelated row. Twelve rows are then added, so a size of 13 shows that
    // buildSetupList keeps what the caller already had.
    std::vector<const AM_PrefDefault*> rows{&defaultRows()[0]};
    buildSetupList(rows);
    ASSERT_EQ(rows.size(), 13u) << "the rows are appended";
    // Drops the seed row, so that index 0 is "ShowJunk" for the key list and for the comparison
    // with menu[0] below.
    rows.erase(rows.begin());
    EXPECT_EQ(keysOf(rows),
              (Names{"ShowJunk", "ShowEmptyFolders", "ShowTagInspector", "ShowPresetInspector",
                     "Always Save Into User Folder", "Generational Save", "Duplicate Names Folder",
                     "Scan On Startup", "Profile Preset Scan", "Slow Preset Scan",
                     "Show Folder Icons", "Consolidate Library"}));
    Names defaults;
    for (const AM_PrefDefault* row : rows)
    {
        defaults.emplace_back(row->defaultValue.c_str());
        EXPECT_STREQ(row->section.c_str(), "PresetBrowser");
        EXPECT_EQ(row->kind, 1);
        EXPECT_EQ(row->id, 0);
        EXPECT_EQ(row->options, noYes().data());
        EXPECT_EQ(row->optionCount, 2);
    }
    // Matched to the keys above by position: the seventh value, "NO", is the default of "Duplicate
    // Names Folder", and the eighth, "YES", that of "Scan On Startup".
    EXPECT_EQ(defaults, (Names{"NO", "NO", "YES", "YES", "YES", "YES", "NO", "YES", "NO", "NO",
                               "YES", "NO"}));

    const auto menu = buildMenuList();
    ASSERT_EQ(menu.size(), static_cast<size_t>(kMenuRows));
    // Nine of the twelve rows, in the same order. "Always Save Into User Folder", "Generational
    // Save" and "Scan On Startup" are left out of the menu.
    EXPECT_EQ(keysOf(menu),
              (Names{"ShowJunk", "ShowEmptyFolders", "ShowTagInspector", "ShowPresetInspector",
                     "Duplicate Names Folder", "Profile Preset Scan", "Slow Preset Scan",
                     "Show Folder Icons", "Consolidate Library"}));
    EXPECT_EQ(menu[0], rows[0]) << "the menu lists the same rows";
}

} // namespace
