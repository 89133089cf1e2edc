// The skin editor's mode: selecting by calls and by presses (Shift, groups,
// the first click, Control clones, drag-selections), moves snapped to the
// root view's grid, the root view's grid and main menu, and edits that
// undo back to the skin as it was read and are written so that a fresh
// editor reads them back to the same skin.
#include "AM_View/AM_AGG_Context.h"
#include "AM_View/AM_Colour.h"
#include "AM_View/AM_UndoObject.h"
#include "AM_View/AM_View_IModalMessageBox.h"
#include "AM_View/AM_View_Pane.h"
#include "AM_View/GraphicsTestSupport.h"
#include "AM_View/SkinEditorRig.h"
#include "AudioModulesFrame/engine/AM_PluginDefinition.h"
#include "AudioModulesFrame/framework/ParamInfo.h"
#include "ObjectLibrary/AM_ValueToStringObject.h"
#include "support/FileSizeLimit.h"
#include "support/LogCapture.h"
#include "support/PngFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

using qxr_test::InspectedKnob;
using qxr_test::LogCapture;
using qxr_test::PropertyKnob;
using qxr_test::SkinEditorRig;

constexpr uint32_t kShift = 1;
constexpr uint32_t kControl = 4;
constexpr uint32_t kAlt = 8;

class SkinEditor : public SkinEditorRig
{
};

// A skin text without its last line, the view manager's object counter.
std::string withoutInstanceCount(const std::string& text)
{
    return text.substr(0, text.rfind("\n\nV_PROPERTY name='ObjectInstance'"));
}

TEST_F(SkinEditor, SelectControlRefusesImmutablesAndSkipsLockedControls)
{
    loadSkin();
    struct Case
    {
        const char* name;
        uint32_t addState;
        bool immutable;
        bool selected;
    };
    const Case cases[] = {
        {"k1", 0, false, true},
        {"k2", AM_ControlState::kLocked, false, false},
        {"inner", AM_ControlState::kNoLockEntry, false, false},
        {"*i*CtrlName", 0, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AM_ViewControl* target = control(c.name);
        ASSERT_NE(target, nullptr);
        target->setStateFlags(target->getStateFlags() | c.addState);
        LogCapture log;
        viewMan().selectControl(target, true);
        EXPECT_EQ(target->isSelected(), c.selected);
        EXPECT_EQ(log.contains("Can't select immutable control"), c.immutable);
    }
    viewMan().selectControl(&rootView(), true);
    EXPECT_FALSE(rootView().isSelected());
    EXPECT_EQ(selection(), std::vector<std::string>{"k1"});
    viewMan().selectControl(nullptr, true);
    EXPECT_TRUE(selection().empty());
    EXPECT_FALSE(control("k1")->isSelected());

    // A press is refused the same way: the writer would drop what it did.
    AM_ViewControl* k2 = control("k2");
    k2->setStateFlags(k2->getStateFlags() & ~AM_ControlState::kLocked);
    k2->setScriptFlags(true, true, false);
    const AM_Rect before = *k2->getRect();
    viewMan().setFirstClickEnabled(false);
    LogCapture log;
    EXPECT_FALSE(press({130, 50}));
    dragTo({150, 50});
    release({150, 50});
    EXPECT_TRUE(log.contains("Can't select immutable control"));
    EXPECT_TRUE(selection().empty());
    EXPECT_TRUE(*k2->getRect() == before);
}

TEST_F(SkinEditor, ConstructionHistoryIsOffWhileTwoControlsAreSelected)
{
    loadSkin();
    viewMan().setConstructionHistory(true);
    viewMan().selectControl(control("k1"), true);
    EXPECT_TRUE(viewMan().isConstructionHistoryOn());
    viewMan().selectControl(control("k2"), true);
    EXPECT_TRUE(viewMan().hasMultipleSelection());
    EXPECT_FALSE(viewMan().isConstructionHistoryOn());
    EXPECT_TRUE(viewMan().getConstructionHistorySetting());
    viewMan().selectControl(control("k2"), false);
    EXPECT_TRUE(viewMan().isConstructionHistoryOn());
}

TEST_F(SkinEditor, TheFirstPressOnlySelectsAndTheSecondDrags)
{
    loadSkin();
    const AM_Rect before = *control("k1")->getRect();
    EXPECT_TRUE(press({50, 50}));
    dragTo({70, 60});
    release({70, 60});
    EXPECT_EQ(selection(), std::vector<std::string>{"k1"});
    EXPECT_TRUE(*control("k1")->getRect() == before) << "the first press only selects";

    LogCapture log;
    EXPECT_TRUE(press({50, 50}));
    EXPECT_TRUE(log.contains("firstClickEnabled"));
    dragTo({70, 60});
    release({70, 60});
    EXPECT_EQ(control("k1")->getRect()->x, before.x + 20);
    EXPECT_EQ(control("k1")->getRect()->y, before.y + 10);

    viewMan().undo();
    EXPECT_TRUE(*control("k1")->getRect() == before);
}

TEST_F(SkinEditor, WithoutFirstClickThePressOnANewControlDragsIt)
{
    loadSkin();
    viewMan().setFirstClickEnabled(false);
    const float x = control("k2")->getRect()->x;
    EXPECT_TRUE(press({130, 50}));
    dragTo({140, 50});
    release({140, 50});
    EXPECT_EQ(control("k2")->getRect()->x, x + 10);
}

TEST_F(SkinEditor, ShiftTogglesAndItsDragSelectsOrDeselectsAtTheSameDepth)
{
    loadSkin();
    // Shift on an unselected control selects it and the drag adds k2.
    EXPECT_TRUE(press({50, 50}, kShift));
    dragTo({130, 50});
    dragTo({205, 105}); // the group pane: the same depth, added too
    release({205, 105});
    EXPECT_EQ(selection(), (std::vector<std::string>{"k1", "k2", "group"}));
    // A child of the group lies one level deeper and is passed over.
    EXPECT_TRUE(press({130, 50}, kShift));
    EXPECT_FALSE(control("k2")->isSelected());
    dragTo({50, 50});
    dragTo({215, 115}); // "inner" is deeper than k2: left alone
    release({215, 115});
    EXPECT_EQ(selection(), std::vector<std::string>{"group"});
    // Shift on the root view ends the press without a selection change.
    EXPECT_FALSE(press({500, 400}, kShift));
    release({500, 400});
    EXPECT_EQ(selection(), std::vector<std::string>{"group"});
}

// A control locked through its menu stays out of a selection that Shift or
// a drag-selection builds, as selectControl keeps it out, so that moving the
// selection leaves it where it is; Shift still takes it out of a selection
// that a press on it made.
TEST_F(SkinEditor, ShiftAndDragSelectionsPassOverALockedControl)
{
    loadSkin();
    menus().choices.push_back("locked");
    control("k2")->buildContextMenu({130, 50}, true);
    ASSERT_NE(control("k2")->getStateFlags() & AM_ControlState::kLocked, 0u);

    // A first press on k1 and its drag across k2 to the group pane (past
    // its child).
    EXPECT_TRUE(press({50, 50}));
    dragTo({130, 50});
    dragTo({290, 190});
    release({290, 190});
    EXPECT_EQ(selection(), (std::vector<std::string>{"k1", "group"}));
    viewMan().selectControl(nullptr, true);
    viewMan().selectControl(control("k1"), true);
    EXPECT_TRUE(press({130, 50}, kShift));
    release({130, 50});
    EXPECT_EQ(selection(), std::vector<std::string>{"k1"});
    viewMan().selectControl(control("group"), true);

    press({50, 50});
    dragTo({60, 55});
    release({60, 55});
    EXPECT_EQ(control("k1")->getRect()->x, 50.0f);
    EXPECT_EQ(*control("k2")->getRect(), (AM_Rect{120, 40, 48, 48})) << "locked: not moved";

    press({130, 50});
    release({130, 50});
    ASSERT_EQ(selection(), std::vector<std::string>{"k2"});
    press({130, 50}, kShift);
    release({130, 50});
    EXPECT_TRUE(selection().empty());
}

TEST_F(SkinEditor, APressOnAGroupChildDragsTheTopmostParent)
{
    loadSkin();
    viewMan().selectControl(control("group"), true);
    ASSERT_NE(control("inner")->getStateFlags() & AM_ControlState::kGroupMember, 0u);
    const AM_Rect group = *control("group")->getRect();
    const AM_Rect inner = *control("inner")->getRect();
    EXPECT_TRUE(press({215, 115}));
    EXPECT_EQ(viewMan().getCurrentControl(), control("group"));
    dragTo({235, 120});
    release({235, 120});
    EXPECT_EQ(control("group")->getRect()->x, group.x + 20);
    EXPECT_EQ(control("inner")->getRect()->x, inner.x + 20) << "the child moves with it";
    EXPECT_EQ(selection(), std::vector<std::string>{"group"});
}

TEST_F(SkinEditor, ControlDragDragsACopyAndUndoMovesItBackThenTakesItAway)
{
    loadSkin();
    viewMan().selectControl(control("k1"), true);
    viewMan().setCloneMode(1);
    control("k1")->connectParameterPort(0, descriptor("VCC", "Porta"));
    const std::string original = written();
    const AM_Rect source = *control("k1")->getRect();

    EXPECT_TRUE(press({50, 50}, kControl));
    AM_ViewControl* copy = viewMan().getCurrentControl();
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, control("k1"));
    dragTo({50, 110});
    release({50, 110});
    EXPECT_TRUE(*control("k1")->getRect() == source) << "the source stays in place";
    EXPECT_EQ(copy->getRect()->y, source.y + 60);
    EXPECT_EQ(copy->getPrototype(), control("k1"));
    EXPECT_EQ(selection(), std::vector<std::string>{copy->getName()});
    // Clone mode 1: the next parameter number.
    ASSERT_NE(copy->getParamInfo(0), nullptr);
    EXPECT_EQ(copy->getParamInfo(0)->ParamID, descriptor("VCC", "Porta")->ParamID + 1);
    EXPECT_EQ(qxr_test::occurrences(written(), "CONTROL type='InspectedKnob'"), 4u);

    viewMan().undo();
    EXPECT_EQ(copy->getRect()->y, source.y) << "the move goes back first";
    EXPECT_EQ(qxr_test::occurrences(written(), "CONTROL type='InspectedKnob'"), 4u);
    viewMan().undo();
    EXPECT_EQ(withoutInstanceCount(written()), withoutInstanceCount(original)) << "then the clone";
    viewMan().redo();
    viewMan().redo();
    EXPECT_EQ(qxr_test::occurrences(written(), "CONTROL type='InspectedKnob'"), 4u);
    EXPECT_EQ(copy->getRect()->y, source.y + 60);
}

