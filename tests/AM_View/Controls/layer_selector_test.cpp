// The layer selector over a fake engine with real panes: the cells a press
// hits, skip-selected, the wheel, the undo of a bound selector's wheel and
// double click, a parameter with a default entry and the stored default
// view, the context popup and always-sync, attaching panes, a selector
// without panes over named values, its script properties and what it
// draws.
#include "AM_View/AM_Colour.h"
#include "AM_View/AM_View_Pane.h"
#include "AM_View/Controls/AM_View_LayerSelector.h"
#include "AM_View/Controls/MenuRig.h"
#include "AudioModulesFrame/framework/AM_ObjectMessages.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace
{

// Fixture shared by the layer selector tests: a rig with menus, one module and four parameters
// whose ranges differ on purpose. A test builds panes and a selector on top, then presses, wheels
// or sends values, and reads the result back from the pane's current layer, the provider's value
// or the stored preference. Layer indices count from 0 while layer names count from 1, so index 2
// is "Layer 3".
class LayerSelectors : public qxr_test::MenuRig
{
protected:
    void SetUp() override
    {
        MenuRig::SetUp();
        module = provider.addModule("Main");
        // Ranges are minimum, maximum, default. Page matches three layers one to one. View has one
        // value more, -1, which stands for the default entry. Mode is for a selector without
        // panes. Shift starts at 1, so its value is the layer index plus one.
        page = id(provider.addParameter(module, "Page", AM_ParamType::kInteger, 0, 2, 0));
        view = id(provider.addParameter(module, "View", AM_ParamType::kInteger, -1, 2, -1));
        mode = id(provider.addParameter(module, "Mode", AM_ParamType::kInteger, 0, 3, 0));
        shifted = id(provider.addParameter(module, "Shift", AM_ParamType::kInteger, 1, 3, 1));
        provider.setValueNames(mode, {"Off", "Low", "Mid", "High"});
        openMenus();
        nameProduct();
    }
    // A pane with the layers "Layer 1" to "Layer n".
    AM_View_Pane& layeredPane(int32_t layers, const char* name)
    {
        // The pane lies at y 100, clear of the selector's strip at y 0 to 16, so a point at y 8
        // sent through the view manager lands on the selector.
        auto& p = add<AM_View_Pane>({0, 100, 200, 100});
        // Starts at 1 because a new pane already has its first layer: for three layers, two are
        // added.
        for (int32_t i = 1; i < layers; ++i)
            p.addLayer();
        // Adding layers may move the current one, so the pane is put back on layer 0, the starting
        // point the tests count on.
        p.setCurrentLayer(0);
        p.setName(name);
        return p;
    }
    // With no client the selector has no layers to show and falls back on the named values of its
    // parameter.
    AM_View_LayerSelector& selector(AM_ViewControl* client = nullptr)
    {
        auto& s = add<AM_View_LayerSelector>({0, 0, 200, 16});
        s.setEditMode(false);
        if (client)
            s.setClientPane(client, -1);
        return s;
    }
    // Gives the selector a grey border and black text, so that it draws
    // its cells and their names.
    void colour(AM_View_LayerSelector& s)
    {
        // The colours are handed to the view manager and not deleted here. Slot 1 of the selector
        // is the border, slot 2 the text.
        auto* border = new AM_Colour(viewMan.get(), nullptr, 0x808080FFu);
        auto* text = new AM_Colour(viewMan.get(), nullptr, 0x000000FFu);
        viewMan->addColour(border);
        viewMan->addColour(text);
        s.setColour(border, 1);
        s.setColour(text, 2);
    }
    std::string storedDefault(const AM_View_LayerSelector& s)
    {
        // The preference is filed under the selector's name. A missing one can come back as null,
        // which must not reach the std::string constructor, so it reads as empty text.
        const char* text = viewMan->getPreference(s.getName(), "default", 0);
        return text ? text : "";
    }

    int32_t module = 0, page = 0, view = 0, mode = 0, shifted = 0;
};

TEST_F(LayerSelectors, APressSelectsTheLayerOfItsCell)
{
    struct Case
    {
        bool skip;
        int32_t current;
        float x;
        int32_t selected;
    };
    // Three cells share 200 units, about 66 each, so x 100 falls in the middle one. With the
    // current layer skipped, two cells of about 100 remain: at layer 1 they stand for layers 0 and
    // 2, so x 150 selects 2; at layer 0 they stand for 1 and 2, so x 10 selects 1.
    const Case cases[] = {
        {false, 0, 10, 0},  {false, 0, 100, 1},
        {false, 0, 190, 2}, {true, 1, 150, 2}, // layers 0 and 2 share the strip
        {true, 1, 10, 0},   {true, 0, 10, 1},
    };
    for (const Case& c : cases)
    {
        // Each case gets a new pane and selector, so no layer or flag carries over. The repeated
        // name does no harm, as the pane is attached by pointer.
        AM_View_Pane& pane3 = layeredPane(3, "Pages");
        pane3.setCurrentLayer(c.current);
        AM_View_LayerSelector& s = selector(&pane3);
        s.skipSelected = c.skip ? 1 : 0;
        EXPECT_FALSE(s.mouseDown({c.x, 8}, 0));
        EXPECT_EQ(pane3.getCurrentLayer(), c.selected) << c.skip << " " << c.x;
    }
}

TEST_F(LayerSelectors, TheWheelStepsThroughTheLayersAndWraps)
{
    AM_View_Pane& pages = layeredPane(3, "Pages");
    AM_View_LayerSelector& s = selector(&pages);
    s.mouseWheel(1, 0);
    EXPECT_EQ(pages.getCurrentLayer(), 0) << "not scrolling";
    s.scrolling = 1;
    // Starting on the last layer makes the step forward wrap to 0, and the step back then wraps to
    // 2 again.
    pages.setCurrentLayer(2);
    s.mouseWheel(1, 0);
    EXPECT_EQ(pages.getCurrentLayer(), 0);
    s.mouseWheel(-1, 0);
    EXPECT_EQ(pages.getCurrentLayer(), 2);
}

TEST_F(LayerSelectors, ABoundSelectorsWheelAndDoubleClickAreEachAStepOfTheHistory)
{
    AM_View_Pane& pages = layeredPane(3, "Pages");
    AM_View_LayerSelector& s = selector(&pages);
    s.connectParameterPort(0, provider.getParamInfo(page, false));
    s.scrolling = 1;
    s.skipSelected = 1;
    // Layer 0 shown, the cells are layers 1 and 2: a click on the second
    // selects layer 2, and the same point then hits layer 1.
    AM_Point at{150, 8};
    // Events go through the view manager, whose undo is under test, not straight to the selector
    // as in the tests above.
    viewMan->handleMouseDown(at, 0);
    viewMan->handleMouseUp(at);
    ASSERT_FLOAT_EQ(provider.value(page), 2);
    viewMan->handleDoubleClick(at, 0);
    ASSERT_FLOAT_EQ(provider.value(page), 1);
    viewMan->undo();
    EXPECT_FLOAT_EQ(provider.value(page), 2) << "the double click is taken back";
    EXPECT_EQ(pages.getCurrentLayer(), 2);

    // Skip selected does not hold the wheel back: from layer 2 one notch forward wraps to 0.
    viewMan->handleMouseWheel(at, 0, 1.0f);
    ASSERT_FLOAT_EQ(provider.value(page), 0) << "wrapped";
    viewMan->undo();
    EXPECT_FLOAT_EQ(provider.value(page), 2) << "the notch is taken back";
}

TEST_F(LayerSelectors, ADefaultEntryAppliesTheStoredViewByName)
{
    AM_View_Pane& pages = layeredPane(3, "Pages");
    AM_View_LayerSelector& s = selector(&pages);
    s.connectParameterPort(0, provider.getParamInfo(view, false));
    // The value -1 lies below the layers and is taken as the default entry, so the selector's own
    // minimum becomes 0, the first layer.
    EXPECT_TRUE(s.hasDefault());
    EXPECT_FLOAT_EQ(s.minValue, 0.0f);
    viewMan->setPreference(s.getName(), "default", "Layer 3", 0, 0, true);
    qxr_test::LogCapture log;
    const float none = -1.0f;
    // The value -1 names no layer itself. The selector looks up the stored name, finds "Layer 3"
    // at index 2, shows it and sends 2 back to the parameter.
    s.setParameterValue(0, &none);
    EXPECT_EQ(pages.getCurrentLayer(), 2);
    EXPECT_FLOAT_EQ(provider.value(view), 2.0f) << "the layer goes out through the parameter";
    EXPECT_TRUE(log.contains("set to Layer 3"));

    // Moves the pane off layer 2 first, so that the out-of-range 7 is seen to leave layer 0 alone.
    const float first = 0.0f;
    s.setParameterValue(0, &first);
    EXPECT_EQ(pages.getCurrentLayer(), 0);
    const float beyond = 7.0f;
    s.setParameterValue(0, &beyond);
    EXPECT_EQ(pages.getCurrentLayer(), 0) << "a value outside the layers changes nothing";
}

TEST_F(LayerSelectors, TheContextPopupStoresTheDefaultViewUnlessAlwaysSynced)
{
    AM_View_Pane& pages = layeredPane(3, "Pages");
    AM_View_LayerSelector& s = selector(&pages);
    pages.setCurrentLayer(1);
    // Button 2 at x 190 is over the cell of layer 2, yet the pane stays on layer 1. The entry
    // chosen next therefore stores the layer shown, "Layer 2", not the one under the pointer.
    EXPECT_TRUE(s.mouseDown({190, 8}, 2));
    ASSERT_EQ(menus().shown, std::vector<int32_t>{AM_MenuType_ControlMenu});
    EXPECT_EQ(pages.getCurrentLayer(), 1) << "the popup does not switch";
    const AM_MenuEntry* entry = menus().entry("Set as Default View");
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(choose(s, AM_MenuType_ControlMenu, entry));
    EXPECT_EQ(storedDefault(s), "Layer 2");

    s.alwaysSyncToPrefs = 1;
    // The rig's list of shown menus keeps growing, so it is emptied to prove that this press opens
    // none. The same press now selects the layer and stores it at once.
    menus().shown.clear();
    s.mouseDown({190, 8}, 2);
    EXPECT_TRUE(menus().shown.empty());
    EXPECT_EQ(pages.getCurrentLayer(), 2);
    EXPECT_EQ(storedDefault(s), "Layer 3");
    s.mouseDown({10, 8}, 0);
    EXPECT_EQ(storedDefault(s), "Layer 1") << "every press rewrites the default";
}

TEST_F(LayerSelectors, TheViewInitialisedMessageRestoresTheStoredView)
{
    AM_View_Pane& pages = layeredPane(3, "Pages");
    AM_View_LayerSelector& s = selector(&pages);
    viewMan->setPreference(s.getName(), "default", "Layer 2", 0, 0, true);
    // A non-null argument holding 1 keeps the current layers. Only the later call with a null
    // argument applies the stored name.
    uint32_t keep = 1;
    s.receiveMessage(nullptr, AM_ViewMsg::kViewInitialized, 0, &keep);
    EXPECT_EQ(pages.getCurrentLayer(), 0) << "a restored session keeps its layers";
    s.receiveMessage(nullptr, AM_ViewMsg::kViewInitialized, 0, nullptr);
    EXPECT_EQ(pages.getCurrentLayer(), 1);
    // A stored name that matches no layer is ignored, and the pane stays on layer 1 from the step
    // before.
    viewMan->setPreference(s.getName(), "default", "No Such Layer", 0, 0, true);
    s.receiveMessage(nullptr, AM_ViewMsg::kViewInitialized, 0, nullptr);
    EXPECT_EQ(pages.getCurrentLayer(), 1);
}

TEST_F(LayerSelectors, ChoosingAnAttachedPaneAgainDetachesIt)
{
    AM_View_Pane& pages = layeredPane(3, "Pages");
    AM_View_Pane& other = layeredPane(3, "Other");
    AM_View_LayerSelector& s = selector(&pages);
    AM_MenuEntry attach;
    attach.command = AM_EditMenuCmd_Object;
    // The menu entry carries the pane itself as an integer, so the same entry serves to attach it
    // and, chosen again, to detach it.
    attach.data = reinterpret_cast<uintptr_t>(&other);
    EXPECT_TRUE(choose(s, AM_MenuType_EditMenu, &attach));
    EXPECT_EQ(s.getClientPane(1), &other);
    s.mouseDown({190, 8}, 0);
    EXPECT_EQ(other.getCurrentLayer(), 2) << "every client pane follows";
    EXPECT_TRUE(choose(s, AM_MenuType_EditMenu, &attach));
    EXPECT_EQ(s.getClientPane(1), nullptr);

    // These entries are looked up in the menu just built, unlike the handmade one above, so their
    // texts must match what the selector puts in its menu.
    s.buildContextMenu({}, true);
    for (const char* text : {"scrolling", "vertical", "skip selected"})
    {
        const AM_MenuEntry* tick = menus().entry(text);
        ASSERT_NE(tick, nullptr) << text;
        EXPECT_TRUE(choose(s, AM_MenuType_EditMenu, tick));
    }
    EXPECT_TRUE(s.scrolling && s.vertical && s.skipSelected);
}

// Attaching a pane to a bound selector shows the selector's layer on it:
// undo gives back the layer the pane showed before, redo the selector's.
TEST_F(LayerSelectors, UndoingAnAttachGivesThePaneItsLayerBack)
{
    AM_View_Pane& pages = layeredPane(3, "Pages");
    AM_View_Pane& other = layeredPane(3, "Other");
    AM_View_LayerSelector& s = selector(&pages);
    s.connectParameterPort(0, provider.getParamInfo(page, false));
    AM_Point at{190, 8};
    viewMan->handleMouseDown(at, 0);
    viewMan->handleMouseUp(at);
    ASSERT_FLOAT_EQ(provider.value(page), 2);
    // The pane must still show layer 0 before the attach, or the undo below would have no earlier
    // layer to give back.
    ASSERT_EQ(other.getCurrentLayer(), 0);
    AM_MenuEntry attach;
    attach.command = AM_EditMenuCmd_Object;
    attach.data = reinterpret_cast<uintptr_t>(&other);
    ASSERT_TRUE(choose(s, AM_MenuType_EditMenu, &attach));
    ASSERT_EQ(s.getClientPane(1), &other);
    ASSERT_EQ(other.getCurrentLayer(), 2);

    viewMan->undo();
    EXPECT_EQ(s.getClientPane(1), nullptr);
    EXPECT_EQ(other.getCurrentLayer(), 0);
    EXPECT_EQ(pages.getCurrentLayer(), 2) << "the selector's own pane is left alone";
    // The value staying at 2 shows that the undo took back the attach alone and not the click
    // before it.
    EXPECT_FLOAT_EQ(provider.value(page), 2);
    viewMan->redo();
    EXPECT_EQ(s.getClientPane(1), &other);
    EXPECT_EQ(other.getCurrentLayer(), 2);
}

TEST_F(LayerSelectors, AClientPaneThatGoesIsDetached)
{
    AM_View_Pane& pages = layeredPane(3, "Pages");
    AM_View_LayerSelector& s = selector(&pages);
    auto* other = &layeredPane(3, "Other");
    s.setClientPane(other, -1);
    ASSERT_EQ(s.getClientPane(1), other);
    // The pane is taken out of its parent before it is deleted. The selector must drop its pointer
    // by then, since the press below goes to every pane it still holds.
    other->unlink();
    delete other;
    EXPECT_EQ(s.getClientPane(1), nullptr);
    s.mouseDown({190, 8}, 0);
    EXPECT_EQ(pages.getCurrentLayer(), 2);
}

TEST_F(LayerSelectors, WithoutAPaneItSelectsTheNamedValuesOfItsParameter)
{
    AM_View_LayerSelector& s = selector();
    s.connectParameterPort(0, provider.getParamInfo(mode, false));
    ASSERT_EQ(s.getValueNameCount(), 4);
    // Four values share the strip at about 50 units each, so x 120 falls in the third cell, value
    // 2.
    EXPECT_FALSE(s.mouseDown({120, 8}, 0));
    EXPECT_FLOAT_EQ(provider.value(mode), 2.0f);

    colour(s);
    qxr_test::MeasuringContext context(200, 16);
    s.draw(&context);
    EXPECT_EQ(context.drawn, (std::vector<std::string>{"Off", "Low", "Mid", "High"}));
    ASSERT_EQ(context.places.size(), 4u);
    // The strip is inset by 1.5 at each side, which leaves 197 for four cells of 49.25: the second
    // name starts at 50.75.
    EXPECT_FLOAT_EQ(context.places[1].x, 1.5f + 197.0f / 4.0f);
    EXPECT_FLOAT_EQ(context.places[1].y, 1.5f - 2.0f);
}

// Without a pane, at its parameter's default entry (-1, none of the values
// listed) nothing is selected: with skip selected every value keeps a cell
// inside the strip, and a press sends the value of the cell pressed.
TEST_F(LayerSelectors, SkipSelectedWithNothingSelectedLeavesNoValueOut)
{
    AM_View_LayerSelector& s = selector();
    s.connectParameterPort(0, provider.getParamInfo(view, false));
    ASSERT_EQ(s.getValueNameCount(), 3);
    s.skipSelected = 1;
    const float none = -1.0f;
    s.setParameterValue(0, &none);
    colour(s);
    qxr_test::MeasuringContext context(200, 16);
    s.draw(&context);
    ASSERT_EQ(context.places.size(), 3u);
    // Three cells of about 65.67 put the last name at about 132.83. Were a value wrongly left out
    // of the count, two cells of 98.5 would push the third name to 198.5, off the end.
    EXPECT_FLOAT_EQ(context.places[2].x, 1.5f + 2.0f * 197.0f / 3.0f) << "the last cell fits";
    EXPECT_FALSE(s.mouseDown({10, 8}, 0));
    EXPECT_FLOAT_EQ(provider.value(view), 0.0f) << "the first cell sends the first value";
}

TEST_F(LayerSelectors, AParameterNotStartingAtZeroKeepsItsOffsetThroughPresses)
{
    AM_View_Pane& pages = layeredPane(3, "Pages");
    AM_View_LayerSelector& s = selector(&pages);
    s.connectParameterPort(0, provider.getParamInfo(shifted, false));
    // The press picks layer 2 and sends 2 + 1 = 3. When that value comes back the offset is taken
    // off again; without this the pane would leave layer 2.
    s.mouseDown({190, 8}, 0);
    EXPECT_FLOAT_EQ(provider.value(shifted), 3.0f);
    EXPECT_EQ(pages.getCurrentLayer(), 2) << "the echo of the value keeps the pressed layer";
    s.scrolling = 1;
    // From the last layer the wheel wraps to layer 0, sent as the parameter's minimum, 1.
    s.mouseWheel(1, 0);
    EXPECT_FLOAT_EQ(provider.value(shifted), 1.0f);
    EXPECT_EQ(pages.getCurrentLayer(), 0);
}

TEST_F(LayerSelectors, ScriptPropertiesNameThePanesAndTheFlags)
{
    AM_View_Pane& pages = layeredPane(3, "Pages");
    AM_View_LayerSelector& s = selector();
    s.setName("Tabs");
    qxr_test::LogCapture log;
    // An unknown pane name is logged and attaches nothing, so slot 0 is still free for the valid
    // name that follows.
    s.setProperty("clientpane", 0, "Nowhere");
    EXPECT_TRUE(log.contains("WOOOPS... Tabs wants clientpane Nowhere, but it doesn't exist..."));
    EXPECT_EQ(s.getClientPane(0), nullptr);
    s.setProperty("clientpane", 0, "Pages");
    s.setProperty("skipselected", 1, "yes");
    s.setProperty("scrolling", 1, "yes");
    s.setProperty("vertical", 1, "no");
    s.setProperty("throughMidiLearn", 0, "yes");
    EXPECT_EQ(s.getClientPane(0), &pages);
    EXPECT_TRUE(s.isThroughMidiLearn());
    std::string out;
    s.outputProperties(&out);
    EXPECT_NE(out.find("\nPROPERTY control='Tabs' name='clientpane' id='0' value='Pages'"),
              std::string::npos);
    EXPECT_NE(out.find("\nPROPERTY control='Tabs' name='skipselected' id='1' value='yes'"),
              std::string::npos);
    EXPECT_NE(out.find("\nPROPERTY control='Tabs' name='scrolling' id='1' value='yes'"),
              std::string::npos);
    // A flag that is off is not written at all, so only the flags set to yes appear in the output.
    EXPECT_EQ(out.find("name='vertical'"), std::string::npos);
    EXPECT_NE(out.find("\nPROPERTY control='Tabs' name='throughMidiLearn' id='0' value='yes'"),
              std::string::npos);
}

// A flag reads as yes in any letter case, as a hand-written skin or the
// skin's own yes/no record ("YES") spells it, and as no for anything else.
TEST_F(LayerSelectors, AFlagReadsAsYesInAnyLetterCase)
{
    AM_View_LayerSelector& s = selector();
    const auto flags = [&s]
    {
        return std::vector<bool>{s.skipSelected != 0, s.vertical != 0, s.scrolling != 0,
                                 s.isThroughMidiLearn()};
    };
    // The yes cases come first, so the first "no" has to turn flags off that are on. "yess" shows
    // that the whole word is compared, not just its start.
    const std::pair<const char*, bool> cases[] = {{"yes", true},   {"Yes", true}, {"YES", true},
                                                  {"no", false},   {"NO", false}, {"1", false},
                                                  {"yess", false}, {"", false}};
    for (const auto& [text, on] : cases)
    {
        SCOPED_TRACE(text);
        for (const char* name : {"skipselected", "vertical", "scrolling", "throughMidiLearn"})
            s.setProperty(name, 1, text);
        EXPECT_EQ(flags(), std::vector<bool>(4, on));
    }
}

} // namespace
