// The chunk calls and the custom-data channel of the AAX parameters object,
// with the checks on every size and index that arrives from outside.
#include "AaxRig.h"

#include "AudioModulesFrame/framework/AM_HostCodes.h"
#include "support/LogCapture.h"

#include <functional>
#include <memory>
#include <unistd.h>
#include <utility>

namespace
{

using aax_test::AaxFixture;
using aax_test::FakeAudioMan;

// The chunk ID these tests treat as the plug-in's own. Other codes, such as "othr" and "junk"
// below, stand for chunks that are not its own.
constexpr AAX_CTypeID kVexo = AAX_fourCC("vexo");

// Adds byte-buffer helpers to the rig. The helpers check with EXPECT rather than ASSERT because
// they return values, and a fatal assertion needs a void function; a failed call is therefore
// reported but the test runs on.
class AaxState : public AaxFixture
{
protected:
    // Makes the two calls in the order they need: GetChunkSize first, then GetChunk, which answers
    // AAX_ERROR_INCORRECT_SIZE when no size was asked for. Bytes that GetChunk leaves alone keep
    // the fill value 0x7f, and the header test relies on that.
    std::vector<char> getChunk()
    {
        uint32_t size = 0;
        EXPECT_EQ(parameters->GetChunkSize(kVexo, &size), AAX_SUCCESS);
        // The reported size covers only the data after the header, so the header's bytes are added
        // here.
        std::vector<char> bytes(AAX_kChunkHeaderBytes + size, '\x7f');
        EXPECT_EQ(parameters->GetChunk(kVexo, chunkOf(bytes)), AAX_SUCCESS);
        return bytes;
    }
    // A view into the vector, not a copy: writing through it alters the bytes, and resizing or
    // destroying the vector leaves the pointer dangling.
    static AAX_SPlugInChunk* chunkOf(std::vector<char>& bytes)
    {
        return reinterpret_cast<AAX_SPlugInChunk*>(bytes.data());
    }
    // The vector's length is what the call is told the caller can hold, so a test picks the
    // capacity by sizing the vector beforehand.
    AAX_Result getCustom(uint32_t id, std::vector<uint8_t>& data, uint32_t* written)
    {
        return parameters->GetCustomData(id, static_cast<uint32_t>(data.size()), data.data(),
                                         written);
    }
    // One word serves both ways: it carries the ID in question in, and the size of that property
    // out. Asked about k_ValueString, for example, it comes back as 40. For k_State the query has
    // a second effect, since a later read of the state depends on it.
    uint32_t propertySize(uint32_t id)
    {
        uint32_t data = id;
        uint32_t written = 0;
        EXPECT_EQ(parameters->GetCustomData(AM_AAX::k_PropertySize, 4, &data, &written),
                  AAX_SUCCESS)
            << id;
        EXPECT_EQ(written, 4u);
        return data;
    }
};

TEST_F(AaxState, ThereIsOneChunkNamedVexo)
{
    int32_t count = 0;
    parameters->GetNumberOfChunks(&count);
    EXPECT_EQ(count, 1);
    AAX_CTypeID id = 0;
    EXPECT_EQ(parameters->GetChunkIDFromIndex(0, &id), AAX_SUCCESS);
    EXPECT_EQ(id, kVexo);
    // With one chunk, 1 is the first index past the end, and -1 shows that the lower bound is
    // checked too.
    for (int32_t index : {1, -1, 2})
        EXPECT_EQ(parameters->GetChunkIDFromIndex(index, &id), AAX_ERROR_INVALID_CHUNK_INDEX);
}

TEST_F(AaxState, ChunkHeaderAndDataEndingInItsZeroByte)
{
    std::vector<char> bytes = getChunk();
    const AAX_SPlugInChunk* chunk = chunkOf(bytes);
    // An ASSERT, because the reads at offset 56 further down would leave the buffer if it were
    // shorter.
    ASSERT_EQ(bytes.size(), 56 + fake->state.size() + 1) << "the size includes the zero byte";
    EXPECT_EQ(chunk->fSize, static_cast<int32_t>(fake->state.size() + 1));
    EXPECT_EQ(chunk->fVersion, 1);
    EXPECT_EQ(chunk->fManID, AAX_fourCC("VXfX"));
    EXPECT_EQ(chunk->fProdID, AAX_fourCC("vQXR"));
    EXPECT_EQ(chunk->fPlugID, AAX_fourCC("vQXR"));
    EXPECT_EQ(chunk->fChunkID, kVexo);
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(chunk->fName[i], 0x7f) << "fName is not written";
    // The text starts directly after the 56 header bytes. Its closing zero byte is left out of
    // this comparison and checked by itself on the last byte.
    EXPECT_EQ(std::string(bytes.data() + 56, fake->state.size()), fake->state);
    EXPECT_EQ(bytes.back(), 0);
}

TEST_F(AaxState, ChunkCallsForOtherIdentifiersDoNothing)
{
    // Starting at 99 proves that the call writes the zero itself and does not merely leave the
    // variable alone.
    uint32_t size = 99;
    EXPECT_EQ(parameters->GetChunkSize(AAX_fourCC("othr"), &size), AAX_SUCCESS);
    EXPECT_EQ(size, 0u);
    std::vector<char> bytes(64, 0);
    EXPECT_EQ(parameters->GetChunk(AAX_fourCC("othr"), chunkOf(bytes)), AAX_SUCCESS);
    EXPECT_EQ(chunkOf(bytes)->fChunkID, 0u);
    // The ID passed as the argument decides first: this header holds chunk ID 0, yet the call
    // succeeds without loading. With kVexo as the argument, a foreign ID in the header is an
    // error.
    EXPECT_EQ(parameters->SetChunk(AAX_fourCC("othr"), chunkOf(bytes), 64), AAX_SUCCESS);
    EXPECT_TRUE(fake->loads.empty());
}

TEST_F(AaxState, GetChunkWithoutASizeQueryWritesNoData)
{
    // Room for the header alone. The call has to fail before it touches the data area, and the
    // zero left in fSize shows that no size was recorded either.
    std::vector<char> bytes(56, 0);
    EXPECT_EQ(parameters->GetChunk(kVexo, chunkOf(bytes)), AAX_ERROR_INCORRECT_SIZE);
    EXPECT_EQ(chunkOf(bytes)->fSize, 0);
}

TEST_F(AaxState, SetChunkLoadsTheTextAndCountsAsInSongWithinTheFirstSecond)
{
    std::vector<char> bytes = getChunk();
    qxr_test::LogCapture log;
    EXPECT_EQ(parameters->SetChunk(kVexo, chunkOf(bytes), static_cast<uint32_t>(bytes.size())),
              AAX_SUCCESS);
    ASSERT_EQ(fake->loads.size(), 1u);
    // Adding the character '\0' makes the expected string one byte longer; adding the literal "\0"
    // would append nothing.
    EXPECT_EQ(fake->loads[0].text, fake->state + '\0') << "the text with its zero byte";
    EXPECT_EQ(fake->loads[0].mode, 1);
    EXPECT_TRUE(log.contains("IN SONG!"));

    // A wall-clock second may begin between the creation and the song's
    // state: what counts is the time since the creation.
    aax_test::fakeMilliseconds() = 1'001'050;
    // The capture still holds the message of the load before, which would satisfy the next check
    // by itself.
    log.clear();
    EXPECT_EQ(parameters->SetChunk(kVexo, chunkOf(bytes), static_cast<uint32_t>(bytes.size())),
              AAX_SUCCESS);
    EXPECT_TRUE(log.contains("IN SONG!"));

    // This reading is 900 ms after the previous one. That one was still less than a second after
    // the creation; this one no longer is, so the mode drops from 1 to 0 and the message stays
    // away.
    aax_test::fakeMilliseconds() = 1'001'950;
    log.clear();
    EXPECT_EQ(parameters->SetChunk(kVexo, chunkOf(bytes), static_cast<uint32_t>(bytes.size())),
              AAX_SUCCESS);
    ASSERT_EQ(fake->loads.size(), 3u);
    EXPECT_EQ(fake->loads[2].mode, 0);
    EXPECT_FALSE(log.contains("IN SONG!"));

    // A state the engine refuses is an error to the host.
    fake->refuseStates = true;
    EXPECT_EQ(parameters->SetChunk(kVexo, chunkOf(bytes), static_cast<uint32_t>(bytes.size())),
              AAX_ERROR_INVALID_ARGUMENT);
    // The count stays at three because the fake does not record a state it refuses.
    EXPECT_EQ(fake->loads.size(), 3u);
}

TEST_F(AaxState, CompareActiveChunkIsEqualUntilTheFirstChange)
{
    // The same bytes are compared three times and give false, true, false: an edit makes the chunk
    // unequal, loading it makes it equal again, and the next edit undoes that.
    std::vector<char> bytes = getChunk();
    parameters->UpdateParameterNormalizedValue("0", 0.3, 0);
    bool equal = true;
    EXPECT_EQ(parameters->CompareActiveChunk(chunkOf(bytes), &equal), AAX_SUCCESS);
    EXPECT_FALSE(equal);
    parameters->SetChunk(kVexo, chunkOf(bytes), static_cast<uint32_t>(bytes.size()));
    EXPECT_EQ(parameters->CompareActiveChunk(chunkOf(bytes), &equal), AAX_SUCCESS);
    EXPECT_TRUE(equal);
    parameters->UpdateParameterNormalizedValue("1", 0.3, 0);
    EXPECT_EQ(parameters->CompareActiveChunk(chunkOf(bytes), &equal), AAX_SUCCESS);
    EXPECT_FALSE(equal);
}

// The editor's own edits reach the effect through custom data: a stored
// parameter, a data block, a state it loads and a new preset the engine
// reports change the sound the host's chunk holds. A parameter the state
// leaves out changes nothing there.
TEST_F(AaxState, EditorEditsAndNewPresetsMakeTheActiveChunkUnequal)
{
    // Hiding parameter 5 makes it the one the state leaves out, which the last row needs in order
    // to expect an unchanged verdict.
    fake->parameters[5].flags |= AM_ParamFlag::kHidden;
    const float value = 0.5f;
    uint8_t block[FakeAudioMan::kBlockBytes] = {1};
    const std::string state = "#AM=QuintarXR\nanother state\n";
    struct Row
    {
        // The change runs after a fresh load of the chunk, and equal is the verdict expected from
        // CompareActiveChunk afterwards.
        const char* what;
        std::function<void()> change;
        bool equal;
    };
    // The lambdas capture by reference, so value, block and state must be declared before this
    // table and live as long as it does.
    const Row rows[] = {
        {"stored parameter",
         [&] { parameters->SetCustomData(FakeAudioMan::kPlainParameter, 4, &value); }, false},
        {"data block",
         [&] { parameters->SetCustomData(FakeAudioMan::kBlockParameter, sizeof block, block); },
         false},
        {"state",
         [&] {
             parameters->SetCustomData(AM_AAX::k_State, static_cast<uint32_t>(state.size()),
                                       state.data());
         },
         false},
        {"new preset", [&] { AM_AAX_Parameters::hostCallback(2, 0, parameters.get(), 0); }, false},
        {"never stored", [&] { parameters->SetCustomData(5, 4, &value); }, true},
    };
    std::vector<char> bytes = getChunk();
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        // Loading the chunk again makes it equal, so the edit of one row cannot decide the verdict
        // of the next.
        ASSERT_EQ(parameters->SetChunk(kVexo, chunkOf(bytes), static_cast<uint32_t>(bytes.size())),
                  AAX_SUCCESS);
        row.change();
        // Seeded with the opposite of the expected answer, so a comparison that writes nothing
        // fails the row.
        bool equal = !row.equal;
        EXPECT_EQ(parameters->CompareActiveChunk(chunkOf(bytes), &equal), AAX_SUCCESS);
        EXPECT_EQ(equal, row.equal);
    }
}

