// The audio object base: names, set-up messages, memory layout, parameter
// numbering, event chains, activity and randomisation.
#include "AudioModulesFrame/framework/AM_AudioObject.h"

#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_STD_Memory.h"
#include "AudioModulesFrame/framework/AM_AudioOwner.h"
#include "AudioModulesFrame/framework/AM_ConsoleLine.h"
#include "AudioModulesFrame/framework/AM_ProcessContext.h"

#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>

namespace
{

// Thread: audio. Calls process of the module that the record names.
void defaultProcess(uint32_t* chunkOffset, uint32_t* chunkLength, AM_RunRecord* record,
                    AM_ProcessContext* context)
{
    // A free function has no object of its own, so the module comes from the run record; record
    // and its module must both be set. getProcessFunction hands this function out as the default.
    record->module->process(chunkOffset, chunkLength, record, context);
}

// The long part of "Short: Long": after the first ':' and the character
// after it; the whole name without a ':'.
const char* longPart(const char* name)
{
    const char* colon = std::strchr(name, ':');
    if (!colon)
        return name;
    const char* rest = colon + 1;
    // "LFO: Wobble" gives "Wobble". The test keeps a name that ends in ':' from being read past
    // its terminator; it gives an empty string.
    return *rest ? rest + 1 : rest;
}

// The display name of the module directory: after the first ':' among all
// but the last two characters and one blank after it.
const char* displayPart(const char* name)
{
    const size_t length = std::strlen(name);
    // Written as i + 2 < length because length - 2 would wrap around for names shorter than two
    // characters. "A: B" has length 4, so i reaches the ':' at 1 and the result is "B"; "A:B" has
    // length 3, i stays at 0 and the whole name comes back.
    for (size_t i = 0; i + 2 < length; ++i)
    {
        if (name[i] == ':')
            return name[i + 1] == ' ' ? name + i + 2 : name + i + 1;
    }
    return name;
}

} // namespace

// ------------------------------------------------------------ event chains

void AM_MidiEventChain::receiveMidiEvent(int32_t, int32_t, float, float, int32_t) {}

// This link handles the event before the links behind it. passMidiEvent calls handleMidiEvent of
// the next link, so one call here runs down the rest of the chain, nesting one level deeper per
// link.
void AM_MidiEventChain::handleMidiEvent(int32_t type, int32_t id, float field1, float field2,
                                        int32_t timestamp)
{
    receiveMidiEvent(type, id, field1, field2, timestamp);
    passMidiEvent(type, id, field1, field2, timestamp);
}

void AM_MidiEventChain::passMidiEvent(int32_t type, int32_t id, float field1, float field2,
                                      int32_t timestamp)
{
    // A null nextMidi marks the end of the chain; linkMidiChain sets these pointers.
    if (nextMidi)
        nextMidi->handleMidiEvent(type, id, field1, field2, timestamp);
}

void AM_GateEventChain::receiveGateEvent(uint64_t, uint64_t, uint64_t, uint64_t, uint64_t) {}

// Works as the MIDI chain does, over its own pointer: a module can be in both chains, and the two
// are linked separately.
void AM_GateEventChain::handleGateEvent(uint64_t a, uint64_t b, uint64_t c, uint64_t d, uint64_t e)
{
    receiveGateEvent(a, b, c, d, e);
    passGateEvent(a, b, c, d, e);
}

void AM_GateEventChain::passGateEvent(uint64_t a, uint64_t b, uint64_t c, uint64_t d, uint64_t e)
{
    if (nextGate)
        nextGate->handleGateEvent(a, b, c, d, e);
}

// ----------------------------------------------------- construction, names

AM_AudioObject::AM_AudioObject(AM_AudioOwner* ownerManager, const char* name) : owner(ownerManager)
{
    // Assigned, not added, so this replaces whatever kind the base constructor left. Constructors
    // of derived classes run later and can add their own kinds on top.
    kind = AM_Kind::kAudioObject;
    AM_STD::sprintv(instanceName, "%s", name ? name : "untitled");
    size_t length = 0;
    // The short name is the text before the first ':', cut at kShortNameMax characters and then
    // stripped of blanks at its end: "Filter : Low pass" gives "Filter". A name that begins with
    // ':' gives an empty short name. shortName needs room for kShortNameMax characters and the
    // terminator.
    while (length < kShortNameMax && instanceName[length] && instanceName[length] != ':')
        ++length;
    while (length > 0 && instanceName[length - 1] == ' ')
        --length;
    std::memcpy(shortName, instanceName, length);
    shortName[length] = 0;
}

AM_AudioObject::~AM_AudioObject()
{
    if (sharedMemory)
    {
        // The record counts its holders: the object that created it is one, and setSharedMemory
        // adds one per further object. Whichever holder is destroyed last frees the data and the
        // record, so the creator may go before the others.
        if (--sharedMemory->holders <= 0)
        {
            AM_STD::log("%s deletes sharedMemoryRec of size %d", instanceName, sharedMemory->size);
            if (sharedMemory->data)
                AM_FREE(sharedMemory->data);
            delete sharedMemory;
        }
        sharedMemory = nullptr;
    }
}

