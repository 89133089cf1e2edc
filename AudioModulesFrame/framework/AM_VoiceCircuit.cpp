// The voice circuit object: construction and layouts, its own parameters
// and what it does with them, the voice counts, the pitch of a note,
// messages, set-up and reset, and the modulation sources it offers.
#include "AudioModulesFrame/framework/AM_VoiceCircuit.h"

#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/AM_ConsoleLine.h"
#include "AudioModulesFrame/framework/AM_RelaxedValue.h"
#include "AudioModulesFrame/framework/AM_VoiceCircuitParams.h"

#include "platform/AM_TuningMaster.h"

#include <array>
#include <cmath>
#include <cstring>

namespace P = AM_VoiceCircuitParams;

namespace
{

// Own parameter numbers (records of the voice circuit table).
enum Own : int32_t
{
    kVoices = 0,
    kVoiceStack = 1,
    kMode = 2,
    kGlideModeParam = 3,
    kGlide = 4,
    kGlide2 = 5,
    kGlideRange = 6,
    kBendUp = 7,
    kBendDown = 8,
    kDrift = 9,
    kTuningMode = 10,
    kTuningName = 11,
    kTuningTable = 12,
    kTranspose = 13,
    kFineTune = 14,
    kFirstDetune = 15,
    kLastDetune = 22,
    kPriority = 23,
    kMultiCore = 24,
    kContinuousEnv = 25,
    kInternalNote = 26,
    kInternalVelocity = 27,
    kKeyPressed = 28,
    kInternalModWheel = 29,
    kModWheelMeter = 30,
    kInternalPitchWheel = 31,
    kPitchWheelMeter = 32,
    kQuantizeKeys = 33,
    kOwnRecords = 34,
};

struct SourceRow
{
    const char* name;
    uint32_t flags;
};
constexpr SourceRow kSourceRows[AM_VoiceCircuit::kVoiceSources] = {
    {"Gate",
     AM_ModSourceFlag::kReduced | AM_ModSourceFlag::category(1) | AM_ModSourceFlag::kMaskable},
    {"Velocity", AM_ModSourceFlag::category(3)},
    {"Pressure", AM_ModSourceFlag::category(4) | AM_ModSourceFlag::kMaskable},
    {"KeyFollow", AM_ModSourceFlag::category(2) | AM_ModSourceFlag::kInContextMask},
    {"KeyFollow2", AM_ModSourceFlag::kInContextMask},
    {"Alternate", AM_ModSourceFlag::kInContextMask},
    // The note's random value runs from -1 to 1: counted as bipolar, so that
    // the modulation mapper spreads the whole range over its steps.
    {"Random", AM_ModSourceFlag::category(10) | AM_ModSourceFlag::kInContextMask |
                   AM_ModSourceFlag::kMaskable},
    {"StackVoice", AM_ModSourceFlag::kInContextMask},
};

constexpr int32_t kVoiceCountList[6] = {2, 3, 4, 5, 6, 8};
constexpr float kDriftOffsets[8] = {0.0f, 0.01f, -0.01f, 0.03f, -0.032f, 0.024f, -0.022f, 0.008f};
// 12 / ln 2: semitones per natural-log unit of a frequency ratio.
constexpr double kSemitonesPerLog = 17.312340490667562;
// The semitones between a key (note plus the default Transpose of -12) and
// the note it sounds.
constexpr int32_t kKeyOctave = 12;

int32_t floorMod12(int32_t key)
{
    const int32_t r = key % 12;
    return r < 0 ? r + 12 : r;
}

int32_t internalModeOf(int32_t mode)
{
    switch (mode)
    {
        case 1:
            return AM_VoiceCircuit::kMono;
        case 2:
            return AM_VoiceCircuit::kLegato;
        case 3:
            return AM_VoiceCircuit::kDuo;
        default:
            return AM_VoiceCircuit::kPoly;
    }
}

float clampTo(float value, float low, float high)
{
    return value < low ? low : (value > high ? high : value);
}

} // namespace

