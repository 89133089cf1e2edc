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
//   rows                 every folder in row order (collapsed ones too),
//                        indented two blanks a level, with its counted
//                        display name
//   drop-presets TREEPATH FILE...
//                        drops the preset files (relative to the selected
//                        folder) onto the folder: prints the check's
//                        "check 'TEXT' 'ARGUMENT' count N effect E", then
//                        performs it ("dropped" or "not dropped"); the
//                        files end at an argument ";" or with the commands
// --answer gives the answer to the next overwrite question: "Backup + Save",
// "Overwrite" or "Cancel". The patch library ("Presets", the default) waits
// for its database to be ready before the commands run.
//
// Thread: the main thread plays the host's user-interface thread.
#include "AM_Files/AM_DragDrop.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "modules/QuintarXR_AudioMan.h"
#include "platform/AM_ConfigValues.h"
#include "platform/AM_DialogService.h"
#include "presets/AM_PresetLoading.h"
#include "presets/library/AM_AudioManPresetEngine.h"
#include "presets/library/AM_PresetManager.h"
#include "presets/library/PresetFileFolder.h"
#include "tools/library-probe/LibraryViewManRecorder.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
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

// The effects a preset list's drag allows: unpack, move, copy, 16 and 32.
constexpr uint32_t kPresetDragEffects = 55;
// Ends the file list of drop-presets.
constexpr const char* kEndOfFiles = ";";

struct Options
{
    fs::path world;
    std::string module = "Presets";
    std::string shortName = "main";
    uint32_t mode = 0;
    int32_t format = 1;
    bool overwrite = false;
    std::vector<int32_t> answers;
    std::vector<std::string> commands;
};

