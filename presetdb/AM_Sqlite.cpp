// The SQLite layer: result codes to exceptions, connections, statements,
// one-value queries and the transaction guard.
#include "presetdb/AM_Sqlite.h"

#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "platform/AM_ModulePath.h"

#include <sqlite3.h>

#include <array>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <exception>
#include <mutex>
#include <regex>
#include <vector>

namespace AM_Sqlite
{

namespace
{

// One instantiation for each exception class gives plain functions of one signature, so the table
// below can choose the thrown type at run time.
template <typename E>
[[noreturn]] void raise(const char* text)
{
    throw E(text);
}

using Raiser = void (*)(const char*);

// Index = primary result code.
const Raiser kRaisers[27] = {
    nullptr,
    raise<exceptions::error>,
    raise<exceptions::internal>,
    raise<exceptions::perm>,
    raise<exceptions::abort>,
    raise<exceptions::busy>,
    raise<exceptions::locked>,
    raise<exceptions::nomem>,
    raise<exceptions::readonly>,
    raise<exceptions::interrupt>,
    raise<exceptions::ioerr>,
    raise<exceptions::corrupt>,
    raise<exceptions::notfound>,
    raise<exceptions::full>,
    raise<exceptions::cantopen>,
    raise<exceptions::protocol>,
    raise<exceptions::empty>,
    raise<exceptions::schema>,
    raise<exceptions::toobig>,
    raise<exceptions::constraint>,
    raise<exceptions::mismatch>,
    raise<exceptions::misuse>,
    raise<exceptions::nolfs>,
    raise<exceptions::auth>,
    raise<exceptions::format>,
    raise<exceptions::range>,
    raise<exceptions::notadb>,
};

// Runs a text with sqlite3_exec and returns the code and SQLite's message.
int run(sqlite3* database, const char* sql, std::string* message)
{
    // SQLite allocates the message, so it is copied into the caller's string before sqlite3_free,
    // which also accepts null. A caller that passes no string still needs the release. Of several
    // statements in the text, those before the failing one have already run.
    char* error = nullptr;
    const int rc = sqlite3_exec(database, sql, nullptr, nullptr, &error);
    if (message)
        *message = error ? error : "";
    sqlite3_free(error);
    return rc;
}

} // namespace

bool isLockConflict(const std::exception& failure)
{
    // The pointer form of dynamic_cast gives null on a mismatch instead of throwing, so any
    // exception may be passed in, including ones that do not come from SQLite.
    return dynamic_cast<const exceptions::busy*>(&failure) ||
           dynamic_cast<const exceptions::locked*>(&failure);
}

void throwOnError(const int& code)
{
    const char* text = sqlite3_errstr(code);
    // The bounds keep the null entry 0 and everything past the table from being called. Code 5
    // calls kRaisers[5] and throws busy; 101 falls through to the plain class.
    if (code >= 1 && code <= 26)
        kRaisers[code](text);
    throw sqlite_exception(text);
}

Connection openDatabase(const std::string& path)
{
    sqlite3* handle = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX |
                      SQLITE_OPEN_PRIVATECACHE;
    // Pins the combination at compile time: 0x2 read-write, 0x4 create, 0x10000 full mutex and
    // 0x40000 private cache add up to 0x50006.
    static_assert((SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX |
                   SQLITE_OPEN_PRIVATECACHE) == 0x50006);
    const int rc = sqlite3_open_v2(path.c_str(), &handle, flags, nullptr);
    if (rc != SQLITE_OK)
    {
        // A failed open may still allocate a handle; it must be closed.
        sqlite3_close_v2(handle);
        throwOnError(rc);
    }
    // From here the shared pointer owns the handle, so a throw from either setup call below closes
    // it. sqlite3_close_v2 puts off the real close while statements are still unfinalized.
    Connection connection(handle, [](sqlite3* h) { sqlite3_close_v2(h); });
    setBusyTimeout(connection, kBusyTimeoutMs);
    installUnicodeLike(connection);
    return connection;
}

void setBusyTimeout(const Connection& connection, int milliseconds)
{
    const int rc = sqlite3_busy_timeout(connection.get(), milliseconds);
    if (rc != SQLITE_OK)
        throwOnError(rc);
}

void attachDatabase(const Connection& connection, const std::string& path,
                    const std::string& schema)
{
    // The path stands inside a quoted SQL literal, so a file named it's.db has to be written as
    // it''s.db or the literal would end early.
    const std::string sql = "ATTACH DATABASE '" + doubleQuotes(path) + "' AS " + schema + ";";
    const int rc = run(connection.get(), sql.c_str(), nullptr);
    if (rc != SQLITE_OK)
        throwOnError(rc);
}

Statement::Statement(const Connection& c, const std::string& sql) : connection(c)
{
    // The length -1 makes SQLite read up to the terminating zero. It compiles only the first
    // statement of the text, and the null tail pointer means that anything after it is not
    // reported.
    const int rc = sqlite3_prepare_v2(connection.get(), sql.c_str(), -1, &statement, nullptr);
    if (rc != SQLITE_OK)
    {
        sqlite3_finalize(statement);
        statement = nullptr;
        connection.reset();
        throwOnError(rc);
    }
    // Set only after a successful prepare. The destructor and the move assignment finalize only
    // when both the statement and this pointer are set.
    finalizer = sqlite3_finalize;
}

Statement::Statement(Statement&& other) noexcept
    : connection(std::move(other.connection)), finalizer(other.finalizer),
      statement(other.statement)
{
    // The source gives up its statement, so that only one object ever finalizes it. The moved-from
    // object may still be destroyed or assigned to.
    other.statement = nullptr;
    other.finalizer = nullptr;
}

Statement& Statement::operator=(Statement&& other) noexcept
{
    if (this != &other)
    {
        // The old statement is finalized while its own connection is still held; replacing the
        // connection first could release the last owner under a live statement.
        if (statement && finalizer)
            finalizer(statement);
        connection = std::move(other.connection);
        finalizer = other.finalizer;
        statement = other.statement;
        other.statement = nullptr;
        other.finalizer = nullptr;
    }
    return *this;
}

Statement::~Statement()
{
    // The body runs before the members are destroyed, so the statement is finalized before this
    // object gives up its share of the connection.
    if (statement && finalizer)
        finalizer(statement);
    statement = nullptr;
}

void Statement::bindText(int index, std::string_view text)
{
    // The length is passed explicitly, so the view needs no terminating zero. A view whose data
    // pointer is null binds NULL rather than an empty text.
    const int rc = sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()),
                                     SQLITE_TRANSIENT);
    if (rc != SQLITE_OK)
        throwOnError(rc);
}

