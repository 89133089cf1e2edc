// The patch cables over a fake engine: plugging by dragging from a jack,
// taking values and missing jacks, unplugging, colours from "WireColor",
// moving and cloning plugged ends, move-all drags, the wire boss's keys,
// chains and colours with their texts, and the bounded helpers behind them.
#include "AM_View/AM_AGG_Context.h"
#include "AM_View/AM_UndoObject.h"
#include "AM_View/Controls/AM_View_Label.h"
#include "AM_View/Controls/AM_View_PreferencesMenu.h"
#include "AM_View/Controls/AM_View_Wires.h"
#include "AM_View/Controls/ControlsRig.h"
#include "AM_View/Controls/MenuRig.h"
#include "AudioModulesFrame/framework/AM_ParamFlags.h"
#include "support/FileSizeLimit.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <tuple>

namespace
{

using namespace AM_Wires;

class Wires : public qxr_test::FakeEngineRig
{
protected:
    void SetUp() override
    {
        FakeEngineRig::SetUp();
        savedStyle = wireStyle();
        wireStyle().weight = kSlim;
        osc = provider.addModule("Osc");
        for (const char* name : {"SrcA", "SrcB", "SrcC"})
        {
            ParamInfo& p = provider.addParameter(osc, name, AM_ParamType::kInteger, 0, 3, 0,
                                                 (std::string(name) + " Source").c_str());
            p.flags = AM_ParamFlag::kModSource;
            provider.setValueNames(static_cast<int32_t>(p.ParamID), {"none", "LFO", "Env", "Velo"});
        }
        provider.addParameter(osc, "WSeq", AM_ParamType::kTextBlock, 0, 2048, 0, "WireSequence");
        provider.addParameter(osc, "Cmap", AM_ParamType::kTextBlock, 0, 2048, 0, "WireColorMap");
        open();
        lfo = &add<AM_View_WireOut>({10, 10, 24, 24});
        lfo->setName("Wire@LFO");
        env = &add<AM_View_WireOut>({10, 200, 24, 24});
        env->setName("Wire@Env");
        a = &add<AM_View_WireIn>({300, 10, 24, 24});
        b = &add<AM_View_WireIn>({300, 100, 24, 24});
        c = &add<AM_View_WireIn>({300, 200, 24, 24});
        for (auto [socket, name] : {std::pair{a, "SrcA"}, {b, "SrcB"}, {c, "SrcC"}})
            socket->connectParameterPort(0, selector(name));
    }
    void TearDown() override
    {
        wireDragState() = {};
        wireStyle() = savedStyle;
        FakeEngineRig::TearDown();
    }
    ParamInfo* selector(const char* name)
    {
        return provider.getParamInfo(provider.id("Osc", name), false);
    }
    // Makes socket a the boss through its two text ports.
    void connectBoss()
    {
        a->connectParameterPort(1, selector("WSeq"));
        a->connectParameterPort(2, selector("Cmap"));
    }
    void viewReady() { pane->sendMessage(0, AM_ViewMsg::kViewInitialized, 0, nullptr); }
    static AM_Point centre(const AM_ViewControl& control)
    {
        const AM_Rect* r = control.getRect();
        return {r->x + r->w / 2, r->y + r->h / 2};
    }
    void plug(AM_View_WireOut& jack, AM_View_WireIn& socket)
    {
        jack.mouseDown(centre(jack), 0);
        jack.mouseDrag({150, 150}, 0);
        jack.mouseUp(centre(socket), 0);
    }
    // The boss connected and the view ready: the LFO plugged into a, and a
    // cable from b dropped on a, so that b is chained through a.
    void chainBThroughA()
    {
        connectBoss();
        viewReady();
        plug(*lfo, *a);
        ASSERT_TRUE(b->mouseDown(centre(*b), 0));
        b->mouseUp(centre(*a), 0);
        ASSERT_EQ(b->getVia(), a);
    }
    void setValue(AM_View_WireIn& socket, float v) { socket.setParameterValue(0, &v); }
    float engineValue(const char* name) { return provider.value("Osc", name); }
    int32_t undoRecords()
    {
        viewMan->endUndo();
        int32_t n = 0;
        for (AM_Tree* r = viewMan->getUndoHistory(); r; r = r->getNext())
            ++n;
        return n;
    }

