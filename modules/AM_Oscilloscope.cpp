// The scope module: its table, the restart hooks, the trace hand-over to the
// editor and the process function (trigger, column statistics, pitch log).
#include "modules/AM_Oscilloscope.h"

#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/AM_DenormalFlush.h"
#include "AudioModulesFrame/framework/AM_RelaxedValue.h"
#include "ObjectLibrary/AM_ModulatorMath.h"

#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

std::atomic<bool> AM_Oscilloscope::s_restShortcut{true};

namespace
{

using Table = std::array<ParamInfo, AM_Oscilloscope::kParameterCount>;

// The rows are handed out by address, as the framework expects of this
// module; the parameter manager copies them when it gathers its table.
Table& parameterTable()
{
    using namespace AM_ParamType;
    static Table table = {{
        AM_paramRow("Mode", "Mode", kInteger, 0, 1, 0).withFlags(AM_ParamFlag::kAnnounce),
        AM_paramRow("frq", "Frequency", kFloat, -8, 8, -5).withFlags(AM_ParamFlag::kContinuous),
        AM_paramRow("scl", "Scale", kFloat, -5, 5, 1).withFlags(AM_ParamFlag::kContinuous),
        AM_paramRow("upd", "Update", kMeter, 0, 1, 0),
        AM_paramRow("Plot", "Mag-Phase Plot", kNumberBlock, 0, AM_Oscilloscope::kTraceBytes, 1)
            .withFlags(AM_ParamFlag::kNotStored),
        AM_paramRow("Inp", "Input", kInteger, 0, 3, 0).withFlags(AM_ParamFlag::kAnnounce),
        AM_paramRow("cs1", "Crossing1", kFloat, -100, 100, 0).withFlags(AM_ParamFlag::kContinuous),
        AM_paramRow("cs2", "Crossing2", kFloat, -100, 100, 0).withFlags(AM_ParamFlag::kContinuous),
        AM_paramRow("pc", "PitchCrossings", kInteger, 0, 15, 0),
        AM_paramRow("Mod", "ModSource", kInteger, 0, 0, 0).withFlags(AM_ParamFlag::kModSource),
    }};
    return table;
}

const char* const kModeNames[] = {"Continuous", "Buffered"};

int32_t roundToInt(float value)
{
    if (!(value > -2.0e9f && value < 2.0e9f))
        return 0;
    return static_cast<int32_t>(std::lround(value));
}

// The traces are written byte by byte with relaxed atomic stores: the
// editor reads the one it is handed while the next columns come in.
void clearTraces(AM_OscilloscopeState* s)
{
    AM_Relaxed::fillBytes(s->traceA, AM_Oscilloscope::kZeroLine, sizeof s->traceA);
    AM_Relaxed::fillBytes(s->traceB, AM_Oscilloscope::kZeroLine, sizeof s->traceB);
}

uint8_t* writeBuffer(AM_OscilloscopeState* s, int32_t mode)
{
    return mode != AM_Oscilloscope::kContinuous && s->bufferSelect == 1 ? s->traceB : s->traceA;
}

// The process function the circuits call: the module's own, without the
// virtual dispatch.
void forwardProcess(uint32_t* chunkOffset, uint32_t* chunkLength, AM_RunRecord* record,
                    AM_ProcessContext* context)
{
    static_cast<AM_Oscilloscope*>(record->module)
        ->AM_Oscilloscope::process(chunkOffset, chunkLength, record, context);
}

// Restarts the trace at the next sample: both buffers flat, the running
// column and the trigger cleared.
void restartTrace(AM_OscilloscopeState* s)
{
    clearTraces(s);
    s->column = 0;
    s->samplesInColumn = 0;
    s->armed = 0;
    s->columnMaximum = -1.0f;
    s->columnMinimum = 1.0f;
    s->columnSum = 0.0f;
    s->previousValue = 0.0f;
    s->restartRequest = 0;
}

// The pitch log: after 2^setting rising zero crossings of the left channel
// (at most 2^30, which can never be counted) the frequency they give.
void countPitchCrossings(AM_OscilloscopeState* s, const float* left, uint32_t n, int32_t setting,
                         double sampleRate)
{
    const uint32_t shift = setting < 30 ? static_cast<uint32_t>(setting) : 30u;
    const uint32_t wanted = 1u << shift;
    for (uint32_t i = 0; i < n; ++i)
    {
        const float x = left[i];
        ++s->pitchSamples;
        if (static_cast<double>(s->pitchPreviousSample) < 0.0 && static_cast<double>(x) > 1e-8)
            ++s->pitchCrossings;
        if (s->pitchCrossings >= wanted)
        {
            const double period =
                static_cast<double>(s->pitchSamples) / static_cast<double>(s->pitchCrossings);
            AM_STD::log("frequency %f", sampleRate / period);
            s->pitchCrossings = 0;
            s->pitchSamples = 0;
        }
        s->pitchPreviousSample = x;
    }
}

// Whether n samples of silence change nothing: the trace is complete, its
// last value is +0, the pitch log is off and the input is +0 throughout.
// Then every sample only sets the previous value to +0 again, armed or not
// (with levels that are no NaN: an armed trigger at a NaN crossing 2 fires).
bool restsInSilence(const AM_OscilloscopeState* s, const AM_OscilloscopeParams* p,
                    const float* left, const float* right, uint32_t n)
{
    const auto count = static_cast<int32_t>(n);
    return s->column >= AM_Oscilloscope::kColumns && AM_isPositiveZero(s->previousValue) &&
           p->PitchCrossings <= 0 && !std::isnan(p->Crossing1) && !std::isnan(p->Crossing2) &&
           AM_allPositiveZero(left, count) && AM_allPositiveZero(right, count);
}

// The running column and trigger of one process call, kept in locals and
// stored back at the end.
class Tracer
{
public:
    Tracer(AM_OscilloscopeState* state, const AM_OscilloscopeParams* params,
           uint32_t samplesPerColumn)
        : s(state), mode(AM_Relaxed::loadInt(&params->Mode)), gain(std::exp2(params->Scale)),
          crossing1(params->Crossing1 * 0.01f), crossing2(params->Crossing2 * 0.01f),
          spc(samplesPerColumn), maximum(state->columnMaximum), minimum(state->columnMinimum),
          sum(state->columnSum), samples(state->samplesInColumn), index(state->column),
          previous(state->previousValue), armed(state->armed), buffer(writeBuffer(state, mode))
    {
    }

