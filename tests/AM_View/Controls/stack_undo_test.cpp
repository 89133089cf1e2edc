// Edits of a skin's stack graphic in a skin-editor session, made in the
// node view and the stack editor through the view manager's events: each is
// one step of the history that undo takes back and redo makes again, in the
// tree and in the skin a save writes, and each leaves the skin edited.
#include "AM_View/AM_View_StackGraphic.h"
#include "AM_View/Controls/AM_View_Controls.h"
#include "AM_View/Controls/AM_View_GraphicStack.h"
#include "AM_View/Controls/AM_View_NodeView.h"
#include "AM_View/Controls/SkinEditRig.h"
#include "AM_View/SkinEditorRig.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace
{

constexpr float kViewX = 800.0f;
constexpr float kNameX = kViewX + 150.0f;
constexpr float kEyeX = kViewX + 20.0f;
constexpr uint32_t kSecondary = 2;

float upperHalf(int row)
{
    return 24.0f + 40.0f * static_cast<float>(row) + 10.0f;
}

// A stack "Back": the root holds the closed folder Lights (with Glow) and
// the images a and b; the layer list and the stack editor beside the
// product skin, as the skin editor's own tools.
const char* const kStackScript = R"(
GRAPHIC name='Back' path='8' type='stack'
GR_PROPERTY graphic='Back' name='Folder' id='1' value='Root'
GR_PROPERTY graphic='Back' name='Bounds' id='1' value='0.00 0.00 400.00 300.00'
GR_PROPERTY graphic='Back' name='Folder' id='2' value='Lights'
GR_PROPERTY graphic='Back' name='Parent' id='2' value='Root'
GR_PROPERTY graphic='Back' name='Image' id='3' value='Glow'
GR_PROPERTY graphic='Back' name='Parent' id='3' value='Lights'
GR_PROPERTY graphic='Back' name='Name' id='3' value='Glow'
GR_PROPERTY graphic='Back' name='Image' id='4' value='a'
GR_PROPERTY graphic='Back' name='Parent' id='4' value='Root'
GR_PROPERTY graphic='Back' name='Bounds' id='4' value='100.00 100.00 50.00 50.00'
GR_PROPERTY graphic='Back' name='Name' id='4' value='a'
GR_PROPERTY graphic='Back' name='Image' id='5' value='b'
GR_PROPERTY graphic='Back' name='Parent' id='5' value='Root'
GR_PROPERTY graphic='Back' name='Bounds' id='5' value='200.00 120.00 40.00 30.00'
GR_PROPERTY graphic='Back' name='Name' id='5' value='b'
)";
const char* const kToolsScript = R"(
CONTROL type='NodeView' name='Layers' bounds='800 0 240 225' parent='editRootControl'
CONTROL type='GraphicControl' name='Stack editor' bounds='600 250 400 300' parent='editRootControl'
PROPERTY control='Stack editor' name='clientNodeView' id='1' value='Layers'
)";

