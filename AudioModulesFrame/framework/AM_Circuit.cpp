// The circuit's set-up side: adding modules, its descriptors and
// parameters, the run list in its parameter block, and switch changes.
#include "AudioModulesFrame/framework/AM_Circuit.h"

#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_STD_Memory.h"
#include "AudioModulesFrame/framework/AM_AudioOwner.h"
#include "AudioModulesFrame/framework/AM_ConsoleLine.h"
#include "AudioModulesFrame/framework/AM_ProcessContext.h"

#include <cmath>
#include <cstring>
#include <new>

namespace
{

// Adding 15 and clearing the low four bits rounds up to a multiple of 16: 33 becomes 48, while 32
// stays 32.
size_t alignUp16(size_t bytes)
{
    return (bytes + 15) & ~size_t{15};
}

// Builds the table: a plucked tone that starts on the zero line, with its
// positive peak at 220 and its negative peak at 33.
void fillSampleTable(uint8_t* table, int32_t size)
{
    constexpr double kPi = 3.14159265358979323846;
    double maxPositive = 0.0;
    double maxNegative = 0.0;
    auto wave = [&](int32_t t)
    {
        const double x = static_cast<double>(t);
        const double decay = std::exp(-x / 9000.0);
        return decay * (std::sin(2.0 * kPi * x / 110.0) + 0.35 * std::sin(2.0 * kPi * x / 37.0));
    };
    // The first pass only finds the two peaks, since no sample can be scaled before both are
    // known.
    for (int32_t t = 0; t < size; ++t)
    {
        const double w = wave(t);
        maxPositive = w > maxPositive ? w : maxPositive;
        maxNegative = w < maxNegative ? w : maxNegative;
    }
    for (int32_t t = 0; t < size; ++t)
    {
        const double w = wave(t);
        // Each half is scaled by its own peak so that both limits are met exactly: the highest w
        // gives 127 + 93 = 220, the lowest 127 - 94 = 33. A w of 0, as at t = 0, takes the first
        // branch and lands on 127. The second branch cannot divide by zero, because a negative w
        // means maxNegative is below zero.
        const double scaled = w >= 0.0 ? 93.0 * w / maxPositive : 94.0 * w / -maxNegative;
        table[t] = static_cast<uint8_t>(127 + static_cast<int>(std::lround(scaled)));
    }
}

} // namespace

// ------------------------------------------------------- static tables

ParamInfo* AM_CircuitObject::switchTemplate()
{
    // One record shared by all circuits, so callers must not write to it. buildDescriptorTable
    // copies it for each switch, and buildRunRecords then replaces the placeholder names in the
    // copy.
    static ParamInfo info =
        AM_paramRow("#short", "Active %s", AM_ParamType::kInteger, 0.0f, 1.0f, 1.0f)
            .withFlags(AM_ParamFlag::kPublished | AM_ParamFlag::kAlwaysSet);
    return &info;
}

ParamInfo* AM_CircuitObject::syncTriggerDescriptor()
{
    static ParamInfo info =
        AM_paramRow("CiTr", "Sync Trigger", AM_ParamType::kInteger, 0.0f, 1.0f, 1.0f)
            .withFlags(AM_ParamFlag::kPublished | AM_ParamFlag::kHidden);
    return &info;
}

// The position in the array is the switch value: 0 is off and 1 is on, as applySwitch reads them.
const AM_String32* AM_CircuitObject::offOnNames()
{
    static const AM_String32 names[2] = {"Off", "On"};
    return names;
}

const uint8_t* AM_CircuitObject::sampleTable()
{
    static uint8_t table[kSampleTableSize];
    // The initialiser of a local static runs once, even when several threads arrive together, so
    // the table is filled on the first call and only read afterwards. That first call bears the
    // cost of computing all samples twice.
    static const bool built = (fillSampleTable(table, kSampleTableSize), true);
    (void)built;
    return table;
}

// Whole samples of a fade, at least 1.
int32_t AM_CircuitObject::fadeLengthSamples(float fadeTimeSeconds, float sampleRate)
{
    // The fraction is cut off: 0.1854 s at 48000 Hz is 8899.2, so 8899 samples. A zero or negative
    // product gives 1, so the result can be used as a divisor.
    const auto samples = static_cast<int32_t>(fadeTimeSeconds * sampleRate);
    return samples > 0 ? samples : 1;
}

