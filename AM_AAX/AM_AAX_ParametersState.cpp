// The chunk calls and the custom-data channel of the AAX parameters object.
// Every size and index that arrives from the host or the editor is checked
// against what the block holds before a byte is read or written.
#include "AM_AAX/AM_AAX_Parameters.h"

#include "AM_AAX/AM_AAX_Describe.h"
#include "AM_VST/common/AM_VST_InSong.h"
#include "AM_VST/common/AM_VST_UiTick.h"
#include "AudioModulesFrame/engine/AM_AudioManager.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Guard.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_STD_Text.h"
#include "AudioModulesFrame/framework/AM_ParaMan.h"
#include "AudioModulesFrame/framework/ParamInfo.h"

#include <algorithm>
#include <cstring>
#include <unistd.h>

// writeFixedBlock copies these records out as raw bytes at a fixed stride, so a struct that grew
// or shrank would shift every record after the first. The build stops instead.
static_assert(sizeof(ParamInfo) == AM_AAX::kParamInfoBytes, "ParamInfo records are 224 bytes");
static_assert(sizeof(AM_ModuleInfo) == AM_AAX::kModuleInfoBytes, "module records are 68 bytes");
// Only an upper bound is needed here: writeFixedBlock clears the whole record before copying the
// descriptor, so a shorter descriptor leaves zeros behind it.
static_assert(sizeof(ProcessDescription) <= AM_AAX::kPluginInfoBytes,
              "the product descriptor fits its record");

// The plug-in keeps its whole state in one chunk, so index 0 is the only valid one.
AAX_Result AM_AAX_Parameters::GetChunkIDFromIndex(int32_t index, AAX_CTypeID* chunkID) const
{
    if (index != 0)
        return AAX_ERROR_INVALID_CHUNK_INDEX;
    if (!chunkID)
        return AAX_ERROR_NULL_OBJECT;
    *chunkID = kChunkID;
    return AAX_SUCCESS;
}

// First half of a two-step exchange: the size given here is remembered in reportedChunkSize, and
// GetChunk writes no more than that. An unknown chunk ID or a missing engine yields size 0 with
// success, and leaves the remembered size alone.
AAX_Result AM_AAX_Parameters::GetChunkSize(AAX_CTypeID chunkID, uint32_t* size)
{
    AM_VST_UiTick::Hold hold(AM_VST_UiTick::lock());
    return AM_STD::callGuarded("AM_AAX_Parameters::GetChunkSize", AAX_Result(AAX_ERROR_NULL_OBJECT),
                               [&]() -> AAX_Result
                               {
                                   if (!size)
                                       return AAX_ERROR_NULL_OBJECT;
                                   *size = 0;
                                   if (chunkID != kChunkID || !audioMan)
                                       return AAX_SUCCESS;
                                   // A state text of 100 bytes is reported as 101. A count of zero
                                   // or less is reported as 0, without room for a terminator, and
                                   // GetChunk then succeeds with no data.
                                   const int32_t textBytes = audioMan->prepareStateInfo(nullptr);
                                   // The terminating zero byte is part of the chunk's data.
                                   reportedChunkSize =
                                       textBytes > 0 ? static_cast<uint32_t>(textBytes) + 1 : 0;
                                   chunkSizeReported = true;
                                   *size = reportedChunkSize;
                                   return AAX_SUCCESS;
                               });
}

