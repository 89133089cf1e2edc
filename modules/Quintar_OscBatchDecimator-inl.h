// The polyphase 2x decimator of the batch loop, one voice per vector lane:
// the operations of the engine's decimators (AM_Polyphase) lane by lane, in
// the same order, over a call's DC-blocked oversampled frames, either a
// stretch at a time (the chains' state in registers) or a row at a time for
// the staggered loop to take between the pieces of the filter step.
// Included once per Highway target by the batch loop.
#if defined(QUINTAR_OSC_BATCH_DECIMATOR_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef QUINTAR_OSC_BATCH_DECIMATOR_INL_H_
#undef QUINTAR_OSC_BATCH_DECIMATOR_INL_H_
#else
#define QUINTAR_OSC_BATCH_DECIMATOR_INL_H_
#endif

#include "AudioModulesFrame/framework/AM_Polyphase.h"
#include "modules/Quintar_OscBatchKernel.h"
#include "modules/Quintar_OscBatchMath-inl.h"

HWY_BEFORE_NAMESPACE();
namespace Quintar_OscBatchKernel
{
namespace HWY_NAMESPACE
{

// The decimator coefficients of the lane sets: the even branch's for the
// left and right sets, the odd branch's for the other two.
HWY_INLINE V SectionCoefficient(int32_t set, int32_t section)
{
    return Constant(set < 2 ? AM_Polyphase::kDecimatorCoefficientsA[section]
                            : AM_Polyphase::kDecimatorCoefficientsB[section]);
}

// One allpass section: y := c (x - previous y) + previous x.
HWY_INLINE V Section(V c, V x, V previousOut, V previousIn)
{
    return hn::Add(hn::Mul(c, hn::Sub(x, previousOut)), previousIn);
}

// The chain of six sections of one lane set, its coefficients and state in
// named values (not arrays) so that the compiler keeps them in registers.
struct DecimatorChain
{
    static_assert(AM_Polyphase::kDecimatorSections == 6);
    V c0, c1, c2, c3, c4, c5;
    V in, o0, o1, o2, o3, o4, o5;

