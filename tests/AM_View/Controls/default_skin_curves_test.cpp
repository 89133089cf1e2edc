// The curves of the default skin over the product's engine: dragging an
// envelope's corners changes the envelope's parameters in the engine and
// the knobs follow; the curves and the LFO's shapes follow the parameters
// when the engine changes them; the scope's data graph draws the trace the
// engine publishes once a note has played.
#include "AM_View/AM_AGG_Context.h"
#include "AM_View/AM_Colour.h"
#include "AM_View/Controls/AM_View_DataGraph.h"
#include "AM_View/Controls/AM_View_DefaultSkin.h"
#include "AM_View/Controls/AM_View_EnvelopeCurve.h"
#include "AM_View/Controls/AM_View_Knob.h"
#include "AM_View/Controls/AM_View_LfoShape.h"
#include "AM_View/Controls/ControlsRig.h"
#include "AM_View/TestContext.h"
#include "AudioModulesFrame/framework/AM_ProcessContext.h"
#include "support/PngFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using Curve = AM_View_EnvelopeCurve;

// GoogleTest builds a new fixture object and runs SetUp for each test, so a test sets the
// parameters it depends on itself and counts on nothing another test left behind.
class CurvesSkin : public qxr_test::ControlsRig
{
protected:
    void SetUp() override
    {
        // An overridden SetUp does not call its base by itself. Without this line the rig would
        // not be set up before the skin is opened on it.
        ControlsRig::SetUp();
        openDefaultSkin();
    }
    template <typename T>
    T* find(const char* name)
    {
        // The result is null when no descendant has the name and also when the one found is of
        // another type, so callers assert on it before using it.
        return dynamic_cast<T*>(viewMan().getRootView()->findDescendant(name));
    }
    float engineValue(const char* module, const char* parameter)
    {
        // Reads the engine and not the control, so a check made with it covers the whole way from
        // the mouse to the parameter.
        return engine->getParameterValue(id(module, parameter), false);
    }
    // The control drawn alone into a context of the skin's size.
    static std::vector<int> pixelsOf(AM_ViewControl& control)
    {
        // The context reaches from the origin to the control's right and bottom edges plus 2, so
        // the control draws at its own coordinates with no shift: a rect at x 100 with width 50
        // gets a context 152 wide.
        const AM_Rect r = *control.getRect();
        qxr_test::TestContext context(static_cast<int>(r.x + r.w) + 2,
                                      static_cast<int>(r.y + r.h) + 2);
        control.draw(&context);
        std::vector<int> pixels;
        // Walks only the control's rect, row by row. An untouched pixel gives -1, which keeps it
        // apart from a drawn pixel whose first channel is 0. Only that first channel is compared,
        // and two results match only if the rect kept its size.
        for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.h); ++y)
            for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.w); ++x)
                pixels.push_back(context.alphaAt(x, y) > 0 ? context.at(x, y)[0] : -1);
        return pixels;
    }
};

