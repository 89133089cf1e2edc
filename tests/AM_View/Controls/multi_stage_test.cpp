// The multi-stage envelope editor over a fake engine: its ports and the
// current envelope, blocks from the module (null, bad, for other
// envelopes), the on/off message and layers, the time window, the press
// rules and drag gestures, the menus and their commands, each edit as one
// step of the history, the play position and a picture of the editor.
#include "AM_View/AM_AGG_Context.h"
#include "AM_View/AM_Colour.h"
#include "AM_View/AM_Graphic.h"
#include "AM_View/AM_UndoObject.h"
#include "AM_View/Controls/AM_View_Label.h"
#include "AM_View/Controls/MultiStageRig.h"
#include "AudioModulesFrame/framework/AM_ObjectMessages.h"
#include "support/LogCapture.h"
#include "support/PngFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{

using qxr_test::LogCapture;

// These are separate bits of the modifiers argument given to a press. kContext marks the press
// that opens a menu, so a test with it goes on to look in menus() for the entries.
constexpr uint32_t kShift = 1;
constexpr uint32_t kContext = 2;
constexpr uint32_t kCtrl = 4;
constexpr uint32_t kAlt = 8;

// A drag-mode icon of a fixed size that paints nothing.
class IconGraphic : public AM_Graphic
{
public:
    // The 20 x 10 size set here is what the tests later find as the size of an icon's rectangle,
    // for example {50, 115, 20, 10}.
    explicit IconGraphic(AM_ViewMan* owner) : AM_Graphic(owner, 0)
    {
        setWidth(20);
        setHeight(10);
    }
    // Painting is replaced by a record: one alpha and one rectangle are appended per call. After a
    // single draw, index 0 therefore holds what that draw asked for, and a vector of size 1 proves
    // the icon was painted once.
    void paint(AM_Context*, const AM_Rect& r, float, float, float alpha, AM_Colour*,
               AM_Colour*) override
    {
        alphas.push_back(alpha);
        places.push_back(r);
    }
    std::vector<float> alphas;
    std::vector<AM_Rect> places;
};

// Adds short gestures and menu look-ups to the rig. The helpers call the control's mouse methods
// directly, so tests about undo or host gestures go through viewMan->handleMouseDown and its
// companions instead.
class MultiStage : public qxr_test::MultiStageRig
{
protected:
    // Leaves the button down: no mouseUp follows, so a test can inspect the running gesture,
    // choose a menu entry or continue with mouseDrag.
    void press(AM_View_MultiStage& m, const AM_Point& p, uint32_t modifiers = 0)
    {
        m.mouseDown(p, modifiers);
    }
    // The first point is the press, the following ones are moves and the last one is also the
    // release. A path of one point is thus a click without a move. The list must not be empty, as
    // its first and last elements are read unconditionally.
    void drag(AM_View_MultiStage& m, std::initializer_list<AM_Point> path, uint32_t modifiers = 0)
    {
        auto it = path.begin();
        m.mouseDown(*it, modifiers);
        for (++it; it != path.end(); ++it)
            m.mouseDrag(*it, modifiers);
        m.mouseUp(*(path.end() - 1), modifiers);
    }
    // An entry without text becomes an empty string, because building a std::string from a null
    // pointer is undefined. Its place in the list is kept, so the order can still be compared.
    std::vector<std::string> menuTexts()
    {
        std::vector<std::string> texts;
        for (const AM_MenuEntry* e : menus().entries())
            texts.push_back(e->text ? e->text : "");
        return texts;
    }
    // False means either that the entry is not ticked or that the menu has no such entry, so a
    // misspelt text also reads as not ticked.
    bool ticked(const char* text)
    {
        const AM_MenuEntry* e = menus().entry(text);
        return e && (e->flags & AM_Menu::Flag::kChecked) != 0;
    }
    // The menu must have been opened by a context press first, since the entry is looked up in the
    // menu shown last. ASSERT_NE leaves just this helper on failure: the calling test carries on
    // with the envelope unedited.
    void chooseItem(AM_View_MultiStage& m, const char* text)
    {
        const AM_MenuEntry* e = menus().entry(text);
        ASSERT_NE(e, nullptr) << text;
        choose(m, AM_MenuType_ControlMenu, e);
    }
    AM_Colour* colour(uint32_t rgba)
    {
        auto* made = new AM_Colour(viewMan.get(), nullptr, rgba);
        viewMan->addColour(made);
        return made;
    }
};

// A control made by name gets its size and port table from its type. Ports 8 and 12 carry number 5
// in their names, which shows that names count envelopes from 1 while the code counts them from 0.
TEST_F(MultiStage, TheTypeIsRegisteredWithItsDefaultSize)
{
    AM_ViewControl* made = viewMan->createControl("MultiStage", nullptr);
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->getTypeName(), "MultiStage");
    EXPECT_EQ(*made->getRect(), (AM_Rect{0, 0, 200, 100}));
    EXPECT_EQ(made->getPortCount(), 16);
    EXPECT_STREQ(made->getPortDefinition(8)->name, "MSEG5");
    EXPECT_STREQ(made->getPortDefinition(12)->name, "Phase5");
    delete made;
}

TEST_F(MultiStage, PortsMapToEnvelopesAndTheLowestConnectedIsCurrent)
{
    // The 16 ports come in groups of four: envelopes 0 to 3, their play positions, envelopes 4 to
    // 7, their play positions. A play position port gives -1, so envelope 4 has its block on port
    // 8 and its phase on port 12.
    const int32_t envelopeOf[16] = {0, 1, 2, 3, -1, -1, -1, -1, 4, 5, 6, 7, -1, -1, -1, -1};
    for (int32_t port = 0; port < 16; ++port)
        EXPECT_EQ(AM_View_MultiStage::getMSEGFromPort(port), envelopeOf[port]) << port;
    EXPECT_EQ(AM_View_MultiStage::phasePort(4), 12);
    EXPECT_EQ(AM_View_MultiStage::envelopePort(7), 11);

    // Starting with just envelope 5 lets the order of connection matter: connecting 1 moves the
    // current envelope down from 5 to 1, and connecting 3 afterwards must not move it up again.
    AM_View_MultiStage& m = editor({5});
    EXPECT_EQ(m.getCurrentEnvelope(), 5);
    m.connectParameterPort(AM_View_MultiStage::envelopePort(1),
                           provider.getParamInfo(blocks[1], false));
    EXPECT_EQ(m.getCurrentEnvelope(), 1);
    m.connectParameterPort(AM_View_MultiStage::envelopePort(3),
                           provider.getParamInfo(blocks[3], false));
    EXPECT_EQ(m.getCurrentEnvelope(), 1) << "a lower envelope is connected already";

    // The size has to be checked when the port is connected, because the editor later copies a
    // whole envelope of 560 bytes and a block of 100 would be overrun.
    const int32_t small =
        id(provider.addParameter(module, "Small", AM_ParamType::kDataBlock, 0, 100, 0));
    LogCapture log;
    m.connectParameterPort(AM_View_MultiStage::envelopePort(0),
                           provider.getParamInfo(small, false));
    EXPECT_EQ(m.getParamInfo(0), nullptr) << "a block of another size is not read or written";
    EXPECT_TRUE(log.contains("Small is a block of 100 bytes, not 560"));
    EXPECT_EQ(m.getCurrentEnvelope(), 1);
    // A parameter of another type is refused by the port and leaves the
    // current envelope where it is.
    m.connectParameterPort(AM_View_MultiStage::envelopePort(0),
                           provider.getParamInfo(phases[0], false));
    EXPECT_EQ(m.getParamInfo(0), nullptr);
    EXPECT_EQ(m.getCurrentEnvelope(), 1) << "the refused port's envelope goes nowhere";
}

