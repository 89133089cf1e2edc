// The skin-script reader and writers over the product's engine: line rules,
// CONTROL, PROPERTY, PARAMETER and LISTENER lines, graphics in a skin,
// whole-skin and pane files, includes and their limits, and the default-skin
// file.
#include "AM_View/AM_AGG_Graphic.h"
#include "AM_View/AM_Colour.h"
#include "AM_View/AM_Graphic.h"
#include "AM_View/AM_ShapeCirc.h"
#include "AM_View/AM_UndoObject.h"
#include "AM_View/AM_ViewControlMenuCommands.h"
#include "AM_View/AM_ViewRecords.h"
#include "AM_View/AM_View_IModalMessageBox.h"
#include "AM_View/AM_View_Pane.h"
#include "AM_View/AM_View_PlaceholderControl.h"
#include "AM_View/SkinRig.h"
#include "AudioModulesFrame/engine/AM_PluginDefinition.h"
#include "support/LogCapture.h"
#include "support/NamedPipe.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>

namespace
{

using qxr_test::LogCapture;
using qxr_test::PropertyKnob;
using qxr_test::readFile;
using qxr_test::SkinRig;
using qxr_test::writeFile;

using qxr_test::occurrences;

class SkinScript : public SkinRig
{
};

// Records the object messages of "." lines.
class DotListener : public qxr_test::TestPane
{
public:
    using TestPane::TestPane;
    void receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                        void* pointer) override
    {
        if (message == 189)
            tokens.push_back(argument);
        TestPane::receiveMessage(sender, message, argument, pointer);
    }
    std::vector<uint32_t> tokens;
};

// The written skin holds a section of each title, in this order.
void expectSections(const std::string& out, std::initializer_list<const char*> titles)
{
    size_t last = 0;
    for (const char* title : titles)
    {
        const size_t at = out.find(std::string("\t\t\t\t\t") + title);
        ASSERT_NE(at, std::string::npos) << title;
        EXPECT_GE(at, last) << title;
        last = at;
    }
}

TEST_F(SkinScript, LinesSplitAtBlanksAndEqualsAndSkipCommentsAndNonKeywords)
{
    auto* listener = new DotListener(&viewMan(), {});
    viewMan().getRootView()->addChild(listener, kAllLayers, false);
    parse("CONTROL type=Knob name=k1 bounds='7 8 9 9' parent=root\n"
          "CONTROL type=Knob name=k2 bounds='1 2 3' parent=root // a comment\r\n"
          "/* CONTROL type='Knob' name='hidden'\n still a comment */\n"
          "1 CONTROL type='Knob' name='digit'\n"
          ".dot one two\n"
          "UNKNOWN type='Knob' name='nothing'\n"
          "CONTROL type='Knob' name='last' bounds='0 0 10 10' parent='root'");
    AM_ViewControl* k2 = control("k2");
    ASSERT_NE(k2, nullptr);
    EXPECT_EQ(*k2->getRect(), (AM_Rect{1, 2, 3, 0}))
        << "a missing number reads 0, not the line before's";
    EXPECT_EQ(control("hidden"), nullptr);
    EXPECT_EQ(control("digit"), nullptr);
    EXPECT_EQ(control("nothing"), nullptr);
    EXPECT_NE(control("last"), nullptr) << "a file without a final line end";
    EXPECT_EQ(listener->tokens, std::vector<uint32_t>{3});
}

TEST_F(SkinScript, OnlyTheFirst1023CharactersOfALineCount)
{
    const std::string padding = " note='" + std::string(1100, 'x') + "' ";
    parse("CONTROL type='Knob' name='early' parent='root'" + padding + "bounds='5 5 5 5'\n");
    ASSERT_NE(control("early"), nullptr);
    EXPECT_EQ(control("early")->getRect()->w, 48.0f) << "the bounds lay beyond the limit";
}

TEST_F(SkinScript, ControlLinesFindTheirParentOrFallBackToTheTopControl)
{
    LogCapture log;
    parse("CONTROL type='Pane' name='P' bounds='100 50 200 200' parent='root'\n"
          "CONTROL type='Knob' name='k1' bounds='10.5 0 48 48' parent='P' layerMask=3\n"
          "CONTROL type='Knob' name='k2' bounds='0 0 48 48'\n"
          "CONTROL type='Knob' name='k3' bounds='0 0 48 48' parent='nowhere'\n"
          "CONTROL type='knob' name='k4'\n"
          "CONTROL name='k5'\n");
    AM_ViewControl* k1 = control("k1");
    ASSERT_NE(k1, nullptr);
    EXPECT_TRUE(log.contains("Crazy Bounds - k1"));
    EXPECT_TRUE(log.contains("Bounds: 10.50 0.00 48.00 48.00"));
    EXPECT_FLOAT_EQ(k1->getRect()->x, 110.5f) << "kept, relative to its parent";
    EXPECT_EQ(k1->getLayerMask(), 3u);
    EXPECT_EQ(k1->getParentControl(), control("P"));
    EXPECT_EQ(control("P")->getLayerMask(), 0xFFFFFFFFu);
    EXPECT_TRUE(log.contains("CONSISTENCY ERROR: Control k2 wants parent , but couldn't find it"));
    EXPECT_TRUE(
        log.contains("CONSISTENCY ERROR: Control k3 wants parent nowhere, but couldn't find it"));
    EXPECT_EQ(control("k3")->getParentControl(), viewMan().getEditRoot());
    EXPECT_TRUE(log.contains("WARNING:  NO SUCH CONTROL TYPE INFO KNOWN: knob"));
    EXPECT_EQ(control("k4"), nullptr);
    EXPECT_EQ(control("k5"), nullptr);
    EXPECT_TRUE(k1->isEditable());
    EXPECT_NE(k1->getStateFlags() & AM_ControlState::kEditMode, 0u);
}

// A skin whose script misnames a parent shows the control (beside the root
// view); saving it and reading it into a fresh editor brings it back there,
// with its child and its properties, instead of leaving only its PROPERTY
// lines in the file.
TEST_F(SkinScript, AControlWhoseParentIsMisnamedIsSavedWhereItShows)
{
    const std::string path = script(
        "Main.txt", "CONTROL type='Pane' name='Main' bounds='0 0 300 200' parent='root'\n"
                    "CONTROL type='PropertyKnob' name='ok' bounds='5 5 48 48' parent='Main'\n"
                    "CONTROL type='Pane' name='Stray' bounds='100 50 80 80' parent='Mian'\n"
                    "CONTROL type='PropertyKnob' name='inner' bounds='4 4 48 48' parent='Stray'\n"
                    "PROPERTY control='inner' name='depth' id='0' value='0.25'\n"
                    "CONTROL type='PropertyKnob' name='lone' bounds='200 10 48 48'\n");
    ASSERT_TRUE(viewMan().loadSetup(path, 1, nullptr));
    ASSERT_EQ(control("Stray")->getParentControl(), viewMan().getEditRoot());
    ASSERT_TRUE(viewMan().saveSetup());
    const std::string out = readFile(path);
    EXPECT_EQ(occurrences(out, "CONTROL type="), 5u);

    qxr_test::Editor& fresh = open();
    fresh.viewMan->setUpTopControl({0, 0, 1200, 600});
    ASSERT_TRUE(fresh.viewMan->loadSetup(path, 1, nullptr));
    AM_ViewControl* top = fresh.viewMan->getEditRoot();
    for (const char* name : {"Stray", "inner", "lone"})
    {
        auto* found = dynamic_cast<AM_ViewControl*>(top->findDescendant(name));
        ASSERT_NE(found, nullptr) << name;
        EXPECT_EQ(*found->getRect(), *control(name)->getRect()) << name;
    }
    auto* inner = dynamic_cast<PropertyKnob*>(top->findDescendant("inner"));
    EXPECT_EQ(inner->getParentControl()->getName(), std::string("Stray"));
    EXPECT_FLOAT_EQ(inner->depth, 0.25f);
    std::string again;
    fresh.viewMan->writeSetup(again);
    EXPECT_EQ(again, out) << "the fresh editor writes the skin as it was saved";
}

TEST_F(SkinScript, ControlsNestingTooDeepAreRefusedAndTheScriptGoesOn)
{
    // Each pane names the one before as its parent; p0 has the root view and
    // the top control above it.
    const int32_t limit = AM_ViewMan::kMaxControlDepth;
    const auto pane = [](int32_t i) { return "p" + std::to_string(i); };
    std::string text;
    for (int32_t i = 0; i < limit + 40; ++i)
        text += "CONTROL type='Pane' name='" + pane(i) + "' bounds='0 0 10 10' parent='" +
                (i == 0 ? std::string("root") : pane(i - 1)) + "'\n";
    text += "CONTROL type='Knob' name='after' parent='root'\n";
    LogCapture log;
    parse(text);
    EXPECT_TRUE(log.contains("ERROR: control " + pane(limit - 2) +
                             " would nest deeper than 256 controls; not created"));
    ASSERT_NE(control(pane(limit - 3).c_str()), nullptr);
    EXPECT_EQ(control(pane(limit - 2).c_str()), nullptr);
    for (int32_t i = 0; i < limit + 40; ++i)
    {
        int32_t ancestors = 0;
        AM_ViewControl* c = control(pane(i).c_str());
        for (AM_ViewControl* up = c ? c->getParentControl() : nullptr; up;
             up = up->getParentControl())
            ++ancestors;
        EXPECT_LT(ancestors, limit) << pane(i);
    }
    ASSERT_NE(control("after"), nullptr);
    EXPECT_EQ(control("after")->getParentControl(), viewMan().getRootView());
}

