// Tuning files brought to the default skin's Voice panel over the product's
// engine: chosen from the tuning box's menu, dropped on it from outside the
// editor, and locked against the patches loaded later.
#include "AM_Files/AM_DropTarget.h"
#include "AM_View/AM_View_IModalMessageBox.h"
#include "AM_View/Controls/AM_View_PresetSaver.h"
#include "AM_View/Controls/PresetViewsRig.h"
#include "AudioModulesFrame/framework/AM_ParamFlags.h"
#include "platform/AM_DragData.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{

class DefaultSkinTuning : public qxr_test::FactorySkinRig
{
protected:
    void SetUp() override
    {
        FactorySkinRig::SetUp();
        viewMan->setMenuPresenter(&menu);
        box = dynamic_cast<AM_View_PresetSaver*>(find("VCC MTunN"));
        ASSERT_NE(box, nullptr) << "the Voice panel has its tuning box";
        table = static_cast<const float*>(
            engine->getParameterValueComplex(engine->findParameterID("VCC", "MTunT")));
        name = static_cast<const char*>(
            engine->getParameterValueComplex(engine->findParameterID("VCC", "MTunN")));
        ASSERT_NE(table, nullptr);
        ASSERT_NE(name, nullptr);
        tunes = dataFolder + "/Tunefiles";
        std::filesystem::create_directories(tunes);
    }
    std::string tuneFile(const std::string& file, const std::string& text)
    {
        const std::string path = tunes + "/" + file;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // Presses the tuning box and picks the item from its menu (nothing for
    // an item it lacks). Each press lies beside the one before: two at one
    // point are a double click.
    void pick(const char* item)
    {
        menu.pick = item;
        box->mouseDown({box->getRect()->x + 5 + pressShiftPx, box->getRect()->y + 5}, 0);
        pressShiftPx += 3;
        viewMan->windowTick();
    }
    // Drops the files on the middle of the tuning box as a file manager
    // does; answers the drop's effect.
    uint32_t dropOnBox(const std::vector<std::string>& files)
    {
        const AM_Rect& r = *box->getRect();
        const float scale = viewMan->getScale();
        const AM_Point offset = viewMan->getWindowOffset();
        const auto x = static_cast<int32_t>(std::lround((r.x + r.w / 2) * scale + offset.x));
        const auto y = static_cast<int32_t>(std::lround((r.y + r.h / 2) * scale + offset.y));
        AM_Platform::DragData data;
        data.files = files;
        uint32_t answer = AM_Platform::DropEffect::kCopy;
        AM_DragDrop::CDropTarget& target = *viewMan->getDropTarget();
        target.DragEnter(&data, 0, x, y, answer);
        target.DragOver(0, x, y, answer);
        target.Drop(&data, 0, x, y, answer);
        viewMan->windowTick();
        return answer;
    }

    qxr_test::ScriptedMenu menu;
    AM_View_PresetSaver* box = nullptr;
    const float* table = nullptr;
    const char* name = nullptr;
    std::string tunes;
    float pressShiftPx = 0;
};

} // namespace

// Locking the tuning keeps it sounding through the patches loaded later:
// they carry TuningMode 0 (the factory bank's all do), which would leave the
// locked table unplayed while the box still names it. Unlocking gives the
// patches their TuningMode again.
TEST_F(DefaultSkinTuning, ALockedTuningKeepsSoundingThroughPatchesLoadedLater)
{
    tuneFile("Quarter Sharp A.tun", "[Tuning]\nnote 69=6950\n");
    const int32_t mode = engine->findParameterID("VCC", "MTunS");
    const std::string patch = dataFolder + "/Presets/QuintarXR/MIDI Programs/Night Strings.qxp";
    ASSERT_NE(qxr_test::readFile(patch).find("MTunS=0"), std::string::npos);
    pick("Quarter Sharp A");
    engine->setParameterValue(mode, 1.0f, false);
    pick("Lock");
    ASSERT_TRUE(library()->loadPresetFile(patch));
    viewMan->windowTick();
    EXPECT_FLOAT_EQ(table[69], 69.5f);
    EXPECT_STREQ(name, "Quarter Sharp A");
    EXPECT_EQ(engine->getParameterValue(mode, false), 1.0f) << "the locked table still plays";

    pick("nothing");
    EXPECT_TRUE(menu.has("Locked *"));
    pick("Locked");
    ASSERT_TRUE(library()->loadPresetFile(patch));
    EXPECT_EQ(engine->getParameterValue(mode, false), 0.0f) << "the patch's TuningMode again";
    EXPECT_FLOAT_EQ(table[69], 69.0f);
}