TEST_F(SkinEditor, ControlAltClonesKeepTheSourcesParameters)
{
    loadSkin();
    control("k1")->connectParameterPort(0, descriptor("VCC", "Porta"));
    viewMan().setCloneMode(3);
    viewMan().selectControl(control("k1"), true);
    EXPECT_TRUE(press({50, 50}, kControl | kAlt));
    release({50, 50});
    AM_ViewControl* copy = viewMan().getFirstSelected();
    ASSERT_NE(copy, control("k1"));
    EXPECT_EQ(copy->getParamInfo(0), control("k1")->getParamInfo(0));
    EXPECT_FALSE(viewMan().isCloning());
}

// A control whose port shows its parameter through the value string its
// PARAMETER line names, copied with Control+Alt (the same parameter) or with
// a clone mode that binds the next parameter: the copy shows its value
// through the same value string, and its saved PARAMETER line names it,
// after an undo and a redo too.
TEST_F(SkinEditor, ACopyShowsItsValueThroughTheValueStringOfTheControlCopied)
{
    loadSkin();
    parse("PARAMETER control='k1' port='value' module='VCC' parameter='Porta' "
          "valuestring='percent'\n",
          true);
    const AM_ValueToStringObject* percent = control("k1")->getPort(0)->formatter;
    ASSERT_NE(percent, nullptr);
    ASSERT_STREQ(percent->getName(), "percent");
    viewMan().setCloneMode(1);
    for (const uint32_t modifiers : {kControl | kAlt, kControl})
    {
        SCOPED_TRACE((modifiers & kAlt) != 0 ? "the same parameter" : "the next parameter");
        viewMan().selectControl(nullptr, false);
        viewMan().selectControl(control("k1"), true);
        press({50, 50}, modifiers);
        release({50, 50});
        AM_ViewControl* copy = viewMan().getFirstSelected();
        ASSERT_NE(copy, control("k1"));
        const ParamInfo* shown = copy->getParamInfo(0);
        ASSERT_NE(shown, nullptr);
        ASSERT_EQ(shown == control("k1")->getParamInfo(0), (modifiers & kAlt) != 0);
        const auto expectPercent = [&]
        {
            EXPECT_EQ(copy->getPort(0)->formatter, percent);
            std::string own;
            copy->outputControl(&own);
            EXPECT_NE(
                own.find(std::string("parameter='") + shown->shortName + "' valuestring='percent'"),
                std::string::npos)
                << own;
        };
        expectPercent();
        viewMan().undo();
        viewMan().redo();
        expectPercent();
        viewMan().undo();
    }
}

// A control whose lines name an image, a colour, a parameter or a port the
// product lacks, copied with a Control press (alone or in the pane holding
// it): the copy's saved lines name them as the copied control's do, the PARAMETER
// lines only when the copy keeps its original's parameters (Control+Alt); undo takes
// the copy away and redo brings it back with them.
TEST_F(SkinEditor, ACopyKeepsTheNamesOfWhatTheProductLacks)
{
    loadSkin();
    for (const char* named : {"k1", "inner"})
        parse(std::string("PROPERTY control='") + named +
                  "' name='graphics' id='0' value='Missing Face.png'\n"
                  "PROPERTY control='" +
                  named +
                  "' name='colours' id='1' value='gone'\n"
                  "PARAMETER control='" +
                  named +
                  "' port='value' module='LFO9' parameter='Rate'\n"
                  "PARAMETER control='" +
                  named + "' port='depth' module='VCC' parameter='Porta'\n",
              true);
    viewMan().setCloneMode(1);
    const std::string original = written();
    struct Case
    {
        const char* selected;
        const char* named; // the control with the names, the selected one or in it
        AM_Point at;
        uint32_t modifiers;
    };
    const Case cases[] = {{"k1", "k1", {50, 50}, kControl},
                          {"k1", "k1", {50, 50}, kControl | kAlt},
                          {"group", "inner", {280, 180}, kControl},
                          {"group", "inner", {280, 180}, kControl | kAlt}};
    const std::string lines[] = {"name='graphics' id='0' value='Missing Face.png'",
                                 "name='colours' id='1' value='gone'",
                                 "port='value' module='LFO9' parameter='Rate'",
                                 "port='depth' module='VCC' parameter='Porta'"};
    for (const Case& c : cases)
    {
        const bool sameParameters = (c.modifiers & kAlt) != 0;
        SCOPED_TRACE(std::string(c.selected) + (sameParameters ? " with Alt" : ""));
        viewMan().selectControl(control(c.selected), true);
        press(c.at, c.modifiers);
        release(c.at);
        AM_ViewControl* copy = nullptr;
        forEachViewControl(viewMan().getRootPane(),
                           [&](AM_ViewControl* v)
                           {
                               if (v->getPrototype() == control(c.named) &&
                                   (v->getStateFlags() & AM_ControlState::kDeleted) == 0)
                                   copy = v;
                           });
        ASSERT_NE(copy, nullptr);
        const auto expectCopyLines = [&]
        {
            std::string own;
            copy->outputControl(&own);
            for (const std::string& line : lines)
                EXPECT_EQ(own.find(line) != std::string::npos, &line < &lines[2] || sameParameters)
                    << line << "\n"
                    << own;
        };
        expectCopyLines();
        EXPECT_EQ(qxr_test::occurrences(written(), lines[0]), 3u);
        viewMan().undo();
        EXPECT_EQ(withoutInstanceCount(written()), withoutInstanceCount(original));
        viewMan().redo();
        expectCopyLines();
        viewMan().undo();
    }
}

