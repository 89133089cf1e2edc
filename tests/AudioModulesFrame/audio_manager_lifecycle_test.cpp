// The audio manager's lifecycle: construction defaults, the plug-in
// definition table, registration in the instance records, engage with the
// parameter manager, the instance data and the audio preferences, disengage,
// destruction and the records that outlive the instances.
#include "ProductDataFolder.h"
#include "ProductRig.h"

#include "AudioModulesFrame/engine/AM_InstanceRecs.h"
#include "AudioModulesFrame/engine/AM_PluginDefinition.h"
#include "AudioModulesFrame/framework/AM_InterCom.h"
#include "AudioModulesFrame/framework/AM_MainLoopCircuit.h"
#include "AudioModulesFrame/framework/AM_ParaMan.h"
#include "AudioModulesFrame/framework/AM_ProcessContext.h"
#include "ObjectLibrary/AM_PreferencesAudio.h"
#include "ObjectLibrary/CustomParamTable.h"
#include "ObjectLibrary/MidiAssignMap.h"
#include "platform/AM_Environment.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace
{

using qxr_test::LogCapture;
using qxr_test::ProductRig;
using qxr_test::TestProduct;
using qxr_test::writeFile;

// AM_fourCharCode puts the first character in the highest byte: 'v' 0x76, 'Q' 0x51, 'X' 0x58 and
// 'R' 0x52 give 0x76515852, the number the definition table test expects in the product's row.
constexpr uint32_t kProductID = AM_fourCharCode("vQXR");

// Counts how often part occurs in text. The search resumes one character after the last hit, so
// overlapping hits count too: "aa" is found twice in "aaa". The log checks use it where contains()
// can't tell one line from two.
size_t occurrences(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// ------------------------------------------------------ construction

TEST(AudioManagerConstruction, LogsThePlatformAndStartsWithTheDefaults)
{
    // The capture must exist before the manager, because the platform line is logged by the
    // constructor.
    LogCapture log;
    AM_AudioMan manager(nullptr, 10);
    EXPECT_TRUE(log.contains("Linux64\n"));
    const ProcessDescription& d = *manager.getProductDescriptor();
    EXPECT_STREQ(d.displayName, "AM_Plugin");
    EXPECT_STREQ(d.makerName, "vexo");
    EXPECT_STREQ(d.productName, "AM_PluginComponent");
    EXPECT_STREQ(d.name, "AM_Plugin");
    EXPECT_EQ(d.inputBusses, 1u);
    EXPECT_EQ(d.outputBusses, 1u);
    EXPECT_EQ(d.channelsPerBus, 2u);
    EXPECT_EQ(d.latency, 16u);
    // The plug-in ID of a manager for which setPluginID hasn't run. Registration replaces it, as
    // the PluginDefinition tests show.
    EXPECT_EQ(d.pluginID, 0xFFFFFFFFu);
    EXPECT_STREQ(manager.getHostName(), "unknown");
    EXPECT_STREQ(manager.getPluginAPI(), "unknown");
    EXPECT_EQ(manager.getRenderMode(), -1);
    EXPECT_EQ(manager.getLatencyReportMask(), 1u);
    EXPECT_TRUE(manager.getMultichannelLayout());
    EXPECT_EQ(manager.getState(), AM_AudioMan::kConstructed);
    // Both words of the generator are compared with exact numbers, so a constructor that seeds
    // from the clock, or draws a number before it returns, fails here.
    EXPECT_EQ(manager.getRandomGenerator().s1, 0x56CA39);
    EXPECT_EQ(manager.getRandomGenerator().s2, 0x3E174BE);
    // The FFT table is a unit impulse.
    const float* table = manager.getScratch(0);
    // ASSERT instead of EXPECT, since the next lines read through the pointer. The loop asserts
    // for a like reason: it stops at the first wrong entry instead of reporting a failure for each
    // one.
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table[0], 1.0f);
    for (int32_t i = 1; i < AM_FFT::kScratchFloats; ++i)
        ASSERT_EQ(table[i], 0.0f) << i;
    // An unregistered manager has no record.
    EXPECT_EQ(manager.getInstanceRecord(), nullptr);
    EXPECT_EQ(manager.getInstanceCount(), 0);
}

TEST(AudioManagerConstruction, AGivenHostStoresTheManagersKind)
{
    // Declared before the manager so that it is destroyed after it: the host holds a pointer to
    // the manager.
    AM_ObjectHost host(16);
    AM_AudioMan manager(&host, 2);
    // Passing the host to the constructor is enough to be entered; nothing here adds the manager
    // by hand. The count is asserted before place 0 is read.
    ASSERT_EQ(host.getCount(), 1);
    EXPECT_EQ(host.getObject(0), &manager);
    EXPECT_EQ(host.getStoredKind(0), AM_Kind::kAudioMan);
}

// ---------------------------------------------------- definition table

TEST(PluginDefinition, TheProductsRowAndTheNameLookups)
{
    const AM_PluginDefinition* row = AM_getPluginDefinitionByName("QuintarXR");
    ASSERT_NE(row, nullptr);
    // The lookup returns a pointer into the table itself, not a copy, and the product's row is the
    // first one.
    EXPECT_EQ(row, AM_getPluginDefinitions());
    EXPECT_EQ(row->isEffect, 0u);
    EXPECT_EQ(row->pluginID, 0x76515852u);
    EXPECT_EQ(row->kind, 2u);
    EXPECT_EQ(row->makerCode, AM_fourCharCode("VXfX"));
    EXPECT_STREQ(row->makerName, "vexo");
    EXPECT_EQ(row->inputBusses, 0u);
    EXPECT_EQ(row->channelsPerBus, 2u);
    EXPECT_EQ(row->outputBusses, 1u);
    EXPECT_EQ(row->editorWidth, 1200u);
    EXPECT_EQ(row->editorHeight, 600u);
    // The row after the product's carries ID 0. The lookup of ID 0 a few lines down must still
    // give null and not this row.
    EXPECT_EQ(AM_getPluginDefinitions()[1].pluginID, 0u);
    // Names are compared with their case, and a null name is answered with null.
    EXPECT_EQ(AM_getPluginDefinitionByName("quintarxr"), nullptr);
    EXPECT_EQ(AM_getPluginDefinitionByName(nullptr), nullptr);
    EXPECT_EQ(AM_getPluginDefinitionByID(kProductID), row);
    EXPECT_EQ(AM_getPluginDefinitionByID(0), nullptr);

    LogCapture log;
    // getPlugName takes a row index. With one product only 0 has a name; 1 lies just past it and
    // -1 before it. The call is logged before or despite the refusal, as the line for -1 shows.
    EXPECT_STREQ(getPlugName(0), "QuintarXR");
    EXPECT_TRUE(log.contains("getPlugName 0\n"));
    EXPECT_EQ(getPlugName(1), nullptr);
    EXPECT_EQ(getPlugName(-1), nullptr);
    EXPECT_TRUE(log.contains("getPlugName -1\n"));
}

TEST(PluginDefinition, RegistrationTakesTheBusCountsOfTheRow)
{
    LogCapture log;
    TestProduct product;
    const ProcessDescription& d = *product.getProductDescriptor();
    EXPECT_EQ(d.pluginID, kProductID);
    // The constructor's default is one input bus, so the 0 here can only come from the product's
    // row. The other two counts equal their defaults and would not show the difference.
    EXPECT_EQ(d.inputBusses, 0u);
    EXPECT_EQ(d.channelsPerBus, 2u);
    EXPECT_EQ(d.outputBusses, 1u);
    ASSERT_NE(product.getInstanceRecord(), nullptr);
    EXPECT_EQ(product.getInstanceCount(), 1);

    AM_AudioMan stranger(nullptr, 2);
    // An ID without a row raises the alert and leaves the default bus counts in place, but the
    // manager still gets an instance record and is counted in it.
    stranger.setPluginID(0x12345678);
    EXPECT_TRUE(log.contains("ALERT! No plug-in definition for Plug-In ID 12345678\n"));
    EXPECT_EQ(stranger.getProductDescriptor()->inputBusses, 1u);
    EXPECT_EQ(stranger.getProductDescriptor()->outputBusses, 1u);
    EXPECT_EQ(stranger.getProductDescriptor()->channelsPerBus, 2u);
    EXPECT_EQ(stranger.getInstanceCount(), 1);
}

TEST(PluginDefinition, AManagerCountsOnceInTheRecords)
{
    TestProduct product;
    // The product already carries this ID, so setting it again must leave the count at 1 and not
    // raise it to 2.
    product.setPluginID(kProductID);
    EXPECT_EQ(product.getInstanceCount(), 1);
    const uint32_t other = AM_fourCharCode("vOTH");
    product.setPluginID(other);
    // Changing the ID moves the manager from one record to the other: the old count falls from 1
    // to 0 while the old record stays findable, and the new record counts 1. The result of find is
    // used unchecked, so a record dropped at count 0 would crash here.
    EXPECT_EQ(AM_InstanceRecs::find(kProductID)->instanceCount, 0u);
    EXPECT_EQ(product.getInstanceCount(), 1);
}

TEST(InstanceRecords, AThirtyThirdIdentifierGetsNoRecord)
{
    // Fill every free record with other identifiers.
    uint32_t k = 0;
    // The bound lets the loop try one identifier more than there are records. With 32 records, a
    // registry that never refused would stop at k = 33 and fail the assertion below; a correct one
    // returns null at k = 32 or earlier.
    while (k <= AM_InstanceRecs::kRecords && AM_InstanceRecs::registerInstance(0x41000000u + k))
        ++k;
    // At most, not exactly: records that earlier tests in the process left behind take places, so
    // fewer new identifiers may fit.
    ASSERT_LE(k, static_cast<uint32_t>(AM_InstanceRecs::kRecords));
    // The identifier that ended the loop is refused again, so the refusal is lasting and the
    // failed attempt took no place.
    EXPECT_EQ(AM_InstanceRecs::registerInstance(0x41000000u + k), nullptr);
    LogCapture log;
    // This ID lies outside the 0x41000000 range used for filling, so it can't match an existing
    // record and would need a free one.
    TestProduct product(0x42000000u);
    EXPECT_EQ(product.getInstanceRecord(), nullptr);
    EXPECT_EQ(product.getInstanceCount(), 0);
    // Having no record doesn't stop engage: the manager reaches the engaged state, only without
    // the preferences and tables that hang on a record.
    product.engage();
    EXPECT_EQ(product.getState(), AM_AudioMan::kEngaged);
    EXPECT_EQ(product.getAudioPreferences(), nullptr);
    // Named, so the instance data are looked at, but nothing of a record.
    EXPECT_TRUE(log.contains("loadPreferences() - QuintarXR"));
    EXPECT_FALSE(log.contains("createMidiPrograms"));
    EXPECT_FALSE(log.contains("getMidiAssignPath"));
    EXPECT_FALSE(log.contains("NO CParamTable"));
}

// ------------------------------------------------------------ engage

TEST(AudioManagerEngage, PlacesTheParameterManagerAndTheInterComObject)
{
    // The rig engages its product while it is constructed, so everything below looks at a finished
    // engage.
    ProductRig rig;
    TestProduct& product = rig.product;
    EXPECT_EQ(product.getState(), AM_AudioMan::kEngaged);
    AM_ParaMan* paraMan = product.getParaMan();
    ASSERT_NE(paraMan, nullptr);
    EXPECT_EQ(paraMan->getParentObject(), product.getMainLoop());
    EXPECT_EQ(product.getParameterInterface(), paraMan);
    AM_InterComObject* interCom = product.getInterCom();
    ASSERT_NE(interCom, nullptr);
    EXPECT_STREQ(interCom->getName(), "iCom");
    // The tree is three deep here: the main loop holds the parameter manager, which in turn holds
    // the InterCom object.
    EXPECT_EQ(interCom->getParentObject(), paraMan);
    EXPECT_GT(paraMan->getNumParams(), 0);

    const ProcessDescription& d = *product.getProductDescriptor();
    EXPECT_EQ(d.isInstrument, 1);
    EXPECT_EQ(d.hasModSources, 1);
    EXPECT_EQ(rig.context->patchVersion, 0x10001u);
    // The main loop, the parameter manager, the InterCom object and the two
    // modules, numbered from 0 in tree order.
    EXPECT_EQ(product.getModuleCount(), 5);
    EXPECT_EQ(rig.context->moduleCount, 5u);
    EXPECT_EQ(rig.context->moduleTable[0], static_cast<AM_AudioObject*>(product.getMainLoop()));
    // Valid module indices are 0 to 4. The checks on 5 and -1 take the nearest index outside each
    // end, and both must give null.
    ASSERT_EQ(product.getNumModules(), 5);
    EXPECT_EQ(product.getModuleInfo(5), nullptr);
    EXPECT_EQ(product.getModuleInfo(-1), nullptr);
    const AM_ModuleInfo* src = product.getModuleInfoByName("Src");
    ASSERT_NE(src, nullptr);
    // Modules are looked up by the short name, the same "Src" that getModuleInfoByName takes, and
    // the object found is the one the product created.
    EXPECT_EQ(product.findModuleObject("Src"), static_cast<AM_AudioObject*>(product.source));
    EXPECT_EQ(product.findModuleObject("Nothing"), nullptr);
    // The modulation source and second-index counters start at 1.
    EXPECT_GE(product.getMainLoop()->getFirstModulationOutput(), 1);
    // Transport defaults.
    EXPECT_EQ(rig.context->currentQuarter, 0.0);
    EXPECT_EQ(rig.context->quartersPerBar, 4.0f);
    EXPECT_EQ(rig.context->barStartQuarter, 0.0);
    EXPECT_EQ(rig.context->tempo, 120.0);
    // The timer runs and is entered in the map.
    EXPECT_NE(product.getTimerID(), 0u);
    EXPECT_EQ(product.timers.runningTimers(), 1u);
    // The map belongs to the class and not to one manager, so the exact 1 holds only while no
    // other engaged manager lives in the process.
    EXPECT_EQ(AM_AudioMan::timerMapSize(), 1u);
    // The provider face reaches the table.
    EXPECT_EQ(product.getNumAllParameters(), paraMan->getNumParams());
    EXPECT_EQ(product.getNumParameters(true), paraMan->getNumPublished());
    const ParamInfo* gain = product.findParameter("Src", "Gain");
    ASSERT_NE(gain, nullptr);
    // Takes a module index and a parameter's place within that module, and returns the internal ID
    // across the whole table. Gain is place 0 of Src.
    EXPECT_EQ(product.findParameterIndex(src->moduleIndex, 0), gain->ParamID);
    // The second argument chooses the numbering: false reads the number as an internal ID, true as
    // a published one, as publishedNames below does.
    EXPECT_EQ(product.getParamInfo(gain->ParamID, false), gain);
    EXPECT_FALSE(product.hasBypassParameter());
}

TEST(AudioManagerEngage, EveryAudioObjectIsCountedByItsAnswer)
{
    ProductRig rig;
    // Message 33 with argument 25 reached the module, whose answer counted.
    EXPECT_EQ(rig.product.messages->count(AM_Msg::kAnswerBack), 1u);
    // The recorder keeps other messages too, so the flag gathers over the whole list: one match
    // anywhere is enough, and a later entry can't undo it.
    bool asked = false;
    for (const auto& [message, argument] : rig.product.messages->messages)
        asked = asked || (message == AM_Msg::kAnswerBack && argument == 25);
    EXPECT_TRUE(asked);
}

TEST(AudioManagerEngage, TheHostIsCalledOnlyOnceEngaged)
{
    TestProduct product;
    qxr_test::HostCallbackRecorder host;
    host.install(product);
    // Sent before engage. The values 1, 2 and 3 mark the three calls, so that the recorder shows
    // which one came through.
    product.callHost(5, 1);
    int32_t stateDuringEngage = -1;
    // The hook runs inside engage, while the state is still kEngaging. That makes it the place to
    // try a call in the middle of the process.
    product.onPostSetup = [&](TestProduct& p)
    {
        stateDuringEngage = p.getState();
        p.callHost(5, 2);
    };
    product.engage();
    EXPECT_EQ(stateDuringEngage, AM_AudioMan::kEngaging);
    // Checked after engage has returned: the first two calls were dropped, not queued for delivery
    // once the manager is engaged.
    EXPECT_TRUE(host.calls.empty());
    product.callHost(5, 3);
    ASSERT_EQ(host.calls.size(), 1u);
    EXPECT_EQ(host.calls[0], std::make_pair(5, intptr_t{3}));
    EXPECT_EQ(host.secondValues[0], 3);
}

TEST(AudioManagerEngage, TheInitialStateIsSetAgainInModeOne)
{
    qxr_test::RecordingCodec codec;
    // The state must be set before the rig is built, because the rig's constructor already engages
    // and the codec is asked then.
    codec.state = "#AM=QuintarXR\n";
    ProductRig rig("TestHost", &codec);
    ASSERT_EQ(codec.loads.size(), 1u);
    EXPECT_EQ(codec.loads[0].text, "#AM=QuintarXR\n");
    // Mode 1 marks the manager's own state being set again. The default preset read from a file is
    // loaded with mode 0, see DefaultPresetIsLoadedWithoutDeveloperLines.
    EXPECT_EQ(codec.loads[0].mode, 1);
}

// ------------------------------------------------------ attached objects

class Attachment : public AM_Object
{
public:
    // Keeps the two pointers and copies nothing, so the name and the counter must outlive the
    // object. The tests pass string literals and a local declared outside the manager's scope.
    Attachment(const char* objectName, int* deaths) : text(objectName), deleted(deaths) {}
    // Counts deletions through the pointer, since the objects themselves are gone by the time the
    // number is checked.
    ~Attachment() override { ++*deleted; }
    const char* getName() const override { return text; }

private:
    const char* text;
    int* deleted;
};

TEST(AudioManagerAttached, SixteenPlacesFoundByNameAndDeletedWithTheManager)
{
    int deaths = 0;
    {
        AM_AudioMan manager(nullptr, 2);
        EXPECT_EQ(manager.findAttachedObject("first"), nullptr);
        Attachment* first = new Attachment("first", &deaths);
        EXPECT_TRUE(manager.attachObject(first));
        // Starts at 1 because "first" already holds a place, so the loop fills exactly the
        // remaining ones.
        for (int i = 1; i < AM_AudioMan::kAttachedPlaces; ++i)
            EXPECT_TRUE(manager.attachObject(new Attachment("more", &deaths)));
        // On the stack on purpose: a manager that refuses an object must not take ownership of it,
        // or it would delete memory that never came from new.
        Attachment spare("spare", &deaths);
        EXPECT_FALSE(manager.attachObject(&spare));
        EXPECT_EQ(manager.findAttachedObject("first"), first);
        EXPECT_EQ(manager.findAttachedObject("spare"), nullptr);
        // Reset just before the scope ends, so that only deletions at its end count. The spare
        // dies first and the manager after it, both before the check below.
        deaths = 0;
    }
    // The sixteen attached ones and the spare on the stack.
    EXPECT_EQ(deaths, 17);
}

// ------------------------------------------------ disengage, destruction

TEST(AudioManagerLifecycle, DisengageStopsTheTimerAndKeepsItsIdentifier)
{
    ProductRig rig;
    // Read before disengage, to compare with afterwards: the identifier stays readable although
    // the timer has stopped and left the map.
    const AM_Platform::TimerId id = rig.product.getTimerID();
    rig.product.disengage();
    EXPECT_TRUE(rig.product.isDisengaged());
    EXPECT_EQ(rig.product.getTimerID(), id);
    EXPECT_EQ(rig.product.timers.runningTimers(), 0u);
    EXPECT_EQ(AM_AudioMan::timerMapSize(), 0u);
    // A second disengage must be harmless: the map stays at 0.
    rig.product.disengage();
    EXPECT_EQ(AM_AudioMan::timerMapSize(), 0u);
}

TEST(AudioManagerLifecycle, DestructionWithoutDisengageLeavesNoTimerBehind)
{
    // Declared outside the inner scope so that it outlives the manager, whose destructor has to
    // stop a timer that is still running in it.
    AM_Platform::ManualTimerService timers;
    {
        AM_AudioMan manager(nullptr, 2);
        manager.setTimerService(&timers);
        manager.engage();
        EXPECT_EQ(timers.runningTimers(), 1u);
        EXPECT_EQ(AM_AudioMan::timerMapSize(), 1u);
    }
    EXPECT_EQ(timers.runningTimers(), 0u);
    EXPECT_EQ(AM_AudioMan::timerMapSize(), 0u);
}

TEST(AudioManagerLifecycle, AnUnnamedManagerLoadsNoInstanceData)
{
    LogCapture log;
    AM_Platform::ManualTimerService timers;
    AM_AudioMan manager(nullptr, 2);
    manager.setTimerService(&timers);
    // The ID alone gives the manager a record. What is missing is a product name, and without it
    // neither the preferences nor the custom parameter table are loaded.
    manager.setPluginID(kProductID);
    manager.engage();
    EXPECT_FALSE(log.contains("loadPreferences()"));
    EXPECT_EQ(manager.getProductDescriptor()->customParamTable, nullptr);
}

// --------------------------------------------------- instance records

class InstanceData : public qxr_test::ProductDataFolder
{
};

TEST_F(InstanceData, TheFirstInstanceBuildsWhatTheOthersShare)
{
    // Written before the first rig, because the assignments are read while the first instance
    // engages. One line gives one assignment, the count checked below.
    writeFile(support("com.vexo.QuintarXR.midiassign.txt"),
              "0:74=PCore:Swing, normal, 0, Continuous7bit, No\n");
    LogCapture log;
    // Held by pointer so that the two instances can be destroyed one at a time, in a chosen order,
    // further down.
    auto first = std::make_unique<ProductRig>();
    AM_InstanceRecs* record = first->product.getInstanceRecord();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->instanceCount, 1u);
    CustomParamTable* table = record->customParamTable;
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->getCount(), first->product.getParaMan()->getNumPublished());
    EXPECT_EQ(first->product.getProductDescriptor()->customParamTable, table);
    AM_PreferencesAudio* preferences = record->preferences;
    ASSERT_NE(preferences, nullptr);
    ASSERT_NE(preferences->getMidiAssignMap(false), nullptr);
    EXPECT_EQ(preferences->getMidiAssignMap(false)->getNumberOfMIDIassigns(), 1u);
    EXPECT_EQ(occurrences(log.text(), "void AM_AudioMan::createMidiPrograms()"), 1u);
    EXPECT_EQ(occurrences(log.text(), "getMidiAssignPath(): '"), 1u);
    EXPECT_FALSE(log.contains("NO CParamTable in INSTANCE REC"));

    // A second instance shares the record and reads nothing again.
    writeFile(support("com.vexo.QuintarXR.midiassign.txt"),
              "0:74=PCore:Swing, normal, 0, Continuous7bit, No\n"
              "0:75=PCore:Swing, normal, 0, Continuous7bit, No\n");
    // The file now has two lines. The assignment count stays at 1 and each log line still occurs
    // once, which proves that the second instance did not read the file again.
    auto second = std::make_unique<ProductRig>();
    EXPECT_EQ(second->product.getInstanceRecord(), record);
    EXPECT_EQ(record->instanceCount, 2u);
    EXPECT_EQ(record->customParamTable, table);
    EXPECT_EQ(record->preferences, preferences);
    EXPECT_EQ(preferences->getMidiAssignMap(false)->getNumberOfMIDIassigns(), 1u);
    EXPECT_EQ(occurrences(log.text(), "void AM_AudioMan::createMidiPrograms()"), 1u);
    EXPECT_EQ(occurrences(log.text(), "getMidiAssignPath(): '"), 1u);
    EXPECT_EQ(second->product.getProductDescriptor()->customParamTable, table);

    // The last instance releases the table but not the preferences.
    first.reset();
    // The first instance built the shared data, but its end releases nothing while the second one
    // still counts.
    EXPECT_EQ(record->instanceCount, 1u);
    EXPECT_FALSE(log.contains("AM_InstanceRecs[ i ].preferences == NULL"));
    second.reset();
    // The log prints the result of the comparison, so 0 means that the preferences still exist
    // when the last instance goes.
    EXPECT_TRUE(log.contains("AM_InstanceRecs[ i ].preferences == NULL: 0\n"));
    EXPECT_EQ(record->pluginID, kProductID);
    EXPECT_EQ(record->instanceCount, 0u);
    EXPECT_EQ(record->customParamTable, nullptr);
    EXPECT_EQ(record->preferences, preferences);

    // A new first instance finds the same preferences and builds anew.
    ProductRig third;
    // The record kept its plug-in ID at count 0, so the new instance finds the same one. The
    // second createMidiPrograms line shows the rebuilding, while the preferences pointer has not
    // changed.
    EXPECT_EQ(third.product.getInstanceRecord(), record);
    EXPECT_EQ(record->preferences, preferences);
    EXPECT_NE(record->customParamTable, nullptr);
    EXPECT_EQ(occurrences(log.text(), "void AM_AudioMan::createMidiPrograms()"), 2u);
}

