// The state button over a fake engine: its progress fill, the hand-over of
// presses to the owner's handlers, its entries when resized, the icon and
// caption places, and a state index left out of range.
#include "AM_View/AM_Colour.h"
#include "AM_View/AM_Graphic.h"
#include "AM_View/Controls/AM_StateButton.h"
#include "AM_View/Controls/ControlsRig.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{

using AM_StateButton::Control;
using AM_StateButton::Entry;

// Stores the rectangle of each paint call and draws nothing, so a test can check where the button
// placed its icon.
class PlacedGraphic : public AM_Graphic
{
public:
    explicit PlacedGraphic(AM_ViewMan* owner) : AM_Graphic(owner, 0) {}
    void paint(AM_Context*, const AM_Rect& r, float, float, float, AM_Colour*, AM_Colour*) override
    {
        places.push_back(r);
    }
    std::vector<AM_Rect> places;
};

// Hands back its number unclamped, so a share above 1 reaches the button and the limit has to come
// from there.
class FixedProgress : public AM_StateButton::ProgressSource
{
public:
    explicit FixedProgress(float p) : p(p) {}
    float getProgress(Control*) override { return p; }
    float p;
};

// A press handler that answers as told (none: no decision).
class Decider : public AM_View_MouseDelegate
{
public:
    // The return value tells whether a decision was made and result carries the decision. Without
    // an answer result stays untouched, but the call is still counted in asked.
    bool handlePress(AM_ViewControl*, const AM_Point&, uint32_t, bool& result) override
    {
        ++asked;
        if (!answer)
            return false;
        result = *answer;
        return true;
    }
    std::optional<bool> answer;
    int asked = 0;
};

class CountingHandler : public AM_StateButton::MouseHandler
{
public:
    void doubleClick(Control*, const AM_Point&, uint32_t) override { ++doubleClicks; }
    // Answers true, so with this handler attached an ordinary press gives true, and a false result
    // must have come from somewhere else.
    bool mouseDown(Control*, const AM_Point&, uint32_t) override
    {
        ++presses;
        return true;
    }
    void mouseDrag(Control*, const AM_Point&) override { ++drags; }
    void mouseUp(Control*, const AM_Point&) override { ++releases; }
    int doubleClicks = 0, presses = 0, drags = 0, releases = 0;
};

class StateButtons : public qxr_test::FakeEngineRig
{
protected:
    void SetUp() override
    {
        FakeEngineRig::SetUp();
        open();
    }
    // Colours are packed with red in the top byte and alpha in the lowest: 0xFF0000FF is opaque
    // red, 0x00FF00FF opaque green. The colour is handed to the view manager, and the entries hold
    // plain pointers to it.
    AM_Colour* colour(uint32_t rgba)
    {
        auto* made = new AM_Colour(viewMan.get(), nullptr, rgba);
        viewMan->addColour(made);
        return made;
    }
    // Red of a pixel (the buffer holds blue, green, red, alpha).
    static int red(const qxr_test::TestContext& c, int x) { return c.at(x, 5)[2]; }
    // Row 5 lies inside the 12 high button. Background and progress colours are pure red and pure
    // green, so the two channels together tell which of them a pixel got.
    static int green(const qxr_test::TestContext& c, int x) { return c.at(x, 5)[1]; }
};

TEST_F(StateButtons, TheProgressFillCoversTheDoneShareOfTheWidth)
{
    struct Case
    {
        float progress;
        bool withSource;
        int lastGreen; // -1: no pixel in the progress colour
    };
    // A share of 0.25 of 100 pixels fills columns 0 to 24, so the last green one is 24. A share of
    // 1.7 stops at the full width like 1.0, and with no source attached the whole button keeps its
    // background.
    const Case cases[] = {
        {0.25f, true, 24}, {1.0f, true, 99}, {1.7f, true, 99}, {0.0f, true, -1}, {0.5f, false, -1}};
    for (const Case& c : cases)
    {
        Control& button = add<Control>({0, 0, 100, 12});
        button.entries[0].colours[Entry::kBackground] = colour(0xFF0000FFu);
        button.entries[0].colours[Entry::kProgress] = colour(0x00FF00FFu);
        FixedProgress progress(c.progress);
        if (c.withSource)
            button.progressSource = &progress;
        qxr_test::TestContext context(100, 12);
        button.draw(&context);
        for (int x = 0; x < 100; ++x)
        {
            // With lastGreen at -1 this is false for each column, so the same loop also checks the
            // cases without any fill.
            const bool done = x <= c.lastGreen;
            EXPECT_EQ(green(context, x), done ? 255 : 0) << c.progress << " at " << x;
            EXPECT_EQ(red(context, x), done ? 0 : 255) << c.progress << " at " << x;
        }
        // The source is a local of this pass and the button holds a plain pointer to it, so the
        // pointer is cleared before the source goes out of scope.
        button.progressSource = nullptr;
    }
}

