// The preset inspector over the real patch library with the product's tag
// definition: the texts of a database preset, of a loaded preset without a
// record, of a selection and of another format; the path of a preset moved
// or trashed; which parts are shown; the tag sections and their buttons; the
// tag menu in each database state; the two-tick update after a tag change;
// and the search made from the tags.
#include "AM_View/AM_PopupMenu.h"
#include "AM_View/AM_View_IModalMessageBox.h"
#include "AM_View/Controls/AM_View_Header.h"
#include "AM_View/Controls/AM_View_Label.h"
#include "AM_View/Controls/AM_View_PresetInspector.h"
#include "AM_View/Controls/PresetViewsRig.h"
#include "AudioModulesFrame/framework/AM_ObjectMessages.h"
#include "AudioModulesFrame/framework/ParamInfo.h"
#include "presetdb/AM_SearchLists.h"
#include "presetdb/AM_Sqlite.h"
#include "presets/AM_TagModel.h"
#include "presets/library/AM_PresetLibraryHost.h"
#include "support/PngFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;

// Given as the button argument of mouseDown and handlePress wherever a test wants the tag menu.
constexpr uint32_t kContextBit = 2;

// A control that keeps the tag-category requests it hears.
class CategoryRecorder : public AM_View_Label
{
public:
    using AM_View_Label::AM_View_Label;
    // The request is recorded before the base class sees the message, so the label's own handling
    // stays intact. The 32-bit argument is widened to int64_t so that it can be compared with tag
    // group ids.
    void receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                        void* pointer) override
    {
        if (message == AM_ViewMsg::kOpenTagCategory)
            opened.push_back(static_cast<int64_t>(argument));
        AM_View_Label::receiveMessage(sender, message, argument, pointer);
    }
    std::vector<int64_t> opened;
};

// A popup that keeps the items it was shown and picks the item of a text.
class ScriptedMenu : public AM_PopupMenuPresenter
{
public:
    // Stands in for a popup the user clicks in. The result is the command of the item whose text
    // is in pick, or 0 when no item has that text or the one found is disabled, so a test cannot
    // act through a greyed item.
    int32_t choose(const std::vector<AM_PopupMenuItem>& items, const AM_Point& at) override
    {
        (void)at;
        // The items are copied because tests read them after the press has returned. The copy must
        // come before the search, as the pointer found below points into shown.
        shown = items;
        ++count;
        const AM_PopupMenuItem* item = find(shown, pick);
        // A choice is good for one menu; left standing, it would also answer the next one. The
        // found item lives in shown, so clearing the text does not disturb it.
        pick.clear();
        return item && !item->disabled ? item->command : 0;
    }
    // Searches depth first in menu order and returns the first item whose whole text matches, so
    // "Lead" skips the parent "Lead (1)" and finds the entry inside it. Separators never match.
    static const AM_PopupMenuItem* find(const std::vector<AM_PopupMenuItem>& items,
                                        const std::string& text)
    {
        for (const AM_PopupMenuItem& item : items)
        {
            if (!item.separator && item.text == text)
                return &item;
            if (const AM_PopupMenuItem* inner = find(item.children, text))
                return inner;
        }
        return nullptr;
    }
    // The pointer leads into shown and is valid only until the next menu replaces that list. Null
    // means that the last menu had no such item at any depth.
    const AM_PopupMenuItem* find(const std::string& text) const { return find(shown, text); }
    // Lists the top level only. Separators appear as "-" so that the positions in the list equal
    // the positions in the menu.
    std::vector<std::string> titles() const
    {
        std::vector<std::string> list;
        for (const AM_PopupMenuItem& item : shown)
            list.push_back(item.separator ? "-" : item.text);
        return list;
    }
    std::vector<AM_PopupMenuItem> shown;
    std::string pick;
    int32_t count = 0;
};