void Statement::bindInt64(int index, int64_t value)
{
    const int rc = sqlite3_bind_int64(statement, index, value);
    if (rc != SQLITE_OK)
        throwOnError(rc);
}

void Statement::bindNull(int index)
{
    const int rc = sqlite3_bind_null(statement, index);
    if (rc != SQLITE_OK)
        throwOnError(rc);
}

int Statement::step()
{
    return sqlite3_step(statement);
}

bool Statement::stepRow()
{
    const int rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // No return is needed after this call, because throwOnError is declared noreturn.
    throwOnError(rc);
}

void Statement::reset()
{
    // sqlite3_reset returns the failure of the last step again; that result is ignored here
    // because the step itself already gave it to the caller. Resetting alone keeps the bound
    // values, hence the second call.
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
}

std::string Statement::columnText(int column) const
{
    // The type is read first because sqlite3_column_text may convert the value, after which the
    // reported type is no longer defined.
    if (sqlite3_column_type(statement, column) == SQLITE_NULL)
        return std::string();
    const auto* text = sqlite3_column_text(statement, column);
    // Asked after the text call, so that it counts the bytes of the UTF-8 form just produced.
    // Using this count instead of a terminator keeps zero bytes inside the text.
    const int bytes = sqlite3_column_bytes(statement, column);
    if (!text || bytes <= 0)
        return std::string();
    return std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(bytes));
}

int64_t Statement::columnInt64(int column) const
{
    return sqlite3_column_int64(statement, column);
}

bool Statement::columnIsNull(int column) const
{
    return sqlite3_column_type(statement, column) == SQLITE_NULL;
}

Statement prepare(const Connection& connection, const std::string& sql)
{
    return Statement(connection, sql);
}

CachedStatement::CachedStatement(Connection c, const char* text)
    : connection(std::move(c)), sql(text)
{
}

