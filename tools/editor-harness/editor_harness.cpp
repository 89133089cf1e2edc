// The editor harness: opens the editor's view manager headless over the
// product's engine and writes what happened: the log, the host's calls, the
// control tree and, when the editor closes, the product's preferences file.
//
//   editor_harness ports --engine FIXTURE --knobs N --events "EVENT; ..." [--out DIR]
//   editor_harness load --data DATA [--skin FILE] [--skin-editor] [--save-skin FILE]
//                  [--out DIR]
//   editor_harness tick [--data DATA] --events SCRIPT [--out DIR]
//   editor_harness dirty [--data DATA] [--scale S] --events "EVENT; ..." [--out DIR]
//   editor_harness skin-edit [--data DATA] --events SCRIPT [--save-skin FILE] [--out DIR]
//   editor_harness open --data DATA (--headless | --x11 [--hold]) [--ticks N] [--out DIR]
//   editor_harness fonts --dir FONTS
//   editor_harness host [--format vst2|vst3|aax] [--skin SKIN|--data DATA] [--scale S]
//                  [--events "EVENT; ..."|SCRIPT] [--dump-fxp FILE]
//                  [--engine-script SCRIPT --ticks N] [--out DIR]
//   editor_harness intercom --subject SUBJECT [--ticks N] [--out DIR]
//   editor_harness valuefmt --format None|Seconds --places P --values V,V,...
//   editor_harness play [--data DATA | --no-data] [--work-area WxH] --events ... [--out DIR]
//
// ports binds a row of knobs to one parameter and plays host and editor
// events.
// FIXTURE is a JSON file: {"engine": "QuintarXR", "parameter": {"published": P}}
// names the engine and the parameter every knob binds (by published index,
// or {"module": M, "name": N} by short names). Events:
//   host-set P V   the host sets published parameter P to V (parameter units)
//   edit K V       knob K (1 to N) is turned to V
// load reads the skin of the data folder DATA (its Scripts folder, the
// product's main script or FILE), in the skin editor's mode when asked, and
// writes it back to the file given; a skin that cannot be read (no such
// folder or file, an empty script) fails with exit status 1 and is not
// written back.
// tick plays a script file against the editor's tick, one event a line
// ("#" starts a comment):
//   intercom ADDRESSEES SUBJECT BODY   the audio side sends an InterCom message
//   tick N                             N ticks of the 25 ms timer
//   command CODE                       a four-character command ("mmCC")
// and writes each tick and each modal box it shows to log.txt.
// dirty paints into an off-screen context of the editor's size (320 × 160
// units, times the scale) and plays:
//   invalidate X Y W H   a rectangle joins the dirty region
//   dump-dirty           prints the region's rectangles, "x y w h" a line
//   paint                paints and empties the region
// then writes the whole editor as frame.png. With DATA, tick and dirty read
// its skin in the skin editor's mode, so that every control shows its frame.
// skin-edit reads the skin of DATA (or of the data folder a "data DIR" line
// of the script names, relative to the script) in the skin editor's mode
// and plays a script file, one event a line ("#" starts a comment; points
// in window pixels, MODS letters of s Shift, r secondary, c Control, a Alt):
//   grid on|off, first-click on|off, clone-mode N   the skin editor's settings
//   press X Y [MODS], drag X Y, release X Y         the mouse
//   select NAME, undo, redo                         the selection and history
//   rename NAME                                     the current control's rename
// then writes the skin to FILE and the undo history, one record a line with
// its group's records indented, to undo.txt; a skin that cannot be read
// fails with exit status 1, as for load.
// open opens the editor as a plug-in format does, with DATA as the data
// folder (its Scripts, Images and Fonts), in a window that keeps its picture
// in memory (--headless) or in an X11 child window of a window of its own on
// $DISPLAY (--x11; it prints "window 0x<id> mapped" once the window is
// shown, and with --hold waits for its standard input to close before it
// closes the editor), runs N ticks of the 25 ms timer (default 30) and
// writes the picture to frame.png and the InterCom messages the editor sent
// to intercom.txt.
// fonts prints the fonts a fonts folder offers, one name a line, and writes
// nothing.
// host opens the editor with its controls as a VST3 (or VST2) host sees it
// (the provider's edits normalised and clamped to 0..1; VST2 hears them as
// setParameterAutomated) over the skin folder SKIN (its Scripts folder with
// the product's main script, and its Fonts folder) and plays:
//   wheel X Y AMOUNT MODIFIERS   the wheel turns at a window point
//   tick N                       N ticks of the 25 ms timer
//   modulate M P DM DP DEPTH     a modulation assigner shows parameter DM:DP,
//                                set to DEPTH, as the depth on M:P
//   press X Y MODIFIERS, drag X Y, release X Y   the mouse at window points
//   double X Y MODIFIERS         a click, then a second one that makes it a
//                                double click
//   undo, redo                   the editor's undo and redo of its history
// The editor of 320 x 160 units is shown at the scale S (default 1), in a
// window S times as large. The host command then writes the editor as
// frame.png and the undo history's records, one name a line, as undo.txt.
// A data folder given with --data is its skin
// folder. The aax format plays the AAX editor over the product's AAX effect
// instead (HarnessAax.h: "aax-updated ID" and "tick N"; no skin needed). The events may be a script
// file, one event a line, whose "skin DIR" line names the skin (relative to the script) and whose
// "engine matrix" line gives the engine two matrix modules ("MM1" and "MM2") of its own and the
// sources "none", "LFO 1", "LFO 2", "Env 1" and "Env 2"; their values are written to matrix.txt, a
// line per module. With an engine script (engine_script.h) it then plays N ticks, each after the
// script's meter writes for that tick, and writes the editor after each
// tick as frame-00.png, frame-01.png, ...
// intercom has the audio side send the InterCom subject to the editor
// (600 × 400 units, no skin), runs N ticks (default 1) and writes the
// editor with the box it shows as frame.png.
// valuefmt prints the value display's text of each value, one a line, and
// writes nothing.
// play opens the editor as a plug-in format does and plays it as a musician
// would, with screenshots between the events (HarnessPlay.cpp).
// bench renders the controls of a skin fragment over a parameter table of
// its own, plays pointer, key, tick, value and drop events, answers menus by
// text and writes the frame (HarnessBench.cpp).
// DIR (default ".") receives log.txt, host-calls.txt, tree.txt and the data
// folder QuintarXR.data with the Support folder; the process's home and
// settings live in DIR too, so nothing of the user's is read or written.
//
// Thread: the main thread plays the host's user-interface thread.
#include "AM_Files/AM_SafeWrite.h"
#include "AM_View/AM_AGG_Context.h"
#include "AM_View/AM_AGG_ViewMan.h"
#include "AM_View/AM_Base_View_Interface.h"
#include "AM_View/AM_Colour.h"
#include "AM_View/AM_FontControl.h"
#include "AM_View/AM_RootView.h"
#include "AM_View/AM_UndoObject.h"
#include "AM_View/AM_ViewControl.h"
#include "AM_View/AM_ViewMan.h"
#include "AM_View/AM_View_EditMenus.h"
#include "AM_View/AM_View_IModalMessageBox.h"
#include "AM_View/Controls/AM_View_Controls.h"
#include "AM_View/Controls/AM_View_ValueDisplay.h"
#include "AudioModulesFrame/engine/AM_PluginDefinition.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "HarnessMatrix.h"
#include "modules/QuintarXR_AudioMan.h"
#include "platform/AM_ConfigValues.h"
#include "platform/AM_EditorWindow.h"
#include "platform/AM_Environment.h"
#include "platform/AM_TimerService.h"
#include "presets/AM_PresetLoading.h"
#include "tools/editor-harness/HarnessAax.h"
#include "tools/editor-harness/HarnessBench.h"
#include "tools/editor-harness/HarnessCommon.h"
#include "tools/editor-harness/HarnessOpen.h"
#include "tools/editor-harness/HarnessPlay.h"
#include "tools/editor-harness/HarnessRename.h"
#include "tools/editor-harness/HarnessScrollBar.h"
#include "tools/editor-harness/engine_script.h"
#include "tools/qxhost/QxHostOptions.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

