// The key and velocity scale editor over a fake engine: the packed block,
// breakpoint positions, presses and drags that keep the breakpoints in
// order, the value hint texts, hovering, the "secondary" switch with its
// script line, bad blocks and a picture.
#include "AM_View/AM_AGG_Context.h"
#include "AM_View/AM_Colour.h"
#include "AM_View/Controls/AM_View_Scale4.h"
#include "AM_View/Controls/MenuRig.h"
#include "support/LogCapture.h"
#include "support/PngFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{

using qxr_test::LogCapture;

// Plot (5, 5, 90, 127): a key a pixel from key 20, an output a pixel.
class Scale4 : public qxr_test::MenuRig
{
protected:
    void SetUp() override
    {
        MenuRig::SetUp();
        const int32_t module = provider.addModule("Amp");
        // For a data block the maximum is its size in bytes: 16 holds the four 32-bit words of a
        // KeyVelocityScaleBlock. The editor does not connect to a block of another size, as the
        // 560-byte parameter further down shows.
        scale = id(provider.addParameter(module, "KeyVel", AM_ParamType::kDataBlock, 0, 16, 0));
        openMenus();
    }
    // An editor on a module that holds the default block.
    AM_View_Scale4& editor()
    {
        const KeyVelocityScaleBlock defaults;
        // The defaults go straight into the provider's storage, past its edit list, so a test can
        // count edits from here on. The control is then given the same bytes by hand through
        // setParameterValue, so store and editor start out equal.
        std::memcpy(const_cast<void*>(provider.getValuePointer(scale)), &defaults, sizeof defaults);
        AM_View_Scale4& s = bound<AM_View_Scale4>(scale, {0, 0, 100, 137});
        s.setParameterValue(0, provider.getValuePointer(scale));
        return s;
    }
    // Reads the block back from the provider's storage and not from the control, so an expectation
    // on it proves that an edit was really sent. getBlock() would show the editor's own copy
    // instead.
    KeyVelocityScaleBlock sent()
    {
        KeyVelocityScaleBlock b;
        std::memcpy(&b, provider.getValuePointer(scale), sizeof b);
        return b;
    }
    // Where a key breakpoint is drawn, for the 100 x 137 control of editor() alone: key(64, 127)
    // is (5 + 44, 132 - 127) = (49, 5). A control of another size has to ask keyPointPosition, and
    // velocities use a different horizontal scale.
    static AM_Point key(int32_t input, int32_t output)
    {
        return {5.0f + static_cast<float>(input - 20), 132.0f - static_cast<float>(output)};
    }
    static AM_Point moved(const AM_Point& p, float dx, float dy) { return {p.x + dx, p.y + dy}; }
    std::string hintText() { return viewMan->getValueHint(0)->valueText; }
    std::string hintTitle() { return viewMan->getValueHint(0)->longName; }

    int32_t scale = 0;
};

TEST_F(Scale4, TheTypeIsRegisteredAndTheDefaultBlockHoldsFourBreakpoints)
{
    // This control is made without a parent or a parameter, so it shows the type's own default
    // rectangle and block. The test deletes it itself at the end.
    AM_ViewControl* made = viewMan->createControl("Scale4", nullptr);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(*made->getRect(), (AM_Rect{0, 0, 132, 68}));
    EXPECT_STREQ(made->getPortDefinition(0)->name, "Scale");
    EXPECT_STREQ(made->getPortDefinition(1)->name, "Meter");
    const KeyVelocityScaleBlock& b = static_cast<AM_View_Scale4*>(made)->getBlock();
    // One byte a breakpoint, from the top byte down: 0x30, 0x40, 0x50 and 0x60 are keys 48, 64, 80
    // and 96, each with output 127.
    EXPECT_EQ(b.keyInputs, 0x30405060u);
    EXPECT_EQ(b.velocityOutputs, 0x7F7F7F7Fu);
    EXPECT_EQ(KeyVelocityScaleBlock::get(b.keyInputs, 0), 48) << "breakpoint 0 is the top byte";
    EXPECT_EQ(KeyVelocityScaleBlock::get(b.keyInputs, 3), 96);
    uint32_t word = 0x30405060;
    // Index 2 is the second byte from the bottom. 0xFF is cut to 0x7F before it is stored, so the
    // byte for breakpoint 3 beside it stays 0x60.
    KeyVelocityScaleBlock::set(word, 2, 0xFF);
    EXPECT_EQ(word, 0x30407F60u) << "7 bits a breakpoint";
    delete made;
}