CachedStatement::Use::Use(std::unique_lock<AM_STD::Mutex> lock, Statement& s)
    : hold(std::move(lock)), statement(&s)
{
}

CachedStatement::Use::~Use()
{
    // A moved-from Use no longer owns the lock and must leave the statement alone. For the real
    // owner, the reset runs before the member lock is released, so the next caller cannot get in
    // between.
    if (hold.owns_lock())
        statement->reset();
}

CachedStatement::Use CachedStatement::use()
{
    std::unique_lock<AM_STD::Mutex> hold(mutex);
    if (statement)
        statement->reset();
    else
        statement.emplace(connection, sql);
    // The lock moves into the returned object, so the mutex stays held until the caller's Use is
    // destroyed, not just until this method returns.
    return Use(std::move(hold), *statement);
}

void CachedStatement::drop()
{
    std::lock_guard<AM_STD::Mutex> hold(mutex);
    // This is the reset of std::optional, not Statement::reset: it destroys the statement and so
    // finalizes it.
    statement.reset();
}

int stepWithIntegers(const Connection& connection, const std::string& sql,
                     std::initializer_list<int64_t> values)
{
    // The statement lives only for this call, so a result of 100 tells that a row exists but its
    // columns can no longer be read. With the values {7, 9}, 7 goes to parameter 1 and 9 to
    // parameter 2.
    Statement statement(connection, sql);
    int index = 1;
    for (int64_t value : values)
        statement.bindInt64(index++, value);
    return statement.step();
}

void execute(const Connection& connection, const std::string& sql)
{
    const int rc = run(connection.get(), sql.c_str(), nullptr);
    if (rc != SQLITE_OK)
        throwOnError(rc);
}

int64_t queryInt64(const Connection& connection, const std::string& sql)
{
    Statement statement(connection, sql);
    const int rc = statement.step();
    // A query without rows steps to 101, which is outside 1 to 26 and therefore throws the plain
    // class; a real failure throws the class of its code.
    if (rc != SQLITE_ROW)
        throwOnError(rc);
    return statement.columnInt64(0);
}

JournalMode journalMode(const Connection& connection)
{
    Statement statement(connection, "PRAGMA journal_mode;");
    if (statement.step() != SQLITE_ROW)
        return JournalMode::None;
    // The order must match JournalMode, whose values start one higher because 0 is None. The
    // answer "wal" matches index 5 and gives 6, WAL.
    static const char* const kNames[] = {"OFF", "DELETE", "TRUNCATE", "PERSIST", "MEMORY", "WAL"};
    const std::string answer = statement.columnText(0);
    for (int i = 0; i < 6; ++i)
    {
        const std::string_view name = kNames[i];
        bool equal = answer.size() == name.size();
        // The cast to unsigned char is required because std::toupper is undefined for negative
        // values, which a plain char may hold.
        for (size_t c = 0; equal && c < name.size(); ++c)
            equal = std::toupper(static_cast<unsigned char>(answer[c])) == name[c];
        if (equal)
            return static_cast<JournalMode>(i + 1);
    }
    return JournalMode::OFF;
}

bool tableExists(const Connection& connection, const std::string& name, const std::string& type)
{
    static const std::regex kPoint("[.]");
    // The submatch -1 selects the text between the points. "main.presets" gives two pieces and
    // asks main.sqlite_master for presets; a name with more than one point takes only its last
    // piece and asks the plain sqlite_master.
    std::vector<std::string> pieces(
        std::sregex_token_iterator(name.begin(), name.end(), kPoint, -1),
        std::sregex_token_iterator());
    std::string master = "sqlite_master";
    std::string object = pieces.empty() ? std::string() : pieces.back();
    if (pieces.size() == 2)
    {
        master = pieces[0] + ".sqlite_master";
        object = pieces[1];
    }
    Statement statement(connection, "SELECT count(*) FROM " + master + " WHERE type='" + type +
                                        "' AND name='" + object + "';");
    if (statement.step() != SQLITE_ROW)
        return false;
    return !statement.columnIsNull(0) && statement.columnInt64(0) != 0;
}

std::string doubleQuotes(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text)
    {
        out += c;
        if (c == '\'')
            out += '\'';
    }
    return out;
}

