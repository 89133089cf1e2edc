// The provider's services besides values: InterCom in both directions, the
// meta-parameter targets, the modulation source table and its usage
// reports, and the page and LED reactions.
#include "AM_View/FakeProvider.h"
#include "AM_View/TickRig.h"
#include "presets/AM_PresetLoading.h"
#include "presets/AM_PresetStateCodec.h"
#include "presets/library/ModulePresetList.h"
#include "presets/library/PresetFileFolder.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace
{

using qxr_test::FakeProvider;
using qxr_test::LogCapture;
using qxr_test::PaintProbe;

// A probe that keeps the InterCom messages addressed to it by name.
class NamedProbe : public PaintProbe
{
public:
    using PaintProbe::PaintProbe;
    // Records the message as "subject:body", so one comparison covers both parts. Broadcasts do
    // not land here; the tests count those through received(AM_Msg::kInterCom).
    void receiveCom(const char* subject, const char* body) override
    {
        named.push_back(std::string(subject) + ":" + body);
    }
    std::vector<std::string> named;
};

// Keeps the text of every message the editor hands to "iCom":"iMSG".
class SendingProvider : public AM_Base_View_Interface
{
public:
    using AM_Base_View_Interface::AM_Base_View_Interface;
    // Looks at each parameter write on its way to the base class and copies the text if it is
    // meant for the message parameter. The index has to be compared before the cast, because for
    // other parameters the pointer may lead to a float and not to text.
    void view_setParameter(int32_t index, const void* value) override
    {
        const ParamInfo* message = findParameter("iCom", "iMSG");
        if (message && index == static_cast<int32_t>(message->ParamID))
            texts.emplace_back(static_cast<const char*>(value));
        // Forwarded in either case, so that recording a message does not change what the editor
        // does with it.
        AM_Base_View_Interface::view_setParameter(index, value);
    }
    std::vector<std::string> texts;
};

// An editor whose provider records what it sends, with one named control under a root. Outgoing
// messages are read from sender().texts; incoming ones are put into the engine and fetched with
// poll().
class InterComRig : public qxr_test::EditorRig
{
protected:
    void SetUp() override
    {
        EditorRig::SetUp();
        // The two types given here are what make the static casts in sender() and testViewMan()
        // valid, so they have to change together.
        openAs<qxr_test::TestViewMan, SendingProvider>();
        root = new PaintProbe(&viewMan(), {0, 0, 400, 300}, 0x202020FF, true);
        viewMan().addControl(root, nullptr);
        knob = new NamedProbe(&viewMan(), {10, 10, 40, 40});
        // Messages find the control by this name, so the tests' addressee lists must spell it the
        // same way.
        knob->setName("knobA");
        root->addChild(knob, kAllLayers, true);
    }
    SendingProvider& sender() { return static_cast<SendingProvider&>(provider()); }
    qxr_test::TestViewMan& testViewMan() { return static_cast<qxr_test::TestViewMan&>(viewMan()); }
    // Fetches waiting messages by hand. A message put into the engine is checked after this call,
    // so no test has to wait for a timer.
    void poll() { provider().pollInterCom(); }

    PaintProbe* root = nullptr;
    NamedProbe* knob = nullptr;
};

TEST_F(InterComRig, NamesOfMoreThan32CharactersAreRefusedAndTheTextHasItsMarkers)
{
    LogCapture log;
    // The limit itself is allowed: 33 characters are refused for the subject and for the
    // addressee, while this string of 32 goes through unchanged further down.
    const std::string longest(32, 's');
    provider().sendInterComMessage("PCore", std::string(33, 's').c_str(), "b");
    EXPECT_TRUE(log.contains("this subject string will explode in your face (32 chars max). will "
                             "return instead.. it's for your own good. trust me."));
    provider().sendInterComMessage(std::string(33, 'a').c_str(), "s", "b");
    EXPECT_TRUE(log.contains("this addressee string will explode in your face (32 chars max). "
                             "will return instead.. it's for your own good. trust me."));
    // Both refused calls must return before anything is written to the message parameter, not
    // merely log their complaint.
    EXPECT_TRUE(sender().texts.empty());
    provider().sendInterComMessage("PCore,GC1", longest.c_str(), "body");
    ASSERT_EQ(sender().texts.size(), 1u);
    // The addressees follow \@, the subject \# and the body \+. The comma list travels as one
    // piece and is not split by the sender.
    EXPECT_EQ(sender().texts[0], "\\@PCore,GC1\\#" + longest + "\\+body");
}

TEST_F(InterComRig, ABodyTooLongForTheRingIsCutSoThatTheWholeMessageFits)
{
    LogCapture log;
    provider().sendInterComMessage("ViewMan", "S", std::string(2000, 'x').c_str());
    ASSERT_EQ(sender().texts.size(), 1u);
    // The limit applies to the whole text including markers, addressee and subject, so it is the
    // body that gives way and the result fills the space exactly.
    EXPECT_EQ(sender().texts[0].size(), AM_View_Interface::kInterComMessageChars);
    EXPECT_TRUE(log.contains("InterCom body cut to"));

    // A cut never splits a character.
    const std::string head = "\\@ViewMan\\#S\\+";
    // The x characters leave one free byte, and the last character takes two in UTF-8. Its first
    // byte would still fit and its second would not, so the whole character has to go and the text
    // ends one byte below the limit.
    const std::string body =
        std::string(AM_View_Interface::kInterComMessageChars - head.size() - 1, 'x') + "\xC3\xA9";
    provider().sendInterComMessage("ViewMan", "S", body.c_str());
    EXPECT_EQ(sender().texts.back(), head + body.substr(0, body.size() - 2));
}

TEST_F(InterComRig, TheViewManagerAndANamedControlBothReceiveTheirMessage)
{
    // The comma separates two addressees, and a single poll has to serve both of them with the
    // same subject and body.
    engine->messageToInterCom("ViewMan,knobA", "COPY_STRING_TO_CLIPBOARD", "copied");
    poll();
    EXPECT_EQ(testViewMan().clipboard, "copied");
    ASSERT_EQ(knob->named.size(), 1u);
    EXPECT_EQ(knob->named[0], "COPY_STRING_TO_CLIPBOARD:copied");
    EXPECT_EQ(knob->received(AM_Msg::kInterCom), 0u) << "ViewMan takes it, no broadcast";
    EXPECT_EQ(provider().getComSubject(), nullptr) << "cleared after the message";
}

TEST_F(InterComRig, KindNamesWithoutTheViewManagerBroadcastMessageEight)
{
    engine->messageToInterCom("AudioMan,ViewControl", "COPY_STRING_TO_CLIPBOARD", "kept out");
    poll();
    EXPECT_EQ(testViewMan().clipboard, "") << "the view manager's receiveCom is not called";
    // Two kind names are addressed, yet the control gets one broadcast and not one for each name.
    // Its own receiveCom stays silent, since nobody called it by name.
    EXPECT_EQ(knob->received(AM_Msg::kInterCom), 1u);
    EXPECT_TRUE(knob->named.empty());

    // An unknown name reaches nobody.
    engine->messageToInterCom("nobody", "S", "B");
    poll();
    // The count is still the 1 from the message before, which shows that an unknown name does not
    // fall back to a broadcast.
    EXPECT_EQ(knob->received(AM_Msg::kInterCom), 1u);
    EXPECT_TRUE(knob->named.empty());
}

// ------------------------------------------------------- a fake engine

class Services : public ::testing::Test
{
protected:
    // Builds a parameter table by hand: one meta parameter, three target columns for it, and a
    // cutoff to aim at. No view manager exists yet, so a test can add more parameters before it
    // calls attach().
    void SetUp() override
    {
        core = fake.addModule("PCore");
        meta = static_cast<int32_t>(
            fake.addParameter(core, "X_1", AM_ParamType::kMeta, -100, 100, 0, "X1").ParamID);
        for (int32_t column = 1; column <= 3; ++column)
        {
            for (const char* part : {"MT", "ML", "MR"})
            {
                // Row 1 followed by the column, so the second column has MT12, ML12 and MR12. The
                // std::string around "1" makes the plus signs join text instead of moving a
                // pointer.
                const std::string name = part + std::string("1") + std::to_string(column);
                // The minimum of -1 leaves room for the value that marks a free column. MT starts
                // at -1 for that reason, while ML and MR start at 0. Comparing with a std::string
                // compares the letters, not two addresses.
                fake.addParameter(core, name.c_str(), AM_ParamType::kFloat, -1, 100000,
                                  part == std::string("MT") ? -1.0f : 0.0f,
                                  (name + " long").c_str());
            }
        }
        const int32_t osc = fake.addModule("Osc");
        // The value 70 is off centre in 20 to 220, so the distances to the two ends differ (150
        // up, 50 down) and a mix-up of ML and MR would show.
        cutoff = static_cast<int32_t>(
            fake.addParameter(osc, "Cut", AM_ParamType::kFloat, 20, 220, 70, "Cutoff").ParamID);
    }
    // Creates the view manager on the fake provider and gives it a root control. A second call
    // replaces the manager and points root at a new probe, so pointers taken from the earlier one
    // must not be used again.
    void attach()
    {
        viewMan = std::make_unique<AM_ViewMan>(&fake);
        root = new PaintProbe(viewMan.get(), {0, 0, 400, 300}, 0x202020FF, true);
        viewMan->addControl(root, nullptr);
    }
    float value(const char* name) { return fake.value("PCore", name); }

    // Declared before viewMan because members are destroyed in reverse order: the view manager
    // holds the address of this provider and has to go first.
    FakeProvider fake;
    std::unique_ptr<AM_ViewMan> viewMan;
    PaintProbe* root = nullptr;
    int32_t core = 0;
    int32_t meta = 0;
    int32_t cutoff = 0;
};

TEST_F(Services, MetaTargetsFillTheLowestFreeColumnAndATargetThereAgainIsUnassigned)
{
    attach();
    EXPECT_EQ(fake.getNumMetaParameters(), 1);
    EXPECT_EQ(fake.getNumMetaTargets(), 3);
    // With a single meta parameter the second call is already past the end, so the same name has
    // to come round again.
    EXPECT_STREQ(fake.getNextMetaName(), "X1");
    EXPECT_STREQ(fake.getNextMetaName(), "X1") << "wraps past the parameter count";

    // Occupies the first column. The assignment below passes -1 as its column, which leaves the
    // choice to the provider, and it should skip this one and take index 1.
    fake.setValue("PCore", "MT11", 5);
    fake.assignMetaTarget(0, cutoff, -1);
    EXPECT_EQ(fake.getMetaTarget(0, 1), cutoff) << "column 2 was the lowest free one";
    EXPECT_EQ(fake.getMetaTarget(0, 5), -1) << "no such column";
    // ML = max - value, MR = min - value; both span -200..200.
    EXPECT_FLOAT_EQ(value("ML12"), 220.0f - 70.0f);
    EXPECT_FLOAT_EQ(value("MR12"), 20.0f - 70.0f);
    // The assignment also rewrites the range of the parameter. The cutoff spans 220 - 20 = 200, so
    // a distance to either end can never leave -200 to 200.
    const ParamInfo* upper = fake.findParameter("PCore", "ML12");
    EXPECT_FLOAT_EQ(upper->minValue, -200.0f);
    EXPECT_FLOAT_EQ(upper->maxValue, 200.0f);
    EXPECT_STREQ(viewMan->getValueHint(0)->valueText, "MT12 long -> Cutoff");

    // Assigning the same target again works as a toggle. The third column is still free, but the
    // cutoff must not be entered there a second time.
    fake.assignMetaTarget(0, cutoff, -1);
    EXPECT_EQ(fake.getMetaTarget(0, 1), -1) << "the column that held it is cleared";
    EXPECT_STREQ(viewMan->getValueHint(0)->valueText, "MT12 long unassigned");
    // Without a target there is no range to measure, so the pair goes to 100 and -100 and not back
    // to the 0 it started with.
    EXPECT_FLOAT_EQ(value("ML12"), 100.0f);
    EXPECT_FLOAT_EQ(value("MR12"), -100.0f);

    // Here the column is named, so the 5 stored in it at the start is overwritten although the
    // column was not free.
    fake.assignMetaTarget(0, 0xFFFF, 0);
    EXPECT_EQ(fake.getMetaTarget(0, 0), -1) << "0xFFFF is written as -1";
}

TEST_F(Services, PageChangesSelectTheirPageOnlyWhilePagesAreOn)
{
    const int32_t page = static_cast<int32_t>(
        fake.addParameter(core, "PAGE", AM_ParamType::kInteger, 0, 128, 0).ParamID);
    const int32_t led =
        static_cast<int32_t>(fake.addParameter(core, "LED", AM_ParamType::kFloat, 0, 1, 0).ParamID);
    // One setting of the page switch and the hint it should lead to. An empty hint means that the
    // page was not selected.
    struct Case
    {
        const char* label;
        bool hasPagesOn;
        float pagesOn;
        const char* hint;
    };
    // The order matters: the first case needs a provider without PagesOn, and once the second has
    // added the parameter it stays for the rest. A value of 0.5 must still count as off.
    for (const Case& c :
         {Case{"no PagesOn", false, 0, "#page3"}, Case{"PagesOn 0.5", true, 0.5f, ""},
          Case{"PagesOn 1", true, 1, "#page3"}})
    {
        SCOPED_TRACE(c.label);
        if (c.hasPagesOn && !fake.findParameter("PCore", "PagesOn"))
            fake.addParameter(core, "PagesOn", AM_ParamType::kInteger, 0, 1, 0);
        // A new view manager for each case, so the "#page3" left by the first case cannot be
        // mistaken for the result of the second.
        attach();
        if (c.hasPagesOn)
            fake.setValue("PCore", "PagesOn", c.pagesOn);
        // A fraction on purpose: the page number in the hint has to be the whole number 3.
        const float three = 3.4f;
        fake.extern_setParameter(page, &three, false);
        EXPECT_STREQ(viewMan->getHintText(), c.hint);
    }
    const float colour = 0.25f;
    // The LED value reaches the view manager as it is, with no rounding to a whole number as for
    // the page.
    fake.extern_setParameter(led, &colour, false);
    EXPECT_FLOAT_EQ(viewMan->getLedValue(), 0.25f);
}

TEST_F(Services, TheFirstUsageUpdateReportsEverySourceAndLaterOnesOnlyChanges)
{
    const int32_t selector = static_cast<int32_t>(
        fake.addParameter(core, "Src", AM_ParamType::kInteger, 0, 3, 0).ParamID);
    // The position in this list is the source's number. Entry 0, "none", counts towards the four
    // sources but is never reported as used or unused.
    fake.setValueNames(selector, {"none", "LFO1", "ENV1", "LFO2"});
    const int32_t usage1 = static_cast<int32_t>(
        fake.addParameter(core, "ModU1", AM_ParamType::kMeter, 1, 2, 1).ParamID);
    fake.addParameter(core, "ModU2", AM_ParamType::kMeter, 1, 2, 1);
    for (const char* name : {"LFO1", "ENV1", "LFO2"})
        fake.addModule(name);
    attach();
    fake.createModulatorList(fake.getParamInfo(selector, false));
    EXPECT_EQ(fake.getModSourceCount(), 4);
    const int32_t candidate = 2;
    // Without a candidate the name is searched, and LFO2 is found at 3. With candidate 2 the
    // answer is 2 although that entry is ENV1, so a candidate in range is taken without comparing
    // names.
    EXPECT_EQ(fake.findModSource("LFO2", nullptr), 3);
    EXPECT_EQ(fake.findModSource("LFO2", &candidate), 2) << "a valid candidate wins";
    EXPECT_EQ(fake.findModSource("Nothing", nullptr), -1);

    // Puts the bits of the mask into the float unchanged. An ordinary conversion would turn 5 into
    // 5.0f, whose bit pattern is a different one. Bit 0 belongs to entry 1, so bit n stands for
    // source n + 1.
    auto setMask = [&](uint32_t mask)
    {
        float word = 0;
        std::memcpy(&word, &mask, sizeof word);
        fake.setValue(usage1, word);
    };
    setMask(0x5); // LFO1 and LFO2 in use, ENV1 not
    fake.updateModSourceUsage(false);
    EXPECT_EQ(root->received(AM_ViewMsg::kModSourceUsage), 0u) << "the root sends, not receives";
    EXPECT_TRUE(fake.isModuleActive("LFO1"));
    EXPECT_FALSE(fake.isModuleActive("ENV1"));
    EXPECT_TRUE(fake.isModuleActive("LFO2"));

    // Added after the first update on purpose: that one reports every source, and the listener
    // should hear later changes alone.
    auto* listener = new PaintProbe(viewMan.get(), {1, 1, 5, 5});
    root->addChild(listener, kAllLayers, true);
    fake.updateModSourceUsage(false);
    EXPECT_EQ(listener->received(AM_ViewMsg::kModSourceUsage), 0u) << "nothing changed";
    // Clears bit 0 and keeps bit 2, so LFO1 changes and LFO2 does not, and a single report is due.
    setMask(0x4);
    fake.updateModSourceUsage(false);
    EXPECT_EQ(listener->received(AM_ViewMsg::kModSourceUsage), 1u) << "LFO1 went out of use";
    EXPECT_FALSE(fake.isModuleActive("LFO1"));
    // Forcing sends a report for each of the three real sources whether it changed or not, which
    // takes the running count from 1 to 4.
    fake.updateModSourceUsage(true);
    EXPECT_EQ(listener->received(AM_ViewMsg::kModSourceUsage), 4u) << "forced: all three";

    LogCapture log;
    // Building the table a second time is noticed and logged. The log capture starts just before,
    // so the message cannot stem from the first call.
    fake.createModulatorList(fake.getParamInfo(selector, false));
    EXPECT_TRUE(log.contains("createModulatorList probably called multiple times"));
}

// A shorter list given after the engine's (as the editor harness gives its
// fake sources) brings its count: the usage update stops at its end.
TEST_F(Services, ANameListGivenLaterBringsItsOwnCount)
{
    const int32_t selector = static_cast<int32_t>(
        fake.addParameter(core, "Src", AM_ParamType::kInteger, 0, 40, 0).ParamID);
    fake.addParameter(core, "ModU1", AM_ParamType::kMeter, 1, 2, 1);
    fake.addParameter(core, "ModU2", AM_ParamType::kMeter, 1, 2, 1);
    fake.addModule("LFO1");
    attach();
    // The range 0 to 40 gives 41 entries even though no names were set for this selector.
    fake.createModulatorList(fake.getParamInfo(selector, false));
    ASSERT_EQ(fake.getModSourceCount(), 41);
    // The new list has to replace the count as well as the names. If 41 stayed in force, the
    // update would go on reading behind the second name.
    fake.setSourceNames({"none", "LFO1"});
    EXPECT_EQ(fake.getModSourceCount(), 2);
    auto* listener = new PaintProbe(viewMan.get(), {1, 1, 5, 5});
    root->addChild(listener, kAllLayers, true);
    fake.updateModSourceUsage(true);
    EXPECT_EQ(listener->received(AM_ViewMsg::kModSourceUsage), 1u) << "LFO1 alone";
}

// A selector whose values start above 0 has fewer names than its maximum
// + 1: the usage update reads no further than the names it has.
TEST_F(Services, ASelectorStartingAboveZeroIsReadNoFurtherThanItsNames)
{
    // Maximum + 1 would be 8, but the values 4 to 7 have four names. The first of them takes the
    // place of entry 0 and is not reported, which leaves three messages.
    const int32_t selector = static_cast<int32_t>(
        fake.addParameter(core, "Src", AM_ParamType::kInteger, 4, 7, 4).ParamID);
    fake.addParameter(core, "ModU1", AM_ParamType::kMeter, 1, 2, 1);
    fake.addParameter(core, "ModU2", AM_ParamType::kMeter, 1, 2, 1);
    attach();
    fake.createModulatorList(fake.getParamInfo(selector, false));
    EXPECT_EQ(fake.getModSourceCount(), 4) << "four names, 4 to 7";
    auto* listener = new PaintProbe(viewMan.get(), {1, 1, 5, 5});
    root->addChild(listener, kAllLayers, true);
    fake.updateModSourceUsage(true);
    EXPECT_EQ(listener->received(AM_ViewMsg::kModSourceUsage), 3u) << "entries 1 to 3";
}

// A provider whose editor is closed and opened again (a VST3 view removed
// and attached to the host's window once more) shows the new editor's
// controls which sources are in use, as the first editor was shown.
class ReopenedEditor : public qxr_test::EditorRig
{
};

TEST_F(ReopenedEditor, TheFirstUsageUpdateOfAReopenedEditorReportsEverySource)
{
    // The provider is kept across both editors, since what it remembers about earlier reports is
    // the thing under test.
    AM_Base_View_Interface& face = *open().provider;
    auto& editor = *editors.front();
    // What a listener among the editor's controls hears of the first update.
    auto firstReports = [&]
    {
        // The editor is captured by reference, so on the second call this uses the new view
        // manager. Root and listener are made afresh, because those of the first call belong to
        // the manager that was replaced.
        auto* root = new PaintProbe(editor.viewMan.get(), {0, 0, 400, 300}, 0x202020FF, true);
        editor.viewMan->addControl(root, nullptr);
        auto* listener = new PaintProbe(editor.viewMan.get(), {1, 1, 5, 5});
        root->addChild(listener, kAllLayers, true);
        // Not forced: the reports have to come because this editor has heard none yet, not because
        // they were asked for.
        face.updateModSourceUsage(false);
        return listener->received(AM_ViewMsg::kModSourceUsage);
    };
    const size_t first = firstReports();
    // Without this check two silent editors would compare equal below, and the test would pass
    // without a single report.
    ASSERT_GT(first, 0u);

    // Called while the old manager still exists. The assignment after it first builds the new
    // manager on the same provider and then destroys the old one.
    editor.viewMan->beforeDelete();
    editor.viewMan = std::make_unique<AM_ViewMan>(&face);
    EXPECT_EQ(firstReports(), first);
}

} // namespace

