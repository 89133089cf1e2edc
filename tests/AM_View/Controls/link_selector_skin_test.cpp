// The control link and the layer selector in the skin editor over the
// product's engine, as a skin designer leaves them for a musician: a knob
// the link turns, or a pane the selector switches, deleted or detached in
// the skin editor, a link naming one knob at both ends, a selector bound to
// a parameter, then the skin saved and the editor played; and the hover a
// link passes to a step row it names.
#include "AM_View/Controls/AM_View_ControlLink.h"
#include "AM_View/Controls/AM_View_LayerSelector.h"
#include "AM_View/Controls/SkinEditRig.h"
#include "AM_View/Controls/StepRig.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

const char* const kSkin = R"(
CONTROL type='Pane' name='Main' bounds='0 0 400 300' parent='root'
CONTROL type='Knob' name='Volume' bounds='10 10 28 28' parent='Main'
PARAMETER control='Volume' port='Knob Value' module='Osc1' parameter='Vol'
CONTROL type='Knob' name='Cutoff' bounds='60 10 28 28' parent='Main'
PARAMETER control='Cutoff' port='Knob Value' module='Filt1' parameter='Cutoff'
CONTROL type='ControlLink' name='Link' bounds='300 10 28 28' parent='Main'
PROPERTY control='Link' name='linkedControl1' id='1' value='Volume'
PROPERTY control='Link' name='linkedControl2' id='1' value='Cutoff'
CONTROL type='Pane' name='Front' bounds='10 100 190 80' parent='Main'
PROPERTY control='Front' name='layer' id='0' value='A'
PROPERTY control='Front' name='layer' id='1' value='B'
PROPERTY control='Front' name='layer' id='2' value='C'
CONTROL type='Pane' name='Back' bounds='200 100 190 80' parent='Main'
PROPERTY control='Back' name='layer' id='0' value='A'
PROPERTY control='Back' name='layer' id='1' value='B'
PROPERTY control='Back' name='layer' id='2' value='C'
CONTROL type='LayerSelector' name='Pages' bounds='10 60 200 16' parent='Main'
PROPERTY control='Pages' name='clientpane' id='0' value='Front'
PROPERTY control='Pages' name='clientpane' id='1' value='Back'
CONTROL type='LayerSelector' name='Views' bounds='10 80 200 16' parent='Main'
PARAMETER control='Views' port='integer' module='VCC' parameter='Mode'
PROPERTY control='Views' name='clientpane' id='0' value='Front'
PROPERTY control='Views' name='clientpane' id='1' value='Back'
PROPERTY control='Views' name='scrolling' id='1' value='yes'
)";

class LinkSelectorSkin : public qxr_test::SkinEditRig
{
protected:
    LinkSelectorSkin() : SkinEditRig(kSkin) {}

    float value(const char* module, const char* name)
    {
        return provider().getParameterValue(id(module, name), false);
    }
    // A drag of the link 20 pixels down, as a musician makes it.
    void dragLink()
    {
        AM_Point at{314, 14};
        viewMan().handleMouseDown(at, 0);
        viewMan().handleMouseDrag({314, 24});
        viewMan().handleMouseDrag({314, 34});
        viewMan().handleMouseUp({314, 34});
    }
    // The host calls ("beginEdit 65", "performEdit 65 0.5") naming the
    // parameter's published index.
    size_t hostCallsFor(const char* module, const char* name)
    {
        const std::string index = std::to_string(engine->getPublishedIndex(id(module, name)));
        size_t n = 0;
        for (const std::string& call : host.calls)
        {
            const size_t from = call.find(' ') + 1;
            n += call.substr(from, call.find(' ', from) - from) == index ? 1 : 0;
        }
        return n;
    }
};

