// Temporary folders, whole-file helpers and child processes for tests.
#include "support/TempDir.h"
#include "platform/AM_Environment.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

// Gives tests a scratch folder, small file and text helpers, and a way to run a program and
// collect what it printed. runProcess ties them together: it makes a TempDir, sends the child's
// standard output and error to two files in it, waits, and reads both back before the folder is
// removed on return. Callers can then pick single values out of the captured text with field,
// which splits it through linesOf.
extern char** environ;

namespace qxr_test
{

TempDir::TempDir()
{
    const char* base = AM_getEnvironment("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/qxr-test-XXXXXX";
    // mkdtemp overwrites the trailing X characters in place, so it needs a writable,
    // null-terminated copy of the pattern.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back(0);
    if (!mkdtemp(buffer.data()))
        throw std::runtime_error("mkdtemp failed");
    root = buffer.data();
}

TempDir::~TempDir()
{
    // The error_code overload reports a failed removal without throwing, which a destructor must
    // not do; the error is dropped.
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
}

std::string TempDir::file(const std::string& relative) const
{
    return root + "/" + relative;
}

bool writeFile(const std::string& path, const std::string& content)
{
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    return static_cast<bool>(out);
}

std::vector<std::string> folderEntries(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        names.push_back(entry.path().filename().string());
    // Directory iteration order is unspecified; sorting makes the result comparable.
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::string field(const std::string& out, const std::string& key)
{
    // The "=" is part of the match, so key "rate" takes "48000" from "rate=48000" but passes over
    // "rate2=1".
    for (const std::string& line : linesOf(out))
        if (line.rfind(key + "=", 0) == 0)
            return line.substr(key.size() + 1);
    return "<missing " + key + ">";
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

ProcessResult runProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::vector<std::string>& environment)
{
    ProcessResult result;
    TempDir scratch;
    const std::string outPath = scratch.file("out"), errPath = scratch.file("err");

    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
    {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        bool replaced = false;
        // Names are compared up to the "=", so an extra "HOME=/x" drops the inherited HOME entry
        // and the child sees that name once.
        for (const auto& extra : environment)
            replaced |= extra.substr(0, extra.find('=')) == name;
        if (!replaced)
            env.push_back(entry);
    }
    env.insert(env.end(), environment.begin(), environment.end());
    // The tests read a child's standard error as its whole log.
    const std::string levelVariable = "QXR_LOG_LEVEL=";
    bool levelNamed = false;
    for (const auto& extra : environment)
        levelNamed |= extra.rfind(levelVariable, 0) == 0;
    if (!levelNamed)
    {
        // An inherited level is removed first, so the debug entry is the only one.
        std::erase_if(env,
                      [&](const std::string& entry) { return entry.rfind(levelVariable, 0) == 0; });
        env.push_back(levelVariable + "debug");
    }

    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    envp.reserve(env.size());
    // These pointers borrow the strings in env, which must not change from here until the spawn.
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // Nothing was started, so the status stays -1 and both texts stay empty.
    if (rc != 0)
        return result;
    int status = 0;
    waitpid(pid, &status, 0);
    // An exit code of 3 gives 3; a child ended by signal 9 gives 128 + 9 = 137, as shells report
    // it.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = readFile(outPath);
    result.err = readFile(errPath);
    return result;
}

std::string ownProgram()
{
    char path[PATH_MAX];
    return realpath("/proc/self/exe", path) ? path : "";
}

} // namespace qxr_test