class PresetInspector : public qxr_test::PresetViewsRig
{
protected:
    // The base fills the folder first and this fixture adds to it; overwrite_existing keeps
    // copy_file from failing on a file that is already there. In Omega's description the backslash
    // and the n are written as two characters, so the file keeps the text on one line while the
    // inspector is expected to show three. The temporary stream closes at the end of its
    // statement, so the preset is complete on disk before anything reads it.
    void fillDataFolder() override
    {
        PresetViewsRig::fillDataFolder();
        for (const char* file : {"QuintarXR_Presets.tags", "QuintarXR.nksmap"})
            fs::copy_file(qxr_test::factoryDataFolder() / "Data/Scripts" / file,
                          dataFolder + "/Data/Scripts/" + file,
                          fs::copy_options::overwrite_existing);
        // A preset with the whole metadata block.
        std::ofstream(padsFolder() + "/Omega.qxp")
            << "/*@Meta\n\nBank:\n'Factory'\n\nAuthor:\n'Ann'\n\nDescription:\n'one\\ntwo\\nthree'"
               "\n\nUsage:\n'Play it low'\n\nCategories:\n'Bass:Synth Bass, Lead:Lead'\n\n"
               "Features:\n'Mono, Glide'\n\nCharacter:\n'Bright'\n\n*/\n\n"
               "#AM=Quintar\n#cm=main\nCcOp=100\n#cm=PCore\nSwing=20\n";
    }
    // The order matters: the folder is selected before load, because load finds a preset by name
    // among the items the library lists at that moment. The presenter is set before any press, and
    // the tag ports are connected before Omega is loaded and the view is told that it is
    // initialized.
    void SetUp() override
    {
        PresetViewsRig::SetUp();
        settle();
        // The manager gets the address of a fixture member, so the tag menus of the tests end in
        // ScriptedMenu::choose, which answers at once and waits for no user.
        viewMan->setMenuPresenter(&menu);
        selectFolder("\\Local\\Pads");
        inspector = &addView<AM_View_PresetInspector>({0, 0, 240, 400});
        // The skin's connections of the tag ports.
        for (const auto& [port, name] : {std::pair{5, "MetaCat"}, {6, "MetaF"}, {7, "MetaCha"}})
            inspector->connectParameterPort(port, provider->findParameter("PCore", name));
        load("Omega");
        inspector->receiveMessage(nullptr, AM_ViewMsg::kViewInitialized, 0, nullptr);
        ticks(2);
    }
    std::string padsFolder() const { return dataFolder + "/Presets/QuintarXR/Pads"; }
    // Refers to the manager's live table, not to a copy, so a name or switch a test changes there
    // is seen by the lookups below at once. The table must be loaded, as the pointer is not
    // checked.
    const AM_Tags::Description& model() { return *viewMan->getPresetTagTable(); }
    // A category tag is found under its sub-group, as in "Bass" and "Synth Bass", not under
    // "Categories". The function returns a value, so it cannot use a fatal assertion; a miss is
    // recorded as a failure and gives -1.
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
    // Top groups such as "Categories" and sub-groups such as "Bass" stand in the same list, so
    // either kind of name works here.
    int64_t groupNamed(const char* name)
    {
        for (const AM_Tags::TagGroup& g : model().groups)
            if (g.name == name)
                return g.tagGroupID;
        ADD_FAILURE() << name;
        return -1;
    }
    // Loads the first listed item of the name; a preset in a folder that is not selected is not
    // found. ASSERT_TRUE and FAIL leave only this function, so the caller runs on after a failure.
    void load(const char* name)
    {
        for (PresetListItem& item : library()->getItems())
            if (item.entry().name == name)
            {
                ASSERT_TRUE(library()->loadPreset(item));
                return;
            }
        FAIL() << name << " is not listed";
    }
    // Tests drive the deferred work by hand, so the number of ticks they ask for states how many
    // steps an update may take.
    void ticks(int n)
    {
        for (int k = 0; k < n; ++k)
            viewMan->windowTick();
    }
    // A missing label reads as "-", which makes a comparison fail with a message where a null
    // pointer would crash the test.
    static std::string text(const AM_View_Label* label) { return label ? label->getText() : "-"; }
    // Collects the direct children of the section's content that are state buttons, in child
    // order. A section that does not exist gives an empty list, just like one without tags.
    static std::vector<std::string> buttonTexts(const AM_View_Header* section)
    {
        std::vector<std::string> texts;
        AM_ViewControl* flow = section ? section->getContent() : nullptr;
        for (AM_ViewControl* c = flow ? flow->getFirstChildControl() : nullptr; c;
             c = c->getNextControl())
            if (auto* button = dynamic_cast<AM_StateButton::Control*>(c))
                texts.push_back(button->text);
        return texts;
    }
    // Looks at the first child only: if that is not a state button, or there is none, the result
    // is null even when a button follows.
    static AM_StateButton::Control* firstButton(const AM_View_Header* section)
    {
        AM_ViewControl* flow = section ? section->getContent() : nullptr;
        return flow ? dynamic_cast<AM_StateButton::Control*>(flow->getFirstChildControl())
                    : nullptr;
    }
    // Reads the parameter's buffer itself, so a test can tell what was written from what the
    // inspector shows. The length is bounded by maxValue, so a full buffer without a terminator is
    // not read past its end. An unknown parameter gives an empty text.
    std::string coreText(const char* name)
    {
        const ParamInfo* info = provider->findParameter("PCore", name);
        const auto* data = info ? static_cast<const char*>(provider->getValuePointer(
                                      static_cast<int32_t>(info->ParamID)))
                                : nullptr;
        return data ? std::string(data, strnlen(data, static_cast<size_t>(info->maxValue)))
                    : std::string();
    }
    // Asks the database, not the view, so it tells whether a change was really stored. It needs a
    // current preset with a record, since currentPresetID is dereferenced unchecked.
    bool stored(int64_t tag)
    {
        return library()->getDatabase()->impl().hasTag(*library()->currentPresetID, tag);
    }
    // A file that cannot be opened reads as an empty text.
    std::string fileText(const std::string& path)
    {
        std::ifstream in(path);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }
    // A context press on the first tag button of the section; the popup
    // picks the item of the text, if one is given.
    void pressTag(const AM_View_Header* section, const std::string& pick = std::string())
    {
        // The button is looked up anew for each press, because a rebuild or update may have
        // replaced the one from before.
        AM_StateButton::Control* button = firstButton(section);
        ASSERT_NE(button, nullptr);
        // The choice must be in place before the press, as the menu opens and is answered inside
        // mouseDown.
        menu.pick = pick;
        // The point lies two units inside the button's top left corner, given in the same
        // coordinates as its rectangle.
        button->mouseDown({button->getRect()->x + 2, button->getRect()->y + 2}, kContextBit);
    }
    // The header press goes through the inspector's handlePress, which must report it as handled.
    // The result flag starts as true so that the check for false proves that the inspector wrote
    // it.
    void pressHeader(AM_View_Header* section, const std::string& pick = std::string())
    {
        menu.pick = pick;
        bool result = true;
        ASSERT_TRUE(inspector->handlePress(section, {}, kContextBit, result));
        EXPECT_FALSE(result);
    }

    ScriptedMenu menu;
    AM_View_PresetInspector* inspector = nullptr;
};

