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

// Builds a gradient stop with no view manager behind it. Each caller hands the raw pointer
// straight to addElement, and nothing here deletes it. A null name is allowed too, as the alpha
// test does.
AM_Colour* stop(const char* name, uint32_t rgba, float at)
{
    auto* colour = new AM_Colour(nullptr, name, rgba);
    colour->setLocation(at);
    return colour;
}

// colourAt writes its result into the object it is called on, so a scratch colour takes the sample
// and the gradient can stay const. Red alone tells the position, since the gradients sampled here
// run between greys or from red to blue.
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
    // The expected bytes repeat the float steps, so that the cast to int cuts them at the same
    // place. Pixels are premultiplied and stored blue first: with alpha 204, red 51 becomes 0.2 *
    // 204 = 40.8, cut to 40, and blue 153 becomes 122.4, cut to 122.
    const float a = (0xCC / 255.0f) * 255.0f;
    EXPECT_EQ(pixel[3], static_cast<int>(a));
    EXPECT_EQ(pixel[2], static_cast<int>((0x33 / 255.0f) * a));
    EXPECT_EQ(pixel[0], static_cast<int>((0x99 / 255.0f) * a));
    EXPECT_FALSE(plain.isGradient());
    // A colour counts as its own element 0, so even a plain one has one element. An index past the
    // end gives null, not a clamped element.
    EXPECT_EQ(plain.getNumElements(), 1);
    EXPECT_EQ(plain.getElement(0), &plain);
    EXPECT_EQ(plain.getElement(1), nullptr);
}

TEST(Gradient, StopsInterpolateAndClampAtTheEnds)
{
    AM_Colour gradient(nullptr, "G", 0x000000FFu);
    gradient.addElement(stop("W", 0xFFFFFFFFu, 1.0f));
    EXPECT_TRUE(gradient.isGradient());
    // The gradient's own colour is the stop at location 0. Black at 0 and white at 1 give red 0.25
    // at 0.25, and places outside that range take the nearer end.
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
    // Approached from below, the target is the stop added last at the shared location: 0.49 / 0.5
    // = 0.98 of the way from black to white. Blending toward A would give about 0.49 instead.
    EXPECT_NEAR(redAt(gradient, 0.49f), 0.98f, 1e-5f); // toward B
    EXPECT_FLOAT_EQ(redAt(gradient, 0.5f), 1.0f);      // B
    // Just above 0.5 from A: no stop above, so the last stop found below.
    EXPECT_NEAR(redAt(gradient, 0.51f), 128.0f / 255.0f, 1e-5f);
}

TEST(Gradient, ALaterOwnLocationHoldsItsColourBelowIt)
{
    AM_Colour gradient(nullptr, "G", 0xFF0000FFu);
    // Moves the gradient's own stop away from 0. Below 0.3 there is no lower stop to blend with,
    // so red stays 1. At 0.6 the blend is 0.3 / 0.7 of the way to blue, which leaves red at about
    // 0.57.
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
    // The cases cover the branches of the hue: orange between red and green, a grey without hue or
    // saturation, pure blue, and a red leaning to blue whose hue of -30 has to wrap to 330.
    for (const Case& c : {Case{1, 0.5f, 0, 30, 1, 1}, Case{0.4f, 0.4f, 0.4f, 0, 0, 0.4f},
                          Case{0, 0, 1, 240, 1, 1}, Case{1, 0, 0.5f, 330, 1, 1}})
    {
        AM_Colour colour;
        colour.setRGBAf(c.r, c.g, c.b, 1);
        colour.rgbToHsv();
        EXPECT_FLOAT_EQ(colour.getHue(), c.hue) << c.r << c.g << c.b;
        EXPECT_FLOAT_EQ(colour.getSaturation(), c.saturation);
        EXPECT_FLOAT_EQ(colour.getValue(), c.value);
        // Blacking out red, green and blue proves that hsvToRgb rebuilds them from the stored HSV
        // fields. It also means setRGBAf must leave those fields alone.
        colour.setRGBAf(0, 0, 0, 1);
        colour.hsvToRgb();
        EXPECT_NEAR(colour.red, c.r, 1e-6f);
        EXPECT_NEAR(colour.green, c.g, 1e-6f);
        EXPECT_NEAR(colour.blue, c.b, 1e-6f);
    }
    AM_Colour shifted;
    shifted.setHsv(10, 0.8f, 0.5f);
    // The shifts are added, hue wraps and the other two clamp. 10 - 30 = -20 becomes 340,
    // saturation 0.8 + 0.5 stops at 1, and value stops at 1 as well. The next shift takes 340 + 30
    // = 370 back to 10.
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
    // The tint is scaled by the length of the grey as a vector, sqrt(3 * 0.2 * 0.2) = 0.346, times
    // the tint's alpha 0.5. Half of the old grey, 0.1, is added on top, so blue ends near 0.273
    // while red keeps just the 0.1. The grey's own alpha is not blended.
    const float k = std::sqrt(3 * 0.04f) * 0.5f;
    EXPECT_FLOAT_EQ(grey.blue, k + 0.1f);
    EXPECT_FLOAT_EQ(grey.red, 0.1f);
    EXPECT_FLOAT_EQ(grey.alpha, 0.7f);
}

