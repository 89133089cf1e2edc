// The audio preferences: the enumerations and the product's options, the
// extractor that reads them from the preferences file, the registry, and
// the editor's MIDI assignment edits with their announcements.
#include "MidiAssignTestRig.h"
#include "PreferencesTestSupport.h"

#include "AudioModulesFrame/foundation/AM_CCNames.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "ObjectLibrary/AM_PreferenceLists.h"
#include "ObjectLibrary/AM_PreferencesAudio.h"
#include "ObjectLibrary/MidiAssignMap.h"
#include "platform/AM_Environment.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <utility>

using qxr_test::LogCapture;
using qxr_test::readFile;
using qxr_test::writeFile;
using Texts = std::vector<std::string>;

namespace
{

// The descriptor of the product under test. Its two true flags go with the controller defaults;
// the effect further down passes false for both and gets the latency compensation instead.
// Repeated calls give equal descriptors, which lets findOrCreate return the same object.
AM_AudioPrefsDescriptor quintar()
{
    return {{"vexo", "QuintarXR", "QuintarXR", ""}, true, true};
}

// Returns "key:value", or "(none)" when the object does not hold the key, so a missing option
// cannot be mistaken for an empty text. The longest text checked here, "Control B Default:CC 11
// Expression", has 34 characters and fits the buffer.
std::string text(const AM_PreferencesAudio& preferences, const char* key)
{
    char out[64] = {};
    return preferences.getPreferenceText(out, sizeof out, key) ? out : "(none)";
}

// Reads the list through the static all() of the concrete type, while the table test below goes
// through getValues() of the base type. Both have to give the same "name=value" texts.
template <typename E>
Texts namesOf()
{
    Texts names;
    for (const E* value : E::all())
        names.push_back(value->getName() + "=" + std::to_string(value->getValue()));
    return names;
}

// One enumeration type and what it should report. The optionIndex is compared as it stands, with
// -1 for the types that report no index of their own.
struct EnumCase
{
    std::string key;
    int32_t optionIndex;
    Texts values;
    // One value of the type, whichever is handy: the key, the option index, the value list and
    // fromString are asked through it and answer for the whole type.
    const AudioPrefEnum* any;
};

TEST(AudioPrefEnums, ListTheirKeysValuesAndOptionIndices)
{
    const Texts noYes = {"NO=0", "YES=1"}, when = {"never=0", "on load=1", "if empty=2"};
    // In most rows the number is the position in the list, counted from 0. The thread counts
    // differ: "2" has the value 2, so the number can be used as the count itself.
    const std::vector<EnumCase> cases = {
        {"BaseLatencyBuffer16", 1, noYes, BaseLatency::all()[0]},
        {"SmoothMidiCtrls", 4, {"OFF=0", "LIGHT=1", "SMOOTH=2"}, MidiControlSmoothing::all()[2]},
        {"RT Latency Compensation", -1, noYes, RT_LatencyCompensation::all()[0]},
        {"NKS Auto Map", -1, noYes, NKS_AutoMap::all()[0]},
        {"NKS Colour Fit", -1, noYes, NKS_ColourFit::all()[0]},
        {"XY Auto Setup", -1, when, XY_AutoSetup::all()[0]},
        {"Auto Tag Features", -1, when, AutoTag_Features::all()[0]},
        {"SequencerAutoRoot", -1, noYes, Sequencer_AutoRootNote::all()[0]},
        {"Number Of Threads",
         -1,
         {"2=2", "3=3", "4=4", "5=5", "6=6", "7=7", "8=8"},
         Multicore_NumberOfThreads::all()[0]},
        {"HQ Default", -1, noYes, HQ_On_By_Default::all()[0]},
        {"Sleepy Default", -1, noYes, Sleepy_On_By_Default::all()[0]},
    };
    for (const EnumCase& c : cases)
    {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(c.any->getKey(), c.key);
        EXPECT_EQ(c.any->getOptionIndex(), c.optionIndex);
        Texts names;
        for (const SmartEnum* value : c.any->getValues())
        {
            // An unchecked downcast. It holds as long as getValues() of an audio enumeration lists
            // objects derived from AudioPrefEnum.
            const auto* typed = static_cast<const AudioPrefEnum*>(value);
            names.push_back(typed->getName() + "=" + std::to_string(typed->getValue()));
            // A pointer comparison: fromString has to return the listed object itself, not an
            // equal one.
            EXPECT_EQ(c.any->fromString(typed->getName().c_str()), typed);
        }
        EXPECT_EQ(names, c.values);
        EXPECT_EQ(c.any->fromString("no"), nullptr) << "names are case-sensitive";
        EXPECT_EQ(c.any->fromString(nullptr), nullptr);
    }
    EXPECT_EQ(namesOf<BaseLatency>(), noYes);
}

TEST(AudioPrefEnums, ControllerDefaultsAcceptNoneAndEveryControllerName)
{
    // Controller values come from the controller name list, not from a fixed table, so the lists
    // are built here before all() is first indexed.
    AM_AudioPrefValues::buildControllerLists();
    const auto& list = AM_getCCNameList();
    // The one value beyond the name list is "None", which maps to 0.
    ASSERT_EQ(ControlADefaultCC::all().size(), list.size() + 1);
    const AudioPrefEnum* any = ControlBDefaultCC::all()[5];
    EXPECT_STREQ(any->getKey(), "Control B Default");
    EXPECT_EQ(any->fromString("None")->getValue(), 0);
    // Two spellings are accepted, "None" and "none", and both give the same object. This is not a
    // case-insensitive match: "NONE" is refused at the end of the test.
    EXPECT_EQ(any->fromString("none"), any->fromString("None"));
    // The value of a controller is its number, taken from the entry and not from its position. The
    // lookup goes through element 7 to show that an arbitrary value can search the full list.
    for (const AM_CCNameEntry& entry : list)
        EXPECT_EQ(ControlADefaultCC::all()[7]->fromString(entry.name.c_str())->getValue(),
                  entry.controller);
    EXPECT_EQ(any->fromString("CC 2 Breath"), ControlBDefaultCC::all()[2]);
    // The list ends at controller 119, so 120 is the first number without a name.
    EXPECT_EQ(any->fromString("CC 120"), nullptr);
    EXPECT_EQ(any->fromString("NONE"), nullptr);
}

// ---------------------------------------------------------- the options

class AudioPreferences : public qxr_test::PreferencesFolder
{
protected:
    // The registry is static and outlives a test. Without destroyAll the next findOrCreate for the
    // same plug-in name would return this test's object with its changed options and assignment
    // map. It runs before the base class takes down the folder.
    void TearDown() override
    {
        AM_PreferencesAudio::destroyAll();
        PreferencesFolder::TearDown();
    }
};

TEST_F(AudioPreferences, ThisProductHoldsSmoothingLatencyAndBothControllers)
{
    LogCapture log;
    AM_PreferencesAudio* preferences = AM_PreferencesAudio::findOrCreate(quintar());
    ASSERT_NE(preferences, nullptr);
    // The instance count is read after the creation, so the expected text carries the number that
    // already includes the new object. The two blanks after "of" are part of the logged text.
    EXPECT_TRUE(log.contains("new instance of  AM_PreferencesAudio created for QuintarXR # " +
                             std::to_string(AM_PreferencesAudio::getInstanceCount())));
    // Collects the options in the order the object holds them; the comparison below fixes that
    // order as well as the defaults.
    Texts options;
    for (const AudioPrefEnum* option : preferences->getOptions())
        options.push_back(std::string(option->getKey()) + ":" + option->getName());
    EXPECT_EQ(options,
              (Texts{"SmoothMidiCtrls:LIGHT", "BaseLatencyBuffer16:YES",
                     "Control A Default:CC 2 Breath", "Control B Default:CC 11 Expression"}));
    EXPECT_EQ(text(*preferences, "SmoothMidiCtrls"), "SmoothMidiCtrls:LIGHT");
    EXPECT_EQ(text(*preferences, "BaseLatencyBuffer16"), "BaseLatencyBuffer16:YES");
    // "XY Auto Setup" has an audio enumeration and a default row, but this product does not hold
    // it as an option, so asking for its text finds nothing.
    EXPECT_EQ(text(*preferences, "XY Auto Setup"), "(none)");
    EXPECT_EQ(preferences->findPreference("Control B Default")->getValue(), 11);
    EXPECT_STREQ(preferences->getName(), "Preferences");

    // An effect without modulation sources holds the latency compensation.
    AM_PreferencesAudio effect({{"vexo", "Fx", "Fx", ""}, false, false});
    // The effect is built directly and does not go through the registry, so it ends with this
    // scope and not in destroyAll.
    options.clear();
    for (const AudioPrefEnum* option : effect.getOptions())
        options.push_back(std::string(option->getKey()) + ":" + option->getName());
    EXPECT_EQ(options, (Texts{"SmoothMidiCtrls:LIGHT", "BaseLatencyBuffer16:YES",
                              "RT Latency Compensation:NO"}));
    // setOption replaces the held value that has the same key: SMOOTH takes the place of LIGHT.
    // The effect has no place for "Control A Default", so that value is refused with false and not
    // added.
    EXPECT_TRUE(effect.setOption(MidiControlSmoothing::all()[2]));
    EXPECT_FALSE(effect.setOption(ControlADefaultCC::all()[0]));
    EXPECT_EQ(text(effect, "SmoothMidiCtrls"), "SmoothMidiCtrls:SMOOTH");
}

TEST_F(AudioPreferences, TheExtractorTakesAudioPreferencesFromTheFile)
{
    // The records cover the cases in turn: another property name, a valid value, a value in the
    // wrong case, a key this product does not hold, a valid value in a foreign section, and a
    // valid controller.
    ASSERT_TRUE(writeFile(
        prefsFile(),
        "V_PROPERTY name='Author' id='0' value=''\n"
        "V_PROPERTY name='Preference' id='0' value='AudioPrefs:SmoothMidiCtrls:OFF'\n"
        "V_PROPERTY name='Preference' id='0' value='AudioPrefs:BaseLatencyBuffer16:no'\n"
        "V_PROPERTY name='Preference' id='0' value='AudioPrefs:XY Auto Setup:never'\n"
        "V_PROPERTY name='Preference' id='0' value='AllViews:Control A Default:none'\n"
        "V_PROPERTY name='Preference' id='0' value='AudioPrefs:Control B Default:CC 7 Volume'\n"));
    AM_PreferencesAudio preferences(quintar());
    // The extractor works on the object's own options through the pointer, so what it reads shows
    // up in preferences at once. The object has to outlive the extractor.
    AudioPreferenceExtractor extractor(&preferences.getOptions());
    LogCapture log;
    AM_Preferences::readPreferencesFile(product, extractor);
    EXPECT_EQ(text(preferences, "SmoothMidiCtrls"), "SmoothMidiCtrls:OFF");
    // "no" is not "NO", so the value is refused with a warning and the default YES stays.
    EXPECT_EQ(text(preferences, "BaseLatencyBuffer16"), "BaseLatencyBuffer16:YES");
    EXPECT_TRUE(log.contains("Warning! AudioPreferenceExtractor::setPreference didn't find "
                             "matching preference value for \"no\""));
    // A different warning from the one above: here the key itself has no match, while "no" failed
    // at the value of a known key.
    EXPECT_TRUE(log.contains("Warning! AudioPreferenceExtractor::setPreference didn't find "
                             "matching preference for \"XY Auto Setup\""));
    // "none" would be a valid value here and would give 0. The default 2 shows that the record was
    // passed over because of its section.
    EXPECT_EQ(preferences.findPreference("Control A Default")->getValue(), 2)
        << "only section AudioPrefs reaches the audio side";
    EXPECT_EQ(preferences.findPreference("Control B Default")->getValue(), 7);
    // Null even for a preference it has just set: values are read back from the
    // AM_PreferencesAudio object, not from the extractor.
    EXPECT_EQ(extractor.getPreference("AudioPrefs", "SmoothMidiCtrls", 0), nullptr);
}

// Every value the editor's preferences offer for an audio preference, saved
// by the file writer as the editor saves a choice, is the one the audio side
// reads back, and the one it then reports to the editor.
TEST_F(AudioPreferences, EveryValueTheEditorOffersIsTheOneTheAudioSideReads)
{
    // Serves only to tell which keys this product holds; its values are not looked at.
    AM_PreferencesAudio defaults(quintar());
    int32_t checked = 0;
    for (const AM_PrefDefault& row : AM_PreferenceLists::defaultRows())
    {
        // Leaves four rows: the latency buffer, the smoothing and the two controller defaults.
        // Other kind 3 rows, such as "Number Of Threads", are offered by the editor but not held
        // by this product.
        if (row.kind != 3 || !defaults.findPreference(row.key.c_str()))
            continue;
        for (int32_t i = 0; i < row.optionCount; ++i)
        {
            const std::string chosen = row.options[i].c_str();
            SCOPED_TRACE(std::string(row.key.c_str()) + " = '" + chosen + "'");
            AM_PrefRec record(row.section.c_str(), row.key.c_str(), chosen.c_str(), 0, 3);
            // Stops the test on a failed write. Otherwise the read below could find the file of
            // the previous choice and report a misleading mismatch.
            ASSERT_TRUE(AM_Preferences::writePreferencesFile("com.vexo.QuintarXR.Preferences.txt",
                                                             &record, product, "", &record));
            // A new object for each choice starts from the defaults. A value that was written but
            // not understood would leave the default in place and fail the name check, unless the
            // choice is the default itself.
            AM_PreferencesAudio preferences(quintar());
            AudioPreferenceExtractor extractor(&preferences.getOptions());
            AM_Preferences::readPreferencesFile(product, extractor);
            EXPECT_EQ(preferences.findPreference(row.key.c_str())->getName(), chosen);
            EXPECT_EQ(text(preferences, row.key.c_str()),
                      std::string(row.key.c_str()) + ":" + chosen);
            ++checked;
        }
    }
    // Shows that the loop did not skip rows unnoticed. The parts are 2 latency values, 3 smoothing
    // values and, for two controllers, "None" plus the named ones: with 119 names that is 2 + 3 +
    // 2 * 120 = 245.
    EXPECT_EQ(checked, 2 + 3 + 2 * (1 + static_cast<int32_t>(AM_getCCNameList().size())));
}

// "Log Level" sets the threshold of standard error; a value that names no
// level changes nothing.
TEST_F(AudioPreferences, TheLogLevelPreferenceSetsTheLogThreshold)
{
    if (AM_getEnvironment(AM_STD::kLogLevelVariable))
        GTEST_SKIP() << "QXR_LOG_LEVEL is set: it wins over the preference";
    // The threshold belongs to the process, not to the preferences object, so it is remembered
    // here and put back at the end for the tests that follow.
    const AM_STD::LogLevel before = AM_STD::logThreshold();
    AM_PreferencesAudio preferences(quintar());
    AudioPreferenceExtractor extractor(&preferences.getOptions());
    // The order carries meaning. "loud" names no level, so it expects the error level that the
    // step before it set; "info" then shows that a refused value does not block later ones.
    // "Error" also shows that a capital letter is accepted.
    for (const auto& [value, expected] :
         {std::pair{"debug", AM_STD::LogLevel::debug}, std::pair{"Error", AM_STD::LogLevel::error},
          std::pair{"loud", AM_STD::LogLevel::error}, std::pair{"info", AM_STD::LogLevel::info}})
    {
        ASSERT_TRUE(writeFile(prefsFile(), std::string("V_PROPERTY name='Preference' id='0' "
                                                       "value='AudioPrefs:Log Level:") +
                                               value + "'\n"));
        // A fresh capture per value, so that the warning about "loud" cannot be found again in the
        // step for "info".
        LogCapture log;
        AM_Preferences::readPreferencesFile(product, extractor);
        EXPECT_EQ(AM_STD::logThreshold(), expected) << value;
        // Both sides are booleans: the warning has to appear for "loud" and has to be absent for
        // the three valid levels.
        EXPECT_EQ(log.contains("didn't find matching preference value for \"loud\""),
                  std::string(value) == "loud");
        // "Log Level" is not among the object's options, yet it must not be reported as an unknown
        // preference, as "XY Auto Setup" is in the extractor test.
        EXPECT_FALSE(log.contains("matching preference for \"Log Level\""));
    }
    AM_STD::setLogThreshold(before);
}

TEST_F(AudioPreferences, TheRegistryHoldsOneObjectPerPlugInNameAndAtMost32)
{
    AM_PreferencesAudio* first = AM_PreferencesAudio::findOrCreate(quintar());
    // The second call passes a separate but equal descriptor, so the object is found by plug-in
    // name and not by the address of the descriptor.
    EXPECT_EQ(AM_PreferencesAudio::findOrCreate(quintar()), first);
    EXPECT_EQ(AM_PreferencesAudio::find("QuintarXR"), first);
    // Starts at 1 because the first object already takes a place: 1 + 31 new names fill the 32
    // places.
    for (int k = 1; k < AM_PreferencesAudio::kRegistryPlaces; ++k)
    {
        const std::string name = "Other" + std::to_string(k);
        ASSERT_NE(AM_PreferencesAudio::findOrCreate({{"vexo", name, name, ""}, true, true}),
                  nullptr);
    }
    LogCapture log;
    // The 33rd name gets a null pointer, so callers of findOrCreate have to be ready for null. The
    // log names the plug-in that was turned away.
    EXPECT_EQ(AM_PreferencesAudio::findOrCreate({{"vexo", "Late", "Late", ""}, true, true}),
              nullptr);
    EXPECT_TRUE(log.contains("ERROR more than 32 Late AM_PreferencesAudio instances!"));

    // The count is taken before the clearing and compared as a difference, so instances living
    // outside the registry would not disturb the check.
    const int32_t alive = AM_PreferencesAudio::getInstanceCount();
    AM_PreferencesAudio::destroyAll();
    EXPECT_EQ(AM_PreferencesAudio::getInstanceCount(), alive - 32);
    EXPECT_TRUE(log.contains("AM_PreferencesAudio::destroy instance destroyed"));
    // Looks up by name because the pointer in first no longer refers to a living object after
    // destroyAll.
    EXPECT_EQ(AM_PreferencesAudio::find("QuintarXR"), nullptr);
}

// ---------------------------------------------------------- assignment edits

class AssignmentEdits : public AudioPreferences
{
protected:
    // The base class prepares the folder first, then the object is taken from the registry. The
    // registry owns it and TearDown destroys it; the rig's owner merely holds the pointer, through
    // which delivered edits reach the object.
    void SetUp() override
    {
        AudioPreferences::SetUp();
        preferences = AM_PreferencesAudio::findOrCreate(quintar());
        rig.owner.preferences = preferences;
    }