// Second half of the exchange begun by GetChunkSize. Each size report pays for one read: the flag
// is cleared before the text is fetched, so a second GetChunk, or a retry after a failure, needs a
// new size query first.
AAX_Result AM_AAX_Parameters::GetChunk(AAX_CTypeID chunkID, AAX_SPlugInChunk* chunk)
{
    AM_VST_UiTick::Hold hold(AM_VST_UiTick::lock());
    return AM_STD::callGuarded(
        "AM_AAX_Parameters::GetChunk", AAX_Result(AAX_ERROR_NULL_OBJECT),
        [&]() -> AAX_Result
        {
            if (chunkID != kChunkID)
                return AAX_SUCCESS;
            if (!chunk || !audioMan)
                return AAX_ERROR_NULL_OBJECT;
            AM_STD::log("GetChunk");
            // The size starts at 0 and is raised only after the data is in place, so each early
            // return below leaves a header that claims no data.
            chunk->fSize = 0;
            chunk->fVersion = kChunkVersion;
            chunk->fManID = AM_AAX::kManufacturerID;
            chunk->fProdID = AM_AAX::kProductID;
            chunk->fPlugID = audioMan->getPluginID();
            chunk->fChunkID = kChunkID;
            // The chunk carries no capacity of its own, so without a preceding size query there is
            // no known bound for writing into fData.
            if (!chunkSizeReported)
            {
                AM_STD::log("GetChunk without a size query: no data written");
                return AAX_ERROR_INCORRECT_SIZE;
            }
            chunkSizeReported = false;
            int32_t textBytes = 0;
            // The text is fetched only if a non-zero size was reported. Otherwise text stays null
            // and the call ends in success with fSize 0.
            const char* text =
                reportedChunkSize > 0 ? audioMan->fetchStateInfo(&textBytes) : nullptr;
            if (text && textBytes > 0)
            {
                const uint32_t bytes = static_cast<uint32_t>(textBytes) + 1;
                // The state may have grown since the size query. With 101 bytes reported, a text
                // of 100 still fits with its zero, while one of 101 needs 102 and is refused
                // rather than cut short.
                if (bytes > reportedChunkSize)
                {
                    AM_STD::log("GetChunk: %d bytes do not fit the %d reported",
                                static_cast<int32_t>(bytes),
                                static_cast<int32_t>(reportedChunkSize));
                    return AAX_ERROR_INCORRECT_SIZE;
                }
                // The terminator is written separately, so the copy does not depend on the
                // engine's text having one. fSize counts it, in agreement with GetChunkSize.
                std::memcpy(chunk->fData, text, static_cast<size_t>(textBytes));
                chunk->fData[textBytes] = 0;
                chunk->fSize = static_cast<int32_t>(bytes);
            }
            AM_STD::log("/ GetChunk");
            return AAX_SUCCESS;
        });
}

// Restores the state from a host chunk. The checks build on each other: first that a header is
// there, then its ID, then its size field, and only then is the data handed to loadState.
AAX_Result AM_AAX_Parameters::SetChunk(AAX_CTypeID chunkID, const AAX_SPlugInChunk* chunk,
                                       uint32_t chunkBytes)
{
    AM_VST_UiTick::Hold hold(AM_VST_UiTick::lock());
    return AM_STD::callGuarded(
        "AM_AAX_Parameters::SetChunk", AAX_Result(AAX_ERROR_NULL_OBJECT),
        [&]() -> AAX_Result
        {
            if (chunkID != kChunkID)
                return AAX_SUCCESS;
            if (!chunk || !audioMan)
                return AAX_ERROR_NULL_OBJECT;
            // This must come before any field of the chunk is read, and before the subtraction
            // below, which is unsigned and would wrap to a huge value for a short buffer.
            if (chunkBytes < AAX_kChunkHeaderBytes)
            {
                AM_STD::log("SetChunk: %d bytes hold no chunk header",
                            static_cast<int32_t>(chunkBytes));
                return AAX_ERROR_INCORRECT_SIZE;
            }
            if (chunk->fChunkID != kChunkID)
            {
                AM_STD::log("SetChunk: chunk ID %X is not vexo", chunk->fChunkID);
                return AAX_ERROR_INVALID_CHUNK_ID;
            }
            const uint32_t available = chunkBytes - static_cast<uint32_t>(AAX_kChunkHeaderBytes);
            // The sign is tested first because the casts would turn a negative size into a large
            // positive one. With 50 bytes after the header, an fSize of 50 passes and 51 is
            // refused; a smaller fSize is accepted and the rest ignored.
            if (chunk->fSize < 0 || static_cast<uint32_t>(chunk->fSize) > kMaxStateBytes ||
                static_cast<uint32_t>(chunk->fSize) > available)
            {
                AM_STD::log("SetChunk: fSize %d does not fit the %d bytes given", chunk->fSize,
                            static_cast<int32_t>(available));
                return AAX_ERROR_INCORRECT_SIZE;
            }
            // Decided from the time between the creation of this object and now, and taken before
            // the load so that the load's own duration does not count. The engine receives it as
            // the third argument of setHostState.
            const bool inSong =
                AM_VST_InSong::arrivesWithinCreationSecond(creationTime, clockMilliseconds());
            if (inSong)
                AM_STD::log("IN SONG!");
            const AAX_Result result =
                loadState(chunk->fData, static_cast<uint32_t>(chunk->fSize), inSong);
            // The count restarts after the load, so changes counted while loading are dropped too
            // and CompareActiveChunk reports equality until the next edit. A failed load keeps the
            // old count.
            if (result == AAX_SUCCESS)
                changeCount.store(0, std::memory_order_relaxed);
            return result;
        });
}

