// The view manager's text-input requests (one at a time, the depth count,
// the keys of each mode), its files by path kind (opening, truncating,
// making folders) and the grouping of dropped files into clipboard items.
#include "AM_Files/AM_Clipboard.h"
#include "AM_View/AM_ViewControl.h"
#include "AM_View/AM_ViewMan.h"
#include "AM_View/EditorRig.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

using qxr_test::LogCapture;
using qxr_test::TempDir;

// A control that records the ends of its text inputs.
class Asker : public qxr_test::TestKnob
{
public:
    using TestKnob::TestKnob;
    void receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                        void* pointer) override
    {
        if (message == AM_ViewMsg::kTextInputDone)
            ends.emplace_back(argument, pointer);
        TestKnob::receiveMessage(sender, message, argument, pointer);
    }
    std::vector<std::pair<uint32_t, void*>> ends;
};

// A view manager whose commit and cancel end the input as the drawing
// subclass does.
class KeyedViewMan : public AM_ViewMan
{
public:
    using AM_ViewMan::AM_ViewMan;
    void commitTextInput() override { abortTextInput(false); }
    void cancelTextInput() override { abortTextInput(true); }
};

class TextInputService : public ::testing::Test
{
protected:
    KeyedViewMan viewMan;
    Asker asker{&viewMan, {0, 0, 20, 20}};
    char buffer[32] = "old";
    char other[32] = "other";
};

TEST_F(TextInputService, OneInputAtATimeEndsWithMessage67AndTheCookie)
{
    int cookie = 0;
    viewMan.startTextInput(&asker, sizeof buffer, buffer, &cookie);
    EXPECT_EQ(viewMan.getTextInputMode(), 1);
    EXPECT_EQ(viewMan.getTextInputDepth(), 1);
    viewMan.startTextInput(&asker, sizeof other, other, nullptr);
    EXPECT_EQ(viewMan.getTextInputBuffer(), buffer) << "a second request while one runs is dropped";
    EXPECT_EQ(viewMan.getTextInputDepth(), 1);

    LogCapture log;
    EXPECT_TRUE(viewMan.handleTextInputKey(13, 0));
    ASSERT_EQ(asker.ends.size(), 1u);
    EXPECT_EQ(asker.ends[0].first, 0u) << "Return accepts";
    EXPECT_EQ(asker.ends[0].second, &cookie);
    EXPECT_TRUE(log.contains("AM_ViewMan::commitTextInput()")) << log.text();
    EXPECT_TRUE(log.contains("was committed"));
    EXPECT_TRUE(log.contains("AM_ViewMan::commitTextInput called"));
    EXPECT_FALSE(log.contains("abort")) << "a commit that succeeded is no abort";
    EXPECT_EQ(viewMan.getTextInputMode(), 0);
    EXPECT_EQ(viewMan.getTextInputTarget(), nullptr);
    EXPECT_EQ(viewMan.getTextInputDepth(), 0);

    viewMan.abortTextInput(true);
    EXPECT_EQ(viewMan.getTextInputDepth(), 0) << "the depth never goes below 0";
    EXPECT_EQ(asker.ends.size(), 1u) << "an input without a target only resets the state";
}

TEST_F(TextInputService, KeysByMode)
{
    struct Case
    {
        int32_t mode;
        int32_t key;
        bool taken;
    } cases[] = {{1, 13, true}, {2, 13, true},  {4, 13, false}, {1, 27, true},  {2, 27, true},
                 {4, 27, true}, {0, 13, false}, {0, 27, false}, {1, 'a', false}};
    for (const Case& c : cases)
    {
        viewMan.beginTextInput(&asker, sizeof buffer, buffer, nullptr, false);
        viewMan.setTextInputMode(c.mode);
        EXPECT_EQ(viewMan.handleTextInputKey(c.key, 0), c.taken)
            << "mode " << c.mode << " key " << c.key;
        viewMan.abortTextInput(true);
    }
}

TEST_F(TextInputService, FilesByKindOpenTruncateAndReportUnsetKinds)
{
    TempDir dir;
    const std::string script = dir.file("Setup.txt");
    ASSERT_TRUE(qxr_test::writeFile(script, "a long old script text"));

    LogCapture log;
    EXPECT_EQ(viewMan.openFile(AM_ViewMan::kEditorSetup, false), nullptr);
    EXPECT_TRUE(log.contains("ERROR(AM_ViewMan::openFile): path(7) not defined."));

    viewMan.setScriptPath(AM_ViewMan::kEditorSetup, script);
    std::FILE* reading = viewMan.openFile(AM_ViewMan::kEditorSetup, false);
    ASSERT_NE(reading, nullptr);
    char first[6] = {};
    EXPECT_EQ(std::fread(first, 1, 5, reading), 5u);
    EXPECT_STREQ(first, "a lon");
    std::fclose(reading);
    EXPECT_TRUE(log.contains("(AM_ViewMan::openFile) path is '" + script + "'."));

    std::FILE* writing = viewMan.openFile(AM_ViewMan::kEditorSetup, true);
    ASSERT_NE(writing, nullptr);
    std::fputs("new", writing);
    std::fclose(writing);
    EXPECT_EQ(qxr_test::readFile(script), "new") << "opening for writing empties the file";

    viewMan.setScriptPath(AM_ViewMan::kInjectScript, dir.file("missing/Inject.txt"));
    EXPECT_EQ(viewMan.openFile(AM_ViewMan::kInjectScript, false), nullptr);
}