// Checks the state that SetUp leaves behind, with Omega loaded and its record in the database, and
// ends with a painted picture of the panel.
TEST_F(PresetInspector, ANativePresetShowsItsRecordItsTextsAndItsTags)
{
    EXPECT_EQ(text(inspector->getNameField()), "Omega");
    // Both sides are compared as paths, so the kind of separator in the shown text does not matter
    // where the platform accepts both.
    EXPECT_EQ(fs::path(text(inspector->getPathField())), fs::path(padsFolder()) / "Omega.qxp");
    EXPECT_EQ(text(inspector->getBankField()), "in Factory");
    EXPECT_EQ(text(inspector->getAuthorField()), "by Ann");
    EXPECT_TRUE(inspector->isNativePreset());
    // Three lines make the label three layout lines high.
    auto* description =
        dynamic_cast<AM_View_Label*>(inspector->getDescriptionSection()->getContent());
    ASSERT_NE(description, nullptr);
    EXPECT_EQ(description->getLines().size(), 3u);
    // Each layout line is 16 high, so the three lines must give 48.
    EXPECT_FLOAT_EQ(description->getRect()->h, 3 * 16.0f);
    EXPECT_STREQ(inspector->getDescriptionSection()->getText(), "DESCRIPTION");
    // The sections in their fixed order, each knowing its group.
    std::vector<std::string> order;
    // Walks the direct children and keeps the headers, so the labels for name, path, bank and
    // author between them do not disturb the order.
    for (AM_ViewControl* c = inspector->getContent()->getFirstChildControl(); c;
         c = c->getNextControl())
        if (auto* header = dynamic_cast<AM_View_Header*>(c))
            order.push_back(header->getText());
    EXPECT_EQ(order, (std::vector<std::string>{"DESCRIPTION", "USAGE", "CATEGORIES", "FEATURES",
                                               "CHARACTER"}));
    // The id travels with the header as a named value, which ties the section to its group in the
    // model.
    EXPECT_EQ(inspector->getFeaturesSection()->findValue<int64_t>("TagGroupID"),
              groupNamed("Features"));
    // Category tags with their group's name while the model shows groups.
    EXPECT_EQ(buttonTexts(inspector->getCategoriesSection()),
              (std::vector<std::string>{"Bass:Synth Bass", "Lead"}));
    EXPECT_EQ(buttonTexts(inspector->getFeaturesSection()),
              (std::vector<std::string>{"Mono", "Glide"}));
    EXPECT_EQ(buttonTexts(inspector->getCharacterSection()), std::vector<std::string>{"Bright"});
    // This is the first button, the one reading "Bass:Synth Bass", whatever the variable's name
    // suggests. The second was written as 'Lead:Lead' in the file and reads just "Lead".
    AM_StateButton::Control* lead = firstButton(inspector->getCategoriesSection());
    // A category button carries the id of its section's group, "Categories", and not that of the
    // sub-group "Bass".
    EXPECT_EQ(lead->findValue<int64_t>("TagGroupID"), groupNamed("Categories"));
    EXPECT_EQ(lead->entries.size(), 2u);
    EXPECT_EQ(lead->entries[0].colours[AM_StateButton::Entry::kBackground],
              inspector->getColour(AM_View_PresetInspector::kTagBackground));
    EXPECT_TRUE(inspector->getCharacterSection()->isVisible(false));

    // The picture of the panel.
    AM_AGG_Context frame(240, 400);
    frame.setFontFolder(fonts.path);
    using I = AM_View_PresetInspector;
    for (const auto& [slot, rgba] : {std::pair{I::kBackground, 0x202428FFu},
                                     {I::kHeaderBackground, 0x34495EFFu},
                                     {I::kHeaderText, 0xECF0F1FFu},
                                     {I::kTagBackground, 0x3A6EA5FFu},
                                     {I::kTagFrame, 0x9CC3E6FFu},
                                     {I::kTagText, 0xFFFFFFFFu},
                                     {I::kNameText, 0xF1C40FFFu},
                                     {I::kPathText, 0x95A5A6FFu},
                                     {I::kAuthorText, 0xDDDDDDFFu}})
        inspector->setColour(colour(rgba), slot);
    // The slots reach the children when they are made.
    inspector->receiveMessage(nullptr, AM_LibraryMessage::kCurrentPresetChanged, 0, nullptr);
    // The message only asks for a rebuild; this tick makes the new children, which take over the
    // colours set above. Painting before it would show the old ones.
    ticks(1);
    inspector->paintTree(&frame, {0, 0, 240, 400}, true, false, false);
    // Only the writing of the picture is checked. Its pixels are compared with nothing and are
    // there to be looked at.
    EXPECT_TRUE(qxr_test::writePng(std::string(QXR_TEST_OUTPUT_DIR) + "/preset_inspector.png",
                                   frame.getPixels(), frame.getWidth(), frame.getHeight()));
}

TEST_F(PresetInspector, EmptyAuthorAndBankAndTheFlatCategoryNames)
{
    // The accessor hands out a const table, so the switch is flipped through a cast in the
    // manager's own data and set back at the end. It is changed before the loads, so the sections
    // are filled with it off.
    const_cast<AM_Tags::Description*>(viewMan->getPresetTagTable())->displaysGroups = false;
    load("Alpha");
    ticks(2);
    EXPECT_EQ(text(inspector->getNameField()), "Alpha");
    EXPECT_EQ(text(inspector->getAuthorField()), "by [no Author]");
    EXPECT_EQ(text(inspector->getBankField()), "in [no Bank]");
    EXPECT_TRUE(buttonTexts(inspector->getCategoriesSection()).empty());
    load("Omega");
    ticks(2);
    // Without groups shown, a category tag shows its first alternative name
    // (its name when it has none).
    const std::vector<std::string> texts = buttonTexts(inspector->getCategoriesSection());
    // Fatal because the next lines read the first text.
    ASSERT_EQ(texts.size(), 2u);
    // The expected name is taken from the model, so the test does not depend on how the tag
    // definition words it. The check for a colon then shows that the "Bass:" prefix is gone.
    EXPECT_EQ(texts[0], model().groupNameOfTag(tagNamed("Bass", "Synth Bass"), 2));
    EXPECT_EQ(texts[0].find(':'), std::string::npos);
    const_cast<AM_Tags::Description*>(viewMan->getPresetTagTable())->displaysGroups = true;
}

