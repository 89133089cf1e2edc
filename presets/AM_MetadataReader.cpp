// The metadata block readers: key lookup, code-page conversion and the
// event-driven block walker.
#include "presets/AM_MetadataReader.h"

#include "AudioModulesFrame/foundation/AM_STD_Text.h"

#include <utf8proc.h>

#include <cctype>
#include <climits>
#include <cstring>
#include <string>
#include <string_view>

namespace
{

// Whether only blanks and tabs stand between at and the end of its line
// or of the text: a block edited by hand may keep blanks after a value.
bool blankToLineEnd(std::string_view text, size_t at)
{
    for (; at < text.size(); ++at)
    {
        if (text[at] == '\n' || text[at] == '\r')
            return true;
        if (text[at] != ' ' && text[at] != '\t')
            return false;
    }
    return true;
}

// Whether only blanks and tabs stand between the start of the line that
// holds at (a line end before it, not the text's start) and at.
bool blankFromLineStart(std::string_view text, size_t at)
{
    for (; at > 0; --at)
    {
        const char c = text[at - 1];
        if (c == '\n' || c == '\r')
            return true;
        if (c != ' ' && c != '\t')
            return false;
    }
    return false;
}

// The keys of the texts the writer escapes. The values of every other key
// are tag lists (the writer's "Categories:", "Features:" and "Character:",
// and the groups of a tag definition), written as they are: a backslash in
// them is text, as it is to the block walker.
constexpr std::string_view kEscapedKeys[] = {"Bank:", "Author:", "Description:", "Usage:"};

bool isEscapedKey(std::string_view key)
{
    for (std::string_view escapedKey : kEscapedKeys)
        if (key == escapedKey)
            return true;
    return false;
}

// Whether the value whose opening quote stands at quote is escaped: a
// value after one of the escaped keys, or after no key at all, is; a value
// after any other key ("Word:", blanks and line ends between) is not.
bool valueIsEscaped(std::string_view text, size_t quote)
{
    size_t at = quote;
    while (at > 0 && (text[at - 1] == ' ' || text[at - 1] == '\t' || text[at - 1] == '\r' ||
                      text[at - 1] == '\n'))
        --at;
    if (at == 0 || text[at - 1] != ':')
        return true;
    size_t start = at - 1;
    while (start > 0 && std::isalnum(static_cast<unsigned char>(text[start - 1])))
        --start;
    return start == at - 1 || isEscapedKey(text.substr(start, at - start));
}

// The end of the quoted value that opens at first (one past its closing
// quote); npos when the text ends first. In an escaped value the character
// after each backslash is stepped over; in a tag list a backslash is text,
// so a list that ends in one ("Lo-Fi\\") still closes at its quote. Only a
// quote at a line end (blanks after it aside) closes the value: the tag
// lists are written unescaped, so a quote inside one ("80's") is text.
size_t skipQuoted(std::string_view text, size_t first, bool escaped)
{
    for (size_t p = first + 1; p < text.size(); ++p)
    {
        if (escaped && text[p] == '\\')
            ++p;
        else if (text[p] == '\'' && blankToLineEnd(text, p + 1))
            return p + 1;
    }
    return std::string_view::npos;
}

// The first occurrence of key in the block after from that lies outside
// every quoted value; the block ends at a "*/" outside the values. Values
// are written unescaped in parts (tag lists) and keys are not escaped at
// all, so a key inside a value is text, not a key.
size_t findKey(std::string_view text, std::string_view key, size_t from)
{
    for (size_t p = from; p < text.size();)
    {
        if (text.compare(p, key.size(), key) == 0)
            return p;
        if (text[p] == '\'')
        {
            p = skipQuoted(text, p, valueIsEscaped(text, p));
            continue;
        }
        if (text[p] == '*' && p + 1 < text.size() && text[p + 1] == '/')
            return std::string_view::npos;
        ++p;
    }
    return std::string_view::npos;
}

} // namespace

int32_t findMetaValue(const char* key, std::string_view text, int32_t* offset)
{
    if (offset)
        *offset = 0;
    if (!key || !*key)
        return 0;
    size_t at = text.find("@Meta");
    if (at == std::string_view::npos)
        at = text.find("@meta");
    if (at == std::string_view::npos)
        return 0;
    at = findKey(text, key, at);
    if (at == std::string_view::npos)
        return 0;
    size_t p = at + std::strlen(key);
    while (p < text.size() && text[p] != '\'')
    {
        if (static_cast<unsigned char>(text[p]) > 32)
            return 0;
        ++p;
    }
    if (p >= text.size())
        return 0;
    const size_t first = p + 1;
    const size_t end = skipQuoted(text, p, isEscapedKey(key));
    if (end == std::string_view::npos)
        return 0;
    if (offset)
        *offset = static_cast<int32_t>(first);
    return static_cast<int32_t>(end - 1 - first);
}

