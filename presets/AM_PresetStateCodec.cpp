// The complete state of a parameter manager: the prefix line, the text
// preset (a sizing pass, then the writing pass), and the binary section with
// the encoded data-block records; the state lock and the loading seam.
#include "presets/AM_PresetStateCodec.h"

#include "presets/AM_BinaryChunk.h"
#include "presets/AM_ChunkTextCodec.h"
#include "presets/AM_PresetStateCheck.h"
#include "presets/AM_PresetWriter.h"
#include "presets/AM_PresetWriterParts.h"

#include "AudioModulesFrame/engine/AM_AudioManager.h"
#include "AudioModulesFrame/foundation/AM_AudioThread.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_STD_Memory.h"
#include "AudioModulesFrame/framework/AM_ParaMan.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <string>

namespace
{

// Fifteen below the largest int32_t, because buildState hands the state's length to the caller as
// an int32_t and checks its planned size against this limit first. It also caps the doubling in
// reserveStateBuffer.
constexpr size_t kLargestState = 0x7FFFFFF0;

// True tells the caller to leave at once. The callers ask before they take the state lock, so the
// audio thread does not end up waiting behind a running state call.
bool refusedOnAudioThread(const char* what)
{
    if (!AM_STD::onAudioThread())
        return false;
    AM_STD::log("ALERT! %s refused on the audio thread", what);
    return true;
}

// The sizing pass's counterpart of appendPiece: both take the same pieces and neither counts a
// terminator, so buildState can compare the two totals directly. context must point to a size_t.
void countPiece(void* context, const char* text)
{
    *static_cast<size_t*>(context) += std::strlen(text);
}

void appendPiece(void* context, const char* text)
{
    *static_cast<std::string*>(context) += text;
}

// recordBytes is the size of the records before encoding, in decimal: 40 gives "$$$$40" and a line
// feed. The header's length therefore varies with the number of digits.
std::string sectionHeader(size_t recordBytes)
{
    return std::string(AM_PresetStateCodec::kSectionHeader) + "$$$$" + std::to_string(recordBytes) +
           "\n";
}

// The data of a data-block parameter, as the audio manager hands it out.
const void* blockData(AM_ParaMan& manager, int32_t id)
{
    // An audio manager is asked with the table-wide id; the path below first finds the owning
    // module and then uses the index local to it.
    if (auto* audioManager = dynamic_cast<AM_AudioMan*>(manager.getManager()))
        return audioManager->getParameterValueComplex(id);
    const ParamInfo& info = manager.getParamsInfo()[id];
    AM_AudioObject* module = info.moduleIndex == manager.getModuleIndex()
                                 ? &manager
                                 : manager.getModule(info.moduleIndex);
    if (!module)
        return nullptr;
    // The module's own storage comes first and getParameterData is the fallback. The result may
    // still be null, which collectBinaryChunks handles.
    if (void* storage = module->getParameterPointer(info.localIndex))
        return storage;
    return module->getParameterData(info.localIndex);
}

// A flag left over from a sizing pass or a failed call would make collectBinaryChunks pack a
// record that no line of the text refers to.
void clearPendingFlags(AM_ParaMan& manager)
{
    ParamInfo* table = manager.getParamsInfo();
    for (int32_t id = 0; table && id < manager.getNumParams(); ++id)
        table[id].clearChunkPending();
}

} // namespace

AM_PresetStateCodec::AM_PresetStateCodec(std::unique_ptr<AM_PresetStateLoader> stateLoader)
    : loader(std::move(stateLoader))
{
}

AM_PresetStateCodec::~AM_PresetStateCodec()
{
    if (stateBuffer)
        AM_FREE(stateBuffer);
    if (records)
        AM_FREE(records);
}

void AM_PresetStateCodec::setLoader(std::unique_ptr<AM_PresetStateLoader> newLoader)
{
    // The lock keeps the old loader alive until a call running in it on another thread has
    // returned. A pointer taken earlier from getLoader dangles after the assignment.
    std::lock_guard<AM_STD::RecursiveMutex> guard(stateLock);
    loader = std::move(newLoader);
}

