// A Shift+Alt drag of three marked presets out of the editor, through the
// real harness: the list's zip promise is kept in the folder the drag ends
// on, the entries named by file name alone, and a second drag finds the
// next free archive name.
#include "AM_View/EditorRig.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;

qxr_test::ProcessResult play(const std::vector<std::string>& arguments)
{
    std::vector<std::string> all = {"play"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return qxr_test::runProcess(QXR_BINARY_DIR "/tools/editor-harness/editor_harness", all, {});
}

// The names of the entries of a zip archive, in archive order.
std::vector<std::string> zipEntries(const fs::path& archive)
{
    std::vector<std::string> names;
    int error = 0;
    zip_t* z = zip_open(archive.c_str(), ZIP_RDONLY, &error);
    if (!z)
        return names;
    for (zip_int64_t k = 0; k < zip_get_num_entries(z, 0); ++k)
        names.emplace_back(zip_get_name(z, static_cast<zip_uint64_t>(k), 0));
    zip_close(z);
    return names;
}

TEST(EditorHarnessPresetDrag, AShiftAltDragOfThreePresetsKeepsOneArchiveInThePromiseFolder)
{
    qxr_test::TempDir out;
    const fs::path promises = fs::path(out.path()) / "promises";
    const std::string fixtures = QXR_TEST_DATA_DIR "/fixtures/presetdrag";
    const std::vector<std::string> arguments = {
        "--data",   fixtures + "/presetdrag.data",        "--promise-dir", promises.string(),
        "--events", fixtures + "/shift_alt_drag3.events", "--out",         out.path()};
    const qxr_test::ProcessResult first = play(arguments);
    ASSERT_EQ(first.status, 0) << first.err;
    const std::vector<std::string> three = {"Alpha.qxp", "Beta.qxp", "Gamma.qxp"};
    EXPECT_EQ(zipEntries(promises / "Presets.zip"), three);
    const std::string log = qxr_test::readFile(out.file("log.txt"));
    EXPECT_NE(log.find("harness: promised " + (promises / "Presets.zip").string()),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("AM_View_PresetSelector::mouseDragDropFinished(1)"), std::string::npos)
        << "the list hears that its drag ended";

    const qxr_test::ProcessResult second = play(arguments);
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(zipEntries(promises / "Presets 1.zip"), three);
    EXPECT_EQ(zipEntries(promises / "Presets.zip"), three) << "the first archive stays";
}

} // namespace
