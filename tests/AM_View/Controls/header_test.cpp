// The header over a fake engine: the triangle's hit square, setCollapsed and
// its listener, the height that follows the content, the mouse delegate,
// the title strip beside a right triangle, a header without content, and its
// script properties and edit menu.
#include "AM_View/AM_AGG_ViewMan.h"
#include "AM_View/AM_Graphic.h"
#include "AM_View/AM_Layout.h"
#include "AM_View/Controls/AM_View_Header.h"
#include "AM_View/Controls/MenuRig.h"

#include <gtest/gtest.h>

namespace
{

// The plainest control that can serve as a header's content or a neighbour in a stack: a rectangle
// with no colours or graphics.
class Box : public AM_ViewControl
{
public:
    Box(AM_ViewMan* viewMan, const AM_Rect& rect) : AM_ViewControl(viewMan, rect)
    {
        setupColoursAndGraphics(0, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, false);
    }
    const char* getTypeName() const override { return "Box"; }
};

// Keeps the control passed with each change, so a test can check both how often and for whom it
// was told. Calls of enflate() are left out of the count.
class CountingListener : public AM_EnflateListener
{
public:
    void enflate() override {}
    void enflateChanged(AM_ViewControl* control) override { changed.push_back(control); }
    std::vector<AM_ViewControl*> changed;
};

// Has two separate answers: "handled" says whether the press was taken, "answer" is the result
// mouseDown should then return.
class Delegate : public AM_View_MouseDelegate
{
public:
    bool handlePress(AM_ViewControl*, const AM_Point&, uint32_t, bool& result) override
    {
        // The result is written even when the press is not handled, so a header that used it
        // regardless would be noticed.
        result = answer;
        return handled;
    }
    bool handled = true;
    bool answer = true;
};

// Draws nothing and notes the rectangle of each paint, which tells where a triangle was placed and
// which of the two was used.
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

class Headers : public qxr_test::MenuRig
{
protected:
    void SetUp() override
    {
        MenuRig::SetUp();
        openMenus();
    }
    // Adds one more header to the pane on each call, so a test can hold several side by side. Edit
    // mode is turned off because presses and keys act differently in it.
    AM_View_Header& header(const AM_Rect& r = {0, 0, 100, 16})
    {
        AM_View_Header& h = add<AM_View_Header>(r);
        h.setEditMode(false);
        return h;
    }
    // Gives the header a box of the chosen height. Its position of 0, 0 doesn't matter, since the
    // header moves its content under the strip.
    Box& content(AM_View_Header& h, float height)
    {
        auto* box = new Box(viewMan.get(), {0, 0, 100, height});
        h.addChild(box, kAllLayers, false);
        return *box;
    }
};

TEST_F(Headers, OnlyAClickInTheTriangleSquareTogglesAndNoneStartsADrag)
{
    struct Case
    {
        int32_t position;
        AM_Point point;
        bool toggles;
    };
    // The square is 16 wide and includes both edges. On the left it spans x 0 to 16, so 17 misses;
    // on the right of a 100 wide header it begins at 100 - 16 = 84, so 83 misses.
    const Case cases[] = {
        {AM_View_Header::kTriangleLeft, {16, 16}, true}, // edges count as inside
        {AM_View_Header::kTriangleLeft, {0, 0}, true},
        {AM_View_Header::kTriangleLeft, {17, 5}, false},
        {AM_View_Header::kTriangleRight, {84, 0}, true},
        {AM_View_Header::kTriangleRight, {83, 5}, false},
        {AM_View_Header::kNoTriangle, {5, 5}, false},
    };
    for (const Case& c : cases)
    {
        // A new header for each case, as it must start open: only then does "collapsed" afterwards
        // mean the same as "toggled".
        AM_View_Header& h = header();
        h.trianglePosition = c.position;
        EXPECT_FALSE(h.mouseDown(c.point, 0));
        EXPECT_EQ(h.isCollapsed(), c.toggles) << c.position << " " << c.point.x;
    }
}

TEST_F(Headers, TheListenerHearsOfEveryChangeAndOfNothingElse)
{
    AM_View_Header& h = header();
    CountingListener listener;
    h.enflateListener = &listener;
    // A header starts open, so this call changes nothing and must stay silent. The second of the
    // two calls with true below is silent for the same reason.
    h.setCollapsed(false);
    EXPECT_TRUE(listener.changed.empty());
    h.setCollapsed(true);
    h.setCollapsed(true);
    ASSERT_EQ(listener.changed.size(), 1u);
    EXPECT_EQ(listener.changed[0], &h);
    h.setCollapsed(false);
    EXPECT_EQ(listener.changed.size(), 2u);
}

TEST_F(Headers, TheHeightIsTheStripCollapsedAndStripPlusContentOpen)
{
    // Placed away from the origin so that the content's place shows the offset: x stays 10 and y
    // is 20 + 16 = 36. Open, the height is 16 + 50 = 66.
    AM_View_Header& h = header({10, 20, 100, 16});
    Box& box = content(h, 50);
    qxr_test::MeasuringContext context(200, 200);
    h.setCollapsed(true);
    h.draw(&context);
    EXPECT_EQ(h.getRect()->h, 16);
    h.setCollapsed(false);
    EXPECT_EQ(h.getRect()->h, 16) << "the height follows at the next pass";
    h.performLayout(&context, {});
    EXPECT_EQ(h.getRect()->h, 66);
    EXPECT_EQ(*box.getRect(), (AM_Rect{10, 36, 100, 50}));

    // The box is moved and made smaller behind the header's back. The next draw corrects its
    // position but accepts its new height, giving 16 + 30 = 46.
    box.setRectDirect({70, 90, 100, 30});
    h.draw(&context);
    EXPECT_EQ(*box.getRect(), (AM_Rect{10, 36, 100, 30})) << "put back under the strip";
    EXPECT_EQ(h.getRect()->h, 46);
}

TEST_F(Headers, AHeaderWithoutContentKeepsTheStripAlone)
{
    // The height of 40 given here is not kept: with no content to add, the first draw brings it
    // down to the strip's 16.
    AM_View_Header& h = header({0, 0, 100, 40});
    h.trianglePosition = AM_View_Header::kTriangleLeft;
    h.setText("Section");
    qxr_test::MeasuringContext context(200, 200);
    h.draw(&context);
    EXPECT_EQ(h.getRect()->h, 16);
    // Layout, relocation and the triangle must all cope with there being no child; the click still
    // collapses the header.
    EXPECT_TRUE(h.performLayout(&context, {}));
    h.relocate();
    EXPECT_FALSE(h.mouseDown({5, 5}, 0));
    EXPECT_TRUE(h.isCollapsed());
}

TEST_F(Headers, AHandledContextClickAnswersTheDelegatesResultAndDoesNotToggle)
{
    AM_View_Header& h = header();
    h.trianglePosition = AM_View_Header::kTriangleLeft;
    Delegate delegate;
    h.mouseDelegate = &delegate;
    // Modifier 2 makes this a context click, the kind that is offered to the delegate. The point
    // lies in the triangle's square, so an open header afterwards proves that the delegate's
    // handling kept the click from the triangle.
    EXPECT_TRUE(h.mouseDown({8, 8}, 2));
    EXPECT_FALSE(h.isCollapsed());
    EXPECT_FALSE(h.mouseDown({8, 8}, 0)) << "a plain click is not the delegate's";
    EXPECT_TRUE(h.isCollapsed());
    // The delegate's answer is still true, so the false returned next shows that the result of an
    // unhandled press is dropped. The header was collapsed by the plain click and now opens again.
    delegate.handled = false;
    EXPECT_FALSE(h.mouseDown({8, 8}, 2));
    EXPECT_FALSE(h.isCollapsed()) << "an unhandled context click goes on to the triangle";
}

TEST_F(Headers, ARightTriangleNarrowsTheTitleAndSitsAtTheRightEnd)
{
    AM_View_Header& h = header({0, 0, 100, 16});
    h.trianglePosition = AM_View_Header::kTriangleRight;
    // With 0 the title is drawn as given, so the drawn text can be compared whole.
    h.textTruncation = 0;
    h.setText("Filter");
    auto* open = new PlacedGraphic(viewMan.get());
    auto* closed = new PlacedGraphic(viewMan.get());
    viewMan->addGraphic(open);
    viewMan->addGraphic(closed);
    h.setGraphic(open, AM_View_Header::kTriangleEnflated);
    h.setGraphic(closed, AM_View_Header::kTriangleDeflated);
    qxr_test::MeasuringContext context(200, 200);
    h.draw(&context);
    ASSERT_EQ(context.places.size(), 1u);
    EXPECT_EQ(context.drawn[0], "Filter");
    EXPECT_EQ(context.places[0].x, 0);
    // The title gives up the triangle's 16 of the header's 100, and the triangle starts where the
    // title ends, at 84.
    EXPECT_EQ(context.places[0].w, 84);
    ASSERT_EQ(open->places.size(), 1u);
    EXPECT_EQ(open->places[0], (AM_Rect{84, 0, 16, 16}));
    h.setCollapsed(true);
    h.draw(&context);
    EXPECT_EQ(closed->places.size(), 1u);
}

TEST_F(Headers, AClickInALayoutFlagsTheContainer)
{
    auto* stack = new AM_Layout::Stack(viewMan.get(), {0, 0, 100, 200});
    pane->addChild(stack, kAllLayers, false);
    // A pass with nothing to place clears the dirty flag first; otherwise the flag seen after the
    // click could be left over from the set-up.
    stack->performLayout(nullptr, {});
    ASSERT_FALSE(stack->isLayoutDirty());
    auto* h = new AM_View_Header(viewMan.get(), {0, 0, 100, 16});
    stack->addChild(h, kAllLayers, false);
    h->setEditMode(false);
    stack->performLayout(nullptr, {});
    content(*h, 50);
    auto* below = new Box(viewMan.get(), {0, 0, 100, 10});
    stack->addChild(below, kAllLayers, false);
    // The header got its content after the previous pass, so another one is needed before the box
    // below moves to 16 + 50 = 66.
    stack->performLayout(nullptr, {});
    EXPECT_EQ(below->getRect()->y, 66) << "the open header holds strip and content";
    h->trianglePosition = AM_View_Header::kTriangleLeft;
    EXPECT_FALSE(h->mouseDown({4, 4}, 0));
    // The click only marks the stack as dirty. The box below moves at the next pass, not within
    // the press.
    EXPECT_TRUE(stack->isLayoutDirty());
    stack->performLayout(nullptr, {});
    EXPECT_EQ(below->getRect()->y, 16) << "the stack closes up under the collapsed strip";
}

// Measures a byte as wide as the font size, a quarter wider in outline
// mode, in pixels at the context's scale.
class SizedMeasure : public qxr_test::MeasuringContext
{
public:
    using MeasuringContext::MeasuringContext;
    using MeasuringContext::textWidth;
    float textWidth(const char* text) override
    {
        // At size 10 and scale 1 in plain mode the factor is 1 and the base width is unchanged.
        // Size 5 halves it, outline mode gives 1.25 times and scale 1.5 gives 1.5 times, so each
        // row of the test below alters the fit by one cause.
        return MeasuringContext::textWidth(text) * 0.1f * getFontSize() * getScale() *
               (isOutlineText() ? 1.25f : 1.0f);
    }
};

// The left abbreviation is kept between draws; whatever it was fitted to
// (the width, the font size, the text mode, the scale) changes it as it
// would a fresh header's.
TEST_F(Headers, TheAbbreviatedTitleFollowsTheWidthTheSizeAndTheTextMode)
{
    const char* path = "/Presets/Bass/Deep Growl";
    struct Row
    {
        const char* change;
        float width, size, scale;
        bool outline;
    };
    // The settings that the shortening is first fitted to; each row below changes just one of
    // them.
    const Row base{"", 100, 10, 1, false};
    // Draws the header once under a row's settings and returns the last text drawn. The context is
    // new each time, so anything carried from one draw to the next is held by the header itself.
    const auto shown = [&](AM_View_Header& h, const Row& row)
    {
        h.setRectDirect({0, 0, row.width, 16});
        h.setFontSize(row.size);
        SizedMeasure context(400, 100);
        context.setScale(row.scale);
        context.setOutlineText(row.outline);
        h.draw(&context);
        return context.drawn.back();
    };
    for (const Row& row :
         {Row{"wider", 300, 10, 1, false}, Row{"narrower", 60, 10, 1, false},
          Row{"smaller font", 100, 5, 1, false}, Row{"outline mode", 100, 10, 1, true},
          Row{"larger editor", 100, 10, 1.5f, false}})
    {
        SCOPED_TRACE(row.change);
        AM_View_Header& changed = header();
        changed.setText(path);
        // Makes the header keep an abbreviation fitted to the base settings. Without this draw
        // there would be nothing stale to find and the comparison would always agree.
        shown(changed, base);
        AM_View_Header& fresh = header();
        fresh.setText(path);
        EXPECT_EQ(shown(changed, row), shown(fresh, row));
    }
}

// "text truncation" switched back to "none" (in the inspector, by an undo
// or a script line) shows the whole title again, not the shortening made
// while it was "left"; switched on again, it shortens anew.
TEST_F(Headers, AHeaderSwitchedToNoTruncationShowsItsWholeTitleAgain)
{
    AM_View_Header& h = header();
    h.setText("/presets/Bass/Sub");
    std::vector<std::string> shown;
    for (const char* mode : {"left", "none", "left"})
    {
        // The value is set and then announced as changed, and the same header is kept through all
        // three modes, so each draw starts from what the previous mode left behind.
        h.setProperty("text truncation", 0, mode);
        h.propertyChanged("text truncation");
        qxr_test::MeasuringContext context(500, 100);
        h.draw(&context);
        shown.push_back(context.drawn.back());
    }
    // The third text equals the first, which shows that the title itself was never overwritten by
    // its shortened form.
    EXPECT_EQ(shown, (std::vector<std::string>{"...ss/Sub", "/presets/Bass/Sub", "...ss/Sub"}));
}

TEST_F(Headers, ScriptPropertiesDescriptorsAndTheAlignmentEntries)
{
    AM_View_Header& h = header();
    h.setProperty("labeltext", 0, "Oscillators");
    h.setProperty("labelTextAlignment", 0, "2");
    h.setProperty("labelTextVAlignment", 0, "0");
    h.setProperty("displayTextSize", 0, "12.5");
    h.setProperty("displayTextVOffset", 0, "-1");
    // Sent after a valid size, so that ignoring it (12.5 stays) can be told from falling back to a
    // default or to zero.
    h.setProperty("displayTextSize", 0, "big");
    EXPECT_EQ(h.text, "Oscillators");
    EXPECT_EQ(h.getFontAlignment(), 2u);
    EXPECT_EQ(h.getFontVAlignment(), 0u);
    EXPECT_FLOAT_EQ(h.getFontSize(), 12.5f) << "an unreadable number changes nothing";
    EXPECT_FLOAT_EQ(h.getFontVOffset(), -1.0f);

    AM_View_Property d[iView_PropertyInterface::kMaxDescriptors];
    // The array has room for the interface's maximum; the return value says how many entries were
    // filled, and only those may be read.
    ASSERT_EQ(h.getPropertyDescriptors(d), 7);
    EXPECT_STREQ(d[0].name, "text truncation");
    EXPECT_STREQ(d[1].name, "render style");
    EXPECT_STREQ(d[1].names[1], "undeline");
    EXPECT_STREQ(d[2].name, "triangle position");
    EXPECT_STREQ(d[3].name, "Resize Type H");

    h.buildContextMenu({}, true);
    // The alignment was set to 2 above, so the 1 found after choosing this entry can only come
    // from the menu.
    const AM_MenuEntry* center = menus().entry("align center");
    ASSERT_NE(center, nullptr);
    EXPECT_TRUE(choose(h, AM_MenuType_EditMenu, center));
    EXPECT_EQ(h.getFontAlignment(), 1u);
    AM_MenuEntry none;
    EXPECT_TRUE(choose(h, AM_MenuType_EditMenu, &none));
}

// What a skin script gives a header (its title and the text settings it
// reads) comes back from the lines the header writes, and a copy made in
// the skin editor takes the title too.
TEST_F(Headers, TheTitleAndTextSettingsSurviveASaveAndACopy)
{
    struct Line
    {
        const char* name;
        const char* value;
    };
    // Each value has to differ from a new header's own, because a setting at its default may get
    // no line and the search below would then fail. The title has spaces and a slash to carry
    // through the quotes.
    const Line lines[] = {{"labeltext", "Oscillators / Filters"},
                          {"labelTextAlignment", "2"},
                          {"labelTextVAlignment", "0"},
                          {"displayTextSize", "12.5"},
                          {"displayTextVOffset", "1"}};
    AM_View_Header& h = header();
    for (const Line& line : lines)
        h.setProperty(line.name, 0, line.value);
    std::string out;
    h.outputProperties(&out);
    // Read back as the skin reader does: each written line's quoted value.
    AM_View_Header& back = header();
    for (const Line& line : lines)
    {
        const std::string key = std::string("name='") + line.name + "' id='0' value='";
        const size_t at = out.find(key);
        // Stops the test before a missing line's npos is used as an offset.
        ASSERT_NE(at, std::string::npos) << line.name << " is written";
        const size_t from = at + key.size();
        // Takes the text from behind the opening quote up to the next one: value='12.5' yields
        // 12.5. A value holding a quote itself would be cut short there.
        back.setProperty(line.name, 0, out.substr(from, out.find('\'', from) - from).c_str());
    }
    EXPECT_EQ(back.text, h.text);
    EXPECT_EQ(back.getFontAlignment(), 2u);
    EXPECT_EQ(back.getFontVAlignment(), 0u);
    EXPECT_FLOAT_EQ(back.getFontSize(), 12.5f);
    EXPECT_FLOAT_EQ(back.getFontVOffset(), 1.0f);

    AM_View_Header& plain = header();
    std::string defaults;
    plain.outputProperties(&defaults);
    EXPECT_EQ(defaults.find("labeltext"), std::string::npos) << "no title, no line";
    EXPECT_EQ(defaults.find("displayTextSize"), std::string::npos) << "default values unwritten";

    auto* copy = dynamic_cast<AM_View_Header*>(h.clone(false, nullptr, 0, 30));
    // The clone comes back as a general control; the cast gives null if it is not a header, and
    // the test must end before using it.
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->text, h.text);
    EXPECT_FLOAT_EQ(copy->getFontSize(), 12.5f);
}

TEST_F(Headers, PlusAndMinusChangeTheFontSizeInEditModeOnly)
{
    AM_View_Header& h = header();
    h.setFontSize(4);
    // Outside edit mode the key is refused, so the size is still 4 when edit mode is turned on and
    // "+" makes it 5.
    EXPECT_FALSE(h.enterValueText('+', 0));
    h.setEditMode(true);
    EXPECT_TRUE(h.enterValueText('+', 0));
    EXPECT_FLOAT_EQ(h.getFontSize(), 5);
    h.setFontSize(3);
    // At the lower limit the key still counts as taken although the size stays; only keys other
    // than plus and minus, such as "x" below, are passed back in edit mode.
    EXPECT_TRUE(h.enterValueText('-', 0));
    EXPECT_FLOAT_EQ(h.getFontSize(), 3) << "never below 3";
    EXPECT_FALSE(h.enterValueText('x', 0));
}

} // namespace
