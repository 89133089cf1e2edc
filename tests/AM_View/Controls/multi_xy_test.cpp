// The multi XY pad over a fake engine: handle states with and without
// "Allow Disable", the drawing order and the hit test it decides, drags
// with whole or fine values and their value hint, the wheel's focus walk,
// the single-handle focus, the engine's menu block (levels, separators,
// bounded texts and closes) and the command block with its errors.
#include "AM_View/AM_Menu.h"
#include "AM_View/AM_ViewMan.h"
#include "AM_View/Controls/AM_View_MultiXY.h"
#include "AM_View/Controls/PadRig.h"
#include "AM_View/TestContext.h"
#include "support/LogCapture.h"
#include "support/PngFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{

using Pad = AM_View_MultiXY;
constexpr uint32_t kShift = 1;
constexpr uint32_t kMenuFlag = 2;

class MultiXY : public qxr_test::PadRig
{
protected:
    void SetUp() override
    {
        PadRig::SetUp();
        const int32_t m = engine.addModule("Pad");
        focusId = id(engine.addParameter(m, "Focus", AM_ParamType::kInteger, 0, 3, 0));
        for (int32_t h = 1; h <= 4; ++h)
        {
            const std::string n = std::to_string(h);
            engine.addParameter(m, ("S" + n).c_str(), AM_ParamType::kInteger, 0, 1, 1);
            engine.addParameter(m, ("X" + n).c_str(), AM_ParamType::kFloat, -100, 100, 0);
            engine.addParameter(m, ("Y" + n).c_str(), AM_ParamType::kFloat, -100, 100, 0);
        }
        menuId = id(engine.addParameter(m, "Menu", AM_ParamType::kDataBlock, 0, 160, 0));
        commandId = id(engine.addParameter(m, "Cmd", AM_ParamType::kDataBlock, 0, 4, 0));
        wideId = id(engine.addParameter(m, "Cmd8", AM_ParamType::kDataBlock, 0, 8, 0));
        openPads("QuintarXR");
    }
    static int32_t id(const ParamInfo& info) { return static_cast<int32_t>(info.ParamID); }
    // A pad with the handles given connected, the focus and states too.
    Pad& pad(const std::vector<int32_t>& handles = {0, 1, 2, 3})
    {
        Pad& p = add<Pad>({0, 0, 128, 128});
        p.setEditMode(false);
        p.connectParameterPort(Pad::kFocusPort, engine.getParamInfo(focusId, false));
        for (int32_t h : handles)
        {
            const std::string n = std::to_string(h + 1);
            p.connectParameterPort(Pad::statePort(h),
                                   engine.findParameter("Pad", ("S" + n).c_str()));
            p.connectParameterPort(Pad::xPort(h), engine.findParameter("Pad", ("X" + n).c_str()));
            p.connectParameterPort(Pad::yPort(h), engine.findParameter("Pad", ("Y" + n).c_str()));
        }
        p.connectParameterPort(Pad::kMenuPort, engine.getParamInfo(menuId, false));
        p.connectParameterPort(Pad::kCommandPort, engine.getParamInfo(commandId, false));
        return p;
    }
    void place(int32_t h, float x, float y)
    {
        engine.setValue("Pad", ("X" + std::to_string(h + 1)).c_str(), x);
        engine.setValue("Pad", ("Y" + std::to_string(h + 1)).c_str(), y);
    }
    float x(int32_t h) { return value("Pad", ("X" + std::to_string(h + 1)).c_str()); }
    float y(int32_t h) { return value("Pad", ("Y" + std::to_string(h + 1)).c_str()); }
    void state(int32_t h, float s)
    {
        engine.setValue("Pad", ("S" + std::to_string(h + 1)).c_str(), s);
    }
    float focus() { return engine.value(focusId); }
    // The screen point of a handle's centre.
    AM_Point at(Pad& p, int32_t h) { return p.handlePosition(h); }
    void writeMenu(const std::vector<std::pair<uint32_t, std::string>>& records)
    {
        auto* block = static_cast<uint8_t*>(const_cast<void*>(engine.getValuePointer(menuId)));
        std::memset(block, 0, 160);
        for (size_t i = 0; i < records.size() && i < 5; ++i)
        {
            std::memcpy(block + 32 * i, &records[i].first, 4);
            // With its terminator where it fits; a 28-byte name fills the field.
            std::memcpy(block + 32 * i + 4, records[i].second.c_str(),
                        std::min<size_t>(records[i].second.size() + 1, 28));
        }
    }
    int32_t focusId = 0, menuId = 0, commandId = 0, wideId = 0;
};

