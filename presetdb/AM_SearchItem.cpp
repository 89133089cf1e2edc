// Reading search-field input into a search item, the hashtag handler, the
// tag inclusion rules and the search-field text of an item.
#include "presetdb/AM_SearchItem.h"

#include "AudioModulesFrame/foundation/AM_STD_Text.h"
#include "presetdb/AM_PresetRecords.h"

#include <algorithm>
#include <regex>

namespace AM_Presets
{

namespace
{

// A hashtag name that denotes several tags includes the last of them when
// its ID is at least this one, and nothing otherwise.
constexpr int64_t kSpecificTagID = 12000;

// The text goes in as a list of one. front() relies on trimAll, called with false, keeping a piece
// that trims to nothing, so blank text gives an empty string.
std::string trimmed(const std::string& text)
{
    return AM_STD::trimAll({text}, false).front();
}

// Removes the first occurrence of the value; false when there is none.
bool removeFirst(std::vector<int64_t>& ids, int64_t value)
{
    const auto it = std::find(ids.begin(), ids.end(), value);
    if (it == ids.end())
        return false;
    ids.erase(it);
    return true;
}

// Whether the character ends a term of the search text outside quotes.
bool endsTerm(char c)
{
    return c == ' ' || c == '(' || c == ')' || c == '"';
}

// Both bounds belong to the range, and the IDs that stay keep their order. Order matters because
// SearchItem::operator== compares the lists element by element.
void removeRange(std::vector<int64_t>& ids, int64_t low, int64_t high)
{
    ids.erase(
        std::remove_if(ids.begin(), ids.end(), [&](int64_t id) { return id >= low && id <= high; }),
        ids.end());
}

// std::unique drops adjacent repeats, so 5,5,7,5 becomes 5,7,5. The list is not sorted first,
// which keeps the order of selection.
std::vector<int64_t> collapsed(std::vector<int64_t> ids)
{
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

// The pointer refers into tags.groups and is valid only while the description stays alive and
// unchanged. An ID without a group gives null, which callers must test.
const AM_Tags::TagGroup* groupWithID(const AM_Tags::Description& tags, int64_t groupID)
{
    for (const AM_Tags::TagGroup& group : tags.groups)
        if (group.tagGroupID == groupID)
            return &group;
    return nullptr;
}

// A text typed composed and pasted decomposed finds the same presets (both
// forms are searched) and reads the same: the two are one search.
bool sameText(const std::string& a, const std::string& b)
{
    // Identical bytes are settled here without normalizing, which also lets a text that is not
    // valid UTF-8 equal itself.
    if (a == b)
        return true;
    const std::string composed = normalForm(a, true);
    // normalForm gives an empty string for invalid UTF-8. Without the test for empty, two
    // different invalid texts would count as the same search.
    return !composed.empty() && composed == normalForm(b, true);
}

} // namespace

bool SearchItem::operator==(const SearchItem& other) const
{
    // ID, created, name and userInput take no part, so a stored search equals a freshly typed one
    // that asks for the same thing.
    return sameText(searchString, other.searchString) && searchPath == other.searchPath &&
           tagsIncluded == other.tagsIncluded && tagsExcluded == other.tagsExcluded &&
           allInGroup == other.allInGroup;
}

bool SearchItem::isEmpty() const
{
    // userInput is not looked at: a field holding just a hashtag that names nothing still makes an
    // empty item.
    return searchString.empty() && searchPath.empty() && tagsIncluded.empty() &&
           tagsExcluded.empty() && allInGroup.empty();
}

void SearchItem::setFromInput(const std::string& input, const std::vector<int64_t>& selectedTags,
                              const std::vector<int64_t>& selectedGroups,
                              const AM_Tags::Description& tags)
{
    userInput = input;
    tagsExcluded.clear();
    searchPath.clear();
    // The filter's selections must be in place before the input is parsed, because hashtags edit
    // these lists: a typed tag can push out a selected partner or whole group.
    tagsIncluded = collapsed(selectedTags);
    allInGroup = collapsed(selectedGroups);
    if (input.empty())
        searchString.clear();
    else
        parseSearchInput(input, *this, tags);
}

void SearchItem::includeTag(int64_t tagID, const AM_Tags::Description& tags)
{
    const auto holds = [tagID](const std::vector<int64_t>& ids)
    { return std::find(ids.begin(), ids.end(), tagID) != ids.end(); };
    // A tag already in either list stays where it is; in particular, an excluded tag is not moved
    // to the included ones.
    if (holds(tagsIncluded) || holds(tagsExcluded))
        return;
    if (const AM_Tags::TagGroup* group = tags.groupOfTag(tagID))
    {
        if (group->mode == AM_Tags::TagGroup::kModeCharacter)
        {
            // Tags of such a group pair up by neighbouring IDs, the even one first: the partner of
            // 10 is 11, and that of 11 is 10. The excluded list is searched only when the included
            // one does not hold the partner.
            const int64_t partner = tagID % 2 == 0 ? tagID + 1 : tagID - 1;
            if (!removeFirst(tagsIncluded, partner))
                removeFirst(tagsExcluded, partner);
        }
        else if (group->parentID)
        {
            // The lowest ID of a sub-group is its own tag and stands for the sub-group as a whole.
            // It therefore replaces the tags in the range, while a more specific tag replaces just
            // it.
            if (tagID == group->low)
            {
                removeRange(tagsIncluded, group->low, group->high);
                removeRange(tagsExcluded, group->low, group->high);
            }
            else
            {
                removeFirst(tagsIncluded, group->low);
                removeFirst(tagsExcluded, group->low);
            }
        }
        // A single tag narrows the search, so the whole-group entry has to go. tagKeywordHandler
        // does the reverse when a whole group is chosen.
        removeFirst(allInGroup, group->tagGroupID);
    }
    // A tag that belongs to no group of the model is added too, with nothing replaced.
    tagsIncluded.push_back(tagID);
}

std::string SearchItem::displayText(const AM_Tags::Description& tags, bool withTags) const
{
    std::string text;
    bool quoted = false;
    // After "=" the term must match the whole field, so each "*" counts: «name=p* pad*» is shown
    // as «name=p* pad», as the space ends the pattern word.
    bool patternWord = false; // an "=" came before in this word
    const std::string& from = searchString;
    for (size_t i = 0; i < from.size(); ++i)
    {
        const char c = from[i];
        if (c == '"')
            quoted = !quoted;
        else if (!quoted && c == ' ')
            patternWord = false;
        else if (!quoted && c == '=')
            patternWord = true;
        else if (!quoted && c == '*' && !patternWord)
        {
            // A term matches anywhere in its field, so "*"s at its start or
            // end add nothing and are left out. Inside a term («p*d») they
            // stand for any text, and before ":" or "=" for the keyword of
            // all fields: those stay, so that the text shown searches for
            // what the item searches for.
            const size_t end = std::min(from.find_first_not_of('*', i), from.size());
            // «*abc*» is shown as «abc», while «p*d» and «*:abc» keep their stars. A ":" before
            // the run also starts a term, so «name:*abc» becomes «name:abc».
            const bool startsTerm = i == 0 || endsTerm(from[i - 1]) || from[i - 1] == ':';
            const bool endsTermHere = end == from.size() || endsTerm(from[end]);
            const bool keyword = !endsTermHere && (from[end] == ':' || from[end] == '=');
            if (!endsTermHere && (!startsTerm || keyword))
                text.append(from, i, end - i);
            // The loop's own increment then lands on the first character after the run of stars.
            i = end - 1;
            continue;
        }
        text += c;
    }
    const auto term = [&text](const std::string& prefix, const std::string& body)
    {
        if (!text.empty())
            text += ' ';
        text += prefix + body;
    };
    if (!searchPath.empty())
        term("@", searchPath);
    if (!withTags)
        return text;
    // Hashtags are written last because splitSearchInput takes all that follows the first one as
    // hashtag terms. A group ID the model does not know is left out.
    for (int64_t groupID : allInGroup)
        if (const AM_Tags::TagGroup* group = groupWithID(tags, groupID))
            term("#", group->name + ":*");
    for (int64_t tagID : tagsIncluded)
        term("#", tags.groupNameOfTag(tagID, 1));
    return text;
}

const std::map<std::string, SearchField>& searchFieldKeywords()
{
    static const std::map<std::string, SearchField> keywords = {
        {"*", SearchField::Any},
        {"any", SearchField::Any},
        {"all", SearchField::Any},
        {"name", SearchField::Name},
        {"author", SearchField::Author},
        {"bank", SearchField::Bank},
        {"desc", SearchField::Description},
        {"description", SearchField::Description},
        {"use", SearchField::Usage},
        {"usage", SearchField::Usage},
    };
    return keywords;
}

const std::vector<std::string>& searchOperators()
{
    static const std::vector<std::string> operators = {"NOT", "AND", "OR", "(", ")"};
    return operators;
}

const std::map<std::string, SearchKeywordHandler>& searchKeywordHandlers()
{
    // The "tag" entry must stay: dispatchSearchKeyword falls back on it with at(), which throws
    // when the key is missing.
    static const std::map<std::string, SearchKeywordHandler> handlers = {
        {"tag", tagKeywordHandler},
    };
    return handlers;
}

void parseSearchInput(const std::string& input, SearchItem& item, const AM_Tags::Description& tags)
{
    auto [freeText, terms] = splitSearchInput(input);
    item.searchString = std::move(freeText);
    for (const std::string& term : terms)
    {
        // «Bass» gives one piece and «tag=Bass» two. A term of more than three pieces is ignored
        // here, and tagKeywordHandler ignores one of three.
        const std::vector<std::string> pieces = splitTrimmed(term, "[=]");
        if (!pieces.empty() && pieces.size() <= 3)
            dispatchSearchKeyword(pieces, item, tags);
    }
}

std::pair<std::string, std::vector<std::string>> splitSearchInput(std::string_view input)
{
    std::pair<std::string, std::vector<std::string>> result;
    bool first = true;
    std::string piece;
    // The first piece closed is the free text, even when empty, as in «#Bass». Later pieces are
    // hashtag terms, and empty ones, as from «##Bass», are dropped.
    const auto close = [&]
    {
        std::string text = trimmed(piece);
        piece.clear();
        if (first)
            result.first = std::move(text);
        else if (!text.empty())
            result.second.push_back(std::move(text));
        first = false;
    };
    bool quoted = false;
    bool wordMayStart = true;
    for (size_t i = 0; i < input.size(); ++i)
    {
        const char c = input[i];
        const auto byte = static_cast<unsigned char>(c);
        // The last character is text whatever it is, so a lone "#" at the end, as while typing,
        // opens no term.
        if (i + 1 == input.size())
            piece += c;
        else if (quoted)
        {
            piece += c;
            quoted = c != '"';
        }
        else if (c == '"')
        {
            piece += c;
            quoted = true;
            wordMayStart = false;
        }
        else if (byte < 33 || byte >= 128)
        {
            // Blanks, control characters and the bytes of non-ASCII characters let a hashtag start
            // right after them. After other characters "#" is plain text, so «C#m» stays whole.
            // Blanks do not end a hashtag: «#Warm Pad #Bass» gives the terms «Warm Pad» and
            // «Bass».
            piece += c;
            wordMayStart = true;
        }
        else if (c == '#' && wordMayStart)
            close();
        else
        {
            piece += c;
            wordMayStart = false;
        }
    }
    // The last piece has no "#" after it to close it. For empty input this call still sets the
    // free text.
    close();
    return result;
}

std::vector<std::string> splitTrimmed(const std::string& text, const std::string& pattern)
{
    std::vector<std::string> pieces;
    // The iterator would yield one empty piece for an empty text; with this return, splitIDs gives
    // an empty list instead of throwing.
    if (text.empty())
        return pieces;
    const std::regex separator(pattern);
    // Index -1 selects the stretches between the matches. The iterator refers to both text and
    // separator, so both must outlive the loop.
    for (std::sregex_token_iterator it(text.begin(), text.end(), separator, -1), end; it != end;
         ++it)
        pieces.push_back(it->str());
    return AM_STD::trimAll(pieces, false);
}

void dispatchSearchKeyword(const std::vector<std::string>& pieces, SearchItem& item,
                           const AM_Tags::Description& tags)
{
    if (pieces.empty())
        return;
    const auto& handlers = searchKeywordHandlers();
    // A first piece that is no keyword is usually the tag name itself, as in «Bass», and goes to
    // the tag handler.
    const auto handler = handlers.find(lowerAscii(pieces.front()));
    (handler != handlers.end() ? handler->second : handlers.at("tag"))(pieces, item, tags);
}

void tagKeywordHandler(const std::vector<std::string>& pieces, SearchItem& item,
                       const AM_Tags::Description& tags)
{
    if (pieces.empty() || pieces.size() > 2)
        return;
    // A name typed or pasted in the other Unicode form than the model's
    // (composed against decomposed) names the same tags and groups.
    const std::string& typed = pieces.back();
    std::vector<const AM_Tags::Tag*> found = tags.findTagsByPath(typed);
    const std::string other = otherUnicodeForm(typed);
    if (found.empty() && !other.empty())
        found = tags.findTagsByPath(other);
    std::vector<int64_t> ids;
    ids.reserve(found.size());
    for (const AM_Tags::Tag* tag : found)
        ids.push_back(tag->tagID);
    // With IDs 300 and 12005 the tag 12005 is included. With 300 and 400 neither is, and the text
    // is tried as a whole group below.
    if (ids.size() == 1 || (ids.size() > 1 && ids.back() >= kSpecificTagID))
    {
        item.includeTag(ids.back(), tags);
        return;
    }
    const std::vector<std::string> parts = splitTrimmed(typed, "[:]");
    // «Bass:» splits into one part because a trailing empty piece is dropped, so it names no
    // group.
    if (parts.size() != 2)
        return;
    const std::string which = lowerAscii(parts[1]);
    // rfind with position 0 tests whether the part begins with "*".
    if (which != "any" && which != "all" && which.rfind('*', 0) != 0)
        return;
    const AM_Tags::TagGroup* group =
        tags.findGroupByName(parts[0], AM_Tags::sameNameIgnoringAsciiCase);
    if (const std::string otherGroup = otherUnicodeForm(parts[0]); !group && !otherGroup.empty())
        group = tags.findGroupByName(otherGroup, AM_Tags::sameNameIgnoringAsciiCase);
    if (!group)
        return;
    // The group now stands for all its tags, so single ones in its ID range leave both lists.
    item.allInGroup.push_back(group->tagGroupID);
    removeRange(item.tagsIncluded, group->low, group->high);
    removeRange(item.tagsExcluded, group->low, group->high);
}

std::string lowerAscii(std::string text)
{
    // Only the bytes A to Z change, whatever the locale, so UTF-8 sequences stay intact.
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::string joinIDs(const std::vector<int64_t>& ids, const std::string& separator)
{
    std::string text;
    for (size_t i = 0; i < ids.size(); ++i)
        text += (i ? separator : std::string()) + std::to_string(ids[i]);
    return text;
}

std::vector<int64_t> splitIDs(const std::string& text)
{
    std::vector<int64_t> ids;
    // «5,7,» gives 5 and 7, but the empty piece in «5,,7» throws. A number too large for the type
    // throws std::out_of_range.
    for (const std::string& piece : splitTrimmed(text, "[,]"))
        ids.push_back(std::stoll(piece));
    return ids;
}

} // namespace AM_Presets
