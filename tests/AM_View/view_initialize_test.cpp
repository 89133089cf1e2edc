// Opening an editor: the GUI scale from the engine or the preferences
// (values outside -3..10 refused), the error pane of a missing or empty
// skin, theme folders, the skin's main pane fitted to the window, the
// timing lines, the message to the audio side, and switching themes.
#include "AM_View/AM_AGG_ViewMan.h"
#include "AM_View/AM_Colour.h"
#include "AM_View/AM_View_ModalMessageBoxes.h"
#include "AM_View/AM_View_Pane.h"
#include "AM_View/GraphicsTestSupport.h"
#include "AM_View/TickRig.h"
#include "presets/library/ModulePresetList.h"
#include "support/LogCapture.h"
#include "support/StandardErrorCapture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace
{

namespace fs = std::filesystem;
using qxr_test::LogCapture;
using qxr_test::readFile;
using qxr_test::writeFile;

// A provider whose "PCore" "GScale" value the test may replace, as a
// broken state or preset could.
class ScaleProvider : public qxr_test::RecordingProvider
{
public:
    using RecordingProvider::RecordingProvider;
    float getParameterValue(int32_t index, bool published) override
    {
        const ParamInfo* scale = findParameter("PCore", "GScale");
        if (forcedScale && scale && index == static_cast<int32_t>(scale->ParamID))
            return *forcedScale;
        return RecordingProvider::getParameterValue(index, published);
    }
    std::optional<float> forcedScale;
};

class OpeningRig : public qxr_test::EditorRig
{
protected:
    void SetUp() override
    {
        EditorRig::SetUp();
        openAs<AM_AGG_ViewMan, ScaleProvider>();
    }
    AM_AGG_ViewMan& editor() { return static_cast<AM_AGG_ViewMan&>(viewMan()); }
    ScaleProvider& scaleProvider() { return static_cast<ScaleProvider&>(provider()); }
    // What a format editor does before it initialises the view manager.
    void giveDataFolder()
    {
        editor().setScriptPath(AM_ViewMan::kScriptsFolder, dataFolder + "/Scripts");
        editor().setScriptPath(AM_ViewMan::kImagesFolder, dataFolder + "/Images");
        editor().setScriptPath(AM_ViewMan::kFontsFolder, dataFolder + "/Fonts");
    }
    void writeSkin(const std::string& text)
    {
        ASSERT_TRUE(writeFile(dataFolder + "/Scripts/QuintarXR.txt", text));
    }
    // Two themes in the data folder: "Night" with its script, "Broken"
    // without one.
    void writeThemes()
    {
        const std::string themes = dataFolder + "/Support/Themes";
        fs::create_directories(themes + "/Broken/Scripts");
        fs::create_directories(themes + "/Night/Scripts");
        ASSERT_TRUE(writeFile(themes + "/Night/Scripts/QuintarXR.txt",
                              "CONTROL type='Pane' name='NightPane' bounds='0 0 200 100' "
                              "parent='root'\n"));
    }
    void setStoredScale(float value)
    {
        engine->setParameterValue(id("PCore", "GScale"), value, false);
    }
    AM_Rect initialize()
    {
        AM_Rect rect{0, 0, 1300, 700};
        editor().initialize(rect);
        return rect;
    }
    AM_ViewControl* control(const char* name)
    {
        AM_ViewControl* root = editor().getRootPane();
        return root ? dynamic_cast<AM_ViewControl*>(root->findDescendant(name)) : nullptr;
    }
    // The PROPERTY lines the control keeps (placeholders keep what the
    // pane gave them).
    std::string propertyLines(const char* name)
    {
        std::string out;
        if (AM_ViewControl* found = control(name))
            found->outputProperties(&out);
        return out;
    }
};

const char* const kSmallSkin = "CONTROL type='Pane' name='MainPane' bounds='30 20 300 200' "
                               "parent='root' layerMask=ffffffff\n"
                               "CONTROL type='Pane' name='Inner' bounds='10 10 50 50' "
                               "parent='MainPane'\n";

TEST_F(OpeningRig, TheStoredScaleSelectsAnEntryOfTheTableOrTheDefaultSizePreference)
{
    struct Case
    {
        float stored;
        const char* preferred; // "DefaultUISize", or null
        float factor;
    };
    for (const Case& c : {Case{0, "150%", 1.5f}, Case{2, nullptr, 1.2f}, Case{-3, "150%", 0.7f},
                          Case{10, nullptr, 2.0f}, Case{0, nullptr, 1.0f}, Case{0, "155%", 1.0f},
                          Case{2.4f, nullptr, 1.2f}})
    {
        // The last editor to close saves the preferences: start without.
        editors.clear();
        fs::remove(support("com.vexo.QuintarXR.Preferences.txt"));
        openAs<AM_AGG_ViewMan, ScaleProvider>();
        giveDataFolder();
        writeSkin(kSmallSkin);
        if (c.preferred)
            editor().setPreference("AllViews", "DefaultUISize", c.preferred, 0, 1, false);
        setStoredScale(c.stored);
        const AM_Rect window = initialize();
        EXPECT_FLOAT_EQ(editor().getScale(), c.factor) << c.stored << " " << c.preferred;
        EXPECT_FLOAT_EQ(editor().getInverseScale() * c.factor, 1.0f);
        EXPECT_FLOAT_EQ(window.w, 300.0f * c.factor) << "the main pane at the scale";
    }
}

TEST_F(OpeningRig, AStoredScaleOutsideTheTableIsRefusedAndTheScaleStaysOne)
{
    giveDataFolder();
    writeSkin(kSmallSkin);
    for (float stored : {11.0f, -4.0f, 1.0e9f, NAN, -INFINITY})
    {
        editors.clear();
        openAs<AM_AGG_ViewMan, ScaleProvider>();
        giveDataFolder();
        scaleProvider().forcedScale = stored;
        LogCapture log;
        initialize();
        EXPECT_FLOAT_EQ(editor().getScale(), 1.0f) << stored;
        EXPECT_TRUE(log.contains("outside -3..10 ignored, the scale stays 1")) << stored;
    }
}

TEST_F(OpeningRig, AMissingMainScriptShowsTheErrorPaneWithItsTexts)
{
    giveDataFolder();
    LogCapture log;
    const AM_Rect window = initialize();
    EXPECT_TRUE(log.contains("ALERT Installation Issue: No GUI resources"));
    EXPECT_EQ(editor().getNoGuiMessage(), "Installation Issue: No GUI resources");
    AM_ViewControl* pane = control("MsgPane");
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(*pane->getRect(), (AM_Rect{0, 0, 600, 400}));
    EXPECT_EQ(window.w, 600.0f);
    EXPECT_EQ(window.h, 400.0f);
    struct Label
    {
        const char* name;
        AM_Rect bounds;
        const char* text;
        const char* size;
    };
    for (const Label& label :
         {Label{"Message3", {0, 0, 600, 100}, "QuintarXR", "20"},
          Label{"Message", {0, 100, 600, 100}, "Installation Issue: No GUI resources", "20"},
          Label{"Message2", {0, 200, 600, 50}, "click link below to open FAQ in web browser", "20"},
          Label{"Message4", {0, 250, 600, 50}, "please contact support", "12"}})
    {
        AM_ViewControl* found = control(label.name);
        ASSERT_NE(found, nullptr) << label.name;
        EXPECT_EQ(*found->getRect(), label.bounds) << label.name;
        const std::string lines = propertyLines(label.name);
        EXPECT_NE(lines.find(label.text), std::string::npos) << lines;
        EXPECT_NE(lines.find(std::string("name='FontSize' id='0' value='") + label.size + "'"),
                  std::string::npos)
            << lines;
    }
    EXPECT_EQ(editor().getNoGuiTitleLabel(), control("Message3"));
    EXPECT_NE(propertyLines("link").find("name='ActionID' id='1' value='5F6C6E6B'"),
              std::string::npos)
        << "the link opens the support page (\"_lnk\")";
}

TEST_F(OpeningRig, AnEmptyMainScriptSaysSo)
{
    giveDataFolder();
    writeSkin("");
    LogCapture log;
    initialize();
    EXPECT_TRUE(log.contains("ALERT Installation Issue: GUI Script empty"));
    EXPECT_NE(control("MsgPane"), nullptr);
}

TEST_F(OpeningRig, WithoutAnImagesPathTheSkinLoadsWithoutImages)
{
    editor().setScriptPath(AM_ViewMan::kScriptsFolder, dataFolder + "/Scripts");
    writeSkin(kSmallSkin);
    LogCapture log;
    initialize();
    EXPECT_TRUE(log.contains("ERROR(AM_ViewMan::initialize): image path not set."));
    EXPECT_NE(control("Inner"), nullptr);
}

// A first run: without the data folder every editor the user opens lacks
// its images. The terminal says so once, not at every open; the debug
// level hears every open.
TEST_F(OpeningRig, AFirstRunNamesTheMissingImagesOnceHoweverOftenTheEditorOpens)
{
    if (std::getenv(AM_STD::kLogLevelVariable))
        GTEST_SKIP() << AM_STD::kLogLevelVariable << " sets the level";
    const std::string images = "ERROR(AM_ViewMan::initialize): image path not set.";
    const auto openAndClose = [this]()
    {
        qxr_test::Editor& opened = openAs<AM_AGG_ViewMan, ScaleProvider>();
        AM_Rect rect{0, 0, 1300, 700};
        opened.viewMan->initialize(rect);
        opened.close();
    };
    {
        qxr_test::StandardErrorCapture terminal;
        for (int open = 0; open < 3; ++open)
            openAndClose();
        const std::string shown = terminal.text();
        // Once, or not at all when an earlier editor of this process said it.
        EXPECT_LE(qxr_test::occurrences(shown, images), 1u) << shown;
    }
    LogCapture log;
    openAndClose();
    EXPECT_EQ(qxr_test::occurrences(log.text(), images), 1u);
}

TEST_F(OpeningRig, TheMainPaneIsFittedToTheWindowAndTheAudioSideHearsOfIt)
{
    giveDataFolder();
    writeSkin(kSmallSkin);
    const AM_Rect window = initialize();
    AM_ViewControl* main = control("MainPane");
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(*main->getRect(), (AM_Rect{0, 0, 300, 200}));
    EXPECT_EQ(*control("Inner")->getRect(), (AM_Rect{10, 10, 50, 50}));
    EXPECT_EQ(*editor().getEditRoot()->getRect(), (AM_Rect{0, 0, 300, 200}));
    EXPECT_EQ(*editor().getRootView()->getRect(), (AM_Rect{0, 0, 300, 200}));
    EXPECT_EQ(window, (AM_Rect{0, 0, 300, 200}));
    EXPECT_EQ(editor().getWindowRect(), window);
    for (AM_ViewControl* c : {editor().getEditRoot(), main, control("Inner")})
        EXPECT_EQ(c->getStateFlags() & AM_ControlState::kEditMode, 0u) << c->getName();

    const auto& sent = scaleProvider().sent;
    ASSERT_EQ(scaleProvider().sentWith("COM_VIEW_INITIALIZED"), 1u);
    for (const auto& message : sent)
        if (message.subject == "COM_VIEW_INITIALIZED")
        {
            EXPECT_EQ(message.addressees, "AudioMan");
            EXPECT_EQ(message.body, "");
        }
    EXPECT_TRUE(editor().isImageLoaderRequested()) << "the only editor of the process";
}

// At the sizes where the skin's side times the factor has a fraction, the
// window, and the drawing buffer over it, take the whole pixels that
// setScale asks the host for, not a fraction more.
TEST_F(OpeningRig, AtEverySizeTheWindowOpensAtTheWholePixelsTheHostIsAskedFor)
{
    for (const float stored : {-3.0f, -1.0f, 1.0f, 3.0f, 7.0f, 9.0f})
    {
        SCOPED_TRACE(stored);
        editors.clear();
        openAs<AM_AGG_ViewMan, ScaleProvider>();
        giveDataFolder();
        writeSkin("CONTROL type='Pane' name='MainPane' bounds='0 0 1240 744' parent='root'\n");
        setStoredScale(stored);
        const AM_Rect window = initialize();
        const float s = editor().getScale();
        const AM_Rect pixels{0, 0, std::floor(1240 * s), std::floor(744 * s)};
        EXPECT_EQ(window, pixels);
        EXPECT_EQ(editor().getWindowRect(), pixels);
        EXPECT_EQ(*editor().getDrawingContext()->getTargetRect(), pixels);
    }
}

// A skin whose main pane cannot be shown (far too large, too small for an
// editor, negative; "3e38" reads as 3) opens the editor at the default
// editor size, and says so naming the pane and its size.
TEST_F(OpeningRig, AMainPaneOfNoShowableSizeOpensAtTheDefaultSizeAndIsLogged)
{
    const struct
    {
        const char* size;
        const char* logged;
    } cases[] = {
        {"3e38 600", "is 3 x 600"},    {"1200 -40", "is 1200 x -40"}, {"0 600", "is 0 x 600"},
        {"9000 600", "is 9000 x 600"}, {"1200 63", "is 1200 x 63"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.size);
        writeSkin(std::string("CONTROL type='Pane' name='HugePane' bounds='0 0 ") + c.size +
                  "' parent='root' layerMask=ffffffff\n"
                  "CONTROL type='Pane' name='Inner' bounds='10 10 50 50' parent='HugePane'\n");
        editors.clear();
        openAs<AM_AGG_ViewMan, ScaleProvider>();
        giveDataFolder();
        LogCapture log;
        const AM_Rect window = initialize();
        EXPECT_EQ(window, (AM_Rect{0, 0, 1200, 600}));
        EXPECT_EQ(*control("HugePane")->getRect(), (AM_Rect{0, 0, 1200, 600}));
        EXPECT_EQ(*editor().getRootView()->getRect(), (AM_Rect{0, 0, 1200, 600}));
        EXPECT_EQ(*control("Inner")->getRect(), (AM_Rect{10, 10, 50, 50}));
        EXPECT_TRUE(
            log.contains(std::string("ERROR: the main pane 'HugePane' of the skin ") + c.logged))
            << log.text();
        EXPECT_TRUE(log.contains("it opens at 1200 x 600"));
    }
}

TEST_F(OpeningRig, TheTimingLinesCountMillisecondsSinceTheViewManagerWasMade)
{
    // The view manager's watch starts when it is made: a fresh one inside
    // the measured stretch.
    const auto start = std::chrono::steady_clock::now();
    editors.clear();
    openAs<AM_AGG_ViewMan, ScaleProvider>();
    giveDataFolder();
    writeSkin(kSmallSkin);
    LogCapture log;
    initialize();
    const double measuredMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::vector<double> values;
    for (const std::string& piece : log.pieces())
    {
        if (piece.rfind("AM_ViewMan::initialize ", 0) != 0)
            continue;
        const size_t space = piece.find_last_of(' ');
        values.push_back(std::strtod(piece.c_str() + space + 1, nullptr));
    }
    ASSERT_GE(values.size(), 8u) << log.text();
    for (size_t i = 1; i < values.size(); ++i)
        EXPECT_LE(values[i - 1], values[i]);
    EXPECT_GE(values.front(), 0.0);
    EXPECT_LE(values.back(), measuredMs) << "milliseconds, not nanoseconds or seconds";
    EXPECT_NE(log.text().find("AM_ViewMan::initialize ended "), std::string::npos);
}

TEST_F(OpeningRig, ThemeFoldersBecomeThemesInNameOrderAndGetAScriptsFolder)
{
    const std::string themes = dataFolder + "/Support/Themes";
    fs::create_directories(themes + "/B");
    fs::create_directories(themes + "/A/Scripts");
    fs::create_directories(themes + "/A/Images/Panes");
    ASSERT_TRUE(writeFile(themes + "/A/EditorSetup.txt", ""));
    ASSERT_TRUE(writeFile(themes + "/A/Scripts/look.txt",
                          "CONTROL type='Pane' name='LookA' bounds='0 0 200 100' parent='root'\n"));
    giveDataFolder();
    writeSkin(kSmallSkin);
    initialize();
    const AM_SkinTheme* a = editor().findTheme("A");
    const AM_SkinTheme* b = editor().findTheme("B");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->index, 1u);
    EXPECT_EQ(b->index, 2u);
    EXPECT_EQ(a->hasEditorSetup, 1u);
    EXPECT_EQ(b->hasEditorSetup, 0u);
    EXPECT_TRUE(fs::is_directory(themes + "/B/Scripts"));
}

