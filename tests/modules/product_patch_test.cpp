// The product's audio manager: its identity and instance bookkeeping (also
// with instances created on several threads at once), the patch it builds,
// its edits of the gathered parameter table with their failures, the
// built-in initial preset it hands to the parser, and notes played through
// the render entry: voice circuit, mixers, scope and delay, every note of a
// chord as loud as alone, without allocating.
#include "AudioModulesFrame/engine/AM_InstanceRecs.h"
#include "AudioModulesFrame/foundation/AM_STD_Text.h"
#include "AudioModulesFrame/framework/AM_MainLoopCircuit.h"
#include "AudioModulesFrame/framework/AM_MenuRegistry.h"
#include "AudioModulesFrame/framework/AM_ParaMan.h"
#include "AudioModulesFrame/framework/AM_VoiceCircuit.h"
#include "ObjectLibrary/AM_ModMapper.h"
#include "ProductPatchRig.h"
#include "modules/AM_Oscilloscope.h"
#include "modules/AM_SimpleVoiceMixer.h"
#include "modules/Dorvik_Delay.h"
#include "modules/QuintarXR_AudioMan.h"
#include "modules/Quintar_ADSR.h"
#include "modules/Quintar_Lag.h"
#include "modules/Quintar_Osc.h"
#include "modules/Quintar_Sequencer.h"
#include "support/AllocationGuard.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{

using qxr_test::LogCapture;
using qxr_test::ProductRig;

// Packs to 0x74455354, the number the bare-manager case looks for in the log and the identifier
// the probe process is given as text. It has to differ from kPluginID, because the identity and
// the patch hang on that one value.
constexpr uint32_t kOtherID = AM_fourCharCode("tEST");
// Long enough for a parameter change to finish its smoothing ramp.
constexpr size_t kSettleSamples = 8192;

// The module tree below the main loop as "depth name parameters" lines.
void describeTree(AM_AudioObject* object, int32_t depth, std::string& out)
{
    // Siblings are walked by the loop and children by recursion, so the text comes out parent
    // first. Started at a module in the middle of a row, it also prints the siblings after that
    // module but not those before it; a null object adds nothing, which ends the recursion at a
    // leaf.
    for (; object; object = object->getNextObject())
    {
        // getName already holds the short name and the long one, as in "VCC: VoiceCircuit", so the
        // number at the end of each line is the parameter count. Two spaces of indent stand for
        // one level.
        out += std::string(static_cast<size_t>(2 * depth), ' ') + object->getName() + " " +
               std::to_string(object->getParameterCount()) + "\n";
        describeTree(object->getFirstChildObject(), depth + 1, out);
    }
}

// The search starts at the main loop and gives null when no module has the name, which the
// bare-manager case relies on. Callers cast the result statically to the module's class, so a name
// and its class must be changed together.
AM_AudioObject* module(AM_AudioMan& manager, const char* shortName)
{
    return AM_AudioObject::findByShortName(manager.getMainLoop(), shortName);
}

// The range is half open and cut to the recording, so a range with no samples in it gives 0 and
// would satisfy an upper bound on its own. std::max keeps p when the sample is NaN, so a NaN
// leaves no trace here either; the case with bad events checks each sample for that itself.
float peak(const std::vector<float>& samples, size_t from, size_t to)
{
    float p = 0.0f;
    for (size_t s = from; s < to && s < samples.size(); ++s)
        p = std::max(p, std::fabs(samples[s]));
    return p;
}

// The amplitude of frequencyHz in samples [from, from + count) of a 48 kHz
// recording (the Goertzel recurrence).
double toneLevel(const std::vector<float>& samples, size_t from, size_t count, double frequencyHz)
{
    // The sum is not divided by the number of samples: a steady sine of amplitude A gives about A
    // * count / 2. Over 8192 samples an amplitude of 0.025 reads as about 102, so levels can be
    // compared only between calls with the same count.
    const double coefficient = 2.0 * std::cos(2.0 * M_PI * frequencyHz / 48000.0);
    double previous = 0.0;
    double beforePrevious = 0.0;
    for (size_t s = from; s < from + count && s < samples.size(); ++s)
    {
        const double next = samples[s] + coefficient * previous - beforePrevious;
        beforePrevious = previous;
        previous = next;
    }
    // The last two states of the recurrence give the magnitude without the phase, so it doesn't
    // matter where in its cycle a note stands when the window opens.
    return std::sqrt(previous * previous + beforePrevious * beforePrevious -
                     coefficient * previous * beforePrevious);
}

// The fundamental the patch's defaults give a key: an octave below the key's
// equal-tempered frequency (key 52 sounds at 82.4 Hz).
double fundamentalHz(float key)
{
    // Key 81 gives 440 Hz here, where equal temperament puts key 69. Key 48 comes out at 65.4 Hz
    // and key 55 at 98.0 Hz. The chord case looks for its notes at these frequencies, so a change
    // of the default tuning has to be followed here.
    return 440.0 * std::pow(2.0, (key - 81.0) / 12.0);
}

// The lines of text.
std::vector<std::string> lines(const std::string& text)
{
    // getline drops the line ends and keeps empty lines as empty strings, which the check of the
    // preset's tail counts on. A caller passing a plain char pointer gets the text up to its first
    // zero byte, so the preset's closing zeros do not become part of the last line.
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

// One string comparison pins order, nesting and parameter counts together. Adding a parameter or
// moving a module changes this text, and the same tree is written out again in the case that runs
// a separate process.
TEST(ProductPatch, BuildsTheModulesInTheirCircuitsInOrder)
{
    ProductRig rig;
    std::string tree;
    // The modules after the parameter manager, which the engine places first.
    describeTree(module(*rig.manager, "VCC"), 0, tree);
    EXPECT_EQ(tree, "VCC: VoiceCircuit 34\n"
                    "  ENV1: Env1 18\n"
                    "  ENV2: Env2 18\n"
                    "  LFO1: LFO1 13\n"
                    "  MMap1: MMap1 5\n"
                    "  PhsIV: QuintarXR 37\n"
                    "    Osc1: Oscillator1 25\n"
                    "    Osc2: Oscillator2 25\n"
                    "    Multi1: Multiple1 8\n"
                    "    Multi2: Multiple2 8\n"
                    "    Filt1: Filter1 14\n"
                    "    Lag1: Lag1 4\n"
                    "  VCA1: VoiceMix1 9\n"
                    "  VCA2: VoiceMix2 9\n"
                    "Seq1: Sequencer1 171\n"
                    "Scope1: Scope1 10\n"
                    "Delay1: Delay 11\n");
    // The tree above starts at VCC and so cannot show what stands before it; this line checks the
    // head of the row.
    EXPECT_STREQ(rig.manager->getMainLoop()->getFirstChildObject()->getShortName(), "PCore");
}

// Checks what the modules report about themselves after the patch is built, then the links between
// them: the mapper's curve that the oscillator voice reads, and the second mixer's tie to the
// first.
TEST(ProductPatch, ModulesCarryTheirCountsAndKindBits)
{
    struct Case
    {
        const char* name;
        int32_t parameters;
        int32_t channels;
        int32_t sources;
        int32_t lanes;
        uint32_t kindBits;
    };
    // The last column is a mask of bits that must be set, not the module's whole kind. 0x40020,
    // for example, asks for the two bits 0x40000 and 0x20.
    const Case cases[] = {
        {"LFO1", 13, 0, 4, 4, 0x40020},     {"MMap1", 5, 0, 1, 1, 0x40020},
        {"Filt1", 14, 2, 0, 0, 0x100},      {"Lag1", 4, 2, 0, 0, 0x100},
        {"Seq1", 171, 2, 0, 0, 0x100},      {"Scope1", 10, 2, 0, 0, 0x40010},
        {"Delay1", 11, 2, 0, 0, 0x1000010},
    };
    // The counters are read before the rig exists and compared as a difference, so instances alive
    // elsewhere in the process don't matter. A difference of one also shows that the patch builds
    // a single module of the class.
    const int32_t lags = Quintar_Lag::liveCount();
    const int32_t sequencers = Quintar_Sequencer::liveCount();
    const int32_t delays = Dorvik_Delay::liveCount();
    ProductRig rig;
    EXPECT_EQ(Quintar_Lag::liveCount(), lags + 1);
    EXPECT_EQ(Quintar_Sequencer::liveCount(), sequencers + 1);
    EXPECT_EQ(Dorvik_Delay::liveCount(), delays + 1);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AM_AudioObject* m = module(*rig.manager, c.name);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->getParameterCount(), c.parameters);
        EXPECT_EQ(m->getChannels(), c.channels);
        EXPECT_EQ(m->getModulationOutputs(), c.sources);
        EXPECT_EQ(m->getSecondIndexCount(), c.lanes);
        // Masking before comparing lets a module carry further bits; only a missing one fails.
        // Comparing the whole kind would break with each new flag.
        EXPECT_EQ(m->getKind() & c.kindBits, c.kindBits);
    }
    EXPECT_FALSE(module(*rig.manager, "LFO1")->hasKind(AM_Kind::kHasSwitch));
    for (const char* alwaysActive : {"ENV1", "ENV2", "LFO1", "MMap1"})
        EXPECT_TRUE(module(*rig.manager, alwaysActive)->hasKind(AM_Kind::kAlwaysActive))
            << alwaysActive;
    // The oscillator voice reads the mapper's curve from its first tap map.
    auto* mapper = static_cast<AM_ModMapper*>(module(*rig.manager, "MMap1"));
    // The comparison below is between addresses: the voice reads the mapper's own memory, not a
    // copy. It is made right after the patch is built, since a rebuild by the timer moves the
    // mapper to another map.
    auto* voice = static_cast<Quintar_Osc*>(module(*rig.manager, "PhsIV"));
    EXPECT_NE(voice->getTapMap(0), nullptr);
    EXPECT_EQ(voice->getTapMap(0), mapper->getTapMaps());
    auto* mixer2 = static_cast<AM_SimpleVoiceMixer*>(module(*rig.manager, "VCA2"));
    EXPECT_EQ(mixer2->getPartner(), module(*rig.manager, "VCA1"));
    EXPECT_EQ(mixer2->getLinkMode(), 1);
    EXPECT_TRUE(mixer2->getPanSwitch());
}

