// The info display over a fake engine and a fake preset list: the status,
// progress and value views with their sizes and places, the instance name
// and its Windows-1252 fallback, the hold-off of posted value info, the
// mode names, the widened hit area, the click menu, resetting the plug-in
// to its initial state (with an author that tries to break out of the
// metadata block), preset drops, actions and script lines.
#include "AM_View/AM_AGG_Context.h"
#include "AM_View/AM_Colour.h"
#include "AM_View/AM_UndoObject.h"
#include "AM_View/AM_View_IModalMessageBox.h"
#include "AM_View/Controls/AM_View_InfoDisplay.h"
#include "AM_View/Controls/MenuRig.h"
#include "AudioModulesFrame/engine/AM_AudioManDescriptor.h"
#include "AudioModulesFrame/foundation/AM_STD_Text.h"
#include "presets/AM_MetadataReader.h"
#include "soundsets/AM_SharedProgress.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{

using Entry = AM_PresetListTarget::PresetEntry;

// A preset list with a current folder of presets and a selected folder.
class FakePresetList : public AM_PresetListTarget
{
public:
    bool savePreset(const char*) override { return false; }
    std::vector<Entry> getCurrentFolderPresets() override { return presets; }
    // Succeeds only for a path listed in presets. The comma expression records the load and then
    // yields true. The prefix "listed " tells this route apart from loadPresetFile, which writes
    // "file ", so a test can see which way a preset was loaded.
    bool loadPresetAtPath(const std::string& path) override
    {
        for (const Entry& e : presets)
            if (e.path == path)
                return loads.push_back("listed " + path), true;
        return false;
    }
    // Takes a path whether or not it is listed, as a dropped file need not belong to the current
    // folder.
    bool loadPresetFile(const std::string& path) override
    {
        loads.push_back("file " + path);
        return true;
    }
    std::string getCurrentFolderPath() override { return currentFolder; }
    std::string getSelectedFileFolderPath() override { return selectedFolder; }
    // The returned text holds the selection as it was at the time of the call. restoreFolders
    // keeps what it is handed, so a test can tell that the same note came back unchanged.
    std::string noteFolders() override { return "noted " + selectedFolder; }
    std::string restoreFolders(const std::string& noted) override
    {
        restored = noted;
        return selectedFolder;
    }
    void clearMultiSelection() override { ++selectionsCleared; }
    // Refuses an empty list and otherwise looks at the first path alone: "/drops/alien.qxp" is
    // refused, "/drops/a.qxp" is accepted.
    bool checkPresetDrop(const std::vector<std::string>& paths) override
    {
        return !paths.empty() && paths.front().find("alien") == std::string::npos;
    }
    // Touches no disk. It only works out where the copies would be: with "/library/Leads"
    // selected, "/drops/a.qxp" gives "/library/Leads/a.qxp", in the order of the input.
    std::vector<std::string> copyToSelectedFolder(const std::vector<std::string>& paths) override
    {
        std::vector<std::string> copied;
        copied.reserve(paths.size());
        for (const std::string& p : paths)
            copied.push_back(selectedFolder + "/" + boost::filesystem::path(p).filename().string());
        return copied;
    }

    std::vector<Entry> presets;
    // A drop whose file already lies in this folder is expected to be refused, which the "own
    // folder" row of the drop test relies on.
    std::string currentFolder = "/library/Bass";
    // Empty until a test sets it. The drop test expects a plain load while it is empty and a copy
    // when it names a folder.
    std::string selectedFolder;
    std::string restored;
    std::vector<std::string> loads;
    int selectionsCleared = 0;
};

// The fake engine with its preset list, its state text and InterCom.
class InfoProvider : public qxr_test::FakeProvider
{
public:
    // Gives the list under the one name "Presets" and null for others. The name is turned into a
    // string first, so it must not be null itself.
    AM_PresetListTarget* findPresetList(const char* name) override
    {
        return std::string(name) == "Presets" ? &list : nullptr;
    }
    std::vector<uint8_t> getStateInfo(const char*) override
    {
        return std::vector<uint8_t>(state.begin(), state.end());
    }
    // The data is taken by its size, with no terminator expected. A null module is kept as an
    // empty string, since a std::string cannot be built from null.
    void setStateInfo(const void* data, int32_t size, const char* module) override
    {
        state.assign(static_cast<const char*>(data), static_cast<size_t>(size));
        stateModule = module ? module : "";
    }
    // Joins the three parts with bars, so that one comparison checks receiver, subject and body
    // together.
    void sendInterComMessage(const char* to, const char* subject, const char* body) override
    {
        intercom.push_back(std::string(to) + "|" + subject + "|" + body);
    }
    void presentPresetChanged() override { ++presented; }

    FakePresetList list;
    std::string state = "patch";
    std::string stateModule;
    std::vector<std::string> intercom;
    int presented = 0;
};

// A view manager whose preset library is ready (not busy) and that names
// the version module; menus are recorded.
class InfoViewMan : public qxr_test::RecordingMenuViewMan
{
public:
    using RecordingMenuViewMan::RecordingMenuViewMan;
    bool isArchiveInstallRunning() override { return installing; }
    // True while the library is busy, as the view manager's own answer.
    bool checkPresetLibraryState() override { return !ready; }
    // Has to match the module that SetUp adds under this name, because the display takes its modes
    // from that module's "Vers" parameter.
    const char* getVersionInfoModule() override { return "Core2"; }
    // Notes the box as "headline|message" before handing it on, so the record does not depend on
    // what the base class does with the box. A null box is passed on without a record.
    void queueModalBox(AM_View_IModalMessageBox* box) override
    {
        if (box)
            boxes.push_back(box->getHeadline() + "|" + box->getMessage());
        RecordingMenuViewMan::queueModalBox(box);
    }
    std::vector<std::string> boxes;
    bool installing = false;
    bool ready = true;
};

