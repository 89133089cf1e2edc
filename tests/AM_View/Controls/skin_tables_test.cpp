// Both table types read from a skin script by the view manager's skin
// reader: their links by name (a chain, a refused loop, a missing master),
// the delete-all pane, a width property, and the lines written back.
#include "AM_View/AM_View_MidiAssignMenu.h"
#include "AM_View/AM_View_ModulationTable.h"
#include "AM_View/Controls/ControlsRig.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace
{

// Skin scripts go in as text through parse, and the tests then check the table controls the view
// manager built from them and the script it writes back. SetUp must run first: it opens a view
// manager over the fake engine, names the product and sets up the top control that parsed controls
// hang under. Tests find those controls by name with the control template, whose dynamic cast
// gives null both for a missing name and for a control of another type.
class SkinTables : public qxr_test::FakeEngineRig
{
protected:
    void SetUp() override
    {
        FakeEngineRig::SetUp();
        open();
        nameProduct();
        viewMan->setUpTopControl({0, 0, 1200, 800});
    }
    void parse(const std::string& text)
    {
        viewMan->parseSetup(text.c_str(), static_cast<int32_t>(text.size()), true);
    }
    template <typename T>
    T* control(const char* name)
    {
        return dynamic_cast<T*>(viewMan->getEditRoot()->findDescendant(name));
    }
};

TEST_F(SkinTables, LinksAreMadeByNameAndLoopsAreRefused)
{
    qxr_test::LogCapture log;
    // The order of the lines decides which link is refused: Mods2 takes Mods1 as its master first,
    // so the later line from Mods1 to Mods2 is the one that would close the loop.
    parse("CONTROL type='Pane' name='Confirm' bounds='0 500 100 50' parent='root'\n"
          "CONTROL type='MidiAssignMenu' name='MidiAssignMenu' bounds='0 0 10 10' parent='root'\n"
          "PROPERTY control='MidiAssignMenu' name='widthChannel' id='0' value='60'\n"
          "PROPERTY control='MidiAssignMenu' name='deleteAllPane' id='1' value='Confirm'\n"
          "CONTROL type='ModulationTable' name='Mods1' bounds='0 300 10 10' parent='root'\n"
          "CONTROL type='ModulationTable' name='Mods2' bounds='500 300 10 10' parent='root'\n"
          "PROPERTY control='Mods2' name='masterTable' id='1' value='Mods1'\n"
          "PROPERTY control='Mods1' name='masterTable' id='1' value='Mods2'\n"
          "PROPERTY control='Mods1' name='masterTable' id='1' value='MidiAssignMenu'\n"
          "PROPERTY control='Mods2' name='deleteAllPane' id='1' value='Nowhere'\n");
    auto* midi = control<AM_View_MidiAssignMenu>("MidiAssignMenu");
    auto* one = control<AM_View_ModulationTable>("Mods1");
    auto* two = control<AM_View_ModulationTable>("Mods2");
    ASSERT_NE(midi, nullptr);
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    EXPECT_FLOAT_EQ(midi->getColumns()[1]->getWidth(), 60.0f);
    EXPECT_EQ(midi->getDeleteAllPane(), control<AM_ViewControl>("Confirm"));
    EXPECT_EQ(two->getMasterTable(), one);
    EXPECT_EQ(one->getMasterTable(), nullptr) << "a loop and another table type are refused";
    EXPECT_TRUE(
        log.contains("WOOOPS... Mods2 wants deleteAllPane Nowhere, but it doesn't exist..."));
    EXPECT_EQ(one->getPageCount(), 0);

    std::string script;
    viewMan->writeSetup(script);
    EXPECT_NE(script.find("PROPERTY control='Mods2' name='masterTable' id='1' value='Mods1'"),
              std::string::npos);
    EXPECT_NE(script.find(
                  "PROPERTY control='MidiAssignMenu' name='deleteAllPane' id='1' value='Confirm'"),
              std::string::npos);
    // Matched only up to the property name, so the check does not depend on how the width 60 is
    // written as text.
    EXPECT_NE(script.find("PROPERTY control='MidiAssignMenu' name='widthChannel'"),
              std::string::npos);
    // A refused link leaves nothing behind to save, so reading the written skin again does not
    // bring the loop back.
    EXPECT_EQ(script.find("PROPERTY control='Mods1' name='masterTable'"), std::string::npos);
}

} // namespace