// ---------------------------------------------------------- preset lists

class PresetListRig : public qxr_test::EditorRig
{
protected:
    // The engine comes from the base SetUp, so the codec can be installed only after it. It is in
    // place before the editor opens, and so before any test asks for the state.
    void SetUp() override
    {
        EditorRig::SetUp();
        // The state text comes from the native preset codec.
        AM_Presets::installStateCodec(*engine->getParaMan());
        open();
    }
    // Writes the stored file name through the provider, which is the text that
    // presentPresetChanged and readStoredPresetFile work from.
    void setPresetFile(const char* text)
    {
        provider().setParameterText(descriptor("PCore", "PFile"), text);
    }
};

TEST_F(PresetListRig, ListsAreFoundByTheirExactNameAndLeaveTheTimerWhenDeleted)
{
    // The count before any list exists. Tests compare with it and not with fixed numbers, since
    // the editor may have timer clients of its own.
    const size_t clients = viewMan().getTimerClientCount();
    ModulePresetList* presets = provider().createPresetList("Presets", 0, 64);
    ASSERT_NE(presets, nullptr);
    ASSERT_NE(provider().createPresetList("Osc1", ModulePresetList::kModeModule, 64), nullptr);
    EXPECT_EQ(viewMan().getTimerClientCount(), clients + 2) << "each list is a timer client";
    EXPECT_EQ(provider().findModulePresetList("Presets"), presets);
    EXPECT_NE(provider().findPresetList("Osc1"), nullptr);
    EXPECT_EQ(provider().findPresetList("presets"), nullptr) << "names compare exactly";
    EXPECT_EQ(provider().findPresetList("Osc"), nullptr);

    // The lists have to give up their timer places on deletion; a place left behind would let the
    // timer call into a deleted list.
    provider().deletePresetLists();
    EXPECT_EQ(provider().findPresetList("Presets"), nullptr);
    EXPECT_EQ(viewMan().getTimerClientCount(), clients);
}