char* AM_PresetStateCodec::reserveStateBuffer(size_t bytes)
{
    // A buffer that is large enough comes back with its old contents, so a caller that needs zeros
    // must clear it.
    if (bytes <= stateCapacity && stateBuffer)
        return stateBuffer;
    // Doubling keeps slowly growing states from reallocating each time: with a capacity of 1000, a
    // request for 1200 gives 2000, while one for 5000 gives exactly 5000.
    const size_t grown = std::max(bytes, std::min(2 * stateCapacity, kLargestState));
    if (stateBuffer)
        AM_FREE(stateBuffer);
    // Pointer and capacity are reset before the allocation, so a failure leaves an empty buffer
    // rather than a freed one that the destructor would free again.
    stateBuffer = nullptr;
    stateCapacity = 0;
    stateBuffer = static_cast<char*>(AM_MALLOC(grown));
    if (!stateBuffer)
        return nullptr;
    std::memset(stateBuffer, 0, grown);
    stateCapacity = grown;
    return stateBuffer;
}

bool AM_PresetStateCodec::reserveRecords(size_t bytes)
{
    if (bytes <= recordCapacity && records)
        return true;
    if (records)
        AM_FREE(records);
    records = nullptr;
    recordCapacity = 0;
    // The packed records went with the old buffer, so their count must not outlive them. When the
    // buffer is reused, the count stays as it was.
    recordBytes = 0;
    records = static_cast<uint8_t*>(AM_MALLOC(bytes));
    if (!records)
        return false;
    recordCapacity = bytes;
    return true;
}

// ------------------------------------------------------- state entry points

const char* AM_PresetStateCodec::getStateInfo(AM_ParaMan& manager, int32_t* size, int32_t,
                                              const char* prefix)
{
    // Cleared before the first exit, so a refused call reports no bytes along with its null.
    if (size)
        *size = 0;
    if (refusedOnAudioThread("AM_ParaMan::getStateInfo"))
        return nullptr;
    std::lock_guard<AM_STD::RecursiveMutex> guard(stateLock);
    try
    {
        return buildState(manager, size, prefix);
    }
    catch (const char* text)
    {
        AM_STD::log("ALERT! AM_ParaMan::getStateInfo failed: %s", text);
    }
    catch (const std::exception& error)
    {
        AM_STD::log("ALERT! AM_ParaMan::getStateInfo failed: %s", error.what());
    }
    // An exception can leave blocks flagged halfway through a pass; the next state must not
    // inherit them.
    clearPendingFlags(manager);
    if (size)
        *size = 0;
    return nullptr;
}