TEST_F(AaxState, SetChunkRefusesChunksThatLieAboutTheirSize)
{
    std::vector<char> good = getChunk();
    const uint32_t bytes = static_cast<uint32_t>(good.size());
    struct Row
    {
        // fSize and fChunkID overwrite the fields in the header, while given is the byte count
        // passed beside the chunk. The two sizes differ in meaning: given includes the 56 header
        // bytes and fSize does not.
        const char* what;
        int32_t fSize;
        uint32_t fChunkID;
        uint32_t given;
        AAX_Result expected;
    };
    // In the first row fSize equals the bytes given, which is 56 too many once the header is
    // counted. In the third, 0x7FFFFFFF plus the header no longer fits a signed 32-bit sum. The
    // fourth gives 20 bytes, fewer than a header needs. The last has a size that fits, so only its
    // ID can be the reason for the refusal.
    const Row rows[] = {
        {"size beyond the bytes given", static_cast<int32_t>(bytes), kVexo, bytes,
         AAX_ERROR_INCORRECT_SIZE},
        {"negative size", -5, kVexo, bytes, AAX_ERROR_INCORRECT_SIZE},
        {"huge size", 0x7FFFFFFF, kVexo, bytes, AAX_ERROR_INCORRECT_SIZE},
        {"no header", 4, kVexo, 20, AAX_ERROR_INCORRECT_SIZE},
        {"another chunk ID", 4, AAX_fourCC("junk"), bytes, AAX_ERROR_INVALID_CHUNK_ID},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        // Each row starts from an intact chunk, so only the two fields set below are wrong.
        std::vector<char> copy = good;
        chunkOf(copy)->fSize = row.fSize;
        chunkOf(copy)->fChunkID = row.fChunkID;
        EXPECT_EQ(parameters->SetChunk(kVexo, chunkOf(copy), row.given), row.expected);
    }
    EXPECT_TRUE(fake->loads.empty()) << "nothing refused was loaded";

    // A text without its zero byte is read up to fSize and no further.
    std::vector<char> unterminated(56 + 5, 'x');
    // The header comes from a real chunk so that its ID passes. Five x's follow it and fSize is
    // cut to 3; the call is given 56 + 5 = 61 bytes, and "xxx" must be loaded, with neither the
    // other two characters nor an added zero byte.
    std::memcpy(unterminated.data(), good.data(), 56);
    chunkOf(unterminated)->fSize = 3;
    EXPECT_EQ(parameters->SetChunk(kVexo, chunkOf(unterminated), 61), AAX_SUCCESS);
    ASSERT_EQ(fake->loads.size(), 1u);
    EXPECT_EQ(fake->loads[0].text, "xxx");
}