TEST_F(TextInputService, EnsureFolderMakesTheFolderOrLeavesTheKindUnset)
{
    TempDir dir;
    const std::string images = dir.file("data/Images");
    LogCapture log;
    viewMan.ensureFolder("Images", images.c_str(), AM_ViewMan::kImagesFolder);
    EXPECT_TRUE(std::filesystem::is_directory(images));
    ASSERT_NE(viewMan.getScriptPath(AM_ViewMan::kImagesFolder), nullptr);
    EXPECT_EQ(*viewMan.getScriptPath(AM_ViewMan::kImagesFolder), images);
    EXPECT_TRUE(log.contains("created Images folder at " + images));

    // A file stands where the folder should be: it cannot be made.
    const std::string blocked = dir.file("file");
    ASSERT_TRUE(qxr_test::writeFile(blocked, "x"));
    viewMan.setScriptPath(AM_ViewMan::kFontsFolder, "/somewhere");
    viewMan.ensureFolder("Fonts", (blocked + "/Fonts").c_str(), AM_ViewMan::kFontsFolder);
    EXPECT_EQ(viewMan.getScriptPath(AM_ViewMan::kFontsFolder), nullptr);
    EXPECT_TRUE(log.contains("ERROR: could not create Fonts folder at " + blocked + "/Fonts"));
    EXPECT_EQ(qxr_test::readFile(blocked), "x");

    viewMan.ensureFolder("Scripts", "", AM_ViewMan::kScriptsFolder);
    EXPECT_EQ(viewMan.getScriptPath(AM_ViewMan::kScriptsFolder), nullptr);
}

TEST_F(TextInputService, DroppedFilesAreGroupedInTheOrderOfTheirFirstFiles)
{
    TempDir dir;
    const auto preset = [&](const std::string& name, const char* module)
    {
        std::string path = dir.file(name);
        EXPECT_TRUE(
            qxr_test::writeFile(path, std::string("#AM=Quintar\n#cm=") + module + "\nA=1\n"));
        return path;
    };
    const std::vector<std::string> paths = {preset("o1.qxp", "Osc"), preset("f1.qxp", "Filter"),
                                            preset("o2.qxp", "Osc"), dir.file("unknown.xyz"),
                                            preset("o3.qxp", "Osc")};
    ASSERT_TRUE(qxr_test::writeFile(dir.file("unknown.xyz"), "?"));
    ProcessDescription product;
    AM_STD::sprintv(product.productName, "%s", "Quintar");
    viewMan.setProductDescriptor(product);

    std::vector<AM_Clipboard::Item> items(1); // the caller's list is appended to
    viewMan.collectFileGroups(paths, items);
    ASSERT_EQ(items.size(), 3u);
    const AM_Clipboard::Item& osc = items[1];
    const AM_Clipboard::Item& filter = items[2];
    EXPECT_EQ(osc.category, AM_Clipboard::kCategoryFiles);
    EXPECT_EQ(osc.type, AM_Clipboard::Type::ModulePresets);
    EXPECT_EQ(osc.getPaths(), (AM_Clipboard::Paths{paths[0], paths[2], paths[4]}));
    EXPECT_EQ(filter.getPaths(), (AM_Clipboard::Paths{paths[1]}));
    EXPECT_EQ(osc.getValueAs<AM_Clipboard::DropSource>(AM_Clipboard::kDropSource),
              AM_Clipboard::DropSource::Outside);
    EXPECT_EQ(osc.getValue(AM_Clipboard::kProduct), "Quintar");
    EXPECT_EQ(osc.getValue(AM_Clipboard::kShortModuleType), "Osc");
    EXPECT_EQ(filter.getValue(AM_Clipboard::kShortModuleType), "Filter");

    std::vector<AM_Clipboard::Item> none;
    viewMan.collectFileGroups({dir.file("unknown.xyz"), dir.file("gone.qxp")}, none);
    EXPECT_TRUE(none.empty()) << "files of no known kind make no item";
}

// A favourites file as the product's export writes it (the database's
// golden export) is grouped as a favourites item of the running product.
TEST_F(TextInputService, ADroppedFavouritesFileOfTheProductBecomesAFavouritesItem)
{
    const std::string file = std::string(QXR_TEST_DATA_DIR) + "/presetdb/favourites_all.vexo-fav";
    ProcessDescription product;
    AM_STD::sprintv(product.productName, "%s", "QuintarXR");
    viewMan.setProductDescriptor(product);
    std::vector<AM_Clipboard::Item> items;
    viewMan.collectFileGroups({file}, items);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].type, AM_Clipboard::Type::Favourites);
    EXPECT_EQ(items[0].getPaths(), (AM_Clipboard::Paths{file}));
    EXPECT_EQ(items[0].getValue(AM_Clipboard::kProduct), "QuintarXR");

    AM_STD::sprintv(product.productName, "%s", "Strix2");
    viewMan.setProductDescriptor(product);
    std::vector<AM_Clipboard::Item> foreign;
    viewMan.collectFileGroups({file}, foreign);
    EXPECT_TRUE(foreign.empty()) << "another product's favourites are no known kind";
}

} // namespace
