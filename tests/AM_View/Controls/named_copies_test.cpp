// Copies the skin editor makes of controls that name other controls: a table
// and the master table its rows continue, a table and its delete-all pane, a
// button, a display or a grid and the pane it opens, a button and the table
// whose pages it turns, a layer selector or a slider and the pane whose
// layers it selects, a range slider or a palette and its client. Copied
// together, the copies name each other; copied alone, the copy names what
// the control it was copied from names (a client, which points back at one
// owner, stays with that control alone); the controls copied keep their links
// through a save and a read, an undo and a redo, and a history dropped after
// the undo.
#include "AM_View/AM_View_AbstractTableControl.h"
#include "AM_View/Controls/AM_View_Button.h"
#include "AM_View/Controls/AM_View_ControlLink.h"
#include "AM_View/Controls/AM_View_Display.h"
#include "AM_View/Controls/AM_View_Grid.h"
#include "AM_View/Controls/AM_View_LayerSelector.h"
#include "AM_View/Controls/AM_View_Palette.h"
#include "AM_View/Controls/AM_View_RangeSlider.h"
#include "AM_View/Controls/AM_View_Slider.h"
#include "AM_View/Controls/ControlSweepRig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

class NamedCopies : public qxr_test::SkinCopyRig
{
protected:
    // The named control and the naming one in the pane "box", or the naming
    // one inside the named one (a pane holding the button that opens it).
    using SkinCopyRig::load;
    void load(const char* namingType, const char* namedType, const char* property, bool inside)
    {
        const std::string named = std::string("CONTROL type='") + namedType +
                                  "' name='named' bounds='10 40 200 100' parent='box'\n";
        const std::string naming = std::string("CONTROL type='") + namingType +
                                   "' name='naming' bounds='10 10 200 26' parent='" +
                                   (inside ? "named" : "box") + "'\n";
        loadSaved("CONTROL type='Pane' name='Main' bounds='0 0 600 400' parent='root'\n"
                  "CONTROL type='Pane' name='box' bounds='0 0 300 200' parent='Main'\n" +
                  named + naming + line("naming", property, "named") + "\n");
    }
    // The skin as the editor saves it: a table sizes itself to its columns
    // at its first property line, which a saved table always has.
    void loadSaved(const std::string& skin)
    {
        load(skin);
        load(written());
    }
    // Whether the naming control names the control by the property, as it
    // holds it (a client in the first slot).
    static bool names(AM_ViewControl* naming, const std::string& property, AM_ViewControl* named)
    {
        if (const auto* table = dynamic_cast<const AM_View_AbstractTableControl*>(naming))
            return named == (property == "masterTable" ? table->getMasterTable()
                                                       : table->getDeleteAllPane());
        if (const auto* button = dynamic_cast<const AM_View_Button*>(naming))
        {
            if (property != "buttonAction")
                return named == button->getClientPane();
            const auto& bound = button->getBoundActions();
            return bound.size() == 1 && named &&
                   bound[0]->getProvider() == named->getButtonActionProvider();
        }
        if (const auto* slider = dynamic_cast<const AM_View_RangeSlider*>(naming))
            return slider->hasClient(dynamic_cast<iRangeSliderClient*>(named));
        if (const auto* selector = dynamic_cast<const AM_View_LayerSelector*>(naming))
            return named == selector->getClientPane(0);
        if (auto* slider = dynamic_cast<AM_View_Slider*>(naming))
            return named == slider->getLayerSelection().panes[0];
        if (const auto* display = dynamic_cast<const AM_View_Display*>(naming))
            return named == display->getClientPane();
        if (const auto* grid = dynamic_cast<const AM_View_Grid*>(naming))
            return named == grid->getClientPane();
        const auto* palette = dynamic_cast<const AM_View_Palette*>(naming);
        return palette && palette->getClient(0) == dynamic_cast<iPaletteClient*>(named) && named;
    }
    // The id of the lines the test writes and looks for, and what follows
    // the named control's name in them.
    const char* id = "1";
    const char* action = "";
    std::string line(const std::string& from, const char* property, const std::string& to) const
    {
        return "PROPERTY control='" + from + "' name='" + property + "' id='" + id + "' value='" +
               to + action + "'";
    }
};