TEST_F(PresetListRig, TheStoredPresetFileBecomesTheRequestSplitAtItsLastDot)
{
    ModulePresetList* presets = provider().createPresetList("Presets", 0, 64);
    ASSERT_NE(presets, nullptr);
    // Both the folder and the extension have to go, but not the dot inside the name:
    // "Bass/Deep.Sub.qxp" becomes "Deep.Sub".
    setPresetFile("Bass/Deep.Sub.qxp");
    LogCapture log;
    // The qualified name calls the version of this class directly. An ordinary call would run the
    // override in AM_Base_View_Interface, which has a test of its own further down.
    provider().AM_View_Interface::presentPresetChanged();
    EXPECT_TRUE(log.contains("AM_View_Interface::presentPresetChanged - '...'"));
    EXPECT_TRUE(
        log.contains("AM_View_Interface::presentPresetChanged settingpreset to 'Deep.Sub'"));
    // A request is merely waiting at this point; the call itself does not load the preset.
    EXPECT_TRUE(presets->pendingPresetChange());
}

// A file's text splits at the dot before its extension; a name without one
// (a host's preset, whose file the host named) is the whole text, however
// short and whatever dots it holds.
TEST_F(PresetListRig, TheStoredPresetFileSplitsOnlyBeforeAPresetExtension)
{
    ASSERT_NE(provider().createPresetList("Presets", 0, 64), nullptr);
    struct Row
    {
        const char* stored;
        const char* name;
        const char* extension;
    };
    // In "Pad v1.2" the part after the dot is no preset extension, so the whole text stays the
    // name and "qxp" is filled in. "....fxp" splits at its last dot and leaves three dots as a
    // name.
    for (const Row& row : {Row{"Deep.Sub.qxp", "Deep.Sub", "qxp"}, Row{"Pad.tfx", "Pad", "tfx"},
                           Row{"....fxp", "...", "fxp"}, Row{"Bass", "Bass", "qxp"},
                           Row{"Pad v1.2", "Pad v1.2", "qxp"}, Row{"0:5 Deep", "0:5 Deep", "qxp"}})
    {
        setPresetFile(row.stored);
        // New strings for each row, so a result left over from the row before cannot pass for the
        // current one.
        std::string whole, name, extension;
        EXPECT_NE(provider().readStoredPresetFile(whole, name, extension), nullptr) << row.stored;
        EXPECT_EQ(name, row.name) << row.stored;
        EXPECT_EQ(extension, row.extension) << row.stored;
    }
    for (const char* stored : {"", "...", "a.qx"})
    {
        setPresetFile(stored);
        std::string whole, name, extension;
        EXPECT_EQ(provider().readStoredPresetFile(whole, name, extension), nullptr) << stored;
    }
}

