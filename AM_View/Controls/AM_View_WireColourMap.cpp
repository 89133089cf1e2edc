// The bounded text map of the cable colours and its escaped text form.
#include "AM_View/Controls/AM_View_WireColourMap.h"

#include "AudioModulesFrame/foundation/AM_STD_Log.h"

namespace
{

// A backslash goes before each ">" and then before each ":", so "a>b:c" becomes "a\>b\:c".
// Backslashes already in the text are copied without one of their own.
std::string escaped(const std::string& text)
{
    std::string withArrows;
    withArrows.reserve(text.size());
    for (char c : text)
    {
        if (c == '>')
            withArrows += '\\';
        withArrows += c;
    }
    std::string out;
    out.reserve(withArrows.size());
    for (char c : withArrows)
    {
        if (c == ':')
            out += '\\';
        out += c;
    }
    return out;
}

// Drops a backslash only when ">" or ":" follows, and the next pass copies that character. Any
// other backslash, including one at the end, stays.
std::string unescaped(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == '>' || text[i + 1] == ':'))
            continue;
        out += text[i];
    }
    return out;
}

} // namespace

int32_t findUnescaped(std::string_view text, char c)
{
    for (size_t i = 1; i < text.size(); ++i)
        if (text[i] == c && text[i - 1] != '\\')
            return static_cast<int32_t>(i);
    return -1;
}

void WireColourMap::set(const std::string& key, const std::string& value)
{
    // Looking for the key before checking the size lets a full map still change the value of a key
    // it holds.
    auto it = entries.find(key);
    if (it != entries.end())
    {
        it->second = value;
        return;
    }
    if (entries.size() >= maxSize)
    {
        AM_STD::log("can't add new entry. max size of %d entries reached.",
                    static_cast<int32_t>(maxSize));
        return;
    }
    entries.emplace(key, value);
}

void WireColourMap::erase(const std::string& key)
{
    entries.erase(key);
}

// Returns a copy, which stays valid when the entry is later replaced or erased.
std::optional<std::string> WireColourMap::get(const std::string& key) const
{
    auto it = entries.find(key);
    if (it == entries.end())
        return std::nullopt;
    return it->second;
}

bool WireColourMap::containsValue(const std::string& value) const
{
    for (const auto& [key, v] : entries)
        if (v == value)
            return true;
    return false;
}

// The keys are copies in map order, so a caller can erase entries while walking the list.
std::vector<std::string> WireColourMap::keys() const
{
    std::vector<std::string> out;
    out.reserve(entries.size());
    for (const auto& entry : entries)
        out.push_back(entry.first);
    return out;
}

std::string WireColourMap::toString() const
{
    std::string out;
    bool firstEntry = true;
    for (const auto& [key, value] : entries)
    {
        if (!firstEntry)
            out += ':';
        firstEntry = false;
        out += escaped(key);
        out += '>';
        out += escaped(value);
    }
    return out;
}

// With "a>1:b>2" the loop finds ":" at 3, reads "a>1" and leaves "b>2", which the check after the
// loop reads. When a key repeats, the later value wins.
uint32_t WireColourMap::parse(std::string_view text)
{
    entries.clear();
    uint32_t skipped = 0;
    std::string_view rest = text;
    int32_t p = findUnescaped(rest, ':');
    while (p >= 0)
    {
        if (!parseEntry(rest.substr(0, static_cast<size_t>(p))))
            ++skipped;
        rest.remove_prefix(static_cast<size_t>(p) + 1);
        // A ":" at the end of the text closes the last entry and does not count as a skipped one.
        if (rest.empty())
            return skipped;
        p = findUnescaped(rest, ':');
    }
    if (!rest.empty() && !parseEntry(rest))
        ++skipped;
    return skipped;
}

bool WireColourMap::parseEntry(std::string_view entry)
{
    const int32_t p = findUnescaped(entry, '>');
    if (p < 0)
    {
        // The view need not end in a null character, which %s relies on.
        const std::string copy(entry);
        AM_STD::log("parser error: can't find '>' in string %s", copy.c_str());
        return false;
    }
    const std::string_view key = entry.substr(0, static_cast<size_t>(p));
    const std::string_view value = entry.substr(static_cast<size_t>(p) + 1);
    if (key.empty() || value.empty())
    {
        AM_STD::log("error: key or value is empty!");
        return false;
    }
    // Unescaping waits until the entry is split, as a plain ">" inside the key would otherwise
    // pass for the separator.
    const std::string plainKey = unescaped(key);
    set(plainKey, unescaped(value));
    // set() returns nothing, so a refusal by a full map shows only in the key being absent.
    return contains(plainKey);
}
