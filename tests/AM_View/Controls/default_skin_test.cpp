// The default skin, read back into an editor over the product's engine: the
// laid-out panels give every parameter a control that fits a 1280 x 800
// screen, captions that fit their boxes, controls that never overlap, the
// sequencer's pages, menus for named values and the value on hover; the
// generated section takes what the panels leave out (one knob per
// continuous parameter of the patch's modules, bound and captioned, inside
// the width, drawn with the graphics).
#include "AM_View/AM_Colour.h"
#include "AM_View/AM_Graphic.h"
#include "AM_View/AM_View_Pane.h"
#include "AM_View/Controls/AM_View_Button.h"
#include "AM_View/Controls/AM_View_DefaultSkin.h"
#include "AM_View/Controls/AM_View_Display.h"
#include "AM_View/Controls/AM_View_Knob.h"
#include "AM_View/Controls/AM_View_KnobInt.h"
#include "AM_View/Controls/AM_View_Label.h"
#include "AM_View/Controls/AM_View_LayerSelector.h"
#include "AM_View/Controls/AM_View_Meter.h"
#include "AM_View/Controls/AM_View_Slider.h"
#include "AM_View/Controls/ControlsRig.h"
#include "AM_View/TestContext.h"
#include "AudioModulesFrame/framework/AM_ParamFlags.h"
#include "support/PngFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>