AM_AudioObject* AM_AudioObject::asAudio(AM_Tree* node)
{
    return node ? node->asAudioObject() : nullptr;
}

namespace
{
// Moves on with every use-count change and every module added (a module's
// isUsed() asks its children).
std::atomic<uint32_t> g_useEpoch{0};
} // namespace

bool AM_AudioObject::add(AM_AudioObject* module)
{
    if (!module)
        return false;
    // The search runs before the module is linked in, so a hit is normally another module. A clash
    // of short names is only logged and the module is still added; findByShortName will then
    // return whichever comes first in its walk.
    if (AM_AudioObject* root = asAudio(getRoot()))
    {
        AM_AudioObject* other = findByShortName(root, module->shortName);
        if (other && other != module)
            AM_STD::log("AM_AudioObject::add: new item \"%s\" is conflicting with module \"%s",
                        module->getName(), other->getName());
    }
    AM_Tree::addChild(module);
    g_useEpoch.fetch_add(1, std::memory_order_relaxed);
    // The module and everything below it take over this object's group number. Siblings are left
    // out, because those following the module in the list are not part of what is being added.
    module->setGroupNumber(groupNumber, true, false);
    return true;
}

// A looser test than the strcmp in findByShortName. A name of the same length is compared without
// its last character, so "Osc1" matches the short name "Osc2". A shorter name matches as a prefix,
// an empty one matches everything, and a longer one fails at the terminator of shortName. Null
// never matches.
bool AM_AudioObject::matchesShortName(const char* name)
{
    if (!name)
        return false;
    size_t n = std::strlen(name);
    if (n == std::strlen(shortName) && n > 0)
        --n;
    return std::strncmp(name, shortName, n) == 0;
}

// ------------------------------------------------------------- messages

void AM_AudioObject::receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                                    void* pointer)
{
    // Most set-up messages carry a counter or a table in pointer, and null makes those do nothing.
    // Counter messages take numbers and move the counter on for the next receiver. Table messages
    // use the numbers taken before, so order matters: kModuleIndex before kFillDirectory,
    // kModuleTable and kCircuitTable, kCircuitIndex before kCircuitTable, and kModIndices before
    // kModSourceNames.
    switch (message)
    {
        case AM_Msg::kInterCom:
            // The cast gives null for a sender of another type, and the message is then dropped.
            if (auto* interCom = dynamic_cast<AM_InterComSender*>(sender))
                receiveInterComMessage(interCom->getCurrentSubject(), interCom->getCurrentBody());
            return;
        case AM_Msg::kFillDirectory:
            if (pointer)
                fillDirectoryEntry(static_cast<AM_ModuleInfo*>(pointer));
            return;
        case AM_Msg::kModIndices:
            if (pointer)
                takeModulationIndices(static_cast<int32_t*>(pointer));
            return;
        case AM_Msg::kSecondIndices:
            if (pointer && secondIndexCount != 0)
            {
                // Reserves a run of secondIndexCount numbers: with the counter at 5 and a count of
                // 3, this object owns 5 to 7 and the next one starts at 8.
                auto* counter = static_cast<int32_t*>(pointer);
                firstSecondIndex = *counter;
                *counter += secondIndexCount;
            }
            return;
        case AM_Msg::kModSourceNames:
            if (pointer)
            {
                // The table is indexed by the global modulation index, so it must reach at least
                // to firstModOutput + modOutputs - 1 of this object.
                auto* table = static_cast<AM_ModSourceInfo*>(pointer);
                for (int32_t n = 0; n < modOutputs; ++n)
                    getModSourceName(n, &table[firstModOutput + n]);
            }
            return;
        case AM_Msg::kModuleIndex:
            if (pointer)
            {
                auto* counter = static_cast<int32_t*>(pointer);
                moduleIndex = (*counter)++;
            }
            return;
        case AM_Msg::kModuleTable:
            // A negative moduleIndex means that no number was given yet; writing with it would
            // land in front of the table.
            if (pointer && moduleIndex >= 0)
                static_cast<AM_AudioObject**>(pointer)[moduleIndex] = this;
            return;
        case AM_Msg::kConstants:
            // Copies the full size of constants, so pointer must refer to at least that many
            // bytes. The sender's block need not live on after the message.
            if (pointer)
                std::memcpy(constants, pointer, sizeof constants);
            return;
        case AM_Msg::kCircuitIndex:
            // Circuits have a numbering of their own beside the module numbering; kCircuitTable
            // then maps circuit number to module number.
            if (pointer && isCircuit())
            {
                auto* counter = static_cast<int32_t*>(pointer);
                circuitIndex = (*counter)++;
            }
            return;
        case AM_Msg::kCircuitTable:
            if (pointer && circuitIndex >= 0)
                static_cast<int32_t*>(pointer)[circuitIndex] = moduleIndex;
            return;
        case AM_Msg::kDiagnostics:
            dumpDiagnostics(pointer);
            return;
        default:
            AM_Tree::receiveMessage(sender, message, argument, pointer);
            return;
    }
}

