// The parameter manager's set path, value reads, data-block sets, the
// hand-over of sets to the audio thread, the processing callback, the name
// lookups, its messages and its buffers.
#include "AudioModulesFrame/framework/AM_ParaMan.h"

#include "AudioModulesFrame/foundation/AM_AudioThread.h"
#include "AudioModulesFrame/foundation/AM_CCNames.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_STD_Memory.h"
#include "AudioModulesFrame/framework/AM_InterComSubjects.h"
#include "AudioModulesFrame/framework/AM_ParaManOwner.h"
#include "AudioModulesFrame/framework/AM_ParamKeyWords.h"
#include "AudioModulesFrame/framework/AM_ProcessContext.h"
#include "AudioModulesFrame/framework/AM_RelaxedValue.h"

#include <cmath>
#include <cstring>

namespace
{

// The entries stand in the order of the arguments of setMetadataSizes, so the first is the author
// and the last the bank. A buffer's capacity never goes below its entry here.
constexpr int32_t kMetadataMinimum[AM_ParaMan::kMetadataCount] = {128, 512, 512, 512,
                                                                  512, 512, 128};

// Thread: audio. The manager's process function in the main loop's run list.
void paraManProcess(uint32_t*, uint32_t*, AM_RunRecord* record, AM_ProcessContext*)
{
    static_cast<AM_ParaMan*>(record->module)->processBlock();
}

bool isSeparator(char c)
{
    return c == ' ' || c == '_';
}

// The loose comparison of the name lookups: one ' ' or '_' is stepped over
// on each side before every comparison; reaching the end of the stored name
// with all characters equal is a hit.
bool looseMatch(const char* stored, const char* query)
{
    // An empty stored name is refused at once. Without this the end test in the loop would take it
    // as a match for every query.
    if (!stored || !query || !*stored)
        return false;
    for (;;)
    {
        // The stored "Filter Type" matches both "FilterType" and "Filter_Type", as the separator
        // is stepped over before T is compared with T. Only one is skipped per side and round, so
        // two in a row in just one of the names end the match.
        if (isSeparator(*stored))
            ++stored;
        if (isSeparator(*query))
            ++query;
        // The stored name's end is tested before the query's, so the stored "Cutoff" also matches
        // the query "Cutoff2". The callers therefore try exact names over the whole range first.
        if (!*stored)
            return true;
        // A query that ends early fails here, because its terminator differs from the stored
        // character. Neither pointer moves past its terminator.
        if (*stored != *query)
            return false;
        ++stored;
        ++query;
    }
}

// A decimal ID with an optional sign; false for anything else.
bool parseDecimal(const char* text, int32_t* value)
{
    // Reading stops at the first character that is not a digit, so "12abc" gives 12. On false
    // *value is left untouched, and the caller must have set it beforehand.
    if (!text)
        return false;
    bool negative = false;
    if (*text == '-' || *text == '+')
        negative = *text++ == '-';
    if (*text < '0' || *text > '9')
        return false;
    // Each round starts with at most INT32_MAX, so ten times that plus a digit fits in 64 bits and
    // the range can be tested after the digit is added.
    int64_t number = 0;
    while (*text >= '0' && *text <= '9')
    {
        number = number * 10 + (*text++ - '0');
        // The limit applies to the digits before the sign is put on: -2147483647 is read,
        // -2147483648 is refused.
        if (number > INT32_MAX)
            return false;
    }
    *value = static_cast<int32_t>(negative ? -number : number);
    return true;
}

// Marks a stretch in which a set on the audio thread takes no waiting sets.
struct HandOverBusy
{
    // The earlier value is saved and put back instead of plain false, so a guard made inside
    // another one does not end the outer stretch.
    explicit HandOverBusy(bool& flag) : flag(flag), was(flag) { flag = true; }
    ~HandOverBusy() { flag = was; }
    // A copy would restore the flag a second time at its own end, perhaps in the middle of a later
    // stretch.
    HandOverBusy(const HandOverBusy&) = delete;
    HandOverBusy& operator=(const HandOverBusy&) = delete;
    bool& flag;
    bool was;
};

} // namespace

// ------------------------------------------------------- construction

AM_ParaMan::AM_ParaMan(AM_ParaManOwner* owner, int32_t metaParameters, int32_t slotsPerMeta,
                       int32_t matrixSlots)
    : AM_ParameterInterface(owner, "PCore: Core"), manager(owner),
      keyWords(std::make_unique<ParamKeyWords>(this))
{
    AM_STD::log("Starting REVISION %d", AM_Core::kBuildNumber);
    int32_t metas = metaParameters > 0 ? metaParameters : 0;
    int32_t slots = slotsPerMeta > 0 ? slotsPerMeta : 0;
    if (metas > AM_Core::kMaxMetaParameters)
    {
        AM_STD::log("ALERT! AM_ParaMan: %d metaparameters asked for, %d defined", metas,
                    AM_Core::kMaxMetaParameters);
        metas = AM_Core::kMaxMetaParameters;
    }
    // The total of all target slots is limited, not just the number per metaparameter. The
    // division rounds down to keep the product within the limit: with room for 100 targets and 8
    // metaparameters, a wish for 20 slots is cut to 12, which uses 96.
    if (metas > 0 && metas * slots > AM_Core::kMaxMetaTargets)
    {
        const int32_t kept = AM_Core::kMaxMetaTargets / metas;
        AM_STD::log("ALERT! AM_ParaMan: %d target slots per metaparameter asked for, %d kept",
                    slots, kept);
        slots = kept;
    }
    layout.metas = metas;
    // Slots without metaparameters would have no owner, so they count as none. All three layout
    // fields must be set before layout.count() is taken below.
    layout.slots = metas > 0 ? slots : 0;
    layout.matrix = matrixSlots > 0 ? matrixSlots : 0;
    parameterCount = layout.count();

    std::strcpy(presetFile, "initialize.qxp");
    // Any API name that contains "AU" is shortened to just that, other names are kept as they are,
    // and a missing owner or name gives an empty text.
    const char* api = owner ? owner->getPluginAPI() : nullptr;
    if (api && std::strstr(api, "AU"))
        std::strcpy(pluginApi, "AU");
    else
        AM_STD::sprintv(pluginApi, "%s", api ? api : "");
    apiName[0] = pluginApi;
    architectureName[0] = AM_Core::kArchitectureName;

    // "None" goes in ahead of the controller names, so entry n of AM_getCCNames() comes n + 1
    // places after it.
    controllerNames.emplace_back("None");
    for (const AM_String32& name : AM_getCCNames())
        controllerNames.push_back(name);

    for (int32_t i = 0; i < kMetadataCount; ++i)
    {
        // The 16 extra bytes are not part of the recorded capacity: an entry of 128 gets 144 bytes
        // and a capacity of 128. Zeroing makes each buffer read as an empty text from the start.
        const size_t bytes = static_cast<size_t>(kMetadataMinimum[i]) + 16;
        metadata[i] = static_cast<char*>(AM_MALLOC(bytes));
        std::memset(metadata[i], 0, bytes);
        metadataCapacity[i] = kMetadataMinimum[i];
    }
}