// A copied pane carries its layers: their names, the graphics of layers 1
// and up (found or only named), the flags the save writes and the current
// layer, on which the copies of its children show as the originals do.
TEST_F(SkinEditor, ACopiedPaneKeepsItsLayersAndTheirGraphics)
{
    loadSkin();
    parse("GRAPHIC name='ring' type='circ'\n"
          "PROPERTY control='group' name='layer' id='1' value='Back'\n"
          "PROPERTY control='group' name='graphics' id='1' value='Back.png'\n"
          "PROPERTY control='group' name='layer' id='2' value='Front'\n"
          "PROPERTY control='group' name='graphics' id='2' value='ring'\n"
          "PROPERTY control='group' name='movable' id='0' value='YES'\n"
          "PROPERTY control='group' name='RackMember' id='0' value='YES'\n",
          true);
    auto* group = dynamic_cast<AM_View_Pane*>(control("group"));
    ASSERT_NE(group, nullptr);
    control("inner")->setLayerMask(2);
    group->setCurrentLayer(1);
    ASSERT_TRUE(control("inner")->isVisible(false));
    const std::string original = written();
    // The pane's own lines after its CONTROL line, under the name "P".
    const auto paneLines = [](AM_ViewControl& pane)
    {
        std::string own;
        pane.outputControl(&own);
        own = own.substr(own.find("\nPROPERTY"));
        const std::string name = std::string("'") + pane.getName() + "'";
        for (size_t at = own.find(name); at != std::string::npos; at = own.find(name, at))
            own.replace(at, name.size(), "'P'");
        return own;
    };
    const std::string expected = paneLines(*group);
    for (const char* line :
         {"name='layer' id='1' value='Back'", "name='graphics' id='1' value='Back.png'",
          "name='graphics' id='2' value='ring'", "name='movable' id='0' value='YES'"})
        ASSERT_NE(expected.find(line), std::string::npos) << line << " in\n" << expected;

    viewMan().selectControl(group, true);
    press({280, 180}, kControl);
    release({280, 180});
    AM_View_Pane* copy = nullptr;
    AM_ViewControl* innerCopy = nullptr;
    forEachViewControl(viewMan().getRootPane(),
                       [&](AM_ViewControl* v)
                       {
                           if ((v->getStateFlags() & AM_ControlState::kDeleted) != 0)
                               return;
                           if (v->getPrototype() == group)
                               copy = dynamic_cast<AM_View_Pane*>(v);
                           if (v->getPrototype() == control("inner"))
                               innerCopy = v;
                       });
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(innerCopy, nullptr);
    const auto expectCopy = [&]
    {
        EXPECT_EQ(paneLines(*copy), expected);
        EXPECT_EQ(copy->getCurrentLayer(), 1);
        EXPECT_EQ(copy->getLayerGraphic(2), viewMan().findGraphic("ring"));
        EXPECT_TRUE(copy->isMovable());
        EXPECT_TRUE(copy->isRackMember());
        EXPECT_EQ(innerCopy->getLayerMask(), 2u);
        EXPECT_TRUE(innerCopy->isVisible(false)) << "the copy's child shows on the copy's layer 1";
    };
    expectCopy();
    viewMan().undo();
    EXPECT_EQ(withoutInstanceCount(written()), withoutInstanceCount(original));
    viewMan().redo();
    expectCopy();
    viewMan().undo();
    EXPECT_EQ(withoutInstanceCount(written()), withoutInstanceCount(original));
}

// A collapsed "CollPane" copies as a collapsed "CollPane" (the type its
// saved lines name), without shrinking the parent a second time.
TEST_F(SkinEditor, ACopiedCollapsedPaneStaysACollapsedCollPane)
{
    loadSkin();
    parse("CONTROL type='CollPane' name='fold' bounds='300 100 60 50' parent='Main'\n"
          "PROPERTY control='fold' name='layer' id='0' value='-'\n",
          true);
    auto* fold = dynamic_cast<AM_View_Pane*>(control("fold"));
    ASSERT_NE(fold, nullptr);
    ASSERT_TRUE(fold->isCollapsed());
    const float mainHeight = control("Main")->getRect()->h;
    viewMan().selectControl(fold, true);
    ASSERT_NE(fold->clone(false, nullptr, 0, 0), nullptr);
    AM_View_Pane* copy = nullptr;
    forEachViewControl(viewMan().getRootPane(),
                       [&](AM_ViewControl* v)
                       {
                           if (v->getPrototype() == fold)
                               copy = dynamic_cast<AM_View_Pane*>(v);
                       });
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->isCollapsed());
    EXPECT_STREQ(copy->getTypeName(), "CollPane");
    EXPECT_EQ(control("Main")->getRect()->h, mainHeight);
}

// A control that listens to another, copied with a Control press alone,
// with the control it listens to (made before it) or in a pane with it (made
// after it), listens where the copied control listens, or to the copy of
// the control copied with it, hears it and writes its LISTENER line; one
// whose LISTENER line names a control the skin lacks writes that line too,
// and one that listens to its own port listens to its own (which it does
// not hear: a port's value goes to the other controls).
// The copied control keeps its own link; undo takes the copies away, redo
// brings them back linked, and the history dropped after an undo leaves the
// controls copied listening.
TEST_F(SkinEditor, ACopyListensWhereTheCopiedControlListens)
{
    loadSkin();
    parse("CONTROL type='PropertyKnob' name='src' bounds='20 210 40 40' parent='Main'\n"
          "CONTROL type='PropertyKnob' name='dst' bounds='80 210 40 40' parent='Main'\n"
          "CONTROL type='Pane' name='pair' bounds='140 205 150 80' parent='Main'\n"
          "CONTROL type='PropertyKnob' name='hears' bounds='10 10 40 40' parent='pair'\n"
          "CONTROL type='PropertyKnob' name='says' bounds='60 10 40 40' parent='pair'\n"
          "CONTROL type='PropertyKnob' name='lost' bounds='300 220 40 40' parent='Main'\n"
          "CONTROL type='PropertyKnob' name='self' bounds='350 220 40 40' parent='Main'\n"
          "LISTENER control='dst' port='follow' listento='src' extport='value'\n"
          "LISTENER control='hears' port='follow' listento='says' extport='value'\n"
          "LISTENER control='lost' port='follow' listento='gone' extport='value'\n"
          "LISTENER control='self' port='follow' listento='self' extport='value'\n",
          true);
    viewMan().getEditRoot()->showForLayer(true, kAllLayers, false);
    const std::string original = written();
    // The live copy of the named control, or null.
    const auto copyOf = [&](const char* name)
    {
        AM_ViewControl* made = nullptr;
        forEachViewControl(viewMan().getRootPane(),
                           [&](AM_ViewControl* v)
                           {
                               if (v->getPrototype() == control(name) &&
                                   (v->getStateFlags() & AM_ControlState::kDeleted) == 0)
                                   made = v;
                           });
        return made;
    };
    struct Case
    {
        std::vector<const char*> selected;
        AM_Point at;
        const char* listener;
        const char* provider; // as the listener's LISTENER line names it
        bool providerCopied;  // the copy listens to the provider's copy
    };
    const Case cases[] = {{{"dst"}, {100, 230}, "dst", "src", false},
                          {{"src", "dst"}, {100, 230}, "dst", "src", true},
                          {{"pair"}, {265, 270}, "hears", "says", true},
                          {{"lost"}, {320, 240}, "lost", "gone", false},
                          {{"self"}, {370, 240}, "self", "self", true}};
    for (const Case& c : cases)
    {
        std::string copied;
        for (const char* name : c.selected)
            copied += std::string(" ") + name;
        SCOPED_TRACE("copied:" + copied);
        // A control does not hear its own port: the message goes to the
        // others.
        const bool hears = std::strcmp(c.listener, c.provider) != 0;
        viewMan().selectControl(nullptr, false);
        for (const char* name : c.selected)
            viewMan().selectControl(control(name), true);
        press(c.at, kControl);
        release(c.at);
        const auto expectCopy = [&]
        {
            auto* copy = dynamic_cast<PropertyKnob*>(copyOf(c.listener));
            ASSERT_NE(copy, nullptr);
            AM_ViewControl* provider = c.providerCopied ? copyOf(c.provider) : control(c.provider);
            const std::string line =
                std::string("LISTENER control='") + copy->getName() + "' port='follow' listento='" +
                (provider ? provider->getName() : c.provider) + "' extport='value'";
            EXPECT_EQ(qxr_test::occurrences(written(), line), 1u) << line << "\n" << written();
            if (!provider)
                return;
            EXPECT_EQ(copy->getListenerLink(0), provider->getPort(0));
            EXPECT_EQ(control(c.listener)->getListenerLink(0), control(c.provider)->getPort(0));
            if (!hears)
                return;
            copy->heard.clear();
            const float value = 0.25f;
            provider->setParameterValue(0, &value);
            EXPECT_EQ(copy->heard, std::vector<float>{0.25f});
        };
        expectCopy();
        viewMan().undo();
        EXPECT_EQ(withoutInstanceCount(written()), withoutInstanceCount(original));
        viewMan().redo();
        expectCopy();
        viewMan().undo();
        EXPECT_EQ(withoutInstanceCount(written()), withoutInstanceCount(original));
        // The copies go for good; the controls copied still hear.
        viewMan().flushUndoHistory();
        auto* listener = dynamic_cast<PropertyKnob*>(control(c.listener));
        listener->heard.clear();
        const float value = 0.5f;
        if (AM_ViewControl* provider = control(c.provider))
            provider->setParameterValue(0, &value);
        EXPECT_EQ(listener->heard.size(), control(c.provider) && hears ? 1u : 0u);
    }
}