TEST_F(CurvesSkin, DraggingAnEnvelopesCornersChangesItsParametersAndTheKnobsFollow)
{
    struct Case
    {
        const char* envelope;
        int32_t handle;
        // Offsets from the handle in the view's coordinates, where y grows downwards: a negative
        // dy raises the sustain.
        float dx, dy;
        const char* changed; // the parameter that the drag moves
        float start;         // its value before
        float expected;      // and after the drag
        const char* also;    // a second one (the sustain), or null
        float alsoExpected;
    };
    // From Atk 20, Dec 40, Sus 50, Rel 30: a quarter of the plot is a whole
    // range, so a drag of a tenth of a quarter moves a time by 10.
    Curve* probe = find<Curve>("ENV1 Curve");
    ASSERT_NE(probe, nullptr);
    // The steps are measured on ENV1's curve and used for ENV2 as well, so the expected values for
    // ENV2 hold only while both curves have the same plot size.
    const float tenth = probe->geometry().quarter / 10;
    const float plotTenth = probe->geometry().plot.h / 10;
    // In the second row one tenth to the right takes Dec from 40 to 50, and two tenths of the
    // plot's height upwards take Sus from 50 to 70. In the rows past the ends, 20 - 200 stops at 0
    // and 50 + 300 stops at 100, while Dec, with no sideways movement, stays at 40.
    const Case cases[] = {
        {"ENV1", Curve::kAttackHandle, 2 * tenth, 0, "Atk", 20, 40, nullptr, 0},
        {"ENV1", Curve::kDecayHandle, tenth, -2 * plotTenth, "Dec", 40, 50, "Sus", 70},
        {"ENV2", Curve::kDecayHandle, -tenth, 3 * plotTenth, "Dec", 40, 30, "Sus", 20},
        {"ENV2", Curve::kReleaseHandle, 3 * tenth, 0, "Rel", 30, 60, nullptr, 0},
        // Past the ends the values stop at their range.
        {"ENV1", Curve::kAttackHandle, -20 * tenth, 0, "Atk", 20, 0, nullptr, 0},
        {"ENV1", Curve::kDecayHandle, 0, -30 * plotTenth, "Sus", 50, 100, "Dec", 40},
    };
    for (const Case& c : cases)
    {
        // The cases share one skin, so both envelopes go back to the same start values before each
        // drag. Otherwise a case would start from where the last one ended.
        for (const char* envelope : {"ENV1", "ENV2"})
        {
            automate(envelope, "Atk", 20);
            automate(envelope, "Dec", 40);
            automate(envelope, "Sus", 50);
            automate(envelope, "Rel", 30);
        }
        const std::string name = std::string(c.envelope) + " Curve";
        Curve* curve = find<Curve>(name.c_str());
        ASSERT_NE(curve, nullptr) << name;
        const std::string knobName = std::string(c.envelope) + " " + c.changed;
        auto* knob = find<AM_View_Knob>(knobName.c_str());
        ASSERT_NE(knob, nullptr) << knobName;
        const float knobBefore = knob->getKnobValue();

        // Asked for only after the parameters are set, because the handle's position follows them.
        const AM_Point at = curve->handlePoint(c.handle);
        // Makes sure the press takes the intended handle. If another one were in reach there, the
        // value checks below would fail for a misleading reason.
        ASSERT_EQ(curve->handleAt(at), c.handle) << name;
        ASSERT_TRUE(curve->mouseDown(at, 0));
        const AM_Point to{at.x + c.dx, at.y + c.dy};
        // The drag stops halfway and the release comes at the full distance. The two together must
        // count the distance once: two tenths move Atk by 20, not by 10 + 20.
        curve->mouseDrag({at.x + c.dx / 2, at.y + c.dy / 2}, 0);
        curve->mouseUp(to, 0);

        const std::string what = knobName + " by " + std::to_string(c.dx);
        EXPECT_NEAR(engineValue(c.envelope, c.changed), c.expected, 0.01f) << what;
        if (c.also)
        {
            EXPECT_NEAR(engineValue(c.envelope, c.also), c.alsoExpected, 0.01f) << what;
        }
        // The knob is checked for direction only, which needs no knowledge of its unit. For a
        // falling value this line alone would also accept a knob that stayed put; the inequality
        // after it rules that out.
        EXPECT_EQ(knob->getKnobValue() > knobBefore, c.expected > c.start)
            << what << ": the knob follows";
        EXPECT_NE(knob->getKnobValue(), knobBefore) << what;
        EXPECT_EQ(curve->getDragged(), Curve::kNoHandle);
    }

    // Fine with Shift: a tenth of the movement. A double click restores the
    // handle's defaults.
    Curve* curve = find<Curve>("ENV1 Curve");
    automate("ENV1", "Rel", 30);
    const AM_Point release = curve->handlePoint(Curve::kReleaseHandle);
    ASSERT_TRUE(curve->mouseDown(release, 1));
    // Ten tenths are a whole quarter, which is 100 at normal speed and would stop at the end of
    // the range. At a tenth of that the release time moves by 10, from 30 to 40.
    curve->mouseUp({release.x + 10 * tenth, release.y}, 1);
    EXPECT_NEAR(engineValue("ENV1", "Rel"), 40, 0.01f);
    // The decay handle moves two parameters, so one double click has to restore both Dec and Sus.
    // The defaults are compared exactly, with no tolerance.
    curve->mouseDoubleClick(curve->handlePoint(Curve::kDecayHandle), 0);
    const ParamInfo* decay = descriptor("ENV1", "Dec");
    const ParamInfo* sustain = descriptor("ENV1", "Sus");
    EXPECT_EQ(engineValue("ENV1", "Dec"), decay->defaultValue);
    EXPECT_EQ(engineValue("ENV1", "Sus"), sustain->defaultValue);
}

