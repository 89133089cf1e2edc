// Batch conversion on real folders: the question about existing targets
// with its texts and options, Skip and Cancel, NKS output with its summary
// and the missing NKS folder, and the sound, current preset and selection
// given back at the end.
#include "FileOpsRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace stdfs = std::filesystem;

namespace
{

constexpr int32_t kNks = 3;
constexpr int32_t kRackPatch = 45;

// Converting into rack patches, which are written beside their source.
class BatchConversion : public qxr_test::FileOpsTest
{
protected:
    void SetUp() override
    {
        FileOpsTest::SetUp();
        for (const char* name : {"A", "B", "C", "D"})
            touch(local(std::string("Bass/") + name + ".qxp"));
        touch(local("Keys/K.qxp"));
        engine.presetFormat = kRackPatch;
        engine.rackPatch = "<patch/>";
    }
    std::vector<const PresetListItem*> chosen(const std::vector<std::string>& names)
    {
        item("\\Local\\Bass", "A.qxp");
        std::vector<const PresetListItem*> found;
        found.reserve(names.size());
        for (const std::string& name : names)
            found.push_back(list->findItemByFullPath(local("Bass/" + name + ".qxp")));
        return found;
    }
};

TEST_F(BatchConversion, ExistingTargetsAreAskedAboutOnce)
{
    for (const char* name : {"A", "B", "C"})
        touch(local(std::string("Bass/") + name + ".repatch"), "old");
    library();
    struct Case
    {
        std::vector<std::string> names;
        std::string title;
        std::string text;
        std::vector<std::string> options;
    };
    const Case cases[] = {
        {{"A"},
         "A.repatch already exists.",
         "preset 'A.repatch' already exists at '" + local("Bass") + "'.",
         {"Replace", "Cancel"}},
        {{"A", "B", "C"},
         "3 presets already exists.",
         "3 of 3 presets already exists.",
         {"Replace", "Cancel"}},
        {{"A", "B", "D"},
         "2 presets already exists.",
         "2 of 3 presets already exists.",
         {"Replace", "Skip", "Cancel"}},
    };
    for (const Case& c : cases)
    {
        dialogs.answerButton(AM_Platform::kButtonCancel);
        list->convertPresets(chosen(c.names));
        const AM_Platform::MessageQuestion asked = dialogs.questions().back().message;
        EXPECT_EQ(asked.title, c.title);
        EXPECT_EQ(asked.text, c.text + "\nWhat to do?");
        EXPECT_EQ(asked.labels, c.options);
        EXPECT_EQ(asked.icon, AM_Platform::MessageIcon::None);
    }
    EXPECT_TRUE(engine.states.empty()) << "Cancel loads nothing";
    EXPECT_FALSE(stdfs::exists(local("Bass/D.repatch")));
}

TEST_F(BatchConversion, SkipConvertsOnlyThePresetsWithoutATargetAndReplaceAll)
{
    touch(local("Bass/A.repatch"), "old");
    library();
    dialogs.answerButton(AM_Platform::kButtonNo); // "Skip"
    list->convertPresets(chosen({"A", "B"}));
    EXPECT_EQ(qxr_test::readFile(local("Bass/A.repatch")), "old") << "skipped";
    EXPECT_EQ(qxr_test::readFile(local("Bass/B.repatch")), "<patch/>");

    dialogs.answerButton(AM_Platform::kButtonOk); // "Replace" of two options
    list->convertPresets(chosen({"A", "B"}));
    EXPECT_EQ(qxr_test::readFile(local("Bass/A.repatch")), "<patch/>");
    for (const std::string& line : viewMan.takeLines())
        EXPECT_EQ(line.find("Preset Conversion"), std::string::npos) << "no summary: " << line;
}

// Two chosen presets whose conversions would land on one file (one name in
// two formats here; every NKS conversion goes into the one NKS folder): the
// later one takes the next name instead of overwriting the earlier one, and
// a second run asks about both files before replacing them. A preset chosen
// twice is converted once.
TEST_F(BatchConversion, PresetsThatWouldWriteOneFileAreAllKept)
{
    const std::string vstText = "#AM=QuintarXR\n//v";
    std::string lengthAndText;
    qxr_test::putLittle(lengthAndText, vstText.size(), 4);
    lengthAndText += vstText;
    touch(local("Bass/A.qxp"), "#AM=QuintarXR\n//q");
    ASSERT_TRUE(qxr_test::writeFile(local("Bass/A.vstpreset"),
                                    qxr_test::vstPreset({{"Comp", lengthAndText}})));
    library();
    engine.onStateGiven = [this]() { engine.rackPatch = engine.states.back().bytes; };
    const auto picked = [&]
    {
        item("\\Local\\Bass", "A.qxp");
        return std::vector<const PresetListItem*>{
            list->findItemByFullPath(local("Bass/A.qxp")),
            list->findItemByFullPath(local("Bass/A.vstpreset"))};
    };
    ASSERT_NE(picked()[1], nullptr);
    list->convertPresets(picked());
    EXPECT_TRUE(dialogs.questions().empty()) << "nothing was there before";
    EXPECT_EQ(qxr_test::readFile(local("Bass/A.repatch")), "#AM=QuintarXR\n//q");
    EXPECT_EQ(qxr_test::readFile(local("Bass/A 2.repatch")), vstText);

    // Again, with one of them chosen twice.
    dialogs.answerButton(AM_Platform::kButtonOk); // "Replace" of two options
    auto again = picked();
    again.push_back(again.front());
    list->convertPresets(again);
    ASSERT_EQ(questionLines(), (std::vector<std::string>{"2 presets already exists. | 2 of 2 "
                                                         "presets already exists.\nWhat to do?"}));
    EXPECT_FALSE(stdfs::exists(local("Bass/A 3.repatch")));
    EXPECT_EQ(qxr_test::readFile(local("Bass/A 2.repatch")), vstText);
}

// A preset whose name begins with a blank (" Pad", put first in the list by
// it) is saved without the blank, as every save names its file. Its target
// is checked under that name: it neither takes the place of the conversion
// of "Pad" made in the same run nor replaces "Pad.repatch" unasked.
TEST_F(BatchConversion, ANameWithABlankInFrontIsCheckedUnderTheNameItIsSavedAs)
{
    touch(local("Bass/Pad.qxp"), "#AM=QuintarXR\n//pad");
    touch(local("Bass/ Pad.qxp"), "#AM=QuintarXR\n//blank");
    library();
    engine.onStateGiven = [this]() { engine.rackPatch = engine.states.back().bytes; };
    list->convertPresets(chosen({"Pad", " Pad"}));
    EXPECT_TRUE(dialogs.questions().empty()) << "nothing was there before";
    EXPECT_EQ(qxr_test::readFile(local("Bass/Pad.repatch")), "#AM=QuintarXR\n//pad");
    EXPECT_EQ(qxr_test::readFile(local("Bass/Pad 2.repatch")), "#AM=QuintarXR\n//blank");

    dialogs.answerButton(AM_Platform::kButtonCancel);
    list->convertPresets(chosen({" Pad"}));
    EXPECT_EQ(questionLines(),
              (std::vector<std::string>{"Pad.repatch already exists. | preset 'Pad.repatch' "
                                        "already exists at '" +
                                        local("Bass") + "'.\nWhat to do?"}));
    EXPECT_EQ(qxr_test::readFile(local("Bass/Pad.repatch")), "#AM=QuintarXR\n//pad");
}

// A target whose name is the preset's in the other Unicode form (a file
// named on a system that decomposes accents) is the file the save writes
// over: it is asked about like a target under the same bytes.
TEST_F(BatchConversion, ATargetInTheOtherUnicodeFormIsAskedAbout)
{
    const std::string composed = "Caf\xC3\xA9";
    const std::string decomposed = "Cafe\xCC\x81";
    touch(local("Bass/" + composed + ".qxp"), "#AM=QuintarXR\n//composed");
    touch(local("Bass/" + decomposed + ".repatch"), "old");
    library();
    engine.onStateGiven = [this]() { engine.rackPatch = engine.states.back().bytes; };
    dialogs.answerButton(AM_Platform::kButtonCancel);
    list->convertPresets(chosen({composed}));
    EXPECT_EQ(questionLines(),
              (std::vector<std::string>{decomposed + ".repatch already exists. | preset '" +
                                        decomposed + ".repatch' already exists at '" +
                                        local("Bass") + "'.\nWhat to do?"}));
    EXPECT_EQ(qxr_test::readFile(local("Bass/" + decomposed + ".repatch")), "old");
}

// A preset the engine refuses is not converted: its target would hold the
// sound that was there before under the refused preset's name.
TEST_F(BatchConversion, APresetThatDoesNotLoadIsNotConverted)
{
    touch(local("Bass/B.qxp"), "broken");
    library();
    engine.onStateGiven = [this]()
    { engine.acceptStates = engine.states.back().bytes != "broken"; };
    list->convertPresets(chosen({"A", "B", "C"}));
    EXPECT_EQ(qxr_test::readFile(local("Bass/A.repatch")), "<patch/>");
    EXPECT_FALSE(stdfs::exists(local("Bass/B.repatch")));
    EXPECT_EQ(qxr_test::readFile(local("Bass/C.repatch")), "<patch/>");
}

// Broken files of the formats the library reads (those it lists): none is
// converted, and the rest of the batch is.
TEST_F(BatchConversion, BrokenFilesOfEveryFormatAreLeftOut)
{
    const std::vector<std::pair<std::string, std::string>> broken = {
        {"Short.fxp", "CcnK"},
        {"Empty.fxp", ""},
        {"Junk.vstpreset", "VST3garbage"},
        {"Cut.vstpreset", qxr_test::vstPreset({{"Comp", "abc"}}).substr(0, 30)},
        {"Junk.nksf", "RIFF\xff\xff\xff\xffNIKS"},
        {"Short.tfx", std::string(20, '\0')},
        {"Empty.qxp", ""}};
    for (const auto& [name, bytes] : broken)
        ASSERT_TRUE(qxr_test::writeFile(local("Bass/" + name), bytes));
    library();
    engine.onStateGiven = [this]()
    { engine.acceptStates = engine.states.back().bytes.rfind("#AM=", 0) == 0; };
    item("\\Local\\Bass", "A.qxp");
    std::vector<const PresetListItem*> picked;
    for (const auto& [name, bytes] : broken)
        if (const PresetListItem* found = list->findItemByFullPath(local("Bass/" + name)))
            picked.push_back(found);
    EXPECT_GE(picked.size(), 4u) << "the files the library lists";
    picked.push_back(list->findItemByFullPath(local("Bass/A.qxp")));
    touch(local("Bass/A.qxp"), "#AM=QuintarXR\n//a");
    list->convertPresets(picked);
    EXPECT_EQ(qxr_test::readFile(local("Bass/A.repatch")), "<patch/>");
    for (const auto& [name, bytes] : broken)
        EXPECT_FALSE(stdfs::exists(local("Bass/" + stdfs::path(name).stem().string() + ".repatch")))
            << name;
}

TEST_F(BatchConversion, TheSoundTheCurrentPresetAndTheSelectionComeBack)
{
    library();
    engine.state = "#AM=QuintarXR\n//before\n";
    ASSERT_TRUE(list->loadPreset(*item("\\Local\\Keys", "K.qxp")));
    const auto picked = chosen({"A", "C"});
    engine.states.clear();
    viewMan.takeLines();
    list->convertPresets(picked);
    EXPECT_TRUE(stdfs::exists(local("Bass/C.repatch")));
    ASSERT_FALSE(engine.states.empty());
    EXPECT_EQ(engine.states.back().bytes, "#AM=QuintarXR\n//before\n");
    EXPECT_EQ(engine.states.back().name, "Presets");
    EXPECT_EQ(list->currentName, "K");
    EXPECT_EQ(list->selectedFolderPath, "\\Local\\Bass");
    const auto lines = viewMan.takeLines();
    // After the last state change (the restore) come the two messages.
    const auto last = std::find(lines.rbegin(), lines.rend(), "state changed");
    ASSERT_NE(last, lines.rend());
    const auto next = last.base();
    ASSERT_GE(lines.end() - next, 2);
    EXPECT_EQ(*next, "msg 71 0 Presets");
    EXPECT_EQ(*(next + 1), "msg 70 0 Presets");
}

// The preset loaded before keeps its place in the library: a preset of
// the same name in the converted folder does not become the current one,
// which the inspector would show and a save would write over.
TEST_F(BatchConversion, TheCurrentPresetKeepsItsOwnEntry)
{
    touch(local("Bass/K.qxp"), "#AM=QuintarXR\n//other K");
    library();
    ASSERT_TRUE(list->loadPreset(*item("\\Local\\Keys", "K.qxp")));
    const std::optional<int64_t> keys = idOf(local("Keys/K.qxp"));
    ASSERT_TRUE(keys.has_value());
    ASSERT_EQ(list->currentPresetID, keys);
    list->convertPresets(chosen({"A"}));
    EXPECT_TRUE(stdfs::exists(local("Bass/A.repatch")));
    EXPECT_EQ(list->currentName, "K");
    EXPECT_EQ(list->currentPresetFolder, "\\Local\\Keys");
    EXPECT_EQ(list->currentPresetID, keys);
}

// Saves that fail are told once at the end: this edition's engine has no
// controller layout, so no NKS file can be written.
TEST_F(BatchConversion, FailedSavesAreToldInOneBox)
{
    engine.presetFormat = kNks;
    library();
    list->convertPresets(chosen({"A", "B"}));
    EXPECT_FALSE(stdfs::exists(dataFolder + "/NKS/QuintarXR/A.nksf"));
    const auto lines = viewMan.takeLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(),
                         "box 'Preset Conversion' '2 of 2 presets could not be saved as .nksf.'"),
              1)
        << ::testing::PrintToString(lines);
    for (const std::string& line : lines)
        EXPECT_EQ(line.find("presets saved as"), std::string::npos) << line;
}

TEST_F(BatchConversion, WithoutAnNksFolderNothingIsLoaded)
{
    engine.presetFormat = kNks;
    touch(dataFolder + "/NKS", "not a folder");
    library();
    list->convertPresets(chosen({"A"}));
    ASSERT_EQ(dialogs.questions().size(), 1u);
    const AM_Platform::MessageQuestion asked = dialogs.questions().front().message;
    EXPECT_EQ(asked.title, "Error");
    EXPECT_EQ(asked.text, "Can't access NKS directory");
    EXPECT_EQ(asked.icon, AM_Platform::MessageIcon::Error);
    EXPECT_TRUE(engine.states.empty());
}

} // namespace