TEST_F(Scale4, BytesWithTheTopBitAreMaskedAndWrongSizedBlocksRefused)
{
    AM_View_Scale4& s = editor();
    // The words are in block order: key inputs, key outputs, velocity inputs, velocity outputs.
    // Each byte loses its top bit on its own, so 0x80808080 becomes 0 and 0xFF00FF00 becomes
    // 0x7F007F00.
    const uint32_t all[4] = {0xFFFFFFFF, 0x80808080, 0x01020304, 0xFF00FF00};
    s.setParameterValue(0, all);
    EXPECT_EQ(s.getBlock().keyInputs, 0x7F7F7F7Fu);
    EXPECT_EQ(s.getBlock().keyOutputs, 0u);
    EXPECT_EQ(s.getBlock().velocityInputs, 0x01020304u);
    EXPECT_EQ(s.getBlock().velocityOutputs, 0x7F007F00u);
    // A null value is ignored: the block taken from the call before stays in place.
    s.setParameterValue(0, nullptr);
    EXPECT_EQ(s.getBlock().keyInputs, 0x7F7F7F7Fu);

    const int32_t big = id(provider.addParameter(0, "Big", AM_ParamType::kDataBlock, 0, 560, 0));
    AM_View_Scale4& other = add<AM_View_Scale4>({0, 0, 100, 137});
    LogCapture log;
    // The size is checked when the port is connected. A refused parameter leaves port 0 without
    // one, which is why getParamInfo(0) is null afterwards.
    other.connectParameterPort(0, provider.getParamInfo(big, false));
    EXPECT_EQ(other.getParamInfo(0), nullptr);
    EXPECT_TRUE(log.contains("Big is a block of 560 bytes, not 16"));
}

TEST_F(Scale4, BreakpointsSitOverKeysTwentyToOneHundredTenOrOverVelocity)
{
    AM_View_Scale4& s = editor();
    struct Row
    {
        bool velocity;
        uint32_t inputs, outputs;
        int32_t k;
        float x, y;
    };
    // Key 48 lies 28 keys right of key 20, so x is 5 + 28 = 33. Keys 10 and 127 fall outside 20 to
    // 110 and are drawn at the plot's edges, 5 and 95. Velocities span 0 to 127 over the same 90
    // pixels, and the last row reads breakpoint 1, the second byte from the top.
    for (const Row& r :
         {Row{false, 0x30405060, 0x7F7F7F7F, 0, 33, 5}, Row{false, 0x0A000000, 0, 0, 5, 132},
          Row{false, 0x7F000000, 0x40000000, 0, 95, 132 - 64}, Row{true, 0x7F000000, 0, 0, 95, 132},
          Row{true, 0x00400000, 0x007F0000, 1, 5 + 90 * 64.0f / 127, 5}})
    {
        float x = 0, y = 0;
        if (r.velocity)
            s.velocityPointPosition(r.inputs, r.outputs, r.k, x, y);
        else
            s.keyPointPosition(r.inputs, r.outputs, r.k, x, y);
        EXPECT_FLOAT_EQ(x, r.x) << std::hex << r.inputs;
        EXPECT_FLOAT_EQ(y, r.y) << std::hex << r.inputs;
    }
}