// ------------------------------------------------------------ construction

AM_VoiceCircuit::AM_VoiceCircuit(AM_AudioOwner* ownerManager, int32_t channelCount,
                                 const AM_VoiceCircuitOptions& voiceOptions)
    : AM_CircuitObject(ownerManager, kName, channelCount, 0), options(voiceOptions)
{
    childVoices = kChildVoices;
    ownCount = options.configuration == AM_VoiceCircuitConfig::Full ? P::kFullOwnCount
                                                                    : P::kReducedOwnCount;
    parameterCount += ownCount;
    modOutputs = kSources;
    secondIndexCount = kSources;
    addKind(AM_Kind::kGateChain);
    startChannelNotesAfresh();
    for (int32_t& v : channelVoice)
        v = -1;
}

void AM_VoiceCircuit::startChannelNotesAfresh()
{
    for (ChannelData& channel : channels)
    {
        channel.lastVoice = -1;
        channel.lastPitch[0] = kFreshLastPitch;
        channel.lastPitch[1] = kFreshLastPitch;
    }
}

bool AM_VoiceCircuit::add(AM_AudioObject* module)
{
    if (module && module->getChannels() > circuitChannels)
    {
        AM_printLine("CIRCUIT ERROR: AudioObject %s needs more Channels than available!\n",
                     module->getName());
        return false;
    }
    return AM_CircuitObject::add(module);
}

void AM_VoiceCircuit::setStandardLayout()
{
    setModulationOutputs(kVoiceSources);
    secondIndexCount = kVoiceSources;
    parameterCount += P::kFullOwnCount - ownCount;
    ownCount = P::kFullOwnCount;
    options.configuration = AM_VoiceCircuitConfig::Full;
    // The circuit stays in the gate-event chain, ahead of its modules, so
    // that its activity report (message 82) reaches them, and the audio
    // manager's swing trigger, before they see the note start itself.
}

void AM_VoiceCircuit::setGlideScaleTable(const float* table, int32_t count)
{
    glideScaleTable = count > 0 ? table : nullptr;
    glideScaleCount = table ? count : 0;
}

int32_t AM_VoiceCircuit::getParameterBlockSize()
{
    return AM_CircuitObject::getParameterBlockSize() +
           static_cast<int32_t>(roundUp16(static_cast<int64_t>(sizeof(OwnData))));
}

// ------------------------------------------------------------ parameters

ParamInfo* AM_VoiceCircuit::getParameterInfo(int32_t localIndex)
{
    const int32_t circuitCount = getCircuitParameterCount();
    if (localIndex < circuitCount)
        return AM_CircuitObject::getParameterInfo(localIndex);
    const int32_t k = localIndex - circuitCount;
    if (k >= ownCount)
        return nullptr;
    if (options.modeNames && options.modeNameCount > 0)
        P::voiceTable()[P::kModeRecord].maxValue = static_cast<float>(options.modeNameCount - 1);
    if (k == P::kVoicesRecord && options.countVoicesByNumber)
        return P::numericVoiceCountRecord();
    if (k == P::kContinuousEnvRecord && options.continuousEnvelopesOn)
        return P::continuousEnvelopeOnRecord();
    return &P::voiceTable()[k];
}

