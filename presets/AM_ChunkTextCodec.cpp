// The binary chunk text codec: reference-word and reference-byte tables,
// run-length items, a checksum and 64-character lines.
#include "presets/AM_ChunkTextCodec.h"

#include "AudioModulesFrame/foundation/AM_STD_Log.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace
{

// One code letter per slot, 'q' to 'z'. The two-letter byte codes use 'a' to 'p', so the first
// letter alone tells the decoder which kind of item follows.
constexpr int kWordSlots = 10;
// One code letter per slot, 'A' to 'Z'.
constexpr int kByteSlots = 26;
constexpr size_t kLineLength = 64;
// "?", ten words of 8 letters and ":", 26 bytes of 2 letters with 25 ":"
// between them, "!".
constexpr size_t kTableChars = 1 + kWordSlots * 9 + kByteSlots * 2 + (kByteSlots - 1) + 1;
// "=" and the checksum's digits.
constexpr size_t kChecksumChars = 1 + 20;
// The repeat number of an item has at most this many digits.
constexpr int kMaxRepeatDigits = 16;

using Word = std::array<uint8_t, 4>;

// The encoder's tables. Word slots that are not filled stay zero with count 0; they are written
// out like the others, so a zero word in the data can be coded by the first such slot.
struct Tables
{
    Word words[kWordSlots] = {};
    int32_t counts[kWordSlots] = {};
    uint8_t bytes[kByteSlots] = {};
    int16_t letterOf[256] = {}; // reference byte slot, or -1
};

Word wordAt(const uint8_t* at)
{
    Word word;
    std::memcpy(word.data(), at, word.size());
    return word;
}

// The key's number depends on the machine's byte order, which does not matter: it is only compared
// for equality, and the order of the list comes from the candidates.
uint32_t keyOf(const Word& word)
{
    uint32_t key;
    std::memcpy(&key, word.data(), sizeof key);
    return key;
}

// The ten most frequent aligned words whose bytes are not all equal. Words
// are taken in the order they first appear; a word enters the list below
// every word with an equal or higher count, so the earlier one stays first
// on a tie. Counting by key gives the same counts as comparing each word
// with every later one.
void findReferenceWords(const uint8_t* input, size_t n, Tables& tables)
{
    // With no whole word the slots stay zero. This also covers a null input, which comes with n 0.
    if (n < 4)
        return;
    std::unordered_map<uint32_t, size_t> seen;
    std::vector<std::pair<Word, int32_t>> candidates;
    for (size_t offset = 0; offset + 4 <= n; offset += 4)
    {
        const Word word = wordAt(input + offset);
        // Four equal bytes are already short as a byte with a repeat count, so they do not take up
        // a slot.
        if (word[0] == word[1] && word[1] == word[2] && word[2] == word[3])
            continue;
        // The map holds the index of a word in candidates. The vector keeps the order of first
        // appearance, which the map would lose and the tie rule needs.
        const auto [found, inserted] = seen.try_emplace(keyOf(word), candidates.size());
        if (inserted)
            candidates.emplace_back(word, 0);
        ++candidates[found->second].second;
    }
    int used = 0;
    for (const auto& [word, count] : candidates)
    {
        int position = 0;
        while (position < used && tables.counts[position] >= count)
            ++position;
        if (position >= kWordSlots)
            continue;
        // Where the shift starts: the next free slot, or the last one when the list is full, whose
        // word then drops out. With ten words and position 3, slots 3 to 8 move to 4 to 9.
        const int last = used < kWordSlots ? used : kWordSlots - 1;
        for (int k = last; k > position; --k)
        {
            tables.words[k] = tables.words[k - 1];
            tables.counts[k] = tables.counts[k - 1];
        }
        tables.words[position] = word;
        tables.counts[position] = count;
        if (used < kWordSlots)
            ++used;
    }
}

// The 26 byte values that start the most runs, once the runs inside the
// reference words are taken off; the counts compare as unsigned numbers, so
// a count that went below zero sorts first. Ties keep ascending byte order.
void findReferenceBytes(const uint8_t* input, size_t n, Tables& tables)
{
    int32_t runs[256] = {};
    // Counts starts of runs, not bytes, because a run is written as one code and a number: 5 5 7
    // counts one for 5 and one for 7.
    for (size_t i = 0; i < n; ++i)
        if (i == 0 || input[i] != input[i - 1])
            ++runs[input[i]];
    for (int s = 0; s < kWordSlots; ++s)
    {
        const Word& word = tables.words[s];
        // The first byte of a word is taken off as if it began a run, even where it continued the
        // one before. For 2 1 1 2 2 1 1 2 the word counts 2 and byte 2 starts 3 runs; taking off 2
        // twice leaves -1, which as an unsigned number is the highest and earns the letter 'A'.
        runs[word[0]] -= tables.counts[s];
        for (size_t j = 1; j < word.size(); ++j)
            if (word[j] != word[j - 1])
                runs[word[j]] -= tables.counts[s];
    }
    std::array<int, 256> order;
    for (int b = 0; b < 256; ++b)
        order[static_cast<size_t>(b)] = b;
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b)
                     { return static_cast<uint32_t>(runs[a]) > static_cast<uint32_t>(runs[b]); });
    // Needed before the slots are entered: the initial 0 would make every other byte look like
    // slot 0.
    std::fill(std::begin(tables.letterOf), std::end(tables.letterOf), int16_t{-1});
    for (int s = 0; s < kByteSlots; ++s)
    {
        tables.bytes[s] = static_cast<uint8_t>(order[static_cast<size_t>(s)]);
        tables.letterOf[order[static_cast<size_t>(s)]] = static_cast<int16_t>(s);
    }
}