AM_ParaMan::~AM_ParaMan()
{
    freeTables();
    for (int32_t i = 0; i < kMetadataCount; ++i)
    {
        if (metadata[i])
            AM_FREE(metadata[i]);
        metadata[i] = nullptr;
    }
}

// Every pointer freed here is also set to null, so a second call, such as the one from the
// destructor, finds nothing left to free.
void AM_ParaMan::freeTables()
{
    setQueue.release();
    blockQueue.release();
    if (table)
        AM_FREE(table);
    table = nullptr;
    // The loop runs over the addresses of the members, so that the null is written to the member
    // itself and not to a copy of its pointer.
    for (AM_ModSourceInfo** list : {&sources, &reducedSources})
    {
        if (*list)
            AM_FREE(*list);
        *list = nullptr;
    }
    for (AM_String32** list : {&sourceNameList, &reducedNameList})
    {
        if (*list)
            AM_FREE(*list);
        *list = nullptr;
    }
    releaseMeters();
    // The header is only let go here, not freed. The null is what makes checkSet, processBlock and
    // the readers turn back early afterwards.
    header = nullptr;
}

int32_t AM_ParaMan::getParameterBlockSize()
{
    return 0;
}

bool AM_ParaMan::usesParameterCopy()
{
    return false;
}

AM_ProcessFunction AM_ParaMan::getProcessFunction(AM_ProcessContext*)
{
    return paraManProcess;
}

// Null stands for an index outside the table as well as for an empty entry, so callers test the
// result before they use it.
AM_AudioObject* AM_ParaMan::moduleOf(int32_t index) const
{
    if (!moduleTable || index < 0 || index >= moduleCount)
        return nullptr;
    return moduleTable[index];
}

// ------------------------------------------------------------ set path

bool AM_ParaMan::checkSet(int32_t id, float* value)
{
    // The gate for value sets. A wrong ID, a data block, a meter or NaN is refused, while a value
    // out of range is accepted and moved to the nearer limit through the pointer.
    if (!header || !table || id < 0 || id >= header->count)
    {
        AM_STD::log("Can't set Parmeter with ID %d\n", id);
        return false;
    }
    const ParamInfo& info = table[id];
    // Data blocks have their own way in through setParameterValueComplex, where maxValue is a size
    // in bytes and not a limit for a value.
    if (info.isDataBlock())
        return false;
    if (info.type == AM_ParamType::kMeter)
    {
        AM_STD::log("AM_ParaMan::setParam k_meter %d %s\n", id, info.longName);
        return false;
    }
    // NaN needs its own test, since every comparison with it is false and it would pass both
    // limits below unchanged.
    if (std::isnan(*value))
    {
        AM_STD::log("ALERT! AM_ParaMan::setParam refused NaN for %d %s", id, info.longName);
        return false;
    }
    if (*value > info.maxValue)
    {
        *value = info.maxValue;
    }
    else if (*value < info.minValue)
    {
        // A "Revision" below its minimum comes from an older preset and gets its own log line.
        // With a minimum of 120, a preset's 100 is logged as loaded into 120 and then stored as
        // 120.
        if (std::strcmp(info.longName, "Revision") == 0)
            AM_STD::log("Preset for rev %d loaded into rev %d, %s", AM_Relaxed::toInt(*value),
                        AM_Relaxed::toInt(info.minValue), info.longName);
        else
            AM_STD::log("value < params_Info[ id ].minValue %s %f < %f", info.longName, *value,
                        info.minValue);
        *value = info.minValue;
    }
    return true;
}

bool AM_ParaMan::checkWaitingSet(int32_t id, float* value)
{
    // A meta depth goes into the waiting line with its value as given, and its limits are applied
    // only when applySet runs checkSet on it. Bad IDs and NaN fall through to checkSet here, which
    // logs and refuses them.
    if (header && table && id >= 0 && id < header->count && !std::isnan(*value) && isMetaDepth(id))
        return true;
    return checkSet(id, value);
}

// One reason is enough: the caller's wish, a load in progress, state text being handled, or ramps
// held, which an activeRampCount of -1 marks.
bool AM_ParaMan::setIsImmediate(bool immediate) const
{
    return immediate || loading.load(std::memory_order_relaxed) ||
           stateInfoLevel.load(std::memory_order_relaxed) > 0 ||
           (header && header->activeRampCount == -1);
}

void AM_ParaMan::setParameterValue(int32_t id, float value, float sampleRate, bool immediate)
{
    setParam(id, value, sampleRate, immediate);
}

