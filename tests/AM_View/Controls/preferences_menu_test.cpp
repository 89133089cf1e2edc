// The preferences list over the editor's real preference store in a data
// folder of its own: geometry and scrolling, the skin's list properties,
// the groups, names and value texts, the value popup and what a choice
// does, the base-latency advice, and a picture.
#include "AM_View/AM_Colour.h"
#include "AM_View/Controls/AM_View_Label.h"
#include "AM_View/Controls/AM_View_PreferencesMenu.h"
#include "AM_View/Controls/ControlSweepRig.h"
#include "AM_View/Controls/MenuRig.h"
#include "ObjectLibrary/AM_PreferencesView.h"
#include "support/FileSizeLimit.h"
#include "support/LogCapture.h"
#include "support/PngFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace
{

// Notes the scale and gamma asked for and the full redraws.
class ChoiceViewMan : public qxr_test::RecordingMenuViewMan
{
public:
    using RecordingMenuViewMan::RecordingMenuViewMan;
    void setScale(float newScale) override
    {
        scales.push_back(newScale);
        RecordingMenuViewMan::setScale(newScale);
    }
    void setGraphicsGamma(int32_t index) override
    {
        gammas.push_back(index);
        RecordingMenuViewMan::setGraphicsGamma(index);
    }
    void redrawAll() override
    {
        ++redraws;
        RecordingMenuViewMan::redrawAll();
    }
    std::vector<float> scales;
    std::vector<int32_t> gammas;
    int redraws = 0;
};

class PreferencesMenus : public qxr_test::MenuRig
{
protected:
    void SetUp() override
    {
        MenuRig::SetUp();
        // The core's skin name: a text parameter of eight bytes.
        const int32_t core = provider.addModule("PCore");
        gfile = static_cast<int32_t>(
            provider.addParameter(core, "GFile", AM_ParamType::kTextBlock, 0, 8, 0).ParamID);
        // The editor's stored size, as the core keeps it: -3 to 10 for 70% to 200%.
        gscale = static_cast<int32_t>(
            provider.addParameter(core, "GScale", AM_ParamType::kInteger, -3, 10, 0).ParamID);
        viewMan = std::make_unique<ChoiceViewMan>(&provider);
        viewMan->registerControls();
        viewMan->setScriptPath(AM_ViewMan::kFontsFolder, fonts.path);
        pane = new qxr_test::TestPane(viewMan.get(), {0, 0, 400, 300});
        viewMan->addControl(pane, nullptr);
        pane->showForLayer(true, kAllLayers, false);
        nameProduct();
        viewMan->registerViewsPreferenceListeners();
    }
    void TearDown() override
    {
        viewMan->unregisterViewsPreferenceListeners();
        MenuRig::TearDown();
    }
    ChoiceViewMan& choices() { return static_cast<ChoiceViewMan&>(*viewMan); }
    AM_View_PreferencesMenu&
    list(const std::vector<std::pair<const char*, const char*>>& properties = {},
         const AM_Rect& r = {0, 0, 50, 260})
    {
        auto& m = add<AM_View_PreferencesMenu>(r);
        m.setEditMode(false);
        for (const auto& [name, value] : properties)
            m.setProperty(name, 0, value);
        m.showForLayer(true, kAllLayers, false);
        return m;
    }
    static std::vector<std::string> groupNames(const AM_View_PreferencesMenu& m)
    {
        std::vector<std::string> names;
        for (const auto& group : m.getGroups())
            names.push_back(group->name);
        return names;
    }
    static const AM_View_PreferencesMenu::PreferencesMenuGroup*
    group(const AM_View_PreferencesMenu& m, const char* name)
    {
        for (const auto& g : m.getGroups())
            if (g->name == name)
                return g.get();
        return nullptr;
    }
    static std::vector<std::string> rowNames(const AM_View_PreferencesMenu& m,
                                             const AM_View_PreferencesMenu::PreferencesMenuGroup& g)
    {
        std::vector<std::string> names;
        for (const AM_PrefRec* record : g.rows)
            names.push_back(m.shownName(*record));
        return names;
    }
    void paint(AM_View_PreferencesMenu& m)
    {
        AM_AGG_Context context(400, 300);
        m.draw(&context);
    }
    // The value cell of the row with that key, after a paint.
    const AM_View_PreferencesMenu::ValueCell* cell(AM_View_PreferencesMenu& m, const char* key)
    {
        for (const auto& c : m.getValueCells())
            if (c.record && std::string(c.record->key.c_str()) == key)
                return &c;
        return nullptr;
    }
    std::string preferencesFile() const
    {
        std::ifstream in(support("com.vexo.QuintarXR.Preferences.txt"));
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    int32_t gfile = 0;
    int32_t gscale = 0;
};

TEST_F(PreferencesMenus, TheWidthFollowsTheHeaderAndTheRowGeometryIsShared)
{
    AM_View_PreferencesMenu& m = list();
    EXPECT_EQ(m.getRect()->w, 217.0f) << "200 + 0 + 15 + 2 x 1, whatever the skin's width";
    AM_View_PreferencesMenu& narrow = list({{"headerWidth", "20"}});
    EXPECT_EQ(narrow.getRect()->w, 100.0f);
    narrow.setProperty("gapYRow", 0, "7");
    EXPECT_EQ(AM_View_PreferencesMenu::gapYRow, 7.0f) << "one value for every list";
    m.setProperty("gapYRow", 0, "5");
    m.setProperty("nameTextAlignment", 0, "7");
    EXPECT_EQ(m.getNameTextAlignment(), 2);
}

TEST_F(PreferencesMenus, ListPropertiesAreParsedOrRefusedWithTheirLines)
{
    qxr_test::LogCapture log;
    AM_View_PreferencesMenu& m = list({{"AddToGroup", "no arrow"},
                                       {"ValueDisplayName", "key->text"},
                                       {"PreferenceDisplayName", "SmoothMidiCtrls->A Smoothing"},
                                       {"ValueDisplayName", "All:YES->On"},
                                       {"ValueDisplayName", "Text Antialiasing:YES->Smooth"},
                                       {"AddToGroup", "AllViews->Display"},
                                       {"AddToGroup", "All->Display"}});
    EXPECT_TRUE(log.contains("AM_View_PreferencesMenu::setProperty no delimiter '->' found, will "
                             "ignore: no arrow"));
    EXPECT_TRUE(log.contains(
        "AM_View_PreferencesMenu::setProperty no delimiter ':' found, will ignore: key->text"));
    EXPECT_STREQ(m.findValueDisplayName("MouseWheel Raster", "YES"), "On");
    EXPECT_STREQ(m.findValueDisplayName("Text Antialiasing", "YES"), "Smooth");
    EXPECT_EQ(m.findValueDisplayName("Text Antialiasing", "NO"), nullptr);
    std::string script;
    m.outputProperties(&script);
    const std::string name = m.getName();
    EXPECT_NE(script.find("name='AddToGroup' id='0' value='AllViews->Display'"), std::string::npos);
    EXPECT_NE(script.find("name='ValueDisplayName' id='0' value='All:YES->On'"), std::string::npos);
    EXPECT_NE(script.find("name='PreferenceDisplayName' id='0' value='SmoothMidiCtrls->A "
                          "Smoothing'"),
              std::string::npos);
    EXPECT_NE(script.find("name='padding' id='0' value='1'"), std::string::npos);
    // The fifteen keys hidden by the list itself, once it has been shown.
    size_t ignored = 0;
    for (size_t at = script.find("AddToPreferenceIgnoreList"); at != std::string::npos;
         at = script.find("AddToPreferenceIgnoreList", at + 1))
        ++ignored;
    EXPECT_EQ(ignored, 15u);
    EXPECT_NE(script.find("value='LayerSelector'"), std::string::npos);
    EXPECT_LT(script.find("value='LayerSelector'"), script.find("value='Consolidate Library'"));
    // Texts are cut to 30 characters.
    m.setProperty("PreferenceDisplayName", 0,
                  "Generational Save->A name that is far longer than thirty");
    m.buildGroups();
    const auto* browser = group(m, "PresetBrowser");
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(rowNames(m, *browser).front().size(), 30u);
}

// A text cut to the 30 bytes the list keeps ends before a character that
// would not fit whole: the list shows and writes valid UTF-8, never half of
// an "é".
TEST_F(PreferencesMenus, ListTextsAreCutAtACharacterBoundary)
{
    const std::string longText = std::string(29, 'a') + "\xC3\xA9zz"; // "é" at bytes 29 and 30
    const std::string kept(29, 'a');
    const struct
    {
        const char* property;
        std::string prefix;
    } cases[] = {{"PreferenceDisplayName", "SmoothMidiCtrls->"},
                 {"AddToGroup", "AudioPrefs->"},
                 {"ValueDisplayName", "All:YES->"},
                 {"AddToGroupIgnoreList", ""},
                 {"AddToPreferenceIgnoreList", ""}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.property);
        AM_View_PreferencesMenu& m = list({{c.property, (c.prefix + longText).c_str()}});
        std::string script;
        m.outputProperties(&script);
        EXPECT_NE(script.find(std::string("name='") + c.property + "' id='0' value='" + c.prefix +
                              kept + "'"),
                  std::string::npos)
            << script;
    }
    AM_View_PreferencesMenu& named =
        list({{"PreferenceDisplayName", ("SmoothMidiCtrls->" + longText).c_str()}});
    const AM_PrefRec* smoothing =
        viewMan->getPreferencesView()->getSetupPreferences("AudioPrefs", "SmoothMidiCtrls", 0);
    ASSERT_NE(smoothing, nullptr);
    EXPECT_EQ(std::string(named.shownName(*smoothing)), kept);
}

// A copy made in the skin editor keeps the groups, names, value texts and
// hidden sections and keys the skin gave the list: it writes what the list
// writes and, shown as it is made, shows the same groups.
TEST_F(PreferencesMenus, ACloneKeepsTheListsContent)
{
    AM_View_PreferencesMenu& m = list({{"AddToGroup", "AllViews->Display"},
                                       {"AddToGroup", "All->Display"},
                                       {"PreferenceDisplayName", "SmoothMidiCtrls->A Smoothing"},
                                       {"ValueDisplayName", "All:YES->On"},
                                       {"AddToGroupIgnoreList", "PresetBrowser"},
                                       {"AddToPreferenceIgnoreList", "Graphics Gamma"},
                                       {"headerWidth", "300"}});
    auto* copy = dynamic_cast<AM_View_PreferencesMenu*>(m.clone(false, nullptr, 10, 10));
    ASSERT_NE(copy, nullptr);
    std::string original, copied;
    m.outputProperties(&original);
    copy->outputProperties(&copied);
    // The copy names the list it was made from; the rest is the same.
    const std::string prototype = std::string("\nPROPERTY control='") + copy->getName() +
                                  "' name='prototype' id='0' value='" + m.getName() + "'";
    ASSERT_EQ(copied.find(prototype), 0u) << copied;
    copied.erase(0, prototype.size());
    for (size_t at = 0; (at = original.find(m.getName(), at)) != std::string::npos;)
    {
        original.replace(at, std::strlen(m.getName()), copy->getName());
        at += std::strlen(copy->getName());
    }
    EXPECT_EQ(copied, original);
    EXPECT_EQ(groupNames(*copy), groupNames(m));
    const auto* display = group(*copy, "Display");
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(rowNames(*copy, *display), rowNames(m, *group(m, "Display")));
    const auto raster = std::find_if(
        display->rows.begin(), display->rows.end(),
        [](const AM_PrefRec* r) { return std::string(r->key.c_str()) == "MouseWheel Raster"; });
    ASSERT_NE(raster, display->rows.end());
    EXPECT_EQ(copy->valueText(**raster), "On");
}

TEST_F(PreferencesMenus, GroupsGatherTheirSectionsFirstAndRowsSortByShownName)
{
    AM_View_PreferencesMenu& m = list({{"AddToGroup", "AllViews->Display"},
                                       {"AddToGroup", "All->Display"},
                                       {"PreferenceDisplayName", "SmoothMidiCtrls->A Smoothing"},
                                       {"AddToPreferenceIgnoreList", "Control B Default"}});
    const std::vector<std::string> names = groupNames(m);
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.front(), "Display");
    EXPECT_EQ(std::count(names.begin(), names.end(), "AllViews"), 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), "All"), 0);
    const auto* display = group(m, "Display");
    EXPECT_EQ(rowNames(m, *display),
              (std::vector<std::string>{"DefaultUISize", "Graphics Gamma", "MouseWheel Raster",
                                        "Text Antialiasing"}))
        << "KeyControl is hidden; the rest sorted byte-wise";
    const auto* audio = group(m, "AudioPrefs");
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(rowNames(m, *audio).front(), "A Smoothing");
    const std::vector<std::string> audioRows = rowNames(m, *audio);
    EXPECT_EQ(std::count(audioRows.begin(), audioRows.end(), "Control B Default"), 0);
    EXPECT_EQ(std::count(audioRows.begin(), audioRows.end(), "Control A Default"), 1);
}

