// The SQL of a search: the free text's tokens and their LIKE conditions in
// both Unicode forms, the tag conditions, and the count and list queries.
//
// The free text is the only outside text in these statements. Every term
// goes through escapeLikePattern before it stands between quotes: a quote
// is doubled (and escaped for LIKE), so the literal cannot end early, and
// the LIKE wildcards of the text are escaped. The canonical forms keep
// those ASCII characters as they are. Paths go through escapeGlob.
#include "presetdb/AM_SearchItem.h"

#include "presetdb/AM_PresetRecords.h"
#include "presetdb/AM_Sqlite.h"

#include <fmt/format.h>
#include <utf8proc.h>

#include <algorithm>
#include <cstdlib>

namespace AM_Presets
{

namespace
{

bool isOperator(const std::string& token)
{
    const auto& operators = searchOperators();
    return std::find(operators.begin(), operators.end(), token) != operators.end();
}

bool isFieldKeyword(const std::string& token)
{
    return !token.empty() && (token.back() == ':' || token.back() == '=');
}

// A quoted token without its quotes. A quote never closed («"pads») loses
// only the opening one: its last character is a letter of the term.
std::string_view unquoted(std::string_view token)
{
    if (token.empty() || token.front() != '"')
        return token;
    token.remove_prefix(1);
    if (!token.empty() && token.back() == '"')
        token.remove_suffix(1);
    return token;
}

// The tokenizer's state over one text.
class Tokenizer
{
public:
    // False when the text is malformed.
    bool feed(char c)
    {
        if (c == ' ')
            return space();
        if (c == '(' || c == ')')
            return parenthesis(c);
        if (c == '"')
            return quote();
        if ((c == ':' || c == '=') && !inQuotes)
            return keyword(c);
        token += c;
        inToken = true;
        awaitingValue = false;
        return true;
    }
    bool finish()
    {
        pushOpen();
        if (awaitingValue && !tokens.empty())
            tokens.pop_back();
        return depth == 0;
    }
    std::vector<std::string> tokens;

private:
    void pushOpen()
    {
        if (!token.empty())
            tokens.push_back(token);
        token.clear();
        inToken = false;
    }
    bool space()
    {
        if (inQuotes)
            token += ' ';
        else if (inToken)
            pushOpen();
        else if (awaitingValue)
        {
            // A keyword not followed directly by its value is no keyword.
            tokens.pop_back();
            awaitingValue = false;
        }
        return true;
    }
    bool parenthesis(char c)
    {
        if (inQuotes)
        {
            token += c;
            inToken = true;
            awaitingValue = false;
            return true;
        }
        if (awaitingValue)
            return false;
        pushOpen();
        tokens.emplace_back(1, c);
        depth += c == '(' ? 1 : -1;
        // A ")" before its "(" can never be balanced into valid SQL.
        return depth >= 0;
    }
    bool quote()
    {
        if (inQuotes)
        {
            token += '"';
            pushOpen();
            inQuotes = false;
            return true;
        }
        pushOpen();
        token = "\"";
        inQuotes = inToken = true;
        awaitingValue = false;
        return true;
    }
    bool keyword(char c)
    {
        token += c;
        if (awaitingValue)
            return false;
        pushOpen();
        awaitingValue = true;
        return true;
    }