// Runs the text writer twice, first to count and then to collect, and lays the result out as
// prefix line, text, terminator and zero padding to a multiple of four. If the writer counted data
// blocks, appendBinarySection adds their encoded records. The caller holds the state lock, since
// the buffers and the byte counter are shared by all state calls.
const char* AM_PresetStateCodec::buildState(AM_ParaMan& manager, int32_t* size, const char* prefix)
{
    manager.sendMessage(0, AM_Msg::kStateWriting, 0, nullptr);
    size_t sizedBytes = 0;
    binaryBytes = 0;
    createSetting(manager, countPiece, &sizedBytes);
    const int64_t sizedBinary = binaryBytes;

    // The writing pass goes into a growing text, so a patch that changes
    // between the passes (automation on the audio thread) can neither
    // overflow the buffer nor leave a block flagged that has no line.
    clearPendingFlags(manager);
    std::string text;
    text.reserve(sizedBytes);
    // createSetting only adds to the counter, so without this reset the second pass would double
    // the first one's sum.
    binaryBytes = 0;
    createSetting(manager, appendPiece, &text);
    if (text.size() != sizedBytes || binaryBytes != sizedBinary)
        AM_STD::log("AM_ParaMan::getStateInfo: the patch changed between the sizing and the "
                    "writing pass; the written text is kept");

    const size_t prefixBytes = prefix ? std::strlen(prefix) : 0;
    // One byte for the text's terminator and, with a prefix, one for the line feed that replaces
    // the prefix's own terminator.
    const size_t length = text.size() + 1 + (prefix ? prefixBytes + 1 : 0);
    // Rounds up to a multiple of four: 10 becomes 12, and 12 stays 12.
    const size_t aligned = (length + 3) & ~size_t{3};
    // The section's room comes from the encoder's own bound, so the encoded
    // text always fits whatever the records hold.
    const auto recordTotal = static_cast<size_t>(binaryBytes);
    const size_t section = recordTotal > 0 ? sectionHeader(recordTotal).size() +
                                                 encodedBinaryTextBound(recordTotal) + 2
                                           : 0;
    if (aligned + section > kLargestState)
    {
        AM_STD::log("ALERT! AM_ParaMan::getStateInfo: a state of %u bytes is too large",
                    static_cast<uint32_t>(std::min<size_t>(aligned + section, UINT32_MAX)));
        clearPendingFlags(manager);
        manager.sendMessage(0, AM_Msg::kStateWriting, 1, nullptr);
        return nullptr;
    }
    char* buffer = reserveStateBuffer(aligned + section);
    // A reused buffer still holds the previous state. The terminator and the padding are never
    // written separately; they are the zeros left by this call.
    std::memset(buffer, 0, aligned + section);
    size_t at = 0;
    if (prefix)
    {
        // NOLINTNEXTLINE(bugprone-not-null-terminated-result): a counted text, no terminator wanted
        std::memcpy(buffer, prefix, prefixBytes);
        buffer[prefixBytes] = '\n';
        at = prefixBytes + 1;
    }
    // NOLINTNEXTLINE(bugprone-not-null-terminated-result): a counted text, no terminator wanted
    std::memcpy(buffer + at, text.data(), text.size());
    const size_t stateBytes = recordTotal > 0 ? appendBinarySection(manager, aligned) : aligned;
    // The developer override 3 ("!PRINT_BINARY_STATE") writes every state
    // taken as a source text ("{product}.{version:X}.state.h" in the support
    // folder).
    AM_ParaManOwner* owner = manager.getManager();
    if (owner && owner->getOverride(AM_AudioMan::kOptionPrintBinaryState) != 0)
        writeDeveloperDump(manager, stateBuffer, static_cast<int32_t>(stateBytes));
    manager.sendMessage(0, AM_Msg::kStateWriting, 1, nullptr);
    if (size)
        *size = static_cast<int32_t>(stateBytes);
    // The member, not the local pointer: appendBinarySection may have replaced the buffer, which
    // would leave the local one dangling.
    return stateBuffer;
}