void AM_AudioObject::takeModulationIndices(int32_t* counter)
{
    if (modOutputs <= 0)
        return;
    // Checked before anything changes, so a refused set-up leaves the
    // counter and the usage words as they were.
    AM_ASSERT(*counter + modOutputs - 1 <= kMaxModIndex,
              "Modulators exceed 46, need to increse ModUsageBits");
    firstModOutput = *counter;
    layoutChanged();
    *counter += modOutputs;
    for (int32_t g = firstModOutput; g < firstModOutput + modOutputs; ++g)
    {
        // Indices 1 to 23 go to bits 0 to 22 of the first word, and 24 starts again at bit 0 of
        // the second. A module with three outputs from index 22 sets bits 21 and 22 of word 0 and
        // bit 0 of word 1. Index 0 has no bit. isActiveFor compares these words with those of the
        // context, so both must use the same layout.
        if (g >= 1 && g <= 23)
            modUsage[0] |= 1u << (g - 1);
        else if (g >= 24)
            modUsage[1] |= 1u << (g - 24);
    }
}

void AM_AudioObject::fillDirectoryEntry(AM_ModuleInfo* directory)
{
    // An object without a number has no entry in the directory.
    if (moduleIndex < 0)
        return;
    AM_ModuleInfo& entry = directory[moduleIndex];
    entry.moduleIndex = moduleIndex;
    // Copies the whole field and not just the text, so shortName must be at least as large as the
    // entry's field.
    std::memcpy(entry.shortName, shortName, sizeof entry.shortName);
    AM_STD::sprintv(entry.displayName, "%s", displayPart(instanceName));
    entry.directoryFlag = directoryFlag;
    entry.groupNumber = groupNumber;
}

void AM_AudioObject::getModSourceName(int32_t n, AM_ModSourceInfo* entry)
{
    // The output number is appended only when there are several: "LFO: Wobble" with two outputs
    // gives "Wobble 0" and "Wobble 1", with one output just "Wobble".
    if (!entry)
        return;
    // The entry holds 23 characters; longer names are cut.
    if (modOutputs > 1)
        AM_STD::sprintv(entry->name, "%s %d", longPart(instanceName), n);
    else
        AM_STD::sprintv(entry->name, "%s", longPart(instanceName));
    entry->flags = AM_ModSourceFlag::category(10);
    entry->count = 1;
}

int32_t AM_AudioObject::getSourceCount()
{
    return 0;
}

const AM_String32* AM_AudioObject::getSourceNames()
{
    return nullptr;
}

bool AM_AudioObject::textRequest(const char*, float*)
{
    return false;
}

bool AM_AudioObject::writeParameterPath(int32_t, const char (*)[32], int32_t, float)
{
    return false;
}

bool AM_AudioObject::readParameterPath(int32_t, const char (*)[32], int32_t, float*)
{
    return false;
}

bool AM_AudioObject::callParameterMethod(int32_t, const char (*)[32], int32_t, intptr_t, void*,
                                         int32_t)
{
    return false;
}

AM_AudioObjectMethod* AM_AudioObject::getMethod(const char*, int32_t)
{
    return nullptr;
}

void AM_AudioObject::receiveInterComMessage(const char*, const char*) {}

// ------------------------------------------------------------ searches

AM_AudioObject* AM_AudioObject::findByName(AM_AudioObject* root, const char* name)
{
    // Depth first: a node, then its whole subtree, then its next sibling, so the first match in
    // that order wins when names repeat. The siblings that follow root are searched too, not only
    // what lies below it. A null name finds nothing.
    for (AM_AudioObject* node = root; node && name; node = node->getNextObject())
    {
        if (std::strcmp(node->instanceName, name) == 0)
            return node;
        if (AM_AudioObject* found = findByName(node->getFirstChildObject(), name))
            return found;
    }
    return nullptr;
}

AM_AudioObject* AM_AudioObject::findByShortName(AM_AudioObject* root, const char* name)
{
    for (AM_AudioObject* node = root; node && name; node = node->getNextObject())
    {
        if (std::strcmp(node->shortName, name) == 0)
            return node;
        if (AM_AudioObject* found = findByShortName(node->getFirstChildObject(), name))
            return found;
    }
    return nullptr;
}

AM_AudioObject* AM_AudioObject::findModule(AM_AudioObject* root, int32_t index)
{
    // Same walk as findByName. Objects that are not numbered yet hold a negative index, so pass
    // only indices from 0 up.
    for (AM_AudioObject* node = root; node; node = node->getNextObject())
    {
        if (node->moduleIndex == index)
            return node;
        if (AM_AudioObject* found = findModule(node->getFirstChildObject(), index))
            return found;
    }
    return nullptr;
}

