// The preset library probe: builds a module preset list through the preset
// manager over the product's engine and a private data folder, runs the
// commands given and prints the log, the library's messages, boxes and
// questions, one line each.
//
//   qx-library-probe --data DIR [--module NAME --short NAME --mode N]
//                    [--format N] [--answer CHOICE]... [--overwrite] COMMAND...
//
// DIR holds the probe's world: the data folder DIR/QuintarXR.data (made
// when missing), the user's settings and home. The commands run in order:
//   tree                 the folder tree as the log dump "depth - name"
//   select TREEPATH      selects the folder, announcing it
//   items                the shown names of the selected folder's presets
//   save NAME            saves the current sound (format by --format)
//   load FILE            loads a preset file (relative to the selected folder)
//   param MODULE NAME    the parameter's text, or its value
//   tick                 one GUI tick
//   duplicate ITEM...    duplicates the presets
//   rename ITEM NAME     renames a preset
//   rename-folder TREEPATH NAME, create-folder TREEPATH NAME,
//   delete-folder TREEPATH
//   copy TREEPATH SOURCE..., move TREEPATH SOURCE...
//                        copies or moves the sources into the file folder
//   convert ITEM...      converts the presets into the --format
//   next, previous       steps to the next or previous preset
//   rows                 the folder rows as "depth name"
//   counted-rows         every folder in row order (collapsed ones too),
//                        indented two blanks a level, with its counted
//                        display name
//   drop-presets TREEPATH FILE... ;
//                        drops the preset files (relative to the selected
//                        folder) onto the folder: prints the check's
//                        "check 'TEXT' 'ARGUMENT' count N effect E", then
//                        performs it ("dropped" or "not dropped"); the
//                        files end at an argument ";" or with the commands
//   zip TREEPATH ARCHIVE writes the folder with the folders below it into a
//                        new zip archive ("zipped" or "not zipped")
//   unzip-drop ARCHIVE TREEPATH
//                        unpacks the presets of the archive into the file
//                        folder as a drop does: "out: PATH" for each new
//                        top-level item, then "unpacked" or "not unpacked"
//   save-path NAME       the name a save proposes
//   rescan, check-external, store, restore
//   author-assign SOURCE VALUE, bank-assign SOURCE VALUE
//                        gives the value to the presets at or below the
//                        folder or the file (asking when presets carry it)
//   author-merge OLD NEW, bank-merge OLD NEW
//                        renames the value in every preset
//   tag SOURCE TAGPATH   tags the file or the folder's files ("Bass:Sub")
//   consolidate TREEPATH rewrites the headers of the folder's presets
// An ITEM is a preset's folder tree path and file name ("\Local\Bass.qxp");
// a SOURCE is a folder's tree path, an ITEM or an absolute path. Lists of
// them run up to the first argument that starts with neither "\" nor "/".
// --answer gives the answer to the next question, in order: for the
// overwrite question "Backup + Save", "Overwrite" or "Cancel", for any other
// box the text of one of its buttons (none given: its first button). The
// patch library ("Presets", the default) waits for its database to be ready
// before the commands run. Exit status 0 when every command ran, 2 for bad
// usage (an unknown command, one without its arguments), 1 for a world that
// cannot be made, each with a line on standard error.
//
// Thread: the main thread plays the host's user-interface thread.
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "modules/QuintarXR_AudioMan.h"
#include "platform/AM_ConfigValues.h"
#include "platform/AM_DialogService.h"
#include "platform/AM_Environment.h"
#include "presets/AM_PresetLoading.h"
#include "presets/library/AM_AudioManPresetEngine.h"
#include "presets/library/AM_PresetManager.h"
#include "presets/library/PresetFileFolder.h"
#include "tools/library-probe/LibraryViewManRecorder.h"
#include "tools/library-probe/ProbeCommands.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace
{

namespace fs = std::filesystem;

void printLog(const char* text)
{
    std::fputs(text, stdout);
    std::fflush(stdout);
}

void printLine(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// The product's engine with the preset formats' loading side, as the
// plug-in adapters engage it.
class ProbeProduct : public QuintarXR_AudioMan
{
public:
    ProbeProduct() : QuintarXR_AudioMan(kPluginID) {}
    ~ProbeProduct() override { disengage(); }
    void postSetup() override
    {
        QuintarXR_AudioMan::postSetup();
        AM_Presets::installPresetLoading(*this);
    }
};

// The engine face, telling what reaches the engine.
class ProbeEngine : public AM_AudioManPresetEngine
{
public:
    using AM_AudioManPresetEngine::AM_AudioManPresetEngine;
    bool setStateInfo(const char* data, size_t bytes, const std::string& name) override
    {
        const bool loaded = AM_AudioManPresetEngine::setStateInfo(data, bytes, name);
        printLine("engine setStateInfo " + name + " " + std::to_string(bytes) + " bytes " +
                  (loaded ? "loaded" : "refused"));
        return loaded;
    }
};

struct Options
{
    fs::path world;
    std::string module = "Presets";
    std::string shortName = "main";
    uint32_t mode = 0;
    int32_t format = 1;
    bool overwrite = false;
    std::deque<std::string> answers;
    std::vector<std::string> commands;
};

// A number option's value: digits only, at most 2^31 - 1. Anything else
// ("xml", "-1", "2x") is told on standard error rather than read as 0, which
// is the host's preset format.
bool readCount(const std::string& option, const char* text, uint32_t& out)
{
    const char* end = text + std::strlen(text);
    const auto [stop, error] = std::from_chars(text, end, out);
    if (*text == 0 || error != std::errc() || stop != end || out > 0x7FFFFFFFu)
    {
        std::fprintf(stderr, "qx-library-probe: %s wants a whole number 0 or more, not '%s'\n",
                     option.c_str(), text);
        return false;
    }
    return true;
}

bool parse(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--data" && hasValue)
            options.world = fs::absolute(argv[++i]);
        else if (arg == "--module" && hasValue)
            options.module = argv[++i];
        else if (arg == "--short" && hasValue)
            options.shortName = argv[++i];
        else if (arg == "--mode" && hasValue)
        {
            if (!readCount(arg, argv[++i], options.mode))
                return false;
        }
        else if (arg == "--format" && hasValue)
        {
            uint32_t format = 0;
            if (!readCount(arg, argv[++i], format))
                return false;
            options.format = static_cast<int32_t>(format);
        }
        else if (arg == "--overwrite")
            options.overwrite = true;
        else if (arg == "--answer" && hasValue)
            options.answers.push_back(argv[++i]);
        else if (arg.rfind("--", 0) == 0)
            return false;
        else
            options.commands.push_back(arg);
    }
    return !options.world.empty() && !options.commands.empty();
}

// The probe's world: settings and home inside it, the data folder recorded
// in the user's settings.
fs::path prepareWorld(const fs::path& world)
{
    fs::path data = world / "QuintarXR.data";
    fs::create_directories(data / "Data");
    fs::create_directories(world / "home");
    fs::create_directories(world / "machine");
    AM_setEnvironment("HOME", (world / "home").c_str());
    AM_setEnvironment("XDG_CONFIG_HOME", (world / "config").c_str());
    AM_setEnvironment("XDG_DATA_HOME", (world / "home" / "share").c_str());
    AM_Platform::setMachineConfigRoot((world / "machine").string());
    AM_Platform::writeConfigValue(AM_Platform::ConfigScope::User, "VEXO/QuintarXR", "DataPath",
                                  data.string());
    return data;
}

// The answers of --answer, taken in the order the questions come.
using Answers = std::deque<std::string>;

std::optional<std::string> nextAnswer(Answers& answers)
{
    if (answers.empty())
        return std::nullopt;
    std::string answer = answers.front();
    answers.pop_front();
    return answer;
}

// Dialogs print their question and answer with the button given, else with
// their first one.
class ProbeDialogs : public AM_Platform::DialogService
{
public:
    explicit ProbeDialogs(Answers& answers) : answers(answers) {}
    int showMessage(const AM_Platform::MessageQuestion& question) override
    {
        printLine("dialog '" + question.title + "' '" + question.text + "'");
        std::vector<int> codes;
        switch (question.buttons)
        {
            case AM_Platform::MessageButtons::Ok:
                codes = {AM_Platform::kButtonOk};
                break;
            case AM_Platform::MessageButtons::OkCancel:
                codes = {AM_Platform::kButtonOk, AM_Platform::kButtonCancel};
                break;
            case AM_Platform::MessageButtons::YesNo:
                codes = {AM_Platform::kButtonYes, AM_Platform::kButtonNo};
                break;
            case AM_Platform::MessageButtons::YesNoCancel:
                codes = {AM_Platform::kButtonYes, AM_Platform::kButtonNo,
                         AM_Platform::kButtonCancel};
                break;
        }
        const std::vector<std::string> labels = AM_Platform::buttonLabels(question);
        const std::optional<std::string> answer = nextAnswer(answers);
        for (size_t i = 0; answer && i < labels.size() && i < codes.size(); ++i)
            if (labels[i] == *answer)
            {
                printLine("answer '" + *answer + "'");
                return codes[i];
            }
        return codes.front();
    }
    std::optional<std::string> pick(const AM_Platform::PickQuestion&) override
    {
        return std::nullopt;
    }

private:
    Answers& answers;
};

// The recording view manager whose overwrite question takes its answer from
// the same queue as the dialogs.
class ProbeViewMan : public qxr_library::LibraryViewManRecorder
{
public:
    ProbeViewMan(AM_PresetLibraryEngine& engine, Answers& answers)
        : LibraryViewManRecorder(engine), answers(answers)
    {
    }
    int32_t askOverwritePreset(const std::string& fileName, AM_PresetExists::Answer) override
    {
        record("ask overwrite '" + fileName + "'");
        const std::optional<std::string> answer = nextAnswer(answers);
        if (answer == "Backup + Save")
            return 1;
        return answer == "Overwrite" ? 2 : 0;
    }

private:
    Answers& answers;
};

void waitUntilReady(ModulePresetList& list, qxr_library::LibraryViewManRecorder& viewMan)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (list.getDatabase() && list.databaseBusy && std::chrono::steady_clock::now() < deadline)
    {
        viewMan.tick();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!parse(argc, argv, options))
    {
        std::fprintf(stderr, "usage: qx-library-probe --data DIR [options] COMMAND...\n");
        return 2;
    }
    // A world that cannot be made (a file in its place, a folder without
    // write permission) is told, not left to abort the probe.
    fs::path data;
    try
    {
        data = prepareWorld(options.world);
    }
    catch (const fs::filesystem_error& error)
    {
        std::fprintf(stderr, "qx-library-probe: can't make the data folder in %s: %s\n",
                     options.world.c_str(), error.code().message().c_str());
        return 1;
    }
    AM_STD::setDebugOutput(&printLog);
    Answers answers(options.answers.begin(), options.answers.end());
    ProbeDialogs dialogs(answers);
    AM_Platform::setDialogService(&dialogs);

    int status = 0;
    {
        ProbeProduct audioMan;
        audioMan.engage();
        ProbeEngine engine(audioMan);
        engine.setPresetFormat(options.format);
        ProbeViewMan viewMan(engine, answers);
        viewMan.paths[AM_PresetManagerImpl::kScriptsPath] = (data / "Data" / "Scripts").string();
        viewMan.echo = &printLine;
        auto list = AM_PresetManager::getInstance().createModulePresetList(
            viewMan, options.module, options.shortName, options.mode, 64);
        viewMan.presetLists[options.module] = list.get();
        waitUntilReady(*list, viewMan);
        qxr_library::ProbeCommands commands(*list, engine, viewMan, &printLine);
        commands.overwrite = options.overwrite;
        status = commands.run(options.commands);
        viewMan.echo = nullptr;
    }
    AM_Platform::setDialogService(nullptr);
    return status;
}