    WireStyle savedStyle;
    int32_t osc = 0;
    AM_View_WireOut* lfo = nullptr;
    AM_View_WireOut* env = nullptr;
    AM_View_WireIn* a = nullptr;
    AM_View_WireIn* b = nullptr;
    AM_View_WireIn* c = nullptr;
};

// ------------------------------------------------------------- plugging

TEST_F(Wires, DragFromAJackToASocketPlugsItWithAnUndoRecordAndTheJacksColour)
{
    connectBoss();
    viewReady();
    plug(*lfo, *a);
    EXPECT_EQ(engineValue("SrcA"), 1.0f);
    EXPECT_EQ(a->getIntValue(), 1);
    EXPECT_EQ(a->getSource(), lfo);
    EXPECT_EQ(a->getColourIndex(), lfo->getColourIndex());
    EXPECT_GE(viewMan->getOverlayIndex(a), 0);
    EXPECT_LT(viewMan->getOverlayIndex(lfo), 0); // the jack's drag ended
    EXPECT_FALSE(wireDragState().cableDrag);
    EXPECT_EQ(undoRecords(), 1);
    // The cable runs from the jack's centre to the socket's.
    const AM_Point* path = nullptr;
    int n = 0;
    a->getPath(path, n);
    ASSERT_GE(n, 2);
    EXPECT_EQ(path[0], centre(*lfo));
    EXPECT_NEAR(path[n - 1].x, centre(*a).x, 1e-3f);
}

// A new cable from the jack a socket is plugged into already gives its
// cable the new cable's colour: an edit that undo takes back and redo gives
// again, with the colour text.
TEST_F(Wires, ANewCableFromTheSameJackRecoloursTheCableAsOneUndoStep)
{
    connectBoss();
    viewReady();
    plug(*lfo, *b);
    viewMan->endUndo();
    a->timer();
    const int32_t colour = b->getColourIndex();
    const std::string colours = provider.text(provider.id("Osc", "Cmap"));
    const int32_t records = undoRecords();
    continueColoursFrom(colour); // the jack's next cable has the next colour
    plug(*lfo, *b);
    viewMan->endUndo();
    a->timer();
    ASSERT_NE(b->getColourIndex(), colour);
    const std::string recoloured = provider.text(provider.id("Osc", "Cmap"));
    EXPECT_EQ(undoRecords(), records + 1);
    viewMan->undo();
    a->timer();
    EXPECT_EQ(b->getColourIndex(), colour);
    EXPECT_EQ(provider.text(provider.id("Osc", "Cmap")), colours);
    EXPECT_EQ(engineValue("SrcB"), 1.0f) << "the cable stays";
    viewMan->redo();
    a->timer();
    EXPECT_EQ(provider.text(provider.id("Osc", "Cmap")), recoloured);
}

// A Shift drag from a plugged socket onto one plugged into another jack,
// pressed and released through the control's own press handling: one undo
// step gives the dropped-on socket its cable back and the copied cable its
// colour.
TEST_F(Wires, UndoOfACopiedCableGivesBackBothCablesAndTheirColours)
{
    for (AM_ViewControl* control : std::initializer_list<AM_ViewControl*>{a, b, c, lfo, env})
        control->setEditMode(false);
    connectBoss();
    viewReady();
    plug(*env, *b);
    plug(*lfo, *c);
    viewMan->endUndo();
    a->timer();
    const int32_t colour = c->getColourIndex();
    const std::string colours = provider.text(provider.id("Osc", "Cmap"));
    c->beginDrag(centre(*c), 1);
    c->dragTo({150, 150}, 1);
    c->endDrag(centre(*b), 1);
    a->timer();
    ASSERT_EQ(engineValue("SrcB"), 1.0f);
    ASSERT_NE(c->getColourIndex(), colour);
    viewMan->undo();
    a->timer();
    EXPECT_EQ(engineValue("SrcB"), 2.0f);
    EXPECT_EQ(c->getColourIndex(), colour);
    EXPECT_EQ(provider.text(provider.id("Osc", "Cmap")), colours);
}

TEST_F(Wires, JackDragsAdvanceTheColourCounter)
{
    lfo->mouseDown(centre(*lfo), 0);
    const int32_t first = lfo->getColourIndex();
    lfo->mouseUp({200, 290}, 0);
    lfo->mouseDown(centre(*lfo), 0);
    EXPECT_EQ(lfo->getColourIndex(), (first + 1) % 6);
    lfo->mouseUp({200, 290}, 0);
}

TEST_F(Wires, TakenValueIsRoundedAndNamesItsJack)
{
    setValue(*a, 1.6f);
    EXPECT_EQ(a->getIntValue(), 2);
    EXPECT_EQ(a->getSource(), env);
    setValue(*a, 0.0f);
    EXPECT_EQ(a->getSource(), nullptr);
    EXPECT_LT(viewMan->getOverlayIndex(a), 0);
}

TEST_F(Wires, MissingJackIsSoughtAgainWhenTheViewIsReady)
{
    setValue(*a, 3.0f); // "Velo": no jack yet
    EXPECT_TRUE(a->isSourceMissing());
    EXPECT_EQ(a->getSource(), nullptr);
    {
        qxr_test::LogCapture log;
        viewReady();
        EXPECT_TRUE(log.contains("oopsie, still no Wiresource: " + std::string(a->getName()) +
                                 " - Wire@Velo"))
            << log.text();
    }
    auto& velo = add<AM_View_WireOut>({10, 280, 10, 10});
    velo.setName("Wire@Velo");
    viewReady();
    EXPECT_EQ(a->getSource(), &velo);
    EXPECT_GE(viewMan->getOverlayIndex(a), 0);
}

// The boss hears of the drop all the same; with its chains and colours
// unchanged, it sends the host no edit of its texts.
TEST_F(Wires, UnknownJackNameKeepsTheValueAndTheBossesTexts)
{
    connectBoss();
    viewReady();
    setValue(*a, 1.0f);
    provider.edits.clear();
    a->setProperty("WireUp!", 0, "Wire@Nothing");
    EXPECT_EQ(a->getIntValue(), 1);
    EXPECT_EQ(provider.edits, std::vector<std::string>{});
}

TEST_F(Wires, DoubleClickUnplugsWithAnUndoRecord)
{
    plug(*lfo, *a);
    const int32_t before = undoRecords();
    a->mouseDoubleClick(centre(*a), 0);
    EXPECT_EQ(engineValue("SrcA"), 0.0f);
    EXPECT_EQ(a->getSource(), nullptr);
    EXPECT_EQ(undoRecords(), before + 1);
    viewMan->undo();
    EXPECT_EQ(engineValue("SrcA"), 1.0f);
    EXPECT_EQ(a->getSource(), lfo);
}

TEST_F(Wires, ReassignedJackTakesTheModuleNameAfterItsPrefixAndTellsItsLabel)
{
    const int32_t longModule = provider.addModule("AnExtremelyLongModuleNa");
    auto& clone = add<AM_View_WireOut>({60, 10, 24, 24});
    auto* label = new AM_View_Label(viewMan.get(), {60, 40, 40, 10});
    clone.addChild(label, kAllLayers, false);
    lfo->setName("Wire@LFO 1");
    clone.setPrototype(lfo);
    clone.reconnectPorts(static_cast<uint32_t>(osc), false);
    EXPECT_STREQ(clone.getName(), "Wire@Osc 1");
    EXPECT_STREQ(label->getText(), "Osc 1");
    lfo->setName("Wire@LFO with a long tail 12345");
    clone.reconnectPorts(static_cast<uint32_t>(longModule), false);
    EXPECT_STREQ(clone.getName(), "Wire@AnExtremelyLongModuleNa345");
}

TEST_F(Wires, SelectorThatIsNotAnIntegerTakesNoPress)
{
    ParamInfo& level = provider.addParameter(osc, "Lvl", AM_ParamType::kFloat, 0, 1, 0);
    auto& odd = add<AM_View_WireIn>({300, 260, 24, 24});
    odd.connectParameterPort(0, &level);
    EXPECT_FALSE(odd.mouseDown(centre(odd), 0));
}

// ---------------------------------------------------------------- colours

TEST_F(Wires, WireColorTakesDigitsModSixAndKeepsTheColourForOtherTexts)
{
    struct Row
    {
        const char* text;
        int32_t index; // -1: the colour before stays
    };
    const Row rows[] = {{"4", 4},  {"13", 1}, {"0", 0},   {"-1", -1},
                        {"x", -1}, {"", -1},  {"2b", -1}, {"99999999999", -1}};
    for (const Row& row : rows)
    {
        a->setProperty("WireColor", 0, "3");
        a->setProperty("WireColor", 0, row.text);
        const int32_t expected = row.index < 0 ? 3 : row.index;
        EXPECT_EQ(a->getColourIndex(), expected) << row.text;
        char palette[8];
        paletteName(expected, palette);
        EXPECT_EQ(a->getColour(3), viewMan->findColour(palette)) << row.text;
    }
}

TEST_F(Wires, ShortClickInsideAPluggedSocketPicksTheNextColour)
{
    setValue(*a, 1.0f);
    const int32_t before = a->getColourIndex();
    ASSERT_TRUE(a->mouseDown(centre(*a), 0));
    a->mouseUp(centre(*a), 0);
    EXPECT_NE(a->getColourIndex(), before);
    EXPECT_EQ(a->getSource(), lfo); // still plugged
}

// Cables plugged when the editor opens, then clicked one after the other:
// each click gives the palette's colour after the one the cable shows, also
// on a cable whose colour was picked before other sockets and a new cable
// moved the colour counter on.
TEST_F(Wires, EachClickGivesTheColourAfterTheOneTheCableShows)
{
    for (auto [socket, name, v] : {std::tuple{b, "SrcB", 1.0f}, {c, "SrcC", 2.0f}})
    {
        provider.setValue("Osc", name, v);
        setValue(*socket, v);
    }
    connectBoss();
    viewReady();
    a->timer();
    const auto click = [&](AM_View_WireIn& socket)
    {
        const int32_t before = socket.getColourIndex();
        ASSERT_TRUE(socket.mouseDown(centre(socket), 0));
        socket.mouseUp(centre(socket), 0);
        const int32_t next = (before + 1) % kPaletteSize;
        EXPECT_EQ(socket.getColourIndex(), next) << socket.getName() << " from " << before;
        char palette[8];
        paletteName(next, palette);
        EXPECT_EQ(socket.getColour(3), viewMan->findColour(palette)) << socket.getName();
    };
    for (AM_View_WireIn* socket : {b, c, b, b})
        click(*socket);
    plug(*lfo, *a);
    click(*c);
    EXPECT_EQ(b->getSource(), lfo);
    EXPECT_EQ(c->getSource(), env);
}

// --------------------------------------------------------- plugged ends

TEST_F(Wires, PluggedEndDroppedOnNothingUnplugsWithoutUndo)
{
    setValue(*a, 1.0f);
    ASSERT_TRUE(a->mouseDown(centre(*a), 0));
    a->mouseDrag({200, 290}, 0);
    a->mouseUp({200, 290}, 0);
    EXPECT_EQ(engineValue("SrcA"), 0.0f);
    EXPECT_EQ(a->getSource(), nullptr);
    EXPECT_EQ(undoRecords(), 0);
    EXPECT_FALSE(wireDragState().cableDrag);
}

TEST_F(Wires, PluggedEndDroppedOnAnotherSocketMovesTheCableThere)
{
    setValue(*a, 1.0f);
    a->setProperty("WireColor", 0, "5");
    ASSERT_TRUE(a->mouseDown(centre(*a), 0));
    a->mouseUp(centre(*b), 0);
    EXPECT_EQ(engineValue("SrcB"), 1.0f);
    EXPECT_EQ(b->getSource(), lfo);
    EXPECT_EQ(b->getColourIndex(), 5);
    EXPECT_EQ(engineValue("SrcA"), 0.0f);
}

// b was stacked on a, and a was given another source (its menu), so b's
// cable is drawn from its own jack. Dragging a's cable onto b moves it
// there: b takes the cable, stacked on nothing, and a is unplugged.
TEST_F(Wires, ACableDraggedOntoASocketOnceStackedOnItMovesThere)
{
    ASSERT_NO_FATAL_FAILURE(chainBThroughA());
    viewMan->endUndo();
    AM_MenuEntry entry;
    entry.command = (2 << 16) | 23; // "Env"
    a->handleMenuCommand({}, AM_MenuType_ControlMenu, 0, &entry);
    viewMan->endUndo();
    ASSERT_EQ(a->getSource(), env);
    ASSERT_TRUE(a->mouseDown(centre(*a), 0));
    a->mouseDrag({150, 150}, 0);
    a->mouseUp(centre(*b), 0);
    viewMan->endUndo();
    a->timer();
    EXPECT_EQ(engineValue("SrcB"), 2.0f) << "b carries the moved cable";
    EXPECT_EQ(b->getSource(), env);
    EXPECT_EQ(b->getVia(), nullptr);
    EXPECT_EQ(engineValue("SrcA"), 0.0f);
    EXPECT_EQ(provider.text(provider.id("Osc", "WSeq")), "");
}

// A plugged end moved onto an input that cannot take its source leaves that
// input's own cable as it was (its source, its colour, its stack); the
// moved cable is gone, and the cable stacked on it comes off.
TEST_F(Wires, APluggedEndMovedOntoAnInputThatCannotTakeItLeavesThatInputAlone)
{
    ParamInfo& onlyEnv =
        provider.addParameter(osc, "SrcD", AM_ParamType::kInteger, 0, 1, 0, "SrcD Source");
    provider.setValueNames(static_cast<int32_t>(onlyEnv.ParamID), {"none", "Env"});
    AM_View_WireIn& d = add<AM_View_WireIn>({200, 250, 24, 24});
    d.connectParameterPort(0, &onlyEnv);
    ASSERT_NO_FATAL_FAILURE(chainBThroughA());
    plug(*env, d);
    viewMan->endUndo();
    a->timer();
    ASSERT_EQ(d.getSource(), env);
    const int32_t colour = d.getColourIndex();
    ASSERT_NE(a->getColourIndex(), colour);
    ASSERT_TRUE(a->mouseDown(centre(*a), 0));
    a->mouseDrag({150, 150}, 0);
    a->mouseUp(centre(d), 0);
    viewMan->endUndo();
    EXPECT_EQ(d.getSource(), env);
    EXPECT_EQ(d.getColourIndex(), colour) << "d keeps its colour";
    EXPECT_EQ(d.getVia(), nullptr);
    WireColourMap stored(128);
    stored.parse(provider.text(provider.id("Osc", "Cmap")));
    EXPECT_EQ(stored.get(d.getKey()), std::optional<std::string>(std::to_string(colour)));
    EXPECT_EQ(engineValue("SrcA"), 0.0f);
    EXPECT_EQ(engineValue("SrcB"), 0.0f) << "the stacked cable goes with the moved one";
    EXPECT_EQ(b->getSource(), nullptr);
}

TEST_F(Wires, DropOnASocketFedByTheSameJackIsCircularAndUnplugs)
{
    setValue(*a, 1.0f);
    setValue(*b, 1.0f);
    qxr_test::LogCapture log;
    ASSERT_TRUE(a->mouseDown(centre(*a), 0));
    a->mouseUp(centre(*b), 0);
    EXPECT_TRUE(log.contains("circular, eh?"));
    EXPECT_EQ(engineValue("SrcA"), 0.0f);
    EXPECT_EQ(b->getSource(), lfo);
}

TEST_F(Wires, CloneDropOnASocketFedByTheSameJackEndsTheJackDragAndChangesNothing)
{
    setValue(*a, 1.0f);
    setValue(*b, 1.0f);
    ASSERT_TRUE(a->mouseDown(centre(*a), 1)); // Shift: clone
    EXPECT_GE(viewMan->getOverlayIndex(lfo), 0);
    a->mouseDrag(centre(*b), 1);
    a->mouseUp(centre(*b), 1);
    EXPECT_EQ(a->getSource(), lfo);
    EXPECT_EQ(b->getSource(), lfo);
    EXPECT_EQ(a->getIntValue(), 1);
    EXPECT_EQ(b->getIntValue(), 1);
    EXPECT_LT(viewMan->getOverlayIndex(lfo), 0);
    EXPECT_FALSE(wireDragState().cableDrag);
    EXPECT_FALSE(wireDragState().cloneDrag);
}

TEST_F(Wires, CloneDropOnAFreeSocketGivesItACableFromTheSameJack)
{
    setValue(*a, 1.0f);
    ASSERT_TRUE(a->mouseDown(centre(*a), 1));
    a->mouseUp(centre(*c), 1);
    EXPECT_EQ(a->getSource(), lfo);
    EXPECT_EQ(c->getSource(), lfo);
    EXPECT_EQ(engineValue("SrcC"), 1.0f);
}

TEST_F(Wires, MoveAllDragMovesEveryCableOfTheJackToAnother)
{
    setValue(*a, 1.0f);
    setValue(*b, 1.0f);
    {
        qxr_test::LogCapture log;
        lfo->mouseDown(centre(*lfo), 2);
        EXPECT_TRUE(log.contains("numWires: 2")) << log.text();
    }
    lfo->mouseDrag(centre(*env), 2);
    lfo->mouseUp(centre(*env), 2);
    EXPECT_EQ(engineValue("SrcA"), 2.0f);
    EXPECT_EQ(engineValue("SrcB"), 2.0f);
    EXPECT_EQ(a->getSource(), env);
    // Released on nothing: every cable of the jack goes, each with a record.
    env->mouseDown(centre(*env), 2);
    env->mouseUp({200, 290}, 2);
    EXPECT_EQ(engineValue("SrcA"), 0.0f);
    EXPECT_EQ(engineValue("SrcB"), 0.0f);
}

// A context drag released on the jack it started from moves no cable: the
// host hears of no edit and there is no undo step.
TEST_F(Wires, MoveAllDragReleasedOnItsOwnJackChangesNothing)
{
    connectBoss();
    viewReady();
    setValue(*a, 1.0f);
    a->timer();
    const int32_t records = undoRecords();
    provider.edits.clear();
    lfo->mouseDown(centre(*lfo), 2);
    lfo->mouseUp(centre(*lfo), 2);
    viewMan->endUndo();
    EXPECT_EQ(provider.edits, std::vector<std::string>{});
    EXPECT_EQ(undoRecords(), records);
    EXPECT_EQ(a->getSource(), lfo);
}

// A move-all drag released on nothing unplugs a stack with the rest: the
// chain text no longer holds it, so a preset saved after the same inputs
// got their sources back another way (their menus) does not stack them.
TEST_F(Wires, MoveAllDragReleasedOnNothingTakesTheChainsOutOfTheText)
{
    ASSERT_NO_FATAL_FAILURE(chainBThroughA());
    viewMan->endUndo();
    ASSERT_NE(provider.text(provider.id("Osc", "WSeq")), "");
    lfo->mouseDown(centre(*lfo), 2);
    lfo->mouseUp({200, 290}, 2);
    viewMan->endUndo();
    EXPECT_EQ(engineValue("SrcA"), 0.0f);
    EXPECT_EQ(engineValue("SrcB"), 0.0f);
    EXPECT_EQ(provider.text(provider.id("Osc", "WSeq")), "");
    viewMan->undo();
    a->timer();
    EXPECT_EQ(engineValue("SrcB"), 1.0f);
    EXPECT_EQ(b->getVia(), a) << "undo gives the stack back";
}

// ------------------------------------------------------------------- boss

TEST_F(Wires, BossRegistersEverySocketUnderAStableKey)
{
    connectBoss();
    viewReady();
    EXPECT_TRUE(a->isBoss());
    EXPECT_EQ(a->getRegisteredCount(), 3);
    for (AM_View_WireIn* s : {a, b, c})
    {
        EXPECT_EQ(s->getBoss(), a);
        EXPECT_EQ(std::strlen(s->getKey()), 3u);
        EXPECT_EQ(a->findWireByKey(s->getKey()), s);
        char expected[4];
        const ParamInfo* p = s->getParamInfo(0);
        wireKeyText(wireKeyHash(p->longName, "Osc"), expected);
        EXPECT_STREQ(s->getKey(), expected);
    }
    EXPECT_EQ(a->findWireByKey("zzz"), nullptr);
}

TEST_F(Wires, ChainsAreAppliedFromTheSequenceTextWhenBothCarryTheSameValue)
{
    connectBoss();
    viewReady();
    setValue(*a, 1.0f);
    setValue(*b, 1.0f);
    setValue(*c, 2.0f);
    std::string text =
        std::string(b->getKey()) + ">" + a->getKey() + ":" + c->getKey() + ">" + a->getKey() + ":";
    std::vector<char> block(2048, 0);
    std::memcpy(block.data(), text.data(), text.size());
    a->setParameterValue(1, block.data());
    a->timer();
    EXPECT_EQ(b->getVia(), a);
    EXPECT_EQ(c->getVia(), nullptr); // differing values: ignored
    const AM_Point* path = nullptr;
    int n = 0;
    b->getPath(path, n);
    ASSERT_GE(n, 2);
    EXPECT_EQ(path[0], centre(*a)); // drawn from a's position
}

// A chain text from outside (a hand edit, a preset of another skin) that
// stacks one empty socket on another chains neither: a cable plugged into
// the one below later plugs nothing else.
TEST_F(Wires, AChainOfTwoEmptySocketsIsIgnored)
{
    connectBoss();
    viewReady();
    const std::string text = std::string(a->getKey()) + ">" + b->getKey() + ":";
    std::vector<char> block(2048, 0);
    std::memcpy(block.data(), text.data(), text.size());
    a->setParameterValue(1, block.data());
    a->timer();
    EXPECT_EQ(a->getVia(), nullptr);
    plug(*lfo, *b);
    EXPECT_EQ(engineValue("SrcB"), 1.0f);
    EXPECT_EQ(engineValue("SrcA"), 0.0f) << "no cable comes with b's";
    EXPECT_EQ(a->getSource(), nullptr);
}

TEST_F(Wires, CyclicSequenceTextIsRefusedAndUnpluggingTerminates)
{
    connectBoss();
    viewReady();
    setValue(*a, 1.0f);
    setValue(*b, 1.0f);
    const std::string text =
        std::string(b->getKey()) + ">" + a->getKey() + ":" + a->getKey() + ">" + b->getKey() + ":";
    std::vector<char> block(2048, 0);
    std::memcpy(block.data(), text.data(), text.size());
    qxr_test::LogCapture log;
    a->setParameterValue(1, block.data());
    a->timer();
    EXPECT_EQ(b->getVia(), a);
    EXPECT_EQ(a->getVia(), nullptr);
    EXPECT_TRUE(log.contains("closes a cycle")) << log.text();
    // Unplugging the anchor unplugs the chained one too and ends.
    a->setProperty("WireUp!", 0, "Wire@none");
    a->mouseDoubleClick(centre(*a), 0);
    a->wireChanged(a);
    EXPECT_EQ(engineValue("SrcB"), 0.0f);
}

TEST_F(Wires, PublishedTextsHoldTheChainsAndTheColours)
{
    connectBoss();
    viewReady();
    setValue(*a, 1.0f);
    ASSERT_TRUE(b->mouseDown(centre(*b), 0)); // a loose cable from b
    b->mouseUp(centre(*a), 0);                // dropped on a: chained through it
    EXPECT_EQ(b->getVia(), a);
    EXPECT_EQ(b->getSource(), lfo);
    const std::string sequence = provider.text(provider.id("Osc", "WSeq"));
    EXPECT_EQ(sequence, std::string(b->getKey()) + ">" + a->getKey() + ":");
    WireColourMap colours(128);
    colours.parse(provider.text(provider.id("Osc", "Cmap")));
    EXPECT_EQ(colours.get(b->getKey()), std::to_string(b->getColourIndex()));
    // A fresh boss reading the texts gives the same chain.
    a->setParameterValue(1, provider.getValuePointer(provider.id("Osc", "WSeq")));
    a->timer();
    EXPECT_EQ(b->getVia(), a);
}

TEST_F(Wires, UnpluggingAnAnchorUnplugsTheSocketsChainedThroughIt)
{
    connectBoss();
    viewReady();
    plug(*lfo, *a);
    viewMan->endUndo(); // as the view manager does after each release
    ASSERT_TRUE(b->mouseDown(centre(*b), 0));
    b->mouseUp(centre(*a), 0);
    ASSERT_EQ(b->getVia(), a);
    EXPECT_EQ(undoRecords(), 2) << "a's plug and b's";
    // The anchor's plugged end dropped on nothing: b follows, with a record.
    ASSERT_TRUE(a->mouseDown(centre(*a), 0));
    a->mouseUp({200, 290}, 0);
    EXPECT_EQ(engineValue("SrcA"), 0.0f);
    EXPECT_EQ(engineValue("SrcB"), 0.0f);
    EXPECT_EQ(b->getVia(), nullptr);
    EXPECT_EQ(undoRecords(), 3); // a's plug, b's plug, b's unplug
}

// A socket stacked on another that the user gives another source (a new
// cable from a jack, a menu choice) is stacked no more: the chain text
// drops it, and unplugging the cable it was stacked on leaves its new cable
// alone. Undo gives the stacked cable back.
class WireRestack : public Wires
{
protected:
    void giveBAnotherSource(bool byMenu)
    {
        ASSERT_NO_FATAL_FAILURE(chainBThroughA());
        viewMan->endUndo();
        if (byMenu)
        {
            AM_MenuEntry entry;
            entry.command = (2 << 16) | 23; // "Env"
            b->handleMenuCommand({}, AM_MenuType_ControlMenu, 0, &entry);
        }
        else
            plug(*env, *b);
        viewMan->endUndo();
        ASSERT_EQ(engineValue("SrcB"), 2.0f);
        EXPECT_EQ(b->getVia(), nullptr);
        EXPECT_EQ(provider.text(provider.id("Osc", "WSeq")), "");
        a->mouseDoubleClick(centre(*a), 0);
        viewMan->endUndo();
        EXPECT_EQ(engineValue("SrcA"), 0.0f);
        EXPECT_EQ(engineValue("SrcB"), 2.0f) << "b keeps its Env cable";
        EXPECT_EQ(b->getSource(), env);
        viewMan->undo(); // the anchor's double click
        viewMan->undo(); // b's new source
        a->timer();
        EXPECT_EQ(engineValue("SrcB"), 1.0f);
        EXPECT_EQ(b->getVia(), a);
    }
};

TEST_F(WireRestack, ANewCableFromAJackEndsTheStack)
{
    giveBAnotherSource(false);
}

TEST_F(WireRestack, AMenuChoiceEndsTheStack)
{
    giveBAnotherSource(true);
}

// A hand-written skin may give the boss's two text ports blocks of
// different sizes, in either order: each text stays within its own buffer
// and reads no more of a block than the block holds.
TEST_F(Wires, TextPortsOfDifferentSizesStayInTheirOwnBuffers)
{
    const int32_t tiny = static_cast<int32_t>(
        provider.addParameter(osc, "Tiny", AM_ParamType::kTextBlock, 0, 16, 0, "Tiny").ParamID);
    for (const int32_t smallPort : {2, 1})
    {
        SCOPED_TRACE(testing::Message() << "the small block on port " << smallPort);
        AM_View_WireIn& boss = add<AM_View_WireIn>({200, 250, 24, 24});
        boss.connectParameterPort(0, selector("SrcC"));
        const int32_t largePort = 3 - smallPort;
        boss.connectParameterPort(smallPort, provider.getParamInfo(tiny, false));
        boss.connectParameterPort(largePort, selector(largePort == 1 ? "WSeq" : "Cmap"));
        viewReady();
        // Long texts arrive on both ports; then the boss publishes its own.
        const std::string longText(600, 'k');
        for (const int32_t port : {1, 2})
        {
            const int32_t id =
                port == smallPort ? tiny : provider.id("Osc", port == 1 ? "WSeq" : "Cmap");
            std::vector<char>& block = provider.block(id);
            std::fill(block.begin(), block.end(), 'x');
            std::memcpy(block.data(), longText.data(), std::min(longText.size(), block.size()));
            boss.setParameterValue(port, block.data());
        }
        boss.timer();
        plug(*lfo, boss);
        ASSERT_NE(smallPort == 1 ? boss.getSequenceText() : boss.getColourMapText(), nullptr);
        EXPECT_LT(std::strlen(smallPort == 1 ? boss.getSequenceText() : boss.getColourMapText()),
                  16u);
        boss.connectParameterPort(1, nullptr);
        boss.connectParameterPort(2, nullptr);
    }
}

TEST_F(Wires, BossOwnPublicationsDoNotResequenceEveryTick)
{
    connectBoss();
    viewReady();
    plug(*lfo, *a);
    a->timer();
    provider.edits.clear();
    a->timer();
    a->timer();
    EXPECT_TRUE(provider.edits.empty()) << provider.edits.front();
}

TEST_F(Wires, SocketBecomesTheBossWhenItSetsAColourWithoutOne)
{
    qxr_test::LogCapture log;
    a->setProperty("WireColor", 0, "2");
    EXPECT_TRUE(log.contains("no wire boss found!!!"));
    EXPECT_TRUE(log.contains("nope, none here"));
    EXPECT_TRUE(a->isBoss());
    EXPECT_TRUE(log.contains("Wireboss is " + std::string(a->getName()))) << log.text();
    EXPECT_EQ(b->getBoss(), a);
}

// --------------------------------------------------------------- helpers

TEST(WireHelpers, KeysAreBase62LeastSignificantFirstAndMoveOnWhenTaken)
{
    char key[4];
    wireKeyText(0, key);
    EXPECT_STREQ(key, "000");
    wireKeyText(61, key);
    EXPECT_STREQ(key, "Z00");
    wireKeyText(62 + 10, key);
    EXPECT_STREQ(key, "a10");
    wireKeyText(3844u * 36u, key);
    EXPECT_STREQ(key, "00A");
    // h * 37 + c with signed bytes, wrapping.
    EXPECT_EQ(wireKeyHash("ab", nullptr), 97u * 37u + 98u);
    EXPECT_EQ(wireKeyHash("a", "b"), 97u * 37u + 98u);
    EXPECT_EQ(wireKeyHash("\xff", nullptr), 0xFFFFFFFFu);
    WireTableEntry table[3];
    char k1[4];
    char k2[4];
    char k3[4];
    ASSERT_TRUE(registerWireKey(table, 3, 5, nullptr, k1));
    ASSERT_TRUE(registerWireKey(table, 3, 5, nullptr, k2));
    EXPECT_STREQ(k1, "500");
    EXPECT_STREQ(k2, "600");
    ASSERT_TRUE(registerWireKey(table, 3, 5, nullptr, k3));
    EXPECT_STREQ(k3, "700");
    // A full table takes no more (a socket made after the count).
    char k4[4] = "xyz";
    EXPECT_FALSE(registerWireKey(table, 3, 9, nullptr, k4));
    EXPECT_STREQ(k4, "xyz");
}

TEST(WireHelpers, SequenceTextStopsBeforeAChainThatWouldNotFit)
{
    std::vector<std::pair<std::string, std::string>> links;
    links.reserve(300);
    for (int i = 0; i < 300; ++i)
        links.emplace_back("k" + std::to_string(i % 10) + "x", "v0y");
    std::vector<char> buffer(2048, 'Z');
    qxr_test::LogCapture log;
    const int32_t written = writeSequenceText(links, buffer.data(), 2048);
    EXPECT_EQ(written, 255); // 8 characters each within 2047
    EXPECT_EQ(std::strlen(buffer.data()), 255u * 8u);
    EXPECT_TRUE(log.contains("255 of 300")) << log.text();
    EXPECT_EQ(writeSequenceText({{"a3K", "b7x"}, {"Zz0", "a3K"}}, buffer.data(), 2048), 2);
    EXPECT_STREQ(buffer.data(), "a3K>b7x:Zz0>a3K:");
}

TEST(WireHelpers, SequencePairsFollowTheTwoStates)
{
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(sequencePairs("a3K>b7x:Zz0>a3K:"), (Pairs{{"a3K", "b7x"}, {"Zz0", "a3K"}}));
    EXPECT_EQ(sequencePairs("a>b"), Pairs{}); // text after the last delimiter is ignored
    EXPECT_EQ(sequencePairs("a>b>c:"), (Pairs{{"a", "b"}, {"a", "c"}}));
    EXPECT_EQ(sequencePairs(":::"), Pairs{});
    EXPECT_EQ(sequencePairs(""), Pairs{});
}

TEST(WireHelpers, OrphansAreTheChainsThatReachNoRoot)
{
    WireColourMap links(500);
    links.set("B", "A"); // B through A, A plugged: kept
    links.set("C", "B"); // C through B: kept
    links.set("E", "D"); // D is no root: E is an orphan
    links.set("F", "E"); // and so is F
    links.set("G", "H"); // H through G, G through H: a cycle, both orphans
    links.set("H", "G");
    EXPECT_EQ(findOrphanKeys(links, {"A"}), (std::vector<std::string>{"E", "F", "G", "H"}));
}

TEST(WireHelpers, JackNamesAndBlockTextsStayInTheirBuffers)
{
    char name[kNameBytes];
    composeJackName("Wire@LFO 1", "Env", name);
    EXPECT_STREQ(name, "Wire@Env 1");
    composeJackName("Wire@X", "AVeryLongModuleNameThatGoesOnAndOn", name);
    EXPECT_EQ(std::strlen(name), 31u);
    EXPECT_EQ(std::string(name), std::string("Wire@AVeryLongModuleNameThatGoe"));
    composeJackName("Wire@LFO", "", name);
    EXPECT_STREQ(name, "Wire@LFO");
    std::vector<char> block(2048, 'q'); // no terminator
    std::vector<char> text(2048, 1);
    copyBlockText(text.data(), 2048, block.data(), block.size());
    EXPECT_EQ(std::strlen(text.data()), 2047u);
    copyBlockText(text.data(), 2048, text.data(), 2048); // from itself
    EXPECT_EQ(std::strlen(text.data()), 2047u);
    copyBlockText(text.data(), 2048, nullptr, 0);
    EXPECT_EQ(text[0], 0);
}

TEST(WireHelpers, ColourIndexTextsAndPaletteNames)
{
    int32_t index = 7;
    EXPECT_FALSE(parseColourIndex(nullptr, index));
    EXPECT_FALSE(parseColourIndex("-3", index));
    EXPECT_EQ(index, 7);
    EXPECT_TRUE(parseColourIndex("11", index));
    EXPECT_EQ(index, 5);
    char palette[8];
    paletteName(0, palette);
    EXPECT_STREQ(palette, "WireC1");
    paletteName(5, palette);
    EXPECT_STREQ(palette, "WireC6");
    paletteName(-1, palette);
    EXPECT_STREQ(palette, "WireC6");
}

} // namespace