// -------------------------------------------------------- memory layout

int64_t AM_AudioObject::computeStateSize(AM_AudioObject* root)
{
    // Sums this level and everything below it in bytes, and as a side effect stores each node's
    // stateStride, counted in floats. assignMemory relies on those strides, so this has to run
    // first.
    int64_t total = 0;
    for (AM_AudioObject* node = root; node; node = node->getNextObject())
    {
        const int32_t size = node->getStateSize();
        // A node's share covers all its instances: 32 bytes with 2 instances make 64 bytes, a
        // stateStride of 16 floats. Sizes below 0 count as 0, and instance counts below 1 count as
        // 1.
        const int64_t own =
            roundUp16(size > 0 ? size : 0) * (node->instances > 0 ? node->instances : 1);
        node->stateStride = static_cast<int32_t>(own / 4);
        total += own;
        // Voices repeat the complete block of the children, not single modules. Children that need
        // 48 bytes together take 192 with 4 voices.
        if (AM_AudioObject* child = node->getFirstChildObject())
            total += computeStateSize(child) * (node->childVoices > 0 ? node->childVoices : 1);
    }
    return total;
}

int64_t AM_AudioObject::computeParamSize(AM_AudioObject* root)
{
    int64_t total = 0;
    for (AM_AudioObject* node = root; node; node = node->getNextObject())
    {
        // Unlike the state, the parameter block is multiplied neither by instances nor by voices:
        // there is one block per module, which its voices share.
        const int32_t size = node->getParameterBlockSize();
        const int64_t own = roundUp16(size > 0 ? size : 0);
        node->paramStride = static_cast<int32_t>(own / 4);
        total += own;
        if (AM_AudioObject* child = node->getFirstChildObject())
            total += computeParamSize(child);
    }
    return total;
}

void AM_AudioObject::assignMemory(uint8_t*& stateCursor, uint8_t*& paramCursor,
                                  AM_ProcessContext* context)
{
    // Both cursors are references that move on through the entire walk: own memory first, then the
    // children, the further voices of the children, and the following siblings. The buffers must
    // hold what computeStateSize and computeParamSize returned for the same tree.
    state = reinterpret_cast<float*>(stateCursor);
    paramBlock = reinterpret_cast<float*>(paramCursor);
    stateCursor += static_cast<size_t>(stateStride) * 4;
    paramCursor += static_cast<size_t>(paramStride) * 4;
    if (AM_AudioObject* child = getFirstChildObject())
    {
        child->assignMemory(stateCursor, paramCursor, context);
        if (childVoices > 1)
        {
            // The children have run setup for voice 0 by now, so setVoices copies state that is
            // already set up into the other voices. The size spans the whole level of children and
            // is the distance from one voice to the next.
            const int64_t size = computeStateSize(child);
            child->setVoices(childVoices, static_cast<int32_t>(size));
            // The walk through the children has already passed voice 0, so only the others are
            // skipped: with 48 bytes and 4 voices it adds 144, which makes 192 in total, as
            // computeStateSize counted.
            stateCursor += static_cast<size_t>(((childVoices - 1) * size) & ~int64_t{3});
        }
    }
    if (AM_AudioObject* sibling = getNextObject())
        sibling->assignMemory(stateCursor, paramCursor, context);
    // Comes last, so setup finds state and paramBlock in place and the children and following
    // siblings already set up.
    setup(context);
}

void AM_AudioObject::setVoices(int32_t voiceCount, int32_t stride)
{
    // The stride is in bytes, while stateStride counts floats. It is the same for every object of
    // the voice block, since the block repeats as a whole: voice n of an object lies n strides
    // behind its voice 0.
    voiceStride = stride;
    voices = voiceCount;
    layoutChanged();
    if (state && stateStride > 0)
    {
        const size_t step = static_cast<size_t>(stride) & ~size_t{3};
        auto* base = reinterpret_cast<uint8_t*>(state);
        // Starts at 1 because voice 0 is the source. The copy spans stateStride floats and so
        // takes in all instances of the module.
        for (int32_t n = 1; n < voiceCount; ++n)
            std::memcpy(base + static_cast<size_t>(n) * step, base,
                        static_cast<size_t>(stateStride) * 4);
    }
    if (AM_AudioObject* child = getFirstChildObject())
        child->setVoices(voiceCount, stride);
    if (AM_AudioObject* sibling = getNextObject())
        sibling->setVoices(voiceCount, stride);
    // Called once this object, its subtree and its following siblings have their new voice layout.
    voicesChanged();
}

void AM_AudioObject::voicesChanged() {}

void AM_AudioObject::setup(AM_ProcessContext*) {}

