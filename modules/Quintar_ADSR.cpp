// The envelope object: its table, where its values live, the trigger
// selection, set-up and reset, the gate hook and the gate messages of its
// trigger source.
#include "modules/Quintar_ADSR.h"

#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/AM_AudioOwner.h"
#include "AudioModulesFrame/framework/AM_ParaManOwner.h"
#include "AudioModulesFrame/framework/AM_ProcessContext.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace
{

using Table = std::array<ParamInfo, Quintar_ADSR::kParameterCount>;

const Table& parameterTable()
{
    using namespace AM_ParamType;
    static const Table table = {{
        AM_paramRow("Atk", "Attack", kFloat, 0, 100, 1)
            .id(0)
            .withFlags(AM_ParamFlag::kSmoothControl),
        AM_paramRow("Dec", "Decay", kFloat, 0, 100, 50)
            .id(1)
            .withFlags(AM_ParamFlag::kSmoothControl),
        AM_paramRow("Sus", "Sustain", kFloat, 0, 100, 100)
            .id(2)
            .withFlags(AM_ParamFlag::kSmoothControl),
        AM_paramRow("FR", "Fall-Rise", kFloat, -100, 100, 0)
            .id(3)
            .withFlags(AM_ParamFlag::kSmoothControl),
        AM_paramRow("Rel", "Release", kFloat, 0, 100, 20)
            .id(4)
            .withFlags(AM_ParamFlag::kSmoothControl),
        AM_paramRow("Vel", "Velocity", kFloat, 0, 100, 0)
            .id(5)
            .withFlags(AM_ParamFlag::kSmoothControl),
        AM_paramRow("VSrc", "VelocitySource", kInteger, 0, 0, 0)
            .id(6)
            .withFlags(AM_ParamFlag::kModSource | AM_ParamFlag::kHidden |
                       AM_ParamFlag::sourceCategory(3)),
        AM_paramRow("RMod", "RateMod", kFloat, -100, 100, 0)
            .id(7)
            .withFlags(AM_ParamFlag::kSmoothControl),
        AM_paramRow("RMSrc", "RateModSource", kInteger, 0, 0, 0)
            .id(8)
            .withFlags(AM_ParamFlag::kPublished | AM_ParamFlag::kModSource)
            .withDisplayFlags(AM_ParamOption::kOwnSources),
        AM_paramRow("LMod", "LevelMod", kFloat, -100, 100, 0)
            .id(9)
            .withFlags(AM_ParamFlag::kSmoothControl),
        AM_paramRow("LMSrc", "LevelModSource", kInteger, 0, 0, 0)
            .id(10)
            .withFlags(AM_ParamFlag::kPublished | AM_ParamFlag::kModSource),
        AM_paramRow("CRate", "ConstantRate", kInteger, 0, 1, 0)
            .id(11)
            .withFlags(AM_ParamFlag::kPublished),
        AM_paramRow("Snappy", "SnappyMode", kInteger, 0, 1, 0)
            .id(12)
            .withFlags(AM_ParamFlag::kPublished),
        AM_paramRow("FRRng", "FallRiseRange", kFloat, 0, 100, 100)
            .id(13)
            .withFlags(AM_ParamFlag::kSmoothControl),
        AM_paramRow("Label", "Label", kTextBlock, 0, 32, 0)
            .id(14)
            .withFlags(AM_ParamFlag::kByteBlock),
        AM_paramRow("Attr", "Attract", kFloat, 0, 100, 0)
            .id(15)
            .withFlags(AM_ParamFlag::kContinuous | AM_ParamFlag::kSmoothed |
                       AM_ParamFlag::kLearnable),
        AM_paramRow("Lag", "Lag", kFloat, 0, 100, 0)
            .id(16)
            .withFlags(AM_ParamFlag::kContinuous | AM_ParamFlag::kSmoothed |
                       AM_ParamFlag::kLearnable),
        AM_paramRow("Trig", "Trigger", kInteger, 0, 1, 0)
            .id(17)
            .withFlags(AM_ParamFlag::kPublished | AM_ParamFlag::kAlwaysSet),
    }};
    return table;
}

// The module search of the audio manager when the owner offers it, else the
// same rule over the envelope's own tree: the name after the colon, the
// short name or the whole instance name.
bool nameMatches(AM_AudioObject* module, const char* name)
{
    const char* full = module->getName();
    const char* colon = std::strchr(full, ':');
    const char* display = colon ? colon + 1 : full;
    while (*display == ' ')
        ++display;
    return std::strcmp(display, name) == 0 || std::strcmp(module->getShortName(), name) == 0 ||
           std::strcmp(full, name) == 0;
}

AM_AudioObject* searchTree(AM_AudioObject* node, const char* name)
{
    for (; node; node = node->getNextObject())
    {
        if (nameMatches(node, name))
            return node;
        if (AM_AudioObject* found = searchTree(node->getFirstChildObject(), name))
            return found;
    }
    return nullptr;
}

// A note start: the first stage with a time of its own, from its level.
// The voice's state is fresh from here on and the restart a reset asked
// for has been made, so a later stolen-voice start carries on from it (left
// set, each voice's first steal after a reset would drop to silence and
// start its attack from 0).
void startEnvelope(Quintar_ADSRVoice* s, const Quintar_ADSRParams* p, float velocity)
{
    s->restartAfterReset = 0;
    s->velocity = velocity;
    s->gainReset = 1;
    s->gate = 1;
    s->externalTrigger = 0;
    if (p->Attack > 0.0f)
    {
        s->stage = Quintar_ADSR::kAttackStage;
        s->level = 0.0f;
    }
    else if (p->Decay > 0.0f)
    {
        s->stage = Quintar_ADSR::kDecayStage;
        s->level = 100.0f;
    }
    else if (p->Sustain > 0.0f || p->FallRise > 0.0f)
    {
        s->stage = Quintar_ADSR::kSustainStage;
        s->level = p->Sustain;
    }
    else
    {
        s->stage = Quintar_ADSR::kIdle;
        s->level = 0.0f;
    }
    s->output = s->level * 0.01f;
}

// The level of a stolen voice under level modulation: its gain is the
// velocity gain plus the modulation's share, so only the velocity gain's
// change is made up for, at the gain the voice had last. A level above 100
// would lift the modulation's share with it, and steal after steal the
// level would grow without end: the level rises at most to 100, the full
// level of a note started afresh, or stays where it already stood.
float levelModulatedLevel(const Quintar_ADSRVoice* s, float oldGain, float newGain)
{
    const float gainNow = s->gain * 100.0f;
    const float target = gainNow + newGain - oldGain;
    const float level = gainNow > 0.0f && target > 0.0f ? s->level * gainNow / target : s->level;
    return std::min(level, std::max(s->level, 100.0f));
}

// The new velocity of a stolen voice that carries on from where its output
// stands: the level is rescaled to it so that the output does not jump, and
// the gain takes its value at once (ramping it from the old one over the
// first block would multiply the rescaled level by the old gain, up to 127
// times too loud).
void carryVelocity(Quintar_ADSRVoice* s, const Quintar_ADSRParams* p, float velocity)
{
    if (p->Velocity > 0.0f && velocity != s->velocity)
    {
        const float v = p->Velocity * 0.01f;
        const float divisor = v * velocity + 1.0f - v;
        if (p->LevelModSource != 0 && p->LevelMod != 0.0f)
            s->level = levelModulatedLevel(s, v * s->velocity + 1.0f - v, divisor);
        else
            s->level = s->output * 100.0f / (divisor > 0.001f ? divisor : 0.001f);
        s->gainReset = 1;
    }
    s->velocity = velocity;
}

// A stolen voice carries on at its new velocity; then the stages go on from
// there.
void continueEnvelope(Quintar_ADSRVoice* s, const Quintar_ADSRParams* p, float velocity)
{
    s->gate = 1;
    carryVelocity(s, p, velocity);
    if (p->Attack > 0.0f)
    {
        s->stage = s->level > 100.0f ? Quintar_ADSR::kDecayStage : Quintar_ADSR::kAttackStage;
    }
    else if (p->Decay > 0.0f)
    {
        s->level = 100.0f;
        s->stage = Quintar_ADSR::kDecayStage;
    }
    else if (p->Sustain > 0.0f || p->FallRise > 0.0f)
    {
        s->stage = Quintar_ADSR::kSustainStage;
        s->level = p->Sustain;
    }
    else
    {
        s->stage = Quintar_ADSR::kIdle;
    }
}

// The module and channel trigger modes: a note start only resets the
// envelope to silence and leaves it idle, for the trigger source's gates
// drive the stages. A stolen voice is not restarted: its envelope goes on
// where it stands, at the new note's velocity, but its key is held again,
// and the source's gates count only while it is (left released, the new
// note never sounded). A release
// ends a phase that no gate of the trigger source started (the key started
// it before the Trigger turned to this source): no falling gate of the
// source would end it, and the note would hold on for good.
void externalTriggerGate(Quintar_ADSRVoice* s, const Quintar_ADSRParams* p, int32_t kind,
                         float velocity)
{
    if (kind == AM_GateEvent::kStart)
    {
        s->velocity = velocity;
        s->level = 0.0f;
        s->output = 0.0f;
        s->externalTrigger = 0;
        s->gainReset = 1;
        s->gate = 1;
        s->stage = Quintar_ADSR::kIdle;
    }
    else if (kind == AM_GateEvent::kRelease)
    {
        s->gate = 0;
        if (s->externalTrigger == 0 && s->stage < Quintar_ADSR::kReleaseStage)
            s->stage = Quintar_ADSR::kReleaseStage;
    }
    else if (kind == AM_GateEvent::kContinue)
    {
        AM_STD::log("ALERT: we don't handle continuous stealing with external triggers");
        s->gate = 1;
        // A velocity of the trigger source's own sets the gain, not the note's.
        if (s->externalVelocity == 0.0f)
            carryVelocity(s, p, velocity);
        else
            s->velocity = velocity;
    }
}

} // namespace

