// The host gestures of the knob family's presses in the editor: a drag, a
// reset click, a recording, a click of the encoder's button and a wheel run
// each frame the parameters they move and no other of the control's ports.
#include "AM_View/AM_ViewMan.h"
#include "AM_View/Controls/AM_View_EncoderRGB.h"
#include "AM_View/Controls/AM_View_KnobInt.h"
#include "AM_View/Controls/AM_View_MultiKnob.h"
#include "AM_View/Controls/AM_View_RadiusDial.h"
#include "AM_View/Controls/ControlsRig.h"
#include "AM_View/Controls/PadRig.h"
#include "AM_View/Controls/RecKnob.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace
{

constexpr uint32_t kSecondary = 2;
constexpr uint32_t kControlKey = 4;
constexpr uint32_t kAlt = 8;

class KnobFamilyGestures : public qxr_test::FakeEngineRig
{
protected:
    void SetUp() override
    {
        FakeEngineRig::SetUp();
        const int32_t module = provider.addModule("Osc1");
        for (const char* name : {"Main", "AuxA", "AuxB", "Step0", "Target"})
            publish(provider.addParameter(module, name, AM_ParamType::kFloat, 0, 100, 50));
        for (const char* name : {"Sel", "SelA", "SelB", "Octave"})
            publish(provider.addParameter(module, name, AM_ParamType::kInteger, 0, 4, 2));
        open();
    }
    static void publish(ParamInfo& info) { info.flags |= AM_ParamFlag::kPublished; }
    int32_t id(const char* name) { return provider.id("Osc1", name); }
    template <typename T>
    T& bound(const AM_Rect& rect, std::initializer_list<const char*> portParameters)
    {
        T& control = add<T>(rect);
        control.setEditMode(false);
        int32_t port = 0;
        for (const char* name : portParameters)
        {
            if (*name)
                control.connectParameterPort(port, provider.getParamInfo(id(name), false));
            ++port;
        }
        return control;
    }
    // The begin and end of each named parameter's gesture, in that order.
    std::vector<std::string> framed(std::initializer_list<const char*> names)
    {
        std::vector<std::string> expected;
        for (const char* way : {"begin ", "end "})
            for (const char* name : names)
                expected.push_back(way + std::to_string(id(name)));
        return expected;
    }
};

// Each row's control has a cell of the pane of its own, the points are
// taken from the cell's corner, and the moved parameter (if any) shows that
// the press took effect.
TEST_F(KnobFamilyGestures, APressFramesOnlyTheParametersItMoves)
{
    using Make = std::function<void(float x, float y)>;
    struct Row
    {
        const char* what;
        Make make;
        AM_Point at;
        uint32_t modifiers;
        AM_Point to;
        std::vector<std::string> gestures;
        const char* moved;
    };
    const Make multi = [&](float x, float y) {
        bound<AM_View_MultiKnob>({x, y, 64, 64}, {"Main", "Sel", "AuxA", "SelA", "AuxB", "SelB"});
    };
    const Make rec = [&](float x, float y) {
        bound<AM_View_Rec_Knob>({x, y, 28, 28}, {"AuxB", "SelB", "Step0"});
    };
    const Make dial = [&](float x, float y) {
        bound<AM_View_RadiusDial>({x, y, 64, 64}, {"Main", "AuxA"});
    };
    const Make ballDial = [&](float x, float y)
    {
        auto& d = bound<AM_View_RadiusDial>({x, y, 64, 64}, {"Target", "Step0"});
        auto* ball = new qxr_test::SizedGraphic(viewMan.get(), 8, 8);
        viewMan->addGraphic(ball);
        d.setGraphic(ball, 1);
    };
    const Make rotary = [&](float x, float y) {
        bound<AM_View_KnobInt>({x, y, 28, 28}, {"Octave", "Target"});
    };
    const Make encoder = [&](float x, float y) {
        bound<AM_View_EncoderRGB>({x, y, 64, 64}, {"Octave", "", "", "", "Sel"});
    };
    const Row rows[] = {
        {"multi knob, Aux1 zone", multi, {8, 30}, 0, {8, 20}, framed({"AuxA"}), "AuxA"},
        {"multi knob, Aux2 zone", multi, {56, 30}, 0, {56, 20}, framed({"AuxB"}), "AuxB"},
        {"multi knob, middle", multi, {32, 30}, 0, {32, 20}, framed({"Main"}), "Main"},
        {"multi knob, Ctrl reset of Aux1",
         multi,
         {8, 30},
         kControlKey,
         {8, 30},
         framed({"AuxA"}),
         nullptr},
        {"record knob, drag", rec, {14, 14}, 0, {14, 4}, framed({"AuxB"}), "AuxB"},
        {"record knob, Ctrl reset",
         rec,
         {14, 14},
         kControlKey,
         {14, 14},
         framed({"AuxB"}),
         nullptr},
        {"record knob, recording", rec, {14, 14}, kAlt, {14, 4}, framed({"Step0"}), nullptr},
        {"radius dial, angle drag", dial, {5, 60}, 0, {5, 50}, framed({"Main"}), "Main"},
        // The ball of angle 50 and radius 50 sits right of and below the
        // centre, around (42, 42).
        {"radius dial, ball drag",
         ballDial,
         {42, 42},
         0,
         {50, 40},
         framed({"Target", "Step0"}),
         "Step0"},
        {"rotary switch, drag", rotary, {14, 20}, 0, {14, -24}, framed({"Octave"}), "Octave"},
        {"rotary switch, Ctrl reset",
         rotary,
         {14, 14},
         kControlKey,
         {14, 14},
         framed({"Octave"}),
         nullptr},
        {"encoder, click", encoder, {30, 30}, 0, {30, 30}, framed({"Sel"}), "Sel"},
        {"encoder, latching click",
         encoder,
         {30, 30},
         kSecondary,
         {30, 30},
         framed({"Sel"}),
         "Sel"},
    };
    float x = 0.0f;
    float y = 0.0f;
    for (const Row& row : rows)
    {
        row.make(x, y);
        const float before = row.moved ? provider.value(id(row.moved)) : 0.0f;
        provider.gestures.clear();
        AM_Point press{x + row.at.x, y + row.at.y};
        viewMan->handleMouseDown(press, row.modifiers);
        viewMan->handleMouseDrag({x + row.to.x, y + row.to.y});
        viewMan->handleMouseUp({x + row.to.x, y + row.to.y});
        EXPECT_EQ(provider.gestures, row.gestures) << row.what;
        if (row.moved)
        {
            EXPECT_NE(provider.value(id(row.moved)), before) << row.what << ": nothing moved";
        }
        x += 100.0f;
        if (x >= 400.0f)
        {
            x = 0.0f;
            y += 75.0f;
        }
    }
}

} // namespace