TEST_F(PresetInspector, AModelWithoutCategoriesStillFillsTheOtherSections)
{
    // Nothing is added to or removed from the groups here, so the iterator found below stays valid
    // until the name is put back.
    auto& groups = const_cast<AM_Tags::Description*>(viewMan->getPresetTagTable())->groups;
    const auto categories =
        std::find_if(groups.begin(), groups.end(),
                     [](const AM_Tags::TagGroup& g) { return g.name == "Categories"; });
    ASSERT_NE(categories, groups.end());
    // The inspector finds the group of a section by its name, so a renamed group is to it a model
    // without categories.
    categories->name = "Kinds";
    inspector->receiveMessage(nullptr, AM_LibraryMessage::kCurrentPresetChanged, 0, nullptr);
    ticks(1);
    // The section is not made at all, as opposed to made and hidden, so code that walks the
    // sections must expect null here.
    EXPECT_EQ(inspector->getCategoriesSection(), nullptr);
    EXPECT_EQ(buttonTexts(inspector->getFeaturesSection()),
              (std::vector<std::string>{"Mono", "Glide"}));
    // The switch still hides the sections that exist.
    library()->toggleTagInspector();
    EXPECT_FALSE(inspector->getFeaturesSection()->isVisible(false));
    EXPECT_FALSE(inspector->getCharacterSection()->isVisible(false));
    EXPECT_TRUE(inspector->getUsageSection()->isVisible(false));
    categories->name = "Categories";
}

TEST_F(PresetInspector, TheWheelScrollsTheContentAndItsSections)
{
    // The panel is cut from 400 to 120 in height so that the content is taller than the view and
    // there is something to scroll.
    inspector->resizeTo(240, 120);
    AM_AGG_Context frame(240, 400);
    frame.setFontFolder(fonts.path);
    // Painted and drawn once before measuring, so that the starting position is one the layout has
    // settled.
    inspector->paintTree(&frame, {0, 0, 240, 120}, true, false, false);
    inspector->draw(&frame);
    AM_StateButton::Control* bright = firstButton(inspector->getCharacterSection());
    ASSERT_NE(bright, nullptr);
    const float before = bright->getRect()->y;
    inspector->mouseWheel(-1, 0);
    // The rectangles are read after another draw, which places the content at the new scroll
    // position.
    inspector->draw(&frame);
    EXPECT_FLOAT_EQ(inspector->getContent()->getRect()->y, -16.0f) << "one notch of 16";
    // The sections follow; a line flow re-placed without a layout pass puts
    // its items at the line's top rather than centred in it.
    EXPECT_NEAR(bright->getRect()->y, before - 16.0f, 1.0f) << "the sections follow";
}

TEST_F(PresetInspector, TwoMarkedPresetsHideTheBlockUntilOneIsMarkedAgain)
{
    const PresetListItems& items = library()->getItems();
    library()->markItem(&items[0], 0);
    library()->markItem(&items[1], 1);
    // Marking only requests the rebuild; the texts and the hidden parts change on the tick.
    ticks(1);
    EXPECT_EQ(text(inspector->getNameField()), "[Multiple Selection]");
    EXPECT_EQ(text(inspector->getPathField()), "");
    for (AM_ViewControl* part : std::initializer_list<AM_ViewControl*>{
             inspector->getBankField(), inspector->getAuthorField(),
             inspector->getDescriptionSection(), inspector->getCategoriesSection(),
             inspector->getCharacterSection()})
        EXPECT_FALSE(part->isVisible(false)) << part->getName();
    // The path field stays visible though its text is empty, unlike the fields and sections
    // checked above.
    EXPECT_TRUE(inspector->getPathField()->isVisible(false));
    library()->clearMarks();
    library()->markItem(&items[0], 1);
    // The request stands as soon as the mark changes, before any tick has run.
    EXPECT_TRUE(inspector->isRebuildPending());
    ticks(1);
    // Omega is still the loaded preset; marking two others of the list did not replace it.
    EXPECT_EQ(text(inspector->getNameField()), "Omega");
    EXPECT_TRUE(inspector->getBankField()->isVisible(false));
    EXPECT_TRUE(inspector->getCharacterSection()->isVisible(false));
}

TEST_F(PresetInspector, ALoadedPresetWithoutRecordShowsTheCoreModulesTexts)
{
    // The engine keeps Omega's metadata; the list knows no record of it.
    library()->setCurrentPreset("Omega", ".qxp", std::nullopt);
    // Clearing the id makes sure that the current preset has no record to look up, while the
    // engine keeps its parameters.
    library()->currentPresetID.reset();
    // Acts at once, so no tick is needed before the texts are read.
    inspector->refresh();
    EXPECT_EQ(text(inspector->getPathField()), "[Loaded]");
    EXPECT_EQ(text(inspector->getNameField()), library()->currentName);
    EXPECT_EQ(text(inspector->getAuthorField()), "by Ann");
    EXPECT_FALSE(inspector->isNativePreset());
    ASSERT_EQ(buttonTexts(inspector->getFeaturesSection()),
              (std::vector<std::string>{"Mono", "Glide"}));
    // Tags of a preset without a record are drawn in the header's colour, not the tag colour,
    // which sets them apart from tags that can be edited.
    EXPECT_EQ(firstButton(inspector->getFeaturesSection())
                  ->entries[0]
                  .colours[AM_StateButton::Entry::kBackground],
              inspector->getColour(AM_View_PresetInspector::kHeaderBackground));
    // Its tag menu offers nothing: there is no current database preset.
    pressTag(inspector->getFeaturesSection());
    // The count shows that no menu was opened at all; an open menu in which nothing was picked
    // would have made it 1.
    EXPECT_EQ(menu.count, 0);
}

