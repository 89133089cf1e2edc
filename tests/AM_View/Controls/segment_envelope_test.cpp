// The segment envelope editor over a fake engine: cells and segment
// rectangles (a block whose group starts inactive included), handles and
// tool squares, the drags of levels, shape, curve and ratchet under the
// usage profiles, the wheel, the shape menu and buttons, the magnifier and
// a picture.
#include "AM_View/AM_AGG_Context.h"
#include "AM_View/AM_Colour.h"
#include "AM_View/Controls/AM_View_SegmentEnvelope.h"
#include "AM_View/Controls/MenuRig.h"
#include "AM_View/Controls/PropertyLines.h"
#include "support/LogCapture.h"
#include "support/PngFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{

using qxr_test::LogCapture;

constexpr uint32_t kShift = 1;
constexpr uint32_t kContext = 2;

// A shape button that notes the values the editor gives it.
class ShapeButton : public AM_ViewControl
{
public:
    ShapeButton(AM_ViewMan* viewMan, const AM_Rect& rect) : AM_ViewControl(viewMan, rect)
    {
        static const uint32_t types[] = {AM_ParamType::kFloat};
        static const AM_ViewPortDefinition ports[] = {{0, "Value", 1, types}};
        setupColoursAndGraphics(0, 1, ports, 0, nullptr, 0, nullptr, 0, nullptr, false);
    }
    const char* getTypeName() const override { return "ShapeButton"; }
    void setParameterValue(int32_t i, const void* v) override
    {
        if (v)
            value = *static_cast<const float*>(v);
        AM_ViewControl::setParameterValue(i, v);
    }
    float value = -1.0f;
};

// Bounds 256 x 64: cells 8 pixels wide, the default segments 32.
class SegmentEnvelope : public qxr_test::MenuRig
{
protected:
    void SetUp() override
    {
        MenuRig::SetUp();
        const int32_t module = provider.addModule("Env");
        envelope = id(provider.addParameter(module, "Segs", AM_ParamType::kDataBlock, 0, 904, 0));
        const SegmentEnvelopeBlock defaults = SegmentEnvelopeBlock::makeDefault();
        std::memcpy(const_cast<void*>(provider.getValuePointer(envelope)), &defaults,
                    sizeof defaults);
        openMenus();
    }
    AM_View_SegmentEnvelope& editor(int32_t profile = AM_View_SegmentEnvelope::kHoverTools,
                                    const AM_Rect& r = {0, 0, 256, 64})
    {
        auto& e = bound<AM_View_SegmentEnvelope>(envelope, r);
        e.setParameterValue(0, provider.getValuePointer(envelope));
        e.setProperty("usage profile", 0, std::to_string(profile).c_str());
        e.mouseEnter({}, {-10, -10});
        return e;
    }
    SegmentEnvelopeBlock sent()
    {
        SegmentEnvelopeBlock b;
        std::memcpy(&b, provider.getValuePointer(envelope), sizeof b);
        return b;
    }
    void drag(AM_View_SegmentEnvelope& e, AM_Point from, AM_Point to, uint32_t modifiers = 0)
    {
        e.mouseDown(from, modifiers);
        e.mouseDrag(to, modifiers);
        e.mouseUp(to, modifiers);
    }
    int32_t envelope = 0;
};

TEST_F(SegmentEnvelope, TheTypeIsRegisteredWithItsPortsAndProfiles)
{
    AM_ViewControl* made = viewMan->createControl("SegmentEnvelope", nullptr);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(*made->getRect(), (AM_Rect{0, 0, 256, 64}));
    EXPECT_STREQ(made->getPortDefinition(0)->name, "Envelope");
    EXPECT_STREQ(made->getListenerPort(2)->name, "Triangle Shape");
    delete made;
    using S = AM_View_SegmentEnvelope;
    struct Row
    {
        int32_t profile;
        bool hover, handles, tools, follow, bends, menu, wheelRatchet, contextRatchet, wheelShape;
    };
    for (const Row& r : {Row{0, 1, 0, 0, 0, 0, 0, 0, 0, 0}, Row{1, 1, 1, 0, 1, 0, 0, 0, 0, 0},
                         Row{2, 0, 1, 1, 1, 0, 0, 0, 0, 0}, Row{3, 0, 1, 0, 0, 1, 0, 0, 1, 1},
                         Row{4, 0, 1, 0, 0, 1, 1, 1, 0, 0}})
    {
        const S::Switches s = S::switchesOf(r.profile);
        EXPECT_EQ(s.hoverHighlight, r.hover) << r.profile;
        EXPECT_EQ(s.levelHandles, r.handles) << r.profile;
        EXPECT_EQ(s.toolSquares, r.tools) << r.profile;
        EXPECT_EQ(s.followPointer, r.follow) << r.profile;
        EXPECT_EQ(s.pressBends, r.bends) << r.profile;
        EXPECT_EQ(s.contextShapeMenu, r.menu) << r.profile;
        EXPECT_EQ(s.wheelRatchet, r.wheelRatchet) << r.profile;
        EXPECT_EQ(s.contextRatchet, r.contextRatchet) << r.profile;
        EXPECT_EQ(s.wheelShape, r.wheelShape) << r.profile;
    }
}

