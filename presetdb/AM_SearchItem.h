// One search of the preset browser and its translation: the search-field
// input (free text with field keywords, operators, quoted phrases and
// hashtags naming tags or whole tag groups) read into a SearchItem, the
// count and list queries built from an item, and the item rendered back as
// search-field text.
//
// Every word of the input that reaches SQL text is escaped for the quoted
// literal it stands in, so no input can change what a statement does.
//
// Thread: any. Nothing here keeps state or touches a database; the tables
// are built on first use and only read afterwards.
#pragma once

#include "presets/AM_TagModel.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace AM_Presets
{

// The columns a search term looks in; Any searches all five.
enum class SearchField : int32_t
{
    Any = 1,
    Name = 2,
    Author = 3,
    Bank = 4,
    Description = 5,
    Usage = 6,
};

struct SearchItem
{
    int64_t ID = 0;
    int64_t created = 0;      // seconds since 1970
    std::string name;         // empty for history items
    std::string searchString; // the free text, without hashtags
    std::string searchPath;   // a database folder path; empty for none
    std::vector<int64_t> tagsIncluded;
    std::vector<int64_t> tagsExcluded;
    std::vector<int64_t> allInGroup; // groups whose tags all count as included
    std::string userInput;           // the search field as typed

    // Equal searches: the same text (in either Unicode form), path and the
    // three lists, in order.
    bool operator==(const SearchItem& other) const;
    // No text, no path and no tags or groups.
    bool isEmpty() const;

    // Fills the item from the search field and the tag filter's selections
    // (runs of equal IDs collapsed).
    void setFromInput(const std::string& input, const std::vector<int64_t>& selectedTags,
                      const std::vector<int64_t>& selectedGroups, const AM_Tags::Description& tags);
    // Includes the tag, dropping what it replaces: its mode-1 partner, its
    // sub-group's own tag (or, for that own tag, the sub-group's other
    // tags) and its group as a whole group.
    void includeTag(int64_t tagID, const AM_Tags::Description& tags);
    // The item as search-field text; with withTags the whole groups and the
    // included tags as hashtags.
    std::string displayText(const AM_Tags::Description& tags, bool withTags) const;
};

// The keyword texts of the fields ("name", "desc", ...), lower case.
const std::map<std::string, SearchField>& searchFieldKeywords();
// "NOT", "AND", "OR", "(", ")".
const std::vector<std::string>& searchOperators();

// What a hashtag keyword does with the term's pieces.
using SearchKeywordHandler = std::function<void(const std::vector<std::string>& pieces,
                                                SearchItem& item, const AM_Tags::Description&)>;
// The one keyword, "tag".
const std::map<std::string, SearchKeywordHandler>& searchKeywordHandlers();

// Reads the input's free text into searchString and applies its hashtags.
void parseSearchInput(const std::string& input, SearchItem& item, const AM_Tags::Description& tags);
// The free text (the part before the first hashtag) and the hashtag terms.
std::pair<std::string, std::vector<std::string>> splitSearchInput(std::string_view input);
// The text split at every match of the regular expression, each piece
// trimmed; empty pieces between separators stay, a trailing one does not.
std::vector<std::string> splitTrimmed(const std::string& text, const std::string& pattern);
// Calls the handler of the first piece's keyword (the tag handler for one
// without a handler).
void dispatchSearchKeyword(const std::vector<std::string>& pieces, SearchItem& item,
                           const AM_Tags::Description& tags);
// Includes the tags the last of at most two pieces names, or adds a whole
// group for "Group:any", "Group:all" and "Group:*".
void tagKeywordHandler(const std::vector<std::string>& pieces, SearchItem& item,
                       const AM_Tags::Description& tags);

// The text with its ASCII capitals lowered, as keywords are looked up.
std::string lowerAscii(std::string text);

// The IDs in decimal with the separator between each two.
std::string joinIDs(const std::vector<int64_t>& ids, const std::string& separator);
// The IDs of a comma-separated list; a piece that is no number throws
// std::invalid_argument.
std::vector<int64_t> splitIDs(const std::string& text);

// ---- SQL ----

// The tokens of the free text: terms, field keywords ending in ":" or "="
// followed by their value, quoted phrases and the operators. Empty when the
// text is empty or malformed (a parenthesis or a second ":" or "=" right
// after a keyword, unbalanced parentheses).
std::vector<std::string> tokenizeSearchText(std::string_view text);
// One SQL condition for the tokens; adjacent operands are joined by AND.
std::string searchTextToSql(const std::vector<std::string>& tokens);
// A term found anywhere inside the field; outside quotes a "*" in it
// stands for any text.
std::string fieldContainsClause(SearchField field, std::string_view token);
// A term matching the whole field, "*" and "?" as wildcards.
std::string fieldPatternClause(SearchField field, std::string_view token);
// The LIKE condition of a pattern in its NFC and NFD forms (one form when
// they agree).
std::string fieldLikeClauseNormalized(SearchField field, const std::string& pattern);
std::string fieldLikeClause(SearchField field, const std::string& pattern);
// The text in NFC (composed) or NFD (decomposed); empty when it is no
// valid UTF-8.
std::string normalForm(const std::string& text, bool composed);
// The text fit for a quoted LIKE pattern with ESCAPE '\': "%", "_" and "\"
// escaped, a quote as an escaped doubled quote.
std::string escapeLikePattern(std::string_view text);

// The tag part of the queries: marks (any of them), other tags and whole
// groups (any of them), feature tags (all of them), and the browsed folder's
// tag or mark (required). conditionPrecedes says whether a condition was
// written before and is set when one is written here.
std::string tagConditions(const SearchItem& item, const AM_Tags::Description& tags,
                          std::optional<int64_t> folderTag, bool& conditionPrecedes);
// The count query and the listing query (the five columns queryPresets
// reads, by name) of the item, inside the browsed folder when one is given,
// junk left out unless showJunk.
std::string buildSearchCountQuery(const SearchItem& item, const AM_Tags::Description& tags,
                                  std::optional<int64_t> folderTag,
                                  const std::optional<std::string>& dbFolderPath, bool showJunk);
std::string buildSearchListQuery(const SearchItem& item, const AM_Tags::Description& tags,
                                 std::optional<int64_t> folderTag,
                                 const std::optional<std::string>& dbFolderPath, bool showJunk);

} // namespace AM_Presets
