// The parameter manager's set-up: the state block layout, the modulation
// source names, the table of every descriptor with its selector rules and
// ramps, the published IDs and the custom published table.
#include "AudioModulesFrame/framework/AM_ParaMan.h"

#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_STD_Memory.h"
#include "AudioModulesFrame/foundation/AM_STD_Text.h"
#include "AudioModulesFrame/framework/AM_ParaManOwner.h"
#include "AudioModulesFrame/framework/AM_ProcessContext.h"
#include "AudioModulesFrame/framework/AM_RelaxedValue.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <numeric>
#include <utility>
#include <vector>

namespace
{

// The characters of a display name a custom published table gives.
constexpr size_t kCustomNameChars = 22;

// Hands out count elements at the cursor and moves it past them: ten floats move it 40 bytes. It
// checks neither room nor alignment, so the caller must get the total and the order right.
template <typename T>
T* takeArray(uint8_t*& cursor, int64_t count)
{
    T* at = reinterpret_cast<T*>(cursor);
    cursor += static_cast<size_t>(count) * sizeof(T);
    return at;
}

// Returns null for an empty list. The strings are constructed in place because the allocation is
// raw memory.
AM_String32* makeNameList(const AM_ModSourceInfo* records, int32_t count)
{
    if (count <= 0)
        return nullptr;
    auto* list = static_cast<AM_String32*>(AM_MALLOC(sizeof(AM_String32) * count));
    for (int32_t i = 0; i < count; ++i)
        new (&list[i]) AM_String32(records[i].name);
    return list;
}

} // namespace

// ------------------------------------------------------------ sizing

AM_ParaMan::Counts AM_ParaMan::countTree()
{
    // Serves both getStateSize and setupParameters, so the block asked for and the block laid out
    // follow the same rules.
    Counts counts;
    AM_AudioObject* root = manager ? manager->getRootCircuit() : nullptr;
    // At least one source exists, the "none" at index 0, even without a manager.
    counts.sources = manager ? manager->getModulationSourceCount() : 1;
    if (counts.sources < 1)
        counts.sources = 1;
    if (!root)
        return counts;
    counts.parameters = root->countTreeParameters(true);
    ParamInfo info;
    for (int32_t id = 0; id < counts.parameters; ++id)
    {
        // A fresh record per ID keeps fields of the previous parameter from being counted again.
        info = ParamInfo();
        if (!root->copyTreeParameterInfo(id, &info))
            continue;
        // These counts are upper limits: collectDescriptors may still drop the smoothing of a
        // parameter without storage. The tests must match those in placeDescriptor, which fills
        // the arrays sized here.
        if (info.flags & AM_ParamFlag::kSmoothed)
            ++counts.smoothed;
        if (info.type == AM_ParamType::kFloat && (info.flags & AM_ParamFlag::kLearnable))
            ++counts.metaTargetable;
        if (info.type == AM_ParamType::kMeta)
            ++counts.metas;
    }
    return counts;
}

// Counts in 4-byte words and must cover what layOutState takes. Each parameter needs 7 words, two
// of them for its pointer, and each smoothed one 5: four for its ramp, one in activeList. The
// constant 100 words do not grow, so kStateHeaderBytes must fit in those 400 bytes. With n 10, s
// 2, f 3, g 2, m 5 and 8 targets the sum is 232 words, or 928 bytes.
int64_t AM_ParaMan::stateBytesFor(const Counts& counts) const
{
    const int64_t n = counts.parameters;
    const int64_t s = counts.smoothed;
    const int64_t f = counts.metaTargetable;
    const int64_t g = std::max(counts.metas, layout.metas);
    const int64_t targets = static_cast<int64_t>(layout.metas) * layout.slots;
    const int64_t m = counts.sources;
    return 4 * (s + 3 * n + (f + 100 + 4 * (targets + n + s)) + g + 3 * m);
}

