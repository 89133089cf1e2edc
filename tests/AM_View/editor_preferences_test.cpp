// The view manager's own preferences: the table it offers, registering its
// defaults and listeners, audio preferences passed on to the audio side, the
// graphics gamma, the key control, the default skin and the theme list, the
// theme fallback of graphics, the MIDI assignment file and MIDI-learn
// requests.
#include "AM_View/AM_ShapeCirc.h"
#include "AM_View/TickRig.h"
#include "ObjectLibrary/AM_PreferencesView.h"
#include "ObjectLibrary/MidiAssignMap.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using qxr_test::LogCapture;
using qxr_test::TickRig;

// Fixture for the view manager's preferences, run on the rig. The helpers turn results into plain
// text or fixed setups, so that each test can compare them in one line.
class EditorPreferences : public TickRig
{
protected:
    // Flattens each offered row to "section/key=default", for example "AllViews/KeyControl=NO".
    // Comparing the resulting vectors checks the content, the number and the order of the rows at
    // once.
    std::vector<std::string> offered()
    {
        std::vector<const AM_PrefDefault*> rows;
        viewMan().collectPreferences(rows);
        std::vector<std::string> lines;
        lines.reserve(rows.size());
        for (const AM_PrefDefault* row : rows)
            lines.push_back(std::string(row->section.c_str()) + "/" + row->key.c_str() + "=" +
                            row->defaultValue.c_str());
        return lines;
    }
    const char* preference(const char* section, const char* key)
    {
        return viewMan().getPreference(section, key, 0);
    }
    // Registers two themes with different paths, Classic at index 0 and Night at index 1. Two is
    // the smallest number for which a skin choice is offered.
    void twoThemes()
    {
        viewMan().addTheme("QuintarXR.txt", "Classic", 0, false);
        viewMan().addTheme("/data/Themes/Night/Scripts/QuintarXR.txt", "Night", 1, false);
    }
};

// The rows offered whatever the themes are, in the order expected from collectPreferences. The
// order counts, because the tests compare whole vectors. The skin row is left out since it depends
// on the registered themes.
const std::vector<std::string> kFixedRows = {"AudioPrefs/BaseLatencyBuffer16=YES",
                                             "AudioPrefs/SmoothMidiCtrls=LIGHT",
                                             "AudioPrefs/Control A Default=CC 2 Breath",
                                             "AudioPrefs/Control B Default=CC 11 Expression",
                                             "AllViews/Graphics Gamma=neutral",
                                             "All/MouseWheel Raster=YES",
                                             "AllViews/DefaultUISize=100%",
                                             "AllViews/KeyControl=NO",
                                             "AllViews/Text Antialiasing=YES",
                                             "AudioPrefs/NKS Auto Map=NO",
                                             "AudioPrefs/NKS Colour Fit=NO"};

TEST_F(EditorPreferences, TheSkinIsOfferedOnlyWithTwoThemes)
{
    EXPECT_EQ(offered(), kFixedRows);
    viewMan().addTheme("QuintarXR.txt", "Classic", 0, false);
    EXPECT_EQ(offered(), kFixedRows) << "one theme: no choice";
    viewMan().addTheme("QuintarXR.txt", "Classic again", 0, false);
    EXPECT_EQ(offered(), kFixedRows) << "a path registered twice is kept once";
    viewMan().addTheme("/data/Themes/Night/Scripts/QuintarXR.txt", "Night", 1, false);
    // With a second path registered, the skin row appears ahead of the fixed ones. Its default is
    // Classic, the name from the first registration, not "Classic again".
    std::vector<std::string> withSkin = {"AllViews/DefaultSkin=Classic"};
    withSkin.insert(withSkin.end(), kFixedRows.begin(), kFixedRows.end());
    EXPECT_EQ(offered(), withSkin);
    std::vector<const AM_PrefDefault*> rows;
    viewMan().collectPreferences(rows);
    // An assertion rather than an expectation, because the next line indexes options[1].
    ASSERT_EQ(rows.front()->optionCount, 2);
    EXPECT_STREQ(rows.front()->options[1].c_str(), "Night");
}

