// Steps of the skin editor's history that name another control, made after
// that control was deleted: once the deletion leaves the history and the
// control goes, undo and redo of those steps name no control in its place.
#include "AM_View/Controls/SkinEditRig.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

const char* const kSkin = R"(
CONTROL type='Pane' name='Main' bounds='0 0 400 300' parent='root'
CONTROL type='Pane' name='OldSheet' bounds='10 200 100 80' parent='Main'
CONTROL type='Pane' name='NewSheet' bounds='200 200 100 80' parent='Main'
CONTROL type='Button On-Off' name='Press' bounds='10 40 40 16' parent='Main'
PROPERTY control='Press' name='clientpane' id='1' value='OldSheet'
CONTROL type='Knob' name='OldTurn' bounds='120 10 28 28' parent='Main'
PARAMETER control='OldTurn' port='Knob Value' module='ENV1' parameter='Dec'
CONTROL type='Knob' name='NewTurn' bounds='160 10 28 28' parent='Main'
PARAMETER control='NewTurn' port='Knob Value' module='ENV1' parameter='Atk'
CONTROL type='ControlLink' name='Link' bounds='120 60 40 40' parent='Main'
PROPERTY control='Link' name='linkedControl1' id='1' value='OldTurn'
)";

class UndoOfNamedControls : public qxr_test::SkinEditRig
{
protected:
    UndoOfNamedControls() : SkinEditRig(kSkin) {}

    // Steps enough for the oldest to leave the history.
    void moveSteps(int32_t count)
    {
        AM_ViewControl& press = control("Press");
        for (int32_t step = 0; step < count; ++step)
        {
            press.recordUndo("move", 1, false, false);
            press.moveBy(1, 0, false, true);
            viewMan().endUndo();
        }
    }
};

// A button's pane or a control link's control chosen after the one it
// named was deleted: undone once the deleted control has gone, the step
// names no control (not the one gone), and redone it names the chosen one.
TEST_F(UndoOfNamedControls, AChoiceMadeAfterTheNamedControlWasDeleted)
{
    struct Case
    {
        const char* chooser;
        const char* deleted;
        const char* chosen;
        const char* property;
    };
    for (const Case& c : {Case{"Press", "OldSheet", "NewSheet", "clientpane"},
                          Case{"Link", "OldTurn", "NewTurn", "linkedControl1"}})
    {
        SCOPED_TRACE(c.chooser);
        viewMan().flushUndoHistory();
        control(c.deleted).deleteControl();
        viewMan().endUndo();
        rightClick(c.chooser, c.chosen);
        const std::string chosen =
            std::string("name='") + c.property + "' id='1' value='" + c.chosen + "'";
        ASSERT_NE(written().find(chosen), std::string::npos);
        moveSteps(AM_ViewMan::kUndoRecords - 1);
        for (int32_t step = 0; step < AM_ViewMan::kUndoRecords; ++step)
            viewMan().undo();
        EXPECT_FALSE(viewMan().canUndo()) << "the deletion left the history";
        EXPECT_EQ(written().find(std::string("name='") + c.property + "'"), std::string::npos);
        viewMan().redo();
        EXPECT_NE(written().find(chosen), std::string::npos);
    }
}

} // namespace
