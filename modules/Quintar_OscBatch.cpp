// The oscillator voice's batch: deferring, grouping, computing and
// finishing the calls of the voices of a chunk.
#include "modules/Quintar_OscBatch.h"

#include "modules/Quintar_OscBatchKernel.h"

#include "AudioModulesFrame/framework/AM_AudioObject.h"
#include "AudioModulesFrame/framework/AM_FastPaths.h"
#include "AudioModulesFrame/framework/AM_ProcessContext.h"
#include "modules/Quintar_Osc.h"
#include "modules/Quintar_OscSourceList.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <iterator>

namespace
{

namespace S = Quintar_OscSourceList;
using Quintar_OscVoice::Call;

// Any negative value means no limit. The accesses are relaxed because the number stands alone and
// publishes no other data.
std::atomic<int32_t> g_widthLimit{-1};
std::atomic<bool> g_deferring{true};

// The bus a source of the voice is fed from, or -1 for a source the voice
// computes itself.
int32_t busOfSource(const Quintar_OscParams& p, int32_t source)
{
    // The four envelopes lie on consecutive buses, so source kADSR1 + 2 is fed from EnvelopeBus +
    // 2.
    if (source >= S::kADSR1 && source <= S::kADSR4)
        return p.EnvelopeBus + (source - S::kADSR1);
    switch (source)
    {
        case S::kModWheel:
            return p.ModWheelBus;
        case S::kPitchWheel:
            return p.PitchWheelBus;
        case S::kVelocity:
            return p.VelocitySource;
        case S::kKey1:
            return p.KeySource;
        case S::kPressure:
            return p.PressureBus;
        case S::kBreath:
            return p.BreathBus;
        case S::kGate:
            return p.GateBus;
        case S::kXPress:
            return p.XPressBus;
        case S::kRamp1:
            return p.Ramp1Source;
        case S::kRamp2:
            return p.Ramp2Source;
        case S::kKey2:
            return p.KeySource + 1;
        // The LFO outputs are found by their distance from VibratoSrc: 0 to 2 for the first LFO, 4
        // to 6 for the second. No source here maps to distance 3.
        case S::kLFO1Tri:
            return p.VibratoSrc;
        case S::kLFO1Sqr:
            return p.VibratoSrc + 1;
        case S::kLFO1Rnd:
            return p.VibratoSrc + 2;
        case S::kLFO2Tri:
            return p.VibratoSrc + 4;
        case S::kLFO2Sqr:
            return p.VibratoSrc + 5;
        case S::kLFO2Rnd:
            return p.VibratoSrc + 6;
        case S::kMap1:
            return p.ModMap1Source;
        case S::kMap2:
            return p.ModMap2Source;
        case S::kRandom:
            return p.RandomSource;
        case S::kAlternate:
            return p.AlternateSource;
        case S::kStackIndex:
            return p.StackSource;
        default:
            return -1;
    }
}

// A voice that starts with a caught phase takes the phases that the voice
// computed before it ended with.
bool startsWithCatch(const AM_RunRecord& record)
{
    const auto* v = reinterpret_cast<const Quintar_OscVoiceState*>(record.state);
    const auto* p = reinterpret_cast<const Quintar_OscParams*>(record.parameters);
    // Without a pending reset request the PhaseReset modes have no effect on this answer, so the
    // call need not wait for earlier voices.
    if (!v || !p || v->resetRequest == 0)
        return false;
    for (int32_t phaseReset : p->PhaseReset)
        if (phaseReset == 2)
            return true;
    return false;
}

} // namespace

Quintar_OscBatch::Quintar_OscBatch()
    : workspace(std::make_unique<Quintar_OscBatchKernel::Workspace>())
{
}

int32_t Quintar_OscBatch::batchWidth()
{
    const int32_t width = Quintar_OscBatchKernel::width();
    const int32_t limit = g_widthLimit.load(std::memory_order_relaxed);
    // The limit can only lower the width: with a width of 8, a limit of 4 gives 4, while 16 or -1
    // gives 8. A limit of 0 gives 0, which selects the voice's own loop.
    return limit >= 0 && limit < width ? limit : width;
}

void Quintar_OscBatch::setBatchWidthLimit(int32_t limit)
{
    g_widthLimit.store(limit, std::memory_order_relaxed);
}

void Quintar_OscBatch::setDeferring(bool on)
{
    g_deferring.store(on, std::memory_order_relaxed);
}

// canDefer compares and copies these fields as one block of kJudgedFields integers starting at
// PhaseModSrc. A field added or removed within that run must change the constant too, or this
// assertion stops the build.
static_assert(offsetof(Quintar_OscParams, Ramp2Source) - offsetof(Quintar_OscParams, PhaseModSrc) ==
                  (Quintar_OscBatch::kJudgedFields - 1) * sizeof(int32_t),
              "the judged fields run from the first selector to the last bus field");