TEST(ProductPatch, TheStandAloneHostPutsItsParametersBeforeThePatch)
{
    QuintarXR_AudioMan manager(QuintarXR_AudioMan::kPluginID);
    // The stand-alone setting has to be made before engage, which builds the modules in their
    // order; the comparisons below then read that order from the module indices. With the first
    // index known to be at least 0, the two "less than" checks also prove that VCC and Seq1 were
    // found.
    manager.setStandAlone(1);
    manager.engage();
    const int32_t standAlone = manager.findModule("StdAlne");
    ASSERT_GE(standAlone, 0);
    EXPECT_LT(standAlone, manager.findModule("VCC"));
    EXPECT_LT(manager.findModule("VCC"), manager.findModule("Seq1"));
}

// Runs the probe program four times, so that an instance starts in a process no other test has
// touched: the tree of the product, the tree of a foreign identifier, one parameter value and one
// unknown name.
TEST(ProductPatch, AnInstanceInAProcessOfItsOwnShowsItsTreeAndValues)
{
    const std::string probe = QXR_TEST_BIN_DIR "/product_probe";
    const qxr_test::ProcessResult tree = qxr_test::runProcess(probe, {"tree"}, {});
    ASSERT_EQ(tree.status, 0) << tree.err;
    // rfind with position 0 matches only at the very start of the text, so this is a test for the
    // prefix.
    EXPECT_EQ(tree.out.rfind("main: Main Output", 0), 0u);
    const size_t patch = tree.out.find("  VCC: VoiceCircuit");
    ASSERT_NE(patch, std::string::npos);
    // The probe prints the main output at depth 0, so each line here stands two spaces further in
    // than in the tree read inside this process. Taking the rest of the output from VCC on also
    // proves that nothing follows the delay.
    EXPECT_EQ(tree.out.substr(patch), "  VCC: VoiceCircuit 34\n"
                                      "    ENV1: Env1 18\n"
                                      "    ENV2: Env2 18\n"
                                      "    LFO1: LFO1 13\n"
                                      "    MMap1: MMap1 5\n"
                                      "    PhsIV: QuintarXR 37\n"
                                      "      Osc1: Oscillator1 25\n"
                                      "      Osc2: Oscillator2 25\n"
                                      "      Multi1: Multiple1 8\n"
                                      "      Multi2: Multiple2 8\n"
                                      "      Filt1: Filter1 14\n"
                                      "      Lag1: Lag1 4\n"
                                      "    VCA1: VoiceMix1 9\n"
                                      "    VCA2: VoiceMix2 9\n"
                                      "  Seq1: Sequencer1 171\n"
                                      "  Scope1: Scope1 10\n"
                                      "  Delay1: Delay 11\n");

    const qxr_test::ProcessResult bare = qxr_test::runProcess(probe, {"tree", "--id", "tEST"}, {});
    ASSERT_EQ(bare.status, 0) << bare.err;
    EXPECT_EQ(bare.out.find("VCC"), std::string::npos);

    const qxr_test::ProcessResult value = qxr_test::runProcess(probe, {"get", "Delay1:CDel"}, {});
    ASSERT_EQ(value.status, 0) << value.err;
    EXPECT_EQ(value.out, "4\n");
    // An unknown parameter is an error to the caller in two ways: exit status 2, and the full name
    // on the error stream.
    const qxr_test::ProcessResult unknown = qxr_test::runProcess(probe, {"get", "VCC:Nope"}, {});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_NE(unknown.err.find("no parameter VCC:Nope"), std::string::npos);
}

// --------------------------------------------------------- identity

// The cases start and end with free instance records (no instance lives
// between the cases).
class ProductIdentity : public ::testing::Test
{
protected:
    // The case with one identifier too many expects identifier i in record i, which needs the
    // whole table free at the start. A record keeps its identifier after its count has fallen to
    // 0, so the end of the last instance alone does not empty the table.
    void SetUp() override { AM_InstanceRecs::releaseAll(); }
    void TearDown() override { AM_InstanceRecs::releaseAll(); }
};

// The descriptor is what the identifier alone gives a manager: engage is not called here. The
// identifier 0x76515852 is the same number the alert about a full record table prints as text.
TEST_F(ProductIdentity, NamesTheProductForItsIdentifier)
{
    QuintarXR_AudioMan manager(QuintarXR_AudioMan::kPluginID);
    const ProcessDescription* d = manager.getProductDescriptor();
    EXPECT_STREQ(d->productName, "QuintarXR");
    EXPECT_STREQ(d->makerName, "vexo");
    EXPECT_STREQ(d->name, "QuintarXR");
    EXPECT_STREQ(d->displayName, "QuintarXR 1.0.1");
    EXPECT_EQ(d->productNumber, 5);
    EXPECT_EQ(d->versionWord, 0x10001u);
    EXPECT_EQ(d->modulePrefixedNames, 0);
    EXPECT_EQ(d->pluginID, 0x76515852u);
    EXPECT_EQ(d->outputBusses, 1u);
    EXPECT_EQ(d->channelsPerBus, 2u);
    EXPECT_STREQ(QuintarXR_AudioMan::versionText(), "1.0.1");
    EXPECT_NE(manager.getSharedTable(), nullptr);
    // The count includes the asking instance itself, so the first one reads 1 and a second would
    // read 2.
    EXPECT_EQ(manager.getInstanceCount(), 1);
}

// An unknown identifier is no failure. The manager gets the generic names, no shared table and no
// patch, yet still reaches the engaged state. The log is opened before the manager because the
// alert is written during construction.
TEST_F(ProductIdentity, AnyOtherIdentifierIsABareManager)
{
    LogCapture log;
    QuintarXR_AudioMan manager(kOtherID);
    EXPECT_TRUE(log.contains("ALERT! No plug-in definition for Plug-In ID 74455354"));
    const ProcessDescription* d = manager.getProductDescriptor();
    EXPECT_STREQ(d->displayName, "AM_Plugin");
    EXPECT_STREQ(d->name, "AM_Plugin");
    EXPECT_EQ(d->versionWord, 0u);
    EXPECT_EQ(manager.getSharedTable(), nullptr);
    // From here the log holds only what engage writes, so the two absent messages at the end speak
    // for engage and not for the constructor.
    log.clear();
    manager.engage();
    ASSERT_EQ(manager.getState(), AM_AudioMan::kEngaged);
    EXPECT_EQ(module(manager, "VCC"), nullptr);
    EXPECT_EQ(module(manager, "Delay1"), nullptr);
    EXPECT_FALSE(log.contains("makeAutomatable"));
    EXPECT_FALSE(log.contains("setStateInfo"));
}