TEST_F(Scale4, TheHintNamesNotesWithTheirOctaveOrTheVelocity)
{
    AM_View_Scale4& s = editor();
    struct Row
    {
        int32_t input, output;
        const char* text;
    };
    // The octave is the key divided by 12, less 3: key 60 gives 5 - 3 = 2, and key 21 gives 1 - 3
    // = -2 with remainder 9, an A.
    for (const Row& r : {Row{60, 127, "C2 -> 127"}, Row{21, 5, "A-2 -> 5"}, Row{61, 0, "C#2 -> 0"},
                         Row{109, 64, "C#6 -> 64"}})
    {
        char title[32], text[40];
        s.infoTexts(r.input, r.output, title, sizeof title, text, sizeof text);
        EXPECT_STREQ(title, "Key Scale");
        EXPECT_STREQ(text, r.text);
    }
    // The same call now words its texts for velocity: the title changes and the input is printed
    // as a plain number, with no note name.
    s.setProperty("scaleVal", 0, "YES");
    char title[32], text[40];
    s.infoTexts(64, 100, title, sizeof title, text, sizeof text);
    EXPECT_STREQ(title, "Velocity Scale");
    EXPECT_STREQ(text, "Vel64 -> 100");
}

TEST_F(Scale4, APressNearABreakpointSelectsItAndSendsTheBlock)
{
    AM_View_Scale4& s = editor();
    const size_t before = provider.edits.size();
    // The nearest breakpoints are drawn at (33, 5) and (49, 5), both 8 pixels across and 15 down
    // from here. A miss is not handled, selects nothing and sends nothing.
    EXPECT_FALSE(s.mouseDown({41, 20}, 0)) << "more than 7 pixels from every breakpoint";
    EXPECT_EQ(s.getSelected(), -1);
    EXPECT_EQ(provider.edits.size(), before);
    // 4 * 4 + 5 * 5 = 41 is below 7 * 7 = 49, so this press counts as a hit. The distance is
    // measured in both directions together, not per axis.
    EXPECT_TRUE(s.mouseDown(moved(key(64, 127), 4, 5), 0)) << "41 squared pixels away";
    EXPECT_EQ(s.getSelected(), 1);
    // The press alone sends one edit, before there is any drag.
    EXPECT_EQ(provider.edits.size(), before + 1);
    EXPECT_EQ(hintTitle(), "Key Scale");
    EXPECT_EQ(hintText(), "E2 -> 127");
}

TEST_F(Scale4, DraggingPastANeighbourSwapsThemAndTheSelectionFollows)
{
    AM_View_Scale4& s = editor();
    s.mouseDown(key(64, 127), 0);
    // The pointer ends at (70, 32), which is key 20 + 65 = 85 and output 132 - 32 = 100. Key 85
    // has passed the neighbour at 80, so the dragged breakpoint moves from index 1 to 2 and takes
    // its output byte, 0x64, along.
    s.mouseDrag(moved(key(64, 127), 21, 27), 0);
    // Anchor 65 pixels of 90 right of key 20: key 85, drawn under the anchor.
    EXPECT_EQ(sent().keyInputs, 0x30505560u);
    EXPECT_EQ(sent().keyOutputs, 0x7F7F647Fu);
    EXPECT_EQ(s.getSelected(), 2);
    EXPECT_EQ(hintText(), "C#4 -> 100");
    // Far outside the plot, at (-55, -195), both values stop at their limits: key 21 and output
    // 127. The plot begins at key 20, yet a drag goes no lower than 21.
    s.mouseDrag(moved(key(20, 127), -60, -200), 0);
    EXPECT_EQ(s.getSelected(), 0) << "back past both neighbours";
    EXPECT_EQ(KeyVelocityScaleBlock::get(sent().keyInputs, 0), 21) << "keys from 21";
    EXPECT_EQ(KeyVelocityScaleBlock::get(sent().keyOutputs, 0), 127);
    // The release applies its own position before it drops the selection. From index 0 the
    // breakpoint passes the other three in one move and ends last, at 109 (0x6D).
    s.mouseUp(moved(key(20, 127), 200, 0), 0);
    EXPECT_EQ(KeyVelocityScaleBlock::get(sent().keyInputs, 3), 109) << "keys up to 109";
    EXPECT_EQ(sent().keyInputs, 0x3050606Du) << "48, 80, 96 kept in order before it";
    EXPECT_EQ(s.getSelected(), -1);
    const size_t count = provider.edits.size();
    // With the selection gone after the release, a stray drag must neither change the block nor
    // send it.
    s.mouseDrag({50, 50}, 0);
    EXPECT_EQ(provider.edits.size(), count) << "no breakpoint selected";
}