int32_t AM_VoiceCircuit::getValueNames(int32_t localIndex, const AM_String32** names)
{
    const int32_t circuitCount = getCircuitParameterCount();
    if (localIndex < circuitCount)
        return AM_CircuitObject::getValueNames(localIndex, names);
    const int32_t k = localIndex - circuitCount;
    const AM_String32* list = nullptr;
    int32_t count = 0;
    if (k >= ownCount)
        return 0;
    switch (k)
    {
        case P::kVoicesRecord:
            list = options.countVoicesByNumber ? P::voiceCounts() : P::voiceCountWords();
            count =
                options.countVoicesByNumber ? P::kNumericVoiceCountNames : P::kVoiceCountWordCount;
            break;
        case P::kModeRecord:
            if (options.modeNames && options.modeNameCount > 0)
            {
                list = options.modeNames;
                count = options.modeNameCount;
            }
            else
            {
                list = P::voiceModes();
                count = options.configuration == AM_VoiceCircuitConfig::ReducedThreeModes ? 3 : 4;
            }
            break;
        case P::kGlideModeRecord:
            list = P::glideModes();
            count = P::kGlideModeCount;
            break;
        case P::kBendUpRecord:
        case P::kBendDownRecord:
            list = P::bendRanges();
            count = P::kBendRangeCount;
            break;
        case P::kPriorityRecord:
            list = P::notePriorities();
            count = P::kNotePriorityCount;
            break;
        default:
            return 0;
    }
    if (names)
        *names = list;
    return count;
}

void* AM_VoiceCircuit::ownPointer(int32_t k)
{
    OwnData* own = data();
    if (!own || k < 0 || k >= kOwnRecords)
        return nullptr;
    AM_VoiceSettings& s = own->settings;
    if (k >= kFirstDetune && k <= kLastDetune)
        return &s.stackDetune[k - kFirstDetune];
    switch (k)
    {
        case kVoices:
            return &s.voices;
        case kVoiceStack:
            return &s.voiceStack;
        case kMode:
            return &s.mode;
        case kGlideModeParam:
            return &s.glideMode;
        case kGlide:
            return &s.glide;
        case kGlide2:
            return &s.glide2;
        case kGlideRange:
            return &s.glideRange;
        case kBendUp:
            return &s.bendUp;
        case kBendDown:
            return &s.bendDown;
        case kDrift:
            return &s.drift;
        case kTuningMode:
            return &s.tuningMode;
        case kTuningName:
            return s.tuningName;
        case kTuningTable:
            return s.tuningTable;
        case kTranspose:
            return &s.transpose;
        case kFineTune:
            return &s.fineTuneCents;
        case kPriority:
            return &s.priority;
        case kMultiCore:
            return &s.multiCore;
        case kContinuousEnv:
            return &s.continuousEnv;
        case kInternalNote:
            return &s.internalNote;
        case kInternalVelocity:
            return &s.internalVelocity;
        case kKeyPressed:
            return s.keyPressed;
        case kInternalModWheel:
            return &s.internalModWheel;
        case kModWheelMeter:
            return &s.modWheelMeter;
        case kInternalPitchWheel:
            return &s.internalPitchWheel;
        case kPitchWheelMeter:
            return &s.pitchWheelMeter;
        default:
            return &s.quantizeKeys;
    }
}

void* AM_VoiceCircuit::getParameterPointer(int32_t localIndex)
{
    const int32_t k = ownIndex(localIndex);
    if (k < 0)
        return AM_CircuitObject::getParameterPointer(localIndex);
    return k < ownCount ? ownPointer(k) : nullptr;
}

