// MIDI controllers of the audio manager: the fixed controllers, MIDI learn
// with its 14-bit pairs, the walk that moves the assigned parameters, the
// controller pages, and the saves that learning leaves to the timer tick.
#include "AudioModulesFrame/engine/AM_AudioManager.h"

#include "AudioModulesFrame/engine/AM_InstanceRecs.h"
#include "AudioModulesFrame/engine/AM_MidiControllerValue.h"
#include "AudioModulesFrame/foundation/AM_STD_Guard.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/AM_CoreModule.h"
#include "AudioModulesFrame/framework/AM_InterCom.h"
#include "AudioModulesFrame/framework/AM_InterComSubjects.h"
#include "AudioModulesFrame/framework/AM_ParaMan.h"
#include "AudioModulesFrame/framework/AM_ProcessContext.h"
#include "ObjectLibrary/AM_PreferencesAudio.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <shared_mutex>

namespace
{

using namespace AM_MidiEventType;

constexpr uint8_t kBankSelect = 0;
constexpr uint8_t kModulationWheel = 1;
constexpr uint8_t kSustainPedal = 64;
constexpr uint8_t kAllSoundOffController = 120;
constexpr uint8_t kResetControllers = 121;
constexpr uint8_t kAllNotesOffController = 123;
constexpr uint8_t kOmniOffController = 124;
constexpr uint8_t kOmniOnController = 125;
constexpr uint8_t kMonoOnController = 126;
constexpr uint8_t kPolyOnController = 127;
// The distance of the low-order partner of a 14-bit controller pair.
constexpr int32_t kPartnerDistance = 32;
// How long after a learn its partner may still arrive, in seconds of
// rendered audio.
constexpr float kPartnerWindowSeconds = 0.01f;
constexpr int32_t kSamplesPerBlock = 16;

bool isNavigation(uint8_t mode)
{
    return mode >= MidiAssignMode::kPageLeft && mode <= MidiAssignMode::kPageDown;
}

// Equal in the fields by which a learn finds a duplicate.
// What the editor shows when a learn found the map full.
constexpr char kLearnRefusedFullText[] =
    "MIDI learn: the MIDI map holds 1023 assignments, as many as it can, and the controller was "
    "not assigned. Delete an assignment to learn another.";

bool sameLearn(const MidiAssign& a, const MidiAssign& b)
{
    return a.channel == b.channel && a.controller == b.controller && a.paramID == b.paramID &&
           a.mode == b.mode && a.page == b.page && a.pageBound == b.pageBound;
}

// The fields that make an assignment count its clicks as it does: its
// channel, controller, mode, controller type, page and parameter.
uint64_t assignmentKey(const MidiAssign& a)
{
    const uint32_t head = static_cast<uint32_t>(a.channel) |
                          static_cast<uint32_t>(a.controller) << 8 |
                          static_cast<uint32_t>(a.mode | a.controllerType << 4) << 16 |
                          static_cast<uint32_t>(a.page) << 24;
    return static_cast<uint64_t>(head) << 32 | static_cast<uint32_t>(a.paramID);
}

} // namespace

// The steps of handleMidiController, with access to the manager's state.
struct AM_MidiLearnSteps
{
    static void learn(AM_AudioMan& m, uint8_t channel, uint8_t controller, MidiAssignMap* map);
    static void learnOne(AM_AudioMan& m, int32_t id, uint8_t channel, uint8_t controller,
                         MidiAssignMap& map);
    static void detectPartner(AM_AudioMan& m, uint8_t channel, uint8_t controller,
                              MidiAssignMap* map);
    static void apply(AM_AudioMan& m, uint8_t channel, uint8_t controller, uint8_t value,
                      MidiAssignMap& map);
    static void applyOne(AM_AudioMan& m, MidiAssign& assign, uint8_t value);
    static void navigate(AM_AudioMan& m, uint8_t mode, uint8_t value);
    static float renderedSeconds(const AM_AudioMan& m, int64_t sinceBlock = 0);
};

int32_t AM_AudioMan::findCoreParameter(int32_t fixed) const
{
    if (!paraMan || !paraMan->getParamsInfo() || fixed < 0 || fixed >= AM_Core::kFixedCount)
        return -1;
    return paraMan->getParameterBase() + paraMan->getCoreLayout().firstFixed() + fixed;
}

MidiAssignMap* AM_AudioMan::getMidiAssignMap() const
{
    AM_PreferencesAudio* preferences = registeredRecord ? registeredRecord->preferences : nullptr;
    return preferences ? preferences->getMidiAssignMap(false) : nullptr;
}

