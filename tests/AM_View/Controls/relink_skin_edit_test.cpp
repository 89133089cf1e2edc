// The skin editor's entries that link a control to others: the modulation
// table's "Mod Source" (written into its linked table too), the range
// slider's and the palette's clients (each client points back at its slider
// or palette) and the button's actions. Chosen from the control's menu as a
// skin designer does, each changes the saved skin, marks it as edited and is
// one step of the history, and after the choice, its undo and its redo both
// sides of every link agree with what the saved skin says.
#include "AM_View/AM_View_ModulationTable.h"
#include "AM_View/Controls/AM_UnorderedSplineEditor.h"
#include "AM_View/Controls/AM_View_Button.h"
#include "AM_View/Controls/AM_View_Palette.h"
#include "AM_View/Controls/AM_View_RangeSlider.h"
#include "AM_View/Controls/SkinEditRig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

const char* const kSkin = R"(
CONTROL type='Pane' name='Main' bounds='0 0 600 400' parent='root'
CONTROL type='Slider' name='Fader' bounds='10 10 24 103' parent='Main'
PARAMETER control='Fader' port='Slider Value' module='Osc1' parameter='Vol'
CONTROL type='ModulationTable' name='Mods1' bounds='50 10 150 80' parent='Main'
CONTROL type='ModulationTable' name='Mods2' bounds='50 100 150 80' parent='Main'
PROPERTY control='Mods2' name='masterTable' id='1' value='Mods1'
CONTROL type='UnoSplineWave' name='curve' bounds='220 10 220 120' parent='Main'
CONTROL type='UnoSplineWave' name='wave' bounds='220 200 220 120' parent='Main'
CONTROL type='RangeSlider' name='zoom' bounds='220 140 220 16' parent='Main'
CONTROL type='RangeSlider' name='pan' bounds='220 170 220 16' parent='Main'
PROPERTY control='pan' name='client' id='0' value='curve'
CONTROL type='Palette' name='tools' bounds='460 10 24 120' parent='Main'
PROPERTY control='tools' name='client' id='0' value='wave'
CONTROL type='Button On-Off' name='Press' bounds='10 200 40 16' parent='Main'
)";

class RelinkSkinEdits : public qxr_test::SkinEditRig
{
protected:
    RelinkSkinEdits() : SkinEditRig(kSkin) {}
    static bool holds(const std::string& skin, const std::string& line)
    {
        return skin.find(line) != std::string::npos;
    }
    // The ends of both sliders' intervals: a slider takes the extent of a
    // client attached to it.
    std::vector<float> intervals()
    {
        std::vector<float> ends;
        for (const char* name : {"zoom", "pan"})
        {
            auto& slider = control<AM_View_RangeSlider>(name);
            ends.push_back(slider.getLowValue());
            ends.push_back(slider.getHighValue());
        }
        return ends;
    }
    // Whether the saved skin holds a client line of the owner naming the
    // client, in any slot.
    static bool savesClient(const std::string& skin, const std::string& owner,
                            const std::string& client)
    {
        const std::string start = "PROPERTY control='" + owner + "' name='client' id='";
        const std::string end = "' value='" + client + "'\n";
        for (size_t at = skin.find(start); at != std::string::npos; at = skin.find(start, at + 1))
            if (skin.compare(skin.find('\n', at) + 1 - end.size(), end.size(), end) == 0)
                return true;
        return false;
    }
    // Both sides of every link as the saved skin says: a client line of a
    // slider or palette exactly when it holds the client, which then points
    // back at it, and the linked table watching the table's source.
    void expectLinksAgree()
    {
        const std::string skin = written();
        for (const char* client : {"curve", "wave"})
        {
            auto& editor = control<AM_UnorderedSplineEditor>(client);
            for (const char* name : {"zoom", "pan"})
            {
                SCOPED_TRACE(std::string(name) + " with " + client);
                auto& slider = control<AM_View_RangeSlider>(name);
                const bool saved = savesClient(skin, name, client);
                EXPECT_EQ(slider.hasClient(&editor), saved);
                EXPECT_EQ(editor.slider == &slider, saved);
            }
            SCOPED_TRACE(std::string("tools with ") + client);
            auto& tools = control<AM_View_Palette>("tools");
            const bool saved = savesClient(skin, "tools", client);
            EXPECT_EQ(tools.isClient(&editor), saved);
            EXPECT_EQ(editor.palette == &tools, saved);
        }
        auto& mods1 = control<AM_View_ModulationTable>("Mods1");
        auto& mods2 = control<AM_View_ModulationTable>("Mods2");
        EXPECT_EQ(mods1.getSlaveTable(), &mods2);
        EXPECT_EQ(mods2.getWatchedModSource(), mods1.getWatchedModSource());
        const bool sourceSaved = holds(skin, "control='Mods1' name='watchedModSource'");
        EXPECT_EQ(mods1.getWatchedModSource() > 0, sourceSaved);
    }
};

