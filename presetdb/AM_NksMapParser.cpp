// Reading the NKS map file into the NKS tables of the tags database: the
// settings lines, the map lines with their field counts, the taxonomy checks
// and one row per good line. A bad line costs only itself.
#include "presetdb/AM_TagsDatabase.h"

#include "AM_Files/AM_FileView.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_STD_Text.h"
#include "presets/NKS_Taxonomy.h"

#include <sqlite3.h>

#include <iterator>
#include <optional>

namespace AM_Tags
{

namespace
{

// The text goes through a helper that works on a list, and front() relies on that list keeping an
// entry even when the text is blank, as a line or a field can be.
std::string trimmed(std::string_view text)
{
    return AM_STD::trimAll({std::string(text)}, false).front();
}

// Returns at least one field, so callers may read fields[0] unchecked. Quotes have no meaning
// here: each comma separates, and the text between two commas may be empty. For example, Mode,
// "Dry" gives Mode and "Dry" with its quotes still on, and a,,b gives a, an empty field and b.
std::vector<std::string> splitFields(const std::string& line)
{
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;)
    {
        const size_t comma = line.find(',', start);
        fields.push_back(trimmed(std::string_view(line).substr(
            start, comma == std::string::npos ? std::string::npos : comma - start)));
        if (comma == std::string::npos)
            return fields;
        // After a trailing comma start equals line.size(), which substr accepts, so the next round
        // adds an empty last field and then returns.
        start = comma + 1;
    }
}

// A value field without its quotes (its first and last characters).
std::string unquoted(const std::string& field)
{
    // The size test keeps size() - 2 from wrapping around for a field of one character or none. A
    // field of just two quotes gives an empty value. The two characters are not compared with a
    // quote, so the bare word Bass would come out as "as".
    return field.size() < 2 ? std::string() : field.substr(1, field.size() - 2);
}

// The log lines of one writer: an SQLite exception (with the line number
// and the error text, or the error text alone) and a step that did not
// finish (line number, result code).
struct WriterLines
{
    // Format that takes the line as %d and then the error as %s, or only the %s when
    // exceptionHasLine is false.
    const char* exception;
    // Has to agree with the placeholders in exception, since it decides which arguments insertRow
    // passes to the log.
    bool exceptionHasLine;
    // Format for two integers, the map line and then the SQLite result code.
    const char* step;
};

// Inserts one row, the values bound as text after an optional leading
// integer. 0 on success, 1 (logged) when the step does not finish or SQLite
// throws.
int32_t insertRow(int line, const AM_Sqlite::Connection& connection, const char* sql,
                  const std::vector<std::string>& values, const WriterLines& lines,
                  std::optional<int64_t> leadingInteger = std::nullopt)
{
    // Preparing, binding and stepping all sit inside the try, so a row that SQLite refuses becomes
    // one counted error and the lines after it are still read.
    try
    {
        AM_Sqlite::Statement statement(connection, sql);
        int index = 1;
        // The integer takes the first placeholder and moves the texts along by one. For NKSTypes
        // the maptype is ?1 and the four texts are ?2 to ?5; without the integer the texts start
        // at ?1. The order of values must therefore follow the column list of the statement.
        if (leadingInteger)
            statement.bindInt64(index++, *leadingInteger);
        for (const std::string& value : values)
            statement.bindText(index++, value);
        const int rc = statement.step();
        // An INSERT of this form returns no rows, so SQLITE_DONE is the one result that means the
        // row was written.
        if (rc != SQLITE_DONE)
        {
            AM_STD::log(lines.step, line, rc);
            return 1;
        }
        return 0;
    }
    catch (const std::exception& e)
    {
        if (lines.exceptionHasLine)
            AM_STD::log(lines.exception, line, e.what());
        else
            AM_STD::log(lines.exception, e.what());
        return 1;
    }
}

// Passes one checked line to its writer. It holds references only, so it must not outlive the call
// that builds it. The writers index values without a size test because mapLine has already
// compared the count with the keyword's limits.
struct MapLine
{
    int line;
    const std::vector<std::string>& values; // the fields after the keyword, unquoted
    const AM_Sqlite::Connection& connection;
    // The map's own kind, except for Feature and Application lines, where writeMapLine puts the
    // keyword's kind here.
    int32_t kind;
    // 0 for NKS 1.0, 1 for NKS 1.5, as MapReader::setting translates it.
    int32_t version;
};

// Serves the three category keywords, which differ only in the maptype stored with the row. The
// type pair is validated first, so an unknown pair is logged and leaves no row; category and
// subcategory are stored unchecked.
int32_t createTypeMap(const MapLine& m, int32_t maptype)
{
    const std::string& category = m.values[0];
    const std::string& subcategory = m.values[1];
    const std::string& type = m.values[2];
    // Only Category may come with three values; MonoCategory and PolyCategory are held to four.
    // The missing subtype becomes an empty string, which is then checked and stored like any
    // other, so the type must be known on its own.
    const std::string subtype = m.values.size() > 3 ? m.values[3] : std::string();
    if (!NKS_isKnownTypePair(type, subtype, m.kind, m.version))
    {
        AM_STD::log("ERROR(%d): '%s':'%s' is not a correct NKS type! (mapped from '%s':'%s')",
                    m.line, type.c_str(), subtype.c_str(), category.c_str(), subcategory.c_str());
        return 1;
    }
    // The maptype is the first column but travels as the last argument, because insertRow binds
    // its optional integer ahead of the texts.
    return insertRow(m.line, m.connection,
                     "INSERT INTO NKSTypes(maptype,category,subcategory,type,subtype) "
                     "VALUES(?,?,?,?,?);",
                     {category, subcategory, type, subtype},
                     {"ERROR(line %d): createTypeMap - sqlite error:%s\n", true,
                      "ERROR(line %d): createTypeMap - query returned %d"},
                     maptype);
}

// The kind checked here comes from the keyword, 0 for Feature and 1 for Application. Both keywords
// write to the same table, and the row does not record which of them it came from.
int32_t createFeatureOrApplicationMap(const MapLine& m)
{
    const std::string& feature = m.values[0];
    const std::string& mode = m.values[1];
    if (!NKS_isKnownType(mode, m.kind, m.version))
    {
        AM_STD::log("ERROR(line %d): '%s' is not a correct NKS mode! (mapped from feature:'%s')",
                    m.line, mode.c_str(), feature.c_str());
        return 1;
    }
    return insertRow(m.line, m.connection,
                     "INSERT INTO NKSFeatureApplicationModes(feature,mode) VALUES(?,?);",
                     {feature, mode},
                     {"ERROR(line %d): createFeatureApplicationMap - sqlite error:%s\n", true,
                      "ERROR(line %d): createFeatureOrApplicationMap - query returned %d"});
}

// Checks the mode against the map's own kind, unlike the feature writer above; the character name
// itself is stored without a check.
int32_t createCharacterMap(const MapLine& m)
{
    const std::string& character = m.values[0];
    const std::string& mode = m.values[1];
    if (!NKS_isKnownType(mode, m.kind, m.version))
    {
        AM_STD::log("ERROR(line %d): '%s' is not a correct NKS mode! (mapped from character:'%s')",
                    m.line, mode.c_str(), character.c_str());
        return 1;
    }
    return insertRow(m.line, m.connection,
                     "INSERT INTO NKSCharacterModes(character,mode) VALUES(?,?);",
                     {character, mode},
                     {"ERROR(line %d): createCharacterMap - sqlite error:%s\n", true,
                      "ERROR(line %d): createCharacterMap - query returned %d"});
}

// Stores a mode for a category pair. Only the mode is looked up in the taxonomy, so a misspelt
// category passes here without an error.
int32_t createCategoryModeMap(const MapLine& m)
{
    const std::string& category = m.values[0];
    const std::string& subcategory = m.values[1];
    const std::string& mode = m.values[2];
    if (!NKS_isKnownType(mode, m.kind, m.version))
    {
        AM_STD::log("ERROR(line %d): '%s' is not a correct NKS mode! (mapped from '%s':'%s')",
                    m.line, mode.c_str(), category.c_str(), subcategory.c_str());
        return 1;
    }
    return insertRow(m.line, m.connection,
                     "INSERT INTO NKSCategoryModes(category,subcategory,mode) VALUES(?,?,?);",
                     {category, subcategory, mode},
                     {"ERROR(line %d): createCategoryModeMap - sqlite error:%s\n", true,
                      "ERROR(line %d): createCategoryModeMap - query returned %d"});
}

// Both values are required by the keyword table. A type without a subtype is written with an empty
// pair of quotes as its second field, which arrives here as an empty string.
int32_t addPreDefinedType(const MapLine& m)
{
    const std::string& type = m.values[0];
    const std::string& subtype = m.values[1];
    if (!NKS_isKnownTypePair(type, subtype, m.kind, m.version))
    {
        AM_STD::log("ERROR(line %d):  '%s':'%s' is not a correct predefined NKS type!", m.line,
                    type.c_str(), subtype.c_str());
        return 1;
    }
    return insertRow(m.line, m.connection,
                     "INSERT INTO NKSPreDefinedTypes(type,subtype) VALUES(?,?);", {type, subtype},
                     {"ERROR(line %d): addPreDefinedType - sqlite error:%s\n", true,
                      "ERROR(line %d): addPreDefinedType - query returned %d"});
}

int32_t addPreDefinedMode(const MapLine& m)
{
    const std::string& mode = m.values[0];
    if (!NKS_isKnownType(mode, m.kind, m.version))
    {
        AM_STD::log("ERROR(line %d): '%s' is not a correct predefinded NKS mode!", m.line,
                    mode.c_str());
        return 1;
    }
    // This exception text has a single %s and no place for the line, hence the false beside it.
    return insertRow(m.line, m.connection, "INSERT INTO NKSPreDefinedModes(mode) VALUES(?);",
                     {mode},
                     {"Tags::addPreDefinedMode - sqlite error:%s\n", false,
                      "ERROR(line %d): addPreDefinedMode - query returned %d\n"});
}

// Selects the function that validates and stores a line. Several keywords can share one writer and
// differ only in maptype.
enum class Writer
{
    Type,
    FeatureOrApplication,
    Character,
    CategoryMode,
    PredefinedType,
    PredefinedMode,
};

// One row of the keyword table. A line is accepted when its number of values lies from minValues
// to values, both included.
struct MapKeyword
{
    const char* keyword;
    size_t minValues; // fields after the keyword
    size_t values;    // the count the error message names
    Writer writer;
    // The writers other than Type and Feature/Application do not read this number.
    int32_t maptype; // NKSTypes.maptype; for Feature/Application the kind it validates with
};

// Keywords are compared whole and with their case. They must stay unique, because the search in
// mapLine does not stop at a hit and a later duplicate would win. The limits must also cover the
// indexes that the chosen writer reads.
const MapKeyword kMapKeywords[] = {
    {"Category", 3, 4, Writer::Type, 0},
    {"MonoCategory", 4, 4, Writer::Type, 1},
    {"PolyCategory", 4, 4, Writer::Type, 2},
    {"Feature", 2, 2, Writer::FeatureOrApplication, 0},
    {"Application", 2, 2, Writer::FeatureOrApplication, 1},
    {"Character", 2, 2, Writer::Character, 0},
    {"CategoryMode", 3, 3, Writer::CategoryMode, 0},
    {"Type", 2, 2, Writer::PredefinedType, 0},
    {"Mode", 1, 1, Writer::PredefinedMode, 0},
};

// Returns what the writer adds to the error count, 0 or 1.
int32_t writeMapLine(const MapKeyword& keyword, const MapLine& m)
{
    switch (keyword.writer)
    {
        case Writer::Type:
            return createTypeMap(m, keyword.maptype);
        case Writer::FeatureOrApplication:
            // A copy of the line with its kind replaced by the keyword's. It matters when the map
            // has named neither Synth nor FX: the default kind is 0, yet an Application line is
            // still validated as an effect, kind 1.
            return createFeatureOrApplicationMap(
                {m.line, m.values, m.connection, keyword.maptype, m.version});
        case Writer::Character:
            return createCharacterMap(m);
        case Writer::CategoryMode:
            return createCategoryModeMap(m);
        case Writer::PredefinedType:
            return addPreDefinedType(m);
        case Writer::PredefinedMode:
            return addPreDefinedMode(m);
    }
    // Every enumerator returns above; a value outside the enumeration would count as an error.
    return 1;
}

// The state of one pass over the map's lines.
struct MapReader
{
    const AM_Sqlite::Connection& connection;
    // 0 Synth, 1 FX, once a line has named it (kindGiven). A flag beside a
    // value rather than an optional, whose engaged check GCC's optimised
    // builds lose track of (a false "may be used uninitialized").
    bool kindGiven = false;
    int32_t kind = 0;
    // Starts at 1 to match the NKSVersion that parseNksMap writes before it reads the first line.
    int32_t version = 1;
    bool versionGiven = false;
    // Makes the check for missing settings run once, so a long map without them does not repeat
    // the same two errors on every line.
    bool mapLineSeen = false;
    // Sum of refused lines and missing settings, which becomes the result of parseNksMap.
    int32_t errors = 0;

