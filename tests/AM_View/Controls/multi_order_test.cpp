// The wave order control with a multipoint editor over a fake engine: the
// boxes' layout and glide, one thumbnail per tick, selecting, reordering,
// range morphs and the anchor countdown, Ctrl+Alt copies, the box menu, undo
// of the edits, the editor link by property and by the edit menu, either
// side deleted first, and a picture.
#include "AM_View/AM_AGG_Context.h"
#include "AM_View/AM_Colour.h"
#include "AM_View/Controls/MultipointRig.h"
#include "support/LogCapture.h"
#include "support/PngFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{

using qxr_test::LogCapture;
using MO = AM_View_MultiOrder;
using MP = AM_View_Multipoint;

constexpr uint32_t kContext = 2;
constexpr uint32_t kCtrl = 4;
constexpr uint32_t kAlt = 8;

// The order control is 216 x 16 at the origin: a settled box w spans
// 3.5 + 13.125 w to that plus 11.25.
class MultiOrder : public qxr_test::MultipointRig
{
protected:
    MO& order()
    {
        MO& o = add<MO>({0, 0, 216, 16});
        o.setEditMode(false);
        return o;
    }
    // An editor below the order control whose wave w has point 1 at level
    // w / 20, attached to the order control.
    MP& attached(MO& o)
    {
        MP& e = editor({0, 40, 210, 110});
        MultipointWaveset s = MultipointWaveset::makeDefault();
        for (int32_t w = 0; w < 16; ++w)
            s.y[w][1] = static_cast<float>(w) / 20.0f;
        e.setParameterValue(MP::kCurvePort, &s);
        o.setProperty("clientmultipoint", 0, e.getName());
        return e;
    }
    static void ticks(MO& o, int32_t n)
    {
        for (int32_t k = 0; k < n; ++k)
            o.timer();
    }
    static AM_Point centre(int32_t w) { return {3.5f + 13.125f * static_cast<float>(w) + 5.6f, 8}; }
    static float marker(const MP& e, int32_t w) { return e.getWaveset().y[w][1]; }
};

TEST_F(MultiOrder, TheTypeIsRegisteredAndJoinsTheTimer)
{
    AM_ViewControl* made = viewMan->createControl("MultiOrder", nullptr);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(*made->getRect(), (AM_Rect{0, 0, 200, 16}));
    EXPECT_TRUE(made->hasTimer());
    const char* names[] = {"Curve", "Cluster", "Select", "Mode"};
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_STREQ(made->getPortDefinition(i)->name, names[i]);
    EXPECT_STREQ(made->getColourSlotName(6), "TweenBorder");
    delete made;
}

TEST_F(MultiOrder, BoxesGlideFromTheMiddleToTheirPlaces)
{
    MO& o = order();
    o.showForLayer(true, kAllLayers, false);
    EXPECT_FLOAT_EQ(o.getPosition(3), 8.0f / 17.0f);
    o.layoutWave(3);
    EXPECT_EQ(o.getBox(3), (AM_Rect{3.5f + 210.0f * 8.0f / 17.0f, 0.5f, 11.25f, 15.0f}));
    o.timer();
    EXPECT_FLOAT_EQ(o.getPosition(0), 0.6f * 8.0f / 17.0f) << "0.4 of the distance";
    // Close to the target the step is at most 0.005, and the box lands on it.
    ticks(o, 40);
    for (int32_t w = 0; w < 16; ++w)
    {
        EXPECT_EQ(o.getPosition(w), static_cast<float>(w) / 16.0f) << w;
        EXPECT_FLOAT_EQ(o.getBox(w).x, 3.5f + 13.125f * static_cast<float>(w));
    }
}

