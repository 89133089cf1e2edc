// Colours and gradients: stops and their ties, HSV, tinting, pixels, alpha,
// names and copies, and the COLOUR and COL_ELEMENT lines.
#include "AM_View/AM_Colour.h"
#include "AM_View/AM_ViewMan.h"
#include "AM_View/AM_ViewMessages.h"
#include "AudioModulesFrame/foundation/AM_ScriptLine.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace
{

using qxr_test::LogCapture;

AM_Colour* stop(const char* name, uint32_t rgba, float at)
{
    auto* colour = new AM_Colour(nullptr, name, rgba);
    colour->setLocation(at);
    return colour;
}

float redAt(const AM_Colour& gradient, float at)
{
    AM_Colour c;
    c.colourAt(gradient, at);
    return c.red;
}

TEST(Gradient, APlainColourIsTheSameEverywhere)
{
    AM_Colour plain(nullptr, "P", 0x336699CCu);
    AM_Colour c;
    c.colourAt(plain, 0.7f);
    EXPECT_EQ(c.getRGBA(), 0x336699CCu);
    uint8_t pixel[4];
    plain.pixelAt(pixel, 0.7f);
    const float a = (0xCC / 255.0f) * 255.0f;
    EXPECT_EQ(pixel[3], static_cast<int>(a));
    EXPECT_EQ(pixel[2], static_cast<int>((0x33 / 255.0f) * a));
    EXPECT_EQ(pixel[0], static_cast<int>((0x99 / 255.0f) * a));
    EXPECT_FALSE(plain.isGradient());
    EXPECT_EQ(plain.getNumElements(), 1);
    EXPECT_EQ(plain.getElement(0), &plain);
    EXPECT_EQ(plain.getElement(1), nullptr);
}

TEST(Gradient, StopsInterpolateAndClampAtTheEnds)
{
    AM_Colour gradient(nullptr, "G", 0x000000FFu);
    gradient.addElement(stop("W", 0xFFFFFFFFu, 1.0f));
    EXPECT_TRUE(gradient.isGradient());
    EXPECT_FLOAT_EQ(redAt(gradient, 0.25f), 0.25f);
    EXPECT_FLOAT_EQ(redAt(gradient, -3.0f), 0.0f);
    EXPECT_FLOAT_EQ(redAt(gradient, 5.0f), 1.0f);
    uint8_t pixel[4];
    gradient.pixelAt(pixel, 1.0f);
    EXPECT_EQ(pixel[0], 255);
}

TEST(Gradient, StopsAtOneLocationMakeTheColourJump)
{
    AM_Colour gradient(nullptr, "G", 0x000000FFu);
    gradient.addElement(stop("A", 0x808080FFu, 0.5f));
    gradient.addElement(stop("B", 0xFFFFFFFFu, 0.5f));
    EXPECT_NEAR(redAt(gradient, 0.49f), 0.98f, 1e-5f); // toward B
    EXPECT_FLOAT_EQ(redAt(gradient, 0.5f), 1.0f);      // B
    // Just above 0.5 from A: no stop above, so the last stop found below.
    EXPECT_NEAR(redAt(gradient, 0.51f), 128.0f / 255.0f, 1e-5f);
}

TEST(Gradient, ALaterOwnLocationHoldsItsColourBelowIt)
{
    AM_Colour gradient(nullptr, "G", 0xFF0000FFu);
    gradient.setLocation(0.3f);
    gradient.addElement(stop("E", 0x0000FFFFu, 1.0f));
    EXPECT_FLOAT_EQ(redAt(gradient, 0.0f), 1.0f);
    EXPECT_FLOAT_EQ(redAt(gradient, 0.3f), 1.0f);
    EXPECT_LT(redAt(gradient, 0.6f), 1.0f);
}

TEST(ColourMaths, HsvConversionsShiftsAndTints)
{
    struct Case
    {
        float r, g, b, hue, saturation, value;
    };
    for (const Case& c : {Case{1, 0.5f, 0, 30, 1, 1}, Case{0.4f, 0.4f, 0.4f, 0, 0, 0.4f},
                          Case{0, 0, 1, 240, 1, 1}, Case{1, 0, 0.5f, 330, 1, 1}})
    {
        AM_Colour colour;
        colour.setRGBAf(c.r, c.g, c.b, 1);
        colour.rgbToHsv();
        EXPECT_FLOAT_EQ(colour.getHue(), c.hue) << c.r << c.g << c.b;
        EXPECT_FLOAT_EQ(colour.getSaturation(), c.saturation);
        EXPECT_FLOAT_EQ(colour.getValue(), c.value);
        colour.setRGBAf(0, 0, 0, 1);
        colour.hsvToRgb();
        EXPECT_NEAR(colour.red, c.r, 1e-6f);
        EXPECT_NEAR(colour.green, c.g, 1e-6f);
        EXPECT_NEAR(colour.blue, c.b, 1e-6f);
    }
    AM_Colour shifted;
    shifted.setHsv(10, 0.8f, 0.5f);
    shifted.shiftHsv(-30, 0.5f, 2);
    EXPECT_FLOAT_EQ(shifted.getHue(), 340);
    EXPECT_FLOAT_EQ(shifted.getSaturation(), 1);
    EXPECT_FLOAT_EQ(shifted.getValue(), 1);
    shifted.shiftHsv(30, -5, -5);
    EXPECT_FLOAT_EQ(shifted.getHue(), 10);
    EXPECT_FLOAT_EQ(shifted.getSaturation(), 0);

    AM_Colour grey;
    grey.setRGBAf(0.2f, 0.2f, 0.2f, 0.7f);
    AM_Colour halfBlue;
    halfBlue.setRGBAf(0, 0, 1, 0.5f);
    grey.colourise(halfBlue);
    const float k = std::sqrt(3 * 0.04f) * 0.5f;
    EXPECT_FLOAT_EQ(grey.blue, k + 0.1f);
    EXPECT_FLOAT_EQ(grey.red, 0.1f);
    EXPECT_FLOAT_EQ(grey.alpha, 0.7f);
}

TEST(ColourMaths, PixelsAlphaAndTransparency)
{
    AM_Colour colour;
    colour.setFromPixel(0x80402010u); // premultiplied a 0x80, r 0x40, g 0x20, b 0x10
    EXPECT_FLOAT_EQ(colour.alpha, 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(colour.red, 0.5f);
    uint8_t pixel[4];
    colour.toPixel(pixel);
    EXPECT_EQ(pixel[3], 128);
    EXPECT_EQ(pixel[2], 64);
    AM_Colour clear;
    clear.setRGBAf(0.3f, 0.3f, 0.3f, 0.0f);
    clear.unpremultiply();
    EXPECT_FLOAT_EQ(clear.red, 0.3f);

    AM_Colour gradient(nullptr, "G", 0xFFFFFFFFu);
    for (int i = 0; i < 3; ++i)
        gradient.addElement(stop(nullptr, 0xFFFFFFFFu, 0.5f));
    EXPECT_FALSE(gradient.isTransparent(false));
    gradient.getElement(1)->alpha = 0.9f;
    EXPECT_TRUE(gradient.isTransparent(false));
    gradient.getElement(1)->alpha = 1.0f;
    gradient.scaleAlpha(0.5f);
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(gradient.getElement(i)->alpha, 0.5f) << i;
}

TEST(ColourNames, AutomaticNamesSkipTakenOnesAndCountEveryNamedColour)
{
    AM_ViewMan viewMan;
    const int32_t counter = AM_Colour::colourCounter();
    // After these two the counter is counter + 2, and that name is taken.
    const std::string taken = "Gradient " + std::to_string(counter + 2);
    viewMan.addColour(new AM_Colour(&viewMan, taken.c_str()));
    viewMan.addColour(new AM_Colour(&viewMan, "Gradient 1"));
    LogCapture log;
    auto* made = new AM_Colour(&viewMan, "GRADIENT");
    viewMan.addColour(made);
    EXPECT_TRUE(log.contains("Colour '" + taken + "' already exists!"));
    EXPECT_TRUE(log.contains("Colour 'Gradient 1' already exists!"));
    EXPECT_EQ(AM_Colour::colourCounter(), counter + 3);
    EXPECT_STREQ(made->getName(), taken == "Gradient 2" ? "Gradient 3" : "Gradient 2");
    EXPECT_NE(made->getKind() & AM_ViewKind::kColour, 0u);
    EXPECT_EQ(AM_Colour().getKind() & AM_ViewKind::kColour, 0u);
    EXPECT_STREQ(AM_Colour().getName(), "plain colour");
    AM_Colour unnamed(nullptr, nullptr, 0xFFu);
    EXPECT_EQ(std::string(unnamed.getName()), "Colour " + std::to_string(counter + 3));
}

TEST(ColourNames, ACopyNamesItselfAndCopiesTheElements)
{
    AM_ViewMan viewMan;
    AM_Colour gradient(&viewMan, "G", 0x11223344u);
    gradient.addElement(stop("E1", 0xFFFFFFFFu, 0.2f));
    gradient.addElement(stop("E2", 0x000000FFu, 0.9f));
    LogCapture log;
    AM_Colour copy(gradient, &viewMan);
    EXPECT_STREQ(copy.getName(), "Copy of G");
    EXPECT_TRUE(log.contains("created Copy of G"));
    ASSERT_EQ(copy.getNumElements(), 3);
    EXPECT_STREQ(copy.getElement(1)->getName(), "Copy of E1");
    EXPECT_STREQ(copy.getElement(2)->getName(), "Copy of E2");
    EXPECT_TRUE(copy.getElement(2)->isElement());
    EXPECT_FLOAT_EQ(copy.getElement(2)->getLocation(), 0.9f);
    EXPECT_EQ(copy.getRGBA(), 0x11223344u);
    EXPECT_NE(copy.getNumber(), gradient.getNumber());

    AM_Colour working(gradient);
    EXPECT_STREQ(working.getName(), "G");
    EXPECT_EQ(working.getNumber(), gradient.getNumber());
    EXPECT_FALSE(working.isGradient());
}

std::string lineOf(const AM_Colour& colour)
{
    std::string text;
    colour.writeScript(&text);
    return text;
}

TEST(ColourLines, WordsAreLowerCaseHexAndLocationsHaveSixDecimals)
{
    AM_Colour red(nullptr, "X", 0xFF0000FFu);
    EXPECT_EQ(lineOf(red), "\n\nCOLOUR name='X' rgba='ff0000ff'");
    red.setLocation(0.5f);
    EXPECT_EQ(lineOf(red), "\n\nCOLOUR name='X' rgba='ff0000ff' location='0.500000'");
    AM_Colour black(nullptr, "Black", 0x000000FFu);
    EXPECT_EQ(lineOf(black), "\n\nCOLOUR name='Black' rgba='ff'");
    AM_Colour half(nullptr, "Half", 0xFFFFFFFFu);
    half.alpha = 0.5f;
    EXPECT_EQ(lineOf(half), "\n\nCOLOUR name='Half' rgba='ffffff7f'");
    AM_Colour gradient(nullptr, "G", 0xFFFFFFFFu);
    gradient.addElement(stop("E", 0x00FF00FFu, 0.25f));
    EXPECT_EQ(lineOf(*gradient.getElement(1)),
              "\n\nCOL_ELEMENT name='E' parent='G' rgba='ff00ff' location='0.250000'");
    black.writeScript(nullptr);
}

// Reads one line of text into the view manager.
bool readLine(AM_ViewMan& viewMan, const char* text)
{
    AM_ScriptLine line;
    int32_t cursor = 0;
    line.read(cursor, text, static_cast<int32_t>(std::strlen(text)));
    return viewMan.readColourLine(line);
}

TEST(ColourLines, WrittenSkinsReadBackToTheSameColours)
{
    AM_ViewMan source;
    auto* gradient = new AM_Colour(&source, "Back", 0x102030FFu);
    gradient->addElement(stop("Back mid", 0x405060FFu, 0.5f));
    source.addColour(gradient);
    auto* half = new AM_Colour(&source, "Half", 0xFFFFFFFFu);
    half->alpha = 0.5f;
    source.addColour(half);
    std::string skin;
    source.writeColours(skin);
    EXPECT_EQ(skin, "\n\nCOLOUR name='Back' rgba='102030ff'"
                    "\n\nCOL_ELEMENT name='Back mid' parent='Back' rgba='405060ff' "
                    "location='0.500000'"
                    "\n\nCOLOUR name='Half' rgba='ffffff7f'");

    AM_ViewMan target;
    size_t start = 0;
    while ((start = skin.find("COL", start)) != std::string::npos)
    {
        const size_t end = skin.find('\n', start);
        EXPECT_TRUE(readLine(target, skin.substr(start, end - start).c_str()));
        start = end == std::string::npos ? skin.size() : end;
    }
    ASSERT_NE(target.findColour("Back mid"), nullptr);
    EXPECT_TRUE(target.findColour("Back mid")->isElement());
    EXPECT_EQ(target.findColour("Back")->getNumElements(), 2);
    EXPECT_FLOAT_EQ(target.findColour("Back mid")->getLocation(), 0.5f);
    EXPECT_FLOAT_EQ(target.findColour("Half")->alpha, 127.0f / 255.0f);
    EXPECT_EQ(target.findColour(nullptr), target.findColour("Back"));
}

TEST(ColourLines, LinesWithoutNameWordOrParentAreIgnored)
{
    AM_ViewMan viewMan;
    LogCapture log;
    EXPECT_FALSE(readLine(viewMan, "COLOUR name='A' rgba='0'"));
    EXPECT_FALSE(readLine(viewMan, "COLOUR rgba='ff'"));
    EXPECT_FALSE(readLine(viewMan, "COL_ELEMENT name='E' parent='None' rgba='ff'"));
    EXPECT_FALSE(readLine(viewMan, "GRAPHIC name='A'"));
    EXPECT_EQ(viewMan.findColour(nullptr), nullptr);
    EXPECT_TRUE(readLine(viewMan, "COLOUR name='A' rgba='ff'"));
    EXPECT_TRUE(readLine(viewMan, "COLOUR name='A' rgba='ff0000ff' location='0.25'"));
    ASSERT_NE(viewMan.findColour("A"), nullptr);
    EXPECT_EQ(viewMan.findColour("A")->getRGBA(), 0xFF0000FFu); // updated, not doubled
    EXPECT_EQ(viewMan.findColour("A")->getNext(), nullptr);
    EXPECT_FLOAT_EQ(viewMan.findColour("A")->getLocation(), 0.25f);
}

TEST(ColourLines, MessageThirtyNineWritesOnlyColoursSavedToScripts)
{
    AM_ViewMan viewMan;
    auto* first = new AM_Colour(&viewMan, "First", 0xFFu);
    auto* hidden = new AM_Colour(&viewMan, "Hidden", 0xFFu);
    hidden->setScriptFlags(true, true, false);
    viewMan.addColour(first);
    viewMan.addColour(hidden);
    std::string skin;
    viewMan.writeColours(skin);
    EXPECT_EQ(skin, "\n\nCOLOUR name='First' rgba='ff'");
}

} // namespace