TEST_F(CurvesSkin, ADragThroughTheEditorsMouseIsOneUndoStep)
{
    Curve* curve = find<Curve>("ENV2 Curve");
    ASSERT_NE(curve, nullptr);
    // From here the mouse goes through the view manager instead of straight to the curve, and edit
    // mode is off for it.
    viewMan().setEditMode(false);
    automate("ENV2", "Dec", 40);
    automate("ENV2", "Sus", 50);
    // The window's points are whole pixels.
    const AM_Point handle = curve->handlePoint(Curve::kDecayHandle);
    const AM_Point at{std::round(handle.x), std::round(handle.y)};
    viewMan().handleMouseHover(at);
    EXPECT_EQ(curve->getHovered(), Curve::kDecayHandle) << "the handle lights under the pointer";
    // The press gets its own copy, so the handle's rounded point stays unchanged as the base of
    // the later positions.
    AM_Point press = at;
    viewMan().handleMouseDown(press, 0);
    const float quarter = curve->geometry().quarter;
    viewMan().handleMouseDrag({at.x + 8, at.y - 10});
    viewMan().handleMouseUp({at.x + 16, at.y - 10});
    // Only the last position counts: 16 to the right of the press, with a quarter standing for
    // 100. With a quarter of 80 that is 40 + 20 = 60. The formula has no clamp, so it holds only
    // for a quarter of at least about 27; below that the value would stop at 100. Rounding the
    // press does not enter, as the drag is relative.
    EXPECT_NEAR(engineValue("ENV2", "Dec"), 40 + 16 / quarter * 100, 0.01f);
    EXPECT_GT(engineValue("ENV2", "Sus"), 50);
    EXPECT_FALSE(host.calls.empty()) << "the host hears the edits";

    // A single undo has to take back both parameters and both mouse movements, and must stop at
    // the values set before the press.
    viewMan().undo();
    EXPECT_NEAR(engineValue("ENV2", "Dec"), 40, 0.01f);
    EXPECT_NEAR(engineValue("ENV2", "Sus"), 50, 0.01f);
    EXPECT_NEAR(curve->getPortValue(Curve::kDecay), 40, 0.01f) << "the curve follows the undo";
}

// A handle's drag holds one gesture with the host for each parameter the
// handle moves and for no other: a host that writes automation while a
// parameter is touched must leave the lanes of the others alone.
TEST_F(CurvesSkin, AHandlesDragTouchesOnlyTheParametersItMoves)
{
    struct Case
    {
        int32_t handle;
        float dx, dy;
        // The order counts: the lists are compared element by element, so the host must hear of
        // Dec before Sus.
        std::vector<const char*> moved;
    };
    const Case cases[] = {
        {Curve::kAttackHandle, 16, 0, {"Atk"}},
        {Curve::kDecayHandle, 16, -10, {"Dec", "Sus"}},
        {Curve::kReleaseHandle, 16, 0, {"Rel"}},
    };
    Curve* curve = find<Curve>("ENV1 Curve");
    ASSERT_NE(curve, nullptr);
    viewMan().setEditMode(false);
    for (const Case& c : cases)
    {
        automate("ENV1", "Atk", 20);
        automate("ENV1", "Dec", 40);
        automate("ENV1", "Sus", 50);
        automate("ENV1", "Rel", 30);
        // The expected indexes are turned into text because the host's log is text too; a
        // parameter published at 7 is looked for as "7".
        std::vector<std::string> moved;
        for (const char* parameter : c.moved)
            moved.push_back(std::to_string(engine->getPublishedIndex(id("ENV1", parameter))));
        const AM_Point handle = curve->handlePoint(c.handle);
        const AM_Point at{std::round(handle.x), std::round(handle.y)};
        // Cleared after the parameters are set and right before the press, so that the calls
        // checked below come from the drag alone.
        host.calls.clear();
        AM_Point press = at;
        viewMan().handleMouseDown(press, 0);
        viewMan().handleMouseDrag({at.x + c.dx / 2, at.y + c.dy / 2});
        viewMan().handleMouseUp({at.x + c.dx, at.y + c.dy});

        // Begun and ended keep repeats, so a second gesture on the same parameter fails the
        // comparison. Performed keeps only the first mention of an index, since a drag may send
        // many values for one parameter. A call that is neither a begin nor an end counts as
        // performed.
        std::vector<std::string> begun, performed, ended;
        for (const std::string& call : host.calls)
        {
            // "<call> <published index>[ <value>]"
            std::istringstream words(call);
            std::string kind, index;
            words >> kind >> index;
            if (kind == "beginEdit")
                begun.push_back(index);
            else if (kind == "endEdit")
                ended.push_back(index);
            else if (std::find(performed.begin(), performed.end(), index) == performed.end())
                performed.push_back(index);
        }
        // An assertion that ends the test, because front() and back() below are undefined on an
        // empty list.
        ASSERT_FALSE(host.calls.empty()) << c.moved[0];
        EXPECT_EQ(begun, moved) << c.moved[0] << ": one gesture per moved parameter";
        EXPECT_EQ(performed, moved) << c.moved[0];
        EXPECT_EQ(ended, moved) << c.moved[0];
        // Searching backwards from position 0 can match only at the very start, which makes this a
        // test for the prefix.
        EXPECT_EQ(host.calls.front().rfind("beginEdit", 0), 0u) << "the gesture holds the drag";
        EXPECT_EQ(host.calls.back().rfind("endEdit", 0), 0u);
    }
}

