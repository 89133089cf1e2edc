// Renders the reference scenes of the voice engine (ReferenceRenders.h),
// each in a process of its own:
//   reference_render_probe list               the scene names, one a line
//   reference_render_probe fingerprint        the machine's arithmetic word
//   reference_render_probe render NAME FILE [--voice-by-voice | --reference-paths]
//                                             one scene into a render file,
//                                             NAME also random_SEED or
//                                             table_PATCH_bBLOCK (PatchTable.h);
//                                             the first option turns the
//                                             oscillator voice's batches off,
//                                             the second every fast path of
//                                             the voice modules
//   reference_render_probe write FOLDER       every scene into FOLDER/NAME.qxrr
//                                             and FOLDER/manifest.txt
// "write" regenerates tests/data/reference_renders/ (see the README there).
// A scene plays with HOME and the XDG folders pointed at an empty temporary
// folder, so that no data folder, preset or preference of the user takes
// part. Exit status 1 when a scene cannot be played or written, 2 for a bad
// command line.
#include "AudioModulesFrame/framework/AM_FastPaths.h"
#include "PatchTable.h"
#include "RandomScenes.h"
#include "ReferenceRenders.h"
#include "modules/Quintar_OscBatch.h"
#include "platform/AM_Environment.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace
{

using namespace qxr_test::reference;

// An empty home for the instance; removed when the scene is done.
class IsolatedHome
{
public:
    IsolatedHome()
    {
        char pattern[] = "/tmp/qxr-reference-XXXXXX";
        if (mkdtemp(pattern))
            root = pattern;
        if (root.empty())
            return;
        AM_setEnvironment("HOME", root.c_str());
        AM_setEnvironment("XDG_CONFIG_HOME", (root + "/config").c_str());
        AM_setEnvironment("XDG_DATA_HOME", (root + "/data").c_str());
        AM_setEnvironment("XDG_CACHE_HOME", (root + "/cache").c_str());
    }
    ~IsolatedHome()
    {
        std::error_code error;
        if (!root.empty())
            std::filesystem::remove_all(root, error);
    }
    IsolatedHome(const IsolatedHome&) = delete;
    IsolatedHome& operator=(const IsolatedHome&) = delete;

private:
    std::string root;
};

int renderOne(const std::string& name, const std::string& path)
{
    const IsolatedHome home;
    const Render render = isRandomScene(name)  ? renderRandomScene(name)
                          : isTableScene(name) ? renderTableScene(name)
                                               : renderScene(name);
    for (const std::string& error : render.errors)
        std::fprintf(stderr, "%s: %s\n", name.c_str(), error.c_str());
    if (!render.errors.empty() || render.samples.empty())
        return 1;
    if (!writeRender(path, render))
    {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return 1;
    }
    return 0;
}

// FNV-1a of a whole file, as hex; empty when it cannot be read.
std::string fileHash(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return {};
    uint64_t hash = 1469598103934665603ull;
    int c = 0;
    while ((c = std::fgetc(file)) != EOF)
    {
        hash ^= static_cast<uint64_t>(c);
        hash *= 1099511628211ull;
    }
    std::fclose(file);
    char text[32];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

// Renders every scene in a child process of this program, so that each
// starts from the generators' load-time state.
int writeAll(const char* self, const std::string& folder)
{
    std::string manifest = "fingerprint " + fingerprintText() + "\n";
    for (const std::string& name : sceneNames())
    {
        const std::string path = folder + "/" + name + ".qxrr";
        std::vector<std::string> args = {self, "render", name, path};
        std::vector<char*> argv;
        argv.reserve(args.size());
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        pid_t child = 0;
        int status = 0;
        if (posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, argv.data(), environ) != 0 ||
            waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        {
            std::fprintf(stderr, "scene %s failed\n", name.c_str());
            return 1;
        }
        Render render;
        if (!readRender(path, &render))
            return 1;
        manifest += name + " " + std::to_string(render.channels) + " " +
                    std::to_string(render.samples.size() / static_cast<size_t>(render.channels)) +
                    " " + fileHash(path) + "\n";
        std::printf("%s\n", name.c_str());
    }
    std::FILE* file = std::fopen((folder + "/manifest.txt").c_str(), "w");
    if (!file)
        return 1;
    const bool ok = std::fputs(manifest.c_str(), file) >= 0;
    return std::fclose(file) == 0 && ok ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "list" && argc == 2)
    {
        for (const std::string& name : sceneNames())
            std::printf("%s\n", name.c_str());
        return 0;
    }
    if (command == "fingerprint" && argc == 2)
    {
        std::printf("%s\n", fingerprintText().c_str());
        return 0;
    }
    if (command == "render" && argc == 4)
        return renderOne(argv[2], argv[3]);
    if (command == "render" && argc == 5 && std::strcmp(argv[4], "--voice-by-voice") == 0)
    {
        Quintar_OscBatch::setDeferring(false);
        return renderOne(argv[2], argv[3]);
    }
    if (command == "render" && argc == 5 && std::strcmp(argv[4], "--reference-paths") == 0)
    {
        AM_FastPaths::setReference(true);
        return renderOne(argv[2], argv[3]);
    }
    if (command == "write" && argc == 3)
        return writeAll(argv[0], argv[2]);
    std::fprintf(stderr, "usage: reference_render_probe list | fingerprint | render NAME FILE "
                         "[--voice-by-voice | --reference-paths] | write FOLDER\n");
    return 2;
}