TEST_F(SkinScript, AParentOfAnotherViewManagerIsReported)
{
    qxr_test::Editor& other = open();
    auto* foreign = new qxr_test::TestPane(other.viewMan.get(), {});
    foreign->setName("foreign");
    viewMan().getRootView()->AM_Tree::addChild(foreign);
    LogCapture log;
    parse("CONTROL type='Knob' name='k' parent='foreign'\n");
    EXPECT_TRUE(log.contains("NOT SAME VIEWMAN - newParent->getViewMan() != this"));
    foreign->unlink();
    delete foreign; // with the knob in it
}

TEST_F(SkinScript, ScriptsReadAsNotEditableAreNeitherEditableNorSaved)
{
    parse("COLOUR name='own' rgba=112233ff\n"
          "GRAPHIC name='ownShape' path='0' type='circ'\n"
          "CONTROL type='Knob' name='tool' parent='root'\n",
          false);
    EXPECT_FALSE(control("tool")->isEditable());
    EXPECT_FALSE(control("tool")->isSavedToScript());
    EXPECT_EQ(control("tool")->getStateFlags() & AM_ControlState::kEditMode, 0u);
    EXPECT_FALSE(viewMan().findColour("own")->isSavedToScript());
    EXPECT_FALSE(viewMan().findGraphic("ownShape")->isEditable());
    EXPECT_FALSE(viewMan().findGraphic("ownShape")->isSavedToScript());
    const std::string out = written();
    EXPECT_EQ(out.find("tool"), std::string::npos);
    EXPECT_EQ(out.find("own"), std::string::npos);
}

TEST_F(SkinScript, GraphicsAndControlsReadBackIntoAFreshEditorAsWritten)
{
    parse("COLOUR name='skin' rgba=10203040\n"
          "GRAPHIC name='Dial' path='2' type='circ'\n"
          "GR_PROPERTY graphic='Dial' name='colour' id='0' value='skin'\n"
          "GR_PROPERTY graphic='Dial' name='radius' id='1' value='0.30'\n"
          "GRAPHIC name='Panel' path='0' type='rounded rect'\n"
          "GRAPHIC name='Back' path='8' type='stack'\n"
          "GRAPHIC name='Odd' path='0' type='no such type'\n"
          "GR_PROPERTY graphic='Nobody' name='width' id='0' value='3'\n"
          "CONTROL type='Pane' name='Main' bounds='0 0 100 100' parent='root'\n"
          "CONTROL type='PropertyKnob' name='k' bounds='5 5 48 48' parent='Main'\n"
          "PROPERTY control='k' name='graphics' id='0' value='Dial'\n");
    auto* dial = dynamic_cast<AM_ShapeCirc*>(viewMan().findGraphic("Dial"));
    ASSERT_NE(dial, nullptr);
    EXPECT_EQ(dial->getPathId(), 2);
    EXPECT_EQ(dial->getColour(0), viewMan().findColour("skin"));
    EXPECT_EQ(control("k")->getGraphic(0), dial);
    EXPECT_EQ(dial->getUseCount(), 1);
    EXPECT_EQ(viewMan().findGraphic("Odd"), nullptr);

    const std::string out = written();
    expectSections(out, {"Colours", "Graphics", "Controls", "Properties"});
    EXPECT_NE(out.find("\n\nGRAPHIC name='Dial' path='2' type='circ'"), std::string::npos);
    EXPECT_NE(out.find("name='graphics' id='0' value='Dial'"), std::string::npos);

    qxr_test::Editor& fresh = open();
    fresh.viewMan->setUpTopControl({0, 0, 1200, 600});
    fresh.viewMan->parseSetup(out.c_str(), static_cast<int32_t>(out.size()), true);
    std::string again;
    fresh.viewMan->writeSetup(again);
    EXPECT_EQ(again, out);
    auto* knob = dynamic_cast<AM_ViewControl*>(fresh.viewMan->getEditRoot()->findDescendant("k"));
    ASSERT_NE(knob, nullptr);
    EXPECT_EQ(knob->getGraphic(0), fresh.viewMan->findGraphic("Dial"));
}

// A skin whose control names an image missing from its folder (or a colour
// of a script that was not read) opens without it, says which and where,
// and is saved with the name still there, until the designer sets the slot.
TEST_F(SkinScript, AGraphicOrColourTheSkinLacksIsReportedAndKeptBySaving)
{
    const std::string main =
        script("Main.txt", "COLOUR name='c1' rgba=FF0000FF\n"
                           "GRAPHIC name='ring' type='circ'\n"
                           "CONTROL type='PropertyKnob' name='p' parent='root'\n"
                           "PROPERTY control='p' name='graphics' id='0' value='Missing Knob.png'\n"
                           "PROPERTY control='p' name='colours' id='0' value='c1'\n"
                           "PROPERTY control='p' name='colours' id='1' value='gone'\n"
                           "CONTROL type='Pane' name='pane' parent='root'\n"
                           "PROPERTY control='pane' name='layer' id='1' value='Back'\n"
                           "PROPERTY control='pane' name='graphics' id='1' value='Back.png'\n");
    LogCapture log;
    ASSERT_TRUE(viewMan().loadSetup(main, 1, nullptr));
    AM_ViewControl* knob = control("p");
    ASSERT_NE(knob, nullptr);
    EXPECT_EQ(knob->getGraphic(0), nullptr);
    EXPECT_EQ(knob->getColour(1), nullptr);
    for (const char* said : {"Main.txt line 4: control p names the graphic 'Missing Knob.png'",
                             "Main.txt line 6: control p names the colour 'gone'",
                             "Main.txt line 9: pane pane names the graphic 'Back.png' for layer 1"})
        EXPECT_TRUE(log.contains(said)) << said << " in\n" << log.text();

    const std::string kept = written();
    for (const char* line :
         {"name='graphics' id='0' value='Missing Knob.png'", "name='colours' id='0' value='c1'",
          "name='colours' id='1' value='gone'", "name='graphics' id='1' value='Back.png'"})
        EXPECT_NE(kept.find(line), std::string::npos) << line << " in\n" << kept;

    // The designer's choice for a slot replaces the name, "none" as well,
    // and its undo brings the name back.
    viewMan().beginUndo(new AM_ViewControl_SkinUndo(knob, "set graphic"));
    knob->setGraphic(viewMan().findGraphic("ring"), 0);
    viewMan().endUndo();
    viewMan().undo();
    EXPECT_NE(written().find("name='graphics' id='0' value='Missing Knob.png'"), std::string::npos);
    viewMan().redo();
    EXPECT_EQ(knob->getGraphic(0), viewMan().findGraphic("ring"));
    knob->setColour(nullptr, 1);
    const std::string chosen = written();
    EXPECT_NE(chosen.find("name='graphics' id='0' value='ring'"), std::string::npos) << chosen;
    EXPECT_NE(chosen.find("name='colours' id='1' value='none'"), std::string::npos) << chosen;
    knob->setGraphic(nullptr, 0);
    EXPECT_NE(written().find("name='graphics' id='0' value='none'"), std::string::npos);
    auto* pane = dynamic_cast<AM_View_Pane*>(control("pane"));
    ASSERT_NE(pane, nullptr);
    pane->setCurrentLayer(1);
    pane->setGraphic(viewMan().findGraphic("ring"), 0);
    EXPECT_NE(written().find("name='graphics' id='1' value='ring'"), std::string::npos);
}

TEST_F(SkinScript, PropertiesReadByKindAndCallTheHookAfterFloatsTextsAndUnknownNames)
{
    parse("CONTROL type='PropertyKnob' name='p' parent='root'\n");
    auto* knob = dynamic_cast<PropertyKnob*>(control("p"));
    ASSERT_NE(knob, nullptr);
    struct Case
    {
        const char* name;
        const char* value;
        bool hook;
    };
    const Case cases[] = {
        {"depth", "0.25", true}, {"caption", "a very long caption", true},
        {"mode", "On", false},   {"snap", "yes", false},
        {"unknown", "1", true},  {"colours", "red", false},
    };
    for (const Case& c : cases)
    {
        knob->changed.clear();
        parse(std::string("PROPERTY control='p' name='") + c.name + "' id='0' value='" + c.value +
              "'\n");
        EXPECT_EQ(!knob->changed.empty(), c.hook) << c.name;
    }
    EXPECT_FLOAT_EQ(knob->depth, 0.25f);
    EXPECT_STREQ(knob->caption, "a very ") << "cut to the field, terminated";
    EXPECT_EQ(knob->mode, 1);
    EXPECT_EQ(knob->snap, 0) << "yes/no is on only for YES";
    ASSERT_NE(knob->getColour(0), nullptr);
    EXPECT_STREQ(knob->getColour(0)->getName(), "red");

    const std::pair<const char*, int32_t> modes[] = {{"on", 0}, {"1", 1}, {"7", 0}, {"Off", 0}};
    for (const auto& [text, expected] : modes)
    {
        knob->mode = 1;
        parse(std::string("PROPERTY control='p' name='mode' id='0' value='") + text + "'\n");
        EXPECT_EQ(knob->mode, expected) << text;
    }
    parse("PROPERTY control='p' name='colours' id='0' value='none'\n"
          "PROPERTY control='p' name='colours' id='5' value='red'\n");
    EXPECT_EQ(knob->getColour(0), nullptr);
}

