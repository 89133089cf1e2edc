// The control type registry: the 83 types, creating controls by name, the
// built-in colours and formatters, placeholders that keep their lines, and
// the default controls of a module.
#include "AM_View/AM_Colour.h"
#include "AM_View/AM_View_PlaceholderControl.h"
#include "AM_View/SkinRig.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using qxr_test::LogCapture;
using qxr_test::SkinRig;

using qxr_test::occurrences;

// The class adds nothing of its own: viewMan(), parse(), control() and engine come from SkinRig.
// googletest builds a new fixture for each test, while the registrar is reached through its static
// instance().
class ControlTypes : public SkinRig
{
};

TEST_F(ControlTypes, All83TypesAreRegisteredOnceAndFoundByExactName)
{
    // The count is checked with ASSERT because front() and back() on an empty vector are
    // undefined. A new type changes the 83 here and the number of warnings expected below; one
    // added at either end also changes the first or last name.
    const auto& table = AM_View_PlaceholderControl::typeTable();
    ASSERT_EQ(table.size(), 83u);
    EXPECT_STREQ(table.front().name, "Knob");
    EXPECT_STREQ(table.back().name, "SegmentSelector");
    for (const AM_ControlTypeRow& row : table)
        EXPECT_NE(AM_View_ControlsRegistrar::instance().findType(row.name), nullptr) << row.name;

    // The rig has already registered the types, so a second call must warn once for each row. A
    // type missed the first time would register quietly now and leave only 82 warnings.
    LogCapture log;
    viewMan().registerControls();
    EXPECT_EQ(occurrences(log.text(), "warning: control type already registered (call will be "
                                      "ignored. This might be ok, if multiple ui instances are "
                                      "initialized)"),
              83u);

    // With a null rectangle the control takes its type's default, 48 by 48 at the origin for a
    // knob; a given rectangle replaces it whole, as the pane shows. Neither control is put into a
    // parent, and the test deletes both itself.
    AM_ViewControl* knob = viewMan().createControl("Knob", nullptr);
    ASSERT_NE(knob, nullptr);
    EXPECT_EQ(*knob->getRect(), (AM_Rect{0, 0, 48, 48}));
    EXPECT_STREQ(knob->getTypeName(), "Knob");
    EXPECT_FALSE(knob->isContainer());
    delete knob;
    const AM_Rect at{5, 6, 7, 8};
    AM_ViewControl* pane = viewMan().createControl("Pane", &at);
    EXPECT_EQ(*pane->getRect(), at);
    EXPECT_TRUE(pane->isContainer());
    delete pane;
    // Names match by case and by full length: "knob" differs in one letter's case, and "Kno" is
    // only a prefix. A failed creation returns null and logs the name asked for.
    EXPECT_EQ(viewMan().createControl("knob", nullptr), nullptr);
    EXPECT_TRUE(log.contains("WARNING:  NO SUCH CONTROL TYPE INFO KNOWN: knob"));
    EXPECT_EQ(AM_View_ControlsRegistrar::instance().findType("Kno"), nullptr);
    EXPECT_EQ(AM_View_ControlsRegistrar::instance().findType("Knob")->captionFlags, 0x1700u);
    EXPECT_EQ(AM_View_ControlsRegistrar::instance().findType("Display")->captionFlags, 0x1100u);
}

TEST_F(ControlTypes, TheBuiltInColoursAndFormattersComeInTheirOrder)
{
    struct Colour
    {
        const char* name;
        uint32_t rgba;
        bool saved;
    };
    // The words are red, green, blue, alpha from the highest byte down, so "trans black" is black
    // at alpha 128/255 and "invisible" has alpha 0.
    const Colour colours[] = {{"black", 0x000000FF, false},     {"trans black", 0x00000080, false},
                              {"invisible", 0x00000000, false}, {"greyC0", 0xC0C0C0FF, false},
                              {"WireC1", 0xFF8800FF, true},     {"CC select", 0x00FF00FF, true}};
    for (const Colour& c : colours)
    {
        // A missing colour ends the whole test here, since the next lines dereference the result.
        const AM_Colour* found = viewMan().findColour(c.name);
        ASSERT_NE(found, nullptr) << c.name;
        EXPECT_EQ(found->getRGBA(), c.rgba) << c.name;
        EXPECT_EQ(found->isSavedToScript(), c.saved) << c.name;
    }
    // The formatters form a linked list, walked from its head. Comparing the whole vector makes a
    // missing, extra or moved formatter fail, so a new one must be added here at its place.
    std::vector<std::string> names;
    for (AM_Tree* formatter = AM_View_ControlsRegistrar::instance().getFormatters().getHead();
         formatter; formatter = formatter->getNext())
        names.push_back(formatter->getName());
    EXPECT_EQ(names, (std::vector<std::string>{"generic", "ratio", "hertz", "msec", "percent",
                                               "mix", "balance", "dbval", "ips", "onoff", "empty",
                                               "onetwo", "bipolarUnipolar"}));
}