TEST_F(ProductIdentity, TheFirstLiveInstanceFillsTheSharedTable)
{
    // The whole case hangs on the step from no live instance to one. An instance left over from
    // elsewhere would keep the table from being filled, so this ends the test instead of letting
    // the later checks mislead.
    ASSERT_EQ(QuintarXR_AudioMan::liveInstanceCount(), 0);
    auto first = std::make_unique<QuintarXR_AudioMan>(QuintarXR_AudioMan::kPluginID);
    uint8_t* table = first->getSharedTable();
    ASSERT_NE(table, nullptr);
    EXPECT_TRUE(std::all_of(table, table + QuintarXR_AudioMan::kSharedTableBytes,
                            [](uint8_t b) { return b == 0xFF; }));
    // The mark stands for content that one instance has put into the table. 0x12 differs from the
    // fill value 0xFF, so a refill shows as a change of this byte: it must survive the second and
    // third instance and be gone with the fresh one.
    table[7] = 0x12;
    auto second = std::make_unique<QuintarXR_AudioMan>(QuintarXR_AudioMan::kPluginID);
    EXPECT_EQ(QuintarXR_AudioMan::liveInstanceCount(), 2);
    EXPECT_EQ(second->getInstanceCount(), 2);
    EXPECT_EQ(table[7], 0x12);
    // Destroying one leaves the table alone; only a fresh start refills it.
    first.reset();
    auto third = std::make_unique<QuintarXR_AudioMan>(QuintarXR_AudioMan::kPluginID);
    EXPECT_EQ(table[7], 0x12);
    // With these two gone the number of live instances is 0 again, after having gone 1, 2, 1, 2,
    // 1. The table itself outlives them: the pointer taken from the first instance is still read
    // below, when the fresh instance has refilled it.
    second.reset();
    third.reset();
    EXPECT_EQ(QuintarXR_AudioMan::liveInstanceCount(), 0);
    QuintarXR_AudioMan fresh(QuintarXR_AudioMan::kPluginID);
    EXPECT_EQ(table[7], 0xFF);
}

// Each manager gets an identifier of its own, because instances that share one also share a record
// and would never use up the table. All of them stay alive in the vector until the extra one has
// been checked.
TEST_F(ProductIdentity, TheThirtyThirdIdentifierIsNotCounted)
{
    std::vector<std::unique_ptr<QuintarXR_AudioMan>> managers;
    for (uint32_t i = 0; i < AM_InstanceRecs::kRecords; ++i)
        managers.push_back(std::make_unique<QuintarXR_AudioMan>(0x61000000u + i));
    // Records are handed out in the order of the registrations, so from an empty table the
    // identifier 0x61000000 + i sits at index i.
    for (uint32_t i = 0; i < AM_InstanceRecs::kRecords; ++i)
        EXPECT_EQ(AM_InstanceRecs::at(static_cast<int32_t>(i)).pluginID, 0x61000000u + i);
    LogCapture log;
    QuintarXR_AudioMan extra(QuintarXR_AudioMan::kPluginID);
    EXPECT_TRUE(log.contains("ALERT! No free instance record for Plug-In ID 76515852"));
    // Without a record the manager reports a null pointer and a count of 0, so code that uses the
    // record must allow for null. The live count below comes from the class and not from the
    // table, and therefore goes on to one more than kRecords.
    EXPECT_EQ(extra.getInstanceRecord(), nullptr);
    EXPECT_EQ(extra.getInstanceCount(), 0);
    // Counted or not, it is a live instance with its identity.
    EXPECT_EQ(QuintarXR_AudioMan::liveInstanceCount(),
              static_cast<int32_t>(AM_InstanceRecs::kRecords) + 1);
    EXPECT_STREQ(extra.getProductDescriptor()->displayName, "QuintarXR 1.0.1");
}

// Eight threads create and destroy instances of the same product at once. Three things can go
// wrong and are looked for: the table refilled under a living instance, a live count that does not
// return to 0, and a second record claimed for the same identifier.
TEST_F(ProductIdentity, InstancesCreatedOnManyThreadsAtOnceAreAllCounted)
{
    constexpr int32_t kThreads = 8;
    constexpr int32_t kRounds = 12;
    std::atomic<int32_t> ready{0};
    std::atomic<int32_t> lostMarks{0};
    auto worker = [&](int32_t t)
    {
        // A start line: each thread reports in and spins until all eight are there. Without it the
        // first threads could be through their rounds before the last one had started, and the
        // constructions would hardly overlap.
        ready.fetch_add(1);
        while (ready.load() < kThreads)
            std::this_thread::yield();
        // The marks run from 1 to 8 and so never equal the fill value 0xFF. Each thread writes
        // only the byte of its own index, so the marks do not disturb one another.
        const auto mark = static_cast<uint8_t>(t + 1);
        for (int32_t round = 0; round < kRounds; ++round)
        {
            auto holder = std::make_unique<QuintarXR_AudioMan>(QuintarXR_AudioMan::kPluginID);
            // While this instance lives, nobody refills the table under it.
            holder->getSharedTable()[t] = mark;
            // The second instance comes and goes while the first one lives. If it were wrongly
            // taken for the first live one, the table would be filled with 0xFF again and the mark
            // would be lost.
            auto other = std::make_unique<QuintarXR_AudioMan>(QuintarXR_AudioMan::kPluginID);
            other.reset();
            if (holder->getSharedTable()[t] != mark)
                lostMarks.fetch_add(1);
        }
    };
    std::vector<std::thread> threads;
    threads.reserve(kThreads);
    for (int32_t t = 0; t < kThreads; ++t)
        threads.emplace_back(worker, t);
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(lostMarks.load(), 0);
    EXPECT_EQ(QuintarXR_AudioMan::liveInstanceCount(), 0);
    // All instances are gone, but the record stays with its identifier and a count of 0. Two
    // threads that each claimed a free record for the same identifier would show up here as two
    // records.
    int32_t records = 0;
    for (int32_t i = 0; i < AM_InstanceRecs::kRecords; ++i)
    {
        const AM_InstanceRecs& record = AM_InstanceRecs::at(i);
        if (record.pluginID == QuintarXR_AudioMan::kPluginID)
        {
            ++records;
            EXPECT_EQ(record.instanceCount, 0u);
        }
    }
    EXPECT_EQ(records, 1);
    // The record left at 0 must be usable again: the next instance counts as the first.
    QuintarXR_AudioMan after(QuintarXR_AudioMan::kPluginID);
    EXPECT_EQ(after.getInstanceCount(), 1);
}

// Works on the record table alone, without managers, so that far more rounds fit in. Nine
// identifiers are in use, one shared by all threads and one for each of the eight threads.
TEST_F(ProductIdentity, TheRecordTableKeepsEveryCountUnderParallelUse)
{
    constexpr int32_t kThreads = 8;
    constexpr int32_t kRounds = 20000;
    constexpr uint32_t kShared = QuintarXR_AudioMan::kPluginID;
    // Every identifier keeps one registration throughout, so no count falls
    // to 0 (which would release the record's contents).
    AM_InstanceRecs::registerInstance(kShared);
    std::atomic<int32_t> ready{0};
    auto worker = [&](uint32_t own)
    {
        ready.fetch_add(1);
        while (ready.load() < kThreads)
            std::this_thread::yield();
        AM_InstanceRecs::registerInstance(own);
        // Each round adds and removes one registration of both identifiers, so the counts have to
        // end where they began. For the shared one that makes 8 * 20000 = 160000 pairs from eight
        // threads, and a single lost update would leave a count other than 1.
        for (int32_t round = 0; round < kRounds; ++round)
        {
            AM_InstanceRecs::registerInstance(kShared);
            AM_InstanceRecs::registerInstance(own);
            AM_InstanceRecs::unregisterInstance(kShared);
            AM_InstanceRecs::unregisterInstance(own);
        }
    };
    std::vector<std::thread> threads;
    threads.reserve(kThreads);
    for (int32_t t = 0; t < kThreads; ++t)
        threads.emplace_back(worker, 0x62000000u + static_cast<uint32_t>(t));
    for (std::thread& t : threads)
        t.join();
    // One record per identifier, each with the count its users left.
    for (uint32_t id = 0x62000000u; id < 0x62000000u + kThreads; ++id)
    {
        // Counting over the whole table, where find could at best show one record, also catches an
        // identifier that was entered twice.
        int32_t records = 0;
        for (int32_t i = 0; i < AM_InstanceRecs::kRecords; ++i)
            records += AM_InstanceRecs::at(i).pluginID == id ? 1 : 0;
        EXPECT_EQ(records, 1);
        ASSERT_NE(AM_InstanceRecs::find(id), nullptr);
        EXPECT_EQ(AM_InstanceRecs::find(id)->instanceCount, 1u);
    }
    ASSERT_NE(AM_InstanceRecs::find(kShared), nullptr);
    EXPECT_EQ(AM_InstanceRecs::find(kShared)->instanceCount, 1u);
}

// ------------------------------------------------ parameter edits

uint32_t flagsOf(AM_AudioMan& manager, const char* moduleName, const char* parameter)
{
    const ParamInfo* info = manager.findParameter(moduleName, parameter);
    // A missing parameter gives all bits set. Both kinds of check below want at least one bit
    // clear, so a misspelt name in their tables fails instead of passing unseen.
    return info ? info->flags : 0xFFFFFFFFu;
}