// Equality is judged by the change count and not by comparing chunk contents: zero changes since
// the last successful SetChunk means equal.
AAX_Result AM_AAX_Parameters::CompareActiveChunk(const AAX_SPlugInChunk* chunk, bool* isEqual) const
{
    AM_VST_UiTick::Hold hold(AM_VST_UiTick::lock());
    if (!chunk || !isEqual)
        return AAX_ERROR_NULL_OBJECT;
    if (chunk->fChunkID == kChunkID)
        *isEqual = changeCount.load(std::memory_order_relaxed) == 0;
    return AAX_SUCCESS;
}

// Shared by SetChunk and the k_State custom data. The host's parameter values are refreshed only
// once the engine has accepted the state; a refused text returns before that.
AAX_Result AM_AAX_Parameters::loadState(const char* text, uint32_t size, bool inSong)
{
    if (!audioMan->setHostState(text, static_cast<int32_t>(size), inSong ? 1 : 0))
        return AAX_ERROR_INVALID_ARGUMENT;
    UpdateParametersInHost();
    return AAX_SUCCESS;
}

// Bounds-checked lookup behind the custom-data calls for single parameters. Null stands for both a
// missing engine and an index out of range; a negative index cast to unsigned becomes huge and
// fails the same comparison.
const ParamInfo* AM_AAX_Parameters::internalParameter(uint32_t index) const
{
    if (!audioMan || index >= static_cast<uint32_t>(audioMan->getNumParameters(false)))
        return nullptr;
    return audioMan->getParamInfo(static_cast<int32_t>(index), false);
}

// Copies the engine's state so that the size told now and the bytes GetCustomData delivers later
// belong to the same text, even if the state changes in between. Unlike the chunk, the size
// includes no terminating zero. The caller must have checked audioMan.
AAX_Result AM_AAX_Parameters::prepareStateSnapshot(uint32_t* size)
{
    int32_t bytes = 0;
    const char* text = audioMan->getStateInfo(&bytes, 1, nullptr);
    stateSnapshot.assign(text && bytes > 0 ? text : "", text && bytes > 0 ? text + bytes : "");
    snapshotPrepared = true;
    *size = static_cast<uint32_t>(stateSnapshot.size());
    return AAX_SUCCESS;
}

// Tells how many bytes a custom-data block holds, for getPropertySize and for the capacity check
// in GetCustomData. For k_State it is more than a query: it takes a new snapshot, replacing the
// previous one. False means that the id has no readable block.
bool AM_AAX_Parameters::customDataSize(uint32_t id, uint32_t* size)
{
    using namespace AM_AAX;
    switch (id)
    {
        // The list sizes follow the engine's current counts: 10 parameters at 224 bytes give 2240,
        // and 3 modules at 68 bytes give 204.
        case k_ParamInfoList:
            *size = static_cast<uint32_t>(audioMan->getNumParameters(false)) * kParamInfoBytes;
            return true;
        case k_ModuleList:
            *size = static_cast<uint32_t>(audioMan->getNumModules()) * kModuleInfoBytes;
            return true;
        case k_ValueString:
            *size = sizeof(ValueStringRequest);
            return true;
        case k_PluginInfo:
            *size = kPluginInfoBytes;
            return true;
        case k_State:
            return prepareStateSnapshot(size) == AAX_SUCCESS;
        // Both are copied out as 8 raw bytes by writeFixedBlock: the engine's pointer and a 64-bit
        // process ID.
        case k_AudioMan:
        case k_ProcessID:
            *size = 8;
            return true;
        // These are named explicitly so that they do not reach the default, where the id would be
        // taken for a parameter index.
        case k_PropertySize:
        case k_ViewInterface:
            return false;
        default:
            break;
    }
    // An id that is none of the named blocks is a parameter index. A data block's maxValue holds
    // its length in bytes; other parameters travel as one float.
    const ParamInfo* info = internalParameter(id);
    if (!info)
        return false;
    *size = info->isDataBlock() ? static_cast<uint32_t>(info->maxValue) : sizeof(float);
    return true;
}

