// The editor-side parameter provider: connections, the two directions of
// parameter flow, lookups, value texts and locks.
#include "AM_View/AM_View_Interface.h"

#include "AudioModulesFrame/foundation/AM_STD_Text.h"

#include "AM_View/AM_ViewControl.h"
#include "AM_View/AM_ViewMan.h"
#include "AM_View/AM_View_PresetLists.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/AM_InterComSubjects.h"
#include "AudioModulesFrame/framework/ParamInfo.h"

#include <cstdio>
#include <cstring>

namespace
{

constexpr int32_t kMaxMetaTargetColumns = 16;

// Only the low byte of the type tells the kind of parameter; higher bits must be masked off before
// a comparison.
uint32_t typeByte(const ParamInfo& info)
{
    return info.type & 0xFF;
}

} // namespace

// The engine pointer is kept but not owned, and it may be null: the count and descriptor queries
// below then answer with fallbacks.
AM_View_Interface::AM_View_Interface(AM_IParameterProvider* engineFace) : engine(engineFace)
{
    AM_STD::log("CONNECTIONS_PER_PARAMETER: %d", kConnectionsPerParameter);
}

AM_View_Interface::~AM_View_Interface()
{
    deletePresetLists();
}

// ------------------------------------------------------- provider face

ParamInfo* AM_View_Interface::getParamInfo(int32_t index, bool published)
{
    return engine ? engine->getParamInfo(index, published) : nullptr;
}

int32_t AM_View_Interface::getNumParameters(bool published)
{
    if (!engine)
    {
        AM_STD::log("AM_View_Interface::getNumParameters() failed...\n");
        return 0;
    }
    return engine->getNumParameters(published);
}

int32_t AM_View_Interface::getNumModules()
{
    // Without an engine, the interface's own module records supply the count.
    return engine ? engine->getNumModules() : static_cast<int32_t>(modules.size());
}

// Returns a pointer into the modules vector, so it must not be kept across a change to that
// vector. The comparison is left to AM_moduleNameMatches, unlike findModule(), which compares the
// short name exactly.
const AM_ModuleInfo* AM_View_Interface::getModuleInfoByName(const char* name)
{
    if (!name)
        return nullptr;
    for (const ModuleRecord& record : modules)
        if (AM_moduleNameMatches(record.info, name))
            return &record.info;
    return nullptr;
}

const AM_ModuleInfo* AM_View_Interface::getModuleInfo(int32_t moduleIndex)
{
    // Searches by the stored moduleIndex, because a record's position in the vector need not equal
    // it.
    for (const ModuleRecord& record : modules)
        if (record.info.moduleIndex == moduleIndex)
            return &record.info;
    return nullptr;
}

float AM_View_Interface::getParameterValue(int32_t index, bool)
{
    // The getValuePointer() in this file yields null, and null reads as 0.0f.
    const auto* value = static_cast<const float*>(getValuePointer(index));
    return value ? *value : 0.0f;
}

void AM_View_Interface::setParameterValue(int32_t, float, bool) {}

// ------------------------------------------------------------ InterCom

void AM_View_Interface::sendInterComMessage(const char* addressees, const char* subject,
                                            const char* body)
{
    // Null arguments become empty strings, since strlen and the appends below need real ones.
    addressees = addressees ? addressees : "";
    subject = subject ? subject : "";
    if (std::strlen(addressees) > kInterComNameChars)
    {
        AM_STD::log("this addressee string will explode in your face (32 chars max). will return "
                    "instead.. it's for your own good. trust me.");
        return;
    }
    if (std::strlen(subject) > kInterComNameChars)
    {
        AM_STD::log("this subject string will explode in your face (32 chars max). will return "
                    "instead.. it's for your own good. trust me.");
        return;
    }
    const ParamInfo* message = findParameter("iCom", "iMSG");
    if (!message)
    {
        AM_STD::log("CAN'T FIND iCom:iMSG");
        return;
    }
    // The message is one string with three markers: addressees "PCore,GC1", subject "S" and body
    // "17" become \@PCore,GC1\#S\+17. It travels as the text value of the parameter iCom:iMSG.
    std::string text = "\\@";
    text += addressees;
    text += "\\#";
    text += subject;
    text += "\\+";
    body = body ? body : "";
    // The subtraction is unsigned, so kInterComMessageChars must be at least the six marker
    // characters plus two names of full length. The length checks above keep the prefix within
    // that bound; without them room could wrap to a huge number.
    const size_t room = kInterComMessageChars - text.size();
    const size_t kept = AM_STD::utf8PrefixLength(body, room);
    // A character left at the cut position means the body was longer than the room, so the loss is
    // logged and the shortened message still goes out.
    if (body[kept] != 0)
        AM_STD::log("InterCom body cut to %d characters to fit the message ('%s')",
                    static_cast<int32_t>(kept), subject);
    text.append(body, kept);
    setParameterText(message, text.c_str());
}

