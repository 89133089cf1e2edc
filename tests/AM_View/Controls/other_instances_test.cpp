// Two instances' editors over one preset database: presets and folders that
// one editor moves to the trash, lets a file manager take away or renames,
// while the other instance plays one of them. The database gives the number
// of a deleted row to the next preset added, so the other instance must not
// keep that number for the preset it plays.
#include "AM_View/Controls/PresetViewsRig.h"
#include "platform/AM_Environment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

namespace
{

namespace fs = std::filesystem;

class OtherInstances : public qxr_test::PresetViewsRig
{
protected:
    void SetUp() override
    {
        AM_setEnvironment("XDG_DATA_HOME", dataHome.path().c_str());
        PresetViewsRig::SetUp();
        settle();
        ASSERT_TRUE(other.open(timers));
        settle(other);
        // The other instance plays Epsilon; Epsilon and Zeta were scanned
        // last, so once both rows are gone Epsilon's number is the next one.
        selectFolder(other, "\\Local\\Strings");
        PresetListItem* epsilon = item(*library(other), "Epsilon");
        ASSERT_NE(epsilon, nullptr);
        ASSERT_TRUE(library(other)->loadPreset(*epsilon));
        playing = library(other)->currentPresetID;
        ASSERT_TRUE(playing.has_value());
        // Its browser opens: a restore goes back to Epsilon.
        library(other)->storePresetState();
    }
    void TearDown() override
    {
        other.close();
        PresetViewsRig::TearDown();
    }

public:
    // The Strings folder and its presets on disk, for the ways below.
    std::string strings() const { return dataFolder + "/Presets/QuintarXR/Strings"; }
    std::string strings(const char* name) const { return strings() + "/" + name + ".qxp"; }

protected:
    static PresetListItem* item(ModulePresetList& list, const char* name)
    {
        for (PresetListItem& each : list.getItems())
            if (each.entry().name == name)
                return &each;
        return nullptr;
    }
    // Adds a new preset to Pads through the acting editor's list and gives
    // its number.
    std::optional<int64_t> addPreset(const char* name)
    {
        const std::string path = dataFolder + "/Presets/QuintarXR/Pads/" + name + ".qxp";
        if (!qxr_test::writeFile(path, "#AM=Quintar\n#cm=main\nCcOp=100\n") ||
            !library()->addFilesInPlace({path}))
            return std::nullopt;
        return library()->getDatabase()->impl().presetIDForFile(path);
    }

