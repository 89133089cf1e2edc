// The error pane of an editor without its data folder: its messages and the
// support line under the link are drawn readably with the system's DejaVu
// Sans when the data folder's fonts are missing too.
#include "AM_View/AM_AGG_Context.h"
#include "AM_View/Controls/ControlsRig.h"
#include "support/PngFile.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{

class ErrorPane : public qxr_test::ControlsRig
{
protected:
    void SetUp() override
    {
        ControlsRig::SetUp();
        // No fonts of the data folder; the system's fonts folder holds only
        // Debian's DejaVu Sans where the package puts it.
        viewMan().setScriptPath(AM_ViewMan::kFontsFolder, system.file("missing"));
        const std::string dejavu = system.file("fonts/truetype/dejavu");
        std::filesystem::create_directories(dejavu);
        std::filesystem::copy_file(QXR_DEJAVU_SANS, dejavu + "/DejaVuSans.ttf");
        fonts.system.set({system.file("fonts")});
        viewMan().setUpTopControl({0, 0, 600, 400});
        viewMan().getEditRoot()->showForLayer(true, kAllLayers, false);
    }
    // Pixels of the text colour (black on the pane's grey) inside r.
    static int inked(const AM_AGG_Context& frame, const AM_Rect& r)
    {
        int count = 0;
        for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.h); ++y)
            for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.w); ++x)
                count += frame.getPixels()[(static_cast<size_t>(y) * 600 + x) * 4 + 2] < 0x60;
        return count;
    }
    qxr_test::TempDir system;
};

TEST_F(ErrorPane, ItsMessagesAndTheSupportLineAreReadableWithTheSystemFont)
{
    viewMan().showNoGuiPane("Installation Issue: No GUI resources", false);
    AM_AGG_Context frame(600, 400);
    frame.setFontFolder("");
    viewMan().getRootView()->paintTree(&frame, {0, 0, 600, 400}, true, false, false);
    EXPECT_TRUE(frame.isFontLoaded()) << "DejaVu Sans from the system's fonts";
    // The frames of the pane lie on its edges: the lines inside are text.
    EXPECT_GT(inked(frame, {10, 110, 580, 80}), 200) << "the message";
    EXPECT_GT(inked(frame, {10, 205, 580, 40}), 200) << "the line about the link";
    EXPECT_GT(inked(frame, {10, 255, 580, 40}), 100) << "the support line, under the link";
    EXPECT_TRUE(qxr_test::writePng(std::string(QXR_TEST_OUTPUT_DIR) + "/error_pane.png",
                                   frame.getPixels(), frame.getWidth(), frame.getHeight()));
}

} // namespace