namespace
{

// The fixture the tests in this file share. It adds an edit root to the controls rig and a way to
// feed it skin text, so a test reads back what AM_View_DefaultSkin wrote as live controls rather
// than comparing strings.
class DefaultSkin : public qxr_test::ControlsRig
{
protected:
    void SetUp() override
    {
        // The rig comes first because the two calls after it already use its view manager. The
        // edit root is then made visible on all layers.
        ControlsRig::SetUp();
        viewMan().setUpTopControl({0, 0, 1200, 600});
        viewMan().getEditRoot()->showForLayer(true, kAllLayers, false);
    }
    void parse(const std::string& text)
    {
        // The length is passed explicitly from the string's size, so the text a test concatenates
        // is handed over whole in a single parse.
        viewMan().parseSetup(text.c_str(), static_cast<int32_t>(text.size()), true);
    }
};

TEST_F(DefaultSkin, EveryContinuousParameterOfThePatchGetsACaptionedKnob)
{
    // The default layout goes in and height comes back as an output: writeModuleKnobs stores how
    // tall the section became, which is the lower limit for the knob rectangles below.
    AM_View_DefaultSkin::Layout layout;
    float height = 0;
    const std::string lines =
        AM_View_DefaultSkin::writeModuleKnobs(provider(), "root", layout, height);
    parse(AM_View_DefaultSkin::writeKnobGraphics() + lines);

    // The expected set is built from the provider with the predicates of the skin itself. It holds
    // loop indices, while the bound set further down holds ParamIDs, so comparing the two relies
    // on a parameter's id being equal to its index.
    std::set<int32_t> expected;
    for (int32_t i = 0; i < provider().getNumParameters(false); ++i)
    {
        const ParamInfo* info = provider().getParamInfo(i, false);
        const AM_ModuleInfo* module = info ? provider().getModuleInfo(info->moduleIndex) : nullptr;
        if (module && AM_View_DefaultSkin::isPatchModule(*module) &&
            AM_View_DefaultSkin::isContinuous(*info))
            expected.insert(i);
    }
    // Without a lower limit, a provider that yields no parameters would give two empty sets, and
    // the comparison at the end would pass without having looked at a knob.
    ASSERT_GT(expected.size(), 50u);
    EXPECT_EQ(expected.count(id("Osc1", "Vol")), 1u);
    EXPECT_EQ(expected.count(id("PCore", "MetaA")), 0u);

    std::vector<AM_ViewControl*> knobs;
    viewMan().getRootView()->isOfType("Knob", knobs);
    std::set<int32_t> bound;
    for (AM_ViewControl* control : knobs)
    {
        auto* knob = dynamic_cast<AM_View_Knob*>(control);
        // isOfType selects by type name, which a placeholder can carry too, so the cast is what
        // proves that the real knob class was created. It is an ASSERT since the pointer is
        // dereferenced next.
        ASSERT_NE(knob, nullptr) << "a knob of the class, not a placeholder";
        const ParamInfo* info = knob->getParamInfo(0);
        ASSERT_NE(info, nullptr) << knob->getName();
        bound.insert(static_cast<int32_t>(info->ParamID));
        const AM_Rect* r = knob->getRect();
        // The right limit is the layout's width less its margin, so a knob that reaches into the
        // right margin fails even though it is still inside the section.
        EXPECT_LE(r->x + r->w, layout.width - layout.margin) << knob->getName();
        EXPECT_LE(r->y + r->h, height);
        ASSERT_NE(knob->getGraphic(0), nullptr);
        EXPECT_STREQ(knob->getGraphic(0)->getName(), "defaultKnobBackground");
        // A knob's first child is its caption label. The width of that label goes into captionFor,
        // so the expected text is the one chosen for the real box: the long name if it fits there,
        // otherwise the short one.
        const AM_Rect& caption = *knob->getFirstChildControl()->getRect();
        EXPECT_EQ(knob->getLabelText(), AM_View_DefaultSkin::captionFor(
                                            *info, caption.w, AM_View_DefaultSkin::kCaptionSize))
            << "the caption names the parameter";
    }
    // Comparing whole sets catches both directions: a continuous parameter without a knob, and a
    // knob bound to a parameter that should not have one.
    EXPECT_EQ(bound, expected);

    auto* title =
        dynamic_cast<AM_View_Label*>(viewMan().getRootView()->findDescendant("Osc1 title"));
    ASSERT_NE(title, nullptr);
    // The title control is found through the module's short name but shows the display name, so
    // the two strings come from different fields of the module info.
    EXPECT_STREQ(title->getText(), provider().getModuleInfoByName("Osc1")->displayName);

    // Written back, the section reads the same.
    std::string written;
    viewMan().writeSetup(written);
    // The adjacent literals join into one PARAMETER line. Finding it in the written setup shows
    // that the binding survives the way from text to controls and back to text.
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
        // The same function that the skin uses to choose a control is asked again here. A null
        // type means that the parameter gets none, and the rest of the loop depends on that
        // distinction.
        const AM_View_DefaultSkin::ControlKind kind =
            AM_View_DefaultSkin::fittingControl(*info, layout);
        // Generated controls are named by module and parameter short names with a space between,
        // as in "Osc1 Vol". Their separate caption labels use a colon instead.
        const std::string name = std::string(module->shortName) + " " + info->shortName;
        auto* control =
            dynamic_cast<AM_ViewControl*>(viewMan().getRootView()->findDescendant(name.c_str()));
        if (!kind.type)
        {
            // A missing control is accepted in three cases: the type is neither float nor integer,
            // the range is a single value, or one of the flag bits in the mask is set. Anything
            // else is a parameter the user could edit but would not find.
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
        // An integer range of exactly one step has two values, such as 0 to 1, and must become an
        // on-off button. The check below is written as an implication, so other ranges pass it.
        // kind.type is known to be non-null here because the null case has already continued.
        const bool two =
            info->type == AM_ParamType::kInteger && info->maxValue - info->minValue == 1;
        EXPECT_TRUE(!two || std::string(kind.type) == "Button On-Off") << name;
    }
    EXPECT_GT(kinds["Knob"], 0);
    // Indexing the map with a kind that did not occur yields 0, so the sum works even when the
    // patch lacks some of these kinds. At least one of the three has to be present.
    EXPECT_GT(kinds["Button On-Off"] + kinds["Rotary Switch"] + kinds["Slider"], 0);
    // Fixed cases that do not depend on the product's parameters. For integers the size of the
    // range decides: 0 to 1 is a button, 0 to 39 a rotary switch, 0 to 127 a slider, and 3 to 3
    // gets nothing because there is nothing to choose. Meters and references get no control even
    // though their ranges are not empty.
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
        // A null kind is turned into "none" on both sides, so the absence of a control compares
        // like a kind and reads clearly in a failure message. The maximum is printed to tell the
        // rows apart.
        const char* kind = AM_View_DefaultSkin::fittingControl(info, layout).type;
        EXPECT_STREQ(kind ? kind : "none", c.kind ? c.kind : "none") << c.maximum;
    }
}