float* AM_AudioObject::getInstanceState(int32_t instance)
{
    if (!state)
        return nullptr;
    // stateStride covers all instances together, so it is divided again: 16 floats for 2 instances
    // put instance 1 at state + 8. The instance is not checked and must lie from 0 to instances -
    // 1; the result belongs to voice 0.
    const int32_t perInstance = stateStride / (instances > 0 ? instances : 1);
    return state + static_cast<ptrdiff_t>(instance) * perInstance;
}

float* AM_AudioObject::getParameterBlock()
{
    return paramBlock;
}

void* AM_AudioObject::getSharedMemory(int32_t size)
{
    if (!sharedMemory)
        sharedMemory = new AM_SharedMemoryRec{nullptr, 0, this, 1};
    // The block only grows. After a request for 256 bytes, one for 1024 replaces the block, and a
    // later one for 512 returns the 1024 bytes. Growing zeroes the new block and drops the old
    // contents, so pointers returned earlier become invalid; other holders reach the new block
    // through the common record.
    if (sharedMemory->size < size)
    {
        if (sharedMemory->data)
            AM_FREE(sharedMemory->data);
        sharedMemory->data = AM_MALLOC(static_cast<size_t>(size));
        std::memset(sharedMemory->data, 0, static_cast<size_t>(size));
        sharedMemory->size = size;
    }
    return sharedMemory->data;
}

void AM_AudioObject::setSharedMemory(AM_SharedMemoryRec* record)
{
    // An object joins a record only while it has none, so this must come before its first
    // getSharedMemory, which would create a record of its own. A later record is refused with a
    // log line and the present one is kept; null is ignored.
    if (!sharedMemory)
    {
        if (record)
        {
            sharedMemory = record;
            ++record->holders;
        }
        return;
    }
    if (record)
        AM_STD::log("Duplicate Shared Memory Pointer ERROR in %s", instanceName);
}

// ------------------------------------------------------------ parameters

ParamInfo* AM_AudioObject::getParameterInfo(int32_t)
{
    return nullptr;
}

int32_t AM_AudioObject::getValueNames(int32_t, const AM_String32**)
{
    return 0;
}

void* AM_AudioObject::getParameterPointer(int32_t)
{
    return nullptr;
}

float AM_AudioObject::getParameterValue(int32_t localIndex)
{
    void* storage = getParameterPointer(localIndex);
    if (!storage)
        return 0.0f;
    const ParamInfo* info = getParameterInfo(localIndex);
    // The storage is untyped, so the type in the info decides how its four bytes are read. An
    // integer parameter is converted to float, exact up to 2^24 in magnitude; without an info the
    // bytes are taken as a float.
    if (info && info->type == AM_ParamType::kInteger)
    {
        int32_t value;
        std::memcpy(&value, storage, sizeof value);
        return static_cast<float>(value);
    }
    float value;
    std::memcpy(&value, storage, sizeof value);
    return value;
}

void* AM_AudioObject::getParameterData(int32_t)
{
    return nullptr;
}

void AM_AudioObject::setParameter(int32_t, float, float) {}

void AM_AudioObject::setParameterComplex(int32_t, const void*, uint32_t) {}

void AM_AudioObject::onDataBlockQueued(int32_t, const void*) {}

const void* AM_AudioObject::getParameterComplexDefault(int32_t, uint32_t* bytes)
{
    // Reports a length of 0 along with the null pointer, so a caller that goes by the length sees
    // no data.
    if (bytes)
        *bytes = 0;
    return nullptr;
}

void AM_AudioObject::updateParameter(int32_t localIndex, float* value, float sampleRate)
{
    if (value)
        setParameter(localIndex, *value, sampleRate);
}

void AM_AudioObject::setParameterThroughOwner(int32_t localIndex, float value, bool notifyHost)
{
    if (!owner)
        return;
    // The owner numbers parameters across the tree: with a parameterBase of 40, local index 3 is
    // 43. The base must therefore be set before either of the ThroughOwner methods is used.
    const int32_t index = parameterBase + localIndex;
    // Stored before the host is called, so a host that reads the value in response gets the new
    // one.
    owner->setParameterValue(index, value, false);
    if (notifyHost)
        owner->callHost(AM_HostCode::kParameterChanged, index);
}

float AM_AudioObject::getParameterThroughOwner(int32_t localIndex)
{
    return owner ? owner->getParameterValue(parameterBase + localIndex, false) : 0.0f;
}

int32_t AM_AudioObject::getParameterBase()
{
    return parameterBase;
}

void AM_AudioObject::setParameterBase(int32_t base)
{
    parameterBase = base;
}

int32_t AM_AudioObject::countTreeParameters(bool deep)
{
    // With deep set, the following siblings count as well as the children. Called on a first
    // child, it thus gives the total of everything below the parent, which is how the tree lookups
    // use it.
    int32_t total = parameterCount;
    if (deep)
    {
        if (AM_AudioObject* child = getFirstChildObject())
            total += child->countTreeParameters(true);
        if (AM_AudioObject* sibling = getNextObject())
            total += sibling->countTreeParameters(true);
    }
    return total;
}

