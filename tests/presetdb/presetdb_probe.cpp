// Child program for the preset database tests: opens a database in a fresh
// process (optionally as an unprivileged user) and prints what it sees, so
// that two processes can share one database file.
//
// Options (before the command): --as-nobody   drop root to user nobody
// Commands:
//   open <dbdir> [--no-scan] [--scan-on-startup]
//       opens <dbdir>/QuintarXR_Presets.presetsdb, prints "open <result>",
//       "holder <0|1>" and every published state as "state <n>", lets a scan
//       finish, then exits (closing the database).
//   hold <dbdir> [--no-scan]
//       as open, prints "ready" and then serves commands read from standard
//       input: "tick" (timer tick, answers "ticked"), "finish" (sets the scan
//       status 0 as a finished scan does, answers "ok"), "sql <text>" (runs
//       the statements on the child's connection, answers "ok" or
//       "error <message>"), "mark <presetID> <mark>" (sets a favourite
//       mark, answers "ok"), "quit".
//   fallback <path>   openDatabase with a scripted dialog; prints the box and
//                     "memory <0|1>"
//   scan <dbdir> <folder>
//                     opens the database with the root "\Local" on the folder,
//                     lets the scan finish and prints "presets <id>|<name>|<path>;..."
//   sqlite-log early|late
//                     installs SQLite's log callback before or after SQLite
//                     started, then runs a failing statement
// Log lines go to standard output, mixed with the answers.
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "platform/AM_DialogService.h"
#include "presetdb/AM_PresetDatabaseImpl.h"
#include "presetdb/AM_Sqlite.h"

#include <grp.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>

namespace
{

using AM_Presets::Database;

void toStdout(const char* text)
{
    std::fputs(text, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void print(const std::string& text)
{
    std::printf("%s\n", text.c_str());
    std::fflush(stdout);
}

bool dropToNobody()
{
    if (geteuid() != 0)
        return true;
    return setgroups(0, nullptr) == 0 && setgid(65534) == 0 && setuid(65534) == 0;
}

class PrintingDelegate : public AM_Presets::DatabaseUpdatesDelegate
{
public:
    void stateChanged(Database&, int32_t state, int32_t) override
    {
        print("state " + std::to_string(state));
    }
};

bool skipScan(Database::Impl&, int32_t, bool, bool, bool)
{
    return false;
}

int openCommand(const std::string& dir, bool noScan, bool scanOnStartup, bool hold)
{
    Database database(dir + "/QuintarXR_Presets.presetsdb");
    Database::Impl& impl = database.impl();
    if (noScan)
        impl.setScanProcedure(skipScan);
    PrintingDelegate delegate;
    impl.addDelegate(&delegate);
    const bool result = impl.open(dir + "/QuintarXR_Presets.tags", dir + "/QuintarXR.nksmap", false,
                                  scanOnStartup, false);
    print("open " + std::to_string(result ? 1 : 0));
    print("holder " + std::to_string(impl.holdsLock() ? 1 : 0));
    while (impl.isScanning())
        std::this_thread::yield();
    impl.timerCallback();
    if (hold)
    {
        print("ready");
        std::string line;
        while (std::getline(std::cin, line) && line != "quit")
        {
            if (line == "tick")
            {
                impl.timerCallback();
                print("ticked");
            }
            else if (line == "finish")
            {
                AM_Sqlite::execute(impl.connection(), "UPDATE main.globals SET scan=0;");
                print("ok");
            }
            else if (line.rfind("mark ", 0) == 0)
            {
                int64_t presetID = 0;
                int32_t mark = 0;
                std::istringstream(line.substr(5)) >> presetID >> mark;
                impl.setFavouriteMark(presetID, mark);
                print("ok");
            }
            else if (line.rfind("sql ", 0) == 0)
            {
                try
                {
                    AM_Sqlite::execute(impl.connection(), line.substr(4));
                    print("ok");
                }
                catch (const std::exception& e)
                {
                    print(std::string("error ") + e.what());
                }
            }
        }
    }
    impl.removeDelegate(&delegate);
    return 0;
}

int fallbackCommand(const std::string& path)
{
    AM_Platform::ScriptedDialogService dialogs;
    AM_Platform::setDialogService(&dialogs);
    const auto database = AM_Presets::openDatabase(path);
    for (const auto& question : dialogs.questions())
        print("box " + question.message.title + " | " + question.message.text);
    print(std::string("memory ") + (database->impl().path() == ":memory:" ? "1" : "0"));
    AM_Platform::setDialogService(nullptr);
    return 0;
}

int scanCommand(const std::string& dir, const std::string& folder)
{
    Database database(dir + "/QuintarXR_Presets.presetsdb");
    Database::Impl& impl = database.impl();
    database.addRootFolder("\\Local", folder);
    impl.open(dir + "/QuintarXR_Presets.tags", dir + "/QuintarXR.nksmap", false, false, false);
    while (impl.isScanning())
        std::this_thread::yield();
    impl.timerCallback();
    AM_Sqlite::Statement rows(impl.connection(),
                              "SELECT presetID, name, path FROM presets ORDER BY presetID;");
    std::string out = "presets ";
    while (rows.stepRow())
        out += std::to_string(rows.columnInt64(0)) + "|" + rows.columnText(1) + "|" +
               rows.columnText(2) + ";";
    print(out);
    return 0;
}

int sqliteLogCommand(const std::string& when)
{
    if (when == "late")
        AM_Sqlite::openDatabase(":memory:");
    AM_Sqlite::installLogCallback();
    const auto db = AM_Sqlite::openDatabase(":memory:");
    try
    {
        AM_Sqlite::execute(db, "SELECT * FROM missingTable;");
    }
    catch (const std::exception& e)
    {
        print(std::string("caught ") + e.what());
    }
    print("still working " + std::to_string(AM_Sqlite::queryInt64(db, "SELECT 41 + 1;")));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    AM_STD::setDebugOutput(toStdout);
    int at = 1;
    if (at < argc && std::string(argv[at]) == "--as-nobody")
    {
        if (!dropToNobody())
            return 3;
        ++at;
    }
    if (at >= argc)
        return 2;
    const std::string command = argv[at++];
    std::vector<std::string> args(argv + at, argv + argc);
    auto has = [&](const char* flag)
    {
        for (const auto& a : args)
            if (a == flag)
                return true;
        return false;
    };
    try
    {
        if ((command == "open" || command == "hold") && !args.empty())
            return openCommand(args[0], has("--no-scan"), has("--scan-on-startup"),
                               command == "hold");
        if (command == "fallback" && !args.empty())
            return fallbackCommand(args[0]);
        if (command == "scan" && args.size() >= 2)
            return scanCommand(args[0], args[1]);
        if (command == "sqlite-log" && !args.empty())
            return sqliteLogCommand(args[0]);
    }
    catch (const std::exception& e)
    {
        print(std::string("exception ") + e.what());
        return 1;
    }
    return 2;
}