// ---------------------------------------------------------- the editor

void AM_View_Interface::sizeEditor(int32_t, int32_t) {}

void AM_View_Interface::detach()
{
    AM_STD::log("WTF 2?!?");
}

// Rebuilds everything that is indexed by parameter or module. It has to run before connect() and
// findParameter(): until then the connection table and firstParameterOfModule are not filled for
// the current parameters, and both calls fail.
void AM_View_Interface::attachViewMan(AM_ViewMan* manager)
{
    viewMan = manager;
    // A provider attached again (an editor closed and opened once more)
    // tells the new editor's controls of every source at its first update,
    // as it told the first editor's.
    lastUsageMask[0] = kUsageMaskUnknown;
    lastUsageMask[1] = kUsageMaskUnknown;
    usageReported = false;
    const int32_t count = getNumParameters(false);
    // One flat table holds a fixed run of slots per parameter: slot s of parameter p lies at p *
    // kConnectionsPerParameter + s. Assigning nulls also drops whatever an earlier editor had
    // connected.
    connections.assign(static_cast<size_t>(count > 0 ? count : 0) * kConnectionsPerParameter,
                       nullptr);

    const int32_t moduleCount = getNumModules();
    firstParameterOfModule.assign(static_cast<size_t>(moduleCount > 0 ? moduleCount : 0), -1);
    metaParameterCount = 0;
    // Counting down lets the last write win with the lowest index: a module owning parameters 7, 8
    // and 9 ends up with 7. A module without parameters keeps -1.
    for (int32_t index = count - 1; index >= 0; --index)
    {
        const ParamInfo* info = getParamInfo(index, false);
        if (!info)
            continue;
        if (info->moduleIndex >= 0 && info->moduleIndex < moduleCount)
            firstParameterOfModule[static_cast<size_t>(info->moduleIndex)] = index;
        if (typeByte(*info) == 2)
            ++metaParameterCount;
    }

    metaTargetColumns = 0;
    if (metaParameterCount > 0)
    {
        // Probes MT11, MT12 and so on, and stops at the first missing name or at 16 columns, so a
        // gap hides the columns after it. The lookup relies on firstParameterOfModule, filled by
        // the loop above.
        while (metaTargetColumns < kMaxMetaTargetColumns)
        {
            char name[16];
            AM_STD::sprintv(name, "MT1%d", metaTargetColumns + 1);
            if (!findParameter("PCore", name))
                break;
            ++metaTargetColumns;
        }
    }

    // A missing parameter is recorded as -1, which the users of these numbers take as "not
    // present".
    auto indexOf = [this](const char* name)
    {
        const ParamInfo* info = findParameter("PCore", name);
        return info ? static_cast<int32_t>(info->ParamID) : -1;
    };
    modUsage1 = indexOf("ModU1");
    modUsage2 = indexOf("ModU2");
    ledParameter = indexOf("LED");
    if (ledParameter >= 0)
        AM_STD::log("LEDParam %d", ledParameter);
    pageParameter = indexOf("PAGE");
    if (pageParameter >= 0)
        AM_STD::log("PAGEParam %d", pageParameter);
    pagesOnParameter = indexOf("PagesOn");
    if (pagesOnParameter >= 0)
        AM_STD::log("PagesOn %d", pagesOnParameter);
}