ParamInfo* AM_AudioObject::getTreeParameterInfo(int32_t index)
{
    if (index < 0)
        return nullptr;
    if (index < parameterCount)
    {
        ParamInfo* info = getParameterInfo(index);
        if (!info)
        {
            AM_STD::log("getParameterInfo ( %d ) is NULL in %s", index, instanceName);
            AM_ASSERT(false,
                      "Object does not return ParameterInfo for declared numer of parameters");
        }
        return info;
    }
    // The tree index runs over own parameters, then the subtree of children, then the siblings,
    // and each step subtracts what it passes. With 3 own parameters and 4 below, index 5 becomes 2
    // in the children; index 8 becomes 5, then 1 in the sibling. An index past the end runs out of
    // siblings and gives null. The other two tree lookups must keep this same order.
    index -= parameterCount;
    if (AM_AudioObject* child = getFirstChildObject())
    {
        const int32_t inChildren = child->countTreeParameters(true);
        if (index < inChildren)
            return child->getTreeParameterInfo(index);
        index -= inChildren;
    }
    AM_AudioObject* sibling = getNextObject();
    return sibling ? sibling->getTreeParameterInfo(index) : nullptr;
}

bool AM_AudioObject::copyTreeParameterInfo(int32_t index, ParamInfo* out)
{
    if (index < 0 || !out)
        return false;
    if (index < parameterCount)
    {
        if (const ParamInfo* info = getParameterInfo(index))
            *out = *info;
        // Written after the copy, which would otherwise overwrite both. They name the module and
        // its local index, from which the parameter can be found again.
        out->moduleIndex = moduleIndex;
        out->localIndex = index;
        return true;
    }
    index -= parameterCount;
    if (AM_AudioObject* child = getFirstChildObject())
    {
        const int32_t inChildren = child->countTreeParameters(true);
        if (index < inChildren)
            return child->copyTreeParameterInfo(index, out);
        index -= inChildren;
    }
    AM_AudioObject* sibling = getNextObject();
    return sibling ? sibling->copyTreeParameterInfo(index, out) : false;
}

void* AM_AudioObject::getTreeParameterPointer(int32_t index)
{
    if (index < 0)
        return nullptr;
    if (index < parameterCount)
        return getParameterPointer(index);
    index -= parameterCount;
    if (AM_AudioObject* child = getFirstChildObject())
    {
        const int32_t inChildren = child->countTreeParameters(true);
        if (index < inChildren)
            return child->getTreeParameterPointer(index);
        index -= inChildren;
    }
    AM_AudioObject* sibling = getNextObject();
    return sibling ? sibling->getTreeParameterPointer(index) : nullptr;
}

// ------------------------------------------------------- processing

AM_ProcessFunction AM_AudioObject::getProcessFunction(AM_ProcessContext*)
{
    return defaultProcess;
}

void AM_AudioObject::process(uint32_t*, uint32_t*, AM_RunRecord*, AM_ProcessContext*) {}

void AM_AudioObject::trace(const char*, AM_RunRecord*) {}

bool AM_AudioObject::usesParameterCopy()
{
    return true;
}

AM_VoiceBatch* AM_AudioObject::getVoiceBatch()
{
    return nullptr;
}

void AM_AudioObject::prepare() {}

void AM_AudioObject::reset() {}

bool AM_AudioObject::hasModulationOutputs()
{
    return modOutputs > 0;
}

int32_t AM_AudioObject::getLatency()
{
    // Sums along a series: this module if it runs, the siblings after it, and for a circuit its
    // children. A circuit with latency 0 and running children of 64 and 32 reports 96. The
    // children of a module that is not a circuit are left out.
    int32_t total = isRunning() ? latency : 0;
    if (AM_AudioObject* sibling = getNextObject())
        total += sibling->getLatency();
    if (isCircuit())
        if (AM_AudioObject* child = getFirstChildObject())
            total += child->getLatency();
    return total;
}

void AM_AudioObject::setRevision(uint32_t number)
{
    revision = number;
    if (AM_AudioObject* child = getFirstChildObject())
        child->setRevision(number);
}

uint32_t AM_AudioObject::getRevision()
{
    return revision;
}

void AM_AudioObject::setGroupNumber(int32_t number, bool toChildren, bool toSiblings)
{
    // toSiblings reaches only the siblings that follow this object. Children are always visited
    // with both flags set, so the entire subtree gets the number.
    groupNumber = number;
    if (toChildren)
        if (AM_AudioObject* child = getFirstChildObject())
            child->setGroupNumber(number, true, true);
    if (toSiblings)
        if (AM_AudioObject* sibling = getNextObject())
            sibling->setGroupNumber(number, toChildren, true);
}

