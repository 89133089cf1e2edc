// The data folder found through the settings, the folder kinds and modes,
// module folders and the repair dialogs.
#include "AM_Files/AM_DataPath.h"
#include "AM_Files/AM_FindDirectory.h"

#include "platform/AM_ConfigValues.h"
#include "platform/AM_DialogService.h"
#include "platform/AM_Environment.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>

using namespace AM_Platform;
using qxr_test::LogCapture;
using qxr_test::readFile;
using qxr_test::TempDir;
using qxr_test::writeFile;
namespace fs = boost::filesystem;
namespace stdfs = std::filesystem;

namespace
{

// Gives each test separate temporary folders for content, user settings and machine settings. A
// valid data folder exists from the start, but no setting names it, so a test that needs it found
// has to write a setting first.
class DataPath : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AM_setEnvironment("XDG_CONFIG_HOME", config.path().c_str());
        setMachineConfigRoot(machine.path());
        dataFolder = root.file("install/QuintarXR.data");
        stdfs::create_directories(dataFolder + "/Data");
    }
    // The machine root and the dialog service are shared by the whole process. Resetting them
    // keeps a test's folders from reaching the next one, and drops the pointer to a derived
    // fixture's dialog script before that script is destroyed.
    void TearDown() override
    {
        setMachineConfigRoot("");
        setDialogService(nullptr);
    }

    void pointUserSettingAt(const std::string& path)
    {
        // A failed ASSERT leaves only this helper. The calling test goes on, but is marked as
        // failed.
        ASSERT_TRUE(writeConfigValue(ConfigScope::User, "VEXO/QuintarXR", "DataPath", path));
    }

    // Fixes the vendor and product names. The mode comes before the plugin here, unlike in
    // SFindDirectory, so that the plugin can have a default.
    std::optional<fs::path> find(uint32_t kind, uint32_t type, uint32_t mode,
                                 const std::string& plugin = "QuintarXR")
    {
        return SFindDirectory(kind, type, "vexo", "QuintarXR", plugin, mode);
    }

    TempDir root, config, machine;
    std::string dataFolder;
};

TEST_F(DataPath, ValidDataFolders)
{
    stdfs::create_directories(root.file("nodata/QuintarXR.data"));
    // The name is compared with its case: "quintarxr.data" is not the folder of "QuintarXR", even
    // with a "Data" inside.
    stdfs::create_directories(root.file("case/quintarxr.data/Data"));
    stdfs::create_directories(root.file("other/Other.data/Data"));
    // An empty file called "Data" is enough, as the table below expects. The data folder itself,
    // however, must be a folder, so the file on the next line is refused.
    ASSERT_TRUE(writeFile(root.file("datafile/QuintarXR.data/Data"), ""));
    ASSERT_TRUE(writeFile(root.file("file/QuintarXR.data"), ""));
    const std::pair<std::string, bool> cases[] = {
        {dataFolder, true},
        {dataFolder + "/", true},
        {root.file("datafile/QuintarXR.data"), true},
        {root.file("nodata/QuintarXR.data"), false},
        {root.file("case/quintarxr.data"), false},
        {root.file("other/Other.data"), false},
        {root.file("file/QuintarXR.data"), false},
        {root.file("missing/QuintarXR.data"), false},
    };
    for (const auto& [path, valid] : cases)
        EXPECT_EQ(AM_DataPath::isValidDataFolder(path, "QuintarXR"), valid) << path;
    // An empty product name is refused even when the folder is valid.
    EXPECT_FALSE(AM_DataPath::isValidDataFolder(dataFolder, ""));
    EXPECT_FALSE(AM_DataPath::isValidDataFolder(root.file("install/.data"), ""));
}

