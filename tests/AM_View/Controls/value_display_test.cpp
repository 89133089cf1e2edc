// The value display over a fake engine: the number and seconds formats,
// the "Text Format" and "Decimal Places" script values, polling without
// needless redraws, the value graphic, and displays without a parameter or
// a range.
#include "AM_View/AM_Graphic.h"
#include "AM_View/Controls/AM_View_ValueDisplay.h"
#include "AM_View/Controls/ControlsRig.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace
{

// Checks the static formatter from a table of rows, then drives real display controls built by a
// fixture over a fake parameter provider. The tests change state through provider.setValue,
// setProperty and setGraphic, and read the outcome from currentText, the invalidation count, the
// log, or what a recording graphic or context was given. The text follows the provider at once,
// while a redraw is requested by timer(), so a test that expects one has to call it after
// setValue.
TEST(ValueDisplayFormat, NumbersAndSecondsAreFormattedAsTheSkinAsks)
{
    using D = AM_View_ValueDisplay;
    struct Row
    {
        float v;
        int32_t places;
        uint32_t format;
        const char* text;
    };
    // Plain numbers are rounded, not cut: 0.6 with no decimals gives "1". Seconds whose magnitude
    // is below 1 become milliseconds, so -0.5 gives "-500ms". Places are held to 0..10: -3 acts as
    // 0 and 99 as 10. An unknown format such as 7 yields an empty text.
    for (const Row& row :
         {Row{0.5f, 2, D::kNone, "0.50"}, Row{0.4f, 0, D::kNone, "0"}, Row{0.6f, 0, D::kNone, "1"},
          Row{0.25f, 0, D::kSeconds, "250ms"}, Row{1.0f, 0, D::kSeconds, "1s"},
          Row{2.5f, 1, D::kSeconds, "2.5s"}, Row{1.5f, 1, D::kSeconds, "1.5s"},
          Row{-0.5f, 0, D::kSeconds, "-500ms"}, Row{0.5f, 2, 7, ""}, Row{0.6f, -3, D::kNone, "1"},
          Row{1.0f, 99, D::kNone, "1.0000000000"}})
        EXPECT_EQ(D::formatValue(row.v, row.places, row.format), row.text)
            << row.v << " " << row.places << " " << row.format;
}

class ValueDisplays : public qxr_test::FakeEngineRig
{
protected:
    void SetUp() override
    {
        FakeEngineRig::SetUp();
        const int32_t module = provider.addModule("Env");
        attack = static_cast<int32_t>(
            provider.addParameter(module, "Attack", AM_ParamType::kFloat, 0, 10, 0.5f).ParamID);
        // Minimum and maximum are both 0, which makes this the parameter without a range.
        flat = static_cast<int32_t>(
            provider.addParameter(module, "Flat", AM_ParamType::kMeter, 0, 0, 0).ParamID);
        open();
    }
    // A negative parameter leaves port 0 unconnected.
    AM_View_ValueDisplay& display(int32_t parameter)
    {
        AM_View_ValueDisplay& d = add<AM_View_ValueDisplay>({10, 10, 64, 12});
        d.setEditMode(false);
        if (parameter >= 0)
            d.connectParameterPort(0, provider.getParamInfo(parameter, false));
        return d;
    }
    int32_t attack = 0, flat = 0;
};

TEST_F(ValueDisplays, TheTextFormatNameIsCaseSensitiveAndDecimalsAreRead)
{
    AM_View_ValueDisplay& d = display(attack);
    d.setProperty("Text Format", 0, "seconds");
    EXPECT_EQ(d.getTextFormat(), AM_View_ValueDisplay::kNone);
    d.setProperty("Text Format", 0, "Seconds");
    EXPECT_EQ(d.getTextFormat(), AM_View_ValueDisplay::kSeconds);
    EXPECT_EQ(d.currentText(), "500ms");
    // Back to plain numbers first, so that the two decimals apply to 0.5 itself and not to 500
    // milliseconds.
    d.setProperty("Text Format", 0, "None");
    d.setProperty("Decimal Places", 0, "2");
    EXPECT_EQ(d.currentText(), "0.50");
    qxr_test::LogCapture log;
    d.setProperty("Decimal Places", 0, "12");
    EXPECT_TRUE(log.contains("Decimal Places 12 outside 0..10"));
    EXPECT_EQ(d.currentText(), "0.5000000000");
}

TEST_F(ValueDisplays, OnlyAChangedValueRedrawsAndTheTextIsReadAfresh)
{
    AM_View_ValueDisplay& d = display(attack);
    EXPECT_TRUE(d.hasTimer());
    // Each call runs one poll and so uses up a pending change: after setValue the first call
    // reports true and the next false.
    const auto redraws = [&]
    {
        const uint32_t before = d.getInvalidationCount();
        d.timer();
        return d.getInvalidationCount() != before;
    };
    EXPECT_FALSE(redraws()) << "the default is what it shows after connecting";
    provider.setValue(attack, 2.0f);
    EXPECT_EQ(d.currentText(), "2") << "the text follows the provider before the timer";
    EXPECT_TRUE(redraws());
    EXPECT_FALSE(redraws());
    EXPECT_FLOAT_EQ(d.getShownValue(), 2.0f);
}

TEST_F(ValueDisplays, AValueGraphicReplacesTheTextAndAnUnconnectedDisplayDrawsNoText)
{
    struct Noting : AM_Graphic
    {
        using AM_Graphic::AM_Graphic;
        void paint(AM_Context*, const AM_Rect&, float v, float, float, AM_Colour*,
                   AM_Colour*) override
        {
            values.push_back(v);
        }
        std::vector<float> values;
    };
    AM_View_ValueDisplay& withGraphic = display(attack);
    auto* graphic = new Noting(viewMan.get(), 0);
    viewMan->addGraphic(graphic);
    withGraphic.setGraphic(graphic, 1);
    provider.setValue(attack, 2.5f);
    withGraphic.timer();
    qxr_test::MeasuringContext context(200, 100);
    withGraphic.draw(&context);
    ASSERT_EQ(graphic->values.size(), 1u);
    // The graphic gets the position within the range, not the value: (2.5 - 0) / (10 - 0) = 0.25.
    EXPECT_FLOAT_EQ(graphic->values[0], 0.25f);
    EXPECT_TRUE(context.drawn.empty());

    AM_View_ValueDisplay& unconnected = display(-1);
    EXPECT_FALSE(unconnected.hasTimer());
    unconnected.draw(&context);
    EXPECT_TRUE(context.drawn.empty());
    withGraphic.setGraphic(nullptr, 1);
    withGraphic.draw(&context);
    // 2.5 is an exact tie at zero decimals and goes to the even digit, hence "2" and not "3".
    EXPECT_EQ(context.drawn, std::vector<std::string>{"2"});
}

TEST_F(ValueDisplays, AParameterWithoutRangeIsLoggedAndItsGraphicShowsTheStart)
{
    // The capture has to exist before display(), because connecting the parameter is what logs the
    // message.
    qxr_test::LogCapture log;
    AM_View_ValueDisplay& d = display(flat);
    EXPECT_TRUE(log.contains("has no range"));
    struct Noting : AM_Graphic
    {
        using AM_Graphic::AM_Graphic;
        void paint(AM_Context*, const AM_Rect&, float v, float, float, AM_Colour*,
                   AM_Colour*) override
        {
            at = v;
        }
        // Starts outside the expected result, so a paint that never happened can't pass for a
        // painted 0.
        float at = -1.0f;
    };
    auto* graphic = new Noting(viewMan.get(), 0);
    viewMan->addGraphic(graphic);
    d.setGraphic(graphic, 1);
    qxr_test::MeasuringContext context(200, 100);
    d.draw(&context);
    // Scaling by a range of 0..0 would divide zero by zero; the graphic must get 0 instead.
    EXPECT_FLOAT_EQ(graphic->at, 0.0f);
}

} // namespace
