// Another program on the library's database file that asks for its write
// lock just as the library's own connection starts a statement of a given
// beginning, as if it had come in between two of the library's statements;
// and a count of the statements of a given beginning the library starts.
#pragma once

#include "presetdb/AM_Sqlite.h"

#include <sqlite3.h>

#include <string>
#include <string_view>
#include <utility>

namespace qxr_test
{

class LockIntruder
{
public:
    // Watches the library's connection from now on. The other program's
    // connection never waits for a lock.
    LockIntruder(const std::string& databasePath, sqlite3* watched, std::string statementStart)
        : other(AM_Sqlite::openDatabase(databasePath)), own(watched),
          start(std::move(statementStart))
    {
        AM_Sqlite::setBusyTimeout(other, 0);
        sqlite3_trace_v2(own, SQLITE_TRACE_STMT, &LockIntruder::onStatement, this);
    }
    ~LockIntruder() { stop(); }
    LockIntruder(const LockIntruder&) = delete;
    LockIntruder& operator=(const LockIntruder&) = delete;

    // Stops watching and lets go of the lock, if it was taken.
    void stop()
    {
        sqlite3_trace_v2(own, 0, nullptr, nullptr);
        if (beginResult == SQLITE_OK && !released)
            AM_Sqlite::execute(other, "COMMIT;");
        released = true;
    }

    AM_Sqlite::Connection other;

private:
    static int onStatement(unsigned, void* context, void*, void* text)
    {
        auto& self = *static_cast<LockIntruder*>(context);
        if (self.beginResult == -1 &&
            std::string_view(static_cast<const char*>(text)).starts_with(self.start))
            self.beginResult =
                sqlite3_exec(self.other.get(), "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr);
        return 0;
    }

    sqlite3* own;
    std::string start;
    bool released = false;

public:
    // SQLITE_OK when it took the lock, SQLITE_BUSY when the library held it
    // then; -1 while the statement has not come.
    int beginResult = -1;
};

// Counts the statements of the beginning that the library's connection
// starts while it lives (one connection takes one such watch at a time).
class StatementCount
{
public:
    StatementCount(sqlite3* watched, std::string statementStart)
        : own(watched), start(std::move(statementStart))
    {
        sqlite3_trace_v2(own, SQLITE_TRACE_STMT, &StatementCount::onStatement, this);
    }
    ~StatementCount() { sqlite3_trace_v2(own, 0, nullptr, nullptr); }
    StatementCount(const StatementCount&) = delete;
    StatementCount& operator=(const StatementCount&) = delete;

    int seen = 0;

private:
    static int onStatement(unsigned, void* context, void*, void* text)
    {
        auto& self = *static_cast<StatementCount*>(context);
        if (std::string_view(static_cast<const char*>(text)).starts_with(self.start))
            ++self.seen;
        return 0;
    }

    sqlite3* own;
    std::string start;
};

} // namespace qxr_test