// The names of the parameter at each published ID: what host automation of
// that ID sets.
std::vector<std::string> publishedNames(AM_AudioMan& manager)
{
    // One entry per published ID, in order. An ID without a parameter or module gets "-" instead
    // of being skipped, so an entry's index remains its published ID.
    std::vector<std::string> names;
    for (int32_t p = 0; p < manager.getNumParameters(true); ++p)
    {
        const ParamInfo* info = manager.getParamInfo(p, true);
        const AM_ModuleInfo* module = info ? manager.getModuleInfo(info->moduleIndex) : nullptr;
        names.push_back(module ? std::string(module->shortName) + ":" + info->shortName : "-");
    }
    return names;
}

// An instance in the stand-alone host holds the two parameters of its
// audio interface before the patch, so every later parameter has another
// internal ID there: the published table shared with plug-in instances of
// the process still gives each published ID the same parameter in both.
TEST_F(InstanceData, PlugInAndStandAloneInstancesPublishTheSameParameters)
{
    // Puts Drive at published ID 0 although the module declares it last, after Cut and Res. The
    // published order thus differs from the internal one, and a mix-up of the two would show.
    writeFile(support("com.vexo.QuintarXR.publicparams.txt"), "0:Flt:Drive \"Drive\"\n");
    // Both orders are tried because the first instance builds the table that the second one
    // shares.
    for (const bool standAloneFirst : {false, true})
    {
        // Drops the shared record so that each pass builds its table anew. The products of the
        // previous pass are already destroyed at this point.
        AM_InstanceRecs::releaseAll();
        LogCapture log;
        const auto make = [](bool inStandAloneHost)
        {
            auto product = std::make_unique<TestProduct>();
            // The hook and the stand-alone flag are set before engage, which creates the modules
            // and numbers their parameters.
            product->onCreateModules = [](TestProduct& self)
            {
                qxr_test::ModuleShape shape;
                for (const char* name : {"Cut", "Res", "Drive"})
                {
                    shape.params.push_back(qxr_test::floatParam(name, name, 0, 1, 0));
                    shape.params.back().flags = AM_ParamFlag::kPublished;
                }
                self.addToMainLoop(new qxr_test::TestModule(&self, "Flt: Filter", shape));
            };
            product->setStandAlone(inStandAloneHost ? 1 : 0);
            product->engage();
            return product;
        };
        auto first = make(standAloneFirst);
        auto second = make(!standAloneFirst);
        TestProduct& standAlone = standAloneFirst ? *first : *second;
        TestProduct& plugIn = standAloneFirst ? *second : *first;
        // Asserted first as the premise: with the two interface parameters in front, Cut has an
        // internal ID 2 higher in the stand-alone instance. Were the IDs equal, the comparison of
        // names below would prove nothing.
        ASSERT_EQ(standAlone.findParameterID("Flt", "Cut"),
                  plugIn.findParameterID("Flt", "Cut") + 2);
        const std::vector<std::string> names = publishedNames(plugIn);
        ASSERT_EQ(names.size(), 4u);
        EXPECT_EQ(names[0], "Flt:Drive");
        EXPECT_EQ(publishedNames(standAlone), names) << standAloneFirst;
        // The parameter of the audio interface exists only in the stand-alone instance. It must
        // have no published ID, or the two instances would differ in what they publish.
        EXPECT_EQ(standAlone.getPublishedIndex(standAlone.findParameterID("StdAlne", "IF")), -1);
        EXPECT_FALSE(log.contains("has no parameter")) << standAloneFirst;
    }
}