TEST_F(SegmentEnvelope, SegmentsCoverTheirCellsAndHandlesAndToolsSitInThem)
{
    AM_View_SegmentEnvelope& e = editor();
    AM_Rect r;
    ASSERT_TRUE(e.segmentRect(4, r));
    EXPECT_EQ(r, (AM_Rect{32, 0, 32, 64}));
    EXPECT_EQ(e.segmentAt({63, 10}), 4);
    // Tools of side 10 with the gap q = (64 - 30) / 4 = 8.5.
    EXPECT_EQ(e.toolRect(r, 1), (AM_Rect{43, 27, 10, 10}));
    struct Row
    {
        AM_Point p;
        int32_t part;
    };
    // Head level 1: the tab at the top; tail level 0: at the bottom right.
    for (const Row& row : {Row{{34, 2}, 1}, Row{{51, 14}, 1}, Row{{53, 16}, 4}, Row{{47, 30}, 5},
                           Row{{43.5f, 50}, 6}, Row{{60, 58}, 2}, Row{{40, 40}, 0}})
        EXPECT_EQ(e.partAt(4, row.p), row.part) << row.p.x << " " << row.p.y;
}

// A preset whose group starts with an inactive slot: its first cells belong
// to no segment, and asking for that slot's rectangle is logged, not thrown.
TEST_F(SegmentEnvelope, AGroupStartingInactiveNeverThrows)
{
    AM_View_SegmentEnvelope& e = editor(AM_View_SegmentEnvelope::kHoverTools);
    SegmentEnvelopeBlock b = SegmentEnvelopeBlock::makeDefault();
    b.segmentActive[8] = 0;
    b.segmentActive[10] = 1;
    b.segmentActive[0] = 0;
    e.setParameterValue(0, &b);
    LogCapture log;
    AM_Rect r;
    EXPECT_FALSE(e.segmentRect(8, r));
    EXPECT_TRUE(log.contains("!Envelope->segmentActive( inSegment ) 8"));
    EXPECT_EQ(e.segmentAt({68, 30}), -1) << "cell 8 belongs to no segment";
    EXPECT_EQ(e.segmentAt({84, 30}), 10);
    EXPECT_NO_THROW({
        e.mouseMove({}, {68, 30});
        e.mouseDown({68, 30}, 0);
        e.mouseDrag({68, 0}, 0);
        e.mouseUp({68, 0}, 0);
        e.mouseDoubleClick({4, 30}, 0);
        e.mouseWheel(1, 0);
        AM_AGG_Context context(256, 64);
        e.draw(&context);
    });
    // The block must stay the same byte for byte.
    // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison)
    EXPECT_EQ(std::memcmp(&e.getBlock(), &b, sizeof b), 0) << "nothing changed";
}

TEST_F(SegmentEnvelope, ToolDragsStepTheShapeAndSetCurveAndRatchet)
{
    AM_View_SegmentEnvelope& e = editor();
    struct Row
    {
        float y;
        int32_t shape;
    };
    // The shape tool of segment 0 at (11, 8.5): the start value is 10.
    for (const Row& r : {Row{16, 0}, Row{6, 1}, Row{-14, 2}, Row{-400, 2}, Row{400, 0}})
    {
        drag(e, {16, 16}, {16, r.y});
        EXPECT_EQ(sent().segmentType[0], r.shape) << r.y;
        // Back to a saw for the next row.
        e.setParameterValue(0, provider.getValuePointer(envelope));
        auto b = sent();
        b.segmentType[0] = 0;
        e.setParameterValue(0, &b);
    }
    drag(e, {16, 30}, {16, -2});
    EXPECT_FLOAT_EQ(sent().curve[0], -0.5f) << "(32 - 64) / 64";
    LogCapture log;
    drag(e, {11.5f, 50}, {11.5f, -14});
    EXPECT_FLOAT_EQ(sent().ratchet[0], 2.0f);
    EXPECT_TRUE(log.contains("ratchet: 2.00"));
    drag(e, {11.5f, 50}, {11.5f, -400});
    EXPECT_FLOAT_EQ(sent().ratchet[0], 4.0f);
    drag(e, {11.5f, 50}, {11.5f, 400});
    EXPECT_FLOAT_EQ(sent().ratchet[0], 1.0f);
}