TEST_F(RelinkSkinEdits, EachLinkChoiceIsAStepOfTheHistoryAndKeepsBothSidesLinked)
{
    struct Row
    {
        const char* control;
        const char* choice;
        const char* line; // a line of the saved skin the choice changes
        bool present;     // whether the choice writes the line or takes it out
    };
    const Row rows[] = {
        {"Mods1", "Env2", "control='Mods1' name='watchedModSource' id='1' value='Env2'", true},
        {"Mods1", "LFO1 Sqr", "control='Mods1' name='watchedModSource' id='1' value='LFO1 Sqr'",
         true},
        // The curve moves from one slider to the other and back: the one it
        // leaves takes no client line then.
        {"zoom", "curve", "control='zoom' name='client' id='0' value='curve'", true},
        {"pan", "curve", "control='pan' name='client' id='0' value='curve'", true},
        {"pan", "curve", "control='pan' name='client' id='0' value='curve'", false},
        {"tools", "curve", "control='tools' name='client' id='1' value='curve'", true},
        // With the first slot emptied, undo puts the client back into the
        // slot the saved skin names.
        {"tools", "wave", "control='tools' name='client' id='0' value='wave'", false},
        {"tools", "curve", "control='tools' name='client' id='1' value='curve'", false},
        {"Press", "Mods1:next Page",
         "control='Press' name='buttonAction' id='0' value='Mods1->next Page'", true},
        {"Press", "Mods1:previous Page",
         "control='Press' name='buttonAction' id='0' value='Mods1->previous Page'", true},
        // The first of two bound actions taken out: undo gives the order
        // back.
        {"Press", "Mods1:next Page",
         "control='Press' name='buttonAction' id='0' value='Mods1->next Page'", false},
    };
    // The table sizes itself to its columns, as its first draw in the
    // editor does long before a menu opens.
    control<AM_View_ModulationTable>("Mods1").updateLayout();
    // A move of the fader first: an entry that is no step of its own would
    // have undo take this move back instead.
    AM_Point press{20, 60};
    viewMan().handleMouseDown(press, 0);
    viewMan().handleMouseDrag({30, 60});
    viewMan().handleMouseUp({30, 60});
    for (const Row& row : rows)
    {
        SCOPED_TRACE(std::string(row.control) + ": " + row.choice);
        ASSERT_TRUE(viewMan().saveSetup());
        const std::string before = written();
        const std::vector<float> intervalBefore = intervals();
        ASSERT_EQ(holds(before, row.line), !row.present);
        ASSERT_TRUE(rightClick(row.control, row.choice).has(row.choice));
        const std::string after = written();
        const std::vector<float> intervalAfter = intervals();
        ASSERT_EQ(holds(after, row.line), row.present);
        EXPECT_TRUE(viewMan().hasUnsavedEdits());
        expectLinksAgree();
        viewMan().undo();
        EXPECT_EQ(written(), before);
        EXPECT_EQ(intervals(), intervalBefore);
        expectLinksAgree();
        viewMan().redo();
        EXPECT_EQ(written(), after);
        EXPECT_EQ(intervals(), intervalAfter);
        expectLinksAgree();
    }
}

} // namespace