TEST_F(PresetListRig, NoRequestIsPostedForAShownPresetAnInitialisedListOrAnEmptyFile)
{
    struct Case
    {
        const char* label;
        const char* current;
        const char* file;
        const char* logged;
    };
    // The first two rows stop at what the list shows, although a usable file is stored. The third
    // shows "...", the text of a new list, so the stored file is read and found empty.
    for (const Case& c :
         {Case{"a preset is shown", "Lead", "Bass/Deep.qxp", "presentPresetChanged - 'Lead'"},
          Case{"initialize", "initialize", "Bass/Deep.qxp", "would normally return here... wrong?"},
          Case{"empty file", "...", "", "getPresetnameFromState "}})
    {
        SCOPED_TRACE(c.label);
        ModulePresetList* presets = provider().createPresetList("Presets", 0, 64);
        presets->currentName = c.current;
        setPresetFile(c.file);
        LogCapture log;
        provider().AM_View_Interface::presentPresetChanged();
        EXPECT_TRUE(log.contains(c.logged));
        EXPECT_FALSE(presets->pendingPresetChange());
        // Each case starts with a new list. After the last one none is left, which the call behind
        // the loop needs in order to log NULL.
        provider().deletePresetLists();
    }
    LogCapture log;
    provider().AM_View_Interface::presentPresetChanged();
    EXPECT_TRUE(log.contains("AM_View_Interface::presentPresetChanged - NULL"));
}

