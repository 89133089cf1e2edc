// The steps of the oscillator voice's call after its samples: the outputs
// decimated into their audio buses and the CV outputs ramped to their new
// values, the lane states tidied (ramps' end values, phases reduced, catch
// phases handed on, a lane out of range reset) and the editor's display.
#include "AudioModulesFrame/framework/AM_Polyphase.h"
#include "AudioModulesFrame/framework/AM_ProcessContext.h"
#include "modules/Quintar_Osc.h"
#include "modules/Quintar_OscCall.h"
#include "modules/Quintar_OscMath.h"
#include "modules/Quintar_OscSourceList.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <emmintrin.h>
#include <utility>

namespace Quintar_OscVoice
{
namespace
{

using namespace Quintar_OscMath;
namespace S = Quintar_OscSourceList;

float* writableLane(const AM_ProcessContext& context, int32_t lane)
{
    if (!context.modValues || lane < 0 || static_cast<uint32_t>(lane) >= context.modSourceCount)
        return nullptr;
    return context.modValues + static_cast<size_t>(lane) * kModValuesPerChunk;
}

// The decimated outputs of a call of Blocks blocks into the two buses.
template <uint32_t Blocks>
void copyDecimated(const Call& call, float* left, float* right)
{
    constexpr size_t kBytes = sizeof(float) * kBlockSamples * Blocks;
    std::memcpy(left, call.output[0], kBytes);
    std::memcpy(right, call.output[1], kBytes);
}

} // namespace

void writeOutputs(Call& call)
{
    Quintar_OscVoiceState& v = *call.v;
    const AM_ProcessContext& ctx = *call.context;
    const int32_t samples = kBlockSamples * static_cast<int32_t>(call.blocks);
    float* left = nullptr;
    float* right = nullptr;
    if (ctx.workBuffer && call.outputBus >= 0 &&
        static_cast<uint32_t>(call.outputBus) + 1 < ctx.workChannelCount)
    {
        left = ctx.workBuffer + static_cast<ptrdiff_t>(kWorkChannelSamples) * call.outputBus +
               static_cast<size_t>(kBlockSamples) * call.start;
        right = left + kWorkChannelSamples;
    }
    alignas(16) float spare[2][kWorkChannelSamples];
    if (!left)
    {
        left = spare[0];
        right = spare[1];
    }
    if (call.decimated)
    {
        withBlockCount(call.blocks,
                       [&](auto blocks) { copyDecimated<blocks()>(call, left, right); });
    }
    else if (call.os == 4)
    {
        AM_Polyphase::decimate4x(left, right, v.oversampled, samples, &v.decimator[1],
                                 &v.decimator[0]);
    }
    else
    {
        AM_Polyphase::decimate2x(left, right, v.oversampled, samples, &v.decimator[0]);
    }

    const Call& settings = settingsOf(call);
    const float next[2] = {v.sourceTable[settings.cvSource[0]],
                           v.sourceTable[settings.cvSource[1]]};
    const int32_t values = 4 * static_cast<int32_t>(call.blocks);
    for (int32_t cv = 0; cv < 2; ++cv)
    {
        const float from = call.init ? next[cv] : v.previousCV[cv];
        if (float* lane = writableLane(ctx, settings.cvBus + cv))
        {
            float* out = lane + 4 * static_cast<size_t>(call.start);
            // from + step (j + 1) for the values j, four at a time; the last
            // one exactly the new value.
            const float step = (next[cv] - from) / static_cast<float>(values);
            const V4 start = splat(from);
            const V4 stride = splat(step);
            for (int32_t j = 0; j < values; j += 4)
            {
                const V4 counts =
                    _mm_add_ps(_mm_setr_ps(1.0f, 2.0f, 3.0f, 4.0f), splat(static_cast<float>(j)));
                _mm_storeu_ps(out + j, _mm_add_ps(start, _mm_mul_ps(stride, counts)));
            }
            out[values - 1] = next[cv];
        }
        v.previousCV[cv] = next[cv];
    }
}

// A lane whose filter, lag or DC state went out of the float range starts
// again from rest rather than staying silent or NaN for the rest of the note.
void finishCall(Call& call)
{
    Quintar_OscLaneState& lanes = call.v->lanes;
    static_assert(sizeof lanes.ramps == sizeof call.target);
    std::memcpy(lanes.ramps, call.target, sizeof lanes.ramps);
    // The phases reduced to [0, 1) (one that is not finite, or rounds up to
    // 1, to 0), and the catch phases of the lanes.
    const V4 phase = load(lanes.phase);
    V4 reduced = _mm_sub_ps(phase, floorOf(phase));
    reduced = _mm_and_ps(reduced, _mm_cmplt_ps(reduced, _mm_set1_ps(1.0f)));
    _mm_store_ps(lanes.phase, reduced);
    const V4 caught = _mm_add_ps(reduced, settingsOf(call).oscillator.phaseOffset);
    alignas(16) float catches[kLanes];
    store(catches, _mm_sub_ps(caught, floorOf(caught)));
    call.osc->setCatchPhases(catches);
    // A lane whose lag or filter state is not finite starts again from 0:
    // an all-ones exponent marks an infinity or a NaN, four lanes at a time.
    const __m128i exponent = _mm_set1_epi32(0x7F800000);
    const auto notFinite = [&exponent](const float* values)
    {
        const __m128i bits = _mm_and_si128(_mm_castps_si128(_mm_load_ps(values)), exponent);
        return _mm_cmpeq_epi32(bits, exponent);
    };
    __m128i broken = _mm_or_si128(notFinite(lanes.lag), notFinite(lanes.lagResidual));
    for (int32_t i = 0; i < 6; ++i)
        broken = _mm_or_si128(broken, notFinite(lanes.filter[i]));
    if (_mm_movemask_epi8(broken) != 0)
    {
        call.v->batchStamp = 0;
        const __m128 keep = _mm_castsi128_ps(_mm_xor_si128(broken, _mm_set1_epi32(-1)));
        _mm_store_ps(lanes.lag, _mm_and_ps(_mm_load_ps(lanes.lag), keep));
        _mm_store_ps(lanes.lagResidual, _mm_and_ps(_mm_load_ps(lanes.lagResidual), keep));
        for (int32_t i = 0; i < 6; ++i)
            _mm_store_ps(lanes.filter[i], _mm_and_ps(_mm_load_ps(lanes.filter[i]), keep));
    }
    for (int32_t side = 0; side < 2; ++side)
    {
        if (!std::isfinite(lanes.dcInput[side]) || !std::isfinite(lanes.dcOutput[side]))
        {
            lanes.dcInput[side] = 0.0f;
            lanes.dcOutput[side] = 0.0f;
            call.v->batchStamp = 0;
        }
    }
    // The bus-fed sources move by a share of their distance to the bus value,
    // which from a NaN or an infinity is NaN for good; such a source starts
    // again from 0 and moves to the bus value as usual.
    float* sources = call.v->sourceTable;
    for (const auto& [first, last] :
         {std::pair{S::kADSR1, S::kXPress}, std::pair{S::kRamp1, S::kKey2}})
    {
        for (int32_t source = first; source <= last; ++source)
        {
            if (!std::isfinite(sources[source]))
            {
                sources[source] = 0.0f;
                call.v->batchStamp = 0;
            }
        }
    }
    // The decimators' sections feed back, so a value out of the float range
    // that reached them would stay in them; they start again from rest too.
    for (AM_PolyphaseStageState& stage : call.v->decimator)
    {
        __m128i stageBroken = _mm_setzero_si128();
        for (const auto& section : stage.lanes)
            stageBroken = _mm_or_si128(stageBroken, notFinite(section));
        if (_mm_movemask_epi8(stageBroken) != 0)
        {
            stage = AM_PolyphaseStageState{};
            call.v->batchStamp = 0;
        }
    }
    Quintar_OscFilterTrace& trace = Quintar_Osc::filterTrace();
    Quintar_OscFilterTrace::put(trace.cutoff, lane(call.lastCutoff, 0));
    Quintar_OscFilterTrace::put(trace.coefficient, lane(call.lastG, 0));
}

void endCall(Call& call)
{
    const AM_ProcessContext& ctx = *call.context;
    if (static_cast<uint32_t>(call.voice) == ctx.shownVoice)
        Quintar_OscSequence::showDisplay(call.plan, *call.osc, *call.v,
                                         static_cast<uint64_t>(ctx.runningBlockCounter) +
                                             call.start);
    call.v->resetRequest = 0;
}

} // namespace Quintar_OscVoice