TEST_F(MultiXY, StatesFollowTheFocusTheStatePortsAndAllowDisable)
{
    Pad& p = pad({0, 1, 2});
    engine.setValue(focusId, 1);
    state(2, 0);
    EXPECT_EQ(p.handleState(0), Pad::kNormal);
    EXPECT_EQ(p.handleState(1), Pad::kFocused);
    EXPECT_EQ(p.handleState(2), Pad::kFocused); // disabled, drawn like a focused one
    EXPECT_EQ(p.handleState(3), Pad::kAbsent);
    EXPECT_EQ(p.drawingOrder(), (std::vector<int32_t>{0, 2, 1}));
    p.setProperty("Allow Disable", 0, "YES");
    EXPECT_EQ(p.handleState(2), Pad::kDisabled);
    EXPECT_EQ(p.drawingOrder(), (std::vector<int32_t>{2, 0, 1}));
}

TEST_F(MultiXY, APressOnOverlappingHandlesGrabsTheOneOnTop)
{
    Pad& p = pad({0, 1, 2});
    engine.setValue(focusId, 2);
    // All three at the centre: the focused one is on top.
    EXPECT_EQ(p.hitTest(at(p, 0)), 2);
    engine.setValue(focusId, 3);       // names no present handle
    EXPECT_EQ(p.hitTest(at(p, 0)), 0); // among equal states the lower index
    p.setProperty("Allow Disable", 0, "YES");
    state(0, 0);
    state(1, 0);
    state(2, 0);
    ASSERT_TRUE(p.mouseDown(at(p, 0), 0)); // all disabled: nothing is grabbed
    p.mouseUp({100, 100}, 0);
    EXPECT_EQ(x(0), 0.0f);
    p.mouseDoubleClick(at(p, 0), 0);
    EXPECT_EQ(focus(), 3.0f);
}

TEST_F(MultiXY, DragsWriteWholeOrFineValuesAndPublishTheHint)
{
    Pad& p = pad();
    place(1, 20, 20);
    engine.setValue(focusId, 1);
    const AM_Point start = at(p, 1); // (75.2, 53.2)
    ASSERT_TRUE(p.mouseDown({start.x + 2, start.y + 1}, 0));
    EXPECT_EQ(focus(), 1.0f);
    // The grab offset stays: the centre goes to X -3 (u = 97 / 200) and the top.
    const float targetX = 10.0f + 108.0f * 97.0f / 200.0f;
    p.mouseDrag({targetX + 2, -50}, 0);
    EXPECT_FLOAT_EQ(x(1), -3.0f);
    EXPECT_FLOAT_EQ(y(1), 100.0f);
    const AM_ValueHint* hint = viewMan->getValueHint(0);
    EXPECT_STREQ(hint->longName, "X/Y2");
    EXPECT_STREQ(hint->valueText, "-03.0/+100.0");
    p.mouseUp({targetX + 2.1f, -50}, 0); // X -2.81
    EXPECT_FLOAT_EQ(x(1), -3.0f);        // whole numbers only

    ASSERT_TRUE(p.mouseDown(at(p, 1), kShift));
    p.mouseUp({at(p, 1).x + 7, at(p, 1).y + 1}, 0);
    EXPECT_FLOAT_EQ(x(1), -2.93f);
    EXPECT_FLOAT_EQ(y(1), 99.99f);

    char text[16];
    Pad::formatHint(5, -12, text, sizeof text);
    EXPECT_STREQ(text, "+05.0/-12.0");
}

