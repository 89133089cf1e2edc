// The test hosts' editor mode run as a child process, as a musician's host
// shows the editor: on an Xvfb server of the test's own, with a private data
// folder (the editor writes its default skin there on the first open), the
// script played as real input; and a reading of the host's call log that
// pairs each edit gesture's begin with its end.
#pragma once

#include "AM_View/XvfbServer.h"
#include "support/PngFile.h"
#include "support/TempDir.h"

#include <filesystem>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace qxr_test
{

// What a call log says of the edit gestures: every value must lie inside a
// begin and end of its parameter, no begin may come while its parameter's
// gesture is open, and no end without one.
struct GestureLog
{
    // Each broken rule, with the line that broke it.
    std::vector<std::string> faults;
    size_t values = 0;
    size_t pairs = 0;
    // The parameters whose gesture was open when each step began.
    std::vector<std::pair<std::string, std::set<long>>> openAtStep;

    // The gestures open when the first step of that text began (empty when
    // there is no such step).
    std::set<long> openAt(const std::string& step) const
    {
        for (const auto& [text, open] : openAtStep)
            if (text == step)
                return open;
        return {};
    }
};

// Reads the lines of host-calls.txt: "beginEdit ID ...", "automate ID ..."
// or "performEdit ID ...", "endEdit ID ..."; "# STEP" lines mark the steps.
inline GestureLog readGestures(const std::vector<std::string>& lines)
{
    GestureLog log;
    std::set<long> open;
    for (const std::string& line : lines)
    {
        if (line.rfind("# ", 0) == 0)
        {
            log.openAtStep.emplace_back(line.substr(2), open);
            continue;
        }
        std::istringstream words(line);
        std::string call;
        long id = -1;
        if (!(words >> call >> id))
            continue;
        if (call == "beginEdit")
        {
            if (!open.insert(id).second)
                log.faults.push_back("a second begin inside a gesture: " + line);
        }
        else if (call == "automate" || call == "performEdit")
        {
            ++log.values;
            if (open.count(id) == 0)
                log.faults.push_back("a value outside any gesture: " + line);
        }
        else if (call == "endEdit")
        {
            if (open.erase(id) == 0)
                log.faults.push_back("an end without a begin: " + line);
            else
                ++log.pairs;
        }
    }
    for (const long id : open)
        log.faults.push_back("a gesture never ended: " + std::to_string(id));
    return log;
}

// How many colours a screenshot holds: the editor draws many, an empty
// window one.
inline size_t coloursOf(const std::string& path)
{
    int width = 0, height = 0;
    const std::vector<uint8_t> pixels = readPngRgba(path, width, height);
    std::set<uint32_t> colours;
    for (size_t i = 0; i + 3 < pixels.size(); i += 4)
        colours.insert(static_cast<uint32_t>(pixels[i] << 16 | pixels[i + 1] << 8 | pixels[i + 2]));
    return colours.size();
}

// How many lines begin with the prefix.
inline size_t countLines(const std::vector<std::string>& lines, const std::string& prefix)
{
    size_t n = 0;
    for (const std::string& line : lines)
        n += line.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
}

// One test host's editor mode: the program and the arguments before the
// session's own.
struct EditorHostFormat
{
    const char* name;
    std::string program;
    std::vector<std::string> arguments;
    // The first word of the host's value calls ("automate", "performEdit")
    // and of its size requests ("sizeWindow", "resizeView").
    const char* valueCall;
    const char* sizeCall;
    // The option that hands the host a saved state to restore before the
    // editor opens (a save step writes it to saved-state.bin).
    const char* loadOption;
};

// Test names print the format by its name.
inline void PrintTo(const EditorHostFormat& format, std::ostream* out)
{
    *out << format.name;
}

inline std::vector<EditorHostFormat> editorHostFormats()
{
    return {{"VST2",
             QXR_BINARY_DIR "/tools/qxhost",
             {"edit", QXR_BINARY_DIR "/QuintarXR.so"},
             "automate",
             "sizeWindow",
             "--state"},
            {"VST3",
             QXR_BINARY_DIR "/tools/vst3-testhost/vst3-testhost",
             {"--edit", QXR_BINARY_DIR "/QuintarXR.vst3"},
             "performEdit",
             "resizeView",
             "--load"}};
}

class EditorHostSession
{
public:
    static constexpr const char* kTimeLimitSeconds = "120";

    // The default skin is 1200 pixels wide. Without data the plug-in finds
    // no data folder, as an installation of the bundle alone.
    explicit EditorHostSession(bool withData = true) : server("1280x1024x24")
    {
        if (!withData)
            return;
        dataFolder = data.file("QuintarXR.data");
        std::filesystem::create_directories(dataFolder + "/Data");
        const std::string values = config.file("VEXO/QuintarXR");
        std::filesystem::create_directories(values);
        writeFile(values + "/DataPath", dataFolder);
    }
    bool ready() const { return server.running(); }
    const char* display() const { return server.display(); }

    struct Run
    {
        ProcessResult process;
        // The lines of host-calls.txt.
        std::vector<std::string> calls;
        // The output folder, in the build tree.
        std::string out;
        std::string file(const std::string& name) const { return out + "/" + name; }
    };

    // Runs the host with its arguments, then --out and --events, writing
    // into the build tree's folder outputName.
    Run run(const EditorHostFormat& format, const std::string& outputName,
            const std::string& events, const std::vector<std::string>& extra = {},
            const std::vector<std::string>& environment = {}) const
    {
        std::vector<std::string> arguments = format.arguments;
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        return run(format.program, arguments, outputName + "_" + format.name, events, environment);
    }
    // environment: more entries ("NAME=value") for the host; a HOME or
    // XDG_CONFIG_HOME there replaces the session's.
    Run run(const std::string& program, std::vector<std::string> arguments,
            const std::string& outputName, const std::string& events,
            std::vector<std::string> environment = {}) const
    {
        Run result;
        result.out = std::string(QXR_TEST_OUTPUT_DIR) + "/" + outputName;
        std::error_code error;
        std::filesystem::remove_all(result.out, error);
        std::filesystem::create_directories(result.out, error);
        arguments.insert(arguments.end(), {"--out", result.out, "--events", events});
        // A host that hangs is ended (status 124) rather than the test.
        arguments.insert(arguments.begin(), {"-k", "10", kTimeLimitSeconds, program});
        for (const std::string& entry : {"DISPLAY=" + std::string(server.display()),
                                         "XDG_CONFIG_HOME=" + config.path(), "HOME=" + home.path()})
        {
            const std::string name = entry.substr(0, entry.find('=') + 1);
            bool named = false;
            for (const std::string& given : environment)
                named = named || given.rfind(name, 0) == 0;
            if (!named)
                environment.push_back(entry);
        }
        result.process = runProcess("/usr/bin/timeout", arguments, environment);
        result.calls = linesOf(readFile(result.file("host-calls.txt")));
        return result;
    }

    std::string dataFolder;

private:
    Xvfb server;
    TempDir data, config, home;
};

} // namespace qxr_test