namespace
{

namespace fs = std::filesystem;

FILE* g_log = nullptr;

void writeLogText(const char* text)
{
    if (g_log)
        std::fputs(text, g_log);
}

using EditorHarness::modifierWord;
using EditorHarness::RecordingHost;

const uint32_t kValueTypes[] = {0, 1, 2};
const AM_ViewPortDefinition kKnobPort[] = {{0, "value", 3, kValueTypes}};

// A control with one value port, as a knob has.
class HarnessKnob : public AM_ViewControl
{
public:
    HarnessKnob(AM_ViewMan* viewMan, const AM_Rect& rect) : AM_ViewControl(viewMan, rect)
    {
        setupColoursAndGraphics(0, 1, kKnobPort, 0, nullptr, 0, nullptr, 0, nullptr, false);
    }
    const char* getTypeName() const override { return "HarnessKnob"; }
};

// The pane that holds the knobs.
class HarnessPane : public AM_ViewControl
{
public:
    HarnessPane(AM_ViewMan* viewMan, const AM_Rect& rect) : AM_ViewControl(viewMan, rect)
    {
        setContainer(true);
        setupColoursAndGraphics(0, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, false);
    }
    const char* getTypeName() const override { return "HarnessPane"; }
};

struct Options
{
    std::string command;
    std::string engineFile;
    int knobs = 1;
    std::string events;
    std::string subject;
    fs::path out = ".";
    fs::path data;
    fs::path skin;
    fs::path saveSkin;
    fs::path dumpFxp;
    bool skinEditor = false;
    float scale = 1.0f;
    bool headless = false;
    bool x11 = false;
    bool hold = false;
    // --ticks; unset (-1) means 30 for open, 1 for intercom and none for host.
    int ticks = -1;
    std::string format;
    fs::path fonts;
    fs::path engineScript;
    int places = 0;
    std::string values;
    bool matrix = false; // the host command's engine has the fake matrix
};

int usage()
{
    std::fprintf(stderr,
                 "usage: editor_harness ports --engine FIXTURE --knobs N "
                 "--events \"host-set P V; edit K V\" [--out DIR]\n"
                 "       editor_harness load --data DATA [--skin FILE] [--skin-editor] "
                 "[--save-skin FILE] [--out DIR]\n"
                 "       editor_harness tick [--data DATA] --events SCRIPT [--out DIR]\n"
                 "       editor_harness dirty [--data DATA] [--scale S] --events "
                 "\"invalidate X Y W H; dump-dirty; paint\" [--out DIR]\n"
                 "       editor_harness open --data DATA (--headless | --x11 [--hold]) "
                 "[--ticks N] [--out DIR]\n"
                 "       editor_harness fonts --dir FONTS\n"
                 "       editor_harness host [--format vst2|vst3|aax] [--skin SKIN|--data DATA] "
                 "--events "
                 "\"wheel X Y A M; press X Y M; release X Y; tick N; "
                 "modulate M P DM DP D\" "
                 "[--engine-script SCRIPT --ticks N] [--dump-fxp FILE] [--out DIR]\n"
                 "       editor_harness skin-edit [--data DATA] --events SCRIPT "
                 "[--save-skin FILE] [--out DIR]\n"
                 "       editor_harness intercom --subject SUBJECT [--ticks N] [--out DIR]\n"
                 "       editor_harness valuefmt --format None|Seconds --places P "
                 "--values V,V,...\n");
    return 2;
}

bool parseOptions(int argc, char** argv, Options& options)
{
    if (argc < 2)
        return false;
    options.command = argv[1];
    for (int i = 2; i < argc; ++i)
    {
        const std::string key = argv[i];
        if (key == "--skin-editor" || key == "--headless" || key == "--x11" || key == "--hold")
        {
            (key == "--skin-editor" ? options.skinEditor
             : key == "--headless"  ? options.headless
             : key == "--x11"       ? options.x11
                                    : options.hold) = true;
            continue;
        }
        if (i + 1 >= argc)
            return false;
        const std::string value = argv[++i];
        // A number option's value is a finite number, a whole one where a
        // count is meant: "2x" or "many" is refused rather than read as 2
        // or 0.
        const auto number = [&value, &key](auto& out, bool whole)
        {
            double read = 0.0;
            try
            {
                read = qxhost::parseNumber(value, key.c_str());
            }
            catch (const std::string&)
            {
                return false;
            }
            if (whole && (read != std::floor(read) || std::fabs(read) > 1e9))
                return false;
            out = static_cast<std::remove_reference_t<decltype(out)>>(read);
            return true;
        };
        bool read = true;
        if (key == "--engine")
            options.engineFile = value;
        else if (key == "--knobs")
            read = number(options.knobs, true);
        else if (key == "--events")
            options.events = value;
        else if (key == "--out")
            options.out = value;
        else if (key == "--data")
            options.data = value;
        else if (key == "--skin")
            options.skin = value;
        else if (key == "--save-skin")
            options.saveSkin = value;
        else if (key == "--dump-fxp")
            options.dumpFxp = value;
        else if (key == "--scale")
            read = number(options.scale, false);
        else if (key == "--ticks")
            // A negative count would be taken for an unset one (the
            // command's default).
            read = number(options.ticks, true) && options.ticks >= 0;
        else if (key == "--format")
            options.format = value;
        else if (key == "--dir")
            options.fonts = value;
        else if (key == "--subject")
            options.subject = value;
        else if (key == "--engine-script")
            options.engineScript = value;
        else if (key == "--places")
            read = number(options.places, true);
        else if (key == "--values")
            options.values = value;
        else
            return false;
        if (!read)
            return false;
    }
    if (options.command == "ports")
        return !options.engineFile.empty() && options.knobs > 0 && options.knobs <= 256;
    if (options.command == "fonts")
        return !options.fonts.empty();
    if (options.command == "valuefmt")
        return !options.format.empty() && !options.values.empty() && options.places >= 0 &&
               options.places <= AM_View_ValueDisplay::kMaxDecimalPlaces;
    if (options.ticks < 0)
        options.ticks = options.command == "open" ? 30 : options.command == "intercom" ? 1 : 0;
    if (options.command == "host")
        return (!options.skin.empty() || !options.events.empty() || !options.dumpFxp.empty()) &&
               options.ticks >= 0 && options.ticks <= 1000 &&
               (options.ticks == 0 || !options.engineScript.empty()) && options.scale >= 0.25f &&
               options.scale <= 4.0f;
    if (options.command == "intercom")
        return !options.subject.empty() && options.ticks <= 100000;
    if (options.command == "tick" || options.command == "dirty" || options.command == "skin-edit")
        return !options.events.empty() && options.scale >= 0.25f && options.scale <= 4.0f;
    if (options.command == "open")
        return !options.data.empty() && options.headless != options.x11 && options.ticks >= 0 &&
               options.ticks <= 100000;
    return options.command == "load" && (!options.data.empty() || !options.skin.empty());
}

// A private home and data folder inside the output folder.
bool prepareFolders(const fs::path& out)
{
    const fs::path home = fs::absolute(out) / "home";
    std::error_code error;
    fs::create_directories(home / ".config", error);
    fs::create_directories(fs::absolute(out) / "QuintarXR.data" / "Data", error);
    AM_setEnvironment("HOME", home.c_str());
    AM_setEnvironment("XDG_CONFIG_HOME", (home / ".config").c_str());
    AM_setEnvironment("XDG_DATA_HOME", (home / ".local/share").c_str());
    AM_setEnvironment("XDG_DESKTOP_DIR", (home / "Desktop").c_str());
    AM_Platform::setMachineConfigRoot((home / "machine").string());
    return AM_Platform::writeConfigValue(AM_Platform::ConfigScope::User, "VEXO/QuintarXR",
                                         "DataPath",
                                         (fs::absolute(out) / "QuintarXR.data").string());
}

// Plays one event; false with a message for one it cannot read.
bool play(const std::string& event, QuintarXR_AudioMan& engine, AM_View_Interface& provider,
          std::vector<HarnessKnob*>& knobs)
{
    std::istringstream words(event);
    std::string kind;
    int32_t number = 0;
    float value = 0.0f;
    if (!(words >> kind))
        return true;
    if (!(words >> number >> value))
    {
        std::fprintf(stderr, "editor_harness: cannot read event '%s'\n", event.c_str());
        return false;
    }
    if (kind == "host-set")
    {
        // The adapter's part: the engine takes the value, then the editor
        // hears of it by its published index.
        engine.setParameterValue(number, value, true);
        provider.extern_setParameter(number, &value, true);
        return true;
    }
    if (kind == "edit" && number >= 1 && number <= static_cast<int32_t>(knobs.size()))
    {
        knobs[static_cast<size_t>(number - 1)]->changeParameterValue(0, &value);
        return true;
    }
    std::fprintf(stderr, "editor_harness: unknown event '%s'\n", event.c_str());
    return false;
}

// The parameter the fixture names, or null.
ParamInfo* fixtureParameter(const nlohmann::json& fixture, AM_View_Interface& provider)
{
    const nlohmann::json& parameter = fixture.value("parameter", nlohmann::json::object());
    if (parameter.contains("published") && parameter["published"].is_number_integer())
        return provider.getParamInfo(parameter["published"].get<int32_t>(), true);
    if (parameter.contains("module") && parameter.contains("name") &&
        parameter["module"].is_string() && parameter["name"].is_string())
        return provider.findParameter(parameter["module"].get<std::string>().c_str(),
                                      parameter["name"].get<std::string>().c_str());
    return nullptr;
}

// An open editor over the product's engine.
struct Session
{
    explicit Session(const Options& options)
    {
        engine = std::make_unique<QuintarXR_AudioMan>(QuintarXR_AudioMan::kPluginID);
        engine->setTimerService(&timers);
        engine->engage();
        // A program file holds the state the preset codec writes, as in the
        // plug-in.
        if (!options.dumpFxp.empty())
            AM_Presets::installPresetLoading(*engine);
        host = std::make_unique<RecordingHost>(options.out / "host-calls.txt");
        if (options.matrix)
            provider = std::make_unique<HarnessMatrixProvider>(engine.get(), host.get());
        else
            provider = std::make_unique<AM_Base_View_Interface>(engine.get(), host.get());
        viewMan = std::make_unique<AM_AGG_ViewMan>(provider.get(), AM_Rect{}, nullptr);
        viewMan->setClock([this] { return clockNs; });
        ProcessDescription descriptor;
        provider->getProductInfo(descriptor);
        viewMan->setProductDescriptor(descriptor);
        viewMan->countEditorInRecord();
    }
    // Writes the tree (also to standard output when asked), then closes the
    // editor as a format does.
    void close(const Options& options, bool printTree = true)
    {
        std::string tree;
        dumpTree(viewMan->getRootPane(), 0, tree);
        if (printTree)
            std::fputs(tree.c_str(), stdout);
        std::ofstream(options.out / "tree.txt") << tree;
        viewMan->beforeDelete();
        viewMan.reset();
        provider.reset();
        engine.reset();
    }