namespace
{

using namespace AM_Wires;

// The socket's menu through a view manager that records the table.
class WireMenus : public qxr_test::MenuRig
{
protected:
    void SetUp() override
    {
        MenuRig::SetUp();
        savedStyle = wireStyle();
        const int32_t osc = provider.addModule("Osc");
        ParamInfo& small = provider.addParameter(osc, "Src", AM_ParamType::kInteger, 0, 3, 0);
        provider.setValueNames(id(small), {"none", "LFO", "Env", "Velo"});
        ParamInfo& large = provider.addParameter(osc, "Big", AM_ParamType::kInteger, 0, 30, 0);
        // A selector of the sources before the envelopes, as the first
        // envelope's velocity source, that cannot play "Pressure".
        early = &provider.addParameter(provider.addModule("Env"), "LMSrc", AM_ParamType::kInteger,
                                       0, 12, 0);
        early->flags |= AM_ParamFlag::kModSource;
        early->maskInUse = 1;
        std::fill(std::begin(early->sourceMask), std::end(early->sourceMask), ~0u);
        early->sourceMask[0] &= ~(1u << 7);
        openMenus();
        nameProduct();
        socket = &add<AM_View_WireIn>({300, 10, 24, 24});
        socket->connectParameterPort(0, &small);
        wide = &add<AM_View_WireIn>({300, 100, 24, 24});
        wide->connectParameterPort(0, &large);
        float two = 2.0f;
        socket->setParameterValue(0, &two);
    }
    void TearDown() override
    {
        wireStyle() = savedStyle;
        MenuRig::TearDown();
    }
    std::vector<std::pair<std::string, int32_t>> listed()
    {
        std::vector<std::pair<std::string, int32_t>> out;
        for (const AM_MenuEntry* e : menus().entries())
            out.emplace_back(e->text ? e->text : "", e->command);
        return out;
    }