TEST_F(OpeningRig, LoadingAThemeStopsTheLoaderAndFitsTheWindowToItsPane)
{
    const std::string themes = dataFolder + "/Support/Themes";
    fs::create_directories(themes + "/A/Scripts");
    ASSERT_TRUE(writeFile(themes + "/A/Scripts/look.txt",
                          "CONTROL type='Pane' name='LookA' bounds='0 0 200 100' parent='root'\n"));
    giveDataFolder();
    writeSkin(kSmallSkin);
    initialize();
    size_t place = 0;
    while (editor().getTheme(place) && editor().getTheme(place)->index != 1)
        ++place;
    ASSERT_NE(editor().getTheme(place), nullptr);
    // A theme's script is the file its THEME or INCLUDE lines name; here
    // the theme path is the script itself.
    editor().addTheme(themes + "/A/Scripts/look.txt", "A look", 1, false);
    size_t look = 0;
    while (editor().getTheme(look) && editor().getTheme(look)->name != "A look")
        ++look;
    editor().setImageLoaderTiming({3600000, 10, 10});
    editor().startImageLoader();
    EXPECT_NE(editor().loadTheme(static_cast<int32_t>(look)), nullptr);
    EXPECT_FALSE(editor().isImageLoaderRunning());
    EXPECT_EQ(editor().getCurrentTheme(), 1u);
    EXPECT_NE(control("LookA"), nullptr);
    EXPECT_EQ(control("MainPane"), nullptr);
    EXPECT_EQ(editor().getEditorRect(), (AM_Rect{0, 0, 200, 100}));
    EXPECT_EQ(editor().loadTheme(1000), nullptr);
    EXPECT_EQ(editor().loadTheme(-1), nullptr);
    EXPECT_NE(control("LookA"), nullptr) << "an unknown theme changes nothing";
}