// ------------------------------------------------------------- modules

AM_View_Interface::ModuleRecord* AM_View_Interface::findRecord(const char* name)
{
    if (!name)
        return nullptr;
    for (ModuleRecord& record : modules)
        if (AM_moduleNameMatches(record.info, name))
            return &record;
    return nullptr;
}

const AM_ModuleInfo* AM_View_Interface::findModule(const char* name)
{
    if (!name)
        return nullptr;
    // Whatever follows the first slash is ignored: "Osc/2" looks for a module whose short name is
    // exactly "Osc".
    const char* slash = std::strchr(name, '/');
    const std::string base = slash ? std::string(name, static_cast<size_t>(slash - name)) : name;
    for (const ModuleRecord& record : modules)
        if (std::strcmp(record.info.shortName, base.c_str()) == 0)
            return &record.info;
    return nullptr;
}

void AM_View_Interface::setModuleActive(const char* name, bool on)
{
    // An unknown name changes nothing. Only the kModuleActive bit is touched; the record's other
    // flags survive.
    if (ModuleRecord* record = findRecord(name))
        record->flags = on ? (record->flags | kModuleActive) : (record->flags & ~kModuleActive);
}

void AM_View_Interface::setModuleActiveByBaseName(const char* name, bool on)
{
    // Resolves a name such as "Osc/2" to its module first, then passes on the short name, so the
    // suffix has no influence on which record is switched.
    if (const AM_ModuleInfo* info = findModule(name))
        setModuleActive(info->shortName, on);
}

bool AM_View_Interface::isModuleActive(const char* name)
{
    const ModuleRecord* record = findRecord(name);
    return record && (record->flags & kModuleActive) != 0;
}

// ---------------------------------------------------- parameter values

void AM_View_Interface::refreshControls(int32_t moduleIndex)
{
    refreshParameters(moduleIndex, 0);
}

void AM_View_Interface::refreshLockedParameters()
{
    // A module index of -1 stands for all modules.
    refreshParameters(-1, AM_ParamFlag::kLocked);
}

// Sends current values out to the controls along the same path as a change from the engine. A
// negative moduleIndex selects every module, and requiredFlags of 0 lets every parameter pass,
// since all requested bits must be set and none are requested.
void AM_View_Interface::refreshParameters(int32_t moduleIndex, uint32_t requiredFlags)
{
    const int32_t count = getNumParameters(false);
    for (int32_t index = 0; index < count; ++index)
    {
        const ParamInfo* info = getParamInfo(index, false);
        if (!info || (moduleIndex >= 0 && info->moduleIndex != moduleIndex))
            continue;
        if ((info->flags & requiredFlags) != requiredFlags)
            continue;
        // Meters, internal parameters and data blocks whose content is 1 are left out of a
        // refresh.
        if (typeByte(*info) == AM_ParamType::kMeter || (info->flags & AM_ParamFlag::kInternal) != 0)
            continue;
        if (typeByte(*info) == AM_ParamType::kDataBlock && info->dataBlockContent() == 1)
            continue;
        // Tested before the value is fetched, so parameters that no control shows cost no value
        // lookup.
        if (!hasConnection(index))
            continue;
        // The index is already an internal one, so it must not go through the published table.
        if (const void* value = getValuePointer(index))
            extern_setParameter(index, value, false);
    }
}

// The path for changes made in the editor. The controls are served by extern_setParameter() first;
// then the port in the first slot has its owner update the value text, without the value-hint
// comparison that extern_setParameter() applies.
void AM_View_Interface::view_setParameter(int32_t index, const void* value)
{
    extern_setParameter(index, value, false);
    AM_ViewPort* const* entries = getConnections(index);
    if (entries && entries[0] && entries[0]->owner)
        entries[0]->owner->updateValueString(
            static_cast<int32_t>(entries[0]->definition ? entries[0]->definition->index : 0),
            value);
    // A new preset name can affect more than the connected controls, so the whole view is asked to
    // refresh.
    const ParamInfo* info = getParamInfo(index, false);
    if (info && (info->flags & AM_ParamFlag::kPresetName) != 0 && viewMan)
        viewMan->requestRefresh();
}