class StackEdits : public qxr_test::SkinEditorRig
{
protected:
    void SetUp() override
    {
        AM_View_Controls::install();
        SkinEditorRig::SetUp();
        parse(kStackScript, true);
        loadSkin(false);
        parse(kToolsScript, false);
        layers = dynamic_cast<AM_View_NodeView*>(control("Layers"));
        editor = dynamic_cast<AM_ViewGraphicControl*>(control("Stack editor"));
        stack = dynamic_cast<AM_View_StackGraphic*>(viewMan().findGraphic("Back"));
        ASSERT_TRUE(layers && editor && stack);
        layers->setEditMode(false);
        editor->setEditMode(false);
        editor->editStack(stack);
        ASSERT_EQ(layers->getRootNode(), stack->getRoot());
        ASSERT_EQ(names(), "Lights a b");
        viewMan().setUnsavedEdits(false);
    }
    std::string names() const
    {
        std::string list;
        for (AM_View_StackElement* e = stack->getRoot()->firstChildElement(); e;
             e = e->nextElement())
            list += (list.empty() ? "" : " ") + std::string(e->getName());
        return list;
    }
    AM_View_StackElement* named(const char* name) const
    {
        for (AM_View_StackElement* e = stack->getRoot()->firstChildElement(); e;
             e = e->nextElement())
            if (std::string(e->getName()) == name)
                return e;
        return nullptr;
    }
    // The stack's lines as a save writes them.
    std::string stackLines() const
    {
        std::string lines;
        stack->writeScriptLate(&lines);
        return lines;
    }
    void gesture(AM_Point from, AM_Point to, uint32_t modifiers = 0)
    {
        press(from, modifiers);
        dragTo(to);
        release(to);
    }
    // The edit just made is one closed step that marks the skin edited;
    // undo gives back the state before (the check's text and the saved
    // lines), redo the state after.
    template <typename State>
    void expectOneStep(const char* what, State state, const std::string& stateBefore,
                       const std::string& linesBefore)
    {
        SCOPED_TRACE(what);
        const std::string stateAfter = state();
        const std::string linesAfter = stackLines();
        ASSERT_NE(stateAfter, stateBefore);
        EXPECT_EQ(viewMan().getPendingUndo(), nullptr);
        EXPECT_TRUE(viewMan().hasUnsavedEdits());
        ASSERT_TRUE(viewMan().canUndo());
        viewMan().undo();
        EXPECT_EQ(state(), stateBefore);
        EXPECT_EQ(stackLines(), linesBefore);
        viewMan().redo();
        EXPECT_EQ(state(), stateAfter);
        EXPECT_EQ(stackLines(), linesAfter);
        viewMan().setUnsavedEdits(false);
    }

    AM_View_NodeView* layers = nullptr;
    AM_ViewGraphicControl* editor = nullptr;
    AM_View_StackGraphic* stack = nullptr;
};

TEST_F(StackEdits, HidingReorderingAndRenamingInTheLayerListAreStepsOfTheHistory)
{
    auto hiddenRows = [this]
    {
        std::string hidden;
        for (const char* name : {"Lights", "a", "b"})
            hidden += named(name)->isHidden() ? name : "-";
        return hidden;
    };
    std::string lines = stackLines();
    // The eye of a, dragged on over b: both are hidden in one step.
    gesture({kEyeX, upperHalf(1)}, {kEyeX, upperHalf(2)});
    expectOneStep("hide", hiddenRows, "---", lines);
    EXPECT_EQ(hiddenRows(), "-ab");

    lines = stackLines();
    gesture({kNameX, upperHalf(2)}, {kNameX, upperHalf(0)});
    expectOneStep(
        "reorder", [this] { return names(); }, "Lights a b", lines);
    EXPECT_EQ(names(), "b Lights a");

    lines = stackLines();
    layers->mouseDoubleClick({kNameX, upperHalf(1)}, 0);
    ASSERT_EQ(viewMan().getTextInputTarget(), layers);
    std::snprintf(viewMan().getTextInputBuffer(), AM_View_NodeView::kRenameBytes, "%s", "Sparks");
    viewMan().abortTextInput(false);
    expectOneStep(
        "rename", [this] { return names(); }, "b Lights a", lines);
    EXPECT_EQ(names(), "b Sparks a");

    // Selecting a row changes nothing the skin keeps: no step.
    click({kNameX, upperHalf(2)});
    EXPECT_TRUE(named("a")->isSelected());
    EXPECT_EQ(viewMan().getPendingUndo(), nullptr);
    EXPECT_FALSE(viewMan().hasUnsavedEdits());
    viewMan().undo();
    EXPECT_EQ(names(), "b Lights a") << "undo takes back the rename, the last step";
}