// The Alt press away from the points inserts a point at the pointer and
// sends the whole block.
TEST_F(MultiStage, AnAltPressInsertsAPointAndSendsTheWholeBlock)
{
    // The default envelope has 16 segments, one time unit each at level 0, with the loop from
    // point 4 to point 12. The new point becomes index 3, before both loop points, so each of them
    // moves up by one to stay on the same point: 4 to 5 and 12 to 13.
    AM_View_MultiStage& m = editor();
    const size_t before = sendCount();
    press(m, at(2.5f, 0.5f), kAlt);
    ASSERT_EQ(sendCount(), before + 1);
    const MSEGEnvelope e = sent(0);
    EXPECT_EQ(e.numSegments, 17);
    EXPECT_EQ(e.loopStart, 5);
    EXPECT_EQ(e.loopEnd, 13);
    EXPECT_FLOAT_EQ(e.points[3].time, 2.5f);
    EXPECT_FLOAT_EQ(e.points[3].level, 0.5f);
    EXPECT_FLOAT_EQ(e.points[3].curveS, 0.0f);
    EXPECT_FLOAT_EQ(e.points[3].curveBend, -0.3f);

    // After the insertion the point at time 3 has index 4. Hitting it removes it, 17 to 16
    // segments, and the press stays in the removing gesture, so passing time 4 takes the next one,
    // 16 to 15.
    press(m, at(3.0f, 0.0f), kAlt);
    EXPECT_EQ(sent(0).numSegments, 16) << "Alt on an inner point removes it";
    EXPECT_EQ(m.getGesture(), AM_View_MultiStage::kRemovePoints);
    m.mouseDrag(at(4.0f, 0.0f), kAlt);
    EXPECT_EQ(sent(0).numSegments, 15) << "and the drag removes the points it passes";
}

// The flags word holds the drag mode in its low bits, the unit snap from bit 8 and the value snap
// from bit 16. Unit snap 4 with value snap 24 (0x18) gives 0x00180400. The second half starts with
// drag mode 1 in the block, which must survive both choices and gives 0x00180401.
TEST_F(MultiStage, SnapItemsRebuildTheFlagsWithTheDragModeReadFromTheBlock)
{
    AM_View_MultiStage& m = editor();
    EXPECT_EQ(m.getDragMode(), 0) << "re-read from the default block's flags 0";
    press(m, {100, 62}, kContext);
    chooseItem(m, "Unit snap 4");
    press(m, {100, 62}, kContext);
    EXPECT_TRUE(ticked("Unit snap 4"));
    chooseItem(m, "Value snap 24");
    EXPECT_EQ(sent(0).flags, 0x00180400u);

    MSEGEnvelope e = MSEGEnvelope::makeDefault();
    e.flags = 1;
    receive(m, 0, e);
    press(m, {100, 62}, kContext);
    chooseItem(m, "Unit snap 4");
    press(m, {100, 62}, kContext);
    chooseItem(m, "Value snap 24");
    EXPECT_EQ(sent(0).flags, 0x00180401u);
}

TEST_F(MultiStage, TheEnvelopeMenuListsItsItemsInOrder)
{
    // The clipboard is static and outlives a single editor. A copy left by an earlier test would
    // bring a Paste entry into the list compared below.
    AM_MSEG::clearClipboard();
    AM_View_MultiStage& m = editor();
    press(m, {100, 62}, kContext);
    std::vector<std::string> texts = menuTexts();
    // The comparison covers the first 20 entries; anything the menu lists after them is dropped
    // here. The std::min keeps a shorter menu from being padded with empty strings, which would
    // hide how many entries it had.
    texts.resize(std::min<size_t>(texts.size(), 20));
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "Copy",          "Half Size",      "Double Size",    "Upside Down",
                         "Unit snap off", "Unit snap 3",    "Unit snap 4",    "Unit snap 6",
                         "Unit snap 8",   "Value snap off", "Value snap 12",  "Value snap 24",
                         "Value snap 36", "Value snap 48",  "Value snap 15",  "Unit Spacing",
                         "Even Spacing",  "Pointer off",    "Pointer coarse", "Pointer fine"}));
    EXPECT_TRUE(ticked("Unit snap off"));
    EXPECT_TRUE(ticked("Value snap off"));
    EXPECT_TRUE(ticked("Pointer coarse"));
    // A command carries its kind in the low 16 bits and the item number above them, hence the
    // factor 65536: Copy is item 1 and Even Spacing item 24 of the same kind 5.
    EXPECT_EQ(menus().entry("Copy")->command, 1 * 65536 + 5);
    EXPECT_EQ(menus().entry("Even Spacing")->command, 24 * 65536 + 5);

    // The default envelope goes into the clipboard before the wide one arrives. Pasting then has
    // to replace the times, 70 back to 16, as well as the flags, 0x00030002 back to 0, and the
    // editor has to take its drag mode from the pasted flags.
    chooseItem(m, "Copy");
    MSEGEnvelope wide = MSEGEnvelope::makeDefault();
    // Double Size would move this point from 70 to 140, past the time limit of 128. The limit for
    // the last point is therefore 64, which doubles to exactly 128.
    wide.points[16].time = 70.0f;
    wide.flags = 0x00030002;
    receive(m, 0, wide);
    press(m, {100, 62}, kContext);
    EXPECT_NE(menus().entry("Paste"), nullptr) << "the buffer is full";
    EXPECT_EQ(menus().entry("Double Size"), nullptr) << "the last point lies beyond 64";
    EXPECT_NE(menus().entry("Quantise to Snap"), nullptr) << "a snap is on";
    chooseItem(m, "Paste");
    EXPECT_FLOAT_EQ(sent(0).points[16].time, 16.0f);
    EXPECT_EQ(sent(0).flags, 0u) << "the copied envelope's settings come along";
    EXPECT_EQ(m.getDragMode(), 0);
    AM_MSEG::clearClipboard();
}