// The shown preset's file moves to another folder, that folder is renamed,
// then the file goes to the trash: the path follows, and a trashed preset is
// one without a record.
TEST_F(PresetInspector, TheCurrentPresetMovedOrTrashedShowsWhereItIsNow)
{
    const fs::path presets = fs::path(dataFolder) / "Presets/QuintarXR";
    // moveItemsTo and renameFolder work on a file folder, so the general folder is cast and
    // checked first.
    auto* target = dynamic_cast<PresetFileFolder*>(folder("\\Local\\Strings"));
    ASSERT_NE(target, nullptr);
    ASSERT_TRUE(library()->moveItemsTo({padsFolder() + "/Omega.qxp"}, *target));
    // Two ticks pass after each change to the library before the path is read.
    ticks(2);
    EXPECT_EQ(fs::path(text(inspector->getPathField())), presets / "Strings/Omega.qxp");

    ASSERT_TRUE(library()->renameFolder(*target, "Choirs"));
    ticks(2);
    EXPECT_EQ(fs::path(text(inspector->getPathField())), presets / "Choirs/Omega.qxp");

    // The preset now lies in the renamed folder, so that folder is selected before the list that
    // trashes it is added.
    selectFolder("\\Local\\Choirs");
    AM_View_PresetSelector& list = addList();
    ASSERT_EQ(list.recyclePresets({(presets / "Choirs/Omega.qxp").string()}), 1u);
    ticks(2);
    // The name survives because the preset is still loaded; only its record and thus its path are
    // gone.
    EXPECT_EQ(text(inspector->getNameField()), "Omega");
    EXPECT_EQ(text(inspector->getPathField()), "[Loaded]");
}

TEST_F(PresetInspector, ADatabaseThatIsNotUsableShowsTheNameAsLoaded)
{
    // The preset stays loaded; what changes is that the inspector may no longer use the library,
    // so it falls back to the loaded name.
    setDatabaseState(1);
    inspector->refresh();
    EXPECT_EQ(text(inspector->getPathField()), "[Loaded]");
    EXPECT_EQ(text(inspector->getNameField()), "Omega");
    EXPECT_FALSE(inspector->getBankField()->isVisible(false));
    EXPECT_FALSE(inspector->getFeaturesSection()->isVisible(false));
    // State 6 is the one in which the tag menu is enabled; it is put back so that the rest of the
    // fixture works on a ready library.
    setDatabaseState(6);
}

TEST_F(PresetInspector, TheTagInspectorSwitchShowsAndHidesTheTagSections)
{
    library()->toggleTagInspector();
    // The call above flips the switch and does not set it, so this also confirms that the
    // inspector started out shown.
    ASSERT_FALSE(library()->isTagInspectorShown());
    for (AM_ViewControl* part : std::initializer_list<AM_ViewControl*>{
             inspector->getCategoriesSection(), inspector->getFeaturesSection(),
             inspector->getCharacterSection()})
        EXPECT_FALSE(part->isVisible(false)) << part->getName();
    // Usage is a text section and not a tag section, so the switch leaves it alone.
    EXPECT_TRUE(inspector->getUsageSection()->isVisible(false));
    // Switching on while the block is hidden shows nothing.
    const PresetListItems& items = library()->getItems();
    // Two marks hide the whole block, and refresh applies that without a tick.
    library()->markItem(&items[0], 0);
    library()->markItem(&items[1], 0);
    inspector->refresh();
    library()->toggleTagInspector();
    EXPECT_FALSE(inspector->getCategoriesSection()->isVisible(false));
    library()->clearMarks();
    inspector->refresh();
    // The switch was turned on while the block was hidden; the sections appear now because both
    // conditions hold.
    EXPECT_TRUE(inspector->getCategoriesSection()->isVisible(false));
    EXPECT_TRUE(inspector->getCharacterSection()->isVisible(false));
}