// A listening control taken out of the skin, deleted or a copy undone, hears
// nothing of the control it listened to (a deleted segment envelope would
// still change its shape, a deleted colour view its colour) until an undo
// or a redo brings it back, listening as before.
TEST_F(SkinEditor, AListenerTakenOutOfTheSkinHearsNothingUntilItIsBack)
{
    loadSkin();
    parse("CONTROL type='PropertyKnob' name='src' bounds='20 210 40 40' parent='Main'\n"
          "CONTROL type='PropertyKnob' name='dst' bounds='80 210 40 40' parent='Main'\n"
          "LISTENER control='dst' port='follow' listento='src' extport='value'\n",
          true);
    viewMan().getEditRoot()->showForLayer(true, kAllLayers, false);
    viewMan().selectControl(control("dst"), true);
    press({100, 230}, kControl);
    release({100, 230});
    auto* copy = dynamic_cast<PropertyKnob*>(viewMan().getFirstSelected());
    ASSERT_TRUE(copy && copy->getPrototype() == control("dst"));
    auto* dst = dynamic_cast<PropertyKnob*>(control("dst"));
    control("dst")->deleteControl();
    viewMan().endUndo();
    // Who hears a value the provider shows.
    const auto hearing = [&]
    {
        dst->heard.clear();
        copy->heard.clear();
        const float value = 0.75f;
        control("src")->setParameterValue(0, &value);
        return std::vector<size_t>{dst->heard.size(), copy->heard.size()};
    };
    EXPECT_EQ(hearing(), (std::vector<size_t>{0, 1})) << "the deleted control";
    viewMan().undo();
    EXPECT_EQ(hearing(), (std::vector<size_t>{1, 1})) << "the deletion undone";
    viewMan().undo();
    EXPECT_EQ(hearing(), (std::vector<size_t>{1, 0})) << "the copy undone";
    viewMan().redo();
    EXPECT_EQ(hearing(), (std::vector<size_t>{1, 1})) << "the copy redone";
}

// A listener linked to another provider from the "Listeners" menu: one undo
// gives the link before back, and with it what the listener hears.
TEST_F(SkinEditor, UndoOfAListenerLinkChosenFromTheMenuGivesTheLinkBefore)
{
    loadSkin();
    parse("CONTROL type='PropertyKnob' name='_a' bounds='20 210 40 40' parent='Main'\n"
          "CONTROL type='PropertyKnob' name='_b' bounds='80 210 40 40' parent='Main'\n"
          "CONTROL type='PropertyKnob' name='dst' bounds='140 210 40 40' parent='Main'\n"
          "LISTENER control='dst' port='follow' listento='_a' extport='value'\n",
          true);
    viewMan().getEditRoot()->showForLayer(true, kAllLayers, false);
    auto* dst = dynamic_cast<PropertyKnob*>(control("dst"));
    AM_ViewControl* a = control("_a");
    AM_ViewControl* b = control("_b");
    ASSERT_TRUE(dst && a && b);
    ASSERT_EQ(dst->getListenerLink(0), a->getPort(0));
    const std::string before = written();
    dst->buildContextMenu({150, 220}, true);
    const qxr_test::MenuViewMan::Shown& menu = menus().lastMenu();
    size_t chosen = 0;
    for (size_t i = 1; i < menu.entries.size(); ++i)
        if (menu.entries[i].data == reinterpret_cast<uint64_t>(b->getPort(0)))
            chosen = i;
    ASSERT_GT(chosen, 0u) << "the menu offers _b's value";
    const AM_MenuEntry entry = menu.entries[chosen];
    dst->handleMenuCommand({}, AM_MenuType_EditMenu, static_cast<int32_t>(chosen), &entry);
    ASSERT_EQ(dst->getListenerLink(0), b->getPort(0));
    // Who of the two providers the listener hears.
    const auto hearing = [&]
    {
        std::vector<size_t> heard;
        for (AM_ViewControl* provider : {a, b})
        {
            dst->heard.clear();
            const float value = 0.75f;
            provider->setParameterValue(0, &value);
            heard.push_back(dst->heard.size());
        }
        return heard;
    };
    EXPECT_EQ(hearing(), (std::vector<size_t>{0, 1})) << "linked to _b";
    viewMan().undo();
    EXPECT_EQ(dst->getListenerLink(0), a->getPort(0));
    EXPECT_EQ(hearing(), (std::vector<size_t>{1, 0})) << "the link undone";
    EXPECT_EQ(written(), before);
    viewMan().redo();
    EXPECT_EQ(dst->getListenerLink(0), b->getPort(0));
    EXPECT_EQ(hearing(), (std::vector<size_t>{0, 1})) << "the link redone";
}

TEST_F(SkinEditor, MovesSnapToTheGridWithinSevenUnitsPastALine)
{
    loadSkin();
    rootView().setGridOn(true);
    struct Case
    {
        float x;
        float offsetX;
        bool snaps;
    };
    const Case cases[] = {
        {47, -7, true}, {52, 0, false}, {40, 0, true}, {-47, 7, true}, {7.5f, -7.5f, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.x);
        AM_Point offset;
        EXPECT_EQ(rootView().snapToGrid({c.x, 33}, offset), c.snaps);
        EXPECT_EQ(offset.x, c.offsetX);
        EXPECT_EQ(offset.y, 0) << "33 is 13 past 20";
    }
    AM_Point offset;
    EXPECT_TRUE(rootView().snapToGrid({52, 61}, offset)) << "y snapped";
    EXPECT_EQ(offset.y, -1);
    rootView().setGridOn(false);
    EXPECT_FALSE(viewMan().snapToGrid({47, 47}, offset));

    // A knob at x 40 dragged 5 snaps back to 40; dragged 9 it lands on 49.
    rootView().setGridOn(true);
    viewMan().setFirstClickEnabled(false);
    ASSERT_EQ(control("k1")->getRect()->x, 40);
    press({60, 60});
    dragTo({65, 60});
    EXPECT_EQ(control("k1")->getRect()->x, 40);
    dragTo({69, 60});
    release({69, 60});
    EXPECT_EQ(control("k1")->getRect()->x, 49);
    EXPECT_NE(written().find("name='k1' bounds='49.00 40.00 48.00 48.00'"), std::string::npos);
    EXPECT_STREQ(viewMan().getValueHint(1)->valueText, "x/y 49/40 w/h 48x48");
}