int64_t lastMetaValueEnd(std::string_view text)
{
    static const char* const kKeys[] = {
        "Bank:", "Author:", "Description:", "Usage:", "Categories:", "Features:", "Character:"};
    int64_t lastEnd = -1;
    for (const char* key : kKeys)
    {
        int32_t offset = 0;
        const int32_t length = findMetaValue(key, text, &offset);
        if (length > 0 && offset + length > lastEnd)
            lastEnd = offset + length;
    }
    return lastEnd;
}

void convertToUtf8Limited(char* text, int32_t limit, int32_t codePage)
{
    if (!text || limit <= 0)
        return;
    if (codePage != AM_Parser::kCodePageWindows1252)
    {
        // The bytes are kept, and they are UTF-8: a cut at the limit steps
        // back to the start of the character it would split.
        text[AM_STD::utf8PrefixLength(text, static_cast<size_t>(limit) - 1)] = 0;
        return;
    }
    std::string_view source(text);
    const size_t stop = source.find('\x8D');
    if (stop != std::string_view::npos)
        source = source.substr(0, stop);
    constexpr int encoding = AM_Parser::kCodePageWindows1252;
    std::string result = AM_STD::codePageToUTF8(source, encoding);
    if (result.size() >= static_cast<size_t>(limit))
    {
        // Each source byte converts on its own, so the longest prefix that
        // fits is found by adding up the bytes one source byte gives.
        size_t used = 0;
        size_t kept = 0;
        for (; kept < source.size(); ++kept)
        {
            const size_t piece = AM_STD::codePageToUTF8(source.substr(kept, 1), encoding).size();
            if (used + piece >= static_cast<size_t>(limit))
                break;
            used += piece;
        }
        result = AM_STD::codePageToUTF8(source.substr(0, kept), encoding);
    }
    std::memcpy(text, result.data(), result.size());
    text[result.size()] = 0;
}

namespace AM_Parser
{
namespace
{

bool isWordChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The byte length of the word character that begins at `at`, 0 when the
// byte there begins none. In ASCII the word characters are the letters and
// digits; beyond it every letter, mark, digit or symbol of any script is
// one (a tag may be "Тёплый" or "温かい", and a decomposed "é" ends in its
// mark), while blanks, punctuation and control characters are not. A byte
// of code page 2 is one character; in any other code page the bytes are
// UTF-8, and a byte that begins no valid sequence (a continuation byte
// among them) is no word character, so a token never ends inside one.
size_t wordCharLength(std::string_view text, size_t at, int32_t codePage)
{
    if (static_cast<unsigned char>(text[at]) < 0x80)
        return isWordChar(text[at]) ? 1 : 0;
    std::string converted; // one character: held in place, no allocation
    size_t length = 1;
    std::string_view character;
    if (codePage == kCodePageWindows1252)
    {
        converted = AM_STD::codePageToUTF8(text.substr(at, 1), kCodePageWindows1252);
        character = converted;
    }
    else
    {
        length = AM_STD::utf8SequenceLength(text, at);
        character = text.substr(at, length);
    }
    if (length == 0 || character.empty())
        return 0;
    utf8proc_int32_t codePoint = -1;
    if (utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(character.data()),
                         static_cast<utf8proc_ssize_t>(character.size()), &codePoint) <= 0)
        return 0;
    switch (utf8proc_category(codePoint))
    {
        case UTF8PROC_CATEGORY_ZS:
        case UTF8PROC_CATEGORY_ZL:
        case UTF8PROC_CATEGORY_ZP:
        case UTF8PROC_CATEGORY_CC:
        case UTF8PROC_CATEGORY_CF:
        case UTF8PROC_CATEGORY_CS:
        case UTF8PROC_CATEGORY_PC:
        case UTF8PROC_CATEGORY_PD:
        case UTF8PROC_CATEGORY_PS:
        case UTF8PROC_CATEGORY_PE:
        case UTF8PROC_CATEGORY_PI:
        case UTF8PROC_CATEGORY_PF:
        case UTF8PROC_CATEGORY_PO:
            return 0;
        default:
            return length;
    }
}

// The piece from the start of its first to the end of its last word
// character; empty when it has none.
std::string_view trimToWord(std::string_view piece, int32_t codePage)
{
    size_t first = std::string_view::npos;
    size_t end = 0;
    for (size_t at = 0; at < piece.size();)
    {
        const size_t length = wordCharLength(piece, at, codePage);
        if (length == 0)
        {
            ++at;
            continue;
        }
        if (first == std::string_view::npos)
            first = at;
        at += length;
        end = at;
    }
    return first == std::string_view::npos ? std::string_view() : piece.substr(first, end - first);
}

enum class State
{
    Key,
    Text,
    Tags,
    List,
    Number
};

class Walker
{
public:
    Walker(std::string_view text, Delegate& delegate) : text(text), delegate(delegate) {}

