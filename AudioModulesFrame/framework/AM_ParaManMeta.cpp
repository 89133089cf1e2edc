// The parameter manager's services beside the set path: metaparameters and
// their targets, the modulation usage words, and the meter watch.
#include "AudioModulesFrame/framework/AM_ParaMan.h"

#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_STD_Memory.h"
#include "AudioModulesFrame/framework/AM_ParaManOwner.h"
#include "AudioModulesFrame/framework/AM_ProcessContext.h"
#include "AudioModulesFrame/framework/AM_RelaxedValue.h"

#include <bit>
#include <cmath>

namespace
{

// Value in header->tags for a target whose storage already holds its value plus an offset in the
// current pass; -1 is the untouched state.
constexpr int32_t kTouchedTag = -3;
// Marks a pinned source in sourceUse. Ordinary counts stop at 254, so counting can never turn a
// source into a held one.
constexpr uint8_t kHeld = 255;

// Puts 23 usage bits into the mantissa of a float with the exponent of 1.0, so the result lies in
// [1, 2) and is never a NaN or a denormal: 0 gives 1.0, and bit 22 alone gives 1.5.
float usageFloat(uint32_t bits)
{
    return std::bit_cast<float>((bits & 0x7FFFFFu) | 0x3F800000u);
}

// The usage words into the process context, where the modules of the
// callback and an editor on its own thread read them: relaxed stores, since
// the callback writes them when it applies a selector's change.
void publishUsage(AM_ParaManOwner* manager, const uint32_t* bits)
{
    if (AM_ProcessContext* context = manager ? manager->getProcessContext() : nullptr)
    {
        AM_Relaxed::storeFloat(&context->modUsage[0], usageFloat(bits[0]));
        AM_Relaxed::storeFloat(&context->modUsage[1], usageFloat(bits[1]));
    }
}

} // namespace

// ------------------------------------------------------ metaparameters

int32_t AM_ParaMan::metaID(int32_t meta) const
{
    return header && meta >= 0 && meta < header->metaCount ? header->metaIDs[meta] : -1;
}

// Depths are percentages. The negative side flips the sign, so a positive negativeDepth raises the
// target as x falls: x = -100 with depth 0.5 gives +0.5, the same as x = 100 with positiveDepth
// 0.5.
float AM_ParaMan::metaOffset(float x, const AM_MetaTargetRecord& record) const
{
    return x > 0.0f ? x * record.positiveDepth * 0.01f : x * record.negativeDepth * -0.01f;
}

AM_MetaTargetRecord* AM_ParaMan::getMetaTargetRecord(int32_t meta, int32_t slot)
{
    if (!header || !header->targets || meta < 0 || meta >= layout.metas || slot < 0 ||
        slot >= layout.slots)
        return nullptr;
    // Records lie row by row, one row per metaparameter: with 4 slots, meta 2 slot 1 is record 9.
    // applyMetaOffsets uses the same index.
    return &header->targets[meta * layout.slots + slot];
}

