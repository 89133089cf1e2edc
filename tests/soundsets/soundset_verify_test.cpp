// Soundset verify over real folders and archives: the rules by top folder,
// product folders, preset, NKS and preview checks, counterparts, and the
// report files.
#include "soundsets/AM_SoundsetVerify.h"

#include "FileRights.h"
#include "ProgramRecorder.h"
#include "ZipFixture.h"
#include "platform/AM_DialogService.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

using namespace AM_FileArchive;
using qxr_test::TempDir;
namespace stdfs = std::filesystem;

namespace
{

// Builds the text of a preset: a '@Meta' block with author and bank, then the '#AM=' product line
// and the '#cm=' module line. The defaults fit the fixture's product, so preset() counts as a
// valid file. preset("me", "") keeps the 'Bank:' key but leaves its value as two quotes, which is
// how the tests make a missing bank.
std::string preset(const std::string& author = "me", const std::string& bank = "B",
                   const std::string& product = "QuintarXR", const std::string& module = "main")
{
    return "/*@Meta\nAuthor:\n'" + author + "'\nBank:\n'" + bank + "'\n*/\n#AM=" + product +
           "\n#cm=" + module + "\n";
}

// A test writes a soundset with folder(), runs it through verify() and then reads 'passed' and the
// returned report. The context is kept between the runs of one test, so a setting changed on it
// also holds for the later runs of that test.
class Verify : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The service and the lookup are set for the whole program and point to things outside the
        // test's own calls, so TearDown has to take both back before this fixture and its
        // 'dialogs' are gone.
        AM_Platform::setDialogService(&dialogs);
        context.subProductName = "QuintarXR";
        // 'Osc' is the one module folder the tests know. Any other folder name gives nullopt,
        // which leads to the error that no module shortname could be determined.
        setModuleShortNameLookup(
            [](const std::string& folder) -> std::optional<std::string>
            {
                if (folder == "Osc")
                    return std::string("Osc");
                return std::nullopt;
            });
    }
    void TearDown() override
    {
        // Also removes a lookup that a test put in place of the one from SetUp, such as the
        // throwing one, so that no later test meets it.
        setModuleShortNameLookup(nullptr);
        AM_Platform::setDialogService(nullptr);
    }

    // A soundset folder "Alpha" with its config and the given files.
    std::string folder(const std::vector<std::pair<std::string, std::string>>& files,
                       const std::string& extraConfig = "", const std::string& name = "Alpha")
    {
        // The root depends on the name alone. A second call with the same name writes into the
        // same folder and leaves the earlier files there, so tests that need a fresh soundset pass
        // another name such as "Beta". extraConfig is raw JSON for further keys and brings its own
        // leading comma.
        std::string root = dir.file(name);
        qxr_test::writeFile(root + "/config.json", qxr_test::soundsetConfig(name, extraConfig));
        for (const auto& [path, content] : files)
            qxr_test::writeFile(root + "/" + path, content);
        return root;
    }

    // Verifies the paths; the report of the last one.
    const VerifyReport& verify(const std::vector<std::string>& paths)
    {
        // Clearing destroys the reports of the run before, so a reference returned by an earlier
        // verify() must not be used after the next call. A test that needs both results has to
        // copy the first one.
        context.reports.clear();
        qxr_test::LogCapture quiet;
        passed = verifySoundset(std::vector<boost::filesystem::path>(paths.begin(), paths.end()),
                                progress, context);
        // Needs at least one path, since back() on an empty list is undefined. Where several paths
        // are given, the earlier reports are read from context.reports.
        return context.reports.back();
    }

    // Matches a whole message, not a part of it, so a changed word in a message fails the test.
    // Tests that know only a part of the text search the messages themselves.
    static bool has(const std::vector<std::string>& list, const std::string& text)
    {
        return std::find(list.begin(), list.end(), text) != list.end();
    }

    TempDir dir;
    SharedProgress progress;
    VerifyThreadContext context;
    bool passed = false;
    qxr_test::ProgramRecorder recorder;
    // Another name for the recorder's list of started programs: clearing 'opened' clears the
    // recorder too. It has to stay declared after 'recorder', which it is bound to.
    std::vector<std::vector<std::string>>& opened = recorder.started;
    AM_Platform::ScriptedDialogService dialogs;
};

TEST_F(Verify, PathsThatAreNoSoundsetFail)
{
    qxr_test::writeBytes(dir.file("broken.zip"), "no zip");
    const std::string good = folder({{"Presets/QuintarXR/Bank/a.qxp", preset()}});
    // The good path comes first and the missing one last, so the returned report is that of the
    // missing one. The good folder's report stays free of errors, yet 'passed' is false, because
    // one bad path fails the whole run.
    const VerifyReport& missing = verify({good, dir.file("missing.txt")});
    EXPECT_FALSE(passed);
    // An ASSERT, as the next line indexes the list and must not run if a report is lacking.
    ASSERT_EQ(context.reports.size(), 2u);
    EXPECT_EQ(context.reports[0].errors, std::vector<std::string>{});
    EXPECT_EQ(missing.errors, std::vector<std::string>{"'" + dir.file("missing.txt") +
                                                       "' has not archive format or doesn't "
                                                       "exists."});
    EXPECT_EQ(verify({dir.file("broken.zip")}).errors,
              std::vector<std::string>{"'" + dir.file("broken.zip") + "' failed to load."});
    verify({good});
    EXPECT_TRUE(passed);
    // The total belongs to the last run alone: after runs over 2, 1 and 1 paths it is 1 and not 4.
    EXPECT_EQ(progress.total(), 1u);
}