void AM_ParaMan::setParam(int32_t id, float value, float sampleRate, bool immediate)
{
    // A set takes one of three ways. On the audio thread it is applied at once, or kept in
    // deferred while another thread has the route. Elsewhere it is applied directly if runDirect
    // accepts it, and otherwise queued for the callback.
    if (AM_STD::onAudioThread())
    {
        if (route.load(std::memory_order_acquire) != kRouteLive && !becomeLive())
        {
            // A set is being applied on another thread before the first
            // callback: keep this one for the callback, which waits for it.
            float checked = value;
            if (!checkWaitingSet(id, &checked))
                return;
            // The room is fixed, so nothing is allocated on the audio thread. When it is full the
            // newest set is dropped and logged, and the earlier ones stay.
            if (deferredCount < kDeferredRoom)
                deferred[deferredCount++] = {id, checked, immediate};
            else
                AM_STD::log("ALERT! AM_ParaMan::setParam no room to keep the set of %d", id);
            return;
        }
        // What other threads set earlier must land first. If it were applied after this set, an
        // older value would overwrite the newer one.
        takeWaitingSets();
        applySet(id, value, sampleRate, immediate);
        return;
    }
    std::lock_guard<AM_STD::RecursiveMutex> guard(producerLock);
    // A direct set is made while no callback runs (before the first one, or
    // with the host's processing stopped): a smoothed value takes its new
    // value at once, as no callback carries a ramp on before the next block
    // plays, whose first notes would glide from the value before.
    if (runDirect([&]() { applySet(id, value, sampleRate, true); }))
        return;
    float checked = value;
    if (!checkWaitingSet(id, &checked))
        return;
    // The state is read now and travels with the set, because a load may be over by the time the
    // queue is drained. A requested hold counts too, as activeRampCount becomes -1 only when the
    // audio thread takes the request.
    const bool now = immediate || loading.load(std::memory_order_relaxed) ||
                     stateInfoLevel.load(std::memory_order_relaxed) > 0 ||
                     holdRequested.load(std::memory_order_acquire);
    // A set the module acts on (a note from the editor's keyboard, a mode)
    // keeps its place among the others, as a direct set would.
    const bool ordered = (table[id].flags & AM_ParamFlag::kAlwaysSet) || !header->storage[id];
    setQueue.push(id, checked, now, ordered);
}

bool AM_ParaMan::becomeLive()
{
    // Only the step from idle to live is tried. When it fails, expected holds the route found
    // there: live is as good as success, while a direct set in progress gives false and the caller
    // must put its work off.
    int32_t expected = kRouteIdle;
    if (route.compare_exchange_strong(expected, kRouteLive, std::memory_order_acq_rel))
        return true;
    return expected == kRouteLive;
}

void AM_ParaMan::runPendingChunks() const
{
    // writeStorage, tellModule, applySet and writeBlock call this before they change anything, so
    // the pending chunks come first and the change after them.
    if (manager)
        AM_runPendingChunks(manager->getProcessContext());
}

void AM_ParaMan::writeStorage(int32_t id, float value)
{
    runPendingChunks();
    void* storage = header->storage[id];
    if (!storage)
        return;
    // The type decides how the storage is laid out: integers and references hold an int, all
    // others a float. Writing the wrong kind would leave bits that the reader takes for another
    // number.
    const uint32_t type = table[id].type;
    if (type == AM_ParamType::kInteger || type == AM_ParamType::kReference)
        AM_Relaxed::storeInt(storage, AM_Relaxed::toInt(value));
    else
        AM_Relaxed::storeFloat(storage, value);
}

void AM_ParaMan::tellModule(int32_t id, float* value, float sampleRate)
{
    runPendingChunks();
    const ParamInfo& info = table[id];
    AM_AudioObject* module = moduleOf(info.moduleIndex);
    if (!module)
        return;
    // The value goes by pointer, so the module may alter it. For a reference the altered value is
    // then rounded and becomes the one that getParameterValue reports.
    module->updateParameter(info.localIndex, value, sampleRate);
    if (info.type == AM_ParamType::kReference)
        AM_Relaxed::storeFloat(&header->values[id], AM_Relaxed::roundHalfUp(*value));
}

// Steps a smoothed parameter's ramp for a set of v: starts, restarts, keeps
// or ends it. Returns false when the ramp carries the value to the storage,
// true when the set writes it at once.
bool AM_ParaMan::rampSet(int32_t id, float v, bool now)
{
    const ParamInfo& info = table[id];
    const int32_t rampIndex = header->smootherIndex[id];
    AM_RampRecord& ramp = header->ramps[rampIndex];
    // With ramps held the count is -1, the loop does not run, and the ramp counts as not listed
    // whatever its remaining says.
    bool listed = false;
    for (int32_t k = 0; k < header->activeRampCount; ++k)
        listed = listed || header->activeList[k] == rampIndex;
    if (!listed && ramp.remaining > 0)
    {
        // Left behind by a whole state: stopped where it is.
        ramp.increment = 0.0f;
        // With values[id] at v the difference below is zero, so a set that was not immediate
        // becomes so and still reaches the storage.
        ramp.remaining = 0;
        AM_Relaxed::storeFloat(&ramp.target, v);
        AM_Relaxed::storeFloat(&header->values[id], v);
    }
    float difference = v - header->values[id];
    // A wrapping parameter takes the shorter way round. In a range of 0 to 360, going from 350 to
    // 10 gives -340, the other way is -340 + 360 = 20, and the ramp climbs by 20. applyRamps
    // brings it back into range when it crosses the end.
    if ((info.flags & AM_ParamFlag::kWraps) && difference != 0.0f)
    {
        const float range = info.maxValue - info.minValue;
        const float other = difference >= 0.0f ? difference - range : difference + range;
        if (std::fabs(other) < std::fabs(difference))
            difference = other;
    }
    // An idle parameter already at v needs no ramp. A listed one may only be passing through v on
    // its way to another target, so it must go on to the restart below.
    if (!now && difference == 0.0f && !listed)
    {
        header->dirty = 1;
        now = true;
    }
    if (now)
    {
        // A running ramp ends at the next callback on the new value; an idle
        // one stays idle.
        AM_Relaxed::storeFloat(&ramp.target, v);
        ramp.increment = 0.0f;
        // A remaining of 1 makes the next applyRamps count down to zero, store the target and take
        // the ramp off the list. Until then the entry stays, as removing it here would disturb the
        // list.
        ramp.remaining = listed ? 1 : 0;
        return true;
    }
    // Setting the same target again leaves a running ramp alone, so repeated sets cannot keep
    // pushing its end away. A new target starts a full ramp from the value reached so far.
    if (!listed || v != ramp.target)
    {
        AM_Relaxed::storeFloat(&ramp.target, v);
        ramp.increment = difference * kRampStep;
        ramp.remaining = kRampSteps;
    }
    // A parameter is entered only once, and the bound keeps the list within the number of smoothed
    // parameters.
    if (!listed && header->activeRampCount >= 0 && header->activeRampCount < smoothedCount)
        header->activeList[header->activeRampCount++] = rampIndex;
    return false;
}