TEST_F(MultiOrder, ThumbnailsArriveOnePerTick)
{
    MO& o = order();
    MP& e = attached(o);
    EXPECT_EQ(e.getClient(), &o);
    EXPECT_EQ(o.getStaleCount(), 16);
    o.timer();
    EXPECT_EQ(o.getStaleCount(), 15);
    EXPECT_FALSE(o.isStale(0));
    EXPECT_TRUE(o.isStale(1));
    const float* expected = e.getWaveThumbnail(0, 20);
    std::vector<float> values(expected, expected + 20);
    for (int32_t k = 0; k < 20; ++k)
        EXPECT_FLOAT_EQ(o.getThumbnail(0)[k], 0.5f - 0.4f * values[k]) << k;
    ticks(o, 15);
    EXPECT_EQ(o.getStaleCount(), 0);
    // A flat wave shows the centre line.
    MultipointWaveset flat = MultipointWaveset::makeDefault();
    for (auto& row : flat.y)
        std::fill(std::begin(row), std::end(row), 0.0f);
    e.setParameterValue(MP::kCurvePort, &flat);
    ticks(o, 16);
    EXPECT_FLOAT_EQ(o.getThumbnail(9)[10], 0.5f);
    // A new mode makes every thumbnail stale; 2 and 3 are both draw mode.
    setMode(e, 2);
    EXPECT_EQ(o.getStaleCount(), 16);
    ticks(o, 16);
    setMode(e, 3);
    EXPECT_EQ(o.getStaleCount(), 0);
}

TEST_F(MultiOrder, ClicksAndDragsSelectWavesInTheEditor)
{
    MO& o = order();
    MP& e = attached(o);
    ticks(o, 40);
    EXPECT_TRUE(o.mouseDown(centre(5), 0));
    EXPECT_EQ(e.getSelectedWave(), 5);
    EXPECT_FLOAT_EQ(valueOf(select), 5.0f);
    o.mouseDrag(centre(9), 0);
    EXPECT_EQ(e.getSelectedWave(), 9);
    EXPECT_EQ(o.getAnchorWave(), 9);
    o.mouseUp(centre(9), 0);
    // The editor's own selection reaches the order control.
    const float v = 3.0f;
    e.setParameterValue(MP::kSelectPort, &v);
    EXPECT_EQ(o.getSelectedWave(), 3);
}

TEST_F(MultiOrder, AnAltRangeMorphsFromTheWaveSelectedBefore)
{
    MO& o = order();
    MP& e = attached(o);
    ticks(o, 40);
    o.mouseDown(centre(2), 0);
    o.mouseUp(centre(2), 0);
    ASSERT_TRUE(o.mouseDown(centre(4), kAlt));
    EXPECT_EQ(o.getAnchorWave(), 2);
    o.mouseDrag(centre(7), kAlt);
    o.mouseUp(centre(7), kAlt);
    EXPECT_EQ(e.getSelectedWave(), 7);
    for (int32_t w = 3; w < 7; ++w)
    {
        EXPECT_NEAR(marker(e, w), 0.1f + 0.25f * static_cast<float>(w - 2) / 5.0f, 1e-6) << w;
        EXPECT_TRUE(o.isStale(w));
    }
    EXPECT_FALSE(o.isStale(7));
    // The range shrinks toward wave 7: 2 ticks, then faster while far.
    std::vector<int32_t> anchors;
    for (int32_t k = 0; k < 7; ++k)
    {
        o.timer();
        anchors.push_back(o.getAnchorWave());
    }
    EXPECT_EQ(anchors, (std::vector<int32_t>{2, 3, 4, 5, 6, 7, 7}));
}