Quintar_ADSR::Quintar_ADSR(AM_AudioOwner* ownerManager, const char* name)
    : AM_AudioObject(ownerManager, name)
{
    addKind(kObjectKind);
    parameterCount = kParameterCount;
    channels = 0;
    modOutputs = 1;
    secondIndexCount = 1;
    int32_t digit = 0;
    for (const char* c = instanceName; *c; ++c)
        if (*c >= '0' && *c <= '9')
            digit = *c - '0';
    AM_STD::sprintv(label, "ADSR %d", digit);
}

Quintar_ADSR::~Quintar_ADSR() = default;

void Quintar_ADSR::setTriggerSourceNames(const AM_String32* names, int32_t count)
{
    triggerNames = names;
    triggerNameCount = names && count > 0 ? count : 0;
}

int32_t Quintar_ADSR::getStateSize()
{
    return static_cast<int32_t>(sizeof(Quintar_ADSRVoice));
}

int32_t Quintar_ADSR::getParameterBlockSize()
{
    return static_cast<int32_t>(sizeof(Quintar_ADSRParams));
}

ParamInfo* Quintar_ADSR::getParameterInfo(int32_t localIndex)
{
    ParamInfo* row = AM_copyTableRow(parameterTable(), localIndex, descriptor);
    if (row && localIndex == kTrigger)
        row->maxValue = static_cast<float>(triggerNameCount > 0 ? triggerNameCount - 1 : 0);
    return row;
}