TEST_F(AaxState, PropertySizesOfEveryBlock)
{
    // List sizes are the record count times the record size: 34 * 224 = 7616 bytes here and 3 * 68
    // = 204 for the modules.
    EXPECT_EQ(propertySize(AM_AAX::k_ParamInfoList), 34u * 224u);
    EXPECT_EQ(propertySize(AM_AAX::k_ModuleList), 3u * 68u);
    EXPECT_EQ(propertySize(AM_AAX::k_ValueString), 40u);
    EXPECT_EQ(propertySize(AM_AAX::k_PluginInfo), 1240u);
    // The text without a closing zero byte, so one less than the size GetChunkSize reports for the
    // same state.
    EXPECT_EQ(propertySize(AM_AAX::k_State), fake->state.size());
    EXPECT_EQ(propertySize(AM_AAX::k_AudioMan), 8u);
    EXPECT_EQ(propertySize(AM_AAX::k_ProcessID), 8u);
    EXPECT_EQ(propertySize(FakeAudioMan::kBlockParameter), FakeAudioMan::kBlockBytes);
    // Parameter indices share the ID space with the k_ constants. Index 0 is an ordinary
    // parameter, and its size is that of one float.
    EXPECT_EQ(propertySize(0), 4u);
    uint32_t data = FakeAudioMan::kInternal;
    uint32_t written = 0;
    EXPECT_EQ(parameters->GetCustomData(AM_AAX::k_PropertySize, 4, &data, &written),
              AAX_ERROR_INVALID_ARGUMENT);
    // Two bytes cannot hold the four-byte ID, so the size is refused whatever the ID would have
    // been.
    EXPECT_EQ(parameters->GetCustomData(AM_AAX::k_PropertySize, 2, &data, &written),
              AAX_ERROR_INCORRECT_SIZE);
}