// There are two degrees of hiding. The first table lists parameters that neither the host nor MIDI
// learn may see, the second those that are only kept from MIDI learn; for the latter nothing is
// said about the host's view.
TEST(ProductParameters, HidesParametersFromTheHostAndFromMidiLearn)
{
    constexpr uint32_t kPublished = 0x4;
    constexpr uint32_t kLearnable = 0x8;
    constexpr uint32_t kHidden = 0x100;
    constexpr uint32_t kNotLearnable = 0x1000000;
    ProductRig rig;
    AM_AudioMan& m = *rig.manager;
    const char* hidden[][2] = {
        {"VCC", "Voicing"}, {"VCC", "Vc1"},     {"VCC", "Vc8"},      {"VCC", "QtzKeys"},
        {"VCA1", "Pan"},    {"VCA2", "Pan"},    {"VCA1", "ModDpt"},  {"VCA2", "ModDpt"},
        {"VCA2", "AttS"},   {"ENV1", "CRate"},  {"ENV1", "FRRng"},   {"ENV2", "CRate"},
        {"ENV2", "FRRng"},  {"Filt1", "DCBlk"}, {"Delay1", "Difus"}, {"PhsIV", "FiltLk"},
        {"LFO1", "Swing"},
    };
    for (const auto& name : hidden)
    {
        const uint32_t flags = flagsOf(m, name[0], name[1]);
        // Both hiding bits must be set, 0x1000100 together, and the check after it wants the two
        // opposite bits cleared. Setting the one pair without clearing the other would leave a
        // parameter hidden and published at once.
        EXPECT_EQ(flags & (kHidden | kNotLearnable), kHidden | kNotLearnable)
            << name[0] << ":" << name[1];
        EXPECT_EQ(flags & (kPublished | kLearnable), 0u) << name[0] << ":" << name[1];
    }
    const char* learnHidden[][2] = {
        {"VCC", "ContEn"},    {"VCC", "MTunS"},    {"VCA1", "ModSrc"},   {"VCA2", "ModSrc"},
        {"ENV1", "Attr"},     {"ENV1", "Lag"},     {"ENV2", "Attr"},     {"ENV2", "Lag"},
        {"PhsIV", "FiltHP"},  {"PhsIV", "FiltPr"}, {"PhsIV", "FiltSat"}, {"PhsIV", "InvSrc2"},
        {"PhsIV", "RecSrc2"}, {"PhsIV", "FTTmp"},  {"PCore", "SBase"},   {"PCore", "Swing"},
        {"Scope1", "cs1"},    {"Scope1", "cs2"},   {"Scope1", "frq"},    {"Scope1", "Inp"},
        {"Scope1", "Mod"},    {"Scope1", "Mode"},  {"Scope1", "pc"},     {"Scope1", "scl"},
    };
    for (const auto& name : learnHidden)
    {
        const uint32_t flags = flagsOf(m, name[0], name[1]);
        // The mask takes in both bits and the expected value only one, so a single comparison
        // proves that kNotLearnable is set and kLearnable is clear.
        EXPECT_EQ(flags & (kNotLearnable | kLearnable), kNotLearnable) << name[0] << ":" << name[1];
    }
    for (const char* multiple : {"Multi1", "Multi2"})
        for (const char* input : {"In1A", "In1B", "InRM", "In2A", "In2B"})
        {
            const ParamInfo* info = m.findParameter(multiple, input);
            ASSERT_NE(info, nullptr);
            EXPECT_NE(info->flags & kPublished, 0u) << multiple << ":" << input;
            EXPECT_EQ(info->revision, 0u);
        }
}

// Reads the gathered table after the patch's edits. The source indices are looked up by name and
// not written as numbers, so the case still holds when sources are added or change places.
TEST(ProductParameters, EditsDefaultsPinsSelectorsAndLimitsSourcesToCV2)
{
    ProductRig rig;
    AM_AudioMan& m = *rig.manager;
    EXPECT_EQ(m.findParameter("VCC", "Voices")->defaultValue, 2.0f);
    EXPECT_EQ(m.findParameter("VCC", "MuCore")->maxValue, 0.0f);
    const char* pinned[][2] = {{"StkSrc", "StackVoice"},
                               {"AltSrc", "Alternate"},
                               {"RandSrc", "Random"},
                               {"MM1Src", "MMap1"}};
    for (const auto& [parameter, source] : pinned)
    {
        // A selector whose smallest, largest and default value are one index has no other setting
        // left. The index must also lie above 0, so a selector pinned to 0 does not pass.
        const ParamInfo* info = m.findParameter("PhsIV", parameter);
        const auto index = static_cast<float>(m.findModSource(source));
        EXPECT_GT(index, 0.0f) << source;
        EXPECT_EQ(info->minValue, index) << parameter;
        EXPECT_EQ(info->maxValue, index) << parameter;
        EXPECT_EQ(info->defaultValue, index) << parameter;
    }
    EXPECT_STREQ(m.findParameter("VCA1", "PanDpt")->longName, "Pan/Mod");
    EXPECT_STREQ(m.findParameter("VCA2", "PanDpt")->longName, "Pan/Mod");
    const auto cv2 = static_cast<float>(m.findModSource("CV2"));
    EXPECT_GT(cv2, 0.0f);
    const char* limited[][2] = {{"LFO1", "DMS1"},  {"LFO1", "FMS1"},  {"MMap1", "MSrc"},
                                {"ENV1", "RMSrc"}, {"ENV2", "RMSrc"}, {"ENV1", "LMSrc"},
                                {"ENV2", "LMSrc"}};
    // With the maximum at CV2's index, the sources listed after CV2 cannot be chosen in these
    // selectors. The menu case below covers the same span, from 0 to CV2.
    for (const auto& name : limited)
        EXPECT_EQ(m.findParameter(name[0], name[1])->maxValue, cv2) << name[0] << ":" << name[1];
    EXPECT_EQ(m.findParameter("LFO1", "DMD1")->defaultValue, 0.0f);
}

// The editor's source menus and the controller mapping store an item's ID in
// the selector: each label must select the source of its name, and every
// source up to "CV2" must be on the menu once.
TEST(ProductParameters, TheModulationMenuSelectsTheSourceOfEachLabel)
{
    ProductRig rig;
    AM_AudioMan& m = *rig.manager;
    const AM_MenuRegistry::Record* menu = AM_MenuRegistry::find("ModulationMenu", "QuintarXR");
    ASSERT_NE(menu, nullptr);
    const char* sourceOfLabel[][2] = {{"none", "none"},
                                      {"Envelope1", "Env1"},
                                      {"Envelope2", "Env2"},
                                      {"LFO Triangle", "LFO1 Tri"},
                                      {"LFO Square", "LFO1 Sqr"},
                                      {"LFO Random", "LFO1 Rnd"},
                                      {"LFO Sine", "LFO1 Sine"},
                                      {"Mapping Gen", "MMap1"},
                                      {"Control A", "CtrlA"},
                                      {"Control B", "CtrlB"},
                                      {"Gate", "Gate"},
                                      {"KeyFollow", "KeyFollow"},
                                      {"KeyFollow2", "KeyFollow2"},
                                      {"ModWheel", "ModWhl"},
                                      {"PitchWheel", "PitchW"},
                                      {"Pressure", "Pressure"},
                                      {"Velocity", "Velocity"},
                                      {"Alternate", "Alternate"},
                                      {"Random", "Random"},
                                      {"Constant", "StackVoice"},
                                      {"CV1", "CV1"},
                                      {"CV2", "CV2"}};
    for (const auto& [label, source] : sourceOfLabel)
    {
        // Items are found by label and compared by ID, since the two lists use different words:
        // "Constant", for one, selects StackVoice. A label that is not there is reported and the
        // loop goes on, so one run shows all the mismatches.
        const auto item =
            std::find_if(menu->items.begin(), menu->items.end(),
                         [&](const AM_MenuRegistry::Item& i) { return i.label == label; });
        if (item == menu->items.end())
            ADD_FAILURE() << "no item " << label;
        else
            EXPECT_EQ(item->id, m.findModSource(source)) << label;
    }
    const int32_t cv2 = m.findModSource("CV2");
    ASSERT_GT(cv2, 0);
    // Exactly one item for each ID catches both a source that cannot be reached from the menu and
    // one that is listed twice, whatever their labels say.
    for (int32_t id = 0; id <= cv2; ++id)
        EXPECT_EQ(std::count_if(menu->items.begin(), menu->items.end(),
                                [&](const AM_MenuRegistry::Item& i) { return i.id == id; }),
                  1)
            << "source " << id;
}