// The positions checked here stack downwards: the switch, then the label with its value, then the
// label with its name. Both texts are compared with what the skin and the provider would produce
// for the same parameter.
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
        EXPECT_EQ(name->getText(),
                  AM_View_DefaultSkin::captionFor(*info, name->getRect()->w,
                                                  AM_View_DefaultSkin::kCaptionSize))
            << caption;
        // The first child of a rotary switch is the label with its value, unlike a knob, whose
        // first child is its caption. The switch's name is therefore looked up as a control of its
        // own.
        auto* value = dynamic_cast<AM_View_Label*>(rotary->getFirstChildControl());
        ASSERT_NE(value, nullptr) << caption;
        char text[64] = {};
        // The provider formats from a pointer to float, so the switch position is converted first.
        // The label must show the provider's text for that position, for example the name of a
        // list entry rather than its number.
        const float v = static_cast<float>(rotary->getSwitchValue());
        provider().getValueString(static_cast<int32_t>(info->ParamID), &v, text, sizeof text);
        EXPECT_STREQ(value->getText(), text) << caption;
        EXPECT_GE(value->getRect()->y, control->getRect()->y + control->getRect()->h)
            << "below the switch";
        // Half a pixel of tolerance lets the two labels touch. A value label at y 40 with height
        // 10 ends at 50, and a name starting at 50 passes because 50 is less than 50.5.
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
    // The limit both shows that the patch has sliders to test and makes the call to front() below
    // valid.
    ASSERT_GT(sliders.size(), 10u);
    auto* slider = dynamic_cast<AM_View_Slider*>(sliders.front());
    ASSERT_NE(slider, nullptr);
    // Three quarters up its range, so that the value runs under the handle.
    const ParamInfo* info = slider->getParamInfo(0);
    ASSERT_NE(info, nullptr);
    // Rounding down gives a whole step for an integer parameter: for a range of 0 to 127, 0.75 of
    // it is 95.25 and the slider is set to 95.
    const float high = std::floor(info->minValue + (info->maxValue - info->minValue) * 0.75f);
    slider->setParameterValue(0, &high);
    const AM_Rect r = *slider->getRect();
    // The slider draws at its own position in the pane, not at the origin, so the context must
    // reach from 0,0 to the slider's far corner. The 4 extra pixels leave room at the edges.
    qxr_test::TestContext context(static_cast<int>(r.x + r.w) + 4, static_cast<int>(r.y + r.h) + 4);
    slider->draw(&context);
    int track = 0, value = 0, handle = 0;
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.h); ++y)
        for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.w); ++x)
        {
            // Pixels are compared for an exact colour, so blended ones at smoothed edges are not
            // counted. The three colours differ, so a pixel adds to one counter at most.
            const std::vector<int> p = context.at(x, y);
            track += p == std::vector<int>{0x44, 0x38, 0x30, 0xFF} ? 1 : 0;
            value += p == std::vector<int>{0xD8, 0x8F, 0x3A, 0xFF} ? 1 : 0;
            handle += p == std::vector<int>{0xDC, 0xD0, 0xC8, 0xFF} ? 1 : 0;
        }
    EXPECT_GT(track, 20) << "the groove";
    EXPECT_GT(value, 20) << "the value from zero";
    EXPECT_GT(handle, 20) << "the handle, not covered by the value";
    // The counts above show that each part is visible somewhere. The pixel in the middle of the
    // handle also settles the drawing order: with the value running under the handle, it has the
    // handle's colour only if the handle is painted after the value.
    const AM_Rect& at = slider->getHandleRect();
    const std::vector<int> centre =
        context.at(static_cast<int>(at.x + at.w / 2), static_cast<int>(at.y + at.h / 2));
    EXPECT_EQ(centre, (std::vector<int>{0xDC, 0xD0, 0xC8, 0xFF}));
}

