// The steps of filter lane 1 apart from the batch loop's frames, for a call
// whose filter nobody reads before its last frame and whose feedback term is
// a zero (see filterApart in the batch loop): the four ladder stages as a
// pipeline, each pass taking every stage of a different frame, with the
// frames' 2x decimation between them. Included once per Highway target by
// the batch loop.
#if defined(QUINTAR_OSC_BATCH_FILTER_APART_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef QUINTAR_OSC_BATCH_FILTER_APART_INL_H_
#undef QUINTAR_OSC_BATCH_FILTER_APART_INL_H_
#else
#define QUINTAR_OSC_BATCH_FILTER_APART_INL_H_
#endif

#include "modules/Quintar_OscBatchDecimator-inl.h"
#include "modules/Quintar_OscBatchKernel.h"
#include "modules/Quintar_OscBatchMath-inl.h"
#include "modules/Quintar_OscBatchSteps-inl.h"

HWY_BEFORE_NAMESPACE();
namespace Quintar_OscBatchKernel
{
namespace HWY_NAMESPACE
{

// One pass of the pipeline: the last stage of frame `frame` - 3, the third
// of frame - 2, the second of frame - 1 and the first of frame itself (those
// that exist: the pipeline fills and drains at the ends). The stages take
// what they read before the stage before them overwrites it. With
// `decimate` the pass also takes oversampled frame `frame` (DC-blocked by
// the frame loop) through the 2x decimator, its two channels between the
// stages, whose chains leave the processor time for it.
template <bool First, bool Second, bool Third, bool Last>
HWY_INLINE void ApartPass(const FilterRows& f, V x, V gain, V h, Workspace& w, int32_t frame,
                          int32_t osShift, bool decimate, FilterWork& fw)
{
    if constexpr (Last)
        LadderStage<3>(f, h, fw);
    if (decimate)
        DecimateRow(w, w.oversampledLeft, w.outputLeft, 0, frame);
    if constexpr (Third)
        LadderStage<2>(f, h, fw);
    if constexpr (Second)
        LadderStage<1>(f, h, fw);
    if (decimate)
        DecimateRow(w, w.oversampledRight, w.outputRight, 1, frame);
    if constexpr (First)
    {
        const V dither = DitherOf(Get(w.white[frame >> osShift]));
        FeedbackFreeInput(FilterInputTerm(f, x, gain, dither), fw);
        LadderStage<0>(f, h, fw);
    }
}

// The filter steps of frames 0 .. end - 1 (end >= 3, odd), for a call whose
// filter runs apart: the terms are those of frame slot 0 (both slots hold
// the same fixed ones), the input gain is the ramp's fixed value, and each
// frame's dither is made from its sample's white noise (DitherOf, as for
// the staggered loop). With k = +0 the input of a step is u0 itself (see
// FeedbackFreeInput), so a stage waits only for the stage before it in the
// same frame and for its own state: the steps run as a pipeline of the four
// stages, each pass taking every stage of a different frame, and the chain
// of one frame's stages no longer sets the pace. At 2x oversampling the passes also
// decimate frames 0 .. end - 2 (an even number of them, all DC-blocked
// already); gives the number of frames decimated.
HWY_INLINE int32_t FilterStepsApart(Workspace& w, int32_t end, int32_t osShift)
{
    const FilterRows& f = w.filterFrames[0];
    const V x = Get(f.x);
    const V gain = Get(w.ramp[kRampInputGain][0]);
    const V h = Get(w.highPass);
    const bool decimating = osShift == 1;
    const int32_t decimated = decimating ? end - 1 : 0;
    FilterWork fw;
    for (int32_t i = 0; i < 6; ++i)
        fw.s[i] = Get(w.filter[i]);
    ApartPass<true, false, false, false>(f, x, gain, h, w, 0, osShift, decimating, fw);
    ApartPass<true, true, false, false>(f, x, gain, h, w, 1, osShift, decimating, fw);
    ApartPass<true, true, true, false>(f, x, gain, h, w, 2, osShift, decimating, fw);
    for (int32_t frame = 3; frame < end; ++frame)
        ApartPass<true, true, true, true>(f, x, gain, h, w, frame, osShift, frame < decimated, fw);
    ApartPass<false, true, true, true>(f, x, gain, h, w, end, osShift, false, fw);
    ApartPass<false, false, true, true>(f, x, gain, h, w, end + 1, osShift, false, fw);
    ApartPass<false, false, false, true>(f, x, gain, h, w, end + 2, osShift, false, fw);
    for (int32_t i = 0; i < 6; ++i)
        Put(w.filter[i], fw.s[i]);
    return decimated;
}

} // namespace HWY_NAMESPACE
} // namespace Quintar_OscBatchKernel
HWY_AFTER_NAMESPACE();

#endif