TEST_F(SkinEditor, EdgeDragsResizeAndStopAtSixUnits)
{
    loadSkin();
    viewMan().setFirstClickEnabled(false);
    // The right edge's handle of k1 (40, 40, 48 × 48) lies at x 81 to 88.
    press({86, 64});
    dragTo({41, 64});
    release({41, 64});
    EXPECT_EQ(control("k1")->getRect()->w, 6);
    EXPECT_EQ(control("k1")->getRect()->x, 40);
    viewMan().undo();
    EXPECT_EQ(control("k1")->getRect()->w, 48);
}

TEST_F(SkinEditor, SetEditModeSwitchesTheMainPaneAndTheRootViewsBackground)
{
    loadSkin();
    viewMan().setEditMode(false);
    EXPECT_FALSE(viewMan().isEditMode());
    EXPECT_EQ(control("inner")->getStateFlags() & AM_ControlState::kEditMode, 0u);
    EXPECT_EQ(rootView().getStateFlags() & AM_ControlState::kEditMode, 0u);
    // Outside edit mode a press on the background reaches every control.
    click({500, 400});
    EXPECT_EQ(knob("k1").rootPresses, 1);
    viewMan().setEditMode(true);
    viewMan().setEditMode(true);
    EXPECT_TRUE(viewMan().isEditMode());
    EXPECT_NE(control("inner")->getStateFlags() & AM_ControlState::kEditMode, 0u);
}

TEST_F(SkinEditor, MessageSixtyFourTogglesTheGridAndSaysSo)
{
    loadSkin();
    const char* const expected[] = {"Grid ON", "Grid OFF"};
    for (const char* text : expected)
    {
        rootView().receiveMessage(nullptr, AM_ViewMsg::kToggleGrid, 0, nullptr);
        const AM_ValueHint* hint = viewMan().getValueHint(1);
        EXPECT_STREQ(hint->longName, text);
        EXPECT_STREQ(hint->valueText, "pix: 20");
        EXPECT_EQ(hint->shown, 1);
    }
    EXPECT_FALSE(rootView().isGridOn());
}

TEST_F(SkinEditor, TheMainMenuOffersTheSettingsAndRunsThem)
{
    loadSkin();
    constexpr uint32_t kChecked = 0x60000;
    rootView().buildContextMenu({10, 10}, true);
    const qxr_test::MenuViewMan::Shown& menu = menus().lastMenu();
    EXPECT_EQ(menu.context, AM_MenuType_EditMenu);
    EXPECT_EQ(menu.texts[1], "root");
    EXPECT_EQ(menu.flagsOf("20px") & kChecked, kChecked) << "a new root view's spacing";
    EXPECT_EQ(menu.flagsOf("21px") & kChecked, 0x20000u);
    EXPECT_EQ(menu.flagsOf("First Click") & kChecked, kChecked);
    EXPECT_TRUE(menu.has("back to edit"));
    EXPECT_FALSE(menu.has("save changes"));
    EXPECT_TRUE(menu.has("next Module"));
    EXPECT_FALSE(menu.has("eek"));

    struct Step
    {
        const char* entry;
        const char* logged;
    };
    const Step steps[] = {{"show Grid", nullptr},
                          {"12px", nullptr},
                          {"Param +3", "cloning mode Param +3"},
                          {"Live Scale", nullptr},
                          {"First Click", nullptr},
                          {"Construction History", nullptr},
                          {"Inspector", "fake inspector i pressed"},
                          {"Undo", nullptr},
                          {"back to edit", nullptr}};
    LogCapture log;
    for (const Step& step : steps)
    {
        menus().choices.push_back(step.entry);
        rootView().buildContextMenu({10, 10}, true);
        if (step.logged)
        {
            EXPECT_TRUE(log.contains(step.logged)) << step.entry;
        }
    }
    EXPECT_TRUE(rootView().isGridOn());
    EXPECT_EQ(rootView().getGridSpacing(), 12);
    EXPECT_EQ(viewMan().getCloneMode(), 3u);
    EXPECT_FALSE(viewMan().isLiveScale());
    EXPECT_FALSE(viewMan().isFirstClickEnabled());
    EXPECT_TRUE(viewMan().getConstructionHistorySetting());
    EXPECT_FALSE(viewMan().isEditMode()) << "back to edit switches to the preview";
    ASSERT_EQ(menus().keys.size(), 2u);
    EXPECT_EQ(menus().keys[0], std::make_pair(int32_t{'i'}, 0u));
    EXPECT_EQ(menus().keys[1], std::make_pair(int32_t{'u'}, kAlt));
}

// The main menu's entries that stand for the editing keys are greyed while
// their key would do nothing: "Undo" and "Redo" without a step to take,
// "Delete Selection", "+" and "-" without a selection. "+" and "-" step the
// first selected control, not the root view that the press on it made the
// focus.
TEST_F(SkinEditor, TheMainMenusKeyEntriesAreGreyedWhileTheyWouldDoNothing)
{
    loadSkin();
    constexpr uint32_t kGreyed = 0x400000;
    constexpr uint32_t kSeparator = 0x80000;
    const std::vector<std::string> keyEntries{"Undo", "Redo", "Delete Selection", "+", "-"};
    // The greyed ones among them (a separator's text is "-" too).
    auto greyed = [&]
    {
        rootView().buildContextMenu({10, 10}, true);
        const qxr_test::MenuViewMan::Shown& menu = menus().lastMenu();
        std::vector<std::string> names;
        for (size_t i = 1; i < menu.texts.size(); ++i)
            if (std::find(keyEntries.begin(), keyEntries.end(), menu.texts[i]) !=
                    keyEntries.end() &&
                (menu.entries[i].flags & (kGreyed | kSeparator)) == kGreyed)
                names.push_back(menu.texts[i]);
        return names;
    };
    using Names = std::vector<std::string>;
    EXPECT_EQ(greyed(), (Names{"Undo", "Redo", "Delete Selection", "+", "-"}));
    EXPECT_EQ(menus().lastMenu().flagsOf("Inspector") & kGreyed, 0u);

    viewMan().selectControl(control("k1"), true);
    rootView().setTransform({10, 0, 100, 100});
    viewMan().performCommand(AM_fourCharCode("xfrm"), nullptr);
    EXPECT_EQ(greyed(), (Names{"Redo"}));
    viewMan().undo();
    EXPECT_EQ(greyed(), (Names{"Undo"}));

    viewMan().setCurrentControl(&rootView());
    menus().choices.push_back("+");
    rootView().buildContextMenu({10, 10}, true);
    ASSERT_EQ(menus().keys.size(), 1u);
    EXPECT_EQ(menus().keys[0].first, int32_t{'+'});
    EXPECT_EQ(viewMan().getCurrentControl(), control("k1")) << "the key's focus";
}

TEST_F(SkinEditor, UnsavedEditsOfferSavingWhichWritesTheSkin)
{
    loadSkin();
    const std::string path = script("Skin.txt", "");
    viewMan().setCurrentSetupPath(path);
    viewMan().setUnsavedEdits(true);
    menus().choices.push_back("save changes");
    rootView().buildContextMenu({10, 10}, true);
    EXPECT_TRUE(menus().lastMenu().has("check out"));
    EXPECT_NE(qxr_test::readFile(path).find("name='k1'"), std::string::npos);
    EXPECT_FALSE(viewMan().hasUnsavedEdits());
}