// Takes a value change to the connected controls. The checks run in a fixed order: null value,
// negative index, translation of a published index, then the upper bound on the internal index.
// The bound has to come after the translation because the two numberings differ.
void AM_View_Interface::extern_setParameter(int32_t index, const void* value, bool published)
{
    if (!value)
    {
        AM_STD::log("extern_setParameter with NULL value");
        return;
    }
    if (index < 0)
    {
        AM_STD::log("extern_setParameter with paramID %d", index);
        return;
    }
    if (published)
    {
        if (!hasPublishedTable)
            return;
        if (index >= numAutomatable)
        {
            AM_STD::log("extern_setParameter with numAutomatable paramID %d (>=%d)", index,
                        numAutomatable);
            return;
        }
        // The host's number becomes the internal one: with the table 4, -1, 9 the published index
        // 2 turns into 9, while index 1 is dropped silently because -1 marks an entry without a
        // parameter.
        index = publishedTable[static_cast<size_t>(index)];
        if (index < 0)
            return;
    }
    if (index >= getNumParameters(false))
    {
        AM_STD::log("extern_setParameter with excessive paramID %d", index);
        return;
    }
    const ParamInfo* info = getParamInfo(index, false);
    if (!info)
    {
        AM_STD::log("extern_setParameter with inParamInfo NULL %d", index);
        return;
    }
    // A change to a modulation parameter can alter what other controls show, so an interface
    // update is requested besides the delivery below.
    if (viewMan && isModulationParameter(info))
        viewMan->requestInterfaceUpdate(false);
    if (viewMan)
        reactToPageAndLed(index, value);
    AM_ViewPort* const* entries = getConnections(index);
    for (int32_t slot = 0; entries && slot < kConnectionsPerParameter; ++slot)
    {
        AM_ViewPort* port = entries[slot];
        // Disconnecting leaves holes in the row, so an empty slot does not mean the end of the
        // list.
        if (!port)
            continue;
        if (!port->owner || !port->definition)
            break;
        // A control is addressed by its own port number from the definition, not by the
        // parameter's index.
        port->owner->setParameterValue(static_cast<int32_t>(port->definition->index), value);
    }
    // The header names a parameter and shows its value: a change from the
    // host or the engine shows there as well, not only the editor's own.
    const AM_ValueHint* hint = viewMan ? viewMan->getValueHint(0) : nullptr;
    // The hint must be visible and name both this module and this parameter. The text comparison
    // is limited to the size of the hint's own name field.
    if (hint && hint->shown && entries && entries[0] && entries[0]->owner &&
        entries[0]->definition && hint->module == getModuleInfo(info->moduleIndex) &&
        std::strncmp(hint->longName, info->longName, sizeof hint->longName) == 0)
        entries[0]->owner->updateValueString(static_cast<int32_t>(entries[0]->definition->index),
                                             value);
}

bool AM_View_Interface::handleParameterMouseDown(int32_t, uint32_t)
{
    return false;
}

// Formats a given value, or the current one when value is null. If no value or no descriptor can
// be found, the text is "void".
void AM_View_Interface::getValueString(int32_t index, const float* value, char* text,
                                       size_t textBytes)
{
    if (!text || textBytes == 0)
        return;
    if (!value)
        value = static_cast<const float*>(getValuePointer(index));
    const ParamInfo* info = getParamInfo(index, false);
    if (!value || !info)
    {
        AM_STD::sprintvN(text, textBytes, "void");
        return;
    }
    const uint32_t type = typeByte(*info);
    // Kinds 1, 2 and 3 show two decimals; the others are cut to a whole number, so 3.9 reads "3".
    if (type == 1 || type == 2 || type == 3)
        AM_STD::sprintvN(text, textBytes, "%.2f", *value);
    else
        AM_STD::sprintvN(text, textBytes, "%d", static_cast<int32_t>(*value));
}