void AM_VoiceCircuit::setParameter(int32_t localIndex, float value, float sampleRate)
{
    // The chunks put off ran with the settings they had.
    runWaitingChunks();
    const int32_t k = ownIndex(localIndex);
    if (k < 0)
    {
        AM_CircuitObject::setParameter(localIndex, value, sampleRate);
        return;
    }
    const ParamInfo* info = getParameterInfo(localIndex);
    void* storage = k < ownCount ? ownPointer(k) : nullptr;
    if (!info || !storage || info->isDataBlock() || info->type == AM_ParamType::kMeter)
        return;
    if (!std::isfinite(value))
    {
        AM_STD::log("ALERT! AM_VoiceCircuit::setParameter ignores %s without a finite value",
                    info->shortName);
        return;
    }
    value = clampTo(value, info->minValue, info->maxValue);
    // A program change sets the value on the audio thread while the host
    // and the editor read it on theirs.
    if (info->type == AM_ParamType::kInteger)
        AM_Relaxed::storeInt(storage, AM_Relaxed::toInt(value));
    else
        AM_Relaxed::storeFloat(storage, value);

    AM_VoiceSettings& s = settings();
    switch (k)
    {
        case kVoices:
        case kVoiceStack:
        case kMode:
        case kPriority:
            applyVoiceConfiguration();
            break;
        case kInternalVelocity:
            if (owner)
                owner->queueMidiEvent(AM_MidiEventType::kNote, 0,
                                      static_cast<float>(s.internalNote),
                                      static_cast<float>(s.internalVelocity), 0);
            break;
        case kInternalModWheel:
            if (owner)
                owner->queueMidiEvent(AM_MidiEventType::kModWheel, 0, 1.0f,
                                      s.internalModWheel * 0.01f, 0);
            break;
        case kInternalPitchWheel:
            if (owner)
                owner->queueMidiEvent(AM_MidiEventType::kPitchBend, 0, 0.0f,
                                      s.internalPitchWheel * 0.01f, 0);
            break;
        default:
            break;
    }
}

void AM_VoiceCircuit::setParameterComplex(int32_t localIndex, const void* bytes, uint32_t size)
{
    // The chunks put off ran with the settings they had.
    runWaitingChunks();
    const int32_t k = ownIndex(localIndex);
    if (k < 0)
    {
        AM_CircuitObject::setParameterComplex(localIndex, bytes, size);
        return;
    }
    OwnData* own = data();
    if (!own || k != kTuningTable)
        return;
    // The parameter manager has copied the block already; a table from a
    // damaged preset must not carry values that poison every pitch.
    for (int32_t key = 0; key < kKeys; ++key)
        if (!std::isfinite(own->settings.tuningTable[key]))
            own->settings.tuningTable[key] = static_cast<float>(key);
}

const void* AM_VoiceCircuit::getParameterComplexDefault(int32_t localIndex, uint32_t* bytes)
{
    const int32_t k = ownIndex(localIndex);
    if (k < 0)
        return AM_CircuitObject::getParameterComplexDefault(localIndex, bytes);
    static const std::array<float, kKeys> plain = []()
    {
        std::array<float, kKeys> table{};
        for (int32_t key = 0; key < kKeys; ++key)
            table[static_cast<size_t>(key)] = static_cast<float>(key);
        return table;
    }();
    const bool table = k == kTuningTable;
    if (bytes)
        *bytes = table ? static_cast<uint32_t>(sizeof plain) : 0u;
    return table ? plain.data() : nullptr;
}

// Writes the default of every own record (also of those a reduced
// configuration does not publish), so that a circuit that no parameter
// manager sets still plays as its table describes.
void AM_VoiceCircuit::setDefaults()
{
    AM_VoiceSettings& s = settings();
    const int32_t circuitCount = getCircuitParameterCount();
    for (int32_t k = 0; k < kOwnRecords; ++k)
    {
        const ParamInfo* info =
            k < ownCount ? getParameterInfo(circuitCount + k) : &P::voiceTable()[k];
        void* storage = ownPointer(k);
        if (!info || !storage || info->isDataBlock())
            continue;
        if (info->type == AM_ParamType::kInteger)
            *static_cast<int32_t*>(storage) = AM_Relaxed::toInt(info->defaultValue);
        else
            *static_cast<float*>(storage) = info->defaultValue;
    }
    std::memset(s.tuningName, 0, sizeof s.tuningName);
    for (int32_t key = 0; key < kKeys; ++key)
        s.tuningTable[key] = static_cast<float>(key);
    std::memset(s.keyPressed, 0, sizeof s.keyPressed);
}