// Whether the skin differs from its saved file follows what a step of the
// history changes, not the mode it is taken in: a move undone after leaving
// the skin editor changes the skin (the menu offers saving it), a knob's
// turn undone in the skin editor changes only the sound.
TEST_F(SkinEditor, AnUndoneStepMarksTheSkinUnsavedOnlyWhenItChangesTheSkin)
{
    loadSkin();
    viewMan().setCurrentSetupPath(script("Skin.txt", ""));
    AM_ViewControl* k2 = control("k2");
    k2->recordUndo("move", 1, false, false);
    k2->moveBy(5, 0, false, false);
    viewMan().endUndo();
    ASSERT_TRUE(viewMan().saveSetup());
    viewMan().setEditMode(false);
    viewMan().undo();
    EXPECT_TRUE(viewMan().hasUnsavedEdits()) << "the move undone in the play view";

    viewMan().redo();
    ASSERT_TRUE(viewMan().saveSetup());
    const float glide = 40;
    viewMan().beginUndo(new AM_ViewControl_ParameterUndo(&viewMan(), "Change Parameter",
                                                         descriptor("VCC", "Porta"), nullptr));
    provider().view_setParameter(id("VCC", "Porta"), &glide);
    viewMan().endUndo();
    viewMan().setEditMode(true);
    viewMan().undo();
    EXPECT_NE(engine->getParameterValue(id("VCC", "Porta"), false), glide);
    EXPECT_FALSE(viewMan().hasUnsavedEdits()) << "a sound's step undone in the skin editor";
}

// A full disk: the skin cannot be written, so the script on disk stays as it
// was, the edits stay unsaved (the menu offers saving again) and the
// designer is told where the skin could not go.
TEST_F(SkinEditor, ASaveThatCannotBeWrittenKeepsTheOldScriptAndSaysSo)
{
    loadSkin();
    const std::string path = script("Skin.txt", "CONTROL type='Pane' name='old'\n");
    viewMan().setCurrentSetupPath(path);
    viewMan().setUnsavedEdits(true);
    menus().choices.push_back("save changes");
    {
        qxr_test::FileSizeLimit fullDisk(64);
        rootView().buildContextMenu({10, 10}, true);
    }
    EXPECT_EQ(qxr_test::readFile(path), "CONTROL type='Pane' name='old'\n");
    EXPECT_TRUE(viewMan().hasUnsavedEdits());
    viewMan().timer();
    const AM_View_IModalMessageBox* box = viewMan().getCurrentModalBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getHeadline(), "Skin not saved");
    EXPECT_NE(box->getMessage().find(path), std::string::npos) << box->getMessage();
}

// A skin installed from someone else and kept read-only, as a file or as a
// whole folder: "save changes" leaves it as it came and says so, where the
// save's rename would have replaced it all the same. A pane's script is
// not added to the folder kept either.
TEST_F(SkinEditor, ASaveOfAReadOnlySkinKeepsItAndSaysSo)
{
    namespace fs = std::filesystem;
    loadSkin();
    const fs::perms readOnly = fs::perms::owner_read | fs::perms::group_read |
                               fs::perms::others_read | fs::perms::owner_exec |
                               fs::perms::group_exec | fs::perms::others_exec;
    const std::string path = script("Skin.txt", "CONTROL type='Pane' name='old'\n");
    struct Case
    {
        const char* what;
        std::string protectedPath;
        bool folder;
    };
    for (const Case& c : {Case{"the file", path, false}, Case{"its folder", scripts, true}})
    {
        SCOPED_TRACE(c.what);
        const fs::perms before = fs::status(c.protectedPath).permissions();
        fs::permissions(c.protectedPath, readOnly);
        viewMan().setCurrentSetupPath(path);
        viewMan().setUnsavedEdits(true);
        menus().choices.push_back("save changes");
        rootView().buildContextMenu({10, 10}, true);
        const bool paneSaved = c.folder && viewMan().savePaneScript(&rootView());
        fs::permissions(c.protectedPath, before);

        EXPECT_EQ(qxr_test::readFile(path), "CONTROL type='Pane' name='old'\n");
        EXPECT_FALSE(paneSaved);
        EXPECT_FALSE(fs::exists(scripts + "/Skinroot.txt"));
        EXPECT_TRUE(viewMan().hasUnsavedEdits());
        viewMan().timer();
        // A box for the skin, and one for the pane in the folder kept.
        for (int box = 0; box < (c.folder ? 2 : 1); ++box)
        {
            AM_View_IModalMessageBox* shown = viewMan().getCurrentModalBox();
            ASSERT_NE(shown, nullptr);
            EXPECT_EQ(shown->getHeadline(), "Skin not saved");
            EXPECT_NE(shown->getMessage().find("read-only"), std::string::npos)
                << shown->getMessage();
            shown->onConfirmButtonClicked();
            viewMan().timer();
        }
        EXPECT_EQ(viewMan().getCurrentModalBox(), nullptr);
    }
}

TEST_F(SkinEditor, ViewInitialisedBindsTheInspectorsSettingFields)
{
    loadSkin();
    parse(R"(
CONTROL type='EditMenus' name='*i*GridMenu' bounds='0 500 60 12' parent='Inspector'
CONTROL type='EditMenus' name='*i*GridSwitch' bounds='60 500 60 12' parent='Inspector'
CONTROL type='EditMenus' name='*i*CloneMode' bounds='120 500 60 12' parent='Inspector'
)",
          false);
    viewMan().sendMessage(AM_ViewKind::kControl, AM_ViewMsg::kViewInitialized, 0, nullptr);
    AM_View_EditMenus& grid = field("*i*GridMenu");
    EXPECT_STREQ(grid.getCaption(), "Grid px");
    EXPECT_EQ(grid.getFieldValue(), 20);
    EXPECT_EQ(grid.getMinimum(), 8);
    EXPECT_EQ(grid.getMaximum(), 32);
    // The switch toggles the grid on a click.
    field("*i*GridSwitch").mouseDown({}, 0);
    EXPECT_TRUE(rootView().isGridOn());
    char text[64];
    field("*i*GridSwitch").formatValue(text, sizeof text);
    EXPECT_STREQ(text, "on");
    menus().choices.push_back("next Module");
    field("*i*CloneMode").mouseDown({}, 0);
    EXPECT_EQ(viewMan().getCloneMode(), 17u);
}

// Edits of every kind in the skin editor, written, read back by a fresh
// editor, and undone back to the skin as it was read.
TEST_F(SkinEditor, EditsAreWrittenReadBackAndUndoneToTheStart)
{
    loadSkin();
    const std::string original = written();
    viewMan().setFirstClickEnabled(false);
    // A move, a clone, a colour through the inspector's menu, a property
    // through its field.
    press({50, 50});
    dragTo({60, 70});
    release({60, 70});
    press({130, 50}, kControl);
    dragTo({130, 150});
    release({130, 150});
    viewMan().selectControl(nullptr, true);
    click({60, 80});
    menus().choices.push_back("red");
    field("*i*CtrlColour1").mouseDown({}, 0);
    ASSERT_STREQ(control("k1")->getColour(1)->getName(), "red");
    EXPECT_STREQ(field("*i*CtrlProperty3").getCaption(), "snap");
    field("*i*CtrlProperty3").mouseDown({}, 0);
    EXPECT_EQ(knob("k1").snap, 1);
    const std::string edited = written();
    EXPECT_NE(edited, original);

    const std::string path = script("Edited.txt", edited);
    openAs<qxr_test::MenuViewMan, AM_Base_View_Interface>();
    AM_ViewMan& fresh = *editors.back()->viewMan;
    fresh.setScriptPath(AM_ViewMan::kScriptsFolder, scripts);
    fresh.setUpTopControl({0, 0, 1200, 600});
    ASSERT_TRUE(fresh.loadSetup(path, 1, nullptr));
    std::string again;
    fresh.writeSetup(again);
    EXPECT_EQ(withoutInstanceCount(again), withoutInstanceCount(edited))
        << "a saved skin loads back to the same tree";

    // Five steps: the clone and its move are two.
    for (int step = 0; step < 5; ++step)
        viewMan().undo();
    EXPECT_EQ(withoutInstanceCount(written()), withoutInstanceCount(original));
    EXPECT_FALSE(viewMan().canUndo());
    for (int step = 0; step < 5; ++step)
        viewMan().redo();
    EXPECT_EQ(withoutInstanceCount(written()), withoutInstanceCount(edited));
}