    // One input sample: into the trace while it fills; once full, the
    // trigger waits for the input to fall below crossing 1 and rise through
    // crossing 2, and a trigger at or below 0 starts the other buffer.
    void take(float x)
    {
        if (index < AM_Oscilloscope::kColumns)
            accumulate(x);
        else if (!armed)
        {
            if (x > crossing1)
                // NOLINTNEXTLINE(bugprone-branch-clone): the cases stay apart, each for its own reason
                previous = x;
            else if (previous > crossing1)
                armed = 1;
            else
                previous = x;
        }
        else if (x < crossing2 || previous >= crossing2)
            previous = x;
        else
        {
            armed = 0;
            if (previous <= 0.0f)
                startOtherBuffer();
            accumulate(x);
        }
    }

    // Stores the running fields; true when a column finished the trace (or
    // any column in continuous mode): the editor should read it.
    bool storeBack()
    {
        s->columnMaximum = maximum;
        s->columnMinimum = minimum;
        s->columnSum = sum;
        s->samplesInColumn = samples;
        s->column = index;
        s->previousValue = previous;
        s->armed = armed;
        return raiseMeter;
    }

private:
    void accumulate(float x)
    {
        const float y = x * gain;
        ++samples;
        sum += y;
        maximum = y > maximum ? y : maximum;
        minimum = y < minimum ? y : minimum;
        previous = y;
        if (samples < spc)
            return;
        const float average = sum / static_cast<float>(samples);
        samples = 0;
        constexpr int32_t kColumns = AM_Oscilloscope::kColumns;
        if (index >= 0 && index < kColumns)
        {
            AM_Relaxed::storeByte(buffer + index, AM_Oscilloscope::traceByte(average));
            AM_Relaxed::storeByte(buffer + kColumns + index, AM_Oscilloscope::traceByte(maximum));
            AM_Relaxed::storeByte(buffer + ptrdiff_t{2} * kColumns + index,
                                  AM_Oscilloscope::traceByte(minimum));
        }
        resetColumn();
        ++index;
        if (index == kColumns || mode == AM_Oscilloscope::kContinuous)
            raiseMeter = true;
    }

    void startOtherBuffer()
    {
        // The editor reads the select to choose the buffer it is handed.
        AM_Relaxed::store<uint32_t>(&s->bufferSelect, 1 - s->bufferSelect);
        index = 0;
        buffer = writeBuffer(s, mode);
        resetColumn();
    }