// The names a skin gives its rows are that skin's: the list of a skin
// chosen next (a list of its own over the same preferences) names and
// sorts its rows by its own names, or by their keys where it has none, and
// the first list, shown again, by its own.
TEST_F(PreferencesMenus, RowsAreNamedByTheListShowingThem)
{
    AM_View_PreferencesMenu& first =
        list({{"PreferenceDisplayName", "SmoothMidiCtrls->A Smoothing"}});
    ASSERT_NE(group(first, "AudioPrefs"), nullptr);
    ASSERT_EQ(rowNames(first, *group(first, "AudioPrefs")).front(), "A Smoothing");

    AM_View_PreferencesMenu& next =
        list({{"PreferenceDisplayName", "BaseLatencyBuffer16->Base Latency"}});
    const auto* audio = group(next, "AudioPrefs");
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(rowNames(next, *audio),
              (std::vector<std::string>{"Base Latency", "Control A Default", "Control B Default",
                                        "SmoothMidiCtrls"}));

    first.showForLayer(true, kAllLayers, false);
    EXPECT_EQ(rowNames(first, *group(first, "AudioPrefs")),
              (std::vector<std::string>{"A Smoothing", "BaseLatencyBuffer16", "Control A Default",
                                        "Control B Default"}));
}

TEST_F(PreferencesMenus, ValueTextsAndThePopupFollowTheOptions)
{
    AM_View_PreferencesMenu& m = list({{"ValueDisplayName", "All:YES->On"}});
    AM_PrefRec* raster =
        viewMan->getPreferencesView()->getSetupPreferences("All", "MouseWheel Raster", 0);
    ASSERT_NE(raster, nullptr);
    EXPECT_EQ(m.valueText(*raster), "On");
    raster->value = "maybe";
    EXPECT_EQ(m.valueText(*raster), "-select-");
    m.openValuePopup(*raster, {5, 5});
    std::vector<const AM_MenuEntry*> items = menus().entries();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_STREQ(items[0]->text, "NO");
    EXPECT_STREQ(items[1]->text, "On");
    EXPECT_EQ(items[0]->command, 0x10005);
    EXPECT_EQ(items[0]->flags & 0x60000u, 0x60000u) << "no option matches: option 0 is checked";
    EXPECT_EQ(items[1]->flags & 0x60000u, 0x20000u);
}