// Stands still unless a test moves it, and is shared by the whole process. A test that depends on
// time sets its own starting value.
uint64_t g_now = 0;
// setClock is given a plain function, which cannot carry state of its own; hence the time lives in
// a global.
uint64_t fakeNow()
{
    return g_now;
}

// A test normally calls open(), then display() as often as it likes, then sends messages and
// ticks, and reads the result through drawn() or the getters. display() needs the view manager and
// the pane that open() makes.
class InfoDisplays : public ::testing::Test
{
protected:
    // The modules and parameters exist before open() builds a view manager over the provider. The
    // last three numbers of addParameter are the range and the starting value: "Vers" runs from 0
    // to 2 and starts at 2, the third of the names given below.
    void SetUp() override
    {
        AM_View_Controls::install();
        AM_View_InfoDisplay::setClock(&fakeNow);
        core = provider.addModule("PCore");
        const int32_t version = provider.addModule("Core2");
        mode = id(provider.addParameter(version, "Vers", AM_ParamType::kInteger, 0, 2, 2));
        provider.setValueNames(mode, {"classic", "vintage", "modern"});
        file = id(provider.addParameter(core, "PFile", AM_ParamType::kTextBlock, 0, 64, 0));
        folder = id(provider.addParameter(core, "PFold", AM_ParamType::kTextBlock, 0, 64, 0));
        layout = id(provider.addParameter(core, "ChLay", AM_ParamType::kInteger, 0, 8, 2));
    }
    // The clock is process-wide, so it is put back for tests that follow. A test that never called
    // open() has no view manager, hence the check. beforeDelete has to run while the view manager
    // still exists, and the provider, a member, outlives it.
    void TearDown() override
    {
        AM_View_InfoDisplay::setClock(nullptr);
        if (viewMan)
            viewMan->beforeDelete();
        viewMan.reset();
    }
    // The product name is what the display later shows as its instance name. The pane is handed to
    // the view manager and shown before displays are added, and the raw pointer is kept only to
    // reach it.
    void open(const char* productName = "QuintarXR")
    {
        viewMan = std::make_unique<InfoViewMan>(&provider);
        ProcessDescription descriptor;
        // The name goes in as an argument, not as the format, so a percent sign in it would be
        // copied as it is.
        AM_STD::sprintv(descriptor.name, "%s", productName);
        viewMan->setProductDescriptor(descriptor);
        viewMan->registerControls();
        viewMan->setScriptPath(AM_ViewMan::kFontsFolder, fonts.path);
        pane = new qxr_test::TestPane(viewMan.get(), {0, 0, 400, 300});
        viewMan->addControl(pane, nullptr);
        pane->showForLayer(true, kAllLayers, false);
    }
    // Each call adds one more display to the pane; earlier ones stay. The default rectangle starts
    // at y = 10 and is 24 high, numbers that the tests of text positions count from.
    AM_View_InfoDisplay& display(const AM_Rect& r = {10, 10, 200, 24})
    {
        auto* d = static_cast<AM_View_InfoDisplay*>(AM_View_InfoDisplay::create(viewMan.get(), r));
        d->setEditMode(false);
        pane->addChild(d, kAllLayers, false);
        return *d;
    }
    static int32_t id(const ParamInfo& info) { return static_cast<int32_t>(info.ParamID); }
    // The engine holds the value and tells the controls.
    void set(int32_t parameter, float v)
    {
        // The value is stored before the controls are told, so a control that reads the engine
        // while being told finds the new value.
        provider.setValue(parameter, v);
        provider.extern_setParameter(parameter, &v, false);
    }
    void status(AM_View_InfoDisplay& d, const char* text)
    {
        // The cast only fits the message's untyped pointer. Tests pass text from temporaries that
        // are gone after the statement and draw later, so the display has to keep its own copy.
        d.receiveMessage(nullptr, AM_ViewMsg::kStatusText, 0, const_cast<char*>(text));
    }
    static void tick(AM_View_InfoDisplay& d, int n)
    {
        for (int i = 0; i < n; ++i)
            d.timer();
    }
    // Returns the texts in the order they were drawn and, as a side effect, replaces places, so
    // places[2] belongs to the third text of the latest call. Some tests call it just to make the
    // display draw, because the status size is chosen while drawing.
    std::vector<std::string> drawn(AM_View_InfoDisplay& d)
    {
        qxr_test::MeasuringContext context(400, 300);
        d.draw(&context);
        places = context.places;
        return context.drawn;
    }

    qxr_test::FontsFolder fonts;
    InfoProvider provider;
    std::unique_ptr<InfoViewMan> viewMan;
    qxr_test::TestPane* pane = nullptr;
    std::vector<AM_Rect> places;
    // Parameter IDs handed out by the provider in SetUp, not positions in a module.
    int32_t core = 0, mode = 0, file = 0, folder = 0, layout = 0;
};