std::string escapeGlob(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + 8);
    // Quotes are doubled first, and the cases below add none, so the two escapes do not disturb
    // each other. The text it's[1]* becomes it''s[[]1[]][*].
    for (char c : doubleQuotes(text))
    {
        switch (c)
        {
            case '[':
                out += "[[]";
                break;
            case ']':
                out += "[]]";
                break;
            case '*':
                out += "[*]";
                break;
            case '?':
                out += "[?]";
                break;
            default:
                out += c;
        }
    }
    return out;
}

TransactionGuard::TransactionGuard(const Connection& c, Begin begin) : connection(c)
{
    std::string message;
    const int rc = run(
        connection.get(),
        begin == Begin::immediate ? "BEGIN IMMEDIATE TRANSACTION" : "BEGIN TRANSACTION", &message);
    // A throw from the constructor means that the destructor never runs, so no commit or rollback
    // is tried for a transaction that did not begin.
    if (rc != SQLITE_OK)
    {
        AM_logFormatted("SQLlite error in BEGIN TRANSACTION: #{}-{}", rc, message);
        throwOnError(rc);
    }
    // The raw pointer doubles as the armed flag: null means that the transaction was already
    // ended. The connection member keeps the handle open behind it.
    database = connection.get();
    uncaughtAtStart = std::uncaught_exceptions();
}

TransactionGuard::~TransactionGuard()
{
    if (!database)
        return;
    // Comparing with the count at the start, rather than with zero, lets a guard created during
    // another exception's unwinding still commit. Starting at 1 and ending at 1 commits; starting
    // at 1 and ending at 2 rolls back.
    if (std::uncaught_exceptions() > uncaughtAtStart)
        rollback();
    else
        end();
}

void TransactionGuard::commit()
{
    const int rc = end();
    if (rc != SQLITE_OK)
        throwOnError(rc);
}

int TransactionGuard::end() noexcept
{
    if (!database)
        return SQLITE_OK;
    std::string message;
    const int rc = run(database, "END TRANSACTION", &message);
    if (rc != SQLITE_OK)
    {
        AM_logFormatted("SQLlite error in END TRANSACTION: #{}-{}", rc, message);
        // A commit refused as busy leaves the transaction open, so it is rolled back to free the
        // connection for the next BEGIN. The caller still gets the code of the failed commit, not
        // that of the rollback.
        rollback();
    }
    database = nullptr;
    return rc;
}

int TransactionGuard::runRollback() noexcept
{
    if (!database)
        return SQLITE_OK;
    std::string message;
    int rc = run(database, "ROLLBACK TRANSACTION", &message);
    // A failed statement may already have ended the transaction; SQLite then
    // reports that none is active, which leaves nothing to undo.
    if (rc != SQLITE_OK && sqlite3_get_autocommit(database) != 0)
        rc = SQLITE_OK;
    if (rc != SQLITE_OK)
        AM_logFormatted("SQLlite error in ROLLBACK TRANSACTION: #{}-{}", rc, message);
    // The guard is disarmed even when the rollback failed, so the destructor does not try a second
    // time.
    database = nullptr;
    return rc;
}

void TransactionGuard::rollback() noexcept
{
    runRollback();
}

void TransactionGuard::rollbackOrThrow()
{
    const int rc = runRollback();
    if (rc != SQLITE_OK)
        throwOnError(rc);
}