    WireStyle savedStyle;
    AM_View_WireIn* socket = nullptr;
    AM_View_WireIn* wide = nullptr;
    ParamInfo* early = nullptr;
};

TEST_F(WireMenus, ContextPressListsSourcesStylesAndTransparencies)
{
    wireStyle().weight = kLine;
    wireStyle().transparency = kXRay;
    ASSERT_TRUE(socket->mouseDown({310, 20}, 2));
    ASSERT_EQ(menus().shown.size(), 1u);
    EXPECT_EQ(AM_View_WireIn::lastMenuSocket(), socket);
    const auto* velo = menus().entry("Velo");
    ASSERT_NE(velo, nullptr);
    EXPECT_EQ(velo->command, (3 << 16) | 23);
    const auto* env = menus().entry("Env");
    ASSERT_NE(env, nullptr);
    EXPECT_EQ(env->flags & 0x60000u, 0x60000u); // the current value is ticked
    const auto* hair = menus().entry("hair");
    ASSERT_NE(hair, nullptr);
    EXPECT_EQ(hair->command, (53 << 16) | 5);
    EXPECT_EQ(menus().entry("line")->flags & 0x60000u, 0x60000u);
    EXPECT_EQ(menus().entry("ghosted")->command, (63 << 16) | 5);
    EXPECT_EQ(menus().entry("x-ray")->flags & 0x60000u, 0x60000u);
}

TEST_F(WireMenus, SelectorOfMoreThan21ValuesWithoutAMenuRecordListsNoSources)
{
    ASSERT_TRUE(wide->mouseDown({310, 110}, 2));
    for (const auto& [text, word] : listed())
        EXPECT_NE(word & 0xFFFF, 23) << text;
    EXPECT_NE(menus().entry("slim"), nullptr);
}

TEST_F(WireMenus, ChoosingASourceChangesTheValueWithAnUndoRecord)
{
    ASSERT_TRUE(socket->mouseDown({310, 20}, 2));
    const AM_MenuEntry* lfo = menus().entry("LFO");
    ASSERT_NE(lfo, nullptr);
    socket->handleMenuCommand({}, AM_MenuType_ControlMenu, 0, lfo);
    EXPECT_EQ(provider.value("Osc", "Src"), 1.0f);
    EXPECT_NE(viewMan->getPendingUndo(), nullptr);
}

// A selector of many sources lists the product's menu, but only the sources
// it takes: one beyond its range (chosen, it played the last source of the
// range) or outside its mask is no entry.
TEST_F(WireMenus, ASelectorsMenuOfSourcesOffersOnlyTheSourcesItTakes)
{
    AM_View_WireIn& selector = add<AM_View_WireIn>({300, 200, 24, 24});
    selector.connectParameterPort(0, early);
    ASSERT_TRUE(selector.mouseDown({310, 210}, 2));
    std::vector<std::string> sources;
    for (const auto& [text, word] : listed())
        if ((word & 0xFFFF) == 23)
            sources.push_back(text);
    EXPECT_EQ(sources,
              (std::vector<std::string>{"none", "Control A", "Control B", "Gate", "KeyFollow",
                                        "KeyFollow2", "ModWheel", "PitchWheel", "Velocity",
                                        "Alternate", "Random", "Constant"}));
    const AM_MenuEntry* constant = menus().entry("Constant");
    ASSERT_NE(constant, nullptr);
    selector.handleMenuCommand({}, AM_MenuType_ControlMenu, 0, constant);
    EXPECT_EQ(provider.value("Env", "LMSrc"), 12.0f);
}

TEST_F(WireMenus, ChoosingAStyleStoresThePreferenceByName)
{
    ASSERT_TRUE(socket->mouseDown({310, 20}, 2));
    socket->handleMenuCommand({}, AM_MenuType_ControlMenu, 0, menus().entry("natural"));
    EXPECT_EQ(wireStyle().weight, kNatural);
    EXPECT_STREQ(viewMan->getPreference("Wire In", "WireWeight", 1), "natural");
    socket->handleMenuCommand({}, AM_MenuType_ControlMenu, 0, menus().entry("solid"));
    EXPECT_EQ(wireStyle().transparency, kSolid);
    EXPECT_STREQ(viewMan->getPreference("Wire In", "WireTransparency", 1), "solid");
}

// The disk is full as the user chooses a cable style: the cables keep their
// look, as the preferences file does, and the user is told.
TEST_F(WireMenus, AStyleThatCannotBeSavedKeepsTheCablesLookAndSaysSo)
{
    ASSERT_TRUE(socket->mouseDown({310, 20}, 2));
    socket->handleMenuCommand({}, AM_MenuType_ControlMenu, 0, menus().entry("slim"));
    socket->handleMenuCommand({}, AM_MenuType_ControlMenu, 0, menus().entry("see thru"));
    ASSERT_EQ(viewMan->getQueuedModalBoxCount(), 0u);
    for (const char* choice : {"natural", "solid"})
    {
        SCOPED_TRACE(choice);
        {
            const qxr_test::FileSizeLimit fullDisk(16);
            socket->handleMenuCommand({}, AM_MenuType_ControlMenu, 0, menus().entry(choice));
        }
        EXPECT_EQ(wireStyle().weight, kSlim);
        EXPECT_EQ(wireStyle().transparency, kSeeThru);
        EXPECT_STREQ(viewMan->getPreference("Wire In", "WireWeight", 1), "slim");
        EXPECT_STREQ(viewMan->getPreference("Wire In", "WireTransparency", 1), "see thru");
    }
    EXPECT_EQ(viewMan->getQueuedModalBoxCount(), 2u);
}

// The preferences list shows the records the sockets read: a style chosen
// there reaches the cables, and one chosen on a socket shows in the list.
TEST_F(WireMenus, TheStylesOfThePreferencesListAreTheSocketsOwn)
{
    std::vector<const AM_PrefDefault*> offered;
    pane->registerPreferenceListeners(true, offered);
    auto& list = add<AM_View_PreferencesMenu>({0, 0, 50, 2000});
    list.setEditMode(false);
    list.showForLayer(true, kAllLayers, false);
    AM_AGG_Context context(400, 2000);
    list.draw(&context);
    const AM_PrefRec* weight = nullptr;
    for (const auto& cell : list.getValueCells())
        if (cell.record && std::strcmp(cell.record->key.c_str(), "WireWeight") == 0)
        {
            weight = cell.record;
            ASSERT_TRUE(list.mouseDown({cell.rect.x + 5, cell.rect.y + 3}, 0));
        }
    ASSERT_NE(weight, nullptr);
    list.handleMenuCommand({}, AM_MenuType_ControlMenu, 1, menus().entry("hair"));
    EXPECT_EQ(wireStyle().weight, kHair);

    ASSERT_TRUE(socket->mouseDown({310, 20}, 2));
    socket->handleMenuCommand({}, AM_MenuType_ControlMenu, 0, menus().entry("natural"));
    EXPECT_STREQ(weight->value.c_str(), "natural");
}

} // namespace

