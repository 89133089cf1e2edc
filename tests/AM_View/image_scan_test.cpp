// The scan of a skin's Images folder into bitmaps and frame strips, and
// the background loader that decodes them: names and extensions taken,
// category folders, frame strips of Animations and Stickers, product
// folders, depth; the loader's start by the tick, its thread, its stop
// while it pauses, and results installed only on the interface thread.
#include "AM_View/AM_AGG_Graphic.h"
#include "AM_View/AM_AGG_ViewMan.h"
#include "AM_View/AM_ImageLoader.h"
#include "AM_View/AM_MultiFrameGraphic.h"
#include "AM_View/EditorRig.h"
#include "GraphicsTestSupport.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;
using qxr_test::LogCapture;
using qxr_test::TempDir;

// No start delay, no pause between rounds and ten loads a round, so a test that waits for the
// loader waits for the decoding alone.
constexpr AM_ImageLoader::Timing kNoPauses{0, 0, 10};

// A small valid PNG at the path (folders made).
void png(const std::string& path)
{
    fs::create_directories(fs::path(path).parent_path());
    // ASSERT_TRUE returns from this helper alone: a failed write marks the test as failed, but the
    // calling test goes on with its next line.
    ASSERT_TRUE(
        qxr_test::writeFile(path, qxr_test::encodePng(qxr_test::rgbaImage(
                                      2, 2, {0x336699FF, 0x336699FF, 0x336699FF, 0x336699FF}))));
}

// A drawing view manager of the product, without a window.
struct Scanner
{
    Scanner()
    {
        // The product name has to be set before a scan, because sub-folders of a category are
        // compared with it to decide whether they are read.
        ProcessDescription descriptor;
        std::snprintf(descriptor.name, sizeof descriptor.name, "%s", "QuintarXR");
        viewMan.setProductDescriptor(descriptor);
    }
    // The destructor's body runs before the members are destroyed, so beforeDelete still finds a
    // whole view manager.
    ~Scanner() { viewMan.beforeDelete(); }
    // Name, path number and, for strips, the frame names of every graphic.
    std::map<std::string, std::string> scan(const std::string& folder, uint32_t theme = 0)
    {
        viewMan.loadImages(&folder, theme);
        std::map<std::string, std::string> out;
        // The top-level nodes are the graphics. The frames of a strip are its children and get no
        // entry of their own; they are appended to the strip's text, as in "4 s_01 s_02 s_03".
        for (AM_Tree* node = viewMan.getGraphics(); node; node = node->getNext())
        {
            auto* graphic = static_cast<AM_Graphic*>(node);
            std::string text = std::to_string(graphic->getPathId());
            if (auto* strip = dynamic_cast<AM_MultiFrameGraphic*>(graphic))
                for (AM_Tree* frame = strip->getFirstChild(); frame; frame = frame->getNext())
                    text += std::string(" ") + frame->getName();
            // The map sorts by name, so the comparison does not depend on the order of the scan.
            // Two graphics of one name would show as one entry, which is why each test gives its
            // files different names.
            out[graphic->getName()] = text;
        }
        return out;
    }
    AM_AGG_ViewMan viewMan{nullptr};
};

TEST(ImageScan, NamesExtensionsAndCategoryFoldersDecideWhatBecomesABitmap)
{
    TempDir images;
    for (const char* file :
         {"top.png", "a.png", "Panes/back.png", "Shapes/ring.png", "Controls/knob.png",
          "Icons/save.png", "Other/misc.png", "Stacks/stack.png", "Elsewhere/odd.png",
          "Controls/ab/kept.png", "Controls/note.txt", "Controls/LOUD.PNG", "Controls/.png",
          "ab/short.png"})
        png(images.file(file));
    Scanner scanner;
    const auto graphics = scanner.scan(images.path());
    // Five files are absent here: kept.png lies in a sub-folder not named after the product,
    // note.txt has another extension, LOUD.PNG has its extension in capitals, .png has no name
    // before the extension, and short.png lies in the folder ab. A one-letter file name such as
    // a.png is taken, and the unknown folder Elsewhere is read with path number 0.
    const std::map<std::string, std::string> expected = {
        {"top", "0"},  {"a", "0"},    {"back", "3"},  {"ring", "1"}, {"knob", "2"},
        {"save", "5"}, {"misc", "7"}, {"stack", "8"}, {"odd", "0"}};
    EXPECT_EQ(graphics, expected);
    // The two categories that hold strips do not occur in the scan above, so their numbers are
    // checked directly. The names are case-sensitive: "animations" counts as no category and gives
    // 0.
    EXPECT_EQ(AM_AGG_ViewMan::imageCategoryOf("Animations"), 4);
    EXPECT_EQ(AM_AGG_ViewMan::imageCategoryOf("Stickers"), 6);
    EXPECT_EQ(AM_AGG_ViewMan::imageCategoryOf("animations"), 0);
    EXPECT_STREQ(AM_AGG_ViewMan::imageCategoryName(9), "no path");
}