TEST_F(PresetListRig, TheBaseReconcilesTheListWithTheStoredPresetFile)
{
    ModulePresetList* presets = provider().createPresetList("Presets", 0, 64);
    ASSERT_NE(presets, nullptr);
    setPresetFile("Lead.qxp");
    LogCapture log;
    // Called without a class name, so this is the override. It turns the "..." of a new list into
    // "initialize", which does not match the stored "Lead", and no request follows.
    provider().presentPresetChanged();
    EXPECT_TRUE(log.contains("AM_Base_View_Interface::presentPresetChanged()"));
    EXPECT_TRUE(log.contains("presentPresetChanged saved in state is Lead.qxp"));
    EXPECT_EQ(presets->currentName, "initialize") << "a list that showed nothing";
    EXPECT_FALSE(presets->pendingPresetChange()) << "the file names another preset";
    // Now the list and the stored file agree. The second call fills in the extension, here with
    // its dot, unlike the "qxp" that readStoredPresetFile returns.
    presets->currentName = "Lead";
    provider().presentPresetChanged();
    EXPECT_EQ(presets->currentExtension, ".qxp") << "the provider's extension";
    EXPECT_TRUE(presets->pendingPresetChange()) << "the file names the preset shown";

    provider().nativePresetChanged("Lead");
    EXPECT_TRUE(log.contains("AM_Base_View_Interface::nativePresetChanged( Lead )"));
    EXPECT_TRUE(viewMan().isRefreshRequested());
}