// Each link copied with the control it names (either selected beside it or
// inside a copied pane, or inside the named pane that is copied), and
// each side copied alone.
TEST_F(NamedCopies, ACopyNamesTheCopyOfWhatWasCopiedWithItAndElseTheOriginal)
{
    struct Link
    {
        const char* namingType;
        const char* namedType;
        const char* property;
        bool inside;             // the naming control lies inside the named pane
        bool shared;             // a copy made alone names the copied control's too
        const char* id = "1";    // the line's id: a slot's number, or 1
        const char* action = ""; // after the named control's name in the line
    };
    const Link links[] = {
        {"ModulationTable", "ModulationTable", "masterTable", false, true},
        {"MidiAssignMenu", "MidiAssignMenu", "masterTable", false, true},
        {"ModulationTable", "Pane", "deleteAllPane", false, true},
        {"MidiAssignMenu", "Pane", "deleteAllPane", false, true},
        {"Button On-Off", "Pane", "clientpane", false, true},
        {"Button On-Off", "Pane", "clientpane", true, true},
        {"Button On-Off", "ModulationTable", "buttonAction", false, true, "0", "->next Page"},
        {"Display", "Pane", "clientpane", false, true},
        {"Grid", "Pane", "clientPane", false, true},
        {"LayerSelector", "Pane", "clientpane", false, true, "0"},
        {"Slider", "Pane", "clientpane", false, true, "0"},
        // A client points back at one slider or palette.
        {"RangeSlider", "UnoSplineWave", "client", false, false, "0"},
        {"Palette", "UnoSplineWave", "client", false, false, "0"}};
    struct Copy
    {
        std::vector<const char*> selected;
        bool namesCopy; // the naming control's copy names the named one's copy
    };
    const Copy besides[] = {{{"naming", "named"}, true},
                            {{"named", "naming"}, true},
                            {{"box"}, true},
                            {{"naming"}, false},
                            {{"named"}, false}};
    const Copy insides[] = {{{"named"}, true}, {{"box"}, true}, {{"naming"}, false}};
    for (const Link& link : links)
        for (const Copy& copy : link.inside
                                    ? std::vector<Copy>(std::begin(insides), std::end(insides))
                                    : std::vector<Copy>(std::begin(besides), std::end(besides)))
        {
            std::string what;
            for (const char* name : copy.selected)
                what += std::string(" ") + name;
            SCOPED_TRACE(std::string(link.namingType) + " " + link.property + " " + link.namedType +
                         (link.inside ? " inside," : ",") + " copied:" + what);
            id = link.id;
            action = link.action;
            load(link.namingType, link.namedType, link.property, link.inside);
            const std::string before = written();
            ASSERT_NE(before.find(line("naming", link.property, "named")), std::string::npos)
                << before;
            for (const char* name : copy.selected)
                vm->selectControl(find(name), true);
            copySelection();
            std::string namingCopy = copyOf("naming");
            const std::string namedCopy = copyOf("named");
            if (namingCopy.empty())
            {
                // The named control copied alone: the naming one is no copy.
                ASSERT_FALSE(namedCopy.empty());
                namingCopy = "naming";
            }
            // A copy made alone of a client names no control: the client
            // stays with the control copied.
            const bool namesAny = copy.namesCopy || link.shared || namingCopy == "naming";
            const std::string target = copy.namesCopy ? namedCopy : "named";
            ASSERT_FALSE(target.empty());
            const auto expectNamed = [&]
            {
                EXPECT_EQ(names(find(namingCopy), link.property, find(target)), namesAny);
                EXPECT_TRUE(names(find("naming"), link.property, find("named")));
            };
            expectNamed();
            const std::string saved = written();
            EXPECT_NE(saved.find(line("naming", link.property, "named")), std::string::npos)
                << saved;
            if (namesAny)
                EXPECT_NE(saved.find(line(namingCopy, link.property, target)), std::string::npos)
                    << saved;
            else
                EXPECT_EQ(saved.find("control='" + namingCopy + "' name='" + link.property + "'"),
                          std::string::npos)
                    << saved;
            expectWrittenAgain(saved);
            vm->undo();
            vm->redo();
            EXPECT_EQ(written(), saved) << "after an undo and a redo";
            expectNamed();
            // Undone and the history dropped, the copies are freed and the
            // originals named as they were.
            vm->undo();
            vm->flushUndoHistory();
            EXPECT_TRUE(names(find("naming"), link.property, find("named")));
            const auto controls = [](const std::string& text)
            { return text.substr(0, text.find("\nV_PROPERTY name='ObjectInstance'")); };
            EXPECT_EQ(controls(written()), controls(before));
        }
}