TEST_F(AaxState, CustomDataBlocksAreRefusedWhenTheCallerHoldsTooFewBytes)
{
    // k_State is left out because reading it depends on an earlier size query, which has its own
    // test.
    const uint32_t ids[] = {AM_AAX::k_ParamInfoList,      AM_AAX::k_ModuleList,
                            AM_AAX::k_ValueString,        AM_AAX::k_PluginInfo,
                            AM_AAX::k_AudioMan,           AM_AAX::k_ProcessID,
                            FakeAudioMan::kBlockParameter};
    for (uint32_t id : ids)
    {
        SCOPED_TRACE(id);
        const uint32_t need = propertySize(id);
        // The buffer really has need bytes but is declared one shorter. For k_ValueString that is
        // 39 declared bytes and a guard as the 40th. The fill also reads as a negative index
        // there, which would be an invalid argument, so the size error shows that the size is
        // checked first.
        std::vector<uint8_t> small(need - 1, 0xEE);
        small.push_back(0xEE); // a guard byte that must stay
        uint32_t written = 77;
        EXPECT_EQ(parameters->GetCustomData(id, need - 1, small.data(), &written),
                  AAX_ERROR_INCORRECT_SIZE);
        EXPECT_EQ(written, 0u);
        // The whole buffer is checked, not just the guard: a refusal must not leave part of a
        // block behind.
        for (uint8_t byte : small)
            ASSERT_EQ(byte, 0xEE);
    }
}