// A click on a breakpoint without moving leaves every value as it was, and a
// breakpoint dragged to where another value is drawn takes that value: for
// every key the drag can reach, every velocity and every output, on the
// control's default size, where neither scale is a whole pixel per value.
TEST_F(Scale4, APressAndReleaseInPlaceKeepsTheValueDrawnThere)
{
    AM_View_Scale4& s = bound<AM_View_Scale4>(scale, {0, 0, 132, 68});
    // Collects the inputs that moved, so that one expectation at the end can list them all instead
    // of stopping at the first. The name hides the fixture's moved() inside this test.
    std::string moved;
    for (const bool velocity : {false, true})
    {
        if (velocity)
            s.setProperty("scaleVal", 0, "YES");
        // Keys run over 21 to 109, the range a drag can set, since a breakpoint beyond it follows
        // rules of its own, tested further down. Velocities run over the full 0 to 127.
        for (int32_t input = velocity ? 0 : 21; input <= (velocity ? 127 : 109); ++input)
        {
            KeyVelocityScaleBlock b;
            // Multiplying by 0x01010101 copies the value into all four bytes: 21 (0x15) becomes
            // 0x15151515. Values up to 127 fit a byte, so nothing carries over. All four
            // breakpoints then lie on one spot, and whichever the press picks, the result is the
            // same.
            b.keyInputs = b.velocityInputs = 0x01010101u * static_cast<uint32_t>(input);
            // Outputs run against the inputs, so the velocity pass also meets each output from 127
            // down to 0.
            b.keyOutputs = b.velocityOutputs = 0x01010101u * static_cast<uint32_t>(127 - input);
            s.setParameterValue(0, &b);
            float x = 0, y = 0;
            if (velocity)
                s.velocityPointPosition(b.velocityInputs, b.velocityOutputs, 0, x, y);
            else
                s.keyPointPosition(b.keyInputs, b.keyOutputs, 0, x, y);
            // The press is at the exact drawn position, fractions included. A conversion back to a
            // value that cut off instead of rounding could lose one here.
            ASSERT_TRUE(s.mouseDown({x, y}, 0));
            s.mouseUp({x, y}, 0);
            const KeyVelocityScaleBlock a = sent();
            // The whole block is compared, so a click that touched the curve not shown would be
            // caught as well.
            if (std::memcmp(&a, &b, sizeof a) != 0)
                moved += std::string(velocity ? " velocity " : " key ") + std::to_string(input);
        }
    }
    EXPECT_EQ(moved, "") << "breakpoints a click moved";
    // Breakpoint 3 (key 96) dragged left to where key 90 is drawn.
    const KeyVelocityScaleBlock defaults;
    // A separate control, because s has been switched to the velocity curve and this part is about
    // keys.
    AM_View_Scale4& k = bound<AM_View_Scale4>(scale, {0, 0, 132, 68});
    k.setParameterValue(0, &defaults);
    float from = 0, to = 0, y = 0;
    // 0x5A is 90 in each byte. The word is never put into the control; it serves to ask where
    // breakpoint 3 would be drawn at key 90. Both calls fill y from the same output, so the drag
    // is purely sideways.
    k.keyPointPosition(0x5A5A5A5A, defaults.keyOutputs, 3, to, y);
    k.keyPointPosition(defaults.keyInputs, defaults.keyOutputs, 3, from, y);
    k.mouseDown({from, y}, 0);
    k.mouseUp({to, y}, 0);
    EXPECT_EQ(sent().keyInputs, 0x3040505Au);
}