const void* AM_View_Interface::getValuePointer(int32_t)
{
    return nullptr;
}

// Gestures nest, and the host hears only the outermost pair. With begin, begin, end, end for one
// parameter, the host is told at the first and the fourth call.
void AM_View_Interface::parameterGesture(int32_t index, bool begin)
{
    if (begin)
    {
        // The map creates a missing count as zero, so the first begin is the one that sees 0
        // before the increment.
        if (openGestures[index]++ == 0)
            hostGesture(index, true);
        return;
    }
    const auto open = openGestures.find(index);
    // An end without a matching begin is ignored, so the host gets no unpaired end from here.
    if (open == openGestures.end())
        return;
    if (--open->second > 0)
        return;
    openGestures.erase(open);
    hostGesture(index, false);
}

bool AM_View_Interface::isGestureOpen(int32_t index) const
{
    // Entries are erased when their count reaches zero, so mere presence means the gesture is
    // open.
    return openGestures.count(index) != 0;
}

// Closes each gesture with a single host call, however deeply it was nested. An end that arrives
// later finds no entry and is ignored.
void AM_View_Interface::endOpenGestures()
{
    while (!openGestures.empty())
    {
        const int32_t index = openGestures.begin()->first;
        // Removed before the host is told, so isGestureOpen() already answers false during that
        // call. Starting from begin() each round keeps no iterator across it.
        openGestures.erase(openGestures.begin());
        AM_STD::log("the editor ends the open gesture of parameter %d", index);
        hostGesture(index, false);
    }
}

void AM_View_Interface::hostGesture(int32_t, bool) {}

// --------------------------------------------------------- connections

AM_ViewPort* const* AM_View_Interface::getConnections(int32_t index) const
{
    if (index < 0 || static_cast<size_t>(index) * kConnectionsPerParameter >= connections.size())
        return nullptr;
    return connections.data() + static_cast<size_t>(index) * kConnectionsPerParameter;
}

// Moves a port to a parameter, or takes it off when on is false. True means the request is
// fulfilled. False means a null port, an unknown parameter or a full row; only in the last case
// does the port wait for a slot.
bool AM_View_Interface::connect(AM_ViewPort* port, int32_t index, bool on)
{
    if (!port)
        return false;
    // An earlier wait is cancelled first, so a port waits for one parameter at most and a
    // disconnected port cannot be given a slot later.
    std::erase_if(waitingPorts,
                  [port](const WaitingPort& waiting) { return waiting.port == port; });
    int32_t freed = -1;
    // The old slot is found through port->parameter, so that field must still name the old
    // parameter when this runs.
    if (port->parameter)
    {
        const auto present = static_cast<int32_t>(port->parameter->ParamID);
        auto* entries = const_cast<AM_ViewPort**>(getConnections(present));
        for (int32_t slot = 0; entries && slot < kConnectionsPerParameter; ++slot)
        {
            if (entries[slot] == port)
            {
                entries[slot] = nullptr;
                freed = present;
            }
        }
    }
    // The entry the port gave up goes to a waiting port, unless the port
    // takes it again itself.
    if (!on || freed != index)
        giveFreedEntry(freed);
    if (!on)
        return true;
    auto* entries = const_cast<AM_ViewPort**>(getConnections(index));
    const ParamInfo* info = getParamInfo(index, false);
    if (!entries)
    {
        AM_STD::log("Error: AM_View_Interface::connect, no such parameter %d", index);
        return false;
    }
    // Removes the port from this row before it is entered, so it never takes two slots of one
    // parameter, even if port->parameter did not lead to it above.
    for (int32_t slot = 0; slot < kConnectionsPerParameter; ++slot)
        if (entries[slot] == port)
            entries[slot] = nullptr;
    for (int32_t slot = 0; slot < kConnectionsPerParameter; ++slot)
    {
        if (!entries[slot])
        {
            entries[slot] = port;
            return true;
        }
    }
    AM_STD::log("Error: AM_View_Interface::connect, no empty slot found to connect parameter. "
                "param: %s",
                info ? info->longName : "");
    // New waiters go to the back, and giveFreedEntry() searches from the front, so the
    // longest-waiting port for a parameter is served first.
    waitingPorts.push_back({port, index});
    return false;
}

