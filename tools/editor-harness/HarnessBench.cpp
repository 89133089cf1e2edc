// The editor harness's bench command.
//
//   editor_harness bench --skin FRAGMENT [--params TABLE.json] [--size WxH]
//                  [--events "EVENT; ..."|SCRIPT] [--png FILE] [--out DIR]
//
// FRAGMENT is a skin script (CONTROL, PARAMETER, PROPERTY, COLOUR lines;
// parent='root' places a control in the editor of WxH, 320x160 by default).
// TABLE names the modules and parameters the fragment binds, instead of an
// engine:
//   {"modules": [{"name": "Scope", "parameters": [
//       {"name": "Trace", "long": "Scope Trace", "type": 260, "min": 0,
//        "max": 512, "value": 0, "flags": 0, "fill": 255,
//        "u32": {"0": [2, 100]}, "f32": {"4": [48000.0]}, "bytes": {"8": [1]}}]}],
//    "sources": ["none", "LFO 1"]}
// "type", "min", "max", "value" and "flags" are the descriptor's (a data
// block is "max" bytes, zeroed, then "fill", then the offset-keyed values);
// "sources" are the modulation sources a drop may name. Events, one a line
// in a script file or separated by ";" ("#" starts a comment); points are
// window pixels, MODS letters of s Shift, r secondary, c Control, a Alt, or
// "mods=N" with the modifier word:
//   tick N                         N ticks of the 25 ms timer
//   press X Y [MODS], drag X Y, release X Y, wheel X Y STEP, key CODE
//   set MODULE NAME VALUE          the engine's value changes (the controls
//                                  are told)
//   fill MODULE NAME BYTE          every byte of a block becomes BYTE (told)
//   choose TEXT                    the next menu's entry of that text is
//                                  chosen (quotes around TEXT are dropped)
//   menu-dump                      prints the last menu's entries, joined
//                                  by ", ", on standard output, and writes
//                                  them to menus.txt ("[x]" before a ticked
//                                  one)
//   drop-source X Y NAME           the source is dropped on the control there
//   drop-param X Y MODULE NAME     the parameter is dropped there
// The frame goes to FILE (default DIR/frame.png); DIR receives log.txt,
// host-calls.txt (the editor's edits, "MODULE:NAME=VALUE" a line), menus.txt,
// tree.txt, skin.txt (the skin as the editor writes it), info.txt (the info
// records, "INDEX TITLE: TEXT" a line) and the data folder with the
// preferences file.
//
// Thread: the main thread plays the host's user-interface thread.
#include "tools/editor-harness/HarnessBench.h"