namespace
{

using namespace AM_Wires;

class WireLifetimes : public Wires
{
};

TEST_F(WireLifetimes, SocketMadeAfterTheCountIsSkippedAndRegistersOnTheNextViewReady)
{
    connectBoss();
    viewReady();
    ASSERT_EQ(a->getRegisteredCount(), 3);
    auto& late = add<AM_View_WireIn>({300, 250, 24, 24});
    late.connectParameterPort(0, selector("SrcC"));
    std::vector<WireTableEntry> full(3);
    for (int i = 0; i < 3; ++i)
        std::snprintf(full[static_cast<size_t>(i)].key, kKeyBytes, "k%d", i);
    {
        qxr_test::LogCapture log;
        late.receiveMessage(a, AM_WireMsg::kRegister, 3, full.data());
        EXPECT_TRUE(log.contains("no room for")) << log.text();
    }
    EXPECT_EQ(late.getKey()[0], 0);
    viewReady();
    EXPECT_EQ(a->getRegisteredCount(), 4);
    EXPECT_EQ(a->findWireByKey(late.getKey()), &late);
    // Both select from SrcC's descriptor: the later one moved to the next h.
    EXPECT_STRNE(late.getKey(), c->getKey());
}

TEST_F(WireLifetimes, DestroyedSocketsAndJacksLeaveNoPointersBehind)
{
    ASSERT_NO_FATAL_FAILURE(chainBThroughA());
    const std::string bKey = b->getKey();
    b->unlink(); // out of the tree first: a control deletes its next sibling
    delete b;
    b = nullptr;
    EXPECT_EQ(a->findWireByKey(bKey.c_str()), nullptr);
    lfo->unlink();
    delete lfo;
    lfo = nullptr;
    EXPECT_EQ(a->getSource(), nullptr);
    EXPECT_TRUE(a->isSourceMissing());
    a->wireChanged(a); // walks the table without the socket that went
}

} // namespace