// A valid ID attaches the slot, -2 keeps target and depths and only renews the offset, and any
// other value detaches. Without a record or a metaparameter nothing changes, not even the dirty
// mark.
void AM_ParaMan::setMetaTarget(int32_t meta, int32_t slot, int32_t parameter)
{
    AM_MetaTargetRecord* record = getMetaTargetRecord(meta, slot);
    const int32_t metaId = metaID(meta);
    if (!record || metaId < 0)
        return;
    header->dirty = 1;
    const float x = getParameterValue(metaId, false);
    if (parameter != -2)
    {
        const int32_t old = record->target;
        int32_t target = -1;
        // The depths span -r to r, r the target's range, while a target is
        // attached, and their definition's range once none is: a depth set
        // after a detach (an undo, a preset) is not held to the range of a
        // target the slot no longer has.
        const ParamInfo* depthDefinitions = AM_Core::targetTemplates() + 1;
        float minimum[2] = {depthDefinitions[0].minValue, depthDefinitions[1].minValue};
        float maximum[2] = {depthDefinitions[0].maxValue, depthDefinitions[1].maxValue};
        if (parameter >= 0 && parameter < header->count)
        {
            target = parameter;
            setParam(target, getParameterValue(target, false), 44100.0f, true);
            // A target from -12 to 12 has the range 24, so both depths may run from -24 to 24.
            const float range = table[target].maxValue - table[target].minValue;
            minimum[0] = minimum[1] = -range;
            maximum[0] = maximum[1] = range;
        }
        // Each slot owns kTargetParts consecutive parameters, the target first and its two depths
        // next, hence the + 1.
        const int32_t firstDepth = getParameterBase() + layout.firstTarget() +
                                   (meta * layout.slots + slot) * AM_Core::kTargetParts + 1;
        for (int32_t part = 0; part < 2; ++part)
        {
            const int32_t depthId = firstDepth + part;
            float& depth = part == 0 ? record->positiveDepth : record->negativeDepth;
            // The record is clamped even if the depth has no parameter ID; the skip below leaves
            // out only the descriptor and the value array.
            depth = depth > maximum[part] ? maximum[part]
                                          : (depth < minimum[part] ? minimum[part] : depth);
            if (depthId < 0 || depthId >= header->count)
                continue;
            table[depthId].minValue = minimum[part];
            table[depthId].maxValue = maximum[part];
            AM_Relaxed::storeFloat(&header->values[depthId], depth);
        }
        // applyMetaOffsets no longer visits a target that has lost its last slot, so the storage
        // would keep the last sum written there. The former target is therefore set again to its
        // own value.
        if (target != old && old >= 0 && old < header->count)
        {
            setParam(old, getParameterValue(old, false), 44100.0f, true);
            header->resync = 1;
        }
        record->target = target;
    }
    record->offset = record->target >= 0 ? metaOffset(x, *record) : 0.0f;
    setParam(metaId, x, 44100.0f, false);
}

// Goes through setMetaTarget so that former targets are set again and the depths return to their
// definition's range.
void AM_ParaMan::clearMetaTargets()
{
    for (int32_t meta = 0; meta < layout.metas; ++meta)
        for (int32_t slot = 0; slot < layout.slots; ++slot)
            setMetaTarget(meta, slot, -1);
}

// Writes the plain values, without offsets, back to the storage of the meta-targetable floats.
// Modulated targets differ from their value and lose their offset until applyMetaOffsets adds it
// again.
void AM_ParaMan::syncMetaTargets()
{
    if (!header)
        return;
    for (int32_t k = 0; k < header->metaTargetableCount; ++k)
    {
        const int32_t id = header->metaTargetable[k];
        void* storage = header->storage[id];
        if (!storage)
        {
            AM_STD::log("ALERT! Metaparam has nullptr %d: %s", id, table[id].longName);
            continue;
        }
        const float stored = AM_Relaxed::loadFloat(storage);
        const float current = header->values[id];
        if (stored != current)
        {
            AM_STD::log("Updating %s %f -> %f", table[id].longName, stored, current);
            AM_Relaxed::storeFloat(storage, current);
        }
    }
}

// Needs a laid-out state, as header is not tested. The first slot to reach a target writes value
// plus offset and later ones add to it, so sums may leave the range until clampTouchedTargets
// runs. Clamping at the end matters: in a range of 0 to 1, 0.5 + 0.7 - 0.4 gives 0.8, but clamping
// each step would give 0.6.
void AM_ParaMan::applyMetaOffsets()
{
    // Tags of the previous pass must be cleared by now, or this pass would add to the old sum
    // instead of starting from the value.
    header->touchedCount = 0;
    for (int32_t meta = 0; meta < header->metaCount; ++meta)
    {
        const float x = header->values[header->metaIDs[meta]];
        for (int32_t slot = 0; slot < layout.slots; ++slot)
        {
            AM_MetaTargetRecord& record = header->targets[meta * layout.slots + slot];
            const int32_t target = record.target;
            if (target < 0 || target >= header->count)
                continue;
            const float offset = metaOffset(x, record);
            record.offset = offset;
            void* storage = header->storage[target];
            if (!storage)
                continue;
            if (header->tags[target] != kTouchedTag)
            {
                AM_Relaxed::storeFloat(storage, header->values[target] + offset);
                header->tags[target] = kTouchedTag;
                if (header->touchedCount < AM_ParaManState::kTouchedRoom)
                    header->touched[header->touchedCount++] = target;
            }
            else
            {
                AM_Relaxed::storeFloat(storage, AM_Relaxed::loadFloat(storage) + offset);
            }
        }
    }
}