TEST(ColourMaths, EveryByteColourKeepsItsWordThroughHsvAndBack)
{
    // The HSV fields of the colour editor rebuild red, green and blue on
    // every step; a colour whose HSV did not change keeps its word.
    int32_t changed = 0;
    std::string first;
    // Steps of 3, 5 and 7 sample about 165,000 words instead of 16 million, which keeps the test
    // quick while the channels still meet in many different orders and ratios.
    for (int r = 0; r < 256; r += 3)
        for (int g = 0; g < 256; g += 5)
            for (int b = 0; b < 256; b += 7)
            {
                const uint32_t word = static_cast<uint32_t>(r << 24 | g << 16 | b << 8 | 0xFF);
                AM_Colour colour(nullptr, "C", word);
                colour.rgbToHsv();
                colour.hsvToRgb();
                if (colour.getRGBA() == word)
                    continue;
                // Keeps the first mismatch alone and counts the rest, so a broken conversion gives
                // one readable failure instead of thousands.
                if (changed++ == 0)
                    first = std::to_string(r) + " " + std::to_string(g) + " " + std::to_string(b);
            }
    EXPECT_EQ(changed, 0) << "first: " << first;
    AM_Colour half;
    half.setRGBAf(0.5f, 0.999f, 0.0039f, 0.5f);
    // 0.5 * 255 = 127.5 gives 7F, 0.999 * 255 = 254.7 gives FE and 0.0039 * 255 = 0.99 gives 00.
    // Rounding to nearest would give 80FF0180, so the exact round trip above must not come from
    // rounding everything.
    EXPECT_EQ(half.getRGBA(), 0x7FFE007Fu) << "otherwise still cut toward zero";
}

TEST(ColourMaths, PixelsAlphaAndTransparency)
{
    AM_Colour colour;
    colour.setFromPixel(0x80402010u); // premultiplied a 0x80, r 0x40, g 0x20, b 0x10
    EXPECT_FLOAT_EQ(colour.alpha, 128.0f / 255.0f);
    // Reading a pixel divides the alpha out again: 0x40 / 0x80 = 0.5. toPixel multiplies it back
    // in, 0.5 * 128 = 64.
    EXPECT_FLOAT_EQ(colour.red, 0.5f);
    uint8_t pixel[4];
    colour.toPixel(pixel);
    EXPECT_EQ(pixel[3], 128);
    EXPECT_EQ(pixel[2], 64);
    AM_Colour clear;
    clear.setRGBAf(0.3f, 0.3f, 0.3f, 0.0f);
    // With alpha 0 there is nothing to divide by, so the channels have to stay as they are.
    clear.unpremultiply();
    EXPECT_FLOAT_EQ(clear.red, 0.3f);

    AM_Colour gradient(nullptr, "G", 0xFFFFFFFFu);
    for (int i = 0; i < 3; ++i)
        gradient.addElement(stop(nullptr, 0xFFFFFFFFu, 0.5f));
    EXPECT_FALSE(gradient.isTransparent(false));
    gradient.getElement(1)->alpha = 0.9f;
    // One stop below full alpha is enough to make the whole gradient count as transparent, even
    // though the gradient's own colour is opaque.
    EXPECT_TRUE(gradient.isTransparent(false));
    gradient.getElement(1)->alpha = 1.0f;
    // Scaling reaches the gradient's own colour as well as its three stops, hence the loop from 0
    // to 3.
    gradient.scaleAlpha(0.5f);
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(gradient.getElement(i)->alpha, 0.5f) << i;
}

