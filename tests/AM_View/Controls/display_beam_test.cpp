// The display's beam and drops over a fake engine: the capture, the hidden
// overlay panes, the beam area, the beam's colours and cross-hair (with a
// picture), a beam ending on a display that takes the slot by name, drops
// of modulation sources by name, client-pane pages, drag painting across a
// row of like displays, and the settings a copy takes over.
#include "AM_View/AM_AGG_Context.h"
#include "AM_View/AM_Colour.h"
#include "AM_View/AM_View_Pane.h"
#include "AM_View/Controls/DisplayRig.h"
#include "AudioModulesFrame/framework/AM_ObjectMessages.h"
#include "support/LogCapture.h"
#include "support/PngFile.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

// The fixture adds parameters for beams, drops by name and drag painting to the rig's fake engine,
// and keeps their ids for the tests. Some tests call a display's own mouse methods to watch one
// control; the test of the undo sends the gesture through viewMan, which is also asked to undo it.
// Results are read back from the provider, so a test sees what reached the engine and not just
// what the display holds.
class DisplayBeams : public qxr_test::DisplayRig
{
protected:
    void addMore() override
    {
        // A selector whose names include the matrix slot and a source name.
        named = id(provider.addParameter(osc, "Pick", AM_ParamType::kInteger, 0, 3, 0));
        // A name's place in the list is its value: "MMat:Dest1" is 1, "LFO 1" is 2 and "Env 2" is
        // 3. The tests expect these numbers, so a new name belongs at the end, together with a
        // higher maximum.
        provider.setValueNames(named, {"none", "MMat:Dest1", "LFO 1", "Env 2"});
        selector = id(provider.addParameter(osc, "Src", AM_ParamType::kInteger, 0, 3, 0));
        // With 0x10 set the display treats the parameter as a source selector: a dropped name is
        // looked up in the source names set on the next line, where "LFO 1" is 2, and not in names
        // of the parameter's own values.
        provider.getParamInfo(selector, false)->flags |= 0x10;
        provider.setSourceNames({"Off", "Velocity", "LFO 1"});
        cell1 = id(provider.addParameter(osc, "Step1", AM_ParamType::kInteger, 0, 3, 0));
        cell2 = id(provider.addParameter(osc, "Step2", AM_ParamType::kInteger, 0, 3, 0));
        // The range of 0 to 7 is what sets this cell apart from the two above it, which run from 0
        // to 3; the drag painting test relies on that difference.
        cell3 = id(provider.addParameter(osc, "Step3", AM_ParamType::kInteger, 0, 7, 0));
    }
    AM_View_Pane& overlay(const char* name, const AM_Rect& rect)
    {
        auto* pane = new AM_View_Pane(viewMan.get(), rect);
        pane->setName(name);
        // The local variable hides the rig's member of the same name, so the parent has to be
        // written as this->pane; without it the new pane would be added to itself.
        this->pane->addChild(pane, kAllLayers, false);
        return *pane;
    }
    int32_t named = 0, selector = 0, cell1 = 0, cell2 = 0, cell3 = 0;
};

TEST_F(DisplayBeams, TheBeamCapturesTheMouseHidesOverlaysAndCoversItsArea)
{
    AM_View_Pane& browser = overlay("PresetBrowserOVL", {300, 250, 90, 40});
    // Checked before the press, because a browser that was hidden from the start would let the
    // check during the drag succeed without the beam.
    ASSERT_TRUE(browser.isVisible(false));
    AM_View_Display& d = display(slot, {10, 10, 64, 12});
    bound<AM_View_Display>(cutoff, {200, 100, 40, 40}, 2); // the end of a beam
    ASSERT_TRUE(d.mouseDown({20, 15}, 0));
    EXPECT_EQ(viewMan->getCurrentControl(), &d);
    EXPECT_TRUE(viewMan->isTracking());
    AM_Rect area;
    d.getBounds(area);
    EXPECT_TRUE(area.contains({10, 10}) && area.contains({74, 22})) << "the display at the start";
    // The pointer goes to the middle of the target, which spans 200 to 240 across and 100 to 140
    // down. The overlay is hidden from here until the release.
    d.mouseDrag({220, 120}, 0);
    EXPECT_FALSE(browser.isVisible(false)) << "hidden while the beam is under way";
    ASSERT_NE(d.getBeamTarget(), nullptr);
    d.getBounds(area);
    // The target's corners are (200, 100) and (240, 140); 3 pixels more on each side give (197,
    // 97) and (243, 143). The bounds must cover this margin for the frame to be repainted in full.
    EXPECT_TRUE(area.contains({197, 97}) && area.contains({243, 143})) << "the target, grown";
    EXPECT_TRUE(area.contains({236, 136})) << "the cross-hair's square";
    d.mouseUp({220, 120}, 0);
    EXPECT_TRUE(browser.isVisible(false));
    EXPECT_FALSE(viewMan->isTracking());
    // A slot stores the id of its destination parameter as its value, hence the cast of an id to
    // float.
    EXPECT_FLOAT_EQ(provider.value(slot), static_cast<float>(cutoff));
    EXPECT_EQ(d.getBeamTarget(), nullptr);
}