TEST_F(DataPath, UserSettingAndMachineSettingFindTheFolder)
{
    // The data folder exists already, but nothing is found until a setting leads to it.
    EXPECT_FALSE(AM_DataPath::findDataFolder("QuintarXR"));
    // The machine's setting holds the parent folder; the lookup adds "QuintarXR.data" to it.
    ASSERT_TRUE(writeFile(machine.file("VEXO/VST/DataPath"), root.file("install") + "\n"));
    EXPECT_EQ(AM_DataPath::findDataFolder("QuintarXR"), fs::path(dataFolder));

    stdfs::create_directories(root.file("user/QuintarXR.data/Data"));
    // The machine's setting stays in place, so this also tests the order of the two. The ".." in
    // the stored path must be gone from the answer.
    pointUserSettingAt(root.file("user/../user/QuintarXR.data"));
    EXPECT_EQ(AM_DataPath::findDataFolder("QuintarXR"), fs::path(root.file("user/QuintarXR.data")))
        << "the user's setting comes first, made canonical";
}

TEST_F(DataPath, SettingNamingAnotherFolderIsRejected)
{
    // The folder has a "Data" inside, so only its name can be the reason for the refusal.
    stdfs::create_directories(root.file("Content/Data"));
    pointUserSettingAt(root.file("Content"));
    EXPECT_FALSE(AM_DataPath::findDataFolder("QuintarXR"));
    EXPECT_FALSE(AM_DataPath::findDataFolder("../QuintarXR"));
    EXPECT_FALSE(AM_DataPath::findDataFolder(""));
}

TEST_F(DataPath, FolderKindsBelowTheDataFolder)
{
    pointUserSettingAt(dataFolder);
    struct Case
    {
        uint32_t kind, type;
        std::string plugin;
        std::string relative; // empty: none
    };
    // Kind 1 gives the user's presets for type 0 and the supplied ones for type 2. With an empty
    // plugin, kind 1 still ends in the product's name, while kind 3 stops at "NKS". The rows share
    // one data folder, so a row may meet folders made by an earlier one.
    const Case cases[] = {
        {0, 0, "QuintarXR", "Data"},
        {1, 0, "QuintarXR", "UserPresets/QuintarXR"},
        {1, 2, "QuintarXR", "Presets/QuintarXR"},
        {1, 0, "", "UserPresets/QuintarXR"},
        {2, 0, "QuintarXR", "Modules"},
        {3, 0, "QuintarXR", "NKS/QuintarXR"},
        {3, 0, "", "NKS"},
        {4, 0, "QuintarXR", "MetaAssignment"},
        {5, 0, "QuintarXR", "Tunefiles"},
        {6, 0, "QuintarXR", "CCMaps"},
        {7, 2, "QuintarXR", ""},
        {8, 0, "QuintarXR", "Support"},
        {9, 0, "QuintarXR", ""},
        {10, 0, "QuintarXR", ""},
        {12, 0, "QuintarXR", "Documentation"},
        {14, 0, "QuintarXR", "PresetDatabase"},
        {15, 0, "QuintarXR", "Wavetables"},
        {16, 0, "QuintarXR", "NKS/QuintarXR/.previews"},
        {17, 0, "QuintarXR", ""},
        {18, 0, "QuintarXR", ""},
        {19, 0, "QuintarXR", "Backups"},
        {20, 0, "QuintarXR", ""},
        {22, 0, "QuintarXR", "Support/Themes"},
        {23, 0, "QuintarXR", "Locale"},
        {24, 0, "QuintarXR", "Presets/QuintarXR/MIDI Programs"},
        {25, 0, "QuintarXR", ""},
        {1000, 0, "QuintarXR", ""},
    };
    for (const Case& c : cases)
    {
        // The create mode is used for all rows, so a row without a folder means that the kind has
        // none here, and not that the folder is just absent.
        const auto found = find(c.kind, c.type, AM_FolderCreate, c.plugin);
        if (c.relative.empty())
        {
            EXPECT_FALSE(found) << "kind " << c.kind;
            continue;
        }
        // This must be fatal, because the next line reads the optional.
        ASSERT_TRUE(found) << "kind " << c.kind;
        EXPECT_EQ(*found, fs::path(dataFolder) / c.relative) << "kind " << c.kind;
        EXPECT_TRUE(stdfs::is_directory(found->string())) << "kind " << c.kind;
    }
}