// High half first, each half as a letter from 'a' to 'p': 0x3F becomes "dp".
void putByteLetters(std::string& out, uint8_t byte)
{
    out += static_cast<char>('a' + (byte >> 4));
    out += static_cast<char>('a' + (byte & 0xF));
}

// Collects the digits from the lowest up and writes them in reverse. The do loop makes 0 come out
// as "0"; the number must not be negative.
void putNumber(std::string& out, int64_t number)
{
    char digits[24];
    int count = 0;
    do
    {
        digits[count++] = static_cast<char>('0' + number % 10);
        number /= 10;
    } while (number > 0);
    while (count > 0)
        out += digits[--count];
}

// Writes all slots, filled or not, so the length is fixed: 1 + 90 + 52 + 25 + 1 = 169 characters,
// the value of kTableChars.
void putTables(std::string& out, const Tables& tables)
{
    out += '?';
    for (const Word& word : tables.words)
    {
        for (uint8_t byte : word)
            putByteLetters(out, byte);
        out += ':';
    }
    for (int s = 0; s < kByteSlots; ++s)
    {
        if (s > 0)
            out += ':';
        putByteLetters(out, tables.bytes[s]);
    }
    out += '!';
}

// The items of the data, without line breaks.
void putItems(std::string& out, const uint8_t* input, size_t n, const Tables& tables)
{
    // Word codes are used only when the whole length is a multiple of 4. Within such data a word
    // may match at any offset, not just at aligned ones.
    const bool wordsUsable = n % 4 == 0;
    // Repeats of the last byte code not written yet. The number after an item counts the extra
    // copies: 5 5 5 with 5 in slot 0 becomes "A2".
    int64_t pending = 0;
    int previous = -1;
    size_t i = 0;
    while (i < n)
    {
        if (wordsUsable && n - i >= 4)
        {
            int slot = 0;
            while (slot < kWordSlots && std::memcmp(input + i, tables.words[slot].data(), 4) != 0)
                ++slot;
            if (slot < kWordSlots)
            {
                // The number belongs to the byte before, so it has to go out ahead of the word's
                // letter.
                if (pending > 0)
                    putNumber(out, pending);
                out += static_cast<char>('q' + slot);
                // Forgets the last byte, so an equal byte after the word gets a code of its own.
                // Otherwise its repeat number would follow the word's letter and repeat the word.
                previous = -1;
                int64_t repeats = 0;
                size_t next = i + 4;
                while (n - next >= 4 &&
                       std::memcmp(input + next, tables.words[slot].data(), 4) == 0)
                {
                    ++repeats;
                    next += 4;
                }
                i = next;
                if (repeats > 0)
                    putNumber(out, repeats);
                pending = 0;
                continue;
            }
        }
        const uint8_t byte = input[i++];
        if (byte == previous)
        {
            ++pending;
            continue;
        }
        previous = byte;
        if (pending > 0)
            putNumber(out, pending);
        pending = 0;
        if (tables.letterOf[byte] >= 0)
            out += static_cast<char>('A' + tables.letterOf[byte]);
        else
            putByteLetters(out, byte);
    }
    // Data that end inside a run still owe their number.
    if (pending > 0)
        putNumber(out, pending);
}

// ------------------------------------------------------------- decoding

