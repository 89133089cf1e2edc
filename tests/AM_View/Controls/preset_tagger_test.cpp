// The preset tagger over the real patch library with the product's tag
// definition: the two-level category layout, general and specific tags,
// paired character tags, the database's refusals (an eleventh category tag,
// a busy library), no writes while the library is not ready, the flat
// list's grid, and a tag model the database reads again.
#include "AM_View/AM_View_IModalMessageBox.h"
#include "AM_View/AM_View_PresetTagger.h"
#include "AM_View/Controls/PresetViewsRig.h"
#include "presetdb/AM_TagsDatabase.h"
#include "presets/AM_TagModel.h"
#include "support/PngFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;

class PresetTagger : public qxr_test::PresetViewsRig
{
protected:
    void fillDataFolder() override
    {
        PresetViewsRig::fillDataFolder();
        // The product's tag definition and the NKS map it is built with.
        for (const char* file : {"QuintarXR_Presets.tags", "QuintarXR.nksmap"})
            fs::copy_file(qxr_test::factoryDataFolder() / "Data/Scripts" / file,
                          dataFolder + "/Data/Scripts/" + file,
                          fs::copy_options::overwrite_existing);
    }
    void SetUp() override
    {
        PresetViewsRig::SetUp();
        settle();
        selectFolder("\\Local\\Pads");
        ASSERT_TRUE(library()->loadPreset(library()->getItems()[0]));
        ASSERT_TRUE(library()->currentPresetID.has_value());
        tagger = &addView<AM_View_PresetTagger>({0, 0, 220, 200});
        tagger->setTagGroup("Categories");
        ASSERT_NE(tagger->getTagGroup(), nullptr);
    }
    const AM_Tags::Description& model() { return *viewMan->getPresetTagTable(); }
    int64_t tagNamed(const char* group, const char* name)
    {
        for (const AM_Tags::TagGroup& g : model().groups)
            if (g.name == group)
                for (const AM_Tags::Tag& tag : g.tags)
                    if (tag.name == name)
                        return tag.tagID;
        ADD_FAILURE() << group << ":" << name;
        return -1;
    }
    bool stored(int64_t tag)
    {
        return library()->getDatabase()->impl().hasTag(*library()->currentPresetID, tag);
    }
    void pressCell(int32_t column, int32_t index) { pressCell(*tagger, column, index); }
    static void pressCell(AM_View_PresetTagger& on, int32_t column, int32_t index)
    {
        const AM_Rect cell = on.cellRect(column, index);
        on.mouseDown({cell.x + cell.w / 2, cell.y + cell.h / 2}, 0);
    }
    std::string presetText()
    {
        std::ifstream in(dataFolder + "/Presets/QuintarXR/Pads/Alpha.qxp");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    AM_View_PresetTagger* tagger = nullptr;
};

TEST_F(PresetTagger, CategoriesUseTwoLevelsAndSpecificTagsReplaceTheGeneralOne)
{
    ASSERT_TRUE(tagger->isTwoLevel());
    EXPECT_EQ(tagger->getRows(), 10);
    const AM_Tags::TagGroup* bass = model().findGroupByName(
        "Bass", [](std::string_view a, std::string_view b) { return a == b; });
    ASSERT_NE(bass, nullptr);
    ASSERT_GE(bass->tags.size(), 2u);
    const int64_t general = bass->tags[0].tagID;
    const int64_t specific = bass->tags[1].tagID;
    // A first press only opens the sub-group.
    pressCell(0, 0);
    EXPECT_EQ(tagger->getOpenIndex(), 0);
    EXPECT_TRUE(tagger->getPresetTags().empty());
    pressCell(0, 0);
    EXPECT_EQ(tagger->getPresetTags(), std::vector<int64_t>{general});
    EXPECT_TRUE(stored(general));
    // A specific tag replaces the general one; removing it brings it back.
    pressCell(1, 0);
    EXPECT_EQ(tagger->getPresetTags(), std::vector<int64_t>{specific});
    EXPECT_FALSE(stored(general));
    EXPECT_TRUE(stored(specific));
    EXPECT_NE(presetText().find(bass->tags[1].name), std::string::npos)
        << "the file's metadata block names the tag";
    pressCell(1, 0);
    EXPECT_EQ(tagger->getPresetTags(), std::vector<int64_t>{general});
    EXPECT_TRUE(stored(general));
    // The cells lie on a grid of a twentieth of a pixel.
    const AM_Rect cell = tagger->cellRect(1, 0);
    EXPECT_FLOAT_EQ(cell.x * 20.0f, std::floor(cell.x * 20.0f));
    EXPECT_FLOAT_EQ(cell.x, 100.0f + 20.0f) << "(220 - 20) / 2 and the arrow";
    pressCell(1, 1);
    tagger->setColour(colour(0x3A6EA5FF), AM_View_PresetTagger::kBackSelect);
    AM_AGG_Context frame(220, 200);
    frame.setFontFolder(fonts.path);
    tagger->draw(&frame);
    EXPECT_TRUE(qxr_test::writePng(std::string(QXR_TEST_OUTPUT_DIR) + "/preset_tagger.png",
                                   frame.getPixels(), frame.getWidth(), frame.getHeight()));
}

TEST_F(PresetTagger, APairedTagSwitchesItsPartnerOff)
{
    tagger->setTagGroup("Character");
    ASSERT_EQ(tagger->getTagGroup()->mode, AM_Tags::TagGroup::kModeCharacter);
    const int64_t bright = tagNamed("Character", "Bright");
    const int64_t dark = tagNamed("Character", "Dark");
    ASSERT_EQ(dark, bright + 1);
    pressCell(0, 0);
    pressCell(0, 1);
    EXPECT_EQ(tagger->getPresetTags(), std::vector<int64_t>{dark});
    EXPECT_FALSE(stored(bright));
    EXPECT_TRUE(stored(dark));
    // Pairs lie side by side.
    EXPECT_FLOAT_EQ(tagger->cellRect(0, 1).x, 110.0f);
    EXPECT_FLOAT_EQ(tagger->cellRect(0, 1).y, tagger->cellRect(0, 0).y);
}

TEST_F(PresetTagger, AnEleventhCategoryTagIsRefusedWithABox)
{
    AM_Presets::Database::Impl& impl = library()->getDatabase()->impl();
    int32_t given = 0;
    std::vector<const AM_Tags::TagGroup*> subs;
    for (const AM_Tags::TagGroup& g : model().groups)
        if (g.parentID)
            subs.push_back(&g);
    for (const AM_Tags::TagGroup* g : subs)
        for (size_t k = 1; k < g->tags.size() && given < 10; ++k)
            given += impl.addTag(*library()->currentPresetID, g->tags[k].tagID) ? 1 : 0;
    ASSERT_EQ(given, 10);
    const size_t boxes = viewMan->getQueuedModalBoxCount();
    // The last sub-group still has its general tag free.
    const int32_t last = tagger->cellCount() - 1;
    pressCell(0, last);
    pressCell(0, last);
    const int64_t general = subs.back()->tags[0].tagID;
    EXPECT_FALSE(stored(general));
    const std::vector<int64_t>& shown = tagger->getPresetTags();
    EXPECT_EQ(std::count(shown.begin(), shown.end(), general), 0) << "the cell stays unselected";
    EXPECT_EQ(shown.size(), 10u) << "the ten stored tags show";
    ASSERT_EQ(viewMan->getQueuedModalBoxCount() + (viewMan->getCurrentModalBox() ? 1 : 0),
              boxes + 1);
}

// A preset whose file cannot be rewritten (as in a read-only folder; here
// the place of its safety copy is taken by a folder): the cells and the
// database keep what the file keeps, and one box a press says why.
TEST_F(PresetTagger, ATagThePresetFileDoesNotTakeIsNotShownAndIsReported)
{
    tagger->setTagGroup("Character");
    const int64_t bright = tagNamed("Character", "Bright");
    const int64_t dark = tagNamed("Character", "Dark");
    pressCell(0, 0);
    ASSERT_TRUE(stored(bright));
    const std::string before = presetText();
    fs::create_directories(dataFolder + "/Presets/QuintarXR/Pads/Alpha.qxp.bkp/in the way");
    const auto boxes = [this]
    { return viewMan->getQueuedModalBoxCount() + (viewMan->getCurrentModalBox() ? 1 : 0); };
    const size_t shown = boxes();

    pressCell(0, 1); // Dark, which would switch Bright off
    EXPECT_TRUE(stored(bright));
    EXPECT_FALSE(stored(dark));
    EXPECT_EQ(tagger->getPresetTags(), std::vector<int64_t>{bright});
    EXPECT_EQ(boxes(), shown + 1) << "one box for the press";
    viewMan->windowTick();
    ASSERT_NE(viewMan->getCurrentModalBox(), nullptr);
    EXPECT_EQ(viewMan->getCurrentModalBox()->getHeadline(), "Tag not saved");
    pressCell(0, 0); // Bright off
    EXPECT_TRUE(stored(bright));
    EXPECT_EQ(tagger->getPresetTags(), std::vector<int64_t>{bright});
    EXPECT_EQ(boxes(), shown + 2);
    EXPECT_EQ(presetText(), before);
}

// Another host writes to the library for longer than this one waits: a
// feature, which no limit refuses, and a category tag of a preset far
// below the maximum are not set, and the box does not blame the maximum.
TEST_F(PresetTagger, ATagTheBusyDatabaseRefusesIsNotBlamedOnTheCategoryMaximum)
{
    const struct
    {
        const char* group;
        const char* subGroup; // opened by a first press, when the group has two levels
    } cases[] = {{"Features", nullptr}, {"Categories", "Bass"}};
    for (const auto& c : cases)
    {
        tagger->setTagGroup(c.group);
        if (c.subGroup)
            pressCell(0, 0);
        const int64_t tag = c.subGroup ? tagNamed(c.subGroup, "Bass") : tagNamed(c.group, "Mono");
        const auto otherHost = AM_Sqlite::openDatabase(library()->getDatabase()->impl().path());
        AM_Sqlite::execute(otherHost, "BEGIN IMMEDIATE;");
        pressCell(0, 0);
        AM_Sqlite::execute(otherHost, "COMMIT;");
        EXPECT_FALSE(stored(tag)) << c.group;
        const std::vector<int64_t>& shown = tagger->getPresetTags();
        EXPECT_EQ(std::count(shown.begin(), shown.end(), tag), 0) << c.group << ": not shown set";
        viewMan->windowTick();
        ASSERT_NE(viewMan->getCurrentModalBox(), nullptr) << c.group;
        EXPECT_EQ(viewMan->getCurrentModalBox()->getHeadline(), "Tag could not be set.");
        EXPECT_EQ(viewMan->getCurrentModalBox()->getMessage().find("maximum"), std::string::npos)
            << c.group << ": " << viewMan->getCurrentModalBox()->getMessage();
        viewMan->getCurrentModalBox()->onConfirmButtonClicked();
        viewMan->windowTick();

        pressCell(0, 0);
        EXPECT_TRUE(stored(tag)) << c.group << ": set once the other host is done";
    }
}

// Another host writes to the library for longer than this one waits: a
// tag pressed off stays stored and shown, and so does a paired tag its
// partner would switch off, the partner not being set; one box a press
// says that the library could not store the change.
TEST_F(PresetTagger, ATagTheBusyDatabaseDoesNotLetGoStaysShownAndIsReported)
{
    const struct
    {
        const char* group;
        const char* kept;
        int32_t pressed; // the cell pressed while the library is busy
        const char* headline;
    } cases[] = {{"Features", "Mono", 0, "Tag could not be removed."},
                 {"Character", "Bright", 1, "Tag could not be set."}};
    for (const auto& c : cases)
    {
        tagger->setTagGroup(c.group);
        const int64_t kept = tagNamed(c.group, c.kept);
        pressCell(0, 0);
        ASSERT_TRUE(stored(kept)) << c.group;
        const int64_t pressed = tagger->cellTag(c.pressed);
        const auto otherHost = AM_Sqlite::openDatabase(library()->getDatabase()->impl().path());
        AM_Sqlite::execute(otherHost, "BEGIN IMMEDIATE;");
        pressCell(0, c.pressed);
        AM_Sqlite::execute(otherHost, "COMMIT;");
        EXPECT_TRUE(stored(kept)) << c.group;
        EXPECT_EQ(tagger->getPresetTags(), std::vector<int64_t>{kept}) << c.group;
        if (pressed != kept)
        {
            EXPECT_FALSE(stored(pressed)) << c.group;
        }
        EXPECT_EQ(viewMan->getQueuedModalBoxCount() + (viewMan->getCurrentModalBox() ? 1 : 0), 1u)
            << c.group << ": one box for the press";
        viewMan->windowTick();
        ASSERT_NE(viewMan->getCurrentModalBox(), nullptr) << c.group;
        EXPECT_EQ(viewMan->getCurrentModalBox()->getHeadline(), c.headline);
        EXPECT_NE(viewMan->getCurrentModalBox()->getMessage().find("Another program"),
                  std::string::npos)
            << c.group << ": " << viewMan->getCurrentModalBox()->getMessage();
        viewMan->getCurrentModalBox()->onConfirmButtonClicked();
        viewMan->windowTick();
    }
}

TEST_F(PresetTagger, NothingIsWrittenWhileTheLibraryIsNotReady)
{
    tagger->setTagGroup("Features");
    const int64_t mono = tagNamed("Features", "Mono");
    std::string before = presetText();
    setDatabaseState(2);
    pressCell(0, 0);
    setDatabaseState(6);
    EXPECT_FALSE(stored(mono));
    EXPECT_TRUE(tagger->getPresetTags().empty());
    EXPECT_EQ(presetText(), before) << "the preset file is untouched";

    // A tag the preset carries stays shown when it cannot be cleared.
    pressCell(0, 0);
    ASSERT_TRUE(stored(mono));
    before = presetText();
    setDatabaseState(2);
    pressCell(0, 0);
    setDatabaseState(6);
    EXPECT_TRUE(stored(mono));
    EXPECT_EQ(tagger->getPresetTags(), std::vector<int64_t>{mono});
    EXPECT_EQ(presetText(), before);
}

TEST_F(PresetTagger, TheFlatListLaysItsCellsInsideTheControl)
{
    // A model that hides its groups lists every category tag in one grid.
    const_cast<AM_Tags::Description*>(viewMan->getPresetTagTable())->displaysGroups = false;
    tagger->setTagGroup("Categories");
    ASSERT_FALSE(tagger->getFlatTags().empty());
    const int32_t n = tagger->cellCount();
    ASSERT_GT(n, tagger->getRows());
    for (int32_t i = 0; i < n; ++i)
    {
        const AM_Rect cell = tagger->cellRect(0, i);
        EXPECT_LE(cell.x + cell.w, 220.0f + 0.05f) << i;
    }
    const_cast<AM_Tags::Description*>(viewMan->getPresetTagTable())->displaysGroups = true;
}

// Two editors on the same library show the same preset; the other one's
// tagger has not heard of this one's change when it is pressed.
TEST_F(PresetTagger, APressInAnotherEditorGoesFromTheStoredTags)
{
    qxr_test::InstanceEditor other;
    ASSERT_TRUE(other.open(timers));
    settle(other);
    selectFolder(other, "\\Local\\Pads");
    ASSERT_TRUE(library(other)->loadPreset(library(other)->getItems()[0]));
    ASSERT_EQ(library(other)->currentPresetID, library()->currentPresetID);
    auto& otherTagger = addView<AM_View_PresetTagger>(other, {0, 0, 220, 200});
    const auto tick = [&]
    {
        viewMan->windowTick();
        other.viewMan->windowTick();
    };

    // A pair: Dark there switches off the Bright set here.
    tagger->setTagGroup("Character");
    otherTagger.setTagGroup("Character");
    pressCell(0, 0);
    tick();
    pressCell(otherTagger, 0, 1);
    tick();
    EXPECT_FALSE(stored(tagNamed("Character", "Bright")));
    EXPECT_TRUE(stored(tagNamed("Character", "Dark")));
    EXPECT_EQ(otherTagger.getPresetTags(), std::vector<int64_t>{tagNamed("Character", "Dark")});

    // A sub-group: a specific tag there takes the place of the general one.
    tagger->setTagGroup("Categories");
    otherTagger.setTagGroup("Categories");
    pressCell(0, 0);
    pressCell(0, 0);
    tick();
    ASSERT_TRUE(stored(tagNamed("Bass", "Bass")));
    pressCell(otherTagger, 0, 0);
    pressCell(otherTagger, 1, 0);
    tick();
    EXPECT_FALSE(stored(tagNamed("Bass", "Bass")));
    EXPECT_TRUE(stored(tagNamed("Bass", "Sub Bass")));
    EXPECT_EQ(presetText().find("Bass:Bass"), std::string::npos) << presetText();
}

// A tag definition written without favourite marks: the database reads its
// tags database again while the model lacks them, as when another host was
// still writing it, and takes the new model once that host has.
class TaggerOverAModelReadAgain : public PresetTagger
{
protected:
    void fillDataFolder() override
    {
        PresetTagger::fillDataFolder();
        std::ofstream(definition()) << "Categories:\n'Bass: Sub Bass,\nLead: Mono Lead'\n"
                                       "Features:\n'Mono, Poly'\n";
    }
    std::string definition() const { return dataFolder + "/Data/Scripts/QuintarXR_Presets.tags"; }
};

TEST_F(TaggerOverAModelReadAgain, FollowsTheNewModelOfAnotherHost)
{
    // Another host writes the product's definition and builds it.
    fs::copy_file(qxr_test::factoryDataFolder() / "Data/Scripts/QuintarXR_Presets.tags",
                  definition(), fs::copy_options::overwrite_existing);
    fs::last_write_time(definition(), fs::last_write_time(definition()) + std::chrono::hours(1));
    AM_Tags::createTagsDatabase(definition() + "db", definition(),
                                dataFolder + "/Data/Scripts/QuintarXR.nksmap");
    viewMan->windowTick();
    ASSERT_NE(model().findGroupByName("Pad", AM_Tags::sameName), nullptr)
        << "the new model is in use";

    ASSERT_NE(tagger->getTagGroup(), nullptr);
    EXPECT_EQ(tagger->getTagGroup()->name, "Categories");
    EXPECT_EQ(tagger->cellCount(), 7) << "the sub-groups of the new model";
    EXPECT_EQ(tagger->cellText(2), "Pad");
    pressCell(0, 2);
    pressCell(0, 2);
    const int64_t pad = tagNamed("Pad", "Pad");
    EXPECT_EQ(tagger->getPresetTags(), std::vector<int64_t>{pad});
    EXPECT_TRUE(stored(pad));
    AM_AGG_Context frame(220, 200);
    frame.setFontFolder(fonts.path);
    tagger->draw(&frame);
}

// Features with long names: the names of all twelve do not fit in the
// 512 bytes of the metadata text "MetaF".
class TaggerOfLongNames : public PresetTagger
{
protected:
    void fillDataFolder() override
    {
        PresetTagger::fillDataFolder();
        std::string features;
        for (int i = 0; i < 12; ++i)
            features += (i ? ", " : "") + std::string(40, 'a' + i) + " " + std::to_string(i);
        std::ofstream(dataFolder + "/Data/Scripts/QuintarXR_Presets.tags")
            << "Favourites: 3\nCategories:\n'Bass: Sub Bass'\nFeatures:\n'" << features
            << "'\nCharacter:\n'Bright, Dark'\n";
    }
    void SetUp() override
    {
        PresetTagger::SetUp();
        tagger->connectParameterPort(0, provider->findParameter("PCore", "MetaF"));
        ASSERT_EQ(tagger->getTagGroup()->name, "Features");
    }
};

TEST_F(TaggerOfLongNames, TagsBeyondTheMetadataTextAreShownAndCanBeCleared)
{
    for (int32_t i = 0; i < 12; ++i)
    {
        pressCell(0, i);
        viewMan->windowTick();
    }
    const std::vector<int64_t> all = library()->presetTagIDs(*library()->currentPresetID);
    ASSERT_EQ(all.size(), 12u);
    EXPECT_EQ(tagger->getPresetTags(), all) << "every stored tag shows selected";

    pressCell(0, 11);
    viewMan->windowTick();
    EXPECT_FALSE(stored(all.back())) << "the last cell clears its tag";
    EXPECT_EQ(tagger->getPresetTags(), std::vector<int64_t>(all.begin(), all.end() - 1));
    EXPECT_EQ(presetText().find(std::string(40, 'l')), std::string::npos);
}

// Another host holds the library's database locked while this editor
// opens: the tagger is made before the library has its tag model.
class TaggerBeforeTheLibraryOpens : public qxr_test::PresetViewsRig
{
protected:
    void fillDataFolder() override
    {
        PresetViewsRig::fillDataFolder();
        for (const char* file : {"QuintarXR_Presets.tags", "QuintarXR.nksmap"})
            fs::copy_file(qxr_test::factoryDataFolder() / "Data/Scripts" / file,
                          dataFolder + "/Data/Scripts/" + file,
                          fs::copy_options::overwrite_existing);
        fs::create_directories(dataFolder + "/PresetDatabase");
        otherHost.emplace(
            AM_Sqlite::openDatabase(dataFolder + "/PresetDatabase/QuintarXR_Presets.presetsdb"));
        AM_Sqlite::execute(*otherHost, "BEGIN EXCLUSIVE; CREATE TABLE IF NOT EXISTS held(a);");
    }

    std::optional<AM_Sqlite::Connection> otherHost;
};

TEST_F(TaggerBeforeTheLibraryOpens, ShowsItsGroupOnceTheLibraryIsOpen)
{
    auto& tagger = addView<AM_View_PresetTagger>({0, 0, 220, 200});
    EXPECT_EQ(tagger.getTagGroup(), nullptr) << "no tags yet";
    AM_Sqlite::execute(*otherHost, "COMMIT;");
    viewMan->windowTick();
    settle();

    AM_AGG_Context frame(220, 200);
    tagger.draw(&frame);
    ASSERT_NE(tagger.getTagGroup(), nullptr);
    EXPECT_EQ(tagger.getTagGroup()->name, "Categories");
    EXPECT_TRUE(tagger.isTwoLevel());
    EXPECT_EQ(tagger.cellText(0), "Bass");
}

} // namespace