// The edits build on one another. Upside Down turns level 0 into 1, and Half Size puts point i at
// time i / 2, so the points that the later presses look for lie at level 1 and at half their
// index.
TEST_F(MultiStage, MenuCommandsEditTheCurrentEnvelopeAndSendIt)
{
    AM_View_MultiStage& m = editor();
    press(m, {100, 62}, kContext);
    chooseItem(m, "Upside Down");
    EXPECT_FLOAT_EQ(sent(0).points[3].level, 1.0f);
    press(m, {100, 62}, kContext);
    chooseItem(m, "Half Size");
    EXPECT_FLOAT_EQ(sent(0).points[16].time, 8.0f);
    press(m, {100, 62}, kContext);
    chooseItem(m, "Pointer fine");
    EXPECT_EQ(m.getPointerMode(), 2);

    // The point menu of the loop end point.
    press(m, at(6, 1), kContext);
    // After Half Size the point at time 6 is point 12, the loop end. Removing it leaves 15
    // segments and moves the loop end to its predecessor 11, so the loop stays on an existing
    // point.
    EXPECT_EQ(menuTexts(), (std::vector<std::string>{"remove point", "loop end"}));
    chooseItem(m, "remove point");
    EXPECT_EQ(sent(0).numSegments, 15);
    EXPECT_EQ(sent(0).loopEnd, 11);
    // Time 1 is now point 2, which explains the loop start of 2 expected below. The menu offers
    // the loop start here, and offered the loop end for the point pressed before.
    press(m, at(1, 1), kContext);
    EXPECT_EQ(menuTexts(), (std::vector<std::string>{"remove point", "loop start"}));
    chooseItem(m, "loop start");
    EXPECT_EQ(sent(0).loopStart, 2);

    // Commands of other kinds and numbers go to the base.
    AM_MenuEntry other;
    // No item handled by this control has the number 40, so the command must pass through without
    // a block being sent.
    other.command = AM_menuCommand(40, AM_EditMenuCmd_ControlSpecific);
    const size_t before = sendCount();
    choose(m, AM_MenuType_ControlMenu, &other);
    EXPECT_EQ(sendCount(), before);
}

TEST_F(MultiStage, BadBlocksAreLoggedOrKeptWithinTheirPoints)
{
    AM_View_MultiStage& m = editor({0, 1});
    LogCapture log;
    m.setParameterValue(0, nullptr);
    EXPECT_TRUE(log.contains(
        "AM_View_MultiStage::setParameterValue ( int inNumPort, void* inValue ) value NULL\n"));
    const MSEGEnvelope e = MSEGEnvelope::makeDefault();
    log.clear();
    // The block itself is valid this time. The same message appears because envelope 2 was not
    // connected, so the port has no parameter that a value could belong to.
    m.setParameterValue(AM_View_MultiStage::envelopePort(2), &e);
    EXPECT_TRUE(log.contains("value NULL")) << "a port without a parameter";

    // The counts come from outside the editor and are used as indices into 33 points, so they are
    // limited on arrival: 4000 segments become 32, and the loop end 90 becomes 32. The loop start
    // 30 already lies within that range and is kept.
    MSEGEnvelope bad = MSEGEnvelope::makeDefault();
    bad.reserved0 = 0x12345678;
    bad.numSegments = 4000;
    bad.loopStart = 30;
    bad.loopEnd = 90;
    receive(m, 0, bad);
    EXPECT_TRUE(log.contains("env[ 0 ].numSegments 4000"));
    EXPECT_EQ(m.getEnvelope(0).numSegments, 32);
    EXPECT_EQ(m.getEnvelope(0).loopEnd, 32);
    EXPECT_EQ(m.getEnvelope(0).loopStart, 30);
    // Every path over the points stays within the 33 slots.
    m.mouseDoubleClick({}, 0);
    // With 32 segments all 33 points are in use. An insertion would have to shift the last point
    // out of the array, so the Alt press must leave the count as it is.
    press(m, {150, 60}, kAlt);
    EXPECT_EQ(m.getEnvelope(0).numSegments, 32) << "no insert at 32";
    drag(m, {{150, 112}, {151, 110}});
    press(m, {100, 62}, kContext);
    chooseItem(m, "Even Spacing");
    // Fields the editor does not use are sent back unchanged, because it writes the whole block:
    // clearing them would alter data that belongs to the module.
    EXPECT_EQ(sent(0).reserved0, 0x12345678u) << "reserved fields pass through";
    AM_AGG_Context context(218, 128);
    m.draw(&context);

    // The lower limits: at least one segment remains, and the loop end -2 becomes 0. The loop
    // start 5 then also has to drop to 0, since it may not lie behind the loop end.
    bad.numSegments = -7;
    bad.loopStart = 5;
    bad.loopEnd = -2;
    receive(m, 1, bad);
    EXPECT_EQ(m.getEnvelope(1).numSegments, 1);
    EXPECT_EQ(m.getEnvelope(1).loopStart, 0);
    EXPECT_EQ(m.getEnvelope(1).loopEnd, 0);
}

// A block whose first point lies after time 0 is shown with it at 0, where
// the editor keeps it: a point inserted before the old time of the first
// point then still follows it, and the module gets times in order.
TEST_F(MultiStage, AFirstPointAfterTimeZeroIsShownAtZero)
{
    AM_View_MultiStage& m = editor();
    MSEGEnvelope late = MSEGEnvelope::makeDefault();
    late.points[0].time = 0.75f;
    provider.view_setParameter(blocks[0], &late);
    EXPECT_EQ(m.getEnvelope(0).points[0].time, 0.0f);
    // At 13 pixels a unit this is x = 5 + 3.25 = 8.25. The view manager delivers whole pixels, so
    // the point lands at (8 - 5) / 13 = 0.23, which is why the check below allows one pixel, 1 /
    // 13 of a unit.
    AM_Point point = at(0.25f, 0.5f);
    viewMan->handleMouseDown(point, kAlt);
    viewMan->handleMouseUp(point);
    const MSEGEnvelope e = sent(0);
    ASSERT_EQ(e.numSegments, 17) << "the Alt press inserted a point";
    EXPECT_EQ(e.points[0].time, 0.0f);
    EXPECT_NEAR(e.points[1].time, 0.25f, 1.0f / 13.0f) << "at the pointer's whole pixel";
    for (int32_t i = 1; i <= e.numSegments; ++i)
        EXPECT_LE(e.points[i - 1].time, e.points[i].time) << "point " << i;
    // Comparing the raw bytes also catches a correction made just on the editor's side, such as a
    // first time of 0 on screen while the module still holds 0.75.
    EXPECT_EQ(std::memcmp(&e, &m.getEnvelope(0), sizeof e), 0)
        << "the editor shows what the module holds";
}