TEST_F(SkinScript, PropertyLinesAreWrittenUnlessTheyHoldTheirDefault)
{
    parse("CONTROL type='PropertyKnob' name='p' bounds='10 20 48 48' parent='root' "
          "layerMask=1f\n");
    auto* knob = dynamic_cast<PropertyKnob*>(control("p"));
    std::string out;
    knob->outputProperties(&out);
    EXPECT_EQ(out, "\nPROPERTY control='p' name='caption' id='0' value=''") << "texts always";
    knob->depth = 0.25f;
    knob->mode = 1;
    knob->snap = 0;
    std::snprintf(knob->caption, sizeof knob->caption, "it's");
    out.clear();
    knob->outputProperties(&out);
    EXPECT_EQ(out, "\nPROPERTY control='p' name='depth' id='0' value='0.25'"
                   "\nPROPERTY control='p' name='caption' id='0' value='its'"
                   "\nPROPERTY control='p' name='mode' id='0' value='On'"
                   "\nPROPERTY control='p' name='snap' id='0' value='NO'");
    knob->resolution = 0.001f;
    out.clear();
    knob->outputProperties(&out);
    EXPECT_NE(out.find("value='0.25000'"), std::string::npos);

    out.clear();
    knob->outputControl(&out);
    EXPECT_EQ(out.rfind("\n\nCONTROL type='PropertyKnob' name='p' bounds='10.00 20.00 48.00 "
                        "48.00' parent='root' layerMask='1f'\n"
                        "PROPERTY control='p' name='colours' id='0' value='none'",
                        0),
              0u)
        << out;
}

// A skin made for a version of the product with a module this engine lacks
// opens with the port free, says which line named what, and keeps the line
// through a save until a parameter is connected to the port.
TEST_F(SkinScript, AParameterTheEngineLacksIsReportedAndKeptBySaving)
{
    const std::string main =
        script("Main.txt", "CONTROL type='PropertyKnob' name='p' parent='root'\n"
                           "PARAMETER control='p' port='value' module='LFO9' parameter='Rate' "
                           "valuestring='percent'\n"
                           "PARAMETER control='p' port='second' module='VCC' parameter='Porta'\n"
                           "PARAMETER control='p' port='depth' module='VCC' parameter='Porta' "
                           "valuestring='percent'\n");
    LogCapture log;
    ASSERT_TRUE(viewMan().loadSetup(main, 1, nullptr));
    AM_ViewControl* knob = control("p");
    ASSERT_NE(knob, nullptr);
    EXPECT_EQ(knob->getParamInfo(0), nullptr);
    EXPECT_TRUE(log.contains("Main.txt line 2: control p names the parameter 'Rate' of the module "
                             "'LFO9'"))
        << log.text();
    const std::string kLine =
        "PARAMETER control='p' port='value' module='LFO9' parameter='Rate' valuestring='percent'";
    const std::string kept = written();
    EXPECT_NE(kept.find(kLine), std::string::npos) << kept;
    EXPECT_NE(kept.find("PARAMETER control='p' port='second' module='VCC' parameter='Porta'"),
              std::string::npos);
    // A port of another version of the control's type: the line says so and
    // is written back as it was.
    EXPECT_TRUE(log.contains("Main.txt line 4: PropertyKnob p has no port 'depth' for VCC:Porta; "
                             "the line is kept for the save"))
        << log.text();
    const std::string kOtherPort =
        "PARAMETER control='p' port='depth' module='VCC' parameter='Porta' valuestring='percent'";
    EXPECT_EQ(occurrences(kept, kOtherPort), 1u) << kept;

    // A parameter connected to the port replaces the line; its undo brings
    // the line back.
    viewMan().beginUndo(new AM_ViewControl_SkinUndo(knob, "connect parameter"));
    knob->connectParameterPort(0, descriptor("VCC", "Porta"));
    viewMan().endUndo();
    EXPECT_EQ(written().find("module='LFO9'"), std::string::npos);
    viewMan().undo();
    EXPECT_EQ(knob->getParamInfo(0), nullptr);
    EXPECT_NE(written().find(kLine), std::string::npos);
    knob->connectParameterPort(0, nullptr);
    EXPECT_EQ(written().find("module='LFO9'"), std::string::npos);
    EXPECT_EQ(occurrences(written(), kOtherPort), 1u);
}

// LISTENER lines of a skin made for another version of the product, naming
// a control or a provider port the skin lacks, are reported with their
// script and line and written back by the save; a listener port linked in
// the skin editor replaces its line, and the undo of the link brings the
// line back. A listener port the control lacks leaves nothing to keep.
TEST_F(SkinScript, AListenerToAControlOrPortTheSkinLacksIsReportedAndKeptBySaving)
{
    const std::string main =
        script("Main.txt", "CONTROL type='PropertyKnob' name='src' parent='root'\n"
                           "CONTROL type='PropertyKnob' name='dst' parent='root'\n"
                           "LISTENER control='dst' port='follow' listento='gone' extport='value'\n"
                           "LISTENER control='src' port='follow' listento='dst' extport='nothing'\n"
                           "LISTENER control='dst' port='nope' listento='src' extport='value'\n");
    LogCapture log;
    ASSERT_TRUE(viewMan().loadSetup(main, 1, nullptr));
    AM_ViewControl* dst = control("dst");
    ASSERT_NE(dst, nullptr);
    EXPECT_EQ(dst->getListenerLink(0), nullptr);
    for (const char* expected :
         {"Main.txt line 3: no control named 'gone'; the line is kept for the save",
          "Main.txt line 4: control src cannot listen on port 'follow' to the port 'nothing' of "
          "dst; the line is kept",
          "Main.txt line 5: control dst cannot listen on port 'nope' to the port 'value' of src; "
          "the line is skipped"})
        EXPECT_TRUE(log.contains(expected)) << expected << "\n" << log.text();

    const std::string kGone =
        "LISTENER control='dst' port='follow' listento='gone' extport='value'";
    const std::string kNothing =
        "LISTENER control='src' port='follow' listento='dst' extport='nothing'";
    const std::string kept = written();
    for (const std::string& line : {kGone, kNothing})
        EXPECT_EQ(occurrences(kept, line), 1u) << line << "\n" << kept;
    EXPECT_EQ(kept.find("port='nope'"), std::string::npos) << kept;

    viewMan().setEditMode(true);
    AM_MenuEntry entry;
    entry.command = AM_menuCommand(0, AM_ControlEditCmd::kListener);
    entry.data = reinterpret_cast<uint64_t>(control("src")->getPort(0));
    dst->handleMenuCommand({}, AM_MenuType_EditMenu, 1, &entry);
    const std::string linked = written();
    EXPECT_EQ(linked.find(kGone), std::string::npos) << linked;
    EXPECT_NE(linked.find("LISTENER control='dst' port='follow' listento='src' extport='value'"),
              std::string::npos)
        << linked;
    viewMan().undo();
    EXPECT_EQ(dst->getListenerLink(0), nullptr);
    EXPECT_EQ(occurrences(written(), kGone), 1u);
    viewMan().redo();
    EXPECT_EQ(written().find(kGone), std::string::npos);
}

TEST_F(SkinScript, ParameterAndListenerLinesBindPortsAndAreWrittenBack)
{
    LogCapture log;
    parse("CONTROL type='PropertyKnob' name='src' parent='root'\n"
          "PARAMETER control='src' port='value' module='VCC' parameter='Porta' "
          "valuestring='percent'\n"
          "CONTROL type='PropertyKnob' name='dst' parent='root'\n"
          "LISTENER control='dst' port='follow' listento='src' extport='value'\n"
          "PARAMETER control='dst' port='nope' module='VCC' parameter='Porta'\n"
          "PARAMETER control='dst' port='value' module='VCC' parameter='Nope'\n");
    AM_ViewControl* src = control("src");
    EXPECT_EQ(src->getParamInfo(0), descriptor("VCC", "Porta"));
    EXPECT_STREQ(src->getPort(0)->formatter->getName(), "percent");
    EXPECT_EQ(control("dst")->getListenerLink(0), src->getPort(0));
    EXPECT_TRUE(log.contains("AM_ViewControl::connectParameter wrong port!"));
    EXPECT_TRUE(log.contains("PropertyKnob dst has no port 'nope' for VCC:Porta"))
        << "the line names the control and the port";
    EXPECT_TRUE(log.contains("AM_ViewControl::connectParameter no target -> 'VCC' 'Nope'!!!"));

    std::string out;
    src->outputControl(&out);
    EXPECT_NE(out.find("\nPARAMETER control='src' port='value' module='VCC' parameter='Porta' "
                       "valuestring='percent'"),
              std::string::npos);
    out.clear();
    control("dst")->outputProperties(&out);
    EXPECT_NE(out.find("\nLISTENER control='dst' port='follow' listento='src' extport='value'"),
              std::string::npos);

    // A rebased port names the parameter it had before the rebase.
    src->connectParameterPort(0, provider().getParamInfo(3, false));
    uint32_t base = 40;
    control("dst")->sendMessage(AM_ViewKind::kControl, AM_ViewMsg::kRebase, 3, &base);
    ASSERT_EQ(src->getParamInfo(0)->ParamID, 43u);
    out.clear();
    src->outputControl(&out);
    EXPECT_NE(
        out.find(std::string("parameter='") + provider().getParamInfo(3, false)->shortName + "'"),
        std::string::npos);
}