// Re-initialises the voices when Voices, Voice Stack, Mode or Note Priority
// changed: sounding voices fade out over 31 blocks, then the circuit resets.
void AM_VoiceCircuit::applyVoiceConfiguration()
{
    OwnData* own = data();
    if (!own)
        return;
    AM_VoiceSettings& s = own->settings;
    if (s.voices == cachedVoices && s.voiceStack == cachedStack && s.mode == cachedMode &&
        s.priority == cachedPriority)
        return;
    cachedVoices = s.voices;
    cachedStack = s.voiceStack;
    cachedMode = s.mode;
    cachedPriority = s.priority;
    s.internalMode = internalModeOf(s.mode);
    if (s.voiceStack < 1)
        s.voiceStack = 1;
    AM_ProcessContext* context = setupContext ? setupContext
                                 : owner      ? owner->getProcessContext()
                                              : nullptr;
    for (int32_t v = 0; v < kMaxVoices; ++v)
    {
        voiceData& d = own->myVoiceData[v];
        d.stackIndex = v % s.voiceStack;
        d.tie = 0;
        d.wasFading = 0;
        d.laneReset = 0;
        if (d.playing == 1)
        {
            d.playing = 2;
            d.fadeLength = 31;
            d.fadeStep = 1.0f / 127.0f;
            sendGate(v, AM_GateEvent::kFastRelease, 0.0f, d.pitch1, context);
        }
    }
    reset();
}

// ------------------------------------------------------------ counts

int32_t AM_VoiceCircuit::voiceCountFor(int32_t value)
{
    const AM_VoiceSettings* s = getSettings();
    const int32_t maximum = s && s->maxVoices > 0 ? s->maxVoices : kMaxVoices;
    int32_t v;
    if (options.countVoicesByNumber)
        v = kVoiceCountList[value < 0 ? 0 : (value > 5 ? 5 : value)];
    else
        v = maximum >> (2 - (value < 0 ? 0 : (value > 2 ? 2 : value)));
    v = v < 2 ? 2 : v;
    return v > maximum ? maximum : v;
}

int32_t AM_VoiceCircuit::voiceCount()
{
    const AM_VoiceSettings* s = getSettings();
    return voiceCountFor(s ? s->voices : 5);
}

int32_t AM_VoiceCircuit::stackSize()
{
    const AM_VoiceSettings* s = getSettings();
    const int32_t stack = s && s->voiceStack > 0 ? s->voiceStack : 1;
    const int32_t v = voiceCount();
    return stack < v ? stack : v;
}

int32_t AM_VoiceCircuit::clustersInUse()
{
    const AM_VoiceSettings* s = getSettings();
    const int32_t stack = s && s->voiceStack > 0 ? s->voiceStack : 1;
    const int32_t v = voiceCount();
    const int32_t clusters = (v < kMaxVoices ? v : kMaxVoices) / stack;
    return clusters > 1 ? clusters : 1;
}

int32_t AM_VoiceCircuit::getMaxVoiceClusters()
{
    const AM_VoiceSettings* s = getSettings();
    if (s && s->continuousEnv)
        return clustersInUse();
    const int32_t maximum = s && s->maxVoices > 0 ? s->maxVoices : kMaxVoices;
    const int32_t stack = s && s->voiceStack > 0 ? s->voiceStack : 1;
    const int32_t k = maximum / stack;
    if (k < 1)
    {
        AM_STD::log("ALERT: AM_VoiceCircuit::getMaxVoiceClusters() k < 1 - %d / %d", maximum,
                    stack);
        return 1;
    }
    return k;
}

bool AM_VoiceCircuit::isMonoMode()
{
    const AM_VoiceSettings* s = getSettings();
    const int32_t mode = s ? s->internalMode : kPoly;
    return mode == kMono || mode == kLegato || mode == kDuo;
}

bool AM_VoiceCircuit::isPolyMode()
{
    const AM_VoiceSettings* s = getSettings();
    return !s || s->internalMode == kPoly;
}

// ------------------------------------------------------------ pitch