// The product with one parameter missing from the descriptor lookups; it
// records the lookups made after the table was gathered.
class MissingParameterProduct : public QuintarXR_AudioMan
{
public:
    // The two names are kept as pointers, so the strings must outlive the manager; the cases here
    // pass literals. The override takes effect for lookups made in engage, as virtual calls during
    // the base constructor would still go to the base class.
    MissingParameterProduct(const char* moduleName, const char* parameterName)
        : QuintarXR_AudioMan(kPluginID), missingModule(moduleName), missingParameter(parameterName)
    {
    }
    using QuintarXR_AudioMan::findParameter;
    void adjustParameters() override
    {
        // The flag is up only while the base class makes its edits, so lookups from gathering the
        // table before, or from a test afterwards, stay out of the list.
        recording = true;
        QuintarXR_AudioMan::adjustParameters();
        recording = false;
    }
    ParamInfo* findParameter(const char* moduleName, const char* parameterName) override
    {
        // The name is noted before the comparison below can return null, so the failing lookup
        // itself stands in the list, and stands last when the edits end there.
        if (recording)
            lookups.push_back(std::string(moduleName) + ":" + parameterName);
        if (std::strcmp(moduleName, missingModule) == 0 &&
            std::strcmp(parameterName, missingParameter) == 0)
            return nullptr;
        // The qualified call goes straight to the base class; an unqualified one would call this
        // override again without end.
        return QuintarXR_AudioMan::findParameter(moduleName, parameterName);
    }
    const char* missingModule;
    const char* missingParameter;
    bool recording = false;
    // The lookups of the table edits.
    std::vector<std::string> lookups;
};

// Takes away one parameter at a time. For these names a failed lookup stops the remaining edits,
// yet engage still completes, so the instance runs with the rest of its table unedited.
TEST(ProductParameters, AMissingDescriptorEndsTheEditsWithItsLine)
{
    struct Case
    {
        const char* module;
        const char* parameter;
        const char* line;
    };
    const Case cases[] = {
        {"VCC", "Voices", "Couldn't find param object"},
        {"VCC", "MuCore", "Couldn't find param object"},
        {"PhsIV", "StkSrc", "Couldn't find RandSrc object"},
        {"PhsIV", "AltSrc", "Couldn't find RandSrc object"},
        {"PhsIV", "RandSrc", "Couldn't find RandSrc object"},
        {"PhsIV", "MM1Src", "Couldn't find MapSrc object1"},
        {"VCA1", "PanDpt", "Couldn't find MapSrc objectj"},
        {"VCA2", "PanDpt", "Couldn't find MapSrc objectk"},
        {"LFO1", "DMS1", "ALERT! Couldn't find MapSrc object5"},
        {"LFO1", "FMS1", "ALERT! Couldn't find MapSrc object7"},
        {"LFO1", "DMD1", "ALERT! Couldn't find MapSrc object7"},
        {"MMap1", "MSrc", "ALERT! Couldn't find MapSrc object9"},
        {"ENV1", "RMSrc", "ALERT! Couldn't find MapSrc objectb"},
        {"ENV2", "RMSrc", "ALERT! Couldn't find MapSrc objectc"},
        {"ENV1", "LMSrc", "ALERT! Couldn't find MapSrc objectf"},
        {"ENV2", "LMSrc", "ALERT! Couldn't find MapSrc objectg"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.module) + ":" + c.parameter);
        LogCapture log;
        MissingParameterProduct manager(c.module, c.parameter);
        manager.engage();
        ASSERT_EQ(manager.getState(), AM_AudioMan::kEngaged);
        // The line alone does not tell which parameter failed, since several rows share one text:
        // three rows have "Couldn't find RandSrc object". The recorded lookups below settle it.
        EXPECT_TRUE(log.contains(c.line));
        // The failing lookup is the last one of the edits.
        const std::string failed = std::string(c.module) + ":" + c.parameter;
        const auto at = std::find(manager.lookups.begin(), manager.lookups.end(), failed);
        ASSERT_NE(at, manager.lookups.end());
        // std::find stops at the first match, so being last means that the name was looked up once
        // and that nothing was looked up after it.
        EXPECT_EQ(at + 1, manager.lookups.end());
    }
}

// The counterpart to the case above: hiding a parameter that does not exist writes an alert but
// does not end the edits.
TEST(ProductParameters, AMissingParameterOfTheFlagEditsIsLoggedAndTheEditsGoOn)
{
    LogCapture log;
    MissingParameterProduct manager("VCC", "Voicing");
    manager.engage();
    EXPECT_TRUE(log.contains("ALERT! AM_AudioMan::hideParameter couldn't hide VCC Voicing"));
    const ParamInfo* stack = manager.QuintarXR_AudioMan::findParameter("PhsIV", "StkSrc");
    // Two signs that the edits went on: a selector pinned after the failed hide has its value, and
    // the last lookup is ENV2:LMSrc, the same name that closes the table of the case above.
    EXPECT_EQ(stack->minValue, static_cast<float>(manager.findModSource("StackVoice")));
    EXPECT_EQ(manager.lookups.back(), "ENV2:LMSrc");
}

// --------------------------------------------------- initial preset

TEST(ProductPreset, TheInitialPresetIsAStateTextEndingInTwoZeros)
{
    const char* text = QuintarXR_AudioMan::initialPreset();
    const int32_t length = QuintarXR_AudioMan::initialPresetLength();
    ASSERT_GT(length, 2);
    EXPECT_EQ(text[length - 1], 0);
    EXPECT_EQ(text[length - 2], 0);
    // strlen stops at the first zero, so a length of two less than the whole shows that the text
    // holds no zero before its two closing ones.
    EXPECT_EQ(std::strlen(text), static_cast<size_t>(length - 2));

    const std::vector<std::string> l = lines(text);
    ASSERT_GT(l.size(), 40u);
    EXPECT_EQ(l[0], "#AM=Quintar");
    EXPECT_EQ(l[1], "#Vers=10006");
    EXPECT_EQ(l[2], "#Endian=little");
    EXPECT_EQ(l[3], "#nm=29");
    const char* sources[] = {"none",      "ModWhl",   "PitchW",     "Breath",    "Xpress",
                             "Gate",      "Velocity", "Pressure",   "KeyFollow", "KeyFollow2",
                             "Alternate", "Random",   "StackVoice", "Env1",      "Env2",
                             "Env3",      "Env4",     "LFO1 Tri",   "LFO1 Sqr",  "LFO1 Rnd",
                             "LFO2 Tri",  "LFO2 Sqr", "LFO2 Rnd",   "Ramp1",     "Ramp2",
                             "MMap1",     "MMap2",    "CV1",        "CV2"};
    for (size_t i = 0; i < 29; ++i)
        EXPECT_EQ(l[4 + i], std::string("#ms=") + sources[i]);
    EXPECT_EQ(l[33], "#nv=5");
    const char* second[] = {"Gate", "Env1", "Env2", "Env3", "Env4"};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(l[34 + i], std::string("#mv=") + second[i]);

    std::string sections;
    // Gathers the section headings in their order. The preset names more modules than this product
    // builds, ENV3 and Filt2 among them, which is why the next case has to treat some sections
    // differently.
    for (const std::string& line : l)
        if (line.rfind("#cm=", 0) == 0)
            sections += line.substr(4) + " ";
    EXPECT_EQ(sections, "main PCore VCC ENV1 ENV2 ENV3 ENV4 LFO1 LFO2 Ramp1 Ramp2 MMap1 MMap2 "
                        "PhsIV Osc1 Osc2 Osc3 Osc4 Multi1 Multi2 Multi3 Multi4 Filt1 Filt2 Filt3 "
                        "Filt4 Lag1 Lag2 VCA1 VCA2 Seq1 Scope1 FXGrid SpRev1 Dist1 Phase1 Delay1 ");
    for (const char* value :
         {"Voices=4", "Trsp=-12", "Rate=2.50", "Cutoff=150.00", "LDel=3.00", "RDel=4.10",
          "FeedB=35.00", "V8_16=0.00", "CcOp=100.00", "MTunT=8", "Stps=13", "Cmap=16", "Label=28"})
        EXPECT_NE(std::find(l.begin(), l.end(), value), l.end()) << value;

    // After the last section: three empty lines, the two comment lines, an
    // empty line and the binary section.
    const auto last = std::find(l.begin(), l.end(), "Wow=50.00");
    ASSERT_NE(last, l.end());
    // Guards the access below, which reads up to seven lines after the last value.
    ASSERT_GT(l.end() - last, 8);
    // The binary section's first line is compared with itself here, so that the six lines before
    // it can be checked in one piece; its own content is tested by the two checks that follow.
    EXPECT_EQ(std::vector<std::string>(last + 1, last + 8),
              (std::vector<std::string>{"", "", "", "// Section for ugly compressed binary Data",
                                        "// DON'T TOUCH THIS", "", last[7]}));
    EXPECT_EQ(last[7].rfind("$$$$", 0), 0u);
    EXPECT_GT(std::stoi(last[7].substr(4)), 0);
    // The encoded records end with "=" and their checksum.
    const std::string checksum = l.back().substr(l.back().rfind('=') + 1);
    // The checksum is what follows the last "=" of the last line. With no "=" at all, rfind's
    // result plus one wraps to 0 and the whole line is taken, which then passes only if it
    // consists of digits.
    EXPECT_FALSE(checksum.empty());
    EXPECT_EQ(checksum.find_first_not_of("0123456789"), std::string::npos) << l.back();
}