TEST_F(DefaultSkin, AGeneratedKnobIsDrawnWithItsRingAndArc)
{
    float height = 0;
    AM_View_DefaultSkin::Layout layout;
    // The section is laid out for the 400 pixels that the picture further down is wide, so its
    // rows wrap within the frame.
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
    // Any pixel with some alpha counts, whatever its colour. This tells a knob that was drawn from
    // one whose graphics were missing, without fixing its exact look.
    EXPECT_GT(inked, 100);

    // The whole section with its titles and captions, for the eye.
    viewMan().addColour(new AM_Colour(&viewMan(), "defaultLabelBackground", 0x00000000));
    // The picture takes the height the section reported, but at most 640 pixels, so a long section
    // is cut off at the bottom.
    AM_AGG_Context frame(400, static_cast<int>(std::min(height, 640.0f)));
    frame.setFontFolder(fonts.path);
    frame.setColour(0x1C2026FF);
    frame.fillRect({0, 0, 400, 640});
    std::vector<AM_ViewControl*> labels;
    viewMan().getRootView()->isOfType("Label", labels);
    for (AM_ViewControl* label : labels)
        label->setColour(viewMan().findColour("white"), 1);
    viewMan().getRootView()->paintTree(&frame, {0, 0, 400, 640}, true, false, false);
    // What fails the test here is that the picture cannot be written. Its content is not compared
    // with a reference.
    EXPECT_TRUE(qxr_test::writePng(std::string(QXR_TEST_OUTPUT_DIR) + "/default_skin_knobs.png",
                                   frame.getPixels(), frame.getWidth(), frame.getHeight()));
    frame.setFontFolder("");
}

// Every control of the tree under a control, in tree order.
void collect(AM_ViewControl* control, std::vector<AM_ViewControl*>& out)
{
    // A null control gives an empty loop. Each child is added before its own descendants, and the
    // control passed in is not added itself.
    for (AM_ViewControl* child = control ? control->getFirstChildControl() : nullptr; child;
         child = child->getNextControl())
    {
        out.push_back(child);
        collect(child, out);
    }
}

// Parses the complete skin with its panels before each test and keeps the controls below the main
// pane as one flat list, in which nested controls appear beside their parents.
class LaidOutSkin : public DefaultSkin
{
protected:
    void SetUp() override
    {
        DefaultSkin::SetUp();
        parse(AM_View_DefaultSkin::writeSkin(provider()));
        main = dynamic_cast<AM_ViewControl*>(viewMan().getRootView()->findDescendant("MainPane"));
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can
        // dereference main without checking it again.
        ASSERT_NE(main, nullptr);
        collect(main, controls);
    }
    // Returns null when no control has the name, which the tests also use to show that something
    // is absent.
    AM_ViewControl* find(const char* name)
    {
        return dynamic_cast<AM_ViewControl*>(viewMan().getRootView()->findDescendant(name));
    }
    AM_ViewControl* main = nullptr;
    std::vector<AM_ViewControl*> controls;
};

