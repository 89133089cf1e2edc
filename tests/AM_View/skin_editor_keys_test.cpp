// The skin editor's keys and handles over the product skin: Backspace, Tab,
// Escape and the arrows on the selection, Escape dropping a number typed
// before it, the tool panes' keys with their lines when a pane is missing,
// and the drag bits of the eight resize handles.
#include "AM_View/AM_UndoObject.h"
#include "AM_View/SkinEditorRig.h"
#include "AudioModulesFrame/framework/ParamInfo.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace
{

using qxr_test::LogCapture;
using qxr_test::SkinEditorRig;

constexpr int32_t kBackspace = 8;
constexpr int32_t kTab = 9;
constexpr int32_t kEscape = 27;
constexpr int32_t kRight = 29;
constexpr int32_t kDown = 31;
constexpr uint32_t kControl = 4;
constexpr uint32_t kAlt = 8;

class SkinEditorKeys : public SkinEditorRig
{
protected:
    void SetUp() override
    {
        SkinEditorRig::SetUp();
        ProcessDescription descriptor;
        provider().getProductInfo(descriptor);
        descriptor.skinEditorAvailable = 1;
        viewMan().setProductDescriptor(descriptor);
        loadSkin(false);
    }
    // The view manager's own dispatch (the rig's menus answering view
    // manager records the keys that reach it instead).
    bool key(int32_t code) { return viewMan().AM_ViewMan::handleKeyEvent(code, 0); }
};

TEST_F(SkinEditorKeys, TabArrowsAndBackspaceActOnTheSelection)
{
    viewMan().selectControl(control("k1"), true);
    EXPECT_TRUE(key(kTab));
    ASSERT_EQ(viewMan().getFirstSelected(), control("k2")) << "the next sibling";
    EXPECT_FALSE(control("k1")->isSelected());

    EXPECT_TRUE(key(kRight));
    EXPECT_TRUE(key(kRight));
    EXPECT_TRUE(key(kDown));
    EXPECT_EQ(control("k2")->getRect()->x, 122);
    EXPECT_EQ(control("k2")->getRect()->y, 41);
    // Moving the focus closes the keyboard move: one record for the run.
    viewMan().setCurrentControl(nullptr);
    ASSERT_NE(viewMan().getUndoHistory(), nullptr);
    EXPECT_STREQ(viewMan().getUndoHistory()->getName(), "move");
    EXPECT_EQ(viewMan().getUndoHistory()->getNext(), nullptr);
    viewMan().undo();
    EXPECT_EQ(control("k2")->getRect()->x, 120);

    EXPECT_TRUE(key(kBackspace));
    EXPECT_EQ(viewMan().getFirstSelected(), nullptr);
    EXPECT_EQ(control("k2"), nullptr) << "deleted";
    EXPECT_FALSE(key(kBackspace)) << "nothing selected";

    const bool editing = viewMan().isEditMode();
    EXPECT_TRUE(key(kEscape));
    EXPECT_NE(viewMan().isEditMode(), editing);
    EXPECT_TRUE(key(kEscape));
    EXPECT_EQ(viewMan().isEditMode(), editing);
}

// The arrow keys' record holds the controls selected when the run began:
// a Tab to the next control ends the run, so that the moves of the control
// it selects are a step of their own that undo takes back with it.
TEST_F(SkinEditorKeys, TabEndsTheArrowKeysMoveSoEachControlsMovesAreUndone)
{
    viewMan().selectControl(control("k1"), true);
    key(kRight);
    key(kRight);
    ASSERT_TRUE(key(kTab));
    ASSERT_EQ(viewMan().getFirstSelected(), control("k2"));
    key(kDown);
    key(kDown);
    viewMan().setCurrentControl(nullptr);
    EXPECT_EQ(*control("k1")->getRect(), (AM_Rect{42, 40, 48, 48}));
    EXPECT_EQ(*control("k2")->getRect(), (AM_Rect{120, 42, 48, 48}));

    viewMan().undo();
    EXPECT_EQ(*control("k2")->getRect(), (AM_Rect{120, 40, 48, 48})) << "k2's moves";
    EXPECT_EQ(*control("k1")->getRect(), (AM_Rect{42, 40, 48, 48}));
    viewMan().undo();
    EXPECT_EQ(*control("k1")->getRect(), (AM_Rect{40, 40, 48, 48})) << "k1's moves";
    viewMan().redo();
    viewMan().redo();
    EXPECT_EQ(*control("k1")->getRect(), (AM_Rect{42, 40, 48, 48}));
    EXPECT_EQ(*control("k2")->getRect(), (AM_Rect{120, 42, 48, 48}));
}

// A control that a deletion took out (Backspace, or undo of its copying)
// is no longer the focus: a '+' typed next steps no parameter through it,
// and the same key steps the control once undo has put it back and a press
// made it the focus again.
TEST_F(SkinEditorKeys, ADeletedControlTakesNoTypedKey)
{
    ParamInfo* porta = descriptor("VCC", "Porta");
    ASSERT_NE(porta, nullptr);
    control("k1")->connectParameterPort(0, porta);
    auto value = [&]
    { return *static_cast<const float*>(provider().getValuePointer(porta->ParamID)); };
    const float start = value();
    viewMan().setFirstClickEnabled(false);
    click({50, 50});
    ASSERT_EQ(viewMan().getCurrentControl(), control("k1"));
    EXPECT_TRUE(key(kBackspace));
    ASSERT_EQ(control("k1"), nullptr);
    key('+');
    EXPECT_EQ(value(), start) << "the deleted knob";
    EXPECT_EQ(viewMan().getCurrentControl(), nullptr);

    // A copy (Control and Alt keep the source's parameter) taken away again
    // by undo.
    viewMan().undo();
    ASSERT_NE(control("k1"), nullptr);
    press({50, 50}, kControl | kAlt);
    release({50, 50});
    AM_ViewControl* copy = viewMan().getCurrentControl();
    ASSERT_NE(copy, control("k1"));
    ASSERT_EQ(copy->getParamInfo(0), porta);
    viewMan().undo();
    key('+');
    EXPECT_EQ(value(), start) << "the copy taken away";

    click({50, 50});
    key('+');
    EXPECT_NE(value(), start) << "the knob shown again";
}

// Escape changes the edit mode in the developer build, where it is the
// key that drops a typed number in the shipped one: the number typed at
// the focus control before it is dropped too, so that Enter once the skin
// is played again sets nothing, and the value display shows again what it
// showed before the number.
TEST_F(SkinEditorKeys, EscapeDropsANumberTypedBeforeIt)
{
    ParamInfo* porta = descriptor("VCC", "Porta");
    ASSERT_NE(porta, nullptr);
    control("k1")->connectParameterPort(0, porta);
    const auto value = [&]
    { return *static_cast<const float*>(provider().getValuePointer(porta->ParamID)); };
    const float start = value();
    ASSERT_TRUE(key(kEscape));
    ASSERT_FALSE(viewMan().isEditMode());
    viewMan().setCurrentControl(control("k1"));
    const AM_ValueHint* hint = viewMan().getValueHint(0);
    ASSERT_NE(hint, nullptr);
    const std::string shown = hint->valueText;
    key('3');
    ASSERT_STREQ(hint->valueText, "3") << "the number typed";
    ASSERT_NE(shown, "3");
    key(kEscape);
    EXPECT_TRUE(viewMan().isEditMode());
    EXPECT_EQ(hint->valueText, shown);
    key(kEscape);
    ASSERT_EQ(viewMan().getCurrentControl(), control("k1"));
    key(13);
    EXPECT_EQ(value(), start);
    EXPECT_EQ(viewMan().getUndoHistory(), nullptr);
}

// Back at playing the skin the last selection stays selected: Backspace,
// Tab and the arrows leave it where it is, so that a musician's keys neither
// move nor delete a control he cannot see selected.
TEST_F(SkinEditorKeys, OutsideEditModeTheSelectionKeysLeaveTheSkinAlone)
{
    viewMan().selectControl(control("k1"), true);
    ASSERT_TRUE(key(kEscape));
    ASSERT_FALSE(viewMan().isEditMode());
    for (const int32_t code : {kRight, kDown, kBackspace, kTab})
        key(code);
    ASSERT_NE(control("k1"), nullptr) << "not deleted";
    EXPECT_EQ(control("k1")->getRect()->x, 40);
    EXPECT_EQ(control("k1")->getRect()->y, 40);
    EXPECT_EQ(viewMan().getFirstSelected(), control("k1"));
    EXPECT_EQ(viewMan().getUndoHistory(), nullptr);

    // Back in edit mode the same keys edit the selection again.
    ASSERT_TRUE(key(kEscape));
    EXPECT_TRUE(key(kRight));
    EXPECT_EQ(control("k1")->getRect()->x, 41);
}

// Tab passes over a control that cannot be selected (position locked), so
// that the selection moves on instead of vanishing.
TEST_F(SkinEditorKeys, TabPassesOverLockedControls)
{
    AM_ViewControl* k2 = control("k2");
    k2->setStateFlags(k2->getStateFlags() | AM_ControlState::kLocked);
    viewMan().selectControl(control("k1"), true);
    EXPECT_TRUE(key(kTab));
    EXPECT_EQ(viewMan().getFirstSelected(), control("group"));
    EXPECT_TRUE(key(kTab));
    EXPECT_EQ(viewMan().getFirstSelected(), control("k1")) << "round to the first, past k2";
}

TEST_F(SkinEditorKeys, ToggleKeysAndToolPanes)
{
    const bool firstClick = viewMan().isFirstClickEnabled();
    const bool history = viewMan().getConstructionHistorySetting();
    key('f');
    key('h');
    EXPECT_NE(viewMan().isFirstClickEnabled(), firstClick);
    EXPECT_NE(viewMan().getConstructionHistorySetting(), history);

    struct Case
    {
        int32_t key;
        const char* line;
    };
    for (const Case& c :
         {Case{'C', "no ColoursPane detected!\n"}, Case{'c', "no colourlab detected!\n"},
          Case{'p', "no GraphicsLab detected!\n"}, Case{'t', "no TreeViewPane detected!\n"},
          Case{'x', "no XForms tool available"}})
    {
        LogCapture log;
        EXPECT_TRUE(key(c.key)) << c.key;
        EXPECT_TRUE(log.contains(c.line)) << static_cast<char>(c.key);
    }

    parse("CONTROL type='Pane' name='*i*Colours' bounds='0 0 50 50' parent='root'\n"
          "CONTROL type='Pane' name='after' bounds='0 0 5 5' parent='root'\n",
          false);
    AM_ViewControl* pane = control("*i*Colours");
    ASSERT_NE(pane, nullptr);
    pane->showForLayer(false, kAllLayers, false);
    LogCapture log;
    key('C');
    EXPECT_TRUE(log.contains("opening Colours Panel!"));
    EXPECT_TRUE(pane->isVisible(false));
    EXPECT_EQ(pane->getZLayer(), 100u);
    EXPECT_EQ(pane->getNext(), nullptr) << "painted last among its siblings";
    key('C');
    EXPECT_FALSE(pane->isVisible(false));
}

TEST_F(SkinEditorKeys, EachResizeHandleSetsItsDragBits)
{
    viewMan().setFirstClickEnabled(false);
    // k1 lies at (40, 40), 48 × 48: its handles are 7 units wide.
    struct Case
    {
        AM_Point at;
        uint32_t bits;
    };
    const Case cases[] = {{{42, 42}, 6},  {{63, 42}, 4},  {{84, 42}, 12},
                          {{84, 63}, 8},  {{84, 84}, 24}, {{63, 84}, 16},
                          {{42, 84}, 18}, {{42, 63}, 2},  {{63, 63}, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.bits);
        press(c.at);
        EXPECT_EQ(control("k1")->getStateFlags() & 0x1F, c.bits);
        release(c.at);
        EXPECT_EQ(control("k1")->getStateFlags() & 0x1F, 0u);
    }
}

} // namespace