bool isNibble(unsigned char c)
{
    return c >= 'a' && c <= 'p';
}

bool isDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

// The decoder's tables. Entries a text does not supply stay zero, so their letters decode to zero
// bytes.
struct DecodeTables
{
    Word words[kWordSlots] = {};
    uint8_t bytes[kByteSlots] = {};
};

// Clamps sizes to INT32_MAX for the log lines and for the length encodeBinaryText() returns.
int32_t asInt(size_t value)
{
    return value > static_cast<size_t>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(value);
}

// Sums the characters above 32 from the "?" up to the first "=" and
// compares the sum with the digits after it. Returns the position of the
// "=", or npos on failure.
size_t checkSum(std::string_view text, size_t start)
{
    int64_t sum = 0;
    size_t equals = std::string_view::npos;
    for (size_t j = start; j < text.size(); ++j)
    {
        const auto c = static_cast<unsigned char>(text[j]);
        if (c == '=')
        {
            equals = j;
            break;
        }
        // Spaces and line breaks do not count, so a text that was wrapped differently keeps its
        // sum.
        if (c > 32)
            sum += c;
    }
    if (equals == std::string_view::npos)
    {
        AM_STD::log("ERROR decodeBinaryText: no checksum before the end of the text\n");
        return equals;
    }
    int64_t given = 0;
    int digits = 0;
    bool overlong = false;
    for (size_t j = equals + 1; j < text.size(); ++j)
    {
        const auto c = static_cast<unsigned char>(text[j]);
        if (c <= 32)
            continue;
        // The number ends at the first other character above 32, so further text may follow the
        // checksum.
        if (!isDigit(c))
            break;
        // Eighteen digits always fit into 64 bits. Further ones are not added but mark the number
        // as overlong, which fails like a wrong sum.
        if (++digits > 18)
            overlong = true;
        else
            given = given * 10 + (c - '0');
    }
    if (digits == 0 || overlong || given != sum)
    {
        AM_STD::log("Checksum mismatch: %d\n", static_cast<int32_t>(sum));
        return std::string_view::npos;
    }
    return equals;
}

// Reads the tables after the "?"; returns the position after the "!", or
// npos on failure.
size_t readTables(std::string_view text, size_t start, DecodeTables& tables)
{
    uint8_t nibbles[16] = {};
    int letters = 0;
    int words = 0;
    int bytes = 0;
    for (size_t j = start;; ++j)
    {
        if (j >= text.size())
        {
            AM_STD::log("reached EOF too early!\n");
            return std::string_view::npos;
        }
        const auto c = static_cast<unsigned char>(text[j]);
        if (c <= 32)
            continue;
        if (isNibble(c))
        {
            // Checked before storing, which keeps the index inside the 16 nibbles.
            if (letters == 15)
            {
                AM_STD::log("ERROR decodeBinaryText: a table entry of more than 15 letters at "
                            "%d\n",
                            asInt(j));
                return std::string_view::npos;
            }
            nibbles[letters++] = static_cast<uint8_t>(c - 'a');
            continue;
        }
        // The length of an entry tells its kind: 8 letters are a word, 2 a byte. Entries of other
        // lengths are dropped without an error.
        if (letters == 8)
        {
            if (words == kWordSlots)
            {
                AM_STD::log("more than 10 reference longs!\n");
                return std::string_view::npos;
            }
            // Two letters make a byte, high half first, the reverse of putByteLetters(): "dp"
            // gives 3 and 15, so 0x3F.
            for (int k = 0; k < 4; ++k)
                tables.words[words][static_cast<size_t>(k)] = static_cast<uint8_t>(
                    (nibbles[2 * static_cast<ptrdiff_t>(k)] << 4) | nibbles[2 * k + 1]);
            ++words;
        }
        else if (letters == 2)
        {
            if (bytes == kByteSlots)
            {
                AM_STD::log("more than 26 reference bytes!\n");
                return std::string_view::npos;
            }
            tables.bytes[bytes++] = static_cast<uint8_t>((nibbles[0] << 4) | nibbles[1]);
        }
        // Any character above 32 that is not 'a' to 'p' ends an entry, even the "=" of the
        // checksum. The "!" is tested after the entry is stored, so the last byte before it counts
        // too.
        letters = 0;
        if (c == '!')
            return j + 1;
    }
}