int32_t AM_AudioMan::getLearnID(int32_t slot) const
{
    if (slot < 0 || slot >= kLearnListSize)
        return -1;
    return learnList[slot].load(std::memory_order_relaxed);
}

// ----------------------------------------------------------- controllers

void AM_AudioMan::handleMidiController(uint8_t channel, uint8_t controller, uint8_t value,
                                       int32_t frameOffset)
{
    AM_STD::callGuarded(
        "AM_AudioMan::handleMidiController",
        [&]()
        {
            const float scaled = static_cast<float>(value) / 127.0f;
            const float number = static_cast<float>(controller);
            const int32_t controlA = findCoreParameter(AM_Core::kControlA);
            const int32_t controlB = findCoreParameter(AM_Core::kControlB);
            if (controlA >= 0 && controlB >= 0)
            {
                const auto a = static_cast<int32_t>(paraMan->getParameterValue(controlA, false));
                const auto b = static_cast<int32_t>(paraMan->getParameterValue(controlB, false));
                if (a != 0 && a == controller)
                    receiveMidiEvent(kControlA, channel, number, scaled, frameOffset);
                if (b != 0 && b == controller)
                    receiveMidiEvent(kControlB, channel, number, scaled, frameOffset);
            }
            switch (controller)
            {
                case kBankSelect:
                    midiBank.store(value, std::memory_order_relaxed);
                    AM_STD::log("MidiBankSelect %d", static_cast<int32_t>(value));
                    return;
                case kModulationWheel:
                    receiveMidiEvent(kModWheel, channel, 1.0f, scaled, frameOffset);
                    break;
                case kSustainPedal:
                    receiveMidiEvent(kSustain, channel, 64.0f, static_cast<float>(value),
                                     frameOffset);
                    return;
                // A keyboard switching its omni or mono mode sends one of
                // these and no note-offs for the keys it held: they end the
                // channel's notes as all notes off does (the voice mode stays
                // the patch's own), and are never learned either.
                case kOmniOffController:
                case kOmniOnController:
                case kMonoOnController:
                case kPolyOnController:
                case kAllNotesOffController:
                    receiveMidiEvent(kAllNotesOff, channel, 123.0f, static_cast<float>(value),
                                     frameOffset);
                    return;
                // The other channel mode messages a host's panic or a
                // keyboard sends, never learned or assigned either: all sound
                // off ends the notes and fades their voices at once; reset
                // all controllers centres the wheels and lifts the pedal and
                // the pressure.
                case kAllSoundOffController:
                    receiveMidiEvent(kAllNotesOff, channel, kAllSoundOff, static_cast<float>(value),
                                     frameOffset);
                    return;
                case kResetControllers:
                    receiveMidiEvent(kPitchBend, channel, 0.0f, 0.0f, frameOffset);
                    receiveMidiEvent(kModWheel, channel, 1.0f, 0.0f, frameOffset);
                    receiveMidiEvent(kAftertouch, channel, -1.0f, 0.0f, frameOffset);
                    receiveMidiEvent(kSustain, channel, 64.0f, 0.0f, frameOffset);
                    return;
                default:
                    break;
            }
            receiveMidiEvent(kController, channel, number, scaled, frameOffset);
            MidiAssignMap* map = getMidiAssignMap();
            AM_MidiLearnSteps::learn(*this, channel, controller, map);
            AM_MidiLearnSteps::detectPartner(*this, channel, controller, map);
            if (!map)
                return;
            // Read shared: the other instances of the plug-in move their
            // parameters from the same map meanwhile on their own threads.
            std::shared_lock<AM_STD::SharedMutex> lock(map->getLock(), std::try_to_lock);
            if (!lock.owns_lock())
            {
                AM_STD::log("MIDI controller %d moves nothing: the assignments are being edited",
                            static_cast<int32_t>(controller));
                return;
            }
            AM_MidiLearnSteps::apply(*this, channel, controller, value, *map);
        });
}

float AM_MidiLearnSteps::renderedSeconds(const AM_AudioMan& m, int64_t sinceBlock)
{
    const AM_ProcessContext* context = m.context;
    if (!context || !(context->sampleRate > 0.0f))
        return 0.0f;
    return static_cast<float>(static_cast<double>(context->runningBlockCounter - sinceBlock) *
                              kSamplesPerBlock / context->sampleRateDouble);
}

// -------------------------------------------------------------- learning