size_t AM_PresetStateCodec::appendBinarySection(AM_ParaMan& manager, size_t aligned)
{
    const auto counted = static_cast<size_t>(binaryBytes);
    // Room for five times the counted bytes, so that collectBinaryChunks seldom has to grow the
    // buffer: 10000 counted bytes reserve 50000, while 100 reserve the minimum of 16384.
    if (!reserveRecords(std::max(5 * counted, kMinimumRecordBuffer)))
        return aligned;
    collectBinaryChunks(manager);
    // Uses the size actually packed, not the counted one, because a block may have changed since
    // the text was written.
    const std::string header = sectionHeader(recordBytes);
    const std::string encoded = encodeBinaryText(records, recordBytes);
    const size_t stateBytes = aligned + header.size() + encoded.size() + 2;
    if (stateBytes > stateCapacity)
    {
        // Only when the records came out larger than the text counted them:
        // keep the text.
        std::string text(stateBuffer, aligned);
        char* buffer = reserveStateBuffer(stateBytes);
        // NOLINTNEXTLINE(bugprone-not-null-terminated-result): a counted text, no terminator wanted
        std::memcpy(buffer, text.data(), text.size());
    }
    std::memset(stateBuffer + aligned, 0, stateCapacity - aligned);
    // The section starts on the last byte of the aligned text, which is always a zero (terminator
    // or padding). With a text length of 10 including its terminator, aligned is 12: zeros stand
    // at 9, 10 and 11, the header's first line feed replaces 11, and the loop below turns 9 and 10
    // into line feeds. A zero left there would end the text before its section.
    char* section = stateBuffer + aligned - 1;
    std::memcpy(section, header.data(), header.size());
    std::memcpy(section + header.size(), encoded.data(), encoded.size());
    section[header.size() + encoded.size()] = '\n';
    section[header.size() + encoded.size() + 1] = 0;
    // The text's terminator and padding become line feeds.
    for (size_t k = aligned >= 9 ? aligned - 9 : 0; k < aligned + 3; ++k)
        if (stateBuffer[k] == 0)
            stateBuffer[k] = '\n';
    return stateBytes;
}

void AM_PresetStateCodec::collectBinaryChunks(AM_ParaMan& manager)
{
    if (refusedOnAudioThread("AM_ParaMan::collectBinaryChunks"))
        return;
    std::lock_guard<AM_STD::RecursiveMutex> guard(stateLock);
    ParamInfo* table = manager.getParamsInfo();
    const int32_t count = table ? manager.getNumParams() : 0;
    // Expects the pending flag still set, so the packing loop asks before it clears the flag.
    auto recorded = [](const ParamInfo& info)
    {
        return (info.flags & AM_ParamFlag::kChunkPending) && info.isDataBlock() &&
               !(info.flags & AM_ParamFlag::kNeverStored);
    };
    size_t total = 0;
    for (int32_t id = 0; id < count; ++id)
        if (recorded(table[id]))
            total += AM_BinaryChunk::kHeaderBytes +
                     static_cast<size_t>(AM_PresetWriterParts::blockSize(table[id]));
    // Set to zero before reserving, so that a failed allocation leaves no records from an earlier
    // call on offer.
    recordBytes = 0;
    if (!reserveRecords(std::max(total, kMinimumRecordBuffer)))
    {
        clearPendingFlags(manager);
        return;
    }
    size_t offset = 0;
    for (int32_t id = 0; id < count; ++id)
    {
        ParamInfo& info = table[id];
        const bool wanted = recorded(info);
        // Cleared on every parameter, including those that get no record, so the next state starts
        // without leftovers.
        info.clearChunkPending();
        if (!wanted)
            continue;
        const auto bytes = static_cast<uint32_t>(AM_PresetWriterParts::blockSize(info));
        const void* data = blockData(manager, id);
        // A zero-filled record stands in, so later records keep the numbers
        // their lines name.
        if (!data)
            AM_STD::log("dataPtr == NULL");
        offset += writeBinaryChunk(records + offset, bytes, info.minValue, info.defaultValue, data);
    }
    recordBytes = offset;
}

void AM_PresetStateCodec::createSetting(AM_ParaMan& manager, AM_SettingReport report, void* context)
{
    if (refusedOnAudioThread("AM_ParaMan::createSetting"))
        return;
    std::lock_guard<AM_STD::RecursiveMutex> guard(stateLock);
    AM_PresetWriter::createSetting(manager, report, context, &binaryBytes);
}

void AM_PresetStateCodec::setStateInfo(AM_ParaMan& manager, const char* text, int32_t length,
                                       int32_t mode)
{
    if (refusedOnAudioThread("AM_ParaMan::setStateInfo"))
        return;
    std::lock_guard<AM_STD::RecursiveMutex> guard(stateLock);
    if (!loader)
    {
        AM_STD::log("ALERT! AM_ParaMan::setStateInfo: no preset text reader is installed; %d "
                    "bytes not read",
                    length);
        return;
    }
    // The text goes to the loader unchecked by this method; checkStateInfo is a separate call that
    // has to come before it.
    loader->setStateInfo(*this, manager, text, length, mode);
}