    // A press of the script: every press is a click of its own, a second
    // after the one before, so that two presses on one point never become
    // a double click however fast the script plays.
    void press(AM_Point& point, uint32_t modifiers)
    {
        clockNs += kSecondNs;
        viewMan->handleMouseDown(point, modifiers);
    }

    static constexpr uint64_t kSecondNs = 1000000000;
    uint64_t clockNs = 0; // the view manager's clock of press timing
    AM_Platform::ManualTimerService timers;
    std::unique_ptr<QuintarXR_AudioMan> engine;
    std::unique_ptr<RecordingHost> host;
    std::unique_ptr<AM_Base_View_Interface> provider;
    std::unique_ptr<AM_AGG_ViewMan> viewMan;
};

int runPorts(const Options& options, const nlohmann::json& fixture)
{
    Session session(options);
    AM_ViewMan& viewMan = *session.viewMan;
    ParamInfo* parameter = fixtureParameter(fixture, *session.provider);
    if (!parameter)
        std::fprintf(stderr, "editor_harness: the fixture's parameter is not in the engine\n");
    auto* pane = new HarnessPane(&viewMan, {0, 0, 60.0f * options.knobs, 60});
    viewMan.addControl(pane, nullptr);
    pane->showForLayer(true, kAllLayers, false);
    std::vector<HarnessKnob*> knobs;
    for (int k = 0; k < options.knobs; ++k)
    {
        knobs.push_back(new HarnessKnob(&viewMan, {6.0f + 60.0f * k, 6, 48, 48}));
        pane->addChild(knobs.back(), kAllLayers, true);
        knobs.back()->connectParameterPort(0, parameter);
    }

    bool played = parameter != nullptr;
    std::istringstream events(options.events);
    for (std::string event; played && std::getline(events, event, ';');)
        played = play(event, *session.engine, *session.provider, knobs);
    session.close(options);
    return played ? 0 : 1;
}

// Reads the skin of the options as an editor opening does, into a top
// control of the rectangle. False, with a line on standard error, when the
// skin's main script cannot be read (a missing data folder or skin file, an
// empty script): the editor then shows its own message in place of the skin.
bool readSkin(AM_ViewMan& viewMan, const Options& options, const AM_Rect& top, bool skinEditor)
{
    viewMan.registerControls();
    viewMan.setEditorSession(skinEditor);
    // A skin folder is laid out as the data folder is.
    const fs::path folder = fs::is_directory(options.skin) ? options.skin : options.data;
    if (!folder.empty())
        viewMan.setScriptPath(AM_ViewMan::kFontsFolder, (fs::absolute(folder) / "Fonts").string());
    if (!options.skin.empty() && !fs::is_directory(options.skin))
    {
        viewMan.setScriptPath(AM_ViewMan::kScriptsFolder,
                              fs::absolute(options.skin).parent_path().string());
        viewMan.setScriptPath(AM_ViewMan::kMainScript, fs::absolute(options.skin).string());
    }
    else if (!folder.empty())
    {
        viewMan.setScriptPath(AM_ViewMan::kScriptsFolder,
                              (fs::absolute(folder) / "Scripts").string());
        const std::string main = std::string(viewMan.getProductDescriptor().name) + ".txt";
        viewMan.addScriptPath(AM_ViewMan::kMainScript, main.c_str());
    }
    viewMan.setUpTopControl(top);
    if (AM_ViewControl* root = viewMan.getRootPane())
        root->showForLayer(true, kAllLayers, false);
    const std::string* main = viewMan.getScriptPath(AM_ViewMan::kMainScript);
    if (!main || viewMan.loadSetup(*main, skinEditor ? 1 : 0, nullptr))
        return true;
    std::fprintf(stderr, "editor_harness: cannot read the skin %s\n", main->c_str());
    return false;
}

// Writes the skin to the file; false, with a line on standard error, when
// it cannot be written (a folder that is not there, a folder in its place).
bool saveSkinTo(AM_ViewMan& viewMan, const fs::path& target)
{
    viewMan.setCurrentSetupPath(target.string());
    if (viewMan.saveSetup())
        return true;
    std::fprintf(stderr, "editor_harness: cannot write the skin to %s\n", target.c_str());
    return false;
}

// Reads the skin as an editor opening does, and writes it back when asked.
int runLoad(const Options& options)
{
    Session session(options);
    AM_ViewMan& viewMan = *session.viewMan;
    // A skin that cannot be read is no skin loaded, and the editor's own
    // message in its place is not written back as one.
    bool saved = readSkin(viewMan, options, {0, 0, 1200, 600}, options.skinEditor);
    if (saved && !options.saveSkin.empty())
    {
        saved = saveSkinTo(viewMan, fs::absolute(options.saveSkin));
    }
    session.close(options);
    return saved ? 0 : 1;
}

// The four characters of a command code, first character in the most
// significant byte.
bool commandCode(const std::string& text, uint32_t& code)
{
    if (text.size() != 4)
        return false;
    code = 0;
    for (const char c : text)
        code = code << 8 | static_cast<unsigned char>(c);
    return true;
}

// Plays one line of a tick script; false with a message for one it cannot
// read.
bool playTickLine(const std::string& line, Session& session, int& ticks)
{
    std::istringstream words(line);
    std::string kind;
    if (!(words >> kind) || kind[0] == '#')
        return true;
    AM_ViewMan& viewMan = *session.viewMan;
    if (kind == "intercom")
    {
        std::string addressees, subject, body;
        if (!(words >> addressees >> subject))
            return false;
        std::getline(words >> std::ws, body);
        session.engine->messageToInterCom(addressees.c_str(), subject.c_str(), body.c_str());
        return true;
    }
    if (kind == "tick")
    {
        int count = 0;
        if (!(words >> count) || count < 0 || count > 100000)
            return false;
        for (int i = 0; i < count; ++i)
        {
            const AM_View_IModalMessageBox* before = viewMan.getCurrentModalBox();
            AM_STD::log("harness: tick %d", ++ticks);
            viewMan.timer();
            const AM_View_IModalMessageBox* shown = viewMan.getCurrentModalBox();
            if (shown && shown != before)
                AM_STD::log("harness: tick %d shows box '%s' with '%s'", ticks,
                            shown->getHeadline().c_str(), shown->getMessage().c_str());
        }
        return true;
    }
    uint32_t code = 0;
    std::string text;
    if (kind == "command" && words >> text && commandCode(text, code))
    {
        AM_STD::log("harness: command %s", text.c_str());
        viewMan.performCommand(code, nullptr);
        return true;
    }
    return false;
}

// Plays a script file against the tick.
int runTick(const Options& options)
{
    std::ifstream script(options.events);
    if (!script)
    {
        std::fprintf(stderr, "editor_harness: cannot read %s\n", options.events.c_str());
        return 1;
    }
    Session session(options);
    // Ticks played on the editor's own message, in place of a skin that
    // cannot be read, would report the skin's run as played.
    if (!readSkin(*session.viewMan, options, {0, 0, 1200, 600}, !options.data.empty()))
    {
        session.close(options, false);
        return 1;
    }
    int ticks = 0;
    bool played = true;
    for (std::string line; played && std::getline(script, line);)
    {
        played = playTickLine(line, session, ticks);
        if (!played)
            std::fprintf(stderr, "editor_harness: cannot read line '%s'\n", line.c_str());
    }
    session.close(options);
    return played ? 0 : 1;
}

// Plays dirty-region events against an editor painting off-screen, then
// writes the whole editor as frame.png.
int runDirty(const Options& options)
{
    constexpr AM_Rect kEditor{0, 0, 320, 160};
    Session session(options);
    AM_AGG_ViewMan& viewMan = *session.viewMan;
    if (!readSkin(viewMan, options, kEditor, !options.data.empty()))
    {
        session.close(options, false);
        return 1;
    }
    const AM_Rect window{0, 0, kEditor.w * options.scale, kEditor.h * options.scale};
    AM_Platform::HeadlessEditorWindow headless(static_cast<int>(window.w),
                                               static_cast<int>(window.h));
    viewMan.windowAttached(&headless);
    const fs::path fonts = fontsFolder(options.data, options.out);
    if (!fonts.empty())
        viewMan.setScriptPath(AM_ViewMan::kFontsFolder, fonts.string());
    viewMan.setWindowRect(window);
    viewMan.setScale(options.scale);
    viewMan.draw(nullptr);

    bool played = true;
    std::istringstream events(options.events);
    for (std::string event; played && std::getline(events, event, ';');)
    {
        std::istringstream words(event);
        std::string kind;
        AM_Rect r;
        if (!(words >> kind))
            continue;
        if (kind == "invalidate" && words >> r.x >> r.y >> r.w >> r.h)
        {
            viewMan.invalidateRect(&r);
        }
        else if (kind == "dump-dirty")
        {
            for (int32_t slot = 0; slot < AM_ViewMan::kDirtySlots; ++slot)
            {
                const AM_Rect& d = viewMan.getDirtySlot(slot);
                if (d.w * d.h >= 1.0f)
                    std::printf("%g %g %g %g\n", static_cast<double>(d.x), static_cast<double>(d.y),
                                static_cast<double>(d.w), static_cast<double>(d.h));
            }
        }
        else if (kind == "paint")
        {
            viewMan.draw(nullptr);
        }
        else
        {
            std::fprintf(stderr, "editor_harness: cannot read event '%s'\n", event.c_str());
            played = false;
        }
    }
    viewMan.redrawAll();
    const bool written = writeFrame(options.out / "frame.png", *viewMan.getDrawingContext());
    if (!written)
        std::fprintf(stderr, "editor_harness: cannot write frame.png\n");
    session.close(options, false);
    return played && written ? 0 : 1;
}

bool switchWord(std::istringstream& words, bool& on)
{
    std::string word;
    if (!(words >> word) || (word != "on" && word != "off"))
        return false;
    on = word == "on";
    return true;
}

// Plays one line of a skin-edit script; false for one it cannot read.
bool playSkinEditLine(const std::string& line, Session& session)
{
    AM_ViewMan& viewMan = *session.viewMan;
    std::istringstream words(line);
    std::string kind;
    if (!(words >> kind) || kind[0] == '#' || kind == "data")
        return true;
    auto* root = dynamic_cast<AM_RootView*>(viewMan.getRootView());
    bool on = false;
    int mode = 0;
    AM_Point point;
    if (kind == "grid" && root && switchWord(words, on))
        root->setGridOn(on);
    else if (kind == "first-click" && switchWord(words, on))
        viewMan.setFirstClickEnabled(on);
    else if (kind == "clone-mode" && words >> mode && mode >= 0 &&
             mode < AM_RootView::kOfferedCloneModes)
        viewMan.setCloneMode(static_cast<uint32_t>(mode));
    else if (kind == "press" && words >> point.x >> point.y)
    {
        std::string letters;
        words >> letters;
        uint32_t modifiers = 0;
        if (!modifierWord(letters, modifiers))
            return false;
        session.press(point, modifiers);
    }
    else if (kind == "drag" && words >> point.x >> point.y)
        viewMan.handleMouseDrag(point);
    else if (kind == "release" && words >> point.x >> point.y)
        viewMan.handleMouseUp(point);
    else if (kind == "select")
    {
        std::string name;
        std::getline(words >> std::ws, name);
        AM_ViewControl* root = viewMan.getRootPane();
        viewMan.selectControl(
            root ? dynamic_cast<AM_ViewControl*>(root->findDescendant(name.c_str())) : nullptr,
            true);
    }
    else if (kind == "rename")
    {
        std::string name;
        std::getline(words >> std::ws, name);
        return playRename(*session.viewMan, name);
    }
    else if (kind == "undo")
        viewMan.undo();
    else if (kind == "redo")
        viewMan.redo();
    else
        return false;
    return true;
}

// The records of the history, a line each, a group's records indented.
void dumpUndo(const AM_UndoObject* record, int depth, std::string& text)
{
    for (; record; record = record->getNextRecord())
    {
        text += std::string(static_cast<size_t>(depth) * 2, ' ') + record->getName() +
                (record->isDone() ? "\n" : " (undone)\n");
        dumpUndo(record->getFirstChildRecord(), depth + 1, text);
    }
}

// The data folder a "data DIR" line of the script names, relative to the
// script's folder; empty when there is none.
fs::path scriptDataFolder(const fs::path& script)
{
    std::ifstream file(script);
    for (std::string line; std::getline(file, line);)
    {
        std::istringstream words(line);
        std::string kind, folder;
        if (words >> kind && kind == "data" && words >> folder)
            return fs::absolute(script).parent_path() / folder;
    }
    return {};
}

// Plays a skin-edit script against the skin read in the skin editor's mode,
// then writes the skin and the undo history.
int runSkinEdit(Options options)
{
    std::ifstream script(options.events);
    if (!script)
    {
        std::fprintf(stderr, "editor_harness: cannot read %s\n", options.events.c_str());
        return 1;
    }
    if (options.data.empty())
        options.data = scriptDataFolder(options.events);
    if (options.data.empty())
    {
        std::fprintf(stderr, "editor_harness: skin-edit needs --data or a data line\n");
        return 1;
    }
    // The skin's controls are the real ones, with their ports, so that
    // clones are bound by the clone mode.
    AM_View_Controls::install();
    Session session(options);
    AM_ViewMan& viewMan = *session.viewMan;
    // Edits played on the editor's own message, in place of a skin that
    // cannot be read, would be saved as the skin.
    if (!readSkin(viewMan, options, {0, 0, 1200, 600}, true))
    {
        session.close(options, false);
        return 1;
    }
    viewMan.setEditMode(true);
    bool played = true;
    for (std::string line; played && std::getline(script, line);)
    {
        played = playSkinEditLine(line, session);
        if (!played)
            std::fprintf(stderr, "editor_harness: cannot read line '%s'\n", line.c_str());
    }
    std::string history;
    dumpUndo(viewMan.getUndoHistory(), 0, history);
    std::ofstream(options.out / "undo.txt") << history;
    bool saved = true;
    if (played && !options.saveSkin.empty())
    {
        const fs::path target = fs::absolute(options.saveSkin);
        std::error_code error;
        fs::create_directories(target.parent_path(), error);
        saved = saveSkinTo(viewMan, target);
    }
    session.close(options, false);
    return played && saved ? 0 : 1;
}

// Prints the fonts of a fonts folder in the order the font list holds them.
int runFonts(const Options& options)
{
    if (!fs::is_directory(options.fonts))
    {
        std::fprintf(stderr, "editor_harness: %s is not a folder\n", options.fonts.c_str());
        return 1;
    }
    AM_FontControl::clearFontList();
    AM_FontControl::discoverFonts(options.fonts.string(), 0);
    for (AM_Tree* font = AM_FontControl::getFontList(); font; font = font->getNext())
        std::printf("%s\n", font->getName());
    AM_FontControl::clearFontList();
    return 0;
}

// Plays one event of the host command; false with a message for one it
// cannot read.
bool playHostEvent(const std::string& event, Session& session)
{
    std::istringstream words(event);
    std::string kind;
    if (!(words >> kind))
        return true;
    AM_ViewMan& viewMan = *session.viewMan;
    AM_Point point;
    float amount = 0.0f;
    uint32_t modifiers = 0;
    int32_t count = 0;
    std::string module, name, depthModule, depthName;
    float depth = 0.0f;
    if (kind == "wheel" && words >> point.x >> point.y >> amount >> modifiers)
    {
        viewMan.handleMouseWheel(point, modifiers, amount);
        return true;
    }
    if (kind == "tick" && words >> count && count >= 0 && count <= 100000)
    {
        for (int32_t i = 0; i < count; ++i)
            viewMan.timer();
        return true;
    }
    if (kind == "press" && words >> point.x >> point.y >> modifiers)
    {
        session.press(point, modifiers);
        return true;
    }
    if (kind == "double" && words >> point.x >> point.y >> modifiers)
    {
        // The press converts its point in place: each call gets the
        // window point.
        const AM_Point at = point;
        session.press(point, modifiers);
        viewMan.handleMouseUp(at);
        viewMan.handleDoubleClick(at, modifiers);
        viewMan.handleMouseUp(at);
        return true;
    }
    if (kind == "drag" && words >> point.x >> point.y)
    {
        viewMan.handleMouseDrag(point);
        return true;
    }
    if (kind == "release" && words >> point.x >> point.y)
    {
        viewMan.handleMouseUp(point);
        return true;
    }
    if (kind == "undo" || kind == "redo")
    {
        viewMan.endUndo();
        if (kind == "undo")
            viewMan.undo();
        else
            viewMan.redo();
        return true;
    }
    if (kind == "modulate" && words >> module >> name >> depthModule >> depthName >> depth)
    {
        AM_View_Interface& provider = *session.provider;
        const ParamInfo* destination = provider.findParameter(module.c_str(), name.c_str());
        ParamInfo* shown = provider.findParameter(depthModule.c_str(), depthName.c_str());
        if (destination && shown)
        {
            session.engine->setParameterValue(static_cast<int32_t>(shown->ParamID), depth, false);
            viewMan.sendMessage(AM_ViewKind::kControl, AM_ViewMsg::kModulationDisplay,
                                destination->ParamID, shown);
            return true;
        }
    }
    std::fprintf(stderr, "editor_harness: cannot read event '%s'\n", event.c_str());
    return false;
}

// The ticks of an engine script: the audio side's meter writes, then one
// tick of the editor (which redraws what changed), then the frame.
bool playEngineScript(const Options& options, Session& session)
{
    std::vector<EditorHarness::MeterWrite> writes;
    if (!EditorHarness::readEngineScript(options.engineScript, writes))
        return false;
    AM_AGG_ViewMan& viewMan = *session.viewMan;
    viewMan.redrawAll();
    for (int tick = 0; tick < options.ticks; ++tick)
    {
        if (!EditorHarness::applyEngineScript(*session.engine, writes, tick, options.ticks))
            return false;
        viewMan.timer();
        char name[32];
        std::snprintf(name, sizeof name, "frame-%02d.png", tick);
        if (!writeFrame(options.out / name, *viewMan.getDrawingContext()))
        {
            std::fprintf(stderr, "editor_harness: cannot write %s\n", name);
            return false;
        }
    }
    return true;
}

// When the events name a script file, its lines become the events: "skin
// DIR" names the skin folder (relative to the script) unless --skin did,
// "engine matrix" gives the engine the fake matrix, "#" starts a comment.
// False with a message when there is no skin.
bool readHostScript(Options& options)
{
    std::error_code error;
    const fs::path script = options.events;
    if (fs::is_regular_file(script, error))
    {
        std::ifstream file(script);
        std::string events;
        for (std::string line; std::getline(file, line);)
        {
            std::istringstream words(line);
            std::string kind, value;
            if (!(words >> kind) || kind[0] == '#')
                continue;
            if (kind == "skin" && words >> value)
            {
                if (options.skin.empty())
                    options.skin = fs::absolute(script).parent_path() / value;
            }
            else if (kind == "engine" && words >> value && value == "matrix")
            {
                options.matrix = true;
            }
            else
            {
                events += line + ";";
            }
        }
        options.events = events;
    }
    // A data folder holds its skin as a skin folder does.
    if (options.skin.empty())
        options.skin = options.data;
    if (options.skin.empty())
        std::fprintf(stderr, "editor_harness: the host command needs --skin or a skin line\n");
    return !options.skin.empty();
}

// The program file a host saves ("CcnK" ... "FPCh" and the state), written
// whole or not at all.
bool dumpFxpFile(const Options& options, Session& session)
{
    const std::vector<uint8_t> image = session.provider->getFxpChunk();
    std::error_code error;
    if (options.dumpFxp.has_parent_path())
        fs::create_directories(options.dumpFxp.parent_path(), error);
    if (image.empty() ||
        !AM_SafeWrite::writeWholeFile(
            options.dumpFxp.string(),
            std::string_view(reinterpret_cast<const char*>(image.data()), image.size())))
    {
        std::fprintf(stderr, "editor_harness: cannot write %s\n", options.dumpFxp.c_str());
        return false;
    }
    return true;
}

// The editor with its controls over a skin folder, played as a VST3 host
// plays it; with --dump-fxp alone, only the program file is written.
int runHost(Options options)
{
    if (!options.format.empty() && options.format != "vst3" && options.format != "vst2" &&
        options.format != "aax")
    {
        std::fprintf(stderr,
                     "editor_harness: the host command plays the vst2, vst3 and aax formats\n");
        return 2;
    }
    if (options.format == "aax")
        return runAaxHost({options.events, options.out});
    if (!options.dumpFxp.empty() && options.skin.empty() && options.events.empty())
    {
        AM_View_Controls::install();
        Session session(options);
        session.host->vst2 = options.format == "vst2";
        const bool dumped = dumpFxpFile(options, session);
        session.close(options, false);
        return dumped ? 0 : 1;
    }
    if (!readHostScript(options))
        return 1;
    constexpr AM_Rect kEditor{0, 0, 320, 160};
    AM_View_Controls::install();
    Session session(options);
    session.host->vst2 = options.format == "vst2";
    AM_AGG_ViewMan& viewMan = *session.viewMan;
    if (!readSkin(viewMan, options, kEditor, false))
    {
        session.close(options, false);
        return 1;
    }
    const AM_Rect window{0, 0, kEditor.w * options.scale, kEditor.h * options.scale};
    AM_Platform::HeadlessEditorWindow headless(static_cast<int>(window.w),
                                               static_cast<int>(window.h));
    viewMan.windowAttached(&headless);
    viewMan.setScriptPath(AM_ViewMan::kFontsFolder,
                          (fs::absolute(options.skin) / "Fonts").string());
    viewMan.setWindowRect(window);
    viewMan.setScale(options.scale);

    bool played = true;
    std::istringstream events(options.events);
    for (std::string event; played && std::getline(events, event, ';');)
        played = playHostEvent(event, session);
    if (played && !options.engineScript.empty())
        played = playEngineScript(options, session);
    if (auto* matrix = dynamic_cast<HarnessMatrixProvider*>(session.provider.get()))
        std::ofstream(options.out / "matrix.txt") << matrix->describeMatrix();

    if (played && !options.dumpFxp.empty())
        played = dumpFxpFile(options, session);
    viewMan.redrawAll();
    const bool written = writeFrame(options.out / "frame.png", *viewMan.getDrawingContext());
    std::ofstream undo(options.out / "undo.txt");
    for (AM_UndoObject* record = viewMan.getUndoHistory(); record; record = record->getNextRecord())
        undo << record->getName() << "\n";
    viewMan.getDrawingContext()->setFontFolder("");
    session.close(options, false);
    return played && written ? 0 : 1;
}

// The audio side sends the subject to the editor, whose ticks show what it
// raises; the editor is painted with the skin's controls.
int runIntercom(const Options& options)
{
    constexpr AM_Rect kEditor{0, 0, 600, 400};
    AM_View_Controls::install();
    Session session(options);
    AM_AGG_ViewMan& viewMan = *session.viewMan;
    if (!readSkin(viewMan, options, kEditor, false))
    {
        session.close(options, false);
        return 1;
    }
    AM_Platform::HeadlessEditorWindow headless(static_cast<int>(kEditor.w),
                                               static_cast<int>(kEditor.h));
    viewMan.windowAttached(&headless);
    viewMan.setWindowRect(kEditor);
    session.engine->messageToInterCom("ViewMan", options.subject.c_str(), "");
    for (int i = 0; i < options.ticks; ++i)
        viewMan.timer();
    if (const AM_View_IModalMessageBox* box = viewMan.getCurrentModalBox())
        AM_STD::log("harness: box '%s' shown", box->getHeadline().c_str());
    viewMan.redrawAll();
    const bool written = writeFrame(options.out / "frame.png", *viewMan.getDrawingContext());
    session.close(options, false);
    return written ? 0 : 1;
}

} // namespace