// A listener chosen from a control's menu in the skin editor is one step:
// the skin has edits to save, undo unlinks it and redo links it again, and
// the saved lines follow.
TEST_F(SkinScript, AListenerChosenFromTheMenuIsAnUndoStep)
{
    parse("CONTROL type='PropertyKnob' name='src' parent='root'\n"
          "CONTROL type='PropertyKnob' name='dst' parent='root'\n");
    AM_ViewControl* dst = control("dst");
    AM_ViewControl::Port* port = control("src")->getPort(0);
    const std::string listener =
        "LISTENER control='dst' port='follow' listento='src' extport='value'";
    viewMan().setEditMode(true);
    viewMan().setUnsavedEdits(false);
    AM_MenuEntry entry;
    entry.command = AM_menuCommand(0, AM_ControlEditCmd::kListener);
    entry.data = reinterpret_cast<uint64_t>(port);
    dst->handleMenuCommand({}, AM_MenuType_EditMenu, 1, &entry);
    ASSERT_EQ(dst->getListenerLink(0), port);
    EXPECT_TRUE(viewMan().hasUnsavedEdits());
    EXPECT_NE(written().find(listener), std::string::npos);

    viewMan().undo();
    EXPECT_EQ(dst->getListenerLink(0), nullptr);
    EXPECT_EQ(written().find(listener), std::string::npos);
    viewMan().redo();
    EXPECT_EQ(dst->getListenerLink(0), port);
    EXPECT_NE(written().find(listener), std::string::npos);
}

// A deleted control is left out of the saved skin, lines naming it too;
// undoing the deletion after the save brings back what named it, so that
// the next save writes it again.
TEST_F(SkinScript, ASaveBetweenDeletingAControlAndUndoingItKeepsWhatNamesIt)
{
    parse("CONTROL type='PropertyKnob' name='src' parent='root'\n"
          "CONTROL type='PropertyKnob' name='dst' parent='root'\n"
          "LISTENER control='dst' port='follow' listento='src' extport='value'\n");
    const std::string listener =
        "LISTENER control='dst' port='follow' listento='src' extport='value'";
    AM_ViewControl* copy = control("src")->clone(false, nullptr, 0, 0);
    ASSERT_NE(copy, nullptr);
    const std::string prototype = std::string("PROPERTY control='") + copy->getName() +
                                  "' name='prototype' id='0' value='src'";
    ASSERT_NE(written().find(listener), std::string::npos);
    ASSERT_NE(written().find(prototype), std::string::npos);
    control("src")->deleteControl();
    viewMan().endUndo();
    const std::string saved = written();
    EXPECT_EQ(saved.find("name='src'"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("value='src'"), std::string::npos) << saved;
    viewMan().undo();
    const std::string again = written();
    EXPECT_NE(again.find(listener), std::string::npos) << again;
    EXPECT_NE(again.find(prototype), std::string::npos) << again;
}

TEST_F(SkinScript, TheWholeSkinIsWrittenInFiveSectionsAndEndsWithTheObjectCounter)
{
    parse("DEFAULT type='Knob' property='style' id='0' value='round'\n"
          "COLOUR name='skin' rgba=10203040\n"
          "CONTROL type='Pane' name='Main' bounds='0 0 100 100' parent='root'\n"
          "PROPERTY control='Main' name='title' id='0' value='Main'\n"
          "CONTROL type='Knob' name='k' bounds='5 5 48 48' parent='Main'\n"
          "PROPERTY control='k' name='prototype' id='0' value='Main'\n");
    const std::string out = written();
    const std::string box = "\n\n/" + std::string(56, '*') + "\n*" + std::string(55, ' ') +
                            "*\n*\t\t\t\t\tDefault/Pref Properties";
    EXPECT_EQ(out.rfind(box, 0), 0u) << out;
    expectSections(out, {"Default/Pref Properties", "Colours", "Controls", "Properties"});
    EXPECT_EQ(out.find("Graphics"), std::string::npos) << "a skin without graphics";
    EXPECT_EQ(out.find("'black'"), std::string::npos) << "the built-in colours stay out";
    EXPECT_NE(out.find("\n\nCOLOUR name='skin' rgba='10203040'"), std::string::npos);
    EXPECT_LT(out.find("CONTROL type='Knob'"), out.find("name='prototype'"));
    const std::string ending = "\n\nV_PROPERTY name='ObjectInstance' id='0' value='" +
                               std::to_string(viewMan().peekObjectId()) + "'";
    EXPECT_EQ(out.substr(out.size() - ending.size()), ending);
    EXPECT_EQ(occurrences(out, "/*****"), 4u);
}

TEST_F(SkinScript, SaveSetupReplacesTheFileAndAFailureKeepsTheOldOne)
{
    const std::string path = script("Main.txt", "CONTROL type='Knob' name='k' parent='root'\n");
    ASSERT_TRUE(viewMan().loadSetup(path, 1, nullptr));
    EXPECT_EQ(viewMan().getCurrentSetupPath(), path);
    ASSERT_TRUE(viewMan().saveSetup());
    EXPECT_NE(readFile(path).find("CONTROL type='Knob' name='k'"), std::string::npos);

    LogCapture log;
    viewMan().setCurrentSetupPath(scripts + "/missing/folder/Main.txt");
    EXPECT_FALSE(viewMan().saveSetup());
    EXPECT_TRUE(log.contains("Contact us - I'll have our support team assigned to you"));
}

TEST_F(SkinScript, APaneScriptCarriesAPlaceholderParent)
{
    const std::string path = script("Main.txt", "CONTROL type='Pane' name='Osc' parent='root'\n"
                                                "CONTROL type='Knob' name='tune' parent='Osc'\n"
                                                "PROPERTY control='tune' name='mod' value='x'\n");
    ASSERT_TRUE(viewMan().loadSetup(path, 1, nullptr));
    ASSERT_TRUE(viewMan().savePaneScript(control("Osc")));
    const std::string pane = readFile(scripts + "/MainOsc.txt");
    EXPECT_NE(pane.find("name='tune' bounds='0.00 0.00 48.00 48.00' parent='*placeholder*'"),
              std::string::npos)
        << pane;
    EXPECT_STREQ(control("Osc")->getName(), "Osc");

    // Loaded into another pane, the placeholder names that pane.
    parse("CONTROL type='Pane' name='Second' bounds='300 0 100 100' parent='root'\n");
    ASSERT_TRUE(viewMan().loadSetup(scripts + "/MainOsc.txt", 1, control("Second")));
    auto* copy = dynamic_cast<AM_ViewControl*>(control("Second")->findDescendant("tune"));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getParentControl(), control("Second"));
    EXPECT_FLOAT_EQ(copy->getRect()->x, 300.0f);

    LogCapture log;
    EXPECT_FALSE(viewMan().loadSetup(path, 1, control("Second")));
    EXPECT_TRUE(log.contains("'*placeholder*' not found but parent set in loadSetup!"));

    // A pane script that includes its colours is part of the pane: the skin
    // is still saved into its own script, not over the colours.
    const std::string colours = script("Colours.txt", "COLOUR name='c1' rgba=FF0000FF\n");
    script("Third.txt", "INCLUDE filename='Colours.txt'\n"
                        "CONTROL type='Knob' name='third' parent='*placeholder*'\n");
    ASSERT_TRUE(viewMan().loadSetup(scripts + "/Third.txt", 1, control("Second")));
    EXPECT_NE(viewMan().findColour("c1"), nullptr);
    EXPECT_EQ(viewMan().getCurrentSetupPath(), path);
    EXPECT_EQ(viewMan().getLastLoadedPath(), path);
    ASSERT_TRUE(viewMan().saveSetup());
    EXPECT_EQ(readFile(colours), "COLOUR name='c1' rgba=FF0000FF\n");

    // A pane's script that is not there leaves the skin as it is.
    LogCapture missing;
    viewMan().addScriptPath(AM_ViewMan::kInjectScript, "Inject.txt");
    viewMan().injectSetup(true, control("Second"));
    EXPECT_EQ(control("MsgPane"), nullptr) << "the error pane covered the skin";
    EXPECT_TRUE(missing.contains("Inject.txt not found")) << missing.text();
    EXPECT_EQ(viewMan().getCurrentSetupPath(), path);
}

