// The boss's keys, chain texts, orphan search and bounded texts.
#include "AM_View/Controls/AM_View_WiresBoss.h"

#include "AudioModulesFrame/foundation/AM_STD_Log.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace AM_Wires
{
namespace
{

// Starts at 0, so the first call of nextColourIndex() answers 1, not 0. It has no lock:
// nextColourIndex() and continueColoursFrom() both write it and rely on staying on the user
// interface thread.
int32_t g_colourCounter = 0;

char base62(uint32_t digit)
{
    if (digit < 10)
        return static_cast<char>('0' + digit);
    if (digit < 36)
        return static_cast<char>('a' + (digit - 10));
    return static_cast<char>('A' + (digit - 36));
}

// Takes the hash so far, so that texts can be chained; a null or empty text hands h back
// unchanged. From 0, "ab" gives 97 * 37 + 98 = 3687.
uint32_t hashText(uint32_t h, const char* text)
{
    // Plain char is signed on some platforms and unsigned on others; the cast makes the byte 0xE9
    // add -23 on all of them, so keys stored in presets stay the same.
    for (const char* c = text; c && *c; ++c)
        h = h * 37u + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*c)));
    return h;
}

} // namespace

void paletteName(int32_t index, char out[8])
{
    // The remainder of a negative number is negative in C++, hence the second step: -1 becomes -1
    // + 6 = 5, which names "WireC6".
    const int32_t i = ((index % kPaletteSize) + kPaletteSize) % kPaletteSize;
    std::memcpy(out, "WireC", 5);
    out[5] = static_cast<char>('1' + i);
    out[6] = 0;
}

int32_t nextColourIndex()
{
    // Wrapping is the counter's nature; unsigned arithmetic keeps it defined.
    g_colourCounter = static_cast<int32_t>(static_cast<uint32_t>(g_colourCounter) + 1u);
    // The remainder skips at the wrap: the largest int32_t gives 1, and the smallest, which
    // follows it, gives 4.
    return ((g_colourCounter % kPaletteSize) + kPaletteSize) % kPaletteSize;
}

void continueColoursFrom(int32_t index)
{
    const int32_t wanted = ((index % kPaletteSize) + kPaletteSize) % kPaletteSize;
    const auto current = []
    { return ((g_colourCounter % kPaletteSize) + kPaletteSize) % kPaletteSize; };
    // The remainders run in order except where the counter wraps: two rounds
    // of the palette always reach the index.
    for (int32_t step = 0; step < 2 * kPaletteSize && current() != wanted; ++step)
        g_colourCounter = static_cast<int32_t>(static_cast<uint32_t>(g_colourCounter) + 1u);
}

bool parseColourIndex(const char* text, int32_t& index)
{
    if (!text || !*text)
        return false;
    int64_t n = 0;
    for (const char* c = text; *c; ++c)
    {
        // At most nine digits pass, so n stays below 1000000000. index is written only after the
        // whole text has passed; "14" gives 2.
        if (*c < '0' || *c > '9' || c - text >= 9)
            return false;
        n = n * 10 + (*c - '0');
    }
    index = static_cast<int32_t>(n % kPaletteSize);
    return true;
}

uint32_t wireKeyHash(const char* parameterLongName, const char* moduleDisplayName)
{
    // No separator goes between the names, so "ab" with "c" hashes like "a" with "bc".
    // registerWireKey() settles such clashes.
    return hashText(hashText(0, parameterLongName), moduleDisplayName);
}

void wireKeyText(uint32_t h, char out[4])
{
    // For h = 3687 the digits are 29, 59 and 0, giving "tX0". Hashes that differ by a multiple of
    // 62 * 62 * 62 give the same text.
    out[0] = base62(h % 62u);
    out[1] = base62((h / 62u) % 62u);
    out[2] = base62((h / 3844u) % 62u);
    out[3] = 0;
}

bool registerWireKey(WireTableEntry* table, int32_t count, uint32_t h, AM_View_WireIn* socket,
                     char keyOut[4])
{
    WireTableEntry* empty = nullptr;
    for (int32_t i = 0; i < count && !empty; ++i)
        if (table[i].key[0] == 0)
            empty = &table[i];
    if (!table || !empty)
        return false;
    char key[4];
    // At most count keys are taken, so the search ends within count + 1 steps.
    for (int32_t tries = 0; tries <= count; ++tries, ++h)
    {
        // If "tX0" is taken, 3688 is tried next and gives "uX0". Sockets with equal names
        // therefore get their keys by order of registration, and a changed order would swap them.
        wireKeyText(h, key);
        bool taken = false;
        for (int32_t i = 0; i < count && !taken; ++i)
            taken = table[i].key[0] != 0 && std::strcmp(table[i].key, key) == 0;
        if (!taken)
            break;
    }
    std::memcpy(empty->key, key, 4);
    empty->socket = socket;
    std::memcpy(keyOut, key, 4);
    return true;
}

