// Skin graphics: names and defaults, the search by name and script id, the
// summed adjustments, the GRAPHIC and GR_PROPERTY lines, frame strips and
// the bitmap adjustments.
#include "AM_View/AM_BlendModes.h"
#include "AM_View/AM_MultiFrameGraphic.h"
#include "AM_View/AM_PngGraphic.h"
#include "AM_View/AM_View_StackGraphic.h"
#include "GraphicsTestSupport.h"
#include "TestContext.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace
{

using qxr_test::LogCapture;
using qxr_test::RecordingGraphic;

// A bitmap whose pixels the test hands in; it never loads anything.
class PlainBitmap : public AM_PngGraphic
{
public:
    using AM_PngGraphic::AM_PngGraphic;
    // Drawing is left empty because the tests that use this bitmap look at sizes, load calls and
    // pixel buffers, so no drawing context is needed.
    void paint(AM_Context*, const AM_Rect&, float, float, float, AM_Colour*, AM_Colour*) override {}
    bool isLoaded() const override { return loaded; }
    bool loadOnce() override { return false; }
    bool load() override
    {
        // The call is counted before the result is known, so a test can tell that a load was tried
        // even when it reports failure, which is what happens while loaded is false.
        ++loads;
        return loaded;
    }
    // A test sets this by hand to play a bitmap whose image has arrived; isLoaded and load both
    // answer with it.
    bool loaded = false;
    int loads = 0;
};

// A graphic that keeps the name its constructor gives it.
class Unnamed : public AM_Graphic
{
public:
    using AM_Graphic::AM_Graphic;
    void paint(AM_Context*, const AM_Rect&, float, float, float, AM_Colour*, AM_Colour*) override {}
};

TEST(Graphics, ANewGraphicIsAScalableSquareNamedByTheCounter)
{
    AM_ViewMan viewMan;
    // The counter is shared by all graphics of the process, so its value depends on what ran
    // before. Reading it first lets the names be checked relative to n: with n = 7 they are "Shape
    // 7" and "Shape 8", and the counter ends at 9.
    const int32_t n = AM_Graphic::graphicCounter();
    Unnamed graphic(&viewMan, 0);
    Unnamed next(nullptr, 0);
    EXPECT_EQ(AM_Graphic::graphicCounter(), n + 2);
    EXPECT_EQ(std::string(graphic.getName()), "Shape " + std::to_string(n));
    EXPECT_EQ(std::string(next.getName()), "Shape " + std::to_string(n + 1));
    EXPECT_FLOAT_EQ(graphic.getWidth(), 256.0f);
    EXPECT_FLOAT_EQ(graphic.getHeight(), 256.0f);
    EXPECT_TRUE(graphic.isScalable());
    // Only this one bit is compared, so other kind bits may be set without failing the test.
    EXPECT_EQ(graphic.getKind() & 0x1000u, 0x1000u);
    EXPECT_EQ(graphic.getGraphicKind(), 0);
    EXPECT_STREQ(graphic.getTypeName(), "no type");
    for (int i = 0; i < AM_Graphic::kAdjustments; ++i)
        EXPECT_EQ(graphic.getAdjustment(i), 0.0f);
}

TEST(Graphics, OnlyGraphicsBecomeChildrenAndTheFirstUsePassesDown)
{
    LogCapture log;
    RecordingGraphic parent(nullptr, "P");
    auto* child = new RecordingGraphic(nullptr, "C");
    parent.addChild(child);
    // This plain tree node lives on the stack and is destroyed before parent. It has to be
    // refused, because a parent that kept it would be left with a dangling pointer.
    AM_Tree stranger;
    parent.add(&stranger);
    EXPECT_TRUE(log.contains("TROUBLE in AM_Graphic::add! you can only add AM_Graphics as "
                             "children of AM_Graphic.. right? call will be ignored"));
    EXPECT_EQ(parent.numChildren(), 1);
    // Two uses of the parent reach the child once: the first passes down, the second only raises
    // the parent's own count to 2.
    parent.use(nullptr);
    parent.use(nullptr);
    EXPECT_EQ(parent.getUseCount(), 2);
    EXPECT_EQ(child->getUseCount(), 1);
}

TEST(Graphics, FindMatchesNameAndScriptIdDepthFirstThenSiblings)
{
    AM_ViewMan viewMan;
    auto* a = new RecordingGraphic(&viewMan, "A", 0);
    auto* b = new RecordingGraphic(&viewMan, "B", 3);
    auto* inner = new RecordingGraphic(&viewMan, "B", 0);
    // This second "B" sits below a with script id 0, while the other one is a sibling of a with
    // script id 3. Name and id together therefore decide which of the two a search returns.
    a->addChild(inner);
    viewMan.addGraphic(a);
    viewMan.addGraphic(b);
    EXPECT_EQ(a->find("B", 0), inner);
    // b is no descendant of a, so this result shows that the search moves on to the siblings once
    // the children of a give no match.
    EXPECT_EQ(a->find("B", 3), b);
    // The name exists but only with id 0. The search itself does not fall back to another id; that
    // step belongs to findGraphic, tested next.
    EXPECT_EQ(a->find("A", 3), nullptr);
    viewMan.setCurrentTheme(3);
    EXPECT_EQ(viewMan.findGraphic("B"), b);
    EXPECT_EQ(viewMan.findGraphic("A"), a); // under script id 0
    // No graphic carries script id 5, so the lookup falls back to id 0 and finds the nested "B"
    // instead of the one under id 3.
    viewMan.setCurrentTheme(5);
    EXPECT_EQ(viewMan.findGraphic("B"), inner);
    EXPECT_EQ(viewMan.findGraphic(nullptr), nullptr);
}

TEST(Graphics, AdjustmentsAddUpAlongTheParents)
{
    LogCapture log;
    RecordingGraphic parent(nullptr, "Parent");
    auto* child = new RecordingGraphic(nullptr, "Child");
    parent.addChild(child);
    EXPECT_FALSE(child->hasAdjustments());
    // The sum is formed on reading: the parent's 2 and the child's own 1 give 3 for the child. A
    // change to a parent's adjustment thus shows in its children without touching them.
    parent.setAdjustment(0, 2.0f);
    child->setAdjustment(0, 1.0f);
    EXPECT_FLOAT_EQ(child->getAdjustment(0), 3.0f);
    EXPECT_EQ(child->getAdjustment(6), 0.0f);
    // A negative index names no adjustment and yields 0, so callers get a neutral value.
    EXPECT_EQ(child->getAdjustment(-1), 0.0f);
    EXPECT_TRUE(child->hasAdjustments());
    // The logged figure is the sum of 3, not the 1 that was set on the child, and it is written
    // with two decimals.
    EXPECT_TRUE(log.contains("Child Adjustment 0 = 3.00")) << log.text();
}

TEST(GraphicLines, ADefaultGraphicWritesItsSizeAndNoAdjustment)
{
    RecordingGraphic graphic(nullptr, "G");
    // The number appears as the path attribute of the GRAPHIC line, which comes before the
    // property lines that refer to the graphic by name.
    graphic.setPathId(4);
    std::string lines;
    graphic.writeScript(&lines);
    // The descriptors' defaults are the values a graphic starts with, so
    // nothing more is written.
    EXPECT_EQ(lines, "\n\nGRAPHIC name='G' path='4' type='no type'"
                     "\nGR_PROPERTY graphic='G' name='width' id='0' value='256.00'"
                     "\nGR_PROPERTY graphic='G' name='height' id='0' value='256.00'"
                     "\nGR_PROPERTY graphic='G' name='scalable' id='0' value='yes'");
    // A null target must be accepted; the test passes if the call simply returns.
    graphic.writeScript(nullptr);
}

TEST(GraphicLines, AdjustmentsRoundTripWithTheirPrecision)
{
    RecordingGraphic graphic(nullptr, "G");
    // A new graphic is scalable, so the change to false proves further down that the copy really
    // took its value from the text.
    graphic.setScalable(false);
    graphic.setAdjustment(0, 45.0f); // the old descriptor default
    graphic.setAdjustment(2, 0.5f);
    graphic.setAdjustment(4, 1.25f);
    std::string lines;
    graphic.writeScript(&lines);
    EXPECT_NE(lines.find("name='scalable' id='0' value='no'"), std::string::npos);
    EXPECT_NE(lines.find("\nGR_PROPERTY graphic='G' name='Exposure' id='0' value='45.00'"),
              std::string::npos);
    EXPECT_NE(lines.find("name='Gamma' id='0' value='0.50'"), std::string::npos);
    EXPECT_NE(lines.find("name='Saturation' id='0' value='1.25'"), std::string::npos);
    // An adjustment still at 0 gets no line, which is why this name must not turn up anywhere in
    // the text.
    EXPECT_EQ(lines.find("Offset"), std::string::npos);

    RecordingGraphic copy(nullptr, "G");
    // The loop ends only through this cursor, so each read has to move it past the line it
    // consumed; a read that left it in place would loop forever.
    int32_t cursor = 0;
    while (cursor < static_cast<int32_t>(lines.size()))
    {
        AM_ScriptLine line;
        line.read(cursor, lines.c_str(), static_cast<int32_t>(lines.size()));
        int32_t count = 0;
        // The GRAPHIC line has no value attribute, so the check below lets only property lines
        // through to the copy.
        const char* name = line.getAttribute(16, count);
        const char* value = line.getAttribute(18, count);
        if (name && value)
            copy.readProperty(name, 0, value);
    }
    EXPECT_FALSE(copy.isScalable());
    EXPECT_FLOAT_EQ(copy.getAdjustment(0), 45.0f);
    EXPECT_FLOAT_EQ(copy.getAdjustment(2), 0.5f);
    EXPECT_FLOAT_EQ(copy.getAdjustment(4), 1.25f);
    // The adjustment without a line stays at its starting value of 0 in the copy.
    EXPECT_FLOAT_EQ(copy.getAdjustment(1), 0.0f);
}

TEST(GraphicLines, ReadingTakesOnlyLowerYesAndPositiveSizes)
{
    RecordingGraphic graphic(nullptr, "G");
    // A spelling other than the lower-case word is not ignored: it switches the flag off, as the
    // change from the initial true shows.
    graphic.readProperty("scalable", 0, "YES");
    EXPECT_FALSE(graphic.isScalable());
    graphic.readProperty("scalable", 0, "yes");
    EXPECT_TRUE(graphic.isScalable());
    // Zero, a negative number and text that is no number must each leave the size as it was, so
    // both sides keep their starting 256.
    graphic.readProperty("width", 0, "0");
    graphic.readProperty("height", 0, "-3");
    graphic.readProperty("width", 0, "nonsense");
    EXPECT_FLOAT_EQ(graphic.getWidth(), 256.0f);
    EXPECT_FLOAT_EQ(graphic.getHeight(), 256.0f);
    graphic.readProperty("width", 0, "40.5");
    EXPECT_FLOAT_EQ(graphic.getWidth(), 40.5f);
    // An unknown name, a null name and a null value are passed over without a crash and without
    // changing an adjustment.
    graphic.readProperty("Unknown", 0, "3");
    graphic.readProperty(nullptr, 0, "3");
    graphic.readProperty("Hue", 0, nullptr);
    EXPECT_FALSE(graphic.hasAdjustments());
}

TEST(GraphicLines, TheViewManagerWritesAndReadsTheGraphicsSection)
{
    AM_ViewMan source;
    auto* stack = new AM_View_StackGraphic(&source, 0);
    stack->setName("Back");
    stack->setWidth(120.0f);
    stack->setAdjustment(1, 3.0f);
    source.addGraphic(stack);
    auto* left = new RecordingGraphic(&source, "Left out");
    // With these flags the graphic is left out of the written section although the view manager
    // holds it.
    left->setScriptFlags(false, true, false);
    source.addGraphic(left);
    std::string skin;
    source.writeGraphics(skin);
    EXPECT_EQ(skin.find("Left out"), std::string::npos);
    // Searching backwards from position 0 can match only at the very start, so this checks that
    // the text begins with the stack's line. The path is 8 although the test sets none.
    EXPECT_EQ(skin.rfind("\n\nGRAPHIC name='Back' path='8' type='stack'", 0), 0u) << skin;

    AM_ViewMan target;
    // The count covers the GRAPHIC line and its four properties: width, height, scalable and the
    // one adjustment that is not 0.
    EXPECT_EQ(qxr_test::readGraphicLines(target, skin), 5);
    // The cast succeeds only if the type in the line led to a real stack graphic and not to some
    // other graphic with the same name.
    auto* read = dynamic_cast<AM_View_StackGraphic*>(target.findGraphic("Back"));
    ASSERT_NE(read, nullptr);
    EXPECT_FLOAT_EQ(read->getWidth(), 120.0f);
    EXPECT_FLOAT_EQ(read->getAdjustment(1), 3.0f);
    EXPECT_EQ(read->getPathId(), 8);
    // Lines of unknown types or for unknown graphics are not taken.
    EXPECT_EQ(qxr_test::readGraphicLines(target, "GRAPHIC name='P' path='1' type='png'\n"
                                                 "GRAPHIC name='N'\n"
                                                 "GR_PROPERTY graphic='Nobody' name='width' id='0' "
                                                 "value='3'\n"),
              0);
    // A graphic that exists is taken as it is.
    EXPECT_EQ(qxr_test::readGraphicLines(target, "GRAPHIC name='Back' path='2' type='blur'"), 1);
    // The line counts as taken, yet the object is neither replaced by the new type nor given the
    // new path: the pointer and the path 8 are those from the first reading.
    EXPECT_EQ(target.findGraphic("Back"), read);
    EXPECT_EQ(read->getPathId(), 8);
}

TEST(FrameStrips, TheNameSetsRotationAndLedMode)
{
    struct Case
    {
        const char* name;
        float rotation;
        bool led;
    };
    // The number after "_rot" may be negative and gives the range in degrees; 0 gives the same
    // result as a name without it. Both marks can stand in one name, but "LED" at the front
    // without an underscore does not switch the mode on.
    const Case cases[] = {{"Knob_rot270", 270.0f, false}, {"Lamp_LED", 0.0f, true},
                          {"Plain", 0.0f, false},         {"Dial_rot-90_LED", -90.0f, true},
                          {"Off_rot0", 0.0f, false},      {"LED_rot45", 45.0f, false}};
    for (const Case& c : cases)
    {
        // Each name gets a new strip, so a mode set by one case cannot carry over into the next.
        AM_MultiFrameGraphic strip(nullptr, 0);
        strip.setName(c.name);
        EXPECT_FLOAT_EQ(strip.getRotationRange(), c.rotation) << c.name;
        EXPECT_EQ(strip.isLedMode(), c.led) << c.name;
        EXPECT_STREQ(strip.getTypeName(), "multi");
    }
}

TEST(FrameStrips, FramesStaySortedByteWiseWithEqualNamesAfter)
{
    AM_MultiFrameGraphic strip(nullptr, 0);
    // The frames are added out of order on purpose, so the final order can come only from the
    // sorting in add.
    auto* f10 = new RecordingGraphic(nullptr, "f10");
    auto* f2 = new RecordingGraphic(nullptr, "f2");
    auto* f1 = new RecordingGraphic(nullptr, "f1");
    auto* f1b = new RecordingGraphic(nullptr, "f1");
    auto* a = new RecordingGraphic(nullptr, "a");
    for (AM_Graphic* frame :
         {static_cast<AM_Graphic*>(f10), static_cast<AM_Graphic*>(f2), static_cast<AM_Graphic*>(f1),
          static_cast<AM_Graphic*>(f1b), static_cast<AM_Graphic*>(a)})
        strip.add(frame);
    EXPECT_EQ(strip.getFrameCount(), 5);
    // Names are compared byte by byte, not as numbers: "f10" comes before "f2" because '1' is less
    // than '2'. Of the two frames called "f1", the one added first stays in front.
    const AM_Graphic* order[] = {a, f1, f1b, f10, f2};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(strip.frame(i), order[i]) << i;
    // An index equal to the count is already past the end and gives null.
    EXPECT_EQ(strip.frame(5), nullptr);
    EXPECT_EQ(strip.frameIndex("f10"), 3);
    EXPECT_EQ(strip.frameIndex("zz"), -1);
    EXPECT_EQ(strip.findFrame("f2"), f2);
    char name[32];
    // An index that is too high is brought back to the last frame, here "f2", unlike frame(),
    // which returns null.
    strip.frameName(99, name);
    EXPECT_STREQ(name, "f2");
    AM_MultiFrameGraphic empty(nullptr, 0);
    // The buffer still holds "f2" from the call above, so the empty text shows that a strip
    // without frames clears it.
    empty.frameName(0, name);
    EXPECT_STREQ(name, "");
}

// A strip of n recording frames named f0, f1, ...
std::vector<RecordingGraphic*> makeStrip(AM_MultiFrameGraphic& strip, int n)
{
    // The returned pointers match the strip's own order only up to ten frames, since the strip
    // sorts by name and "f10" would land before "f2".
    std::vector<RecordingGraphic*> frames;
    for (int i = 0; i < n; ++i)
    {
        frames.push_back(new RecordingGraphic(nullptr, ("f" + std::to_string(i)).c_str()));
        strip.add(frames.back());
    }
    return frames;
}

TEST(FrameStrips, PaintPicksTheNearestFrameOrCrossFades)
{
    AM_MultiFrameGraphic plain(nullptr, 0);
    auto frames = makeStrip(plain, 5);
    // Five frames span four steps, so 0.6 stands at 0.6 * 4 = 2.4 and frame 2 is nearest. Without
    // a rotation in the name the frame is drawn unturned.
    plain.paint(nullptr, {0, 0, 10, 10}, 0.6f, 0.0f, 1.0f, nullptr, nullptr);
    ASSERT_EQ(frames[2]->calls.size(), 1u);
    EXPECT_FLOAT_EQ(frames[2]->calls[0].angle, 0.0f);
    plain.paint(nullptr, {0, 0, 10, 10}, 7.0f, 0.0f, 1.0f, nullptr, nullptr); // past the end
    plain.paint(nullptr, {0, 0, 10, 10}, -1.0f, 0.0f, 1.0f, nullptr, nullptr);
    // Frame 2 already has its one call, so neither value outside the range may draw it again, nor
    // may both end up on the same frame.
    for (RecordingGraphic* f : frames)
        EXPECT_LE(f->calls.size(), 1u);

    AM_MultiFrameGraphic turning(nullptr, 0);
    turning.setName("Knob_rot360");
    frames = makeStrip(turning, 5);
    // The position is again 2.4, and a range of 360 over four steps makes 90 degrees a frame.
    // Frame 2 is 0.4 of a step behind and turns by -36, frame 3 is 0.6 ahead and turns by 54.
    // Frame 2 is drawn at full strength and frame 3 over it at 0.4.
    turning.paint(nullptr, {0, 0, 10, 10}, 0.6f, 0.0f, 1.0f, nullptr, nullptr);
    ASSERT_EQ(frames[2]->calls.size(), 1u);
    ASSERT_EQ(frames[3]->calls.size(), 1u);
    EXPECT_NEAR(frames[2]->calls[0].angle, -36.0f, 1e-3);
    EXPECT_FLOAT_EQ(frames[2]->calls[0].alpha, 1.0f);
    EXPECT_NEAR(frames[3]->calls[0].angle, 54.0f, 1e-3);
    EXPECT_NEAR(frames[3]->calls[0].alpha, 0.4f, 1e-5);
    // At the ends the nearest frame is drawn plainly.
    turning.paint(nullptr, {0, 0, 10, 10}, 1.0f, 0.0f, 1.0f, nullptr, nullptr);
    ASSERT_EQ(frames[4]->calls.size(), 1u);
    EXPECT_FLOAT_EQ(frames[4]->calls[0].angle, 0.0f);
}

TEST(FrameStrips, LedModeFadesInTheNextFrameByTheStoredValue)
{
    AM_MultiFrameGraphic led(nullptr, 0);
    led.setName("Lamp_LED");
    auto frames = makeStrip(led, 3);
    led.setValue(0.75f); // x = 1.5: frame 1, then frame 2 at half
    // The stored value picks the frames, while the 0.8 passed here serves as the strength. Frame 1
    // gets 0.8 and frame 2 gets 0.5 * 0.8 = 0.4; the angle of 30 and the alpha of 0.1 do not reach
    // the frames.
    led.paint(nullptr, {0, 0, 10, 10}, 0.8f, 30.0f, 0.1f, nullptr, nullptr);
    ASSERT_EQ(frames[1]->calls.size(), 1u);
    EXPECT_FLOAT_EQ(frames[1]->calls[0].value, 1.0f);
    EXPECT_FLOAT_EQ(frames[1]->calls[0].angle, 0.0f);
    EXPECT_FLOAT_EQ(frames[1]->calls[0].alpha, 0.8f);
    ASSERT_EQ(frames[2]->calls.size(), 1u);
    EXPECT_FLOAT_EQ(frames[2]->calls[0].alpha, 0.4f);
    EXPECT_TRUE(frames[0]->calls.empty());
}

TEST(FrameStrips, TheSizeIsThatOfTheFirstLoadedFrame)
{
    AM_MultiFrameGraphic strip(nullptr, 0);
    auto* a = new PlainBitmap(nullptr, 0, "a.png");
    auto* b = new PlainBitmap(nullptr, 0, "b.png");
    a->setWidth(10.0f);
    b->setWidth(20.0f);
    b->setHeight(30.0f);
    strip.add(a);
    strip.add(b);
    strip.setWidth(5.0f);
    // While no frame is loaded the strip answers with the width set on itself.
    EXPECT_FLOAT_EQ(strip.getWidth(), 5.0f);
    // Only the second bitmap becomes loaded, so the strip has to skip the first one, even though
    // it stands in front, and report 20 by 30.
    b->loaded = true;
    EXPECT_FLOAT_EQ(strip.getWidth(), 20.0f);
    EXPECT_FLOAT_EQ(strip.getHeight(), 30.0f);
    strip.use(nullptr);
    // The qualified call goes round the strip's own getWidth and reads the stored width. After use
    // that is 10, the width of the first frame, though the strip as a whole still follows the
    // loaded one.
    EXPECT_FLOAT_EQ(strip.AM_Graphic::getWidth(), 10.0f);
    // Unused strips and bitmaps write nothing.
    AM_MultiFrameGraphic unused(nullptr, 0);
    std::string lines;
    unused.receiveMessage(nullptr, AM_GraphicMsg::kWriteScript, 0, &lines);
    a->receiveMessage(nullptr, AM_GraphicMsg::kWriteScript, 0, &lines);
    EXPECT_EQ(lines, "");
    // The search runs forward from the bitmap it is asked on: a reaches its later sibling b, but b
    // does not look back to a.
    EXPECT_EQ(a->findByFileName("b.png"), b);
    EXPECT_EQ(b->findByFileName("a.png"), nullptr);
}

TEST(Bitmaps, TheLoaderRoundLoadsAtMostTenUsedBitmaps)
{
    std::vector<std::unique_ptr<PlainBitmap>> bitmaps;
    for (int i = 0; i < 12; ++i)
    {
        bitmaps.push_back(std::make_unique<PlainBitmap>(nullptr, 0, "x.png"));
        if (i != 3)
            bitmaps.back()->use(nullptr);
    }
    // One counter is handed to every bitmap in turn, which is how the limit holds across separate
    // messages. Bitmap 3 is unused and takes no place, so bitmaps 0 to 10 without 3 make ten and
    // bitmap 11 is refused. Loads count even though they report failure here.
    int32_t counter = 0;
    for (auto& b : bitmaps)
        b->receiveMessage(nullptr, AM_GraphicMsg::kLoadImages, 0, &counter);
    EXPECT_EQ(counter, 10);
    EXPECT_EQ(bitmaps[3]->loads, 0);
    EXPECT_EQ(bitmaps[10]->loads, 1);
    EXPECT_EQ(bitmaps[11]->loads, 0);
}

TEST(Bitmaps, AdjustmentsWithGammaOneOnlySetTheTransparencyFlag)
{
    PlainBitmap bitmap(nullptr, 0, "x.png");
    // The fourth byte of a pixel is its alpha. The second pixel, with alpha 4, is what raises the
    // flag.
    uint8_t pixels[] = {10, 20, 30, 255, 1, 2, 3, 4};
    bitmap.applyAdjustments(pixels, 2, 1.0f);
    EXPECT_TRUE(bitmap.hasTransparency());
    const uint8_t expected[] = {10, 20, 30, 255, 1, 2, 3, 4};
    EXPECT_EQ(0, std::memcmp(pixels, expected, sizeof pixels));
    uint8_t opaque[] = {10, 20, 30, 255};
    bitmap.applyAdjustments(opaque, 1, 1.0f);
    // The flag is worked out anew on each call, so an image of opaque pixels clears what the
    // previous one set.
    EXPECT_FALSE(bitmap.hasTransparency());
}

TEST(Bitmaps, ExposureScalesTheStraightChannelsThroughTheToneCurve)
{
    PlainBitmap bitmap(nullptr, 0, "x.png");
    bitmap.setAdjustment(0, 3.0f); // scale 2
    bitmap.setAdjustment(2, 0.0f);
    // Gamma term 1: the exponent is 1, so the table doubles and clamps.
    uint8_t opaque[] = {10, 100, 200, 255};
    bitmap.applyAdjustments(opaque, 1, 1.0f);
    // The three channels double to 20, 200 and 400, and the last is held at 255.
    EXPECT_EQ(opaque[0], 20);
    EXPECT_EQ(opaque[1], 200);
    EXPECT_EQ(opaque[2], 255);
    // Transparent pixels are un-premultiplied first and premultiplied after.
    uint8_t half[] = {64, 0, 0, 128};
    bitmap.applyAdjustments(half, 1, 1.0f);
    const int straight = unpremultiplyTable.straight(128, 64);
    // The expected value repeats the steps for one channel. With a straight value of 127, doubling
    // gives 254 and (254 * 128 + 127) >> 8 gives 127, so the result cannot exceed the alpha of
    // 128.
    EXPECT_EQ(half[0], (std::min(255, 2 * straight) * 128 + 127) >> 8);
    EXPECT_EQ(half[3], 128);
}

TEST(Bitmaps, TheHueShiftTurnsRedToGreen)
{
    PlainBitmap bitmap(nullptr, 0, "x.png");
    bitmap.setAdjustment(3, 120.0f);
    // Bytes run blue, green, red, alpha, so the first pixel is pure red; a turn of 120 degrees
    // moves its full value from the third byte to the second.
    uint8_t pixels[] = {0, 0, 255, 255, 128, 128, 128, 255};
    bitmap.applyAdjustments(pixels, 2, 1.0f);
    EXPECT_EQ(pixels[0], 0);
    EXPECT_EQ(pixels[1], 255);
    EXPECT_EQ(pixels[2], 0);
    EXPECT_EQ(pixels[4], 128); // greys keep hue 0 and stay grey
    EXPECT_EQ(pixels[5], 128);
    EXPECT_EQ(pixels[6], 128);
}

} // namespace