TEST_F(AaxState, CustomDataGivesTheDescriptorsModulesProductAndAddresses)
{
    std::vector<uint8_t> data(static_cast<size_t>(34) * 224);
    uint32_t written = 0;
    ASSERT_EQ(getCustom(AM_AAX::k_ParamInfoList, data, &written), AAX_SUCCESS);
    EXPECT_EQ(written, 34u * 224u);
    ParamInfo info;
    // Record 31 begins at byte 31 * 224 = 6944. Copying it into a real ParamInfo avoids reading
    // the byte buffer through another type.
    std::memcpy(&info, data.data() + static_cast<ptrdiff_t>(31) * 224, sizeof info);
    EXPECT_STREQ(info.longName, "Param 31");

    data.assign(static_cast<size_t>(3) * 68, 0);
    ASSERT_EQ(getCustom(AM_AAX::k_ModuleList, data, &written), AAX_SUCCESS);
    // The second record starts at byte 68, and its name is the first thing in it.
    EXPECT_STREQ(reinterpret_cast<const char*>(data.data() + 68), "Mod1");

    // Filled with 0xFF so that the zero expected in the last byte must have been written by the
    // call, up to the full 1240 bytes.
    data.assign(1240, 0xFF);
    ASSERT_EQ(getCustom(AM_AAX::k_PluginInfo, data, &written), AAX_SUCCESS);
    EXPECT_EQ(written, 1240u);
    ProcessDescription product;
    std::memcpy(&product, data.data(), sizeof product);
    EXPECT_STREQ(product.productName, "QuintarXR");
    EXPECT_EQ(data.back(), 0);

    uint64_t word = 0;
    ASSERT_EQ(parameters->GetCustomData(AM_AAX::k_AudioMan, 8, &word, &written), AAX_SUCCESS);
    // The cast to the base class comes first because a base pointer may hold a different address
    // from the derived one, and the number must match the base pointer.
    EXPECT_EQ(word, reinterpret_cast<uint64_t>(static_cast<AM_AudioMan*>(fake)));
    ASSERT_EQ(parameters->GetCustomData(AM_AAX::k_ProcessID, 8, &word, &written), AAX_SUCCESS);
    EXPECT_EQ(word, static_cast<uint64_t>(::getpid()));
}