// A block for envelope 3 is stored at once, but its drag mode 2, unit snap 4 and value snap 3
// (flags 0x00030402) take effect when envelope 3 becomes current. Until then the settings of
// envelope 0 must stay in force.
TEST_F(MultiStage, ABlockForAnotherEnvelopeLeavesTheCurrentSettings)
{
    AM_View_MultiStage& m = editor({0, 3});
    MSEGEnvelope e = MSEGEnvelope::makeDefault();
    e.flags = 0x00030402;
    e.points[1].level = 0.75f;
    receive(m, 3, e);
    EXPECT_EQ(m.getCurrentEnvelope(), 0);
    EXPECT_EQ(m.getDragMode(), 0);
    EXPECT_FLOAT_EQ(m.getEnvelope(3).points[1].level, 0.75f);

    m.setProperty("layerOffset", 0, "2");
    EXPECT_EQ(m.getLayerOffset(), 2);
    m.showForLayer(true, 1u << 5, false);
    EXPECT_EQ(m.getCurrentEnvelope(), 3) << "lowest bit 5 minus the offset 2";
    EXPECT_EQ(m.getDragMode(), 2);
    EXPECT_EQ(m.getUnitSnap(), 4.0f);
    EXPECT_EQ(m.getValueSnap(), 3.0f);
    // Bit 4 minus the offset 2 asks for envelope 2, which has no parameter here. The editor then
    // keeps the envelope it has, as it does for an empty layer mask.
    m.showForLayer(true, 1u << 4, false);
    EXPECT_EQ(m.getCurrentEnvelope(), 3) << "envelope 2 is not connected";
    m.showForLayer(true, 0, false);
    EXPECT_EQ(m.getCurrentEnvelope(), 3);
}

TEST_F(MultiStage, MessageThirtyFiveSwitchesAConnectedEnvelopeByName)
{
    AM_View_MultiStage& m = editor({0, 2});
    struct Row
    {
        const char* name;
        uint32_t value;
        int32_t envelope;
        int32_t active;
    };
    // The order of the rows matters. MSEG9 names no envelope and MSEG1x has trailing text, and
    // both are checked against envelope 0 while it is still off; a loose parser would switch it on
    // there. MSEG2 is well formed, but envelope 1 is not connected.
    for (const Row& r : {Row{"MSEG3", 1, 2, 1}, Row{"MSEG2", 1, 1, 0}, Row{"MSEG9", 1, 0, 0},
                         Row{"MSEG1x", 1, 0, 0}, Row{"MSEG1", 1, 0, 1}, Row{"MSEG3", 0, 2, 0}})
    {
        // The message takes its name as a writable buffer, so the literal is copied; snprintf also
        // guarantees the terminating zero.
        char name[32] = {};
        std::snprintf(name, sizeof name, "%s", r.name);
        m.receiveMessage(nullptr, AM_ViewMsg::kModSourceUsage, r.value, name);
        EXPECT_EQ(m.isEnvelopeActive(r.envelope), r.active) << r.name << " " << r.value;
    }
}

TEST_F(MultiStage, TheWindowPutsWholeUnitsOnWholePixels)
{
    AM_View_MultiStage& m = editor();
    EXPECT_EQ(m.plotRect(), (AM_Rect{5, 12, 208, 100}));
    struct Row
    {
        float span, offset, viewSpan;
    };
    // p = 208 / s, q = trunc(p + 0.5), viewSpan = s p / q.
    for (const Row& r : {Row{16, 0, 16}, Row{10, 2, 208.0f / 21.0f}, Row{128, 0, 208.0f / 2.0f},
                         Row{3, 0, 208.0f / 69.0f}})
    {
        m.setRequestedWindow(r.span, r.offset);
        EXPECT_FLOAT_EQ(m.getViewSpan(), r.viewSpan) << r.span;
        EXPECT_FLOAT_EQ(m.getViewOffset(), r.offset) << "the plot starts on a whole pixel";
    }
    MSEGEnvelope e = MSEGEnvelope::makeDefault();
    e.points[16].time = 22.3f;
    receive(m, 0, e);
    // A double click fits the window to the envelope: the last point at 22.3 is rounded up to 23
    // whole units and the offset returns to 0. A short envelope ending at 1.5 would give 2, so the
    // minimum of 4 applies.
    m.mouseDoubleClick({}, 0);
    EXPECT_FLOAT_EQ(m.getRequestedSpan(), 23.0f);
    EXPECT_FLOAT_EQ(m.getRequestedOffset(), 0.0f);
    e.numSegments = 1;
    e.loopStart = 0;
    e.loopEnd = 1;
    e.points[1].time = 1.5f;
    receive(m, 0, e);
    m.mouseDoubleClick({}, 0);
    EXPECT_FLOAT_EQ(m.getRequestedSpan(), 4.0f) << "at least 4";
}

// Below half a pixel per unit there is no whole pixel to align to: the
// window keeps the requested span instead of dividing by zero.
TEST_F(MultiStage, ANarrowPlotKeepsTheRequestedSpan)
{
    AM_View_MultiStage& m = add<AM_View_MultiStage>({0, 0, 60, 60});
    // The plot is at most 60 pixels wide, so 128 units leave less than 0.47 pixels a unit and
    // trunc(p + 0.5) is 0. Dividing by that would make the times infinite, which the isfinite
    // check and the drawing would meet.
    m.setRequestedWindow(128, 0);
    EXPECT_FLOAT_EQ(m.getViewSpan(), 128.0f);
    EXPECT_TRUE(std::isfinite(m.xToTime(30)));
    AM_AGG_Context context(60, 60);
    m.draw(&context);
}