// For texts whose place in the drawing order does not matter; other tests look at front() or
// back() on purpose.
bool contains(const std::vector<std::string>& texts, const std::string& text)
{
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

TEST_F(InfoDisplays, TheInitialStatusNamesShowTheInstanceName)
{
    open();
    AM_View_InfoDisplay& d = display();
    for (const char* text : {"-- INIT --", "initialize", ""})
    {
        // The two placeholder names and the empty text count as no preset name. The status is the
        // last text drawn, hence back().
        status(d, text);
        EXPECT_EQ(drawn(d).back(), "QuintarXR") << text;
    }
    status(d, "Deep Bass");
    EXPECT_EQ(drawn(d).back(), "Deep Bass");
}

TEST_F(InfoDisplays, AnInstanceNameThatIsNotUtf8IsReadAsWindows1252)
{
    // Neither 0xE9 before a space nor a lone 0x80 is valid UTF-8. In Windows-1252 they are é and
    // the euro sign, which become C3 A9 and E2 82 AC. The 0x80 matters: in Latin-1 it would be a
    // control character, so it tells the two code pages apart.
    open("Caf\xE9 \x80");
    AM_View_InfoDisplay& d = display();
    tick(d, 10); // the edit info shown after construction ends
    EXPECT_EQ(d.shownInstanceName(), "Caf\xC3\xA9 \xE2\x82\xAC");
    EXPECT_EQ(drawn(d).back(), "Caf\xC3\xA9 \xE2\x82\xAC");
}

TEST_F(InfoDisplays, TheStatusSizeFollowsTheTextLength)
{
    open();
    struct Row
    {
        size_t chars;
        float width;
        float scale; // of the font size
    };
    // Ten pixels a character: the large size fits 300 pixels up to 29.
    for (const Row& row : {Row{10, 300, 2.4f}, Row{20, 300, 1.6f}, Row{20, 150, 1.15f},
                           Row{30, 400, 1.15f}, Row{15, 100, 1.15f}})
    {
        // The frame takes 4 pixels of the width, so the text gets exactly row.width. Twenty
        // characters measure 200: inside 300 they get 1.6, inside 150 they do not fit and get
        // 1.15. Thirty characters fit inside 400 yet still get 1.15, so the length counts as well
        // as the fit.
        AM_View_InfoDisplay& d = display({10, 10, row.width + 4, 24});
        status(d, std::string(row.chars, 'x').c_str());
        // Drawn for its effect: without it getStatusFontSize would not yet reflect the new text.
        drawn(d);
        EXPECT_FLOAT_EQ(d.getStatusFontSize(), row.scale * d.getFontSize())
            << row.chars << " in " << row.width;
    }
}

TEST_F(InfoDisplays, TheStatusSizeIsTheSameAtEveryScaleOfTheEditor)
{
    // Ten logical units a character, so 15 pixels at 150 %.
    class ScaledMeasure : public qxr_test::MeasuringContext
    {
    public:
        using MeasuringContext::MeasuringContext;
        using MeasuringContext::textWidth;
        float textWidth(const char* text) override
        {
            // At scale 1.5 the twenty characters measure 20 * 10 * 1.5 = 300 device pixels, as
            // much as the display's logical inner width. Only a display that brings the measure
            // back to 200 logical units chooses the same size at both scales.
            return MeasuringContext::textWidth(text) * getScale();
        }
    };
    open();
    for (const float scale : {1.0f, 1.5f})
    {
        AM_View_InfoDisplay& d = display({10, 10, 304, 24});
        status(d, std::string(20, 'x').c_str());
        ScaledMeasure context(600, 450);
        context.setScale(scale);
        d.draw(&context);
        EXPECT_FLOAT_EQ(d.getStatusFontSize(), 1.6f * d.getFontSize()) << scale;
    }
}

// The rows of the display's rectangle in which its text put ink, drawn with
// DejaVu Sans as the editor draws it: white on black, the frame in the
// background's colour.
std::vector<int> inkedRows(AM_ViewMan& viewMan, AM_View_InfoDisplay& d, const std::string& fonts)
{
    auto* black = new AM_Colour(&viewMan, "testBlack", 0x000000FF);
    auto* white = new AM_Colour(&viewMan, "testWhite", 0xFFFFFFFF);
    viewMan.addColour(black);
    viewMan.addColour(white);
    // Slots 0 and 1 become black and slot 2 white, so a bright pixel can come only from the text.
    d.setColour(black, 0);
    d.setColour(black, 1);
    d.setColour(white, 2);
    const AM_Rect r = *d.getRect();
    // The canvas reaches ten pixels past the right and bottom edges of the display, so the pixel
    // loops below stay inside it.
    AM_AGG_Context context(static_cast<int>(r.x + r.w) + 10, static_cast<int>(r.y + r.h) + 10);
    context.setFontFolder(fonts);
    d.draw(&context);
    context.setFontFolder("");
    std::vector<int> rows;
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.h); ++y)
        for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.w); ++x)
        {
            // The stride counts pixels here, not bytes: it is combined with x before the whole is
            // multiplied by the four bytes of a pixel.
            const uint8_t* p =
                context.getPixels() + (static_cast<size_t>(y) * context.getStride() + x) * 4;
            // The threshold passes over very faint edge pixels. The break lists a row once, at its
            // first inked pixel, so the result is ascending: front() is the topmost inked row and
            // back() the lowest.
            if (p[0] > 0x40 || p[1] > 0x40 || p[2] > 0x40)
            {
                rows.push_back(y);
                break;
            }
        }
    return rows;
}

// Outlines ("Text Antialiasing" on) advance a little wider than monochrome
// bitmaps: a name that fits the large size in one mode may not in the
// other. The size is chosen again when the mode is switched, as a fresh
// display chooses it.
TEST_F(InfoDisplays, TheStatusSizeIsChosenAgainWhenTheTextModeIsSwitched)
{
    open();
    const char* name = "Square Whistle";
    AM_AGG_Context context(400, 300);
    context.setFontFolder(fonts.path);
    // Serves only to read the large scale and the font size, so that the widths are measured at
    // the size the display would try first.
    const AM_View_InfoDisplay& probe = display();
    float widths[2] = {};
    for (const bool outline : {false, true})
    {
        context.setOutlineText(outline);
        context.setFontSize(probe.getBigFontScale() * probe.getFontSize());
        widths[outline ? 1 : 0] = context.textWidth(name);
    }
    // Precondition of the test: with widths of, say, 180 and 184 the middle is 182, which one mode
    // fits and the other does not. Were they nearly equal, no width would separate the modes and
    // the comparison would show nothing.
    ASSERT_GT(std::fabs(widths[1] - widths[0]), 1.0f) << "the modes measure differently";
    // The text's width inside the frame lies between the two.
    const float displayWidth = (widths[0] + widths[1]) / 2.0f + 4.0f;
    const auto sizeIn = [&](AM_View_InfoDisplay& d, bool outline)
    {
        context.setOutlineText(outline);
        d.draw(&context);
        return d.getStatusFontSize();
    };
    // Gets its text once, before the loop. From then on the text mode is the one thing that
    // changes, so a new size can come from nothing else.
    AM_View_InfoDisplay& switched = display({10, 10, displayWidth, 40});
    status(switched, name);
    // Going back to the first mode also checks that the size chosen for outlines is not kept.
    for (const bool outline : {false, true, false})
    {
        SCOPED_TRACE(outline);
        AM_View_InfoDisplay& fresh = display({10, 60, displayWidth, 40});
        status(fresh, name);
        EXPECT_FLOAT_EQ(sizeIn(switched, outline), sizeIn(fresh, outline));
    }
    context.setFontFolder("");
}

