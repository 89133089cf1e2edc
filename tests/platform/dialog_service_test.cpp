// The dialog service: the scripted backend the tests use, and the argument
// vectors and answers of the interactive tools.
#include "platform/AM_DialogService.h"
#include "platform/AM_Process.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace AM_Platform;

namespace
{

// Compares whole arguments, not parts of them, so a match also proves that an option and its value
// travel as one element.
bool holds(const std::vector<std::string>& argv, const std::string& item)
{
    return std::find(argv.begin(), argv.end(), item) != argv.end();
}

// Buttons and picks are scripted ahead and handed out as the questions arrive. A question that
// finds no answer left gets kButtonNone or an empty pick, and is still recorded, which is why four
// records follow from two answers.
TEST(ScriptedDialogs, AnswersInOrderAndRecordsEveryQuestion)
{
    ScriptedDialogService script;
    script.answerButton(kButtonNo);
    script.answerPick(std::string("/picked"));

    // Three buttons but two labels, the first one empty: an empty or absent label falls back to
    // the standard text, giving Yes, Later, Cancel in the record.
    MessageQuestion q{
        "Title", "Text", MessageButtons::YesNoCancel, {"", "Later"}, MessageIcon::Warning};
    EXPECT_EQ(script.showMessage(q), kButtonNo);
    PickQuestion p{"Select", true, "/start", "", ""};
    EXPECT_EQ(script.pick(p), "/picked");
    EXPECT_EQ(script.showMessage(q), kButtonNone) << "an exhausted script closes the box";
    EXPECT_EQ(script.pick(p), std::nullopt);

    const auto records = script.questions();
    ASSERT_EQ(records.size(), 4u);
    EXPECT_FALSE(records[0].isPick);
    EXPECT_EQ(records[0].message.title, "Title");
    EXPECT_EQ(records[0].message.labels, (std::vector<std::string>{"Yes", "Later", "Cancel"}));
    EXPECT_TRUE(records[1].isPick);
    EXPECT_EQ(records[1].pick.startFolder, "/start");
    EXPECT_EQ(script.unusedAnswers(), 0u);
}

TEST(ScriptedDialogs, InstalledServiceServesEveryCaller)
{
    ScriptedDialogService script;
    // The service is installed by pointer and script is a local object, so it must be taken out
    // again before this test returns; the nullptr call below does that.
    setDialogService(&script);
    script.answerButton(kButtonOk);
    EXPECT_EQ(dialogService().showMessage({}), kButtonOk);
    setDialogService(nullptr);
    EXPECT_NE(&dialogService(), &script);
}

TEST(InteractiveDialogs, ZenityGetsTextsAsOptionValues)
{
    const InteractiveDialogService zenity(InteractiveDialogService::Tool::Zenity);
    // The text begins like an option and contains markup on purpose. Joined to "--text=" it cannot
    // be parsed as an option, and "--no-markup" keeps the tags as literal characters.
    const MessageQuestion q{"QuintarXR Error",
                            "--help <b>x</b>",
                            MessageButtons::YesNoCancel,
                            {"Replace", "Keep both", "Cancel"},
                            MessageIcon::Error};
    const auto argv = zenity.messageCommand(q);
    EXPECT_EQ(argv[0], "zenity");
    EXPECT_TRUE(holds(argv, "--question"));
    EXPECT_TRUE(holds(argv, "--no-markup"));
    EXPECT_TRUE(holds(argv, "--text=--help <b>x</b>"));
    EXPECT_TRUE(holds(argv, "--title=QuintarXR Error"));
    EXPECT_TRUE(holds(argv, "--ok-label=Replace"));
    EXPECT_TRUE(holds(argv, "--extra-button=Keep both"));
    EXPECT_TRUE(holds(argv, "--cancel-label=Cancel"));

    // Zenity has no exit status of its own for the extra button: it reports 1, as for Cancel, and
    // prints the label. So 1 with "Keep both" is No, 1 without output is Cancel, and a negative
    // status counts as no answer.
    EXPECT_EQ(zenity.messageAnswer(q, 0, ""), kButtonYes);
    EXPECT_EQ(zenity.messageAnswer(q, 1, "Keep both\n"), kButtonNo);
    EXPECT_EQ(zenity.messageAnswer(q, 1, ""), kButtonCancel);
    EXPECT_EQ(zenity.messageAnswer(q, -1, ""), kButtonNone);

    const MessageQuestion okOnly{"Success", "Done", MessageButtons::Ok, {}, MessageIcon::None};
    EXPECT_TRUE(holds(zenity.messageCommand(okOnly), "--info"));
    EXPECT_EQ(zenity.messageAnswer(okOnly, 1, ""), kButtonOk) << "closing an OK box is OK";
    const MessageQuestion twoButtons{
        "T", "X", MessageButtons::OkCancel, {"Overwrite", "Cancel"}, MessageIcon::None};
    // The same status 1 that closes an OK box as OK means Cancel here, because the answer depends
    // on the buttons of the question.
    EXPECT_EQ(zenity.messageAnswer(twoButtons, 1, ""), kButtonCancel);
}

TEST(InteractiveDialogs, KdialogButtonsAndPickers)
{
    const InteractiveDialogService kdialog(InteractiveDialogService::Tool::Kdialog);
    const MessageQuestion q{
        "T", "X", MessageButtons::YesNoCancel, {"A", "B", "C"}, MessageIcon::None};
    // The whole vector is compared, so the order counts too: the text directly follows the option
    // that chooses the box type, and the labels come after it.
    EXPECT_EQ(
        kdialog.messageCommand(q),
        (std::vector<std::string>{"kdialog", "--title", "T", "--yesnocancel", "X", "--yes-label",
                                  "A", "--no-label", "B", "--cancel-label", "C"}));
    // Kdialog reports No as 1 and Cancel as 2, so here the status alone decides and the output is
    // not needed.
    EXPECT_EQ(kdialog.messageAnswer(q, 1, ""), kButtonNo);
    EXPECT_EQ(kdialog.messageAnswer(q, 2, ""), kButtonCancel);

    // The pattern list is written with semicolons; both tools get it separated by spaces. The
    // start folder gains a final slash, without which a dialog could take "presets" for a file
    // name to select.
    const PickQuestion file{"Open", false, "/presets", "Presets", "*.qxp; *.fxp"};
    EXPECT_EQ(kdialog.pickCommand(file),
              (std::vector<std::string>{"kdialog", "--title", "Open", "--getopenfilename",
                                        "/presets/", "Presets (*.qxp *.fxp)"}));
    const InteractiveDialogService zenity(InteractiveDialogService::Tool::Zenity);
    const auto argv = zenity.pickCommand(file);
    EXPECT_TRUE(holds(argv, "--file-filter=Presets | *.qxp *.fxp"));
    EXPECT_TRUE(holds(argv, "--filename=/presets/"));
    EXPECT_FALSE(holds(argv, "--directory"));
}

TEST(InteractiveDialogs, PickReadsThePathAndWithoutAToolNothingRuns)
{
    int runs = 0;
    // Replaces the program start for the whole process, so no real dialog opens. The lambda refers
    // to the local counter and must be removed before the test ends.
    setProgramRunner(
        [&](const std::vector<std::string>&, bool)
        {
            ++runs;
            ProgramResult r;
            r.started = true;
            r.exitStatus = 0;
            // The tool prints the path with a newline, which the pick has to strip.
            r.output = "/home/u/QuintarXR.data\n";
            return r;
        });
    InteractiveDialogService zenity(InteractiveDialogService::Tool::Zenity);
    EXPECT_EQ(zenity.pick({"Select", true, "", "", ""}), "/home/u/QuintarXR.data");
    InteractiveDialogService none(InteractiveDialogService::Tool::None);
    EXPECT_EQ(none.showMessage({}), kButtonNone);
    EXPECT_EQ(none.pick({}), std::nullopt);
    // The one run belongs to the zenity pick; the two calls without a tool returned before
    // reaching the runner.
    EXPECT_EQ(runs, 1);
    setProgramRunner({});
}

} // namespace