// The edits that the control menus make to the written skin: each marks the
// skin as edited (so that the root menu offers "save changes"), and undo
// gives back the skin as it was, redo the edited one.
TEST_F(SkinEditor, MenuEditsOfTheSkinAreUndoneRedoneAndOfferSaving)
{
    struct Row
    {
        const char* what;
        const char* control;
        std::vector<std::string> choices; // the menu entries chosen, in turn
        const char* typed;                // a rename's new name, or null
    };
    const Row rows[] = {
        {"create control", "box", {"InspectedKnob"}, nullptr},
        {"rename", "k2", {"Rename Control"}, "volume"},
        {"bring to front", "k1", {"bring to front"}, nullptr},
        {"send to back", "box", {"send to back"}, nullptr},
        {"layer mask", "k1", {"Layer 2"}, nullptr},
        {"locked", "k1", {"locked"}, nullptr},
        {"unlocked", "k1", {"locked"}, nullptr},
    };
    loadSkin(false);
    // A container whose menu offers the control types.
    auto* box = new qxr_test::TestPane(&viewMan(), {300, 200, 80, 80});
    box->setName("box");
    control("Main")->addChild(box, kAllLayers, false);
    box->setEditMode(true);
    viewMan().setCurrentSetupPath(script("Skin.txt", ""));
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        viewMan().saveSetup();
        ASSERT_FALSE(viewMan().hasUnsavedEdits());
        const std::string before = withoutInstanceCount(written());
        for (const std::string& choice : row.choices)
            menus().choices.push_back(choice);
        control(row.control)->buildContextMenu({20, 20}, true);
        if (row.typed)
        {
            std::snprintf(viewMan().getTextInputBuffer(), AM_ViewControl::getRenameBufferBytes(),
                          "%s", row.typed);
            viewMan().abortTextInput(false);
        }
        const std::string after = withoutInstanceCount(written());
        ASSERT_NE(after, before);
        EXPECT_TRUE(viewMan().hasUnsavedEdits());
        rootView().buildContextMenu({10, 10}, true);
        EXPECT_TRUE(menus().lastMenu().has("save changes"));
        viewMan().undo();
        EXPECT_EQ(withoutInstanceCount(written()), before);
        viewMan().redo();
        EXPECT_EQ(withoutInstanceCount(written()), after);
    }
}

// "size to fit" from the menu of a selected control sizes the selected
// controls with it: one undo step gives each of them its size back, and
// redo sizes them all again.
TEST_F(SkinEditor, SizeToFitOnASelectionIsUndoneForEverySelectedControl)
{
    loadSkin(false);
    auto* face = new qxr_test::RecordingGraphic(&viewMan(), "face");
    face->setWidth(64);
    viewMan().addGraphic(face);
    control("k1")->setGraphic(face, 0);
    viewMan().selectControl(control("k1"), true);
    viewMan().selectControl(control("k2"), true);
    const std::string before = written();

    control("k1")->buildContextMenu({50, 50}, true);
    const qxr_test::MenuViewMan::Shown& menu = menus().lastMenu();
    const int32_t fit = menu.find("size to fit");
    ASSERT_GT(fit, 0);
    size_t last = 0;
    for (size_t i = 1; i < menu.texts.size(); ++i)
        last = menu.texts[i] == "face" ? i : last;
    ASSERT_GT(last, static_cast<size_t>(fit)) << "the entry under \"size to fit\"";
    const AM_MenuEntry entry = menu.entries[last];
    control("k1")->handleMenuCommand({}, AM_MenuType_EditMenu, static_cast<int32_t>(last), &entry);
    const AM_Rect sized{0, 0, 64, face->getHeight()};
    for (const char* name : {"k1", "k2"})
    {
        EXPECT_EQ(control(name)->getRect()->w, sized.w) << name;
        EXPECT_EQ(control(name)->getRect()->h, sized.h) << name;
    }

    viewMan().undo();
    EXPECT_EQ(*control("k1")->getRect(), (AM_Rect{40, 40, 48, 48}));
    EXPECT_EQ(*control("k2")->getRect(), (AM_Rect{120, 40, 48, 48}));
    EXPECT_EQ(written(), before);
    viewMan().redo();
    for (const char* name : {"k1", "k2"})
        EXPECT_EQ(control(name)->getRect()->w, sized.w) << name;
}

// A control locked in the skin editor is still locked when the saved skin
// is opened again: its drags move nothing there either.
TEST_F(SkinEditor, ALockedControlStaysLockedInTheSavedSkin)
{
    loadSkin(false);
    menus().choices.push_back("locked");
    control("k1")->buildContextMenu({20, 20}, true);
    ASSERT_NE(control("k1")->getStateFlags() & AM_ControlState::kLocked, 0u);
    const std::string saved = written();

    const std::string path = script("Locked.txt", saved);
    openAs<qxr_test::MenuViewMan, AM_Base_View_Interface>();
    AM_ViewMan& fresh = *editors.back()->viewMan;
    fresh.setScriptPath(AM_ViewMan::kScriptsFolder, scripts);
    fresh.setUpTopControl({0, 0, 1200, 600});
    ASSERT_TRUE(fresh.loadSetup(path, 1, nullptr));
    auto* k1 = dynamic_cast<AM_ViewControl*>(fresh.getEditRoot()->findDescendant("k1"));
    auto* k2 = dynamic_cast<AM_ViewControl*>(fresh.getEditRoot()->findDescendant("k2"));
    ASSERT_TRUE(k1 && k2);
    EXPECT_NE(k1->getStateFlags() & AM_ControlState::kLocked, 0u);
    EXPECT_EQ(k2->getStateFlags() & AM_ControlState::kLocked, 0u);
    std::string again;
    fresh.writeSetup(again);
    EXPECT_EQ(withoutInstanceCount(again), withoutInstanceCount(saved));

    fresh.getEditRoot()->showForLayer(true, kAllLayers, false);
    fresh.setEditMode(true);
    fresh.setFirstClickEnabled(false);
    const auto drag = [&fresh](AM_Point at)
    {
        fresh.handleMouseDown(at, 0);
        fresh.handleMouseDrag({at.x + 10, at.y + 20});
        fresh.handleMouseUp({at.x + 10, at.y + 20});
    };
    const AM_Rect locked = *k1->getRect();
    const AM_Rect free = *k2->getRect();
    drag({50, 50});
    drag({130, 50});
    EXPECT_TRUE(*k1->getRect() == locked);
    EXPECT_FALSE(*k2->getRect() == free) << "an unlocked control moves";
}

// The inspector's name field keeps the rules of "Rename Control": a name
// that another control bears, that is too short or that a skin script
// cannot hold gives the old name back, so that the saved skin reads back
// to the same tree; a good name is a step of the history.
TEST_F(SkinEditor, TheInspectorsNameFieldRenamesByTheRenameRules)
{
    struct Row
    {
        const char* typed;
        const char* named; // the name that k2 bears afterwards
        bool aborted;
    };
    const Row rows[] = {
        {"k1", "k2", false},         {"inner", "k2", false}, {"ab", "k2", false},
        {"it's", "k2", false},       {"a->b", "k2", false},  {"volume", "k2", true},
        {"volume", "volume", false},
    };
    loadSkin();
    AM_ViewControl* k2 = control("k2");
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.typed);
        k2->fillInspector();
        field("*i*CtrlName").mouseDoubleClick({}, 0);
        ASSERT_NE(viewMan().getTextInputBuffer(), nullptr);
        EXPECT_STREQ(viewMan().getTextInputBuffer(), k2->getName());
        std::snprintf(viewMan().getTextInputBuffer(), viewMan().getTextInputMaxLength(), "%s",
                      row.typed);
        viewMan().abortTextInput(row.aborted);
        EXPECT_STREQ(k2->getName(), row.named);
        EXPECT_EQ(control("k1")->getRect()->x, 40.0f) << "the other k1 is untouched";
        EXPECT_EQ(control("inner")->getParentControl(), control("group"));
    }
    EXPECT_TRUE(viewMan().hasUnsavedEdits());
    viewMan().undo();
    EXPECT_STREQ(k2->getName(), "k2");
    EXPECT_FALSE(viewMan().canUndo()) << "the refused names left no step";
    viewMan().redo();
    EXPECT_STREQ(k2->getName(), "volume");
}

} // namespace

