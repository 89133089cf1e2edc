// Tag definition texts and NKS maps of the tags tests, and helpers that read
// the built tags database back.
#pragma once

#include "DatabaseFixture.h"

#include <boost/filesystem/operations.hpp>
#include <sqlite3.h>

#include <ctime>
#include <string>

namespace qxr_test
{

// Marks 0..4; Categories with Bass (20000 own, 20001 Synth Bass alias
// SynBass, 20002 Sub Bass) and Lead (30000 own, 30001 Soft Lead); Features
// 40000 Mono, 40001 Poly; Character 50000..50003.
inline const char* const kExampleDefinition = "Favourites: 5\n"
                                              "Categories:\n"
                                              "'Bass: Synth Bass/SynBass, Sub Bass,\n"
                                              "Lead: Soft Lead'\n"
                                              "Features:\n"
                                              "'Mono, Poly'\n"
                                              "Character:\n"
                                              "'Bright, Dark, Warm, Cold'\n";

inline const char* const kSynthMap = "Synth\nNKSVersion=1.0\n";

// Gives the file a modification time seconds away from now.
inline void setModified(const std::string& path, long secondsFromNow)
{
    boost::filesystem::last_write_time(path, std::time(nullptr) + secondsFromNow);
}

// The rows of a query as "a|b|c" lines joined by ";".
inline std::string rowsOf(const AM_Sqlite::Connection& c, const std::string& sql)
{
    AM_Sqlite::Statement s(c, sql);
    std::string out;
    const int columns = sqlite3_column_count(s.handle());
    while (s.stepRow())
    {
        for (int i = 0; i < columns; ++i)
            out += (i ? "|" : "") + (s.columnIsNull(i) ? std::string("NULL") : s.columnText(i));
        out += ";";
    }
    return out;
}

inline std::string rowsOf(const std::string& path, const std::string& sql)
{
    return rowsOf(AM_Sqlite::openDatabase(path), sql);
}

} // namespace qxr_test