void AM_ParaMan::applySet(int32_t id, float value, float sampleRate, bool immediate)
{
    runPendingChunks();
    float v = value;
    // The check runs here for sets that waited as well, so v is within the parameter's limits from
    // this line on.
    if (!checkSet(id, &v))
        return;
    const ParamInfo& info = table[id];
    void* storage = header->storage[id];
    const bool smoothed = (info.flags & AM_ParamFlag::kSmoothed) && header->smootherIndex[id] >= 0;
    const bool now = setIsImmediate(immediate);
    // rampSet is called only for smoothed parameters. When it returns false nothing is written
    // here, and applyRamps carries the value to the storage block by block.
    if (!smoothed || rampSet(id, v, now))
    {
        const bool whole =
            info.type == AM_ParamType::kInteger || info.type == AM_ParamType::kReference;
        // Rounding before both writes keeps header->values and the integer in the storage equal.
        const float stored = whole ? AM_Relaxed::roundHalfUp(v) : v;
        AM_Relaxed::storeFloat(&header->values[id], stored);
        if (storage)
        {
            writeStorage(id, stored);
            // A whole-number change at a modulation source can alter which sources are in use. The
            // usage is worked out again only if the module is gated by it or should run at
            // present.
            if (whole && (info.flags & AM_ParamFlag::kModSource))
            {
                AM_AudioObject* module = moduleOf(info.moduleIndex);
                if (module && (module->hasKind(AM_Kind::kGatedByModUsage) ||
                               module->shouldRun(module->getModuleIndex())))
                    updateModUsage(false);
            }
        }
    }
    // A parameter without storage reaches its module only this way, and one with kAlwaysSet gets
    // the call on top of the write. While a ramp runs, the module is told the final value at once,
    // although the storage is still on its way.
    if ((info.flags & AM_ParamFlag::kAlwaysSet) || !storage)
        tellModule(id, &v, sampleRate);
    if (info.flags & AM_ParamFlag::kAnnounce)
        if (AM_AudioObject* module = moduleOf(info.moduleIndex))
            module->sendMessage(0, AM_Msg::kProcessChanged,
                                static_cast<uint32_t>(module->getModuleIndex()),
                                module->getParameterBlock());
}

void AM_ParaMan::holdRampsUntilNextBlock()
{
    // Setting the count to -1 drops the list of running ramps and makes every set immediate until
    // applyRamps puts it back to 0. The dropped ramps keep their remaining steps, which rampSet
    // clears at the next set of each.
    if (!header)
        return;
    if (AM_STD::onAudioThread())
    {
        header->activeRampCount = -1;
        return;
    }
    std::lock_guard<AM_STD::RecursiveMutex> guard(producerLock);
    // While the audio thread has the route, the count is its own to change, so only a request is
    // left, which applyWaitingSets takes up ahead of the waiting sets.
    if (!runDirect([&]() { header->activeRampCount = -1; }))
        holdRequested.store(true, std::memory_order_release);
}

// ------------------------------------------------------------ reading

float AM_ParaMan::getParameterValue(int32_t id, bool published)
{
    if (!header || !table)
        return 0.0f;
    // A published number is a position in the published list and is turned into an ID first. The
    // ID is then checked like any other.
    if (published)
    {
        if (id < 0 || id >= publishedCount)
            return 0.0f;
        id = header->published[id];
    }
    if (id < 0 || id >= header->count)
        return 0.0f;
    const ParamInfo& info = table[id];
    const bool whole = info.type == AM_ParamType::kInteger || info.type == AM_ParamType::kReference;
    // Off the audio thread a queued value comes before the stored one, so a caller reads back what
    // it has just set even if no callback has run since. Whole types are rounded as applySet will
    // do it.
    if (!AM_STD::onAudioThread() && setsAreQueued())
    {
        float pending = 0.0f;
        if (setQueue.pendingValue(id, &pending))
            return whole ? AM_Relaxed::roundHalfUp(pending) : pending;
    }
    const void* storage = header->storage[id];
    // A smoothed parameter reports where it is going and not where the ramp stands: after a set
    // from 0 to 1 this gives 1 right away.
    if ((info.flags & AM_ParamFlag::kSmoothed) && header->smootherIndex[id] >= 0)
        return AM_Relaxed::loadFloat(&header->ramps[header->smootherIndex[id]].target);
    if (info.type == AM_ParamType::kMeter)
        return storage ? AM_Relaxed::loadFloat(storage)
                       : AM_Relaxed::loadFloat(&header->values[id]);
    // The integer is read from the storage itself, so a change made there without a set is seen
    // too.
    if (info.type == AM_ParamType::kInteger && storage)
        return static_cast<float>(AM_Relaxed::loadInt(storage));
    return AM_Relaxed::loadFloat(&header->values[id]);
}