TEST_F(InstanceData, StoredPreferencesAreAppliedToEveryInstance)
{
    // Must come before the rig, whose construction engages the product and applies the stored
    // values. Each of the three differs from the default that the next test checks.
    writePreferences({"AudioPrefs:SmoothMidiCtrls:OFF", "AudioPrefs:BaseLatencyBuffer16:NO",
                      "AudioPrefs:Control A Default:CC 7 Volume"});
    ProductRig rig;
    EXPECT_EQ(rig.product.getOptionValue(AM_AudioMan::kOptionMidiSmoothing), 0u);
    EXPECT_EQ(rig.context->midiControlSmoothing, 0u);
    EXPECT_EQ(rig.product.getOptionValue(AM_AudioMan::kOptionBaseLatency), 0u);
    EXPECT_EQ(rig.product.getProductDescriptor()->latency, 0u);
    // The number is taken from the text "CC 7 Volume" and replaces the default 2 of the first
    // controller. The second one isn't in the file and keeps its 11.
    EXPECT_EQ(rig.product.getControllerDefault(0), 7);
    EXPECT_EQ(rig.product.getControllerDefault(1), 11);
    // The base latency the preference switched off is reported at the
    // first tick.
    rig.tick();
    EXPECT_EQ(rig.host.text(), "callback 3 0\n");
}