TEST_F(Scale4, TheVelocityCurveIsShownWithTheSecondaryOptionAndSavedAsALine)
{
    AM_View_Scale4& s = editor();
    std::string script;
    s.outputControl(&script);
    // While the key curve is shown the property is not written at all, rather than written with
    // another value.
    EXPECT_EQ(script.find("scaleVal"), std::string::npos);
    ASSERT_TRUE(s.buildContextMenu({10, 10}, true));
    const AM_MenuEntry* secondary = menus().entry("secondary");
    ASSERT_NE(secondary, nullptr);
    EXPECT_EQ(secondary->command, 1 * 65536 + 5);
    choose(s, AM_MenuType_EditMenu, secondary);
    EXPECT_TRUE(s.isShowingVelocity());
    s.outputControl(&script);
    // The search text starts with a newline, so the property has to begin a line of its own in the
    // script.
    EXPECT_NE(script.find("\nPROPERTY control='" + std::string(s.getName()) +
                          "' name='scaleVal' id='0' value='YES'"),
              std::string::npos);

    // The velocity breakpoint at 64 sits at x 5 + 90 * 64 / 127.
    s.mouseDown({5 + 90 * 64.0f / 127, 5}, 0);
    // 90 pixels further right is beyond the plot's edge at 95, so the velocity stops at 127. The
    // breakpoint passes its higher neighbours on the way and is read back at index 3, no longer at
    // 1.
    s.mouseDrag({5 + 90 * 64.0f / 127 + 90, 5}, 0);
    EXPECT_EQ(KeyVelocityScaleBlock::get(sent().velocityInputs, 3), 127);
    EXPECT_EQ(sent().keyInputs, 0x30405060u) << "the key curve is left alone";
    EXPECT_EQ(hintTitle(), "Velocity Scale");
}

// A copy made in the skin editor shows and edits the curve its original
// shows, and writes its "scaleVal" line.
TEST_F(Scale4, ACopyShowsTheVelocityCurveOfItsOriginal)
{
    AM_View_Scale4& s = editor();
    s.setProperty("scaleVal", 0, "YES");
    // The cast also checks the kind of the copy: a clone that was not a scale editor would give
    // null here.
    auto* copy = dynamic_cast<AM_View_Scale4*>(s.clone(false, nullptr, 0, 140));
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->isShowingVelocity());
    std::string script;
    copy->outputControl(&script);
    EXPECT_NE(script.find("name='scaleVal' id='0' value='YES'"), std::string::npos);
}

TEST_F(Scale4, HoveringNamesTheBreakpointUnderThePointer)
{
    AM_View_Scale4& s = editor();
    // The pointer is 8 squared pixels from the breakpoint at key 80, which is index 2. Key 80 is 6
    // * 12 + 8, so the hint reads G#3.
    EXPECT_TRUE(s.mouseEnter({}, moved(key(80, 127), 2, 2)));
    EXPECT_EQ(s.getHovered(), 2);
    EXPECT_EQ(hintText(), "G#3 -> 127");
    // Taken after the enter has done its redraw, so the next expectation counts what the move
    // alone adds.
    const uint32_t redraws = s.getInvalidationCount();
    s.mouseMove({}, moved(key(80, 127), 1, 1));
    EXPECT_EQ(s.getInvalidationCount(), redraws) << "the same breakpoint";
    s.mouseMove({}, {50, 80});
    EXPECT_EQ(s.getHovered(), -1);
    // Hovers a breakpoint again first, so that the leave has something to clear; the move before
    // it had already set the index to -1.
    s.mouseMove({}, key(96, 127));
    s.mouseLeave({}, {});
    EXPECT_EQ(s.getHovered(), -1);
}