// ------------------------------------------------------- construction

AM_CircuitObject::AM_CircuitObject(AM_AudioOwner* ownerManager, const char* name,
                                   int32_t channelCount, int32_t offset)
    : AM_AudioObject(ownerManager, name)
{
    addKind(AM_Kind::kCircuitBits);
    circuitChannels = channelCount;
    channels = channelCount;
    channelOffset = offset;
    // The count starts from nothing here and is raised by add, addRoutingParameter and
    // setSyncTrigger.
    parameterCount = 0;
    modOutputs = 0;
    secondIndexCount = 0;
}

AM_CircuitObject::~AM_CircuitObject()
{
    if (descriptors)
        AM_FREE(descriptors);
    descriptors = nullptr;
}

bool AM_CircuitObject::add(AM_AudioObject* module)
{
    if (!module)
        return false;
    // Checked before the base class takes the module, so a refused module changes neither the
    // child list nor the counts that size the parameter block.
    if (module->getChannels() > circuitChannels)
    {
        AM_STD::log("CIRCUIT ERROR: AudioObject %s needs more Channels than available! %d vs %d",
                    module->getName(), module->getChannels(), circuitChannels);
        return false;
    }
    AM_AudioObject::add(module);
    // With expansion on, a modulator gets one instance and one run record per channel group: a
    // 2-channel modulator in an 8-channel circuit makes 4. The division drops a remainder, and a
    // module reporting no channels counts as 1. buildExpandedRunRecords later walks the same
    // groups, so both must count alike.
    if (expandChannels && module->hasKind(AM_Kind::kModulator))
    {
        const int32_t moduleChannels = module->getChannels() > 0 ? module->getChannels() : 1;
        const int32_t groups = circuitChannels / moduleChannels;
        module->setInstances(groups);
        runCount += groups;
    }
    else
    {
        runCount += 1;
    }
    if (module->hasKind(AM_Kind::kHasSwitch))
    {
        // The switch is counted three times for different uses: parameterCount is the total,
        // switchCount sizes the value pairs in the parameter block, and addedParameterCount helps
        // decide whether this circuit may become another's partner.
        ++parameterCount;
        ++switchCount;
        ++addedParameterCount;
    }
    return true;
}

int32_t AM_CircuitObject::getStateSize()
{
    return static_cast<int32_t>(sizeof(AM_CircuitState));
}

int32_t AM_CircuitObject::getParameterBlockSize()
{
    // The sum must match the layout that setup carves out: header, two words per switch, then a
    // run record and an order entry per run. It uses the counts made by add, so it is valid for
    // allocation only after the last module was added.
    const size_t bytes = sizeof(AM_CircuitParams) + sizeof(uint32_t) * 2 * switchCount +
                         (sizeof(AM_RunRecord) + sizeof(uint32_t)) * runCount;
    return static_cast<int32_t>(alignUp16(bytes));
}

// ------------------------------------------------------- parameters

void AM_CircuitObject::setExpandChannels(int32_t on)
{
    // add uses this flag to count run records and setup uses it to choose the builder, so it has
    // to be set before the first add and left alone afterwards.
    expandChannels = on ? 1 : 0;
}

void AM_CircuitObject::setSyncTrigger(bool on)
{
    // Setting the same value again must not touch parameterCount, or the trigger would be counted
    // twice or taken off twice.
    if (on == (syncTrigger != 0))
        return;
    syncTrigger = on ? 1 : 0;
    parameterCount += on ? 1 : -1;
}

int32_t AM_CircuitObject::addRoutingParameter(uint32_t choices, const char* name,
                                              int32_t defaultValue)
{
    if (routingCount >= kMaxRoutings)
    {
        AM_STD::log("ALERT! AM_CircuitObject::addRoutingParameter: %s already has %d routing "
                    "parameters, \"%s\" refused",
                    getName(), kMaxRoutings, name ? name : "");
        return -1;
    }
    const int32_t index = routingCount;
    char number[16] = "";
    char shortText[16];
    char longText[96];
    // The first routing parameter carries no number and later ones count from 2, so the short
    // names run CrcR, CrcR2, CrcR3.
    if (index > 0)
        AM_STD::sprintv(number, "%d", index + 1);
    AM_STD::sprintv(shortText, "CrcR%s", number);
    AM_STD::sprintv(longText, "Circuit Routing %s%s", number, name ? name : "");
    AM_RoutingRecord& record = routings[index];
    record.choices = choices;
    record.valueNames = nullptr;
    // Values are choice indices, so the maximum is one less than the number of choices: 4 choices
    // give the range 0 to 3.
    record.info = AM_paramRow(shortText, longText, AM_ParamType::kInteger, 0.0f,
                              static_cast<float>(choices) - 1.0f, static_cast<float>(defaultValue))
                      .withFlags(AM_ParamFlag::kPublished | AM_ParamFlag::kAlwaysSet);
    ++routingCount;
    ++parameterCount;
    ++addedParameterCount;
    return index;
}

