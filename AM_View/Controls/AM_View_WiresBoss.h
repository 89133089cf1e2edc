// The wire boss's bookkeeping, apart from the controls: the palette and the
// colour counter, the socket keys and the registration table, the bounded
// chain text, its reading, the search for orphaned chains, and the bounded
// texts the cables take from data blocks and module names.
//
// Thread: user interface.
#pragma once

#include "AM_View/Controls/AM_View_WireColourMap.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class AM_View_WireIn;

namespace AM_Wires
{

constexpr int32_t kPaletteSize = 6;
constexpr int32_t kColourMapEntries = 128;
constexpr int32_t kOrphanMapEntries = 500;
constexpr size_t kMaxSequenceChars = 10000;
constexpr int32_t kKeyBytes = 8;   // a table entry's key field, zero-filled
constexpr int32_t kNameBytes = 32; // control names: 31 characters and a terminator

// "WireC1" to "WireC6" for the indices 0 to 5; out holds 8 bytes.
void paletteName(int32_t index, char out[8]);

// The process-wide colour counter: advances it and answers counter mod 6
// (0 to 5 even after the counter wraps).
int32_t nextColourIndex();

// Moves the counter on (by 0 to 5 steps, more across its wrap) to the next
// value that names the index, so that nextColourIndex() then answers the
// palette's colour after it.
void continueColoursFrom(int32_t index);

// A colour index from a "WireColor" text: decimal digits only, taken mod 6.
// False, and index unchanged, for a missing, empty, signed, non-digit or
// over-long text: the socket then keeps its colour.
bool parseColourIndex(const char* text, int32_t& index);

// The socket key's hash: h = h * 37 + c over the parameter's long name and
// then the module's display name, characters as signed bytes, 32 bits
// wrapping. Null names add nothing.
uint32_t wireKeyHash(const char* parameterLongName, const char* moduleDisplayName);

// Three base-62 digits ('0'-'9', 'a'-'z', 'A'-'Z'), least significant first,
// and a terminator.
void wireKeyText(uint32_t h, char out[4]);

struct WireTableEntry
{
    char key[kKeyBytes] = {}; // empty while the first byte is 0
    AM_View_WireIn* socket = nullptr;
};

// Gives the socket the key of h, moving on to h + 1 while a used entry has
// the key, and stores both in the first empty entry. False (nothing
// stored) when the table has no empty entry.
bool registerWireKey(WireTableEntry* table, int32_t count, uint32_t h, AM_View_WireIn* socket,
                     char keyOut[4]);

// The socket of the first entry whose key is exactly the text, or null.
AM_View_WireIn* findKeyInTable(const WireTableEntry* table, int32_t count, std::string_view key);

// Writes "key>via:" for each link into the buffer, stopping before a link
// that would not fit in bufferSize - 1 characters; the buffer is always
// terminated. Returns the number of links written.
int32_t writeSequenceText(const std::vector<std::pair<std::string, std::string>>& links,
                          char* buffer, int32_t bufferSize);

// The pairs a chain text names, in order: a token ended by '>' in the first
// state is A, a token ended by ':' or '>' in the second state is B and
// yields (A, B); ':' returns to the first state. Text after the last
// delimiter is ignored.
std::vector<std::pair<std::string, std::string>> sequencePairs(std::string_view text);

// The keys of chained sockets whose chain no longer reaches a root: links
// maps each chained socket's key to its via's key; every link chain that
// ends at one of the roots (sockets plugged straight into a jack) is taken
// out, and the keys left are returned in key order.
std::vector<std::string> findOrphanKeys(WireColourMap links, const std::vector<std::string>& roots);

// The name of a jack reassigned to another module: the prototype's name
// with the module name written over it from the sixth character on, cut to
// 31 characters.
void composeJackName(const char* prototypeName, const char* moduleName, char out[kNameBytes]);

// Copies a text from a data block of srcBytes bytes (which need not hold a
// terminator) into dest: at most bufferSize - 1 characters and a
// terminator.
void copyBlockText(char* dest, int32_t bufferSize, const char* src, size_t srcBytes);

// Whether following via links from `from` reaches `target` within maxSteps
// links (a chain with a cycle ends there too).
template <typename Node, typename ViaOf>
bool chainReaches(Node* from, const Node* target, ViaOf viaOf, int32_t maxSteps)
{
    for (int32_t step = 0; from && step <= maxSteps; ++step)
    {
        if (from == target)
            return true;
        from = viaOf(from);
    }
    return false;
}

} // namespace AM_Wires