namespace
{

using namespace AM_Wires;

class WirePictures : public Wires
{
};

// The overlay pass of an editor with three cables, one chained, painted
// into an off-screen context: each cable covers the middle of its path.
TEST_F(WirePictures, PluggedCablesArePaintedFromTheirJacksOrVias)
{
    connectBoss();
    viewReady();
    wireStyle().weight = kThick;
    wireStyle().transparency = kSolid;
    plug(*lfo, *a);
    plug(*env, *c);
    ASSERT_TRUE(b->mouseDown(centre(*b), 0));
    b->mouseUp(centre(*a), 0);
    ASSERT_EQ(b->getVia(), a);
    AM_AGG_Context context(400, 300);
    context.setColour(0.85f, 0.85f, 0.85f, 1.0f);
    context.fillRect({0, 0, 400, 300});
    for (AM_ViewControl* control : std::initializer_list<AM_ViewControl*>{lfo, env, a, b, c})
    {
        context.setColour(0.2f, 0.2f, 0.2f, 1.0f);
        context.fillRect(*control->getRect());
    }
    for (AM_View_WireIn* socket : {a, b, c})
        socket->paintOverlay(&context, {0, 0, 400, 300});
    for (AM_View_WireIn* socket : {a, b, c})
    {
        const AM_Point* path = nullptr;
        int n = 0;
        socket->getPath(path, n);
        ASSERT_GE(n, 2);
        const AM_Point mid = path[n / 2];
        const uint8_t* p = context.getPixels() +
                           (static_cast<size_t>(mid.y) * static_cast<size_t>(context.getStride()) +
                            static_cast<size_t>(mid.x)) *
                               4;
        // The ground is 0.85 grey (216 or 217): the cable is far from it.
        EXPECT_GT(std::abs(p[0] - 216) + std::abs(p[1] - 216) + std::abs(p[2] - 216), 60)
            << socket->getName();
    }
    EXPECT_TRUE(qxr_test::writePng(std::string(QXR_TEST_OUTPUT_DIR) + "/wires_plugged.png",
                                   context.getPixels(), 400, 300));
}

} // namespace