    HWY_INLINE DecimatorChain(const DecimatorRows& stage, int32_t set)
        : c0(SectionCoefficient(set, 0)), c1(SectionCoefficient(set, 1)),
          c2(SectionCoefficient(set, 2)), c3(SectionCoefficient(set, 3)),
          c4(SectionCoefficient(set, 4)), c5(SectionCoefficient(set, 5)),
          in(Get(stage.lanes[0][set])), o0(Get(stage.lanes[1][set])), o1(Get(stage.lanes[2][set])),
          o2(Get(stage.lanes[3][set])), o3(Get(stage.lanes[4][set])), o4(Get(stage.lanes[5][set])),
          o5(Get(stage.lanes[6][set]))
    {
    }
    HWY_INLINE void store(DecimatorRows& stage, int32_t set) const
    {
        const V rows[7] = {in, o0, o1, o2, o3, o4, o5};
        for (int32_t k = 0; k < 7; ++k)
            Put(stage.lanes[k][set], rows[k]);
    }
    // One input through the sections; gives the last section's output.
    HWY_INLINE V step(V x)
    {
        const V y0 = Section(c0, x, o0, in);
        const V y1 = Section(c1, y0, o1, o0);
        const V y2 = Section(c2, y1, o2, o1);
        const V y3 = Section(c3, y2, o3, o2);
        const V y4 = Section(c4, y3, o4, o3);
        const V y5 = Section(c5, y4, o5, o4);
        in = x;
        o0 = y0;
        o1 = y1;
        o2 = y2;
        o3 = y3;
        o4 = y4;
        o5 = y5;
        return y5;
    }
};

// The even branches of the left and right lane sets (rows 2j of each
// channel) in place. Each chain's sections wait for one another, so the two
// chains run side by side over the whole stretch, their state in registers.
HWY_INLINE void DecimatorEven(DecimatorRows& stage, Row* left, Row* right, int32_t pairs)
{
    DecimatorChain l(stage, 0);
    DecimatorChain r(stage, 1);
    for (int32_t j = 0; j < pairs; ++j)
    {
        const V evenLeft = l.step(Get(left[2 * static_cast<ptrdiff_t>(j)]));
        const V evenRight = r.step(Get(right[2 * static_cast<ptrdiff_t>(j)]));
        Put(left[2 * static_cast<ptrdiff_t>(j)], evenLeft);
        Put(right[2 * static_cast<ptrdiff_t>(j)], evenRight);
    }
    l.store(stage, 0);
    r.store(stage, 1);
}

// The odd branches of the left and right lane sets (rows 2j + 1) and the
// stage's results: result j, the even branch's result of pair j plus the odd
// branch's result of the pair before, into to[j] (times scale when Scaled).
// to may be the rows: row j is written after rows 2j and 2j + 1 are read.
template <bool Scaled>
HWY_INLINE void DecimatorOdd(DecimatorRows& stage, Row* left, Row* right, Row* toLeft, Row* toRight,
                             int32_t pairs, V scale)
{
    DecimatorChain l(stage, 2);
    DecimatorChain r(stage, 3);
    V delayedLeft = l.o5;
    V delayedRight = r.o5;
    for (int32_t j = 0; j < pairs; ++j)
    {
        const V oddLeft = l.step(Get(left[2 * j + 1]));
        const V oddRight = r.step(Get(right[2 * j + 1]));
        const V resultLeft = hn::Add(Get(left[2 * static_cast<ptrdiff_t>(j)]), delayedLeft);
        const V resultRight = hn::Add(Get(right[2 * static_cast<ptrdiff_t>(j)]), delayedRight);
        Put(toLeft[j], Scaled ? hn::Mul(scale, resultLeft) : resultLeft);
        Put(toRight[j], Scaled ? hn::Mul(scale, resultRight) : resultRight);
        delayedLeft = oddLeft;
        delayedRight = oddRight;
    }
    l.store(stage, 2);
    r.store(stage, 3);
}

// One decimator stage over 2 x pairs oversampled rows of each channel.
template <bool Scaled>
HWY_INLINE void DecimatorStage(DecimatorRows& stage, Row* left, Row* right, Row* toLeft,
                               Row* toRight, int32_t pairs, V scale)
{
    DecimatorEven(stage, left, right, pairs);
    DecimatorOdd<Scaled>(stage, left, right, toLeft, toRight, pairs, scale);
}

// The call's oversampled frames decimated into the output rows: the 2x
// stage, for 4x the second stage on its results, each last stage with the
// stages' gain. At 2x the first `from` frames (an even number) may be done
// already.
HWY_NOINLINE void Decimate(Workspace& w, int32_t from, int32_t frames, int32_t os)
{
    Row* left = w.oversampledLeft;
    Row* right = w.oversampledRight;
    if (os == 4)
    {
        DecimatorStage<false>(w.decimator[0], left, right, left, right, frames / 2, hn::Zero(D()));
        DecimatorStage<true>(w.decimator[1], left, right, w.outputLeft, w.outputRight, frames / 4,
                             Constant(0.25f));
    }
    else
    {
        const int32_t pair = from / 2;
        DecimatorStage<true>(w.decimator[0], left + from, right + from, w.outputLeft + pair,
                             w.outputRight + pair, (frames - from) / 2, Constant(0.5f));
    }
}

// Oversampled row `row` of one channel (rows, lane sets `set` and set + 2
// of the 2x decimator) as DecimatorStage takes it: an even row through the
// even branch (its result in place), an odd row through the odd branch,
// giving output row / 2 (the even result of its pair plus the odd result of
// the pair before, halved). Rows taken one at a time in order give the
// bits of the stage; the staggered loop takes one in each pass while the
// filter's chain waits.
HWY_INLINE void DecimateRow(Workspace& w, Row* rows, Row* output, int32_t set, int32_t row)
{
    DecimatorRows& stage = w.decimator[0];
    if ((row & 1) == 0)
    {
        DecimatorChain c(stage, set);
        Put(rows[row], c.step(Get(rows[row])));
        c.store(stage, set);
        return;
    }
    DecimatorChain c(stage, set + 2);
    Put(output[row >> 1], hn::Mul(Constant(0.5f), hn::Add(Get(rows[row - 1]), c.o5)));
    c.step(Get(rows[row]));
    c.store(stage, set + 2);
}

} // namespace HWY_NAMESPACE
} // namespace Quintar_OscBatchKernel
HWY_AFTER_NAMESPACE();

#endif