    std::string token;
    bool inToken = false;
    bool inQuotes = false;
    bool awaitingValue = false;
    int depth = 0;
};

// The tokens as units: an operator, or a term (a field keyword and its value
// count as one term, so a value is never taken for an operator).
struct SearchUnit
{
    std::vector<std::string> tokens;
    bool isOperator = false;
};

std::vector<SearchUnit> searchUnits(std::vector<std::string>& tokens)
{
    std::vector<SearchUnit> units;
    for (size_t i = 0; i < tokens.size(); ++i)
    {
        SearchUnit unit;
        unit.isOperator = isOperator(tokens[i]);
        unit.tokens.push_back(std::move(tokens[i]));
        if (!unit.isOperator && isFieldKeyword(unit.tokens.front()) && i + 1 < tokens.size())
            unit.tokens.push_back(std::move(tokens[++i]));
        units.push_back(std::move(unit));
    }
    return units;
}

bool isUnit(const std::vector<SearchUnit>& units, size_t at, const char* op)
{
    return at < units.size() && units[at].isOperator && units[at].tokens.front() == op;
}

// Whether the unit can begin an operand: a term, "(" or "NOT".
bool beginsOperand(const std::vector<SearchUnit>& units, size_t at)
{
    return at < units.size() &&
           (!units[at].isOperator || isUnit(units, at, "(") || isUnit(units, at, "NOT"));
}

// Whether the unit can end an operand: a term or ")".
bool endsOperand(const std::vector<SearchUnit>& units, size_t at)
{
    return at < units.size() && (!units[at].isOperator || isUnit(units, at, ")"));
}

// Drops what would leave the condition without an operand, so that text
// typed half-way («pad OR», «AND pad», «pad NOT», «()») searches for what it
// holds instead of making a statement that SQLite refuses: an AND or OR
// without an operand on both sides, a NOT without one after it, and empty
// parentheses. A drop can strand the unit before it («pad AND NOT»), so the
// walk steps back one unit after each.
void dropDanglingOperators(std::vector<std::string>& tokens)
{
    std::vector<SearchUnit> units = searchUnits(tokens);
    size_t i = 0;
    while (i < units.size())
    {
        const auto at = units.begin() + static_cast<std::ptrdiff_t>(i);
        const bool binary = isUnit(units, i, "AND") || isUnit(units, i, "OR");
        size_t drop = 0;
        if ((binary && (i == 0 || !endsOperand(units, i - 1) || !beginsOperand(units, i + 1))) ||
            (isUnit(units, i, "NOT") && !beginsOperand(units, i + 1)))
            drop = 1;
        else if (isUnit(units, i, "(") && isUnit(units, i + 1, ")"))
            drop = 2;
        if (drop == 0)
        {
            ++i;
            continue;
        }
        units.erase(at, at + static_cast<std::ptrdiff_t>(drop));
        i = i > 0 ? i - 1 : 0;
    }
    tokens.clear();
    for (SearchUnit& unit : units)
        for (std::string& token : unit.tokens)
            tokens.push_back(std::move(token));
}

// Sorts the included tags into marks (A), other tags (B, with whole groups)
// and feature tags (C).
struct TagLists
{
    std::vector<int64_t> marks, others, features;
};

TagLists sortedTagLists(const SearchItem& item, const AM_Tags::Description& tags)
{
    const AM_Tags::TagGroup* marks = tags.findGroupByName("Favourites", AM_Tags::sameName);
    const AM_Tags::TagGroup* features = tags.findGroupByName("Features", AM_Tags::sameName);
    // Without a "Favourites" group every ID below the definition tags is a
    // mark all the same.
    const int64_t highestMark =
        marks && !marks->tags.empty() ? marks->high : AM_Tags::kFirstDefinitionTagID - 1;
    const int64_t firstFeature = features ? features->low : 0;
    TagLists lists;
    for (int64_t id : item.tagsIncluded)
    {
        if (id <= highestMark)
            lists.marks.push_back(id);
        else if (id >= firstFeature)
            lists.features.push_back(id);
        else
            lists.others.push_back(id);
    }
    for (int64_t groupID : item.allInGroup)
        for (const AM_Tags::TagGroup& group : tags.groups)
            if (group.tagGroupID == groupID)
            {
                for (int64_t id = group.low; id <= group.high; ++id)
                {
                    lists.others.push_back(id);
                    if (id == group.high)
                        break; // no overflow past the largest ID
                }
                break;
            }
    return lists;
}

void appendCondition(std::string& out, bool& conditionPrecedes, const std::string& condition)
{
    if (conditionPrecedes)
        out += " AND";
    out += condition;
    conditionPrecedes = true;
}

std::string anyOfTags(const std::vector<int64_t>& ids)
{
    return " p.presetID IN (SELECT DISTINCT(tm.presetID) FROM main.tagMap tm WHERE tm.tagID IN (" +
           joinIDs(ids, ",") + "))";
}

// The query from its head on; `grouped` selects the list query's form of
// the junk condition, `tail` ends the text.
std::string buildSearchQuery(const char* head, bool grouped, const char* tail,
                             const SearchItem& item, const AM_Tags::Description& tags,
                             std::optional<int64_t> folderTag,
                             const std::optional<std::string>& dbFolderPath, bool showJunk)
{
    std::string out = head;
    bool precedes = false;
    if (dbFolderPath)
        appendCondition(out, precedes, " " + buildFolderPathCondition(*dbFolderPath, "path"));
    out += tagConditions(item, tags, folderTag, precedes);
    if (!item.tagsExcluded.empty() || !showJunk)
    {
        std::string junk = grouped ? " p.presetID NOT IN (SELECT tm.presetID FROM main.tagMap tm "
                                     "WHERE "
                                   : " p.presetID NOT IN (SELECT DISTINCT(tm.presetID) FROM "
                                     "main.tagMap tm WHERE ";
        if (item.tagsExcluded.empty())
            junk += "tm.tagID=0";
        else
            junk += "tm.tagID IN (" + std::string(showJunk ? "" : "0,") +
                    joinIDs(item.tagsExcluded, ",") + ")";
        junk += grouped ? " GROUP BY tm.presetID)" : ")";
        appendCondition(out, precedes, junk);
    }
    if (!item.searchString.empty())
    {
        const std::vector<std::string> tokens = tokenizeSearchText(item.searchString);
        if (!tokens.empty())
            appendCondition(out, precedes,
                            " p.presetID IN (SELECT presetID FROM main.presets WHERE " +
                                searchTextToSql(tokens) + " )");
    }
    if (!item.searchPath.empty())
        appendCondition(out, precedes,
                        " p.path GLOB '*" + AM_Sqlite::escapeGlob(item.searchPath) + "*'");
    // A search without any condition lists every preset.
    if (!precedes)
        out += " 1";
    return out + tail;
}

} // namespace

std::string normalForm(const std::string& text, bool composed)
{
    const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.c_str());
    utf8proc_uint8_t* form = composed ? utf8proc_NFC(bytes) : utf8proc_NFD(bytes);
    if (!form)
        return std::string();
    std::string result(reinterpret_cast<const char*>(form));
    std::free(form);
    return result;
}

