// The generated knob section of the default skin, read back into an editor
// over the product's engine: one knob per continuous parameter of the patch's
// modules, bound and captioned, inside the width, drawn with the graphics.
#include "AM_View/AM_Colour.h"
#include "AM_View/AM_Graphic.h"
#include "AM_View/Controls/AM_View_Button.h"
#include "AM_View/Controls/AM_View_DefaultSkin.h"
#include "AM_View/Controls/AM_View_Knob.h"
#include "AM_View/Controls/AM_View_KnobInt.h"
#include "AM_View/Controls/AM_View_Label.h"
#include "AM_View/Controls/AM_View_Slider.h"
#include "AM_View/Controls/ControlsRig.h"
#include "AM_View/TestContext.h"
#include "support/PngFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>

namespace
{

class DefaultSkin : public qxr_test::ControlsRig
{
protected:
    void SetUp() override
    {
        ControlsRig::SetUp();
        viewMan().setUpTopControl({0, 0, 1200, 600});
        viewMan().getEditRoot()->showForLayer(true, kAllLayers, false);
    }
    void parse(const std::string& text)
    {
        viewMan().parseSetup(text.c_str(), static_cast<int32_t>(text.size()), true);
    }
};

TEST_F(DefaultSkin, EveryContinuousParameterOfThePatchGetsACaptionedKnob)
{
    AM_View_DefaultSkin::Layout layout;
    float height = 0;
    const std::string lines =
        AM_View_DefaultSkin::writeModuleKnobs(provider(), "root", layout, height);
    parse(AM_View_DefaultSkin::writeKnobGraphics() + lines);

    std::set<int32_t> expected;
    for (int32_t i = 0; i < provider().getNumParameters(false); ++i)
    {
        const ParamInfo* info = provider().getParamInfo(i, false);
        const AM_ModuleInfo* module = info ? provider().getModuleInfo(info->moduleIndex) : nullptr;
        if (module && AM_View_DefaultSkin::isPatchModule(*module) &&
            AM_View_DefaultSkin::isContinuous(*info))
            expected.insert(i);
    }
    ASSERT_GT(expected.size(), 50u);
    EXPECT_EQ(expected.count(id("Osc1", "Vol")), 1u);
    EXPECT_EQ(expected.count(id("PCore", "MetaA")), 0u);

    std::vector<AM_ViewControl*> knobs;
    viewMan().getRootView()->isOfType("Knob", knobs);
    std::set<int32_t> bound;
    for (AM_ViewControl* control : knobs)
    {
        auto* knob = dynamic_cast<AM_View_Knob*>(control);
        ASSERT_NE(knob, nullptr) << "a knob of the class, not a placeholder";
        const ParamInfo* info = knob->getParamInfo(0);
        ASSERT_NE(info, nullptr) << knob->getName();
        bound.insert(static_cast<int32_t>(info->ParamID));
        const AM_Rect* r = knob->getRect();
        EXPECT_LE(r->x + r->w, layout.width - layout.margin) << knob->getName();
        EXPECT_LE(r->y + r->h, height);
        ASSERT_NE(knob->getGraphic(0), nullptr);
        EXPECT_STREQ(knob->getGraphic(0)->getName(), "defaultKnobBackground");
        EXPECT_STREQ(knob->getLabelText(), info->longName) << "the caption names the parameter";
    }
    EXPECT_EQ(bound, expected);

    auto* title =
        dynamic_cast<AM_View_Label*>(viewMan().getRootView()->findDescendant("Osc1 title"));
    ASSERT_NE(title, nullptr);
    EXPECT_STREQ(title->getText(), provider().getModuleInfoByName("Osc1")->displayName);

    // Written back, the section reads the same.
    std::string written;
    viewMan().writeSetup(written);
    EXPECT_NE(written.find("PARAMETER control='Osc1 Vol' port='Knob Value' module='Osc1' "
                           "parameter='Vol'"),
              std::string::npos);
}

TEST_F(DefaultSkin, EveryParameterOfThePatchGetsTheControlOfItsKind)
{
    AM_View_DefaultSkin::Layout layout;
    float height = 0;
    parse(AM_View_DefaultSkin::writeKnobGraphics() +
          AM_View_DefaultSkin::writeModuleKnobs(provider(), "root", layout, height));
    std::map<std::string, int> kinds;
    for (int32_t i = 0; i < provider().getNumParameters(false); ++i)
    {
        const ParamInfo* info = provider().getParamInfo(i, false);
        const AM_ModuleInfo* module = info ? provider().getModuleInfo(info->moduleIndex) : nullptr;
        if (!module || !AM_View_DefaultSkin::isPatchModule(*module))
            continue;
        const AM_View_DefaultSkin::ControlKind kind =
            AM_View_DefaultSkin::fittingControl(*info, layout);
        const std::string name = std::string(module->shortName) + " " + info->shortName;
        auto* control =
            dynamic_cast<AM_ViewControl*>(viewMan().getRootView()->findDescendant(name.c_str()));
        if (!kind.type)
        {
            const bool editable =
                info->type == AM_ParamType::kFloat || info->type == AM_ParamType::kInteger;
            EXPECT_TRUE(!editable || info->minValue == info->maxValue ||
                        (info->flags & 0x10000100) != 0)
                << name << " is editable but has no control";
            continue;
        }
        ASSERT_NE(control, nullptr) << name;
        ++kinds[kind.type];
        // A control of the class, not a placeholder of the type.
        const bool ofClass =
            dynamic_cast<AM_View_Knob*>(control) || dynamic_cast<AM_View_Button*>(control) ||
            dynamic_cast<AM_View_KnobInt*>(control) || dynamic_cast<AM_View_Slider*>(control);
        EXPECT_TRUE(ofClass) << name;
        EXPECT_STREQ(control->getTypeName(), kind.type) << name;
        const ParamInfo* bound = control->getParamInfo(0);
        ASSERT_NE(bound, nullptr) << name;
        EXPECT_EQ(bound->ParamID, info->ParamID) << name;
        const bool two =
            info->type == AM_ParamType::kInteger && info->maxValue - info->minValue == 1;
        EXPECT_TRUE(!two || std::string(kind.type) == "Button On-Off") << name;
    }
    EXPECT_GT(kinds["Knob"], 0);
    EXPECT_GT(kinds["Button On-Off"] + kinds["Rotary Switch"] + kinds["Slider"], 0);
    const struct
    {
        uint32_t type;
        float minimum, maximum;
        const char* kind;
    } cases[] = {{AM_ParamType::kFloat, 0, 1, "Knob"},
                 {AM_ParamType::kInteger, 0, 1, "Button On-Off"},
                 {AM_ParamType::kInteger, 0, 39, "Rotary Switch"},
                 {AM_ParamType::kInteger, 0, 127, "Slider"},
                 {AM_ParamType::kInteger, 3, 3, nullptr},
                 {AM_ParamType::kMeter, 0, 1, nullptr},
                 {AM_ParamType::kReference, -1, 100, nullptr}};
    for (const auto& c : cases)
    {
        const ParamInfo info("P", "P", c.type, c.minimum, c.maximum, c.minimum, "");
        const char* kind = AM_View_DefaultSkin::fittingControl(info, layout).type;
        EXPECT_STREQ(kind ? kind : "none", c.kind ? c.kind : "none") << c.maximum;
    }
}

TEST_F(DefaultSkin, ARotarySwitchShowsItsNameBesideItAndItsValueInside)
{
    AM_View_DefaultSkin::Layout layout;
    float height = 0;
    parse(AM_View_DefaultSkin::writeKnobGraphics() +
          AM_View_DefaultSkin::writeModuleKnobs(provider(), "root", layout, height));
    std::vector<AM_ViewControl*> switches;
    viewMan().getRootView()->isOfType("Rotary Switch", switches);
    ASSERT_GT(switches.size(), 10u);
    for (AM_ViewControl* control : switches)
    {
        auto* rotary = dynamic_cast<AM_View_KnobInt*>(control);
        ASSERT_NE(rotary, nullptr);
        const ParamInfo* info = rotary->getParamInfo(0);
        ASSERT_NE(info, nullptr);
        const AM_ModuleInfo* module = provider().getModuleInfo(info->moduleIndex);
        const std::string caption = std::string(module->shortName) + ":" + info->shortName;
        auto* name =
            dynamic_cast<AM_View_Label*>(viewMan().getRootView()->findDescendant(caption.c_str()));
        ASSERT_NE(name, nullptr) << caption;
        EXPECT_STREQ(name->getText(), info->longName) << caption;
        auto* value = dynamic_cast<AM_View_Label*>(rotary->getFirstChildControl());
        ASSERT_NE(value, nullptr) << caption;
        char text[64] = {};
        const float v = static_cast<float>(rotary->getSwitchValue());
        provider().getValueString(static_cast<int32_t>(info->ParamID), &v, text, sizeof text);
        EXPECT_STREQ(value->getText(), text) << caption;
        EXPECT_GE(value->getRect()->y, control->getRect()->y + control->getRect()->h)
            << "below the switch";
        EXPECT_LT(value->getRect()->y + value->getRect()->h, name->getRect()->y + 0.5f)
            << "above its name";
    }
}

TEST_F(DefaultSkin, ASliderIsDrawnWithItsTrackValueAndHandleOnTop)
{
    AM_View_DefaultSkin::Layout layout;
    float height = 0;
    parse(AM_View_DefaultSkin::writeKnobGraphics() + AM_View_DefaultSkin::writeSliderGraphics() +
          AM_View_DefaultSkin::writeModuleKnobs(provider(), "root", layout, height));
    std::vector<AM_ViewControl*> sliders;
    viewMan().getRootView()->isOfType("Slider", sliders);
    ASSERT_GT(sliders.size(), 10u);
    auto* slider = dynamic_cast<AM_View_Slider*>(sliders.front());
    ASSERT_NE(slider, nullptr);
    // Three quarters up its range, so that the value runs under the handle.
    const ParamInfo* info = slider->getParamInfo(0);
    ASSERT_NE(info, nullptr);
    const float high = std::floor(info->minValue + (info->maxValue - info->minValue) * 0.75f);
    slider->setParameterValue(0, &high);
    const AM_Rect r = *slider->getRect();
    qxr_test::TestContext context(static_cast<int>(r.x + r.w) + 4, static_cast<int>(r.y + r.h) + 4);
    slider->draw(&context);
    int track = 0, value = 0, handle = 0;
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.h); ++y)
        for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.w); ++x)
        {
            const std::vector<int> p = context.at(x, y);
            track += p == std::vector<int>{0x44, 0x38, 0x30, 0xFF} ? 1 : 0;
            value += p == std::vector<int>{0xD8, 0x8F, 0x3A, 0xFF} ? 1 : 0;
            handle += p == std::vector<int>{0xDC, 0xD0, 0xC8, 0xFF} ? 1 : 0;
        }
    EXPECT_GT(track, 20) << "the groove";
    EXPECT_GT(value, 20) << "the value from zero";
    EXPECT_GT(handle, 20) << "the handle, not covered by the value";
    const AM_Rect& at = slider->getHandleRect();
    const std::vector<int> centre =
        context.at(static_cast<int>(at.x + at.w / 2), static_cast<int>(at.y + at.h / 2));
    EXPECT_EQ(centre, (std::vector<int>{0xDC, 0xD0, 0xC8, 0xFF}));
}