float AM_VoiceCircuit::notePitch(int32_t voiceIndex, int32_t note, int32_t channel)
{
    const AM_VoiceSettings* s = getSettings();
    if (!s)
        return static_cast<float>(note);
    int32_t key = note + s->transpose;
    const int32_t allowed = s->quantizeKeys & 0xFFF;
    if (allowed != 0)
        for (int32_t i = 0; i < 12 && !(allowed & (1 << floorMod12(key))); ++i)
            --key;

    float pitch = static_cast<float>(key);
    // The key lies an octave below the MIDI note it sounds (the octave is
    // added at the end). The tuning table and the master tune MIDI notes,
    // so both are asked for the sounding note: a tuning that retunes note
    // 69 alone retunes the A that note 69 plays, not the one above it.
    const int32_t sounding = key + kKeyOctave;
    if (s->tuningMode == 1)
    {
        const float entry = s->tuningTable[sounding < 0 ? 0 : (sounding > 127 ? 127 : sounding)];
        if (std::isfinite(entry))
            pitch = entry - static_cast<float>(kKeyOctave);
    }
    else if (AM_Platform::ITuningMaster* master = owner ? owner->getTuningMaster() : nullptr)
    {
        if (master->isConnected() && sounding >= 0 && sounding < kKeys)
        {
            const bool ownTable = channel >= 0 && channel < kChannels &&
                                  master->usesChannelTable(channel) &&
                                  !master->filtersNote(sounding, channel);
            const double standard = master->standardFrequency(sounding);
            const double tuned = master->frequencyOfKey(sounding, ownTable ? channel : -1);
            const double ratio = standard > 0.0 ? tuned / standard : 0.0;
            // A master that reports 0 Hz or no number leaves the key as it is.
            if (ratio > 0.0 && std::isfinite(ratio))
                pitch = static_cast<float>(key + kSemitonesPerLog * std::log(ratio));
        }
    }
    pitch = clampTo(pitch, -32.0f, 160.0f);
    if (s->drift)
        pitch += kDriftOffsets[voiceIndex & 7];
    return pitch + static_cast<float>(kKeyOctave);
}

float AM_VoiceCircuit::pitchInterval(int32_t voiceIndex, int32_t note, int32_t interval)
{
    return notePitch(voiceIndex, note + interval, -1) - notePitch(voiceIndex, note, -1);
}

// ------------------------------------------------------------ messages

void AM_VoiceCircuit::receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                                     void* pointer)
{
    AM_CircuitObject::receiveMessage(sender, message, argument, pointer);
    if (sender == this)
        return;
    if (message == AM_Msg::kVoicesActive)
    {
        otherCircuitActive = true;
    }
    else if (message == AM_Msg::kVoicesSilent)
    {
        otherCircuitActive = false;
    }
    else if (message == AM_Msg::kStateRead && argument >= 1 &&
             argument <= kLastRevisionWithHalfFineTune && data())
    {
        // Presets of these revisions stored half the fine tune.
        const int32_t circuitCount = getCircuitParameterCount();
        const int32_t fineLocal = circuitCount + kFineTune;
        const ParamInfo* fine =
            owner ? owner->getParamInfo(parameterBase + fineLocal, false) : nullptr;
        if (!fine)
            fine = getParameterInfo(fineLocal);
        // A locked fine tune is the user's, not the state's, unless the state
        // was a project restored whole (mode 1), which sets locked values.
        const auto* mode = static_cast<const int32_t*>(pointer);
        if (fine && (!(fine->flags & AM_ParamFlag::kLocked) || (mode && *mode == 1)))
            setOwnThroughOwner(kFineTune, settings().fineTuneCents * 2.0f);
        if (settings().voiceStack > voiceCount())
        {
            int32_t voices = settings().voices;
            const int32_t last = options.countVoicesByNumber ? 5 : 2;
            while (voices < last && voiceCountFor(voices) < settings().voiceStack)
                ++voices;
            if (voices != settings().voices)
                setOwnThroughOwner(kVoices, static_cast<float>(voices));
        }
    }
}

