// The editor harness's play command.
//
//   editor_harness play [--data DATA | --no-data] [--work-area WxH] [--fixed-window]
//                  [--promise-dir DIR] --events "EVENT; ..."|SCRIPT [--out DIR]
//
// DATA is copied into DIR's data folder (the one the data-folder setting
// names), so the default skin the editor writes and the themes it reads
// stay there; --no-data removes that folder, as on a machine where the
// plug-in was installed without it. The work area (default 1920x1080) is
// the screen the menus measure sizes against. Events, one a line in a
// script file or separated by ";" ("#" starts a comment); points are window
// pixels, MODS letters of s Shift, r secondary, c Control, a Alt:
//   tick N                          N ticks of the 25 ms timer
//   press X Y [MODS], drag X Y, release X Y, wheel X Y STEP
//   press-on NAME [MODS]            a press at the middle of the control
//   drag-on NAME DY                 press, drag DY pixels up in four moves, release
//   menu X Y                        a right click; the menu goes to menus.txt
//   choose TEXT                     the next menu's entry of that text is chosen
//   type TEXT, key CODE             typed text; a key by its program code
//   host-set MODULE NAME VALUE      the host sets a parameter (engine units)
//   shot FILE [X Y W H]             what the window shows (or a part) as a PNG
//   expect-text NAME TEXT           fails unless the label NAME shows TEXT (an
//                                   info display: its status text)
//   library                         ticks until the patch library's preset
//                                   database is ready; fails without one
//   folder PATH                     the patch library shows the folder of
//                                   that tree path (as \Local\Pads)
// Each menu is written to menus.txt, an entry a line: "[x]" ticked, "(off)"
// disabled. The host follows the editor's size requests with a window of
// the new size, unless --fixed-window keeps the first one (as a host that
// refuses them does). At the end the control tree goes to tree.txt; the host's
// calls (edits and size requests) are in host-calls.txt.
//
// With --promise-dir a drag that leaves the window ends on that folder, as
// on a file manager's window that takes direct saves: the promised files of
// the drag are made there (each named in the log, "harness: promised PATH")
// and the drop is a copy. Without it drags cannot leave the window.
//
// Thread: the main thread plays the host's user-interface thread.
#include "tools/editor-harness/HarnessPlay.h"