namespace
{

// SQLite reports a failure at every statement that meets it, and a damaged
// database meets one at every timer tick of the editor: the messages logged
// last are remembered, and one logged again within the window is dropped,
// so that a lasting failure shows once a minute instead of filling the log
// file, which holds a bounded number of messages.
constexpr size_t kRecentSqliteMessages = 8;
constexpr std::chrono::seconds kSqliteRepeatWindow{60};

// One slot of the table of remembered messages. The used flag marks slots never filled, whose zero
// hash and default time would otherwise look like an entry.
struct RecentSqliteMessage
{
    uint64_t hash = 0;
    std::chrono::steady_clock::time_point loggedAt{};
    bool used = false;
};

// Trivially destructible, so that exit-time messages still find them.
std::mutex g_recentMutex;
std::array<RecentSqliteMessage, kRecentSqliteMessages> g_recentMessages;
// The slot that the next new message overwrites. This index and the table are read and changed
// only under g_recentMutex.
size_t g_nextRecent = 0;

uint64_t sqliteMessageHash(int code, const char* message)
{
    uint64_t hash = 14695981039346656037ull; // FNV-1a
    const auto add = [&hash](unsigned char byte)
    {
        hash ^= byte;
        hash *= 1099511628211ull;
    };
    // The code goes in byte by byte, lowest first: 5 adds 5, 0, 0, 0. Converting to unsigned first
    // keeps the shift well defined for negative codes.
    for (size_t i = 0; i < sizeof code; ++i)
        add(static_cast<unsigned char>(static_cast<unsigned>(code) >> (8 * i)));
    for (const char* c = message; *c; ++c)
        add(static_cast<unsigned char>(*c));
    return hash;
}

// Whether the message was logged within the window; otherwise notes it as
// logged now.
bool repeatsRecentSqliteMessage(int code, const char* message)
{
    const auto now = std::chrono::steady_clock::now();
    const uint64_t hash = sqliteMessageHash(code, message);
    const std::lock_guard<std::mutex> lock(g_recentMutex);
    for (RecentSqliteMessage& recent : g_recentMessages)
    {
        if (!recent.used || recent.hash != hash)
            continue;
        // A dropped repeat does not renew the time, so a lasting failure is not silenced forever:
        // logged at second 0, it is dropped at second 30 and logged again at second 60.
        if (now - recent.loggedAt < kSqliteRepeatWindow)
            return true;
        recent.loggedAt = now;
        return false;
    }
    // New messages fill the slots in turn, so the ninth distinct one replaces the first. A message
    // renewed in place above keeps its slot and its turn to be replaced.
    g_recentMessages[g_nextRecent] = RecentSqliteMessage{hash, now, true};
    g_nextRecent = (g_nextRecent + 1) % kRecentSqliteMessages;
    return false;
}

} // namespace

void logSqliteMessage(void*, int code, const char* message)
{
    if (code == SQLITE_NOTICE_RECOVER_WAL || code == SQLITE_WARNING_AUTOINDEX)
        return;
    if (!message)
        message = "";
    // The table's lock is already released when this returns, so the write to the log below does
    // not hold up other threads that report messages.
    if (repeatsRecentSqliteMessage(code, message))
        return;
    AM_STD::log("sqlite log: (%d) %s\n", code, message);
}

namespace
{

// The first SQLite that takes a log callback while it runs.
constexpr int kLogConfigAnytime = 3042000;

// The callback lives in this library, and SQLite in one that the host or
// another plug-in may keep loaded after this library is unloaded: SQLite
// must never call it then. A SQLite that lets the callback go while it
// runs loses it when this library's exit-time destructors run (after those
// of the preset manager, which close the databases). An older one keeps
// it, so the library that holds it then stays loaded as long as the
// process does.
struct LogCallbackRelease
{
    LogCallbackRelease() = default;
    LogCallbackRelease(const LogCallbackRelease&) = delete;
    LogCallbackRelease& operator=(const LogCallbackRelease&) = delete;
    ~LogCallbackRelease() { sqlite3_config(SQLITE_CONFIG_LOG, nullptr, nullptr); }
};

} // namespace

void installLogCallback()
{
    static std::once_flag once;
    std::call_once(
        once,
        []
        {
            // A refusal is only logged and the lambda returns normally, so std::call_once counts
            // it as done and later calls do not try again.
            const int rc = sqlite3_config(SQLITE_CONFIG_LOG, &logSqliteMessage, nullptr);
            if (rc != SQLITE_OK)
            {
                AM_STD::log("sqlite log install error: %d.\n", rc);
                return;
            }
            AM_STD::log("sqlite log installed.\n");
            // Asks the SQLite that is actually running, not the header used to build. Its number
            // is major times 1000000 plus minor times 1000 plus patch, so 3.42.0 is 3042000.
            if (sqlite3_libversion_number() < kLogConfigAnytime)
            {
                if (AM_Platform::keepModuleLoaded(reinterpret_cast<const void*>(&logSqliteMessage)))
                    AM_STD::log("sqlite log: SQLite %s keeps the callback; the "
                                "library stays loaded.\n",
                                sqlite3_libversion());
                return;
            }
            // Constructed only once the callback is installed and can be taken out again, so its
            // destructor does not touch SQLite's configuration in the other cases.
            static const LogCallbackRelease release;
        });
}

} // namespace AM_Sqlite