// Only the pointer is kept. The array must outlive its use by the circuit and hold at least as
// many entries as the parameter has choices, because getValueNames reports that number as its
// length.
void AM_CircuitObject::setRoutingNames(int32_t index, const AM_String32* names)
{
    if (index >= 0 && index < routingCount)
        routings[index].valueNames = names;
}

// Reads the live value from the parameter block, and gives 0 while there is no block. The bound is
// the fixed array size, not routingCount, so an index without a parameter still reads inside the
// header.
int32_t AM_CircuitObject::getRoutingValue(int32_t index)
{
    AM_CircuitParams* header = getCircuitParams();
    if (!header || index < 0 || index >= kMaxRoutings)
        return 0;
    return header->routingValues[index];
}

// Local indices run through the routings, then the switches, then the sync trigger. With 2
// routings, 3 switches and the trigger on, they are 0 to 1, 2 to 4, and 5. Once setup has built
// the table it alone answers; before that, each switch index yields the same shared template.
ParamInfo* AM_CircuitObject::getParameterInfo(int32_t localIndex)
{
    if (localIndex < 0)
        return nullptr;
    if (descriptors)
        return localIndex < descriptorCount ? &descriptors[localIndex] : nullptr;
    if (localIndex < routingCount)
        return &routings[localIndex].info;
    if (localIndex < routingCount + switchCount)
        return switchTemplate();
    if (syncTrigger && localIndex == routingCount + switchCount)
        return syncTriggerDescriptor();
    return nullptr;
}

int32_t AM_CircuitObject::getValueNames(int32_t localIndex, const AM_String32** names)
{
    if (localIndex >= 0 && localIndex < routingCount)
    {
        // A return of 0 means the parameter has no names and leaves the caller's pointer
        // untouched. Passing null for names asks for the count alone.
        if (!routings[localIndex].valueNames)
            return 0;
        if (names)
            *names = routings[localIndex].valueNames;
        return static_cast<int32_t>(routings[localIndex].choices);
    }
    if (localIndex >= routingCount && localIndex < routingCount + switchCount)
    {
        if (names)
            *names = offOnNames();
        return 2;
    }
    return 0;
}

void* AM_CircuitObject::getParameterPointer(int32_t localIndex)
{
    AM_CircuitParams* header = getCircuitParams();
    if (!header || localIndex < 0)
        return nullptr;
    if (localIndex < routingCount)
        return &header->routingValues[localIndex];
    const int32_t k = localIndex - routingCount;
    // Values sit at even positions because each switch is a pair of value and run index. With 2
    // routings, local index 4 is switch 2 and its value is at position 4. The sync trigger has no
    // storage in the block, so it ends at the null return.
    if (k < switchCount && header->switchValues)
        return &header->switchValues[2 * static_cast<ptrdiff_t>(k)];
    return nullptr;
}