// A chain of three tables: the rows of each go on in the next. The last two
// copied together make a chain of two that goes on from the first table's
// rows; all three copied make a chain of their own; the originals' chain
// stays as it was, through an undo and a redo.
TEST_F(NamedCopies, ATableChainCopiedTogetherChainsTheCopies)
{
    const std::vector<std::vector<const char*>> selections = {
        {"t1", "t2", "t3"}, {"t3", "t1", "t2"}, {"t2", "t3"}, {"box"}};
    for (const auto& selected : selections)
    {
        std::string what;
        for (const char* name : selected)
            what += std::string(" ") + name;
        SCOPED_TRACE("copied:" + what);
        loadSaved("CONTROL type='Pane' name='Main' bounds='0 0 600 400' parent='root'\n"
                  "CONTROL type='Pane' name='box' bounds='0 0 600 200' parent='Main'\n"
                  "CONTROL type='ModulationTable' name='t1' bounds='10 10 150 80' parent='box'\n"
                  "CONTROL type='ModulationTable' name='t2' bounds='170 10 150 80' parent='box'\n"
                  "CONTROL type='ModulationTable' name='t3' bounds='330 10 150 80' parent='box'\n"
                  "PROPERTY control='t2' name='masterTable' id='1' value='t1'\n"
                  "PROPERTY control='t3' name='masterTable' id='1' value='t2'\n");
        const auto table = [this](const std::string& name)
        { return dynamic_cast<AM_View_AbstractTableControl*>(find(name)); };
        for (const char* name : selected)
            vm->selectControl(find(name), true);
        copySelection();
        const bool topCopied = selected.size() != 2;
        AM_View_AbstractTableControl* copies[] = {table(copyOf("t1")), table(copyOf("t2")),
                                                  table(copyOf("t3"))};
        ASSERT_TRUE(copies[1] && copies[2] && (copies[0] != nullptr) == topCopied);
        const auto expectChains = [&]
        {
            EXPECT_EQ(table("t1")->getSlaveTable(), table("t2"));
            EXPECT_EQ(table("t2")->getSlaveTable(), table("t3"));
            EXPECT_EQ(table("t3")->getMasterTable(), table("t2"));
            EXPECT_EQ(copies[2]->getMasterTable(), copies[1]);
            EXPECT_EQ(copies[1]->getSlaveTable(), copies[2]);
            EXPECT_EQ(copies[1]->getMasterTable(), topCopied ? copies[0] : table("t1"));
            if (topCopied)
            {
                EXPECT_EQ(copies[0]->getSlaveTable(), copies[1]);
            }
            // The last copy shows the rows after those of the tables before
            // it in its own chain, as the last original does.
            EXPECT_EQ(copies[2]->getChainRowOffset(), table("t3")->getChainRowOffset());
        };
        expectChains();
        const std::string saved = written();
        expectWrittenAgain(saved);
        vm->undo();
        vm->redo();
        EXPECT_EQ(written(), saved);
        expectChains();
    }
}