// The buffer serves both ways: the caller puts the id of a block into its first four bytes, and
// the block's size replaces it. Asking here for k_State is what prepares the snapshot that
// GetCustomData requires.
AAX_Result AM_AAX_Parameters::getPropertySize(uint32_t dataSize, void* data, uint32_t* dataSizeOut)
{
    AM_STD::log("k_PropertySize");
    AM_STD::log("AM_AAX_Parameters::getPropertySize");
    if (dataSize < sizeof(uint32_t))
        return AAX_ERROR_INCORRECT_SIZE;
    uint32_t property = 0;
    // memcpy is used because the buffer is raw bytes with no promised alignment for a uint32_t.
    std::memcpy(&property, data, sizeof property);
    uint32_t size = 0;
    if (!customDataSize(property, &size))
    {
        AM_STD::log("k_PropertySize: no block %d", static_cast<int32_t>(property));
        return AAX_ERROR_INVALID_ARGUMENT;
    }
    std::memcpy(data, &size, sizeof size);
    *dataSizeOut = sizeof size;
    return AAX_SUCCESS;
}

// The caller sends a request with a parameter index and a value, and gets the same record back
// with its text filled in. Only integer parameters are given a text; for other types the record
// returns as it came.
AAX_Result AM_AAX_Parameters::fillValueString(uint32_t dataSize, void* data, uint32_t* dataSizeOut)
{
    AM_AAX::ValueStringRequest request;
    if (dataSize < sizeof request)
        return AAX_ERROR_INCORRECT_SIZE;
    std::memcpy(&request, data, sizeof request);
    // An index of -1 becomes 4294967295 here, which internalParameter rejects, so info is null
    // before the sign is tested below.
    const ParamInfo* info = internalParameter(static_cast<uint32_t>(request.index));
    if (request.index < 0 || !info)
        return AAX_ERROR_INVALID_ARGUMENT;
    if (info->type == AM_ParamType::kInteger)
    {
        const AM_String32* list = nullptr;
        const int32_t count = audioMan->getParameterValueStrings(request.index, &list, false);
        if (count > 0 && list)
        {
            // The list starts at the parameter's minimum: with a minimum of 2, the value 4 selects
            // entry 2. A value outside the list leaves the request's text as it arrived.
            const int32_t entry = static_cast<int32_t>(request.value - info->minValue);
            if (entry >= 0 && entry < count)
                AM_STD::sprintv(request.text, "%s", list[entry].c_str());
        }
        else
        {
            // Without a list of names, the value itself is shown as a whole number, with any
            // fraction cut off.
            AM_STD::sprintv(request.text, "%d", static_cast<int32_t>(request.value));
        }
    }
    std::memcpy(data, &request, sizeof request);
    *dataSizeOut = sizeof request;
    return AAX_SUCCESS;
}