TEST_F(LaidOutSkin, EveryParameterAControlCanEditIsPlacedOnAScreenOf1280By800)
{
    const AM_Rect& size = *main->getRect();
    EXPECT_LT(size.w, 1280.0f);
    EXPECT_LT(size.h, 800.0f) << "no scrolling at 100 %";
    EXPECT_EQ(find("Generated Section"), nullptr) << "the panels leave nothing out";

    // A control binds the parameters of all its ports (a step editor one
    // per step).
    std::map<uint32_t, AM_ViewControl*> bound;
    // All ports are visited because one control can edit many parameters. emplace keeps the first
    // entry for an id, so if two controls bind the same parameter, the one that comes first in
    // tree order is checked for its position.
    for (AM_ViewControl* control : controls)
        for (int32_t port = 0; port < control->getPortCount(); ++port)
            if (const ParamInfo* info = control->getParamInfo(port))
                bound.emplace(info->ParamID, control);
    int published = 0;
    for (int32_t i = 0; i < provider().getNumParameters(false); ++i)
    {
        const ParamInfo* info = provider().getParamInfo(i, false);
        const AM_ModuleInfo* module = provider().getModuleInfo(info->moduleIndex);
        if (!module || !AM_View_DefaultSkin::isPatchModule(*module))
            continue;
        const bool editable =
            AM_View_DefaultSkin::fittingControl(*info, AM_View_DefaultSkin::Layout{}).type;
        // A published parameter must be placed even if no editing control fits it, as with a
        // meter. It is excused when a kNotShown flag is set or when its range holds a single
        // value.
        const bool isPublished = (info->flags & AM_ParamFlag::kPublished) != 0 &&
                                 (info->flags & AM_View_DefaultSkin::kNotShown) == 0 &&
                                 info->maxValue > info->minValue;
        published += isPublished ? 1 : 0;
        if (!editable && !isPublished)
            continue;
        const auto at = bound.find(info->ParamID);
        ASSERT_NE(at, bound.end())
            << module->shortName << ":" << info->shortName << " has no control in the default skin";
        const AM_Rect& r = *at->second->getRect();
        EXPECT_LE(r.x + r.w, size.x + size.w) << at->second->getName();
        EXPECT_LE(r.y + r.h, size.y + size.h) << at->second->getName();
    }
    EXPECT_GT(published, 100);

    // A named list is a menu, on and off a button, a level a knob.
    EXPECT_STREQ(find("Osc1 PMSrc")->getTypeName(), "Display");
    EXPECT_STREQ(find("LFO1 Polar")->getTypeName(), "Display") << "bipolar or positive";
    EXPECT_STREQ(find("VCC Drft")->getTypeName(), "Button On-Off");
    EXPECT_STREQ(find("Filt1 Cutoff")->getTypeName(), "Knob");
    for (const char* place :
         {"Preset Browser Button", "Curves Panel", "Seq1 Layer 1 Steps", "Note Keyboard",
          "Scope Display", "Status", "Prev", "Next", "View Menu", "Output Meter"})
        EXPECT_NE(find(place), nullptr) << place;
    // The output level in decibels grows from silence at the bottom.
    auto* meter = dynamic_cast<AM_View_Meter*>(find("Output Meter"));
    ASSERT_NE(meter, nullptr);
    EXPECT_TRUE(meter->isVertical());
    EXPECT_TRUE(meter->isBarFromMinimum());
}