TEST_F(PresetInspector, TheCategoryMenuListsTheSubGroupsWithTheirCounts)
{
    // No choice is given, so the menu opens and is kept for inspection while nothing is changed.
    pressTag(inspector->getCategoriesSection());
    const std::vector<std::string> top = menu.titles();
    // Fatal because the entries 0 to 6 are read below.
    ASSERT_GE(top.size(), 7u);
    EXPECT_EQ(top[0], "Remove Tag 'Bass:Synth Bass'");
    EXPECT_EQ(top[1], "-");
    EXPECT_EQ(top[2], "Create Search from Tags");
    EXPECT_EQ(top[3], "-");
    // The counts agree with Omega's tags: one in Bass, one in Lead and none in Pad.
    EXPECT_EQ(top[4], "Bass (1)");
    EXPECT_EQ(top[5], "Lead (1)");
    EXPECT_EQ(top[6], "Pad (0)");
    // Found inside the sub-menu of "Bass (1)". The pointer belongs to this menu and must not be
    // used after the header press below, which replaces the list.
    const AM_PopupMenuItem* synthBass = menu.find("Synth Bass");
    ASSERT_NE(synthBass, nullptr);
    EXPECT_TRUE(synthBass->checked);
    EXPECT_FALSE(synthBass->disabled);
    ASSERT_NE(menu.find("Acid Bass"), nullptr);
    EXPECT_FALSE(menu.find("Acid Bass")->checked);

    // A section header offers no remove item; without groups shown the
    // categories are one flat list of alternative names.
    const_cast<AM_Tags::Description*>(viewMan->getPresetTagTable())->displaysGroups = false;
    // The switch was changed with no refresh or tick in between, so the menu must read it when it
    // opens.
    pressHeader(inspector->getCategoriesSection());
    EXPECT_EQ(menu.titles().front(), "Create Search from Tags");
    EXPECT_EQ(menu.find("Bass (1)"), nullptr);
    const int64_t synth = tagNamed("Bass", "Synth Bass");
    const AM_PopupMenuItem* flat = menu.find(model().groupNameOfTag(synth, 2));
    ASSERT_NE(flat, nullptr);
    EXPECT_TRUE(flat->checked);
    const_cast<AM_Tags::Description*>(viewMan->getPresetTagTable())->displaysGroups = true;
}

TEST_F(PresetInspector, TheMenuActsOnlyWhileTheDatabaseIsReady)
{
    // Whether the tick on a set tag can be shown is separate from whether the items can be used:
    // in states 2 and 3 the tags are known but cannot be changed, in state 1 they are not even
    // marked, and in state 6 both work.
    struct Case
    {
        int32_t state;
        bool checkedShown;
        bool enabled;
    };
    for (const Case& c :
         {Case{2, true, false}, Case{3, true, false}, Case{6, true, true}, Case{1, false, false}})
    {
        // Adds the state to the message of a failure, which otherwise would not tell the cases
        // apart.
        SCOPED_TRACE(c.state);
        setDatabaseState(c.state);
        // A fatal failure inside pressTag leaves only pressTag. Without this wrapper the loop
        // would go on and judge the menu of the previous state. The buttons are still there in
        // each state because nothing refreshes the inspector in between.
        ASSERT_NO_FATAL_FAILURE(pressTag(inspector->getFeaturesSection()));
        for (const char* item : {"Remove Tag 'Mono'", "Create Search from Tags", "Mono"})
        {
            ASSERT_NE(menu.find(item), nullptr) << item;
            EXPECT_EQ(!menu.find(item)->disabled, c.enabled) << item;
        }
        // The pointer needs no check, as the loop above has already ensured that "Mono" is in the
        // menu.
        EXPECT_EQ(menu.find("Mono")->checked, c.checkedShown);
    }
    setDatabaseState(6);
}

TEST_F(PresetInspector, ATagChangeShowsAfterTwoTicks)
{
    const int64_t glide = tagNamed("Features", "Glide");
    const int64_t legato = tagNamed("Features", "Legato");
    ASSERT_TRUE(stored(glide));
    // Picking an item that is checked removes the tag; picking "Legato" further down, which is not
    // set, adds it.
    pressTag(inspector->getFeaturesSection(), "Glide");
    // The database is changed during the press itself; only the display waits for the ticks.
    EXPECT_FALSE(stored(glide));
    EXPECT_EQ(fileText(padsFolder() + "/Omega.qxp").find("Glide"), std::string::npos)
        << "the file's metadata block follows the database";
    EXPECT_TRUE(inspector->isUpdatePending());
    // The pending id tells the first tick which tag's parameter it has to rewrite.
    EXPECT_EQ(inspector->getPendingTagID(), glide);
    // The sections still show the old tags; the first tick rewrites the
    // parameter, the second shows it.
    EXPECT_EQ(buttonTexts(inspector->getFeaturesSection()).size(), 2u);
    ticks(1);
    EXPECT_EQ(coreText("MetaF"), "Mono");
    // With the parameter rewritten the id returns to -1, meaning no tag, while the update stays
    // pending so that the second tick still runs.
    EXPECT_EQ(inspector->getPendingTagID(), -1);
    EXPECT_TRUE(inspector->isUpdatePending());
    ticks(1);
    EXPECT_EQ(buttonTexts(inspector->getFeaturesSection()), std::vector<std::string>{"Mono"});

    pressTag(inspector->getFeaturesSection(), "Legato");
    EXPECT_TRUE(stored(legato));
    ticks(2);
    EXPECT_EQ(buttonTexts(inspector->getFeaturesSection()),
              (std::vector<std::string>{"Mono", "Legato"}));
    EXPECT_EQ(coreText("MetaF"), "Mono, Legato");

    // A category tag rewrites the categories' text of every sub-group.
    pressTag(inspector->getCategoriesSection(), "Remove Tag 'Bass:Synth Bass'");
    ticks(2);
    // The sub-group is written only where it differs from the tag's name, so 'Lead:Lead' from the
    // file comes back as "Lead".
    EXPECT_EQ(coreText("MetaCat"), "Lead");
    EXPECT_EQ(buttonTexts(inspector->getCategoriesSection()), std::vector<std::string>{"Lead"});
}