// A pane copied with what it holds at any depth: a control link beside a
// pane that holds the knobs it links, and a button inside that pane opening
// the outer pane; the copies link the copies however deep each lies.
TEST_F(NamedCopies, APaneCopiedWithWhatItHoldsLinksTheCopiesAtAnyDepth)
{
    loadSaved("CONTROL type='Pane' name='Main' bounds='0 0 600 400' parent='root'\n"
              "CONTROL type='Pane' name='box' bounds='0 0 300 200' parent='Main'\n"
              "CONTROL type='ControlLink' name='lnk' bounds='60 10 30 30' parent='box'\n"
              "CONTROL type='Pane' name='inner' bounds='0 50 300 150' parent='box'\n"
              "CONTROL type='Knob' name='k1' bounds='10 10 40 40' parent='inner'\n"
              "CONTROL type='Knob' name='k2' bounds='100 10 40 40' parent='inner'\n"
              "CONTROL type='Button On-Off' name='close' bounds='200 10 40 16' parent='inner'\n"
              "PROPERTY control='lnk' name='linkedControl1' id='1' value='k1'\n"
              "PROPERTY control='lnk' name='linkedControl2' id='1' value='k2'\n"
              "PROPERTY control='close' name='clientpane' id='1' value='box'\n");
    vm->selectControl(find("box"), true);
    copySelection();
    auto* link = dynamic_cast<AM_View_ControlLink*>(find(copyOf("lnk")));
    auto* close = dynamic_cast<AM_View_Button*>(find(copyOf("close")));
    ASSERT_TRUE(link && close);
    EXPECT_EQ(link->getLinked(0), find(copyOf("k1")));
    EXPECT_EQ(link->getLinked(1), find(copyOf("k2")));
    EXPECT_EQ(close->getClientPane(), find(copyOf("box")));
    expectWrittenAgain(written());
}

// Controls of the kinds that listen to another control's port, copied beside
// the control they listen to (made before or after them), in the pane
// holding both, or alone, and the control listened to copied alone: a
// listener's copy listens to the copy of a control copied with it, else to
// what the control copied listens to, and its saved lines say so and read
// back so; the control listened to keeps its listener, undo and redo keep
// the lines, and the copies freed leave the originals as they were.
TEST_F(NamedCopies, AListenersCopyListensToTheCopyOfWhatWasCopiedWithItAndElseTheOriginal)
{
    struct Listening
    {
        const char* listenerType;
        const char* port;
        const char* providerType;
        const char* providerPort;
    };
    const Listening kinds[] = {
        {"ColourView", "Green", "Slider", "Slider Value"},
        {"SegmentEnvelope", "Square Shape", "Button On-Off", "Button Value"},
        {"WavetableSelector On-Off", "Next Table", "Button On-Off", "Button Value"},
        {"CompositeView", "Hue", "Slider", "Slider Value"},
        {"ShapeEditView", "Preview Width", "Slider", "Slider Value"},
        {"SegmentSelector", "Row 2", "Button On-Off", "Button Value"}};
    const std::vector<const char*> copies[] = {
        {"listener", "provider"}, {"box"}, {"listener"}, {"provider"}};
    for (const Listening& kind : kinds)
        for (const bool listenerFirst : {true, false})
            for (const std::vector<const char*>& selected : copies)
            {
                std::string what;
                for (const char* name : selected)
                    what += std::string(" ") + name;
                SCOPED_TRACE(std::string(kind.listenerType) + (listenerFirst ? " first" : " last") +
                             ", copied:" + what);
                const std::string listener = std::string("CONTROL type='") + kind.listenerType +
                                             "' name='listener' bounds='10 10 120 80' "
                                             "parent='box'\n";
                const std::string provider = std::string("CONTROL type='") + kind.providerType +
                                             "' name='provider' bounds='150 10 40 80' "
                                             "parent='box'\n";
                loadSaved("CONTROL type='Pane' name='Main' bounds='0 0 600 400' parent='root'\n"
                          "CONTROL type='Pane' name='box' bounds='0 0 300 200' parent='Main'\n" +
                          (listenerFirst ? listener + provider : provider + listener) +
                          "LISTENER control='listener' port='" + kind.port +
                          "' listento='provider' extport='" + kind.providerPort + "'\n");
                const auto link = [&](const std::string& from, const std::string& to)
                {
                    return "LISTENER control='" + from + "' port='" + kind.port + "' listento='" +
                           to + "' extport='" + kind.providerPort + "'";
                };
                const std::string before = written();
                ASSERT_NE(before.find(link("listener", "provider")), std::string::npos) << before;
                for (const char* name : selected)
                    vm->selectControl(find(name), true);
                copySelection();
                const std::string listenerCopy = copyOf("listener");
                const std::string providerCopy = copyOf("provider");
                const std::string listenedTo = providerCopy.empty() ? "provider" : providerCopy;
                const int32_t k = find("listener")->findListenerPort(kind.port);
                ASSERT_GE(k, 0);
                const auto expectLinked = [&]
                {
                    EXPECT_EQ(find("listener")->getListenerLink(k), find("provider")->getPort(0));
                    if (!listenerCopy.empty())
                    {
                        EXPECT_EQ(find(listenerCopy)->getListenerLink(k),
                                  find(listenedTo)->getPort(0));
                    }
                };
                expectLinked();
                const std::string saved = written();
                EXPECT_NE(saved.find(link("listener", "provider")), std::string::npos) << saved;
                if (!listenerCopy.empty())
                {
                    EXPECT_NE(saved.find(link(listenerCopy, listenedTo)), std::string::npos)
                        << saved;
                }
                else
                {
                    EXPECT_EQ(saved.find("listento='" + providerCopy + "'"), std::string::npos)
                        << "a control copied alone is listened to by no one\n"
                        << saved;
                }
                expectWrittenAgain(saved);
                vm->undo();
                vm->redo();
                EXPECT_EQ(written(), saved) << "after an undo and a redo";
                expectLinked();
                vm->undo();
                vm->flushUndoHistory();
                EXPECT_EQ(find("listener")->getListenerLink(k), find("provider")->getPort(0));
                const auto controls = [](const std::string& text)
                { return text.substr(0, text.find("\nV_PROPERTY name='ObjectInstance'")); };
                EXPECT_EQ(controls(written()), controls(before));
            }
}

