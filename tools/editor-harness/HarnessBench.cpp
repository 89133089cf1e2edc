// The editor harness's bench command.
//
//   editor_harness bench --skin FRAGMENT [--params TABLE.json] [--size WxH]
//                  [--events "EVENT; ..."|SCRIPT] [--png FILE] [--out DIR]
//                  [--load-state STATE] [--dump-state STATE]
//
// FRAGMENT is a skin script (CONTROL, PARAMETER, PROPERTY, COLOUR lines;
// parent='root' places a control in the editor of WxH, 320x160 by default).
// TABLE names the modules and parameters the fragment binds, instead of an
// engine:
//   {"modules": [{"name": "Scope", "parameters": [
//       {"name": "Trace", "long": "Scope Trace", "type": 260, "min": 0,
//        "max": 512, "value": 0, "flags": 0, "fill": 255,
//        "u32": {"0": [2, 100]}, "f32": {"4": [48000.0]}, "bytes": {"8": [1]}},
//       {"name": "Src", "long": "Osc Source", "max": 2, "values": ["none", "LFO", "Env"]}]}],
//    "sources": ["none", "LFO 1"]}
// "type", "min", "max", "value" and "flags" are the descriptor's (a data
// block is "max" bytes, zeroed, then "fill", then the offset-keyed values);
// "values" name the values from "min" on; "sources" are the modulation
// sources a drop may name. Once the fragment is read the bench tells its
// controls that the view is ready, as an opening editor does. Events, one a line
// in a script file or separated by ";" ("#" starts a comment); points are
// window pixels, MODS letters of s Shift, r secondary, c Control, a Alt, or
// "mods=N" with the modifier word:
//   tick N                         N ticks of the 25 ms timer
//   press X Y [MODS], drag X Y, release X Y, wheel X Y STEP, key CODE
//   set MODULE NAME VALUE          the engine's value changes (the controls
//                                  are told)
//   fill MODULE NAME BYTE          every byte of a block becomes BYTE (told)
//   text MODULE NAME TEXT          a text block holds TEXT (quotes dropped,
//                                  escapes as in a state file; told)
//   ready                          the view is ready again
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
// A state file holds the engine's values after the events, one parameter a
// line in table order: "MODULE:NAME=VALUE" for a number, and for a text
// block "MODULE:NAME=\"TEXT\"" with backslash, quote and control characters
// escapes (\\, \", \n, \r, \t, \xHH); other data blocks are not part of
// it. --load-state sets the values of a state file (blank and "#" lines
// skipped) once the view is ready, as a preset loaded into the open editor
// does, and ticks once so that the controls take them; then the events play.
// --dump-state writes the state when the events are done. A state dumped,
// loaded into a fresh bench and dumped again reads the same.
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

#include <algorithm>
#include <cmath>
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
    fs::path loadState;
    fs::path dumpState;
    int width = 320;
    int height = 160;
};

int usage()
{
    std::fprintf(stderr, "usage: editor_harness bench --skin FRAGMENT [--params TABLE.json] "
                         "[--size WxH] [--events \"EVENT; ...\"|SCRIPT] [--png FILE] "
                         "[--out DIR] [--load-state STATE] [--dump-state STATE]\n");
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
        else if (key == "--load-state")
            options.loadState = value;
        else if (key == "--dump-state")
            options.dumpState = value;
        else if (key == "--size")
        {
            if (!readSize(value, 8192, options.width, options.height))
                return false;
        }
        else
            return false;
    }
    return argc % 2 == 0 && !options.skin.empty();
}

// The longest line a state file may hold.
constexpr size_t kMostStateLine = 1 << 20;