int32_t AM_AudioObject::getGroupNumber()
{
    return groupNumber;
}

void AM_AudioObject::changeUseCount(bool up)
{
    useCount += up ? 1 : -1;
    // Tells holders of a remembered isUsed() answer that it may be out of date; they can compare
    // useEpoch() with the value they saw before.
    g_useEpoch.fetch_add(1, std::memory_order_relaxed);
}

uint32_t AM_AudioObject::useEpoch()
{
    return g_useEpoch.load(std::memory_order_relaxed);
}

bool AM_AudioObject::isUsed()
{
    if (useCount != 0)
        return true;
    // A module that is not a circuit counts as used when something below it is. A circuit goes by
    // its own count alone.
    if (!isCircuit())
        for (AM_AudioObject* child = getFirstChildObject(); child; child = child->getNextObject())
            if (child->isUsed())
                return true;
    return false;
}

AM_InObjectLink* AM_AudioObject::appendInObject(AM_InObjectLink* link, uint64_t key)
{
    // A proxy keeps no list of its own; the link goes to the nearest parent that is not a proxy.
    if (hasKind(AM_Kind::kAudioProxy))
    {
        AM_AudioObject* up = getParentObject();
        return up ? up->appendInObject(link, key) : nullptr;
    }
    AM_InObjectLink* previousLast = lastInObject;
    lastInObject = link;
    // A new key starts a new list without clearing the old one. The first link under a key becomes
    // the head and returns null; the second returns the first, so the caller can join the two. The
    // key must differ from the one of the previous list, and at first from the initial
    // inObjectKey, or the head is not set.
    if (key != inObjectKey)
    {
        inObjectKey = key;
        firstInObject = link;
        return nullptr;
    }
    return previousLast;
}

AM_InObjectLink* AM_AudioObject::getFirstInObject()
{
    return firstInObject;
}

AM_InObjectLink* AM_AudioObject::getLastInObject()
{
    return lastInObject;
}

void AM_AudioObject::dumpDiagnostics(void*)
{
    AM_printLine("\n--------------------------------------------------------------------\n");
    AM_printLine("DataDiagnostics Object %s:\n", instanceName);
    AM_printLine("--------------------------------------------------------------------\n\n");
}

void AM_AudioObject::setTestValue(float* value)
{
    testValue = value;
}

void AM_AudioObject::printTestValue(const char* label)
{
    // A value of exactly 0 prints nothing, which keeps the output short; a missing pointer is
    // reported. The value is read at this moment, so the pointer passed to setTestValue must still
    // be valid.
    const char* where = label ? label : "";
    if (!testValue)
        AM_printLine("#TEST# NULL @ %s - (%s)\n", where, instanceName);
    else if (*testValue != 0.0f)
        AM_printLine("#TEST# %f @ %s - (%s)\n", *testValue, where, instanceName);
}

void AM_AudioObject::randomize(float amount)
{
    if (!owner)
        return;
    AM_RandomGenerator& random = owner->getRandomGenerator();
    for (int32_t n = 0; n < parameterCount; ++n)
    {
        const int32_t index = owner->findParameterIndex(moduleIndex, n);
        if (index < 0)
            continue;
        const ParamInfo* info = owner->getParamInfo(index, false);
        // A locked parameter is one the user keeps, as when a preset is
        // applied.
        if (!info || (info->flags & (AM_ParamFlag::kNeverStored | AM_ParamFlag::kLocked)))
            continue;
        if (info->type != AM_ParamType::kInteger && info->type != AM_ParamType::kFloat)
            continue;
        // Read before the write, because the check at the end of the loop compares the stored
        // value with it.
        const float current = owner->getParameterValue(index, false);
        const float range = info->maxValue - info->minValue;
        const float r = random.next();
        float value = current;
        if (info->type == AM_ParamType::kFloat)
        {
            // Moves the value by amount percent toward a random target in the range. With range 0
            // to 10, current 2, r 1.5 and amount 50 the target is 5 and the result 3.5. Amount 0
            // leaves the value and 100 lands on the target.
            value = current + (range * (r - 1.0f) + info->minValue - current) * amount * 0.01f;
        }
        else
        {
            // Integers jump instead of gliding. For r from 1 to 2 the threshold spans 0 to 150.
            // With amount 50, r 1.2 gives 30 and draws a new value, r 1.5 gives 75 and keeps the
            // current one, and r 1.8 gives 120 and returns to the default.
            const float threshold = (r - 1.0f) * 150.0f;
            if (amount > threshold)
                value = std::round(range * (random.next() - 1.0f) + info->minValue);
            else if (threshold > 100.0f)
                value = info->defaultValue;
        }
        owner->setParameterValue(index, value, false);
        // The host (for a published value) and the editor hear of a value
        // that moved, as of any other change the engine makes itself.
        if (owner->getParameterValue(index, false) != current)
            owner->callHost(AM_HostCode::kParameterChanged, index);
    }
}

