// The program's thin layer over SQLite: shared connections, move-only
// statements that keep their connection alive, one exception class per
// primary result code, a few one-value queries and a transaction guard that
// commits on a normal exit and rolls back when an exception unwinds.
//
// Thread: any. Connections are opened in SQLite's serialized mode, so one
// connection may be used from several threads at once; a Statement object is
// used by one thread at a time.
#pragma once

#include "AudioModulesFrame/foundation/AM_STD_Mutex.h"

#include <cstdint>
#include <exception>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace AM_Sqlite
{

// One database handle shared by its owners; the last owner closes it with
// sqlite3_close_v2.
using Connection = std::shared_ptr<sqlite3>;

// Every SQLite failure: the message is SQLite's standard text for the code.
class sqlite_exception : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// One class per primary result code 1 to 26.
namespace exceptions
{
// NOLINTBEGIN(bugprone-macro-parentheses): the argument names the class declared
#define AM_SQLITE_EXCEPTION(name)                                                                  \
    class name : public sqlite_exception                                                           \
    {                                                                                              \
    public:                                                                                        \
        using sqlite_exception::sqlite_exception;                                                  \
    }
// NOLINTEND(bugprone-macro-parentheses)
AM_SQLITE_EXCEPTION(error);
AM_SQLITE_EXCEPTION(internal);
AM_SQLITE_EXCEPTION(perm);
AM_SQLITE_EXCEPTION(abort);
AM_SQLITE_EXCEPTION(busy);
AM_SQLITE_EXCEPTION(locked);
AM_SQLITE_EXCEPTION(nomem);
AM_SQLITE_EXCEPTION(readonly);
AM_SQLITE_EXCEPTION(interrupt);
AM_SQLITE_EXCEPTION(ioerr);
AM_SQLITE_EXCEPTION(corrupt);
AM_SQLITE_EXCEPTION(notfound);
AM_SQLITE_EXCEPTION(full);
AM_SQLITE_EXCEPTION(cantopen);
AM_SQLITE_EXCEPTION(protocol);
AM_SQLITE_EXCEPTION(empty);
AM_SQLITE_EXCEPTION(schema);
AM_SQLITE_EXCEPTION(toobig);
AM_SQLITE_EXCEPTION(constraint);
AM_SQLITE_EXCEPTION(mismatch);
AM_SQLITE_EXCEPTION(misuse);
AM_SQLITE_EXCEPTION(nolfs);
AM_SQLITE_EXCEPTION(auth);
AM_SQLITE_EXCEPTION(format);
AM_SQLITE_EXCEPTION(range);
AM_SQLITE_EXCEPTION(notadb);
#undef AM_SQLITE_EXCEPTION
} // namespace exceptions

// Whether the failure says that another connection or process holds the
// lock the statement needed (busy or locked): the same statement may go
// through later.
bool isLockConflict(const std::exception& failure);

// Never returns: throws the class of a code 1..26, or the plain
// sqlite_exception for any other value (0, 100, 101, extended codes), with
// sqlite3_errstr's text. Callers pass only results they treat as failures.
[[noreturn]] void throwOnError(const int& code);

// How long a statement of a connection that openDatabase made waits for a
// lock another connection or process holds before it fails as busy: long
// enough for the short writes of other instances (a change counter, one
// edit), short enough that the user interface does not stall behind a long
// write; those are tried again by the caller later.
constexpr int kBusyTimeoutMs = 250;

// Opens (creating when missing) the file at the UTF-8 path, or ":memory:",
// read-write in serialized mode with a private page cache (flags 0x50006),
// with the busy timeout kBusyTimeoutMs and installUnicodeLike. Throws on
// failure and leaves no connection behind.
Connection openDatabase(const std::string& path);

// Replaces the connection's LIKE (two and three arguments) with one that
// ignores the case of letters of every script, not only of ASCII ones, and
// matches either Unicode form of a letter; wildcards, escapes and the
// pattern length limit are SQLite's. Nothing is written to the file. Throws
// when SQLite refuses the function.
void installUnicodeLike(const Connection& connection);

// Sets how long the connection's statements wait for a lock held elsewhere;
// 0 makes them fail at once.
void setBusyTimeout(const Connection& connection, int milliseconds);

// Runs "ATTACH DATABASE '<path>' AS <schema>;" with the path's quotes
// doubled. The schema is a program constant and is written as it stands.
void attachDatabase(const Connection& connection, const std::string& path,
                    const std::string& schema);

// A prepared statement. Binding and column indices follow SQLite: binds
// from 1, columns from 0. Text is bound as a copy (SQLITE_TRANSIENT).
class Statement
{
public:
    // Prepares the whole text; throws when SQLite refuses it.
    Statement(const Connection& connection, const std::string& sql);
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    sqlite3_stmt* handle() const { return statement; }

    // Each bind throws on a result other than 0.
    void bindText(int index, std::string_view text);
    void bindInt64(int index, int64_t value);
    void bindNull(int index);

    // The raw result of sqlite3_step (100 row, 101 done, else a failure);
    // the caller decides what a failure means.
    int step();
    // One step that must give a row or finish: anything else throws.
    // True when it gave a row.
    bool stepRow();
    // sqlite3_reset and sqlite3_clear_bindings, ready for the next use.
    void reset();

    // NULL gives the empty text; otherwise exactly sqlite3_column_bytes bytes.
    std::string columnText(int column) const;
    // NULL gives 0.
    int64_t columnInt64(int column) const;
    bool columnIsNull(int column) const;

private:
    Connection connection;
    int (*finalizer)(sqlite3_stmt*) = nullptr;
    sqlite3_stmt* statement = nullptr;
};

Statement prepare(const Connection& connection, const std::string& sql);

// A statement kept prepared between uses: prepared on its first use, reset
// with its bindings cleared before every later one. use() hands it to one
// caller at a time (others wait) and resets it again when the caller is
// done, so that no read stays open on the connection between uses.
class CachedStatement
{
public:
    // The text must outlive the statement (a program constant).
    CachedStatement(Connection connection, const char* sql);
    CachedStatement(const CachedStatement&) = delete;
    CachedStatement& operator=(const CachedStatement&) = delete;

    // The statement for one caller; it stays that caller's until it goes.
    class Use
    {
    public:
        Use(Use&& other) noexcept = default;
        Use(const Use&) = delete;
        Use& operator=(const Use&) = delete;
        ~Use();
        Statement& operator*() const { return *statement; }
        Statement* operator->() const { return statement; }

    private:
        friend class CachedStatement;
        Use(std::unique_lock<AM_STD::Mutex> hold, Statement& statement);
        std::unique_lock<AM_STD::Mutex> hold;
        Statement* statement;
    };

    // Prepares the statement when it is not prepared (throws when SQLite
    // refuses the text), else resets it and clears its bindings.
    Use use();
    // Finalizes the prepared statement; the next use prepares it again.
    // Must not be called while a Use of it lives on this thread.
    void drop();

private:
    Connection connection;
    const char* sql;
    std::optional<Statement> statement;
    AM_STD::Mutex mutex;
};

// Prepares one statement, binds the integers to the parameters 1, 2, ... and
// steps it once: the raw step result. A failed prepare or bind throws.
int stepWithIntegers(const Connection& connection, const std::string& sql,
                     std::initializer_list<int64_t> values);

// Runs a text of one or more statements with sqlite3_exec; throws on failure.
void execute(const Connection& connection, const std::string& sql);

// The first column of the first row as an integer (NULL gives 0); throws the
// plain sqlite_exception when the query gives no row.
int64_t queryInt64(const Connection& connection, const std::string& sql);

// The journal modes as SQLite names them; None stands for no answer.
enum class JournalMode : int32_t
{
    None = 0,
    OFF = 1,
    DELETE = 2,
    TRUNCATE = 3,
    PERSIST = 4,
    MEMORY = 5,
    WAL = 6,
};

// "PRAGMA journal_mode;" compared without case; an unknown answer counts as
// OFF, no row as None. A failed prepare throws, a failed step does not.
JournalMode journalMode(const Connection& connection);

// Whether an object of the type exists. "schema.name" asks schema's
// sqlite_master, a plain name the main one. Names and types are program
// constants and are pasted into the query as they stand.
bool tableExists(const Connection& connection, const std::string& name,
                 const std::string& type = "table");

// The text with every single quote doubled.
std::string doubleQuotes(std::string_view text);

// Text fit to stand inside a quoted GLOB pattern: quotes doubled, then "["
// as "[[]", "]" as "[]]", "*" as "[*]" and "?" as "[?]" (file names on this
// platform may hold all four).
std::string escapeGlob(std::string_view text);

// Opens a transaction ("BEGIN TRANSACTION") for the scope that owns it. The
// scope's end commits it ("END TRANSACTION"), unless an exception unwinds
// the scope: then it rolls back. Neither path throws out of the destructor;
// a failed commit is logged and rolled back.
class TransactionGuard
{
public:
    // When the transaction takes the file's write lock. A deferred one takes
    // it at its first write; when it has read before and another process
    // wrote in between, that write fails at once as busy, without waiting.
    // An immediate one ("BEGIN IMMEDIATE TRANSACTION") waits for the lock
    // (the busy timeout) before its first statement, so everything it reads
    // stays current until it ends: the form for work that reads, then writes.
    enum class Begin
    {
        deferred,
        immediate,
    };
    // Throws (after logging "SQLlite error in BEGIN TRANSACTION: #<code>-<msg>")
    // when the transaction cannot begin.
    explicit TransactionGuard(const Connection& connection, Begin begin = Begin::deferred);
    ~TransactionGuard();
    TransactionGuard(const TransactionGuard&) = delete;
    TransactionGuard& operator=(const TransactionGuard&) = delete;

    // Ends the transaction now; throws (after rolling back) when the commit
    // fails. Disarms the guard.
    void commit();
    // Rolls back now and disarms the guard; never throws.
    void rollback() noexcept;
    // Rolls back now and disarms the guard; throws the class of the result
    // code when the rollback fails and the transaction is still open.
    void rollbackOrThrow();
    bool armed() const { return database != nullptr; }

private:
    // Commits, or logs and rolls back a failed commit; the result code.
    int end() noexcept;
    // Rolls back and disarms; the code of a failed rollback that left the
    // transaction open, else 0.
    int runRollback() noexcept;

    Connection connection;
    sqlite3* database = nullptr;
    int uncaughtAtStart = 0;
};

// SQLite's process-wide log callback: codes 283 (write-ahead log replayed)
// and 284 (automatic index) are dropped, everything else is logged as
// "sqlite log: (<code>) <message>", except a message logged less than a
// minute ago. Thread: any but audio.
void logSqliteMessage(void* context, int code, const char* message);

// Thread: any; runs once per load of the library. Installs logSqliteMessage
// with sqlite3_config and logs "sqlite log installed." or "sqlite log install
// error: <code>." (21 inside a host whose SQLite already started; the program
// goes on without the callback). SQLite is never shut down to retry. SQLite
// may outlive the library in the process: an installed callback is taken out
// again when the library unloads, or, where SQLite cannot let it go while it
// runs (before 3.42), the library stays loaded.
void installLogCallback();

} // namespace AM_Sqlite