// Two skins naming the same colours differently: each theme shows its own,
// whichever was shown before.
TEST_F(OpeningRig, AThemesColourLinesDescribeTheColoursAnew)
{
    const std::string themes = dataFolder + "/Support/Themes";
    fs::create_directories(themes + "/A/Scripts");
    ASSERT_TRUE(writeFile(themes + "/A/Scripts/QuintarXR.txt",
                          "COLOUR name='Ramp' rgba='00ff00ff'\n"
                          "COLOUR name='Band' rgba='000000ff'\n"
                          "COL_ELEMENT name='BandMid' parent='Band' rgba='ffffffff' "
                          "location='0.5'\n"
                          "CONTROL type='Pane' name='LookA' bounds='0 0 200 100' parent='root'\n"));
    giveDataFolder();
    writeSkin(std::string("COLOUR name='Ramp' rgba='ff0000ff' location='0.25'\n"
                          "COL_ELEMENT name='RampEnd' parent='Ramp' rgba='0000ffff' "
                          "location='1.0'\n"
                          "COLOUR name='Band' rgba='ff0000ff'\n"
                          "COL_ELEMENT name='BandEnd' parent='Band' rgba='0000ffff' "
                          "location='1.0'\n") +
              kSmallSkin);
    initialize();
    int32_t a = 0;
    while (editor().getTheme(static_cast<size_t>(a)) &&
           editor().getTheme(static_cast<size_t>(a))->name != "A")
        ++a;
    const auto stops = [&](const char* name)
    {
        std::string out;
        AM_Colour* colour = editor().findColour(name);
        for (int i = 0; colour && i < colour->getNumElements(); ++i)
        {
            const AM_Colour* stop = colour->getElement(i);
            char text[64];
            std::snprintf(text, sizeof text, "%s %08x %.2f;", stop->getName(), stop->getRGBA(),
                          static_cast<double>(stop->getLocation()));
            out += text;
        }
        return out;
    };
    const std::string mainRamp = "Ramp ff0000ff 0.25;RampEnd 0000ffff 1.00;";
    const std::string mainBand = "Band ff0000ff 0.00;BandEnd 0000ffff 1.00;";
    ASSERT_EQ(stops("Ramp"), mainRamp);
    ASSERT_NE(editor().loadTheme(a), nullptr);
    EXPECT_EQ(stops("Ramp"), "Ramp 00ff00ff 0.00;") << "a plain colour in this theme";
    EXPECT_EQ(stops("Band"), "Band 000000ff 0.00;BandMid ffffffff 0.50;");
    EXPECT_EQ(editor().findColour("RampEnd"), nullptr);
    AM_Colour shown;
    shown.colourAt(*editor().findColour("Ramp"), 0.9f);
    EXPECT_EQ(shown.getRGBA(), 0x00FF00FFu);
    ASSERT_NE(editor().loadTheme(0), nullptr);
    EXPECT_EQ(stops("Ramp"), mainRamp);
    EXPECT_EQ(stops("Band"), mainBand);
}