// Hands one freed slot to the first port waiting for this parameter. An index outside the table,
// such as -1, ends the call at once.
void AM_View_Interface::giveFreedEntry(int32_t index)
{
    auto* entries = const_cast<AM_ViewPort**>(getConnections(index));
    if (!entries)
        return;
    for (auto waiting = waitingPorts.begin(); waiting != waitingPorts.end(); ++waiting)
    {
        // Copied before the erase below, which invalidates the iterator. Every path after that
        // erase returns, so the outer loop never advances the dead iterator.
        AM_ViewPort* port = waiting->port;
        if (waiting->index != index)
            continue;
        waitingPorts.erase(waiting);
        for (int32_t slot = 0; slot < kConnectionsPerParameter; ++slot)
        {
            if (entries[slot])
                continue;
            entries[slot] = port;
            AM_STD::log("AM_View_Interface::connect, a freed slot now connects parameter. "
                        "param: %s",
                        port->parameter ? port->parameter->longName : "");
            // The port received no changes while it waited, so its control is brought up to the
            // current value now.
            if (port->owner && port->definition)
                port->owner->setParameterValue(static_cast<int32_t>(port->definition->index),
                                               getValuePointer(index));
            return;
        }
        return;
    }
}

// Tells whether the port holds a slot of the parameter it names. A port that is merely waiting
// gives false.
bool AM_View_Interface::isListed(const AM_ViewPort* port) const
{
    AM_ViewPort* const* entries =
        port && port->parameter ? getConnections(static_cast<int32_t>(port->parameter->ParamID))
                                : nullptr;
    for (int32_t slot = 0; entries && slot < kConnectionsPerParameter; ++slot)
        if (entries[slot] == port)
            return true;
    return false;
}

ParamInfo* AM_View_Interface::findParameter(const char* moduleName, const char* parameterName)
{
    const AM_ModuleInfo* module = getModuleInfoByName(moduleName);
    // The module index comes from the local records, while the table was sized at attach time, so
    // the index is checked against the table before use.
    if (!module || !parameterName || module->moduleIndex < 0 ||
        static_cast<size_t>(module->moduleIndex) >= firstParameterOfModule.size())
        return nullptr;
    const int32_t first = firstParameterOfModule[static_cast<size_t>(module->moduleIndex)];
    const int32_t count = getNumParameters(false);
    if (first < 0 || count <= 0)
        return nullptr;
    // Starts at the module's lowest parameter, where a match is likely to come early, and wraps
    // round: with 10 parameters and first 7 the order is 7, 8, 9, 0 and onward. A module's
    // parameters need not be contiguous; if names repeat, the lowest index wins.
    for (int32_t step = 0; step < count; ++step)
    {
        ParamInfo* info = getParamInfo((first + step) % count, false);
        if (info && info->moduleIndex == module->moduleIndex &&
            AM_parameterNameMatches(*info, parameterName))
            return info;
    }
    return nullptr;
}

// Gives a useful answer only once the controls have been connected, since it judges by the slots
// filled at that moment.
void AM_View_Interface::reportUnconnectedParameters()
{
    const int32_t count = getNumParameters(false);
    for (int32_t index = 0; index < count; ++index)
    {
        const ParamInfo* info = getParamInfo(index, false);
        if (!info || (info->flags & AM_ParamFlag::kPublished) == 0 || hasConnection(index))
            continue;
        const AM_ModuleInfo* module = getModuleInfo(info->moduleIndex);
        AM_STD::logDebug("WARNING: Automatable Parameter w/o UI Control: %s:%s",
                         module ? module->shortName : "", info->longName);
    }
}