// Undo of the tuning's lock unlocks the TuningMode it locked with it, and
// redo locks both again: a TuningMode left locked kept the locked value
// through every patch loaded later, while the menu showed the tuning
// unlocked.
TEST_F(DefaultSkinTuning, UndoOfTheTuningsLockUnlocksItsTuningModeToo)
{
    tuneFile("Quarter Sharp A.tun", "[Tuning]\nnote 69=6950\n");
    const int32_t mode = engine->findParameterID("VCC", "MTunS");
    const int32_t tableID = engine->findParameterID("VCC", "MTunT");
    auto locked = [&](int32_t id)
    { return (engine->getParamInfo(id, false)->flags & AM_ParamFlag::kLocked) != 0; };
    pick("Quarter Sharp A");
    engine->setParameterValue(mode, 1.0f, false);
    pick("Lock");
    ASSERT_TRUE(locked(mode));
    ASSERT_TRUE(locked(tableID));
    for (const bool undo : {true, false, true})
    {
        undo ? viewMan->undo() : viewMan->redo();
        viewMan->windowTick();
        EXPECT_EQ(locked(tableID), !undo);
        EXPECT_EQ(locked(mode), !undo) << "the TuningMode goes with the table";
    }
    const std::string patch = dataFolder + "/Presets/QuintarXR/MIDI Programs/Night Strings.qxp";
    ASSERT_TRUE(library()->loadPresetFile(patch));
    EXPECT_EQ(engine->getParameterValue(mode, false), 0.0f) << "the patch's TuningMode";
}

// With the tuning locked, a tuning chosen from the menu or dropped on the
// box is still one step that undo takes back and redo gives again, table
// and name; undo gave back a state that kept the locked tuning, so the
// step changed nothing.
TEST_F(DefaultSkinTuning, UndoTakesBackATuningChosenWhileTheTuningIsLocked)
{
    tuneFile("Good.tun", "[Tuning]\nnote 69=6950\n");
    tuneFile("Other.tun", "[Tuning]\nnote 69=6920\n");
    pick("Good");
    pick("Lock");
    pick("Other");
    ASSERT_FLOAT_EQ(table[69], 69.2f);
    tuneFile("Third.tun", "[Tuning]\nnote 69=6910\n");
    EXPECT_EQ(dropOnBox({tunes + "/Third.tun"}), AM_Platform::DropEffect::kCopy);
    ASSERT_FLOAT_EQ(table[69], 69.1f);
    struct Step
    {
        bool undo;
        float pitch69;
        const char* name;
    } steps[] = {{true, 69.2f, "Other"},
                 {true, 69.5f, "Good"},
                 {false, 69.2f, "Other"},
                 {false, 69.1f, "Third"}};
    for (const Step& step : steps)
    {
        step.undo ? viewMan->undo() : viewMan->redo();
        viewMan->windowTick();
        EXPECT_FLOAT_EQ(table[69], step.pitch69) << step.name;
        EXPECT_STREQ(name, step.name);
        EXPECT_EQ(box->getPresetName(), step.name);
    }
    pick("");
    EXPECT_TRUE(menu.has("Locked *")) << "the tuning stays locked";
}

// A tuning box that offers Copy and Paste (a skin's choice) copies the
// tuning alone: pasted, it brings back the tuning and its name as one step
// and leaves the rest of the sound as it is. It copied the whole patch,
// which the paste then loaded over the sound.
TEST_F(DefaultSkinTuning, CopyAndPasteOnTheTuningBoxCarryTheTuningAlone)
{
    box->setProperty("canCopyPaste", 0, "YES");
    tuneFile("Good.tun", "[Tuning]\nnote 69=6950\n");
    tuneFile("Other.tun", "[Tuning]\nnote 69=6920\n");
    const int32_t glide = engine->findParameterID("VCC", "Porta");
    pick("Good");
    engine->setParameterValue(glide, 20.0f, false);
    pick("Copy");
    pick("Other");
    engine->setParameterValue(glide, 40.0f, false);
    pick("Paste");
    EXPECT_FLOAT_EQ(table[69], 69.5f);
    EXPECT_STREQ(name, "Good");
    EXPECT_EQ(box->getPresetName(), "Good");
    EXPECT_EQ(engine->getParameterValue(glide, false), 40.0f) << "the rest of the sound stays";
    viewMan->undo();
    viewMan->windowTick();
    EXPECT_FLOAT_EQ(table[69], 69.2f);
    EXPECT_STREQ(name, "Other");
    viewMan->redo();
    viewMan->windowTick();
    EXPECT_FLOAT_EQ(table[69], 69.5f);
    EXPECT_STREQ(name, "Good");
}

