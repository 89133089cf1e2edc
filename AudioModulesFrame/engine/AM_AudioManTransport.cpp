// The per-chunk transport of the audio manager: the song position, the bar
// crossing and the swing clock of the process context, in the form the
// multichannel renderer calls and in the form of the manager's own paths.
#include "AudioModulesFrame/engine/AM_AudioManager.h"

#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/AM_ProcessContext.h"

#include <cmath>

namespace
{

// Swing cycles per quarter, times two, by the core parameter "SBase".
constexpr double kSwingRates[] = {
    16.0,      8.0,       4.0,        2.0,        1.0,        0.5,        0.25,       16.0 / 3.0,
    8.0 / 3.0, 4.0 / 3.0, 2.0 / 3.0,  1.0 / 3.0,  6.0,        3.0,        1.5,        0.75,
    0.375,     0.125,     1.0 / 12.0, 1.0 / 16.0, 1.0 / 20.0, 1.0 / 24.0, 1.0 / 28.0, 1.0 / 32.0,
};
constexpr int32_t kSwingRateCount =
    static_cast<int32_t>(sizeof kSwingRates / sizeof kSwingRates[0]);
// Quarters ahead at which a bar ends while none is known.
constexpr double kNoBarAhead = 16.0;

// The chunk's position, bar crossing and swing clock (the context's count
// and phases), with the bar ending at barEnd.
void advanceClock(AM_ProcessContext* context, int32_t samples, double barEnd)
{
    const double quarter = context->currentQuarter;
    const double tempo = context->tempo;
    const double seconds = static_cast<double>(samples) * context->secondsPerSample;
    const double quarters = tempo / 60.0 * seconds;
    context->endQuarter = quarter + quarters;
    context->barCrossed = barEnd <= quarter + quarters ? 1 : 0;
    context->clockStepIncrement = quarters;

    if (!(context->swing > 0.0f))
    {
        context->swingTempo = tempo;
        context->clockStepPosition = quarter;
        context->swingLight = 1.0f;
        context->swingPhase = 0.5;
        context->swungPhase = 0.5;
        return;
    }
    int32_t base = context->swingBase;
    base = base < 0 ? 0 : (base >= kSwingRateCount ? kSwingRateCount - 1 : base);
    const double rate = kSwingRates[base] * 0.5;

    double x = quarter;
    if (context->swingTrigger)
    {
        // The origin steps back by whole cycles until it is not after the
        // position (in one step: a far origin would take forever).
        if (quarter < context->swingOrigin && std::isfinite(quarter) &&
            std::isfinite(context->swingOrigin))
        {
            const double cycles = std::ceil((context->swingOrigin - quarter) * rate);
            context->swingOrigin -= cycles / rate;
            if (context->swingOrigin > quarter)
                context->swingOrigin -= 1.0 / rate;
            context->clockStepPosition = quarter;
        }
        x = quarter - context->swingOrigin;
    }
    x = (x + quarters) * rate;
    const double whole = std::floor(x);
    double phase = x - whole;
    if (phase < 0.0)
        phase += 1.0;
    const double swung = AM_AudioMan::swingCurve(phase, context->swing);
    context->swingPhase = phase;
    context->swungPhase = swung;
    context->swingLight = swung > 0.5 ? 1.0f : 0.0f;
    if (whole > context->clockStepPosition)
        context->clockStepPosition = whole;
    const double delta = swung + whole - context->clockStepPosition;
    context->clockStepIncrement = delta;
    const double swingTempo = delta * 60.0 / (seconds * rate);
    context->swingTempo = std::isfinite(swingTempo) && swingTempo > 1.0 ? swingTempo : 1.0;
}

} // namespace

double AM_AudioMan::swingCurve(double phase, double swingPercent)
{
    const double c = 0.01 * swingPercent;
    return (c * phase + 1.0 - c) * phase;
}

void AM_AudioMan::advanceTransport(int32_t samples)
{
    if (!context)
        return;
    const double tempo = context->tempo;
    if (tempo < kSlowTempo)
    {
        if (!slowTempoReported)
            AM_STD::log("bpm < 10.0 - %f", tempo);
        slowTempoReported = true;
    }
    else
    {
        slowTempoReported = false;
    }
    const double quarter = context->currentQuarter;
    const double barEnd = context->hostPlaying ? static_cast<double>(context->quartersPerBar) +
                                                     context->barStartQuarter
                                               : quarter + kNoBarAhead;
    advanceClock(context, samples, barEnd);
}

void AM_AudioMan::chunkTransport(AM_ProcessContext* context, int32_t samples)
{
    if (!context)
        return;
    const auto blocks = static_cast<uint32_t>(samples > 0 ? samples / 16 : 0);
    context->chunkBlocks = blocks;
    context->blocksLeft = context->blocksLeft > blocks ? context->blocksLeft - blocks : 0;
    const double quarter = context->currentQuarter;
    double barEnd = static_cast<double>(context->quartersPerBar) + context->barStartQuarter;
    if (barEnd < quarter)
        barEnd = quarter + kNoBarAhead;
    advanceClock(context, samples, barEnd);
}

void AM_AudioMan::endChunk(AM_ProcessContext* context, int32_t blocks)
{
    context->currentQuarter = context->endQuarter;
    context->clockStepPosition += context->clockStepIncrement;
    context->runningBlockCounter += blocks;
    context->firstChunk = 0;
}