// "Save To File" on a pane named "default" of the product's skin would have
// replaced the default-skin file beside it: the pane is not saved, the file
// keeps its line and the designer is told.
TEST_F(SkinScript, APaneNamedDefaultIsNotSavedOverTheDefaultSkinFile)
{
    const std::string chooser =
        script("QuintarXRdefault.txt", "INCLUDE filename='QuintarXR.txt'\n");
    const std::string path =
        script("QuintarXR.txt", "CONTROL type='Pane' name='default' parent='root'\n"
                                "CONTROL type='Knob' name='tune' parent='default'\n");
    ASSERT_TRUE(viewMan().loadSetup(path, 1, nullptr));
    EXPECT_FALSE(viewMan().savePaneScript(control("default")));
    EXPECT_EQ(readFile(chooser), "INCLUDE filename='QuintarXR.txt'\n");
    ASSERT_EQ(viewMan().getQueuedModalBoxCount(), 1u);

    control("default")->setName("Pads");
    EXPECT_TRUE(viewMan().savePaneScript(control("Pads")));
    EXPECT_NE(readFile(scripts + "/QuintarXRPads.txt").find("name='tune'"), std::string::npos);
}

TEST_F(SkinScript, IncludesStopAtCyclesAndNeverLeaveTheScriptsFolder)
{
    script("A.txt", "CONTROL type='Knob' name='a' parent='root'\nINCLUDE filename='B.txt'\n");
    script("B.txt", "CONTROL type='Knob' name='b' parent='root'\nINCLUDE filename='A.txt'\n");
    writeFile(folder.file("outside.txt"), "CONTROL type='Knob' name='outside' parent='root'\n");
    LogCapture log;
    viewMan().loadSkinFile("A.txt");
    EXPECT_NE(control("a"), nullptr);
    EXPECT_NE(control("b"), nullptr);
    EXPECT_TRUE(log.contains("is already being read; it is not read again"));

    for (const char* name : {"../outside.txt", "/etc/passwd", "sub/x.txt", ".."})
    {
        LogCapture refused;
        parse(std::string("INCLUDE filename='") + name + "'\n" + "ALTERNATIVE filename='" + name +
              "' name='alt'\n");
        EXPECT_TRUE(refused.contains("would leave the Scripts folder")) << name;
    }
    EXPECT_EQ(control("outside"), nullptr);
    EXPECT_EQ(viewMan().findTheme("alt"), nullptr);

    // A chain deeper than the limit stops with a log line.
    for (int i = 0; i < 20; ++i)
        script("D" + std::to_string(i) + ".txt",
               "INCLUDE filename='D" + std::to_string(i + 1) + ".txt'\n");
    LogCapture deep;
    viewMan().loadSkinFile("D0.txt");
    EXPECT_TRUE(deep.contains("scripts nest deeper than 16"));
}

// A misspelt or empty INCLUDE costs its own line: the skin around it is
// read and shown, not covered by the error pane, and the log names the
// including script and line. Only a skin left with nothing shows the pane.
TEST_F(SkinScript, AnIncludedScriptThatCannotBeReadCostsOnlyItsLine)
{
    script("Empty.txt", "");
    script("Self.txt", "CONTROL type='Knob' name='s' parent='root'\n"
                       "\n"
                       "INCLUDE filename='Self.txt'\n");
    const std::string main = script("Main.txt", "CONTROL type='Pane' name='Main' parent='root'\n"
                                                "INCLUDE filename='Missing.txt'\n"
                                                "CONTROL type='Knob' name='k1' parent='Main'\n"
                                                "/* two\r\nlines */\r\n"
                                                "INCLUDE filename='Empty.txt'\n"
                                                "INCLUDE filename='Self.txt'\n"
                                                "CONTROL type='Knob' name='k2'\n");
    LogCapture log;
    ASSERT_TRUE(viewMan().loadSetup(main, 1, nullptr));
    EXPECT_EQ(control("MsgPane"), nullptr) << "the error pane covered the skin";
    EXPECT_EQ(viewMan().getNoGuiMessage(), "");
    ASSERT_NE(control("k1"), nullptr);
    EXPECT_EQ(control("k1")->getParentControl(), control("Main"));
    EXPECT_NE(control("s"), nullptr);
    EXPECT_NE(control("k2"), nullptr);
    EXPECT_EQ(viewMan().getCurrentSetupPath(), main);
    EXPECT_TRUE(log.contains("Main.txt line 2: script")) << log.text();
    EXPECT_TRUE(log.contains("Missing.txt not found; the line is skipped"));
    EXPECT_TRUE(log.contains("Main.txt line 6: script")) << "the comment's lines count";
    EXPECT_TRUE(log.contains("Empty.txt is empty; the line is skipped"));
    EXPECT_TRUE(log.contains("Self.txt line 3: ")) << "the cycle names its line";

    viewMan().resetRootView();
    ASSERT_TRUE(
        viewMan().loadSetup(script("Pointer.txt", "INCLUDE filename='Gone.txt'\n"), 1, nullptr));
    EXPECT_NE(control("MsgPane"), nullptr) << "a skin of nothing but the missing script";
    EXPECT_EQ(viewMan().getNoGuiMessage(), "Installation Issue: No GUI resources");
}

// A typo in a hand-written skin (a keyword, a control type, the name a line
// addresses, a comment left open) skips what it spoils and the log says which
// line of which script.
TEST_F(SkinScript, LinesThatCannotBeUsedAreLoggedWithTheirScriptAndLine)
{
    const std::string typos =
        script("Typos.txt", "CONTROL type='Knob' name='k' parent='root'\n"
                            "CONTORL type='Knob' name='typo'\n"
                            "CONTROL type='Knub' name='k0'\n"
                            "PROPERTY control='nobody' name='depth' value='1'\n"
                            "PARAMETER control='nobody' port='0'\n"
                            "LISTENER control='k' port='0' listento='gone'\n"
                            "// comment\n"
                            "CONTROL type='Knob' name='last' parent='root'\n"
                            "/* never closed\n"
                            "CONTROL type='Knob' name='hidden' parent='root'\n");
    LogCapture log;
    ASSERT_TRUE(viewMan().loadSetup(typos, 1, nullptr));
    EXPECT_NE(control("last"), nullptr);
    EXPECT_EQ(control("hidden"), nullptr);
    for (const char* expected : {"Typos.txt line 2: unknown keyword 'CONTORL'",
                                 "Typos.txt line 9: a comment opened with /* is never closed",
                                 "Typos.txt line 3: no control of type 'Knub'",
                                 "Typos.txt line 4: no control named 'nobody'",
                                 "Typos.txt line 5: no control named 'nobody'",
                                 "Typos.txt line 6: no control named 'gone'"})
        EXPECT_TRUE(log.contains(expected)) << expected << "\n" << log.text();
}

// A text editor that saves as UTF-8 may put a byte-order mark in front: the
// first line of the skin and of the default-skin file still counts.
TEST_F(SkinScript, AScriptSavedWithAByteOrderMarkKeepsItsFirstLine)
{
    const std::string bom = "\xEF\xBB\xBF";
    const std::string main =
        script("Main.txt", bom + "CONTROL type='Knob' name='first' parent='root'\r\n"
                                 "CONTROL type='Knob' name='second' parent='root'\r\n");
    ASSERT_TRUE(viewMan().loadSetup(main, 1, nullptr));
    EXPECT_NE(control("first"), nullptr);
    EXPECT_NE(control("second"), nullptr);

    viewMan().addTheme(scripts + "/Dark.txt", "Dark", 2, false);
    script("QuintarXRdefault.txt", bom + "THEME name='Dark'\r\n");
    std::string name;
    EXPECT_TRUE(viewMan().readDefaultTheme(name));
    EXPECT_EQ(name, "Dark");
}

// UTF-16 text behind its byte-order mark, from the first code unit.
std::string utf16(const std::u16string& text, bool littleEndian)
{
    std::string bytes = littleEndian ? "\xFF\xFE" : "\xFE\xFF";
    for (const char16_t unit : text)
    {
        const char low = static_cast<char>(unit & 0xFF), high = static_cast<char>(unit >> 8);
        bytes += littleEndian ? std::string{low, high} : std::string{high, low};
    }
    return bytes;
}