std::vector<std::string> tokenizeSearchText(std::string_view text)
{
    Tokenizer tokenizer;
    for (char c : text)
        if (!tokenizer.feed(c))
            return {};
    if (!tokenizer.finish())
        return {};
    dropDanglingOperators(tokenizer.tokens);
    return std::move(tokenizer.tokens);
}

std::string searchTextToSql(const std::vector<std::string>& tokens)
{
    std::string out;
    // After a term or ")" an operand needs an AND before it: a term, "(" or
    // "NOT" (without it two operands would stand side by side).
    bool operandBefore = false;
    for (size_t i = 0; i < tokens.size(); ++i)
    {
        const std::string& token = tokens[i];
        if (isOperator(token))
        {
            if ((token == "NOT" || token == "(") && operandBefore)
                out += " AND ";
            out += " " + token + " ";
            operandBefore = token == ")";
            continue;
        }
        if (operandBefore)
            out += " AND ";
        operandBefore = true;
        if (!isFieldKeyword(token) || i + 1 == tokens.size())
        {
            out += fieldContainsClause(SearchField::Any, token);
            continue;
        }
        const std::string& value = tokens[++i];
        const bool contains = token.back() == ':';
        const auto& keywords = searchFieldKeywords();
        const auto field = keywords.find(lowerAscii(token.substr(0, token.size() - 1)));
        if (field != keywords.end())
            out += contains ? fieldContainsClause(field->second, value)
                            : fieldPatternClause(field->second, value);
        else
            out += contains ? fieldContainsClause(SearchField::Any, token + value)
                            : fieldPatternClause(SearchField::Any, token + value);
    }
    return out;
}

std::string escapeLikePattern(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + 8);
    for (char c : text)
    {
        if (c == '%' || c == '_' || c == '\\')
            out += '\\';
        if (c == '\'')
            out += "\\''";
        else
            out += c;
    }
    return out;
}

std::string fieldContainsClause(SearchField field, std::string_view token)
{
    std::string text = escapeLikePattern(unquoted(token));
    // Outside quotes a "*" stands for any text: the search field shows such a
    // term without it, so «pad*» must find what «pad» finds. Inside quotes it
    // is the character itself, and the field shows it.
    if (token.empty() || token.front() != '"')
        std::replace(text.begin(), text.end(), '*', '%');
    return fieldLikeClauseNormalized(field, "%" + text + "%");
}

std::string fieldPatternClause(SearchField field, std::string_view token)
{
    std::string pattern = escapeLikePattern(unquoted(token));
    std::replace(pattern.begin(), pattern.end(), '*', '%');
    std::replace(pattern.begin(), pattern.end(), '?', '_');
    return fieldLikeClauseNormalized(field, pattern);
}