TEST_F(LaidOutSkin, NoCaptionIsClippedAndNoTwoControlsOverlap)
{
    // This context serves only to measure text with the rig's fonts. Nothing is drawn into it, so
    // 8 x 8 pixels are enough.
    AM_AGG_Context measure(8, 8);
    measure.setFontFolder(fonts.path);
    int captions = 0;
    for (AM_ViewControl* control : controls)
    {
        auto* label = dynamic_cast<AM_View_Label*>(control);
        if (!label || !label->getText() || !label->getText()[0])
            continue;
        ++captions;
        // The width depends on the font size, and labels may differ in it, so it is set again for
        // each label before measuring.
        measure.setFontSize(label->getFontSize());
        const AM_Rect& r = *label->getRect();
        EXPECT_LE(measure.textWidth(label->getText()), r.w)
            << label->getName() << " '" << label->getText() << "'";
        // The width check says nothing about height, so the font size must also fit the height of
        // the box.
        EXPECT_LE(label->getFontSize(), r.h) << label->getName();
    }
    EXPECT_GT(captions, 300);
    measure.setFontFolder("");

    // Siblings that show on one layer share no pixel; a child stays inside
    // its parent.
    for (AM_ViewControl* control : controls)
    {
        const AM_Rect& a = *control->getRect();
        // Direct children of the main pane are left out of this check. For deeper controls the
        // right and bottom edges get 0.01 pixels of slack, enough for the rounding of float sums.
        if (AM_ViewControl* parent = control->getParentControl(); parent && parent != main)
        {
            const AM_Rect& p = *parent->getRect();
            EXPECT_TRUE(a.x >= p.x && a.y >= p.y && a.x + a.w <= p.x + p.w + 0.01f &&
                        a.y + a.h <= p.y + p.h + 0.01f)
                << control->getName() << " outside " << parent->getName();
        }
        // Looking only at the siblings that follow tests each pair once. As the flat list contains
        // controls of every depth, the siblings inside nested panels are compared too.
        for (AM_ViewControl* other = control->getNextControl(); other;
             other = other->getNextControl())
        {
            // Controls without a common layer bit are not shown on the same layer, so pages such
            // as the sequencer's may occupy the same place.
            if ((control->getLayerMask() & other->getLayerMask()) == 0)
                continue;
            const AM_Rect& b = *other->getRect();
            // Two rectangles are apart when one ends before the other begins on either axis.
            // Touching counts as apart: a right edge at 50 and a left edge at 50 satisfy the
            // comparison.
            const bool apart =
                a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y || b.y + b.h <= a.y;
            EXPECT_TRUE(apart) << control->getName() << " overlaps " << other->getName();
        }
    }
}

TEST_F(LaidOutSkin, CaptionsAreTheLongNameWhereItFitsAndTheShortOneElse)
{
    const ParamInfo fits("Vol", "Volume", AM_ParamType::kFloat, 0, 1, 0, "");
    const ParamInfo tooLong("PMDpt", "PhaseModDepth", AM_ParamType::kFloat, 0, 1, 0, "");
    const ParamInfo nothingFits("WWWWWWW", "WWWWWWWWWWWW", AM_ParamType::kFloat, 0, 1, 0, "");
    EXPECT_EQ(AM_View_DefaultSkin::captionFor(fits, 46, 9), "Volume");
    EXPECT_EQ(AM_View_DefaultSkin::captionFor(tooLong, 46, 9), "PMDpt");
    // When neither name fits, the caption is cut instead of being left to clip: of the seven
    // letters of the short name, four remain in 46 pixels at size 9.
    EXPECT_EQ(AM_View_DefaultSkin::captionFor(nothingFits, 46, 9), "WWWW");
    // The estimate stays on the safe side of what the font draws.
    AM_AGG_Context measure(8, 8);
    measure.setFontFolder(fonts.path);
    measure.setFontSize(9);
    // captionFor has to decide without clipping, so the estimate must be at least the drawn width.
    // The samples include a very wide letter and a run of narrow ones, where an average width per
    // letter would go wrong in opposite directions.
    for (const char* text : {"Volume", "Resonance", "FineTune", "Multiply4", "W", "ill"})
        EXPECT_GE(AM_View_DefaultSkin::estimatedTextWidth(text, 9), measure.textWidth(text))
            << text;
    measure.setFontFolder("");
}