void AM_MidiLearnSteps::learn(AM_AudioMan& m, uint8_t channel, uint8_t controller,
                              MidiAssignMap* map)
{
    const int32_t count = m.learnCount.load(std::memory_order_acquire);
    if (count <= 0)
        return;
    // A learn that waited for the map's lock goes on with the next
    // controller and keeps what it made so far.
    if (m.learnList[0].load(std::memory_order_relaxed) >= 0)
        m.lastLearnedCount = 0;
    for (int32_t slot = 0; slot < count && slot < AM_AudioMan::kLearnListSize; ++slot)
    {
        const int32_t id = m.learnList[slot].load(std::memory_order_relaxed);
        if (id < 0)
            continue;
        if (map)
        {
            std::unique_lock<AM_STD::SharedMutex> lock(map->getLock(), std::try_to_lock);
            if (!lock.owns_lock())
            {
                // The rest waits for the next controller.
                AM_STD::log("MIDI learn waits: the assignments are being edited");
                return;
            }
            learnOne(m, id, channel, controller, *map);
        }
        m.learnList[slot].store(-1, std::memory_order_relaxed);
    }
    m.learnCount.store(0, std::memory_order_release);
}

void AM_MidiLearnSteps::learnOne(AM_AudioMan& m, int32_t id, uint8_t channel, uint8_t controller,
                                 MidiAssignMap& map)
{
    const int32_t modeID = m.findCoreParameter(AM_Core::kMidiLearn);
    const int32_t typeID = m.findCoreParameter(AM_Core::kMidiType);
    AM_STD::log("Midi Learning %d", id);
    if (modeID < 0)
        return;
    const auto mode = static_cast<int32_t>(m.paraMan->getParameterValue(modeID, false));
    AM_STD::log("mode %d", mode);
    if (mode == 0 || typeID < 0)
        return;
    const auto type = static_cast<int32_t>(m.paraMan->getParameterValue(typeID, false));
    int32_t page = m.page.load(std::memory_order_relaxed);
    if (page < 0 || map.getNumberOfPages() == 0)
        page = 0;
    AM_STD::log("ch %d, cc %d, page %d, mode %d, type %d, parameter %d", channel, controller, page,
                mode, type, id);
    MidiAssign made{};
    made.channel = static_cast<uint8_t>(channel + 1);
    made.controller = controller;
    made.paramID = id;
    made.mode = static_cast<uint8_t>(mode);
    made.page = static_cast<uint8_t>(page);
    made.controllerType = static_cast<uint8_t>(type);
    made.pageBound = page != 0 ? 1 : 0;

    MidiAssign* records = map.getAssigns();
    const uint32_t count = map.getNumberOfMIDIassigns();
    // An assignment read from the file (first flag byte 1) is as much a
    // duplicate as one learnt since: a second record would move the
    // parameter twice (a relative encoder twice as far) and stay in the file.
    for (uint32_t k = 0; k < count; ++k)
    {
        if (sameLearn(records[k], made))
        {
            AM_STD::log("MIDI assign not added because controller is already used");
            // The learn is over all the same: the save at the tick tells
            // the editor, which stops showing the parameter as learning.
            m.assignSavePending.store(true, std::memory_order_release);
            return;
        }
    }
    // The record after the last is a spare: a full map reports and keeps
    // its count, and the next tick tells the editor.
    if (count >= MidiAssignMap::kMaxAssigns)
        m.learnRefusedFull.store(true, std::memory_order_release);
    records[count] = made;
    if (m.lastLearnedCount < AM_AudioMan::kLearnListSize)
        m.lastLearned[m.lastLearnedCount++] = made;
    m.learnTime = renderedSeconds(m);
    m.learnBlock = m.context ? m.context->runningBlockCounter : 0;
    AM_STD::log("updated timestamp for last MIDI learn");
    map.setNumberOfMIDIassigns(count + 1);
    m.assignSavePending.store(true, std::memory_order_release);
}