int32_t AM_ParaMan::getStateSize()
{
    // setupParameters counts again, so a tree that needs more room by then is refused in
    // layOutState.
    reserved = countTree();
    return static_cast<int32_t>(stateBytesFor(reserved));
}

bool AM_ParaMan::layOutState(const Counts& counts)
{
    const int64_t needed = stateBytesFor(counts);
    // stateStride is in 4-byte words. On refusal header stays null, which the methods that test it
    // take as not set up.
    if (!state || static_cast<int64_t>(stateStride) * 4 < needed)
    {
        AM_STD::log("ALERT! AM_ParaMan::setupParameters: state block of %d bytes, %d needed",
                    stateStride * 4, static_cast<int32_t>(needed));
        return false;
    }
    auto* base = reinterpret_cast<uint8_t*>(state);
    // Zero is the wrong start for some fields: tags, ramp indices and targets use -1 for none and
    // are set later in the set-up.
    std::memset(base, 0, static_cast<size_t>(needed));
    header = reinterpret_cast<AM_ParaManState*>(base);
    uint8_t* cursor = base + kStateHeaderBytes;
    const int64_t n = counts.parameters;
    const int64_t targets = static_cast<int64_t>(layout.metas) * layout.slots;
    header->count = counts.parameters;
    // The pointers first, so that they stay 8-byte aligned.
    header->storage = takeArray<void*>(cursor, n);
    // The arrays follow each other without gaps, so a new one here needs its own term in
    // stateBytesFor.
    header->values = takeArray<float>(cursor, n);
    header->smootherIndex = takeArray<int32_t>(cursor, n);
    header->activeList = takeArray<int32_t>(cursor, counts.smoothed);
    header->ramps = takeArray<AM_RampRecord>(cursor, counts.smoothed);
    header->targets = takeArray<AM_MetaTargetRecord>(cursor, targets);
    header->tags = takeArray<int32_t>(cursor, n);
    header->updated = takeArray<int32_t>(cursor, n);
    header->metaTargetable = takeArray<int32_t>(cursor, counts.metaTargetable);
    header->published = takeArray<int32_t>(cursor, n);
    // The same maximum as in stateBytesFor: there is room for each metaparameter found, and for
    // the layout's number if fewer were found.
    header->metaIDs = takeArray<int32_t>(cursor, std::max(counts.metas, layout.metas));
    sourceFirstOutput = takeArray<int32_t>(cursor, counts.sources);
    sourceOutputCount = takeArray<int32_t>(cursor, counts.sources);
    reducedList = takeArray<int32_t>(cursor, counts.sources);
    header->metaCount = 0;
    header->slotsPerMeta = layout.slots;
    header->activeRampCount = 0;
    return true;
}

// ------------------------------------------------------------- sources

