// The store of preference records with its listeners, the synced booleans
// and the preset browser's block of them.
#include "PreferencesTestSupport.h"

#include "ObjectLibrary/AM_PreferenceLists.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

using qxr_test::LogCapture;
using qxr_test::readFile;
using qxr_test::ViewManRecorder;
using Calls = std::vector<std::string>;

namespace
{

// Fixture for tests that work on the store directly. The store is a member of the derived class,
// so it is built after the test folder and the product of the base class and destroyed before
// them.
class PreferencesStore : public qxr_test::PreferencesFolder
{
protected:
    // Passes on the store's own record pointer, or null when nothing matches, so a test can hold
    // it and see later changes through it.
    AM_PrefRec* find(const char* section, const char* key, int32_t id = 0)
    {
        return store.getSetupPreferences(section, key, id);
    }
    // Fixes the id to 0, so a test that needs another id calls the store itself. By default a
    // change notifies listeners but does not write the file.
    void set(const char* section, const char* key, const char* value, int32_t kind,
             bool save = false, bool notify = true)
    {
        store.setPreference(section, key, value, 0, kind, &product, save, notify);
    }

    AM_PreferencesView store{"QuintarXR"};
};

// Records what it hears as "name:key=value".
class Listener : public AM_View_IPreferenceListener
{
public:
    // Keeps a reference to the journal, which must outlive the listener. Several listeners share
    // one journal, and that makes the order of calls between them visible.
    Listener(const char* listenerName, Calls& journal) : name(listenerName), heard(journal) {}
    void notifyPreferenceChanged(const char* key, const char* value) override
    {
        heard.push_back(name + ":" + key + "=" + value);
        if (onNotify)
            onNotify();
    }
    std::string name;
    Calls& heard;
    // Runs after the entry is written, so a callback that changes the listener list cannot lose
    // the record of the call that triggered it. Empty by default.
    std::function<void()> onNotify;
};

TEST_F(PreferencesStore, OnlyKindsZeroOneAndThreeAreSaved)
{
    // Covers the three saved kinds, two others between and beside them, and values on both sides
    // of that range.
    const int32_t kinds[] = {0, 1, 2, 3, 4, 7, -1};
    for (int32_t kind : kinds)
        set("S", ("kind" + std::to_string(kind)).c_str(), "v", kind);
    ASSERT_TRUE(store.savePreferences(&product, ""));
    // The newest record comes first: kinds 0, 1 and 3 were set in that order and the file lists 3,
    // 1, 0. The Author line is written even when the author is empty, and the kind itself does not
    // appear in the file.
    EXPECT_EQ(readFile(prefsFile()), "V_PROPERTY name='Author' id='0' value=''\n"
                                     "V_PROPERTY name='Preference' id='0' value='S:kind3:v'\n"
                                     "V_PROPERTY name='Preference' id='0' value='S:kind1:v'\n"
                                     "V_PROPERTY name='Preference' id='0' value='S:kind0:v'\n");
    // Kinds that are left out of the file are still accepted and found in memory, with the number
    // they were given.
    for (int32_t kind : kinds)
    {
        const AM_PrefRec* record = find("S", ("kind" + std::to_string(kind)).c_str());
        ASSERT_NE(record, nullptr) << kind;
        EXPECT_EQ(record->kind, kind);
    }
}

// The second call passes kind 1 with saving on, yet the record was created with kind 4. The first
// kind decides which list holds the record, so a later call cannot move it to the saved list.
TEST_F(PreferencesStore, AnExistingRecordTakesTheValueAndKeepsItsKind)
{
    set("All", "Scroll Horizontal", "standard", 4);
    set("All", "Scroll Horizontal", "inverted", 1, true);
    const AM_PrefRec* record = find("All", "Scroll Horizontal");
    ASSERT_NE(record, nullptr);
    EXPECT_STREQ(record->value.c_str(), "inverted");
    EXPECT_EQ(record->kind, 4);
    EXPECT_EQ(store.getSavedRecords(), nullptr);
    EXPECT_EQ(store.getUnsavedRecords(), record);
    EXPECT_EQ(readFile(prefsFile()), "V_PROPERTY name='Author' id='0' value=''\n")
        << "a save writes the saved list only";
}

TEST_F(PreferencesStore, LookupsMatchIdSectionAndKeyExactly)
{
    {
        // This capture ends with its block, so the message about an empty store does not reach the
        // second capture, which has to stay empty.
        LogCapture log;
        EXPECT_EQ(find("AllViews", "KeyControl"), nullptr);
        EXPECT_TRUE(log.contains("AM_PreferencesView::getSetupPreferences: NO PREFS LOADED"));
    }
    // Calls the store directly because the fixture's helper can only create records with id 0.
    store.setPreference("AllViews", "KeyControl", "YES", 5, 1, &product, false, false);
    LogCapture log;
    EXPECT_NE(find("AllViews", "KeyControl", 5), nullptr);
    // Each of these three lookups changes one part of the identity: the id, the case of the
    // section, the case of the key. Once the store holds a record, a miss returns null without a
    // log line.
    EXPECT_EQ(find("AllViews", "KeyControl", 0), nullptr);
    EXPECT_EQ(find("allviews", "KeyControl", 5), nullptr);
    EXPECT_EQ(find("AllViews", "Keycontrol", 5), nullptr);
    EXPECT_EQ(log.text(), "");
}

TEST_F(PreferencesStore, ListenersHearChangesOfExistingRecordsInRegistrationOrder)
{
    Calls heard;
    Listener first("first", heard), second("second", heard);
    set("AllViews", "Graphics Gamma", "neutral", 1);
    // The record must exist before anyone can listen, since registration takes the record and not
    // a section and key.
    AM_PrefRec* record = find("AllViews", "Graphics Gamma");
    AM_PreferencesView::registerListenerToPreference(record, &first);
    AM_PreferencesView::registerListenerToPreference(record, &second);
    // Registering the same listener again adds nothing, so the list stays at two and a change is
    // not reported twice to it.
    AM_PreferencesView::registerListenerToPreference(record, &first);
    EXPECT_EQ(record->ui.listeners.size(), 2u);

    set("AllViews", "Graphics Gamma", "dark", 1);
    set("AllViews", "Graphics Gamma", "bright", 1, false, false);
    set("AllViews", "DefaultUISize", "120%", 1);
    // Of the three changes only "dark" is heard. "bright" was set with notification off, and
    // DefaultUISize is a different record that has no listeners.
    EXPECT_EQ(heard, (Calls{"first:Graphics Gamma=dark", "second:Graphics Gamma=dark"}));

    Listener stranger("stranger", heard);
    // Removing a listener that was never registered leaves the others and their order as they
    // were.
    AM_PreferencesView::unregisterListenerToPreference(record, &stranger);
    EXPECT_EQ(record->ui.listeners, (std::vector<AM_View_IPreferenceListener*>{&first, &second}));
    AM_PreferencesView::unregisterListenerToPreference(record, &first);
    EXPECT_EQ(record->ui.listeners, (std::vector<AM_View_IPreferenceListener*>{&second}));

    LogCapture log;
    // A null record or a null listener is logged and otherwise ignored, so the one listener that
    // remains is still registered afterwards.
    AM_PreferencesView::registerListenerToPreference(nullptr, &first);
    AM_PreferencesView::unregisterListenerToPreference(record, nullptr);
    EXPECT_TRUE(log.contains(
        "AM_PreferencesView::registerListenerToPreference: why are you passing NULLs?"));
    EXPECT_TRUE(log.contains(
        "AM_PreferencesView::unregisterListenerToPreference: why are you passing NULLs?"));
    EXPECT_EQ(record->ui.listeners.size(), 1u);
}

// Notification must cope with a list that shrinks during the round. Here "first" removes itself
// from {first, second}, which moves "second" to index 0. A plain index loop over the live list
// would go on to index 1 and stop, and "second" would miss YES.
TEST_F(PreferencesStore, AListenerMayUnregisterWhileItIsTold)
{
    Calls heard;
    Listener first("first", heard), second("second", heard);
    set("AllViews", "KeyControl", "NO", 1);
    AM_PrefRec* record = find("AllViews", "KeyControl");
    AM_PreferencesView::registerListenerToPreference(record, &first);
    AM_PreferencesView::registerListenerToPreference(record, &second);
    first.onNotify = [&] { AM_PreferencesView::unregisterListenerToPreference(record, &first); };
    set("AllViews", "KeyControl", "YES", 1);
    set("AllViews", "KeyControl", "NO", 1);
    // "second" hears both changes, while "first" hears only the one during which it left.
    EXPECT_EQ(heard,
              (Calls{"first:KeyControl=YES", "second:KeyControl=YES", "second:KeyControl=NO"}));
}

TEST_F(PreferencesStore, LongTextsAreCutAtACharacterBoundary)
{
    // The key is plain ASCII, so its cut falls exactly at the limit. The value below uses two-byte
    // characters to force a cut that has to step back.
    const std::string longKey(40, 'a');
    std::string wide;
    for (int i = 0; i < 16; ++i)
        wide += "\xC3\xA9"; // 32 bytes of two-byte characters
    set("AllViews", longKey.c_str(), wide.c_str(), 1);
    const AM_PrefRec* record = store.getSavedRecords();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(std::string(record->key.c_str()), std::string(31, 'a'));
    // A limit of 31 bytes would keep 15 whole characters and half of the sixteenth, so the cut
    // goes back to 30 bytes.
    EXPECT_EQ(std::string(record->value.c_str()), wide.substr(0, 30));

    set("AllViews", longKey.c_str(), "again", 1);
    // Lookup has to shorten the key in the same way as storing does. Otherwise the 40-character
    // key would never equal the stored 31 characters, and each set would add another record.
    EXPECT_EQ(find("AllViews", longKey.c_str()), record);
    EXPECT_EQ(record->next, nullptr) << "the same long key names the same record";
    EXPECT_STREQ(record->value.c_str(), "again");

    AM_Preferences::setAuthor(std::string(200, 'z').c_str());
    // The author has a larger limit of its own: 127 of the 200 characters remain.
    EXPECT_EQ(std::string(AM_Preferences::getAuthor()), std::string(127, 'z'));
}

TEST_F(PreferencesStore, LifecycleCountsStoresAndClearsTheAuthor)
{
    AM_Preferences::setAuthor("Ann");
    // The fixture's own store is already counted, so the test compares with this starting value
    // and not with zero.
    const int32_t before = AM_PreferencesView::getInstanceCount();
    // Declared outside the block so that it also catches what the destructor of the inner store
    // logs.
    LogCapture log;
    {
        AM_PreferencesView other("Other");
        EXPECT_EQ(AM_PreferencesView::getInstanceCount(), before + 1);
        // The author is shared by all stores and not held per instance: creating a second store
        // clears the "Ann" set above.
        EXPECT_STREQ(AM_Preferences::getAuthor(), "");
        // The object's name is fixed, and the constructor argument appears only as the product
        // name.
        EXPECT_STREQ(other.getName(), "Preferences");
        EXPECT_STREQ(other.getProductName(), "Other");
        // One record of a saved kind and one of an unsaved kind, so that the destructor has
        // entries in both lists to delete.
        other.setPreference("A", "B", "C", 0, 1, &product, false, false);
        other.setPreference("A", "D", "E", 0, 4, &product, false, false);

        AM_ObjectHost host(10);
        host.setName("EditorHost");
        other.setHost(&host);
        other.receiveMessage(nullptr, AM_Msg::kMidiAssignChanged, 0, nullptr);
        other.receiveMessage(nullptr, 192, 0, nullptr);
        // The host is declared after the store and so is destroyed first. Detaching it here keeps
        // the store from holding a pointer to a dead host while its own destructor runs.
        other.setHost(nullptr);
    }
    EXPECT_EQ(AM_PreferencesView::getInstanceCount(), before);
    EXPECT_TRUE(log.contains("got the message! Host= EditorHost"));
    EXPECT_TRUE(log.contains("AM_PreferencesView::~AM_PreferencesView(), instanceCount after "
                             "destruction: " +
                             std::to_string(before)));
    EXPECT_TRUE(log.contains(
        "AM_PreferencesView::~AM_PreferencesView(), all preference entries in this instance "
        "deleted"));
}

TEST_F(PreferencesStore, ARecordOwnsACopyOfItsRowsOptions)
{
    const AM_PrefDefault& row = AM_PreferenceLists::defaultRows()[3]; // DefaultUISize
    set(row.section.c_str(), row.key.c_str(), row.defaultValue.c_str(), row.kind);
    AM_PrefRec* record = find("AllViews", "DefaultUISize");
    // Setting a value does not fill in the display data. A new record has display kind -1 and no
    // options until setOptions is called.
    EXPECT_EQ(record->ui.displayKind, -1);
    EXPECT_EQ(record->ui.optionCount, 0u);
    record->setOptions(row);
    // The second call replaces the options and does not append, so the count below is 14 and not
    // 28.
    record->setOptions(row);
    EXPECT_EQ(record->ui.displayKind, 2);
    ASSERT_EQ(record->ui.optionCount, 14u);
    // Different addresses show that the record has its own array and does not point into the table
    // row.
    EXPECT_NE(record->ui.options, row.options);
    EXPECT_STREQ(record->ui.options[0].c_str(), "70%");
    EXPECT_STREQ(record->ui.options[13].c_str(), "200%");
}

// Fixture for the synced booleans, which reach the store through an editor. The editor also notes
// the changes made through its own setPreference.
class SyncedValue : public qxr_test::PreferencesFolder
{
protected:
    // Returns the table's own row, not a copy, so that tests can compare addresses with getRow.
    const AM_PrefDefault& browserRow(int i) { return AM_PreferenceLists::presetBrowserRows()[i]; }
    // Creates the records of the preset browser rows, as the editor does when
    // it collects its defaults.
    void collectBrowserDefaults()
    {
        // The rows are written straight to the editor's store, without saving or notifying, so the
        // editor's list of changes is still empty when a test begins.
        std::vector<const AM_PrefDefault*> rows;
        AM_PreferenceLists::buildSetupList(rows);
        for (const AM_PrefDefault* row : rows)
            editor.store.setPreference(row->section.c_str(), row->key.c_str(),
                                       row->defaultValue.c_str(), row->id, row->kind, &product,
                                       false, false);
    }