// One filled slot is enough, and the whole row is searched because the first slot may be empty
// while later ones are in use.
bool AM_View_Interface::hasConnection(int32_t index)
{
    AM_ViewPort* const* entries = getConnections(index);
    for (int32_t slot = 0; entries && slot < kConnectionsPerParameter; ++slot)
        if (entries[slot])
            return true;
    return false;
}

// ------------------------------------------------------ parameter state

void AM_View_Interface::lockParameter(ParamInfo* descriptor, bool lock)
{
    if (!descriptor)
        return;
    const bool locked = (descriptor->flags & AM_ParamFlag::kLocked) != 0;
    // Nothing is sent when the state is already as requested, so repeated calls cause no repeated
    // messages.
    if (locked == lock)
        return;
    descriptor->flags = lock ? (descriptor->flags | AM_ParamFlag::kLocked)
                             : (descriptor->flags & ~AM_ParamFlag::kLocked);
    // The message body is the parameter number in decimal. Sixteen characters hold any 32-bit
    // integer with its sign and terminator.
    char body[16];
    AM_STD::sprintv(body, "%d", static_cast<int32_t>(descriptor->ParamID));
    sendInterComMessage(
        "PCore,GC1",
        lock ? AM_InterComSubject::kLockParameter : AM_InterComSubject::kUnlockParameter, body);
}

// Builds one text per whole value from minValue to maxValue, and the caller owns the table. A
// range of -2 to 2 gives five texts with entry 0 for -2, so a value's entry is found by
// subtracting the minimum.
std::unique_ptr<AM_String32[]>
AM_View_Interface::createValueStringTable(const ParamInfo* descriptor)
{
    if (!descriptor)
        return nullptr;
    const auto first = static_cast<int32_t>(descriptor->minValue);
    const auto last = static_cast<int32_t>(descriptor->maxValue);
    const int32_t count = last >= first ? last - first + 1 : 0;
    // One entry more than there are values is allocated and left as constructed, so even a
    // reversed range yields a valid table.
    auto table = std::make_unique<AM_String32[]>(static_cast<size_t>(count) + 1);
    for (int32_t i = 0; i < count; ++i)
    {
        const auto value = static_cast<float>(first + i);
        char text[AM_String32::kCapacity + 1];
        getValueString(static_cast<int32_t>(descriptor->ParamID), &value, text, sizeof text);
        table[static_cast<size_t>(i)] = text;
    }
    return table;
}

bool AM_View_Interface::isModulationParameter(const ParamInfo* descriptor)
{
    if (!descriptor)
        return false;
    // Kind 0 counts only together with the kModSource flag, whereas kModulation is enough for any
    // kind.
    if (typeByte(*descriptor) == 0 && (descriptor->flags & AM_ParamFlag::kModSource) != 0)
        return true;
    if ((descriptor->flags & AM_ParamFlag::kModulation) != 0)
        return true;
    const auto number = static_cast<int32_t>(descriptor->ParamID);
    // An absent ModU1 or ModU2 is held as -1 and so matches no parameter number counted from zero.
    return number == modUsage1 || number == modUsage2;
}

void AM_View_Interface::getProductInfo(ProcessDescription&) {}

void AM_View_Interface::moduleSelected(const char* moduleName, uint32_t tag)
{
    const AM_ModuleInfo* module = findModule(moduleName);
    // Cleared before the lookup result is examined, so a failed selection never keeps the index of
    // the previous module.
    selectedModuleIndex = -1;
    if (!module)
    {
        selectedModule.clear();
        // A null name is a plain deselection and resets the tag too; an unknown name clears the
        // module but leaves the tag as it was.
        if (!moduleName)
            selectionTag = 0;
        return;
    }
    // Reached only with a real name, as findModule() finds nothing for null. Only the part before
    // the slash is remembered, so "Osc/2" is stored as "Osc".
    const char* slash = std::strchr(moduleName, '/');
    selectedModule = slash ? std::string(moduleName, static_cast<size_t>(slash - moduleName))
                           : std::string(moduleName);
    AM_STD::log("module selected: %s as %s", moduleName, selectedModule.c_str());
    selectionTag = tag;
    selectedModuleIndex = module->moduleIndex;
}