    bool setting(const std::string& keyword);
    void mapLine(int line, const std::vector<std::string>& fields);
};

// Returns true when the line was a setting and is finished. The word must match in full:
// "NKSVersion = 1.5" with spaces is not taken and ends up as an unknown keyword in mapLine. A
// repeated setting replaces the earlier one for the lines that follow and in tagGlobals.
bool MapReader::setting(const std::string& keyword)
{
    if (keyword == "Synth" || keyword == "FX")
    {
        kind = keyword == "FX" ? 1 : 0;
        kindGiven = true;
        AM_STD::log(keyword == "FX" ? "NKSMapping: FX" : "NKSMapping: Synth");
        // No handler surrounds this statement here, so an exception from it would end the whole
        // pass, unlike a failed row insert.
        AM_Sqlite::execute(connection,
                           "UPDATE tagGlobals SET NKSKind=" + std::to_string(kind) + ";");
        return true;
    }
    if (keyword == "NKSVersion=1.0" || keyword == "NKSVersion=1.5")
    {
        version = keyword == "NKSVersion=1.5" ? 1 : 0;
        versionGiven = true;
        AM_STD::log(version ? "NKSMapping: NKS Version 1.5" : "NKSMapping: NKS Version 1.0");
        AM_Sqlite::execute(connection,
                           "UPDATE tagGlobals SET NKSVersion=" + std::to_string(version) + ";");
        return true;
    }
    return false;
}

// Runs the checks from cheap to specific: keyword, settings, number of values, kind, empty fields.
// Each failure except a missing setting drops the line before anything is written for it.
void MapReader::mapLine(int line, const std::vector<std::string>& fields)
{
    const std::string& keyword = fields[0];
    const MapKeyword* found = nullptr;
    for (const MapKeyword& candidate : kMapKeywords)
        if (keyword == candidate.keyword)
            found = &candidate;
    if (!found)
    {
        AM_STD::log("ERROR(line %d): keyword %s not recognized.", line, keyword.c_str());
        ++errors;
        return;
    }
    // Missing settings are counted but do not stop the line. With both absent, a valid first Mode
    // line adds two errors and its row is still inserted, checked with the defaults of kind 0 and
    // version 1.
    if (!mapLineSeen)
    {
        mapLineSeen = true;
        if (!kindGiven)
        {
            AM_STD::log("ERROR: NKSMap needs 'Synth' or 'FX' before map keywords.");
            ++errors;
        }
        if (!versionGiven)
        {
            AM_STD::log("ERROR: NKSMap needs 'NKSVersion=1.0' or 'NKSVersion=1.5' before map "
                        "keywords.");
            ++errors;
        }
    }
    // Cannot wrap below zero, since splitFields gives at least the keyword.
    const size_t count = fields.size() - 1;
    // For Category three or four values pass; for MonoCategory three are refused and four pass.
    if (count < found->minValues || count > found->values)
    {
        AM_STD::log("ERROR(line %d): keyword %s expects %d arguments.", line, keyword.c_str(),
                    static_cast<int>(found->values));
        ++errors;
        return;
    }
    // Compared only once the map has named its kind. In an FX map, kind 1, a Feature line with
    // maptype 0 is refused here.
    if (kindGiven && found->writer == Writer::FeatureOrApplication && found->maptype != kind)
    {
        AM_STD::log(kind ? "ERROR(line %d): used keyword %s in an effect! use 'Application' "
                           "instead."
                         : "ERROR(line %d): used keyword %s in an instrument! use 'Feature' "
                           "instead.",
                    line, keyword.c_str());
        ++errors;
        return;
    }
    std::vector<std::string> values;
    for (size_t i = 1; i < fields.size(); ++i)
    {
        // Tests the raw field, before the quotes come off. Nothing between two commas is an error,
        // while an empty pair of quotes has two characters, passes, and becomes an empty value.
        if (fields[i].empty())
        {
            AM_STD::log("ERROR(line %d): keyword %s has an empty field %d.", line, keyword.c_str(),
                        static_cast<int>(i));
            ++errors;
            return;
        }
        values.push_back(unquoted(fields[i]));
    }
    // Without a "Synth" or "FX" line the map is checked as an instrument's.
    errors += writeMapLine(*found, {line, values, connection, kind, version});
}

} // namespace