void* AM_ParaMan::getValuePointer(int32_t id)
{
    if (!header || id < 0 || id >= header->count)
        return nullptr;
    if (table[id].isDataBlock())
    {
        // A block that still waits in the queue is preferred, so off the audio thread the caller
        // sees the latest set and not the bytes it will replace.
        if (const void* waiting = getPendingBlock(id))
            return const_cast<void*>(waiting);
        AM_AudioObject* module = moduleOf(table[id].moduleIndex);
        return module ? module->getParameterPointer(table[id].localIndex) : nullptr;
    }
    return header->storage[id];
}

void AM_ParaMan::setValuePointer(int32_t id, void* pointer)
{
    // A null pointer is allowed and makes the parameter one without storage, whose sets go to the
    // module through tellModule.
    if (header && id >= 0 && id < header->count)
        header->storage[id] = pointer;
}

// ---------------------------------------------------------- data blocks

void AM_ParaMan::setParameterValueComplex(int32_t id, const void* data, uint32_t size)
{
    if (!data)
    {
        AM_STD::log("AM_ParaMan::setParameterValueComplex with NULL data");
        return;
    }
    if (!header || !table || id < 0 || id >= header->count)
    {
        AM_STD::log("WTF? AM_ParaMan::setParameterValueComplex Param %d is NULL", id);
        return;
    }
    const ParamInfo& info = table[id];
    if (!info.isDataBlock())
        return;
    AM_AudioObject* module = moduleOf(info.moduleIndex);
    // For a data block maxValue is the room in bytes, and a value of zero or less counts as no
    // room.
    const int32_t maximum = info.maxValue > 0.0f ? static_cast<int32_t>(info.maxValue) : 0;
    const bool text = info.dataBlockContent() == 6;
    // Only blocks that are not text are refused by the size given. For a text the size may be
    // generous, as its real length decides further down.
    if (!text && size > static_cast<uint32_t>(maximum))
    {
        AM_STD::log("ALERT! PARAMAN COMPLEX PARAM TOO BIG (%d - %d) - %s %s",
                    static_cast<int32_t>(size), maximum, module ? module->getName() : "",
                    info.longName);
        return;
    }
    // A size of 0 stands for the whole block. With room for 64 bytes, size 0 gives 64, and so does
    // a text given with size 200.
    uint32_t count = (size == 0 || size > static_cast<uint32_t>(maximum))
                         ? static_cast<uint32_t>(maximum)
                         : size;
    if (text)
    {
        // Only the text and its terminator are read from the caller, so a
        // shorter text given with size 0 is never read past its end.
        const size_t length = strnlen(static_cast<const char*>(data), count);
        // The terminator must lie within count: in 64 bytes a text of 63 characters fits and one
        // of 64 is refused. A given size must include the terminator too, so "hello" with size 5
        // is turned away. The test for 0 comes first because count - 1 would wrap round.
        if (count == 0 || length > count - 1)
        {
            AM_STD::log("ALERT! AM_AudioMan::setParameterValueComplex text too long for %s (%d)",
                        info.longName, static_cast<int32_t>(length));
            return;
        }
        count = static_cast<uint32_t>(length + 1);
    }
    if (!module)
        return;
    // A module's block that the audio thread may be reading goes over like
    // a value set; without storage the module itself takes it here.
    const void* storage = module->getParameterPointer(info.localIndex);
    // The block is written here without the queue on the audio thread, for blocks that the queue
    // does not handle, and when the module has no storage that the audio thread could be reading.
    if (AM_STD::onAudioThread() || !blockQueue.takesPart(id) || !storage)
    {
        writeBlock(id, data, count);
        return;
    }
    std::lock_guard<AM_STD::RecursiveMutex> guard(producerLock);
    if (runDirect([&]() { writeBlock(id, data, count); }))
        return;
    // A text's bytes behind its terminator become zero, as in storage.
    if (blockQueue.push(id, data, count, text ? nullptr : storage))
        module->onDataBlockQueued(info.localIndex, blockQueue.pending(id));
}

void AM_ParaMan::writeBlock(int32_t id, const void* data, uint32_t count)
{
    // Direct sets and drained ones both end here. The size has been checked by
    // setParameterValueComplex, and nothing in this method checks count against the room again.
    runPendingChunks();
    const ParamInfo& info = table[id];
    AM_AudioObject* module = moduleOf(info.moduleIndex);
    if (!module)
        return;
    const int32_t maximum = info.maxValue > 0.0f ? static_cast<int32_t>(info.maxValue) : 0;
    const bool text = info.dataBlockContent() == 6;
    const int32_t local = info.localIndex;
    void* storage = module->getParameterPointer(local);
    // Byte by byte: off the audio thread the editor and the module's
    // workers read the block while the audio thread writes it (a program
    // change applies its snapshot there).
    if (storage)
    {
        AM_Relaxed::storeBytes(storage, data, count);
        // For a text the rest of the room is cleared: "abc" in 64 bytes writes 4 and zeroes 60, so
        // nothing of a longer former text remains. A shorter block of another kind leaves its tail
        // as it was.
        if (text && count < static_cast<uint32_t>(maximum))
            AM_Relaxed::fillBytes(static_cast<char*>(storage) + count, 0,
                                  static_cast<size_t>(maximum) - count);
    }
    if (!storage || (info.flags & AM_ParamFlag::kAlwaysSet))
        module->setParameterComplex(local, data, count);
    // This call comes last, when the bytes are in place. The zeros passed as value and sample rate
    // carry nothing of the block.
    if (info.flags & AM_ParamFlag::kAlwaysSet)
    {
        float zero = 0.0f;
        module->updateParameter(local, &zero, 0.0f);
    }
}

