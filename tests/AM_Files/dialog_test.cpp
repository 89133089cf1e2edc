// Message boxes with option texts and the pickers, answered by the scripted
// dialog service.
#include "AM_Files/AM_Dialog.h"

#include "platform/AM_DialogService.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

using namespace AM_Platform;
using qxr_test::LogCapture;

namespace
{

// setDialogService takes the address of the script member, so TearDown clears the pointer while
// the member still exists; gtest destroys the fixture only after TearDown. Each test gets a
// fixture of its own, so the record of questions starts empty and can be counted from the test's
// first call.
class Dialogs : public ::testing::Test
{
protected:
    void SetUp() override { setDialogService(&script); }
    void TearDown() override { setDialogService(nullptr); }

    ScriptedDialogService script;
};

TEST_F(Dialogs, OptionsChooseTheButtonSetAndItsLabels)
{
    struct Case
    {
        std::vector<std::string> options;
        MessageButtons buttons;
        int pressed;
        std::string chosen;
    };
    // The number of options picks the button set: one gives Ok, two give OkCancel, three give
    // YesNoCancel. Options map to buttons by position, so with three options kButtonNo returns the
    // second, "Keep both", and kButtonCancel the third, "Skip".
    const Case cases[] = {
        {{"Got it"}, MessageButtons::Ok, kButtonOk, "Got it"},
        {{"Overwrite", "Cancel"}, MessageButtons::OkCancel, kButtonOk, "Overwrite"},
        {{"Overwrite", "Cancel"}, MessageButtons::OkCancel, kButtonCancel, "Cancel"},
        {{"Replace", "Keep both", "Skip"}, MessageButtons::YesNoCancel, kButtonYes, "Replace"},
        {{"Replace", "Keep both", "Skip"}, MessageButtons::YesNoCancel, kButtonNo, "Keep both"},
        {{"Replace", "Keep both", "Skip"}, MessageButtons::YesNoCancel, kButtonCancel, "Skip"},
    };
    LogCapture log;
    for (const Case& c : cases)
    {
        // The answer has to be scripted before the dialog asks. The record grows with each pass,
        // which is why the check below reads back() and not front().
        script.answerButton(c.pressed);
        EXPECT_EQ(AM_Dialog("Caption", "Text", c.options, 0).choice(), c.chosen);
        const auto asked = script.questions().back().message;
        EXPECT_EQ(asked.buttons, c.buttons);
        EXPECT_EQ(asked.labels, c.options);
        EXPECT_EQ(asked.title, "Caption");
        EXPECT_EQ(asked.text, "Text");
    }
    // The fallback path writes this text to the log, so its absence shows that all six answers
    // were matched to an option and not merely rescued by the last one.
    EXPECT_FALSE(log.contains("ended unexpectedly"));
}

TEST_F(Dialogs, UnexpectedEndFallsBackToTheLastOption)
{
    LogCapture log;
    script.answerButton(kButtonNone); // the box was closed
    EXPECT_EQ(AM_Dialog("C", "T", {"Replace", "Keep both", "Skip"}, 0).choice(), "Skip");
    // Two options make an OkCancel box, where kButtonYes matches neither button. The result is
    // then the last option, the same as for a closed box.
    script.answerButton(kButtonYes); // a button that stands for no option
    // Here the dialog object converts straight to a string, the other way to read the choice
    // besides choice().
    const std::string chosen = AM_Dialog("C", "T", {"Overwrite", "Cancel"}, 0);
    EXPECT_EQ(chosen, "Cancel");
    EXPECT_TRUE(log.contains("AM_Dialog ended unexpectedly, fallback to option \"Skip\""));
    EXPECT_TRUE(log.contains("AM_Dialog ended unexpectedly, fallback to option \"Cancel\""));
}

// The named fallback is the first option here. Without it a closed box would give the last one,
// "Merge", so the two rules cannot be mixed up by this data.
TEST_F(Dialogs, ANamedFallbackStandsForEveryWayOutButTheButtons)
{
    LogCapture log;
    script.answerButton(kButtonNone);
    EXPECT_EQ(AM_Dialog::ask("C", "T", "Q", {"Cancel", "Merge"}, 0, std::string("Cancel")),
              "Cancel");
    // kButtonCancel is the second button of an OkCancel box and so stands for the second option,
    // "Merge". The label "Cancel" on the first option has no influence on that.
    script.answerButton(kButtonCancel);
    EXPECT_EQ(AM_Dialog::ask("C", "T", "Q", {"Cancel", "Merge"}, 0, std::string("Cancel")),
              "Merge");
    EXPECT_TRUE(log.contains("AM_Dialog ended unexpectedly, fallback to option \"Cancel\""));
}

TEST_F(Dialogs, MoreThanThreeOptionsAlwaysGiveTheLast)
{
    LogCapture log;
    script.answerButton(kButtonOk);
    // Four options do not fit a button set, so the box shows just Ok. Pressing it does not pick
    // "a": the result comes from the fallback, which is also logged.
    EXPECT_EQ(AM_Dialog("C", "T", {"a", "b", "c", "d"}, 0).choice(), "d");
    EXPECT_EQ(script.questions().back().message.buttons, MessageButtons::Ok);
    EXPECT_TRUE(log.contains("fallback to option \"d\""));
    // An empty option list gives an empty choice. The count below is still 1 from the box before.
    EXPECT_EQ(AM_Dialog("C", "T", {}, 0).choice(), "");
    EXPECT_EQ(script.questions().size(), 1u) << "no options: no box";
}

TEST_F(Dialogs, IconsAndJoinedLines)
{
    // Only 3 and 4 bring up an icon. The values around them, and 7 beyond them, show none.
    const std::pair<int, MessageIcon> icons[] = {{0, MessageIcon::None},
                                                 {2, MessageIcon::None},
                                                 {3, MessageIcon::Warning},
                                                 {4, MessageIcon::Error},
                                                 {7, MessageIcon::None}};
    for (const auto& [icon, shown] : icons)
    {
        script.answerButton(kButtonOk);
        AM_Dialog::ask("C", "first", "second", {"OK"}, icon);
        EXPECT_EQ(script.questions().back().message.icon, shown) << icon;
        EXPECT_EQ(script.questions().back().message.text, "first\nsecond");
    }
}

TEST_F(Dialogs, MessageBoxAnswerCodes)
{
    // The box offers only Ok, yet the other buttons are scripted too, so the code for each button
    // is checked apart from what is shown. A closed box has no code and gives an empty optional.
    const std::pair<int, std::optional<int>> answers[] = {
        {kButtonOk, 1}, {kButtonCancel, 2}, {kButtonYes, 4}, {kButtonNo, 8}, {kButtonNone, {}}};
    for (const auto& [pressed, code] : answers)
    {
        script.answerButton(pressed);
        EXPECT_EQ(AM_Dialog::messageBox("Info", "one", "two"), code) << pressed;
    }
    const auto asked = script.questions().front().message;
    EXPECT_EQ(asked.buttons, MessageButtons::Ok);
    EXPECT_EQ(asked.text, "one\ntwo");
}

TEST_F(Dialogs, PickersAskWithTitleStartAndFilter)
{
    script.answerPick(std::string("/home/u/Presets"));
    EXPECT_EQ(pickFolder("Select QuintarXR.data", boost::filesystem::path("/home/u")),
              boost::filesystem::path("/home/u/Presets"));
    script.answerPick(std::string("/home/u/a.fxp"));
    EXPECT_EQ(pickFile("Import", AM_FileFilter{"Presets", {".qxp", ".fxp"}}, std::nullopt),
              boost::filesystem::path("/home/u/a.fxp"));
    // An empty pick stands for a picker that was left without a choice; the caller gets an empty
    // optional, not an empty path.
    script.answerPick(std::nullopt);
    EXPECT_EQ(pickFile("Import", AM_FileFilter{"Nothing", {}}, std::nullopt), std::nullopt);

    const auto records = script.questions();
    // This is an ASSERT because the lines below index the records, which are stored in call order.
    ASSERT_EQ(records.size(), 3u);
    EXPECT_TRUE(records[0].pick.folder);
    EXPECT_EQ(records[0].pick.title, "Select QuintarXR.data");
    EXPECT_EQ(records[0].pick.startFolder, "/home/u");
    EXPECT_FALSE(records[1].pick.folder);
    EXPECT_EQ(records[1].pick.filterName, "Presets");
    // Each extension gets a star in front, and the patterns are joined with a semicolon and a
    // space.
    EXPECT_EQ(records[1].pick.filterPattern, "*.qxp; *.fxp");
    EXPECT_EQ(records[2].pick.filterName, "") << "a filter without extensions is not offered";
}

} // namespace