TEST_F(MultiStage, DraggingAPointStopsAtItsNeighboursUnlessLaterPointsShiftAlong)
{
    AM_View_MultiStage& m = editor();
    // Two moves are used because the second one goes past the neighbour: the time stops at 6 while
    // the level still follows the pointer to 0.5. Equal times for points 5 and 6 are allowed.
    drag(m, {at(5, 0), at(6, 0.2f), at(7.5f, 0.5f)});
    MSEGEnvelope e = sent(0);
    EXPECT_FLOAT_EQ(e.points[5].time, 6.0f) << "drag mode 0 stops at the next point";
    EXPECT_FLOAT_EQ(e.points[5].level, 0.5f);
    EXPECT_FLOAT_EQ(e.points[6].time, 6.0f);

    drag(m, {at(0, 0), at(3, 0.5f), at(3, 1.5f)});
    EXPECT_FLOAT_EQ(sent(0).points[0].time, 0.0f) << "point 0 stays at time 0";
    EXPECT_FLOAT_EQ(sent(0).points[0].level, 1.0f) << "clamped to 1";

    e = MSEGEnvelope::makeDefault();
    e.flags = 1;
    receive(m, 0, e);
    // The move of 2.5 units is added to the later points too: 6 becomes 8.5 and 16 becomes 18.5,
    // so the distances between them are kept.
    drag(m, {at(5, 0), at(7.5f, 0)});
    e = sent(0);
    EXPECT_FLOAT_EQ(e.points[5].time, 7.5f);
    EXPECT_FLOAT_EQ(e.points[6].time, 8.5f) << "drag mode 1 pushes the later points";
    EXPECT_FLOAT_EQ(e.points[16].time, 18.5f);

    // The next drag adds 3 units. Point 15 goes from 17.5 to 20.5, while point 16 would go from
    // 127 to 130 and is held at 128, so the limit applies per point and does not stop the whole
    // drag.
    e.points[16].time = 127.0f;
    receive(m, 0, e);
    drag(m, {at(7.5f, 0), at(10.5f, 0)});
    EXPECT_FLOAT_EQ(sent(0).points[15].time, 20.5f);
    EXPECT_FLOAT_EQ(sent(0).points[16].time, 128.0f) << "none beyond 128";
}

TEST_F(MultiStage, ShiftAtThePressDragsPastTheSnaps)
{
    AM_View_MultiStage& m = editor();
    MSEGEnvelope e = MSEGEnvelope::makeDefault();
    e.flags = 0x00040100; // unit snap 1, value snap 4
    receive(m, 0, e);
    // Unit snap 1 rounds the time 5.3 to 5, and value snap 4 divides the level into quarters, so
    // 0.3 becomes 0.25. The drag with Shift starts from that snapped level.
    drag(m, {at(5, 0), at(5.3f, 0.3f)});
    EXPECT_FLOAT_EQ(sent(0).points[5].time, 5.0f);
    EXPECT_FLOAT_EQ(sent(0).points[5].level, 0.25f);
    drag(m, {at(5, 0.25f), at(5.3f, 0.3f)}, kShift);
    EXPECT_NEAR(sent(0).points[5].time, 5.3f, 1e-5);
    EXPECT_NEAR(sent(0).points[5].level, 0.3f, 1e-5);

    // A snap step never takes a point before its neighbour.
    e = MSEGEnvelope::makeDefault();
    // The pointer's time 4.5 lies between the whole units 4 and 5, and 4 would be before point 4
    // at 4.4. The limit from the neighbour therefore has to hold after snapping, or the times
    // would go out of order.
    e.flags = 0x00000100;
    e.points[4].time = 4.4f;
    e.points[5].time = 4.6f;
    receive(m, 0, e);
    drag(m, {at(4.6f, 0), at(4.5f, 0.1f)});
    EXPECT_GE(sent(0).points[5].time, 4.4f);
}

TEST_F(MultiStage, AClickOnASegmentStraightensItAndCtrlStraightensAll)
{
    AM_View_MultiStage& m = editor();
    // At this span the middle of segment 3 is 13 pixels from the points at both its ends, twice as
    // far as at 16 units, so the press is meant for the segment and not for a point.
    m.setRequestedWindow(8, 0); // 26 pixels a unit
    const AM_Point segment3 = {5.0f + 26.0f * 3.5f, 112.0f};
    LogCapture log;
    drag(m, {segment3});
    EXPECT_TRUE(log.contains("void AM_View_MultiStage::mouseUp ( AM_Point *inPoint )"));
    EXPECT_TRUE(log.contains("mode 3"));
    EXPECT_TRUE(log.contains("didMouse 0"));
    MSEGEnvelope e = sent(0);
    EXPECT_FLOAT_EQ(e.points[3].curveBend, 0.0f);
    EXPECT_FLOAT_EQ(e.points[2].curveBend, -0.3f);
    EXPECT_EQ(m.getSelectedSegment(), -1);

    // The release without a move does the straightening, and Ctrl extends it from the pressed
    // segment to the 16 segments of the envelope. In the first click point 2 had to keep its bend
    // of -0.3.
    drag(m, {segment3}, kCtrl);
    e = sent(0);
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(e.points[i].curveBend, 0.0f) << i;
}

// A right click (held and moved, as a hand does) on a segment, a drag-mode
// icon or a loop handle opens the envelope menu and edits nothing: the curve,
// the drag mode and the loop stay as they were.
TEST_F(MultiStage, AContextClickAwayFromThePointsOpensTheMenuAndEditsNothing)
{
    AM_View_MultiStage& m = editor();
    for (int k = 0; k < 3; ++k)
    {
        auto* icon = new IconGraphic(viewMan.get());
        viewMan->addGraphic(icon);
        m.setGraphic(icon, 1 + k);
    }
    // The icons are placed in a row below the plot, and the test draws before it relies on their
    // rectangles. The press at {55, 120} used later lies inside the third one.
    AM_AGG_Context context(218, 128);
    m.draw(&context);
    ASSERT_EQ(m.getIconRect(2), (AM_Rect{50, 115, 20, 10}));
    struct Place
    {
        const char* what;
        AM_Point at;
        float span; // time units across the plot
    };
    // At a span of 8 a unit is 26 pixels wide.
    const Place places[] = {{"segment", {5.0f + 26.0f * 3.5f, 112.0f}, 8},
                            {"icon", {55, 120}, 16},
                            {"loop end handle", {at(12, 0).x + 3.0f, 5}, 16},
                            {"loop start handle", {at(4, 0).x - 3.0f, 5}, 16}};
    for (const Place& place : places)
    {
        SCOPED_TRACE(place.what);
        m.setRequestedWindow(place.span, 0);
        const MSEGEnvelope before = m.getEnvelope(0);
        const int32_t dragMode = m.getDragMode();
        const size_t shown = menus().shown.size();
        m.mouseDown(place.at, kContext);
        EXPECT_EQ(menus().shown.size(), shown + 1) << "a menu is open";
        EXPECT_NE(menus().entry("Upside Down"), nullptr) << "the envelope menu";
        EXPECT_EQ(m.getSelectedSegment(), -1);
        // The move is 40 pixels left and 20 up, far enough to bend a segment or drag a loop handle
        // if the press had started such a gesture beside the menu.
        const AM_Point to = {place.at.x - 40.0f, place.at.y - 20.0f};
        m.mouseDrag(to, kContext);
        m.mouseUp(to, kContext);
        EXPECT_EQ(m.getDragMode(), dragMode);
        EXPECT_EQ(m.getEnvelope(0).loopStart, before.loopStart);
        EXPECT_EQ(m.getEnvelope(0).loopEnd, before.loopEnd);
        for (int i = 0; i < 16; ++i)
        {
            EXPECT_FLOAT_EQ(m.getEnvelope(0).points[i].curveBend, before.points[i].curveBend) << i;
            EXPECT_FLOAT_EQ(m.getEnvelope(0).points[i].curveS, before.points[i].curveS) << i;
        }
    }
}