bool Quintar_OscBatch::canDefer(const AM_RunRecord& record, const AM_ProcessContext&)
{
    if (!g_deferring.load(std::memory_order_relaxed) || !AM_FastPaths::on(AM_FastPaths::kOscBatch))
        return false;
    // nextCalibrated is set before the remembered answer is looked up, because two records may
    // share parameters and still run different process functions. deferVoice reads it, so it must
    // follow the canDefer call for the same record.
    if (record.process == &Quintar_Osc::processVoice)
        nextCalibrated = true;
    else if (record.process == &Quintar_Osc::processVoiceAnalytic)
        nextCalibrated = false;
    else
        return false;
    if (!record.parameters || !record.state)
        return false;
    // The selectors stay as they are for the whole chunk.
    if (record.parameters == answeredFor)
        return answer;
    // The pointer identifies the parameters only within a chunk. beginChunk clears it, so that new
    // contents at the same address are looked at again.
    answeredFor = record.parameters;
    const auto& p = *reinterpret_cast<const Quintar_OscParams*>(record.parameters);
    // The selector fields and the bus fields after them, as one run.
    const int32_t* fields = p.PhaseModSrc;
    // The flag is needed beside the comparison: judgedFields starts as zeros, which a first set of
    // fields could equal before anything has been judged.
    if (!judged || std::memcmp(judgedFields, fields, sizeof judgedFields) != 0)
    {
        judgement = readsOnlyOtherBuses(p);
        std::memcpy(judgedFields, fields, sizeof judgedFields);
        judged = true;
    }
    answer = judgement;
    return answer;
}

bool Quintar_OscBatch::readsOnlyOtherBuses(const Quintar_OscParams& p)
{
    // The voice's CV outputs are written when its batch finishes it: a call
    // that reads them from the bus must see those of the voices before it.
    const int32_t cv = p.CVOutputBus;
    // The CV outputs take two neighbouring buses: with cv = 20, both 20 and 21 count as written.
    const auto written = [cv](int32_t bus) { return bus == cv || bus == cv + 1; };
    // These buses rule the call out whatever its selectors name; the loop below looks only at
    // sources that are selected.
    if (written(p.KeySource) || written(p.KeySource + 1) || written(p.VibratoSrc))
        return false;
    const int32_t* fields = p.PhaseModSrc;
    for (int32_t pos = 0; pos < Quintar_OscParams::kSelectorFields; ++pos)
    {
        if (Quintar_OscVoice::holdsBusIndex(pos) || !Quintar_OscVoice::selectable(fields[pos]))
            continue;
        const int32_t bus = busOfSource(p, fields[pos]);
        // The test for -1 comes first because a source without a bus would otherwise match a
        // CVOutputBus of -1.
        if (bus >= 0 && written(bus))
            return false;
    }
    return true;
}

void Quintar_OscBatch::deferVoice(uint32_t* chunkOffset, uint32_t* chunkLength,
                                  AM_RunRecord* record, AM_ProcessContext* context)
{
    if (count >= kMaxDeferred || !chunkOffset || !chunkLength || !record)
        return;
    // A caught phase needs the end phases of the voices still waiting, so those are computed
    // before this call is set up. If nothing waits, the phases are already there.
    if (computed < count && startsWithCatch(*record))
        runBatch();
    // Decided by the first call and kept until the batch is cleared, since setUpCall prepares each
    // call for one of the two loops and computeGroup must then use that loop.
    if (count == 0)
        batching = batchWidth() > 0;
    // The first call of the chunk lends the others its settings.
    const Call* shared = count > 0 && valid[0] && AM_FastPaths::on(AM_FastPaths::kOscSharedSetUp) &&
                                 Quintar_OscVoice::canShareSetUp(calls[0], *record, nextCalibrated)
                             ? &calls[0]
                             : nullptr;
    // A call that fails to set up still takes its slot, so the order numbers of later calls stay
    // in step. Its false entry keeps it from being computed or finished.
    valid[count] = Quintar_OscVoice::setUpCall(calls[count], *chunkOffset, *chunkLength, record,
                                               context, nextCalibrated, shared, batching);
    ++count;
}