// Reads one parameter, either as a block of bytes or as a float. The buffer may be larger than
// needed; the size reported back is what was written.
AAX_Result AM_AAX_Parameters::getInternalParameter(uint32_t index, uint32_t dataSize, void* data,
                                                   uint32_t* dataSizeOut)
{
    const ParamInfo* info = internalParameter(index);
    if (!info)
    {
        AM_STD::log("GetCustomData: no parameter %d", static_cast<int32_t>(index));
        return AAX_ERROR_INVALID_ARGUMENT;
    }
    if (info->isDataBlock())
    {
        const uint32_t size = static_cast<uint32_t>(info->maxValue);
        if (dataSize < size)
            return AAX_ERROR_INCORRECT_SIZE;
        // If the engine has no block to give, the caller receives zeros over the full declared
        // length, so its buffer never keeps old contents.
        const void* block = audioMan->getParameterValueComplex(static_cast<int32_t>(index));
        if (block)
            std::memcpy(data, block, size);
        else
            std::memset(data, 0, size);
        *dataSizeOut = size;
        return AAX_SUCCESS;
    }
    if (dataSize < sizeof(float))
        return AAX_ERROR_INCORRECT_SIZE;
    const float value = audioMan->getParameterValue(static_cast<int32_t>(index), false);
    std::memcpy(data, &value, sizeof value);
    *dataSizeOut = sizeof value;
    return AAX_SUCCESS;
}

// Fills the blocks whose size customDataSize gives in advance. It checks no capacity itself:
// GetCustomData must have compared the buffer with that size, and the engine must be present.
void AM_AAX_Parameters::writeFixedBlock(uint32_t id, uint8_t* bytes)
{
    using namespace AM_AAX;
    if (id == k_ParamInfoList)
    {
        const int32_t count = audioMan->getNumParameters(false);
        AM_STD::log("GetCustomData k_ParamInfoList numParameterInfos %d", count);
        for (int32_t i = 0; i < count; ++i)
        {
            const ParamInfo* info = audioMan->getParamInfo(i, false);
            uint8_t* target = bytes + static_cast<size_t>(i) * kParamInfoBytes;
            // A missing record is written as zeros and not skipped, so record i stays at offset i
            // times the record size; record 3 begins at byte 672.
            if (info)
                std::memcpy(target, info, kParamInfoBytes);
            else
                std::memset(target, 0, kParamInfoBytes);
        }
    }
    else if (id == k_ModuleList)
    {
        const int32_t count = audioMan->getNumModules();
        AM_STD::log("GetCustomData k_ModuleList numInfos %d", count);
        for (int32_t i = 0; i < count; ++i)
        {
            const AM_ModuleInfo* info = audioMan->getModuleInfo(i);
            uint8_t* target = bytes + static_cast<size_t>(i) * kModuleInfoBytes;
            if (info)
                std::memcpy(target, info, kModuleInfoBytes);
            else
                std::memset(target, 0, kModuleInfoBytes);
        }
    }
    else if (id == k_PluginInfo)
    {
        std::memset(bytes, 0, kPluginInfoBytes);
        std::memcpy(bytes, audioMan->getProductDescriptor(), sizeof(ProcessDescription));
    }
    else if (id == k_AudioMan)
    {
        // The pointer's value is handed out, not the object. It has meaning only inside this
        // process, and ownership does not pass to the reader.
        AM_AudioMan* address = audioMan;
        // NOLINTNEXTLINE(bugprone-sizeof-expression): the bytes of the pointer itself
        std::memcpy(bytes, &address, sizeof address);
    }
    else
    {
        // GetCustomData lets only the five fixed ids through, so k_ProcessID is the one left for
        // this branch.
        const uint64_t process = AM_AAX::currentProcessID();
        std::memcpy(bytes, &process, sizeof process);
    }
}