const void* AM_ParaMan::getPendingBlock(int32_t id) const
{
    // The audio thread is told that nothing waits, as it is the one that moves waiting blocks into
    // storage and works with the storage itself.
    return AM_STD::onAudioThread() ? nullptr : blockQueue.pending(id);
}

void AM_ParaMan::drainQueuedBlocks()
{
    blockQueue.drain([&](int32_t id, const void* bytes, uint32_t size)
                     { writeBlock(id, bytes, size); });
}

// ------------------------------------------------------ complex updates

// A change takes the next serial and then writes its entry: a reader that
// sees the count before the entry waits for it (AM_ComplexUpdateCursor).
void AM_ParaMan::queueComplexUpdate(int32_t id)
{
    // ID 0 and negative IDs are dropped before a serial is taken, so they leave no gap in the
    // ring.
    if (id <= 0)
        return;
    // The atomic add gives each writer a serial of its own, so two threads never claim the same
    // one. Serials go round the ring: with 8 places, serial 9 would replace serial 1. The entry is
    // built from the serial as well as the ID, which tells the two apart.
    const uint32_t serial = complexCount.fetch_add(1, std::memory_order_acq_rel);
    complexRing[serial % AM_ComplexUpdates::kRoom].store(AM_ComplexUpdates::entry(serial, id),
                                                         std::memory_order_release);
}

// A copy for the reading editor: the ring is written on any thread meanwhile.
void* AM_ParaMan::nextComplexUpdate()
{
    // The count is taken before the entries, so every change it covers has been given its serial
    // by then. The copy lives in a member that the next call overwrites, so the result must be
    // used before that and by one reader at a time.
    complexOut.count = complexCount.load(std::memory_order_acquire);
    for (uint32_t i = 0; i < AM_ComplexUpdates::kRoom; ++i)
        complexOut.entries[i] = complexRing[i].load(std::memory_order_acquire);
    return &complexOut;
}

// --------------------------------------------------- processing callback

void AM_ParaMan::processBlock()
{
    if (!header)
        return;
    // If another thread is applying a direct set, this block is left out instead of waiting.
    // Queued and deferred sets stay where they are for the next callback.
    if (route.load(std::memory_order_acquire) != kRouteLive && !becomeLive())
        return;
    trace("in", nullptr);
    // The callback takes what waits once, at its start; the sets it makes
    // itself (the metaparameters' targets) take nothing more.
    const HandOverBusy busy(handOverBusy);
    applyWaitingSets();
    if (header->resync)
    {
        // The request is cleared before the work, so one raised while syncMetaTargets runs is kept
        // for the next block.
        header->resync = 0;
        syncMetaTargets();
    }
    // The ramps write this block's values before the offsets are applied. The dirty mark must stay
    // up until applyMetaOffsets has run and is taken down only after it.
    applyRamps();
    applyMetaOffsets();
    header->dirty = 0;
    clampTouchedTargets();
    trace("out", nullptr);
}

void AM_ParaMan::takeWaitingSets()
{
    // Nothing is taken while another drain is under way or while the audio thread does not have
    // the route.
    if (!header || handOverBusy || route.load(std::memory_order_acquire) != kRouteLive)
        return;
    // A set applied from here may have its module set another parameter:
    // that one comes after them anyway, and the queue is drained once.
    const HandOverBusy busy(handOverBusy);
    applyWaitingSets();
}

void AM_ParaMan::applyWaitingSets()
{
    // The hold comes first, so that all sets applied below are immediate. Then follow the sets
    // kept in deferred, the queued ones, and last the data blocks.
    if (holdRequested.exchange(false, std::memory_order_acq_rel))
        header->activeRampCount = -1;
    // Without a process context the rate falls back to 44100.
    const float rate = manager && manager->getProcessContext()
                           ? manager->getProcessContext()->sampleRate
                           : 44100.0f;
    for (int32_t k = 0; k < deferredCount; ++k)
        applySet(deferred[k].id, deferred[k].value, rate, deferred[k].immediate);
    deferredCount = 0;
    drainQueuedSets();
    drainQueuedBlocks();
}

void AM_ParaMan::drainQueuedSets()
{
    const float rate = manager && manager->getProcessContext()
                           ? manager->getProcessContext()->sampleRate
                           : 44100.0f;
    setQueue.drain([&](int32_t id, float value, bool immediate)
                   { applySet(id, value, rate, immediate); });
}

void AM_ParaMan::returnToDirectSets()
{
    // The lock keeps other setting threads out for the whole change-over. A route that is not live
    // has nothing to hand back, so the call may be repeated.
    std::lock_guard<AM_STD::RecursiveMutex> guard(producerLock);
    if (route.load(std::memory_order_acquire) != kRouteLive)
        return;
    // While the route is direct, becomeLive fails and no callback can touch the ramps or the
    // deferred sets. It must not go to idle before the work below is done.
    route.store(kRouteDirect, std::memory_order_release);
    if (holdRequested.exchange(false, std::memory_order_acq_rel) && header)
        header->activeRampCount = -1;
    for (int32_t k = 0; k < deferredCount; ++k)
        applySet(deferred[k].id, deferred[k].value, 44100.0f, deferred[k].immediate);
    deferredCount = 0;
    drainQueuedSets();
    drainQueuedBlocks();
    // The ramps on their way end at their targets: no callback carries them
    // on while the host does not process, and the first block after it
    // would play the rest of each ramp.
    if (header && header->activeRampCount > 0)
    {
        // One step left means that the applyRamps call below stores each target, writes it to the
        // storage and empties the list.
        for (int32_t k = 0; k < header->activeRampCount; ++k)
            header->ramps[header->activeList[k]].remaining = 1;
        applyRamps();
    }
    route.store(kRouteIdle, std::memory_order_release);
}

