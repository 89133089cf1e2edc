// The editor harness's play command end to end: the editor opened as the
// plug-in formats open it and played through its menus; a theme chosen in
// the view menu shows its own skin over the whole window and the product's
// skin leads back, a skin taller than the screen says why its sizes are
// off, and the skin's next and previous buttons step through the patch
// library's presets with the info display naming each.
#include "AM_View/EditorRig.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>

#include <string>
#include <vector>

namespace
{

using qxr_test::readFile;
using qxr_test::TempDir;

qxr_test::ProcessResult play(const std::vector<std::string>& arguments)
{
    std::vector<std::string> all = {"play"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return qxr_test::runProcess(QXR_BINARY_DIR "/tools/editor-harness/editor_harness", all, {});
}

// The 0xRRGGBB of a pixel of a PNG the harness wrote; 0xFFFFFFFF when the
// file cannot be read.
uint32_t pixelOf(const std::string& file, int x, int y)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, file.c_str()))
        return 0xFFFFFFFFu;
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) ||
        x >= static_cast<int>(image.width) || y >= static_cast<int>(image.height))
        return 0xFFFFFFFFu;
    const size_t at = (static_cast<size_t>(y) * image.width + static_cast<size_t>(x)) * 3;
    return static_cast<uint32_t>(rgb[at] << 16 | rgb[at + 1] << 8 | rgb[at + 2]);
}

TEST(EditorHarnessPlay, AChosenThemeShowsItsSkinOverTheWindowAndTheProductsSkinLeadsBack)
{
    TempDir out;
    const qxr_test::ProcessResult result =
        // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): a data folder joined to its file name
        play({"--fixed-window", "--data", QXR_TEST_DATA_DIR "/fixtures/themes.data", "--events",
              "choose Night; menu 600 5; tick 3; expect-text NightTitle Night theme; "
              "shot night.png; choose Default; menu 100 10; tick 3; shot back.png",
              "--out", out.path()});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string menus = readFile(out.file("menus.txt"));
    const size_t second = menus.find("menu\n", 1);
    ASSERT_NE(second, std::string::npos) << menus;
    const std::string first = menus.substr(0, second);
    EXPECT_NE(first.find("  [x] Default\n"), std::string::npos) << "the product's skin, in use";
    EXPECT_NE(first.find("  Night\n"), std::string::npos);
    EXPECT_NE(menus.find("  [x] Night\n", second), std::string::npos) << menus;
    // Night's panel is 480 x 200; the window stayed the default skin's: the
    // rest of it is Night's background, nothing of the skin that went.
    EXPECT_EQ(pixelOf(out.file("night.png"), 10, 190), 0x141C3Au);
    EXPECT_EQ(pixelOf(out.file("night.png"), 900, 600), 0x141C3Au);
    EXPECT_EQ(pixelOf(out.file("back.png"), 2, 2), 0x22262Eu) << "the default skin again";
    EXPECT_EQ(readFile(out.file("log.txt")).find("No GUI resources"), std::string::npos);
}

// A work area is two whole numbers and nothing more: "1920x1080.5" was cut
// to 1920 x 1080 and "1920x1080px" taken as it.
TEST(EditorHarnessPlay, AWorkAreaThatIsNoSizeIsRefused)
{
    TempDir out;
    for (const char* area : {"1920x1080.5", "1920x1080px", "1920", "x1080", "-1920x1080"})
    {
        SCOPED_TRACE(area);
        const qxr_test::ProcessResult refused =
            play({"--work-area", area, "--events", "tick 1", "--out", out.path()});
        EXPECT_EQ(refused.status, 2);
        EXPECT_NE(refused.err.find("usage: editor_harness play"), std::string::npos) << refused.err;
    }
}

TEST(EditorHarnessPlay, SizesThatDoNotFitTheScreenAreOffAndTheMenuSaysWhy)
{
    TempDir out;
    const qxr_test::ProcessResult result =
        play({"--work-area", "1920x1080", "--events", "menu 600 5", "--out", out.path()});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string menus = readFile(out.file("menus.txt"));
    const bool sizesOff = menus.find("% - ") != std::string::npos &&
                          menus.find(" (off)\n", menus.find("% - ")) != std::string::npos;
    const bool noted = menus.find("1920 x 1080 screen; Shift shows all (off)") != std::string::npos;
    EXPECT_EQ(noted, sizesOff) << menus;
    // The default skin of 1200 x 2400 has no size that fits 1080 pixels.
    if (menus.find("100% - 1200 x 2400") != std::string::npos)
    {
        EXPECT_NE(menus.find("no size fits the 1920 x 1080 screen; Shift shows all (off)"),
                  std::string::npos)
            << menus;
    }
}

TEST(EditorHarnessPlay, TheButtonsStepThroughThePresetsAndTheDisplayNamesEach)
{
    // The pictures stay in the build tree.
    const std::string out = QXR_TEST_OUTPUT_DIR "/harness-presets";
    std::error_code error;
    std::filesystem::remove_all(out, error);
    std::filesystem::create_directories(out);
    const qxr_test::ProcessResult result =
        // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): a data folder joined to its file name
        play({"--data", QXR_TEST_DATA_DIR "/fixtures/presets.data", "--events",
              "library; press-on Next; expect-text Status Alpha; shot alpha.png; "
              "press-on Next; expect-text Status Beta; shot beta.png; "
              "press-on Prev; expect-text Status Alpha",
              "--out", out});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string log = readFile(out + "/log.txt");
    EXPECT_NE(log.find("sendPresetNameToAudioMan() Beta.qxp"), std::string::npos);
    EXPECT_EQ(log.find("Preset not loaded"), std::string::npos);
}

} // namespace
