// A small ordered map of texts with a fixed largest size and a one-line
// text form: the wire boss keeps the cable colours in one (socket key to
// colour index) and stores its text in a preset; the orphan removal keeps
// socket key to via key in another.
//
// Thread: user interface; no lock.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The first position i >= 1 of c in the text whose previous character is not
// a backslash, or -1. A c at position 0 is never found.
int32_t findUnescaped(std::string_view text, char c);

class WireColourMap
{
public:
    explicit WireColourMap(uint32_t maxEntries) : maxSize(maxEntries) {}

    // Adds or replaces an entry; a new key in a full map is logged and
    // refused.
    void set(const std::string& key, const std::string& value);
    void erase(const std::string& key);
    bool contains(const std::string& key) const { return entries.count(key) != 0; }
    // The value of a present key.
    std::optional<std::string> get(const std::string& key) const;
    bool containsValue(const std::string& value) const;
    std::vector<std::string> keys() const;
    size_t size() const { return entries.size(); }
    uint32_t getMaxSize() const { return maxSize; }
    void clear() { entries.clear(); }

    // The entries in key order as escaped key ">" escaped value, joined by
    // ":"; ">" becomes "\>" and then ":" becomes "\:".
    std::string toString() const;
    // Replaces the entries by those of a text form. Malformed entries, and
    // new keys a full map refuses, are logged and skipped; the rest are
    // still read. Returns how many entries were skipped.
    uint32_t parse(std::string_view text);
    // Adds one entry written as key ">" value; false (logged) when it is
    // malformed or a full map refuses it.
    bool parseEntry(std::string_view entry);

private:
    std::map<std::string, std::string> entries; // ordered by the keys' bytes
    uint32_t maxSize;
};