TEST_F(MultiOrder, ACtrlDragReordersWaves)
{
    MO& o = order();
    MP& e = attached(o);
    ticks(o, 40);
    const float moved = marker(e, 2);
    ASSERT_TRUE(o.mouseDown(centre(2), kCtrl));
    EXPECT_EQ(o.getDragKind(), MO::kReorderDrag);
    o.mouseDrag(centre(5), kCtrl);
    EXPECT_EQ(o.getInsertionSlot(), 5);
    EXPECT_FLOAT_EQ(o.getTarget(3), 2.0f / 16.0f) << "the others close the gap";
    EXPECT_FLOAT_EQ(o.getTarget(6), 6.0f / 16.0f);
    o.mouseUp(centre(5), kCtrl);
    EXPECT_EQ(marker(e, 5), moved);
    EXPECT_FLOAT_EQ(marker(e, 2), 3.0f / 20.0f);
    EXPECT_EQ(o.getSelectedWave(), 5);
    EXPECT_EQ(e.getSelectedWave(), 5);
    // Dropped on its own slot the editor still sends its block.
    ticks(o, 40);
    const size_t before = sendCount();
    o.mouseDown(centre(5), kCtrl);
    o.mouseUp(centre(5), kCtrl);
    EXPECT_GT(sendCount(), before);
    EXPECT_EQ(marker(e, 5), moved);
}

// A drag over the boxes moves the editor's wave selection at every box it
// crosses: the host hears one touch of that parameter, from the press to the
// release, whichever kind of drag it is.
TEST_F(MultiOrder, ADragIsOneHostGestureOfTheEditorsSelection)
{
    MO& o = order();
    attached(o);
    publish(select);
    ticks(o, 40);
    for (const uint32_t modifiers : {0u, kAlt, kCtrl})
    {
        provider.gestures.clear();
        ASSERT_TRUE(o.mouseDown(centre(3), modifiers));
        for (const int32_t w : {4, 6, 9})
            o.mouseDrag(centre(w), modifiers);
        EXPECT_EQ(provider.gestures, std::vector<std::string>{gesture(true, select)}) << modifiers;
        o.mouseUp(centre(9), modifiers);
        EXPECT_EQ(provider.gestures,
                  (std::vector<std::string>{gesture(true, select), gesture(false, select)}))
            << modifiers;
    }
}

TEST_F(MultiOrder, CtrlAltCopiesAndTheBoxMenuActsOnTheTarget)
{
    MO& o = order();
    MP& e = attached(o);
    ticks(o, 40);
    EXPECT_FALSE(o.mouseDown(centre(6), kCtrl | kAlt));
    EXPECT_FLOAT_EQ(marker(e, 6), 0.0f) << "wave 0 copied onto 6";
    ticks(o, 2);
    for (int32_t k = 0; k < 20; ++k)
        EXPECT_FLOAT_EQ(o.getThumbnail(6)[k], o.getThumbnail(0)[k])
            << "box 6 shows the copy, " << k;
    const size_t before = sendCount();
    o.mouseDown(centre(0), kCtrl | kAlt);
    EXPECT_EQ(sendCount(), before) << "a copy onto itself changes nothing";

    menus().shown.clear();
    o.mouseDown(centre(0), kContext);
    EXPECT_TRUE(menus().shown.empty()) << "no menu on the selected box";
    o.mouseDown(centre(10), kContext);
    ASSERT_EQ(menus().shown.size(), 1u);
    ASSERT_NE(menus().entry("Morph"), nullptr);
    EXPECT_EQ(menus().entry("Exchange")->command, 3 * 65536 + 5);
    ASSERT_TRUE(choose(o, "Duplicate"));
    EXPECT_FLOAT_EQ(marker(e, 10), 0.0f);
    EXPECT_TRUE(o.isStale(10));
    o.mouseDown(centre(4), kContext);
    ASSERT_TRUE(choose(o, "Morph"));
    EXPECT_NEAR(marker(e, 2), 0.1f, 1e-6) << "between wave 0 (0) and wave 4 (0.2)";
    EXPECT_EQ(o.getAnchorWave(), 4);
    const float third = marker(e, 3);
    o.mouseDown(centre(3), kContext);
    ASSERT_TRUE(choose(o, "Exchange"));
    EXPECT_EQ(marker(e, 3), 0.0f) << "the selected wave 0 moved to 3";
    EXPECT_EQ(marker(e, 2), third);
}