void AM_ParaMan::collectSources()
{
    const int32_t m = reserved.sources;
    sourceCount = m;
    // The source records have an allocation of their own, while the index lists filled below lie
    // in the state block.
    sources = static_cast<AM_ModSourceInfo*>(AM_MALLOC(sizeof(AM_ModSourceInfo) * m));
    for (int32_t i = 0; i < m; ++i)
    {
        // Each record is marked before the message goes out, so the ones no module fills can be
        // recognised afterwards.
        std::memset(&sources[i], 0, sizeof sources[i]);
        std::strcpy(sources[i].name, "undefined");
    }
    std::strcpy(sources[0].name, "none");
    sources[0].flags = AM_ModSourceFlag::kMaskable;
    sendMessage(0, AM_Msg::kModSourceNames, 1, sources);
    // Source 0 was filled above and is not checked. A record is reported only if name, flags and
    // count are all untouched.
    for (int32_t i = 1; i < m; ++i)
        if (std::strcmp(sources[i].name, "undefined") == 0 && sources[i].flags == 0 &&
            sources[i].count == 0)
            AM_STD::log("ModulationSourceNames[ %d ] %s not initialized", i, sources[i].name);

    sourceMask[0] = sourceMask[1] = 0;
    // -1 stands for a category without a source; applySelectorRules then leaves the selector's
    // default alone.
    for (int32_t& first : categoryFirst)
        first = -1;
    firstBit23Source = 0;
    reducedBit20Position = 0;
    reducedCount = 0;
    bool bit23Found = false;
    bool bit20Found = false;
    int32_t running = 0;
    for (int32_t i = 0; i < m; ++i)
    {
        const uint32_t flags = sources[i].flags;
        // A running sum of the counts: counts 0, 2, 1 give the first outputs 0, 0, 2.
        sourceFirstOutput[i] = running;
        sourceOutputCount[i] = static_cast<int32_t>(sources[i].count);
        running += static_cast<int32_t>(sources[i].count);
        // Bits count from source 0, 23 in the first word and up to 32 in the second: source 30 is
        // bit 7 of the second word, and sources from 55 on have no bit.
        if (flags & AM_ModSourceFlag::kInContextMask)
        {
            if (i < 23)
                sourceMask[0] |= 1u << i;
            else if (i - 23 < 32)
                sourceMask[1] |= 1u << (i - 23);
        }
        // Sources and selectors keep the category in the same flag bits, which is what lets a
        // selector's category index categoryFirst.
        const int32_t category = static_cast<int32_t>((flags & AM_ParamFlag::kSourceCategoryMask) >>
                                                      AM_ParamFlag::kSourceCategoryShift);
        if (categoryFirst[category] < 0)
            categoryFirst[category] = i;
        // The first source with the flag wins; if none has it, index 0 remains.
        if ((flags & AM_ModSourceFlag::kDefault) && !bit23Found)
        {
            bit23Found = true;
            firstBit23Source = i;
        }
        if (flags & AM_ModSourceFlag::kReduced)
        {
            // Stores the position in the reduced list, not the source index, and so must run
            // before reducedCount is raised: with reduced sources 2, 5, 9 and 5 preferred it is 1.
            if ((flags & AM_ModSourceFlag::kPreferred) && !bit20Found)
            {
                bit20Found = true;
                reducedBit20Position = reducedCount;
            }
            reducedList[reducedCount++] = i;
        }
    }
    if (reducedCount > 0)
    {
        reducedSources =
            static_cast<AM_ModSourceInfo*>(AM_MALLOC(sizeof(AM_ModSourceInfo) * reducedCount));
        // Same order as reducedList, so one selector value finds both the source and its name.
        for (int32_t k = 0; k < reducedCount; ++k)
            reducedSources[k] = sources[reducedList[k]];
    }
    sourceNameList = makeNameList(sources, m);
    reducedNameList = makeNameList(reducedSources, reducedCount);
}

// Needs the results of collectSources. The rules overwrite one another, so their order decides:
// for the default, the category comes first, then kPreferredSource, and kDefaultSource has the
// last word.
void AM_ParaMan::applySelectorRules(ParamInfo& info)
{
    // Only a message; the rules below apply either way.
    if (manager && !manager->hasModSources())
        AM_STD::log("%s has Modsoucres, please add\nProcessDescription.hasModSources = "
                    "true;\nto constructor to enable CTRL A/B preferences",
                    manager->getProductName() ? manager->getProductName() : "");
    // A maximum of 0 means the descriptor gives none; any other maximum is kept unless the reduced
    // rule replaces it.
    if (info.maxValue == 0.0f)
    {
        AM_AudioObject* module = moduleOf(info.moduleIndex);
        // A module with two or more voices and its own outputs may choose only sources before
        // them, or up to its last one with kOwnSources. With first output 5 and three outputs, the
        // maximum is 4 or 7.
        if (module && module->getModulationOutputs() > 0 && module->getVoices() >= 2)
            info.maxValue = static_cast<float>(module->getFirstModulationOutput() - 1 +
                                               ((info.displayFlags & AM_ParamOption::kOwnSources)
                                                    ? module->getModulationOutputs()
                                                    : 0));
        else
            info.maxValue = static_cast<float>(sourceCount - 1);
    }
    info.minValue = 0.0f;
    const uint32_t category =
        (info.flags & AM_ParamFlag::kSourceCategoryMask) >> AM_ParamFlag::kSourceCategoryShift;
    if (category != 0 && categoryFirst[category] >= 0)
        info.defaultValue = static_cast<float>(categoryFirst[category]);
    // The value is then a position in reducedList, so this replaces any maximum found above.
    if (info.flags & AM_ParamFlag::kReducedSources)
        info.maxValue = static_cast<float>(reducedCount - 1);
    if (info.flags & AM_ParamFlag::kPreferredSource)
        info.defaultValue = static_cast<float>(reducedBit20Position);
    if (info.flags & AM_ParamFlag::kDefaultSource)
        info.defaultValue = static_cast<float>(firstBit23Source);
    if (category == AM_ParamFlag::kMaskedCategory)
    {
        for (uint32_t& word : info.sourceMask)
            word = 0;
        // One bit per source in 32-bit words, up to 128 sources: source 37 is bit 5 of word 1.
        for (int32_t i = 0; i < sourceCount && i < 128; ++i)
            if (sources[i].flags & AM_ModSourceFlag::kMaskable)
                info.sourceMask[i / 32] |= 1u << (i % 32);
        info.maskInUse = 1;
    }
}