// The theme "Generated", a control for every parameter, was a pane of
// 1240 x 2328: its lower half lay below any screen at every size. Its
// modules now stand side by side in smaller cells: it fits a 1200 pixels
// high screen at 100 % and a 1080 pixels high one at 90 %, every control
// whole and apart from the others.
TEST_F(DefaultSkin, TheGeneratedThemeFitsAScreenWithEveryParameterApart)
{
    parse(AM_View_DefaultSkin::writeSkin(provider(), AM_FormatEditor::SkinForm::kGenerated));
    auto* main = dynamic_cast<AM_ViewControl*>(viewMan().getRootView()->findDescendant("MainPane"));
    ASSERT_NE(main, nullptr);
    const AM_Rect& size = *main->getRect();
    EXPECT_EQ(size.w, AM_View_DefaultSkin::kSkinWidth);
    EXPECT_LT(size.h, 1200.0f) << size.h;
    // Both limits describe the same pane height, since 1200 x 0.9 is 1080.
    EXPECT_LT(size.h * 0.9f, 1080.0f) << size.h;
    auto* section =
        dynamic_cast<AM_ViewControl*>(viewMan().getRootView()->findDescendant("Generated Section"));
    ASSERT_NE(section, nullptr);
    std::vector<AM_ViewControl*> controls;
    // The loop takes direct children only, so the value label inside a rotary switch does not
    // count as overlapping its switch.
    for (AM_ViewControl* c = section->getFirstChildControl(); c; c = c->getNextControl())
        controls.push_back(c);
    EXPECT_GT(controls.size(), 300u);
    std::set<uint32_t> bound;
    for (size_t i = 0; i < controls.size(); ++i)
    {
        const AM_Rect& a = *controls[i]->getRect();
        EXPECT_TRUE(a.x >= 0 && a.y >= 0 && a.x + a.w <= size.w && a.y + a.h <= size.h)
            << controls[i]->getName();
        if (const ParamInfo* info = controls[i]->getParamInfo(0))
            bound.insert(info->ParamID);
        // Starting at i + 1 compares each pair once and keeps a control from being tested against
        // itself.
        for (size_t j = i + 1; j < controls.size(); ++j)
        {
            const AM_Rect& b = *controls[j]->getRect();
            EXPECT_TRUE(a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y ||
                        b.y + b.h <= a.y)
                << controls[i]->getName() << " overlaps " << controls[j]->getName();
        }
    }
    size_t editable = 0;
    AM_View_DefaultSkin::Layout layout;
    for (int32_t i = 0; i < provider().getNumParameters(false); ++i)
    {
        const ParamInfo* info = provider().getParamInfo(i, false);
        const AM_ModuleInfo* module = info ? provider().getModuleInfo(info->moduleIndex) : nullptr;
        if (module && AM_View_DefaultSkin::isPatchModule(*module) &&
            AM_View_DefaultSkin::fittingControl(*info, layout).type)
        {
            ++editable;
            EXPECT_EQ(bound.count(info->ParamID), 1u)
                << module->shortName << " " << info->shortName;
        }
    }
    // The loop has shown that each editable parameter is bound. Equal sizes add the reverse: no
    // control is bound to a parameter outside that group.
    EXPECT_EQ(bound.size(), editable);
}