// The wheel over a rotary switch turns its value alone; the modulation
// target it carries for drops is no part of the run.
TEST_F(KnobFamilyGestures, ARotarySwitchsWheelRunFramesItsValueAlone)
{
    bound<AM_View_KnobInt>({0, 0, 28, 28}, {"Octave", "Target"});
    viewMan->handleMouseWheel({14, 14}, 0, 1.0f);
    viewMan->handleMouseWheel({14, 14}, 0, 1.0f);
    viewMan->endOpenWheelGesture();
    EXPECT_FLOAT_EQ(provider.value(id("Octave")), 4.0f);
    EXPECT_EQ(provider.gestures, framed({"Octave"}));
}

// The encoder lets its button go three ticks after a click even while the
// mouse is still held; the click's gesture lasts to the mouse's release, so
// the release's 0 still reaches the host inside it.
TEST_F(KnobFamilyGestures, AnEncoderHeldPastItsAutomaticReleaseKeepsTheGestureToTheRelease)
{
    auto& encoder = bound<AM_View_EncoderRGB>({0, 0, 64, 64}, {"Octave", "", "", "", "Sel"});
    AM_Point at{30, 30};
    viewMan->handleMouseDown(at, 0);
    for (uint32_t tick = 0; tick < AM_View_EncoderRGB::kReleaseTicks; ++tick)
        encoder.timer();
    EXPECT_FALSE(encoder.isPressed());
    EXPECT_EQ(provider.gestures, std::vector<std::string>{"begin " + std::to_string(id("Sel"))});
    viewMan->handleMouseUp(at);
    EXPECT_EQ(provider.gestures, framed({"Sel"}));
    EXPECT_FLOAT_EQ(provider.value(id("Sel")), 0.0f);
}