TEST_F(DataPath, KnownFoldersAndTheLibraryFile)
{
    // None of these four folders exists yet, so finding them on disk later proves that the lookup
    // made them.
    AM_setEnvironment("XDG_DOCUMENTS_DIR", root.file("docs").c_str());
    AM_setEnvironment("XDG_PUBLICSHARE_DIR", root.file("public").c_str());
    AM_setEnvironment("XDG_DESKTOP_DIR", root.file("desk").c_str());
    AM_setEnvironment("XDG_DOWNLOAD_DIR", root.file("down").c_str());
    // No setting names the data folder in this test, so these kinds must work without one.
    const std::pair<uint32_t, std::string> cases[] = {{7, "docs"}, {11, "desk"}, {13, "down"}};
    for (const auto& [kind, folder] : cases)
    {
        EXPECT_EQ(find(kind, 0, AM_FolderMustExist), fs::path(root.file(folder))) << kind;
        EXPECT_TRUE(stdfs::is_directory(root.file(folder))) << "created whatever the mode";
    }
    // Type 1 turns kind 7 from the documents folder to the public one.
    EXPECT_EQ(find(7, 1, AM_FolderMustExist), fs::path(root.file("public")));

    char self[PATH_MAX];
    // The code under test runs inside the test program here, so the library file is the program
    // itself, with links resolved.
    ASSERT_TRUE(realpath("/proc/self/exe", self));
    EXPECT_EQ(find(21, 0, AM_FolderMustExist), fs::path(self));
}

TEST_F(DataPath, ModesCreateRefuseOrPassThrough)
{
    pointUserSettingAt(dataFolder);
    // This has to come before the create call below: the same request is refused now and succeeds
    // once the folder exists.
    EXPECT_FALSE(find(SDir_Presets, 0, AM_FolderMustExist));
    // The as-is mode returns the path it worked out without asking whether anything is there.
    EXPECT_EQ(find(SDir_Presets, 0, AM_FolderAsIs), fs::path(dataFolder) / "UserPresets/QuintarXR");
    EXPECT_FALSE(stdfs::exists(dataFolder + "/UserPresets")) << "modes 1 and 2 create nothing";
    EXPECT_TRUE(find(SDir_Presets, 0, AM_FolderCreate));
    EXPECT_EQ(find(SDir_Presets, 0, AM_FolderMustExist),
              fs::path(dataFolder) / "UserPresets/QuintarXR");
    EXPECT_FALSE(find(SDir_NKSPreviews, 0, AM_FolderMustExist));
    // The folder asked for lies two levels deep in "NKS/QuintarXR". A refused lookup must not
    // leave its parents behind either.
    EXPECT_FALSE(stdfs::exists(dataFolder + "/NKS"));
}

TEST_F(DataPath, ProductLookupIgnoresTheModeAndNoProductNeedsNoNames)
{
    pointUserSettingAt(dataFolder);
    const AM_ProductNames names = quintarProductNames();
    // "Support" does not exist yet and the mode asks for an existing folder, yet the folder is
    // made and returned.
    EXPECT_EQ(SFindDirectoryForProduct(SDir_Support, 0, &names, AM_FolderMustExist),
              fs::path(dataFolder) / "Support");
    EXPECT_TRUE(stdfs::is_directory(dataFolder + "/Support"));

    AM_setEnvironment("XDG_DESKTOP_DIR", root.file("desk").c_str());
    // The user's setting is still valid, but without product names there is no telling which data
    // folder to look for. The desktop and the library file below do not depend on a product.
    EXPECT_FALSE(SFindDirectoryForProduct(SDir_Support, 0, nullptr, AM_FolderCreate));
    EXPECT_FALSE(SFindDirectoryForProduct(SDir_Data, 0, nullptr, AM_FolderCreate));
    EXPECT_EQ(SFindDirectoryForProduct(SDir_Desktop, 0, nullptr, AM_FolderMustExist),
              fs::path(root.file("desk")));
    EXPECT_TRUE(SFindDirectoryForProduct(SDir_LibraryFile, 0, nullptr, AM_FolderMustExist));
}