TEST_F(MultiStage, BendingFollowsVerticalMovesOnly)
{
    AM_View_MultiStage& m = editor();
    m.setRequestedWindow(8, 0);
    const AM_Point start = {5.0f + 26.0f * 3.5f, 112.0f};
    m.mouseDown(start, 0);
    const size_t before = sendCount();
    // The sideways move is remembered though nothing is sent. The next move goes up by 20 pixels
    // and then applies both amounts at 0.01 a pixel: S becomes 0.3 and the bend -0.3 + 0.2 = -0.1.
    m.mouseDrag({start.x - 30.0f, start.y}, 0);
    EXPECT_EQ(sendCount(), before) << "a purely horizontal move changes nothing";
    EXPECT_FLOAT_EQ(m.getEnvelope(0).points[3].curveS, 0.0f);
    m.mouseDrag({start.x - 30.0f, start.y - 20.0f}, 0);
    // Both accumulators saw the whole move: S by 30 left, bend by 20 up.
    EXPECT_NEAR(sent(0).points[3].curveS, 0.3f, 1e-5);
    EXPECT_NEAR(sent(0).points[3].curveBend, -0.3f + 0.2f, 1e-5);
    m.mouseDrag({start.x - 30.0f, start.y - 400.0f}, 0);
    EXPECT_FLOAT_EQ(sent(0).points[3].curveBend, 1.0f) << "clamped";
    LogCapture log;
    m.mouseUp({}, 0);
    EXPECT_TRUE(log.contains("didMouse 1"));
    EXPECT_FLOAT_EQ(sent(0).points[3].curveBend, 1.0f) << "a bent segment is not straightened";
}

// Vertical drags from empty space zoom, down for fewer units and up for more, and horizontal ones
// scroll. The steps depend on the span left by the one before; the far pointer positions are there
// to run into the limits.
TEST_F(MultiStage, ZoomAndScrollStayWithinTheTimeRange)
{
    AM_View_MultiStage& m = editor();
    drag(m, {{100, 62}, {100, 462}});
    EXPECT_FLOAT_EQ(m.getRequestedSpan(), 1.0f) << "zooming in stops at a span of 1";
    drag(m, {{100, 62}, {3000, 62}});
    EXPECT_FLOAT_EQ(m.getRequestedOffset(), 0.0f) << "never before 0";
    // The 462 pixels up from a span of 1 add 115 quarter units, which makes 29.75.
    drag(m, {{100, 462}, {100, 0}});
    EXPECT_FLOAT_EQ(m.getRequestedSpan(), 1.0f + 115 * 0.25f) << "in quarter units";
    drag(m, {{100, 62}, {100, -3000}});
    EXPECT_FLOAT_EQ(m.getRequestedSpan(), 128.0f) << "at most 128";
    // At a span of 128 the single possible offset is 0. Zooming in again first leaves room to
    // scroll, so the right-hand limit can be told apart from the left-hand one.
    drag(m, {{100, 62}, {100, 1000}});
    drag(m, {{300, 62}, {-3000, 62}});
    EXPECT_FLOAT_EQ(m.getRequestedOffset(), 128.0f - m.getRequestedSpan()) << "never beyond 128";
}

// A point dragged past the window's edge scrolls the window along; a scroll
// afterwards goes on from there instead of jumping back.
TEST_F(MultiStage, TheWindowAPointDragScrolledToStaysForTheNextScroll)
{
    AM_View_MultiStage& m = editor();
    drag(m, {at(16, 0), at(20, 0)});
    EXPECT_FLOAT_EQ(sent(0).points[16].time, 20.0f);
    EXPECT_FLOAT_EQ(m.getViewOffset(), 4.0f) << "the window follows the point";
    // One pixel of scrolling from empty space above the curve.
    drag(m, {at(10, 0.9f), {at(10, 0.9f).x + 1.0f, at(10, 0.9f).y}});
    // One pixel to the right is 16 / 208 = 0.077 units back in time. If the drag had moved the
    // view without updating the requested window, this scroll would start from offset 0 and not
    // from 4.
    EXPECT_NEAR(m.getViewOffset(), 4.0f - 16.0f / 208.0f, 1e-4f);
    EXPECT_NEAR(m.getRequestedOffset(), m.getViewOffset(), 1e-4f);
}

TEST_F(MultiStage, LoopHandlesMoveToThePointsThePointerPasses)
{
    AM_View_MultiStage& m = editor();
    // The handles lie in the strip above the plot, whose top is at y = 12. The end handle sits to
    // the right of its point and the start handle to the left, hence the +3 and -3.
    const float endHandle = at(12, 0).x + 3.0f;
    drag(m, {{endHandle, 5}, {at(14.5f, 0).x, 5}});
    EXPECT_EQ(sent(0).loopEnd, 14);
    drag(m, {{at(14, 0).x + 3.0f, 5}, {at(9.5f, 0).x, 5}});
    EXPECT_EQ(sent(0).loopEnd, 10) << "moving left: the first point after the pointer";
    const float startHandle = at(4, 0).x - 3.0f;
    // The direction decides the rounding for this handle too: leftwards to 1.5 gives point 2, the
    // first one after the pointer, and rightwards to 7.5 gives point 7, the last one passed.
    drag(m, {{startHandle, 5}, {at(1.5f, 0).x, 5}});
    EXPECT_EQ(sent(0).loopStart, 2);
    drag(m, {{at(2, 0).x - 3.0f, 5}, {at(7.5f, 0).x, 5}});
    EXPECT_EQ(sent(0).loopStart, 7);

    MSEGEnvelope e = MSEGEnvelope::makeDefault();
    // With both loop ends on point 8 the handles share one x position, so the side of the press
    // has to decide: 2 pixels to the right takes the end, 4 pixels to the left the start.
    e.loopStart = e.loopEnd = 8;
    receive(m, 0, e);
    press(m, {at(8, 0).x + 2.0f, 5});
    EXPECT_EQ(m.getGesture(), AM_View_MultiStage::kMoveLoopEnd) << "right of a single loop point";
    m.mouseUp({}, 0);
    press(m, {at(8, 0).x - 4.0f, 5});
    EXPECT_EQ(m.getGesture(), AM_View_MultiStage::kMoveLoopStart);
    m.mouseUp({}, 0);
}