namespace
{

using namespace AM_Wires;

class WireOrphans : public Wires
{
};

TEST_F(WireOrphans, ChainLeftWithoutAPluggedRootIsUnpluggedAtTheEndOfTheDrag)
{
    connectBoss();
    viewReady();
    plug(*lfo, *a);
    viewMan->endUndo();
    // b through a, c through b.
    ASSERT_TRUE(b->mouseDown(centre(*b), 0));
    b->mouseUp(centre(*a), 0);
    viewMan->endUndo();
    ASSERT_TRUE(c->mouseDown(centre(*c), 0));
    c->mouseUp(centre(*b), 0);
    viewMan->endUndo();
    ASSERT_EQ(c->getVia(), b);
    ASSERT_EQ(c->getSource(), lfo);
    qxr_test::LogCapture log;
    // a's cable is pulled off: b follows a and goes; c is left hanging.
    ASSERT_TRUE(a->mouseDown(centre(*a), 0));
    a->mouseUp({200, 290}, 0);
    EXPECT_TRUE(log.contains("orphan wires:")) << log.text();
    EXPECT_TRUE(log.contains("will remove orphan wire: " + std::string(c->getKey()))) << log.text();
    EXPECT_EQ(engineValue("SrcA"), 0.0f);
    EXPECT_EQ(engineValue("SrcB"), 0.0f);
    EXPECT_EQ(engineValue("SrcC"), 0.0f);
    EXPECT_EQ(c->getVia(), nullptr);
    // The texts no longer hold a chain.
    EXPECT_EQ(provider.text(provider.id("Osc", "WSeq")), "");
}

TEST_F(WireOrphans, ReplugingAnAnchorIsFollowedToTheEndOfItsChain)
{
    connectBoss();
    viewReady();
    plug(*lfo, *a);
    ASSERT_TRUE(b->mouseDown(centre(*b), 0));
    b->mouseUp(centre(*a), 0);
    ASSERT_TRUE(c->mouseDown(centre(*c), 0));
    c->mouseUp(centre(*b), 0);
    ASSERT_EQ(c->getVia(), b);
    a->setProperty("WireUp!", 0, "Wire@Env");
    EXPECT_EQ(engineValue("SrcA"), 2.0f);
    EXPECT_EQ(engineValue("SrcB"), 2.0f);
    EXPECT_EQ(engineValue("SrcC"), 2.0f);
    EXPECT_EQ(c->getSource(), env);
    EXPECT_EQ(c->getVia(), b);
}

// A stack of three cables (b on a, c on b): a double click on the one at
// the bottom takes the whole stack off, as a drag off does, in one undo
// step that gives all three back.
TEST_F(WireOrphans, DoubleClickUnderAStackOfThreeUnplugsTheWholeStack)
{
    ASSERT_NO_FATAL_FAILURE(chainBThroughA());
    ASSERT_TRUE(c->mouseDown(centre(*c), 0));
    c->mouseUp(centre(*b), 0);
    ASSERT_EQ(c->getVia(), b);
    viewMan->endUndo();
    const std::string chains = provider.text(provider.id("Osc", "WSeq"));
    a->mouseDoubleClick(centre(*a), 0);
    viewMan->endUndo();
    for (const char* name : {"SrcA", "SrcB", "SrcC"})
        EXPECT_EQ(engineValue(name), 0.0f) << name;
    EXPECT_EQ(c->getSource(), nullptr);
    EXPECT_EQ(c->getVia(), nullptr);
    EXPECT_EQ(provider.text(provider.id("Osc", "WSeq")), "");
    viewMan->undo();
    a->timer();
    for (const char* name : {"SrcA", "SrcB", "SrcC"})
        EXPECT_EQ(engineValue(name), 1.0f) << name;
    EXPECT_EQ(b->getVia(), a);
    EXPECT_EQ(c->getVia(), b);
    EXPECT_EQ(provider.text(provider.id("Osc", "WSeq")), chains);
}

// A preset the host loads while a new cable is held is no cable edit: a
// cable of the preset that the chains of the old patch would leave without
// a root stays plugged.
TEST_F(WireOrphans, APresetLoadedDuringADragUnplugsNoneOfItsCables)
{
    ASSERT_NO_FATAL_FAILURE(chainBThroughA());
    ASSERT_TRUE(c->mouseDown(centre(*c), 0));
    c->mouseUp(centre(*b), 0);
    ASSERT_EQ(c->getVia(), b);
    viewMan->endUndo();
    env->mouseDown(centre(*env), 0);
    env->mouseDrag({150, 150}, 0);
    // The preset: a and c from the LFO, b without a cable, no chains.
    for (const auto& [name, v] : {std::pair{"SrcA", 1.0f}, {"SrcB", 0.0f}, {"SrcC", 1.0f}})
    {
        const int32_t id = provider.id("Osc", name);
        provider.setValue(id, v);
        provider.extern_setParameter(id, &v, false);
    }
    for (const char* name : {"WSeq", "Cmap"})
    {
        const int32_t id = provider.id("Osc", name);
        std::vector<char>& block = provider.block(id);
        std::fill(block.begin(), block.end(), 0);
        provider.extern_setParameter(id, block.data(), false);
    }
    EXPECT_EQ(engineValue("SrcC"), 1.0f);
    EXPECT_EQ(c->getSource(), lfo);
    env->mouseUp({200, 290}, 0);
    viewMan->endUndo();
    a->timer();
    EXPECT_EQ(engineValue("SrcC"), 1.0f) << "the preset's cable";
    EXPECT_EQ(c->getSource(), lfo);
    EXPECT_EQ(c->getVia(), nullptr);
}

// "none" chosen in the menu of the cable under a stack unplugs the stack
// with it, as a double click does, in the same undo step; the stacked cable
// is not left for an unrelated drag to remove later as an orphan.
TEST_F(WireOrphans, NoneChosenInTheMenuUnderAStackTakesTheStackOff)
{
    ASSERT_NO_FATAL_FAILURE(chainBThroughA());
    viewMan->endUndo();
    const std::string chains = provider.text(provider.id("Osc", "WSeq"));
    AM_MenuEntry entry;
    entry.command = (0 << 16) | 23; // "none"
    a->handleMenuCommand({}, AM_MenuType_ControlMenu, 0, &entry);
    viewMan->endUndo();
    EXPECT_EQ(engineValue("SrcA"), 0.0f);
    EXPECT_EQ(engineValue("SrcB"), 0.0f) << "the stacked cable comes off";
    EXPECT_EQ(provider.text(provider.id("Osc", "WSeq")), "");
    // A later drag elsewhere removes nothing.
    plug(*env, *c);
    viewMan->endUndo();
    viewMan->undo();
    viewMan->undo();
    a->timer();
    EXPECT_EQ(engineValue("SrcA"), 1.0f);
    EXPECT_EQ(engineValue("SrcB"), 1.0f);
    EXPECT_EQ(b->getVia(), a);
    EXPECT_EQ(provider.text(provider.id("Osc", "WSeq")), chains);
}

// The jack of a cable deleted in the skin editor (undo may bring it back):
// the input keeps its source, and the cable stacked on it is no orphan that
// a later drag elsewhere unplugs.
TEST_F(WireOrphans, ACableStackedOnOneWhoseJackWasDeletedIsNoOrphan)
{
    // d, the input of a fourth selector, is stacked on c later.
    ParamInfo& srcD =
        provider.addParameter(osc, "SrcD", AM_ParamType::kInteger, 0, 3, 0, "SrcD Source");
    provider.setValueNames(static_cast<int32_t>(srcD.ParamID), {"none", "LFO", "Env", "Velo"});
    AM_View_WireIn& d = add<AM_View_WireIn>({200, 250, 24, 24});
    d.connectParameterPort(0, &srcD);
    ASSERT_NO_FATAL_FAILURE(chainBThroughA());
    plug(*env, *c);
    viewMan->endUndo();
    lfo->deleteControl();
    viewMan->endUndo();
    ASSERT_EQ(a->getSource(), nullptr);
    ASSERT_TRUE(d.mouseDown(centre(d), 0));
    d.mouseDrag({150, 150}, 0);
    d.mouseUp(centre(*c), 0);
    viewMan->endUndo();
    ASSERT_EQ(d.getVia(), c);
    EXPECT_EQ(engineValue("SrcA"), 1.0f);
    EXPECT_EQ(engineValue("SrcB"), 1.0f) << "the stacked cable stays";
    viewMan->undo(); // d's cable
    viewMan->undo(); // the jack
    a->timer();
    EXPECT_EQ(a->getSource(), lfo);
    EXPECT_EQ(b->getSource(), lfo);
    EXPECT_EQ(b->getVia(), a);
}

TEST_F(WireOrphans, StyleMessageRereadsThePreferences)
{
    nameProduct();
    viewMan->setPreference("Wire In", "WireWeight", "hair", 1, 1, false);
    viewMan->setPreference("Wire In", "WireTransparency", "ghosted", 1, 1, false);
    pane->sendMessage(0, AM_WireMsg::kStyleChanged, 3, nullptr);
    EXPECT_EQ(wireStyle().weight, kHair);
    EXPECT_EQ(wireStyle().transparency, kGhosted);
}

} // namespace

namespace
{

using namespace AM_Wires;

// A view manager that makes no context and says when the worker asked it:
// a job on it queued behind others marks the end of those.
class BarrierViewMan : public AM_ViewMan
{
public:
    AM_Context* createOffscreenContext(const AM_Rect& rect) override
    {
        (void)rect;
        std::lock_guard<std::mutex> lock(mutex);
        asked = true;
        changed.notify_all();
        return nullptr;
    }
    void wait()
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [this] { return asked; });
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    bool asked = false;
};

void drainCableQueue()
{
    WireCacheTarget marker;
    BarrierViewMan barrier;
    PaintWireJob job;
    job.viewMan = &barrier;
    job.socket = &marker;
    job.store = &marker.getStore();
    queuePaintWireJob(job);
    barrier.wait();
    removePaintWireJobs(&marker);
}

// Runs the cable worker beside the editor (also under ThreadSanitizer).
class WireCacheEditor : public Wires
{
};

TEST_F(WireCacheEditor, NaturalCableIsPaintedDirectlyThenFromItsCachedImage)
{
    connectBoss();
    viewReady();
    wireStyle().weight = kNatural;
    plug(*lfo, *a);
    ASSERT_TRUE(a->isReady());
    AM_AGG_Context context(400, 300);
    context.clear();
    a->timer(); // the boss applies the texts it published, which queues images
    drainCableQueue();
    {
        std::lock_guard<std::mutex> lock(a->getCacheLock());
        a->getStore().clear();
    }
    a->paintOverlay(&context, {0, 0, 400, 300}); // no image yet: painted and queued
    drainCableQueue();
    EXPECT_FALSE(a->isCacheBusy());
    {
        std::lock_guard<std::mutex> lock(a->getCacheLock());
        ASSERT_TRUE(a->getStore().ready);
        EXPECT_FALSE(a->getStore().drawn);
    }
    // The boss's tick asks for a redraw of the finished image.
    viewMan->draw(nullptr);
    a->timer();
    EXPECT_TRUE(viewMan->isDirty());
    AM_AGG_Context second(400, 300);
    second.clear();
    EXPECT_FALSE(a->isCacheBusy());
    a->paintOverlay(&second, {0, 0, 400, 300});
    {
        std::lock_guard<std::mutex> lock(a->getCacheLock());
        EXPECT_TRUE(a->getStore().drawn);
    }
    const AM_Point* path = nullptr;
    int n = 0;
    a->getPath(path, n);
    const AM_Point mid = path[n / 2];
    const uint8_t* p =
        second.getPixels() + (static_cast<size_t>(mid.y) * static_cast<size_t>(second.getStride()) +
                              static_cast<size_t>(mid.x)) *
                                 4;
    EXPECT_GT(p[3], 100);
    EXPECT_TRUE(qxr_test::writePng(std::string(QXR_TEST_OUTPUT_DIR) + "/wires_natural_cached.png",
                                   second.getPixels(), 400, 300));
    releaseWireBlitContext();
}