TEST_F(OpeningRig, AThemeLoadsItsScriptTheDefaultSkinStaysAndAFailureCoversTheWindow)
{
    writeThemes();
    giveDataFolder();
    writeSkin("CONTROL type='Pane' name='MainPane' bounds='0 0 900 700' parent='root'\n");
    initialize();
    const AM_SkinTheme* first = editor().getTheme(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->name, "Default") << "the product's own skin leads the list";
    EXPECT_EQ(first->index, 0u);
    EXPECT_EQ(editor().findThemeOfLoadedSetup(), first);
    size_t night = 0, broken = 0;
    for (size_t i = 0; const AM_SkinTheme* theme = editor().getTheme(i); ++i)
        (theme->name == "Night" ? night : theme->name == "Broken" ? broken : i) = i;
    ASSERT_GT(night, 0u);
    ASSERT_GT(broken, 0u);

    ASSERT_NE(editor().loadTheme(static_cast<int32_t>(night)), nullptr);
    EXPECT_NE(control("NightPane"), nullptr) << "the theme's own script, not its folder";
    EXPECT_EQ(control("MsgPane"), nullptr);
    EXPECT_EQ(editor().findThemeOfLoadedSetup(), editor().getTheme(night));
    EXPECT_EQ(editor().getEditorRect(), (AM_Rect{0, 0, 200, 100}));

    ASSERT_NE(editor().loadTheme(0), nullptr);
    EXPECT_NE(control("MainPane"), nullptr) << "back to the product's skin";
    EXPECT_EQ(editor().getCurrentTheme(), 0u);
    EXPECT_EQ(editor().findThemeOfLoadedSetup(), editor().getTheme(0));

    // A theme without its script: the error pane covers all the skin had.
    ASSERT_NE(editor().loadTheme(static_cast<int32_t>(broken)), nullptr);
    AM_ViewControl* error = control("MsgPane");
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(*error->getRect(), (AM_Rect{0, 0, 900, 700}));
    EXPECT_EQ(editor().getEditorRect(), (AM_Rect{0, 0, 900, 700}));
    AM_ViewControl* message = control("Message");
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->getRect()->x, 150.0f) << "the messages in the middle";
    EXPECT_EQ(message->getRect()->y, 250.0f);
}