void AM_ParaMan::applyRamps()
{
    // The block that ends a hold moves no ramp. It only sets the list back to empty, and from then
    // on sets may ramp again.
    if (header->activeRampCount == -1)
    {
        header->activeRampCount = 0;
        return;
    }
    if (header->activeRampCount > 0)
        runPendingChunks();
    int32_t updatedCount = 0;
    int32_t k = 0;
    while (k < header->activeRampCount)
    {
        AM_RampRecord& ramp = header->ramps[header->activeList[k]];
        const int32_t id = ramp.paramID;
        const ParamInfo& info = table[id];
        bool removed = false;
        if (--ramp.remaining <= 0)
        {
            ramp.remaining = -1;
            // The last step stores the target itself and not one more increment, so rounding
            // errors from the steps before it do not remain.
            AM_Relaxed::storeFloat(&header->values[id], ramp.target);
            // The last entry takes the place of the finished one, so k must not move on. If the
            // first of [4, 7, 9] ends, the list becomes [9, 7] and 9 is looked at next.
            header->activeList[k] = header->activeList[--header->activeRampCount];
            removed = true;
        }
        else
        {
            float value = header->values[id] + ramp.increment;
            // A step over the end comes in again at the other side: in a range of 0 to 360, 355
            // plus 10 is 365 and becomes 5.
            if (info.flags & AM_ParamFlag::kWraps)
            {
                const float range = info.maxValue - info.minValue;
                if (value > info.maxValue)
                    value -= range;
                else if (value < info.minValue)
                    value += range;
            }
            AM_Relaxed::storeFloat(&header->values[id], value);
        }
        // While this method runs, a parameter's tag is its place in the updated list. The loop
        // below sets it back to -1.
        header->tags[id] = updatedCount;
        header->updated[updatedCount++] = id;
        if (!removed)
            ++k;
    }
    // The storage is written in a second pass, after all ramps have stepped, so header->values is
    // complete for this block before the first write.
    for (int32_t n = updatedCount; n-- > 0;)
    {
        const int32_t id = header->updated[n];
        writeStorage(id, header->values[id]);
        header->tags[id] = -1;
    }
}

// --------------------------------------------------------- messages

void AM_ParaMan::receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                                void* pointer)
{
    switch (message)
    {
        case AM_Msg::kModulePreset:
            if (pointer)
            {
                // The state text is applied to the module named in the message by selecting it for
                // the time of the call. The user's selection is put back afterwards, and no
                // selection message goes out.
                const int32_t previous = selectedModule;
                selectedModule = static_cast<int32_t>(argument);
                const char* text = static_cast<const char*>(pointer);
                setStateInfo(text, static_cast<int32_t>(std::strlen(text)), 2);
                selectedModule = previous;
            }
            break;
        case AM_Msg::kModuleSelected:
            // Quiet, because this answers a selection message, and sending another would start the
            // exchange again.
            selectModule(static_cast<int32_t>(argument), true);
            break;
        case AM_Msg::kPresetParsing:
            presetParseFlag = true;
            break;
        default:
            break;
    }
    // The base class gets every message, including those handled above.
    AM_ParameterInterface::receiveMessage(sender, message, argument, pointer);
}

void AM_ParaMan::selectModule(int32_t module, bool quiet)
{
    // The message is sent only on a real change and before the fields are written, so a receiver
    // that asks during it still finds the old selection.
    if (!quiet && module != contextFields.selectedModule)
        sendMessage(0, AM_Msg::kModuleSelected, static_cast<uint32_t>(module), nullptr);
    selectedModule = module;
    contextFields.selectedModule = module;
}

void AM_ParaMan::reset()
{
    // The message goes out once at most: the flag is set before sending, so a reset called from
    // within it does nothing.
    if (patchProject >= 6 && !resetMessageSent)
    {
        resetMessageSent = true;
        sendMessage(0, AM_Msg::kProjectReset, 0, nullptr);
    }
}

void AM_ParaMan::receiveInterComMessage(const char* subject, const char* body)
{
    if (!subject || !table || !header)
        return;
    const bool lock = std::strcmp(subject, AM_InterComSubject::kLockParameter) == 0;
    const bool unlock = std::strcmp(subject, AM_InterComSubject::kUnlockParameter) == 0;
    int32_t id = -1;
    // The body is parsed only for the two known subjects. It must be an ID within the table, and
    // anything else is ignored without a log line.
    if ((!lock && !unlock) || !parseDecimal(body, &id) || id < 0 || id >= header->count)
        return;
    ParamInfo& info = table[id];
    if (lock)
    {
        info.flags |= AM_ParamFlag::kLocked;
        AM_STD::log("locked %s", info.longName);
    }
    else
    {
        info.flags &= ~AM_ParamFlag::kLocked;
        AM_STD::log("unlocked %s", info.longName);
    }
}

// ---------------------------------------------------------- lookups

int32_t AM_ParaMan::findModule(const char* name)
{
    if (!name)
        return -1;
    if (std::strcmp(name, "Current") == 0)
        return currentModule;
    // A selection of 0 or below counts as none and falls back to the current module.
    if (std::strcmp(name, "Selected") == 0)
        return selectedModule > 0 ? selectedModule : currentModule;
    const int32_t count = manager ? manager->getNumModules() : 0;
    if (count <= 0)
        return -1;
    // The search starts at the last hit, which makes repeated lookups of one module short.
    // lastModuleHit is a position in the manager's list, while the value returned is the entry's
    // moduleIndex, and the two must not be mixed.
    const int32_t start = lastModuleHit >= 0 && lastModuleHit < count ? lastModuleHit : 0;
    // The exact comparison runs over all modules before the loose one starts, so a loose match
    // early in the list cannot hide an exact one further on.
    for (int32_t pass = 0; pass < 2; ++pass)
    {
        for (int32_t k = 0; k < count; ++k)
        {
            // With 5 modules and a start of 3 the first pass visits 3, 4, 0, 1, 2. The loose pass
            // goes from 0 upwards, so its result does not depend on earlier lookups.
            const int32_t i = pass == 0 ? (start + k) % count : k;
            const AM_ModuleInfo* entry = manager->getModuleInfo(i);
            if (!entry)
                continue;
            const bool hit = pass == 0 ? std::strcmp(entry->displayName, name) == 0
                                       : looseMatch(entry->displayName, name);
            if (hit)
            {
                lastModuleHit = i;
                return entry->moduleIndex;
            }
        }
    }
    return -1;
}