std::string fieldLikeClauseNormalized(SearchField field, const std::string& pattern)
{
    const std::string nfc = normalForm(pattern, true);
    const std::string nfd = normalForm(pattern, false);
    if (nfc == nfd)
        return fieldLikeClause(field, pattern);
    switch (field)
    {
        case SearchField::Any:
            return fmt::format(
                "(name LIKE '{nfc}' ESCAPE '\\' OR name LIKE '{nfd}' ESCAPE '\\' OR author LIKE "
                "'{nfc}' ESCAPE '\\' OR author LIKE '{nfd}'  ESCAPE '\\' OR desc LIKE '{nfc}' "
                "ESCAPE '\\' OR desc LIKE '{nfd}' ESCAPE '\\' OR use LIKE '{nfc}' ESCAPE '\\' OR "
                "use LIKE '{nfd}' ESCAPE '\\' OR bank LIKE '{nfc}' ESCAPE '\\' OR bank LIKE "
                "'{nfd}' ESCAPE '\\')",
                fmt::arg("nfc", nfc), fmt::arg("nfd", nfd));
        case SearchField::Name:
            return fmt::format("(name LIKE '{}' ESCAPE '\\' OR name LIKE '{}' ESCAPE '\\')", nfc,
                               nfd);
        case SearchField::Author:
            return fmt::format("(author LIKE '{}' ESCAPE '\\' OR author LIKE '{}' ESCAPE '\\')",
                               nfc, nfd);
        case SearchField::Bank:
            return fmt::format("(bank LIKE '{}' ESCAPE '\\' OR bank LIKE '{}' ESCAPE '\\')", nfc,
                               nfd);
        case SearchField::Description:
            return fmt::format("(desc LIKE '{}' ESCAPE '\\' OR desc LIKE '{}' ESCAPE '\\')", nfc,
                               nfd);
        case SearchField::Usage:
            return fmt::format("(use LIKE '{}' ESCAPE '\\' OR use LIKE '{}' ESCAPE '\\')", nfc,
                               nfd);
    }
    return std::string();
}

std::string fieldLikeClause(SearchField field, const std::string& pattern)
{
    switch (field)
    {
        case SearchField::Any:
            return fmt::format("(name LIKE '{term}' ESCAPE '\\' OR author LIKE '{term}' ESCAPE "
                               "'\\' OR desc LIKE '{term}' ESCAPE '\\' OR use LIKE '{term}' "
                               "ESCAPE '\\' OR bank LIKE '{term}' ESCAPE '\\')",
                               fmt::arg("term", pattern));
        case SearchField::Name:
            return fmt::format("name LIKE '{}' ESCAPE '\\'", pattern);
        case SearchField::Author:
            return fmt::format("author LIKE '{}' ESCAPE '\\'", pattern);
        case SearchField::Bank:
            return fmt::format("bank LIKE '{}' ESCAPE '\\'", pattern);
        case SearchField::Description:
            return fmt::format("desc LIKE '{}' ESCAPE '\\'", pattern);
        case SearchField::Usage:
            return fmt::format("use LIKE '{}' ESCAPE '\\'", pattern);
    }
    return std::string();
}

std::string tagConditions(const SearchItem& item, const AM_Tags::Description& tags,
                          std::optional<int64_t> folderTag, bool& conditionPrecedes)
{
    std::string out;
    if (item.tagsIncluded.empty() && !folderTag && item.allInGroup.empty())
        return out;
    const TagLists lists = sortedTagLists(item, tags);
    if (!lists.marks.empty())
        appendCondition(out, conditionPrecedes, anyOfTags(lists.marks));
    if (!lists.others.empty())
        appendCondition(out, conditionPrecedes, anyOfTags(lists.others));
    if (!lists.features.empty())
        appendCondition(out, conditionPrecedes,
                        " p.presetID IN (SELECT tm.presetID FROM main.tagMap tm WHERE tm.tagID "
                        "IN (" +
                            joinIDs(lists.features, ",") +
                            ") GROUP BY tm.presetID HAVING COUNT(tm.presetID)=" +
                            std::to_string(lists.features.size()) + ")");
    // The browsed tag or mark folder holds only presets that carry its tag.
    if (folderTag)
        appendCondition(out, conditionPrecedes, anyOfTags({*folderTag}));
    return out;
}

std::string buildSearchCountQuery(const SearchItem& item, const AM_Tags::Description& tags,
                                  std::optional<int64_t> folderTag,
                                  const std::optional<std::string>& dbFolderPath, bool showJunk)
{
    return buildSearchQuery("SELECT COUNT(p.presetID) FROM main.presets p WHERE", false, ";", item,
                            tags, folderTag, dbFolderPath, showJunk);
}

std::string buildSearchListQuery(const SearchItem& item, const AM_Tags::Description& tags,
                                 std::optional<int64_t> folderTag,
                                 const std::optional<std::string>& dbFolderPath, bool showJunk)
{
    return buildSearchQuery("SELECT p.presetID, p.name, p.path, p.format, m.tagID FROM "
                            "main.presets p LEFT JOIN main.tagMap m ON m.presetID = p.presetID "
                            "AND m.tagID < 10000 WHERE",
                            true, " ORDER BY p.name COLLATE NOCASE;", item, tags, folderTag,
                            dbFolderPath, showJunk);
}

} // namespace AM_Presets