TEST_F(Verify, FilesAreJudgedByTheirTopFolder)
{
    // Most top folders get a file that is accepted next to one that is refused, so a rule that
    // became too loose or too strict shows up. The empty files show which rule wins: in 'Stray'
    // the unknown folder is reported and not the emptiness, and in 'Documentation' an empty text
    // is accepted.
    const VerifyReport& report = verify({folder({
        {"Presets/QuintarXR/Bank/a.qxp", preset()},
        {"Tunefiles/a.tun", "t"},
        {"Tunefiles/a.txt", "t"},
        {"Documentation/m.pdf", "p"},
        {"Documentation/m.doc", "p"},
        {"Wavetables/Alpha/w.wav", "w"},
        {"Wavetables/Alpha/w.mp3", "w"},
        {"Wavetables/Other/x.wav", "w"},
        {"Stray/x.bin", "x"},
        {"Presets/QuintarXR/Bank/empty.qxp", ""},
        {"NKS Presets/QuintarXR/Bank/empty.nksf", ""},
        {"Stray/empty.bin", ""},
        {"Documentation/empty.txt", ""},
        {"Presets/.DS_Store", "finder"},
    })});
    // 'error' picks the list in which the text has to stand: true for report.errors, false for
    // report.notes. The table proves that these lines are present, not that there are no others.
    const struct
    {
        bool error;
        std::string text;
    } expected[] = {
        {false, "preset 'Presets/QuintarXR/Bank/a.qxp' (verified)"},
        {false, "tunefile: 'Tunefiles/a.tun'"},
        {true, "'Tunefiles/a.txt' unknown file in directory"},
        {false, "documentation file: 'Documentation/m.pdf'"},
        {true, "'Documentation/m.doc' unknown or misplaced file"},
        {false, "wavetable file: 'Wavetables/Alpha/w.wav'"},
        {true, "'Wavetables/Alpha/w.mp3' unknown or misplaced file"},
        {true, "'Wavetables/Other/x.wav' requires subfolder of same name as soundset: 'Alpha'."},
        {true, "'Stray/x.bin' file not recognized"},
        {true, "'Presets/QuintarXR/Bank/empty.qxp' is an empty file."},
        {true, "'NKS Presets/QuintarXR/Bank/empty.nksf' is an empty file."},
        {true, "'Stray/empty.bin' file not recognized"},
        {false, "documentation file: 'Documentation/empty.txt'"},
    };
    for (const auto& e : expected)
        EXPECT_TRUE(has(e.error ? report.errors : report.notes, e.text)) << e.text;
    // An empty file is judged as any other (an empty preset is no preset).
    for (const std::string& text : report.errors)
        EXPECT_EQ(text.find("DS_Store"), std::string::npos) << "passed over in a folder";
    EXPECT_FALSE(passed);
    // The progress reaches its end even when files are refused, so a failed verify does not leave
    // a bar standing halfway.
    EXPECT_EQ(progress.progress(), 100.0f);
}

TEST_F(Verify, ProductFoldersAndFactoryContent)
{
    // The first preset lies directly in its product folder, with no bank folder between; the
    // second has a bank but lies under a product that the soundset is not made for.
    const std::vector<std::pair<std::string, std::string>> files{
        {"Presets/QuintarXR/Deep.qxp", preset()},
        {"Presets/Other/Bank/x.qxp", preset()},
    };
    const VerifyReport& plain = verify({folder(files)});
    EXPECT_TRUE(has(plain.errors, "'Presets/QuintarXR/Deep.qxp' requires a subfolder."));
    EXPECT_TRUE(
        has(plain.errors, "in path 'Presets/Other/Bank/x.qxp' product 'Other' not supported."));
    // The same files with 'factory_content' set: the preset without a bank folder, an error above,
    // is now verified. Its own folder name keeps the two configs apart, and 'plain' is no longer
    // valid after this call.
    const VerifyReport& factory =
        verify({folder(files, ", \"factory_content\": \"yes\"", "Factory")});
    EXPECT_TRUE(has(factory.notes, "preset 'Presets/QuintarXR/Deep.qxp' (verified)"));
}