// A pad no wider (or taller) than its handles leaves them no travel across
// that axis: a drag keeps that axis's value, where it sent the maximum (or,
// on a narrower pad, moved the value against the pointer); the other axis
// still follows the pointer.
TEST_F(MultiXY, AnAxisWithoutRoomToTravelKeepsItsValueInADrag)
{
    struct Row
    {
        AM_Rect rect;
        bool xMoves;
        bool yMoves;
    };
    for (const Row& row : {Row{{0, 0, 128, 20}, true, false}, Row{{0, 0, 12, 128}, false, true},
                           Row{{0, 0, 16, 16}, false, false}})
    {
        SCOPED_TRACE(std::to_string(row.rect.w) + " by " + std::to_string(row.rect.h));
        Pad& p = add<Pad>(row.rect);
        p.setEditMode(false);
        p.connectParameterPort(Pad::xPort(0), engine.findParameter("Pad", "X1"));
        p.connectParameterPort(Pad::yPort(0), engine.findParameter("Pad", "Y1"));
        place(0, 30, -40);
        const AM_Point grab = at(p, 0);
        ASSERT_TRUE(p.mouseDown(grab, 0));
        ASSERT_EQ(p.hitTest(grab), 0);
        for (const float d : {25.0f, -25.0f, 6.0f})
            p.mouseDrag({grab.x + d, grab.y + d}, 0);
        p.mouseUp({grab.x + 6, grab.y + 6}, 0);
        if (row.xMoves)
            EXPECT_GT(x(0), 30.0f);
        else
            EXPECT_EQ(x(0), 30.0f);
        if (row.yMoves)
            EXPECT_LT(y(0), -40.0f);
        else
            EXPECT_EQ(y(0), -40.0f);
        // The handle is drawn where it is grabbed, inside the pad's rectangle.
        const AM_Point c = at(p, 0);
        EXPECT_TRUE(c.x >= 0 && c.x <= row.rect.w && c.y >= 0 && c.y <= row.rect.h);
        const auto w = static_cast<int>(row.rect.w);
        const auto h = static_cast<int>(row.rect.h);
        qxr_test::TestContext context(w, h);
        p.draw(&context);
        EXPECT_TRUE(qxr_test::writePng(std::string(QXR_TEST_OUTPUT_DIR) + "/multi_xy_" +
                                           std::to_string(w) + "x" + std::to_string(h) + ".png",
                                       context.getPixels(), w, h));
        const std::vector<int> centre = context.at(static_cast<int>(c.x), static_cast<int>(c.y));
        EXPECT_GT(centre[2], 240); // the fallback's red
        EXPECT_LT(centre[1], 140);
    }
}

// Through the editor, a drag of a handle is one gesture of the host on that
// handle's X and Y alone: a host in a touch mode writes automation of what
// is in a gesture, so the other handles' parameters, and a press beside
// every handle, begin none.
TEST_F(MultiXY, ADragIsAGestureOnTheGrabbedHandlesParametersOnly)
{
    std::vector<int32_t> published;
    for (const char* name : {"X1", "Y1", "X2", "Y2"})
    {
        ParamInfo* info = engine.findParameter("Pad", name);
        info->flags |= AM_ParamFlag::kPublished;
        published.push_back(id(*info));
    }
    Pad& p = pad({0, 1});
    p.showForLayer(true, kAllLayers, false);
    place(0, -50, -50);
    place(1, 50, 50);
    const auto click = [&](AM_Point from, AM_Point to)
    {
        viewMan->handleMouseDown(from, 0);
        viewMan->handleMouseDrag(to);
        viewMan->handleMouseUp(to);
    };
    click({64, 64}, {70, 70});
    EXPECT_TRUE(engine.gestures.empty()) << "beside the handles";
    EXPECT_EQ(x(0), -50.0f);
    EXPECT_EQ(x(1), 50.0f);

    const AM_Point grab = at(p, 1);
    click(grab, {grab.x - 10, grab.y});
    EXPECT_LT(x(1), 50.0f);
    const auto begin = [](int32_t i) { return "begin " + std::to_string(i); };
    const auto end = [](int32_t i) { return "end " + std::to_string(i); };
    EXPECT_EQ(engine.gestures, (std::vector<std::string>{begin(published[2]), begin(published[3]),
                                                         end(published[2]), end(published[3])}));
}