    ViewManRecorder editor{&product};
    std::vector<bool> heard;
};

TEST_F(SyncedValue, ReadsTheStoredValueOrTheDefault)
{
    const AM_PrefDefault& tagInspector = browserRow(2); // default "YES"
    // No record exists yet, so the value comes from the row's default.
    PreferencesSyncedValue<bool> value(&editor, &tagInspector);
    EXPECT_TRUE(value.getValue());
    const struct
    {
        const char* stored;
        bool expected;
    } cases[] = {{"YES", true}, {"yes", false}, {"NO", false}, {"", false}, {"YES ", false}};
    // Only the exact text "YES" reads as true. Other case, a trailing space and an empty text all
    // read as false. The change is made without notification, so readValue has to go back to the
    // store for it.
    for (const auto& c : cases)
    {
        editor.store.setPreference("PresetBrowser", "ShowTagInspector", c.stored, 0, 1, &product,
                                   false, false);
        EXPECT_EQ(value.readValue(), c.expected) << c.stored;
    }
}

TEST_F(SyncedValue, SetValueStoresTheOptionNameAndCallsTheCallableOnce)
{
    collectBrowserDefaults();
    PreferencesSyncedValue<bool> showJunk(&editor, &browserRow(0),
                                          [&](bool on) { heard.push_back(on); });
    EXPECT_FALSE(showJunk.getValue());
    // The constructor registers the value itself as a listener of its record.
    EXPECT_EQ(editor.store.getSetupPreferences("PresetBrowser", "ShowJunk", 0)->ui.listeners,
              (std::vector<AM_View_IPreferenceListener*>{&showJunk}));

    showJunk.setValue(true);
    showJunk.setValue(true);
    showJunk.setValue(false);
    EXPECT_EQ(editor.sets,
              (Calls{"PresetBrowser|ShowJunk|YES|1|save", "PresetBrowser|ShowJunk|YES|1|save",
                     "PresetBrowser|ShowJunk|NO|1|save"}));
    // The value listens to the same record it writes, yet each setValue gives exactly one call.
    // Setting true twice calls twice, unlike a notification, which calls only on a flip.
    EXPECT_EQ(heard, (std::vector<bool>{true, true, false}));
    EXPECT_FALSE(showJunk.getValue());
    EXPECT_NE(readFile(prefsFile()).find("value='PresetBrowser:ShowJunk:NO'"), std::string::npos);
}

TEST_F(SyncedValue, AValueThatCannotBeSavedStaysAsItWasAndSaysSo)
{
    collectBrowserDefaults();
    PreferencesSyncedValue<bool> showJunk(&editor, &browserRow(0),
                                          [&](bool on) { heard.push_back(on); });
    // A successful save comes first, so that there is a known state in memory and on disk to fall
    // back to.
    ASSERT_TRUE(showJunk.setValue(true));
    const std::string saved = readFile(prefsFile());
    {
        // The limit is shorter than the Author line alone, so the save cannot complete.
        qxr_test::FileSizeLimit fullDisk(16);
        EXPECT_FALSE(showJunk.setValue(false));
    }
    EXPECT_TRUE(showJunk.getValue()) << "what the user sees is what the file holds";
    // The record in the store also goes back to YES, not just the value held by the object.
    EXPECT_TRUE(showJunk.readValue());
    EXPECT_EQ(heard, (std::vector<bool>{true})) << "the failed change calls nothing";
    EXPECT_EQ(readFile(prefsFile()), saved);
}

TEST_F(SyncedValue, NotificationsCallOnlyWhenTheStateFlips)
{
    collectBrowserDefaults();
    PreferencesSyncedValue<bool> showJunk(&editor, &browserRow(0),
                                          [&](bool on) { heard.push_back(on); });
    EXPECT_TRUE(showJunk.listensToPreference("ShowJunk"));
    EXPECT_FALSE(showJunk.listensToPreference("ShowEmptyFolders"));

    const char* values[] = {"YES", "YES", "yes", "NO", "YES"};
    for (const char* v : values)
        editor.store.setPreference("PresetBrowser", "ShowJunk", v, 0, 1, &product, false, true);
    showJunk.notifyPreferenceChanged("ShowEmptyFolders", "NO");
    // Starting from false, "YES" flips to true, the second "YES" changes nothing, "yes" reads as
    // false and flips, "NO" is still false, and the last "YES" flips again. The direct call with
    // another key is ignored, or a fourth entry would follow.
    EXPECT_EQ(heard, (std::vector<bool>{true, false, true}));
    EXPECT_TRUE(showJunk.getValue());
}

TEST_F(SyncedValue, DestructionUnregistersFromTheRecord)
{
    collectBrowserDefaults();
    const AM_PrefRec* record = editor.store.getSetupPreferences("PresetBrowser", "ShowJunk", 0);
    {
        PreferencesSyncedValue<bool> showJunk(&editor, &browserRow(0));
        EXPECT_EQ(record->ui.listeners.size(), 1u);
    }
    // The record outlives the value, so the destructor must take the pointer out of the list or
    // the next change would call a dead object.
    EXPECT_TRUE(record->ui.listeners.empty());

    LogCapture log;
    // A copy of the row with a key that has no record. It is declared before the value because the
    // value refers to its row and does not copy it.
    AM_PrefDefault unknown = browserRow(0);
    unknown.key = "NotCollected";
    PreferencesSyncedValue<bool> orphan(&editor, &unknown);
    // Construction survives a missing record: the null record reaches the registration, which logs
    // it.
    EXPECT_TRUE(log.contains("why are you passing NULLs?"));
}

TEST_F(SyncedValue, ThePresetBrowserBlockFollowsTheTableAndOnlyShowJunkFilters)
{
    collectBrowserDefaults();
    // Stored before the block is built, so the constructors have to pick it up in place of the
    // default.
    editor.store.setPreference("PresetBrowser", "ShowEmptyFolders", "YES", 0, 1, &product, false,
                               false);
    AM_PresetBrowserPreferences block(&editor, [&](bool on) { heard.push_back(on); });
    ASSERT_EQ(block.size(), AM_PreferenceLists::kPresetBrowserRows);
    for (int i = 0; i < block.size(); ++i)
    {
        EXPECT_EQ(block[i].getRow(), &browserRow(i));
        // Row 1 is true through the value stored above; the other rows follow the first letter of
        // their default.
        EXPECT_EQ(block[i].getValue(), i == 1 || browserRow(i).defaultValue.c_str()[0] == 'Y')
            << browserRow(i).key.c_str();
        const AM_PrefRec* record =
            editor.store.getSetupPreferences("PresetBrowser", browserRow(i).key.c_str(), 0);
        EXPECT_EQ(record->ui.listeners, (std::vector<AM_View_IPreferenceListener*>{&block[i]}));
    }
    EXPECT_EQ(&block.showJunk(), &block[0]);

    editor.setPreference("PresetBrowser", "ShowEmptyFolders", "NO", 0, 1, false);
    editor.setPreference("PresetBrowser", "ShowJunk", "YES", 0, 1, false);
    EXPECT_FALSE(block[1].getValue());
    EXPECT_TRUE(block.showJunk().getValue());
    // Both changes reach their values, but the callable hears only ShowJunk. A change to
    // ShowEmptyFolders updates the state without calling it.
    EXPECT_EQ(heard, std::vector<bool>{true});
}

} // namespace