// A block from a preset or a module with values outside their ranges (not
// numbers among them) is shown kept within them, so that every handle is
// drawn where it can be grabbed and every drag starts from a level, a curve
// or a ratchet it can change; shapes, active slots and the reserved bytes
// stay as they came.
TEST_F(SegmentEnvelope, ABlockOutOfItsRangesIsShownWithinThemAndStaysEditable)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    SegmentEnvelopeBlock b = SegmentEnvelopeBlock::makeDefault();
    b.headLevel[0] = nan;
    b.tailLevel[4] = 7.0f;
    b.headLevel[8] = -std::numeric_limits<float>::infinity();
    b.curve[12] = nan;
    b.curve[16] = -3.0f;
    b.ratchet[20] = nan;
    b.ratchet[24] = 40.0f;
    b.segmentType[28] = 9;
    b.reserved0[3] = 0xA5;
    b.reserved1[100] = 0x5A;
    AM_View_SegmentEnvelope& e = editor();
    LogCapture log;
    provider.view_setParameter(envelope, &b);
    EXPECT_TRUE(log.contains("kept within their ranges"));
    const SegmentEnvelopeBlock& shown = e.getBlock();
    struct Row
    {
        const char* field;
        float value, want;
    };
    for (const Row& r :
         {Row{"head 0", shown.headLevel[0], 0.0f}, Row{"tail 4", shown.tailLevel[4], 1.0f},
          Row{"head 8", shown.headLevel[8], 0.0f}, Row{"curve 12", shown.curve[12], 0.0f},
          Row{"curve 16", shown.curve[16], -1.0f}, Row{"ratchet 20", shown.ratchet[20], 1.0f},
          Row{"ratchet 24", shown.ratchet[24], 4.0f}})
        EXPECT_EQ(r.value, r.want) << r.field;
    EXPECT_EQ(shown.segmentType[28], 9) << "an unknown shape draws as saw";
    EXPECT_EQ(shown.reserved0[3], 0xA5);
    EXPECT_EQ(shown.reserved1[100], 0x5A);
    for (int32_t slot = 0; slot < SegmentEnvelopeBlock::kSlots; ++slot)
        EXPECT_EQ(shown.segmentActive[slot], slot % 4 == 0 ? 1 : 0);

    // The head handle of slot 0 now sits at the bottom, and the ratchet
    // tool of slot 20 starts from 1.
    drag(e, {5, 58}, {5, 26});
    EXPECT_FLOAT_EQ(sent().headLevel[0], 0.5f);
    drag(e, {160 + 11.5f, 50}, {160 + 11.5f, -14});
    EXPECT_FLOAT_EQ(sent().ratchet[20], 2.0f);
}

TEST_F(SegmentEnvelope, LevelDragsCarryTheLevelAcrossSegmentsInLevelSelect)
{
    AM_View_SegmentEnvelope& e = editor(AM_View_SegmentEnvelope::kLevelSelect);
    e.mouseDown({5, 5}, 0);
    e.mouseDrag({10, 37}, 0);
    e.mouseDrag({40, 37}, 0);
    e.mouseUp({70, 37}, 0);
    const SegmentEnvelopeBlock b = sent();
    for (const int32_t slot : {0, 4, 8})
        EXPECT_FLOAT_EQ(b.headLevel[slot], 0.5f) << slot;
    EXPECT_FLOAT_EQ(b.headLevel[12], 1.0f);

    AM_View_SegmentEnvelope& only = editor(AM_View_SegmentEnvelope::kSelectOnly);
    const size_t before = provider.edits.size();
    EXPECT_FALSE(only.mouseDown({5, 5}, 0)) << "select only edits nothing";
    only.mouseDrag({5, 40}, 0);
    EXPECT_EQ(provider.edits.size(), before);
}