TEST_F(EditorPreferences, RegisteringStoresDefaultsAndAsksTheAudioSide)
{
    twoThemes();
    // Stored before registering, and different from the default NO, so the check further down can
    // tell a kept value from a freshly written default.
    viewMan().setPreference("AllViews", "KeyControl", "YES", 0, 1, false);
    viewMan().registerViewsPreferenceListeners();
    EXPECT_STREQ(preference("AllViews", "Graphics Gamma"), "neutral");
    EXPECT_STREQ(preference("AllViews", "DefaultUISize"), "100%");
    EXPECT_STREQ(preference("All", "MouseWheel Raster"), "YES");
    EXPECT_STREQ(preference("AllViews", "KeyControl"), "YES") << "a stored value stays";
    EXPECT_STREQ(preference("AudioPrefs", "SmoothMidiCtrls"), "LIGHT");
    EXPECT_STREQ(preference("PresetBrowser", "ShowJunk"), "NO") << "the setup list too";
    EXPECT_STREQ(preference("AllViews", "DefaultSkin"), "Classic") << "the skin in use";
    // One request for each AudioPrefs row of kFixedRows: the latency buffer, SmoothMidiCtrls,
    // Control A, Control B and the two NKS rows. A new audio row in that table changes this
    // number.
    EXPECT_EQ(recorder().sentWith("COM_REQUEST_AUDIO_PREF"), 6u);
    EXPECT_EQ(recorder().sent.front().addressees, "AudioMan");
    AM_PrefRec* gamma =
        viewMan().getPreferencesView()->getSetupPreferences("AllViews", "Graphics Gamma", 0);
    ASSERT_NE(gamma, nullptr);
    EXPECT_EQ(gamma->ui.displayKind, 2);
    // Five options match the gamma indices 0 to 4 used in the gamma tests, with neutral in the
    // middle at 2.
    EXPECT_EQ(gamma->ui.optionCount, 5u);

    // A change of an audio preference goes to the audio side.
    recorder().sent.clear();
    viewMan().setPreference("AudioPrefs", "SmoothMidiCtrls", "OFF", 0, 3, false);
    ASSERT_EQ(recorder().sentWith("COM_SET_AUDIO_PREF"), 1u);
    EXPECT_EQ(recorder().sent.back().addressees, "AudioMan");
    // The body is key and value joined by a colon; the section is not part of it.
    EXPECT_EQ(recorder().sent.back().body, "SmoothMidiCtrls:OFF");

    LogCapture log;
    viewMan().unregisterViewsPreferenceListeners();
    EXPECT_TRUE(log.contains("AM_ViewMan::unregisterViewsPreferenceListeners"));
    EXPECT_TRUE(log.contains("unregister ViewMan from prefs"));
    recorder().sent.clear();
    // SMOOTH differs from the stored OFF, so this is a real change, and the missing message can
    // only come from the listeners being gone.
    viewMan().setPreference("AudioPrefs", "SmoothMidiCtrls", "SMOOTH", 0, 3, false);
    EXPECT_EQ(recorder().sentWith("COM_SET_AUDIO_PREF"), 0u) << "no longer listening";
}

TEST_F(EditorPreferences, TheDefaultSkinPreferenceSelectsItsTheme)
{
    twoThemes();
    // The notification is called directly, so the test does not depend on registered listeners. It
    // only marks theme 1 as pending; the current theme is checked after the tick.
    viewMan().notifyPreferenceChanged("DefaultSkin", "Night");
    EXPECT_EQ(viewMan().getPendingThemeLoad(), 1);
    // The chosen skin name is also written to the GFile parameter of PCore, and that has already
    // happened before the tick.
    const ParamInfo* skin = provider().findParameter("PCore", "GFile");
    ASSERT_NE(skin, nullptr);
    EXPECT_STREQ(
        static_cast<const char*>(provider().getValuePointer(static_cast<int32_t>(skin->ParamID))),
        "Night");
    tick();
    EXPECT_EQ(viewMan().getCurrentTheme(), 1u);
    // A name that matches no theme leaves nothing pending, shown by -1.
    viewMan().notifyPreferenceChanged("DefaultSkin", "Nowhere");
    EXPECT_EQ(viewMan().getPendingThemeLoad(), -1);
}

