// The hotspot: the HTML image map a click writes to the log, with one
// position rule, link element and tooltip container per hotspot of the
// parent in child order; a hotspot without a parent; and the editor
// harness's host command pressing a hotspot of a skin.
#include "AM_View/Controls/AM_View_Hotspot.h"
#include "AM_View/Controls/ControlsRig.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using qxr_test::linesOf;

// The lines that begin with the prefix, in order.
std::vector<std::string> starting(const std::vector<std::string>& lines, const std::string& prefix)
{
    std::vector<std::string> found;
    for (const std::string& line : lines)
        if (line.rfind(prefix, 0) == 0)
            found.push_back(line);
    return found;
}

// Checks the page written for a parent with the hotspots a, b, c.
void expectPageOfThree(const std::string& text)
{
    const std::vector<std::string> lines = linesOf(text);
    EXPECT_EQ(starting(lines, "<HTML><HEAD></HEAD><BODY>").size(), 1u);
    const auto rules = starting(lines, "#hotspot_");
    ASSERT_EQ(rules.size(), 3u);
    EXPECT_EQ(rules[0].rfind("#hotspot_Alpha {", 0), 0u);
    EXPECT_EQ(rules[1].rfind("#hotspot_Beta {", 0), 0u);
    EXPECT_EQ(rules[2].rfind("#hotspot_Gamma {", 0), 0u);
    const auto links = starting(lines, "\t<DIV id=\"hotspot_");
    ASSERT_EQ(links.size(), 3u);
    EXPECT_EQ(links[1], "\t<DIV id=\"hotspot_Beta\"><a class=\"HotSpot\" "
                        "rel=\"{content:'tipContainer_Beta',position:-1}\"></a></DIV>");
    const auto tips = starting(lines, "\t<DIV id=\"tipContainer_");
    ASSERT_EQ(tips.size(), 3u);
    EXPECT_EQ(tips[2], "\t<DIV id=\"tipContainer_Gamma\" class=\"tipContainer\">");
    // The order of the groups: the rules, the map with its links, the tips.
    const size_t style = text.find("</style>");
    const size_t map = text.find("<DIV class=\"image_map\">");
    EXPECT_LT(text.find("#hotspot_Gamma"), style);
    EXPECT_LT(style, map);
    EXPECT_LT(text.find("\t<DIV id=\"hotspot_Gamma\""), text.find("tipContainer_Alpha\" class"));
    EXPECT_EQ(text.find("</BODY>"), std::string::npos) << "the body stays open";
    EXPECT_EQ(lines.back(), "\t</DIV>");
}

class Hotspots : public qxr_test::FakeEngineRig
{
protected:
    AM_View_Hotspot& hotspot(AM_ViewControl& parent, const char* name, const AM_Rect& r)
    {
        auto* h = new AM_View_Hotspot(viewMan.get(), r);
        h->setName(name);
        h->setEditMode(false);
        parent.addChild(h, kAllLayers, false);
        return *h;
    }
};

TEST_F(Hotspots, AClickWritesTheParentsImageMapWithOneEntryPerHotspot)
{
    open();
    auto& front = add<qxr_test::TestPane>({20, 30, 280, 120});
    hotspot(front, "Alpha", {30, 40, 24, 24});
    hotspot(front, "Beta", {140, 70, 24, 24});
    auto& gamma = hotspot(front, "Gamma", {220.7f, 110.2f, 30, 20});
    add<qxr_test::TestKnob>({0, 0, 5, 5}); // not in the parent: no entries
    qxr_test::LogCapture log;
    EXPECT_TRUE(gamma.mouseDown({230, 120}, 0));
    const std::string text = log.text();
    expectPageOfThree(text);
    EXPECT_NE(text.find("#hotspot_Gamma { display:block; left: 200px; top: 80px; width: 30px; "
                        "height: 20px; padding-top:2px; overflow:hidden; position:absolute;}"),
              std::string::npos);
    EXPECT_NE(text.find("width: 280px; height: 120px;"), std::string::npos);
    EXPECT_NE(text.find("Gamma.jpg"), std::string::npos) << "the parent has no graphic";
    EXPECT_NE(text.find("\t\t<H3>Beta</H3>\n\t\tsome text about Beta\n\t</DIV>"),
              std::string::npos);
}

TEST_F(Hotspots, AHotspotWithoutAParentWritesTheFrameWithItsOwnSize)
{
    open();
    AM_View_Hotspot lone(viewMan.get(), {0, 0, 24, 24});
    lone.setName("Lone");
    qxr_test::LogCapture log;
    EXPECT_TRUE(lone.mouseDown({5, 5}, 0));
    const std::string text = log.text();
    EXPECT_NE(text.find("width: 24px; height: 24px; background-image: url("), std::string::npos);
    EXPECT_NE(text.find("Lone.jpg"), std::string::npos);
    EXPECT_EQ(text.find("#hotspot_"), std::string::npos);
    EXPECT_EQ(text.find("tipContainer_"), std::string::npos);
}

TEST(HotspotHarness, APressOnASkinsHotspotWritesTheMapToTheLog)
{
    qxr_test::TempDir out;
    const qxr_test::ProcessResult result = qxr_test::runProcess(
        QXR_BINARY_DIR "/tools/editor-harness/editor_harness",
        // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): a data folder joined to its file name
        {"host", "--skin", QXR_TEST_DATA_DIR "/fixtures/hotspots", "--events", "press 30 30 0",
         "--out", out.path()},
        {});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string text = qxr_test::readFile(out.file("log.txt"));
    const size_t page = text.find("<HTML><HEAD></HEAD><BODY>");
    ASSERT_NE(page, std::string::npos) << text;
    // The page lines are contiguous; whatever the editor logs after the
    // press (closing) is not part of it.
    std::string written = text.substr(page);
    written = written.substr(0, written.rfind("\t</DIV>") + 7);
    expectPageOfThree(written);
}

} // namespace