TEST_F(DisplayBeams, ABeamOntoADisplayThatNamesTheSlotSetsThatDisplay)
{
    AM_View_Display& d = display(slot);
    AM_View_Display& picker = display(named, {200, 100, 60, 12});
    const float before = provider.value(named);
    AM_Point press{20, 15};
    viewMan->handleMouseDown(press, 0);
    viewMan->handleMouseDrag({210, 105});
    EXPECT_EQ(d.getBeamTarget(), &picker) << "it takes a dropped parameter by name";
    viewMan->handleMouseUp({210, 105});
    // The picker gets the index of the slot's name in its own value list, 1, and not a parameter
    // id. The direction is turned round here: the display under the pointer changes, while the
    // slot the beam came from stays at -1, unassigned.
    EXPECT_FLOAT_EQ(provider.value(named), 1) << "\"MMat:Dest1\"";
    EXPECT_FLOAT_EQ(provider.value(slot), -1) << "the beam's own value is left";
    viewMan->undo();
    EXPECT_FLOAT_EQ(provider.value(named), before) << "the drop is undone";
}

TEST_F(DisplayBeams, SourcesDroppedByName)
{
    AM_View_Display& picker = display(named);
    AM_View_Display& chooser = display(selector, {10, 40, 64, 12});
    int32_t unknown = -1;
    struct Case
    {
        AM_View_Display* display;
        const char* name;
        bool accepted;
        float after;
        const char* what;
    };
    // The rows run in order on the same two displays, and a refused drop must leave the value of
    // the row before it: 3 stays in the picker after "Env 2", and 2 in the chooser after "LFO 1".
    // Reordering the rows changes the expected values.
    const Case cases[] = {
        {&picker, "Env 2", true, 3, "a value name"},
        {&picker, "LFO 1", false, 3, "a known source goes to source selectors only"},
        {&picker, "Nowhere", false, 3, "no such name"},
        {&chooser, "LFO 1", true, 2, "a selector takes the source index"},
        {&chooser, "Nowhere", false, 2, "no such source"},
    };
    for (const Case& c : cases)
    {
        // A drop is assigned where it is accepted, as the assigner does.
        const bool accepted = c.display->canAcceptModSource(0, c.name, &unknown);
        EXPECT_EQ(accepted, c.accepted) << c.what;
        if (accepted)
            c.display->assignModSource(0, c.name, &unknown);
        const ParamInfo* p = c.display->getParamInfo(0);
        EXPECT_FLOAT_EQ(provider.value(static_cast<int32_t>(p->ParamID)), c.after) << c.what;
    }
    // The name is in the picker's list at 2, so the lookup finds it even though the drop was
    // refused above: the refusal comes from canAcceptModSource, not from the search.
    EXPECT_EQ(picker.findValueByName(0, "LFO 1", nullptr), 2);
    EXPECT_EQ(picker.findValueByName(4, nullptr, provider.getParamInfo(cutoff, false)),
              AM_View_Display::kNoValue);
    EXPECT_EQ(chooser.findValueByName(0, "LFO 1", nullptr), AM_View_Display::kNoValue)
        << "a selector is not searched by name";
}