// Choosing "120%" scales the editor by 1.2 and stores the choice in the
// preferences file, and so does a choice of gamma. The list stands away
// from the window's corner: the popup opens where the value cell was
// pressed.
TEST_F(PreferencesMenus, AChoiceIsAppliedAndStored)
{
    AM_View_PreferencesMenu& m = list({{"AddToGroup", "AllViews->Display"}}, {100, 40, 50, 260});
    paint(m);
    const auto* size = cell(m, "DefaultUISize");
    ASSERT_NE(size, nullptr);
    const AM_Point press{100 + size->rect.x + 5, 40 + size->rect.y + 3};
    ASSERT_TRUE(m.mouseDown(press, 0));
    ASSERT_EQ(m.getCurrentEditPreference(), size->record);
    EXPECT_FLOAT_EQ(viewMan->getMenuPosition().x, press.x);
    EXPECT_FLOAT_EQ(viewMan->getMenuPosition().y, press.y);
    const AM_MenuEntry* item = menus().entry("120%");
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(m.handleMenuCommand({}, AM_MenuType_ControlMenu, 1, item));
    ASSERT_EQ(choices().scales.size(), 1u);
    EXPECT_NEAR(choices().scales[0], 1.2f, 1e-5f);
    EXPECT_STREQ(viewMan->getPreference("AllViews", "DefaultUISize", 0), "120%");
    EXPECT_NE(preferencesFile().find("AllViews:DefaultUISize:120%"), std::string::npos)
        << preferencesFile();
    EXPECT_GE(choices().redraws, 1);

    const auto* gamma = cell(m, "Graphics Gamma");
    ASSERT_NE(gamma, nullptr);
    m.mouseDown({100 + gamma->rect.x + 5, 40 + gamma->rect.y + 3}, 0);
    EXPECT_TRUE(m.handleMenuCommand({}, AM_MenuType_ControlMenu, 1, menus().entry("dark")));
    EXPECT_EQ(choices().gammas, (std::vector<int32_t>{3}));
    EXPECT_NE(preferencesFile().find("AllViews:Graphics Gamma:dark"), std::string::npos)
        << preferencesFile();
}

