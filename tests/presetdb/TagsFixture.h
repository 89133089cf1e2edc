// Tag definition texts and NKS maps of the tags tests, and helpers that read
// the built tags database back.
#pragma once

#include "DatabaseFixture.h"

#include "presetdb/AM_TagRows.h"
#include "presetdb/AM_TagsDatabase.h"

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

// A tags database built row by row: marks 0..4; "Categories" with the
// sub-groups Bass (20000 own, 20001 Synth Bass alias SynBass, 20002 Sub Bass,
// 20003..20011 "Bass 3".."Bass 11") and Lead (30000 own, 30001 Soft Lead);
// Features (40000 Mono, 40001 Poly); the mode-1 group Character (50000
// Bright, 50001 Dark, 50002 Warm, 50003 Cold); Keys (60000 Piano, 60001
// Organ alias Dark).
inline void writeTagsDatabase(const std::string& path)
{
    const auto c = AM_Sqlite::openDatabase(path);
    AM_Tags::createTagTables(c, "QuintarXR_Presets");
    AM_Tags::createFavouritesGroup(c, 5);
    AM_Tags::insertTagGroup(c, 1, "Categories", 0, std::nullopt, "");
    AM_Tags::insertTagGroup(c, 2, "Bass", 0, 1, "");
    AM_Tags::insertTagGroup(c, 3, "Lead", 0, 1, "");
    AM_Tags::insertTagGroup(c, 4, "Features", 0, std::nullopt, "");
    AM_Tags::insertTagGroup(c, 5, "Character", 1, std::nullopt, "");
    AM_Tags::insertTag(c, 20000, "Bass", 2, "");
    AM_Tags::insertTag(c, 20001, "Synth Bass", 2, "SynBass");
    AM_Tags::insertTag(c, 20002, "Sub Bass", 2, "");
    for (int i = 3; i <= 11; ++i)
        AM_Tags::insertTag(c, 20000 + i, "Bass " + std::to_string(i), 2, "");
    AM_Tags::insertTag(c, 30000, "Lead", 3, "");
    AM_Tags::insertTag(c, 30001, "Soft Lead", 3, "");
    AM_Tags::insertTag(c, 40000, "Mono", 4, "");
    AM_Tags::insertTag(c, 40001, "Poly", 4, "");
    const char* const characters[] = {"Bright", "Dark", "Warm", "Cold"};
    for (int i = 0; i < 4; ++i)
        AM_Tags::insertTag(c, 50000 + i, characters[i], 5, "");
    AM_Tags::insertTagGroup(c, 6, "Keys", 0, std::nullopt, "");
    AM_Tags::insertTag(c, 60000, "Piano", 6, "");
    AM_Tags::insertTag(c, 60001, "Organ", 6, "Dark");
}

} // namespace qxr_test
