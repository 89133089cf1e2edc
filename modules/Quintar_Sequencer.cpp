// The step sequencer module: its parameter table, where each parameter lives
// in the oscillator voice, and the display fallback.
#include "modules/Quintar_Sequencer.h"

#include "modules/Quintar_OscSourceList.h"

#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/AM_ProcessContext.h"
#include "AudioModulesFrame/framework/AM_RelaxedValue.h"
#include "modules/Quintar_Osc.h"

#include <array>
#include <cmath>
#include <cstring>

// Describes the sequencer's parameters, maps each index to its storage in the oscillator voice,
// and redraws the displays when nothing has stamped them lately. An index falls into one of four
// ranges: 11 fixed rows, 16 value meters, 16 step lights and 128 step values, 171 in all.
// getParameterInfo and getParameterPointer split it at the same borders, so a change to the ranges
// has to reach both. The voice's address travels as raw bytes: reset copies it into the parameter
// block, and process reads it from the run record, not from the member.
std::atomic<int32_t> Quintar_Sequencer::s_liveCount{0};

namespace
{

constexpr int32_t kSteps = Quintar_Osc::kSteps;
// Has to equal kFirstValueMeter, where the meter range begins.
constexpr int32_t kFixedRows = 11;

// The three class-wide tables, each built on first use under the
// thread-safe initialisation of a local static.
const std::array<ParamInfo, kFixedRows>& fixedRows()
{
    using namespace AM_ParamType;
    // The index picks the row, so the rows follow the order of the Parameter enum. The 0 to 0
    // range of "Mod: Snapshot S" is replaced in getParameterInfo, because it depends on the
    // controller's source count.
    static const std::array<ParamInfo, kFixedRows> table = {{
        AM_paramRow("Time", "Time", kInteger, 0, 2, 0).id(0).withFlags(AM_ParamFlag::kPublished),
        AM_paramRow("Div", "Divide", kFloat, 1, 16, 1)
            .id(1)
            .withFlags(AM_ParamFlag::kContinuous | AM_ParamFlag::kSmoothed |
                       AM_ParamFlag::kPublished),
        AM_paramRow("gate", "Gate/Trigger", kInteger, 0, 2, 2)
            .id(2)
            .withFlags(AM_ParamFlag::kPublished),
        AM_paramRow("Mul1", "Multiply1", kInteger, 1, 16, 1)
            .id(3)
            .withFlags(AM_ParamFlag::kPublished),
        AM_paramRow("Mul2", "Multiply2", kInteger, 1, 16, 1)
            .id(4)
            .withFlags(AM_ParamFlag::kPublished),
        AM_paramRow("Mul3", "Multiply3", kInteger, 1, 16, 1)
            .id(5)
            .withFlags(AM_ParamFlag::kPublished),
        AM_paramRow("Mul4", "Multiply4", kInteger, 1, 16, 1)
            .id(6)
            .withFlags(AM_ParamFlag::kPublished),
        AM_paramRow("SnMo", "Snapshot Morph", kFloat, 0, 8, 0)
            .id(7)
            .withFlags(AM_ParamFlag::kContinuous | AM_ParamFlag::kSmoothed |
                       AM_ParamFlag::kPublished | AM_ParamFlag::kWraps),
        AM_paramRow("SnMS", "Mod: Snapshot S", kInteger, 0, 0, 0)
            .id(8)
            .withFlags(AM_ParamFlag::kPublished),
        AM_paramRow("SnMD", "Mod: Snapshot D", kFloat, -8, 8, 0)
            .id(9)
            .withFlags(AM_ParamFlag::kContinuous | AM_ParamFlag::kSmoothed |
                       AM_ParamFlag::kPublished),
        AM_paramRow("SnpM", "Snapshot Meter", kMeter, 0, 8, 0).id(10),
    }};
    return table;
}

// Shared by value meters and step lights; getParameterInfo copies it and renames the copy.
const ParamInfo& meterTemplate()
{
    static const ParamInfo info =
        AM_paramRow("SVM", "Seq Value Meter", AM_ParamType::kMeter, 0, 1, 0);
    return info;
}

const ParamInfo& valueTemplate()
{
    static const ParamInfo info =
        AM_paramRow("SV", "Seq Value", AM_ParamType::kFloat, -100, 100, 0);
    return info;
}

// The stored value is the position in the list: Time 2 shows "1s", Gate/Trigger 1 shows "sync".
// getValueNames returns a fixed count of 3 for both lists.
const char* const kTimeNames[] = {"1/16", "1/1", "1s"};
const char* const kGateNames[] = {"free", "sync", "gate"};

const AM_String32* timeNames()
{
    static const auto list = makeString32Array(kTimeNames);
    return list.data();
}

const AM_String32* gateNames()
{
    static const auto list = makeString32Array(kGateNames);
    return list.data();
}

// The controller reference as the parameter block holds it.
Quintar_Osc* controllerIn(const float* block)
{
    if (!block)
        return nullptr;
    // The block is typed as floats, so the pointer is copied byte by byte instead of being read
    // through a cast, which would break the aliasing rules and might be misaligned.
    Quintar_Osc* controller = nullptr;
    // NOLINTNEXTLINE(bugprone-sizeof-expression): the bytes of the pointer itself
    std::memcpy(&controller, block, sizeof controller);
    return controller;
}

} // namespace