// The size chosen for a status text is kept between draws; a display
// resized in the skin editor, given another font size or another large
// scale sizes the text as a fresh display with those settings does.
TEST_F(InfoDisplays, TheStatusSizeIsChosenAgainForANewWidthFontSizeOrLargeScale)
{
    open();
    struct Row
    {
        const char* change;
        float width;
        const char* fontSize;
        const char* bigScale;
    };
    // Applies the settings of a row, draws, and reads the size. The draw has to come last, since
    // the size is chosen there.
    const auto sized = [&](AM_View_InfoDisplay& d, const Row& row)
    {
        d.setRectDirect({10, 10, row.width + 4, 24});
        d.setProperty("FontSize", 0, row.fontSize);
        d.setProperty("bigFontScale", 0, row.bigScale);
        drawn(d);
        return d.getStatusFontSize();
    };
    // The starting point of each case: twenty characters at font size 9 get 1.6 * 9 = 14.4. A
    // width of 150 should then give 1.15 * 9 = 10.35, font size 14 gives 1.6 * 14 = 22.4, and
    // scale 3.5 gives two thirds of 3.5 times 9, which is 21.
    const Row base{"", 300, "9", "2.4"};
    for (const Row& row : {Row{"narrower", 150, "9", "2.4"}, Row{"larger font", 300, "14", "2.4"},
                           Row{"larger scale", 300, "9", "3.5"}})
    {
        SCOPED_TRACE(row.change);
        // Twenty characters: the large size is two thirds of the scale's.
        AM_View_InfoDisplay& changed = display();
        status(changed, std::string(20, 'x').c_str());
        // Draws once with the base settings so that there is a kept size which could go stale.
        // Without this step the changed display would be as new as the fresh one.
        sized(changed, base);
        AM_View_InfoDisplay& fresh = display();
        status(fresh, std::string(20, 'x').c_str());
        EXPECT_FLOAT_EQ(sized(changed, row), sized(fresh, row));
    }
}

// The thresholds of the status and value sizes count the letters a reader
// sees, not their bytes: a preset name in Cyrillic or Greek, or with an
// accent made of a combining mark, gets the size of a Latin name of as many
// letters.
TEST_F(InfoDisplays, TextsInOtherScriptsAreSizedByTheirLettersNotTheirBytes)
{
    open();
    AM_AGG_Context context(400, 300);
    context.setFontFolder(fonts.path);
    // Uses a new display for each name, so no size kept for an earlier name can influence the
    // result.
    const auto statusSize = [&](const char* name)
    {
        AM_View_InfoDisplay& d = display({10, 10, 300, 40});
        status(d, name);
        d.draw(&context);
        return d.getStatusFontSize();
    };
    // Ten letters: the large size; twenty: two thirds of it.
    const char* latinTen = "Warmer pad";
    const char* latinTwenty = "Warm pad for evening";
    EXPECT_FLOAT_EQ(statusSize(latinTen), 2.4f * 9.0f);
    // Counted with spaces, these names have 10, 11 and 13 visible characters but 19, 21 and 19
    // bytes. Counted in bytes they would land near the twenty-letter name and be drawn smaller.
    for (const char* name : {"\xD0\xA2\xD1\x91\xD0\xBF\xD0\xBB\xD1\x8B\xD0\xB9 "
                             "\xD0\xBF\xD0\xB0\xD0\xB4", // Тёплый пад
                             "\xCE\x96\xCE\xB5\xCF\x83\xCF\x84\xCF\x8C "
                             "\xCE\xBC\xCF\x80\xCE\xAC\xCF\x83\xCE\xBF", // Ζεστό μπάσο
                             "Cafe\xCC\x81 e\xCC\x81te\xCC\x81 Noir"}) // Café été Noir, decomposed
        EXPECT_FLOAT_EQ(statusSize(name), statusSize(latinTen)) << name;
    // Twenty characters in 29 bytes, so it must get the size of the twenty-letter Latin name and
    // not that of a longer one.
    EXPECT_FLOAT_EQ(statusSize("\xD0\x9C\xD1\x8F\xD0\xB3\xD0\xBA\xD0\xB8\xD0\xB9 "
                               "\xD0\xBF\xD0\xB0\xD0\xB4 for night"), // Мягкий пад for night
                    statusSize(latinTwenty));
    context.setFontFolder("");

    // A value of thirteen Cyrillic letters is drawn large, as one of
    // thirteen digits is.
    AM_View_InfoDisplay& d = display();
    AM_ValueHint* hint = viewMan->getValueHint(1);
    ASSERT_NE(hint, nullptr);
    hint->owner = &d;
    std::string value;
    // Two bytes a letter: thirteen letters make 26 bytes, twice the longest value that is still
    // drawn large.
    for (int i = 0; i < 13; ++i)
        value += "\xD0\x96";
    AM_STD::sprintv(hint->valueText, "%s", value.c_str());
    d.receiveMessage(nullptr, AM_ViewMsg::kValueHint, 1, hint);
    ASSERT_EQ(drawn(d).size(), 3u);
    // Relative to the display's top at 10, a large value starts at -0.1 * 24 = -2.4; a small one
    // would start at 0.5 * 24 = 12.
    EXPECT_FLOAT_EQ(places[2].y - 10.0f, -0.1f * 24);
}