namespace
{

bool sameSelector(const Quintar_OscVoice::Selector& a, const Quintar_OscVoice::Selector& b)
{
    return std::memcmp(a.index, b.index, sizeof a.index) == 0;
}

// Whether the settings a and b hold name the same sources.
bool sameSelectors(const Call& a, const Call& b)
{
    // The two lists are compared entry by entry, so a selector added to one must be added to the
    // other at the same place.
    const Quintar_OscVoice::Selector* const selectorsA[] = {
        &a.pmSrc,    &a.fmSrc,     &a.pdSrc,      &a.volSrc,     &a.fracSrc,     &a.lagSrc,
        &a.mult[0],  &a.mult[1],   &a.mult[2],    &a.mult[3],    &a.mult[4],     &a.mult[5],
        &a.filterIn, &a.filterInB, &a.cutoffSrc1, &a.cutoffSrc2, &a.resonanceSrc};
    const Quintar_OscVoice::Selector* const selectorsB[] = {
        &b.pmSrc,    &b.fmSrc,     &b.pdSrc,      &b.volSrc,     &b.fracSrc,     &b.lagSrc,
        &b.mult[0],  &b.mult[1],   &b.mult[2],    &b.mult[3],    &b.mult[4],     &b.mult[5],
        &b.filterIn, &b.filterInB, &b.cutoffSrc1, &b.cutoffSrc2, &b.resonanceSrc};
    for (size_t i = 0; i < std::size(selectorsA); ++i)
        if (!sameSelector(*selectorsA[i], *selectorsB[i]))
            return false;
    return a.sampleHoldTrigger == b.sampleHoldTrigger && a.sampleHoldSource == b.sampleHoldSource &&
           a.quantiserSource == b.quantiserSource && a.inverterSource[0] == b.inverterSource[0] &&
           a.rectifierSource[0] == b.rectifierSource[0] && a.outputSource1 == b.outputSource1 &&
           a.outputSource1B == b.outputSource1B && a.outputSource2 == b.outputSource2 &&
           a.outputSource2B == b.outputSource2B;
}

} // namespace

bool Quintar_OscBatch::sameShape(const Call& a, const Call& b) const
{
    // The batch loop takes the process function, oversampling and block count from the group's
    // first call alone, so a call that differs in them would be rendered with the wrong ones.
    if (a.calibrated != b.calibrated || a.os != b.os || a.start != b.start ||
        a.blocks != b.blocks || a.cutoffTable != b.cutoffTable)
        return false;
    // Calls that took their settings from one call have its selectors.
    if (a.settingsOrigin == b.settingsOrigin)
        return true;
    // A call with lent settings is compared through the call that holds them, which settingsOf
    // gives.
    return sameSelectors(Quintar_OscVoice::settingsOf(a), Quintar_OscVoice::settingsOf(b));
}

void Quintar_OscBatch::computeGroup(int32_t first, int32_t n)
{
    // The loop the calls were set up for: a call set up for the batch loop
    // holds only the bus values it reads, even where the width has been
    // limited since.
    if (n >= 1 && batching)
    {
        // The render function takes pointers, so the calls stay in their slots. It does nothing
        // for a group wider than the processor's width; runBatch keeps n within that.
        Call* group[kMaxDeferred];
        for (int32_t k = 0; k < n; ++k)
            group[k] = &calls[first + k];
        Quintar_OscBatchKernel::render(group, n, *workspace);
        return;
    }
    for (int32_t k = first; k < first + n; ++k)
    {
        Quintar_OscVoice::makeNoise(calls[k]);
        Quintar_OscVoice::takeLentSettings(calls[k]);
        if (calls[k].calibrated)
            Quintar_OscVoice::renderSamples<true>(calls[k]);
        else
            Quintar_OscVoice::renderSamples<false>(calls[k]);
    }
}

void Quintar_OscBatch::runBatch()
{
    // Starts after the calls an earlier run computed, as deferVoice may run the batch midway
    // through a chunk; no call is rendered twice.
    int32_t k = computed;
    while (k < count)
    {
        if (!valid[k])
        {
            ++k;
            continue;
        }
        // At least 1, so that the loop moves on even when the width is 0.
        const int32_t limit = std::max(1, batchWidth());
        int32_t n = 1;
        // Only neighbours join a group. With a width of 4, six alike calls give groups of 4 and 2,
        // while shapes A A B A give 2, 1 and 1, because the last A is not moved forward past B.
        while (k + n < count && n < limit && valid[k + n] && sameShape(calls[k], calls[k + n]))
            ++n;
        computeGroup(k, n);
        // Runs only after the whole group is rendered, in slot order, and before a later call that
        // catches phases is set up.
        for (int32_t j = k; j < k + n; ++j)
            if (valid[j])
                Quintar_OscVoice::finishCall(calls[j]);
        k += n;
    }
    computed = count;
}

void Quintar_OscBatch::finishVoice(int32_t order)
{
    // The order is the slot number deferVoice filled. An order out of range or a call that was not
    // set up writes nothing.
    if (order < 0 || order >= count || !valid[order])
        return;
    Quintar_OscVoice::writeOutputs(calls[order]);
    Quintar_OscVoice::endCall(calls[order]);
}

void Quintar_OscBatch::clearBatch()
{
    // Resetting the counts is enough: deferVoice overwrites a slot and its valid entry before
    // count covers it, and chooses the loop afresh at count 0. The remembered judgement stays for
    // the next chunk.
    count = 0;
    computed = 0;
}