TEST_F(SegmentEnvelope, TheWheelWrapsTheShapeOrStepsTheRatchet)
{
    AM_View_SegmentEnvelope& all = editor(AM_View_SegmentEnvelope::kMouseAll);
    struct Row
    {
        float amount;
        int32_t shape;
    };
    for (const Row& r : {Row{-1, 2}, Row{1, 0}, Row{1, 1}, Row{1, 2}, Row{1, 0}})
    {
        all.mouseWheel(r.amount > 0 ? 1 : -1, 0);
        EXPECT_EQ(all.getBlock().segmentType[0], r.shape) << "the pointer rests over segment 0";
    }
    EXPECT_EQ(sent().segmentType[0], 0);

    all.setProperty("usage profile", 0, "4");
    all.mouseWheel(1, 0);
    EXPECT_FLOAT_EQ(sent().ratchet[0], 1.1f);
    all.mouseWheel(1, kShift);
    EXPECT_FLOAT_EQ(sent().ratchet[0], 1.11f);
    for (int i = 0; i < 5; ++i)
        all.mouseWheel(-1, 0);
    EXPECT_FLOAT_EQ(sent().ratchet[0], 1.0f) << "never below 1";
}

// A run of wheel notches is one undo step, as on a knob: the record the
// wheel opens is closed when the run ends, and a later run is a step of its
// own.
TEST_F(SegmentEnvelope, ARunOfWheelNotchesIsOneUndoStep)
{
    editor(AM_View_SegmentEnvelope::kMouseMenu);
    const auto run = [&](int notches)
    {
        for (int n = 0; n < notches; ++n)
            viewMan->handleMouseWheel({10, 30}, 0, 1.0f);
        for (int tick = 0; tick < 30; ++tick)
            viewMan->timer();
    };
    run(3);
    ASSERT_FLOAT_EQ(sent().ratchet[0], 1.3f);
    run(2);
    ASSERT_FLOAT_EQ(sent().ratchet[0], 1.5f);
    viewMan->undo();
    EXPECT_FLOAT_EQ(sent().ratchet[0], 1.3f) << "the second run is a step of its own";
    viewMan->undo();
    EXPECT_FLOAT_EQ(sent().ratchet[0], 1.0f) << "the first run is one step";
    viewMan->redo();
    EXPECT_FLOAT_EQ(sent().ratchet[0], 1.3f);
}

