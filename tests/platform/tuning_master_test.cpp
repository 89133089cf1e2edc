// The standard tuning and the MTS-ESP client, loaded from the fake library
// that the tests build: folder search, registration, a master's global and
// per-channel tables and filtered notes, and the fall-back to standard
// tuning without a library or a master.
#include "platform/AM_TuningMaster.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <link.h>

#include <filesystem>
#include <string>

using AM_Platform::MTSClient;
using AM_Platform::StandardTuning;

namespace
{

// Checks the built-in equal temperament and the client that takes tunings from a loadable library.
// FakeMaster and MTSClient open the same library file, so they share one loaded copy and its
// state: what a test sets through the fake's controls is what the client then reads. FakeMaster
// resets that state when it is made and when it goes, which keeps tests independent. A channel of
// -1 stands for no particular channel and selects the global table.
const std::string kFakeFolder = QXR_FAKE_MTS_FOLDER;

// The fake library's own controls, reached through a handle of the test's.
class FakeMaster
{
public:
    // The path must match the one the client opens, or the controls would act on another copy.
    // RTLD_LOCAL keeps the symbols out of the global scope, so they are looked up through this
    // handle.
    FakeMaster() : handle(dlopen((kFakeFolder + "/libMTS.so").c_str(), RTLD_NOW | RTLD_LOCAL))
    {
        if (handle)
            call<void (*)()>("fakeMTS_reset")();
    }
    // The reset has to come before dlclose, while the function can still be called; the library
    // may stay loaded if a client still holds it.
    ~FakeMaster()
    {
        if (handle)
        {
            call<void (*)()>("fakeMTS_reset")();
            dlclose(handle);
        }
    }
    bool loaded() const { return handle != nullptr; }
    void setMaster(bool on) { call<void (*)(bool)>("fakeMTS_setMaster")(on); }
    int clients() { return call<int (*)()>("fakeMTS_clients")(); }
    void setFrequency(int channel, int key, double hz)
    {
        call<void (*)(int, int, double)>("fakeMTS_setFrequency")(channel, key, hz);
    }
    void useChannelTable(int channel, bool on)
    {
        call<void (*)(int, bool)>("fakeMTS_useChannelTable")(channel, on);
    }
    void filter(int channel, int key, bool on)
    {
        call<void (*)(int, int, bool)>("fakeMTS_filter")(channel, key, on);
    }

private:
    // The compiler cannot compare Fn with the function behind the name, so each caller must spell
    // out the exact signature that the fake library exports.
    template <typename Fn>
    Fn call(const char* name)
    {
        return reinterpret_cast<Fn>(dlsym(handle, name));
    }
    // Null when the library could not be opened; constructor and destructor then leave it alone.
    void* handle;
};

TEST(StandardTuning, KeysFollowEqualTemperamentFrom440)
{
    const StandardTuning tuning;
    EXPECT_FALSE(tuning.isConnected());
    EXPECT_DOUBLE_EQ(tuning.standardFrequency(69), 440.0);
    // Nine semitones below key 69: 440 * 2^(-9/12) = 261.6256. Key 81 lies twelve above and
    // doubles to 880.
    EXPECT_NEAR(tuning.standardFrequency(60), 261.6255653, 1e-6);
    EXPECT_DOUBLE_EQ(tuning.standardFrequency(81), 880.0);
    // Key 57 is an octave below 69, and the channel makes no difference here.
    EXPECT_DOUBLE_EQ(tuning.frequencyOfKey(57, 3), 220.0);
    // Keys run from 0 to 127; just outside on either side the answer is 0.
    EXPECT_EQ(tuning.standardFrequency(-1), 0.0);
    EXPECT_EQ(tuning.standardFrequency(128), 0.0);
}

TEST(MTSClient, FindsTheLibraryInTheFirstFolderThatHasItAndRegisters)
{
    FakeMaster fake;
    ASSERT_TRUE(fake.loaded());
    {
        // The first folder does not exist, so the search has to go on to the second.
        MTSClient client({"/nonexistent/qxr", kFakeFolder});
        ASSERT_TRUE(client.isLoaded());
        EXPECT_EQ(client.libraryPath(), kFakeFolder + "/libMTS.so");
        EXPECT_EQ(fake.clients(), 1);
    }
    // The client left its block and signed off. The fake's own handle keeps the library loaded, so
    // the count can still be read.
    EXPECT_EQ(fake.clients(), 0);
}

TEST(MTSClient, WithoutALibraryItAnswersStandardTuning)
{
    MTSClient client({"/nonexistent/qxr"});
    EXPECT_FALSE(client.isLoaded());
    EXPECT_EQ(client.libraryPath(), "");
    EXPECT_FALSE(client.isConnected());
    EXPECT_FALSE(client.usesChannelTable(0));
    EXPECT_FALSE(client.filtersNote(60, 0));
    // With nothing loaded, the answer falls back to standard tuning instead of 0.
    EXPECT_DOUBLE_EQ(client.frequencyOfKey(69, -1), 440.0);
}

TEST(MTSClient, ALibraryWithoutTheClientFunctionsIsSkipped)
{
    // The C math library stands in for a "libMTS.so" that is something else.
    void* math = dlopen("libm.so.6", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(math, nullptr);
    link_map* map = nullptr;
    ASSERT_EQ(dlinfo(math, RTLD_DI_LINKMAP, &map), 0);
    // Copied into a string because the loader's record may vanish with dlclose.
    const std::string mathLibrary = map->l_name;
    dlclose(math);
    qxr_test::TempDir dir;
    std::filesystem::create_directory(dir.file("other"));
    // This file loads without error but lacks the client functions, so loading alone must not end
    // the search.
    std::filesystem::create_symlink(mathLibrary, dir.file("other/libMTS.so"));
    FakeMaster fake;
    MTSClient client({dir.file("other"), kFakeFolder});
    EXPECT_EQ(client.libraryPath(), kFakeFolder + "/libMTS.so");
}

TEST(MTSClient, ALoadedLibraryWithoutAMasterIsNotConnected)
{
    FakeMaster fake;
    MTSClient client({kFakeFolder});
    // The table is changed while no master is present, so 432 must not show through: the client
    // still answers 440.
    fake.setFrequency(-1, 69, 432.0);
    EXPECT_FALSE(client.isConnected());
    EXPECT_DOUBLE_EQ(client.frequencyOfKey(69, -1), 440.0);
    EXPECT_FALSE(client.filtersNote(69, 0));
}

TEST(MTSClient, AMasterGivesItsGlobalAndChannelTablesAndFilters)
{
    FakeMaster fake;
    // Made before the master appears, so the answers below show that the client asks anew instead
    // of keeping what it found at the start.
    MTSClient client({kFakeFolder});
    fake.setMaster(true);
    fake.setFrequency(-1, 69, 432.0);
    fake.setFrequency(2, 69, 450.0);
    // Needed for the 450 of channel 2 to count, as a channel otherwise follows the global table.
    fake.useChannelTable(2, true);
    fake.filter(2, 61, true);
    fake.filter(-1, 62, true);

    EXPECT_TRUE(client.isConnected());
    EXPECT_DOUBLE_EQ(client.frequencyOfKey(69, -1), 432.0);
    EXPECT_DOUBLE_EQ(client.frequencyOfKey(69, 2), 450.0);
    EXPECT_TRUE(client.usesChannelTable(2));
    EXPECT_FALSE(client.usesChannelTable(3));
    EXPECT_TRUE(client.filtersNote(61, 2));
    // The filter on key 61 was set for channel 2 alone and must not spread to channel 3.
    EXPECT_FALSE(client.filtersNote(61, 3));
    EXPECT_TRUE(client.filtersNote(62, -1));
    // The standard frequency ignores the master, which has moved this key to 432.
    EXPECT_DOUBLE_EQ(client.standardFrequency(69), 440.0);
    // Keys and channels out of range give no answer rather than a read
    // outside the master's tables.
    EXPECT_EQ(client.frequencyOfKey(128, -1), 0.0);
    EXPECT_EQ(client.frequencyOfKey(-1, 2), 0.0);
    // Channels run from 0 to 15, so 16 is the first one past the end.
    EXPECT_EQ(client.frequencyOfKey(60, 16), 0.0);
    EXPECT_FALSE(client.usesChannelTable(16));
    EXPECT_FALSE(client.filtersNote(200, 2));
}

} // namespace