// A skin control whose parent the script does not hold (a misspelt name,
// or the top control named outright) sits beside the root view; it goes
// with its skin like the rest, so that another theme does not show it and
// reloading the skin does not add a copy each time.
TEST_F(OpeningRig, ASkinsControlsOutsideTheRootViewGoWithTheSkin)
{
    writeThemes();
    giveDataFolder();
    writeSkin(std::string(kSmallSkin) +
              "CONTROL type='Pane' name='Stray' bounds='0 0 40 40' parent='MainPain'\n"
              "CONTROL type='Pane' name='OnTop' bounds='0 0 40 40' parent='editRootControl'\n");
    initialize();
    const auto count = [&](const char* name)
    {
        int n = 0;
        forEachViewControl(editor().getEditRoot(), [&](AM_ViewControl* c)
                           { n += std::string(c->getName()) == name ? 1 : 0; });
        return n;
    };
    ASSERT_EQ(count("Stray"), 1);
    ASSERT_EQ(count("OnTop"), 1);
    const int32_t objects = editor().getObjectHost()->getCount();
    size_t night = 0;
    while (editor().getTheme(night) && editor().getTheme(night)->name != "Night")
        ++night;
    ASSERT_NE(editor().loadTheme(static_cast<int32_t>(night)), nullptr);
    EXPECT_EQ(count("Stray") + count("OnTop"), 0) << "the theme that went took them along";
    for (int reload = 0; reload < 3; ++reload)
        ASSERT_NE(editor().loadTheme(0), nullptr);
    EXPECT_EQ(count("Stray"), 1);
    EXPECT_EQ(count("OnTop"), 1);
    EXPECT_EQ(editor().getObjectHost()->getCount(), objects);
    // One moved into the other (as a drag in the skin editor does) goes
    // with it.
    AM_ViewControl* onTop = control("OnTop");
    onTop->unlink();
    control("Stray")->addChild(onTop, kAllLayers, false);
    ASSERT_NE(editor().loadTheme(static_cast<int32_t>(night)), nullptr);
    EXPECT_EQ(count("Stray") + count("OnTop"), 0);
}