// Reads the map in file order, so a setting affects only the lines below it. Returns the number of
// errors; a map without lines gives 0, because missing settings are reported only when a map line
// turns up.
int32_t parseNksMap(const boost::filesystem::path& nksmapPath,
                    const AM_Sqlite::Connection& connection)
{
    // A file view, not a stream: a named pipe or a device under the map's
    // name is refused at once (and read as no lines) instead of holding the
    // editor's open of the preset browser until a program writes into it.
    const AM_FileView::Handle file = AM_FileView::viewOfFile(nksmapPath);
    // Copies the content, as the view may have no data pointer; the empty literal then stands in
    // for it, which needs a size of zero.
    const std::string text(AM_FileView::data(file) ? AM_FileView::data(file) : "",
                           AM_FileView::size(file));
    // Written first so that a map without a version line leaves the default in the table and not
    // an earlier value. A version line overwrites it during the pass. NKSKind gets no such default
    // here.
    AM_Sqlite::execute(connection, "UPDATE tagGlobals SET NKSVersion=" + std::to_string(1) + ";");
    MapReader reader{connection};
    int line = 0;
    // A map saved by an editor that writes a UTF-8 byte-order mark starts
    // its first line after it.
    size_t start = AM_STD::byteOrderMarkLength(text);
    // The comparison includes start == size, so the loop also ends correctly on empty text or
    // after a final line break. When no break is found, end becomes size and start moves past it,
    // which stops the loop.
    while (start <= text.size())
    {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos)
            end = text.size();
        ++line;
        const std::string piece = trimmed(std::string_view(text).substr(start, end - start));
        start = end + 1;
        // Blank lines, the empty piece between CR and LF, and lines whose first visible character
        // is a slash are skipped.
        if (piece.empty() || piece[0] == '/')
            continue;
        const std::vector<std::string> fields = splitFields(piece);
        // Settings are tried first because they are not in the keyword table and mapLine would
        // report them as unknown.
        if (!reader.setting(fields[0]))
            reader.mapLine(line, fields);
    }
    AM_STD::log("nksmap file '%s' parsed with %d errors.", nksmapPath.string().c_str(),
                reader.errors);
    return reader.errors;
}

} // namespace AM_Tags