TEST_F(AaxState, ValueStringRewritesTheTextOfIntegerParametersInPlace)
{
    struct Row
    {
        int32_t index;
        float value;
        const char* expected;
    };
    // Parameter 1 has names for its values: 2 gives "Tri" and 3 gives "Sine", while 7 has none and
    // the text stays. The plain parameter prints 4.0 as "4". Parameters 0 and 4 leave the text as
    // it was, which still counts as success.
    const Row rows[] = {{1, 2.0f, "Tri"},  {1, 3.0f, "Sine"},
                        {1, 7.0f, "keep"}, {FakeAudioMan::kPlainParameter, 4.0f, "4"},
                        {0, 0.5f, "keep"}, {4, 3.0f, "keep"}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.index);
        // The request is input and output at once: index and value go in, and the text is replaced
        // only if there is one to give. "keep" makes an untouched text visible.
        AM_AAX::ValueStringRequest request{row.index, row.value, "keep"};
        uint32_t written = 0;
        ASSERT_EQ(
            parameters->GetCustomData(AM_AAX::k_ValueString, sizeof request, &request, &written),
            AAX_SUCCESS);
        EXPECT_EQ(written, 40u);
        EXPECT_STREQ(request.text, row.expected);
    }
    // An index that names no usable parameter is an error, unlike a value without a name, and the
    // caller's text survives it.
    for (int32_t index : {-1, FakeAudioMan::kInternal, 1000000})
    {
        AM_AAX::ValueStringRequest request{index, 1.0f, "keep"};
        uint32_t written = 0;
        EXPECT_EQ(
            parameters->GetCustomData(AM_AAX::k_ValueString, sizeof request, &request, &written),
            AAX_ERROR_INVALID_ARGUMENT);
        EXPECT_STREQ(request.text, "keep");
    }
}

TEST_F(AaxState, StateNeedsASizeQueryFirstAndLoadsAsNotInSong)
{
    qxr_test::LogCapture log;
    std::vector<uint8_t> data(256, 0xEE);
    uint32_t written = 5;
    // Without a query the read reports success but zero bytes, so a caller has to look at written
    // and not only at the result.
    EXPECT_EQ(getCustom(AM_AAX::k_State, data, &written), AAX_SUCCESS);
    EXPECT_EQ(written, 0u);
    EXPECT_TRUE(log.contains("can not get k_State prior to size query"));
    EXPECT_EQ(data[0], 0xEE);

    const uint32_t size = propertySize(AM_AAX::k_State);
    // The engine's state changes between query and read, yet the read must return the text as it
    // was when queried. That keeps the size already told to the caller in step with the bytes
    // delivered.
    fake->state = "changed after the query";
    ASSERT_EQ(getCustom(AM_AAX::k_State, data, &written), AAX_SUCCESS);
    EXPECT_EQ(written, size);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data.data()), size),
              "#AM=QuintarXR\nfake state\n");
    // One byte too few. The size error, instead of the zero-byte success seen at the start, also
    // shows that the query still counts after a completed read.
    std::vector<uint8_t> small(size - 1);
    EXPECT_EQ(getCustom(AM_AAX::k_State, small, &written), AAX_ERROR_INCORRECT_SIZE);

    const std::string text = "#AM=QuintarXR\nloaded\n";
    ASSERT_EQ(
        parameters->SetCustomData(AM_AAX::k_State, static_cast<uint32_t>(text.size()), text.data()),
        AAX_SUCCESS);
    ASSERT_EQ(fake->loads.size(), 1u);
    EXPECT_EQ(fake->loads[0].text, text);
    // Mode 0 even this soon after the creation, when SetChunk would load with mode 1: the time
    // since creation does not matter on this path.
    EXPECT_EQ(fake->loads[0].mode, 0);
}