// Second half of the pass begun by applyMetaOffsets; an entry whose tag has changed since is left
// alone.
void AM_ParaMan::clampTouchedTargets()
{
    for (int32_t k = 0; k < header->touchedCount; ++k)
    {
        const int32_t id = header->touched[k];
        if (header->tags[id] != kTouchedTag)
            continue;
        const float minimum = table[id].minValue;
        const float maximum = table[id].maxValue;
        void* storage = header->storage[id];
        const float x = AM_Relaxed::loadFloat(storage);
        // A clamp without branches. For 0 to 1, x = 1.1 gives (1.1 + 1 + 0 - 0.1) / 2 = 1, x =
        // -0.2 gives (0.2 + 1 + 0 - 1.2) / 2 = 0, and 0.5 stays 0.5.
        AM_Relaxed::storeFloat(
            storage, (std::fabs(x - minimum) + maximum + minimum - std::fabs(x - maximum)) * 0.5f);
        header->tags[id] = -1;
    }
}

// ---------------------------------------------------- modulation usage

namespace
{

// Each word holds 23 sources, as many as usageFloat can carry: source 30 is bit 6 of the second
// word. Source 0, "none", has no bit, and sources above 46 are ignored.
void setUsageBit(uint32_t* bits, int32_t source, bool on)
{
    uint32_t* word = nullptr;
    int32_t bit = 0;
    if (source >= 1 && source <= 23)
    {
        word = &bits[0];
        bit = source - 1;
    }
    else if (source >= 24 && source <= 46)
    {
        word = &bits[1];
        bit = source - 24;
    }
    if (!word)
        return;
    if (on)
        *word |= 1u << bit;
    else
        *word &= ~(1u << bit);
}

} // namespace

// Pins a source as used: countModSource leaves the mark alone and updateModUsage carries it
// through a recount.
void AM_ParaMan::holdModSource(int32_t source)
{
    runPendingChunks();
    if (source < 1 || source > kMaxModSource)
        return;
    sourceUse[source] = kHeld;
    setUsageBit(usageBits, source, true);
    publishUsage(manager, usageBits);
}

// Keeps one count per source, so with two selectors on a source the bit stays set when one of them
// leaves. Counts stay within 0 to 254.
void AM_ParaMan::countModSource(int32_t source, bool add)
{
    runPendingChunks();
    if (source < 1 || source > kMaxModSource)
        return;
    uint8_t& count = sourceUse[source];
    if (count != kHeld)
    {
        if (add && count < kHeld - 1)
            ++count;
        else if (!add && count > 0)
            --count;
    }
    setUsageBit(usageBits, source, count > 0);
    publishUsage(manager, usageBits);
}

// A held source reports 255, which is a mark and not a number of users.
int32_t AM_ParaMan::getSourceUseCount(int32_t source) const
{
    return source >= 1 && source <= kMaxModSource ? sourceUse[source] : 0;
}

// Rebuilds the counts from the selectors' stored values; held sources survive, all other counts
// restart at 0.
void AM_ParaMan::updateModUsage(bool resetInactive)
{
    runPendingChunks();
    usageBits[0] = usageBits[1] = 0;
    for (int32_t s = 1; s <= kMaxModSource; ++s)
    {
        if (sourceUse[s] == kHeld)
            setUsageBit(usageBits, s, true);
        else
            sourceUse[s] = 0;
    }
    if (header && table)
    {
        for (int32_t id : selectorIDs)
        {
            const ParamInfo& info = table[id];
            void* storage = header->storage[id];
            if (!storage)
                continue;
            const int32_t value = AM_Relaxed::loadInt(storage);
            if (value == 0)
                continue;
            // A module of kind kGatedByModUsage counts as running without shouldRun being asked.
            AM_AudioObject* module = moduleOf(info.moduleIndex);
            const bool running = module && (module->hasKind(AM_Kind::kGatedByModUsage) ||
                                            module->shouldRun(module->getModuleIndex()));
            // A reset selector is not counted, even if its default names a source. Without
            // resetInactive, selectors of modules that don't run still count.
            if (!running && resetInactive)
            {
                AM_Relaxed::storeFloat(&header->values[id], info.defaultValue);
                writeStorage(id, info.defaultValue);
                continue;
            }
            int32_t source = value;
            // Here the value is a position in reducedList: with {0, 3, 7}, value 2 means source 7.
            // A position outside the list becomes 0, which countModSource ignores.
            if (info.flags & AM_ParamFlag::kReducedSources)
                source = value >= 0 && value < reducedCount ? reducedList[value] : 0;
            countModSource(source, true);
        }
    }
    // countModSource has published after each count; this call also covers the case where no
    // selector counted and the cleared words must still go out.
    publishUsage(manager, usageBits);
}