// Reads the preset line by line, with the current section as its only state, and looks each name
// up in the table of a built instance. A renamed parameter or a narrowed range shows here, not as
// a value silently lost on loading.
TEST(ProductPreset, EveryValueLineOfABuiltModuleNamesAParameterWithinItsRange)
{
    ProductRig rig;
    std::string section;
    int32_t values = 0;
    int32_t blocks = 0;
    for (const std::string& line : lines(QuintarXR_AudioMan::initialPreset()))
    {
        if (line.rfind("//", 0) == 0)
            break; // the binary section follows
        if (line.rfind("#cm=", 0) == 0)
        {
            section = line.substr(4);
            continue;
        }
        if (line.empty() || line[0] == '#')
            continue;
        const size_t equals = line.find('=');
        ASSERT_NE(equals, std::string::npos) << line;
        const std::string name = line.substr(0, equals);
        const std::string full = section + ":" + name;
        // Modules of the family this product does not build keep only the
        // chunk numbers of their blocks; two core values belong to other
        // products.
        if (!module(*rig.manager, section.c_str()))
        {
            // For a section without a module there is no descriptor to compare with, so only the
            // names are checked.
            EXPECT_TRUE(name == "Label" || name == "Stps") << full;
            continue;
        }
        if (full == "PCore:PSong" || full == "PCore:CoreN")
            continue;
        const ParamInfo* info = rig.manager->findParameter(section.c_str(), name.c_str());
        ASSERT_NE(info, nullptr) << full;
        const float value = std::stof(line.substr(equals + 1));
        // For a data block the number in the line is no parameter value, so it is counted and not
        // held against a range.
        if (info->isDataBlock())
        {
            ++blocks;
            continue;
        }
        // The preset's revision, and two values the product's ranges clamp
        // (its Quality is fixed at "Good", its surround options are off).
        if (full != "PCore:Rev" && full != "PCore:SurrO" && full != "PhsIV:Qly")
        {
            EXPECT_GE(value, info->minValue) << full;
            EXPECT_LE(value, info->maxValue) << full;
        }
        ++values;
    }
    // The two counts keep the loop honest: if the sections were no longer recognised, or the text
    // ended early, hardly a line would be checked and the case would still pass without them.
    EXPECT_GT(values, 300);
    EXPECT_EQ(blocks, 18);
}

// A recorder takes the parser's place and keeps what it was handed. One load is expected, so
// engage must not apply the preset twice.
TEST(ProductPreset, EngageHandsTheInitialPresetToTheParser)
{
    qxr_test::RecordingProduct manager(QuintarXR_AudioMan::kPluginID);
    manager.engage();
    ASSERT_EQ(manager.recorder.loads.size(), 1u);
    const auto& load = manager.recorder.loads[0];
    EXPECT_EQ(load.mode, 0);
    EXPECT_EQ(load.length, QuintarXR_AudioMan::initialPresetLength());
    // The string is built with an explicit length. From the pointer alone it would end at the
    // first zero and lack the two closing zeros that the recorded text includes.
    EXPECT_EQ(load.text,
              std::string(QuintarXR_AudioMan::initialPreset(), static_cast<size_t>(load.length)));
}

// Without a state codec the preset is refused with an alert and nothing of it is applied, while
// engage still succeeds. The cases with a plain rig therefore play the parameters' defaults and
// not the initial preset.
TEST(ProductPreset, WithoutAParserTheParametersKeepTheirDefaults)
{
    LogCapture log;
    ProductRig rig;
    ASSERT_EQ(rig.manager->getState(), AM_AudioMan::kEngaged);
    EXPECT_TRUE(log.contains("ALERT! AM_ParaMan::setStateInfo without a state codec"));
    EXPECT_FALSE(log.contains("Assert failed"));
    // The preset would say otherwise: it has Voices=4 and LDel=3.00, so the 2 read in both places
    // can only come from the defaults.
    EXPECT_EQ(rig.get("VCC", "Voices"), 2.0f);
    EXPECT_EQ(rig.get("Delay1", "LDel"), 2.0f);
    EXPECT_EQ(rig.manager->getPresetFadeStage(), 1);
}

// ------------------------------------------------------- rendering

TEST(ProductRender, ANoteSoundsThroughTheVoiceCircuitMixersScopeAndDelay)
{
    ProductRig rig;
    auto* circuit = static_cast<AM_VoiceCircuit*>(module(*rig.manager, "VCC"));
    auto* scope = static_cast<AM_Oscilloscope*>(module(*rig.manager, "Scope1"));
    rig.play(4096);
    // An idle patch gives exact silence, not merely a low level, so a sound in the checks below
    // can only come from the note.
    EXPECT_EQ(peak(rig.recordedLeft, 0, rig.recordedLeft.size()), 0.0f);

    rig.noteOn(60.0f);
    rig.play(48000 / 4);
    int32_t sounding = 0;
    for (int32_t v = 0; v < AM_VoiceCircuit::kMaxVoices; ++v)
        sounding += circuit->getVoice(v).playing >= 1 ? 1 : 0;
    // One key takes one voice. More would mean that the note was delivered twice or had started a
    // stack of voices.
    EXPECT_EQ(sounding, 1);
    const size_t onset = 4096;
    EXPECT_GT(peak(rig.recordedLeft, onset, rig.recordedLeft.size()), 0.01f);
    EXPECT_GT(peak(rig.recordedRight, onset, rig.recordedRight.size()), 0.01f);
    // The scope saw it: the editor's update meter is up and the trace is not
    // the flat line.
    EXPECT_GT(scope->getUpdateMeter(), 0.0f);
    const auto* trace = static_cast<const uint8_t*>(scope->getParameterData(4));
    // The trace is raw memory with one byte for each column, so it must be there before kColumns
    // bytes of it are read.
    ASSERT_NE(trace, nullptr);
    EXPECT_TRUE(std::any_of(trace, trace + AM_Oscilloscope::kColumns,
                            [](uint8_t b) { return b != AM_Oscilloscope::kZeroLine; }));
}

// The voice that has never played is the current voice of a fresh
// instance: its envelopes run every chunk but must stand idle at silence,
// not rise through an attack that no note started.
TEST(ProductRender, TheEnvelopesOfAVoiceThatNeverPlayedStandIdleAtSilence)
{
    ProductRig rig;
    rig.play(4096, 16);
    for (const char* name : {"ENV1", "ENV2"})
    {
        SCOPED_TRACE(name);
        auto* envelope = static_cast<Quintar_ADSR*>(module(*rig.manager, name));
        ASSERT_NE(envelope, nullptr);
        for (int32_t v = 0; v < AM_VoiceCircuit::kMaxVoices; ++v)
        {
            const Quintar_ADSRVoice* s = envelope->getVoiceState(v);
            ASSERT_NE(s, nullptr);
            // Being silent is not enough, since an attack that has only just begun also gives
            // nearly 0. The stage shows that no attack was started, for every voice and not just
            // the current one.
            EXPECT_EQ(s->stage, Quintar_ADSR::kIdle) << "voice " << v;
            EXPECT_EQ(s->output, 0.0f) << "voice " << v;
        }
        // The lane is an index into the context's table of modulation values, so it is checked
        // before use. The modulation targets read the envelope there, which makes this the value
        // that would bend them if an idle voice were rising.
        const int32_t lane = envelope->getEnvelopeParams()->OutputLane;
        ASSERT_GE(lane, 0);
        EXPECT_EQ(rig.context->modCurrentValues[lane], 0.0f);
    }
    // A note still starts and ends them as before.
    rig.noteOn(60.0f);
    rig.play(4096, 16);
    auto* envelope = static_cast<Quintar_ADSR*>(module(*rig.manager, "ENV1"));
    // The running stages are numbered below kIdle, so "less than" holds whichever of them the
    // envelope has reached by now.
    EXPECT_LT(envelope->getVoiceState(rig.context->currentVoice)->stage, Quintar_ADSR::kIdle);
}

TEST(ProductRender, TheMixersCarryTheVoiceToTheOutput)
{
    ProductRig rig;
    rig.set("VCA1", "Vol", 0.0f);
    // The volume change has to finish its ramp before the note starts; a note played at once would
    // still be heard while the gain falls, and the peak below covers the whole recording.
    rig.play(kSettleSamples);
    rig.noteOn(60.0f);
    rig.play(48000 / 4);
    EXPECT_LT(peak(rig.recordedLeft, 0, rig.recordedLeft.size()), 1e-4f);
    EXPECT_LT(peak(rig.recordedRight, 0, rig.recordedRight.size()), 1e-4f);
}