TEST_F(DataPath, ErrorsInsideALookupAreLoggedAsNone)
{
    pointUserSettingAt(dataFolder);
    // The two links point at each other, so "UserPresets" cannot be resolved and the create
    // request fails inside the lookup.
    stdfs::create_symlink(dataFolder + "/loop", dataFolder + "/UserPresets");
    stdfs::create_symlink(dataFolder + "/UserPresets", dataFolder + "/loop");
    LogCapture log;
    EXPECT_FALSE(find(SDir_Presets, 0, AM_FolderCreate));
    // The line names the request: "d:1" is the folder kind and "t:0" the type. The caller gets no
    // exception, only an empty result.
    EXPECT_TRUE(log.contains("Error(SFindDirectory): failed for d:1 t:0"));
}

TEST_F(DataPath, FoldersThatAreLinksOrFiles)
{
    stdfs::create_directories(root.file("real"));
    ASSERT_TRUE(writeFile(root.file("afile"), ""));
    stdfs::create_symlink(root.file("real"), root.file("to-real"));
    // A text file with a path on its first line serves as a link too, so both forms of link are
    // tested.
    ASSERT_TRUE(writeFile(root.file("path-line"), root.file("real") + "\n"));
    stdfs::create_symlink(root.file("afile"), root.file("to-file"));
    stdfs::create_symlink(root.file("gone/deeper"), root.file("dangling"));
    ASSERT_TRUE(writeFile(root.file("notes.txt"), "just text\nmore\n"));

    // A symbolic link to a folder keeps its own path in the answer, whereas the text file on the
    // next lines is replaced by the folder it names.
    EXPECT_EQ(AM_DataPath::prepareFolder(root.file("to-real"), AM_FolderMustExist),
              fs::path(root.file("to-real")));
    EXPECT_EQ(AM_DataPath::prepareFolder(root.file("path-line"), AM_FolderMustExist),
              fs::path(root.file("real")));
    LogCapture log;
    // A target that is a file fails even in create mode, as no folder can be made where a file is.
    EXPECT_FALSE(AM_DataPath::prepareFolder(root.file("to-file"), AM_FolderCreate));
    EXPECT_FALSE(AM_DataPath::prepareFolder(root.file("notes.txt"), AM_FolderCreate));
    EXPECT_TRUE(log.contains("most likely that is not a link"));
    // The create mode must not make the target of a link that leads nowhere, so "gone" has to stay
    // absent as well.
    EXPECT_FALSE(AM_DataPath::prepareFolder(root.file("dangling"), AM_FolderCreate));
    EXPECT_FALSE(stdfs::exists(root.file("gone"))) << "nothing made through a dangling link";
}