// In the theme "Generated" a caption was the long name whatever its width:
// one a few pixels wider than its box ("GlideMode", "Transpose") was drawn
// whole and clipped, its first and last letters cut in half, and a longer
// one cut in its middle where the short name fitted. A rotary switch's
// value ("Increment", "Semitone") was clipped alike, and a switch or a
// slider stood left of the middle of its caption. Each caption is now the
// long name where it fits, else the short one, the values the theme opens
// with fit the label that shows them, and both stand centred under their
// control.
TEST_F(DefaultSkin, TheGeneratedThemesCaptionsAndValuesFitCentredUnderTheirControls)
{
    parse(AM_View_DefaultSkin::writeSkin(provider(), AM_FormatEditor::SkinForm::kGenerated));
    auto* section =
        dynamic_cast<AM_ViewControl*>(viewMan().getRootView()->findDescendant("Generated Section"));
    ASSERT_NE(section, nullptr);
    AM_AGG_Context measure(8, 8);
    measure.setFontFolder(fonts.path);
    // Measures with the label's own font size, which it sets on the shared context at each call,
    // so labels of different sizes can be checked in turn.
    const auto fits = [&](const AM_View_Label& label, const char* text)
    {
        measure.setFontSize(label.getFontSize());
        return measure.textWidth(text) <= label.getRect()->w;
    };
    const auto centre = [](const AM_ViewControl& control)
    { return control.getRect()->x + control.getRect()->w / 2; };
    int32_t captions = 0, values = 0;
    for (AM_ViewControl* control = section->getFirstChildControl(); control;
         control = control->getNextControl())
    {
        const ParamInfo* info = control->getParamInfo(0);
        // Titles and caption labels are children of the section as well. Having no bound
        // parameter, they are passed over here, and a caption is reached by name from the control
        // it belongs to.
        if (!info)
            continue;
        const AM_ModuleInfo* module = provider().getModuleInfo(info->moduleIndex);
        const std::string name = std::string(module->shortName) + ":" + info->shortName;
        auto* caption =
            dynamic_cast<AM_View_Label*>(viewMan().getRootView()->findDescendant(name.c_str()));
        ASSERT_NE(caption, nullptr) << name;
        ++captions;
        EXPECT_TRUE(fits(*caption, caption->getText()))
            << name << " '" << caption->getText() << "'";
        EXPECT_EQ(caption->getText(),
                  AM_View_DefaultSkin::captionFor(*info, caption->getRect()->w,
                                                  AM_View_DefaultSkin::kCaptionSize));
        // Centres are compared rather than left edges because the widths differ. A control at x 10
        // and 30 wide has its centre at 25, as does a caption at x 2 and 46 wide.
        EXPECT_NEAR(centre(*caption), centre(*control), 0.5f) << name;
        auto* rotary = dynamic_cast<AM_View_KnobInt*>(control);
        // Knobs, buttons and sliders are done at this point. The remaining checks concern the
        // value label that a rotary switch carries as its first child.
        if (!rotary)
            continue;
        auto* value = dynamic_cast<AM_View_Label*>(rotary->getFirstChildControl());
        ASSERT_NE(value, nullptr) << name;
        EXPECT_NEAR(centre(*value), centre(*control), 0.5f) << name;
        // The value it shows as the theme opens.
        ++values;
        EXPECT_TRUE(fits(*value, value->getText())) << name << " '" << value->getText() << "'";
    }
    EXPECT_GT(captions, 300);
    // Both minimum counts keep the test from passing when the loop found no captions or no rotary
    // switches to check.
    EXPECT_GT(values, 10);
    measure.setFontFolder("");
}

TEST_F(DefaultSkin, WhatThePanelsLeaveOutGoesToTheGeneratedSection)
{
    std::vector<uint32_t> placed;
    // The call is made for the list it fills with the ids of the parameters that the panels place.
    // The text it returns is not needed here.
    AM_View_DefaultSkin::writeLaidOutControls(provider(), placed);
    const uint32_t cutoff = static_cast<uint32_t>(id("Filt1", "Cutoff"));
    // Taking one id out of the list makes the cutoff look like a parameter the panels forgot,
    // which gives the generated section exactly one known thing to supply.
    placed.erase(std::remove(placed.begin(), placed.end(), cutoff), placed.end());
    AM_View_DefaultSkin::Layout layout;
    float height = 0;
    parse(AM_View_DefaultSkin::writeKnobGraphics() +
          AM_View_DefaultSkin::writeModuleKnobs(provider(), "root", layout, height, placed));
    std::vector<AM_ViewControl*> knobs;
    viewMan().getRootView()->isOfType("Knob", knobs);
    // A single knob also shows that the panels cover the other parameters that would have become
    // knobs. The assertion must hold before front() is used.
    ASSERT_EQ(knobs.size(), 1u);
    EXPECT_EQ(knobs.front()->getParamInfo(0)->ParamID, cutoff);
    // A title is written for a module that still has a control to show, and a module whose
    // parameters are all placed gets no empty heading.
    EXPECT_NE(viewMan().getRootView()->findDescendant("Filt1 title"), nullptr);
    EXPECT_EQ(viewMan().getRootView()->findDescendant("Osc1 title"), nullptr);
}

} // namespace