void AM_MidiLearnSteps::detectPartner(AM_AudioMan& m, uint8_t channel, uint8_t controller,
                                      MidiAssignMap* map)
{
    if (m.lastLearnedCount <= 0)
        return;
    // Every assignment of one learn names the same channel and controller.
    const MidiAssign& last = m.lastLearned[0];
    const int32_t distance = static_cast<int32_t>(controller) - last.controller;
    if (!(m.learnTime >= 0.0f) || (distance != kPartnerDistance && distance != -kPartnerDistance) ||
        last.channel != channel + 1)
        return;
    AM_STD::log("checking for 14 bit midi cc!");
    // The audio rendered since the learn, at the current rate: the seconds
    // of the two counts differ by the rate change where the host made one
    // (to a higher rate the difference was below 0 for minutes on).
    const float elapsed = renderedSeconds(m, m.learnBlock);
    if (elapsed > kPartnerWindowSeconds)
    {
        AM_STD::log("stop waiting for 14 bit cc. time passed since last learn %fs", elapsed);
        m.learnTime = -1.0f;
        return;
    }
    AM_STD::log("14 bit midi cc detected!");
    if (!map)
        return;
    std::unique_lock<AM_STD::SharedMutex> lock(map->getLock(), std::try_to_lock);
    if (!lock.owns_lock())
        return;
    // A pair is kept under its high-order controller, the one that sets the
    // high seven bits: a learn on the low one of a pair (its partner arrived
    // second) moves over to the high one.
    const bool learntLow = distance == -kPartnerDistance && last.controller >= kPartnerDistance &&
                           last.controller < 2 * kPartnerDistance;
    MidiAssign* records = map->getAssigns();
    const MidiAssign* learnt = m.lastLearned;
    const MidiAssign* learntEnd = m.lastLearned + m.lastLearnedCount;
    for (uint32_t k = 0; k < map->getNumberOfMIDIassigns(); ++k)
    {
        MidiAssign& a = records[k];
        const bool ofTheLearn = std::any_of(learnt, learntEnd,
                                            [&](const MidiAssign& l) {
                                                return sameLearn(a, l) &&
                                                       a.controllerType == l.controllerType &&
                                                       a.flags[0] == l.flags[0];
                                            });
        if (!ofTheLearn)
            continue;
        a.controllerType = MidiControllerType::kContinuous14bit;
        if (learntLow)
            a.controller = controller;
    }
    m.learnTime = -1.0f;
    m.assignSavePending.store(true, std::memory_order_release);
}

// ---------------------------------------------------- moving parameters

void AM_MidiLearnSteps::apply(AM_AudioMan& m, uint8_t channel, uint8_t controller, uint8_t value,
                              MidiAssignMap& map)
{
    MidiAssign* records = map.getAssigns();
    const uint32_t count = map.getNumberOfMIDIassigns();
    for (uint32_t k = 0; k < count; ++k)
    {
        MidiAssign& a = records[k];
        const bool partner = a.controllerType == MidiControllerType::kContinuous14bit &&
                             a.controller + kPartnerDistance == controller;
        if ((a.controller != controller && !partner) ||
            (a.channel != channel + 1 && a.channel != 0))
            continue;
        if (a.page != 0)
        {
            const int32_t current = m.page.load(std::memory_order_relaxed);
            if (!a.pageBound)
                m.setPage(a.page);
            else
            {
                AM_STD::log("if page %d selected - it is %d", static_cast<int32_t>(a.page),
                            current);
                if (a.page != current)
                    continue;
            }
        }
        if (isNavigation(a.mode))
        {
            navigate(m, a.mode, value);
            continue;
        }
        // The clicks toward a whole step are this instance's own: the
        // other instances count theirs from the same record.
        AM_AudioMan::RelativeSteps& steps = m.relativeSteps[k];
        const uint64_t assignment = assignmentKey(a);
        if (steps.assignment != assignment)
            steps = {assignment, 0};
        MidiAssign moved = a;
        moved.relativeAccumulator = steps.accumulator;
        if (partner)
            moved.mode = MidiAssignMode::kFine;
        applyOne(m, moved, value);
        steps.accumulator = moved.relativeAccumulator;
    }
}

void AM_MidiLearnSteps::applyOne(AM_AudioMan& m, MidiAssign& assign, uint8_t value)
{
    int32_t target = assign.paramID;
    uint8_t mode = assign.mode;
    if (mode == MidiAssignMode::kSelected || mode == MidiAssignMode::kFineSelected)
    {
        target = m.lastAssigned;
        if (target == 0)
            return;
        const ParamInfo* selected = m.getParamInfo(target, false);
        const bool integer = selected && (selected->type & 0xFF) == AM_ParamType::kInteger;
        mode = integer || mode == MidiAssignMode::kSelected ? MidiAssignMode::kInteger
                                                            : MidiAssignMode::kFine;
    }
    else
        m.lastAssigned = target;
    const ParamInfo* info = target >= 0 ? m.getParamInfo(target, false) : nullptr;
    if (!info)
        return;
    const float current = m.getParameterValue(target, false);
    // A source selector holds a source's number, which the controller's
    // value maps onto through the menu: a step starts from the source's
    // position there.
    const bool selector = (info->flags & AM_ParamFlag::kModSource) && m.modulationMenu;
    const float from =
        selector ? AM_MidiControllerValue::selectorPosition(*info, *m.modulationMenu, current)
                 : current;
    float next =
        AM_MidiControllerValue::newValue(assign.controllerType, mode, value, from, info->minValue,
                                         info->maxValue, assign.relativeAccumulator);
    if (selector)
        next = AM_MidiControllerValue::selectorValue(*info, *m.modulationMenu, next);
    if (next == current)
        return;
    m.setParameterValue(target, next, false);
    if (m.hostCallback)
        m.callHost(AM_HostCode::kParameterChanged, target);
    else
        AM_STD::log("No Host-Callback!");
}