// A soundset whose "main_product" or "sub_product" names no product or
// edition that installs it (a typo) fails, where it passed and was packed
// into an archive no install takes.
TEST_F(Verify, NamesTheProductDoesNotInstallFail)
{
    const std::string root = folder({{"Wavetables/Alpha/w.wav", "w"}});
    // Builds the expected message around the misspelt value, which the message quotes as it stands
    // in the config.
    const auto notTheProduct = [](const std::string& value)
    {
        return "config: key 'main_product' value '" + value +
               "' is not the product 'QuintarXR', which installs only soundsets made for it.";
    };
    const std::string noEdition = "config: key 'sub_product' lacks the edition 'QuintarXR', which "
                                  "installs only soundsets made for it.";
    // Each row is a product, the two names in the soundset's config and the one error expected,
    // with an empty error for a pass. 'quintarxr' fails, so upper and lower case count. A
    // 'sub_product' given as a plain string is judged like a list, and an empty list lacks the
    // edition too. 'Strix2' passes for 'StrixPN', so the main names need not be equal in every
    // case.
    const struct
    {
        std::string productMain;
        std::string soundsetMain;
        std::string soundsetSubs;
        std::string error;
    } cases[] = {
        {"QuintarXR", "QuintarXR", "[\"QuintarXR\"]", ""},
        {"QuintarXR", "QuintarXR", "[\"Other\", \"QuintarXR\"]", ""},
        {"QuintarXR", "QuintraXR", "[\"QuintarXR\"]", notTheProduct("QuintraXR")},
        {"QuintarXR", "quintarxr", "[\"QuintarXR\"]", notTheProduct("quintarxr")},
        {"QuintarXR", "QuintarXR", "[\"QuintraXR\"]", noEdition},
        {"QuintarXR", "QuintarXR", "\"QuintraXR\"", noEdition},
        {"QuintarXR", "QuintarXR", "[]", noEdition},
        {"StrixPN", "Strix2", "[\"QuintarXR\"]", ""},
        // Without a product to check against (a verify of its own) the names are only noted.
        {"", "QuintraXR", "[\"QuintraXR\"]", ""},
    };
    for (const auto& c : cases)
    {
        std::string config = qxr_test::soundsetConfig("Alpha");
        // The lengths are those of the text taken out: "QuintarXR" is 9 characters, 11 with its
        // quotes and 13 with the brackets as well. If the fixture's config no longer held this
        // text, find() would give npos and replace() would throw, so no row could run on an
        // unchanged config by accident.
        config.replace(config.find("[\"QuintarXR\"]"), 13, c.soundsetSubs);
        // Replaces the first quoted "QuintarXR" left in the config, which therefore has to be the
        // value of 'main_product' and not an entry of the list put in just before.
        config.replace(config.find("\"QuintarXR\""), 11, "\"" + c.soundsetMain + "\"");
        qxr_test::writeFile(root + "/config.json", config);
        // Set anew for each row, since the context outlives the run; the empty name of the last
        // row switches the comparison off.
        context.mainProductName = c.productMain;
        const VerifyReport& report = verify({root});
        EXPECT_EQ(passed, c.error.empty()) << c.soundsetMain << " " << c.soundsetSubs;
        // Compares the whole list, so a wrong name has to give exactly its one error and a right
        // one none.
        EXPECT_EQ(report.errors,
                  c.error.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.error})
            << c.productMain << " " << c.soundsetMain << " " << c.soundsetSubs;
    }
}

TEST_F(Verify, PresetModuleNksAndPreviewChecks)
{
    // Each file breaks one rule, apart from 'Modules/Osc/wave.qxp', which is there to pass. It
    // holds the same '#cm=Osc1' as the refused 'module.qxp': the module name is judged by the
    // folder the file lies in, and 'Osc1' is accepted where the lookup gives 'Osc'.
    const VerifyReport& report = verify({folder({
        {"Presets/QuintarXR/Bank/noauthor.qxp", preset("")},
        {"Presets/QuintarXR/Bank/nobank.qxp", preset("me", "")},
        {"Presets/QuintarXR/Bank/other.qxp", preset("me", "B", "Otherproduct")},
        {"Presets/QuintarXR/Bank/module.qxp", preset("me", "B", "QuintarXR", "Osc1")},
        {"Modules/Osc/wave.qxp", preset("me", "B", "QuintarXR", "Osc1")},
        {"Modules/Unknown/wave.qxp", preset()},
        {"NKS Presets/QuintarXR/Bank/a.nksfx", "#AM=QuintarXR\n"},
        {"NKS Presets/QuintarXR/Bank/b.nks", "#AM=QuintarXR\n"},
        {"NKS Presets/QuintarXR/Bank/c.nksf", "#AM=Otherproduct\n"},
        {"NKS Previews/QuintarXR/Bank/Deep.ogg", "ogg"},
        {"NKS Previews/QuintarXR/Bank/Deep.wav", "wav"},
    })});
    for (const std::string& error : {
             std::string("preset 'Presets/QuintarXR/Bank/noauthor.qxp' requires Author name."),
             std::string("preset 'Presets/QuintarXR/Bank/nobank.qxp' requires Bank name."),
             std::string("'Presets/QuintarXR/Bank/other.qxp' wrong product name, found: "
                         "'Otherproduct' expected: 'QuintarXR'"),
             std::string("'Modules/Unknown/wave.qxp' could not determine module shortname for "
                         "'Unknown'."),
             std::string("'NKS Presets/QuintarXR/Bank/a.nksfx' extension should be '.nksf' but is "
                         "'.nksfx'"),
             std::string("'NKS Presets/QuintarXR/Bank/b.nks' unknown or misplaced file"),
             std::string("'NKS Presets/QuintarXR/Bank/c.nksf' wrong product name, found: "
                         "'Otherproduct' expected: 'QuintarXR'"),
             std::string("'NKS Previews/QuintarXR/Bank/Deep.ogg' ogg file requires extension "
                         "'.nksf.ogg' or '.nksfx.ogg'"),
             std::string("'NKS Previews/QuintarXR/Bank/Deep.wav' unknown file in directory"),
         })
        EXPECT_TRUE(has(report.errors, error)) << error;
    // Only the start of this message is pinned, so has() cannot be used and the errors are
    // searched by their beginning.
    bool moduleError = false;
    for (const std::string& error : report.errors)
        moduleError = moduleError || error.starts_with("'Presets/QuintarXR/Bank/module.qxp' wrong "
                                                       "module name, found: ");
    EXPECT_TRUE(moduleError);
    for (const std::string& error : report.errors)
        EXPECT_EQ(error.find("Modules/Osc/wave.qxp"), std::string::npos) << error;
}

