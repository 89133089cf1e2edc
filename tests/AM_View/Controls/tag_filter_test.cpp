// The tag filter over a small tag model in a real editor: the sections it
// builds and their buttons, toggling tags with pair partners, category
// clicks with and without Alt, the sub-category fallback and the remove
// buttons, the category states, what the delegate hears, and the sections
// of a library that opens after the editor.
#include "AM_View/Controls/AM_View_Header.h"
#include "AM_View/Controls/AM_View_TagFilter.h"
#include "AM_View/Controls/PresetViewsRig.h"
#include "presetdb/AM_Sqlite.h"
#include "presets/AM_TagModel.h"
#include "support/PngFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace
{

// Drives an AM_View_TagFilter over a small hand-built tag model and checks its sections, button
// states, selection lists and reports. The fixture gives the filter its model and delegate first
// and then sends kViewInitialized, which builds the content the tests read. A press changes
// selectedTags, selectedGroups or currentCategory, and user changes reach the delegate as lines of
// text. Sub-category buttons and the row of chosen category tags follow on the next enflate(), so
// tests call it between a press and a look at those flows. The last fixture gives the filter no
// model and has it wait for a real library that is locked at first.
AM_Tags::TagGroup group(const char* name, int64_t id, std::vector<AM_Tags::Tag> tags,
                        uint32_t mode = 0, std::optional<int64_t> parent = std::nullopt)
{
    AM_Tags::TagGroup g;
    g.name = name;
    g.tagGroupID = id;
    g.tags = std::move(tags);
    g.mode = mode;
    g.parentID = parent;
    for (const AM_Tags::Tag& tag : g.tags)
    {
        // The range widens from the type's own starting values. With no tags the loop does nothing
        // and those values stay, which is why fixtureModel sets the range of Categories by hand.
        g.low = std::min(g.low, tag.tagID);
        g.high = std::max(g.high, tag.tagID);
    }
    return g;
}

// Favourites first: the sections keep their own order whatever the model's.
AM_Tags::Description fixtureModel()
{
    AM_Tags::Description model;
    model.groups.push_back(group("Favourites", 4, {{"Junk", {}, 0}, {"Fav 1", {"One"}, 1}}, 2));
    AM_Tags::TagGroup categories = group("Categories", 1, {});
    // Set before push_back, which stores a copy. The group has no tags itself; its range spans
    // those of its child groups, 10001 to 10004.
    categories.low = 10000;
    categories.high = 19999;
    model.groups.push_back(categories);
    // The parent is 1, the id of Categories, and this makes Bass and Lead category buttons instead
    // of sections. Mode 0 is spelled out just to reach the parent argument.
    model.groups.push_back(
        group("Bass", 11, {{"Bass", {}, 10001}, {"Synth Bass", {}, 10002}}, 0, int64_t{1}));
    model.groups.push_back(
        group("Lead", 12, {{"Lead", {}, 10003}, {"Saw Lead", {}, 10004}}, 0, int64_t{1}));
    model.groups.push_back(group("Features", 2, {{"Arp", {}, 20001}, {"Chord", {}, 20002}}));
    // 30001, the partner of 30000, has no tag of its own in this model.
    model.groups.push_back(group(
        "Character", 3, {{"Bright", {}, 30000}, {"Soft", {}, 30002}, {"Hard", {}, 30003}}, 1));
    return model;
}

// Turns each report into one line of text, so that a test can compare the values, the number and
// the order of reports in one go.
class RecordingDelegate : public AM_TagFilterDelegate
{
public:
    void tagFilterChanged(const std::vector<int64_t>& tags,
                          const std::vector<int64_t>& groups) override
    {
        auto list = [](const std::vector<int64_t>& ids)
        {
            // A comma goes before each id but the first: 11 and 12 give "[11,12]", and an empty
            // list gives "[]".
            std::string text = "[";
            for (size_t k = 0; k < ids.size(); ++k)
                text += (k ? "," : "") + std::to_string(ids[k]);
            return text + "]";
        };
        lines.push_back("tags=" + list(tags) + " groups=" + list(groups));
    }
    std::vector<std::string> lines;
};

// The filter is handed the addresses of the model and the delegate, so both are members of the
// fixture and outlast the test body.
class TagFilter : public qxr_test::PresetViewsRig
{
protected:
    void SetUp() override
    {
        PresetViewsRig::SetUp();
        // Buttons are measured with the view manager's drawing context.
        ASSERT_NE(viewMan->getDrawingContext(), nullptr);
        // The font folder has to be known before kViewInitialized below, because the buttons are
        // measured while the content is built.
        viewMan->getDrawingContext()->setFontFolder(fonts.path);
        filter = &addView<AM_View_TagFilter>({0, 0, 300, 400});
        filter->setTagModel(&model);
        filter->delegate = &delegate;
        filter->receiveMessage(nullptr, AM_ViewMsg::kViewInitialized, 0, nullptr);
        ASSERT_NE(filter->getContent(), nullptr) << "built at once with a drawing context";
    }
    // Lists the buttons of a flow in child order, so tests can index them by their place in the
    // model. Other children are skipped, and a null flow gives an empty list.
    static std::vector<AM_StateButton::Control*> buttons(AM_ViewControl* flow)
    {
        std::vector<AM_StateButton::Control*> list;
        for (AM_ViewControl* c = flow ? flow->getFirstChildControl() : nullptr; c;
             c = c->getNextControl())
            if (auto* button = dynamic_cast<AM_StateButton::Control*>(c))
                list.push_back(button);
        return list;
    }
    static std::vector<std::string> texts(AM_ViewControl* flow)
    {
        std::vector<std::string> list;
        for (AM_StateButton::Control* button : buttons(flow))
            list.push_back(button->text);
        return list;
    }
    // Finds a button by the id stored under "TagID" or "SubGroupID", which does not depend on its
    // place or text. A miss is recorded as a failure and returns null, on which press() stops.
    static AM_StateButton::Control* byKey(AM_ViewControl* flow, const char* key, int64_t id)
    {
        for (AM_StateButton::Control* button : buttons(flow))
            if (button->findValue<int64_t>(key) == id)
                return button;
        ADD_FAILURE() << "no button " << key << " " << id;
        return nullptr;
    }
    // The mouse-down alone is the click; no release is sent. The assertion leaves this helper but
    // not the calling test, which runs on after a null button.
    void press(AM_StateButton::Control* button, uint32_t modifiers = 0)
    {
        ASSERT_NE(button, nullptr);
        button->mouseDown({1, 1}, modifiers);
    }
    // Reads the section headers among the content's children, in their order; the flows between
    // them are skipped.
    std::vector<std::string> titles()
    {
        std::vector<std::string> list;
        for (AM_ViewControl* c = filter->getContent()->getFirstChildControl(); c;
             c = c->getNextControl())
            if (auto* header = dynamic_cast<AM_View_Header*>(c))
                list.push_back(header->getText());
        return list;
    }

    AM_Tags::Description model = fixtureModel();
    RecordingDelegate delegate;
    AM_View_TagFilter* filter = nullptr;
};

TEST_F(TagFilter, SectionsComeInTheirOwnOrderWithTheModelsButtons)
{
    EXPECT_EQ(titles(),
              (std::vector<std::string>{"CATEGORIES", "FEATURES", "CHARACTER", "FAVOURITES"}));
    // Bass and Lead are groups in the model, yet they show up here as buttons and have no title in
    // the list above.
    EXPECT_EQ(texts(filter->getCategoriesFlow()), (std::vector<std::string>{"Bass", "Lead"}));
    EXPECT_EQ(texts(filter->getFeaturesFlow()), (std::vector<std::string>{"Arp", "Chord"}));
    // The junk tag is never shown; favourites show their alternative name.
    EXPECT_EQ(texts(filter->getFavouritesFlow()), std::vector<std::string>{"One"});
    AM_StateButton::Control* favourite = buttons(filter->getFavouritesFlow()).front();
    AM_StateButton::Control* arp = buttons(filter->getFeaturesFlow()).front();
    EXPECT_EQ(favourite->graphicMode, 1u) << "a mark shows an icon";
    EXPECT_EQ(arp->graphicMode, 0u);
    // Margins and the measured text, and for a mark its height as well.
    AM_AGG_Context* measure = viewMan->getDrawingContext();
    // Text width depends on the context's current font size, so it is set to the buttons' size
    // before the same texts are measured again.
    measure->setFontSize(9.0f);
    EXPECT_FLOAT_EQ(arp->getRect()->w, 4.0f + std::ceil(measure->textWidth("Arp")));
    // If "One" measured 15.3 units, the width would be 4 + 16 + 14 = 34: the margins, the text
    // rounded up and the square mark.
    EXPECT_FLOAT_EQ(favourite->getRect()->w, 4.0f + std::ceil(measure->textWidth("One")) + 14.0f);
    EXPECT_FLOAT_EQ(favourite->getRect()->h, 14.0f);
    // Odd tags of a paired group take the alternate off background.
    const auto character = buttons(filter->getCharacterFlow());
    ASSERT_EQ(character.size(), 3u);
    // The first button is tag 30000, which is even; the third, compared below, is 30003, which is
    // odd.
    EXPECT_EQ(character[0]->entries[0].colours[0],
              filter->getColour(AM_View_TagFilter::kTagBackgroundOff));
    EXPECT_EQ(character[2]->entries[0].colours[0],
              filter->getColour(AM_View_TagFilter::kTagBackgroundOffAlt));
    // A button has one entry per state. Categories use states 0 to 4, plain tags just 0 for off
    // and 1 for on.
    EXPECT_EQ(buttons(filter->getCategoriesFlow()).front()->entries.size(), 5u);
    EXPECT_EQ(character[0]->entries.size(), 2u);
}

TEST_F(TagFilter, AModelWithoutTheGroupsGivesAnEmptyContent)
{
    AM_Tags::Description empty;
    filter->setTagModel(&empty);
    // The content from SetUp was made from the fixture model, so it is built again after the
    // change of model.
    filter->build();
    ASSERT_NE(filter->getContent(), nullptr);
    // The content itself exists but holds neither headers nor flows, and the getter for a missing
    // section's flow returns null.
    EXPECT_EQ(filter->getContent()->getFirstChildControl(), nullptr);
    EXPECT_EQ(filter->getFeaturesFlow(), nullptr);
}

TEST_F(TagFilter, SelectingATagOfAPairSwitchesItsPartnerOffByItsTag)
{
    // The owner selects the partner 30001 (which has no button) and 30002.
    filter->selectedTags = {30001, 30002};
    // Writing to selectedTags does not touch the buttons; this call brings their states in line
    // with the list.
    filter->applySelection();
    const auto character = buttons(filter->getCharacterFlow());
    ASSERT_EQ(character[1]->stateIndex, 1);
    press(character[0]);
    // Pairs are an even id and the odd one after it. Choosing 30000 drops 30001 from the list
    // although no button stands for it, and 30002, whose partner is 30003, stays.
    EXPECT_EQ(filter->selectedTags, (std::vector<int64_t>{30000, 30002}));
    EXPECT_EQ(character[0]->stateIndex, 1);
    EXPECT_EQ(character[1]->stateIndex, 1) << "the neighbour is no partner";
    // 30003's partner 30002 has a button: it goes off.
    press(character[2]);
    EXPECT_EQ(filter->selectedTags, (std::vector<int64_t>{30000, 30003}));
    EXPECT_EQ(character[1]->stateIndex, 0);
    // A secondary click toggles like a primary one.
    press(character[2], 2);
    // Switching 30003 off does not bring back its partner 30002, which it had replaced.
    EXPECT_EQ(filter->selectedTags, std::vector<int64_t>{30000});
    EXPECT_EQ(delegate.lines.back(), "tags=[30000] groups=[]");
}

TEST_F(TagFilter, CategoryClicksReplaceAddAndFold)
{
    AM_ViewControl* flow = filter->getCategoriesFlow();
    press(byKey(flow, "SubGroupID", 11));
    press(byKey(flow, "SubGroupID", 12));
    press(byKey(flow, "SubGroupID", 11), 8);
    press(byKey(flow, "SubGroupID", 11));
    // The first click chooses 11 and the second replaces it with 12. The third, with modifier 8,
    // adds 11, and the list comes out in ascending order, not click order. The last, a plain click
    // on the already chosen 11, takes just that one out and leaves 12.
    EXPECT_EQ(delegate.lines,
              (std::vector<std::string>{"tags=[] groups=[11]", "tags=[] groups=[12]",
                                        "tags=[] groups=[11,12]", "tags=[] groups=[12]"}));
    EXPECT_FALSE(filter->currentCategory.has_value()) << "the second click folded it";
}

TEST_F(TagFilter, SubCategoryTagsReplaceTheCategoryAndRemovingThemBringsItBack)
{
    press(byKey(filter->getCategoriesFlow(), "SubGroupID", 11));
    // Stands in for a tick: the click set the open category, and this pass makes its sub-category
    // buttons.
    filter->enflate();
    EXPECT_EQ(texts(filter->getSubCategoriesFlow()),
              (std::vector<std::string>{"Bass", "Synth Bass"}));
    press(byKey(filter->getSubCategoriesFlow(), "TagID", 10002));
    // Choosing one tag of Bass takes group 11 out of the groups, so the category is chosen either
    // whole or through its tags.
    EXPECT_EQ(delegate.lines.back(), "tags=[10002] groups=[]");
    filter->enflate();
    // A chosen tag is labelled with its category in front, and the remove button "X" comes last in
    // the row, which is why back() finds it below.
    EXPECT_EQ(texts(filter->getSelectedCategoryTagsFlow()),
              (std::vector<std::string>{"Bass:Synth Bass", "X"}));
    EXPECT_EQ(byKey(filter->getCategoriesFlow(), "SubGroupID", 11)->stateIndex, 4)
        << "current and chosen through tags";
    // The remove button puts the whole category back.
    AM_StateButton::Control* remove = buttons(filter->getSelectedCategoryTagsFlow()).back();
    press(remove);
    EXPECT_EQ(delegate.lines.back(), "tags=[] groups=[11]");
    filter->enflate();
    EXPECT_TRUE(texts(filter->getSelectedCategoryTagsFlow()).empty());
    // State 3 is the open category chosen as a whole, against 4 above, where it was chosen through
    // a tag.
    EXPECT_EQ(byKey(filter->getCategoriesFlow(), "SubGroupID", 11)->stateIndex, 3);
    // A click on a category chosen only through tags folds it unreported.
    press(byKey(filter->getSubCategoriesFlow(), "TagID", 10001));
    // Counted after the tag's press, so that its own report is not mistaken for one from the
    // category click that follows.
    const size_t heard = delegate.lines.size();
    press(byKey(filter->getCategoriesFlow(), "SubGroupID", 11));
    EXPECT_EQ(delegate.lines.size(), heard);
    EXPECT_FALSE(filter->currentCategory.has_value());
}

// The browser ends its search (a plain folder chosen in the tree) by
// emptying the lists and closing the open category: the sub-categories of
// the category that was open fold away with it, as a second click on it
// folds them.
TEST_F(TagFilter, AnOwnerThatClosesTheOpenCategoryFoldsItsSubCategories)
{
    press(byKey(filter->getCategoriesFlow(), "SubGroupID", 11));
    filter->enflate();
    // Makes sure the section was open first; otherwise the checks for a hidden one below would
    // prove nothing.
    ASSERT_TRUE(filter->getSubCategoriesFlow()->isShown());
    filter->selectedTags.clear();
    filter->selectedGroups.clear();
    filter->currentCategory.reset();
    // The three fields were written directly, so the filter has to be told: this call updates the
    // button states, and relayout() with the next enflate() folds the section.
    filter->applySelection();
    filter->relayout();
    // The second pass shows that the fold lasts and that a later tick does not open the section
    // again.
    for (int tick = 0; tick < 2; ++tick)
    {
        filter->enflate();
        EXPECT_FALSE(filter->getSubCategoriesFlow()->isShown()) << "tick " << tick;
        EXPECT_TRUE(texts(filter->getSubCategoriesFlow()).empty()) << "tick " << tick;
    }
    EXPECT_EQ(byKey(filter->getCategoriesFlow(), "SubGroupID", 11)->stateIndex, 0);
}

TEST_F(TagFilter, OwnerListsThatMarkACategoryEveryWayStayInItsFiveStates)
{
    // Clicks do not lead to this mix, since choosing a tag drops its group, but an owner can write
    // it. With five entries per category button, 4 is the highest state that has one.
    filter->selectedGroups = {11};
    filter->selectedTags = {10001};
    filter->currentCategory = 11;
    filter->applySelection();
    EXPECT_EQ(byKey(filter->getCategoriesFlow(), "SubGroupID", 11)->stateIndex, 4);
    EXPECT_EQ(byKey(filter->getCategoriesFlow(), "SubGroupID", 12)->stateIndex, 0);
}

TEST_F(TagFilter, Message196OpensTheCategoryOnTheNextTick)
{
    filter->receiveMessage(nullptr, AM_ViewMsg::kOpenTagCategory, 12, nullptr);
    // The message sets the open category at once; its buttons wait for enflate().
    EXPECT_EQ(filter->currentCategory, int64_t{12});
    filter->enflate();
    EXPECT_EQ(texts(filter->getSubCategoriesFlow()),
              (std::vector<std::string>{"Lead", "Saw Lead"}));
    EXPECT_TRUE(delegate.lines.empty()) << "no user change";
}

TEST_F(TagFilter, APictureShowsTheSectionsAndTheChosenTags)
{
    using F = AM_View_TagFilter;
    const std::pair<int32_t, uint32_t> slots[] = {{F::kBackground, 0xF4F4F0FF},
                                                  {F::kHeaderBackground, 0xD0D4DAFF},
                                                  {F::kHeaderText, 0x202020FF},
                                                  {F::kTagBackgroundOff, 0xE6E6E6FF},
                                                  {F::kTagFrameOff, 0x909090FF},
                                                  {F::kTagTextOff, 0x303030FF},
                                                  {F::kTagBackgroundOn, 0x3A6EA5FF},
                                                  {F::kTagFrameOn, 0x204060FF},
                                                  {F::kTagTextOn, 0xFFFFFFFF},
                                                  {F::kTagBackgroundOffAlt, 0xD6D6E6FF},
                                                  {F::kTagSeparatorLine, 0xA0A0A0FF},
                                                  {F::kCategoryFrameVS, 0xE08020FF},
                                                  {F::kCategoryBackgroundOffVS, 0x8AA6C5FF},
                                                  {F::kTagBackgroundDelete, 0xC04040FF},
                                                  {F::kTagTextDelete, 0xFFFFFFFF}};
    for (const auto& [slot, rgba] : slots)
        filter->setColour(colour(rgba), slot);
    // Button entries carry their colours, so the content is built again once the slots are filled.
    filter->build();
    press(byKey(filter->getCategoriesFlow(), "SubGroupID", 11));
    filter->enflate();
    press(byKey(filter->getSubCategoriesFlow(), "TagID", 10002));
    press(buttons(filter->getFeaturesFlow()).front());
    filter->enflate();
    // A context of its own, as large as the filter, keeps the picture apart from the editor's
    // drawing; it needs the font folder too.
    AM_AGG_Context frame(300, 400);
    frame.setFontFolder(fonts.path);
    filter->paintTree(&frame, {0, 0, 300, 400}, true, false, false);
    // The test asks that the picture can be written; its pixels are not compared with anything.
    EXPECT_TRUE(qxr_test::writePng(std::string(QXR_TEST_OUTPUT_DIR) + "/tag_filter.png",
                                   frame.getPixels(), frame.getWidth(), frame.getHeight()));
}

// The tag filter of an editor opened while another host held the library's
// database: it shows the library's tag sections once the library is open.
class FilterBeforeTheLibraryOpens : public qxr_test::PresetViewsRig
{
protected:
    void fillDataFolder() override
    {
        PresetViewsRig::fillDataFolder();
        // These files supply the real tag sections; overwrite_existing lets them replace copies
        // the base class may have put there.
        for (const char* file : {"QuintarXR_Presets.tags", "QuintarXR.nksmap"})
            std::filesystem::copy_file(qxr_test::factoryDataFolder() / "Data/Scripts" / file,
                                       dataFolder + "/Data/Scripts/" + file,
                                       std::filesystem::copy_options::overwrite_existing);
        std::filesystem::create_directories(dataFolder + "/PresetDatabase");
        otherHost.emplace(
            AM_Sqlite::openDatabase(dataFolder + "/PresetDatabase/QuintarXR_Presets.presetsdb"));
        // The transaction is left open on purpose. It holds the database until the test commits,
        // so the editor's library cannot open it before then.
        AM_Sqlite::execute(*otherHost, "BEGIN EXCLUSIVE; CREATE TABLE IF NOT EXISTS held(a);");
    }
    // Unlike the helper of the other fixture, this one accepts a filter without content and
    // returns an empty list, as the filter may have built nothing yet.
    std::vector<std::string> titles(AM_View_TagFilter& filter)
    {
        std::vector<std::string> list;
        for (AM_ViewControl* c = filter.getContent() ? filter.getContent()->getFirstChildControl()
                                                     : nullptr;
             c; c = c->getNextControl())
            if (auto* header = dynamic_cast<AM_View_Header*>(c))
                list.push_back(header->getText());
        return list;
    }

    // Empty until fillDataFolder opens it. It has to stay open up to the COMMIT, because closing
    // the connection would end the transaction and let go of the database.
    std::optional<AM_Sqlite::Connection> otherHost;
};

TEST_F(FilterBeforeTheLibraryOpens, ShowsTheLibrarysTagsOnceItIsOpen)
{
    ASSERT_NE(viewMan->getDrawingContext(), nullptr);
    auto& filter = addView<AM_View_TagFilter>({0, 0, 300, 400});
    filter.receiveMessage(nullptr, AM_ViewMsg::kViewInitialized, 0, nullptr);
    const std::vector<std::string> before = titles(filter);
    EXPECT_EQ(std::count(before.begin(), before.end(), "FEATURES"), 0) << "no tags yet";
    AM_Sqlite::execute(*otherHost, "COMMIT;");
    // Nothing is called on the filter after the COMMIT: it has to pick up the opened library
    // through the view manager's ticks, one before and one after settle().
    viewMan->windowTick();
    settle();
    viewMan->windowTick();
    EXPECT_EQ(titles(filter),
              (std::vector<std::string>{"CATEGORIES", "FEATURES", "CHARACTER", "FAVOURITES"}));
    ASSERT_NE(filter.getFeaturesFlow(), nullptr);
    ASSERT_NE(filter.getFeaturesFlow()->getFirstChildControl(), nullptr);
    // "Mono" comes from the copied library files; the hand-built model would have given "Arp".
    EXPECT_EQ(
        dynamic_cast<AM_StateButton::Control*>(filter.getFeaturesFlow()->getFirstChildControl())
            ->text,
        "Mono");
}

} // namespace