// The header a drag filled ("X/Y2") follows the handle when the host's
// automation moves it after the release, and stays on that handle while
// another handle moves; once another control has the header, the pad's
// values leave it alone.
TEST_F(MultiXY, TheHeaderOfAHandleFollowsTheHostsAutomationOfIt)
{
    Pad& p = pad();
    place(1, 20, 20);
    const auto automate = [&](const char* name, float v)
    {
        engine.setValue("Pad", name, v);
        const ParamInfo* info = engine.findParameter("Pad", name);
        engine.extern_setParameter(id(*info), &v, false);
    };
    const AM_Point grab = at(p, 1);
    ASSERT_TRUE(p.mouseDown(grab, 0));
    p.mouseUp(grab, 0);
    const AM_ValueHint* hint = viewMan->getValueHint(0);
    ASSERT_STREQ(hint->longName, "X/Y2");
    ASSERT_STREQ(hint->valueText, "+20.0/+20.0");
    automate("X2", -35);
    EXPECT_STREQ(hint->longName, "X/Y2");
    EXPECT_STREQ(hint->valueText, "-35.0/+20.0");
    automate("Y2", 7.5f);
    EXPECT_STREQ(hint->valueText, "-35.0/+07.5");
    automate("X1", 60);
    EXPECT_STREQ(hint->longName, "X/Y2") << "another handle moved";
    EXPECT_STREQ(hint->valueText, "-35.0/+07.5");

    // Another control's value in the header, as a knob's drag writes it
    // (which leaves the pad as the header's last owner).
    AM_ValueHint* other = viewMan->getValueHint(0);
    other->module = engine.getModuleInfo(0);
    std::snprintf(other->longName, sizeof other->longName, "%s", "Cutoff");
    std::snprintf(other->valueText, sizeof other->valueText, "%s", "440 Hz");
    automate("X2", 12);
    EXPECT_STREQ(hint->longName, "Cutoff");
    EXPECT_STREQ(hint->valueText, "440 Hz");
}

// A double click on a handle focuses it and resets its X and Y: one step of
// the history that undo takes back whole, the focus with the values.
TEST_F(MultiXY, UndoOfADoubleClickGivesBackTheFocusWithTheValues)
{
    Pad& p = pad({0, 1});
    p.showForLayer(true, kAllLayers, false);
    place(0, -50, -50);
    place(1, 50, 40);
    engine.setValue(focusId, 0);
    viewMan->handleDoubleClick(at(p, 1), 0);
    ASSERT_EQ(focus(), 1.0f);
    ASSERT_EQ(x(1), 0.0f);
    ASSERT_EQ(y(1), 0.0f);
    viewMan->undo();
    EXPECT_EQ(x(1), 50.0f);
    EXPECT_EQ(y(1), 40.0f);
    EXPECT_EQ(focus(), 0.0f);
    viewMan->redo();
    EXPECT_EQ(focus(), 1.0f);
    EXPECT_EQ(x(1), 0.0f);
}

TEST_F(MultiXY, TheWheelWalksTheFocusOverNormalHandles)
{
    Pad& p = pad({0, 1, 3});
    p.setProperty("Allow Disable", 0, "YES");
    state(1, 0);
    engine.setValue(focusId, 0);
    p.mouseWheel(1, 0); // 1 disabled, 2 absent: 3
    EXPECT_EQ(focus(), 3.0f);
    p.mouseWheel(-1, 0); // down: 2 absent, 1 disabled, 0
    EXPECT_EQ(focus(), 0.0f);
    state(3, 0);
    p.mouseWheel(1, 0); // nothing else is normal: no change
    EXPECT_EQ(focus(), 0.0f);
}

TEST_F(MultiXY, WithOneHandlePresentAPressAnywhereFocusesIt)
{
    Pad& p = pad({2});
    ASSERT_TRUE(p.mouseDown({2, 2}, 0));
    EXPECT_EQ(focus(), 2.0f);
}