// Sets an own parameter through the parameter manager, so that it knows the
// new value; an owner without one leaves the value to the circuit itself.
void AM_VoiceCircuit::setOwnThroughOwner(int32_t k, float value)
{
    const int32_t local = getCircuitParameterCount() + k;
    setParameterThroughOwner(local, value, false);
    if (getParameterValue(local) != value)
        setParameter(local, value, 0.0f);
}

void AM_VoiceCircuit::reportVoiceActivity(bool on)
{
    if (otherCircuitActive)
        return;
    if (on)
    {
        if (!activityReported)
        {
            activityReported = true;
            sendMessage(0, AM_Msg::kVoicesActive, 0, nullptr);
        }
        return;
    }
    if (!activityReported || !data())
        return;
    // A voice whose note waits for its start block holds a note as well: in
    // the mode "mono" a note the pedal joins to the one before moves to a
    // voice of its own, which starts after the fast release of the other.
    // A voice fading out quickly has lost its note (to the next note of a
    // mono phrase, or to the polyphony limit), although its velocity stays:
    // it holds none, or the silence after it would never be reported.
    for (int32_t v = 0; v < kMaxVoices; ++v)
    {
        const voiceData& d = voice(v);
        const bool fading =
            d.state == voiceData::scheduleFastRelease || d.state == voiceData::fastReleasing;
        if (d.pendingVelocity > 0 &&
            ((d.playing >= 1 && !fading) || d.state == voiceData::startScheduled))
            return;
    }
    activityReported = false;
    sendMessage(0, AM_Msg::kVoicesSilent, 0, nullptr);
}

void AM_VoiceCircuit::receiveGateEvent(uint64_t a, uint64_t b, uint64_t c, uint64_t d, uint64_t)
{
    const AM_GateEvent event = AM_GateEvent::decode(a, b, c, d);
    if (event.voice < 0 || event.voice >= 32)
        return;
    const bool start = event.kind == AM_GateEvent::kStart || event.kind == AM_GateEvent::kContinue;
    if (start)
        gatedVoices |= 1u << event.voice;
    else
        gatedVoices &= ~(1u << event.voice);
    reportVoiceActivity(start);
}

void AM_VoiceCircuit::sendGate(int32_t v, int32_t kind, float velocity, float pitch,
                               AM_ProcessContext* context)
{
    int32_t voiceWord = v;
    int32_t kindWord = kind;
    float velocityWord = velocity;
    float pitchWord = pitch;
    AM_GateEventChain* chain = context && context->gateChain ? context->gateChain : this;
    chain->handleGateEvent(
        reinterpret_cast<uintptr_t>(&voiceWord), reinterpret_cast<uintptr_t>(&kindWord),
        reinterpret_cast<uintptr_t>(&velocityWord), reinterpret_cast<uintptr_t>(&pitchWord),
        reinterpret_cast<uintptr_t>(context));
}

// ------------------------------------------------------------ set-up, reset

void AM_VoiceCircuit::getModSourceName(int32_t n, AM_ModSourceInfo* entry)
{
    if (!entry)
        return;
    if (n >= 0 && n < kVoiceSources)
    {
        AM_STD::sprintv(entry->name, "%s", kSourceRows[n].name);
        entry->flags = kSourceRows[n].flags;
        entry->count = 1;
        return;
    }
    AM_AudioObject::getModSourceName(n, entry);
}

void AM_VoiceCircuit::initVoices()
{
    OwnData* own = data();
    for (int32_t v = 0; v < kMaxVoices; ++v)
    {
        voiceData& d = own->myVoiceData[v];
        std::memset(&d, 0, sizeof d);
        d.index = v;
        d.state = voiceData::idle;
        d.chunksTillNextEvent = voiceData::kIdle;
        d.key1 = d.key2 = d.pendingKey1 = d.pendingKey2 = 69;
        d.duoKeys[0] = d.duoKeys[1] = 69;
        d.pendingNote1 = d.pendingNote2 = 69.0f;
        d.pitch1 = d.pitch2 = 69.0f;
        d.glideStart[0] = d.glideStart[1] = 69.0f;
        d.glideProgress[0] = d.glideProgress[1] = 1.0f;
        d.fadeLength = voiceData::kNoFade;
        d.alternate = 1.0f;
        d.stackSpread = 1.0f;
    }
}