int32_t Quintar_ADSR::getValueNames(int32_t localIndex, const AM_String32** names)
{
    if (localIndex != kTrigger || triggerNameCount == 0)
        return 0;
    if (names)
        *names = triggerNames;
    return triggerNameCount;
}

void* Quintar_ADSR::getParameterPointer(int32_t localIndex)
{
    if (localIndex == kLabel)
        return label;
    Quintar_ADSRParams* p = getEnvelopeParams();
    if (!p)
        return nullptr;
    switch (localIndex)
    {
        case kAttack:
            return &p->Attack;
        case kDecay:
            return &p->Decay;
        case kSustain:
            return &p->Sustain;
        case kFallRise:
            return &p->FallRise;
        case kRelease:
            return &p->Release;
        case kVelocity:
            return &p->Velocity;
        case kVelocitySource:
            return &p->VelocitySource;
        case kRateMod:
            return &p->RateMod;
        case kRateModSource:
            return &p->RateModSource;
        case kLevelMod:
            return &p->LevelMod;
        case kLevelModSource:
            return &p->LevelModSource;
        case kConstantRate:
            return &p->ConstantRate;
        case kSnappyMode:
            return &p->SnappyMode;
        case kFallRiseRange:
            return &p->FallRiseRange;
        case kAttract:
            return &p->Attract;
        case kLag:
            return &p->Lag;
        case kTrigger:
            return &p->Trigger;
        default:
            return nullptr;
    }
}