TEST(ColourNames, AutomaticNamesSkipTakenOnesAndCountEveryNamedColour)
{
    AM_ViewMan viewMan;
    // The counter is shared by all colours of the process and other tests move it, so the
    // expectations below are relative to this starting value.
    const int32_t counter = AM_Colour::colourCounter();
    // After these two the counter is counter + 2, and that name is taken.
    const std::string taken = "Gradient " + std::to_string(counter + 2);
    viewMan.addColour(new AM_Colour(&viewMan, taken.c_str()));
    viewMan.addColour(new AM_Colour(&viewMan, "Gradient 1"));
    LogCapture log;
    // The name "GRADIENT" asks for an automatic one. The first try uses the counter, which is
    // taken, and the search then starts from 1, which is taken too; the log shows both clashes.
    auto* made = new AM_Colour(&viewMan, "GRADIENT");
    viewMan.addColour(made);
    EXPECT_TRUE(log.contains("Colour '" + taken + "' already exists!"));
    EXPECT_TRUE(log.contains("Colour 'Gradient 1' already exists!"));
    EXPECT_EQ(AM_Colour::colourCounter(), counter + 3);
    // The first free number is 2, unless the counter started at 0: then the taken name is itself
    // "Gradient 2" and the search goes on to 3.
    EXPECT_STREQ(made->getName(), taken == "Gradient 2" ? "Gradient 3" : "Gradient 2");
    EXPECT_NE(made->getKind() & AM_ViewKind::kColour, 0u);
    EXPECT_EQ(AM_Colour().getKind() & AM_ViewKind::kColour, 0u);
    EXPECT_STREQ(AM_Colour().getName(), "plain colour");
    AM_Colour unnamed(nullptr, nullptr, 0xFFu);
    // The counter still stands at counter + 3, because the default-built colours above do not
    // count.
    EXPECT_EQ(std::string(unnamed.getName()), "Colour " + std::to_string(counter + 3));
}

TEST(ColourNames, ATakenNameGetsTheFirstFreeNumberWithinTheNameSize)
{
    AM_ViewMan viewMan;
    // 31 characters fill a name completely, so a suffix fits only if the end is cut: 29 letters
    // plus " 2" make 31 again.
    const std::string full(31, 'x');
    for (const char* name : {"Sky", "Sky 2", full.c_str()})
        viewMan.addColour(new AM_Colour(&viewMan, name, 0xFFu));
    AM_Colour sky(&viewMan, "Sky");
    sky.addElement(new AM_Colour(&viewMan, "Sky 2"));
    sky.takeFreeNames(&viewMan);
    EXPECT_STREQ(sky.getName(), "Sky 3");
    // The suffix goes after the whole old name. A number already at its end is not counted up.
    EXPECT_STREQ(sky.getElement(1)->getName(), "Sky 2 2") << "elements too";
    AM_Colour cut(&viewMan, full.c_str());
    cut.takeFreeNames(&viewMan);
    EXPECT_EQ(std::string(cut.getName()), std::string(29, 'x') + " 2");
    AM_Colour free(&viewMan, "Free");
    free.takeFreeNames(&viewMan);
    EXPECT_STREQ(free.getName(), "Free");
    AM_Colour* listed = viewMan.findColour("Sky");
    listed->takeFreeNames(&viewMan);
    EXPECT_STREQ(listed->getName(), "Sky") << "a colour does not clash with itself";
}