TEST_F(CurvesSkin, APressAwayFromTheHandlesTakesTheSegmentsHandle)
{
    Curve* curve = find<Curve>("ENV1 Curve");
    ASSERT_NE(curve, nullptr);
    // With these times at 50 each segment has some width, so the middles pressed below lie away
    // from the corners.
    automate("ENV1", "Atk", 50);
    automate("ENV1", "Dec", 50);
    automate("ENV1", "Rel", 50);
    // A copy taken after the parameters are set. It does not follow later changes, so its
    // positions are good only for these values.
    const Curve::Geometry g = curve->geometry();
    const float middle = g.plot.y + g.plot.h / 2;
    EXPECT_EQ(curve->handleAt({(g.plot.x + g.attackX) / 2, middle}), Curve::kAttackHandle);
    EXPECT_EQ(curve->handleAt({(g.attackX + g.decayX) / 2, middle}), Curve::kDecayHandle);
    // The held level belongs to the decay handle too, the one that sets the sustain.
    EXPECT_EQ(curve->handleAt({(g.decayX + g.holdEndX) / 2, middle}), Curve::kDecayHandle);
    EXPECT_EQ(curve->handleAt({(g.holdEndX + g.releaseX) / 2, middle}), Curve::kReleaseHandle);
    EXPECT_EQ(curve->handleAt({g.plot.x - 20, middle}), Curve::kNoHandle) << "outside";
    // Handles on one spot part by the side of the press.
    automate("ENV1", "Atk", 0);
    automate("ENV1", "Dec", 0);
    automate("ENV1", "Sus", 100);
    // With Atk and Dec at 0 and Sus at 100 the attack's and the decay's corners fall together at
    // the top of the plot.
    const AM_Point corner = curve->handlePoint(Curve::kAttackHandle);
    EXPECT_EQ(corner.x, curve->handlePoint(Curve::kDecayHandle).x);
    EXPECT_EQ(curve->handleAt({corner.x - 2, corner.y + 1}), Curve::kAttackHandle);
    EXPECT_EQ(curve->handleAt({corner.x + 2, corner.y + 1}), Curve::kDecayHandle);
    // Back to the values the geometry was taken with, so that its positions fit the curve again
    // for the press below.
    automate("ENV1", "Atk", 50);
    automate("ENV1", "Dec", 50);

    // The drag is relative: the press alone changes nothing.
    const float before = engineValue("ENV1", "Rel");
    ASSERT_TRUE(curve->mouseDown({(g.holdEndX + g.releaseX) / 2, middle}, 0));
    curve->mouseUp({(g.holdEndX + g.releaseX) / 2, middle}, 0);
    // Compared exactly: a handle that jumped to the pointer would change the value here, since the
    // press lies in the middle of the segment and not on its end.
    EXPECT_EQ(engineValue("ENV1", "Rel"), before);
}