// Dispatches a read by id. The helpers take no hold themselves and rely on the one taken here,
// which also covers both the size calculation and the filling of a fixed block.
AAX_Result AM_AAX_Parameters::GetCustomData(AAX_CTypeID id, uint32_t dataSize, void* data,
                                            uint32_t* dataSizeOut)
{
    AM_VST_UiTick::Hold hold(AM_VST_UiTick::lock());
    using namespace AM_AAX;
    return AM_STD::callGuarded(
        "AM_AAX_Parameters::GetCustomData", AAX_Result(AAX_ERROR_NULL_OBJECT),
        [&]() -> AAX_Result
        {
            uint32_t written = 0;
            // A caller may pass no size pointer; a local then takes its place, so the helpers can
            // write through it without testing. It starts at 0, which is what the early failures
            // report.
            uint32_t* out = dataSizeOut ? dataSizeOut : &written;
            *out = 0;
            // Null data is accepted only with a size of 0. Such a call then fails the size check
            // of any block that is not empty.
            if (!audioMan || (!data && dataSize > 0))
                return AAX_ERROR_NULL_OBJECT;
            uint32_t need = 0;
            switch (id)
            {
                case k_PropertySize:
                    return getPropertySize(dataSize, data, out);
                case k_ValueString:
                    return fillValueString(dataSize, data, out);
                case k_ViewInterface:
                    return AAX_ERROR_INVALID_ARGUMENT;
                case k_State:
                    // Before the first size query there is no snapshot to read, and the call
                    // succeeds with 0 bytes.
                    if (!snapshotPrepared)
                    {
                        AM_STD::log("can not get k_State prior to size query");
                        return AAX_SUCCESS;
                    }
                    // The buffer is measured against the snapshot, not the live state. Reading
                    // does not use the snapshot up, so repeated reads give the same bytes until
                    // the next size query.
                    if (dataSize < stateSnapshot.size())
                        return AAX_ERROR_INCORRECT_SIZE;
                    // An empty snapshot may come with a null buffer, which must not be given to
                    // memcpy even for a length of 0.
                    if (!stateSnapshot.empty())
                        std::memcpy(data, stateSnapshot.data(), stateSnapshot.size());
                    *out = static_cast<uint32_t>(stateSnapshot.size());
                    return AAX_SUCCESS;
                case k_ParamInfoList:
                case k_ModuleList:
                case k_PluginInfo:
                case k_AudioMan:
                case k_ProcessID:
                    // The result needs no test, since customDataSize returns true for each of
                    // these five ids.
                    customDataSize(id, &need);
                    if (dataSize < need)
                    {
                        AM_STD::log("GetCustomData %d: %d bytes given, %d needed",
                                    static_cast<int32_t>(id), static_cast<int32_t>(dataSize),
                                    static_cast<int32_t>(need));
                        return AAX_ERROR_INCORRECT_SIZE;
                    }
                    break;
                default:
                    return getInternalParameter(id, dataSize, data, out);
            }
            writeFixedBlock(id, static_cast<uint8_t*>(data));
            *out = need;
            return AAX_SUCCESS;
        });
}

// Applies one edit to the engine, counts it as a change, and lets open views know. Nothing is
// counted or set unless the index and size are valid.
AAX_Result AM_AAX_Parameters::setInternalParameter(uint32_t index, uint32_t dataSize,
                                                   const void* data)
{
    const ParamInfo* info = internalParameter(index);
    if (!info)
    {
        AM_STD::log("SetCustomData: no parameter %d", static_cast<int32_t>(index));
        return AAX_ERROR_INVALID_ARGUMENT;
    }
    const uint32_t declared =
        info->isDataBlock() ? static_cast<uint32_t>(info->maxValue) : sizeof(float);
    // Writes need the exact size, where reads accept a larger buffer: a float parameter takes 4
    // bytes, and 8 are refused.
    if (dataSize != declared)
    {
        AM_STD::log("SetCustomData: parameter %d takes %d bytes, not %d",
                    static_cast<int32_t>(index), static_cast<int32_t>(declared),
                    static_cast<int32_t>(dataSize));
        return AAX_ERROR_INCORRECT_SIZE;
    }
    // The editor's edits arrive here.
    countChangeOf(*info);
    if (info->isDataBlock())
    {
        audioMan->setParameterValueComplex(static_cast<int32_t>(index), data, dataSize);
        // Another open view learns of the block (a cable patched, steps
        // drawn, a tuning chosen) as of one the engine changed itself.
        if (AM_ParaMan* paraMan = audioMan->getParaMan())
            paraMan->queueComplexUpdate(static_cast<int32_t>(index));
        return AAX_SUCCESS;
    }
    float value = 0.0f;
    std::memcpy(&value, data, sizeof value);
    audioMan->setParameterValue(static_cast<int32_t>(index), value, false);
    // The host automates none of these, so it tells no other view of the
    // edit: every open view (a host may show the instance in two) hears of
    // it as of a value the engine moved itself.
    tellView(static_cast<int32_t>(index));
    // This flag asks for the same refresh of the host's values that loadState does after a whole
    // state is loaded.
    if ((info->flags & AM_ParamFlag::kPresetName) != 0)
        UpdateParametersInHost();
    return AAX_SUCCESS;
}