TEST_F(PresetListRig, TheRackPatchCarriesTheMappedValuesAndStopsAtAMissingParameter)
{
    const std::vector<uint8_t> bytes = provider().createRackPatchXml();
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\"?>\n<JukeboxPatch version=\"1.0\" >\n"
                         "\t<DeviceNameInEnglish>\n\t\tOstrav T\n",
                         0),
              0u)
        << text;
    const ParamInfo* cutoff = descriptor("Filt1", "Cutoff");
    // Values of this kind are written as a fraction of their range, (value - minimum) / (maximum -
    // minimum), which gives 0 at the lower end and 1 at the upper. The expected text is worked out
    // from the current value, so another default does not break the test.
    const float normalised =
        (provider().getParameterValue(id("Filt1", "Cutoff"), false) - cutoff->minValue) /
        (cutoff->maxValue - cutoff->minValue);
    char expected[128];
    std::snprintf(expected, sizeof expected,
                  "<Value property=\"filter_cutoff\"  type=\"number\" >\n\t\t\t\t%.6f\n",
                  static_cast<double>(normalised));
    EXPECT_NE(text.find(expected), std::string::npos) << text;
    const ParamInfo* voices = descriptor("VCC", "Voices");
    // Whole numbers are counted from the minimum and not scaled. The cast cuts off the fraction,
    // so 0.1 is added first: a value stored as 7.9999 would otherwise be printed one too low.
    std::snprintf(expected, sizeof expected,
                  "<Value property=\"voices\"  type=\"number\" >\n\t\t\t\t%d\n",
                  static_cast<int>(provider().getParameterValue(id("VCC", "Voices"), false) + 0.1f -
                                   voices->minValue));
    EXPECT_NE(text.find(expected), std::string::npos) << text;
    EXPECT_EQ(qxr_test::occurrences(text, "<Value property="), 8u);
    // The closing tag has 15 characters and must be the very end of the text, with no line break
    // after it.
    EXPECT_EQ(text.substr(text.size() - 15), "</JukeboxPatch>");

    // The empty row marks the end of the table. The second row names a parameter that does not
    // exist, so the writer stops there: the first property is in the text, while the third and the
    // closing tag are missing.
    const AM_View_Interface::RackPatchRow rows[] = {
        {"Filt1", "Cutoff", "first"}, {"Nowhere", "Gone", "second"}, {"VCA1", "Vol", "third"}, {}};
    LogCapture log;
    const std::vector<uint8_t> cut = provider().writeRackPatchXml(rows);
    const std::string unfinished(cut.begin(), cut.end());
    EXPECT_TRUE(log.contains("can't find Nowhere:Gone"));
    EXPECT_NE(unfinished.find("property=\"first\""), std::string::npos);
    EXPECT_EQ(unfinished.find("property=\"third\""), std::string::npos);
    EXPECT_EQ(unfinished.find("</JukeboxPatch>"), std::string::npos) << "left unfinished";
}