// Presses go through the control's drag as the view manager makes them; the
// editor's waves come back with one undo step per edit.
TEST_F(MultiOrder, EditsThroughTheBoxesAreUndoneInOneStepEach)
{
    MO& o = order();
    MP& e = attached(o);
    ticks(o, 40);
    const MultipointWaveset start = sentCurve();
    auto same = [](const MultipointWaveset& a, const MultipointWaveset& b)
    { return std::memcmp(&a, &b, sizeof a) == 0; };

    EXPECT_FALSE(o.beginDrag(centre(6), kCtrl | kAlt));
    EXPECT_FLOAT_EQ(sentCurve().y[6][1], 0.0f) << "wave 0 copied onto 6";
    viewMan->undo();
    EXPECT_TRUE(same(sentCurve(), start)) << "the copy is undone";
    viewMan->redo();
    EXPECT_FLOAT_EQ(sentCurve().y[6][1], 0.0f) << "and redone";
    viewMan->undo();

    ASSERT_TRUE(o.beginDrag(centre(2), kCtrl));
    o.mouseDrag(centre(5), kCtrl);
    o.endDrag(centre(5), kCtrl);
    EXPECT_FLOAT_EQ(sentCurve().y[5][1], marker(e, 5));
    EXPECT_FLOAT_EQ(sentCurve().y[5][1], start.y[2][1]) << "wave 2 moved to 5";
    EXPECT_FLOAT_EQ(valueOf(select), 5.0f);
    viewMan->undo();
    EXPECT_TRUE(same(sentCurve(), start)) << "the reorder is undone";
    EXPECT_FLOAT_EQ(valueOf(select), 0.0f) << "with the selection it made";
}

TEST_F(MultiOrder, ThePropertyLinksByNameAndRefusesOtherControls)
{
    MO& o = order();
    MP& e = attached(o);
    std::string out;
    o.outputProperties(&out);
    EXPECT_NE(out.find(std::string("\nPROPERTY control='") + o.getName() +
                       "' name='clientmultipoint' id='1' value='" + e.getName() + "'"),
              std::string::npos)
        << out;
    LogCapture log;
    for (const char* name : {"nothing here", o.getName()})
    {
        o.setProperty("clientmultipoint", 0, e.getName());
        o.setProperty("clientmultipoint", 0, name);
        EXPECT_EQ(o.getClient(), nullptr) << name;
        EXPECT_EQ(e.getClient(), nullptr) << "the old editor lets go";
        EXPECT_TRUE(log.contains(std::string("WOOOPS... ") + o.getName() + " wants clientpane " +
                                 name + ", but it doesn't exist..."));
    }
    // Without an editor clicks still select and no thumbnail is fetched.
    ticks(o, 40);
    o.mouseDown(centre(7), 0);
    EXPECT_EQ(o.getSelectedWave(), 7);
    EXPECT_EQ(o.getStaleCount(), 16);
}

TEST_F(MultiOrder, TheEditMenuAttachesAMultipointEditor)
{
    MO& o = order();
    MP& first = editor({0, 40, 210, 110});
    MP& second = editor({0, 160, 210, 110});
    o.buildContextMenu({}, true);
    std::vector<const AM_MenuEntry*> listed;
    for (const AM_MenuEntry* entry : menus().entries())
        if ((entry->command & 0xFFFF) == AM_EditMenuCmd_Object)
            listed.push_back(entry);
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_STREQ(listed[1]->text, second.getName());
    ASSERT_TRUE(MenuRig::choose(o, AM_MenuType_EditMenu, listed[1]));
    EXPECT_EQ(o.getClient(), &second);
    EXPECT_EQ(second.getClient(), &o);
    o.buildContextMenu({}, true);
    const AM_MenuEntry* ticked = menus().entry(second.getName());
    ASSERT_NE(ticked, nullptr);
    EXPECT_NE(ticked->flags & 0x60000, 0u);
    EXPECT_EQ(menus().entry(first.getName())->flags & 0x60000, 0u);
}