// A knob deleted in the skin editor stays in the history, and the link
// keeps it for an undo; until then the link turns only the knob left, its
// saved skin names only that one, and an undo of the deletion links both
// again.
TEST_F(LinkSelectorSkin, ALinkedKnobDeletedInTheSkinEditorIsLeftOutUntilUndoBringsItBack)
{
    const float cutoff = value("Filt1", "Cutoff");
    control("Cutoff").deleteControl();
    viewMan().endUndo();
    std::string saved = written();
    EXPECT_NE(saved.find("name='linkedControl1' id='1' value='Volume'"), std::string::npos);
    EXPECT_EQ(saved.find("linkedControl2"), std::string::npos) << "the deleted knob is not named";

    viewMan().setEditMode(false);
    host.calls.clear();
    dragLink();
    EXPECT_FLOAT_EQ(value("Osc1", "Vol"), 40.0f) << "the knob left follows the drag";
    EXPECT_FLOAT_EQ(value("Filt1", "Cutoff"), cutoff) << "the deleted knob's parameter stays";
    EXPECT_EQ(hostCallsFor("Filt1", "Cutoff"), 0u) << "the host hears no edit of it";
    EXPECT_EQ(hostCallsFor("Osc1", "Vol"), 5u) << "begin, three values, end";

    viewMan().undo(); // the drag
    viewMan().undo(); // the deletion
    viewMan().setEditMode(true);
    saved = written();
    EXPECT_NE(saved.find("name='linkedControl2' id='1' value='Cutoff'"), std::string::npos);
    viewMan().setEditMode(false);
    dragLink();
    EXPECT_FLOAT_EQ(value("Osc1", "Vol"), 40.0f);
    EXPECT_LT(value("Filt1", "Cutoff"), cutoff) << "both knobs follow the link again";
}

// A link whose two ends name one knob (a skin designer's slip in the two
// Linked Control menus) turns it as a link to it alone would: one step a
// wheel notch, one host gesture a drag, and its saved skin keeps both
// lines.
TEST_F(LinkSelectorSkin, ALinkWhoseEndsNameOneKnobPassesEachGestureOnce)
{
    control<AM_View_ControlLink>("Link").setProperty("linkedControl2", 1, "Volume");
    const std::string saved = written();
    for (const char* end : {"linkedControl1", "linkedControl2"})
        EXPECT_NE(saved.find(std::string("name='") + end + "' id='1' value='Volume'"),
                  std::string::npos)
            << end;
    viewMan().setEditMode(false);
    host.calls.clear();
    AM_Point at{314, 24};
    viewMan().handleMouseWheel(at, 0, 1.0f);
    viewMan().endOpenWheelGesture();
    EXPECT_FLOAT_EQ(value("Osc1", "Vol"), 51.0f) << "one notch, one step";
    EXPECT_EQ(hostCallsFor("Osc1", "Vol"), 3u) << "begin, the value, end";
    viewMan().undo();
    EXPECT_FLOAT_EQ(value("Osc1", "Vol"), 50.0f);

    host.calls.clear();
    dragLink();
    EXPECT_FLOAT_EQ(value("Osc1", "Vol"), 40.0f);
    EXPECT_EQ(host.count("beginEdit"), 1u) << "one gesture for the drag";
    EXPECT_EQ(host.count("endEdit"), 1u);
}