TEST_F(DisplayBeams, TheClientPaneShowsTheValuesPage)
{
    auto& pages = add<qxr_test::MessageProbe<AM_ViewMsg::kClientPanePage>>({0, 0, 1, 1});
    AM_View_Pane& client = overlay("Pages", {100, 100, 100, 100});
    client.addLayer();
    client.addLayer();
    // A new pane has one layer, and two more make pages 0 to 2. Value 3 is therefore the first
    // without a page.
    ASSERT_EQ(client.getLayerCount(), 3);
    set(four, 1);
    AM_View_Display& d = display(four);
    // The parameter already stands at 1, so attaching the pane must turn it to page 1 at once,
    // without waiting for the next change of value.
    d.setProperty("clientpane", 1, "Pages");
    EXPECT_EQ(d.getClientPane(), &client);
    EXPECT_EQ(client.getCurrentLayer(), 1);
    set(four, 2);
    EXPECT_EQ(client.getCurrentLayer(), 2);
    set(four, 3);
    EXPECT_EQ(client.getCurrentLayer(), 2) << "no fourth page";
    const std::vector<std::pair<int32_t, void*>> announced{{1, &client}, {2, &client}};
    // One message comes from attaching the pane and one from value 2. Value 3 finds no page and
    // must announce nothing.
    EXPECT_EQ(pages.heard, announced);
    std::string lines;
    d.outputProperties(&lines);
    EXPECT_NE(lines.find("name='clientpane' id='1' value='Pages'"), std::string::npos) << lines;

    // The capture has to exist before the property is set, since the warning is logged during that
    // call.
    qxr_test::LogCapture log;
    AM_View_Display& lost = display(four, {10, 40, 64, 12});
    lost.setProperty("clientpane", 1, "Missing");
    EXPECT_NE(log.text().find("WOOOPS... " + std::string(lost.getName()) +
                              " wants clientpane Missing, but it doesn't exist..."),
              std::string::npos);
    EXPECT_EQ(lost.getClientPane(), nullptr);
    set(four, 0);
    lost.mouseWheel(1, 0);
    EXPECT_FLOAT_EQ(provider.value(four), 1) << "it works on without the pane";
}

TEST_F(DisplayBeams, AttachPaneFromTheEditMenu)
{
    AM_View_Display& d = display(four);
    AM_View_Pane& client = overlay("Pages", {100, 100, 100, 100});
    client.addLayer();
    d.setEditMode(true);
    d.buildContextMenu({12, 12}, true);
    const AM_MenuEntry* entry = nullptr;
    // Menu entries are counted from 1 up to and including getLastMenuEntry, and an entry may have
    // no text, so both the entry and its text are tested before the comparison.
    for (int32_t i = 1; i <= menus().getLastMenuEntry(); ++i)
        if (const AM_MenuEntry* e = menus().getMenuEntry(i))
            if (e->text && std::string(e->text) == "Pages")
                entry = e;
    ASSERT_NE(entry, nullptr) << "a pane of two layers offers itself";
    choose(d, AM_MenuType_EditMenu, entry);
    EXPECT_EQ(d.getClientPane(), &client);
    // The pane is taken out of its parent before it is deleted, so that the parent keeps no
    // pointer to it. The display's own pointer is what the test is about: it must become null by
    // itself.
    client.unlink();
    delete &client;
    EXPECT_EQ(d.getClientPane(), nullptr) << "a pane that goes is forgotten";
}

TEST_F(DisplayBeams, DragPaintingSetsLikeNeighbours)
{
    AM_View_Display& first = display(cell1, {10, 100, 20, 12});
    AM_View_Display& second = display(cell2, {30, 100, 20, 12});
    AM_View_Display& other = display(cell3, {50, 100, 20, 12});
    // Bound to the same parameter as the second display, so range and name match and the height,
    // 14 against 12, is the one thing that can stop the painting.
    AM_View_Display& taller = display(cell2, {70, 100, 20, 14});
    (void)second;
    (void)other;
    (void)taller;
    first.setIterate(true);
    ASSERT_TRUE(first.mouseDown({15, 105}, 0));
    EXPECT_FLOAT_EQ(provider.value(cell1), 1);
    // The cells lie side by side, 20 wide, from x = 10: 35 falls in the second, 55 in the third
    // and 75 in the taller one.
    first.mouseDrag({35, 105}, 0);
    EXPECT_FLOAT_EQ(provider.value(cell2), 1) << "same size, range and first letter";
    set(cell2, 0);
    // The second cell was put back to 0 first; otherwise the 1 painted before would look like a
    // write through the taller display.
    first.mouseDrag({75, 105}, 0);
    EXPECT_FLOAT_EQ(provider.value(cell2), 0) << "another height";
    first.mouseDrag({55, 105}, 0);
    EXPECT_FLOAT_EQ(provider.value(cell3), 0) << "another range";
}