    void resetColumn()
    {
        maximum = -1.0f;
        minimum = 1.0f;
        sum = 0.0f;
    }

    AM_OscilloscopeState* s;
    const int32_t mode;
    const float gain;
    const float crossing1;
    const float crossing2;
    const uint32_t spc;
    float maximum;
    float minimum;
    float sum;
    uint32_t samples;
    int32_t index;
    float previous;
    uint32_t armed;
    uint8_t* buffer;
    bool raiseMeter = false;
};

} // namespace

AM_Oscilloscope::AM_Oscilloscope(AM_AudioOwner* ownerManager, const char* name)
    : AM_AudioObject(ownerManager, name)
{
    addKind(kObjectKind);
    parameterCount = kParameterCount;
    channels = 2;
    modOutputs = 0;
    secondIndexCount = 0;
    updateMeter = 0.0f;
}

AM_Oscilloscope::~AM_Oscilloscope() = default;

int32_t AM_Oscilloscope::getStateSize()
{
    return static_cast<int32_t>(sizeof(AM_OscilloscopeState));
}

int32_t AM_Oscilloscope::getParameterBlockSize()
{
    return static_cast<int32_t>(sizeof(AM_OscilloscopeParams));
}

ParamInfo* AM_Oscilloscope::getParameterInfo(int32_t localIndex)
{
    return AM_tableRow(parameterTable(), localIndex);
}

int32_t AM_Oscilloscope::getValueNames(int32_t localIndex, const AM_String32** names)
{
    static const auto list = makeString32Array(kModeNames);
    if (localIndex != kMode)
        return 0;
    if (names)
        *names = list.data();
    return static_cast<int32_t>(list.size());
}

void* AM_Oscilloscope::getParameterPointer(int32_t localIndex)
{
    if (localIndex == kUpdate)
        return &updateMeter;
    AM_OscilloscopeParams* p = getScopeParams();
    if (!p)
        return nullptr;
    switch (localIndex)
    {
        case kMode:
            return &p->Mode;
        case kFrequency:
            return &p->Frequency;
        case kScale:
            return &p->Scale;
        case kInput:
            return &p->Input;
        case kCrossing1:
            return &p->Crossing1;
        case kCrossing2:
            return &p->Crossing2;
        case kPitchCrossings:
            return &p->PitchCrossings;
        case kModSource:
            return &p->ModSource;
        default:
            return nullptr;
    }
}

void* AM_Oscilloscope::getParameterData(int32_t localIndex)
{
    if (localIndex != kPlot)
    {
        AM_STD::log("AM_Oscilloscope::getParameterData ( int id ) wrong id!!!|n");
        return nullptr;
    }
    setUpdateMeter(0.0f);
    AM_OscilloscopeState* s = getVoiceState(0);
    const AM_OscilloscopeParams* p = getScopeParams();
    if (!s || !p)
        return nullptr;
    // The mode and the select change on the audio thread while the editor
    // asks for the trace.
    if (AM_Relaxed::loadInt(&p->Mode) == kContinuous)
        return s->traceA;
    return AM_Relaxed::load<uint32_t>(&s->bufferSelect) == 1 ? s->traceA : s->traceB;
}

void AM_Oscilloscope::setParameter(int32_t localIndex, float value, float)
{
    AM_OscilloscopeParams* p = getScopeParams();
    if (p && localIndex == kMode)
        AM_Relaxed::storeInt(&p->Mode, roundToInt(value));
}

AM_ProcessFunction AM_Oscilloscope::getProcessFunction(AM_ProcessContext*)
{
    return &forwardProcess;
}

void AM_Oscilloscope::reset()
{
    for (int32_t v = 0; v < voices; ++v)
        if (AM_OscilloscopeState* s = getVoiceState(v))
            s->restartRequest = 1;
}

void AM_Oscilloscope::setup(AM_ProcessContext*)
{
    for (int32_t v = 0; v < voices; ++v)
        if (AM_OscilloscopeState* s = getVoiceState(v))
        {
            s->restartRequest = 1;
            clearTraces(s);
        }
}

void AM_Oscilloscope::receiveGateEvent(uint64_t voice, uint64_t kind, uint64_t velocity,
                                       uint64_t pitch, uint64_t)
{
    if (!voice || !kind)
        return;
    const AM_GateEvent event = AM_GateEvent::decode(voice, kind, velocity, pitch);
    onGateEvent(event.voice, event.kind);
}