TEST_F(Verify, ModulesOfASoundsetWithoutSubProductsAreNotProductChecked)
{
    const std::string root = dir.file("NoSub");
    // Written by hand, because folder() always adds the fixture's standard config and this case
    // needs one without 'sub_product'.
    qxr_test::writeFile(root + "/config.json", "{\"type\": \"vexo-soundset\", \"title\": \"N\"}");
    qxr_test::writeFile(root + "/Modules/Osc/wave.qxp", preset());
    const VerifyReport& report = verify({root});
    EXPECT_TRUE(has(report.errors, "soundset has no key 'sub_product'."));
    // The missing key is the soundset's own error. With no product to compare against, the module
    // preset must not add another one, though its text names a product.
    for (const std::string& error : report.errors)
        EXPECT_EQ(error.find("Modules/Osc"), std::string::npos) << error;
}

TEST_F(Verify, CounterpartsOfPresetsNksPresetsAndPreviews)
{
    // Files are paired by bank and name. The presets are Bass/Deep, Lead/Deep and Lead/Solo, the
    // NKS presets Bass/Deep, Lead/Deep and Pad/Wide, the previews Bass/Deep and Pad/Gone.
    // Lead/Solo and Pad/Wide thus lack a partner in the other set, Lead/Deep and Pad/Wide lack a
    // preview, and Pad/Gone belongs to nothing. Uniqueness goes by the bare name, so 'Deep' counts
    // 2 although its banks differ.
    const VerifyReport& report = verify({folder({
        {"Presets/QuintarXR/Bass/Deep.qxp", preset()},
        {"Presets/QuintarXR/Lead/Deep.qxp", preset()},
        {"Presets/QuintarXR/Lead/Solo.qxp", preset()},
        {"NKS Presets/QuintarXR/Bass/Deep.nksf", "#AM=QuintarXR\n"},
        {"NKS Presets/QuintarXR/Lead/Deep.nksf", "#AM=QuintarXR\n"},
        {"NKS Presets/QuintarXR/Pad/Wide.nksf", "#AM=QuintarXR\n"},
        {"NKS Previews/QuintarXR/Bass/Deep.nksf.ogg", "ogg"},
        {"NKS Previews/QuintarXR/Pad/Gone.nksf.ogg", "ogg"},
    })});
    for (const std::string& error : {
             std::string("preset name 'Deep' is not unique, appears 2 times."),
             std::string("preset 'Lead/Solo' has no NKS preset counterpart"),
             std::string("NKS preset 'Pad/Wide' has no preset counterpart"),
             std::string("NKS preset 'Lead/Deep' has no NKS preview"),
             std::string("NKS preset 'Pad/Wide' has no NKS preview"),
             std::string("NKS preview 'Pad/Gone' has no NKS preset counterpart"),
         })
        EXPECT_TRUE(has(report.errors, error)) << error;
    // Bass/Deep exists in all three sets and must raise nothing, even though its name is reported
    // as a duplicate.
    EXPECT_FALSE(has(report.errors, "preset 'Bass/Deep' has no NKS preset counterpart"));

    // With previews but no NKS presets at all, one message for the product is expected. The new
    // folder name matters: in 'Alpha' the NKS presets written above would still be found.
    const VerifyReport& previewsOnly =
        verify({folder({{"Presets/QuintarXR/Bass/Deep.qxp", preset()},
                        {"NKS Previews/QuintarXR/Bass/Deep.nksf.ogg", "ogg"}},
                       "", "Beta")});
    EXPECT_TRUE(has(previewsOnly.errors, "Archive contains vexo presets and NKS previews for "
                                         "product QuintarXR, but no NKS presets"));
}

