// LIKE without regard to case for every script, installed on each connection.
//
// SQLite's own LIKE folds only the ASCII letters, so a search for «élan»
// would miss «Élan» while «pad» finds «Pad». This LIKE folds the case of the
// pattern and of the text (and composes both, so either Unicode form of a
// letter matches) and then leaves the matching to sqlite3_strlike, with its
// wildcards, its escape character and its length limit as before.
#include "presetdb/AM_Sqlite.h"

#include <sqlite3.h>
#include <utf8proc.h>

#include <cstdlib>
#include <new>
#include <string>

namespace AM_Sqlite
{

namespace
{

bool isAscii(const unsigned char* text, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        if (text[i] >= 0x80)
            return false;
    return true;
}

utf8proc_int32_t lowerCase(utf8proc_int32_t codePoint, void* /*unused*/)
{
    return utf8proc_tolower(codePoint);
}

// The composed text in one of two folds: the full case folding, in which a
// letter may become several ("ß" becomes "ss", so «strasse» finds «Straße»),
// or each letter in lower case on its own, which keeps one letter for one
// (so that «stra?e» finds it as well). The text unchanged when it is not
// valid UTF-8 (it then matches byte for byte, as before).
std::string folded(const unsigned char* text, int bytes, bool full)
{
    const auto* raw = reinterpret_cast<const char*>(text);
    if (isAscii(text, bytes))
        return std::string(raw, static_cast<size_t>(bytes));
    utf8proc_uint8_t* out = nullptr;
    const auto options = static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE |
                                                        (full ? UTF8PROC_CASEFOLD : 0));
    const utf8proc_ssize_t length =
        utf8proc_map_custom(text, bytes, &out, options, full ? nullptr : lowerCase, nullptr);
    if (length < 0 || !out)
    {
        std::free(out);
        return std::string(raw, static_cast<size_t>(bytes));
    }
    std::string result(reinterpret_cast<const char*>(out), static_cast<size_t>(length));
    std::free(out);
    return result;
}

// The pattern in both folds, kept for the statement.
struct FoldedPattern
{
    std::string full, letterForLetter;
};

void deletePattern(void* pattern)
{
    delete static_cast<FoldedPattern*>(pattern);
}

// The escape character of a LIKE's third argument, folded as the pattern
// is; 0 when the text is not exactly one character.
unsigned int escapeCharacter(sqlite3_value* value)
{
    const std::string escape = folded(sqlite3_value_text(value), sqlite3_value_bytes(value), false);
    utf8proc_int32_t codePoint = -1;
    const auto size = static_cast<utf8proc_ssize_t>(escape.size());
    const utf8proc_ssize_t used = utf8proc_iterate(
        reinterpret_cast<const utf8proc_uint8_t*>(escape.data()), size, &codePoint);
    return used > 0 && used == size && codePoint > 0 ? static_cast<unsigned int>(codePoint) : 0;
}

// like(pattern, text [, escape]): 1 on a match, 0 otherwise, NULL when an
// argument is NULL, with SQLite's own errors for a pattern over the length
// limit and an escape that is not one character. The folded pattern is kept
// as the statement's auxiliary data, so a pattern is folded once per
// statement, not once per row.
void unicodeLike(sqlite3_context* context, int count, sqlite3_value** values)
{
    const unsigned char* pattern = sqlite3_value_text(values[0]);
    const int patternBytes = sqlite3_value_bytes(values[0]);
    const unsigned char* text = sqlite3_value_text(values[1]);
    const int textBytes = sqlite3_value_bytes(values[1]);
    if (!pattern || !text || (count == 3 && !sqlite3_value_text(values[2])))
        return;
    if (patternBytes >
        sqlite3_limit(sqlite3_context_db_handle(context), SQLITE_LIMIT_LIKE_PATTERN_LENGTH, -1))
    {
        sqlite3_result_error(context, "LIKE or GLOB pattern too complex", -1);
        return;
    }
    try
    {
        const unsigned int escape = count == 3 ? escapeCharacter(values[2]) : 0;
        if (count == 3 && escape == 0)
        {
            sqlite3_result_error(context, "ESCAPE expression must be a single character", -1);
            return;
        }
        const auto* cached = static_cast<const FoldedPattern*>(sqlite3_get_auxdata(context, 0));
        FoldedPattern fresh;
        if (!cached)
        {
            fresh.full = folded(pattern, patternBytes, true);
            fresh.letterForLetter = folded(pattern, patternBytes, false);
            // SQLite owns the copy, and frees it at once when it cannot keep it.
            sqlite3_set_auxdata(context, 0, new FoldedPattern(fresh), deletePattern);
            cached = &fresh;
        }
        const std::string full = folded(text, textBytes, true);
        bool match = sqlite3_strlike(cached->full.c_str(), full.c_str(), escape) == 0;
        if (!match && !isAscii(text, textBytes))
            match = sqlite3_strlike(cached->letterForLetter.c_str(),
                                    folded(text, textBytes, false).c_str(), escape) == 0;
        sqlite3_result_int(context, match);
    }
    catch (const std::bad_alloc&)
    {
        sqlite3_result_error_nomem(context);
    }
}

} // namespace

void installUnicodeLike(const Connection& connection)
{
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    for (int arguments : {2, 3})
    {
        const int rc = sqlite3_create_function_v2(connection.get(), "like", arguments, flags,
                                                  nullptr, unicodeLike, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            throwOnError(rc);
    }
}

} // namespace AM_Sqlite