// One stored text, the index it should be read as, and whether the reading should log the alert.
struct GammaCase
{
    const char* stored;
    int index;
    bool alert;
};

TEST_F(EditorPreferences, TheGammaIsReadByNameOrCompleteNumber)
{
    // Valid are an option name or a number from 0 to 4. "7" is out of range, "dark2" only begins
    // with a valid name, and the empty text and "-1" match nothing; these four give neutral, 2,
    // with an alert.
    const GammaCase cases[] = {{"darker", 4, false}, {"brighter", 0, false}, {"3", 3, false},
                               {"0", 0, false},      {"7", 2, true},         {"dark2", 2, true},
                               {"", 2, true},        {"-1", 2, true}};
    for (const GammaCase& c : cases)
    {
        SCOPED_TRACE(c.stored);
        viewMan().setPreference("AllViews", "Graphics Gamma", c.stored, 0, 1, false);
        LogCapture log;
        EXPECT_EQ(viewMan().getGraphicsGamma(), c.index);
        EXPECT_EQ(log.contains("ALERT! int\tAM_ViewMan::getGraphicsGamma() undefined value"),
                  c.alert);
    }
}

TEST_F(EditorPreferences, SettingTheGammaStoresItsNameAndFallsBackToNeutral)
{
    LogCapture log;
    EXPECT_EQ(viewMan().getGraphicsGamma(), 2);
    // Nothing is stored yet, which logs "value undefined". A stored text that cannot be read logs
    // "undefined value" instead, as the test above expects.
    EXPECT_TRUE(log.contains("ALERT! int\tAM_ViewMan::getGraphicsGamma() value undefined"));
    viewMan().setGraphicsGamma(3);
    EXPECT_STREQ(preference("AllViews", "Graphics Gamma"), "dark");
    EXPECT_TRUE(log.contains("graphics Gamma dark"));
    // Setting the index already in use takes a path of its own, which logs the equality.
    viewMan().setGraphicsGamma(3);
    EXPECT_TRUE(log.contains("inGamma == graphicsGamma - 3"));
    // 9 lies beyond the last index, 4, so neutral replaces the stored "dark".
    viewMan().setGraphicsGamma(9);
    EXPECT_TRUE(log.contains("inGamma 9"));
    EXPECT_STREQ(preference("AllViews", "Graphics Gamma"), "neutral");
    // The capture spans the whole test, so this covers all the gamma changes so far and has to
    // come before a graphic is added.
    EXPECT_FALSE(log.contains("RELOAD INITIATED")) << "no graphics to reload";
    viewMan().addGraphic(new AM_ShapeCirc(&viewMan(), 0));
    // Index 0 differs from the neutral now in use, so this is a real change, and with one graphic
    // present it starts the reload.
    viewMan().setGraphicsGamma(0);
    EXPECT_TRUE(log.contains("RELOAD INITIATED"));
}

TEST_F(EditorPreferences, KeyControlIsAYesOrNoPreference)
{
    EXPECT_FALSE(viewMan().isKeyControlEnabled());
    viewMan().setKeyControlEnabled(true);
    EXPECT_STREQ(preference("AllViews", "KeyControl"), "YES");
    EXPECT_TRUE(viewMan().isKeyControlEnabled());
    viewMan().setKeyControlEnabled(false);
    EXPECT_STREQ(preference("AllViews", "KeyControl"), "NO");
}

TEST_F(EditorPreferences, GraphicsOfAThemeFallBackToThoseOfThemeZero)
{
    // Creates a named graphic for one theme, hands it to the view manager and returns the pointer
    // for identity checks.
    auto named = [this](const char* graphicName, int32_t theme)
    {
        auto* graphic = new AM_ShapeCirc(&viewMan(), theme);
        graphic->setName(graphicName);
        viewMan().addGraphic(graphic);
        return graphic;
    };
    AM_Graphic* knob = named("Knob", 0);
    AM_Graphic* panelZero = named("Panel", 0);
    AM_Graphic* panelTwo = named("Panel", 2);
    viewMan().setCurrentTheme(2);
    // Knob exists only for theme 0, so the lookup under theme 2 falls back to it, while Panel has
    // a version of its own for theme 2.
    EXPECT_EQ(viewMan().findGraphic("Knob"), knob);
    EXPECT_EQ(viewMan().findGraphic("Panel"), panelTwo);
    // The lookup for a given theme does not fall back, so the same name yields null here.
    EXPECT_EQ(viewMan().findGraphicForTheme("Knob", 2), nullptr);
    viewMan().setCurrentTheme(0);
    EXPECT_EQ(viewMan().findGraphic("Panel"), panelZero);
    EXPECT_EQ(viewMan().findGraphic("Nothing"), nullptr);
}