void dumpTree(AM_ViewControl* control, int depth, std::string& text)
{
    for (; control; control = control->getNextControl())
    {
        char line[256];
        const ParamInfo* info = control->getPortCount() > 0 ? control->getParamInfo(0) : nullptr;
        std::snprintf(line, sizeof line, "%*s%s %s", depth * 2, "", control->getName(),
                      control->getTypeName());
        text += line;
        if (control->getPortCount() > 0)
        {
            std::snprintf(line, sizeof line, " value=%.2f param=%s", control->getValue(0),
                          info ? info->longName : "-");
            text += line;
        }
        // A field bound to a component of a colour names the colour, the
        // component and the control it reports to.
        const auto* field = dynamic_cast<const AM_View_EditMenus*>(control);
        if (const AM_Colour* colour = field ? field->getBoundColour() : nullptr)
        {
            const AM_ViewControl* target = field->getTargetControl();
            std::snprintf(line, sizeof line, " colour=%s component=%u target=%s", colour->getName(),
                          field->getComponent(), target ? target->getName() : "-");
            text += line;
        }
        text += "\n";
        dumpTree(control->getFirstChildControl(), depth + 1, text);
    }
}

// NOLINTNEXTLINE(bugprone-exception-escape): an escaping exception ends the tool with its text
int main(int argc, char** argv)
{
    if (argc >= 2 && std::string(argv[1]) == "scrollbar")
        return EditorHarness::runScrollBar(argc - 2, argv + 2);
    // The play command reads its own options; the log and the folders are
    // laid out as for the others.
    const bool playing = argc >= 2 && std::string(argv[1]) == "play";
    const bool benching = argc >= 2 && std::string(argv[1]) == "bench";
    Options options;
    if (playing || benching)
        options.out = EditorHarness::playOutFolder(argc - 2, argv + 2);
    else if (!parseOptions(argc, argv, options))
        return usage();
    // Listing fonts opens no editor and leaves nothing behind.
    if (options.command == "fonts")
        return runFonts(options);
    if (options.command == "valuefmt")
        return EditorHarness::printValueFormats(options.format, options.places, options.values);
    std::error_code error;
    fs::create_directories(options.out, error);
    g_log = std::fopen((options.out / "log.txt").c_str(), "w");
    if (!g_log || !prepareFolders(options.out))
    {
        std::fprintf(stderr, "editor_harness: cannot prepare %s\n", options.out.c_str());
        return 1;
    }
    AM_STD::setDebugOutput(&writeLogText);

    int status = 1;
    if (playing)
    {
        status = EditorHarness::runPlay(argc - 2, argv + 2);
    }
    else if (benching)
    {
        status = EditorHarness::runBench(argc - 2, argv + 2);
    }
    else if (options.command == "load")
    {
        status = runLoad(options);
    }
    else if (options.command == "open")
    {
        status = runOpen({options.data, options.out, options.x11, options.hold, options.ticks});
    }
    else if (options.command == "tick")
    {
        status = runTick(options);
    }
    else if (options.command == "dirty")
    {
        status = runDirty(options);
    }
    else if (options.command == "host")
    {
        status = runHost(options);
    }
    else if (options.command == "intercom")
    {
        status = runIntercom(options);
    }
    else if (options.command == "skin-edit")
    {
        status = runSkinEdit(options);
    }
    else
    {
        std::ifstream file(options.engineFile);
        const nlohmann::json fixture = nlohmann::json::parse(file, nullptr, false);
        if (fixture.is_discarded() || !fixture.is_object() ||
            fixture.value("engine", std::string()) != "QuintarXR")
            std::fprintf(stderr, "editor_harness: %s is not an engine fixture\n",
                         options.engineFile.c_str());
        else
            status = runPorts(options, fixture);
    }
    AM_STD::setDebugOutput(nullptr);
    std::fclose(g_log);
    return status;
}