TEST_F(ControlTypes, PlaceholdersKeepTheirLinesWordForWord)
{
    // Each control is created before a line refers to it: 'eq' before its properties, and 'src'
    // before the LISTENER that names it.
    parse("CONTROL type='EQView' name='eq' bounds='1 2 221 117' parent='root'\n"
          "PROPERTY control='eq' name='colours' id='3' value='red'\n"
          "PROPERTY control='eq' name='bands' id='2' value='6'\n"
          "PARAMETER control='eq' port='gain1' module='Filt1' parameter='Gain'\n"
          "CONTROL type='Knob' name='src' parent='root'\n"
          "LISTENER control='eq' port='in' listento='src' extport='value'\n");
    // Both calls get the same string and the checks search all of it, so neither the order of the
    // lines nor which call wrote them matters. The leading line break in each search ties the
    // match to the start of a line.
    std::string out;
    control("eq")->outputControl(&out);
    control("eq")->outputProperties(&out);
    EXPECT_NE(out.find("\nPROPERTY control='eq' name='colours' id='3' value='red'"),
              std::string::npos);
    EXPECT_NE(out.find("\nPARAMETER control='eq' port='gain1' module='Filt1' parameter='Gain'"),
              std::string::npos);
    EXPECT_NE(out.find("\nPROPERTY control='eq' name='bands' id='2' value='6'"), std::string::npos);
    EXPECT_NE(out.find("\nLISTENER control='eq' port='in' listento='src' extport='value'"),
              std::string::npos);
}

TEST_F(ControlTypes, DefaultControlsOfAModuleFlowInRows)
{
    parse("CONTROL type='Pane' name='host' bounds='0 0 200 400' parent='root'\n");
    AM_ViewControl* host = control("host");
    const int32_t envelope = engine->findModule("ENV1");
    ASSERT_GE(envelope, 0);
    viewMan().createControlsForModule(host, envelope);
    // Children are collected along the sibling chain, so the order of the chain is tested as well
    // as the positions.
    std::vector<AM_ViewControl*> made;
    for (AM_ViewControl* c = host->getFirstChildControl(); c; c = c->getNextControl())
        made.push_back(c);
    ASSERT_GE(made.size(), 4u);
    // Columns are 60 apart, a 48 wide knob and a gap of 12. The third knob ends at 132 + 48 = 180,
    // inside the 200 of the pane; a fourth would end at 240, so it starts the next row, 72 further
    // down.
    const AM_Point expected[] = {{12, 12}, {72, 12}, {132, 12}, {12, 84}};
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_STREQ(made[i]->getTypeName(), "Knob") << i;
        EXPECT_FLOAT_EQ(made[i]->getRelativeX(), expected[i].x) << i;
        EXPECT_FLOAT_EQ(made[i]->getRelativeY(), expected[i].y) << i;
        EXPECT_NE(made[i]->getStateFlags() & AM_ControlState::kEditMode, 0u);
        // Each knob carries its caption, centred below it; the later knobs
        // are copies of the one before.
        const AM_ViewControl* caption = made[i]->getFirstChildControl();
        ASSERT_NE(caption, nullptr) << i;
        EXPECT_STREQ(caption->getTypeName(), "Label") << i;
        const AM_Rect& knob = *made[i]->getRect();
        const AM_Rect& label = *caption->getRect();
        // Only the centres have to agree, whatever the caption's width: a knob at x 12, 48 wide,
        // has its centre at 36, so a caption 60 wide would start at 6.
        EXPECT_FLOAT_EQ(label.y, knob.y + knob.h) << i;
        EXPECT_FLOAT_EQ(label.x + label.w / 2, knob.x + knob.w / 2) << i;
        EXPECT_EQ(made[i]->getPrototype(), i == 0 ? nullptr : made[i - 1]) << i;
    }
}

} // namespace