// The value arguments are ignored: the new value is read from the parameter block, so it must be
// written through getParameterPointer's address before this call. A routing change is passed to
// the owner; a switch change goes to the run record named by its pair.
void AM_CircuitObject::setParameter(int32_t localIndex, float, float)
{
    if (localIndex < 0)
        return;
    if (localIndex < routingCount)
    {
        if (owner)
            owner->onCircuitParameter(this, localIndex, getRoutingValue(localIndex));
        return;
    }
    const int32_t k = localIndex - routingCount;
    if (k >= switchCount)
    {
        if (!syncTrigger)
            AM_STD::log("ALERT: AM_CircuitObject got bypass info for non-existing Module\n");
        return;
    }
    AM_CircuitParams* header = getCircuitParams();
    if (!header || !header->switchValues)
        return;
    const uint32_t value = header->switchValues[2 * static_cast<ptrdiff_t>(k)];
    const uint32_t runIndex = header->switchValues[2 * k + 1];
    // The run index comes from the block, and setup may have lowered runCount when fewer records
    // were made than expected, so it is checked before it is used.
    if (runIndex >= header->runCount)
        return;
    AM_RunRecord* record = &header->runs[runIndex];
    applySwitch(record, value, true);

    AM_AudioObject** linked = nullptr;
    const int32_t linkedCount = record->module ? record->module->getLinkedModules(&linked) : 0;
    // Linked modules follow the switch but are not reset. Only the first record of each linked
    // module is changed, and a linked module found in record 0 is left as it is.
    for (int32_t n = 0; n < linkedCount && linked; ++n)
    {
        for (uint32_t r = 0; r < header->runCount; ++r)
        {
            if (header->runs[r].module != linked[n])
                continue;
            if (r > 0)
                applySwitch(&header->runs[r], value, false);
            break;
        }
    }
}

void AM_CircuitObject::applySwitch(AM_RunRecord* record, uint32_t value, bool resetModule)
{
    // Bit 0 of the flags is the switch, so repeating the current value starts no fade and resets
    // nothing. Values above 1 can never equal the bit and pass on to the reset at the end.
    if (value == (record->stateFlags & 1u))
        return;
    // The context given to setup is preferred over the owner's. With neither, the fade is stamped
    // with block 0.
    const AM_ProcessContext* context =
        processMode ? processMode : (owner ? owner->getProcessContext() : nullptr);
    const uint64_t now = context ? static_cast<uint64_t>(context->runningBlockCounter) : 0;
    if (value == 0)
    {
        record->storeStateFlags(record->stateFlags & ~1u);
        // fadePosition is 0 when the module is fully heard and 1 when it is fully bypassed. A fade
        // in that is still at 1 has not become audible, so switching off simply cancels it.
        if (record->fading && record->fadePosition == 1.0f)
        {
            record->fading = 0;
        }
        else
        {
            record->fadeStart = now;
            // Only a new fade sets the starting position. A fade caught halfway, say at 0.4, keeps
            // its position and just changes direction, which avoids a jump in level.
            if (!record->fading)
                record->fadePosition = 0.0f;
            record->fading = 1;
        }
        record->fadeTowardBypass = 1;
        return;
    }
    if (value == 1)
    {
        // A module switched on again before its fade out ended is still
        // heard: it keeps its state (a reset would cut a delay's echoes with
        // a click) and the fade turns back. A module that was fully bypassed
        // is reset here and again as its fade in starts.
        const bool stillHeard = record->fading && record->fadePosition < 1.0f;
        record->storeStateFlags(record->stateFlags | 1u);
        // The mirror of the case above: a fade out still at 0 has not lowered the module yet, so
        // it is cancelled.
        if (record->fading && record->fadePosition == 0.0f)
        {
            record->fading = 0;
        }
        else
        {
            record->fadeStart = now;
            if (!record->fading)
                record->fadePosition = 1.0f;
            record->fading = 1;
        }
        record->fadeTowardBypass = 0;
        if (stillHeard)
            return;
    }
    // Any other value leaves the switch as it is and only resets the module.
    if (resetModule && record->module)
        record->module->reset();
}

// ------------------------------------------------------- run list

void AM_CircuitObject::buildDescriptorTable(int32_t switchSlots)
{
    // setup may run more than once, so the previous table is released before a new one is made.
    if (descriptors)
        AM_FREE(descriptors);
    descriptors = nullptr;
    descriptorCount = routingCount + switchSlots + (syncTrigger ? 1 : 0);
    if (descriptorCount == 0)
        return;
    // The memory is raw, so each entry is constructed in place. The order must be the one
    // getParameterInfo promises: routings, switches, sync trigger.
    descriptors = static_cast<ParamInfo*>(AM_MALLOC(sizeof(ParamInfo) * descriptorCount));
    int32_t n = 0;
    for (int32_t r = 0; r < routingCount; ++r)
        new (&descriptors[n++]) ParamInfo(routings[r].info);
    for (int32_t k = 0; k < switchSlots; ++k)
    {
        new (&descriptors[n]) ParamInfo(*switchTemplate());
        // A provisional ID; buildRunRecords overwrites it with the index of the run record that
        // the switch controls.
        descriptors[n].ParamID = static_cast<uint32_t>(routingCount + k);
        ++n;
    }
    if (syncTrigger)
        new (&descriptors[n]) ParamInfo(*syncTriggerDescriptor());
}