TEST_F(InfoDisplays, APresetNameOfAnyLengthKeepsTheTopsOfItsLettersInside)
{
    open();
    // As the default skin places it. The long name comes first and after a
    // short and a medium one, since each size picks its own place.
    AM_View_InfoDisplay& d = display({10, 10, 200, 40});
    const std::string longName = "\xC3\x85ngstr\xC3\xB6m \xC3\x89volution \xC3\x9C"
                                 "ber Long Pad Name For Testing";
    const std::string medium = "\xC3\x9C"
                               "ber \xC3\x89volution Pad 2";
    const std::string shortName = "\xC3\x85ngstr\xC3\xB6m";
    for (const std::string& name : {longName, shortName, longName, medium, longName})
    {
        status(d, name.c_str());
        const std::vector<int> rows = inkedRows(*viewMan, d, fonts.path);
        // front() and back() below need at least one row, so an empty drawing has to end the test
        // here.
        ASSERT_FALSE(rows.empty()) << name;
        // The large size of a short name stands where the skin's bigOffset
        // puts it; the fitted sizes are placed by the display.
        if (name == shortName)
            continue;
        // A letter cut by the display's edge leaves ink in its first row.
        EXPECT_GT(rows.front(), 10) << name << ": the top of the letters is cut";
        // The display covers rows 10 to 49, so ink in row 49 would touch its last row.
        EXPECT_LT(rows.back(), 49) << name << ": the foot of the letters is cut";
    }
}

TEST_F(InfoDisplays, ValueInfoShowsForAHundredTicksWithShortValuesLarge)
{
    open();
    AM_View_InfoDisplay& d = display();
    AM_ValueHint* hint = viewMan->getValueHint(1);
    ASSERT_NE(hint, nullptr);
    // The display itself plays the edited control, which is why its own name is expected as the
    // first text.
    hint->owner = &d;
    AM_STD::sprintv(hint->longName, "%s", "Cutoff");
    // The two sides of the limit: thirteen characters are still drawn large, fourteen are not.
    for (const size_t chars : {size_t{13}, size_t{14}})
    {
        AM_STD::sprintv(hint->valueText, "%s", std::string(chars, '7').c_str());
        d.receiveMessage(nullptr, AM_ViewMsg::kValueHint, 1, hint);
        const std::vector<std::string> texts = drawn(d);
        ASSERT_EQ(texts.size(), 3u);
        EXPECT_EQ(texts[0], d.getName()) << "record 1 names the edited control";
        EXPECT_EQ(texts[1], "Cutoff");
        const float y = places[2].y - 10.0f;
        EXPECT_FLOAT_EQ(y, chars == 13 ? -0.1f * 24 : 0.5f * 24) << chars;
    }
    // Each value message sets the countdown to 100 again, so the ticks count from the second
    // message of the loop: 99 leave 1, and one more ends the view.
    tick(d, 99);
    EXPECT_EQ(d.getInfoCountdown(), 1);
    tick(d, 1);
    EXPECT_EQ(drawn(d).back(), "QuintarXR") << "back to the status view";
}

TEST_F(InfoDisplays, ParameterInfoIsHeldOffAndCanBeSwitchedOff)
{
    open();
    AM_View_InfoDisplay& d = display();
    AM_ValueHint* hint = viewMan->getValueHint(0);
    // Record 0 arrives while the info from construction is still showing and is turned away. The
    // same message is accepted once ten ticks have passed.
    d.receiveMessage(nullptr, AM_ViewMsg::kValueHint, 0, hint);
    EXPECT_EQ(d.getInfoRecord(), 1u) << "ten ticks after construction";
    tick(d, 10);
    d.receiveMessage(nullptr, AM_ViewMsg::kValueHint, 0, hint);
    EXPECT_EQ(d.getInfoRecord(), 0u);
    EXPECT_EQ(d.getInfoCountdown(), 100);

    // The menu has to be built first, as the entry looked up next comes from the menu that was
    // recorded.
    ASSERT_TRUE(d.buildContextMenu({20, 20}, true));
    const AM_MenuEntry* parameterInfo = viewMan->entry("parameter info");
    ASSERT_NE(parameterInfo, nullptr);
    EXPECT_NE(parameterInfo->flags & AM_Menu::Flag::kChecked, 0u);
    EXPECT_TRUE(d.handleMenuCommand({}, AM_MenuType_EditMenu, 1, parameterInfo));
    // Bit n of the types lets record n show: clearing bit 0 turns 0xFFFF into 0xFFFE and leaves
    // record 1 allowed.
    EXPECT_EQ(d.getInfoTypes(), 0xFFFEu);
    // The types and the channel entries are saved with the skin: each
    // switch is a step of the history.
    viewMan->undo();
    EXPECT_EQ(d.getInfoTypes(), 0xFFFFu);
    viewMan->redo();
    EXPECT_EQ(d.getInfoTypes(), 0xFFFEu);
    AM_MenuEntry channels;
    channels.command = AM_menuCommand(100, AM_EditMenuCmd_ControlSpecific);
    // Remembered so that the checks hold whichever state the channel entries start in.
    const bool hadChannels = d.hasChannelMenu();
    EXPECT_TRUE(d.handleMenuCommand({}, AM_MenuType_EditMenu, 1, &channels));
    EXPECT_NE(d.hasChannelMenu(), hadChannels);
    viewMan->undo();
    EXPECT_EQ(d.hasChannelMenu(), hadChannels);
    // Undoing the channel switch must leave the earlier change of the types in place, so the two
    // are separate steps.
    EXPECT_EQ(d.getInfoTypes(), 0xFFFEu);
    // Brings up record 1 and lets its hundred ticks run out. Otherwise the refusal of record 0
    // below could come from the hold-off and not from the cleared bit.
    d.receiveMessage(nullptr, AM_ViewMsg::kValueHint, 1, nullptr);
    tick(d, 100);
    d.receiveMessage(nullptr, AM_ViewMsg::kValueHint, 0, hint);
    EXPECT_EQ(d.getInfoRecord(), 1u) << "record 0 no longer shows";
    EXPECT_EQ(d.getInfoCountdown(), 0);
}