// A theme chosen in a musician's editor paints as the skin opened did:
// the fresh root view is out of edit mode, so the skin editor's grey
// background and blue frame do not show where the skin's panes leave the
// window open.
TEST_F(OpeningRig, AThemeLoadedOutsideTheSkinEditorShowsNoEditBackground)
{
    writeThemes();
    giveDataFolder();
    writeSkin(kSmallSkin);
    initialize();
    const auto picture = [&]
    {
        editor().redrawAll();
        const AM_AGG_Context* c = editor().getDrawingContext();
        return std::vector<uint8_t>(c->getPixels(),
                                    c->getPixels() + size_t(c->getWidth()) * c->getHeight() * 4);
    };
    const std::vector<uint8_t> opened = picture();
    size_t night = 0;
    while (editor().getTheme(night) && editor().getTheme(night)->name != "Night")
        ++night;
    for (const size_t theme : {night, size_t{0}})
    {
        ASSERT_NE(editor().loadTheme(static_cast<int32_t>(theme)), nullptr);
        EXPECT_EQ(editor().getRootView()->getStateFlags() & AM_ControlState::kEditMode, 0u)
            << editor().getTheme(theme)->name;
    }
    EXPECT_TRUE(picture() == opened) << "the same skin again, the same picture";
}

// The skin's Undo button shows its highlight only while there is a step to
// undo, in a theme chosen later as in the skin the editor opened with (a
// switch drops the history).
TEST_F(OpeningRig, AThemesUndoButtonIsLitOnlyWithAStepToUndo)
{
    fs::create_directories(dataFolder + "/Images");
    ASSERT_TRUE(writeFile(dataFolder + "/Images/UndoHighlight.png",
                          qxr_test::encodePng(qxr_test::rgbaImage(2, 2, {~0u, ~0u, ~0u, ~0u}))));
    giveDataFolder();
    writeSkin(std::string(kSmallSkin) +
              "CONTROL type='Pane' name='UndoButton' bounds='0 0 20 20' parent='MainPane'\n"
              "PROPERTY control='UndoButton' name='graphics' id='0' value='UndoHighlight'\n");
    initialize();
    ASSERT_NE(editor().findGraphic("UndoHighlight"), nullptr);
    ASSERT_NE(control("UndoButton"), nullptr);
    ASSERT_EQ(control("UndoButton")->getGraphic(0), nullptr) << "nothing to undo at opening";
    ASSERT_NE(editor().loadTheme(0), nullptr);
    EXPECT_FALSE(editor().canUndo());
    EXPECT_EQ(control("UndoButton")->getGraphic(0), nullptr);
}

// The controls of a theme chosen later learn which modulation sources are
// in use, as the first skin's did at opening: the update after the switch
// tells every source, not only those that changed since.
TEST_F(OpeningRig, AThemesControlsHearOfEveryModulationSourceInUse)
{
    struct UsageProvider : ScaleProvider
    {
        using ScaleProvider::ScaleProvider;
        void updateModSourceUsage(bool force) override
        {
            AM_Base_View_Interface::updateModSourceUsage(force);
        }
    };
    editors.clear();
    openAs<AM_AGG_ViewMan, UsageProvider>();
    writeThemes();
    giveDataFolder();
    writeSkin(kSmallSkin);
    initialize();
    // A control of the skin shown, hearing what the tick's update tells.
    const auto heard = [&]
    {
        auto* listener = new qxr_test::PaintProbe(&editor(), {1, 1, 5, 5});
        control("root")->addChild(listener, kAllLayers, true);
        editor().timer();
        return listener->received(AM_ViewMsg::kModSourceUsage);
    };
    const size_t atOpening = heard();
    ASSERT_GT(atOpening, 0u);
    size_t night = 0;
    while (editor().getTheme(night) && editor().getTheme(night)->name != "Night")
        ++night;
    ASSERT_NE(editor().loadTheme(static_cast<int32_t>(night)), nullptr);
    EXPECT_EQ(heard(), atOpening);
}