// One record per child, in child order; switches for the children that ask
// for one. Returns the records made.
int32_t AM_CircuitObject::buildRunRecords(AM_CircuitParams* header, AM_ProcessContext* context,
                                          int32_t switchSlots)
{
    int32_t i = 0;
    for (AM_AudioObject* child = getFirstChildObject(); child && i < runCount;
         child = child->getNextObject(), ++i)
    {
        header->runOrder[i] = static_cast<uint32_t>(i);
        AM_RunRecord& record = header->runs[i];
        // Clearing first gives the fields not set below, such as fadePosition and
        // fadeTowardBypass, a zero start.
        std::memset(&record, 0, sizeof record);
        record.flag = 1;
        record.modulation = 0;
        record.fadeTime = kFadeTimeSeconds;
        record.fading = 0;
        record.module = child;
        // May come back null at this point; prepare asks again for records that still lack a
        // function.
        record.process = child->getProcessFunction(context);
        record.state = child->getInstanceState(0);
        record.parameters = child->getParameterBlock();
        // Channels are stored in 8 bits, so the child's channel plus the circuit's offset has to
        // stay within 0 to 255.
        record.inputChannel = static_cast<uint8_t>(child->getIOFirst() + channelOffset);
        record.outputChannel = static_cast<uint8_t>(child->getIOSecond() + channelOffset);
        // Bit 0 is set, so a module starts switched on and without a fade.
        record.stateFlags = 3;
        // switchCount doubles as the next free slot here. The limit keeps the pairs inside the
        // space reserved for them and the descriptors inside their table.
        if (child->hasKind(AM_Kind::kHasSwitch) && descriptors && switchCount < switchSlots)
        {
            const int32_t k = switchCount;
            header->switchValues[2 * static_cast<ptrdiff_t>(k)] = 0;
            header->switchValues[2 * k + 1] = static_cast<uint32_t>(i);
            ParamInfo& info = descriptors[routingCount + k];
            // The switch is identified by its run record, not by its place among the switches. If
            // only the third child has a switch, it uses slot 0 but gets ID 2.
            info.ParamID = static_cast<uint32_t>(i);
            info.localIndex = i;
            char prefix[8] = {};
            int32_t length = 0;
            const char* childName = child->getName();
            // The name is cut at a colon or after six characters, so "Reverb:1" gives "#Reverb".
            // With the hash sign and the terminator that is exactly the 8 bytes of switchShort.
            while (length < 6 && childName[length] && childName[length] != ':')
                ++length;
            std::memcpy(prefix, childName, static_cast<size_t>(length));
            char switchShort[8];
            char switchLong[64];
            AM_STD::sprintv(switchShort, "#%s", prefix);
            AM_STD::sprintv(switchLong, "Active %s", switchShort);
            info.setNames(switchShort, switchLong);
            ++switchCount;
        }
    }
    return i;
}

// Records for the children and their instances: one covering all channels
// for a child that does not expand, one per channel group for one that does.
int32_t AM_CircuitObject::buildExpandedRunRecords(AM_CircuitParams* header,
                                                  AM_ProcessContext* context)
{
    int32_t made = 0;
    for (AM_AudioObject* child = getFirstChildObject(); child && made < runCount;
         child = child->getNextObject())
    {
        const bool expands = child->hasKind(AM_Kind::kModulator);
        // The instance count was set by add. The inner loop also stops at runCount, because the
        // record and order arrays have no room beyond it.
        const int32_t groups = expands ? child->getInstances() : 1;
        const int32_t groupChannels = child->getChannels() > 0 ? child->getChannels() : 1;
        for (int32_t g = 0; g < groups && made < runCount; ++g, ++made)
        {
            header->runOrder[made] = static_cast<uint32_t>(made);
            AM_RunRecord& record = header->runs[made];
            std::memset(&record, 0, sizeof record);
            record.flag = 1;
            record.fadeTime = kFadeTimeSeconds;
            record.module = child;
            record.process = child->getProcessFunction(context);
            record.state = child->getInstanceState(g);
            record.parameters = child->getParameterBlock();
            // Each instance works on its own channel group: for a 2-channel modulator, instance 3
            // starts at channel 6. Input and output are the same channels.
            const int32_t first = expands ? g * groupChannels : 0;
            record.inputChannel = static_cast<uint8_t>(first);
            record.outputChannel = static_cast<uint8_t>(first);
            record.stateFlags = 3;
        }
    }
    return made;
}

