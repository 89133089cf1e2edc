// The complete state: prefix line, padding, the binary section with its
// encoded records, buffer sizing, missing block data, the developer dump,
// the state lock and the seam to the loading side.
#include "PresetTestPatch.h"

#include "presets/AM_BinaryChunk.h"
#include "presets/AM_ChunkTextCodec.h"
#include "presets/AM_PresetWriter.h"

#include "AudioModulesFrame/engine/AM_AudioManager.h"
#include "AudioModulesFrame/foundation/AM_AudioThread.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"

#include "support/LogCapture.h"
#include "support/ScopedEnvironment.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdlib>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace
{

using namespace qxr_test;

// Marks where the readable settings end and the binary section begins. The decimal byte count
// follows the last "$" directly, so decodedRecords() and the layout test find the count by adding
// the marker's length to its position. The text must match the writer's output byte for byte,
// including the two line feeds in front.
constexpr const char* kHeader =
    "\n\n// Section for ugly compressed binary Data\n// DON'T TOUCH THIS\n\n$$$$";

// The decoded records of a state's binary section.
std::vector<uint8_t> decodedRecords(const std::string& state)
{
    const size_t header = state.find(kHeader);
    // A state without a binary section gives an empty vector, so a test that expects records fails
    // on its comparison and does not read past the text.
    if (header == std::string::npos)
        return {};
    const size_t count = header + std::strlen(kHeader);
    // std::stoi stops at the line feed after the digits. The number is the size of the decoded
    // records, not the length of the encoded text, so it can size the output buffer.
    const int32_t bytes = std::stoi(state.substr(count));
    std::vector<uint8_t> records(static_cast<size_t>(bytes));
    int32_t produced = 0;
    // EXPECT is used here because GoogleTest's ASSERT macros return without a value and do not
    // compile in a function that returns a vector. The decoder gets the text from the count
    // onwards, not from the first encoded character.
    EXPECT_TRUE(
        decodeBinaryText(records.data(), std::string_view(state).substr(count), bytes, &produced));
    EXPECT_EQ(produced, bytes);
    return records;
}

// The chunk number that a block's line names.
int32_t chunkNumber(const std::string& state, const std::string& module, const std::string& name)
{
    // The line feed in the pattern keeps "Osc" from matching "#cm=Osc1". Starting the second
    // search at the module line separates blocks of the same name, such as Tbl in Osc1 and in
    // Osc2. Both the module and the block must be present in the state.
    const size_t at = state.find("#cm=" + module + "\n");
    const size_t line = state.find("\n" + name + "=", at);
    // The 2 covers the leading line feed and the "=". For "\nTbl=1" the number starts 3 + 2 = 5
    // characters after the match.
    return std::stoi(state.substr(line + name.size() + 2));
}

// Copies one record's data out of the decoded section. A number that is not found gives an empty
// vector, which differs from any non-empty data a test expects.
std::vector<uint8_t> recordData(std::vector<uint8_t>& records, int32_t number)
{
    int32_t size = 0;
    const uint8_t* data = findBinaryChunk(records.data(), records.size(), number, &size, false);
    return data ? std::vector<uint8_t>(data, data + size) : std::vector<uint8_t>{};
}

// Sets an environment variable for the life of the object.
TEST(PresetState, WithoutBlocksTheTextIsPaddedToAMultipleOfFour)
{
    PresetPatch patch;
    ParamInfo* table = patch.manager().getParamsInfo();
    // With this bit set on each data block the state holds no binary section, which the search for
    // "$$$$" below confirms. What remains is the text and its zero padding.
    for (int32_t id = 0; id < patch.manager().getNumParams(); ++id)
        if (table[id].isDataBlock())
            table[id].flags |= 0x100;
    const std::string text = patch.setting();
    // With their line feed the non-empty prefixes are 7, 8, 9 and 10 characters long, so whatever
    // the length of the text, each remainder modulo four occurs once.
    for (const char* prefix : {"", "#pgm=A", "#pgm=AB", "#pgm=ABC", "#pgm=ABCD"})
    {
        const std::string state = patch.state(*prefix ? prefix : nullptr);
        const std::string line = *prefix ? std::string(prefix) + "\n" : std::string();
        ASSERT_EQ(state.size() % 4, 0u) << prefix;
        // At least one zero must follow as the terminator and at most four. If prefix line and
        // text come to a multiple of four, four zeros are added; with a remainder of 3, just one.
        ASSERT_GE(state.size(), line.size() + text.size() + 1);
        EXPECT_LE(state.size(), line.size() + text.size() + 4);
        EXPECT_EQ(state.substr(0, line.size() + text.size()), line + text);
        const std::string padding = state.substr(line.size() + text.size());
        EXPECT_EQ(padding, std::string(padding.size(), '\0'));
        EXPECT_EQ(state.find("$$$$"), std::string::npos);
    }
}

TEST(PresetState, BinarySectionFollowsTheTextAndEndsTheState)
{
    PresetPatch patch;
    const std::string text = patch.setting();
    const std::string state = patch.state("#pgm=My Program");
    ASSERT_EQ(state.rfind("#pgm=My Program\n#AM=Quintar\n", 0), 0u);
    // Rounds the length with its terminator up to a multiple of four. The prefix line has 16
    // characters, so a text of 100 gives 16 + 100 + 1 = 117, rounded to 120. The marker's first
    // line feed then takes the last padding byte, at 119.
    const size_t aligned = (std::strlen("#pgm=My Program\n") + text.size() + 1 + 3) & ~size_t{3};
    ASSERT_EQ(state.find(kHeader), aligned - 1);
    // The terminator and padding became line feeds: no zero byte before the
    // section.
    EXPECT_EQ(state.find('\0'), state.size() - 2);
    EXPECT_EQ(state.substr(state.size() - 3), std::string("\n\0\0", 3));

    const size_t count = aligned - 1 + std::strlen(kHeader);
    const size_t encoded = state.find('\n', count) + 1;
    // The count line must equal the codec's own total of record bytes, because the decoder sizes
    // its output by it.
    EXPECT_EQ(std::to_string(patch.codec->getRecordBytes()),
              state.substr(count, encoded - 1 - count));
    // Cuts off the closing line feed and two zero bytes, so that the loop below sees just the
    // encoded lines.
    const std::string body = state.substr(encoded, state.size() - 3 - encoded);
    EXPECT_EQ(body[0], '?');
    size_t lineStart = 0;
    for (size_t at = body.find('\n'); at != std::string::npos; at = body.find('\n', lineStart))
    {
        // Each line that ends in a line feed holds exactly 64 characters. The last line has no
        // line feed left in the body, so its length is not checked here.
        EXPECT_EQ(at - lineStart, 64u);
        lineStart = at + 1;
    }
    const std::string last = body.substr(lineStart);
    ASSERT_NE(last.find('='), std::string::npos);
    // After the first "=" of the last line nothing but decimal digits may follow up to the end of
    // the body.
    EXPECT_TRUE(std::all_of(last.begin() + static_cast<std::ptrdiff_t>(last.find('=') + 1),
                            last.end(), [](char c) { return c >= '0' && c <= '9'; }));
}

TEST(PresetState, RecordsCarryEveryWrittenBlockUnderItsChunkNumber)
{
    PresetPatch patch;
    // Fills the second table with 0xF0 to 0xF7. This sets the top bit of each byte, so the
    // encoding has to carry full eight-bit values.
    for (uint8_t k = 0; k < 8; ++k)
        patch.osc2Table[k] = static_cast<uint8_t>(0xF0 + k);
    const std::string state = patch.state();
    auto records = decodedRecords(state);
    ASSERT_EQ(records.size(), patch.codec->getRecordBytes());
    const int32_t osc1 = chunkNumber(state, "Osc1", "Tbl");
    EXPECT_EQ(recordData(records, osc1),
              std::vector<uint8_t>(patch.osc1Table, patch.osc1Table + 8));
    EXPECT_EQ(recordData(records, chunkNumber(state, "Osc2", "Tbl")),
              std::vector<uint8_t>(patch.osc2Table, patch.osc2Table + 8));
    EXPECT_EQ(recordData(records, chunkNumber(state, "Dly", "Buf")),
              std::vector<uint8_t>(patch.delayBuffer, patch.delayBuffer + 6));
    const auto name = recordData(records, chunkNumber(state, "Lfo", "Name"));
    // The string is built up to the first zero byte, so the record has to include the name's
    // terminator. Bytes after it would not be compared.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(name.data())), "wobble");
    // The header of a record: magic, size, minimum and default bits.
    int32_t size = 0;
    // The returned pointer is to the data, with the header just in front of it, hence the step
    // back. memcpy reads the header without asking anything of the alignment of the byte buffer.
    const uint8_t* data = findBinaryChunk(records.data(), records.size(), osc1, &size, false);
    AM_BinaryChunk header;
    std::memcpy(&header, data - AM_BinaryChunk::kHeaderBytes, sizeof header);
    EXPECT_EQ(header.magic, AM_BinaryChunk::kMagic);
    EXPECT_EQ(header.size, 8u);
    EXPECT_EQ(header.minimumBits, std::bit_cast<uint32_t>(0.0f));
    // Nothing stays flagged after the state.
    const ParamInfo* table = patch.manager().getParamsInfo();
    // Writing the text flags each block whose record is due, and collecting the records clears the
    // flag. A flag left here would mean that a block was written but not collected.
    for (int32_t id = 0; id < patch.manager().getNumParams(); ++id)
        EXPECT_FALSE(table[id].flags & AM_ParamFlag::kChunkPending) << table[id].shortName;
}

TEST(PresetState, RepeatedStatesAreIdenticalAndBracketedByMessage88)
{
    PresetPatch patch;
    patch.setCore(AM_Core::kPatchFormat, 2);
    // Writing a preset with an author also stores that author in the patch, as the writer tests
    // show. The second state must still match the first, so that side effect may not show in the
    // text.
    patch.setMetadata(AM_ParaMan::kAuthor, "Ann");
    patch.lfo->messages.clear();
    const std::string first = patch.state();
    const std::string second = patch.state();
    EXPECT_EQ(first, second);
    std::vector<std::pair<uint32_t, uint32_t>> seen;
    for (const auto& message : patch.lfo->messages)
        if (message.first == 88)
            seen.push_back(message);
    // Argument 0 opens a state and argument 1 closes it. Two calls must give two complete pairs in
    // this order, although each state makes more than one pass over the patch.
    EXPECT_EQ(seen,
              (std::vector<std::pair<uint32_t, uint32_t>>{{88, 0}, {88, 1}, {88, 0}, {88, 1}}));
}

TEST(PresetState, APatchThatChangesBetweenThePassesKeepsTheWrittenText)
{
    PresetPatch patch;
    patch.set(patch.osc1, kWave, 1);
    int calls = 0;
    patch.osc1->onValueNames = [&](int32_t local)
    {
        // The text is produced twice, first to size the buffer and then to fill it. The name grows
        // from "Saw" to "Sawtooth" at the second request, so the written text is five characters
        // longer than the measured one.
        if (local == kWave && ++calls == 2)
            patch.osc1->valueNames[kWave][1] = "Sawtooth";
    };
    LogCapture log;
    const std::string state = patch.state();
    EXPECT_TRUE(log.contains("the patch changed between the sizing and the writing pass"));
    EXPECT_NE(state.find("#cm=Osc1\nWave='Sawtooth'\n"), std::string::npos);
    // The longer text must not disturb the layout: the first zero byte is still the one before the
    // last, and the records after the text still decode.
    EXPECT_EQ(state.find('\0'), state.size() - 2);
    auto records = decodedRecords(state);
    EXPECT_EQ(recordData(records, chunkNumber(state, "Dly", "Buf")),
              std::vector<uint8_t>(patch.delayBuffer, patch.delayBuffer + 6));
}

TEST(PresetState, LargeIncompressibleBlocksFitTheStateBuffer)
{
    // The encoded section needs about twice the block's bytes; the plain
    // format must not size the buffer for the block alone.
    std::vector<uint8_t> big(20000);
    // A fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 random(7);
    for (uint8_t& b : big)
        b = static_cast<uint8_t>(random());
    ParamTestOwner owner;
    ModuleShape shape;
    shape.params = {ParamInfo("Big", "Big Block", AM_ParamType::kDataBlock, 0, 20000, 0, "")};
    auto* module = new TextModule(&owner, "Wav: Wavetable", shape);
    module->storageFor[0] = big.data();
    owner.addToMainLoop(module);
    owner.engage();
    AM_Presets::installStateCodec(*owner.paraMan);
    // Both the plain format and the commented one have to make room for the encoded section.
    for (int format : {0, 2})
    {
        owner.paraMan->setParam(owner.coreId(AM_Core::kPatchFormat), static_cast<float>(format),
                                44100.0f, true);
        int32_t size = 0;
        const char* bytes = owner.paraMan->getStateInfo(&size, 0, nullptr);
        ASSERT_NE(bytes, nullptr);
        // The state ends in zero bytes, so it is copied by its reported size and not as a C
        // string.
        const std::string state(bytes, static_cast<size_t>(size));
        auto records = decodedRecords(state);
        EXPECT_EQ(recordData(records, chunkNumber(state, "Wav", "Big")), big) << format;
    }
}

TEST(PresetState, MissingBlockDataIsLoggedAndLaterRecordsKeepTheirNumbers)
{
    PresetPatch patch;
    patch.osc1->storageFor[kTable] = nullptr;
    // The values 40 to 47 differ from the zeros expected for the first table, so a record that
    // slipped to another number would show.
    for (uint8_t k = 0; k < 8; ++k)
        patch.osc2Table[k] = static_cast<uint8_t>(k + 40);
    LogCapture log;
    const std::string state = patch.state();
    EXPECT_TRUE(log.contains("dataPtr == NULL"));
    auto records = decodedRecords(state);
    // The block without storage still takes its number and its full eight bytes, filled with
    // zeros. Leaving the record out would shift the numbers that the text has already given to
    // later blocks.
    EXPECT_EQ(recordData(records, chunkNumber(state, "Osc1", "Tbl")), std::vector<uint8_t>(8, 0));
    EXPECT_EQ(recordData(records, chunkNumber(state, "Osc2", "Tbl")),
              std::vector<uint8_t>(patch.osc2Table, patch.osc2Table + 8));
}

TEST(PresetState, DeveloperDumpWritesTheStateAsSourceOnlyWhenAsked)
{
    TempDir dir;
    qxr_test::ScopedEnvironment dataHome("XDG_DATA_HOME", dir.path());
    const std::string dump = dir.path() + "/vexo/QuintarXR/QuintarXR.0.state.h";
    PresetPatch patch;
    patch.state();
    // The dump option is still off, so the state call above must leave nothing at this path.
    EXPECT_EQ(readFile(dump), "");

    patch.owner.setOverride(AM_AudioMan::kOptionPrintBinaryState, 1);
    LogCapture log;
    const std::string state = patch.state();
    EXPECT_TRUE(log.contains("kAM_Override_PrintBinaryState"));
    const std::string source = readFile(dump);
    const std::string opening =
        "int initStateSize = " + std::to_string(state.size()) + ";\n\nchar init_state[] = {\n\n";
    // Stops the test here if the opening is wrong, because the substr() below would throw on a
    // source shorter than five characters.
    ASSERT_EQ(source.rfind(opening, 0), 0u) << source.substr(0, 80);
    EXPECT_EQ(source.substr(source.size() - 5), "\n};\n\n");
    // A comma follows each byte, the last one included, and the surrounding declarations have
    // none, so the commas count the bytes.
    EXPECT_EQ(static_cast<size_t>(std::count(source.begin(), source.end(), ',')), state.size());
    EXPECT_NE(source.find("\n35,65,77,61,"), std::string::npos); // "#AM="
    EXPECT_NE(source.find(",0,0,"), std::string::npos);
}

TEST(PresetState, UnwritableDumpFolderIsLoggedAndTheStateStands)
{
    TempDir dir;
    // A plain file stands where the data folder should be, so no folder can be created beneath it.
    writeFile(dir.file("plain"), "not a folder");
    qxr_test::ScopedEnvironment dataHome("XDG_DATA_HOME", dir.file("plain"));
    PresetPatch patch;
    const std::string expected = patch.state();
    patch.owner.setOverride(AM_AudioMan::kOptionPrintBinaryState, 1);
    LogCapture log;
    EXPECT_EQ(patch.state(), expected);
    EXPECT_TRUE(log.contains("can't do that file thing\n"));
}

TEST(PresetState, StateCallsOnTheAudioThreadAreRefused)
{
    PresetPatch patch;
    LogCapture log;
    {
        AM_STD::AudioThreadScope audio;
        // Starts from a value other than zero, to show that a refused call resets the size as well
        // as returning null.
        int32_t size = 5;
        EXPECT_EQ(patch.manager().getStateInfo(&size, 0, nullptr), nullptr);
        EXPECT_EQ(size, 0);
        patch.manager().setStateInfo("#AM=x", 5, 0);
    }
    // Messages from the audio thread wait in a queue, so they have to be drained before the log is
    // searched.
    AM_STD::drainLogQueue();
    EXPECT_TRUE(log.contains("ALERT! AM_ParaMan::getStateInfo refused on the audio thread"));
    EXPECT_TRUE(log.contains("ALERT! AM_ParaMan::setStateInfo refused on the audio thread"));
}

// A loading side that records its calls and can take a state inside one.
class RecordingLoader : public AM_PresetStateLoader
{
public:
    void setStateInfo(AM_PresetStateCodec& codec, AM_ParaMan& manager, const char* text,
                      int32_t length, int32_t mode) override
    {
        const int32_t now = ++inside;
        int32_t seen = most.load();
        // Raises the maximum without a lock. If another thread changes it first,
        // compare_exchange_weak reloads "seen" and the loop tries again, until the stored value is
        // at least "now".
        while (now > seen && !most.compare_exchange_weak(seen, now))
        {
        }
        calls.push_back("set " + std::string(text, static_cast<size_t>(length)) + " " +
                        std::to_string(mode));
        codecSeen = &codec;
        if (takeState)
        {
            // Asks for a state while the load is still running on the same thread. This works
            // because the codec's state lock is recursive; a plain mutex would block here.
            int32_t size = 0;
            nestedState = manager.getStateInfo(&size, 0, nullptr) != nullptr && size > 0;
        }
        --inside;
    }
    void* createBinaryState(AM_PresetStateCodec&, AM_ParaMan&, int32_t* size) override
    {
        calls.emplace_back("create");
        *size = 4;
        // The snapshot stays a member of the loader, so the caller gets a pointer that is valid as
        // long as the loader lives and must not free it.
        return snapshot;
    }
    void applyBinaryState(AM_PresetStateCodec&, AM_ParaMan&, const void* data) override
    {
        calls.push_back(data == snapshot ? "apply own" : "apply other");
    }

    // Has no lock of its own and relies on the codec to let one state call in at a time.
    std::vector<std::string> calls;
    AM_PresetStateCodec* codecSeen = nullptr;
    bool takeState = false;
    bool nestedState = false;
    std::atomic<int32_t> inside{0};
    std::atomic<int32_t> most{0};
    char snapshot[4] = {1, 2, 3, 4};
};

TEST(PresetState, LoadingOperationsGoToTheInstalledLoader)
{
    PresetPatch patch;
    {
        LogCapture log;
        patch.manager().setStateInfo("#AM=x", 5, 1);
        int32_t size = 9;
        EXPECT_EQ(patch.manager().createBinaryState(&size), nullptr);
        // Without a loader the size is reset from 9 to 0, so a caller cannot take the old number
        // for the length of a snapshot.
        EXPECT_EQ(size, 0);
        const char data[4] = {};
        patch.manager().applyBinaryState(data);
        EXPECT_TRUE(log.contains("no preset text reader is installed; 5 bytes not read"));
        EXPECT_TRUE(log.contains("no program snapshot writer is installed"));
        EXPECT_TRUE(log.contains("no program snapshot reader is installed"));
    }
    auto owned = std::make_unique<RecordingLoader>();
    // The reference is taken before the pointer is moved into the codec, which owns the loader
    // from then on. It stays valid while that loader is installed.
    RecordingLoader& loader = *owned;
    loader.takeState = true;
    patch.codec->setLoader(std::move(owned));
    patch.manager().setStateInfo("#AM=x", 5, 2);
    EXPECT_TRUE(loader.nestedState);
    EXPECT_EQ(loader.codecSeen, patch.codec);
    int32_t size = 0;
    void* snapshot = patch.manager().createBinaryState(&size);
    EXPECT_EQ(size, 4);
    patch.manager().applyBinaryState(snapshot);
    // Each load is recorded as its text and mode, here mode 2. "apply own" shows that the pointer
    // from createBinaryState() came back unchanged.
    EXPECT_EQ(loader.calls, (std::vector<std::string>{"set #AM=x 2", "create", "apply own"}));
    EXPECT_EQ(AM_Presets::findStateCodec(patch.manager()), patch.codec);
}

TEST(PresetState, ASnapshotOnTheAudioThreadGivesWayToAStateCall)
{
    PresetPatch patch;
    auto owned = std::make_unique<RecordingLoader>();
    RecordingLoader& loader = *owned;
    // Room for the records, so that the audio thread's calls allocate nothing.
    loader.calls.reserve(8);
    patch.codec->setLoader(std::move(owned));
    const char data[4] = {};
    {
        AM_STD::AudioThreadScope audio;
        // With the lock free, a snapshot may be applied on the audio thread, unlike the two text
        // state calls, which are refused there.
        EXPECT_TRUE(patch.manager().applyBinaryState(data));
    }
    LogCapture log;
    {
        // A state call runs on another thread: the program change waits not.
        std::lock_guard<AM_STD::RecursiveMutex> busy(patch.codec->getStateLock());
        bool applied = true;
        // The attempt needs a second thread, since the recursive lock would let its present holder
        // in again.
        std::thread audio(
            [&]()
            {
                AM_STD::AudioThreadScope scope;
                applied = patch.manager().applyBinaryState(data);
            });
        // Joins while the lock is still held. If applyBinaryState() waited for the lock, this line
        // would never return.
        audio.join();
        EXPECT_FALSE(applied);
    }
    AM_STD::drainLogQueue();
    EXPECT_TRUE(log.contains("a state call is running; snapshot not applied"));
    // One record from two attempts: the refused call did not reach the loader. It reads "other"
    // because the data is not the loader's own snapshot.
    EXPECT_EQ(loader.calls, std::vector<std::string>{"apply other"});
}

TEST(PresetState, ConcurrentStateCallsRunOneAtATime)
{
    PresetPatch patch;
    auto owned = std::make_unique<RecordingLoader>();
    RecordingLoader& loader = *owned;
    patch.codec->setLoader(std::move(owned));
    std::atomic<int32_t> writing{0};
    std::atomic<int32_t> mostWriting{0};
    std::atomic<int32_t> overlap{0};
    patch.lfo->onMessage = [&](uint32_t message, uint32_t argument)
    {
        if (message != 88)
            return;
        if (argument == 0)
        {
            const int32_t now = ++writing;
            // Counts a write that begins while another write or a load is in progress.
            if (now > 1 || loader.inside.load() > 0)
                ++overlap;
            mostWriting = std::max(mostWriting.load(), now);
        }
        else
        {
            --writing;
        }
    };
    std::vector<std::string> states(2);
    // The returned text lives in the manager's state buffer until its next
    // state call, as for a host: a reader copies it before another thread
    // asks again. Loads still run against the other thread's writes.
    std::mutex readerTurn;
    auto work = [&](int which)
    {
        for (int k = 0; k < 40; ++k)
        {
            {
                std::lock_guard<std::mutex> turn(readerTurn);
                int32_t size = 0;
                const char* bytes = patch.manager().getStateInfo(&size, 0, nullptr);
                if (which == 0 && bytes)
                    states[0] = std::string(bytes, static_cast<size_t>(size));
            }
            // Stands outside the reader's turn on purpose, so that this load can meet the other
            // thread's getStateInfo() and the codec's own lock has to keep them apart.
            patch.manager().setStateInfo("#AM=x", 5, 0);
        }
    };
    std::thread other(work, 1);
    work(0);
    other.join();
    EXPECT_EQ(overlap.load(), 0);
    // Exactly 1 also proves that the messages arrived; with none the value would be 0 and the
    // overlap check would pass without testing anything.
    EXPECT_EQ(mostWriting.load(), 1);
    EXPECT_EQ(loader.most.load(), 1);
    // Both threads have ended, so the last copy can be compared with a fresh state. A torn or
    // mixed text would differ.
    EXPECT_EQ(states[0], patch.state());
}

TEST(PresetState, ModulePresetIsTheStateOfOneModule)
{
    PresetPatch patch;
    int32_t size = 0;
    const char* bytes =
        AM_Presets::getModulePreset(patch.manager(), patch.moduleNumber("Osc1"), &size);
    ASSERT_NE(bytes, nullptr);
    const std::string state(bytes, static_cast<size_t>(size));
    EXPECT_NE(state.find("#cm=Osc\nWave='Sine'\n"), std::string::npos);
    EXPECT_EQ(state.find("#cm=PCore"), std::string::npos);
    auto records = decodedRecords(state);
    // Chunk numbers start at 0 within the module preset, whatever number the block has in the
    // state of the whole patch.
    EXPECT_EQ(recordData(records, 0), std::vector<uint8_t>(patch.osc1Table, patch.osc1Table + 8));
    // The call must leave no module selected behind it, or the next full state would shrink to one
    // module. The line below checks this with PCore.
    EXPECT_EQ(patch.manager().getSelectedModule(), 0);
    EXPECT_NE(patch.state().find("#cm=PCore"), std::string::npos);
}

} // namespace