TEST_F(CurvesSkin, TheEnvelopeCurveFollowsItsParameters)
{
    Curve* curve = find<Curve>("ENV2 Curve");
    ASSERT_NE(curve, nullptr);
    // No fall or rise keeps the held part flat, which the check of the sustain in its middle
    // needs.
    automate("ENV2", "FR", 0);
    automate("ENV2", "Atk", 10);
    automate("ENV2", "Sus", 60);
    // The picture and the corner's position are both taken with Atk at 10, as the base for the
    // change to 80.
    const std::vector<int> before = pixelsOf(*curve);
    const float attackBefore = curve->handlePoint(Curve::kAttackHandle).x;
    automate("ENV2", "Atk", 80);
    EXPECT_EQ(curve->getPortValue(Curve::kAttack), 80.0f);
    const Curve::Geometry g = curve->geometry();
    // From 10 to 80 is 70 of a range of 100, and the range is a quarter wide, so the corner moves
    // by 0.7 of it.
    EXPECT_NEAR(curve->handlePoint(Curve::kAttackHandle).x - attackBefore, 0.7f * g.quarter, 0.01f);
    EXPECT_NE(pixelsOf(*curve), before) << "drawn anew";

    // The levels: the attack reaches the top, the decay ends at the
    // sustain, the release at the bottom; a rise lifts the held level.
    const float sustain = 0.6f;
    // levelAt takes a position across the view and gives a level from 0 to 1. Stepping back by
    // 0.01 keeps the probe inside the segment that ends at the corner.
    EXPECT_NEAR(curve->levelAt(g.attackX - 0.01f), 1.0f, 0.01f);
    EXPECT_NEAR(curve->levelAt(g.decayX - 0.01f), sustain, 0.02f);
    EXPECT_NEAR(curve->levelAt((g.decayX + g.holdEndX) / 2), sustain, 1e-5f);
    EXPECT_NEAR(curve->levelAt(g.releaseX - 0.01f), 0.0f, 0.02f);
    // Halfway through the attack a straight line would stand at exactly 0.5.
    EXPECT_GT(curve->levelAt(g.plot.x + (g.attackX - g.plot.x) / 2), 0.5f)
        << "the attack bends up, aiming past the top";
    // The geometry is not read again, so these checks rely on FR changing the levels and not the
    // positions. At 60 the end of the held part must lie above 0.7, at -60 below 0.5.
    automate("ENV2", "FR", 60);
    EXPECT_GT(curve->levelAt(g.holdEndX - 0.01f), sustain + 0.1f);
    automate("ENV2", "FR", -60);
    EXPECT_LT(curve->levelAt(g.holdEndX - 0.01f), sustain - 0.1f);
    automate("ENV2", "FR", 0);

    // A value from the engine outside the range draws at the range's end.
    automate("ENV2", "Atk", 500);
    // Unclipped, 500 would put the corner five quarters from the plot's left edge; clipped to 100
    // it is one quarter away.
    EXPECT_LE(curve->handlePoint(Curve::kAttackHandle).x, g.plot.x + g.quarter + 0.01f);
}