// In the skin editor a theme comes in the mode the editor is in: after
// "check out" (the preview) the chosen skin plays, not edits, and back in
// edit mode it edits.
TEST_F(OpeningRig, ASkinEditorsThemeComesInTheModeTheEditorIsIn)
{
    editor().setEditorSession(true);
    writeThemes();
    giveDataFolder();
    writeSkin(kSmallSkin);
    initialize();
    size_t night = 0;
    while (editor().getTheme(night) && editor().getTheme(night)->name != "Night")
        ++night;
    const auto editing = [&](const char* name)
    { return (control(name)->getStateFlags() & AM_ControlState::kEditMode) != 0; };
    for (const bool edit : {false, true})
    {
        SCOPED_TRACE(edit ? "edit mode" : "preview");
        editor().setEditMode(edit);
        ASSERT_NE(editor().loadTheme(static_cast<int32_t>(night)), nullptr);
        EXPECT_EQ(editor().isEditMode(), edit);
        EXPECT_EQ(editing("NightPane"), edit);
        EXPECT_EQ(editing("root"), edit);
    }
}

// A message box is centred in the editor as it is when the box shows: a
// skin of another size chosen after the first box does not leave the next
// box where the old skin's middle was (partly outside the smaller editor).
TEST_F(OpeningRig, AMessageBoxIsCentredInTheSkinChosenSinceTheLastBox)
{
    const std::string themes = dataFolder + "/Support/Themes";
    fs::create_directories(themes + "/Small/Scripts");
    ASSERT_TRUE(writeFile(themes + "/Small/Scripts/look.txt",
                          "CONTROL type='Pane' name='SmallPane' bounds='0 0 600 400' "
                          "parent='root'\n"));
    giveDataFolder();
    writeSkin("CONTROL type='Pane' name='MainPane' bounds='0 0 900 700' parent='root'\n");
    initialize();
    editor().addTheme(themes + "/Small/Scripts/look.txt", "Small look", 1, false);
    size_t small = 0;
    while (editor().getTheme(small) && editor().getTheme(small)->name != "Small look")
        ++small;
    const auto boxShown = [&](const char* headline)
    {
        editor().queueModalBox(new AM_View_SimpleMessageBox(&editor(), headline, "text"));
        editor().timer();
        const auto* box = dynamic_cast<AM_ViewControl*>(
            editor().getRootPane()->findDescendant("ModalMessageBoxPane"));
        EXPECT_NE(box, nullptr);
        const AM_Rect r = box ? *box->getRect() : AM_Rect{};
        editor().performCommand(AM_fourCharCode("mmCC"), nullptr);
        editor().timer();
        return std::pair{r.x + r.w / 2, r.y + r.h / 2};
    };
    EXPECT_EQ(boxShown("first"), std::pair(450.0f, 350.0f));
    ASSERT_NE(editor().loadTheme(static_cast<int32_t>(small)), nullptr);
    ASSERT_NE(control("SmallPane"), nullptr);
    ASSERT_EQ(editor().getEditorRect(), (AM_Rect{0, 0, 600, 400}));
    EXPECT_EQ(boxShown("second"), std::pair(300.0f, 200.0f));
}

// The skin chosen in the view menu ("GFile" of the instance's state) or
// made the default (the "DefaultSkin" preference) is the one the editor
// opens with; a theme without its script leaves the product's own skin.
TEST_F(OpeningRig, TheEditorOpensWithTheThemeTheStateOrTheDefaultPreferenceNames)
{
    writeThemes();
    const struct
    {
        const char* stored;    // "GFile"
        const char* preferred; // "DefaultSkin"
        const char* shown;
    } cases[] = {
        {"Night", nullptr, "NightPane"},  {"", "Night", "NightPane"},
        {"Default", "Night", "MainPane"}, {"Broken", nullptr, "MainPane"},
        {"", "Broken", "MainPane"},       {"", nullptr, "MainPane"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.stored) + " / " + (c.preferred ? c.preferred : "-"));
        editors.clear();
        fs::remove(support("com.vexo.QuintarXR.Preferences.txt"));
        openAs<AM_AGG_ViewMan, ScaleProvider>();
        giveDataFolder();
        writeSkin("CONTROL type='Pane' name='MainPane' bounds='0 0 900 700' parent='root'\n");
        provider().setParameterText(provider().findParameter("PCore", "GFile"), c.stored);
        if (c.preferred)
            editor().setPreference("AllViews", "DefaultSkin", c.preferred, 0, 1, false);
        const AM_Rect window = initialize();
        ASSERT_NE(control(c.shown), nullptr);
        EXPECT_EQ(control("MsgPane"), nullptr);
        const AM_SkinTheme* inUse = editor().findThemeOfLoadedSetup();
        ASSERT_NE(inUse, nullptr);
        const bool night = std::string(c.shown) == "NightPane";
        EXPECT_EQ(inUse->name, night ? "Night" : "Default") << "the theme the menu ticks";
        EXPECT_EQ(editor().getCurrentTheme(), inUse->index);
        EXPECT_EQ(window, night ? (AM_Rect{0, 0, 200, 100}) : (AM_Rect{0, 0, 900, 700}));
    }
}