// The size chosen in the list is the one the editor shows and the one it
// reopens at: the core's stored size follows, also when the view menu had
// stored another one before (which would otherwise win at the reopening).
TEST_F(PreferencesMenus, AChosenSizeIsStoredAsTheEditorsSize)
{
    AM_View_PreferencesMenu& m = list({{"AddToGroup", "AllViews->Display"}});
    for (const auto& [stored, choice, kept] :
         {std::tuple{0.0f, "150%", 5.0f}, std::tuple{-1.0f, "200%", 10.0f},
          std::tuple{4.0f, "70%", -3.0f}})
    {
        SCOPED_TRACE(choice);
        provider.setValue(gscale, stored);
        paint(m);
        const auto* size = cell(m, "DefaultUISize");
        ASSERT_NE(size, nullptr);
        ASSERT_TRUE(m.mouseDown({size->rect.x + 5, size->rect.y + 3}, 0));
        ASSERT_TRUE(m.handleMenuCommand({}, AM_MenuType_ControlMenu, 1, menus().entry(choice)));
        EXPECT_EQ(provider.value(gscale), kept);
        EXPECT_STREQ(viewMan->getPreference("AllViews", "DefaultUISize", 0), choice);
    }
}

// A choice the full disk keeps out of the preferences file keeps the old
// value and tells the user so with a message box, whatever the choice does.
TEST_F(PreferencesMenus, AChoiceThatCannotBeSavedKeepsItsValueAndSaysSo)
{
    viewMan->addTheme("QuintarXR.txt", "Plain", 0, false);
    viewMan->addTheme("/data/Themes/Night/Scripts/QuintarXR.txt", "Night", 1, false);
    viewMan->unregisterViewsPreferenceListeners();
    viewMan->registerViewsPreferenceListeners();
    AM_View_PreferencesMenu& m = list({}, {0, 0, 50, 2000});
    paint(m);
    const std::pair<const char*, const char*> choices[] = {
        {"Text Antialiasing", "NO"}, {"Graphics Gamma", "dark"}, {"DefaultSkin", "Night"}};
    size_t boxes = 0;
    for (const auto& [key, choice] : choices)
    {
        SCOPED_TRACE(key);
        const auto* c = cell(m, key);
        ASSERT_NE(c, nullptr);
        const std::string before = c->record->value.c_str();
        ASSERT_TRUE(m.mouseDown({c->rect.x + 5, c->rect.y + 3}, 0));
        const AM_MenuEntry* item = menus().entry(choice);
        ASSERT_NE(item, nullptr);
        {
            qxr_test::FileSizeLimit fullDisk(16);
            EXPECT_TRUE(m.handleMenuCommand({}, AM_MenuType_ControlMenu, 1, item));
        }
        EXPECT_EQ(c->record->value.c_str(), before);
        EXPECT_EQ(viewMan->getQueuedModalBoxCount(), ++boxes);
    }
}