// ---------------------------------------------------------- descriptors

void AM_ParaMan::collectDescriptors()
{
    // Relies on the null tests of setupParameters for manager and root, and on collectSources
    // having run.
    AM_AudioObject* root = manager->getRootCircuit();
    const int32_t n = header->count;
    std::vector<std::pair<void*, int32_t>> pointers;
    pointers.reserve(static_cast<size_t>(n));
    selectorIDs.clear();
    smoothedCount = 0;
    int32_t metaTargetable = 0;
    int32_t metas = 0;
    // Differs from -1 too, so a first parameter without a module still counts as a change.
    int32_t previousModule = -2;
    firstAfterMetas = 0;
    for (int32_t id = 0; id < n; ++id)
    {
        ParamInfo& info = table[id];
        root->copyTreeParameterInfo(id, &info);
        // The ID is the position in the tree, whatever the descriptor carried; buildPublishedIDs
        // checks later that it still holds.
        info.ParamID = static_cast<uint32_t>(id);
        void* storage = root->getTreeParameterPointer(id);
        if (storage)
            pointers.emplace_back(storage, id);
        // Has to come before placeDescriptor, which would otherwise give a ramp to a parameter
        // with nothing to write to.
        if ((info.flags & AM_ParamFlag::kSmoothed) && !storage)
        {
            info.flags &= ~AM_ParamFlag::kSmoothed;
            AM_STD::log("ALERT! Can't smooth %d/%s with NULL pointer", id, info.longName);
        }
        // Data blocks are reached through their module each time: their
        // buffers may be replaced.
        header->storage[id] = info.isDataBlock() ? nullptr : storage;
        header->tags[id] = -1;
        // The first ID of a run becomes the module's parameter base. The IDs of a module must
        // follow one another, since a second run would move the base.
        if (info.moduleIndex != previousModule)
        {
            previousModule = info.moduleIndex;
            if (AM_AudioObject* module = moduleOf(info.moduleIndex))
            {
                module->setParameterBase(id);
                if (info.revision < module->getRevision())
                    info.revision = module->getRevision();
            }
        }
        if (info.flags & AM_ParamFlag::kModSource)
        {
            // Selectors without storage still get their limits but stay out of selectorIDs,
            // because updateModUsage reads the choice from storage.
            applySelectorRules(info);
            if (storage)
                selectorIDs.push_back(id);
        }
        placeDescriptor(id, info, &metas, &metaTargetable);
    }
    header->metaTargetableCount = metaTargetable;
    // metaIDs may hold more entries, but header->targets has only layout.metas rows, and
    // applyMetaOffsets walks metaCount of them.
    header->metaCount = std::min(metas, layout.metas);

    reportSharedStorage(pointers);
}