// A text block's text as a state file writes it, between quotes.
std::string escapedText(const std::vector<uint8_t>& block)
{
    std::string text = "\"";
    for (const uint8_t byte : block)
    {
        if (byte == 0)
            break;
        const char c = static_cast<char>(byte);
        if (c == '\\' || c == '"')
            text += {'\\', c};
        else if (c == '\n')
            text += "\\n";
        else if (c == '\r')
            text += "\\r";
        else if (c == '\t')
            text += "\\t";
        else if (byte < 0x20 || byte == 0x7F)
        {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned>(byte));
            text += hex;
        }
        else
            text += c;
    }
    return text + "\"";
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The text of a quoted, escaped state value; false for an unknown escape, a
// missing quote or a zero byte.
bool unescapedText(const std::string& quoted, std::string& text)
{
    if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"')
        return false;
    text.clear();
    for (size_t i = 1; i + 1 < quoted.size(); ++i)
    {
        char c = quoted[i];
        if (c == '"')
            return false;
        if (c == '\\')
        {
            if (i + 2 >= quoted.size())
                return false;
            const char e = quoted[++i];
            if (e == 'n')
                c = '\n';
            else if (e == 'r')
                c = '\r';
            else if (e == 't')
                c = '\t';
            else if (e == '\\' || e == '"')
                c = e;
            else if (e == 'x' && i + 3 < quoted.size() && hexDigit(quoted[i + 1]) >= 0 &&
                     hexDigit(quoted[i + 2]) >= 0)
            {
                c = static_cast<char>(hexDigit(quoted[i + 1]) * 16 + hexDigit(quoted[i + 2]));
                i += 2;
            }
            else
                return false;
        }
        if (c == 0)
            return false;
        text += c;
    }
    return true;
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
    void getValueString(int32_t index, const float* value, char* text, size_t bytes) override
    {
        const ParamInfo* info = getParamInfo(index, false);
        const float* shown = value ? value : static_cast<const float*>(getValuePointer(index));
        const std::vector<std::string>* names =
            info ? &valueNames[static_cast<size_t>(index)] : nullptr;
        if (!names || names->empty() || !shown || info->isDataBlock() ||
            !(*shown >= info->minValue))
        {
            AM_View_Interface::getValueString(index, value, text, bytes);
            return;
        }
        const auto entry = static_cast<size_t>(*shown - info->minValue);
        std::snprintf(text, bytes, "%s", entry < names->size() ? (*names)[entry].c_str() : "?");
    }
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

    // A text block holds the text, cut to its size less one and zero-filled
    // (told); false for a parameter that is no text block.
    bool setText(const std::string& module, const std::string& name, const std::string& text)
    {
        ParamInfo* info = findParameter(module.c_str(), name.c_str());
        if (!info || info->type != AM_ParamType::kTextBlock)
            return false;
        std::vector<uint8_t>& block = blocks[info->ParamID];
        if (block.empty())
            return false;
        std::fill(block.begin(), block.end(), uint8_t{0});
        std::memcpy(block.data(), text.data(), std::min(text.size(), block.size() - 1));
        extern_setParameter(static_cast<int32_t>(info->ParamID), block.data(), false);
        return true;
    }

    // The state: every number and text block of the table, in table order.
    std::string state()
    {
        std::string text;
        for (const ParamInfo& info : parameters)
        {
            const std::vector<uint8_t>& block = blocks[info.ParamID];
            if (info.isDataBlock() && info.type != AM_ParamType::kTextBlock)
                continue;
            text += nameOf(info) + "=";
            if (info.isDataBlock())
                text += escapedText(block);
            else
            {
                char number[64];
                std::snprintf(number, sizeof number, "%.9g",
                              static_cast<double>(values[info.ParamID]));
                text += number;
            }
            text += "\n";
        }
        return text;
    }

    // Sets one "MODULE:NAME=VALUE" line of a state file; false with a
    // message on standard error for a line it cannot take.
    bool loadStateLine(const std::string& line)
    {
        const size_t colon = line.find(':');
        const size_t equals = colon == std::string::npos ? colon : line.find('=', colon);
        if (equals == std::string::npos)
            return fail("a state line is not MODULE:NAME=VALUE");
        const std::string module = line.substr(0, colon);
        const std::string name = line.substr(colon + 1, equals - colon - 1);
        const std::string value = line.substr(equals + 1);
        const ParamInfo* info = findParameter(module.c_str(), name.c_str());
        if (!info)
            return fail("a state line names no parameter of the table");
        if (info->type == AM_ParamType::kTextBlock)
        {
            std::string text;
            if (!unescapedText(value, text))
                return fail("a state text is not a quoted, escaped text");
            return setText(module, name, text);
        }
        if (info->isDataBlock())
            return fail("a state line sets a data block");
        char* end = nullptr;
        const float number = std::strtof(value.c_str(), &end);
        if (value.empty() || !end || *end != 0 || !std::isfinite(number) ||
            number < info->minValue || number > info->maxValue)
            return fail("a state value is no number in the parameter's range");
        return setValue(module, name, number);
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
        valueNames.emplace_back();
        if (p.contains("values"))
        {
            if (!p["values"].is_array())
                return fail("\"values\" is not a list");
            for (const nlohmann::json& valueName : p["values"])
            {
                if (!valueName.is_string())
                    return fail("a value name is not a text");
                valueNames.back().push_back(valueName.get<std::string>());
            }
        }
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
    std::deque<std::vector<std::string>> valueNames;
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

// The lines of a state file that set something; false with a message on
// standard error for a file it cannot read or one too large to be a state.
bool readState(const fs::path& file, std::vector<std::string>& lines)
{
    std::error_code error;
    const auto size = fs::file_size(file, error);
    std::ifstream in(file, std::ios::binary);
    if (error || !in || size > kMostStateLine * 16)
    {
        std::fprintf(stderr, "editor_harness: cannot read the state %s\n", file.c_str());
        return false;
    }
    for (std::string line; std::getline(in, line);)
    {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.size() > kMostStateLine)
        {
            std::fprintf(stderr, "editor_harness: a line of %s is too long\n", file.c_str());
            return false;
        }
        if (!line.empty() && line.front() != '#')
            lines.push_back(line);
    }
    return true;
}

// Writes the state whole or not at all: into a temporary file beside it,
// renamed over it when complete.
bool writeState(const fs::path& file, BenchProvider& provider)
{
    const fs::path partial = fs::path(file.string() + ".partial");
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out << provider.state();
        out.flush();
        if (!out)
        {
            std::fprintf(stderr, "editor_harness: cannot write the state %s\n", file.c_str());
            return false;
        }
    }
    std::error_code error;
    fs::rename(partial, file, error);
    if (error)
    {
        fs::remove(partial, error);
        std::fprintf(stderr, "editor_harness: cannot write the state %s\n", file.c_str());
        return false;
    }
    return true;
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
        if (loaded)
            tellViewReady();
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
        if (kind == "text" && words >> module >> name)
        {
            std::string text;
            std::getline(words >> std::ws, text);
            if (text.size() < 2 || text.front() != '"')
                text = "\"" + text + "\"";
            std::string unescaped;
            return unescapedText(text, unescaped) && provider.setText(module, name, unescaped);
        }
        if (kind == "ready" && !(words >> name))
        {
            tellViewReady();
            return true;
        }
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
    // As the view manager does once an editor's skin is read: the root and
    // then every control hear that the view is ready.
    void tellViewReady()
    {
        AM_ViewControl* root = viewMan->getRootPane();
        if (!root)
            return;
        AM_Point offset = viewMan->getWindowOffset();
        root->receiveMessage(viewMan.get(), AM_ViewMsg::kViewInitialized, 0, &offset);
        root->sendMessage(AM_ViewKind::kControl, AM_ViewMsg::kViewInitialized, 0, &offset);
    }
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
    std::vector<std::string> stateLines;
    if (!options.loadState.empty() && !readState(options.loadState, stateLines))
        return 1;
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
        for (const std::string& line : stateLines)
            if (played && !provider.loadStateLine(line))
            {
                std::fprintf(stderr, "editor_harness: cannot load the state line '%s'\n",
                             line.c_str());
                played = false;
            }
        if (played && !stateLines.empty())
            played = bench.play("tick 1");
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
        if (played && !options.dumpState.empty() && !writeState(options.dumpState, provider))
            written = false;
    }
    return played && written ? 0 : 1;
}

} // namespace EditorHarness