TEST_F(PresetInspector, ATagTextLongerThanItsParameterIsCutBetweenLetters)
{
    // A tag named in a two-byte script makes the features text pass the 511
    // bytes its parameter holds, with a letter begun at the 511th byte.
    auto& groups = const_cast<AM_Tags::Description*>(viewMan->getPresetTagTable())->groups;
    // Points at the tag in the live table, so renaming it changes what the inspector writes.
    AM_Tags::Tag* mono = nullptr;
    for (AM_Tags::TagGroup& group : groups)
        for (AM_Tags::Tag& tag : group.tags)
            if (group.name == "Features" && tag.name == "Mono")
                mono = &tag;
    ASSERT_NE(mono, nullptr);
    const std::string kept = mono->name;
    std::string letters;
    // 255 letters of two bytes and the leading "ab" make 512 bytes. The last letter takes bytes
    // 511 and 512, so only its first half would fit.
    for (int k = 0; k < 255; ++k)
        letters += "\xC3\xA9";
    mono->name = "ab" + letters;
    // Called directly, which rewrites the parameter at once and needs no press or tick.
    inspector->updateMetaParameter(mono->tagID);
    // The whole last letter is dropped: 2 + 508 = 510 bytes remain, one fewer than the parameter
    // could hold.
    EXPECT_EQ(coreText("MetaF"), "ab" + letters.substr(0, letters.size() - 2))
        << "the last whole letter ends the text";
    mono->name = kept;
}

// A preset whose file cannot be rewritten (as in a read-only folder; here
// the place of its safety copy is taken by a folder): a tag set or removed
// in the inspector stays as the file keeps it, and the user is told.
TEST_F(PresetInspector, ATagEditThePresetFileCannotTakeIsNotShownAndIsReported)
{
    const int64_t glide = tagNamed("Features", "Glide");
    const int64_t legato = tagNamed("Features", "Legato");
    const int64_t bright = tagNamed("Character", "Bright");
    const std::string file = padsFolder() + "/Omega.qxp";
    const std::string before = fileText(file);
    // The folder is given a folder inside, so it cannot be cleared away like a plain file or an
    // empty folder.
    fs::create_directories(file + ".bkp/in the way");
    // The first tick brings up the box, if there is one. The headline is compared before the
    // command closes the box, and the last tick completes the closing, so the next call sees the
    // result of its own edit and not an old box.
    const auto reported = [this]
    {
        viewMan->windowTick();
        const AM_View_IModalMessageBox* box = viewMan->getCurrentModalBox();
        const bool told = box && box->getHeadline() == "Tag not saved";
        viewMan->performCommand(AM_fourCharCode("mmCC"), nullptr);
        viewMan->windowTick();
        return told;
    };

    pressTag(inspector->getFeaturesSection(), "Legato");
    EXPECT_FALSE(stored(legato)) << "a tag the file does not take is not set";
    EXPECT_TRUE(reported());
    pressTag(inspector->getFeaturesSection(), "Glide");
    EXPECT_TRUE(stored(glide)) << "a tag the file keeps is not removed";
    EXPECT_TRUE(reported());
    // Dark and Bright exclude each other, so setting one also means removing the other. A refused
    // edit must leave both halves undone.
    pressTag(inspector->getCharacterSection(), "Dark");
    EXPECT_TRUE(stored(bright)) << "nor is the tag that its opposite would replace";
    EXPECT_FALSE(stored(tagNamed("Character", "Dark")));
    EXPECT_TRUE(reported());
    // Gives any pending update the time to run, so the check below would notice a refused tag that
    // turned up late.
    ticks(2);
    EXPECT_EQ(buttonTexts(inspector->getFeaturesSection()),
              (std::vector<std::string>{"Mono", "Glide"}));
    EXPECT_EQ(fileText(file), before);

    // With the obstacle gone the same edit succeeds, which shows that the refusals came from the
    // file and not from the tag.
    fs::remove_all(file + ".bkp");
    pressTag(inspector->getFeaturesSection(), "Legato");
    EXPECT_TRUE(stored(legato));
    EXPECT_FALSE(reported());
}

// While another program holds the library's write lock, a tag removed in
// the inspector stays stored and shown, and a box says the library could
// not store the change, as one for a tag set says it could not set it.
TEST_F(PresetInspector, ATagChangeTheBusyLibraryRefusesIsNotShownAndIsReported)
{
    const int64_t glide = tagNamed("Features", "Glide");
    const int64_t legato = tagNamed("Features", "Legato");
    const std::string before = fileText(padsFolder() + "/Omega.qxp");
    // A second connection to the same database file plays the part of the other program.
    AM_Sqlite::Connection other = AM_Sqlite::openDatabase(library()->getDatabase()->impl().path());
    // Takes the write lock at once although nothing is written. It is held until the COMMIT below,
    // so both edits run into it.
    AM_Sqlite::execute(other, "BEGIN IMMEDIATE;");
    // Returns a copy of the headline, as the box is closed before the caller compares it. The text
    // is needed here because removing and setting report differently; "-" means no box.
    const auto told = [this]
    {
        viewMan->windowTick();
        const AM_View_IModalMessageBox* box = viewMan->getCurrentModalBox();
        const std::string headline = box ? box->getHeadline() : "-";
        viewMan->performCommand(AM_fourCharCode("mmCC"), nullptr);
        viewMan->windowTick();
        return headline;
    };
    pressTag(inspector->getFeaturesSection(), "Glide");
    EXPECT_EQ(told(), "Tag could not be removed.");
    pressTag(inspector->getFeaturesSection(), "Legato");
    EXPECT_EQ(told(), "Tag could not be set.");
    // The lock is released before the checks, so they read the library in its normal state.
    AM_Sqlite::execute(other, "COMMIT;");
    EXPECT_TRUE(stored(glide));
    EXPECT_FALSE(stored(legato));
    ticks(2);
    EXPECT_EQ(buttonTexts(inspector->getFeaturesSection()),
              (std::vector<std::string>{"Mono", "Glide"}));
    // The file is unchanged as well, so the database and the metadata block still agree after both
    // refusals.
    EXPECT_EQ(fileText(padsFolder() + "/Omega.qxp"), before);
}