AM_AudioObject* Quintar_ADSR::findModuleByName(const char* name)
{
    if (auto* manager = dynamic_cast<AM_ParaManOwner*>(owner))
        if (AM_AudioObject* found = manager->findModuleObject(name))
            return found;
    return searchTree(asAudio(getRoot()), name);
}

void Quintar_ADSR::setParameter(int32_t localIndex, float value, float)
{
    if (localIndex != kTrigger)
        return;
    for (int32_t v = 0; v < voices; ++v)
        if (Quintar_ADSRVoice* s = getVoiceState(v))
            s->externalGate = 0;
    triggerSource = nullptr;
    Quintar_ADSRParams* p = getEnvelopeParams();
    const float index = std::trunc(value);
    if (!(index >= 0.0f) || index >= static_cast<float>(triggerNameCount))
    {
        AM_STD::log("ALERT! %s: Trigger %d names no trigger source; the mode stays", instanceName,
                    std::isfinite(index) ? static_cast<int32_t>(index) : -1);
        return;
    }
    const char* name = triggerNames[static_cast<int32_t>(index)].c_str();
    int32_t mode = p ? p->TriggerMode : kGateMode;
    if (std::strcmp(name, "Gate") == 0)
    {
        mode = kGateMode;
    }
    else if (std::strcmp(name, "Loop") == 0)
    {
        mode = kLoopMode;
    }
    else if (std::strcmp(name, "ModSeq1") == 0 || std::strcmp(name, "ModSeq2") == 0)
    {
        mode = kChannelTrigger;
        channelMask = name[6] == '1' ? 1u : 2u;
        triggerSource = findModuleByName("QuintarXR");
    }
    else if (AM_AudioObject* module = findModuleByName(name))
    {
        triggerSource = module;
        mode = kModuleTrigger;
    }
    if (p)
        p->TriggerMode = mode;
}

AM_ProcessFunction Quintar_ADSR::getProcessFunction(AM_ProcessContext*)
{
    return &AM_moduleProcess<Quintar_ADSR>;
}

void Quintar_ADSR::reset()
{
    for (int32_t v = 0; v < voices; ++v)
        if (Quintar_ADSRVoice* s = getVoiceState(v))
            s->restartAfterReset = 1;
    idleUnstartedVoices();
}

// A voice's state starts as zeros, which reads as the attack stage: a voice
// that no gate ever started (gate and velocity still 0; every start stores a
// velocity above 0) is put to idle, so that its envelope stays silent while
// the voice circuit runs it as the current voice.
void Quintar_ADSR::idleUnstartedVoices()
{
    for (int32_t v = 0; v < voices; ++v)
    {
        Quintar_ADSRVoice* s = getVoiceState(v);
        if (s && s->stage == kAttackStage && s->gate == 0 && s->velocity == 0.0f &&
            s->level == 0.0f && s->output == 0.0f && s->externalGate == 0)
            s->stage = kIdle;
    }
}

void Quintar_ADSR::getModSourceName(int32_t n, AM_ModSourceInfo* entry)
{
    if (!entry)
        return;
    AM_AudioObject::getModSourceName(n, entry);
    entry->flags = kSourceFlags;
    entry->count = 1;
}

void Quintar_ADSR::setup(AM_ProcessContext*)
{
    if (Quintar_ADSRParams* p = getEnvelopeParams())
        p->OutputLane = getFirstSecondIndex();
    idleUnstartedVoices();
}