int32_t AM_AudioObject::getLinkedModules(AM_AudioObject*** list)
{
    if (list)
        *list = nullptr;
    return 0;
}

AM_MidiEventChain* AM_AudioObject::linkMidiChain(AM_MidiEventChain* tail)
{
    // Threads the chain through the tree in the order object, children, siblings, which is the
    // order events then take: a parent, its child, then the parent's sibling. Modules of other
    // kinds are passed over, but their children are still visited. The return value is the last
    // link so far, and a null tail starts a new chain.
    if (hasKind(AM_Kind::kMidiChain))
    {
        if (tail)
            tail->setNextMidi(this);
        // Clears the link of an earlier run, so the last module ends the chain even when the tree
        // has changed since.
        nextMidi = nullptr;
        tail = this;
    }
    if (AM_AudioObject* child = getFirstChildObject())
        tail = child->linkMidiChain(tail);
    if (AM_AudioObject* sibling = getNextObject())
        tail = sibling->linkMidiChain(tail);
    return tail;
}

AM_GateEventChain* AM_AudioObject::linkGateChain(AM_GateEventChain* tail)
{
    // Same walk as linkMidiChain, with the same reset of the old link.
    if (hasKind(AM_Kind::kGateChain))
    {
        if (tail)
            tail->setNextGate(this);
        nextGate = nullptr;
        tail = this;
    }
    if (AM_AudioObject* child = getFirstChildObject())
        tail = child->linkGateChain(tail);
    if (AM_AudioObject* sibling = getNextObject())
        tail = sibling->linkGateChain(tail);
    return tail;
}

void AM_AudioObject::prepareTree()
{
    // Children and following siblings go first, so prepare of a parent finds its children
    // prepared.
    if (AM_AudioObject* child = getFirstChildObject())
        child->prepareTree();
    if (AM_AudioObject* sibling = getNextObject())
        sibling->prepareTree();
    prepare();
}

void AM_AudioObject::resetTree()
{
    if (AM_AudioObject* child = getFirstChildObject())
        if (shouldRun(0))
            child->resetTree();
    if (AM_AudioObject* sibling = getNextObject())
        sibling->resetTree();
    reset();
}

void AM_AudioObject::randomizeTree(float amount)
{
    // Takes in the following siblings too; to change a single module, call randomize. The random
    // numbers are drawn in this order: children, siblings, then the module.
    if (AM_AudioObject* child = getFirstChildObject())
        child->randomizeTree(amount);
    if (AM_AudioObject* sibling = getNextObject())
        sibling->randomizeTree(amount);
    randomize(amount);
}

int32_t AM_AudioObject::getModuleIndex()
{
    return moduleIndex;
}

bool AM_AudioObject::isActiveFor(AM_ProcessContext* context)
{
    if (hasKind(AM_Kind::kAlwaysActive))
        return true;
    if (hasKind(AM_Kind::kGatedByModUsage) && context)
    {
        // The context's words are taken as raw bit patterns, not as numbers. A gated module is
        // active when at least one of its own indices is in use: index 3 needs bit 2 of word 0.
        // Without a context the gate is not applied.
        const uint32_t used0 = std::bit_cast<uint32_t>(context->modUsage[0]);
        const uint32_t used1 = std::bit_cast<uint32_t>(context->modUsage[1]);
        if ((modUsage[0] & used0) == 0 && (modUsage[1] & used1) == 0)
            return false;
    }
    return true;
}

bool AM_AudioObject::shouldRun(int32_t)
{
    // Checked before the parents are asked, so an always active module runs even inside a parent
    // that does not.
    if (hasKind(AM_Kind::kAlwaysActive))
        return true;
    if (AM_AudioObject* up = getParentObject())
        if (!up->shouldRun(moduleIndex))
            return false;
    return isActiveFor(owner ? owner->getProcessContext() : nullptr);
}

bool AM_AudioObject::isRunning()
{
    return shouldRun(moduleIndex);
}

void AM_AudioObject::setAlwaysActive(bool on)
{
    if (on)
        addKind(AM_Kind::kAlwaysActive);
    else
        clearKind(AM_Kind::kAlwaysActive);
}

int32_t AM_AudioObject::getChannels()
{
    return channels;
}

void AM_AudioObject::setIOSpec(int32_t first, int32_t second)
{
    ioFirst = first;
    ioSecond = second;
}

int32_t AM_AudioObject::getIOFirst()
{
    return ioFirst;
}

int32_t AM_AudioObject::getIOSecond()
{
    return ioSecond;
}

void AM_AudioObject::setSideChainBuffer(int32_t sideChain, float* const*)
{
    AM_STD::log("ALERT! AM_AudioObject::setSideChainBuffer called on side chain agnostic module "
                "%s SideChain: %d\n",
                instanceName, sideChain);
}