TEST_F(PresetInspector, NoTagIsWrittenWhileTheLibraryIsNotReady)
{
    const int64_t glide = tagNamed("Features", "Glide");
    const std::string before = fileText(padsFolder() + "/Omega.qxp");
    setDatabaseState(2);
    // Calls the methods directly, past the menu whose items would be disabled in this state, so it
    // is their own check that is tested.
    inspector->removeTag(glide);
    inspector->setTag(tagNamed("Features", "Legato"));
    // The library is made ready again before it is asked what it has stored.
    setDatabaseState(6);
    EXPECT_TRUE(stored(glide));
    EXPECT_FALSE(stored(tagNamed("Features", "Legato")));
    EXPECT_EQ(fileText(padsFolder() + "/Omega.qxp"), before);
}

TEST_F(PresetInspector, ASearchFromTheTagsOpensItsFirstCategory)
{
    // Lies beside the inspector as a view of its own, to show that the request for a category
    // reaches other controls.
    auto& recorder = addView<CategoryRecorder>({300, 0, 10, 10});
    // The search is named after the current folder.
    library()->setCurrentFolder(folder("\\Local\\Pads"));
    // Kept as a copy, because making the search selects another folder.
    const std::string scope = library()->currentFolderPath;
    ASSERT_NE(library()->getCurrentFolder(), library()->getRoot());
    pressTag(inspector->getCategoriesSection(), "Create Search from Tags");
    const int64_t bass = groupNamed("Bass");
    // The first category tag is "Bass:Synth Bass", so its sub-group is opened and not
    // "Categories". Comparing the whole list also shows that the request came exactly once.
    EXPECT_EQ(recorder.opened, std::vector<int64_t>{bass});
    const auto& history = library()->getDatabase()->impl().searchHistory();
    ASSERT_NE(history, nullptr);
    ASSERT_FALSE(history->items().empty());
    const AM_Presets::SearchItem* made = nullptr;
    // Takes the last item that has tags, since the history may also hold searches without any. The
    // pointer does not own the item; the history keeps it alive.
    for (const auto& item : history->items())
        if (!item->tagsIncluded.empty())
            made = item.get();
    ASSERT_NE(made, nullptr);
    const std::vector<int64_t> expected{tagNamed("Bass", "Synth Bass"), tagNamed("Lead", "Lead"),
                                        tagNamed("Features", "Mono"), tagNamed("Features", "Glide"),
                                        tagNamed("Character", "Bright")};
    // Checks that each tag is there, in any order.
    for (int64_t tag : expected)
        EXPECT_NE(std::find(made->tagsIncluded.begin(), made->tagsIncluded.end(), tag),
                  made->tagsIncluded.end())
            << tag;
    EXPECT_EQ(made->name, scope + "*");
    EXPECT_TRUE(made->searchPath.empty());
    PresetFolder* selected = library()->getSelectedFolder();
    ASSERT_NE(selected, nullptr);
    ASSERT_NE(selected->getSearchItem(), nullptr);
    // Compares the objects themselves: the selected folder must show the very search found in the
    // history, not an equal one.
    EXPECT_EQ(selected->getSearchItem().get(), made);
    // The search finds the preset that carries all these tags.
    EXPECT_EQ(itemNames(), std::vector<std::string>{"Omega"});
    EXPECT_EQ(viewMan->getCurrentControl(), nullptr);

    // A preset without tags makes a search without tags and opens nothing.
    recorder.opened.clear();
    // The search is still selected and lists only Omega, so load could not find Alpha without
    // going back to its folder.
    selectFolder("\\Local\\Pads");
    load("Alpha");
    ticks(2);
    // There is no tag button to press, which is why the menu is opened from a section header.
    ASSERT_EQ(firstButton(inspector->getCategoriesSection()), nullptr);
    pressHeader(inspector->getFeaturesSection(), "Create Search from Tags");
    EXPECT_TRUE(recorder.opened.empty());
}

TEST_F(PresetInspector, TextInputAndRebuildMessages)
{
    // Must exist before the message is sent, or the line would be logged unheard.
    qxr_test::LogCapture log;
    inspector->receiveMessage(nullptr, AM_ViewMsg::kTextInputDone, 0, nullptr);
    EXPECT_TRUE(log.contains("unsupported meta data type for text input."));
    // A change of the current preset rebuilds on the next tick.
    inspector->receiveMessage(nullptr, AM_LibraryMessage::kCurrentPresetChanged, 0, nullptr);
    // The message only sets the request; the tick below does the work and clears it.
    EXPECT_TRUE(inspector->isRebuildPending());
    ticks(1);
    EXPECT_FALSE(inspector->isRebuildPending());
    ASSERT_NE(inspector->getContent(), nullptr);
    EXPECT_EQ(text(inspector->getNameField()), "Omega");
    // Hiding the panel (message 45) rebuilds it.
    inspector->showForLayer(false, kAllLayers, false);
    inspector->receiveMessage(nullptr, AM_ViewMsg::kLayerChanged, 0, nullptr);
    EXPECT_TRUE(inspector->isRebuildPending());
    ticks(1);
    EXPECT_FALSE(inspector->getNameField()->isVisible(false));
    // A parameter update only refreshes.
    inspector->setParameterValue(1, "x");
    // An update without a tag has nothing to rewrite, so the id stays at -1 while the refresh
    // waits for its tick.
    EXPECT_TRUE(inspector->isUpdatePending());
    EXPECT_EQ(inspector->getPendingTagID(), -1);
}

} // namespace