void AM_CircuitObject::setup(AM_ProcessContext* context)
{
    // The parameter block was sized for the switches counted by add; setup
    // never makes more than that.
    const int32_t switchSlots = switchCount;
    // Has to come before the records are built, since buildRunRecords writes names and IDs into
    // this table. It also comes before the check for a block, so descriptors exist even without
    // one.
    buildDescriptorTable(switchSlots);
    // buildRunRecords counts the switches again from zero as it fills their slots.
    switchCount = 0;
    processMode = context;
    AM_CircuitParams* header = getCircuitParams();
    if (!header)
        return;

    // The arrays follow the header in the order getParameterBlockSize adds them up; change both
    // together. A switch pair takes 8 bytes, so the run records behind the pairs keep the
    // alignment their pointers need.
    auto* cursor = reinterpret_cast<uint8_t*>(header) + sizeof(AM_CircuitParams);
    header->switchValues = switchSlots > 0 ? reinterpret_cast<uint32_t*>(cursor) : nullptr;
    cursor += sizeof(uint32_t) * 2 * switchSlots;
    header->runs = reinterpret_cast<AM_RunRecord*>(cursor);
    cursor += sizeof(AM_RunRecord) * runCount;
    header->runOrder = reinterpret_cast<uint32_t*>(cursor);
    cursor += sizeof(uint32_t) * runCount;
    const auto* start = reinterpret_cast<uint8_t*>(header);
    header->dataEnd =
        reinterpret_cast<uint8_t*>(header) + alignUp16(static_cast<size_t>(cursor - start));
    header->runCount = static_cast<uint32_t>(runCount);
    // At first the order is full and runs all records in child order. To give the circuit another
    // order, lower the length with setOrderLength, for instance to 0, and then append entries with
    // setModule.
    header->orderLength = static_cast<uint32_t>(runCount);
    header->circuitIndex = static_cast<uint32_t>(circuitIndex);
    // 0xFF ends the list, so it reads as empty until it is filled.
    header->activeList[0] = 0xFF;
    if (state)
    {
        auto* circuitState = reinterpret_cast<AM_CircuitState*>(state);
        circuitState->afterState = reinterpret_cast<uint8_t*>(state) + sizeof(AM_CircuitState);
    }

    const int32_t made = expandChannels ? buildExpandedRunRecords(header, context)
                                        : buildRunRecords(header, context, switchSlots);
    if (made < runCount)
    {
        AM_printLine("ERROR: %d CircuitModules set up, %d expected\n", made, runCount);
        // The records that were not made are never executed.
        header->orderLength = static_cast<uint32_t>(made);
        header->runCount = static_cast<uint32_t>(made);
    }
    header->switchCount = static_cast<uint32_t>(switchCount);
    // Comes last, when header, records and order agree. setOrderLength and setModule also end with
    // this call after a change.
    layoutChanged();
}

void AM_CircuitObject::prepare()
{
    AM_CircuitParams* header = getCircuitParams();
    if (!header || !header->runs)
        return;
    for (uint32_t i = 0; i < header->runCount; ++i)
    {
        AM_RunRecord& record = header->runs[i];
        // Fills only the gaps and leaves functions already found alone; the process-changed
        // message is what replaces those.
        if (!record.process && record.module)
            record.process = record.module->getProcessFunction(processMode);
    }
}

void AM_CircuitObject::setOrderLength(uint32_t length)
{
    AM_CircuitParams* header = getCircuitParams();
    if (!header || !header->runs)
        return;
    if (length > header->runCount)
    {
        AM_STD::log("ALERT! AM_CircuitObject::setOrderLength( %d ) in %s exceeds the %d run "
                    "records",
                    static_cast<int32_t>(length), getName(),
                    static_cast<int32_t>(header->runCount));
        // The order array has one entry per run record, so a longer length would read past its
        // end.
        length = header->runCount;
    }
    header->orderLength = length;
    layoutChanged();
}