    bool run();

private:
    // Blanks and tabs between the quote and its line's start or end, as a
    // block edited by hand may have, do not count.
    bool atLineBoundary(size_t i) const
    {
        return blankFromLineStart(text, i) || blankToLineEnd(text, i + 1);
    }
    bool hasToken() const { return tokenStart != std::string_view::npos; }
    std::string_view tokenText() const
    {
        return hasToken() ? text.substr(tokenStart, tokenEnd - tokenStart + 1) : std::string_view();
    }
    void clearToken()
    {
        tokenStart = std::string_view::npos;
        split = std::string_view::npos;
    }
    // The token's item and, after a "/" in it, its qualifier.
    std::string_view item(std::optional<std::string_view>* qualifier) const;
    void keyEnds();
    void groupEnds();
    void itemEnds();
    size_t readNumber(size_t i);
    // The steps of the walk over the character at i: a quote that opens or
    // closes a value, a "/" that starts a comment or splits a token, and
    // the others (separators, escapes, word characters). Each returns the
    // position after what it read.
    size_t quote(size_t i);
    size_t slash(size_t i);
    void character(size_t i);

    std::string_view text;
    Delegate& delegate;
    int32_t codePage = kCodePageNone;
    State state = State::Key;
    size_t tokenStart = std::string_view::npos;
    size_t tokenEnd = 0;
    size_t split = std::string_view::npos;
    std::string key;
    std::string group;
    bool quoted = false;
    size_t valueStart = 0;
    size_t lastBackslash = std::string_view::npos;
    bool comment = false;
};

std::string_view Walker::item(std::optional<std::string_view>* qualifier) const
{
    std::string_view whole = tokenText();
    if (split == std::string_view::npos || split < tokenStart || split > tokenEnd)
    {
        *qualifier = std::nullopt;
        return whole;
    }
    const size_t cut = split - tokenStart;
    *qualifier = trimToWord(whole.substr(cut + 1), codePage);
    return trimToWord(whole.substr(0, cut), codePage);
}

void Walker::keyEnds()
{
    key.assign(tokenText());
    if (key == "CategoriesHidden")
    {
        delegate.hidden(0);
        key = "Categories";
    }
    delegate.key(key);
    clearToken();
    group.clear();
    if (key == "Author" || key == "Description" || key == "Usage" || key == "Bank")
        state = State::Text;
    else if (key == "Categories")
        state = State::Tags;
    else if (key == "Favourites")
        state = State::Number;
    else
        state = State::List;
}

void Walker::groupEnds()
{
    std::optional<std::string_view> qualifier;
    const std::string_view name = item(&qualifier);
    if (name != group)
    {
        group.assign(name);
        delegate.group(key, group, qualifier);
    }
    clearToken();
}

void Walker::itemEnds()
{
    std::optional<std::string_view> qualifier;
    const std::string_view name = item(&qualifier);
    const bool onePerGroup = delegate.oneValuePerGroup();
    if (state == State::Tags && onePerGroup && group.empty())
    {
        group.assign(name);
        delegate.group(key, group, qualifier);
    }
    delegate.value(key, group, name, qualifier, codePage);
    clearToken();
    if (onePerGroup)
        group.clear();
}

size_t Walker::readNumber(size_t i)
{
    while (i < text.size() &&
           (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r'))
        ++i;
    int64_t value = 0;
    bool digits = false;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
    {
        digits = true;
        value = value * 10 + (text[i] - '0');
        if (value > INT32_MAX)
            value = INT32_MAX;
        ++i;
    }
    if (digits)
        delegate.number(static_cast<int32_t>(value));
    key.clear();
    clearToken();
    state = State::Key;
    // The character after the digits belongs to the number.
    return digits ? i + 1 : i;
}

bool Walker::run()
{
    // A byte-order mark says the text is UTF-8, whatever the opener's case
    // (an editor that adds the mark has converted an old block's bytes).
    size_t i = AM_STD::byteOrderMarkLength(text);
    const bool marked = i > 0;
    bool opener = false;
    if (text.substr(i, 7) == "/*@meta" || text.substr(i, 7) == "/*@Meta")
    {
        opener = true;
        codePage = text[i + 3] == 'm' && !marked ? kCodePageWindows1252 : kCodePageUtf8;
        i += 7;
    }
    if (!opener && delegate.requiresOpener())
        return false;

    while (i < text.size())
    {
        const char c = text[i];
        if (comment)
        {
            comment = c != '\n';
            ++i;
        }
        else if (!quoted && c == '*' && i + 1 < text.size() && text[i + 1] == '/')
        {
            if (!opener)
                return false;
            delegate.end();
            return true;
        }
        else if (state == State::Number)
            i = readNumber(i);
        else if (c == '\'' && state != State::Key && atLineBoundary(i) &&
                 !(lastBackslash != std::string_view::npos && lastBackslash + 1 == i))
            i = quote(i);
        else if (c == '/' && state != State::Text)
            i = slash(i);
        else
        {
            character(i);
            ++i;
        }
    }
    delegate.end();
    return true;
}

size_t Walker::quote(size_t i)
{
    if (!quoted)
    {
        quoted = true;
        valueStart = i + 1;
        return i + 1;
    }
    if (state == State::Text)
        delegate.value(key, "", text.substr(valueStart, i - valueStart), std::nullopt, codePage);
    else if (hasToken())
        itemEnds();
    clearToken();
    quoted = false;
    state = State::Key;
    return i + 1;
}

size_t Walker::slash(size_t i)
{
    if (i + 1 < text.size() && text[i + 1] == '/')
    {
        comment = true;
        return i + 2;
    }
    if (hasToken() && split == std::string_view::npos)
        split = i;
    return i + 1;
}

void Walker::character(size_t i)
{
    const char c = text[i];
    if (c == ':' && state == State::Key)
    {
        if (hasToken())
            keyEnds();
    }
    else if (c == ':' && state == State::Tags)
    {
        if (hasToken())
            groupEnds();
    }
    else if (c == ',' && (state == State::Tags || state == State::List))
    {
        if (hasToken())
            itemEnds();
    }
    else if (c == '\\' && state == State::Text)
    {
        lastBackslash = (lastBackslash != std::string_view::npos && lastBackslash + 1 == i)
                            ? std::string_view::npos
                            : i;
    }
    else if (state != State::Text)
    {
        // The token ends with the last byte of its last word character.
        if (const size_t length = wordCharLength(text, i, codePage))
        {
            if (!hasToken())
                tokenStart = i;
            tokenEnd = i + length - 1;
        }
    }
}

} // namespace

bool parse(std::string_view text, Delegate& delegate)
{
    Walker walker(text, delegate);
    return walker.run();
}

void MetaDelegate::value(std::string_view key, std::string_view, std::string_view value,
                         std::optional<std::string_view>, int32_t)
{
    if (!record)
        return;
    if (key == "Author")
        record->author.assign(value);
    else if (key == "Usage")
        record->usage.assign(value);
    else if (key == "Description")
        record->description.assign(value);
    else if (key == "Bank")
        record->bank.assign(value);
}

std::string withCrLfBreaks(std::string_view text)
{
    std::string breaks;
    breaks.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
    {
        const char c = text[i];
        if (c != '\r' && c != '\n')
        {
            breaks += c;
            continue;
        }
        const char partner = c == '\r' ? '\n' : '\r';
        if (i + 1 < text.size() && text[i + 1] == partner)
            ++i;
        breaks += "\r\n";
    }
    return breaks;
}

std::string escapeMetaText(std::string_view text)
{
    // A line break is held as CR LF, which is what the reader gives back for
    // any escaped break: a saved text reads back to what it saves again.
    const std::string escaped = AM_STD::escapeString(withCrLfBreaks(text));
    std::string out;
    out.reserve(escaped.size());
    for (size_t i = 0; i < escaped.size(); ++i)
    {
        out += escaped[i];
        if (escaped[i] == '*' && i + 1 < escaped.size() && escaped[i + 1] == '/')
            out += '\\';
    }
    return out;
}

std::string_view asciiTrimmedItem(std::string_view item)
{
    size_t first = 0;
    while (first < item.size() && !isWordChar(item[first]))
        ++first;
    size_t last = item.size();
    while (last > first && !isWordChar(item[last - 1]))
        --last;
    return item.substr(first, last - first);
}

PresetMetaData parseMeta(const char* text, size_t length)
{
    PresetMetaData record;
    if (!text)
        return record;
    MetaDelegate delegate(&record);
    parse(std::string_view(text, length), delegate);
    return record;
}

} // namespace AM_Parser