// Every press that drags a handle or a tool, and every wheel run, holds the
// host's gesture of the envelope's parameter around the values it sends,
// in a magnifier (whose edits go out through its source) and for a context
// drag of the ratchet too; a press that only chooses the magnified segment
// holds none.
TEST_F(SegmentEnvelope, EditsHoldTheGestureOfTheParameterTheyEdit)
{
    using S = AM_View_SegmentEnvelope;
    S& e = editor();
    publish(envelope);
    auto& magnifier = add<S>({0, 100, 256, 64});
    magnifier.setEditMode(false);
    e.setProperty("magnifier", 0, magnifier.getName());
    // The magnifier shows group 0 in cells 44 wide from x 40.
    magnifier.setMagnifyStep(&e, 0);
    struct Row
    {
        const char* name;
        S* control;
        int32_t profile;
        std::vector<AM_Point> path; // one point: a run of two wheel notches
        uint32_t modifiers;
        bool edits;
    };
    const Row rows[] = {
        {"a head handle", &e, S::kHoverTools, {{5, 5}, {5, 30}}, 0, true},
        {"a head handle in the magnifier",
         &magnifier,
         S::kHoverTools,
         {{45, 105}, {45, 125}},
         0,
         true},
        {"a context drag of the ratchet", &e, S::kMouseAll, {{40, 30}, {40, 10}}, kContext, true},
        {"a wheel run in the magnifier", &magnifier, S::kMouseMenu, {{60, 130}}, 0, true},
        {"choosing the magnified segment", &e, S::kSelectOnly, {{40, 30}, {70, 30}}, 0, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const SegmentEnvelopeBlock defaults = SegmentEnvelopeBlock::makeDefault();
        provider.view_setParameter(envelope, &defaults);
        row.control->setProperty("usage profile", 0, std::to_string(row.profile).c_str());
        row.control->mouseEnter({}, {-10, -10});
        provider.gestures.clear();
        const size_t before = provider.edits.size();
        AM_Point point = row.path.front();
        if (row.path.size() == 1)
        {
            viewMan->handleMouseWheel(point, 0, 1.0f);
            viewMan->handleMouseWheel(point, 0, 1.0f);
            for (int tick = 0; tick < 30; ++tick)
                viewMan->timer();
        }
        else
        {
            viewMan->handleMouseDown(point, row.modifiers);
            viewMan->handleMouseDrag(row.path.back());
            viewMan->handleMouseUp(row.path.back());
        }
        EXPECT_EQ(provider.edits.size() > before, row.edits);
        const std::vector<std::string> held = {gesture(true, envelope), gesture(false, envelope)};
        EXPECT_EQ(provider.gestures, row.edits ? held : std::vector<std::string>{});
    }
}

TEST_F(SegmentEnvelope, TheShapeMenuAndButtonsFollowTheSelectedSegment)
{
    AM_View_SegmentEnvelope& e = editor(AM_View_SegmentEnvelope::kMouseMenu);
    e.mouseDown({40, 30}, kContext);
    ASSERT_NE(menus().entry("Triangle"), nullptr);
    EXPECT_EQ(menus().entry("Saw")->command, 1 * 65536 + 5);
    choose(e, AM_MenuType_ControlMenu, menus().entry("Triangle"));
    EXPECT_EQ(sent().segmentType[4], 2);
    viewMan->undo();
    EXPECT_EQ(sent().segmentType[4], AM_SegmentShape::kSaw) << "the menu's choice is a step";
    viewMan->redo();
    EXPECT_EQ(sent().segmentType[4], 2);

    ShapeButton* buttons[3];
    for (int k = 0; k < 3; ++k)
    {
        buttons[k] = &add<ShapeButton>({300, 10.0f + 20 * k, 10, 10});
        ASSERT_TRUE(e.connectListener(k == 0   ? "Saw Shape"
                                      : k == 1 ? "Square Shape"
                                               : "Triangle Shape",
                                      buttons[k], "Value"));
    }
    LogCapture log;
    const float on = 1.0f;
    e.listenerValueChanged(1, &on);
    EXPECT_TRUE(log.contains("AM_View_SegmentEnvelope::listenerValueChanged but selectedSegment "
                             "is -1"));
    auto& magnifier = add<AM_View_SegmentEnvelope>({0, 100, 256, 64});
    e.setProperty("magnifier", 0, magnifier.getName());
    ASSERT_EQ(e.getMagnifier(), &magnifier);
    e.setProperty("usage profile", 0, "0");
    e.mouseDown({40, 30}, 0); // chooses the magnified segment
    EXPECT_EQ(e.getSelectedSegment(), 4);
    EXPECT_EQ(magnifier.getMagnifyStep(), 4);
    EXPECT_EQ(buttons[2]->value, 1.0f) << "segment 4 is a triangle";
    EXPECT_EQ(buttons[0]->value, 0.0f);
    e.listenerValueChanged(1, &on);
    EXPECT_EQ(sent().segmentType[4], 1);
    EXPECT_EQ(buttons[1]->value, 1.0f);
}

// Shape buttons on a magnifier show the shape of the segment it magnifies,
// and those on its source the shape of the selected segment, whichever of
// the two changed it and also when the module sends a block.
TEST_F(SegmentEnvelope, AMagnifiersShapeButtonsFollowTheShapeItMagnifies)
{
    AM_View_SegmentEnvelope& e = editor(AM_View_SegmentEnvelope::kMouseMenu);
    auto& magnifier = add<AM_View_SegmentEnvelope>({0, 100, 256, 64});
    e.setProperty("magnifier", 0, magnifier.getName());
    e.setProperty("usage profile", 0, "0");
    e.mouseDown({70, 30}, 0); // chooses the magnified segment
    e.setProperty("usage profile", 0, std::to_string(AM_View_SegmentEnvelope::kMouseMenu).c_str());
    ASSERT_EQ(magnifier.getMagnifyStep(), 8);
    ShapeButton* onMagnifier[3];
    ShapeButton* onSource[3];
    for (int k = 0; k < 3; ++k)
    {
        const char* port = k == 0 ? "Saw Shape" : k == 1 ? "Square Shape" : "Triangle Shape";
        onMagnifier[k] = &add<ShapeButton>({300, 10.0f + 20 * k, 10, 10});
        ASSERT_TRUE(magnifier.connectListener(port, onMagnifier[k], "Value"));
        onSource[k] = &add<ShapeButton>({320, 10.0f + 20 * k, 10, 10});
        ASSERT_TRUE(e.connectListener(port, onSource[k], "Value"));
    }
    const auto shows = [](ShapeButton* const* buttons)
    {
        int shown = -1;
        for (int k = 0; k < 3; ++k)
            if (buttons[k]->value == 1.0f)
                shown = shown == -1 ? k : 9;
        return shown;
    };

    e.mouseDown({70, 30}, kContext);
    choose(e, AM_MenuType_ControlMenu, menus().entry("Square"));
    ASSERT_EQ(sent().segmentType[8], AM_SegmentShape::kSquare);
    EXPECT_EQ(shows(onMagnifier), 1) << "the source's shape menu";

    SegmentEnvelopeBlock fromModule = sent();
    fromModule.segmentType[8] = AM_SegmentShape::kTriangle;
    e.setParameterValue(0, &fromModule);
    EXPECT_EQ(shows(onMagnifier), 2) << "a block from the module";

    const float on = 1.0f;
    magnifier.listenerValueChanged(0, &on);
    ASSERT_EQ(sent().segmentType[8], AM_SegmentShape::kSaw);
    EXPECT_EQ(shows(onSource), 0) << "the magnifier's own button";
    EXPECT_EQ(shows(onMagnifier), 0);
}

// A context click on a level handle in profile "mouse+menu" only opens the
// shape menu: the release after it leaves the levels alone, whatever the
// press before it dragged.
TEST_F(SegmentEnvelope, AContextClickForTheShapeMenuMovesNoLevel)
{
    AM_View_SegmentEnvelope& e = editor(AM_View_SegmentEnvelope::kMouseMenu);
    // A curve drag on segment 4 first, which leaves its own start value.
    drag(e, {48, 30}, {48, 10});
    const SegmentEnvelopeBlock before = sent();
    // Segment 4's head handle (level 1) at the top left of its cells.
    for (const AM_Point at : {AM_Point{36, 5}, AM_Point{60, 60}})
    {
        AM_Point press = at;
        viewMan->handleMouseDown(press, kContext);
        EXPECT_NE(menus().entry("Square"), nullptr) << at.x;
        viewMan->handleMouseUp(at);
        EXPECT_EQ(std::memcmp(&before, &e.getBlock(), sizeof before), 0) << at.x;
    }
}

TEST_F(SegmentEnvelope, AMagnifierShowsTheGroupEnlargedAndIsSavedByName)
{
    AM_View_SegmentEnvelope& e = editor();
    auto& magnifier = add<AM_View_SegmentEnvelope>({0, 100, 256, 64});
    magnifier.setProperty("magnify inset", 0, "40");
    e.setProperty("magnifier", 0, magnifier.getName());
    LogCapture log;
    AM_AGG_Context context(256, 64);
    magnifier.draw(&context);
    EXPECT_TRUE(log.contains("magnifier opened and drawing without selection"));
    EXPECT_TRUE(log.contains("AM_View_SegmentEnvelope::setMagnifyStep 0"));
    magnifier.setMagnifyStep(&e, 8);
    // Cell width 256 / 4 - 40 / 2 = 44; group 8..11 starts at the inset.
    EXPECT_FLOAT_EQ(magnifier.cellWidth(), 44.0f);
    EXPECT_FLOAT_EQ(magnifier.cellX(8), 40.0f);
    EXPECT_FLOAT_EQ(magnifier.cellX(11), 40.0f + 3 * 44.0f);
    // The magnifier edits the source's block, which goes out through it.
    magnifier.mouseDoubleClick({60, 130}, 0);
    EXPECT_FLOAT_EQ(sent().curve[8], 0.0f) << "a double click on the magnified segment";
    e.mouseDoubleClick({70, 10}, 0);
    EXPECT_FLOAT_EQ(sent().headLevel[8], 0.0f) << "levels swap on the source";
    EXPECT_FLOAT_EQ(sent().tailLevel[8], 1.0f);

    std::string script;
    e.outputProperties(&script);
    EXPECT_NE(script.find("\nPROPERTY control='" + std::string(e.getName()) +
                          "' name='magnifier' id='0' value='" + magnifier.getName() + "'"),
              std::string::npos);
    ASSERT_TRUE(e.buildContextMenu({10, 10}, true));
    EXPECT_NE(menus().entry(magnifier.getName()), nullptr) << "the Magnified View submenu";
    EXPECT_TRUE(log.contains("Palette_MenuMaker visitied"));
}

// The magnifier line names both controls as their CONTROL lines do, so that
// a name the skin writes without its quote still links after a reload.
TEST_F(SegmentEnvelope, TheMagnifierLineNamesTheControlsAsTheSkinWritesThem)
{
    AM_View_SegmentEnvelope& e = editor();
    auto& magnifier = add<AM_View_SegmentEnvelope>({0, 100, 256, 64});
    e.setName("Env's");
    magnifier.setName("Env's zoom");
    e.setProperty("magnifier", 0, magnifier.getName());
    std::string controls;
    e.outputControl(&controls);
    magnifier.outputControl(&controls);
    ASSERT_NE(controls.find("name='Envs'"), std::string::npos) << controls;
    ASSERT_NE(controls.find("name='Envs zoom'"), std::string::npos) << controls;
    std::string properties;
    e.outputProperties(&properties);
    EXPECT_NE(
        properties.find("\nPROPERTY control='Envs' name='magnifier' id='0' value='Envs zoom'"),
        std::string::npos)
        << properties;
}

// A block from the module (automation, a preset) reaches a magnifier through
// its source: the magnifier shows the new block and redraws with it.
TEST_F(SegmentEnvelope, AMagnifierRedrawsWhenItsSourceReceivesABlock)
{
    AM_View_SegmentEnvelope& e = editor();
    auto& magnifier = add<AM_View_SegmentEnvelope>({0, 100, 256, 64});
    e.setProperty("magnifier", 0, magnifier.getName());
    magnifier.setMagnifyStep(&e, 8);
    SegmentEnvelopeBlock changed = SegmentEnvelopeBlock::makeDefault();
    changed.headLevel[8] = 0.25f;
    const uint32_t before = magnifier.getInvalidationCount();
    e.setParameterValue(0, &changed);
    EXPECT_FLOAT_EQ(magnifier.getBlock().headLevel[8], 0.25f);
    EXPECT_GT(magnifier.getInvalidationCount(), before);
}

// A block from the module (a preset) in which the selected segment no
// longer starts: the selection, the magnifier and the shape buttons move to
// the segment that now covers its cell, so the magnifier still shows it.
TEST_F(SegmentEnvelope, ASelectedSegmentThatABlockMergesMovesToTheSegmentCoveringIt)
{
    AM_View_SegmentEnvelope& e = editor(AM_View_SegmentEnvelope::kSelectOnly);
    SegmentEnvelopeBlock split = SegmentEnvelopeBlock::makeDefault();
    split.segmentActive[9] = 1;
    split.segmentType[8] = AM_SegmentShape::kTriangle;
    e.setParameterValue(0, &split);
    ShapeButton& triangle = add<ShapeButton>({300, 10, 10, 10});
    ASSERT_TRUE(e.connectListener("Triangle Shape", &triangle, "Value"));
    auto& magnifier = add<AM_View_SegmentEnvelope>({0, 100, 256, 64});
    e.setProperty("magnifier", 0, magnifier.getName());
    drag(e, {76, 30}, {76, 30}); // slot 9's cell chooses it
    ASSERT_EQ(e.getSelectedSegment(), 9);
    ASSERT_EQ(magnifier.getMagnifyStep(), 9);
    EXPECT_EQ(triangle.value, 0.0f);

    SegmentEnvelopeBlock merged = split;
    merged.segmentActive[9] = 0;
    e.setParameterValue(0, &merged);
    EXPECT_EQ(e.getSelectedSegment(), 8);
    EXPECT_EQ(magnifier.getMagnifyStep(), 8);
    EXPECT_EQ(magnifier.getSelectedSegment(), 8);
    EXPECT_EQ(triangle.value, 1.0f) << "the buttons show the covering segment's shape";
    LogCapture log;
    AM_AGG_Context context(256, 200);
    magnifier.draw(&context);
    EXPECT_FALSE(log.contains("segmentActive")) << "the magnifier draws an active segment";
}

// Edits made in a magnifier go to its source's parameter and are undone like
// edits in the source: a handle drag, a wheel turn; and the double clicks
// that swap the levels or straighten the curve are undo steps too.
TEST_F(SegmentEnvelope, EditsInAMagnifierAndDoubleClicksAreUndone)
{
    AM_View_SegmentEnvelope& e = editor(AM_View_SegmentEnvelope::kMouseMenu);
    auto& magnifier = add<AM_View_SegmentEnvelope>({0, 100, 256, 64});
    magnifier.setEditMode(false);
    magnifier.setProperty("usage profile", 0, "4");
    e.setProperty("magnifier", 0, magnifier.getName());
    magnifier.setMagnifyStep(&e, 8);
    // Slot 8 fills the magnifier from the inset of 40; its head handle is at
    // the top left.
    ASSERT_TRUE(magnifier.beginDrag({45, 105}, 0));
    magnifier.dragTo({45, 125}, 0);
    magnifier.endDrag({45, 125}, 0);
    EXPECT_FLOAT_EQ(sent().headLevel[8], 1.0f - 20.0f / 64.0f);
    viewMan->undo();
    EXPECT_FLOAT_EQ(sent().headLevel[8], 1.0f);
    viewMan->redo();
    EXPECT_FLOAT_EQ(sent().headLevel[8], 1.0f - 20.0f / 64.0f);

    viewMan->handleMouseWheel({100, 130}, 0, 1.0f);
    viewMan->endUndo();
    EXPECT_FLOAT_EQ(sent().ratchet[8], 1.1f);
    viewMan->undo();
    EXPECT_FLOAT_EQ(sent().ratchet[8], 1.0f);

    for (const AM_Point p : {AM_Point{70, 10}, AM_Point{60, 130}})
    {
        const SegmentEnvelopeBlock before = sent();
        viewMan->handleDoubleClick(p, 0);
        const SegmentEnvelopeBlock after = sent();
        EXPECT_NE(std::memcmp(&before, &after, sizeof before), 0) << p.y;
        viewMan->undo();
        const SegmentEnvelopeBlock undone = sent();
        EXPECT_EQ(std::memcmp(&before, &undone, sizeof before), 0) << p.y;
    }
}

// A tool size of 80, the descriptor's default but not the 10 a control
// starts with, is written into the skin and comes back when it is read.
TEST_F(SegmentEnvelope, AToolSizeEqualToTheDescriptorDefaultSurvivesASkinRoundTrip)
{
    const AM_Rect rect{0, 0, 256, 64};
    const auto make = [&]
    {
        return std::unique_ptr<AM_View_SegmentEnvelope>(dynamic_cast<AM_View_SegmentEnvelope*>(
            viewMan->createControl("SegmentEnvelope", &rect)));
    };
    const auto written = make();
    const auto read = make();
    ASSERT_TRUE(written && read);
    EXPECT_FLOAT_EQ(read->toolRect(rect, 0).w, 10.0f) << "a new control's tool size";
    written->setProperty("tool size", 0, "80");
    std::string script;
    written->outputProperties(&script);
    qxr_test::readPropertyLines(*read, script);
    EXPECT_FLOAT_EQ(read->toolRect(rect, 0).w, 80.0f) << script;
}

TEST_F(SegmentEnvelope, APictureOfTheShapes)
{
    AM_View_SegmentEnvelope& e = editor();
    SegmentEnvelopeBlock b = SegmentEnvelopeBlock::makeDefault();
    b.segmentType[4] = 1;
    b.segmentType[8] = 2;
    b.curve[8] = 0.6f;
    b.segmentType[12] = 2;
    b.curve[12] = -0.8f;
    b.ratchet[16] = 2.5f;
    b.curve[16] = 0.5f;
    b.ratchet[20] = 1.8f;
    b.segmentActive[26] = 1;
    b.tailLevel[26] = 0.4f;
    e.setParameterValue(0, &b);
    const struct
    {
        int slot;
        uint32_t rgba;
    } slots[] = {{0, 0x202830FF}, {1, 0x8090A0FF}, {2, 0x506070FF}, {3, 0x303840FF},
                 {4, 0x40E0FFFF}, {5, 0xFFD040FF}, {7, 0x808080FF}, {8, 0xFFFFFFFF}};
    for (const auto& s : slots)
    {
        auto* colour = new AM_Colour(viewMan.get(), nullptr, s.rgba);
        viewMan->addColour(colour);
        e.setColour(colour, s.slot);
    }
    e.setProperty("hexagonClip", 0, "3");
    e.setEditMode(false);
    e.mouseMove({}, {40, 30});
    AM_AGG_Context context(256, 64);
    e.draw(&context);
    EXPECT_TRUE(qxr_test::writePng(std::string(QXR_TEST_OUTPUT_DIR) + "/segment_envelope.png",
                                   context.getPixels(), context.getWidth(), context.getHeight()));
    const auto pixel = [&](int x, int y)
    { return context.getPixels() + (static_cast<size_t>(y) * context.getStride() + x) * 4; };
    EXPECT_EQ(pixel(3, 2)[3], 0) << "the cut corner inside the border";
    EXPECT_GT(pixel(47, 31)[2], 0x70) << "a tool square of the hovered segment";
}

} // namespace