TEST_F(CurvesSkin, TheLfoShapesFollowSymmetryPhaseAndPolarity)
{
    struct Case
    {
        int32_t output;
        // The position in the cycle and the symmetry, both as fractions from 0 to 1, where the
        // parameters run to 100.
        double q, symmetry;
        float expected;
    };
    // The triangle climbs from -1 to 1 until the symmetry and falls for the rest: at 0.6 with
    // symmetry 0.2 it is 0.4 into a fall 0.8 long, so at 0. Symmetries 0 and 1 leave the rise or
    // the fall with no length, where a division by it must not happen. The square is low before
    // the symmetry and high after it.
    const Case cases[] = {
        {AM_View_LfoShape::kTriangle, 0.0, 0.5, -1.0f},
        {AM_View_LfoShape::kTriangle, 0.2, 0.2, 1.0f},
        {AM_View_LfoShape::kTriangle, 0.6, 0.2, 0.0f},
        {AM_View_LfoShape::kTriangle, 0.5, 0.0, 0.0f},
        {AM_View_LfoShape::kTriangle, 0.5, 1.0, 0.0f},
        {AM_View_LfoShape::kSquare, 0.1, 0.3, -1.0f},
        {AM_View_LfoShape::kSquare, 0.4, 0.3, 1.0f},
        {AM_View_LfoShape::kSine, 0.25, 0.1, 1.0f},
        {AM_View_LfoShape::kSine, 0.25, 0.9, 1.0f},
        {AM_View_LfoShape::kSine, 0.5, 0.5, 0.0f},
        {AM_View_LfoShape::kRandom, 0.9, 0.5, 0.6f},
        // A whole cycle is the next one's start, even at full symmetry.
        {AM_View_LfoShape::kTriangle, 1.0, 1.0, -1.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(AM_View_LfoShape::valueAt(c.output, c.q, c.symmetry), c.expected, 1e-4f)
            << c.output << " at " << c.q << " with " << c.symmetry;

    auto* triangle = find<AM_View_LfoShape>("LFO1 Triangle");
    auto* square = find<AM_View_LfoShape>("LFO1 Square");
    auto* sine = find<AM_View_LfoShape>("LFO1 Sine");
    ASSERT_NE(triangle, nullptr);
    ASSERT_NE(square, nullptr);
    ASSERT_NE(sine, nullptr);
    EXPECT_EQ(triangle->getOutput(), AM_View_LfoShape::kTriangle);
    EXPECT_EQ(square->getOutput(), AM_View_LfoShape::kSquare);
    // The base for the comparisons: no phase shift, both polarities of the wave, and the peak in
    // the middle of the cycle.
    automate("LFO1", "Phse", 0);
    automate("LFO1", "Polar", 0);
    automate("LFO1", "Sym", 50);
    const std::vector<int> before = pixelsOf(*triangle);
    const std::vector<int> sineBefore = pixelsOf(*sine);
    automate("LFO1", "Sym", 20);
    EXPECT_NEAR(triangle->shownValue(0.2), 1.0f, 1e-4f) << "the peak moved to the symmetry";
    EXPECT_NE(pixelsOf(*triangle), before);
    EXPECT_EQ(pixelsOf(*sine), sineBefore) << "the sine has no symmetry";
    automate("LFO1", "Phse", 50);
    // A phase of 50 moves the shape by 0.5, so the peak at 0.2 is now shown at 0.7.
    EXPECT_NEAR(triangle->shownValue(0.7), 1.0f, 1e-4f) << "half a cycle on";
    automate("LFO1", "Polar", 1);
    EXPECT_TRUE(square->isUnipolar());
    // With the phase at 50 the shown position 0.5 is the start of the cycle. That lies before the
    // symmetry of 0.2, so the square is at -1, which maps to 0 when only positive values are
    // shown.
    EXPECT_NEAR(square->shownValue(0.5), 0.0f, 1e-4f) << "low is 0 when positive";

    // Written back, the shapes keep their outputs and parameters.
    std::string written;
    viewMan().writeSetup(written);
    // The written text is matched literally, so the order of the attributes, the quotes and the
    // single spaces are part of what these checks hold.
    EXPECT_NE(written.find("PROPERTY control='LFO1 Square' name='output' id='0' value='Square'"),
              std::string::npos);
    EXPECT_NE(written.find("PARAMETER control='LFO1 Sine' port='Symmetry' module='LFO1' "
                           "parameter='Sym'"),
              std::string::npos);
    EXPECT_NE(written.find("PARAMETER control='ENV2 Curve' port='Fall-Rise' module='ENV2' "
                           "parameter='FR'"),
              std::string::npos);
}

TEST_F(CurvesSkin, ACurveOfNoSizeSendsNoNonsense)
{
    // A skin may give any bounds: nothing divides by zero, nothing but
    // values of the range reaches the engine.
    Curve* curve = find<Curve>("ENV1 Curve");
    ASSERT_NE(curve, nullptr);
    automate("ENV1", "Dec", 40);
    automate("ENV1", "Sus", 50);
    // Set after the parameters. With no width the quarter has none either, and turning a movement
    // into a value by dividing by it would give infinity or NaN.
    curve->setRectDirect({10, 10, 0, 0});
    const AM_Point at = curve->handlePoint(Curve::kDecayHandle);
    // The result of the press is not checked: a curve of no size may take it or refuse it, and the
    // drag and the release must do no harm in either case.
    curve->mouseDown({10, 10}, 0);
    curve->mouseDrag({at.x + 300, at.y - 300}, 0);
    curve->mouseUp({at.x + 300, at.y - 300}, 0);
    for (const char* parameter : {"Atk", "Dec", "Sus", "Rel"})
    {
        const float v = engineValue("ENV1", parameter);
        // NaN and infinity fail isfinite; a finite value must still lie within 0 to 100.
        EXPECT_TRUE(std::isfinite(v) && v >= 0 && v <= 100) << parameter << " " << v;
    }
    qxr_test::TestContext context(32, 32);
    // Drawing at no size has no expected picture; it only has to come through.
    curve->draw(&context);
    auto* shape = find<AM_View_LfoShape>("LFO1 Sine");
    ASSERT_NE(shape, nullptr);
    shape->setRectDirect({0, 0, 1, 1});
    shape->draw(&context);
    const float nan = std::nanf("");
    // Given to the shape directly, without the engine. NaN compares false with every number, so a
    // range check of the form "below 0 or above 1" would let it pass.
    shape->setParameterValue(AM_View_LfoShape::kSymmetry, &nan);
    EXPECT_TRUE(std::isfinite(shape->shownValue(0.3)));
}

TEST_F(CurvesSkin, TheScopeDrawsTheTraceTheEnginePublishesWhileANotePlays)
{
    auto* scope = find<AM_View_DataGraph>("Scope Display");
    ASSERT_NE(scope, nullptr);
    EXPECT_EQ(scope->getGraphType(), AM_View_DataGraph::GraphType_ScopeMinMax);
    ASSERT_NE(scope->getParamInfo(AM_View_DataGraph::kScopePort), nullptr);

    AM_ProcessContext* context = engine->getProcessContext();
    ASSERT_NE(context, nullptr);
    constexpr size_t kBlock = 512;
    std::vector<float> left(kBlock), right(kBlock);
    context->setSampleRate(48000.0);
    context->tempo = 120.0;
    // The context holds bare pointers into the two vectors, so neither may be resized while the
    // engine renders.
    context->hostOutputs[0] = left.data();
    context->hostOutputs[1] = right.data();
    // Comes after the sample rate, the tempo and the outputs are set and before the silent trace
    // is read.
    engine->reset();
    // Lets the scope's timer run and gives the height between the trace's lowest and highest
    // points. The curve holds only a first index and a count into the graph's shared points. An
    // empty trace gives 0, not the difference of the start values.
    const auto traceSpread = [&]
    {
        for (int tick = 0; tick < 4; ++tick)
            scope->timer();
        const AM_View_DataGraph::Curve& trace = scope->getCurve(0);
        float lowest = 1e9f, highest = -1e9f;
        for (int32_t i = 0; i < trace.pointCount; ++i)
        {
            lowest = std::min(lowest, scope->getPoints()[trace.firstPoint + i].y);
            highest = std::max(highest, scope->getPoints()[trace.firstPoint + i].y);
        }
        return trace.pointCount > 0 ? highest - lowest : 0.0f;
    };
    // Must be read before the note starts, as the playing trace is judged against it.
    const float silent = traceSpread();

    engine->receiveMidiEvent(0, 0, 60, 100, 0);
    float loudest = 0.0f;
    // 60 blocks of 512 samples at 48000 a second are 0.64 seconds of sound.
    for (int block = 0; block < 60; ++block)
    {
        context->numSamples = kBlock;
        engine->render();
        for (size_t i = 0; i < kBlock; ++i)
        {
            // Ends the test at the first sample that is not finite. Only the left channel is
            // looked at, here and for the loudness.
            ASSERT_TRUE(std::isfinite(left[i]));
            loudest = std::max(loudest, std::fabs(left[i]));
        }
    }
    EXPECT_GT(loudest, 0.001f) << "the note sounds";
    const float playing = traceSpread();
    // The trace has one point for each byte the engine publishes.
    EXPECT_EQ(scope->getCurve(0).pointCount, AM_View_DataGraph::kScopeBytes);
    // Measured against the silent trace, so a flat line that is merely drawn somewhere else does
    // not pass.
    EXPECT_GT(playing, silent + 2.0f) << "the trace moves with the sound";

    // The panel with the note playing, for the eye.
    for (int tick = 0; tick < 4; ++tick)
        scope->timer();
    auto* main = find<AM_ViewControl>("MainPane");
    ASSERT_NE(main, nullptr);
    const AM_Rect size = *main->getRect();
    // As large as the pane with no offset added, unlike the context in pixelsOf, so it fits a pane
    // that starts at the origin.
    AM_AGG_Context frame(static_cast<int>(size.w), static_cast<int>(size.h));
    frame.setFontFolder(fonts.path);
    viewMan().getRootView()->paintTree(&frame, size, true, false, false);
    // Only the writing of the file is checked; the picture is not compared with anything.
    EXPECT_TRUE(qxr_test::writePng(std::string(QXR_TEST_OUTPUT_DIR) + "/default_skin_curves.png",
                                   frame.getPixels(), frame.getWidth(), frame.getHeight()));
    frame.setFontFolder("");
}

} // namespace