// A skin a text editor saved as UTF-16 ("Unicode"), in either byte order,
// is read as its text: its controls, an include of another such script, and
// the line numbers of what cannot be used. Its save is no change by another
// editor and writes the skin as UTF-8.
TEST_F(SkinScript, AScriptSavedAsUtf16IsReadAsItsText)
{
    for (const bool little : {true, false})
    {
        SCOPED_TRACE(little ? "little-endian" : "big-endian");
        script("Part.txt", utf16(u"CONTROL type='Knob' name='part' parent='root'\n", little));
        const std::string main =
            script("Main.txt", utf16(u"CONTROL type='Knob' name='caf\u00e9' parent='root'\r\n"
                                     u"BOGUS line\r\n"
                                     u"INCLUDE filename='Part.txt'\r\n",
                                     little));
        LogCapture log;
        ASSERT_TRUE(viewMan().loadSetup(main, 1, nullptr));
        EXPECT_NE(control("caf\xC3\xA9"), nullptr);
        EXPECT_NE(control("part"), nullptr);
        EXPECT_TRUE(log.contains("Main.txt line 2: unknown keyword 'BOGUS'")) << log.text();
        EXPECT_EQ(occurrences(log.text(), "unknown keyword"), 1u) << log.text();
        EXPECT_TRUE(log.contains(main + " is UTF-16 text")) << log.text();

        EXPECT_TRUE(viewMan().saveSetup());
        EXPECT_EQ(viewMan().getCurrentModalBox(), nullptr);
        EXPECT_NE(readFile(main).find("CONTROL type='Knob' name='caf\xC3\xA9'"), std::string::npos);
        viewMan().resetRootView();
    }
}

// A control, a colour or a graphic keeps the first 31 characters of a
// longer name; the lines that name it by the whole name still find it.
TEST_F(SkinScript, LinesFindAnObjectByTheLongerNameItsOwnLineGave)
{
    const std::string pane = "MainPaneOfTheSynthesizerWithALongName";
    const std::string knob = "FirstOscillatorFrequencyKnobOfThePane";
    const std::string colour = "BackgroundColourOfTheMainPaneDarkBlue";
    const std::string ring = "RingAroundTheFirstOscillatorFrequencyKnob";
    parse("COLOUR name='" + colour + "' rgba=303040FF\n" + "GRAPHIC name='" + ring +
          "' type='circ'\n" + "CONTROL type='Pane' name='" + pane + "' parent='root'\n" +
          "PROPERTY control='" + pane + "' name='colours' id='0' value='" + colour + "'\n" +
          "CONTROL type='PropertyKnob' name='" + knob + "' parent='" + pane + "'\n" +
          "CONTROL type='Knob' name='other' parent='" + pane + "'\n" + "PROPERTY control='" + knob +
          "' name='depth' value='0.25'\n" + "PROPERTY control='" + knob +
          "' name='graphics' id='0' value='" + ring + "'\n");
    AM_ViewControl* shortened = control(pane.substr(0, 31).c_str());
    ASSERT_NE(shortened, nullptr);
    auto* target = dynamic_cast<PropertyKnob*>(control(knob.substr(0, 31).c_str()));
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->getParentControl(), shortened);
    EXPECT_EQ(control("other")->getParentControl(), shortened);
    EXPECT_EQ(target->depth, 0.25f);
    ASSERT_NE(viewMan().findColour(colour.c_str()), nullptr);
    EXPECT_EQ(shortened->getColour(0), viewMan().findColour(colour.c_str()));
    ASSERT_NE(viewMan().findGraphic(ring.c_str()), nullptr);
    EXPECT_EQ(target->getGraphic(0), viewMan().findGraphic(ring.c_str()));
}

// A name longer than a control keeps is cut before a character that would
// not fit whole: half of "\xc3\xa9" would show as a wrong character and be
// written so into the saved skin. The lines that name the control (and a
// colour) by the whole name still find it, and the saved skin reads back the
// same.
TEST_F(SkinScript, ANameCutToItsRoomKeepsWholeCharacters)
{
    const std::string kept = "Oszillator Eins Tonh" + std::string(10, 'o');
    const std::string name = kept + "\xc3\xa9he";
    ASSERT_EQ(kept.size(), 30u);
    parse("COLOUR name='" + name + "' rgba=303040FF\n" + "CONTROL type='PropertyKnob' name='" +
          name + "' parent='root'\n" + "PROPERTY control='" + name +
          "' name='depth' value='0.25'\n" + "PROPERTY control='" + name +
          "' name='colours' id='0' value='" + name + "'\n");
    auto* knob = dynamic_cast<PropertyKnob*>(control(kept.c_str()));
    ASSERT_NE(knob, nullptr);
    EXPECT_EQ(std::string(knob->getName()), kept);
    EXPECT_EQ(knob->depth, 0.25f);
    ASSERT_NE(viewMan().findColour(name.c_str()), nullptr);
    EXPECT_EQ(std::string(viewMan().findColour(name.c_str())->getName()), kept);
    EXPECT_EQ(knob->getColour(0), viewMan().findColour(name.c_str()));

    const std::string out = written();
    EXPECT_NE(out.find("CONTROL type='PropertyKnob' name='" + kept + "'"), std::string::npos)
        << out;
    EXPECT_NE(out.find("COLOUR name='" + kept + "'"), std::string::npos);
    qxr_test::Editor& fresh = open();
    fresh.viewMan->setUpTopControl({0, 0, 1200, 600});
    fresh.viewMan->parseSetup(out.c_str(), static_cast<int32_t>(out.size()), true);
    std::string again;
    fresh.viewMan->writeSetup(again);
    EXPECT_EQ(again, out);
}

// The skin editor writes the whole skin back into the script it opened,
// not into the last script that script included: the included file stays as
// it was, and the skin read again holds each control once. A script of
// nothing but an INCLUDE line (a default-skin file) points at the script
// that holds the skin, which is then the one written.
TEST_F(SkinScript, AnIncludingSkinIsSavedIntoItsOwnScriptAndAPointerIntoItsTarget)
{
    viewMan().setEditorSession(true);
    const std::string colours = script("Colours.txt", "COLOUR name='c1' rgba=FF0000FF\n");
    const std::string main = script("Main.txt", "INCLUDE filename='Colours.txt'\n"
                                                "CONTROL type='Knob' name='k' parent='root'\n");
    ASSERT_TRUE(viewMan().loadSetup(main, 1, nullptr));
    EXPECT_EQ(viewMan().getCurrentSetupPath(), main);
    ASSERT_TRUE(viewMan().saveSetup());
    EXPECT_EQ(readFile(colours), "COLOUR name='c1' rgba=FF0000FF\n");
    const std::string saved = readFile(main);
    EXPECT_EQ(occurrences(saved, "CONTROL type='Knob' name='k'"), 1u) << saved;
    EXPECT_EQ(occurrences(saved, "COLOUR name='c1'"), 1u) << saved;

    viewMan().resetRootView();
    ASSERT_TRUE(viewMan().loadSetup(main, 1, nullptr));
    int knobs = 0;
    forEachViewControl(viewMan().getEditRoot(), [&](AM_ViewControl* c)
                       { knobs += std::string(c->getName()) == "k" ? 1 : 0; });
    EXPECT_EQ(knobs, 1);

    const std::string pointer = script("Pointer.txt", "INCLUDE filename='Main.txt'\n");
    viewMan().resetRootView();
    ASSERT_TRUE(viewMan().loadSetup(pointer, 1, nullptr));
    EXPECT_EQ(viewMan().getCurrentSetupPath(), main);
}

// Two editors on one skin: the second one's save would write over what the
// first saved since the second read the script. It asks first and writes
// nothing; confirmed, it writes, and its next save asks no more.
TEST_F(SkinScript, ASkinSavedByAnotherEditorIsWrittenOverOnlyWhenConfirmed)
{
    const std::string path = script("Main.txt", "CONTROL type='Knob' name='k' parent='root'\n");
    ASSERT_TRUE(viewMan().loadSetup(path, 1, nullptr));
    qxr_test::Editor& second = open();
    second.viewMan->setScriptPath(AM_ViewMan::kScriptsFolder, scripts);
    second.viewMan->setUpTopControl({0, 0, 1200, 600});
    ASSERT_TRUE(second.viewMan->loadSetup(path, 1, nullptr));

    control("k")->moveBy(10, 0, false, false);
    ASSERT_TRUE(viewMan().saveSetup());
    const std::string firstSaved = readFile(path);
    ASSERT_NE(firstSaved.find("name='k' bounds='10.00 0.00"), std::string::npos);

    EXPECT_FALSE(second.viewMan->saveSetup());
    EXPECT_EQ(readFile(path), firstSaved) << "the first editor's save is kept";
    second.viewMan->timer();
    const AM_View_IModalMessageBox* box = second.viewMan->getCurrentModalBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getHeadline(), "Skin changed on disk");
    second.viewMan->performCommand(AM_fourCharCode("mmCC"), nullptr);
    EXPECT_NE(readFile(path).find("name='k' bounds='0.00 0.00"), std::string::npos);
    EXPECT_TRUE(second.viewMan->saveSetup()) << "its own save is no change by another";
}