TEST_F(AaxState, InternalParametersTakeOnlyTheirDeclaredSize)
{
    float value = 0.0f;
    uint32_t written = 0;
    ASSERT_EQ(parameters->GetCustomData(0, 4, &value, &written), AAX_SUCCESS);
    EXPECT_FLOAT_EQ(value, 0.25f);

    value = 0.9f;
    EXPECT_EQ(parameters->SetCustomData(0, 4, &value), AAX_SUCCESS);
    ASSERT_EQ(fake->sets.size(), 1u);
    EXPECT_EQ(fake->sets[0].index, 0);
    EXPECT_FALSE(fake->sets[0].published);

    // Eight bytes longer than the block, so the row below that declares too large a size still
    // points at memory that exists.
    uint8_t block[FakeAudioMan::kBlockBytes + 8] = {};
    std::memset(block, 0x11, sizeof block);
    EXPECT_EQ(
        parameters->SetCustomData(FakeAudioMan::kBlockParameter, FakeAudioMan::kBlockBytes, block),
        AAX_SUCCESS);
    EXPECT_EQ(fake->block[15], 0x11);
    struct Row
    {
        uint32_t id;
        uint32_t size;
        AAX_Result expected;
    };
    // The size must match exactly, so both larger and smaller ones are refused. The k_ IDs here
    // can be read but not set: k_AudioMan is refused even with the 8 bytes that its read takes.
    const Row refused[] = {
        {0, 8, AAX_ERROR_INCORRECT_SIZE},
        {0, 2, AAX_ERROR_INCORRECT_SIZE},
        {FakeAudioMan::kBlockParameter, FakeAudioMan::kBlockBytes + 8, AAX_ERROR_INCORRECT_SIZE},
        {FakeAudioMan::kBlockParameter, 4, AAX_ERROR_INCORRECT_SIZE},
        {FakeAudioMan::kInternal, 4, AAX_ERROR_INVALID_ARGUMENT},
        {999999, 4, AAX_ERROR_INVALID_ARGUMENT},
        {AM_AAX::k_ParamInfoList, 4, AAX_ERROR_INVALID_ARGUMENT},
        {AM_AAX::k_AudioMan, 8, AAX_ERROR_INVALID_ARGUMENT},
    };
    for (const Row& row : refused)
        EXPECT_EQ(parameters->SetCustomData(row.id, row.size, block), row.expected)
            << row.id << " " << row.size;
    // Still only the two accepted calls from above, so no refused row reached the engine.
    EXPECT_EQ(fake->sets.size(), 1u);
    EXPECT_EQ(fake->blockSets.size(), 1u);

    std::vector<uint8_t> copy(FakeAudioMan::kBlockBytes);
    ASSERT_EQ(getCustom(FakeAudioMan::kBlockParameter, copy, &written), AAX_SUCCESS);
    EXPECT_EQ(written, FakeAudioMan::kBlockBytes);
    EXPECT_EQ(copy[0], 0x11);
    // The copy holds 0x11 from the read before, so the zero afterwards must have been written by
    // this read.
    fake->blockPresent = false;
    ASSERT_EQ(getCustom(FakeAudioMan::kBlockParameter, copy, &written), AAX_SUCCESS);
    EXPECT_EQ(copy[0], 0) << "a missing block reads as zeros";
}

TEST_F(AaxState, ViewIsAcceptedOnlyByALiveHandleFromThisProcess)
{
    class NullView : public AM_AAX_ViewSeam
    {
    public:
        void extern_setParameter(int32_t, const float*, bool) override {}
        void presentPresetChanged() override {}
    };
    // Held by pointer so that the view can be destroyed in the middle of the test while the
    // parameters object lives on.
    auto view = std::make_unique<NullView>();
    const AM_AAX::ViewRegistration ours = AM_AAX::registrationOf(view.get());
    const uint64_t pid = ours.processID;
    struct Case
    {
        const char* what;
        AM_AAX::ViewRegistration registration;
    };
    // Each row spoils one field of a valid record and keeps the other two, so that field alone
    // causes the refusal. Flipping the lowest bit of the tag is certain to change it.
    const Case refused[] = {
        {"another process", {pid + 1, ours.handle, ours.liveTag}},
        {"a wrong liveness tag", {pid, ours.handle, ours.liveTag ^ 1u}},
        {"a handle never given", {pid, ours.handle + 1000, ours.liveTag}},
    };
    for (const Case& c : refused)
    {
        EXPECT_EQ(parameters->SetCustomData(AM_AAX::k_ViewInterface, sizeof c.registration,
                                            &c.registration),
                  AAX_ERROR_INVALID_ARGUMENT)
            << c.what;
        EXPECT_EQ(parameters->getViewInterface(), nullptr) << c.what;
    }
    EXPECT_EQ(parameters->SetCustomData(AM_AAX::k_ViewInterface, 8, &ours),
              AAX_ERROR_INCORRECT_SIZE);
    EXPECT_EQ(parameters->SetCustomData(AM_AAX::k_ViewInterface, sizeof ours, &ours), AAX_SUCCESS);
    EXPECT_EQ(parameters->getViewInterface(), view.get());
    // A record made from no view is a withdrawal, and it is accepted although it names no live
    // view.
    const AM_AAX::ViewRegistration withdraw = AM_AAX::registrationOf(nullptr);
    EXPECT_EQ(parameters->SetCustomData(AM_AAX::k_ViewInterface, sizeof withdraw, &withdraw),
              AAX_SUCCESS);
    EXPECT_EQ(parameters->getViewInterface(), nullptr);

    // A view that goes without withdrawing is never reached again, and its
    // handle does not come back for a later view.
    ASSERT_EQ(parameters->SetCustomData(AM_AAX::k_ViewInterface, sizeof ours, &ours), AAX_SUCCESS);
    view.reset();
    EXPECT_EQ(parameters->getViewInterface(), nullptr);
    NullView later;
    EXPECT_NE(later.viewHandle(), ours.handle);
    // The old record was accepted while its view lived. Now the handle is dead and the same bytes
    // are refused, even with another view alive.
    EXPECT_EQ(parameters->SetCustomData(AM_AAX::k_ViewInterface, sizeof ours, &ours),
              AAX_ERROR_INVALID_ARGUMENT);
}