void AM_Oscilloscope::onGateEvent(int32_t voice, int32_t kind)
{
    if (kind != AM_GateEvent::kStart || voice < 0)
        return;
    // In the main loop the scope has one state, the trace of every voice's
    // sound together: a note starting on any voice of the voice circuit
    // restarts it, not only one that voice 0 plays.
    const int32_t traced = voices == 1 ? 0 : voice;
    if (AM_OscilloscopeState* s = getVoiceState(traced))
        s->restartRequest = 1;
}

uint32_t AM_Oscilloscope::samplesPerColumn(float frequency, float sampleRateHz)
{
    const float count = std::exp2(frequency) * sampleRateHz * 0.001953125f;
    if (!(count >= 1.0f))
        return 1;
    if (count >= 4.0e9f)
        return 4000000000u;
    return static_cast<uint32_t>(count);
}

uint8_t AM_Oscilloscope::traceByte(float value)
{
    if (!(value >= -1.0f))
        return 0;
    if (value > 1.0f)
        return 254;
    // NOLINTNEXTLINE(bugprone-incorrect-roundings): the value is never negative here
    return static_cast<uint8_t>((value + 1.0f) * 127.0f + 0.5f);
}

void AM_Oscilloscope::setRestShortcut(bool on)
{
    s_restShortcut.store(on, std::memory_order_relaxed);
}

AM_OscilloscopeParams* AM_Oscilloscope::getScopeParams() const
{
    return reinterpret_cast<AM_OscilloscopeParams*>(paramBlock);
}

AM_OscilloscopeState* AM_Oscilloscope::getVoiceState(int32_t voice) const
{
    return voiceStateAt<AM_OscilloscopeState>(voice);
}

// The meter is written on the audio thread and cleared on the user-interface
// thread; both sides go through atomic accesses.
float AM_Oscilloscope::getUpdateMeter() const
{
    return std::atomic_ref<const float>(updateMeter).load(std::memory_order_acquire);
}

void AM_Oscilloscope::setUpdateMeter(float value)
{
    std::atomic_ref<float>(updateMeter).store(value, std::memory_order_release);
}

void AM_Oscilloscope::process(uint32_t* chunkOffset, uint32_t* chunkLength, AM_RunRecord* record,
                              AM_ProcessContext* context)
{
    const auto* p = reinterpret_cast<const AM_OscilloscopeParams*>(record->parameters);
    auto* s = reinterpret_cast<AM_OscilloscopeState*>(record->state);
    if (!p || !s || !context)
        return;
    const uint32_t first = *chunkOffset < 4 ? *chunkOffset : 4;
    const uint32_t end = *chunkOffset + *chunkLength < 4 ? *chunkOffset + *chunkLength : 4;
    const uint32_t blocks = end - first;

    // The two audio channels, when the bus has them.
    const float* left = nullptr;
    const float* right = nullptr;
    const int64_t channel = record->inputChannel;
    if (context->workBuffer && channel + 1 < static_cast<int64_t>(context->workChannelCount))
    {
        left =
            context->workBuffer + kWorkChannelSamples * channel + 16 * static_cast<size_t>(first);
        right = left + kWorkChannelSamples;
    }
    const int32_t input = p->Input >= kInputAverage && p->Input <= kInputLane ? p->Input : 0;
    if (input != kInputLane && !left)
        return;
    if (s->restartRequest)
        restartTrace(s);

    const uint32_t n = input == kInputLane ? (16 * blocks) / 4 : 16 * blocks;
    if (input != kInputLane && s_restShortcut.load(std::memory_order_relaxed) &&
        restsInSilence(s, p, left, right, n))
        return;
    if (p->PitchCrossings > 0 && left)
        countPitchCrossings(s, left, n, p->PitchCrossings, context->sampleRateDouble);

    Tracer tracer(s, p, samplesPerColumn(p->Frequency, context->sampleRate));
    // One loop per input, so the choice is not made again for every sample.
    const auto trace = [&tracer, n](auto&& sample)
    {
        for (uint32_t i = 0; i < n; ++i)
            tracer.take(sample(i));
    };
    if (input == kInputLane)
        trace([&](uint32_t i)
              { return AM_ModulatorMath::laneValue(context, p->ModSource, 4 * first + i); });
    else if (input == kInputLeft)
        trace([left](uint32_t i) { return left[i]; });
    else if (input == kInputRight)
        trace([right](uint32_t i) { return right[i]; });
    else
        trace([left, right](uint32_t i) { return (left[i] + right[i]) * 0.5f; });
    if (tracer.storeBack())
        setUpdateMeter(1.0f);
}