TEST_F(InfoDisplays, ACancelledOperationStaysSixSecondsWithItsCountsAndPercent)
{
    open();
    AM_View_InfoDisplay& d = display();
    tick(d, 10);
    auto job = std::make_shared<SharedProgress>();
    job->setMessage("Installing");
    job->setTotal(7);
    job->setDone(3);
    job->setProgress(41.6f);
    // The message carries the address of a shared pointer, and the display takes a share of its
    // own. That share is what the use_count check below looks at.
    d.receiveMessage(nullptr, AM_ViewMsg::kFollowProgress, 0, &job);
    tick(d, 1);
    std::vector<std::string> texts = drawn(d);
    EXPECT_TRUE(contains(texts, "3/7:Installing"));
    // 41.6 is rounded to the nearest whole percent, not cut off to 41.
    EXPECT_TRUE(contains(texts, " 42%"));
    job->setTotal(1);
    job->cancel();
    g_now = 1000;
    // cancel() does not reach the display by itself. The display notices it in this tick, so the
    // shown time counts from 1000.
    tick(d, 1);
    EXPECT_EQ(drawn(d).front(), "Installing") << "one item: the text alone";
    // One unit before the limit the text must still stand; the next unit removes it. This pins the
    // limit exactly.
    g_now += AM_View_InfoDisplay::kCancelledShownUnits - 1;
    tick(d, 1);
    EXPECT_TRUE(d.hasProgress());
    g_now += 1;
    tick(d, 1);
    EXPECT_FALSE(d.hasProgress());
    EXPECT_EQ(job.use_count(), 1) << "the display let go of it";
    EXPECT_EQ(drawn(d).back(), "QuintarXR");
}

TEST_F(InfoDisplays, ModesAreNamedAndTheFaintNameLeavesWithTheNativeMode)
{
    open();
    AM_View_InfoDisplay& d = display();
    EXPECT_EQ(d.getModeNames(),
              (std::vector<std::string>{"classic mode", "vintage mode", "modern mode (native)"}))
        << "port 0 bound to Core2:Vers when shown";
    set(mode, 1);
    status(d, "Deep Bass");
    // The name of a mode other than the native one is drawn before the status text, hence front().
    // It appears without the word "mode" that the menu names carry.
    EXPECT_EQ(drawn(d).front(), "vintage");
    set(mode, 2);
    // Gives the name time to go after the switch to the native mode; then the status text must be
    // the single text left.
    tick(d, 51);
    EXPECT_EQ(d.getCurrentMode(), 2);
    EXPECT_EQ(drawn(d), std::vector<std::string>{"Deep Bass"});
}

TEST_F(InfoDisplays, WithChannelEntriesAPressBelowTheDisplayStillHitsIt)
{
    open();
    AM_View_InfoDisplay& d = display({10, 10, 200, 24});
    // The display ends at y = 34. A press at 44 misses it at first and hits it once the channel
    // entries are on, while 47 lies beyond the widened area.
    EXPECT_NE(pane->getControlInPoint({50, 44}, false, nullptr), &d);
    // The value need not be "YES" to switch the entries on, but it is written back as "YES" below.
    d.setProperty("channel", 0, "whatever");
    EXPECT_EQ(pane->getControlInPoint({50, 44}, false, nullptr), &d);
    EXPECT_NE(pane->getControlInPoint({50, 47}, false, nullptr), &d);
    std::string out;
    d.outputProperties(&out);
    EXPECT_NE(out.find("name='infodisplaytype' id='0' value='FFFF'"), std::string::npos);
    EXPECT_NE(out.find("name='channel' id='0' value='YES'"), std::string::npos);
    d.setProperty("infodisplaytype", 0, "2");
    EXPECT_EQ(d.getInfoTypes(), 2u);
    qxr_test::LogCapture log;
    // A value that cannot be read as hexadecimal leaves the earlier 2 in place and is logged. The
    // capture has to exist before this call to see the line.
    d.setProperty("infodisplaytype", 0, "zz");
    EXPECT_EQ(d.getInfoTypes(), 2u);
    EXPECT_TRUE(log.contains("is not a hexadecimal number"));
}

// A copy made in the skin editor shows the info its original shows and
// keeps its channel entries, in its own lines and in its behaviour.
TEST_F(InfoDisplays, ACopyKeepsTheShownInfoAndTheChannelEntries)
{
    open();
    AM_View_InfoDisplay& d = display({10, 10, 200, 24});
    d.setProperty("infodisplaytype", 0, "2");
    d.setProperty("channel", 0, "YES");
    d.setProperty("bigFontScale", 0, "3.5");
    // The copy is placed 100 lower, so a press at y = 144 on it matches the press at 44 on the
    // original.
    auto* copy = dynamic_cast<AM_View_InfoDisplay*>(d.clone(false, nullptr, 0, 100));
    ASSERT_NE(copy, nullptr);
    std::string out;
    copy->outputProperties(&out);
    EXPECT_NE(out.find("name='infodisplaytype' id='0' value='2'"), std::string::npos) << out;
    EXPECT_NE(out.find("name='channel' id='0' value='YES'"), std::string::npos) << out;
    EXPECT_NE(out.find("name='bigFontScale' id='0' value='3.50'"), std::string::npos) << out;
    EXPECT_EQ(copy->getInfoTypes(), 2u);
    copy->setEditMode(false);
    EXPECT_EQ(pane->getControlInPoint({50, 144}, false, nullptr), copy)
        << "the copy's hit area reaches below it too";
}