// A smoothed parameter takes the next ramp, a meta-targetable float joins
// its list, a metaparameter joins its list as the manager's, and a
// parameter reference reaches up to the last ID.
void AM_ParaMan::placeDescriptor(int32_t id, ParamInfo& info, int32_t* metas,
                                 int32_t* metaTargetable)
{
    // -1 stands for no ramp; without it the zeroed entry would point to ramp 0.
    header->smootherIndex[id] = -1;
    if (info.flags & AM_ParamFlag::kSmoothed)
    {
        // The ramps and the active list have room for reserved.smoothed entries. Past that the
        // flag is cleared, so it stays set only where a ramp exists.
        if (smoothedCount < reserved.smoothed)
        {
            header->smootherIndex[id] = smoothedCount;
            header->ramps[smoothedCount] = {id, 0.0f, -1, 0.0f};
            ++smoothedCount;
        }
        else
        {
            info.flags &= ~AM_ParamFlag::kSmoothed;
            AM_STD::log("ALERT! Can't smooth %d/%s: no ramp left", id, info.longName);
        }
    }
    if (info.type == AM_ParamType::kFloat && (info.flags & AM_ParamFlag::kLearnable) &&
        *metaTargetable < reserved.metaTargetable)
        header->metaTargetable[(*metaTargetable)++] = id;
    if (info.type == AM_ParamType::kMeta && *metas < std::max(reserved.metas, layout.metas))
    {
        header->metaIDs[*metas] = id;
        // The metaparameter changes hands: its module becomes this manager and its local index its
        // rank among the metaparameters. From here on moduleOf no longer finds the module that
        // declared it.
        info.moduleIndex = moduleIndex;
        info.localIndex = *metas;
        ++*metas;
        // Ends one past the last metaparameter: with metaparameters at 3 and 4 it is 5.
        firstAfterMetas = id + 1;
    }
    if (info.type == AM_ParamType::kReference)
        info.maxValue = static_cast<float>(header->count - 1);
}

// Sorted by address and then ID, each run of one address starts with its
// earliest parameter; every later one is reported against it.
void AM_ParaMan::reportSharedStorage(std::vector<std::pair<void*, int32_t>>& pointers)
{
    std::sort(pointers.begin(), pointers.end());
    size_t runStart = 0;
    // Starting at 1 lets an empty or one-entry list pass without a report. Null pointers were
    // never collected, so parameters without storage don't count as sharing.
    for (size_t k = 1; k < pointers.size(); ++k)
    {
        if (pointers[k].first != pointers[runStart].first)
        {
            runStart = k;
            continue;
        }
        const int32_t later = pointers[k].second;
        const int32_t earlier = pointers[runStart].second;
        AM_STD::log("Parm %d %s same ptr as param %d %s", later, table[later].longName, earlier,
                    table[earlier].longName);
    }
}

// ------------------------------------------------------- published IDs