    qxr_test::TempDir dataHome;
    qxr_test::InstanceEditor other;
    std::optional<int64_t> playing;
};

struct Removal
{
    const char* name;
    // Takes Epsilon and Zeta away through the acting editor; false when it
    // reported a failure.
    std::function<bool(OtherInstances&, ModulePresetList&, AM_View_PresetSelector&)> run;
};

void PrintTo(const Removal& removal, std::ostream* out)
{
    *out << removal.name;
}

class PresetsGoingAway : public OtherInstances, public ::testing::WithParamInterface<Removal>
{
};

// However the rows leave the database, the other instance forgets the
// number of the preset it plays (and of the one its browser restores to),
// and the next preset added is not taken for it. The name stays: the sound
// still plays under it.
TEST_P(PresetsGoingAway, TheOtherInstanceForgetsTheNumberOfItsPreset)
{
    selectFolder("\\Local\\Strings");
    auto& view = addView<AM_View_PresetSelector>({0, 0, 200, 160});
    view.attachList();
    ASSERT_TRUE(GetParam().run(*this, *library(), view));
    viewMan->windowTick();
    other.viewMan->windowTick();
    AM_Presets::Database::Impl& impl = library()->getDatabase()->impl();
    ASSERT_FALSE(impl.presetEntry(*playing)) << "the row went with the file";
    ModulePresetList& others = *library(other);
    EXPECT_FALSE(others.currentPresetID.has_value());
    EXPECT_EQ(others.currentName, "Epsilon");

    const std::optional<int64_t> omega = addPreset("Omega");
    ASSERT_TRUE(omega.has_value());
    EXPECT_NE(others.currentPresetID, omega) << "Omega is not the preset the other one plays";
    EXPECT_NE(library()->currentPresetID, omega);
    others.restorePresetState();
    EXPECT_EQ(others.currentName, "Epsilon");
    EXPECT_NE(others.currentPresetID, omega) << "nor after a restore to the preset opened with";
}

INSTANTIATE_TEST_SUITE_P(
    Ways, PresetsGoingAway,
    ::testing::Values(
        Removal{"MovedToTheRecycleBin",
                [](OtherInstances& rig, ModulePresetList&, AM_View_PresetSelector& view) {
                    return view.recyclePresets({rig.strings("Epsilon"), rig.strings("Zeta")}) == 2;
                }},
        Removal{
            "MovedAwayByAFileManager",
            [](OtherInstances& rig, ModulePresetList& list, AM_View_PresetSelector&)
            {
                qxr_test::TempDir elsewhere;
                for (const char* name : {"Epsilon", "Zeta"})
                    fs::rename(rig.strings(name), elsewhere.file(std::string(name) + ".qxp"));
                return list.removeMissingFiles({rig.strings("Epsilon"), rig.strings("Zeta")}, 0);
            }},
        Removal{"ReplacedByACopy",
                [](OtherInstances& rig, ModulePresetList& list, AM_View_PresetSelector&)
                {
                    return list.removeConflictingTarget(rig.strings("Epsilon")) &&
                           list.removeConflictingTarget(rig.strings("Zeta"));
                }},
        Removal{"InAFolderMovedToTheRecycleBin",
                [](OtherInstances&, ModulePresetList& list, AM_View_PresetSelector&)
                {
                    auto* strings = dynamic_cast<PresetFileFolder*>(
                        list.getRoot()->findChildByPath("\\Local\\Strings", false));
                    return strings && list.deleteFolder(*strings, false);
                }},
        Removal{"InAFolderReplacedByACopy",
                [](OtherInstances& rig, ModulePresetList& list, AM_View_PresetSelector&)
                { return list.removeConflictingTarget(rig.strings()); }},
        Removal{"InAFolderMovedAwayByAFileManager",
                [](OtherInstances& rig, ModulePresetList& list, AM_View_PresetSelector&)
                {
                    qxr_test::TempDir elsewhere;
                    const std::string folder = rig.strings();
                    fs::rename(folder, elsewhere.file("Strings"));
                    return list.removeMissingFiles({folder}, 1);
                }}),
    [](const ::testing::TestParamInfo<Removal>& info) { return std::string(info.param.name); });

// A folder renamed in one editor keeps its rows: the other instance keeps
// playing its preset under the folder's new name, with the same number.
TEST_F(OtherInstances, AFolderRenamedInOneEditorKeepsTheOtherInstancesCurrentPreset)
{
    auto* folder = dynamic_cast<PresetFileFolder*>(this->folder("\\Local\\Strings"));
    ASSERT_NE(folder, nullptr);
    ASSERT_TRUE(library()->renameFolder(*folder, "Bowed"));
    other.viewMan->windowTick();
    ModulePresetList& others = *library(other);
    EXPECT_EQ(others.currentPresetID, playing);
    EXPECT_EQ(others.currentPresetFolder, "\\Local\\Bowed");
    EXPECT_EQ(library()->getDatabase()->impl().presetPath(*playing), "\\Local\\Bowed");
    EXPECT_NE(addPreset("Omega"), playing);
}

// A rescan started in one editor numbers the presets anew: the other
// instance's restore goes back to its preset under the new number.
TEST_F(OtherInstances, ARescanInOneEditorRenumbersTheOtherInstancesRestore)
{
    for (const char* name : {"Aa", "Ab", "Ac"})
        ASSERT_TRUE(qxr_test::writeFile(dataFolder + "/Presets/QuintarXR/Pads/" + name + ".qxp",
                                        "#AM=Quintar\n#cm=main\nCcOp=100\n"));
    library()->rescanLibrary();
    settle();
    settle(other);
    AM_Presets::Database::Impl& impl = library()->getDatabase()->impl();
    const std::optional<int64_t> epsilon = impl.presetIDForFile(strings("Epsilon"));
    ASSERT_TRUE(epsilon.has_value());
    EXPECT_NE(epsilon, playing) << "the rescan gave Epsilon another number";
    ModulePresetList& others = *library(other);
    EXPECT_EQ(others.currentPresetID, epsilon);
    others.restorePresetState();
    EXPECT_EQ(others.currentName, "Epsilon");
    EXPECT_EQ(others.currentPresetID, epsilon);
}

} // namespace