TEST_F(MultiStage, DragModeIconsAndCtrlChooseBetweenMovingAndPainting)
{
    AM_View_MultiStage& m = editor();
    IconGraphic* icons[3];
    for (int k = 0; k < 3; ++k)
    {
        icons[k] = new IconGraphic(viewMan.get());
        viewMan->addGraphic(icons[k]);
        // Graphic slots 1 to 3 belong to drag modes 0 to 2, so the icon with index 2 selects mode
        // 2.
        m.setGraphic(icons[k], 1 + k);
    }
    // The property is a percentage, 40 for an alpha of 0.4, and applies to the icons of the modes
    // not chosen.
    m.setProperty("alpha icon off", 0, "40");
    AM_AGG_Context context(218, 128);
    m.draw(&context);
    EXPECT_EQ(m.getIconRect(2), (AM_Rect{50, 115, 20, 10}));
    ASSERT_EQ(icons[0]->alphas.size(), 1u);
    EXPECT_FLOAT_EQ(icons[0]->alphas[0], 1.0f) << "the chosen icon";
    EXPECT_FLOAT_EQ(icons[1]->alphas[0], 0.4f);

    press(m, {55, 120});
    m.mouseUp({55, 120}, 0);
    EXPECT_EQ(m.getDragMode(), 2);
    // The drag mode is part of the envelope's flags, so choosing an icon is an edit that sends the
    // block and not just a state of the view.
    EXPECT_EQ(sent(0).flags, 2u);
    // Drag mode 2 paints levels; Ctrl moves the point instead.
    drag(m, {at(5, 0), at(5.2f, 0.6f), at(7, 0.4f)});
    EXPECT_FLOAT_EQ(sent(0).points[5].level, 0.6f);
    EXPECT_FLOAT_EQ(sent(0).points[7].level, 0.4f);
    // Painting changes levels and leaves times alone, even though the pointer was at 5.2 when it
    // set point 5.
    EXPECT_FLOAT_EQ(sent(0).points[5].time, 5.0f);
    drag(m, {at(5, 0.6f), at(5.5f, 0.6f)}, kCtrl);
    EXPECT_FLOAT_EQ(sent(0).points[5].time, 5.5f);
}

// A press holds the host's gesture of the envelope it edits, the current
// one, and of no other envelope and no play position.
TEST_F(MultiStage, APressHoldsTheGestureOfTheCurrentEnvelopeOnly)
{
    AM_View_MultiStage& m = editor({0, 1, 2});
    // The play positions are published together with the envelopes, so the exact lists compared
    // below also rule out a gesture on one of them.
    for (int32_t k = 0; k < 3; ++k)
    {
        publish(blocks[k]);
        publish(phases[k]);
    }
    const float loopEnd = at(12, 0).x + 3.0f;
    struct Row
    {
        const char* name;
        uint32_t layer;
        int32_t current;
        AM_Point from, to;
    };
    const Row rows[] = {{"drag a point", 1u << 0, 0, at(5, 0), at(6, 0.3f)},
                        {"drag the loop end", 1u << 1, 1, {loopEnd, 5}, {at(14.5f, 0).x, 5}},
                        {"zoom", 1u << 2, 2, {100, 60}, {100, 20}}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        m.showForLayer(true, row.layer, false);
        ASSERT_EQ(m.getCurrentEnvelope(), row.current);
        provider.gestures.clear();
        AM_Point point = row.from;
        viewMan->handleMouseDown(point, 0);
        viewMan->handleMouseDrag(row.to);
        EXPECT_EQ(provider.gestures,
                  (std::vector<std::string>{gesture(true, blocks[row.current])}));
        // The release must come before the next row switches the layer: the closing gesture has to
        // name the same envelope as the opening one.
        viewMan->handleMouseUp(row.to);
        EXPECT_EQ(provider.gestures,
                  (std::vector<std::string>{gesture(true, blocks[row.current]),
                                            gesture(false, blocks[row.current])}));
    }
}

TEST_F(MultiStage, ThePlayPositionIsPolledAtTheChosenResolution)
{
    AM_View_MultiStage& m = editor();
    m.showForLayer(true, kAllLayers, false);
    struct Row
    {
        float phase;
        int32_t pointerMode;
        float shown;
    };
    // The rows build on the value shown last. Coarse ignores a change of 0.05 but takes 0.15; fine
    // ignores 0.01 but takes 0.05; with the pointer off even 5.0 leaves the old position.
    for (const Row& r : {Row{2.0f, 1, 2.0f}, Row{2.05f, 1, 2.0f}, Row{2.15f, 1, 2.15f},
                         Row{2.16f, 2, 2.15f}, Row{2.2f, 2, 2.2f}, Row{5.0f, 0, 2.2f}})
    {
        press(m, {100, 62}, kContext);
        chooseItem(m, r.pointerMode == 0   ? "Pointer off"
                      : r.pointerMode == 1 ? "Pointer coarse"
                                           : "Pointer fine");
        provider.setValue(phases[0], r.phase);
        m.timer();
        EXPECT_FLOAT_EQ(m.getLastPhase(), r.shown) << r.phase;
    }
}

