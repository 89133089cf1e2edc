// The view manager over the product's engine: construction, the editors
// counted in "UI_op", the per-product instance records with their
// preferences and the preferences file, the 32 preference stores, the
// controls registrar's life, and the author text.
#include "AM_View/AM_Colour.h"
#include "AM_View/AM_View_ControlsRegistrar.h"
#include "AM_View/EditorRig.h"
#include "ObjectLibrary/AM_PreferencesView.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <string>

namespace
{

using qxr_test::EditorRig;
using qxr_test::LogCapture;
using qxr_test::readFile;

// Checks the view manager by opening editors on the fixture's engine and reading back what they
// leave in getters, the log, engine parameters and the preferences file. Opening an editor and
// tying it to its product's record are separate steps; countEditorInRecord does the second and
// must come before any use of preferences. Editors of one product then share a record, so a value
// set in one is read in another and saved when the last closes. Records and the controls registrar
// last until the final view manager goes, so some tests keep one editor open and others clear them
// all.
class ViewManager : public EditorRig
{
};

TEST_F(ViewManager, ConstructionTakesAHostAndCountsTheEditorInTheEngine)
{
    LogCapture log;
    AM_ViewMan& first = *open().viewMan;
    EXPECT_STREQ(first.getName(), "ViewMan");
    EXPECT_EQ(first.getKind(), 0x200u);
    ASSERT_NE(first.getObjectHost(), nullptr);
    EXPECT_STREQ(first.getObjectHost()->getName(), "ViewHost");
    EXPECT_EQ(first.getObjectHost()->getCapacity(), 10000);
    EXPECT_EQ(first.getHost(), first.getObjectHost());
    EXPECT_TRUE(log.contains("create viewMan 1"));
    EXPECT_TRUE(log.contains("Running View w/o AudioMan."));
    EXPECT_TRUE(first.isInterfaceUpdateRequested());
    ASSERT_NE(first.getOwnAudioManager(), nullptr);
    EXPECT_EQ(first.getOwnAudioManager()->getState(), AM_AudioMan::kEngaged);

    const int32_t opened = id("PCore", "UI_op");
    // Each manager keeps the count it found before adding itself. If the first editor opened on 0,
    // "UI_op" is now 1: the second keeps 1 and raises the parameter to 2, while the first still
    // holds 0. Comparing with this value frees the test from the starting count.
    const auto before = static_cast<int32_t>(engine->getParameterValue(opened, false));
    AM_ViewMan& second = *open().viewMan;
    EXPECT_EQ(second.getEditorOpenCount(), before);
    EXPECT_EQ(static_cast<int32_t>(engine->getParameterValue(opened, false)), before + 1);
    EXPECT_EQ(first.getEditorOpenCount(), before - 1);
    EXPECT_EQ(AM_ViewMan::getViewManCount(), 2);
    EXPECT_EQ(host.count("performEdit"), 0u) << "UI_op is not published";
}

TEST_F(ViewManager, TwoEditorsShareTheRecordAndTheLastToCloseWritesThePreferences)
{
    qxr_test::Editor& first = open();
    qxr_test::Editor& second = open();
    first.viewMan->countEditorInRecord();
    second.viewMan->countEditorInRecord();
    EXPECT_EQ(first.viewMan->getInstanceRecord(), second.viewMan->getInstanceRecord());
    EXPECT_EQ(first.viewMan->getPreferencesView(), second.viewMan->getPreferencesView());
    EXPECT_EQ(first.viewMan->getInstanceUseCount(), 2);
    // Neither this call nor the first close may write the file. The value waits in the shared
    // preferences, where the second editor still reads it, until the use count falls from 2
    // through 1 to 0.
    first.viewMan->setPreference("AllViews", "KeyControl", "NO", 0, 0, false);

    const std::string file = support("com.vexo.QuintarXR.Preferences.txt");
    {
        LogCapture log;
        first.close();
        EXPECT_TRUE(log.contains("Records Still existing: 1"));
    }
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_STREQ(second.viewMan->getPreference("AllViews", "KeyControl", 0), "NO");
    second.close();
    const std::string text = readFile(file);
    EXPECT_NE(text.find("V_PROPERTY name='Author' id='0' value='vexo'"), std::string::npos) << text;
    EXPECT_NE(text.find("AllViews:KeyControl:NO"), std::string::npos) << text;
}

// A preferences file swollen to tens of thousands of records (still under
// the reader's size limit) is read whole, and a change saved beside all of
// them. Each record is found by its name: a look-up through every record for
// each of them held the editor's opening up for a minute.
TEST_F(ViewManager, AFileOfManyPreferencesIsReadAndSavedWhole)
{
    constexpr int kRecords = 30000;
    std::string text;
    for (int i = 0; i < kRecords; ++i)
        text += "V_PROPERTY name='Preference' id='0' value='Junk:K" + std::to_string(i) + ":v'\n";
    text += "V_PROPERTY name='Preference' id='0' value='DataGraph:Graph Mode:glow'\n";
    const std::string file = support("com.vexo.QuintarXR.Preferences.txt");
    ASSERT_TRUE(qxr_test::writeFile(file, text));
    AM_ViewMan& viewMan = *open().viewMan;
    viewMan.countEditorInRecord();

    viewMan.readPreferences();
    ASSERT_TRUE(viewMan.setUserPreference("DataGraph", "Graph Mode", "fire", 0, 1));

    EXPECT_STREQ(viewMan.getPreference("Junk", "K29999", 0), "v");
    const std::string saved = readFile(file);
    EXPECT_NE(saved.find("value='DataGraph:Graph Mode:fire'"), std::string::npos);
    // 30000 Junk records, the one DataGraph record and the Author line make 30002. A save that
    // appended "fire" beside "glow" instead of replacing it would give 30003.
    EXPECT_EQ(std::count(saved.begin(), saved.end(), '\n'), kRecords + 2) << "and the Author line";
}

TEST_F(ViewManager, AnEditorNeverCountedClosesWithoutARecord)
{
    qxr_test::Editor& editor = open();
    // Starts after the editor is open, so the message can only come from the close.
    LogCapture log;
    editor.close();
    EXPECT_TRUE(log.contains("NO RECORD"));
}

TEST_F(ViewManager, TheThirtyThirdProductGetsNoPreferences)
{
    open().viewMan->countEditorInRecord();
    // The QuintarXR editor above takes the first store and this loop the other 31, so Product32 is
    // the 33rd product. Each editor here is closed at once, yet its store stays taken, because a
    // record outlives its own editors while another view manager is open.
    for (int i = 1; i < 32; ++i)
    {
        const std::string name = "Product" + std::to_string(i);
        qxr_test::Editor& editor = open(name.c_str());
        editor.viewMan->countEditorInRecord();
        ASSERT_NE(editor.viewMan->getPreferencesView(), nullptr) << name;
        editor.close();
    }
    LogCapture log;
    qxr_test::Editor& last = open("Product32");
    last.viewMan->countEditorInRecord();
    EXPECT_TRUE(log.contains("ERROR more than 32 Product32 AM_PreferencesView instances!"));
    EXPECT_EQ(last.viewMan->getPreferencesView(), nullptr);
    // A counted editor can still lack preferences: a read then gives null, which callers have to
    // test for, and a write is dropped.
    EXPECT_EQ(last.viewMan->getPreference("AllViews", "KeyControl", 0), nullptr);
    EXPECT_TRUE(log.contains("no Inst rec to provide for prefs"));
    last.viewMan->setPreference("AllViews", "KeyControl", "YES", 0, 0, true);
    last.close();
    EXPECT_NE(viewMan().getPreferencesView(), nullptr) << "the first products keep theirs";
}

TEST_F(ViewManager, RecordsAndTheRegistrarGoWithTheLastViewManager)
{
    open().viewMan->countEditorInRecord();
    ASSERT_TRUE(AM_View_ControlsRegistrar::exists());
    // Numbers the registrars made so far and does not fall when one is destroyed, so the registrar
    // made after the clear logs this value plus one.
    const int32_t created = AM_View_ControlsRegistrar::instanceCounter();
    EXPECT_EQ(AM_PreferencesView::getInstanceCount(), 1);
    {
        LogCapture log;
        // Drops the last view manager, and with it the records, their preferences and the
        // registrar. No pointer taken from them may be used after this; the checks below go
        // through static functions.
        editors.clear();
        EXPECT_TRUE(log.contains("~AM_ViewInstanceRecord for QuintarXR"));
        EXPECT_TRUE(log.contains("AM_PreferencesView::destroy instance destroyed"));
    }
    EXPECT_FALSE(AM_View_ControlsRegistrar::exists());
    EXPECT_EQ(AM_ViewInstanceRecord::first(), nullptr);
    EXPECT_EQ(AM_PreferencesView::getInstanceCount(), 0);

    LogCapture log;
    open();
    EXPECT_TRUE(
        log.contains("AM_View_ControlsRegistrar instanceCounter: " + std::to_string(created + 1)));
}

TEST_F(ViewManager, TheRegistrarAnswersInstanceSizesAndFormatters)
{
    AM_ViewMan& manager = *open().viewMan;
    manager.registerControls();
    EXPECT_NE(manager.findValueToStringObject("generic"), nullptr);
    EXPECT_NE(manager.findColour("trans black"), nullptr);
    EXPECT_FALSE(manager.findColour("grey")->isSavedToScript());
    EXPECT_TRUE(manager.findColour("WireC1")->isSavedToScript());
    {
        LogCapture log;
        EXPECT_EQ(manager.findValueToStringObject("nonsense"), nullptr);
        EXPECT_TRUE(log.contains("WARNING: NO SUCH VALUE TO STRING OBJECT KNOWN: nonsense"));
    }

    AM_ControlTypeRecord record;
    std::snprintf(record.name, sizeof record.name, "TestKnob");
    record.factory = &qxr_test::TestKnob::create;
    AM_View_ControlsRegistrar::instance().registerType(record, 480);
    {
        LogCapture log;
        // Registering the name again only warns and leaves one entry in effect: the total at the
        // end is 480, not 960.
        AM_View_ControlsRegistrar::instance().registerType(record, 480);
        EXPECT_TRUE(log.contains("warning: control type already registered"));
    }
    auto* pane = new qxr_test::TestPane(&manager, {0, 0, 100, 100});
    manager.addControl(pane, nullptr);
    auto* knob = qxr_test::TestKnob::create(&manager, {0, 0, 10, 10});
    pane->addChild(knob, kAllLayers, false);
    int32_t total = 0;
    // The message reaches the knob through its parent. The total equals the size registered for
    // TestKnob, so the pane, whose type was given no size here, contributes nothing.
    pane->sendMessage(AM_ViewKind::kControl, AM_ViewMsg::kInstanceSize, 0, &total);
    EXPECT_EQ(total, 480);
}

TEST_F(ViewManager, TheAuthorDefaultsToTheMakerInTheNotice)
{
    struct Case
    {
        int32_t productNumber;
        const char* notice;
        const char* author;
    };
    const Case cases[] = {
        {5, "(C) Copyright vexo", "vexo"},
        {4, "(C) Copyright vexo", "vexo"},
        {3, "(C) Copyright vexo", ""},
        {5, "(c) vexo", ""},       // shorter than 15 characters: no one
        {5, "(C) Copyright ", ""}, // 14: the maker's place is empty
    };
    for (const Case& c : cases)
    {
        qxr_test::Editor& editor = open();
        ProcessDescription descriptor = editor.viewMan->getProductDescriptor();
        descriptor.productNumber = c.productNumber;
        std::snprintf(descriptor.notice, sizeof descriptor.notice, "%s", c.notice);
        editor.viewMan->setProductDescriptor(descriptor);
        // The descriptor is set first, so that the empty author is resolved from this case's
        // notice and number, not from the product's own.
        editor.viewMan->setAuthor("");
        EXPECT_STREQ(editor.viewMan->getAuthor(), c.author) << c.notice;
        editor.close();
        // Gives the next case a new view manager; the reference taken above dangles from here on.
        editors.clear();
    }
    qxr_test::Editor& editor = open();
    editor.viewMan->setAuthor(std::string(200, 'a').c_str());
    EXPECT_EQ(std::string(editor.viewMan->getAuthor()).size(), 126u);
}

// The maker taken from the notice is a default: the editor's save keeps an
// author another host's editor saved into the file meanwhile, and a name
// typed in this editor replaces it.
TEST_F(ViewManager, TheNoticesAuthorDoesNotReplaceOneAnotherHostSaved)
{
    AM_ViewMan& viewMan = *open().viewMan;
    viewMan.countEditorInRecord();
    viewMan.readPreferences();
    ASSERT_STREQ(viewMan.getAuthor(), "vexo");
    const std::string file = support("com.vexo.QuintarXR.Preferences.txt");
    ASSERT_TRUE(qxr_test::writeFile(file, "V_PROPERTY name='Author' id='0' value='Eve'\n"));
    ASSERT_TRUE(viewMan.setUserPreference("AllViews", "KeyControl", "YES", 0, 1));
    // A search with rfind from position 0 can match only at the start, so a result of 0 means the
    // file begins with this line. The save had to take Eve from the file, as this editor still
    // held "vexo" before it.
    EXPECT_EQ(readFile(file).rfind("V_PROPERTY name='Author' id='0' value='Eve'\n", 0), 0u);
    EXPECT_STREQ(viewMan.getAuthor(), "Eve");
    viewMan.setAuthor("Ann");
    ASSERT_TRUE(viewMan.setUserPreference("AllViews", "KeyControl", "NO", 0, 1));
    EXPECT_EQ(readFile(file).rfind("V_PROPERTY name='Author' id='0' value='Ann'\n", 0), 0u);
}

TEST_F(ViewManager, ProductNamesAreCutTo31CharactersInTheirRecord)
{
    open();
    const std::string longName(40, 'n');
    AM_ViewInstanceRecord* record = AM_ViewInstanceRecord::create(longName.c_str());
    // Names that differ only after their 31st character are therefore stored alike and cannot be
    // told apart by the record's name.
    EXPECT_EQ(std::string(record->name), longName.substr(0, 31));
    EXPECT_EQ(AM_ViewInstanceRecord::find(longName.substr(0, 31).c_str()), record);
}

TEST_F(ViewManager, WithoutAPatchLibraryTheLibraryIsBusyAndHasNoTags)
{
    open();
    // The state is busy at both stages, with no list and with a list that has no database. The tag
    // table is null in each, so its users need a null check.
    EXPECT_TRUE(viewMan().checkPresetLibraryState()) << "no list named \"Presets\"";
    EXPECT_EQ(viewMan().getPresetTagTable(), nullptr);
    ASSERT_NE(provider().createPresetList("Presets", 0, 64), nullptr);
    EXPECT_TRUE(viewMan().checkPresetLibraryState()) << "a list without its database";
    EXPECT_EQ(viewMan().getPresetTagTable(), nullptr);
}

TEST_F(ViewManager, TreeDepthCountsTheParentsAndClearSetsThreeZeros)
{
    open();
    qxr_test::TestPane& pane = rootPane();
    qxr_test::TestKnob& knob = knobIn(pane);
    auto* inner = new qxr_test::TestKnob(&viewMan(), {0, 0, 10, 10});
    knob.addChild(inner, kAllLayers, true);
    // Null and a control without a parent both give 0, so the result alone does not tell them
    // apart. For inner the walk passes knob, then pane, and gives 2.
    EXPECT_EQ(AM_ViewMan::treeDepth(nullptr), 0u);
    EXPECT_EQ(AM_ViewMan::treeDepth(&pane), 0u);
    EXPECT_EQ(AM_ViewMan::treeDepth(&knob), 1u);
    EXPECT_EQ(AM_ViewMan::treeDepth(inner), 2u);
    std::array<float, 3> record{1.0f, -2.0f, 3.5f};
    EXPECT_EQ(&AM_clear12(record), &record);
    EXPECT_EQ(record, (std::array<float, 3>{0.0f, 0.0f, 0.0f}));
}

} // namespace