TEST_F(MultiXY, TheEngineMenuBlockBuildsLevelsAndSeparators)
{
    Pad& p = pad();
    writeMenu({{0x10001, "Init"},
               {0x800, "More"},
               {0x2000, ""},
               {0x20002 | 0x700, "Deep 2"},       // asks to close seven levels
               {0x30003, std::string(28, 'L')}}); // no terminator inside 28 bytes
    p.setProperty("Allow Disable", 0, "YES");
    ASSERT_TRUE(p.mouseDown({0, 0}, kMenuFlag));
    const AM_Menu::Menu* menu = viewMan->getMenuModel();
    ASSERT_NE(menu, nullptr);
    std::vector<std::string> titles;
    for (const auto& item : menu->getItems())
        titles.push_back(item->getTitle());
    EXPECT_EQ(titles,
              (std::vector<std::string>{"Enable XY1", "Enable XY2", "Enable XY3", "Enable XY4",
                                        "Init", "More", std::string(28, 'L')}));
    const auto* more =
        dynamic_cast<const AM_Menu::Menu*>(std::next(menu->getItems().begin(), 5)->get());
    ASSERT_NE(more, nullptr);
    ASSERT_EQ(more->getCount(), 2u); // the separator and "Deep 2"
    EXPECT_EQ(more->getItems().back()->getTitle(), "Deep 2");

    // Choosing an engine entry writes its whole command word.
    const auto* deep = dynamic_cast<const AM_Menu::Action*>(more->getItems().back().get());
    ASSERT_NE(deep, nullptr);
    viewMan->getMenuModel()->execute(deep->getCommand());
    uint32_t written = 0;
    std::memcpy(&written, engine.getValuePointer(commandId), 4);
    EXPECT_EQ(written, 0x20002u | 0x700u);

    // The end bit stops the list at once.
    writeMenu({{0x8000, "End"}, {0x10001, "Init"}});
    p.setProperty("Allow Disable", 0, "NO");
    ASSERT_TRUE(p.mouseDown({0, 0}, kMenuFlag));
    EXPECT_EQ(viewMan->getMenuModel()->getCount(), 0u);
}

TEST_F(MultiXY, CommandErrorsAreLoggedAndWriteNothing)
{
    Pad& p = pad();
    qxr_test::LogCapture log;
    p.callCommand(0x50107, "Go");
    uint32_t written = 0;
    std::memcpy(&written, engine.getValuePointer(commandId), 4);
    EXPECT_EQ(written, 0x50107u);

    Pad& wide = pad();
    wide.connectParameterPort(Pad::kCommandPort, engine.getParamInfo(wideId, false));
    const std::string name = wide.getName();
    wide.callCommand(0x50107, "Go");
    EXPECT_TRUE(log.contains("ERROR:[callCommand] Control '" + name +
                             "' called for Command 7:5:'Go', size of complex parameter is 8, "
                             "expected 4."));
    EXPECT_EQ(std::string(static_cast<const char*>(engine.getValuePointer(wideId)), 8),
              std::string(8, '\0'));
    Pad& bare = add<Pad>({0, 0, 128, 128});
    bare.callCommand(0x10002, "X");
    EXPECT_TRUE(log.contains("ERROR:[callCommand] Control '" + std::string(bare.getName()) +
                             "' called for Command 2:1:'X', but port not set."));
}

TEST_F(MultiXY, HandlesAreDrawnAsCirclesInTheirColoursOrTheFallback)
{
    Pad& p = pad({0, 1});
    place(0, -50, 50);
    place(1, 50, -50);
    p.setColour(colour(0x40A0FFFF), 0);
    qxr_test::TestContext context(128, 128);
    p.draw(&context);
    EXPECT_TRUE(qxr_test::writePng(std::string(QXR_TEST_OUTPUT_DIR) + "/multi_xy.png",
                                   context.getPixels(), 128, 128));
    const AM_Point a = at(p, 0);
    const AM_Point b = at(p, 1);
    EXPECT_EQ(context.at(static_cast<int>(a.x), static_cast<int>(a.y)),
              (std::vector<int>{0xFF, 0xA0, 0x40, 0xFF}));
    EXPECT_EQ(context.at(static_cast<int>(b.x), static_cast<int>(b.y)),
              (std::vector<int>{156, 127, 254, 255}));
}

} // namespace