// The next character above 32 at or after j, or 0 at the end.
unsigned char nextSignificant(std::string_view text, size_t& j)
{
    // Moves the caller's position over the blanks, so a line break may fall between the two
    // letters of a byte or inside a number. The 0 at the end is neither a letter nor a digit,
    // which stops the callers.
    while (j < text.size() && static_cast<unsigned char>(text[j]) <= 32)
        ++j;
    return j < text.size() ? static_cast<unsigned char>(text[j]) : 0;
}

// Returns false in every case, so a caller can log and fail in one return statement.
bool failExpansion(int64_t produced, int32_t maxBytes, size_t at, size_t length)
{
    AM_STD::log("BUG! - bytesExpanded > maxBytes %d : %d at %d of %d/n",
                static_cast<int32_t>(std::min<int64_t>(produced, INT32_MAX)), maxBytes, asInt(at),
                asInt(length));
    return false;
}

} // namespace

// Two characters per byte is the worst case, a byte outside the table without repeats; a repeat
// number has no more digits than the bytes it replaces. For 0 bytes this gives 169 + 21 = 190
// characters, plus 2 + 1 for line breaks: 193.
size_t encodedBinaryTextBound(size_t byteCount)
{
    const size_t unbroken = kTableChars + 2 * byteCount + kChecksumChars;
    return unbroken + unbroken / kLineLength + 1;
}

std::string encodeBinaryText(const void* input, size_t byteCount)
{
    const auto* bytes = static_cast<const uint8_t*>(input);
    if (!bytes)
        byteCount = 0;
    Tables tables;
    // The words must be found first, since findReferenceBytes() subtracts their counts.
    findReferenceWords(bytes, byteCount, tables);
    findReferenceBytes(bytes, byteCount, tables);
    std::string unbroken;
    unbroken.reserve(kTableChars + 2 * byteCount + kChecksumChars);
    putTables(unbroken, tables);
    putItems(unbroken, bytes, byteCount, tables);
    // The sum covers the tables with their "?" and "!" and the items. It is taken before the "="
    // is added, as checkSum() stops there.
    int64_t sum = 0;
    for (char c : unbroken)
        if (static_cast<unsigned char>(c) > 32)
            sum += static_cast<unsigned char>(c);
    unbroken += '=';
    putNumber(unbroken, sum);

    std::string out;
    out.reserve(unbroken.size() + unbroken.size() / kLineLength + 1);
    for (size_t i = 0; i < unbroken.size(); ++i)
    {
        out += unbroken[i];
        // Breaks after every 64th character, so a text whose length is a multiple of 64 ends with
        // a line break.
        if ((i + 1) % kLineLength == 0)
            out += '\n';
    }
    return out;
}

// The output must have room for encodedBinaryTextBound(byteCount) characters. The return value is
// the length of the text; 0 means a null output or a negative count, since even empty data produce
// the tables.
int32_t encodeBinaryText(char* output, const void* input, int32_t byteCount)
{
    if (!output || byteCount < 0)
        return 0;
    const std::string text = encodeBinaryText(input, static_cast<size_t>(byteCount));
    // NOLINTNEXTLINE(bugprone-not-null-terminated-result): a counted text, no terminator wanted
    std::memcpy(output, text.data(), text.size());
    return asInt(text.size());
}

namespace
{

// One item of the data: a table byte, a table word, or a byte written as two
// letters.
struct DecodedItem
{
    uint8_t bytes[4] = {};
    size_t count = 1;
};

// The item whose code letter c stood at `at`; j moves past a second letter.
// False, logged, for a byte code without its second letter.
bool readItem(std::string_view text, size_t& j, unsigned char c, size_t at,
              const DecodeTables& tables, DecodedItem& item)
{
    // The caller has made sure that c is a letter, so the two comparisons split it into 'A' to
    // 'Z', 'q' to 'z' and the remaining 'a' to 'p'.
    if (c <= 'Z')
    {
        item.bytes[0] = tables.bytes[c - 'A'];
        return true;
    }
    if (c >= 'q')
    {
        std::memcpy(item.bytes, tables.words[c - 'q'].data(), 4);
        item.count = 4;
        return true;
    }
    const unsigned char low = nextSignificant(text, j);
    if (!isNibble(low))
    {
        AM_STD::log("ERROR decodeBinaryText: a byte code without its second letter at "
                    "%d of %d\n",
                    asInt(at), asInt(text.size()));
        return false;
    }
    ++j;
    item.bytes[0] = static_cast<uint8_t>(((c - 'a') << 4) | (low - 'a'));
    return true;
}

// The repeat count after an item: at most kMaxRepeatDigits decimal digits.
int64_t readRepeats(std::string_view text, size_t& j)
{
    int64_t repeats = 0;
    // Sixteen digits keep the number below 10^16, so adding 1 and multiplying by 4 cannot overflow
    // in decodeBinaryText(). A seventeenth digit is left in the text and fails there as a number
    // without an item.
    for (int digits = 0; digits < kMaxRepeatDigits && isDigit(nextSignificant(text, j)); ++digits)
        repeats = repeats * 10 + (text[j++] - '0');
    return repeats;
}

// The item and its repeats at out.
void writeRepeated(uint8_t* out, const DecodedItem& item, int64_t repeats)
{
    // Writes repeats + 1 copies, the item itself included. The caller must have checked that they
    // fit.
    if (item.count == 1)
        std::memset(out, item.bytes[0], static_cast<size_t>(repeats + 1));
    else
        for (int64_t k = 0; k <= repeats; ++k)
            std::memcpy(out + 4 * k, item.bytes, item.count);
}

} // namespace