TEST_F(PreferencesMenus, AMenuCommandWithoutAPreferenceIsLogged)
{
    qxr_test::LogCapture log;
    AM_View_PreferencesMenu& m = list();
    AM_MenuEntry entry;
    entry.command = 0x10005;
    EXPECT_TRUE(m.handleMenuCommand({}, AM_MenuType_ControlMenu, 1, &entry));
    EXPECT_TRUE(log.contains("ERROR!! Well, currentEditPref should not be null at this point.."));
}

TEST_F(PreferencesMenus, TheBaseLatencyRowFillsTheAdviceLabel)
{
    viewMan->setUpTopControl({0, 0, 400, 300});
    ASSERT_NE(viewMan->getRootView(), nullptr);
    auto* label = new AM_View_Label(viewMan.get(), {0, 270, 400, 20});
    label->setName(AM_View_PreferencesMenu::kInfoLabel);
    viewMan->getRootView()->addChild(label, kAllLayers, false);
    AM_View_PreferencesMenu& m = list({}, {0, 0, 50, 2000});
    paint(m);
    EXPECT_STREQ(label->getText(), AM_View_PreferencesMenu::kAdvice);
    AM_View_PreferencesMenu& without = list({{"AddToGroupIgnoreList", "AudioPrefs"}});
    m.showForLayer(false, kAllLayers, false);
    paint(without);
    EXPECT_STREQ(label->getText(), "");
}