void AM_ParaMan::buildPublishedIDs()
{
    const int32_t n = header->count;
    for (int32_t id = 0; id < n; ++id)
    {
        ParamInfo& info = table[id];
        AM_AudioObject* module = moduleOf(info.moduleIndex);
        const uint32_t revision = module ? module->getRevision() : 0;
        // The module's revision replaces a parameter's own below 1000; values from 1000 up are
        // kept.
        if (revision != 0 && info.revision < 1000)
            info.revision = revision;
    }
    std::vector<int32_t> order(static_cast<size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    // Equal revisions keep their ID order, so revisions 1, 2, 1 give the order 0, 2, 1. Parameters
    // added with a higher revision land behind the existing ones and leave their published numbers
    // alone.
    std::stable_sort(order.begin(), order.end(),
                     [this](int32_t a, int32_t b)
                     { return table[a].revision < table[b].revision; });
    publishedCount = 0;
    for (int32_t id : order)
    {
        ParamInfo& info = table[id];
        if (info.flags & AM_ParamFlag::kPublished)
        {
            // published maps a published number to its ID and spare maps back; all bits set in
            // spare mean not published.
            header->published[publishedCount] = id;
            info.spare = static_cast<uint32_t>(publishedCount++);
        }
        else
        {
            info.spare = 0xFFFFFFFFu;
        }
    }
    // Catches an ID changed since collectDescriptors, for instance by the product's
    // adjustParameters.
    for (int32_t i = 0; i < n; ++i)
        if (table[i].ParamID != static_cast<uint32_t>(i))
            AM_STD::log("ALERT! params_Info[ i ].ParamID %d != Param %d",
                        static_cast<int32_t>(table[i].ParamID), i);
}

// Only the first publishedCount entries count. The rest are zero, which would read as parameter 0,
// so a caller must not look for an end mark.
const int32_t* AM_ParaMan::getPublishedIDTable()
{
    return header ? header->published : nullptr;
}

// Reassigns the published numbers but never their count: entries of the custom table beyond
// publishedCount are ignored, and numbers it does not reach map to parameter 0.
void AM_ParaMan::setCustomParamTable(const AM_CustomPublishedTable* custom)
{
    if (!custom || !header || !table)
        return;
    const int32_t length = custom->getCount();
    for (int32_t j = 0; j < publishedCount; ++j)
    {
        const int32_t internal = j < length ? custom->getInternalIDFromPublished(j) : -1;
        if (internal < 0 || internal >= header->count)
        {
            if (j >= length)
                AM_STD::log("CustomParamTable::getInternalIDFromPublished out of bounds!");
            else
                AM_STD::log("ALERT! AM_ParaMan::setCustomParamTable: published %d has no "
                            "parameter",
                            j);
            // Parameter 0 fills the gap, which keeps the entry usable as an index into the table.
            header->published[j] = 0;
            continue;
        }
        header->published[j] = internal;
        ParamInfo& info = table[internal];
        info.spare = static_cast<uint32_t>(j);
        const char* name = custom->getDisplayName(j);
        if (name && *name)
        {
            // At most kCustomNameChars characters, of any script, within the
            // long name's room before its paired name.
            const size_t length =
                AM_STD::utf8PrefixLength(name, ParamInfo::kPairedNameOffset - 1, kCustomNameChars);
            // Clears the room before the paired name and nothing after it. The name is at most one
            // byte shorter than that room, so a terminating zero remains.
            std::memset(info.longName, 0, ParamInfo::kPairedNameOffset);
            std::memcpy(info.longName, name, length);
        }
    }
}

// ----------------------------------------------------------- set-up

void AM_ParaMan::setDefaults()
{
    for (int32_t id = 0; id < header->count; ++id)
    {
        // Only these four types get a default; meters, data blocks and other types keep what they
        // have.
        const uint32_t type = table[id].type;
        if (type == AM_ParamType::kInteger || type == AM_ParamType::kFloat ||
            type == AM_ParamType::kMeta || type == AM_ParamType::kReference)
            setParameterValue(id, table[id].defaultValue, 44100.0f, true);
    }
}

// Runs after setDefaults, so the preference wins over the value set there.
void AM_ParaMan::applyControllerDefaults()
{
    const int32_t base = getParameterBase() + layout.firstFixed();
    const float maximum = static_cast<float>(controllerNames.size()) - 1.0f;
    const int32_t ids[2] = {base + AM_Core::kControlA, base + AM_Core::kControlB};
    int32_t* choices[2] = {&controlA, &controlB};
    for (int32_t k = 0; k < 2; ++k)
    {
        const int32_t id = ids[k];
        if (id < 0 || id >= header->count)
            continue;
        ParamInfo& info = table[id];
        info.maxValue = maximum;
        const int32_t preferred = manager ? manager->getControllerDefault(k) : -1;
        // A preference past the end of the name list is cut to the last entry: with 10 names, 20
        // becomes 9. Without a preference (-1) the descriptor's default stays.
        if (preferred >= 0)
            info.defaultValue = static_cast<float>(preferred < static_cast<int32_t>(maximum)
                                                       ? preferred
                                                       : static_cast<int32_t>(maximum));
        *choices[k] = AM_Relaxed::toInt(info.defaultValue);
        header->values[id] = static_cast<float>(*choices[k]);
    }
}

// The data blocks of the modules take part in the hand-over of sets; the
// manager's own texts (file names, metadata) only the user-interface side
// reads, and a block of no size carries nothing to copy.
void AM_ParaMan::prepareBlockHandOver()
{
    std::vector<AM_ParamBlockQueue::Block> blocks;
    for (int32_t id = 0; id < header->count; ++id)
    {
        const ParamInfo& info = table[id];
        // For a data block maxValue is its size. The negated comparison also leaves out a NaN,
        // which a plain < 1 test would let through.
        if (!info.isDataBlock() || info.moduleIndex == getModuleIndex() || !(info.maxValue >= 1.0f))
            continue;
        blocks.push_back({id, static_cast<uint32_t>(info.maxValue)});
    }
    blockQueue.init(header->count, blocks);
}

void AM_ParaMan::setupParameters(AM_ProcessContext* context)
{
    // header marks a finished layout. A call that failed before it was set may be repeated, one
    // after it may not.
    if (header)
    {
        AM_STD::log("ALERT! AM_ParaMan::setupParameters called twice");
        return;
    }
    if (!manager || !manager->getRootCircuit() || !context)
    {
        AM_STD::log("ALERT! AM_ParaMan::setupParameters without an audio manager tree");
        return;
    }
    moduleTable = context->moduleTable;
    moduleCount = static_cast<int32_t>(context->moduleCount);
    // Counted afresh, because the tree may have changed since getStateSize.
    reserved = countTree();
    if (!layOutState(reserved))
        return;
    const int32_t n = header->count;
    // Room for at least one record, so a tree without parameters doesn't ask for zero bytes.
    table = static_cast<ParamInfo*>(AM_MALLOC(sizeof(ParamInfo) * (n > 0 ? n : 1)));
    for (int32_t i = 0; i < n; ++i)
    {
        new (&table[i]) ParamInfo();
        table[i].clearLinks();
    }
    header->paramsInfo = table;
    setQueue.init(n);
    // Before collectDescriptors, whose selector rules need the source count, the categories and
    // the reduced list.
    collectSources();
    context->bipolarLanes[0] = sourceMask[0];
    context->bipolarLanes[1] = sourceMask[1];
    collectDescriptors();
    // After the table is complete and before the published order is built, so changes to flags or
    // revisions still count there.
    manager->adjustParameters();
    buildPublishedIDs();
    prepareBlockHandOver();
    const int32_t targets = layout.metas * layout.slots;
    // 0 is a valid parameter ID, so the zeroed records would all target parameter 0 until marked
    // free.
    for (int32_t k = 0; k < targets; ++k)
        header->targets[k].target = -1;
    setDefaults();
    // Changes the channel layout only if it is still 0, so another default survives. The value is
    // set through the audio manager and not directly here.
    if (!manager->getMultichannelLayout())
    {
        const int32_t id = getParameterBase() + layout.firstFixed() + AM_Core::kChannelLayout;
        if (id >= 0 && id < n && getParameterValue(id, false) == 0.0f)
            manager->setParameterValue(id, 2.0f, false);
    }
    for (int32_t m = 0; m < moduleCount; ++m)
    {
        AM_AudioObject* module = moduleTable ? moduleTable[m] : nullptr;
        if (!module || !module->hasKind(AM_Kind::kAlwaysActive))
            continue;
        // Each output of an always active module is pinned, so no later recount drops it: a first
        // output of 8 with two outputs holds sources 8 and 9.
        for (int32_t o = 0; o < module->getModulationOutputs(); ++o)
            holdModSource(module->getFirstModulationOutput() + o);
    }
    applyControllerDefaults();
    // Comes last because it records the current meter values as already reported; changes made by
    // the steps above are then not sent to the listener.
    prepareMeters();
}