std::string AM_PresetStateCodec::checkStateInfo(AM_ParaMan& manager, const char* text,
                                                int32_t length, AM_StateOrigin origin)
{
    if (refusedOnAudioThread("AM_ParaMan::checkStateInfo"))
        return "a state is not checked on the audio thread";
    // Must come before the cast to size_t below, where a length of -1 would turn into an enormous
    // size.
    if (!text || length <= 0)
        return "it is empty";
    std::lock_guard<AM_STD::RecursiveMutex> guard(stateLock);
    return AM_Presets::checkHostState(manager, text, static_cast<size_t>(length), origin);
}

void* AM_PresetStateCodec::createBinaryState(AM_ParaMan& manager, int32_t* size)
{
    if (size)
        *size = 0;
    if (refusedOnAudioThread("AM_ParaMan::createBinaryState"))
        return nullptr;
    std::lock_guard<AM_STD::RecursiveMutex> guard(stateLock);
    if (!loader)
    {
        AM_STD::log("ALERT! AM_ParaMan::createBinaryState: no program snapshot writer is "
                    "installed");
        return nullptr;
    }
    return loader->createBinaryState(*this, manager, size);
}

bool AM_PresetStateCodec::applyBinaryState(AM_ParaMan& manager, const void* snapshot)
{
    // Locking is deferred because the audio thread may only try the lock, while other threads wait
    // for it. The loader's applyBinaryState can therefore run on the audio thread.
    std::unique_lock<AM_STD::RecursiveMutex> guard(stateLock, std::defer_lock);
    if (!AM_STD::onAudioThread())
        guard.lock();
    else if (!guard.try_lock())
    {
        AM_STD::log("ALERT! AM_ParaMan::applyBinaryState: a state call is running; snapshot not "
                    "applied");
        return false;
    }
    if (!loader)
    {
        AM_STD::log("ALERT! AM_ParaMan::applyBinaryState: no program snapshot reader is "
                    "installed; snapshot not applied");
        return false;
    }
    loader->applyBinaryState(*this, manager, snapshot);
    // True means that the snapshot was handed to the loader, which returns no result of its own.
    return true;
}

// ------------------------------------------------------------ installing

namespace AM_Presets
{

AM_PresetStateCodec& installStateCodec(AM_ParaMan& manager,
                                       std::unique_ptr<AM_PresetStateLoader> loader)
{
    auto codec = std::make_unique<AM_PresetStateCodec>(std::move(loader));
    // The reference is taken before the move. It stays valid for as long as manager keeps this
    // codec.
    AM_PresetStateCodec& installed = *codec;
    manager.adoptStateCodec(std::move(codec));
    return installed;
}

AM_PresetStateCodec* findStateCodec(AM_ParaMan& manager)
{
    return dynamic_cast<AM_PresetStateCodec*>(manager.getStateCodec());
}

const char* getModulePreset(AM_ParaMan& manager, int32_t moduleIndex, int32_t* size)
{
    if (size)
        *size = 0;
    if (refusedOnAudioThread("AM_Presets::getModulePreset"))
        return nullptr;
    // Held across selecting, writing and restoring, so that no other state call under this lock
    // sees the temporary selection. With a different codec, or none, the guard stays empty and
    // nothing is locked.
    std::unique_lock<AM_STD::RecursiveMutex> guard;
    if (AM_PresetStateCodec* codec = findStateCodec(manager))
        guard = std::unique_lock<AM_STD::RecursiveMutex>(codec->getStateLock());
    const int32_t previous = manager.getSelectedModule();
    manager.selectModule(moduleIndex, true);
    const char* state = manager.getStateInfo(size, 0, nullptr);
    manager.selectModule(previous, true);
    return state;
}

} // namespace AM_Presets