// A first run: no preferences file yet. The preset list each editor opens
// mirrors the preset browser's switches; a switch the user flips in the
// editor of another instance reaches the list of this one, as it does once
// the file holds the switches.
TEST_F(OpeningRig, OnAFirstRunThePresetListsSwitchesFollowAnotherEditor)
{
    ASSERT_FALSE(fs::exists(support("com.vexo.QuintarXR.Preferences.txt")));
    giveDataFolder();
    writeSkin(kSmallSkin);
    initialize();
    ModulePresetList* list = provider().findModulePresetList("Presets");
    ASSERT_NE(list, nullptr);

    qxr_test::Editor& other = openAs<AM_AGG_ViewMan, ScaleProvider>();
    AM_Rect rect{0, 0, 1300, 700};
    other.viewMan->initialize(rect);
    ModulePresetList* otherList = other.provider->findModulePresetList("Presets");
    ASSERT_NE(otherList, nullptr);
    const struct
    {
        int row;
        bool value;
    } flips[] = {{ModulePresetList::kShowJunk, true},
                 {ModulePresetList::kGenerationalSave, false},
                 {ModulePresetList::kShowJunk, false}};
    for (const auto& flip : flips)
    {
        ASSERT_TRUE(otherList->browserPreferences()[flip.row].setValue(flip.value));
        EXPECT_EQ(list->browserPreferences()[flip.row].getValue(), flip.value)
            << list->browserPreferences()[flip.row].getRow()->key.c_str();
    }
}

TEST_F(OpeningRig, TypedPreferenceReadsStoreTheDefaultOfAMissingValue)
{
    EXPECT_EQ(editor().getIntPreference("Font", "Size", 0, 9, 1), 9);
    EXPECT_STREQ(editor().getPreference("Font", "Size", 0), "9");
    EXPECT_FLOAT_EQ(editor().getFloatPreference("Font", "Offset", 0, -2.5f, 1), -2.5f);
    EXPECT_FLOAT_EQ(editor().getFloatPreference("Font", "Offset", 0, 7.0f, 1), -2.5f)
        << "stored, then read";
    EXPECT_EQ(editor().getTextPreference("AllViews", "Skin", 0, "Dark", 1), "Dark");
    editor().setPreference("Font", "Size", "14", 0, 1, false);
    editor().setPreference("Font", "Broken", "x", 0, 1, false);
    EXPECT_EQ(editor().getIntPreference("Font", "Size", 0, 9, 1), 14);
    EXPECT_EQ(editor().getIntPreference("Font", "Broken", 0, 9, 1), 9) << "unreadable";
    EXPECT_STREQ(editor().getPreference("Font", "Broken", 0), "x") << "and left as it is";
}

} // namespace

namespace
{

// A skin may carry an author and preferences of its own. An editor opened
// alone reads the preferences file again after its skin, so the user's
// values win; an editor opened beside it (another instance's) keeps them
// too, in both editors and in the file the last one saves, and takes from
// its skin only what the preferences lack.
TEST_F(OpeningRig, ASecondEditorsSkinKeepsTheUsersAuthorAndPreferences)
{
    const std::string file = support("com.vexo.QuintarXR.Preferences.txt");
    ASSERT_TRUE(writeFile(file, "V_PROPERTY name='Author' id='0' value='Ann'\n"
                                "V_PROPERTY name='Preference' id='0' "
                                "value='AllViews:Graphics Gamma:bright'\n"));
    giveDataFolder();
    writeSkin(std::string(kSmallSkin) +
              "V_PROPERTY name='Author' id='0' value='Skin Maker'\n"
              "V_PROPERTY name='Preference' id='0' value='AllViews:Graphics Gamma:dark'\n"
              "V_PROPERTY name='Preference' id='0' value='Skin:Glow:on'\n");
    initialize();
    qxr_test::Editor& other = openAs<AM_AGG_ViewMan, ScaleProvider>();
    other.viewMan->setScriptPath(AM_ViewMan::kScriptsFolder, dataFolder + "/Scripts");
    AM_Rect rect{0, 0, 1300, 700};
    other.viewMan->initialize(rect);
    ASSERT_NE(other.viewMan->getRootPane()->findDescendant("Inner"), nullptr) << "the skin read";

    for (AM_ViewMan* viewMan : {static_cast<AM_ViewMan*>(&editor()), other.viewMan.get()})
    {
        EXPECT_STREQ(viewMan->getPreference("AllViews", "Graphics Gamma", 0), "bright");
        EXPECT_STREQ(viewMan->getPreference("Skin", "Glow", 0), "on") << "the skin's own";
        EXPECT_STREQ(viewMan->getAuthor(), "Ann");
    }
    editors.clear();
    const std::string saved = readFile(file);
    EXPECT_EQ(saved.rfind("V_PROPERTY name='Author' id='0' value='Ann'\n", 0), 0u) << saved;
    EXPECT_NE(saved.find("AllViews:Graphics Gamma:bright"), std::string::npos) << saved;
}

} // namespace