bool parse(int argc, char** argv, Options& options)
{
    const std::map<std::string, int32_t> answers = {
        {"Backup + Save", 1}, {"Overwrite", 2}, {"Cancel", 0}};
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
            options.mode = static_cast<uint32_t>(std::atoi(argv[++i]));
        else if (arg == "--format" && hasValue)
            options.format = std::atoi(argv[++i]);
        else if (arg == "--overwrite")
            options.overwrite = true;
        else if (arg == "--answer" && hasValue)
        {
            const auto it = answers.find(argv[++i]);
            if (it == answers.end())
                return false;
            options.answers.push_back(it->second);
        }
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
    const fs::path data = world / "QuintarXR.data";
    fs::create_directories(data / "Data");
    fs::create_directories(world / "home");
    fs::create_directories(world / "machine");
    setenv("HOME", (world / "home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (world / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (world / "home" / "share").c_str(), 1);
    AM_Platform::setMachineConfigRoot((world / "machine").string());
    AM_Platform::writeConfigValue(AM_Platform::ConfigScope::User, "VEXO/QuintarXR", "DataPath",
                                  data.string());
    return data;
}

// Dialogs print their question and answer with their first choice.
class ProbeDialogs : public AM_Platform::DialogService
{
public:
    int showMessage(const AM_Platform::MessageQuestion& question) override
    {
        printLine("dialog '" + question.title + "' '" + question.text + "'");
        return question.buttons == AM_Platform::MessageButtons::Ok ? AM_Platform::kButtonOk
                                                                   : AM_Platform::kButtonYes;
    }
    std::optional<std::string> pick(const AM_Platform::PickQuestion&) override
    {
        return std::nullopt;
    }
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

PresetFolder* folderAtTreePath(ModulePresetList& list, const std::string& path)
{
    PresetRootFolder* root = list.getRoot();
    if (!root)
        return nullptr;
    return sameTreePath(path, root->getTreePath()) ? root : root->findChildByPath(path, false);
}

boost::filesystem::path inSelectedFolder(ModulePresetList& list, boost::filesystem::path file)
{
    if (file.is_relative())
        if (const auto* folder = dynamic_cast<PresetFileFolder*>(list.getSelectedFolder()))
            file = folder->getDirectory() / file;
    return file;
}

void printRows(PresetFolder& folder)
{
    for (PresetFolder* child : folder.getChildren())
    {
        child->recount();
        printLine(std::string(2 * static_cast<size_t>(child->getDepth() - 1), ' ') +
                  child->getDisplayName());
        printRows(*child);
    }
}

// A drag of preset files of the list's type, as a preset list starts it.
void dropPresets(ModulePresetList& list, const std::string& target,
                 const std::vector<std::string>& files)
{
    PresetFolder* folder = folderAtTreePath(list, target);
    const std::optional<AM_Clipboard::Type> type = toClipboardType(list);
    if (!folder || !type)
    {
        printLine("no folder " + target);
        return;
    }
    AM_DragDrop::SessionCore core;
    core.contents.allowedEffects = kPresetDragEffects;
    AM_Clipboard::Item item;
    item.category = AM_Clipboard::kCategoryFiles;
    item.type = *type;
    AM_Clipboard::Paths paths;
    for (const std::string& file : files)
        paths.push_back(inSelectedFolder(list, file));
    item.content = paths;
    core.contents.items.push_back(std::move(item));
    AM_DragDrop::Session session(core);
    AM_DragDrop::ReceiverResponse response;
    folder->checkDrop(response, session);
    printLine("check '" + response.message + "' '" + response.insert + "' count " +
              std::to_string(response.number) + " effect " + std::to_string(response.effect));
    core.response = std::move(response);
    printLine(folder->performDrop(session) ? "dropped" : "not dropped");
}

int runCommands(const Options& options, ModulePresetList& list, ProbeEngine& engine,
                qxr_library::LibraryViewManRecorder& viewMan)
{
    const std::vector<std::string>& c = options.commands;
    for (size_t i = 0; i < c.size(); ++i)
    {
        const bool hasArgument = i + 1 < c.size();
        if (c[i] == "tree")
        {
            if (PresetRootFolder* root = list.getRoot())
                root->logTree();
            else
                printLine("no tree");
        }
        else if (c[i] == "select" && hasArgument)
        {
            const std::string path = c[++i];
            PresetFolder* folder = folderAtTreePath(list, path);
            if (!folder)
                printLine("no folder " + path);
            list.selectFolder(folder, true);
        }
        else if (c[i] == "rows")
        {
            if (PresetRootFolder* root = list.getRoot())
                printRows(*root);
        }
        else if (c[i] == "drop-presets" && i + 2 < c.size())
        {
            const std::string target = c[++i];
            std::vector<std::string> files;
            while (i + 1 < c.size() && c[i + 1] != kEndOfFiles)
                files.push_back(c[++i]);
            if (i + 1 < c.size())
                ++i;
            dropPresets(list, target, files);
        }
        else if (c[i] == "items")
        {
            for (const PresetListItem& item : list.getItems())
                printLine(item.getDisplayName().empty() ? item.entry().name
                                                        : item.getDisplayName());
        }
        else if (c[i] == "save" && hasArgument)
            printLine(list.savePreset(c[++i], options.overwrite, false, nullptr) ? "saved"
                                                                                 : "not saved");
        else if (c[i] == "load" && hasArgument)
            printLine(list.loadPresetFile(inSelectedFolder(list, c[++i])) ? "loaded"
                                                                          : "not loaded");
        else if (c[i] == "param" && i + 2 < c.size())
        {
            const std::string module = c[++i];
            const std::string name = c[++i];
            const auto id = engine.findParameter(module.c_str(), name.c_str());
            if (!id)
                printLine("no parameter " + module + ":" + name);
            else
            {
                const std::string text = engine.getParameterText(*id);
                printLine(!text.empty() ? text : std::to_string(engine.getParameterValue(*id)));
            }
        }
        else if (c[i] == "tick")
            viewMan.tick();
        else
        {
            printLine("unknown command " + c[i]);
            return 2;
        }
    }
    return 0;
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
    const fs::path data = prepareWorld(options.world);
    AM_STD::setDebugOutput(&printLog);
    ProbeDialogs dialogs;
    AM_Platform::setDialogService(&dialogs);

    int status = 0;
    {
        ProbeProduct audioMan;
        audioMan.engage();
        ProbeEngine engine(audioMan);
        engine.setPresetFormat(options.format);
        qxr_library::LibraryViewManRecorder viewMan(engine);
        viewMan.paths[AM_PresetManagerImpl::kScriptsPath] = (data / "Scripts").string();
        viewMan.overwriteAnswers.assign(options.answers.begin(), options.answers.end());
        viewMan.echo = &printLine;
        auto list = AM_PresetManager::getInstance().createModulePresetList(
            viewMan, options.module, options.shortName, options.mode, 64);
        waitUntilReady(*list, viewMan);
        status = runCommands(options, *list, engine, viewMan);
        viewMan.echo = nullptr;
    }
    AM_Platform::setDialogService(nullptr);
    return status;
}