// A collection of tunings kept in folders (as a soundset installs its
// own): the box's menu offers each folder's files in a submenu of its name,
// and one chosen there sounds and names the tuning like one of the top.
TEST_F(DefaultSkinTuning, TheTuningBoxOffersTheTuningsOfTheFoldersInTunefiles)
{
    tuneFile("Alpha.tun", "[Tuning]\nnote 69=6950\n");
    std::filesystem::create_directories(tunes + "/Maqam");
    std::filesystem::create_directories(tunes + "/Just/Five Limit");
    std::filesystem::create_directories(tunes + "/Empty");
    tuneFile("Maqam/Rast.tun", "[Tuning]\nnote 64=6350\n");
    tuneFile("Just/Five Limit/Ptolemy.tun", "[Tuning]\nnote 64=6386.3\n");
    // The tree the menu shows is the one read as the editor opened.
    qxr_test::InstanceEditor other;
    ASSERT_TRUE(other.open(timers));
    auto* otherBox = dynamic_cast<AM_View_PresetSaver*>(
        other.viewMan->getRootPane()->findDescendant("VCC MTunN"));
    ASSERT_NE(otherBox, nullptr);
    other.viewMan->setMenuPresenter(&menu);
    const auto* otherTable = static_cast<const float*>(
        other.engine->getParameterValueComplex(other.engine->findParameterID("VCC", "MTunT")));

    menu.pick = "Rast";
    otherBox->mouseDown({otherBox->getRect()->x + 5, otherBox->getRect()->y + 5}, 0);
    for (const char* shown : {"Alpha", "Maqam", "Rast", "Just", "Five Limit", "Ptolemy"})
        EXPECT_TRUE(menu.has(shown)) << shown;
    EXPECT_FALSE(menu.has("Empty")) << "a folder without tunings is left out";
    EXPECT_FLOAT_EQ(otherTable[64], 63.5f);
    EXPECT_EQ(otherBox->getPresetName(), "Rast");

    menu.pick = "Ptolemy";
    otherBox->mouseDown({otherBox->getRect()->x + 8, otherBox->getRect()->y + 5}, 0);
    EXPECT_FLOAT_EQ(otherTable[64], 63.863f);
    EXPECT_EQ(otherBox->getPresetName(), "Ptolemy");
    other.viewMan->undo();
    other.viewMan->windowTick();
    EXPECT_FLOAT_EQ(otherTable[64], 63.5f) << "one undo step, as for a tuning of the top";
    EXPECT_EQ(otherBox->getPresetName(), "Rast");

    // A folder removed since is left out, not reported at every opening.
    std::filesystem::remove_all(tunes + "/Maqam");
    menu.pick.clear();
    otherBox->mouseDown({otherBox->getRect()->x + 11, otherBox->getRect()->y + 5}, 0);
    other.viewMan->windowTick();
    EXPECT_FALSE(menu.has("Maqam"));
    EXPECT_TRUE(menu.has("Ptolemy"));
    EXPECT_EQ(other.viewMan->getCurrentModalBox(), nullptr);
    EXPECT_EQ(other.viewMan->getQueuedModalBoxCount(), 0u);
}

// Tunings put into Tunefiles while the editor is open, in a folder of
// their own or in one the menu already showed, are offered the next time
// the menu opens; they were missing until the editor was opened again.
TEST_F(DefaultSkinTuning, TheTuningBoxOffersFoldersPutIntoTunefilesWhileTheEditorIsOpen)
{
    std::filesystem::create_directories(tunes + "/Just");
    tuneFile("Just/Ptolemy.tun", "[Tuning]\nnote 64=6386.3\n");
    pick("");
    EXPECT_TRUE(menu.has("Just"));
    EXPECT_TRUE(menu.has("Ptolemy"));

    std::filesystem::create_directories(tunes + "/Maqam");
    tuneFile("Maqam/Rast.tun", "[Tuning]\nnote 64=6350\n");
    tuneFile("Just/Didymus.tun", "[Tuning]\nnote 64=6386.3\nnote 69=6884.4\n");
    pick("");
    for (const char* shown : {"Just", "Ptolemy", "Didymus", "Maqam", "Rast"})
        EXPECT_TRUE(menu.has(shown)) << shown;
    pick("Rast");
    EXPECT_FLOAT_EQ(table[64], 63.5f);
    EXPECT_STREQ(name, "Rast");
}