bool AM_CircuitObject::setModule(const char* name, int32_t inputChannel, int32_t outputChannel)
{
    AM_CircuitParams* header = getCircuitParams();
    int32_t found = -1;
    if (header && header->runs && name)
    {
        // The search stops at the first match, so for children sharing a name, or a module with
        // several instances, only the earliest record can be chosen.
        for (uint32_t i = 0; i < header->runCount && found < 0; ++i)
            if (header->runs[i].module && std::strcmp(header->runs[i].module->getName(), name) == 0)
                found = static_cast<int32_t>(i);
    }
    if (found < 0)
    {
        AM_STD::log("AM_CircuitObject::setModule( '%s' ) failed\n", name ? name : "");
        return false;
    }
    if (header->orderLength >= header->runCount)
    {
        AM_STD::log("ALERT! AM_CircuitObject::setModule( '%s' ): the run order of %s is full "
                    "(%d entries)",
                    name, getName(), static_cast<int32_t>(header->runCount));
        return false;
    }
    // The order holds indices, so a module may be appended twice and then runs twice. Both entries
    // share one record, and the channels given in the later call therefore apply to both runs.
    header->runOrder[header->orderLength++] = static_cast<uint32_t>(found);
    header->runs[found].inputChannel = static_cast<uint8_t>(inputChannel);
    header->runs[found].outputChannel = static_cast<uint8_t>(outputChannel);
    layoutChanged();
    return true;
}

int32_t AM_CircuitObject::getChannelOffset()
{
    return channelOffset;
}

void AM_CircuitObject::setChannelOffset(int32_t offset)
{
    // buildRunRecords reads the offset, so a new value reaches the records only at the next setup.
    channelOffset = offset;
}

// ------------------------------------------------------- messages

void AM_CircuitObject::receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                                      void* pointer)
{
    if (message == AM_Msg::kSampleTable && pointer)
    {
        auto* answer = static_cast<AM_SampleTableRef*>(pointer);
        answer->size = kSampleTableSize;
        answer->data = sampleTable();
    }
    else if (message == AM_Msg::kProcessChanged)
    {
        AM_CircuitParams* header = getCircuitParams();
        if (header && header->runs)
            for (uint32_t i = 0; i < header->runCount; ++i)
            {
                AM_RunRecord& record = header->runs[i];
                if (record.module && (!pointer || record.parameters == pointer))
                    record.process = record.module->getProcessFunction(processMode);
            }
    }
    else if (message == AM_Msg::kPartnerCircuit)
    {
        // The cast yields null for a sender that is not a circuit, and for no sender at all, and
        // such a message leaves the partner unchanged.
        auto* other = dynamic_cast<AM_CircuitObject*>(sender);
        if (other && other->switchCount == 0 && other->addedParameterCount == 0)
            partnerCircuit = other;
    }
    // Reached for every message, including those handled above, so the base class sees them too.
    AM_AudioObject::receiveMessage(sender, message, argument, pointer);
}

// The answer depends on the whole chain of parents: each is asked about the object below it, and
// one that says no stops everything underneath. An index of 0, or the circuit's own, asks about
// the circuit itself; another index is looked up in the run order.
bool AM_CircuitObject::shouldRun(int32_t moduleIndexAsked)
{
    bool parentAnswer = true;
    if (AM_AudioObject* up = getParentObject())
        parentAnswer = up->shouldRun(moduleIndex);
    if (moduleIndexAsked == 0)
        moduleIndexAsked = moduleIndex;
    if (moduleIndexAsked == moduleIndex)
        return parentAnswer;
    if (!parentAnswer)
        return false;
    AM_CircuitParams* header = getCircuitParams();
    if (!header || !header->runs)
        return false;
    const uint32_t order =
        header->orderLength < header->runCount ? header->orderLength : header->runCount;
    for (uint32_t i = 0; i < order; ++i)
    {
        const uint32_t index = header->runOrder[i];
        if (index >= header->runCount)
            continue;
        const AM_RunRecord& record = header->runs[index];
        // The first order entry for the module decides by its switch bit. A module with a record
        // but no entry in the executed part of the order counts as not running.
        if (record.module && record.module->getModuleIndex() == moduleIndexAsked)
            return (record.loadStateFlags() & 1u) != 0;
    }
    return false;
}

AM_ProcessFunction AM_CircuitObject::getProcessFunction(AM_ProcessContext*)
{
    // The same function serves every context; what differs between circuits is in the run record
    // it receives.
    return processCircuit;
}
