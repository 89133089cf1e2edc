// The segment envelope's "Magnified View" entries in the skin editor, chosen
// as a skin designer does: each choice changes the saved skin, marks it as
// edited and is one step of the history, and after the choice, its undo and
// its redo both sides of every magnifier link agree with the saved skin.
#include "AM_View/Controls/AM_View_SegmentEnvelope.h"
#include "AM_View/Controls/SkinEditRig.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

const char* const kSkin = R"(
CONTROL type='Pane' name='Main' bounds='0 0 600 400' parent='root'
CONTROL type='SegmentEnvelope' name='Env' bounds='10 10 256 64' parent='Main'
CONTROL type='SegmentEnvelope' name='Zoom' bounds='10 100 256 64' parent='Main'
CONTROL type='SegmentEnvelope' name='Lens' bounds='10 200 256 64' parent='Main'
)";

class SegmentEnvelopeSkinEdits : public qxr_test::SkinEditRig
{
protected:
    SegmentEnvelopeSkinEdits() : SkinEditRig(kSkin) {}
    AM_View_SegmentEnvelope& envelope(const char* name)
    {
        return control<AM_View_SegmentEnvelope>(name);
    }
    static std::string magnifierLine(const std::string& source, const std::string& magnifier)
    {
        return "PROPERTY control='" + source + "' name='magnifier' id='0' value='" + magnifier +
               "'";
    }
    // Each envelope's magnifier points back at it, and the saved skin names
    // exactly the magnifiers the envelopes hold.
    void expectLinksAgree()
    {
        const std::string skin = written();
        for (const char* name : {"Env", "Zoom", "Lens"})
        {
            AM_View_SegmentEnvelope& e = envelope(name);
            for (const char* other : {"Env", "Zoom", "Lens"})
                EXPECT_EQ(skin.find(magnifierLine(name, other)) != std::string::npos,
                          e.getMagnifier() == &envelope(other))
                    << name << " magnified by " << other;
            if (AM_View_SegmentEnvelope* magnifier = e.getMagnifier())
            {
                EXPECT_EQ(magnifier->getSource(), &e) << name;
            }
            if (AM_View_SegmentEnvelope* source = e.getSource())
            {
                EXPECT_EQ(source->getMagnifier(), &e) << name;
            }
        }
    }
};

TEST_F(SegmentEnvelopeSkinEdits, ChoosingAMagnifierIsOneStepOfTheHistory)
{
    expectOneStep("Env", "Zoom", magnifierLine("Env", "Zoom").c_str());
    expectLinksAgree();
    EXPECT_EQ(envelope("Zoom").getSource(), &envelope("Env"));
    viewMan().undo();
    expectLinksAgree();
    EXPECT_EQ(envelope("Env").getMagnifier(), nullptr);
    EXPECT_EQ(envelope("Zoom").getSource(), nullptr) << "the magnifier is let go";
    viewMan().redo();

    // Another magnifier takes over; undo brings the first one back.
    expectOneStep("Env", "Lens", magnifierLine("Env", "Lens").c_str());
    expectLinksAgree();
    EXPECT_EQ(envelope("Zoom").getSource(), nullptr);
    viewMan().undo();
    expectLinksAgree();
    EXPECT_EQ(envelope("Env").getMagnifier(), &envelope("Zoom"));
}

// A magnifier serves one envelope: chosen for another, it leaves the first,
// whose saved line goes; undo gives it back to the first.
TEST_F(SegmentEnvelopeSkinEdits, AMagnifierChosenForAnotherEnvelopeLeavesTheFirst)
{
    rightClick("Env", "Zoom");
    ASSERT_EQ(envelope("Env").getMagnifier(), &envelope("Zoom"));
    rightClick("Lens", "Zoom");
    expectLinksAgree();
    EXPECT_EQ(envelope("Env").getMagnifier(), nullptr);
    EXPECT_EQ(written().find(magnifierLine("Env", "Zoom")), std::string::npos) << written();
    viewMan().undo();
    expectLinksAgree();
    EXPECT_EQ(envelope("Env").getMagnifier(), &envelope("Zoom"));
    viewMan().redo();
    expectLinksAgree();
    EXPECT_EQ(envelope("Lens").getMagnifier(), &envelope("Zoom"));
}

// A deleted magnifier is not in the saved skin, and neither is the line that
// names it; undoing the delete brings both back.
TEST_F(SegmentEnvelopeSkinEdits, ADeletedMagnifierIsNamedByNoSavedLine)
{
    rightClick("Env", "Zoom");
    ASSERT_NE(written().find(magnifierLine("Env", "Zoom")), std::string::npos);
    envelope("Zoom").deleteControl();
    viewMan().endUndo();
    const std::string saved = written();
    EXPECT_EQ(saved.find("value='Zoom'"), std::string::npos) << saved;
    viewMan().undo();
    EXPECT_NE(written().find(magnifierLine("Env", "Zoom")), std::string::npos);
}

} // namespace