// A null text becomes an empty one, which fails for want of a "?" with *bytesProduced 0.
bool decodeBinaryText(void* output, const char* text, int32_t maxBytes, int32_t* bytesProduced)
{
    return decodeBinaryText(output, text ? std::string_view(text) : std::string_view(), maxBytes,
                            bytesProduced);
}

bool decodeBinaryText(void* output, std::string_view text, int32_t maxBytes, int32_t* bytesProduced)
{
    if (bytesProduced)
        *bytesProduced = 0;
    // A view may contain a zero byte; the text ends there, as it would for a C string.
    const size_t end = text.find('\0');
    if (end != std::string_view::npos)
        text = text.substr(0, end);
    if (maxBytes < 0)
        maxBytes = 0;
    const size_t start = text.find('?');
    if (start == std::string_view::npos)
    {
        AM_STD::log("ERROR decodeBinaryText: no '?' starts the text\n");
        return false;
    }
    // The checksum is verified before any item is decoded, so a text with a wrong sum leaves the
    // output untouched.
    const size_t equals = checkSum(text, start);
    if (equals == std::string_view::npos)
        return false;
    DecodeTables tables;
    size_t j = readTables(text, start + 1, tables);
    if (j == std::string_view::npos)
        return false;
    // Happens when the "!" is found only after the "=". Equal positions are fine: the data are
    // then empty.
    if (j > equals)
    {
        AM_STD::log("ERROR decodeBinaryText: the tables run past the checksum\n");
        return false;
    }
    auto* out = static_cast<uint8_t*>(output);
    int64_t produced = 0;
    while (j <= equals)
    {
        const unsigned char c = nextSignificant(text, j);
        // The one successful way out: the item before has been written completely and the checksum
        // is next.
        if (c == '=')
        {
            AM_STD::logDebug("EEEK! - We've read '?' at %d of %d", asInt(j), asInt(text.size()));
            if (bytesProduced)
                *bytesProduced = static_cast<int32_t>(produced);
            return true;
        }
        // Catches a digit with no item before it, and the 0 that stands for the end of the text.
        if (c <= 64)
        {
            AM_STD::log("BUG! - Number identifier omitted by previous action/n");
            return false;
        }
        const bool isCode = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        if (!isCode)
        {
            // Other characters above 64 are skipped here, although they did count in the checksum.
            ++j;
            continue;
        }
        // Tested for each item and not on entry, so empty data succeed even with maxBytes 0.
        if (produced >= maxBytes)
            return failExpansion(produced, maxBytes, j, text.size());
        const size_t at = j++;
        DecodedItem item;
        if (!readItem(text, j, c, at, tables, item))
            return false;
        const int64_t repeats = readRepeats(text, j);
        // "A2" makes 3 bytes and "q2" makes 12, as a word item counts 4.
        const int64_t total = (repeats + 1) * static_cast<int64_t>(item.count);
        // Compared before anything of the item is written, so an item that does not fit is left
        // out whole.
        if (total > static_cast<int64_t>(maxBytes) - produced)
            return failExpansion(produced + total, maxBytes, at, text.size());
        // With a null output the bytes are only counted, still within maxBytes.
        if (out)
            writeRepeated(out + produced, item, repeats);
        produced += total;
        // Updated after each item, so after a failure it tells how many bytes were decoded before
        // the item that failed.
        if (bytesProduced)
            *bytesProduced = static_cast<int32_t>(produced);
    }
    AM_STD::log("ERROR decodeBinaryText: the data run past the checksum\n");
    return false;
}