// A redraw of part of the button (the dirty region of a neighbour) gives
// inside that part the pixels of a whole redraw: no frame along the clip's
// edges, and the progress share of the whole width.
TEST_F(StateButtons, APartialRedrawGivesThePixelsOfAWholeOne)
{
    Control& button = add<Control>({0, 0, 100, 12});
    button.entries[0].colours[Entry::kBackground] = colour(0xFF0000FFu);
    button.entries[0].colours[Entry::kBorder] = colour(0x0000FFFFu);
    button.entries[0].colours[Entry::kProgress] = colour(0x00FF00FFu);
    FixedProgress progress(0.5f);
    button.progressSource = &progress;
    qxr_test::TestContext whole(100, 12);
    button.draw(&whole);
    // The fill ends at column 50, which all three parts span. The last part, columns 20 to 59 and
    // rows 3 to 7, touches no edge of the button, so a border pixel in it could come from nothing
    // but the clip.
    const AM_Rect parts[] = {{0, 0, 100, 6}, {30, 0, 70, 12}, {20, 3, 40, 5}};
    for (const AM_Rect& part : parts)
    {
        qxr_test::TestContext partial(100, 12);
        partial.setClipRect(part);
        button.draw(&partial);
        // Pixels outside the part are not compared, and the three colour bytes are compared
        // without alpha.
        for (int y = static_cast<int>(part.y); y < static_cast<int>(part.y + part.h); ++y)
            for (int x = static_cast<int>(part.x); x < static_cast<int>(part.x + part.w); ++x)
                for (int k = 0; k < 3; ++k)
                    ASSERT_EQ(partial.at(x, y)[k], whole.at(x, y)[k])
                        << "clip " << part.x << "," << part.y << " " << part.w << "x" << part.h
                        << " at " << x << "," << y;
    }
    button.progressSource = nullptr;
}

TEST_F(StateButtons, ContextPressesAskThePressHandlerFirstAndFallThroughWithoutADecision)
{
    struct Case
    {
        uint32_t modifiers;
        std::optional<bool> decision;
        bool withMouseHandler;
        bool result;
        int handlerPresses;
        int asked;
    };
    // In each row the values not being tested are set against the expected result where possible.
    // In the fourth the press handler would answer false, so the expected true shows that the
    // mouse handler decided. In the last it is asked, gives no decision, and with no mouse handler
    // left the press is refused.
    const Case cases[] = {
        {2, std::nullopt, true, true, 1, 1}, // no decision: an ordinary press
        {2, false, true, false, 0, 1},       // decided: the handler is not reached
        {2, true, false, true, 0, 1},
        {0, false, true, true, 1, 0}, // no context bit: the press handler is not asked
        {0, std::nullopt, false, false, 0, 0},
        {2, std::nullopt, false, false, 0, 1},
    };
    for (const Case& c : cases)
    {
        Control& button = add<Control>({0, 0, 26, 12});
        Decider decider;
        decider.answer = c.decision;
        CountingHandler handler;
        button.pressHandler = &decider;
        button.mouseHandler = c.withMouseHandler ? &handler : nullptr;
        EXPECT_EQ(button.mouseDown({5, 5}, c.modifiers), c.result);
        EXPECT_EQ(handler.presses, c.handlerPresses);
        EXPECT_EQ(decider.asked, c.asked);
        // Both handlers are locals of this pass, so the button must not keep their addresses
        // beyond it.
        button.pressHandler = nullptr;
        button.mouseHandler = nullptr;
    }
}

TEST_F(StateButtons, DragsReleasesAndDoubleClicksReachOnlyAMouseHandler)
{
    Control& button = add<Control>({0, 0, 26, 12});
    // These three calls run with no mouse handler attached and have to pass without effect.
    button.mouseDrag({1, 1}, 0);
    button.mouseUp({1, 1}, 0);
    button.mouseDoubleClick({1, 1}, 0);
    CountingHandler handler;
    button.mouseHandler = &handler;
    button.mouseDrag({1, 1}, 0);
    button.mouseUp({1, 1}, 0);
    button.mouseDoubleClick({1, 1}, 0);
    EXPECT_EQ(handler.drags, 1);
    EXPECT_EQ(handler.releases, 1);
    EXPECT_EQ(handler.doubleClicks, 1);
}