// The first of two attached panes detached ("Attach Pane" chosen again) or
// deleted: the selector shows and switches the other pane, which the saved
// skin, naming only that one, makes the leading pane when it is read.
TEST_F(LinkSelectorSkin, ThePaneLeftAttachedLeadsWhenTheFirstIsDetachedOrDeleted)
{
    for (const bool deleteIt : {false, true})
    {
        SCOPED_TRACE(deleteIt ? "deleted" : "detached");
        auto& pages = control<AM_View_LayerSelector>("Pages");
        AM_ViewControl& front = control("Front");
        AM_ViewControl& back = control("Back");
        if (deleteIt)
        {
            front.deleteControl();
            viewMan().endUndo();
        }
        else
        {
            ASSERT_TRUE(rightClick("Pages", "Front").has("Front"));
        }
        const std::string saved = written();
        EXPECT_EQ(saved.find("control='Pages' name='clientpane' id='0'"), std::string::npos);
        EXPECT_EQ(saved.find("control='Views' name='clientpane' id='0' value='Front'") ==
                      std::string::npos,
                  deleteIt)
            << "a pane detached from one selector stays with the other";
        EXPECT_NE(saved.find("control='Pages' name='clientpane' id='1' value='Back'"),
                  std::string::npos);

        viewMan().setEditMode(false);
        AM_Point third{190, 68};
        viewMan().handleMouseDown(third, 0);
        viewMan().handleMouseUp(third);
        EXPECT_EQ(back.getCurrentLayer(), 2) << "a press switches the pane left";
        EXPECT_EQ(front.getCurrentLayer(), 0);
        pages.scrolling = 1;
        viewMan().handleMouseWheel(third, 0, 1.0f);
        EXPECT_EQ(back.getCurrentLayer(), 0) << "the wheel wraps over its layers";
        viewMan().setEditMode(true);

        viewMan().undo(); // the deletion or the detach
        EXPECT_EQ(pages.getClientPane(0), &front);
        EXPECT_NE(written().find("control='Pages' name='clientpane' id='0' value='Front'"),
                  std::string::npos);
    }
}

// A selector bound to a parameter and driving two panes: a wheel notch or a
// press reaches the host as one edit of the parameter, however many panes
// follow, and one undo takes it back.
TEST_F(LinkSelectorSkin, ABoundSelectorSendsItsChoiceOnceForAllItsPanes)
{
    viewMan().setEditMode(false);
    AM_ViewControl& front = control("Front");
    AM_ViewControl& back = control("Back");
    AM_Point at{190, 88};
    struct Row
    {
        bool wheel;
        int32_t layer;
    };
    for (const Row& row : {Row{true, 1}, Row{false, 2}})
    {
        SCOPED_TRACE(row.wheel ? "wheel" : "press");
        host.calls.clear();
        if (row.wheel)
        {
            viewMan().handleMouseWheel(at, 0, 1.0f);
        }
        else
        {
            viewMan().handleMouseDown(at, 0);
            viewMan().handleMouseUp(at);
        }
        EXPECT_EQ(front.getCurrentLayer(), row.layer);
        EXPECT_EQ(back.getCurrentLayer(), row.layer);
        EXPECT_FLOAT_EQ(value("VCC", "Mode"), static_cast<float>(row.layer));
        EXPECT_EQ(hostCallsFor("VCC", "Mode"), 3u) << "begin, the value, end";
        EXPECT_EQ(host.count("beginEdit"), 1u);
    }
    viewMan().undo();
    EXPECT_FLOAT_EQ(value("VCC", "Mode"), 1.0f) << "one undo takes the press back";
    EXPECT_EQ(back.getCurrentLayer(), 1);
    viewMan().undo();
    EXPECT_FLOAT_EQ(value("VCC", "Mode"), 0.0f) << "and one the notch";
    EXPECT_EQ(front.getCurrentLayer(), 0);
}

// A step row a skin's link names: the pointer over the link hovers the row
// (its readout and highlighted step), and leaving the link leaves the row.
class LinkedStepRow : public qxr_test::StepRig
{
};

TEST_F(LinkedStepRow, LeavingTheLinkLeavesTheControlItHovered)
{
    AM_View_GenericStep& row = editor();
    auto& link = add<AM_View_ControlLink>({300, 10, 28, 28});
    link.setEditMode(false);
    link.setLinked(&row, nullptr);
    viewMan->handleMouseHover({314, 24});
    ASSERT_GE(row.getHoverStep(), 0) << "the link passes its hover on";
    viewMan->handleMouseHover({200, 200});
    EXPECT_EQ(row.getHoverStep(), -1) << "and the leave";
    viewMan->handleMouseHover({314, 24});
    viewMan->handleMouseLeft({-5, -5});
    EXPECT_EQ(row.getHoverStep(), -1) << "the pointer out of the editor";
}

} // namespace