// "Show in Explorer" shows the file of the tuning the box names, also of
// one chosen from a folder's submenu (the tuning folder was shown for it),
// and the tuning folder when no file of that name is there.
TEST_F(DefaultSkinTuning, ShowInExplorerShowsTheFileOfTheTuningTheBoxNames)
{
    std::vector<std::string> revealed;
    AM_View_PresetSelector::setRevealer(
        [&](const boost::filesystem::path& path)
        {
            revealed.push_back(path.string());
            return true;
        });
    const std::string alpha = tuneFile("Alpha.tun", "[Tuning]\nnote 69=6950\n");
    std::filesystem::create_directories(tunes + "/Maqam");
    const std::string rast = tuneFile("Maqam/Rast.tun", "[Tuning]\nnote 64=6350\n");
    for (const char* tuning : {"Alpha", "Rast"})
    {
        pick(tuning);
        pick("Show in Explorer");
    }
    std::filesystem::remove(rast);
    pick("Show in Explorer");
    AM_View_PresetSelector::setRevealer(nullptr);
    EXPECT_EQ(revealed, (std::vector<std::string>{alpha, rast, tunes}));
}

// A file name that is no UTF-8 (Latin-1 bytes, as an old archive unpacks
// them) names the tuning by its bytes, cut to the name's room, dropped or
// chosen from the menu; the name was lost, and the box showed no tuning
// while the file's sounded.
TEST_F(DefaultSkinTuning, ATuningFileNamedInLatin1BytesKeepsItsName)
{
    const std::string latin = "Pythagor\xE9"
                              "enne";
    const std::string longer = std::string(70, 'a') + "\xE9";
    struct Case
    {
        std::string stem;
        std::string cents;
        std::string expected;
    } cases[] = {{latin, "6950", latin}, {longer, "6925", longer.substr(0, 63)}};
    for (const Case& c : cases)
    {
        const std::string file = tuneFile(c.stem + ".tun", "[Tuning]\nnote 69=" + c.cents + "\n");
        EXPECT_EQ(dropOnBox({file}), AM_Platform::DropEffect::kCopy);
        EXPECT_FLOAT_EQ(table[69], std::stof(c.cents) / 100.0f);
        EXPECT_EQ(std::string(name), c.expected);
        EXPECT_EQ(box->getPresetName(), c.expected);
    }
    // Chosen from the menu, which shows the room's bytes of the name.
    tuneFile(longer + ".tun", "[Tuning]\nnote 69=6910\n");
    menu.pick = longer.substr(0, 63);
    box->mouseDown({box->getRect()->x + 5, box->getRect()->y + 5}, 0);
    EXPECT_FLOAT_EQ(table[69], 69.1f);
    EXPECT_EQ(std::string(name), longer.substr(0, 63));
}

// A tuning file that is refused when chosen from the menu or dropped on the
// box (the "Preset not loaded" box says why) changes nothing, so it leaves
// no step: the next undo takes back the tuning chosen before it.
TEST_F(DefaultSkinTuning, ARefusedTuningLeavesNoUndoStep)
{
    const std::string good = tuneFile("Good.tun", "[Tuning]\nnote 69=6950\n");
    const std::string broken = tuneFile("Broken.tun", "note 69=6800\n");
    EXPECT_EQ(dropOnBox({good}), AM_Platform::DropEffect::kCopy);
    ASSERT_FLOAT_EQ(table[69], 69.5f);
    EXPECT_EQ(dropOnBox({broken}), AM_Platform::DropEffect::kCopy);
    EXPECT_FLOAT_EQ(table[69], 69.5f) << "the sounding tuning stays";
    AM_View_IModalMessageBox* said = viewMan->getCurrentModalBox();
    ASSERT_NE(said, nullptr);
    said->onConfirmButtonClicked();
    viewMan->undo();
    viewMan->windowTick();
    EXPECT_FLOAT_EQ(table[69], 69.0f) << "the one undo takes back the tuning dropped before";

    pick("Good");
    ASSERT_FLOAT_EQ(table[69], 69.5f);
    pick("Broken");
    EXPECT_FLOAT_EQ(table[69], 69.5f) << "the sounding tuning stays";
    EXPECT_STREQ(name, "Good");
    viewMan->undo();
    viewMan->windowTick();
    EXPECT_FLOAT_EQ(table[69], 69.0f) << "the one undo takes back the tuning chosen before";
}
