// The editor as plain Xlib hosts of both formats show it, through the test
// hosts' editor mode: a top-level window of the host's own on an Xvfb
// server, the editor opened in it (effEditOpen, IPlugView::attached), real
// pointer input through XTEST, the host's calls logged and screenshots kept
// in the build tree.
#include "support/EditorHostSession.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using qxr_test::countLines;
using qxr_test::EditorHostFormat;

// The centre of the default skin's first knob ("Output", published index 0)
// and a point outside every control.
const std::string kKnob = "36 56";
const std::string kAway = "1100 900";

class EditorHost : public ::testing::TestWithParam<EditorHostFormat>
{
protected:
    void SetUp() override
    {
        if (!session.ready())
            GTEST_SKIP() << "Xvfb did not start: no X server to open windows on";
    }
    qxr_test::EditorHostSession session;
};

TEST_P(EditorHost, AKnobDraggedInARealWindowReachesTheHostAndTheEditorReopensAsItWas)
{
    const EditorHostFormat& format = GetParam();
    const auto run =
        session.run(format, "editor_host_drag",
                    "idle 8; shot open.png; drag " + kKnob + " 36 16; release; move " + kAway +
                        "; idle 4; shot dragged.png; close; open; idle 8; " + "shot reopened.png");
    ASSERT_EQ(run.process.status, 0) << run.process.err.substr(0, 2000);
    EXPECT_EQ(countLines(run.calls, "# open 0x"), 2u);
    EXPECT_EQ(countLines(run.calls, "# closed"), 2u) << "the script's close and the last";
    EXPECT_GE(countLines(run.calls, std::string(format.sizeCall) + " "), 1u)
        << "the editor tells the host its size";

    const qxr_test::GestureLog gestures = qxr_test::readGestures(run.calls);
    EXPECT_TRUE(gestures.faults.empty()) << gestures.faults.front();
    EXPECT_EQ(gestures.pairs, 1u);
    EXPECT_GE(gestures.values, 5u) << "every step of the drag";
    EXPECT_EQ(countLines(run.calls, "beginEdit 0 "), 1u) << "the first knob is parameter 0";
    EXPECT_EQ(countLines(run.calls, std::string(format.valueCall) + " 0 "), gestures.values);

    EXPECT_GT(qxr_test::coloursOf(run.file("open.png")), 16u) << "the editor is drawn";
    int w = 0, h = 0, w2 = 0, h2 = 0;
    const auto dragged = qxr_test::readPngRgba(run.file("dragged.png"), w, h);
    const auto reopened = qxr_test::readPngRgba(run.file("reopened.png"), w2, h2);
    ASSERT_FALSE(dragged.empty());
    EXPECT_EQ(w, w2);
    EXPECT_EQ(h, h2);
    EXPECT_TRUE(dragged == reopened) << "the reopened editor shows the dragged knob as it was";
    EXPECT_FALSE(dragged == qxr_test::readPngRgba(run.file("open.png"), w, h))
        << "the drag moved the knob";
}

INSTANTIATE_TEST_SUITE_P(Formats, EditorHost, ::testing::ValuesIn(qxr_test::editorHostFormats()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