TEST_F(DisplayBeams, ACopyTakesTheSettings)
{
    AM_View_Display& d = display(four);
    d.setIterate(true);
    d.setDragMode(AM_View_Display::kForceDrag);
    d.setReverseMenu(true);
    d.setSortMenu(true);
    d.setOnOffFeedback(true);
    d.setInvisibleDefault(true);
    d.setFontSize(17.0f);
    auto* copy = dynamic_cast<AM_View_Display*>(d.clone(false, nullptr, 0, 20));
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->isIterating());
    EXPECT_EQ(copy->getDragMode(), AM_View_Display::kForceDrag);
    EXPECT_FLOAT_EQ(copy->getFontSize(), 17.0f);
    copy->connectParameterPort(0, provider.getParamInfo(four, false));
    set(four, 0);
    AM_AGG_Context context(100, 60);
    copy->draw(&context);
    int inked = 0;
    // The stride counts pixels, not bytes, so each step is 4 bytes and the fourth is the alpha. A
    // single pixel with any alpha counts as ink.
    for (int i = 0; i < context.getStride() * context.getHeight(); ++i)
        inked += context.getPixels()[static_cast<size_t>(i) * 4 + 3] != 0 ? 1 : 0;
    EXPECT_EQ(inked, 0) << "invisible at its default, like the display it was cloned from";
}

// The beam from a display to a destination: the wide stroke in the skin's
// "ModMatrixBeamOut", the thin one in 0xFFFFFFBB, the cross-hair at the
// pointer and the target's frame in "ModMatrixBeamOver".
TEST_F(DisplayBeams, APictureOfTheBeamAndItsCrosshair)
{
    // The colours are written as red, green, blue, alpha, while the context's pixels lie as blue,
    // green, red, alpha. So 0xFF3300FF is looked for below as a high p[2] and a low p[0].
    viewMan->addColour(new AM_Colour(viewMan.get(), "ModMatrixBeamOut", 0xFF3300FF));
    viewMan->addColour(new AM_Colour(viewMan.get(), "ModMatrixBeamOver", 0x00FF00FF));
    AM_View_Display& d = display(slot, {10, 10, 64, 12});
    bound<AM_View_Display>(cutoff, {150, 110, 40, 40}, 2);
    // The press is at the middle of the display and the drag ends at the middle of the target, so
    // the beam's midpoint is ((42 + 170) / 2, (16 + 130) / 2) = (106, 73), the pixel sampled
    // below.
    d.mouseDown({42, 16}, 0);
    d.mouseDrag({170, 130}, 0);
    ASSERT_NE(d.getBeamTarget(), nullptr);
    AM_AGG_Context context(220, 170);
    d.paintOverlay(&context, {0, 0, 220, 170});
    EXPECT_TRUE(qxr_test::writePng(std::string(QXR_TEST_OUTPUT_DIR) + "/display_beam.png",
                                   context.getPixels(), context.getWidth(), context.getHeight()));
    const auto pixel = [&](int x, int y)
    { return context.getPixels() + (static_cast<size_t>(y) * context.getStride() + x) * 4; };
    // The beam's middle: the thin light stroke over the wide one.
    const uint8_t* middle = pixel(106, 73);
    EXPECT_GT(middle[3], 0xA0);
    // Beside the thin stroke the skin's outer colour shows (red over blue).
    bool outer = false;
    // Five neighbouring pixels are tried and one match is enough, so the check does not depend on
    // exactly where smoothing ends the thin stroke.
    for (int dx = -2; dx <= 2; ++dx)
    {
        const uint8_t* p = pixel(106 + dx, 73);
        outer = outer || (p[2] > 0xC0 && p[0] < 0x60 && p[3] > 0x80); // BGRA
    }
    EXPECT_TRUE(outer) << "ModMatrixBeamOut";
    EXPECT_GT(pixel(170, 118)[3], 0x80) << "the upward stroke, 12 above the pointer";
    // The offset of 7 both ways is about 9.9 from the pointer, on the circle; the next check's
    // offset of 10 both ways is about 14.1, well outside it.
    EXPECT_GT(pixel(177, 137)[3], 0x40) << "the circle of radius 10";
    EXPECT_EQ(pixel(180, 120)[3], 0) << "outside the circle at 45 degrees";
    bool framed = false;
    // The target's left edge is at x = 150 and y = 140 lies between its top and bottom, so the
    // scan crosses the frame's left side.
    for (int x = 149; x <= 153; ++x)
        framed = framed || (pixel(x, 140)[1] > 0xC0 && pixel(x, 140)[2] < 0x60);
    EXPECT_TRUE(framed) << "the target's frame in ModMatrixBeamOver";
    d.mouseUp({170, 130}, 0);
}

} // namespace