TEST_F(StateButtons, ResizingKeepsTheFirstEntriesAndAppendsEmptyOnes)
{
    Control& button = add<Control>({0, 0, 26, 12});
    // A new button starts with one entry, which is why the other tests may use entries[0] without
    // resizing first.
    ASSERT_EQ(button.entries.size(), 1u);
    button.resizeItems(5);
    AM_Colour* kept[5];
    for (size_t i = 0; i < 5; ++i)
        button.entries[i].colours[Entry::kBorder] = kept[i] = colour(0x10203040u + i);
    // Index 4 is the last valid one for five entries and falls outside once two are left.
    button.stateIndex = 4;
    button.resizeItems(2);
    ASSERT_EQ(button.entries.size(), 2u);
    EXPECT_EQ(button.entries[0].colours[Entry::kBorder], kept[0]);
    EXPECT_EQ(button.entries[1].colours[Entry::kBorder], kept[1]);
    EXPECT_EQ(button.stateIndex, 4) << "the control never clamps by itself";
    // An index out of range goes back to 0, not to the nearest valid entry, which would be 1 here.
    button.clampStateIndex();
    EXPECT_EQ(button.stateIndex, 0);
    // Entries 2 to 4 had colours before the shrink. Growing again must not bring those back: each
    // has one null graphic and four null colours.
    button.resizeItems(5);
    for (size_t i = 2; i < 5; ++i)
    {
        EXPECT_EQ(button.entries[i].graphics, std::vector<AM_Graphic*>{nullptr});
        EXPECT_EQ(button.entries[i].colours, std::vector<AM_Colour*>(4, nullptr));
    }
}

TEST_F(StateButtons, AStateOutsideTheEntriesDrawsNothingAndIsLogged)
{
    Control& button = add<Control>({0, 0, 26, 12});
    // The first entry gets a visible background, so falling back to it for the bad index would
    // leave red pixels.
    button.entries[0].colours[Entry::kBackground] = colour(0xFF0000FFu);
    button.stateIndex = 3;
    qxr_test::LogCapture log;
    qxr_test::TestContext context(26, 12);
    button.draw(&context);
    // The predicate exempts no pixel, so the whole buffer has to be zero.
    EXPECT_TRUE(context.zeroOutside([](int, int) { return false; }));
    EXPECT_TRUE(log.contains("has no state 3 of 1"));
}

TEST_F(StateButtons, AnIconTakesASquareAtTheLeftAndTheCaptionFollowsIt)
{
    Control& button = add<Control>({10, 20, 60, 12});
    auto* icon = new PlacedGraphic(viewMan.get());
    viewMan->addGraphic(icon);
    button.entries[0].graphics[0] = icon;
    button.graphicMode = 1;
    button.textInsetX = 3;
    button.text = "Tag";
    qxr_test::MeasuringContext context;
    context.setSize(100, 40);
    button.draw(&context);
    ASSERT_EQ(icon->places.size(), 1u);
    // The button is 12 high, so the icon's square is 12 by 12 at (10, 20). An inset of 2 on each
    // side leaves 8 by 8 at (12, 22).
    EXPECT_EQ(icon->places[0], (AM_Rect{12, 22, 8, 8}));
    ASSERT_EQ(context.places.size(), 1u);
    EXPECT_EQ(context.places[0].x, 10 + 12 + 3);
    // The text inset counts on both sides: 60 less the 12 of the icon square less twice 3 leaves
    // 42.
    EXPECT_EQ(context.places[0].w, 60 - 12 - 6);

    button.text.clear();
    context.places.clear();
    button.draw(&context);
    EXPECT_TRUE(context.places.empty()) << "no caption without text";
}

TEST_F(StateButtons, TheTypeIsRegisteredWithEightProperties)
{
    // No rectangle is passed, so the size checked below is the type's default one.
    AM_ViewControl* made = viewMan->createControl("StateButton", nullptr);
    ASSERT_NE(made, nullptr);
    auto* button = dynamic_cast<Control*>(made);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getRect()->w, 26);
    EXPECT_EQ(button->getRect()->h, 12);
    EXPECT_EQ(std::string(button->getName()), "StateButton " + std::to_string(button->getId()));
    AM_View_Property descriptors[iView_PropertyInterface::kMaxDescriptors];
    ASSERT_EQ(button->getPropertyDescriptors(descriptors), 8);
    EXPECT_STREQ(descriptors[0].name, "FontSize");
    EXPECT_STREQ(descriptors[4].name, "Resize Type H");
    EXPECT_STREQ(descriptors[7].name, "Weight V");
    // The control was never added to a pane, so the test deletes it itself, after the last use of
    // button, which points to the same object.
    delete made;
}

} // namespace