int32_t AM_ParaMan::findParameterInModule(int32_t module, const char* name)
{
    AM_AudioObject* object = moduleOf(module);
    if (!object || !name || !header)
        return -1;
    const int32_t first = object->getParameterBase();
    int32_t count = object->getParameterCount();
    if (first < 0 || first >= header->count)
        return -1;
    // The module's range is cut to the table, so that no ID formed below lies outside it.
    if (count > header->count - first)
        count = header->count - first;
    if (count <= 0)
        return -1;
    const int32_t start =
        lastParameterHit >= first && lastParameterHit < first + count ? lastParameterHit : first;
    for (int32_t pass = 0; pass < 2; ++pass)
    {
        for (int32_t k = 0; k < count; ++k)
        {
            // IDs count over the whole table. For a module with base 100, 10 parameters and a last
            // hit of 107, the order is 107 to 109 and then 100 to 106. Both passes start there, so
            // among several loose matches the last hit can decide.
            const int32_t id = first + (start - first + k) % count;
            const char* stored = table[id].longName;
            const bool hit = pass == 0 ? std::strcmp(stored, name) == 0 : looseMatch(stored, name);
            if (hit)
            {
                lastParameterHit = id;
                return id;
            }
        }
    }
    return -1;
}

// ------------------------------------------------------- preset reader

int32_t AM_ParaMan::getParsePosition()
{
    return parsePosition;
}

void AM_ParaMan::setParsePosition(int32_t position)
{
    parsePosition = position;
}

void AM_ParaMan::allowDeveloperLines(bool allow)
{
    developerLines = allow;
}

void AM_ParaMan::setMetadataSizes(int32_t author, int32_t description, int32_t usage,
                                  int32_t categories, int32_t features, int32_t character,
                                  int32_t bank)
{
    const int32_t asked[kMetadataCount] = {author,   description, usage, categories,
                                           features, character,   bank};
    for (int32_t i = 0; i < kMetadataCount; ++i)
    {
        const int32_t size = asked[i] > kMetadataMinimum[i] ? asked[i] : kMetadataMinimum[i];
        // An existing bank buffer is never replaced, whatever size is asked for, so its text and
        // any pointer to it stay valid.
        if (i == kBank && metadata[i])
            continue;
        // Buffers only grow. An author size of 100 is raised to 128 and keeps the first buffer,
        // while a description size of 600 gets a new one of 616 bytes.
        if (metadata[i] && metadataCapacity[i] >= size)
            continue;
        // The old text is not carried over, and pointers to the old buffer end here, so the sizes
        // must be set before the texts are filled in.
        if (metadata[i])
            AM_FREE(metadata[i]);
        metadata[i] = static_cast<char*>(AM_MALLOC(static_cast<size_t>(size) + 16));
        std::memset(metadata[i], 0, static_cast<size_t>(size) + 16);
        metadataCapacity[i] = size;
    }
}

void AM_ParaMan::resetPresetName()
{
    std::strcpy(presetFile, "initialize.qxp");
    presetRevision = kInitialPresetRevision;
}

// ---------------------------------------------------------- state codec

const char* AM_ParaMan::getStateInfo(int32_t* size, int32_t flag, const char* prefix)
{
    // The codec does the work on this object. Without one the size is set to 0 along with the null
    // result, so a caller that looks only at the size finds nothing to read.
    if (stateCodec)
        return stateCodec->getStateInfo(*this, size, flag, prefix);
    AM_STD::log("ALERT! AM_ParaMan::getStateInfo without a state codec");
    if (size)
        *size = 0;
    return nullptr;
}

void AM_ParaMan::setStateInfo(const char* text, int32_t length, int32_t mode)
{
    // A null text takes the same way out as a missing codec: a log line, and the state stays as it
    // is.
    if (stateCodec && text)
        stateCodec->setStateInfo(*this, text, length, mode);
    else
        AM_STD::log("ALERT! AM_ParaMan::setStateInfo without a state codec");
}

std::string AM_ParaMan::checkStateInfo(const char* text, int32_t length, AM_StateOrigin origin)
{
    // The missing codec is reported in the returned text itself, not in the log as in the methods
    // around it.
    if (!stateCodec)
        return "the parameter manager has no state codec";
    return stateCodec->checkStateInfo(*this, text, length, origin);
}

void* AM_ParaMan::createBinaryState(int32_t* size)
{
    if (stateCodec)
        return stateCodec->createBinaryState(*this, size);
    AM_STD::log("ALERT! AM_ParaMan::createBinaryState without a state codec");
    if (size)
        *size = 0;
    return nullptr;
}

bool AM_ParaMan::applyBinaryState(const void* snapshot)
{
    // False covers a missing codec and a null snapshot, and in both cases nothing has been
    // changed.
    if (stateCodec && snapshot)
        return stateCodec->applyBinaryState(*this, snapshot);
    AM_STD::log("ALERT! AM_ParaMan::applyBinaryState without a state codec");
    return false;
}

void AM_ParaMan::collectBinaryChunks()
{
    if (stateCodec)
        stateCodec->collectBinaryChunks(*this);
    else
        AM_STD::log("ALERT! AM_ParaMan::collectBinaryChunks without a state codec");
}

void AM_ParaMan::createSetting(AM_SettingReport report, void* context)
{
    if (stateCodec)
        stateCodec->createSetting(*this, report, context);
    else
        AM_STD::log("ALERT! AM_ParaMan::createSetting without a state codec");
}