// A preset may hold key breakpoints beyond the keys 21 .. 109 a drag
// reaches (drawn at the plot's edges). A click on one leaves it where it
// is, a drag up or down changes only its output, and a drag that brings it
// into the reachable keys keeps the breakpoints in order, the selection on
// the dragged one.
TEST_F(Scale4, BreakpointsBeyondTheReachableKeysMoveOnlyAsDraggedAndStayInOrder)
{
    AM_View_Scale4& s = editor();
    const uint32_t outputs = 0x10203040;
    struct Row
    {
        const char* what;
        int32_t k;
        float dx, dy;
        uint32_t keys;    // the key inputs after the release
        uint32_t outputs; // and the outputs
        int32_t selected; // the dragged breakpoint after the last move
    };
    // Keys 0, 5, 90 and 127 are drawn at x 5, 5, 75 and 95. An upward drag of 20 pixels turns
    // output 0x40 into 0x54 and leaves key 127 alone. Any sideways move sets a reachable key: 3
    // pixels left turn key 0 into 21, which passes key 5, so the output bytes swap too and the
    // selection becomes 1. Key 127 becomes 109, still the last.
    for (const Row& r : {Row{"a click on key 0", 0, 0, 0, 0x00055A7F, outputs, 0},
                         Row{"a click on key 127", 3, 0, 0, 0x00055A7F, outputs, 3},
                         Row{"key 127 dragged up", 3, 0, -20, 0x00055A7F, 0x10203054, 3},
                         Row{"key 0 dragged down", 0, 0, 8, 0x00055A7F, 0x08203040, 0},
                         Row{"key 0 dragged left", 0, -3, 0, 0x05155A7F, 0x20103040, 1},
                         Row{"key 127 dragged right", 3, 4, 0, 0x00055A6D, outputs, 3}})
    {
        SCOPED_TRACE(r.what);
        const uint32_t words[4] = {0x00055A7F, outputs, 0x30405060, 0x7F7F7F7F};
        s.setParameterValue(0, words);
        float x = 0, y = 0;
        s.keyPointPosition(words[0], words[1], r.k, x, y);
        const AM_Point from{x, y};
        const AM_Point to = moved(from, r.dx, r.dy);
        // Breakpoints 0 and 1 share x 5, but their outputs 16 and 32 set them 16 pixels apart, so
        // the press cannot take the wrong one.
        ASSERT_TRUE(s.mouseDown(from, 0));
        s.mouseDrag(to, 0);
        EXPECT_EQ(s.getSelected(), r.selected);
        s.mouseUp(to, 0);
        EXPECT_EQ(sent().keyInputs, r.keys) << std::hex << sent().keyInputs;
        EXPECT_EQ(sent().keyOutputs, r.outputs) << std::hex << sent().keyOutputs;
    }
}

TEST_F(Scale4, APictureOfTheKeyScale)
{
    AM_View_Scale4& s = editor();
    // Keys 36, 64, 80 and 112 with outputs 16, 127, 64 and 96. Key 112 lies beyond 110 and is
    // drawn at the right edge.
    const uint32_t words[4] = {0x24405070, 0x107F4060, 0x30405060, 0x7F7F7F7F};
    s.setParameterValue(0, words);
    const struct
    {
        int slot;
        uint32_t rgba;
    } slots[] = {
        {0, 0x202830FF}, {1, 0x8090A0FF}, {2, 0xFFFFFFFF}, {3, 0x40E0FFFF}, {7, 0x40E0FF50}};
    for (const auto& c : slots)
    {
        auto* colour = new AM_Colour(viewMan.get(), nullptr, c.rgba);
        viewMan->addColour(colour);
        s.setColour(colour, c.slot);
    }
    s.setProperty("dot shape", 0, "1");
    // Hovers breakpoint 1 before drawing, so that one dot appears in its highlighted colour.
    s.mouseEnter({}, key(64, 127));
    AM_AGG_Context context(100, 137);
    s.draw(&context);
    EXPECT_TRUE(qxr_test::writePng(std::string(QXR_TEST_OUTPUT_DIR) + "/scale4.png",
                                   context.getPixels(), context.getWidth(), context.getHeight()));
    // getStride() counts pixels here, not bytes, so the factor 4 applies to row and column
    // together. Index 2 of a pixel is red and index 1 green: the background 0x202830FF reads 0x20
    // at index 2.
    const auto pixel = [&](AM_Point p)
    {
        return context.getPixels() +
               (static_cast<size_t>(p.y) * context.getStride() + static_cast<size_t>(p.x)) * 4;
    };
    // Red tells the colours apart: 0xFF is that of slot 2, while slots 1 and 3 have 0x80 and 0x40.
    EXPECT_EQ(pixel(key(64, 127))[2], 0xFF) << "the hovered dot";
    EXPECT_EQ(pixel({3, 60})[2], 0x20) << "the background beside the plot";
    // x 8 is about key 23, left of breakpoint 0 at key 36, where the curve keeps that breakpoint's
    // output. The bound is loose to allow for softened edges, yet well above the background's
    // green of 0x28.
    EXPECT_GE(pixel({8, 132 - 16})[1], 0x80) << "the flat line before breakpoint 0 at output 16";
}

} // namespace