// The skins a script offers by ALTERNATIVE lines stay offered after the
// skin editor saved the script; the product's own skin is no such line.
TEST_F(SkinScript, TheAlternativeSkinsOfAScriptAreKeptBySaving)
{
    viewMan().addTheme("QuintarXR.txt", AM_ViewMan::kDefaultThemeName, 0, false);
    const std::string path = script("Main.txt", "ALTERNATIVE filename='Dark.txt' name='Dark'\n"
                                                "CONTROL type='Knob' name='k' parent='root'\n");
    ASSERT_TRUE(viewMan().loadSetup(path, 1, nullptr));
    ASSERT_TRUE(viewMan().saveSetup());
    const std::string saved = readFile(path);
    EXPECT_EQ(occurrences(saved, "ALTERNATIVE filename='Dark.txt' name='Dark'"), 1u) << saved;
    EXPECT_EQ(occurrences(saved, "ALTERNATIVE"), 1u) << saved;

    qxr_test::Editor& second = open();
    second.viewMan->setScriptPath(AM_ViewMan::kScriptsFolder, scripts);
    second.viewMan->setUpTopControl({0, 0, 1200, 600});
    ASSERT_TRUE(second.viewMan->loadSetup(path, 1, nullptr));
    const AM_SkinTheme* dark = second.viewMan->findTheme("Dark");
    ASSERT_NE(dark, nullptr);
    EXPECT_EQ(dark->path, "Dark.txt");

    // Another skin read into the first editor does not take them over.
    const std::string other = script("Other.txt", "CONTROL type='Knob' name='o' parent='root'\n");
    viewMan().resetRootView();
    ASSERT_TRUE(viewMan().loadSetup(other, 1, nullptr));
    ASSERT_TRUE(viewMan().saveSetup());
    EXPECT_EQ(occurrences(readFile(other), "ALTERNATIVE"), 0u);
}

// A skin's Author and Preference lines stay in the script the skin editor
// saved, each once and with its escapes, and set the author and the
// preferences again when the saved skin is read; another skin read into the
// editor does not take them over.
TEST_F(SkinScript, TheAuthorAndPreferencesOfAScriptAreKeptBySaving)
{
    const std::string author = "V_PROPERTY name='Author' id='0' value='Ann O\\x27Neil'";
    const std::string gamma =
        "V_PROPERTY name='Preference' id='0' value='AllViews:Graphics Gamma:dark'";
    const std::string skin = "V_PROPERTY name='Preference' id='2' value='Skin:A\\x3aB:x y'";
    const std::string path =
        script("Main.txt", author + "\n" + gamma + "\n" + skin +
                               "\nCONTROL type='Knob' name='k' parent='root'\n");
    ASSERT_TRUE(viewMan().loadSetup(path, 1, nullptr));
    ASSERT_TRUE(viewMan().saveSetup());
    const std::string saved = readFile(path);
    for (const std::string& line : {author, gamma, skin})
        EXPECT_EQ(occurrences(saved, line), 1u) << line << "\n" << saved;
    EXPECT_EQ(occurrences(saved, "V_PROPERTY"), 4u) << "and the object counter\n" << saved;

    viewMan().setAuthor("Someone Else");
    viewMan().setPreference("AllViews", "Graphics Gamma", "light", 0, 0, false);
    viewMan().resetRootView();
    ASSERT_TRUE(viewMan().loadSetup(path, 1, nullptr));
    EXPECT_STREQ(viewMan().getAuthor(), "Ann O'Neil");
    EXPECT_STREQ(viewMan().getPreference("AllViews", "Graphics Gamma", 0), "dark");
    EXPECT_STREQ(viewMan().getPreference("Skin", "A:B", 2), "x y");

    const std::string other = script("Other.txt", "CONTROL type='Knob' name='o' parent='root'\n");
    viewMan().resetRootView();
    ASSERT_TRUE(viewMan().loadSetup(other, 1, nullptr));
    ASSERT_TRUE(viewMan().saveSetup());
    EXPECT_EQ(occurrences(readFile(other), "V_PROPERTY"), 1u) << readFile(other);
}

// A skin's DEFAULT lines stay in the script the skin editor saved, each once
// with its last value. The store that holds them is the product's, shared
// by its editors and kept across skins: another skin read into the editor
// (a theme chosen), or a pane's script, adds none of its lines to the skin
// saved.
TEST_F(SkinScript, TheDefaultLinesOfAScriptAndNoOthersAreKeptBySaving)
{
    const std::string round = "DEFAULT type='Knob' property='style' id='0' value='round'";
    const std::string size = "DEFAULT type='Label' property='size' id='1' value='12'";
    const std::string path =
        script("Main.txt", round + "\n" + size + "\nDEFAULT type='Knob' property='style' id='0' " +
                               "value='flat'\nCONTROL type='Pane' name='p' parent='root'\n");
    const std::string pane =
        script("Pane.txt", "DEFAULT type='Pane' property='edge' id='0' value='soft'\n"
                           "CONTROL type='Knob' name='inPane' parent='*placeholder*'\n");
    ASSERT_TRUE(viewMan().loadSetup(path, 1, nullptr));
    ASSERT_TRUE(viewMan().loadSetup(pane, 1, control("p")));
    ASSERT_TRUE(viewMan().saveSetup());
    const std::string saved = readFile(path);
    EXPECT_EQ(occurrences(saved, "DEFAULT "), 2u) << saved;
    EXPECT_NE(saved.find("DEFAULT type='Knob' property='style' id='0' value='flat'"),
              std::string::npos)
        << saved;
    EXPECT_LT(saved.find("type='Knob'"), saved.find(size)) << saved;

    const std::string other = script("Other.txt", "CONTROL type='Knob' name='o' parent='root'\n");
    viewMan().resetRootView();
    ASSERT_TRUE(viewMan().loadSetup(other, 1, nullptr));
    ASSERT_TRUE(viewMan().saveSetup());
    EXPECT_EQ(readFile(other).find("DEFAULT"), std::string::npos) << readFile(other);
    EXPECT_STREQ(viewMan().getPreference("Knob", "style", 0), "flat") << "the store keeps them";
}

TEST_F(SkinScript, MissingAndEmptyScriptsShowTheNoGuiPane)
{
    LogCapture log;
    EXPECT_FALSE(viewMan().loadSetup(scripts + "/none.txt", 1, nullptr));
    EXPECT_EQ(viewMan().getNoGuiMessage(), "Installation Issue: No GUI resources");
    EXPECT_FALSE(viewMan().loadSetup(script("empty.txt", ""), 1, nullptr));
    EXPECT_EQ(viewMan().getNoGuiMessage(), "Installation Issue: GUI Script empty");
    viewMan().clearScriptPath(AM_ViewMan::kMainScript);
    EXPECT_FALSE(viewMan().loadSetup("", -1, nullptr));
    EXPECT_TRUE(log.contains("ERROR(AM_ViewMan::loadSetup): view setup path invalid."));
}

TEST_F(SkinScript, ColourDefaultAndVPropertyLines)
{
    LogCapture log;
    parse("COLOUR name='zero' rgba=0\nCOLOUR name='none'\n"
          "COLOUR name='red' rgba=ff0001ff\n"
          "DEFAULT type='Knob' property='style'\n"
          "V_PROPERTY name='ObjectInstance' id='0' value='500'\n"
          "V_PROPERTY name='Author' id='0' value='Someone'\n"
          "V_PROPERTY name='Preference' id='0' value='AllViews:KeyControl:NO'\n");
    ASSERT_NE(viewMan().findColour("zero"), nullptr) << "transparent black is a colour";
    EXPECT_EQ(viewMan().findColour("zero")->getRGBA(), 0u);
    EXPECT_EQ(viewMan().findColour("none"), nullptr);
    EXPECT_EQ(viewMan().findColour("red")->getRGBA(), 0xFF0001FFu) << "an existing colour";
    EXPECT_TRUE(log.contains("value NULL"));
    EXPECT_EQ(viewMan().peekObjectId(), 500u);
    EXPECT_STREQ(viewMan().getAuthor(), "Someone");
    EXPECT_STREQ(viewMan().getPreference("AllViews", "KeyControl", 0), "NO");
}

// A script's Author and Preference values are written as the preferences
// file writes them: their escapes are read back into the text they stand
// for, and a value cut by the line's limit loses a whole escape, never half.
TEST_F(SkinScript, VPropertyValuesReadTheirEscapes)
{
    parse("V_PROPERTY name='Author' id='0' value='Ann O\\x27Neil \\x3d http\\x3a\\x2f/x'\n"
          "V_PROPERTY name='Preference' id='0' value='AllViews:DefaultSkin:It\\x27s Dark'\n"
          "V_PROPERTY name='Preference' id='0' value='Skin\\x27s:A\\x3aB:a\\x2f/b \\x5cx27'\n"
          "V_PROPERTY name='Preference' id='0' value='" +
          std::string(230, 'S') + ":K:" + std::string(20, 'v') + "\\x27'\n");
    EXPECT_STREQ(viewMan().getAuthor(), "Ann O'Neil = http://x");
    EXPECT_STREQ(viewMan().getPreference("AllViews", "DefaultSkin", 0), "It's Dark");
    EXPECT_STREQ(viewMan().getPreference("Skin's", "A:B", 0), "a//b \\x27");
    const char* cut = viewMan().getPreference(std::string(31, 'S').c_str(), "K", 0);
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(std::string(cut), std::string(20, 'v'));
}