TEST_F(InfoDisplays, TheClickMenuListsTheFoldersPresetsAndLoadsTheChosenOne)
{
    open();
    provider.list.presets = {{"Alpha", "/library/Bass/Alpha.qxp", false},
                             {"Beta", "/library/Bass/Beta.qxp", true}};
    AM_View_InfoDisplay& d = display();
    d.mouseDown({20, 20}, 0);
    EXPECT_EQ(viewMan->shown, std::vector<int32_t>{AM_MenuType_ControlMenu});
    const AM_MenuEntry* beta = viewMan->entry("Beta");
    ASSERT_NE(beta, nullptr);
    EXPECT_NE(beta->flags & AM_Menu::Flag::kChecked, 0u);
    // Both commands share the low half 5 and differ in the high half: 2 for Beta, the second
    // preset, and 0x190 for init, far above the numbers of this short list.
    EXPECT_EQ(beta->command, 0x20005);
    const AM_MenuEntry* init = viewMan->entry("init");
    ASSERT_NE(init, nullptr);
    EXPECT_EQ(init->command, 0x1900005);
    EXPECT_TRUE(d.handleMenuCommand({}, AM_MenuType_ControlMenu, 2, beta));
    // "listed" shows that a menu choice loads through the preset list and not as a loose file. The
    // paths gathered for the menu are dropped after the choice.
    EXPECT_EQ(provider.list.loads, std::vector<std::string>{"listed /library/Bass/Beta.qxp"});
    EXPECT_TRUE(d.getPresetPaths().empty());

    d.setProperty("channel", 0, "YES");
    d.mouseDown({20, 20}, 2);
    EXPECT_EQ(viewMan->entry("Alpha"), nullptr) << "no presets with the channel entries";
    const AM_MenuEntry* stereo = viewMan->entry("stereo 1+2");
    ASSERT_NE(stereo, nullptr);
    EXPECT_NE(stereo->flags & AM_Menu::Flag::kChecked, 0u) << "ChLay holds 2";
    EXPECT_NE(viewMan->entry("modern mode (native)"), nullptr);
    // Choosing an entry writes its own layout value to the engine: "mono" stands for 6, where
    // "stereo 1+2" stood for 2.
    EXPECT_TRUE(d.handleMenuCommand({}, AM_MenuType_ControlMenu, 1, viewMan->entry("mono")));
    EXPECT_FLOAT_EQ(provider.value(layout), 6.0f);
}

TEST_F(InfoDisplays, InitPluginStateResetsTheEngineInOneUndoGroup)
{
    open();
    provider.list.selectedFolder = "/library/Leads";
    viewMan->setAuthor("Jo");
    AM_View_InfoDisplay& d = display();
    // Drops the edits recorded while the display was set up, so the list below holds those of the
    // reset alone, compared in order.
    provider.edits.clear();
    d.initPluginState();
    // The folder parameter first goes to "/" and then to the selected folder; both steps are
    // expected to reach the engine.
    EXPECT_EQ(provider.edits,
              (std::vector<std::string>{"PFile='....qxp'", "PFold='/'", "PFold='/library/Leads'"}));
    EXPECT_EQ(provider.presented, 2);
    // The author stands in a metadata block ahead of the settings. With an empty author the block
    // is left out entirely, as the initialPresetText check below shows.
    EXPECT_EQ(provider.state, "\n/*@meta\nAuthor:\n'Jo'\n*/\n#cm=main\nCcOp=100.00\n \n");
    EXPECT_EQ(provider.stateModule, "Presets");
    EXPECT_EQ(provider.intercom, std::vector<std::string>{"AudioMan|SET_PLUGIN_INIT_STATE|Jo"});
    // The reset may move the folders, so the note taken by noteFolders has to come back through
    // restoreFolders.
    EXPECT_EQ(provider.list.restored, "noted /library/Leads");
    EXPECT_EQ(provider.list.selectionsCleared, 1);
    ASSERT_NE(viewMan->getUndoHistory(), nullptr);
    // With no further record in the history, one undo takes back the whole reset.
    EXPECT_EQ(viewMan->getUndoHistory()->getNextRecord(), nullptr) << "one record";
    EXPECT_EQ(AM_View_InfoDisplay::initialPresetText(""), "\n#cm=main\nCcOp=100.00\n \n");
    viewMan->setAuthor(""); // the author text is process-wide
}

TEST_F(InfoDisplays, AnAuthorCannotCloseTheMetadataBlockOrAddPresetLines)
{
    // The text tries a quote to end the string, an end mark to close the block, and line feeds to
    // start preset lines of its own.
    const std::string author = "Eve'\n*/\n!EDITOR=YES\n#cm=main";
    const std::string text = AM_View_InfoDisplay::initialPresetText(author.c_str());
    EXPECT_EQ(text.find("\n!EDITOR"), std::string::npos);
    // First and last occurrence being the same means the text holds no second one; the same
    // comparison serves for the "#cm=main" line.
    EXPECT_EQ(text.find("*/"), text.rfind("*/")) << "only the block's own end";
    EXPECT_EQ(text.find("\n#cm=main"), text.rfind("\n#cm=main"));
    // The block opens after the text's first line feed.
    const PresetMetaData meta = AM_Parser::parseMeta(text.c_str() + 1, text.size() - 1);
    // The metadata escapes give every line end back as CR LF.
    EXPECT_EQ(AM_STD::unescapeString(meta.author), "Eve'\r\n*/\r\n!EDITOR=YES\r\n#cm=main")
        << "the author reads back whole";
}