void AM_VoiceCircuit::setup(AM_ProcessContext* context)
{
    dropPendingChunks();
    AM_CircuitObject::setup(context);
    setupContext = context;
    entriesHeader = nullptr;
    OwnData* own = data();
    if (!own)
        return;
    std::memset(own, 0, sizeof *own);
    initVoices();
    setDefaults();
    AM_VoiceSettings& s = own->settings;
    s.firstLane = getFirstSecondIndex();
    s.maxVoices = kMaxVoices;
    s.modWheelLane = 1;
    AM_AudioObject* child = getFirstChildObject();
    s.childStateSize = child ? child->getVoiceStride() : 0;
    // The modules' voice states must keep the 16-byte alignment that their
    // vector code relies on.
    AM_CircuitParams* header = getCircuitParams();
    for (uint32_t i = 0; header && header->runs && i < header->runCount; ++i)
    {
        const AM_RunRecord& run = header->runs[i];
        if (run.state &&
            (reinterpret_cast<uintptr_t>(run.state) % 16 != 0 || s.childStateSize % 16 != 0))
            AM_STD::log("ALERT! AM_VoiceCircuit::setup voice state of %s is not 16-byte aligned",
                        run.module ? run.module->getName() : "?");
    }
    cachedVoices = cachedStack = cachedMode = cachedPriority = -1000;
    settingUp = true;
    applyVoiceConfiguration();
    settingUp = false;
}

void AM_VoiceCircuit::refreshGlideScale()
{
    AM_VoiceSettings& s = settings();
    s.glideScale = glideScaleTable;
    s.glideScaleCount = glideScaleTable ? glideScaleCount : 0;
}

void AM_VoiceCircuit::reset()
{
    // The chunks put off ran before the reset.
    runWaitingChunks();
    entriesHeader = nullptr;
    OwnData* own = data();
    if (!own)
        return;
    const bool full = owner ? owner->wantsFullReset() : true;
    for (int32_t v = 0; v < kMaxVoices; ++v)
    {
        voiceData& d = own->myVoiceData[v];
        d.fullReset = full ? 1 : 0;
        d.age = 0;
        d.tie = 0;
        d.releasePending = 0;
        d.pendingVelocity = 0;
        if (d.playing == 2 && d.fadeLength < voiceData::kNoFade)
        {
            // Still fading out: it fades to its end as a fast release, with
            // its modules running, and then becomes idle.
            d.state = voiceData::fastReleasing;
            d.chunksTillNextEvent = voiceData::kAfterFastRelease;
            continue;
        }
        silenceVoice(d, voiceData::kAfterReset);
    }
    gatedVoices = 0;
    // No note is held any more: the next one is the first after silence, and
    // those who heard of the activity hear that it ended.
    if (activityReported)
    {
        activityReported = false;
        sendMessage(0, AM_Msg::kVoicesSilent, 0, nullptr);
    }
    std::memset(ring, 0, sizeof ring);
    ringHead = 0;
    eventCounter = 0;
    alternateValue = 1.0f;
    for (int32_t& v : channelVoice)
        v = -1;
    std::memset(fallBackWaits, 0, sizeof fallBackWaits);
    fallBacksWaiting = false;
    refreshGlideScale();
    sendMessage(0, AM_Msg::kVoicesReset, 0, nullptr);
    if (!modWheelLaneFound && !settingUp)
    {
        modWheelLaneFound = true;
        const int32_t found = owner ? owner->findModSource("ModWheel") : 0;
        own->settings.modWheelLane = found > 0 ? found : 1;
    }
}