TEST_F(SkinScript, TheDefaultSkinFileChoosesAndRecordsTheSkin)
{
    viewMan().addTheme(scripts + "/Dark.txt", "Dark", 2, false);
    viewMan().addTheme("Light.txt", "Light", 0, false);
    std::string path;
    EXPECT_EQ(viewMan().chooseSkin(path), 0u);
    EXPECT_EQ(path, "QuintarXRdefault.txt");
    viewMan().setPreference("AllViews", "DefaultSkin", "Dark", 0, 0, false);
    EXPECT_EQ(viewMan().chooseSkin(path), 2u);
    EXPECT_EQ(path, scripts + "/Dark.txt");
    const std::string gfile = "Light";
    provider().setParameterText(descriptor("PCore", "GFile"), gfile.c_str());
    EXPECT_EQ(viewMan().chooseSkin(path), 0u) << "GFile comes first";
    EXPECT_EQ(path, "Light.txt");

    std::string name;
    script("QuintarXRdefault.txt", "THEME name='Dark'\n");
    EXPECT_TRUE(viewMan().readDefaultTheme(name));
    EXPECT_EQ(name, "Dark");
    script("QuintarXRdefault.txt", "INCLUDE filename='Light.txt'\n");
    EXPECT_TRUE(viewMan().readDefaultTheme(name));
    EXPECT_EQ(name, "Light");

    LogCapture log;
    viewMan().setScriptPath(AM_ViewMan::kMainScript, scripts + "/QuintarXRdefault.txt");
    viewMan().makeDefaultTheme();
    EXPECT_TRUE(log.contains("Couldn't make default: Editor opened on default theme..."));
    viewMan().setScriptPath(AM_ViewMan::kMainScript, scripts + "/Main.txt");
    viewMan().makeDefaultTheme();
    EXPECT_EQ(readFile(scripts + "/QuintarXRdefault.txt"), "INCLUDE filename='Main.txt'\n");
    EXPECT_TRUE(log.contains("new default: 'Main.txt'"));
    script("Dark.txt", "CONTROL type='Knob' name='dark' parent='root'\n");
    parse("THEME name='Dark'\n");
    EXPECT_NE(control("dark"), nullptr);
    EXPECT_EQ(viewMan().getCurrentTheme(), 2u);
    viewMan().makeDefaultTheme();
    EXPECT_EQ(readFile(scripts + "/QuintarXRdefault.txt"), "THEME name='Dark'\n");
    EXPECT_TRUE(log.contains("new default theme: 'Dark'"));
    parse("THEME name='Nope'\n");
    EXPECT_TRUE(log.contains("Script doesn't exist, can't load Theme"));

    // A theme whose name holds what a quoted value cannot (a skin file named
    // "It's Dark.txt") is made the default and found again by its name.
    script("It's Dark.txt", "CONTROL type='Knob' name='its' parent='root'\n");
    viewMan().addTheme(scripts + "/It's Dark.txt", "It's Dark", 3, false);
    parse("THEME name='It\\x27s Dark'\n");
    EXPECT_NE(control("its"), nullptr);
    ASSERT_EQ(viewMan().getCurrentTheme(), 3u);
    viewMan().makeDefaultTheme();
    EXPECT_TRUE(viewMan().readDefaultTheme(name));
    EXPECT_EQ(name, "It's Dark");

    // A default-skin file the user made read-only keeps the skin it names.
    namespace fs = std::filesystem;
    const std::string defaultFile = scripts + "/QuintarXRdefault.txt";
    const std::string kept = readFile(defaultFile);
    parse("THEME name='Dark'\n");
    fs::permissions(defaultFile, fs::perms::owner_read | fs::perms::group_read);
    viewMan().makeDefaultTheme();
    fs::permissions(defaultFile, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(readFile(defaultFile), kept);
    EXPECT_TRUE(log.contains("couldn't write: '" + defaultFile + "'"));
    EXPECT_TRUE(viewMan().readDefaultTheme(name));
    EXPECT_EQ(name, "It's Dark");
}

// A skin folder where named pipes stand under the names of scripts and
// images (left by a sync tool or a script): every reader of the skin refuses
// them at once, never waiting for a program to write into them, and says
// so or goes on without them.
TEST_F(SkinScript, NamedPipesInASkinFolderAreRefusedWithoutWaiting)
{
    ASSERT_TRUE(std::filesystem::create_directories(scripts + "/Images"));
    const std::string setup = scripts + "/EditorSetup.txt";
    const std::string main = script("Main.txt", "CONTROL type='Knob' name='k' parent='root'\n");
    for (const std::string& name : {setup, scripts + "/QuintarXRdefault.txt", scripts + "/Pipe.txt",
                                    scripts + "/Images/Knob.png"})
        ASSERT_TRUE(qxr_test::makeNamedPipe(name)) << name;
    viewMan().setScriptPath(AM_ViewMan::kEditorSetup, setup);
    LogCapture log;
    const struct
    {
        const char* what;
        std::string pipe;
        std::function<bool()> read; // true when the pipe was taken for a file
    } kReads[] = {
        {"a script by kind, to read", setup,
         [&] { return viewMan().openFile(AM_ViewMan::kEditorSetup, false) != nullptr; }},
        {"a script by kind, to write", setup,
         [&] { return viewMan().openFile(AM_ViewMan::kEditorSetup, true) != nullptr; }},
        {"the default-skin file", scripts + "/QuintarXRdefault.txt",
         [&]
         {
             std::string name;
             return viewMan().readDefaultTheme(name);
         }},
        {"a script", scripts + "/Pipe.txt",
         [&] { return viewMan().loadSetup(scripts + "/Pipe.txt", 1, nullptr); }},
        {"an image", scripts + "/Images/Knob.png",
         [&]
         {
             AM_AGG_Graphic knob(&viewMan(), scripts + "/Images/Knob.png", "Knob.png", 0);
             return knob.load() || !knob.hasLoadFailed();
         }},
    };
    for (const auto& read : kReads)
    {
        bool taken = true;
        EXPECT_TRUE(qxr_test::endsWithoutAWriter(read.pipe, [&] { taken = read.read(); }))
            << read.what;
        EXPECT_FALSE(taken) << read.what;
    }
    EXPECT_TRUE(log.contains("ERROR(AM_ViewMan::openFile): cannot open '" + setup +
                             "' - not a regular file."))
        << log.text();
    EXPECT_TRUE(log.contains("Can't open '" + scripts + "/Images/Knob.png'")) << log.text();

    // The script being edited replaced by a pipe: the save does not wait on
    // it either, and says that the skin was not written.
    ASSERT_TRUE(viewMan().loadSetup(main, 1, nullptr));
    std::filesystem::remove(main);
    ASSERT_TRUE(qxr_test::makeNamedPipe(main));
    bool saved = true;
    EXPECT_TRUE(qxr_test::endsWithoutAWriter(main, [&] { saved = viewMan().saveSetup(); }));
    EXPECT_FALSE(saved);
    viewMan().timer();
    const AM_View_IModalMessageBox* box = viewMan().getCurrentModalBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getHeadline(), "Skin not saved");
    EXPECT_TRUE(std::filesystem::is_fifo(main)) << "the pipe is left as it is";
}

TEST_F(SkinScript, QuotesInNamesAndTextsDoNotBreakTheLines)
{
    parse("CONTROL type='PropertyKnob' name='p' parent='root'\n");
    auto* knob = dynamic_cast<PropertyKnob*>(control("p"));
    knob->setName("it's");
    std::snprintf(knob->caption, sizeof knob->caption, "a'b\nc");
    std::string out;
    knob->outputControl(&out);
    knob->outputProperties(&out);
    EXPECT_NE(out.find("name='its'"), std::string::npos) << out;
    EXPECT_NE(out.find("value='ab c'"), std::string::npos) << out;
    EXPECT_EQ(occurrences(out, "'") % 2, 0u);
}

TEST_F(SkinScript, TreeUtilitiesWalkInPaintOrder)
{
    parse("CONTROL type='Rack' name='rack' parent='root'\n"
          "CONTROL type='Knob' name='k1' parent='rack'\n"
          "CONTROL type='Pane' name='inner' parent='rack'\n"
          "CONTROL type='Knob' name='k2' parent='inner'\n"
          "CONTROL type='Knob' name='k3' parent='root'\n");
    std::vector<AM_ViewControl*> knobs;
    viewMan().getRootView()->isOfType("Knob", knobs);
    ASSERT_EQ(knobs.size(), 3u);
    EXPECT_EQ(knobs[0], control("k1"));
    EXPECT_EQ(knobs[1], control("k2"));
    EXPECT_EQ(knobs[2], control("k3"));
    std::vector<std::string> visited;
    forEachViewControl(control("rack"),
                       [&](AM_ViewControl* c) { visited.push_back(c->getName()); });
    EXPECT_EQ(visited, (std::vector<std::string>{"rack", "k1", "inner", "k2", "k3"}));
    EXPECT_EQ(findParentRack(control("k2")), control("rack"));
    EXPECT_EQ(findParentRack(control("k3")), nullptr);
    EXPECT_THROW(forEachViewControl(control("rack"), {}), std::bad_function_call);
}

} // namespace