TEST_F(DataPath, ModuleFolders)
{
    pointUserSettingAt(dataFolder);
    // "Tuning" is a special name that maps to "Tunefiles"; the other modules lie below "Modules"
    // under their own name.
    EXPECT_EQ(SFindModuleDirectory(0, "vexo", "QuintarXR", "QuintarXR", "Tuning"),
              fs::path(dataFolder) / "Tunefiles");
    EXPECT_EQ(SFindModuleDirectory(0, "vexo", "QuintarXR", "QuintarXR", "Quintar_Osc"),
              fs::path(dataFolder) / "Modules/Quintar_Osc");
    // The rest of the test relies on this lookup having made "Modules", because neither the link
    // nor the file below could be put into an absent folder.
    EXPECT_TRUE(stdfs::is_directory(dataFolder + "/Modules/Quintar_Osc"));

    stdfs::create_directories(root.file("shared/Delay"));
    // A module may be a link to a folder elsewhere. The answer keeps the path below "Modules" and
    // does not show the target.
    stdfs::create_symlink(root.file("shared/Delay"), dataFolder + "/Modules/Delay");
    EXPECT_EQ(SFindModuleDirectory(0, "vexo", "QuintarXR", "QuintarXR", "Delay"),
              fs::path(dataFolder) / "Modules/Delay");
    ASSERT_TRUE(writeFile(dataFolder + "/Modules/Broken", "\x01\x02"));

    LogCapture log;
    EXPECT_FALSE(SFindModuleDirectory(0, "vexo", "QuintarXR", "QuintarXR", "Broken"));
    EXPECT_TRUE(log.contains("Error(SFindModuleDirectory): could not resolve link or link is not "
                             "a directory '"));
    // A module name must be a single folder name. An empty one would mean "Modules" itself, and
    // ".." or a slash would lead out of it or deeper into it.
    for (const char* bad : {"", "..", "../../escape", "a/b"})
    {
        EXPECT_FALSE(SFindModuleDirectory(0, "vexo", "QuintarXR", "QuintarXR", bad)) << bad;
        EXPECT_TRUE(log.contains("Error(SFindModuleDirectory): could not find module dir '" +
                                 std::string(bad) + "'"));
    }
    // From "Modules", the name "../../escape" leads to "install/escape", so this is where a folder
    // would have appeared.
    EXPECT_FALSE(stdfs::exists(root.file("install/escape")));
    EXPECT_FALSE(SFindModuleDirectory(0, "vexo", "", "", "Osc"));
}

TEST_F(DataPath, WriteDataPathStoresOnlyValidFolders)
{
    // "install" only holds the data folder and is not one itself. The refusal comes before
    // anything is written, so not even the settings folder is made.
    EXPECT_FALSE(AM_DataPath::writeDataPath(root.file("install"), "QuintarXR"));
    EXPECT_FALSE(stdfs::exists(config.file("VEXO")));
    EXPECT_TRUE(AM_DataPath::writeDataPath(dataFolder, "QuintarXR"));
    EXPECT_EQ(readFile(config.file("VEXO/QuintarXR/DataPath")), dataFolder + "\n");
    // Reading the value back through the search shows that writer and reader agree on its place
    // and form.
    EXPECT_EQ(AM_DataPath::findDataFolder("QuintarXR"), fs::path(dataFolder));
}

// Adds a scripted dialog service to the data path fixture. Answers are queued before the repair
// runs and the questions asked are read afterwards. The inherited TearDown takes the script out of
// service.
class Repair : public DataPath
{
protected:
    void SetUp() override
    {
        // This override replaces the base version, so the folders and settings are prepared only
        // if it is called here.
        DataPath::SetUp();
        setDialogService(&script);
    }

    ScriptedDialogService script;
};

TEST_F(Repair, DecliningEndsAfterTheFirstQuestion)
{
    script.answerButton(kButtonNo);
    AM_DataPath::repairDataPath(quintarProductNames());
    const auto asked = script.questions();
    // The size is checked first and is fatal, since the lines below index into the list.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].message.title, "QuintarXR.data missing");
    EXPECT_EQ(asked[0].message.text,
              "Couldn't find QuintarXR.data. Do you want to manually search for the folder?");
    EXPECT_EQ(asked[0].message.buttons, MessageButtons::YesNo);
}