// Previews laid out as in an installed NKS folder, in ".previews" folders,
// are left out of the pack as hidden names: the verify fails with each and
// says where it belongs, where it passed and the archive lacked them. At
// that place the folder passes. Other hidden files stay passed over.
TEST_F(Verify, PreviewsInPreviewsFoldersFailWithTheirPlace)
{
    // Four previews lie in '.previews' folders and have to be reported. The '._Deep' file in such
    // a folder and the file below '.git' are hidden in other ways and have to stay silent.
    const std::string root =
        folder({{"Presets/QuintarXR/Bass/Deep.qxp", preset()},
                {"NKS Presets/QuintarXR/Bass/Deep.nksf", "#AM=QuintarXR\n"},
                {"NKS Previews/QuintarXR/Bass/.previews/Deep.nksf.ogg", "ogg"},
                {"NKS Presets/QuintarXR/Bass/.previews/Deep.nksf.ogg", "ogg"},
                {".previews/Deep.nksf.ogg", "ogg"},
                {"NKS Previews/QuintarXR/.old/.previews/Deep.nksf.ogg", "ogg"},
                {"NKS Previews/QuintarXR/Bass/.previews/._Deep.nksf.ogg", "fork"},
                {".git/x.ogg", "x"}});
    const std::string tail = "is left out of the pack, as is every name beginning with '.': place "
                             "the preview ";
    const std::string installed = ", and the install puts it into its '.previews' folder.";
    const VerifyReport& report = verify({root});
    EXPECT_FALSE(passed);
    // The exact list also fixes the order, which goes by path and not by the order of writing. A
    // target is named where it can be derived: 'NKS
    // Presets/QuintarXR/Bass/.previews/Deep.nksf.ogg' loses '.previews' and moves to the 'NKS
    // Previews' top folder. With no product above it, or with the hidden '.old' in between, only
    // the general place is given.
    EXPECT_EQ(report.errors,
              (std::vector<std::string>{
                  "'.previews/Deep.nksf.ogg' " + tail +
                      "below 'NKS Previews/<product>/', without the '.previews' folder" + installed,
                  "'NKS Presets/QuintarXR/Bass/.previews/Deep.nksf.ogg' " + tail +
                      "at 'NKS Previews/QuintarXR/Bass/Deep.nksf.ogg'" + installed,
                  "'NKS Previews/QuintarXR/.old/.previews/Deep.nksf.ogg' " + tail +
                      "below 'NKS Previews/<product>/', without the '.previews' folder" + installed,
                  "'NKS Previews/QuintarXR/Bass/.previews/Deep.nksf.ogg' " + tail +
                      "at 'NKS Previews/QuintarXR/Bass/Deep.nksf.ogg'" + installed,
              }));

    // Clears the four reported places, while '.git' stays, so the pass below also shows that other
    // hidden folders do no harm.
    for (const char* hidden :
         {"/NKS Previews/QuintarXR/Bass/.previews", "/NKS Presets/QuintarXR/Bass/.previews",
          "/.previews", "/NKS Previews/QuintarXR/.old"})
        stdfs::remove_all(root + hidden);
    qxr_test::writeFile(root + "/NKS Previews/QuintarXR/Bass/Deep.nksf.ogg", "ogg");
    const VerifyReport& moved = verify({root});
    // front() is evaluated only when the check fails, as gtest builds the message then; after a
    // pass the list is empty and front() would be undefined.
    EXPECT_TRUE(passed) << moved.errors.front();
    EXPECT_TRUE(has(moved.notes, "nks preview 'NKS Previews/QuintarXR/Bass/Deep.nksf.ogg' found"));
}

// Dots in a preset's name are part of the name: "Pad 1.5" and "Pad 1.6" in
// two banks are no duplicates, and each pairs with its own NKS preset and
// preview, so the folder passes and can be packed.
TEST_F(Verify, PresetNamesWithDotsKeepTheirWholeName)
{
    // Were names cut at their first dot, both presets would be called 'Pad 1' and count as
    // duplicates. Only the known endings may go: one for '.qxp' and '.nksf', two for '.nksf.ogg'.
    const std::vector<std::pair<std::string, std::string>> files{
        {"Presets/QuintarXR/Bass/Pad 1.5.qxp", preset()},
        {"Presets/QuintarXR/Lead/Pad 1.6.qxp", preset()},
        {"NKS Presets/QuintarXR/Bass/Pad 1.5.nksf", "#AM=QuintarXR\n"},
        {"NKS Presets/QuintarXR/Lead/Pad 1.6.nksf", "#AM=QuintarXR\n"},
        {"NKS Previews/QuintarXR/Bass/Pad 1.5.nksf.ogg", "ogg"},
        {"NKS Previews/QuintarXR/Lead/Pad 1.6.nksf.ogg", "ogg"},
    };
    const VerifyReport& report = verify({folder(files)});
    EXPECT_TRUE(passed);
    EXPECT_EQ(report.errors, std::vector<std::string>{});

    std::vector<std::pair<std::string, std::string>> twice = files;
    // Adds a real duplicate in a third bank with no NKS preset, which gives two errors: one by
    // name, since 'Pad 1.5' now appears twice, and one by bank and name for 'Keys/Pad 1.5'.
    twice.emplace_back("Presets/QuintarXR/Keys/Pad 1.5.qxp", preset());
    const VerifyReport& duplicate = verify({folder(twice, "", "Beta")});
    EXPECT_EQ(duplicate.errors,
              (std::vector<std::string>{"preset name 'Pad 1.5' is not unique, appears 2 times.",
                                        "preset 'Keys/Pad 1.5' has no NKS preset counterpart"}));
}