TEST(ColourNames, ACopyNamesItselfAndCopiesTheElements)
{
    AM_ViewMan viewMan;
    AM_Colour gradient(&viewMan, "G", 0x11223344u);
    gradient.addElement(stop("E1", 0xFFFFFFFFu, 0.2f));
    gradient.addElement(stop("E2", 0x000000FFu, 0.9f));
    LogCapture log;
    // Copying with a view manager makes a new colour: new number, "Copy of" names and its own
    // copies of the stops. The plain copy further down keeps name and number but leaves the stops
    // behind.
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
    // The word is written without leading zeros, so 000000ff shrinks to ff and a reader must fill
    // up from the left.
    EXPECT_EQ(lineOf(black), "\n\nCOLOUR name='Black' rgba='ff'");
    AM_Colour half(nullptr, "Half", 0xFFFFFFFFu);
    half.alpha = 0.5f;
    EXPECT_EQ(lineOf(half), "\n\nCOLOUR name='Half' rgba='ffffff7f'");
    AM_Colour gradient(nullptr, "G", 0xFFFFFFFFu);
    gradient.addElement(stop("E", 0x00FF00FFu, 0.25f));
    EXPECT_EQ(lineOf(*gradient.getElement(1)),
              "\n\nCOL_ELEMENT name='E' parent='G' rgba='ff00ff' location='0.250000'");
    // A null target has to be accepted; the check is simply that this returns.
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
    // Stops are written directly after their gradient, because a COL_ELEMENT line is refused when
    // its parent is not known yet.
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
        // Going on from the line's end keeps a "COL" inside a name from being taken for a new
        // line. The last line has no newline, so the search jumps to the end of the text and
        // stops.
        start = end == std::string::npos ? skin.size() : end;
    }
    ASSERT_NE(target.findColour("Back mid"), nullptr);
    EXPECT_TRUE(target.findColour("Back mid")->isElement());
    EXPECT_EQ(target.findColour("Back")->getNumElements(), 2);
    EXPECT_FLOAT_EQ(target.findColour("Back mid")->getLocation(), 0.5f);
    // Half alpha comes back as 127 / 255, not 0.5, since the written byte was cut to 7f.
    EXPECT_FLOAT_EQ(target.findColour("Half")->alpha, 127.0f / 255.0f);
    EXPECT_EQ(target.findColour(nullptr), target.findColour("Back"));
}

// Reads every line of a skin text, as the skin interpreter walks it.
void readSkin(AM_ViewMan& viewMan, const std::string& skin)
{
    AM_ScriptLine line;
    int32_t cursor = 0;
    const auto length = static_cast<int32_t>(skin.size());
    while (cursor < length)
    {
        const int32_t before = cursor;
        line.read(cursor, skin.c_str(), length);
        // A read that does not move the cursor would repeat forever, so it ends the loop.
        if (cursor <= before)
            break;
        viewMan.readColourLine(line);
    }
}

TEST(ColourLines, TransparentBlackAndAnyNameTheEditorTakesReadBack)
{
    // A fade to fully transparent black is written with the word 0; a rename
    // may put quotes and slashes into names, which the lines must survive.
    AM_ViewMan source;
    auto* fade = new AM_Colour(&source, "Dusk's glow", 0xFF8000FFu);
    fade->addElement(stop("Out // clear", 0x00000000u, 1.0f));
    source.addColour(fade);
    source.addColour(new AM_Colour(&source, "Clear", 0x00000000u));
    source.addColour(new AM_Colour(&source, "a/*b", 0x10203040u));
    std::string skin;
    source.writeColours(skin);

    AM_ViewMan target;
    readSkin(target, skin);
    const AM_Colour* read = target.findColour("Dusks glow");
    ASSERT_NE(read, nullptr) << skin;
    EXPECT_EQ(read->getRGBA(), 0xFF8000FFu);
    ASSERT_EQ(read->getNumElements(), 2) << skin;
    const AM_Colour* out = dynamic_cast<const AM_Colour*>(read->getFirstChild());
    EXPECT_STREQ(out->getName(), "Out / clear");
    // A word of 0 is a valid colour and must not be mistaken for a missing rgba.
    EXPECT_EQ(out->getRGBA(), 0u);
    EXPECT_TRUE(out->isElement());
    EXPECT_FLOAT_EQ(out->getLocation(), 1.0f);
    ASSERT_NE(target.findColour("Clear"), nullptr) << skin;
    EXPECT_EQ(target.findColour("Clear")->getRGBA(), 0u);
    ASSERT_NE(target.findColour("a/b"), nullptr) << skin;
    EXPECT_EQ(target.findColour("a/b")->getRGBA(), 0x10203040u);

    // The text read back writes the same text again.
    std::string again;
    target.writeColours(again);
    // Names already shortened pass through unchanged, so saving a skin repeatedly does not alter
    // it further.
    EXPECT_EQ(again, skin);
}