TEST(ImageScan, AnimationAndStickerFoldersBecomeFrameStripsInNameOrder)
{
    TempDir images;
    // s_03 is written first, so the frames come out as 01, 02, 03 only if the scan sorts them by
    // name and does not keep the order of creation.
    for (const char* file :
         {"Animations/Spin/s_03.png", "Animations/Spin/s_01.png", "Animations/Spin/s_02.png",
          "Stickers/Star/glint.png", "Animations/Spin/deeper/lost.png", "Animations/loose.png"})
        png(images.file(file));
    Scanner scanner;
    LogCapture log;
    const auto graphics = scanner.scan(images.path(), 2);
    // A file directly in Animations becomes a plain bitmap with the category's number 4, while a
    // folder there becomes one strip. A folder inside a strip's folder is skipped with a log line,
    // so lost appears nowhere.
    const std::map<std::string, std::string> expected = {
        {"Spin", "4 s_01 s_02 s_03"}, {"Star", "6 glint"}, {"loose", "4"}};
    EXPECT_EQ(graphics, expected);
    EXPECT_TRUE(log.contains("inside the frames of Spin is not read"));
    // The theme number given to the scan has to reach the graphics it makes, or this lookup with
    // the same number 2 would return null.
    AM_Graphic* spin = scanner.viewMan.findGraphicForTheme("Spin", 2);
    ASSERT_NE(spin, nullptr) << "made for the theme";
}

TEST(ImageScan, OtherSubFoldersAreReadOnlyWhenNamedAfterTheProduct)
{
    TempDir images;
    // nested.png does lie in a folder named after the product, but the folder Other above it is
    // not entered, so the scan does not get that far. quintarxr fails on its case.
    for (const char* file : {"Controls/QuintarXR/mine.png", "Controls/Other/theirs.png",
                             "Controls/Other/QuintarXR/nested.png", "Controls/quintarxr/case.png"})
        png(images.file(file));
    Scanner scanner;
    const auto graphics = scanner.scan(images.path());
    EXPECT_EQ(graphics, (std::map<std::string, std::string>{{"mine", "2"}}));
}

TEST(ImageScan, DeepFoldersAndMissingFoldersEndWithALogLine)
{
    TempDir images;
    // Every level carries the product's name, so only the depth limit can stop the scan. Twelve
    // nested folders exceed the 8 levels, while shallow.png, two folders down, is still read.
    std::string deep = "Controls";
    for (int level = 0; level < 12; ++level)
        deep += "/QuintarXR";
    png(images.file(deep + "/bottom.png"));
    png(images.file("Controls/QuintarXR/QuintarXR/shallow.png"));
    Scanner scanner;
    LogCapture log;
    const auto graphics = scanner.scan(images.path());
    EXPECT_EQ(graphics, (std::map<std::string, std::string>{{"shallow", "2"}}));
    EXPECT_TRUE(log.contains("lies deeper than 8 levels; not read"));
    scanner.scan(images.file("missing"));
    EXPECT_TRUE(log.contains("ERROR: no image folder at"));
}

// ------------------------------------------------------------ the loader

class LoaderRig : public qxr_test::EditorRig
{
protected:
    void SetUp() override
    {
        EditorRig::SetUp();
        // The base class has to be set up before the editor is opened as the drawing view manager,
        // the type that the test below casts to.
        openAs<AM_AGG_ViewMan, AM_Base_View_Interface>();
    }
};