TEST_F(PreferencesMenus, TheWheelAndTheButtonsScrollWithinTheContent)
{
    // Value cells narrow enough to end before the scroll bar.
    AM_View_PreferencesMenu& m = list({{"valueWidth", "60"}}, {0, 0, 50, 120});
    paint(m);
    const float lowest = 120.0f - 2.0f - static_cast<float>(m.contentHeight());
    ASSERT_LT(lowest, 0.0f);
    m.setProperty("scrollSpeed", 0, "1");
    m.mouseWheel(-1, 0);
    EXPECT_EQ(m.getScrollOffset(), 0.0f) << "a step of one pixel does nothing";
    m.setProperty("scrollSpeed", 0, "10");
    m.mouseWheel(-1, 0);
    EXPECT_EQ(m.getScrollOffset(), -10.0f);
    const AM_Point upButton{m.getRect()->x + 205, m.getRect()->y + 3};
    for (int i = 0; i < 10; ++i)
        m.mouseDown(upButton, 0);
    EXPECT_EQ(m.getScrollOffset(), 0.0f);
    const AM_Point downButton{m.getRect()->x + 205, m.getRect()->y + m.getDownButtonTop() + 3};
    for (int i = 0; i < 200; ++i)
        m.mouseDown(downButton, 0);
    EXPECT_EQ(m.getScrollOffset(), lowest);
}