TEST_F(Repair, WrongPickIsExplainedThenAGoodOneIsRecorded)
{
    stdfs::create_directories(root.file("wrong"));
    // The answers must be queued in the order in which the dialogs appear: yes, a wrong folder,
    // yes again, a good folder, and OK to the final message. That makes the five questions counted
    // below.
    script.answerButton(kButtonYes);
    script.answerPick(root.file("wrong"));
    script.answerButton(kButtonYes);
    script.answerPick(root.file("install"));
    script.answerButton(kButtonOk);
    AM_DataPath::repairDataPath(quintarProductNames());

    const auto asked = script.questions();
    ASSERT_EQ(asked.size(), 5u);
    EXPECT_EQ(asked[1].pick.title, "Select QuintarXR.data");
    EXPECT_TRUE(asked[1].pick.folder);
    // The first search starts beside the library; after a wrong pick the next one starts in the
    // folder picked last.
    EXPECT_EQ(asked[1].pick.startFolder, AM_DataPath::libraryFile()->parent_path().string());
    EXPECT_EQ(asked[2].message.title, "QuintarXR Error");
    EXPECT_EQ(asked[2].message.text, "Path " + root.file("wrong") +
                                         " isn't a valid path. It doesn't contain QuintarXR.data. "
                                         "Do you want to select a different path?");
    EXPECT_EQ(asked[3].pick.startFolder, root.file("wrong"));
    EXPECT_EQ(asked[4].message.title, "Success");
    // The pick was "install", but the path shown and stored is the data folder found inside it.
    EXPECT_EQ(asked[4].message.text,
              "Successfully updated the path of QuintarXR.data to " + dataFolder +
                  ". You might need to reload QuintarXR or reopen the DAW project in order for "
                  "the change to take effect.");
    EXPECT_EQ(asked[4].message.buttons, MessageButtons::Ok);
    EXPECT_EQ(AM_DataPath::findDataFolder("QuintarXR"), fs::path(dataFolder));
}

TEST_F(Repair, PickingTheDataFolderItselfWorksAndCancelEnds)
{
    script.answerButton(kButtonYes);
    // The slash at the end must not reach the stored value, which is compared with the plain path
    // below.
    script.answerPick(dataFolder + "/");
    script.answerButton(kButtonOk);
    AM_DataPath::repairDataPath(quintarProductNames());
    EXPECT_EQ(readFile(config.file("VEXO/QuintarXR/DataPath")), dataFolder + "\n");

    ScriptedDialogService cancel;
    setDialogService(&cancel);
    cancel.answerButton(kButtonYes);
    // An empty pick stands for a cancelled dialog. It ends the repair at once, so only the first
    // question and the pick are counted.
    cancel.answerPick(std::nullopt);
    AM_DataPath::repairDataPath(quintarProductNames());
    EXPECT_EQ(cancel.questions().size(), 2u);

    ScriptedDialogService giveUp;
    setDialogService(&giveUp);
    giveUp.answerButton(kButtonYes);
    // Even a folder that does not exist gets the "different path" question, and answering no to it
    // ends the repair after three questions.
    giveUp.answerPick(root.file("missing"));
    giveUp.answerButton(kButtonNo);
    AM_DataPath::repairDataPath(quintarProductNames());
    EXPECT_EQ(giveUp.questions().size(), 3u);
}

TEST_F(Repair, FailedWriteIsLoggedAndShownAsAnError)
{
    // A plain file in the place of the settings folder makes the write fail whatever rights the
    // test runs with, which changed permissions would not do for root.
    ASSERT_TRUE(writeFile(config.file("VEXO"), "a file where the settings folder belongs"));
    script.answerButton(kButtonYes);
    script.answerPick(root.file("install"));
    // This answers the error message, which takes the place of the success message as the third
    // and last question.
    script.answerButton(kButtonOk);
    LogCapture log;
    AM_DataPath::repairDataPath(quintarProductNames());
    EXPECT_TRUE(log.contains(
        "Could not update registry to change .data Path on Windows. This should be possible"));
    const auto asked = script.questions();
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[2].message.title, "QuintarXR Error");
    EXPECT_EQ(asked[2].message.icon, MessageIcon::Error);
    EXPECT_EQ(asked[2].message.text,
              "Path " + dataFolder +
                  " seems to be valid but could not be set. Reinstall or check out the FAQ "
                  "section on https://vexo.example/support to solve this issue.");
}

} // namespace