TEST(ColourLines, LinesWithoutNameWordOrParentAreIgnored)
{
    AM_ViewMan viewMan;
    LogCapture log;
    // Each line misses one thing: the word, a readable hex word, the name, a known parent, or a
    // colour keyword. None may leave a colour behind, so the null lookup, which otherwise gives
    // the first colour, finds nothing.
    EXPECT_FALSE(readLine(viewMan, "COLOUR name='A'"));
    EXPECT_FALSE(readLine(viewMan, "COLOUR name='A' rgba='zz'"));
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

TEST(ColourLines, AnElementLineNeverTakesOverAColourOfAnotherPlace)
{
    AM_ViewMan viewMan;
    LogCapture log;
    // The last three lines each reuse a name from another place: Sun is a colour of its own, End
    // belongs to Ramp and not to Sky, and End is a stop and not a top-level colour. Each must be
    // refused without changing the holder of the name.
    readSkin(viewMan, "COLOUR name='Sun' rgba='f0c020ff'\n"
                      "COLOUR name='Ramp' rgba='ff0000ff'\n"
                      "COL_ELEMENT name='End' parent='Ramp' rgba='0000ffff' location='1.0'\n"
                      "COLOUR name='Sky' rgba='3080e0ff'\n"
                      "COL_ELEMENT name='Sun' parent='Ramp' rgba='ff' location='0.5'\n"
                      "COL_ELEMENT name='End' parent='Sky' rgba='ff' location='0.5'\n"
                      "COLOUR name='End' rgba='ff'\n");
    const AM_Colour* sun = viewMan.findColour("Sun");
    EXPECT_FALSE(sun->isElement());
    EXPECT_EQ(sun->getRGBA(), 0xF0C020FFu);
    EXPECT_EQ(viewMan.findColour("Ramp")->getNumElements(), 2);
    EXPECT_EQ(viewMan.findColour("End")->getRGBA(), 0x0000FFFFu);
    EXPECT_FALSE(viewMan.findColour("Sky")->isGradient());

    // The same lines read again update the colours in their places.
    readSkin(viewMan, "COL_ELEMENT name='End' parent='Ramp' rgba='00ff00ff' location='0.75'");
    EXPECT_EQ(viewMan.findColour("End")->getRGBA(), 0x00FF00FFu);
    EXPECT_FLOAT_EQ(viewMan.findColour("End")->getLocation(), 0.75f);
    EXPECT_EQ(viewMan.findColour("Ramp")->getNumElements(), 2);
}

TEST(ColourLines, MessageThirtyNineWritesOnlyColoursSavedToScripts)
{
    AM_ViewMan viewMan;
    auto* first = new AM_Colour(&viewMan, "First", 0xFFu);
    auto* hidden = new AM_Colour(&viewMan, "Hidden", 0xFFu);
    // With these flags the colour stays in the view manager, but writeColours passes over it;
    // "First" keeps the default flags and is written.
    hidden->setScriptFlags(true, true, false);
    viewMan.addColour(first);
    viewMan.addColour(hidden);
    std::string skin;
    viewMan.writeColours(skin);
    EXPECT_EQ(skin, "\n\nCOLOUR name='First' rgba='ff'");
}

} // namespace
