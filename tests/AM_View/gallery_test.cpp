// A picture of the drawing core for the eye: every shape kind and the blend
// modes on a dark background, written as a screenshot (the numbers are
// checked by the other tests; this one only checks that it drew).
#include "AM_View/AM_BlendModes.h"
#include "TestContext.h"

#include <gtest/gtest.h>

namespace
{

using qxr_test::TestContext;

TEST(DrawingGallery, ShapesAndBlendModes)
{
    TestContext context(420, 300);
    context.setColour(0x202830FFu);
    context.fillRect({0, 0, 420, 300});

    AM_Colour gradient(nullptr, "G", 0xFF4020FFu);
    gradient.addElement(new AM_Colour(nullptr, "E", 0x2040FFFFu));
    gradient.getElement(1)->setLocation(1.0f);
    context.setPaint(&gradient);
    context.fillRect({10, 10, 80, 120});

    context.setColour(0xF0F0F0FFu);
    for (int i = 0; i < 6; ++i)
        context.drawLine({110.0f, 15.0f + i * 20.0f}, {200.0f, 25.0f + i * 22.0f}, 0.5f + i);
    context.frameRect({215, 12, 60, 50}, 3.0f);
    context.drawCircle({245, 100}, 28, 2.0f);
    context.setColour(0x40E080C0u);
    context.fillCircle({330, 60}, 45);
    context.setColour(0xFFD040FFu);
    context.drawArc({330, 60}, 20, 40, 300, 60);

    const AM_Path wave = {{{{20, 200}, {60, 140}, {100, 260}, {140, 200}}},
                          {{{140, 200}, {180, 140}, {220, 260}, {260, 200}}}};
    context.setColour(0x80C0FFFFu);
    context.drawPath(wave, 4.0f, false);
    std::vector<AM_Point> zigzag;
    zigzag.reserve(12);
    for (int i = 0; i < 12; ++i)
        zigzag.push_back({280.0f + i * 11.0f, i % 2 ? 150.0f : 190.0f});
    context.setColour(0xFF80A0FFu);
    context.drawPolyline(zigzag.data(), static_cast<int>(zigzag.size()), 3.0f, false);

    // One swatch per blend mode: an orange disc drawn in that mode over a
    // blue and grey background.
    TestContext disc(28, 28);
    disc.setColour(0xFF9020D0u);
    disc.fillCircle({14, 14}, 12);
    for (int mode = 1; mode < AM_BlendMode::kCount; ++mode)
    {
        const float x = 8.0f + (mode - 1) * 34.0f;
        context.setBlendMode(1);
        context.setColour(0x3050C0FFu);
        context.fillRect({x, 250, 30, 15});
        context.setColour(0xA0A0A0FFu);
        context.fillRect({x, 265, 30, 15});
        disc.drawContext(&context, {x + 1, 251, 28, 28}, mode);
    }
    EXPECT_TRUE(context.screenshot("drawing_gallery"));
    EXPECT_NE(context.at(50, 70), context.at(50, 12)); // the gradient runs
}

} // namespace