// ----------------------------------------------------------------- pages

void AM_MidiLearnSteps::navigate(AM_AudioMan& m, uint8_t mode, uint8_t value)
{
    if (value == 0)
        return;
    const int32_t current = m.page.load(std::memory_order_relaxed);
    const MidiAssignPage* record = m.findPage(current);
    const int32_t which = mode - MidiAssignMode::kPageLeft;
    const int32_t neighbour = record ? record->neighbours[which] : 0;
    if (record && mode == MidiAssignMode::kPageLeft)
        AM_STD::log("we are at page '%s' going LEFT to %d", record->name, neighbour);
    if (record && mode == MidiAssignMode::kPageRight)
        AM_STD::log("we are at page '%s' going RIGHT to %d", record->name, neighbour);
    m.setPage(neighbour != 0 ? neighbour : 1);
}

void AM_AudioMan::setPage(int32_t newPage)
{
    if (page.exchange(newPage, std::memory_order_relaxed) == newPage)
        return;
    const int32_t id = findCoreParameter(AM_Core::kPage);
    if (id < 0)
        return;
    setParameterValue(id, static_cast<float>(newPage), false);
    if (!hostCallback)
        return;
    callHost(AM_HostCode::kParameterChanged, id);
    callHost(AM_HostCode::kPageChanged, newPage);
}

const MidiAssignPage* AM_AudioMan::findPage(int32_t pageNumber)
{
    if (const MidiAssignMap* map = getMidiAssignMap())
    {
        const MidiAssignPage* pages = map->getPages();
        for (uint32_t k = 0; k < map->getNumberOfPages(); ++k)
        {
            if (pages[k].pageNumber == pageNumber)
                return &pages[k];
        }
    }
    AM_STD::log("can't find page %d", pageNumber);
    return nullptr;
}

// ------------------------------------------------------------ learn list

void AM_AudioMan::learnParameter(int32_t id)
{
    learnCount.store(0, std::memory_order_release);
    if (id < 0)
        return;
    learnList[0].store(id, std::memory_order_relaxed);
    learnCount.store(1, std::memory_order_release);
}

void AM_AudioMan::addLearnParameter(int32_t id)
{
    const int32_t count = learnCount.load(std::memory_order_acquire);
    if (id < 0 || count >= kLearnListSize)
        return;
    learnList[count].store(id, std::memory_order_relaxed);
    learnCount.store(count + 1, std::memory_order_release);
}

// ----------------------------------------------------------------- saves

void AM_AudioMan::unlearnParameter(int32_t id)
{
    AM_PreferencesAudio* preferences = getAudioPreferences();
    if (preferences && preferences->getMidiAssignMap(false))
        preferences->editAndSave("ERROR: Can't write MIDI Assign file. (unlearn)", interCom, this,
                                 [id](MidiAssignMap& map)
                                 {
                                     map.deleteAssignsOfParameter(id);
                                     return true;
                                 });
    writeBankCacheFile();
}

void AM_AudioMan::clearMidiAssignments()
{
    AM_PreferencesAudio* preferences = getAudioPreferences();
    if (preferences && preferences->getMidiAssignMap(false))
        preferences->editAndSave("ERROR: Can't write MIDI Assign file. (clear)", interCom, this,
                                 [](MidiAssignMap& map)
                                 {
                                     std::lock_guard<AM_STD::SharedMutex> guard(map.getLock());
                                     map.setNumberOfMIDIassigns(0);
                                     return true;
                                 });
    writeBankCacheFile();
}

void AM_AudioMan::serveMidiAssignSave()
{
    if (assignSavePending.exchange(false, std::memory_order_acq_rel))
        writeMidiBankCache();
    if (learnRefusedFull.exchange(false, std::memory_order_acq_rel))
        messageToInterCom(AM_InterComAddressee::kViewMan, AM_InterComSubject::kWarningDialog,
                          kLearnRefusedFullText);
}