TEST_F(InstanceData, DefaultsWithoutAPreferencesFile)
{
    ProductRig rig;
    EXPECT_EQ(rig.product.getOptionValue(AM_AudioMan::kOptionMidiSmoothing), 1u);
    EXPECT_EQ(rig.context->midiControlSmoothing, 1u);
    EXPECT_EQ(rig.product.getOptionValue(AM_AudioMan::kOptionBaseLatency), 1u);
    EXPECT_EQ(rig.product.getProductDescriptor()->latency, 16u);
    EXPECT_EQ(rig.product.getControllerDefault(0), 2);
    // With the latency at its default there is no change to report, so even 25 ticks leave the
    // host uncalled.
    rig.tick(25);
    EXPECT_EQ(rig.host.text(), "");
}

TEST_F(InstanceData, TheBuiltInProductHasNoPreferencesAndNoAssignments)
{
    LogCapture log;
    TestProduct product(AM_fourCharCode("vBIP"), AM_AudioMan::builtInProductName());
    product.engage();
    EXPECT_EQ(product.getAudioPreferences(), nullptr);
    EXPECT_FALSE(log.contains("new instance of  AM_PreferencesAudio"));
    // -1 stands for no default, where a product with preferences answers 2 for the same
    // controller.
    EXPECT_EQ(product.getControllerDefault(0), -1);
}