void Quintar_ADSR::receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                                  void* pointer)
{
    if (message == AM_Msg::kGateOn || message == AM_Msg::kGateOff)
    {
        handleGateMessage(sender, message, argument, pointer);
        return;
    }
    AM_AudioObject::receiveMessage(sender, message, argument, pointer);
}

void Quintar_ADSR::handleGateMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                                     const void* pointer)
{
    if (!sender || sender != static_cast<AM_Object*>(triggerSource))
        return;
    const auto voice = static_cast<int32_t>(argument);
    if (voice != -1 && (voice < 0 || voice >= voices))
    {
        AM_STD::log("ALERT! %s: gate message %d for voice %d of %d ignored", instanceName,
                    static_cast<int32_t>(message), voice, voices);
        return;
    }
    float velocity = 0.0f;
    if (pointer)
    {
        uint32_t channel = 0;
        std::memcpy(&channel, pointer, sizeof channel);
        if ((channel & channelMask) == 0)
            return;
        if (message == AM_Msg::kGateOn)
        {
            float answer = 0.0f;
            if (triggerSource->textRequest("Velocity", &answer))
            {
                velocity = answer * 0.01f;
            }
            else
            {
                char query[64];
                AM_STD::sprintv(query, "GateOn V:%d|M:%d", voice,
                                static_cast<int32_t>(channelMask));
                if (triggerSource->textRequest(query, &answer))
                    velocity = answer;
            }
            if (!std::isfinite(velocity))
                velocity = 0.0f;
        }
    }
    if (message == AM_Msg::kGateOn && velocity > 0.0f && velocity < kMinimumVelocity)
        return;
    const int32_t firstVoice = voice == -1 ? 0 : voice;
    const int32_t endVoice = voice == -1 ? voices : voice + 1;
    for (int32_t v = firstVoice; v < endVoice; ++v)
    {
        Quintar_ADSRVoice* s = getVoiceState(v);
        if (!s)
            continue;
        if (message == AM_Msg::kGateOn)
        {
            s->externalGate = 1;
            s->externalVelocity = velocity;
            if (velocity != 0.0f)
                s->velocity = velocity;
        }
        else
        {
            s->externalGate = 0;
        }
    }
}

void Quintar_ADSR::receiveGateEvent(uint64_t voice, uint64_t kind, uint64_t velocity,
                                    uint64_t pitch, uint64_t)
{
    if (!voice || !kind)
        return;
    const AM_GateEvent event = AM_GateEvent::decode(voice, kind, velocity, pitch);
    onGateEvent(event.voice, event.kind, event.velocity);
}

void Quintar_ADSR::onGateEvent(int32_t voice, int32_t kind, float velocity)
{
    Quintar_ADSRVoice* s = getVoiceState(voice);
    const Quintar_ADSRParams* p = getEnvelopeParams();
    if (!s || !p)
        return;
    if (p->TriggerMode == kModuleTrigger || p->TriggerMode == kChannelTrigger)
    {
        externalTriggerGate(s, p, kind, velocity);
        return;
    }
    if (kind == AM_GateEvent::kContinue && s->restartAfterReset)
    {
        s->restartAfterReset = 0;
        s->output = 0.0f;
        kind = AM_GateEvent::kStart;
    }
    switch (kind)
    {
        case AM_GateEvent::kStart:
            startEnvelope(s, p, velocity);
            break;
        case AM_GateEvent::kContinue:
            continueEnvelope(s, p, velocity);
            break;
        case AM_GateEvent::kRelease:
            s->gate = 0;
            if (s->stage < kIdle)
                s->stage = kReleaseStage;
            break;
        default:
            break;
    }
}

Quintar_ADSRParams* Quintar_ADSR::getEnvelopeParams() const
{
    return reinterpret_cast<Quintar_ADSRParams*>(paramBlock);
}

Quintar_ADSRVoice* Quintar_ADSR::getVoiceState(int32_t voice) const
{
    return voiceStateAt<Quintar_ADSRVoice>(voice);
}