TEST(ProductRender, TheDelayEchoesTheLeftTapAfterItsSixteenths)
{
    ProductRig rig;
    // Only the wet signal: the left tap three sixteenths (0.375 s at 120
    // bpm) late, nothing on the center tap.
    rig.set("Delay1", "Dry", 0.0f);
    // At 120 bpm a sixteenth lasts 0.125 s, which is 6000 samples at 48 kHz, so three of them put
    // the left echo 18000 samples after the note. With the dry signal off, what is heard before
    // that cannot be the note itself.
    rig.set("Delay1", "LDel", 3.0f);
    rig.set("Delay1", "CVol", 0.0f);
    rig.set("Delay1", "Wow", 0.0f);
    rig.play(kSettleSamples);
    const size_t onset = rig.recordedLeft.size();
    rig.noteOn(60.0f);
    rig.play(48000);
    const size_t echo = onset + 18000;
    // The windows keep clear of the exact moment: silence is asked for until 600 samples before
    // the echo, and sound from 200 samples after it. The right tap gets the same margin before its
    // 4 * 6000 = 24000 samples.
    EXPECT_LT(peak(rig.recordedLeft, onset, echo - 600), 1e-4f);
    EXPECT_GT(peak(rig.recordedLeft, echo + 200, echo + 4800), 0.005f);
    // The right tap (four sixteenths) has not spoken by then.
    EXPECT_LT(peak(rig.recordedRight, onset, onset + 24000 - 600), 1e-4f);
}

// The delay switched off and on again before its fade out ended (after one
// block of it, or before it began): its echoes go on as if it had never been
// switched (a reset cut them with a click).
TEST(ProductRender, TheDelaySwitchedBackOnWhileFadingOutKeepsItsEchoes)
{
    constexpr uint32_t kBlock = 64;
    // Leaves a rig with the note released and its feedback echoes still sounding. Both rigs pass
    // through exactly these steps, so that up to the switching their recordings can be compared
    // sample by sample.
    auto ringing = [](ProductRig& rig)
    {
        rig.set("Delay1", "FeedB", 60.0f);
        rig.noteOn(60.0f, 127.0f);
        rig.play(24000, kBlock);
        rig.noteOff(60.0f);
        rig.play(24000, kBlock);
    };
    for (const uint32_t fadingOut : {kBlock, 0u})
    {
        SCOPED_TRACE(fadingOut);
        ProductRig steady;
        ringing(steady);
        ProductRig toggled;
        ringing(toggled);
        // A module's on/off switch is a parameter of the main module, named after it with a "#" in
        // front.
        const int32_t active = toggled.id("main", "#Delay1");
        ASSERT_GE(active, 0);
        const size_t from = toggled.recordedLeft.size();
        toggled.manager->setParameterValue(active, 0.0f, false);
        // With 0 samples nothing is rendered between off and on, so the engine gets both changes
        // before its next block. With 64 the fade has run for one block when the delay returns.
        toggled.play(fadingOut, kBlock);
        toggled.manager->setParameterValue(active, 1.0f, false);
        toggled.play(48000, kBlock);
        // The steady rig plays the same total, so the two recordings have equal length and one
        // index serves both in the loop below.
        steady.play(fadingOut + 48000, kBlock);

        const float echoes = peak(steady.recordedLeft, from, steady.recordedLeft.size());
        // If the echoes had already died away, two silent recordings would agree and prove
        // nothing.
        ASSERT_GT(echoes, 0.005f);
        float largest = 0.0f;
        for (size_t i = from; i < steady.recordedLeft.size(); ++i)
            largest =
                std::max({largest, std::fabs(toggled.recordedLeft[i] - steady.recordedLeft[i]),
                          std::fabs(toggled.recordedRight[i] - steady.recordedRight[i])});
        // Only the few samples of cross-fade toward the dry signal differ.
        EXPECT_LT(largest, 0.02f * echoes);
    }
}

TEST(ProductRender, AChordRendersWithoutAllocating)
{
    ProductRig rig;
    rig.play(2048);
    // Counting starts after the rig is built and has played, so setting up the patch is not
    // counted; the notes, the releases and both block sizes are.
    qxr_test::RenderAllocationCounter counter;
    for (float key : {48.0f, 52.0f, 55.0f, 59.0f, 60.0f, 64.0f, 67.0f, 71.0f})
        rig.noteOn(key);
    rig.play(48000 / 2);
    for (float key : {48.0f, 52.0f, 55.0f, 59.0f})
        rig.noteOff(key);
    rig.play(48000 / 4, 333);
    EXPECT_EQ(counter.count(), 0u);
    // A render that played nothing would also allocate nothing, so the chord must be heard for the
    // count to mean something.
    EXPECT_GT(peak(rig.recordedLeft, 2048, rig.recordedLeft.size()), 0.01f);
}

TEST(ProductRender, EveryNoteOfAChordSoundsAsLoudAsWhenPlayedAlone)
{
    struct Case
    {
        std::vector<float> keys;
        uint32_t blockSamples;
    };
    const Case cases[] = {
        {{52.0f, 55.0f}, 512},
        {{55.0f, 52.0f}, 512},
        {{52.0f, 55.0f}, 64},
        {{48.0f, 52.0f, 55.0f, 59.0f}, 512},
    };
    // After the attack, before the delay's first echo (two sixteenths, 12000
    // samples at 120 bpm) reaches the left channel.
    constexpr size_t kFrom = 2048;
    // The window ends at 2048 + 8192 = 10240 samples, short of the first echo at 12000. Its length
    // separates frequencies about 48000 / 8192 = 5.9 Hz apart, and the closest two keys used, 52
    // and 55, lie at 82.4 and 98.0 Hz, so each note can be measured inside the chord.
    constexpr size_t kCount = 8192;
    struct Levels
    {
        double left;
        double right;
    };
    // Each run gets a new rig, so no voice, envelope or echo of an earlier run can colour the
    // levels.
    auto play = [](const std::vector<float>& keys, uint32_t blockSamples)
    {
        auto rig = std::make_unique<ProductRig>();
        for (float key : keys)
            rig->noteOn(key);
        rig->play(kFrom + kCount, blockSamples);
        return rig;
    };
    auto levels = [](const ProductRig& rig, float key)
    {
        return Levels{toneLevel(rig.recordedLeft, kFrom, kCount, fundamentalHz(key)),
                      toneLevel(rig.recordedRight, kFrom, kCount, fundamentalHz(key))};
    };

    std::vector<std::pair<float, Levels>> alone;
    for (float key : {48.0f, 52.0f, 55.0f, 59.0f})
    {
        const auto rig = play({key}, 512);
        const Levels level = levels(*rig, key);
        SCOPED_TRACE(key);
        // In the units of toneLevel this is a sine of amplitude 100 / 4096, about 0.024. It keeps
        // the ratios further down from being taken against silence.
        EXPECT_GT(level.left, 100.0);
        // The mixers pan the voice to the centre.
        EXPECT_NEAR(level.right, level.left, 0.05 * level.left);
        alone.emplace_back(key, level);
    }
    auto aloneLevels = [&](float key)
    {
        for (const auto& [k, level] : alone)
            if (k == key)
                return level;
        // Reached only for a key that was not measured alone. Levels of 0 then make the upper
        // bounds fail, so a case with a new key needs that key in the list above as well.
        return Levels{0.0, 0.0};
    };

    for (const Case& c : cases)
    {
        const auto rig = play(c.keys, c.blockSamples);
        auto* circuit = static_cast<AM_VoiceCircuit*>(module(*rig->manager, "VCC"));
        int32_t sounding = 0;
        for (int32_t v = 0; v < AM_VoiceCircuit::kMaxVoices; ++v)
            sounding += circuit->getVoice(v).playing == 1 ? 1 : 0;
        // Checked before the levels, so a chord that lost a note, or doubled one, is told apart
        // from a note that is too soft.
        EXPECT_EQ(sounding, static_cast<int32_t>(c.keys.size()));
        for (float key : c.keys)
        {
            SCOPED_TRACE(testing::Message() << "key " << key << " of " << c.keys.size()
                                            << ", blocks of " << c.blockSamples);
            const Levels level = levels(*rig, key);
            const Levels single = aloneLevels(key);
            // The bounds 0.7 and 1.4 are about 3 decibels to either side. A note left out of the
            // mix falls below them, and one mixed in twice, at double its level, goes above.
            EXPECT_GT(level.left, 0.7 * single.left);
            EXPECT_LT(level.left, 1.4 * single.left);
            EXPECT_GT(level.right, 0.7 * single.right);
            EXPECT_LT(level.right, 1.4 * single.right);
        }
    }
}