TEST_F(InstanceData, DefaultPresetIsLoadedWithoutDeveloperLines)
{
    // Holds an ordinary line and a developer line, so that the text handed to the codec shows
    // whether either was removed.
    writeFile(presets("default.qxp"), "#AM=QuintarXR\n!EDITOR=YES\n");
    for (bool developer : {false, true})
    {
        // A new codec and product for each pass, so that the single load counted below belongs to
        // this pass.
        qxr_test::RecordingCodec codec;
        TestProduct product;
        product.codec = &codec;
        product.setDeveloperPresetLines(developer);
        product.engage();
        ASSERT_EQ(codec.loads.size(), 1u) << developer;
        // The text arrives whole in both passes. The manager does not strip the developer line; it
        // only passes on whether such lines are allowed.
        EXPECT_EQ(codec.loads[0].text, "#AM=QuintarXR\n!EDITOR=YES\n");
        EXPECT_EQ(codec.loads[0].mode, 0);
        EXPECT_EQ(codec.loads[0].developerLines, developer);
        // The permission holds for the load alone: with the switch on, the codec saw true during
        // the load, yet the parameter manager answers false once engage is over.
        EXPECT_FALSE(product.getParaMan()->developerLinesAllowed());
    }
}

TEST_F(InstanceData, TheDeveloperSwitchComesFromTheEnvironment)
{
    AM_setEnvironment("QXR_DEVELOPER_PRESET_LINES", "1");
    // Each check builds a new product after the variable has changed, so it doesn't depend on an
    // existing one noticing the change.
    EXPECT_TRUE(TestProduct().getDeveloperPresetLines());
    // Being set isn't enough: "1" turns the switch on, "yes" does not.
    AM_setEnvironment("QXR_DEVELOPER_PRESET_LINES", "yes");
    EXPECT_FALSE(TestProduct().getDeveloperPresetLines());
    // Ends on null, so that the "1" from above isn't left in the environment for later tests in
    // the process.
    AM_setEnvironment("QXR_DEVELOPER_PRESET_LINES", nullptr);
    EXPECT_FALSE(TestProduct().getDeveloperPresetLines());
}

TEST(InstanceRecordsAtExit, ReleaseAllDeletesThePreferences)
{
    {
        ProductRig rig;
        ASSERT_NE(AM_PreferencesAudio::find("QuintarXR"), nullptr);
    }
    // Starts after the rig is gone, so the line about the destroyed preferences can come only from
    // releaseAll and not from the end of the last instance.
    LogCapture log;
    AM_InstanceRecs::releaseAll();
    EXPECT_TRUE(log.contains("AM_PreferencesAudio::destroy instance destroyed"));
    EXPECT_EQ(AM_PreferencesAudio::find("QuintarXR"), nullptr);
    // releaseAll removes the record itself as well, whereas the end of the last instance only
    // brings its count to 0.
    EXPECT_EQ(AM_InstanceRecs::find(kProductID), nullptr);
}

} // namespace