#include "AM_Files/AM_Clipboard.h"
#include "AM_View/AM_AGG_Context.h"
#include "AM_View/AM_AGG_ViewMan.h"
#include "AM_View/AM_Base_View_Interface.h"
#include "AM_View/AM_FormatEditor.h"
#include "AM_View/AM_PopupMenu.h"
#include "AM_View/AM_ViewControl.h"
#include "AM_View/Controls/AM_View_Controls.h"
#include "AM_View/Controls/AM_View_InfoDisplay.h"
#include "AM_View/Controls/AM_View_Label.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "modules/QuintarXR_AudioMan.h"
#include "platform/AM_DragData.h"
#include "platform/AM_EditorWindow.h"
#include "platform/AM_TimerService.h"
#include "presetdb/AM_PresetDatabaseImpl.h"
#include "presets/AM_PresetLoading.h"
#include "presets/library/ModulePresetList.h"
#include "presets/library/PresetFolder.h"
#include "tools/editor-harness/HarnessCommon.h"
#include "tools/editor-harness/HarnessOpen.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace EditorHarness
{

namespace
{

namespace fs = std::filesystem;
using EditorHarness::modifierWord;
using EditorHarness::RecordingHost;

// The widest and tallest work area a --work-area may give, in pixels.
constexpr int kMostWorkArea = 65536;

struct PlayOptions
{
    fs::path data;
    bool noData = false;
    bool fixedWindow = false; // the host keeps its window whatever the editor asks
    int workWidth = AM_Platform::HeadlessEditorWindow::kScreenWidth;
    int workHeight = AM_Platform::HeadlessEditorWindow::kScreenHeight;
    std::string events;
    fs::path out = ".";
    fs::path promiseDir;
};

int usage()
{
    std::fprintf(stderr, "usage: editor_harness play [--data DATA | --no-data] [--work-area WxH] "
                         "[--fixed-window] [--promise-dir DIR] --events \"EVENT; ...\"|SCRIPT "
                         "[--out DIR]\n");
    return 2;
}

bool parse(int argc, char** argv, PlayOptions& options)
{
    for (int i = 0; i < argc; ++i)
    {
        const std::string key = argv[i];
        if (key == "--no-data" || key == "--fixed-window")
        {
            (key == "--no-data" ? options.noData : options.fixedWindow) = true;
            continue;
        }
        if (i + 1 >= argc)
            return false;
        const std::string value = argv[++i];
        if (key == "--data")
            options.data = value;
        else if (key == "--events")
            options.events = value;
        else if (key == "--out")
            options.out = value;
        else if (key == "--promise-dir")
            options.promiseDir = value;
        else if (key == "--work-area")
        {
            if (!readSize(value, kMostWorkArea, options.workWidth, options.workHeight))
                return false;
        }
        else
            return false;
    }
    return !options.events.empty() && !(options.noData && !options.data.empty());
}

// The events of a script file, or of the option's text.
std::vector<std::string> readEvents(const std::string& events)
{
    std::vector<std::string> lines;
    std::error_code error;
    std::ifstream file;
    if (fs::is_regular_file(events, error))
        file.open(events);
    std::istringstream text(file.is_open() ? std::string() : events);
    std::istream& in = file.is_open() ? static_cast<std::istream&>(file) : text;
    const char separator = file.is_open() ? '\n' : ';';
    for (std::string line; std::getline(in, line, separator);)
    {
        const size_t start = line.find_first_not_of(" \t");
        if (start != std::string::npos && line[start] != '#')
            lines.push_back(line.substr(start));
    }
    return lines;
}

// Writes every menu it is shown and answers the entry of the queued text.
class ScriptedMenus : public AM_PopupMenuPresenter
{
public:
    explicit ScriptedMenus(const fs::path& file) : out(file) {}
    int32_t choose(const std::vector<AM_PopupMenuItem>& items, const AM_Point&) override
    {
        out << "menu\n";
        int32_t chosen = 0;
        write(items, 1, chosen);
        out.flush();
        queued.clear();
        return chosen;
    }
    std::string queued;

private:
    void write(const std::vector<AM_PopupMenuItem>& items, int depth, int32_t& chosen)
    {
        for (const AM_PopupMenuItem& item : items)
        {
            out << std::string(static_cast<size_t>(depth) * 2, ' ');
            if (item.separator)
            {
                out << "-\n";
                continue;
            }
            out << (item.checked ? "[x] " : "") << item.text << (item.disabled ? " (off)" : "")
                << "\n";
            if (!item.disabled && !item.isSubMenu && !queued.empty() && item.text == queued &&
                chosen == 0)
                chosen = item.command;
            write(item.children, depth + 1, chosen);
        }
    }
    std::ofstream out;
};

// A part of the window's screen (blue, green, red and a zero byte a pixel)
// as an opaque PNG.
bool writeScreen(const fs::path& file, const AM_Platform::HeadlessWindow& screen, int x, int y,
                 int w, int h)
{
    x = std::clamp(x, 0, screen.getWidth());
    y = std::clamp(y, 0, screen.getHeight());
    w = std::clamp(w, 0, screen.getWidth() - x);
    h = std::clamp(h, 0, screen.getHeight() - y);
    if (w <= 0 || h <= 0)
        return false;
    AM_AGG_Context part(w, h);
    uint8_t* target = part.getPixels();
    for (int row = 0; row < h; ++row)
        for (int column = 0; column < w; ++column)
        {
            uint8_t* pixel = target + (static_cast<size_t>(row) * w + column) * 4;
            std::memcpy(pixel, screen.pixel(x + column, y + row), 3);
            pixel[3] = 0xFF;
        }
    return writeFrame(file, part);
}

// The provider of a host that follows the editor's size requests, as VST3
// hosts do for resizeView; each request is written down.
class FollowingProvider : public AM_Base_View_Interface
{
public:
    FollowingProvider(AM_AudioMan* engine, RecordingHost& host)
        : AM_Base_View_Interface(engine, &host), host(host)
    {
    }
    void sizeEditor(int32_t widthPx, int32_t heightPx) override
    {
        host.note("sizeEditor " + std::to_string(widthPx) + " " + std::to_string(heightPx));
        if (resize)
            resize(widthPx, heightPx);
    }
    std::function<void(int32_t, int32_t)> resize;

private:
    RecordingHost& host;
};

// A headless window whose outgoing drags drop on a folder: the promises of
// the drag's items are kept in that folder, the plain files only named.
class PromiseFolderWindow : public AM_Platform::HeadlessEditorWindow,
                            public AM_Platform::DragSourceWindow
{
public:
    PromiseFolderWindow(int width, int height, AM_AGG_ViewMan& viewMan, fs::path folder)
        : HeadlessEditorWindow(width, height), viewMan(viewMan), folder(std::move(folder))
    {
    }
    AM_Platform::DragSourceWindow* dragSource() override { return folder.empty() ? nullptr : this; }
    void runDragLoop(AM_Platform::DragData& data, uint32_t effects) override
    {
        (void)effects;
        for (const std::string& file : data.files)
            AM_STD::log("harness: dragged %s", file.c_str());
        for (AM_Clipboard::Item& item : viewMan.getDragCore().contents.items)
        {
            if (item.category != AM_Clipboard::kCategoryFiles || !item.promised)
                continue;
            // The drag's promise is kept here, under the name the promiser
            // finds free in the folder.
            for (const auto& made :
                 AM_Clipboard::Item::fulfilPromise(item, boost::filesystem::path(folder.string())))
                AM_STD::log("harness: promised %s", made.string().c_str());
        }
        data.setValue(AM_Platform::kPerformedDropEffect, AM_Platform::DropEffect::kCopy);
    }
    void setWaitCursor(bool waiting) override { (void)waiting; }

private:
    AM_AGG_ViewMan& viewMan;
    fs::path folder;
};

class Player
{
public:
    Player(const PlayOptions& options)
        : options(options), menus(options.out / "menus.txt"), host(options.out / "host-calls.txt")
    {
        engine = std::make_unique<QuintarXR_AudioMan>(QuintarXR_AudioMan::kPluginID);
        engine->setTimerService(&timers);
        engine->engage();
        // Preset files load through the preset codec, as in the plug-in.
        AM_Presets::installPresetLoading(*engine);
        provider = std::make_unique<FollowingProvider>(engine.get(), host);
        if (!options.fixedWindow)
            provider->resize = [this](int32_t w, int32_t h) { resizeWindow(w, h); };
        AM_View_Controls::install();
        // The VST3 view's opening size; the skin replaces it.
        editor.createViewMan(*provider, 1200, 600);
        viewMan = editor.getViewMan();
        viewMan->setMenuPresenter(&menus);
        viewMan->setWorkArea({options.workWidth, options.workHeight, true});
        resizeWindow(editor.getWidth(), editor.getHeight());
        // A host that keeps its window gives the editor that room for good.
        if (options.fixedWindow)
            viewMan->setWindowArea(editor.getWidth(), editor.getHeight());
        viewMan->windowTick();
    }
    ~Player()
    {
        std::string tree;
        dumpTree(viewMan->getRootPane(), 0, tree);
        std::ofstream(options.out / "tree.txt") << tree;
        viewMan->windowAttached(nullptr);
        editor.close();
        provider.reset();
        engine.reset();
    }

    bool play(const std::string& line)
    {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        int x = 0, y = 0, count = 0;
        std::string letters, text;
        uint32_t modifiers = 0;
        if (kind == "tick" && words >> count && count >= 0 && count <= 100000)
        {
            for (int i = 0; i < count; ++i)
                viewMan->windowTick();
            return true;
        }
        if (kind == "press" && words >> x >> y)
        {
            words >> letters;
            if (!modifierWord(letters, modifiers))
                return false;
            viewMan->windowMouseDown(x, y, modifiers);
            return true;
        }
        if (kind == "drag" && words >> x >> y)
        {
            viewMan->windowMouseMove(x, y, true);
            return true;
        }
        if (kind == "release" && words >> x >> y)
        {
            viewMan->windowMouseUp(x, y);
            viewMan->windowTick();
            return true;
        }
        if (kind == "wheel" && words >> x >> y >> count)
        {
            viewMan->windowWheel(x, y, 0, count);
            return true;
        }
        if (kind == "menu" && words >> x >> y)
        {
            viewMan->windowMouseDown(x, y, AM_Platform::Modifier::kSecondary);
            viewMan->windowMouseUp(x, y);
            viewMan->windowTick();
            return true;
        }
        if (kind == "press-on" && words >> text)
        {
            words >> letters;
            AM_Point at;
            if (!modifierWord(letters, modifiers) || !middleOf(text, at))
                return false;
            viewMan->windowMouseDown(static_cast<int>(at.x), static_cast<int>(at.y), modifiers);
            viewMan->windowMouseUp(static_cast<int>(at.x), static_cast<int>(at.y));
            viewMan->windowTick();
            return true;
        }
        if (kind == "drag-on" && words >> text >> count)
            return dragOn(text, count);
        if (kind == "choose")
        {
            std::getline(words >> std::ws, menus.queued);
            return !menus.queued.empty();
        }
        if (kind == "type")
        {
            std::getline(words >> std::ws, text);
            viewMan->windowText(text);
            return true;
        }
        if (kind == "key" && words >> count)
        {
            viewMan->windowKey(count, 0);
            viewMan->windowTick();
            return true;
        }
        if (kind == "host-set")
            return hostSet(words);
        if (kind == "shot" && words >> text)
            return shot(text, words);
        if (kind == "library")
            return waitForLibrary();
        if (kind == "folder" && words >> text)
            return showFolder(text);
        if (kind == "expect-text" && words >> text)
        {
            std::string expected;
            std::getline(words >> std::ws, expected);
            return expectText(text, expected);
        }
        return false;
    }

private:
    // A window of the new size, shown afresh: what it had is gone.
    void resizeWindow(int32_t w, int32_t h)
    {
        if (!viewMan || w <= 0 || h <= 0)
            return;
        // The view manager lets go of the old window (its drop target
        // among it) before that window is freed.
        auto next = std::make_unique<PromiseFolderWindow>(w, h, *viewMan, options.promiseDir);
        viewMan->windowAttached(next.get());
        window = std::move(next);
        viewMan->windowExposed();
    }
    AM_ViewControl* control(const std::string& name) const
    {
        AM_ViewControl* root = viewMan->getRootPane();
        return root ? dynamic_cast<AM_ViewControl*>(root->findDescendant(name.c_str())) : nullptr;
    }
    // Control names hold no blanks in scripts: "_" stands for one.
    static std::string spaced(std::string name)
    {
        std::replace(name.begin(), name.end(), '_', ' ');
        return name;
    }
    bool middleOf(const std::string& name, AM_Point& at) const
    {
        const AM_ViewControl* found = control(spaced(name));
        if (!found)
        {
            std::fprintf(stderr, "editor_harness: no control '%s'\n", spaced(name).c_str());
            return false;
        }
        const AM_Rect& r = *found->getRect();
        const float scale = viewMan->getScale();
        at = {(r.x + r.w / 2) * scale + viewMan->getWindowOffset().x,
              (r.y + r.h / 2) * scale + viewMan->getWindowOffset().y};
        return true;
    }
    bool dragOn(const std::string& name, int up)
    {
        AM_Point at;
        if (!middleOf(name, at))
            return false;
        const int x = static_cast<int>(at.x);
        const int y = static_cast<int>(at.y);
        viewMan->windowMouseDown(x, y, 0);
        for (int step = 1; step <= 4; ++step)
            viewMan->windowMouseMove(x, y - up * step / 4, true);
        viewMan->windowMouseUp(x, y - up);
        viewMan->windowTick();
        return true;
    }
    bool hostSet(std::istringstream& words)
    {
        std::string module, name;
        float value = 0.0f;
        if (!(words >> module >> name >> value))
            return false;
        const ParamInfo* parameter = provider->findParameter(module.c_str(), name.c_str());
        if (!parameter)
            return false;
        // The adapter's part: the engine takes the value, then the editor
        // hears of it.
        const auto index = static_cast<int32_t>(parameter->ParamID);
        engine->setParameterValue(index, value, false);
        provider->extern_setParameter(index, &value, false);
        viewMan->windowTick();
        return true;
    }
    bool shot(const std::string& file, std::istringstream& words)
    {
        // The timer paints what changed; nothing else is redrawn, so what
        // the window would show is what the file shows.
        viewMan->windowTick();
        const AM_Platform::HeadlessWindow& screen = window->image();
        int x = 0, y = 0, w = screen.getWidth(), h = screen.getHeight();
        if (words >> x && !(words >> y >> w >> h))
            return false;
        return writeScreen(options.out / file, screen, x, y, w, h);
    }
    bool waitForLibrary()
    {
        ModulePresetList* library = provider->findModulePresetList("Presets");
        const std::shared_ptr<AM_Presets::Database> database =
            library ? library->getDatabase() : nullptr;
        if (!database)
        {
            std::fprintf(stderr, "editor_harness: the editor has no patch library\n");
            return false;
        }
        // The scan runs on its own thread; its state reaches the list on
        // the ticks.
        while (database->impl().isScanning())
            std::this_thread::yield();
        for (int tick = 0; tick < kLibraryTicks && !library->hasReadyDatabase(); ++tick)
            viewMan->windowTick();
        viewMan->windowTick();
        if (library->hasReadyDatabase())
            return true;
        std::fprintf(stderr, "editor_harness: the patch library did not get ready\n");
        return false;
    }
    bool showFolder(const std::string& treePath)
    {
        ModulePresetList* library = provider->findModulePresetList("Presets");
        PresetRootFolder* root = library ? library->getRoot() : nullptr;
        PresetFolder* folder = root ? root->findChildByPath(treePath, false) : nullptr;
        if (!folder)
        {
            std::fprintf(stderr, "editor_harness: the library has no folder '%s'\n",
                         treePath.c_str());
            return false;
        }
        library->selectFolder(folder, true);
        viewMan->windowTick();
        return true;
    }
    bool expectText(const std::string& name, const std::string& expected) const
    {
        const AM_ViewControl* found = control(spaced(name));
        const auto* label = dynamic_cast<const AM_View_Label*>(found);
        const auto* status = dynamic_cast<const AM_View_InfoDisplay*>(found);
        const char* shown =
            label ? label->getText() : (status ? status->getStatusText().c_str() : nullptr);
        if (shown && expected == shown)
            return true;
        std::fprintf(stderr, "editor_harness: '%s' shows '%s', not '%s'\n", spaced(name).c_str(),
                     shown ? shown : "(no label)", expected.c_str());
        return false;
    }

    // How many ticks a ready database's state may take to reach the list.
    static constexpr int kLibraryTicks = 100;

    const PlayOptions& options;
    ScriptedMenus menus;
    RecordingHost host;
    AM_Platform::ManualTimerService timers;
    std::unique_ptr<QuintarXR_AudioMan> engine;
    std::unique_ptr<FollowingProvider> provider;
    AM_FormatEditor editor;
    AM_AGG_ViewMan* viewMan = nullptr;
    std::unique_ptr<PromiseFolderWindow> window;
};

} // namespace

fs::path playOutFolder(int argc, char** argv)
{
    for (int i = 0; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--out")
            return argv[i + 1];
    return ".";
}

int runPlay(int argc, char** argv)
{
    PlayOptions options;
    if (!parse(argc, argv, options))
        return usage();
    std::error_code error;
    const fs::path data = fs::absolute(options.out) / "QuintarXR.data";
    if (options.noData)
        fs::remove_all(data, error);
    else if (!options.data.empty())
        fs::copy(options.data, data,
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing, error);
    if (!error && !options.promiseDir.empty())
        fs::create_directories(options.promiseDir, error);
    if (error)
    {
        std::fprintf(stderr, "editor_harness: cannot lay out %s\n", data.c_str());
        return 1;
    }
    Player player(options);
    for (const std::string& line : readEvents(options.events))
    {
        AM_STD::log("harness: %s", line.c_str());
        if (!player.play(line))
        {
            std::fprintf(stderr, "editor_harness: cannot play '%s'\n", line.c_str());
            return 1;
        }
    }
    return 0;
}

} // namespace EditorHarness