// A natural cable whose socket was deleted in the skin editor is never
// drawn again: the boss's tick asks for no redraw of its image.
TEST_F(WireCacheEditor, TheTickAsksNoRedrawForTheImageOfADeletedSocket)
{
    connectBoss();
    viewReady();
    wireStyle().weight = kNatural;
    plug(*lfo, *b);
    viewMan->endUndo();
    a->timer();
    drainCableQueue();
    {
        std::lock_guard<std::mutex> lock(b->getCacheLock());
        ASSERT_TRUE(b->getStore().ready);
        ASSERT_FALSE(b->getStore().drawn);
    }
    const auto nothingToPaint = [this]
    {
        for (int32_t slot = 0; slot < AM_ViewMan::kDirtySlots; ++slot)
        {
            const AM_Rect& r = viewMan->getDirtySlot(slot);
            if (r.w * r.h >= 1.0f)
                return false;
        }
        return true;
    };
    b->deleteControl();
    viewMan->endUndo();
    viewMan->clearDirtyRegion();
    a->timer();
    EXPECT_TRUE(nothingToPaint()) << "no redraw for a cable out of the editor";
    viewMan->undo();
    drainCableQueue();
    viewMan->clearDirtyRegion();
    a->timer();
    EXPECT_FALSE(nothingToPaint()) << "back, its image is drawn";
    releaseWireBlitContext();
}

// A click that recolours the cable under a stack recolours the stacked cable
// too, and it shows: its place is painted again and, in the natural style,
// its image is rendered anew in the new colour.
TEST_F(WireCacheEditor, TheCableStackedOnARecolouredOneShowsItsNewColour)
{
    const auto sum = [](AM_View_WireIn& socket)
    {
        std::lock_guard<std::mutex> lock(socket.getCacheLock());
        uint64_t total = 0;
        for (const AM_ViewPixelRun* run : socket.getStore().runs)
            for (int i = 0; run && i < run->length * 4; ++i)
                total = total * 31u + run->pixels[i];
        return total;
    };
    const auto dirtyAt = [this](const AM_Point& p)
    {
        for (int32_t slot = 0; slot < AM_ViewMan::kDirtySlots; ++slot)
            if (viewMan->getDirtySlot(slot).contains(p))
                return true;
        return false;
    };
    ASSERT_NO_FATAL_FAILURE(chainBThroughA());
    viewMan->endUndo();
    wireStyle().weight = kNatural;
    b->relayCable();
    a->timer();
    drainCableQueue();
    const uint64_t before = sum(*b);
    const int32_t colour = b->getColourIndex();
    const AM_Point* path = nullptr;
    int n = 0;
    b->getPath(path, n);
    ASSERT_GE(n, 2);
    const AM_Point mid{(path[0].x + path[n - 1].x) / 2, (path[0].y + path[n - 1].y) / 2};
    viewMan->clearDirtyRegion();
    ASSERT_TRUE(a->mouseDown(centre(*a), 0)); // a short click on the cable below
    a->mouseUp(centre(*a), 0);
    viewMan->endUndo();
    ASSERT_NE(b->getColourIndex(), colour);
    EXPECT_TRUE(dirtyAt(mid)) << "the stacked cable is painted again";
    drainCableQueue();
    EXPECT_NE(sum(*b), before) << "its image in the new colour";
    releaseWireBlitContext();
}

} // namespace

namespace
{

using namespace AM_Wires;

class WireEditMenus : public Wires
{
};

TEST_F(WireEditMenus, CreateWireSourceClonesMakesAJackForEverySourceWithoutOne)
{
    setValue(*a, 1.0f);
    AM_MenuEntry entry{};
    entry.command = 0x10005;
    a->handleMenuCommand({}, AM_MenuType_EditMenu, 0, &entry);
    for (const char* name : {"Wire@none", "Wire@Velo"})
    {
        auto* jack = dynamic_cast<AM_View_WireOut*>(pane->findDescendant(name));
        ASSERT_NE(jack, nullptr) << name;
    }
    // The existing jacks are not copied again.
    int32_t envJacks = 0;
    std::vector<AM_ViewControl*> jacks;
    pane->isOfType("Wire Out", jacks);
    for (AM_ViewControl* jack : jacks)
        envJacks += std::string(jack->getName()) == "Wire@Env" ? 1 : 0;
    EXPECT_EQ(envJacks, 1);
    EXPECT_EQ(jacks.size(), 4u);
    // The new jacks are one step of the skin editor's history.
    EXPECT_EQ(undoRecords(), 1);
    viewMan->undo();
    EXPECT_EQ(pane->findDescendant("Wire@none"), nullptr);
    EXPECT_EQ(pane->findDescendant("Wire@Velo"), nullptr);
    EXPECT_NE(pane->findDescendant("Wire@Env"), nullptr);
    viewMan->redo();
    EXPECT_NE(pane->findDescendant("Wire@none"), nullptr);
    EXPECT_NE(pane->findDescendant("Wire@Velo"), nullptr);
}

TEST_F(WireEditMenus, JackEditEntryRenamesItToTheChosenSource)
{
    auto& spare = add<AM_View_WireOut>({60, 60, 24, 24});
    spare.setName("Wire Out 99");
    setValue(*a, 1.0f);
    a->buildSourceMenu(); // a is now the socket whose menu was built last
    const std::string velo = "Velo";
    AM_MenuEntry entry{};
    entry.command = 0x10005;
    entry.data = reinterpret_cast<uintptr_t>(velo.c_str());
    spare.handleMenuCommand({}, AM_MenuType_EditMenu, 0, &entry);
    EXPECT_STREQ(spare.getName(), "Wire@Velo");
    // The saved name is one step of the skin editor's history.
    EXPECT_EQ(undoRecords(), 1);
    viewMan->undo();
    EXPECT_STREQ(spare.getName(), "Wire Out 99");
    viewMan->redo();
    EXPECT_STREQ(spare.getName(), "Wire@Velo");
    setValue(*b, 3.0f);
    EXPECT_EQ(b->getSource(), &spare);
}

// A jack renamed to another source no longer carries the cables of its
// old source (the inputs go on playing that one): they leave the editor's
// sight, and an input that plays the new source has its cable from it; undo
// gives the cables back as they were.
TEST_F(WireEditMenus, RenamingAJackMovesTheCablesToTheSourceItNowNames)
{
    setValue(*a, 1.0f); // LFO
    setValue(*b, 3.0f); // Velo, which has no jack yet
    ASSERT_EQ(a->getSource(), lfo);
    ASSERT_EQ(b->getSource(), nullptr);
    a->buildSourceMenu(); // a is now the socket whose menu was built last
    const std::string velo = "Velo";
    AM_MenuEntry entry{};
    entry.command = 0x10005;
    entry.data = reinterpret_cast<uintptr_t>(velo.c_str());
    lfo->handleMenuCommand({}, AM_MenuType_EditMenu, 0, &entry);
    ASSERT_STREQ(lfo->getName(), "Wire@Velo");
    EXPECT_EQ(a->getSource(), nullptr) << "a plays the LFO, which now has no jack";
    EXPECT_LT(viewMan->getOverlayIndex(a), 0);
    EXPECT_EQ(b->getSource(), lfo) << "b plays Velo";
    EXPECT_GE(viewMan->getOverlayIndex(b), 0);
    viewMan->undo();
    ASSERT_STREQ(lfo->getName(), "Wire@LFO");
    EXPECT_EQ(a->getSource(), lfo);
    EXPECT_GE(viewMan->getOverlayIndex(a), 0);
    EXPECT_EQ(b->getSource(), nullptr);
    EXPECT_LT(viewMan->getOverlayIndex(b), 0);
}

// A socket bound to an input in the skin editor shows that input's cable;
// undone, the socket is bound to nothing and shows none.
TEST_F(WireEditMenus, ASocketUnboundFromItsInputShowsNoCable)
{
    provider.setValue("Osc", "SrcA", 1.0f); // LFO
    auto& d = add<AM_View_WireIn>({300, 260, 24, 24});
    viewMan->beginUndo(new AM_ViewControl_SkinUndo(&d, "connect parameter"));
    d.connectParameterPort(0, selector("SrcA"));
    viewMan->endUndo();
    ASSERT_EQ(d.getSource(), lfo);
    ASSERT_GE(viewMan->getOverlayIndex(&d), 0);
    viewMan->undo();
    ASSERT_EQ(d.getParamInfo(0), nullptr);
    EXPECT_EQ(d.getSource(), nullptr);
    EXPECT_EQ(d.getIntValue(), 0);
    EXPECT_LT(viewMan->getOverlayIndex(&d), 0) << "no cable into a socket bound to nothing";
    EXPECT_EQ(provider.value("Osc", "SrcA"), 1.0f) << "the input keeps its source";
}

} // namespace

// A host automation or undo step changes a selector without a cable edit:
// a cable chained through a socket that now carries another source was
// still drawn from that socket, as if plugged into the other source.
TEST_F(Wires, ChainedCableIsDrawnFromItsJackWhileTheTwoSourcesDiffer)
{
    ASSERT_NO_FATAL_FAILURE(chainBThroughA());
    // The end of the cable away from the socket (a path may run either way).
    const auto startOf = [](AM_View_WireIn& socket)
    {
        const AM_Point* path = nullptr;
        int n = 0;
        socket.getPath(path, n);
        if (n <= 0)
            return AM_Point{-1, -1};
        return path[0] == centre(socket) ? path[n - 1] : path[0];
    };
    ASSERT_EQ(startOf(*b), centre(*a));
    setValue(*a, 2.0f); // the anchor moves to Env
    EXPECT_EQ(startOf(*b), centre(*lfo));
    setValue(*a, 1.0f); // undone: stacked on the anchor again
    EXPECT_EQ(startOf(*b), centre(*a));
    setValue(*b, 2.0f); // the chained socket moves to Env
    EXPECT_EQ(startOf(*b), centre(*env));
}