AM_View_WireIn* findKeyInTable(const WireTableEntry* table, int32_t count, std::string_view key)
{
    // The comparison covers the full length, and unused entries are skipped, so an empty key finds
    // nothing.
    for (int32_t i = 0; table && i < count; ++i)
        if (table[i].key[0] != 0 && key == table[i].key)
            return table[i].socket;
    return nullptr;
}

int32_t writeSequenceText(const std::vector<std::pair<std::string, std::string>>& links,
                          char* buffer, int32_t bufferSize)
{
    if (!buffer || bufferSize <= 0)
        return 0;
    // Clearing it all supplies the terminator and leaves no rest of a longer earlier text.
    std::memset(buffer, 0, static_cast<size_t>(bufferSize));
    size_t used = 0;
    int32_t written = 0;
    for (const auto& [key, via] : links)
    {
        // Both delimiters count: "tX0>uX0:" takes 8 characters, so 17 bytes hold two such links
        // and 16 only one.
        const size_t length = key.size() + 1 + via.size() + 1;
        if (used + length > static_cast<size_t>(bufferSize) - 1)
        {
            AM_STD::log("wire sequence full: %d of %d chains written", written,
                        static_cast<int32_t>(links.size()));
            break;
        }
        used += key.copy(buffer + used, key.size());
        buffer[used++] = '>';
        used += via.copy(buffer + used, via.size());
        buffer[used++] = ':';
        ++written;
    }
    return written;
}

std::vector<std::pair<std::string, std::string>> sequencePairs(std::string_view text)
{
    std::vector<std::pair<std::string, std::string>> pairs;
    bool second = false;
    std::string a;
    size_t tokenStart = 0;
    for (size_t i = 0; i < text.size(); ++i)
    {
        const char c = text[i];
        if (c != ':' && c != '>')
            continue;
        const std::string token(text.substr(tokenStart, i - tokenStart));
        tokenStart = i + 1;
        if (second)
            pairs.emplace_back(a, token);
        else
            a = token;
        // After '>' the first key is kept: "a>b>c:" yields (a, b) and (a, c).
        second = c == '>';
    }
    return pairs;
}

std::vector<std::string> findOrphanKeys(WireColourMap links, const std::vector<std::string>& roots)
{
    // Removes every link whose chain ends at the removed key, breadth first:
    // a worklist in place of recursion, so that a long chain cannot
    // exhaust the stack.
    std::vector<std::string> work(roots.begin(), roots.end());
    std::set<std::string> done;
    while (!work.empty())
    {
        const std::string anchor = work.back();
        work.pop_back();
        // A key can come up twice, through a repeated root or a cycle; expanding it once
        // guarantees an end.
        if (!done.insert(anchor).second)
            continue;
        for (const std::string& key : links.keys())
            if (links.get(key) == anchor)
            {
                links.erase(key);
                work.push_back(key);
            }
    }
    // With b on a, c on b, e on d and the root a, first b and then c go, and e is left.
    return links.keys();
}

void composeJackName(const char* prototypeName, const char* moduleName, char out[kNameBytes])
{
    // Both copies below stop at 31 characters and write no terminator of their own; this fill
    // provides it.
    std::memset(out, 0, kNameBytes);
    if (prototypeName)
        std::strncpy(out, prototypeName, kNameBytes - 1);
    if (!moduleName || !*moduleName)
        return;
    constexpr size_t kPrefix = 5; // "Wire@"
    const size_t kept = std::strlen(out);
    // A prototype name shorter than five characters is appended to at its end, so no zero byte
    // cuts the result short.
    size_t at = std::min(kPrefix, kept);
    for (const char* c = moduleName; *c && at < static_cast<size_t>(kNameBytes) - 1; ++c)
        out[at++] = *c;
}

void copyBlockText(char* dest, int32_t bufferSize, const char* src, size_t srcBytes)
{
    if (!dest || bufferSize <= 0)
        return;
    // The source may be the destination itself (a text published from it
    // comes back): it is measured and kept before the buffer is cleared.
    std::string text;
    if (src)
    {
        size_t n = 0;
        // The limit is tested before src[n] is read, so a block without a terminator is not read
        // past its end.
        const size_t limit = std::min(srcBytes, static_cast<size_t>(bufferSize) - 1);
        while (n < limit && src[n])
            ++n;
        text.assign(src, n);
    }
    std::memset(dest, 0, static_cast<size_t>(bufferSize));
    text.copy(dest, text.size());
}

} // namespace AM_Wires