// Loud and soft notes in turn steal the voices of a patch whose first
// envelope follows the velocity fully, with and without its level modulated
// by the mod wheel (at 0): a stolen voice that continues its envelopes must
// get no louder than the notes that start afresh, neither at the steal nor
// after being stolen again and again.
TEST(ProductRender, StolenVoicesContinuingTheirEnvelopesGetNoLouderThanNewNotes)
{
    struct Loudest
    {
        float envelope = 0.0f;
        float output = 0.0f;
    };
    auto play = [](float continuous, bool levelModulated)
    {
        ProductRig rig;
        // No note is ever released here, so with two voices each note from the third on has to
        // steal one: 22 of the 24.
        rig.set("VCC", "Voices", 0.0f); // 2 voices
        rig.set("VCC", "ContEn", continuous);
        rig.set("ENV1", "Vel", 100.0f);
        if (levelModulated)
        {
            rig.set("ENV1", "LMSrc", static_cast<float>(rig.manager->findModSource("ModWhl")));
            rig.set("ENV1", "LMod", -100.0f);
        }
        const auto* envelope = static_cast<Quintar_ADSR*>(module(*rig.manager, "ENV1"));
        Loudest loudest;
        for (int32_t n = 0; n < 24; ++n)
        {
            // The velocity goes from one end to the other with each note, so an envelope scaled
            // for a loud note is taken over by a soft one and the other way round. That is where a
            // gain carried over wrongly would build up.
            rig.noteOn(static_cast<float>(40 + n), n % 2 == 0 ? 127.0f : 1.0f);
            for (int32_t b = 0; b < 16; ++b)
            {
                // The envelopes are looked at after each 64 samples, 16 times a note, so a short
                // overshoot at the steal is seen before it has faded.
                rig.play(64, 64);
                for (int32_t v = 0; v < AM_VoiceCircuit::kMaxVoices; ++v)
                    loudest.envelope =
                        std::max(loudest.envelope, std::fabs(envelope->getVoiceState(v)->output));
            }
        }
        loudest.output = peak(rig.recordedLeft, 0, rig.recordedLeft.size());
        return loudest;
    };
    for (bool levelModulated : {false, true})
    {
        SCOPED_TRACE(levelModulated ? "level modulated" : "velocity only");
        // The notes that start afresh set the measure, under the same level modulation. Both
        // maxima must be above 0, or the bounds below would be bounds of nothing.
        const Loudest fresh = play(0.0f, levelModulated);
        ASSERT_GT(fresh.envelope, 0.0f);
        ASSERT_GT(fresh.output, 0.0f);
        const Loudest continued = play(1.0f, levelModulated);
        // The envelope is held within 1 % of the fresh notes, while the sound gets more room, up
        // to half as much again.
        EXPECT_LE(continued.envelope, 1.01f * fresh.envelope);
        EXPECT_LE(continued.output, 1.5f * fresh.output);
    }
}

// An envelope whose level (and rate) is modulated by its own output, at the
// depths' ends, while a note is held at its sustain: the fed-back output
// must stay as bounded as under any other source, and so must the sound.
TEST(ProductRender, AnEnvelopeModulatingItsOwnLevelStaysBounded)
{
    struct Case
    {
        float levelDepth;
        float rateDepth;
    };
    const Case cases[] = {{100.0f, 0.0f}, {100.0f, 100.0f}, {100.0f, -100.0f}, {-100.0f, 100.0f}};
    auto play = [](const Case& c, bool ownSource)
    {
        ProductRig rig;
        rig.set("ENV1", "Vel", 100.0f);
        const auto own = static_cast<float>(rig.manager->findModSource("Env1"));
        // Without its own source the depths stay unused, so the plain run gives the same result
        // for each case and is needed only once, as the measure for the others.
        if (ownSource)
        {
            rig.set("ENV1", "LMSrc", own);
            rig.set("ENV1", "LMod", c.levelDepth);
            rig.set("ENV1", "RMSrc", c.rateDepth != 0.0f ? own : 0.0f);
            rig.set("ENV1", "RMod", c.rateDepth);
        }
        const auto* envelope = static_cast<Quintar_ADSR*>(module(*rig.manager, "ENV1"));
        rig.noteOn(60.0f, 64.0f);
        float loudest = 0.0f;
        for (int32_t b = 0; b < 64; ++b)
        {
            // 64 rounds of 1024 samples make 65536, about 1.4 s. That gives a value fed back into
            // its own gain many turns in which to grow.
            rig.play(1024, 64);
            loudest = std::max(loudest, std::fabs(envelope->getVoiceState(0)->output));
        }
        EXPECT_TRUE(std::isfinite(loudest));
        return std::pair{loudest, peak(rig.recordedLeft, 0, rig.recordedLeft.size())};
    };
    const float plainOutput = play(cases[0], false).second;
    ASSERT_GT(plainOutput, 0.0f);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "level " << c.levelDepth << " rate " << c.rateDepth);
        const auto [envelope, output] = play(c, true);
        // A level modulation swings the gain by at most twice its depth.
        EXPECT_LE(envelope, 3.0f);
        EXPECT_LE(output, 3.0f * plainOutput);
    }
}

// Host blocks that are no whole number of 16 samples carry the events of
// their last samples over to the next block: a note-off at the start of the
// next block, a few samples after its note-on, must still end the note.
TEST(ProductRender, ANoteOffJustAfterItsNoteOnAcrossHostBlocksEndsTheNote)
{
    struct Case
    {
        uint32_t block;
        int32_t onAt;  // in the first block
        int32_t offAt; // in the next block
    };
    // Each note-on lies in the last three samples of its block, and the note-off follows within
    // four: on at 97 of 100 and off at 0 of the next block are 3 samples apart. If the off were
    // handled before the on it belongs to, the note would never end.
    const Case cases[] = {{100, 97, 0}, {100, 99, 2}, {17, 16, 0}, {333, 330, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << "block " << c.block << " on " << c.onAt << " off " << c.offAt);
        ProductRig rig;
        rig.play(10 * c.block, c.block);
        rig.noteOn(60.0f, 100.0f, c.onAt);
        rig.play(c.block, c.block);
        rig.noteOff(60.0f, c.offAt);
        rig.play(c.block, c.block);
        // Two blocks have been played since the note was sent, so going back two blocks from here
        // lands on the start of the block with the note-on.
        const size_t sounding = rig.recordedLeft.size();
        rig.play(96000, c.block); // two seconds
        const size_t end = rig.recordedLeft.size();
        EXPECT_GT(peak(rig.recordedLeft, sounding - 2 * c.block, end), 0.0f);
        // After two seconds the last tenth of a second must be silent. A note that missed its
        // release would still be held there.
        EXPECT_LT(peak(rig.recordedLeft, end - 4800, end), 1e-4f);
    }
}

TEST(ProductRender, BadEventsAndBlocksLeaveThePatchPlaying)
{
    LogCapture log;
    ProductRig rig;
    // The one valid note comes first; the sound asked for at the end must come from it, in spite
    // of what follows in the same queue.
    rig.noteOn(60.0f);
    rig.manager->receiveMidiEvent(0, 99, 60.0f, 100.0f, 0);        // no such channel
    rig.manager->receiveMidiEvent(0, 0, 300.0f, 100.0f, 0);        // no such key
    rig.manager->receiveMidiEvent(0, 0, std::nanf(""), 100.0f, 0); // not a number
    rig.manager->receiveMidiEvent(0, 0, 62.0f, 100.0f, 1 << 20);   // far beyond the block
    rig.play(4096);
    rig.play(48, 48);
    rig.play(70, 7); // blocks that are no multiple of 16
    // The value is far beyond the range and must be held at its limit, which the read-back below
    // puts at 16 or less. With the tempo at 0 as well, a tap time worked out from it alone would
    // have no finite length.
    rig.set("Delay1", "LDel", 1e9f);
    rig.context->tempo = 0.0; // the taps sit at their limit
    rig.play(4096);
    const float p = peak(rig.recordedLeft, 0, rig.recordedLeft.size());
    // This catches an infinite sample at most, since peak passes over NaN; the loop below looks at
    // each sample for both.
    EXPECT_TRUE(std::isfinite(p));
    EXPECT_GT(p, 0.01f);
    for (float s : rig.recordedLeft)
        ASSERT_TRUE(std::isfinite(s));
    EXPECT_LE(rig.get("Delay1", "LDel"), 16.0f);
    EXPECT_FALSE(log.contains("Assert failed"));
}

// A new step count takes a round trip: the audio thread applies it and only asks for new maps, the
// timer builds them, and the next rendering takes them up. The old maps stay in use in between, so
// the test has to keep this order of play, tick and play.
TEST(ProductPatch, TheTimerBuildsTheTapMapsTheAudioThreadAskedFor)
{
    ProductRig rig;
    rig.play(512);
    auto* mapper = static_cast<AM_ModMapper*>(module(*rig.manager, "MMap1"));
    ASSERT_NE(mapper, nullptr);
    const float* before = mapper->getTapMaps();
    rig.set("MMap1", "Num", 3.0f); // applied on the audio thread
    rig.play(512);
    // The request is up, but the pointer has not moved: rendering leaves the building to the timer
    // and goes on with the map it has.
    EXPECT_TRUE(mapper->isBuildWanted());
    EXPECT_EQ(mapper->getTapMaps(), before);
    rig.manager->timerTick();
    EXPECT_FALSE(mapper->isBuildWanted());
    rig.play(512);
    EXPECT_NE(mapper->getTapMaps(), before);
    // Equal counters mean that the maps now in use belong to the latest change and not to one
    // before it.
    EXPECT_EQ(mapper->getBuiltCounter(), mapper->getChangeCounter());
}

} // namespace