namespace
{

// The blend of a colour word over an opaque background, channel by channel.
int blended(uint32_t rgba, int channelShift, int background)
{
    const double alpha = static_cast<double>(rgba & 0xFF) / 255.0;
    const double source = static_cast<double>((rgba >> channelShift) & 0xFF);
    // NOLINTNEXTLINE(bugprone-incorrect-roundings): the value is never negative here
    return static_cast<int>(source * alpha + background * (1.0 - alpha) + 0.5);
}

TEST_F(SkinEditor, GridLinesEveryFourthStrongerOverTheEditBackground)
{
    loadSkin();
    rootView().setGridOn(true);
    AM_AGG_Context context(400, 300);
    rootView().drawDecorations(&context);
    rootView().drawAfterChildren(&context);
    const auto at = [&](int x, int y)
    { return context.getPixels() + (static_cast<size_t>(y) * context.getStride() + x) * 4; };
    const auto red = [&](int x, int y) { return static_cast<int>(at(x, y)[2]); };
    EXPECT_EQ(red(30, 10), 0xE0) << "the edit background";
    EXPECT_NEAR(red(20, 10), blended(0xA080FF30, 24, 0xE0), 2) << "k = 1";
    EXPECT_NEAR(red(80, 10), blended(0xA080FF80, 24, 0xE0), 2) << "k = 4";
    EXPECT_NEAR(red(10, 80), blended(0xA080FF80, 24, 0xE0), 2) << "the fourth row line";
    EXPECT_NEAR(at(80, 10)[0], blended(0xA080FF80, 8, 0xE0), 2) << "blue";
    // Off the grid, or outside edit mode, nothing is drawn over it.
    viewMan().setEditMode(false);
    AM_AGG_Context plain(400, 300);
    rootView().drawAfterChildren(&plain);
    EXPECT_EQ(plain.getPixels()[(static_cast<size_t>(10) * plain.getStride() + 80) * 4 + 3], 0);
}

TEST_F(SkinEditor, APictureOfTheSelectionFramesAndTheInspector)
{
    loadSkin();
    rootView().setGridOn(true);
    std::vector<AM_ViewControl*> fields;
    viewMan().getEditRoot()->isOfType("EditMenus", fields);
    for (AM_ViewControl* row : fields)
    {
        row->setColour(viewMan().findColour("greyC0"), 0);
        row->setColour(viewMan().findColour("grey40"), 1);
    }
    viewMan().setFirstClickEnabled(false);
    click({50, 50});
    click({130, 50}, kShift);
    viewMan().selectControl(control("k1"), true);
    knob("k1").fillInspector();
    for (AM_ViewControl* row : fields)
        row->timer();

    qxr_test::TempDir fontsDir;
    const std::string fonts = fontsDir.file("Fonts");
    std::filesystem::create_directories(fonts);
    std::filesystem::copy_file(QXR_DEJAVU_SANS, fonts + "/Vera.ttf");
    AM_AGG_Context context(820, 620);
    context.setFontFolder(fonts);
    const AM_Rect all{0, 0, 820, 620};
    viewMan().getEditRoot()->paintTree(&context, all, true, true, false);
    EXPECT_TRUE(qxr_test::writePng(std::string(QXR_TEST_OUTPUT_DIR) + "/skin_editor.png",
                                   context.getPixels(), context.getWidth(), context.getHeight()));
    context.setFontFolder("");
    // The selected knobs' frames are red (k2's right edge, off the grid).
    const uint8_t* frame =
        context.getPixels() + (static_cast<size_t>(70) * context.getStride() + 167) * 4;
    EXPECT_EQ(frame[2], 0xFF);
    EXPECT_LT(frame[1], 0x40);
}

// A skin editor opened over a data folder: the skin's own script and the
// preferences pane's script in its Scripts folder, read as the editor
// opens and as the pane is first asked for.
class SkinEditorOverDataFolder : public qxr_test::EditorRig
{
protected:
    // A fresh skin editor over the folder, as a host opens it.
    void openSkinEditor()
    {
        editors.clear();
        openAs<qxr_test::MenuViewMan, AM_Base_View_Interface>();
        viewMan().setScriptPath(AM_ViewMan::kScriptsFolder, scripts);
        viewMan().setEditorSession(true);
        AM_Rect window{0, 0, 800, 600};
        viewMan().initialize(window);
    }
    qxr_test::MenuViewMan& menus() { return static_cast<qxr_test::MenuViewMan&>(viewMan()); }
    AM_ViewControl* control(const char* name)
    {
        return dynamic_cast<AM_ViewControl*>(viewMan().getEditRoot()->findDescendant(name));
    }

    const std::string scripts = dataFolder + "/Data/Scripts";
    const std::string skinScript = scripts + "/QuintarXR.txt";
    const std::string preferencesScript = scripts + "/PreferencesMenu.txt";
};

// The preferences pane opened in the skin editor and a control of the skin
// moved: "save changes" writes the moved control, the skin's alternatives
// and its author into the skin's own script, and leaves the pane's script
// as it was, in a skin with a main pane for the preferences pane to go into
// and in one without; the view menu still knows which skin is shown.
TEST_F(SkinEditorOverDataFolder, SavingAfterThePreferencesPaneOpenedWritesTheSkinsOwnScript)
{
    const std::string preferences =
        "CONTROL type='Pane' name='preferencesPane' bounds='20 20 200 150' "
        "parent='*placeholder*'\n"
        "CONTROL type='Pane' name='preferencesList' bounds='10 10 180 100' "
        "parent='preferencesPane'\n";
    for (const char* panel : {"MainPane", "Panel"})
    {
        SCOPED_TRACE(panel);
        const std::string skin = "V_PROPERTY name='Author' id='0' value='Skinner'\n"
                                 "CONTROL type='Pane' name='" +
                                 std::string(panel) +
                                 "' bounds='0 0 400 300' parent='root'\n"
                                 "CONTROL type='Pane' name='Inner' bounds='10 10 50 50' "
                                 "parent='" +
                                 panel + "'\nALTERNATIVE filename='Other.txt' name='Other look'\n";
        ASSERT_TRUE(qxr_test::writeFile(skinScript, skin));
        ASSERT_TRUE(qxr_test::writeFile(preferencesScript, preferences));
        openSkinEditor();

        viewMan().showPreferencesPane();
        AM_ViewControl* pane = control("preferencesPane");
        ASSERT_NE(pane, nullptr);
        EXPECT_TRUE(pane->isVisible(true));
        const bool main = std::strcmp(panel, "MainPane") == 0;
        EXPECT_EQ(pane->getParentControl(), main ? control(panel) : viewMan().getRootView());
        EXPECT_EQ(viewMan().getLastLoadedPath(), skinScript) << "the skin the view menu ticks";

        AM_ViewControl* inner = control("Inner");
        ASSERT_NE(inner, nullptr);
        inner->recordUndo("move", 1, false, false);
        inner->moveBy(25, 0, false, false);
        viewMan().endUndo();
        ASSERT_TRUE(viewMan().hasUnsavedEdits());
        menus().choices.push_back("save changes");
        dynamic_cast<AM_ViewControl*>(viewMan().getRootView())->buildContextMenu({10, 10}, true);
        EXPECT_FALSE(viewMan().hasUnsavedEdits());

        EXPECT_EQ(qxr_test::readFile(preferencesScript), preferences);
        const std::string saved = qxr_test::readFile(skinScript);
        EXPECT_NE(saved.find("name='Inner' bounds='35.00 10.00"), std::string::npos) << saved;
        EXPECT_NE(saved.find("ALTERNATIVE filename='Other.txt' name='Other look'"),
                  std::string::npos)
            << saved;
        EXPECT_NE(saved.find("V_PROPERTY name='Author' id='0' value='Skinner'"), std::string::npos)
            << saved;
        EXPECT_EQ(saved.find("preferencesPane"), std::string::npos) << saved;
    }
}

} // namespace