TEST_F(MultiStage, APictureOfTwoEnvelopesWithLoopAndPlayPosition)
{
    AM_View_MultiStage& m = editor({0, 1});
    // The label is here for its side effect, as the editor itself does not load the fonts its
    // texts need.
    add<AM_View_Label>({0, 200, 10, 10}); // a font control loads the fonts folder
    const struct
    {
        int slot;
        uint32_t rgba;
    } slots[] = {{0, 0x202830FF}, {1, 0x8090A0FF},  {2, 0xFFFFFFFF},  {3, 0x40E0FFFF},
                 {4, 0xC0C0C0FF}, {5, 0xFF4040FF},  {6, 0x404850FF},  {8, 0x305070FF},
                 {9, 0x808080FF}, {10, 0xFFD040FF}, {11, 0x40FF40FF}, {13, 0x40E0FF40}};
    for (const auto& s : slots)
        m.setColour(colour(s.rgba), s.slot);
    MSEGEnvelope e = MSEGEnvelope::makeDefault();
    e.numSegments = 6;
    const MSEGPoint points[] = {{0, 0, 0, 0},    {1.5f, 1, 0, -0.6f}, {4, 0.6f, 0.8f, 0},
                                {6, 0.6f, 0, 0}, {9, 0.2f, 0, 0.5f},  {11, 0.8f, -0.7f, 0},
                                {14, 0, 0, 0}};
    std::copy(std::begin(points), std::end(points), e.points);
    e.loopStart = 2;
    e.loopEnd = 4;
    receive(m, 0, e);
    MSEGEnvelope other = MSEGEnvelope::makeDefault();
    other.numSegments = 2;
    other.points[1] = {8, 0.9f, 0, 0};
    other.points[2] = {15, 0.3f, 0, 0};
    receive(m, 1, other);
    char name[32] = "MSEG1";
    // Both envelopes are switched on by message before the draw, and the message counts from 1, so
    // MSEG1 is envelope 0.
    m.receiveMessage(nullptr, AM_ViewMsg::kModSourceUsage, 1, name);
    std::snprintf(name, sizeof name, "MSEG2");
    m.receiveMessage(nullptr, AM_ViewMsg::kModSourceUsage, 1, name);
    m.showForLayer(true, kAllLayers, false);
    provider.setValue(phases[0], 7.0f);
    m.timer();

    AM_AGG_Context context(218, 128);
    m.draw(&context);
    EXPECT_TRUE(qxr_test::writePng(std::string(QXR_TEST_OUTPUT_DIR) + "/multi_stage.png",
                                   context.getPixels(), context.getWidth(), context.getHeight()));
    const auto pixel = [&](int x, int y)
    { return context.getPixels() + (static_cast<size_t>(y) * context.getStride() + x) * 4; };
    // The loop strip between points 2 and 4 (x 57..122) in "LoopRegion".
    const uint8_t* loop = pixel(90, 1);
    // Pixels are stored as blue, green, red, alpha while colours are written red first. LoopRegion
    // 0x305070FF therefore has 0x30 at index 2 and 0x70 at index 0.
    EXPECT_EQ(loop[2], 0x30);
    EXPECT_EQ(loop[0], 0x70);
    // The flat segment from point 3 to 4 at level 0.6 (y 52) in "Line".
    const uint8_t* flat = pixel(static_cast<int>(at(5, 0).x), 52);
    EXPECT_GT(flat[1], 0x80);
    EXPECT_GT(flat[0], 0x80);
    // The play position at time 7 (x 96) in "PhaseLine".
    const uint8_t* phase = pixel(96, 100);
    // A relative check, because the line may be blended with what lies under it: green has to
    // stand out clearly against red.
    EXPECT_GT(phase[1], phase[2] + 0x40);
}

} // namespace

// Every edit a sound designer makes, pressed, dragged and released through
// the view manager (a menu entry chosen while its press is held, as the
// modal menu chooses it), is one step of the history: undo gives the module
// and the editor the envelope before it, redo the one after it.
TEST_F(MultiStage, EachEditThroughTheViewManagerIsOneStepThatUndoAndRedoGiveBack)
{
    AM_View_MultiStage& m = editor({0, 1});
    const AM_Point segment3 = {5.0f + 26.0f * 3.5f, 112.0f}; // at 26 pixels a unit
    struct Edit
    {
        const char* name;
        std::vector<AM_Point> path;
        uint32_t modifiers;
        const char* entry; // chosen from the menu the press opens
        bool zoomed;       // 8 units in view
    };
    // The paths are worked out once, before the loop, for 16 units in view. The loop must
    // therefore set that window again after a zoomed edit, or the presses would miss their points.
    const float loopEnd = at(12, 0).x + 3.0f;
    const Edit edits[] = {
        {"drag a point", {at(5, 0), at(6, 0.2f), at(7.5f, 0.5f)}, 0, nullptr, false},
        {"Alt inserts a point", {at(2.5f, 0.5f)}, kAlt, nullptr, false},
        {"an Alt drag removes points", {at(3, 0), at(4, 0)}, kAlt, nullptr, false},
        {"Ctrl paints levels", {at(5, 0), at(5.2f, 0.6f), at(7, 0.4f)}, kCtrl, nullptr, false},
        {"bend a segment", {segment3, {segment3.x, segment3.y - 20.0f}}, 0, nullptr, true},
        {"a click straightens a segment", {segment3}, 0, nullptr, true},
        {"drag the loop end", {{loopEnd, 5}, {at(14.5f, 0).x, 5}}, 0, nullptr, false},
        {"Half Size", {{100, 62}}, kContext, "Half Size", false},
        {"Upside Down", {{100, 62}}, kContext, "Upside Down", false},
        {"a value snap", {{100, 62}}, kContext, "Value snap 24", false},
        {"remove point", {at(6, 0)}, kContext, "remove point", false},
        {"loop start", {at(1, 0)}, kContext, "loop start", false},
    };
    const MSEGEnvelope other = []
    {
        MSEGEnvelope e = MSEGEnvelope::makeDefault();
        // The changed level makes this envelope differ from the default one, so an undo that wrote
        // to the wrong port would show up in the comparison.
        e.points[2].level = 0.7f;
        return e;
    }();
    for (const Edit& edit : edits)
    {
        SCOPED_TRACE(edit.name);
        const MSEGEnvelope start = MSEGEnvelope::makeDefault();
        provider.view_setParameter(blocks[0], &start);
        provider.view_setParameter(blocks[1], &other);
        m.setRequestedWindow(edit.zoomed ? 8.0f : 16.0f, 0);
        // The history is emptied after the blocks and the window are set. The count of 1 below
        // then covers this edit alone, without the steps of the edit before.
        viewMan->flushUndoHistory();
        const auto bytes = [](const MSEGEnvelope& e)
        {
            const auto* b = reinterpret_cast<const uint8_t*>(&e);
            return std::vector<uint8_t>(b, b + sizeof e);
        };
        const std::vector<uint8_t> before = bytes(sent(0));
        ASSERT_EQ(bytes(m.getEnvelope(0)), before);

        AM_Point point = edit.path.front();
        viewMan->handleMouseDown(point, edit.modifiers);
        // The choice comes between press and release. The edit of the menu command and the
        // surrounding press must still end up as a single step.
        if (edit.entry)
            chooseItem(m, edit.entry);
        for (size_t i = 1; i < edit.path.size(); ++i)
            viewMan->handleMouseDrag(edit.path[i]);
        viewMan->handleMouseUp(edit.path.back());

        const std::vector<uint8_t> after = bytes(sent(0));
        // Without this check an edit that missed its target would pass the undo and redo
        // comparisons, since both sides would be equal from the start.
        ASSERT_NE(after, before) << "the edit changed the envelope";
        EXPECT_EQ(bytes(m.getEnvelope(0)), after);
        int32_t steps = 0;
        for (AM_UndoObject* r = viewMan->getUndoHistory(); r; r = r->getNextRecord())
            ++steps;
        EXPECT_EQ(steps, 1);
        viewMan->undo();
        EXPECT_EQ(bytes(sent(0)), before) << "undo, the module";
        EXPECT_EQ(bytes(m.getEnvelope(0)), before) << "undo, the editor";
        EXPECT_EQ(bytes(sent(1)), bytes(other)) << "the other envelope stays";
        viewMan->redo();
        EXPECT_EQ(bytes(sent(0)), after) << "redo, the module";
        EXPECT_EQ(bytes(m.getEnvelope(0)), after) << "redo, the editor";
    }
}