TEST_F(Verify, ExceptionsEndTheChecksOfOnePath)
{
    // The lookup runs inside the verify, so its exception has to be caught there and become an
    // error in the report; otherwise it would leave verify() and end the test. The file below
    // 'Modules' is what makes the verify call the lookup.
    setModuleShortNameLookup([](const std::string&) -> std::optional<std::string>
                             { throw std::runtime_error("lookup broke"); });
    const VerifyReport& report = verify({folder({{"Modules/Osc/wave.qxp", preset()}})});
    EXPECT_TRUE(has(report.errors, "INTERNAL ERROR: verify exception lookup broke"));
}

TEST_F(Verify, ZipArchivesJudgeDotFilesByTheirFolder)
{
    // A folder passes over what pack leaves out, whatever the folder's name:
    // hidden files and everything below a hidden folder, links among them.
    for (const std::string name : {"Plain", "Alpha 1.2"})
    {
        const std::string root = folder({{"Presets/QuintarXR/Bank/a.qxp", preset()},
                                         {"Presets/.DS_Store", "finder"},
                                         {"Presets/QuintarXR/Bank/._a.qxp", "resource fork"},
                                         {".git/config", "[core]"},
                                         {".git/objects/pack/p.pack", std::string(64, 'x')}},
                                        "", name);
        // A link is an error elsewhere in a soundset, but this one lies below a hidden folder, so
        // it must not be reported.
        stdfs::create_symlink(root + "/Presets/QuintarXR/Bank/a.qxp", root + "/.git/link");
        const VerifyReport& report = verify({root});
        EXPECT_TRUE(passed) << name;
        EXPECT_TRUE(report.errors.empty()) << name << ": " << report.errors.front();
    }

    // In an archive the hidden file is already packed, so nothing passes over it: at the top level
    // it is judged like any stray file and refused.
    ASSERT_TRUE(qxr_test::writeZip(dir.file("Alpha.zip"),
                                   {{"config.json", qxr_test::soundsetConfig("Alpha")},
                                    {"Presets/QuintarXR/Bank/a.qxp", preset()},
                                    {".DS_Store", "finder"}}));
    const VerifyReport& report = verify({dir.file("Alpha.zip")});
    EXPECT_TRUE(has(report.errors, "'.DS_Store' file not recognized"));
}

// Entries the reader leaves out would be missing from the packed archive,
// so they fail the check with the reason instead of passing unseen.
TEST_F(Verify, EntriesTheReaderLeavesOutAreProblems)
{
    const std::string root = folder(
        {{"Presets/QuintarXR/Bank/a.qxp", preset()}, {"Documentation/line\nbreak.txt", "text"}});
    // The link points to a valid preset in the same folder and is left out all the same: being a
    // link decides, not what it leads to.
    stdfs::create_symlink(root + "/Presets/QuintarXR/Bank/a.qxp",
                          root + "/Presets/QuintarXR/Bank/b.qxp");
    const VerifyReport& folderReport = verify({root});
    EXPECT_FALSE(passed);
    // The line break is shown as '\x0A', so a name cannot split its message into two lines of the
    // report.
    EXPECT_TRUE(has(folderReport.errors, "'Documentation/line\\x0Abreak.txt' left out: name "
                                         "holds a control character."));
    EXPECT_TRUE(
        has(folderReport.errors, "'Presets/QuintarXR/Bank/b.qxp' left out: symbolic link."));

    // The same two reasons as they arise in an archive: a name that climbs out with '..', and an
    // entry marked as a link, whose content 'a.qxp' is its target.
    ASSERT_TRUE(qxr_test::writeZip(dir.file("Beta.zip"),
                                   {{"config.json", qxr_test::soundsetConfig("Beta")},
                                    {"Presets/QuintarXR/Bank/a.qxp", preset()},
                                    {"../up.txt", "x"},
                                    {"Presets/QuintarXR/Bank/c.qxp", "a.qxp", false, true}}));
    const VerifyReport& zipReport = verify({dir.file("Beta.zip")});
    EXPECT_FALSE(passed);
    EXPECT_TRUE(has(zipReport.errors,
                    "'../up.txt' left out: name could reach outside a destination folder."));
    EXPECT_TRUE(has(zipReport.errors, "'Presets/QuintarXR/Bank/c.qxp' left out: symbolic link."));
}