// --------------------------------------------------------- meter watch

void AM_ParaMan::releaseMeters()
{
    if (meterIDs)
        AM_FREE(meterIDs);
    if (meterValues)
        AM_FREE(meterValues);
    // The count must drop to 0 with the pointers: prepareMeters counts up from it, and checkMeters
    // then has nothing to visit.
    meterIDs = nullptr;
    meterValues = nullptr;
    meterCount = 0;
}

// Counts the meters first and fills exactly sized arrays second, so both loops must keep the same
// type test.
void AM_ParaMan::prepareMeters()
{
    releaseMeters();
    const int32_t n = header ? header->count : 0;
    for (int32_t id = 0; id < n; ++id)
        if (table[id].type == AM_ParamType::kMeter)
            ++meterCount;
    if (meterCount > 0)
    {
        meterIDs = static_cast<int32_t*>(AM_MALLOC(sizeof(int32_t) * meterCount));
        meterValues = static_cast<float*>(AM_MALLOC(sizeof(float) * meterCount));
        int32_t k = 0;
        for (int32_t id = 0; id < n; ++id)
        {
            if (table[id].type != AM_ParamType::kMeter)
                continue;
            // The value at set-up counts as reported: only changes are.
            meterIDs[k] = id;
            const void* storage = header->storage[id];
            meterValues[k] = storage ? AM_Relaxed::loadFloat(storage) : header->values[id];
            ++k;
        }
    }
    if (meterInterval < 1)
        meterInterval = kDefaultMeterInterval;
    meterCounter = 0;
}

// The running counter is kept. With 900 samples counted and the interval cut to 400, the next 100
// samples trigger a check and leave 1000 % 400 = 200.
void AM_ParaMan::setMeterInterval(int32_t samples)
{
    if (samples < 1)
    {
        if (meterInterval < 1)
            meterInterval = kDefaultMeterInterval;
        AM_STD::log("ALERT! AM_ParaMan::setMeterInterval %d refused, keeping %d", samples,
                    meterInterval);
        return;
    }
    meterInterval = samples;
}

// Checks at most once per call, however many intervals the samples span. With an interval of 1000
// and blocks of 512, the second block reaches 1024, checks, and carries 24 over.
void AM_ParaMan::checkMeters(int32_t samples)
{
    if (samples <= 0 || meterInterval < 1)
        return;
    // Added in 64 bits, since the sum of two int32_t values could overflow.
    const int64_t counted = static_cast<int64_t>(meterCounter) + samples;
    if (counted < meterInterval)
    {
        meterCounter = static_cast<int32_t>(counted);
        return;
    }
    for (int32_t k = 0; k < meterCount; ++k)
    {
        const int32_t id = meterIDs[k];
        const void* storage = header->storage[id];
        const float value = storage ? AM_Relaxed::loadFloat(storage) : header->values[id];
        if (value != meterValues[k])
        {
            if (listener)
                listener->parameterChanged(id, value);
            // Remembered even without a listener, so one attached later hears only of later
            // changes.
            meterValues[k] = value;
        }
    }
    meterCounter = static_cast<int32_t>(counted % meterInterval);
}

void AM_ParaMan::setCpuLoad(float load)
{
    AM_Relaxed::storeFloat(&cpuLoad, load);
}