// The copies left selected and copied again: the first copies, originals
// of the second clone, keep naming each other, and the second copies name
// each other.
TEST_F(NamedCopies, CopiesCopiedAgainNameTheirOwnCopies)
{
    struct Link
    {
        const char* namingType;
        const char* namedType;
        const char* property;
        const char* id;
    };
    const Link links[] = {{"ModulationTable", "ModulationTable", "masterTable", "1"},
                          {"Button On-Off", "Pane", "clientpane", "1"},
                          {"LayerSelector", "Pane", "clientpane", "0"},
                          {"RangeSlider", "UnoSplineWave", "client", "0"}};
    for (const Link& link : links)
    {
        SCOPED_TRACE(link.namingType);
        id = link.id;
        load(link.namingType, link.namedType, link.property, false);
        vm->selectControl(find("naming"), true);
        vm->selectControl(find("named"), true);
        copySelection();
        const std::string naming1 = copyOf("naming");
        const std::string named1 = copyOf("named");
        ASSERT_TRUE(find(naming1) && find(named1) && find(naming1)->isSelected());
        copySelection();
        const std::string naming2 = copyOf(naming1);
        const std::string named2 = copyOf(named1);
        ASSERT_FALSE(naming2.empty() || named2.empty());
        EXPECT_TRUE(names(find("naming"), link.property, find("named")));
        EXPECT_TRUE(names(find(naming1), link.property, find(named1)));
        EXPECT_TRUE(names(find(naming2), link.property, find(named2)));
        const std::string saved = written();
        EXPECT_NE(saved.find(line(naming2, link.property, named2)), std::string::npos) << saved;
        vm->undo();
        vm->undo();
        vm->flushUndoHistory();
        EXPECT_TRUE(names(find("naming"), link.property, find("named")));
    }
}

} // namespace