// What the folder holds but cannot be read (a folder whose files cannot be
// listed, a file in a folder that may not be searched, a file that may not
// be read) would be missing from the packed archive: the verify fails with
// each of them, where it passed and the pack wrote an archive without them.
// A soundset folder that cannot be listed at all does not load.
TEST_F(Verify, WhatCannotBeReadFails)
{
    const std::string root = folder({{"Presets/QuintarXR/Bank/a.qxp", preset()},
                                     {"Presets/QuintarXR/Locked/b.qxp", preset()},
                                     {"Documentation/Blind/c.txt", "text"},
                                     {"Documentation/secret.txt", "text"}});
    // Three ways of being unreadable. Without any rights a folder cannot be listed, so the folder
    // itself is reported. With the read right alone its names can be listed but not reached, so
    // the file in it is reported. The last is a file that cannot be opened.
    const struct
    {
        std::string path;
        stdfs::perms perms;
    } locks[] = {
        {root + "/Presets/QuintarXR/Locked", stdfs::perms::none},
        {root + "/Documentation/Blind", stdfs::perms::owner_read},
        {root + "/Documentation/secret.txt", stdfs::perms::none},
    };
    // The rights are taken only after folder() has written the files, which it could not do in a
    // locked folder.
    for (const auto& lock : locks)
        stdfs::permissions(lock.path, lock.perms);
    // A copy and not a reference, because the second verify() in the lambda clears the reports.
    VerifyReport report;
    std::string unlisted;
    // Root may read files whatever their permission bits say, so the checks would find nothing
    // locked if the test ran with root's rights.
    qxr_test::withoutRootFileRights(
        [&]
        {
            report = verify({root});
            stdfs::permissions(root, stdfs::perms::none);
            unlisted = verify({root}).errors.front();
            // The root gets its rights back first, as the paths below it cannot be reached for the
            // next loop while it is locked.
            stdfs::permissions(root, stdfs::perms::owner_all);
        });
    // Comes before the checks, so that the rights are restored whatever these find and the
    // temporary folder can be deleted.
    for (const auto& lock : locks)
        stdfs::permissions(lock.path, stdfs::perms::owner_all);
    EXPECT_EQ(report.errors,
              (std::vector<std::string>{
                  "'Documentation/Blind/c.txt' left out: could not be read - Permission denied.",
                  "'Documentation/secret.txt' left out: could not be read.",
                  "'Presets/QuintarXR/Locked' left out: its files could not be listed - "
                  "Permission denied."}));
    EXPECT_TRUE(has(report.notes, "preset 'Presets/QuintarXR/Bank/a.qxp' (verified)"));
    EXPECT_EQ(unlisted, "'" + root + "' failed to load.");
}

// A file larger than an installing reader reads would pack into an
// archive whose install fails for it: the verify, and so the pack, refuses
// it before any archive is written.
TEST_F(Verify, AFileTooLargeToBeInstalledFails)
{
    const std::string root = folder({{"Presets/QuintarXR/Bank/a.qxp", preset()}});
    // Taken from the reader's default limits and not written as a number, so the test follows if
    // the limit changes.
    const uint64_t limit = Limits{}.entryBytes;
    stdfs::create_directories(root + "/Documentation");
    {
        // Sparse, so that it takes no room on the disk.
        std::ofstream big(root + "/Documentation/big.pdf", std::ios::binary);
        // Moves to offset 'limit' and writes one byte there, which makes the file limit + 1 bytes
        // long, the smallest size that is refused. The block closes the stream, so the byte is on
        // disk before the verify looks at the size.
        big.seekp(static_cast<std::streamoff>(limit));
        big.put('\0');
    }
    const VerifyReport& report = verify({root});
    EXPECT_FALSE(passed);
    EXPECT_EQ(report.errors, std::vector<std::string>{"'Documentation/big.pdf' is larger than " +
                                                      std::to_string(limit) +
                                                      " bytes: an archive holding it cannot be "
                                                      "installed."});
    // Cuts off that one byte: a file of exactly 'limit' bytes is still allowed.
    stdfs::resize_file(root + "/Documentation/big.pdf", limit);
    verify({root});
    EXPECT_TRUE(passed) << "at the limit it installs";
}

// A backslash in a name on disk becomes a folder separator in the packed
// archive: the file would install elsewhere, or, under "..\", not at all.
TEST_F(Verify, ANameWithABackslashFails)
{
    // On this platform a backslash is an ordinary character in a file name, so such files can be
    // created. '\\' in the source is one backslash in the name.
    const VerifyReport& report = verify({folder({{"Presets/QuintarXR/Bank/a.qxp", preset()},
                                                 {"Documentation/a\\b.txt", "d"},
                                                 {"Documentation/up\\..\\x.txt", "d"},
                                                 {"Documentation/Sub\\Dir/c.txt", "d"}})});
    EXPECT_FALSE(passed);
    const std::string tail = "' has a backslash in its name, which an archive reads as a folder "
                             "separator.";
    // For 'Sub\Dir' the folder is reported once and the file in it not again. The order is by byte
    // value, which puts the capital 'S' before 'a' and 'u'.
    EXPECT_EQ(report.errors, (std::vector<std::string>{"'Documentation/Sub\\Dir" + tail,
                                                       "'Documentation/a\\b.txt" + tail,
                                                       "'Documentation/up\\..\\x.txt" + tail}));
}