void AM_View_Interface::selectPage(int32_t page)
{
    // Without a PAGE parameter there is nothing to switch. Otherwise the page goes through
    // view_setParameter(), so connected controls follow as for any other edit.
    if (pageParameter < 0)
        return;
    const auto value = static_cast<float>(page);
    view_setParameter(pageParameter, &value);
}

std::vector<uint8_t> AM_View_Interface::getStateInfo(const char*)
{
    return {};
}

void AM_View_Interface::setStateInfo(const void*, int32_t, const char*) {}

std::string AM_View_Interface::loadPresetFileState(const void*, int32_t, const char*)
{
    return "the editor has no engine to load it into";
}

// For a text parameter, maxValue is the size of its buffer in bytes, terminator included: with 8,
// up to 7 bytes of text are kept. A size below 1 is refused, because the length limit below would
// otherwise wrap.
void AM_View_Interface::setParameterText(const ParamInfo* descriptor, const char* text)
{
    if (!descriptor || descriptor->maxValue < 1.0f)
        return;
    std::vector<char> buffer(static_cast<size_t>(descriptor->maxValue), 0);
    // Cut to fit with its terminator, never inside a UTF-8 sequence.
    const size_t length = text ? AM_STD::utf8PrefixLength(text, buffer.size() - 1) : 0;
    std::memcpy(buffer.data(), text ? text : "", length);
    buffer.back() = 0;
    // The full zero-filled buffer is passed by address and destroyed on return, so a receiver that
    // needs the text later has to copy it.
    view_setParameter(static_cast<int32_t>(descriptor->ParamID), buffer.data());
}

// Until this is called, extern_setParameter() drops every published change. The automatable count
// is limited to the table's size, which keeps the lookup there in bounds: 8 requested with 5
// entries gives 5.
void AM_View_Interface::setPublishedTable(std::vector<int32_t> table, int32_t automatable)
{
    publishedTable = std::move(table);
    numAutomatable = automatable < static_cast<int32_t>(publishedTable.size())
                         ? automatable
                         : static_cast<int32_t>(publishedTable.size());
    hasPublishedTable = true;
}

// ------------------------------------------------------- the matrix cache

const std::vector<AM_ModMatrix::Block>& AM_View_Interface::getModulationSources()
{
    if (matrixCacheBuilt)
        return matrixCache;
    // Set before collecting, so a call that comes back here through this provider gets the partial
    // list instead of starting over. It also makes an empty result count as built.
    matrixCacheBuilt = true;
    const int32_t count = getNumModules();
    for (int32_t m = 0; m < count; ++m)
    {
        const AM_ModuleInfo* module = getModuleInfo(m);
        // An index without a module record is passed on as a null name; only blocks marked valid
        // enter the cache.
        const AM_ModMatrix::Block block =
            AM_ModMatrix::collectMatrices(this, module ? module->shortName : nullptr);
        if (block.valid)
            matrixCache.push_back(block);
    }
    return matrixCache;
}

// ----------------------------------------------------- pending menus

AM_View_Interface::PendingMenu* AM_View_Interface::getPendingMenu(int32_t index)
{
    // Uses find rather than the subscript, so asking about a parameter without a menu does not
    // create an entry for it.
    const auto found = pendingMenus.find(index);
    return found == pendingMenus.end() ? nullptr : &found->second;
}

void AM_View_Interface::setPendingMenu(int32_t index, AM_Menu::Menu&& menu)
{
    // Creates the entry or reuses the existing one. A second menu for the same index replaces and
    // destroys the first, so pointers into the old menu become invalid, and the entry is marked
    // pending again.
    PendingMenu& entry = pendingMenus[index];
    entry.menu = std::make_unique<AM_Menu::Menu>(std::move(menu));
    entry.pending = true;
}