TEST_F(PresetListRig, ATuningListIsMadeOnceAndBoundToItsTextParameter)
{
    const ParamInfo* file = descriptor("PCore", "PFold");
    // The first call creates the list as well as naming it, which is why it can be looked up on
    // the following line.
    EXPECT_STREQ(provider().getTuningListName(file), "Tuning");
    ModulePresetList* tuning = provider().findModulePresetList("Tuning");
    ASSERT_NE(tuning, nullptr);
    // The list is tied to the parameter whose id comes directly after the one passed in, so these
    // two have to stay neighbours in the parameter table.
    EXPECT_EQ(tuning->tuneParameterID, file->ParamID + 1);
    EXPECT_EQ(tuning->listMode, ModulePresetList::kModeTuning);
    EXPECT_STREQ(provider().getTuningListName(nullptr), "Tuning") << "found again";
    provider().deletePresetLists();
    // With no list to find and no parameter to make one from, the call has to answer with a text
    // and must not create anything.
    EXPECT_STREQ(provider().getTuningListName(nullptr), "not applicable");
}

TEST_F(PresetListRig, ASelectedModuleKeepsItsBaseNameAndAnUnknownOneClearsTheSelection)
{
    LogCapture log;
    // The part from the slash on is dropped, so "Osc1/Saw" selects Osc1.
    provider().moduleSelected("Osc1/Saw", 40);
    EXPECT_TRUE(log.contains("module selected: Osc1/Saw as Osc1"));
    EXPECT_EQ(provider().getSelectedModuleName(), "Osc1");
    EXPECT_GE(provider().getSelectedModuleIndex(), 0);
    // Name and index are cleared, but the tag of the last good selection stays at 40 and the 12
    // passed here is not taken. A null name is what resets the tag, as the last call shows.
    provider().moduleSelected("NoSuchModule", 12);
    EXPECT_EQ(provider().getSelectedModuleName(), "");
    EXPECT_EQ(provider().getSelectionTag(), 40u) << "the tag stays for a name";
    EXPECT_EQ(provider().getSelectedModuleIndex(), -1);
    provider().moduleSelected(nullptr, 0);
    EXPECT_EQ(provider().getSelectionTag(), 0u);
}

// Reads four bytes as a number with the highest byte first, so 00 00 00 3c gives 60. The caller
// must make sure that at + 3 lies inside the data.
uint32_t bigEndianAt(const std::vector<uint8_t>& bytes, size_t at)
{
    // Each byte is widened before the shift. A byte alone would become a signed int, and one of
    // 0x80 or more shifted by 24 would run into the sign bit.
    return static_cast<uint32_t>(bytes[at]) << 24 | static_cast<uint32_t>(bytes[at + 1]) << 16 |
           static_cast<uint32_t>(bytes[at + 2]) << 8 | bytes[at + 3];
}

TEST_F(PresetListRig, TheProgramFileCarriesTheStateBehindItsBigEndianHeader)
{
    struct Case
    {
        const char* label;
        const char* current; // null: no "Presets" list
        std::string name;
    };
    // The name field has 28 bytes, the last one a zero, so 27 are usable. The third name is cut at
    // exactly 27. In the fourth, 26 bytes come before the last "ä", whose two bytes would need 27
    // and 28, so it is dropped whole.
    for (const Case& c :
         {Case{"no list", nullptr, "init"}, Case{"empty name", "", "init"},
          Case{"long name", "A name of thirty-two characters!", "A name of thirty-two charac"},
          Case{"cut before a character", "Bässe und Flächen und Kläng",
               "Bässe und Flächen und Kl"}})
    {
        SCOPED_TRACE(c.label);
        // Removes the list of the previous case. The first row relies on there being none at all,
        // and the others must not find an old list under the same name.
        provider().deletePresetLists();
        if (c.current)
            provider().createPresetList("Presets", 0, 64)->currentName = c.current;
        const std::vector<uint8_t> state = provider().getStateInfo(nullptr);
        const std::vector<uint8_t> fxp = provider().getFxpChunk();
        ASSERT_FALSE(state.empty());
        // The header takes 60 bytes: 28 before the name, 28 for the name and 4 for the length of
        // the state. This is a fatal check because the fixed offsets below rely on it.
        ASSERT_EQ(fxp.size(), state.size() + 60);
        EXPECT_EQ(std::string(fxp.begin(), fxp.begin() + 4), "CcnK");
        // The size field leaves out the first eight bytes, which are the mark and the field
        // itself.
        EXPECT_EQ(bigEndianAt(fxp, 4), fxp.size() - 8);
        EXPECT_EQ(std::string(fxp.begin() + 8, fxp.begin() + 12), "FPCh");
        EXPECT_EQ(bigEndianAt(fxp, 12), 1u);
        EXPECT_EQ(bigEndianAt(fxp, 16), engine->getPluginID());
        EXPECT_EQ(bigEndianAt(fxp, 20), 1u);
        EXPECT_EQ(bigEndianAt(fxp, 24), static_cast<uint32_t>(provider().getNumAutomatable()));
        // Reads up to the first zero byte, so this also shows that nothing follows the name.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(fxp.data() + 28)), c.name);
        EXPECT_EQ(fxp[28 + 27], 0) << "the name field ends in a zero";
        EXPECT_EQ(bigEndianAt(fxp, 56), state.size());
        EXPECT_TRUE(std::equal(state.begin(), state.end(), fxp.begin() + 60));
    }
}