// Keeps the list of view handles. One record serves three requests: handle 0 empties the list, a
// liveTag of 0 withdraws the given handle, and anything else registers it. Only the first works
// without a matching process ID.
AAX_Result AM_AAX_Parameters::registerView(const AM_AAX::ViewRegistration& registration)
{
    if (registration.handle == 0)
    {
        viewHandles.clear();
        return AAX_SUCCESS;
    }
    // Handles are resolved within this process, so one from another process could not be looked up
    // here.
    if (registration.processID != AM_AAX::currentProcessID())
    {
        AM_STD::log("SetCustomData k_ViewInterface: process %d is not ours",
                    static_cast<int32_t>(registration.processID));
        return AAX_ERROR_INVALID_ARGUMENT;
    }
    // Views gone without withdrawing, and the one withdrawn now, leave.
    const uint32_t withdrawn = registration.liveTag == 0 ? registration.handle : 0;
    std::erase_if(viewHandles,
                  [withdrawn](uint32_t handle) {
                      return handle == withdrawn ||
                             !AM_AAX_ViewSeam::resolve(handle, AM_AAX_ViewSeam::kLiveTag);
                  });
    // The sweep above has already removed the handle. Withdrawing one that was never listed
    // succeeds as well.
    if (withdrawn != 0)
        return AAX_SUCCESS;
    if (!AM_AAX_ViewSeam::resolve(registration.handle, registration.liveTag))
    {
        AM_STD::log("SetCustomData k_ViewInterface: handle %u names no live view",
                    registration.handle);
        return AAX_ERROR_INVALID_ARGUMENT;
    }
    // Registering a view twice leaves a single entry.
    if (std::find(viewHandles.begin(), viewHandles.end(), registration.handle) == viewHandles.end())
        viewHandles.push_back(registration.handle);
    return AAX_SUCCESS;
}

// Dispatches a write by id: a whole state, a view registration, or a single parameter. The blocks
// that can only be read are refused by name, since the default would treat their ids as parameter
// indexes.
AAX_Result AM_AAX_Parameters::SetCustomData(AAX_CTypeID id, uint32_t dataSize, const void* data)
{
    AM_VST_UiTick::Hold hold(AM_VST_UiTick::lock());
    using namespace AM_AAX;
    return AM_STD::callGuarded(
        "AM_AAX_Parameters::SetCustomData", AAX_Result(AAX_ERROR_NULL_OBJECT),
        [&]() -> AAX_Result
        {
            if (!audioMan || (!data && dataSize > 0))
                return AAX_ERROR_NULL_OBJECT;
            switch (id)
            {
                case k_State:
                {
                    if (dataSize > kMaxStateBytes)
                    {
                        AM_STD::log("SetCustomData k_State: %d bytes are too many",
                                    static_cast<int32_t>(dataSize));
                        return AAX_ERROR_INCORRECT_SIZE;
                    }
                    // inSong is false here because this state comes through the custom-data
                    // channel and not as a host chunk. For the same reason, success counts as a
                    // change, where SetChunk resets the count.
                    const AAX_Result result =
                        loadState(static_cast<const char*>(data), dataSize, false);
                    if (result == AAX_SUCCESS)
                        countChange();
                    return result;
                }
                case k_ViewInterface:
                {
                    ViewRegistration registration;
                    // The size must match exactly before the copy, so registerView works on a
                    // complete record.
                    if (dataSize != sizeof registration)
                        return AAX_ERROR_INCORRECT_SIZE;
                    std::memcpy(&registration, data, sizeof registration);
                    return registerView(registration);
                }
                case k_PropertySize:
                case k_ParamInfoList:
                case k_ModuleList:
                case k_ValueString:
                case k_PluginInfo:
                case k_AudioMan:
                case k_ProcessID:
                    return AAX_ERROR_INVALID_ARGUMENT;
                default:
                    return setInternalParameter(id, dataSize, data);
            }
        });
}