Quintar_Sequencer::Quintar_Sequencer(AM_AudioOwner* ownerManager, const char* name,
                                     Quintar_Osc* oscillatorVoice, int32_t moduleIndex)
    : AM_AudioObject(ownerManager, name), controller(oscillatorVoice), index(moduleIndex)
{
    addKind(AM_Kind::kAudioProxy);
    parameterCount = kParameterCount;
    channels = 2;
    modOutputs = 0;
    secondIndexCount = 0;
    AM_STD::sprintvN(label, sizeof label, "Sequencer %d", moduleIndex + 1);
    // Atomic, so sequencers built or destroyed on different threads are still counted correctly;
    // the destructor takes the one back.
    ++s_liveCount;
}

Quintar_Sequencer::~Quintar_Sequencer()
{
    --s_liveCount;
}

int32_t Quintar_Sequencer::liveCount()
{
    return s_liveCount.load();
}

int32_t Quintar_Sequencer::getParameterBlockSize()
{
    // NOLINTNEXTLINE(bugprone-sizeof-expression): the bytes of the pointer itself
    return static_cast<int32_t>(sizeof(Quintar_Osc*));
}

ParamInfo* Quintar_Sequencer::getParameterInfo(int32_t i)
{
    if (i < 0 || i >= kParameterCount)
        return nullptr;
    char name[16];
    if (i < kFixedRows)
    {
        // A copy, so the changes below stay in this object's buffer and the class-wide table keeps
        // its values.
        descriptor = fixedRows()[static_cast<size_t>(i)];
        if (i == kSnapshotSource)
        {
            // Indices run from 0 to count - 1. Without a controller, or with an empty list, the
            // maximum is 0 rather than -1.
            const int32_t count = controller ? controller->getSourceCount() : 0;
            descriptor.maxValue = static_cast<float>(count > 0 ? count - 1 : 0);
            // The voice plays only some of its list's sources.
            Quintar_OscSourceList::maskToPlayedSources(descriptor);
        }
    }
    else if (i < kFirstStepLight)
    {
        descriptor = meterTemplate();
        AM_STD::sprintv(name, "SVM%d", i - kFirstValueMeter + 1);
        descriptor.setNames(name, name);
        // Step values run from -100 to 100 and process scales them by 0.01, so these meters need
        // -1 to 1. The step lights keep the template's 0 to 1.
        descriptor.minValue = -1.0f;
    }
    else if (i < kFirstStepValue)
    {
        descriptor = meterTemplate();
        AM_STD::sprintv(name, "SRL%d", i - kFirstStepLight + 1);
        descriptor.setNames(name, name);
    }
    else
    {
        // Sixteen steps per snapshot: index 60 gives m = 17, named "V2_2"; the last index, 170,
        // gives m = 127, "V8_16".
        const int32_t m = i - kFirstStepValue;
        descriptor = valueTemplate();
        AM_STD::sprintv(name, "V%d_%d", m / kSteps + 1, m % kSteps + 1);
        descriptor.setNames(name, name);
    }
    // Set for all ranges, since the two templates are given no id.
    descriptor.ParamID = static_cast<uint32_t>(i);
    return &descriptor;
}

int32_t Quintar_Sequencer::getValueNames(int32_t i, const AM_String32** names)
{
    const AM_String32* list = nullptr;
    int32_t count = 0;
    if (i == kTime || i == kGateTrigger)
    {
        list = i == kTime ? timeNames() : gateNames();
        count = 3;
    }
    else if (i == kSnapshotSource && controller)
    {
        list = controller->getSourceNames();
        count = list ? controller->getSourceCount() : 0;
    }
    // Without a list, *names keeps what it held, so callers have to go by the returned count. A
    // null names still gets the count.
    if (names && list)
        *names = list;
    return count;
}