#include "AM_View/AM_AGG_ViewMan.h"
#include "AM_View/AM_PopupMenu.h"
#include "AM_View/AM_ViewControl.h"
#include "AM_View/AM_View_Interface.h"
#include "AM_View/Controls/AM_View_Controls.h"
#include "AudioModulesFrame/engine/AM_AudioManDescriptor.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/AM_AudioObject.h"
#include "AudioModulesFrame/framework/ParamInfo.h"
#include "platform/AM_EditorWindow.h"
#include "tools/editor-harness/HarnessCommon.h"
#include "tools/editor-harness/HarnessOpen.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace EditorHarness
{

namespace
{

namespace fs = std::filesystem;

// The largest data block a table may declare.
constexpr int64_t kMostBlockBytes = 1 << 24;

struct BenchOptions
{
    fs::path skin;
    fs::path params;
    std::string events;
    fs::path png;
    fs::path out = ".";
    int width = 320;
    int height = 160;
};

int usage()
{
    std::fprintf(stderr, "usage: editor_harness bench --skin FRAGMENT [--params TABLE.json] "
                         "[--size WxH] [--events \"EVENT; ...\"|SCRIPT] [--png FILE] "
                         "[--out DIR]\n");
    return 2;
}

bool parse(int argc, char** argv, BenchOptions& options)
{
    for (int i = 0; i + 1 < argc; i += 2)
    {
        const std::string key = argv[i];
        const std::string value = argv[i + 1];
        if (key == "--skin")
            options.skin = value;
        else if (key == "--params")
            options.params = value;
        else if (key == "--events")
            options.events = value;
        else if (key == "--png")
            options.png = value;
        else if (key == "--out")
            options.out = value;
        else if (key == "--size")
        {
            if (std::sscanf(value.c_str(), "%dx%d", &options.width, &options.height) != 2 ||
                options.width <= 0 || options.height <= 0 || options.width > 8192 ||
                options.height > 8192)
                return false;
        }
        else
            return false;
    }
    return argc % 2 == 0 && !options.skin.empty();
}

// The parameter table of the bench: the modules and parameters a JSON file
// declares, their values and blocks kept here, and every edit the editor
// sends written to host-calls.txt.
class BenchProvider : public AM_View_Interface
{
public:
    explicit BenchProvider(const fs::path& calls) : out(calls) {}

    // False with a message on standard error for a table it cannot read.
    bool read(const nlohmann::json& table)
    {
        if (!table.is_object())
            return fail("the parameter table is not an object");
        const nlohmann::json modules = table.value("modules", nlohmann::json::array());
        if (!modules.is_array())
            return fail("\"modules\" is not a list");
        for (const nlohmann::json& module : modules)
            if (!readModule(module))
                return false;
        const nlohmann::json sources = table.value("sources", nlohmann::json::array());
        if (!sources.is_array())
            return fail("\"sources\" is not a list");
        auto names = std::make_unique<AM_String32[]>(sources.size() + 1);
        for (size_t i = 0; i < sources.size(); ++i)
        {
            if (!sources[i].is_string())
                return fail("a source name is not a text");
            names[i] = sources[i].get<std::string>().c_str();
        }
        setModSourceNames(std::move(names));
        setModuleRecords(records);
        return true;
    }

    ParamInfo* getParamInfo(int32_t index, bool) override
    {
        return index >= 0 && static_cast<size_t>(index) < parameters.size()
                   ? &parameters[static_cast<size_t>(index)]
                   : nullptr;
    }
    int32_t getNumParameters(bool) override { return static_cast<int32_t>(parameters.size()); }
    const void* getValuePointer(int32_t index) override
    {
        if (index < 0 || static_cast<size_t>(index) >= values.size())
            return nullptr;
        std::vector<uint8_t>& block = blocks[static_cast<size_t>(index)];
        return block.empty() ? static_cast<const void*>(&values[static_cast<size_t>(index)])
                             : block.data();
    }
    void view_setParameter(int32_t index, const void* value) override
    {
        const ParamInfo* info = getParamInfo(index, false);
        if (!info || !value)
            return;
        std::vector<uint8_t>& block = blocks[static_cast<size_t>(index)];
        if (!block.empty())
        {
            std::memcpy(block.data(), value, block.size());
            out << nameOf(*info) << "=<" << block.size() << " bytes>\n";
        }
        else
        {
            values[static_cast<size_t>(index)] = *static_cast<const float*>(value);
            char text[64];
            std::snprintf(text, sizeof text, "%g",
                          static_cast<double>(values[static_cast<size_t>(index)]));
            out << nameOf(*info) << "=" << text << "\n";
        }
        out.flush();
        AM_View_Interface::view_setParameter(index, value);
    }
    void getProductInfo(ProcessDescription& descriptor) override
    {
        for (char* field : {descriptor.displayName, descriptor.productName, descriptor.name})
            std::snprintf(field, ProcessDescription::kNameBytes, "%s", "QuintarXR");
    }

    // The engine changes a value or fills a block; the controls are told.
    bool setValue(const std::string& module, const std::string& name, float value)
    {
        ParamInfo* info = findParameter(module.c_str(), name.c_str());
        if (!info || info->isDataBlock())
            return false;
        values[info->ParamID] = value;
        extern_setParameter(static_cast<int32_t>(info->ParamID), &value, false);
        return true;
    }
    bool fillBlock(const std::string& module, const std::string& name, int byte)
    {
        ParamInfo* info = findParameter(module.c_str(), name.c_str());
        if (!info || !info->isDataBlock() || byte < 0 || byte > 255)
            return false;
        std::vector<uint8_t>& block = blocks[info->ParamID];
        std::memset(block.data(), byte, block.size());
        extern_setParameter(static_cast<int32_t>(info->ParamID), block.data(), false);
        return true;
    }

private:
    static bool fail(const char* why)
    {
        std::fprintf(stderr, "editor_harness: %s\n", why);
        return false;
    }
    std::string nameOf(const ParamInfo& info)
    {
        const AM_ModuleInfo* module = getModuleInfo(info.moduleIndex);
        return std::string(module ? module->shortName : "?") + ":" + info.shortName;
    }
    bool readModule(const nlohmann::json& module)
    {
        if (!module.is_object() || !module.contains("name") || !module["name"].is_string())
            return fail("a module has no name");
        ModuleRecord record;
        std::snprintf(record.info.shortName, sizeof record.info.shortName, "%s",
                      module["name"].get<std::string>().c_str());
        std::snprintf(record.info.displayName, sizeof record.info.displayName, "%.23s",
                      record.info.shortName);
        record.info.moduleIndex = static_cast<int32_t>(records.size());
        record.flags = kModuleActive;
        records.push_back(record);
        const nlohmann::json list = module.value("parameters", nlohmann::json::array());
        if (!list.is_array())
            return fail("\"parameters\" is not a list");
        for (const nlohmann::json& parameter : list)
            if (!readParameter(parameter, record.info.moduleIndex))
                return false;
        return true;
    }
    bool readParameter(const nlohmann::json& p, int32_t module)
    {
        if (!p.is_object() || !p.contains("name") || !p["name"].is_string())
            return fail("a parameter has no name");
        const std::string name = p["name"].get<std::string>();
        const std::string longName = p.value("long", name);
        const auto type = p.value("type", 0u);
        const float minimum = p.value("min", 0.0f);
        const float maximum = p.value("max", 1.0f);
        const float value = p.value("value", minimum);
        parameters.emplace_back(name.c_str(), longName.c_str(), type, minimum, maximum, value, "");
        ParamInfo& info = parameters.back();
        info.ParamID = static_cast<uint32_t>(parameters.size() - 1);
        info.moduleIndex = module;
        info.localIndex = static_cast<int32_t>(parameters.size() - 1);
        info.flags = p.value("flags", 0u);
        values.push_back(value);
        blocks.emplace_back();
        if (!info.isDataBlock())
            return true;
        if (!(maximum >= 0.0f && maximum <= static_cast<float>(kMostBlockBytes)))
            return fail("a data block's size is out of range");
        std::vector<uint8_t>& block = blocks.back();
        block.assign(static_cast<size_t>(maximum), static_cast<uint8_t>(p.value("fill", 0)));
        return writeValues<uint32_t>(p, "u32", block) && writeValues<float>(p, "f32", block) &&
               writeValues<uint8_t>(p, "bytes", block);
    }
    // Writes the arrays of the key (offsets as keys) into the block; false
    // for anything that would land outside it.
    template <typename T>
    bool writeValues(const nlohmann::json& p, const char* key, std::vector<uint8_t>& block)
    {
        if (!p.contains(key))
            return true;
        if (!p[key].is_object())
            return fail("block values are not keyed by offsets");
        for (const auto& [offsetText, list] : p[key].items())
        {
            char* end = nullptr;
            const long long offset = std::strtoll(offsetText.c_str(), &end, 10);
            if (!end || *end != 0 || offset < 0 || !list.is_array() ||
                offset + static_cast<long long>(list.size() * sizeof(T)) >
                    static_cast<long long>(block.size()))
                return fail("block values lie outside the block");
            for (size_t i = 0; i < list.size(); ++i)
            {
                if (!list[i].is_number())
                    return fail("a block value is not a number");
                const T v = list[i].template get<T>();
                std::memcpy(block.data() + offset + static_cast<long long>(i * sizeof(T)), &v,
                            sizeof v);
            }
        }
        return true;
    }

    std::ofstream out;
    std::vector<ModuleRecord> records;
    std::deque<ParamInfo> parameters;
    std::deque<float> values;
    std::deque<std::vector<uint8_t>> blocks;
};

// Keeps the entries of every menu it is shown and answers the entry of the
// queued text.
class BenchMenus : public AM_PopupMenuPresenter
{
public:
    int32_t choose(const std::vector<AM_PopupMenuItem>& items, const AM_Point&) override
    {
        last.clear();
        ticked.clear();
        int32_t chosen = 0;
        for (const AM_PopupMenuItem& item : items)
        {
            if (item.separator)
                continue;
            last.push_back(item.text);
            ticked.push_back(item.checked);
            if (!item.disabled && !item.isSubMenu && item.text == queued && chosen == 0)
                chosen = item.command;
        }
        queued.clear();
        return chosen;
    }
    std::string queued;
    std::vector<std::string> last;
    std::vector<bool> ticked;
};

// The events of a script file, or of the option's text.
std::vector<std::string> readEvents(const std::string& events)
{
    std::vector<std::string> lines;
    std::error_code error;
    std::ifstream file;
    if (!events.empty() && fs::is_regular_file(events, error))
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

// MODS letters or "mods=N"; absent is no modifier.
bool readModifiers(std::istringstream& words, uint32_t& modifiers)
{
    std::string word;
    modifiers = 0;
    if (!(words >> word))
        return true;
    if (word.rfind("mods=", 0) == 0)
    {
        char* end = nullptr;
        const unsigned long value = std::strtoul(word.c_str() + 5, &end, 10);
        modifiers = static_cast<uint32_t>(value);
        return end && *end == 0 && value <= 0xFFFF;
    }
    return modifierWord(word, modifiers);
}

std::string unquoted(std::string text)
{
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        return text.substr(1, text.size() - 2);
    return text;
}

class Bench
{
public:
    Bench(const BenchOptions& options, BenchProvider& provider)
        : options(options), provider(provider), menuFile(options.out / "menus.txt")
    {
        viewMan = std::make_unique<AM_AGG_ViewMan>(&provider, AM_Rect{}, nullptr);
        ProcessDescription descriptor;
        provider.getProductInfo(descriptor);
        viewMan->setProductDescriptor(descriptor);
        viewMan->countEditorInRecord();
        viewMan->setMenuPresenter(&menus);
        const AM_Rect editor{0, 0, static_cast<float>(options.width),
                             static_cast<float>(options.height)};
        viewMan->registerControls();
        const fs::path fonts = fontsFolder({}, options.out);
        if (!fonts.empty())
            viewMan->setScriptPath(AM_ViewMan::kFontsFolder, fonts.string());
        const fs::path skin = fs::absolute(options.skin);
        viewMan->setScriptPath(AM_ViewMan::kScriptsFolder, skin.parent_path().string());
        viewMan->setScriptPath(AM_ViewMan::kMainScript, skin.string());
        viewMan->setUpTopControl(editor);
        if (AM_ViewControl* root = viewMan->getRootPane())
            root->showForLayer(true, kAllLayers, false);
        loaded = viewMan->loadSetup(skin.string(), 0, nullptr);
        // As an opening editor does: the stored preferences, then the rows
        // the editor and its controls offer, with their listeners.
        viewMan->readPreferences();
        viewMan->registerViewsPreferenceListeners();
        std::vector<const AM_PrefDefault*> offered;
        if (AM_ViewControl* root = viewMan->getRootPane())
            root->registerPreferenceListeners(true, offered);
        window = std::make_unique<AM_Platform::HeadlessEditorWindow>(options.width, options.height);
        viewMan->windowAttached(window.get());
        viewMan->setWindowRect(editor);
    }
    ~Bench()
    {
        std::string tree;
        dumpTree(viewMan->getRootPane(), 0, tree);
        std::ofstream(options.out / "tree.txt") << tree;
        std::string skin;
        viewMan->writeSetup(skin);
        std::ofstream(options.out / "skin.txt") << skin;
        std::ofstream info(options.out / "info.txt");
        for (int32_t i = 0; i < AM_ViewMan::kValueHints; ++i)
            if (const AM_ValueHint* record = viewMan->getValueHint(i))
                info << i << " " << record->longName << ": " << record->valueText << "\n";
        viewMan->windowAttached(nullptr);
        viewMan->beforeDelete();
        viewMan.reset();
    }
    Bench(const Bench&) = delete;
    Bench& operator=(const Bench&) = delete;

    bool isLoaded() const { return loaded; }

    bool play(const std::string& line)
    {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        int x = 0, y = 0, count = 0;
        uint32_t modifiers = 0;
        std::string module, name;
        float value = 0.0f;
        if (kind == "tick" && words >> count && count >= 0 && count <= 100000)
        {
            for (int i = 0; i < count; ++i)
                viewMan->windowTick();
            return true;
        }
        if (kind == "press" && words >> x >> y && readModifiers(words, modifiers))
        {
            viewMan->windowMouseDown(x, y, modifiers);
            return true;
        }
        if ((kind == "drag" || kind == "release") && words >> x >> y)
        {
            if (kind == "drag")
                viewMan->windowMouseMove(x, y, true);
            else
                viewMan->windowMouseUp(x, y);
            return true;
        }
        if (kind == "wheel" && words >> x >> y >> count)
        {
            viewMan->windowWheel(x, y, 0, count);
            return true;
        }
        if (kind == "key" && words >> count)
        {
            viewMan->windowKey(count, 0);
            return true;
        }
        if (kind == "set" && words >> module >> name >> value)
            return provider.setValue(module, name, value);
        if (kind == "fill" && words >> module >> name >> count)
            return provider.fillBlock(module, name, count);
        if (kind == "choose")
        {
            std::getline(words >> std::ws, name);
            menus.queued = unquoted(name);
            return !menus.queued.empty();
        }
        if (kind == "menu-dump")
            return dumpMenu();
        if (kind == "drop-source" && words >> x >> y)
        {
            std::getline(words >> std::ws, name);
            return drop(x, y, 0, unquoted(name).c_str(), nullptr);
        }
        if (kind == "drop-param" && words >> x >> y >> module >> name)
        {
            const ParamInfo* info = provider.findParameter(module.c_str(), name.c_str());
            auto index = info ? static_cast<int32_t>(info->ParamID) : -1;
            return info && drop(x, y, 4, nullptr, &index);
        }
        return false;
    }

    // The frame as the window shows it, after a whole redraw.
    bool writePicture(const fs::path& file)
    {
        viewMan->redrawAll();
        std::error_code error;
        if (file.has_parent_path())
            fs::create_directories(file.parent_path(), error);
        return writeFrame(file, *viewMan->getDrawingContext());
    }

private:
    bool dumpMenu()
    {
        std::string joined;
        std::string marked;
        for (size_t i = 0; i < menus.last.size(); ++i)
        {
            joined += (i == 0 ? "" : ", ") + menus.last[i];
            marked +=
                (i == 0 ? "" : ", ") + std::string(menus.ticked[i] ? "[x] " : "") + menus.last[i];
        }
        std::printf("%s\n", joined.c_str());
        menuFile << marked << "\n";
        menuFile.flush();
        return true;
    }
    bool drop(int x, int y, int32_t kind, const char* name, int32_t* index)
    {
        AM_ViewControl* root = viewMan->getRootPane();
        AM_ViewControl* target =
            root ? root->getControlInPoint({static_cast<float>(x), static_cast<float>(y)}, false,
                                           nullptr)
                 : nullptr;
        if (!target)
            return false;
        if (!target->canAcceptModSource(kind, name, index))
        {
            AM_STD::log("bench: %s refuses the drop", target->getName());
            return true;
        }
        target->assignModSource(kind, name, index);
        return true;
    }

    const BenchOptions& options;
    BenchProvider& provider;
    BenchMenus menus;
    std::ofstream menuFile;
    std::unique_ptr<AM_AGG_ViewMan> viewMan;
    std::unique_ptr<AM_Platform::HeadlessEditorWindow> window;
    bool loaded = false;
};

} // namespace

int runBench(int argc, char** argv)
{
    BenchOptions options;
    if (!parse(argc, argv, options))
        return usage();
    nlohmann::json table = nlohmann::json::object();
    if (!options.params.empty())
    {
        std::ifstream file(options.params);
        table = nlohmann::json::parse(file, nullptr, false);
        if (!file || table.is_discarded())
        {
            std::fprintf(stderr, "editor_harness: cannot read %s\n", options.params.c_str());
            return 1;
        }
    }
    AM_View_Controls::install();
    BenchProvider provider(options.out / "host-calls.txt");
    if (!provider.read(table))
        return 1;
    bool played = true;
    bool written = false;
    {
        Bench bench(options, provider);
        if (!bench.isLoaded())
        {
            std::fprintf(stderr, "editor_harness: cannot read %s\n", options.skin.c_str());
            played = false;
        }
        for (const std::string& event : readEvents(options.events))
        {
            if (!played)
                break;
            played = bench.play(event);
            if (!played)
                std::fprintf(stderr, "editor_harness: cannot play event '%s'\n", event.c_str());
        }
        const fs::path picture = options.png.empty() ? options.out / "frame.png" : options.png;
        written = bench.writePicture(picture);
        if (!written)
            std::fprintf(stderr, "editor_harness: cannot write %s\n", picture.c_str());
    }
    return played && written ? 0 : 1;
}

} // namespace EditorHarness