// A copy saved in the host's format beside the current preset (a batch
// conversion keeps the current preset) names itself in its program header,
// not the preset that sounds meanwhile; a long name is cut before a
// character, never inside one.
TEST_F(PresetListRig, AProgramFileSavedAsACopyCarriesItsOwnName)
{
    ModulePresetList* presets = provider().createPresetList("Presets", 0, 64);
    ASSERT_NE(presets, nullptr);
    // Format 0 makes the list save the host's program file, and the check at byte 28 further down
    // needs that layout.
    provider().setPresetFormat(0);
    presets->currentName = "Lead";
    // The folder has to exist on disk, since the folder object added below merely points to it and
    // the preset is written there.
    std::filesystem::create_directories(root.file("Local"));
    // The tree takes over the folder object and hands back a plain pointer, which is used as the
    // target of the save and is not deleted here.
    PresetFolder* folder = presets->createRootFolder()->addChild(
        std::make_unique<PresetFSFolder>("Local", root.file("Local")));
    struct Case
    {
        std::string name;
        std::string header;
    };
    // 26 bytes come before the last "ä", whose two bytes would end at 28.
    const std::string longName = "Bässe und Flächen und Kläng";
    for (const Case& c : {Case{"Bass", "Bass"}, Case{longName, longName.substr(0, 26)}})
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(presets->savePreset(c.name, true, true, folder));
        EXPECT_EQ(presets->currentName, "Lead") << "the current preset stays";
        // The file carries the full name even where the header holds a shortened one, so the path
        // is built from c.name and not from c.header.
        const std::string fxp = qxr_test::readFile(
            root.file("Local/" + c.name + "." + provider().getPresetExtension()));
        ASSERT_GT(fxp.size(), 60u);
        EXPECT_EQ(std::string(fxp.c_str() + 28), c.header);
    }
}

TEST_F(PresetListRig, AModuleListsStateIsTakenWithItsModuleSelected)
{
    // Records each value written to the module selector and passes every write on to the base
    // class. The pointer may be read as a float because the index was compared with the selector's
    // id first.
    struct SelectWatch : AM_Base_View_Interface
    {
        using AM_Base_View_Interface::AM_Base_View_Interface;
        void view_setParameter(int32_t index, const void* value) override
        {
            const ParamInfo* select = findParameter("PCore", "SelMod");
            if (select && index == static_cast<int32_t>(select->ParamID))
                selections.push_back(*static_cast<const float*>(value));
            AM_Base_View_Interface::view_setParameter(index, value);
        }
        std::vector<float> selections;
    };
    // Closes the editor that SetUp opened, so that provider() below is the watching one and the
    // cast to SelectWatch holds.
    editors.clear();
    openAs<AM_ViewMan, SelectWatch>();
    auto& watch = static_cast<SelectWatch&>(provider());
    ASSERT_NE(provider().createPresetList("Osc1", ModulePresetList::kModeModule, 64), nullptr);
    EXPECT_FALSE(provider().getStateInfo("Osc1").empty());
    // Taking a module's state needs two writes: one selects the module by its index and one puts
    // the selector back to 0. If the second were missing, the module would stay selected for
    // whatever is read next.
    ASSERT_EQ(watch.selections.size(), 2u);
    EXPECT_FLOAT_EQ(watch.selections[0],
                    static_cast<float>(provider().findModule("Osc1")->moduleIndex));
    EXPECT_FLOAT_EQ(watch.selections[1], 0.0f) << "set back afterwards";
    EXPECT_FALSE(provider().getStateInfo("Presets").empty()) << "no list: the whole state";
    // Still two, since a name without a list takes the whole state and must not touch the
    // selector.
    EXPECT_EQ(watch.selections.size(), 2u);
}

// The editor's preset list loads a preset file through the checks a preset
// file must pass: a hand-written file without a terminating zero loads, and
// a damaged one leaves the sound as it was and says why in a box.
TEST_F(PresetListRig, APresetFileIsCheckedAsAFileAndARefusalIsShownInABox)
{
    // Installed on the engine before the first load, because the checks on a preset file come from
    // here.
    AM_Presets::installPresetLoading(*engine);
    viewMan().setUpTopControl({0, 0, 1200, 600});
    ModulePresetList* presets = provider().createPresetList("Presets", 0, 64);
    ASSERT_NE(presets, nullptr);
    const int32_t swing = id("PCore", "Swing");
    const std::string handWritten = root.file("HandWritten.qxp");
    // Plain text that ends with its last line and not with a zero byte. The value 44 is read back
    // below to show that the file was really applied.
    ASSERT_TRUE(qxr_test::writeFile(handWritten, "#AM=Quintar\n#cm=PCore\nSwing=44\n"));
    EXPECT_TRUE(presets->loadPreset(boost::filesystem::path(handWritten)));
    EXPECT_EQ(engine->getParameterValue(swing, false), 44.0f);
    EXPECT_EQ(viewMan().getQueuedModalBoxCount(), 0u);

    const std::string garbage = root.file("Garbage.qxp");
    ASSERT_TRUE(qxr_test::writeFile(garbage, std::string(300, '\x01')));
    // 300 bytes without a product line are refused. Swing must still be 44 from the file before,
    // so the refusal has to come before any value is changed.
    EXPECT_FALSE(presets->loadPreset(boost::filesystem::path(garbage)));
    EXPECT_EQ(engine->getParameterValue(swing, false), 44.0f);
    // The refusal puts its box in a queue, and a timer step brings it up. Without this call there
    // would be no current box to look at.
    viewMan().timer();
    const AM_View_IModalMessageBox* box = viewMan().getCurrentModalBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getHeadline(), "Preset not loaded");
    // The message has to name the file that failed as well as the reason.
    EXPECT_NE(box->getMessage().find(garbage), std::string::npos) << box->getMessage();
    EXPECT_NE(box->getMessage().find("it has no product line"), std::string::npos)
        << box->getMessage();
}