void* Quintar_Sequencer::getParameterPointer(int32_t i)
{
    if (!controller || i < 0 || i >= kParameterCount)
        return nullptr;
    // The ranges are tested from the highest start downwards, so each test needs only its lower
    // bound. Index 44 is the second step value, offset 1.
    if (i >= kFirstStepValue)
        return controller->getStepValues() + (i - kFirstStepValue);
    if (i >= kFirstStepLight)
        return controller->getStepLights() + (i - kFirstStepLight);
    if (i >= kFirstValueMeter)
        return controller->getSeqValueMeters() + (i - kFirstValueMeter);
    if (i == kSnapshotMeter)
        return controller->getSnapshotMeter();
    // Only indices 0 to 9 get here; these live in the voice's parameter block, which may be
    // absent.
    Quintar_OscParams* p = controller->getOscParams();
    if (!p)
        return nullptr;
    switch (i)
    {
        case kTime:
            return &p->SeqTime;
        case kDivide:
            return &p->SeqDivide;
        case kGateTrigger:
            return &p->SeqGateTrigger;
        case kSnapshotMorph:
            return &p->SeqSnapshotMorph;
        case kSnapshotSource:
            return &p->SnapshotModSource;
        case kSnapshotDepth:
            return &p->SnapshotModDepth;
        default:
            // The remaining indices, 3 to 6, are the multipliers: index 5 returns SeqMultiply[2].
            return &p->SeqMultiply[i - kMultiply1];
    }
}

void Quintar_Sequencer::reset()
{
    // A null controller is copied as well; process then finds null and stops.
    if (paramBlock)
        // NOLINTNEXTLINE(bugprone-sizeof-expression): the bytes of the pointer itself
        std::memcpy(paramBlock, &controller, sizeof controller);
}

void Quintar_Sequencer::process(uint32_t* chunkOffset, uint32_t*, AM_RunRecord* record,
                                AM_ProcessContext* context)
{
    Quintar_Osc* osc = record ? controllerIn(record->parameters) : nullptr;
    if (!osc)
    {
        AM_STD::log("no controller...");
        return;
    }
    const Quintar_OscParams* p = osc->getOscParams();
    if (!context || !chunkOffset || !p)
        return;
    const uint64_t counter = static_cast<uint64_t>(context->runningBlockCounter);
    // The display counts as current if its stamp is at or past this position. Counter 100 with
    // offset 2 gives 94: a stamp of 94 skips the redraw, 93 allows it. Up to counter 8 the
    // position is 0, which keeps the unsigned subtraction from wrapping and draws nothing.
    const uint64_t position = counter > 8 ? counter - 8 + *chunkOffset : 0;
    if (osc->getDisplayBlockCounter() >= position)
        return;
    // Stamped before drawing, so another call for the same position returns early.
    osc->setDisplayBlockCounter(position);
    // NaN, infinities and magnitudes from 1e6 up become 0, because converting a float outside the
    // int32_t range is undefined.
    const float morph = std::isfinite(p->SeqSnapshotMorph) && std::fabs(p->SeqSnapshotMorph) < 1e6f
                            ? p->SeqSnapshotMorph
                            : 0.0f;
    const float whole = std::trunc(morph);
    // The % operator keeps the sign, so a negative remainder is raised by 8; s then stays in 0 to
    // 7 and the reads below stay within the 128 step values.
    int32_t s = static_cast<int32_t>(whole) % Quintar_Osc::kSnapshots;
    if (s < 0)
        s += Quintar_Osc::kSnapshots;
    const float f = morph - whole;
    // The last snapshot blends into the first: a morph of 7.25 gives s = 7, f = 0.25 and t = 0.
    const int32_t t = (s + 1) % Quintar_Osc::kSnapshots;
    const float* values = osc->getStepValues();
    float* meters = osc->getSeqValueMeters();
    for (int32_t k = 0; k < kSteps; ++k)
    {
        const float vs = values[s * kSteps + k];
        const float vt = values[t * kSteps + k];
        // Linear blend, then percent to meter scale: values 20 and 60 at f = 0.25 give 30, shown
        // as 0.3.
        AM_Relaxed::storeFloat(&meters[k], ((vt - vs) * f + vs) * 0.01f);
    }
    // The editor's meters read them on their own thread.
    AM_Relaxed::storeFloat(osc->getSnapshotMeter(), static_cast<float>(s) + f);
}