// Either side may be deleted first (the skin editor deletes controls one by
// one): the other one forgets it.
TEST_F(MultiOrder, DeletingEitherSideDetachesTheOther)
{
    MO& o = order();
    MP* e = &attached(o);
    e->unlink();
    delete e;
    EXPECT_EQ(o.getClient(), nullptr);
    ticks(o, 20);
    o.mouseDown(centre(3), kCtrl | kAlt);

    auto* kept = &editor({0, 40, 210, 110});
    auto* gone = &order();
    gone->setProperty("clientmultipoint", 0, kept->getName());
    ASSERT_EQ(kept->getClient(), gone);
    gone->unlink();
    delete gone;
    EXPECT_EQ(kept->getClient(), nullptr);
    kept->mouseDown({100, 50}, 0);
    kept->mouseUp({100, 50}, 0);

    // An editor taken by a second order control leaves the first.
    MO& first = order();
    MO& second = order();
    first.setProperty("clientmultipoint", 0, kept->getName());
    second.setProperty("clientmultipoint", 0, kept->getName());
    EXPECT_EQ(first.getClient(), nullptr);
    EXPECT_EQ(kept->getClient(), &second);
    kept->unlink();
    delete kept;
    EXPECT_EQ(second.getClient(), nullptr);
    ticks(first, 5);
    ticks(second, 5);
}

TEST_F(MultiOrder, APicture)
{
    MO& o = add<MO>({0, 0, 360, 40});
    o.setEditMode(false);
    for (const auto& [slot, rgba] : {std::pair{0, 0x182028FFu}, {1, 0x8090A0FFu}})
    {
        auto* colour = new AM_Colour(viewMan.get(), nullptr, rgba);
        viewMan->addColour(colour);
        o.setColour(colour, slot);
    }
    MP& e = attached(o);
    MultipointWaveset s = MultipointWaveset::makeDefault();
    for (int32_t w = 0; w < 16; ++w)
    {
        s.y[w][1] = 0.9f - 0.12f * static_cast<float>(w);
        s.y[w][3] = -0.9f + 0.1f * static_cast<float>(w);
    }
    e.setParameterValue(MP::kCurvePort, &s);
    o.showForLayer(true, kAllLayers, false);
    ticks(o, 40);
    // Box w spans 3.5 + 22.125 w to that plus 20.25.
    const auto middle = [](int32_t w) { return AM_Point{3.5f + 22.125f * w + 10.0f, 20}; };
    o.mouseDown(middle(11), 0);
    o.mouseUp(middle(11), 0);
    o.mouseDown(middle(4), kAlt);
    o.mouseUp(middle(4), kAlt);
    ticks(o, 3);
    AM_AGG_Context context(360, 40);
    o.draw(&context);
    EXPECT_TRUE(qxr_test::writePng(std::string(QXR_TEST_OUTPUT_DIR) + "/multi_order.png",
                                   context.getPixels(), context.getWidth(), context.getHeight()));
    // Pixels are blue, green, red, alpha; the boxes' top edges lie on row 0.
    const auto pixel = [&](int x, int y)
    { return context.getPixels() + (static_cast<size_t>(y) * context.getStride() + x) * 4; };
    const uint8_t* selected = pixel(static_cast<int>(middle(4).x), 0);
    EXPECT_GT(selected[2], 0xC0) << "the selected box framed in orange";
    EXPECT_LT(selected[0], 0x40);
    const uint8_t* range = pixel(static_cast<int>(middle(9).x), 0);
    EXPECT_GT(range[1], 0xC0) << "a box of the range framed in yellow";
    const uint8_t* other = pixel(static_cast<int>(middle(13).x), 0);
    EXPECT_LT(other[1], 0xC0) << "a box outside the range in the border colour";
}

} // namespace