// A content that exactly fills the pane puts the handle at the top of its
// track instead of dividing by zero.
TEST_F(PreferencesMenus, AContentThatFillsThePaneKeepsTheHandleAtTheTop)
{
    AM_View_PreferencesMenu& probe = list();
    const int32_t content = probe.contentHeight();
    AM_View_PreferencesMenu& m = list({}, {0, 0, 50, static_cast<float>(content) + 2.0f});
    ASSERT_EQ(m.getScrollPane().h, static_cast<float>(m.contentHeight()));
    AM_AGG_Context context(400, 2000);
    m.draw(&context);
    // The track's first pixel row below the up button is drawn with the
    // handle, which would be missing with a NaN position.
    EXPECT_TRUE(std::isfinite(m.getTrackTop()));
    const uint8_t* px = context.getPixels() +
                        (static_cast<size_t>(m.getTrackTop() + 5) * context.getStride() + 208) * 4;
    EXPECT_GT(px[3], 0);
}

TEST_F(PreferencesMenus, ExpandButtonsFoldTheirGroups)
{
    AM_View_PreferencesMenu& m = list({{"showExpandButtons", "1"}}, {0, 0, 50, 2000});
    paint(m);
    const auto& first = *m.getGroups().front();
    const int32_t open = m.contentHeight();
    m.mouseDown({first.expandButton.x + 2, first.expandButton.y + 2}, 0);
    EXPECT_EQ(first.expanded, 0);
    EXPECT_LT(m.contentHeight(), open);
    m.showForLayer(true, kAllLayers, false);
    EXPECT_EQ(m.getGroups().front()->expanded, 1) << "showing again expands every group";
}

// Without expand buttons drawn no click folds a group: not one at the
// window's corner (where a group that never had a button records its
// empty button), nor one where a button stood before the skin editor
// turned the buttons off.
TEST_F(PreferencesMenus, WithoutExpandButtonsNoClickFoldsAGroup)
{
    AM_View_PreferencesMenu& m = list({{"showExpandButtons", "1"}}, {0, 0, 50, 2000});
    paint(m);
    const AM_Rect button = m.getGroups().front()->expandButton;
    ASSERT_GT(button.w, 0.0f);
    m.setProperty("showExpandButtons", 0, "0");
    paint(m);
    m.mouseDown({button.x + 2, button.y + 2}, 0);
    EXPECT_EQ(m.getGroups().front()->expanded, 1) << "where the button was";

    AM_View_PreferencesMenu& plain = list({}, {0, 0, 50, 2000});
    paint(plain);
    plain.mouseDown({0, 0}, 0);
    for (const auto& g : plain.getGroups())
        EXPECT_EQ(g->expanded, 1) << g->name;
}

TEST_F(PreferencesMenus, APictureOfTheList)
{
    for (const auto& [name, rgba] : std::vector<std::pair<const char*, uint32_t>>{
             {"black", 0x000000FF}, {"white", 0xFFFFFFFF}, {"red", 0xFF0000FF}})
        viewMan->addColour(new AM_Colour(viewMan.get(), name, rgba));
    AM_View_PreferencesMenu& m = list({{"AddToGroup", "AllViews->Display"},
                                       {"AddToGroup", "All->Display"},
                                       {"showExpandButtons", "1"},
                                       {"font", ""},
                                       {"propertyNameWidth", "110"},
                                       {"valueWidth", "60"}},
                                      {0, 0, 50, 300});
    auto colour = [&](const char* name, uint32_t rgba)
    {
        auto* c = new AM_Colour(viewMan.get(), name, rgba);
        viewMan->addColour(c);
        return c;
    };
    m.setColour(colour("pBack", 0x303840FF), 0);
    m.setColour(colour("pBorder", 0x8090A0FF), 1);
    m.setColour(colour("pText", 0xF0E0A0FF), 2);
    m.setColour(colour("pPane", 0x20242AFF), 3);
    m.setColour(colour("pHeaderText", 0xFFFFFFFF), 7);
    m.setColour(colour("pHeader", 0x405060FF), 8);
    m.setColour(colour("pName", 0xD0D0D0FF), 9);
    AM_AGG_Context context(240, 300);
    m.draw(&context);
    EXPECT_TRUE(qxr_test::writePng(std::string(QXR_TEST_OUTPUT_DIR) + "/preferences_menu.png",
                                   context.getPixels(), context.getWidth(), context.getHeight()));
    EXPECT_FALSE(m.getValueCells().empty());
}

} // namespace

