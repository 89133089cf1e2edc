// Shared pieces of the preset database tests: a data folder with the
// database, tag definition and NKS map paths, a delegate that records what
// it hears, a helper program started as a child with pipes, and waiting for
// the scan thread without sleeping.
#pragma once

#include "presetdb/AM_PresetDatabaseImpl.h"
#include "presetdb/AM_Sqlite.h"
#include "support/TempDir.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace qxr_test
{

// A data folder's "PresetDatabase" folder in a fresh temporary folder.
struct DbFolder
{
    TempDir dir;
    std::string folder = dir.file("PresetDatabase");
    std::string db = folder + "/QuintarXR_Presets.presetsdb";
    std::string tags = folder + "/QuintarXR_Presets.tags";
    std::string nksmap = folder + "/QuintarXR.nksmap";

    DbFolder() { std::filesystem::create_directories(folder); }
    std::string lockFile() const { return db + ".lock"; }
};

class RecordingDelegate : public AM_Presets::DatabaseUpdatesDelegate
{
public:
    void stateChanged(AM_Presets::Database&, int32_t state, int32_t extra) override
    {
        states.push_back(state);
        extras.push_back(extra);
    }
    void searchesChanged(AM_Presets::Database&) override { ++searches; }

    std::vector<int32_t> states;
    std::vector<int32_t> extras;
    int searches = 0;
};

// A scan thread body that does nothing: the scan status stays as open or
// startScan left it.
inline bool skipScan(AM_Presets::Database::Impl&, int32_t, bool, bool, bool)
{
    return false;
}

// Waits (yielding, never sleeping) until the scan thread of this process has
// finished, then lets the timer join it and publish.
inline void finishScan(AM_Presets::Database::Impl& impl)
{
    while (impl.isScanning())
        std::this_thread::yield();
    impl.timerCallback();
}

// Opens with the folder's tag definition and NKS map paths.
inline bool openDb(AM_Presets::Database::Impl& impl, const DbFolder& f, bool scanOnStartup = false,
                   bool profile = false)
{
    return impl.open(f.tags, f.nksmap, profile, scanOnStartup, false);
}

inline int64_t queryInt(const std::string& path, const std::string& sql)
{
    const auto connection = AM_Sqlite::openDatabase(path);
    return AM_Sqlite::queryInt64(connection, sql);
}

// "version|count|dbcc|scan|tagCreate" of the database's globals row.
inline std::string globalsRow(const std::string& db)
{
    const auto c = AM_Sqlite::openDatabase(db);
    AM_Sqlite::Statement s(c, "SELECT version,count,dbcc,scan,tagCreate FROM globals;");
    if (!s.stepRow())
        return "no row";
    std::string out;
    for (int i = 0; i < 5; ++i)
        out += (i ? "|" : "") + std::to_string(s.columnInt64(i));
    return out;
}

// A helper program of this test folder, started with pipes on its standard
// input and output.
class ProbeChild
{
public:
    explicit ProbeChild(const std::vector<std::string>& args)
    {
        int toChild[2], fromChild[2];
        if (pipe(toChild) != 0 || pipe(fromChild) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
        posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
        posix_spawn_file_actions_addclose(&actions, toChild[1]);
        posix_spawn_file_actions_addclose(&actions, fromChild[0]);
        const std::string program = QXR_TEST_BIN_DIR "/presetdb_probe";
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(toChild[0]);
        close(fromChild[1]);
        input = fdopen(toChild[1], "w");
        output = fdopen(fromChild[0], "r");
        if (rc != 0)
            pid = -1;
    }
    ~ProbeChild()
    {
        wait();
        if (output)
            fclose(output);
    }
    ProbeChild(const ProbeChild&) = delete;
    ProbeChild& operator=(const ProbeChild&) = delete;

    // The next line the child printed, without its line feed; empty at the end.
    std::string readLine()
    {
        std::string line;
        int c;
        while (output && (c = fgetc(output)) != EOF && c != '\n')
            line += static_cast<char>(c);
        return line;
    }
    // Reads lines until one equals the text; false at the end of the output.
    bool readUntil(const std::string& text)
    {
        for (;;)
        {
            const std::string line = readLine();
            if (line == text)
                return true;
            if (line.empty() && (!output || feof(output)))
                return false;
        }
    }
    void writeLine(const std::string& line)
    {
        if (!input)
            return;
        fputs((line + "\n").c_str(), input);
        fflush(input);
    }
    // Ends the child at once with SIGKILL, as a crash does: nothing of its
    // own clean-up runs.
    void killNow()
    {
        if (pid <= 0)
            return;
        ::kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        pid = -1;
    }
    // Closes the child's input and waits for it; its exit status.
    int wait()
    {
        if (input)
        {
            fclose(input);
            input = nullptr;
        }
        if (pid > 0)
        {
            waitpid(pid, &status, 0);
            pid = -1;
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid = -1;
    int status = -1;
    FILE* input = nullptr;
    FILE* output = nullptr;
};

} // namespace qxr_test