// A host's second view on the instance: each registered view hears the
// engine, a view withdrawn alone leaves the other registered, and a
// withdrawal of handle 0 takes them all.
TEST_F(AaxState, EveryRegisteredViewHearsTheEngineUntilItIsWithdrawn)
{
    struct CountingView : public AM_AAX_ViewSeam
    {
        void extern_setParameter(int32_t, const float*, bool) override { ++values; }
        void presentPresetChanged() override { ++presets; }
        int values = 0;
        int presets = 0;
    };
    const auto set = [&](const AM_AAX::ViewRegistration& record)
    { return parameters->SetCustomData(AM_AAX::k_ViewInterface, sizeof record, &record); };
    // Sends one parameter change and one program change, so a view registered once gains exactly
    // one in each counter per round.
    const auto engineTells = [&]()
    {
        AM_AAX_Parameters::hostCallback(AM_HostCode::kParameterChanged, 5, parameters.get(), 0);
        AM_AAX_Parameters::hostCallback(AM_HostCode::kProgramChanged, 0, parameters.get(), 0);
    };
    CountingView first, second;
    ASSERT_EQ(set(AM_AAX::registrationOf(&first)), AAX_SUCCESS);
    ASSERT_EQ(set(AM_AAX::registrationOf(&second)), AAX_SUCCESS);
    ASSERT_EQ(set(AM_AAX::registrationOf(&second)), AAX_SUCCESS) << "registered once";
    engineTells();
    // The second view was registered twice but must count 1 and 1; a duplicate entry would have
    // given it 2 and 2.
    EXPECT_EQ(std::pair(first.values, first.presets), std::pair(1, 1));
    EXPECT_EQ(std::pair(second.values, second.presets), std::pair(1, 1));

    EXPECT_EQ(set(AM_AAX::withdrawalOf(second)), AAX_SUCCESS);
    EXPECT_EQ(parameters->getViewInterface(), &first);
    engineTells();
    EXPECT_EQ(std::pair(first.values, first.presets), std::pair(2, 2));
    EXPECT_EQ(std::pair(second.values, second.presets), std::pair(1, 1));
    // Withdrawing a view that is no longer registered succeeds and changes nothing, so callers
    // need not track whether they already did it.
    EXPECT_EQ(set(AM_AAX::withdrawalOf(second)), AAX_SUCCESS) << "withdrawn twice";

    ASSERT_EQ(set(AM_AAX::registrationOf(&second)), AAX_SUCCESS);
    EXPECT_EQ(set(AM_AAX::registrationOf(nullptr)), AAX_SUCCESS);
    EXPECT_EQ(parameters->getViewInterface(), nullptr);
    engineTells();
    // The first view stopped at 2 and the second at 1. Had either still been registered, the last
    // round would have pushed the sum past 3.
    EXPECT_EQ(first.values + second.values, 3);
}

} // namespace