namespace
{

// A skin chosen in the list names itself in the core's text parameter, cut
// to the parameter's size at a character boundary and terminated.
TEST_F(PreferencesMenus, AChosenSkinIsNamedInTheCoreCutAtACharacterBoundary)
{
    viewMan->addTheme("QuintarXR.txt", "Plain", 0, false);
    viewMan->addTheme("/data/Themes/Night/Scripts/QuintarXR.txt",
                      "\xC3\x84\xC3\x96\xC3\x9C\xC3\x84", 1, false);
    viewMan->unregisterViewsPreferenceListeners();
    viewMan->registerViewsPreferenceListeners();
    AM_View_PreferencesMenu& m = list({{"valueWidth", "60"}}, {0, 0, 50, 2000});
    paint(m);
    const auto* skin = cell(m, "DefaultSkin");
    ASSERT_NE(skin, nullptr);
    ASSERT_TRUE(m.mouseDown({skin->rect.x + 5, skin->rect.y + 3}, 0));
    const AM_MenuEntry* night = menus().entry("\xC3\x84\xC3\x96\xC3\x9C\xC3\x84");
    ASSERT_NE(night, nullptr);
    EXPECT_TRUE(m.handleMenuCommand({}, AM_MenuType_ControlMenu, 1, night));
    // Eight bytes hold three two-byte characters and the terminator.
    EXPECT_EQ(provider.text(gfile), "\xC3\x84\xC3\x96\xC3\x9C");
    EXPECT_STREQ(viewMan->getPreference("AllViews", "DefaultSkin", 0),
                 "\xC3\x84\xC3\x96\xC3\x9C\xC3\x84");
}

// A skin whose name is longer than a preference keeps (31 bytes) is offered
// by its cut name; chosen, it is loaded, and it is the one the stored
// default names when the next editor opens.
TEST_F(PreferencesMenus, ASkinWithALongNameIsChosenByTheNameTheListKeeps)
{
    const std::string longName = "Midnight Blue High Contrast Edition"; // 35 bytes
    const std::string path = "/data/Themes/Midnight/Scripts/QuintarXR.txt";
    viewMan->addTheme("QuintarXR.txt", "Plain", 0, false);
    viewMan->addTheme(path, longName.c_str(), 1, false);
    viewMan->unregisterViewsPreferenceListeners();
    viewMan->registerViewsPreferenceListeners();
    AM_View_PreferencesMenu& m = list({}, {0, 0, 50, 2000});
    paint(m);
    const auto* skin = cell(m, "DefaultSkin");
    ASSERT_NE(skin, nullptr);
    ASSERT_TRUE(m.mouseDown({skin->rect.x + 5, skin->rect.y + 3}, 0));
    const std::string offered = longName.substr(0, 31);
    const AM_MenuEntry* item = menus().entry(offered.c_str());
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(m.handleMenuCommand({}, AM_MenuType_ControlMenu, 1, item));
    EXPECT_EQ(viewMan->getPendingThemeLoad(), 1);
    EXPECT_EQ(viewMan->getPreference("AllViews", "DefaultSkin", 0), offered);

    provider.block(gfile).assign(provider.block(gfile).size(), 0); // a new instance
    std::string chosen;
    EXPECT_EQ(viewMan->chooseSkin(chosen), 1u);
    EXPECT_EQ(chosen, path);
}

// The menu starts with the names 10 from the left, expand buttons as high
// as a row and a scroll of 10 a notch, none of them its property's default:
// each default set in the inspector is kept in the skin. The header height
// follows the font and is not read from the skin.
class PreferencesMenuSkin : public qxr_test::ControlSweepRig
{
};

TEST_F(PreferencesMenuSkin, EveryPropertySetToItsDefaultInTheInspectorComesBackFromTheSkin)
{
    expectEveryDefaultSetInTheInspectorComesBack("PreferencesMenu", {"headerHeight"});
}

} // namespace