TEST_F(DefaultSkin, AGeneratedKnobIsDrawnWithItsRingAndArc)
{
    float height = 0;
    AM_View_DefaultSkin::Layout layout;
    layout.width = 400;
    parse(AM_View_DefaultSkin::writeKnobGraphics() +
          AM_View_DefaultSkin::writeModuleKnobs(provider(), "root", layout, height));
    auto* knob = dynamic_cast<AM_View_Knob*>(viewMan().getRootView()->findDescendant("Osc1 Vol"));
    ASSERT_NE(knob, nullptr);
    const AM_Rect r = *knob->getRect();
    qxr_test::TestContext context(static_cast<int>(r.x + r.w) + 8, static_cast<int>(r.y + r.h) + 8);
    knob->draw(&context);
    int inked = 0;
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.h); ++y)
        for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.w); ++x)
            inked += context.alphaAt(x, y) > 0 ? 1 : 0;
    EXPECT_GT(inked, 100);

    // The whole section with its titles and captions, for the eye.
    viewMan().addColour(new AM_Colour(&viewMan(), "defaultLabelBackground", 0x00000000));
    AM_AGG_Context frame(400, static_cast<int>(std::min(height, 640.0f)));
    frame.setFontFolder(fonts.path);
    frame.setColour(0x1C2026FF);
    frame.fillRect({0, 0, 400, 640});
    std::vector<AM_ViewControl*> labels;
    viewMan().getRootView()->isOfType("Label", labels);
    for (AM_ViewControl* label : labels)
        label->setColour(viewMan().findColour("white"), 1);
    viewMan().getRootView()->paintTree(&frame, {0, 0, 400, 640}, true, false, false);
    EXPECT_TRUE(qxr_test::writePng(std::string(QXR_TEST_OUTPUT_DIR) + "/default_skin_knobs.png",
                                   frame.getPixels(), frame.getWidth(), frame.getHeight()));
    frame.setFontFolder("");
}

} // namespace