TEST_F(InfoDisplays, TheConfirmActionQueuesTheInitBox)
{
    open();
    AM_View_InfoDisplay& d = display();
    std::vector<View_ButtonAction*> actions;
    d.getButtonActionProvider()->getActions(actions);
    // The actions are used by position below, so their number and order are settled first.
    ASSERT_EQ(actions.size(), 2u);
    EXPECT_EQ(actions[0]->getActionName(), "init plugin state");
    EXPECT_EQ(actions[1]->getActionName(), "init plugin state confirm");
    actions[1]->perform(nullptr);
    EXPECT_TRUE(provider.intercom.empty()) << "nothing happens before the answer";
    EXPECT_EQ(viewMan->boxes,
              std::vector<std::string>{"Load Init Preset?|Beware, current setting will be lost!"});
    actions[0]->perform(nullptr);
    EXPECT_EQ(provider.intercom.size(), 1u) << "the plain action runs at once";
}

// A drag session over the display with file items of preset paths.
struct Drag
{
    // Packs the paths into one file item, so two paths make a single item with two files and not
    // two items.
    explicit Drag(const std::vector<std::string>& paths, uint32_t effects = 55,
                  AM_Clipboard::Type type = AM_Clipboard::Type::LibraryPresets)
    {
        AM_Clipboard::Item item;
        item.category = AM_Clipboard::kCategoryFiles;
        item.type = type;
        AM_Clipboard::Paths list;
        for (const std::string& p : paths)
            list.emplace_back(p);
        item.content = list;
        core.contents.items.push_back(item);
        core.contents.allowedEffects = effects;
    }
    // Must stay ahead of session: members are built in the order they are declared, and session is
    // built from core.
    AM_DragDrop::SessionCore core;
    AM_DragDrop::Session session{core};
};

TEST_F(InfoDisplays, DropsOfOnePresetLoadItOrCopyItIntoTheSelectedFolder)
{
    open();
    AM_View_InfoDisplay& d = display();
    struct Row
    {
        const char* what;
        std::vector<std::string> paths;
        const char* selected;
        uint32_t effects;
        bool installing;
        bool ready;
        uint32_t number;
        std::string message;
    };
    // In the results, 4 stands for copying and loading, 1 for loading in place and 0 for a
    // refusal. "copy" and "no copy" differ only in the allowed effects, which decide whether the
    // selected folder is used.
    const std::vector<Row> rows = {
        {"copy", {"/drops/a.qxp"}, "/library/Leads", 55, false, true, 4, "Load & Copy to %1"},
        {"no file folder", {"/drops/a.qxp"}, "", 55, false, true, 1, "Load Preset"},
        {"no copy", {"/drops/a.qxp"}, "/library/Leads", 1, false, true, 1, "Load Preset"},
        {"two files", {"/drops/a.qxp", "/drops/b.qxp"}, "", 55, false, true, 0, "Not Allowed"},
        {"own folder", {"/library/Bass/a.qxp"}, "", 55, false, true, 0, "Not Allowed"},
        {"installing", {"/drops/a.qxp"}, "", 55, true, true, 0, "Not Allowed"},
        {"not ready", {"/drops/a.qxp"}, "", 55, false, false, 0, "Not Allowed"},
    };
    for (const Row& row : rows)
    {
        provider.list.selectedFolder = row.selected;
        viewMan->installing = row.installing;
        viewMan->ready = row.ready;
        Drag drag(row.paths, row.effects);
        const AM_DragDrop::ReceiverResponse response = d.getDropAction(drag.session);
        EXPECT_EQ(response.number, row.number) << row.what;
        EXPECT_EQ(response.message, row.message) << row.what;
        // The folder travels apart from the message and takes the place of %1 when the hint is
        // drawn, so it is filled only for the copying answer.
        EXPECT_EQ(response.insert, row.number == 4 ? "/library/Leads" : "") << row.what;
    }
    // The last row leaves the library not ready, which would make the drops below be refused.
    viewMan->installing = false;
    viewMan->ready = true;

    provider.list.selectedFolder = "/library/Leads";
    Drag copy({"/drops/a.qxp"});
    d.getDropAction(copy.session);
    // The copy in the selected folder is what gets loaded, not the dropped file:
    // "/library/Leads/a.qxp" is recorded, while the drop without a folder loads "/drops/b.qxp"
    // where it lies.
    EXPECT_TRUE(d.performDrop(copy.session));
    provider.list.selectedFolder = "";
    Drag load({"/drops/b.qxp"}, 55, static_cast<AM_Clipboard::Type>(4));
    d.getDropAction(load.session);
    EXPECT_TRUE(d.performDrop(load.session));
    Drag alien({"/drops/alien.qxp"});
    d.getDropAction(alien.session);
    // The refusal must also leave the list of loads as it was, so two entries are expected after
    // three drops.
    EXPECT_FALSE(d.performDrop(alien.session)) << "refused by the library's check";
    EXPECT_EQ(provider.list.loads,
              (std::vector<std::string>{"file /library/Leads/a.qxp", "file /drops/b.qxp"}));

    AM_DragDrop::ReceiverResponse hint;
    hint.message = "Load & Copy to %1";
    hint.insert = "/library/Leads";
    d.receiveMessage(nullptr, AM_ViewMsg::kDropHint, 0, &hint);
    // While a drop hint is set it is the one text drawn, in place of the status. A message with
    // null takes the hint away again.
    EXPECT_EQ(drawn(d), std::vector<std::string>{"Load & Copy to /library/Leads"});
    d.receiveMessage(nullptr, AM_ViewMsg::kDropHint, 0, nullptr);
    EXPECT_TRUE(d.getDropHint().empty());
}

} // namespace