TEST_F(EditorPreferences, TheThemeOfTheLoadedScriptIsFoundByPathOrFileName)
{
    twoThemes();
    EXPECT_EQ(viewMan().findThemeOfLoadedSetup(), nullptr);
    EXPECT_EQ(viewMan().findTheme("Night")->index, 1u);
    EXPECT_EQ(viewMan().getTheme(5), nullptr);
}

TEST_F(EditorPreferences, AMissingPreferencesMenuIsReported)
{
    // Called for its effect alone, before the capture begins; the result is not used.
    root();
    LogCapture log;
    viewMan().showPreferencesPane();
    EXPECT_TRUE(log.contains("rootControl.name"));
    EXPECT_TRUE(log.contains("preferencesPane still not loaded!!"));
}

TEST_F(EditorPreferences, TheAssignmentFileIsReadIntoThePreferencesMap)
{
    // The file has to exist before loadMidiAssignFile runs. In "0:74" the number after the colon
    // is the controller, checked below.
    qxr_test::writeFile(support("com.vexo.QuintarXR.midiassign.txt"),
                        "0:74=PCore:Swing, normal, 0, Continuous7bit, No\n");
    viewMan().loadMidiAssignFile();
    MidiAssignMap& map = viewMan().getPreferencesView()->getMidiAssignMap();
    ASSERT_EQ(map.getNumberOfMIDIassigns(), 1u);
    EXPECT_EQ(map.getAssigns()[0].controller, 74);
}

TEST_F(EditorPreferences, LearnRequestsGoToTheCoreAndTheSelectionKeepsEight)
{
    using Request = std::pair<int32_t, int32_t>;
    viewMan().startMidiLearn(12);
    EXPECT_TRUE(viewMan().isInMidiLearnSelection(12));
    for (int32_t p = 20; p < 28; ++p)
        viewMan().addMidiLearnParameter(p);
    // Parameter 12 and then 20 to 26 fill the eight places, so 27 finds no room.
    EXPECT_EQ(viewMan().getMidiLearnCount(), 8);
    EXPECT_TRUE(viewMan().isInMidiLearnSelection(26));
    EXPECT_FALSE(viewMan().isInMidiLearnSelection(27)) << "the ninth is sent, not kept";
    // Unlearning one parameter empties the whole selection, not just its own entry.
    viewMan().unlearnMidiController(12);
    EXPECT_EQ(viewMan().getMidiLearnCount(), 0);
    viewMan().stopMidiLearn();
    viewMan().clearAllMidiAssigns();
    // Each pair holds a parameter and a request code. Starting sends code 1, and each added
    // parameter sends code 3, including 27, which was not kept.
    std::vector<Request> expected = {{12, 1}};
    for (int32_t p = 20; p < 28; ++p)
        expected.emplace_back(p, 3);
    // Unlearning sends code 0 for its parameter, stopping reuses the start code with parameter -1,
    // and clearing all sends code 4 with parameter 0. That makes twelve requests in all, in call
    // order.
    expected.insert(expected.end(), {{12, 0}, {-1, 1}, {0, 4}});
    EXPECT_EQ(recorder().learnRequests, expected);

    viewMan().setMidiLearnSelection(5);
    EXPECT_TRUE(viewMan().isInMidiLearnSelection(5));
    viewMan().clearMidiLearnSelection();
    EXPECT_FALSE(viewMan().isInMidiLearnSelection(5));
    EXPECT_EQ(recorder().learnRequests.size(), expected.size()) << "selection alone sends nothing";
}

} // namespace
