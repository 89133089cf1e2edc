// The decorative and composite controls as a skin designer meets them: every
// inspector property set away from its default survives a save and a read
// into a fresh editor and a copy made in the skin editor; shapes adjusted in
// the shape lab, a shape's colour named with a quote and a stack built in
// the stack editor survive a save and a read; and every control drawn and
// pressed at degenerate sizes (empty, one pixel, negative, huge) stays within
// its buffers.
#include "AM_View/AM_Colour.h"
#include "AM_View/AM_Graphic.h"
#include "AM_View/AM_Shape.h"
#include "AM_View/AM_View_Interface.h"
#include "AM_View/AM_View_StackGraphic.h"
#include "AM_View/Controls/AM_View_CompositeView.h"
#include "AM_View/Controls/AM_View_Controls.h"
#include "AM_View/Controls/AM_View_GraphicStack.h"
#include "AM_View/Controls/AM_View_NodeView.h"
#include "AM_View/Controls/AM_View_ShapeView.h"
#include "AM_View/Controls/AM_View_TreeGraph.h"
#include "AM_View/Controls/ControlSweepRig.h"
#include "AM_View/TestContext.h"
#include "AudioModulesFrame/framework/AM_View_Property.h"
#include "AudioModulesFrame/framework/ParamInfo.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace
{

// Runs the controls named in this table, and the shapes they show, through saving, copying,
// drawing and pointer input on a shared rig. Three tests loop over the whole table, so a type
// added here joins the property round trip, the copy check and the degenerate sizes at once. The
// other tests pick particular controls or build shapes from skin text with parse. Those that check
// saving take the text from written and hand it to expectWrittenAgain or readInto, so a result is
// judged by what a second editor makes of that text.
const char* const kTypes[] = {"ViewPrimitive",  "ViewLight",    "Sticker",       "CompositeView",
                              "RadiusDial",     "SnapshotDial", "Meter",         "GSwitch",
                              "EncoderRGB",     "Scale4",       "FaderBox16",    "GraphicsScene",
                              "NodeView",       "TreeGraph",    "ShapeEditView", "GraphicControl",
                              "StandardFilter", "BumpFilter",   "Shadow",        "PNoise"};
using qxr_test::Descriptors;
using qxr_test::kDegenerateBounds;
using qxr_test::ownLines;

// Adds nothing to the rig beyond a suite name. Googletest builds a new instance for each TEST_F,
// so members changed in one test do not carry over to the next.
class DecorativeViews : public qxr_test::ControlSweepRig
{
};

TEST_F(DecorativeViews, EveryPropertySetInTheInspectorSurvivesASaveAndARead)
{
    for (const char* type : kTypes)
        expectSurvivesASaveAndARead(type);
}

TEST_F(DecorativeViews, AControlCopiedInTheSkinEditorWritesWhatTheOriginalWrites)
{
    AM_View_Interface* face = viewMan().getViewInterface();
    ASSERT_NE(face, nullptr);
    // Two different parameters, so that a copy which mixed up s_parameter and s_offset would write
    // different text.
    const ParamInfo* p = face->getParamInfo(3, false);
    const ParamInfo* q = face->getParamInfo(4, false);
    ASSERT_TRUE(p && q);
    // A parameter is named in script as module short name, colon, parameter short name: module
    // "Osc" and parameter "Cut" would give "Osc:Cut". The prefix comes from p alone and is also
    // put before q, so parameters 3 and 4 have to belong to the same module.
    const std::string snap = std::string(face->getModuleInfo(p->moduleIndex)->shortName) + ":";
    // The script-only options of the types that have them.
    const auto scriptOnly = [&](AM_ViewControl& original)
    {
        // The same five keys are tried on whatever control is passed in, whether or not its type
        // knows them, and no result is checked here.
        original.setProperty("direction", 0, "vertical");
        original.setProperty("Dimming", 0, "Yes");
        original.setProperty("blendMode", 0, "multiply");
        original.setProperty("s_parameter", 0, (snap + p->shortName).c_str());
        original.setProperty("s_offset", 0, (snap + q->shortName).c_str());
    };
    for (const char* type : kTypes)
        expectACopyWritesWhatTheOriginalWrites(type, scriptOnly);
}

TEST_F(DecorativeViews, AStackBuiltInTheStackEditorSurvivesASaveAndARead)
{
    // The graphic has to exist before the menu choices below, because "dot" is picked by its name.
    parse("GRAPHIC name='dot' path='0' type='circ'\n");
    auto* editor = dynamic_cast<AM_ViewGraphicControl*>(place("GraphicControl", "0 0 400 300"));
    ASSERT_NE(editor, nullptr);
    editor->setEditMode(false);
    for (const char* choice : {"New Stack", "New Folder", "blur", "dot", "hsv"})
    {
        // The choice is queued before the press that uses it, one for each press. The order
        // counts: "New Stack" comes first because the other four choices need a stack to go into.
        menus().choices.emplace_back(choice);
        editor->mouseDown({200, 150}, 2);
    }
    AM_View_StackGraphic* stack = editor->getEditedStack();
    ASSERT_NE(stack, nullptr);
    ASSERT_NE(stack->getRoot(), nullptr);
    // Five choices give four elements, since the first one makes the stack itself. The walk starts
    // at the root's first child, so the root is not counted.
    int elements = 0;
    for (AM_View_StackElement* e = stack->getRoot()->firstChildElement(); e; e = e->nextElement())
        ++elements;
    ASSERT_EQ(elements, 4) << "the folder, blur, dot and hsv";
    // The selected element's first cell (its opacity) dragged down.
    editor->mouseDown({10, 280}, 0);
    // The drag covers 30 units downwards, from 280 to 310, and so ends below the control's bottom
    // edge at 300. The new value must still be taken, and shows in the saved text as 70.00.
    editor->mouseDrag({10, 310}, 0);
    editor->mouseUp({10, 310}, 0);
    const std::string saved = written();
    // The match is on the exact text, including the id and the two decimals, so a change to the
    // number format of the writer fails here too.
    EXPECT_NE(saved.find("name='Opacity' id='2' value='70.00'"), std::string::npos) << saved;
    expectWrittenAgain(saved);
}

TEST_F(DecorativeViews, DegenerateSizesDrawResizeAndTakePresses)
{
    for (const char* type : kTypes)
        for (const char* bounds : kDegenerateBounds)
        {
            SCOPED_TRACE(std::string(type) + " " + bounds);
            AM_ViewControl* c = placeShown(type, bounds);
            ASSERT_NE(c, nullptr);
            qxr_test::TestContext target(200, 160);
            // Nothing is asserted about the pixels; a case passes by getting through the whole
            // sequence. The second draw at the end shows the state that the press, drag, wheel and
            // timer left behind.
            c->draw(&target);
            c->mouseDown({11, 11}, 0);
            c->mouseDrag({30, 2}, 0);
            c->mouseUp({30, 2}, 0);
            c->mouseWheel(3, 0);
            c->timer();
            c->draw(&target);
        }
}

// The same with something to show: a shape in the shape lab, a stack in the
// stack editor and its node view, a graphic in the composite view, a root
// in the tree graph.
TEST_F(DecorativeViews, DegenerateSizesWithContentDrawResizeAndTakePresses)
{
    parse("GRAPHIC name='star' path='0' type='star shape'\n"
          "GRAPHIC name='ring' path='0' type='tick ring'\n");
    // Builds stack, root, folder and image from the outside in, each handed to its parent and none
    // deleted here. The one stack serves every type and size below, so a case may meet it as the
    // presses of earlier cases left it.
    auto* stack = new AM_View_StackGraphic(&viewMan(), 0);
    viewMan().addGraphic(stack);
    auto* root = new AM_View_StackFolder();
    stack->insertElement(root);
    auto* folder = new AM_View_StackFolder();
    root->addChild(folder);
    auto* image = new AM_View_StackImage();
    image->setGraphic(viewMan().findGraphic("star"), nullptr);
    folder->addChild(image);
    for (const char* type :
         {"ShapeEditView", "GraphicControl", "NodeView", "CompositeView", "TreeGraph"})
        for (const char* bounds : kDegenerateBounds)
        {
            SCOPED_TRACE(std::string(type) + " " + bounds);
            AM_ViewControl* c = placeShown(type, bounds);
            ASSERT_NE(c, nullptr);
            // The casts choose the content: a control gets only what its own class can show, and a
            // cast that fails just skips its line.
            if (auto* lab = dynamic_cast<AM_View_ShapeView*>(c))
                lab->showShape(dynamic_cast<AM_Shape*>(viewMan().findGraphic("star")));
            if (auto* editor = dynamic_cast<AM_ViewGraphicControl*>(c))
                editor->editStack(stack);
            if (auto* nodes = dynamic_cast<AM_View_NodeView*>(c))
                nodes->setRootNode(root);
            if (auto* composite = dynamic_cast<AM_CompositeView*>(c))
                composite->nextGraphic();
            if (auto* tree = dynamic_cast<AM_View_TreeGraph*>(c))
                tree->setRootControl(control("Main"));
            // Selected again for each case, since the presses of the case before may have changed
            // the selection.
            image->setSelected(true);
            // Sets the rectangle the control already has, so that the resize code runs once more
            // now that there is content to lay out.
            c->setRectDirect(*c->getRect());
            qxr_test::TestContext target(200, 160);
            c->draw(&target);
            // The points reach outside the 200 by 160 target on purpose: {6, 300} lies below it,
            // and the second drag from {11, 11} ends at {-19, 51}, left of it.
            for (const AM_Point at : {AM_Point{11, 11}, AM_Point{6, 300}, AM_Point{45, 45}})
            {
                c->mouseDown(at, 0);
                c->mouseDrag({at.x + 20, at.y - 9}, 0);
                c->mouseUp({at.x + 20, at.y - 9}, 0);
                c->mouseDown(at, 4);
                c->mouseDrag({at.x - 30, at.y + 40}, 0);
                c->mouseUp({at.x - 30, at.y + 40}, 0);
            }
            c->mouseWheel(-3, 0);
            c->timer();
            c->draw(&target);
        }
}

TEST_F(DecorativeViews, ShapesAtTheEndsOfTheirRangesPaintAtDegenerateSizes)
{
    // Each string serves as both the type and the name of a graphic, which is why
    // findGraphic(kind) finds the shape again.
    const char* const kinds[] = {"circ",         "hexarect",   "rotate tri",     "tick ring",
                                 "rounded rect", "lolli rect", "captioned rect", "star shape"};
    const AM_Rect sizes[] = {{10, 10, 0, 0},         {10, 10, 1, 1}, {40, 40, -30, -12},
                             {0, 0, 1.0e6f, 1.0e6f}, {5, 5, 2, 60},  {5, 5, 60, 2}};
    std::string skin = "COLOUR name='ink' rgba=FF8040FF\n";
    for (const char* kind : kinds)
        skin += std::string("GRAPHIC name='") + kind + "' path='0' type='" + kind + "'\n";
    parse(skin);
    for (const char* kind : kinds)
        for (const bool atMaximum : {false, true})
        {
            // Both passes work on the same named graphic, so the maximum values are written over
            // the minimum ones and not onto a new shape.
            AM_Graphic* shape = viewMan().findGraphic(kind);
            ASSERT_NE(shape, nullptr) << kind;
            Descriptors list;
            const int32_t count = shape->getPropertyDescriptors(list.data());
            for (int32_t i = 0; i < count; ++i)
            {
                const AM_View_Property& d = list[static_cast<size_t>(i)];
                char text[32];
                // The limit goes in as text, the way a skin file would give it. %g keeps six
                // significant digits, so 1234567 becomes 1.23457e+06, which fits easily in 32
                // characters.
                std::snprintf(text, sizeof text, "%g",
                              static_cast<double>(atMaximum ? d.maximum : d.minimum));
                shape->readProperty(d.name, 0, text);
            }
            // The script keys of the shapes whose fields are no descriptors.
            const char* extreme = atMaximum ? "1e9" : "-1e9";
            // Every key is tried on every kind, with values far beyond any sensible angle, count
            // or width, so the shape itself has to cope with them.
            for (const char* key :
                 {"minAngle", "maxAngle", "numEdges", "cornerRadius", "edgeBow", "outlineWidth"})
                shape->readProperty(key, 0, extreme);
            for (int32_t id = 0; id < 4; ++id)
            {
                shape->readProperty("angles", id, extreme);
                shape->readProperty("radius", id, extreme);
                shape->readProperty("colour", id, "ink");
            }
            // Six sizes by three values make 18 paints for each extreme, 36 for each kind.
            for (const AM_Rect& r : sizes)
                for (const float value : {0.0f, 0.5f, 1.0f})
                {
                    SCOPED_TRACE(std::string(kind) + (atMaximum ? " max" : " min"));
                    qxr_test::TestContext target(80, 80);
                    shape->paint(&target, r, value, 0.0f, 1.0f, nullptr, nullptr);
                }
        }
}

TEST_F(DecorativeViews, ShapesAdjustedInTheShapeLabSurviveASaveAndARead)
{
    const char* const kinds[] = {"circ",         "hexarect",   "rotate tri",     "tick ring",
                                 "rounded rect", "lolli rect", "captioned rect", "star shape"};
    std::string skin = "COLOUR name='ink' rgba=FF8040FF\n";
    // The colour is referred to by name, so the COLOUR line stands ahead of the graphics that use
    // it.
    for (const char* kind : kinds)
        skin += std::string("GRAPHIC name='") + kind + "' path='0' type='" + kind + "'\n" +
                "GR_PROPERTY graphic='" + kind + "' name='colour' id='1' value='ink'\n";
    parse(skin);
    for (const char* kind : kinds)
    {
        auto* shape = dynamic_cast<AM_Shape*>(viewMan().findGraphic(kind));
        ASSERT_NE(shape, nullptr) << kind;
        // Each property dragged up by a few steps, as in the property strip.
        for (int i = 0; i < shape->numParams(); ++i)
            shape->adjustParam(i, static_cast<float>(3 + i));
    }
    // Saved once after all eight shapes are adjusted, so one text carries them all. The steps grow
    // with the index (3, 4, 5 and so on), which gives neighbouring properties different changes.
    const std::string saved = written();
    expectWrittenAgain(saved);
}

TEST_F(DecorativeViews, AShapeKeepsAColourWhoseNameHasAQuoteThroughASaveAndARead)
{
    parse("COLOUR name='ink' rgba=FF8040FF\nGRAPHIC name='dial' path='0' type='circ'\n");
    AM_Colour* ink = viewMan().findColour("ink");
    ASSERT_NE(ink, nullptr);
    // Renamed in memory because skin text puts names between single quotes, where this one would
    // end early.
    ink->setName("Bob's ink");
    auto* shape = dynamic_cast<AM_Shape*>(viewMan().findGraphic("dial"));
    ASSERT_NE(shape, nullptr);
    shape->setColour(1, ink);
    const std::string saved = written();
    qxr_test::Editor& fresh = readInto(saved);
    // Looked up in the fresh editor, so what is found can only have come from the saved text.
    auto* read = dynamic_cast<AM_Shape*>(fresh.viewMan->findGraphic("dial"));
    ASSERT_NE(read, nullptr);
    // The colour's own entry and the shape's reference to it must lose the quote in the same way,
    // or the reference would find no colour.
    ASSERT_NE(read->getColour(1), nullptr) << saved;
    // The quote is dropped and the rest kept: "Bob's ink" comes back as "Bobs ink".
    EXPECT_STREQ(read->getColour(1)->getName(), "Bobs ink");
}

} // namespace