TEST_F(StackEdits, MovesPropertyDragsAndNewLayersInTheStackEditorAreStepsOfTheHistory)
{
    named("a")->setSelected(true);
    auto boundsOfA = [this]
    {
        const AM_Rect& r = *named("a")->getBounds();
        return std::to_string(r.x) + " " + std::to_string(r.y);
    };
    std::string lines = stackLines();
    const std::string start = boundsOfA();
    gesture({800, 400}, {810, 405});
    expectOneStep("move", boundsOfA, start, lines);

    // The bottom row: Opacity, Blendmode and Name of the one selected image.
    auto opacityOfA = [this] { return std::to_string(named("a")->getOpacity()); };
    lines = stackLines();
    gesture({620, 530}, {620, 550});
    expectOneStep("opacity", opacityOfA, std::to_string(100.0f), lines);
    EXPECT_FLOAT_EQ(named("a")->getOpacity(), 80.0f);
    lines = stackLines();
    viewMan().handleMouseWheel({620, 530}, 0, -3.0f);
    expectOneStep("opacity by the wheel", opacityOfA, std::to_string(80.0f), lines);
    EXPECT_FLOAT_EQ(named("a")->getOpacity(), 77.0f);

    lines = stackLines();
    menus().choices.push_back("New Folder");
    press({800, 400}, kSecondary);
    release({800, 400});
    ASSERT_TRUE(menus().lastMenu().has("New Folder"));
    expectOneStep(
        "new folder", [this] { return names(); }, "Lights a b", lines);
    EXPECT_EQ(layers->countRows(), 4);
    viewMan().undo();
    EXPECT_EQ(layers->countRows(), 3) << "the list follows the undone insertion";
    // A new edit drops the undone insertion, and with it the folder.
    click({kEyeX, upperHalf(1)});
    EXPECT_TRUE(named("a")->isHidden());
    EXPECT_FALSE(viewMan().canRedo());
    EXPECT_EQ(names(), "Lights a b");

    // A new stack joins the skin's graphics, which the history does not
    // take back: the skin is edited all the same.
    viewMan().setUnsavedEdits(false);
    menus().choices.push_back("New Stack");
    press({800, 400}, kSecondary);
    release({800, 400});
    ASSERT_NE(editor->getEditedStack(), stack);
    EXPECT_TRUE(viewMan().hasUnsavedEdits());
}

// A folder opened as the layer list's root and then taken out of the stack
// by undoing its insertion: the list goes back to the stack's root, and a
// later step that deletes the folder for good leaves it nothing to read.
TEST_F(StackEdits, TheLayerListLeavesAnOpenedFolderThatUndoTakesOut)
{
    const auto newFolder = [this]
    {
        menus().choices.push_back("New Folder");
        press({800, 400}, kSecondary);
        release({800, 400});
    };
    newFolder();
    ASSERT_EQ(layers->countRows(), 4);
    AM_View_StackElement* folder = stack->getRoot()->firstChildElement();
    ASSERT_TRUE(folder->isFolder());
    // a (row 2) dropped on the lower half of the new, empty folder (row 0).
    gesture({kNameX, upperHalf(2)}, {kNameX, upperHalf(0) + 20.0f});
    ASSERT_NE(folder->firstChildElement(), nullptr) << "a lies in the folder";
    click({kViewX + 230.0f, upperHalf(0)});
    ASSERT_EQ(layers->getRootNode(), folder) << "the row's right end opens the folder";

    viewMan().undo();
    viewMan().undo();
    ASSERT_EQ(names(), "Lights a b");
    EXPECT_EQ(layers->getRootNode(), stack->getRoot());
    EXPECT_EQ(layers->countRows(), 3);
    newFolder();
    EXPECT_FALSE(viewMan().canRedo()) << "the first folder is deleted";
    EXPECT_EQ(layers->getRootNode(), stack->getRoot());
    EXPECT_EQ(layers->countRows(), 4);
    click({kEyeX, upperHalf(2)});
    EXPECT_TRUE(named("a")->isHidden());
}

// The skin saves the node view a stack editor is attached to: attaching one
// from the editor's skin-editor menu is one step of the history.
const char* const kEditorSkin = R"(
CONTROL type='Pane' name='Main' bounds='0 0 600 400' parent='root'
CONTROL type='NodeView' name='Layers' bounds='0 0 240 225' parent='Main'
CONTROL type='GraphicControl' name='Stack editor' bounds='0 230 400 160' parent='Main'
)";

class StackEditorLinks : public qxr_test::SkinEditRig
{
protected:
    StackEditorLinks() : SkinEditRig(kEditorSkin) {}
};

TEST_F(StackEditorLinks, AttachingANodeViewIsAStepOfTheHistory)
{
    expectOneStep("Stack editor", "Layers",
                  "PROPERTY control='Stack editor' name='clientNodeView' id='1' value='Layers'");
    auto& editor = control<AM_ViewGraphicControl>("Stack editor");
    EXPECT_EQ(editor.getClientNodeView(), &control<AM_View_NodeView>("Layers"));
    viewMan().undo();
    EXPECT_EQ(editor.getClientNodeView(), nullptr);
}

} // namespace