TEST_F(LoaderRig, TheTickStartsTheLoaderOnceWhenEnabledAndRequested)
{
    TempDir images;
    png(images.file("Controls/knob.png"));
    auto& viewMan = static_cast<AM_AGG_ViewMan&>(this->viewMan());
    viewMan.setImageLoaderTiming(kNoPauses);
    const std::string& folder = images.path();
    viewMan.loadImages(&folder, 0);
    viewMan.getGraphics()->use(nullptr);
    // The cast relies on the scan having made a single plain bitmap: the one file lies in
    // Controls, which yields no strips.
    auto* bitmap = static_cast<AM_AGG_Graphic*>(viewMan.getGraphics());
    LogCapture log;
    viewMan.requestImageLoader();
    viewMan.timer();
    EXPECT_FALSE(viewMan.isImageLoaderStarted()) << "requested, not enabled";
    viewMan.setImageLoaderEnabled(true);
    // No second request is made here: the one refused on the previous tick was kept and is used up
    // now, as the two checks that follow show.
    viewMan.timer();
    EXPECT_TRUE(viewMan.isImageLoaderStarted());
    EXPECT_FALSE(viewMan.isImageLoaderRequested());
    // This has to come before the check of the bitmap, since the decoding runs on the loader's own
    // thread.
    viewMan.waitForImageLoader();
    EXPECT_TRUE(bitmap->isLoaded());
    EXPECT_TRUE(log.contains("thread name: com.vexo.QuintarXR.image-loader")) << log.text();
    // A new request on a view manager whose loader has already run starts no second thread. The
    // log is cleared first so that the line of the first start cannot be found again.
    viewMan.requestImageLoader();
    log.clear();
    viewMan.timer();
    EXPECT_FALSE(log.contains("thread name:")) << "it starts once per view manager";
}

TEST(ImageLoaderStart, TheLoaderPausesFiveHundredThenTenMillisecondsAndTakesTenARound)
{
    const AM_ImageLoader::Timing timing;
    EXPECT_EQ(timing.startDelayMs, 500u);
    EXPECT_EQ(timing.roundPauseMs, 10u);
    EXPECT_EQ(timing.loadsPerRound, 10);
}

TEST(ImageLoaderStart, StoppingTheLoaderWakesItFromItsPause)
{
    TempDir images;
    png(images.file("Controls/knob.png"));
    Scanner scanner;
    AM_AGG_ViewMan& viewMan = scanner.viewMan;
    scanner.scan(images.path());
    viewMan.getGraphics()->use(nullptr);
    // An hour's pause: only the wake-up can end the wait.
    viewMan.setImageLoaderTiming({3600000, 3600000, 10});
    viewMan.startImageLoader();
    EXPECT_TRUE(viewMan.isImageLoaderRunning());
    viewMan.stopImageLoader();
    EXPECT_FALSE(viewMan.isImageLoaderRunning());
    // Zero rounds show that the stop ended the start delay itself and that the worker did not do a
    // last round on its way out, so the bitmap stays unloaded.
    EXPECT_EQ(viewMan.imageLoaderRounds(), 0);
    EXPECT_FALSE(static_cast<AM_AGG_Graphic*>(viewMan.getGraphics())->isLoaded());
}

TEST(ImageLoaderStart, TheWorkerOnlyDecodesAndTheInterfaceThreadInstalls)
{
    TempDir images;
    png(images.file("Controls/one.png"));
    png(images.file("Controls/two.png"));
    Scanner scanner;
    scanner.scan(images.path());
    std::vector<AM_ImageLoader::Job> jobs;
    for (AM_Tree* node = scanner.viewMan.getGraphics(); node; node = node->getNext())
    {
        auto* bitmap = static_cast<AM_AGG_Graphic*>(node);
        jobs.push_back({bitmap, bitmap->getFilePath(), bitmap->getFileName(), 2.2f});
    }
    jobs.push_back(jobs.front()); // the same file once more
    AM_ImageLoader loader;
    loader.start(jobs, "test loader", kNoPauses);
    // After the join the worker has ended, so the counts, the graphics and the results can be read
    // here without racing it.
    loader.join();
    EXPECT_EQ(loader.rounds(), 2) << "three jobs, then a round with none";
    for (const AM_ImageLoader::Job& job : jobs)
        EXPECT_FALSE(job.graphic->isLoaded()) << "the worker never touches a graphic";
    // The results come in the order of the jobs, so index 2 is the repeated file. It is marked as
    // shared and carries no pixels of its own.
    std::vector<AM_ImageLoader::Result> results = loader.takeResults();
    ASSERT_EQ(results.size(), 3u);
    EXPECT_NE(results[0].pixels, nullptr);
    EXPECT_TRUE(results[2].shared);
    EXPECT_EQ(results[2].pixels, nullptr) << "decoded once";
    // False does not mean failure here: each graphic is loaded afterwards. The shared result
    // belongs to the same graphic as result 0, which has its pixels by the time the third call is
    // made.
    for (AM_ImageLoader::Result& result : results)
        EXPECT_FALSE(result.graphic->installDecoded(result));
    for (const AM_ImageLoader::Job& job : jobs)
        EXPECT_TRUE(job.graphic->isLoaded());
}

} // namespace