TEST_F(Verify, ContentKeysAndDuplicateNames)
{
    // The key drops the top folder, the product and the endings, so a preset, its NKS preset and
    // its preview all come to 'Bass/Deep' and can be matched. With a preview both endings go,
    // while the dot in 'Pad 1.5' stays.
    EXPECT_EQ(contentKey("Presets/QuintarXR/Bass/Deep.qxp"), "Bass/Deep");
    EXPECT_EQ(contentKey("NKS Presets/QuintarXR/Bass/Deep.nksf"), "Bass/Deep");
    EXPECT_EQ(contentKey("NKS Previews/QuintarXR/Bass/Deep.nksf.ogg"), "Bass/Deep");
    EXPECT_EQ(contentKey("Presets/QuintarXR/Bass/Pad 1.5.qxp"), "Bass/Pad 1.5");
    EXPECT_EQ(contentKey("NKS Previews/QuintarXR/Bass/Pad 1.5.nksfx.ogg"), "Bass/Pad 1.5");
    // Only names that occur more than once are returned, with their count: 'Deep' stands in two
    // banks, and 'Solo' is left out.
    EXPECT_EQ(
        findDuplicateNames({{"Deep", "Bass/Deep"}, {"Deep", "Lead/Deep"}, {"Solo", "Lead/Solo"}}),
        (std::map<std::string, size_t>{{"Deep", 2}}));
}

TEST_F(Verify, ReportFilesHaveTheirLayoutAndOnlyFailedOnesOpen)
{
    VerifyReport failed;
    // The slash at the end must not put the report inside the folder: the file is written next to
    // it as 'Failed.vexo-soundset-log.txt', while the text still quotes the path as it was given.
    failed.path = dir.file("Failed/");
    failed.errors = {"error 1", "error 2"};
    failed.notes = {"note 1"};
    VerifyReport fine;
    fine.path = dir.file("Fine");
    fine.notes = {"note 1"};
    context.reports = {failed, fine};
    context.writeVerifyLogs();
    // Lines end in CR LF. The errors come before the manifest of notes, and a report that passed
    // is written too, with its manifest alone.
    EXPECT_EQ(qxr_test::readFile(dir.file("Failed.vexo-soundset-log.txt")),
              "verify for path " + dir.file("Failed/") +
                  " reported 2 problem(s):\r\n\r\nerror 1\r\nerror 2\r\n\r\n\r\nmanifest:\r\n\r\n"
                  "note 1\r\n");
    EXPECT_EQ(qxr_test::readFile(dir.file("Fine.vexo-soundset-log.txt")),
              "verify for path " + dir.file("Fine") +
                  " passed.\r\n\r\nmanifest:\r\n\r\nnote 1\r\n");
    // Two reports were written but one program was started, for the failed one.
    EXPECT_EQ(opened, (std::vector<std::vector<std::string>>{
                          {"xdg-open", dir.file("Failed.vexo-soundset-log.txt")}}));
    EXPECT_TRUE(dialogs.questions().empty()) << "the viewer shows the problems";

    // A report that cannot be written goes to standard error and opens
    // nothing; its problems are told in a box.
    opened.clear();
    // The parent folder does not exist, so the report file cannot be created.
    VerifyReport nowhere;
    nowhere.path = dir.file("no/such/folder/X");
    nowhere.errors = {"e"};
    context.reports = {nowhere};
    qxr_test::LogCapture quiet;
    context.writeVerifyLogs();
    EXPECT_TRUE(opened.empty());
    // A desktop without a viewer for the report: the box names the report.
    recorder.fail = true;
    context.reports = {failed};
    context.writeVerifyLogs();
    // Set back so that the last part, where nothing may be opened, does not owe its result to a
    // failing recorder.
    recorder.fail = false;
    // One box for the report that could not be written and one for the report that could not be
    // shown. An ASSERT, since both entries are read below.
    ASSERT_EQ(dialogs.questions().size(), 2u);
    EXPECT_EQ(dialogs.questions()[0].message.title, "Verify Failed");
    EXPECT_EQ(dialogs.questions()[0].message.text,
              "'" + dir.file("no/such/folder/X") +
                  "' has 1 problem(s). The first: e\nThe report could not be written to '" +
                  dir.file("no/such/folder/X.vexo-soundset-log.txt") + "'.");
    EXPECT_EQ(dialogs.questions()[1].message.text,
              "'" + dir.file("Failed/") + "' has 2 problem(s). The first: error 1\nThe report " +
                  "is in '" + dir.file("Failed.vexo-soundset-log.txt") + "'.");

    // When the editor is gone, the reports are written but not shown.
    opened.clear();
    context.reports = {failed};
    // Stands last, as nothing in this test takes it back. The count of boxes stays at 2
    // afterwards, so a declined report raises neither a viewer nor a box, even though it has
    // problems.
    context.declineGuiTasks();
    context.writeVerifyLogs();
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(dialogs.questions().size(), 2u);
}

} // namespace