    // Sends an edit to "Preferences" through the InterCom object.
    void edit(const std::string& subject, const std::string& body)
    {
        rig.deliver("Preferences", subject, body);
    }
    std::string assignFile() const { return support("com.vexo.QuintarXR.midiassign.txt"); }
    // What rig.poll() returns after one change: the same body for three receivers, in this order.
    // For counter 7 the first entry is "Preferences|MIDI_ASSIGN_MAP_CHANGED|7".
    Texts announcement(uint32_t counter) const
    {
        const std::string body = "|MIDI_ASSIGN_MAP_CHANGED|" + std::to_string(counter);
        return {"Preferences" + body, "MidiLearnPane" + body, "MidiAssignMenu" + body};
    }
    // Passing true makes the map when there is none yet; false just looks. A test that expects no
    // map therefore must not call this helper.
    MidiAssignMap& map() { return *preferences->getMidiAssignMap(true); }
    // The line as the file holds it. It is longer than the edit that caused it: the writer adds
    // the comment "//Core:Swing" and the line end.
    std::string swingLine(int controller) const
    {
        return "0:" + std::to_string(controller) +
               "=PCore:Swing, normal, 0, Continuous7bit, No //Core:Swing\n";
    }

    qxr_test::MidiAssignRig rig;
    AM_PreferencesAudio* preferences = nullptr;
};

TEST_F(AssignmentEdits, AddingWritesTheFileAndAnnouncesTheChange)
{
    ASSERT_EQ(preferences->getMidiAssignMap(false), nullptr);
    // The counter is static and shared by the tests of this process, so the expectations are
    // relative to a value read before the edit.
    const uint32_t counter = MidiAssignMap::getChangeCounter();
    edit("ADD_MIDI_ASSIGN", "0:74=PCore:Swing, normal, 0, Continuous7bit, No");
    ASSERT_NE(preferences->getMidiAssignMap(false), nullptr) << "the map is made on first need";
    EXPECT_EQ(readFile(assignFile()), "// Global MidiCC Map\n\n\n" + swingLine(74));
    EXPECT_EQ(rig.poll(), announcement(counter + 1));
    // One call to the host, with code 8 and value 0, although three panes were told.
    EXPECT_EQ(rig.owner.hostCalls, (std::vector<std::pair<int32_t, intptr_t>>{{8, 0}}));
    // The owner has recorded the incoming edit as "subject|body", with the body unchanged.
    EXPECT_EQ(rig.owner.preferenceMessages,
              Texts{"ADD_MIDI_ASSIGN|0:74=PCore:Swing, normal, 0, Continuous7bit, No"});

    // Same parameter, other controller: the second record is appended and does not replace the
    // first, so one parameter can be driven by two controllers.
    edit("ADD_MIDI_ASSIGN", "0:75=PCore:Swing, normal, 0, Continuous7bit, No");
    EXPECT_EQ(readFile(assignFile()), "// Global MidiCC Map\n\n\n" + swingLine(74) + swingLine(75));
    EXPECT_EQ(rig.poll(), announcement(counter + 2));
}

TEST_F(AssignmentEdits, ChangingReplacesTheRecordAtTheNumber)
{
    edit("ADD_MIDI_ASSIGN", "0:74=PCore:Swing, normal, 0, Continuous7bit, No");
    edit("ADD_MIDI_ASSIGN", "0:75=PCore:Swing, normal, 0, Continuous7bit, No");
    // Set by hand through the map, since the text of an assignment does not carry this state. The
    // check after the edit needs a value other than zero.
    map().getAssigns()[1].relativeAccumulator = 5;
    // Drains the announcements of the two additions, so that the three counted at the end belong
    // to the change alone.
    rig.poll();
    // The number before the arrow counts from 0, so "1" is the second record. The edit says
    // "VCF:Freq" and ends in "//x", but the file gets "VCF:Cut" and "//Filter:Cutoff": the line is
    // written anew from the parsed record, not copied from the message.
    edit("SINGLE_MIDI_ASSIGN_CHANGED", "1->3:20=VCF:Freq, fine, 2, Encoder64, Yes //x");
    EXPECT_EQ(readFile(assignFile()),
              "// Global MidiCC Map\n\n\n" + swingLine(74) +
                  "3:20=VCF:Cut, fine, 2, Encoder64, Yes //Filter:Cutoff\n");
    EXPECT_EQ(map().getAssigns()[1].relativeAccumulator, 5) << "run-time state stays";
    EXPECT_EQ(rig.poll().size(), 3u);
}

TEST_F(AssignmentEdits, DeletingRemovesTheRecordAndLaterOnesMoveUp)
{
    for (int cc : {74, 75, 76})
        edit("ADD_MIDI_ASSIGN",
             "0:" + std::to_string(cc) + "=PCore:Swing, normal, 0, Continuous7bit, No");
    // Clears the messages and host calls of the three additions; the checks for silence below
    // depend on both being empty.
    rig.poll();
    rig.owner.hostCalls.clear();
    // Three records have the numbers 0 to 2, so 3 is the first one past the end and -1 lies before
    // the start. "x" is no number at all and must not be taken for 0, which would delete the first
    // record.
    edit("SINGLE_MIDI_ASSIGN_DELETED", "3");
    edit("SINGLE_MIDI_ASSIGN_DELETED", "-1");
    edit("SINGLE_MIDI_ASSIGN_DELETED", "x");
    EXPECT_TRUE(rig.poll().empty()) << "numbers that name no record change and announce nothing";
    EXPECT_TRUE(rig.owner.hostCalls.empty());
    // Removes the middle record; the one for controller 76 moves from number 2 to number 1, and
    // the file keeps the order.
    edit("SINGLE_MIDI_ASSIGN_DELETED", "1");
    EXPECT_EQ(readFile(assignFile()), "// Global MidiCC Map\n\n\n" + swingLine(74) + swingLine(76));
    EXPECT_EQ(rig.poll().size(), 3u);
}

// One edit that must have no effect. An empty logged text means that no particular message is
// expected.
struct RefusedCase
{
    std::string subject;
    std::string body;
    std::string logged;
};

TEST_F(AssignmentEdits, RefusedEditsChangeAndAnnounceNothing)
{
    // Leaves one record in the map, so 0 is the one valid number in the cases below and 1 lies
    // just past the end.
    edit("ADD_MIDI_ASSIGN", "0:74=PCore:Swing, normal, 0, Continuous7bit, No");
    rig.poll();
    rig.owner.hostCalls.clear();
    const std::string before = readFile(assignFile());
    // A field of 64 characters in the place of "normal", too long for the line parser, which
    // reports it with its own message.
    const std::string longField(64, 'x');
    const std::string wtf = "ERROR: AM_PreferencesAudio::receiveCom -> wtf are you sending me?";
    const std::string refused = "refusing midi assign line that did not parse";
    // The cases follow the checks on a message: the arrow, then the number, then the line.
    // "->0:74..." has an empty number, which must not count as 0. "0->nonsense" has a valid number
    // and fails at the line. "SOMETHING_ELSE" carries a good line, so its subject alone is the
    // reason nothing happens.
    const std::vector<RefusedCase> cases = {
        {"SINGLE_MIDI_ASSIGN_CHANGED", "0 0:74=PCore:Swing, normal, 0, Continuous7bit, No",
         "ERROR: AM_PreferencesAudio::receiveCom no delimiter '->' found"},
        {"SINGLE_MIDI_ASSIGN_CHANGED", "2->0:74=PCore:Swing, normal, 0, Continuous7bit, No", wtf},
        {"SINGLE_MIDI_ASSIGN_CHANGED", "1->0:74=PCore:Swing, normal, 0, Continuous7bit, No", wtf},
        {"SINGLE_MIDI_ASSIGN_CHANGED", "-1->0:74=PCore:Swing, normal, 0, Continuous7bit, No", wtf},
        {"SINGLE_MIDI_ASSIGN_CHANGED", "->0:74=PCore:Swing, normal, 0, Continuous7bit, No", wtf},
        {"SINGLE_MIDI_ASSIGN_CHANGED", "0->nonsense", refused},
        {"ADD_MIDI_ASSIGN", "0:74=Nowhere:Swing, normal, 0, Continuous7bit, No", refused},
        {"ADD_MIDI_ASSIGN", "0:74=PCore:Swing, " + longField + ", 0, Continuous7bit, No",
         "Error: was not able to parse line"},
        {"ADD_MIDI_ASSIGN", "", refused},
        {"SOMETHING_ELSE", "0:74=PCore:Swing, normal, 0, Continuous7bit, No", ""},
    };
    for (const RefusedCase& c : cases)
    {
        SCOPED_TRACE(c.subject + " " + c.body);
        // A new capture per case, because several cases expect the same text and would otherwise
        // be satisfied by an earlier one.
        LogCapture log;
        edit(c.subject, c.body);
        if (!c.logged.empty())
        {
            EXPECT_TRUE(log.contains(c.logged)) << log.text();
        }
        // The state is compared after each case and not once at the end, so the trace names the
        // edit that changed something.
        EXPECT_EQ(map().getNumberOfMIDIassigns(), 1u);
        EXPECT_EQ(map().getAssigns()[0].controller, 74);
        EXPECT_EQ(readFile(assignFile()), before);
        EXPECT_TRUE(rig.poll().empty());
        EXPECT_TRUE(rig.owner.hostCalls.empty());
    }
}

TEST_F(AssignmentEdits, WithoutAProviderOrAMapTheEditsStop)
{
    LogCapture log;
    // Calls receiveCom directly, since edit() goes through the rig and leaves no choice of
    // provider. Number 0 would be valid with one record, but without a map it names nothing.
    preferences->receiveCom("SINGLE_MIDI_ASSIGN_CHANGED", "0->0:1=none, normal, 0, Encoder64, No",
                            rig.owner.interCom, &rig.provider());
    EXPECT_TRUE(log.contains("wtf are you sending me?")) << "there is no map yet";
    preferences->receiveCom("SINGLE_MIDI_ASSIGN_DELETED", "0", rig.owner.interCom, &rig.provider());
    // The body fits both subjects as far as the provider check: it contains the arrow that a
    // change needs. Without a provider the parameter names cannot be resolved, so the edit ends
    // there.
    for (const char* subject : {"ADD_MIDI_ASSIGN", "SINGLE_MIDI_ASSIGN_CHANGED"})
        preferences->receiveCom(subject, "0->0:1=none, normal, 0, Encoder64, No",
                                rig.owner.interCom, nullptr);
    EXPECT_TRUE(log.contains("ERROR: AM_PreferencesAudio::receiveCom -> no parameter provider "
                             "set, can't update midi assign"));
    // None of the refused edits made a map as a side effect; the false argument keeps this check
    // from making one itself.
    EXPECT_EQ(preferences->getMidiAssignMap(false), nullptr);
    EXPECT_TRUE(rig.poll().empty());
}

// A run of additions (an undo that gives back what a clearing took) is
// saved and announced once, at its end, in its order; a map that fills
// takes what fits; an empty run changes nothing.
TEST_F(AssignmentEdits, ARunOfAdditionsIsSavedAndAnnouncedOnceAtItsEnd)
{
    edit("ADD_MIDI_ASSIGN", "0:74=PCore:Swing, normal, 0, Continuous7bit, No");
    rig.poll();
    // Read after the first single addition, so the whole run below accounts for the difference of
    // 1.
    const uint32_t counter = MidiAssignMap::getChangeCounter();
    edit("BEGIN_ADD_MIDI_ASSIGNS", "");
    // Out of numerical order on purpose: the file has to show 77, 75, 76 as they arrived, not
    // sorted.
    for (int cc : {77, 75, 76})
        edit("ADD_MIDI_ASSIGN",
             "0:" + std::to_string(cc) + "=PCore:Swing, normal, 0, Continuous7bit, No");
    // During the run the file still holds the state before it, with the one record for controller
    // 74.
    EXPECT_EQ(readFile(assignFile()), "// Global MidiCC Map\n\n\n" + swingLine(74));
    EXPECT_TRUE(rig.poll().empty()) << "nothing before the end";
    edit("END_ADD_MIDI_ASSIGNS", "");
    EXPECT_EQ(readFile(assignFile()), "// Global MidiCC Map\n\n\n" + swingLine(74) + swingLine(77) +
                                          swingLine(75) + swingLine(76));
    // Three additions raise the counter by 1, not by 3, because the run counts as one change.
    EXPECT_EQ(rig.poll(), announcement(counter + 1));

    edit("BEGIN_ADD_MIDI_ASSIGNS", "");
    edit("END_ADD_MIDI_ASSIGNS", "");
    EXPECT_TRUE(rig.poll().empty()) << "an empty run";
    EXPECT_EQ(MidiAssignMap::getChangeCounter(), counter + 1);

    // Fills the map up to its last free place. Records 0 to 3 are the real ones from above, so the
    // loop starts at 4. The modulo keeps the controller number between 0 and 127.
    MidiAssignMap& nearlyFull = map();
    for (uint32_t k = 4; k < MidiAssignMap::kMaxAssigns - 1; ++k)
        nearlyFull.getAssigns()[k] =
            MidiAssign{1, static_cast<uint8_t>(k % 128), 0, -1, 1, 0, 0, 2, {1, 1}, 0};
    // Writing through getAssigns() does not change the count, so it is set separately, after the
    // records are in place.
    nearlyFull.setNumberOfMIDIassigns(MidiAssignMap::kMaxAssigns - 1);
    LogCapture log;
    edit("BEGIN_ADD_MIDI_ASSIGNS", "");
    // Controller 90 takes the last place and 91 finds none. The run is still saved and announced,
    // since part of it was added.
    for (int cc : {90, 91})
        edit("ADD_MIDI_ASSIGN",
             "0:" + std::to_string(cc) + "=PCore:Swing, normal, 0, Continuous7bit, No");
    edit("END_ADD_MIDI_ASSIGNS", "");
    EXPECT_TRUE(log.contains("error: too many midi assigns. cannot set any more!"));
    EXPECT_EQ(nearlyFull.getNumberOfMIDIassigns(), MidiAssignMap::kMaxAssigns);
    const std::string written = readFile(assignFile());
    EXPECT_NE(written.find(swingLine(90)), std::string::npos);
    EXPECT_EQ(written.find(swingLine(91)), std::string::npos);
    // The counter stands at 2 above the start: 1 for the first run, nothing for the empty one, and
    // 1 for this one despite the refused addition.
    EXPECT_EQ(rig.poll(), announcement(counter + 2));
}

TEST_F(AssignmentEdits, AnAdditionToAFullMapIsNeitherSavedNorAnnounced)
{
    // Fills the map directly in memory, without edits, so nothing has been saved or announced
    // before the addition under test.
    MidiAssignMap& full = map();
    for (uint32_t k = 0; k < MidiAssignMap::kMaxAssigns; ++k)
        full.getAssigns()[k] =
            MidiAssign{1, static_cast<uint8_t>(k % 128), 0, -1, 1, 0, 0, 2, {1, 1}, 0};
    full.setNumberOfMIDIassigns(MidiAssignMap::kMaxAssigns);
    const uint32_t counter = MidiAssignMap::getChangeCounter();
    LogCapture log;
    edit("ADD_MIDI_ASSIGN", "0:74=PCore:Swing, normal, 0, Continuous7bit, No");
    EXPECT_TRUE(log.contains("error: too many midi assigns. cannot set any more!"));
    EXPECT_EQ(full.getNumberOfMIDIassigns(), MidiAssignMap::kMaxAssigns);
    EXPECT_TRUE(rig.poll().empty());
    EXPECT_EQ(MidiAssignMap::getChangeCounter(), counter);
    // The refused line must not have reached the file; "PCore" is the group its parameter belongs
    // to.
    EXPECT_EQ(readFile(assignFile()).find("PCore"), std::string::npos);
}

TEST_F(AssignmentEdits, AFailedWriteIsLoggedPutBackAndNotAnnounced)
{
    edit("ADD_MIDI_ASSIGN", "0:74=PCore:Swing, normal, 0, Continuous7bit, No");
    rig.poll();
    const std::string before = readFile(assignFile());
    const uint32_t counter = MidiAssignMap::getChangeCounter();
    // One capture for both halves of the test; the failures are told apart by the numbers (2) and
    // (3) at the end of the message.
    LogCapture log;
    {
        // Limits file size to what the file already has, so a version with one more line does not
        // fit. The braces lift the limit before the file is read again and the second half begins.
        qxr_test::FileSizeLimit fullDisk(before.size());
        edit("ADD_MIDI_ASSIGN", "0:75=PCore:Swing, normal, 0, Continuous7bit, No");
    }
    EXPECT_TRUE(log.contains("ERROR: Can't write MIDI Assign file. (2)"));
    // The earlier contents survive the failed write complete, with no shortened file left behind.
    EXPECT_EQ(readFile(assignFile()), before);
    EXPECT_EQ(map().getNumberOfMIDIassigns(), 1u) << "the map holds what the file holds";
    EXPECT_TRUE(rig.poll().empty());
    EXPECT_EQ(MidiAssignMap::getChangeCounter(), counter);

    // Without a data folder there is no file to write.
    qxr_test::TempDir emptyConfig;
    // Points the configuration folder to an empty directory, where the data folder cannot be
    // found. The directory object has to live until the edit below has run.
    AM_setEnvironment("XDG_CONFIG_HOME", emptyConfig.path().c_str());
    edit("SINGLE_MIDI_ASSIGN_DELETED", "0");
    EXPECT_TRUE(log.contains("ERROR: Can't write MIDI Assign file. (3)"));
    // The deletion was undone in memory as well: after a failed save the record is back, as the
    // added one was taken out above.
    EXPECT_EQ(map().getNumberOfMIDIassigns(), 1u);
    EXPECT_TRUE(rig.poll().empty());
}

// Another host process saved an assignment meanwhile: this process's next
// edit keeps it, and a deletion here removes what it names.
TEST_F(AssignmentEdits, EditsKeepWhatAnotherProcessSaved)
{
    edit("ADD_MIDI_ASSIGN", "0:74=PCore:Swing, normal, 0, Continuous7bit, No");
    // Appends a line behind this process's back: the file now has 74 and 80, while the map in
    // memory still holds 74 alone.
    ASSERT_TRUE(writeFile(assignFile(), readFile(assignFile()) + swingLine(80)));
    edit("ADD_MIDI_ASSIGN", "0:75=PCore:Swing, normal, 0, Continuous7bit, No");
    // The foreign record comes before the new one: the file's contents are taken in first and the
    // edit is applied after that.
    EXPECT_EQ(readFile(assignFile()),
              "// Global MidiCC Map\n\n\n" + swingLine(74) + swingLine(80) + swingLine(75));
    // After the previous edit the map holds 74, 80 and 75 as numbers 0, 1 and 2, so "1" names the
    // record that came from the other process.
    edit("SINGLE_MIDI_ASSIGN_DELETED", "1");
    EXPECT_EQ(readFile(assignFile()), "// Global MidiCC Map\n\n\n" + swingLine(74) + swingLine(75));
}

// Another host process deleted one assignment and changed another since
// this process last saved: this process's next edit does not bring them
// back. A file that has gone meanwhile removes nothing.
TEST_F(AssignmentEdits, EditsDoNotBringBackWhatAnotherProcessRemoved)
{
    for (int cc : {74, 75, 76})
        edit("ADD_MIDI_ASSIGN",
             "0:" + std::to_string(cc) + "=PCore:Swing, normal, 0, Continuous7bit, No");
    const std::string header = "// Global MidiCC Map\n\n\n";
    // This process last saved 74, 75 and 76. The file now says 74 and 77, as if 75 had been
    // changed to 77 and 76 deleted.
    ASSERT_TRUE(writeFile(assignFile(), header + swingLine(74) + swingLine(77)));
    edit("ADD_MIDI_ASSIGN", "0:78=PCore:Swing, normal, 0, Continuous7bit, No");
    // 75 and 76 are still in this process's memory, but it had saved them and the file no longer
    // has them, so they count as removed. 78 is new and is appended.
    EXPECT_EQ(readFile(assignFile()), header + swingLine(74) + swingLine(77) + swingLine(78));
    EXPECT_EQ(map().getNumberOfMIDIassigns(), 3u);

    // The record number names the record the editor saw, before the drop.
    ASSERT_TRUE(writeFile(assignFile(), header + swingLine(77) + swingLine(78)));
    // Before the edit the map holds 74, 77 and 78, and 2 means 78. Taking in the file drops 74 and
    // moves 78 to number 1. Applied after that, the number 2 would lie past the end; the expected
    // result, 77 and 79, needs it resolved against the old order.
    edit("SINGLE_MIDI_ASSIGN_CHANGED", "2->0:79=PCore:Swing, normal, 0, Continuous7bit, No");
    EXPECT_EQ(readFile(assignFile()), header + swingLine(77) + swingLine(79));

    // A missing file is not read as "everything was deleted": the records 77 and 79 stay in memory
    // and are written again together with 80.
    ASSERT_EQ(std::remove(assignFile().c_str()), 0);
    edit("ADD_MIDI_ASSIGN", "0:80=PCore:Swing, normal, 0, Continuous7bit, No");
    EXPECT_EQ(readFile(assignFile()), header + swingLine(77) + swingLine(79) + swingLine(80));
}

TEST_F(AssignmentEdits, AnnouncingNeedsAnInterComObject)
{
    LogCapture log;
    // With no InterCom object the function logs and stops, before the host is called as well.
    preferences->sendUpdateMessage(nullptr);
    EXPECT_TRUE(log.contains("AM_PreferencesAudio::sendUpdateMessage: can't send message because "
                             "intercom pointer is NULL!"));
    EXPECT_TRUE(rig.owner.hostCalls.empty());

    // Announcing can be done without an edit. The message carries the current value of the change
    // counter, and the host gets its one call.
    preferences->sendUpdateMessage(rig.owner.interCom);
    EXPECT_EQ(rig.poll(), announcement(MidiAssignMap::getChangeCounter()));
    EXPECT_EQ(rig.owner.hostCalls.size(), 1u);

    // The host is a local object while the preferences live on in the registry, so
    // setHost(nullptr) at the end has to come before the host goes out of scope.
    AM_ObjectHost host(4);
    host.setName("EditorHost");
    preferences->setHost(&host);
    // The logged line names the host, which shows that the message was handled with the host set
    // above. The sender may be null here.
    preferences->receiveMessage(nullptr, AM_Msg::kMidiAssignChanged, 0, nullptr);
    EXPECT_TRUE(log.contains("got the message! Host= EditorHost"));
    preferences->setHost(nullptr);
}

// A fresh process (the probe) engages a parameter manager with the audio
// preferences behind it and delivers one InterCom message, as the editor
// would: the file holds exactly the line, the three panes hear of change 1
// and the host is called with code 8.
TEST_F(AudioPreferences, EndToEndAnAddedAssignmentReachesTheFileThePanesAndTheHost)
{
    // Uses the plain AudioPreferences fixture, so this process makes no map of its own and the
    // file can come from the probe alone. In a new process the change counter has not been raised
    // by other tests, which is why the number 1 can be expected literally.
    const auto result = qxr_test::runProcess(
        QXR_TEST_BIN_DIR "/midiassign_probe",
        {"Preferences", "ADD_MIDI_ASSIGN", "0:74=PCore:Swing, normal, 0, Continuous7bit, No"}, {});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(readFile(support("com.vexo.QuintarXR.midiassign.txt")),
              "// Global MidiCC Map\n\n\n"
              "0:74=PCore:Swing, normal, 0, Continuous7bit, No //Core:Swing\n");
    // The complete output is compared, so an additional announcement or a second host call would
    // fail. The three panes come first, in the order used by announcement(), then the host call
    // with code 8 and value 0.
    EXPECT_EQ(result.out, "Preferences MIDI_ASSIGN_MAP_CHANGED 1\n"
                          "MidiLearnPane MIDI_ASSIGN_MAP_CHANGED 1\n"
                          "MidiAssignMenu MIDI_ASSIGN_MAP_CHANGED 1\n"
                          "callback 8 0\n");
}

} // namespace
